#pragma once
// Everything the controller sends toward the instrument leaves through here: the
// output buffers, the fixed message recipes of the controller and the hand-over to
// the send-message bridge. Three kinds of output: tone-generator commands (a
// command code with a record buffer or a short MIDI block), system-exclusive
// messages of the instrument (F0 43 1n 7F 03 aH aM aL data F7) and numbered
// notices. Holds no lock: calls must not overlap.
#include "instrument/message/SysExMessageBuffer.h"
#include "instrument/message/TGInterfaceBuffer.h"
#include "tollan_types.h"

namespace CMA_tollan {

class ActionStateManagementTool;
class DeviceIdManagementTool;
class RecevedMidiCtrlManagementTool;
class SendMessageBridge;

class SendMessageTools {
public:
    // Initial sizes of the buffers.
    static constexpr UINT32 CommonTgiBufferSize = 12;
    static constexpr UINT32 VoiceTgiBufferSize = 2052;
    static constexpr UINT32 WaveformTgiBufferSize = 12;
    static constexpr unsigned char SysExBufferSize = 32;
    // Default data bytes of sendSysEx: the first byte with its top bit set ends the data.
    static constexpr UINT8 SysExDataEnd = 0xFF;

    // Notices.
    static constexpr unsigned short Notice_KeepPowerOnShow = 1;
    static constexpr unsigned short Notice_KeepPowerOnHide = 2;
    static constexpr unsigned short Notice_MixingVoiceFull = 19;

    // None of the pointers is owned. Without a bridge nothing leaves; without a
    // device tool no system-exclusive message does.
    SendMessageTools(SendMessageBridge* bridge, ActionStateManagementTool* actionState,
                     RecevedMidiCtrlManagementTool* receivedMidiCtrl, DeviceIdManagementTool* deviceId);
    virtual ~SendMessageTools();

    SendMessageTools(SendMessageTools const&) = delete;
    SendMessageTools& operator=(SendMessageTools const&) = delete;

    // Ends the message with F7, records its length and kind 8 (9) in the buffer's
    // record and hands the buffer to the bridge.
    virtual void sendMIDIChannelMessage(SysExMessageBuffer& message, UINT32 kind);
    virtual void sendMIDICommonMessage(SysExMessageBuffer& message);

    TGInterfaceBuffer* commonTgiBuffer() { return &commonTgi_; }
    TGInterfaceBuffer* voiceTgiBuffer() { return &voiceTgi_; }
    TGInterfaceBuffer* waveformTgiBuffer() { return &waveformTgi_; }

    // ---- forwarding ----
    void sendTgCommand(UINT32 command, const unsigned char* data);
    // Hands over the buffer's first record, then empties the buffer.
    void sendTgCommand(UINT32 command, TGInterfaceBuffer& buffer);

    // ---- system-exclusive parameter changes (only while the device number is not off) ----
    void sendSysEx(UINT8 high, UINT8 mid, UINT8 low, UINT8 d0, UINT8 d1 = SysExDataEnd,
                   UINT8 d2 = SysExDataEnd, UINT8 d3 = SysExDataEnd);
    void sendSysExPartSetControl(UINT8 value);
    void sendSysExMasterNumberSelect(UINT8 value);
    void sendSysExModeChange(UINT8 value);
    void sendSysExCompareMode(UINT8 value);
    void sendSysExSampleAuditionMode(UINT8 value);
    void sendSysExQuickSetupNumber(UINT8 value);
    void sendSysExGeneralOperateModeChange(UINT8 value);
    void sendSysExGeneralOperateStoreInformationMessage(UINT8 a, UINT8 b, UINT8 c);
    void sendSysExGeneralOperateCopyMixVoice(UINT8 value);
    // Each swallows itself once after a mode change (see notifyModeChange).
    void sendSysExGeneralOperateChangeMix();
    void sendSysExGeneralOperateChangeVoice();
    void sendSysExGeneralOperateStoreSystem();
    // Nothing for a bank select pair that names no bank or a program beyond the bank.
    void sendSysExFavoriteOperateFavoriteFlag(UINT8 msb, UINT8 lsb, UINT8 program, UINT8 flag);
    // Universal identity reply F0 7E 7F 06 02 43 00 41 m 06 version 00 00 7F F7.
    void sendSysExIdentityReply(unsigned char clavierType, unsigned char version);

