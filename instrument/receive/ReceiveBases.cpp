/*
 * Routes a received parameter change or request through two levels of lookup to its handler, and
 * gives the handlers one object through which they reach the instrument's state and tools. A high
 * node asks its checkState first, then picks a child by address[1]; the mid node found there picks
 * by address[2], checks where the message ends and calls the handler. High nodes inherit the mid
 * node's child map and replace only its two dispatch methods, so the same map is keyed by a
 * different address byte. The handler's result travels back up unchanged.
 */
#include "instrument/receive/ReceiveBases.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/message/UpdaterAssistant.h"
#include "instrument/model/VoiceParameterModel.h"

namespace CMA_tollan {

// ---- ReceiveAssistant ----

ReceiveAssistant::ReceiveAssistant(UpdaterAssistant& assistant, GeneralStateManagementTool* generalState,
                                   RecevedMidiCtrlManagementTool* partSetControl, ContSrv_tollan::Work* work)
    : assistant_(assistant), generalState_(generalState), partSetControl_(partSetControl), work_(work) {}

ReceiveAssistant::~ReceiveAssistant() = default;

// This and the following getters ask the assistant on every call; nothing is cached here that a
// mode change could leave stale.
UINT32 ReceiveAssistant::currentState() const {
    return assistant_.currentState();
}
bool ReceiveAssistant::isStateVoice() const {
    return assistant_.isStateVoice();
}
bool ReceiveAssistant::isStateMulti() const {
    return assistant_.isStateMulti();
}
bool ReceiveAssistant::isStateDemo() const {
    return assistant_.isStateDemo();
}
CoreModel* ReceiveAssistant::getCoreModel() const {
    return assistant_.getCoreModel();
}
GroupIdManagementTool& ReceiveAssistant::groupIdTool() const {
    return assistant_.groupIdTool();
}
SendMessageTools* ReceiveAssistant::getSendMessageTools() const {
    return assistant_.getSendMessageTools();
}
SendMessageBridge* ReceiveAssistant::getSendMessageBridge() const {
    return assistant_.getSendMessageBridge();
}

// Keeps the low eight bits only and applies no part limit; voiceModel compares the number with the
// model's part sum before using it.
UINT8 ReceiveAssistant::getPartSetControl() const {
    return partSetControl_ ? static_cast<UINT8>(partSetControl_->getPartSetCtrl() & 0xFF) : 0;
}

void ReceiveAssistant::setPartSetControl(UINT8 part) {
    if (partSetControl_) partSetControl_->setPartSetCtrl(part);
}

// No part number can fail, because the tool is chosen by the low four bits: part 17 sets the entry
// of part 1.
bool ReceiveAssistant::setPartBankSelectMsb(UINT8 part, UINT8 value) {
    getSysExBankSelectTools(part).setMsb(value);
    return true;
}

bool ReceiveAssistant::setPartBankSelectLsb(UINT8 part, UINT8 value) {
    getSysExBankSelectTools(part).setLsb(value);
    return true;
}

UINT32 ReceiveAssistant::receiveMain(char const* port, UINT32 eventType, EvtSrv_tollan::MemoryHolder* in,
                                     EvtSrv_tollan::MemoryHolder* out) {
    return assistant_.receiveMain(port, eventType, in, out);
}

// ---- MIDIBase ----

MIDIBase::~MIDIBase() = default;

// A handler that overrides only one of parameterChange and request thus still answers the other
// with 15, so its caller can pass the message on.
UINT32 MIDIBase::parameterChange(ReceiveAssistant*, const UINT8*, const UINT8*, UINT32) {
    return ReceiveResult_NotHandled;
}
UINT32 MIDIBase::request(ReceiveAssistant*, const UINT8*, UINT32) {
    return ReceiveResult_NotHandled;
}
// Lets a handler derived straight from MIDIBase through the mid node's end check, so such a
// handler must compare dataSize itself before it reads.
bool MIDIBase::checkEndStatus(const UINT8*, UINT32) const {
    return true;
}
// The child arrives by value and is destroyed on return, so a caller must not go on using a raw
// pointer to it after false.
bool MIDIBase::add(UINT8, std::unique_ptr<MIDIBase>) {
    return false;
}
bool MIDIBase::isNext(UINT8) const {
    return false;
}
UINT32 MIDIBase::nextSize() const {
    return 0;
}
MIDIBase* MIDIBase::next(UINT8) const {
    return nullptr;
}

// ---- SysExLowBase ----

SysExLowBase::~SysExLowBase() = default;

// size_ is also the index of the byte after the data: with size 2, dataSize must be at least 3 and
// data[2] must be F7. The length test has to stand before the read.
bool SysExLowBase::checkEndStatus(const UINT8* data, UINT32 dataSize) const {
    return data && dataSize > size_ && data[size_] == SysExEndByte;
}

// A missing assistant counts as part 0, as voice mode does.
UINT32 SysExLowBase::getPartSetControl(ReceiveAssistant const* assistant) {
    if (!assistant || assistant->isStateVoice()) return 0;
    return assistant->getPartSetControl() & 0xFF;
}

// Bytes 1 and 5 give 1 * 128 + 5 = 133. No length is passed, so the caller must already know that
// two bytes are there.
UINT16 SysExLowBase::convert16From2byte(const UINT8* data) {
    return static_cast<UINT16>((static_cast<UINT32>(data[0]) << 7) | data[1]);
}

// Bytes 1 and 127 give 255 and fit; bytes 2 and 0 give 256, which a plain cast would turn into 0.
UINT8 SysExLowBase::convert8From2byte(const UINT8* data) {
    UINT16 value = convert16From2byte(data);
    return value < 256 ? static_cast<UINT8>(value) : 255;
}

bool SysExLowBase::convertSwitch(UINT8 value, UINT8 mask) {
    return (value & mask) != 0;
}

// ---- SysExMidBase ----

SysExMidBase::SysExMidBase() = default;

SysExMidBase::~SysExMidBase() {
    // Each distinct child once, also when it stands under several keys.
    children_.clear();
    // The map holds raw pointers into this list, so it is emptied first and no key ever leads to a
    // destroyed child.
    owned_.clear();
}

// An unknown low byte and a wrong data length both answer 15. The end check comes before the call,
// so a table-driven handler can rely on having its size_ data bytes.
UINT32 SysExMidBase::parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                                     UINT32 dataSize) {
    MIDIBase* child = next(address[2]);
    if (!child) return ReceiveResult_NotHandled;
    if (!child->checkEndStatus(data, dataSize)) return ReceiveResult_NotHandled;
    return child->parameterChange(assistant, address, data, dataSize);
}

