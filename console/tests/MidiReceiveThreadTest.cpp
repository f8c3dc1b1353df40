// The two receive stages against a dispatcher that records what reaches it and
// can hold the worker inside a message, so that messages pile up in the queue.
#include "console/MidiReceive.h"
#include "console/MidiReceiveThread.h"
#include "console/TimerThread.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<UINT8>;

// Builds a ten-byte SysEx message with one data byte: the three address bytes sit at indexes 5 to
// 7 and the value at index 8. Nothing is masked, so callers pass values below 0x80 to stay within
// MIDI data bytes.
Bytes change(UINT8 high, UINT8 mid, UINT8 low, UINT8 value) {
    return {0xF0, 0x43, 0x10, 0x7F, 0x03, high, mid, low, value, 0xF7};
}

// Holds its own copy of the bytes, so a test can compare them after the callback has returned,
// whatever has become of the sender's buffer.
struct Delivery {
    Bytes bytes;
    bool channel;
};

// The callbacks run on the stages' worker threads while the test thread reads the records. One
// mutex and one condition variable serve both the records and the hold handshake, which is why the
// signals use notify_all and the waits use predicates.
class RecordingDispatcher : public CMidiReceive {
public:
    RecordingDispatcher() : CMidiReceive(nullptr, nullptr) {}

    bool receiveMessage(int length, const unsigned char* message, bool channelMessage) override {
        // Comes before the lock because hold takes the same non-recursive mutex. It also means a
        // held message is missing from m_main until release.
        hold(message, length);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_main.push_back({Bytes(message, message + length), channelMessage});
        m_changed.notify_all();
        return true;
    }
    // Does not call hold, so holdAt stops the main stage and leaves the pre stage running.
    bool preReceiveMessage(int length, const unsigned char* message, bool channelMessage) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pre.push_back({Bytes(message, message + length), channelMessage});
        m_changed.notify_all();
        return true;
    }
    // The tests take the first of these calls as the sign that the main stage has worked through
    // what was queued.
    void completeDeferredBulk() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_drains;
        m_changed.notify_all();
    }

    // The worker stops inside the next message equal to these bytes until release.
    void holdAt(const Bytes& bytes) {
        // Arm this before pushing the message, or the worker may pass hold before the bytes are
        // set. Resetting m_released matters when arming again: a leftover true would let the
        // worker run straight through.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holdBytes = bytes;
        m_held = false;
        m_released = false;
    }
    bool waitHeld() {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Gives false when the deadline passes without the worker arriving, so callers must check
        // the result.
        return m_changed.wait_for(lock, test_deadline::kMustCome, [this] { return m_held; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag persists, so a release that comes before the worker starts to wait is not lost.
        m_released = true;
        m_changed.notify_all();
    }
    // The condition runs with m_mutex held and therefore has to use the count views. Calling
    // main(), pre() or drains() from it would lock the same mutex a second time on one thread.
    template <typename Condition>
    bool waitFor(Condition condition) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, test_deadline::kMustCome, [&] { return condition(*this); });
    }

    // Returns a copy made under the lock, so the test can index it while a worker goes on
    // appending.
    std::vector<Delivery> main() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_main;
    }
    std::vector<Delivery> pre() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pre;
    }
    int drains() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_drains;
    }
    // Unlocked views for waitFor's conditions (called with the lock held).
    std::size_t mainCount() const { return m_main.size(); }
    std::size_t preCount() const { return m_pre.size(); }
    int drainCount() const { return m_drains; }

private:
    void hold(const unsigned char* message, int length) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Empty bytes mean that no hold is armed.
        if (m_holdBytes.empty() || Bytes(message, message + length) != m_holdBytes) return;
        // Disarms before waiting, so the hold works once and a later message with the same bytes
        // passes through.
        m_holdBytes.clear();
        m_held = true;
        m_changed.notify_all();
        // The wait gives up the mutex, which lets release, waitHeld and the readers in while the
        // worker is stopped here.
        m_changed.wait(lock, [this] { return m_released; });
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Delivery> m_main;
    std::vector<Delivery> m_pre;
    int m_drains = 0;
    Bytes m_holdBytes;
    bool m_held = false;
    bool m_released = false;
};

// The main stage with its wait for quiet visible.
class ObservableMainStage : public CMidiReceiveThread {
public:
    using CMidiReceiveThread::CMidiReceiveThread;
    bool someoneWaits() const { return m_waitAll.load() != 0; }
    bool busy() const { return m_processing.load() != 0; }
};

