// Navigation and selection of the main editor window on the real editor core:
// what each selection writes to the editor-state block, the part keys, the
// element switches, mute-all and solo with their undo, the mode change and the
// reaction to the instrument's current part.
#include "MainEditorTestSupport.h"
#include "console/tests/SharedEditorCore.h"
#include "WindowTestAccess.h"

#include "IGenericEditorPlugin.h"
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/Editor.h"
#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/tree/LibraryPopups.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Access = MainEditorWindowTestAccess;
using Window = MainEditorIEditorExtensions_tollan;

// The window is not attached to a memory API here. Most tests go through attached(), and one uses
// the bare window to show that its methods cope without a core.
std::unique_ptr<Window> navMakeWindow(IClientServices* services = nullptr) {
    return std::make_unique<Window>(false, nullptr, services, nullptr, "ignored",
                                    Qt::WindowFlags(0x00100000));
}

// Processes events until the condition holds or the shared deadline passes, and tests the
// condition once more at the end. Needed wherever the window learns of a write through the event
// loop.
template <typename Condition> bool navEventsUntil(Condition condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < test_deadline::kMustComeMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// The host's menus as the shell lends them: only "&Edit" exists here.
class NavMenuServices : public maineditor_test::FakeServices {
public:
    NavMenuServices() {
        // The order counts: tests address the entries by position, separators included. That makes
        // 15 entries, with the mixing items at 6, 10 and 13 and the item that is renamed at 7.
        const char* items[] = {"&Undo",
                               "&Redo",
                               nullptr,
                               "&Copy",
                               "&Paste",
                               nullptr,
                               "&Initialize Current Mixing...",
                               "I&nitialize Current Part Voice...",
                               nullptr,
                               "Store Global",
                               "Store Mixing",
                               "&Store Voice...",
                               nullptr,
                               "&Mixing Compare",
                               "&Voice Compare"};
        for (const char* item : items) {
            if (item)
                edit.addAction(QString::fromLatin1(item));
            else
                edit.addSeparator();
        }
    }
    // Any title but "&Edit" fails and leaves the output untouched, so the window has to manage
    // without the other menus.
    HRESULT menu(const QString& title, QMenu** out) override {
        if (title != QLatin1String("&Edit")) return E_FAIL;
        *out = &edit;
        return S_OK;
    }
    HRESULT mainWidget(QWidget** out) override {
        *out = container;
        // Without a container the output is set to null and the call fails, so tests that set none
        // run as if there were no host around the window.
        return container ? S_OK : E_FAIL;
    }

    QMenu edit;
    // Borrowed from the test, which must keep it alive for as long as the window may ask for it.
    QWidget* container = nullptr;
};

// Another add-on's page window in the host's container.
class NavOtherPage : public QWidget, public IEditorExtensions_tollan {
public:
    using QWidget::QWidget;
    // These answers are only there to make the class complete. What counts for the tests is that
    // the widget is an editor extension, and whether it is visible inside the container.
    HRESULT savePrivateData(QVariant&) override { return S_OK; }
    HRESULT loadPrivateData(const QVariant&) override { return S_OK; }
    HRESULT attachMemAPI(IMemAPI*) override { return S_OK; }
    HRESULT pageStatus(IGenericEditorPluginInterface**) override { return E_FAIL; }
};

class NavPage : public CEditor {
public:
    // The keep flag decides what edit() does with the page when another replaces it: kept pages
    // are detached, others are deleted.
    NavPage(Window* owner, bool keep) : CEditor(owner) { setKeepOnReplace(keep); }
};

// The program's shared editor core, in its initial state at each test's start.
class NavigationTest : public editor_test::SharedEditorCoreTest {
protected:
    std::unique_ptr<Window> attached(IClientServices* services = nullptr) {
        auto window = navMakeWindow(services);
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return nothing.
        EXPECT_EQ(window->attachMemAPI(editor.core), S_OK);
        return window;
    }

};

// ---- what each selection writes ---------------------------------------------------------

// Editor-state parameters 5 to 9 and the instrument's current part.
struct NavState {
    // The order of the members is the order of parameters 5 to 9, with the instrument's current
    // part last. The brace lists in the table and in navReadState depend on it.
    int tab, partBar, audioInputBar, part, audioInputPart, currentSelectPart;
};

struct NavSelectionCase {
    const char* name;
    std::function<void(Window&)> arrange;
    std::function<void(Window&)> act;
    // Its last number is never written; the row starts with current part 0, which is set before
    // the window attaches.
    NavState before; // written to block 216 first (the current part is left to the window)
    NavState after;
};

NavState navReadState(maineditor_test::EditorCore& editor) {
    return {editor.read(216, 5, 0), editor.read(216, 6, 0), editor.read(216, 7, 0),
            editor.read(216, 8, 0), editor.read(216, 9, 0), editor.read(15, 1, 0)};
}

// Puts the window on a part by setting its fields only. Nothing is written to the core and no pane
// moves, so every later write comes from the tested call.
void navAtPart(Window& w, int part) {
    Access::editLevel(w) = 1;
    Access::partLevel(w) = 1;
    Access::currentPart(w) = part;
}

// In the first row, selecting part 7 leaves the tab at 1, sets the part bar from 0 to 1, the part
// from 9 to 7 and the current part to 7. The preset 9 is a part no row selects, so it stays
// visible wherever the part was not written. Presets of the other values are likewise chosen to
// differ from what a write would leave.
TEST_F(NavigationTest, EachSelectionWritesItsEditorStateAndAlwaysTheCurrentPart) {
    // Attach selects part 0 and writes kCurrentSelectPart 0; the window's own
    // part is then set apart from the core's so a write of it shows.
    const std::vector<NavSelectionCase> cases = {
        {"another part",
         [](Window& w) { navAtPart(w, 2); },
         [](Window& w) { w.selectMultiPart(7); },
         {1, 0, 1, 9, 1, 0},
         {1, 1, 1, 7, 1, 7}},
        {"the same part writes only the current part",
         [](Window& w) { navAtPart(w, 5); },
         [](Window& w) { w.selectMultiPart(5); },
         {1, 0, 1, 9, 1, 0},
         {1, 0, 1, 9, 1, 5}},
        {"the same part forced repeats every step",
         [](Window& w) { navAtPart(w, 5); },
         [](Window& w) { w.selectMultiPart(5, true); },
         {1, 0, 1, 9, 1, 0},
         {1, 1, 1, 5, 1, 5}},
        {"voice mode writes only the current part",
         [](Window& w) {
             // In voice mode the requested part 7 is ignored: the window reports its own part, 4,
             // as the current one and leaves the editor state alone.
             Access::voiceMode(w) = true;
             Access::editLevel(w) = 0;
             Access::currentPart(w) = 4;
         },
         [](Window& w) { w.selectMultiPart(7); },
         {1, 0, 1, 9, 1, 0},
         {1, 0, 1, 9, 1, 4}},
        {"part 16 is no part",
         [](Window& w) { navAtPart(w, 3); },
         [](Window& w) { w.selectMultiPart(16); },
         {1, 0, 1, 9, 1, 0},
         {1, 0, 1, 9, 1, 0}},
        {"part -1 is no part",
         [](Window& w) { navAtPart(w, 3); },
         [](Window& w) { w.selectMultiPart(-1, true); },
         {1, 0, 1, 9, 1, 0},
         {1, 0, 1, 9, 1, 0}},
        {"the common of the part tab",
         [](Window& w) { navAtPart(w, 3); },
         [](Window& w) { w.selectMultiCommon(); },
         {1, 1, 1, 9, 1, 0},
         {1, 0, 1, 9, 1, 0}},
        {"the common again writes nothing",
         [](Window& w) { Access::editLevel(w) = 0; },
         [](Window& w) { w.selectMultiCommon(); },
         {1, 1, 1, 9, 1, 0},
         {1, 1, 1, 9, 1, 0}},
        {"the common of the audio-input tab",
         [](Window& w) {
             // The window counts its tabs from 1, with 2 for audio input, while the tab parameter
             // holds 0 for parts and 1 for audio input. On this tab the common clears the
             // audio-input bar, parameter 7, and not the part bar.
             Access::selectedTab(w) = 2;
             Access::editLevel(w) = 2;
         },
         [](Window& w) { w.selectMultiCommon(); },
         {0, 0, 1, 9, 1, 0},
         {0, 0, 0, 9, 1, 0}},
        {"the audio-input part",
         [](Window& w) { navAtPart(w, 3); },
         [](Window& w) { w.selectADvNET(0); },
         {1, 0, 0, 9, 1, 0},
         {1, 0, 1, 9, 0, 0}},
        {"audio-input part 1 does not exist",
         [](Window& w) { navAtPart(w, 3); },
         [](Window& w) { w.selectADvNET(1, true); },
         {1, 0, 0, 9, 1, 0},
         {1, 0, 0, 9, 1, 0}},
        {"the audio-input tab",
         [](Window& w) { navAtPart(w, 0); },
         [](Window& w) { w.selectADvNETTab(); },
         {0, 0, 0, 9, 1, 0},
         {1, 0, 1, 9, 0, 0}},
        {"the part tab",
         [](Window& w) {
             // The window is on the audio-input tab but remembers level 1 and part 6 for the part
             // tab. Switching back selects that part again, so the tab, the bar, the part and the
             // current part are all written.
             Access::selectedTab(w) = 2;
             Access::editLevel(w) = 2;
             Access::partLevel(w) = 1;
             Access::currentPart(w) = 6;
         },
         [](Window& w) { w.selectPartTab(); },
         {1, 0, 1, 9, 1, 0},
         {0, 1, 1, 6, 1, 6}},
        {"the tab already shown writes nothing",
         [](Window& w) { navAtPart(w, 0); },
         [](Window& w) { w.selectPartTab(); },
         {1, 0, 0, 9, 1, 0},
         {1, 0, 0, 9, 1, 0}},
    };
    // Another add-on's window in front keeps the instrument's echo of the
    // current part from selecting again, so only the slot's own writes show.
    NavMenuServices services;
    QWidget container;
    // A child only counts as visible in Qt if its parents are visible too, so the container has to
    // be shown for the other add-on's page to be in front.
    container.show();
    services.container = &container;
    (new NavOtherPage(&container))->show();
    for (const NavSelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One core for every row: each window starts on part 0.
        maineditor_test::EditorCore& core = editor;
        ASSERT_EQ(core.write(15, 1, 0, 0), S_OK);
        auto window = navMakeWindow(&services);
        ASSERT_EQ(window->attachMemAPI(core.core), S_OK);
        ASSERT_EQ(core.read(15, 1, 0), 0);
        c.arrange(*window);
        // Written after attaching and arranging, because attaching makes a selection of its own
        // that would overwrite the presets.
        const int preset[] = {c.before.tab, c.before.partBar, c.before.audioInputBar, c.before.part,
                              c.before.audioInputPart};
        // The five values go to consecutive parameters, from 5 for the tab to 9 for the
        // audio-input part.
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(core.write(216, short(5 + i), 0, preset[i]), S_OK);
        c.act(*window);
        const NavState state = navReadState(core);
        EXPECT_EQ(state.tab, c.after.tab);
        EXPECT_EQ(state.partBar, c.after.partBar);
        EXPECT_EQ(state.audioInputBar, c.after.audioInputBar);
        EXPECT_EQ(state.part, c.after.part);
        EXPECT_EQ(state.audioInputPart, c.after.audioInputPart);
        EXPECT_EQ(state.currentSelectPart, c.after.currentSelectPart);
    }
}

TEST_F(NavigationTest, APartSelectionMovesEveryPaneAndThePartNotifiers) {
    auto window = attached();
    window->selectMultiPart(11);
    EXPECT_EQ(Access::editLevel(*window), 1);
    EXPECT_EQ(Access::currentPart(*window), 11);
    EXPECT_EQ(Access::mixerPartS(*window)->checkedSelect(), 11);
    EXPECT_EQ(Access::mixerPartL(*window)->checkedSelect(), 11);
    EXPECT_EQ(Access::treeAndInfo(*window)->part(), 11);
    EXPECT_EQ(Access::copyContext(*window), 1);
    // The notifiers carry the part as their channel. They have to move with the selection, or the
    // window would go on hearing about the voice of the part it has left.
    for (CSimpleNotifier_tollan* notifier :
         {Access::navVoiceTypeNotifier(*window), Access::navBankMsbNotifier(*window),
          Access::navBankLsbNotifier(*window)}) {
        ASSERT_NE(notifier, nullptr);
        EXPECT_EQ(notifier->channel, 11);
    }
}

TEST_F(NavigationTest, ASelectionClosesOnlyThePopUpsThatDoNotFollowThePart) {
    struct Case {
        const char* name;
        int kind; // 0 voice, 1 arpeggio, 2 wave, 3 phrase, 4 multi
        bool keep;
        bool closes;
    };
    const Case cases[] = {
        {"voice library follows", 0, false, false}, {"arpeggio library closes", 1, false, true},
        {"wave library closes", 2, false, true},    {"phrase library follows", 3, false, false},
        {"multi library closes", 4, false, true},   {"kept by the tree", 2, true, false},
    };
    // The last row is the wave library again, which closes without the keep flag and stays open
    // with it. Pop-ups that follow are given the new part instead of being closed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each window starts on part 0 so that part 9 is a change.
        ASSERT_EQ(editor.write(15, 1, 0, 0), S_OK);
        auto window = attached();
        LibrarySuperClass_tollan* popup = nullptr;
        switch (c.kind) {
        case 0:
            // The pop-up is entered in the slot of its own kind and below also as the current one.
            // The window needs both to tell which library is open.
            popup = Access::navVoiceLibraryPopup(*window) =
                new LibraryVoice_tollan(window.get(), window.get());
            break;
        case 1:
            popup = Access::navArpeggioLibraryPopup(*window) =
                new LibraryArpeggio(window.get(), window.get());
            break;
        case 2:
            popup = Access::navWaveLibraryPopup(*window) = new LibraryWave(window.get(), window.get());
            break;
        case 3:
            popup = Access::navPhraseLibraryPopup(*window) = new LibraryPhrase(window.get(), window.get());
            break;
        default:
            popup = Access::navMultiLibraryPopup(*window) = new LibraryMulti(window.get(), window.get());
            break;
        }
        Access::navCurrentPopup(*window) = popup;
        Access::navKeepPopupOnSelect(*window) = c.keep;
        window->selectMultiPart(9);
        EXPECT_EQ(popup->isClosed(), c.closes);
        // Staying open is not enough for the two that follow: they must also show part 9.
        if (c.kind == 0) {
            EXPECT_EQ(Access::navVoiceLibraryPopup(*window)->part(), 9);
        }
        if (c.kind == 3) {
            EXPECT_EQ(Access::navPhraseLibraryPopup(*window)->part(), 9);
        }
    }
}

