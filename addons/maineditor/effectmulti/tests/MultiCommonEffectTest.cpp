// The multi common effect page on the shared editor core: the chorus detail
// first, the select bars and the focus switching between chorus and reverb,
// the selections it only stores, the insertion block by mode, the part-level
// controls it never shows, and the cover it keeps above a new panel.
#include "EffectPageTestSupport.h"

#include "addons/maineditor/effectmulti/EffectParamVariants.h"
#include "addons/maineditor/effectmulti/MultiCommonEffect.h"
#include "widgets/PopupDial.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>

using namespace effectmulti_test;

namespace {

// The fixture holds no page; each test makes its own. What it guards is the state of the shared
// window and core: mode 1 is set before and after each test, because a test may leave another mode
// behind.
class MultiCommonEffectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }
    void SetUp() override { setMode(1); }
    void TearDown() override
    {
        // The cover test sets this to 0 on the shared window. Putting it back here works even when
        // a failed assertion ends that test early.
        Access::setLastCompareKind(*shared().window, 2);
        setMode(1);
    }

    // Gives a page that is already attached to the shared core, for tests that need bound
    // controls. The page is not shown, so they ask isVisibleTo, which tells whether a control
    // would show along with its page.
    static std::unique_ptr<MultiCommonEffect> makePage()
    {
        auto page = std::make_unique<MultiCommonEffect>(shared().window.get());
        page->setMemAPI(shared().editor->core);
        settle();
        return page;
    }
};

} // namespace

TEST_F(MultiCommonEffectTest, StartsWithTheChorusDetailAndTheMultiDiagram)
{
    // Built without makePage on purpose: no memory is attached, so the checks see what the
    // constructor alone sets up.
    MultiCommonEffect page(shared().window.get());
    EXPECT_EQ(page.currentEffect, EffectSuperClass::Chorus);
    // Image 1 marks the selected bar and image 0 the other one, so exactly one of the two may be
    // at 1.
    EXPECT_EQ(page.selectChorus->currentImage(), 1);
    EXPECT_EQ(page.selectReverb->currentImage(), 0);
    EXPECT_EQ(page.connection->displayMode(), 0);
    ASSERT_EQ(page.stackEffectParam->count(), 2);
    EXPECT_EQ(page.stackEffectParam->widget(0), page.chorusDetail);
    EXPECT_EQ(page.stackEffectParam->widget(1), page.reverbDetail);
    EXPECT_EQ(page.stackEffectParam->currentWidget(), page.chorusDetail);
    // What the multi level has no use for is gone.
    EXPECT_EQ(page.drumEffectBackground, nullptr);
    EXPECT_EQ(page.dialInsChorusSend, nullptr);
    EXPECT_EQ(page.textInsReverbSend, nullptr);
    // A null member alone would not prove that the widget is gone, so this looks among the page's
    // children by object name.
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("dialInsReverbSend")), nullptr);
    // Both pictures are brought to one pixel format first, so the comparison is about their pixels
    // and not about how each is stored.
    EXPECT_EQ(page.backgroundPixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              QImage(QStringLiteral(":/img/editor/nbqe_bak_mul_com_efc.png")).convertToFormat(QImage::Format_ARGB32));
}

TEST_F(MultiCommonEffectTest, TheReverbBarShowsTheReverbDetailOnce)
{
    auto page = makePage();
    ASSERT_EQ(page->stackEffectParam->currentWidget(), page->chorusDetail);
    clickMiddle(page->selectReverb);
    EXPECT_EQ(page->currentEffect, EffectSuperClass::Reverb);
    EXPECT_EQ(page->selectReverb->currentImage(), 1);
    EXPECT_EQ(page->selectChorus->currentImage(), 0);
    EXPECT_EQ(page->stackEffectParam->currentWidget(), page->reverbDetail);
    EXPECT_TRUE(page->stackEffectParam->isVisibleTo(page.get()));
    // A second click on the selected bar must keep the selection. If the bar worked as a toggle,
    // the chorus detail would come back here.
    clickMiddle(page->selectReverb);
    EXPECT_EQ(page->currentEffect, EffectSuperClass::Reverb);
    EXPECT_EQ(page->stackEffectParam->currentWidget(), page->reverbDetail);
    // No update lock may be left behind, neither by the switch nor by the repeated click.
    EXPECT_EQ(page->updateLockCount(), 0);
}

TEST_F(MultiCommonEffectTest, InsertionAndNoSelectionAreOnlyStored)
{
    auto page = makePage();
    // These three values change currentEffect and nothing else. The bars and the stack go on
    // showing chorus, so currentEffect and the visible detail may differ.
    for (EffectSuperClass::EffectSelect select :
         {EffectSuperClass::InsertionA, EffectSuperClass::InsertionB, EffectSuperClass::NoEffect}) {
        page->effectSelect(select);
        EXPECT_EQ(page->currentEffect, select);
        EXPECT_EQ(page->selectChorus->currentImage(), 1);
        EXPECT_EQ(page->selectReverb->currentImage(), 0);
        EXPECT_EQ(page->stackEffectParam->currentWidget(), page->chorusDetail);
    }
    // The page now holds NoEffect while chorus is on view, and from this state a real selection
    // must still switch the detail.
    page->effectSelect(EffectSuperClass::Reverb);
    EXPECT_EQ(page->stackEffectParam->currentWidget(), page->reverbDetail);
    page->effectSelect(EffectSuperClass::Chorus);
    EXPECT_EQ(page->stackEffectParam->currentWidget(), page->chorusDetail);
}

