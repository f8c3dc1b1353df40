// The mode and online panel on the real editor core: its form, the mode buttons,
// the online switch's frames, the synchronisation it starts and how that ends,
// and the compare cover.
#include "MainEditorTestSupport.h"
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

// The window's panes, complete for the window's test access.
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "WindowTestAccess.h"

#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/shell/ModeSync.h"
#include "addons/maineditor/shell/SharedPageConstants.h"
#include "console/IdentityRequest.h"
#include "console/SyncManager.h"
#include "console/TimerThread.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "console/tests/ScriptedPrefs.h"
#include "framework/appserver/AppServer.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Address of the values the panel works on: one block with a mode parameter, 0 for voice and 5 for
// multi, and an online parameter, for which the tests write 0, 1 and 2.
constexpr short kModeSyncStateBlock = 216;
constexpr short kModeSyncModeParam = 1;
constexpr short kModeSyncOnlineParam = 3;
// Blue value of the mark pixel in each frame of the strip. The red value of the same pixel is the
// frame number, so the blue one tells a real mark from any other pixel.
constexpr int kModeSyncStripMarkBlue = 165;

// A left click as the window delivers it: to the widget under the point, the
// press and the release.
void modeSyncClick(QWidget* widget, const QPoint& pos)
{
    // The press names the left button as held, the release names no held button, as Qt reports a
    // real click. Both go through sendEvent, so the widget has handled them when this function
    // returns.
    const QPointF global = widget->mapToGlobal(QPointF(pos));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A click at a point of the top-level window, to whatever child lies there.
void modeSyncClickAt(QWidget* top, const QPoint& pos)
{
    // childAt passes over hidden children and returns the topmost visible one, which is what makes
    // a shown cover catch the click. Where no child lies, the top-level widget itself gets it, and
    // the point is converted to the target's own coordinates.
    QWidget* target = top->childAt(pos);
    if (!target)
        target = top;
    modeSyncClick(target, target->mapFrom(top, pos));
}

template <typename Condition>
bool modeSyncWaitUntil(Condition condition, int timeoutMs = 5000)
{
    // Each pass runs a nested event loop for about 2 ms, so calls queued from other threads and
    // timers are delivered without spinning. The condition is tested before the deadline, so a
    // result that arrives in the last pass still counts as success.
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The editor core with the shell's preferences and services supplied by the
// test, and the synchronisation entry points recorded before they run.
class ModeSyncCore : public VornIMemAPI_tollan {
public:
    ModeSyncCore() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}

    // With withPrefs off the core reports no preferences at all, which is how a test reaches the
    // panel's path without them.
    IPrefsQuery* MAPI_prefs() const override { return withPrefs ? &prefs : nullptr; }
    IClientServices* MAPI_cs() const override { return services; }
    HRESULT MAPI_openSyncDialog(bool automatic, bool ignoreState) override
    {
        // The call is logged as two digits, automatic and then ignoreState, so
        // "openSyncDialog(10)" is an automatic opening that respects the state. The log's lock is
        // released before the base method runs, so the base may call back into this object without
        // a deadlock.
        record(std::string("openSyncDialog(") + (automatic ? "1" : "0") + (ignoreState ? "1" : "0") + ")");
        return VornIMemAPI_tollan::MAPI_openSyncDialog(automatic, ignoreState);
    }
    void MAPI_preventOpenSyncDialog(bool prevent) override
    {
        record(std::string("preventOpenSyncDialog(") + (prevent ? "1" : "0") + ")");
        VornIMemAPI_tollan::MAPI_preventOpenSyncDialog(prevent);
    }

    // Guarded by a mutex because the core can be called from more than one thread; calls() hands
    // out a copy for the same reason.
    void record(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }
    std::vector<std::string> calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    void clearCalls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }
    int read(short parameter) const
    {
        return MAPI_getIndParam(kModeSyncStateBlock, parameter, 0, false, nullptr);
    }
    void write(short parameter, int value)
    {
        MAPI_setIndParam(kModeSyncStateBlock, parameter, 0, value, MAPI_dirtyAllFlags(nullptr),
                         IMemAPI::EPostAction_Default);
    }

    // Mutable because the const MAPI_prefs hands out a non-const pointer to it.
    mutable CScriptedPrefs prefs;
    bool withPrefs = true;
    IClientServices* services = nullptr;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// Services whose synchronisation window is already open.
class ModeSyncOpenWindowServices : public maineditor_test::FakeServices {
public:
    // Answers with the same widget for every id and index, so whichever window the core asks for
    // appears to exist.
    HRESULT editorWindow(const QUuid&, int, QWidget** out) override
    {
        if (!out)
            return E_FAIL;
        *out = &window;
        return S_OK;
    }
    // Lives inside the services object, so the core's pointer to the services must be cleared
    // before that object goes out of scope.
    QWidget window;
};

// Counts the calls that reach the panel through its connections.
class CountingModeSync : public ModeSync {
    Q_OBJECT
public:
    using ModeSync::ModeSync;
    int syncEnds = 0;

public slots:
    // Qt looks up a slot given by SLOT() by name, starting in the receiver's own class, so this
    // declaration takes the calls meant for the base slot, counts them and passes them on. Direct
    // calls made by a test on this type are counted as well.
    void syncCompleted()
    {
        ++syncEnds;
        ModeSync::syncCompleted();
    }
};

// One core serves the whole suite, while window, host and panel are new for each test. Values left
// in the core would therefore reach the next test unless SetUp puts them back; the mode parameter
// is not among those it resets.
class ModeSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = CAppServertollan::Instance();
        s_core = new ModeSyncCore();
        // No heart-beat poll: nothing here answers it.
        if (VornQObject_tollan* companion = s_core->companion())
            companion->stopThreads();
    }
    static void TearDownTestSuite()
    {
        // The core is released before the server, the reverse of the order in which they were
        // obtained.
        s_core->Release();
        s_core = nullptr;
        if (s_server)
            s_server->release();
        s_server = nullptr;
    }

    void SetUp() override
    {
        // Timers back to real speed, in case a test stopped while they were scaled down.
        Vorn_Timing::setTimeScale(1.0);
        core().withPrefs = true;
        core().services = nullptr;
        core().prefs.setValue(ModeSync::kPrefSyncOnClick, 0);
        core().write(kModeSyncOnlineParam, 0);
        core().MAPI_preventOpenSyncDialog(false);
        core().MAPI_resetSyncReadyFlag();
        QCoreApplication::processEvents();
        // Cleared last, because the reset above goes through the recording override and would
        // otherwise stand in the log as "preventOpenSyncDialog(0)".
        core().clearCalls();

        window = std::make_unique<MainEditorIEditorExtensions_tollan>(false, nullptr, nullptr, nullptr, nullptr,
                                                                      Qt::WindowFlags());
        // A panel of the test's own, owned by the window as its compare state's
        // source, placed on a host of its own so nothing else lies over it.
        host = std::make_unique<QWidget>();
        // Larger than the panel's 183 by 15 pixels, so the panel at (0, 3) is not clipped when it
        // is grabbed or clicked.
        host->resize(200, 30);
        panel = new CountingModeSync(host.get(), window.get());
        panel->move(0, 3);
        host->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // Deletes the panel, which is the host's child, while the window it was given still
        // exists.
        host.reset();
        window.reset();
        // A test that stops early may leave the core pointing at services on its own stack, so the
        // pointer is cleared here as well.
        core().services = nullptr;
        core().MAPI_resetSyncReadyFlag();
        QCoreApplication::processEvents();
        Vorn_Timing::setTimeScale(1.0);
    }

    static ModeSyncCore& core() { return *s_core; }

    void attach() { panel->setMemAPI(s_core); }

    // The point is about the middle of the 76 by 15 switch, in the button's own coordinates.
    void clickOnline() { modeSyncClick(panel->btnOnline, QPoint(38, 7)); }

    // The frame of the strip the switch shows, read from the strip's frame mark
    // in its top-left pixel.
    int shownFrame() const
    {
        // grab renders the panel afresh, so the result is what is really painted and not what
        // switchFrame claims. The tests compare both.
        const QImage image = panel->grab().toImage();
        const QRgb mark = image.pixel(panel->bgOnline->x(), panel->bgOnline->y());
        EXPECT_EQ(qBlue(mark), kModeSyncStripMarkBlue);
        return qRed(mark);
    }

    bool openedSync() const
    {
        // Matches on the name up to the bracket, so an opening counts whatever its two flags were.
        for (const std::string& call : core().calls())
            if (call.rfind("openSyncDialog(", 0) == 0)
                return true;
        return false;
    }

    // True when the signal still reaches the panel (the connection is taken away).
    bool takeConnection(QObject* sender, const char* signal) const
    {
        // disconnect returns true only if it removed something. A false result therefore proves
        // that the panel had already dropped the connection, and a true one takes it away, so a
        // second query for the same signal would say false.
        return QObject::disconnect(sender, signal, panel, SLOT(syncCompleted()));
    }

    std::unique_ptr<MainEditorIEditorExtensions_tollan> window;
    std::unique_ptr<QWidget> host;
    CountingModeSync* panel = nullptr;
    static inline CAppServertollan* s_server = nullptr;
    static inline ModeSyncCore* s_core = nullptr;
};

