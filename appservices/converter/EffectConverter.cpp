/*
 * Turns an effect type and its 16 parameters into another type and block, using a lookup table and
 * nine rewriting methods. getConvertionInfomation finds the table row, and its result feeds both
 * convertType, which overwrites the two type bytes, and convertParameters, which rewrites the
 * block in place by the row's method number. The rewriting functions take no block argument:
 * convertParameters first installs block and template list in per-thread pointers, and they read
 * and store through those. The lookup has to succeed before the other two steps, since a failed
 * one fills in nothing.
 */
#include "appservices/converter/EffectConverter.h"

#include "appservices/converter/EffectParamConv.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Sibling effect type -> this instrument's type and parameter method. Types
// without a counterpart become 0/0.
constexpr ConvEffTypeRow_tollan sConvEffType[] = {
    {1, 0, 1, 2, 0},      {1, 1, 1, 2, 0},      {1, 16, 1, 18, 0},    {1, 17, 1, 18, 0},
    {1, 18, 1, 18, 0},    {1, 32, 1, 48, 0},    {1, 33, 1, 48, 0},    {1, 48, 1, 32, 1},
    {1, 64, 1, 64, 0},    {1, 65, 1, 64, 0},    {1, 66, 1, 64, 0},    {1, 67, 1, 64, 0},
    {1, 2, 1, 1, 0},      {1, 19, 1, 17, 0},    {1, 49, 1, 32, 0},    {1, 8, 1, 0, 0},
    {1, 9, 1, 0, 0},      {1, 24, 1, 16, 0},    {1, 25, 1, 16, 0},    {1, 56, 1, 32, 1},

    {2, 0, 2, 80, 0},     {2, 16, 2, 64, 0},    {2, 24, 2, 72, 0},    {2, 32, 0, 0, 0},
    {2, 48, 2, 0, 0},     {2, 64, 2, 48, 0},    {2, 72, 2, 48, 1},    {2, 80, 2, 32, 0},
    {2, 88, 2, 40, 0},    {2, 96, 2, 16, 0},

    {3, 0, 13, 80, 0},    {3, 1, 13, 80, 0},    {3, 16, 0, 0, 0},     {3, 32, 0, 0, 0},

    {4, 0, 0, 0, 0},      {4, 1, 0, 0, 0},      {4, 2, 0, 0, 0},

    {5, 0, 3, 16, 2},     {5, 1, 3, 16, 2},     {5, 2, 3, 16, 2},     {5, 8, 3, 16, 2},
    {5, 9, 3, 0, 2},      {5, 16, 3, 32, 0},    {5, 17, 3, 32, 0},    {5, 18, 3, 32, 0},
    {5, 24, 3, 32, 0},    {5, 32, 3, 48, 0},    {5, 48, 3, 64, 0},

    {6, 0, 4, 16, 1},     {6, 1, 4, 16, 1},     {6, 8, 4, 16, 1},     {6, 16, 4, 16, 0},
    {6, 32, 4, 0, 0},     {6, 33, 4, 0, 0},     {6, 34, 4, 0, 0},     {6, 80, 4, 32, 0},
    {6, 96, 4, 48, 0},

    {7, 0, 5, 0, 1},      {7, 8, 5, 0, 1},      {7, 32, 5, 16, 0},    {7, 33, 5, 16, 0},
    {7, 48, 5, 0, 0},     {7, 49, 5, 0, 0},     {7, 80, 5, 32, 0},    {7, 96, 5, 48, 0},

    {8, 0, 6, 16, 0},     {8, 16, 6, 0, 1},     {8, 17, 6, 0, 0},     {8, 80, 6, 32, 1},
    {8, 81, 6, 32, 1},    {8, 82, 6, 32, 1},    {8, 83, 6, 32, 1},    {8, 96, 6, 32, 1},
    {8, 97, 6, 32, 1},    {8, 98, 6, 32, 1},    {8, 99, 6, 32, 1},    {8, 112, 6, 32, 1},
    {8, 113, 6, 32, 1},   {8, 114, 6, 32, 0},

    {9, 0, 7, 32, 6},     {9, 1, 7, 32, 0},     {9, 16, 7, 32, 0},    {9, 32, 7, 32, 6},
    {9, 48, 7, 32, 7},    {9, 49, 7, 16, 0},    {9, 64, 7, 48, 8},    {9, 65, 7, 48, 8},

    {10, 0, 8, 16, 0},    {10, 32, 0, 0, 0},    {10, 64, 7, 48, 9},   {10, 65, 7, 48, 9},
    {10, 80, 8, 32, 1},   {10, 81, 8, 32, 1},

    {11, 0, 13, 64, 1},   {11, 1, 13, 64, 3},

    {12, 0, 10, 0, 1},    {12, 1, 10, 0, 1},    {12, 2, 10, 0, 1},    {12, 32, 10, 0, 0},
    {12, 33, 10, 0, 0},   {12, 16, 10, 16, 1},  {12, 17, 10, 16, 1},  {12, 18, 10, 16, 1},
    {12, 48, 10, 16, 0},  {12, 49, 10, 16, 0},  {12, 64, 10, 16, 1},  {12, 65, 10, 16, 1},

    {13, 0, 11, 0, 0},    {13, 16, 0, 0, 0},    {13, 32, 11, 16, 0},  {13, 48, 0, 0, 0},
    {13, 80, 11, 32, 0},

    {14, 0, 0, 0, 0},     {14, 16, 12, 48, 0},  {14, 32, 12, 96, 0},  {14, 48, 0, 0, 0},
    {14, 64, 12, 64, 0},  {14, 80, 12, 80, 0},

    {15, 0, 13, 0, 4},    {15, 1, 13, 0, 5},    {15, 16, 13, 16, 0},  {15, 32, 0, 0, 0},
    {15, 48, 0, 0, 0},    {15, 64, 13, 32, 0},  {15, 80, 0, 0, 0},    {15, 96, 13, 48, 0},
    {15, 112, 12, 0, 0},  {15, 113, 12, 16, 0}, {15, 120, 12, 32, 0},
};
// A row mapping to 0/0 still converts with success, while a type without a row makes the lookup
// answer OutOfRange.
static_assert(std::size(sConvEffType) == 129);