    void notifyModeChange(bool changed) { modeChange_ = changed; }

    // ---- tone-generator MIDI commands (no device check) ----
    void sendControlChange(UINT8 number, UINT8 value, UINT32 groupId, UINT8 part);
    void receiveProgramChange(UINT8 part, UINT8 program, UINT32 groupId);
    void sendNoteOn(UINT8 part, UINT8 note, UINT8 velocity, UINT32 groupId);
    void sendNoteOff(UINT8 part, UINT8 note, UINT8 velocity, UINT32 groupId);

    // Controller resets.
    void sendControlChangeSosutenutoPedal(UINT8 part, UINT32 groupId = 0);
    void sendRPNReset(UINT8 part);
    void sendCtrlChangeReset(UINT8 part) { sendRPNReset(part); }
    void sendCtrlChangeReset(); // parts 0 to 15
    void sendControllerResetOn(UINT8 part);

    // ---- tone-generator commands with records ----
    void sendDamp(UINT8 value);
    void sendSetBoxControlValue(UINT8 value);
    void sendMeasureTiming();
    void sendSetTempo(UINT16 tempo);
    // The bridge answers in the block p q r 1; unanswered, the results are the bytes sent.
    void sendGetQrtValue(UINT16& first, UINT16& second, UINT8 p, UINT8 q, UINT8 r);
    void sendvNetMonitorInMute(UINT8 which, UINT32 value);
    void sendAudioInPartMute(UINT8 part, UINT32 value);
    void sendBulkTriggerToNormalVoice(UINT8 part);
    void sendBulkTriggerToDrumVoice(UINT8 part);
    void storeTgUserWaveform(UINT8 a, UINT8 b, UINT16 number);
    void storeTgPresetWaveform(UINT8 a, UINT8 b, UINT16 number);
    // Only during a tone-generator bulk.
    void storeTgBulkWaveform(UINT8 a, UINT8 b);
    // Only during a tone-generator bulk; 1 when sent, else 0. Type bit 0: drum voice.
    UINT32 storeTgBulkVoice(UINT8 part, UINT8 type);
    void sendTgBulkUserWaveform(UINT32 a, UINT32 b, const unsigned char* data);
    void initNotePitchOffsetTableNumber();

    // ---- tone-generator bulk: flush the records collected in the voice or waveform buffer ----
    void sendTgBulkVoice(UINT32 category, UINT8 index);
    void sendTgBulkCategoryInsertion(UINT8 index);
    void sendTgBulkCategoryEffect(UINT8 index);
    void sendTgBulkCategoryVoice(UINT8 index);
    void sendTgBulkWaveform(UINT8 index);
    void startAsSendTgBulk();
    void finishAsSendTgBulk();

    // ---- notices ----
    void sendPopupMixingVoiceFull();
    void sendPopupPleaseKeepPowerOn(bool show);

private:
    bool isTgBulkOpen() const;
    void clearTgBuffers();
    void sendMidiCommand(UINT32 command, UINT8 status, UINT8 data1, UINT8 data2);
    void sendOneRecord(UINT32 command);
    void sendTgBulkBuffer(UINT32 code, TGInterfaceBuffer& buffer);
    bool sendInstrumentSysEx(UINT8 high, UINT8 mid, UINT8 low, const UINT8* data, UINT32 count,
                             char const* what);
    void finishMessage(SysExMessageBuffer& message, UINT32 kind);

    SendMessageBridge* bridge_;
    ActionStateManagementTool* actionState_;
    [[maybe_unused]] RecevedMidiCtrlManagementTool* receivedMidiCtrl_;
    DeviceIdManagementTool* deviceId_;
    TGInterfaceBuffer commonTgi_{CommonTgiBufferSize};
    TGInterfaceBuffer voiceTgi_{VoiceTgiBufferSize};
    TGInterfaceBuffer waveformTgi_{WaveformTgiBufferSize};
    SysExMessageBuffer sysEx_{sysExHeaderFormat, SysExBufferSize};
    // Short MIDI commands in bytes 0-2; the effect-monitor query uses all four.
    unsigned char scratch_[4] = {0, 0, 0, 0};
    bool modeChange_ = false;
};

} // namespace CMA_tollan