TEST_F(ModeSyncTest, FormHasItsGeometryAndSettings)
{
    EXPECT_EQ(panel->objectName(), QStringLiteral("ModeSync"));
    EXPECT_EQ(panel->size(), QSize(183, 15));
    EXPECT_EQ(panel->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(panel->font().family(), QStringLiteral("NEBLA QE font 8"));
    EXPECT_EQ(panel->font().pointSize(), 6);
    EXPECT_FALSE(panel->font().bold());
    EXPECT_FALSE(panel->font().italic());

    struct Row {
        const char* name;
        QWidget* widget;
        QWidget* parent;
        QRect geometry;
    };
    // Positions are relative to the parent. The online group starts at 107 and is 76 wide, so it
    // ends at 183, the panel's right edge, with a gap of 3 pixels after the mode group's 104.
    const Row rows[] = {
        {"bgMode", panel->bgMode, panel, QRect(0, 0, 104, 15)},
        {"btnVoice", panel->btnVoice, panel->bgMode, QRect(2, 0, 48, 15)},
        {"btnMulti", panel->btnMulti, panel->bgMode, QRect(57, 0, 45, 15)},
        {"bgOnline", panel->bgOnline, panel, QRect(107, 0, 76, 15)},
        {"btnOnline", panel->btnOnline, panel->bgOnline, QRect(0, 0, 76, 15)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.widget->objectName(), QString::fromLatin1(row.name));
        EXPECT_EQ(row.widget->parentWidget(), row.parent);
        EXPECT_EQ(row.widget->geometry(), row.geometry);
    }

    // These are the values the buttons write to the mode parameter: 0 for voice, 5 for multi.
    EXPECT_EQ(panel->btnVoice->onValue(), 0);
    EXPECT_EQ(panel->btnMulti->onValue(), 5);
    EXPECT_EQ(panel->btnVoice->radioDrawWidgetRect(), QRect(1, 3, 47, 9));
    EXPECT_EQ(panel->btnMulti->radioDrawWidgetRect(), QRect(1, 3, 44, 9));
    for (CRadioButton_tollan* button : {panel->btnVoice, panel->btnMulti}) {
        EXPECT_EQ(button->namedAddress(), QStringLiteral("00kEditorState/kMode"));
        EXPECT_EQ(button->nSubImages(), 2);
        // Two sub-images stacked in a 9 by 18 picture give 9 by 9 pixels for each state.
        EXPECT_EQ(button->combinedImage().size(), QSize(9, 18));
    }
    EXPECT_EQ(panel->bgMode->backgroundPixmap().size(), QSize(104, 15));
    // The switch button carries no picture of its own; the frame is painted at the position of
    // bgOnline, where shownFrame reads it.
    EXPECT_TRUE(panel->btnOnline->combinedImage().isNull());
    EXPECT_EQ(panel->btnOnline->nSubImages(), 0);
    EXPECT_EQ(panel->btnOnline->nImageCategories(), 0);

    // The cover exists from construction on and is only shown and hidden later, already at the
    // panel's full size.
    ASSERT_NE(panel->coverLabel(), nullptr);
    EXPECT_TRUE(panel->coverLabel()->isHidden());
    EXPECT_EQ(panel->coverLabel()->geometry(), panel->rect());
    EXPECT_EQ(caption_state::report(*panel, "ModeSync"), "");
}

TEST_F(ModeSyncTest, ModeButtonsWriteAndShowTheEditorMode)
{
    attach();
    // SetUp leaves the mode as the previous test had it, so voice is written and awaited first.
    // Without that, the click on the multi button might change nothing.
    core().write(kModeSyncModeParam, 0);
    ASSERT_TRUE(modeSyncWaitUntil([&] { return panel->btnVoice->isChecked(); }));

    modeSyncClick(panel->btnMulti, QPoint(10, 7));
    // The value in the core and the checked state of both buttons are awaited separately, because
    // a write that never came back to the buttons would pass the first check alone.
    EXPECT_TRUE(modeSyncWaitUntil([&] { return core().read(kModeSyncModeParam) == 5; }));
    EXPECT_TRUE(modeSyncWaitUntil([&] { return panel->btnMulti->isChecked() && !panel->btnVoice->isChecked(); }));

    modeSyncClick(panel->btnVoice, QPoint(10, 7));
    EXPECT_TRUE(modeSyncWaitUntil([&] { return core().read(kModeSyncModeParam) == 0; }));
    EXPECT_TRUE(modeSyncWaitUntil([&] { return panel->btnVoice->isChecked() && !panel->btnMulti->isChecked(); }));
}

TEST_F(ModeSyncTest, SwitchShowsTheFrameOfTheOnlineValue)
{
    // Before the memory API: the offline frame.
    EXPECT_EQ(shownFrame(), 0);
    attach();
    const QImage strip(QStringLiteral(":/img/sync/nbqe_nsw_on_offline.png"));
    // Four frames of 15 pixels stacked: 0, 1 and 2 for the online values and 3 for syncing.
    ASSERT_EQ(strip.size(), QSize(76, 60));
    // Each value differs from the one before it, and the first from the 0 written in SetUp, so
    // every write is a real change that the panel has to follow.
    for (int value : {2, 1, 0, 2}) {
        SCOPED_TRACE(value);
        core().write(kModeSyncOnlineParam, value);
        ASSERT_TRUE(modeSyncWaitUntil([&] { return panel->onlineValue() == value; }));
        EXPECT_EQ(panel->switchFrame(), value);
        EXPECT_EQ(shownFrame(), value);
        // The whole frame, not only its mark.
        const QImage shown = panel->grab().toImage().copy(107, 0, 76, 15).convertToFormat(QImage::Format_ARGB32);
        // Frame n starts at row n times 15, so value 2 is compared with rows 30 to 44. Both images
        // are brought to one pixel format, because QImage's comparison should depend on the
        // colours alone.
        EXPECT_EQ(shown, strip.copy(0, value * 15, 76, 15).convertToFormat(QImage::Format_ARGB32));
    }
}

TEST_F(ModeSyncTest, SetMemAPIShowsTheValueTheMemoryHolds)
{
    // Written before the panel is attached and with no events run afterwards, so the panel must
    // read the value itself when it gets the memory API; it cannot count on a change notice.
    core().write(kModeSyncOnlineParam, 2);
    attach();
    EXPECT_EQ(panel->onlineValue(), 2);
    EXPECT_EQ(shownFrame(), 2);
}

TEST_F(ModeSyncTest, OnlineValueOutsideTheStripKeepsTheFrameInside)
{
    attach();
    struct Row {
        int value;
        int frame;
    };
    // Values are held within frames 0 to 3: -1 and -100 give 0, 7 gives 3, and 3 itself passes
    // unchanged. Without the limit, the painting would reach outside the strip.
    for (const Row& row : {Row{-1, 0}, Row{3, 3}, Row{7, 3}, Row{-100, 0}, Row{1, 1}}) {
        SCOPED_TRACE(row.value);
        // Called directly, so the core's value stays as it was and only the panel's handling of
        // the number is tested.
        panel->onlineChanged(row.value);
        EXPECT_EQ(panel->switchFrame(), row.frame);
        EXPECT_EQ(shownFrame(), row.frame);
    }
}

TEST_F(ModeSyncTest, ClickWhileOnlineGoesOfflineAndStartsNothing)
{
    attach();
    core().write(kModeSyncOnlineParam, 2);
    ASSERT_TRUE(modeSyncWaitUntil([&] { return panel->onlineValue() == 2; }));
    // Only calls caused by the click should be in the log from here on.
    core().clearCalls();

    clickOnline();
    EXPECT_TRUE(modeSyncWaitUntil([&] { return core().read(kModeSyncOnlineParam) == 1; }));
    EXPECT_TRUE(modeSyncWaitUntil([&] { return panel->onlineValue() == 1; }));
    EXPECT_FALSE(openedSync());
    EXPECT_FALSE(panel->isSyncing());
    EXPECT_EQ(shownFrame(), 1);
}

TEST_F(ModeSyncTest, ClickOfflineOpensTheSynchronisationWithThePreference)
{
    struct Row {
        int preference;
        const char* openCall;
    };
    // Preference 3 turns the automatic flag on and 0 leaves it off. The ignoreState flag stays 0
    // in both rows.
    for (const Row& row : {Row{0, "openSyncDialog(00)"}, Row{3, "openSyncDialog(10)"}}) {
        SCOPED_TRACE(row.preference);
        panel->setMemAPI(s_core);
        core().write(kModeSyncOnlineParam, 0);
        QCoreApplication::processEvents();
        // Ends the synchronisation the first row has started. Otherwise the second row's click
        // would come while the panel is still syncing.
        panel->syncCompleted();
        core().prefs.setValue(ModeSync::kPrefSyncOnClick, row.preference);
        // The block is set on purpose, so the panel has to lift it before it opens the dialog. The
        // exact comparison below also fixes that order: first the release, then the opening.
        core().MAPI_preventOpenSyncDialog(true);
        core().clearCalls();

        clickOnline();
        EXPECT_EQ(core().calls(), (std::vector<std::string>{"preventOpenSyncDialog(0)", row.openCall}));
        EXPECT_TRUE(panel->isSyncing());
        EXPECT_EQ(shownFrame(), 3);
    }
}

TEST_F(ModeSyncTest, OnlineAfterSyncShowsOnlineAndDisconnects)
{
    attach();
    clickOnline();
    ASSERT_TRUE(panel->isSyncing());
    EXPECT_EQ(shownFrame(), 3);

    // Value 2 arriving from the core is what ends a successful run.
    core().write(kModeSyncOnlineParam, 2);
    ASSERT_TRUE(modeSyncWaitUntil([&] { return !panel->isSyncing(); }));
    EXPECT_EQ(shownFrame(), 2);
    // Connections to the time-out and abort signals must be gone after success; otherwise a later
    // time-out or abort of some other run would end a synchronisation this panel never started.
    EXPECT_FALSE(takeConnection(core().MAPI_getIdentityRequest(), SIGNAL(emitTimeOutErr( Bulk::Error ))));
    EXPECT_FALSE(takeConnection(core().MAPI_getAutoSyncManager(), SIGNAL(syncAbort( int ))));
}

TEST_F(ModeSyncTest, IdentityTimeOutReturnsToTheFrameOfTheUnchangedValue)
{
    attach();
    // Both 0 and 1 count as not online, so a click starts a synchronisation from either, and a
    // failed one must return to the very frame it started from.
    for (int value : {0, 1}) {
        SCOPED_TRACE(value);
        core().write(kModeSyncOnlineParam, value);
        ASSERT_TRUE(modeSyncWaitUntil([&] { return panel->onlineValue() == value; }));
        // The counter is cleared for each row, so exactly one end is expected from this time-out.
        panel->syncEnds = 0;
        clickOnline();
        ASSERT_TRUE(panel->isSyncing());

        // The instrument never answers: the identity request times out (twice
        // its interval, scaled down).
        Vorn_Timing::setTimeScale(0.01);
        core().MAPI_getIdentityRequest()->sendIdentityRequest();
        EXPECT_TRUE(modeSyncWaitUntil([&] { return !panel->isSyncing(); }));
        // Real speed again before the next row, whose own waiting should not run against shortened
        // timers.
        Vorn_Timing::setTimeScale(1.0);
        EXPECT_EQ(panel->syncEnds, 1);
        EXPECT_EQ(core().read(kModeSyncOnlineParam), value);
        EXPECT_EQ(shownFrame(), value);
        EXPECT_FALSE(takeConnection(core().MAPI_getIdentityRequest(), SIGNAL(emitTimeOutErr( Bulk::Error ))));
        EXPECT_FALSE(takeConnection(core().MAPI_getAutoSyncManager(), SIGNAL(syncAbort( int ))));
    }
}

TEST_F(ModeSyncTest, SyncAbortReturnsToTheFrameOfTheUnchangedValue)
{
    attach();
    clickOnline();
    ASSERT_TRUE(panel->isSyncing());
    // Emitted on the panel's own thread, so the slot runs inside the emit and the checks need no
    // event loop. The slot takes no parameter, so the number sent with the signal is dropped.
    emit core().MAPI_getAutoSyncManager()->syncAbort(40);
    EXPECT_FALSE(panel->isSyncing());
    EXPECT_EQ(panel->syncEnds, 1);
    EXPECT_EQ(shownFrame(), 0);
    // The abort came from the other signal, yet the time-out connection has to go too: either way
    // of ending must clear both.
    EXPECT_FALSE(takeConnection(core().MAPI_getIdentityRequest(), SIGNAL(emitTimeOutErr( Bulk::Error ))));
}

// The synchronisation dialog closed without a run: nothing else would end the
// syncing frame.
TEST_F(ModeSyncTest, SyncDialogClosedEndsSyncing)
{
    attach();
    clickOnline();
    ASSERT_TRUE(panel->isSyncing());
    auto* companion = qobject_cast<VornQObject_tollan*>(core().MAPI_qself());
    ASSERT_NE(companion, nullptr);
    // As with an abort, the slot runs within the emit. The online value is still 0, so the panel
    // goes back to frame 0.
    emit companion->syncDialogClosed();
    EXPECT_FALSE(panel->isSyncing());
    EXPECT_EQ(panel->syncEnds, 1);
    EXPECT_EQ(shownFrame(), 0);
    EXPECT_FALSE(takeConnection(companion, SIGNAL(syncDialogClosed())));
}

TEST_F(ModeSyncTest, OnlineBecomingOneWhileSyncingEndsIt)
{
    attach();
    clickOnline();
    ASSERT_TRUE(panel->isSyncing());
    // The value goes from 0 to 1, which is not online, and still ends the syncing frame: a change
    // of the online value decides, not only success.
    core().write(kModeSyncOnlineParam, 1);
    ASSERT_TRUE(modeSyncWaitUntil([&] { return !panel->isSyncing(); }));
    EXPECT_EQ(shownFrame(), 1);
    EXPECT_FALSE(takeConnection(core().MAPI_getIdentityRequest(), SIGNAL(emitTimeOutErr( Bulk::Error ))));
    EXPECT_FALSE(takeConnection(core().MAPI_getAutoSyncManager(), SIGNAL(syncAbort( int ))));
}

TEST_F(ModeSyncTest, SecondClickWhileSyncingDoesNotDoubleTheConnections)
{
    attach();
    clickOnline();
    clickOnline();
    ASSERT_TRUE(panel->isSyncing());
    // From another thread each connection queues its own call, so a doubled
    // connection would show as a second end.
    std::thread([] { emit core().MAPI_getAutoSyncManager()->syncAbort(0); }).join();
    EXPECT_TRUE(modeSyncWaitUntil([&] { return !panel->isSyncing(); }));
    // Runs whatever is still queued before the count is read, so a second call from a doubled
    // connection would have arrived by now.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->syncEnds, 1);

    // The panel has ended one run and starts another. The counter is not reset, so one more end
    // brings it from 1 to 2, and a doubled connection would give 3.
    clickOnline();
    clickOnline();
    ASSERT_TRUE(panel->isSyncing());
    // Delivered straight to the panel, as from the user-interface thread.
    emit core().MAPI_getIdentityRequest()->emitTimeOutErr(Bulk::kErrorTimeOut);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->syncEnds, 2);
}