// The lookup returns the first row that matches, so a second row with the same source pair would
// never take effect. Comparing each row with those after it covers every pair once, at compile
// time.
constexpr bool convEffTypeKeysUnique() {
    for (std::size_t i = 0; i < std::size(sConvEffType); ++i) {
        for (std::size_t j = i + 1; j < std::size(sConvEffType); ++j) {
            if (sConvEffType[i].sourceMsb == sConvEffType[j].sourceMsb &&
                sConvEffType[i].sourceLsb == sConvEffType[j].sourceLsb) {
                return false;
            }
        }
    }
    return true;
}
static_assert(convEffTypeKeysUnique());

// The type numbers are narrowed to UINT8 when a row is handed out, and the bound of 0x7F keeps
// that lossless. A method above 9 would reach the default branch of convertParameters and leave
// the parameters as they were without an error.
constexpr bool convEffTypeRowsInRange() {
    for (auto const& row : sConvEffType) {
        if (row.sourceMsb > 0x7F || row.sourceLsb > 0x7F || row.newMsb > 0x7F || row.newLsb > 0x7F ||
            row.method > 9) {
            return false;
        }
    }
    return true;
}
static_assert(convEffTypeRowsInRange());

// EQ display texts; a trailing k means thousands.
constexpr std::string_view disp_fc[] = {
    "20",   "22",   "25",   "28",   "32",   "36",   "40",   "45",   "50",    "56",    "63",
    "70",   "80",   "90",   "100",  "110",  "125",  "140",  "160",  "180",   "200",   "225",
    "250",  "280",  "315",  "355",  "400",  "450",  "500",  "560",  "630",   "700",   "800",
    "900",  "1.0k", "1.1k", "1.2k", "1.4k", "1.6k", "1.8k", "2.0k", "2.2k",  "2.5k",  "2.8k",
    "3.2k", "3.6k", "4.0k", "4.5k", "5.0k", "5.6k", "6.3k", "7.0k", "8.0k",  "9.0k",  "10.0k",
    "11.0k", "12.0k", "14.0k", "16.0k", "18.0k", "20.0k",
};
static_assert(std::size(disp_fc) == 61);

