// The standard layer of the parameter memory: fixed answers, locks,
// suspension, closing down, the observer registry, host and editor
// associations, the blink timer and the text of result codes.
#include "framework/memapi/StdIMemAPI.h"
#include "framework/memapi/ApiMutexScope.h"

#include "ProxyReceiver.h"
#include "TestMemAPI.h"
#include "framework/memapi/MemAPIGuards.h"
#include "framework/memapi/ObserverProxy.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QIODevice>
#include <QMdiArea>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using tollan_test::ProxyReceiver;
using tollan_test::TestMemAPI;

// Tests call through `api`, the plain interface, and use `memory` for what the test class adds,
// such as `registrySize`. TearDown also runs after tests that have already terminated the memory,
// so `terminate` must bear a second call.
class StdIMemAPITest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(memory.initialize(), S_OK); }
    void TearDown() override { memory.terminate(); }

    TestMemAPI memory;
    IMemAPI& api = memory;
};

// Answered by another thread, so the recursive mutex's owner does not count.
HRESULT tryLockElsewhere(const IMemAPI& api) {
    // Neither S_OK nor E_FAIL, so an answer that was never set would show.
    HRESULT answer = 0x7777;
    std::thread other([&] {
        // The thread that took the mutex has to give it back, and only if it got it; an unlock
        // after a failed try would be an error.
        answer = api.MAPI_tryLock();
        if (answer == S_OK)
            api.MAPI_lock(false);
    });
    // The answer is written by the other thread, so it may be read only after the join.
    other.join();
    return answer;
}

// ---- Fixed answers ------------------------------------------------------------------

struct DefaultCase {
    const char* name;
    // A std::function and not a plain function pointer, because one of the calls captures the
    // editor id.
    std::function<SINT32(IMemAPI&)> call;
    SINT32 expected;
};

TEST_F(StdIMemAPITest, FixedAnswersOfTheOperationsLeftToOtherLayers) {
    const QUuid editor = QUuid::createUuid();
    // The rows run in order on one memory with no reset between them. That works because the calls
    // leave alone the states asked for at the end; MAPI_closingDown in particular is called with
    // false, which asks without setting.
    const DefaultCase cases[] = {
        {"stringList", [](IMemAPI& a) { return a.MAPI_stringList(0, nullptr); }, E_NOTIMPL},
        {"forceRecursiveUpdate", [](IMemAPI& a) { return a.MAPI_forceRecursiveUpdate(nullptr); }, E_NOTIMPL},
        {"registerWindowControl",
         [&](IMemAPI& a) { return a.MAPI_registerWindowControl("w", editor, 0); }, E_NOTIMPL},
        {"sendWindowControl", [](IMemAPI& a) { return a.MAPI_sendWindowControl("w", 1); }, E_NOTIMPL},
        {"performUndoRedo", [](IMemAPI& a) { return a.MAPI_performUndoRedo(true); }, E_NOTIMPL},
        {"save4undo", [](IMemAPI& a) { return a.MAPI_save4undo(nullptr); }, E_NOTIMPL},
        {"pushUndoObject", [](IMemAPI& a) { return a.MAPI_pushUndoObject(nullptr); }, E_NOTIMPL},
        {"flushUndoBuffers", [](IMemAPI& a) { return a.MAPI_flushUndoBuffers(); }, E_NOTIMPL},
        {"recallFeatureSet",
         [](IMemAPI& a) { return a.MAPI_recallFeatureSet(nullptr, nullptr, nullptr, nullptr, nullptr); },
         E_NOTIMPL},
        {"saveIStream", [](IMemAPI& a) { return a.MAPI_saveIStream(nullptr); }, E_NOTIMPL},
        {"loadIStream", [](IMemAPI& a) { return a.MAPI_loadIStream(nullptr); }, E_NOTIMPL},
        {"setZR408FromInpatch", [](IMemAPI& a) { return a.MAPI_setZR408FromInpatch(1, 2, 3, 4); }, E_NOTIMPL},
        {"reqMeterData", [](IMemAPI& a) { return a.MAPI_reqMeterData(true, nullptr, 0, 0, 0); }, E_NOTIMPL},
        {"reqTimeCodeCounter", [](IMemAPI& a) { return a.MAPI_reqTimeCodeCounter(true, nullptr); }, E_NOTIMPL},
        {"showInformation", [](IMemAPI& a) { return a.MAPI_showInformation(nullptr); }, E_NOTIMPL},
        {"hideInformation", [](IMemAPI& a) { return a.MAPI_hideInformation(nullptr); }, E_NOTIMPL},
        {"fullsnap", [](IMemAPI& a) { return a.MAPI_fullsnap(nullptr, false, 0, nullptr, nullptr); }, E_FAIL},
        {"serviceFrequentTasks", [](IMemAPI& a) { return a.MAPI_serviceFrequentTasks(); }, S_OK},
        {"setPortsFromPreferences", [](IMemAPI& a) { return a.MAPI_setPortsFromPreferences(); }, S_OK},
        {"proxiesNeeded", [](IMemAPI& a) { return a.MAPI_proxiesNeeded(); }, 1},
        {"guideMode", [](IMemAPI& a) { return a.MAPI_guideMode(); }, 0},
        {"knobMode", [](IMemAPI& a) { return a.MAPI_knobMode(); }, 0},
        {"sliderMode", [](IMemAPI& a) { return a.MAPI_sliderMode(); }, 1},
        {"online after initialize", [](IMemAPI& a) { return static_cast<SINT32>(a.MAPI_online()); }, 1},
        {"ignoreIntermediateChanges", [](IMemAPI& a) { return a.MAPI_ignoreIntermediateChanges(); }, E_FAIL},
        {"closingDown after initialize", [](IMemAPI& a) { return a.MAPI_closingDown(false); }, E_FAIL},
        {"suspended after initialize", [](IMemAPI& a) { return a.MAPI_suspended(); }, E_FAIL},
    };
    for (const DefaultCase& row : cases)
        EXPECT_EQ(row.call(api), row.expected) << row.name;
}

