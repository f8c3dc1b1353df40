/*
 * Turns the controller's requests into buffers and passes them to the bridge. Instrument messages
 * pass through sendInstrumentSysEx, which checks the device number and the 7-bit range before it
 * writes sysEx_. Short MIDI commands are laid out in scratch_, single records in commonTgi_, and
 * both buffers are reused by the next call. Bulk records gather in the voice and waveform buffers
 * between startAsSendTgBulk and finishAsSendTgBulk and leave only when a flush method is called
 * while a bulk is open. With no bridge the buffers are still filled and rewound, so the state
 * stays the same as with one.
 */
#include "instrument/controller/SendMessageTools.h"

#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/controller/TgInterfaceCodes.h"
#include "instrument/controller/TgMidiCommand.h"
#include "instrument/message/SysExAddressTable.h"
#include "instrument/model/MultiParameterModel.h"
#include "services/events/UDebug.h"

#include <algorithm>
#include <iterator>

namespace CMA_tollan {

SendMessageBridge::~SendMessageBridge() = default;

namespace {

// High, middle and low address bytes, sent in that order after the message head. Each must stay
// below 0x80, or sendInstrumentSysEx refuses the message.
constexpr SysExAddress Address_PartSetControl{0x0D, 0x00, 0x00};
constexpr SysExAddress Address_MasterNumberSelect{0x0A, 0x00, 0x00};
constexpr SysExAddress Address_ModeChange{0x0A, 0x00, 0x01};
constexpr SysExAddress Address_CompareMode{0x0A, 0x00, 0x02};
constexpr SysExAddress Address_SampleAuditionMode{0x0A, 0x00, 0x03};
constexpr SysExAddress Address_QuickSetupNumber{0x70, 0x02, 0x00};
constexpr SysExAddress Address_GeneralOperateModeChange{0x70, 0x06, 0x00};
constexpr SysExAddress Address_StoreInformationMessage{0x70, 0x00, 0x00};
constexpr SysExAddress Address_CopyMixVoice{0x70, 0x00, 0x03};
constexpr SysExAddress Address_ChangeMix{0x70, 0x00, 0x04};
constexpr SysExAddress Address_ChangeVoice{0x70, 0x00, 0x05};
constexpr SysExAddress Address_StoreSystem{0x70, 0x00, 0x07};
// Only the high byte is fixed here: the middle byte comes from addMidTable and the low byte is the
// program number.
constexpr UINT8 Address_FavoriteHigh = 0x71;

// Middle address byte of a favourite flag, by bank index.
constexpr UINT8 addMidTable[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 9, 32, 33, 40, 0};
// One entry per voice bank: a bank added to the model without an address here stops the build.
static_assert(std::size(addMidTable) == voiceBankSelTableSum);

// The universal identity reply; bytes 8 and 9 name the instrument model.
constexpr UINT8 IdentityReply[] = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x41,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, 0xF7};
constexpr UINT32 IdentityReplyLength = 15;
static_assert(std::size(IdentityReply) == IdentityReplyLength);
// Index of the first model byte; the family byte goes right behind it, at index 9.
constexpr UINT32 IdentityReplyModel = 8;
constexpr UINT32 IdentityReplyVersion = 10;
constexpr UINT8 identityModelByte[] = {0x35, 0x36, 0x37, 0x39}; // by clavier type 0 to 3
constexpr UINT8 IdentityModelFamily = 0x06;

// One control change. Order counts in the table below: controllers 100 and 101 choose the
// parameter, and 6 and 38 then write its value, so a value sent before its selection would land on
// another parameter.
struct ControllerValue {
    UINT8 number;
    UINT8 value;
};
// RPN 1 and 2 (fine and coarse tune) back to their centre, then the RPN null.
constexpr ControllerValue rpnResetTable[] = {{100, 1}, {101, 0}, {6, 64}, {38, 0},
                                             {100, 2}, {101, 0}, {6, 64}, {38, 0}};
static_assert(std::size(rpnResetTable) == 8);

// Physical-controller values after a reset, by controller index 0 to 14.
constexpr UINT8 physicalControllerResetValue[] = {64, 0, 64, 0, 127, 0, 64, 127, 64, 64, 64, 64, 127, 0, 0};
// The position in the table is itself sent as the controller index, so entries can't be moved or
// left out.
static_assert(std::size(physicalControllerResetValue) == 15);

constexpr UINT32 MidiChannelSum = 16;
constexpr UINT8 ControlVolumeExpression = 11;
constexpr UINT8 ControlSostenuto = 64;

// Joins a message kind with a channel: 0xB0 and part 3 give 0xB3. A part above 15 wraps, so 17
// gives channel 1, rather than changing the kind in the high nibble.
constexpr UINT8 statusOf(UINT8 kind, UINT8 part) {
    return static_cast<UINT8>(kind | (part & 0x0F));
}
// Marks a MIDI command as belonging to a controller reset instead of to a caller's group.
constexpr UINT32 resetCommand() {
    return tgMidiInterfaceCommand | TgMidiOwner_ControllerReset;
}

bool isDataByte(UINT8 value) {
    return value < 0x80;
}

} // namespace

