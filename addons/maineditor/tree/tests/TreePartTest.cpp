// The part tree: its form, the pages it makes and keeps assigned, the voice-type
// re-layout, its pictures, keys, view state and context menus, on the program's
// shared editor core and main editor window.
#include "LibraryTestCore.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "addons/maineditor/effectmulti/EffectSuperClass.h"
#include "addons/maineditor/element/ElementAll.h"
#include "addons/maineditor/element/ElementAllParam.h"
#include "addons/maineditor/element/ElementFilterTypeFEG.h"
#include "addons/maineditor/element/ElementOscillatorPitch.h"
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/partcommon/PartCommonArpeggiator.h"
#include "addons/maineditor/partcommon/PartCommonGeneral.h"
#include "addons/maineditor/partcommon/PartCommonLFO.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "addons/maineditor/tree/TreePart.h"
#include "framework/memapi/SimpleNotifier.h"
#include "widgets/NameEditor.h"
#include "addons/maineditor/shell/SharedPageConstants.h"
#include "framework/utilities/tests/ContrastRatio.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace tree_part_test {

using namespace library_test;
using library_test::eventsUntil;
using library_test::settle;

namespace {

// Passed to MAPI_setIndParam by setVoiceType, together with the parameter below and the part as
// the channel.
constexpr short kVoiceTypeBlock = 58;
constexpr short kVoiceTypeParam = 2;

// The window and its tree outlive a single test, so marks, part, voice type and compare mode would
// leak from one test into the next. SetUp therefore brings part 3 to a known normal-voice state
// with the General page showing, and TearDown undoes what a test may have left behind. Tests may
// rely on part 3 and on those starting marks.
class TreePartTest : public LibraryTest {
protected:
    // The base set-up comes first because what follows reads window() and core(). The voice type
    // is written before the part is selected, so the selection already finds a normal voice. A
    // fatal assertion here makes GoogleTest skip the test body, but TearDown still runs.
    void SetUp() override
    {
        LibraryTest::SetUp();
        frame = Access::treeAndInfo(window());
        tree = frame->partTree();
        Access::editScreen(window()) = true;
        setVoiceType(3, 0);
        // The part level of part 3, as the mixer selects it.
        Access::closeLibraryPopup(window());
        window().selectPartTab(true);
        window().selectMultiPart(3, true);
        settle();
        ASSERT_TRUE(tree->isShown());
        // The same marks for every test, whatever ran before: the general
        // page, the oscillator group, filter type, amplitude, element 1.
        const SINT32 start[TreePart::kViewStateWords] = {0, 0, 0, 0, 0, 0, EffectSuperClass::InsertionA};
        // The words are, in order: level, common entry, element group, filter entry, amplitude
        // entry, element counted from zero, and effect selection. Level 0 with common entry 0 is
        // the General page, which the assertion below confirms before a test starts.
        tree->restoreViewState(start);
        settle();
        ASSERT_EQ(shownPage(), tree->page(TreePart::GeneralPage));
    }
    // Compare mode is left first, the voice is set back to normal, and the part moves off 3. The
    // page is then taken out of the window before the base class tears down its own part.
    void TearDown() override
    {
        frame->compareMode(false);
        setVoiceType(3, 0);
        frame->setPart(0);
        window().edit(nullptr);
        LibraryTest::TearDown();
    }

    // Type 0 gives a normal voice and 1 a drum voice. The value goes straight to the core, so a
    // test that needs the tree laid out anew follows it with frame->setPart(3) or a pulse of
    // kVoiceChange. The assertion is fatal to this helper alone: when the write fails, the calling
    // test is marked as failed but carries on.
    static void setVoiceType(int part, int type)
    {
        ASSERT_EQ(core().MAPI_setIndParam(kVoiceTypeBlock, kVoiceTypeParam, short(part), type, 0,
                                          IMemAPI::EPostAction_Default),
                  S_OK);
    }
    // Asks the window, not the tree, what is on show. Comparing it with tree->page() therefore
    // proves that a selection travelled from the tree into the window. It is null while no page is
    // shown.
    QWidget* shownPage() { return Access::currentPage(window()).data(); }

    TreeAndInfo* frame = nullptr;
    TreePart* tree = nullptr;
};

} // namespace

// ---- form -----------------------------------------------------------------------------------

