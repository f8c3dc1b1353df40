/*
 * Checks the display text lists behind effect parameter values against a table of expected samples
 * and against simple formulas. Each table row ties one list to its expected length and to the text
 * at one position. The first test looks at just the sampled positions, while the second walks the
 * rows again to visit each entry of the listed arrays and then recomputes some texts from their
 * index. Both tests share the constant table and change nothing, so they can run in either order.
 * A list without a row gets neither the length check nor the search for null entries.
 */
#include "instrument/effects/EffectValueNames.h"
#include "instrument/model/ValueStrings.h"

#include <gtest/gtest.h>

#include <string>

using namespace CMA_tollan;

namespace {

// One expectation about one list. A list may have several rows, each repeating the length. The
// rows are filled by position, so the field order must match the argument order in AT; swapping
// two of the UINT32 fields would still compile.
struct Known {
    // The array's name as spelled in the source, used just to label failures.
    char const* list;
    // Points at the array's first element and carries no length, so reads must be bounded by size.
    char const* const* texts;
    // The count published beside the array, which is the value under test.
    UINT32 size;
    // The length written by hand in the row, kept apart from size so that a changed count shows up
    // as a mismatch.
    UINT32 expectedSize;
    // Zero-based position, so the last valid one in a list of 129 is 128.
    UINT32 index;
    char const* text;
};
// Builds a row from the array name alone, which needs a matching constant with the suffix Sum.
// AT(PanValueStrings, 129, 64, "C") becomes Known{"PanValueStrings", PanValueStrings.data(),
// PanValueStringsSum, 129, 64, "C"}.
#define AT(x, n, i, t) Known{#x, x.data(), x##Sum, n, i, t}

// Texts known from the instrument: the first, middle and last ones of each list.
const Known known[] = {
    AT(OffOnSwitchStrings, 2, 0, "off"), AT(OffOnSwitchStrings, 2, 1, "on"),
    AT(PanValueStrings, 129, 0, "L64"), AT(PanValueStrings, 129, 1, "L63"), AT(PanValueStrings, 129, 64, "C"),
    AT(PanValueStrings, 129, 127, "R63"), AT(PanValueStrings, 129, 128, "R64"),
    AT(Value64Strings, 129, 0, "-64"), AT(Value64Strings, 129, 63, "-1"), AT(Value64Strings, 129, 64, "+0"),
    AT(Value64Strings, 129, 128, "+64"),
    AT(ValuePlus1Strings, 128, 0, "1"), AT(ValuePlus1Strings, 128, 64, "65"), AT(ValuePlus1Strings, 128, 127, "128"),
    AT(ValueDivision10Strings, 256, 0, "0.0"), AT(ValueDivision10Strings, 256, 128, "12.8"),
    AT(ValueDivision10Strings, 256, 255, "25.5"),
    AT(PercentStrings, 201, 0, "0%"), AT(PercentStrings, 201, 100, "100%"), AT(PercentStrings, 201, 200, "200%"),
    AT(PercentOffset100Strings, 201, 0, "-100%"), AT(PercentOffset100Strings, 201, 100, "+0%"),
    AT(PercentOffset100Strings, 201, 200, "+100%"),
    AT(InsertionConnectTypeStrings, 4, 1, "ins A \\ B"), AT(InsertionConnectTypeStrings, 4, 3, "ins L"),
    AT(effectDataAssignTable1, 128, 1, "0.04Hz"), AT(effectDataAssignTable1, 128, 64, "2.69Hz"),
    AT(effectDataAssignTable1, 128, 127, "39.7Hz"),
    AT(effectDataAssignTable2, 128, 2, "0.2ms"), AT(effectDataAssignTable2, 128, 64, "6.4ms"),
    AT(effectDataAssignTable2, 128, 126, "48.4ms"),
    AT(effectDataAssignTable3, 61, 0, "20Hz"), AT(effectDataAssignTable3, 61, 4, "32Hz"),
    AT(effectDataAssignTable3, 61, 30, "630Hz"), AT(effectDataAssignTable3, 61, 60, "20.0kHz"),
    AT(effectDataAssignTable4, 70, 0, "0.3s"), AT(effectDataAssignTable4, 70, 35, "3.8s"),
    AT(effectDataAssignTable4, 70, 69, "30.0s"),
    AT(effectDataAssignTable5, 128, 1, "1.7ms"), AT(effectDataAssignTable5, 128, 64, "100.8ms"),
    AT(effectDataAssignTable5, 128, 127, "200.0ms"),
    AT(effectDataAssignTable6, 128, 2, "0.4"), AT(effectDataAssignTable6, 128, 64, "10.1"),
    AT(effectDataAssignTable7, 128, 64, "201.6ms"), AT(effectDataAssignTable7, 128, 126, "396.9ms"),
    AT(effectDataAssignTable8, 30, 0, "1ms"), AT(effectDataAssignTable8, 30, 29, "200ms"),
    AT(effectDataAssignTable9, 24, 23, "3000ms"), AT(effectDataAssignTable10, 8, 7, "20.0"),
    AT(effectDataAssignTable11, 105, 52, "14.2m"), AT(effectDataAssignTable11, 105, 104, "30.2m"),
    AT(effectDataAssignTable13, 128, 0, "44.1kHz"), AT(effectDataAssignTable13, 128, 64, "678.5Hz"),
    AT(effectDataAssignTable13, 128, 127, "344.5Hz"),
    AT(effectDataAssignTable14, 30, 0, "32nd/3"), AT(effectDataAssignTable14, 30, 29, "4thX16"),
    AT(effectDataAssignTable15, 56, 0, "-@dB"), AT(effectDataAssignTable15, 56, 1, "-60dB"),
    AT(effectDataAssignTable15, 56, 28, "-9dB"), AT(effectDataAssignTable15, 56, 55, "+18dB"),
    AT(effectDataAssignTable17, 128, 64, "112ms"), AT(effectDataAssignTable18, 128, 127, "2171ms"),
    AT(effectDataAssignTable19, 128, 126, "4.73kHz"), AT(effectDataAssignTable20, 140, 70, "6.35ms"),
    AT(effectDataAssignTable21, 17, 8, "0"), AT(effectDataAssignTable22, 236, 118, "0.789Hz"),
    AT(effectDataAssignTable22, 236, 235, "10.00Hz"), AT(effectDataAssignTable23, 253, 126, "1.030Hz"),
    AT(effectDataAssignTable24, 255, 127, "1.430Hz"), AT(effectDataAssignTable24, 255, 253, "19.51Hz"),
    AT(effectDataAssignTable25, 70, 69, "18.0s"), AT(effectDataAssignTable26, 70, 68, "8.0s"),
    AT(effectDataAssignTable28, 201, 0, "-@dB"), AT(effectDataAssignTable28, 201, 1, "-138.0dB"),
    AT(effectDataAssignTable28, 201, 100, "-18.06dB"), AT(effectDataAssignTable28, 201, 200, "0.00dB"),
    AT(effectDataAssignTable29, 201, 100, "8.927ms"), AT(effectDataAssignTable30, 201, 200, "544.22ms"),
    AT(effectDataAssignTable31, 137, 68, "800Hz"), AT(effectDataAssignTable31, 137, 136, "40.0kHz"),
    AT(effectDataAssignTable32, 61, 30, "2.83"), AT(effectDataAssignTable32, 61, 60, "16.00"),
    AT(effectDataAssignTableCompress, 128, 0, "-127dB"), AT(effectDataAssignTableCompress, 128, 64, "-63dB"),
    AT(effectDataAssignTableCompress, 128, 127, "0dB"),
    AT(effectDataAssignTableDWBalance, 129, 1, "D63>W"), AT(effectDataAssignTableDWBalance, 129, 64, "D=W"),
    AT(effectDataAssignTableDWBalance, 129, 127, "D<W63"),
    AT(effectDataAssignTableDetune, 129, 64, "0cent"), AT(effectDataAssignTableDetune, 129, 128, "+64cent"),
    AT(effectDataAssignTableERBalance, 129, 0, "E64>R"), AT(effectDataAssignTableERBalance, 129, 64, "E=R"),
    AT(effectDataAssignTableGain, 129, 0, "-64dB"), AT(effectDataAssignTableGain, 129, 64, "0dB"),
    AT(effectDataAssignTableGain, 129, 127, "+63dB"),
    AT(effectDataAssignTableLfoPhaseDifference, 128, 0, "-192deg"),
    AT(effectDataAssignTableLfoPhaseDifference, 128, 64, "0deg"),
    AT(effectDataAssignTableLfoPhaseDifference, 128, 127, "+189deg"),
    AT(effectDataAssignTableLoFiOutputGain, 43, 21, "+15dB"), AT(effectDataAssignTableLoFiOutputGain, 43, 42, "+36dB"),
    AT(effectDataAssignTableMicLRAngle, 128, 64, "192deg"), AT(effectDataAssignTableMicLRAngle, 128, 127, "381deg"),
    AT(effectDataAssignTableOutput, 128, 0, "-32.0dB"), AT(effectDataAssignTableOutput, 128, 64, "0.0dB"),
    AT(effectDataAssignTableOutput, 128, 127, "+31.5dB"),
    AT(effectDataAssignTableOverdrive, 128, 1, "+0.5dB"), AT(effectDataAssignTableOverdrive, 128, 64, "+32.0dB"),
    AT(effectDataAssignTableResonance, 128, 0, "-16"), AT(effectDataAssignTableResonance, 128, 64, "+48"),
    AT(effectDataAssignTableResonance, 128, 127, "+111"),
    AT(effectDataAssignTableResonanceOffset, 128, 64, "0.0"), AT(effectDataAssignTableResonanceOffset, 128, 127, "+31.5"),
    AT(effectDataAssignTableRotorHornBalance, 129, 64, "R=H"), AT(effectDataAssignTableRotorHornBalance, 129, 128, "R<H64"),
    AT(effectDataAssignTableTimeMs, 129, 0, "-64ms"), AT(effectDataAssignTableTimeMs, 129, 64, "0ms"),
    AT(effectDataAssignTableQrt500EqGain, 361, 0, "-18.0dB"), AT(effectDataAssignTableQrt500EqGain, 361, 180, "0.0dB"),
    AT(effectDataAssignTableQrt500EqGain, 361, 360, "+18.0dB"),
    AT(effectDataAssignTableVocoHPFCutoffFrequency, 61, 0, "---"),
    AT(effectDataAssignTableVocoHPFCutoffFrequency, 61, 26, "---"),
    AT(effectDataAssignTableVocoHPFCutoffFrequency, 61, 27, "thru"),
    AT(effectDataAssignTableVocoHPFCutoffFrequency, 61, 28, "500Hz"),
    AT(effectDataAssignTableVocoHPFCutoffFrequency, 61, 30, "630Hz"),
    AT(effectDataAssignTableVocoHPFCutoffFrequency, 61, 58, "16.0kHz"),
    AT(effectDataAssignTableVocoHPFCutoffFrequency, 61, 60, "---"),
    AT(effectDataAssignTableFBHiDampOfstR, 21, 0, "-10.0"), AT(effectDataAssignTableFBHiDampOfstR, 21, 20, "10.0"),
    AT(effectDataAssignTablePresence, 21, 0, "-10"), AT(effectDataAssignTablePresence, 21, 11, "+1"),
    AT(effectDataAssignTableStage, 6, 5, "16"), AT(effectDataAssignTableWahType, 4, 3, "Bass"),
    AT(effectDataAssignTableAmpType, 7, 5, "hi Gain"), AT(effectDataAssignTableDistortionDevice, 5, 1, "vin_tube"),
};
#undef AT

} // namespace

