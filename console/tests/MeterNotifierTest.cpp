// The level meters: which meter addresses ask the instrument and with what bytes,
// polling while online and its end when the editor goes offline, which reply
// reaches which meter and how its level reads, replies too short to hold a level,
// replies from a receive thread, and a reply through the editor's receive path.
#include "CompanionTestSupport.h"

#include "console/MeterNotifier.h"

#include <QMetaObject>
#include <QThread>

#include <memory>
#include <thread>
#include <vector>

namespace {

using companion_test::Bytes;
using companion_test::CompanionSuite;
using companion_test::runEventLoopFor;
using companion_test::waitUntil;
using EdAddress = VornEditorMidi_tollan::Address;

// The block numbers these names bind to are checked in EachMeterAsksForItsOwnAddress: the master
// meter is block 212, the two insertion meters are 213 and 214. Calls to object().write and read
// in this file use those numbers directly.
const QString kMasterMeter = QStringLiteral("00kMultiMasterEffectMeter/kLevelMeter");
const QString kInsertionAMeter = QStringLiteral("FEkVoiceInsertionBlockMeter/kLevelMeter");
const QString kInsertionBMeter = QStringLiteral("FE01kVoiceInsertionBlockMeter/kLevelMeter");
// The same parameter number serves in the three meter blocks, so block and part alone tell one
// level from another.
constexpr short kLevelMeterParameter = 1;

// The page side of a meter: the levels its slot was given, and on which thread.
class MeterReceiver : public QObject {
    Q_OBJECT
public:
    // One entry for each slot call, in order, so a test can check how often a level arrived as
    // well as its value. Tests clear it once the meter is made, so that anything delivered while
    // binding does not count.
    std::vector<int> levels;
    // Once set it stays set, so a single call on a wrong thread is still seen at the end of the
    // test.
    bool offUiThread = false;

public slots:
    void onLevel(int level) {
        levels.push_back(level);
        if (!companion_test::onUiThread()) offUiThread = true;
    }
};

// F0 43 1n 7F 03 aH aM aL lo hi F7.
Bytes meterReply(EdAddress address, UINT8 low, UINT8 high, UINT8 device = 0) {
    // The device number fills the low four bits of the third byte and must stay within 0 to 15:
    // device 15 gives 0x1F, while a larger number would change the message kind in the upper bits.
    // The address sits at indexes 5 to 7 and the level at 8 and 9.
    return {0xF0, 0x43, UINT8(0x10 | device), 0x7F, 0x03, address.high, address.mid, address.low, low, high, 0xF7};
}

// F0 43 3n 7F 03 aH aM aL F7.
Bytes meterRequest(EdAddress address, UINT8 device) {
    // Same header as a reply, but with 3 in the upper half of the third byte and no data, which
    // makes nine bytes. Device 5 gives 0x35.
    return {0xF0, 0x43, UINT8(0x30 | device), 0x7F, 0x03, address.high, address.mid, address.low, 0xF7};
}

// Each test sets the connection state, makes meters bound to receivers, and then either looks at
// the messages the shared object wrote or hands in a reply and looks at the receiver's levels. The
// object outlives a single test, so levels and records are put back before each one.
class MeterNotifierTest : public CompanionSuite {
protected:
    void SetUp() override {
        CompanionSuite::SetUp();
        // Levels that earlier tests left in the shared object read 0 again.
        object().write(212, kLevelMeterParameter, 0, 0);
        // The insertion blocks hold a level for each of the 16 parts; the master block was cleared
        // above at part 0, the one part it has.
        for (short part = 0; part < 16; ++part) {
            object().write(213, kLevelMeterParameter, part, 0);
            object().write(214, kLevelMeterParameter, part, 0);
        }
        // Comes last, so that the records a test reads start after this preparation.
        object().resetRecords();
    }
    void TearDown() override {
        // The meters are children of the receivers; they go first.
        receivers.clear();
        // The meters were given a pointer to the shared object, so the base class cleans up once
        // they are gone.
        CompanionSuite::TearDown();
    }

    // The vector holds pointers, so a returned reference stays valid when later receivers make the
    // vector grow. Tests with several meters rely on that.
    MeterReceiver& newReceiver() {
        receivers.push_back(std::make_unique<MeterReceiver>());
        return *receivers.back();
    }

