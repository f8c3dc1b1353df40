// The main editor window on the real editor core: its panes, attach, view
// state, input blocking and the guards around repainting and MIDI sending.
#include "MainEditorTestSupport.h"
#include "console/tests/SharedEditorCore.h"
#include "WindowTestAccess.h"

#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/shell/ModeSync.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "console/TimerThread.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/appserver/ForeignWindowWrapper.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/OnOffButton.h"
#include "widgets/VPopup.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVariant>

#include <memory>
#include <vector>

namespace {

using Access = MainEditorWindowTestAccess;
using Window = MainEditorIEditorExtensions_tollan;
using Bytes = std::vector<UINT8>;

// The caller owns the window, so leaving scope or calling reset() runs its destructor. Tests that
// pass services declare them before the window, because locals die in reverse order and the window
// must not outlive the services it was given. The text "ignored" reaches neither title checked in
// ALockedWindowSaysSoInItsTitle.
std::unique_ptr<Window> makeWindow(bool locked = false, IClientServices* services = nullptr)
{
    return std::make_unique<Window>(locked, nullptr, services, nullptr, "ignored", Qt::WindowFlags(0x00100000));
}

// Two hex digits make one byte, so the 184 digits of kChosenStateRecord become 92 bytes.
QByteArray hexBytes(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex));
}

// The state the golden record below holds.
void setChosenState(Window& window)
{
    // These values go straight into the window's fields, so no tab switch or screen shift runs.
    // The state is therefore good for saving, but the panes on screen do not follow it.
    Access::editScreen(window) = true;
    Access::selectedTab(window) = 2;
    Access::partLevel(window) = 0;
    Access::audioInputLevel(window) = 2;
    Access::currentPart(window) = 7;
    Access::currentAudioInputPart(window) = 0;
    Access::savedListMode(window) = {1, 2, 0};
    // The tree's share is 13 four-byte words, and only the low byte of a word is set here. That is
    // enough because the words are little-endian and the values are small. Word 0 comes first,
    // words 1 to 4 belong to the multi-common tree, 5 to 11 to the part tree and word 12 to the
    // audio-input tree.
    Bytes tree(TreeAndInfo::kViewStateBytes, 0);
    tree[0] = 2;
    // The multi-common tree's: the multi group, micro tuning marked in the
    // global group, the effect entry, the reverb.
    const UINT8 multiCommonTree[4] = {1, 2, 0, 3};
    // Word 4 starts at byte 16 and gets multiCommonTree[3], which is 3.
    for (int word = 1; word < 5; ++word)
        tree[std::size_t(4 * word)] = multiCommonTree[word - 1];
    // The part tree's: element level, general, filter group, filter scale,
    // no amplitude page, element 4, the chorus.
    const UINT8 partTree[7] = {1, 0, 1, 1, 2, 3, 2};
    // Word 5 starts at byte 20 and gets partTree[0]; word 11 starts at byte 44 and gets
    // partTree[6], which is 2.
    for (int word = 5; word < 12; ++word)
        tree[std::size_t(4 * word)] = partTree[word - 5];
    // The audio-input tree's: the reverb.
    tree[48] = 3;
    // The call takes a bare pointer without a length, so the buffer has to hold the full
    // kViewStateBytes.
    Access::treeAndInfo(window)->restoreViewState(tree.data());
    Access::keyboardPanel(window)->setMidiMonitorSwitch(true);
}

// The record is 23 little-endian words. Words 0 to 8 are the window's own fields in the order
// setChosenState assigns them, so the 07 at byte 16 is part 7. Words 9 to 21, bytes 36 to 87, are
// the tree's share. Byte 88 is the MIDI monitor switch, and three padding bytes follow it. A
// change to the layout breaks views that were saved earlier, which is what this constant guards.
constexpr const char* kChosenStateRecord = "01000000"
                                           "02000000"
                                           "00000000"
                                           "02000000"
                                           "07000000"
                                           "00000000"
                                           "01000000"
                                           "02000000"
                                           "00000000"
                                           "02000000"
                                           "01000000"
                                           "02000000"
                                           "00000000"
                                           "03000000"
                                           "01000000"
                                           "00000000"
                                           "01000000"
                                           "01000000"
                                           "02000000"
                                           "03000000"
                                           "02000000"
                                           "03000000"
                                           "01000000";

// The program's shared editor core, in its initial state at each test's start.
class MainEditorWindowTest : public editor_test::SharedEditorCoreTest {
protected:
};

// ---- structure -------------------------------------------------------------------------

