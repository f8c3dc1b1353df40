/*
 * Pins down what the event layer promises by value: the header's bytes, the numeric constants, the
 * result table, and what the transport, entity and finder base classes answer when nothing is
 * overridden. The header tests go through a raw 28-byte array, so they see the layout itself. The
 * readEvent tests run the base class's reading code over a scripted transport: a header is queued
 * first and its payload bytes after it, readEvent draws both through readData, and the list of
 * requested sizes shows which reads took place.
 */
#include "EventTestSupport.h"

#include "services/events/EventDefs.h"
#include "services/events/PortEntity.h"
#include "services/events/PortEntityManager.h"
#include "services/events/PortFinder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

using namespace EvtSrv_tollan;
using evt_test::LogCapture;

namespace {

// Field offsets and the 28-byte size are a wire format of the descriptor transports.
TEST(EventHeader, LayoutIs28BytesWithFieldsAtTheirOffsets) {
    _event_header_t h;
    h.setEndian(2);
    h.setType(EventType_Return);
    h.setTo(0x01020304);
    h.setFrom(-2);
    h.setSize(0x11223344);
    h.setEvent(0xAABBCCDD);
    h.setBehavior(5);
    UINT8 bytes[28];
    // The filler makes a word that store() leaves out show up as 0xEEEEEEEE. Bytes 1 to 3 lie
    // between the endian byte and the first word at offset 4 and are not checked.
    std::memset(bytes, 0xEE, sizeof bytes);
    h.store(bytes);
    EXPECT_EQ(bytes[0], 2);
    auto word = [&](int at) {
        UINT32 v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    };
    EXPECT_EQ(word(4), 7u);
    EXPECT_EQ(word(8), 0x01020304u);
    // -2 in 32-bit two's complement is 0xFFFFFFFE; loading it back below has to give -2 again, so
    // the sign survives the trip.
    EXPECT_EQ(word(12), 0xFFFFFFFEu);
    EXPECT_EQ(word(16), 0x11223344u);
    EXPECT_EQ(word(20), 0xAABBCCDDu);
    EXPECT_EQ(word(24), 5u);
    _event_header_t back = _event_header_t::load(bytes);
    EXPECT_EQ(back.getTo(2), 0x01020304);
    EXPECT_EQ(back.getFrom(2), -2);
}

// Getters reverse the four bytes only when told the endian byte is 1.
TEST(EventHeader, GettersReverseOnlyForEndianOne) {
    _event_header_t h;
    // The header's own endian byte stays 0 throughout. The getters go by the argument they are
    // given, which is why one header can serve all three rows.
    h.setEndian(0);
    h.setType(static_cast<_event_type_t>(0x00000001));
    h.setTo(0x01020304);
    h.setFrom(0x7F000001);
    h.setSize(0x00000010);
    h.setEvent(0x0A0B0C0D);
    h.setBehavior(0x00000002);
    struct Row {
        UINT8 endian;
        UINT32 type, size, event, behavior;
        SINT32 to, from;
    } const rows[] = {
        {0, 0x00000001u, 0x00000010u, 0x0A0B0C0Du, 0x00000002u, 0x01020304, 0x7F000001},
        {2, 0x00000001u, 0x00000010u, 0x0A0B0C0Du, 0x00000002u, 0x01020304, 0x7F000001},
        {1, 0x01000000u, 0x10000000u, 0x0D0C0B0Au, 0x02000000u, 0x04030201, 0x0100007F},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(int(r.endian));
        // Compared as a number because the reversed type, 0x01000000, lies outside the event types
        // 1 to 8. In the last row 0x7F000001 becomes 0x0100007F: the bytes 7F 00 00 01 are taken
        // from the other end.
        EXPECT_EQ(UINT32(h.getType(r.endian)), r.type);
        EXPECT_EQ(h.getSize(r.endian), r.size);
        EXPECT_EQ(h.getEvent(r.endian), r.event);
        EXPECT_EQ(h.getBehavior(r.endian), r.behavior);
        EXPECT_EQ(h.getTo(r.endian), r.to);
        EXPECT_EQ(h.getFrom(r.endian), r.from);
    }
    EXPECT_EQ(h.getEndian(), 0);
}

TEST(EventConstants, ValuesOfTheInterface) {
    EXPECT_EQ(EvtBehave_Void, 0u);
    EXPECT_EQ(EvtBehave_DiscardSuspend, 1u);
    EXPECT_EQ(EvtBehave_BypassSuspend, 2u);
    EXPECT_EQ(EvtBehave_CanDelay, 4u);
    EXPECT_EQ(EvtPortIndex_Max, -1);
    EXPECT_EQ(MemoryPageSize, 4096u);
    EXPECT_EQ(PortEntityManager::EvtTyp_Void, 0u);
    EXPECT_EQ(PortEntityManager::Fd_Void, 0);
    EXPECT_EQ(PortEntityManager::Fd_NotVoid, 1);
    EXPECT_EQ(PortEntityManager::RegId_Void, 0);
    EXPECT_STREQ(DebugPortName, "DebugPort");
    EXPECT_EQ(UINT32(PortEntityKind_None), 0u);
    EXPECT_EQ(UINT32(PortEntityKind_Direct), 1u);
    EXPECT_EQ(UINT32(PortEntityKind_Thread), 2u);
    EXPECT_EQ(UINT32(PortEntityKind_Fifo), 3u);
    EXPECT_EQ(UINT32(PortEntityKind_Socket), 4u);
    // Listed in numeric order, since the loop expects entry i to be i + 1. Return is entry 6 and
    // so 7, the value the layout test finds at offset 4.
    UINT32 const types[] = {EventType_Connect, EventType_Disconnect, EventType_ConnectLater, EventType_DisconnectLater,
                            EventType_MakeLocal, EventType_Sync, EventType_Return, EventType_Async};
    for (UINT32 i = 0; i < 8; ++i) EXPECT_EQ(types[i], i + 1);
}

TEST(EventConstants, DebugEventNumbers) {
    struct Row {
        UINT32 value, expected;
    } const rows[] = {
        {EvtTyp_Debug_RegisteredPort, 0},       {EvtTyp_Debug_UnregisteredPort, 1},
        {EvtTyp_Debug_ConnectedPort, 2},        {EvtTyp_Debug_DisconnectedPort, 3},
        {EvtTyp_Debug_ReceiveMakeLocal, 4},     {EvtTyp_Debug_PortName, 10},
        {EvtTyp_Debug_PortEventAndBehavior, 11}, {EvtTyp_Debug_PortResult, 12},
        {EvtTyp_Debug_PortReturn, 13},          {EvtTyp_Debug_PortIOR, 20},
        {EvtTyp_Debug_SendRegisteredPort, 30},  {EvtTyp_Debug_SendRegisteredPortResult, 31},
        {EvtTyp_Debug_SendConnectedPort, 40},   {EvtTyp_Debug_SendConnectedPortResult, 41},
        {EvtTyp_Debug_Receive, 50},             {EvtTyp_Debug_ReceiveResult, 51},
        {EvtTyp_Debug_Hold, 60},                {EvtTyp_Debug_Activate, 61},
    };
    for (auto const& r : rows) EXPECT_EQ(r.value, r.expected);
}

// Every value of the result table, and nothing else, is an event server result.
TEST(EventResultTable, HoldsEveryValueOfTheTable) {
    UINT32 const expected[] = {1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20};
    // Has to stop the test on a mismatch: the loop runs to EventResultCount and would read past
    // the end of expected if the table held more than 17 entries.
    ASSERT_EQ(EventResultCount, sizeof expected / sizeof expected[0]);
    for (UINT32 i = 0; i < EventResultCount; ++i) {
        EXPECT_EQ(EventResultTable[i].value, expected[i]);
        EXPECT_NE(eventResultMeaning(expected[i]), nullptr);
    }
    // The gaps in the numbering, 2, 5 and 16, and the values just outside it, 0 and 21, get null,
    // so a caller can tell a foreign number from a known result.
    for (UINT32 v : {0u, 2u, 5u, 16u, 21u}) EXPECT_EQ(eventResultMeaning(v), nullptr) << v;
    EXPECT_EQ(UINT32(EvtResult_Done), 1u);
    EXPECT_EQ(UINT32(EvtResult_TimeOut), 12u);
    EXPECT_EQ(UINT32(EvtResult_NotHandled), 15u);
    EXPECT_EQ(UINT32(EvtResult_Stacked), 17u);
    EXPECT_EQ(UINT32(EvtResult_Discarded), 18u);
    EXPECT_EQ(UINT32(EvtResult_Retry), 20u);
}

// A transport whose descriptor reads are scripted.
class ScriptedTransport : public PortEntityManager {
public:
    explicit ScriptedTransport(_PortEntityKind kind = PortEntityKind_None) : kind_(kind) {}
    _PortEntityKind getPortEntityKind() override { return kind_; }
    std::unique_ptr<PortEntity> createPort(EventPort*, char const*) override { return nullptr; }
    bool canConnectPort(char const*) override { return false; }
    // The request is logged before anything can fail, so refused reads count too. A read is served
    // whole or not at all: with 10 bytes queued and 28 asked for, the answer is NotHandled and the
    // 10 bytes stay.
    EventResult readData(int, void* buffer, UINT32 size) override {
        reads.push_back(size);
        // The filler takes over only once the queue is empty, so a queued header is handed out
        // first and a large payload behind it need not be queued byte by byte.
        if (bytes.empty() && fill >= size) {
            std::memset(buffer, 0x5A, size);
            fill -= size;
            return EvtResult_Done;
        }
        if (bytes.size() < size) return EvtResult_NotHandled;
        for (UINT32 i = 0; i < size; ++i) {
            static_cast<UINT8*>(buffer)[i] = bytes.front();
            bytes.pop_front();
        }
        return EvtResult_Done;
    }
    void pushHeader(_event_header_t const& h) {
        UINT8 b[28];
        h.store(b);
        bytes.insert(bytes.end(), b, b + 28);
    }
    std::deque<UINT8> bytes;
    std::vector<UINT32> reads;
    UINT32 fill = 0; // bytes of 0x5A available once the scripted bytes are used up
    _PortEntityKind kind_;
};

TEST(ReadEvent, SizeZeroReturnsDoneWithoutSecondRead) {
    ScriptedTransport t;
    _event_header_t h;
    h.setType(EventType_Async);
    h.setSize(0);
    t.pushHeader(h);
    MemoryHolder holder(EventPayloadSizeDefault);
    EXPECT_EQ(t.readEvent(3, holder), EvtResult_Done);
    ASSERT_EQ(t.reads.size(), 1u);
    EXPECT_EQ(t.reads[0], 28u);
    EXPECT_EQ(holder.getSize(), 0u);
}

TEST(ReadEvent, PayloadIsReadIntoWholeSlots) {
    ScriptedTransport t;
    _event_header_t h;
    h.setSize(6);
    h.setEvent(42);
    t.pushHeader(h);
    for (UINT8 b : {1, 2, 3, 4, 5, 6}) t.bytes.push_back(b);
    MemoryHolder holder(EventPayloadSizeDefault);
    EXPECT_EQ(t.readEvent(3, holder), EvtResult_Done);
    // The payload is requested with its true size, 6, not the padded 8: only six bytes are queued,
    // so a request for 8 would get NotHandled.
    EXPECT_EQ((std::vector<UINT32>{28, 6}), t.reads);
    EXPECT_EQ(holder.getSize(), 8u); // rounded up to a 4-byte slot
    EXPECT_EQ(holder.getPointer()[5], 6);
    EXPECT_EQ(_event_header_t::load(holder.getHeaderPointer()).getEvent(0), 42u);
}

// Taken unreversed, the size would be 67108864, which four queued bytes could not serve. The
// endian byte inside the header selects the reversal here.
TEST(ReadEvent, SizeOfAReversedHeaderIsReversed) {
    ScriptedTransport t;
    _event_header_t h;
    h.setEndian(1);
    h.setSize(0x04000000); // 4 once reversed
    t.pushHeader(h);
    for (UINT8 b : {9, 8, 7, 6}) t.bytes.push_back(b);
    MemoryHolder holder(EventPayloadSizeDefault);
    EXPECT_EQ(t.readEvent(3, holder), EvtResult_Done);
    EXPECT_EQ((std::vector<UINT32>{28, 4}), t.reads);
    EXPECT_EQ(holder.getSize(), 4u);
}

TEST(ReadEvent, HeaderReadFailureIsReturnedAsIs) {
    ScriptedTransport t;
    t.bytes.assign(10, 0);
    MemoryHolder holder(EventPayloadSizeDefault);
    EXPECT_EQ(t.readEvent(3, holder), EvtResult_NotHandled);
}

// A size field from outside is bounded before any memory is reserved.
TEST(ReadEvent, OversizedPayloadIsRefusedWithALogLine) {
    struct Row {
        _PortEntityKind kind;
        EventResult expected;
    } const rows[] = {{PortEntityKind_None, EvtResult_NotHandled},
                      {PortEntityKind_Fifo, EvtResult_FifoError},
                      {PortEntityKind_Socket, EvtResult_SocketError}};
    for (auto const& r : rows) {
        LogCapture log;
        ScriptedTransport t(r.kind);
        _event_header_t h;
        // 4294967280 is already a multiple of 4, and adding the 28 header bytes in 32 bits would
        // wrap it round to 12. A limit checked after such a sum would let it through.
        h.setSize(0xFFFFFFF0u);
        t.pushHeader(h);
        MemoryHolder holder(EventPayloadSizeDefault);
        EXPECT_EQ(t.readEvent(3, holder), r.expected);
        EXPECT_EQ(t.reads.size(), 1u);
        EXPECT_EQ(holder.getCapacity(), 1024u);
        EXPECT_EQ(log.count("refuse an event of 4294967280 bytes"), 1);
    }
    // The limit itself is still accepted, so the comparison must refuse only sizes above it. The
    // filler supplies exactly that many bytes, and the last one is checked to have arrived.
    ScriptedTransport t;
    _event_header_t h;
    h.setSize(PortEntityManager::MaxEventSize);
    t.pushHeader(h);
    t.fill = PortEntityManager::MaxEventSize;
    MemoryHolder holder(EventPayloadSizeDefault);
    EXPECT_EQ(t.readEvent(3, holder), EvtResult_Done);
    EXPECT_EQ(holder.getSize(), PortEntityManager::MaxEventSize);
    EXPECT_EQ(holder.getPointer()[PortEntityManager::MaxEventSize - 1], 0x5A);
}

TEST(PortEntityManagerBase, DefaultsOfTheBase) {
    ScriptedTransport t;
    fd_set set;
    FD_ZERO(&set);
    MemoryHolder holder(4);
    // The qualified calls, here and for readData, go past the overrides of ScriptedTransport to
    // the base versions; the other methods are not overridden there.
    EXPECT_EQ(t.PortEntityManager::getPortEntityKind(), PortEntityKind_None);
    EXPECT_FALSE(t.addAddress("x", nullptr, 0));
    EXPECT_EQ(t.preSelect(set), 0);
    EXPECT_EQ(t.postSelect(set), PortEntityManager::Fd_Void);
    EXPECT_EQ(t.PortEntityManager::readData(3, nullptr, 4), EvtResult_NotHandled);
    EXPECT_TRUE(t.canReadMultipleEvent());
    EXPECT_EQ(t.execEvent(holder), EvtResult_NotHandled);
    EXPECT_EQ(t.execEventInSync(EventType_Sync, holder), EvtResult_NotHandled);
    EXPECT_EQ(t.getPortFinder(), nullptr);
    // The finder lives on the stack and the same address comes back, so the transport keeps a
    // plain pointer and does not own it.
    PortFinder finder;
    t.setPortFinder(&finder);
    EXPECT_EQ(t.getPortFinder(), &finder);
}

TEST(PortEntityManagerBase, DataBufferAppends) {
    PortEntityManager::DataBuffer buffer;
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.size, 0);
    buffer.push("abc", 3);
    // This push must keep the earlier bytes whatever growth it needs, which the text abcz across
    // the seam shows. The push of length 0 adds nothing: 3 + 1000 + 0 = 1003.
    std::string big(1000, 'z');
    buffer.push(big.data(), 1000);
    buffer.push("q", 0);
    ASSERT_EQ(buffer.size, 1003);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data), 4), "abcz");
    EXPECT_EQ(buffer.data[1002], 'z');
}