// The pointers are stored as given and used at each send, so what they point to must live as long
// as sends are made. Bridge, action state and device tool may be null; they are tested before use.
SendMessageTools::SendMessageTools(SendMessageBridge* bridge, ActionStateManagementTool* actionState,
                                   RecevedMidiCtrlManagementTool* receivedMidiCtrl,
                                   DeviceIdManagementTool* deviceId)
    : bridge_(bridge), actionState_(actionState), receivedMidiCtrl_(receivedMidiCtrl), deviceId_(deviceId) {}

// The bridge belongs to the builder; the buffers go with the members.
SendMessageTools::~SendMessageTools() = default;

// ---- forwarding -------------------------------------------------------------

void SendMessageTools::finishMessage(SysExMessageBuffer& message, UINT32 kind) {
    // F7 goes in before the length is read, so that the length includes it. A message with one
    // data byte, F0 43 1n 7F 03 aH aM aL dd F7, counts 10.
    message.setData(static_cast<unsigned char>(0xF7));
    message.setMessageLength(message.getWrittenLength());
    message.addMIDIData(kind);
}

// Two kinds are in play: the buffer's record gets the fixed channel kind, while the caller's kind
// goes only to the bridge.
void SendMessageTools::sendMIDIChannelMessage(SysExMessageBuffer& message, UINT32 kind) {
    finishMessage(message, SysExRecordKindChannel);
    if (bridge_) bridge_->sendMIDIChannelMessage(message, kind);
}

void SendMessageTools::sendMIDICommonMessage(SysExMessageBuffer& message) {
    finishMessage(message, SysExRecordKindCommon);
    if (bridge_) bridge_->sendMIDICommonMessage(message);
}

// Passes the caller's block on without copying it, which lets sendGetQrtValue read an answer from
// the same bytes.
void SendMessageTools::sendTgCommand(UINT32 command, const unsigned char* data) {
    if (bridge_) bridge_->sendTgCommand(command, data);
}

void SendMessageTools::sendTgCommand(UINT32 command, TGInterfaceBuffer& buffer) {
    if (bridge_) bridge_->sendTgCommand(command, buffer.getPointer());
    // Rewinds to just behind the event header even without a bridge; otherwise the next record
    // would be appended and the old first one sent again.
    buffer.setCurrentOffset(EvtSrv_tollan::EventHeaderSize);
}

// ---- system-exclusive -------------------------------------------------------

