// The library pop-ups of the main editor window on the real editor core: when
// each may open, its target and opening mark, the list modes kept between
// openings, and the message when a pop-up does not survive its creation.
#include "MainEditorTestSupport.h"
#include "console/tests/SharedEditorCore.h"
#include "WindowTestAccess.h"

#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/tree/LibraryPopups.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <string>

namespace {

using Access = MainEditorWindowTestAccess;
using Window = MainEditorIEditorExtensions_tollan;

// The five pop-ups as the tests drive them: the request, the pop-up it makes,
// whether its opening mark is on, and the part it was given (-1: none).
struct LibraryKindRow {
    const char* name;
    // True for the kinds that open at edit level 1 only; the others open at levels 0, 1 and 2
    // alike.
    bool partLevelOnly;
    std::function<void(Window&)> request;
    // Null until the first request makes the pop-up. A closed pop-up is still returned, so whether
    // one is open must be asked of libraryCurrentPopup.
    std::function<QWidget*(Window&)> popup;
    std::function<bool(Window&)> markOn;
    // Must be given the pop-up of its own row, because the lambdas cast to that row's type and use
    // the result directly.
    std::function<int(QWidget*)> targetPart;
};

// The voice mark can sit in four places: the small and large voice strips, or the small and large
// part strips. On the part strips only the window's current library part is looked at, so a mark
// left on another part needs a separate loop over the parts.
bool libraryTestVoiceMarkOn(Window& w)
{
    const int part = Access::libraryPart(w);
    return Access::mixerVoiceS(w)->voiceLibraryMark() || Access::mixerVoiceL(w)->voiceLibraryMark() ||
           Access::mixerPartS(w)->voiceLibraryMark(part) || Access::mixerPartL(w)->voiceLibraryMark(part);
}

// The order is part of the contract: tests index the rows with a kind number from 0 to 4, and
// kinds 0 to 2 are also the slots of the saved list modes. The rows are built once and returned by
// reference, so comparing the addresses of two rows tells whether they are the same kind.
const std::vector<LibraryKindRow>& libraryKindRows()
{
    static const std::vector<LibraryKindRow> rows = {
        {"voice", true, [](Window& w) { w.voiceLibrary(); }, Access::libraryVoicePopup, libraryTestVoiceMarkOn,
         [](QWidget* p) { return qobject_cast<LibraryVoice_tollan*>(p)->part(); }},
        {"arpeggio", true, [](Window& w) { w.arpeggioLibrary(2); }, Access::libraryArpeggioPopup,
         [](Window& w) { return Access::treeAndInfo(w)->arpeggioLibraryMark(); },
         [](QWidget* p) { return qobject_cast<LibraryArpeggio*>(p)->part(); }},
        {"wave", true, [](Window& w) { w.waveLibrary(3); }, Access::libraryWavePopup,
         [](Window& w) { return Access::treeAndInfo(w)->waveLibraryElement() != -1; },
         [](QWidget* p) { return qobject_cast<LibraryWave*>(p)->part(); }},
        {"phrase", false, [](Window& w) { w.phraseLibrary(); }, Access::libraryPhrasePopup,
         [](Window& w) { return !Access::keyboardPanel(w)->openPhraseLibrary->isHidden(); },
         [](QWidget* p) { return qobject_cast<LibraryPhrase*>(p)->part(); }},
        {"multi", false, [](Window& w) { w.multiLibrary(); }, Access::libraryMultiPopup,
         [](Window& w) { return Access::mixerPartS(w)->multiLibraryMark() && Access::mixerPartL(w)->multiLibraryMark(); },
         [](QWidget*) { return -1; }},
    };
    return rows;
}

// The program's shared editor core, in its initial state at each test's start.
class LibraryPopupTest : public editor_test::SharedEditorCoreTest {
protected:
    // Level 1 lets each kind open, and part 6 differs from the 0 that voice mode uses, so a wrong
    // target shows up. Tests that need another mode, part or level change it after this call.
    std::unique_ptr<Window> makeAttachedWindow()
    {
        auto window = std::make_unique<Window>(false, nullptr, nullptr, nullptr, "", Qt::WindowFlags(0x00100000));
        // A non-fatal check, because the fatal gtest macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(window->attachMemAPI(editor.core), S_OK);
        Access::currentPart(*window) = 6;
        Access::editLevel(*window) = 1;
        return window;
    }

};

// Runs 5 kinds by 2 modes by 3 levels, 30 combinations in all. The mode changes only the target
// part, never whether the pop-up opens.
TEST_F(LibraryPopupTest, TheOpeningRulesByKindModeAndLevel)
{
    for (const LibraryKindRow& row : libraryKindRows()) {
        for (bool voiceMode : {false, true}) {
            for (int level : {0, 1, 2}) {
                SCOPED_TRACE(std::string(row.name) + (voiceMode ? " voice mode" : " multi mode") + " level " +
                             std::to_string(level));
                // A fresh window for each combination, because a pop-up left open would block the
                // next request.
                auto window = makeAttachedWindow();
                Access::voiceMode(*window) = voiceMode;
                Access::editLevel(*window) = level;
                row.request(*window);
                // For example, voice at level 0 gives !true || false, so it stays shut, while
                // phrase at level 0 gives !false and opens.
                const bool opens = !row.partLevelOnly || level == 1;
                QWidget* popup = row.popup(*window);
                if (!opens) {
                    EXPECT_EQ(popup, nullptr);
                    // A refused request must leave no trace: no widget, no current pop-up and no
                    // mark.
                    EXPECT_TRUE(Access::libraryCurrentPopup(*window).isNull());
                    EXPECT_FALSE(row.markOn(*window));
                    continue;
                }
                ASSERT_NE(popup, nullptr);
                EXPECT_EQ(Access::libraryCurrentPopup(*window).data(), popup);
                EXPECT_TRUE(row.markOn(*window));
                const int target = row.targetPart(popup);
                // The multi row reports -1 because its pop-up has no part to compare.
                if (target != -1) {
                    // Voice mode targets part 0 even though the current part is still 6.
                    EXPECT_EQ(target, voiceMode ? 0 : 6);
                }
                // Made by the window for the window, waiting outside the right edge, on top.
                auto* library = qobject_cast<LibrarySuperClass_tollan*>(popup);
                ASSERT_NE(library, nullptr);
                EXPECT_EQ(popup->parentWidget(), window.get());
                EXPECT_EQ(library->owner(), window.get());
                EXPECT_EQ(library->memAPI(), editor.core);
                // This holds only right after the request. The slide is moved by a timer and no
                // event loop has run yet, so the pop-up is still at its starting place.
                EXPECT_EQ(popup->pos(), QPoint(Window::kWidth, 3));
                // Qt keeps sibling widgets in stacking order, so the last child is the topmost
                // one.
                EXPECT_EQ(window->children().last(), popup);
            }
        }
    }
}

TEST_F(LibraryPopupTest, TheVoiceLibraryMarksTheVoiceStripInVoiceModeAndThePartStripInMultiMode)
{
    auto multi = makeAttachedWindow();
    multi->voiceLibrary();
    EXPECT_EQ(Access::libraryPart(*multi), 6);
    EXPECT_TRUE(Access::mixerPartS(*multi)->voiceLibraryMark(6));
    EXPECT_TRUE(Access::mixerPartL(*multi)->voiceLibraryMark(6));
    // Part 6 was checked above; the other fifteen must stay clear.
    for (int part = 0; part < 16; ++part) {
        if (part != 6) {
            EXPECT_FALSE(Access::mixerPartL(*multi)->voiceLibraryMark(part)) << part;
        }
    }
    EXPECT_FALSE(Access::mixerVoiceS(*multi)->voiceLibraryMark());
    EXPECT_FALSE(Access::mixerVoiceL(*multi)->voiceLibraryMark());

    auto voice = makeAttachedWindow();
    Access::voiceMode(*voice) = true;
    voice->voiceLibrary();
    EXPECT_EQ(Access::libraryPart(*voice), 0);
    EXPECT_TRUE(Access::mixerVoiceS(*voice)->voiceLibraryMark());
    EXPECT_TRUE(Access::mixerVoiceL(*voice)->voiceLibraryMark());
    // Part 0 is included on purpose: it is the target in voice mode, yet the mark belongs on the
    // voice strip and not on part strip 0.
    for (int part = 0; part < 16; ++part)
        EXPECT_FALSE(Access::mixerPartS(*voice)->voiceLibraryMark(part)) << part;
    EXPECT_EQ(qobject_cast<LibraryVoice_tollan*>(Access::libraryVoicePopup(*voice))->part(), 0);

    // Other library requests leave the voice library's part alone.
    auto phrase = makeAttachedWindow();
    // 11 is neither the current part 6 nor the voice mode part 0, so any write by the phrase
    // request would show.
    Access::libraryPart(*phrase) = 11;
    phrase->phraseLibrary();
    EXPECT_EQ(Access::libraryPart(*phrase), 11);
}

TEST_F(LibraryPopupTest, TheWaveAndArpeggioLibrariesGetTheirElementAndButton)
{
    auto wave = makeAttachedWindow();
    wave->waveLibrary(3);
    // The same element number reaches both the mark and the pop-up, with no offset between them.
    EXPECT_EQ(Access::treeAndInfo(*wave)->waveLibraryElement(), 3);
    auto* wavePopup = qobject_cast<LibraryWave*>(Access::libraryWavePopup(*wave));
    ASSERT_NE(wavePopup, nullptr);
    EXPECT_EQ(wavePopup->element(), 3);
    EXPECT_EQ(wavePopup->part(), 6);

    auto arpeggio = makeAttachedWindow();
    arpeggio->arpeggioLibrary(4);
    auto* arpeggioPopup = qobject_cast<LibraryArpeggio*>(Access::libraryArpeggioPopup(*arpeggio));
    ASSERT_NE(arpeggioPopup, nullptr);
    // The button number is passed through as it is, while the part comes from the window's current
    // part.
    EXPECT_EQ(arpeggioPopup->arpeggioButton(), 4);
    EXPECT_EQ(arpeggioPopup->part(), 6);
}

// The mark of each kind stays while its pop-up is open, through the end of the
// opening slide, and goes when the pop-up closes.
TEST_F(LibraryPopupTest, TheOpenMarkOfEachKindGoesWhenItsPopupCloses)
{
    for (const LibraryKindRow& row : libraryKindRows()) {
        for (bool voiceMode : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (voiceMode ? " voice mode" : " multi mode"));
            auto window = makeAttachedWindow();
            Access::voiceMode(*window) = voiceMode;
            row.request(*window);
            // Fatal, because the check that the mark goes away proves nothing if it was never on.
            ASSERT_TRUE(row.markOn(*window));
            // An opening cut short by a shift still leaves the pop-up open and marked.
            window->screenShift(true, Window::LibraryArea);
            EXPECT_TRUE(Access::libraryShown(*window));
            EXPECT_TRUE(row.markOn(*window));
            // Closes directly, without the closing slide, so the results can be checked on the
            // next line.
            Access::closeLibraryPopup(*window);
            EXPECT_TRUE(Access::libraryCurrentPopup(*window).isNull());
            EXPECT_FALSE(row.markOn(*window));
            // Checked for each kind, not just voice and wave: a close must leave no voice mark and
            // no marked element, where -1 means none.
            EXPECT_FALSE(libraryTestVoiceMarkOn(*window));
            EXPECT_EQ(Access::treeAndInfo(*window)->waveLibraryElement(), -1);
        }
    }
}

