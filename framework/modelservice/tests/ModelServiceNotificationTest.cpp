// Changes reaching the observers of their addresses on the user-interface
// thread: at once, through the companion's queued commit, or marshalled.
#include "ModelServiceTestSupport.h"

#include <gtest/gtest.h>


#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace mstest;
using tollan_test::drainEvents;
using tollan_test::processEventsUntil;

class ModelServiceNotificationTest : public ModelServiceFixture {
protected:
    // The level and volume leaves bound, nothing recorded yet, and updates off:
    // the changes that follow are held for the next commit.
    void bindLevelAndVolumeHeld() {
        // Binding comes before updates are turned off, and the log is cleared in between, because
        // each binding records a reload of its own.
        bind("level0", QStringLiteral("00kLevels/kLevel"));
        bind("volume", QStringLiteral("00kSystem/kVolume"));
        recorder.log.clear();
        // A failed ASSERT leaves only this helper, not the test. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that they stop as well.
        ASSERT_EQ(api.MAPI_setUpdatesEnabled(false), S_OK);
    }
};

// Counts the emissions of a signal, on whatever thread they happen.
struct Counter {
    // Atomic because a directly connected slot runs on the emitting thread, while the test reads
    // the value on its own.
    std::atomic<int> value{0};
    int count() const { return value.load(); }
};

// Returns once the work is done, but runs no event loop meanwhile. What the work queued for the
// user-interface thread is therefore still waiting when the test looks at it. The work must not
// wait for the calling thread, which is blocked in the join.
template <typename F>
void onOtherThread(F&& work) {
    std::thread other(std::forward<F>(work));
    other.join();
}

// Follows one edit through the API to the model leaf and on to the observer. On the user-interface
// thread with updates on, the alert arrives inside the call, so no events are processed here and
// nothing stays pending.
TEST_F(ModelServiceNotificationTest, EndToEndEditReachesTheModelAndTheObserver) {
    bind("volume", QStringLiteral("00kSystem/kVolume"));
    ASSERT_EQ(recorder.log.size(), 1u) << "the binding reloads the value once";
    EXPECT_EQ(recorder.log[0].second, 64);
    recorder.log.clear();

    EXPECT_EQ(api.MAPI_setIndParam(kSystem, kVolume, 0, 99, api.MAPI_dirtyAllFlags(nullptr),
                                   IMemAPI::EPostAction_Default),
              S_OK);
    EXPECT_EQ(param8(0), 99) << "the model leaf changed";
    ASSERT_EQ(recorder.log.size(), 1u) << "alerted at once, on the user-interface thread";
    EXPECT_EQ(recorder.log[0].second, 99);
    EXPECT_EQ(recorder.lastThread, QThread::currentThread());
    EXPECT_EQ(api.pendingCount(), 0);
}

// The opposite direction: a value set on the notifier must go through its bound address into the
// model leaf.
TEST_F(ModelServiceNotificationTest, NotifierEditWritesTheModel) {
    CSimpleNotifier_tollan* volume = bind("volume", QStringLiteral("00kSystem/kVolume"));
    volume->setValue(33);
    EXPECT_EQ(param8(0), 33);
}

// Writes the model directly, not through the API, and from another thread. The change only becomes
// a pending entry there; the commit that alerts the observer runs later on the thread that
// processes the events.
TEST_F(ModelServiceNotificationTest, ModelSideChangeOnAnotherThreadIsCommittedOnTheUserInterfaceThread) {
    bind("level1", QStringLiteral("01kLevels/kLevel"));
    recorder.log.clear();
    onOtherThread([&] { model.levels.set(77, 1); });
    EXPECT_TRUE(recorder.log.empty()) << "nothing before the event loop runs";
    EXPECT_EQ(api.pendingCount(), 1);
    ASSERT_TRUE(processEventsUntil([&] { return !recorder.log.empty(); }));
    EXPECT_EQ(recorder.log[0].second, 77);
    EXPECT_EQ(recorder.lastThread, QThread::currentThread());
    EXPECT_EQ(api.pendingCount(), 0);
}

// The log is checked right after the write, with no event processing in between, so a queued
// delivery would fail the test.
TEST_F(ModelServiceNotificationTest, ModelSideChangeOnTheUserInterfaceThreadIsDeliveredAtOnce) {
    bind("level0", QStringLiteral("00kLevels/kLevel"));
    recorder.log.clear();
    model.levels.set(5, 0);
    ASSERT_EQ(recorder.log.size(), 1u);
    EXPECT_EQ(recorder.log[0].second, 5);
}

