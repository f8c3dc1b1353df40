// The network MIDI ports over a scripted network driver: the port list with
// its names and numbers, opening and closing, the output buffer and its
// background flush, the incoming splitter, and the object's operations that
// forward to the manager.
#include "CompanionTestSupport.h"
#include "FakeAsyncDriver.h"

#include "console/AsyncManager.h"

#include <gtest/gtest.h>
#include <thread>
#include <atomic>

#include <QStringList>

#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using TollanFakeAsync::Bytes;
using TollanFakeAsync::TFakeAsyncDriver;
using TollanFakeAsync::TFakeDevice;
using TollanFakeAsync::TFakePort;

// A is numerically below B, and the tests that check order rely on it: A's ports come ahead of B's
// in the port list whatever order the devices are added in.
constexpr UINT64 kDeviceA = 0x0001'0000'0000'00A1ull;
constexpr UINT64 kDeviceB = 0x0001'0000'0000'00B2ull;
// Long enough that only a wake makes the output thread flush during a test.
constexpr int kNoPeriodicFlushMs = std::numeric_limits<int>::max() / 2;

// Builds the callback through which the manager asks for the audio driver's devices. The ids are
// captured by value, so the callback stays usable after this function returns. It fills the list
// even when it answers false, which lets a test show that the answer alone decides whether the ids
// count.
CAsyncManager::AudioDeviceSource audioDevices(bool readable, std::vector<UINT64> ids = {}) {
    return [readable, ids](std::vector<UINT64>& out) {
        out = ids;
        return readable;
    };
}

// The fake driver is not passed in: the manager finds it by itself, so a test sets up its
// TFakeAsyncDriver first and then calls this. Declared in that order, the manager is also
// destroyed before the driver it uses.
std::unique_ptr<CAsyncManager> makeManager(ModelServiceIMemAPI_tollan* memApi = nullptr,
                                           CAsyncManager::AudioDeviceSource audio = audioDevices(true)) {
    return std::make_unique<CAsyncManager>(memApi, std::move(audio), kNoPeriodicFlushMs);
}

// Every port gets the same buffer value and opens without failure; a test that needs a refusing
// port changes the returned device before adding it. The default value 17 gives a 255-byte output
// buffer, small enough to overflow with short messages. Port ids keep the order given, so a test
// can report them unsorted.
TFakeDevice instrument(UINT64 id, std::vector<UINT32> portIds, const std::string& name = "NEBLA-T QE",
                       UINT32 bufferValue = 17) {
    TFakeDevice device;
    device.id = id;
    device.name = name;
    for (UINT32 portId : portIds)
        device.ports.push_back(TFakePort{portId, bufferValue, false});
    return device;
}

QStringList names(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list.append(QString::fromLatin1(text));
    return list;
}

// Each value is cut to its low eight bits, so the lists should stay within 0 to 255.
Bytes bytesOf(std::initializer_list<int> values) {
    Bytes bytes;
    for (int value : values)
        bytes.push_back(UINT8(value));
    return bytes;
}

// ---- the port list ------------------------------------------------------------------------------

TEST(AsyncManagerTest, WithoutDriverOnlyNotAssignedIsListedAndNothingIsSent) {
    auto manager = makeManager();
    EXPECT_FALSE(manager->hasDriver());
    EXPECT_EQ(manager->refreshPortList(), names({"Not Assigned"}));
    // Device 0 with port 0 is the "Not Assigned" choice. Selecting it succeeds even without a
    // driver, yet leaves no port assigned, while a real device answers 0.
    EXPECT_EQ(manager->openPort(0, 0), 1);
    EXPECT_FALSE(manager->isPortAssigned());
    EXPECT_EQ(manager->openPort(kDeviceA, 1), 0);
    manager->startOutputThread();
    const UINT8 message[] = {0xF0, 0x43, 0xF7};
    EXPECT_EQ(manager->write(message, 3), 0);
    // The pair 0, 0 maps to index 0, the "Not Assigned" entry; a pair that is not in the list
    // gives -1 instead.
    EXPECT_EQ(manager->getPortIndex(0, 0), 0);
    EXPECT_EQ(manager->getPortIndex(kDeviceA, 1), -1);
}

