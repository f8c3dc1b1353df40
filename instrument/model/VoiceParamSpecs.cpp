/*
 * Defines the ranges, initial values and value-name lists of the voice parameters and publishes
 * them as constant tables, one array per block and voice type. Each block is written once, as rows
 * that pair a normal with a drum definition; variant() splits the pairs into plain entry arrays
 * and listSums() draws the matching list lengths. The compiler evaluates all of it, and static
 * assertions check the ranges before the exported tables at the end take pointers to the finished
 * arrays. A row's position is its parameter index, so inserting or moving a row changes what the
 * later indexes select.
 */
#include "instrument/model/VoiceParamSpecs.h"

#include "instrument/model/ValueStrings.h"
#include "instrument/model/VoiceValueStrings.h"

namespace CMA_tollan {

namespace {

// One row with the length of its value-name list beside it.
template <class T> struct Row {
    // The part that variant() copies into the published arrays.
    ParamSpecEntry<T> entry;
    // 0 when the row has no list. It is kept beside the entry because the entry holds a bare
    // pointer to the list, which cannot tell its own length.
    UINT32 listSum;
};

// A used row: value count maximum - minimum + 1.
template <class T = UINT8> constexpr Row<T> row(char const* name, T minimum, T maximum, T center, T initial) {
    // The entry takes the maximum before the minimum, although the arguments come low to high. A
    // full byte range of 0 to 255 gives a count of 256, which no longer fits in eight bits, hence
    // the 32-bit arithmetic. Pan, with 1 to 127, gives 127.
    return {{name, static_cast<UINT32>(maximum) - minimum + 1, maximum, minimum, center, initial, nullptr}, 0};
}
// The form for a parameter with value names. L comes from the array's type and data() takes only
// an address, so the texts of a list defined in another source file need not be visible here. The
// value count and L are independent: Pan allows 127 values while its list holds 129 names, because
// a name is found by the value itself and not by its distance from the minimum.
template <class T = UINT8, std::size_t L>
constexpr Row<T> row(char const* name, T minimum, T maximum, T center, T initial,
                     std::array<char const*, L> const& list) {
    return {{name, static_cast<UINT32>(maximum) - minimum + 1, maximum, minimum, center, initial, list.data()},
            static_cast<UINT32>(L)};
}
// An index the variant does not use.
template <class T = UINT8> constexpr Row<T> unused() { return {{"--", 0, 0, 0, 0, 0, nullptr}, 0}; }

// One parameter index as seen by the two voice types. Both halves are always present, which keeps
// the normal and drum arrays equally long and lets one index serve both.
template <class T> struct Pair {
    Row<T> normal;
    Row<T> drum;
};
// For a parameter whose definition does not depend on the voice type; both halves are copies of
// one row.
template <class T> constexpr Pair<T> same(Row<T> r) { return {r, r}; }
// The drum half becomes the "--" row with a count of 0, so the indexes after it do not shift. Note
// Shift at index 6 is such a row: a drum voice has nothing there, yet AEG Attack Time stays at
// index 7 for both.
template <class T> constexpr Pair<T> normalOnly(Row<T> r) { return {r, unused<T>()}; }
// The mirror case: Ins-EF Reverb Send Level at index 37 exists for a drum voice and is a "--" row
// for a normal one.
template <class T> constexpr Pair<T> drumOnly(Row<T> r) { return {unused<T>(), r}; }
// For an index that both voice types use with a different name, range, initial value or list.
// Number of Element, for example, ends at 8 for a normal voice and at 73 for a drum voice.
template <class T> constexpr Pair<T> both(Row<T> n, Row<T> d) { return {n, d}; }

// Picks one half of each pair and keeps its position. N is deduced from the row array, so the
// result cannot differ in length from its source. Only the entry is copied; the list length has to
// be fetched through listSums() with the same drum flag.
template <class T, std::size_t N> constexpr std::array<ParamSpecEntry<T>, N> variant(Pair<T> const (&rows)[N], bool drum) {
    // The empty braces give the array a value before the loop fills it, which constant evaluation
    // requires before C++20.
    std::array<ParamSpecEntry<T>, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = drum ? rows[i].drum.entry : rows[i].normal.entry;
    return out;
}
// Makes the same selection as variant(), so element i of both results describes the same row.
// Unused rows and rows without a list give 0.
template <class T, std::size_t N> constexpr std::array<UINT32, N> listSums(Pair<T> const (&rows)[N], bool drum) {
    std::array<UINT32, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = drum ? rows[i].drum.listSum : rows[i].normal.listSum;
    return out;
}

using R8 = Row<UINT8>;

// Fixes the type to UINT8. The row tables pass plain integer literals, and row() called without an
// explicit type would deduce int from them instead of using its default.
constexpr R8 r8(char const* n, UINT8 lo, UINT8 hi, UINT8 c, UINT8 i) { return row<UINT8>(n, lo, hi, c, i); }
template <std::size_t L>
constexpr R8 r8(char const* n, UINT8 lo, UINT8 hi, UINT8 c, UINT8 i, std::array<char const*, L> const& list) {
    return row<UINT8>(n, lo, hi, c, i, list);
}
// The limits stay arguments because a switch may be held at one value: Rcv Note Off runs from 1 to
// 1 for a normal voice, which gives a count of 1.
constexpr R8 offOnRow(char const* n, UINT8 lo, UINT8 hi, UINT8 c, UINT8 i) {
    return r8(n, lo, hi, c, i, OffOnSwitchStrings);
}
// The list names value v as v - 64, so 0 shows as "-64", 64 as "+0" and 127 as "+63". Its last
// name, "+64" at index 128, lies beyond the ranges used here.
constexpr R8 v64Row(char const* n, UINT8 lo, UINT8 hi, UINT8 c, UINT8 i) {
    return r8(n, lo, hi, c, i, Value64Strings);
}
// Value 64 shows as "C". A lower limit of 1, as in Pan, makes the range symmetrical, from "L63" to
// "R63"; Alternate Pan Depth starts at 0 and so also reaches "L64".
constexpr R8 panRow(char const* n, UINT8 lo, UINT8 hi, UINT8 c, UINT8 i) {
    return r8(n, lo, hi, c, i, PanValueStrings);
}
// 0-127 centred at 64 shown as +/-64: the common envelope and knob offsets.
constexpr R8 offset64(char const* n) { return v64Row(n, 0, 127, 64, 64); }
// The LFO step values: 0-127, centre 0, initial 64, shown as +/-64.
constexpr R8 userStep(char const* n) { return v64Row(n, 0, 127, 0, 64); }

// Replaces the computed count and leaves the range and the list length alone; r is a copy, so the
// caller's row is unchanged. LFO TEMPO SPEED runs from 5 to 24, which row() counts as 20 values,
// and is given 25 instead, the number of values from 0 to 24.
constexpr R8 withSum(R8 r, UINT32 sum) {
    r.entry.sum = sum;
    return r;
}

using P8 = Pair<UINT8>;

// The bound has to match the number of rows. One row too many does not compile, but one too few
// leaves a zero-filled pair at the end, which rowsAreSound() passes over because its count is 0.
// Each use of CMA_CONTROLLER_SET adds three rows, source, destination and depth, so the six sets
// fill indexes 39 to 56. The second macro argument is the initial source; the other values are the
// same for each set.
constexpr P8 commonRows[voiceCommonParam8SpecSum] = {
    both(r8("Voice Category 1(Main)", 0, 16, 0, 16), r8("Voice Category 1(Main)", 0, 16, 0, 12)),
    same(r8("Voice Category 1(Sub)", 0, 5, 0, 0)),
    both(r8("Voice Category 2(Main)", 0, 16, 0, 16), r8("Voice Category 2(Main)", 0, 16, 0, 12)),
    same(r8("Voice Category 2(Sub)", 0, 5, 0, 0)),
    same(r8("Knob Function Select", 0, 3, 0, 0, KnobFunctionSelectStrings)),
    same(panRow("Pan", 1, 127, 64, 64)),
    normalOnly(v64Row("Note Shift", 40, 88, 64, 64)),
    same(offset64("AEG Attack Time")),
    same(offset64("AEG Decay Time")),
    normalOnly(offset64("AEG Sustain Level")),
    normalOnly(offset64("AEG Release Time")),
    normalOnly(offset64("FEG Attack Time")),
    normalOnly(offset64("FEG Decay Time")),
    normalOnly(offset64("FEG Release Time")),
    normalOnly(offset64("FEG Depth")),
    same(offset64("Cutoff Frequency")),
    same(offset64("Resonance")),
    same(offset64("Assignable Knob 1 Value")),
    same(offset64("Assignable Knob 2 Value")),
    same(r8("reserved : Assignable Switch 1 Mode", 0, 1, 0, 0, AssignableSwitchModeStrings)),
    same(r8("reserved : Assignable Switch 2 Mode", 0, 1, 0, 0, AssignableSwitchModeStrings)),
    same(r8("reserved : RB Mode", 0, 1, 0, 1, HoldResetSwitchStrings)),
    both(r8("Number of Element", 0, 8, 0, 8), r8("Number of Element", 0, 73, 0, 73)),
    same(r8("Volume", 0, 127, 0, 127)),
    normalOnly(r8("Same Note Number Key On Assign", 0, 1, 0, 1, KeyOnAssignStrings)),
    normalOnly(r8("Mono/Poly Mode", 0, 1, 0, 1, MonoPolyModeStrings)),
    normalOnly(r8("Micro Tuning Scale", 0, 20, 0, 0, MicroTuningScaleStrings)),
    normalOnly(r8("Micro Tuning Root", 0, 11, 0, 0, MicroTuningRootStrings)),
    same(r8("Pitch Bend Range Upper", 16, 88, 64, 66, SemitonesWithUnitStrings)),
    same(r8("Pitch Bend Range Lower", 16, 88, 64, 62, SemitonesWithUnitStrings)),
    normalOnly(r8("Portamento Mode", 0, 1, 0, 1, PortamentoModeStrings)),
    normalOnly(offOnRow("Portamento Switch", 0, 1, 0, 0)),
    normalOnly(r8("Portamento Time", 0, 127, 0, 64)),
    normalOnly(r8("Portamento Time Mode", 0, 3, 0, 0, PortamentoTimeModeStrings)),
    normalOnly(r8("Legato Slope", 0, 7, 0, 0)),
    same(r8("Reverb Send", 0, 127, 0, 12)),
    same(r8("Chorus Send", 0, 127, 0, 0)),
    drumOnly(r8("Ins-EF Reverb Send Level", 0, 127, 0, 0)),
    drumOnly(r8("Ins-EF Chorus Send Level", 0, 127, 0, 0)),
#define CMA_CONTROLLER_SET(N, SOURCE_INITIAL)                                                                          \
    same(r8("Controller Set" #N " Source", 0, 14, 0, SOURCE_INITIAL, ControllerSetSourceStrings)),                     \
        both(r8("Controller Set" #N " Destination", 0, 101, 0, 0, ControllerSetDstForNormalStrings),                   \
             r8("Controller Set" #N " Destination", 0, 67, 0, 0, ControllerSetDstForDrumStrings)),                     \
        same(offset64("Controller Set" #N " Depth"))
    CMA_CONTROLLER_SET(1, 1),
    CMA_CONTROLLER_SET(2, 1),
    CMA_CONTROLLER_SET(3, 1),
    CMA_CONTROLLER_SET(4, 8),
    CMA_CONTROLLER_SET(5, 9),
    CMA_CONTROLLER_SET(6, 3),
#undef CMA_CONTROLLER_SET
    normalOnly(r8("LFO Phase", 0, 5, 0, 0, LfoPhaseStrings)),
    normalOnly(r8("LFO Wave", 0, 12, 0, 0, LfoWaveStrings)),
    normalOnly(r8("LFO Speed", 0, 63, 0, 32)),
    normalOnly(withSum(r8("LFO TEMPO SPEED", 5, 24, 5, 11, LfoTempoSpeedStrings), 25)),
    normalOnly(offOnRow("LFO TEMPO SYNC", 0, 1, 0, 0)),
    normalOnly(r8("LFO Delay Time", 0, 127, 0, 0)),
    normalOnly(r8("LFO Fade In Time", 0, 127, 0, 0)),
    normalOnly(r8("LFO Hold Time", 0, 127, 0, 127, LfoHoldTimeStrings)),
    normalOnly(r8("LFO Fade Out Time", 0, 127, 0, 64)),
    normalOnly(r8("LFO Key On Reset", 0, 2, 0, 2, LfoKeyOnResetStrings)),
    normalOnly(r8("LFO Play Mode", 0, 1, 0, 0, LfoPlayModeStrings)),
    normalOnly(r8("LFO Set1 Destination", 0, 69, 0, 2, LfoBoxDestinationStrings)),
    normalOnly(r8("LFO Set1 Depth", 0, 127, 0, 0)),
    normalOnly(r8("LFO Set2 Destination", 0, 69, 0, 4, LfoBoxDestinationStrings)),
    normalOnly(r8("LFO Set2 Depth", 0, 127, 0, 0)),
    normalOnly(r8("LFO Set3 Destination", 0, 69, 0, 4, LfoBoxDestinationStrings)),
    normalOnly(r8("LFO Set3 Depth", 0, 127, 0, 0)),
    normalOnly(r8("User LFO Cycle", 0, 6, 0, 6, UserWaveTotalStepStrings)),
    normalOnly(r8("User LFO Slope", 0, 3, 0, 0, UserWaveSlopeStrings)),
    normalOnly(userStep("User LFO Step Value1")),
    normalOnly(userStep("User LFO Step Value2")),
    normalOnly(userStep("User LFO Step Value3")),
    normalOnly(userStep("User LFO Step Value4")),
    normalOnly(userStep("User LFO Step Value5")),
    normalOnly(userStep("User LFO Step Value6")),
    normalOnly(userStep("User LFO Step Value7")),
    normalOnly(userStep("User LFO Step Value8")),
    normalOnly(userStep("User LFO Step Value9")),
    normalOnly(userStep("User LFO Step Value10")),
    normalOnly(userStep("User LFO Step Value11")),
    normalOnly(userStep("User LFO Step Value12")),
    normalOnly(userStep("User LFO Step Value13")),
    normalOnly(userStep("User LFO Step Value14")),
    normalOnly(userStep("User LFO Step Value15")),
    normalOnly(userStep("User LFO Step Value16")),
    normalOnly(r8("LFO Random Speed Depth", 0, 127, 0, 0)),
};

// Element rows shown as +/-64 with centre 0 and initial 64 (the velocity and key
// follow sensitivities).
constexpr R8 sens64(char const* n) { return v64Row(n, 0, 127, 0, 64); }
// Covers the whole byte, a count of 256. The initial value is an argument because the FEG attack
// and decay levels start at the top, 255, while the other rows of this kind start at 128.
constexpr R8 offset128(char const* n, UINT8 initial) {
    return r8(n, 0, 255, 0, initial, Value128Strings);
}
// The limits are arguments so that the four break points can be staggered: 0 to 124, 1 to 125, 2
// to 126 and 3 to 127. This leaves room for four strictly rising notes, even at either end of the
// keyboard, but the ranges alone do not enforce that order.
constexpr R8 note(char const* n, UINT8 lo, UINT8 hi, UINT8 c, UINT8 i) { return r8(n, lo, hi, c, i, NoteStrings); }

// One index holds an element setting for a normal voice and a key setting for a drum voice, so
// names and limits can differ within a pair. A row whose minimum equals its maximum is fixed, not
// unused: Key Assign is 1 to 1 for a normal voice, a count of 1, and 0 to 1 for a drum key. The
// reverb and chorus sends are likewise held at 127 for an element and run from 0 to 127 for a key.
constexpr P8 elementRows[voiceElementParam8SpecSum] = {
    both(offOnRow("Element Switch", 0, 1, 0, 0), offOnRow("Key Switch", 0, 1, 1, 1)),
    // 0 preset, 1 user waveform: the element must be able to play a user waveform.
    both(r8("Wave Select", 0, 1, 0, 0, WaveSelectStrings), r8("Wave Type", 0, 1, 0, 0, WaveSelectStrings)),
    normalOnly(r8("Element Group Number", 0, 7, 0, 0, ValuePlus1Strings)),
    both(offOnRow("Rcv Note Off", 1, 1, 1, 1), offOnRow("Receive Note Off", 0, 1, 0, 1)),
    both(r8("Key Assign", 1, 1, 1, 1, KeyOnAssignStrings), r8("Assign Mode", 0, 1, 0, 1, KeyOnAssignStrings)),
    both(r8("Alternate Group", 0, 0, 0, 0, ValueTopOffStrings), r8("Alternate Group", 0, 127, 0, 0, ValueTopOffStrings)),
    same(panRow("Pan", 1, 127, 64, 64)),
    same(r8("Random Pan Depth", 0, 127, 0, 0)),
    same(panRow("Alternate Pan Depth", 0, 127, 64, 64)),
    normalOnly(v64Row("Scaling Pan Depth", 0, 127, 64, 64)),
    normalOnly(r8("XA Control", 0, 7, 0, 0, SaModeStrings)),
    normalOnly(note("Note Limit Low", 0, 127, 0, 0)),
    normalOnly(note("Note Limit High", 0, 127, 0, 127)),
    normalOnly(r8("Velocity Limit Low", 1, 127, 1, 1)),
    normalOnly(r8("Velocity Limit High", 1, 127, 1, 127)),
    normalOnly(r8("Velocity Cross Fade", 0, 127, 0, 0)),
    normalOnly(r8("Key On Delay", 0, 127, 0, 0)),
    normalOnly(offOnRow("Tempo Sync", 0, 1, 0, 0)),
    both(r8("Element Reverb Send Level", 127, 127, 127, 127), r8("Key Reverb Send Level", 0, 127, 0, 127)),
    both(r8("Element Chorus Send Level", 127, 127, 127, 127), r8("Key Chorus Send Level", 0, 127, 0, 127)),
    same(r8("Insertion Effect Switch", 0, 2, 0, 1, InsertionEffectSwitch)),
    same(r8("Output Select", 0, 127, 0, 0, OutputSelectStrings)),
    normalOnly(offOnRow("Controller Set1 Element Sw", 0, 1, 0, 1)),
    normalOnly(offOnRow("Controller Set2 Element Sw", 0, 1, 0, 1)),
    normalOnly(offOnRow("Controller Set3 Element Sw", 0, 1, 0, 1)),
    normalOnly(offOnRow("Controller Set4 Element Sw", 0, 1, 0, 1)),
    normalOnly(offOnRow("Controller Set5 Element Sw", 0, 1, 0, 1)),
    normalOnly(offOnRow("Controller Set6 Element Sw", 0, 1, 0, 1)),
    normalOnly(offOnRow("LFO Set1 Element Sw", 0, 1, 0, 1)),
    normalOnly(offOnRow("LFO Set2 Element Sw", 0, 1, 0, 1)),
    normalOnly(offOnRow("LFO Set3 Element Sw", 0, 1, 0, 1)),
    normalOnly(r8("Key On Delay Tempo", 5, 21, 5, 11, KeyOnDelayTempoString)),
    normalOnly(offOnRow("Half Damper Switch", 0, 1, 0, 0)),
    both(r8("Element Level", 0, 127, 0, 127), r8("Key Level", 0, 127, 0, 127)),
    same(v64Row("Level Velocity Sensitivity", 0, 127, 64, 64)),
    normalOnly(r8("Level Velocity Offset", 0, 127, 0, 0)),
    normalOnly(r8("Level Sens Key Curve", 0, 4, 0, 3)),
    same(r8("AEG Attack Time", 0, 127, 0, 0)),
    same(r8("AEG Decay1 Time", 0, 127, 0, 64)),
    both(r8("AEG Decay2 Time", 0, 127, 0, 64), r8("AEG Decay2 Time", 0, 127, 0, 64, DrumKeyAegDecay2TimeStrings)),
    normalOnly(r8("AEG Sustain Time", 0, 127, 0, 127)),
    normalOnly(r8("AEG Release Time", 0, 127, 0, 50)),
    normalOnly(r8("AEG Init Level", 0, 127, 0, 0)),
    normalOnly(r8("AEG Attack Level", 0, 127, 0, 127)),
    same(r8("AEG Decay1 Level", 0, 127, 0, 127)),
    normalOnly(r8("AEG Decay2 Level", 0, 127, 0, 127)),
    normalOnly(r8("AEG Time Velocity Segment", 0, 4, 0, 4, EgTimeVelocitySegmentStrings)),
    normalOnly(v64Row("AEG Time Velocity Sensitivity", 0, 127, 64, 64)),
    normalOnly(v64Row("AEG Time Key Follow Sensitivity", 0, 127, 64, 64)),
    normalOnly(note("AEG Time Key Follow Center Key", 0, 127, 0, 24)),
    normalOnly(note("Level Scaling Break Point 1", 0, 124, 0, 36)),
    normalOnly(note("Level Scaling Break Point 2", 1, 125, 1, 48)),
    normalOnly(note("Level Scaling Break Point 3", 2, 126, 2, 60)),
    normalOnly(note("Level Scaling Break Point 4", 3, 127, 3, 72)),
    normalOnly(offset128("Level Scaling Offset 1", 128)),
    normalOnly(offset128("Level Scaling Offset 2", 128)),
    normalOnly(offset128("Level Scaling Offset 3", 128)),
    normalOnly(offset128("Level Scaling Offset 4", 128)),
    normalOnly(r8("Level Key Follow Sensitivity", 0, 127, 0, 64, LevelKeyFollowStrings)),
    same(r8("Coarse Tune", 16, 112, 16, 64, SemitonesWithUnitStrings)),
    same(r8("Fine Tune", 0, 127, 0, 64, CentsWithUnitStrings)),
    same(sens64("Pitch Velocity Sensitivity")),
    normalOnly(r8("Random Pitch Depth", 0, 127, 0, 0)),
    normalOnly(r8("Pitch Key Follow Sensitivity", 0, 127, 0, 96, PitchKeyFollowStrings)),
    normalOnly(note("Pitch Key Follow Center Key", 0, 127, 0, 60)),
    normalOnly(sens64("Pitch Fine Scaling Sensitivity")),
    normalOnly(r8("PEG Hold Time", 0, 127, 0, 0)),
    normalOnly(r8("PEG Attack Time", 0, 127, 0, 40)),
    normalOnly(r8("PEG Decay1 Time", 0, 127, 0, 64)),
    normalOnly(r8("PEG Decay2 Time", 0, 127, 0, 64)),
    normalOnly(r8("PEG Release Time", 0, 127, 0, 64)),
    normalOnly(offset128("PEG Hold Level", 128)),
    normalOnly(offset128("PEG Attack Level", 128)),
    normalOnly(offset128("PEG Decay1 Level", 128)),
    normalOnly(offset128("PEG Decay2 Level", 128)),
    normalOnly(offset128("PEG Release Level", 128)),
    normalOnly(v64Row("PEG Depth", 0, 127, 0, 84)),
    normalOnly(r8("PEG Time Velocity Segment", 0, 4, 0, 4, EgTimeVelocitySegmentStrings)),
    normalOnly(sens64("PEG Time Velocity Sensitivity")),
    normalOnly(sens64("PEG Level Velocity Sensitivity")),
    normalOnly(r8("PEG Level Sens Velocity Curve", 0, 4, 0, 2)),
    normalOnly(sens64("PEG Time Key Follow Sensitivity")),
    normalOnly(note("PEG Time Key Follow Center Key", 0, 127, 0, 60)),
    normalOnly(r8("Filter Type", 0, 21, 0, 4, FilterTypeStrings)),
    both(r8("Filter Cutoff Frequency", 0, 255, 0, 160), r8("LPF Cutoff Frequency", 0, 255, 0, 255)),
    both(sens64("Filter Cutoff Velocity Sensitivity"), sens64("LPF Cutoff Velocity Sensitivity")),
    both(r8("Filter Resonance/Width/Band", 0, 127, 0, 0), r8("LPF Resonance", 0, 127, 0, 0)),
    normalOnly(sens64("Filter Resonance Velocity Sensitivity")),
    same(r8("HPF Cutoff Frequency", 0, 255, 0, 0)),
    normalOnly(offset128("Distance", 128)),
    normalOnly(r8("Filter Gain", 0, 255, 0, 230)),
    normalOnly(r8("FEG Hold Time", 0, 127, 0, 0)),
    normalOnly(r8("FEG Attack Time", 0, 127, 0, 0)),
    normalOnly(r8("FEG Decay1 Time", 0, 127, 0, 64)),
    normalOnly(r8("FEG Decay2 Time", 0, 127, 0, 64)),
    normalOnly(r8("FEG Release Time", 0, 127, 0, 80)),
    normalOnly(offset128("FEG Hold Level", 128)),
    normalOnly(offset128("FEG Attack Level", 255)),
    normalOnly(offset128("FEG Decay1 Level", 255)),
    normalOnly(offset128("FEG Decay2 Level", 255)),
    normalOnly(offset128("FEG Release Level", 128)),
    normalOnly(v64Row("FEG Depth", 0, 127, 0, 104)),
    normalOnly(r8("FEG Time Velocity Segment", 0, 4, 0, 4, EgTimeVelocitySegmentStrings)),
    normalOnly(sens64("FEG Time Velocity Sensitivity")),
    normalOnly(sens64("FEG Level Velocity Sensitivity")),
    normalOnly(r8("FEG Level Velocity Curve", 0, 4, 0, 2)),
    normalOnly(sens64("FEG Time Key Follow Sensitivity")),
    normalOnly(note("FEG Time Key Follow Center Key", 0, 127, 0, 24)),
    normalOnly(note("Filter Cutoff Scaling Break Point 1", 0, 124, 0, 36)),
    normalOnly(note("Filter Cutoff Scaling Break Point 2", 1, 125, 1, 48)),
    normalOnly(note("Filter Cutoff Scaling Break Point 3", 2, 126, 2, 60)),
    normalOnly(note("Filter Cutoff Scaling Break Point 4", 3, 127, 3, 72)),
    normalOnly(offset128("Filter Cutoff Scaling Offset 1", 128)),
    normalOnly(offset128("Filter Cutoff Scaling Offset 2", 128)),
    normalOnly(offset128("Filter Cutoff Scaling Offset 3", 128)),
    normalOnly(offset128("Filter Cutoff Scaling Offset 4", 128)),
    normalOnly(r8("Filter Cutoff Key Follow Sensitivity", 0, 127, 0, 74, LevelKeyFollowStrings)),
    normalOnly(r8("HPF Cutoff Key Follow Sensitivity", 0, 127, 0, 64, LevelKeyFollowStrings)),
    same(r8("EQ Type", 0, 5, 0, 0, EqTypeStrings)),
    same(r8("EQ Q", 0, 31, 0, 0, EqQStrings)),
    same(r8("EQ Low Frequency", 46, 251, 0, 54, EqFrequencyStrings)),
    same(r8("EQ Low Gain", 32, 96, 32, 64, EqGainStrings)),
    same(r8("EQ High Frequency", 131, 241, 0, 231, EqFrequencyStrings)),
    same(r8("EQ High Gain", 32, 96, 32, 64, EqGainStrings)),
    normalOnly(r8("LFO Wave", 0, 2, 0, 1, ElementLfoWaveStrings)),
    normalOnly(offOnRow("LFO Key On Sync", 0, 1, 0, 1)),
    normalOnly(r8("LFO Key On Delay Time", 0, 127, 0, 0)),
    normalOnly(r8("LFO Speed", 0, 63, 0, 38)),
    normalOnly(r8("LFO AMod Depth", 0, 127, 0, 0)),
    normalOnly(r8("LFO PMod Depth", 0, 127, 0, 0)),
    normalOnly(r8("LFO FMod Depth", 0, 127, 0, 0)),
    normalOnly(r8("LFO Fade In Time", 0, 127, 0, 0)),
    normalOnly(r8("LFO Phase Offset", 0, 5, 0, 0, LfoPhaseStrings)),
    normalOnly(r8("LFO Set1 Depth Offset", 0, 127, 0, 127)),
    normalOnly(r8("LFO Set2 Depth Offset", 0, 127, 0, 127)),
    normalOnly(r8("LFO Set3 Depth Offset", 0, 127, 0, 127)),
};

using P16 = Pair<UINT16>;
// A separate 16-bit table, because 16383 does not fit in a byte. Both variants share the range and
// differ in the initial number, 1 or 1762. The type is spelled out in the call so that the
// literals are not deduced as int.
constexpr P16 element16Rows[voiceElementParam16SpecSum] = {
    both(row<UINT16>("Wave Number", 1, 16383, 0, 1), row<UINT16>("Wave Number", 1, 16383, 0, 1762)),
};
// The audition rows are the same in both variants.
constexpr P8 audition8Rows[voiceAuditionParam8SpecSum] = {
    same(v64Row("Note Shift", 40, 88, 64, 64)),
    same(v64Row("Velocity Shift", 0, 127, 64, 64)),
};
// The range ends at 285, beyond a byte, so this row cannot stand among the 8-bit audition rows.
constexpr P16 audition16Rows[voiceAuditionParam16SpecSum] = {
    same(row<UINT16>("Audition Phrase Number", 1, 285, 0, 1, AuditionPhraseNumberStrings)),
};

// These arrays live at namespace scope and so last for the whole run, which keeps the pointers
// stored in the exported tables valid.
constexpr auto normalCommon = variant(commonRows, false);
constexpr auto drumCommon = variant(commonRows, true);
constexpr auto normalElement = variant(elementRows, false);
constexpr auto drumElement = variant(elementRows, true);
constexpr auto normalElement16 = variant(element16Rows, false);
constexpr auto drumElement16 = variant(element16Rows, true);
constexpr auto normalAudition8 = variant(audition8Rows, false);
constexpr auto drumAudition8 = variant(audition8Rows, true);
constexpr auto normalAudition16 = variant(audition16Rows, false);
constexpr auto drumAudition16 = variant(audition16Rows, true);

// The flag must agree with that of the entry array of the same prefix. Both variants have the same
// length, so a swapped flag would still compile and would pair entries with the wrong lengths, for
// instance at the controller set destinations, where normal and drum voices use different lists.
constexpr auto normalCommonLists = listSums(commonRows, false);
constexpr auto drumCommonLists = listSums(commonRows, true);
constexpr auto normalElementLists = listSums(elementRows, false);
constexpr auto drumElementLists = listSums(elementRows, true);

// Tests that the range is not reversed and that the initial value lies inside it. The centre is
// not tested and may lie outside: EQ Low Frequency runs from 46 to 251 with centre 0. The range is
// not compared with the list length either.
template <class T, std::size_t N> constexpr bool rowsAreSound(std::array<ParamSpecEntry<T>, N> const& rows) {
    for (auto const& e : rows) {
        // A count of 0 marks an index this variant does not use, so there is no range to test.
        if (e.sum == 0) continue;
        // A reversed range would also spoil the count, since the subtraction in row() is unsigned:
        // minimum 5 with maximum 3 would wrap to 4294967295.
        if (e.minimum > e.maximum || e.initial < e.minimum || e.initial > e.maximum) return false;
    }
    return true;
}
// A row that breaks the rule stops the build here, before a table with an unreachable initial
// value can be used.
static_assert(rowsAreSound(normalCommon) && rowsAreSound(drumCommon));
static_assert(rowsAreSound(normalElement) && rowsAreSound(drumElement));
static_assert(rowsAreSound(normalElement16) && rowsAreSound(drumElement16));
// Testing the normal arrays covers the drum ones too, because the audition rows are all made with
// same().
static_assert(rowsAreSound(normalAudition8) && rowsAreSound(normalAudition16));

} // namespace

// Selected by voice type first, then by parameter index. Each element points to the first entry of
// an array and carries no length, so the caller has to keep the index below
// voiceCommonParam8SpecSum.
constexpr ParamSpecEntry8 const* const voiceCommonParam8SpecTable[VoiceTypeSum] = {normalCommon.data(), drumCommon.data()};
constexpr ParamSpecEntry8 const* const voiceElementParam8SpecTable[VoiceTypeSum] = {normalElement.data(),
                                                                                    drumElement.data()};
constexpr ParamSpecEntry16 const* const voiceElementParam16SpecTable[VoiceTypeSum] = {normalElement16.data(),
                                                                                      drumElement16.data()};
// The two pointers lead to separate arrays with equal contents, so a caller can select by voice
// type here just as for the other blocks.
constexpr ParamSpecEntry8 const* const voiceAuditionParam8SpecTable[VoiceTypeSum] = {normalAudition8.data(),
                                                                                     drumAudition8.data()};
constexpr ParamSpecEntry16 const* const voiceAuditionParam16SpecTable[VoiceTypeSum] = {normalAudition16.data(),
                                                                                       drumAudition16.data()};

// Uses the same order of indexes as the spec table. Note Shift gives 129 for a normal voice and 0
// for a drum voice, where the index is unused. A value has a name only if it is below this length.
constexpr std::array<std::array<UINT32, voiceCommonParam8SpecSum>, VoiceTypeSum> voiceCommonParam8ValueStringsSum = {
    normalCommonLists, drumCommonLists};
// The lengths can differ within one index even when the range does not: AEG Decay2 Time has no
// list for a normal voice, so 0, but has one for a drum voice.
constexpr std::array<std::array<UINT32, voiceElementParam8SpecSum>, VoiceTypeSum> voiceElementParam8ValueStringsSum = {
    normalElementLists, drumElementLists};

} // namespace CMA_tollan
