// The EQ response engine: stored curves and their known points, placing a
// band's curve on the columns, grouped bands summed linearly, and refusals of
// records out of bounds.
#include "widgets/EqResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace {

// One graph for a test: add() fills the band set, run() computes into values, and the test reads
// the columns back. The response holds a pointer into the vector, so values must stay declared
// before response, and a copied Graph would still write to the original's columns.
struct Graph {
    std::vector<SINT32> values;
    EqResponse response;
    EqBandSet set{};

    // The default scale gives one frequency unit per column, so a band at frequency 127 is centred
    // on column 127. The non-zero fill makes a column the engine never wrote differ from a flat
    // response.
    explicit Graph(UINT32 count = 255, UINT16 freqMin = 0, UINT16 freqMax = 254)
        : values(count, 0x5A5A), response{values.data(), count, freqMin, freqMax} {}

    // Appends an enabled band and returns its record, so that a test can change further fields
    // before run(). Gains are in hundredths of a decibel: 1200 is 12 dB.
    EqBandRecord& add(UINT8 type, SINT32 gain, UINT16 frequency, UINT8 width = 40, UINT8 group = 0xFF) {
        EqBandRecord& band = set.bands[set.bandCount];
        band = EqBandRecord{};
        // 0xFF stands for "a group of its own": the band's index becomes its group number, which
        // keeps the groups consecutive from 0 when no test sets them.
        band.group = group == 0xFF ? set.bandCount : group;
        band.type = type;
        band.gain = gain;
        band.frequency = frequency;
        band.width = width;
        band.family = 1;
        band.fullResponse = 1;
        band.enabled = 1;
        ++set.bandCount;
        return band;
    }
    int run() { return calcEqResponse(response, set); }
    bool allZero() const {
        for (SINT32 v : values)
            if (v != 0)
                return false;
        return true;
    }
};

TEST(EqCurveTablesTest, TableSizesAndKnownPoints) {
    ASSERT_EQ(eqPeakCurves().size, 1984);
    ASSERT_EQ(eqPassCurves().size, 178);
    ASSERT_EQ(eqShelfCurvesFamily1().size, 70);
    ASSERT_EQ(eqShelfCurvesFamily0().size, 36);
    ASSERT_EQ(eqNotchCurves().size, 113);
    ASSERT_EQ(eqUnitPeakCurves().size, 89);

    // First, a middle and last width and gain step; a peak curve's index is width * 32 + step, so
    // the last is 61 * 32 + 31 = 1983. Entry 240 is the centre and holds the full gain at 512
    // units per decibel: step 11 gives 6144, or 12 dB. For symmetric curves, number is the first
    // index whose entry is not zero.
    for (int width : {0, 20, 61})
        for (int step : {0, 11, 31}) {
            const EqCurveData* curve = eqPeakCurves().at(width * 32 + step);
            ASSERT_NE(curve, nullptr);
            EXPECT_EQ(curve->kind, kEqCurveSymmetric);
            EXPECT_EQ(eqCurveEntry(*curve, 240), 512 * (step + 1)) << width << " " << step;
            EXPECT_NE(eqCurveEntry(*curve, curve->number), 0);
            EXPECT_EQ(eqCurveEntry(*curve, curve->number - 1), 0);
        }

    // The pass table holds 89 widths of family 0, all sharing one curve, then 89 of family 1. The
    // first-order curve is 3.01 dB down at its corner: -3.0103 * 512 rounds to -1541. For
    // one-sided curves, number is the count of entries up to the last one that is not zero.
    const EqCurveData& firstOrder = *eqPassCurves().at(0);
    EXPECT_EQ(firstOrder.kind, kEqCurveOneSided);
    EXPECT_EQ(eqCurveEntry(firstOrder, 240), -1541);
    EXPECT_EQ(firstOrder.number, 386);
    EXPECT_EQ(eqPassCurves().at(88), &firstOrder);
    // At the corner a resonant pass stands at 20 * log10(Q): Q 0.1 gives -20 dB, or -10240, and Q
    // 16 gives 24.08 dB, or 12330.
    EXPECT_EQ(eqCurveEntry(*eqPassCurves().at(89 + 0), 240), -10240);
    EXPECT_EQ(eqCurveEntry(*eqPassCurves().at(89 + 88), 240), 12330);
    EXPECT_EQ(eqPassCurves().at(89 + 4), eqPassCurves().at(89 + 5));
    EXPECT_NE(eqPassCurves().at(89 + 5), eqPassCurves().at(89 + 6));

    // Shelf gains go in steps of half a decibel, 256 units each, so step 69 is 35 dB.
    for (int step : {0, 35, 69}) {
        const EqCurveData& shelf = *eqShelfCurvesFamily1().at(step);
        EXPECT_EQ(eqCurveEntry(shelf, 0), 256 * (step + 1));
        EXPECT_EQ(eqCurveEntry(shelf, -30), 256 * (step + 1)); // the plateau beyond index 0
    }
    EXPECT_EQ(eqCurveEntry(*eqShelfCurvesFamily0().at(35), 0), 256 * 36);

    EXPECT_EQ(eqCurveEntry(*eqNotchCurves().at(0), 240), -32768);
    EXPECT_EQ(eqCurveEntry(*eqNotchCurves().at(112), 240), -32768);
    EXPECT_EQ(eqNotchCurves().at(110), eqNotchCurves().at(111));
    EXPECT_EQ(eqCurveEntry(*eqUnitPeakCurves().at(0), 240), 512);
    EXPECT_EQ(eqCurveEntry(*eqUnitPeakCurves().at(88), 240), 512);

    // 600 entries make one doubling: entry 1800 is three doublings, or 8.
    const float* exp2 = eqExp2Table();
    EXPECT_FLOAT_EQ(exp2[0], 1.0f);
    EXPECT_FLOAT_EQ(exp2[600], 2.0f);
    EXPECT_FLOAT_EQ(exp2[1800], 8.0f);
    EXPECT_EQ(eqPeakCurves().at(1984), nullptr);
    EXPECT_EQ(eqPeakCurves().at(-1), nullptr);
}