// Without a driver the output thread still shares the buffer with the writers:
// the output mutex is there all the same.
TEST(AsyncManagerTest, WithoutDriverWritersAndTheOutputThreadShareTheOutputLock) {
    auto manager = makeManager();
    ASSERT_FALSE(manager->hasDriver());
    manager->startOutputThread();
    std::atomic<int> sent{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        // The lambda refers to the manager and the counter by reference, so both writers have to
        // be joined before either goes away. Waking the thread before each write makes it compete
        // with the writers for the buffer.
        writers.emplace_back([&] {
            const UINT8 message[] = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x00, 0x00, 0x00, 0x01, 0xF7};
            for (int i = 0; i < 500; ++i) {
                manager->wakeOutputThread();
                if (manager->write(message, int(sizeof message)) != 0) ++sent;
            }
        });
    }
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(sent.load(), 0);
    EXPECT_EQ(manager->bufferedBytes(), 0);
    // The output thread was started and not stopped explicitly, so destroying the manager here
    // also exercises its shutdown with that thread in place.
    manager.reset();
}

TEST(AsyncManagerTest, TwoDevicesWithTwoPortsEachAreNumberedInIdOrder) {
    TFakeAsyncDriver driver;
    // Reported out of order: the list sorts by (device id, port id).
    driver.addDevice(instrument(kDeviceB, {2, 1}));
    // Id 0x77 is lower than both instruments' ids. If this device were listed it would take index
    // 1 and move each expected pair below by one.
    TFakeDevice other = instrument(0x77, {1}, "NEBLA-T QE");
    other.vendor = 0x1234; // not the instrument's maker: skipped
    driver.addDevice(other);
    driver.addDevice(instrument(kDeviceA, {2, 1}));
    auto manager = makeManager();
    ASSERT_TRUE(manager->hasDriver());

    EXPECT_EQ(manager->refreshPortList(),
              names({"Not Assigned", "NEBLA-T QE", "NEBLA-T QE (2)", "NEBLA-T QE (3)", "NEBLA-T QE (4)"}));
    // Index 0 is the "Not Assigned" entry. The remaining pairs are sorted by device and then by
    // port, although B was added first and both devices report port 2 before port 1.
    const std::vector<std::pair<UINT64, UINT32>> expected{{0, 0}, {kDeviceA, 1}, {kDeviceA, 2}, {kDeviceB, 1}, {kDeviceB, 2}};
    for (int index = 0; index < int(expected.size()); ++index) {
        // Starting from 99 shows that the lookup really writes both values, also for index 0,
        // where the expected result is zero.
        UINT64 deviceId = 99;
        UINT32 portId = 99;
        ASSERT_TRUE(manager->getPortFromIndex(index, deviceId, portId));
        EXPECT_EQ(deviceId, expected[std::size_t(index)].first) << index;
        EXPECT_EQ(portId, expected[std::size_t(index)].second) << index;
        EXPECT_EQ(manager->getPortIndex(deviceId, portId), index);
    }
    // Every probe was closed and released; only the driver object lives.
    EXPECT_EQ(driver.openPorts(), 0);
    // The one remaining object is the driver object, which the manager holds for as long as it
    // lives.
    EXPECT_EQ(driver.liveObjects(), 1);
}

TEST(AsyncManagerTest, APortThatCannotBeOpenedIsMarkedAndNotNumbered) {
    TFakeAsyncDriver driver;
    TFakeDevice first = instrument(kDeviceA, {1, 2});
    first.ports[0].failOpen = true;
    driver.addDevice(first);
    driver.addDevice(instrument(kDeviceB, {1}));
    auto manager = makeManager();
    // The refused port keeps its place in the list, so later indexes do not shift, but it does not
    // count as a use of the name. The second port of A therefore gets the plain name and B's port
    // becomes number 2.
    EXPECT_EQ(manager->refreshPortList(), names({"Not Assigned", "! NEBLA-T QE", "NEBLA-T QE", "NEBLA-T QE (2)"}));
}

TEST(AsyncManagerTest, DifferentNamesStayUnnumberedAndAnEmptyNameReadsUnnamed) {
    TFakeAsyncDriver driver;
    driver.addDevice(instrument(kDeviceA, {1, 2}, ""));
    driver.addDevice(instrument(kDeviceB, {1}, "Studio"));
    auto manager = makeManager();
    // The replacement name takes part in the numbering like a real one, so two ports without a
    // name read "unnamed" and "unnamed (2)". "Studio" occurs once and gets no number.
    EXPECT_EQ(manager->refreshPortList(), names({"Not Assigned", "unnamed", "unnamed (2)", "Studio"}));
}