// In multi mode the open voice pop-up follows a part change, and so does its mark.
TEST_F(LibraryPopupTest, TheVoiceMarkFollowsThePartTheOpenPopupWorksOn)
{
    auto window = makeAttachedWindow();
    window->voiceLibrary();
    ASSERT_TRUE(Access::mixerPartS(*window)->voiceLibraryMark(6));
    window->selectMultiPart(9, false, true);
    // The open pop-up is given the new part; it is neither closed nor made again.
    EXPECT_EQ(qobject_cast<LibraryVoice_tollan*>(Access::libraryVoicePopup(*window))->part(), 9);
    for (int part = 0; part < 16; ++part) {
        SCOPED_TRACE(part);
        // Tests both halves of the move: the mark must appear on part 9 and must also have left
        // part 6.
        EXPECT_EQ(Access::mixerPartS(*window)->voiceLibraryMark(part), part == 9);
        EXPECT_EQ(Access::mixerPartL(*window)->voiceLibraryMark(part), part == 9);
    }
    window->cancelLibrary();
    for (int part = 0; part < 16; ++part)
        EXPECT_FALSE(Access::mixerPartS(*window)->voiceLibraryMark(part)) << part;
}

TEST_F(LibraryPopupTest, ASecondRequestWhileOneIsOpenDoesNothing)
{
    for (const LibraryKindRow& first : libraryKindRows()) {
        auto window = makeAttachedWindow();
        first.request(*window);
        QWidget* open = first.popup(*window);
        ASSERT_NE(open, nullptr);
        // Take the first mark off so a second one would show.
        Access::libraryOpenMarkOff(*window);
        // Read before the current part changes from 6 to 9, so a refused request that still
        // retargeted the open pop-up would be noticed.
        const int target = first.targetPart(open);
        Access::currentPart(*window) = 9;
        // The inner loop includes the first kind itself, so repeating the same request is covered
        // as well as asking for a different one.
        for (const LibraryKindRow& second : libraryKindRows()) {
            SCOPED_TRACE(std::string(first.name) + " then " + second.name);
            second.request(*window);
            EXPECT_EQ(Access::libraryCurrentPopup(*window).data(), open);
            EXPECT_FALSE(second.markOn(*window));
            // For the same kind the accessor rightly returns the open pop-up, so only the other
            // kinds must still have none.
            if (&second != &first) {
                EXPECT_EQ(second.popup(*window), nullptr);
            }
        }
        EXPECT_EQ(first.targetPart(open), target);
    }
}

