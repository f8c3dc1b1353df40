/*
 * Builds the shared lists of display texts at compile time, so that a parameter value can serve
 * directly as the index of its name. For each numeric list a small function writes one text per
 * index into a private block, and tt::pointers turns that block into the public array of text
 * pointers. The two lists of plain words are written out directly.
 */
#include "instrument/model/ValueStrings.h"

#include "instrument/model/VoiceTextTables.h"

namespace CMA_tollan {

namespace tt = texttable;

namespace {

// "L64" ... "L1", "C", "R1" ... "R64".
constexpr auto sharedPanText = tt::make<129, 4>([](UINT32 p, tt::Writer<4>& w) {
    // p is unsigned, so each side subtracts the smaller number from the larger. Index 1 gives
    // "L63" and index 127 gives "R63".
    if (p < 64)
        w.put('L').number(64 - p);
    else if (p == 64)
        w.put('C');
    else
        w.put('R').number(p - 64);
});
// "-64" ... "+0" ... "+64".
constexpr auto sharedValue64Text =
    tt::make<129, 4>([](UINT32 p, tt::Writer<4>& w) { w.signedNumber(static_cast<SINT32>(p) - 64); });
// Index 0 gives "1" and index 127 gives "128".
constexpr auto sharedValuePlus1Text = tt::make<128, 4>([](UINT32 p, tt::Writer<4>& w) { w.number(p + 1); });
// Tenths: "0.0" ... "25.5".
constexpr auto sharedDivision10Text =
    tt::make<256, 5>([](UINT32 p, tt::Writer<5>& w) { w.fixed(static_cast<SINT32>(p), 1, false); });
// The longest text, "200%", has four characters, one fewer than the width of 5.
constexpr auto sharedPercentText = tt::make<201, 5>([](UINT32 p, tt::Writer<5>& w) { w.number(p).put('%'); });
// "-100%" ... "+0%" ... "+100%".
constexpr auto sharedPercentOffset100Text = tt::make<201, 6>(
    [](UINT32 p, tt::Writer<6>& w) { w.signedNumber(static_cast<SINT32>(p) - 100).put('%'); });

} // namespace

// The earlier extern declaration in the header gives these constexpr arrays external linkage;
// without it they would be private to this source file.
constexpr std::array<char const*, OffOnSwitchStringsSum> OffOnSwitchStrings = {"off", "on"};
constexpr std::array<char const*, PanValueStringsSum> PanValueStrings = tt::pointers<sharedPanText>();
constexpr std::array<char const*, Value64StringsSum> Value64Strings = tt::pointers<sharedValue64Text>();
constexpr std::array<char const*, ValuePlus1StringsSum> ValuePlus1Strings =
    tt::pointers<sharedValuePlus1Text>();
constexpr std::array<char const*, ValueDivision10StringsSum> ValueDivision10Strings =
    tt::pointers<sharedDivision10Text>();
constexpr std::array<char const*, PercentStringsSum> PercentStrings = tt::pointers<sharedPercentText>();
constexpr std::array<char const*, PercentOffset100StringsSum> PercentOffset100Strings =
    tt::pointers<sharedPercentOffset100Text>();
constexpr std::array<char const*, InsertionConnectTypeStringsSum> InsertionConnectTypeStrings = {
    "parallel", "ins A \\ B", "ins B \\ A", "ins L"};

} // namespace CMA_tollan
