// The page bases over the real editor core: binding by part and element, the
// editor mode, the nesting repaint hold, the lamps and the compare cover.
#include "WindowTestAccess.h"

#include "addons/maineditor/shell/Editor.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "console/tests/SharedEditorCore.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/MemProxy.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/Express.h"

#include "addons/maineditor/shell/SharedPageConstants.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <cstdlib>
#include <memory>

namespace {

// A parameter widget whose address the core fills in.
class PageBaseProxy : public QWidget, public TMemProxy_tollan {
public:
    // The name is set at construction, so the page can find and bind the widget as soon as it is
    // given the memory or its part.
    explicit PageBaseProxy(QWidget* parent, const char* name)
        : QWidget(parent)
    {
        setNamedAddress(QString::fromLatin1(name));
    }
    // Both overrides are empty because the tests look only at the address fields and the connected
    // flag, not at values received.
    void process(const Q_UINT8*, int, Q_UINT32) override {}
    void connectMemAPI() override {}
};

// Counts the paint events a widget receives.
class PageBasePaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the watched widget still paints as usual.
        return false;
    }
};

// Counts the calls of the overridable update slots.
template <class Base>
class PageBaseCounting : public Base {
public:
    // Each override counts and then calls the base, so the page behaves as it would without the
    // counters.
    explicit PageBaseCounting(MainEditorIEditorExtensions_tollan* owner)
        : Base(owner)
    {
    }
    int suspends = 0;
    int restarts = 0;
    int voiceTypeUpdates = 0;
    void suspendUpdate() override
    {
        ++suspends;
        Base::suspendUpdate();
    }
    void restartUpdate() override
    {
        ++restarts;
        Base::restartUpdate();
    }
};

class CountingPartPage : public PageBaseCounting<CPartEditor_tollan> {
public:
    using PageBaseCounting::PageBaseCounting;
    // Counts without calling the base: the test asks only whether the flag's setter triggers the
    // update.
    void updateVoiceType() override { ++voiceTypeUpdates; }
};

using CountingPage = PageBaseCounting<CEditor>;

// The program's shared core, in its initial state at each test's start.
class PageBase : public editor_test::SharedEditorCoreTest {
protected:
    void SetUp() override
    {
        core = editor.core;
        window.reset(NS_MainEditor_tollan::createMainEditorWindow(nullptr, nullptr));
    }
    // The pages are locals of the test bodies, so they are gone before the window whose pointer
    // they were given.
    void TearDown() override { window.reset(); }

    // Shows the page and waits for its first paint, then starts counting afresh.
    void showAndSettle(QWidget& page, PageBasePaintCounter& counter)
    {
        page.installEventFilter(&counter);
        page.show();
        // An ASSERT in a helper leaves only the helper, not the test that called it. The remaining
        // events are run after the first paint so that a late one is not counted as the test's
        // own.
        ASSERT_TRUE(tollan_test::processEventsUntil([&] { return counter.paints > 0; }));
        tollan_test::drainEvents();
        QCoreApplication::processEvents();
        counter.paints = 0;
    }

    // Writes the editor mode to the core. In these tests 0 is voice mode and 5 stands for a mode
    // that is not.
    void setMode(int mode)
    {
        ASSERT_EQ(core->MAPI_setIndParam(216, 1, 0, mode, 0, IMemAPI::EPostAction_Default), S_OK);
    }

    // Whether a key typed into the field reaches it.
    static bool keyReaches(QLineEdit& field)
    {
        // Clearing first matters: an "a" left from an earlier call would look like a key that got
        // through. The event is sent straight to the field, so no focus is needed.
        field.clear();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&field, &press);
        return field.text() == QStringLiteral("a");
    }

    static QColor coverPixel(const QLabel& cover, int x, int y)
    {
        return cover.pixmap().toImage().convertToFormat(QImage::Format_ARGB32).pixelColor(x, y);
    }

    // The cover's colour is kept premultiplied: a component may come back one off.
    static void expectCoverColour(const QColor& seen, const QColor& expected)
    {
        // Alpha is not changed by premultiplying, so it has to match exactly. Only the colours get
        // a margin of one.
        EXPECT_EQ(seen.alpha(), expected.alpha());
        if (expected.alpha() == 0)
            return; // a clear pixel keeps no colour
        EXPECT_LE(std::abs(seen.red() - expected.red()), 1) << seen.name(QColor::HexArgb).toStdString();
        EXPECT_LE(std::abs(seen.green() - expected.green()), 1) << seen.name(QColor::HexArgb).toStdString();
        EXPECT_LE(std::abs(seen.blue() - expected.blue()), 1) << seen.name(QColor::HexArgb).toStdString();
    }

    VornIMemAPI_tollan* core = nullptr;
    std::unique_ptr<MainEditorIEditorExtensions_tollan> window;
};