TEST_F(LibraryPopupTest, NothingOpensWhileACompareRuns)
{
    // Each compare is switched on alone, so either one must be enough to block. The window is
    // otherwise at level 1, where all the kinds open, which leaves the compare as the only reason
    // for a refusal.
    for (bool mixing : {true, false}) {
        for (const LibraryKindRow& row : libraryKindRows()) {
            SCOPED_TRACE(std::string(row.name) + (mixing ? " mixing compare" : " voice compare"));
            auto window = makeAttachedWindow();
            (mixing ? Access::libraryMixingCompareOn(*window) : Access::libraryVoiceCompareOn(*window)) = true;
            row.request(*window);
            EXPECT_EQ(row.popup(*window), nullptr);
            EXPECT_TRUE(Access::libraryCurrentPopup(*window).isNull());
            EXPECT_FALSE(row.markOn(*window));
        }
    }
}

TEST_F(LibraryPopupTest, APopupIsMadeOnceAndClosedPopupsOpenAgainWithTheNewTarget)
{
    auto window = makeAttachedWindow();
    window->voiceLibrary();
    QWidget* first = Access::libraryVoicePopup(*window);
    ASSERT_NE(first, nullptr);
    // Remembered to show later that reopening does not make a second filter, which would answer
    // each right click twice.
    QObject* filter = Access::libraryVoiceFilter(*window);
    Access::closeLibraryPopup(*window);
    EXPECT_TRUE(Access::libraryCurrentPopup(*window).isNull());
    // Closing hides the pop-up and does not delete it, which is why the pointer can be compared
    // and used again below.
    EXPECT_TRUE(first->isHidden());

    // The part changes while the pop-up is closed, so the reopened one can only learn of it from
    // the new request.
    Access::currentPart(*window) = 12;
    window->voiceLibrary();
    EXPECT_EQ(Access::libraryVoicePopup(*window), first);
    EXPECT_EQ(Access::libraryVoiceFilter(*window), filter);
    EXPECT_EQ(Access::libraryCurrentPopup(*window).data(), first);
    EXPECT_EQ(qobject_cast<LibraryVoice_tollan*>(first)->part(), 12);
    EXPECT_EQ(Access::libraryPart(*window), 12);
}