TEST_F(NavigationTest, ADroppedVoiceSelectsItsPartOnlyWhileTheVoiceLibraryIsOpen) {
    auto window = attached();
    auto* voice = new LibraryVoice_tollan(window.get(), window.get());
    Access::navVoiceLibraryPopup(*window) = voice;
    // The library exists but is not the current pop-up, so the call must change neither the part
    // nor the library's voice number.
    window->selectVoice(4, 2, 17);
    EXPECT_EQ(Access::currentPart(*window), 0) << "no pop-up open";
    EXPECT_EQ(voice->number(), 0);

    Access::navCurrentPopup(*window) = voice;
    window->selectVoice(4, 2, 17);
    EXPECT_EQ(Access::currentPart(*window), 4);
    EXPECT_EQ(voice->part(), 4);
    EXPECT_EQ(voice->bank(), 2);
    EXPECT_EQ(voice->number(), 17);
    EXPECT_FALSE(voice->isClosed());

    // Part 16 lies just outside 0 to 15. The whole call is refused, so the library keeps number 17
    // and does not take the new bank and number for the old part.
    window->selectVoice(16, 3, 5);
    EXPECT_EQ(Access::currentPart(*window), 4);
    EXPECT_EQ(voice->number(), 17);
}

TEST_F(NavigationTest, ATabChangeRunsWithRepaintingSuspendedAndRepaintsOnce) {
    auto window = attached();
    // Every pane change of the tab switch happens while the window does not paint.
    struct Probe : QObject {
        // Sorts each show and hide event by whether the window was painting when it came. One that
        // arrives with updates enabled would be seen as flicker.
        Window* window = nullptr;
        int showsWhileSuspended = 0;
        int showsWhilePainting = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
                (window->updatesEnabled() ? showsWhilePainting : showsWhileSuspended)++;
            return false;
        }
    } probe;
    probe.window = window.get();
    // Children get show and hide events only while their window is visible, so without this the
    // probe would count nothing.
    window->show();
    for (QWidget* view : {static_cast<QWidget*>(Access::mixerPartL(*window)),
                          static_cast<QWidget*>(Access::mixerAudioInL(*window))})
        view->installEventFilter(&probe);

    window->selectADvNETTab();
    // One mixer view is hidden and the other shown, which makes at least two events. After the way
    // back there must be at least four.
    EXPECT_GE(probe.showsWhileSuspended, 2);
    EXPECT_EQ(probe.showsWhilePainting, 0);
    EXPECT_TRUE(window->updatesEnabled());
    // Suspensions are counted, so a depth of 0 shows that each one was matched by a release,
    // however the steps are nested.
    EXPECT_EQ(Access::updateSuspendDepth(*window), 0);
    EXPECT_FALSE(Access::mixerAudioInL(*window)->isHidden());
    EXPECT_TRUE(Access::mixerPartL(*window)->isHidden());

    window->selectPartTab();
    EXPECT_GE(probe.showsWhileSuspended, 4);
    EXPECT_EQ(probe.showsWhilePainting, 0);
    EXPECT_EQ(Access::updateSuspendDepth(*window), 0);
    window->hide();
}

