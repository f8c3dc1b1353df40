// The event filter: the host's queued MIDI events reach the proxies whose
// input port they came from, and from there the parameter memory.
#include "host/shell/CompIMPEventFilter.h"

#include "FakeMidiHost.h"

#include <gtest/gtest.h>

#include <array>

using namespace tollan_test;
using NS_ShellMidi_tollan::kInput;
using NS_ShellMidi_tollan::kOutput;

namespace {

// The host's message record: byte 24 flags waiting MIDI events.
struct MessageInfo {
    // Zero filled, so byte 24 is the only one that can differ between two records. The flag is the
    // single bit 0x40 in that byte.
    std::array<UINT8, 32> bytes{};
    explicit MessageInfo(bool midiWaiting) { bytes[24] = midiWaiting ? 0x40 : 0x00; }
    const void* data() const { return bytes.data(); }
};

// The filter counts its uses and starts at one, so the smart pointer gives that one use back
// through Release instead of calling delete.
struct FilterRelease {
    void operator()(CompIMPEventFilter* filter) const { filter->Release(); }
};

// Wires one filter to two proxies over a fake host, with a fake memory recording what arrives. By
// default proxy 0 listens on handle 3 and takes channel messages, while proxy 1 listens on handle
// 4 and has not had them enabled. Tests change this routing with selectInput, queue events on the
// host, call filterAll and then look at memory.portReads.
class EventFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner.memory = &memory;
        owner.host = &host.object;
        host.ports[kInput] = {{3, portId(1), u"Port A"}, {4, portId(2), u"Port B"}};
        host.ports[kOutput] = {{5, portId(3), u"Out A"}};
        for (int i = 0; i < 2; ++i) {
            proxies[i] = makeProxy(owner, &host.output, i);
            proxies[i]->setMemoryInterface(&memory);
            owner.proxies.push_back(proxies[i].get());
        }
        proxies[0]->setChannelMessagesEnabled(true);
        selectInput(0, portId(1));
        selectInput(1, portId(2));
        filter.reset(new CompIMPEventFilter(nullptr, &owner));
        // The count has to come first: setProxy refuses an index at or beyond it.
        ASSERT_TRUE(filter->setProxyCount(2));
        ASSERT_TRUE(filter->setProxy(0, proxies[0].get()));
        ASSERT_TRUE(filter->setProxy(1, proxies[1].get()));
    }
    // Runs before the fixture's members are destroyed, so the filter lets go of its raw proxy
    // pointers while the proxies still exist.
    void TearDown() override {
        filter->clearProxies();
        filter.reset();
    }

    // Changes only the input. The output stays portId(3), which the host lists under handle 5.
    void selectInput(int proxy, const QUuid& input) {
        const QUuid ports[2] = {input, portId(3)};
        proxies[proxy]->setPorts(ports, proxy);
    }

    // The temporary record lives until the end of the full expression, so the pointer from data()
    // stays valid for the whole call.
    HRESULT filterAll() { return filter->filterEvents(&host.queue, MessageInfo(true).data()); }

    // Members are destroyed in reverse order. The proxies point at the host, the memory and the
    // owner, so these three must stay declared before them.
    FakeMidiHost host;
    FakeMemory memory;
    FakeOwner owner;
    ProxyPtr proxies[2];
    std::unique_ptr<CompIMPEventFilter, FilterRelease> filter;
};

TEST_F(EventFilterTest, NoteOnReachesOnlyTheProxyWithChannelMessages) {
    selectInput(1, portId(1)); // both proxies listen on handle 3
    host.pushChannel(kMPEventNoteOn, 3, 2, 60, 100);
    EXPECT_EQ(filterAll(), S_OK);
    ASSERT_EQ(memory.portReads.size(), 1u);
    EXPECT_EQ(memory.portReads[0].index, 0);
    // Status 0x90 for note on combined with channel 2 gives 0x92; note 60 is 0x3C and velocity 100
    // is 0x64.
    EXPECT_EQ(memory.portReads[0].bytes, QByteArray("\x92\x3C\x64", 3));
    EXPECT_FALSE(memory.portReads[0].systemExclusive);
    EXPECT_TRUE(memory.portReads[0].channelMessage);
    // The mask has bits 0 to 11 and 16 to 21 set. Bit 12, the 0x1000 kind tried in the next test,
    // lies outside it.
    EXPECT_EQ(host.queueMasks.front(), 0x3F0FFFu);
}