UINT32 SysExMidBase::request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) {
    MIDIBase* child = next(address[2]);
    if (!child) return ReceiveResult_NotHandled;
    // address[3] may be read only once addressSize is known to exceed 3. The handler's
    // checkEndStatus is not asked, since a request carries no data.
    if (addressSize <= SysExAddressSize || address[SysExAddressSize] != SysExEndByte) return ReceiveResult_NotHandled;
    return child->request(assistant, address, addressSize);
}

bool SysExMidBase::add(UINT8 key, std::unique_ptr<MIDIBase> child) {
    if (!child || children_.count(key)) return false;
    // The raw pointer is taken before the move below, which leaves child null.
    children_.emplace(key, child.get());
    owned_.push_back(std::move(child));
    return true;
}

bool SysExMidBase::addRun(UINT8 first, UINT8 last, std::unique_ptr<MIDIBase> child) {
    if (!child) return false;
    bool placed = false;
    // The counter is wider than the key: with last at 255, a UINT8 would wrap to 0 and the loop
    // would never end.
    for (UINT32 key = first; key <= last; ++key) {
        if (children_.count(static_cast<UINT8>(key))) continue;
        children_.emplace(static_cast<UINT8>(key), child.get());
        placed = true;
    }
    // Ownership is stored once however many keys were filled: a run of 3 keys with one already
    // taken adds two map entries and one owned child.
    if (placed) owned_.push_back(std::move(child));
    return placed;
}

bool SysExMidBase::isNext(UINT8 key) const {
    return children_.count(key) != 0;
}

// Counts keys, not children: one child under three keys counts 3 here and 1 in ownedSize.
UINT32 SysExMidBase::nextSize() const {
    return static_cast<UINT32>(children_.size());
}

