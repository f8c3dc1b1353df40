#pragma once
// Where everything the controller sends toward the instrument leaves the model.
// The builder of the controller supplies one; every operation does nothing until
// a derived sink overrides it.
#include "tollan_types.h"

namespace EvtSrv_tollan {
class MemoryHolder;
}

namespace CMA_tollan {

class SendMessageBridge {
public:
    SendMessageBridge() = default;
    SendMessageBridge(SendMessageBridge const&) = delete;
    SendMessageBridge& operator=(SendMessageBridge const&) = delete;
    virtual ~SendMessageBridge();

    // One tone-generator command: data is the first 8-byte record of a buffer, or a
    // block whose first three bytes are a MIDI message. The record count is not
    // passed; where a command carries one it sits in bits 16-23 of the code. For
    // the effect-monitor query (0xF4308004) the sink may answer in the block's
    // four bytes.
    virtual void sendTgCommand(UINT32 /*command*/, const unsigned char* /*data*/) {}
    // False for a sink whose sendTgCommand drops every command: an updater whose
    // record changes nothing but the shared buffer then draws none.
    virtual bool takesTgCommands() const { return true; }
    // A message record of kind 8: u32 length (message bytes + 4) and u32 kind at
    // offset 28, the message bytes from offset 36.
    virtual void sendMIDIChannelMessage(EvtSrv_tollan::MemoryHolder& /*message*/, UINT32 /*kind*/) {}
    // The same with kind 9: what must reach the instrument.
    virtual void sendMIDICommonMessage(EvtSrv_tollan::MemoryHolder& /*message*/) {}
    // False while the sink would drop every system-exclusive change (the editor
    // offline, no bulk running): the updaters then build none.
    virtual bool isSendingMessages() { return true; }
    // Numbered notices (pop-ups and message ids).
    virtual void sendBdaMessage(unsigned short /*id*/) {}
    virtual void sendSmpMessage(unsigned short /*id*/) {}
};

} // namespace CMA_tollan