TEST_F(TreePartTest, TheFormPlacesTabsStripAndSwitchesAsDescribed)
{
    EXPECT_EQ(tree->objectName(), QStringLiteral("TreePart"));
    EXPECT_EQ(tree->size(), QSize(203, 419));
    EXPECT_EQ(tree->pos(), QPoint(0, 31));
    EXPECT_EQ(tree->parentWidget(), frame);
    EXPECT_EQ(tree->selectElement1_8->geometry(), QRect(0, 122, 28, 202));
    EXPECT_EQ(tree->selectElement1_8->parentWidget(), tree->selectNormal);
    const std::array<CRadioButton_tollan*, 8> tabs = {tree->selectElement1, tree->selectElement2,
                                                      tree->selectElement3, tree->selectElement4,
                                                      tree->selectElement5, tree->selectElement6,
                                                      tree->selectElement7, tree->selectElement8};
    // The tabs are 13 pixels high at a pitch of 27, so tab 1 starts at y 0 and tab 8 at 27 * 7 =
    // 189. Tab 8 ends at 189 + 13 = 202, exactly the height of the widget that holds them.
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(tabs[std::size_t(n - 1)]->geometry(), QRect(0, 27 * (n - 1), 28, 13)) << n;
    // The element level tab covers the tabs' area and lies under them.
    EXPECT_EQ(tree->selectNormalElement->geometry(), QRect(0, 122, 28, 202));
    // Qt stacks siblings in the order of the child list, later ones on top. The lower index thus
    // puts the element level tab beneath, where it gets only the clicks that fall between the
    // element tabs. The other way round it would cover them.
    EXPECT_LT(tree->selectNormal->children().indexOf(tree->selectNormalPartCommonElement),
              tree->selectNormal->children().indexOf(tree->selectElement1_8));
    EXPECT_EQ(tree->selectDrumKey->geometry(), QRect(0, 122, 28, 13));
    EXPECT_EQ(tree->backgroundDrumKey->geometry(), QRect(0, 122, 28, 13));
    EXPECT_EQ(tree->labelDrumKey->geometry(), QRect(0, 122, 26, 13));
    // The spin box sits directly below the key tab: 122 + 13 = 135.
    EXPECT_EQ(tree->spinDrumKey->geometry(), QRect(0, 135, 28, 13));
    // A page step moves twelve keys, one octave, because the spin box is bound to the selected
    // element, which for a drum voice is the key.
    EXPECT_EQ(tree->spinDrumKey->pageStep(), 12);
    EXPECT_EQ(tree->spinDrumKey->namedAddress(), QStringLiteral("00kEditorState/kSelectElement"));
    EXPECT_EQ(tree->labelDrumKey->font().pixelSize(), 10);
    QStringList addresses;
    // The element number is padded to two digits, so n = 0 gives
    // FE00kVoiceElementParam8/kElementAssign and n = 7 gives FE07 in the same place.
    for (int n = 0; n < 8; ++n)
        addresses << QStringLiteral("FE%1kVoiceElementParam8/kElementAssign").arg(n, 2, 10, QLatin1Char('0'));
    // The row binds one notifier per address, in order.
    const QList<CSimpleNotifier_tollan*>& switches = tree->elementSwitchNormal->notifiers();
    ASSERT_EQ(switches.size(), 8);
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(switches[n]->namedAddress(), addresses[n]) << n;
    // The single drum switch has an address without an element number, unlike the eight above.
    EXPECT_EQ(tree->elementSwitchDrum->namedAddress(), QStringLiteral("FCkVoiceElementParam8/kElementAssign"));
    EXPECT_EQ(tree->selectSample, nullptr);
    // Every radio button clicks at once but the element level tab under the tabs.
    for (CRadioButton_tollan* button : tree->findChildren<CRadioButton_tollan*>()) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Compares two truth values: the delay must be zero for every button except
        // selectNormalElement, and must not be zero for that one.
        EXPECT_EQ(button->clickDelay() == 0, button != tree->selectNormalElement);
    }
}

// ---- selection ------------------------------------------------------------------------------

TEST_F(TreePartTest, EachEntryShowsItsPageThroughTheWindow)
{
    struct Case {
        const char* name;
        QAbstractButton* entry;
        TreePart::Page page;
        int level;
    };
    // The level is 0 for the common pages, 1 for the element pages and 2 for the all-elements
    // page. The rows share one tree, so their order matters: element tab 3 shows the oscillator
    // page only because SetUp marked group 0 and no earlier row has chosen another group.
    const Case cases[] = {
        {"general", tree->selectPartCommonGeneral, TreePart::GeneralPage, 0},
        {"arpeggiator", tree->selectPartCommonArpeggiator, TreePart::ArpeggiatorPage, 0},
        {"control set", tree->selectPartCommonControlSet, TreePart::ControlSetPage, 0},
        {"lfo", tree->selectPartCommonLFO, TreePart::LfoPage, 0},
        {"effect", tree->selectPartCommonEffect, TreePart::EffectPage, 0},
        {"element tab 3", tree->selectElement3, TreePart::OscillatorPage, 1},
        {"filter scale", tree->selectElementFilterScale, TreePart::FilterScalePage, 1},
        {"filter type", tree->selectElementFilterTypeFEG, TreePart::FilterTypePage, 1},
        {"amplitude scale", tree->selectElementAmplitudeScale, TreePart::AmplitudeScalePage, 1},
        {"amplitude", tree->selectElementAmplitudeLevelPanAEG, TreePart::AmplitudePage, 1},
        {"lfo eq", tree->selectElementLFOEQ, TreePart::ElementLfoEqPage, 1},
        {"all elements", tree->selectNormalElementAll, TreePart::ElementAllPage, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.entry->click();
        ASSERT_NE(tree->page(c.page), nullptr);
        EXPECT_EQ(shownPage(), tree->page(c.page));
        EXPECT_EQ(tree->currentPage(), tree->page(c.page));
        EXPECT_EQ(tree->level(), c.level);
        // Pages are given their part when they are shown, so a page made during this loop must
        // already carry part 3.
        EXPECT_EQ(qobject_cast<CPartEditor_tollan*>(tree->page(c.page))->part(), 3);
    }
    // The element tab picked above is the element pages' element.
    tree->selectElementOscillatorPitch->click();
    auto* oscillator = dynamic_cast<CElementEditor_tollan*>(tree->page(TreePart::OscillatorPage));
    // Elements count from zero, so tab 3 is element 2. The mark has survived the other element
    // pages and the all-elements level, which the loop visited after the tab was clicked.
    EXPECT_EQ(oscillator->element(), 2);
    EXPECT_EQ(tree->copyKind(), 3);
    EXPECT_EQ(window().copyPasteTarget(), 2);
}

TEST_F(TreePartTest, SettingTheMemoryAgainRebindsThePagesAndKeepsOneNotifierPerAddress)
{
    tree->selectPartCommonGeneral->click();
    auto* general = qobject_cast<PartCommonGeneral*>(tree->page(TreePart::GeneralPage));
    ASSERT_NE(general, nullptr);
    // A user scale binds the page's name notifier by block, through the core.
    QObject holder;
    // This notifier serves to turn the named address into block, parameter and channel for the
    // plain core calls below. The holder is its parent and deletes it when the test ends.
    CSimpleNotifier_tollan* scale = CSimpleNotifier_tollan::Create(
        core(), &holder, QStringLiteral("FEkVoiceCommonParam8/kMicroTuningScale"), 3, nullptr);
    const int minimum = core().MAPI_getIndParamMin(scale->block, scale->parameter, scale->channel, nullptr);
    const int before = core().MAPI_getIndParam(scale->block, scale->parameter, scale->channel, false, nullptr);
    writeNamed("FEkVoiceCommonParam8/kMicroTuningScale", 3, minimum + 13);

    // Setting the same core twice is the point: a tree that added notifiers without dropping the
    // old ones would hold several for one address, and each change would then be handled more than
    // once.
    tree->setMemAPI(&core());
    tree->setMemAPI(&core());
    settle();
    EXPECT_EQ(general->memAPI(), &core());
    const QStringList addresses = {QStringLiteral("00kEditorState/kSelectElement"),
                                   QStringLiteral("FEkEditFlag/kAll"),
                                   QStringLiteral("FEkEditFlag/kGlobal"),
                                   QStringLiteral("FEkEditFlag/kMulti"),
                                   QStringLiteral("FEkEditFlag/kVoice"),
                                   QStringLiteral("FEkEditorState/kVoiceChange")};
    // Only the tree's own children are counted. Widgets deeper down can bind the same address, as
    // spinDrumKey does with kSelectElement, and would spoil the count.
    const auto notifiers = tree->findChildren<CSimpleNotifier_tollan*>(Qt::FindDirectChildrenOnly);
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        // A count of 0 would mean that the rebinding lost the address, and 2 or more that old
        // notifiers piled up.
        EXPECT_EQ(std::count_if(notifiers.cbegin(), notifiers.cend(),
                                [&](CSimpleNotifier_tollan* each) { return each->namedAddress() == address; }),
                  1);
    }

    // Tree and page still follow the core.
    writeNamed("FEkVoiceCommonParam8/kMicroTuningScale", 3, minimum + 15);
    QString name;
    core().MAPI_getDisplayStringForValue(0, 0, &name, nullptr, 2, 0, 20, 1);
    EXPECT_EQ(general->labelMicroTuningName->text().toStdString(), name.toStdString());
    // Writing 1 and then 0 shows that the tree's own notifier still works in both directions. Left
    // at 1, the tree would stay frozen.
    writeNamed("FEkEditorState/kVoiceChange", 3, 1);
    EXPECT_FALSE(tree->updatesEnabled());
    writeNamed("FEkEditorState/kVoiceChange", 3, 0);
    EXPECT_TRUE(tree->updatesEnabled());
    // The core is shared with other tests, so the scale goes back to the value read at the start.
    writeNamed("FEkVoiceCommonParam8/kMicroTuningScale", 3, before);
}

