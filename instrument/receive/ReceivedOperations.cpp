/*
 * Carries out the operation messages received from the instrument: mode changes, part selection,
 * mute and solo, voice changes, stores and switches. Handlers that need data count it first, then
 * reach the models through the ReceiveAssistant and write leaves, change the state or run a store
 * job; requests mostly send a current value back. The helpers that fetch a model or the message
 * tools give null when something on the way is absent, and the handlers then do nothing. The
 * result code tells the caller whether a message was taken, too short, refused or meant for
 * another state.
 */
#include "instrument/receive/ReceivedOperations.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/controller/TgMidiCommand.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/BankSelect.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/MemoryHolder.h"
#include "services/events/UDebug.h"
#include "services/statemachine/StateTypes.h"

#include <algorithm>

namespace CMA_tollan {

namespace receive {

// Counts the bytes before the end byte, or all dataSize bytes if there is none; null data gives 0.
// With 01 03 and the end byte in a dataSize of 3 the result is 2, so a handler that needs two
// bytes may read data[0] and data[1].
UINT32 operationDataCount(const UINT8* data, UINT32 dataSize) {
    if (!data) return 0;
    UINT32 n = 0;
    while (n < dataSize && data[n] != SysExEndByte)
        ++n;
    return n;
}

} // namespace receive

namespace {

// Leaves of the additional model's blocks that the operations touch.
constexpr UINT32 receivedOpMultiCurrentNumber = 1;
constexpr UINT32 receivedOpMultiSelectPart = 3;
constexpr UINT32 receivedOpMultiModeEditCompare = 5;
constexpr UINT32 receivedOpMultiStoreCompareFlag = 6;
constexpr UINT32 receivedOpMultiSoloSwitch = 7;
// Indices count within one block, so 0 recurs: this leaf is in the param8 of a single multi part,
// while those above are in the param8 of the multi block itself.
constexpr UINT32 receivedOpMultiPartMute = 0;
constexpr UINT32 receivedOpVoicePartModeEditCompare = 0;
constexpr UINT32 receivedOpVoicePartStoreCompareFlag = 1;
constexpr UINT32 receivedOpUtilityQuickSetup = 0;
constexpr UINT32 receivedOpAuditionSwitch = 0;
constexpr UINT32 receivedOpBypassReverb = 0;
constexpr UINT32 receivedOpBypassChorus = 1;
constexpr UINT32 receivedOpBypassInsertion = 2;
constexpr UINT32 receivedOpAsgnSwitch1 = 0;
constexpr UINT32 receivedOpAsgnSwitch2 = 1;
constexpr UINT32 receivedOpTempoExternal = 0;
// Leaves of a multi part's voice block.
constexpr UINT32 receivedOpVoiceMsb = 0;
constexpr UINT32 receivedOpVoiceLsb = 1;
constexpr UINT32 receivedOpVoiceProgram = 2;

// "Mode Edit/Compare" in compare mode.
constexpr UINT8 receivedOpModeCompare = AdditionalParameterModel::Mode_Compare;
// The "Store Compare Flag" value that reports compare.
constexpr UINT8 receivedOpStoreCompareOn = 1;

// Clears bit 7, which keeps a number taken from a data byte within 0 to 127.
constexpr UINT8 receivedOpDataMask = 0x7F;
constexpr UINT8 receivedOpSwitchOn = 127;

// Gives null if the assistant, the core model or the additional model is absent. A result that is
// not null therefore also proves that the assistant is not null, and several handlers use the
// assistant on that ground.
AdditionalParameterModel* receivedOpAdditional(ReceiveAssistant* assistant) {
    CoreModel* core = assistant ? assistant->getCoreModel() : nullptr;
    return core ? core->additional() : nullptr;
}

MultiParameterModel* receivedOpMulti(ReceiveAssistant* assistant) {
    CoreModel* core = assistant ? assistant->getCoreModel() : nullptr;
    return core ? core->multi() : nullptr;
}

SendMessageTools* receivedOpTools(ReceiveAssistant* assistant) {
    return assistant ? assistant->getSendMessageTools() : nullptr;
}

// Compares the mid and low bytes only; address[0] is not looked at. The address must hold at least
// three bytes.
bool receivedOpIsAddress(const UINT8* address, UINT8 mid, UINT8 low) {
    return address[1] == mid && address[2] == low;
}

// Writes one leaf relative to the block's own root. Callers name T explicitly, because a plain 0
// or 1 would deduce int and clash with the UINT8 of the block.
template <class T> void receivedOpWrite(ModelParams<T>& block, T value, UINT32 index, bool force) {
    block.setToServer(&value, index, block.getRoot(), force);
}

// The value starts at zero and the answer of get is not looked at, so a read that stores nothing
// yields 0.
template <class T> T receivedOpRead(ModelParams<T>& block, UINT32 index) {
    T value{};
    block.get(value, index, false);
    return value;
}

// A part number carried in message data: 7 bits, and one of the parts that the
// message layer and the model both have. False for any other number.
bool receivedOpPartFromData(UINT8 byte, UINT32 modelParts, UINT32& part) {
    // Bit 7 is dropped first, so 0x83 names part 3. Both limits must hold, as the model may have
    // fewer parts than the message layer, or more. The output is written only on success.
    UINT32 const p = byte & receivedOpDataMask;
    if (p >= ReceivePartSum || p >= modelParts) return false;
    part = p;
    return true;
}

// Returns the result code as well as logging, so that a handler can report a short message and
// leave in one statement.
UINT32 receivedOpShort(char const* what, UINT32 have, UINT32 need) {
    UDEBUG_LOCATION();
    UDebug::dumpError("%s:: %u data bytes, %u needed; not handled.\n", what, unsigned(have), unsigned(need));
    return ReceiveResult_NotHandled;
}

// A job event with the fields given in order, each in its own slot.
UINT32 receivedOpRunJob(ReceiveAssistant* assistant, UINT32 event, const UINT8* bytes, UINT32 byteCount,
                        bool withPart, UINT32 part) {
    // The order of the writes is the layout the job reads: the part, if there is one, then the
    // bytes. A null byte pointer is fine with a count of 0. The holder is local, so its address is
    // valid only until this function returns.
    EvtSrv_tollan::MemoryHolder in(JobEventHolderSize);
    if (withPart) jobpayload::writeU32(in, part);
    for (UINT32 i = 0; i < byteCount; ++i)
        jobpayload::writeU8(in, bytes[i]);
    // Puts the position back to the first slot; otherwise the job would start reading behind the
    // last field written.
    in.rewind();
    // The assistant is used without a test, so callers must have checked it for null.
    return assistant->receiveMain("", event, &in, nullptr);
}

// The keep-the-power-on pop-up for a scope.
class ReceivedOpKeepPowerOnPopup {
public:
    // Shows the pop-up on construction and takes it down in the destructor, so each way out of the
    // scope closes it. With null tools both steps do nothing.
    explicit ReceivedOpKeepPowerOnPopup(SendMessageTools* tools) : tools_(tools) {
        if (tools_) tools_->sendPopupPleaseKeepPowerOn(true);
    }
    // A copy would take the pop-up down a second time, and possibly while the job is still
    // running.
    ReceivedOpKeepPowerOnPopup(ReceivedOpKeepPowerOnPopup const&) = delete;
    ReceivedOpKeepPowerOnPopup& operator=(ReceivedOpKeepPowerOnPopup const&) = delete;
    ~ReceivedOpKeepPowerOnPopup() {
        if (tools_) tools_->sendPopupPleaseKeepPowerOn(false);
    }

private:
    // Not owned; it must outlive the scope, since the destructor calls it again.
    SendMessageTools* tools_;
};

// A control change of the part to the tone generator, as the physical controllers
// send it. The block has the size of a record, so a sink that reads one reads ours.
void receivedOpSendSwitch(ReceiveAssistant* assistant, UINT32 part, UINT8 control, bool on) {
    // Status 0xB0 is a MIDI control change with the channel in its low four bits, so part 2 gives
    // 0xB2. The mask keeps a larger part number from altering the upper four bits. The control
    // number and 127 or 0 follow, and the other five bytes are zero.
    unsigned char const block[8] = {static_cast<unsigned char>(0xB0 | (part & 0x0F)),
                                    control,
                                    static_cast<unsigned char>(on ? receivedOpSwitchOn : 0),
                                    0,
                                    0,
                                    0,
                                    0,
                                    0};
    // The bridge is used only when there are no tools, so the command goes out once. The fallback
    // calls the assistant directly, which therefore must not be null.
    if (SendMessageTools* tools = receivedOpTools(assistant)) {
        tools->sendTgCommand(tgiMidiCommandOfPhyController(), block);
    } else if (SendMessageBridge* bridge = assistant->getSendMessageBridge()) {
        bridge->sendTgCommand(tgiMidiCommandOfPhyController(), block);
    }
}

} // namespace

// ---- ReceiveModeChange --------------------------------------------------------

ReceiveModeChange::ReceiveModeChange(GeneralStateManagementTool* generalState)
    : generalState_(generalState) {}

ReceiveModeChange::~ReceiveModeChange() = default;

// The state tool given at construction takes precedence; without it the assistant is asked and
// must not be null. A mode other than the three listed is never current.
bool ReceiveModeChange::isCurrentMode(ReceiveAssistant* assistant, UINT8 mode) const {
    UINT32 const current = generalState_ ? generalState_->current() : assistant->currentState();
    switch (mode) {
    case Mode_Voice:
        return current == StmcSrv_tollan::StateTyp_GeneralVoice;
    case Mode_Multi:
        return current == StmcSrv_tollan::StateTyp_GeneralMulti;
    case Mode_Demo:
        return current == StmcSrv_tollan::StateTyp_GeneralDemo;
    default:
        return false;
    }
}

UINT32 ReceiveModeChange::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                          const UINT8* data, UINT32 dataSize) {
    // Only mid 00, low 01 changes the mode. Any other address under this node ends as Done before
    // the data is looked at.
    if (!assistant || !receivedOpIsAddress(address, 0x00, 0x01)) return ReceiveResult_Done;
    UINT32 const count = receive::operationDataCount(data, dataSize);
    if (count < 1) return receivedOpShort("ReceiveModeChange::parameterChange", count, 1);
    UINT8 const mode = data[0];
    // Unknown modes are dropped here, which is what lets the default branch of the switch further
    // down stand for demo mode alone.
    if (mode != Mode_Voice && mode != Mode_Multi && mode != Mode_Demo) return ReceiveResult_Done;

    if (isCurrentMode(assistant, mode)) {
        // Already there: tell the instrument the mode the editor is in.
        if (SendMessageTools* tools = receivedOpTools(assistant))
            tools->sendSysExGeneralOperateModeChange(mode);
        return ReceiveResult_Done;
    }
    // The change is made through the assistant's tool; the tool given at construction serves only
    // to find out the current state.
    GeneralStateManagementTool* tool = assistant->getGeneralStateTool();
    if (!tool) return ReceiveResult_Done;
    switch (mode) {
    case Mode_Voice:
        tool->changeStateVoiceToManager(false);
        break;
    case Mode_Multi:
        tool->changeStateMultiToManager(false);
        break;
    default:
        tool->changeStateDemoToManager(false);
        break;
    }
    return ReceiveResult_Done;
}

