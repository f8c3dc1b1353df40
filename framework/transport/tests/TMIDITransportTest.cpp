#include "framework/transport/TMIDIEvent.h"
#include "framework/transport/TMIDIEventPushThread.h"
#include "framework/transport/TMIDITransport.h"

#include "TransportTestSupport.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QString>

#include <cstdlib>
#include <cstring>

using namespace transport_test;

namespace {

// The platform-neutral half alone: the platform operations do nothing.
class PlainTransport : public TMIDITransport {
public:
    explicit PlainTransport(IMIDIPortAccessor_tollan* accessor = nullptr, bool* destroyed = nullptr)
        : TMIDITransport(accessor), m_destroyed(destroyed) {}
    ~PlainTransport() override {
        if (m_destroyed != nullptr) *m_destroyed = true;
    }
    int numberOfInputs() const override { return 0; }
    int numberOfOutputs() const override { return 0; }
    QUuid getInpPortDescriptor(int) const override { return QUuid(); }
    QUuid getOutPortDescriptor(int) const override { return QUuid(); }
    UINT32 openInput(int) override { return 0; }
    UINT32 closeInput() override { return 0; }
    UINT32 openOutput(int) override { return 0; }
    UINT32 closeOutput() override { return 0; }
    bool outputData(int, const void*) override { return false; }

private:
    bool* m_destroyed;
};

int feed(TMIDITransport& transport, const QByteArray& chunk, bool strictStart = true) {
    return transport.read(static_cast<int>(chunk.size()), chunk.constData(), strictStart, false);
}

class TMIDITransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        transport.registerMIDIobserver(&reader);
        transport.registerMIDIobserver(&reader); // only once in the list
        transport.startPusherThread();
    }

    PlainTransport transport;
    RecordingReader reader;
};

TEST_F(TMIDITransportTest, SysExGoesToPushThreadAndChannelBytesAtOnce) {
    const QByteArray sysex = bytes({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    const QByteArray chunk = sysex + bytes({0x90, 0x3C, 0x7F});
    EXPECT_EQ(feed(transport, chunk), chunk.size());

    ASSERT_TRUE(reader.waitFor(2));
    const auto got = reader.got();
    ASSERT_EQ(got.size(), 2u);
    // The channel message arrived on the reading thread, during read.
    const auto channel = got[0].bytes == bytes({0x90, 0x3C, 0x7F}) ? got[0] : got[1];
    const auto message = got[0].bytes == bytes({0x90, 0x3C, 0x7F}) ? got[1] : got[0];
    EXPECT_EQ(channel.bytes, bytes({0x90, 0x3C, 0x7F}));
    EXPECT_EQ(channel.thread, std::this_thread::get_id());
    EXPECT_EQ(message.bytes, sysex);
    EXPECT_NE(message.thread, std::this_thread::get_id());
    EXPECT_TRUE(message.strictStart);
}

TEST_F(TMIDITransportTest, SysExSplitOverThreeChunksArrivesOnceWhole) {
    EXPECT_EQ(feed(transport, bytes({0xF0, 0x43, 0x10})), 3);
    EXPECT_EQ(feed(transport, bytes({0x4C, 0x00, 0xF8, 0x00})), 4); // a clock byte inside stays in it
    EXPECT_EQ(feed(transport, bytes({0x7E, 0xF7})), 2);
    ASSERT_TRUE(reader.waitFor(1));
    transport.stopPusherThread(); // joined: nothing more can arrive
    const auto got = reader.got();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, bytes({0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF8, 0x00, 0x7E, 0xF7}));
}

TEST_F(TMIDITransportTest, DataByteWithoutMessageDroppedOnlyWhenStrict) {
    // Strict: the chunk is dropped and its unread bytes reported.
    EXPECT_EQ(feed(transport, bytes({0x10, 0x20, 0xF7}), true), 3);
    // Not strict: it starts a message.
    EXPECT_EQ(feed(transport, bytes({0x10, 0x20, 0xF7}), false), 3);
    ASSERT_TRUE(reader.waitFor(1));
    transport.stopPusherThread();
    const auto got = reader.got();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, bytes({0x10, 0x20, 0xF7}));
}

