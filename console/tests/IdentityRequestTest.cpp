// The heart-beat poll and the identity request against a scripted instrument:
// the poll's bytes and pace, the identity request and reply, the machine
// version, the wrong instrument and the time-outs.
#include "CompanionTestSupport.h"

#include "console/IdentityRequest.h"


#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

using companion_test::Bytes;
using companion_test::CompanionSuite;
using companion_test::runEventLoopFor;
using companion_test::SignalRecord;
using companion_test::waitUntil;

// Builds the fifteen bytes of a well-formed reply, with the arguments at indices 8, 9 and 10. It
// is returned by value, so a case can shorten, lengthen or alter its own copy.
Bytes identityReply(UINT8 model0, UINT8 model1, UINT8 version) {
    // F0 7E dd 06 02 43 ... : the bytes other than 1 and 8 to 10 are not looked at.
    Bytes reply = {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x43, 0x00, 0x41, model0, model1, version, 0x00, 0x00, 0x00, 0xF7};
    return reply;
}

// Byte 4 tells the two messages apart: 01 asks, 02 answers.
const Bytes kIdentityRequestBytes = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};

// The address 70 00 06 fills bytes 5 to 7. The device number shows only in byte 2, as 0x30 plus
// its low four bits.
TEST(ActiveSensePoll, IsAParameterRequestFor700006WithTheDeviceNumber) {
    struct Row {
        int device;
        UINT8 status;
    };
    // 16 and 0x1F are past the four bits there is room for. Only the low nibble counts: 0x1F gives
    // 0x0F and so 0x3F, while 16 wraps to 0x30, the same as device 0.
    for (Row row : {Row{0, 0x30}, Row{3, 0x33}, Row{15, 0x3F}, Row{16, 0x30}, Row{0x1F, 0x3F}}) {
        // Left unset on purpose: the comparison runs over all nine bytes, so buildPoll has to
        // write each of them.
        UINT8 poll[9];
        ActiveSenseRequest::buildPoll(row.device, poll);
        UINT8 const expected[9] = {0xF0, 0x43, row.status, 0x7F, 0x03, 0x70, 0x00, 0x06, 0xF7};
        EXPECT_EQ(std::memcmp(poll, expected, sizeof poll), 0) << row.device;
    }
}

class IdentityRequestTest : public CompanionSuite {
protected:
    // Counts exact matches only, so other messages the object has written do not disturb a count
    // of requests.
    std::size_t countOf(const Bytes& message) const {
        std::size_t n = 0;
        for (const Bytes& written : object().written())
            if (written == message) ++n;
        return n;
    }
};

TEST_F(IdentityRequestTest, ThePollGoesOutEveryIntervalWithTheDeviceNumberOfTheMoment) {
    Vorn_Timing::setTimeScale(0.1); // every 50 ms
    // Read after setTimeScale, because the result follows the scale: 500 ms times 0.1 is 50 ms.
    int const interval = Vorn_Timing::scaledInterval(ActiveSenseRequest::kPollIntervalMs);
    // Value 0 of the preferences is where the poll finds its device number; 3 becomes status byte
    // 0x33.
    object().prefs().setValue(0, 3);
    auto poll = std::make_unique<ActiveSenseRequest>(&object());
    // Nothing runs before the start: the owner starts it once the object is whole.
    EXPECT_FALSE(poll->isRunning());
    EXPECT_EQ(object().writtenCount(), 0u);
    poll->startPolling();
    EXPECT_TRUE(poll->isRunning());
    // A second start while running must change nothing. A second sender would show up below as two
    // polls closer together than one interval.
    poll->startPolling();
    ASSERT_TRUE(waitUntil([&] { return object().writtenCount() >= 3; }));
    object().prefs().setValue(0, 9);
    std::size_t const before = object().writtenCount();
    // Three more polls, not one: a poll already built with the old number may still be written
    // after the change, and the last one recorded has to carry 9.
    ASSERT_TRUE(waitUntil([&] { return object().writtenCount() >= before + 3; }));
    // The poll is destroyed before the records are read, so the messages and their times stop
    // growing and match index for index.
    poll.reset();

    std::vector<Bytes> const written = object().written();
    std::vector<qint64> const times = object().writeTimes();
    Bytes const device3 = {0xF0, 0x43, 0x33, 0x7F, 0x03, 0x70, 0x00, 0x06, 0xF7};
    Bytes const device9 = {0xF0, 0x43, 0x39, 0x7F, 0x03, 0x70, 0x00, 0x06, 0xF7};
    EXPECT_EQ(written.front(), device3);
    EXPECT_EQ(written.back(), device9);
    // Which poll is the first with the new number depends on timing, so each may be either of the
    // two; only the first and the last are fixed.
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_TRUE(written[i] == device3 || written[i] == device9) << i;
        // Never sooner than one interval after the one before.
        if (i > 0) {
            // Two milliseconds are allowed for rounding: at 50 ms a gap of 48 passes. There is no
            // upper limit, since a busy machine may delay a poll.
            EXPECT_GE(times[i] - times[i - 1], interval - 2) << i;
        }
    }
}