TEST_F(MainEditorWindowTest, ConstructionPlacesEveryPaneAndBindsNothing)
{
    // The window is deliberately not attached here, so the values below are the constructor's own
    // and not the result of reading a core.
    auto window = makeWindow();
    EXPECT_EQ(window->size(), QSize(1014, 655));
    EXPECT_EQ(Access::modeSync(*window)->pos(), QPoint(0, 3));
    EXPECT_EQ(Access::keyboardPanel(*window)->pos(), QPoint(0, 546));
    QWidget* views[] = {Access::mixerPartS(*window),  Access::mixerPartL(*window),    Access::mixerVoiceS(*window),
                        Access::mixerVoiceL(*window), Access::mixerAudioInS(*window), Access::mixerAudioInL(*window)};
    // All six mixers sit at the same place, so which one is seen depends on hiding alone.
    for (QWidget* view : views)
        EXPECT_EQ(view->pos(), QPoint(0, 21));
    // Only the large part mixer is not hidden.
    for (QWidget* view : views)
        EXPECT_EQ(view->isHidden(), view != Access::mixerPartL(*window));

    // From x 811 the 718 wide area runs to 1529, past the window's width of 1014, so its right
    // part is cut off until the edit screen moves it to x 296, where 296 + 718 = 1014 fits
    // exactly.
    QFrame* area = Access::editArea(*window);
    EXPECT_EQ(area->geometry(), QRect(811, 3, 718, 540));
    EXPECT_TRUE(area->autoFillBackground());
    EXPECT_EQ(area->palette().color(QPalette::Window), QColor(51, 51, 51));
    EXPECT_EQ(Access::treeAndInfo(*window)->parentWidget(), area);
    EXPECT_EQ(Access::treeAndInfo(*window)->pos(), QPoint(0, 0));
    EXPECT_EQ(Access::copyIndicator(*window)->parentWidget(), window.get());

    // The constructor sets the interval but does not start the timer; showing the window does
    // that.
    CTimerThread_tollan* timer = Access::syncDialogTimer(*window);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 15000);
    EXPECT_FALSE(timer->isRunning());
    EXPECT_NE(Access::contextMenuFilter(*window), nullptr);

    // The help texts are looked up by widget, so the entry exists only if the constructor
    // registered this very button.
    EXPECT_EQ(Access::paramInfoTexts(*window).value(Access::treeAndInfo(*window)->slideScreenButton()),
              QStringLiteral("Edit Mode Switch\n  Mix Edit Mode\n  Ctrl+Left"));
    for (int channel : Access::partLastChannel(*window))
        EXPECT_EQ(channel, -1);
    for (int channel : Access::keyChannel(*window))
        EXPECT_EQ(channel, -1);
    // These are the values before a core is attached. A successful attach ends the initializing
    // state and, in multi mode with the part tab chosen, moves the edit level from 3 to 1.
    EXPECT_TRUE(window->isInitializing());
    EXPECT_EQ(window->memAPI(), nullptr);
    EXPECT_EQ(Access::editLevel(*window), 3);
    EXPECT_EQ(Access::copyContext(*window), 5);
    EXPECT_TRUE(window->actions().isEmpty());
}

TEST_F(MainEditorWindowTest, ALockedWindowSaysSoInItsTitle)
{
    // The mark starts with a space because it follows the title text, which is empty here.
    auto locked = makeWindow(true);
    EXPECT_EQ(locked->windowTitle(), QStringLiteral(" [Locked]"));
    auto free = makeWindow(false);
    EXPECT_EQ(free->windowTitle(), QString());
}

// ---- attach ----------------------------------------------------------------------------

TEST_F(MainEditorWindowTest, AttachSelectsTheInstrumentsPartAndMakesTheShortcutsOnce)
{
    // Written before the attach, since attaching is the moment when the window reads the
    // instrument's current part. The 5 must then turn up at (216, 8, 0), in the window, in both
    // part mixers and in the tree.
    ASSERT_EQ(editor.write(15, 1, 0, 5), S_OK);
    auto window = makeWindow();
    EXPECT_EQ(window->attachMemAPI(editor.core), S_OK);
    EXPECT_EQ(window->memAPI(), editor.core);
    EXPECT_FALSE(window->isInitializing());
    EXPECT_EQ(editor.read(216, 8, 0), 5);
    EXPECT_EQ(Access::currentPart(*window), 5);
    EXPECT_EQ(Access::editLevel(*window), 1);
    EXPECT_EQ(Access::mixerPartL(*window)->checkedSelect(), 5);
    EXPECT_EQ(Access::mixerPartS(*window)->checkedSelect(), 5);
    // The instrument's part concerns the part mixers; the audio-input mixer keeps its own
    // selection of 0.
    EXPECT_EQ(Access::mixerAudioInL(*window)->checkedSelect(), 0);
    EXPECT_EQ(Access::treeAndInfo(*window)->part(), 5);
    EXPECT_EQ(Access::treeAndInfo(*window)->memAPI(), editor.core);
    EXPECT_EQ(Access::mixerVoiceL(*window)->memAPI(), editor.core);

    // The portable form spells the keys alike on every platform and in every language. Comparing
    // the whole list also fixes the order in which the actions are added.
    QStringList keys;
    for (QAction* action : window->actions())
        keys << action->shortcut().toString(QKeySequence::PortableText);
    const QStringList expected = {"Ctrl+Up", "Ctrl+Down", "Ctrl+Left", "Ctrl+Right", "Ctrl+1", "Ctrl+2", "Ctrl+3",
                                  "Ctrl+4",  "Ctrl+5",    "Ctrl+6",    "Ctrl+7",     "Ctrl+8", "Ctrl+L", "Esc"};
    EXPECT_EQ(keys, expected);

    // The same memory API again changes nothing.
    ASSERT_EQ(editor.write(216, 8, 0, 9), S_OK);
    // A second full attach would copy the instrument's part 5 over the 9 just written and add
    // another 14 actions. The 9 and the unchanged count show that neither happened.
    EXPECT_EQ(window->attachMemAPI(editor.core), S_OK);
    EXPECT_EQ(window->actions().size(), expected.size());
    EXPECT_EQ(editor.read(216, 8, 0), 9);
}