TEST_F(TMIDITransportTest, ManyMessagesArriveInOrder) {
    constexpr int kMessages = 300;
    for (int i = 0; i < kMessages; ++i) feed(transport, bytes({0xF0, i & 0x7F, (i >> 7) & 0x7F, 0xF7}));
    ASSERT_TRUE(reader.waitFor(kMessages));
    const auto got = reader.got();
    ASSERT_EQ(got.size(), static_cast<std::size_t>(kMessages));
    for (int i = 0; i < kMessages; ++i)
        ASSERT_EQ(got[i].bytes, bytes({0xF0, i & 0x7F, (i >> 7) & 0x7F, 0xF7})) << i;
}

TEST_F(TMIDITransportTest, CompleteMessageWithoutPushThreadIsDropped) {
    transport.stopPusherThread();
    EXPECT_FALSE(transport.hasPusherThread());
    feed(transport, bytes({0xF0, 0x01, 0xF7}));
    // A channel message still arrives, proving the reader is in place.
    feed(transport, bytes({0xC5, 0x01}));
    const auto got = reader.got();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, bytes({0xC5, 0x01}));

    // Restarted, messages flow again.
    transport.startPusherThread();
    feed(transport, bytes({0xF0, 0x02, 0xF7}));
    ASSERT_TRUE(reader.waitFor(2));
}

TEST_F(TMIDITransportTest, OversizeMessageDroppedAndNextOneDelivered) {
    QByteArray huge(TMIDITransport::kMaxMessageBytes, '\x01');
    huge[0] = '\xF0';
    feed(transport, huge);                       // still open, at the limit
    feed(transport, bytes({0x01, 0x02, 0xF7})); // beyond it: dropped to its end
    feed(transport, bytes({0x03, 0xF7}));       // a stray tail is not a start
    feed(transport, bytes({0xF0, 0x05, 0xF7}));
    ASSERT_TRUE(reader.waitFor(1));
    transport.stopPusherThread();
    const auto got = reader.got();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, bytes({0xF0, 0x05, 0xF7}));
}

TEST_F(TMIDITransportTest, RefusesEmptyAndNullChunks) {
    EXPECT_EQ(transport.read(0, "", true, false), 0);
    EXPECT_EQ(transport.read(-5, "\xF0", true, false), 0);
    EXPECT_EQ(transport.read(3, nullptr, true, false), 0);
    EXPECT_TRUE(reader.got().empty());
}

TEST(TMIDITransportLengthTest, MessageLengthsByStatus) {
    PlainTransport transport;
    struct Case {
        unsigned char status;
        int length;
    };
    constexpr Case cases[] = {{0x90, 3}, {0xC5, 2}, {0xF2, 3}, {0xF3, 2}, {0xF8, 1}, {0x00, 1}, {0x7F, 1},
                              {0x80, 3}, {0xBF, 3}, {0xD0, 2}, {0xE7, 3}, {0xF0, 1}, {0xF1, 1}, {0xF7, 1},
                              {0xFF, 1}};
    for (const Case& each : cases) EXPECT_EQ(transport.midi_msg_length(each.status), each.length) << int(each.status);
}

TEST(TMIDITransportLifeTest, ReleaseDeletesWithTheLastReference) {
    bool destroyed = false;
    auto* transport = new PlainTransport(nullptr, &destroyed);
    transport->startPusherThread();
    EXPECT_EQ(transport->AddRef(), 2);
    EXPECT_EQ(transport->Release(), 1);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(transport->Release(), 0); // joins the push thread on the way
    EXPECT_TRUE(destroyed);
}