// With no preferences there is no device number to send, so the running poll has to skip its turn
// rather than make one up.
TEST_F(IdentityRequestTest, ThePollSendsNothingWithoutPreferences) {
    Vorn_Timing::setTimeScale(0.02); // every 10 ms
    object().setWithPrefs(false);
    auto poll = std::make_unique<ActiveSenseRequest>(&object());
    poll->startPolling();
    // Silence gives no event to wait for, so a fixed time is spent: ten intervals, 100 ms, in
    // which about ten polls would otherwise go out.
    runEventLoopFor(10 * Vorn_Timing::scaledInterval(ActiveSenseRequest::kPollIntervalMs));
    poll.reset();
    EXPECT_EQ(object().writtenCount(), 0u);
}

// Each restart begins the interval anew, so a poll restarted more often than once per interval
// never gets to send.
TEST_F(IdentityRequestTest, RestartingThePollPostponesIt) {
    Vorn_Timing::setTimeScale(0.2); // every 100 ms
    int const interval = Vorn_Timing::scaledInterval(ActiveSenseRequest::kPollIntervalMs);
    auto poll = std::make_unique<ActiveSenseRequest>(&object());
    poll->startPolling();
    std::atomic<bool> restarting{true};
    // The restarts come from a second thread, so restart() is also exercised against a poll that
    // is being used elsewhere. The flag is atomic because both threads touch it.
    std::thread restarter([&] {
        while (restarting.load()) {
            poll->restart();
            std::this_thread::yield();
        }
    });
    runEventLoopFor(3 * interval);
    restarting.store(false);
    // Joined before the poll can be destroyed, because the thread calls it through a reference.
    restarter.join();
    EXPECT_EQ(object().writtenCount(), 0u);
    // The restarts only put the poll off. Once they stop, a full interval passes undisturbed and
    // it sends again.
    EXPECT_TRUE(waitUntil([&] { return object().writtenCount() >= 1; }));
}

// Destroying the poll straight after its start catches it before it has settled into its wait; the
// end must be noticed there as well.
TEST_F(IdentityRequestTest, ADestroyedPollDoesNotHangEvenRightAfterItsStart) {
    // Every other one never started.
    for (int i = 0; i < 20; ++i) {
        auto poll = std::make_unique<ActiveSenseRequest>(&object());
        if (i % 2 == 0) poll->startPolling();
        poll.reset();
    }
    // Reaching this line is the whole result, since a hang would never get here.
    SUCCEED();
}

TEST_F(IdentityRequestTest, TheRequestIsTheUniversalIdentityRequest) {
    CIdentityRequest request(&object());
    // -1 stands for a version not known yet; 0 is a real version.
    EXPECT_EQ(request.machineVersion(), -1);
    EXPECT_FALSE(request.isWaitingForReply());
    request.sendIdentityRequest();
    EXPECT_TRUE(request.isWaitingForReply());
    EXPECT_TRUE(request.identityTimer()->isRunning());
    // Running and active are separate states: a timer can be running without counting down, as
    // after a reply has been taken.
    EXPECT_TRUE(request.identityTimer()->isTimerActive());
    // Unscaled waits in milliseconds, 5000 for the identity reply and 3000 for the heart-beat. At
    // a time scale of 0.01 they become 50 and 30.
    EXPECT_EQ(request.identityTimer()->interval(), 5000);
    EXPECT_EQ(request.activeSenseTimer()->interval(), 3000);
    EXPECT_EQ(object().written(), std::vector<Bytes>({kIdentityRequestBytes}));
}

