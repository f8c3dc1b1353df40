// Matrix menus: the back-end's item list and marks, filling from the storage,
// choosing through the panel, the pop-up anchor and the two looks.
#include "addons/effects/toolkit/ZMatrixMenu.h"

#include "addons/effects/toolkit/ZBitmap.h"
#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZView.h"
#include "addons/effects/toolkit/tests/PanelTestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace panel_test;

namespace {

// The null entry ends the list. Four names divide the range 0 to 1 into steps of 0.25.
const char* const kFourNames[] = {"Off", "Slow", "Mid", "Fast", nullptr};

// The buffer is one byte larger than the length passed, because getItemText may write a terminator
// at position length itself.
std::string itemText(ZMatrixMenuImp& imp, SINT32 index) {
    char text[256] = {};
    imp.getItemText(index, text, 255);
    return text;
}

// The list part of the back-end, without a pop-up.
class ListOnlyImp : public ZMatrixMenuImp {
public:
    // Both answers are plain refusals, just enough to create an object and test the list handling
    // on its own.
    bool popup(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) override { return false; }
    bool endPopup(bool) override { return false; }
};

TEST(ZMatrixMenuImpTest, InsertOutsideTheListAppends) {
    ListOnlyImp imp;
    EXPECT_TRUE(imp.addItem("a"));
    EXPECT_TRUE(imp.addItem("b"));
    EXPECT_TRUE(imp.insertItem(-1, "minus"));
    EXPECT_TRUE(imp.insertItem(imp.getItemCount() + 5, "beyond"));
    EXPECT_TRUE(imp.insertItem(imp.getItemCount(), "count"));
    // Index 1 lies inside the list, so the item goes in front of "b". The three inserts above had
    // indices of -1, the count and beyond it, and each was appended.
    EXPECT_TRUE(imp.insertItem(1, "before b"));
    ASSERT_EQ(imp.getItemCount(), 6);
    const char* expected[] = {"a", "before b", "b", "minus", "beyond", "count"};
    for (SINT32 i = 0; i < 6; ++i)
        EXPECT_EQ(itemText(imp, i), expected[i]) << i;
    // New items are unchecked and enabled.
    EXPECT_FALSE(imp.isItemChecked(3));
    EXPECT_TRUE(imp.isItemEnabled(3));
}

TEST(ZMatrixMenuImpTest, ItemTextsAreCutAndTerminated) {
    ListOnlyImp imp;
    const std::string longText(300, 'x');
    // Exactly 255 characters is the longest text an item keeps. The 300 characters of the next
    // item are cut to that, and a null text becomes an empty item.
    imp.addItem(std::string(255, 'y').c_str());
    imp.addItem(longText.c_str());
    imp.addItem(nullptr);

    char out[300];
    // Filling with a visible character shows which bytes the call writes, the terminator included.
    std::fill(std::begin(out), std::end(out), '#');
    EXPECT_TRUE(imp.getItemText(0, out, 10));
    // Ten characters are copied and the terminator follows at position 10, so the buffer needs
    // eleven bytes for a length of 10.
    EXPECT_EQ(std::string(out), std::string(10, 'y'));

    EXPECT_EQ(itemText(imp, 1), std::string(255, 'x'));
    EXPECT_EQ(itemText(imp, 2), "");

    EXPECT_TRUE(imp.setItemText(2, longText.c_str()));
    EXPECT_EQ(itemText(imp, 2).size(), 255u);

    // A shorter text is terminated where it ends, and at position length.
    imp.setItemText(0, "abc");
    std::fill(std::begin(out), std::end(out), '#');
    EXPECT_TRUE(imp.getItemText(0, out, 8));
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(out[8], '\0');
}

TEST(ZMatrixMenuImpTest, BadIndicesNeverFailLoudly) {
    ListOnlyImp imp;
    imp.addItem("a");
    imp.addItem("b");
    char out[16] = "keep";
    // With two items these are the index just below the list, the one just past it and one far
    // away.
    for (SINT32 bad : {-1, 2, 99}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(imp.removeItem(bad));
        EXPECT_FALSE(imp.setItemText(bad, "z"));
        EXPECT_FALSE(imp.getItemText(bad, out, 15));
        EXPECT_STREQ(out, "keep");
        imp.setItemChecked(bad, true);
        imp.setItemEnabled(bad, false);
        EXPECT_FALSE(imp.isItemChecked(bad));
        EXPECT_FALSE(imp.isItemEnabled(bad));
        // A bad index does not keep the previous selection but sets it to -1, which is why the two
        // calls for the selected text fail as well.
        imp.setSelectedIndex(bad);
        EXPECT_EQ(imp.getSelectedIndex(), -1);
        EXPECT_FALSE(imp.setSelectedItemText("z"));
        EXPECT_FALSE(imp.getSelectedItemText(out, 15));
    }
    EXPECT_EQ(imp.getItemCount(), 2);
    EXPECT_FALSE(imp.isItemChecked(0));
    EXPECT_TRUE(imp.isItemEnabled(1));
}

TEST(ZMatrixMenuImpTest, MarksAndSelection) {
    ListOnlyImp imp;
    for (const char* name : {"a", "b", "c"})
        imp.addItem(name);
    imp.setAllItemsChecked(true);
    EXPECT_TRUE(imp.isItemChecked(0) && imp.isItemChecked(1) && imp.isItemChecked(2));
    imp.checkOnlyItem(1);
    EXPECT_FALSE(imp.isItemChecked(0));
    EXPECT_TRUE(imp.isItemChecked(1));
    EXPECT_FALSE(imp.isItemChecked(2));
    // No item matches -1, so this leaves the whole list unchecked.
    imp.checkOnlyItem(-1);
    EXPECT_FALSE(imp.isItemChecked(1));
    imp.setAllItemsEnabled(false);
    imp.setItemEnabled(2, true);
    EXPECT_FALSE(imp.isItemEnabled(0));
    EXPECT_TRUE(imp.isItemEnabled(2));

    imp.setSelectedIndex(2);
    EXPECT_TRUE(imp.setSelectedItemText("renamed"));
    char out[16] = {};
    EXPECT_TRUE(imp.getSelectedItemText(out, 15));
    EXPECT_STREQ(out, "renamed");
    EXPECT_TRUE(imp.removeAllItems());
    EXPECT_EQ(imp.getItemCount(), 0);
    EXPECT_EQ(imp.getPopupAlignment(), 4);
    EXPECT_EQ(imp.getLayoutHint(), 0);
}

class ZMatrixMenuTest : public ::testing::Test {
protected:
    ZMatrixMenuTest() : wrapper(log), panel(&wrapper) {
        storage.resize(1, 3);
        storage.setType(0, kParameterList);
        storage.setValueNames(0, kFourNames);
        storage.setValue(0, 0.6f);
        storage.setValue(1, 0.5f);
        wrapper.storage = &storage;
    }