// Answers two addresses: low 01 with the current mode and low 02 with the compare state. Other
// addresses get Done and no message.
UINT32 ReceiveModeChange::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    if (!assistant) return ReceiveResult_Done;
    SendMessageTools* tools = receivedOpTools(assistant);
    if (receivedOpIsAddress(address, 0x00, 0x01)) {
        // The loop ends at the first match, so at most one mode message is sent. In a state that
        // matches none of the three, nothing is sent and the result is still Done.
        for (UINT8 mode : {Mode_Voice, Mode_Multi, Mode_Demo}) {
            if (!isCurrentMode(assistant, mode)) continue;
            if (tools) tools->sendSysExModeChange(mode);
            break;
        }
        return ReceiveResult_Done;
    }
    if (!receivedOpIsAddress(address, 0x00, 0x02)) return ReceiveResult_Done;

    AdditionalParameterModel* additional = receivedOpAdditional(assistant);
    if (!additional) return ReceiveResult_Done;
    // Voice and multi mode keep the same two leaves in different blocks and at different indices,
    // 0 and 1 against 5 and 6. Block and indices are chosen first, so that the compare test below
    // is written only once.
    ModelParams<UINT8>* block = nullptr;
    UINT32 modeIndex = 0;
    UINT32 flagIndex = 0;
    if (assistant->isStateVoice()) {
        // parts[0] is used on the next line, so an empty part list has to end the request here.
        if (additional->voice.parts.getElementCount() == 0) return ReceiveResult_Done;
        block = &additional->voice.parts[0].param8;
        modeIndex = receivedOpVoicePartModeEditCompare;
        flagIndex = receivedOpVoicePartStoreCompareFlag;
    } else if (assistant->isStateMulti()) {
        block = &additional->multi.param8;
        modeIndex = receivedOpMultiModeEditCompare;
        flagIndex = receivedOpMultiStoreCompareFlag;
    } else {
        // Outside voice and multi mode there is no compare state to report.
        return ReceiveResult_Done;
    }
    // The store flag is read only when the mode does not already say compare.
    bool const compare = receivedOpRead(*block, modeIndex) == receivedOpModeCompare ||
                         receivedOpRead(*block, flagIndex) == receivedOpStoreCompareOn;
    if (tools) tools->sendSysExCompareMode(compare ? 1 : 0);
    return ReceiveResult_Done;
}

