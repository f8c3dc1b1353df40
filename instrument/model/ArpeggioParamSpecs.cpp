/*
 * Builds at compile time the arpeggio's parameter tables, for the common settings, the part
 * settings and the flags of each, together with the value names they show. Builder functions fill
 * in the count and centre of an entry, so most rows state just a name, a range, an initial value
 * and a name list. Names are looked up by the raw stored value, offset included, so a list must
 * reach the highest value of every row that uses it. The part's 16-bit assign types come in a
 * normal and a drum table of equal length, which differ in range and initial values.
 */
#include "instrument/model/ArpeggioParamSpecs.h"

#include "instrument/model/ValueStrings.h"
#include "instrument/model/VoiceTextTables.h"

namespace CMA_tollan {

namespace tt = texttable;

namespace {

// Values 0 to 15 read "1" to "16", and 16, the last of the 17, reads "rcv ch".
constexpr auto midiOutChannelText = tt::make<17, 7>([](UINT32 p, tt::Writer<7>& w) {
    if (p < 16)
        w.number(p + 1);
    else
        w.put("rcv ch");
});
// Value 28 gives -100 and 228 gives 100 before the percent sign. The cast to a signed type comes
// before the subtraction, because 28 - 128 in UINT32 would wrap to a huge number. The rows start
// at 28, but texts for 0 to 27 are still needed so that the stored value can serve as the index.
constexpr auto percentOffsetText = tt::make<229, 6>(
    [](UINT32 p, tt::Writer<6>& w) { w.signedNumber(static_cast<SINT32>(p) - 128).put('%'); });

// Value count maximum - minimum + 1, centre at the minimum.
constexpr ParamSpecEntry8 row(char const* name, UINT8 minimum, UINT8 maximum, UINT8 initial,
                              char const* const* names = nullptr) {
    return {name, static_cast<UINT32>(maximum) - minimum + 1, maximum, minimum, minimum, initial, names};
}
// The count still comes from the range, as in row; only the centre is replaced. The centre is not
// checked against the range.
constexpr ParamSpecEntry8 centred(char const* name, UINT8 minimum, UINT8 maximum, UINT8 centre, UINT8 initial,
                                  char const* const* names) {
    ParamSpecEntry8 e = row(name, minimum, maximum, initial, names);
    e.center = centre;
    return e;
}
constexpr ParamSpecEntry8 offOn(char const* name, UINT8 initial) {
    return row(name, 0, 1, initial, OffOnSwitchStrings.data());
}
// Offsets are stored with 128 added, so 128 means no offset and is both centre and initial value.
// The range 28 to 228 gives 201 values, 100 on either side; 8 to 248 gives 241, 120 on either
// side.
constexpr ParamSpecEntry8 offset128(char const* name, UINT8 minimum, UINT8 maximum,
                                    char const* const* names) {
    return centred(name, minimum, maximum, 128, 128, names);
}
// The cast widens the maximum before 1 is added, so 65535 gives a count of 65536, which UINT16
// could not hold.
constexpr ParamSpecEntry16 assignType(char const* name, UINT16 maximum, UINT16 initial) {
    return {name, static_cast<UINT32>(maximum) + 1, maximum, 0, 0, initial, nullptr};
}

} // namespace

// Place 0 is "off". The common Synchro Quantize Value can reach it, while the part's Quantize
// Value starts at 1 and so has no off setting; its initial 3 is "% 120".
constexpr std::array<char const*, ArpQuantizeValueStringsSum> ArpQuantizeValueStrings = {
    "  off", "&  60", "%' 80", "% 120", "$'160", "$ 240", "#'320", "# 480"};
constexpr std::array<char const*, ArpeggioSelectStringsSum> ArpeggioSelectStrings = {"ARP1", "ARP2", "ARP3",
                                                                                     "ARP4", "ARP5"};
constexpr std::array<char const*, ArpMidiOutChannelStringsSum> ArpMidiOutChannelStrings =
    tt::pointers<midiOutChannelText>();
// "off" is place 1, not 0, so the Hold row starts at 1 to begin switched off.
constexpr std::array<char const*, ArpHoldStringsSum> ArpHoldStrings = {"sync-off", "off", "on"};
// The initial value 3 of Unit Multiply is the middle entry, "100%".
constexpr std::array<char const*, ArpUnitMultiplyStringsSum> ArpUnitMultiplyStrings = {
    "50%", "66%", "75%", "100%", "133%", "150%", "200%"};
constexpr std::array<char const*, ArpKeyModeStringsSum> ArpKeyModeStrings = {"sort", "thru", "direct",
                                                                             "sort+direct", "thru+direct"};
constexpr std::array<char const*, ArpVelModeStringsSum> ArpVelModeStrings = {"original", "thru"};
constexpr std::array<char const*, ArpChangeTimingStringsSum> ArpChangeTimingStrings = {"realtime", "measure"};
constexpr std::array<char const*, ArpTriggerModeStringsSum> ArpTriggerModeStrings = {"gate", "toggle"};
// The 229 texts end exactly at 228, the maximum of the rows that use them, so raising that maximum
// means enlarging percentOffsetText as well.
constexpr std::array<char const*, PercentOffset128StringsSum> PercentOffset128Strings =
    tt::pointers<percentOffsetText>();

// The offsets here share the stored form of the part's offsets, with 128 as zero, but take their
// names from Value128Strings instead of the percent texts.
constexpr ParamSpecEntry8 arpeggioCommonParam8Spec[arpeggioCommonParam8SpecSum] = {
    offOn("Switch", 0),
    row("Synchro Quantize Value", 0, 7, 0, ArpQuantizeValueStrings.data()),
    offset128("Quantize Strength Offset", 28, 228, Value128Strings.data()),
    offset128("Gate Time Rate Offset", 28, 228, Value128Strings.data()),
    offset128("Velocity Rate Offset", 28, 228, Value128Strings.data()),
    offset128("Swing Offset", 8, 248, Value128Strings.data()),
    row("Select", 0, 4, 0, ArpeggioSelectStrings.data()),
};

// A maximum of 300 does not fit UINT8, so Tempo has its own 16-bit table. The entry is written out
// in full because row builds 8-bit entries; its count is 300 - 5 + 1 = 296.
constexpr ParamSpecEntry16 arpeggioCommonParam16Spec[arpeggioCommonParam16SpecSum] = {
    {"Tempo", 296, 300, 5, 5, 90, nullptr},
};

// Counter has a maximum of 4 and therefore five values, as 0 counts too.
constexpr ParamSpecEntry8 arpeggioCommonFlagParam8Spec[arpeggioCommonFlagParam8SpecSum] = {
    offOn("Reflect", 0),
    // At most this many parts have their arpeggio on at once.
    row("Counter", 0, 4, 0),
};

// The note and velocity limits start at the ends of their ranges, so at first they cover every
// value. Velocity limits begin at 1, which leaves 127 values instead of 128. The two octave rows
// start at 64, midway in their ranges: 61 to 67 reaches 3 either way and 54 to 74 reaches 10.
constexpr ParamSpecEntry8 arpeggioPartParam8Spec[arpeggioPartParam8SpecSum] = {
    offOn("Switch", 0),
    offOn("MIDI Out Switch", 0),
    row("MIDI Out Channel", 0, 16, 16, ArpMidiOutChannelStrings.data()),
    offOn("Loop", 1),
    row("Hold", 0, 2, 1, ArpHoldStrings.data()),
    row("Unit Multiply", 0, 6, 3, ArpUnitMultiplyStrings.data()),
    row("Note Limit Low", 0, 127, 0, NoteStrings.data()),
    row("Note Limit High", 0, 127, 127, NoteStrings.data()),
    row("Velocity Limit Low", 1, 127, 1),
    row("Velocity Limit High", 1, 127, 127),
    row("Key Mode", 0, 4, 0, ArpKeyModeStrings.data()),
    row("Velocity Mode", 0, 1, 0, ArpVelModeStrings.data()),
    row("Change Timing", 0, 1, 1, ArpChangeTimingStrings.data()),
    row("Quantize Value", 1, 7, 3, ArpQuantizeValueStrings.data()),
    row("Quantize Strength", 0, 100, 0, PercentStrings.data()),
    row("Velocity Rate", 0, 200, 100, PercentStrings.data()),
    row("GateTime Rate", 0, 200, 100, PercentStrings.data()),
    offset128("Swing", 8, 248, Value128Strings.data()),
    // Stored with a centre of 0, outside their ranges.
    centred("Octave Range", 61, 67, 0, 64, Value64Strings.data()),
    centred("Output Octave Shift", 54, 74, 0, 64, Value64Strings.data()),
    row("Accent Velocity Threshold", 0, 127, 64, ValueTopOffStrings.data()),
    offOn("Accent Start Quantize", 1),
    row("Trigger Mode", 0, 1, 0, ArpTriggerModeStrings.data()),
    offOn("Random SFX", 1),
    offOn("Random SFX Key On Control", 1),
    centred("Random SFX Velocity Offset", 0, 127, 64, 64, Value64Strings.data()),
    offset128("Velocity Rate Offset ARP1", 28, 228, PercentOffset128Strings.data()),
    offset128("Gate Time Rate Offset ARP1", 28, 228, PercentOffset128Strings.data()),
    offset128("Velocity Rate Offset ARP2", 28, 228, PercentOffset128Strings.data()),
    offset128("Gate Time Rate Offset ARP2", 28, 228, PercentOffset128Strings.data()),
    offset128("Velocity Rate Offset ARP3", 28, 228, PercentOffset128Strings.data()),
    offset128("Gate Time Rate Offset ARP3", 28, 228, PercentOffset128Strings.data()),
    offset128("Velocity Rate Offset ARP4", 28, 228, PercentOffset128Strings.data()),
    offset128("Gate Time Rate Offset ARP4", 28, 228, PercentOffset128Strings.data()),
    offset128("Velocity Rate Offset ARP5", 28, 228, PercentOffset128Strings.data()),
    offset128("Gate Time Rate Offset ARP5", 28, 228, PercentOffset128Strings.data()),
};

// Only SF1 starts at a type other than 0. The maximum of 6633 gives 6634 values, 0 included.
constexpr ParamSpecEntry16 normalArpeggioPartParam16Spec[arpeggioPartParam16SpecSum] = {
    assignType("Assign Type SF1", 6633, 615), assignType("Assign Type SF2", 6633, 0),
    assignType("Assign Type SF3", 6633, 0),   assignType("Assign Type SF4", 6633, 0),
    assignType("Assign Type SF5", 6633, 0),
};

// The rows have the same names, order and count as the normal table, so an index means the same
// slot in both. The range covers all of UINT16, and the five slots start at consecutive types,
// 3822 to 3826.
constexpr ParamSpecEntry16 drumArpeggioPartParam16Spec[arpeggioPartParam16SpecSum] = {
    assignType("Assign Type SF1", 65535, 3822), assignType("Assign Type SF2", 65535, 3823),
    assignType("Assign Type SF3", 65535, 3824), assignType("Assign Type SF4", 65535, 3825),
    assignType("Assign Type SF5", 65535, 3826),
};

// Hold Off Mode shares the names of Hold, so its initial value 1 reads "off" as well.
constexpr ParamSpecEntry8 arpeggioPartFlagParam8Spec[arpeggioPartFlagParam8SpecSum] = {
    offOn("Next", 0),
    row("Hold Off Mode", 0, 2, 1, ArpHoldStrings.data()),
};

// Every list read by value covers its rows' ranges.
static_assert(NoteStringsSum > 127 && Value128StringsSum > 248 && PercentStringsSum > 200);
// The bounds are the highest values the rows look up: 127 for the Random SFX Velocity Offset and
// for the Accent Velocity Threshold. They are literals and have to follow any change of a row's
// maximum.
static_assert(Value64StringsSum > 127 && ValueTopOffStringsSum > 127);

} // namespace CMA_tollan