TEST_F(LibraryPopupTest, EachPopupGetsTheContextMenuFilterOfItsKind)
{
    struct FilterCase {
        // Index into libraryKindRows(), so the numbers here must follow the order of that table.
        int kind;
        std::function<QObject*(Window&)> filter;
        std::function<bool(QObject*)> isKind;
    };
    const FilterCase cases[] = {
        {0, Access::libraryVoiceFilter, [](QObject* f) { return dynamic_cast<CVoiceLibraryEventFilter*>(f); }},
        {1, Access::libraryArpeggioFilter, [](QObject* f) { return dynamic_cast<CWaveARPLibraryEventFilter*>(f); }},
        {2, Access::libraryWaveFilter, [](QObject* f) { return dynamic_cast<CWaveARPLibraryEventFilter*>(f); }},
        {3, Access::libraryPhraseFilter, [](QObject* f) { return dynamic_cast<CSimpleLibraryEventFilter*>(f); }},
        {4, Access::libraryMultiFilter, [](QObject* f) { return dynamic_cast<CSimpleLibraryEventFilter*>(f); }},
    };
    for (const FilterCase& c : cases) {
        const LibraryKindRow& row = libraryKindRows()[std::size_t(c.kind)];
        SCOPED_TRACE(row.name);
        auto window = makeAttachedWindow();
        // The filter does not exist before the first request; it is made along with its pop-up.
        EXPECT_EQ(c.filter(*window), nullptr);
        row.request(*window);
        QWidget* popup = row.popup(*window);
        auto* filter = dynamic_cast<CEventFilter*>(c.filter(*window));
        ASSERT_NE(filter, nullptr);
        EXPECT_TRUE(c.isKind(filter));
        // Owner and parent differ: the filter works for the pop-up, but the window is its QObject
        // parent and so deletes it.
        EXPECT_EQ(filter->owner(), popup);
        EXPECT_EQ(filter->parent(), window.get());
        // Installed on the pop-up: a right click there reaches the filter's menu.
        int menus = 0;
        // Stands in for running the menu. A real menu would open its own event loop and hold up
        // the test until someone closed it.
        filter->setMenuRunner([&menus](QMenu*, const QPoint&) { ++menus; });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(505, 8));
        // sendEvent delivers at once, so the count can be read on the next line. The first point
        // is local to the pop-up, the second is on the screen.
        EXPECT_TRUE(QCoreApplication::sendEvent(popup, &click));
        EXPECT_EQ(menus, 1);
    }
}