bool SendMessageTools::sendInstrumentSysEx(UINT8 high, UINT8 mid, UINT8 low, const UINT8* data, UINT32 count,
                                           char const* what) {
    UINT8 device = 0;
    // With the device number off this ends quietly, before any range check can log an error.
    if (!deviceId_ || !deviceId_->checkAndGet(device)) return false;
    // A byte with its top bit set would end the message early at the instrument.
    if (!isDataByte(high) || !isDataByte(mid) || !isDataByte(low)) {
        UDEBUG_LOCATION();
        UDebug::dumpError(
            "SendMessageTools::%s:: address %02X %02X %02X is no 7-bit address; nothing sent.\n", what,
            unsigned(high), unsigned(mid), unsigned(low));
        return false;
    }
    // All data is checked before the first byte is written, so a refused message leaves sysEx_ as
    // the last one left it.
    for (UINT32 i = 0; i < count; ++i) {
        if (!isDataByte(data[i])) {
            UDEBUG_LOCATION();
            UDebug::dumpError(
                "SendMessageTools::%s:: data byte %u is 0x%02X, no 7-bit value; nothing sent.\n", what,
                unsigned(i), unsigned(data[i]));
            return false;
        }
    }
    // The device number fills the low nibble: device 2 gives 0x12. Setting the header also starts
    // the message anew for the setData calls that follow.
    sysEx_.setHeader(static_cast<unsigned char>(0x10 | device), high, mid, low);
    for (UINT32 i = 0; i < count; ++i)
        sysEx_.setData(static_cast<unsigned char>(data[i]));
    // Goes through the virtual method, so a derived class that overrides it sees these messages
    // too.
    sendMIDICommonMessage(sysEx_);
    // True means that the message was built and passed on, which also holds when there is no
    // bridge.
    return true;
}

// Counts the data up to the first byte with its top bit set. With d0 = 5 and the defaults the data
// is 05 FF FF FF and the count 1; 05 80 07 also sends just 05. If d0 itself is 0x80 or more, the
// message goes out with an address and no data.
void SendMessageTools::sendSysEx(UINT8 high, UINT8 mid, UINT8 low, UINT8 d0, UINT8 d1, UINT8 d2, UINT8 d3) {
    UINT8 const data[] = {d0, d1, d2, d3};
    UINT32 count = 0;
    while (count < std::size(data) && isDataByte(data[count]))
        ++count;
    sendInstrumentSysEx(high, mid, low, data, count, "sendSysEx");
}

// The pattern of the one-value senders: the parameter's own address serves as a one-byte array,
// which is fine because the bytes are copied into sysEx_ before the call returns. A value of 0x80
// or more is logged under the given name and not sent.
void SendMessageTools::sendSysExPartSetControl(UINT8 value) {
    auto const& a = Address_PartSetControl;
    sendInstrumentSysEx(a.high, a.mid, a.low, &value, 1, "sendSysExPartSetControl");
}

void SendMessageTools::sendSysExMasterNumberSelect(UINT8 value) {
    auto const& a = Address_MasterNumberSelect;
    sendInstrumentSysEx(a.high, a.mid, a.low, &value, 1, "sendSysExMasterNumberSelect");
}

void SendMessageTools::sendSysExModeChange(UINT8 value) {
    auto const& a = Address_ModeChange;
    sendInstrumentSysEx(a.high, a.mid, a.low, &value, 1, "sendSysExModeChange");
}

void SendMessageTools::sendSysExCompareMode(UINT8 value) {
    auto const& a = Address_CompareMode;
    sendInstrumentSysEx(a.high, a.mid, a.low, &value, 1, "sendSysExCompareMode");
}

void SendMessageTools::sendSysExSampleAuditionMode(UINT8 value) {
    auto const& a = Address_SampleAuditionMode;
    sendInstrumentSysEx(a.high, a.mid, a.low, &value, 1, "sendSysExSampleAuditionMode");
}

void SendMessageTools::sendSysExQuickSetupNumber(UINT8 value) {
    auto const& a = Address_QuickSetupNumber;
    sendInstrumentSysEx(a.high, a.mid, a.low, &value, 1, "sendSysExQuickSetupNumber");
}

void SendMessageTools::sendSysExGeneralOperateModeChange(UINT8 value) {
    auto const& a = Address_GeneralOperateModeChange;
    sendInstrumentSysEx(a.high, a.mid, a.low, &value, 1, "sendSysExGeneralOperateModeChange");
}

// All three bytes are always part of the message. Unlike in sendSysEx, a byte with its top bit set
// refuses the whole message instead of ending the data.
void SendMessageTools::sendSysExGeneralOperateStoreInformationMessage(UINT8 a, UINT8 b, UINT8 c) {
    UINT8 const data[] = {a, b, c};
    auto const& at = Address_StoreInformationMessage;
    sendInstrumentSysEx(at.high, at.mid, at.low, data, 3, "sendSysExGeneralOperateStoreInformationMessage");
}