constexpr std::string_view disp_veq_freq[] = {
    "16.0",  "17.0",  "18.0",  "19.0",  "20.0",  "21.2",  "22.4",  "23.6",  "25.0",  "26.5",  "28.0",
    "30.0",  "31.5",  "33.5",  "35.5",  "37.5",  "40.0",  "42.5",  "45.0",  "47.5",  "50.0",  "53.0",
    "56.0",  "60.0",  "63.0",  "67.0",  "71.0",  "75.0",  "80.0",  "85.0",  "90.0",  "95.0",  "100",
    "106",   "112",   "118",   "125",   "132",   "140",   "150",   "160",   "170",   "180",   "190",
    "200",   "212",   "224",   "236",   "250",   "265",   "280",   "300",   "315",   "335",   "355",
    "375",   "400",   "425",   "450",   "475",   "500",   "530",   "560",   "600",   "630",   "670",
    "710",   "750",   "800",   "850",   "900",   "950",   "1.00k", "1.06k", "1.12k", "1.18k", "1.25k",
    "1.32k", "1.40k", "1.50k", "1.60k", "1.70k", "1.80k", "1.90k", "2.00k", "2.12k", "2.24k", "2.36k",
    "2.50k", "2.65k", "2.80k", "3.00k", "3.15k", "3.35k", "3.55k", "3.75k", "4.00k", "4.25k", "4.50k",
    "4.75k", "5.00k", "5.30k", "5.60k", "6.00k", "6.30k", "6.70k", "7.10k", "7.50k", "8.00k", "8.50k",
    "9.00k", "9.50k", "10.0k", "10.6k", "11.2k", "11.8k", "12.5k", "13.2k", "14.0k", "15.0k", "16.0k",
    "17.0k", "18.0k", "19.0k", "20.0k", "21.2k", "22.4k", "23.6k", "25.0k", "26.5k", "28.0k", "30.0k",
    "31.5k", "33.5k", "35.5k", "37.5k", "40.0k",
};
// Positions in this table, 0 to 136, are what the frequency conversion stores. Inserting or
// removing a text shifts the indexes after it and changes what converted blocks contain.
static_assert(std::size(disp_veq_freq) == 137);

constexpr std::string_view tb_veq_q[] = {
    "0.50",  "0.53",  "0.56",  "0.59",  "0.63",  "0.67",  "0.71",  "0.75",  "0.79",  "0.84",  "0.89",
    "0.94",  "1.00",  "1.06",  "1.12",  "1.19",  "1.26",  "1.33",  "1.41",  "1.50",  "1.59",  "1.68",
    "1.78",  "1.89",  "2.00",  "2.12",  "2.24",  "2.38",  "2.52",  "2.67",  "2.83",  "3.00",  "3.17",
    "3.36",  "3.56",  "3.78",  "4.00",  "4.24",  "4.49",  "4.76",  "5.04",  "5.34",  "5.66",  "5.99",
    "6.35",  "6.73",  "7.13",  "7.55",  "8.00",  "8.48",  "8.98",  "9.51",  "10.08", "10.68", "11.31",
    "11.99", "12.70", "13.45", "14.25", "15.10", "16.00",
};
static_assert(std::size(tb_veq_q) == 61);