// ---- ReceivePartSetControl ----------------------------------------------------

ReceivePartSetControl::~ReceivePartSetControl() = default;

// Stores the part number and then answers at once, so a change brings the same reply as a request.
UINT32 ReceivePartSetControl::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                              const UINT8* data, UINT32 dataSize) {
    if (!assistant || !receivedOpIsAddress(address, 0x00, 0x00)) return ReceiveResult_Done;
    UINT32 const count = receive::operationDataCount(data, dataSize);
    if (count < 1) return receivedOpShort("ReceivePartSetControl::parameterChange", count, 1);
    // The assistant keeps it only when it names one of the model's parts.
    assistant->setPartSetControl(static_cast<UINT8>(data[0] & receivedOpDataMask));
    // The answer is read back from the assistant and not taken from the data, so a number that was
    // not kept is answered with the part still in force. The address passes the test in request
    // again because it was checked above.
    return request(assistant, address, SysExAddressSize);
}

UINT32 ReceivePartSetControl::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    if (!assistant || !receivedOpIsAddress(address, 0x00, 0x00)) return ReceiveResult_Done;
    if (SendMessageTools* tools = receivedOpTools(assistant))
        tools->sendSysExPartSetControl(static_cast<UINT8>(SysExLowBase::getPartSetControl(assistant)));
    return ReceiveResult_Done;
}

// ---- 64: mute, solo, setup, selected part --------------------------------------

ReceiveMultiOperateMute::~ReceiveMultiOperateMute() = default;