// The pointer is borrowed and lives no longer than this node.
MIDIBase* SysExMidBase::next(UINT8 key) const {
    auto it = children_.find(key);
    return it == children_.end() ? nullptr : it->second;
}

// ---- high nodes ----

SysExHighBase::~SysExHighBase() = default;

// In the wrong state even an unknown mid byte answers 25, because the state is checked before the
// lookup.
UINT32 SysExHighBase::parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                                      UINT32 dataSize) {
    if (checkState(assistant) != ReceiveResult_Done) return ReceiveResult_OtherState;
    MIDIBase* child = next(address[1]);
    if (!child) return ReceiveResult_NotHandled;
    return child->parameterChange(assistant, address, data, dataSize);
}

// The length is only passed along; the mid node checks it.
UINT32 SysExHighBase::request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) {
    if (checkState(assistant) != ReceiveResult_Done) return ReceiveResult_OtherState;
    MIDIBase* child = next(address[1]);
    if (!child) return ReceiveResult_NotHandled;
    return child->request(assistant, address, addressSize);
}

UINT32 SysExHighBase::checkState(ReceiveAssistant*) {
    return ReceiveResult_Done;
}

SysExHigh::~SysExHigh() = default;

SysExHighMulti::~SysExHighMulti() = default;

UINT32 SysExHighMulti::checkState(ReceiveAssistant* assistant) {
    return assistant && assistant->isStateMulti() ? ReceiveResult_Done : ReceiveResult_OtherState;
}

SysExHighVoice::~SysExHighVoice() = default;

UINT32 SysExHighVoice::checkState(ReceiveAssistant* assistant) {
    return assistant && assistant->isStateVoice() ? ReceiveResult_Done : ReceiveResult_OtherState;
}

namespace {

// The state is tested first, so outside voice and multi mode no voice model is touched. In multi
// mode with part-set control 3, a drum voice on part 3 refuses a normal-voice node with 26. A type
// that cannot be read refuses as well.
UINT32 receiveBasesVoiceTypeCheck(ReceiveAssistant* assistant, UINT8 wanted) {
    if (!assistant || (!assistant->isStateVoice() && !assistant->isStateMulti())) return ReceiveResult_OtherState;
    UINT8 type = 0;
    if (!receive::currentVoiceType(assistant, type)) return ReceiveResult_OtherVoice;
    return type == wanted ? ReceiveResult_Done : ReceiveResult_OtherVoice;
}

} // namespace

SysExHighNormalVoice::~SysExHighNormalVoice() = default;

UINT32 SysExHighNormalVoice::checkState(ReceiveAssistant* assistant) {
    return receiveBasesVoiceTypeCheck(assistant, VoiceParameterModel::VoiceType_Normal);
}

SysExHighDrumVoice::~SysExHighDrumVoice() = default;

UINT32 SysExHighDrumVoice::checkState(ReceiveAssistant* assistant) {
    return receiveBasesVoiceTypeCheck(assistant, VoiceParameterModel::VoiceType_Drum);
}

// ---- shared helpers ----

namespace receive {

// The part is compared with the part sum before core->voice(part) is called, so part 20 of a
// 16-part model gives null.
VoiceParameterModel* voiceModel(ReceiveAssistant const* assistant, UINT32 part) {
    if (!assistant) return nullptr;
    CoreModel* core = assistant->getCoreModel();
    if (!core) return nullptr;
    VoiceParameterModelMap* map = core->voice();
    if (!map || part >= map->getPartSum()) return nullptr;
    return core->voice(part);
}

// type is written only after a successful read; on false the caller's value is unchanged.
bool currentVoiceType(ReceiveAssistant const* assistant, UINT8& type) {
    VoiceParameterModel* model = voiceModel(assistant, SysExLowBase::getPartSetControl(assistant));
    if (!model) return false;
    UINT8 value = 0;
    if (model->common.type.getFromServer(&value, ModelSrv_tollan::ModelPartIndex_All, model->common.type.getRoot(),
                                         false) != ModelSrv_tollan::ModelResult_Done)
        return false;
    type = value;
    return true;
}

} // namespace receive

} // namespace CMA_tollan
