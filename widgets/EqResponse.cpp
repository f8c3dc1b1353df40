/*
 * Draws the combined level curve of a set of equaliser bands into columns spread evenly along a
 * logarithmic frequency axis. calcEqResponse clears the columns, sorts the bands into groups and
 * runs a band function for each band; that function picks a curve by width and gain, and a
 * placement helper lays it around the band's centre column. Groups act in series, so their
 * logarithmic levels add, while bands inside a group are summed as linear amplitudes. The curves
 * come from one shared store that builds each on first request and then keeps it.
 */
#include "widgets/EqResponse.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcEqResponse, "tollan.widgets.eqresponse")

constexpr int kCentreIndex = 240;
// The 481 indices cover three decades on either side of the centre, ratios from 0.001 to 1000.
// Index 320, for example, is a ratio of 10.
constexpr int kLastIndex = 480;
constexpr double kUnitsPerDecade = 80.0;

// ---- Q ladders -------------------------------------------------------------------

constexpr std::array<double, 62> kPeakQ{
    0.1, 0.11, 0.12, 0.14, 0.16, 0.18, 0.2, 0.22, 0.25, 0.28, 0.32, 0.35, 0.4, 0.45, 0.5, 0.56,
    0.63, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.4, 1.6, 1.8, 2.0, 2.2, 2.5, 2.8, 3.2, 3.5,
    4.0, 4.5, 5.0, 5.6, 6.3, 7.0, 8.0, 9.0, 10, 11, 12, 13, 14, 15, 16, 17,
    18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
// Close to kPeakQ but not equal: 0.125, 1.25 and 12.5 stand here where the peak ladder has 0.12,
// 1.2 and 12, so neither ladder can replace the other.
constexpr std::array<double, 45> kPassQ{
    0.1, 0.11, 0.125, 0.14, 0.16, 0.18, 0.2, 0.22, 0.25, 0.28, 0.32, 0.35, 0.4, 0.45, 0.5,
    0.56, 0.63, 0.7, 0.8, 0.9, 1.0, 1.1, 1.25, 1.4, 1.6, 1.8, 2.0, 2.2, 2.5, 2.8,
    3.2, 3.5, 4.0, 4.5, 5.0, 5.6, 6.3, 7.0, 8.0, 9.0, 10, 11, 12.5, 14, 16};
constexpr std::array<double, 12> kNotchQTail{18, 20, 22, 25, 28, 32, 35, 40, 45, 50, 56, 63};
constexpr int kNotchQCount = static_cast<int>(kPassQ.size() + kNotchQTail.size());
static_assert(kNotchQCount == 57);
// std::array fills missing initialisers with zero and still compiles; these known positions catch
// a ladder that lost an entry.
static_assert(kPeakQ[61] == 31 && kPeakQ[39] == 9.0 && kPassQ[44] == 16);

// Entries 0 to 44 come from the pass ladder and 45 to 56 from the tail, so entry 45 is 18. The
// caller must stay within that range.
double notchQ(int entry) {
    const int pass = static_cast<int>(kPassQ.size());
    return entry < pass ? kPassQ[entry] : kNotchQTail[entry - pass];
}

constexpr int kPeakSteps = 32;
constexpr int kPeakTableSize = static_cast<int>(kPeakQ.size()) * kPeakSteps;
constexpr int kPassWidths = 89;
// Shelf steps are half a decibel, so family 1 reaches 35 dB and family 0 reaches 18 dB.
constexpr int kShelf1Steps = 70;
constexpr int kShelf0Steps = 36;
constexpr int kNotchWidths = 113;
constexpr int kUnitPeakWidths = 89;
static_assert(kPeakTableSize == 1984);

// ---- Curve generation ---------------------------------------------------------------
// GENERATED: the curves are computed from the analogue prototype responses
// below, 512 units per decibel, on 80 indices per decade; each one at its
// first use.

SINT16 toEntry(double decibels) {
    // NaN has to be caught first: std::clamp would pass it through, and converting it to an
    // integer is undefined.
    if (std::isnan(decibels))
        return 0;
    const double units = std::round(decibels * kEqLevelPerDb); // halves away from zero
    // Clamping before the cast keeps the conversion defined and saturates deep cuts at -32768,
    // which is -64 dB.
    return static_cast<SINT16>(std::clamp(units, -32768.0, 32767.0));
}

} // namespace

