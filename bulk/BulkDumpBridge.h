#pragma once
// The sink of every bulk message that leaves the library: dumps answering a
// request, acknowledgements and repeated dumps. The editor core implements it
// over its MIDI output and builds it with the bulk-dump assistant, which it
// then serves; the destructor does not unregister, so the assistant must not
// process a message once its bridge is gone.
#include "tollan_types.h"

namespace BDA_tollan {

class BulkDumpAssistant;

// Where a message came from or goes to; handed to the bridge unchanged.
using DevicePortNum = UINT32;
// The editor core delivers with this port.
inline constexpr DevicePortNum DevicePort_Editor = 0;
// The bulk jobs submit their own requests as this port.
inline constexpr DevicePortNum DevicePort_Job = 1;
// Acknowledgements are sent only for dumps received on this port, and to it.
inline constexpr DevicePortNum DevicePort_Acknowledge = 4;
// Requests from this port are tested but not answered.
inline constexpr DevicePortNum DevicePort_TestOnly = 5;

class BulkDumpBridge {
public:
    // Registers itself with the assistant (registerBDABridge). A null assistant
    // registers nothing and is logged.
    explicit BulkDumpBridge(BulkDumpAssistant* assistant);
    BulkDumpBridge(BulkDumpBridge const&) = delete;
    BulkDumpBridge& operator=(BulkDumpBridge const&) = delete;
    virtual ~BulkDumpBridge() = default;

    // One whole system-exclusive message; the library never looks at the result.
    virtual UINT32 sendBulkMessage(UINT8 const* message, UINT32 length, DevicePortNum port) = 0;

protected:
    // A bridge that is handed to the bulk receivers directly, without an assistant.
    BulkDumpBridge() = default;
};

} // namespace BDA_tollan
