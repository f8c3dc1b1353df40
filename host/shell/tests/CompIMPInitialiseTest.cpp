// The initialisation component: connecting and disconnecting, the first
// connection's start-up in order, the queries it answers for its inner
// components, the document flag, the editor widget and the tear-down on the
// user-interface thread.
#include "InitialiseTestSupport.h"

#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "host/shell/CompIMPEventFilter.h"
#include "host/shell/CompIMPInitialise.h"
#include "host/shell/CompIMPNotificationSink.h"
#include "host/shell/CompIMPServices.h"
#include "host/shell/CompIPersistStream.h"
#include "host/shell/CompISpecifyPropertyPages.h"
#include "host/shell/PageObject.h"
#include "host/shell/UserInterfaceServer.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using init_test::InitRecordingMemory;
using init_test::InitTestFactory;
using init_test::InitTestHost;
using InitJournal = std::vector<std::string>;

// Runs the event loop far enough for deferred work to finish. Qt keeps deleteLater() deletions
// back from a plain processEvents() call made outside a running loop, so they are sent by hand.
// The second drain takes what those destructors posted in turn. Reference counts and journals that
// depend on a tear-down are read after this.
void initTestRunEvents() {
    tollan_test::drainEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tollan_test::drainEvents();
}

class CompIMPInitialiseTest : public ::testing::Test {
protected:
    // The factory is given the bare address of the memory, so the memory is made first. Members
    // are destroyed in reverse order, so the factory also goes before it.
    void SetUp() override {
        memory = std::make_unique<InitRecordingMemory>();
        factory = std::make_unique<InitTestFactory>(memory.get());
    }

    // Disconnecting comes before the last release, because the host may hold a reference on the
    // component as its sink, and the count would then not reach 0. A test that releases the
    // component itself must set the pointer to null, or it would be released twice here.
    void TearDown() override {
        if (component != nullptr) {
            component->MPDisconnect();
            EXPECT_EQ(component->Release(), 0u);
            component = nullptr;
        }
        initTestRunEvents();
        // Every reference the component took on the memory went back.
        EXPECT_EQ(memory->references(), 1);
    }

    // Makes an unconnected component whose single reference belongs to the test. The value of
    // earlyProxies goes into the set-up unchanged. Without a factory no reference is added either,
    // so the factory's count stays balanced in both forms.
    CompIMPInitialise_tollan* make(bool withFactory = true, int earlyProxies = -1) {
        TInitialiseSetup_tollan setup;
        setup.earlyProxies = earlyProxies;
        // One reference passes to the component; the test keeps its own.
        if (withFactory) factory->AddRef();
        setup.memoryFactory = withFactory ? factory.get() : nullptr;
        setup.useEditorCoreFactory = false;
        // The add-on folder is an empty temporary one, so a test does not depend on what is
        // installed on the machine.
        setup.pluginFolder = emptyAddOns.path();
        setup.addOnPasses = 1;
        setup.portListDelayMs = 0;
        component = new CompIMPInitialise_tollan(setup);
        return component;
    }