// Four writes to two leaves leave two pending entries, placed by each leaf's last change. level1
// was last written second and level0 fourth, so level1 is alerted first and level0 follows with 4;
// its values 1 and 3 are never seen.
TEST_F(ModelServiceNotificationTest, ALeafChangedThreeTimesElsewhereIsAlertedOnceAtItsLastPosition) {
    bind("level0", QStringLiteral("00kLevels/kLevel"));
    bind("level1", QStringLiteral("01kLevels/kLevel"));
    recorder.log.clear();
    Counter requests;
    // The connection has to be direct. A queued one would raise the counter only when the event
    // loop runs, and the check before that would read 0.
    QObject::connect(qobject_cast<ModelServiceQObject_tollan*>(api.MAPI_qself()),
                     &ModelServiceQObject_tollan::updateRequest, &recorder, [&] { ++requests.value; },
                     Qt::DirectConnection);
    onOtherThread([&] {
        model.levels.set(1, 0);
        model.levels.set(2, 1);
        model.levels.set(3, 0);
        model.levels.set(4, 0);
    });
    EXPECT_EQ(requests.count(), 1) << "one request until the commit ran";
    EXPECT_EQ(api.pendingCount(), 2);
    ASSERT_TRUE(processEventsUntil([&] { return recorder.log.size() >= 2; }));
    // Lets a surplus third alert arrive before the exact size is checked; the wait above ends as
    // soon as there are two.
    drainEvents();
    ASSERT_EQ(recorder.log.size(), 2u);
    EXPECT_EQ(recorder.log[0].first, QStringLiteral("level1"));
    EXPECT_EQ(recorder.log[1].first, QStringLiteral("level0"));
    EXPECT_EQ(recorder.log[1].second, 4);
}

// Changes of kOnline are not merged as those of the level leaves are. Two writes to the same
// address count as two pending entries and give two alerts.
TEST_F(ModelServiceNotificationTest, AnInsideValueChangedTwiceElsewhereIsAlertedTwice) {
    bind("online", QStringLiteral("00kEditorState/kOnline"));
    recorder.log.clear();
    onOtherThread([&] {
        api.MAPI_setIndParam(kEditorState, kOnline, 0, 2, 0, IMemAPI::EPostAction_Default);
        api.MAPI_setIndParam(kEditorState, kOnline, 0, 0, 0, IMemAPI::EPostAction_Default);
    });
    EXPECT_EQ(api.pendingCount(), 2);
    ASSERT_TRUE(processEventsUntil([&] { return recorder.log.size() >= 2; }));
    drainEvents();
    EXPECT_EQ(recorder.log.size(), 2u);
}

// While updates are off, changes on the user-interface thread are queued as well, and the event
// loop doesn't release them. Enabling commits them inside the call. The volume's first change came
// before the level's but its last came after, so level0 is alerted first and volume follows with
// 12. Setting the state that is already set gives E_FAIL.
TEST_F(ModelServiceNotificationTest, DisabledUpdatesHoldChangesUntilEnabled) {
    bind("level0", QStringLiteral("00kLevels/kLevel"));
    bind("volume", QStringLiteral("00kSystem/kVolume"));
    recorder.log.clear();
    EXPECT_EQ(api.MAPI_setUpdatesEnabled(false), S_OK);
    EXPECT_FALSE(api.MAPI_isUpdatesEnabled());
    api.MAPI_setIndParam(kSystem, kVolume, 0, 10, 0, IMemAPI::EPostAction_Default);
    api.MAPI_setIndParam(kLevels, kLevel, 0, 11, 0, IMemAPI::EPostAction_Default);
    api.MAPI_setIndParam(kSystem, kVolume, 0, 12, 0, IMemAPI::EPostAction_Default);
    drainEvents();
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(api.MAPI_setUpdatesEnabled(false), E_FAIL);
    EXPECT_EQ(api.pendingCount(), 2);

    EXPECT_EQ(api.MAPI_setUpdatesEnabled(true), S_OK);
    ASSERT_EQ(recorder.log.size(), 2u) << "each queued address once, in order";
    EXPECT_EQ(recorder.log[0].first, QStringLiteral("level0"));
    EXPECT_EQ(recorder.log[1].first, QStringLiteral("volume"));
    EXPECT_EQ(recorder.log[1].second, 12);
    EXPECT_EQ(api.MAPI_setUpdatesEnabled(true), E_FAIL);
}