// Until the caller sits inside waitAllProcessed.
bool waitForWaiter(const ObservableMainStage& thread) {
    // Polls because the base class's counter has no signal the test could wait on; the deadline
    // turns a waiter that does not arrive into a false result.
    QDeadlineTimer deadline(test_deadline::kMustComeMs);
    while (!thread.someoneWaits()) {
        if (deadline.hasExpired()) return false;
        std::this_thread::yield();
    }
    return true;
}

void push(CMidiReceiveThreadSuper& thread, const Bytes& bytes) {
    thread.pushData(bytes.data(), int(bytes.size()));
}

class MidiReceiveThreadTest : public ::testing::Test {
protected:
    // The time scale is process-wide, so it is put back here even when a failed ASSERT leaves a
    // test early; otherwise later tests would run with the wrong intervals.
    void TearDown() override { Vorn_Timing::setTimeScale(1.0); }

    // The main stage held inside a first message while the test queues more.
    void holdMainStage(CMidiReceiveThread& thread) {
        // Once held, this message has left the queue but is not yet recorded. After release it
        // becomes main()[0], so the messages a test queues behind it start at index 1, and
        // queueSize does not count it.
        Bytes const first = change(0x70, 0x00, 0x05, 0x00);
        dispatcher.holdAt(first);
        push(thread, first);
        ASSERT_TRUE(dispatcher.waitHeld());
    }

    // As a fixture member it outlives the stages that the tests create as locals and that call
    // into it from their workers.
    RecordingDispatcher dispatcher;
};

TEST_F(MidiReceiveThreadTest, FirstPushStartsTheStageAndLaterPushesWakeIt) {
    CMidiReceiveThread thread(&dispatcher);
    EXPECT_FALSE(thread.isRunning());
    push(thread, change(0x00, 0x00, 0x01, 0x10));
    EXPECT_TRUE(thread.isRunning());
    // Waiting for the drain separates the two pushes. Without it the second message could be
    // picked up in the same run as the first, and no wake-up would be tested.
    ASSERT_TRUE(dispatcher.waitFor([](const RecordingDispatcher& d) { return d.drainCount() >= 1; }));
    // Asleep now; the next message wakes it.
    push(thread, change(0x00, 0x00, 0x02, 0x20));
    ASSERT_TRUE(dispatcher.waitFor([](const RecordingDispatcher& d) { return d.mainCount() == 2; }));
    EXPECT_EQ(dispatcher.main()[1].bytes, change(0x00, 0x00, 0x02, 0x20));
    EXPECT_FALSE(dispatcher.main()[1].channel);
}

TEST_F(MidiReceiveThreadTest, OnlyTheNewestQueuedValuePerPartOfTheReplaceableRunIsDispatched) {
    CMidiReceiveThread thread(&dispatcher);
    holdMainStage(thread);
    push(thread, change(0x37, 0x01, 0x0E, 1));
    push(thread, change(0x37, 0x01, 0x0E, 2));
    push(thread, change(0x37, 0x02, 0x0E, 5));
    dispatcher.release();
    // Waits for the drain instead of a count, so a value 1 wrongly kept for part 1 would show up
    // as a fourth entry. Expected are the held message, value 2 for part 1 and value 5 for part 2.
    ASSERT_TRUE(dispatcher.waitFor([](const RecordingDispatcher& d) { return d.drainCount() >= 1; }));
    auto const main = dispatcher.main();
    ASSERT_EQ(main.size(), 3u);
    EXPECT_EQ(main[1].bytes, change(0x37, 0x01, 0x0E, 2));
    EXPECT_EQ(main[2].bytes, change(0x37, 0x02, 0x0E, 5));
}

TEST_F(MidiReceiveThreadTest, AMessageBetweenReplaceableOnesKeepsTheOlderOnes) {
    CMidiReceiveThread thread(&dispatcher);
    holdMainStage(thread);
    push(thread, change(0x37, 0x01, 0x0E, 1));
    // This address is not replaceable and ends the run, so value 1 before it and value 2 after it
    // are both dispatched, in the order pushed.
    push(thread, change(0x00, 0x00, 0x27, 3));
    push(thread, change(0x37, 0x01, 0x0E, 2));
    dispatcher.release();
    ASSERT_TRUE(dispatcher.waitFor([](const RecordingDispatcher& d) { return d.mainCount() == 4; }));
    auto const main = dispatcher.main();
    EXPECT_EQ(main[1].bytes, change(0x37, 0x01, 0x0E, 1));
    EXPECT_EQ(main[2].bytes, change(0x00, 0x00, 0x27, 3));
    EXPECT_EQ(main[3].bytes, change(0x37, 0x01, 0x0E, 2));
}