TEST_F(NavigationTest, TheTabsRememberTheLevelChosenOnEach) {
    auto window = attached();
    // The part tab now remembers level 1 with part 3. The audio-input tab begins at its part,
    // level 2, and is then moved to its common, level 0; each must come back as it was left.
    window->selectMultiPart(3);
    window->selectADvNETTab();
    EXPECT_EQ(Access::editLevel(*window), 2);
    window->selectMultiCommon();
    EXPECT_EQ(Access::audioInputLevel(*window), 0);
    window->selectPartTab();
    EXPECT_EQ(Access::editLevel(*window), 1);
    EXPECT_EQ(Access::currentPart(*window), 3);
    window->selectADvNETTab();
    EXPECT_EQ(Access::editLevel(*window), 0);
    // A checked select of -1 means that no part button is checked, as is right when the common is
    // selected.
    EXPECT_EQ(Access::mixerAudioInL(*window)->checkedSelect(), -1);
    EXPECT_EQ(editor.read(216, 7, 0), 0);
}

// ---- part keys -------------------------------------------------------------------------

TEST_F(NavigationTest, PartUpAndDownFollowTheirTable) {
    struct Case {
        const char* name;
        bool up;
        bool voiceMode;
        int tab;
        // Level 0 is the common, 1 a part or the voice, 2 the audio-input part, and 3 stands for
        // nothing selected yet.
        int level;
        int part;
        int expectedLevel;
        int expectedPart;
    };
    // The ends of the range matter most. Up from part 0 leads to the common, and down from part 15
    // stays. Down from the common goes to part 0 even though part 7 was the last one, while up
    // from the common keeps that 7. With nothing selected yet, neither key does anything.
    const Case cases[] = {
        {"up from part 5", true, false, 1, 1, 5, 1, 4},
        {"up from part 0 gives the common", true, false, 1, 1, 0, 0, 0},
        {"down from part 5", false, false, 1, 1, 5, 1, 6},
        {"down from part 15 stays", false, false, 1, 1, 15, 1, 15},
        {"up from the voice gives the common", true, true, 1, 1, 0, 0, 0},
        {"down from the voice stays", false, true, 1, 1, 0, 1, 0},
        {"up from the audio-input part gives the common", true, false, 2, 2, 0, 0, 0},
        {"down from the audio-input part stays", false, false, 2, 2, 0, 2, 0},
        {"down from the common gives part 0", false, false, 1, 0, 7, 1, 0},
        {"down from the voice common gives the voice", false, true, 1, 0, 0, 1, 0},
        {"down from the audio-input common", false, false, 2, 0, 0, 2, 0},
        {"up from the common stays", true, false, 1, 0, 7, 0, 7},
        {"nothing selected yet: up", true, false, 1, 3, 7, 3, 7},
        {"nothing selected yet: down", false, false, 1, 3, 7, 3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = attached();
        // The state is set straight into the window, so each row can start from a combination that
        // would otherwise take several selections to reach.
        Access::voiceMode(*window) = c.voiceMode;
        Access::selectedTab(*window) = c.tab;
        Access::editLevel(*window) = c.level;
        Access::currentPart(*window) = c.part;
        if (c.up)
            window->partUp();
        else
            window->partDown();
        EXPECT_EQ(Access::editLevel(*window), c.expectedLevel);
        EXPECT_EQ(Access::currentPart(*window), c.expectedPart);
    }
}

TEST_F(NavigationTest, PartDownOnPart15OnlyMovesTheFocus) {
    auto window = attached();
    window->show();
    window->selectMultiPart(15);
    // A value that differs from 15, so a repeated selection of part 15 would overwrite it and be
    // noticed.
    ASSERT_EQ(editor.write(216, 8, 0, 3), S_OK);
    // The focus is put somewhere else first; otherwise it could already be on button 15 and the
    // key's only effect could not be seen.
    Access::mixerPartL(*window)->commonSelectButton()->setFocus();
    ASSERT_NE(window->focusWidget(), Access::mixerPartL(*window)->selectButton(15));
    window->partDown();
    EXPECT_EQ(Access::currentPart(*window), 15);
    EXPECT_EQ(editor.read(216, 8, 0), 3);
    EXPECT_EQ(window->focusWidget(), Access::mixerPartL(*window)->selectButton(15));
    window->hide();
}

TEST_F(NavigationTest, ThePartKeysDoNothingDuringAVoiceCompare) {
    auto window = attached();
    window->selectMultiPart(5);
    Access::navVoiceCompareOn(*window) = true;
    window->partUp();
    window->partDown();
    EXPECT_EQ(Access::currentPart(*window), 5);
    EXPECT_EQ(Access::editLevel(*window), 1);
}

// ---- element switches ------------------------------------------------------------------

TEST_F(NavigationTest, CtrlThreeTogglesElementThreeOfTheCurrentPartUnlessRefused) {
    struct Case {
        const char* name;
        std::function<void(Window&)> arrange;
        // For refused rows this is the part whose switch must stay as it was.
        int part; // whose element 3 the key may change
        bool toggles;
    };
    const std::vector<Case> cases = {
        {"part level", [](Window& w) { w.selectMultiPart(6); }, 6, true},
        {"voice mode uses part 0",
         [](Window& w) {
             // The mode is switched after part 6 was selected, so the window still holds 6 while
             // the key must act on part 0, where voice mode keeps its voice.
             w.selectMultiPart(6);
             Access::voiceMode(w) = true;
         },
         0, true},
        {"mixing compare",
         [](Window& w) {
             w.selectMultiPart(6);
             Access::navMixingCompareOn(w) = true;
         },
         6, false},
        {"voice compare",
         [](Window& w) {
             w.selectMultiPart(6);
             Access::navVoiceCompareOn(w) = true;
         },
         6, false},
        {"drum voice",
         [](Window& w) {
             w.selectMultiPart(6);
             Access::navDrumVoice(w) = true;
         },
         6, false},
        {"common level",
         [](Window& w) {
             w.selectMultiPart(6);
             // The part stays remembered as 6, but with the common selected there is no part whose
             // elements the key could switch.
             w.selectMultiCommon();
         },
         6, false},
        {"audio-input level",
         [](Window& w) {
             w.selectMultiPart(6);
             w.selectADvNETTab();
         },
         6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One core for every row: each window starts on part 0.
        maineditor_test::EditorCore& core = editor;
        ASSERT_EQ(core.write(15, 1, 0, 0), S_OK);
        auto window = navMakeWindow();
        ASSERT_EQ(window->attachMemAPI(core.core), S_OK);
        c.arrange(*window);
        QAction* key = nullptr;
        // The key is found by its shortcut among the window's own actions and triggered directly,
        // so the test does not depend on keyboard focus.
        for (QAction* action : window->actions())
            if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+3"))) key = action;
        ASSERT_NE(key, nullptr);
        // Element 3's switch is in block 65. Block 64 is read as well, so a key that hits the
        // neighbouring element is caught.
        const int before = core.read(65, 1, short(c.part));
        const int otherBefore = core.read(64, 1, short(c.part));
        key->trigger();
        EXPECT_EQ(core.read(65, 1, short(c.part)), c.toggles ? (before == 0 ? 1 : 0) : before);
        EXPECT_EQ(core.read(64, 1, short(c.part)), otherBefore);
        // A second press must restore the first value, which shows that the key toggles and does
        // not just set.
        if (c.toggles) {
            key->trigger();
            EXPECT_EQ(core.read(65, 1, short(c.part)), before);
        }
    }
}

TEST_F(NavigationTest, TheVoiceTypeNotifierMarksADrumVoice) {
    auto window = attached();
    window->selectMultiPart(2);
    CSimpleNotifier_tollan* type = Access::navVoiceTypeNotifier(*window);
    ASSERT_NE(type, nullptr);
    // The address is taken from the notifier itself and the channel is the selected part, so this
    // is the very value the window listens to. 1 marks a drum voice and 0 a normal one; each
    // change reaches the window through the event loop.
    ASSERT_EQ(editor.write(type->block, type->parameter, 2, 1), S_OK);
    ASSERT_TRUE(navEventsUntil([&] { return Access::navDrumVoice(*window); }));
    ASSERT_EQ(editor.write(type->block, type->parameter, 2, 0), S_OK);
    EXPECT_TRUE(navEventsUntil([&] { return !Access::navDrumVoice(*window); }));
}

// ---- mute all and solo -----------------------------------------------------------------

TEST_F(NavigationTest, MuteAllFollowsSoloAndTheMutesAndOneUndoRestoresAll) {
    struct Case {
        const char* name;
        int solo;
        std::vector<int> muted; // parts muted before
        int expectedSolo;
        int expectedMute; // every part afterwards; -1: as before
    };
    // Solo goes first: with solo on and parts 2 and 9 muted, only solo is switched off and both
    // mutes remain. Without solo a single muted part is enough to unmute all; only when none is
    // muted are all 16 muted.
    const Case cases[] = {
        {"solo on switches solo off only", 1, {2, 9}, 0, -1},
        {"none muted mutes all", 0, {}, 0, 1},
        {"one muted unmutes all", 0, {5}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One core for every row: each window starts on part 0.
        maineditor_test::EditorCore& core = editor;
        ASSERT_EQ(core.write(15, 1, 0, 0), S_OK);
        auto window = navMakeWindow();
        ASSERT_EQ(window->attachMemAPI(core.core), S_OK);
        // Keeps the mutes each part starts with. It serves as the expected result where the mutes
        // are to stay, and again after the undo.
        std::array<int, 16> before{};
        for (int part : c.muted)
            before[std::size_t(part)] = 1;
        for (short part = 0; part < 16; ++part)
            ASSERT_EQ(core.write(16, 1, part, before[std::size_t(part)]), S_OK);
        ASSERT_EQ(core.write(15, 2, 0, c.solo), S_OK);
        // Removes the undo steps left by the preparing writes, so the stack afterwards holds only
        // what muteAll adds.
        core.core->MAPI_flushUndoBuffers();

        window->muteAll();
        EXPECT_EQ(core.read(15, 2, 0), c.expectedSolo);
        for (short part = 0; part < 16; ++part)
            EXPECT_EQ(core.read(16, 1, part), c.expectedMute < 0 ? before[std::size_t(part)] : c.expectedMute)
                << "part " << part;

        // Up to 16 parts are written, yet the user must be able to take it all back in one step.
        EXPECT_EQ(core.core->undoStackSize(), 1);
        ASSERT_EQ(core.core->MAPI_performUndoRedo(true), S_OK);
        EXPECT_EQ(core.read(15, 2, 0), c.solo);
        for (short part = 0; part < 16; ++part)
            EXPECT_EQ(core.read(16, 1, part), before[std::size_t(part)]) << "part " << part;
    }
}

TEST_F(NavigationTest, SoloChangeIsOneUndoOfTheCurrentPartAndTheSwitch) {
    auto window = attached();
    window->selectMultiPart(3);
    ASSERT_EQ(editor.read(15, 2, 0), 0);
    // The selection of part 3 must not stay on the undo stack, or the count below would include
    // it.
    editor.core->MAPI_flushUndoBuffers();
    // Soloing strip 12 also makes part 12 the current one. Both writes form one step, so one undo
    // brings back part 3 and solo off together.
    window->soloChange(12, true);
    EXPECT_EQ(editor.read(15, 1, 0), 12);
    EXPECT_EQ(editor.read(15, 2, 0), 1);
    EXPECT_EQ(editor.core->undoStackSize(), 1);
    // If the core's updates are held back while the two values are written, they must be enabled
    // again afterwards, or later changes would not be reported.
    EXPECT_TRUE(editor.core->MAPI_isUpdatesEnabled());

    ASSERT_EQ(editor.core->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(editor.read(15, 1, 0), 3);
    EXPECT_EQ(editor.read(15, 2, 0), 0);

    // A strip outside the 16 parts changes nothing.
    window->soloChange(16, true);
    EXPECT_EQ(editor.read(15, 2, 0), 0);
    // The undo above has emptied the stack, and the refused call must not add an empty step to it.
    EXPECT_EQ(editor.core->undoStackSize(), 0);
}

TEST_F(NavigationTest, WithoutAMemoryApiMuteAndSoloDoNothing) {
    // Never attached, so each of these calls has to return early. The editor core of the fixture
    // exists beside the window and must stay untouched.
    auto window = navMakeWindow();
    window->muteAll();
    window->soloChange(2, true);
    window->updateVoiceType();
    window->updateOnline();
    EXPECT_EQ(editor.read(15, 2, 0), 0);
    EXPECT_EQ(editor.read(16, 1, 0), 0);
}

// ---- mode ------------------------------------------------------------------------------

TEST_F(NavigationTest, EnteringVoiceModeClearsItsLampsHidesTheMixingItemsAndRenamesTheVoiceItem) {
    NavMenuServices services;
    auto window = attached(&services);
    window->selectMultiPart(6);
    const QList<QAction*> items = services.edit.actions();
    ASSERT_EQ(items.size(), 15);

    // Notes are lit in the voice views and in one part view. Entering voice mode must clear only
    // the voice views, since the part lamps are cleared when multi mode is entered.
    Access::mixerVoiceL(*window)->updateNoteOn(true);
    Access::mixerVoiceS(*window)->updateNoteOn(true);
    Access::mixerPartL(*window)->updateNoteOn(6, true);
    // A value other than 0, so that the mode change's write of part 0 can be seen.
    ASSERT_EQ(editor.write(216, 8, 0, 9), S_OK);

    // Mode 0 is voice. The window hears of it through the event loop, so everything below is
    // checked only once it has switched.
    ASSERT_EQ(editor.write(216, 1, 0, 0), S_OK);
    ASSERT_TRUE(navEventsUntil([&] { return Access::voiceMode(*window); }));
    EXPECT_EQ(Access::mixerVoiceL(*window)->noteCount(), 0);
    EXPECT_EQ(Access::mixerVoiceS(*window)->noteCount(), 0);
    EXPECT_EQ(Access::mixerPartL(*window)->noteCount(6), 1) << "only the entered mode's lamps";
    for (int position : {6, 10, 13})
        EXPECT_FALSE(items[position]->isVisible()) << position;
    // The remaining items must stay visible. Positions 2, 5, 8 and 12 are separators and are left
    // out.
    for (int position : {0, 1, 3, 4, 7, 9, 11, 14})
        EXPECT_TRUE(items[position]->isVisible()) << position;
    EXPECT_EQ(items[7]->text(), QStringLiteral("I&nitialize Current Voice..."));
    EXPECT_EQ(editor.read(216, 8, 0), 0);
    EXPECT_EQ(Access::mixerVoiceL(*window)->checkedSelect(), 0);
    EXPECT_FALSE(Access::mixerVoiceL(*window)->isHidden());
    EXPECT_TRUE(Access::mixerPartL(*window)->isHidden());
    EXPECT_TRUE(Access::mixerAudioInL(*window)->isVoiceMode());
    EXPECT_TRUE(Access::treeAndInfo(*window)->isVoiceMode());
    EXPECT_EQ(Access::updateSuspendDepth(*window), 0);

    // Back to multi mode: the part lamps clear, the items return.
    ASSERT_EQ(editor.write(216, 1, 0, 5), S_OK);
    ASSERT_TRUE(navEventsUntil([&] { return !Access::voiceMode(*window); }));
    EXPECT_EQ(Access::mixerPartL(*window)->noteCount(6), 0);
    for (int position : {6, 10, 13})
        EXPECT_TRUE(items[position]->isVisible()) << position;
    EXPECT_EQ(items[7]->text(), QStringLiteral("I&nitialize Current Part Voice..."));
    // The part is the one the instrument reports after its mode change.
    EXPECT_EQ(Access::currentPart(*window), editor.read(15, 1, 0));
    // Window, editor state and mixer must agree on the part. The comparison is with whatever the
    // core reports, because the test does not fix which part that is.
    EXPECT_EQ(editor.read(216, 8, 0), Access::currentPart(*window));
    EXPECT_EQ(Access::mixerPartL(*window)->checkedSelect(), Access::currentPart(*window));
}

TEST_F(NavigationTest, AModeChangeClosesEvenAPopUpTheTreeKeeps) {
    auto window = attached();
    auto* wave = new LibraryWave(window.get(), window.get());
    Access::navWaveLibraryPopup(*window) = wave;
    Access::navCurrentPopup(*window) = wave;
    // This flag protects a pop-up from a part selection, but a mode change must close it all the
    // same.
    Access::navKeepPopupOnSelect(*window) = true;
    ASSERT_EQ(editor.write(216, 1, 0, 0), S_OK);
    ASSERT_TRUE(navEventsUntil([&] { return Access::voiceMode(*window); }));
    EXPECT_TRUE(wave->isClosed());
}

TEST_F(NavigationTest, TheInstrumentsModeChangeNestsTheRepaintSuspension) {
    auto window = attached();
    // Two starts need two ends: after the first end the depth is still 1 and the window stays
    // suspended. A plain on and off switch would repaint in the middle of the outer change.
    window->modeChanging(true);
    window->modeChanging(true);
    EXPECT_FALSE(window->updatesEnabled());
    window->modeChanging(false);
    EXPECT_FALSE(window->updatesEnabled());
    window->modeChanging(false);
    EXPECT_TRUE(window->updatesEnabled());
    EXPECT_EQ(Access::updateSuspendDepth(*window), 0);
}

// ---- the instrument's current part -----------------------------------------------------

TEST_F(NavigationTest, TheInstrumentsPartIsFollowedUnlessSomethingElseIsInFront) {
    struct Case {
        const char* name;
        std::function<void(Window&, NavMenuServices&, QWidget& container)> arrange;
        bool follows;
    };
    const std::vector<Case> cases = {
        {"nothing in front", [](Window&, NavMenuServices&, QWidget&) {}, true},
        {"another add-on's window visible",
         [](Window&, NavMenuServices&, QWidget& container) { (new NavOtherPage(&container))->show(); },
         false},
        {"another add-on's window hidden",
         [](Window&, NavMenuServices&, QWidget& container) { new NavOtherPage(&container); }, true},
        {"another add-on's window inside a frame",
         [](Window&, NavMenuServices&, QWidget& container) {
             // The page sits one level deeper, so looking at the container's direct children is
             // not enough. Showing the frame makes the page inside it visible as well.
             auto* frame = new QWidget(&container);
             new NavOtherPage(frame);
             frame->show();
         },
         false},
        {"a plain widget visible",
         [](Window&, NavMenuServices&, QWidget& container) { (new QWidget(&container))->show(); }, true},
        {"a library pop-up open",
         [](Window& w, NavMenuServices&, QWidget&) { Access::navCurrentPopup(w) = new LibraryMulti(&w, &w); },
         false},
        {"a voice compare running",
         [](Window& w, NavMenuServices&, QWidget&) { Access::navVoiceCompareOn(w) = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One core for every row: each window starts on part 0.
        maineditor_test::EditorCore& core = editor;
        ASSERT_EQ(core.write(15, 1, 0, 0), S_OK);
        NavMenuServices services;
        QWidget container;
        container.show();
        services.container = &container;
        auto window = navMakeWindow(&services);
        // The window lies in the container beside the other widgets, as in the host. In the first
        // row it is itself a visible child there and must not be taken for something in front.
        window->setParent(&container);
        window->show();
        ASSERT_EQ(window->attachMemAPI(core.core), S_OK);
        // Part 2 is selected before the row is arranged, because this selection could close the
        // pop-up the row opens.
        window->selectMultiPart(2);
        c.arrange(*window, services, container);
        ASSERT_EQ(core.write(15, 1, 0, 8), S_OK);
        window->updateSelectPart();
        // The window's part, the mixer's button and the editor state are checked together: either
        // all go to 8 or all stay at 2.
        EXPECT_EQ(Access::currentPart(*window), c.follows ? 8 : 2);
        EXPECT_EQ(Access::mixerPartL(*window)->checkedSelect(), c.follows ? 8 : 2);
        EXPECT_EQ(core.read(216, 8, 0), c.follows ? 8 : 2);
        // Taken out of the container, so the unique_ptr is left as the window's only owner.
        window->setParent(nullptr);
    }
}

TEST_F(NavigationTest, InVoiceModeTheInstrumentsPartIsOnlyRemembered) {
    auto window = attached();
    Access::voiceMode(*window) = true;
    ASSERT_EQ(editor.write(216, 8, 0, 0), S_OK);
    ASSERT_EQ(editor.write(15, 1, 0, 10), S_OK);
    // The part is stored for the return to multi mode, but neither the editor state nor the part
    // view moves: parameter 8 stays 0 and button 10 is not checked.
    window->updateSelectPart(false);
    EXPECT_EQ(Access::currentPart(*window), 10);
    EXPECT_EQ(editor.read(216, 8, 0), 0);
    EXPECT_NE(Access::mixerPartL(*window)->checkedSelect(), 10);
}

// ---- pages -----------------------------------------------------------------------------

TEST_F(NavigationTest, AChosenPageReplacesTheCurrentOneBesideTheTree) {
    auto window = attached();
    // The edit area has to be on screen first, since a page chosen while the mixer is shown stays
    // hidden.
    window->screenShift(true, Window::EditArea);
    QPointer<NavPage> kept = new NavPage(window.get(), true);
    window->edit(kept);
    EXPECT_EQ(Access::currentPage(*window), kept.data());
    EXPECT_EQ(kept->parentWidget(), Access::editArea(*window));
    // The page starts at x 203, to the right of the tree.
    EXPECT_EQ(kept->pos(), QPoint(203, 0));
    EXPECT_FALSE(kept->isHidden());

    QPointer<NavPage> dropped = new NavPage(window.get(), false);
    window->edit(dropped);
    ASSERT_FALSE(kept.isNull());
    // Without a parent the page belongs to nobody in the window, so whoever made it must delete
    // it, as the end of this test does.
    EXPECT_EQ(kept->parentWidget(), nullptr) << "kept pages are only detached";
    EXPECT_TRUE(kept->isHidden());
    EXPECT_EQ(Access::currentPage(*window), dropped.data());

    // The same page again changes nothing.
    window->edit(dropped);
    // This page is not kept, so if choosing it again counted as a replacement it would delete the
    // very page being shown.
    EXPECT_EQ(Access::currentPage(*window), dropped.data());
    EXPECT_FALSE(dropped->isHidden());

    window->edit(kept);
    // The QPointer is null right after the call and without events being run by the test, so no
    // deferred deletion is left waiting.
    EXPECT_TRUE(dropped.isNull()) << "a page not kept is deleted";
    EXPECT_EQ(kept->parentWidget(), Access::editArea(*window));

    // A null page leaves the edit area empty; the kept page is detached as with any replacement
    // and outlives the call.
    window->edit(nullptr);
    EXPECT_TRUE(Access::currentPage(*window).isNull());
    ASSERT_FALSE(kept.isNull());
    delete kept.data();
}

TEST_F(NavigationTest, APageChosenOnTheMixerScreenWaitsHidden) {
    auto window = attached();
    QPointer<NavPage> page = new NavPage(window.get(), true);
    // The page is taken as the current one at once, but showing it is left to screenShift, which
    // must bring it up when the edit area appears.
    window->edit(page);
    EXPECT_TRUE(page->isHidden());
    window->screenShift(true, Window::EditArea);
    EXPECT_FALSE(page->isHidden());
    // Detaches the page before it is deleted, so the window no longer holds it as its current one.
    window->edit(nullptr);
    delete page.data();
}

} // namespace
