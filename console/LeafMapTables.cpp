/*
 * Holds a compile-time table that ties block and parameter numbers to names and to the leaf
 * indices of their values, and answers lookups in both directions. Name and number arrays come
 * first, small constexpr builders turn them into rows of leafMapBlocks, and static_asserts check
 * row order, array lengths and totals while compiling. Rows keep spans into the arrays, so an
 * array's order is part of the data. The twin runs then refer to parameters by number. At run time
 * the lookup functions only scan these constant rows, so they share no changing state and need no
 * set-up call.
 */
#include "console/LeafMapTables.h"

#include <array>
#include <cstring>

namespace Vorn_LeafMaps {

namespace {

// ---- Parameter names, in parameter-number order ----------------------------------------
// Spelled as the pages address them, misspellings included.

constexpr const char* kLeafMapSystemParam8[] = {"kMasterVolume",
                                                "kMasterNoteShift",
                                                "kControllerReset",
                                                "kLocalSwitch",
                                                "kBasicReceiveChannel",
                                                "kBasicTransmitChannel",
                                                "kLayer1to4PartsSwitch",
                                                "kReceiveTransmitBankSelect",
                                                "kReceiveTransmitProgramChange",
                                                "kPowerOnMode",
                                                "kArp1to5SelectSwitchMode",
                                                "kArp1to5SelectControlNumber",
                                                "kArpSwitchControlNumber",
                                                "kArpHoldControlNumber",
                                                "kRbControlNumber",
                                                "kFsAssign",
                                                "kAssign1ControlNumber",
                                                "kAssign2ControlNumber",
                                                "kBcControlNumber",
                                                "kFc1ControlNumber",
                                                "kFc2ControlNumber",
                                                "kAssignableSwitch1Assign",
                                                "kAssignableSwitch2Assign",
                                                "kDeviceNumber"};
// The system array has gaps: only these of its indices have an address.
constexpr UINT16 kLeafMapSystemParam8Index[] = {0,  1,  2,  3,  4,  5,  6,  16, 17, 23, 26, 27,
                                                28, 29, 33, 34, 35, 36, 37, 38, 39, 40, 41, 43};
// The two arrays are parallel: the name at position i has the leaf index at position i. Parameter
// 8, kReceiveTransmitBankSelect, is at position 7 and so has leaf index 16, while parameter 24,
// kDeviceNumber, has 43. A name added or removed without its index would shift each later pair,
// and this check stops the build when either length leaves 24.
static_assert(std::size(kLeafMapSystemParam8) == 24 && std::size(kLeafMapSystemParam8Index) == 24);
// Entries are parameter numbers counted from 1, not leaf indices or array positions: 5 is
// kBasicReceiveChannel and 6 is kBasicTransmitChannel. Inserting a name ahead of them in
// kLeafMapSystemParam8 means renumbering this list by hand.
constexpr SINT16 kLeafMapSystemParam8IndexUsed[] = {5, 6};

constexpr const char* kLeafMapSystemParam16[] = {"kMasterTune"};
constexpr const char* kLeafMapSystemSeqParam8[] = {"kMidiSync", "kMidiClockOut"};
constexpr const char* kLeafMapSystemVoicePartParam8[] = {"kChangeExecute", "kChangeTrigger"};
// The indices run against the parameter order: parameter 1, kChangeExecute, is at leaf index 4 and
// parameter 2, kChangeTrigger, at 3. Sorting this array would swap the two.
constexpr UINT16 kLeafMapSystemVoicePartParam8Index[] = {4, 3};
// Shared by the three name blocks, 5, 18 and 36, so a change here alters the quick setup, micro
// tuning and multi rows together.
constexpr const char* kLeafMapName[] = {"kName"};
// Parameter names can recur across blocks: kLocalSwitch is parameter 1 here and parameter 4 of
// block 1, and kMidiSync and kMidiClockOut also occur in block 3. A name therefore identifies a
// parameter only together with its block.
constexpr const char* kLeafMapSystemQuickSetupParam8[] = {"kLocalSwitch", "kMidiSync", "kMidiClockOut",
                                                          "kArpMidiOutSwitch"};
constexpr const char* kLeafMapAuditionParam8[] = {"kSwitch"};
constexpr const char* kLeafMapEfBypassSwitchParam8[] = {"kReverb", "kChorus", "kInsertion"};
constexpr const char* kLeafMapAssignableSwitchParam8[] = {"kSw1", "kSw2"};
constexpr const char* kLeafMapPartSoloParam8[] = {"kCurrentSelectPart", "kSoloSwitch"};
constexpr UINT16 kLeafMapPartSoloParam8Index[] = {3, 7};
constexpr const char* kLeafMapPartMuteParam8[] = {"kMuteSwitch"};
// The twelve keys run upward by semitones from C, so key k of the octave, counted from 0, is
// parameter k + 1: F sharp, 6 semitones up, is parameter 7.
constexpr const char* kLeafMapSystemMicroTuningParam8[] = {"kKeyC",  "kKeyCs", "kKeyD",  "kKeyDs",
                                                           "kKeyE",  "kKeyF",  "kKeyFs", "kKeyG",
                                                           "kKeyGs", "kKeyA",  "kKeyAs", "kKeyB"};

constexpr const char* kLeafMapMultiCommonParam8[] = {"kKnobFunctionSelect", "kAssignableKnob1Value",
                                                     "kAssignableKnob2Value"};
// These are the parameter numbers of the three names above, which are not consecutive: the knob
// function has number 3 and the two assignable knobs 27 and 28. The twin runs of block 37 use the
// same numbers, so both places must change together.
constexpr SINT16 kLeafMapMultiCommonParam8Number[] = {3, 27, 28};
constexpr const char* kLeafMapMultiReverbParam8[] = {"kReturn", "kPan"};
constexpr const char* kLeafMapMultiChorusParam8[] = {"kReturn", "kPan", "kSendToReverb"};
constexpr const char* kLeafMapMultiMasterEffectParam8[] = {"kOnOff"};
// The four effect blocks share their layout.
constexpr const char* kLeafMapEffectParam16[] = {
    "kTypeMsb",     "kTypeLsb",     "kTypeIndex",   "kCategoryIndex", "kTemplateNumber", "kParameter1",
    "kParameter2",  "kParameter3",  "kParameter4",  "kParameter5",    "kParameter6",     "kParameter7",
    "kParameter8",  "kParameter9",  "kParameter10", "kParameter11",   "kParameter12",    "kParameter13",
    "kParameter14", "kParameter15", "kParameter16"};
// The sixteen numbered slots follow five leading entries, so kParameterN is parameter N + 5:
// kParameter1 is 6 and kParameter16 is 21. Blocks 39, 41, 44 and 61 use this list, and the twin
// run of block 44 covers 21 parameters from 1, so a new length has to be entered there too.
static_assert(std::size(kLeafMapEffectParam16) == 21);
// Counts from 1 like the other parameter numbers, so 3 is kTypeIndex, not kCategoryIndex, which is
// at array position 3.
constexpr SINT16 kLeafMapEffectTypeParameter = 3;
constexpr const char* kLeafMapMultiMasterEqParam8[] = {
    "kEqGain1",      "kEqFrequency1", "kEqQ1",    "kEqShape1",     "kEqGain2", "kEqFrequency2",
    "kEqQ2",         "kEqShape2",     "kEqGain3", "kEqFrequency3", "kEqQ3",    "kEqGain4",
    "kEqFrequency4", "kEqQ4",         "kEqGain5", "kEqFrequency5", "kEqQ5",    "kEqShape5"};
// The bands are uneven: bands 1, 2 and 5 have four entries with a shape, bands 3 and 4 have three
// without one, which gives 4 + 4 + 3 + 3 + 4 = 18. The gains are thus at parameters 1, 5, 9, 12
// and 15, and a fixed stride per band would miss them. The twin run of block 42 also counts 18.
static_assert(std::size(kLeafMapMultiMasterEqParam8) == 18);
constexpr const char* kLeafMapMultiPartVoice[] = {"kBankSelectMsb", "kBankSelectLsb", "kProgramNumber"};
// Names the whole block: parameters 1 to 3 are the bank MSB, the bank LSB and the program number.
// It is passed as the last argument of leafMapPlain, after an empty indexUsed, since the two lists
// have the same type and would swap without a compile error.
constexpr SINT16 kLeafMapMultiPartVoiceForceUpdate[] = {1, 2, 3};
constexpr const char* kLeafMapMultiPartEqParam8[] = {"kEqLowFrequency", "kEqLowGain",      "kEqMidFrequency",
                                                     "kEqMidGain",      "kEqMidResonance", "kEqHighFrequency",
                                                     "kEqHighGain"};
// Several twin runs below address this list by number and match stretches of it to block 59.
// Parameters 44 to 49, kAegAttackTime to kFegDecayTime, pair with 7 to 12 there; 50,
// kFegSustainLevel, has no partner, so a second run pairs 51 to 54 with 13 to 16. Moving or
// inserting a name here breaks those runs even when the count is restored.
constexpr const char* kLeafMapMultiPartParam8[] = {"kPartSwitch",
                                                   "kReceiveChannel",
                                                   "kPartMode",
                                                   "kVelocityLimitLow",
                                                   "kVelocityLimitHigh",
                                                   "kNoteLimitLow",
                                                   "kNoteLimitHigh",
                                                   "kPitchBendRangeUpper",
                                                   "kPitchBendRangeLower",
                                                   "kVelocitySenseDepth",
                                                   "kVelocitySenseOffset",
                                                   "kVolume",
                                                   "kPan",
                                                   "kDetune",
                                                   "kReverbSend",
                                                   "kChorusSend",
                                                   "kDryLevel",
                                                   "kNoteShift",
                                                   "kVoiceToArpTypeSwitch",
                                                   "kArpTypeToVoiceSwitch",
                                                   "kPortamentoSwitch",
                                                   "kPortamentoTime",
                                                   "kPortamentoMode",
                                                   "kOutputSelect",
                                                   "kReceiveControlChange",
                                                   "kReceiveBankSelect",
                                                   "kReceiveProgramChange",
                                                   "kReceiveAt",
                                                   "kReceivePb",
                                                   "kReceiveVolumeExpression",
                                                   "kReceivePan",
                                                   "kReceiveSustainSostenute",
                                                   "kReceiveMw",
                                                   "kReceiveFc1",
                                                   "kReceiveFc2",
                                                   "kReceiveFs",
                                                   "kReceiveBc",
                                                   "kReceiveRb",
                                                   "kReceiveAssignableKnob1",
                                                   "kReceiveAssignableKnob2",
                                                   "kReceiveAssignableSwitch1",
                                                   "kReceiveAssignableSwitch2",
                                                   "kVoicePanOnOff",
                                                   "kAegAttackTime",
                                                   "kAegDecayTime",
                                                   "kAegSustainLevel",
                                                   "kAegReleaseTime",
                                                   "kFegAttackTime",
                                                   "kFegDecayTime",
                                                   "kFegSustainLevel",
                                                   "kFegReleaseTime",
                                                   "kFegDepth",
                                                   "kFilterCutoffFrequency",
                                                   "kFilterResonanceWidth",
                                                   "kInsertionSwitch"};
static_assert(std::size(kLeafMapMultiPartParam8) == 55);
constexpr SINT16 kLeafMapMultiPartParam8IndexUsed[] = {2, 24};
constexpr const char* kLeafMapMultiAudioInputPartParam8[] = {
    "kMode", "kVolume", "kPan", "kReverbSend", "kChorusSend", "kDryLevel", "kOutputSelect"};
// Parameter 7 is kOutputSelect, the same setting that kLeafMapMultiPartParam8IndexUsed lists as 24
// in the longer part list.
constexpr SINT16 kLeafMapMultiAudioInputPartParam8IndexUsed[] = {7};

constexpr const char* kLeafMapArpeggioCommonParam8[] = {"kSwitch",
                                                        "kSynchroQuantizeValue",
                                                        "kQuantizeStrengthOffset",
                                                        "kGateTimeRateOffset",
                                                        "kVelocityRateOffset",
                                                        "kSwingOffset",
                                                        "kIndex"};
constexpr const char* kLeafMapArpeggioCommonParam16[] = {"kTempo"};
// Parameters 2 and 3, kMidiOutSwitch and kMidiOutChannel, share a twin run that names SystemParam8
// and 31 instead of a block, because block 1 skips from leaf index 29 to 33 and has no parameter
// there. The two must stay adjacent in this order for one run to cover both.
constexpr const char* kLeafMapArpeggioPartParam8[] = {"kSwitch",
                                                      "kMidiOutSwitch",
                                                      "kMidiOutChannel",
                                                      "kLoop",
                                                      "kHold",
                                                      "kUnitMultiply",
                                                      "kNoteLimitLow",
                                                      "kNoteLimitHigh",
                                                      "kVelocityLimitLow",
                                                      "kVelocityLimitHigh",
                                                      "kKeyMode",
                                                      "kVelocityMode",
                                                      "kChangeTiming",
                                                      "kQuantizeValue",
                                                      "kQuantizeStrength",
                                                      "kVelocityRate",
                                                      "kGateTimeRate",
                                                      "kSwing",
                                                      "kOctaveRange",
                                                      "kOutputOctaveShift",
                                                      "kAccentVelocityThreashold",
                                                      "kAccentStartQuantize",
                                                      "kTriggerMode",
                                                      "kRandomSfx",
                                                      "kRandomSfxKeyonControl",
                                                      "kRandomSfxVelocityOffset",
                                                      "kAssignVelocityRateOffsetSf1",
                                                      "kAssignGateTimeRateOffsetSf1",
                                                      "kAssignVelocityRateOffsetSf2",
                                                      "kAssignGateTimeRateOffsetSf2",
                                                      "kAssignVelocityRateOffsetSf3",
                                                      "kAssignGateTimeRateOffsetSf3",
                                                      "kAssignVelocityRateOffsetSf4",
                                                      "kAssignGateTimeRateOffsetSf4",
                                                      "kAssignVelocityRateOffsetSf5",
                                                      "kAssignGateTimeRateOffsetSf5"};
// After 26 single entries come five pairs, one for each Sf number: kAssignVelocityRateOffsetSfN is
// parameter 25 + 2N and kAssignGateTimeRateOffsetSfN is 26 + 2N. Sf1 has 27 and 28, Sf5 has 35 and
// 36, which is the length tested here.
static_assert(std::size(kLeafMapArpeggioPartParam8) == 36);
constexpr const char* kLeafMapArpeggioPartParam16[] = {"kAssignTypeSf1", "kAssignTypeSf2", "kAssignTypeSf3",
                                                       "kAssignTypeSf4", "kAssignTypeSf5"};
constexpr SINT16 kLeafMapArpeggioPartParam16ForceUpdate[] = {1, 2, 3, 4, 5};
constexpr const char* kLeafMapArpeggioCommonFlagParam8[] = {"kReflect", "kCounter"};
constexpr const char* kLeafMapArpeggioPartFlagParam8[] = {"kNext", "kHoldOffMode"};

constexpr const char* kLeafMapVoiceCommon[] = {"kName", "kType"};
// Two leaves of one value each.
constexpr UINT16 kLeafMapVoiceCommonIndex[] = {0, 0};
// Many numbers here are used by other tables: the twin runs refer to 5 to 18, 20, 22, 25 to 29, 32
// and 33, and the list of controller-set and LFO box entries to numbers between 36 and 69. Insert
// a name only together with changes to those tables.
constexpr const char* kLeafMapVoiceCommonParam8[] = {"kVoiceCategory1Main",
                                                     "kVoiceCategory1Sub",
                                                     "kVoiceCategory2Main",
                                                     "kVoiceCategory2Sub",
                                                     "kKnobFunctionSelect",
                                                     "kPan",
                                                     "kAegAttackTime",
                                                     "kAegDecayTime",
                                                     "kAegSustainLevel",
                                                     "kAegReleaseTime",
                                                     "kFegAttackTime",
                                                     "kFegDecayTime",
                                                     "kFegReleaseTime",
                                                     "kFegDepth",
                                                     "kCutoffFrequency",
                                                     "kResonance",
                                                     "kAssignableKnob1Value",
                                                     "kAssignableKnob2Value",
                                                     "kNumberOfElement",
                                                     "kVolume",
                                                     "kKeyAssignMode",
                                                     "kMonoPolyMode",
                                                     "kMicroTuningScale",
                                                     "kMicroTuningRoot",
                                                     "kPitchBendRangeUpper",
                                                     "kPitchBendRangeLower",
                                                     "kPortamentoMode",
                                                     "kPortamentoSwitch",
                                                     "kPortamentoTime",
                                                     "kPortamentoTimeMode",
                                                     "kLegatoSlope",
                                                     "kReverbSend",
                                                     "kChorusSend",
                                                     "kInsEfReverbSendLevel",
                                                     "kInsEfChorusSendLevel",
                                                     "kControllerSet1Source",
                                                     "kControllerSet1Destination",
                                                     "kControllerSet1Depth",
                                                     "kControllerSet2Source",
                                                     "kControllerSet2Destination",
                                                     "kControllerSet2Depth",
                                                     "kControllerSet3Source",
                                                     "kControllerSet3Destination",
                                                     "kControllerSet3Depth",
                                                     "kControllerSet4Source",
                                                     "kControllerSet4Destination",
                                                     "kControllerSet4Depth",
                                                     "kControllerSet5Source",
                                                     "kControllerSet5Destination",
                                                     "kControllerSet5Depth",
                                                     "kControllerSet6Source",
                                                     "kControllerSet6Destination",
                                                     "kControllerSet6Depth",
                                                     "kLfoPhase",
                                                     "kLfoWave",
                                                     "kLfoSpeed",
                                                     "kLfoTempoSpeed",
                                                     "kLfoTempoSync",
                                                     "kLfoDelayTime",
                                                     "kLfoFadeInTime",
                                                     "kLfoHoldTime",
                                                     "kLfoFadeOutTime",
                                                     "kLfoKeyOnReset",
                                                     "kLfoPlayMode",
                                                     "kLfoBox1Destination",
                                                     "kLfoBox1Depth",
                                                     "kLfoBox2Destination",
                                                     "kLfoBox2Depth",
                                                     "kLfoBox3Destination",
                                                     "kLfoBox3Depth",
                                                     "kUserWaveTotalStep",
                                                     "kUserWaveSlope",
                                                     "kUserWaveStepValue1",
                                                     "kUserWaveStepValue2",
                                                     "kUserWaveStepValue3",
                                                     "kUserWaveStepValue4",
                                                     "kUserWaveStepValue5",
                                                     "kUserWaveStepValue6",
                                                     "kUserWaveStepValue7",
                                                     "kUserWaveStepValue8",
                                                     "kUserWaveStepValue9",
                                                     "kUserWaveStepValue10",
                                                     "kUserWaveStepValue11",
                                                     "kUserWaveStepValue12",
                                                     "kUserWaveStepValue13",
                                                     "kUserWaveStepValue14",
                                                     "kUserWaveStepValue15",
                                                     "kUserWaveStepValue16",
                                                     "kLfoRandomSpeedDepth"};
// The step values are parameters 73 to 88, kUserWaveStepValueN being 72 + N, and
// kLfoRandomSpeedDepth closes the list at 89. The index builder below has the same 89 in its array
// type, and leafMapRowsOrdered rejects the row if the two lengths part.
static_assert(std::size(kLeafMapVoiceCommonParam8) == 89);

// Parameters 1-6 sit at 0-5 and 7-18 at 7-18; 19-89 at 22-92 (the gaps hold
// values that have no address of their own).
constexpr std::array<UINT16, 89> leafMapVoiceCommonParam8Indices() {
    // Two steps open the gaps. Between n = 6 and n = 7 the result jumps from 5 to 7, so leaf index
    // 6 goes unused, and between n = 18 and n = 19 it jumps from 18 to 22, so 19 to 21 do. Index 6
    // still appears in a twin run, paired with the part's kNoteShift, though no parameter number
    // of block 59 leads to it.
    std::array<UINT16, 89> indices{};
    for (UINT16 n = 1; n <= 89; ++n)
        indices[n - 1] = n <= 6 ? static_cast<UINT16>(n - 1) : n <= 18 ? n : static_cast<UINT16>(n + 3);
    return indices;
}
// A named constant at namespace scope, because the row of block 59 keeps a span into it: a
// temporary array from the function call would be gone while the span still pointed at it.
constexpr std::array<UINT16, 89> kLeafMapVoiceCommonParam8Index = leafMapVoiceCommonParam8Indices();
static_assert(kLeafMapVoiceCommonParam8Index[5] == 5 && kLeafMapVoiceCommonParam8Index[6] == 7 &&
              kLeafMapVoiceCommonParam8Index[17] == 18 && kLeafMapVoiceCommonParam8Index[18] == 22 &&
              kLeafMapVoiceCommonParam8Index[88] == 92);
// The six controller-set sources and destinations, and the three LFO box destinations.
constexpr SINT16 kLeafMapVoiceCommonParam8IndexUsed[] = {36, 39, 42, 45, 48, 51, 37, 40,
                                                         43, 46, 49, 52, 65, 67, 69};

constexpr const char* kLeafMapVoiceInsertionParam8[] = {"kConnectType"};
constexpr const char* kLeafMapVoiceElementParam8[] = {"kElementAssign",
                                                      "kWaveSelect",
                                                      "kElementGroupNumber",
                                                      "kReciveNoteOff",
                                                      "kKeyAssignMode",
                                                      "kAlternateGroup",
                                                      "kPan",
                                                      "kRandomPanDepth",
                                                      "kAlternatePanDepth",
                                                      "kScalingPanDepth",
                                                      "kSaMode",
                                                      "kNoteLimitLow",
                                                      "kNoteLimitHigh",
                                                      "kVelocityLimitLow",
                                                      "kVelocityLimitHigh",
                                                      "kVelocityCrossFade",
                                                      "kKeyOnDelay",
                                                      "kKeyOnDelayTempoSync",
                                                      "kReverbSendLevel",
                                                      "kChorusSendLevel",
                                                      "kInsertionEffectSwitch",
                                                      "kOutputSelect",
                                                      "kControlBox1Sw",
                                                      "kControlBox2Sw",
                                                      "kControlBox3Sw",
                                                      "kControlBox4Sw",
                                                      "kControlBox5Sw",
                                                      "kControlBox6Sw",
                                                      "kLfoBox1Sw",
                                                      "kLfoBox2Sw",
                                                      "kLfoBox3Sw",
                                                      "kKeyOnDelayTempo",
                                                      "kHalfDamperSwitch",
                                                      "kElementLevel",
                                                      "kLevelVelocitySnesitivity",
                                                      "kLevelVelocityOffset",
                                                      "kLevelSensKeyCurve",
                                                      "kAegAttackTime",
                                                      "kAegDecay1Time",
                                                      "kAegDecay2Time",
                                                      "kAegSustainTime",
                                                      "kAegReleaseTime",
                                                      "kAegInitLevel",
                                                      "kAegAttackLevel",
                                                      "kAegDecay1Level",
                                                      "kAegDecay2Level",
                                                      "kAegTimeVelocitySegment",
                                                      "kAegTimeVelocitySensitivity",
                                                      "kAegTimeKeyFollowSensitivity",
                                                      "kAegTimeKeyFollowCenterNote",
                                                      "kLevelScalingBreakPoint1",
                                                      "kLevelScalingBreakPoint2",
                                                      "kLevelScalingBreakPoint3",
                                                      "kLevelScalingBreakPoint4",
                                                      "kLevelScalingOffset1",
                                                      "kLevelScalingOffset2",
                                                      "kLevelScalingOffset3",
                                                      "kLevelScalingOffset4",
                                                      "kLevelKeyFollowSensitivity",
                                                      "kCoarseTune",
                                                      "kFineTune",
                                                      "kPitchVelocitySensitivity",
                                                      "kRandomPitchDepth",
                                                      "kPitchKeyFollowSensitivity",
                                                      "kPitchKeyFollowCenterNote",
                                                      "kPitchFineScalingSensitivity",
                                                      "kPegHoldTime",
                                                      "kPegAttackTime",
                                                      "kPegDecay1Time",
                                                      "kPegDecay2Time",
                                                      "kPegReleaseTime",
                                                      "kPegHoldLevel",
                                                      "kPegAttackLevel",
                                                      "kPegDecay1Level",
                                                      "kPegDecay2Level",
                                                      "kPegReleaseLevel",
                                                      "kPegDepth",
                                                      "kPegTimeVelocitySegment",
                                                      "kPegTimeVelocitySensitivity",
                                                      "kPegLevelVelocitySensitivity",
                                                      "kPegLevelSensVelocityCurve",
                                                      "kPegTimeKeyFollowSensitivity",
                                                      "kPegTimeKeyFollowCenterNote",
                                                      "kFilterType",
                                                      "kFilterCutoffFrequency",
                                                      "kFilterCutoffVelocitySensitivity",
                                                      "kFilterResonance",
                                                      "kFilterResonanceVelocitySensitivity",
                                                      "kHpfCutoffFrequency",
                                                      "kDistance",
                                                      "kFilterGain",
                                                      "kFegHoldTime",
                                                      "kFegAttackTime",
                                                      "kFegDecay1Time",
                                                      "kFegDecay2Time",
                                                      "kFegReleaseTime",
                                                      "kFegHoldLevel",
                                                      "kFegAttackLevel",
                                                      "kFegDecay1Level",
                                                      "kFegDecay2Level",
                                                      "kFegReleaseLevel",
                                                      "kFegDepth",
                                                      "kFegTimeVelocitySegment",
                                                      "kFegTimeVelocitySensitivity",
                                                      "kFegLevelVelocitySensitivity",
                                                      "kFegLevelVelocityCurbe",
                                                      "kFegTimeKeyFollowSensitivity",
                                                      "kFegTimeKeyFollowCenterNote",
                                                      "kFilterCutoffScalingBreakPoint1",
                                                      "kFilterCutoffScalingBreakPoint2",
                                                      "kFilterCutoffScalingBreakPoint3",
                                                      "kFilterCutoffScalingBreakPoint4",
                                                      "kFilterCutoffScalingOffset1",
                                                      "kFilterCutoffScalingOffset2",
                                                      "kFilterCutoffScalingOffset3",
                                                      "kFilterCutoffScalingOffset4",
                                                      "kFilterCutoffKeyFollowSensitivity",
                                                      "kHpfCutoffKeyFollowSensitivity",
                                                      "kEqType",
                                                      "kEqResonance",
                                                      "kEq1Frequency",
                                                      "kEq1Gain",
                                                      "kEq2Frequency",
                                                      "kEq2Gain",
                                                      "kLfoWave",
                                                      "kLfoKeyOnSync",
                                                      "kLfoKeyOnDelayTime",
                                                      "kLfoSpeed",
                                                      "kLfoAmodDepth",
                                                      "kLfoPmodDepth",
                                                      "kLfoFmodDepth",
                                                      "kLfoFadeInTime",
                                                      "kCommonLfoPhaseOffset",
                                                      "kCommonLfoBox1DepthRatio",
                                                      "kCommonLfoBox2DepthRatio",
                                                      "kCommonLfoBox3DepthRatio"};
// These 136 names serve all 73 copies of block 63 in 16 parts, so one extra line here would add 73
// × 16 = 1168 to the address total and fail that check too.
static_assert(std::size(kLeafMapVoiceElementParam8) == 136);
// 22 is kOutputSelect and 84 is kFilterType. Both apply to each copy, blocks 63 to 135, because a
// copy has no row of its own.
constexpr SINT16 kLeafMapVoiceElementParam8IndexUsed[] = {22, 84};
// Parameter 2, kWaveSelect, is listed here and parameter 1, kWaveNumber, in the list for block
// 136, so both halves of an element's wave choice carry the same mark.
constexpr SINT16 kLeafMapVoiceElementParam8ForceUpdate[] = {2};
constexpr const char* kLeafMapVoiceElementParam16[] = {"kWaveNumber"};
constexpr SINT16 kLeafMapVoiceElementParam16ForceUpdate[] = {1};
constexpr const char* kLeafMapVoiceAuditionParam8[] = {"kNoteShift", "kVelocityShift"};
constexpr const char* kLeafMapVoiceAuditionParam16[] = {"kPhraseNumber"};

// ---- Inside values ----------------------------------------------------------------------

constexpr const char* kLeafMapLevelMeter[] = {"kLevelMeter"};
constexpr LeafMapInside kLeafMapMasterMeterInside[] = {{0, 65535, 0, 1}};
constexpr LeafMapInside kLeafMapInsertionMeterInside[] = {{0, 65535, 0, 16}};
constexpr const char* kLeafMapEditFlag[] = {"kAll", "kGlobal", "kMulti", "kVoice"};
// Entries pair with the names above by position, so kVoice, the fourth name, takes the one entry
// that ends in 16. leafMapRowsOrdered compares the lengths, which catches a missing entry but not
// a reordered one.
constexpr LeafMapInside kLeafMapEditFlagInside[] = {{0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 16}};
constexpr const char* kLeafMapEditorState[] = {"kMode",
                                               "kModeOnHardwareSide",
                                               "kOnline",
                                               "kTempoInternalExternal",
                                               "kSelectTab",
                                               "kSelectPartBar",
                                               "kSelectAudioInputPartBar",
                                               "kSelectPart",
                                               "kSelectAudioInputPart",
                                               "kSelectElement",
                                               "kInitialized",
                                               "kSelectQuickSetup",
                                               "kSelectAudioSetup",
                                               "kMicroTuningNumber",
                                               "kVoiceChange"};
// The entries follow the order of the names, five to a line. The second number for kSelectElement
// is 72 and for kMicroTuningNumber 7, the highest values that selectElementValueName and
// microTuningNumberValueName have texts for; keep each pair equal when one of them changes.
constexpr LeafMapInside kLeafMapEditorStateInside[] = {
    {0, 6, 5, 1}, {0, 6, 5, 1}, {0, 2, 0, 1},  {0, 1, 0, 1}, {0, 1, 0, 1},
    {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 15, 0, 1}, {0, 1, 0, 1}, {0, 72, 0, 1},
    {0, 1, 0, 1}, {0, 3, 0, 1}, {0, 3, 0, 1},  {0, 7, 0, 1}, {0, 1, 0, 16}};
static_assert(std::size(kLeafMapEditorState) == 15 && std::size(kLeafMapEditorStateInside) == 15);

using LS = LeafSource;
using Names = std::span<const char* const>;
using Numbers = std::span<const SINT16>;
using Indices = std::span<const UINT16>;
using Insides = std::span<const LeafMapInside>;

// A block whose parameters are 1 to n at leaf indices 0 to n - 1.
constexpr LeafMapBlock leafMapPlain(SINT16 block, const char* name, UINT8 copies, UINT8 parts, LS source,
                                    Names parameters, Numbers indexUsed = {}, Numbers forceUpdate = {}) {
    // The three empty spans are numbers, leafIndices and inside. Without them the row counts
    // plainly: position i is parameter i + 1 at leaf index i, so kPan of block 47, at position 12,
    // is parameter 13 with index 12. Initialisation goes by position, so a field added to the
    // middle of LeafMapBlock has to be fitted into each builder too.
    return LeafMapBlock{block, name, copies, parts, source,    parameters,
                        {},    {},   {},     0,     indexUsed, forceUpdate};
}

// For blocks whose leaf indices have gaps, repeat or run out of order. The parameters are still
// numbered from 1 without gaps; only the index comes from the array. Copies are fixed at 1 and
// there is no forced-update argument, as none of the rows built with it has either; a row that
// does needs another builder or has to be written out in full like block 37.
constexpr LeafMapBlock leafMapIndexed(SINT16 block, const char* name, UINT8 parts, LS source,
                                      Names parameters, Indices leafIndices, Numbers indexUsed = {}) {
    return LeafMapBlock{block, name, 1, parts, source, parameters, {}, leafIndices, {}, 0, indexUsed, {}};
}

// Builds the four effect rows, which differ only in number, name, copies, parts and source. The
// names and the type parameter 3 are the same for each, so kTypeIndex can be recognised from the
// row without comparing names. Rows from the other builders hold 0 there, which matches no
// parameter, as counting starts at 1.
constexpr LeafMapBlock leafMapEffect(SINT16 block, const char* name, UINT8 copies, UINT8 parts, LS source) {
    return LeafMapBlock{
        block, name, copies, parts, source, kLeafMapEffectParam16, {}, {}, {}, kLeafMapEffectTypeParameter,
        {},    {}};
}

// LS::Inside marks a block without leaf indices, and both index lookups at the end of the file
// turn such rows away. The inside span must have one entry for each parameter name, which
// leafMapRowsOrdered checks.
constexpr LeafMapBlock leafMapInside(SINT16 block, const char* name, UINT8 copies, Names parameters,
                                     Insides inside) {
    return LeafMapBlock{block, name, copies, 1, LS::Inside, parameters, {}, {}, inside, 0, {}, {}};
}

} // namespace

// In block-number order.
constexpr LeafMapBlock leafMapBlocks[kLeafMapBlockSum] = {
    leafMapIndexed(1, "kSystemParam8", 1, LS::SystemParam8, kLeafMapSystemParam8, kLeafMapSystemParam8Index,
                   kLeafMapSystemParam8IndexUsed),
    leafMapPlain(2, "kSystemParam16", 1, 1, LS::SystemParam16, kLeafMapSystemParam16),
    leafMapPlain(3, "kSystemSeqParam8", 1, 1, LS::SystemSequencer, kLeafMapSystemSeqParam8),
    leafMapIndexed(4, "kSystemVoicePartParam8", 16, LS::AdditionalVoicePart, kLeafMapSystemVoicePartParam8,
                   kLeafMapSystemVoicePartParam8Index),
    leafMapPlain(5, "kSystemQuickSetup", 3, 1, LS::SystemQuickSetupName, kLeafMapName),
    leafMapPlain(8, "kSystemQuickSetupParam8", 3, 1, LS::SystemQuickSetupParam8,
                 kLeafMapSystemQuickSetupParam8),
    leafMapPlain(11, "kAuditionParam8", 1, 1, LS::AdditionalAudition, kLeafMapAuditionParam8),
    leafMapPlain(13, "kEfBypassSwitchParam8", 1, 1, LS::AdditionalEfBypass, kLeafMapEfBypassSwitchParam8),
    leafMapPlain(14, "kAssignableSwitchParam8", 1, 16, LS::AdditionalAssignSwitchPart,
                 kLeafMapAssignableSwitchParam8),
    leafMapIndexed(15, "kPartSoloParam8", 1, LS::AdditionalMulti, kLeafMapPartSoloParam8,
                   kLeafMapPartSoloParam8Index),
    leafMapPlain(16, "kPartMuteParam8", 1, 16, LS::AdditionalMultiPart, kLeafMapPartMuteParam8),
    leafMapPlain(18, "kSystemMicroTuning", 8, 1, LS::SystemMicroTuningName, kLeafMapName),
    leafMapPlain(26, "kSystemMicroTuningParam8", 8, 1, LS::SystemMicroTuningParam8,
                 kLeafMapSystemMicroTuningParam8),
    leafMapPlain(36, "kMultiCommonName", 1, 1, LS::MultiName, kLeafMapName),
    LeafMapBlock{37,
                 "kMultiCommonParam8",
                 1,
                 1,
                 LS::MultiCommon,
                 kLeafMapMultiCommonParam8,
                 kLeafMapMultiCommonParam8Number,
                 {},
                 {},
                 0,
                 {},
                 {}},
    leafMapPlain(38, "kMultiReverbParam8", 1, 1, LS::MultiReverb8, kLeafMapMultiReverbParam8),
    leafMapEffect(39, "kMultiReverbParam16", 1, 1, LS::MultiReverb16),
    leafMapPlain(40, "kMultiChorusParam8", 1, 1, LS::MultiChorus8, kLeafMapMultiChorusParam8),
    leafMapEffect(41, "kMultiChorusParam16", 1, 1, LS::MultiChorus16),
    leafMapPlain(42, "kMultiMasterEqParam8", 1, 1, LS::MultiMasterEq, kLeafMapMultiMasterEqParam8),
    leafMapPlain(43, "kMultiMasterEffectParam8", 1, 1, LS::MultiMasterEffect8,
                 kLeafMapMultiMasterEffectParam8),
    leafMapEffect(44, "kMultiMasterEffectParam16", 1, 1, LS::MultiMasterEffect16),
    leafMapPlain(45, "kMultiPartVoice", 1, 16, LS::MultiPartVoice, kLeafMapMultiPartVoice, {},
                 kLeafMapMultiPartVoiceForceUpdate),
    leafMapPlain(46, "kMultiPartEqParam8", 1, 16, LS::MultiPartEq, kLeafMapMultiPartEqParam8),
    leafMapPlain(47, "kMultiPartParam8", 1, 16, LS::MultiPart, kLeafMapMultiPartParam8,
                 kLeafMapMultiPartParam8IndexUsed),
    leafMapPlain(48, "kMultiAudioInputPartParam8", 1, 2, LS::MultiAudioInputPart,
                 kLeafMapMultiAudioInputPartParam8, kLeafMapMultiAudioInputPartParam8IndexUsed),
    leafMapPlain(51, "kArpeggioCommonParam8", 1, 1, LS::ArpeggioCommon8, kLeafMapArpeggioCommonParam8),
    leafMapPlain(52, "kArpeggioCommonParam16", 1, 1, LS::ArpeggioCommon16, kLeafMapArpeggioCommonParam16),
    leafMapPlain(53, "kArpeggioPartParam8", 1, 16, LS::ArpeggioPart8, kLeafMapArpeggioPartParam8),
    leafMapPlain(54, "kArpeggioPartParam16", 1, 16, LS::ArpeggioPart16, kLeafMapArpeggioPartParam16, {},
                 kLeafMapArpeggioPartParam16ForceUpdate),
    leafMapPlain(55, "kArpeggioCommonFlagParam8", 1, 1, LS::ArpeggioCommonFlag,
                 kLeafMapArpeggioCommonFlagParam8),
    leafMapPlain(56, "kArpeggioPartFlagParam8", 1, 16, LS::ArpeggioPartFlag, kLeafMapArpeggioPartFlagParam8),
    leafMapIndexed(58, "kVoiceCommon", 16, LS::VoiceCommon, kLeafMapVoiceCommon, kLeafMapVoiceCommonIndex),
    leafMapIndexed(59, "kVoiceCommonParam8", 16, LS::VoiceCommonParam8, kLeafMapVoiceCommonParam8,
                   kLeafMapVoiceCommonParam8Index, kLeafMapVoiceCommonParam8IndexUsed),
    leafMapPlain(60, "kVoiceInsertionParam8", 1, 16, LS::VoiceInsertion, kLeafMapVoiceInsertionParam8),
    leafMapEffect(61, "kVoiceInsertionBlockParam16", 2, 16, LS::VoiceInsertionBlock),
    leafMapPlain(63, "kVoiceElementParam8", 73, 16, LS::VoiceElement8, kLeafMapVoiceElementParam8,
                 kLeafMapVoiceElementParam8IndexUsed, kLeafMapVoiceElementParam8ForceUpdate),
    leafMapPlain(136, "kVoiceElementParam16", 73, 16, LS::VoiceElement16, kLeafMapVoiceElementParam16, {},
                 kLeafMapVoiceElementParam16ForceUpdate),
    leafMapPlain(209, "kVoiceAuditionParam8", 1, 16, LS::VoiceAudition8, kLeafMapVoiceAuditionParam8),
    leafMapPlain(210, "kVoiceAuditionParam16", 1, 16, LS::VoiceAudition16, kLeafMapVoiceAuditionParam16),
    leafMapInside(212, "kMultiMasterEffectMeter", 1, kLeafMapLevelMeter, kLeafMapMasterMeterInside),
    leafMapInside(213, "kVoiceInsertionBlockMeter", 2, kLeafMapLevelMeter, kLeafMapInsertionMeterInside),
    leafMapInside(215, "kEditFlag", 1, kLeafMapEditFlag, kLeafMapEditFlagInside),
    leafMapInside(216, "kEditorState", 1, kLeafMapEditorState, kLeafMapEditorStateInside),
};

namespace {

// Adds up one address for each parameter, copy and part. partsOf is asked for each parameter, not
// once for each row, so the part count may differ inside a row. Block 63 alone gives 136
// parameters × 73 copies × 16 parts = 158848, too large for 16 bits, so the sum is a UINT32.
constexpr UINT32 leafMapCountAddresses() {
    UINT32 sum = 0;
    for (const LeafMapBlock& row : leafMapBlocks)
        for (std::size_t i = 0; i < row.parameterSum(); ++i)
            sum += UINT32(row.copies) * row.partsOf(i);
    return sum;
}
// Ties the table to its published total: adding a row, a name or a copy changes the sum and stops
// the build until kLeafMapAddressSum is set to match.
static_assert(leafMapCountAddresses() == kLeafMapAddressSum);

// Rows ascend, copies never overlap the next row, and the blocks stay inside 1 to 216.
constexpr bool leafMapRowsOrdered() {
    // Walks the rows once and returns false at the first broken rule, so with the static_assert
    // such a table does not compile. Numbers between rows may stay free: block 8 with 3 copies
    // ends at 10, the next row is 11, and 12 belongs to no row.
    for (std::size_t r = 0; r < kLeafMapBlockSum; ++r) {
        const LeafMapBlock& row = leafMapBlocks[r];
        if (row.block < 1 || row.lastBlock() > 216) return false;
        // lastBlock counts the copies, so block 61 with 2 copies ends at 62 and must stay below
        // 63. Equality fails too, since findLeafMapBlock would return only the earlier row for a
        // shared number. The test of r + 1 keeps the last row from reading past the array.
        if (r + 1 < kLeafMapBlockSum && row.lastBlock() >= leafMapBlocks[r + 1].block) return false;
        // An empty optional span means the row does without that table; a filled one needs exactly
        // one entry for each name, because the three are matched to the names by position. Blocks
        // 37, 59 and 215, for example, fill numbers, leafIndices and inside in turn.
        if (!row.numbers.empty() && row.numbers.size() != row.parameterSum()) return false;
        if (!row.leafIndices.empty() && row.leafIndices.size() != row.parameterSum()) return false;
        if (!row.inside.empty() && row.inside.size() != row.parameterSum()) return false;
    }
    return true;
}
static_assert(leafMapRowsOrdered());

// Finds a row by its first block number only, so leafMapRow(64) does not find the row of block 63.
// It serves the static_assert below; findLeafMapBlock is the lookup that understands copies.
constexpr const LeafMapBlock& leafMapRow(SINT16 block) {
    for (const LeafMapBlock& row : leafMapBlocks)
        if (row.block == block) return row;
    // A reference must be returned, so an unknown number falls back to the row of block 1. The
    // assert below still fails in that case, because that row ends at block 1, which is none of
    // the expected numbers.
    return leafMapBlocks[0];
}
// Pins the two element blocks: 63 + 73 - 1 = 135 and 136 + 73 - 1 = 208, followed at once by 209.
// The 8-bit block of an element and its 16-bit block are therefore 73 apart; 64 and 137 belong
// together as copy 1.
static_assert(leafMapRow(63).lastBlock() == 135 && leafMapRow(136).lastBlock() == 208 &&
              leafMapRow(209).block == 209);

} // namespace

// Voice-mode twins, in the order the pass pairs them.
constexpr LeafMapTwinRun leafMapTwinRuns[kLeafMapTwinRunSum] = {
    // Knob function and the two assignable knobs: part 0's voice.
    {37, 3, 1, 1, 59, 5, LS::Inside, 0},
    {37, 27, 2, 1, 59, 17, LS::Inside, 0},
    {42, 1, 18, 1, 0, 0, LS::SystemMasterEq, 0},
    {43, 1, 1, 1, 0, 0, LS::SystemMasterEffect8, 0},
    {44, 1, 21, 1, 0, 0, LS::SystemMasterEffect16, 0},
    // Part 0's settings that a voice keeps itself in voice mode.
    {47, 3, 1, 1, 59, 22, LS::Inside, 0},
    {47, 8, 2, 1, 59, 25, LS::Inside, 0},
    {47, 12, 1, 1, 59, 20, LS::Inside, 0},
    {47, 13, 1, 1, 59, 6, LS::Inside, 0},
    {47, 15, 2, 1, 59, 32, LS::Inside, 0},
    {47, 18, 1, 1, 0, 0, LS::VoiceCommonParam8, 6},
    {47, 21, 2, 1, 59, 28, LS::Inside, 0},
    {47, 23, 1, 1, 59, 27, LS::Inside, 0},
    {47, 44, 6, 1, 59, 7, LS::Inside, 0},
    {47, 51, 4, 1, 59, 13, LS::Inside, 0},
    {48, 1, 7, 2, 0, 0, LS::SystemAudioInputPart, 0},
    {51, 1, 1, 1, 53, 1, LS::Inside, 0},
    {53, 2, 2, 1, 0, 0, LS::SystemParam8, 31},
};

namespace {

// Counts pairs: a run covers count parameters in each of its parts. The runs of 18, 21 and 7 × 2 =
// 14 give 53, and the other fifteen add 28, so the total is 81.
constexpr UINT32 leafMapCountTwins() {
    UINT32 sum = 0;
    for (const LeafMapTwinRun& run : leafMapTwinRuns)
        sum += UINT32(run.count) * run.parts;
    return sum;
}
// A run lengthened by one parameter changes this sum, so kLeafMapTwinSum has to be updated with
// it. The check sees totals only: it does not show whether a run still points at the parameters it
// was written for after a name list has been reordered.
static_assert(leafMapCountTwins() == kLeafMapTwinSum);

// ---- Value names --------------------------------------------------------------------------

constexpr const char kLeafMapNoteNames[12][3] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                                 "F#", "G ", "G#", "A ", "A#", "B "};
// The values 0 to 72 are six octaves and the C above them; the limit sizes the text array and
// bounds selectElementValueName. The octave is written as a single digit, so the limit could grow
// to 119 at most before '0' + v / 12 leaves the digits.
constexpr SINT32 kLeafMapSelectElementMax = 72;
constexpr SINT32 kLeafMapMicroTuningMax = 7;

// "%s %d" of note name and octave: five characters and the zero.
using LeafMapNoteText = std::array<char, 6>;

constexpr std::array<LeafMapNoteText, kLeafMapSelectElementMax + 1> leafMapNoteTexts() {
    std::array<LeafMapNoteText, kLeafMapSelectElementMax + 1> texts{};
    // v % 12 picks the note and v / 12 the octave. For v = 13 that is 1 and 1, giving "C# 1"; for
    // v = 72 it is 0 and 6, giving C, two spaces and 6, since the name of a natural note is padded
    // to two characters.
    for (SINT32 v = 0; v <= kLeafMapSelectElementMax; ++v) {
        texts[v][0] = kLeafMapNoteNames[v % 12][0];
        texts[v][1] = kLeafMapNoteNames[v % 12][1];
        texts[v][2] = ' ';
        texts[v][3] = static_cast<char>('0' + v / 12);
        texts[v][4] = '\0';
    }
    return texts;
}
// Lives as long as the program, so the pointers that selectElementValueName hands out stay valid
// and callers have nothing to free.
constexpr std::array<LeafMapNoteText, kLeafMapSelectElementMax + 1> kLeafMapNoteTexts = leafMapNoteTexts();
static_assert(kLeafMapNoteTexts[13][1] == '#' && kLeafMapNoteTexts[72][3] == '6');

// The shown number is one more than the value: value 0 reads 1 and value 7 reads 8.
constexpr const char* kLeafMapMicroTuningTexts[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
static_assert(std::size(kLeafMapMicroTuningTexts) == kLeafMapMicroTuningMax + 1);

} // namespace

// The range test covers both ends because value is signed; a negative one would index before the
// array. Out-of-range values such as 73 get a string literal, not null, so the result can be used
// as a C string without a null test.
const char* selectElementValueName(SINT32 value) {
    if (value < 0 || value > kLeafMapSelectElementMax) return "";
    return kLeafMapNoteTexts[value].data();
}

// Works like selectElementValueName for the range 0 to 7, with value 2 giving the text 3.
const char* microTuningNumberValueName(SINT32 value) {
    if (value < 0 || value > kLeafMapMicroTuningMax) return "";
    return kLeafMapMicroTuningTexts[value];
}

// ---- Lookups ----------------------------------------------------------------------------------

const LeafMapBlock* findLeafMapBlock(SINT16 block, int* copy) {
    // Scans the rows in order and stops at the first whose range from block to lastBlock holds the
    // number. leafMapRowsOrdered has proved that the ranges do not overlap, so no later row could
    // match as well.
    for (const LeafMapBlock& row : leafMapBlocks) {
        if (block < row.block || block > row.lastBlock()) continue;
        // Tells the caller which copy was meant, counted from 0: block 6 lies in the row that
        // starts at 5, so the copy is 1, and block 135 in the row of 63 gives 72. A caller that
        // does not need it passes null. On a failed lookup the caller's variable keeps its old
        // value.
        if (copy) *copy = block - row.block;
        return &row;
    }
    // Reached for numbers below 1 or above 216 and for the free numbers between rows, such as 12,
    // 17 or 57.
    return nullptr;
}

// Matches the full block name, case included, and returns the row for its first block. Copies
// share one name, so the caller adds the copy number itself: the row kSystemQuickSetupParam8
// stands for blocks 8, 9 and 10.
const LeafMapBlock* findLeafMapBlock(const char* name) {
    if (!name) return nullptr;
    for (const LeafMapBlock& row : leafMapBlocks)
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

// Resolves the block to its row, the parameter number to a position, and the position to a name.
// Copies answer like their first block, so blocks 63 and 100 give the same names. Null means an
// unknown block or a parameter number the row does not have, for example 4 in block 37, whose
// numbers are 3, 27 and 28.
const char* leafMapParameterName(SINT16 block, SINT16 parameter) {
    const LeafMapBlock* row = findLeafMapBlock(block);
    if (!row) return nullptr;
    const int position = row->position(parameter);
    // A negative position marks a number that is not in the row; the test has to come before the
    // cast, which would turn -1 into a huge index.
    return position < 0 ? nullptr : row->parameters[static_cast<std::size_t>(position)];
}

// The reverse of leafMapLeafIndex, from leaf index to name. In block 1, index 16 gives
// kReceiveTransmitBankSelect; index 7 lies in a gap and gives null.
const char* leafMapParameterNameOfLeafIndex(SINT16 block, UINT32 leafIndex) {
    const LeafMapBlock* row = findLeafMapBlock(block);
    if (!row || row->source == LeafSource::Inside) return nullptr;
    // The two leaves of the voice common block share index 0: the index alone
    // names neither.
    if (row->source == LeafSource::VoiceCommon) return nullptr;
    // Compares the index of each parameter, since an index cannot serve as a position: in block 4,
    // index 3 belongs to position 1. The first match is the answer, which is clear only while the
    // indices of a row are distinct.
    for (std::size_t i = 0; i < row->parameterSum(); ++i)
        if (row->leafIndex(i) == leafIndex) return row->parameters[i];
    return nullptr;
}

// Gives the leaf index for a parameter number; index is written only when the result is true, so a
// caller must test the result first. Unlike the lookup by index it accepts the voice common block
// 58, where both parameters yield 0, as going from number to index is not ambiguous.
bool leafMapLeafIndex(SINT16 block, SINT16 parameter, UINT32& index) {
    const LeafMapBlock* row = findLeafMapBlock(block);
    if (!row || row->source == LeafSource::Inside) return false;
    const int position = row->position(parameter);
    if (position < 0) return false;
    // For block 59 and parameter 19 the position is 18 and the index 22. The copy plays no part:
    // blocks 63 and 64 give the same index for the same parameter, and the caller has to keep the
    // copies apart.
    index = row->leafIndex(static_cast<std::size_t>(position));
    return true;
}

} // namespace Vorn_LeafMaps