TEST_F(IdentityRequestTest, RepliesAreTakenOnlyWhenAwaitedAndOfThisInstrument) {
    struct Row {
        const char* name;
        bool requested;
        Bytes reply;
        // The return value of receiveIdentityReply. A wrong instrument also gives false, although
        // its reply is recognised and reported.
        bool taken;
        int version;   // reported, or -1
        bool incorrect; // emitIncorrectHardware
    };
    // The three altered replies keep the right model, so only the length or byte 1 can be the
    // reason for refusing them.
    Bytes shortReply = identityReply(0x39, 0x06, 0);
    shortReply.pop_back();
    Bytes longReply = identityReply(0x39, 0x06, 0);
    longReply.push_back(0xF7);
    Bytes notUniversal = identityReply(0x39, 0x06, 0);
    notUniversal[1] = 0x7F;
    std::vector<Row> const rows = {
        {"version 0", true, identityReply(0x39, 0x06, 0), true, 0, false},
        {"version 1", true, identityReply(0x39, 0x06, 1), true, 1, false},
        {"other model", true, identityReply(0x39, 0x07, 0), false, -1, true},
        {"other family", true, identityReply(0x41, 0x06, 0), false, -1, true},
        {"nothing asked", false, identityReply(0x39, 0x06, 0), false, -1, false},
        {"14 bytes", true, shortReply, false, -1, false},
        {"16 bytes", true, longReply, false, -1, false},
        {"not universal", true, notUniversal, false, -1, false},
    };
    for (const Row& row : rows) {
        // A fresh request for each row, so neither a version nor a waiting state carries over from
        // the row before.
        CIdentityRequest request(&object());
        SignalRecord<int> version(&request, &CIdentityRequest::emitMachineVersion);
        SignalRecord<> incorrect(&request, &CIdentityRequest::emitIncorrectHardware);
        if (row.requested) request.sendIdentityRequest();
        EXPECT_EQ(request.receiveIdentityReply(int(row.reply.size()), row.reply.data()), row.taken) << row.name;
        if (row.version >= 0) {
            ASSERT_EQ(version.count(), 1) << row.name;
            EXPECT_EQ(std::get<0>(version.at(0)), row.version) << row.name;
            EXPECT_EQ(request.machineVersion(), row.version) << row.name;
            // Taking the reply must also stop the countdown, or a repeat and a time-out would
            // follow an answered request.
            EXPECT_FALSE(request.identityTimer()->isTimerActive()) << row.name;
        } else {
            EXPECT_EQ(version.count(), 0) << row.name;
            EXPECT_EQ(request.machineVersion(), -1) << row.name;
        }
        EXPECT_EQ(incorrect.count(), row.incorrect ? 1 : 0) << row.name;
        // A reply is taken once: the same bytes again are not.
        EXPECT_FALSE(request.receiveIdentityReply(int(row.reply.size()), row.reply.data())) << row.name;
        EXPECT_EQ(version.count(), row.version >= 0 ? 1 : 0) << row.name;
    }
    // A null pointer with the right length is refused and does not use up the request, which goes
    // on waiting for a real reply.
    CIdentityRequest request(&object());
    request.sendIdentityRequest();
    EXPECT_FALSE(request.receiveIdentityReply(15, nullptr));
    EXPECT_TRUE(request.isWaitingForReply());
}

TEST_F(IdentityRequestTest, TwoUnansweredRequestsEndInATimeOut) {
    Vorn_Timing::setTimeScale(0.01); // 50 ms
    int const wait = Vorn_Timing::scaledInterval(CIdentityRequest::kIdentityWaitMs);
    CIdentityRequest request(&object());
    SignalRecord<Bulk::Error> error(&request, &CIdentityRequest::emitTimeOutErr);
    request.sendIdentityRequest();
    ASSERT_TRUE(waitUntil([&] { return error.count() > 0; }));
    // Sent twice; then the error, about two to four waits after the first request.
    EXPECT_EQ(countOf(kIdentityRequestBytes), 2u);
    std::vector<qint64> const times = object().writeTimes();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GE(times[1] - times[0], wait - 2);
    // The error needs a second full wait after the repeat: with waits of 50 ms it comes no sooner
    // than 96 ms after the first request, slack included.
    EXPECT_GE(object().elapsed() - times[0], 2 * wait - 4);
    EXPECT_EQ(std::get<0>(error.at(0)), Bulk::kErrorTimeOut);
    EXPECT_FALSE(request.isWaitingForReply());
    // Nothing more follows.
    runEventLoopFor(4 * wait);
    EXPECT_EQ(error.count(), 1);
    EXPECT_EQ(countOf(kIdentityRequestBytes), 2u);
}