TEST_F(TreePartTest, TheSameEntryTwiceAssignsOnceAndAPartChangeReassignsOnlyTheShownPage)
{
    // The arpeggiator page is visited first so that it exists but is hidden when the part changes.
    // The general page is the one on show.
    tree->selectPartCommonArpeggiator->click();
    CEditor* arpeggiator = tree->page(TreePart::ArpeggiatorPage);
    tree->selectPartCommonGeneral->click();
    CEditor* general = tree->page(TreePart::GeneralPage);
    ASSERT_EQ(shownPage(), general);
    int generalAssigns = 0;
    int arpeggiatorAssigns = 0;
    // Each assignment rebinds the page, which the core notes as a bind of that page.
    core().clearCalls();
    // Counts logged calls that name both the binding function and the page class. The log is
    // cleared once, just above, so a count covers everything since then. The arpeggiator's zero
    // further down therefore spans both the repeated click and the part change.
    const auto binds = [](const char* className) {
        int count = 0;
        for (const std::string& call : core().calls())
            if (call.find("assignServerPart") != std::string::npos && call.find(className) != std::string::npos)
                ++count;
        return count;
    };
    tree->selectPartCommonGeneral->click();
    generalAssigns = binds("PartCommonGeneral");
    EXPECT_EQ(generalAssigns, 0);
    EXPECT_EQ(qobject_cast<CPartEditor_tollan*>(general)->part(), 3);

    frame->setPart(5);
    settle();
    EXPECT_EQ(qobject_cast<CPartEditor_tollan*>(general)->part(), 5);
    // The hidden page keeps its old part on purpose: the cost of rebinding is put off until the
    // page is shown again. Code that reads a hidden page's part must expect a stale one.
    EXPECT_EQ(qobject_cast<CPartEditor_tollan*>(arpeggiator)->part(), 3);
    arpeggiatorAssigns = binds("PartCommonArpeggiator");
    EXPECT_EQ(arpeggiatorAssigns, 0);
    // Shown again, it follows.
    tree->selectPartCommonArpeggiator->click();
    EXPECT_EQ(qobject_cast<CPartEditor_tollan*>(arpeggiator)->part(), 5);
}

TEST_F(TreePartTest, ADestroyedPageIsMadeAnewAndKeepsItsEffectSelection)
{
    tree->selectPartCommonEffect->click();
    auto* effect = qobject_cast<EffectSuperClass*>(tree->page(TreePart::EffectPage));
    ASSERT_NE(effect, nullptr);
    effect->effectSelect(EffectSuperClass::Reverb);
    tree->selectPartCommonGeneral->click();
    EXPECT_EQ(tree->effectSelection(), int(EffectSuperClass::Reverb));

    // The window lets go of the page before it is deleted, so it is not left showing a destroyed
    // widget.
    window().edit(nullptr);
    delete effect;
    // The tree must notice the deletion by itself and report null. A dangling pointer here would
    // be handed to the window by the next click.
    EXPECT_EQ(tree->page(TreePart::EffectPage), nullptr);
    tree->selectPartCommonEffect->click();
    auto* again = qobject_cast<EffectSuperClass*>(tree->page(TreePart::EffectPage));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(shownPage(), again);
    EXPECT_EQ(again->part(), 3);
    EXPECT_EQ(again->memAPI(), &core());
    // The new page starts with the old page's choice, which can only have come from the tree,
    // since the page that held it is gone.
    EXPECT_EQ(again->currentEffect, int(EffectSuperClass::Reverb));
}

TEST_F(TreePartTest, APageMadeDuringCompareShowsItsCover)
{
    tree->selectPartCommonControlSet->click();
    CEditor* controlSet = tree->page(TreePart::ControlSetPage);
    // The page is deleted so that the click below has to make a new one while compare mode is
    // already on. An existing page would have been covered by compareMode itself and would prove
    // nothing about making one.
    window().edit(nullptr);
    delete controlSet;
    frame->compareMode(true);
    tree->selectPartCommonControlSet->click();
    CEditor* made = tree->page(TreePart::ControlSetPage);
    ASSERT_NE(made, nullptr);
    QWidget* cover = nullptr;
    // The cover is recognised by its shape: a direct child label as large as the whole page.
    // isVisibleTo asks whether it would show along with the page, so the result does not depend on
    // the window being on screen.
    for (QLabel* label : made->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->isVisibleTo(made) && label->geometry() == made->rect())
            cover = label;
    EXPECT_NE(cover, nullptr);
    frame->compareMode(false);
}