TEST(TMIDITransportLifeTest, PendingMessagesFreedWhenStopped) {
    // A reader that blocks the push thread until released, so messages queue up.
    struct BlockingReader : TMIDIReaderRefConInterface {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false;
        bool release = false;
        int read(int length, const void*, bool, bool) override {
            std::unique_lock guard(lock);
            entered = true;
            changed.notify_all();
            changed.wait(guard, [&] { return release; });
            return length;
        }
    } reader;
    PlainTransport transport;
    transport.registerMIDIobserver(&reader);
    transport.startPusherThread();
    feed(transport, bytes({0xF0, 0x01, 0xF7}));
    {
        std::unique_lock guard(reader.lock);
        ASSERT_TRUE(reader.changed.wait_for(guard, test_deadline::kMustCome, [&] { return reader.entered; }));
    }
    for (int i = 0; i < 10; ++i) feed(transport, bytes({0xF0, 0x02, 0xF7}));
    std::thread releaser([&] {
        std::lock_guard guard(reader.lock);
        reader.release = true;
        reader.changed.notify_all();
    });
    transport.stopPusherThread(); // the queued ones are freed, not leaked (the leak checker watches)
    releaser.join();
    EXPECT_FALSE(transport.hasPusherThread());
}

// Collects the warnings logged while it lives.
class WarningCapture {
public:
    WarningCapture() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&WarningCapture::handle);
    }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    std::vector<QString> lines() const {
        std::lock_guard guard(s_lock);
        return s_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtWarningMsg) return;
        std::lock_guard guard(s_lock);
        s_lines.push_back(text);
    }
    static inline std::mutex s_lock;
    static inline std::vector<QString> s_lines;
    QtMessageHandler m_previous = nullptr;
};

// A numbered message: F0 7D hi lo F7.
QByteArray numbered(int n) {
    return bytes({0xF0, 0x7D, (n >> 7) & 0x7F, n & 0x7F, 0xF7});
}

std::unique_ptr<TMIDIEvent> eventOf(const QByteArray& message) {
    return std::make_unique<TMIDIEvent>(TMIDIEvent{message});
}

TEST(TMIDIEventPushThreadTest, DeliversInPushOrderWhilePushesGoOn) {
    PlainTransport transport;
    RecordingReader reader;
    transport.registerMIDIobserver(&reader);
    TMIDIEventPushThread thread(transport);
    thread.start();
    constexpr int kCount = 1000; // below kMaxPending: nothing may be dropped
    static_assert(kCount < TMIDIEventPushThread::kMaxPending);
    for (int n = 0; n < kCount; ++n) ASSERT_TRUE(thread.push(eventOf(numbered(n)))) << n;
    ASSERT_TRUE(reader.waitFor(kCount));
    thread.stop();
    ASSERT_TRUE(thread.wait(QDeadlineTimer(test_deadline::kMustComeMs)));
    const auto got = reader.got();
    ASSERT_EQ(got.size(), std::size_t(kCount));
    for (int n = 0; n < kCount; ++n) EXPECT_EQ(got[n].bytes, numbered(n)) << n;
}

TEST(TMIDIEventPushThreadTest, FullQueueDropsWholeMessagesWithALogLine) {
    PlainTransport transport;
    RecordingReader reader;
    transport.registerMIDIobserver(&reader);
    TMIDIEventPushThread thread(transport); // not started yet: nothing is taken out
    EXPECT_EQ(TMIDIEventPushThread::kMaxPending, 2048);
    for (int n = 0; n < TMIDIEventPushThread::kMaxPending; ++n)
        ASSERT_TRUE(thread.push(eventOf(numbered(n)))) << n;
    EXPECT_EQ(thread.pending(), TMIDIEventPushThread::kMaxPending);
    {
        WarningCapture warnings;
        EXPECT_FALSE(thread.push(eventOf(bytes({0xF0, 0x11, 0x22, 0xF7}))));
        EXPECT_FALSE(thread.push(eventOf(bytes({0xF0, 0x33, 0xF7}))));
        const auto lines = warnings.lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(lines[0].contains(QStringLiteral("4 bytes dropped"))) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].contains(QStringLiteral("3 bytes dropped"))) << lines[1].toStdString();
    }
    EXPECT_EQ(thread.pending(), TMIDIEventPushThread::kMaxPending);

    // What was taken arrives whole and in order; the dropped ones never do.
    thread.start();
    ASSERT_TRUE(reader.waitFor(TMIDIEventPushThread::kMaxPending));
    thread.stop();
    ASSERT_TRUE(thread.wait(QDeadlineTimer(test_deadline::kMustComeMs)));
    const auto got = reader.got();
    ASSERT_EQ(got.size(), std::size_t(TMIDIEventPushThread::kMaxPending));
    for (int n = 0; n < TMIDIEventPushThread::kMaxPending; ++n) ASSERT_EQ(got[n].bytes, numbered(n)) << n;
}