TEST_F(MidiReceiveThreadTest, ASecondVoiceSelectionOfAPartRemovesTheQueuedFirst) {
    CMidiReceiveThread thread(&dispatcher);
    holdMainStage(thread);
    push(thread, change(0x37, 0x03, 0x03, 10));
    push(thread, change(0x37, 0x04, 0x03, 11));
    push(thread, change(0x65, 0x00, 0x02, 12));
    push(thread, change(0x37, 0x03, 0x03, 20));
    push(thread, change(0x65, 0x00, 0x02, 22));
    // The worker is held, so the removal has happened during the pushes. Of the five messages,
    // values 10 and 12 are gone; 11 belongs to another part and stays, followed by 20 and 22.
    EXPECT_EQ(thread.queueSize(), 3);
    dispatcher.release();
    ASSERT_TRUE(dispatcher.waitFor([](const RecordingDispatcher& d) { return d.mainCount() == 4; }));
    auto const main = dispatcher.main();
    EXPECT_EQ(main[1].bytes, change(0x37, 0x04, 0x03, 11));
    EXPECT_EQ(main[2].bytes, change(0x37, 0x03, 0x03, 20));
    EXPECT_EQ(main[3].bytes, change(0x65, 0x00, 0x02, 22));
}

TEST_F(MidiReceiveThreadTest, HeartBeatRepliesReachOnlyThePreStage) {
    CMidiReceiveThread mainStage(&dispatcher);
    CPreMidiReceiveThread preStage(&dispatcher);
    for (const Bytes& reply : {change(0x70, 0x01, 0x00, 0), change(0x70, 0x00, 0x06, 0)}) {
        push(preStage, reply);
        push(mainStage, reply);
    }
    // Pushed last: when it arrives as the main stage's first entry, the two replies queued ahead
    // of it have been passed over.
    Bytes const other = change(0x70, 0x01, 0x01, 0);
    push(preStage, other);
    push(mainStage, other);
    ASSERT_TRUE(dispatcher.waitFor(
        [](const RecordingDispatcher& d) { return d.preCount() == 3 && d.mainCount() == 1; }));
    EXPECT_EQ(dispatcher.main()[0].bytes, other);
    EXPECT_EQ(dispatcher.pre()[0].bytes, change(0x70, 0x01, 0x00, 0));
    EXPECT_FALSE(dispatcher.pre()[0].channel);
}

TEST_F(MidiReceiveThreadTest, ANoteReachesTheDispatcherAsAChannelMessage) {
    CMidiReceiveThread thread(&dispatcher);
    // Status 0x91 is a note-on for the second MIDI channel, as opposed to the SysEx messages,
    // which arrive with the channel flag false.
    Bytes const note{0x91, 60, 100};
    push(thread, note);
    ASSERT_TRUE(dispatcher.waitFor([](const RecordingDispatcher& d) { return d.mainCount() == 1; }));
    EXPECT_EQ(dispatcher.main()[0].bytes, note);
    EXPECT_TRUE(dispatcher.main()[0].channel);
}

TEST_F(MidiReceiveThreadTest, WaitingOnAnIdleStageReturnsAtOnce) {
    ObservableMainStage thread(&dispatcher);
    thread.waitAllProcessed(); // not running
    push(thread, change(0x00, 0x00, 0x01, 1));
    ASSERT_TRUE(dispatcher.waitFor([](const RecordingDispatcher& d) { return d.drainCount() >= 1; }));
    // The drain is reported from inside the worker, so the stage can still count as busy at that
    // moment. Calling waitAllProcessed in that gap would be a real wait for quiet.
    QDeadlineTimer deadline(test_deadline::kMustComeMs);
    while (thread.busy() && !deadline.hasExpired())
        std::this_thread::yield();
    // A quiet time far beyond any wait of a test: returning before it, the
    // call did not wait for quiet.
    Vorn_Timing::setTimeScale(4.0 * test_deadline::kMustComeMs / CMidiReceiveThreadSuper::kQuietMs);
    QElapsedTimer clock;
    clock.start();
    thread.waitAllProcessed(); // running, asleep
    EXPECT_LT(clock.elapsed(), test_deadline::kMustComeMs);
}