void SendMessageTools::sendSysExGeneralOperateCopyMixVoice(UINT8 value) {
    auto const& a = Address_CopyMixVoice;
    sendInstrumentSysEx(a.high, a.mid, a.low, &value, 1, "sendSysExGeneralOperateCopyMixVoice");
}

void SendMessageTools::sendSysExGeneralOperateChangeMix() {
    // The instrument already announced the mode change itself.
    if (modeChange_) {
        // The flag works once and is shared with sendSysExGeneralOperateChangeVoice: whichever of
        // the two is called first uses it up, and the next call sends again.
        modeChange_ = false;
        return;
    }
    auto const& a = Address_ChangeMix;
    // A count of 0 means the null data pointer is never read; the message is the address alone,
    // nine bytes with F7.
    sendInstrumentSysEx(a.high, a.mid, a.low, nullptr, 0, "sendSysExGeneralOperateChangeMix");
}

void SendMessageTools::sendSysExGeneralOperateChangeVoice() {
    // Same one-time flag as in sendSysExGeneralOperateChangeMix, cleared here even if the device
    // number is off.
    if (modeChange_) {
        modeChange_ = false;
        return;
    }
    auto const& a = Address_ChangeVoice;
    sendInstrumentSysEx(a.high, a.mid, a.low, nullptr, 0, "sendSysExGeneralOperateChangeVoice");
}

void SendMessageTools::sendSysExGeneralOperateStoreSystem() {
    auto const& a = Address_StoreSystem;
    sendInstrumentSysEx(a.high, a.mid, a.low, nullptr, 0, "sendSysExGeneralOperateStoreSystem");
}

void SendMessageTools::sendSysExFavoriteOperateFavoriteFlag(UINT8 msb, UINT8 lsb, UINT8 program, UINT8 flag) {
    // Tested here as well as in sendInstrumentSysEx, so that a wrong bank isn't logged while
    // nothing could be sent anyway.
    if (!deviceId_ || !deviceId_->check()) return;
    UINT32 bank = 0;
    UINT32 banks = 0;
    // A favourite is a voice, never a multi part: banks that exist only for
    // multi parts have no favourite address.
    if (!MultiParameterModel::getBankSelectIndx(msb, lsb, bank, banks, false) ||
        bank >= std::size(addMidTable)) {
        UDEBUG_LOCATION();
        UDebug::dumpError(
            "SendMessageTools::sendSysExFavoriteOperateFavoriteFlag:: bank %u/%u is no voice bank.\n",
            unsigned(msb), unsigned(lsb));
        return;
    }
    // Relies on the bank test above, which keeps the index within the tables. A bank of 16
    // programs takes 0 to 15.
    if (program >= voiceProgramNumberSum[bank]) {
        UDEBUG_LOCATION();
        UDebug::dumpError(
            "SendMessageTools::sendSysExFavoriteOperateFavoriteFlag:: program %u is beyond bank %u/%u.\n",
            unsigned(program), unsigned(msb), unsigned(lsb));
        return;
    }
    // Bank index 8 has middle byte 10, so program 5 with flag 1 goes to address 71 0A 05 with data
    // 01.
    sendInstrumentSysEx(Address_FavoriteHigh, addMidTable[bank], program, &flag, 1,
                        "sendSysExFavoriteOperateFavoriteFlag");
}

