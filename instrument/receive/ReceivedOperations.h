#pragma once
// Handlers of the instrument's operation addresses: mode change and part-set
// control (at the top of the receive tree, 0A and 0D), mute, solo and part
// selection (64), the voice change of voice mode (65), and stores, quick setup,
// network monitor setup, effect bypass, audition, assign switches and the tempo
// source (70). Each applies the operation to the models or hands it to the
// controller's jobs, and answers a request with the current value. None keeps
// state between messages; the message group is restored on every path.
//
// Data are read only below the number of data bytes the message carries (the
// bytes before its F7): a message too short for its operation answers 15.
#include "instrument/receive/ReceiveBases.h"
#include "tollan_types.h"

namespace CMA_tollan {

class GeneralStateManagementTool;

// 0A 00 01 (mode: 0 voice, 5 multi, 6 demo) and 0A 00 02 (compare flag); every
// other 0A address is taken and ignored.
class ReceiveModeChange : public MIDIBase {
public:
    static constexpr UINT8 Mode_Voice = 0;
    static constexpr UINT8 Mode_Multi = 5;
    static constexpr UINT8 Mode_Demo = 6;

    // The tool tells which mode is current; not owned, may be null (then the
    // assistant's state is read).
    explicit ReceiveModeChange(GeneralStateManagementTool* generalState);
    ~ReceiveModeChange() override;

    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;

private:
    bool isCurrentMode(ReceiveAssistant* assistant, UINT8 mode) const;

    GeneralStateManagementTool* generalState_;
};

// 0D 00 00: sets the part-set control and answers it; every other 0D address is
// taken and ignored.
class ReceivePartSetControl : public MIDIBase {
public:
    ~ReceivePartSetControl() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

// 64 00 00: data switch, part. Clears the solo, then sets the part's mute.
class ReceiveMultiOperateMute : public MIDIBase {
public:
    ~ReceiveMultiOperateMute() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

// 64 01 00: data switch, part. Selects the part; a solo that is on follows it.
class ReceiveMultiOperateSolo : public MIDIBase {
public:
    ~ReceiveMultiOperateSolo() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

// 64 02 00: taken, nothing to do.
class ReceiveMultiOperateSetup : public MIDIBase {
public:
    ~ReceiveMultiOperateSetup() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

// 64 03 00: the selected part.
class ReceiveMultiOperateSelectedPart : public MIDIBase {
public:
    ~ReceiveMultiOperateSelectedPart() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

// 65 00 00 / 01 / 02: bank select MSB, LSB and program number of the voice of
// voice mode (part 0 of the multi). MSB and LSB wait for the program number.
class ReceiveVoiceOperateVoiceChange : public MIDIBase {
public:
    ~ReceiveVoiceOperateVoiceChange() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

// 70 00 00: data part (0 in voice mode), bank LSB, program. Stores the part's
// voice into a user bank (or, in multi mode, the mixing-voice bank) through the
// store jobs; 24 when the bank, part or program is refused.
class ReceiveGeneralOperateStoreInformationMessage : public MIDIBase {
public:
    static constexpr UINT8 UserBankMsb = 0x3F;
    static constexpr UINT8 DrumUserBankLsb = 0x28;
    static constexpr UINT8 MixVoiceBankLsb = 0x3C;

    ~ReceiveGeneralOperateStoreInformationMessage() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

// 70 00 03: multi mode only.
class ReceiveGeneralOperateCopyMixVoice : public MIDIBase {
public:
    ~ReceiveGeneralOperateCopyMixVoice() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

// 70 00 04: multi mode only.
class ReceiveGeneralOperateChangeMix : public MIDIBase {
public:
    ~ReceiveGeneralOperateChangeMix() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

// 70 00 07: stores the system through its job.
class ReceiveGeneralOperateStoreSystem : public MIDIBase {
public:
    ~ReceiveGeneralOperateStoreSystem() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

// 70 00 08: stores the current multi through its job (multi mode only), with the
// keep-the-power-on pop-up shown meanwhile.
class ReceiveGeneralOperateStoreMultiCurrent : public MIDIBase {
public:
    ~ReceiveGeneralOperateStoreMultiCurrent() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

// 70 02 00: the utility's quick setup number.
class ReceiveGeneralOperateQuickSetupNumber : public MIDIBase {
public:
    ~ReceiveGeneralOperateQuickSetupNumber() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

// 70 02 01: the system's network monitor setup (the leaf of 00 00 27).
class ReceiveGeneralOperateVNetMonitorSetup : public MIDIBase {
public:
    static constexpr UINT32 Index_VNetMonitorSetup = 30;

    ~ReceiveGeneralOperateVNetMonitorSetup() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

// 70 03 00: one byte of effect switches: 0x04 reverb, 0x08 chorus, 0x01
// insertion. The master effect switch is not touched.
class ReceiveGeneralOperateFxBypassSw : public MIDIBase {
public:
    static constexpr UINT8 Bit_Insertion = 0x01;
    static constexpr UINT8 Bit_Reverb = 0x04;
    static constexpr UINT8 Bit_Chorus = 0x08;

    ~ReceiveGeneralOperateFxBypassSw() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

// 70 04 00: the audition switch.
class ReceiveGeneralOperateAuditionSw : public MIDIBase {
public:
    ~ReceiveGeneralOperateAuditionSw() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

// 70 05 00: data switch bits (0x01 switch 1, 0x02 switch 2), part. Each switch is
// stored and sent to the tone generator as controller 13 or 14 of the part.
class ReceiveGeneralOperateAsgnFuncSw : public MIDIBase {
public:
    static constexpr UINT8 Control_Switch1 = 13;
    static constexpr UINT8 Control_Switch2 = 14;

    ~ReceiveGeneralOperateAsgnFuncSw() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

// 70 07 00: a change does nothing; a request answers the external tempo flag.
class ReceiveFavoriteOperateTempoIntExt : public MIDIBase {
public:
    ~ReceiveFavoriteOperateTempoIntExt() override;
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;
};

namespace receive {

// The data bytes of an operation message: those before its F7, at most dataSize.
UINT32 operationDataCount(const UINT8* data, UINT32 dataSize);

} // namespace receive

} // namespace CMA_tollan