// ---- Repaint hold --------------------------------------------------------------------------

TEST_F(PageBase, ThreeLocksAndThreeUnlocksDisableOnceAndRepaintOnceAtTheLast)
{
    // Checks the count and its two edges: only going from 0 to 1 suspends, and only going from 1
    // to 0 restarts.
    CountingPage page(window.get());
    page.resize(520, 300);
    PageBasePaintCounter counter;
    showAndSettle(page, counter);
    page.restarts = 0; // the show's own restart is not counted

    page.lockUpdates();
    page.lockUpdates();
    page.lockUpdates();
    // Three locks, one suspension: the second and third only raise the count.
    EXPECT_EQ(page.suspends, 1);
    EXPECT_EQ(page.updateLockCount(), 3);
    EXPECT_FALSE(page.updatesEnabled());

    // Paints are counted around the calls: the repaint comes at once, not on a later pass.
    int paintsBefore = counter.paints;
    page.unlockUpdates();
    page.unlockUpdates();
    // Two of three unlocks leave a count of 1, so updates stay off and nothing is painted yet.
    EXPECT_EQ(page.updateLockCount(), 1);
    EXPECT_EQ(page.restarts, 0);
    EXPECT_FALSE(page.updatesEnabled());
    EXPECT_EQ(counter.paints, paintsBefore);

    paintsBefore = counter.paints;
    page.unlockUpdates();
    EXPECT_EQ(page.updateLockCount(), 0);
    EXPECT_EQ(page.restarts, 1);
    EXPECT_TRUE(page.updatesEnabled());
    // No events run between the unlock and this check, so the paint has to happen inside
    // unlockUpdates. A merely scheduled update would leave the count unchanged.
    EXPECT_EQ(counter.paints, paintsBefore + 1);
    EXPECT_EQ(page.suspends, 1);
}

// The count must stop at 0. At -1 the next lock would only bring it back to 0 and the page would
// go on painting. The unlock still restarts and repaints.
TEST_F(PageBase, UnlockingWithNothingLockedEnablesAndRepaints)
{
    CountingPage page(window.get());
    page.resize(520, 300);
    PageBasePaintCounter counter;
    showAndSettle(page, counter);
    page.restarts = 0; // the show's own restart is not counted

    const int paintsBefore = counter.paints;
    page.unlockUpdates();
    EXPECT_EQ(page.updateLockCount(), 0);
    EXPECT_EQ(page.restarts, 1);
    EXPECT_TRUE(page.updatesEnabled());
    EXPECT_EQ(counter.paints, paintsBefore + 1);
}

// Locks that were never matched must not leave a page frozen when it is shown again, so showing
// drops the count from 2 straight to 0.
TEST_F(PageBase, ShowingAPageEndsASuspensionLeftOpen)
{
    CountingPage page(window.get());
    page.resize(520, 300);
    PageBasePaintCounter counter;
    showAndSettle(page, counter);
    page.hide();

    page.lockUpdates();
    page.lockUpdates();
    ASSERT_FALSE(page.updatesEnabled());
    page.show();
    EXPECT_EQ(page.updateLockCount(), 0);
    EXPECT_TRUE(page.updatesEnabled());
    // The paint counter was set to 0 before the page was hidden, so a paint seen here comes from
    // showing it again.
    EXPECT_TRUE(tollan_test::processEventsUntil([&] { return counter.paints > 0; }));

    // The next lock starts from nothing again.
    page.lockUpdates();
    // A count of 3 here would mean that showing the page had switched updates on but kept the two
    // old locks.
    EXPECT_EQ(page.updateLockCount(), 1);
    page.unlockUpdates();
    EXPECT_TRUE(page.updatesEnabled());
}