TEST(AsyncManagerTest, ANameFillingTheWholeRecordIsCutAtTheRecordsEnd) {
    TFakeAsyncDriver driver;
    // The name is exactly as long as the space from the name's offset to the end of the record,
    // which leaves no room for a terminating zero. The reader has to stop at the record's end by
    // itself.
    driver.addDevice(instrument(kDeviceA, {1}, std::string(kvNETDeviceRecordSize - kvNETDeviceRecordName, 'Q')));
    auto manager = makeManager();
    QStringList const list = manager->refreshPortList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1], QString(int(kvNETDeviceRecordSize - kvNETDeviceRecordName), QLatin1Char('Q')));
}

// One way to make listing fail. The script is a plain function pointer, so the lambdas in the
// table cannot capture anything and set up the failure through the driver they are given.
struct ListFailureCase {
    const char* name;
    void (*script)(TFakeAsyncDriver& driver);
};

TEST(AsyncManagerTest, AFailureWhileListingLeavesOnlyNotAssignedAndReleasesEverything) {
    const ListFailureCase cases[] = {
        {"device list", [](TFakeAsyncDriver& d) { d.setFailDeviceList(true); }},
        {"device open",
         [](TFakeAsyncDriver& d) {
             TFakeDevice device = instrument(kDeviceB, {1});
             device.failOpen = true;
             d.addDevice(device);
         }},
        {"port list",
         [](TFakeAsyncDriver& d) {
             TFakeDevice device = instrument(kDeviceB, {1});
             device.failPortList = true;
             d.addDevice(device);
         }},
    };
    for (const ListFailureCase& each : cases) {
        TFakeAsyncDriver driver;
        // A healthy device is present in each case. Its port must be missing from the result too:
        // a failure at the other device discards the whole list and does not just skip the failing
        // entry.
        driver.addDevice(instrument(kDeviceA, {1}));
        each.script(driver);
        auto manager = makeManager();
        EXPECT_EQ(manager->refreshPortList(), names({"Not Assigned"})) << each.name;
        EXPECT_EQ(driver.openPorts(), 0) << each.name;
        EXPECT_EQ(driver.liveObjects(), 1) << each.name;
        manager.reset();
        // With the manager gone the driver object is released as well, so the count drops from one
        // to zero.
        EXPECT_EQ(driver.liveObjects(), 0) << each.name;
    }
}

TEST(AsyncManagerTest, TheNetworkDriverServesWhenTheFireWireDriverIsMissing) {
    TFakeAsyncDriver driver(0);
    driver.addDevice(instrument(kDeviceA, {1}));
    auto manager = makeManager();
    EXPECT_TRUE(manager->hasDriver());
    EXPECT_EQ(manager->refreshPortList(), names({"Not Assigned", "NEBLA-T QE"}));
}

TEST(AsyncManagerTest, ADriverThatRefusesItsInterfaceLeavesTheManagerInert) {
    TFakeAsyncDriver driver;
    driver.setFailQuery(true);
    driver.addDevice(instrument(kDeviceA, {1}));
    auto manager = makeManager();
    EXPECT_FALSE(manager->hasDriver());
    EXPECT_EQ(manager->refreshPortList(), names({"Not Assigned"}));
    // The driver object obtained before the refusal must be given back. A working manager would
    // show one live object here.
    EXPECT_EQ(driver.liveObjects(), 0);
}

TEST(AsyncManagerTest, AudioInterfaceFlagsFollowTheAudioDriversDeviceList) {
    TFakeAsyncDriver driver;
    driver.addDevice(instrument(kDeviceA, {1}));
    driver.addDevice(instrument(kDeviceB, {1, 2}));
    {
        auto manager = makeManager(nullptr, audioDevices(true, {kDeviceB}));
        EXPECT_EQ(manager->isAudioInterfaceDevice(kDeviceA), 0);
        EXPECT_EQ(manager->isAudioInterfaceDevice(kDeviceB), 1);
        EXPECT_EQ(manager->isAudioInterfaceDevice(0x999), 0);
        // The argument is an index into the port list, not a port id: index 1 is A's port, 2 and 3
        // are B's two ports. Index 0, "Not Assigned", and index 4, past the end, are not flagged.
        // No explicit refresh is needed before asking.
        EXPECT_EQ(manager->isAudioInterfacePort(1), 0);
        EXPECT_EQ(manager->isAudioInterfacePort(2), 1);
        EXPECT_EQ(manager->isAudioInterfacePort(3), 1);
        EXPECT_EQ(manager->isAudioInterfacePort(4), 0);
        EXPECT_EQ(manager->isAudioInterfacePort(0), 0);
    }
    // An unreadable list flags nothing, whatever it would have held.
    auto manager = makeManager(nullptr, audioDevices(false, {kDeviceB}));
    EXPECT_EQ(manager->isAudioInterfaceDevice(kDeviceB), 0);
}