TEST_F(StdIMemAPITest, HostNotificationAnswersOne) {
    // A plain char array need not be aligned for the message type, and a reference to that type is
    // formed from it below.
    alignas(8) unsigned char message[32] = {};
    EXPECT_EQ(api.MAPI_MPNotify(*reinterpret_cast<const tagMPMSG*>(message)), 1);
}

TEST_F(StdIMemAPITest, DocumentStreamsAreRefused) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The same stream serves both calls, since neither is expected to use it. The empty array
    // shows that a refused save leaves no partial document behind.
    EXPECT_EQ(api.MAPI_saveViaStream(stream), E_FAIL);
    EXPECT_EQ(api.MAPI_loadViaStream(stream), E_FAIL);
    EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(StdIMemAPITest, PointerAnswersAreNullWithNotImplemented) {
    // Set back to 0 before each call, so that E_NOTIMPL must come from that call and not from the
    // one before.
    SINT32 result = 0;
    bool flag = false;
    IMemAPI::TSingleBaseAddress address{5, 6, 7};
    // A returned 0 could also be a real value, so the result code is the only sign that nothing
    // was supplied.
    EXPECT_EQ(api.MAPI_getZR408FromInpatch(1, 2, 3, &flag, &address, &result), 0);
    EXPECT_EQ(result, E_NOTIMPL);
    result = 0;
    int size = 0;
    EXPECT_EQ(api.MAPI_meterTable(0, size, &result), nullptr);
    EXPECT_EQ(result, E_NOTIMPL);
    result = 0;
    EXPECT_EQ(api.MAPI_fsNotifier(&result), nullptr);
    EXPECT_EQ(result, E_NOTIMPL);
}

TEST_F(StdIMemAPITest, EditStateIsNotSuppliedButOutputsAreSet) {
    // Both start false, so the true values must come from the call. A caller that ignores E_FAIL
    // therefore still treats the parameter as visible and enabled.
    bool visible = false;
    bool enabled = false;
    EXPECT_EQ(api.MAPI_getIndParamEditState(1, 2, 3, visible, enabled), E_FAIL);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(enabled);
}

TEST_F(StdIMemAPITest, ReadFromPortForwardsToReadWithoutThePort) {
    const unsigned char bytes[] = {0x43, 0x10};
    // The port is dropped, and the answer of the plain read comes back unchanged. The two flags
    // differ so that a swap would show, and the data is compared by address, so the bytes must be
    // handed on without a copy.
    EXPECT_EQ(api.MAPI_readMIDIFromPort(1, bytes, 2, true, false), 0x1234);
    ASSERT_EQ(memory.reads.size(), 1u);
    EXPECT_EQ(memory.reads[0].data, bytes);
    EXPECT_EQ(memory.reads[0].length, 2);
    EXPECT_TRUE(memory.reads[0].first);
    EXPECT_FALSE(memory.reads[0].second);
}

// ---- Error text ---------------------------------------------------------------------

TEST_F(StdIMemAPITest, ErrorCodesAreWrittenAsTheir32Bits) {
    // Negative codes are shown as unsigned 32-bit numbers, so -1 gives ffffffff. Digits are lower
    // case without leading zeros: 0x1F gives 0x1f.
    const struct {
        SINT32 code;
        const char* text;
    } cases[] = {
        {static_cast<SINT32>(0x80000008u), "error code:0x80000008"},
        {static_cast<SINT32>(0x80000001u), "error code:0x80000001"},
        {0x1F, "error code:0x1f"},
        {0, "error code:0x0"},
        {-1, "error code:0xffffffff"},
        {0x7FFFFFFF, "error code:0x7fffffff"},
    };
    for (const auto& row : cases) {
        QString text;
        EXPECT_EQ(api.MAPI_translateErrorCode(row.code, &text), S_OK);
        EXPECT_EQ(text, QString::fromLatin1(row.text));
    }
    EXPECT_EQ(api.MAPI_translateErrorCode(0x1F, nullptr), E_FAIL);
}

// ---- Locks, suspension, closing down --------------------------------------------

TEST_F(StdIMemAPITest, LockIsRecursiveAndHeldAgainstOtherThreads) {
    EXPECT_EQ(tryLockElsewhere(api), S_OK);
    ASSERT_EQ(api.MAPI_lock(true), S_OK);
    ASSERT_EQ(api.MAPI_lock(true), S_OK);
    // A successful try counts as a full hold, so there are now three and each needs its own
    // release.
    EXPECT_EQ(api.MAPI_tryLock(), S_OK) << "the owner may take it again";
    api.MAPI_lock(false);
    // Two of the three holds are left at this point, then one, and only after the last release can
    // the other thread get in.
    EXPECT_EQ(tryLockElsewhere(api), E_FAIL);
    api.MAPI_lock(false);
    EXPECT_EQ(tryLockElsewhere(api), E_FAIL) << "one level is still held";
    api.MAPI_lock(false);
    EXPECT_EQ(tryLockElsewhere(api), S_OK);
}