TEST_F(MidiReceiveThreadTest, WaitingOnABusyStageReturnsOnceDrainedAndQuiet) {
    Vorn_Timing::setTimeScale(0.2); // 100 ms of quiet
    int const quietMs = Vorn_Timing::scaledInterval(CMidiReceiveThreadSuper::kQuietMs);
    ObservableMainStage thread(&dispatcher);
    holdMainStage(thread);
    std::atomic<bool> returned{false};
    std::atomic<qint64> lastMessageAt{0};
    QElapsedTimer clock;
    clock.start();
    std::thread waiter([&] {
        thread.waitAllProcessed();
        returned = true;
    });
    ASSERT_TRUE(waitForWaiter(thread));
    // Pushed once the waiter is inside its wait and while the worker is held, so the waiter cannot
    // have returned yet.
    for (UINT8 i = 0; i < 3; ++i)
        push(thread, change(0x00, 0x00, 0x10, i));
    lastMessageAt = clock.elapsed();
    EXPECT_FALSE(returned.load());
    dispatcher.release();
    QDeadlineTimer deadline(test_deadline::kMustComeMs);
    while (!returned.load() && !deadline.hasExpired())
        std::this_thread::yield();
    waiter.join();
    ASSERT_TRUE(returned.load());
    // The held message plus three. They share one address, but it is not a replaceable one, so
    // none is dropped.
    EXPECT_EQ(dispatcher.main().size(), 4u);
    EXPECT_TRUE(thread.isQueueEmpty());
    EXPECT_GE(clock.elapsed() - lastMessageAt.load(), quietMs);
}

TEST_F(MidiReceiveThreadTest, StoppingWakesACallerWaitingForQuiet) {
    ObservableMainStage thread(&dispatcher);
    holdMainStage(thread);
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        thread.waitAllProcessed();
        returned = true;
    });
    ASSERT_TRUE(waitForWaiter(thread));
    push(thread, change(0x00, 0x00, 0x10, 1));
    // Runs on its own thread because stopThread may not return until release lets the worker go.
    std::thread stopper([&] { thread.stopThread(); });
    // The worker is still held inside a message: only the stop can free the waiter.
    QDeadlineTimer deadline(test_deadline::kMustComeMs);
    while (!returned.load() && !deadline.hasExpired())
        std::this_thread::yield();
    EXPECT_TRUE(returned.load());
    dispatcher.release();
    stopper.join();
    waiter.join();
    EXPECT_TRUE(thread.isStopRequested());
    EXPECT_FALSE(thread.isRunning());
    // Nothing queued after the stop.
    push(thread, change(0x00, 0x00, 0x11, 1));
    EXPECT_EQ(thread.queueSize(), 1); // the message pushed before the stop stays unprocessed
}

TEST_F(MidiReceiveThreadTest, TheReplaceableFlagIsSetOnlyForPartLevelChangesOfThatAddress) {
    struct Case {
        Bytes bytes;
        bool replaceable;
    };
    // The middle address byte is the part: 0x0F is the last accepted, 0x10 is already outside. The
    // low byte must be 0x0E, the third message byte must mark a change, and a message that ends
    // within the address is not replaceable.
    const Case cases[] = {
        {change(0x37, 0x00, 0x0E, 1), true},
        {change(0x37, 0x0F, 0x0E, 1), true},
        {change(0x37, 0x10, 0x0E, 1), false},
        {change(0x37, 0x00, 0x0D, 1), false},
        {{0xF0, 0x43, 0x30, 0x7F, 0x03, 0x37, 0x00, 0x0E, 0xF7}, false}, // a request
        {{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37}, false},                   // cut short
    };
    for (const Case& c : cases) {
        CMidiReceiveData record(int(c.bytes.size()), c.bytes.data());
        EXPECT_EQ(record.isReplaceable(), c.replaceable);
        CMidiReceiveData copy(record);
        EXPECT_EQ(copy.isReplaceable(), c.replaceable);
        EXPECT_EQ(Bytes(copy.data(), copy.data() + copy.length()), c.bytes);
    }
}

TEST_F(MidiReceiveThreadTest, DeletingAStageWithQueuedMessagesFreesThem) {
    auto* thread = new CMidiReceiveThread(&dispatcher);
    holdMainStage(*thread);
    for (UINT8 i = 0; i < 5; ++i)
        push(*thread, change(0x00, 0x00, 0x20, i));
    // The deletion cannot end while the worker is held, so the object is there to ask.
    std::thread deleter([thread] { delete thread; });
    QDeadlineTimer deadline(test_deadline::kMustComeMs);
    // Releasing before the stop request is visible would let the worker go on to the five queued
    // messages, and more than the held one would be recorded.
    while (!thread->isStopRequested() && !deadline.hasExpired())
        std::this_thread::yield();
    dispatcher.release();
    deleter.join();
    EXPECT_EQ(dispatcher.main().size(), 1u);
}

} // namespace