void SendMessageTools::sendSysExIdentityReply(unsigned char clavierType, unsigned char version) {
    if (!deviceId_ || !deviceId_->check()) return;
    // The version is the only byte taken straight from the caller, hence the only one to check.
    if (!isDataByte(version)) {
        UDEBUG_LOCATION();
        UDebug::dumpError(
            "SendMessageTools::sendSysExIdentityReply:: version 0x%02X is no 7-bit value; nothing sent.\n",
            unsigned(version));
        return;
    }
    UINT8 reply[IdentityReplyLength];
    std::copy(std::begin(IdentityReply), std::end(IdentityReply), reply);
    // Clavier type 1 puts 36 06 into bytes 8 and 9. A type above 3 leaves the template's 00 00
    // there, and the reply is still sent.
    if (clavierType < std::size(identityModelByte)) {
        reply[IdentityReplyModel] = identityModelByte[clavierType];
        reply[IdentityReplyModel + 1] = IdentityModelFamily;
    }
    reply[IdentityReplyVersion] = version;

    // The buffer's header form writes F0 43 ..; the reply's own head goes over it.
    sysEx_.setHeader(reply[2], reply[5], reply[6], reply[7]);
    // Overwrites the head in place: F0 43 7F 7F 03 43 00 41 becomes F0 7E 7F 06 02 43 00 41. The
    // write position stays behind the head, where setData continues with the rest of the reply.
    UINT8* head = sysEx_.convertToPointer(sysEx_.getMessageStart());
    for (UINT32 i = 0; i < SysExMessageBuffer::ParameterChangeHeadSize; ++i)
        head[i] = reply[i];
    for (UINT32 i = SysExMessageBuffer::ParameterChangeHeadSize; i < IdentityReplyLength; ++i)
        sysEx_.setData(static_cast<unsigned char>(reply[i]));
    // The reply already ends in F7, so length and kind are recorded by hand; finishMessage would
    // add a second F7.
    sysEx_.setMessageLength(IdentityReplyLength);
    sysEx_.addMIDIData(SysExRecordKindCommon);
    // Calls the bridge directly for the same reason: this class's sendMIDICommonMessage would end
    // the message again.
    if (bridge_) bridge_->sendMIDICommonMessage(sysEx_);
}

// ---- tone-generator MIDI commands ---------------------------------------------

void SendMessageTools::sendMidiCommand(UINT32 command, UINT8 status, UINT8 data1, UINT8 data2) {
    // Sets all four bytes, so nothing is left from an earlier command or query. The block is a
    // member and holds this command only until the next one.
    scratch_[0] = status;
    scratch_[1] = data1;
    scratch_[2] = data2;
    scratch_[3] = 0;
    sendTgCommand(command, scratch_);
}

// A part is a MIDI channel: only its low nibble may reach the status byte.
void SendMessageTools::sendControlChange(UINT8 number, UINT8 value, UINT32 groupId, UINT8 part) {
    // Number and value come before the part here, unlike in the note methods. Controller 7 with
    // value 100 on part 2 becomes B2 07 64.
    sendMidiCommand(tgiMidiCommand(groupId), statusOf(0xB0, part), number, value);
}

void SendMessageTools::receiveProgramChange(UINT8 part, UINT8 program, UINT32 groupId) {
    // Sends a program change, whatever the name suggests. The message has a single data byte; the
    // 0 fills the second place in the block.
    sendMidiCommand(tgiMidiCommand(groupId), statusOf(0xC0, part), program, 0);
}

void SendMessageTools::sendNoteOn(UINT8 part, UINT8 note, UINT8 velocity, UINT32 groupId) {
    // By the MIDI standard a velocity of 0 makes this a note-off.
    sendMidiCommand(tgiMidiCommand(groupId), statusOf(0x90, part), note, velocity);
}

void SendMessageTools::sendNoteOff(UINT8 part, UINT8 note, UINT8 velocity, UINT32 groupId) {
    sendMidiCommand(tgiMidiCommand(groupId), statusOf(0x80, part), note, velocity);
}

void SendMessageTools::sendControlChangeSosutenutoPedal(UINT8 part, UINT32 /*groupId*/) {
    // Value 0 is the released position. The command goes out without a group.
    sendMidiCommand(tgMidiInterfaceCommand, statusOf(0xB0, part), ControlSostenuto, 0);
}

// Sends the table as eight separate commands. For part 3 it starts with B3 64 01, B3 65 00, B3 06
// 40 and B3 26 00: select parameter 1, then set it to 64 and 0.
void SendMessageTools::sendRPNReset(UINT8 part) {
    for (ControllerValue const& cv : rpnResetTable)
        sendMidiCommand(resetCommand(), statusOf(0xB0, part), cv.number, cv.value);
}

