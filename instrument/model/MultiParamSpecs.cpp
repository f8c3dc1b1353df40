/*
 * Defines the spec rows for the multi's common, part voice, part, part EQ and audio input blocks,
 * together with the texts for their values. Small constexpr generators write the regular texts,
 * pointer arrays expose them, and the row helpers tie a range and a starting value to such an
 * array. A row's position in its table is the parameter's index. Everything is constexpr, so the
 * tables need no start-up code and can be used during the initialization of other static objects.
 */
#include "instrument/model/MultiParamSpecs.h"

#include "instrument/model/MasterEqParamSpecs.h"
#include "instrument/model/ValueStrings.h"
#include "instrument/model/VoiceTextTables.h"

namespace CMA_tollan {

namespace tt = texttable;

namespace {

// Numbers are shown from one, padded to three digits: 0 reads "001" and 299 reads "300". Four
// characters hold the digits and the terminator.
constexpr auto programText = tt::make<300, 4>([](UINT32 p, tt::Writer<4>& w) { w.number(p + 1, 3); });
// The 17 entries match the 17 positions of partDeviceChannelValueTable, not the raw values.
// Position 16 reads "off", and the value in that position is 127.
constexpr auto receiveChannelText = tt::make<17, 4>([](UINT32 p, tt::Writer<4>& w) {
    if (p < 16)
        w.number(p + 1);
    else
        w.put("off");
});
// (p - 128) / 10 Hz with one decimal.
constexpr auto detuneText = tt::make<256, 8>([](UINT32 p, tt::Writer<8>& w) {
    // Value 128 is no detune, 0 is -12.8 Hz and 255 is 12.7 Hz upwards, so the upper side is one
    // step shorter.
    w.fixed(static_cast<SINT32>(p) - 128, 1, true).put("Hz");
});
// Program number, then its bank letter and number within the bank: "001(A01)".
constexpr auto programWithUnitText = tt::make<128, 9>([](UINT32 p, tt::Writer<9>& w) {
    // Banks hold 16 programs: p = 17 gives 17 / 16 = 1 and 17 % 16 + 1 = 2, so "018(B02)". The
    // last, 127, is "128(H16)", which fills the nine characters with its terminator.
    w.number(p + 1, 3).put('(').put(static_cast<char>('A' + p / 16)).number(p % 16 + 1, 2).put(')');
});
// Texts by list position, lined up with the output select value tables in the header. Position 0
// is value 0, positions 1 to 8 are values 8 to 15, and 9 to 24 are values 64 to 79. So "m1" at
// position 11 is value 66 and "m14" at position 24 is value 79. Position 25 takes the caller's
// text, since the closing value differs between kinds of part. A change of order here has to be
// made in those tables too.
template <UINT32 N> constexpr tt::Texts<N, 7> outputSelects(char const* last) {
    return tt::make<N, 7>([=](UINT32 p, tt::Writer<7>& w) {
        constexpr char const* head[11] = {"L&R",   "asL&R",  "m1&2",   "m3&4", "m5&6", "m7&8",
                                          "m9&10", "m11&12", "m13&14", "asL",  "asR"};
        if (p < 11)
            w.put(head[p]);
        else if (p < 25)
            w.put('m').number(p - 10);
        else
            w.put(last);
    });
}
constexpr auto audioOutputSelectText = outputSelects<26>("ins L");
constexpr auto drumOutputSelectText = outputSelects<26>("drum");

// Value count maximum - minimum + 1; the centre is the minimum except for pan rows.
constexpr ParamSpecEntry8 row(char const* name, UINT8 minimum, UINT8 maximum, UINT8 initial,
                              char const* const* names = nullptr) {
    // The count is worked out in 32 bits, so a full range of 0 to 255 gives 256, which would not
    // fit in a UINT8. Rows without a text table leave names null.
    return {name, static_cast<UINT32>(maximum) - minimum + 1, maximum, minimum, minimum, initial, names};
}
// Pan starts at 1, which leaves 63 steps on each side of 64. The centre is replaced after row()
// because row() puts it at the minimum.
constexpr ParamSpecEntry8 panRow(char const* name) {
    ParamSpecEntry8 e = row(name, 1, 127, 64, PanValueStrings.data());
    e.center = 64;
    return e;
}
// For values kept as an offset around 64. The defaults span the full 7-bit range; rows with a
// narrower one pass their own limits.
constexpr ParamSpecEntry8 v64(char const* name, UINT8 minimum = 0, UINT8 maximum = 127, UINT8 initial = 64) {
    return row(name, minimum, maximum, initial, Value64Strings.data());
}
constexpr ParamSpecEntry8 offOn(char const* name, UINT8 initial) { return row(name, 0, 1, initial, OffOnSwitchStrings.data()); }

} // namespace

constexpr std::array<char const*, ProgramNumberStringsSum> ProgramNumberStrings = tt::pointers<programText>();
constexpr std::array<char const*, ReceiveChannelStriongsSum> ReceiveChannelStriongs = tt::pointers<receiveChannelText>();
constexpr std::array<char const*, DetuneStringsSum> DetuneStrings = tt::pointers<detuneText>();
constexpr std::array<char const*, AudioInputModeStringsSum> AudioInputModeStrings = {"L mono", "R mono", "L+R mono",
                                                                                     "stereo"};
// Shares positions 0 to 24 with the drum list below; the two differ in the text of position 25.
constexpr std::array<char const*, AudioOutputSelectStringsSum> AudioOutputSelectStrings =
    tt::pointers<audioOutputSelectText>();
constexpr std::array<char const*, DrumOutputSelectStringsSum> DrumOutputSelectStrings =
    tt::pointers<drumOutputSelectText>();
constexpr std::array<char const*, ProgramNumberWithUnitStringsSum> ProgramNumberWithUnitStrings =
    tt::pointers<programWithUnitText>();

// The starting main category 7 has 0 as its largest sub-category in perfCateSubMaxValueTable,
// which agrees with the sub-category's starting value of 0. The sub row's maximum of 11 is the
// largest entry of that table, so the row alone does not limit the sub-category to its main
// category.
constexpr ParamSpecEntry8 multiCommonParam8Spec[multiCommonParam8SpecSum] = {
    row("reserved : Performance Category 1(Main)", 0, 7, 7),
    row("reserved : Performance Category 1(Sub)", 0, 11, 0),
    row("Knob Function Select", 0, 3, 0, KnobFunctionSelectStrings.data()),
    panRow("reserved : Pan"),
    v64("reserved : AEG Attack Time"),
    v64("reserved : AEG Decay Time"),
    v64("reserved : AEG Sustain Level"),
    v64("reserved : AEG Release Time"),
    v64("reserved : FEG Attack Time"),
    v64("reserved : FEG Decay Time"),
    v64("reserved : FEG Release Time"),
    v64("reserved : FEG Depth"),
    v64("reserved : Cutoff Frequency"),
    v64("reserved : Resonance"),
    v64("reserved : EQ Low Frequency"),
    v64("reserved : EQ Low Gain"),
    v64("reserved : EQ Mid Frequency"),
    v64("reserved : EQ Mid Gain"),
    v64("reserved : EQ Mid Resonance"),
    v64("reserved : EQ High Frequency"),
    v64("reserved : EQ High Gain"),
    row("reserved : Volume", 0, 127, 127),
    v64("reserved : Portamento Time"),
    offOn("reserved : Portamento Switch", 1),
    row("reserved : Reverb Send", 0, 127, 127),
    row("reserved : Chorus Send", 0, 127, 127),
    v64("Assignable Knob 1 Value"),
    v64("Assignable Knob 2 Value"),
    row("reserved : Assignable Switch 1 Mode", 0, 1, 1, AssignableSwitchModeStrings.data()),
    row("reserved : Assignable Switch 2 Mode", 0, 1, 1, AssignableSwitchModeStrings.data()),
    row("reserved : RB Mode", 0, 1, 1, HoldResetSwitchStrings.data()),
    row("reserved : RB Control Number", 0, 95, 22),
    row("reserved : FS Control Number", 0, 100, 88),
    row("reserved : Assign1 Control Number", 0, 95, 16),
    row("reserved : Assign2 Control Number", 0, 95, 17),
    row("reserved : BC Control Number", 0, 95, 2),
    row("reserved : FC1 Control Number", 0, 95, 11),
    row("reserved : FC2 Control Number", 0, 95, 4),
    row("reserved : A.Func1 Control Number", 0, 95, 86),
    row("reserved : A.Func2 Control Number", 0, 95, 87),
    row("reserved : Analog Insertion Connect Type", 1, 2, 1, InsertionConnectTypeStrings.data()),
};

// Bank and program are held as zero-based 7-bit values: a stored program of 0 is shown as "001".
constexpr ParamSpecEntry8 multiPartVoiceSpec[multiPartVoiceSpecSum] = {
    row("Bank Select Msb ", 0, 127, 0),
    row("Bank Select Lsb ", 0, 127, 0),
    row("Program Number", 0, 127, 0, ProgramNumberStrings.data()),
};

// Two starting values depend on the part. ExceptionalParam8::initial in the multi model replaces
// the Receive Channel value, and the Insertion Switch value for parts from InsertionPartMax on.
// Receive Channel and Output Select have limits of 0 to 127, but the values they take are lists
// with gaps, given in the header. Pitch bend starts at 66 and 62, two steps above and below 64.
// Detune uses the whole byte, with 128 as no detune.
constexpr ParamSpecEntry8 multiPartParam8Spec[multiPartParam8SpecSum] = {
    offOn("Part Switch", 1),
    row("Receive Channel", 0, 127, 0, ReceiveChannelStriongs.data()),
    row("Part Mode", 0, 1, 1, MonoPolyModeStrings.data()),
    row("Velocity Limit Low", 1, 127, 1),
    row("Velocity Limit High", 1, 127, 127),
    row("Note Limit Low", 0, 127, 0, NoteStrings.data()),
    row("Note Limit High", 0, 127, 127, NoteStrings.data()),
    v64("Pitch Bend Range Upper", 16, 88, 66),
    v64("Pitch Bend Range Lower", 16, 88, 62),
    row("Velocity Sense Depth", 0, 127, 64),
    row("Velocity Sense Offset", 0, 127, 64),
    row("Volume", 0, 127, 100),
    panRow("Pan"),
    row("Detune", 0, 255, 128, DetuneStrings.data()),
    row("Reverb Send", 0, 127, 12),
    row("Chorus Send", 0, 127, 0),
    row("Dry Level", 0, 127, 127),
    v64("Note Shift", 40, 88, 64),
    offOn("Param. with Voice", 0),
    offOn("Voice with ARP", 0),
    offOn("Portamento Switch", 0),
    row("Portamento Time", 0, 127, 64),
    row("Portamento Mode", 0, 1, 1, PortamentoModeStrings.data()),
    row("Output Select", 0, 127, 0, OutputSelectStrings.data()),
    offOn("Receive Control Change", 1),
    offOn("Receive Bank Select", 1),
    offOn("Receive Program Change", 1),
    offOn("Receive Ch After Touch", 1),
    offOn("Receive Pitch Bend", 1),
    offOn("Receive Volume/Expression", 1),
    offOn("Receive Pan", 1),
    offOn("Receive Sustain", 1),
    offOn("Receive Modulation Wheel", 1),
    offOn("Receive Foot Controller 1", 1),
    offOn("Receive Foot Controller 2", 1),
    offOn("Receive Foot Switch", 1),
    offOn("Receive Breath Controller", 1),
    offOn("Receive Ribbon Controller", 1),
    offOn("Receive Assign 1", 1),
    offOn("Receive Assign 2", 1),
    offOn("Receive A.Function 1", 1),
    offOn("Receive A.Function 2", 1),
    offOn("Voice Element Pan", 1),
    v64("AEG Attack Time"),
    v64("AEG Decay Time"),
    v64("AEG Sustain Level"),
    v64("AEG Release Time"),
    v64("FEG Attack Time"),
    v64("FEG Decay Time"),
    v64("FEG Sustain Level"),
    v64("FEG Release Time"),
    v64("FEG Depth"),
    v64("Filter Cutoff Frequency"),
    v64("Filter Resonance/Width"),
    offOn("Insertion Switch", 1),
};

// The three frequency rows share one text table and overlap in range: 131 to 182 is open to the
// low, mid and high bands alike. The gains reach 32 steps either way from 64.
constexpr ParamSpecEntry8 multiPartEqParam8Spec[multiPartEqParam8SpecSum] = {
    row("EQ Low Frequency", 46, 182, 56, EqFrequencyStrings.data()),
    row("EQ Low Gain", 32, 96, 64, EqGainStrings.data()),
    row("EQ Mid Frequency", 83, 241, 141, EqFrequencyStrings.data()),
    row("EQ Mid Gain", 32, 96, 64, EqGainStrings.data()),
    row("EQ Mid Q", 0, 31, 0, EqQStrings.data()),
    row("EQ High Frequency", 131, 255, 231, EqFrequencyStrings.data()),
    row("EQ High Gain", 32, 96, 64, EqGainStrings.data()),
};

// Output Select ends at 112, the closing value of aDPartOutputSelectValueTable, where a part's
// list ends at 127. Mode starts at 3, "stereo".
constexpr ParamSpecEntry8 multiAudioInputPartParam8Spec[multiAudioInputPartParam8SpecSum] = {
    row("Mode", 0, 3, 3, AudioInputModeStrings.data()),
    row("Volume", 0, 127, 100),
    panRow("Pan"),
    row("Reverb Send", 0, 127, 0),
    row("Chorus Send", 0, 127, 0),
    row("Dry Level", 0, 127, 127),
    row("Output Select", 0, 112, 0, AudioOutputSelectStrings.data()),
    offOn("reserved : Insertion Switch", 0),
};

} // namespace CMA_tollan