    // The receiver is the Qt parent and so owns the meter; the returned pointer is good until the
    // receiver is destroyed. The index is the part, and -1 leaves the meter unbound. SLOT matches
    // by text, so it must agree with the signature of onLevel.
    CMeterNotifier_tollan* makeMeter(MeterReceiver& receiver, const QString& name, int index) {
        return new CMeterNotifier_tollan(&object(), &receiver, name, index, SLOT(onLevel(int)));
    }

    // The connection state lives at block 216, parameter 3, part 0. The tests use 0 for offline, 1
    // for connected but not in step, and 2 for online. Reading it back proves the write took
    // effect; a failed check leaves this helper, not the calling test.
    static void setOnline(int state) {
        ASSERT_EQ(object().write(216, 3, 0, state), S_OK);
        ASSERT_EQ(object().read(216, 3, 0), state);
    }

    // The parameter requests written, in order (the only kind a meter sends).
    static std::vector<Bytes> requests() {
        // The device number is masked out of the comparison, so requests from any device count.
        // The address is not looked at here, which is why the tests compare whole messages.
        std::vector<Bytes> found;
        for (const Bytes& message : object().written())
            if (message.size() == 9 && message[0] == 0xF0 && message[1] == 0x43 && (message[2] & 0xF0) == 0x30)
                found.push_back(message);
        return found;
    }

    static VornQObject_tollan* companion() { return qobject_cast<VornQObject_tollan*>(object().MAPI_qself()); }

    // Straight from the companion, as the receive dispatcher raises it.
    static void deliver(Bytes message) {
        // The message is taken by value because the signal wants a writable pointer. On the page's
        // thread the meters handle it before the emit returns, so the buffer lives long enough and
        // callers can check levels on the next line.
        ASSERT_NE(companion(), nullptr);
        emit companion()->meterLevelReceived(int(message.size()), message.data());
    }

    static void fireTimer(CMeterNotifier_tollan* meter) {
        // Raises the expiry by hand instead of waiting eight seconds. It also works on a stopped
        // timer, which lets the offline tests check that the expiry handler itself declines to
        // ask.
        ASSERT_TRUE(QMetaObject::invokeMethod(meter->requestTimer(), "timeout", Qt::DirectConnection));
    }

    // Owns the receivers and, through Qt parenthood, their meters.
    std::vector<std::unique_ptr<MeterReceiver>> receivers;
};

TEST(MeterNotifierAddress, EachMeterBlockAndPartHasItsInstrumentAddress) {
    struct Row {
        short block;
        short part;
        bool valid;
        EdAddress address;
    };
    // The high byte is 0x61 plus the distance from block 212 and the middle byte is the part:
    // block 213, part 15 gives 62 0F 00.
    const Row rows[] = {
        {212, 0, true, {0x61, 0x00, 0x00}},
        {213, 0, true, {0x62, 0x00, 0x00}},
        {213, 15, true, {0x62, 0x0F, 0x00}},
        {214, 3, true, {0x63, 0x03, 0x00}},
        {214, 15, true, {0x63, 0x0F, 0x00}},
        // Parts the instrument does not have, and blocks that are no meters.
        {213, -1, false, {}},
        {214, -2, false, {}},
        {214, 16, false, {}},
        {211, 0, false, {}},
        {215, 0, false, {}},
        {216, 3, false, {}},
        {37, 0, false, {}},
    };
    for (const Row& row : rows) {
        // Starts from a value no row expects, so the comparison below shows that the address is
        // written in both outcomes: a refused block or part must leave a default address, not the
        // caller's old one.
        EdAddress address(0x55, 0x55, 0x55);
        EXPECT_EQ(CMeterNotifier_tollan::instrumentAddress(row.block, row.part, address), row.valid)
            << row.block << "/" << row.part;
        EXPECT_TRUE(address == row.address) << row.block << "/" << row.part;
    }
}

TEST_F(MeterNotifierTest, OnlineTheRequestGoesOutAtOnceAndTheTimerRepeatsIt) {
    // Preference 0 supplies the device number, here 5, which must show up as 0x35 in the request.
    object().prefs().setValue(0, 5);
    setOnline(2);
    CMeterNotifier_tollan* meter = makeMeter(newReceiver(), kInsertionAMeter, 3);
    runEventLoopFor(10);

    EdAddress address;
    ASSERT_TRUE(meter->meterAddress(address));
    EXPECT_TRUE(address == EdAddress(0x62, 0x03, 0x00));
    Bytes const expected = meterRequest(address, 5);
    // Spelled out byte by byte, so a mistake in meterRequest cannot hide by appearing on both
    // sides of the other comparisons.
    EXPECT_EQ(expected, (Bytes{0xF0, 0x43, 0x35, 0x7F, 0x03, 0x62, 0x03, 0x00, 0xF7}));
    EXPECT_EQ(requests(), std::vector<Bytes>({expected}));

    QTimer* timer = meter->requestTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), CMeterNotifier_tollan::kMeterRequestIntervalMs);
    // The line above ties the timer to the constant; this one pins the constant's value, so
    // changing the polling rate has to be a deliberate change here too.
    EXPECT_EQ(timer->interval(), 8000);

    // Each expiry asks once more, with the device number of the moment.
    fireTimer(meter);
    EXPECT_EQ(requests(), std::vector<Bytes>({expected, expected}));
    // The meter already exists, so a request carrying 0x3F shows that the device number is read
    // when sending and not kept from construction.
    object().prefs().setValue(0, 15);
    fireTimer(meter);
    EXPECT_EQ(requests().back(), meterRequest(address, 15));
    EXPECT_EQ(requests().size(), 3u);
}

