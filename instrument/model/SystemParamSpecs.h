#pragma once
// The system model's spec tables, the value lists of its list-driven parameters,
// the quick-setup initial values, the initial micro-tuning names and the value
// names only the system blocks use. Lists shared with other models (off/on, pan,
// value + 1, +/-128, note shift, output select, ...) are reused from their owners.
#include "instrument/model/MultiParamSpecs.h"
#include "instrument/model/ParamSpecEntry.h"
#include "instrument/model/VoiceParamSpecs.h"
#include "instrument/model/VoiceValueStrings.h"

#include <array>

namespace CMA_tollan {

inline constexpr UINT32 systemParam8SpecSum = 48;
inline constexpr UINT32 systemParam16SpecSum = 1;
inline constexpr UINT32 systemAudioInputPartParam8SpecSum = 7;
inline constexpr UINT32 systemMicroTuningParam8SpecSum = 12;
inline constexpr UINT32 systemQuickSetupParam8SpecSum = 4;
inline constexpr UINT32 systemSeqParam8SpecSum = 2;

extern const ParamSpecEntry8 systemParam8Spec[systemParam8SpecSum];
extern const ParamSpecEntry16 systemParam16Spec[systemParam16SpecSum];
extern const ParamSpecEntry8 systemAudioInputPartParam8Spec[systemAudioInputPartParam8SpecSum];
extern const ParamSpecEntry8 systemMicroTuningParam8Spec[systemMicroTuningParam8SpecSum];
extern const ParamSpecEntry8 systemQuickSetupParam8Spec[systemQuickSetupParam8SpecSum];
extern const ParamSpecEntry8 systemSeqParam8Spec[systemSeqParam8SpecSum];

// Value tables of the list-driven parameters; each length is kept as a byte.
inline constexpr UINT8 sizeofSystemBasicReceiveChannelValueTable = 18;
inline constexpr std::array<UINT8, sizeofSystemBasicReceiveChannelValueTable>
    systemBasicReceiveChannelValueTable = voicelist::runs<18>({{0, 16}, {127, 127}});
inline constexpr UINT8 sizeofSystemKeyboardTransmitChannelValueTable = 17;
inline constexpr std::array<UINT8, sizeofSystemKeyboardTransmitChannelValueTable>
    systemKeyboardTransmitChannelValueTable = voicelist::runs<17>({{0, 15}, {127, 127}});
inline constexpr UINT8 sizeofSystemADPartOutputSelectValueTable = 26;
inline constexpr std::array<UINT8, sizeofSystemADPartOutputSelectValueTable>
    systemADPartOutputSelectValueTable = voicelist::runs<26>({{0, 0}, {8, 15}, {64, 79}, {112, 112}});
inline constexpr UINT8 sizeofSystemVNetPartOutputSelectValueTable = 25;
inline constexpr std::array<UINT8, sizeofSystemVNetPartOutputSelectValueTable>
    systemVNetPartOutputSelectValueTable = voicelist::runs<25>({{0, 0}, {8, 15}, {64, 79}});

// Initial values of quick setups 0 to 2 (later setups take the table's column).
inline constexpr std::array<UINT8, systemQuickSetupParam8SpecSum> systemQuickSetupParam8InitValueTavle0 = {
    0, 2, 0, 0};
inline constexpr std::array<UINT8, systemQuickSetupParam8SpecSum> systemQuickSetupParam8InitValueTavle1 = {
    1, 2, 0, 1};
inline constexpr std::array<UINT8, systemQuickSetupParam8SpecSum> systemQuickSetupParam8InitValueTavle2 = {
    1, 0, 1, 0};
inline constexpr UINT32 systemQuickSetupInitValueTableSum = 3;

// Initial names of the micro-tuning tables, by table number.
inline constexpr UINT32 microTuningNameSum = 8;
extern const std::array<char const*, microTuningNameSum> microTuningName;

// "-64semi" (value 0) to "+64semi": the same texts as the note shift with unit.
inline constexpr auto const& SemitonesStrings = SemitonesWithUnitStrings;
inline constexpr UINT32 SemitonesStringsSum = SemitonesWithUnitStringsSum;

// By position in the receive-channel value table: "1" to "16", "omni", "off".
CMA_TOLLAN_VALUE_LIST(ChannelStriongs, 18)
CMA_TOLLAN_VALUE_LIST(OutputGainStrings, 2)
CMA_TOLLAN_VALUE_LIST(MidiInOutStrings, 3)
CMA_TOLLAN_VALUE_LIST(AuditionSwFuncStrings, 2)
CMA_TOLLAN_VALUE_LIST(KnobDisplayTimeStrings, 8)
CMA_TOLLAN_VALUE_LIST(PowerOnModeStrings, 4)
CMA_TOLLAN_VALUE_LIST(BulkIntervalStrings, 4)
CMA_TOLLAN_VALUE_LIST(ArpSelSwModeStrings, 2)
CMA_TOLLAN_VALUE_LIST(vNetAudioSetupStrings, 3)
CMA_TOLLAN_VALUE_LIST(BulkReceiveSwitchStrings, 2)
CMA_TOLLAN_VALUE_LIST(DeviceNumberStrings, 18)
CMA_TOLLAN_VALUE_LIST(DawTypeStrings, 4)
CMA_TOLLAN_VALUE_LIST(IEEE1394FunctionStrings, 2)
CMA_TOLLAN_VALUE_LIST(SequencerMidiSyncStrings, 3)
CMA_TOLLAN_VALUE_LIST(ArpMidiOutSwitchStrings, 2)

} // namespace CMA_tollan