TEST_F(ModeSyncTest, BusySynchronisationDoesNotEnterSyncing)
{
    attach();
    // The synchronisation window is open and a transfer holds the core.
    ModeSyncOpenWindowServices services;
    core().services = &services;
    // Taking the ready flag marks the core as busy. It must succeed here, or the click would meet
    // a free core and test something else.
    ASSERT_TRUE(core().MAPI_trySetSyncReadyFlag());
    clickOnline();
    // The opening is still asked for, but the panel has to notice that no synchronisation began:
    // no syncing frame, and no connection left behind that nothing would remove.
    EXPECT_TRUE(openedSync());
    EXPECT_FALSE(panel->isSyncing());
    EXPECT_EQ(shownFrame(), 0);
    EXPECT_FALSE(takeConnection(core().MAPI_getAutoSyncManager(), SIGNAL(syncAbort( int ))));
    // The services object is local to this test, so the core must let go of it before the function
    // returns.
    core().services = nullptr;
}

TEST_F(ModeSyncTest, ClickDoesNothingWithoutMemoryOrPreferences)
{
    // First without a memory API, then with one but without preferences. In both cases the click
    // must change neither the online value nor the frame.
    clickOnline();
    EXPECT_FALSE(panel->isSyncing());
    EXPECT_FALSE(openedSync());

    attach();
    core().withPrefs = false;
    clickOnline();
    EXPECT_FALSE(panel->isSyncing());
    EXPECT_FALSE(openedSync());
    EXPECT_EQ(core().read(kModeSyncOnlineParam), 0);
    EXPECT_EQ(shownFrame(), 0);
}

