/*
 * Holds the constant tables that describe the system memory's parameters: name, value count,
 * range, centre, initial value and, where values read as words, a list of texts. Small constexpr
 * helpers derive the count from the limits and attach the text list. A row's position is the
 * parameter's index, which the spec interfaces and the quick-setup initial values rely on.
 * Assertions at the end tie the text lists' lengths to the ranges and value tables that index
 * them.
 */
#include "instrument/model/SystemParamSpecs.h"

#include "instrument/model/ValueStrings.h"
#include "instrument/model/VoiceTextTables.h"

namespace CMA_tollan {

namespace tt = texttable;

namespace {

// Indexed by table position, not by stored value: position 16 holds value 16 and reads "omni",
// while position 17 holds value 127 and reads "off".
constexpr auto channelText = tt::make<18, 5>([](UINT32 p, tt::Writer<5>& w) {
    if (p < 16)
        w.number(p + 1);
    else
        w.put(p == 16 ? "omni" : "off");
});
// Here position and value agree, because the Device Number row runs from 0 to 17: its initial
// value 16 reads "all".
constexpr auto deviceNumberText = tt::make<18, 4>([](UINT32 p, tt::Writer<4>& w) {
    if (p < 16)
        w.number(p + 1);
    else
        w.put(p == 16 ? "all" : "off");
});

// Value count maximum - minimum + 1, centre at the minimum.
constexpr ParamSpecEntry8 row(char const* name, UINT8 minimum, UINT8 maximum, UINT8 initial,
                              char const* const* names = nullptr) {
    // Widened before the subtraction so the count is computed as a UINT32; 29 to 227 gives 199.
    return {name, static_cast<UINT32>(maximum) - minimum + 1, maximum, minimum, minimum, initial, names};
}
constexpr ParamSpecEntry8 offOn(char const* name, UINT8 initial) {
    return row(name, 0, 1, initial, OffOnSwitchStrings.data());
}
constexpr ParamSpecEntry8 gain(char const* name, UINT8 initial) {
    return row(name, 0, 1, initial, OutputGainStrings.data());
}
constexpr ParamSpecEntry8 controlNumber(char const* name, UINT8 initial) {
    return row(name, 0, 95, initial, ValueTopOffStrings.data());
}
constexpr ParamSpecEntry8 level(char const* name, UINT8 initial) {
    return row(name, 0, 127, initial);
}

// The index is the row number in the micro-tuning table. A thirteenth name would not compile, but
// a missing one would leave a null pointer as the name.
constexpr char const* noteNames[systemMicroTuningParam8SpecSum] = {"C",  "C#", "D",  "D#", "E",  "F",
                                                                   "F#", "G",  "G#", "A",  "A#", "B"};

} // namespace

constexpr std::array<char const*, ChannelStriongsSum> ChannelStriongs = tt::pointers<channelText>();
constexpr std::array<char const*, OutputGainStringsSum> OutputGainStrings = {"+0dB", "+6dB"};
constexpr std::array<char const*, MidiInOutStringsSum> MidiInOutStrings = {"MIDI", "USB", "vNET"};
constexpr std::array<char const*, AuditionSwFuncStringsSum> AuditionSwFuncStrings = {"audition sw",
                                                                                     "arpeggio sw"};
// The position is the stored value, so reordering the texts would relabel existing settings; the
// row's initial 2 reads "1.5 sec".
constexpr std::array<char const*, KnobDisplayTimeStringsSum> KnobDisplayTimeStrings = {
    "off", "1 sec", "1.5 sec", "2 sec", "3 sec", "4 sec", "5 sec", "keep"};
constexpr std::array<char const*, PowerOnModeStringsSum> PowerOnModeStrings = {"multi", "voice(USER1)",
                                                                               "voice(PRE1)", "voice(GM)"};
constexpr std::array<char const*, BulkIntervalStringsSum> BulkIntervalStrings = {"0ms", "10ms", "20ms",
                                                                                 "30ms"};
constexpr std::array<char const*, ArpSelSwModeStringsSum> ArpSelSwModeStrings = {"inc", "direct"};
constexpr std::array<char const*, vNetAudioSetupStringsSum> vNetAudioSetupStrings = {
    "stand alone", "with PC", "with PC (DirectMonitor)"};
constexpr std::array<char const*, BulkReceiveSwitchStringsSum> BulkReceiveSwitchStrings = {"protect", "on"};
constexpr std::array<char const*, DeviceNumberStringsSum> DeviceNumberStrings =
    tt::pointers<deviceNumberText>();
constexpr std::array<char const*, DawTypeStringsSum> DawTypeStrings = {"Tamrel", "Logic", "Sonar",
                                                                       "Digital Performer"};
constexpr std::array<char const*, IEEE1394FunctionStringsSum> IEEE1394FunctionStrings = {"vNET", "FW"};
constexpr std::array<char const*, SequencerMidiSyncStringsSum> SequencerMidiSyncStrings = {
    "internal", "external", "auto"};
constexpr std::array<char const*, ArpMidiOutSwitchStringsSum> ArpMidiOutSwitchStrings = {"all off", "all on"};

constexpr std::array<char const*, microTuningNameSum> microTuningName = {
    "Init Tuning 1", "Init Tuning 2", "Init Tuning 3", "Init Tuning 4",
    "Init Tuning 5", "Init Tuning 6", "Init Tuning 7", "Init Tuning 8"};

// Row order is bound to the index constants in SystemParam8SpecInterface: note shift 1, channels 4
// and 5, device number 43. A row inserted before them must move the constants too. For the two
// channels the count of 128 stored here is not the one reported, as that class's sum() returns the
// table lengths 18 and 17. Note shift 40 to 88 means -24 to +24 semitones, since value 64 is zero.
constexpr ParamSpecEntry8 systemParam8Spec[systemParam8SpecSum] = {
    level("Master Volume", 127),
    row("Master Note Shift", 40, 88, 64, SemitonesStrings.data()),
    row("Controller Reset", 0, 1, 1, HoldResetSwitchStrings.data()),
    offOn("Local Switch", 1),
    // Values from the receive and transmit channel tables; named by table position.
    row("Basic Receive Channel", 0, 127, 0, ChannelStriongs.data()),
    row("Basic Transmit Channel", 0, 127, 0, ReceiveChannelStriongs.data()),
    offOn("Layer 1-4Parts Switch", 0),
    gain("Stereo L&R Output Gain", 1),
    gain("Assign Out L&R Output Gain", 1),
    gain("Individual Output Gain 1&2", 0),
    gain("Individual Output Gain 3&4", 0),
    gain("Individual Output Gain 5&6", 0),
    gain("Individual Output Gain 7&8", 0),
    gain("Individual Output Gain 9&10", 0),
    gain("Individual Output Gain 11&12", 0),
    gain("Individual Output Gain 13&14", 0),
    offOn("Receive/Transmit Bank Select", 1),
    offOn("Receive/Transmit Program Change", 1),
    offOn("Soft MIDI Thru Switch", 0),
    row("MIDI IN/OUT", 0, 2, 1, MidiInOutStrings.data()),
    row("Audition Switch Function", 0, 1, 0, AuditionSwFuncStrings.data()),
    offOn("Knob Select Display Switch", 1),
    row("Knob Display Time", 0, 7, 2, KnobDisplayTimeStrings.data()),
    row("Power on Mode", 0, 3, 2, PowerOnModeStrings.data()),
    row("Bulk Interval", 0, 3, 0, BulkIntervalStrings.data()),
    offOn("Bank/Part Wrap Around", 0),
    row("ARP 1-5 Select Switch Mode", 0, 1, 0, ArpSelSwModeStrings.data()),
    controlNumber("ARP 1-5 Select Control Number", 85),
    controlNumber("ARP Switch Control Number", 90),
    controlNumber("ARP Hold Control Number", 89),
    row("vNET Audio Setup", 0, 2, 0, vNetAudioSetupStrings.data()),
    offOn("ARP MIDI Out Switch", 0),
    row("ARP MIDI Out Channel", 0, 15, 0, ValuePlus1Strings.data()),
    controlNumber("RB Control Number", 22),
    controlNumber("FS Assign", 88),
    controlNumber("Assign1 Control Number", 16),
    controlNumber("Assign2 Control Number", 17),
    controlNumber("BC Control Number", 2),
    controlNumber("FC1 Control Number", 11),
    controlNumber("FC2 Control Number", 4),
    controlNumber("Assignable Switch 1 Assign", 86),
    controlNumber("Assignable Switch 2 Assign", 87),
    row("Bulk Receive Switch", 0, 1, 1, BulkReceiveSwitchStrings.data()),
    row("Device Number", 0, 17, 16, DeviceNumberStrings.data()),
    row("DAW Type", 0, 3, 0, DawTypeStrings.data()),
    offOn("Power On Auto Factory Set", 0),
    row("LCD Contrast", 0, 15, 7, ValuePlus1Strings.data()),
    row("IEEE 1394 Function", 0, 1, 0, IEEE1394FunctionStrings.data()),
};

// Written out because row() builds 8-bit entries with the centre at the minimum; here 0 to 2047
// has its centre and initial value at 1024.
constexpr ParamSpecEntry16 systemParam16Spec[systemParam16SpecSum] = {
    {"Master Tune", 2048, 2047, 0, 1024, 1024, nullptr},
};

// Pan is written out because row() would put its centre at the minimum, 1, instead of 64. The
// Output Select range holds as it stands only for a part without a value table; parts 0 and 1
// report 26 and 25 values, ending at 112 and 79.
constexpr ParamSpecEntry8 systemAudioInputPartParam8Spec[systemAudioInputPartParam8SpecSum] = {
    row("Mode", 0, 3, 3, AudioInputModeStrings.data()),
    level("Volume", 100),
    {"Pan", 127, 127, 1, 64, 64, PanValueStrings.data()},
    level("Reverb Send", 0),
    level("Chorus Send", 0),
    level("Dry Level", 127),
    // Parts 0 and 1 take their values from an output-select table, named by position.
    row("Output Select", 0, 112, 0, AudioOutputSelectStrings.data()),
};

namespace {
// All twelve notes share one range: the initial 128 has 99 steps below it, down to 29, and 99
// above, up to 227.
constexpr std::array<ParamSpecEntry8, systemMicroTuningParam8SpecSum> microTuningRows() {
    std::array<ParamSpecEntry8, systemMicroTuningParam8SpecSum> rows{};
    for (UINT32 i = 0; i < systemMicroTuningParam8SpecSum; ++i)
        rows[i] = row(noteNames[i], 29, 227, 128, Value128Strings.data());
    return rows;
}
constexpr auto microTuningTable = microTuningRows();
} // namespace

// A built-in array cannot be initialised from a std::array, so the rows are copied one by one.
// Leaving one out would still compile, with the last row missing its values.
constexpr ParamSpecEntry8 systemMicroTuningParam8Spec[systemMicroTuningParam8SpecSum] = {
    microTuningTable[0], microTuningTable[1], microTuningTable[2],  microTuningTable[3],
    microTuningTable[4], microTuningTable[5], microTuningTable[6],  microTuningTable[7],
    microTuningTable[8], microTuningTable[9], microTuningTable[10], microTuningTable[11],
};

// The initial values here, 1, 0, 1 and 0, serve quick setups from id 3 on; the separate tables for
// 0 to 2 are indexed in this same row order.
constexpr ParamSpecEntry8 systemQuickSetupParam8Spec[systemQuickSetupParam8SpecSum] = {
    offOn("Local Switch", 1),
    row("MIDI Sync", 0, 2, 0, SequencerMidiSyncStrings.data()),
    offOn("Midi Clock Out", 1),
    row("ARP MIDI Out Switch", 0, 1, 0, ArpMidiOutSwitchStrings.data()),
};

constexpr ParamSpecEntry8 systemSeqParam8Spec[systemSeqParam8SpecSum] = {
    row("MIDI Sync", 0, 2, 2, SequencerMidiSyncStrings.data()),
    offOn("MIDI Clock Out", 1),
};

// Every list read by value covers its row's range.
static_assert(ValueTopOffStringsSum > 95 && DeviceNumberStringsSum == 18 && Value128StringsSum > 227);
static_assert(SemitonesStringsSum > 88 && ValuePlus1StringsSum > 15);
// These names go by position in a value table, so the lengths must match exactly, or an entry
// would lack a name or a name its entry.
static_assert(ChannelStriongsSum == sizeofSystemBasicReceiveChannelValueTable);
static_assert(ReceiveChannelStriongsSum == sizeofSystemKeyboardTransmitChannelValueTable);
// One list names both output-select tables by position. That works because the 25 network values
// equal the first 25 of the 26 A/D values, so covering the longer table covers both.
static_assert(AudioOutputSelectStringsSum >= sizeofSystemADPartOutputSelectValueTable);

} // namespace CMA_tollan
