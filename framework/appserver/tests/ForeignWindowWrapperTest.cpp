/*
 * Checks how the wrapper widget attaches to a host window named by an integer handle, and how it
 * then resizes, hides and treats keys. Most tests use a subclass whose frame is a plain QWindow of
 * known geometry. mySetParent either has such a frame made, becomes the child of a Qt widget that
 * owns the handle, or detaches when the handle is 0. The tests then read the frame, the native
 * window's parent and the geometry to see which path was taken.
 */
#include "framework/appserver/ForeignWindowWrapper.h"

#include "AppServerTestSupport.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>

using tollan_test::processEventsUntil;

namespace {

// A handle no window of the test program has.
constexpr int kHostHandle = 0x7A000001;
// Differs from the first handle, so passing it counts as a move and not as a repeat.
constexpr int kOtherHostHandle = 0x7A000002;

// The host's window, played by a plain Qt window: the offscreen platform
// cannot wrap foreign windows.
class TestWrapper : public CForeignWindowWrapper_tollan {
public:
    // Starts with handle 0: a virtual call made by the base constructor would not reach
    // createHostFrame below, so tests that need a host attach later through mySetParent.
    TestWrapper()
        : CForeignWindowWrapper_tollan(0, nullptr, nullptr)
    {
        // Deleted by the test, not by a close.
        setAttribute(Qt::WA_DeleteOnClose, false);
    }

