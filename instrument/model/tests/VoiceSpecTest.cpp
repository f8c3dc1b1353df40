// The voice spec tables row by row in both variants, the spec rules that depend on
// value lists or on other parameters, and the generated value names.
#include "instrument/model/ValueStrings.h"
#include "instrument/model/VoiceParamSpecs.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/VoiceValueStrings.h"
#include "instrument/model/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace CMA_tollan;

namespace {

// Holds hand-written expectation rows for the voice parameters and checks the spec tables, the
// value name lists and a running voice model against them. The table tests hand one row and one
// table entry at a time to expectRow, which turns the row's list name into a list address through
// voiceSpecListNamed. The fixture tests reuse the same rows as expected ranges: they start a
// model, pick the normal or drum variant with setType, then query the specs or store values and
// read them back. The type has to be set before such a query, because limits, counts and enabled
// parameters follow it. The last test runs a derived spec in a small node of its own.
struct Variant {
    // When false, the parameter does not exist in this variant. expectRow then checks just the
    // entry's sum and name, and the tests that store values skip the row.
    bool used;
    char const* name;
    // Plain int although the values fit in a byte, so that maximum - minimum + 1 can reach 256 for
    // a 0..255 parameter without wrapping. Both limits are inclusive. The center and the initial
    // value are compared as they stand, and the center may lie outside the range: element row 120
    // has the range 46..251 and center 0.
    int minimum, maximum, center, initial;
    // A list is given by its name as text and not by its address; voiceSpecListNamed translates
    // it. Any name used in a row must therefore also be a key of the map there.
    char const* list;
};
// Pairs what one parameter index means in the two variants. The same index can carry a different
// name, range or list in each, as element index 0 does with "Element Switch" and "Key Switch".
struct VoiceSpecRow {
    // Subscript into the spec tables. The table tests look entries up by this field and not by the
    // row's position, so indexes have to stay unique: the row count checks below would not notice
    // a repeated index that leaves another one out.
    UINT32 index;
    // Compared with the first dimension 0 of the tables, and expected from the model while the
    // voice type is 0.
    Variant normal;
    // Compared with the first dimension 1 of the tables, and expected from the model while the
    // voice type is 1.
    Variant drum;
};

// Rows as the instrument documents them: index, normal variant, drum variant.
constexpr VoiceSpecRow voiceSpecCommonRows[] = {
    {0, {true, "Voice Category 1(Main)", 0, 16, 0, 16, ""}, {true, "Voice Category 1(Main)", 0, 16, 0, 12, ""}},
    {1, {true, "Voice Category 1(Sub)", 0, 5, 0, 0, ""}, {true, "Voice Category 1(Sub)", 0, 5, 0, 0, ""}},
    {2, {true, "Voice Category 2(Main)", 0, 16, 0, 16, ""}, {true, "Voice Category 2(Main)", 0, 16, 0, 12, ""}},
    {3, {true, "Voice Category 2(Sub)", 0, 5, 0, 0, ""}, {true, "Voice Category 2(Sub)", 0, 5, 0, 0, ""}},
    {4, {true, "Knob Function Select", 0, 3, 0, 0, "KnobFunctionSelectStrings"}, {true, "Knob Function Select", 0, 3, 0, 0, "KnobFunctionSelectStrings"}},
    {5, {true, "Pan", 1, 127, 64, 64, "PanValueStrings"}, {true, "Pan", 1, 127, 64, 64, "PanValueStrings"}},
    {6, {true, "Note Shift", 40, 88, 64, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {7, {true, "AEG Attack Time", 0, 127, 64, 64, "Value64Strings"}, {true, "AEG Attack Time", 0, 127, 64, 64, "Value64Strings"}},
    {8, {true, "AEG Decay Time", 0, 127, 64, 64, "Value64Strings"}, {true, "AEG Decay Time", 0, 127, 64, 64, "Value64Strings"}},
    {9, {true, "AEG Sustain Level", 0, 127, 64, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {10, {true, "AEG Release Time", 0, 127, 64, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {11, {true, "FEG Attack Time", 0, 127, 64, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {12, {true, "FEG Decay Time", 0, 127, 64, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {13, {true, "FEG Release Time", 0, 127, 64, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {14, {true, "FEG Depth", 0, 127, 64, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {15, {true, "Cutoff Frequency", 0, 127, 64, 64, "Value64Strings"}, {true, "Cutoff Frequency", 0, 127, 64, 64, "Value64Strings"}},
    {16, {true, "Resonance", 0, 127, 64, 64, "Value64Strings"}, {true, "Resonance", 0, 127, 64, 64, "Value64Strings"}},
    {17, {true, "Assignable Knob 1 Value", 0, 127, 64, 64, "Value64Strings"}, {true, "Assignable Knob 1 Value", 0, 127, 64, 64, "Value64Strings"}},
    {18, {true, "Assignable Knob 2 Value", 0, 127, 64, 64, "Value64Strings"}, {true, "Assignable Knob 2 Value", 0, 127, 64, 64, "Value64Strings"}},
    {19, {true, "reserved : Assignable Switch 1 Mode", 0, 1, 0, 0, "AssignableSwitchModeStrings"}, {true, "reserved : Assignable Switch 1 Mode", 0, 1, 0, 0, "AssignableSwitchModeStrings"}},
    {20, {true, "reserved : Assignable Switch 2 Mode", 0, 1, 0, 0, "AssignableSwitchModeStrings"}, {true, "reserved : Assignable Switch 2 Mode", 0, 1, 0, 0, "AssignableSwitchModeStrings"}},
    {21, {true, "reserved : RB Mode", 0, 1, 0, 1, "HoldResetSwitchStrings"}, {true, "reserved : RB Mode", 0, 1, 0, 1, "HoldResetSwitchStrings"}},
    {22, {true, "Number of Element", 0, 8, 0, 8, ""}, {true, "Number of Element", 0, 73, 0, 73, ""}},
    {23, {true, "Volume", 0, 127, 0, 127, ""}, {true, "Volume", 0, 127, 0, 127, ""}},
    {24, {true, "Same Note Number Key On Assign", 0, 1, 0, 1, "KeyOnAssignStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {25, {true, "Mono/Poly Mode", 0, 1, 0, 1, "MonoPolyModeStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {26, {true, "Micro Tuning Scale", 0, 20, 0, 0, "MicroTuningScaleStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {27, {true, "Micro Tuning Root", 0, 11, 0, 0, "MicroTuningRootStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {28, {true, "Pitch Bend Range Upper", 16, 88, 64, 66, "SemitonesWithUnitStrings"}, {true, "Pitch Bend Range Upper", 16, 88, 64, 66, "SemitonesWithUnitStrings"}},
    {29, {true, "Pitch Bend Range Lower", 16, 88, 64, 62, "SemitonesWithUnitStrings"}, {true, "Pitch Bend Range Lower", 16, 88, 64, 62, "SemitonesWithUnitStrings"}},
    {30, {true, "Portamento Mode", 0, 1, 0, 1, "PortamentoModeStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {31, {true, "Portamento Switch", 0, 1, 0, 0, "OffOnSwitchStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {32, {true, "Portamento Time", 0, 127, 0, 64, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {33, {true, "Portamento Time Mode", 0, 3, 0, 0, "PortamentoTimeModeStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {34, {true, "Legato Slope", 0, 7, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {35, {true, "Reverb Send", 0, 127, 0, 12, ""}, {true, "Reverb Send", 0, 127, 0, 12, ""}},
    {36, {true, "Chorus Send", 0, 127, 0, 0, ""}, {true, "Chorus Send", 0, 127, 0, 0, ""}},
    {37, {false, "--", 0, 0, 0, 0, ""}, {true, "Ins-EF Reverb Send Level", 0, 127, 0, 0, ""}},
    {38, {false, "--", 0, 0, 0, 0, ""}, {true, "Ins-EF Chorus Send Level", 0, 127, 0, 0, ""}},
    {39, {true, "Controller Set1 Source", 0, 14, 0, 1, "ControllerSetSourceStrings"}, {true, "Controller Set1 Source", 0, 14, 0, 1, "ControllerSetSourceStrings"}},
    {40, {true, "Controller Set1 Destination", 0, 101, 0, 0, "ControllerSetDstForNormalStrings"}, {true, "Controller Set1 Destination", 0, 67, 0, 0, "ControllerSetDstForDrumStrings"}},
    {41, {true, "Controller Set1 Depth", 0, 127, 64, 64, "Value64Strings"}, {true, "Controller Set1 Depth", 0, 127, 64, 64, "Value64Strings"}},
    {42, {true, "Controller Set2 Source", 0, 14, 0, 1, "ControllerSetSourceStrings"}, {true, "Controller Set2 Source", 0, 14, 0, 1, "ControllerSetSourceStrings"}},
    {43, {true, "Controller Set2 Destination", 0, 101, 0, 0, "ControllerSetDstForNormalStrings"}, {true, "Controller Set2 Destination", 0, 67, 0, 0, "ControllerSetDstForDrumStrings"}},
    {44, {true, "Controller Set2 Depth", 0, 127, 64, 64, "Value64Strings"}, {true, "Controller Set2 Depth", 0, 127, 64, 64, "Value64Strings"}},
    {45, {true, "Controller Set3 Source", 0, 14, 0, 1, "ControllerSetSourceStrings"}, {true, "Controller Set3 Source", 0, 14, 0, 1, "ControllerSetSourceStrings"}},
    {46, {true, "Controller Set3 Destination", 0, 101, 0, 0, "ControllerSetDstForNormalStrings"}, {true, "Controller Set3 Destination", 0, 67, 0, 0, "ControllerSetDstForDrumStrings"}},
    {47, {true, "Controller Set3 Depth", 0, 127, 64, 64, "Value64Strings"}, {true, "Controller Set3 Depth", 0, 127, 64, 64, "Value64Strings"}},
    {48, {true, "Controller Set4 Source", 0, 14, 0, 8, "ControllerSetSourceStrings"}, {true, "Controller Set4 Source", 0, 14, 0, 8, "ControllerSetSourceStrings"}},
    {49, {true, "Controller Set4 Destination", 0, 101, 0, 0, "ControllerSetDstForNormalStrings"}, {true, "Controller Set4 Destination", 0, 67, 0, 0, "ControllerSetDstForDrumStrings"}},
    {50, {true, "Controller Set4 Depth", 0, 127, 64, 64, "Value64Strings"}, {true, "Controller Set4 Depth", 0, 127, 64, 64, "Value64Strings"}},
    {51, {true, "Controller Set5 Source", 0, 14, 0, 9, "ControllerSetSourceStrings"}, {true, "Controller Set5 Source", 0, 14, 0, 9, "ControllerSetSourceStrings"}},
    {52, {true, "Controller Set5 Destination", 0, 101, 0, 0, "ControllerSetDstForNormalStrings"}, {true, "Controller Set5 Destination", 0, 67, 0, 0, "ControllerSetDstForDrumStrings"}},
    {53, {true, "Controller Set5 Depth", 0, 127, 64, 64, "Value64Strings"}, {true, "Controller Set5 Depth", 0, 127, 64, 64, "Value64Strings"}},
    {54, {true, "Controller Set6 Source", 0, 14, 0, 3, "ControllerSetSourceStrings"}, {true, "Controller Set6 Source", 0, 14, 0, 3, "ControllerSetSourceStrings"}},
    {55, {true, "Controller Set6 Destination", 0, 101, 0, 0, "ControllerSetDstForNormalStrings"}, {true, "Controller Set6 Destination", 0, 67, 0, 0, "ControllerSetDstForDrumStrings"}},
    {56, {true, "Controller Set6 Depth", 0, 127, 64, 64, "Value64Strings"}, {true, "Controller Set6 Depth", 0, 127, 64, 64, "Value64Strings"}},
    {57, {true, "LFO Phase", 0, 5, 0, 0, "LfoPhaseStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {58, {true, "LFO Wave", 0, 12, 0, 0, "LfoWaveStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {59, {true, "LFO Speed", 0, 63, 0, 32, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {60, {true, "LFO TEMPO SPEED", 5, 24, 5, 11, "LfoTempoSpeedStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {61, {true, "LFO TEMPO SYNC", 0, 1, 0, 0, "OffOnSwitchStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {62, {true, "LFO Delay Time", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {63, {true, "LFO Fade In Time", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {64, {true, "LFO Hold Time", 0, 127, 0, 127, "LfoHoldTimeStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {65, {true, "LFO Fade Out Time", 0, 127, 0, 64, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {66, {true, "LFO Key On Reset", 0, 2, 0, 2, "LfoKeyOnResetStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {67, {true, "LFO Play Mode", 0, 1, 0, 0, "LfoPlayModeStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {68, {true, "LFO Set1 Destination", 0, 69, 0, 2, "LfoBoxDestinationStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {69, {true, "LFO Set1 Depth", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {70, {true, "LFO Set2 Destination", 0, 69, 0, 4, "LfoBoxDestinationStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {71, {true, "LFO Set2 Depth", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {72, {true, "LFO Set3 Destination", 0, 69, 0, 4, "LfoBoxDestinationStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {73, {true, "LFO Set3 Depth", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {74, {true, "User LFO Cycle", 0, 6, 0, 6, "UserWaveTotalStepStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {75, {true, "User LFO Slope", 0, 3, 0, 0, "UserWaveSlopeStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {76, {true, "User LFO Step Value1", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {77, {true, "User LFO Step Value2", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {78, {true, "User LFO Step Value3", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {79, {true, "User LFO Step Value4", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {80, {true, "User LFO Step Value5", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {81, {true, "User LFO Step Value6", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {82, {true, "User LFO Step Value7", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {83, {true, "User LFO Step Value8", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {84, {true, "User LFO Step Value9", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {85, {true, "User LFO Step Value10", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {86, {true, "User LFO Step Value11", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {87, {true, "User LFO Step Value12", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {88, {true, "User LFO Step Value13", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {89, {true, "User LFO Step Value14", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {90, {true, "User LFO Step Value15", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {91, {true, "User LFO Step Value16", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {92, {true, "LFO Random Speed Depth", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
};
// Rows for the parameters kept per element, or per key in a drum voice. A range may hold a single
// value: normal row 3 is 1..1, so its count is 1 and a stored 0 comes back as 1. The ranges here
// are those of the tables; for rows 21 and 83 the model offers fewer values than the range spans,
// which FilterTypeAndOutputSelectLists covers.
constexpr VoiceSpecRow elementRows[] = {
    {0, {true, "Element Switch", 0, 1, 0, 0, "OffOnSwitchStrings"}, {true, "Key Switch", 0, 1, 1, 1, "OffOnSwitchStrings"}},
    {1, {true, "Wave Select", 0, 1, 0, 0, "WaveSelectStrings"}, {true, "Wave Type", 0, 1, 0, 0, "WaveSelectStrings"}},
    {2, {true, "Element Group Number", 0, 7, 0, 0, "ValuePlus1Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {3, {true, "Rcv Note Off", 1, 1, 1, 1, "OffOnSwitchStrings"}, {true, "Receive Note Off", 0, 1, 0, 1, "OffOnSwitchStrings"}},
    {4, {true, "Key Assign", 1, 1, 1, 1, "KeyOnAssignStrings"}, {true, "Assign Mode", 0, 1, 0, 1, "KeyOnAssignStrings"}},
    {5, {true, "Alternate Group", 0, 0, 0, 0, "ValueTopOffStrings"}, {true, "Alternate Group", 0, 127, 0, 0, "ValueTopOffStrings"}},
    {6, {true, "Pan", 1, 127, 64, 64, "PanValueStrings"}, {true, "Pan", 1, 127, 64, 64, "PanValueStrings"}},
    {7, {true, "Random Pan Depth", 0, 127, 0, 0, ""}, {true, "Random Pan Depth", 0, 127, 0, 0, ""}},
    {8, {true, "Alternate Pan Depth", 0, 127, 64, 64, "PanValueStrings"}, {true, "Alternate Pan Depth", 0, 127, 64, 64, "PanValueStrings"}},
    {9, {true, "Scaling Pan Depth", 0, 127, 64, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {10, {true, "XA Control", 0, 7, 0, 0, "SaModeStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {11, {true, "Note Limit Low", 0, 127, 0, 0, "NoteStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {12, {true, "Note Limit High", 0, 127, 0, 127, "NoteStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {13, {true, "Velocity Limit Low", 1, 127, 1, 1, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {14, {true, "Velocity Limit High", 1, 127, 1, 127, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {15, {true, "Velocity Cross Fade", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {16, {true, "Key On Delay", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {17, {true, "Tempo Sync", 0, 1, 0, 0, "OffOnSwitchStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {18, {true, "Element Reverb Send Level", 127, 127, 127, 127, ""}, {true, "Key Reverb Send Level", 0, 127, 0, 127, ""}},
    {19, {true, "Element Chorus Send Level", 127, 127, 127, 127, ""}, {true, "Key Chorus Send Level", 0, 127, 0, 127, ""}},
    {20, {true, "Insertion Effect Switch", 0, 2, 0, 1, "InsertionEffectSwitch"}, {true, "Insertion Effect Switch", 0, 2, 0, 1, "InsertionEffectSwitch"}},
    {21, {true, "Output Select", 0, 127, 0, 0, "OutputSelectStrings"}, {true, "Output Select", 0, 127, 0, 0, "OutputSelectStrings"}},
    {22, {true, "Controller Set1 Element Sw", 0, 1, 0, 1, "OffOnSwitchStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {23, {true, "Controller Set2 Element Sw", 0, 1, 0, 1, "OffOnSwitchStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {24, {true, "Controller Set3 Element Sw", 0, 1, 0, 1, "OffOnSwitchStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {25, {true, "Controller Set4 Element Sw", 0, 1, 0, 1, "OffOnSwitchStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {26, {true, "Controller Set5 Element Sw", 0, 1, 0, 1, "OffOnSwitchStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {27, {true, "Controller Set6 Element Sw", 0, 1, 0, 1, "OffOnSwitchStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {28, {true, "LFO Set1 Element Sw", 0, 1, 0, 1, "OffOnSwitchStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {29, {true, "LFO Set2 Element Sw", 0, 1, 0, 1, "OffOnSwitchStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {30, {true, "LFO Set3 Element Sw", 0, 1, 0, 1, "OffOnSwitchStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {31, {true, "Key On Delay Tempo", 5, 21, 5, 11, "KeyOnDelayTempoString"}, {false, "--", 0, 0, 0, 0, ""}},
    {32, {true, "Half Damper Switch", 0, 1, 0, 0, "OffOnSwitchStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {33, {true, "Element Level", 0, 127, 0, 127, ""}, {true, "Key Level", 0, 127, 0, 127, ""}},
    {34, {true, "Level Velocity Sensitivity", 0, 127, 64, 64, "Value64Strings"}, {true, "Level Velocity Sensitivity", 0, 127, 64, 64, "Value64Strings"}},
    {35, {true, "Level Velocity Offset", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {36, {true, "Level Sens Key Curve", 0, 4, 0, 3, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {37, {true, "AEG Attack Time", 0, 127, 0, 0, ""}, {true, "AEG Attack Time", 0, 127, 0, 0, ""}},
    {38, {true, "AEG Decay1 Time", 0, 127, 0, 64, ""}, {true, "AEG Decay1 Time", 0, 127, 0, 64, ""}},
    {39, {true, "AEG Decay2 Time", 0, 127, 0, 64, ""}, {true, "AEG Decay2 Time", 0, 127, 0, 64, "DrumKeyAegDecay2TimeStrings"}},
    {40, {true, "AEG Sustain Time", 0, 127, 0, 127, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {41, {true, "AEG Release Time", 0, 127, 0, 50, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {42, {true, "AEG Init Level", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {43, {true, "AEG Attack Level", 0, 127, 0, 127, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {44, {true, "AEG Decay1 Level", 0, 127, 0, 127, ""}, {true, "AEG Decay1 Level", 0, 127, 0, 127, ""}},
    {45, {true, "AEG Decay2 Level", 0, 127, 0, 127, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {46, {true, "AEG Time Velocity Segment", 0, 4, 0, 4, "EgTimeVelocitySegmentStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {47, {true, "AEG Time Velocity Sensitivity", 0, 127, 64, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {48, {true, "AEG Time Key Follow Sensitivity", 0, 127, 64, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {49, {true, "AEG Time Key Follow Center Key", 0, 127, 0, 24, "NoteStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {50, {true, "Level Scaling Break Point 1", 0, 124, 0, 36, "NoteStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {51, {true, "Level Scaling Break Point 2", 1, 125, 1, 48, "NoteStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {52, {true, "Level Scaling Break Point 3", 2, 126, 2, 60, "NoteStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {53, {true, "Level Scaling Break Point 4", 3, 127, 3, 72, "NoteStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {54, {true, "Level Scaling Offset 1", 0, 255, 0, 128, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {55, {true, "Level Scaling Offset 2", 0, 255, 0, 128, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {56, {true, "Level Scaling Offset 3", 0, 255, 0, 128, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {57, {true, "Level Scaling Offset 4", 0, 255, 0, 128, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {58, {true, "Level Key Follow Sensitivity", 0, 127, 0, 64, "LevelKeyFollowStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {59, {true, "Coarse Tune", 16, 112, 16, 64, "SemitonesWithUnitStrings"}, {true, "Coarse Tune", 16, 112, 16, 64, "SemitonesWithUnitStrings"}},
    {60, {true, "Fine Tune", 0, 127, 0, 64, "CentsWithUnitStrings"}, {true, "Fine Tune", 0, 127, 0, 64, "CentsWithUnitStrings"}},
    {61, {true, "Pitch Velocity Sensitivity", 0, 127, 0, 64, "Value64Strings"}, {true, "Pitch Velocity Sensitivity", 0, 127, 0, 64, "Value64Strings"}},
    {62, {true, "Random Pitch Depth", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {63, {true, "Pitch Key Follow Sensitivity", 0, 127, 0, 96, "PitchKeyFollowStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {64, {true, "Pitch Key Follow Center Key", 0, 127, 0, 60, "NoteStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {65, {true, "Pitch Fine Scaling Sensitivity", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {66, {true, "PEG Hold Time", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {67, {true, "PEG Attack Time", 0, 127, 0, 40, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {68, {true, "PEG Decay1 Time", 0, 127, 0, 64, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {69, {true, "PEG Decay2 Time", 0, 127, 0, 64, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {70, {true, "PEG Release Time", 0, 127, 0, 64, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {71, {true, "PEG Hold Level", 0, 255, 0, 128, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {72, {true, "PEG Attack Level", 0, 255, 0, 128, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {73, {true, "PEG Decay1 Level", 0, 255, 0, 128, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {74, {true, "PEG Decay2 Level", 0, 255, 0, 128, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {75, {true, "PEG Release Level", 0, 255, 0, 128, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {76, {true, "PEG Depth", 0, 127, 0, 84, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {77, {true, "PEG Time Velocity Segment", 0, 4, 0, 4, "EgTimeVelocitySegmentStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {78, {true, "PEG Time Velocity Sensitivity", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {79, {true, "PEG Level Velocity Sensitivity", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {80, {true, "PEG Level Sens Velocity Curve", 0, 4, 0, 2, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {81, {true, "PEG Time Key Follow Sensitivity", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {82, {true, "PEG Time Key Follow Center Key", 0, 127, 0, 60, "NoteStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {83, {true, "Filter Type", 0, 21, 0, 4, "FilterTypeStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {84, {true, "Filter Cutoff Frequency", 0, 255, 0, 160, ""}, {true, "LPF Cutoff Frequency", 0, 255, 0, 255, ""}},
    {85, {true, "Filter Cutoff Velocity Sensitivity", 0, 127, 0, 64, "Value64Strings"}, {true, "LPF Cutoff Velocity Sensitivity", 0, 127, 0, 64, "Value64Strings"}},
    {86, {true, "Filter Resonance/Width/Band", 0, 127, 0, 0, ""}, {true, "LPF Resonance", 0, 127, 0, 0, ""}},
    {87, {true, "Filter Resonance Velocity Sensitivity", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {88, {true, "HPF Cutoff Frequency", 0, 255, 0, 0, ""}, {true, "HPF Cutoff Frequency", 0, 255, 0, 0, ""}},
    {89, {true, "Distance", 0, 255, 0, 128, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {90, {true, "Filter Gain", 0, 255, 0, 230, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {91, {true, "FEG Hold Time", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {92, {true, "FEG Attack Time", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {93, {true, "FEG Decay1 Time", 0, 127, 0, 64, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {94, {true, "FEG Decay2 Time", 0, 127, 0, 64, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {95, {true, "FEG Release Time", 0, 127, 0, 80, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {96, {true, "FEG Hold Level", 0, 255, 0, 128, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {97, {true, "FEG Attack Level", 0, 255, 0, 255, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {98, {true, "FEG Decay1 Level", 0, 255, 0, 255, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {99, {true, "FEG Decay2 Level", 0, 255, 0, 255, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {100, {true, "FEG Release Level", 0, 255, 0, 128, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {101, {true, "FEG Depth", 0, 127, 0, 104, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {102, {true, "FEG Time Velocity Segment", 0, 4, 0, 4, "EgTimeVelocitySegmentStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {103, {true, "FEG Time Velocity Sensitivity", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {104, {true, "FEG Level Velocity Sensitivity", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {105, {true, "FEG Level Velocity Curve", 0, 4, 0, 2, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {106, {true, "FEG Time Key Follow Sensitivity", 0, 127, 0, 64, "Value64Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {107, {true, "FEG Time Key Follow Center Key", 0, 127, 0, 24, "NoteStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {108, {true, "Filter Cutoff Scaling Break Point 1", 0, 124, 0, 36, "NoteStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {109, {true, "Filter Cutoff Scaling Break Point 2", 1, 125, 1, 48, "NoteStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {110, {true, "Filter Cutoff Scaling Break Point 3", 2, 126, 2, 60, "NoteStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {111, {true, "Filter Cutoff Scaling Break Point 4", 3, 127, 3, 72, "NoteStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {112, {true, "Filter Cutoff Scaling Offset 1", 0, 255, 0, 128, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {113, {true, "Filter Cutoff Scaling Offset 2", 0, 255, 0, 128, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {114, {true, "Filter Cutoff Scaling Offset 3", 0, 255, 0, 128, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {115, {true, "Filter Cutoff Scaling Offset 4", 0, 255, 0, 128, "Value128Strings"}, {false, "--", 0, 0, 0, 0, ""}},
    {116, {true, "Filter Cutoff Key Follow Sensitivity", 0, 127, 0, 74, "LevelKeyFollowStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {117, {true, "HPF Cutoff Key Follow Sensitivity", 0, 127, 0, 64, "LevelKeyFollowStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {118, {true, "EQ Type", 0, 5, 0, 0, "EqTypeStrings"}, {true, "EQ Type", 0, 5, 0, 0, "EqTypeStrings"}},
    {119, {true, "EQ Q", 0, 31, 0, 0, "EqQStrings"}, {true, "EQ Q", 0, 31, 0, 0, "EqQStrings"}},
    {120, {true, "EQ Low Frequency", 46, 251, 0, 54, "EqFrequencyStrings"}, {true, "EQ Low Frequency", 46, 251, 0, 54, "EqFrequencyStrings"}},
    {121, {true, "EQ Low Gain", 32, 96, 32, 64, "EqGainStrings"}, {true, "EQ Low Gain", 32, 96, 32, 64, "EqGainStrings"}},
    {122, {true, "EQ High Frequency", 131, 241, 0, 231, "EqFrequencyStrings"}, {true, "EQ High Frequency", 131, 241, 0, 231, "EqFrequencyStrings"}},
    {123, {true, "EQ High Gain", 32, 96, 32, 64, "EqGainStrings"}, {true, "EQ High Gain", 32, 96, 32, 64, "EqGainStrings"}},
    {124, {true, "LFO Wave", 0, 2, 0, 1, "ElementLfoWaveStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {125, {true, "LFO Key On Sync", 0, 1, 0, 1, "OffOnSwitchStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {126, {true, "LFO Key On Delay Time", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {127, {true, "LFO Speed", 0, 63, 0, 38, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {128, {true, "LFO AMod Depth", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {129, {true, "LFO PMod Depth", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {130, {true, "LFO FMod Depth", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {131, {true, "LFO Fade In Time", 0, 127, 0, 0, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {132, {true, "LFO Phase Offset", 0, 5, 0, 0, "LfoPhaseStrings"}, {false, "--", 0, 0, 0, 0, ""}},
    {133, {true, "LFO Set1 Depth Offset", 0, 127, 0, 127, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {134, {true, "LFO Set2 Depth Offset", 0, 127, 0, 127, ""}, {false, "--", 0, 0, 0, 0, ""}},
    {135, {true, "LFO Set3 Depth Offset", 0, 127, 0, 127, ""}, {false, "--", 0, 0, 0, 0, ""}},
};
// Ties the number of rows to the table's size at compile time: indexes 0..92 make 93 rows. A
// parameter added to the table without a row here, or the reverse, stops the build instead of
// going untested.
static_assert(sizeof(voiceSpecCommonRows) / sizeof(voiceSpecCommonRows[0]) == voiceCommonParam8SpecSum);
// The same tie for the element table, where indexes 0..135 make 136 rows.
static_assert(sizeof(elementRows) / sizeof(elementRows[0]) == voiceElementParam8SpecSum);

// Turns a list name from a row into the address of that list's first entry. expectRow compares
// addresses, so an entry that points to a different list with identical texts still fails.
char const* const* voiceSpecListNamed(std::string const& name) {
    // Built once, on the first lookup, and kept for the later ones. A list that a row newly refers
    // to needs a line here, or its lookup ends in the marker address returned below.
    static const std::map<std::string, char const* const*> lists = {
        {"KnobFunctionSelectStrings", KnobFunctionSelectStrings.data()},
        {"PanValueStrings", PanValueStrings.data()},
        {"Value64Strings", Value64Strings.data()},
        {"AssignableSwitchModeStrings", AssignableSwitchModeStrings.data()},
        {"HoldResetSwitchStrings", HoldResetSwitchStrings.data()},
        {"KeyOnAssignStrings", KeyOnAssignStrings.data()},
        {"MonoPolyModeStrings", MonoPolyModeStrings.data()},
        {"MicroTuningScaleStrings", MicroTuningScaleStrings.data()},
        {"MicroTuningRootStrings", MicroTuningRootStrings.data()},
        {"SemitonesWithUnitStrings", SemitonesWithUnitStrings.data()},
        {"PortamentoModeStrings", PortamentoModeStrings.data()},
        {"OffOnSwitchStrings", OffOnSwitchStrings.data()},
        {"PortamentoTimeModeStrings", PortamentoTimeModeStrings.data()},
        {"ControllerSetSourceStrings", ControllerSetSourceStrings.data()},
        {"ControllerSetDstForNormalStrings", ControllerSetDstForNormalStrings.data()},
        {"ControllerSetDstForDrumStrings", ControllerSetDstForDrumStrings.data()},
        {"LfoPhaseStrings", LfoPhaseStrings.data()},
        {"LfoWaveStrings", LfoWaveStrings.data()},
        {"LfoTempoSpeedStrings", LfoTempoSpeedStrings.data()},
        {"LfoHoldTimeStrings", LfoHoldTimeStrings.data()},
        {"LfoKeyOnResetStrings", LfoKeyOnResetStrings.data()},
        {"LfoPlayModeStrings", LfoPlayModeStrings.data()},
        {"LfoBoxDestinationStrings", LfoBoxDestinationStrings.data()},
        {"UserWaveTotalStepStrings", UserWaveTotalStepStrings.data()},
        {"UserWaveSlopeStrings", UserWaveSlopeStrings.data()},
        {"WaveSelectStrings", WaveSelectStrings.data()},
        {"ValuePlus1Strings", ValuePlus1Strings.data()},
        {"ValueTopOffStrings", ValueTopOffStrings.data()},
        {"SaModeStrings", SaModeStrings.data()},
        {"NoteStrings", NoteStrings.data()},
        {"InsertionEffectSwitch", InsertionEffectSwitch.data()},
        {"OutputSelectStrings", OutputSelectStrings.data()},
        {"KeyOnDelayTempoString", KeyOnDelayTempoString.data()},
        {"EgTimeVelocitySegmentStrings", EgTimeVelocitySegmentStrings.data()},
        {"Value128Strings", Value128Strings.data()},
        {"LevelKeyFollowStrings", LevelKeyFollowStrings.data()},
        {"CentsWithUnitStrings", CentsWithUnitStrings.data()},
        {"PitchKeyFollowStrings", PitchKeyFollowStrings.data()},
        {"FilterTypeStrings", FilterTypeStrings.data()},
        {"EqTypeStrings", EqTypeStrings.data()},
        {"EqQStrings", EqQStrings.data()},
        {"EqFrequencyStrings", EqFrequencyStrings.data()},
        {"EqGainStrings", EqGainStrings.data()},
        {"ElementLfoWaveStrings", ElementLfoWaveStrings.data()},
        {"DrumKeyAegDecay2TimeStrings", DrumKeyAegDecay2TimeStrings.data()},
    };
    // A row without a list name expects the entry to have no value strings, which is a null
    // pointer in valueStrings.
    if (name.empty()) return nullptr;
    auto it = lists.find(name);
    // An unknown name gives the address 1, which matches neither a real list nor the null of an
    // entry without a list. A misspelt name in a row thus fails the comparison instead of passing
    // as "no list". The marker is compared and must never be dereferenced.
    return it == lists.end() ? reinterpret_cast<char const* const*>(1) : it->second;
}

// Compares one table entry with one variant of a row. The expected count is a parameter of its own
// because it cannot always be derived from the range: common index 60 has a count that differs
// from it.
void expectRow(ParamSpecEntry8 const& e, Variant const& v, UINT32 index, char const* variant, UINT32 count) {
    // Adds the variant and the index to any failure reported until the function returns. Without
    // it a failure would show the same source line for hundreds of rows and not say which one
    // broke.
    SCOPED_TRACE(std::string(variant) + " index " + std::to_string(index));
    // An unused entry is recognised by a count of 0 and the name "--". The early return leaves its
    // other fields unchecked and also makes the count passed by the caller irrelevant.
    if (!v.used) {
        EXPECT_EQ(e.sum, 0u);
        EXPECT_STREQ(e.name, "--");
        return;
    }
    // Compares the characters, not the pointers, because the expected name and the table's name
    // are separate strings.
    EXPECT_STREQ(e.name, v.name);
    EXPECT_EQ(e.minimum, v.minimum);
    EXPECT_EQ(e.maximum, v.maximum);
    EXPECT_EQ(e.center, v.center);
    EXPECT_EQ(e.initial, v.initial);
    // Uses the caller's count, not one worked out from the entry's own limits, so that a wrong
    // minimum or maximum cannot hide a wrong sum.
    EXPECT_EQ(e.sum, count);
    // Compares two addresses. No text is read here, which is what allows voiceSpecListNamed to
    // return a marker that points nowhere; the texts have tests of their own further down.
    EXPECT_EQ(e.valueStrings, voiceSpecListNamed(v.list));
}

// Reads the constant tables directly, without a model, so the results here depend on neither a
// voice type nor the list rules that a running spec adds.
TEST(VoiceSpecTables, CommonRowsInBothVariants) {
    for (VoiceSpecRow const& r : voiceSpecCommonRows) {
        // Both limits count, hence the + 1: Pan with 1..127 gives 127 and Pitch Bend Range Upper
        // with 16..88 gives 73.
        UINT32 n = static_cast<UINT32>(r.normal.maximum - r.normal.minimum + 1);
        // The range 5..24 holds 20 values while the entry's sum is 25. The model answers 20 for
        // the same index, which TempoSpeedCountsFromItsMinimum checks, so the two numbers must not
        // be made equal here.
        if (r.index == 60) n = 25; // its table count, not the range
        expectRow(voiceCommonParam8SpecTable[0][r.index], r.normal, r.index, "normal", n);
        // Needs no exception for index 60, since that row is unused for drums. Unused rows pass 0
        // - 0 + 1 = 1 as the count, which expectRow ignores.
        expectRow(voiceCommonParam8SpecTable[1][r.index], r.drum, r.index, "drum",
                  static_cast<UINT32>(r.drum.maximum - r.drum.minimum + 1));
    }
}

// Here the count follows from the range in every used row, including those the model treats as
// value lists: the filter type has 22 in the table from 0..21, although the running spec counts
// 19.
TEST(VoiceSpecTables, ElementRowsInBothVariants) {
    for (VoiceSpecRow const& r : elementRows) {
        expectRow(voiceElementParam8SpecTable[0][r.index], r.normal, r.index, "normal",
                  static_cast<UINT32>(r.normal.maximum - r.normal.minimum + 1));
        // Calculated apart from the normal variant because the ranges can differ: Alternate Group
        // is 0..0 with count 1 for a normal voice and 0..127 with count 128 for a drum voice.
        expectRow(voiceElementParam8SpecTable[1][r.index], r.drum, r.index, "drum",
                  static_cast<UINT32>(r.drum.maximum - r.drum.minimum + 1));
    }
}

// Covers the tables that have no rows above. The two Wave Number entries share their range and
// differ in the initial value, 1 for normal and 1762 for drum, a difference that
// AuditionIgnoresTheVoiceType relies on later.
TEST(VoiceSpecTables, SixteenBitAndAuditionRows) {
    struct Case {
        // A reference, so a case names the table entry and its fields are read in place when the
        // loop reaches it.
        ParamSpecEntry16 const& entry;
        char const* name;
        UINT16 minimum, maximum, initial;
    } cases[] = {
        {voiceElementParam16SpecTable[0][0], "Wave Number", 1, 16383, 1},
        {voiceElementParam16SpecTable[1][0], "Wave Number", 1, 16383, 1762},
        {voiceAuditionParam16SpecTable[0][0], "Audition Phrase Number", 1, 285, 1},
    };
    for (Case const& c : cases) {
        // Both Wave Number cases carry the same trace text; the differing initial value is what
        // tells them apart in a failure message.
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.entry.name, c.name);
        EXPECT_EQ(c.entry.minimum, c.minimum);
        EXPECT_EQ(c.entry.maximum, c.maximum);
        EXPECT_EQ(c.entry.initial, c.initial);
        // The subtraction of two UINT16 values is done in int, so the cast comes last and makes
        // both sides unsigned. 1..16383 gives 16383 and 1..285 gives 285.
        EXPECT_EQ(c.entry.sum, UINT32(c.maximum - c.minimum + 1));
    }
    // The limits 40 and 88 lie 24 below and 24 above 64, which is the initial value the model
    // reports for this parameter in AuditionIgnoresTheVoiceType.
    EXPECT_STREQ(voiceAuditionParam8SpecTable[0][0].name, "Note Shift");
    EXPECT_EQ(voiceAuditionParam8SpecTable[0][0].minimum, 40);
    EXPECT_EQ(voiceAuditionParam8SpecTable[0][0].maximum, 88);
    EXPECT_STREQ(voiceAuditionParam8SpecTable[0][1].name, "Velocity Shift");
    EXPECT_EQ(voiceAuditionParam8SpecTable[0][1].initial, 64);
}

// ---- value names ------------------------------------------------------------------

TEST(VoiceValueStrings, SignedAndPanTexts) {
    // The text is the position minus 64 and always has a sign, so the middle reads "+0" and not
    // "0". The list goes up to position 128, one past the largest value, 127, that the rows using
    // it allow.
    EXPECT_STREQ(Value64Strings[64], "+0");
    EXPECT_STREQ(Value64Strings[0], "-64");
    EXPECT_STREQ(Value64Strings[128], "+64");
    // Position 64 is the center, with the distance to the left or right on either side. "L64" at
    // position 0 is out of reach for Pan, which starts at 1, but within reach for Alternate Pan
    // Depth, which starts at 0.
    EXPECT_STREQ(PanValueStrings[0], "L64");
    EXPECT_STREQ(PanValueStrings[64], "C");
    EXPECT_STREQ(PanValueStrings[128], "R64");
    // The same scheme with an offset of 128. Position 256 cannot be stored in a byte, so a
    // parameter with the range 0..255 ends at the entry before it.
    EXPECT_STREQ(Value128Strings[0], "-128");
    EXPECT_STREQ(Value128Strings[128], "+0");
    EXPECT_STREQ(Value128Strings[256], "+128");
    // The offset is 64 again, with the unit appended to the number without a space.
    EXPECT_STREQ(SemitonesWithUnitStrings[64], "+0semi");
    EXPECT_STREQ(SemitonesWithUnitStrings[0], "-64semi");
    EXPECT_STREQ(CentsWithUnitStrings[128], "+64cent");
}

// The octave is the position divided by 12, minus 2, and the remainder selects the note. Position
// 60 gives 5 - 2 = 3 with remainder 0, so C in octave 3.
TEST(VoiceValueStrings, NoteNames) {
    EXPECT_STREQ(NoteStrings[0], "C -2");
    // The texts are padded to four characters, two for the note and two for the octave. That is
    // why a sharp leaves no space before "-2" while "C -2" has one.
    EXPECT_STREQ(NoteStrings[1], "C#-2");
    EXPECT_STREQ(NoteStrings[60], "C  3");
    // 131 is 10 * 12 + 11, so B in octave 8. The list thus fills its last octave, past the 127
    // that the note parameters allow.
    EXPECT_STREQ(NoteStrings[131], "B  8");
}

// The steps are (p - 64) * 3.125 rounded to whole percent: 1 gives -196.875, shown as -197, and
// 126 gives 193.75, shown as +194. Position 127 would come to +197 by that rule but is "+200%", so
// the top end needs its own case.
TEST(VoiceValueStrings, LevelKeyFollow) {
    struct {
        UINT32 p;
        char const* text;
    } const cases[] = {{0, "-200%"}, {1, "-197%"}, {2, "-194%"}, {64, "+0%"}, {126, "+194%"}, {127, "+200%"}};
    // The position is streamed into the message because the cases share one source line.
    for (auto const& c : cases) EXPECT_STREQ(LevelKeyFollowStrings[c.p], c.text) << c.p;
}

// The list is made of runs with different step sizes, and the cases sit at the points where a run
// starts or ends. From 0 to 10 the value moves by 10, a step of 1, then position 11 jumps by 5 to
// -185. Around the middle, 55 to 74, the steps are 1 again, as they are from 119 to 127. One
// linear formula cannot produce these texts.
TEST(VoiceValueStrings, PitchKeyFollowRuns) {
    struct {
        UINT32 p;
        char const* text;
    } const cases[] = {{0, "-200%"},  {10, "-190%"}, {11, "-185%"}, {28, "-104%"}, {38, "-90%"},
                       {55, "-9%"},   {64, "+0%"},   {74, "+10%"},  {92, "+96%"},  {102, "+110%"},
                       {119, "+192%"}, {127, "+200%"}};
    for (auto const& c : cases) EXPECT_STREQ(PitchKeyFollowStrings[c.p], c.text) << c.p;
}

// The regular text is (p - 64) * 0.375 with two decimals: 1 gives -23.625, shown as -23.63.
// Positions 97, 117 and 121 break the rule. 97 would be 33 * 0.375 = 12.375 but reads 12.33, and
// the other two likewise end in .83 and .33 where the rule gives 19.875 and 21.375.
TEST(VoiceValueStrings, EqGainWithItsExceptions) {
    struct {
        UINT32 p;
        char const* text;
    } const cases[] = {{0, "-24.00dB"},  {1, "-23.63dB"},  {64, "+0.00dB"},   {128, "+24.00dB"},
                       {97, "+12.33dB"}, {117, "+19.83dB"}, {121, "+21.33dB"}, {96, "+12.00dB"}};
    for (auto const& c : cases) EXPECT_STREQ(EqGainStrings[c.p], c.text) << c.p;
}

// Turns a frequency text into Hz so that texts with different units can be compared. "1.02kHz"
// becomes 1020 and "987.0Hz" stays 987.
double frequencyOf(char const* text) {
    char* end = nullptr;
    // strtod stops at the first character that is not part of the number, which leaves end on the
    // unit.
    double v = std::strtod(text, &end);
    // Looks at three characters for "kHz"; any other ending is taken as plain Hz and leaves the
    // number unscaled.
    return std::strncmp(end, "kHz", 3) == 0 ? v * 1000 : v;
}

// The fixed points include both sides of the unit change, 156 with "987.0Hz" and 157 with
// "1.02kHz". The loop after them checks the order of the whole list, including the entries that
// have no fixed text here.
TEST(VoiceValueStrings, EqFrequencyFixedPointsAndRising) {
    struct {
        UINT32 p;
        char const* text;
    } const cases[] = {{0, "14.1Hz"},   {83, "139.7Hz"}, {156, "987.0Hz"}, {157, "1.02kHz"},
                       {182, "2.00kHz"}, {241, "10.1kHz"}, {255, "14.0kHz"}};
    for (auto const& c : cases) EXPECT_STREQ(EqFrequencyStrings[c.p], c.text) << c.p;
    // Starts at 1 because each entry is compared with the one before it. The comparison is strict,
    // so two neighbours with the same frequency fail too. Comparing the bare numbers would break
    // at 157, where 987.0 is followed by 1.02.
    for (UINT32 p = 1; p < EqFrequencyStringsSum; ++p)
        EXPECT_LT(frequencyOf(EqFrequencyStrings[p - 1]), frequencyOf(EqFrequencyStrings[p])) << p;
}

TEST(VoiceValueStrings, RuleGeneratedLists) {
    // Plain numbers up to 126, while the last position has a word in place of its number. The drum
    // decay list below ends the same way.
    EXPECT_STREQ(LfoHoldTimeStrings[126], "126");
    EXPECT_STREQ(LfoHoldTimeStrings[127], "hold");
    EXPECT_STREQ(DrumKeyAegDecay2TimeStrings[127], "hold");
    // The exception is at the other end here: position 0 is a word and the numbers run on to 127.
    EXPECT_STREQ(ValueTopOffStrings[0], "off");
    EXPECT_STREQ(ValueTopOffStrings[127], "127");
    // Padded with zeros to three digits. The list reaches at least 299, beyond the audition phrase
    // maximum of 285 in the spec table.
    EXPECT_STREQ(AuditionPhraseNumberStrings[0], "000");
    EXPECT_STREQ(AuditionPhraseNumberStrings[299], "299");
    EXPECT_STREQ(IsntEffectiveStrings[100], "----");
    // Position 0 is "off", then come 16 insA entries at 1..16 and 16 insB entries at 17..32, so
    // the named destinations start at 33. These are positions in the list and not stored values:
    // position 33 belongs to the stored value 65, as DestinationsSkipTheGap shows.
    EXPECT_STREQ(ControllerSetDstForNormalStrings[0], "off");
    EXPECT_STREQ(ControllerSetDstForNormalStrings[16], "insA-prm16");
    EXPECT_STREQ(ControllerSetDstForNormalStrings[17], "insB-prm1");
    EXPECT_STREQ(ControllerSetDstForNormalStrings[33], "volume");
    EXPECT_STREQ(ControllerSetDstForNormalStrings[69], "Mono/Poly");
    EXPECT_STREQ(ControllerSetDstForDrumStrings[35], "chorus send");
    // This list has no "off" in front, so everything is one position lower than in the controller
    // lists: insA begins at 0 and the first entry after the 2 * 16 insertion parameters is at 32.
    EXPECT_STREQ(LfoBoxDestinationStrings[0], "insA-prm1");
    EXPECT_STREQ(LfoBoxDestinationStrings[32], "A mod");
    EXPECT_STREQ(LfoBoxDestinationStrings[37], "LFO spd");
    // The "m" outputs run from position 11 to 24, 14 entries in a row. "L&R" at 25 lies beyond the
    // 25 values, positions 0..24, that the model offers for a drum voice.
    EXPECT_STREQ(OutputSelectStrings[11], "m1");
    EXPECT_STREQ(OutputSelectStrings[24], "m14");
    EXPECT_STREQ(OutputSelectStrings[25], "L&R");
}

// ---- spec rules through a voice model ----------------------------------------------

class VoiceSpecRules : public ::testing::Test {
protected:
    // Runs before each test, so every test starts with a newly built model and cannot see values
    // stored by another. If the start fails, the fatal assertion keeps the test body from running,
    // but TearDown is still called.
    void SetUp() override {
        // Has to come before the model, which is given the raw manager pointer in its constructor.
        manager = cma_test::makeManager();
        model = std::make_unique<VoiceParameterModel>(manager.get(), 0, VoiceModelSpec{1, 2, 73});
        ASSERT_EQ(model->startAsLocalServer("", false), ModelSrv_tollan::ModelResult_Done);
    }
    // Stops the model while it and the manager both still exist; the members are destroyed after
    // this.
    void TearDown() override { model->stop(); }

    // Selects the variant: 0 for normal, 1 for drum. A fatal assertion in a helper function leaves
    // just the helper, so a refused type is reported while the calling test goes on.
    void setType(UINT8 type) { ASSERT_EQ(model->common.type.set(type, true), ModelSrv_tollan::ModelResult_Done); }
    CommonParam8SpecInterface& common() { return model->common.spec; }
    ElementParam8SpecInterface& element() { return model->elements.spec8; }
    // The 8-bit parameters of the first element. Stores through this block show the corrections
    // that come on top of the spec's own answers, such as the order of the break points.
    VoiceParameterModel::ElementNode::ExceptionalParam8& element0() { return model->elements[0].param8; }
    // Reads a value back from the block, so tests see what a store kept and not what they passed
    // in. If nothing is delivered, the result is 0.
    UINT8 stored(ModelSrv_tollan::ModelParameters<UINT8>& block, UINT32 index) {
        UINT8 v = 0;
        block.get(v, index, false);
        return v;
    }

    // Declared before the model because members are destroyed in reverse order: the model goes
    // first, while the manager it was given is still alive.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<VoiceParameterModel> model;
};

// Goes through both voice types on one model, so the second pass also shows that the specs pick up
// a change of type and do not keep answers from the first.
TEST_F(VoiceSpecRules, EnableUpdateFollowsTheVoiceType) {
    for (UINT8 type : {UINT8(0), UINT8(1)}) {
        setType(type);
        for (VoiceSpecRow const& r : voiceSpecCommonRows) {
            Variant const& v = type ? r.drum : r.normal;
            EXPECT_EQ(common().isEnableUpdate(r.index), v.used) << "common " << r.index << " type " << int(type);
            // Leaves out parameters whose limit is not the plain table value: the sub categories 1
            // and 3 depend on the main category, sources and destinations come from value lists,
            // and 60 has its own count. Separate tests below cover these rules.
            if (v.used && r.index != 1 && r.index != 3 && !CommonParam8SpecInterface::isSource(r.index) &&
                !CommonParam8SpecInterface::isDestination(r.index) &&
                !CommonParam8SpecInterface::isLfoDestination(r.index) && r.index != 60) {
                EXPECT_EQ(common().maximum(r.index), v.maximum) << r.index;
                // The initial value also comes from the variant in force: index 0 expects 16 for a
                // normal voice and 12 for a drum voice.
                EXPECT_EQ(common().initial(r.index), v.initial) << r.index;
            }
        }
        // Just the enabled state is compared for elements. Their limits are checked by the two
        // clamping tests further down, through values that are really stored.
        for (VoiceSpecRow const& r : elementRows) {
            Variant const& v = type ? r.drum : r.normal;
            // The filter type answers its list's count in both variants.
            bool expected = r.index == 83 ? true : v.used;
            EXPECT_EQ(element().isEnableUpdate(r.index), expected) << "element " << r.index << " type " << int(type);
        }
    }
}

// The source range 0..14 has 15 numbers but the list holds 12 of them: 2, 10 and 11 are missing.
// Several source indexes (39, 42, 45, 54) are used on purpose, since they share the list.
TEST_F(VoiceSpecRules, ControllerSourcesStepThroughTheirList) {
    UINT8 v = 9;
    // From 9 the next list value is 12, so a step moves by position in the list and not by adding
    // 1.
    EXPECT_TRUE(common().increase(model->common.param8, 39, v));
    EXPECT_EQ(v, 12);
    v = 14;
    // At the last value a step reports false and leaves the variable as it was; it does not wrap
    // to the start.
    EXPECT_FALSE(common().increase(model->common.param8, 39, v));
    EXPECT_EQ(v, 14);
    v = 12;
    EXPECT_TRUE(common().decrease(model->common.param8, 54, v));
    EXPECT_EQ(v, 9);
    EXPECT_EQ(common().sum(39), 12u);
    // 0 and 1 take positions 0 and 1, and 3..9 take 2..8, so 12 is at position 9.
    EXPECT_EQ(common().indexFromValue(42, 12), 9u);
    // The answer for a missing value is the list's length, one past the last position 11. A caller
    // has to compare with sum() before using it as a position.
    EXPECT_EQ(common().indexFromValue(42, 2), 12u); // not in the list
    v = 2;
    // correct() refuses a value outside the list and leaves it alone. It does not move it to a
    // neighbour, which is what increase() and decrease() do below.
    EXPECT_FALSE(common().correct(model->common.param8, 45, v));
    EXPECT_EQ(v, 2);
    // A value outside the list steps to the nearest list value and has no name;
    // converting its position back gives the list's last value.
    EXPECT_TRUE(common().increase(model->common.param8, 45, v));
    EXPECT_EQ(v, 3);
    v = 2;
    EXPECT_TRUE(common().decrease(model->common.param8, 45, v));
    EXPECT_EQ(v, 1);
    EXPECT_STREQ(common().nameFromValue(45, 255, 0, 2), "");
    // The position for 2 is 12, one past the end, and valueFromIndex limits it to the last entry.
    // Converting to a position and back therefore preserves list values but turns an unlisted one
    // into 14.
    EXPECT_EQ(common().valueFromIndex(45, common().indexFromValue(45, 2)), 14);
    EXPECT_STREQ(common().nameFromValue(45, 255, 0, 14), "A.Func 2");
}

// The allowed values are 0..32 and then 65 up to the variant's maximum, with nothing between.
// Texts are stored without the gap, so positions and values agree up to 32 and differ by 32 after
// it.
TEST_F(VoiceSpecRules, DestinationsSkipTheGap) {
    setType(0);
    EXPECT_EQ(common().indexFromValue(40, 65), 33u);
    EXPECT_EQ(common().valueFromIndex(40, 33), 65);
    // 33 values from 0..32 and 37 from 65..101 make 70, fewer than the 102 that the table's range
    // would give.
    EXPECT_EQ(common().sum(40), 70u);
    UINT8 v = 40;
    EXPECT_FALSE(common().correct(model->common.param8, 40, v));
    EXPECT_EQ(v, 40);
    // The first and the last number inside the gap. Both must be refused, to catch a boundary that
    // is off by one.
    for (UINT8 refused : {UINT8(33), UINT8(64)}) {
        v = refused;
        EXPECT_FALSE(common().correct(model->common.param8, 43, v)) << int(refused);
    }
    // 32 is the last value before the gap. It is accepted, steps up to 65, and a step down from
    // there returns to it.
    v = 32;
    EXPECT_TRUE(common().correct(model->common.param8, 43, v));
    EXPECT_TRUE(common().increase(model->common.param8, 43, v));
    EXPECT_EQ(v, 65);
    EXPECT_TRUE(common().decrease(model->common.param8, 43, v));
    EXPECT_EQ(v, 32);
    setType(1);
    // A drum voice ends at 67, so just 65, 66 and 67 follow the gap: 33 + 3 = 36, and position 35
    // is the last.
    EXPECT_EQ(common().sum(40), 36u);
    EXPECT_EQ(common().valueFromIndex(40, 35), 67);
    // Beyond the drum list's end the name is empty, not read past the list.
    EXPECT_STREQ(common().nameFromValue(40, 255, 0, 50), "");
    // 65 maps to position 33 in the drum list, which is "volume" as in the normal one.
    EXPECT_STREQ(common().nameFromValue(40, 255, 0, 65), "volume");
}

// Destinations here are 0..31 and 64..69, which makes 32 + 6 = 38. The gap starts one number
// earlier than in the controller lists because there is no "off" value in front.
TEST_F(VoiceSpecRules, LfoDestinationsOfANormalVoice) {
    setType(0);
    EXPECT_EQ(common().sum(68), 38u);
    EXPECT_EQ(common().indexFromValue(70, 64), 32u);
    EXPECT_EQ(common().valueFromIndex(72, 32), 64);
    UINT8 v = 40;
    // 40 lies in the gap between 31 and 64, although it is inside the table's range 0..69.
    EXPECT_FALSE(common().correct(model->common.param8, 68, v));
    setType(1);
    // With the type switched to drum the three LFO destinations have no values left and are
    // disabled, matching their unused rows.
    for (UINT32 idx : {68u, 70u, 72u}) {
        EXPECT_EQ(common().sum(idx), 0u);
        EXPECT_FALSE(common().isEnableUpdate(idx));
    }
}

// 24 - 5 + 1 = 20 values can really be chosen, while the table entry for the same index has the
// sum 25.
TEST_F(VoiceSpecRules, TempoSpeedCountsFromItsMinimum) { EXPECT_EQ(common().sum(60), 20u); }

// The highest sub category is not fixed at the table's 5 but depends on the main category stored
// next to it. Main category 16 allows just the sub category 0, so its count is 1.
TEST_F(VoiceSpecRules, SubCategoryFollowsTheMainCategory) {
    struct {
        UINT8 main;
        UINT8 maximum;
    } const cases[] = {{0, 5}, {4, 4}, {12, 4}, {16, 0}};
    for (auto const& c : cases) {
        // Indexes 0 and 2 are the two main categories and 1 and 3 their sub categories. Both are
        // set so that the limit of each pair can be checked in one pass.
        model->common.param8.set(c.main, 0, true);
        model->common.param8.set(c.main, 2, true);
        EXPECT_EQ(common().maximum(1), c.maximum) << int(c.main);
        EXPECT_EQ(common().sum(1), c.maximum + 1u) << int(c.main);
        EXPECT_EQ(common().maximum(3), c.maximum) << int(c.main);
    }
    // The sub category is clamped to the main category's range when stored.
    model->common.param8.set(4, 0, true);
    // The main category has to be stored first, because the limit for the sub category is taken
    // from it: with main category 4 the maximum is 4, so 5 becomes 4.
    model->common.param8.set(5, 1, true);
    EXPECT_EQ(stored(model->common.param8, 1), 4);
}

// Both parameters accept a list of values instead of their whole range. The filter type list stays
// the same for the rows used here, while the output select list grows from 1 value to 25 when the
// voice becomes a drum voice.
TEST_F(VoiceSpecRules, FilterTypeAndOutputSelectLists) {
    setType(0);
    // 19 of the 22 numbers in 0..21 are allowed. 21 is at position 18 and 19 at position 17, so 20
    // is missing and two more are missing below 19, one of them 9.
    EXPECT_EQ(element().sum(83), 19u);
    EXPECT_EQ(element().valueFromIndex(83, 18), 21);
    EXPECT_EQ(element().indexFromValue(83, 19), 17u);
    // As with the controller sources, a value that is not in the list gives the count, here 19.
    EXPECT_EQ(element().indexFromValue(83, 9), 19u);
    UINT8 v = 9;
    EXPECT_FALSE(element().correct(element0(), 83, v));
    v = 8;
    EXPECT_TRUE(element().increase(element0(), 83, v));
    EXPECT_EQ(v, 10);
    // A normal voice has 0 as its single output, so a step up fails and a valid drum value such as
    // 8 is refused.
    EXPECT_EQ(element().sum(21), 1u);
    v = 0;
    EXPECT_FALSE(element().increase(element0(), 21, v));
    EXPECT_EQ(v, 0);
    v = 8;
    EXPECT_FALSE(element().correct(element0(), 21, v));
    setType(1);
    // Position 24 is the last and belongs to the value 79. The values are not consecutive: the
    // step from 15 goes to 64.
    EXPECT_EQ(element().sum(21), 25u);
    EXPECT_EQ(element().valueFromIndex(21, 24), 79);
    v = 15;
    EXPECT_TRUE(element().increase(element0(), 21, v));
    EXPECT_EQ(v, 64);
    // The same 8 that was refused for the normal voice above is accepted now, so the answer comes
    // from the type in force.
    v = 8;
    EXPECT_TRUE(element().correct(element0(), 21, v));
    // Named by the position in the value list; past the names' end there is no name.
    EXPECT_STREQ(element().nameFromValue(21, 255, 0, 64), "asL");
    EXPECT_STREQ(element().nameFromValue(21, 255, 0, 79), "m14");
    EXPECT_STREQ(element().nameFromIndex(21, 255, 0, 26), "");
}

// The second argument limits the length of the text. 255 gives the full name, and a small limit
// selects a shorter wording instead of cutting the text: "key off sound" has 13 characters, and a
// limit of 8 gives "key off" with 7.
TEST_F(VoiceSpecRules, ShortDisplayTexts) {
    setType(0);
    EXPECT_STREQ(element().nameFromIndex(10, 255, 0, 2), "key off sound");
    EXPECT_STREQ(element().nameFromIndex(10, 8, 0, 2), "key off");
    EXPECT_STREQ(element().nameFromIndex(83, 255, 0, 13), "DualLPF");
    EXPECT_STREQ(element().nameFromIndex(83, 6, 0, 13), "D LPF");
    // The value 21 is converted to its list position 18 before the name is looked up. "thru" fits
    // in 6 characters.
    EXPECT_STREQ(element().nameFromValue(83, 6, 0, 21), "thru");
    EXPECT_STREQ(element().nameFromValue(6, 255, 0, 64), "C");
}

// With the correction on, a break point is kept at least one above its lower neighbour and one
// below its upper one. The stores build on each other, so their order matters when cases are
// added.
TEST_F(VoiceSpecRules, BreakPointsStayAscending) {
    auto& block = element0();
    // Initial break points 36, 48, 60, 72.
    model->initialize(0);
    // 36 equals break point 1 and is raised to 36 + 1. Just the stored point moves; its neighbour
    // keeps its value.
    block.set(36, 51, false); // equal to break point 1
    EXPECT_EQ(stored(block, 51), 37);
    block.set(80, 51, false); // not below break point 3
    EXPECT_EQ(stored(block, 51), 59);
    // The limit is the current neighbour and not the initial one: break point 2 is 59 after the
    // store before, so break point 1 ends at 58.
    block.set(90, 50, false); // not below break point 2
    EXPECT_EQ(stored(block, 50), 58);
    block.set(10, 53, false); // not above break point 3
    EXPECT_EQ(stored(block, 53), 61);
    // The filter break points 108..111 follow the same rule as a separate group. Point 4 is still
    // at its initial 72, so point 3 ends at 71.
    block.set(100, 110, false); // filter break point 3 not below 4
    EXPECT_EQ(stored(block, 110), 71);
    // Turns off the ordering between neighbours. After this 20 is stored in break point 2 even
    // though break point 1 is 58, while the table range of each point still applies.
    block.changeCorrectType(false);
    block.set(20, 51, false);
    EXPECT_EQ(stored(block, 51), 20);
    block.set(0, 53, false); // clamped into 3..127 only
    EXPECT_EQ(stored(block, 53), 3);
}

// The allowed low frequency depends on the EQ type: type 0 limits it to at most 182, type 1 raises
// it to at least 83, and type 2 leaves both 200 and 60 alone. In the frequency list 182 is
// "2.00kHz" and 83 is "139.7Hz".
TEST_F(VoiceSpecRules, EqLowFrequencyFollowsTheEqType) {
    model->initialize(0);
    auto& block = element0();
    struct {
        UINT8 type, value, expected;
    } const cases[] = {{0, 200, 182}, {1, 60, 83}, {2, 200, 200}, {2, 60, 60}};
    // Run with the correction on and off, because this limit must hold in both cases, unlike the
    // ordering of the break points.
    for (bool correction : {true, false}) {
        block.changeCorrectType(correction);
        for (auto const& c : cases) {
            // The type goes in first; the frequency stored after it is limited by the type that is
            // then in force.
            block.set(c.type, 118, true);
            block.set(c.value, 120, true);
            EXPECT_EQ(stored(block, 120), c.expected) << int(c.type) << " " << int(c.value) << " " << correction;
        }
    }
}

// The table has the initial value 0 for Element Switch, and the first element answers 1 instead.
// The other checks show how narrow the exception is: the second element keeps 0, and index 33
// keeps its table value 127.
TEST_F(VoiceSpecRules, ElementSwitchStartsOnInTheFirstElementOnly) {
    auto& first = element0();
    // Selects parameter 0 for the initial() call that follows; the returned value is not needed.
    // Dropping this line would leave initial() answering for whatever was selected before.
    first[0];
    EXPECT_EQ(first.initial(), 1);
    auto& second = model->elements[1].param8;
    second[0];
    EXPECT_EQ(second.initial(), 0);
    second[33];
    EXPECT_EQ(second.initial(), 127);
}

// Sets the drum type first, so a spec that did follow it would answer with type index 1.
TEST_F(VoiceSpecRules, AuditionIgnoresTheVoiceType) {
    setType(1);
    EXPECT_EQ(model->audition.spec8.getTypeIndx(), 0u);
    EXPECT_EQ(model->audition.spec8.initial(0), 64);
    EXPECT_TRUE(model->audition.spec16.isEnableUpdate(0));
    // The element 16-bit spec does follow the type.
    EXPECT_EQ(model->elements.spec16.initial(0), 1762);
}

} // namespace

// Stores the two extremes of a byte in each checked parameter and expects the limits of the
// current variant. It shows that a store really uses them, where EnableUpdateFollowsTheVoiceType
// just asks the element specs what is enabled.
TEST_F(VoiceSpecRules, StoredElementValuesClampIntoTheRangeOfTheVoiceType) {
    auto& block = element0();
    // Not the parameters whose values come from lists or follow other parameters.
    auto ruled = [](UINT32 index) {
        // Skips rows for which the table's minimum and maximum are not the expected result, such
        // as the break points 50..53 and 108..111, which are limited by their neighbours.
        return index == ElementParam8SpecInterface::Index_OutputSelect ||
               index == ElementParam8SpecInterface::Index_FilterType || (index >= 50 && index <= 53) ||
               (index >= 108 && index <= 111) || index == 118 || index == 120;
    };
    int checked = 0;
    // Drum comes first and normal second, so the normal limits are checked on values that were
    // stored under the drum type.
    for (UINT8 type : {UINT8(1), UINT8(0)}) {
        setType(type);
        for (VoiceSpecRow const& r : elementRows) {
            Variant const& v = type ? r.drum : r.normal;
            if (!v.used || ruled(r.index)) continue;
            // 255 is not below any maximum in the rows, so the result must be the maximum itself:
            // Alternate Group gives 127 for a drum voice and 0 for a normal one.
            block.set(255, r.index, true);
            EXPECT_EQ(stored(block, r.index), v.maximum) << "element " << r.index << " type " << int(type);
            // 0 ends at the minimum, for example 32 for EQ Low Gain and 1 for Velocity Limit Low.
            block.set(0, r.index, true);
            EXPECT_EQ(stored(block, r.index), v.minimum) << "element " << r.index << " type " << int(type);
            ++checked;
        }
    }
    // Guards against a test that passes because nearly everything was skipped. The current rows
    // give 124 checks for normal and 28 for drum, 152 together.
    EXPECT_GT(checked, 100);
}

// A whole element image goes through one hold of the voice type: each value still
// clamps into the range of the type the voice has.
TEST_F(VoiceSpecRules, AWholeElementImageClampsIntoTheRangeOfTheVoiceType) {
    auto& block = element0();
    auto ruled = [](UINT32 index) {
        return index == ElementParam8SpecInterface::Index_OutputSelect ||
               index == ElementParam8SpecInterface::Index_FilterType || (index >= 50 && index <= 53) ||
               (index >= 108 && index <= 111) || index == 118 || index == 120;
    };
    // Asks the block for its size, so the image stays complete if parameters are added.
    UINT32 const size = block.getMemorySize(ModelSrv_tollan::ModelPartIndex_All);
    int checked = 0;
    for (UINT8 type : {UINT8(1), UINT8(0)}) {
        setType(type);
        // The image has one value throughout, 255 in the first pass and 0 in the second. The
        // second pass must pull the values down from the maxima that the first one left.
        for (UINT8 fill : {UINT8(255), UINT8(0)}) {
            std::vector<UINT8> image(size, fill);
            // Hands over all parameters in one call, where the test before stored them one by one.
            // The limits must come out the same on both ways in.
            block.setMemoryImage(image.data(), size, false, ModelSrv_tollan::ModelPartIndex_All);
            for (VoiceSpecRow const& r : elementRows) {
                Variant const& v = type ? r.drum : r.normal;
                if (!v.used || ruled(r.index)) continue;
                // The fill 255 must end at each maximum and the fill 0 at each minimum, according
                // to the variant chosen by setType.
                EXPECT_EQ(stored(block, r.index), fill ? v.maximum : v.minimum)
                    << "element " << r.index << " type " << int(type) << " fill " << int(fill);
                ++checked;
            }
        }
    }
    // Twice the 152 rows of the single-store test, 304 in all, because both fills go through the
    // same rows.
    EXPECT_GT(checked, 200);
}

// While held, the type is read where the leaf keeps it: a type written during the
// pass is seen, and the hold ends with its scope.
TEST_F(VoiceSpecRules, AHeldVoiceTypeFollowsItsLeaf) {
    setType(0);
    {
        // The hold lasts as long as this object, so it needs a name; an unnamed temporary would
        // end at the semicolon.
        VoiceTypeHold const hold(&element());
        EXPECT_EQ(element().getTypeIndx(), 0u);
        // Writes the type while it is held. The next query must already answer 1, so a hold may
        // not keep a copy of the type it found at the start.
        setType(1);
        EXPECT_EQ(element().getTypeIndx(), 1u);
        {
            // A second hold on the same spec. Its end must leave the outer one working, which the
            // write and query after the inner scope check.
            VoiceTypeHold const nested(&element());
            setType(0);
            EXPECT_EQ(element().getTypeIndx(), 0u);
        }
        setType(1);
        EXPECT_EQ(element().getTypeIndx(), 1u);
    }
    // Both holds are gone here, so the lookup has to work without any and must not use something
    // that ended with them.
    setType(0);
    EXPECT_EQ(element().getTypeIndx(), 0u);
}

namespace {

// An element spec with a limit of its own: stores must clamp to it, not to the table.
class NarrowElementSpec : public ElementParam8SpecInterface {
public:
    // The limit 10 is above the table's maximum of 1 for index 1. A stored 10 can therefore come
    // just from this override, and never from a clamp that reads the table directly. Other indexes
    // are passed to the base class.
    UINT8 maximum(UINT32 idx) override { return idx == 1 ? 10 : ElementParam8SpecInterface::maximum(idx); }
};

// The smallest node that can run the derived spec: one spec and one parameter block that uses it.
class NarrowElementNode : public ModelSrv_tollan::ModelNode {
public:
    // The block receives the address of the spec, so the spec has to live as long as the block
    // does.
    NarrowElementNode(ModelSrv_tollan::ModelPart* parent, char const* name)
        : ModelNode(parent, name), param8(this, "param8", &spec) {}
    // Declared before param8 on purpose: members are built in this order and destroyed in reverse,
    // so the block never outlives the spec it points to.
    NarrowElementSpec spec;
    ModelParams<UINT8> param8;
};

} // namespace

// Guards against a store that takes its limits from the table and passes over the virtual
// maximum() of a derived spec.
TEST(VoiceSpecDerived, ADerivedElementSpecsOwnLimitStillClamps) {
    auto manager = cma_test::makeManager();
    cma_test::LocalModel<NarrowElementNode> model(manager.get(), "narrow");
    ASSERT_EQ(model.started, ModelSrv_tollan::ModelResult_Done);
    auto& block = model.node.param8;
    // A value that has to be limited is not an error: the store reports success, and the
    // correction is visible when the value is read back.
    ASSERT_EQ(block.set(200, 1, true), ModelSrv_tollan::ModelResult_Done);
    UINT8 v = 0;
    block.get(v, 1, false);
    EXPECT_EQ(v, 10);
    // Its other parameters keep the table's limits.
    ASSERT_EQ(elementRows[2].index, 2u);
    block.set(255, 2, true);
    block.get(v, 2, false);
    // 255 ends at 7, the table's maximum for Element Group Number, which shows that the override
    // changed index 1 without affecting this one.
    EXPECT_EQ(v, elementRows[2].normal.maximum);
}