// A wait for work another thread does under the lock lets go of every hold
// this thread has on it: its MAPI_lock holds and its scopes' (a scope of
// another mutex, taken first, stays held), and takes them all back at its end.
TEST_F(StdIMemAPITest, OwnLocksReleasedLetsGoOfLockAndScopeHoldsAlike) {
    std::recursive_mutex other;
    // Taken before the API mutex, as every lock that is held over a wait must be.
    ApiMutexScope outer(&other);
    ASSERT_EQ(api.MAPI_lock(true), S_OK);
    {
        // Together with the MAPI_lock above these make three holds on the interface mutex. All
        // three must go for the wait, since a recursive mutex with one level left still shuts
        // other threads out.
        ApiMutexScope scope(memory.apiMutex());
        ApiMutexScope again(memory.apiMutex());
        {
            TOwnLocksReleased released(memory);
            EXPECT_EQ(tryLockElsewhere(api), S_OK);
            // The record of this thread's scopes has to agree with the mutex, which the other
            // thread has just been able to take.
            EXPECT_FALSE(ApiMutexScope::heldHere(memory.apiMutex()));
            bool otherFree = true;
            // Tried from another thread, because its owner could always take a recursive mutex
            // again and the answer would say nothing.
            std::thread([&] {
                otherFree = other.try_lock();
                if (otherFree) other.unlock();
            }).join();
            EXPECT_FALSE(otherFree);
            {
                // A scope opened meanwhile takes the mutex for itself.
                ApiMutexScope inside(memory.apiMutex());
                EXPECT_EQ(tryLockElsewhere(api), E_FAIL);
            }
            EXPECT_EQ(tryLockElsewhere(api), S_OK);
        }
        EXPECT_EQ(tryLockElsewhere(api), E_FAIL);
        EXPECT_TRUE(ApiMutexScope::heldHere(memory.apiMutex()));
    }
    // Both scopes are gone, so one release now frees the mutex; a lost or doubled hold would show
    // in this check or the next.
    EXPECT_EQ(tryLockElsewhere(api), E_FAIL) << "the MAPI_lock hold is back";
    api.MAPI_lock(false);
    EXPECT_EQ(tryLockElsewhere(api), S_OK);
}

TEST_F(StdIMemAPITest, LockerGuardBalancesOnEveryPath) {
    {
        // The guard takes one level and gives it back when it leaves the scope, so code between
        // may return early without leaving the mutex held.
        TMemAPILocker hold(api);
        EXPECT_TRUE(hold.locked());
        EXPECT_EQ(tryLockElsewhere(api), E_FAIL);
    }
    EXPECT_EQ(tryLockElsewhere(api), S_OK);
}

TEST(StdIMemAPILifeCycle, LockWithoutMutexIsRefused) {
    // Made here and not by a fixture, because the state before `initialize` is part of the test:
    // the mutex exists only from `initialize` to `terminate`.
    TestMemAPI memory;
    EXPECT_EQ(memory.MAPI_lock(true), E_FAIL);
    EXPECT_EQ(memory.MAPI_tryLock(), E_FAIL);
    // This guard got no lock and must remember that. It outlives both `initialize` and `terminate`
    // below, and its destructor must not release a level it never took.
    TMemAPILocker hold(memory);
    EXPECT_FALSE(hold.locked());
    ASSERT_EQ(memory.initialize(), S_OK);
    EXPECT_EQ(memory.MAPI_lock(true), S_OK);
    memory.MAPI_lock(false);
    memory.terminate();
    EXPECT_EQ(memory.MAPI_lock(true), E_FAIL);
}

TEST_F(StdIMemAPITest, SuspensionCountsWithoutFloor) {
    EXPECT_EQ(api.MAPI_suspendNotifications(true), S_OK);
    EXPECT_EQ(api.MAPI_suspended(), S_OK);
    EXPECT_EQ(api.MAPI_blocked(), S_OK);
    // The count goes from 1 through 0 and -1 to -2. Notifications are suspended only while it is
    // above zero, so surplus releases have to be made up first: from -2, it would take three
    // further calls with true to suspend again.
    api.MAPI_suspendNotifications(false);
    api.MAPI_suspendNotifications(false);
    api.MAPI_suspendNotifications(false);
    EXPECT_EQ(memory.suspensionCount(), -2);
    EXPECT_EQ(api.MAPI_suspended(), E_FAIL);
    EXPECT_EQ(api.MAPI_blocked(), E_FAIL);
    api.MAPI_suspendNotifications(true);
    api.MAPI_suspendNotifications(true);
    EXPECT_EQ(api.MAPI_suspended(), E_FAIL) << "count back at 0";
    {
        // The guard raises the count from 0 to 1 and lowers it again at the end of its scope.
        TMemAPISuspender suspend(api);
        EXPECT_EQ(api.MAPI_suspended(), S_OK);
    }
    EXPECT_EQ(memory.suspensionCount(), 0);
}