// ---- voice type -----------------------------------------------------------------------------

TEST_F(TreePartTest, ADrumVoiceShowsGeneralForLfoAndTakesLfoOutOfItsGroup)
{
    tree->selectPartCommonLFO->click();
    ASSERT_EQ(shownPage(), tree->page(TreePart::LfoPage));
    ASSERT_FALSE(tree->isDrumVoice());

    // The part number stays the same, yet setPart(3) is still needed: it makes the tree read the
    // voice type again and lay itself out for it.
    setVoiceType(3, 1);
    frame->setPart(3);
    settle();
    EXPECT_TRUE(tree->isDrumVoice());
    EXPECT_EQ(shownPage(), tree->page(TreePart::GeneralPage));
    EXPECT_TRUE(tree->selectPartCommonLFO->isHidden());
    // Qt keeps one button checked among auto-exclusive siblings. The hidden LFO entry has to leave
    // that group so that its checked state no longer competes with General, the entry shown in its
    // place.
    EXPECT_FALSE(tree->selectPartCommonLFO->autoExclusive());
    EXPECT_TRUE(tree->selectNormal->isHidden());
    EXPECT_FALSE(tree->selectDrum->isHidden());
    EXPECT_TRUE(tree->elementSwitchNormal->isHidden());
    EXPECT_FALSE(tree->elementSwitchDrum->isHidden());
    EXPECT_FALSE(tree->treeDrumKeyFilterSelect->isHidden());
    EXPECT_TRUE(tree->treeElementFilterSelect->isHidden());
    // The page must learn the voice type as well, not just the tree.
    EXPECT_TRUE(qobject_cast<CPartEditor_tollan*>(shownPage())->voiceTypeFlag());
    EXPECT_EQ(caption_state::report(*tree, "TreePart"), "");

    // Back to a normal voice: LFO is an entry of the group again.
    setVoiceType(3, 0);
    // The way back is tested too, because an entry that left its group for a drum voice must be
    // put back explicitly.
    frame->setPart(3);
    settle();
    EXPECT_EQ(caption_state::report(*tree, "TreePart"), "");
    EXPECT_FALSE(tree->selectPartCommonLFO->isHidden());
    EXPECT_TRUE(tree->selectPartCommonLFO->autoExclusive());
    EXPECT_FALSE(qobject_cast<CPartEditor_tollan*>(shownPage())->voiceTypeFlag());
}

TEST_F(TreePartTest, ADrumVoiceWithAScaleMarkedShowsTheFirstSubPage)
{
    struct Case {
        const char* name;
        QAbstractButton* scale;
        TreePart::Page shown;
    };
    const Case cases[] = {
        {"filter scale", tree->selectElementFilterScale, TreePart::FilterTypePage},
        {"amplitude scale", tree->selectElementAmplitudeScale, TreePart::AmplitudePage},
    };
    // A drum voice has no scale pages, so a scale mark left over from a normal voice must lead to
    // the other page of the same group. Each round starts from a normal voice because the round
    // before ended on a drum voice.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setVoiceType(3, 0);
        frame->setPart(3);
        c.scale->click();
        // Moving to General first means the voice type changes while the scale is marked but not
        // on show. The mark is then resolved when the drum key tab is clicked.
        tree->selectPartCommonGeneral->click();
        setVoiceType(3, 1);
        frame->setPart(3);
        settle();
        tree->selectDrumKey->click();
        EXPECT_EQ(shownPage(), tree->page(c.shown));
    }
}

TEST_F(TreePartTest, TheDrumElementIsTheSelectedKey)
{
    setVoiceType(3, 1);
    frame->setPart(3);
    writeNamed("00kEditorState/kSelectElement", 0, 40);
    tree->selectDrumKey->click();
    tree->selectElementOscillatorPitch->click();
    auto* page = dynamic_cast<CElementEditor_tollan*>(tree->page(TreePart::OscillatorPage));
    ASSERT_EQ(shownPage(), page);
    // The page edits key 40 while tree->element() stays at 0, the mark of the normal element tabs.
    // The two are kept apart, so choosing a drum key does not move the element that a normal voice
    // returns to.
    EXPECT_EQ(page->element(), 40);
    EXPECT_EQ(tree->element(), 0);
    // A new key follows on the shown page.
    writeNamed("00kEditorState/kSelectElement", 0, 41);
    EXPECT_EQ(page->element(), 41);
    EXPECT_FALSE(tree->labelDrumKey->text().contains(QLatin1Char(' ')));
    // The selected key lives in the shared core, so it goes back to 0 for the tests that follow.
    writeNamed("00kEditorState/kSelectElement", 0, 0);
}

// A drum voice's key reads on its tab: "C0" at 4.5:1 in letters 7 pixels high.
TEST_F(TreePartTest, TheDrumKeysNameReadsOnItsTab)
{
    setVoiceType(3, 1);
    frame->setPart(3);
    tree->selectDrumKey->click();
    settle();
    ASSERT_FALSE(tree->labelDrumKey->isHidden());
    // The tab must be checked because its picture, and with it the background behind the letters,
    // depends on that state.
    ASSERT_TRUE(tree->selectDrumKey->isChecked());
    // The lowest key's name, as the tab shows it while the key is chosen.
    tree->labelDrumKey->setText(QStringLiteral("C0"));
    // The whole tree is grabbed, not the label alone, so that the letters are measured against
    // what is really drawn behind them.
    const QImage drawn = tree->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A widget's geometry is in its parent's coordinates, so the corner is mapped from the label's
    // parent into the tree, the frame of the grabbed image.
    const QRect box(tree->labelDrumKey->parentWidget()->mapTo(tree, tree->labelDrumKey->geometry().topLeft()),
                    tree->labelDrumKey->geometry().size());
    // Setting the variable to a directory keeps the picture for a look by eye, with 4 pixels of
    // margin on each side. It has no influence on the checks.
    if (!qEnvironmentVariableIsEmpty("TOLLAN_TEST_SCREENSHOTS"))
        drawn.copy(box.adjusted(-4, -4, 4, 4)).save(qEnvironmentVariable("TOLLAN_TEST_SCREENSHOTS") + QStringLiteral("/drum-key.png"));
    const tollan_test::DrawnText read = tollan_test::textIn(drawn, box);
    EXPECT_GE(read.contrast, 4.5);
    EXPECT_GE(read.ink.height(), 7);
}

