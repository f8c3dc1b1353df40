#pragma once
// How one parameter block goes onto the wire: for a parameter index, the part,
// element or unit the block belongs to and the instrument's mode, the three
// address bytes of the parameter change, its data bytes and the value to send.
// A spec holds no tables: its template arguments name the address tables and the
// byte-count table, and its code picks the table for the mode and voice type and
// puts the instance number into the mid byte. A sender calls, for one change:
// init, isCommandToParameterExists, addressLow/Mid/High, convertValue, setValue.
// init writes the fields the other calls read: one change at a time per spec.
#include "instrument/message/CollectInfoFromModelPart.h"
#include "instrument/message/SysExAddressTable.h"
#include "instrument/message/SysExMessageBuffer.h"
#include "services/statemachine/StateTypes.h"
#include "tollan_types.h"

#include <type_traits>

namespace ModelSrv_tollan {
class ModelPart;
}

namespace CMA_tollan {

class UpdaterAssistant;

inline constexpr UINT32 MessageMode_Voice = StmcSrv_tollan::StateTyp_GeneralVoice;
inline constexpr UINT32 MessageMode_Multi = StmcSrv_tollan::StateTyp_GeneralMulti;

template <class T> class MeassageSpecInterface : public CollectInfoFromModelPart<T> {
public:
    MeassageSpecInterface() = default;
    MeassageSpecInterface(MeassageSpecInterface const&) = delete;
    MeassageSpecInterface& operator=(MeassageSpecInterface const&) = delete;
    virtual ~MeassageSpecInterface() = default;

    virtual UINT32 parameterSum() = 0;
    virtual void initAssistant(UpdaterAssistant* assistant) = 0;
    virtual void init(ModelSrv_tollan::ModelPart* part, UINT32 mode) = 0;
    virtual bool isCommandToModeExists(UINT32 mode) = 0;
    virtual bool isCommandToParameterExists(UINT32 mode, UINT32 index) = 0;
    // The three address bytes, or null.
    virtual const unsigned char* address(UINT32 mode, UINT32 index) = 0;
    virtual unsigned char addressHigh(UINT32 mode, UINT32 index) = 0;
    virtual unsigned char addressMid(UINT32 mode, UINT32 index) = 0;
    virtual unsigned char addressLow(UINT32 mode, UINT32 index) = 0;
    virtual void offset(UINT32 index) = 0;
    // Appends the data bytes of the (converted) value.
    virtual void setValue(UINT32 mode, UINT32 index, SysExMessageBuffer* buffer, UINT32 value) = 0;
    // Model value to wire value.
    virtual UINT32 convertValue(ModelSrv_tollan::ModelPart* part, UINT32 mode, UINT32 index, T value) = 0;
};

// ---- what the specs read of the model, and the value rules ----
namespace message_spec {

inline constexpr UINT8 VoiceType_Normal = 0;
inline constexpr UINT8 VoiceType_Drum = 1;
// A voice type that could not be read: selects no table, so nothing is sent.
inline constexpr UINT8 VoiceType_Unknown = 0xFF;

inline bool isVoiceMode(UINT32 mode) { return mode == MessageMode_Voice; }
inline bool isMultiMode(UINT32 mode) { return mode == MessageMode_Multi; }
inline bool isVoiceOrMultiMode(UINT32 mode) { return isVoiceMode(mode) || isMultiMode(mode); }

// The voice type of the first part's voice model (voice mode of the all-mode specs).
UINT8 voiceTypeOfFirstPart(UpdaterAssistant* assistant);
// The voice type of the voice model that is the part's root, from its server.
UINT8 voiceTypeOfRoot(ModelSrv_tollan::ModelPart* part);
// The same read locally, without asking the server.
UINT8 localVoiceTypeOfRoot(ModelSrv_tollan::ModelPart* part);
// The voice type of the core model's voice of the part that the root voice plays.
UINT8 voiceTypeOfCorePart(UpdaterAssistant* assistant, ModelSrv_tollan::ModelPart* part);
// The id of the node holding the part (part, element, unit number); 0 without one.
UINT8 instanceNumberOf(ModelSrv_tollan::ModelPart* part);
// The id of the node above that one (the part that holds an EQ node).
UINT8 outerInstanceNumberOf(ModelSrv_tollan::ModelPart* part);

// Category (block value 0) and type (value 1) sent together at the type address.
UINT32 effectTypeRule(ModelSrv_tollan::ModelPart* part, UINT32 index, UINT32 value);
// High nibble, then low nibble, as two 7-bit groups.
inline UINT32 nibbleRule(UINT32 value) { return (value & 0x0F) + (value & 0xF0) * 8; }
// Four nibbles, each at the bottom of its own 7-bit group.
inline UINT32 fourNibbleRule(UINT32 value) {
    value &= 0xFFFF;
    return ((value >> 12) << 21) + ((value & 0x0F00) << 6) + ((value & 0xF0) << 3) + (value & 0x0F);
}
// The seven switches at indexes 9 to 15 of the 8-bit block as one byte.
UINT32 switchPackingRule(ModelSrv_tollan::ModelPart* part);
inline constexpr UINT32 SwitchPackingFirst = 9;
inline constexpr UINT32 SwitchPackingLast = 15;
// The insertion switches (index 54) of every part of the root multi, bit p for part p.
UINT32 partSwitchRule(ModelSrv_tollan::ModelPart* part);
inline constexpr UINT32 PartSwitchIndex = 54;

} // namespace message_spec

// Defaults shared by every family: address bytes from address(), data bytes from
// the byte-count table, the value unchanged, init and initAssistant empty.
// Counts == nullptr: one 7-bit group a character (name tables).
template <class T, UINT32 N, auto Counts>
class MeassageSpecInterfaceDefaults : public MeassageSpecInterface<T> {
public:
    UINT32 parameterSum() override { return N; }
    void initAssistant(UpdaterAssistant*) override {}
    void init(ModelSrv_tollan::ModelPart*, UINT32) override {}
    unsigned char addressHigh(UINT32 mode, UINT32 index) override { return byteOf(mode, index, 0); }
    unsigned char addressMid(UINT32 mode, UINT32 index) override { return byteOf(mode, index, 1); }
    unsigned char addressLow(UINT32 mode, UINT32 index) override { return byteOf(mode, index, 2); }
    void offset(UINT32) override {}
    void setValue(UINT32, UINT32 index, SysExMessageBuffer* buffer, UINT32 value) override {
        if (!buffer) return;
        if constexpr (std::is_null_pointer_v<decltype(Counts)>) {
            (void)index;
            buffer->setData(value, 1);
        } else {
            UINT8 const groups = sysExByteCountAt(*Counts, index);
            if (groups) buffer->setData(value, groups);
        }
    }
    UINT32 convertValue(ModelSrv_tollan::ModelPart*, UINT32, UINT32, T value) override {
        return static_cast<UINT32>(value);
    }

protected:
    unsigned char byteOf(UINT32 mode, UINT32 index, int which) {
        const unsigned char* a = this->address(mode, index);
        return a ? a[which] : 0;
    }
};

// ---- base families ----

// One table in every mode; the only family that bounds the index by N.
template <class T, UINT32 N, auto const* Table, auto Counts>
class MIDIMeassageSpecInterface : public MeassageSpecInterfaceDefaults<T, N, Counts> {
public:
    bool isCommandToModeExists(UINT32) override { return true; }
    const unsigned char* address(UINT32, UINT32 index) override { return sysExAddressAt(*Table, index); }
    bool isCommandToParameterExists(UINT32 mode, UINT32 index) override {
        return index < N && this->address(mode, index) != nullptr;
    }
};

// Multi table in multi mode; in voice mode the normal or drum table by the type of
// the first part's voice.
template <class T, UINT32 N, auto const* MultiTable, auto const* NormalTable, auto const* DrumTable,
          auto Counts>
class CommonParamsSysExSpecIFaceTableForAllMode : public MeassageSpecInterfaceDefaults<T, N, Counts> {
public:
    void initAssistant(UpdaterAssistant* assistant) override { this->assistant = assistant; }
    void init(ModelSrv_tollan::ModelPart*, UINT32 mode) override {
        voiceType = message_spec::isVoiceMode(mode) ? message_spec::voiceTypeOfFirstPart(assistant)
                                                    : message_spec::VoiceType_Normal;
    }
    bool isCommandToModeExists(UINT32 mode) override {
        if (message_spec::isVoiceMode(mode))
            return voiceType == message_spec::VoiceType_Normal || voiceType == message_spec::VoiceType_Drum;
        return message_spec::isMultiMode(mode);
    }
    const unsigned char* address(UINT32 mode, UINT32 index) override {
        if (message_spec::isVoiceMode(mode)) {
            if (voiceType == message_spec::VoiceType_Normal) return sysExAddressAt(*NormalTable, index);
            if (voiceType == message_spec::VoiceType_Drum) return sysExAddressAt(*DrumTable, index);
            return nullptr;
        }
        if (message_spec::isMultiMode(mode)) return sysExAddressAt(*MultiTable, index);
        return nullptr;
    }
    bool isCommandToParameterExists(UINT32 mode, UINT32 index) override {
        return isCommandToModeExists(mode) && this->address(mode, index) != nullptr;
    }