TEST_F(StdIMemAPITest, ClosingDownStaysSetUntilInitialize) {
    EXPECT_EQ(api.MAPI_closingDown(false), E_FAIL);
    // True sets the flag, while false merely asks and cannot clear it. The way back is through
    // `terminate` and `initialize`.
    EXPECT_EQ(api.MAPI_closingDown(true), S_OK);
    EXPECT_EQ(api.MAPI_closingDown(false), S_OK);
    api.terminate();
    ASSERT_EQ(api.initialize(), S_OK);
    EXPECT_EQ(api.MAPI_closingDown(false), E_FAIL);
}

TEST_F(StdIMemAPITest, FlagsAndOnlineState) {
    EXPECT_EQ(api.MAPI_setIgnoreIntermediateChanges(true), S_OK);
    EXPECT_EQ(api.MAPI_ignoreIntermediateChanges(), S_OK);
    api.MAPI_setIgnoreIntermediateChanges(false);
    EXPECT_EQ(api.MAPI_ignoreIntermediateChanges(), E_FAIL);
    EXPECT_EQ(api.MAPI_setOnline(0), S_OK);
    EXPECT_EQ(api.MAPI_online(), 0u);
    // The online state is kept as a whole 32-bit number and not reduced to 0 or 1, so callers
    // should test for zero instead of comparing with 1.
    api.MAPI_setOnline(0xFFFFFFFEu);
    EXPECT_EQ(api.MAPI_online(), 0xFFFFFFFEu);
    // Leaves the flag and a suspension set on purpose: after the restart both must be gone and the
    // online state must be 1 again.
    api.MAPI_setIgnoreIntermediateChanges(true);
    api.MAPI_suspendNotifications(true);
    api.terminate();
    ASSERT_EQ(api.initialize(), S_OK);
    EXPECT_EQ(api.MAPI_online(), 1u);
    EXPECT_EQ(api.MAPI_ignoreIntermediateChanges(), E_FAIL);
    EXPECT_EQ(api.MAPI_suspended(), E_FAIL);
}

// ---- Observer registry --------------------------------------------------------------

TEST_F(StdIMemAPITest, UnknownKeyFindsNothingAndReportsSuccess) {
    // A start value other than S_OK, so the call has to write the result. A missing observer is no
    // error; only the null pointer tells of it.
    SINT32 result = 0x55;
    EXPECT_EQ(api.MAPI_findObserver(42, &result), nullptr);
    EXPECT_EQ(result, S_OK);
}

TEST_F(StdIMemAPITest, RegistrationCreatesOneObserverPerKey) {
    // A null proxy is allowed: the key gets its observer, and no one is connected to it.
    ASSERT_EQ(api.MAPI_registerObserver(nullptr, 10, nullptr), S_OK);
    TObserverProxy* first = api.MAPI_findObserver(10, nullptr);
    ASSERT_NE(first, nullptr);
    // Without a Qt parent the observer has no other owner, so the registry is responsible for
    // deleting it.
    EXPECT_EQ(first->parent(), nullptr);

    // A given observer is ignored once the key has one; it stays the caller's.
    TObserverProxy ignored;
    EXPECT_EQ(api.MAPI_registerObserver(nullptr, 10, &ignored), S_OK);
    EXPECT_EQ(api.MAPI_findObserver(10, nullptr), first);

    // Ownership passes to the registry when the key is new, which is why this observer is not
    // deleted here, unlike the local one above that was turned away.
    auto* given = new TObserverProxy();
    EXPECT_EQ(api.MAPI_registerObserver(nullptr, 11, given), S_OK);
    EXPECT_EQ(api.MAPI_findObserver(11, nullptr), given);
    EXPECT_EQ(memory.registrySize(), 2);
}

TEST_F(StdIMemAPITest, RegisteredProxiesReceiveEveryActivation) {
    ProxyReceiver receiver;
    // The registry is handed only the proxy side of an object that is also a QObject, and has to
    // find the Qt side itself in order to connect it.
    TMemProxyBasic_tollan* proxy = &receiver;

    ASSERT_EQ(api.MAPI_registerObserver(proxy, 7, nullptr), S_OK);
    // With null data the activation still reaches `process`, as -1 for the word and 0 for both the
    // operation and the extra value.
    api.MAPI_findObserver(7, nullptr)->activate(nullptr);
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(receiver.lastWord, -1);
    EXPECT_EQ(receiver.lastOperation, 0);
    EXPECT_EQ(receiver.lastExtra, 0u);

    // Each registration adds a connection.
    ASSERT_EQ(api.MAPI_registerObserver(proxy, 7, nullptr), S_OK);
    api.MAPI_findObserver(7, nullptr)->activate(nullptr);
    // One call from the first activation and two from the second, as the proxy is now connected
    // twice.
    EXPECT_EQ(receiver.calls, 3);
}

