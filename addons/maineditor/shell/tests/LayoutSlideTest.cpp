// The mixer and edit screens of the main editor window, the library area and
// the slide between them, driven by a clock the test steps.
#include "MainEditorTestSupport.h"
#include "console/tests/SharedEditorCore.h"
#include "WindowTestAccess.h"

#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/Editor.h"
#include "addons/maineditor/tree/LibraryPopups.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/OnOffButton.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <memory>
#include <vector>

namespace {

using Access = MainEditorWindowTestAccess;
using Window = MainEditorIEditorExtensions_tollan;

// A plain CEditor owned by the window, enough to stand in as the edited page whose visibility the
// tests check.
class LayoutPage : public CEditor {
public:
    explicit LayoutPage(Window* owner) : CEditor(owner) {}
};

// The program's shared editor core, in its initial state at each test's start.
class LayoutSlideTest : public editor_test::SharedEditorCoreTest {
protected:
    void SetUp() override {
        // Every test gets its own window, while the editor core it attaches to comes from the base
        // fixture. Two tests call TearDown and SetUp inside a loop to get a new window for each
        // case.
        window = std::make_unique<Window>(false, nullptr, nullptr, nullptr, "ignored",
                                          Qt::WindowFlags(0x00100000));
        ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
        // The window reads its slide time through this callback, so slides advance only as far as
        // a test moves now. The lambda captures the fixture, so later changes to now are seen at
        // once.
        Access::layoutSlideNow(*window) = [this] { return now; };
        page = new LayoutPage(window.get());
        window->edit(page);
    }
    void TearDown() override {
        // The page is detached first so that the window holds no edited page while the page is
        // deleted. The QPointer makes the delete harmless if the page is already gone.
        window->edit(nullptr);
        delete page.data();
        window.reset();
    }

    // A library pop-up waiting outside the right edge, as the library slots leave it.
    template <typename Popup> Popup* popupOf(QPointer<Popup>& slot) {
        // The pop-up is stored twice: in the slot for its own kind and as the current pop-up. The
        // template lets the voice, wave and arpeggio slots, which have different types, share
        // these steps.
        auto* popup = new Popup(window.get(), window.get());
        popup->move(window->width(), 3);
        popup->hide();
        slot = popup;
        Access::navCurrentPopup(*window) = popup;
        return popup;
    }
    LibraryVoice_tollan* voicePopup() { return popupOf(Access::navVoiceLibraryPopup(*window)); }

    // Time moves to t milliseconds after the start and the slide takes a step.
    void stepTo(qint64 t) {
        // The time t counts from start and not from the previous step, so stepTo(100) followed by
        // stepTo(120) moves the clock by 20 ms. The step is called directly, with no event loop
        // involved.
        now = start + t;
        Access::layoutSlideStep(*window);
    }
    void startSlide(bool open, Window::Area area) {
        // The start is taken again for each slide, so that in a test with several slides the later
        // stepTo calls count from the slide they belong to.
        start = now;
        window->screenSlide(open, area);
    }
    // A timer id of zero means that no slide is running; the window clears the id when a slide
    // ends or is stopped.
    bool sliding() const { return Access::layoutSlideTimerId(*window) != 0; }
    COnOffButton_tollan* editButton() const { return Access::treeAndInfo(*window)->slideScreenButton(); }
    QFrame* editArea() const { return Access::editArea(*window); }

