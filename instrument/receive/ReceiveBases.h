#pragma once
// The node classes of the receive tree for the instrument's own system-exclusive
// parameter messages, keyed by the three address bytes: a high node checks the
// instrument's state and picks the child of the mid byte, a mid node picks the
// handler of the low byte after checking that the message ends where that handler
// expects, and a handler (a SysExLowBase subclass, or an operation handler derived
// from MIDIBase) writes the model or answers a request.
//
// Every read of a received message is bounded by the message's length:
//  - `address` points at the address high byte and always has its three bytes
//    (SystemExclusiveHolder refuses a shorter message before any node sees it);
//  - parameterChange gets `data` (the byte after the address) and `dataSize`, the
//    number of message bytes from `data` to the end of the message, F7 included
//    (0 when the message stops right after the address);
//  - request gets `addressSize`, the number of message bytes from `address` to the
//    end of the message, F7 included (at least 3).
// A handler never reads data[i] unless i < dataSize; one that needs more bytes
// than the message has answers 15 (ReceiveResult_NotHandled).
#include "instrument/controller/BankSelectManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/convert/ConvertUpdaterTools.h"
#include "instrument/model/ModelParams.h"
#include "tollan_types.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace ContSrv_tollan {
class Work;
}
namespace EvtSrv_tollan {
class MemoryHolder;
}

namespace CMA_tollan {

class CoreModel;
class GeneralStateManagementTool;
class RecevedMidiCtrlManagementTool;
class SendMessageBridge;
class SendMessageTools;
class UpdaterAssistant;
class VoiceParameterModel;

// Results of the tree and its handlers.
inline constexpr UINT32 ReceiveResult_Done = 1;        // handled, also when ignored on purpose
inline constexpr UINT32 ReceiveResult_NotHandled = 15; // nothing took it: the caller passes it on
inline constexpr UINT32 ReceiveResult_Refused = 24;    // a store refused
inline constexpr UINT32 ReceiveResult_OtherState = 25; // the address belongs to another state
inline constexpr UINT32 ReceiveResult_OtherVoice = 26; // the current part holds the other voice type

inline constexpr UINT8 SysExEndByte = 0xF7;
inline constexpr UINT32 SysExAddressSize = 3;
// Part numbers carried by message data are valid below this.
inline constexpr UINT32 ReceivePartSum = 16;

// The controller as the receive side sees it: the send side's view (state, core
// model, group ids, send tools, jobs) plus the part-set control, the general
// state tool for mode changes, the content work area for favourites, and the 16
// pending system-exclusive bank selects (the control-change bank selects are the
// channel-message receiver's). The assistant is one; tests build it alone.
// Borrows everything but the bank-select tools.
class ReceiveAssistant {
public:
    static constexpr UINT32 SysExBankSelectToolSum = 16;

    // Any pointer may be null: without a part-set tool the part-set control is 0
    // and cannot change; without a state tool no mode change is asked for; without
    // a work area no favourite is stored.
    ReceiveAssistant(UpdaterAssistant& assistant, GeneralStateManagementTool* generalState,
                     RecevedMidiCtrlManagementTool* partSetControl, ContSrv_tollan::Work* work = nullptr);
    virtual ~ReceiveAssistant();

    ReceiveAssistant(ReceiveAssistant const&) = delete;
    ReceiveAssistant& operator=(ReceiveAssistant const&) = delete;

    UpdaterAssistant& assistant() const { return assistant_; }

    UINT32 currentState() const;
    bool isStateVoice() const;
    bool isStateMulti() const;
    bool isStateDemo() const;

    CoreModel* getCoreModel() const;
    GroupIdManagementTool& groupIdTool() const;
    SendMessageTools* getSendMessageTools() const;
    SendMessageBridge* getSendMessageBridge() const;
    GeneralStateManagementTool* getGeneralStateTool() const { return generalState_; }
    ContSrv_tollan::Work* getWork() const { return work_; }

    // The part that voice-block messages address in multi mode (0 to 15).
    UINT8 getPartSetControl() const;
    // Taken only when it names a part of the model; otherwise the old value stays.
    void setPartSetControl(UINT8 part);

    // The pending bank select of a part, chosen by part AND 0x0F.
    BankSelectManagementTool& getSysExBankSelectTools(UINT8 part) { return bankSelect_[part & 0x0F]; }
    bool setPartBankSelectMsb(UINT8 part, UINT8 value);
    bool setPartBankSelectLsb(UINT8 part, UINT8 value);

    // The job dispatcher of the assistant (stores).
    UINT32 receiveMain(char const* port, UINT32 eventType, EvtSrv_tollan::MemoryHolder* in,
                       EvtSrv_tollan::MemoryHolder* out);

private:
    UpdaterAssistant& assistant_;
    GeneralStateManagementTool* generalState_;
    RecevedMidiCtrlManagementTool* partSetControl_;
    ContSrv_tollan::Work* work_;
    std::array<BankSelectManagementTool, SysExBankSelectToolSum> bankSelect_;
};

// Root of every node and handler. The defaults handle nothing.
class MIDIBase {
public:
    MIDIBase() = default;
    virtual ~MIDIBase();

    MIDIBase(MIDIBase const&) = delete;
    MIDIBase& operator=(MIDIBase const&) = delete;