TEST_F(MeterNotifierTest, EachMeterAsksForItsOwnAddress) {
    setOnline(2);
    struct Row {
        const QString* name;
        int index;
        EdAddress address;
    };
    const Row rows[] = {
        {&kMasterMeter, 0, {0x61, 0x00, 0x00}},
        {&kInsertionAMeter, 0, {0x62, 0x00, 0x00}},
        {&kInsertionAMeter, 15, {0x62, 0x0F, 0x00}},
        {&kInsertionBMeter, 7, {0x63, 0x07, 0x00}},
    };
    for (const Row& row : rows) {
        // Meters from earlier rows live on with their receivers, so the records are emptied to
        // leave just the request of the meter made next.
        object().resetRecords();
        CMeterNotifier_tollan* meter = makeMeter(newReceiver(), *row.name, row.index);
        runEventLoopFor(5);
        EXPECT_EQ(requests(), std::vector<Bytes>({meterRequest(row.address, 0)})) << row.name->toStdString();
        EXPECT_EQ(meter->block, row.address.high == 0x61 ? 212 : row.address.high == 0x62 ? 213 : 214);
        EXPECT_EQ(meter->parameter, kLevelMeterParameter);
    }
}

TEST_F(MeterNotifierTest, AnAddressOutsideTheMeterBlocksNeverAsks) {
    setOnline(2);
    MeterReceiver& receiver = newReceiver();
    // This name binds to a real address, block 37, so the refusal comes from the block not being a
    // meter and not from a failed lookup.
    CMeterNotifier_tollan* meter =
        makeMeter(receiver, QStringLiteral("00kMultiCommonParam8/kAssignableKnob2Value"), 0);
    runEventLoopFor(10);
    EXPECT_EQ(meter->block, 37);
    EdAddress address;
    EXPECT_FALSE(meter->meterAddress(address));
    EXPECT_FALSE(meter->requestTimer()->isActive());

    // With the state online, each way into polling is tried by hand; the address check has to stop
    // them all.
    meter->start();
    meter->postMeterRequest();
    fireTimer(meter);
    meter->applyConnection(0);
    EXPECT_FALSE(meter->requestTimer()->isActive());
    EXPECT_TRUE(requests().empty());

    // No reply is its level either.
    std::vector<int> const before = receiver.levels;
    // The default address is included because that is what instrumentAddress leaves when it
    // refuses a block. A meter that ignored the refusal would take that reply for its own.
    for (EdAddress reply : {EdAddress(0x61, 0, 0), EdAddress(0x62, 0, 0), EdAddress(0x63, 0, 0), EdAddress()})
        deliver(meterReply(reply, 0x10, 0x02));
    EXPECT_EQ(receiver.levels, before);
}