TEST_F(StdIMemAPITest, UnregisteringKeepsTheObserverForReuse) {
    ProxyReceiver first;
    ProxyReceiver second;
    TMemProxyBasic_tollan* firstProxy = &first;
    TMemProxyBasic_tollan* secondProxy = &second;

    api.MAPI_registerObserver(firstProxy, 99, nullptr);
    TObserverProxy* observer = api.MAPI_findObserver(99, nullptr);
    EXPECT_EQ(api.MAPI_unregisterObserver(firstProxy, 99), S_OK);
    // The observer outlives its last proxy, so a pointer to it obtained earlier stays usable and a
    // later registration finds the same one.
    EXPECT_EQ(api.MAPI_findObserver(99, nullptr), observer);
    observer->activate(nullptr);
    EXPECT_EQ(first.calls, 0);

    api.MAPI_registerObserver(secondProxy, 99, nullptr);
    EXPECT_EQ(api.MAPI_findObserver(99, nullptr), observer);
    observer->activate(nullptr);
    // The reused observer must not have kept the connection of the proxy that was cut, or its
    // count would rise here.
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);

    // Unknown keys and null proxies are accepted quietly.
    EXPECT_EQ(api.MAPI_unregisterObserver(secondProxy, 12345), S_OK);
    EXPECT_EQ(api.MAPI_unregisterObserver(nullptr, 99), S_OK);
    EXPECT_EQ(api.MAPI_findObserver(99, nullptr), observer);
}

// A proxy whose process() is a plain override, no slot, as the proxies'
// interface has it.
class PlainQtProxy : public QObject, public TMemProxyBasic_tollan {
public:
    // The class declares no slot of its own for this, so a connection by slot name could not find
    // it; the call has to go through the virtual function.
    void process(const Q_UINT8*, int operation, Q_UINT32 extra) override {
        ++calls;
        lastOperation = operation;
        lastExtra = extra;
    }
    int calls = 0;
    int lastOperation = -1;
    Q_UINT32 lastExtra = 0;
};

// A proxy class that overrides a receiver's process(): the override is called.
class DerivedReceiver : public ProxyReceiver {
    Q_OBJECT

public:
    int ownCalls = 0;

public slots:
    // Passing the call on raises both counters, so equal counts mean that each delivery entered
    // through this override and none went straight to the base. Since Q_OBJECT stands in a source
    // file here, the generated moc code is included at the end of the file.
    void process(const Q_UINT8* data, int operation, Q_UINT32 extra) override {
        ++ownCalls;
        ProxyReceiver::process(data, operation, extra);
    }
};

TEST_F(StdIMemAPITest, ProxiesOfSeveralClassesAreConnectedAndCutEachOnItsOwn) {
    ProxyReceiver plain;
    PlainQtProxy noSlot;
    DerivedReceiver derived;
    TMemProxyBasic_tollan* proxies[3] = {&plain, &noSlot, &derived};
    const auto counts = [&] { return std::vector<int>{plain.calls, noSlot.calls, derived.calls}; };
    const auto activate = [&] { api.MAPI_findObserver(21, nullptr)->activate(nullptr); };

    // The second round starts with all three cut, on the same key and observer, so a connection
    // left over from the first would show as an extra call.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::vector<int> before = counts();
        for (TMemProxyBasic_tollan* proxy : proxies)
            ASSERT_EQ(api.MAPI_registerObserver(proxy, 21, nullptr), S_OK);
        activate();
        // One registration each gives one call each, counted from the start of the round.
        EXPECT_EQ(counts(), (std::vector<int>{before[0] + 1, before[1] + 1, before[2] + 1}));

        // One cut leaves the others; a proxy registered twice is cut at both.
        ASSERT_EQ(api.MAPI_registerObserver(proxies[2], 21, nullptr), S_OK);
        ASSERT_EQ(api.MAPI_unregisterObserver(proxies[1], 21), S_OK);
        activate();
        // The first proxy gets its second call, the one just cut stays at one, and the doubly
        // registered one gets two more, making three.
        EXPECT_EQ(counts(), (std::vector<int>{before[0] + 2, before[1] + 1, before[2] + 3}));
        // A single call removes both connections of this proxy, so registering and unregistering
        // do not have to balance.
        ASSERT_EQ(api.MAPI_unregisterObserver(proxies[2], 21), S_OK);
        ASSERT_EQ(api.MAPI_unregisterObserver(proxies[0], 21), S_OK);
        activate();
        EXPECT_EQ(counts(), (std::vector<int>{before[0] + 2, before[1] + 1, before[2] + 3}));
    }
    EXPECT_EQ(derived.ownCalls, derived.calls);
    EXPECT_EQ(noSlot.lastOperation, 0);
    EXPECT_EQ(noSlot.lastExtra, 0u);
}

// A proxy whose Qt object goes without unregistering is no longer reached, and
// its key serves the proxies registered after it.
TEST_F(StdIMemAPITest, ProxyGoneWithoutUnregisteringIsNotReached) {
    ProxyReceiver stays;
    ASSERT_EQ(api.MAPI_registerObserver(&stays, 41, nullptr), S_OK);
    {
        ProxyReceiver gone;
        // This object leaves its block while still registered. Qt drops the connections of a
        // destroyed QObject, so the activation that follows must reach the other proxy alone.
        ASSERT_EQ(api.MAPI_registerObserver(&gone, 41, nullptr), S_OK);
        api.MAPI_findObserver(41, nullptr)->activate(nullptr);
        EXPECT_EQ(gone.calls, 1);
    }
    api.MAPI_findObserver(41, nullptr)->activate(nullptr);
    EXPECT_EQ(stays.calls, 2);

    // A later proxy, perhaps at the gone one's address, is reached once per registration.
    ProxyReceiver later;
    ASSERT_EQ(api.MAPI_registerObserver(&later, 41, nullptr), S_OK);
    api.MAPI_findObserver(41, nullptr)->activate(nullptr);
    // Anything remembered under the gone proxy's address must not be applied to this one: a
    // leftover entry could cost it its connection or give it two.
    EXPECT_EQ(later.calls, 1);
    EXPECT_EQ(stays.calls, 3);
    ASSERT_EQ(api.MAPI_unregisterObserver(&later, 41), S_OK);
    api.MAPI_findObserver(41, nullptr)->activate(nullptr);
    EXPECT_EQ(later.calls, 1);
    // The earlier proxy is called in each of the four activations; neither the destruction nor the
    // unregistering of its neighbour cuts it off.
    EXPECT_EQ(stays.calls, 4);
}