// The curves as they were first computed: the whole table at once, every
// entry through pow and log10 behind a std::function. The store must give the
// same entries, bit for bit.
namespace reference {

using Response = std::function<double(double)>;

// Frequency relative to the band's own: index 240 is 1, and 80 indexes make a decade, so the range
// 0..480 runs from 0.001 to 1000.
double frequency(int index) {
    return std::pow(10.0, (index - 240) / 80.0);
}

// Decibels to table units of 1/512 dB. NaN must be caught first, since it passes through clamp,
// and the clamp must come before the cast, since converting a value out of range is undefined.
// Minus infinity becomes -32768.
SINT16 entry(double decibels) {
    if (std::isnan(decibels))
        return 0;
    const double units = std::round(decibels * 512);
    return static_cast<SINT16>(std::clamp(units, -32768.0, 32767.0));
}

// The curve's index-to-entry function over 0..480 as the old tables stored it.
std::vector<SINT16> curve(UINT16 kind, const Response& response) {
    // A symmetric curve ends at its centre, as the other half is its mirror image; a one-sided
    // curve needs all 481 entries.
    const int last = kind == kEqCurveSymmetric ? 240 : 480;
    std::vector<SINT16> all(last + 1);
    for (int i = 0; i <= last; ++i)
        all[i] = entry(response(frequency(i)));
    return all;
}

// At w = 1 the term a is zero and the quotient reduces to g * g, which is exactly gainDb. Far from
// the centre a outweighs the other terms and the level tends to 0 dB.
double peakDb(double w, double q, double gainDb) {
    const double g = std::pow(10.0, gainDb / 20.0);
    const double a = (1.0 - w * w) * (1.0 - w * w);
    return 10.0 * std::log10((a + (g * w / q) * (g * w / q)) / (a + (w / q) * (w / q)));
}

// The returned function captures its parameters by value, because it is called after this one has
// returned.
Response peak(double q, double gainDb) {
    return [=](double w) { return peakDb(w, q, gainDb); };
}
Response firstOrderPass() {
    return [](double w) { return 10.0 * std::log10(w * w / (w * w + 1.0)); };
}
Response resonantPass(double q) {
    return [=](double w) {
        const double a = (1.0 - w * w) * (1.0 - w * w);
        return 10.0 * std::log10(w * w * w * w / (a + (w / q) * (w / q)));
    };
}
// Well below the corner the quotient tends to g, the full gain, and well above it to 1, or 0 dB.
// This is an amplitude ratio, hence the factor 20; shelf0 reaches the same two ends through a
// power ratio with g * g and the factor 10, over a gentler slope.
Response shelf1(double gainDb) {
    return [=](double w) {
        const double g = std::pow(10.0, gainDb / 20.0);
        return 20.0 * std::log10((w * w + g) / (w * w + 1.0));
    };
}
Response shelf0(double gainDb) {
    return [=](double w) {
        const double g = std::pow(10.0, gainDb / 20.0);
        return 10.0 * std::log10((w * w + g * g) / (w * w + 1.0));
    };
}
Response notch(double q) {
    return [=](double w) {
        const double a = (1.0 - w * w) * (1.0 - w * w);
        // Index 240 gives w = 1 exactly, so a is zero there and the ratio has no finite logarithm.
        // entry() turns the minus infinity into -32768.
        if (a == 0.0)
            return -HUGE_VAL;
        return 10.0 * std::log10(a / (a + (w / q) * (w / q)));
    };
}

} // namespace reference