    Log log;
    ZParameterStorageBase storage;
    FakeEditorWrapper wrapper;
    TestPanel panel;
    Input input;
};

TEST_F(ZMatrixMenuTest, FillsItsListFromTheStorageAndSelectsTheValue) {
    // The menu is not added to the panel, so the test owns it. After the tag 0 come the layout
    // hint 3 and the popup alignment 2.
    std::unique_ptr<ZMatrixMenu> menu(ZMatrixMenu::create(&panel, ZRect{0, 0, 40, 12}, 0, 3, 2));
    ASSERT_NE(menu->getImp(), nullptr);
    EXPECT_EQ(menu->getImp()->getControl(), menu.get());
    EXPECT_EQ(menu->getLayoutHint(), 3);
    EXPECT_EQ(menu->getPopupAlignment(), 2);

    // An item that is not from the storage shows that filling replaces the list rather than adding
    // to it; otherwise five items would be counted.
    menu->addItem("stale");
    menu->setStorage(&storage);
    ASSERT_EQ(menu->getItemCount(), 4);
    for (SINT32 k = 0; k < 4; ++k)
        EXPECT_EQ(itemText(*menu->getImp(), k), kFourNames[k]);
    EXPECT_FLOAT_EQ(menu->getStepWidth(), 0.25f);
    EXPECT_EQ(menu->getSelectedIndex(), 2);
    for (SINT32 k = 0; k < 4; ++k)
        EXPECT_EQ(menu->isItemChecked(k), k == 2) << k;

    // A request for another tag leaves the list alone.
    menu->removeItem(0);
    menu->updateFromStorage(1);
    EXPECT_EQ(menu->getItemCount(), 3);
}

TEST_F(ZMatrixMenuTest, SetValueSelectsAndChecksTheStep) {
    std::unique_ptr<ZMatrixMenu> menu(ZMatrixMenu::create(&panel, ZRect{0, 0, 40, 12}, 0, 0, 4));
    menu->setStorage(&storage);
    struct Row {
        float value;
        SINT32 index;
    };
    // The index is the value times four, rounded down: 0.26 gives 1.04 and so 1, 0.99 gives 3.96
    // and so 3. The value 1.0 gives 4, one past the end, and is held at 3.
    for (const Row& row : {Row{0.0f, 0}, Row{0.26f, 1}, Row{0.99f, 3}, Row{1.0f, 3}, Row{0.6f, 2}}) {
        menu->setValue(row.value);
        EXPECT_EQ(menu->getSelectedIndex(), row.index) << row.value;
        EXPECT_TRUE(menu->isItemChecked(row.index));
    }
}

TEST_F(ZMatrixMenuTest, ChoosingGoesThroughThePanelAndComesBack) {
    ZMatrixMenu* menu = nullptr;
    panel.build = [&](TestPanel& p) {
        menu = ZMatrixMenu::create(&p, ZRect{10, 10, 50, 22}, 0, 0, 4);
        p.addParameterControl(menu);
    };
    panel.open(ZPoint{0, 0});
    // The menu made its back-end through the wrapper while the panel opened, and the wrapper
    // remembers the latest one. The test uses it to play the part of the platform.
    FakeMatrixMenuImp* imp = wrapper.lastMenuImp;
    ASSERT_NE(imp, nullptr);
    log.clear();

    EXPECT_TRUE(panel.mouseDown(input.event, ZPoint{15, 15}, kButtonLeft, 0, 1000));
    EXPECT_EQ(panel.getPopupPane(), menu);
    EXPECT_TRUE(contains(log, "popup (15,15)"));

    // The platform ends the pop-up with the user's choice.
    imp->choice = 3;
    log.clear();
    EXPECT_TRUE(menu->handlePopupEnd(true));
    EXPECT_EQ(panel.getPopupPane(), nullptr);
    // Item 3 of four is sent as the middle of its step, (3 + 0.5) / 4 = 0.875. A value on the
    // boundary, such as 0.75, could slip into the neighbouring step through rounding.
    EXPECT_EQ(log, (Log{"endPopup accept", "change 0 0.875"}));
    EXPECT_FLOAT_EQ(menu->getValue(), 0.875f);
    EXPECT_EQ(menu->getSelectedIndex(), 3);
    EXPECT_TRUE(menu->isItemChecked(3));
    EXPECT_FALSE(menu->isItemChecked(2));

    // A cancelled pop-up changes nothing.
    log.clear();
    imp->choice = 0;
    // The call still answers true; the false passed in is what makes it ignore the choice and send
    // no change.
    EXPECT_TRUE(menu->handlePopupEnd(false));
    EXPECT_EQ(log, (Log{"endPopup cancel"}));
    EXPECT_FLOAT_EQ(menu->getValue(), 0.875f);
}

TEST_F(ZMatrixMenuTest, WithoutPopupOnThisPlatformThePressIsNotAChoice) {
    ZMatrixMenu* menu = nullptr;
    panel.build = [&](TestPanel& p) {
        menu = ZMatrixMenu::create(&p, ZRect{10, 10, 50, 22}, 0, 0, 4);
        p.addParameterControl(menu);
    };
    panel.open(ZPoint{0, 0});
    // The back-end reports that no pop-up opened, so the panel must not record the menu as its
    // popup pane or later input would be routed to it.
    wrapper.lastMenuImp->opens = false;
    panel.mouseDown(input.event, ZPoint{15, 15}, kButtonLeft, 0, 1000);
    EXPECT_EQ(panel.getPopupPane(), nullptr);
    EXPECT_EQ(menu->getSelectedIndex(), 2);
}

TEST_F(ZMatrixMenuTest, PopupAnchorFollowsTheAlignment) {
    ZView group(&panel, ZRect{100, 50, 300, 200});
    std::unique_ptr<ZMatrixMenu> menu(ZMatrixMenu::create(&panel, ZRect{10, 20, 50, 40}, 0, 0, 4));
    group.addChild(menu.get());
    struct Row {
        SINT32 alignment;
        ZPoint anchor;
    };
    // In panel coordinates the menu covers (110,70) to (150,90): its own rectangle moved by the
    // group's corner (100,50). Alignments 1 to 6 pick the left, right or centre at the top or
    // bottom. Other values fall back to the mouse point, (7,13) moved to (107,63).
    const Row rows[] = {
        {1, {110, 70}}, {2, {110, 90}}, {3, {150, 70}}, {4, {150, 90}},
        {5, {130, 70}}, {6, {130, 90}}, {0, {107, 63}}, {7, {107, 63}},
    };
    for (const Row& row : rows) {
        menu->setPopupAlignment(row.alignment);
        ZPoint anchor;
        menu->getImp()->getPopupPosition(ZPoint{7, 13}, anchor);
        EXPECT_EQ(anchor, row.anchor) << "alignment " << row.alignment;
    }
    // The hit rectangle is what counts.
    menu->setActiveRect(ZRect{2, 2, 10, 10});
    menu->setPopupAlignment(4);
    ZPoint anchor;
    menu->getImp()->getPopupPosition(ZPoint{}, anchor);
    // The active rectangle counts from the menu's own corner. Its lower right (10,10) plus the
    // menu at (10,20) and the group at (100,50) gives (120,80).
    EXPECT_EQ(anchor, (ZPoint{120, 80}));
    // The unique_ptr owns the menu, so the group has to let go of it before either is destroyed.
    group.removeChild(menu.get());
}

TEST_F(ZMatrixMenuTest, WithoutBackEndTheListIsEmpty) {
    wrapper.makeMenus = false;
    std::unique_ptr<ZMatrixMenu> menu(ZMatrixMenu::create(&panel, ZRect{0, 0, 40, 12}, 0, 1, 1));
    EXPECT_EQ(menu->getImp(), nullptr);
    menu->setStorage(&storage);
    EXPECT_EQ(menu->getItemCount(), 0);
    EXPECT_EQ(menu->getSelectedIndex(), -1);
    EXPECT_FALSE(menu->addItem("a"));
    // The value does not depend on the list: it is read from the storage even when there are no
    // items to select.
    EXPECT_FLOAT_EQ(menu->getValue(), 0.6f);
}

TEST_F(ZMatrixMenuTest, DrawMenuShowsTheValueTextOrTheSelectedItem) {
    std::unique_ptr<ZDrawMatrixMenu> named(
        ZDrawMatrixMenu::create(&panel, ZRect{0, 0, 40, 12}, 0, ZColour{255, 255, 255}, ZColour{10, 20, 30},
                                kAlignHCentre | kAlignVCentre, 0, 0, 0, 4));
    named->setStorage(&storage);
    char text[256] = {};
    named->displayText(text, 255);
    EXPECT_STREQ(text, "Mid");

    // A tag outside the storage shows the selected item.
    std::unique_ptr<ZDrawMatrixMenu> plain(ZDrawMatrixMenu::create(
        &panel, ZRect{0, 20, 40, 32}, 7, ZColour{0, 0, 0}, ZColour{0, 0, 0}, 1, 0, 0, 0, 4));
    plain->setStorage(&storage);
    plain->addItem("first");
    plain->addItem("second");
    plain->displayText(text, 255);
    // Nothing is selected yet. The buffer still held "Mid", so the empty result shows that the
    // text is really written.
    EXPECT_STREQ(text, "");
    plain->setSelectedIndex(1);
    plain->displayText(text, 3);
    // The length limits the characters copied, here three of "second".
    EXPECT_STREQ(text, "sec");

    Log surface;
    toolkit_test::RecordingCanvasImp imp(surface, "s");
    ZOnscreenCanvas canvas(&imp);
    named->draw(canvas, 0);
    EXPECT_TRUE(contains(surface, "s: colour 10,20,30"));
    EXPECT_TRUE(contains(surface, "s: fillRect (0,0,40,12)"));
    // The 18 is the sum of the two alignment flags passed to create.
    EXPECT_TRUE(contains(surface, "s: text 'Mid' (0,0,40,12) 18"));
}

TEST_F(ZMatrixMenuTest, AnimMenuDrawsTheSelectedFrameAndFrameZeroForNone) {
    ZBitmap strip(std::make_unique<toolkit_test::FakeBitmapImp>(170, 20, 60), 170);
    // The strip is 60 high and holds four frames of 15 each.
    std::unique_ptr<ZAnimMatrixMenu> menu(
        ZAnimMatrixMenu::create(&panel, ZRect{5, 5, 25, 20}, 9, &strip, 4, 15, ZPoint{0, 0}, 0, 4));
    menu->addItem("a");
    menu->addItem("b");
    menu->addItem("c");
    Log surface;
    toolkit_test::RecordingCanvasImp imp(surface, "s");
    ZOnscreenCanvas canvas(&imp);

    ASSERT_EQ(menu->getSelectedIndex(), -1);
    menu->draw(canvas, 0);
    // With the selection at -1 the offset must not become -15, so the first frame is drawn
    // instead.
    EXPECT_TRUE(contains(surface, "s: bitmap 170 (5,5,25,20) (0,0)"));

    surface.clear();
    menu->setSelectedIndex(2);
    menu->draw(canvas, 0);
    // Frame 2 begins at 2 * 15 = 30 in the strip.
    EXPECT_TRUE(contains(surface, "s: bitmap 170 (5,5,25,20) (0,30)"));
}

TEST_F(ZMatrixMenuTest, RangeChangeOnTheInstrumentRebuildsTheList) {
    ZMatrixMenu* menu = nullptr;
    panel.build = [&](TestPanel& p) {
        menu = ZMatrixMenu::create(&p, ZRect{10, 10, 50, 22}, 0, 0, 4);
        p.addParameterControl(menu);
    };
    panel.open(ZPoint{0, 0});
    ASSERT_EQ(menu->getItemCount(), 4);

    const char* const twoNames[] = {"Mono", "Stereo", nullptr};
    storage.setValueNames(0, twoNames);
    storage.setValue(0, 0.8f);
    SINT32 index = 0;
    // Changing the names does not rebuild the menu by itself; the notification with the
    // parameter's index does.
    EXPECT_TRUE(panel.notify(12, &index));
    ASSERT_EQ(menu->getItemCount(), 2);
    EXPECT_EQ(itemText(*menu->getImp(), 1), "Stereo");
    // With two names 0.8 * 2 = 1.6 selects index 1. The index 2 selected before no longer exists
    // in the shorter list.
    EXPECT_EQ(menu->getSelectedIndex(), 1);
    EXPECT_TRUE(menu->isItemChecked(1));
    EXPECT_FALSE(menu->isItemChecked(0));
}

} // namespace