// A curve owns its entries; tables point into the store's slots.
struct EqStoredCurve {
    // data.entries points into the vector below, so a copy of this struct would still refer to the
    // original's storage.
    EqCurveData data{};
    std::vector<SINT16> entries;
};

namespace {

using OwnedCurve = EqStoredCurve;

// The normalised frequency of each index, 10^((index - 240) / 80).
using FrequencyTable = std::array<double, kLastIndex + 1>;

// Stores indices 0 to 240 only, which is enough because the responses passed here have the same
// value at w and 1/w.
template <typename Response>
void makeSymmetric(OwnedCurve& curve, const FrequencyTable& w, const Response& response) {
    std::array<SINT16, kCentreIndex + 1> all{};
    for (int i = 0; i <= kCentreIndex; ++i)
        all[i] = toEntry(response(w[i]));
    // Leading entries that round to zero are dropped, and number records where the rest begins.
    // The loop stops at the centre at the latest, so at least one entry remains.
    int start = 0;
    while (start < kCentreIndex && all[start] == 0)
        ++start;
    curve.entries.assign(all.begin() + start, all.end());
    curve.data = {kEqCurveSymmetric, static_cast<UINT16>(start), curve.entries.data(),
                  static_cast<int>(curve.entries.size())};
}

// Keeps both sides of the centre, since pass and shelf responses differ there. Only the tail that
// has settled at 0 dB is cut, and number holds the remaining length.
template <typename Response>
void makeOneSided(OwnedCurve& curve, const FrequencyTable& w, const Response& response) {
    std::array<SINT16, kLastIndex + 1> all{};
    for (int i = 0; i <= kLastIndex; ++i)
        all[i] = toEntry(response(w[i]));
    int length = kLastIndex + 1;
    while (length > 0 && all[length - 1] == 0)
        --length;
    curve.entries.assign(all.begin(), all.begin() + length);
    curve.data = {kEqCurveOneSided, static_cast<UINT16>(length), curve.entries.data(), length};
}

// g is the linear gain, 10^(dB/20), computed once per curve.
double peakDb(double w, double q, double g) {
    // At w = 1 this term is zero and the ratio becomes g * g, so the centre shows the requested
    // decibels. Replacing w by 1/w scales numerator and denominator alike, which is why half a
    // curve suffices.
    const double a = (1.0 - w * w) * (1.0 - w * w);
    return 10.0 * std::log10((a + (g * w / q) * (g * w / q)) / (a + (w / q) * (w / q)));
}

double linearGain(double decibels) {
    return std::pow(10.0, decibels / 20.0);
}

// Distinct curves of each table: the pass, notch and unit peak tables share
// one curve between two widths, and the pass table's family 0 one curve for
// every width.
constexpr int kPassTableSize = 2 * kPassWidths;
constexpr int kPassFamily1Curves = (kPassWidths + 1) / 2;
// Rounds up because an odd width count leaves the last width without a partner: 113 notch widths
// give 57 curves, the last for width 112 alone.
constexpr int kPairedCurves(int widths) {
    return (widths + 1) / 2;
}

struct TableShape {
    int size;    // indices
    int curves;  // distinct curves
};
// Rows are looked up by the numeric value of EqCurveKind, so they must stay in the enumeration's
// order.
constexpr std::array<TableShape, kEqCurveKindCount> kTableShapes{{
    {kPeakTableSize, kPeakTableSize},
    {kPassTableSize, 1 + kPassFamily1Curves},
    {kShelf1Steps, kShelf1Steps},
    {kShelf0Steps, kShelf0Steps},
    {kNotchWidths, kPairedCurves(kNotchWidths)},
    {kUnitPeakWidths, kPairedCurves(kUnitPeakWidths)},
}};
// Each pair of widths takes one Q, so width counts and ladder lengths have to change together, or
// buildCurve would read past a ladder.
static_assert(kPairedCurves(kNotchWidths) == kNotchQCount);
static_assert(kPassFamily1Curves == static_cast<int>(kPassQ.size()));

// The distinct curve of an index inside its table.
int curveOfIndex(EqCurveKind kind, int index) {
    switch (kind) {
    case EqCurveKind::Pass:
        // Family 1 widths 20 and 21 are indices 109 and 110; both map to curve 11, which
        // buildCurve gives the Q kPassQ[10] = 0.32.
        return index < kPassWidths ? 0 : 1 + (index - kPassWidths) / 2;
    case EqCurveKind::Notch:
    case EqCurveKind::UnitPeak:
        return index / 2;
    default:
        return index;
    }
}

// slot is the distinct curve number from curveOfIndex, not the caller's table index.
void buildCurve(OwnedCurve& curve, const FrequencyTable& w, EqCurveKind kind, int slot) {
    switch (kind) {
    case EqCurveKind::Peak: {
        // Slot 643 is row 20, step 3: a Q of 1.0 and a gain of 4 dB.
        const double q = kPeakQ[slot / kPeakSteps];
        const double g = linearGain(slot % kPeakSteps + 1);
        makeSymmetric(curve, w, [=](double x) { return peakDb(x, q, g); });
        return;
    }
    case EqCurveKind::Pass:
        if (slot == 0) {
            // Family 0: a first-order high pass for every width.
            makeOneSided(curve, w, [](double x) { return 10.0 * std::log10(x * x / (x * x + 1.0)); });
        } else {
            // Family 1: a resonant second-order high pass per pair of widths.
            const double q = kPassQ[slot - 1];
            // At w = 1 the level is 20 * log10(q), so a Q of 16 peaks at about 24 dB there. Far
            // below, the curve falls 40 dB per decade and saturates near index 112.
            makeOneSided(curve, w, [=](double x) {
                const double a = (1.0 - x * x) * (1.0 - x * x);
                return 10.0 * std::log10(x * x * x * x / (a + (x / q) * (x / q)));
            });
        }
        return;
    case EqCurveKind::Shelf1: {
        const double g = linearGain((slot + 1) / 2.0);
        // Tends to g far below the centre and to 1 far above it, so the gain sits at the low
        // indices.
        makeOneSided(curve, w, [=](double x) { return 20.0 * std::log10((x * x + g) / (x * x + 1.0)); });
        return;
    }
    case EqCurveKind::Shelf0: {
        const double g = linearGain((slot + 1) / 2.0);
        makeOneSided(curve, w, [=](double x) { return 10.0 * std::log10((x * x + g * g) / (x * x + 1.0)); });
        return;
    }
    case EqCurveKind::Notch: {
        const double q = notchQ(slot);
        makeSymmetric(curve, w, [=](double x) {
            const double a = (1.0 - x * x) * (1.0 - x * x);
            // The exact centre has no finite level; toEntry turns minus infinity into the lowest
            // entry.
            if (a == 0.0)
                return -HUGE_VAL;
            return 10.0 * std::log10(a / (a + (x / q) * (x / q)));
        });
        return;
    }
    case EqCurveKind::UnitPeak: {
        // A one-decibel peak with the pass ladder's Q per pair of widths.
        const double q = kPassQ[slot];
        const double g = linearGain(1.0);
        makeSymmetric(curve, w, [=](double x) { return peakDb(x, q, g); });
        return;
    }
    }
}

const EqCurveStore& tables() {
    // A local static is initialised once even when threads race for it. Creating the store fills
    // the frequency and exponent tables but builds no curve.
    static const EqCurveStore instance;
    return instance;
}

// ---- Placing a curve ---------------------------------------------------------------

SINT64 absoluteGain(SINT32 gain) {
    // Widened first because the lowest SINT32 has no positive counterpart in 32 bits.
    return std::llabs(static_cast<SINT64>(gain));
}

// What the band functions share: the columns, the centre column and the
// stored index for each column offset.
struct Placement {
    int last;
    // Curve indices per column. With freqMin 0, freqMax 240 and 481 columns the step is 0.5, and a
    // frequency of 100 gives centre 200.
    float step;
    // Can be negative or beyond last when the band's frequency lies outside the shown range.
    SINT64 centre;