// The page is never shown: the count and the updates flag work without a visible window. Leaving a
// scope releases one level, so the inner guard must not end the outer one's hold.
TEST_F(PageBase, TheGuardHoldsRepaintsForItsScopeAndNests)
{
    CountingPage page(window.get());
    {
        CEditorUpdateLock outer(&page);
        {
            CEditorUpdateLock inner(&page);
            EXPECT_EQ(page.updateLockCount(), 2);
        }
        EXPECT_EQ(page.updateLockCount(), 1);
        EXPECT_FALSE(page.updatesEnabled());
    }
    EXPECT_EQ(page.updateLockCount(), 0);
    EXPECT_TRUE(page.updatesEnabled());
    // Two nested guards give one suspension and one restart, at the outer guard's start and end.
    EXPECT_EQ(page.suspends, 1);
    EXPECT_EQ(page.restarts, 1);
    CEditorUpdateLock none(nullptr); // no page: nothing to hold
}

// ---- Editor mode and binding ---------------------------------------------------------------

TEST_F(PageBase, VoiceModeFollowsTheEditorModeOnceBound)
{
    setMode(0);
    CEditor page(window.get());
    EXPECT_TRUE(page.keepOnReplace());
    // Without memory the call must be harmless: voice mode stays false although the core already
    // holds mode 0, and no notifier is made.
    page.updateMode(); // nothing to read yet
    EXPECT_FALSE(page.voiceMode());
    EXPECT_EQ(page.modeNotifier(), nullptr);

    page.setMemAPI(core);
    EXPECT_EQ(page.memAPI(), core);
    ASSERT_NE(page.modeNotifier(), nullptr);
    // The page is the notifier's parent, so the notifier is deleted along with it.
    EXPECT_EQ(page.modeNotifier()->parent(), &page);
    // No events have run since the memory was given, so the page must have read the mode itself
    // instead of waiting for a change.
    EXPECT_TRUE(page.voiceMode()); // read at once

    // Later changes reach the page through the notifier, possibly queued, so each one is awaited.
    // Going both ways shows that the flag is cleared as well as set.
    setMode(5);
    EXPECT_TRUE(tollan_test::processEventsUntil([&] { return !page.voiceMode(); }));
    setMode(0);
    EXPECT_TRUE(tollan_test::processEventsUntil([&] { return page.voiceMode(); }));
    setMode(5);
    EXPECT_TRUE(tollan_test::processEventsUntil([&] { return !page.voiceMode(); }));
}

// A second notifier for the same parameter would make the page handle each mode change twice.
TEST_F(PageBase, AttachingAgainKeepsOneModeNotifier)
{
    CPartEditor_tollan page(window.get());
    page.setMemAPI(core);
    page.setMemAPI(core);
    EXPECT_EQ(page.findChildren<CSimpleNotifier_tollan*>().size(), 1);
}

TEST_F(PageBase, APlainPageBindsItsWidgetsWhenTheMemoryComes)
{
    CEditor page(window.get());
    auto* online = new PageBaseProxy(&page, "00kEditorState/kOnline");
    EXPECT_FALSE(online->connected);
    page.setMemAPI(core);
    // A plain page depends on no part, so it can bind its children as soon as the memory arrives.
    // The name resolves to block 216, parameter 3.
    EXPECT_TRUE(online->connected);
    EXPECT_EQ(online->block, 216);
    EXPECT_EQ(online->parameter, 3);
}

TEST_F(PageBase, APartPageBindsForItsPartOnly)
{
    CountingPartPage page(window.get());
    auto* hold = new PageBaseProxy(&page, "FEkArpeggioPartParam8/kHold");
    page.setMemAPI(core);
    // The channel is the part number, which is not known yet. Binding now could attach the widget
    // to the wrong part.
    EXPECT_FALSE(hold->connected); // binding waits for the part

    page.setPart(5);
    EXPECT_EQ(page.part(), 5);
    EXPECT_TRUE(hold->connected);
    EXPECT_EQ(hold->channel, 5);

    // Only the number: the widgets stay on their part.
    page.setPartNumber(7);
    EXPECT_EQ(page.part(), 7);
    // setPartNumber changes what part() returns but does not bind again, so the widget stays on
    // channel 5 while the page says 7. Only setPart moves it.
    EXPECT_EQ(hold->channel, 5);

    page.setPart(9);
    EXPECT_EQ(hold->channel, 9);

    EXPECT_EQ(page.voiceTypeUpdates, 0);
    page.setVoiceTypeFlag(true);
    EXPECT_TRUE(page.voiceTypeFlag());
    // Setting the flag calls the update slot, once. The part changes above did not call it.
    EXPECT_EQ(page.voiceTypeUpdates, 1);
}