// Enabled for later, the held changes reach the observers in the event loop's
// next pass, each once with its last value, together with what changed in the
// meantime; not in the enabling call.
TEST_F(ModelServiceNotificationTest, UpdatesEnabledForLaterAlertInTheNextPass) {
    ASSERT_NO_FATAL_FAILURE(bindLevelAndVolumeHeld());
    api.MAPI_setIndParam(kSystem, kVolume, 0, 10, 0, IMemAPI::EPostAction_Default);
    api.MAPI_setIndParam(kLevels, kLevel, 0, 11, 0, IMemAPI::EPostAction_Default);
    // Updates count as enabled from here on, which is why a second call fails below, although the
    // held changes have not been delivered yet.
    EXPECT_EQ(api.enableUpdatesDeferred(), S_OK);
    EXPECT_TRUE(api.MAPI_isUpdatesEnabled());
    EXPECT_TRUE(recorder.log.empty());
    // With updates on, this change would normally be alerted at once. Doing so would overtake the
    // held ones, so it joins them and moves volume behind level0, with 12 in place of 10.
    api.MAPI_setIndParam(kSystem, kVolume, 0, 12, 0, IMemAPI::EPostAction_Default);
    EXPECT_TRUE(recorder.log.empty()) << "a change behind held ones waits with them";
    EXPECT_EQ(api.enableUpdatesDeferred(), E_FAIL);

    ASSERT_TRUE(processEventsUntil([&] { return recorder.log.size() >= 2; }));
    drainEvents();
    ASSERT_EQ(recorder.log.size(), 2u);
    EXPECT_EQ(recorder.log[0].first, QStringLiteral("level0"));
    EXPECT_EQ(recorder.log[0].second, 11);
    EXPECT_EQ(recorder.log[1].first, QStringLiteral("volume"));
    EXPECT_EQ(recorder.log[1].second, 12);
    EXPECT_EQ(api.pendingCount(), 0);
}

// A leaf changing many times while updates are off is alerted once, with its last
// value and after the leaf changed before it, and the records it leaves behind do
// not pile up.
TEST_F(ModelServiceNotificationTest, ALeafChangedManyTimesWhileHeldIsAlertedOnceAndItsRecordsStayFew) {
    ASSERT_NO_FATAL_FAILURE(bindLevelAndVolumeHeld());
    api.MAPI_setIndParam(kLevels, kLevel, 0, 5, 0, IMemAPI::EPostAction_Default);
    // Large enough that keeping one record per change would show clearly: the peak must stay below
    // 10000 for 20000 changes.
    constexpr int changes = 20000;
    qsizetype mostRecords = 0;
    for (int i = 1; i <= changes; ++i) {
        // Alternates 10 and 11 so that each write really changes the value. The last i, 20000, is
        // even, so the final value is 11.
        api.MAPI_setIndParam(kSystem, kVolume, 0, i % 2 ? 10 : 11, 0, IMemAPI::EPostAction_Default);
        // Taken after every write, because the count at the end would hide a peak that was cleaned
        // up in between.
        mostRecords = std::max(mostRecords, api.pendingRecords());
    }
    EXPECT_EQ(api.pendingCount(), 2);
    EXPECT_LT(mostRecords, changes / 2) << "superseded records are dropped as they pile up";
    ASSERT_EQ(api.MAPI_setUpdatesEnabled(true), S_OK);
    drainEvents();
    ASSERT_EQ(recorder.log.size(), 2u);
    EXPECT_EQ(recorder.log[0].first, QStringLiteral("level0"));
    EXPECT_EQ(recorder.log[1].first, QStringLiteral("volume"));
    EXPECT_EQ(recorder.log[1].second, 11);
    // The count of records includes superseded ones, unlike pendingCount(), so a commit must clear
    // those too.
    EXPECT_EQ(api.pendingRecords(), 0);
}