// The first byte is the mute value and the second the part: 01 03 writes 1 to the mute leaf of
// part 3. An assistant that is null is caught when the additional model is fetched.
UINT32 ReceiveMultiOperateMute::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                UINT32 dataSize) {
    UINT32 const count = receive::operationDataCount(data, dataSize);
    if (count < 2) return receivedOpShort("ReceiveMultiOperateMute::parameterChange", count, 2);
    AdditionalParameterModel* additional = receivedOpAdditional(assistant);
    if (!additional) return ReceiveResult_Done;
    UINT32 part = 0;
    if (!receivedOpPartFromData(data[1], additional->multi.parts.getElementCount(), part)) {
        UDEBUG_LOCATION();
        UDebug::dumpError(
            "ReceiveMultiOperateMute::parameterChange:: part byte 0x%02X names no part; ignored.\n",
            unsigned(data[1]));
        return ReceiveResult_Done;
    }
    // Any valid mute message, on or off, ends solo. The solo leaf is cleared before the mute is
    // written, and only after the part was accepted, so a bad part number leaves solo as it was.
    receivedOpWrite<UINT8>(additional->multi.param8, 0, receivedOpMultiSoloSwitch, false);
    receivedOpWrite<UINT8>(additional->multi.parts[part].param8, data[0], receivedOpMultiPartMute, true);
    return ReceiveResult_Done;
}

UINT32 ReceiveMultiOperateMute::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    AdditionalParameterModel* additional = receivedOpAdditional(assistant);
    if (!additional) return ReceiveResult_Done;
    // The smaller of the two counts keeps the index inside the model's part list and within the
    // parts that messages can name.
    UINT32 const parts = std::min<UINT32>(ReceivePartSum, additional->multi.parts.getElementCount());
    // Gives one answer for each part, as the mute leaf belongs to the part and not to the multi
    // block.
    for (UINT32 part = 0; part < parts; ++part)
        receive::answerRequest(assistant, additional->multi.parts[part].param8, receivedOpMultiPartMute);
    return ReceiveResult_Done;
}

ReceiveMultiOperateSolo::~ReceiveMultiOperateSolo() = default;

// The first byte is the solo switch and the second the part it applies to. The part goes to the
// selected-part leaf, so a solo message also moves the selection.
UINT32 ReceiveMultiOperateSolo::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                UINT32 dataSize) {
    UINT32 const count = receive::operationDataCount(data, dataSize);
    if (count < 2) return receivedOpShort("ReceiveMultiOperateSolo::parameterChange", count, 2);
    AdditionalParameterModel* additional = receivedOpAdditional(assistant);
    if (!additional) return ReceiveResult_Done;
    ModelParams<UINT8>& block = additional->multi.param8;
    // Both old values must be read before the selected part is written, or the comparison below
    // would see the new part and never find a difference.
    UINT8 const oldSelected = receivedOpRead(block, receivedOpMultiSelectPart);
    UINT8 const oldSolo = receivedOpRead(block, receivedOpMultiSoloSwitch);
    UINT8 const solo = data[0];
    UINT8 const part = data[1];
    receivedOpWrite<UINT8>(block, part, receivedOpMultiSelectPart, false);
    // A solo that is on follows the newly selected part without being written again.
    bool const follows = solo == 1 && oldSolo == 1 && oldSelected != part;
    // With solo on at part 2, the bytes 01 05 only move the selection to 5. The bytes 01 02 leave
    // the part as it is, so the switch is written again, and 00 05 moves the selection and turns
    // solo off.
    if (!follows) receivedOpWrite<UINT8>(block, solo, receivedOpMultiSoloSwitch, true);
    return ReceiveResult_Done;
}

UINT32 ReceiveMultiOperateSolo::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    if (AdditionalParameterModel* additional = receivedOpAdditional(assistant))
        receive::answerRequest(assistant, additional->multi.param8, receivedOpMultiSoloSwitch);
    return ReceiveResult_Done;
}

ReceiveMultiOperateSetup::~ReceiveMultiOperateSetup() = default;

// Done without reading the data, so even an empty message is not reported as too short.
UINT32 ReceiveMultiOperateSetup::parameterChange(ReceiveAssistant*, const UINT8*, const UINT8*, UINT32) {
    return ReceiveResult_Done;
}

UINT32 ReceiveMultiOperateSetup::request(ReceiveAssistant*, const UINT8*, UINT32) {
    return ReceiveResult_Done;
}

ReceiveMultiOperateSelectedPart::~ReceiveMultiOperateSelectedPart() = default;

// Writes the same leaf that a solo message uses for its part, but leaves the solo switch alone.
UINT32 ReceiveMultiOperateSelectedPart::parameterChange(ReceiveAssistant* assistant, const UINT8*,
                                                        const UINT8* data, UINT32 dataSize) {
    UINT32 const count = receive::operationDataCount(data, dataSize);
    if (count < 1) return receivedOpShort("ReceiveMultiOperateSelectedPart::parameterChange", count, 1);
    if (AdditionalParameterModel* additional = receivedOpAdditional(assistant))
        receivedOpWrite<UINT8>(additional->multi.param8, data[0], receivedOpMultiSelectPart, false);
    return ReceiveResult_Done;
}

UINT32 ReceiveMultiOperateSelectedPart::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    if (AdditionalParameterModel* additional = receivedOpAdditional(assistant))
        receive::answerRequest(assistant, additional->multi.param8, receivedOpMultiSelectPart);
    return ReceiveResult_Done;
}

// ---- 65: voice change ---------------------------------------------------------

ReceiveVoiceOperateVoiceChange::~ReceiveVoiceOperateVoiceChange() = default;