TEST(AsyncManagerTest, IndexesOutsideTheListFindNothing) {
    TFakeAsyncDriver driver;
    driver.addDevice(instrument(kDeviceA, {1}));
    auto manager = makeManager();
    UINT64 deviceId = 5;
    UINT32 portId = 5;
    // With one port the valid indexes are 0 and 1. A failed lookup also clears both outputs, so
    // the caller is not left with the old values of 5.
    EXPECT_FALSE(manager->getPortFromIndex(2, deviceId, portId));
    EXPECT_EQ(deviceId, 0u);
    EXPECT_EQ(portId, 0u);
    EXPECT_FALSE(manager->getPortFromIndex(-1, deviceId, portId));
    EXPECT_EQ(manager->openPortAt(2), 0);
    // Index 0 exists in the list but answers 0 here, unlike openPort(0, 0), which answers 1. Only
    // an index that names a real port opens something.
    EXPECT_EQ(manager->openPortAt(0), 0);
    EXPECT_EQ(manager->openPortAt(1), 1);
    EXPECT_EQ(manager->selectedDeviceId(), kDeviceA);
}

// ---- opening and closing ------------------------------------------------------------------------

TEST(AsyncManagerTest, TheBufferIsSizedFromTheFirstPortRecord) {
    struct CapacityCase {
        UINT32 value;
        SINT32 capacity;
    };
    // The capacity is (value - 16) * 255 bytes with the value capped at 512, so 17 gives 255 and
    // 512 gives 496 * 255 = 126480, as does anything larger. Values of 16 or less give 0, so a
    // small value cannot wrap around into a huge buffer.
    const CapacityCase cases[] = {{0, 0}, {16, 0}, {17, 255}, {100, 84 * 255}, {512, 126480}, {513, 126480},
                                  {0xFFFFFFFFu, 126480}};
    for (const CapacityCase& each : cases) {
        TFakeAsyncDriver driver;
        driver.addDevice(instrument(kDeviceA, {1}, "NEBLA-T QE", each.value));
        auto manager = makeManager();
        ASSERT_EQ(manager->openPort(kDeviceA, 1), 1) << each.value;
        EXPECT_EQ(manager->bufferCapacity(), each.capacity) << each.value;
        EXPECT_EQ(manager->bufferedBytes(), 0);
    }
}

TEST(AsyncManagerTest, OpeningRegistersTheObserverAndClosingReleasesPortAndDevice) {
    TFakeAsyncDriver driver;
    driver.addDevice(instrument(kDeviceA, {1, 2}));
    auto manager = makeManager();
    ASSERT_EQ(manager->openPort(kDeviceA, 2), 1);
    EXPECT_TRUE(manager->isPortAssigned());
    EXPECT_EQ(manager->selectedPortId(), 2u);
    EXPECT_NE(driver.observer(), nullptr);
    EXPECT_EQ(driver.observerKind(), kvNETObserverKind);
    EXPECT_EQ(driver.openPorts(), 1);
    // The open port is not probed again while listing.
    manager->refreshPortList();
    EXPECT_EQ(driver.openPorts(), 1);

    manager->closePort();
    EXPECT_FALSE(manager->isPortAssigned());
    EXPECT_EQ(driver.openPorts(), 0);
    // Closing gives back the port and device objects, leaving just the manager's hold on the
    // driver.
    EXPECT_EQ(driver.liveObjects(), 1);
    // Opening device 0 closes whatever was open.
    ASSERT_EQ(manager->openPort(kDeviceA, 1), 1);
    EXPECT_EQ(manager->openPort(0, 0), 1);
    EXPECT_EQ(driver.openPorts(), 0);
    manager.reset();
    EXPECT_EQ(driver.liveObjects(), 0);
}