TEST_F(EventFilterTest, ChannelKindsBecomeStatusBytes) {
    struct Row {
        UINT32 kind;
        UINT32 channel;
        QByteArray bytes; // empty: not delivered
    };
    // Every row is pushed with data values 1 and 2. Program change and channel pressure carry one
    // data byte, so the 2 is dropped and the message is two bytes long. Channel 0x12 keeps its low
    // four bits, 2, which gives status 0x92.
    const Row rows[] = {
        {kMPEventNoteOff, 0, QByteArray("\x80\x01\x02", 3)},
        {kMPEventNoteOn, 15, QByteArray("\x9F\x01\x02", 3)},
        {kMPEventPolyPressure, 1, QByteArray("\xA1\x01\x02", 3)},
        {kMPEventControlChange, 2, QByteArray("\xB2\x01\x02", 3)},
        {kMPEventProgramChange, 3, QByteArray("\xC3\x01", 2)},
        {kMPEventChannelPressure, 4, QByteArray("\xD4\x01", 2)},
        {kMPEventPitchBend, 5, QByteArray("\xE5\x01\x02", 3)},
        {kMPEventNoteOn, 0x12, QByteArray("\x92\x01\x02", 3)}, // channel kept to 4 bits
        {0x1000, 0, QByteArray()},                             // not a channel kind
        {kMPEventNoteOn | kMPEventNoteOff, 0, QByteArray()},   // two kinds at once
    };
    for (const Row& row : rows) {
        // Reads pile up in the memory, so each row starts from an empty list and sees its own
        // event only.
        memory.portReads.clear();
        host.pushChannel(row.kind, 3, row.channel, 1, 2);
        EXPECT_EQ(filterAll(), S_OK);
        if (row.bytes.isEmpty()) {
            EXPECT_TRUE(memory.portReads.empty()) << std::hex << row.kind;
            continue;
        }
        ASSERT_EQ(memory.portReads.size(), 1u) << std::hex << row.kind;
        EXPECT_EQ(memory.portReads[0].bytes, row.bytes) << std::hex << row.kind;
    }
}

TEST_F(EventFilterTest, SystemExclusiveReachesEveryProxyOnThePortFirstToLast) {
    selectInput(0, portId(2)); // both on handle 4; proxy 1 without channel messages
    const QByteArray body("\x43\x10\x4C\x00\x00\x7E\x00\xF7", 8);
    const UINT8* data = host.pushSysEx(4, body);
    EXPECT_EQ(filterAll(), S_OK);
    ASSERT_EQ(memory.portReads.size(), 2u);
    EXPECT_EQ(memory.portReads[0].index, 0);
    EXPECT_EQ(memory.portReads[1].index, 1);
    for (const FakeMemory::PortRead& read : memory.portReads) {
        // Compared as an address only, because the block may already be freed here. Equality shows
        // that both proxies were handed the host's own block and not a copy.
        EXPECT_EQ(read.data, data);
        EXPECT_EQ(read.bytes, body);
        EXPECT_TRUE(read.systemExclusive);
        EXPECT_FALSE(read.channelMessage);
    }
}

TEST_F(EventFilterTest, EventsOfUnusedPortsAreTakenAndFreed) {
    host.pushSysEx(99, QByteArray("\x01\x02\xF7", 3));
    host.pushChannel(kMPEventNoteOn, 99, 0, 60, 1);
    host.pushSysEx(4, QByteArray("\x05\xF7", 2));
    EXPECT_EQ(filterAll(), S_OK);
    // Events on handle 99, which no proxy uses, still leave the queue, so they cannot hold up the
    // one behind them.
    EXPECT_EQ(host.taken, 3);
    EXPECT_TRUE(host.pending.empty());
    ASSERT_EQ(memory.portReads.size(), 1u);
    EXPECT_EQ(memory.portReads[0].index, 1);
    // The leak checker sees any block that was not freed.
}