TEST_F(IdentityRequestTest, AReplyToTheRepeatedRequestIsTakenAndNoTimeOutFollows) {
    Vorn_Timing::setTimeScale(0.01); // 50 ms
    int const wait = Vorn_Timing::scaledInterval(CIdentityRequest::kIdentityWaitMs);
    CIdentityRequest request(&object());
    SignalRecord<Bulk::Error> error(&request, &CIdentityRequest::emitTimeOutErr);
    SignalRecord<int> version(&request, &CIdentityRequest::emitMachineVersion);
    request.sendIdentityRequest();
    // From here about one wait, 50 ms, is left before the error would come, and the reply has to
    // arrive within it.
    ASSERT_TRUE(waitUntil([&] { return countOf(kIdentityRequestBytes) == 2; }));
    Bytes const reply = identityReply(0x39, 0x06, 0);
    // The main-stage receive thread offers it.
    std::thread receiver([&] { EXPECT_TRUE(request.receiveIdentityReply(int(reply.size()), reply.data())); });
    receiver.join();
    // Waited for rather than checked at once, so that a signal delivered through the event loop is
    // counted too.
    ASSERT_TRUE(waitUntil([&] { return version.count() == 1; }));
    runEventLoopFor(4 * wait);
    EXPECT_EQ(error.count(), 0);
    // A time-out still queued when the reply came reports nothing.
    QMetaObject::invokeMethod(&request, "timeOutErr", Qt::DirectConnection);
    // A direct call runs in this thread before it returns, so the count can be checked without
    // waiting.
    EXPECT_EQ(error.count(), 0);
    EXPECT_EQ(countOf(kIdentityRequestBytes), 2u);
}

TEST_F(IdentityRequestTest, TheActiveSensePhaseNeedsTheCompanionAndEndsWithAHeartBeatReply) {
    {
        // The object's companion is not the editor's: no phase.
        object().installCompanion(nullptr);
        // The timer starts in this case too; only the phase depends on the companion.
        CIdentityRequest request(&object());
        request.startActiveSense();
        EXPECT_FALSE(request.isActiveSensePhase());
        EXPECT_TRUE(request.activeSenseTimer()->isRunning());
        EXPECT_TRUE(request.activeSenseTimer()->isTimerActive());
        // The first half puts back what it replaced before the second installs a companion of its
        // own.
        object().restoreCompanion();
    }
    VornQObject_tollan companion(&object());
    object().installCompanion(&companion);
    CIdentityRequest request(&object());
    request.startActiveSense();
    EXPECT_TRUE(request.isActiveSensePhase());
    EXPECT_TRUE(object().written().empty());
    // The pre-stage saw a heart-beat reply.
    std::thread preStage([&] { request.restartIdentity(); });
    // restartIdentity does its work in the calling thread, so after the join its effects can be
    // checked without waiting.
    preStage.join();
    EXPECT_FALSE(request.isActiveSensePhase());
    EXPECT_FALSE(request.activeSenseTimer()->isTimerActive());
    EXPECT_TRUE(request.isWaitingForReply());
    // Ending the phase sends the identity request, exactly once, and the wait for the identity
    // reply takes over.
    EXPECT_EQ(object().written(), std::vector<Bytes>({kIdentityRequestBytes}));
    // Taken out while the local companion still exists, so the object is not left pointing at a
    // destroyed one.
    object().restoreCompanion();
}

TEST_F(IdentityRequestTest, NoHeartBeatReplyInTwoWaitsEndsInATimeOut) {
    Vorn_Timing::setTimeScale(0.01); // 30 ms
    int const wait = Vorn_Timing::scaledInterval(CIdentityRequest::kActiveSenseWaitMs);
    VornQObject_tollan companion(&object());
    object().installCompanion(&companion);
    CIdentityRequest request(&object());
    SignalRecord<Bulk::Error> error(&request, &CIdentityRequest::emitTimeOutErr);
    // The phase writes nothing, so there is no write time to measure from. The clock starts before
    // the phase, which can only make the measured time longer.
    QElapsedTimer clock;
    clock.start();
    request.startActiveSense();
    ASSERT_TRUE(waitUntil([&] { return error.count() > 0; }));
    // Two waits of 30 ms, less 4 ms of slack: the error may not come before 56 ms.
    EXPECT_GE(clock.elapsed(), 2 * wait - 4);
    EXPECT_EQ(std::get<0>(error.at(0)), Bulk::kErrorTimeOut);
    EXPECT_FALSE(request.isActiveSensePhase());
    runEventLoopFor(4 * wait);
    EXPECT_EQ(error.count(), 1);
    // The phase alone sends nothing.
    EXPECT_TRUE(object().written().empty());
    object().restoreCompanion();
}

} // namespace