TEST_F(MultiCommonEffectTest, VoiceModeHidesThePartInsertionSwitches)
{
    auto page = makePage();
    EXPECT_TRUE(page->insertionEffectSwBackground->isVisibleTo(page.get()));
    // The mode changes while the page exists, so the page itself has to follow it: the block goes
    // away in mode 0 and comes back in mode 1 without a new page.
    setMode(0);
    EXPECT_FALSE(page->insertionEffectSwBackground->isVisibleTo(page.get()));
    setMode(1);
    EXPECT_TRUE(page->insertionEffectSwBackground->isVisibleTo(page.get()));
}

TEST_F(MultiCommonEffectTest, PartLevelControlsNeverShowAndTheSwitchesAreTheParts)
{
    auto page = makePage();
    // Asking for part 5 must have no effect here: part() stays 0 and the part-level controls stay
    // hidden.
    page->setPart(5);
    settle();
    // The casts give the braced list one element type, which the loop needs because the controls
    // are of different classes.
    for (QWidget* partLevel :
         {static_cast<QWidget*>(page->insertionEffectSwCurrent), static_cast<QWidget*>(page->dialChorusSend),
          static_cast<QWidget*>(page->textChorusSend), static_cast<QWidget*>(page->dialReverbSend),
          static_cast<QWidget*>(page->textReverbSend)})
        EXPECT_FALSE(partLevel->isVisibleTo(page.get())) << partLevel->objectName().toStdString();
    EXPECT_EQ(page->part(), 0);
    // Switch k is part k's.
    ASSERT_TRUE(page->insertionEffectSw1->connected);
    // The names count from 1 and the channels from 0, so switch 16 belongs to channel 15.
    ASSERT_TRUE(page->insertionEffectSw16->connected);
    EXPECT_EQ(page->insertionEffectSw1->channel, 0);
    EXPECT_EQ(page->insertionEffectSw16->channel, 15);
    // The first part's switch follows its part's parameter (on in a new multi).
    COnOffButton_tollan* first = page->insertionEffectSw1;
    // Off first and then on, so both directions are seen and the shared model ends with the switch
    // on again.
    writeBound(first, 0);
    EXPECT_TRUE(eventsUntil([&] { return !first->isChecked(); }));
    writeBound(first, 1);
    EXPECT_TRUE(eventsUntil([&] { return first->isChecked(); }));
}

TEST_F(MultiCommonEffectTest, FocusIntoTheChorusReturnSelectsTheChorusDetail)
{
    auto page = makePage();
    // Reverb is selected first, so the change to chorus can come only from the focus.
    page->effectSelect(EffectSuperClass::Reverb);
    page->show();
    // Qt gives keyboard focus only within an active window, so the page has to be shown and made
    // active before setFocus can have its effect.
    QApplication::setActiveWindow(page.get());
    page->dialChorusReturn->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(eventsUntil([&] { return page->currentEffect == EffectSuperClass::Chorus; }));
    EXPECT_EQ(page->stackEffectParam->currentWidget(), page->chorusDetail);
    page->hide();
}

TEST_F(MultiCommonEffectTest, UnderTheCoverTheBarsSwitchTheDetailAndTheNewPanelIsCovered)
{
    auto page = makePage();
    // The compare kind is set before the cover is raised, so the cover comes up under that kind.
    Access::setLastCompareKind(*shared().window, 0);
    page->showCover(true);
    QLabel* cover = page->coverLabel();
    ASSERT_FALSE(cover->isHidden());
    clickMiddle(page->selectReverb);
    EXPECT_EQ(page->stackEffectParam->currentWidget(), page->reverbDetail);
    // Among sibling widgets Qt keeps the child list in stacking order, with later ones on top. The
    // cover must therefore come after the detail stack, and the bar after the cover, or it could
    // not be clicked.
    const QObjectList children = page->children();
    EXPECT_GT(children.indexOf(cover), children.indexOf(page->stackEffectParam));
    EXPECT_GT(children.indexOf(page->selectReverb), children.indexOf(cover));
    EXPECT_FALSE(cover->isHidden());
    EXPECT_EQ(cover->pixmap().toImage().pixelColor(5, 5).alpha(), 0); // no veil over the stored values
    // Switching back must work as well while the cover is still up.
    clickMiddle(page->selectChorus);
    EXPECT_EQ(page->stackEffectParam->currentWidget(), page->chorusDetail);
    page->showCover(false);
}