    // Connects with the fixture's host and MIDI output. MPConnect refuses a null flags pointer, so
    // a local variable stands in when the caller does not care about the flags that come back.
    HRESULT connect(UINT32* flags = nullptr) {
        UINT32 ownFlags = 0;
        return component->MPConnect(&host.object, &host.midi.output, nullptr, nullptr,
                                    flags ? flags : &ownFlags);
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    init_test::InitSettingsFolder settings;
    QTemporaryDir emptyAddOns;
    InitTestHost host;
    std::unique_ptr<InitRecordingMemory> memory;
    std::unique_ptr<InitTestFactory> factory;
    // A plain pointer, since the lifetime is counted through Release(). Null means that TearDown
    // has nothing to disconnect or release.
    CompIMPInitialise_tollan* component = nullptr;
};

// Both refusals must come before any side effect: no host stored, no factory query, no proxy and
// no registration. The second call passes a valid host, so a host stored before the flags were
// checked would show up in shellHostObject().
TEST_F(CompIMPInitialiseTest, ConnectRefusesANullHostOrFlagsAndChangesNothing) {
    make();
    // All bits are set beforehand, so a refused call that still masked the flags would leave 0x40
    // here and be noticed.
    UINT32 flags = 0xFFFFFFFFu;
    EXPECT_EQ(component->MPConnect(nullptr, &host.midi.output, nullptr, nullptr, &flags),
              HRESULT(0x80000003u));
    EXPECT_EQ(flags, 0xFFFFFFFFu);
    EXPECT_EQ(component->MPConnect(&host.object, &host.midi.output, nullptr, nullptr, nullptr),
              HRESULT(0x80000003u));

    EXPECT_EQ(factory->queries, 0);
    EXPECT_EQ(component->shellHostObject(), nullptr);
    EXPECT_EQ(component->shellMemoryInterface(), nullptr);
    EXPECT_EQ(component->proxyCount(), 0);
    EXPECT_EQ(host.advises, 0);
}

// The flags are read and written in place. For example 0x41 & 0x40 gives 0x40, while 0xFFFFFFBF
// has each bit but that one and gives 0.
TEST_F(CompIMPInitialiseTest, ConnectKeepsOnlyFlag0x40) {
    struct FlagCase {
        UINT32 given;
        UINT32 kept;
    };
    const FlagCase cases[] = {
        {0xFFFFFFFFu, 0x40u}, {0x40u, 0x40u}, {0xFFFFFFBFu, 0u}, {0u, 0u}, {0x41u, 0x40u}};
    // One component serves all the cases without disconnecting in between, so the cases after the
    // first also cover the flags on a repeated connection.
    make();
    for (const FlagCase& c : cases) {
        UINT32 flags = c.given;
        EXPECT_EQ(connect(&flags), S_OK) << std::hex << c.given;
        EXPECT_EQ(flags, c.kept) << std::hex << c.given;
    }
}

TEST_F(CompIMPInitialiseTest, FirstConnectionRunsTheStartUpInOrder) {
    {
        // The block ends the life of the QSettings object, whose destructor writes the value out,
        // before the component is connected and reads the preferences.
        QSettings store(QSettings::UserScope, QString::fromLatin1(NS_ShellInit_tollan::kSettingsOrganisation),
                        QStringLiteral("NeblaTollanEditor"));
        store.setValue(EditorIPrefsQuery::settingsKey(567), 1);
    }
    make();
    // Marked dirty beforehand, so that the clean document checked below must be the work of the
    // connection and not just its initial state.
    memory->document->markDirty(true);
    ASSERT_EQ(connect(), S_OK);

    // The whole journal is compared, so a missing, extra or swapped step fails. Both proxies must
    // be associated before the first parameter is set, and the ports come last.
    const InitJournal expected = {
        "associate:0:io:prefs:cs",
        "associate:1:io:prefs:cs",
        // Loading the preferences puts the four kept in the memory there.
        "set:140,0,11=0/FFFFFFFF/1",
        "set:140,0,9=0/FFFFFFFF/1",
        "set:140,0,10=0/FFFFFFFF/1",
        "set:140,0,12=0/FFFFFFFF/1",
        // Not the editor core: none of its own steps, the ports on any memory.
        "ports",
    };
    EXPECT_EQ(memory->journalCopy(), expected);
    EXPECT_EQ(factory->queries, 1);
    EXPECT_EQ(component->proxyCount(), 2);
    // The memory and the component must hold the same proxy objects under the same index, and each
    // proxy must point back at the memory it was associated with.
    EXPECT_EQ(memory->MAPI_ioProxy(0), component->proxy(0));
    EXPECT_EQ(memory->MAPI_ioProxy(1), component->proxy(1));
    EXPECT_EQ(component->proxy(0)->memoryInterface(), memory.get());
    EXPECT_EQ(component->proxy(1)->index(), 1);
    // The document starts clean.
    EXPECT_FALSE(component->documentDirty());
    EXPECT_EQ(host.advises, 1);
    // One live registration, whose cookie the component has kept. Without that cookie it could not
    // withdraw the registration later.
    ASSERT_EQ(host.live.size(), 1u);
    EXPECT_EQ(component->sinkCookie(), host.live[0].cookie);
}

// The editor core as the shell's memory: its own start-up steps come after the
// preferences were loaded, in their order, then its edit marks are cleared,
// then the ports are set.
class InitRecordingCore : public VornIMemAPI_tollan {
public:
    // The companion's threads are stopped at once, so no background work runs beside the recorded
    // steps. There may be no companion, hence the check.
    InitRecordingCore() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {
        if (VornQObject_tollan* c = companion()) c->stopThreads();
    }
    // Reads preference 567 at the moment of the call. The result tells three cases apart: -2 if
    // the step never ran, -1 if it ran with no preferences attached, otherwise the stored value. A
    // 1 therefore shows that the settings were loaded first.
    HRESULT MAPI_setModeFromPreferences() override {
        IPrefsQuery* prefs = MAPI_prefs();
        modeSeen = prefs ? prefs->value(567).toInt() : -1;
        journal.push_back("setMode");
        return S_OK;
    }
    int MAPI_portPrefsAutoSettting() override {
        journal.push_back("portAuto");
        return 0;
    }
    void MAPI_initializeOutputSelect() override { journal.push_back("outputSelect"); }
    // Records writes to block 215 and leaves the others out of the journal, so the writes made
    // while loading preferences do not appear in it. Parameter 1 on channel 0 with value 0, all
    // flag bits and action 1 becomes "set:215,1,0=0/all/1". Unlike the other overrides here it
    // goes on to the base class, so the values are really stored.
    HRESULT MAPI_setIndParam(short block, short parameter, short channel, int value, unsigned int flags,
                             IMemAPI::EPostAction action) override {
        if (block == 215)
            journal.push_back("set:215," + std::to_string(parameter) + "," + std::to_string(channel) + "=" +
                              std::to_string(value) + (flags == 0xFFFFFFFFu ? "/all" : "/some") + "/" +
                              std::to_string(int(action)));
        return VornIMemAPI_tollan::MAPI_setIndParam(block, parameter, channel, value, flags, action);
    }
    HRESULT MAPI_setPortsFromPreferences() override {
        journal.push_back("ports");
        return S_OK;
    }
    std::vector<std::string> journal;
    int modeSeen = -2;

protected:
    // Protected, so nobody can delete the core directly or put it on the stack. It has to end
    // through Release().
    ~InitRecordingCore() override = default;
};

TEST_F(CompIMPInitialiseTest, TheEditorCoreGetsItsOwnStartUpStepsInOrder) {
    {
        QSettings store(QSettings::UserScope, QString::fromLatin1(NS_ShellInit_tollan::kSettingsOrganisation),
                        QStringLiteral("NeblaTollanEditor"));
        store.setValue(EditorIPrefsQuery::settingsKey(567), 1);
    }
    auto* core = new InitRecordingCore;
    // Replaces the fixture's factory before make() hands one to the component. The fixture's own
    // memory then plays no part, and its count is still 1 in TearDown.
    factory = std::make_unique<InitTestFactory>(core);
    make();
    ASSERT_EQ(connect(), S_OK);
    // The mode comes first and the ports last. The two writes to block 215 follow the output
    // selection.
    EXPECT_EQ(core->journal, (InitJournal{"setMode", "portAuto", "outputSelect", "set:215,1,0=0/all/1",
                                          "set:215,3,0=0/all/1", "ports"}));
    // The preferences came from the editor's settings before the mode was set.
    EXPECT_EQ(core->modeSeen, 1);
    // The component is taken down here and not in TearDown, because the core belongs to this test.
    // The test's reference on the core is given back last, after the pending events have run, so
    // nothing in the tear-down meets a deleted core.
    component->MPDisconnect();
    EXPECT_EQ(component->Release(), 0u);
    component = nullptr;
    initTestRunEvents();
    core->Release();
}

// Each proxy asks for two port lists when it is made, so the number of list calls tells how many
// proxies existed at a given moment. With one made early, 2 calls precede the factory query and
// the second proxy brings the total to 4. With three made early, 6 calls precede it, the surplus
// proxy is dropped and the total stays 6.
TEST_F(CompIMPInitialiseTest, EarlyProxiesLoadTheirListsBeforeTheMemoryIsMadeAndTheMemoryCountDecides) {
    struct EarlyCase {
        const char* name;
        int early;
        int listsBeforeTheMemory; // two lists per proxy made early
    };
    // The memory needs two: early ones past that go, missing ones are made after.
    const EarlyCase cases[] = {{"none (a factory of its own)", -1, 0},
                               {"none", 0, 0},
                               {"one", 1, 2},
                               {"as many as needed", 2, 4},
                               {"one too many", 3, 6}};
    for (const EarlyCase& c : cases) {
        host.midi.portListCalls = 0;
        int listsAtQuery = -1;
        // Runs inside the factory's query and notes the calls made so far. It captures a variable
        // of this loop pass, so it is taken off again before the pass ends. The starting value of
        // -1 would show that the query never came.
        factory->onQuery = [&] { listsAtQuery = host.midi.portListCalls; };
        make(true, c.early);
        ASSERT_EQ(connect(), S_OK) << c.name;
        EXPECT_EQ(listsAtQuery, c.listsBeforeTheMemory) << c.name;
        // Every proxy made loaded its two lists once, the surplus one included.
        EXPECT_EQ(host.midi.portListCalls, 2 * std::max(2, c.early)) << c.name;
        EXPECT_EQ(component->proxyCount(), 2) << c.name;
        for (int i = 0; i < 2; ++i) {
            ASSERT_NE(component->proxy(i), nullptr) << c.name;
            EXPECT_EQ(component->proxy(i)->index(), i) << c.name;
            EXPECT_EQ(memory->MAPI_ioProxy(i), component->proxy(i)) << c.name;
            EXPECT_EQ(component->proxy(i)->memoryInterface(), memory.get()) << c.name;
        }
        const std::vector<std::string> journal = memory->journalCopy();
        ASSERT_GE(journal.size(), 2u) << c.name;
        // However many proxies were made early, they are associated in index order and before
        // anything else happens to the memory.
        EXPECT_EQ(journal[0], "associate:0:io:prefs:cs") << c.name;
        EXPECT_EQ(journal[1], "associate:1:io:prefs:cs") << c.name;
        component->MPDisconnect();
        EXPECT_EQ(component->Release(), 0u) << c.name;
        component = nullptr;
        initTestRunEvents();
        // The port list's references must all be back, including those of a surplus proxy that was
        // never associated.
        EXPECT_EQ(host.midi.portList.references.load(), 0) << c.name;
        // The memory is shared by the cases. Without clearing, the first two entries would still
        // be those of the first case, and the check on them would prove nothing for the later
        // ones.
        memory->clearJournal();
        factory->onQuery = nullptr;
    }
}

// Two early proxies make 4 list calls, so they did exist before the factory was asked. When it
// then fails, its answer is passed on unchanged, the proxies are dropped, and the memory sees no
// association.
TEST_F(CompIMPInitialiseTest, EarlyProxiesGoWhenNoMemoryIsMade) {
    struct FailCase {
        const char* name;
        HRESULT answer;
    };
    const FailCase cases[] = {{"factory refuses", E_NOINTERFACE}, {"factory fails", E_OUTOFMEMORY}};
    for (const FailCase& c : cases) {
        factory->answer = c.answer;
        host.midi.portListCalls = 0;
        make(true, 2);
        EXPECT_EQ(connect(), c.answer) << c.name;
        EXPECT_EQ(host.midi.portListCalls, 4) << c.name;
        EXPECT_EQ(component->proxyCount(), 0) << c.name;
        EXPECT_TRUE(memory->journalCopy().empty()) << c.name;
        component->MPDisconnect();
        EXPECT_EQ(component->Release(), 0u) << c.name;
        component = nullptr;
        initTestRunEvents();
        // The early proxies let go of the host's list and connections.
        EXPECT_EQ(host.midi.portList.references.load(), 0) << c.name;
        EXPECT_EQ(host.midi.connections.references.load(), 0) << c.name;
    }
    factory->answer = S_OK;
}

// The proxies are associated as usual, but the memory does not show them when asked. Compared with
// a normal first connection, the four parameter writes and the port step are missing, while the
// connection still succeeds.
TEST_F(CompIMPInitialiseTest, WithoutAChannelProxyThePreferencesAreNotApplied) {
    memory->hideProxies = true;
    memory->document->markDirty(true);
    make();
    ASSERT_EQ(connect(), S_OK);
    const InitJournal expected = {"associate:0:io:prefs:cs", "associate:1:io:prefs:cs"};
    EXPECT_EQ(memory->journalCopy(), expected);
    // The document is clean and the proxies stay all the same.
    EXPECT_FALSE(component->documentDirty());
    EXPECT_EQ(component->proxyCount(), 2);
}

TEST_F(CompIMPInitialiseTest, SecondConnectWithdrawsTheFirstRegistrationAndRemakesTheProxies) {
    make();
    ASSERT_EQ(connect(), S_OK);
    // Must not be 0, because 0 is what sinkCookie() gives when nothing is registered, and the
    // comparisons below would then say little.
    const UINT32 firstCookie = component->sinkCookie();
    ASSERT_NE(firstCookie, 0u);
    memory->clearJournal();

    // Connecting again without a disconnection has to clear up after the first connection itself.
    // If the old registration stayed, the host would hold two live entries for one component.
    ASSERT_EQ(connect(), S_OK);
    EXPECT_EQ(host.withdrawn, std::vector<UINT32>{firstCookie});
    EXPECT_EQ(host.advises, 2);
    ASSERT_EQ(host.live.size(), 1u);
    EXPECT_NE(host.live[0].cookie, firstCookie);
    EXPECT_EQ(component->sinkCookie(), host.live[0].cookie);

    // Disassociated, then new proxies associated and given their ports; the
    // start-up of the first connection is not repeated.
    const InitJournal expected = {
        "associate:0:-:-:-",
        "associate:1:-:-:-",
        "associate:0:io:prefs:cs",
        "associate:1:io:prefs:cs",
        "ports",
    };
    EXPECT_EQ(memory->journalCopy(), expected);
    EXPECT_EQ(component->proxyCount(), 2);
    ASSERT_NE(memory->MAPI_ioProxy(0), nullptr);
    EXPECT_EQ(memory->MAPI_ioProxy(0), component->proxy(0));
    EXPECT_EQ(memory->MAPI_ioProxy(1), component->proxy(1));
    // The memory made by the first connection is kept, so the factory is not asked again.
    EXPECT_EQ(factory->queries, 1);
}

TEST_F(CompIMPInitialiseTest, PortRefreshWithoutWaitingAsksOffThisThreadWithTheProxiesSideBySide) {
    make();
    ASSERT_EQ(connect(), S_OK);
    ASSERT_EQ(component->proxyCount(), 2);
    const int before = host.midi.portListCalls;

    // Every query holds until the call returned, and the first query of each
    // proxy until the other proxy asks too: asked in place, or one proxy
    // after the other, they sit out the deadline instead.
    std::promise<void> returned;
    // Shared, because several querying threads wait for the same event and a plain future can be
    // waited on and read by one owner.
    std::shared_future<void> callReturned = returned.get_future().share();
    std::mutex lock;
    std::condition_variable entered;
    int inputQueries = 0;
    std::vector<std::thread::id> askingThreads;
    std::atomic<bool> heldInPlace{false};
    std::atomic<bool> alone{false};
    // Runs on the asking thread for each list query. It waits for the call to return before taking
    // the lock, so the threads do not hold each other up there. Just the input queries are paired:
    // the first sleeps in wait_for, which gives up the lock, and the second raises the count to 2
    // and wakes it.
    host.midi.duringPortList = [&](bool output) {
        if (callReturned.wait_for(test_deadline::kMustCome) != std::future_status::ready) heldInPlace = true;
        std::unique_lock<std::mutex> guard(lock);
        askingThreads.push_back(std::this_thread::get_id());
        if (output) return;
        ++inputQueries;
        entered.notify_all();
        if (!entered.wait_for(guard, test_deadline::kMustCome, [&] { return inputQueries >= 2; })) alone = true;
    };
    std::promise<std::thread::id> loaded;
    std::future<std::thread::id> loadedOn = loaded.get_future();
    component->uiRefreshPortListsThen([&] { loaded.set_value(std::this_thread::get_id()); });
    // Set once the call is back. A refresh that asked in place would still be inside the call,
    // would wait in vain for this and set heldInPlace.
    returned.set_value();

    // Waits for longer than one query's deadline, so a query that sat out its own wait can still
    // end and be reported through the two flags.
    ASSERT_EQ(loadedOn.wait_for(3 * test_deadline::kMustCome), std::future_status::ready);
    EXPECT_NE(loadedOn.get(), std::this_thread::get_id());
    EXPECT_FALSE(heldInPlace);
    EXPECT_FALSE(alone);
    // Two proxies with an input and an output list each.
    EXPECT_EQ(host.midi.portListCalls - before, 4);
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_EQ(askingThreads.size(), 4u);
    for (const std::thread::id& asking : askingThreads) EXPECT_NE(asking, std::this_thread::get_id());
    // The callback refers to local variables of this test, so it must be gone before the component
    // is taken down in TearDown.
    host.midi.duringPortList = nullptr;
}

TEST_F(CompIMPInitialiseTest, DisconnectWithdrawsAndDropsTheProxies) {
    make();
    ASSERT_EQ(connect(), S_OK);
    // Read before disconnecting, which sets the stored cookie back to 0.
    const UINT32 cookie = component->sinkCookie();
    EXPECT_EQ(component->MPDisconnect(), S_OK);
    EXPECT_EQ(host.withdrawn, std::vector<UINT32>{cookie});
    EXPECT_TRUE(host.live.empty());
    EXPECT_EQ(component->sinkCookie(), 0u);
    EXPECT_EQ(component->proxyCount(), 0);
    EXPECT_EQ(component->shellHostObject(), nullptr);
    EXPECT_EQ(memory->MAPI_ioProxy(0), nullptr);
    // The host and its MIDI output must have no references left from the connection, even though
    // the component itself is still alive.
    EXPECT_EQ(host.object.references.load(), 0);
    EXPECT_EQ(host.midi.output.references.load(), 0);
    // A second disconnection has nothing left to withdraw.
    EXPECT_EQ(component->MPDisconnect(), S_OK);
    EXPECT_EQ(host.withdrawn.size(), 1u);
}

// A connection that fails for lack of a memory is not rolled back: the host stays stored and the
// sink is registered once. A caller therefore still has to disconnect after a failed connect, as
// each case does here.
TEST_F(CompIMPInitialiseTest, FailedFactoryLeavesTheHostStoredAndStillRegisters) {
    struct FactoryCase {
        const char* name;
        bool withFactory;
        HRESULT answer;
        HRESULT expected;
    };
    const FactoryCase cases[] = {
        {"no factory", false, S_OK, HRESULT(0x8000FFFFu)},
        {"factory refuses", true, E_NOINTERFACE, E_NOINTERFACE},
        {"factory fails", true, E_OUTOFMEMORY, E_OUTOFMEMORY},
    };
    for (const FactoryCase& c : cases) {
        factory->answer = c.answer;
        host.advises = 0;
        make(c.withFactory);
        EXPECT_EQ(connect(), c.expected) << c.name;
        EXPECT_EQ(component->shellMemoryInterface(), nullptr) << c.name;
        EXPECT_EQ(component->proxyCount(), 0) << c.name;
        EXPECT_EQ(component->shellHostObject(), &host.object) << c.name;
        EXPECT_EQ(host.advises, 1) << c.name;
        EXPECT_TRUE(memory->journalCopy().empty()) << c.name;
        component->MPDisconnect();
        EXPECT_EQ(component->Release(), 0u) << c.name;
        component = nullptr;
        initTestRunEvents();
    }
}

// The component is not connected, so these interfaces must be answered before there is any host or
// memory.
TEST_F(CompIMPInitialiseTest, QueriesReachTheInnerComponentsAndCountOnThisOne) {
    make();
    struct QueryCase {
        const char* name;
        CFUUIDBytes id;
        bool answered;
    };
    const QueryCase cases[] = {
        {"IUnknown", kIUnknownBytes, true},
        {"IMPInitialise", kIMPInitialiseBytes, true},
        {"IPersistStream", kIPersistStreamBytes, true},
        {"IMPServices", kIMPServicesBytes, true},
        {"IMPEventFilter", kIMPEventFilterBytes, true},
        {"IMPNotificationSink", kIMPNotificationSinkBytes, true},
        {"ISpecifyPropertyPages", kISpecifyPropertyPagesBytes, true},
        {"IPropertyPage", kIPropertyPageBytes, false},
        {"IMemAPI", kIMemAPIInterfaceBytes, false},
    };
    for (const QueryCase& c : cases) {
        // Starts as a non-null value, so a refused query that forgot to set the result to null
        // would be caught.
        void* out = reinterpret_cast<void*>(0x1);
        const HRESULT answer = component->QueryInterface(c.id, &out);
        if (!c.answered) {
            EXPECT_EQ(answer, E_NOINTERFACE) << c.name;
            EXPECT_EQ(out, nullptr) << c.name;
            EXPECT_EQ(component->useCount(), 1) << c.name;
            continue;
        }
        ASSERT_EQ(answer, S_OK) << c.name;
        ASSERT_NE(out, nullptr) << c.name;
        // A successful query adds its reference to the component, even where an inner object
        // answers. The count goes from 1 to 2, and releasing through the returned interface brings
        // it back to 1.
        EXPECT_EQ(component->useCount(), 2) << c.name;
        EXPECT_EQ(static_cast<IUnknown*>(out)->Release(), 1u) << c.name;
        EXPECT_EQ(component->useCount(), 1) << c.name;
    }

    void* persist = nullptr;
    ASSERT_EQ(component->QueryInterface(kIPersistStreamBytes, &persist), S_OK);
    // The untyped pointer is first cast to the interface it was handed out as. Going straight to
    // the class could give a wrong address where that interface is not at the start of the object.
    auto* inner = dynamic_cast<CompIPersistStream_tollan*>(static_cast<IPersistStream*>(persist));
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(static_cast<void*>(inner), static_cast<void*>(component));
    EXPECT_EQ(inner->outer(), static_cast<TComponentCore_tollan*>(component));
    EXPECT_EQ(component->useCount(), 2);
    // The inner object keeps a count of its own, which stays at 1 while the query is counted on
    // the component. Its Release() through the interface answers with the component's count, also
    // 1, and leaves its own alone.
    EXPECT_EQ(inner->useCount(), 1);
    EXPECT_EQ(inner->Release(), 1u);
    EXPECT_EQ(component->useCount(), 1);
}

// The flag lives in the memory's document, and the component and the stream both read it from
// there. Without a memory the answer is clean.
TEST_F(CompIMPInitialiseTest, DocumentFlagFollowsTheCompanionAndReachesThePersistentStream) {
    make();
    EXPECT_FALSE(component->documentDirty()); // no memory yet
    ASSERT_EQ(connect(), S_OK);
    void* out = nullptr;
    ASSERT_EQ(component->QueryInterface(kIPersistStreamBytes, &out), S_OK);
    auto* persist = static_cast<IPersistStream*>(out);

    // A clean document is answered with E_FAIL and a changed one with S_OK, so callers must
    // compare with S_OK.
    EXPECT_EQ(persist->IsDirty(), E_FAIL);
    component->setDocumentDirty(true);
    EXPECT_TRUE(component->documentDirty());
    EXPECT_TRUE(memory->document->DSL_documentDirty());
    EXPECT_EQ(persist->IsDirty(), S_OK);
    component->setDocumentDirty(false);
    EXPECT_FALSE(memory->document->DSL_documentDirty());
    EXPECT_EQ(persist->IsDirty(), E_FAIL);
    // This interface holds a reference on the component. Left unreleased, it would keep the last
    // release in TearDown from reaching 0.
    persist->Release();
}

TEST_F(CompIMPInitialiseTest, EditorWidgetIsMadeOnceAndReparented) {
    make();
    QWidget host1;
    // The widget can be had before any connection, and later calls must give the same one back
    // whatever parent is passed.
    QWidget* widget = component->editorWidget(&host1);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), &host1);
    EXPECT_EQ(widget->windowTitle(), QStringLiteral("NEBLA-TOLLAN"));
    EXPECT_EQ(widget->focusPolicy(), Qt::ClickFocus);

    QWidget host2;
    widget->resize(300, 200);
    // Moved away from the corner, so the check shows that a new parent puts the widget back at 0,0
    // while its 300 by 200 size is kept.
    widget->move(40, 30);
    EXPECT_EQ(component->editorWidget(&host2), widget);
    EXPECT_EQ(widget->parentWidget(), &host2);
    EXPECT_EQ(widget->pos(), QPoint(0, 0));
    EXPECT_EQ(widget->size(), QSize(300, 200));

    // No parent while the editor runs: the server's hidden parent keeps it.
    ASSERT_EQ(connect(), S_OK);
    EXPECT_EQ(component->editorWidget(nullptr), widget);
    EXPECT_EQ(widget->parentWidget(), component->userInterfaceServer()->hiddenParent(false));
    EXPECT_NE(widget->parentWidget(), nullptr);

    // Closing down: no parent at all (the tear-down deletes it).
    memory->MAPI_closingDown(true);
    EXPECT_EQ(component->editorWidget(nullptr), widget);
    // This also matters for the end of the test: Qt deletes child widgets with their parent, so a
    // widget still below host1 or host2 would go with them before the component is released.
    EXPECT_EQ(widget->parentWidget(), nullptr);
}