    explicit Placement(const EqResponse& response, UINT16 frequency)
        : last(static_cast<int>(response.count) - 1),
          step(static_cast<float>(response.freqMax - response.freqMin) / static_cast<float>(last)),
          centre(static_cast<SINT64>(
              static_cast<float>((static_cast<SINT64>(frequency) - response.freqMin) * last) /
              static_cast<float>(response.freqMax - response.freqMin))) {}

    // Worked out from k each time instead of by repeated addition, so float error does not build
    // up across the columns.
    int nearIndex(SINT64 k) const {
        return static_cast<int>(static_cast<float>(kCentreIndex) - static_cast<float>(k) * step);
    }
    // Adds to the existing value, which is how several bands accumulate in one array.
    void add(SINT32* target, SINT64 column, SINT32 value, bool subtract) const {
        if (column < 0 || column > last)
            return;
        target[column] += subtract ? -value : value;
    }
};

bool contributes(const EqBandRecord& band) {
    return band.bypass != 1 && band.enabled != 0;
}

void placeSymmetric(const EqResponse& response, SINT32* target, const EqBandRecord& band,
                    const EqCurveData& curve, bool scaled, float scale, bool subtract) {
    const Placement at(response, band.frequency);
    for (SINT64 k = 0; k <= at.last; ++k) {
        // The index falls as k grows, so the first one below number means that only zeros remain.
        const int index = at.nearIndex(k);
        if (index < curve.number)
            break;
        SINT32 entry = eqCurveEntry(curve, index);
        // Adding 0.5 before truncation rounds to nearest, as scaled curves hold no negative
        // entries. For a gain of 250 the 3 dB centre, 1536, times 250 / 300 gives 1280, which is
        // 2.5 dB.
        if (scaled)
            entry = static_cast<SINT16>(static_cast<SINT32>(static_cast<double>(static_cast<float>(entry) * scale) + 0.5));
        if (k <= at.centre)
            at.add(target, at.centre - k, entry, subtract);
        // Offset 0 belongs to the branch above; starting at 1 keeps the centre column from being
        // added twice.
        if (k >= 1 && k <= at.last - at.centre)
            at.add(target, at.centre + k, entry, subtract);
    }
}

// storedBelow: the stored side (indices below 240) lies below the
// frequency (types 2 and 5); otherwise above it (types 3 and 4).
void placeOneSided(const EqResponse& response, SINT32* target, const EqBandRecord& band,
                   const EqCurveData& curve, bool storedBelow, bool subtract) {
    const Placement at(response, band.frequency);
    const SINT64 last = at.last;
    const SINT64 c = at.centre;
    const int sign = storedBelow ? -1 : 1;
    // The stored side: offsets 0 up to the array's end on that side; only
    // offsets that land inside the array are walked.
    const SINT64 nearEnd = storedBelow ? c : last - c;
    // Positive only when the centre lies past the opposite end of the array. With last 480, centre
    // 500 and the stored side below, the walk starts at offset 20, column 480.
    const SINT64 nearSkip = storedBelow ? c - last : -c;
    for (SINT64 k = std::max<SINT64>(0, nearSkip); k <= nearEnd; ++k) {
        const int index = at.nearIndex(k);
        // Beyond index 0 the lowest entry is held, so a shelf keeps its gain and a pass filter its
        // floor out to the edge.
        at.add(target, c + sign * k, eqCurveEntry(curve, index < 0 ? 0 : index), subtract);
    }
    // The other side, until the stored length ends.
    const SINT64 farEnd = storedBelow ? last - c : c;
    const SINT64 farSkip = storedBelow ? -c : c - last;
    for (SINT64 k = std::max<SINT64>(1, farSkip); k <= farEnd; ++k) {
        // Mirrors the index about 240: with step 1.5, k = 1 reads 238 on the stored side and 242
        // here.
        const int index = kLastIndex - at.nearIndex(k);
        if (index >= curve.number)
            break;
        at.add(target, c - sign * k, eqCurveEntry(curve, index), subtract);
    }
}

// Returns 0 only when there is no curve for the width and gain; an inactive or zero-gain band
// draws nothing and succeeds.
int peakBand(const EqResponse& response, SINT32* target, const EqBandRecord& band) {
    if (!contributes(band) || band.gain == 0)
        return 1;
    const SINT64 magnitude = absoluteGain(band.gain);
    // Gain is in hundredths of a decibel and selects the next whole decibel: 201 to 300 give step
    // 2, the 3 dB curve. Subtracting 1 keeps 300 itself on that curve.
    const SINT64 step = (magnitude - 1) / 100;
    // Without this limit step 32 would run into the row of the next Q.
    if (step >= kPeakSteps)
        return 0;
    const EqCurveData* curve = eqPeakCurves().at(band.width * kPeakSteps + static_cast<int>(step));
    if (!curve)
        return 0;
    // Shrinks the chosen curve to the real gain. The factor is above 0 and at most 1, so the
    // scaled entry still fits SINT16.
    const float scale = static_cast<float>(magnitude) / static_cast<float>(100 * (step + 1));
    placeSymmetric(response, target, band, *curve, true, scale, band.gain < 0);
    return 1;
}

int passBand(const EqResponse& response, SINT32* target, const EqBandRecord& band, bool storedBelow) {
    if (!contributes(band))
        return 1;
    // Family 0 takes the first 89 indices and family 1 the next 89. Gain plays no part.
    const EqCurveData* curve = eqPassCurves().at(band.family * kPassWidths + band.width);
    if (!curve)
        return 0;
    placeOneSided(response, target, band, *curve, storedBelow, false);
    return 1;
}

int shelfBand(const EqResponse& response, SINT32* target, const EqBandRecord& band, bool storedBelow) {
    if (!contributes(band) || band.gain == 0)
        return 1;
    // Gains go up to the next half decibel and are not scaled afterwards: 120 gives step 2 and
    // draws 1.5 dB.
    const SINT64 step = (absoluteGain(band.gain) - 1) / 50;
    const EqCurveTable table = band.family == 1 ? eqShelfCurvesFamily1() : eqShelfCurvesFamily0();
    // The bound is tested while step is still 64 bits wide, before the cast could lose high bits.
    const EqCurveData* curve = step < table.size ? table.at(static_cast<int>(step)) : nullptr;
    if (!curve)
        return 0;
    placeOneSided(response, target, band, *curve, storedBelow, band.gain < 0);
    return 1;
}

// Establishes what Placement needs for its divisions, and that count fits the scratch arrays of
// calcEqResponse.
bool responseUsable(const EqResponse& response) {
    return response.values && response.count >= kEqResponseMinCount && response.count <= kEqResponseMaxCount &&
           response.freqMax > response.freqMin;
}

} // namespace