TEST_F(TreePartTest, WhileTheVoiceChangesNeitherTreeNorPageRepaintsThenOnceAfter)
{
    tree->selectPartCommonGeneral->click();
    CEditor* page = tree->page(TreePart::GeneralPage);
    ASSERT_EQ(shownPage(), page);
    writeNamed("FEkEditorState/kVoiceChange", 3, 1);
    EXPECT_FALSE(tree->updatesEnabled());
    EXPECT_EQ(page->updateLockCount(), 1);
    // A repeated 1 must not lock the page a second time. If the locks added up to 2, the single 0
    // that follows would leave the count at 1 and the page would never repaint.
    writeNamed("FEkEditorState/kVoiceChange", 3, 1);
    EXPECT_EQ(page->updateLockCount(), 1);
    writeNamed("FEkEditorState/kVoiceChange", 3, 0);
    EXPECT_TRUE(tree->updatesEnabled());
    EXPECT_EQ(page->updateLockCount(), 0);
}

TEST_F(TreePartTest, TheReselectionAfterAVoiceChangeLeavesAnOpenLibraryAlone)
{
    tree->selectPartCommonArpeggiator->click();
    window().arpeggioLibrary(0);
    // The library opens through the event loop, so the test waits for its popup before taking the
    // pointer it compares later.
    ASSERT_TRUE(eventsUntil([] { return Access::libraryCurrentPopup(window()) != nullptr; }));
    QWidget* popup = Access::libraryCurrentPopup(window()).data();
    // The switch to a drum voice makes the tree select its page again. That selection is not the
    // user's, so it must leave the popup standing, and the window's reselecting flag must be down
    // again afterwards or later real clicks would be taken for reselections.
    setVoiceType(3, 1);
    frame->setPart(3);
    settle();
    EXPECT_EQ(Access::libraryCurrentPopup(window()).data(), popup);
    EXPECT_FALSE(window().treeReselecting());
    Access::libraryOpenMarkOff(window());
    Access::closeLibraryPopup(window());
    settle();
}

// ---- pictures -------------------------------------------------------------------------------

TEST_F(TreePartTest, TheConnectorMeetsAtTheIntegerMiddle)
{
    const QRgb line = TreePart::kLineColour;
    // The bend lies at x = (5 + 50) / 2 = 27 in whole numbers. The line runs along y 10 to x 27,
    // down to y 30 and on to x 50. The clear pixels at x 26 and 28 prove that it is one pixel
    // wide, and the one at (40, 10) that the first leg stops at the bend.
    const QImage bent = TreePart::connectorImage(QSize(60, 40), QPoint(5, 10), QPoint(50, 30));
    EXPECT_EQ(bent.pixel(5, 10), line);
    EXPECT_EQ(bent.pixel(27, 10), line);
    EXPECT_EQ(bent.pixel(27, 20), line);
    EXPECT_EQ(bent.pixel(27, 30), line);
    EXPECT_EQ(bent.pixel(50, 30), line);
    EXPECT_EQ(qAlpha(bent.pixel(28, 20)), 0);
    EXPECT_EQ(qAlpha(bent.pixel(26, 20)), 0);
    EXPECT_EQ(qAlpha(bent.pixel(40, 10)), 0);
    const QImage straight = TreePart::connectorImage(QSize(60, 40), QPoint(5, 12), QPoint(50, 12));
    for (int x = 5; x <= 50; ++x)
        EXPECT_EQ(straight.pixel(x, 12), line) << x;
    EXPECT_EQ(qAlpha(straight.pixel(27, 13)), 0);
    // A null start point means that no line is drawn. QPoint counts (0, 0) as null, so a connector
    // cannot start at the origin.
    const QImage none = TreePart::connectorImage(QSize(60, 40), QPoint(), QPoint(50, 12));
    EXPECT_EQ(qAlpha(none.pixel(50, 12)), 0);

    // From the common tab's right edge to one pixel left of the entry.
    tree->selectPartCommonArpeggiator->click();
    QWidget* tab = tree->selectNormalPartCommon;
    QWidget* entry = tree->selectPartCommonArpeggiator;
    // The x is the tab's width, one past its last pixel column, so the line starts beside the tab
    // and does not draw over it.
    EXPECT_EQ(tree->connectorFrom(), tab->mapTo(tree, QPoint(tab->width(), tab->height() / 2)));
    EXPECT_EQ(tree->connectorTo(), entry->mapTo(tree, QPoint(-1, entry->height() / 2 - 1)));
    // No line on the all-elements level.
    tree->selectNormalElementAll->click();
    EXPECT_TRUE(tree->connectorFrom().isNull());
}

TEST_F(TreePartTest, EntryImagesSwapOnAndOffAndAreSetOnlyOnAChange)
{
    tree->selectPartCommonGeneral->click();
    EXPECT_EQ(tree->entryImage(tree->selectPartCommonGeneral), QStringLiteral("nbqe_txt_inf_general_on.png"));
    EXPECT_EQ(tree->entryImage(tree->selectElement1), QStringLiteral("nbqe_nsw_inf_tab_off_1.png"));
    EXPECT_FALSE(tree->selectPartCommonGeneral->combinedImage().isNull());
    // The combined image holds the checked and unchecked looks together, so moving between two
    // entries of the same level needs no new image. The counter would rise if images were set
    // without a change of name.
    const int sets = tree->entryImageSets();
    tree->selectPartCommonArpeggiator->click();
    EXPECT_EQ(tree->entryImageSets(), sets);

    tree->selectElement2->click();
    EXPECT_EQ(tree->entryImage(tree->selectPartCommonGeneral), QStringLiteral("nbqe_txt_inf_general_off.png"));
    // The click was on element 2, yet element 1 also has the "on" name. The name follows the level
    // that is active, not the single tab that is checked.
    EXPECT_EQ(tree->entryImage(tree->selectElement1), QStringLiteral("nbqe_nsw_inf_tab_on_1.png"));
    // Sub-entries of an unmarked group are not drawn.
    tree->selectElementOscillatorPitch->click();
    EXPECT_TRUE(tree->selectElementFilterScale->combinedImage().isNull());
    tree->selectElementFilterScale->click();
    EXPECT_FALSE(tree->selectElementFilterScale->combinedImage().isNull());
}