void SendMessageTools::sendCtrlChangeReset() {
    // Each part gets the eight changes of sendRPNReset, 128 commands in all.
    for (UINT32 part = 0; part < MidiChannelSum; ++part)
        sendCtrlChangeReset(static_cast<UINT8>(part));
}

void SendMessageTools::sendControllerResetOn(UINT8 part) {
    // Expression goes to its full value under the reset command; the loop below uses the
    // physical-controller command instead, where the first data byte is a table index and not a
    // MIDI controller number.
    sendMidiCommand(resetCommand(), statusOf(0xB0, part), ControlVolumeExpression, 127);
    for (UINT32 index = 0; index < std::size(physicalControllerResetValue); ++index)
        sendMidiCommand(tgiMidiCommandOfPhyController(), statusOf(0xB0, part), static_cast<UINT8>(index),
                        physicalControllerResetValue[index]);
    // Pitch bend to its centre.
    sendMidiCommand(resetCommand(), statusOf(0xE0, part), 0, 64);
}

// ---- tone-generator commands with records -----------------------------------

void SendMessageTools::sendOneRecord(UINT32 command) {
    // Expects exactly one record, added just before by the caller. The buffer overload rewinds
    // afterwards, so each use of commonTgi_ starts at the first record.
    sendTgCommand(command, commonTgi_);
}

void SendMessageTools::sendDamp(UINT8 value) {
    commonTgi_.addParameInterface(value, 0, 0, 0, UINT32{0});
    sendOneRecord(tgiDampCommand);
}

void SendMessageTools::sendSetBoxControlValue(UINT8 value) {
    commonTgi_.addParameInterface(value, 0, 0, 0, UINT32{0});
    sendOneRecord(tgiSetBoxControlValueCommand);
}

void SendMessageTools::sendMeasureTiming() {
    commonTgi_.addParameInterface(0, 0, 0, 0, UINT32{0});
    sendOneRecord(tgiMeasureTimingCommand);
}

void SendMessageTools::sendSetTempo(UINT16 tempo) {
    // The high byte goes first: a tempo value of 1200 is 0x04B0 and is sent as 4 and 176.
    commonTgi_.addParameInterface(static_cast<UINT8>(tempo >> 8), static_cast<UINT8>(tempo & 0xFF), 0, 0,
                                  UINT32{0});
    sendOneRecord(tgiSetTempoCommand);
}

// The block serves as both question and answer, so the bridge must have written its answer by the
// time sendTgCommand returns. An answer of 01 02 00 10 (hex) gives 258 and 16. With no answer, p =
// 1, q = 2 and r = 3 give 258 and 769.
void SendMessageTools::sendGetQrtValue(UINT16& first, UINT16& second, UINT8 p, UINT8 q, UINT8 r) {
    scratch_[0] = p;
    scratch_[1] = q;
    scratch_[2] = r;
    scratch_[3] = 1;
    sendTgCommand(tgiGetQrtValueCommand, scratch_);
    first = static_cast<UINT16>(scratch_[0] * 256 + scratch_[1]);
    second = static_cast<UINT16>(scratch_[2] * 256 + scratch_[3]);
}

void SendMessageTools::sendvNetMonitorInMute(UINT8 which, UINT32 value) {
    unsigned char const* c = TG::VNET_MONITOR_IN_MUTE;
    // Takes the table's code but puts the choice in its third byte. Only bit 0 counts, so 2 acts
    // like 0.
    commonTgi_.addParameInterface(c[0], c[1], static_cast<UINT8>(which & 1), c[3], value);
    sendOneRecord(tgivNetMonitorInMuteTable);
}

void SendMessageTools::sendAudioInPartMute(UINT8 part, UINT32 value) {
    commonTgi_.addParameInterface(TG::AUDIO_INPUT_PART_MUTE, value);
    // The part is ORed into the command while the value travels in the record. It isn't masked, so
    // it must fit the low bits that the base code leaves free.
    sendOneRecord(tgiAudioInPartMuteTable | part);
}