TEST_F(StdIMemAPITest, ReservedKeyEntryIsRemovedButNotDeleted) {
    // The test keeps ownership, because under the reserved key the registry does not take the
    // observer over. Under an ordinary key the same arrangement would end in a double deletion.
    auto observer = std::make_unique<TObserverProxy>();
    QPointer<TObserverProxy> watch(observer.get());
    ASSERT_EQ(api.MAPI_registerObserver(nullptr, IMemAPI::kReservedObserverKey, observer.get()), S_OK);
    EXPECT_EQ(api.MAPI_findObserver(IMemAPI::kReservedObserverKey, nullptr), observer.get());
    EXPECT_EQ(api.MAPI_unregisterObserver(nullptr, IMemAPI::kReservedObserverKey), S_OK);
    EXPECT_EQ(api.MAPI_findObserver(IMemAPI::kReservedObserverKey, nullptr), nullptr);
    // The watcher would turn null if the observer had been deleted, so the entry went and the
    // object stayed.
    EXPECT_FALSE(watch.isNull());
    EXPECT_EQ(memory.registrySize(), 0);
}

TEST_F(StdIMemAPITest, RegistrationAfterClosingDownIsIgnored) {
    ProxyReceiver receiver;
    api.MAPI_closingDown(true);
    // The answer is S_OK although nothing was registered, so shutdown looks like no error to the
    // caller; the lookup is what shows it.
    EXPECT_EQ(api.MAPI_registerObserver(&receiver, 3, nullptr), S_OK);
    EXPECT_EQ(api.MAPI_findObserver(3, nullptr), nullptr);
    EXPECT_EQ(memory.registrySize(), 0);
}

// A proxy that is no Qt object has no connection to live in.
class NoQtProxy : public TMemProxyBasic_tollan {
public:
    void process(const Q_UINT8*, int, Q_UINT32) override { ++calls; }
    int calls = 0;
};

TEST_F(StdIMemAPITest, ProxyWithoutQtObjectIsReportedButKeyIsKept) {
    NoQtProxy proxy;
    // E_FAIL concerns the connection alone: the observer for the key has been created by then and
    // stays. A caller must not take the failure to mean that the registry is unchanged.
    EXPECT_EQ(api.MAPI_registerObserver(&proxy, 4, nullptr), E_FAIL);
    ASSERT_NE(api.MAPI_findObserver(4, nullptr), nullptr);
    api.MAPI_findObserver(4, nullptr)->activate(nullptr);
    EXPECT_EQ(proxy.calls, 0);
    EXPECT_EQ(api.MAPI_unregisterObserver(&proxy, 4), S_OK);
}

TEST(StdIMemAPIRegistry, DestructionDeletesTheRemainingObservers) {
    // A QPointer turns null when its object is deleted, so the test can look after the end of the
    // memory without touching freed objects.
    QPointer<TObserverProxy> created;
    QPointer<TObserverProxy> given;
    {
        // The memory lives in an inner scope, since its destructor and not `terminate` is what
        // deletes the observers.
        TestMemAPI memory;
        memory.initialize();
        memory.MAPI_registerObserver(nullptr, 1, nullptr);
        created = memory.MAPI_findObserver(1, nullptr);
        given = new TObserverProxy();
        memory.MAPI_registerObserver(nullptr, 2, given.data());
        // The same observer under a second key is deleted once.
        memory.MAPI_registerObserver(nullptr, 3, given.data());
        memory.terminate();
        EXPECT_FALSE(created.isNull()) << "terminate keeps the registry";
    }
    EXPECT_TRUE(created.isNull());
    EXPECT_TRUE(given.isNull());
}

TEST_F(StdIMemAPITest, ObserverDeletedElsewhereIsForgotten) {
    api.MAPI_registerObserver(nullptr, 8, nullptr);
    // Deleted behind the registry's back. The entry must not hand out the dead pointer, so the
    // lookup answers null as for an unknown key.
    delete api.MAPI_findObserver(8, nullptr);
    EXPECT_EQ(api.MAPI_findObserver(8, nullptr), nullptr);
    // A new registration makes a fresh observer.
    api.MAPI_registerObserver(nullptr, 8, nullptr);
    EXPECT_NE(api.MAPI_findObserver(8, nullptr), nullptr);
}

// ---- Host associations ---------------------------------------------------------------