TEST_F(EventFilterTest, DamagedSystemExclusiveIsRefusedButFreed) {
    // The claimed length is one above the limit although only two bytes are supplied, so the
    // filter must refuse it before reading that far.
    host.pushSysEx(4, QByteArray("\x01\xF7", 2), NS_ShellMidi_tollan::kMaxIncomingSysExLength + 1);
    MPMidiEvent noData = FakeMidiHost::blank(kMPEventSysEx, 4);
    noData.length = 10;
    host.pending.push_back(noData);
    // A sound event behind the two damaged ones shows that a refusal does not end the loop.
    host.pushSysEx(4, QByteArray("\x02\xF7", 2));
    EXPECT_EQ(filterAll(), S_OK);
    ASSERT_EQ(memory.portReads.size(), 1u);
    EXPECT_EQ(memory.portReads[0].bytes, QByteArray("\x02\xF7", 2));
}

TEST_F(EventFilterTest, ClosingDownStopsTakingEvents) {
    host.pushSysEx(4, QByteArray("\x01\xF7", 2));
    host.pushSysEx(4, QByteArray("\x02\xF7", 2));
    host.pushSysEx(4, QByteArray("\x03\xF7", 2));
    // Call 1 is the entry check, 2 the first event, 3 the second.
    memory.closingFromCall = 3;
    // The first event is taken, passes check 2 and is delivered. The second is already taken when
    // check 3 reports closing. Stopping this way still counts as success.
    EXPECT_EQ(filterAll(), S_OK);
    EXPECT_EQ(memory.portReads.size(), 1u);
    EXPECT_EQ(host.taken, 2);           // the second was taken, then freed undelivered
    EXPECT_EQ(host.pending.size(), 1u); // the third stays with the host
}

TEST_F(EventFilterTest, NothingIsTakenUnlessEverythingIsInPlace) {
    host.pushSysEx(4, QByteArray("\x01\xF7", 2));
    EXPECT_EQ(filter->filterEvents(&host.queue, MessageInfo(false).data()), S_OK);
    EXPECT_EQ(filter->filterEvents(&host.queue, nullptr), S_OK);
    EXPECT_EQ(filter->filterEvents(nullptr, MessageInfo(true).data()), S_OK);
    filter->setProxyCount(0);
    EXPECT_EQ(filterAll(), S_OK);
    // Each refused call also answers S_OK, so only the taken count shows that the event stayed
    // queued.
    EXPECT_EQ(host.taken, 0);
    filter->setProxyCount(2);
    memory.MAPI_closingDown(true);
    EXPECT_EQ(filterAll(), S_OK);
    EXPECT_EQ(host.taken, 0);
}

TEST_F(EventFilterTest, WithoutMemoryInterfaceTheFilterFails) {
    owner.memory = nullptr;
    std::unique_ptr<CompIMPEventFilter, FilterRelease> bare(new CompIMPEventFilter(nullptr, &owner));
    EXPECT_EQ(bare->filterEvents(&host.queue, MessageInfo(true).data()), E_FAIL);
    std::unique_ptr<CompIMPEventFilter, FilterRelease> ownerless(new CompIMPEventFilter(nullptr, nullptr));
    EXPECT_EQ(ownerless->filterEvents(&host.queue, MessageInfo(true).data()), E_FAIL);
    // Taken on first use and kept.
    owner.memory = &memory;
    // This filter has no proxies, so success here depends on the memory interface alone.
    EXPECT_EQ(bare->filterEvents(&host.queue, MessageInfo(true).data()), S_OK);
    owner.memory = nullptr;
    EXPECT_EQ(bare->filterEvents(&host.queue, MessageInfo(true).data()), S_OK);
}

