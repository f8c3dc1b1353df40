#pragma once
// The sink of every bulk message that leaves the library: dumps answering a
// request, acknowledgements and repeated dumps. The editor core implements it
// over its MIDI output.
#include "tollan_types.h"

namespace BDA_tollan {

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
    BulkDumpBridge() = default;
    BulkDumpBridge(BulkDumpBridge const&) = delete;
    BulkDumpBridge& operator=(BulkDumpBridge const&) = delete;
    virtual ~BulkDumpBridge() = default;

    // One whole system-exclusive message; the library never looks at the result.
    virtual UINT32 sendBulkMessage(UINT8 const* message, UINT32 length, DevicePortNum port) = 0;
};

} // namespace BDA_tollan
