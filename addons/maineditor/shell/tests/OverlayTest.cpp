// The lock, job and please-wait overlays of the main window over the host's
// page windows, and the lock that the instrument's compare and audition drive.
#include "CompareTestSupport.h"

#include "framework/utilities/EditBoxes.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Access = MainEditorWindowTestAccess;
using Window = MainEditorIEditorExtensions_tollan;
using WindowInContainer = compare_test::SharedWindowInContainer;
using Strings = std::vector<std::string>;

// Block and parameter of the online state. The tests write 2 to go online and 0 to go offline, and
// the voice-mode test reads back 1 after the window has gone offline by itself.
constexpr short kEditorStateBlock = 216;
constexpr short kOnlineParameter = 3;

// ---- the lock that the instrument drives ----------------------------------------------------

enum class Event { CompareOn, CompareOff, AuditionOn, AuditionOff, Offline };

// One report to the window and the whole state expected once it has been handled. The three flags
// are absolute values, not changes, so a step can be read without the ones before it.
struct LockStep {
    Event event;
    bool compare; // instrumentCompareOn afterwards
    bool audition;
    bool lock;
};

struct LockRow {
    const char* name;
    std::vector<LockStep> steps;
};

// In each step the lock equals compare or audition: it goes up with the first of the two and comes
// down only when both are false. In the first row, CompareOff leaves false, true, true, because
// the audition still holds the lock.
const LockRow kLockRows[] = {
    {"compare then audition: the lock holds until both end",
     {{Event::CompareOn, true, false, true},
      {Event::AuditionOn, true, true, true},
      {Event::CompareOff, false, true, true},
      {Event::AuditionOff, false, false, false}}},
    {"audition then compare, the audition ends last",
     {{Event::AuditionOn, false, true, true},
      {Event::CompareOn, true, true, true},
      {Event::AuditionOff, true, false, true},
      {Event::CompareOff, false, false, false}}},
    {"a repeated report changes nothing",
     {{Event::CompareOn, true, false, true},
      {Event::CompareOn, true, false, true},
      {Event::CompareOff, false, false, false},
      {Event::CompareOff, false, false, false}}},
    {"offline clears the compare and then the audition",
     {{Event::CompareOn, true, false, true},
      {Event::AuditionOn, true, true, true},
      {Event::Offline, false, false, false}}},
    {"offline clears a lone compare", {{Event::CompareOn, true, false, true}, {Event::Offline, false, false, false}}},
};

// Each row runs on a window of its own, so no row inherits an overlay from the one before. The
// reports enter through the core, as the instrument's would, and not through the window's slots.
TEST(OverlayTest, TheLockFollowsTheInstrumentsCompareAndAudition)
{
    for (const LockRow& row : kLockRows) {
        SCOPED_TRACE(row.name);
        WindowInContainer host;
        auto& window = *host.window;
        // The window has to be online first, or the Offline step would write 0 over a state that
        // may already be 0 and report no change.
        ASSERT_EQ(host.write(kEditorStateBlock, kOnlineParameter, 0, 2), S_OK);
        // Lets the window hear the online value before the first step, in case its delivery is
        // queued.
        QCoreApplication::processEvents();
        int step = 0;
        for (const LockStep& s : row.steps) {
            // The trace takes the step's index, counted from 0 within the row, and the increment
            // happens once, when the trace is made.
            SCOPED_TRACE(step++);
            switch (s.event) {
            case Event::CompareOn:
                host.core->emitSelfCompare(true);
                break;
            case Event::CompareOff:
                host.core->emitSelfCompare(false);
                break;
            case Event::AuditionOn:
                host.core->emitSelfAudition(true);
                break;
            case Event::AuditionOff:
                host.core->emitSelfAudition(false);
                break;
            case Event::Offline:
                ASSERT_EQ(host.write(kEditorStateBlock, kOnlineParameter, 0, 0), S_OK);
                break;
            }
            // The window may hear a report only after events have run, so the three flags are
            // polled together until they match. The separate checks below then name the flag that
            // differs if the wait gives up.
            EXPECT_TRUE(compare_test::compareEventsUntil([&] {
                return Access::instrumentCompareOn(window) == s.compare &&
                       Access::instrumentAuditionOn(window) == s.audition && Access::lockShown(window) == s.lock;
            }));
            EXPECT_EQ(Access::instrumentCompareOn(window), s.compare);
            EXPECT_EQ(Access::instrumentAuditionOn(window), s.audition);
            EXPECT_EQ(Access::lockShown(window), s.lock);
            // The core's menu bar lock must follow the window's lock in each state, including the
            // one where only one of the two causes has ended.
            EXPECT_EQ(host.core->MAPI_isLockMenuBar(), s.lock);
        }
    }
}