    // A parameter change: address high, mid, low at address[0..2]; data[0..dataSize-1]
    // are the message's remaining bytes (F7 included). 15 by default.
    virtual UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                                   UINT32 dataSize);
    // A parameter request: address[0..addressSize-1] are the message's bytes from the
    // address on (F7 included). 15 by default.
    virtual UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize);
    // Whether the data end where this handler expects; any length by default.
    virtual bool checkEndStatus(const UINT8* data, UINT32 dataSize) const;

    // Children (mid nodes only). add takes the child; a key already present keeps
    // its child and the new one is dropped (false).
    virtual bool add(UINT8 key, std::unique_ptr<MIDIBase> child);
    virtual bool isNext(UINT8 key) const;
    virtual UINT32 nextSize() const;
    virtual MIDIBase* next(UINT8 key) const;
};

// Base of the table-driven parameter handlers: the parameter's index in its block
// (and address table) and the number of data bytes of its messages.
class SysExLowBase : public MIDIBase {
public:
    SysExLowBase(UINT32 index, UINT8 size) : index_(index), size_(size) {}
    ~SysExLowBase() override;

    UINT32 getIndex() const { return index_; }
    UINT8 getSize() const { return size_; }

    // True exactly when F7 follows the handler's data bytes directly.
    bool checkEndStatus(const UINT8* data, UINT32 dataSize) const override;

    // 0 in voice mode, else the part-set control.
    static UINT32 getPartSetControl(ReceiveAssistant const* assistant);
    // Two 7-bit groups, most significant first: data[0] << 7 | data[1] (not masked).
    static UINT16 convert16From2byte(const UINT8* data);
    // The same, 255 when it is 256 or more.
    static UINT8 convert8From2byte(const UINT8* data);
    // True when value and mask have a bit in common.
    static bool convertSwitch(UINT8 value, UINT8 mask);

protected:
    UINT32 index_;
    UINT8 size_;
};

// A mid node: picks the child of the address low byte. Owns its children; one
// child may stand under several keys and is still destroyed once.
class SysExMidBase : public MIDIBase {
public:
    SysExMidBase();
    ~SysExMidBase() override;

    // Low byte lookup, end check (checkEndStatus of the handler), then the handler.
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    // Low byte lookup; the request must end with F7 right after the address.
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;

    bool add(UINT8 key, std::unique_ptr<MIDIBase> child) override;
    // One child under every key from first to last; keys already present keep
    // theirs. False (and the child dropped) when it went under no key.
    bool addRun(UINT8 first, UINT8 last, std::unique_ptr<MIDIBase> child);
    bool isNext(UINT8 key) const override;
    UINT32 nextSize() const override;
    MIDIBase* next(UINT8 key) const override;

    // The distinct children, each once (counting and tests).
    UINT32 ownedSize() const { return static_cast<UINT32>(owned_.size()); }

    static UINT32 getPartSetControl(ReceiveAssistant const* assistant) { return SysExLowBase::getPartSetControl(assistant); }

private:
    std::map<UINT8, MIDIBase*> children_;
    std::vector<std::unique_ptr<MIDIBase>> owned_;
};

// A high node: the state check first (any refusal is 25), then the mid byte.
class SysExHighBase : public SysExMidBase {
public:
    ~SysExHighBase() override;

    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;

    // 1 admits the message; anything else refuses it.
    virtual UINT32 checkState(ReceiveAssistant* assistant);
};

// Admits every state.
class SysExHigh : public SysExHighBase {
public:
    ~SysExHigh() override;
};

class SysExHighMulti : public SysExHighBase {
public:
    ~SysExHighMulti() override;
    UINT32 checkState(ReceiveAssistant* assistant) override;
};

class SysExHighVoice : public SysExHighBase {
public:
    ~SysExHighVoice() override;
    UINT32 checkState(ReceiveAssistant* assistant) override;
};

// Voice or multi mode, and the current part's voice is of the node's type (26
// otherwise, which the dispatch turns into 25).
class SysExHighNormalVoice : public SysExHighBase {
public:
    ~SysExHighNormalVoice() override;
    UINT32 checkState(ReceiveAssistant* assistant) override;
};

class SysExHighDrumVoice : public SysExHighBase {
public:
    ~SysExHighDrumVoice() override;
    UINT32 checkState(ReceiveAssistant* assistant) override;
};

namespace receive {

// The voice model of a part, or null when the assistant has no core model or the
// part is beyond the model's parts (no model is created for it).
VoiceParameterModel* voiceModel(ReceiveAssistant const* assistant, UINT32 part);

// The voice type (0 normal, 1 drum) of the current part's voice; false when it
// cannot be read.
bool currentVoiceType(ReceiveAssistant const* assistant, UINT8& type);

// Answers a request: hands the stored value of the leaf to the block's first
// subscribed updater (its message updater), under group 40. Nothing is sent when
// the block has no subscriber.
template <class T> void answerRequest(ReceiveAssistant* assistant, ModelParams<T>& block, UINT32 index) {
    block[index];
    if (!block.firstUpdater()) return;
    GroupIdScope scope(assistant->groupIdTool(), GroupId_AnswerRequest);
    convert::resendParameter(block, index);
}

// Writes one leaf with force (the model's own range correction still applies).
template <class T> UINT32 writeLeaf(ModelParams<T>& block, T value, UINT32 index) {
    return block.setToServer(&value, index, block.getRoot(), true);
}

} // namespace receive

} // namespace CMA_tollan