TEST_F(EventFilterTest, ProxyTableIsBounded) {
    EXPECT_FALSE(filter->setProxyCount(-1));
    EXPECT_FALSE(filter->setProxyCount(CompIMPEventFilter::kMaxProxies + 1));
    EXPECT_EQ(filter->proxyCount(), 2);
    EXPECT_FALSE(filter->setProxy(2, proxies[0].get()));
    EXPECT_FALSE(filter->setProxy(-1, proxies[0].get()));
    filter->clearProxies();
    // Clearing empties the slots but keeps the count, so the filter has to pass over empty slots
    // when the next event comes.
    EXPECT_EQ(filter->proxyCount(), 2);
    host.pushSysEx(4, QByteArray("\x01\xF7", 2));
    EXPECT_EQ(filterAll(), S_OK);
    EXPECT_TRUE(memory.portReads.empty());
}

TEST_F(EventFilterTest, InfoAndWantedClasses) {
    UINT32 first = 0, second = 0, classes = 0;
    EXPECT_EQ(filter->filterInfo(&first, &second, &classes), S_OK);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(classes, 7u);
    EXPECT_EQ(filter->filterInfo(nullptr, nullptr, nullptr), S_OK);
    struct Row {
        UINT32 classes;
        HRESULT answer;
    };
    // One of the low three bits is enough: 0xF is accepted despite its extra bit 8, while
    // 0xFFFFFFF8 has none of the three and fails. They are the same bits as the 7 reported by
    // filterInfo.
    for (const Row& row : {Row{0, E_FAIL}, Row{1, S_OK}, Row{4, S_OK}, Row{8, E_FAIL},
                           Row{0xFFFFFFF8u, E_FAIL}, Row{0xF, S_OK}})
        EXPECT_EQ(filter->wantsEvents(row.classes), row.answer) << row.classes;
}

TEST_F(EventFilterTest, RoundTripThroughTheHost) {
    // In: a note from the host's port reaches the memory through proxy 0.
    host.pushChannel(kMPEventNoteOn, 3, 0, 64, 90);
    EXPECT_EQ(filterAll(), S_OK);
    ASSERT_EQ(memory.portReads.size(), 1u);
    // Out: the memory answers through the same proxy, on the host's output port.
    const QByteArray& in = memory.portReads[0].bytes;
    // QByteArray holds plain char, which may be signed, so status 0x90 needs the cast to fit an
    // unsigned element inside braces.
    const unsigned char answer[] = {UINT8(in[0]), UINT8(in[1]), 0};
    ASSERT_TRUE(proxies[0]->write(3, answer));
    ASSERT_EQ(host.sent.size(), 1u);
    const UINT8* r = host.sent[0].record.data();
    // Velocity 0 does not turn the message into a note off. The sent record holds the kind at byte
    // 0, the port handle at byte 12 and the note and velocity at bytes 40 and 41.
    EXPECT_EQ(le32(r), kMPEventNoteOn);
    EXPECT_EQ(le32(r + 12), 5u);
    EXPECT_EQ(r[40], 64);
    EXPECT_EQ(r[41], 0);
}

// Follows the use count by hand: 1 after new, 2 after the successful query, still 2 after the
// refused one, then 1 and 0. The refused query must also overwrite the old pointer in out with
// null. The filter must not be touched after the last Release.
TEST(EventFilterComponent, AnswersItsInterfaceAndCounts) {
    FakeOwner owner;
    auto* filter = new CompIMPEventFilter(nullptr, &owner);
    void* out = nullptr;
    EXPECT_EQ(filter->QueryInterface(kIMPEventFilterBytes, &out), S_OK);
    EXPECT_EQ(out, static_cast<IMPEventFilter*>(filter));
    EXPECT_EQ(filter->useCount(), 2);
    EXPECT_EQ(filter->QueryInterface(kIMPServicesBytes, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(filter->Release(), 1u);
    EXPECT_EQ(filter->Release(), 0u);
}

} // namespace