void SendMessageTools::sendBulkTriggerToNormalVoice(UINT8 part) {
    // Bank MSB, bank LSB and program go out as three commands, since sendOneRecord passes on only
    // one record at a time. Part 3 gets 63, 0 and 3: the program number is the part itself.
    UINT32 const command = tgiMultiPartVoiceTable.command | part;
    commonTgi_.addParameInterface(TG::MP_BANK_SELECT_MSB, UINT32{63});
    sendOneRecord(command);
    commonTgi_.addParameInterface(TG::MP_BANK_SELECT_LSB, UINT32{0});
    sendOneRecord(command);
    commonTgi_.addParameInterface(TG::MP_PROGRAM_NUMBER, UINT32{part});
    sendOneRecord(command);
}

void SendMessageTools::sendBulkTriggerToDrumVoice(UINT8 part) {
    UINT32 const command = tgiMultiPartVoiceTable.command | part;
    commonTgi_.addParameInterface(TG::MP_BANK_SELECT_MSB, UINT32{63});
    sendOneRecord(command);
    // LSB 127 instead of 0 is the only difference from the normal voice.
    commonTgi_.addParameInterface(TG::MP_BANK_SELECT_LSB, UINT32{127});
    sendOneRecord(command);
    commonTgi_.addParameInterface(TG::MP_PROGRAM_NUMBER, UINT32{part});
    sendOneRecord(command);
}

void SendMessageTools::storeTgUserWaveform(UINT8 a, UINT8 b, UINT16 /*number*/) {
    // The last byte tells the two stores apart: 0 here, 1 in storeTgPresetWaveform.
    commonTgi_.addParameInterface(TG::WS_COMMAND[0], a, b, 0, UINT32{0});
    sendOneRecord(tgiWaveformStoreTable);
}

void SendMessageTools::storeTgPresetWaveform(UINT8 a, UINT8 b, UINT16 number) {
    // The number travels in the upper half of the value: 5 becomes 0x00050000. It is widened to
    // unsigned first, because shifting 0x8000 or more as a plain int would overflow.
    commonTgi_.addParameInterface(TG::WS_COMMAND[0], a, b, 1, UINT32{number} << 16);
    sendOneRecord(tgiWaveformStoreTable);
}

void SendMessageTools::storeTgBulkWaveform(UINT8 a, UINT8 b) {
    // Returns before a record is added, so commonTgi_ holds no leftover when no bulk is open.
    if (!isTgBulkOpen()) return;
    commonTgi_.addParameInterface(TG::WS_COMMAND[0], a, b, TG::WS_COMMAND[3], UINT32{0});
    sendOneRecord(tgiWaveStoreTable);
}

UINT32 SendMessageTools::storeTgBulkVoice(UINT8 part, UINT8 type) {
    if (!isTgBulkOpen()) return 0;
    // Only bit 0 of the type counts, so type 2 is a normal voice. The part then replaces the
    // second byte of the chosen code.
    unsigned char const* c = (type & 1) ? TG::VS_DRUM : TG::VS_NOMAL;
    commonTgi_.addParameInterface(c[0], part, c[2], c[3], UINT32{0});
    sendOneRecord(tgiVoiceStoreTable);
    return 1;
}

void SendMessageTools::sendTgBulkUserWaveform(UINT32 a, UINT32 b, const unsigned char* data) {
    // Both numbers are cut to eight bits: a = 0x102 and b = 3 add 0x0203 to the command. The data
    // goes out directly, with no buffer and no test for an open bulk.
    sendTgCommand(tgiBulkUserWaveformCommand | ((a & 0xFF) << 8) | (b & 0xFF), data);
}

void SendMessageTools::initNotePitchOffsetTableNumber() {
    UINT8 const code = TG::NOTE_PITCH_OFFSET_TABLE_NUMBER[0];
    for (UINT32 table = 0; table < NotePitchOffsetTableSum; ++table) {
        for (UINT32 note = 0; note < NotePitchOffsetNoteSum; ++note) {
            // Offsets are signed and keep their bit pattern in the record: -1 is sent as
            // 0xFFFFFFFF. Every table and note pair is a command of its own.
            SINT32 const offset = NotePitchOffsetTable[table][note];
            commonTgi_.addParameInterface(code, 0, static_cast<UINT8>(table), static_cast<UINT8>(note),
                                          static_cast<UINT32>(offset));
            sendOneRecord(tgiNotePitchOffsetTable);
        }
    }
}

