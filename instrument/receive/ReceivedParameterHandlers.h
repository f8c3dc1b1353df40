#pragma once
// The table-driven handlers of received parameter changes and requests: one class
// per parameter block of the instrument's memory, one object per addressable
// parameter (its index in the block and the number of data bytes of its messages
// come from the address tables when the tree is built). A change writes the model
// leaf with force, so its updaters run as for any other change; a request hands
// the stored value to the block's message updater, which sends it again.
//
// Where a block exists once per part, element, drum key, micro tuning, quick setup
// or audio-input part, one handler object serves every instance and finds the
// instance from the address mid byte; an instance the model does not have is
// ignored (result 1). Voice blocks are written in the voice of the current part
// (0 in voice mode, the part-set control in multi mode) and answered from the
// voice of part 0. The ...ForVoiceMode classes sit at the voice-mode addresses of
// the multi and arpeggio blocks and answer 25 outside voice mode.
//
// Signatures and the bounds of `data` are those of MIDIBase (ReceiveBases.h).
#include "instrument/receive/ReceiveBases.h"

namespace CMA_tollan {

// Declares the two operations every handler class overrides.
#define RECEVED_HANDLER_OPERATIONS                                                                                 \
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data, UINT32 dataSize) \
        override;                                                                                                  \
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override

// Part-indexed classes do their work for a given part.
#define RECEVED_PART_OPERATIONS                                                                                    \
    virtual UINT32 paramChgToModel(ReceiveAssistant* assistant, UINT8 part, const UINT8* data, UINT32 dataSize);  \
    virtual UINT32 requestToModel(ReceiveAssistant* assistant, UINT8 part)

// ---- multi ----

// One character of the multi name; a colon is stored as a space.
class RecevedMultiCommonName : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedMultiCommonParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedMultiReverbParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};
class RecevedMultiReverbParam8ForVoiceMode : public RecevedMultiReverbParam8 {
public:
    using RecevedMultiReverbParam8::RecevedMultiReverbParam8;
    RECEVED_HANDLER_OPERATIONS;
};

// The type (two bytes to the MSB and LSB leaves), the template number (one byte)
// and the parameters (two 7-bit groups) of an effect block.
class RecevedMultiReverbParam16 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};
class RecevedMultiReverbParam16ForVoiceMode : public RecevedMultiReverbParam16 {
public:
    using RecevedMultiReverbParam16::RecevedMultiReverbParam16;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedMultiChorusParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};
class RecevedMultiChorusParam8ForVoiceMode : public RecevedMultiChorusParam8 {
public:
    using RecevedMultiChorusParam8::RecevedMultiChorusParam8;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedMultiChorusParam16 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};
class RecevedMultiChorusParam16ForVoiceMode : public RecevedMultiChorusParam16 {
public:
    using RecevedMultiChorusParam16::RecevedMultiChorusParam16;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedMultiMasterEqParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedMultiMasterEffParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedMultiMasterEffParam16 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

// Bank select MSB and LSB wait in the part's system-exclusive bank-select tool; the
// program number applies them (when they name a bank) and is held to the bank's size.
class RecevedMultiPartVoice : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

// The part block, with its switch bytes (receive switches 1 to 3), the detune and,
// at 36 00 4D, the insertion switches of all parts.
class RecevedMultiPartParam8 : public SysExLowBase {
public:
    static constexpr UINT32 Index_Detune = 13;
    static constexpr UINT32 Index_ReceiveSwitch1 = 24;
    static constexpr UINT32 Index_ReceiveSwitch2 = 29;
    static constexpr UINT32 Index_ReceiveSwitch3 = 35;
    static constexpr UINT32 Index_InsertionPartSwitch = 54;

    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedMultiPartEqParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
    RECEVED_PART_OPERATIONS;
};
class RecevedMultiPartEqParam8ForVoiceMode : public RecevedMultiPartEqParam8 {
public:
    using RecevedMultiPartEqParam8::RecevedMultiPartEqParam8;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedMultiAudioInPartParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

// ---- voice ----

// One character of the voice name; a colon is stored as a space.
class RecevedVoiceCommonName : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

// The controller-set destinations carry their value in the second data byte.
class RecevedVoiceCommonParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

// Element (drum key) block, with the control-box and LFO-box switch bytes.
class RecevedVoiceElementParam8 : public SysExLowBase {
public:
    static constexpr UINT32 Index_ControlBoxSwitch = 22;
    static constexpr UINT32 Index_LfoBoxSwitch = 28;

    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedVoiceElementParam16 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedVoiceInsertionParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedVoiceInsertionAParam16 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedVoiceInsertionBParam16 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedVoiceAuditionParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedVoiceAuditionParam16 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

// ---- arpeggio ----

class RecevedArpeggioCommonParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};
class RecevedArpeggioCommonParam8ForVoiceMode : public RecevedArpeggioCommonParam8 {
public:
    using RecevedArpeggioCommonParam8::RecevedArpeggioCommonParam8;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedArpeggioCommonParam16 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};
class RecevedArpeggioCommonParam16ForVoiceMode : public RecevedArpeggioCommonParam16 {
public:
    using RecevedArpeggioCommonParam16::RecevedArpeggioCommonParam16;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedArpeggioPartParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
    RECEVED_PART_OPERATIONS;
};
class RecevedArpeggioPartParam8ForVoiceMode : public RecevedArpeggioPartParam8 {
public:
    using RecevedArpeggioPartParam8::RecevedArpeggioPartParam8;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedArpeggioPartParam16 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
    RECEVED_PART_OPERATIONS;
};
class RecevedArpeggioPartParam16ForVoiceMode : public RecevedArpeggioPartParam16 {
public:
    using RecevedArpeggioPartParam16::RecevedArpeggioPartParam16;
    RECEVED_HANDLER_OPERATIONS;
};

// ---- system ----

// The system block, with the network individual output switch byte.
class RecevedSystemParam8 : public SysExLowBase {
public:
    static constexpr UINT32 Index_IndividualOutputSwitch = 9;

    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

// The master tune: four nibbles, most significant first.
class RecevedSystemParam16 : public SysExLowBase {
public:
    static constexpr UINT32 Index_MasterTune = 0;

    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedSystemMasterEqParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedSystemMasterEffParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedSystemMasterEffParam16 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedSystemMicroTuningParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

// One character of a micro-tuning name; a colon stays a colon.
class RecevedMicroTuningName : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedSystemAudioInPartParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

// One character of a quick-setup name (8 characters); a colon stays a colon.
class RecevedQuickSetupName : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedSystemQuickSetupParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

class RecevedSystemSeqSetupParam8 : public SysExLowBase {
public:
    using SysExLowBase::SysExLowBase;
    RECEVED_HANDLER_OPERATIONS;
};

#undef RECEVED_HANDLER_OPERATIONS
#undef RECEVED_PART_OPERATIONS

} // namespace CMA_tollan