// A display text as an exact number of thousandths (so that "the nearest entry"
// has exact ties); -1 for a text that is not a number.
constexpr SINT32 displayThousandths(std::string_view text) {
    // Whole and fraction are kept apart until the end: "1.06k" gives whole 1, fraction 60 and unit
    // 1000, so (1000 + 60) * 1000 = 1060000.
    SINT32 whole = 0;
    SINT32 fraction = 0;
    SINT32 fractionScale = 1000;
    SINT32 unit = 1;
    bool afterPoint = false;
    bool anyDigit = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        if (c == 'k' && i + 1 == text.size() && anyDigit) {
            unit = 1000;
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (afterPoint) {
                // The scale goes 100, 10, 1 for three decimals. A fourth has no thousandth to hold
                // it, so the text is refused rather than rounded.
                if (fractionScale == 1) {
                    return -1;
                }
                fractionScale /= 10;
                fraction += (c - '0') * fractionScale;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else {
            return -1;
        }
    }
    return anyDigit ? (whole * 1000 + fraction) * unit : -1;
}

template <std::size_t N>
constexpr std::array<SINT32, N> thousandthsOf(std::string_view const (&texts)[N]) {
    std::array<SINT32, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        values[i] = displayThousandths(texts[i]);
    }
    return values;
}

template <std::size_t N>
constexpr bool strictlyIncreasing(std::array<SINT32, N> const& values) {
    // Testing just the first value for a negative is enough: a -1 from an unreadable text further
    // on is not above its predecessor and fails the loop.
    if (values[0] < 0) {
        return false;
    }
    for (std::size_t i = 1; i < N; ++i) {
        if (values[i] <= values[i - 1]) {
            return false;
        }
    }
    return true;
}

constexpr auto kSiblingFreq = thousandthsOf(disp_fc);
constexpr auto kFreq = thousandthsOf(disp_veq_freq);
constexpr auto kQ = thousandthsOf(tb_veq_q);
static_assert(strictlyIncreasing(kSiblingFreq) && strictlyIncreasing(kFreq) && strictlyIncreasing(kQ));

// Entries are tried in order; only a strictly nearer one replaces the best, so the
// first of equally near entries wins, and an exact match ends the search.
SINT16 nearestIndex(std::span<SINT32 const> table, SINT64 target) {
    auto distance = [target](SINT32 entry) {
        SINT64 const d = static_cast<SINT64>(entry) - target;
        return d < 0 ? -d : d;
    };
    std::size_t best = 0;
    SINT64 bestDistance = distance(table[0]);
    for (std::size_t i = 1; i < table.size() && bestDistance != 0; ++i) {
        // With a target of 5500 in the Q table, 5340 and 5660 are both 160 away. The later one is
        // not strictly nearer, so index 41 stays.
        SINT64 const d = distance(table[i]);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return static_cast<SINT16>(best);
}

SINT16 clampToShort(SINT32 v) {
    return static_cast<SINT16>(std::clamp<SINT32>(v, -32768, 32767));
}

// Percent of the 0-127 range, rounded.
SINT16 percentOf127(SINT16 v) {
    // Adding 0.5 and cutting off the fraction rounds non-negative values: 127 gives 100, 64 gives
    // 50.39 and so 50, 1 gives 0.79 and so 1. Values above 127 are not capped.
    double const percent = static_cast<double>(v) / 127.0 * 100.0 + 0.5;
    return static_cast<SINT16>(static_cast<SINT32>(percent));
}

constexpr int kParameterCount = 16;

// The block and template list of the conversion in progress on this thread: one
// pair per thread, so conversions on several threads never see each other's.
thread_local UINT8* fTargetParameterstollan = nullptr;
thread_local std::vector<unsigned short> const* fTemplateValueListtollan = nullptr;

bool parameterNumberValid(int n) {
    return n >= 1 && n <= kParameterCount;
}

// Installs block and list for one conversion and always uninstalls them, so that
// nothing keeps pointing at the caller's buffers afterwards.
class InstalledConversion {
public:
    InstalledConversion(UINT8* block, std::vector<unsigned short> const* list) {
        setup_EffectParamConvtollan(block, list);
    }
    // Clears the pointers instead of restoring earlier ones, so conversions on one thread must not
    // be nested: the outer one would go on without a block, reading 0 and storing nothing.
    ~InstalledConversion() { setup_EffectParamConvtollan(nullptr, nullptr); }
    InstalledConversion(InstalledConversion const&) = delete;
    InstalledConversion& operator=(InstalledConversion const&) = delete;
};

// Parameters are numbered from 1 here, while the block helpers count from 0;
// GetEffectParamValue_tollan makes the shift and ignores the two leading zeros.
SINT16 get(int n) {
    return GetEffectParamValue_tollan(0, 0, n);
}

void set(int n, SINT16 v) {
    SetEffectParamValue_tollan(0, 0, n, v);
}

void copyTemplate(int n) {
    CopyEffectParamTemplateNo1_tollan(0, 0, n);
}

} // namespace