TEST_F(StdIMemAPITest, AssociateTakesOnlyIndexZero) {
    // The array lends three distinct addresses and nothing more. No real objects lie behind them,
    // so the memory may store and return them but not use them.
    int anchors[3] = {};
    auto* io = reinterpret_cast<TMIDIProxyInOut*>(&anchors[0]);
    auto* prefs = reinterpret_cast<IPrefsQuery*>(&anchors[1]);
    auto* services = reinterpret_cast<IClientServices*>(&anchors[2]);

    // A wrong index refuses the call as a whole: none of the three pointers is taken over, as the
    // next checks show.
    EXPECT_EQ(api.MAPI_associate(io, prefs, 1, services), E_INVALIDARG);
    EXPECT_EQ(api.MAPI_ioProxy(0), nullptr);
    EXPECT_EQ(api.MAPI_prefs(), nullptr);
    EXPECT_EQ(api.MAPI_cs(), nullptr);

    EXPECT_EQ(api.MAPI_associate(io, prefs, 0, services), S_OK);
    EXPECT_EQ(api.MAPI_ioProxy(0), io);
    EXPECT_EQ(api.MAPI_ioProxy(1), nullptr);
    EXPECT_EQ(api.MAPI_ioProxy(-1), nullptr);
    EXPECT_EQ(api.MAPI_prefs(), prefs);
    EXPECT_EQ(api.MAPI_cs(), services);

    EXPECT_EQ(api.MAPI_associate(io, prefs, -1, nullptr), E_INVALIDARG);
    // The null passed with the refused index has not replaced the earlier pointer.
    EXPECT_EQ(api.MAPI_cs(), services);
    // At index 0 null pointers are accepted and clear the association, here before the array goes
    // out of scope.
    EXPECT_EQ(api.MAPI_associate(nullptr, nullptr, 0, nullptr), S_OK);
    EXPECT_EQ(api.MAPI_ioProxy(0), nullptr);
}

TEST_F(StdIMemAPITest, WorkspaceIsGuarded) {
    SINT32 result = 0;
    EXPECT_EQ(api.MAPI_workspace(&result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    auto area = std::make_unique<QMdiArea>();
    api.MAPI_setWorkspace(area.get());
    EXPECT_EQ(api.MAPI_workspace(&result), area.get());
    EXPECT_EQ(result, S_OK);
    // The area is destroyed without telling the memory, which does not own it. It must then answer
    // as if none had been set instead of returning a stale pointer.
    area.reset();
    EXPECT_EQ(api.MAPI_workspace(&result), nullptr);
    EXPECT_EQ(result, E_FAIL);
}

// ---- Editor associations ------------------------------------------------------------

TEST_F(StdIMemAPITest, EditorAssociationsByAddressAndIndex) {
    // Starts as a valid id, and the kind below as 99, so that the miss has to overwrite both. The
    // call answers S_OK even then, and a null id is what says that no editor is known.
    QUuid editor = QUuid::createUuid();
    int kind = 99;
    EXPECT_EQ(api.MAPI_getAssociatedEditor(1, 2, 3, 0, editor, kind), S_OK);
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(kind, 0);

    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    EXPECT_EQ(api.MAPI_associateEditor(1, 2, 3, 0, first, 4), S_OK);
    // The index is part of the key, so this second record stands beside the first and does not
    // replace it.
    EXPECT_EQ(api.MAPI_associateEditor(1, 2, 3, 1, second, 5), S_OK);
    // A negative number is an ordinary part of the key and neither clashes with 1 nor counts as an
    // error.
    EXPECT_EQ(api.MAPI_associateEditor(-1, 2, 3, 0, second, 6), S_OK);

    api.MAPI_getAssociatedEditor(1, 2, 3, 0, editor, kind);
    EXPECT_EQ(editor, first);
    EXPECT_EQ(kind, 4);
    api.MAPI_getAssociatedEditor(1, 2, 3, 1, editor, kind);
    EXPECT_EQ(editor, second);
    EXPECT_EQ(kind, 5);
    api.MAPI_getAssociatedEditor(-1, 2, 3, 0, editor, kind);
    EXPECT_EQ(kind, 6);
    // "1;23;..." and "12;3;..." are different keys.
    api.MAPI_getAssociatedEditor(12, 3, 3, 0, editor, kind);
    EXPECT_TRUE(editor.isNull());

    // A later record replaces the earlier one.
    api.MAPI_associateEditor(1, 2, 3, 0, second, 8);
    api.MAPI_getAssociatedEditor(1, 2, 3, 0, editor, kind);
    EXPECT_EQ(editor, second);
    EXPECT_EQ(kind, 8);
}

// ---- Companion, connections and the blink timer -------------------------------------

TEST_F(StdIMemAPITest, BlinkTimerIsMadeOnceAsChildOfTheCompanion) {
    auto* companion = new QObject();
    // From here the memory owns the companion and deletes it in `terminate`, so the test does not.
    memory.setCompanion(companion);
    EXPECT_EQ(api.MAPI_qself(), companion);

    // The phase starts true and the result at 0x55, so the call must set both itself.
    bool phase = true;
    SINT32 result = 0x55;
    QObject* timerObject = api.MAPI_blinkingTimer(&phase, &result);
    ASSERT_NE(timerObject, nullptr);
    EXPECT_EQ(result, S_OK);
    EXPECT_FALSE(phase);
    auto* timer = qobject_cast<QTimer*>(timerObject);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->parent(), companion);
    EXPECT_EQ(timer->interval(), 512);
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());

    // Later calls return the timer that already exists, and both outputs may be null.
    EXPECT_EQ(api.MAPI_blinkingTimer(nullptr, nullptr), timerObject);
    EXPECT_EQ(companion->findChildren<QTimer*>().size(), 1);

    // Set before `terminate`, to see that the companion is deleted and its child timer with it.
    QPointer<QObject> watchCompanion(companion);
    QPointer<QObject> watchTimer(timerObject);
    api.terminate();
    EXPECT_TRUE(watchCompanion.isNull());
    EXPECT_TRUE(watchTimer.isNull());
    EXPECT_EQ(api.MAPI_qself(), nullptr);
}