TEST(AsyncManagerTest, FailuresToOpenAnswerZeroAndSelectNothing) {
    TFakeAsyncDriver driver;
    TFakeDevice device = instrument(kDeviceA, {1, 2});
    // This is the port with id 2; the port with id 1 stays usable, so the later failure on it
    // comes from the observer alone.
    device.ports[1].failOpen = true;
    driver.addDevice(device);
    auto manager = makeManager();
    EXPECT_EQ(manager->openPort(kDeviceB, 1), 0); // no such device
    EXPECT_EQ(manager->openPort(kDeviceA, 2), 0); // the port refuses
    EXPECT_FALSE(manager->isPortAssigned());
    // Here the port itself opens but registering the observer fails. That counts as a failure of
    // the whole open, and no port stays assigned.
    driver.setFailSetObserver(true);
    EXPECT_EQ(manager->openPort(kDeviceA, 1), 0);
    EXPECT_FALSE(manager->isPortAssigned());
    manager->startOutputThread();
    const UINT8 message[] = {0xF0, 0xF7};
    EXPECT_EQ(manager->write(message, 2), 0);
    EXPECT_EQ(driver.sentCount(), 0u);
}

// ---- output -------------------------------------------------------------------------------------

class AsyncOutputTest : public ::testing::Test {
protected:
    // Opens the only port with the given buffer value. The output thread is left to each test,
    // because writing without one is itself a case to check.
    void openWithCapacityValue(UINT32 value) {
        driver.addDevice(instrument(kDeviceA, {1}, "NEBLA-T QE", value));
        manager = makeManager();
        ASSERT_EQ(manager->openPort(kDeviceA, 1), 1);
    }
    // A background flush runs on the output thread, so its result has to be waited for. The count
    // includes sends the driver refused, which lets a test wait for a failed flush too.
    bool waitForSent(std::size_t count) {
        return companion_test::waitUntil([&] { return driver.sentCount() >= count; });
    }

    // Declared ahead of the manager so that it is destroyed after it: members go in reverse order,
    // and the manager still releases driver objects in its destructor.
    TFakeAsyncDriver driver;
    std::unique_ptr<CAsyncManager> manager;
};

TEST_F(AsyncOutputTest, NothingIsWrittenWithoutAnOutputThreadOrOpenPort) {
    openWithCapacityValue(17);
    const UINT8 message[] = {0xF0, 0x01, 0xF7};
    // The port is open here but no output thread runs. Below it is the other way round, and each
    // missing half alone is enough to refuse the write.
    EXPECT_EQ(manager->write(message, 3), 0);
    manager->closePort();
    manager->startOutputThread();
    EXPECT_EQ(manager->write(message, 3), 0);
    EXPECT_EQ(driver.sentCount(), 0u);
}

TEST_F(AsyncOutputTest, AnIdlePortSendsAtOnceAndTheRestIsCollectedUntilTheFlush) {
    openWithCapacityValue(17);
    manager->startOutputThread();
    const Bytes first = bytesOf({0xF0, 0x01, 0xF7});
    const Bytes second = bytesOf({0xF0, 0x02, 0x02, 0xF7});
    const Bytes third = bytesOf({0xF0, 0x03, 0xF7});
    EXPECT_EQ(manager->write(first.data(), int(first.size())), 1);
    EXPECT_EQ(manager->write(second.data(), int(second.size())), 1);
    EXPECT_EQ(manager->write(third.data(), int(third.size())), 1);
    // Checking this without waiting is reliable because the periodic flush is set far beyond the
    // length of a test. The second and third messages stay in the buffer as 4 + 3 = 7 bytes until
    // something wakes the thread.
    EXPECT_EQ(driver.sent(), std::vector<Bytes>{first});
    EXPECT_EQ(manager->bufferedBytes(), 7);

    // The driver says it can take more: the thread flushes at once.
    EXPECT_EQ(driver.deliver(kvNETEventReadyToSend, {}), S_OK);
    ASSERT_TRUE(waitForSent(2));
    Bytes together = second;
    together.insert(together.end(), third.begin(), third.end());
    EXPECT_EQ(driver.sent()[1], together);
    EXPECT_EQ(manager->bufferedBytes(), 0);
    EXPECT_EQ(driver.sent()[0], first);
}