// A voice change comes in up to three messages. The two bank bytes are only held in the
// assistant's pending bank select, and the program message then writes bank and program to part 0.
// Nothing reaches the model until the program arrives, so a bank message alone changes no voice.
UINT32 ReceiveVoiceOperateVoiceChange::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                       const UINT8* data, UINT32 dataSize) {
    UINT32 const count = receive::operationDataCount(data, dataSize);
    if (count < 1) return receivedOpShort("ReceiveVoiceOperateVoiceChange::parameterChange", count, 1);
    MultiParameterModel* multi = receivedOpMulti(assistant);
    // Beyond guarding parts[0], a multi model that is not null proves that the assistant is not
    // null, which the call below needs.
    if (!multi || multi->parts.getElementCount() == 0) return ReceiveResult_Done;
    // The voice of voice mode is part 0's.
    BankSelectManagementTool& pending = assistant->getSysExBankSelectTools(0);
    MultiParameterModel::PartNode& part = multi->parts[0];
    switch (address[2]) {
    case receivedOpVoiceMsb:
        pending.setMsb(static_cast<UINT8>(data[0] & receivedOpDataMask));
        return ReceiveResult_Done;
    case receivedOpVoiceLsb:
        pending.setLsb(static_cast<UINT8>(data[0] & receivedOpDataMask));
        return ReceiveResult_Done;
    case receivedOpVoiceProgram:
        break;
    default:
        return ReceiveResult_Done;
    }

    // The pending bank is taken only if it is effective and passes the bank check. Otherwise the
    // program applies to the bank already in the model.
    if (pending.isEffective() &&
        MultiParameterModel::checkBankSelect(pending.getMsb(), pending.getLsb(), false)) {
        receivedOpWrite<UINT8>(part.voice, pending.getMsb(), receivedOpVoiceMsb, true);
        receivedOpWrite<UINT8>(part.voice, pending.getLsb(), receivedOpVoiceLsb, true);
    }
    // Cleared after each program, whether the bank was used or not, so that a stale or rejected
    // bank cannot attach itself to a later program.
    pending.reset();
    // Read from the model and not from the pending bank, so the correction works with the bank in
    // force in both cases, newly written or unchanged.
    UINT8 msb = receivedOpRead(part.voice, receivedOpVoiceMsb);
    UINT8 lsb = receivedOpRead(part.voice, receivedOpVoiceLsb);
    UINT8 program = data[0];
    part.correctBankSelAndProgramNum(msb, lsb, program, false);
    // Written last, after the bank leaves and the correction, so that the program goes in next to
    // the bank it belongs to.
    receivedOpWrite<UINT8>(part.voice, program, receivedOpVoiceProgram, true);
    return ReceiveResult_Done;
}

UINT32 ReceiveVoiceOperateVoiceChange::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    MultiParameterModel* multi = receivedOpMulti(assistant);
    // The low address byte doubles as the leaf index: 0, 1 and 2 are the two bank bytes and the
    // program. Anything higher must stop here, as it would ask for a leaf outside this operation.
    if (!multi || multi->parts.getElementCount() == 0 || address[2] > receivedOpVoiceProgram)
        return ReceiveResult_Done;
    receive::answerRequest(assistant, multi->parts[0].voice, address[2]);
    return ReceiveResult_Done;
}

// ---- 70 00: stores, copies ----------------------------------------------------

ReceiveGeneralOperateStoreInformationMessage::~ReceiveGeneralOperateStoreInformationMessage() = default;

// Checks a store in steps and runs the job only when all have passed: state, data count, part,
// voice type, target bank and program. The three data bytes are the part, the bank LSB and the
// program; the MSB is not in the message and is always UserBankMsb.
UINT32 ReceiveGeneralOperateStoreInformationMessage::parameterChange(ReceiveAssistant* assistant,
                                                                     const UINT8*, const UINT8* data,
                                                                     UINT32 dataSize) {
    if (!assistant) return ReceiveResult_Done;
    bool const voiceMode = assistant->isStateVoice();
    // The state is tested before the data, so a short message in another state gives OtherState
    // and not NotHandled.
    if (!voiceMode && !assistant->isStateMulti()) return ReceiveResult_OtherState;
    UINT32 const count = receive::operationDataCount(data, dataSize);
    if (count < 3)
        return receivedOpShort("ReceiveGeneralOperateStoreInformationMessage::parameterChange", count, 3);
    UINT8 const lsb = data[1];
    UINT8 const program = data[2];

    UINT32 part = 0;
    if (voiceMode) {
        // Voice mode has one part, so the byte must be exactly 0. It is not masked here: 0x80 is
        // refused, though in multi mode the same byte would name part 0.
        if (data[0] != 0) return ReceiveResult_Refused;
    } else {
        MultiParameterModel* multi = receivedOpMulti(assistant);
        if (!multi || !receivedOpPartFromData(data[0], multi->parts.getElementCount(), part)) {
            UDEBUG_LOCATION();
            UDebug::dumpError("ReceiveGeneralOperateStoreInformationMessage::parameterChange:: part byte "
                              "0x%02X names no part; "
                              "refused.\n",
                              unsigned(data[0]));
            return ReceiveResult_Refused;
        }
    }

    VoiceParameterModel* voice = receive::voiceModel(assistant, part);
    UINT8 type = 0;
    // The type decides which banks are allowed below. If it cannot be read the store is refused,
    // rather than going on with the initial 0.
    if (!voice || voice->common.type.getFromServer(&type, ModelSrv_tollan::ModelPartIndex_All,
                                                   voice->common.type.getRoot(),
                                                   false) != ModelSrv_tollan::ModelResult_Done)
        return ReceiveResult_Refused;

    // A drum voice may go only to the drum user bank. Other voices may go to LSB 08, 09 or 0A, and
    // in multi mode also to the mix voice bank. So a drum voice sent to LSB 08 is refused in
    // either mode.
    bool allowed = false;
    if (type == VoiceParameterModel::VoiceType_Drum)
        allowed = lsb == DrumUserBankLsb;
    else
        allowed = lsb == 0x08 || lsb == 0x09 || lsb == 0x0A || (!voiceMode && lsb == MixVoiceBankLsb);
    if (!allowed) return ReceiveResult_Refused;

    // A program beyond the target bank would store outside it.
    UINT32 bank = 0;
    UINT32 banks = 0;
    // The lookup has to succeed before its bank row may index voiceProgramNumberSum, hence the
    // order of the two tests. Programs count from 0: in a bank of 128, program 127 passes and 128
    // is refused.
    if (!findVoiceBankSelect(UserBankMsb, lsb, bank, banks, true) || program >= voiceProgramNumberSum[bank]) {
        UDEBUG_LOCATION();
        UDebug::dumpError("ReceiveGeneralOperateStoreInformationMessage::parameterChange:: program %u is "
                          "beyond bank %u/%u; "
                          "refused.\n",
                          unsigned(program), unsigned(UserBankMsb), unsigned(lsb));
        return ReceiveResult_Refused;
    }

    // In multi mode the part goes in ahead of these bytes: for part 2 the job reads 2,
    // UserBankMsb, LSB, program. In voice mode it starts with UserBankMsb.
    UINT8 const payload[] = {UserBankMsb, lsb, program};
    receivedOpRunJob(assistant, voiceMode ? EvtTyp_StoreOfVoice : EvtTyp_StoreOfMixVoice, payload, 3,
                     !voiceMode, part);
    // The answer of the job is not passed on, so Done means that the store was handed over, not
    // that it succeeded.
    return ReceiveResult_Done;
}