// ---- Tables --------------------------------------------------------------------------

struct EqCurveStore::Impl {
    // A once_flag can be neither copied nor moved, so slots live in a fixed array. Their
    // addresses, and the curve pointers handed out, stay valid as long as the store.
    struct Slot {
        std::once_flag once;
        EqStoredCurve curve;
    };
    FrequencyTable frequencies{};
    std::array<float, kEqExp2TableSize> exp2{};
    // The first slot of each table in stored.
    std::array<int, kEqCurveKindCount> firstSlot{};
    // Each slot is written once, under its own flag, then only read.
    std::unique_ptr<Slot[]> stored;
    // Only a statistic: no data is published through it, so relaxed ordering is enough.
    std::atomic<int> built{0};
};

EqCurveStore::EqCurveStore() : m_impl(std::make_unique<Impl>()) {
    for (int i = 0; i <= kLastIndex; ++i)
        m_impl->frequencies[i] = std::pow(10.0, (i - kCentreIndex) / kUnitsPerDecade);
    // There are 600 steps to a doubling, so k = 300 stands for about 1.414.
    for (int k = 0; k < kEqExp2TableSize; ++k)
        m_impl->exp2[k] = static_cast<float>(std::pow(2.0, k / 600.0));
    // Lays the tables end to end, starting at 0, 1984, 2030, 2100, 2136 and 2193, for 2238 slots
    // in all.
    int total = 0;
    for (int kind = 0; kind < kEqCurveKindCount; ++kind) {
        m_impl->firstSlot[kind] = total;
        total += kTableShapes[kind].curves;
    }
    m_impl->stored = std::make_unique<Impl::Slot[]>(total);
}