TEST_F(AsyncOutputTest, AfterAFailedBackgroundFlushOneWriteIsRefusedAndTheNextWorks) {
    openWithCapacityValue(17);
    manager->startOutputThread();
    const Bytes message = bytesOf({0xF0, 0x10, 0xF7});
    ASSERT_EQ(manager->write(message.data(), 3), 1); // at once
    ASSERT_EQ(manager->write(message.data(), 3), 1); // collected
    // Set before the wake, since the flush happens on the other thread and could otherwise succeed
    // first.
    driver.setFailSend(true);
    manager->wakeOutputThread();
    ASSERT_TRUE(waitForSent(2));
    driver.setFailSend(false);

    // The driver accepts sends again by now, so this refusal comes from the remembered failure of
    // the flush. The message does not reach the driver, and the count stays at 2. Reporting the
    // failure once clears it, so the next write goes through.
    EXPECT_EQ(manager->write(message.data(), 3), 0);
    EXPECT_EQ(driver.sentCount(), 2u);
    EXPECT_EQ(manager->write(message.data(), 3), 1);
    EXPECT_EQ(driver.sentCount(), 3u);
}

TEST_F(AsyncOutputTest, AMessageLongerThanTheBufferGoesOutOnItsOwnAfterTheFlush) {
    openWithCapacityValue(17); // 255 bytes
    manager->startOutputThread();
    const Bytes first = bytesOf({0xF0, 0x01, 0xF7});
    const Bytes collected(10, 0x22);
    Bytes longOne(300, 0x33);
    longOne.front() = 0xF0;
    longOne.back() = 0xF7;
    ASSERT_EQ(manager->write(first.data(), 3), 1);
    ASSERT_EQ(manager->write(collected.data(), 10), 1);
    // 300 bytes exceed the 255-byte buffer, so the message can not be collected. The 10 waiting
    // bytes are sent first to keep the order, then the long message directly, both before write
    // returns.
    EXPECT_EQ(manager->write(longOne.data(), 300), 1);
    EXPECT_EQ(driver.sent(), (std::vector<Bytes>{first, collected, longOne}));
    EXPECT_EQ(manager->bufferedBytes(), 0);
}

TEST_F(AsyncOutputTest, AMessageThatFitsOnlyAfterTheFlushIsCollected) {
    openWithCapacityValue(17);
    manager->startOutputThread();
    const Bytes first = bytesOf({0xF0, 0x01, 0xF7});
    const Bytes collected(10, 0x22);
    const Bytes fits(250, 0x44);
    ASSERT_EQ(manager->write(first.data(), 3), 1);
    ASSERT_EQ(manager->write(collected.data(), 10), 1);
    // 10 + 250 = 260 bytes do not fit into 255, so the waiting 10 are sent. The 250 then fit into
    // the emptied buffer and stay there, which leaves two sends.
    EXPECT_EQ(manager->write(fits.data(), 250), 1);
    EXPECT_EQ(driver.sent(), (std::vector<Bytes>{first, collected}));
    EXPECT_EQ(manager->bufferedBytes(), 250);
}

TEST_F(AsyncOutputTest, WithoutBufferEveryMessageGoesOutAtOnce) {
    // The value 16 gives a capacity of 0, so there is nowhere to collect messages and each write
    // becomes its own send.
    openWithCapacityValue(16);
    manager->startOutputThread();
    const Bytes message = bytesOf({0xF0, 0x05, 0xF7});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(manager->write(message.data(), 3), 1);
    EXPECT_EQ(driver.sentCount(), 3u);
    EXPECT_EQ(manager->bufferedBytes(), 0);
}

TEST_F(AsyncOutputTest, AFailedSendIsReportedToItsWriter) {
    openWithCapacityValue(17);
    manager->startOutputThread();
    driver.setFailSend(true);
    const Bytes message = bytesOf({0xF0, 0x05, 0xF7});
    EXPECT_EQ(manager->write(message.data(), 3), 0);
    driver.setFailSend(false);
    // The failure was already answered to the write that caused it, so it is not held against this
    // one, unlike a failed background flush.
    EXPECT_EQ(manager->write(message.data(), 3), 1);
}

// ---- incoming data ------------------------------------------------------------------------------

struct SplitCase {
    const char* name;
    Bytes data;
    std::vector<Bytes> messages;
    HRESULT result;
};

