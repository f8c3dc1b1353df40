/*
 * Builds at compile time the tables that give each editor-state parameter its name, range, initial
 * value and, for some, a list of value names. Small builders in the unnamed namespace turn a
 * minimum, maximum and initial value into a full entry, and the tables are mostly lists of their
 * results. A row's position is the index under which the model's blocks address the value, so
 * moving or inserting rows also means changing the index constants and named addresses of the
 * model. The closing static_assert ties the ranges of some rows to the lengths of their name
 * lists.
 */
#include "instrument/model/AdditionalParamSpecs.h"

#include "instrument/model/MultiParamSpecs.h"
#include "instrument/model/ValueStrings.h"
#include "instrument/model/VoiceTextTables.h"

namespace CMA_tollan {

namespace tt = texttable;

namespace {

// The note letter with a blank after a natural note, then the octave: "C 0", "C#0".
constexpr auto keyText = tt::make<128, 5>([](UINT32 p, tt::Writer<5>& w) {
    // Key 61 gives 61 % 12 = 1 and 61 / 12 = 5, so "C#5". The longest texts have four characters,
    // such as "G 10" for key 127, and fit the size of 5.
    constexpr char const* names[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                       "F#", "G ", "G#", "A ", "A#", "B "};
    w.put(names[p % 12]).number(p / 12);
});
// Parts count from 0 but read from 1: value 0 is "part1" and value 15 is "part16".
constexpr auto monitorPartText =
    tt::make<16, 7>([](UINT32 p, tt::Writer<7>& w) { w.put("part").number(p + 1); });

// Value count maximum - minimum + 1, centre at the minimum.
constexpr ParamSpecEntry8 row(char const* name, UINT8 minimum, UINT8 maximum, UINT8 initial,
                              char const* const* names = nullptr) {
    // The entry takes the maximum before the minimum, the reverse of this function's parameters.
    // The cast makes the count UINT32, so a row of 0 to 255 gets 256, one more than UINT8 can
    // hold.
    return {name, static_cast<UINT32>(maximum) - minimum + 1, maximum, minimum, minimum, initial, names};
}
constexpr ParamSpecEntry8 offOn(char const* name, UINT8 initial = 0) {
    return row(name, 0, 1, initial, OffOnSwitchStrings.data());
}
// Program rows span 0 to 127, so ProgramNumberStrings needs at least 128 entries.
constexpr ParamSpecEntry8 program(char const* name) {
    return row(name, 0, 127, 0, ProgramNumberStrings.data());
}
// A trigger entry: the single value 0.
constexpr ParamSpecEntry8 trigger(char const* name) {
    // The count comes out as 0 - 0 + 1 = 1, so the value itself carries no information.
    return row(name, 0, 0, 0);
}

} // namespace

constexpr std::array<char const*, KeyStringsSum> KeyStrings = tt::pointers<keyText>();
// Value 0 reads "on" and 1 reads "off", which matters for the effect rows that start at 1.
constexpr std::array<char const*, OnOffSwitchStringsSum> OnOffSwitchStrings = {"on", "off"};
constexpr std::array<char const*, ClavierTypeStringsSum> ClavierTypeStrings = {"NEBLA QE6", "NEBLA QE7",
                                                                               "NEBLA QE8", "tone1"};
constexpr std::array<char const*, FavoriteFlagStringsSum> FavoriteFlagStrings = {
    "Nothing (false)", "Both Category On (true)", "First Category On", "Second Category On"};

namespace ADD {

constexpr std::array<char const*, MonitorEffectStringsSum> MonitorEffectStrings = {"insertion", "master"};
constexpr std::array<char const*, MonitorPartStringsSum> MonitorPartStrings = tt::pointers<monitorPartText>();
constexpr std::array<char const*, MonitorBlockStringsSum> MonitorBlockStrings = {"A", "B"};
// The null fills place 3 because the Type row runs from 0 to 3. Code that prints the name has to
// test for null first.
constexpr std::array<char const*, MonitorTypeStringsSum> MonitorTypeStrings = {"Level Meter", "GR Meter",
                                                                               "LED Wah", nullptr};

// The extern declaration in the header gives this table external linkage; without that include a
// constexpr array would be local to this unit. If the Sum exceeds the rows given here, the rest
// are zeroed with a null name and still compile, so a new row and its Sum have to change together.
constexpr ParamSpecEntry8 voiceParam8Spec[voiceParam8SpecSum] = {
    row("Bank Select Msb ", 0, 127, 63),
    row("Bank Select Lsb ", 0, 127, 0),
    program("Program Number"),
    row("Current Select Element", 0, 7, 0),
    row("Current Select Key", 0, 72, 0, KeyStrings.data()),
};

// Rows 0, 3 and 4 are tied to Index_Mode, Index_ChangeTrigger and Index_ChangeExecute in the voice
// part's block.
constexpr ParamSpecEntry8 voicePartParam8Spec[voicePartParam8SpecSum] = {
    row("Mode Edit/Compare", 0, 2, 0),
    offOn("Store Compare Flag"),
    offOn("Solo Switch"),
    trigger("The program change begins."),
    trigger("The program change finishes."),
};

constexpr ParamSpecEntry8 voiceElementParam8Spec[voiceElementParam8SpecSum] = {
    offOn("Mute Switch"),
};

// Rows 3, 5 and 7 are tied to Index_CurrentSelectPart, Index_Mode and Index_SoloSwitch in the
// multi's block.
constexpr ParamSpecEntry8 multiParam8Spec[multiParam8SpecSum] = {
    program("Program Number"),
    program("Current Number"),
    program("MIDI OUT Number"),
    row("Current Select Part", 0, 15, 0),
    row("Current Select Audio Input Part", 0, 1, 0),
    row("Mode Edit/Compare", 0, 2, 0),
    offOn("Store Compare Flag"),
    offOn("Solo Switch"),
    offOn("Change Disturb"),
};

constexpr ParamSpecEntry8 multiPartParam8Spec[multiPartParam8SpecSum] = {
    offOn("Mute Switch"),
};

constexpr ParamSpecEntry8 demoParam8Spec[demoParam8SpecSum] = {
    row("Program Number", 0, 16, 0, ProgramNumberStrings.data()),
};

constexpr ParamSpecEntry8 auditionParam8Spec[auditionParam8SpecSum] = {
    offOn("ON/OFF Switch"),
};

// Mode Edit has two values here and sits in a plain block, so the step rule for Mode Edit/Compare
// does not apply to it.
constexpr ParamSpecEntry8 utilityParam8Spec[utilityParam8SpecSum] = {
    row("Quick Setup", 0, 2, 0, ValuePlus1Strings.data()),
    offOn("1394 Function Flag"),
    row("Mode Edit", 0, 1, 0),
    offOn("USB Connection Flag", 1),
    trigger("Power on Mode Trigger"),
    offOn("All Bulk Transmission Flag"),
};

constexpr ParamSpecEntry8 systemParam8Spec[systemParam8SpecSum] = {
    row("Clavier Type", 0, 3, 3, ClavierTypeStrings.data()),
    offOn("Mute Switch - A/D Input Part"),
    offOn("Mute Switch - vNet Input"),
    offOn("Mute Switch - vNet Input Main Out Monitor"),
    offOn("Mute Switch - vNet Input Asgn Out Monitor"),
    offOn("Mute Switch - DAC"),
    offOn("Mute Switch - Analog"),
    offOn("Active Flag"),
};

constexpr ParamSpecEntry8 qrtParam8Spec[qrtParam8SpecSum] = {
    row("GraphSel", 0, 2, 0),
    row("MeterSel", 0, 2, 0),
    row("VcePart", 0, 15, 0),
};

// The adjustment rows exclude 0 and count 255 values, while the offset rows include it and count
// 256.
constexpr ParamSpecEntry8 qrtMonitorParam8Spec[qrtMonitorParam8SpecSum] = {
    row("Effect", 0, 1, 0, MonitorEffectStrings.data()),
    row("Part", 0, 15, 0, MonitorPartStrings.data()),
    row("Block", 0, 1, 0, MonitorBlockStrings.data()),
    row("Type", 0, 3, 0, MonitorTypeStrings.data()),
    offOn("Switch"),
    row("Value 1", 0, 127, 0),
    row("Value 2", 0, 127, 0),
    row("OUT Meter Adjustment Value.", 1, 255, 10),
    row("GR Meter Adjustment Value.", 1, 255, 1),
    row("OUT Meter Offset Value. (for MasterFx)", 0, 255, 6),
    row("GR Meter Offset Value. (for MasterFx)", 0, 255, 0),
};

// The initial value 1 reads "off" in OnOffSwitchStrings; switching an effect to "on" means storing
// 0.
constexpr ParamSpecEntry8 efBypassParam8Spec[efBypassParam8SpecSum] = {
    row("Reverb Effect ON/OFF", 0, 1, 1, OnOffSwitchStrings.data()),
    row("Chorus Effect ON/OFF", 0, 1, 1, OnOffSwitchStrings.data()),
    row("Insertion Effect ON/OFF", 0, 1, 1, OnOffSwitchStrings.data()),
    row("Master Effect ON/OFF", 0, 1, 1, OnOffSwitchStrings.data()),
};

constexpr ParamSpecEntry8 asgnSwParam8Spec[asgnSwParam8SpecSum] = {
    offOn("Switch1"),
    offOn("Switch2"),
};

constexpr ParamSpecEntry8 dialogResultParam8Spec[dialogResultParam8SpecSum] = {
    row("Execute", 0, 127, 0),
    row("Progress", 0, 100, 0),
    row("Cancel", 0, 1, 0),
};

constexpr ParamSpecEntry8 tempoParam8Spec[tempoParam8SpecSum] = {
    offOn("External Flag"),
};

// The count is stored as 2949, not maximum - minimum + 1.
constexpr ParamSpecEntry16 tempoParam16Spec[tempoParam16SpecSum] = {
    {"Internal Tempo", 2949, 3000, 50, 50, 50, nullptr},
};

// The first three rows match voiceParam8Spec in name and range, but the bank MSB starts at 0 here
// and at 63 there.
constexpr ParamSpecEntry8 favoriteParam8Spec[favoriteParam8SpecSum] = {
    row("Bank Select Msb ", 0, 127, 0),
    row("Bank Select Lsb ", 0, 127, 0),
    program("Program Number"),
    row("Favorite Flag", 0, 3, 0, FavoriteFlagStrings.data()),
};

} // namespace ADD

// The bounds are the highest values that rows look up in these lists. They are literals, so
// raising a row's maximum means raising its bound here too. Current Select Key reaches 72 and so
// uses the first 73 key names.
static_assert(ProgramNumberStringsSum > 127 && ValuePlus1StringsSum > 2 && KeyStringsSum > 72);

} // namespace CMA_tollan
