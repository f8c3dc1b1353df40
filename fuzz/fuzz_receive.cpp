// Received MIDI into the live model: the instrument's system-exclusive parameter
// changes and requests through the receive tree, and channel messages through
// the channel-message receiver. One live core model (16 parts, voices of 73
// elements, every send updater subscribed) is built once and kept from input to
// input, as the controller keeps its own.
//
// Input: byte 0 picks the state (voice, multi, demo, none); byte 1, when its top
// bit is set, makes part (byte 1 & 15) hold a drum voice (bit 0x10) or a normal
// one. The rest is read as MIDI bytes:
//   F0 .. F7     a system-exclusive message (to the next F7, or to the end of the
//                input: a message cut short); byte 2's high nibble 1 is handed to
//                receivedParameterChange, 3 to receivedRequest, from byte 5 on with
//                the length from there (the header bytes are the assistant's to
//                check, not the tree's)
//   Bn c v       a control change of part n; Cn p a program change; En l m a pitch
//                bend; Dn v channel after touch (the data bytes as they come, top
//                bit included)
//   F8 to FF     a real-time message from the measure-timing source
//   other bytes  skipped
// Checked after every message: the result is one the entry may give; the message
// group and the action status are what they were before; the part-set control
// names a part of the model.
#include "FuzzServer.h"

#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/CoreModelServer.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/convert/SendUpdaterSets.h"
#include "instrument/message/SysExMessageBuffer.h"
#include "instrument/message/UpdaterAssistant.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/receive/ChannelMessageReceiver.h"
#include "instrument/receive/ReceiveBases.h"
#include "instrument/receive/SystemExclusiveHolder.h"
#include "services/events/MemoryHolder.h"
#include "services/statemachine/StateTypes.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using namespace CMA_tollan;
using tollan_fuzz::check;

// The editor's dimensions: 16 parts, voices of 73 elements (drum keys), four
// quick setups (one more than the tree serves).
constexpr CoreModelSpec receiveFuzzSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 4}, 1};

constexpr UINT32 receiveFuzzStates[] = {StmcSrv_tollan::StateTyp_GeneralVoice,
                                        StmcSrv_tollan::StateTyp_GeneralMulti,
                                        StmcSrv_tollan::StateTyp_GeneralDemo, StmcSrv_tollan::StateTyp_Void};

// Groups a channel message may arrive in.
constexpr UINT32 receiveFuzzGroups[] = {GroupId_Edit, GroupId_Received, GroupId_ControlChangeNoArpeggio,
                                        GroupId_EditorProgramChange};

// Reads every byte it is handed, so a bad length shows up at the hand-over.
class TouchingBridge final : public SendMessageBridge {
public:
    void sendTgCommand(UINT32, const unsigned char* data) override {
        if (data) touched += tollan_fuzz::touch(data, 8);
    }
    void sendMIDIChannelMessage(EvtSrv_tollan::MemoryHolder& message, UINT32) override {
        touchHolder(message);
    }
    void sendMIDICommonMessage(EvtSrv_tollan::MemoryHolder& message) override { touchHolder(message); }

    UINT32 touched = 0;

private:
    void touchHolder(EvtSrv_tollan::MemoryHolder& m) {
        touched += tollan_fuzz::touch(m.convertToPointer(0), m.getSizeIncludeHeader());
    }
};

struct LiveReceiver {
    LiveReceiver() {
        assistant.setSendMessageTools(&tools);
        device.update(nullptr, UINT8{0}, DeviceIdManagementTool::Index_DeviceNumber);
        core.multi()->initialize(false);
        core.voice()->initialize();
        core.arpeggio()->initialize(false, false, true);
        sets = std::make_unique<SendUpdaterSets>(&assistant, &tools, &sysEx);
        holder = std::make_unique<SystemExclusiveHolder>(&state);
        receive = std::make_unique<ReceiveAssistant>(assistant, &state, &received);
        channel = std::make_unique<ChannelMessageReceiver>(assistant);
    }
    ~LiveReceiver() {
        channel.reset();
        receive.reset();
        holder.reset();
        sets.reset();
    }

    tollan_fuzz::FuzzServerManager ports;
    CoreModelServer core{ports.manager.get(), receiveFuzzSpec};
    GroupIdManagementTool group;
    ActionStateManagementTool action;
    DeviceIdManagementTool device{nullptr};
    GeneralStateManagementTool state{nullptr, nullptr, StmcSrv_tollan::StateTyp_GeneralMulti};
    TouchingBridge bridge;
    RecevedMidiCtrlManagementTool received{16, 0};
    SendMessageTools tools{&bridge, &action, &received, &device};
    UpdaterAssistant assistant{group, action, &device, &state, &core, &bridge};
    SysExMessageBuffer sysEx{sysExHeaderFormatBulkDump, 128};
    std::unique_ptr<SendUpdaterSets> sets;
    std::unique_ptr<SystemExclusiveHolder> holder;
    std::unique_ptr<ReceiveAssistant> receive;
    std::unique_ptr<ChannelMessageReceiver> channel;
};

LiveReceiver* live = nullptr;

UINT32 actionBits(ActionStateManagementTool const& action) {
    UINT32 bits = 0;
    for (UINT32 b = 0; b < 32; ++b)
        if (action.check(1u << b)) bits |= 1u << b;
    return bits;
}