// What one held round leaves behind must not count in the next: each round
// alerts every changed leaf once, in the order of their last changes.
TEST_F(ModelServiceNotificationTest, EachHeldRoundAlertsItsLeavesOnceInTheOrderOfTheirLastChanges) {
    bind("level0", QStringLiteral("00kLevels/kLevel"));
    bind("volume", QStringLiteral("00kSystem/kVolume"));
    struct Round {
        std::vector<std::pair<short, int>> writes; // block, value
        std::vector<QString> alerted;
    };
    // In the first round volume is written first and third, level0 second, so level0 is alerted
    // before volume. The second round turns this round. The third writes volume alone: a leftover
    // record of level0 would show up as a second alert.
    const std::vector<Round> rounds = {
        {{{kSystem, 10}, {kLevels, 5}, {kSystem, 11}}, {QStringLiteral("level0"), QStringLiteral("volume")}},
        {{{kLevels, 6}, {kSystem, 12}, {kLevels, 7}}, {QStringLiteral("volume"), QStringLiteral("level0")}},
        {{{kSystem, 13}}, {QStringLiteral("volume")}},
    };
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        recorder.log.clear();
        ASSERT_EQ(api.MAPI_setUpdatesEnabled(false), S_OK);
        for (const auto& [block, value] : rounds[r].writes)
            api.MAPI_setIndParam(block, block == kSystem ? kVolume : kLevel, 0, value, 0,
                                 IMemAPI::EPostAction_Default);
        // Pending entries are counted per leaf, so three writes to two leaves give 2, the same
        // number as the alerts to come.
        EXPECT_EQ(api.pendingCount(), qsizetype(rounds[r].alerted.size())) << "round " << r;
        ASSERT_EQ(api.MAPI_setUpdatesEnabled(true), S_OK);
        drainEvents();
        ASSERT_EQ(recorder.log.size(), rounds[r].alerted.size()) << "round " << r;
        for (std::size_t i = 0; i < rounds[r].alerted.size(); ++i)
            EXPECT_EQ(recorder.log[i].first, rounds[r].alerted[i]) << "round " << r << ", alert " << i;
        EXPECT_EQ(api.pendingRecords(), 0) << "round " << r;
    }
}

// The serials that number a leaf's records run out and start over, in the middle
// of a held round or at its commit: each round still alerts every changed leaf
// once, in the order of their last changes, with its last value.
TEST_F(ModelServiceNotificationTest, HeldRoundsAlertTheSameWhereverTheSerialsStartOver) {
    bind("level0", QStringLiteral("00kLevels/kLevel"));
    bind("volume", QStringLiteral("00kSystem/kVolume"));
    // kOnline is alerted for each of its changes, so the rounds below write it at most once to
    // keep one alert per address.
    bind("online", QStringLiteral("00kEditorState/kOnline"));
    struct Write {
        short block;
        int value;
    };
    struct Round {
        std::vector<Write> writes;
        std::vector<std::pair<QString, int>> alerted;
    };
    // In the second round level0 is written first and third, online second and volume fourth,
    // which gives online with 2, level0 with 8 and volume with 12. The last round writes volume
    // three times around the others, so it moves from first to last and keeps 15.
    const std::vector<Round> rounds = {
        {{{kSystem, 10}, {kLevels, 5}, {kSystem, 11}, {kLevels, 6}},
         {{QStringLiteral("volume"), 11}, {QStringLiteral("level0"), 6}}},
        {{{kLevels, 7}, {kEditorState, 2}, {kLevels, 8}, {kSystem, 12}},
         {{QStringLiteral("online"), 2}, {QStringLiteral("level0"), 8}, {QStringLiteral("volume"), 12}}},
        {{{kLevels, 9}, {kLevels, 10}, {kLevels, 11}}, {{QStringLiteral("level0"), 11}}},
        {{{kSystem, 13}, {kEditorState, 0}, {kSystem, 14}, {kLevels, 12}, {kSystem, 15}},
         {{QStringLiteral("online"), 0}, {QStringLiteral("level0"), 12}, {QStringLiteral("volume"), 15}}},
    };
    const UINT32 limit = TestModelService::serialLimit();
    // Before the first round: from the start, and so close to the limit that the
    // serials start over at the first, second or third record or at a commit.
    const std::vector<UINT32> starts = {1, limit - 1, limit - 2, limit - 3, limit - 4, limit - 6};
    for (const UINT32 start : starts) {
        // Set between rounds, when the previous commit has emptied the queue. The rounds then run
        // on from this base without setting it again, so the later ones start from whatever the
        // earlier ones left.
        api.setPendingBase(start);
        for (std::size_t r = 0; r < rounds.size(); ++r) {
            recorder.log.clear();
            ASSERT_EQ(api.MAPI_setUpdatesEnabled(false), S_OK);
            for (const Write& write : rounds[r].writes) {
                // Picks the one parameter used for each block here; a block other than kSystem and
                // kLevels falls through to kOnline, so a new block in the rounds needs its own
                // case.
                const short parameter = write.block == kSystem   ? kVolume
                                        : write.block == kLevels ? kLevel
                                                                 : kOnline;
                api.MAPI_setIndParam(write.block, parameter, 0, write.value, 0, IMemAPI::EPostAction_Default);
            }
            EXPECT_EQ(api.pendingCount(), qsizetype(rounds[r].alerted.size())) << "start " << start << ", round " << r;
            ASSERT_EQ(api.MAPI_setUpdatesEnabled(true), S_OK);
            drainEvents();
            ASSERT_EQ(recorder.log.size(), rounds[r].alerted.size()) << "start " << start << ", round " << r;
            for (std::size_t i = 0; i < rounds[r].alerted.size(); ++i) {
                EXPECT_EQ(recorder.log[i].first, rounds[r].alerted[i].first)
                    << "start " << start << ", round " << r << ", alert " << i;
                EXPECT_EQ(recorder.log[i].second, rounds[r].alerted[i].second)
                    << "start " << start << ", round " << r << ", alert " << i;
            }
            // The base must be back below the limit after each commit, or the next round would
            // have no serials left to number its records.
            EXPECT_LT(api.pendingBase(), limit);
        }
    }
}