// ---- tone-generator bulk -------------------------------------------------------

bool SendMessageTools::isTgBulkOpen() const {
    // Without an action state no bulk ever counts as open, so the bulk methods that ask here send
    // nothing.
    return actionState_ &&
           actionState_->check(ActionStatus_Execut_SendTgiBulk | ActionStatus_Execut_SendTgiBulkWave);
}

void SendMessageTools::sendTgBulkBuffer(UINT32 code, TGInterfaceBuffer& buffer) {
    UINT32 const records = buffer.recordCount();
    // Leaving here doesn't rewind: records stay in the buffer until a later flush or
    // clearTgBuffers.
    if (records == 0 || !isTgBulkOpen()) return;
    // The count has eight bits; a longer bulk goes out as several commands rather
    // than carrying into the category byte.
    UINT32 sent = 0;
    while (sent < records) {
        // Takes what is left, up to the limit. Were the limit 255, 300 records would go as 255 and
        // then 45, the second command pointing 255 records further into the buffer.
        UINT32 const n = records - sent < tgiBulkRecordCountMax ? records - sent : tgiBulkRecordCountMax;
        if (bridge_)
            bridge_->sendTgCommand(code + (n << tgiBulkRecordCountShift),
                                   buffer.getPointer() + sent * TGInterfaceBuffer::RecordSize);
        sent += n;
    }
    buffer.setCurrentOffset(EvtSrv_tollan::EventHeaderSize);
}

void SendMessageTools::sendTgBulkVoice(UINT32 category, UINT8 index) {
    // The index is ORed into the category, so it must not reach the category's own bits. The three
    // category methods below all flush this one buffer: send one category's records before
    // collecting the next.
    sendTgBulkBuffer(category | index, voiceTgi_);
}

void SendMessageTools::sendTgBulkCategoryInsertion(UINT8 index) {
    sendTgBulkVoice(tgiBulkCategoryInsertion, index);
}

void SendMessageTools::sendTgBulkCategoryEffect(UINT8 index) {
    sendTgBulkVoice(tgiBulkCategoryEffect, index);
}

void SendMessageTools::sendTgBulkCategoryVoice(UINT8 index) {
    sendTgBulkVoice(tgiBulkCategoryVoice, index);
}

void SendMessageTools::sendTgBulkWaveform(UINT8 index) {
    sendTgBulkBuffer(tgiBulkCategoryWaveform | index, waveformTgi_);
}

void SendMessageTools::clearTgBuffers() {
    // Only moves the write positions back, which drops any records not yet sent.
    commonTgi_.setCurrentOffset(EvtSrv_tollan::EventHeaderSize);
    voiceTgi_.setCurrentOffset(EvtSrv_tollan::EventHeaderSize);
    waveformTgi_.setCurrentOffset(EvtSrv_tollan::EventHeaderSize);
}

void SendMessageTools::startAsSendTgBulk() {
    // Opens the bulk and discards what was collected before it, so that the first flush carries
    // only new records.
    if (actionState_) actionState_->on(ActionStatus_Execut_SendTgiBulk);
    clearTgBuffers();
}

void SendMessageTools::finishAsSendTgBulk() {
    // Doesn't flush: records still waiting are dropped by the clear below, so every category must
    // be sent before this call.
    if (actionState_) actionState_->off(ActionStatus_Execut_SendTgiBulk);
    clearTgBuffers();
}

// ---- notices -------------------------------------------------------------------

void SendMessageTools::sendPopupMixingVoiceFull() {
    if (bridge_) bridge_->sendBdaMessage(Notice_MixingVoiceFull);
}

void SendMessageTools::sendPopupPleaseKeepPowerOn(bool show) {
    // The two notices form a pair: a show stays open until the same method is called with false.
    if (bridge_) bridge_->sendBdaMessage(show ? Notice_KeepPowerOnShow : Notice_KeepPowerOnHide);
}

} // namespace CMA_tollan