    // Tells a reused frame (count stays 1) from a replaced one (count 2).
    int framesMade = 0;
    // Turns null when the frame is destroyed, so a test can see the deletion without owning the
    // frame.
    QPointer<QWindow> lastFrame;

protected:
    // The caller gets ownership; lastFrame only watches.
    std::unique_ptr<QWindow> createHostFrame(int) override
    {
        ++framesMade;
        auto frame = std::make_unique<QWindow>();
        // Values no test asks for, so kept and changed parts can be told apart: a requested size
        // of 300x200 must give 100, 50, 300, 200.
        frame->setGeometry(100, 50, 640, 480);
        lastFrame = frame.get();
        return frame;
    }
};

TEST(ForeignWindowWrapperTest, WithoutHostWindowItIsAFramelessTopLevel)
{
    const QPoint position(5, 6);
    const QSize size(70, 80);
    auto* wrapper = new CForeignWindowWrapper_tollan(0, &position, &size);
    // The wrapper is not closed in this test, so this pointer alone deletes it, although
    // WA_DeleteOnClose is set.
    std::unique_ptr<CForeignWindowWrapper_tollan> owner(wrapper);
    EXPECT_EQ(wrapper->hostWindow(), 0);
    EXPECT_EQ(wrapper->hostFrame(), nullptr);
    EXPECT_TRUE(wrapper->isWindow());
    EXPECT_TRUE(wrapper->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(wrapper->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(wrapper->testAttribute(Qt::WA_StaticContents));
    EXPECT_TRUE(wrapper->acceptDrops());
    EXPECT_EQ(wrapper->dummyWidget(), nullptr);
}

TEST(ForeignWindowWrapperTest, HostWindowIsWrappedAndTheWrapperPlacedInIt)
{
    TestWrapper wrapper;
    const QPoint position(12, 34);
    const QSize size(300, 200);
    wrapper.mySetParent(kHostHandle, &position, &size, true);

    ASSERT_NE(wrapper.hostFrame(), nullptr);
    EXPECT_EQ(wrapper.hostWindow(), kHostHandle);
    EXPECT_EQ(wrapper.framesMade, 1);
    // The frame keeps the host window's place and takes the requested size.
    EXPECT_EQ(wrapper.hostFrame()->geometry(), QRect(100, 50, 300, 200));
    ASSERT_NE(wrapper.windowHandle(), nullptr);
    EXPECT_EQ(wrapper.windowHandle()->parent(), wrapper.hostFrame());
    EXPECT_EQ(wrapper.size(), size);
    // Relative to the frame, since the wrapper's native window is now its child.
    EXPECT_EQ(wrapper.pos(), position);
}

TEST(ForeignWindowWrapperTest, SameHostWindowAgainDoesNothing)
{
    TestWrapper wrapper;
    const QPoint position(12, 34);
    const QSize size(300, 200);
    wrapper.mySetParent(kHostHandle, &position, &size, true);
    QWindow* frame = wrapper.hostFrame();

    // Both values differ from the first call's, so the checks below would notice if the repeated
    // call applied them.
    const QPoint elsewhere(1, 1);
    const QSize smaller(10, 10);
    wrapper.mySetParent(kHostHandle, &elsewhere, &smaller, true);
    EXPECT_EQ(wrapper.framesMade, 1);
    EXPECT_EQ(wrapper.hostFrame(), frame);
    EXPECT_EQ(wrapper.size(), size);
    EXPECT_EQ(wrapper.pos(), position);
}

TEST(ForeignWindowWrapperTest, NullHostWindowDetachesAndDeletesTheFrame)
{
    TestWrapper wrapper;
    const QSize size(300, 200);
    wrapper.mySetParent(kHostHandle, nullptr, &size, true);
    ASSERT_FALSE(wrapper.lastFrame.isNull());

    wrapper.mySetParent(0, nullptr, nullptr, true);
    EXPECT_TRUE(wrapper.lastFrame.isNull());
    EXPECT_EQ(wrapper.hostFrame(), nullptr);
    EXPECT_EQ(wrapper.hostWindow(), 0);
    ASSERT_NE(wrapper.windowHandle(), nullptr);
    // A QWindow still parented to the frame would have been deleted with it, so the wrapper's
    // window has to be taken out first.
    EXPECT_EQ(wrapper.windowHandle()->parent(), nullptr);
    EXPECT_TRUE(wrapper.isWindow());
}

TEST(ForeignWindowWrapperTest, MovingToAnotherHostWindowReplacesTheFrame)
{
    TestWrapper wrapper;
    const QSize size(300, 200);
    wrapper.mySetParent(kHostHandle, nullptr, &size, true);
    // A copy is needed, because the second mySetParent overwrites lastFrame with the new frame.
    QPointer<QWindow> first = wrapper.lastFrame;
    wrapper.mySetParent(kOtherHostHandle, nullptr, &size, true);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(wrapper.framesMade, 2);
    EXPECT_EQ(wrapper.hostWindow(), kOtherHostHandle);
    EXPECT_EQ(wrapper.windowHandle()->parent(), wrapper.hostFrame());
}

TEST(ForeignWindowWrapperTest, HandleOfAQtWidgetMakesItAChildOfThatWidget)
{
    QWidget owner;
    owner.resize(400, 300);
    const int handle = static_cast<int>(owner.winId());
    ASSERT_NE(handle, 0);

    TestWrapper wrapper;
    // Sets the size through the base class, past the wrapper's own resize. As mySetParent gets
    // neither position nor size, the result must be 50x40 at 0, 0.
    wrapper.QMainWindow::resize(50, 40);
    wrapper.mySetParent(handle, nullptr, nullptr, true);
    EXPECT_EQ(wrapper.parentWidget(), &owner);
    EXPECT_FALSE(wrapper.isWindow());
    EXPECT_EQ(wrapper.hostWindow(), 0);
    EXPECT_EQ(wrapper.framesMade, 0);
    EXPECT_EQ(wrapper.geometry(), QRect(0, 0, 50, 40));
    EXPECT_TRUE(wrapper.windowFlags().testFlag(Qt::FramelessWindowHint));
    wrapper.setParent(nullptr); // before the owner goes
}

TEST(ForeignWindowWrapperTest, ResizeCoversTheChangeUntilTheNextTick)
{
    TestWrapper wrapper;
    const QSize size(300, 200);
    wrapper.mySetParent(kHostHandle, nullptr, &size, true);

    wrapper.resize(320, 240);
    ASSERT_NE(wrapper.dummyWidget(), nullptr);
    EXPECT_EQ(wrapper.dummyWidget()->parentWidget(), &wrapper);
    EXPECT_EQ(wrapper.dummyWidget()->palette().color(QPalette::Inactive, QPalette::Window), QColor(0, 0, 0, 0));
    // Made at the new size: nothing to cover.
    EXPECT_TRUE(wrapper.dummyWidget()->isHidden());
    EXPECT_FALSE(wrapper.dummyTimerActive());
    EXPECT_EQ(wrapper.size(), QSize(320, 240));
    EXPECT_EQ(wrapper.hostFrame()->geometry(), QRect(100, 50, 320, 240));

    // The cover was made at 320x240, so growing to 500x400 resizes and shows it and starts the
    // timer. Only event processing lets the timer fire and hide it again.
    wrapper.resize(QSize(500, 400));
    EXPECT_FALSE(wrapper.dummyWidget()->isHidden());
    EXPECT_EQ(wrapper.dummyWidget()->size(), QSize(500, 400));
    EXPECT_TRUE(wrapper.dummyTimerActive());
    EXPECT_EQ(wrapper.size(), QSize(500, 400));
    EXPECT_TRUE(processEventsUntil([&] { return wrapper.dummyWidget()->isHidden(); }));

    // Back to the cover's size: hidden at once, and the timer stops.
    wrapper.resize(500, 400);
    EXPECT_TRUE(wrapper.dummyWidget()->isHidden());
    EXPECT_FALSE(wrapper.dummyTimerActive());
}

TEST(ForeignWindowWrapperTest, HideAnnouncesItselfAndKeysGoToTheHost)
{
    TestWrapper wrapper;
    // Needed for the visibility check: isVisible would be false in the signal handler for a widget
    // that was never shown.
    wrapper.show();
    int announcements = 0;
    bool visibleWhenAnnounced = false;
    QObject::connect(&wrapper, &CForeignWindowWrapper_tollan::aboutToHide, [&] {
        ++announcements;
        // Read inside the handler, which proves that the signal comes before the widget is hidden.
        visibleWhenAnnounced = wrapper.isVisible();
    });
    wrapper.hide();
    EXPECT_EQ(announcements, 1);
    EXPECT_TRUE(visibleWhenAnnounced);
    EXPECT_TRUE(wrapper.isHidden());

    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Set explicitly so that the final check can only pass if the wrapper itself ignored the key.
    press.accept();
    QCoreApplication::sendEvent(&wrapper, &press);
    EXPECT_FALSE(press.isAccepted());
}

} // namespace