// The switches' covers hold the input and lay no veil over the stored states.
TEST_F(TreePartTest, CompareCoversTheSwitchesAndTintsNothing)
{
    struct Case {
        const char* name;
        int kind;
        QColor colour;
    };
    const Case cases[] = {{"mixing", 0, kColorMixingCompareCover}, {"voice", 1, kColorVoiceCompareCover}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind must be set before compare mode starts, since the cover takes its colour from
        // it: 0 for mixing and 1 for voice.
        Access::setLastCompareKind(window(), c.kind);
        frame->compareMode(true);
        ASSERT_FALSE(tree->normalSwitchCover()->isHidden());
        EXPECT_TRUE(tree->drumSwitchCover()->isHidden());
        const QImage image = tree->normalSwitchCover()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        const QPoint first = tree->elementSwitchNormal->startButtonPoint();
        // The button image stacks two states, so one switch is half as high as the image. Adding
        // the gap between buttons gives the distance from one switch to the next.
        const int switchHeight = tree->elementSwitchNormal->buttonImage().height() / 2;
        const int step = switchHeight + tree->elementSwitchNormal->buttonInterval();
        for (int n = 0; n < 8; ++n) {
            const QColor got = QColor::fromRgba(image.pixel(first.x(), first.y() + n * step));
            // Only the alpha is compared, which is what decides whether the cover tints the switch
            // below.
            EXPECT_EQ(got.alpha(), c.colour.alpha()) << n;
        }
        // Between two switches nothing is covered.
        EXPECT_EQ(qAlpha(image.pixel(first.x(), first.y() + switchHeight + 1)), 0);
        frame->compareMode(false);
        EXPECT_TRUE(tree->normalSwitchCover()->isHidden());
    }
    // A drum voice: the one switch's one frame.
    setVoiceType(3, 1);
    frame->setPart(3);
    Access::setLastCompareKind(window(), 1);
    frame->compareMode(true);
    EXPECT_TRUE(tree->normalSwitchCover()->isHidden());
    ASSERT_FALSE(tree->drumSwitchCover()->isHidden());
    const QImage drum = tree->drumSwitchCover()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QPoint at = tree->elementSwitchDrum->widgetPicDrawPoint();
    // The drum cover is checked at both ends of the frame's diagonal, offsets 0 and 8, and then in
    // the first row below the 9-pixel frame.
    EXPECT_EQ(qAlpha(drum.pixel(at)), 0);
    EXPECT_EQ(qAlpha(drum.pixel(at.x() + 8, at.y() + 8)), 0);
    const int frameHeight = 9;
    EXPECT_EQ(qAlpha(drum.pixel(at.x(), at.y() + frameHeight)), 0);
    frame->compareMode(false);
}

// ---- keys -----------------------------------------------------------------------------------

TEST_F(TreePartTest, RightAndLeftMoveTheFocusAndTheCopyKind)
{
    struct Case {
        const char* name;
        bool drum;
        QWidget* from;
        int key;
        QWidget* to;
        int copyKind; // -1: unchanged
    };
    // These clicks set the marks that the table relies on: Right goes from a tab to whichever
    // entry is marked, here element 4, its LFO/EQ entry and the control set. The common entry is
    // clicked last, yet the element marks stay.
    tree->selectElement4->click();
    tree->selectElementLFOEQ->click();
    tree->selectPartCommonControlSet->click();
    // The copy kind follows the focus: 0 on a common tab, 1 on a common entry, 2 on an element tab
    // or the drum key, and 3 on an element entry. Moves to or from the element level tab leave it
    // alone. The drum rows come last, so the voice type changes only once.
    const Case cases[] = {
        {"common tab right", false, tree->selectNormalPartCommon, Qt::Key_Right, tree->selectPartCommonControlSet, 1},
        {"common entry left", false, tree->selectPartCommonControlSet, Qt::Key_Left, tree->selectNormalPartCommon, 0},
        {"element level right", false, tree->selectNormalElement, Qt::Key_Right, tree->selectElement4, -1},
        {"element tab right", false, tree->selectElement4, Qt::Key_Right, tree->selectElementLFOEQ, 3},
        {"element tab left", false, tree->selectElement4, Qt::Key_Left, tree->selectNormalElement, -1},
        {"group left", false, tree->selectElementLFOEQ, Qt::Key_Left, tree->selectElement4, 2},
        {"drum key right", true, tree->selectDrumKey, Qt::Key_Right, tree->selectElementLFOEQ, 3},
        {"drum group left", true, tree->selectElementLFOEQ, Qt::Key_Left, tree->selectDrumKey, 2},
        {"drum common entry left", true, tree->selectPartCommonControlSet, Qt::Key_Left, tree->selectDrumPartCommon, 0},
    };
    window().show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.drum != tree->isDrumVoice()) {
            setVoiceType(3, c.drum ? 1 : 0);
            frame->setPart(3);
            settle();
        }
        // Read after a possible change of voice type, because the new layout may itself alter the
        // copy kind.
        const int before = tree->copyKind();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        // The filter is called directly, so no real key delivery is needed. True means the tree
        // has used up the key and the button does not see it.
        EXPECT_TRUE(tree->eventFilter(c.from, &press));
        // The window's own focus widget is asked, which is valid even when the window is not the
        // active one on the desktop.
        EXPECT_EQ(tree->window()->focusWidget(), c.to);
        EXPECT_EQ(tree->copyKind(), c.copyKind < 0 ? before : c.copyKind);
    }
    // Another key goes on to the button.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    EXPECT_FALSE(tree->eventFilter(tree->selectDrumKey, &other));
}

// ---- view state -----------------------------------------------------------------------------

