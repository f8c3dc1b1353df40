/*
 * Builds at compile time the 18 spec rows of the master EQ block and the texts for its gains,
 * frequencies and shapes. Each row joins a range and a starting value to a pointer into one of the
 * text tables. A row's position is the parameter's index, and MasterEqNode reaches the low band's
 * frequency and shape by the fixed positions 1 and 3, so the order of the rows has to hold.
 */
#include "instrument/model/MasterEqParamSpecs.h"

#include "instrument/model/ValueStrings.h"
#include "instrument/model/VoiceTextTables.h"

namespace CMA_tollan {

namespace tt = texttable;

namespace {

// Value 64 reads as zero. The gain rows below allow 52 to 76, which is -12 to +12 dB, while the
// table itself covers 0 to 128.
constexpr auto gainText = tt::make<129, 6>([](UINT32 p, tt::Writer<6>& w) {
    w.signedNumber(static_cast<SINT32>(p) - 64).put("dB");
});

// Value count maximum - minimum + 1, centre at the minimum.
constexpr ParamSpecEntry8 row(char const* name, UINT8 minimum, UINT8 maximum, UINT8 initial,
                              char const* const* names) {
    return {name, static_cast<UINT32>(maximum) - minimum + 1, maximum, minimum, minimum, initial, names};
}

} // namespace

constexpr std::array<char const*, MEqGainStringsSum> MEqGainStrings = tt::pointers<gainText>();
// Indexed by the stored value from 0: 4 is 32Hz, 10 is 63Hz, 40 is 2.0kHz. An entry inserted in
// the middle would shift every later value and the limits in the rows below.
constexpr std::array<char const*, MEqFrequencyStringsSum> MEqFrequencyStrings = {
    "Thru",   "22Hz",   "25Hz",   "28Hz",   "32Hz",   "36Hz",   "40Hz",   "45Hz",   "50Hz",   "56Hz",   "63Hz",
    "70Hz",   "80Hz",   "90Hz",   "100Hz",  "110Hz",  "125Hz",  "140Hz",  "160Hz",  "180Hz",  "200Hz",  "225Hz",
    "250Hz",  "280Hz",  "315Hz",  "355Hz",  "400Hz",  "450Hz",  "500Hz",  "560Hz",  "630Hz",  "700Hz",  "800Hz",
    "900Hz",  "1.0kHz", "1.1kHz", "1.2kHz", "1.4kHz", "1.6kHz", "1.8kHz", "2.0kHz", "2.2kHz", "2.5kHz", "2.8kHz",
    "3.2kHz", "3.6kHz", "4.0kHz", "4.5kHz", "5.0kHz", "5.6kHz", "6.3kHz", "7.0kHz", "8.0kHz", "9.0kHz", "10kHz",
    "11kHz",  "12kHz",  "14kHz",  "16kHz",  "18kHz",  "Thru",   ""};
constexpr std::array<char const*, MEqShapeStringsSum> MEqShapeStrings = {"shelv", "peak"};

// Limits are stored values, not units: EQ Low Frequency 4 to 40 runs from 32Hz to 2.0kHz and
// starts at 12, which is 80Hz. EQ Low-Mid Shape has equal limits, so its count is 1 - 1 + 1 = 1
// and "peak" is its one choice.
constexpr ParamSpecEntry8 masterEqParam8Spec[masterEqParam8SpecSum] = {
    row("EQ Low Gain", 52, 76, 64, MEqGainStrings.data()),
    row("EQ Low Frequency", 4, 40, 12, MEqFrequencyStrings.data()),
    row("EQ Low Q", 1, 120, 7, ValueDivision10Strings.data()),
    row("EQ Low Shape", 0, 1, 0, MEqShapeStrings.data()),
    row("EQ Low-Mid Gain", 52, 76, 64, MEqGainStrings.data()),
    row("EQ Low-Mid Frequency", 14, 54, 20, MEqFrequencyStrings.data()),
    row("EQ Low-Mid Q", 1, 120, 7, ValueDivision10Strings.data()),
    row("EQ Low-Mid Shape", 1, 1, 1, MEqShapeStrings.data()),
    row("EQ Mid Gain", 52, 76, 64, MEqGainStrings.data()),
    row("EQ Mid Frequency", 14, 54, 28, MEqFrequencyStrings.data()),
    row("EQ Mid Q", 1, 120, 7, ValueDivision10Strings.data()),
    row("EQ High-Mid Gain", 52, 76, 64, MEqGainStrings.data()),
    row("EQ High-Mid Frequency", 14, 54, 44, MEqFrequencyStrings.data()),
    row("EQ High-Mid Q", 1, 120, 7, ValueDivision10Strings.data()),
    row("EQ High Gain", 52, 76, 64, MEqGainStrings.data()),
    row("EQ High Frequency", 28, 58, 52, MEqFrequencyStrings.data()),
    row("EQ High Q", 1, 120, 7, ValueDivision10Strings.data()),
    row("EQ High Shape", 0, 1, 0, MEqShapeStrings.data()),
};

} // namespace CMA_tollan