TEST_F(CompIMPInitialiseTest, LastReleaseOnTheInterfaceThreadTearsDownAtOnce) {
    make();
    ASSERT_EQ(connect(), S_OK);
    // A QPointer turns null when its object is destroyed. No events run between the release and
    // the check, so the server must have been deleted within Release() itself.
    QPointer<CUserInterfaceServer_tollan> server = component->userInterfaceServer();
    ASSERT_FALSE(server.isNull());
    EXPECT_EQ(memory->references(), 2);
    component->MPDisconnect();
    EXPECT_EQ(component->Release(), 0u);
    component = nullptr;
    EXPECT_TRUE(server.isNull());
    EXPECT_EQ(memory->references(), 1);
    EXPECT_EQ(memory->MAPI_closingDown(false), S_OK);
    // The reference that make() added for the component has been given back, leaving the test's
    // own.
    EXPECT_EQ(factory->references.load(), 1);
}

// The worker's Release() blocks until the interface thread has done the tear-down. The interface
// thread must therefore keep handling events meanwhile.
TEST_F(CompIMPInitialiseTest, LastReleaseOnAWorkerReturnsOnlyAfterTheTearDownRanOnTheInterfaceThread) {
    struct WorkerCase {
        const char* name;
        bool disconnectFirst;
    };
    // Still connected: a host that keeps no reference on its sink lets the
    // editor go while registered; the tear-down withdraws the registration.
    const WorkerCase cases[] = {{"disconnected first", true}, {"still connected", false}};
    // If the host kept its reference, the worker's release would not be the last one in the case
    // that is still connected, and no tear-down would start.
    host.keepSinkReference = false;
    for (const WorkerCase& c : cases) {
        host.withdrawn.clear();
        make();
        ASSERT_EQ(connect(), S_OK) << c.name;
        const UINT32 cookie = component->sinkCookie();
        if (c.disconnectFirst) component->MPDisconnect();
        // Counted after the optional disconnection, so that just the releases made by the
        // tear-down itself raise it.
        const int releasesBefore = memory->releases.load();
        // Clears the fixture's pointer before the worker starts, so TearDown cannot touch a
        // component that is already gone.
        CompIMPInitialise_tollan* released = std::exchange(component, nullptr);

        std::atomic<bool> returned{false};
        std::atomic<bool> tornDownBeforeReturn{false};
        std::atomic<ULONG> answer{99};
        std::thread worker([&] {
            answer = released->Release();
            tornDownBeforeReturn = memory->releases.load() > releasesBefore;
            returned = true;
        });
        // Events are handled before joining. Joining first would block this thread while the
        // worker waits for it, and neither would go on.
        const bool finished = tollan_test::processEventsUntil([&] { return returned.load(); }, 20000);
        worker.join();
        initTestRunEvents();
        // Checked after the join, because leaving the test with a thread still joinable would end
        // the whole program.
        ASSERT_TRUE(finished) << c.name;
        EXPECT_EQ(answer.load(), 0u) << c.name;
        EXPECT_TRUE(tornDownBeforeReturn.load()) << c.name;
        EXPECT_EQ(memory->releasedOnThread.load(), std::this_thread::get_id()) << c.name;
        EXPECT_EQ(memory->references(), 1) << c.name;
        // Both cases withdraw exactly once: by the explicit disconnection in one, by the tear-down
        // in the other.
        EXPECT_EQ(host.withdrawn, std::vector<UINT32>{cookie}) << c.name;
        EXPECT_TRUE(host.live.empty()) << c.name;
        EXPECT_EQ(memory->MAPI_ioProxy(0), nullptr) << c.name;
        EXPECT_EQ(host.object.references.load(), 0) << c.name;
    }
}