TEST_F(LibraryPopupTest, WithoutAMemoryAPIThePopupIsMadeWithoutOne)
{
    // Built by hand because makeAttachedWindow would attach the core. The edit level is not set
    // either, which suits the multi library since it opens at each level tested.
    Window window(false, nullptr, nullptr, nullptr, "", Qt::WindowFlags(0x00100000));
    window.multiLibrary();
    auto* popup = qobject_cast<LibrarySuperClass_tollan*>(Access::libraryMultiPopup(window));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->memAPI(), nullptr);
    EXPECT_TRUE(Access::mixerPartL(window)->multiLibraryMark());
}

TEST_F(LibraryPopupTest, CancelLibraryWithNoneShownDoesNothing)
{
    auto window = makeAttachedWindow();
    qint64 now = 5000;
    // The slide reads its time from this variable, so the test decides how far it has gone and
    // real delays do not matter.
    Access::layoutSlideNow(*window) = [&now] { return now; };
    // Both positions are taken before the call, to compare against afterwards.
    const QRect large = Access::mixerPartL(*window)->geometry();
    const QPoint area = Access::editArea(*window)->pos();
    window->cancelLibrary();
    EXPECT_FALSE(Access::libraryShown(*window));
    EXPECT_EQ(Access::mixerPartL(*window)->geometry(), large);
    EXPECT_EQ(Access::editArea(*window)->pos(), area);
    EXPECT_TRUE(Access::libraryCurrentPopup(*window).isNull());

    // Not even a running slide of the edit area is disturbed.
    window->editMode();
    const int slide = Access::layoutSlideTimerId(*window);
    // A timer id of 0 means no slide is running; without one the rest of the test would show
    // nothing.
    ASSERT_NE(slide, 0);
    // 100 ms is enough to be under way but not finished, so a cancel that stopped or completed the
    // slide would change the timer id or the position.
    now += 100;
    Access::layoutSlideStep(*window);
    const QPoint halfWay = Access::editArea(*window)->pos();
    window->cancelLibrary();
    // The same id shows that the timer was not stopped and started again.
    EXPECT_EQ(Access::layoutSlideTimerId(*window), slide);
    EXPECT_EQ(Access::editArea(*window)->pos(), halfWay);
}

// The saved list modes: voice 1, arpeggio 2, wave 1, read from a window state.
QVariant libraryTestStateWithListModes(Window& window, std::array<SINT32, 3> modes)
{
    QVariant state;
    // Starts from a state the window wrote itself, so everything but the three modes stays valid
    // for loading.
    EXPECT_EQ(window.savePrivateData(state), S_OK);
    QByteArray record = state.toByteArray();
    // Each mode is four bytes, lowest byte first, starting at offset 24. Slot 1 fills bytes 28 to
    // 31, so arpeggio mode 2 is written there as 2, 0, 0, 0. The cast to unsigned keeps the shift
    // well defined for negative modes too.
    for (int slot = 0; slot < 3; ++slot)
        for (int i = 0; i < 4; ++i)
            record[24 + 4 * slot + i] = char(UINT8(UINT32(modes[std::size_t(slot)]) >> (8 * i)));
    return QVariant(record);
}