// One curve to compare: kind and index find it in the store, curveKind is the symmetry it must
// report, and response is the formula that recomputes it.
struct CurveCase {
    const char* name;
    EqCurveKind kind;
    int index;
    UINT16 curveKind;
    reference::Response response;
};

// Indexes at the ends of each table, at the shared pairs, and the Q and gain
// each one stands for.
std::vector<CurveCase> curveCases() {
    using namespace reference;
    const UINT16 sym = kEqCurveSymmetric;
    const UINT16 one = kEqCurveOneSided;
    // Peak index 20 * 32 + 11 is width 20 (Q 1) at 11 + 1 = 12 dB. Shelf index 11 is (11 + 1) *
    // 0.5 = 6 dB. Pass indexes from 89 on belong to family 1.
    return {
        {"peak Q 0.1 +1 dB", EqCurveKind::Peak, 0 * 32 + 0, sym, peak(0.1, 1)},
        {"peak Q 0.1 +32 dB", EqCurveKind::Peak, 0 * 32 + 31, sym, peak(0.1, 32)},
        {"peak Q 0.56 +7 dB", EqCurveKind::Peak, 15 * 32 + 6, sym, peak(0.56, 7)},
        {"peak Q 1 +12 dB", EqCurveKind::Peak, 20 * 32 + 11, sym, peak(1.0, 12)},
        {"peak Q 9 +2 dB", EqCurveKind::Peak, 39 * 32 + 1, sym, peak(9.0, 2)},
        {"peak Q 10 +16 dB", EqCurveKind::Peak, 40 * 32 + 15, sym, peak(10, 16)},
        {"peak Q 31 +32 dB", EqCurveKind::Peak, 61 * 32 + 31, sym, peak(31, 32)},
        {"pass family 0 first width", EqCurveKind::Pass, 0, one, firstOrderPass()},
        {"pass family 0 last width", EqCurveKind::Pass, 88, one, firstOrderPass()},
        {"pass Q 0.1", EqCurveKind::Pass, 89 + 1, one, resonantPass(0.1)},
        {"pass Q 0.7 pair", EqCurveKind::Pass, 89 + 35, one, resonantPass(0.7)},
        {"pass Q 16", EqCurveKind::Pass, 89 + 88, one, resonantPass(16)},
        {"shelf family 1 +0.5 dB", EqCurveKind::Shelf1, 0, one, shelf1(0.5)},
        {"shelf family 1 +6 dB", EqCurveKind::Shelf1, 11, one, shelf1(6)},
        {"shelf family 1 +35 dB", EqCurveKind::Shelf1, 69, one, shelf1(35)},
        {"shelf family 0 +0.5 dB", EqCurveKind::Shelf0, 0, one, shelf0(0.5)},
        {"shelf family 0 +18 dB", EqCurveKind::Shelf0, 35, one, shelf0(18)},
        {"notch Q 0.1", EqCurveKind::Notch, 1, sym, notch(0.1)},
        {"notch Q 16", EqCurveKind::Notch, 88, sym, notch(16)},
        {"notch Q 18", EqCurveKind::Notch, 90, sym, notch(18)},
        {"notch Q 63", EqCurveKind::Notch, 112, sym, notch(63)},
        {"unit peak Q 0.1", EqCurveKind::UnitPeak, 0, sym, peak(0.1, 1)},
        {"unit peak Q 2.5", EqCurveKind::UnitPeak, 57, sym, peak(2.5, 1)},
        {"unit peak Q 16", EqCurveKind::UnitPeak, 88, sym, peak(16, 1)},
    };
}