TEST_F(ModeSyncTest, CompareCoverLiesOverTheWholePanel)
{
    attach();
    struct Row {
        int kind;
        QColor colour;
    };
    // The points cover both groups and their edges, among them (103, 14), the last pixel of the
    // mode group, and (182, 14), the last of the panel.
    const QPoint probes[] = {{1, 1}, {10, 7}, {60, 7}, {103, 14}, {108, 1}, {150, 7}, {182, 14}};
    for (const Row& row : {Row{0, kColorMixingCompareCover}, Row{1, kColorVoiceCompareCover}}) {
        SCOPED_TRACE(row.kind);
        // The kind is set before the compare starts, because it decides which cover colour is
        // used.
        MainEditorWindowTestAccess::setLastCompareKind(*window, row.kind);
        const QImage plain = panel->grab().toImage();
        panel->compareMode(true);
        EXPECT_TRUE(panel->coverLabel()->isVisible());
        EXPECT_EQ(panel->coverLabel()->geometry(), panel->rect());
        const QImage covered = panel->grab().toImage();
        const double alpha = row.colour.alphaF();
        for (const QPoint& p : probes) {
            SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
            // The cover being the topmost child at every point also means that mouse clicks land
            // on it and not on a button.
            EXPECT_EQ(panel->childAt(p), panel->coverLabel());
            const QColor under = plain.pixelColor(p);
            const QColor got = covered.pixelColor(p);
            // Ordinary blending of the cover over the picture below: with an alpha of 0.5, a cover
            // value of 200 over 100 gives 150. The tolerance of 2 leaves room for rounding in the
            // painting.
            EXPECT_NEAR(got.red(), row.colour.red() * alpha + under.red() * (1 - alpha), 2.0);
            EXPECT_NEAR(got.green(), row.colour.green() * alpha + under.green() * (1 - alpha), 2.0);
            EXPECT_NEAR(got.blue(), row.colour.blue() * alpha + under.blue() * (1 - alpha), 2.0);
        }
        panel->compareMode(false);
        EXPECT_TRUE(panel->coverLabel()->isHidden());
        EXPECT_EQ(panel->grab().toImage(), plain);
    }
}