TEST_F(TreePartTest, SevenWordsRoundTripThroughTheWindowsRecord)
{
    // A selection made by hand: element 6's amplitude scale, then the LFO page.
    tree->selectElement6->click();
    tree->selectElementAmplitudeScale->click();
    tree->selectPartCommonEffect->click();
    qobject_cast<EffectSuperClass*>(tree->page(TreePart::EffectPage))->effectSelect(EffectSuperClass::InsertionB);
    tree->selectPartCommonLFO->click();
    QVariant data;
    ASSERT_EQ(window().savePrivateData(data), S_OK);
    const QByteArray record = data.toByteArray();
    SINT32 words[7];
    tree->saveViewState(words);
    // Traced from the clicks: LFO was last, so level 0 and common entry 3. Amplitude is group 2
    // with its scale as entry 1, element 6 is stored as 5, and InsertionB as 1.
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 3);
    EXPECT_EQ(words[2], 2);
    EXPECT_EQ(words[4], 1);
    EXPECT_EQ(words[5], 5);
    EXPECT_EQ(words[6], 1);

    // Another selection, then the record back: the same page and words.
    tree->selectElement2->click();
    tree->selectElementOscillatorPitch->click();
    tree->selectPartCommonEffect->click();
    qobject_cast<EffectSuperClass*>(tree->page(TreePart::EffectPage))->effectSelect(EffectSuperClass::Reverb);
    // Ending on an element page makes sure that the record has to change the level and the page,
    // not just confirm them.
    tree->selectElementOscillatorPitch->click();
    ASSERT_EQ(window().loadPrivateData(QVariant(record)), S_OK);
    settle();
    EXPECT_EQ(shownPage(), tree->page(TreePart::LfoPage));
    QVariant saved;
    ASSERT_EQ(window().savePrivateData(saved), S_OK);
    // The tree's seven words of 4 bytes make 28 bytes, starting at byte 56 of the window's record.
    // Only that stretch is compared, so other state in the record cannot fail this test. Anyone
    // who changes the record's layout must adjust the offset.
    EXPECT_EQ(saved.toByteArray().mid(56, 28).toHex(), record.mid(56, 28).toHex());
    // The effect page is not the one on show, but its selection must come back with the record
    // too.
    EXPECT_EQ(qobject_cast<EffectSuperClass*>(tree->page(TreePart::EffectPage))->currentEffect,
              int(EffectSuperClass::InsertionB));
}

TEST_F(TreePartTest, OutOfRangeWordsMarkNothingAndABadEffectSelectionIsIgnored)
{
    tree->selectPartCommonEffect->click();
    auto* effect = qobject_cast<EffectSuperClass*>(tree->page(TreePart::EffectPage));
    ASSERT_NE(effect, nullptr);
    effect->effectSelect(EffectSuperClass::Chorus);
    SINT32 before[7];
    tree->saveViewState(before);
    struct Case {
        const char* name;
        int word;
        SINT32 value;
    };
    const Case cases[] = {{"level 3", 0, 3},         {"level -1", 0, -1},   {"common 5", 1, 5},
                          {"group 4", 2, 4},         {"filter 2", 3, 7},    {"amplitude -2", 4, -2},
                          {"element 8", 5, 8},       {"effect 5", 6, 5},    {"effect -1", 6, -1},
                          {"effect huge", 6, 0x7fffffff}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SINT32 words[7];
        // Each case starts from the good words and spoils just one, so a failure points to that
        // word. The effect page with Chorus was chosen because it differs from an all-zero state:
        // a bad word that reset something would show up.
        std::copy(before, before + 7, words);
        words[c.word] = c.value;
        tree->restoreViewState(words);
        SINT32 after[7];
        tree->saveViewState(after);
        EXPECT_EQ(std::vector<SINT32>(after, after + 7), std::vector<SINT32>(before, before + 7));
        EXPECT_EQ(shownPage(), effect);
        EXPECT_EQ(effect->currentEffect, int(EffectSuperClass::Chorus));
    }
}

TEST_F(TreePartTest, ARecordRestoredWhileHiddenIsSavedAsRestored)
{
    tree->selectElementFilterTypeFEG->click();
    tree->selectElementAmplitudeLevelPanAEG->click();
    tree->selectPartCommonGeneral->click();
    // Selecting the multi's common level hides the tree while its marks stay in memory.
    frame->setMultiCommon();
    ASSERT_FALSE(tree->isShown());
    // Element level, group 3 (LFO/EQ), element 7 stored as 6. This differs from the General page
    // and amplitude group left by the clicks above.
    const SINT32 words[7] = {1, 0, 3, 0, 0, 6, 0};
    tree->restoreViewState(words);
    SINT32 saved[7];
    tree->saveViewState(saved);
    // Restored marks must be saved again even though no page has been shown for them. Otherwise,
    // saving while the tree is hidden would lose the record. The seventh word, the effect
    // selection, is left out of the comparison.
    EXPECT_EQ(std::vector<SINT32>(saved, saved + 6), std::vector<SINT32>(words, words + 6));
    // Shown, the marks show element 7's LFO/EQ page.
    frame->setPart(3);
    EXPECT_EQ(shownPage(), tree->page(TreePart::ElementLfoEqPage));
    EXPECT_EQ(dynamic_cast<CElementEditor_tollan*>(shownPage())->element(), 6);
    // Saved a second time because showing the page goes through the normal selection path, which
    // must not change the marks it reads.
    tree->saveViewState(saved);
    EXPECT_EQ(std::vector<SINT32>(saved, saved + 6), std::vector<SINT32>(words, words + 6));
}

// ---- context menus --------------------------------------------------------------------------