    UINT8 voiceType = message_spec::VoiceType_Normal;
    UpdaterAssistant* assistant = nullptr;
};

// Voice blocks: normal or drum table by the type of the block's own voice, in
// voice and multi mode.
template <class T, UINT32 N, auto const* NormalTable, auto const* DrumTable, auto Counts>
class CommonParamsSysExSpecIFaceTableForVoiceMode : public MeassageSpecInterfaceDefaults<T, N, Counts> {
public:
    void init(ModelSrv_tollan::ModelPart* part, UINT32) override { voiceType = message_spec::voiceTypeOfRoot(part); }
    bool isCommandToModeExists(UINT32 mode) override { return message_spec::isVoiceOrMultiMode(mode); }
    const unsigned char* address(UINT32, UINT32 index) override {
        if (voiceType == message_spec::VoiceType_Normal) return sysExAddressAt(*NormalTable, index);
        if (voiceType == message_spec::VoiceType_Drum) return sysExAddressAt(*DrumTable, index);
        return nullptr;
    }
    bool isCommandToParameterExists(UINT32 mode, UINT32 index) override {
        return isCommandToModeExists(mode) && this->address(mode, index) != nullptr;
    }

    UINT8 voiceType = message_spec::VoiceType_Normal;
};

// Multi blocks: the table in multi mode only.
template <class T, UINT32 N, auto const* MultiTable, auto Counts>
class CommonParamsSysExSpecIFaceTableForMultiMode : public MeassageSpecInterfaceDefaults<T, N, Counts> {
public:
    bool isCommandToModeExists(UINT32 mode) override { return message_spec::isMultiMode(mode); }
    const unsigned char* address(UINT32 mode, UINT32 index) override {
        return message_spec::isMultiMode(mode) ? sysExAddressAt(*MultiTable, index) : nullptr;
    }
    bool isCommandToParameterExists(UINT32 mode, UINT32 index) override {
        return isCommandToModeExists(mode) && this->address(mode, index) != nullptr;
    }
};

// Voice insertion blocks: the type of the core model's voice of the block's part.
template <class T, UINT32 N, auto const* NormalTable, auto const* DrumTable, auto Counts>
class InsParamsSysExSpecIFaceTableForVoiceMode : public MeassageSpecInterfaceDefaults<T, N, Counts> {
public:
    void initAssistant(UpdaterAssistant* assistant) override { this->assistant = assistant; }
    void init(ModelSrv_tollan::ModelPart* part, UINT32) override {
        voiceType = message_spec::voiceTypeOfCorePart(assistant, part);
    }
    bool isCommandToModeExists(UINT32 mode) override { return message_spec::isVoiceOrMultiMode(mode); }
    const unsigned char* address(UINT32 mode, UINT32 index) override {
        if (!message_spec::isVoiceOrMultiMode(mode)) return nullptr;
        if (voiceType == message_spec::VoiceType_Normal) return sysExAddressAt(*NormalTable, index);
        if (voiceType == message_spec::VoiceType_Drum) return sysExAddressAt(*DrumTable, index);
        return nullptr;
    }
    bool isCommandToParameterExists(UINT32 mode, UINT32 index) override {
        return isCommandToModeExists(mode) && this->address(mode, index) != nullptr;
    }
    // The type goes out as both halves, as every other effect block sends it: the
    // receiving side reads the MSB from the first data byte.
    UINT32 convertValue(ModelSrv_tollan::ModelPart* part, UINT32, UINT32 index, T value) override {
        return message_spec::effectTypeRule(part, index, value);
    }