// A leaf changed while held and given an address before the commit is alerted
// under that address, once, even when it changed again after the registration.
TEST_F(ModelServiceNotificationTest, ALeafRegisteredWhileItsChangeIsHeldIsAlertedAtTheCommit) {
    ASSERT_EQ(api.MAPI_setUpdatesEnabled(false), S_OK);
    // levels[2] has an updater (its node does) but no address yet.
    model.levels.set(9, 2);
    // Gives the leaf its address while its change is already held. The commit must look the
    // address up then and not rely on what was known when the change came in.
    addAssistantMap(&api, "kLevels", "kLevel", kLevels, kLevel, 2, nodeOf(model.levels), 2);
    bind("level2", QStringLiteral("02kLevels/kLevel"));
    recorder.log.clear();
    model.levels.set(8, 2);
    // The changes before and after the registration, 9 and 8, belong to the same leaf and
    // therefore make one pending entry, with 8 as the value alerted.
    EXPECT_EQ(api.pendingCount(), 1);
    ASSERT_EQ(api.MAPI_setUpdatesEnabled(true), S_OK);
    drainEvents();
    ASSERT_EQ(recorder.log.size(), 1u);
    EXPECT_EQ(recorder.log[0].first, QStringLiteral("level2"));
    EXPECT_EQ(recorder.log[0].second, 8);
}

TEST_F(ModelServiceNotificationTest, AChangeOfAnUnregisteredLeafIsIgnored) {
    bind("level0", QStringLiteral("00kLevels/kLevel"));
    recorder.log.clear();
    // levels[2] has an updater (its node does) but no address.
    model.levels.set(9, 2);
    // The first write above took the direct path on this thread, this one the queued path. Neither
    // may leave a pending entry for a leaf without an address.
    onOtherThread([&] { model.levels.set(8, 2); });
    drainEvents();
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(api.pendingCount(), 0);
}

// Suspending differs from turning updates off: the alert is passed to the event loop at the time
// of the change, and no commit call is needed to release it. The loop delivers it once
// notifications are resumed.
TEST_F(ModelServiceNotificationTest, SuspendedChangeIsMarshalledAndDeliveredByTheEventLoop) {
    bind("volume", QStringLiteral("00kSystem/kVolume"));
    recorder.log.clear();
    api.MAPI_suspendNotifications(true);
    api.MAPI_setIndParam(kSystem, kVolume, 0, 50, 0, IMemAPI::EPostAction_Default);
    EXPECT_TRUE(recorder.log.empty());
    api.MAPI_suspendNotifications(false);
    ASSERT_TRUE(processEventsUntil([&] { return !recorder.log.empty(); }));
    EXPECT_EQ(recorder.log[0].second, 50);
}