TEST(EffectValueNames, KnownTextsAndLengths) {
    for (Known const& k : known) {
        // Many rows run through the same assertions, so the trace adds the list and position to a
        // failure, for example "PanValueStrings at 64".
        SCOPED_TRACE(std::string(k.list) + " at " + std::to_string(k.index));
        // A wrong length is recorded without stopping, so the text is still compared.
        EXPECT_EQ(k.size, k.expectedSize);
        // Must come before the read below: a failed ASSERT leaves the test at once, which prevents
        // indexing past the published count but also skips the remaining rows.
        ASSERT_LT(k.index, k.size);
        // Compares characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(k.texts[k.index], k.text);
    }
}

// The null search has to run first. The later loops turn entries into strings or compare them with
// strings, which is undefined for a null pointer, and ASSERT_NE ends the test before they are
// reached.
TEST(EffectValueNames, ListsHaveNoGapsAndRuleListsFollowTheirRule) {
    // Lists with several rows are walked once per row, which repeats work but does not alter the
    // result.
    for (Known const& k : known)
        for (UINT32 i = 0; i < k.size; ++i) ASSERT_NE(k.texts[i], nullptr) << k.list << " " << i;
    for (UINT32 p = 0; p < Value64StringsSum; ++p) {
        // The cast comes before the subtraction because unsigned arithmetic would wrap for
        // positions below 64.
        int v = int(p) - 64;
        // to_string supplies the minus sign itself, so just zero and above need a prefix: position
        // 0 gives "-64", 64 gives "+0" and 128 gives "+64".
        std::string expected = (v < 0 ? "" : "+") + std::to_string(v);
        EXPECT_EQ(Value64Strings[p], expected);
    }
    // The position counts tenths: 128 splits into 12 and 8 and gives "12.8", while 7 keeps its
    // leading zero as "0.7".
    for (UINT32 p = 0; p < ValueDivision10StringsSum; ++p)
        EXPECT_EQ(ValueDivision10Strings[p], std::to_string(p / 10) + "." + std::to_string(p % 10));
    // Samples every seventh entry for its unit. With 361 entries the last one visited is 357; the
    // final entry, 360, is compared in full through its table row.
    for (UINT32 p = 0; p < effectDataAssignTableQrt500EqGainSum; p += 7) {
        std::string t = effectDataAssignTableQrt500EqGain[p];
        // Needs a text of at least two characters, since a shorter one makes the unsigned start
        // position wrap and substr throw. "-18.0dB" has seven, so the tail starts at 5.
        EXPECT_EQ(t.substr(t.size() - 2), "dB");
    }
}