// Defined where Impl is complete, which std::unique_ptr needs to delete it.
EqCurveStore::~EqCurveStore() = default;

int EqCurveStore::tableSize(EqCurveKind kind) {
    return kTableShapes[static_cast<int>(kind)].size;
}

const EqCurveData* EqCurveStore::curve(EqCurveKind kind, int index) const {
    if (index < 0 || index >= tableSize(kind))
        return nullptr;
    const int local = curveOfIndex(kind, index);
    Impl::Slot& slot = m_impl->stored[m_impl->firstSlot[static_cast<int>(kind)] + local];
    // Threads asking for the same curve wait for the one that builds it, while different curves
    // can be built in parallel. If building throws, the flag stays unset and the next request
    // tries again.
    std::call_once(slot.once, [&] {
        buildCurve(slot.curve, m_impl->frequencies, kind, local);
        m_impl->built.fetch_add(1, std::memory_order_relaxed);
    });
    return &slot.curve.data;
}

int EqCurveStore::builtCount() const {
    return m_impl->built.load(std::memory_order_relaxed);
}

const float* EqCurveStore::exp2() const {
    return m_impl->exp2.data();
}

namespace {
EqCurveTable tableOf(EqCurveKind kind) {
    return {&tables(), kind, EqCurveStore::tableSize(kind)};
}
} // namespace