TEST_F(LibraryPopupTest, ListModesAreRestoredOnlyWhenAPopupIsMadeAndSavedWhenItCloses)
{
    const std::array<SINT32, 3> saved = {1, 2, 1};
    // Only kinds 0 to 2 have a saved list mode.
    for (int kind = 0; kind < 3; ++kind) {
        const LibraryKindRow& row = libraryKindRows()[std::size_t(kind)];
        SCOPED_TRACE(row.name);
        auto window = makeAttachedWindow();
        // Must come before the request, because the saved mode is applied when the pop-up is made.
        ASSERT_EQ(window->loadPrivateData(libraryTestStateWithListModes(*window, saved)), S_OK);
        row.request(*window);
        auto* program = qobject_cast<LibraryProgram*>(row.popup(*window));
        ASSERT_NE(program, nullptr);
        // Starts at a value that is not expected anywhere, so a call that left it untouched would
        // fail the check.
        int mode = -1;
        program->viewMode(mode);
        EXPECT_EQ(mode, saved[std::size_t(kind)]);

        // The user picks another view; closing keeps it, in the window state too.
        const int chosen = saved[std::size_t(kind)] == 1 ? 2 : 1;
        // The choice always differs from the loaded mode: 1 becomes 2 and 2 becomes 1. A restored
        // value therefore cannot pass for a kept one.
        program->setViewMode(chosen);
        Access::closeLibraryPopup(*window);
        EXPECT_EQ(Access::savedListMode(*window)[std::size_t(kind)], chosen);
        QVariant state;
        ASSERT_EQ(window->savePrivateData(state), S_OK);
        // The low byte is enough, as the choice is 1 or 2. For wave, kind 2, it is byte 32.
        EXPECT_EQ(UINT8(state.toByteArray()[24 + 4 * kind]), UINT8(chosen));
        for (int other = 0; other < 3; ++other)
            if (other != kind) {
                // Closing one pop-up writes its own slot only.
                EXPECT_EQ(Access::savedListMode(*window)[std::size_t(other)], saved[std::size_t(other)]);
            }

        // Opening the same pop-up again does not apply the saved mode.
        Access::savedListMode(*window)[std::size_t(kind)] = 0;
        // The slot was just set to 0, so a restore on reopening would show up as 0 in place of the
        // chosen mode.
        row.request(*window);
        program->viewMode(mode);
        EXPECT_EQ(mode, chosen);
    }
}

TEST_F(LibraryPopupTest, ClosingThePhraseOrMultiPopupKeepsTheListModes)
{
    // Phrase and multi have no slot among the three modes, so closing them must write none.
    for (int kind : {3, 4}) {
        const LibraryKindRow& row = libraryKindRows()[std::size_t(kind)];
        SCOPED_TRACE(row.name);
        auto window = makeAttachedWindow();
        Access::savedListMode(*window) = {2, 1, 2};
        row.request(*window);
        // The cast allows for a pop-up that is not a LibraryProgram and so has no view mode to
        // set.
        if (auto* program = qobject_cast<LibraryProgram*>(row.popup(*window)))
            program->setViewMode(1);
        Access::closeLibraryPopup(*window);
        EXPECT_TRUE(Access::libraryCurrentPopup(*window).isNull());
        // The extra brackets keep the commas inside the braces from being read as further macro
        // arguments.
        EXPECT_EQ(Access::savedListMode(*window), (std::array<SINT32, 3>{2, 1, 2}));
    }
    // With no pop-up open, closing changes nothing.
    auto window = makeAttachedWindow();
    // Three equal modes with nothing open: there is no pop-up to read a mode from, so all must
    // stay as they are.
    Access::savedListMode(*window) = {1, 1, 1};
    Access::closeLibraryPopup(*window);
    EXPECT_EQ(Access::savedListMode(*window), (std::array<SINT32, 3>{1, 1, 1}));
}

// What the message box showed, read while it runs and then closed.
struct LibraryTestSeenMessage {
    // Stays false if no box came up before the watcher was dropped; the other fields mean
    // something only when this is true.
    bool shown = false;
    QString title;
    QString text;
    // Kept for comparison with the window only.
    QWidget* parent = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool okIsDefault = false;
};