// The slot is called directly here, so the results can be read at once without running events.
TEST(OverlayTest, InVoiceModeAnAuditionWhileOnlineGoesOfflineInsteadOfLocking)
{
    WindowInContainer host;
    auto& window = *host.window;
    Access::voiceMode(window) = true;
    ASSERT_EQ(host.write(kEditorStateBlock, kOnlineParameter, 0, 2), S_OK);
    window.selfAudition(true);
    // The window itself has moved the parameter from 2 to 1. As the second call below shows, 1 no
    // longer counts as online.
    EXPECT_EQ(host.read(kEditorStateBlock, kOnlineParameter, 0), 1);
    EXPECT_FALSE(Access::instrumentAuditionOn(window));
    EXPECT_FALSE(Access::lockShown(window));
    // An empty list also rules out a lock that went up and came down again within the call, which
    // the flags above could not show.
    EXPECT_TRUE(host.core->calls({"lockMenuBar"}).empty());

    // Offline, or in multi mode, the audition locks.
    window.selfAudition(true);
    // The call is the same as the first one and voice mode is still set. Only the online parameter
    // differs, 1 instead of 2, and that alone decides between going offline and locking.
    EXPECT_TRUE(Access::instrumentAuditionOn(window));
    EXPECT_TRUE(Access::lockShown(window));
}

// Both overlays need the menu bar off, so neither may switch it on again while the other is still
// up.
TEST(OverlayTest, LockAndJobTogetherKeepTheMenuBarDisabledUntilBothAreDown)
{
    WindowInContainer host;
    auto& window = *host.window;
    int disabled = 0;
    int enabled = 0;
    // The core outlives the test: the counters' connections go with it.
    QObject counting;
    // Using the counting object as context ends both connections when it is destroyed, before a
    // later test can make the core emit into counters that no longer exist.
    QObject::connect(host.core->companion(), &VornQObject_tollan::disableMenuBar, &counting, [&] { ++disabled; });
    QObject::connect(host.core->companion(), &VornQObject_tollan::enableMenuBar, &counting, [&] { ++enabled; });

    window.selfLock(true);
    window.selfJob(true);
    EXPECT_TRUE(host.core->MAPI_isLockMenuBar());
    window.selfLock(false);
    EXPECT_TRUE(host.core->MAPI_isLockMenuBar());
    // The lock has come down but the job is still up: an enable signal here would free the menu
    // bar too early.
    EXPECT_EQ(enabled, 0);
    window.selfJob(false);
    EXPECT_FALSE(host.core->MAPI_isLockMenuBar());
    // Two overlays went up and two came down, yet listeners hear one disable and one enable.
    EXPECT_EQ(disabled, 1);
    EXPECT_EQ(enabled, 1);
    // Each overlay has its own label.
    EXPECT_NE(Access::compareLockOverlay(window), Access::compareJobOverlay(window));
}

// ---- the look -----------------------------------------------------------------------------

struct LookRow {
    const char* name;
    // Puts the overlay up with true and takes it down with false.
    std::function<void(Window&, bool)> set;
    // Looks the label up after the overlay has gone up, which is when the test needs it to exist.
    std::function<QLabel*(const Window&)> label;
    const char* image;
    // Alpha of the fill out of 255: 153 covers to 60 percent, 51 to 20 percent.
    int alpha;
};

// A pixmap with alpha usually stores its colours premultiplied, so reading them back loses
// precision. At alpha 51 one stored step is worth five: a green of 181 is stored as 36 and comes
// back as 180. Rounding can miss by two there, hence the wider margin for the colours than for
// alpha.
bool overlayColourNear(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2 && std::abs(a.alpha() - b.alpha()) <= 1;
}