TEST_F(MeterNotifierTest, OfflineNothingIsAskedAndTheTimerRests) {
    CMeterNotifier_tollan* meter = makeMeter(newReceiver(), kInsertionBMeter, 3);
    runEventLoopFor(10);
    EdAddress address;
    // The address is valid, so the connection state is the one thing holding the meter back.
    EXPECT_TRUE(meter->meterAddress(address));
    EXPECT_FALSE(meter->requestTimer()->isActive());

    meter->postMeterRequest();
    fireTimer(meter);
    EXPECT_TRUE(requests().empty());

    // Connected but not in step is not online either.
    setOnline(1);
    runEventLoopFor(5);
    meter->postMeterRequest();
    EXPECT_TRUE(requests().empty());
    EXPECT_FALSE(meter->requestTimer()->isActive());
}

TEST_F(MeterNotifierTest, GoingOfflineWhilePollingStopsTheTimerAndShowsZero) {
    setOnline(2);
    MeterReceiver& receiver = newReceiver();
    CMeterNotifier_tollan* meter = makeMeter(receiver, kMasterMeter, 0);
    // Checked without running the event loop first: a meter made while online is already polling
    // when its constructor returns.
    ASSERT_TRUE(meter->requestTimer()->isActive());
    deliver(meterReply({0x61, 0x00, 0x00}, 0x10, 0x02));
    ASSERT_FALSE(receiver.levels.empty());
    ASSERT_EQ(receiver.levels.back(), 528);
    EXPECT_EQ(object().read(212, kLevelMeterParameter, 0), 528);

    setOnline(0);
    // The state change may need the event loop to reach the meter, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return !meter->requestTimer()->isActive(); }));
    EXPECT_EQ(receiver.levels.back(), 0);
    // The zero goes into the shared object as well as to the page, so a later reader does not find
    // the stale 528.
    EXPECT_EQ(object().read(212, kLevelMeterParameter, 0), 0);

    // Back online: polling again, at once.
    object().resetRecords();
    setOnline(2);
    ASSERT_TRUE(waitUntil([&] { return meter->requestTimer()->isActive(); }));
    EXPECT_EQ(requests(), std::vector<Bytes>({meterRequest({0x61, 0x00, 0x00}, 0)}));
}

TEST_F(MeterNotifierTest, ApplyConnectionStartsPolling) {
    setOnline(2);
    // Index -1: bound later, when the page assigns its part.
    CMeterNotifier_tollan* meter = makeMeter(newReceiver(), kInsertionBMeter, -1);
    runEventLoopFor(5);
    EdAddress address;
    EXPECT_FALSE(meter->meterAddress(address));
    EXPECT_FALSE(meter->requestTimer()->isActive());
    EXPECT_TRUE(requests().empty());

    // No event loop runs between the assignment and the checks, so binding a part must start
    // polling within the call itself.
    ASSERT_EQ(object().MAPI_assignServer(meter, 9), S_OK);
    EXPECT_TRUE(meter->requestTimer()->isActive());
    EXPECT_EQ(requests(), std::vector<Bytes>({meterRequest({0x63, 0x09, 0x00}, 0)}));

    // Another part: the request follows it.
    object().resetRecords();
    // The timer is already running at this point; the new part is still asked for at once instead
    // of at the next expiry.
    ASSERT_EQ(object().MAPI_assignServer(meter, 2), S_OK);
    EXPECT_EQ(requests(), std::vector<Bytes>({meterRequest({0x63, 0x02, 0x00}, 0)}));
    ASSERT_TRUE(meter->meterAddress(address));
    EXPECT_TRUE(address == EdAddress(0x63, 0x02, 0x00));
}

TEST_F(MeterNotifierTest, AReplyReachesOnlyTheMeterOfItsAddress) {
    setOnline(2);
    MeterReceiver& master = newReceiver();
    MeterReceiver& a3 = newReceiver();
    MeterReceiver& b3 = newReceiver();
    MeterReceiver& b4 = newReceiver();
    makeMeter(master, kMasterMeter, 0);
    makeMeter(a3, kInsertionAMeter, 3);
    makeMeter(b3, kInsertionBMeter, 3);
    makeMeter(b4, kInsertionBMeter, 4);
    runEventLoopFor(5);
    for (MeterReceiver* r : {&master, &a3, &b3, &b4})
        r->levels.clear();

    // The signal goes to all four meters and each one filters by address. The a3 meter differs
    // from the target in the block byte alone and b4 in the part byte alone, so both bytes have to
    // be compared.
    deliver(meterReply({0x63, 0x03, 0x00}, 0x10, 0x02));
    EXPECT_EQ(b3.levels, std::vector<int>({528}));
    EXPECT_TRUE(master.levels.empty());
    EXPECT_TRUE(a3.levels.empty());
    EXPECT_TRUE(b4.levels.empty());
    EXPECT_EQ(object().read(214, kLevelMeterParameter, 3), 528);
    EXPECT_EQ(object().read(214, kLevelMeterParameter, 4), 0);

    deliver(meterReply({0x62, 0x03, 0x00}, 0x05, 0x00));
    deliver(meterReply({0x61, 0x00, 0x00}, 0x00, 0x01));
    EXPECT_EQ(a3.levels, std::vector<int>({5}));
    EXPECT_EQ(master.levels, std::vector<int>({256}));
    EXPECT_EQ(b3.levels.size(), 1u);
    EXPECT_TRUE(b4.levels.empty());
}