TEST(TMIDIEventPushThreadTest, StopFreesTheQueuedMessagesAndRefusesLaterOnes) {
    PlainTransport transport;
    TMIDIEventPushThread thread(transport); // never started
    // Each queued message shares its bytes with a copy kept here: once the
    // message is freed, the copy is the only owner left.
    std::vector<QByteArray> kept;
    for (int n = 0; n < 5; ++n) {
        kept.push_back(numbered(n));
        ASSERT_TRUE(thread.push(eventOf(kept.back())));
        ASSERT_FALSE(kept.back().isDetached());
    }
    EXPECT_EQ(thread.pending(), 5);
    thread.stop();
    EXPECT_EQ(thread.pending(), 0);
    for (const QByteArray& copy : kept) EXPECT_TRUE(copy.isDetached());

    QByteArray late = numbered(9);
    EXPECT_FALSE(thread.push(eventOf(late)));
    EXPECT_TRUE(late.isDetached()) << "a message pushed after the stop is freed at once";
    EXPECT_EQ(thread.pending(), 0);
}

TEST(TMIDIEventPushThreadTest, StopWakesAnIdleThread) {
    PlainTransport transport;
    for (int round = 0; round < 50; ++round) {
        TMIDIEventPushThread thread(transport);
        thread.start();
        thread.stop(); // may come before the thread first waits: no wake-up may be lost
        ASSERT_TRUE(thread.wait(QDeadlineTimer(test_deadline::kMustComeMs))) << round;
    }
}

// ---- Port identities and listings --------------------------------------------

const QUuid kFirst = QUuid::fromString(QStringLiteral("{00000001-0000-0000-0000-000000000000}"));
const QUuid kSecond = QUuid::fromString(QStringLiteral("{00000002-0000-0000-0000-000000000000}"));
const QUuid kThird = QUuid::fromString(QStringLiteral("{00000003-0000-0000-0000-000000000000}"));
const QUuid kFourth = QUuid::fromString(QStringLiteral("{12345678-9abc-def0-1122-334455667788}"));

TEST(TMIDITransportPortsTest, FriendlyNameLooksAtOutputsThenInputs) {
    FixedPortAccessor accessor;
    accessor.outputs.insert(kFirst, QStringLiteral("1;QE Port1<[Out]>"));
    accessor.inputs.insert(kFirst, QStringLiteral("1;Other"));
    accessor.inputs.insert(kSecond, QStringLiteral("2;QE <[Inp]>Port4<[Inp]>"));
    accessor.inputs.insert(kThird, QStringLiteral("3"));
    PlainTransport transport(&accessor);

    EXPECT_EQ(transport.friendlyName(kFirst), QStringLiteral("QE Port1"));
    EXPECT_EQ(transport.friendlyName(kSecond), QStringLiteral("QE Port4"));
    // No name field, or no port: the identity's text.
    EXPECT_EQ(transport.friendlyName(kThird), kThird.toString());
    EXPECT_EQ(transport.friendlyName(kFourth), kFourth.toString());
    EXPECT_EQ(PlainTransport().friendlyName(kFourth), kFourth.toString());
}