TEST(OverlayTest, EachOverlayCoversTheContainerWithItsColourAndItsImageCentred)
{
    const LookRow rows[] = {
        {"lock", [](Window& w, bool on) { w.selfLock(on); }, &Access::compareLockOverlay,
         ":/img/common/nbqe_txt_paralocked.png", 153},
        {"job", [](Window& w, bool on) { w.selfJob(on); }, &Access::compareJobOverlay,
         ":/img/common/nbqe_txt_job.png", 153},
        {"wait", [](Window& w, bool on) { w.waitBulk(on); }, &Access::compareWaitOverlay,
         ":/img/common/nbqe_txt_please_wait.png", 51},
    };
    for (const LookRow& row : rows) {
        SCOPED_TRACE(row.name);
        WindowInContainer host;
        // With a width of 401, an image 200 wide would start at 100, not 100.5. The container must
        // have this size before the overlay goes up, since the cover is checked against it right
        // after.
        host.container.resize(401, 301); // odd sizes: the offsets round down
        row.set(*host.window, true);
        QLabel* label = row.label(*host.window);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->parentWidget(), &host.container);
        // The label is a child of the container, so its geometry is in the container's coordinates
        // and has to start at 0, 0.
        EXPECT_EQ(label->geometry(), host.container.rect());
        EXPECT_FALSE(label->isHidden());

        const QImage cover = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(cover.size(), QSize(401, 301));
        const QImage image = QPixmap(QString::fromLatin1(row.image)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull());
        const QColor fill(54, 181, 186, row.alpha);
        // The same integer division as the cover must use. A cover that rounded up would shift the
        // image by one pixel and fail the comparison below.
        const QPoint origin((401 - image.width()) / 2, (301 - image.height()) / 2);
        // Two opposite corners, then the pixel just outside each of the four image edges. These
        // must show plain fill, so an image drawn one pixel off or scaled up is caught. The image
        // has to leave at least one pixel free on each side, or a probe would fall outside the
        // cover.
        for (QPoint probe : {QPoint(0, 0), QPoint(400, 300), QPoint(origin.x() - 1, 150), QPoint(200, origin.y() - 1),
                             QPoint(origin.x() + image.width(), 150), QPoint(200, origin.y() + image.height())})
            EXPECT_TRUE(overlayColourNear(cover.pixelColor(probe), fill))
                << probe.x() << "," << probe.y() << " " << cover.pixelColor(probe).name(QColor::HexArgb).toStdString();
        // Where the image is opaque the cover shows the image, pixel for pixel.
        int opaque = 0;
        // Only fully opaque pixels are compared, because a translucent one is blended with the
        // fill and no longer equals its source. An opaque pixel replaces the fill, so it can be
        // compared exactly, without a tolerance.
        int mismatches = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() == 255) {
                    ++opaque;
                    if (cover.pixelColor(origin + QPoint(x, y)) != image.pixelColor(x, y))
                        ++mismatches;
                }
        // Guards the next check: with few or no opaque pixels, zero mismatches would prove
        // nothing.
        EXPECT_GT(opaque, image.width() * image.height() / 2);
        EXPECT_EQ(mismatches, 0);

        row.set(*host.window, false);
        // The same label is asked again, so taking the overlay down must hide it and not delete
        // it.
        EXPECT_TRUE(label->isHidden());
    }
}

// ---- input of the page windows ----------------------------------------------------------------

// A page window that counts the keys that reach it.
class OverlayCountingPage : public compare_test::OtherPage {
public:
    using OtherPage::OtherPage;
    // Presses and releases share one count, so one call of overlaySendKeys that gets through adds
    // 2.
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void keyReleaseEvent(QKeyEvent*) override { ++keys; }
};