// Deleting the editor while a modal loop is running would pull objects away from code still on the
// stack below it. Here Release() answers 0 at once, the dialog is made to end, and the memory is
// let go of afterwards.
TEST_F(CompIMPInitialiseTest, LastReleaseInsideAModalDialogWaitsForTheDialogToEnd) {
    make();
    ASSERT_EQ(connect(), S_OK);
    component->MPDisconnect();
    const int releasesBefore = memory->releases.load();
    CompIMPInitialise_tollan* released = std::exchange(component, nullptr);

    // Starts as true, so the test also fails if the inner timer never ran and nothing was
    // measured.
    bool tornDownDuringDialog = true;
    bool dialogEnded = false;
    int dialogAnswer = -1;
    QTimer::singleShot(0, [&] {
        QDialog dialog;
        dialog.setModal(true);
        // With the dialog as context, this timer runs inside exec() and is dropped if the dialog
        // goes first.
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
            EXPECT_EQ(released->Release(), 0u);
            tornDownDuringDialog = memory->releases.load() > releasesBefore;
        });
        dialogAnswer = dialog.exec();
        dialogEnded = true;
    });
    // Both conditions are needed: the dialog's loop must have returned, and the deferred tear-down
    // must have followed.
    ASSERT_TRUE(tollan_test::processEventsUntil(
        [&] { return dialogEnded && memory->releases.load() > releasesBefore; }));
    initTestRunEvents();
    // The dialog was cancelled; the tear-down ran once its loop had unwound.
    EXPECT_FALSE(tornDownDuringDialog);
    EXPECT_EQ(dialogAnswer, int(QDialog::Rejected));
    EXPECT_EQ(memory->references(), 1);
}

