/*
 * Builds, at compile time, the tables that turn a position of an effect parameter into its text,
 * such as "D=W" or "+3dB". The rules and anchor lists in the unnamed namespace feed lambdas that
 * tt::make runs with a position p and a writer of fixed width W, and the results are constexpr
 * objects with static storage. The arrays after that namespace hold pointers to those texts, or
 * literals where a list is short or irregular. There is no mutable state, so the tables need no
 * set-up call. Order matters within the source: a list can only use texts defined above it.
 */
#include "instrument/effects/EffectValueNames.h"

#include "instrument/model/VoiceTextTables.h"

namespace CMA_tollan {

namespace tt = texttable;

namespace {

// ---- rules --------------------------------------------------------------------

// A signed number without a sign on zero: "-3dB", "0dB", "+3dB".
template <UINT32 W> constexpr tt::Writer<W>& effectSigned(tt::Writer<W>& w, SINT32 value) {
    // Returns the writer like its own calls do, so callers can chain the unit with put().
    return value == 0 ? w.number(0) : w.signedNumber(value);
}

// Two sides around 64: "D64>W" ... "D1>W", "D=W", "D<W1" ... "D<W64".
template <UINT32 N> constexpr tt::Texts<N, 6> effectBalance(char a, char b) {
    // With N = 129 both sides reach 64: position 0 gives "D64>W", 63 gives "D1>W", 65 gives "D<W1"
    // and 128 gives "D<W64". The longest text has five characters, one less than the writer's
    // width, so longer names than one character for a or b need a larger width.
    return tt::make<N, 6>([=](UINT32 p, tt::Writer<6>& w) {
        if (p < 64)
            w.put(a).number(64 - p).put('>').put(b);
        else if (p == 64)
            w.put(a).put('=').put(b);
        else
            w.put(a).put('<').put(b).number(p - 64);
    });
}

// (value - centre) x step with its sign, none on zero, then a unit.
template <UINT32 N, UINT32 W>
constexpr tt::Texts<N, W> effectSignedAround(SINT32 centre, SINT32 step, char const* unit) {
    // The position is made signed before the subtraction, otherwise positions below the centre
    // would wrap to huge unsigned values. With centre 64 and step 3, position 0 gives -192 and
    // position 127 gives +189.
    return tt::make<N, W>([=](UINT32 p, tt::Writer<W>& w) {
        effectSigned(w, (static_cast<SINT32>(p) - centre) * step).put(unit);
    });
}

// Half or tenth steps with one decimal and a sign, "0.0" (no sign) at the centre.
template <UINT32 N, UINT32 W>
constexpr tt::Texts<N, W> effectSignedTenths(SINT32 centre, SINT32 tenthsPerStep, char const* unit) {
    // The value stays an integer count of tenths until it is written, so no binary fraction is
    // ever rounded. With centre 64 and 5 tenths per step, position 0 is -320 tenths, "-32.0", and
    // position 127 is 315 tenths, "+31.5".
    return tt::make<N, W>([=](UINT32 p, tt::Writer<W>& w) {
        const SINT32 tenths = (static_cast<SINT32>(p) - centre) * tenthsPerStep;
        w.fixed(tenths, 1, tenths != 0).put(unit);
    });
}

// ---- Lists known only at a few positions ------------------------------------------
// The instrument's texts are known at the anchors below; the texts between are
// generated on a geometric scale between two positive anchors, else on a linear
// one (not taken from the instrument).

struct EffectAnchor {
    // Positions must rise strictly within a list: effectThrough() subtracts neighbouring positions
    // as unsigned numbers and divides by the difference.
    UINT32 position;
    // In whatever unit the list's lambda writes. A value of 0 forces the linear scale on the
    // segments that touch it, since a ratio to zero has no meaning.
    double value;
};

// Finds the first pair of neighbouring anchors that encloses p and interpolates between them. Pass
// geometric = false for a list that should run straight although its anchors are positive, because
// positive anchors otherwise select the curve.
template <std::size_t A>
constexpr double effectThrough(EffectAnchor const (&anchors)[A], UINT32 p, bool geometric = true) {
    // Needs at least two anchors; with one the loop body never runs and the throw below is
    // reached.
    for (std::size_t k = 0; k + 1 < A; ++k) {
        const EffectAnchor a = anchors[k], b = anchors[k + 1];
        // Both ends are inclusive, so an inner anchor is taken by the segment that ends there,
        // with t = 1, and yields that anchor's own value.
        if (a.position <= p && p <= b.position) {
            const double t =
                static_cast<double>(p - a.position) / static_cast<double>(b.position - a.position);
            // Halfway between 6.4 and 48.4 the geometric scale gives the square root of their
            // product, 17.6, where the linear one would give 27.4.
            if (geometric && a.value > 0 && b.value > 0)
                return a.value * tt::powNearest(b.value / a.value, t);
            return a.value + (b.value - a.value) * t;
        }
    }
    // The tables are constexpr, and a throw reached during constant evaluation is a compile error.
    // A list whose anchors don't cover every position of its table therefore stops the build
    // instead of producing a wrong text.
    throw "position outside the anchors";
}

// With as many decimals as leave `digits` significant digits: "0.042Hz", "1.03Hz".
template <UINT32 W>
constexpr tt::Writer<W>& effectSignificant(tt::Writer<W>& w, double value, UINT32 digits) {
    // Digits before the point use up part of the budget: 49.77 with 4 digits leaves two decimals,
    // 8.927 leaves three. The comparison on the next line keeps the unsigned subtraction from
    // wrapping when the whole part alone fills the budget.
    const UINT32 whole = tt::integerDigits(value);
    return w.decimal(value, digits > whole ? digits - whole : 0);
}
template <UINT32 W> constexpr void effectHertz(tt::Writer<W>& w, double hertz, UINT32 digits) {
    // The unit is chosen before rounding, and the digits are counted again on the scaled value, so
    // kilohertz texts keep the same number of significant digits.
    if (hertz >= 1000)
        effectSignificant(w, hertz / 1000.0, digits).put("kHz");
    else
        effectSignificant(w, hertz, digits).put("Hz");
}
// Tenths below 10 ms, whole milliseconds (rounded half to even) above.
template <UINT32 W> constexpr void effectMilliseconds(tt::Writer<W>& w, double ms) {
    // The limit is tested on the unrounded value. In table 17, position 6 is about 8.91 and reads
    // "8.9ms", while position 7 is about 10.69 and reads "11ms".
    if (ms < 10)
        w.decimal(ms, 1).put("ms");
    else
        w.number(static_cast<UINT32>(tt::roundHalfEven(ms))).put("ms");
}

// Neighbouring anchors at both ends leave nothing to interpolate there; only 3 to 63 and 65 to 125
// are generated. The segment from 0 to 1 is linear because it starts at zero.
constexpr EffectAnchor effectTable1Anchors[] = {{0, 0.0},   {1, 0.04},   {2, 0.08},
                                                {64, 2.69}, {126, 37.0}, {127, 39.7}};
// Three significant digits give "2.69Hz" at position 64 and "37.0Hz" at 126.
constexpr auto effectTable1Text = tt::make<128, 7>(
    [](UINT32 p, tt::Writer<7>& w) { effectHertz(w, effectThrough(effectTable1Anchors, p), 3); });

// The zero at the start makes the first segment linear, 0.1 ms per position, so position 32 reads
// "3.2ms". From 64 the scale is geometric, and position 95 reads "17.6ms".
constexpr EffectAnchor effectTable2Anchors[] = {{0, 0.0}, {64, 6.4}, {126, 48.4}, {127, 50.0}};
// One decimal throughout, unlike the lists that change precision with size; the longest text is
// "50.0ms".
constexpr auto effectTable2Text = tt::make<128, 7>(
    [](UINT32 p, tt::Writer<7>& w) { w.decimal(effectThrough(effectTable2Anchors, p), 1).put("ms"); });

// Reverb times: 0.1 s steps from 0.3 s up to 5.0 s, then rising to the last two.
template <UINT32 W> constexpr tt::Texts<70, W> effectReverbTimes(double last, double final) {
    // Two regimes in one list: positions 0 to 47 follow the 0.1 s steps, and 48 to 69 follow a
    // tail that ends in the two arguments.
    return tt::make<70, W>([=](UINT32 p, tt::Writer<W>& w) {
        // The position is capped at 47 so that base stays at 5.0 for the tail, where it serves as
        // the starting anchor.
        const double base = 0.3 + 0.1 * static_cast<double>(p < 48 ? p : 47);
        if (p < 48) {
            w.decimal(base, 1).put('s');
            return;
        }
        // Starting at 47 with the last straight value joins the two parts without a jump. With
        // 25.0 as last, position 48 is 5.0 x 5^(1/21), "5.4s", and position 58 is "11.6s".
        const EffectAnchor tail[] = {{47, base}, {68, last}, {69, final}};
        w.decimal(effectThrough(tail, p), 1).put('s');
    });
}
// Both reverb lists share positions 0 to 47 and differ only in the tail; position 68 reads "25.0s"
// here and "17.0s" in the next one.
constexpr auto effectTable4Text = effectReverbTimes<6>(25.0, 30.0);
constexpr auto effectTable25Text = effectReverbTimes<6>(17.0, 18.0);

// These values rise almost evenly, by about 0.26 to 0.31 per position after the start, which is
// why the linear scale is requested below.
constexpr EffectAnchor effectTable11Anchors[] = {{0, 0.5},   {1, 0.8},    {2, 1.0},
                                                 {52, 14.2}, {103, 29.9}, {104, 30.2}};
// The false matters because all the anchors are positive: position 27 reads "7.6m" on the linear
// scale but would read "3.8m" on the geometric one.
constexpr auto effectTable11Text = tt::make<105, 6>(
    [](UINT32 p, tt::Writer<6>& w) { w.decimal(effectThrough(effectTable11Anchors, p, false), 1).put('m'); });

// The steps are nearly constant, about 1.8 per position on both long segments, so this list is
// linear as well.
constexpr EffectAnchor effectTable17Anchors[] = {{0, 0.3},  {1, 0.9},   {2, 1.8},
                                                 {64, 112}, {126, 225}, {127, 227}};
// On the geometric scale position 33 would drop from about 57 ms to about 14 ms, hence the false.
constexpr auto effectTable17Text = tt::make<128, 6>(
    [](UINT32 p, tt::Writer<6>& w) { effectMilliseconds(w, effectThrough(effectTable17Anchors, p, false)); });

// The values grow by a ratio rather than by a fixed step, so the default geometric scale applies;
// position 33 lies at about 35.4 and reads "35ms".
constexpr EffectAnchor effectTable18Anchors[] = {{0, 2.6},  {1, 3.0},    {2, 3.4},
                                                 {64, 369}, {126, 2128}, {127, 2171}};
// The width has to hold "2171ms", the longest text of the list.
constexpr auto effectTable18Text = tt::make<128, 7>(
    [](UINT32 p, tt::Writer<7>& w) { effectMilliseconds(w, effectThrough(effectTable18Anchors, p)); });

// Four decades in 128 positions, from 0.5 to 5000, all positive and therefore geometric
// throughout.
constexpr EffectAnchor effectTable19Anchors[] = {{0, 0.5},  {1, 1.5},    {2, 2.0},
                                                 {64, 152}, {126, 4730}, {127, 5000}};
constexpr auto effectTable19Text = tt::make<128, 8>([](UINT32 p, tt::Writer<8>& w) {
    // The value stays in hertz for the range tests, and only the last branch scales it. Position 0
    // reads "0.5Hz", 95 is about 848 and reads "848Hz", and 127 reads "5.00kHz".
    const double hertz = effectThrough(effectTable19Anchors, p);
    if (hertz < 10)
        w.decimal(hertz, 1).put("Hz");
    else if (hertz < 1000)
        w.number(static_cast<UINT32>(tt::roundHalfEven(hertz))).put("Hz");
    else
        w.decimal(hertz / 1000, 2).put("kHz");
});

// Positions 3 to 69 and 71 to 137 are generated; position 104, halfway along the upper segment, is
// about 15.07.
constexpr EffectAnchor effectTable20Anchors[] = {{0, 0.09},  {1, 0.11},    {2, 0.13},
                                                 {70, 6.35}, {138, 35.77}, {139, 36.21}};
// Two decimals are kept over the whole range, since the first steps differ by only 0.02 ms and
// would merge with one decimal.
constexpr auto effectTable20Text = tt::make<140, 8>(
    [](UINT32 p, tt::Writer<8>& w) { w.decimal(effectThrough(effectTable20Anchors, p), 2).put("ms"); });

// The middle anchor sits halfway between 2 and 234, so each long segment spans 116 positions.
constexpr EffectAnchor effectTable22Anchors[] = {{0, 0.040},   {1, 0.042},   {2, 0.045},
                                                 {118, 0.789}, {234, 9.757}, {235, 10.0}};
// Four digits give "2.775Hz" at position 176, halfway along the upper segment.
constexpr auto effectTable22Text = tt::make<236, 8>(
    [](UINT32 p, tt::Writer<8>& w) { effectHertz(w, effectThrough(effectTable22Anchors, p), 4); });

// The long segments are of unequal length, 124 and 125 positions; effectThrough() takes the length
// from the anchors, so they need not match.
constexpr EffectAnchor effectTable23Anchors[] = {{0, 0.100},   {1, 0.103},   {2, 0.105},
                                                 {126, 1.030}, {251, 9.841}, {252, 10.0}};
// The number of digits is fixed, so trailing zeros stay: position 126 reads "1.030Hz".
constexpr auto effectTable23Text = tt::make<253, 8>(
    [](UINT32 p, tt::Writer<8>& w) { effectHertz(w, effectThrough(effectTable23Anchors, p), 4); });

// The last position, 254, must stay one below the table size in the next declaration, and the same
// holds for the other anchor lists.
constexpr EffectAnchor effectTable24Anchors[] = {{0, 0.100},   {1, 0.103},   {2, 0.105},
                                                 {127, 1.430}, {253, 19.51}, {254, 20.0}};
// The decimals shrink as the whole part grows: position 190 reads "5.282Hz" and position 253 reads
// "19.51Hz".
constexpr auto effectTable24Text = tt::make<255, 8>(
    [](UINT32 p, tt::Writer<8>& w) { effectHertz(w, effectThrough(effectTable24Anchors, p), 4); });

// Linear in three slopes: 0.1 s per position up to 35, about 0.127 s up to 68, then a single step
// of 2 s.
constexpr EffectAnchor effectTable26Anchors[] = {{0, 0.3}, {35, 3.8}, {68, 8.0}, {69, 10.0}};
// Position 10 reads "1.3s", and position 46, a third of the way along the second segment, reads
// "5.2s".
constexpr auto effectTable26Text = tt::make<70, 6>(
    [](UINT32 p, tt::Writer<6>& w) { w.decimal(effectThrough(effectTable26Anchors, p, false), 1).put('s'); });

// Starts in steps of a thousandth, so the list needs the precision that depends on size rather
// than a fixed number of decimals.
constexpr EffectAnchor effectTable29Anchors[] = {{0, 0.022},   {1, 0.023},   {2, 0.024},
                                                 {100, 8.927}, {199, 49.77}, {200, 50.40}};
// Position 100 reads "8.927ms" and position 133 reads "15.83ms", both with four digits.
constexpr auto effectTable29Text = tt::make<201, 8>([](UINT32 p, tt::Writer<8>& w) {
    effectSignificant(w, effectThrough(effectTable29Anchors, p), 4).put("ms");
});

// The first steps are as small as 0.02, which two decimals can still tell apart.
constexpr EffectAnchor effectTable30Anchors[] = {{0, 10.88},    {1, 10.90},    {2, 10.94},
                                                 {100, 144.22}, {199, 538.90}, {200, 544.22}};
// Width 9 leaves room for three digits before the point, as in "544.22ms"; position 51 reads
// "39.72ms".
constexpr auto effectTable30Text = tt::make<201, 9>(
    [](UINT32 p, tt::Writer<9>& w) { w.decimal(effectThrough(effectTable30Anchors, p), 2).put("ms"); });

// Halfway between 2 and 68 the geometric scale gives the square root of 18 x 800, so position 35
// reads "120Hz".
constexpr EffectAnchor effectTable31Anchors[] = {{0, 16.0}, {1, 17.0},    {2, 18.0},
                                                 {68, 800}, {135, 37500}, {136, 40000}};
// Precision falls in steps as the value rises, which keeps the texts within seven characters:
// "16.0Hz", "800Hz", "37.5kHz". Two decimals from 10 kHz up would add an eighth.
constexpr auto effectTable31Text = tt::make<137, 8>([](UINT32 p, tt::Writer<8>& w) {
    const double hertz = effectThrough(effectTable31Anchors, p);
    if (hertz < 100)
        w.decimal(hertz, 1).put("Hz");
    else if (hertz < 1000)
        w.number(static_cast<UINT32>(tt::roundHalfEven(hertz))).put("Hz");
    else
        w.decimal(hertz / 1000, hertz < 10000 ? 2 : 1).put("kHz");
});

// ---- Lists that follow a rule (generated, not from the instrument) -----------------

// From 0.1 over the span in 127 equal steps, one decimal.
template <UINT32 W> constexpr tt::Texts<128, W> effectEvenSteps(double span, char const* unit) {
    // Position 0 gives 0.1 and position 127 gives 0.1 + span, so the span is one tenth less than
    // the highest value wanted.
    return tt::make<128, W>([=](UINT32 p, tt::Writer<W>& w) {
        w.decimal(0.1 + static_cast<double>(p) * span / 127, 1).put(unit);
    });
}
// Ends at "200.0ms"; position 64 is 0.1 + 64 x 199.9 / 127 and reads "100.8ms".
constexpr auto effectTable5Text = effectEvenSteps<8>(199.9, "ms");
// Ends at "20.0" without a unit, which is why five is enough for the width.
constexpr auto effectTable6Text = effectEvenSteps<5>(19.9, "");
// Ends at "400.0ms"; position 1 already reads "3.2ms".
constexpr auto effectTable7Text = effectEvenSteps<8>(399.9, "ms");

// The sample rate divided by 1 to 128.
constexpr auto effectTable13Text = tt::make<128, 8>([](UINT32 p, tt::Writer<8>& w) {
    // Adding one keeps position 0 from dividing by zero and makes it the full rate, "44.1kHz".
    const double divisor = static_cast<double>(p + 1);
    // The change of unit falls between positions 43 and 44: 44100 / 44 reads "1.0kHz" and 44100 /
    // 45 reads "980.0Hz".
    if (44100.0 / divisor < 1000)
        w.decimal(44100.0 / divisor, 1).put("Hz");
    else
        w.decimal(44.1 / divisor, 1).put("kHz");
});

// "-@dB", then -60 dB in 3 dB steps up to -24 dB, then 1 dB steps.
constexpr auto effectTable15Text = tt::make<56, 6>([](UINT32 p, tt::Writer<6>& w) {
    // Handled apart because the formula below would give -63 dB here instead of the text for
    // silence.
    if (p == 0) {
        w.put("-@dB");
        return;
    }
    // Signed, because both branches produce negative levels.
    const SINT32 i = static_cast<SINT32>(p);
    // Both branches give -24 at position 13, so the change of step leaves no gap: 12 is -27, 13 is
    // -24 and 14 is -23. Position 37 reads "0dB" and 55 reads "+18dB".
    effectSigned(w, i <= 13 ? -60 + 3 * (i - 1) : -24 + (i - 13)).put("dB");
});

// 60 log10(p / 200), truncated to two decimals (one from -100 dB down).
constexpr auto effectTable28Text = tt::make<201, 9>([](UINT32 p, tt::Writer<9>& w) {
    // The logarithm of zero is undefined, so position 0 must leave before it is taken.
    if (p == 0) {
        w.put("-@dB");
        return;
    }
    const double level = 60 * tt::log10Nearest(static_cast<double>(p) / 200.0);
    // Three digits before the point cost one decimal, which keeps "-138.0dB" within the width of
    // 9. This applies to positions 1 to 4; position 4 reads "-101.9dB" and position 5 reads
    // "-96.12dB".
    const bool wide = level >= 100 || level <= -100;
    const double unit = wide ? 10.0 : 100.0;
    // The cast cuts toward zero, so negative levels come out slightly higher, not lower. Position
    // 1 is -138.06, scaled to -1380.6 and cut to -1380. Position 100 is -18.0618 and reads
    // "-18.06dB".
    const SINT64 truncated = static_cast<SINT64>(level * unit);
    w.decimal(static_cast<double>(truncated) / unit, wide ? 1 : 2).put("dB");
});

// 0.5 x 32^(p / 60).
constexpr auto effectTable32Text = tt::make<61, 6>([](UINT32 p, tt::Writer<6>& w) {
    // As 32 is 2^5, the value doubles every 12 positions: "0.50" at 0, "1.00" at 12 and "16.00" at
    // 60.
    w.decimal(0.5 * tt::powNearest(32.0, static_cast<double>(p) / 60.0), 2);
});

// The centre is the last position, so the list runs from "-127dB" up to "0dB" and has no positive
// entry.
constexpr auto effectCompressText = effectSignedAround<128, 7>(127, 1, "dB");
// The balance lists have 129 positions, one more than a 7-bit value can reach, so that both sides
// are equally long around 64.
constexpr auto effectDwBalanceText = effectBalance<129>('D', 'W');
constexpr auto effectErBalanceText = effectBalance<129>('E', 'R');
constexpr auto effectRotorHornBalanceText = effectBalance<129>('R', 'H');
// 129 positions reach +64 as well as -64; the lists with 128 positions around 64 stop one step
// short on the positive side.
constexpr auto effectDetuneText = effectSignedAround<129, 8>(64, 1, "cent");
constexpr auto effectGainText = effectSignedAround<129, 6>(64, 1, "dB");
// Runs from "-192deg" to "+189deg" in steps of 3.
constexpr auto effectLfoPhaseDifferenceText = effectSignedAround<128, 8>(64, 3, "deg");
// The centre is not in the middle: 43 positions around 6 run from "-6dB" to "+36dB".
constexpr auto effectLoFiOutputGainText = effectSignedAround<43, 6>(6, 1, "dB");
// Unsigned, from "0deg" to "381deg", so it needs no centre and doesn't use the signed rules.
constexpr auto effectMicLRAngleText =
    tt::make<128, 7>([](UINT32 p, tt::Writer<7>& w) { w.number(p * 3).put("deg"); });
// Runs from "-32.0dB" to "+31.5dB" in half steps.
constexpr auto effectOutputText = effectSignedTenths<128, 8>(64, 5, "dB");
// With the centre at 0 there are no negative entries; it runs from "0.0dB" to "+63.5dB".
constexpr auto effectOverdriveText = effectSignedTenths<128, 8>(0, 5, "dB");
constexpr auto effectPresenceText = effectSignedAround<21, 4>(10, 1, "");
// Steps of one tenth over 361 positions, from "-18.0dB" to "+18.0dB".
constexpr auto effectQrt500EqGainText = effectSignedTenths<361, 8>(180, 1, "dB");
// Centre 16 of 128 gives an uneven range, from "-16" to "+111".
constexpr auto effectResonanceText = effectSignedAround<128, 5>(16, 1, "");
constexpr auto effectResonanceOffsetText = effectSignedTenths<128, 6>(64, 5, "");
constexpr auto effectTimeMsText = effectSignedAround<129, 6>(64, 1, "ms");

// Literals, because the cutoffs are rounded preferred values that no simple rule reproduces. The
// vocoder list below reads this array by position, so inserting or moving an entry changes both
// lists.
constexpr std::array<char const*, 61> effectTable3Texts = {
    "20Hz",    "22Hz",    "25Hz",    "28Hz",    "32Hz",    "36Hz",    "40Hz",   "45Hz",   "50Hz",
    "56Hz",    "63Hz",    "70Hz",    "80Hz",    "90Hz",    "100Hz",   "110Hz",  "125Hz",  "140Hz",
    "160Hz",   "180Hz",   "200Hz",   "225Hz",   "250Hz",   "280Hz",   "315Hz",  "355Hz",  "400Hz",
    "450Hz",   "500Hz",   "560Hz",   "630Hz",   "700Hz",   "800Hz",   "900Hz",  "1.0kHz", "1.1kHz",
    "1.2kHz",  "1.4kHz",  "1.6kHz",  "1.8kHz",  "2.0kHz",  "2.2kHz",  "2.5kHz", "2.8kHz", "3.2kHz",
    "3.6kHz",  "4.0kHz",  "4.5kHz",  "5.0kHz",  "5.6kHz",  "6.3kHz",  "7.0kHz", "8.0kHz", "9.0kHz",
    "10.0kHz", "11.0kHz", "12.0kHz", "14.0kHz", "16.0kHz", "18.0kHz", "20.0kHz"};

// The vocoder's HPF: "---" below 27, "thru", then the cutoffs of table 3 from 28
// to 58, "---" above.
constexpr auto effectVocoHpfText = tt::make<61, 8>([](UINT32 p, tt::Writer<8>& w) {
    // Positions 28 and 58 are "500Hz" and "16.0kHz" in table 3. The remaining positions still get
    // a text, so the list has a valid string for each index up to 60.
    if (p == 27)
        w.put("thru");
    else if (p >= 28 && p <= 58)
        w.put(effectTable3Texts[p]);
    else
        w.put("---");
});

} // namespace

// ---- lists ----------------------------------------------------------------------

constexpr std::array<char const*, effectDataAssignTable1Sum> effectDataAssignTable1 =
    tt::pointers<effectTable1Text>();
constexpr std::array<char const*, effectDataAssignTable2Sum> effectDataAssignTable2 =
    tt::pointers<effectTable2Text>();
// Copies the pointers, not the characters. Both arrays must have the same length, or the
// initialisation doesn't compile.
constexpr std::array<char const*, effectDataAssignTable3Sum> effectDataAssignTable3 = effectTable3Texts;
constexpr std::array<char const*, effectDataAssignTable4Sum> effectDataAssignTable4 =
    tt::pointers<effectTable4Text>();
constexpr std::array<char const*, effectDataAssignTable5Sum> effectDataAssignTable5 =
    tt::pointers<effectTable5Text>();
constexpr std::array<char const*, effectDataAssignTable6Sum> effectDataAssignTable6 =
    tt::pointers<effectTable6Text>();
constexpr std::array<char const*, effectDataAssignTable7Sum> effectDataAssignTable7 =
    tt::pointers<effectTable7Text>();
// In literal lists the compiler rejects too many entries, but too few would leave null pointers at
// the end, so the size constant and the entries must change together.
constexpr std::array<char const*, effectDataAssignTable8Sum> effectDataAssignTable8 = {
    "1ms",  "2ms",  "3ms",  "4ms",  "5ms",   "6ms",   "7ms",   "8ms",   "9ms",   "10ms",
    "12ms", "14ms", "16ms", "18ms", "20ms",  "23ms",  "26ms",  "30ms",  "35ms",  "40ms",
    "50ms", "60ms", "70ms", "80ms", "100ms", "120ms", "140ms", "160ms", "180ms", "200ms"};
constexpr std::array<char const*, effectDataAssignTable9Sum> effectDataAssignTable9 = {
    "10ms",  "15ms",   "25ms",   "35ms",   "45ms",   "55ms",   "65ms",   "75ms",
    "85ms",  "100ms",  "115ms",  "140ms",  "170ms",  "230ms",  "340ms",  "680ms",
    "850ms", "1000ms", "1200ms", "1500ms", "1700ms", "2000ms", "2400ms", "3000ms"};
constexpr std::array<char const*, effectDataAssignTable10Sum> effectDataAssignTable10 = {
    "1.0", "1.5", "2.0", "3.0", "5.0", "7.0", "10.0", "20.0"};
constexpr std::array<char const*, effectDataAssignTable11Sum> effectDataAssignTable11 =
    tt::pointers<effectTable11Text>();
constexpr std::array<char const*, effectDataAssignTable13Sum> effectDataAssignTable13 =
    tt::pointers<effectTable13Text>();
// Ordered by length, reading "/3" as triplet and a trailing dot as dotted: "16th/3" is 1/24 of a
// whole note, "32nd." is 3/64 and "16th" is 1/16. From position 17 the multiplier is the position
// minus 13.
constexpr std::array<char const*, effectDataAssignTable14Sum> effectDataAssignTable14 = {
    "32nd/3", "64th.", "32nd",  "16th/3", "32nd.",  "16th",    "8th/3",  "16th.",  "8th",    "4th/3",
    "8th.",   "4th",   "2nd/3", "4th.",   "2nd",    "Whole/3", "2nd.",   "4thX4",  "4thX5",  "4thX6",
    "4thX7",  "4thX8", "4thX9", "4thX10", "4thX11", "4thX12",  "4thX13", "4thX14", "4thX15", "4thX16"};
constexpr std::array<char const*, effectDataAssignTable15Sum> effectDataAssignTable15 =
    tt::pointers<effectTable15Text>();
constexpr std::array<char const*, effectDataAssignTable17Sum> effectDataAssignTable17 =
    tt::pointers<effectTable17Text>();
constexpr std::array<char const*, effectDataAssignTable18Sum> effectDataAssignTable18 =
    tt::pointers<effectTable18Text>();
constexpr std::array<char const*, effectDataAssignTable19Sum> effectDataAssignTable19 =
    tt::pointers<effectTable19Text>();
constexpr std::array<char const*, effectDataAssignTable20Sum> effectDataAssignTable20 =
    tt::pointers<effectTable20Text>();
// Steps of 22.5 degrees with halves rounded away from zero, so -157.5 reads "-158" and 157.5 reads
// "158"; zero is at position 8.
constexpr std::array<char const*, effectDataAssignTable21Sum> effectDataAssignTable21 = {
    "-180", "-158", "-135", "-113", "-90", "-68", "-45", "-23", "0",
    "23",   "45",   "68",   "90",   "113", "135", "158", "180"};
constexpr std::array<char const*, effectDataAssignTable22Sum> effectDataAssignTable22 =
    tt::pointers<effectTable22Text>();
constexpr std::array<char const*, effectDataAssignTable23Sum> effectDataAssignTable23 =
    tt::pointers<effectTable23Text>();
constexpr std::array<char const*, effectDataAssignTable24Sum> effectDataAssignTable24 =
    tt::pointers<effectTable24Text>();
constexpr std::array<char const*, effectDataAssignTable25Sum> effectDataAssignTable25 =
    tt::pointers<effectTable25Text>();
constexpr std::array<char const*, effectDataAssignTable26Sum> effectDataAssignTable26 =
    tt::pointers<effectTable26Text>();
constexpr std::array<char const*, effectDataAssignTable28Sum> effectDataAssignTable28 =
    tt::pointers<effectTable28Text>();
constexpr std::array<char const*, effectDataAssignTable29Sum> effectDataAssignTable29 =
    tt::pointers<effectTable29Text>();
constexpr std::array<char const*, effectDataAssignTable30Sum> effectDataAssignTable30 =
    tt::pointers<effectTable30Text>();
constexpr std::array<char const*, effectDataAssignTable31Sum> effectDataAssignTable31 =
    tt::pointers<effectTable31Text>();
constexpr std::array<char const*, effectDataAssignTable32Sum> effectDataAssignTable32 =
    tt::pointers<effectTable32Text>();
constexpr std::array<char const*, effectDataAssignTableAmInverseRSum> effectDataAssignTableAmInverseR = {
    "normal", "inverse"};
constexpr std::array<char const*, effectDataAssignTableAmWaveSum> effectDataAssignTableAmWave = {
    "tri", "sine", "saw up", "saw down"};
constexpr std::array<char const*, effectDataAssignTableAmpTypeSum> effectDataAssignTableAmpType = {
    "off", "stack", "combo", "tube", "crunch", "hi Gain", "british"};
constexpr std::array<char const*, effectDataAssignTableCompressSum> effectDataAssignTableCompress =
    tt::pointers<effectCompressText>();
constexpr std::array<char const*, effectDataAssignTableControlDelayTypeSum>
    effectDataAssignTableControlDelayType = {"normal", "scratch"};
constexpr std::array<char const*, effectDataAssignTableDWBalanceSum> effectDataAssignTableDWBalance =
    tt::pointers<effectDwBalanceText>();
constexpr std::array<char const*, effectDataAssignTableDetuneSum> effectDataAssignTableDetune =
    tt::pointers<effectDetuneText>();
constexpr std::array<char const*, effectDataAssignTableDirectionSum> effectDataAssignTableDirection = {
    "up", "down"};
constexpr std::array<char const*, effectDataAssignTableDistortionDeviceSum>
    effectDataAssignTableDistortionDevice = {"tr", "vin_tube", "dst1", "dst2", "fuzz"};
constexpr std::array<char const*, effectDataAssignTableERBalanceSum> effectDataAssignTableERBalance =
    tt::pointers<effectErBalanceText>();
constexpr std::array<char const*, effectDataAssignTableFBHiDampOfstRSum> effectDataAssignTableFBHiDampOfstR =
    {"-10.0", "-0.9", "-0.8", "-0.7", "-0.6", "-0.5", "-0.4", "-0.3", "-0.2", "-0.1", "0.0",
     "0.1",   "0.2",  "0.3",  "0.4",  "0.5",  "0.6",  "0.7",  "0.8",  "0.9",  "10.0"};
constexpr std::array<char const*, effectDataAssignTableFilterTypeSum> effectDataAssignTableFilterType = {
    "thru", "PowerBass", "Radio", "Telephone", "Clean", "Low"};
constexpr std::array<char const*, effectDataAssignTableGainSum> effectDataAssignTableGain =
    tt::pointers<effectGainText>();
constexpr std::array<char const*, effectDataAssignTableInputSelectSum> effectDataAssignTableInputSelect = {
    "L", "R", "L&R"};
constexpr std::array<char const*, effectDataAssignTableLfoPhaseDifferenceSum>
    effectDataAssignTableLfoPhaseDifference = tt::pointers<effectLfoPhaseDifferenceText>();
constexpr std::array<char const*, effectDataAssignTableLfoPhaseResetSum> effectDataAssignTableLfoPhaseReset =
    {"off", "KeyOnRst", "SEQ Rst"};
constexpr std::array<char const*, effectDataAssignTableLfoWaveSum> effectDataAssignTableLfoWave = {
    "Triangle", "Sine", "Random"};
constexpr std::array<char const*, effectDataAssignTableLoFiOutputGainSum>
    effectDataAssignTableLoFiOutputGain = tt::pointers<effectLoFiOutputGainText>();
constexpr std::array<char const*, effectDataAssignTableMicLRAngleSum> effectDataAssignTableMicLRAngle =
    tt::pointers<effectMicLRAngleText>();
constexpr std::array<char const*, effectDataAssignTableModWaveTypeSum> effectDataAssignTableModWaveType = {
    "TypeA", "TypeB", "TypeC", "TypeD"};
constexpr std::array<char const*, effectDataAssignTableOutputSum> effectDataAssignTableOutput =
    tt::pointers<effectOutputText>();
constexpr std::array<char const*, effectDataAssignTableOverdriveSum> effectDataAssignTableOverdrive =
    tt::pointers<effectOverdriveText>();
constexpr std::array<char const*, effectDataAssignTablePanDirectionSum> effectDataAssignTablePanDirection = {
    "L<>R", "L>>R", "L<<R", "Lturn", "Rturn", "L/R"};
constexpr std::array<char const*, effectDataAssignTablePanTypeSum> effectDataAssignTablePanType = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
constexpr std::array<char const*, effectDataAssignTablePedalResponseSum> effectDataAssignTablePedalResponse =
    {"slow", "normal", "fast"};
constexpr std::array<char const*, effectDataAssignTablePresenceSum> effectDataAssignTablePresence =
    tt::pointers<effectPresenceText>();
constexpr std::array<char const*, effectDataAssignTableQrt500EqGainSum> effectDataAssignTableQrt500EqGain =
    tt::pointers<effectQrt500EqGainText>();
constexpr std::array<char const*, effectDataAssignTableQrtCompMeterSum> effectDataAssignTableQrtCompMeter = {
    "Out", "GR"};
constexpr std::array<char const*, effectDataAssignTableQrtCompRatioSum> effectDataAssignTableQrtCompRatio = {
    "2", "4", "8", "12", "20"};
constexpr std::array<char const*, effectDataAssignTableReflectionTypeSum>
    effectDataAssignTableReflectionType = {"S-hall", "L-hall", "random", "reverse", "plate", "spring"};
constexpr std::array<char const*, effectDataAssignTableResonanceSum> effectDataAssignTableResonance =
    tt::pointers<effectResonanceText>();
constexpr std::array<char const*, effectDataAssignTableResonanceOffsetSum>
    effectDataAssignTableResonanceOffset = tt::pointers<effectResonanceOffsetText>();
constexpr std::array<char const*, effectDataAssignTableRotorHornBalanceSum>
    effectDataAssignTableRotorHornBalance = tt::pointers<effectRotorHornBalanceText>();
constexpr std::array<char const*, effectDataAssignTableSpeakerTypeSum> effectDataAssignTableSpeakerType = {
    "Flat", "Stack", "Combo", "Twin", "Radio", "Megaphone"};
constexpr std::array<char const*, effectDataAssignTableSpeedControlSum> effectDataAssignTableSpeedControl = {
    "slow", "fast"};
constexpr std::array<char const*, effectDataAssignTableStageSum> effectDataAssignTableStage = {
    "4", "6", "8", "10", "12", "16"};
constexpr std::array<char const*, effectDataAssignTableStereoInputModeSum>
    effectDataAssignTableStereoInputMode = {"mono", "stereo"};
constexpr std::array<char const*, effectDataAssignTableTecFilterTypeSum> effectDataAssignTableTecFilterType =
    {"LPF 12dB", "LPF 18dB", "LPF 24dB", "HPF", "BPF", "BEF"};
constexpr std::array<char const*, effectDataAssignTableTecLfoWaveSum> effectDataAssignTableTecLfoWave = {
    "tri", "sine"};
constexpr std::array<char const*, effectDataAssignTableTimeMsSum> effectDataAssignTableTimeMs =
    tt::pointers<effectTimeMsText>();
// Shares its positions with table 3 between 28 and 58, so a position means the same cutoff in both
// lists there.
constexpr std::array<char const*, effectDataAssignTableVocoHPFCutoffFrequencySum>
    effectDataAssignTableVocoHPFCutoffFrequency = tt::pointers<effectVocoHpfText>();
constexpr std::array<char const*, effectDataAssignTableVowelSum> effectDataAssignTableVowel = {"a", "i", "u",
                                                                                               "e", "o"};
constexpr std::array<char const*, effectDataAssignTableWahLfoWaveSum> effectDataAssignTableWahLfoWave = {
    "Sin", "Trp"};
constexpr std::array<char const*, effectDataAssignTableWahTypeSum> effectDataAssignTableWahType = {
    "High", "Mid", "Low", "Bass"};

} // namespace CMA_tollan