// Runs the event loop until the condition holds or the deadline passes.
template <typename Condition>
bool windowTestEventsUntil(Condition condition)
{
    QElapsedTimer clock;
    clock.start();
    // A condition that already holds returns without running any events. Otherwise events are
    // handled in slices of up to 20 ms, and the condition is looked at again between slices.
    while (!condition() && clock.elapsed() < test_deadline::kMustComeMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so that a change made by the last slice still counts even if the deadline
    // passed during it.
    return condition();
}

TEST_F(MainEditorWindowTest, TheCompanionsSignalsAndTheModeReachTheWindowAfterAttach)
{
    // Overlays follow their signals only for a window that has host services.
    maineditor_test::FakeServices services;
    // The services are handed over at construction, before the signals are connected by the
    // attach.
    auto window = makeWindow(false, &services);
    ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
    VornQObject_tollan* companion = editor.core->companion();
    ASSERT_NE(companion, nullptr);
    // The effects are polled for instead of being checked at once, so the test holds whether the
    // signal is delivered directly or through the event queue.
    emit companion->waitBulk(true);
    EXPECT_TRUE(windowTestEventsUntil([&] { return Access::waitShown(*window); }));
    emit companion->bulkEnd(true);
    EXPECT_TRUE(windowTestEventsUntil([&] { return !Access::waitShown(*window); }));
    // The wait, the job and the audition each have a flag of their own, so each signal is checked
    // against its own flag.
    emit companion->selfJob(true);
    EXPECT_TRUE(windowTestEventsUntil([&] { return Access::jobShown(*window); }));
    emit companion->selfAudition(true);
    EXPECT_TRUE(windowTestEventsUntil([&] { return Access::instrumentAuditionOn(*window); }));

    // Voice mode through the mode notifier: the panes follow.
    ASSERT_FALSE(Access::voiceMode(*window));
    // Zero at (216, 1, 0) selects voice mode. The write goes to the core and not to the window, so
    // the change has to travel through the notifier before the window knows of it.
    ASSERT_EQ(editor.write(216, 1, 0, 0), S_OK);
    EXPECT_TRUE(windowTestEventsUntil([&] { return Access::voiceMode(*window); }));
    // The panes are read without further polling, so they must have switched by the time the
    // window's own flag is seen.
    EXPECT_TRUE(Access::mixerAudioInL(*window)->isVoiceMode());
    EXPECT_TRUE(Access::treeAndInfo(*window)->isVoiceMode());
    EXPECT_FALSE(Access::mixerVoiceL(*window)->isHidden());
    EXPECT_TRUE(Access::mixerPartL(*window)->isHidden());
}

TEST_F(MainEditorWindowTest, AMemoryThatIsNotTheEditorCoresChangesNothing)
{
    // The attach returns S_OK even for a memory it does not take. A caller has to look at memAPI()
    // to learn whether the window is bound.
    maineditor_test::FakeMemory other;
    auto window = makeWindow();
    EXPECT_EQ(window->attachMemAPI(&other), S_OK);
    EXPECT_EQ(window->memAPI(), nullptr);
    EXPECT_TRUE(window->isInitializing());
    EXPECT_EQ(Access::editLevel(*window), 3);
    EXPECT_TRUE(window->actions().isEmpty());
    EXPECT_EQ(Access::treeAndInfo(*window)->memAPI(), nullptr);
    // The real one still attaches afterwards.
    EXPECT_EQ(window->attachMemAPI(editor.core), S_OK);
    EXPECT_EQ(window->memAPI(), editor.core);
}

TEST_F(MainEditorWindowTest, TheMixersTabButtonsSwitchTheTab)
{
    auto window = makeWindow();
    ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
    // Tabs count from 1 in the window and from 0 in the core: tab 2 is stored as 1 at (216, 5, 0)
    // and tab 1 as 0. The edit level follows the tab.
    Access::mixerPartL(*window)->tabButton()->click();
    EXPECT_EQ(Access::selectedTab(*window), 2);
    EXPECT_EQ(editor.read(216, 5, 0), 1);
    EXPECT_EQ(Access::editLevel(*window), 2);
    EXPECT_FALSE(Access::mixerAudioInL(*window)->isHidden());
    EXPECT_TRUE(Access::mixerPartL(*window)->isHidden());
    // Each large mixer has its own tab button. The way back therefore goes through the audio-input
    // mixer, which is the one on screen now.
    Access::mixerAudioInL(*window)->tabButton()->click();
    EXPECT_EQ(Access::selectedTab(*window), 1);
    EXPECT_EQ(editor.read(216, 5, 0), 0);
    EXPECT_EQ(Access::editLevel(*window), 1);
}

// ---- show and hide ---------------------------------------------------------------------

TEST_F(MainEditorWindowTest, ShowAsksForTheCompareStateAndArmsTheSyncDialogTimer)
{
    // The port is emptied after the attach, so that what is found later was sent by the show and
    // not by attaching.
    auto window = makeWindow();
    ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
    editor.editorPort.clear();
    window->show();
    const std::vector<Bytes> sent = editor.editorPort.written();
    // The message is searched for and not expected at a fixed index, because the show may send
    // others around it.
    EXPECT_NE(std::find(sent.begin(), sent.end(), Bytes{0xF0, 0x43, 0x30, 0x7F, 0x03, 0x0A, 0x00, 0x02, 0xF7}),
              sent.end());
    CTimerThread_tollan* timer = Access::syncDialogTimer(*window);
    EXPECT_TRUE(timer->isRunning());
    EXPECT_TRUE(timer->isTimerActive());
    window->hide();
}

TEST_F(MainEditorWindowTest, HideEndsTheInstrumentCompareBeforeTheAuditionAndSuppressesTheSyncDialog)
{
    maineditor_test::FakeServices services;
    auto window = makeWindow(false, &services);
    ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
    // Qt delivers a hide event only when a visible widget is hidden, so the window has to be shown
    // first.
    window->show();
    // Cleared beforehand, so that the true read after the hide can only have been set by the hide.
    editor.core->MAPI_preventOpenSyncDialog(false);
    // The flags are set by hand to stand for a compare, an audition, a job and a wait in progress.
    // The hide must take all four down, or an overlay would still be there at the next show.
    Access::instrumentCompareOn(*window) = true;
    Access::instrumentAuditionOn(*window) = true;
    Access::jobShown(*window) = true;
    Access::waitShown(*window) = true;
    window->hide();
    // The lock follows the audition, which ends after the compare.
    EXPECT_FALSE(Access::instrumentCompareOn(*window));
    EXPECT_FALSE(Access::lockShown(*window));
    EXPECT_FALSE(Access::instrumentAuditionOn(*window));
    EXPECT_FALSE(Access::jobShown(*window));
    EXPECT_FALSE(Access::waitShown(*window));
    EXPECT_TRUE(editor.core->preventDialog());

    // Without an instrument compare the lock is left alone.
    window->show();
    // The second round leaves the compare flag off, as the first hide cleared it, and turns on the
    // audition alone.
    Access::lockShown(*window) = false;
    Access::instrumentAuditionOn(*window) = true;
    window->hide();
    EXPECT_FALSE(Access::lockShown(*window));
    EXPECT_FALSE(Access::instrumentAuditionOn(*window));
}

// ---- view state ------------------------------------------------------------------------

TEST_F(MainEditorWindowTest, TheViewStateIsTheGoldenRecord)
{
    auto window = makeWindow();
    ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
    setChosenState(*window);
    QVariant data;
    EXPECT_EQ(window->savePrivateData(data), S_OK);
    const QByteArray record = data.toByteArray();
    // 23 words of 4 bytes give 92.
    ASSERT_EQ(record.size(), 92);
    // The padding carries no meaning.
    EXPECT_EQ(record.left(89).toHex(), hexBytes(kChosenStateRecord).left(89).toHex());
}

TEST_F(MainEditorWindowTest, TheFuzzSeedIsARecordTheWindowWrites)
{
    auto window = makeWindow();
    ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
    setChosenState(*window);
    QVariant data;
    ASSERT_EQ(window->savePrivateData(data), S_OK);
    // The path comes from a macro set by the build, and a seed that cannot be opened fails the
    // test.
    QFile seed(QStringLiteral(TOLLAN_VIEWSTATE_SEED));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    // The comparison covers all 92 bytes, including the three at the end that the golden test
    // leaves out. Hex text keeps a failure message readable. Whoever changes the record layout has
    // to renew the seed file along with the constant above.
    EXPECT_EQ(seed.readAll().toHex(), data.toByteArray().toHex());
}

TEST_F(MainEditorWindowTest, ARecordOfAnotherSizeChangesNothing)
{
    auto window = makeWindow();
    ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
    // A marker: a record of the right size sets the copy context back to 5, as the next test
    // shows, so a 1 that survives means the load stopped at the size check.
    Access::copyContext(*window) = 1;
    QVariant before;
    window->savePrivateData(before);
    const QByteArray golden = hexBytes(kChosenStateRecord);
    // One byte short, one byte long, an empty array, an invalid variant, and a number, which
    // toByteArray() turns into the two characters "42".
    const QVariant records[] = {QVariant(golden.left(91)), QVariant(golden + QByteArray(1, '\0')),
                                QVariant(QByteArray()), QVariant(), QVariant(42)};
    for (const QVariant& record : records) {
        // A refused record still reports S_OK, so only the state saved afterwards tells whether it
        // was applied.
        EXPECT_EQ(window->loadPrivateData(record), S_OK);
        QVariant after;
        window->savePrivateData(after);
        EXPECT_EQ(after.toByteArray().toHex(), before.toByteArray().toHex());
        EXPECT_EQ(Access::copyContext(*window), 1);
    }
}

TEST_F(MainEditorWindowTest, TheCurrentStateAgainChangesOnlyTheCopyContext)
{
    auto window = makeWindow();
    ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
    QVariant before;
    window->savePrivateData(before);
    Access::copyContext(*window) = 1;
    const int editLevel = Access::editLevel(*window);
    // With tab 1 current, a replay would store 0 here. The 1 that is read back at the end shows
    // that an equal record is recognised and not replayed.
    ASSERT_EQ(editor.write(216, 5, 0, 1), S_OK); // a mark the replay would overwrite
    EXPECT_EQ(window->loadPrivateData(before), S_OK);
    QVariant after;
    window->savePrivateData(after);
    EXPECT_EQ(after.toByteArray().toHex(), before.toByteArray().toHex());
    EXPECT_EQ(Access::editLevel(*window), editLevel);
    EXPECT_EQ(editor.read(216, 5, 0), 1);
    // The copy context is reset although nothing else in the state differs, so this step does not
    // depend on the comparison of the states.
    EXPECT_EQ(Access::copyContext(*window), 5);
}

TEST_F(MainEditorWindowTest, ARestoredRecordReplaysTheSelection)
{
    auto window = makeWindow();
    // The instrument reports part 3 while the record says 7, so the test can tell which of the two
    // wins.
    ASSERT_EQ(editor.write(15, 1, 0, 3), S_OK);
    ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
    const QByteArray record = hexBytes(kChosenStateRecord);
    EXPECT_EQ(window->loadPrivateData(QVariant(record)), S_OK);
    // Multi mode: the part stays the one the instrument reported.
    EXPECT_EQ(Access::currentPart(*window), 3);
    EXPECT_EQ(Access::partLevel(*window), 0);
    EXPECT_EQ(Access::selectedTab(*window), 2);
    // The edit level is not in the record; it follows from the restored tab 2.
    EXPECT_EQ(Access::editLevel(*window), 2);
    EXPECT_TRUE(Access::editScreen(*window));
    EXPECT_EQ(Access::editArea(*window)->pos(), QPoint(296, 3));
    EXPECT_EQ((Access::savedListMode(*window)), (std::array<SINT32, 3>{1, 2, 0}));
    bool monitor = false;
    Access::keyboardPanel(*window)->getMidiMonitorSwitch(monitor);
    EXPECT_TRUE(monitor);
    // The tab has also been written to the core, so the replay did more than set the window's
    // fields.
    EXPECT_EQ(editor.read(216, 5, 0), 1);
    // The tree's share comes back as it went.
    QVariant saved;
    window->savePrivateData(saved);
    // Only bytes 36 to 87 are compared, the tree's 13 words. The whole record would not match,
    // because the saved part is 3 and the record's is 7.
    EXPECT_EQ(saved.toByteArray().mid(36, 52).toHex(), record.mid(36, 52).toHex());
}

TEST_F(MainEditorWindowTest, FieldsOutOfTheirRangeKeepTheCurrentValue)
{
    struct Case {
        const char* name;
        int offset;
        SINT32 value;
    };
    // The values lie at or just past the ends of what is accepted. A part is refused at -1 and 16,
    // a tab at 0 and 3. The audio-input level is refused at 1 and 3, which leaves 2 between them.
    // Each case gives the byte offset of its field in the record.
    const Case cases[] = {
        {"edit screen 2", 0, 2},
        {"tab 0", 4, 0},
        {"tab 3", 4, 3},
        {"part level 2", 8, 2},
        {"part level -1", 8, -1},
        {"audio-input level 1", 12, 1},
        {"audio-input level 3", 12, 3},
        {"part 16", 16, 16},
        {"part -1", 16, -1},
        {"audio-input part 1", 20, 1},
        {"voice list mode 3", 24, 3},
        {"arpeggio list mode -1", 28, -1},
        {"wave list mode 0x7fffffff", 32, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        // A new window for each case, so that a value wrongly accepted in one cannot spill into
        // the next.
        auto window = makeWindow();
        ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
        QVariant current;
        window->savePrivateData(current);
        QByteArray record = current.toByteArray();
        if (c.offset == 0) {
            // The edit screen is held in the first byte alone, unlike the other fields in this
            // table, which take four bytes.
            record[0] = char(c.value);
        } else {
            // Lowest byte first: -1 becomes FF FF FF FF, and 0x7FFFFFFF becomes FF FF FF 7F. The
            // cast to unsigned comes before the shift so that negative values give the plain bit
            // pattern.
            for (int i = 0; i < 4; ++i)
                record[c.offset + i] = char(UINT8(UINT32(c.value) >> (8 * i)));
        }
        EXPECT_EQ(window->loadPrivateData(QVariant(record)), S_OK) << c.name;
        QVariant after;
        window->savePrivateData(after);
        // The record equals the current state except for the one bad field, so keeping the current
        // value for that field must give the same bytes when saved again.
        EXPECT_EQ(after.toByteArray().toHex(), current.toByteArray().toHex()) << c.name;
        EXPECT_EQ(Access::editLevel(*window), 1) << c.name;
    }
}

// ---- guards ----------------------------------------------------------------------------

TEST_F(MainEditorWindowTest, NestedUpdateSuspendersRepaintOnceWhenTheOuterEnds)
{
    auto window = makeWindow();
    ASSERT_TRUE(window->updatesEnabled());
    {
        // The suspender works by scope: its constructor raises the depth and switches updates off,
        // its destructor lowers the depth again.
        Window::UpdateSuspender outer(window.get());
        EXPECT_FALSE(window->updatesEnabled());
        {
            Window::UpdateSuspender inner(window.get());
            EXPECT_EQ(Access::updateSuspendDepth(*window), 2);
        }
        // Ending the inner one takes the depth from 2 to 1 and leaves updates off. If each end
        // switched them back on, the window would repaint in the middle of the outer operation.
        EXPECT_FALSE(window->updatesEnabled());
        EXPECT_EQ(Access::updateSuspendDepth(*window), 1);
    }
    EXPECT_TRUE(window->updatesEnabled());
    EXPECT_EQ(Access::updateSuspendDepth(*window), 0);
}

TEST_F(MainEditorWindowTest, AMidiSendSuspenderOfflineOrCancelledOnlyLiftsTheStop)
{
    maineditor_test::FakeServices services; // the wait overlay needs a host
    auto window = makeWindow(false, &services);
    ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
    // The first pass is offline with the resend still wanted, the second is online with the resend
    // cancelled. Either condition alone must be enough to keep the ports silent.
    for (bool online : {false, true}) {
        // At (216, 3, 0) the value 2 means online and 0 offline. The port is emptied after this
        // write, so that anything the write itself sends is not counted.
        ASSERT_EQ(editor.write(216, 3, 0, online ? 2 : 0), S_OK);
        editor.editorPort.clear();
        {
            // With true as the second argument the wait overlay is up at once; the next test
            // passes false and finds it hidden.
            MidiSendSuspender suspender(window.get(), true);
            EXPECT_TRUE(Access::waitShown(*window));
            EXPECT_TRUE(editor.core->isStopSend());
            // Held back and reported as not sent.
            const UINT8 note[] = {0x90, 0x3C, 0x40};
            EXPECT_EQ(editor.core->MAPI_writeMIDI(note, 3), E_FAIL);
            // The decision has to be made while the suspender lives, because the resend happens in
            // its destructor.
            if (online)
                suspender.cancelResend();
        }
        EXPECT_FALSE(editor.core->isStopSend()) << online;
        EXPECT_FALSE(Access::waitShown(*window)) << online;
        EXPECT_TRUE(editor.editorPort.written().empty()) << online;
        EXPECT_TRUE(editor.channelPort.written().empty()) << online;
    }
}

TEST_F(MainEditorWindowTest, AMidiSendSuspenderOnlineResendsTheStateAsABulk)
{
    maineditor_test::FakeServices services; // the wait overlay needs a host
    auto window = makeWindow(false, &services);
    ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
    ASSERT_EQ(editor.write(216, 3, 0, 2), S_OK);
    editor.editorPort.clear();
    {
        // The inner braces matter: the resend starts when the suspender is destroyed at the
        // closing brace, and the checks below look at what it sent.
        MidiSendSuspender suspender(window.get(), false);
        EXPECT_FALSE(Access::waitShown(*window));
        // The stop holds back the sending and not the storing. The write succeeds in the core
        // while the port stays empty, and the value goes out after the stop is lifted.
        ASSERT_EQ(editor.write(15, 1, 0, 4), S_OK);
        EXPECT_TRUE(editor.editorPort.written().empty());
    }
    EXPECT_FALSE(editor.core->isStopSend());
    // Here the overlay appears at the end of the scope, because the dump is now under way.
    EXPECT_TRUE(Access::waitShown(*window));
    const std::vector<Bytes> sent = editor.editorPort.written();
    ASSERT_GE(sent.size(), 3u);
    // The current part written while stopped (64 01 00), then 64 00 00, then the
    // first block of the edit buffer's dump (type 12; the multi in multi mode).
    EXPECT_EQ(sent[0], (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x64, 0x01, 0x00, 0x00, 0x04, 0xF7}));
    const Bytes head0 = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x64, 0x00, 0x00};
    // Message 0 was checked above. The loop steps over the run of messages that share the
    // eight-byte head, however many there are, and stops at the first other one. The size test
    // comes first in the condition so that the eight bytes exist before they are copied.
    std::size_t next = 1;
    while (next < sent.size() && sent[next].size() > 8 && Bytes(sent[next].begin(), sent[next].begin() + 8) == head0)
        ++next;
    // At least one message with that head must lie between the current part and the dump.
    EXPECT_GT(next, 1u);
    ASSERT_LT(next, sent.size());
    EXPECT_EQ(sent[next], (Bytes{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x0E, 0x5F, 0x00, 0x13, 0xF7}));
    // The dump has only begun. It is ended here so that it does not run on into the next test,
    // which uses the same core.
    editor.core->MAPI_abortBulk();
}