// A child of the companion that unregisters itself on deletion, as the
// notifiers do: terminate must still let it take the interface mutex.
class LockingChild : public QObject {
public:
    LockingChild(const IMemAPI& api, QObject* parent, HRESULT& answer) : QObject(parent), m_api(api), m_answer(answer) {}
    ~LockingChild() override {
        // The guard runs inside the destructor, so the mutex must still exist when the child goes.
        // The answer is written through a reference because the child can no longer be asked
        // afterwards.
        TMemAPILocker hold(m_api);
        m_answer = hold.locked() ? S_OK : E_FAIL;
    }

private:
    const IMemAPI& m_api;
    HRESULT& m_answer;
};

TEST_F(StdIMemAPITest, CompanionChildrenGoWhileTheMutexStillExists) {
    auto* companion = new QObject();
    memory.setCompanion(companion);
    // If this value remained, the destructor had not run at all, which differs from running
    // without a mutex.
    HRESULT answer = 0x7777;
    QPointer<QObject> child(new LockingChild(api, companion, answer));
    // The order inside `terminate` is what counts: first the companion with its children, then the
    // mutex. Reversed, the child would get E_FAIL and could not unregister under the lock.
    api.terminate();
    EXPECT_TRUE(child.isNull());
    EXPECT_EQ(answer, S_OK) << "the child found no interface mutex";
    EXPECT_EQ(api.MAPI_lock(true), E_FAIL) << "the mutex is gone after terminate";
}

TEST(StdIMemAPIBlink, TimerWithoutCompanionGoesWithTerminate) {
    TestMemAPI memory;
    memory.initialize();
    QPointer<QObject> timer(memory.MAPI_blinkingTimer(nullptr, nullptr));
    ASSERT_FALSE(timer.isNull());
    // No parent will delete this timer, so `terminate` has to do it itself; with a companion the
    // timer goes as its child.
    EXPECT_EQ(timer->parent(), nullptr);
    memory.terminate();
    EXPECT_TRUE(timer.isNull());
}

TEST_F(StdIMemAPITest, SignalsAndSlotsThroughTheCompanion) {
    // A QTimer serves as companion because it already has a signal and a slot to connect to, and
    // isActive shows whether the slot was called.
    auto* companion = new QTimer();
    memory.setCompanion(companion);
    QTimer other;
    QObject receiver;
    int renamed = 0;
    QObject::connect(&receiver, &QObject::objectNameChanged, [&] { ++renamed; });

    // The companion's signal to a receiver's slot.
    EXPECT_EQ(api.MAPI_signalSlot(SIGNAL(objectNameChanged(QString)), &other, SLOT(stop()), true), S_OK);
    other.start(1000);
    // Qt sends objectNameChanged only when the name really changes, which is why each step uses a
    // new one.
    companion->setObjectName(QStringLiteral("a"));
    EXPECT_FALSE(other.isActive());
    // False undoes the same connection. The timer is then started again, and staying active shows
    // that the slot is no longer called.
    EXPECT_EQ(api.MAPI_signalSlot(SIGNAL(objectNameChanged(QString)), &other, SLOT(stop()), false), S_OK);
    other.start(1000);
    companion->setObjectName(QStringLiteral("b"));
    EXPECT_TRUE(other.isActive());
    other.stop();

    // A sender's signal to the companion's slot.
    companion->start(1000);
    // The opposite direction: the first argument now names the companion's slot, followed by the
    // sender and its signal.
    EXPECT_EQ(api.MAPI_slotSignal(SLOT(stop()), &other, SIGNAL(objectNameChanged(QString)), true), S_OK);
    other.setObjectName(QStringLiteral("c"));
    EXPECT_FALSE(companion->isActive());
    EXPECT_EQ(api.MAPI_slotSignal(SLOT(stop()), &other, SIGNAL(objectNameChanged(QString)), false), S_OK);

    // What the toolkit refuses is a failure.
    EXPECT_EQ(api.MAPI_signalSlot(SIGNAL(noSuchSignal()), &other, SLOT(stop()), true), E_FAIL);
    // The signal and slot exist here; the missing receiver alone makes this one fail. The calls
    // around it fail on an unknown signal and an unknown slot name.
    EXPECT_EQ(api.MAPI_signalSlot(SIGNAL(timeout()), nullptr, SLOT(stop()), true), E_FAIL);
    EXPECT_EQ(api.MAPI_slotSignal(SLOT(noSuchSlot()), &other, SIGNAL(timeout()), true), E_FAIL);
    EXPECT_EQ(renamed, 0);
}

TEST(StdIMemAPICompanion, ConnectionsFailWithoutCompanion) {
    TestMemAPI memory;
    memory.initialize();
    QTimer other;
    // The names are valid for a timer, so the refusal comes from the missing companion, which
    // would be one end of either connection.
    EXPECT_EQ(memory.MAPI_signalSlot(SIGNAL(timeout()), &other, SLOT(stop()), true), E_FAIL);
    EXPECT_EQ(memory.MAPI_slotSignal(SLOT(stop()), &other, SIGNAL(timeout()), true), E_FAIL);
    memory.terminate();
}

} // namespace

#include "StdIMemAPITest.moc"