// Sends nothing; the result only tells whether the current state is one in which a store is
// accepted.
UINT32 ReceiveGeneralOperateStoreInformationMessage::request(ReceiveAssistant* assistant, const UINT8*,
                                                             UINT32) {
    if (assistant && (assistant->isStateVoice() || assistant->isStateMulti())) return ReceiveResult_Done;
    return ReceiveResult_OtherState;
}

ReceiveGeneralOperateCopyMixVoice::~ReceiveGeneralOperateCopyMixVoice() = default;

// The state alone decides the result: Done in multi mode, OtherState elsewhere or without an
// assistant. The data is not read.
UINT32 ReceiveGeneralOperateCopyMixVoice::parameterChange(ReceiveAssistant* assistant, const UINT8*,
                                                          const UINT8*, UINT32) {
    return assistant && assistant->isStateMulti() ? ReceiveResult_Done : ReceiveResult_OtherState;
}

UINT32 ReceiveGeneralOperateCopyMixVoice::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    return assistant && assistant->isStateMulti() ? ReceiveResult_Done : ReceiveResult_OtherState;
}

ReceiveGeneralOperateChangeMix::~ReceiveGeneralOperateChangeMix() = default;

UINT32 ReceiveGeneralOperateChangeMix::parameterChange(ReceiveAssistant* assistant, const UINT8*,
                                                       const UINT8*, UINT32) {
    return assistant && assistant->isStateMulti() ? ReceiveResult_Done : ReceiveResult_OtherState;
}

UINT32 ReceiveGeneralOperateChangeMix::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    return assistant && assistant->isStateMulti() ? ReceiveResult_Done : ReceiveResult_OtherState;
}

ReceiveGeneralOperateStoreSystem::~ReceiveGeneralOperateStoreSystem() = default;

// Unlike the voice and multi stores, this one does not depend on the state, and its job takes no
// fields. The data is not read, so there is no count to check.
UINT32 ReceiveGeneralOperateStoreSystem::parameterChange(ReceiveAssistant* assistant, const UINT8*,
                                                         const UINT8*, UINT32) {
    if (assistant) receivedOpRunJob(assistant, EvtTyp_StoreOfSystem, nullptr, 0, false, 0);
    return ReceiveResult_Done;
}

UINT32 ReceiveGeneralOperateStoreSystem::request(ReceiveAssistant*, const UINT8*, UINT32) {
    return ReceiveResult_Done;
}

ReceiveGeneralOperateStoreMultiCurrent::~ReceiveGeneralOperateStoreMultiCurrent() = default;

UINT32 ReceiveGeneralOperateStoreMultiCurrent::parameterChange(ReceiveAssistant* assistant, const UINT8*,
                                                               const UINT8*, UINT32) {
    // The data is not looked at: what gets stored is the current multi, whose number comes from
    // the model.
    if (!assistant || !assistant->isStateMulti()) return ReceiveResult_OtherState;
    AdditionalParameterModel* additional = receivedOpAdditional(assistant);
    if (!additional) return ReceiveResult_Done;
    // Must be declared before the job is run. It then stays up for the whole of receivedOpRunJob
    // and is taken down when this method returns.
    ReceivedOpKeepPowerOnPopup popup(receivedOpTools(assistant));
    ModelParams<UINT8>& block = additional->multi.param8;
    block[receivedOpMultiCurrentNumber];
    // The job gets two bytes and no part: the current multi number, then a fixed 1.
    UINT8 const payload[] = {receivedOpRead(block, receivedOpMultiCurrentNumber), 1};
    receivedOpRunJob(assistant, EvtTyp_StoreOfMix, payload, 2, false, 0);
    return ReceiveResult_Done;
}