EqCurveTable eqPeakCurves() { return tableOf(EqCurveKind::Peak); }
EqCurveTable eqPassCurves() { return tableOf(EqCurveKind::Pass); }
EqCurveTable eqShelfCurvesFamily1() { return tableOf(EqCurveKind::Shelf1); }
EqCurveTable eqShelfCurvesFamily0() { return tableOf(EqCurveKind::Shelf0); }
EqCurveTable eqNotchCurves() { return tableOf(EqCurveKind::Notch); }
EqCurveTable eqUnitPeakCurves() { return tableOf(EqCurveKind::UnitPeak); }
const float* eqExp2Table() { return tables().exp2(); }

// Indices outside the stored span read as 0 dB, matching the zeros trimmed at build time, except
// that one-sided curves repeat entry 0 for negative indices.
SINT16 eqCurveEntry(const EqCurveData& curve, int index) {
    if (curve.kind == kEqCurveSymmetric) {
        if (index < curve.number || index > kCentreIndex)
            return 0;
        return curve.entries[index - curve.number];
    }
    if (curve.entryCount <= 0)
        return 0;
    if (index < 0)
        index = 0;
    return index < curve.entryCount ? curve.entries[index] : 0;
}

// ---- Band functions ------------------------------------------------------------------

int eqBandResponse0(const EqResponse&, SINT32*, const EqBandRecord&) {
    return 1;
}

int eqBandResponse1(const EqResponse& response, SINT32* target, const EqBandRecord& band) {
    return peakBand(response, target, band);
}

// The cut lies below the frequency, making a high pass; type 3 mirrors the same curve into a low
// pass.
int eqBandResponse2(const EqResponse& response, SINT32* target, const EqBandRecord& band) {
    return passBand(response, target, band, true);
}

int eqBandResponse3(const EqResponse& response, SINT32* target, const EqBandRecord& band) {
    return passBand(response, target, band, false);
}

// The gain lies above the frequency, making a high shelf; type 5 mirrors it into a low shelf.
int eqBandResponse4(const EqResponse& response, SINT32* target, const EqBandRecord& band) {
    return shelfBand(response, target, band, false);
}

int eqBandResponse5(const EqResponse& response, SINT32* target, const EqBandRecord& band) {
    return shelfBand(response, target, band, true);
}

int eqBandResponse6(const EqResponse& response, SINT32* target, const EqBandRecord& band) {
    if (!contributes(band))
        return 1;
    const EqCurveData* curve = eqNotchCurves().at(band.width);
    if (!curve)
        return 0;
    placeSymmetric(response, target, band, *curve, false, 1.0f, false);
    return 1;
}

int eqBandResponse7(const EqResponse& response, SINT32* target, const EqBandRecord& band) {
    if (!contributes(band) || band.gain == 0)
        return 1;
    const EqCurveData* curve = eqUnitPeakCurves().at(band.width);
    if (!curve)
        return 0;
    // A gain of 600 multiplies the 1 dB curve by 6, so in decibels the shape is the same at every
    // gain, unlike the peaks of type 1.
    const float scale = static_cast<float>(absoluteGain(band.gain)) / 100.0f;
    placeSymmetric(response, target, band, *curve, true, scale, band.gain < 0);
    return 1;
}

// ---- The engine ----------------------------------------------------------------------