TEST(AsyncSplitterTest, OnlyWholeMessagesFromTheStartArePassedOn) {
    // Messages are handed on as they are found, so those ahead of a bad or unfinished part still
    // arrive although the answer is E_FAIL. After a stray byte the splitter does not search for
    // the next start: in "bad byte between" the final F0 02 F7 is dropped. An F0 inside a message
    // is ordinary data; F7 ends it.
    const SplitCase cases[] = {
        {"two messages", bytesOf({0xF0, 0x01, 0xF7, 0xF0, 0x02, 0x03, 0xF7}),
         {bytesOf({0xF0, 0x01, 0xF7}), bytesOf({0xF0, 0x02, 0x03, 0xF7})}, 1},
        {"leading byte", bytesOf({0x00, 0xF0, 0x01, 0xF7}), {}, E_FAIL},
        {"bad byte between", bytesOf({0xF0, 0x01, 0xF7, 0x00, 0xF0, 0x02, 0xF7}), {bytesOf({0xF0, 0x01, 0xF7})},
         E_FAIL},
        {"cut off", bytesOf({0xF0, 0x01, 0x02}), {}, E_FAIL},
        {"second cut off", bytesOf({0xF0, 0xF7, 0xF0, 0x02}), {bytesOf({0xF0, 0xF7})}, E_FAIL},
        {"lone start", bytesOf({0xF0}), {}, E_FAIL},
        {"start inside", bytesOf({0xF0, 0xF0, 0xF7}), {bytesOf({0xF0, 0xF0, 0xF7})}, 1},
    };
    for (const SplitCase& each : cases) {
        // Exactly as long as the data, so a read past it is the sanitizer's.
        auto data = std::make_unique<UINT8[]>(each.data.size());
        std::copy(each.data.begin(), each.data.end(), data.get());
        std::vector<Bytes> seen;
        HRESULT const result = CAsyncPortObserver::splitMessages(
            data.get(), UINT32(each.data.size()), [&](const UINT8* message, int length) {
                seen.emplace_back(message, message + length);
                return true;
            });
        EXPECT_EQ(seen, each.messages) << each.name;
        EXPECT_EQ(result, each.result) << each.name;
    }
}

TEST(AsyncSplitterTest, TheAnswerIsThatOfTheLastMessage) {
    const Bytes data = bytesOf({0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7});
    int call = 0;
    // The counter makes this accept the first message and refuse the second, so the answer is 0.
    // The next callback starts from 1 and accepts only when the counter reaches 3, at the second
    // message, so the answer is 1. A refused message does not stop the splitting.
    auto acceptFirstOnly = [&](const UINT8*, int) { return ++call == 1; };
    EXPECT_EQ(CAsyncPortObserver::splitMessages(data.data(), UINT32(data.size()), acceptFirstOnly), 0);
    call = 1;
    auto acceptSecondOnly = [&](const UINT8*, int) { return ++call == 3; };
    EXPECT_EQ(CAsyncPortObserver::splitMessages(data.data(), UINT32(data.size()), acceptSecondOnly), 1);
    EXPECT_EQ(CAsyncPortObserver::splitMessages(nullptr, 4, acceptFirstOnly), E_FAIL);
    EXPECT_EQ(CAsyncPortObserver::splitMessages(data.data(), 0, acceptFirstOnly), E_FAIL);
}

// The instrument's object with the messages handed to it recorded.
class AsyncReceiveObject : public companion_test::CompanionTestObject {
public:
    struct Read {
        int port;
        Bytes bytes;
        bool lacksStart;
        bool channelMessage;
    };
    // Copies the bytes, so a recorded message does not depend on the caller's buffer. The lock
    // allows messages to be recorded on one thread while a test collects them on another.
    HRESULT MAPI_readMIDIFromPort(int port, const void* data, int length, bool lacksStart,
                                  bool channelMessage) override {
        auto const* bytes = static_cast<const UINT8*>(data);
        std::lock_guard<std::mutex> lock(m_readMutex);
        m_reads.push_back(Read{port, Bytes(bytes, bytes + length), lacksStart, channelMessage});
        return S_OK;
    }
    // Taking the messages and emptying the list happen under one lock, so a message arriving
    // meanwhile is kept for the next call.
    std::vector<Read> takeReads() {
        std::lock_guard<std::mutex> lock(m_readMutex);
        return std::exchange(m_reads, {});
    }

private:
    std::mutex m_readMutex;
    std::vector<Read> m_reads;
};

