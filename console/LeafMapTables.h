#pragma once
// The editor's parameter address space as data: every block the pages and the
// editor core address (number, name, copies side by side, parts), its parameter
// names in parameter-number order, where each parameter's value lives in the
// instrument model (the node kind and the leaf index), the editor's own inside
// values with their ranges, the index-used and force-update marks, and the
// multi-mode leaves that have a voice-mode twin. The registration pass walks
// these tables; the lookups below answer from them.
#include "tollan_types.h"

#include <cstddef>
#include <span>

namespace Vorn_LeafMaps {

// The model node that holds a block's values. "Copy" selects among blocks side
// by side (quick setups, micro tunings, insertion blocks, elements), "part" the
// part or audio-input part.
enum class LeafSource : UINT8 {
    SystemParam8,           // system model, system node, 8-bit array
    SystemParam16,          // system model, system node, 16-bit array
    SystemSequencer,        // system model, sequencer node
    SystemQuickSetupName,   // system model, quick setup (copy), name
    SystemQuickSetupParam8, // system model, quick setup (copy)
    SystemMicroTuningName,  // system model, micro tuning (copy), name
    SystemMicroTuningParam8,
    SystemMasterEq,       // system model, master node, EQ (voice-mode twins only)
    SystemMasterEffect8,  // system model, master node, effect switch (twins only)
    SystemMasterEffect16, // system model, master node, effect array (twins only)
    SystemAudioInputPart, // system model, audio-input part (twins only)
    AdditionalVoicePart,  // additional model, voice node part
    AdditionalAudition,
    AdditionalEfBypass,
    AdditionalAssignSwitchPart,
    AdditionalMulti,     // additional model, multi node
    AdditionalMultiPart, // additional model, multi node part
    MultiName,
    MultiCommon,
    MultiReverb8,
    MultiReverb16,
    MultiChorus8,
    MultiChorus16,
    MultiMasterEq,
    MultiMasterEffect8,
    MultiMasterEffect16,
    MultiPartVoice,
    MultiPartEq,
    MultiPart,
    MultiAudioInputPart,
    ArpeggioCommon8,
    ArpeggioCommon16, // the tempo
    ArpeggioPart8,
    ArpeggioPart16,
    ArpeggioCommonFlag,
    ArpeggioPartFlag,
    VoiceCommon, // kName: the name leaf; kType: the type leaf
    VoiceCommonParam8,
    VoiceInsertion,      // the insertion connection
    VoiceInsertionBlock, // insertion block (copy)
    VoiceElement8,       // element (copy)
    VoiceElement16,
    VoiceAudition8,
    VoiceAudition16,
    Inside, // kept by the model service itself
};

// Range of one inside value and how many parts it has (parts 0 to parts - 1).
struct LeafMapInside {
    SINT32 minimum;
    SINT32 maximum;
    SINT32 defaultValue;
    UINT8 parts;
};

struct LeafMapBlock {
    SINT16 block;     // copy 0's block number; copy c is block + c
    const char* name; // the plain block name
    UINT8 copies;     // 1 for a block that exists once
    UINT8 parts;      // parts 0 to parts - 1 (1: part 0 only)
    LeafSource source;
    std::span<const char* const> parameters; // names in parameter-number order
    std::span<const SINT16> numbers;         // parameter numbers; empty: 1 to n
    std::span<const UINT16> leafIndices;     // leaf indices; empty: number - 1
    std::span<const LeafMapInside> inside;   // inside blocks: one per parameter
    SINT16 typeParameter;                    // effect blocks: the effect-type parameter; else 0
    std::span<const SINT16> indexUsed;       // parameters whose value is a list position
    std::span<const SINT16> forceUpdate;     // parameters whose unchanged write still updates

    constexpr std::size_t parameterSum() const { return parameters.size(); }
    constexpr SINT16 parameterNumber(std::size_t position) const {
        return numbers.empty() ? static_cast<SINT16>(position + 1) : numbers[position];
    }
    constexpr UINT32 leafIndex(std::size_t position) const {
        return leafIndices.empty() ? static_cast<UINT32>(parameterNumber(position) - 1)
                                   : leafIndices[position];
    }
    // The parameter's position in the lists, or -1 when the block has no such parameter.
    constexpr int position(SINT16 parameter) const {
        for (std::size_t i = 0; i < parameters.size(); ++i)
            if (parameterNumber(i) == parameter) return static_cast<int>(i);
        return -1;
    }
    constexpr UINT8 partsOf(std::size_t position) const {
        return inside.empty() ? parts : inside[position].parts;
    }
    constexpr SINT16 lastBlock() const { return static_cast<SINT16>(block + copies - 1); }
};

inline constexpr std::size_t kLeafMapBlockSum = 44;
extern const LeafMapBlock leafMapBlocks[kLeafMapBlockSum];

// Addresses (block, parameter, part) the tables define, every copy counted.
inline constexpr UINT32 kLeafMapAddressSum = 164365;

// A run of multi-mode addresses whose values have a voice-mode twin: parameters
// first to first + count - 1 of block, for parts 0 to parts - 1, paired in order
// with either the same count of addresses from twinParameter on in twinBlock
// (same part), or, when twinBlock is 0, the leaf indices from twinIndex on of
// the twin source's node (the audio-input part's own node for block 48).
struct LeafMapTwinRun {
    SINT16 block;
    SINT16 first;
    UINT8 count;
    UINT8 parts;
    SINT16 twinBlock;
    SINT16 twinParameter;
    LeafSource twinSource;
    UINT16 twinIndex;
};

inline constexpr std::size_t kLeafMapTwinRunSum = 18;
extern const LeafMapTwinRun leafMapTwinRuns[kLeafMapTwinRunSum];
// Pairs the runs make in all, the two audio-input parts counted apart.
inline constexpr UINT32 kLeafMapTwinSum = 81;

// Value names of the editor state: the selected element or drum key ("C  0" to
// "C  6") and the micro-tuning number ("1" to "8"); "" outside their ranges.
// Static texts, so they suit the model service's value-name functions.
const char* selectElementValueName(SINT32 value);
const char* microTuningNumberValueName(SINT32 value);

// The block row that holds the block number (in any of its copies), with the
// copy; null for an unassigned number.
const LeafMapBlock* findLeafMapBlock(SINT16 block, int* copy = nullptr);
// By plain block name; null when no block has it.
const LeafMapBlock* findLeafMapBlock(const char* name);
// The parameter's name; null when the block has no such parameter.
const char* leafMapParameterName(SINT16 block, SINT16 parameter);
// The name of the parameter whose value sits at the leaf index; null (no name)
// when no parameter of the block uses that index, as for an index past the list.
const char* leafMapParameterNameOfLeafIndex(SINT16 block, UINT32 leafIndex);
// The leaf index of the parameter; false for an unknown parameter or an inside value.
bool leafMapLeafIndex(SINT16 block, SINT16 parameter, UINT32& index);

} // namespace Vorn_LeafMaps