TEST_F(ModeSyncTest, CoveredPanelTakesNoInput)
{
    attach();
    core().write(kModeSyncModeParam, 0);
    ASSERT_TRUE(modeSyncWaitUntil([&] { return panel->btnVoice->isChecked(); }));

    struct KeyCounter : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress)
                ++keys;
            // Returning false lets the event go on to the button; the filter only counts. Qt calls
            // the filter installed last first, so anything added when the cover comes on would run
            // before this one.
            return false;
        }
    } counter;
    panel->btnMulti->installEventFilter(&counter);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);

    panel->compareMode(true);
    QApplication::sendEvent(panel->btnMulti, &press);
    EXPECT_EQ(counter.keys, 0);
    // Through the window, so the click goes to whatever lies under the point.
    for (const QPoint& p : {QPoint(67, 7), QPoint(145, 7)})
        modeSyncClickAt(host.get(), panel->mapTo(host.get(), p));
    QCoreApplication::processEvents();
    // Without the cover the first point would hit the multi button and write 5, and the second
    // would hit the online switch and start a synchronisation.
    EXPECT_EQ(core().read(kModeSyncModeParam), 0);
    EXPECT_FALSE(panel->isSyncing());

    panel->compareMode(false);
    // The same key press is sent again with the cover gone. It arrives this time, which shows that
    // the earlier zero was due to the cover and not to the way the event is sent.
    QApplication::sendEvent(panel->btnMulti, &press);
    EXPECT_EQ(counter.keys, 1);
    panel->btnMulti->removeEventFilter(&counter);
}

} // namespace

#include "ModeSyncTest.moc"