TEST_F(TreePartTest, ARightClickOnAPageControlShowsThePagesRowsButNotOnTheNameEditor)
{
    tree->selectPartCommonGeneral->click();
    auto* general = qobject_cast<PartCommonGeneral*>(tree->page(TreePart::GeneralPage));
    ASSERT_NE(general, nullptr);
    auto* name = general->findChild<CNameEditor_tollan*>();
    ASSERT_NE(name, nullptr);
    QWidget* other = nullptr;
    // The name editor itself, its inner widgets and the widgets around it are skipped, so the
    // control found lies wholly outside it.
    for (QWidget* child : general->findChildren<QWidget*>())
        if (child != name && !name->isAncestorOf(child) && !child->isAncestorOf(name)) {
            other = child;
            break;
        }
    ASSERT_NE(other, nullptr);
    int runs = 0;
    QStringList rows;
    // The runner takes the place of opening the menu, so the test can read the rows without a
    // popup waiting for input. It captures local variables by reference and must be removed before
    // the test returns.
    tree->editFilter()->setMenuRunner([&](QMenu* menu, const QPoint&) {
        ++runs;
        for (QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator())
                rows << action->text();
    });
    const auto rightClick = [](QWidget* widget) {
        // A menu of the widget's own is closed as soon as it runs.
        QTimer::singleShot(0, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(widget, &event);
        settle();
    };
    rightClick(other);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(rows.isEmpty());
    // Copy and paste are the tree's, not a page control's.
    for (const QString& row : rows)
        EXPECT_FALSE(row.contains(QStringLiteral("Copy")) || row.contains(QStringLiteral("Paste"))) << row.toStdString();
    rightClick(name);
    // Still 1: the name editor's right click has not reached the tree's menu.
    EXPECT_EQ(runs, 1);
    tree->editFilter()->setMenuRunner({});
}

TEST_F(TreePartTest, ARightClickOnAnEntrySelectsItAndHoldsTheScreen)
{
    tree->selectPartCommonGeneral->click();
    // The window starts on the mixer so that a slide to the edit screen can be noticed.
    Access::editScreen(window()) = false;
    int runs = 0;
    bool shownWhileOpen = false;
    bool stayedOnMixer = false;
    // This body runs while the menu counts as open. By then the entry's page must already be
    // showing, so that the menu's actions apply to the entry that was clicked.
    tree->radioFilter()->setMenuRunner([&](QMenu*, const QPoint&) {
        ++runs;
        shownWhileOpen = shownPage() == tree->page(TreePart::ArpeggiatorPage);
        // The queued slide of the entry's press runs now, and is held.
        settle();
        stayedOnMixer = !Access::editScreen(window());
    });
    QWidget* entry = tree->selectPartCommonArpeggiator;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), entry->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(entry, &event);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(tree->selectPartCommonArpeggiator->isChecked());
    EXPECT_TRUE(shownWhileOpen);
    EXPECT_TRUE(stayedOnMixer);
    // The runner refers to local variables, so it is taken away before events are processed again.
    tree->radioFilter()->setMenuRunner({});
    settle();
    Access::editScreen(window()) = true;
}

// ---- end to end -----------------------------------------------------------------------------

TEST_F(TreePartTest, SelectingPart3InTheMixerShowsItsGeneralPage)
{
    tree->selectPartCommonGeneral->click();
    // Leaving part 3 first makes the mixer selection below do real work, since SetUp has already
    // put the tree on that part.
    frame->setPart(0);
    window().selectMultiPart(3, true);
    settle();
    auto* general = qobject_cast<PartCommonGeneral*>(shownPage());
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->part(), 3);
    EXPECT_EQ(tree->part(), 3);
}

TEST_F(TreePartTest, TheArpeggioLibraryFromItsPageMarksIt)
{
    tree->selectPartCommonArpeggiator->click();
    auto* page = qobject_cast<PartCommonArpeggiator*>(tree->page(TreePart::ArpeggiatorPage));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->openArpLibrary->isHidden());
    page->showArpLibrary();
    // The page's mark and the library's slide arrive through the event loop at different moments,
    // so they are waited for one after the other. Closing the library before the slide has ended
    // would test a half-open state.
    ASSERT_TRUE(eventsUntil([page] { return !page->openArpLibrary->isHidden(); }));
    // The library area has slid in.
    ASSERT_TRUE(eventsUntil([] { return Access::libraryShown(window()); }));
    // The window's mark-off when the library goes reaches the page too.
    EXPECT_EQ(Access::libraryCurrentPopup(window()).data(), Access::libraryArpeggioPopup(window()));
    Access::libraryOpenMarkOff(window());
    EXPECT_TRUE(page->openArpLibrary->isHidden());
    Access::closeLibraryPopup(window());
    settle();
}

TEST_F(TreePartTest, TheWaveLibraryMarksTheOscillatorPageAndTheElementRow)
{
    // Both pages are shown once so that they exist before the mark is set. Pages are made on
    // demand, and page() would return null for one never visited.
    tree->selectNormalElementAll->click();
    tree->selectElement1->click();
    auto* all = qobject_cast<ElementAll*>(tree->page(TreePart::ElementAllPage));
    auto* oscillator = qobject_cast<ElementOscillatorPitch*>(tree->page(TreePart::OscillatorPage));
    ASSERT_NE(all, nullptr);
    ASSERT_NE(oscillator, nullptr);
    // The second argument is a row counted from zero, so 4 marks the fifth element's row.
    frame->waveLibraryOpen(true, 4);
    EXPECT_FALSE(oscillator->openWaveLibrary->isHidden());
    EXPECT_FALSE(all->rows[4]->openWaveLibraryElement->isHidden());
    // Closing names row 2 although row 4 was opened. Every row must end up unmarked, so the index
    // does not limit what closing clears.
    frame->waveLibraryOpen(false, 2);
    EXPECT_TRUE(oscillator->openWaveLibrary->isHidden());
    for (ElementAllParam* row : all->rows)
        EXPECT_TRUE(row->openWaveLibraryElement->isHidden());
}

TEST_F(TreePartTest, ADrumVoiceOnThePartRelaysTheTreeInTheEditor)
{
    tree->selectPartCommonGeneral->click();
    window().selectMultiPart(3, true);
    settle();
    ASSERT_FALSE(tree->isDrumVoice());
    // Unlike the other drum tests, nothing calls setPart afterwards. The tree has to find out
    // about the new type from the pulse alone.
    setVoiceType(3, 1);
    // The core reports a voice change as a pulse of the notifier word.
    writeNamed("FEkEditorState/kVoiceChange", 3, 1);
    writeNamed("FEkEditorState/kVoiceChange", 3, 0);
    // No settle() comes before these checks: the new layout must be finished by the time the write
    // of 0 returns.
    EXPECT_TRUE(tree->isDrumVoice());
    EXPECT_FALSE(tree->selectDrum->isHidden());
    EXPECT_TRUE(tree->selectNormal->isHidden());
}

} // namespace tree_part_test