SINT16 getPrmValuetollan(UINT8 const* block, int index) {
    if (block == nullptr || index < 0 || index >= kParameterCount) {
        return 0;
    }
    // The first byte counts in steps of 128: the pair 1 and 72 reads as 128 + 72 = 200.
    SINT32 const b0 = block[2 * index];
    SINT32 const b1 = block[2 * index + 1];
    return static_cast<SINT16>((b0 >> 1) * 256 + (b0 & 1) * 128 + b1);
}

void setPrmValuetollan(UINT8* block, int index, SINT16 value) {
    if (block == nullptr || index < 0 || index >= kParameterCount) {
        return;
    }
    // The inverse of the read: 200 gives 0 * 2 + 1 = 1 in the first byte and 200 & 0x7F = 72 in
    // the second. Values from 0 to 32767 read back unchanged.
    UINT32 const v = static_cast<UINT16>(value);
    block[2 * index] = static_cast<UINT8>(((v >> 8) * 2 + ((v >> 7) & 1)) & 0xFF);
    block[2 * index + 1] = static_cast<UINT8>(v & 0x7F);
}

void setPrmValueListtollan(UINT8* block, std::vector<unsigned short> const& list) {
    // A longer list is cut at 16 entries so that the block's 32 bytes are not overrun; a shorter
    // one leaves the later parameters alone.
    int const count = static_cast<int>(std::min<std::size_t>(list.size(), kParameterCount));
    for (int i = 0; i < count; ++i) {
        setPrmValuetollan(block, i, static_cast<SINT16>(list[i]));
    }
}

void setup_EffectParamConvtollan(UINT8* block, std::vector<unsigned short> const* list) {
    // Just the pointers are stored, so block and list must outlive the conversion.
    fTargetParameterstollan = block;
    fTemplateValueListtollan = list;
}

SINT16 GetEffectParamValue_tollan(int, int, int n) {
    if (!parameterNumberValid(n)) {
        return 0;
    }
    return getPrmValuetollan(fTargetParameterstollan, n - 1);
}

void SetEffectParamValue_tollan(int, int, int n, SINT16 v) {
    if (!parameterNumberValid(n)) {
        return;
    }
    setPrmValuetollan(fTargetParameterstollan, n - 1, v);
}

void CopyEffectParamTemplateNo1_tollan(int, int, int n) {
    // n is compared with the list size as a count: a list of 4 templates reaches parameters 1 to
    // 4.
    if (!parameterNumberValid(n) || fTemplateValueListtollan == nullptr ||
        static_cast<std::size_t>(n) > fTemplateValueListtollan->size()) {
        return;
    }
    SetEffectParamValue_tollan(0, 0, n, static_cast<SINT16>((*fTemplateValueListtollan)[n - 1]));
}

SINT16 ConvertParam_EQ_Freq_tollan(SINT16 v) {
    // The 0 for an input off the table is itself a valid index, that of 16.0. An input of 1 means
    // 22, or 22000 thousandths; 22.4 at index 6 is nearer than 21.2, so the answer is 6.
    if (v < 0 || v >= static_cast<SINT16>(kSiblingFreq.size())) {
        return 0;
    }
    return nearestIndex(kFreq, kSiblingFreq[v]);
}

SINT16 ConvertParam_EQ_Gain_tollan(SINT16 v) {
    // Exact in single precision for every 16-bit input, so integer arithmetic.
    return clampToShort((static_cast<SINT32>(v) - 64) * 10 + 180);
}

SINT16 ConvertParam_EQ_Q_tollan(SINT16 v) {
    // v tenths = v * 100 thousandths.
    return nearestIndex(kQ, static_cast<SINT64>(v) * 100);
}