TEST(TMIDITransportPortsTest, DescriptorPortIsTheEntryNumber) {
    FixedPortAccessor accessor;
    accessor.outputs.insert(kFirst, QStringLiteral("12;Out"));
    accessor.inputs.insert(kSecond, QStringLiteral("3;In"));
    accessor.inputs.insert(kThird, QStringLiteral("x;Broken"));
    PlainTransport transport(&accessor);
    EXPECT_EQ(transport.getOutDescriptorPort(kFirst), 12);
    EXPECT_EQ(transport.getInpDescriptorPort(kFirst), 0);
    EXPECT_EQ(transport.getInpDescriptorPort(kSecond), 3);
    EXPECT_EQ(transport.getInpDescriptorPort(kThird), 0);
    EXPECT_EQ(PlainTransport().getOutDescriptorPort(kFirst), 0);
}

QString nameOf(const unsigned short* text) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
}

QUuid uuidOf(const Z_GUID& guid) {
    return QUuid(guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                 guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
}

void freeList(TMIDIPortList& list) {
    for (int i = 0; i < list.count; ++i) std::free(list.ports[i].name);
    std::free(list.ports);
    list = TMIDIPortList{0, nullptr};
}

TEST(TMIDITransportPortsTest, MIDIPortsSortsAsTextAndFillsRecords) {
    FixedPortAccessor accessor;
    accessor.outputs.insert(kFirst, QStringLiteral("2;Two"));
    accessor.outputs.insert(kSecond, QStringLiteral("10;Ten"));
    accessor.outputs.insert(kThird, QStringLiteral("broken"));
    accessor.outputs.insert(kFourth, QStringLiteral("1;A<;>B"));
    TMIDIPortList list{0, nullptr};
    TMIDITransport::MIDIPorts(&accessor, true, &list);
    ASSERT_EQ(list.count, 4);
    ASSERT_NE(list.ports, nullptr);

    struct Expected {
        int number;
        QUuid identity;
        QString name;
    };
    const Expected expected[] = {
        {10, kSecond, QStringLiteral("Ten")},  // "10;" sorts before "1;" and "2;" ('0' < ';')
        {1, kFourth, QStringLiteral("A<;>B")}, // a name may hold the separator
        {2, kFirst, QStringLiteral("Two")},
        {0, kThird, QString()}, // no fields: number 0, empty name
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.ports[i].number, expected[i].number) << i;
        EXPECT_EQ(uuidOf(list.ports[i].identity), expected[i].identity) << i;
        EXPECT_EQ(nameOf(list.ports[i].name), expected[i].name) << i;
    }

    // An array already there is left alone.
    TMIDIPortRecord* before = list.ports;
    TMIDITransport::MIDIPorts(&accessor, true, &list);
    EXPECT_EQ(list.ports, before);
    freeList(list);

    TMIDITransport::MIDIPorts(nullptr, true, &list);
    EXPECT_EQ(list.ports, nullptr);
    TMIDITransport::MIDIPorts(&accessor, false, &list); // no inputs
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.ports, nullptr);
}

TEST(TMIDITransportPortsTest, MIDIPortsBoundedByTheMapWhenTheCountClaimsMore) {
    FixedPortAccessor accessor;
    accessor.inputs.insert(kFirst, QStringLiteral("1;One"));
    accessor.claimed = 3;
    TMIDIPortList list{0, nullptr};
    TMIDITransport::MIDIPorts(&accessor, false, &list);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.ports[0].number, 1);
    EXPECT_EQ(nameOf(list.ports[0].name), QStringLiteral("One"));
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(list.ports[i].number, 0);
        EXPECT_TRUE(uuidOf(list.ports[i].identity).isNull());
        EXPECT_EQ(nameOf(list.ports[i].name), QString());
    }
    freeList(list);
}

} // namespace