int calcEqResponse(EqResponse& response, const EqBandSet& bands) {
    if (!response.values || response.count == 0 || response.count > kEqResponseMaxCount) {
        qCWarning(lcEqResponse) << "response of" << response.count << "columns refused";
        return 0;
    }
    // Cleared before the range is checked, so a refused range leaves zeros instead of old values.
    // The fill itself relies on the pointer and count tested above.
    std::fill(response.values, response.values + response.count, 0);
    if (!responseUsable(response)) {
        qCWarning(lcEqResponse) << "response from" << response.freqMin << "to" << response.freqMax << "over"
                                << response.count << "columns refused";
        return 0;
    }
    if (bands.bandCount > kEqMaxBands) {
        qCWarning(lcEqResponse) << "band count" << bands.bandCount << "above" << kEqMaxBands;
        return 0;
    }

    // Grouping: consecutive bands of one group number share a slot.
    struct Slot {
        std::array<int, kEqMaxBands> members{};
        int count = 0;
    };
    // Indexed by group number, so groups are drawn in ascending number. Bands of one group must be
    // neighbours in the list, because a change of group starts its slot afresh.
    std::array<Slot, kEqMaxBands> groupSlots{};
    int current = -1;
    for (int index = 0; index < bands.bandCount; ++index) {
        const int group = bands.bands[index].group;
        if (group >= kEqMaxBands) {
            qCWarning(lcEqResponse) << "band" << index << "in group" << group << "above" << kEqMaxBands - 1;
            return 0;
        }
        if (group != current) {
            current = group;
            groupSlots[current].count = 0;
        }
        Slot& slot = groupSlots[current];
        slot.members[slot.count++] = index;
    }

    // Scratch storage for grouped bands; one set per thread.
    thread_local std::array<SINT32, kEqResponseMaxCount> levels;
    // Both arrays keep values from earlier calls on the thread, so their first count elements are
    // reset before use.
    thread_local std::array<float, kEqResponseMaxCount> linear;
    const UINT32 count = response.count;
    const float* exp2 = eqExp2Table();

    for (const Slot& slot : groupSlots) {
        // Groups must be numbered from 0 without gaps, since the first empty slot ends the
        // drawing. An empty band set ends here with a response of zeros.
        if (slot.count == 0)
            return 1;
        if (slot.count == 1) {
            const EqBandRecord& band = bands.bands[slot.members[0]];
            // An unknown type ends the call with 0, while groups already drawn stay in values.
            if (band.type >= kEqBandTypeCount)
                return 0;
            // A lone band adds its levels directly, so fullResponse and magnitudeMode do not
            // affect it. The result is not used: a band without a curve adds nothing and the next
            // group follows.
            eqBandFunctions[band.type](response, response.values, band);
            continue;
        }
        std::fill(linear.begin(), linear.begin() + count, 0.0f);
        for (int m = 0; m < slot.count; ++m) {
            const EqBandRecord& band = bands.bands[slot.members[m]];
            if (band.type >= kEqBandTypeCount)
                return 0;
            std::fill(levels.begin(), levels.begin() + count, 0);
            eqBandFunctions[band.type](response, levels.data(), band);
            for (UINT32 p = 0; p < count; ++p) {
                const SINT32 v = levels[p];
                // Turns a level into table steps: 3072 units make a doubling, and 600 / 3072 is
                // 0.1953125.
                const int k = static_cast<int>(static_cast<float>(v) * 0.1953125f);
                float lin;
                // Negative levels take the reciprocal, so one table serves both signs; std::pow
                // handles levels beyond it.
                if (k >= 0 && k < kEqExp2TableSize)
                    lin = exp2[k];
                else if (k < 0 && k > -kEqExp2TableSize)
                    lin = 1.0f / exp2[-k];
                else
                    lin = static_cast<float>(std::pow(2.0, static_cast<double>(static_cast<float>(v) / 3072.0f)));
                linear[p] += lin;
                // With fullResponse 0 the band adds only its deviation from unity, so at 0 dB it
                // contributes 1 - 1 = 0.
                if (band.fullResponse == 0)
                    linear[p] -= 1.0f;
            }
        }
        for (UINT32 p = 0; p < count; ++p) {
            float x = linear[p];
            // Subtracting unity can make the sum negative: two cuts to 0.25 give -1.5. Mode 1
            // shows its size; otherwise the column is marked as having no signal.
            if (bands.magnitudeMode == 1)
                x = std::fabs(x);
            // Written this way, the test also catches NaN. The marker replaces the column's level
            // and is not added to it.
            if (!(x > 0.0f)) {
                response.values[p] = kEqLevelNoSignal;
                continue;
            }
            // This is 3072 * log2(x), so x = 2 gives 3072. Moving half a unit away from zero makes
            // the truncating cast below round to nearest.
            float level = static_cast<float>(std::log10(x) * 3072.0f) / static_cast<float>(std::log10(2.0));
            if (level > 0.0f)
                level += 0.5f;
            else if (level < 0.0f)
                level -= 0.5f;
            response.values[p] += static_cast<SINT32>(level);
        }
    }
    return 1;
}