// Registration goes from the host to its container and on to the connection point. If either is
// missing, the answer is false and the sink's count stays 1. With keepReference the point's
// reference stays and the count is 2; without it that reference is handed back and the count is 1
// although the sink is registered.
TEST_F(CompIMPInitialiseTest, HostRegistrationFollowsTheConnectionPointRoad) {
    struct AdviseCase {
        const char* name;
        bool container;
        bool point;
        bool keepReference;
        bool advised;
        int referencesAfter; // the sink's count on the component
    };
    const AdviseCase cases[] = {
        {"no container", false, true, true, false, 1},
        {"no connection point", true, false, true, false, 1},
        {"kept reference", true, true, true, true, 2},
        {"reference given back", true, true, false, true, 1},
    };
    make();
    // Borrowed: shellClient() adds no reference, as the counts of 1 below show.
    IUnknown* sink = component->shellClient();
    for (const AdviseCase& c : cases) {
        host.offerContainer = c.container;
        host.offerPoint = c.point;
        host.keepSinkReference = true;
        UINT32 cookie = 0;
        EXPECT_EQ(CompIMPInitialise_tollan::adviseHost(&host.object, kIMPNotificationSinkBytes, sink,
                                                       c.keepReference, &cookie),
                  c.advised)
            << c.name;
        EXPECT_EQ(component->useCount(), c.referencesAfter) << c.name;
        // The same keepReference value must be passed as when registering, since it decides who
        // accounts for the point's reference while it is withdrawn.
        EXPECT_EQ(CompIMPInitialise_tollan::unadviseHost(&host.object, kIMPNotificationSinkBytes, sink,
                                                         c.keepReference, cookie),
                  c.advised)
            << c.name;
        // Withdrawn: the point's reference went back, whoever held it.
        EXPECT_EQ(component->useCount(), 1) << c.name;
        EXPECT_EQ(host.container.references.load(), 0) << c.name;
        EXPECT_EQ(host.point.references.load(), 0) << c.name;
    }
    host.offerContainer = true;
    host.offerPoint = true;
}