TEST_F(PageBase, AnElementPageBindsForPartAndElementAndKeepsTheElement)
{
    CElementEditor_tollan page(window.get());
    auto* wave = new PageBaseProxy(&page, "FCkVoiceElementParam8/kWaveSelect");
    page.setMemAPI(core);
    page.setPartElement(2, 5);
    ASSERT_TRUE(wave->connected);
    EXPECT_EQ(page.part(), 2);
    EXPECT_EQ(page.element(), 5);
    EXPECT_EQ(wave->channel, 2);
    // Kept to compare with: the part selects the channel and the element selects the block.
    const SINT16 elementBlock = wave->block;

    page.setPart(3);
    EXPECT_EQ(page.part(), 3);
    // Changing only the part must bind again with the element set earlier. Falling back to element
    // 0 would show as a block lower by 5.
    EXPECT_EQ(page.element(), 5);
    EXPECT_EQ(wave->channel, 3);
    EXPECT_EQ(wave->block, elementBlock);

    page.setPartElement(3, 0);
    // Elements have consecutive blocks, so going from element 5 to element 0 lowers the block by
    // exactly 5.
    EXPECT_EQ(wave->block, elementBlock - 5);
}

// ---- Lamps ---------------------------------------------------------------------------------

TEST_F(PageBase, EachLampIsMadeOnceHiddenInItsPlaceWithItsImage)
{
    CEditor page(window.get());
    // The lamps are made on first use, so a page nobody has asked for one has none.
    EXPECT_TRUE(page.findChildren<CExpress*>().isEmpty());

    struct LampCase {
        CExpress* (CEditor::*lamp)();
        // The left edges are 11 pixels apart, 498, 487, 476 and 465: a lamp 9 wide and a gap of 2.
        int left;
        const char* image;
    };
    const LampCase lamps[] = {
        {&CEditor::indicator1, 498, ":/img/editor/nbqe_led_editflag_f_l.png"},
        {&CEditor::indicator2, 487, ":/img/editor/nbqe_led_editflag_g_l.png"},
        {&CEditor::indicator3, 476, ":/img/editor/nbqe_led_editflag_m_l.png"},
        {&CEditor::indicator4, 465, ":/img/editor/nbqe_led_editflag_v_l.png"},
    };
    for (const LampCase& c : lamps) {
        SCOPED_TRACE(c.image);
        CExpress* lamp = (page.*c.lamp)();
        ASSERT_NE(lamp, nullptr);
        // Asking again must return the same lamp. A second one would lie on top of the first, and
        // hiding one would leave the other showing.
        EXPECT_EQ((page.*c.lamp)(), lamp);
        EXPECT_EQ(lamp->parentWidget(), &page);
        EXPECT_EQ(lamp->geometry(), QRect(c.left, 2, 9, 9));
        EXPECT_TRUE(lamp->isHidden());
        const QImage expected(QString::fromLatin1(c.image));
        // A missing image would be null, and the comparison below could then pass with a lamp that
        // has no image either.
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(lamp->backgroundPixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                  expected.convertToFormat(QImage::Format_ARGB32));
    }
    // Each lamp was asked for twice, so 4 and not 8 shows that the second call makes nothing.
    EXPECT_EQ(page.findChildren<CExpress*>().size(), 4);
}

// ---- Compare cover -------------------------------------------------------------------------

