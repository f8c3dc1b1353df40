/*
 * Pins values that the editor's shell code shares: the add-on's class id, the parameter base
 * address table, compare and overlay colours, fixed texts and the shortcut text for context menus.
 * The class id and table size are checked while compiling, so a mismatch stops the build. The rest
 * are plain tests with no fixture or common state, so they can run in any order.
 */
#include "ParameterBaseAddresses.h"
#include "addons/maineditor/shell/MainEditorConstants.h"
#include "addons/maineditor/shell/SharedPageConstants.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

// Built at compile time: nothing of these needs a running application.
static_assert(kMainEditorAddOnClassId.Data1 == 0x95304B36u);
// With Data1 this pins the two ends of the id; a change in the bytes between passes here.
static_assert(kMainEditorAddOnClassId.Data4[7] == 0x2B);
// Also keeps index 99, the last row sampled below, inside the table.
static_assert(kParameterBaseAddresses.size() == 100);

TEST(ParameterBaseAddresses, TableHoldsTheKnownRows)
{
    struct Row {
        int index;
        ParameterBaseAddress address;
    };
    const Row rows[] = {
        {0, {0x00, 0x00, 0x00}},  {1, {0x00, 0x00, 0x27}},  {11, {0x40, 0x30, 0x45}}, {12, {0x46, 0x30, 0x45}},
        {13, {0x64, 0x00, 0x00}}, {14, {0x64, 0x01, 0x00}}, {30, {0x70, 0x07, 0x00}}, {31, {0x00, 0x00, 0x21}},
        {48, {0x00, 0x41, 0x00}}, {49, {0x00, 0x30, 0x00}}, {65, {0x70, 0x00, 0x07}}, {76, {0x00, 0x05, 0x0B}},
        {79, {0x00, 0x60, 0x00}}, {82, {0x61, 0x00, 0x00}}, {92, {0x71, 0x07, 0x00}}, {93, {0x71, 0x09, 0x00}},
        {99, {0x71, 0x28, 0x00}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(kParameterBaseAddresses[row.index], row.address);
    }
}

TEST(ParameterBaseAddresses, NoAddressRepeatsAndEveryByteIsADataByte)
{
    // The tuple keeps byte positions apart: 00 00 27 and 00 27 00 would count as two addresses.
    // insert() gives false in second for a repeat.
    std::set<std::tuple<int, int, int>> seen;
    for (const ParameterBaseAddress& address : kParameterBaseAddresses) {
        EXPECT_TRUE(seen.insert({address.high, address.middle, address.low}).second)
            << int(address.high) << " " << int(address.middle) << " " << int(address.low);
        EXPECT_LT(address.high, 0x80); // system-exclusive data bytes
        EXPECT_LT(address.middle, 0x80);
        EXPECT_LT(address.low, 0x80);
    }
}

TEST(SharedPageConstants, CompareCoversTintNothingAndTheMarksDifferInRedAndGreen)
{
    // The covers tint nothing: the stored values read at full contrast.
    EXPECT_EQ(kColorMixingCompareCover.alpha(), 0);
    EXPECT_EQ(kColorVoiceCompareCover.alpha(), 0);
    // Red and green must both differ; a difference in one channel alone fails.
    EXPECT_NE(kColorMixingCompareMark.red(), kColorVoiceCompareMark.red());
    EXPECT_NE(kColorMixingCompareMark.green(), kColorVoiceCompareMark.green());
    EXPECT_EQ(kColorMixingCompareMark.alpha(), 255);
    EXPECT_EQ(kColorVoiceCompareMark.alpha(), 255);
    EXPECT_EQ(kColorCopyHighlight, QColor(51, 254, 255, 255));
    EXPECT_EQ(kLibraryPopupRect, QRect(12, 31, 476, 461));
}

TEST(SharedPageConstants, ContextMenuShortcutsShowDeleteAsBackspace)
{
    struct Case {
        const char* shortcut;
        const char* shown;
    };
    const Case cases[] = {
        {"Ctrl+Delete", "Ctrl+Backspace"},
        {"Delete", "Backspace"},
        {"Ctrl+C", "Ctrl+C"},
        {"delete", "delete"}, // case-sensitive
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortcut);
        EXPECT_EQ(contextMenuShortcutText(QString::fromLatin1(c.shortcut)), QString::fromLatin1(c.shown));
    }
    EXPECT_TRUE(kDeleteKeyPattern().isValid());
    // Two calls must return the same object, so the pattern isn't built anew per call.
    EXPECT_EQ(&kDeleteKeyPattern(), &kDeleteKeyPattern());
}

TEST(MainEditorConstants, TextsAndManualName)
{
    EXPECT_EQ(kNamePrefix + kProductWord, QStringLiteral("SM_TOLLAN"));
    EXPECT_EQ(kMixingCompareText, QStringLiteral("Mixing Compare"));
    EXPECT_EQ(kVoiceCompareText, QStringLiteral("Voice Compare"));
    EXPECT_EQ(kCommandKeyName, QStringLiteral("Ctrl"));
    // Both overlays have one colour and differ in alpha: 153/255 is 60 percent, 51/255 is 20
    // percent.
    EXPECT_EQ(kColorLockOverlay, QColor(54, 181, 186, 153));
    EXPECT_EQ(kColorWaitOverlay, QColor(54, 181, 186, 51));
}

} // namespace