TEST_F(CompIMPInitialiseTest, ThePropertyPageFindsItsObjectByCastingWhatTheHostHandsIt) {
    make();
    IUnknown* handed = component->shellClient();
    // A cast across the object, from the IUnknown the host holds to an unrelated interface. It
    // works through the run-time type, so the pointer must belong to the component itself and not
    // to an inner object.
    auto* object = dynamic_cast<IPageObject_tollan*>(handed);
    ASSERT_EQ(object, static_cast<IPageObject_tollan*>(component));
    EXPECT_FALSE(object->pageBusy());
    object->setPageBusy(true);
    EXPECT_TRUE(component->pageBusy());
    // The server's reopening shares the flag.
    component->uiSetBusy(false);
    EXPECT_FALSE(object->pageBusy());
    // No memory exists before the first connection, so a page must be ready for null here.
    EXPECT_EQ(object->pageMemoryInterface(), nullptr);
    EXPECT_EQ(object->pageUserInterfaceServer(), component->userInterfaceServer());
    ASSERT_EQ(connect(), S_OK);
    EXPECT_EQ(object->pageMemoryInterface(), memory.get());
    // The reopen request starts set and is the server's to clear.
    EXPECT_TRUE(component->uiReopenRequested());
    component->uiSetReopenRequested(false);
    EXPECT_FALSE(component->uiReopenRequested());
    // The server is given the same pointer as the host, so both sides name the editor by one
    // identity.
    EXPECT_EQ(component->uiInitialiser(), handed);
}

// The flag is shared through a shared_ptr copied into the thread, so it lives until the last side
// is done with it. An unset flag makes waitFor() give up with false, and once set it stays set
// after a wait.
TEST(TReleaseDone, SetWakesAWaiterAndAnUnsetFlagTimesOut) {
    auto done = std::make_shared<TReleaseDone_tollan>();
    EXPECT_FALSE(done->waitFor(1));
    std::thread setter([done] { done->set(); });
    EXPECT_TRUE(done->waitFor(test_deadline::kMustComeMs));
    setter.join();
    EXPECT_TRUE(done->isSet());
}

} // namespace