// Watches for the modal box from the event loop it runs, so nothing blocks.
std::unique_ptr<QTimer> libraryTestWatchForMessage(LibraryTestSeenMessage& seen)
{
    // The caller owns the timer and ends the watch by destroying it. The timeout writes into seen
    // by reference, so seen must be declared before the timer and outlive it.
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    auto* clock = new QElapsedTimer;
    clock->start();
    // QElapsedTimer is not a QObject and cannot be given a parent, so its life is tied to the
    // timer through the destroyed signal.
    QObject::connect(timer.get(), &QTimer::destroyed, [clock] { delete clock; });
    // The lambda needs a plain pointer, because the unique_ptr is moved out to the caller.
    QTimer* raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, [raw, clock, &seen] {
        // A modal box runs its own event loop inside the request, and this timeout fires from that
        // loop. It is the only way to reach the box before the request returns.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // Gives up after the deadline, so that a box that never comes leaves shown false and
            // the polling ends.
            if (clock->elapsed() > test_deadline::kMustComeMs)
                raw->stop();
            return;
        }
        // Stopped before the box is closed, so one message is recorded once.
        raw->stop();
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.parent = box->parentWidget();
        seen.icon = box->icon();
        seen.buttons = int(box->buttons().size());
        seen.okIsDefault = box->defaultButton() == box->button(QMessageBox::Ok);
        // Ends the box's event loop and lets the blocked request go on. Everything has been read
        // from the box by now, since it may be gone once the request returns.
        box->done(0);
    });
    timer->start();
    return timer;
}

// The whole round on a clock the test steps: the pop-up slides in with its mark
// on, the mark stays while it is open, and its own Cancel slides it out, keeping
// its list mode and taking the mark away.
TEST_F(LibraryPopupTest, TheMarkShowsWhileOpenAndTheClosingSlideKeepsTheListMode)
{
    for (int kind = 0; kind < 5; ++kind) {
        const LibraryKindRow& row = libraryKindRows()[std::size_t(kind)];
        SCOPED_TRACE(row.name);
        auto window = makeAttachedWindow();
        qint64 now = 5000;
        Access::layoutSlideNow(*window) = [&now] { return now; };
        // All slots start at 0, so a 2 found at the end can only come from the pop-up that was
        // closed.
        Access::savedListMode(*window) = {0, 0, 0};

        row.request(*window);
        QWidget* popup = row.popup(*window);
        ASSERT_NE(popup, nullptr);
        // The library counts as shown from the start of the slide, not from its end.
        EXPECT_TRUE(Access::libraryShown(*window));
        EXPECT_NE(Access::layoutSlideTimerId(*window), 0);
        EXPECT_TRUE(row.markOn(*window));
        // Half-way the mark still shows; another request changes nothing.
        now += 100;
        Access::layoutSlideStep(*window);
        EXPECT_TRUE(row.markOn(*window));
        // The kind that is already open asks again here too.
        for (const LibraryKindRow& other : libraryKindRows())
            other.request(*window);
        EXPECT_EQ(Access::libraryCurrentPopup(*window).data(), popup);
        // That makes 1100 ms since the start, past the end of the slide, so a single step brings
        // it to its final place and clears the timer.
        now += 1000;
        Access::layoutSlideStep(*window);
        EXPECT_EQ(Access::layoutSlideTimerId(*window), 0);
        // The resting place: only x has changed from the start at the right edge, while y stays 3.
        EXPECT_EQ(popup->pos(), QPoint(499, 3));
        EXPECT_FALSE(popup->isHidden());
        EXPECT_TRUE(row.markOn(*window));
        EXPECT_EQ(Access::libraryCurrentPopup(*window).data(), popup);

        auto* program = qobject_cast<LibraryProgram*>(popup);
        if (program)
            program->setViewMode(2);
        // Cancel from the pop-up itself starts a closing slide, so the state is checked only after
        // the clock has moved and a step has run.
        qobject_cast<LibrarySuperClass_tollan*>(popup)->cancel();
        now += 1000;
        Access::layoutSlideStep(*window);
        EXPECT_FALSE(Access::libraryShown(*window));
        EXPECT_TRUE(Access::libraryCurrentPopup(*window).isNull());
        EXPECT_TRUE(popup->isHidden());
        // For arpeggio, kind 1, this is {0, 2, 0}; for phrase and multi it is all zeros.
        const std::array<SINT32, 3> expected = {kind == 0 ? 2 : 0, kind == 1 ? 2 : 0, kind == 2 ? 2 : 0};
        EXPECT_EQ(Access::savedListMode(*window), expected);
        EXPECT_FALSE(row.markOn(*window));
    }
}