    UINT8 voiceType = message_spec::VoiceType_Normal;
    UpdaterAssistant* assistant = nullptr;
};

// System master blocks sent in voice mode only.
template <class T, UINT32 N, auto const* Table, auto Counts>
class SystemMasterSyeExSpecinterfaceTable : public MeassageSpecInterfaceDefaults<T, N, Counts> {
public:
    bool isCommandToModeExists(UINT32 mode) override { return message_spec::isVoiceMode(mode); }
    const unsigned char* address(UINT32 mode, UINT32 index) override {
        return message_spec::isVoiceMode(mode) ? sysExAddressAt(*Table, index) : nullptr;
    }
    bool isCommandToParameterExists(UINT32 mode, UINT32 index) override {
        return isCommandToModeExists(mode) && this->address(mode, index) != nullptr;
    }
};

// ---- names: one parameter change a character, one data byte each ----

template <UINT32 N, auto const* NormalTable, auto const* DrumTable>
class CommonNameSysExSpecIFaceTableForVoiceMode : public MeassageSpecInterfaceDefaults<unsigned char, N, nullptr> {
public:
    void init(ModelSrv_tollan::ModelPart* part, UINT32) override {
        voiceType = message_spec::localVoiceTypeOfRoot(part);
    }
    bool isCommandToModeExists(UINT32 mode) override { return message_spec::isVoiceOrMultiMode(mode); }
    const unsigned char* address(UINT32, UINT32 index) override {
        if (voiceType == message_spec::VoiceType_Normal) return sysExAddressAt(*NormalTable, index);
        if (voiceType == message_spec::VoiceType_Drum) return sysExAddressAt(*DrumTable, index);
        return nullptr;
    }
    bool isCommandToParameterExists(UINT32 mode, UINT32 index) override {
        return isCommandToModeExists(mode) && this->address(mode, index) != nullptr;
    }

