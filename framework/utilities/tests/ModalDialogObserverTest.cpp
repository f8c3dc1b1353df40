/*
 * Checks that an open modal dialog is noticed on the application thread only, and that cancelling
 * it takes effect through the event loop and not inside the call. The dialog tests put a QDialog
 * into some state, ask moreProcessingNeeded, request cancelAllDialogs and then let events run,
 * either by hand or inside exec. Two helpers supply the bounded loop and the question asked from a
 * second thread.
 */
#include "framework/utilities/ModalDialogObserver.h"

#include "QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <thread>

namespace {

// The pass limit ends the loop when the condition stays true, and nothing tells the caller so;
// check the state afterwards. A condition that is always true simply runs the given number of
// passes.
void processEventsWhile(const std::function<bool()>& condition, int passes = 200)
{
    for (int i = 0; i < passes && condition(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool askFromOtherThread(const TModalDialogObserver& observer)
{
    // Starts as true so that a false answer can only come from the call. The join before the
    // return keeps the two threads from touching it at once.
    bool answer = true;
    std::thread other([&] { answer = observer.moreProcessingNeeded(); });
    other.join();
    return answer;
}

} // namespace

TEST(ModalDialogObserverTest, MetaObjectName)
{
    TModalDialogObserver observer(nullptr);
    EXPECT_STREQ(observer.metaObject()->className(), "TModalDialogObserver");
    // indexOfSlot gives -1 for an unknown signature, so this keeps the slot callable by name.
    EXPECT_GE(observer.metaObject()->indexOfSlot("cancelAllDialogs()"), 0);

    QObject parent;
    auto* owned = new TModalDialogObserver(&parent);
    EXPECT_EQ(owned->parent(), &parent);
}

TEST(ModalDialogObserverTest, NoModalDialogMeansNothingToDo)
{
    TModalDialogObserver observer(nullptr);
    QDialog modeless;
    // 7 is neither Rejected (0) nor Accepted (1), so a cancel that reached this dialog would show
    // in its result.
    modeless.setResult(7);
    modeless.show();
    EXPECT_FALSE(observer.moreProcessingNeeded());

    observer.cancelAllDialogs();
    processEventsWhile([] { return true; }, 10);
    EXPECT_TRUE(modeless.isVisible());
    EXPECT_EQ(modeless.result(), 7);
}

TEST(ModalDialogObserverTest, CancelsARealModalDialogThroughTheEventLoop)
{
    TModalDialogObserver observer(nullptr);
    QDialog dialog;
    int rejections = 0;
    QObject::connect(&dialog, &QDialog::rejected, [&] { ++rejections; });

    bool sawModal = false;
    bool otherThreadAnswer = true;
    bool openAfterCancel = false;
    // Queued before exec, this runs inside the dialog's own loop, when the dialog is already
    // modal.
    QTimer::singleShot(0, &dialog, [&] {
        sawModal = observer.moreProcessingNeeded();
        otherThreadAnswer = askFromOtherThread(observer);
        observer.cancelAllDialogs();
        openAfterCancel = dialog.isVisible(); // closing waits for the event loop
    });
    // Fails the test instead of hanging should the cancel not arrive.
    QTimer::singleShot(3000, &dialog, [&] { dialog.done(42); });

    const int result = dialog.exec();
    EXPECT_TRUE(sawModal);
    EXPECT_FALSE(otherThreadAnswer);
    EXPECT_TRUE(openAfterCancel);
    // The cancel gives 0, the fallback timer 42, so the code tells which of them closed the
    // dialog.
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(rejections, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(observer.moreProcessingNeeded());
}

TEST(ModalDialogObserverTest, ShownModalDialogClosesWhenTheLoopRuns)
{
    TModalDialogObserver observer(nullptr);
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setResult(7);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    EXPECT_TRUE(observer.moreProcessingNeeded());
    EXPECT_FALSE(askFromOtherThread(observer));

    // From another thread the slot does nothing.
    std::thread other([&] { observer.cancelAllDialogs(); });
    other.join();
    // Gives a close queued by the other thread the chance to arrive, which would fail the next
    // check.
    processEventsWhile([] { return true; }, 10);
    EXPECT_TRUE(dialog.isVisible());

    observer.cancelAllDialogs();
    EXPECT_TRUE(dialog.isVisible());
    processEventsWhile([&] { return dialog.isVisible(); });
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(observer.moreProcessingNeeded());
}

TEST(ModalDialogObserverTest, DialogGoneBeforeTheLoopRunsIsHarmless)
{
    TModalDialogObserver observer(nullptr);
    QPointer<QDialog> dialog = new QDialog;
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    ASSERT_TRUE(observer.moreProcessingNeeded());
    observer.cancelAllDialogs();
    // Deleted between the request and its delivery: the pending cancel must cope with a dialog
    // that no longer exists.
    delete dialog.data();
    processEventsWhile([] { return true; }, 10);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_FALSE(observer.moreProcessingNeeded());
}
