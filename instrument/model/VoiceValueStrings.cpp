/*
 * Builds the constant lists that turn a parameter's position into its display text. Texts that
 * follow a rule are written at compile time: a rule passed to tt::make fills one fixed-width
 * character entry per position, and tt::pointers then makes the list of pointers into that table.
 * The character tables need static storage and must be defined ahead of the lists that point into
 * them. Irregular texts are typed out directly. In both kinds the position is the key, so
 * inserting or removing an entry shifts the meaning of those after it.
 */
#include "instrument/model/VoiceValueStrings.h"

#include "instrument/model/VoiceTextTables.h"

namespace CMA_tollan {

namespace tt = texttable;

namespace {

// ---- rules --------------------------------------------------------------------

// "-64" ... "+0" ... "+64", followed by a unit.
template <UINT32 N, UINT32 W> constexpr tt::Texts<N, W> signedAround(SINT32 centre, char const* unit) {
    // The position is made signed before the subtraction, so positions below the centre turn
    // negative: with centre 64, position 0 gives -64 and position 64 gives "+0". The widths used
    // below are exact: "-64semi" is seven characters plus the terminator, which fills the 8. A
    // longer unit needs a larger W or the build stops.
    return tt::make<N, W>([=](UINT32 p, tt::Writer<W>& w) { w.signedNumber(static_cast<SINT32>(p) - centre).put(unit); });
}

// "0" ... "126", then "hold".
constexpr auto holdTimeText = tt::make<128, 5>([](UINT32 p, tt::Writer<5>& w) {
    // Only the last position is special: 126 still reads as a number, 127 reads "hold".
    if (p == 127)
        w.put("hold");
    else
        w.number(p);
});

constexpr auto semitonesText = signedAround<129, 8>(64, "semi");
constexpr auto centsText = signedAround<129, 8>(64, "cent");
// 257 entries run from "-128" to "+128", with "+0" at position 128; the empty unit adds nothing.
constexpr auto value128Text = signedAround<257, 5>(128, "");
// The position is ignored, so each of the 128 entries reads the same.
constexpr auto isntEffectiveText = tt::make<128, 5>([](UINT32, tt::Writer<5>& w) { w.put("----"); });
// Position 0 means "off" and the others show their own number. Width 4 just holds "off" or "127"
// with the terminator.
constexpr auto topOffText = tt::make<128, 4>([](UINT32 p, tt::Writer<4>& w) {
    if (p == 0)
        w.put("off");
    else
        w.number(p);
});
// Padded to three digits, so the list runs from "000" to "299" and the texts are equally long.
constexpr auto auditionPhraseText = tt::make<300, 4>([](UINT32 p, tt::Writer<4>& w) { w.number(p, 3); });

// Note name in two characters, then the octave right-aligned in two: "C -2", "C  3".
constexpr auto noteText = tt::make<132, 5>([](UINT32 p, tt::Writer<5>& w) {
    // Natural notes carry a trailing space so that the octave starts in the same column for every
    // name.
    constexpr char const* names[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};
    w.put(names[p % 12]);
    // Twelve positions make an octave and the lowest is -2: position 60 gives 60 / 12 - 2 = 3, so
    // "C  3", and the last, 131, gives "B  8". Octaves must stay within one digit to fit the width
    // of 5.
    SINT32 octave = static_cast<SINT32>(p / 12) - 2;
    if (octave < 0)
        w.put('-').number(static_cast<UINT32>(-octave));
    else
        w.put(' ').number(static_cast<UINT32>(octave));
});

// (p - 64) x 3.125 %, rounded half away from zero; the top entry reads +200%.
constexpr auto levelKeyFollowText = tt::make<128, 6>([](UINT32 p, tt::Writer<6>& w) {
    // Integer arithmetic keeps the rounding exact: position 68 is 12.5 % and reads "+13%",
    // position 60 reads "-13%". The rule alone would give 197 at position 127, so the full +200%
    // is set by hand there, matching the -200% at position 0.
    SINT32 percent = p == 127 ? 200 : tt::roundHalfAway((static_cast<SINT32>(p) - 64) * 3125, 1000);
    w.signedNumber(percent).put('%');
});

// Runs of (first position, first percentage, step).
struct PercentRun {
    UINT32 first;
    SINT32 start;
    SINT32 step;
};
// Steps of 1 and 5 alternate, and each run holds until the next one's first position. The run from
// 11 ends at 27 with -185 + 16 * 5 = -105, and the next begins at 28 with -104. Entries must stay
// in ascending order of first, and the first run must start at 0.
constexpr PercentRun pitchKeyFollowRuns[] = {{0, -200, 1},  {11, -185, 5}, {28, -104, 1}, {38, -90, 5}, {55, -9, 1},
                                             {74, 10, 5},   {92, 96, 1},   {102, 110, 5}, {119, 192, 1}};
constexpr auto pitchKeyFollowText = tt::make<128, 6>([](UINT32 p, tt::Writer<6>& w) {
    PercentRun run = pitchKeyFollowRuns[0];
    // The last run that starts at or before p wins, which is why the order of the runs matters.
    for (PercentRun const& r : pitchKeyFollowRuns)
        if (r.first <= p) run = r;
    // Position 60 falls in the run from 55, so it reads -9 + 5 * 1 = "-4%"; position 64 reads
    // "+0%".
    w.signedNumber(run.start + static_cast<SINT32>(p - run.first) * run.step).put('%');
});

// (p - 64) x 0.375 dB with two decimals, rounded half away from zero, except three
// entries the instrument shows differently.
constexpr auto eqGainText = tt::make<129, 9>([](UINT32 p, tt::Writer<9>& w) {
    // Worked out in hundredths of a dB: 37.5 per position, so position 65 rounds to 38 and reads
    // "+0.38dB". Position 0 gives "-24.00dB", which with its terminator fills the width of 9.
    SINT32 hundredths = tt::roundHalfAway((static_cast<SINT32>(p) - 64) * 375, 10);
    // The rule would give 1238, 1988 and 2138 for these three positions. Their negative
    // counterparts, such as position 31 at "-12.38dB", keep the rule's value.
    if (p == 97) hundredths = 1233;
    if (p == 117) hundredths = 1983;
    if (p == 121) hundredths = 2133;
    w.fixed(hundredths, 2, true).put("dB");
});

// ---- EQ frequencies -----------------------------------------------------------
// The instrument's frequency steps are known only at a few positions; between them
// the texts are generated on a geometric scale (not taken from the instrument).

constexpr double expOf(double x) {
    // The series converges quickly only near 0, so x is halved until it lies within 0.5 of it, and
    // the sum is squared once per halving. For x = 3 three halvings give 0.375, and squaring its
    // exponential three times restores the exponential of 3.
    UINT32 halvings = 0;
    while (x > 0.5 || x < -0.5) {
        x /= 2;
        ++halvings;
    }
    double sum = 1, term = 1;
    for (int k = 1; k < 24; ++k) {
        // Each term is built from the previous one, which avoids separate powers and factorials.
        term *= x / k;
        sum += term;
    }
    while (halvings-- > 0) sum *= sum;
    return sum;
}

// Needs x above 0, since the doubling loop below could never raise zero or a negative number to
// 0.75. For x = 10 three halvings leave m = 1.25 and k = 3, so the result is ln 1.25 + 3 ln 2,
// about 2.303.
constexpr double lnOf(double x) {
    // x = m * 2^k with m near 1, ln m = 2 atanh((m - 1) / (m + 1)).
    auto atanhSeries = [](double m) {
        double z = (m - 1) / (m + 1), z2 = z * z, term = z, sum = 0;
        // Only odd powers occur in the series, so k moves by 2 and the term is multiplied by z
        // squared.
        for (int k = 1; k < 200; k += 2) {
            sum += term / k;
            term *= z2;
        }
        return 2 * sum;
    };
    int k = 0;
    while (x > 1.5) {
        x /= 2;
        ++k;
    }
    // Small inputs are doubled instead, which makes k negative and so subtracts multiples of ln 2.
    while (x < 0.75) {
        x *= 2;
        --k;
    }
    // The same series supplies ln 2 from m = 2, where z is 1/3 and still converges well.
    return atanhSeries(x) + k * atanhSeries(2.0);
}

// A position whose frequency is fixed; eqFrequency fills in the positions between two of them.
struct FrequencyAnchor {
    UINT32 position;
    double hertz;
};
// Must ascend by position and span 0 to 255, the range of eqFrequencyText. Positions 156 and 157
// are neighbours, so nothing is interpolated between them.
constexpr FrequencyAnchor eqFrequencyAnchors[] = {{0, 14.1},    {83, 139.7},    {156, 987.0},  {157, 1020.0},
                                                  {182, 2000.0}, {241, 10100.0}, {255, 14000.0}};

// Finds the pair of anchors around p and moves between them by equal ratios, not equal
// differences. Position 170 lies 13/25 of the way from 157 to 182, so it gets 1020 * (2000 /
// 1020)^0.52, about 1448 Hz.
constexpr double eqFrequency(UINT32 p) {
    for (UINT32 i = 0; i + 1 < sizeof(eqFrequencyAnchors) / sizeof(eqFrequencyAnchors[0]); ++i) {
        FrequencyAnchor a = eqFrequencyAnchors[i], b = eqFrequencyAnchors[i + 1];
        // Anchors return their stored number directly, so no rounding from the exponential and
        // logarithm can alter their texts.
        if (p == a.position) return a.hertz;
        if (p > a.position && p <= b.position) {
            if (p == b.position) return b.hertz;
            // Both sides are converted first, as an integer division would give 0 for every
            // position between two anchors.
            double t = static_cast<double>(p - a.position) / static_cast<double>(b.position - a.position);
            return a.hertz * expOf(lnOf(b.hertz / a.hertz) * t);
        }
    }
    // Reached only for a position past the last anchor; the table below stops at 255.
    return eqFrequencyAnchors[0].hertz;
}

constexpr auto eqFrequencyText = tt::make<256, 9>([](UINT32 p, tt::Writer<9>& w) {
    // Adding 0.5 before the cut to an integer rounds to nearest. The unit and the number of
    // decimals change with size: position 156 reads "987.0Hz", 157 reads "1.02kHz" and 255 reads
    // "14.0kHz". The limit of 999.95 sits where one decimal would round up to "1000.0Hz".
    double f = eqFrequency(p);
    if (f < 999.95)
        w.fixed(static_cast<SINT32>(f * 10 + 0.5), 1, false).put("Hz");
    else if (f < 9999.5)
        w.fixed(static_cast<SINT32>(f / 10 + 0.5), 2, false).put("kHz");
    else
        w.fixed(static_cast<SINT32>(f / 100 + 0.5), 1, false).put("kHz");
});

// "off" (destinations only), the 16 parameters of insertion A and of B, then the
// rest of the list.
template <UINT32 N, UINT32 TailSum>
constexpr tt::Texts<N, 13> insertionDestinations(bool withOff, std::array<char const*, TailSum> tail) {
    // N must equal 33 plus the tail's size with "off", or 32 plus it without. A larger N would
    // read past the tail during constant evaluation and fail to compile. Width 13 is set by "key
    // on delay", twelve characters and the terminator.
    return tt::make<N, 13>([=](UINT32 p, tt::Writer<13>& w) {
        // Shifts a list without "off" by one, so both kinds share the tests below: q = 17 is
        // "insB-prm1" and q = 33 is the tail's first entry.
        UINT32 q = withOff ? p : p + 1;
        if (q == 0)
            w.put("off");
        else if (q <= 16)
            w.put("insA-prm").number(q);
        else if (q <= 32)
            w.put("insB-prm").number(q - 16);
        else
            w.put(tail[q - 33]);
    });
}

// Entry i lands at position 33 + i of the list, so "volume" is 33 and "Mono/Poly" is 69.
constexpr std::array<char const*, 37> normalDestinationTail = {
    "volume",      "reverb send", "chorus send", "C-LFO speed", "C-LFO dpth1", "C-LFO dpth2", "C-LFO dpth3",
    "porta time",  "E-level",     "E-pan",       "key on delay", "E-LFO speed", "E-LFO PMD",  "E-LFO AMD",
    "E-LFO FMD",   "coarse tune", "fine tune",   "PEG depth",   "PEG hold",    "PEG attack",  "PEG decay1",
    "PEG decay2",  "PEG release", "AEG attack",  "AEG decay1",  "AEG decay2",  "AEG release", "FEG depth",
    "FEG hold",    "FEG attack",  "FEG decay1",  "FEG decay2",  "FEG release", "cutoff",      "resonance",
    "HPF cutoff",  "Mono/Poly"};
// These match the first three of the normal tail, so the normal and drum lists agree on positions
// 0 to 35.
constexpr std::array<char const*, 3> drumDestinationTail = {"volume", "reverb send", "chorus send"};
// Without "off" the tail begins one position earlier: "A mod" is 32 and "LFO spd" is 37.
constexpr std::array<char const*, 6> lfoDestinationTail = {"A mod", "P mod", "F mod", "reso", "pan", "LFO spd"};

constexpr auto normalDestinationText = insertionDestinations<70, 37>(true, normalDestinationTail);
constexpr auto drumDestinationText = insertionDestinations<36, 3>(true, drumDestinationTail);
// The LFO list has no "off": position 0 is insA-prm1.
constexpr auto lfoDestinationText = insertionDestinations<38, 6>(false, lfoDestinationTail);

// "L&R", "asL&R", the stereo pairs, "asL", "asR", the 14 mono outputs, then one more.
template <UINT32 N> constexpr tt::Texts<N, 7> outputSelects(char const* last) {
    // Positions 0 to 10 come from head, 11 to 24 read "m1" to "m14", and the rest read last.
    // "m13&14" with its terminator fills the width of 7.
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
// Position 25 repeats the text of position 0, so a text alone does not identify a position in this
// list.
constexpr auto outputSelectText = outputSelects<26>("L&R");

} // namespace

// ---- lists ----------------------------------------------------------------------

constexpr std::array<char const*, KnobFunctionSelectStringsSum> KnobFunctionSelectStrings = {"tone1", "tone2", "EQ",
                                                                                             "Assign"};
// In a typed list, more texts than the size constant stop the build, but fewer compile and leave
// null pointers at the end. Change the constant and the texts together.
constexpr std::array<char const*, AssignableSwitchModeStringsSum> AssignableSwitchModeStrings = {"momentary", "latch"};
constexpr std::array<char const*, HoldResetSwitchStringsSum> HoldResetSwitchStrings = {"hold", "reset"};
constexpr std::array<char const*, KeyOnAssignStringsSum> KeyOnAssignStrings = {"single", "multi"};
constexpr std::array<char const*, MonoPolyModeStringsSum> MonoPolyModeStrings = {"mono", "poly"};
constexpr std::array<char const*, MicroTuningScaleStringsSum> MicroTuningScaleStrings = {
    "Equal",    "PureMajor", "PureMinor", "Werckmeist", "Kirnberger", "Vallot&Yng", "1/4 Shift",
    "1/4 tone", "1/8 tone",  "Indian",    "Arabic 1",   "Arabic 2",   "Arabic 3",   "User1",
    "User2",    "User3",     "User4",     "User5",      "User6",      "User7",      "User8"};
constexpr std::array<char const*, MicroTuningRootStringsSum> MicroTuningRootStrings = {
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// A generated list must have exactly the size of its text table, here 129, since std::array types
// of different sizes do not convert into each other.
constexpr std::array<char const*, SemitonesWithUnitStringsSum> SemitonesWithUnitStrings = tt::pointers<semitonesText>();
constexpr std::array<char const*, PortamentoModeStringsSum> PortamentoModeStrings = {"fingered", "fulltime"};
constexpr std::array<char const*, PortamentoTimeModeStringsSum> PortamentoTimeModeStrings = {"rate1", "time1", "rate2",
                                                                                             "time2"};
constexpr std::array<char const*, IsntEffectiveStringsSum> IsntEffectiveStrings = tt::pointers<isntEffectiveText>();
constexpr std::array<char const*, ControllerSetSourceStringsSum> ControllerSetSourceStrings = {
    "PitchBend", "ModWheel", "AfterTch", "FootCtrl 1", "FootSw",   "Ribbon",
    "Breath",    "Assign 1", "Assign 2", "FootCtrl 2", "A.Func 1", "A.Func 2"};
constexpr std::array<char const*, ControllerSetDstForNormalStringsSum> ControllerSetDstForNormalStrings =
    tt::pointers<normalDestinationText>();
constexpr std::array<char const*, ControllerSetDstForDrumStringsSum> ControllerSetDstForDrumStrings =
    tt::pointers<drumDestinationText>();
constexpr std::array<char const*, LfoPhaseStringsSum> LfoPhaseStrings = {"0~", "90~", "120~", "180~", "240~", "270~"};
constexpr std::array<char const*, LfoWaveStringsSum> LfoWaveStrings = {
    "triangle", "triangle+", "saw up", "saw down",  "squ1/4", "squ1/3", "square",
    "squ2/3",   "squ3/4",    "trapezoid", "S/H1", "S/H2",   "user"};
// The five leading "--" entries keep "16th" at position 5; dropping them would move every note
// length to another position.
constexpr std::array<char const*, LfoTempoSpeedStringsSum> LfoTempoSpeedStrings = {
    "--",   "--",      "--",   "--",      "--",      "16th",    "8th/3",   "16th.",    "8th",
    "4th/3", "8th.",   "4th",  "2nd/3",   "4th.",    "2nd",     "whole/3", "2nd.",     "4th x 4",
    "4th x 5", "4th x 6", "4th x 7", "4th x 8", "4th x 16", "4th x 32", "4th x 64"};
// Shares its texts with DrumKeyAegDecay2TimeStrings, so a change to holdTimeText shows in both
// lists.
constexpr std::array<char const*, LfoHoldTimeStringsSum> LfoHoldTimeStrings = tt::pointers<holdTimeText>();
constexpr std::array<char const*, LfoKeyOnResetStringsSum> LfoKeyOnResetStrings = {"off", "each-on", "1st-on"};
constexpr std::array<char const*, LfoPlayModeStringsSum> LfoPlayModeStrings = {"loop", "one shot"};
constexpr std::array<char const*, LfoBoxDestinationStringsSum> LfoBoxDestinationStrings =
    tt::pointers<lfoDestinationText>();
constexpr std::array<char const*, UserWaveTotalStepStringsSum> UserWaveTotalStepStrings = {
    "2 steps", "3 steps", "4 steps", "6 steps", "8 steps", "12 steps", "16 steps"};
constexpr std::array<char const*, UserWaveSlopeStringsSum> UserWaveSlopeStrings = {"off", "up", "down", "up & down"};
constexpr std::array<char const*, WaveSelectStringsSum> WaveSelectStrings = {"PRE", "USR", "USER WAVE BUFF"};
constexpr std::array<char const*, ValueTopOffStringsSum> ValueTopOffStrings = tt::pointers<topOffText>();
constexpr std::array<char const*, SaModeStringsSum> SaModeStrings = {
    "normal", "legato", "key off sound", "wave cycle", "wave random", "all AF off", "AF 1 on", "AF 2 on"};
// Must keep the order of SaModeStrings, because a narrow display looks up the same index here.
constexpr std::array<char const*, SaModeStringsShortSum> SaModeStringsShort = {
    "normal", "legato", "key off", "w.cycl", "w.rndm", "allAFoff", "AF 1 on", "AF 2 on"};
// Covers eleven full octaves, so it goes four notes beyond position 127.
constexpr std::array<char const*, NoteStringsSum> NoteStrings = tt::pointers<noteText>();
constexpr std::array<char const*, InsertionEffectSwitchSum> InsertionEffectSwitch = {"thru", "ins A", "ins B"};
constexpr std::array<char const*, OutputSelectStringsSum> OutputSelectStrings = tt::pointers<outputSelectText>();
// Positions 5 to 21 read the same as in LfoTempoSpeedStrings; the unused first five carry their
// number here.
constexpr std::array<char const*, KeyOnDelayTempoStringSum> KeyOnDelayTempoString = {
    "0:--", "1:--",  "2:--", "3:--", "4:--",    "16th", "8th/3",   "16th.",   "8th",     "4th/3",   "8th.",
    "4th",  "2nd/3", "4th.", "2nd",  "whole/3", "2nd.", "4th x 4", "4th x 5", "4th x 6", "4th x 7", "4th x 8"};
constexpr std::array<char const*, EgTimeVelocitySegmentStringsSum> EgTimeVelocitySegmentStrings = {
    "attack", "atk+dcy", "decay", "atk+rls", "all"};
constexpr std::array<char const*, Value128StringsSum> Value128Strings = tt::pointers<value128Text>();
constexpr std::array<char const*, LevelKeyFollowStringsSum> LevelKeyFollowStrings = tt::pointers<levelKeyFollowText>();
constexpr std::array<char const*, CentsWithUnitStringsSum> CentsWithUnitStrings = tt::pointers<centsText>();
constexpr std::array<char const*, PitchKeyFollowStringsSum> PitchKeyFollowStrings = tt::pointers<pitchKeyFollowText>();
constexpr std::array<char const*, FilterTypeStringsSum> FilterTypeStrings = {
    "LPF24D", "LPF24A", "LPF18",   "LPF18s",  "LPF12",   "LPF6",    "HPF24D",     "HPF12", "BPF12D", "BPFw",
    "BPF6",   "BEF12",  "BEF6",    "DualLPF", "DualHPF", "DualBPF", "DualBEF", "LPF12+BPF6", "thru"};
// Same order as FilterTypeStrings, entry for entry, with only the long names cut down:
// "LPF12+BPF6" becomes "LPF12B" at position 17 in both.
constexpr std::array<char const*, FilterTypeStringsShortSum> FilterTypeStringsShort = {
    "LPF24D", "LPF24A", "LPF18", "LPF18s", "LPF12", "LPF6",  "HPF24D", "HPF12",  "BPF12D", "BPFw",
    "BPF6",   "BEF12",  "BEF6",  "D LPF",  "D HPF", "D BPF", "D BEF",  "LPF12B", "thru"};
constexpr std::array<char const*, EqTypeStringsSum> EqTypeStrings = {"2 Band",  "P.EQ",    "Boost6",
                                                                     "Boost12", "Boost18", "thru"};
// Typed out because the spacing is uneven: steps are 0.3, except for 0.4 after 1.9, 5.0 and 8.1.
constexpr std::array<char const*, EqQStringsSum> EqQStrings = {
    "0.7", "1.0", "1.3", "1.6", "1.9", "2.3", "2.6", "2.9", "3.2", "3.5", "3.8",  "4.1",  "4.4", "4.7", "5.0", "5.4",
    "5.7", "6.0", "6.3", "6.6", "6.9", "7.2", "7.5", "7.8", "8.1", "8.5", "8.8",  "9.1",  "9.4", "9.7", "10.0", "10.3"};
constexpr std::array<char const*, EqFrequencyStringsSum> EqFrequencyStrings = tt::pointers<eqFrequencyText>();
// Has 129 entries, so 0 dB sits in the middle at position 64 and both ends reach 24 dB.
constexpr std::array<char const*, EqGainStringsSum> EqGainStrings = tt::pointers<eqGainText>();
constexpr std::array<char const*, ElementLfoWaveStringsSum> ElementLfoWaveStrings = {"saw", "triangle", "square"};
constexpr std::array<char const*, DrumKeyAegDecay2TimeStringsSum> DrumKeyAegDecay2TimeStrings =
    tt::pointers<holdTimeText>();
constexpr std::array<char const*, AuditionPhraseNumberStringsSum> AuditionPhraseNumberStrings =
    tt::pointers<auditionPhraseText>();

} // namespace CMA_tollan