void ConvEffectParam_Chorus_tollan(int, int) {
    // Parameters 2, 3 and 4 move up by one. They are read before the first store because the block
    // is rewritten in place: moving them one at a time from 2 upwards would spread old 2 over 3, 4
    // and 5. Place 2 then takes its template, and 1 and 6 to 16 stay as they are.
    SINT16 const p2 = get(2);
    SINT16 const p3 = get(3);
    SINT16 const p4 = get(4);
    set(3, p2);
    set(4, p3);
    set(5, p4);
    copyTemplate(2);
}

void ConvEffectParam_Pitch2_Chorus_tollan(int, int) {
    // Old 2 and 3 change places, which needs both read beforehand; old 4 goes to 6 and old 5 to 4.
    // Place 5 can take its template because its old value has been read by then.
    SINT16 const p2 = get(2);
    SINT16 const p3 = get(3);
    SINT16 const p4 = get(4);
    SINT16 const p5 = get(5);
    set(3, p2);
    set(2, p3);
    set(6, p4);
    set(4, p5);
    for (int n : {5, 7, 8}) {
        copyTemplate(n);
    }
}

void ConvEffectParam_Band3Eq_tollan(int, int) {
    // Old 6 and 1 become frequency and gain in 1 and 2; old 2, 3 and 4 become frequency, gain and
    // Q in 7, 8 and 6; old 7 and 5 become frequency and gain in 12 and 13. The other places up to
    // 14 take templates, and 15 and 16 stay untouched.
    SINT16 const p1 = get(1);
    SINT16 const p2 = get(2);
    SINT16 const p3 = get(3);
    SINT16 const p4 = get(4);
    SINT16 const p5 = get(5);
    SINT16 const p6 = get(6);
    SINT16 const p7 = get(7);
    set(1, ConvertParam_EQ_Freq_tollan(p6));
    set(2, ConvertParam_EQ_Gain_tollan(p1));
    set(6, ConvertParam_EQ_Q_tollan(p4));
    set(7, ConvertParam_EQ_Freq_tollan(p2));
    set(8, ConvertParam_EQ_Gain_tollan(p3));
    set(12, ConvertParam_EQ_Freq_tollan(p7));
    set(13, ConvertParam_EQ_Gain_tollan(p5));
    for (int n : {3, 4, 5, 9, 10, 11, 14}) {
        copyTemplate(n);
    }
}

void ConvEffectParam_Band2Eq_tollan(int, int) {
    // The two bands go to 1, 2 and 12, 13, and the rest up to 14 comes from the templates. If the
    // list held two entries, 3 and 4 would keep their old contents.
    SINT16 const p1 = get(1);
    SINT16 const p2 = get(2);
    SINT16 const p3 = get(3);
    SINT16 const p4 = get(4);
    set(1, ConvertParam_EQ_Freq_tollan(p1));
    set(2, ConvertParam_EQ_Gain_tollan(p2));
    set(12, ConvertParam_EQ_Freq_tollan(p3));
    set(13, ConvertParam_EQ_Gain_tollan(p4));
    for (int n = 3; n <= 11; ++n) {
        copyTemplate(n);
    }
    copyTemplate(14);
}

void ConvEffectParam_CompDist1_tollan(int, int) {
    // Each value returns to its own place, which stores its byte pair again in the form
    // setPrmValuetollan gives. 6 and 16 are not touched, and 15 becomes 0 rather than its
    // template.
    for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11}) {
        set(n, get(n));
    }
    set(15, 0);
    for (int n : {12, 13, 14}) {
        copyTemplate(n);
    }
}

void ConvEffectParam_CompDist2_tollan(int, int) {
    // Old 3 and 4 move to 4 and 5, while 1, 10 and 11 keep their places. 6 and 16 are not written.
    SINT16 const p1 = get(1);
    SINT16 const p3 = get(3);
    SINT16 const p4 = get(4);
    SINT16 const p10 = get(10);
    SINT16 const p11 = get(11);
    set(1, p1);
    set(4, p3);
    set(5, p4);
    set(10, p10);
    set(11, p11);
    set(15, 0);
    for (int n : {2, 3, 7, 8, 9, 12, 13, 14}) {
        copyTemplate(n);
    }
}