// ---- input blocking --------------------------------------------------------------------

TEST_F(MainEditorWindowTest, ANullAreaBlocksKeysOfEveryDescendantUntilReleased)
{
    // No core is attached, as input blocking does not need one.
    auto window = makeWindow();
    QWidget root;
    auto* middle = new QWidget(&root);
    auto* edit = new QLineEdit(middle);
    // sendEvent delivers at once and runs the event filters first, so neither a visible window nor
    // keyboard focus is needed.
    auto typeInto = [](QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(target, &press);
    };
    // A null rectangle stands for the whole tree below the root, however deep: the line edit is a
    // grandchild.
    window->blockInput(&root, true, QRect());
    typeInto(edit);
    EXPECT_EQ(edit->text(), QString());
    // The filter is also called directly, since a line edit shows nothing when a key is released.
    // True means the event was eaten. The cast gives the three list entries one common type.
    for (QWidget* w : {&root, middle, static_cast<QWidget*>(edit)}) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
        EXPECT_TRUE(window->eventFilter(w, &release));
    }
    window->blockInput(&root, false, QRect());
    // The same key press now gets through, which shows that the empty text above came from the
    // block and not from the way the event was sent.
    typeInto(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

TEST_F(MainEditorWindowTest, AnAreaBlocksOnlyTheWidgetsItCovers)
{
    auto window = makeWindow();
    QWidget root;
    root.resize(200, 100);
    auto* left = new QLineEdit(&root);
    // The geometry is set by hand because the root is never shown and has no layout.
    left->setGeometry(0, 0, 100, 20);
    auto* right = new QLineEdit(&root);
    right->setGeometry(100, 0, 100, 20);
    // The area covers x 0 to 99. The left edit lies within it, while the right one starts at x 100
    // and merely touches its edge.
    window->blockInput(&root, true, QRect(0, 0, 100, 50));
    for (auto* edit : {left, right}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
        QCoreApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(left->text(), QString());
    EXPECT_EQ(right->text(), QStringLiteral("b"));
}

TEST_F(MainEditorWindowTest, OnlyKeyPressesAndReleasesAreEaten)
{
    // The target was never passed to blockInput, yet its keys are eaten. The filter judges by
    // event type alone; which widgets are blocked depends on where it has been installed.
    auto window = makeWindow();
    QWidget target;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    // This is a QKeyEvent too, so the filter must go by the event type and not by the class.
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier);
    QMouseEvent mouse(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QEvent wheelLike(QEvent::Wheel);
    EXPECT_TRUE(window->eventFilter(&target, &press));
    EXPECT_TRUE(window->eventFilter(&target, &release));
    EXPECT_FALSE(window->eventFilter(&target, &shortcut));
    EXPECT_FALSE(window->eventFilter(&target, &mouse));
    EXPECT_FALSE(window->eventFilter(&target, &wheelLike));
}

// ---- helpers for pages -----------------------------------------------------------------

// An editor core whose effect block 250 has four types in four categories.
class EffectNamesCore : public VornIMemAPI_tollan {
public:
    // The overrides below answer for block 250 and pass other blocks on to the base class, so the
    // rest of the core behaves as usual.
    EffectNamesCore() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}

    // With a minimum of 0 here and a maximum of 3 below, the types run from 0 to 3.
    int MAPI_getIndParamMin(short block, short parameter, short part, SINT32* result) const override
    {
        return block == kBlock ? 0 : VornIMemAPI_tollan::MAPI_getIndParamMin(block, parameter, part, result);
    }
    int MAPI_getIndParamMax(short block, short parameter, short part, SINT32* result) const override
    {
        return block == kBlock ? 3 : VornIMemAPI_tollan::MAPI_getIndParamMax(block, parameter, part, result);
    }
    int MAPI_getIndParam(short block, short parameter, short part, bool useDefault, SINT32* result) const override
    {
        // Parameter 10 holds the value to be matched, 11 the count, which a test may change;
        // others read as 0.
        if (block == kBlock)
            return parameter == 10 ? 1 : (parameter == 11 ? count : 0);
        return VornIMemAPI_tollan::MAPI_getIndParam(block, parameter, part, useDefault, result);
    }
    short MAPI_getCategoryFromType(short block, short parameter, short part, short type) const override
    {
        // The shift by one keeps category 0, whose name is empty, out of use: types 0 to 3 give
        // categories 1 to 4.
        return block == kBlock ? short(type + 1)
                               : VornIMemAPI_tollan::MAPI_getCategoryFromType(block, parameter, part, type);
    }
    HRESULT MAPI_getDisplayStringForValue(short part, int tableId, QString* text, QPixmap* pixmap, int value, int extra,
                                          short block, short parameter) const override
    {
        if (block != kBlock)
            return VornIMemAPI_tollan::MAPI_getDisplayStringForValue(part, tableId, text, pixmap, value, extra, block,
                                                                     parameter);
        static const char* const categories[] = {"", "Distortion", "Trem&Rotary", "Compressor", "Reverb"};
        // The value indexes the table directly, so it has to stay within 0 to 4.
        if (parameter == 4)
            *text = QString::fromLatin1(categories[value]);
        else if (parameter == 11)
            *text = value == 2 ? QString() : QStringLiteral("x%1").arg(value);
        else
            *text = QStringLiteral("Type%1").arg(value);
        return S_OK;
    }

    static constexpr short kBlock = 250;
    int count = 3;
};

TEST_F(MainEditorWindowTest, EffectTypeLabelsUseTheShortCategoryNames)
{
    // The core is reference counted, so it lives on the heap and is given up with Release(), not
    // with delete.
    auto* core = new EffectNamesCore;
    CVPopup_tollan popup;
    popup.setMemAPIaddress(EffectNamesCore::kBlock, 3, 0);
    Window::effectTypeNameList(&popup, core, 0);
    // Type 1 belongs to category 2, "Trem&Rotary", which is shortened to "T&R" and joined to
    // "Type1". "Reverb" has no shorter form here and stays whole.
    EXPECT_EQ(popup.labels(), QStringLiteral("Dist:Type0;T&R:Type1;Comp:Type2;Reverb:Type3"));
    core->Release();
}

TEST_F(MainEditorWindowTest, ADisplayStringIsAppendedOnlyForAMatchingValueAndACount)
{
    auto* core = new EffectNamesCore;
    auto window = makeWindow();
    ASSERT_EQ(window->attachMemAPI(core), S_OK);
    QStringList list;
    // Parameter 10 reads 1, which equals the last argument, and the count in parameter 11 is 3, so
    // the text "x3" is appended.
    window->appendDisplayStringIf(list, EffectNamesCore::kBlock, 10, 11, 1);
    EXPECT_EQ(list, QStringList{QStringLiteral("x3")});
    window->appendDisplayStringIf(list, EffectNamesCore::kBlock, 10, 11, 0); // another value
    core->count = 0;
    window->appendDisplayStringIf(list, EffectNamesCore::kBlock, 10, 11, 1); // no count
    core->count = 2;
    window->appendDisplayStringIf(list, EffectNamesCore::kBlock, 10, 11, 1); // empty text
    // The three calls since the first check each failed one condition, so the list still has its
    // single entry.
    EXPECT_EQ(list, QStringList{QStringLiteral("x3")});
    // The window goes first, because it is attached to the core and must not be left with a
    // pointer to a released one.
    window.reset();
    core->Release();
}

// ---- host window, focus, page predicates, callbacks -------------------------------------

class HostWindowServices : public maineditor_test::FakeServices {
public:
    // While this is null, mainWidget() fails, and the window has to cope with a host that has no
    // main widget.
    QWidget* host = nullptr;
    HRESULT mainWidget(QWidget** out) override
    {
        *out = host;
        return host ? S_OK : E_FAIL;
    }
};

TEST_F(MainEditorWindowTest, TheHostWindowRefIsTheWrappersNativeWindow)
{
    // Without services there is nobody to ask, so the reference is 0. The temporary window lives
    // until the end of the statement.
    EXPECT_EQ(makeWindow()->hostWindowRef(), 0);
    HostWindowServices services;
    EXPECT_EQ(makeWindow(false, &services)->hostWindowRef(), 0);
    QWidget plainParent;
    // A host widget whose parent is not a wrapper also gives 0. The parent owns the widget, so the
    // pointer may simply be replaced below.
    services.host = new QWidget(&plainParent);
    EXPECT_EQ(makeWindow(false, &services)->hostWindowRef(), 0);
    CForeignWindowWrapper_tollan wrapper(0x1234, nullptr, nullptr);
    services.host = new QWidget(&wrapper);
    // The expected value is asked of the wrapper, so the test does not depend on how the handle is
    // stored.
    EXPECT_EQ(makeWindow(false, &services)->hostWindowRef(), wrapper.hostWindow());
}

TEST_F(MainEditorWindowTest, FocusGoesToTheVisibleMixersSelectButton)
{
    auto window = makeWindow();
    ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
    window->show();
    window->activateWindow();
    // The window's focus child, whether or not the window is active.
    window->focusSelect();
    // Qt remembers the last child of a window that was given the focus even while the window is
    // inactive, so this also works where no window can be activated.
    EXPECT_EQ(window->focusWidget(), Access::mixerPartL(*window)->selectButton(0));
    // The shift puts the small mixer in place of the large one, and the focus has to go to the one
    // now visible.
    window->screenShift(true);
    window->focusSelect();
    EXPECT_EQ(window->focusWidget(), Access::mixerPartS(*window)->selectButton(0));
    window->hide();
}

TEST_F(MainEditorWindowTest, PagesMayAlwaysBeBuiltAndNoteCallbacksIgnoreOtherObjects)
{
    auto window = makeWindow();
    EXPECT_TRUE(window->treePagesEnabled());
    EXPECT_TRUE(window->editorPagesEnabled());
    QObject other;
    // The callbacks are static and get their target as a plain object pointer. A foreign object, a
    // null pointer and a window without a core must all pass through without a crash, and getting
    // to the end is the whole check.
    Window::noteOnCallback(&other, 0, 60, 100);
    Window::noteOffCallback(nullptr, 0, 60, 0);
    Window::noteOffCallback(window.get(), 0, 60, 0);
    SUCCEED();
}

TEST_F(MainEditorWindowTest, DestructionKeepsTheCurrentPageAlive)
{
    auto window = makeWindow();
    ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
    // As a child of the edit area the page would normally be deleted together with it, so the
    // window must detach it first. The QPointer turns null if that fails.
    QPointer<QWidget> page = new QWidget(Access::editArea(*window));
    Access::currentPage(*window) = page;
    // The counterpart: the tree belongs to the window and has to go with it.
    QPointer<QWidget> tree = Access::treeAndInfo(*window);
    window.reset();
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page->parentWidget(), nullptr);
    EXPECT_TRUE(tree.isNull());
    // Without a parent nobody else deletes the page, so the test does.
    delete page.data();
}

