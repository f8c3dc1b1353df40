// The thread-based timers: the one-shot CTimerThread_tollan, the general CTimer,
// and the time scale they share.
#include "CompanionTestSupport.h"

#include "console/TimerThread.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <QElapsedTimer>

#include <atomic>
#include <memory>

namespace {

using companion_test::runEventLoopFor;
using companion_test::waitUntil;

// Time at normal pace again after each test.
class TimerThreadTest : public ::testing::Test {
protected:
    void TearDown() override { Vorn_Timing::setTimeScale(1.0); }
};

TEST_F(TimerThreadTest, TheTimeScaleStretchesEveryIntervalButNeverBelowOneMillisecond) {
    struct Row {
        double scale;
        int milliseconds;
        int scaled;
    };
    for (Row row : {Row{1.0, 3000, 3000}, Row{0.01, 3000, 30}, Row{0.01, 500, 5}, Row{0.0001, 500, 1},
                    Row{2.0, 5000, 10000}, Row{0.0, 500, 500}, Row{-1.0, 500, 500}, Row{1.0, 0, 1}}) {
        Vorn_Timing::setTimeScale(row.scale);
        EXPECT_EQ(Vorn_Timing::scaledInterval(row.milliseconds), row.scaled) << row.scale << " " << row.milliseconds;
    }
}

class OneShotTimer : public TimerThreadTest {
protected:
    void SetUp() override {
        Vorn_Timing::setTimeScale(0.02); // 3000 ms -> 60 ms
        timer = std::make_unique<CTimerThread_tollan>(3000);
        // Counted on the timer's thread.
        QObject::connect(timer.get(), &CTimerThread_tollan::timeOut, timer.get(),
                         [this] {
                             firedAt.store(clock.elapsed());
                             fired.fetch_add(1);
                         },
                         Qt::DirectConnection);
        timer->start();
        clock.start();
    }
    void TearDown() override {
        timer.reset();
        TimerThreadTest::TearDown();
    }

    int interval() const { return Vorn_Timing::scaledInterval(3000); }
    int count() const { return fired.load(); }

    std::unique_ptr<CTimerThread_tollan> timer;
    QElapsedTimer clock;
    std::atomic<qint64> firedAt{-1};
    std::atomic<int> fired{0};
};

TEST_F(OneShotTimer, FiresOnceAnIntervalAfterItIsStarted) {
    qint64 const startedAt = clock.elapsed();
    timer->startTimer();
    EXPECT_TRUE(timer->isTimerActive());
    ASSERT_TRUE(waitUntil([&] { return count() > 0; }));
    EXPECT_GE(firedAt.load() - startedAt, interval() - 2);
    EXPECT_FALSE(timer->isTimerActive());
    runEventLoopFor(4 * interval());
    EXPECT_EQ(count(), 1);
}

TEST_F(OneShotTimer, StartingAgainPostponesTheShot) {
    timer->startTimer();
    ASSERT_TRUE(waitUntil([&] { return clock.elapsed() >= interval() * 2 / 3; }));
    EXPECT_EQ(count(), 0);
    qint64 const restartedAt = clock.elapsed();
    timer->startTimer();
    ASSERT_TRUE(waitUntil([&] { return count() > 0; }));
    EXPECT_GE(firedAt.load() - restartedAt, interval() - 2);
    runEventLoopFor(3 * interval());
    EXPECT_EQ(count(), 1);
}

TEST_F(OneShotTimer, StoppingDisarmsAndArmingAgainFiresAgain) {
    timer->startTimer();
    timer->stopTimer();
    EXPECT_FALSE(timer->isTimerActive());
    runEventLoopFor(3 * interval());
    EXPECT_EQ(count(), 0);
    timer->startTimer();
    ASSERT_TRUE(waitUntil([&] { return count() == 1; }));
    timer->startTimer();
    ASSERT_TRUE(waitUntil([&] { return count() == 2; }));
}

// Notes the end of its run and counts its shots, where the thread itself
// does: a functor on QThread::finished would run after the run's end, where
// the object's end may already be freeing it.
class EndNotingTimer : public CTimerThread_tollan {
public:
    EndNotingTimer(std::atomic<bool>& ended, std::atomic<int>& shots) : CTimerThread_tollan(10000), m_ended(ended) {
        QObject::connect(this, &CTimerThread_tollan::timeOut, this, [&shots] { ++shots; }, Qt::DirectConnection);
    }