    std::unique_ptr<Window> window;
    // A QPointer turns null if the page is destroyed elsewhere, which TearDown relies on.
    QPointer<LayoutPage> page;
    qint64 now = 1000;
    qint64 start = 1000;
};

// ---- the four layouts ------------------------------------------------------------------

TEST_F(LayoutSlideTest, TheFourLayoutsPlaceMixerEditAreaPopUpAndPage) {
    struct Case {
        const char* name;
        bool editScreen;
        bool library;
        QRect mixer;
        bool largeShown; // else the small view
        int editX;
        bool editAreaShown;
        bool pageShown;
    };
    // The mixer ends 6 pixels before whatever stands to its right: 805 + 6 = 811 and 290 + 6 = 296
    // for the edit area, 493 + 6 = 499 for the pop-up. On the edit screen the pop-up leaves the
    // mixer at 290 and hides the page instead.
    const Case cases[] = {
        {"mixer screen", false, false, {0, 21, 805, 522}, true, 811, true, false},
        {"edit screen", true, false, {0, 21, 290, 522}, false, 296, true, true},
        {"mixer screen with pop-up", false, true, {0, 21, 493, 522}, true, 811, false, false},
        {"edit screen with pop-up", true, true, {0, 21, 290, 522}, false, 296, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case keeps the pop-up and layout of one case from reaching the
        // next.
        TearDown();
        SetUp();
        LibraryVoice_tollan* popup = c.library ? voicePopup() : nullptr;
        // Going to the opposite screen first makes the next call a real change, also for the cases
        // that end on the mixer screen where a new window starts.
        window->screenShift(!c.editScreen, Window::EditArea);
        window->screenShift(c.editScreen, Window::EditArea);
        window->screenShift(c.library, Window::LibraryArea);
        MixerViewBase_tollan* shown = c.largeShown
                                          ? static_cast<MixerViewBase_tollan*>(Access::mixerPartL(*window))
                                          : Access::mixerPartS(*window);
        MixerViewBase_tollan* other = c.largeShown
                                          ? static_cast<MixerViewBase_tollan*>(Access::mixerPartS(*window))
                                          : Access::mixerPartL(*window);
        EXPECT_EQ(shown->geometry(), c.mixer);
        EXPECT_FALSE(shown->isHidden());
        EXPECT_TRUE(other->isHidden());
        // Only the full 805 pixel width counts as stretched; the same large view at 493 pixels
        // beside a pop-up does not.
        EXPECT_EQ(shown->isStretched(), c.largeShown && !c.library);
        EXPECT_EQ(editArea()->pos(), QPoint(c.editX, 3));
        EXPECT_EQ(!editArea()->isHidden(), c.editAreaShown);
        EXPECT_EQ(!page->isHidden(), c.pageShown);
        if (popup) {
            // The helper put the pop-up at the window's right edge, so this position shows that
            // the shift itself moved it into place.
            EXPECT_EQ(popup->pos(), QPoint(499, 3));
            EXPECT_FALSE(popup->isHidden());
        }
        EXPECT_EQ(editButton()->isChecked(), c.editScreen);
        EXPECT_FALSE(sliding());
    }
}

TEST_F(LayoutSlideTest, TheTabAndTheModeChooseTheMixerPair) {
    struct Case {
        const char* name;
        int tab;
        bool voiceMode;
        bool editScreen;
        // A function and not a view pointer, because the accessors give different view classes;
        // the common return type lets one table hold them all.
        std::function<QWidget*(Window&)> shown;
    };
    // The audio-input tab wins over voice mode, as the second case shows with both set. On the
    // other tab the mode chooses between the voice and part views, and the screen then chooses the
    // small or large one.
    const std::vector<Case> cases = {
        {"audio-input tab, mixer screen", 2, false, false,
         [](Window& w) { return Access::mixerAudioInL(w); }},
        {"audio-input tab in voice mode, edit screen", 2, true, true,
         [](Window& w) { return Access::mixerAudioInS(w); }},
        {"voice mode, mixer screen", 1, true, false, [](Window& w) { return Access::mixerVoiceL(w); }},
        {"voice mode, edit screen", 1, true, true, [](Window& w) { return Access::mixerVoiceS(w); }},
        {"multi mode, edit screen", 1, false, true, [](Window& w) { return Access::mixerPartS(w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tab and mode are written straight into the window's fields, which lays nothing out.
        // The two shifts below make the window choose its view again.
        Access::selectedTab(*window) = c.tab;
        Access::voiceMode(*window) = c.voiceMode;
        window->screenShift(!c.editScreen, Window::EditArea);
        window->screenShift(c.editScreen, Window::EditArea);
        QWidget* const views[] = {Access::mixerPartS(*window),    Access::mixerPartL(*window),
                                  Access::mixerVoiceS(*window),   Access::mixerVoiceL(*window),
                                  Access::mixerAudioInS(*window), Access::mixerAudioInL(*window)};
        QWidget* expected = c.shown(*window);
        // Exactly one of the six views may be visible, so a view left over from the previous case
        // would fail here.
        for (QWidget* view : views)
            EXPECT_EQ(view->isHidden(), view != expected);
        EXPECT_EQ(expected->width(), c.editScreen ? 290 : 805);
    }
}

// ---- the slides ------------------------------------------------------------------------

TEST_F(LayoutSlideTest, APopUpSlidesInAtTwoPixelsPerMillisecondAndTheLargeMixerFollowsPast810) {
    LibraryVoice_tollan* popup = voicePopup();
    startSlide(true, Window::LibraryArea);
    ASSERT_TRUE(sliding());
    // The slide starts with the pop-up at 1014, not at the window-edge position the helper gave
    // it, and shows it before the first step.
    EXPECT_EQ(popup->pos(), QPoint(1014, 3));
    EXPECT_FALSE(popup->isHidden());
    EXPECT_EQ(Access::layoutSlidePartner(*window), Access::mixerPartL(*window));

    struct Tick {
        qint64 t;
        int popupX;
        int mixerWidth;
    };
    // The pop-up's x is 1014 - 2t, never below 499. The mixer width is x - 6, never above 805: at
    // 101 ms x is 812 and 806 is capped to 805, at 102 ms x is 810 and the width 804. At 258 ms x
    // would be 498, so it stops at 499 and the slide ends.
    const Tick ticks[] = {
        {0, 1014, 805},  {50, 914, 805},  {101, 812, 805}, {102, 810, 804},
        {150, 714, 708}, {257, 500, 494}, {258, 499, 493},
    };
    for (const Tick& tick : ticks) {
        SCOPED_TRACE(tick.t);
        stepTo(tick.t);
        EXPECT_EQ(popup->x(), tick.popupX);
        EXPECT_EQ(Access::mixerPartL(*window)->width(), tick.mixerWidth);
    }
    EXPECT_FALSE(sliding());
    EXPECT_EQ(popup->pos(), QPoint(499, 3));
    EXPECT_EQ(Access::mixerPartL(*window)->geometry(), QRect(0, 21, 493, 522));
    EXPECT_FALSE(Access::mixerPartL(*window)->isStretched());
    EXPECT_TRUE(editArea()->isHidden());
    EXPECT_TRUE(Access::libraryShown(*window));
}

TEST_F(LayoutSlideTest, ALateTickShortensTheSlideInsteadOfSlowingIt) {
    voicePopup();
    startSlide(true, Window::LibraryArea);
    // The position follows from the elapsed time and not from the number of steps. After 5000 ms
    // the distance would be 10000 pixels, so one step reaches the end position and stops the
    // slide.
    stepTo(5000);
    EXPECT_FALSE(sliding());
    EXPECT_EQ(Access::navCurrentPopup(*window)->x(), 499);
}

TEST_F(LayoutSlideTest, APopUpSlidesOutAndClosesKeepingItsListMode) {
    LibraryVoice_tollan* popup = voicePopup();
    // A mode set here is looked for in the window's saved list modes after the close.
    popup->setViewMode(2);
    window->screenShift(true, Window::LibraryArea);
    // The window drops its own pointer on closing, so a separate guard is needed to tell a hidden
    // pop-up from a deleted one.
    QPointer<LibraryVoice_tollan> guard = popup;
    startSlide(false, Window::LibraryArea);
    ASSERT_TRUE(sliding());
    // The library counts as closed as soon as the slide out begins, although the pop-up is still
    // on screen.
    EXPECT_FALSE(Access::libraryShown(*window));
    stepTo(100);
    EXPECT_EQ(popup->x(), 699);
    EXPECT_EQ(Access::mixerPartL(*window)->width(), 693);
    // 499 + 2 * 156 = 811, the point where the mixer is back at its full 805 pixels. The pop-up
    // goes on alone from there until it passes 1014 at 258 ms.
    stepTo(156);
    EXPECT_EQ(popup->x(), 811);
    EXPECT_EQ(Access::mixerPartL(*window)->width(), 805);
    stepTo(258);
    EXPECT_FALSE(sliding());
    EXPECT_TRUE(Access::navCurrentPopup(*window).isNull());
    // The pop-up object still exists after the close; it is only hidden and no longer the current
    // one.
    ASSERT_FALSE(guard.isNull());
    EXPECT_FALSE(guard->isVisible());
    EXPECT_EQ(Access::savedListMode(*window)[0], 2);
    EXPECT_EQ(Access::mixerPartL(*window)->geometry(), QRect(0, 21, 805, 522));
    EXPECT_FALSE(editArea()->isHidden());
}

TEST_F(LayoutSlideTest, OnTheEditScreenAPopUpSlidesOverThePageAndTheSmallMixerStays) {
    window->screenShift(true, Window::EditArea);
    LibraryVoice_tollan* popup = voicePopup();
    startSlide(true, Window::LibraryArea);
    stepTo(100);
    EXPECT_EQ(popup->x(), 814);
    // On the mixer screen the mixer would follow the pop-up's edge. Here it keeps its 290 pixels,
    // since the pop-up's end position of 499 lies to the right of it.
    EXPECT_EQ(Access::mixerPartS(*window)->geometry(), QRect(0, 21, 290, 522));
    stepTo(300);
    EXPECT_EQ(popup->x(), 499);
    EXPECT_EQ(editArea()->pos(), QPoint(296, 3));
    // The edit area stays visible under the pop-up and only the page in it is hidden.
    EXPECT_FALSE(editArea()->isHidden());
    EXPECT_TRUE(page->isHidden());
}

TEST_F(LayoutSlideTest, TheEditAreaSlidesFrom811To296AndTheMixerNarrowsWithIt) {
    startSlide(true, Window::EditArea);
    ASSERT_TRUE(sliding());
    // The screen state changes when the slide starts, while the area is still at 811.
    EXPECT_TRUE(Access::editScreen(*window));
    EXPECT_EQ(Access::layoutSlideMinX(*window), 296);
    EXPECT_EQ(Access::layoutSlideMaxX(*window), 811);
    // The partner is the view that was showing when the slide began. It is resized along the way
    // and replaced by the other size only at the end.
    EXPECT_EQ(Access::layoutSlidePartner(*window), Access::mixerPartL(*window));
    // The button is disabled and shows its other image for as long as the edit area moves; both
    // are restored when the slide ends.
    EXPECT_FALSE(editButton()->isEnabled());
    EXPECT_EQ(editButton()->currentImage(), 1);
    EXPECT_FALSE(page->isHidden());

    struct Tick {
        qint64 t;
        int x;
    };
    // x is 811 - 2t, so 257 ms gives 297, one pixel short of the end. The next millisecond would
    // give 295, which is held at 296.
    const Tick ticks[] = {{0, 811}, {100, 611}, {257, 297}};
    for (const Tick& tick : ticks) {
        SCOPED_TRACE(tick.t);
        stepTo(tick.t);
        EXPECT_EQ(editArea()->x(), tick.x);
        EXPECT_EQ(Access::mixerPartL(*window)->width(), tick.x - 6);
    }
    EXPECT_TRUE(sliding());
    stepTo(258);
    EXPECT_FALSE(sliding());
    EXPECT_EQ(editArea()->pos(), QPoint(296, 3));
    // At rest the small view takes over at 290 pixels and the large one, which had been narrowed,
    // is hidden.
    EXPECT_EQ(Access::mixerPartS(*window)->geometry(), QRect(0, 21, 290, 522));
    EXPECT_FALSE(Access::mixerPartS(*window)->isHidden());
    EXPECT_TRUE(Access::mixerPartL(*window)->isHidden());
    EXPECT_TRUE(editButton()->isEnabled());
    EXPECT_EQ(editButton()->currentImage(), 0);
    EXPECT_TRUE(editButton()->isChecked());

    // And back: the small view widens with the edge.
    startSlide(false, Window::EditArea);
    // Going back, the small view is the one that widens: 296 + 200 = 496 gives a width of 490. The
    // large view returns only when the area reaches 811.
    EXPECT_EQ(Access::layoutSlidePartner(*window), Access::mixerPartS(*window));
    stepTo(100);
    EXPECT_EQ(editArea()->x(), 496);
    EXPECT_EQ(Access::mixerPartS(*window)->width(), 490);
    stepTo(300);
    EXPECT_FALSE(sliding());
    EXPECT_EQ(editArea()->pos(), QPoint(811, 3));
    EXPECT_EQ(Access::mixerPartL(*window)->geometry(), QRect(0, 21, 805, 522));
    EXPECT_TRUE(page->isHidden());
    EXPECT_FALSE(editButton()->isChecked());
}

TEST_F(LayoutSlideTest, BesideAPopUpTheEditAreaSlidesBetween499And296) {
    voicePopup();
    window->screenShift(true, Window::LibraryArea);
    startSlide(true, Window::EditArea);
    EXPECT_EQ(Access::layoutSlideMinX(*window), 296);
    // With a pop-up open the area starts at the pop-up's left edge, 499, and not at 811. The way
    // is 203 pixels, so the slide is over after 102 ms.
    EXPECT_EQ(Access::layoutSlideMaxX(*window), 499);
    EXPECT_EQ(Access::mixerPartL(*window)->geometry(), QRect(0, 21, 493, 522));
    EXPECT_FALSE(Access::mixerPartL(*window)->isStretched());
    stepTo(50);
    EXPECT_EQ(editArea()->x(), 399);
    EXPECT_EQ(Access::mixerPartL(*window)->width(), 393);
    stepTo(102);
    EXPECT_EQ(editArea()->x(), 296);
    EXPECT_FALSE(sliding());

    startSlide(false, Window::EditArea);
    // Beside a pop-up the large view is the one set to the narrow width at the start of the way
    // back, unlike the slide without a pop-up, where the small view widens.
    EXPECT_EQ(Access::mixerPartL(*window)->geometry(), QRect(0, 21, 290, 522));
    stepTo(50);
    EXPECT_EQ(editArea()->x(), 396);
    stepTo(200);
    EXPECT_FALSE(sliding());
    EXPECT_TRUE(editArea()->isHidden()) << "behind the pop-up on the mixer screen";
    // The area stays where its slide ended, at 499, but hidden. A direct shift to the same layout
    // leaves it at 811, as the table of layouts shows.
    EXPECT_EQ(editArea()->x(), 499);
    EXPECT_EQ(Access::mixerPartL(*window)->geometry(), QRect(0, 21, 493, 522));
}

TEST_F(LayoutSlideTest, TheEditModeTextTellsTheScreenAndItsKey) {
    // The text is looked up afresh on each call, because the window replaces it when the screen
    // changes.
    const auto text = [this] { return Access::paramInfoTexts(*window).value(editButton()); };
    EXPECT_EQ(text(), QStringLiteral("Edit Mode Switch\n  Mix Edit Mode\n  Ctrl+Left"));
    startSlide(true, Window::EditArea);
    // The text already names the new screen at the start of the slide.
    EXPECT_EQ(text(), QStringLiteral("Edit Mode Switch\n  Part Edit Mode\n  Ctrl+Right"));
    // The first slide has to finish here, since a request made during a slide is ignored.
    stepTo(1000);
    startSlide(false, Window::EditArea);
    EXPECT_EQ(text(), QStringLiteral("Edit Mode Switch\n  Mix Edit Mode\n  Ctrl+Left"));
}

TEST_F(LayoutSlideTest, TheEditModeButtonStartsTheSlide) {
    // The click reaches the window without startSlide, so the start time is set by hand.
    start = now;
    editButton()->click();
    EXPECT_TRUE(sliding());
    EXPECT_TRUE(Access::editScreen(*window));
    stepTo(1000);
    EXPECT_FALSE(sliding());
    EXPECT_EQ(editArea()->x(), 296);
}

// ---- requests during a slide -----------------------------------------------------------

TEST_F(LayoutSlideTest, ASecondRequestIsIgnoredAndALibraryCloseWaitsForTheOpeningSlide) {
    LibraryVoice_tollan* popup = voicePopup();
    QPointer<LibraryVoice_tollan> guard = popup;
    startSlide(true, Window::LibraryArea);
    stepTo(100);
    // Neither request is queued: the edit screen stays off and no close is pending afterwards.
    window->screenSlide(true, Window::LibraryArea);
    window->screenSlide(true, Window::EditArea);
    EXPECT_FALSE(Access::editScreen(*window));
    EXPECT_FALSE(Access::layoutPendingPopupClose(*window));
    // The pop-up's own close asks for the library area to close.
    popup->externalClose();
    // A close during the opening slide is remembered and not carried out yet, so the library still
    // counts as shown.
    EXPECT_TRUE(Access::layoutPendingPopupClose(*window));
    EXPECT_TRUE(Access::libraryShown(*window));
    stepTo(120);
    // 1014 - 2 * 120 = 774, the place the pop-up would have without the close request.
    EXPECT_EQ(popup->x(), 774) << "the opening slide goes on";

    stepTo(300);
    EXPECT_EQ(popup->x(), 499);
    EXPECT_FALSE(Access::layoutPendingPopupClose(*window));
    // The step that finishes the opening slide also clears the pending flag and starts the closing
    // slide, so the timer is running again.
    ASSERT_TRUE(sliding()) << "the queued close slides out next";
    EXPECT_FALSE(Access::libraryShown(*window));
    // The closing slide began at the current clock time, so its steps are counted from here.
    start = now;
    stepTo(600);
    EXPECT_FALSE(sliding());
    EXPECT_TRUE(Access::navCurrentPopup(*window).isNull());
    ASSERT_FALSE(guard.isNull());
    EXPECT_FALSE(guard->isVisible());
}

TEST_F(LayoutSlideTest, ScreenShiftStopsASlideAndAppliesItsTarget) {
    LibraryVoice_tollan* popup = voicePopup();
    QPointer<LibraryVoice_tollan> guard = popup;
    startSlide(true, Window::LibraryArea);
    stepTo(100);
    // Unlike screenSlide, screenShift is not refused during a slide. It stops the timer and goes
    // straight to the requested layout, closing the half-open pop-up.
    window->screenShift(false, Window::LibraryArea);
    EXPECT_FALSE(sliding());
    EXPECT_FALSE(Access::libraryShown(*window));
    EXPECT_TRUE(Access::navCurrentPopup(*window).isNull());
    ASSERT_FALSE(guard.isNull());
    EXPECT_FALSE(guard->isVisible());
    EXPECT_EQ(Access::mixerPartL(*window)->geometry(), QRect(0, 21, 805, 522));
    EXPECT_FALSE(editArea()->isHidden());

    // A later tick of the stopped timer changes nothing.
    stepTo(400);
    EXPECT_EQ(editArea()->x(), 811);
}

TEST_F(LayoutSlideTest, AStoppedEditSlideLeavesTheEditModeButtonUsable) {
    startSlide(true, Window::EditArea);
    stepTo(100);
    ASSERT_FALSE(editButton()->isEnabled());
    window->screenShift(false, Window::EditArea);
    EXPECT_FALSE(sliding());
    EXPECT_FALSE(Access::editScreen(*window));
    EXPECT_EQ(editArea()->pos(), QPoint(811, 3));
    // The slide disabled the button and its normal end will not come, so stopping it has to enable
    // the button and restore the image as well.
    EXPECT_TRUE(editButton()->isEnabled());
    EXPECT_EQ(editButton()->currentImage(), 0);
    EXPECT_FALSE(editButton()->isChecked());
}

TEST_F(LayoutSlideTest, AnEditShiftDuringAPopUpSlideFinishesThePopUpsPlace) {
    LibraryVoice_tollan* popup = voicePopup();
    startSlide(true, Window::LibraryArea);
    stepTo(100);
    // The shift concerns the edit area, but it ends the library slide too. The pop-up, at 814 by
    // then, must be put at its final 499 or it would stay halfway.
    window->screenShift(true, Window::EditArea);
    EXPECT_FALSE(sliding());
    EXPECT_EQ(popup->pos(), QPoint(499, 3));
    EXPECT_EQ(editArea()->pos(), QPoint(296, 3));
    EXPECT_EQ(Access::mixerPartS(*window)->geometry(), QRect(0, 21, 290, 522));
}

TEST_F(LayoutSlideTest, ClosingNoPopUpWithoutASlideDoesNothing) {
    const QRect mixer = Access::mixerPartL(*window)->geometry();
    window->screenShift(false, Window::LibraryArea);
    EXPECT_FALSE(Access::libraryShown(*window));
    EXPECT_EQ(Access::mixerPartL(*window)->geometry(), mixer);
    EXPECT_EQ(editArea()->pos(), QPoint(811, 3));
    // With nothing open, a closing slide does not even start its timer.
    window->screenSlide(false, Window::LibraryArea);
    EXPECT_FALSE(sliding());
}

// ---- refusals --------------------------------------------------------------------------

TEST_F(LayoutSlideTest, AnOpenWaveOrArpeggioPopUpKeepsTheEditScreen) {
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "wave" : "arpeggio");
        TearDown();
        SetUp();
        // The edit screen comes first, because an open pop-up of these kinds is what keeps the
        // window from leaving it.
        window->screenShift(true, Window::EditArea);
        if (kind == 0)
            popupOf(Access::navWaveLibraryPopup(*window));
        else
            popupOf(Access::navArpeggioLibraryPopup(*window));
        window->screenShift(true, Window::LibraryArea);

        // The user switches the button off: it comes back on.
        editButton()->click();
        EXPECT_TRUE(editButton()->isChecked());
        EXPECT_TRUE(Access::editScreen(*window));
        EXPECT_FALSE(sliding());
        // The mixer shortcut meets the same refusal as the button.
        window->mixerMode();
        EXPECT_TRUE(Access::editScreen(*window));
        EXPECT_FALSE(sliding());
        EXPECT_EQ(editArea()->pos(), QPoint(296, 3));
    }
}

TEST_F(LayoutSlideTest, ABlockedScreenChangeIsRefusedUntilTheShortcutsClearIt) {
    // While this flag is set, both the slide and the direct shift to another screen are refused.
    Access::layoutScreenChangeBlocked(*window) = true;
    window->screenSlide(true, Window::EditArea);
    EXPECT_FALSE(sliding());
    window->screenShift(true, Window::EditArea);
    EXPECT_FALSE(Access::editScreen(*window));
    EXPECT_EQ(editArea()->pos(), QPoint(811, 3));

    // The shortcut clears the flag before it changes the screen, so its own request goes through.
    window->editMode();
    EXPECT_FALSE(Access::layoutScreenChangeBlocked(*window));
    EXPECT_TRUE(sliding());
    stepTo(1000);
    EXPECT_TRUE(Access::editScreen(*window));

    Access::layoutScreenChangeBlocked(*window) = true;
    // The shortcut starts its slide without startSlide, and the clock has moved on since the first
    // one.
    start = now;
    window->mixerMode();
    EXPECT_FALSE(Access::layoutScreenChangeBlocked(*window));
    stepTo(1000);
    EXPECT_FALSE(Access::editScreen(*window));
}

TEST_F(LayoutSlideTest, EditModeOnTheEditScreenAndMixerModeOnTheMixerScreenDoNothing) {
    Access::layoutScreenChangeBlocked(*window) = true;
    window->mixerMode();
    EXPECT_FALSE(sliding());
    // The flag still being set shows that the shortcut returned early; a shortcut that really
    // changes the screen clears it.
    EXPECT_TRUE(Access::layoutScreenChangeBlocked(*window));
    // The flag has to be off for this shift, which would otherwise be refused and leave the mixer
    // screen for the second half.
    Access::layoutScreenChangeBlocked(*window) = false;
    window->screenShift(true, Window::EditArea);
    Access::layoutScreenChangeBlocked(*window) = true;
    window->editMode();
    EXPECT_FALSE(sliding());
    EXPECT_TRUE(Access::layoutScreenChangeBlocked(*window));
}

// ---- the real timer --------------------------------------------------------------------

TEST_F(LayoutSlideTest, TheWindowsOwnTimerRunsTheSlideToItsEnd) {
    // Without the callback the window uses its own time, so the fixture's now and stepTo play no
    // part here.
    Access::layoutSlideNow(*window) = nullptr;
    window->screenSlide(true, Window::EditArea);
    ASSERT_TRUE(sliding());
    QElapsedTimer deadline;
    deadline.start();
    // Timer events arrive only while events are processed. The deadline keeps a slide that never
    // ends from hanging the test; the check after the loop then fails instead.
    while (sliding() && deadline.elapsed() < test_deadline::kMustComeMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(sliding());
    EXPECT_EQ(editArea()->pos(), QPoint(296, 3));
}

} // namespace