UINT32 ReceiveGeneralOperateStoreMultiCurrent::request(ReceiveAssistant*, const UINT8*, UINT32) {
    return ReceiveResult_Done;
}

// ---- 70 02 to 70 07: switches of the editor's state -----------------------------

ReceiveGeneralOperateQuickSetupNumber::~ReceiveGeneralOperateQuickSetupNumber() = default;

// The byte is stored as received, without a range check here, and the write is forced.
UINT32 ReceiveGeneralOperateQuickSetupNumber::parameterChange(ReceiveAssistant* assistant, const UINT8*,
                                                              const UINT8* data, UINT32 dataSize) {
    UINT32 const count = receive::operationDataCount(data, dataSize);
    if (count < 1) return receivedOpShort("ReceiveGeneralOperateQuickSetupNumber::parameterChange", count, 1);
    if (AdditionalParameterModel* additional = receivedOpAdditional(assistant))
        receivedOpWrite<UINT8>(additional->utility.param8, data[0], receivedOpUtilityQuickSetup, true);
    return ReceiveResult_Done;
}

UINT32 ReceiveGeneralOperateQuickSetupNumber::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    if (AdditionalParameterModel* additional = receivedOpAdditional(assistant))
        receive::answerRequest(assistant, additional->utility.param8, receivedOpUtilityQuickSetup);
    return ReceiveResult_Done;
}

ReceiveGeneralOperateVNetMonitorSetup::~ReceiveGeneralOperateVNetMonitorSetup() = default;

UINT32 ReceiveGeneralOperateVNetMonitorSetup::parameterChange(ReceiveAssistant* assistant, const UINT8*,
                                                              const UINT8* data, UINT32 dataSize) {
    UINT32 const count = receive::operationDataCount(data, dataSize);
    if (count < 1) return receivedOpShort("ReceiveGeneralOperateVNetMonitorSetup::parameterChange", count, 1);
    CoreModel* core = assistant ? assistant->getCoreModel() : nullptr;
    // This switch is kept in the system model, so it is reached through the core model and not
    // through the helper for the additional model. The condition is null if either the core or the
    // system model is absent.
    if (SystemParameterModel* system = core ? core->system() : nullptr)
        receivedOpWrite<UINT8>(system->system.param8, data[0], Index_VNetMonitorSetup, true);
    return ReceiveResult_Done;
}

UINT32 ReceiveGeneralOperateVNetMonitorSetup::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    CoreModel* core = assistant ? assistant->getCoreModel() : nullptr;
    if (SystemParameterModel* system = core ? core->system() : nullptr)
        receive::answerRequest(assistant, system->system.param8, Index_VNetMonitorSetup);
    return ReceiveResult_Done;
}

ReceiveGeneralOperateFxBypassSw::~ReceiveGeneralOperateFxBypassSw() = default;

// One byte carries three switches, which are split into a leaf each. With the reverb and insertion
// bits set and the chorus bit clear, the leaves become 1, 0 and 1.
UINT32 ReceiveGeneralOperateFxBypassSw::parameterChange(ReceiveAssistant* assistant, const UINT8*,
                                                        const UINT8* data, UINT32 dataSize) {
    UINT32 const count = receive::operationDataCount(data, dataSize);
    if (count < 1) return receivedOpShort("ReceiveGeneralOperateFxBypassSw::parameterChange", count, 1);
    AdditionalParameterModel* additional = receivedOpAdditional(assistant);
    if (!additional) return ReceiveResult_Done;
    ModelParams<UINT8>& block = additional->efSwitch.param8;
    UINT8 const bits = data[0];
    {
        // One message for the byte: only the last write may send.
        GroupIdScope scope(assistant->groupIdTool(), GroupId_Received);
        receivedOpWrite<UINT8>(block, SysExLowBase::convertSwitch(bits, Bit_Reverb) ? 1 : 0,
                               receivedOpBypassReverb, true);
        receivedOpWrite<UINT8>(block, SysExLowBase::convertSwitch(bits, Bit_Chorus) ? 1 : 0,
                               receivedOpBypassChorus, true);
    }
    // Stands outside the scope on purpose and must stay the last of the three writes: by then all
    // the leaves hold their new values. A further switch would have to be written inside the
    // scope, before this one.
    receivedOpWrite<UINT8>(block, SysExLowBase::convertSwitch(bits, Bit_Insertion) ? 1 : 0,
                           receivedOpBypassInsertion, true);
    return ReceiveResult_Done;
}

UINT32 ReceiveGeneralOperateFxBypassSw::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    // The three switches share one data byte, so a single answer, asked for at the first leaf, is
    // enough.
    if (AdditionalParameterModel* additional = receivedOpAdditional(assistant))
        receive::answerRequest(assistant, additional->efSwitch.param8, receivedOpBypassReverb);
    return ReceiveResult_Done;
}

ReceiveGeneralOperateAuditionSw::~ReceiveGeneralOperateAuditionSw() = default;