    // The thread is stopped and joined here, before its run is no longer this class's.
    ~EndNotingTimer() override { stopThread(); }

protected:
    void run() override {
        // Taken before the run: after it the object may be on its way out.
        std::atomic<bool>& ended = m_ended;
        CTimerThread_tollan::run();
        ended = true;
    }

private:
    std::atomic<bool>& m_ended;
};

// Gone right after its start, with its shot armed far ahead: the thread has
// ended when the object is gone, and the shot never came.
TEST_F(TimerThreadTest, ATimerThreadGoesAtOnceEvenRightAfterItsStart) {
    for (int i = 0; i < 20; ++i) {
        std::atomic<bool> ended{false};
        std::atomic<int> shots{0};
        auto timer = std::make_unique<EndNotingTimer>(ended, shots);
        timer->start();
        timer->startTimer();
        timer.reset();
        EXPECT_TRUE(ended.load()) << i;
        EXPECT_EQ(shots.load(), 0) << i;
    }
    // Never started: armed, with no thread that could fire or be waited for.
    auto idle = std::make_unique<CTimerThread_tollan>(10000);
    idle->startTimer();
    EXPECT_TRUE(idle->isTimerActive());
    EXPECT_FALSE(idle->isRunning());
    idle.reset();
}

// ---- CTimer ---------------------------------------------------------------------------------------

std::atomic<int> g_timerTestCallbacks{0};
std::atomic<QObject*> g_timerTestArgument{nullptr};

void timerTestCallback(QObject* argument) {
    g_timerTestArgument.store(argument);
    g_timerTestCallbacks.fetch_add(1);
}

class GeneralTimer : public TimerThreadTest {
protected:
    void SetUp() override {
        g_timerTestCallbacks.store(0);
        g_timerTestArgument.store(nullptr);
        timer = std::make_unique<CTimer>(nullptr, QThread::NormalPriority);
        QObject::connect(timer.get(), &CTimer::timeout, timer.get(), [this] { fired.fetch_add(1); },
                         Qt::DirectConnection);
    }
    void TearDown() override {
        timer.reset();
        TimerThreadTest::TearDown();
    }

    int count() const { return fired.load(); }

    std::unique_ptr<CTimer> timer;
    std::atomic<int> fired{0};
};

TEST_F(GeneralTimer, StartsIdleAndTicksWithItsCallbackUntilStopped) {
    EXPECT_TRUE(timer->isRunning());
    EXPECT_EQ(timer->state(), CTimer::kStateIdle);
    QObject argument;
    timer->setTimeoutCallback(&timerTestCallback, &argument);
    timer->start(20);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 20);
    ASSERT_TRUE(waitUntil([&] { return count() >= 3; }));
    EXPECT_GE(g_timerTestCallbacks.load(), 3);
    EXPECT_EQ(g_timerTestArgument.load(), &argument);
    EXPECT_EQ(timer->state(), CTimer::kStateRunning);

    timer->stop();
    ASSERT_TRUE(waitUntil([&] { return timer->state() == CTimer::kStateIdle; }));
    EXPECT_FALSE(timer->isActive());
    runEventLoopFor(20);
    int const ticks = count();
    runEventLoopFor(100);
    EXPECT_EQ(count(), ticks);
}

TEST_F(GeneralTimer, ASingleShotTicksOnceAndGoesIdle) {
    timer->setSingleShot(true);
    EXPECT_TRUE(timer->isSingleShot());
    timer->setInterval(15);
    timer->start();
    ASSERT_TRUE(waitUntil([&] { return count() == 1; }));
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->state(), CTimer::kStateIdle);
    runEventLoopFor(100);
    EXPECT_EQ(count(), 1);
}

TEST_F(GeneralTimer, ExpireFiresARunningTimerAtOnce) {
    // An interval far beyond the test's deadline: only the expiry fires it in time.
    timer->start(10 * test_deadline::kMustComeMs);
    ASSERT_TRUE(waitUntil([&] { return timer->state() == CTimer::kStateRunning; }));
    EXPECT_EQ(count(), 0);
    timer->expire();
    ASSERT_TRUE(waitUntil([&] { return count() == 1; }));
    // An idle timer does not fire.
    timer->stop();
    ASSERT_TRUE(waitUntil([&] { return timer->state() == CTimer::kStateIdle; }));
    timer->expire();
    runEventLoopFor(50);
    EXPECT_EQ(count(), 1);
}

TEST_F(GeneralTimer, AStopFromItsOwnCallbackTakesEffectBeforeTheNextWait) {
    std::atomic<int> ticks{0};
    CTimer* self = timer.get();
    QObject::connect(timer.get(), &CTimer::timeout, timer.get(),
                     [&ticks, self] {
                         ticks.fetch_add(1);
                         self->stop();
                     },
                     Qt::DirectConnection);
    timer->start(10);
    ASSERT_TRUE(waitUntil([&] { return ticks.load() == 1 && timer->state() == CTimer::kStateIdle; }));
    runEventLoopFor(100);
    EXPECT_EQ(ticks.load(), 1);
}

TEST_F(GeneralTimer, TheTimeScaleAppliesToItsInterval) {
    Vorn_Timing::setTimeScale(0.001); // 60000 ms -> 60 ms
    QElapsedTimer clock;
    clock.start();
    timer->start(60000);
    ASSERT_TRUE(waitUntil([&] { return count() >= 1; }));
    EXPECT_GE(clock.elapsed(), 58);
}

// Its thread runs from the start; gone right after a start, the thread has
// ended when the object is gone (a thread object destroyed while its thread
// runs ends the program).
TEST_F(TimerThreadTest, AGeneralTimerGoesAtOnceEvenRightAfterItsStart) {
    for (int i = 0; i < 20; ++i) {
        auto timer = std::make_unique<CTimer>(nullptr, QThread::LowPriority);
        EXPECT_TRUE(timer->isRunning()) << i;
        timer->start(5);
        timer.reset();
    }
}

} // namespace