TEST_F(PageBase, TheCoverHoldsThePagesKeysAndTintsNothing)
{
    CPartEditor_tollan page(window.get());
    page.resize(520, 300);
    auto* field = new QLineEdit(&page);
    field->setGeometry(10, 20, 100, 20);
    page.show();
    QLabel* cover = page.coverLabel();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->isHidden());
    // Shows that the field takes keys without the cover, so that the refusal below can be put down
    // to the cover.
    ASSERT_TRUE(keyReaches(*field));

    MainEditorWindowTestAccess::setLastCompareKind(*window, 0);
    page.showCover(true);
    EXPECT_FALSE(cover->isHidden());
    EXPECT_EQ(cover->geometry(), QRect(0, 0, 520, 300));
    // Qt stacks sibling widgets in the order of the parent's children, so the last child lies on
    // top.
    EXPECT_EQ(page.children().last(), cover); // above every other child
    ASSERT_EQ(cover->pixmap().size(), QSize(520, 300));
    expectCoverColour(coverPixel(*cover, 0, 0), kColorMixingCompareCover);
    expectCoverColour(coverPixel(*cover, 519, 299), kColorMixingCompareCover);
    // The key is sent straight to the field, so lying above it is not enough: the covered page has
    // to stop the key itself.
    EXPECT_FALSE(keyReaches(*field));

    page.showCover(false);
    EXPECT_TRUE(cover->isHidden());
    EXPECT_TRUE(keyReaches(*field));
}

TEST_F(PageBase, SettingThePartLaysAShownCoverAgainWithTheCurrentCompareColour)
{
    CPartEditor_tollan page(window.get());
    page.setMemAPI(core);
    page.resize(520, 300);
    auto* field = new QLineEdit(&page);
    page.show();
    QLabel* cover = page.coverLabel();

    MainEditorWindowTestAccess::setLastCompareKind(*window, 0);
    page.showCover(true);
    // A child added after the cover would lie above it until it is laid again.
    auto* later = new QLabel(&page);
    later->show();
    // Together with the new child and the resize below, this leaves the cover's colour, place in
    // the stack and size to be brought up to date. setPart has to put all three right in one call.
    MainEditorWindowTestAccess::setLastCompareKind(*window, 1);
    page.resize(600, 320);

    page.setPart(3);
    EXPECT_TRUE(cover->isVisible());
    EXPECT_EQ(cover->geometry(), QRect(0, 0, 600, 320));
    EXPECT_EQ(page.children().last(), cover);
    ASSERT_EQ(cover->pixmap().size(), QSize(600, 320));
    expectCoverColour(coverPixel(*cover, 300, 160), kColorVoiceCompareCover);
    EXPECT_FALSE(keyReaches(*field));

    // Only the number changes: the cover is laid again all the same.
    MainEditorWindowTestAccess::setLastCompareKind(*window, 0);
    page.setPartNumber(4);
    expectCoverColour(coverPixel(*cover, 300, 160), kColorMixingCompareCover);

    page.showCover(false);
    // Laying the cover again applies only to one that is shown. A part change must not bring back
    // a hidden cover or hold the keys again.
    page.setPart(5);
    EXPECT_TRUE(cover->isHidden());
    EXPECT_TRUE(keyReaches(*field));
}

TEST_F(PageBase, AnElementPageLaysItsShownCoverAgainToo)
{
    CElementEditor_tollan page(window.get());
    page.setMemAPI(core);
    page.resize(400, 200);
    MainEditorWindowTestAccess::setLastCompareKind(*window, 1);
    // The page is never shown, so the checks use isHidden, which tells whether the label itself
    // was hidden. isVisible would be false under a hidden page in either case.
    page.showCover(true); // covered while not on screen
    page.resize(450, 250);
    // Setting part and element together has to lay the cover again as setPart does: the size must
    // go from 400 by 200 to 450 by 250.
    page.setPartElement(1, 2);
    EXPECT_FALSE(page.coverLabel()->isHidden());
    EXPECT_EQ(page.coverLabel()->geometry(), QRect(0, 0, 450, 250));
    expectCoverColour(coverPixel(*page.coverLabel(), 10, 10), kColorVoiceCompareCover);
}

TEST_F(PageBase, ACoverOutsideACompareBlocksButDoesNotTint)
{
    CEditor page(window.get());
    page.resize(100, 50);
    MainEditorWindowTestAccess::setLastCompareKind(*window, 2); // no compare toggled yet
    page.showCover(true);
    EXPECT_FALSE(page.coverLabel()->isHidden());
    // Kind 2 is neither of the two compares, 0 and 1, that have a colour here. The cover is still
    // shown, but its pixels are fully clear.
    EXPECT_EQ(coverPixel(*page.coverLabel(), 5, 5).alpha(), 0);
}

} // namespace
