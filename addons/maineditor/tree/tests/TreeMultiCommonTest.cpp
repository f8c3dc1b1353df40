// The multi-common tree: its form, the pages it makes and shows, the multi and
// voice layouts, keys, pictures, edit marks and view state, on the program's
// shared editor core and main editor window.
#include "LibraryTestCore.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "addons/maineditor/effectmulti/MultiCommonControllerAssign.h"
#include "addons/maineditor/effectmulti/MultiCommonEffect.h"
#include "addons/maineditor/effectmulti/MultiCommonMasterFXEQ.h"
#include "addons/maineditor/effectmulti/MultiCommonMicroTuning.h"
#include "addons/maineditor/effectmulti/MultiCommonMultiName.h"
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/tree/TreeADvNET.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "addons/maineditor/tree/TreeMultiCommon.h"
#include "addons/maineditor/tree/TreePart.h"
#include "framework/memapi/SimpleNotifier.h"
#include "widgets/NameEditor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListWidget>

#include <vector>

namespace tree_multi_common_test {

using namespace library_test;
using library_test::eventsUntil;
using library_test::settle;

namespace {

// Drives the multi-common tree through the shared main window and checks the tree, the window's
// current page and the core against one another. SetUp() brings the window to the multi-common
// level; a test then clicks entries, switches the mode with setVoiceMode() or restores a view
// state, runs pending events with settle() and compares shownPage() with tree->page(). A view
// state is four words: group, global page, multi page and effect selection, in that order. The
// window outlives a test, so TearDown() resets mode and compare, while tests that set a menu
// runner or an edit mark clear it themselves.
class TreeMultiCommonTest : public LibraryTest {
protected:
    // The final assertion is the precondition of the tests: they click entries and expect the
    // window to follow, which needs this tree, and not the part or audio-input tree, to be the
    // shown one.
    void SetUp() override
    {
        LibraryTest::SetUp();
        frame = Access::treeAndInfo(window());
        tree = frame->multiCommonTree();
        ASSERT_NE(tree, nullptr);
        Access::editScreen(window()) = true;
        Access::closeLibraryPopup(window());
        window().selectPartTab(true);
        window().selectMultiCommon(true);
        settle();
        ASSERT_TRUE(tree->isShown());
    }
    // Voice mode is left first, so that the part selected afterwards is selected in multi mode.
    // The next test's SetUp() does not reset the mode itself and relies on this.
    void TearDown() override
    {
        setVoiceMode(false);
        frame->compareMode(false);
        window().selectPartTab(true);
        window().selectMultiPart(0, true);
        window().edit(nullptr);
        LibraryTest::TearDown();
    }
    // The window keeps a flag of its own and the frame is told separately, so both are set here.
    // The flag goes first, which lets whatever the frame triggers already read the new mode from
    // the window.
    void setVoiceMode(bool voice)
    {
        Access::voiceMode(window()) = voice;
        frame->voiceMode(voice);
        settle();
    }
    // Read from the window and not from the tree, so that comparing it with tree->page() or
    // tree->currentPage() checks that the tree's choice really arrived in the window.
    QWidget* shownPage() { return Access::currentPage(window()).data(); }