// Stands beside the page in the same container but does not derive from OtherPage, so the overlay
// must leave it alone. It counts presses only, which is why one overlaySendKeys gives 1 here.
class CountingWidget : public QWidget {
public:
    using QWidget::QWidget;
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// Sends the events straight to the widget, so it needs neither focus nor a visible window. Event
// filters still see them first and can stop them.
void overlaySendKeys(QWidget* widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

// Covers what an overlay takes from the page windows and what it must give back, including an
// action that was off before and one that is deleted meanwhile.
TEST(OverlayTest, PageWindowsLoseTheirKeysAndActionsWhileAnOverlayIsUp)
{
    WindowInContainer host;
    auto& window = *host.window;
    auto* page = new OverlayCountingPage(&host.container);
    auto* plain = new CountingWidget(&host.container);
    auto* enabledAction = new QAction(page);
    auto* disabledAction = new QAction(page);
    auto* doomedAction = new QAction(page);
    page->addAction(enabledAction);
    page->addAction(disabledAction);
    page->addAction(doomedAction);
    // Switched off before the overlay goes up, so it is not the overlay's to switch on again when
    // it comes down.
    disabledAction->setEnabled(false);
    const int windowActions = int(window.actions().size());
    // Without at least one action of its own, the loops over the window's actions would pass
    // without checking anything.
    ASSERT_GT(windowActions, 0);

    window.selfLock(true);
    overlaySendKeys(page);
    overlaySendKeys(plain);
    EXPECT_EQ(page->keys, 0);
    EXPECT_EQ(plain->keys, 1); // not a page window
    EXPECT_FALSE(enabledAction->isEnabled());
    EXPECT_FALSE(doomedAction->isEnabled());
    for (QAction* action : window.actions())
        EXPECT_FALSE(action->isEnabled());
    // The main window's shortcuts and the page's two enabled actions.
    EXPECT_EQ(Access::compareLockDisabledCount(window), windowActions + 2);

    // The job's overlay disables nothing more: the actions are off already.
    window.selfJob(true);
    // The job has recorded nothing, so taking it down has nothing to restore, and the actions stay
    // off under the lock.
    EXPECT_EQ(Access::compareJobDisabledCount(window), 0);
    window.selfJob(false);
    EXPECT_FALSE(enabledAction->isEnabled());

    // The lock still has this action on record. Taking the lock down must skip it and still
    // restore the others.
    delete doomedAction;
    window.selfLock(false);
    EXPECT_TRUE(enabledAction->isEnabled());
    EXPECT_FALSE(disabledAction->isEnabled());
    for (QAction* action : window.actions())
        EXPECT_TRUE(action->isEnabled());
    // The record must be empty again, or the next overlay would start with actions left over from
    // this one.
    EXPECT_EQ(Access::compareLockDisabledCount(window), 0);
    overlaySendKeys(page);
    // Exactly one press and one release: the keys sent under the overlay were dropped, not kept
    // for later.
    EXPECT_EQ(page->keys, 2);
}

// Three overlays, two partners for each and two orders of coming down make twelve cases, each with
// its own window.
TEST(OverlayTest, KeysAndActionsStayHeldUntilTheLastOverlayIsDown)
{
    struct Overlay {
        const char* name;
        void (Window::*set)(bool);
    };
    const Overlay overlays[] = {
        {"lock", &Window::selfLock},
        {"job", &Window::selfJob},
        {"wait", &Window::waitBulk},
    };
    // Every order in which two of them go up and come down.
    for (const Overlay& first : overlays) {
        for (const Overlay& second : overlays) {
            // The entries are compared by address, which skips pairing an overlay with itself.
            if (&first == &second)
                continue;
            // The hard case is the first coming down first. It went up while the actions were
            // still on and so is the one that switched them off, yet it must not switch them on
            // while the second is up.
            for (bool firstDownFirst : {true, false}) {
                SCOPED_TRACE(std::string(first.name) + " then " + second.name +
                             (firstDownFirst ? ", the first down first" : ", the second down first"));
                WindowInContainer host;
                auto& window = *host.window;
                auto* page = new OverlayCountingPage(&host.container);
                auto* action = new QAction(page);
                page->addAction(action);

                (window.*first.set)(true);
                (window.*second.set)(true);
                // Splits the pair into the overlay that leaves now and the one that must go on
                // holding keys and actions alone.
                const Overlay& down = firstDownFirst ? first : second;
                const Overlay& last = firstDownFirst ? second : first;
                (window.*down.set)(false);
                overlaySendKeys(page);
                EXPECT_EQ(page->keys, 0) << "a key reached the page under the " << last.name << " overlay";
                EXPECT_FALSE(action->isEnabled());
                for (QAction* own : window.actions())
                    EXPECT_FALSE(own->isEnabled());

                (window.*last.set)(false);
                overlaySendKeys(page);
                // Only the last pair of events counts. A total of 4 would mean that the pair sent
                // under the remaining overlay had got through after all.
                EXPECT_EQ(page->keys, 2);
                EXPECT_TRUE(action->isEnabled());
                for (QAction* own : window.actions())
                    EXPECT_TRUE(own->isEnabled());
                EXPECT_FALSE(host.core->MAPI_isLockMenuBar());
            }
        }
    }
}

// Real keyboard focus is needed here, so the container is shown and made the active window before
// anything is checked.
TEST(OverlayTest, FocusGoesToTheOverlayAndBackAndATextEntryIsAbandoned)
{
    WindowInContainer host;
    auto& window = *host.window;
    auto* page = new compare_test::OtherPage(&host.container);
    auto* edit = new QLineEdit(page);
    host.container.show();
    host.container.activateWindow();
    QApplication::setActiveWindow(&host.container);
    ASSERT_TRUE(compare_test::compareEventsUntil([&] { return host.container.isActiveWindow(); }));
    edit->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(compare_test::compareEventsUntil([&] { return edit->hasFocus(); }));

    window.selfLock(true);
    // The window remembers who had the focus when the overlay went up, as it needs that widget to
    // hand the focus back.
    EXPECT_EQ(Access::compareLockFocusWidget(window), edit);
    EXPECT_TRUE(Access::compareLockOverlay(window)->hasFocus());
    window.selfLock(false);
    EXPECT_TRUE(edit->hasFocus());

    // A number being typed inside the main window is abandoned when an overlay goes up.
    auto* field = new QWidget(&window);
    field->setGeometry(10, 10, 80, 20);
    auto* entry = new NS_Utilities_tollan::CNumEdit(field, "entry");
    int aborted = 0;
    QObject::connect(entry, &NS_Utilities_tollan::CNumEdit::aborted, [&] { ++aborted; });
    // A hidden widget cannot take the focus, so both the window and the field inside it are shown
    // before the entry opens its box.
    window.show();
    field->show();
    // Opens the entry's edit box with 12 as its text. The box is fetched only afterwards.
    entry->doEdit(QStringLiteral("12"), "%.0f");
    QLineEdit* box = entry->editBox();
    box->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(compare_test::compareEventsUntil([&] { return box->hasFocus(); }));
    window.selfJob(true);
    // Exactly one abort: the overlay both takes the focus and ends the entry, and the two together
    // must not report it twice.
    EXPECT_EQ(aborted, 1);
    EXPECT_FALSE(box->hasFocus());
    window.selfJob(false);
    host.container.hide();
}

// ---- the please-wait overlay and the core ----------------------------------------------------

TEST(OverlayTest, TheWaitOverlayStopsNotesAndHoldsTheSyncFlagInOrder)
{
    WindowInContainer host;
    auto& window = *host.window;
    // The flag must be free at the start, or the overlay could not take it and the list of calls
    // below would differ.
    ASSERT_TRUE(host.core->isSyncReady());
    window.waitBulk(true);
    // Notes stop before the flag is tried, and the menu bar is locked last. The 1 after trySync
    // means that the overlay got the flag.
    EXPECT_EQ(host.core->calls(), (Strings{"stopNotes 1", "trySync 1", "lockMenuBar 1"}));
    EXPECT_FALSE(host.core->isSyncReady());
    host.core->clearCalls();
    // The slot of bulkEnd: no argument takes it down.
    window.waitBulk();
    // The flag is given back before notes are let through again, and the menu bar is freed last.
    EXPECT_EQ(host.core->calls(), (Strings{"allReceived", "resetSync", "stopNotes 0", "lockMenuBar 0"}));
    EXPECT_TRUE(host.core->isSyncReady());
    EXPECT_FALSE(Access::waitShown(window));
}

TEST(OverlayTest, NotesDoNotReachTheMonitorWhileTheWaitOverlayIsUp)
{
    WindowInContainer host;
    auto& window = *host.window;
    int notes = 0;
    // The callback captures nothing, so it reaches the local count through this static pointer,
    // which may be used without a capture.
    static int* counter = nullptr;
    counter = &notes;
    QObject receiver;
    host.core->MAPI_setNoteOnCallback([](QObject*, int, int, int) { ++*counter; }, &receiver);
    host.core->receiveNoteOn(0, 60, 100);
    EXPECT_EQ(notes, 1);
    window.waitBulk(true);
    host.core->receiveNoteOn(0, 60, 100);
    EXPECT_EQ(notes, 1);
    window.waitBulk(false);
    host.core->receiveNoteOn(0, 60, 100);
    // The count is 2 and not 3: the note that came during the overlay was dropped, not delivered
    // late.
    EXPECT_EQ(notes, 2);
    // The core lives on after this test, so the callback must go before the count and the receiver
    // do.
    host.core->MAPI_clearNoteOnCallback();
    counter = nullptr;
}

TEST(OverlayTest, TheWaitOverlayGivesBackOnlyTheSyncFlagItTook)
{
    WindowInContainer host;
    auto& window = *host.window;
    // A transfer of the core holds the flag.
    ASSERT_TRUE(host.core->MAPI_trySetSyncReadyFlag());
    host.core->clearCalls();
    window.waitBulk(true);
    window.waitBulk(false);
    // Here trySync reports 0, as the flag was already taken, and no resetSync follows when the
    // overlay comes down. Otherwise the overlay would free a flag that the transfer still relies
    // on.
    EXPECT_EQ(host.core->calls(),
              (Strings{"stopNotes 1", "trySync 0", "lockMenuBar 1", "allReceived", "stopNotes 0", "lockMenuBar 0"}));
    EXPECT_FALSE(host.core->isSyncReady());
    // The test took the flag itself and returns it, since the core is shared with the tests that
    // follow.
    host.core->MAPI_resetSyncReadyFlag();
}

// ---- without a host --------------------------------------------------------------------------

TEST(OverlayTest, WithoutServicesOrContainerOnlyTheStateChanges)
{
    WindowInContainer host;
    auto& window = *host.window;
    // The container is taken away after the window was made, so the window has to look it up when
    // an overlay goes up and cannot rely on an earlier pointer.
    host.services.container = nullptr;
    window.selfLock(true);
    EXPECT_TRUE(Access::lockShown(window));
    EXPECT_EQ(Access::compareLockOverlay(window), nullptr);
    window.selfLock(false);
    EXPECT_FALSE(Access::lockShown(window));
    // Without a container the lock is only remembered: no label is made and the core is not
    // called, so the menu bar stays free.
    EXPECT_TRUE(host.core->calls().empty());

    maineditor_test::EditorCore editor;
    // This window gets no services at all. Unlike the lock above, waitBulk then does not even set
    // its own state, and it leaves the sync flag and the menu bar alone.
    Window bare(false, nullptr, nullptr, nullptr, "ignored", Qt::WindowFlags());
    ASSERT_EQ(bare.attachMemAPI(editor.core), S_OK);
    bare.waitBulk(true);
    EXPECT_FALSE(Access::waitShown(bare));
    EXPECT_FALSE(editor.core->MAPI_isLockMenuBar());
    EXPECT_TRUE(editor.core->isSyncReady());
}

// What the overlays took from the core while the container existed must be given back without it,
// or the menu bar would stay locked, the flag taken and the notes stopped.
TEST(OverlayTest, AnOverlayThatWentUpComesDownWhenTheContainerHasGone)
{
    WindowInContainer host;
    auto& window = *host.window;
    window.waitBulk(true);
    window.selfJob(true);
    host.services.container = nullptr;
    window.selfJob(false);
    window.waitBulk(false);
    EXPECT_FALSE(host.core->MAPI_isLockMenuBar());
    EXPECT_TRUE(host.core->isSyncReady());
    // Notes are stopped once and released once. The job in between does not touch them.
    EXPECT_EQ(host.core->calls({"stopNotes"}), (Strings{"stopNotes 1", "stopNotes 0"}));
}

} // namespace