class BareEntity : public PortEntity {
public:
    using PortEntity::PortEntity;
};

TEST(PortEntityBase, AnswersNotHandledAndEmptyNames) {
    std::string name = "temporary";
    BareEntity e(nullptr, name.c_str());
    // The new text is also nine characters long, so it lands in the same buffer; an entity that
    // had kept the pointer would now read changed!! instead.
    name.assign("changed!!");
    EXPECT_STREQ(e.getPortName(), "temporary"); // the name is the entity's own copy
    MemoryHolder payload(4);
    EXPECT_EQ(e.getPortEntityKind(), PortEntityKind_None);
    EXPECT_EQ(e.makePublic(), EvtResult_NotHandled);
    EXPECT_EQ(e.makeLocal(), EvtResult_NotHandled);
    EXPECT_EQ(e.connect("s", &payload), EvtResult_NotHandled);
    EXPECT_EQ(e.disconnect(), EvtResult_NotHandled);
    EXPECT_EQ(e.sendRegisteredPort(0, 1, &payload, nullptr, 0), EvtResult_NotHandled);
    EXPECT_EQ(e.sendConnectedPort(1, &payload, &payload, 0), EvtResult_NotHandled);
    EXPECT_EQ(e.sendDebugPort(1, &payload), EvtResult_NotHandled);
    EXPECT_EQ(e.getRegisteredPortsSum(), 0u);
    EXPECT_EQ(e.getDebugPortsSum(), 0u);
    EXPECT_STREQ(e.getRegisteredPortName(0), "");
    EXPECT_STREQ(e.getConnectedPortName(), "");
    EXPECT_EQ(e.getEventPort(), nullptr);
}

TEST(PortFinderBase, FindsNothing) {
    PortFinder f;
    // Still finding 7 at the end shows that a failed lookup leaves the output argument alone.
    unsigned short port = 7;
    char address[16] = "";
    EXPECT_EQ(f.getFindPortKind(), PortEntityKind_None);
    EXPECT_FALSE(f.canConnectPort("x"));
    EXPECT_FALSE(f.getPortInfoOverNetwork("x", address, port));
    EXPECT_FALSE(f.registerPortInfoOverNetwork("x", address, 1));
    EXPECT_FALSE(f.unregisterPortInfoOverNetwork("x", address, 1));
    EXPECT_EQ(port, 7);
}

} // namespace