TEST_F(MeterNotifierTest, TheLevelIsByteEightPlus256TimesByteNine) {
    setOnline(2);
    MeterReceiver& receiver = newReceiver();
    makeMeter(receiver, kInsertionBMeter, 3);
    runEventLoopFor(5);
    struct Row {
        UINT8 low;
        UINT8 high;
        int level;
    };
    // The high byte counts 256 although neither byte exceeds 0x7F: 0x7F, 0x7F gives 127 + 127 *
    // 256 = 32639, and 0x00, 0x01 gives 256, not 128.
    for (Row row : {Row{0x10, 0x02, 528}, Row{0x7F, 0x7F, 32639}, Row{0x01, 0x00, 1}, Row{0x00, 0x01, 256},
                    Row{0x00, 0x00, 0}}) {
        receiver.levels.clear();
        deliver(meterReply({0x63, 0x03, 0x00}, row.low, row.high));
        EXPECT_EQ(receiver.levels, std::vector<int>({row.level})) << int(row.low) << " " << int(row.high);
    }
    // The device number of the reply is the receive side's business.
    receiver.levels.clear();
    deliver(meterReply({0x63, 0x03, 0x00}, 0x02, 0x00, 0x0F));
    EXPECT_EQ(receiver.levels, std::vector<int>({2}));
}

TEST_F(MeterNotifierTest, RepliesTooShortOrOfAnotherKindAreIgnored) {
    setOnline(2);
    MeterReceiver& receiver = newReceiver();
    CMeterNotifier_tollan* meter = makeMeter(receiver, kInsertionBMeter, 3);
    // A good reply first proves that the meter is listening, so the silence checked below is a
    // refusal and not a missing connection.
    deliver(meterReply({0x63, 0x03, 0x00}, 0x10, 0x02));
    ASSERT_EQ(receiver.levels.back(), 528);
    receiver.levels.clear();

    // Its level is 17, not the 528 already shown, so a wrongly accepted reply would appear as a
    // change.
    Bytes const reply = meterReply({0x63, 0x03, 0x00}, 0x11, 0x00);
    // Each cut-short reply sits in a buffer of exactly its length, so a read past
    // it is caught.
    for (int length : {0, 1, 5, 8, 9}) {
        std::unique_ptr<BYTE[]> cut(new BYTE[std::size_t(length ? length : 1)]);
        std::copy(reply.begin(), reply.begin() + length, cut.get());
        meter->receiveMIDI(length, cut.get());
        EXPECT_TRUE(receiver.levels.empty()) << length;
    }
    // The length alone would pass, so this exercises the check for a missing buffer.
    meter->receiveMIDI(11, nullptr);
    EXPECT_TRUE(receiver.levels.empty());

    struct Row {
        const char* what;
        std::size_t at;
        UINT8 value;
    };
    // Each row alters a single byte of an otherwise good reply, so each refusal can be traced to
    // that byte. For index 2 the upper half must be 1; 0x30 and 0x00 both fail.
    for (Row row : {Row{"a parameter request", 2, 0x30}, Row{"a bulk dump", 2, 0x00}, Row{"another maker", 1, 0x44},
                    Row{"another model", 4, 0x05}, Row{"another part", 6, 0x04}, Row{"another low byte", 7, 0x01},
                    Row{"no system exclusive", 0, 0x90}}) {
        Bytes changed = reply;
        changed[row.at] = row.value;
        deliver(changed);
        EXPECT_TRUE(receiver.levels.empty()) << row.what;
    }

    // Ten bytes hold a level: the end mark is not needed for it.
    std::unique_ptr<BYTE[]> ten(new BYTE[10]);
    std::copy(reply.begin(), reply.begin() + 10, ten.get());
    meter->receiveMIDI(10, ten.get());
    EXPECT_EQ(receiver.levels, std::vector<int>({0x11}));
    // The second model id is a reply as well.
    Bytes alternative = meterReply({0x63, 0x03, 0x00}, 0x12, 0x00);
    alternative[4] = 0x0B;
    deliver(alternative);
    EXPECT_EQ(receiver.levels, std::vector<int>({0x11, 0x12}));
}

