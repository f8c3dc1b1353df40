#pragma once
// The EQ response engine: adds stored band response curves, shifted to each
// band's frequency, into one level per pixel column. Plain functions over
// plain records; the EQ curve widgets own the records.
#include "tollan_types.h"

#include <array>
#include <memory>

// Levels are in response units: 512 per decibel step, 3072 per factor two.
inline constexpr SINT32 kEqLevelPerDb = 512;
// The level of a column whose summed linear response is zero or negative.
inline constexpr SINT32 kEqLevelNoSignal = -65536;
// Bounds of the per-column arrays; the scratch storage is sized by the maximum.
inline constexpr UINT32 kEqResponseMinCount = 2;
inline constexpr UINT32 kEqResponseMaxCount = 576;
inline constexpr int kEqMaxBands = 16;
inline constexpr int kEqBandTypeCount = 8;

// The per-column levels the engine fills.
struct EqResponse {
    SINT32* values;  // count entries, owned by the caller
    UINT32 count;    // 2 to 576
    UINT16 freqMin;  // frequency of the first column
    UINT16 freqMax;  // frequency of the last column, above freqMin
};

struct EqBandRecord {
    UINT8 group;         // bands of one group are summed linearly
    UINT8 type;          // 0 to 7, see eqBandFunctions
    UINT8 reserved0[2];
    SINT32 gain;         // 100 per decibel step; the sign is boost or cut
    UINT16 frequency;    // centre or corner on the frequency scale
    UINT8 width;         // curve within the type's table
    UINT8 family;        // table variant of types 2 to 5
    UINT8 fullResponse;  // 0: a grouped band adds only its deviation from unity
    UINT8 enabled;
    UINT8 bypass;
    UINT8 reserved1;
};
static_assert(sizeof(EqBandRecord) == 16);

struct EqBandSet {
    UINT8 bandCount;      // 0 to 16
    UINT8 magnitudeMode;  // 1: a grouped sum counts by its absolute value
    UINT8 reserved[2];
    EqBandRecord bands[kEqMaxBands];
};
static_assert(sizeof(EqBandSet) == 4 + 16 * sizeof(EqBandRecord));

// The names the curve widgets use for the same records.
using SEqCurve = EqResponse;
using SEqBands = EqBandSet;
using SEqBand = EqBandRecord;

// The pair of records an EQ curve widget hands to the engine: a plain view,
// the widget's data store owns what it points at.
struct SEqData {
    SEqCurve* curve;
    SEqBands* bands;
};

// Clears the levels, then adds every band. 1 on success; 0 for a band type
// above 7 (what was added before it stays), and 0 with nothing added for a
// response or band set out of bounds.
int calcEqResponse(EqResponse& response, const EqBandSet& bands);
// The same engine under the name the curve widgets call it by.
inline int computeEqResponse(SEqCurve& curve, const SEqBands& bands) {
    return calcEqResponse(curve, bands);
}

// One band added into target (count entries, the response's own array or a
// scratch array of the same length); 1, or 0 when its table has no curve.
using EqBandFunction = int (*)(const EqResponse& response, SINT32* target, const EqBandRecord& band);
int eqBandResponse0(const EqResponse& response, SINT32* target, const EqBandRecord& band);
int eqBandResponse1(const EqResponse& response, SINT32* target, const EqBandRecord& band);
int eqBandResponse2(const EqResponse& response, SINT32* target, const EqBandRecord& band);
int eqBandResponse3(const EqResponse& response, SINT32* target, const EqBandRecord& band);
int eqBandResponse4(const EqResponse& response, SINT32* target, const EqBandRecord& band);
int eqBandResponse5(const EqResponse& response, SINT32* target, const EqBandRecord& band);
int eqBandResponse6(const EqResponse& response, SINT32* target, const EqBandRecord& band);
int eqBandResponse7(const EqResponse& response, SINT32* target, const EqBandRecord& band);

inline constexpr std::array<EqBandFunction, kEqBandTypeCount> eqBandFunctions{
    eqBandResponse0, eqBandResponse1, eqBandResponse2, eqBandResponse3,
    eqBandResponse4, eqBandResponse5, eqBandResponse6, eqBandResponse7,
};

// ---- Curve tables -------------------------------------------------------------

// One stored curve. Index 240 is the band's own frequency; 80 indices are a
// decade. Symmetric curves hold indices number..240; one-sided curves hold
// indices 0..number-1.
struct EqCurveData {
    UINT16 kind;    // 0 symmetric, 2 one-sided
    UINT16 number;  // start (symmetric) or length (one-sided)
    const SINT16* entries;
    int entryCount;
};
inline constexpr UINT16 kEqCurveSymmetric = 0;
inline constexpr UINT16 kEqCurveOneSided = 2;

enum class EqCurveKind { Peak, Pass, Shelf1, Shelf0, Notch, UnitPeak };
inline constexpr int kEqCurveKindCount = 6;

// The stored curves of every table. Each distinct curve (one per width and
// gain step) is computed at its first use, so a page draws without waiting for
// the curves it does not show. Any thread may ask: each curve is built once
// under its own once-flag, and stays unchanged until the store is destroyed.
class EqCurveStore {
public:
    EqCurveStore();
    ~EqCurveStore();
    EqCurveStore(const EqCurveStore&) = delete;
    EqCurveStore& operator=(const EqCurveStore&) = delete;

    // The curve at index of a table, built now if it was not yet; null
    // outside the table.
    const EqCurveData* curve(EqCurveKind kind, int index) const;
    static int tableSize(EqCurveKind kind);
    // How many distinct curves were built so far.
    int builtCount() const;
    // 1801 entries, 2^(k/600).
    const float* exp2() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A table: curve by index in a store; null for a slot without a curve.
struct EqCurveTable {
    const EqCurveStore* store;
    EqCurveKind kind;
    int size;
    // The curve at index, or null outside the table.
    const EqCurveData* at(int index) const {
        return index >= 0 && index < size ? store->curve(kind, index) : nullptr;
    }
};

// The tables of the store the engine uses.
EqCurveTable eqPeakCurves();
EqCurveTable eqPassCurves();
EqCurveTable eqShelfCurvesFamily1();
EqCurveTable eqShelfCurvesFamily0();
EqCurveTable eqNotchCurves();
EqCurveTable eqUnitPeakCurves();
// 1801 entries, 2^(k/600).
const float* eqExp2Table();
inline constexpr int kEqExp2TableSize = 1801;

// The entry of a curve at index: zero outside what is stored, and for a
// one-sided curve the value of index 0 below it.
SINT16 eqCurveEntry(const EqCurveData& curve, int index);