// The byte goes to the leaf as it is; it is not reduced to 0 or 1 as the bypass switches are.
UINT32 ReceiveGeneralOperateAuditionSw::parameterChange(ReceiveAssistant* assistant, const UINT8*,
                                                        const UINT8* data, UINT32 dataSize) {
    UINT32 const count = receive::operationDataCount(data, dataSize);
    if (count < 1) return receivedOpShort("ReceiveGeneralOperateAuditionSw::parameterChange", count, 1);
    if (AdditionalParameterModel* additional = receivedOpAdditional(assistant))
        receivedOpWrite<UINT8>(additional->audition.param8, data[0], receivedOpAuditionSwitch, true);
    return ReceiveResult_Done;
}

UINT32 ReceiveGeneralOperateAuditionSw::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    if (AdditionalParameterModel* additional = receivedOpAdditional(assistant))
        receive::answerRequest(assistant, additional->audition.param8, receivedOpAuditionSwitch);
    return ReceiveResult_Done;
}

ReceiveGeneralOperateAsgnFuncSw::~ReceiveGeneralOperateAsgnFuncSw() = default;

// The first byte holds the two switch bits and the second the part. In multi mode 02 01 turns
// switch 1 off and switch 2 on for part 1. The tone generator gets B1 with Control_Switch1 and 0,
// then B1 with Control_Switch2 and 127.
UINT32 ReceiveGeneralOperateAsgnFuncSw::parameterChange(ReceiveAssistant* assistant, const UINT8*,
                                                        const UINT8* data, UINT32 dataSize) {
    UINT32 const count = receive::operationDataCount(data, dataSize);
    if (count < 2) return receivedOpShort("ReceiveGeneralOperateAsgnFuncSw::parameterChange", count, 2);
    AdditionalParameterModel* additional = receivedOpAdditional(assistant);
    if (!additional) return ReceiveResult_Done;
    UINT32 part = 0;
    if (!receivedOpPartFromData(data[1], additional->asgnSw.parts.getElementCount(), part)) {
        UDEBUG_LOCATION();
        UDebug::dumpError(
            "ReceiveGeneralOperateAsgnFuncSw::parameterChange:: part byte 0x%02X names no part; ignored.\n",
            unsigned(data[1]));
        return ReceiveResult_Done;
    }
    // Voice mode has only part 0.
    if (assistant->isStateVoice() && part != 0) return ReceiveResult_Done;

    ModelParams<UINT8>& block = additional->asgnSw.parts[part].param8;
    bool const switch1 = SysExLowBase::convertSwitch(data[0], 0x01);
    bool const switch2 = SysExLowBase::convertSwitch(data[0], 0x02);
    {
        // Same pattern as for the bypass switches: the first leaf is written inside the scope and
        // the second after it, so that the pair leads to one message. The control changes to the
        // tone generator go out for both.
        GroupIdScope scope(assistant->groupIdTool(), GroupId_Received);
        receivedOpWrite<UINT8>(block, switch1 ? 1 : 0, receivedOpAsgnSwitch1, true);
        receivedOpSendSwitch(assistant, part, Control_Switch1, switch1);
    }
    receivedOpWrite<UINT8>(block, switch2 ? 1 : 0, receivedOpAsgnSwitch2, true);
    receivedOpSendSwitch(assistant, part, Control_Switch2, switch2);
    return ReceiveResult_Done;
}

UINT32 ReceiveGeneralOperateAsgnFuncSw::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    // A missing assistant counts as another state here, whereas a missing model further down gives
    // Done.
    if (!assistant) return ReceiveResult_OtherState;
    bool const voiceMode = assistant->isStateVoice();
    if (!voiceMode && !assistant->isStateMulti()) return ReceiveResult_OtherState;
    AdditionalParameterModel* additional = receivedOpAdditional(assistant);
    if (!additional) return ReceiveResult_Done;
    UINT32 const modelParts = std::min<UINT32>(ReceivePartSum, additional->asgnSw.parts.getElementCount());
    // Voice mode answers for part 0 only. The minimum keeps the count at 0 when the model has no
    // parts, so parts[0] is not touched then.
    UINT32 const parts = voiceMode ? std::min<UINT32>(1, modelParts) : modelParts;
    // Both switches of a part travel in one byte, so one answer per part, asked for at switch 1,
    // covers the two.
    for (UINT32 part = 0; part < parts; ++part)
        receive::answerRequest(assistant, additional->asgnSw.parts[part].param8, receivedOpAsgnSwitch1);
    return ReceiveResult_Done;
}

ReceiveFavoriteOperateTempoIntExt::~ReceiveFavoriteOperateTempoIntExt() = default;

// A received value is accepted but not stored, so the tempo leaf that request answers from is not
// changed by this message.
UINT32 ReceiveFavoriteOperateTempoIntExt::parameterChange(ReceiveAssistant*, const UINT8*, const UINT8*,
                                                          UINT32) {
    return ReceiveResult_Done;
}

UINT32 ReceiveFavoriteOperateTempoIntExt::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    if (AdditionalParameterModel* additional = receivedOpAdditional(assistant))
        receive::answerRequest(assistant, additional->tempo.param8, receivedOpTempoExternal);
    return ReceiveResult_Done;
}

} // namespace CMA_tollan