// What must hold after every message, whatever it was.
struct Balance {
    explicit Balance(LiveReceiver& l) : l_(l), group_(l.group.current()), action_(actionBits(l.action)) {}
    void check() const {
        tollan_fuzz::check(l_.group.current() == group_, "a message left another message group current");
        tollan_fuzz::check(actionBits(l_.action) == action_, "a message left the action status changed");
        tollan_fuzz::check(l_.receive->getPartSetControl() < 16, "the part-set control names no part");
    }

private:
    LiveReceiver& l_;
    UINT32 group_;
    UINT32 action_;
};

void checkTreeResult(UINT32 r) {
    check(r == ReceiveResult_Done || r == ReceiveResult_NotHandled || r == ReceiveResult_Refused ||
              r == ReceiveResult_OtherState,
          "the receive tree answered an unknown result");
}

void checkChannelResult(UINT32 r) {
    check(r == 1 || r == 15, "the channel-message receiver answered an unknown result");
}

// The system-exclusive message at bytes[0..n): F0, maker, status, two model
// bytes, then the address, data and (when it was not cut short) F7.
void systemExclusive(LiveReceiver& l, UINT8 const* bytes, UINT32 n) {
    constexpr UINT32 addressAt = 5;
    if (n < 3) return;
    UINT8 const kind = bytes[2] & 0xF0;
    // The tree is handed the bytes the message has from the address on, in a block
    // of their own, so that a read past them is caught at once.
    std::vector<UINT8> const own(n > addressAt ? bytes + addressAt : bytes + n, bytes + n);
    UINT8 const* address = own.empty() ? nullptr : own.data();
    UINT32 const size = static_cast<UINT32>(own.size());
    Balance const balance(l);
    if (kind == 0x10)
        checkTreeResult(l.holder->receivedParameterChange(l.receive.get(), address, size));
    else if (kind == 0x30)
        checkTreeResult(l.holder->receivedRequest(l.receive.get(), address, size));
    else
        return;
    balance.check();
}

// Bytes a channel status takes after it, or -1 for none of ours.
int channelDataBytes(UINT8 status) {
    switch (status & 0xF0) {
    case 0xB0:
    case 0xE0:
        return 2;
    case 0xC0:
    case 0xD0:
        return 1;
    default:
        return -1;
    }
}

void channelMessage(LiveReceiver& l, UINT8 status, std::vector<UINT8> const& data, UINT32 group) {
    UINT8 const part = status & 0x0F;
    Balance const balance(l);
    switch (status & 0xF0) {
    case 0xB0:
        checkChannelResult(l.channel->receiveControlChange(data[0], data[1], group, part));
        break;
    case 0xC0:
        checkChannelResult(l.channel->receiveProgramChange(part, data[0], group));
        break;
    case 0xE0:
        checkChannelResult(l.channel->receivePitchBend(part, data[0], data[1], 0));
        break;
    case 0xD0:
        checkChannelResult(l.channel->receiveAfterTouch(part, data[0]));
        break;
    default:
        return;
    }
    balance.check();
}

// The part's voice of the type asked for (only when it is not already).
void setVoiceType(LiveReceiver& l, UINT8 selector) {
    if (!(selector & 0x80)) return;
    UINT32 const part = selector & 0x0F;
    UINT8 const wanted =
        (selector & 0x10) ? VoiceParameterModel::VoiceType_Drum : VoiceParameterModel::VoiceType_Normal;
    VoiceParameterModel* voice = l.core.voice(part);
    if (!voice) return;
    UINT8 type = 0xFF;
    voice->common.type.getFromServer(&type, ModelSrv_tollan::ModelPartIndex_All, voice->common.type.getRoot(),
                                     false);
    if (type != wanted) voice->initialize(wanted, false);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatLogsIntoNothing();
    static LiveReceiver receiver;
    live = &receiver;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* data, size_t size) {
    if (size < 2 || size > 65536) return 0;
    LiveReceiver& l = *live;
    l.state.changeState(receiveFuzzStates[data[0] % std::size(receiveFuzzStates)]);
    setVoiceType(l, data[1]);

    UINT32 const n = static_cast<UINT32>(size);
    UINT32 channelCount = 0;
    for (UINT32 at = 2; at < n;) {
        UINT8 const b = data[at];
        if (b == 0xF0) {
            UINT32 end = at + 1;
            while (end < n && data[end] != 0xF7)
                ++end;
            UINT32 const length = (end < n ? end + 1 : n) - at;
            systemExclusive(l, data + at, length);
            at += length;
            continue;
        }
        if (b >= 0xF8) {
            Balance const balance(l);
            checkChannelResult(
                l.channel->receiveRealTimeMessage(b, ChannelMessageReceiver::RealTimeSource_MeasureTiming));
            balance.check();
            ++at;
            continue;
        }
        int const count = channelDataBytes(b);
        if (count < 0 || at + 1 + static_cast<UINT32>(count) > n) {
            ++at;
            continue;
        }
        UINT32 const group = receiveFuzzGroups[channelCount++ % std::size(receiveFuzzGroups)];
        channelMessage(l, b, std::vector<UINT8>(data + at + 1, data + at + 1 + count), group);
        at += 1 + static_cast<UINT32>(count);
    }
    return 0;
}