TEST(EqCurveStoreTest, CurvesEqualTheWholeTableComputation) {
    const EqCurveStore store;
    for (const CurveCase& c : curveCases()) {
        SCOPED_TRACE(c.name);
        const EqCurveData* curve = store.curve(c.kind, c.index);
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->kind, c.curveKind);
        const std::vector<SINT16> expected = reference::curve(c.curveKind, c.response);
        // The stored range is where the old tables cut their zeros.
        if (c.curveKind == kEqCurveSymmetric) {
            int start = 0;
            while (start < 240 && expected[start] == 0)
                ++start;
            EXPECT_EQ(curve->number, start);
        } else {
            int length = 481;
            while (length > 0 && expected[length - 1] == 0)
                --length;
            EXPECT_EQ(curve->number, length);
        }
        int differing = 0;
        // Reads ten indexes past both ends as well. Below 0 a one-sided curve repeats its first
        // entry and a symmetric one gives 0; above the last entry both give 0. A symmetric curve
        // is therefore not mirrored by eqCurveEntry: index 241 reads 0.
        for (int i = -10; i <= 490; ++i) {
            const SINT16 want = i < 0 ? (c.curveKind == kEqCurveOneSided ? expected[0] : 0)
                                      : (i < static_cast<int>(expected.size()) ? expected[i] : 0);
            // Every mismatch is counted, but only the first three are printed.
            if (eqCurveEntry(*curve, i) != want && differing++ < 3)
                ADD_FAILURE() << "index " << i << ": " << eqCurveEntry(*curve, i) << " against " << want;
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(EqCurveStoreTest, BuildsOnlyTheCurvesAskedForOnceEach) {
    const EqCurveStore store;
    EXPECT_EQ(store.builtCount(), 0);
    const EqCurveData* peak = store.curve(EqCurveKind::Peak, 40 * 32 + 11);
    ASSERT_NE(peak, nullptr);
    EXPECT_EQ(store.builtCount(), 1);
    EXPECT_EQ(store.curve(EqCurveKind::Peak, 40 * 32 + 11), peak);
    EXPECT_EQ(store.builtCount(), 1);
    // Two widths share a notch curve; family 0 of the pass table one for all.
    EXPECT_EQ(store.curve(EqCurveKind::Notch, 110), store.curve(EqCurveKind::Notch, 111));
    EXPECT_EQ(store.curve(EqCurveKind::Pass, 0), store.curve(EqCurveKind::Pass, 88));
    EXPECT_EQ(store.builtCount(), 3);
    // Shelf0 ends at index 35. An index outside the table gives null and must not count as a built
    // curve.
    EXPECT_EQ(store.curve(EqCurveKind::Shelf0, 36), nullptr);
    EXPECT_EQ(store.curve(EqCurveKind::UnitPeak, -1), nullptr);
    EXPECT_EQ(store.builtCount(), 3);
}

TEST(EqCurveStoreTest, ThreadsAskingTogetherGetOneCurve) {
    const EqCurveStore store;
    std::vector<const EqCurveData*> seen(4, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes only its own element of a vector that is not resized, so no lock is
    // needed; the joins below make the results visible before they are compared.
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] { seen[t] = store.curve(EqCurveKind::Peak, 61 * 32 + 31); });
    for (std::thread& thread : threads)
        thread.join();
    for (const EqCurveData* curve : seen)
        EXPECT_EQ(curve, seen[0]);
    EXPECT_EQ(store.builtCount(), 1);
}

TEST(EqResponseTest, NoBandsGiveAFlatResponse) {
    Graph graph;
    EXPECT_EQ(graph.run(), 1);
    EXPECT_TRUE(graph.allZero());
}

TEST(EqResponseTest, PeakBoostAtItsCentreWithAMirroredSkirt) {
    Graph graph;
    graph.add(1, 1200, 127);
    ASSERT_EQ(graph.run(), 1);
    // 1200 is 12 dB, so step 11 of width 40. With one unit per column, the column k away from the
    // centre reads entry 240 - k on either side.
    const EqCurveData& curve = *eqPeakCurves().at(40 * 32 + 11);
    EXPECT_EQ(graph.values[127], 6144);
    for (int k = 1; k <= 127; ++k) {
        EXPECT_EQ(graph.values[127 - k], graph.values[127 + k]) << k;
        EXPECT_EQ(graph.values[127 - k], eqCurveEntry(curve, 240 - k)) << k;
    }
    EXPECT_GT(graph.values[126], 0);
    EXPECT_LT(graph.values[126], 6144);
}

// 1.5 dB lies between two steps, so the 2 dB curve is used at 1.5 / 2 = 0.75 of its height: 1024 *
// 0.75 = 768 at the centre.
TEST(EqResponseTest, PeakBetweenStepsScalesTheNextCurveAndCutsMirrorBoosts) {
    Graph boost;
    boost.add(1, 150, 127);
    ASSERT_EQ(boost.run(), 1);
    EXPECT_EQ(boost.values[127], 768); // the 2 dB curve at three quarters
    const EqCurveData& curve = *eqPeakCurves().at(40 * 32 + 1);
    EXPECT_EQ(boost.values[117], static_cast<SINT32>(eqCurveEntry(curve, 230) * 0.75f + 0.5));

    Graph cut;
    cut.add(1, -150, 127);
    ASSERT_EQ(cut.run(), 1);
    for (int column = 0; column < 255; ++column)
        EXPECT_EQ(cut.values[column], -boost.values[column]) << column;
}

TEST(EqResponseTest, BandsThatContributeNothing) {
    struct Case {
        const char* name;
        UINT8 type;
        SINT32 gain;
        UINT8 enabled;
        UINT8 bypass;
    };
    const Case cases[] = {
        {"peak, gain 0", 1, 0, 1, 0},     {"high shelf, gain 0", 4, 0, 1, 0},
        {"low shelf, gain 0", 5, 0, 1, 0}, {"unit peak, gain 0", 7, 0, 1, 0},
        {"disabled", 1, 600, 0, 0},       {"bypassed", 2, 600, 1, 1},
        {"type 0", 0, 600, 1, 0},         {"peak beyond its table", 1, 3201, 1, 0},
    };
    // Contributing nothing is not an error: run() still returns 1. Where gain is not what silences
    // the band it is 600, so that a band counted by mistake would show. 3201 is just past the peak
    // table's last step of 32 dB.
    for (const Case& c : cases) {
        Graph graph;
        EqBandRecord& band = graph.add(c.type, c.gain, 127);
        band.enabled = c.enabled;
        band.bypass = c.bypass;
        EXPECT_EQ(graph.run(), 1) << c.name;
        EXPECT_TRUE(graph.allZero()) << c.name;
    }
}

TEST(EqResponseTest, NotchIgnoresItsGain) {
    Graph graph;
    graph.add(6, 0, 100, 10);
    ASSERT_EQ(graph.run(), 1);
    EXPECT_EQ(graph.values[100], -32768);
    EXPECT_EQ(graph.values[90], graph.values[110]);
    EXPECT_LT(graph.values[99], 0);
}

TEST(EqResponseTest, LowShelfPlateauAndBandsBeyondTheScale) {
    Graph graph;
    graph.add(5, 600, 254); // 6 dB: step 11 of family 1
    ASSERT_EQ(graph.run(), 1);
    // With the corner, entry 240, at column 254, column c reads entry c - 14. Columns 0 to 13 thus
    // fall below entry 0, on the plateau.
    for (int column = 0; column <= 13; ++column)
        EXPECT_EQ(graph.values[column], 3072) << column;
    EXPECT_LT(graph.values[200], 3072);
    EXPECT_GT(graph.values[254], 0);

    // A band may sit beyond the graph's last frequency and still shape the columns within it.
    Graph beyond;
    beyond.add(5, 600, 400);
    ASSERT_EQ(beyond.run(), 1);
    const EqCurveData& shelf = *eqShelfCurvesFamily1().at(11);
    EXPECT_EQ(beyond.values[0], 3072);
    EXPECT_EQ(beyond.values[254], eqCurveEntry(shelf, 240 - 146)); // 146 units below the corner
    EXPECT_EQ(beyond.values[100], eqCurveEntry(shelf, 0));

    Graph cut;
    cut.add(5, -600, 254);
    ASSERT_EQ(cut.run(), 1);
    EXPECT_EQ(cut.values[0], -3072);
}

TEST(EqResponseTest, HighAndLowPassAreMirrored) {
    Graph high;
    high.add(2, 0, 127, 20);
    Graph low;
    low.add(3, 0, 127, 20);
    ASSERT_EQ(high.run(), 1);
    ASSERT_EQ(low.run(), 1);
    for (int k = 0; k <= 127; ++k)
        EXPECT_EQ(high.values[127 - k], low.values[127 + k]) << k;
    // The mirror check would also hold with the two types exchanged; this settles that type 2 is
    // the one that falls towards low frequencies.
    EXPECT_LT(high.values[0], high.values[254]);
}

TEST(EqResponseTest, HighShelfMirrorsTheLowShelf) {
    Graph high;
    high.add(4, -900, 127);
    Graph low;
    low.add(5, -900, 127);
    ASSERT_EQ(high.run(), 1);
    ASSERT_EQ(low.run(), 1);
    for (int k = 0; k <= 127; ++k)
        EXPECT_EQ(high.values[127 + k], low.values[127 - k]) << k;
    // 9 dB is shelf step 17, as 18 * 0.5 = 9. The last column is 127 above the corner and reads
    // the curve mirrored, at 240 - 127, with its sign turned for the cut.
    EXPECT_EQ(high.values[254], -eqCurveEntry(*eqShelfCurvesFamily1().at(17), 240 - 127));
}

TEST(EqResponseTest, UnitPeakIsScaledByTheGain) {
    Graph graph;
    // The unit curve is 512, or 1 dB, at its centre and is multiplied by the gain in decibels: 2.5
    // * 512 = 1280. Width 88 is the table's last.
    graph.add(7, 250, 127, 88);
    ASSERT_EQ(graph.run(), 1);
    EXPECT_EQ(graph.values[127], 1280); // 2.5 dB
    Graph cut;
    cut.add(7, -250, 127, 88);
    ASSERT_EQ(cut.run(), 1);
    EXPECT_EQ(cut.values[127], -1280);
    EXPECT_EQ(cut.values[120], -graph.values[120]);
}

// The failure at the second band does not undo the first one's curve, and the response must still
// point at the first column afterwards.
TEST(EqResponseTest, UnknownTypeFailsAndKeepsWhatWasAdded) {
    Graph graph;
    graph.add(1, 1200, 60);
    graph.add(8, 1200, 180);
    EXPECT_EQ(graph.run(), 0);
    EXPECT_EQ(graph.values[60], 6144);
    EXPECT_EQ(graph.response.values, graph.values.data());
}

// Group 1 has no band, so the computation stops there and the band in group 2 is left out, yet the
// result is still 1.
TEST(EqResponseTest, AGapInTheGroupNumbersEndsTheComputation) {
    Graph graph;
    graph.add(1, 1200, 60, 40, 0);
    graph.add(1, 1200, 180, 40, 2);
    EXPECT_EQ(graph.run(), 1);
    Graph alone;
    alone.add(1, 1200, 60);
    ASSERT_EQ(alone.run(), 1);
    EXPECT_EQ(graph.values, alone.values);
}

TEST(EqResponseTest, GroupedBandsAreSummedLinearly) {
    Graph graph;
    graph.add(1, 1200, 127, 40, 0);
    graph.add(1, 1200, 127, 40, 0);
    ASSERT_EQ(graph.run(), 1);
    // A doubling is 6 dB, or 3072 units, so 12 dB is a factor of 4 and the sum of 8 is three
    // doublings: 3 * 3072 = 9216.
    EXPECT_EQ(graph.values[127], 9216); // 4 + 4 = 8 in linear terms

    // Deviations of 0.5 each sum below zero.
    for (UINT8 mode : {0, 1}) {
        Graph cuts;
        cuts.set.magnitudeMode = mode;
        cuts.add(1, -600, 127, 40, 0).fullResponse = 0;
        cuts.add(1, -600, 127, 40, 0).fullResponse = 0;
        ASSERT_EQ(cuts.run(), 1);
        // A 6 dB cut is a factor of 0.5, or -0.5 away from 1, and two of them make -1. Mode 0
        // reports that as no signal; mode 1 gives 0, the level of a magnitude of 1.
        EXPECT_EQ(cuts.values[127], mode == 0 ? kEqLevelNoSignal : 0) << int(mode);
    }
}

TEST(EqResponseTest, FractionalColumnStepKeepsSymmetricCurvesSymmetric) {
    Graph graph(200);
    graph.add(1, 900, 127);
    ASSERT_EQ(graph.run(), 1);
    // 127 falls at column 99.5, between two columns. The peak is placed on column 99 and keeps its
    // full 9 dB there, instead of being sampled beside its top.
    const int centre = 127 * 199 / 254; // 99
    EXPECT_EQ(graph.values[centre], 512 * 9);
    for (int k = 1; k <= centre; ++k)
        EXPECT_EQ(graph.values[centre - k], graph.values[centre + k]) << k;
}

TEST(EqResponseTest, RecordsOutOfBoundsAreRefused) {
    std::vector<SINT32> big(600, 7);
    // One column over the limit of 576. The buffer is larger than the count, so a missing refusal
    // would show as changed values and not as an overrun.
    EqResponse tooMany{big.data(), 577, 0, 254};
    EqBandSet set{};
    EXPECT_EQ(calcEqResponse(tooMany, set), 0);
    EXPECT_EQ(big[0], 7); // not touched

    SINT32 single = 7;
    // A single column has no step to divide the scale by. Unlike the oversized count, this refusal
    // and those below clear the columns first.
    EqResponse one{&single, 1, 0, 254};
    EXPECT_EQ(calcEqResponse(one, set), 0);
    EXPECT_EQ(single, 0);

    Graph flatScale(10, 50, 50);
    flatScale.add(1, 600, 50);
    EXPECT_EQ(flatScale.run(), 0);
    EXPECT_TRUE(flatScale.allZero());

    Graph manyBands;
    manyBands.set.bandCount = 17;
    EXPECT_EQ(manyBands.run(), 0);
    EXPECT_TRUE(manyBands.allZero());

    Graph badGroup;
    badGroup.add(1, 600, 50, 40, 16);
    EXPECT_EQ(badGroup.run(), 0);
    EXPECT_TRUE(badGroup.allZero());

    // The largest accepted column count with the peak table's last width, for one band alone in
    // group 0 and two sharing group 1.
    Graph widest(576);
    widest.add(1, 600, 127, 61);
    widest.add(1, 600, 127, 61, 1);
    widest.add(1, 600, 127, 61, 1);
    EXPECT_EQ(widest.run(), 1);
}

} // namespace