class AsyncObjectTest : public ::testing::Test {
protected:
    // One object serves the whole suite. The server instance is obtained before the object is
    // created, and the teardown goes the other way: first the object, then the server.
    static void SetUpTestSuite() {
        s_server = CAppServertollan::Instance();
        s_object = new AsyncReceiveObject();
        if (auto* own = qobject_cast<VornQObject_tollan*>(s_object->MAPI_qself())) own->stopThreads();
    }
    static void TearDownTestSuite() {
        s_object->Release();
        s_object = nullptr;
        if (s_server) s_server->release();
        s_server = nullptr;
    }
    // Drops whatever an earlier test left in the shared object, so each test sees just its own
    // messages.
    void SetUp() override { s_object->takeReads(); }

    static inline CAppServertollan* s_server = nullptr;
    static inline AsyncReceiveObject* s_object = nullptr;
};

TEST_F(AsyncObjectTest, IncomingMessagesReachTheObjectOneByOneOnPortOne) {
    TFakeAsyncDriver driver;
    driver.addDevice(instrument(kDeviceA, {1}));
    auto manager = makeManager(s_object);
    ASSERT_EQ(manager->openPort(kDeviceA, 1), 1);

    // The object answers S_OK, which is 0, but the observer reports 1 for an accepted last
    // message. Opening the port beforehand is what registers the observer that receives this
    // event.
    EXPECT_EQ(driver.deliver(kvNETEventDataReceived, bytesOf({0xF0, 0x43, 0x10, 0xF7, 0xF0, 0x43, 0x20, 0x01, 0xF7})), 1);
    std::vector<AsyncReceiveObject::Read> reads = s_object->takeReads();
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].bytes, bytesOf({0xF0, 0x43, 0x10, 0xF7}));
    EXPECT_EQ(reads[1].bytes, bytesOf({0xF0, 0x43, 0x20, 0x01, 0xF7}));
    for (const auto& read : reads) {
        EXPECT_EQ(read.port, 1);
        EXPECT_FALSE(read.lacksStart);
        EXPECT_FALSE(read.channelMessage);
    }

    // A stray byte at the start rejects the whole block, so the complete message behind it is not
    // delivered.
    EXPECT_EQ(driver.deliver(kvNETEventDataReceived, bytesOf({0x00, 0xF0, 0x43, 0xF7})), E_FAIL);
    EXPECT_TRUE(s_object->takeReads().empty());
    EXPECT_EQ(driver.deliver(kvNETEventDataReceived, {}), E_FAIL);
    // An event kind the observer does not handle is refused even when its data would be a whole
    // message.
    EXPECT_EQ(driver.deliver(2, bytesOf({0xF0, 0xF7})), E_FAIL);
    EXPECT_TRUE(s_object->takeReads().empty());
}

TEST_F(AsyncObjectTest, TheObjectsOwnManagerHasNoDriverHere) {
    // The old entry shows that the call replaces the contents of the list and does not append to
    // them.
    QStringList list{QStringLiteral("stale")};
    EXPECT_EQ(s_object->MAPI_getAsyncPortNameList(list), S_OK);
    EXPECT_EQ(list, names({"Not Assigned"}));

    // A port that is not found is reported through the index, which becomes -1, while the call
    // itself still answers S_OK.
    int index = 7;
    UINT64 deviceId = kDeviceA;
    EXPECT_EQ(s_object->MAPI_getAsyncPortIndex(index, deviceId, 1), S_OK);
    EXPECT_EQ(index, -1);
    deviceId = 0;
    EXPECT_EQ(s_object->MAPI_getAsyncPortIndex(index, deviceId, 0), S_OK);
    EXPECT_EQ(index, 0);

    UINT32 portId = 9;
    deviceId = 9;
    EXPECT_EQ(s_object->MAPI_getAsyncDevGuidPortIdFromIndex(0, deviceId, portId), S_OK);
    EXPECT_EQ(deviceId, 0u);
    EXPECT_EQ(portId, 0u);
    // Looking up by index is stricter: without a driver the list holds only index 0, so index 1
    // makes the call itself fail.
    EXPECT_EQ(s_object->MAPI_getAsyncDevGuidPortIdFromIndex(1, deviceId, portId), E_FAIL);
}

} // namespace