    UINT8 voiceType = message_spec::VoiceType_Normal;
};

template <UINT32 N, auto const* Table>
class CommonNameSysExSpecIFaceTableForPerfMode : public MeassageSpecInterfaceDefaults<unsigned char, N, nullptr> {
public:
    bool isCommandToModeExists(UINT32 mode) override { return message_spec::isMultiMode(mode); }
    const unsigned char* address(UINT32, UINT32 index) override { return sysExAddressAt(*Table, index); }
    bool isCommandToParameterExists(UINT32 mode, UINT32 index) override {
        return isCommandToModeExists(mode) && this->address(mode, index) != nullptr;
    }
};

// Names of numbered units (quick setups, micro-tuning tables): MidBase + unit.
template <UINT32 N, auto const* Table, unsigned char MidBase>
class UnitNameSysExSpecIFaceTable : public MeassageSpecInterfaceDefaults<unsigned char, N, nullptr> {
public:
    void init(ModelSrv_tollan::ModelPart* part, UINT32) override {
        unitNumber = message_spec::instanceNumberOf(part);
    }
    bool isCommandToModeExists(UINT32) override { return true; }
    const unsigned char* address(UINT32, UINT32 index) override { return sysExAddressAt(*Table, index); }
    bool isCommandToParameterExists(UINT32 mode, UINT32 index) override {
        return this->address(mode, index) != nullptr;
    }
    unsigned char addressMid(UINT32, UINT32) override { return static_cast<unsigned char>(MidBase + unitNumber); }