void ConvEffectParam_CompDistDelay1_tollan(int, int) {
    // Old 1 to 4 move to 6 to 9 and old 6 goes to 1 as a percentage, so 6 must be read before old
    // 1 lands on it. 14 to 16 are not written.
    SINT16 const p1 = get(1);
    SINT16 const p2 = get(2);
    SINT16 const p3 = get(3);
    SINT16 const p4 = get(4);
    SINT16 const p6 = get(6);
    SINT16 const p10 = get(10);
    set(1, percentOf127(p6));
    set(6, p1);
    set(7, p2);
    set(8, p3);
    set(9, p4);
    set(10, p10);
    for (int n : {2, 3, 4, 5, 11, 12, 13}) {
        copyTemplate(n);
    }
}

void ConvEffectParam_CompDistDelay2_tollan(int, int) {
    // Old 1 is spread over 6, 7 and 8, and old 2 follows in 9. Old 4 becomes the percentage in 1,
    // where 127 turns into 100.
    SINT16 const p1 = get(1);
    SINT16 const p2 = get(2);
    SINT16 const p4 = get(4);
    SINT16 const p10 = get(10);
    SINT16 const p13 = get(13);
    set(1, percentOf127(p4));
    set(6, p1);
    set(7, p1);
    set(8, p1);
    set(9, p2);
    set(10, p10);
    set(13, p13);
    for (int n : {2, 3, 4, 5, 11, 12}) {
        copyTemplate(n);
    }
}

namespace ContSrv_tollan {

_ContSrvResult EffectConverter::getConvertionInfomation(ConvertionInfomation& out, UINT8 sourceMsb,
                                                        UINT8 sourceLsb) {
    // For example, 5/0 finds the row {5, 0, 3, 16, 2} and yields type 3/16 with method 2.
    ConvEffTypeRow_tollan const* row = findConvEffTypeRow_tollan(sConvEffType, sourceMsb, sourceLsb);
    if (row == nullptr) {
        return ContSrvResult_OutOfRange;
    }
    out.msb = static_cast<UINT8>(row->newMsb);
    out.lsb = static_cast<UINT8>(row->newLsb);
    out.method = row->method;
    return ContSrvResult_Success;
}

_ContSrvResult EffectConverter::convertType(UINT8* msb, UINT8* lsb, ConvertionInfomation const& info) {
    // Both pointers are checked before either is written, so a failure does not leave half a type
    // behind.
    if (msb == nullptr || lsb == nullptr) {
        return ContSrvResult_OutOfRange;
    }
    *msb = info.msb;
    *lsb = info.lsb;
    return ContSrvResult_Success;
}

_ContSrvResult EffectConverter::convertParameters(UINT8* block, std::vector<unsigned short> const& templates,
                                                  UINT16 method) {
    if (block == nullptr) {
        return ContSrvResult_OutOfRange;
    }
    // Must live until the function returns: methods 2 to 9 find block and templates through the
    // installed pointers, and the destructor removes them on the way out.
    InstalledConversion const installed(block, &templates);
    switch (method) {
    case 1:
        setPrmValueListtollan(block, templates);
        break;
    case 2:
        ConvEffectParam_Chorus_tollan(0, 0);
        break;
    case 3:
        ConvEffectParam_Pitch2_Chorus_tollan(0, 0);
        break;
    case 4:
        ConvEffectParam_Band3Eq_tollan(0, 0);
        break;
    case 5:
        ConvEffectParam_Band2Eq_tollan(0, 0);
        break;
    case 6:
        ConvEffectParam_CompDist1_tollan(0, 0);
        break;
    case 7:
        ConvEffectParam_CompDist2_tollan(0, 0);
        break;
    case 8:
        ConvEffectParam_CompDistDelay1_tollan(0, 0);
        break;
    case 9:
        ConvEffectParam_CompDistDelay2_tollan(0, 0);
        break;
    default:
        // 0 and unknown methods keep the parameters.
        break;
    }
    return ContSrvResult_Success;
}

} // namespace ContSrv_tollan