TEST_F(MeterNotifierTest, AReplyTakenOnAReceiveThreadReachesThePageOnItsOwnThread) {
    setOnline(2);
    MeterReceiver& receiver = newReceiver();
    CMeterNotifier_tollan* meter = makeMeter(receiver, kInsertionAMeter, 6);
    runEventLoopFor(5);
    receiver.levels.clear();
    Bytes reply = meterReply({0x62, 0x06, 0x00}, 0x03, 0x01);
    // Calls the meter directly from another thread. The lambda borrows the local reply and meter,
    // so the thread is joined before they go out of scope.
    std::thread receiveThread([&] {
        meter->receiveMIDI(int(reply.size()), reply.data());
        // Starting and stopping belong to the page's thread: the timer stays as it is.
        meter->stop();
        meter->start();
    });
    receiveThread.join();
    EXPECT_TRUE(meter->requestTimer()->isActive());
    // Joining runs no events; the level crosses to the page's thread once this wait runs the event
    // loop. 0x03 + 0x01 * 256 makes 259.
    ASSERT_TRUE(waitUntil([&] { return !receiver.levels.empty(); }));
    EXPECT_EQ(receiver.levels, std::vector<int>({259}));
    EXPECT_FALSE(receiver.offUiThread);
    EXPECT_EQ(object().read(213, kLevelMeterParameter, 6), 259);
}

TEST_F(MeterNotifierTest, AGoneMeterIsNoLongerConnected) {
    setOnline(2);
    MeterReceiver& receiver = newReceiver();
    // The guarded pointer turns null when the meter is destroyed, which is checked after the
    // delete.
    QPointer<CMeterNotifier_tollan> meter = makeMeter(receiver, kInsertionBMeter, 3);
    runEventLoopFor(5);
    // A reply that crosses from a receive thread is queued for the meter.
    Bytes reply = meterReply({0x63, 0x03, 0x00}, 0x10, 0x02);
    std::thread receiveThread([&] { meter->receiveMIDI(int(reply.size()), reply.data()); });
    receiveThread.join();
    receiver.levels.clear();
    // Deletes the meter while its level is still waiting in the event queue. Qt detaches the meter
    // from its receiver, so TearDown does not delete it a second time, and drops the events posted
    // to it.
    delete meter.data();
    EXPECT_TRUE(meter.isNull());
    // Neither the queued level nor a new reply reaches anything.
    deliver(reply);
    // Gives a leftover queued level the chance to arrive; without this run the empty check would
    // prove little.
    runEventLoopFor(10);
    EXPECT_TRUE(receiver.levels.empty());
}

TEST_F(MeterNotifierTest, AReplyThroughTheReceivePathReachesItsMeter) {
    setOnline(2);
    MeterReceiver& b3 = newReceiver();
    MeterReceiver& b4 = newReceiver();
    makeMeter(b3, kInsertionBMeter, 3);
    makeMeter(b4, kInsertionBMeter, 4);
    runEventLoopFor(5);
    b3.levels.clear();
    b4.levels.clear();

    Bytes reply = meterReply({0x63, 0x03, 0x00}, 0x10, 0x02);
    // Enters at the port read instead of raising the signal by hand, so the dispatching that
    // deliver skips is covered too.
    ASSERT_EQ(object().MAPI_readMIDIFromPort(1, reply.data(), int(reply.size()), false, false), S_OK);
    ASSERT_TRUE(waitUntil([&] { return !b3.levels.empty(); }));
    EXPECT_EQ(b3.levels, std::vector<int>({528}));
    EXPECT_FALSE(b3.offUiThread);
    // The other part's meter stays silent on this route as well, checked once the reply has
    // reached its own meter.
    EXPECT_TRUE(b4.levels.empty());
}

} // namespace

#include "MeterNotifierTest.moc"