    UINT8 unitNumber = 0;
};

template <UINT32 N, auto const* Table>
class QuickSetupNameSysExSpecIFaceTable : public UnitNameSysExSpecIFaceTable<N, Table, 0x60> {};
template <UINT32 N, auto const* Table>
class MicroTuningNameSysExSpecIFaceTable : public UnitNameSysExSpecIFaceTable<N, Table, 0x50> {};

// ---- derived families ----

template <class T, UINT32 N, auto const* MultiTable, auto const* NormalTable, auto const* DrumTable,
          auto Counts>
class PartParamsSysExSpecIFaceTableForAllMode
    : public CommonParamsSysExSpecIFaceTableForAllMode<T, N, MultiTable, NormalTable, DrumTable, Counts> {
    using Base = CommonParamsSysExSpecIFaceTableForAllMode<T, N, MultiTable, NormalTable, DrumTable, Counts>;

public:
    void init(ModelSrv_tollan::ModelPart* part, UINT32 mode) override {
        Base::init(part, mode);
        partNumber = message_spec::instanceNumberOf(part);
    }
    unsigned char addressMid(UINT32 mode, UINT32 index) override {
        return message_spec::isVoiceMode(mode) ? Base::addressMid(mode, index) : partNumber;
    }

    UINT8 partNumber = 0;
};

template <class T, UINT32 N, auto const* MultiTable, auto const* NormalTable, auto const* DrumTable,
          auto Counts>
class PartEqParamsSysExSpecIFaceTableForAllMode
    : public PartParamsSysExSpecIFaceTableForAllMode<T, N, MultiTable, NormalTable, DrumTable, Counts> {
    using AllMode = CommonParamsSysExSpecIFaceTableForAllMode<T, N, MultiTable, NormalTable, DrumTable, Counts>;

public:
    void init(ModelSrv_tollan::ModelPart* part, UINT32 mode) override {
        AllMode::init(part, mode);
        this->partNumber = message_spec::outerInstanceNumberOf(part);
    }
};

template <class T, UINT32 N, auto const* MultiTable, auto const* NormalTable, auto const* DrumTable,
          auto Counts>
class EffectParamsSysExSpecIFaceTableForAllMode
    : public CommonParamsSysExSpecIFaceTableForAllMode<T, N, MultiTable, NormalTable, DrumTable, Counts> {
public:
    UINT32 convertValue(ModelSrv_tollan::ModelPart* part, UINT32, UINT32 index, T value) override {
        return message_spec::effectTypeRule(part, index, value);
    }
};

template <class T, UINT32 N, auto const* NormalTable, auto const* DrumTable, auto Counts>
class ElementParamsSysExSpecIFaceTableForVoiceMode
    : public CommonParamsSysExSpecIFaceTableForVoiceMode<T, N, NormalTable, DrumTable, Counts> {
    using Base = CommonParamsSysExSpecIFaceTableForVoiceMode<T, N, NormalTable, DrumTable, Counts>;

public:
    void init(ModelSrv_tollan::ModelPart* part, UINT32 mode) override {
        Base::init(part, mode);
        elementNumber = message_spec::instanceNumberOf(part);
    }
    unsigned char addressMid(UINT32, UINT32) override { return elementNumber; }

    UINT8 elementNumber = 0;
};

template <class T, UINT32 N, auto const* NormalTable, auto const* DrumTable, auto Counts>
class InsLParamsSysExSpecIFaceTableForVoiceMode
    : public CommonParamsSysExSpecIFaceTableForVoiceMode<T, N, NormalTable, DrumTable, Counts> {
public:
    UINT32 convertValue(ModelSrv_tollan::ModelPart* part, UINT32, UINT32 index, T value) override {
        return message_spec::effectTypeRule(part, index, value);
    }
};

template <class T, UINT32 N, auto const* MultiTable, auto Counts>
class PartParamsSysExSpecIFaceTableForMultiMode
    : public CommonParamsSysExSpecIFaceTableForMultiMode<T, N, MultiTable, Counts> {
    using Base = CommonParamsSysExSpecIFaceTableForMultiMode<T, N, MultiTable, Counts>;

public:
    void init(ModelSrv_tollan::ModelPart* part, UINT32) override { partNumber = message_spec::instanceNumberOf(part); }
    unsigned char addressMid(UINT32 mode, UINT32 index) override {
        return message_spec::isVoiceMode(mode) ? Base::addressMid(mode, index) : partNumber;
    }

    UINT8 partNumber = 0;
};

// The multi part block: the insertion switch (54) goes to the multi's common
// address as the mask of all parts; index 13 is sent as two nibbles.
template <class T, UINT32 N, auto const* MultiTable, auto Counts>
class PartParam8SysExSpecIFaceTableForMultiMode
    : public PartParamsSysExSpecIFaceTableForMultiMode<T, N, MultiTable, Counts> {
    using Base = PartParamsSysExSpecIFaceTableForMultiMode<T, N, MultiTable, Counts>;

public:
    static constexpr UINT32 Index_Nibble = 13;

    unsigned char addressMid(UINT32 mode, UINT32 index) override {
        return index == message_spec::PartSwitchIndex ? 0 : Base::addressMid(mode, index);
    }
    UINT32 convertValue(ModelSrv_tollan::ModelPart* part, UINT32, UINT32 index, T value) override {
        if (index == Index_Nibble) return message_spec::nibbleRule(value);
        if (index == message_spec::PartSwitchIndex) return message_spec::partSwitchRule(part);
        return value;
    }
};

// Audio-input parts: multi table in multi mode, the system table in voice mode,
// mid byte 0x40 + unit. The reserved insertion switch (index 7) has no address of
// its own (the multi table's entry is the parts' mask, which holds no bit for an
// audio-input part): it sends nothing.
template <class T, UINT32 N, auto const* MultiTable, auto const* VoiceTable, auto Counts>
class AudioPartParam8SysExSpecIFaceTableForMultiMode
    : public PartParamsSysExSpecIFaceTableForMultiMode<T, N, MultiTable, Counts> {
public:
    static constexpr UINT32 Index_ReservedInsertionSwitch = 7;
    static constexpr unsigned char MidBase = 0x40;

    void init(ModelSrv_tollan::ModelPart* part, UINT32) override { unitNumber = message_spec::instanceNumberOf(part); }
    bool isCommandToModeExists(UINT32 mode) override { return message_spec::isVoiceOrMultiMode(mode); }
    const unsigned char* address(UINT32 mode, UINT32 index) override {
        if (message_spec::isVoiceMode(mode)) return sysExAddressAt(*VoiceTable, index);
        if (message_spec::isMultiMode(mode)) return sysExAddressAt(*MultiTable, index);
        return nullptr;
    }
    bool isCommandToParameterExists(UINT32 mode, UINT32 index) override {
        return index != Index_ReservedInsertionSwitch && isCommandToModeExists(mode) &&
               this->address(mode, index) != nullptr;
    }
    unsigned char addressMid(UINT32, UINT32) override { return static_cast<unsigned char>(MidBase + unitNumber); }

    UINT8 unitNumber = 0;
};

template <class T, UINT32 N, auto const* MultiTable, auto Counts>
class MasterEffectParamsSysExSpecIFaceTableForMultiMode
    : public CommonParamsSysExSpecIFaceTableForMultiMode<T, N, MultiTable, Counts> {
public:
    UINT32 convertValue(ModelSrv_tollan::ModelPart* part, UINT32, UINT32 index, T value) override {
        return message_spec::effectTypeRule(part, index, value);
    }
};

template <class T, UINT32 N, auto const* Table, auto Counts>
class SystemEffectSyeExSpecinterfaceTable : public SystemMasterSyeExSpecinterfaceTable<T, N, Table, Counts> {
public:
    UINT32 convertValue(ModelSrv_tollan::ModelPart* part, UINT32, UINT32 index, T value) override {
        return message_spec::effectTypeRule(part, index, value);
    }
};

// System blocks that exist once per unit: mid byte MidBase + unit.
template <class T, UINT32 N, auto const* Table, auto Counts, unsigned char MidBase>
class SystemUnitSyeExSpecinterfaceTable : public MIDIMeassageSpecInterface<T, N, Table, Counts> {
public:
    void init(ModelSrv_tollan::ModelPart* part, UINT32) override { unitNumber = message_spec::instanceNumberOf(part); }
    unsigned char addressMid(UINT32, UINT32) override { return static_cast<unsigned char>(MidBase + unitNumber); }