// A commit while notifications are suspended marshals its alerts, in order, and
// the event loop delivers them; none arrives during the commit itself.
TEST_F(ModelServiceNotificationTest, AHeldCommitWhileSuspendedIsMarshalledInOrder) {
    ASSERT_NO_FATAL_FAILURE(bindLevelAndVolumeHeld());
    api.MAPI_setIndParam(kSystem, kVolume, 0, 31, 0, IMemAPI::EPostAction_Default);
    api.MAPI_setIndParam(kLevels, kLevel, 0, 32, 0, IMemAPI::EPostAction_Default);
    // Suspended only after the changes are held, so that the commit in the next call is what meets
    // the suspension. The alerts keep the commit's order, volume before level0, as each was
    // changed once in that order.
    api.MAPI_suspendNotifications(true);
    ASSERT_EQ(api.MAPI_setUpdatesEnabled(true), S_OK);
    EXPECT_TRUE(recorder.log.empty());
    api.MAPI_suspendNotifications(false);
    ASSERT_TRUE(processEventsUntil([&] { return recorder.log.size() >= 2; }));
    ASSERT_EQ(recorder.log.size(), 2u);
    EXPECT_EQ(recorder.log[0].first, QStringLiteral("volume"));
    EXPECT_EQ(recorder.log[0].second, 31);
    EXPECT_EQ(recorder.log[1].first, QStringLiteral("level0"));
    EXPECT_EQ(recorder.log[1].second, 32);
}

TEST_F(ModelServiceNotificationTest, ANotifierThatIsGoneIsNotNotified) {
    CSimpleNotifier_tollan* volume = bind("volume", QStringLiteral("00kSystem/kVolume"));
    // Destroys the notifier while its address stays registered, so the two writes below look for
    // observers at an address whose only bound one is gone. One write takes the direct path and
    // one the queued path; the model still has to take the last value.
    delete volume;
    recorder.log.clear();
    api.MAPI_setIndParam(kSystem, kVolume, 0, 21, 0, IMemAPI::EPostAction_Default);
    onOtherThread([&] { model.param8.set(22, 0); });
    drainEvents();
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(param8(0), 22);
}

TEST_F(ModelServiceNotificationTest, ClosingDownGivesNoAlertAndMakesNoTask) {
    // Has to be set before the first change: the test then asks whether either write, from this
    // thread or another, created the task.
    api.MAPI_closingDown(true);
    api.MAPI_setIndParam(kSystem, kVolume, 0, 1, 0, IMemAPI::EPostAction_Default);
    onOtherThread([&] { model.param8.set(2, 0); });
    drainEvents();
    EXPECT_EQ(api.taskCreated(), nullptr);
}

TEST_F(ModelServiceNotificationTest, ManyRequestsBeforeTheEventLoopRunLeadToOneCommit) {
    auto* companion = qobject_cast<ModelServiceQObject_tollan*>(api.MAPI_qself());
    ASSERT_NE(companion, nullptr);
    Counter requests;
    QObject::connect(companion, &ModelServiceQObject_tollan::updateRequest, &recorder,
                     [&] { ++requests.value; }, Qt::DirectConnection);
    onOtherThread([&] {
        // Five different channels, so the changes can't be merged into one leaf. The single
        // request comes from the first change; the later ones find it still outstanding and add no
        // more until the commit ran.
        for (int i = 0; i < 5; ++i)
            api.MAPI_setIndParam(kPartA, kPartVolume, i, 3, 0, IMemAPI::EPostAction_Default);
    });
    EXPECT_EQ(requests.count(), 1);
    // One pass of the event loop must empty the whole queue, as no further request was made for
    // the other four changes.
    drainEvents();
    EXPECT_EQ(api.pendingCount(), 0);
}

// ---- Without a companion ---------------------------------------------------------

class ModelServiceNoCompanionTest : public ModelServiceFixture {
protected:
    // Leaves the service without the object whose queued commit the tests above depend on.
    bool withCompanion() const override { return false; }
};