    TreeAndInfo* frame = nullptr;
    TreeMultiCommon* tree = nullptr;
};

} // namespace

TEST_F(TreeMultiCommonTest, TheFormAndItsPlaceInTheFrame)
{
    EXPECT_EQ(tree->objectName(), QStringLiteral("TreeMultiCommon"));
    EXPECT_EQ(tree->parentWidget(), frame);
    EXPECT_EQ(tree->pos(), QPoint(0, 31));
    EXPECT_EQ(tree->size(), QSize(203, 419));
    // Geometry is relative to a widget's own parent, which is why tabs and entries start at x 0.
    // An entry is 17 high and its group 51, so three rows fit: y 0, 17 and 34. Controller assign
    // at 17 is row 1 of the global group and multi name at 34 is row 2 of the multi group, the
    // same numbers the view state uses.
    const std::pair<QWidget*, QRect> places[] = {
        {tree->selectGlobalSettingsMultiCommon, QRect(23, 44, 28, 135)},
        {tree->selectGlobalSettings, QRect(0, 0, 28, 13)},
        {tree->selectMultiCommon, QRect(0, 122, 28, 13)},
        {tree->selectVoiceMode, QRect(23, 44, 28, 13)},
        {tree->treeGlobalSettingsSelect, QRect(64, 43, 139, 51)},
        {tree->selectGlobalSettingsControllerAssign, QRect(0, 17, 139, 17)},
        {tree->treeMultiCommonSelect, QRect(64, 165, 139, 51)},
        {tree->selectMultiCommonMultiName, QRect(0, 34, 139, 17)},
    };
    for (const auto& [widget, place] : places) {
        SCOPED_TRACE(widget->objectName().toStdString());
        EXPECT_EQ(widget->geometry(), place);
    }
    EXPECT_FALSE(tree->isHidden());
    EXPECT_TRUE(frame->partTree()->isHidden());
    EXPECT_TRUE(frame->audioInputTree()->isHidden());
    EXPECT_TRUE(frame->findChildren<QListWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
    // Multi mode: both tabs, no voice-mode tab, the global master entry hidden.
    EXPECT_FALSE(tree->selectGlobalSettingsMultiCommon->isHidden());
    // The voice-mode tab has the same top left corner, (23, 44), as the pair of multi-mode tabs,
    // so one of the two has to be hidden whenever the other is shown.
    EXPECT_TRUE(tree->selectVoiceMode->isHidden());
    EXPECT_TRUE(tree->selectGlobalSettingsMasterFXEQ->isHidden());
    EXPECT_EQ(tree->radioButtons().size(), 8);
    for (QAbstractButton* button : tree->radioButtons())
        EXPECT_EQ(button->property("nSubImages").toInt(), 2) << button->objectName().toStdString();
    EXPECT_EQ(caption_state::report(*tree, "TreeMultiCommon"), "");
}

TEST_F(TreeMultiCommonTest, EachEntryShowsItsPageAndTheMasterPageIsOne)
{
    // One entry, the page slot it should open and the class expected there. The global master
    // entry is not in the table because it is hidden in multi mode; it is tried after the loop.
    struct Case {
        CRadioButton_tollan* entry;
        TreeMultiCommon::Page page;
        const char* className;
    };
    const Case cases[] = {
        {tree->selectGlobalSettingsControllerAssign, TreeMultiCommon::ControllerAssignPage,
         "MultiCommonControllerAssign"},
        {tree->selectGlobalSettingsMicroTuning, TreeMultiCommon::MicroTuningPage, "MultiCommonMicroTuning"},
        {tree->selectMultiCommonEffect, TreeMultiCommon::EffectPage, "MultiCommonEffect"},
        {tree->selectMultiCommonMasterFXEQ, TreeMultiCommon::MasterPage, "MultiCommonMasterFXEQ"},
        {tree->selectMultiCommonMultiName, TreeMultiCommon::MultiNamePage, "MultiCommonMultiName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        c.entry->click();
        settle();
        // The page is asked for after the click, since showing an entry is what brings its page
        // into being. The null check comes first because the lines below use the pointer.
        ASSERT_NE(tree->page(c.page), nullptr);
        EXPECT_EQ(shownPage(), tree->page(c.page));
        EXPECT_STREQ(shownPage()->metaObject()->className(), c.className);
        EXPECT_EQ(tree->page(c.page)->memAPI(), &core());
    }
    // The voice mode's global master entry shows the multi group's page object.
    CEditor* master = tree->page(TreeMultiCommon::MasterPage);
    // The pointer was taken in multi mode, so the comparison after the switch proves that one
    // object serves both entries. A second master page would have the right class and still fail
    // here.
    setVoiceMode(true);
    tree->selectGlobalSettingsMasterFXEQ->click();
    settle();
    EXPECT_EQ(shownPage(), master);
    EXPECT_EQ(tree->group(), 0);
    // The tree counts the page under the entry that was clicked: row 0 of the global group,
    // although the page was first opened from the multi group.
    EXPECT_EQ(tree->globalPage(), 0);
}

TEST_F(TreeMultiCommonTest, TheGlobalTabInMultiModeMovesTheMasterCheckToControllerAssign)
{
    tree->selectMultiCommonEffect->click();
    settle();
    // Sets up by hand a state that a click cannot produce in multi mode: the hidden master entry
    // is marked and the visible controller entry is not. Without the correction tested here, the
    // global tab would lead to an entry the user cannot see.
    tree->selectGlobalSettingsMasterFXEQ->setChecked(true);
    tree->selectGlobalSettingsControllerAssign->setChecked(false);
    tree->selectGlobalSettings->click();
    settle();
    EXPECT_FALSE(tree->selectGlobalSettingsMasterFXEQ->isChecked());
    EXPECT_TRUE(tree->selectGlobalSettingsControllerAssign->isChecked());
    EXPECT_EQ(shownPage(), tree->page(TreeMultiCommon::ControllerAssignPage));
    EXPECT_EQ(tree->group(), 0);
    // Global page 1 is controller assign; page 0 is the master row, which multi mode hides.
    EXPECT_EQ(tree->globalPage(), 1);
}

TEST_F(TreeMultiCommonTest, RestoringGlobalPage0ChecksControllerInMultiAndMasterInVoiceMode)
{
    // The same record is restored in both modes. Its global page 0 names the master row, which
    // multi mode hides, so there the tree has to fall back to controller assign, while voice mode
    // can take the word as it stands.
    for (const bool voice : {false, true}) {
        SCOPED_TRACE(voice ? "voice" : "multi");
        setVoiceMode(voice);
        // Starting from micro tuning, the third row, makes either outcome a real change; if the
        // restore did nothing, the checks below would fail in both modes.
        tree->selectGlobalSettingsMicroTuning->click();
        settle();
        const SINT32 words[4] = {0, 0, 0, 2};
        tree->restoreViewState(words);
        settle();
        EXPECT_EQ(tree->selectGlobalSettingsControllerAssign->isChecked(), !voice);
        EXPECT_EQ(tree->selectGlobalSettingsMasterFXEQ->isChecked(), voice);
        EXPECT_EQ(shownPage(), tree->page(voice ? TreeMultiCommon::MasterPage
                                                : TreeMultiCommon::ControllerAssignPage));
    }
}

TEST_F(TreeMultiCommonTest, VoiceModeShowsTheGlobalGroupAlone)
{
    // Starts on a page of the multi group, which voice mode takes away. The tree therefore cannot
    // keep its selection and has to choose again in the global group.
    tree->selectMultiCommonMultiName->click();
    settle();
    setVoiceMode(true);
    EXPECT_FALSE(tree->selectVoiceMode->isHidden());
    EXPECT_TRUE(tree->selectGlobalSettingsMultiCommon->isHidden());
    EXPECT_TRUE(tree->treeMultiCommonSelect->isHidden());
    EXPECT_FALSE(tree->selectGlobalSettingsMasterFXEQ->isHidden());
    // The master entry joins the exclusive global entries while it is visible. In multi mode it is
    // taken out again, as the last check of this test shows.
    EXPECT_TRUE(tree->selectGlobalSettingsMasterFXEQ->autoExclusive());
    EXPECT_EQ(tree->backgroundPixmap().toImage(),
              QPixmap(QStringLiteral(":/img/center/nbqe_bak_inf_voi_global.png")).toImage());
    // The re-selection lands in the global group.
    EXPECT_EQ(tree->group(), 0);
    EXPECT_EQ(shownPage(), tree->currentPage());
    // Which global page comes up is left open, since it depends on the entry marked there before;
    // the test asks that it is the tree's current page and not the old multi one.
    EXPECT_NE(tree->currentPage(), tree->page(TreeMultiCommon::MultiNamePage));
    // Back in multi mode: the multi background and layout.
    setVoiceMode(false);
    EXPECT_EQ(tree->backgroundPixmap().toImage(),
              QPixmap(QStringLiteral(":/img/center/nbqe_bak_inf_mul_global.png")).toImage());
    EXPECT_TRUE(tree->selectVoiceMode->isHidden());
    EXPECT_FALSE(tree->treeMultiCommonSelect->isHidden());
    EXPECT_FALSE(tree->selectGlobalSettingsMasterFXEQ->autoExclusive());
}

TEST_F(TreeMultiCommonTest, TheThirdEditMarkStaysHiddenInVoiceMode)
{
    tree->selectGlobalSettingsControllerAssign->click();
    settle();
    writeNamed("FEkEditFlag/kMulti", 0, 1);
    CEditor* page = tree->currentPage();
    ASSERT_NE(page, nullptr);
    // isVisible() also needs the page and its parents to be visible, so this is checked on the
    // page the window shows now.
    EXPECT_TRUE(page->indicator3()->isVisible());
    setVoiceMode(true);
    // The page is fetched again because the mode change selects anew and may have brought up a
    // different one.
    page = tree->currentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->indicator3()->isVisible());
    // The word is still 1 from above, so it goes to 0 first; that makes the second write a real
    // change, which reaches the page while voice mode is on. The mark must stay hidden then too,
    // and not just at the moment of switching.
    writeNamed("FEkEditFlag/kMulti", 0, 0);
    writeNamed("FEkEditFlag/kMulti", 0, 1);
    EXPECT_FALSE(page->indicator3()->isVisible());
    // The core is shared with later tests, so the mark is cleared before leaving.
    writeNamed("FEkEditFlag/kMulti", 0, 0);
}

TEST_F(TreeMultiCommonTest, LeftAndRightMoveTheFocusAsTheModeAllows)
{
    struct Case {
        const char* name;
        bool voice;
        QWidget* from;
        int key;
        QWidget* to; // nullptr: not handled
    };
    // Marks one entry in each group, because Right on a tab goes to the marked entry of that
    // group. Micro tuning is clicked last and leaves the global group current, while multi name
    // stays marked in its own.
    tree->selectMultiCommonMultiName->click();
    tree->selectGlobalSettingsMicroTuning->click();
    settle();
    const Case cases[] = {
        {"multi entry left", false, tree->selectMultiCommonMultiName, Qt::Key_Left, tree->selectMultiCommon},
        {"multi tab right", false, tree->selectMultiCommon, Qt::Key_Right, tree->selectMultiCommonMultiName},
        {"global entry left", false, tree->selectGlobalSettingsMicroTuning, Qt::Key_Left, tree->selectGlobalSettings},
        {"global tab right", false, tree->selectGlobalSettings, Qt::Key_Right, tree->selectGlobalSettingsMicroTuning},
        {"voice entry left", true, tree->selectGlobalSettingsMicroTuning, Qt::Key_Left, nullptr},
        {"voice tab right", true, tree->selectVoiceMode, Qt::Key_Right, tree->selectGlobalSettingsMicroTuning},
        {"up", false, tree->selectGlobalSettings, Qt::Key_Up, nullptr},
    };
    window().show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode is switched just where a row differs from the one before, which happens at
        // "voice entry left" and again at "up". The re-selection may mark another entry, so micro
        // tuning is clicked again for the rows that expect it.
        if (c.voice != tree->isVoiceMode()) {
            setVoiceMode(c.voice);
            tree->selectGlobalSettingsMicroTuning->click();
            settle();
        }
        // focusWidget() of the window gives the child that last took the focus, whether or not the
        // window is active, so the test does not depend on the desktop's active window.
        QWidget* before = tree->window()->focusWidget();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        // The event is handed to the filter directly to see its return value. True has to go with
        // a moved focus and false with an unchanged one: for "voice entry left" the filter returns
        // false and the focus stays at before.
        EXPECT_EQ(tree->eventFilter(c.from, &press), c.to != nullptr);
        EXPECT_EQ(tree->window()->focusWidget(), c.to ? c.to : before);
    }
}

TEST_F(TreeMultiCommonTest, TheConnectorAndEntryImagesUseThePartTreesDrawing)
{
    tree->selectMultiCommonMultiName->click();
    settle();
    const QPoint from = tree->connectorFrom();
    const QPoint to = tree->connectorTo();
    // The line leaves the tab at its right edge, half way down: the tab is 28 by 13, so (28, 13 /
    // 2) = (28, 6). It ends one pixel left of the entry, at 17 / 2 - 1 = 7 down.
    EXPECT_EQ(from, tree->selectMultiCommon->mapTo(tree, QPoint(28, 6)));
    EXPECT_EQ(to, tree->selectMultiCommonMultiName->mapTo(tree, QPoint(-1, 7)));
    const QImage drawn = tree->connector()->backgroundPixmap().toImage();
    // QImage compares unequal when the formats differ, even with the same pixels, so the expected
    // picture is brought to the format the pixmap came back in.
    EXPECT_EQ(drawn, TreePart::connectorImage(tree->size(), from, to)
                         .convertToFormat(drawn.format()));
    EXPECT_EQ(tree->entryImage(tree->selectMultiCommonMultiName), QStringLiteral("nbqe_txt_inf_mulname_on.png"));
    EXPECT_EQ(tree->entryImage(tree->selectGlobalSettingsMicroTuning), QStringLiteral("nbqe_txt_inf_microtun_off.png"));
    // Just the tab is clicked, no entry. That is enough to turn the pictures round, so an entry's
    // "on" picture depends on its group being the current one.
    tree->selectGlobalSettings->click();
    settle();
    EXPECT_EQ(tree->entryImage(tree->selectMultiCommonMultiName), QStringLiteral("nbqe_txt_inf_mulname_off.png"));
    EXPECT_EQ(tree->entryImage(tree->selectGlobalSettingsMicroTuning), QStringLiteral("nbqe_txt_inf_microtun_on.png"));
}

TEST_F(TreeMultiCommonTest, TheEffectSelectionSurvivesHidingAndTheRecord)
{
    tree->selectMultiCommonEffect->click();
    settle();
    MultiCommonEffect* effect = tree->effectPage();
    ASSERT_NE(effect, nullptr);
    effect->effectSelect(EffectSuperClass::InsertionA);
    // Selecting a part takes the multi-common tree off the window. The tree has to go on reporting
    // the effect selection, and saving it as word 3, while it is hidden.
    window().selectPartTab(true);
    window().selectMultiPart(0, true);
    settle();
    EXPECT_EQ(tree->effectSelection(), int(EffectSuperClass::InsertionA));
    SINT32 words[4];
    tree->saveViewState(words);
    EXPECT_EQ(words[3], int(EffectSuperClass::InsertionA));
    // A record restored while hidden reaches the page at once.
    const SINT32 restored[4] = {1, 2, 0, EffectSuperClass::Reverb};
    // No settle() stands between the restore and the check, so the tree must pass the effect word
    // on directly and not leave it to a queued event or to the next show.
    tree->restoreViewState(restored);
    EXPECT_EQ(effect->currentEffect, int(EffectSuperClass::Reverb));
    tree->saveViewState(words);
    EXPECT_EQ(std::vector<SINT32>(words, words + 4), std::vector<SINT32>(restored, restored + 4));
}

TEST_F(TreeMultiCommonTest, OutOfRangeWordsAreIgnored)
{
    // The master page is the known good state; the other words come from whatever the tree holds,
    // so the comparison is with before and not with fixed numbers.
    tree->selectMultiCommonMasterFXEQ->click();
    settle();
    SINT32 before[4];
    tree->saveViewState(before);
    struct Case {
        const char* name;
        int word;
        SINT32 value;
    };
    const Case cases[] = {{"group 2", 0, 2},      {"group -1", 0, -1},      {"global 3", 1, 3},
                          {"global -5", 1, -5},   {"multi 3", 2, 3},        {"effect 5", 3, 5},
                          {"effect -1", 3, -1},   {"effect huge", 3, 0x7fffffff}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SINT32 words[4];
        // One word is spoilt and the other three repeat the current state. For "global 3" that is
        // one past the last of three rows. The result must equal before in all four words, so a
        // bad word may neither be stored nor clamped to a neighbouring value that differs.
        std::copy(before, before + 4, words);
        words[c.word] = c.value;
        tree->restoreViewState(words);
        settle();
        SINT32 after[4];
        tree->saveViewState(after);
        EXPECT_EQ(std::vector<SINT32>(after, after + 4), std::vector<SINT32>(before, before + 4));
        EXPECT_EQ(shownPage(), tree->page(TreeMultiCommon::MasterPage));
    }
}

TEST_F(TreeMultiCommonTest, FourWordsRoundTripThroughTheWindowsRecord)
{
    // Builds the state in an order that sets all the words: the effect entry gives multi page 0,
    // effectSelect() the last word, and micro tuning global page 2 with group 0. That is the {0,
    // 2, 0, InsertionB} expected further down.
    tree->selectMultiCommonEffect->click();
    settle();
    tree->effectPage()->effectSelect(EffectSuperClass::InsertionB);
    tree->selectGlobalSettingsMicroTuning->click();
    settle();
    QVariant data;
    ASSERT_EQ(window().savePrivateData(data), S_OK);
    const QByteArray record = data.toByteArray();
    // Moves away before loading: group becomes 1, multi page 2 and the effect Reverb. The load has
    // to bring back these three, so a record that lost one of them would be noticed.
    tree->selectMultiCommonMultiName->click();
    settle();
    tree->effectPage()->effectSelect(EffectSuperClass::Reverb);
    ASSERT_EQ(window().loadPrivateData(QVariant(record)), S_OK);
    settle();
    EXPECT_EQ(shownPage(), tree->page(TreeMultiCommon::MicroTuningPage));
    SINT32 words[4];
    tree->saveViewState(words);
    EXPECT_EQ(std::vector<SINT32>(words, words + 4), (std::vector<SINT32>{0, 2, 0, EffectSuperClass::InsertionB}));
    QVariant saved;
    ASSERT_EQ(window().savePrivateData(saved), S_OK);
    // Saving again after the load has to give the same bytes, which covers the whole record of the
    // window and not just the tree's four words. Hex keeps a mismatch readable.
    EXPECT_EQ(saved.toByteArray().toHex(), record.toHex());
}

TEST_F(TreeMultiCommonTest, AVoiceModeReselectionLeavesAnOpenLibraryAlone)
{
    window().multiLibrary();
    // The library comes up through the event loop, so the test waits for its popup before it takes
    // the pointer.
    ASSERT_TRUE(eventsUntil([] { return Access::libraryCurrentPopup(window()) != nullptr; }));
    QWidget* popup = Access::libraryCurrentPopup(window()).data();
    setVoiceMode(true);
    // Switching the mode makes the tree select a page again. That must not count as the user
    // leaving the library, so the same popup has to be there still, and the window's re-selecting
    // state has to be over once the switch is done.
    EXPECT_EQ(Access::libraryCurrentPopup(window()).data(), popup);
    EXPECT_FALSE(window().treeReselecting());
    Access::libraryOpenMarkOff(window());
    Access::closeLibraryPopup(window());
    settle();
}

TEST_F(TreeMultiCommonTest, ARightClickOnAnEntrySelectsItFirst)
{
    tree->selectMultiCommonEffect->click();
    settle();
    int runs = 0;
    bool shownWhileOpen = false;
    // The runner stands in for opening the menu, which would wait for the user. It records the
    // page shown at the moment the menu would be up, so the order, selection first and menu
    // second, is what gets tested.
    tree->radioFilter()->setMenuRunner([&](QMenu*, const QPoint&) {
        ++runs;
        shownWhileOpen = shownPage() == tree->page(TreeMultiCommon::MultiNamePage);
    });
    QWidget* entry = tree->selectMultiCommonMultiName;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), entry->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(entry, &event);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(tree->selectMultiCommonMultiName->isChecked());
    EXPECT_TRUE(shownWhileOpen);
    // The runner holds references to this test's local variables, while the filter lives on with
    // the tree. It has to be removed before the test returns.
    tree->radioFilter()->setMenuRunner({});
    settle();
}