    UINT8 unitNumber = 0;
};

template <class T, UINT32 N, auto const* Table, auto Counts>
class SystemQuickSetupSyeExSpecinterfaceTable : public SystemUnitSyeExSpecinterfaceTable<T, N, Table, Counts, 0x60> {
};
template <class T, UINT32 N, auto const* Table, auto Counts>
class SystemMicroTuningSyeExSpecinterfaceTable
    : public SystemUnitSyeExSpecinterfaceTable<T, N, Table, Counts, 0x30> {};
template <class T, UINT32 N, auto const* Table, auto Counts>
class SystemAudioInputPartSyeExSpecinterfaceTable
    : public SystemUnitSyeExSpecinterfaceTable<T, N, Table, Counts, 0x40> {};

template <class T, UINT32 N, auto const* Table, auto Counts>
class SystemParam16SysExSpecInterfaceTable : public MIDIMeassageSpecInterface<T, N, Table, Counts> {
public:
    UINT32 convertValue(ModelSrv_tollan::ModelPart*, UINT32, UINT32 index, T value) override {
        return index == 0 ? message_spec::fourNibbleRule(value) : static_cast<UINT32>(value);
    }
};

template <class T, UINT32 N, auto const* Table, auto Counts>
class SystemParam8ExSpecinterfaceTable : public MIDIMeassageSpecInterface<T, N, Table, Counts> {
public:
    UINT32 convertValue(ModelSrv_tollan::ModelPart* part, UINT32, UINT32 index, T value) override {
        if (index >= message_spec::SwitchPackingFirst && index <= message_spec::SwitchPackingLast)
            return message_spec::switchPackingRule(part);
        return value;
    }
};

template <UINT32 N, auto const* Table, auto Counts>
class AdditionalAsgnSwParam8MIDIMeassageSpecInterface : public MIDIMeassageSpecInterface<unsigned char, N, Table, Counts> {
public:
    UINT32 convertValue(ModelSrv_tollan::ModelPart*, UINT32, UINT32 index, unsigned char value) override {
        return index <= 1 ? message_spec::nibbleRule(value) : value;
    }
};

} // namespace CMA_tollan