TEST_F(LibraryPopupTest, CancelLibraryWhileShownClosesAtOnceKeepingTheListMode)
{
    auto window = makeAttachedWindow();
    qint64 now = 5000;
    Access::layoutSlideNow(*window) = [&now] { return now; };
    window->waveLibrary(2);
    auto* popup = qobject_cast<LibraryWave*>(Access::libraryWavePopup(*window));
    ASSERT_NE(popup, nullptr);
    // Set during the opening slide, so the close has a mode to keep even though the pop-up never
    // reached its place.
    popup->setViewMode(1);
    // Still sliding in: the cancel stops the slide and closes at once.
    window->cancelLibrary();
    // No clock step is needed, unlike the pop-up's own cancel, which slides out.
    EXPECT_EQ(Access::layoutSlideTimerId(*window), 0);
    EXPECT_FALSE(Access::libraryShown(*window));
    EXPECT_TRUE(Access::libraryCurrentPopup(*window).isNull());
    EXPECT_TRUE(popup->isHidden());
    EXPECT_EQ(Access::savedListMode(*window)[2], 1);
    // The large part mixer has its full size again, so an opening cut short leaves the layout as
    // it was without a library.
    EXPECT_EQ(Access::mixerPartL(*window)->geometry(), QRect(0, 21, 805, 522));

    // Closed again, nothing more happens; a new request reuses the pop-up.
    window->cancelLibrary();
    EXPECT_TRUE(Access::libraryCurrentPopup(*window).isNull());
    window->waveLibrary(5);
    // The hidden pop-up is used again and takes the new element 5 in place of 2.
    EXPECT_EQ(Access::libraryWavePopup(*window), popup);
    EXPECT_EQ(popup->element(), 5);
}

TEST_F(LibraryPopupTest, AFailedRequestStartsNoSlide)
{
    auto window = makeAttachedWindow();
    // Deletes the pop-up as soon as it is made, which is how the tests bring about a pop-up that
    // did not survive its creation.
    Access::libraryCreatedHook(*window) = [](QWidget* popup) { delete popup; };
    LibraryTestSeenMessage seen;
    // Has to be running before the request, because the message box blocks inside it.
    auto watcher = libraryTestWatchForMessage(seen);
    window->voiceLibrary();
    watcher.reset();
    EXPECT_TRUE(seen.shown);
    // The failure is found before the opening starts, so neither the timer nor the shown flag is
    // set.
    EXPECT_EQ(Access::layoutSlideTimerId(*window), 0);
    EXPECT_FALSE(Access::libraryShown(*window));
}

TEST_F(LibraryPopupTest, APopupGoneAfterItsCreationIsReportedAndTheMarksStay)
{
    for (const LibraryKindRow& row : libraryKindRows()) {
        SCOPED_TRACE(row.name);
        auto window = makeAttachedWindow();
        // Given so that the box title can be recognised as the window's own title.
        window->setWindowTitle(QStringLiteral("Main Editor"));
        Access::savedListMode(*window) = {2, 2, 2};
        // Only tells that the hook ran; the widget behind it is deleted and must not be used.
        QWidget* destroyedPopup = nullptr;
        Access::libraryCreatedHook(*window) = [&destroyedPopup](QWidget* popup) {
            destroyedPopup = popup;
            delete popup;
        };
        LibraryTestSeenMessage seen;
        auto watcher = libraryTestWatchForMessage(seen);
        row.request(*window);
        // Ends the watch before the results are read and before the second request below.
        watcher.reset();

        ASSERT_NE(destroyedPopup, nullptr);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.text, QStringLiteral("No more editor windows can be opened at this time.\n"
                                            "Please try closing other windows, and try again."));
        EXPECT_EQ(seen.title, QStringLiteral("Main Editor"));
        EXPECT_EQ(seen.parent, window.get());
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(seen.buttons, 1);
        EXPECT_TRUE(seen.okIsDefault);
        // The window's pointer has become null rather than dangling, which lets the next request
        // make a new pop-up.
        EXPECT_EQ(row.popup(*window), nullptr);
        EXPECT_TRUE(Access::libraryCurrentPopup(*window).isNull());
        EXPECT_FALSE(Access::libraryShown(*window));
        // The mark is set before the loss is noticed and is not taken back, so here a mark does
        // not mean that a pop-up is open.
        EXPECT_TRUE(row.markOn(*window));

        // The next request makes a pop-up again, with the saved list mode.
        Access::libraryCreatedHook(*window) = nullptr;
        // Neither the earlier failure nor the mark still showing blocks this request, because no
        // current pop-up is recorded.
        row.request(*window);
        QWidget* popup = row.popup(*window);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(Access::libraryCurrentPopup(*window).data(), popup);
        // partLevelOnly picks out voice, arpeggio and wave, the three kinds with a saved list
        // mode. They are made anew here, so the saved 2 is applied.
        if (auto* program = qobject_cast<LibraryProgram*>(popup); program && row.partLevelOnly) {
            int mode = -1;
            program->viewMode(mode);
            EXPECT_EQ(mode, 2);
        }
    }
}

} // namespace