// No event loop would deliver them: enabled for later, they are delivered at once.
TEST_F(ModelServiceNoCompanionTest, UpdatesEnabledForLaterAlertAtOnceWithoutACompanion) {
    bind("volume", QStringLiteral("00kSystem/kVolume"));
    recorder.log.clear();
    ASSERT_EQ(api.MAPI_setUpdatesEnabled(false), S_OK);
    api.MAPI_setIndParam(kSystem, kVolume, 0, 21, 0, IMemAPI::EPostAction_Default);
    EXPECT_TRUE(recorder.log.empty());
    // The log is checked straight after this call, with no event processing, so the alert must
    // have come from within it.
    EXPECT_EQ(api.enableUpdatesDeferred(), S_OK);
    ASSERT_EQ(recorder.log.size(), 1u);
    EXPECT_EQ(recorder.log[0].second, 21);
    EXPECT_EQ(api.pendingCount(), 0);
}

TEST_F(ModelServiceNoCompanionTest, InformationNeedsTheCompanion) {
    EXPECT_EQ(api.MAPI_showInformation(nullptr), E_FAIL);
    EXPECT_EQ(api.MAPI_hideInformation(nullptr), E_FAIL);
}

TEST_F(ModelServiceNotificationTest, InformationSignalsCarryTheProxy) {
    auto* companion = qobject_cast<ModelServiceQObject_tollan*>(api.MAPI_qself());
    CSimpleNotifier_tollan* volume = bind("volume", QStringLiteral("00kSystem/kVolume"));
    std::vector<TMemProxy*> shown;
    std::vector<TMemProxy*> hidden;
    // No events are processed before the lists are compared, so the slots must have run inside the
    // two calls.
    QObject::connect(companion, &ModelServiceQObject_tollan::showInformation, &recorder,
                     [&](TMemProxy* proxy) { shown.push_back(proxy); });
    QObject::connect(companion, &ModelServiceQObject_tollan::hideInformation, &recorder,
                     [&](TMemProxy* proxy) { hidden.push_back(proxy); });
    // The signatures that string-based connections use.
    EXPECT_GE(companion->metaObject()->indexOfSignal("showInformation(TMemProxy*)"), 0);
    // indexOfSignal() gives -1 for an unknown signature. Renaming the signal or its parameter type
    // would break string-based connections at run time and not at compile time, which this check
    // catches.
    EXPECT_GE(companion->metaObject()->indexOfSignal("hideInformation(TMemProxy*)"), 0);
    EXPECT_EQ(api.MAPI_showInformation(volume), S_OK);
    EXPECT_EQ(api.MAPI_hideInformation(volume), S_OK);
    EXPECT_EQ(shown, std::vector<TMemProxy*>{volume});
    EXPECT_EQ(hidden, std::vector<TMemProxy*>{volume});
}

// ---- Companion ----------------------------------------------------------------------

TEST(ModelServiceQObjectTest, MetaObjectAndDocumentHooks) {
    // Built without an owner, so the hooks and the commit below have no service to turn to.
    ModelServiceQObject_tollan companion(nullptr);
    EXPECT_STREQ(companion.metaObject()->className(), "ModelServiceQObject");
    // Looks the interface up by its name, as qobject_cast does for interfaces; null would mean
    // that the meta object doesn't know it.
    EXPECT_NE(companion.qt_metacast("NS_Utilities::TDocuSaveLoad"), nullptr);
    EXPECT_EQ(companion.DSL_moduleName(), QStringLiteral("NEBLA-TOLLAN Editor"));
    EXPECT_EQ(companion.DSL_hostAppName(), QStringLiteral("NEBLA-TOLLAN Editor"));
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    EXPECT_EQ(companion.DSL_saveViaStream(out, 0), S_OK);
    EXPECT_TRUE(bytes.isEmpty());
    // Saving wrote no bytes, so loading gets an empty stream and must accept it without trying to
    // read a value.
    QDataStream in(&bytes, QIODevice::ReadOnly);
    EXPECT_EQ(companion.DSL_loadViaStream(in, 0), S_OK);
    // A commit without an owner does nothing.
    companion.updateCommit();
}

TEST(ModelServiceQObjectTest, MadeOnAnotherThreadItMovesToTheUserInterfaceThread) {
    ModelServiceQObject_tollan* made = nullptr;
    // The constructor runs on this other thread, and a QObject can be moved only from the thread
    // it belongs to. The move must therefore happen before that thread ends.
    std::thread other([&] { made = new ModelServiceQObject_tollan(nullptr); });
    // Joining also makes the pointer written by the other thread visible here.
    other.join();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->thread(), QCoreApplication::instance()->thread());
    delete made;
}

} // namespace