TEST_F(MainEditorWindowTest, TheEditScreenMovesTheEditAreaAndSwapsTheMixers)
{
    auto window = makeWindow();
    ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
    window->screenShift(true, Window::EditArea);
    EXPECT_TRUE(Access::editScreen(*window));
    EXPECT_EQ(Access::editArea(*window)->pos(), QPoint(296, 3));
    // The small mixer ends at x 290 and the edit area begins at 296, a gap of 6. The large one
    // ends at 805 before an area at 811, which is the same gap. Both mixers end at y 543, level
    // with the area's 3 + 540.
    EXPECT_EQ(Access::mixerPartS(*window)->geometry(), QRect(0, 21, 290, 522));
    EXPECT_FALSE(Access::mixerPartS(*window)->isHidden());
    EXPECT_TRUE(Access::mixerPartL(*window)->isHidden());
    EXPECT_TRUE(Access::treeAndInfo(*window)->slideScreenButton()->isChecked());
    // Going back must restore the starting positions in full, since users may switch to and fro
    // any number of times.
    window->screenShift(false, Window::EditArea);
    EXPECT_EQ(Access::editArea(*window)->pos(), QPoint(811, 3));
    EXPECT_EQ(Access::mixerPartL(*window)->geometry(), QRect(0, 21, 805, 522));
    EXPECT_TRUE(Access::mixerPartL(*window)->isStretched());
    EXPECT_TRUE(Access::mixerPartS(*window)->isHidden());
}

} // namespace