TEST_F(TreeMultiCommonTest, TheMixersCommonRowShowsTheTreeAndItsPage)
{
    // A part has to be selected first; the multi-common tree is shown after SetUp(), and without
    // leaving it the click on the mixer row would prove nothing.
    window().selectMultiPart(2, true);
    settle();
    ASSERT_FALSE(tree->isShown());
    // The mixer exists in two forms and the row is looked up in the visible one. The casts give
    // both branches of the conditional one common type.
    QWidget* mixer = Access::mixerPartS(window())->isVisible() ? static_cast<QWidget*>(Access::mixerPartS(window()))
                                                               : static_cast<QWidget*>(Access::mixerPartL(window()));
    auto* common = mixer->findChild<QAbstractButton*>(QStringLiteral("commonSelect"));
    ASSERT_NE(common, nullptr);
    common->click();
    settle();
    EXPECT_TRUE(tree->isShown());
    EXPECT_TRUE(frame->partTree()->isHidden());
    ASSERT_NE(tree->currentPage(), nullptr);
    EXPECT_EQ(shownPage(), tree->currentPage());
}

TEST_F(TreeMultiCommonTest, TheNameFieldsKeepTheirOwnMenuAndThePagesControlsGetTheEditMenu)
{
    tree->editFilter()->setMenuRunner([](QMenu*, const QPoint&) {});
    // Whether a right click reaches the widget's own menu, or the edit menu takes it.
    const auto ownMenu = [](QWidget* widget) {
        const Qt::ContextMenuPolicy policy = widget->contextMenuPolicy();
        // With this policy Qt answers a context menu event by emitting customContextMenuRequested.
        // If the edit filter takes the event first, the signal does not come, so one request means
        // the widget got the click and none means the filter did.
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        int requests = 0;
        const QMetaObject::Connection connection =
            QObject::connect(widget, &QWidget::customContextMenuRequested, [&requests] { ++requests; });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(widget, &event);
        // The lambda refers to the local counter and the widget outlives this call, so the
        // connection is cut and the widget's own policy put back.
        QObject::disconnect(connection);
        widget->setContextMenuPolicy(policy);
        return requests == 1;
    };
    // Both pages shown once, so that they exist.
    tree->selectGlobalSettingsMicroTuning->click();
    tree->selectMultiCommonMultiName->click();
    for (TreeMultiCommon::Page which : {TreeMultiCommon::MicroTuningPage, TreeMultiCommon::MultiNamePage}) {
        CEditor* page = tree->page(which);
        ASSERT_NE(page, nullptr);
        auto* name = page->findChild<CNameEditor_tollan*>();
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(ownMenu(name)) << page->metaObject()->className();
        // The page itself is the counter-example: the same click on it has to be taken by the edit
        // filter. Without this check, a filter that did nothing at all would pass.
        EXPECT_FALSE(ownMenu(page)) << page->metaObject()->className();
    }
    tree->editFilter()->setMenuRunner({});
    settle();
}

} // namespace tree_multi_common_test
