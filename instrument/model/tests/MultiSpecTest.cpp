// The multi's spec tables row by row, as the instrument documents them.
#include "instrument/model/MultiParamSpecs.h"
#include "instrument/model/ValueStrings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace CMA_tollan;

namespace {

// Keeps a hand-written copy of each multi spec table and compares the program's tables with it row
// by row. The Row arrays hold the expected values, expectTable walks an array and looks up each
// table entry by the row's index, and listNamed turns the name of a string list into the pointer
// the entry should hold. A change to a spec table therefore needs the same change here. A final
// test samples the value tables, which narrow some of these ranges to single permitted values.
struct Row {
    // Position in the spec table. expectTable looks the entry up by this number, not by the row's
    // place in the array.
    UINT32 index;
    char const* name;
    // Both limits are inclusive. The expected sum is worked out from them, and so is the centre,
    // so neither has a column of its own.
    int minimum, maximum, initial;
    // The name of a string list as known to listNamed, or empty for a parameter that has no list.
    char const* list;
};

// Row 40 starts at 1 instead of 0, so its sum is 2 and its first string belongs to value 1. The
// pan row also starts at 1, which gives 127 values with 64 in the middle.
constexpr Row commonRows[] = {
    {0, "reserved : Performance Category 1(Main)", 0, 7, 7, ""},
    {1, "reserved : Performance Category 1(Sub)", 0, 11, 0, ""},
    {2, "Knob Function Select", 0, 3, 0, "KnobFunctionSelectStrings"},
    {3, "reserved : Pan", 1, 127, 64, "PanValueStrings"},
    {4, "reserved : AEG Attack Time", 0, 127, 64, "Value64Strings"},
    {5, "reserved : AEG Decay Time", 0, 127, 64, "Value64Strings"},
    {6, "reserved : AEG Sustain Level", 0, 127, 64, "Value64Strings"},
    {7, "reserved : AEG Release Time", 0, 127, 64, "Value64Strings"},
    {8, "reserved : FEG Attack Time", 0, 127, 64, "Value64Strings"},
    {9, "reserved : FEG Decay Time", 0, 127, 64, "Value64Strings"},
    {10, "reserved : FEG Release Time", 0, 127, 64, "Value64Strings"},
    {11, "reserved : FEG Depth", 0, 127, 64, "Value64Strings"},
    {12, "reserved : Cutoff Frequency", 0, 127, 64, "Value64Strings"},
    {13, "reserved : Resonance", 0, 127, 64, "Value64Strings"},
    {14, "reserved : EQ Low Frequency", 0, 127, 64, "Value64Strings"},
    {15, "reserved : EQ Low Gain", 0, 127, 64, "Value64Strings"},
    {16, "reserved : EQ Mid Frequency", 0, 127, 64, "Value64Strings"},
    {17, "reserved : EQ Mid Gain", 0, 127, 64, "Value64Strings"},
    {18, "reserved : EQ Mid Resonance", 0, 127, 64, "Value64Strings"},
    {19, "reserved : EQ High Frequency", 0, 127, 64, "Value64Strings"},
    {20, "reserved : EQ High Gain", 0, 127, 64, "Value64Strings"},
    {21, "reserved : Volume", 0, 127, 127, ""},
    {22, "reserved : Portamento Time", 0, 127, 64, "Value64Strings"},
    {23, "reserved : Portamento Switch", 0, 1, 1, "OffOnSwitchStrings"},
    {24, "reserved : Reverb Send", 0, 127, 127, ""},
    {25, "reserved : Chorus Send", 0, 127, 127, ""},
    {26, "Assignable Knob 1 Value", 0, 127, 64, "Value64Strings"},
    {27, "Assignable Knob 2 Value", 0, 127, 64, "Value64Strings"},
    {28, "reserved : Assignable Switch 1 Mode", 0, 1, 1, "AssignableSwitchModeStrings"},
    {29, "reserved : Assignable Switch 2 Mode", 0, 1, 1, "AssignableSwitchModeStrings"},
    {30, "reserved : RB Mode", 0, 1, 1, "HoldResetSwitchStrings"},
    {31, "reserved : RB Control Number", 0, 95, 22, ""},
    {32, "reserved : FS Control Number", 0, 100, 88, ""},
    {33, "reserved : Assign1 Control Number", 0, 95, 16, ""},
    {34, "reserved : Assign2 Control Number", 0, 95, 17, ""},
    {35, "reserved : BC Control Number", 0, 95, 2, ""},
    {36, "reserved : FC1 Control Number", 0, 95, 11, ""},
    {37, "reserved : FC2 Control Number", 0, 95, 4, ""},
    {38, "reserved : A.Func1 Control Number", 0, 95, 86, ""},
    {39, "reserved : A.Func2 Control Number", 0, 95, 87, ""},
    {40, "reserved : Analog Insertion Connect Type", 1, 2, 1, "InsertionConnectTypeStrings"},
};
// The trailing blanks in the two bank names belong to the expected text, since the names are
// compared character by character.
constexpr Row voiceRows[] = {
    {0, "Bank Select Msb ", 0, 127, 0, ""},
    {1, "Bank Select Lsb ", 0, 127, 0, ""},
    {2, "Program Number", 0, 127, 0, "ProgramNumberStrings"},
};
// These are the table's values, the same for all parts. The model departs from them when it
// initialises: it gives part p its own receive channel instead of 0, and it leaves the insertion
// switch off from the ninth part on, although row 54 says 1.
constexpr Row partRows[] = {
    {0, "Part Switch", 0, 1, 1, "OffOnSwitchStrings"},
    {1, "Receive Channel", 0, 127, 0, "ReceiveChannelStriongs"},
    {2, "Part Mode", 0, 1, 1, "MonoPolyModeStrings"},
    {3, "Velocity Limit Low", 1, 127, 1, ""},
    {4, "Velocity Limit High", 1, 127, 127, ""},
    {5, "Note Limit Low", 0, 127, 0, "NoteStrings"},
    {6, "Note Limit High", 0, 127, 127, "NoteStrings"},
    {7, "Pitch Bend Range Upper", 16, 88, 66, "Value64Strings"},
    {8, "Pitch Bend Range Lower", 16, 88, 62, "Value64Strings"},
    {9, "Velocity Sense Depth", 0, 127, 64, ""},
    {10, "Velocity Sense Offset", 0, 127, 64, ""},
    {11, "Volume", 0, 127, 100, ""},
    {12, "Pan", 1, 127, 64, "PanValueStrings"},
    {13, "Detune", 0, 255, 128, "DetuneStrings"},
    {14, "Reverb Send", 0, 127, 12, ""},
    {15, "Chorus Send", 0, 127, 0, ""},
    {16, "Dry Level", 0, 127, 127, ""},
    {17, "Note Shift", 40, 88, 64, "Value64Strings"},
    {18, "Param. with Voice", 0, 1, 0, "OffOnSwitchStrings"},
    {19, "Voice with ARP", 0, 1, 0, "OffOnSwitchStrings"},
    {20, "Portamento Switch", 0, 1, 0, "OffOnSwitchStrings"},
    {21, "Portamento Time", 0, 127, 64, ""},
    {22, "Portamento Mode", 0, 1, 1, "PortamentoModeStrings"},
    {23, "Output Select", 0, 127, 0, "OutputSelectStrings"},
    {24, "Receive Control Change", 0, 1, 1, "OffOnSwitchStrings"},
    {25, "Receive Bank Select", 0, 1, 1, "OffOnSwitchStrings"},
    {26, "Receive Program Change", 0, 1, 1, "OffOnSwitchStrings"},
    {27, "Receive Ch After Touch", 0, 1, 1, "OffOnSwitchStrings"},
    {28, "Receive Pitch Bend", 0, 1, 1, "OffOnSwitchStrings"},
    {29, "Receive Volume/Expression", 0, 1, 1, "OffOnSwitchStrings"},
    {30, "Receive Pan", 0, 1, 1, "OffOnSwitchStrings"},
    {31, "Receive Sustain", 0, 1, 1, "OffOnSwitchStrings"},
    {32, "Receive Modulation Wheel", 0, 1, 1, "OffOnSwitchStrings"},
    {33, "Receive Foot Controller 1", 0, 1, 1, "OffOnSwitchStrings"},
    {34, "Receive Foot Controller 2", 0, 1, 1, "OffOnSwitchStrings"},
    {35, "Receive Foot Switch", 0, 1, 1, "OffOnSwitchStrings"},
    {36, "Receive Breath Controller", 0, 1, 1, "OffOnSwitchStrings"},
    {37, "Receive Ribbon Controller", 0, 1, 1, "OffOnSwitchStrings"},
    {38, "Receive Assign 1", 0, 1, 1, "OffOnSwitchStrings"},
    {39, "Receive Assign 2", 0, 1, 1, "OffOnSwitchStrings"},
    {40, "Receive A.Function 1", 0, 1, 1, "OffOnSwitchStrings"},
    {41, "Receive A.Function 2", 0, 1, 1, "OffOnSwitchStrings"},
    {42, "Voice Element Pan", 0, 1, 1, "OffOnSwitchStrings"},
    {43, "AEG Attack Time", 0, 127, 64, "Value64Strings"},
    {44, "AEG Decay Time", 0, 127, 64, "Value64Strings"},
    {45, "AEG Sustain Level", 0, 127, 64, "Value64Strings"},
    {46, "AEG Release Time", 0, 127, 64, "Value64Strings"},
    {47, "FEG Attack Time", 0, 127, 64, "Value64Strings"},
    {48, "FEG Decay Time", 0, 127, 64, "Value64Strings"},
    {49, "FEG Sustain Level", 0, 127, 64, "Value64Strings"},
    {50, "FEG Release Time", 0, 127, 64, "Value64Strings"},
    {51, "FEG Depth", 0, 127, 64, "Value64Strings"},
    {52, "Filter Cutoff Frequency", 0, 127, 64, "Value64Strings"},
    {53, "Filter Resonance/Width", 0, 127, 64, "Value64Strings"},
    {54, "Insertion Switch", 0, 1, 1, "OffOnSwitchStrings"},
};
// The frequency rows use different stretches of one string list: 46 to 182, 83 to 241 and 131 to
// 255. The gain rows start at 64, which is 32 steps from either limit.
constexpr Row eqRows[] = {
    {0, "EQ Low Frequency", 46, 182, 56, "EqFrequencyStrings"},
    {1, "EQ Low Gain", 32, 96, 64, "EqGainStrings"},
    {2, "EQ Mid Frequency", 83, 241, 141, "EqFrequencyStrings"},
    {3, "EQ Mid Gain", 32, 96, 64, "EqGainStrings"},
    {4, "EQ Mid Q", 0, 31, 0, "EqQStrings"},
    {5, "EQ High Frequency", 131, 255, 231, "EqFrequencyStrings"},
    {6, "EQ High Gain", 32, 96, 64, "EqGainStrings"},
};
// The maximum of 112 in the output row is the widest case. The model lowers it to 79 for the
// second audio input, so this row alone does not tell what an input accepts.
constexpr Row audioRows[] = {
    {0, "Mode", 0, 3, 3, "AudioInputModeStrings"},
    {1, "Volume", 0, 127, 100, ""},
    {2, "Pan", 1, 127, 64, "PanValueStrings"},
    {3, "Reverb Send", 0, 127, 0, ""},
    {4, "Chorus Send", 0, 127, 0, ""},
    {5, "Dry Level", 0, 127, 127, ""},
    {6, "Output Select", 0, 112, 0, "AudioOutputSelectStrings"},
    {7, "reserved : Insertion Switch", 0, 1, 0, "OffOnSwitchStrings"},
};

// Maps a list's name to the address of its first element. Tables are checked by that address, so
// an entry pointing at a different list with the same strings would still fail.
char const* const* listNamed(std::string const& name) {
    // Built once, on the first call, and shared by the later ones.
    static const std::map<std::string, char const* const*> lists = {
        {"KnobFunctionSelectStrings", KnobFunctionSelectStrings.data()},
        {"PanValueStrings", PanValueStrings.data()},
        {"Value64Strings", Value64Strings.data()},
        {"OffOnSwitchStrings", OffOnSwitchStrings.data()},
        {"AssignableSwitchModeStrings", AssignableSwitchModeStrings.data()},
        {"HoldResetSwitchStrings", HoldResetSwitchStrings.data()},
        {"InsertionConnectTypeStrings", InsertionConnectTypeStrings.data()},
        {"ProgramNumberStrings", ProgramNumberStrings.data()},
        {"ReceiveChannelStriongs", ReceiveChannelStriongs.data()},
        {"MonoPolyModeStrings", MonoPolyModeStrings.data()},
        {"NoteStrings", NoteStrings.data()},
        {"DetuneStrings", DetuneStrings.data()},
        {"PortamentoModeStrings", PortamentoModeStrings.data()},
        {"OutputSelectStrings", OutputSelectStrings.data()},
        {"EqFrequencyStrings", EqFrequencyStrings.data()},
        {"EqGainStrings", EqGainStrings.data()},
        {"EqQStrings", EqQStrings.data()},
        {"AudioInputModeStrings", AudioInputModeStrings.data()},
        {"AudioOutputSelectStrings", AudioOutputSelectStrings.data()},
    };
    // Tested before the lookup because the map has no empty key: a row without a list would
    // otherwise get the marker for unknown names instead of null.
    if (name.empty()) return nullptr;
    auto it = lists.find(name);
    // An unknown name yields an address that no list has, so a misspelt name in a row fails the
    // comparison instead of passing as "no list". The pointer is compared and not dereferenced.
    return it == lists.end() ? reinterpret_cast<char const* const*>(1) : it->second;
}

// Taking the array by reference lets N be deduced, so the loop covers each listed row without a
// separate count. Entries of the table that have no row are not looked at.
template <std::size_t N> void expectTable(ParamSpecEntry8 const* table, Row const (&rows)[N]) {
    for (Row const& r : rows) {
        ParamSpecEntry8 const& e = table[r.index];
        // Adds the parameter's name to each failure message; the line number alone would be the
        // same for all rows.
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(e.name, r.name);
        EXPECT_EQ(e.minimum, r.minimum);
        EXPECT_EQ(e.maximum, r.maximum);
        EXPECT_EQ(e.initial, r.initial);
        // This is the plain width of the range, not the number of values the model accepts. The
        // receive channel has 127 - 0 + 1 = 128 here, while the part's live spec reports 17 after
        // applying its value table.
        EXPECT_EQ(e.sum, UINT32(r.maximum - r.minimum + 1));
        // Only the pan rows are centred.
        EXPECT_EQ(e.center, std::string(r.name).find("Pan") != std::string::npos && r.maximum == 127 && r.minimum == 1
                                ? 64
                                : r.minimum);
        // Compares pointers; null is expected where the row names no list.
        EXPECT_EQ(e.valueStrings, listNamed(r.list));
    }
}

TEST(MultiSpecTables, CommonRows) {
    // Stops the build when the table gains or loses a row without a matching one above: indexes 0
    // to 40 make 41.
    static_assert(sizeof(commonRows) / sizeof(commonRows[0]) == multiCommonParam8SpecSum);
    expectTable(multiCommonParam8Spec, commonRows);
}
// Three rows, the same number MultiModelTest.cpp expects as the element sum of a part's voice.
TEST(MultiSpecTables, PartVoiceRows) { expectTable(multiPartVoiceSpec, voiceRows); }
TEST(MultiSpecTables, PartRows) {
    // The same guard for the 55 part rows, 0 to 54.
    static_assert(sizeof(partRows) / sizeof(partRows[0]) == multiPartParam8SpecSum);
    expectTable(multiPartParam8Spec, partRows);
}
TEST(MultiSpecTables, PartEqRows) { expectTable(multiPartEqParam8Spec, eqRows); }
TEST(MultiSpecTables, AudioInputPartRows) { expectTable(multiAudioInputPartParam8Spec, audioRows); }

// Spot checks at the places where the values jump. The channel table runs up to 15 and then holds
// 127 at index 16; the output tables go from 0 to 8 and later reach 64.
TEST(MultiSpecTables, ValueTables) {
    EXPECT_EQ(partDeviceChannelValueTable[15], 15);
    EXPECT_EQ(partDeviceChannelValueTable[16], 127);
    EXPECT_EQ(partOutputSelectValueTable[0], 0);
    EXPECT_EQ(partOutputSelectValueTable[1], 8);
    EXPECT_EQ(partOutputSelectValueTable[9], 64);
    // Index 25 is where the output tables differ: 127 for a part and 112 for the AD input, while
    // the vNet table is checked at index 24, where it holds 79.
    EXPECT_EQ(partOutputSelectValueTable[25], 127);
    EXPECT_EQ(aDPartOutputSelectValueTable[25], 112);
    EXPECT_EQ(vNetPartOutputSelectValueTable[24], 79);
    // Indexed by main category and holding the highest sub-category, not a count: 11 means twelve
    // choices, and 0 means one.
    EXPECT_EQ(perfCateSubMaxValueTable[5], 11);
    EXPECT_EQ(perfCateSubMaxValueTable[7], 0);
}

} // namespace
