// Inputs found by fuzzing the reading of events from a descriptor.
#include "services/events/Convertor.h"
#include "services/events/EventDefs.h"
#include "services/events/PortEntity.h"
#include "services/events/PortEntityManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

using namespace EvtSrv_tollan;

namespace {

// A descriptor transport over a byte stream.
class StreamTransport : public PortEntityManager {
public:
    std::unique_ptr<PortEntity> createPort(EventPort*, char const*) override { return nullptr; }
    bool canConnectPort(char const*) override { return false; }
    EventResult readData(int, void* buffer, UINT32 size) override {
        if (bytes.size() < size) return EvtResult_FifoError;
        for (UINT32 i = 0; i < size; ++i) {
            static_cast<UINT8*>(buffer)[i] = bytes.front();
            bytes.pop_front();
        }
        return EvtResult_Done;
    }
    // A header announcing that many payload bytes, without them.
    void announce(UINT32 size) {
        _event_header_t h;
        h.setEndian(MemoryEndianDefault);
        h.setType(EventType_Async);
        h.setSize(size);
        UINT8 b[28];
        h.store(b);
        bytes.insert(bytes.end(), b, b + 28);
    }
    void push(std::vector<UINT8> const& payload) {
        announce(static_cast<UINT32>(payload.size()));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
    }
    std::deque<UINT8> bytes;
};

// The receive loop reuses one holder: an event whose length is not a whole number of
// slots used to carry the previous event's bytes in the padding of its last slot, so
// a handler decoding that slot stored half a value from another event.
TEST(PortEntityManagerRegression, SlotPaddingOfAReusedHolderIsZero) {
    StreamTransport t;
    t.push(std::vector<UINT8>(8, 0xEE));
    t.push({0x33, 0x33, 0x33, 0x33, 0x44});
    MemoryHolder holder(EventPayloadSizeDefault);
    ASSERT_EQ(t.readEvent(3, holder), EvtResult_Done);
    holder.clear();
    ASSERT_EQ(t.readEvent(3, holder), EvtResult_Done);
    ASSERT_EQ(holder.getSize(), 8u);
    UINT8 const expected[8] = {0x33, 0x33, 0x33, 0x33, 0x44, 0, 0, 0};
    EXPECT_EQ(std::memcmp(holder.getPointer(), expected, 8), 0);
    holder.rewind();
    UINT32 words[2] = {};
    Convertor::decode(holder, words, 2);
    UINT32 last;
    std::memcpy(&last, expected + 4, 4);
    EXPECT_EQ(words[1], last);
}

// A header is 28 bytes from a peer; the size it announces is only a claim. The holder
// used to be grown (and zeroed) to that size before a byte of the body came, so a
// short header cost 16 MiB. It grows with what arrives instead.
TEST(PortEntityManagerRegression, AnnouncedSizeIsNotReservedBeforeTheBytesCome) {
    struct Row {
        char const* name;
        UINT32 arriving;
        UINT32 capacityAtMost;
    } const rows[] = {
        {"header only", 0, 256u * 1024u},
        {"a few bytes", 100, 256u * 1024u},
        {"one MiB of sixteen", 1024u * 1024u + 5, 3u * 1024u * 1024u},
    };
    for (auto const& r : rows) {
        StreamTransport t;
        t.announce(PortEntityManager::MaxEventSize);
        t.bytes.insert(t.bytes.end(), r.arriving, 0x5A);
        MemoryHolder holder(EventPayloadSizeDefault);
        EXPECT_EQ(t.readEvent(3, holder), EvtResult_FifoError) << r.name;
        EXPECT_LE(holder.getCapacity(), r.capacityAtMost) << r.name;
    }
}

// A large event still arrives whole, in a reused holder whose last slot's padding is zero.
TEST(PortEntityManagerRegression, LargeEventsArriveIntactThroughTheGrowth) {
    for (UINT32 size : {65535u, 65536u, 65537u, 3u * 1024u * 1024u + 3u}) {
        StreamTransport t;
        t.push(std::vector<UINT8>(size + 1, 0xEE));
        std::vector<UINT8> payload(size);
        for (UINT32 i = 0; i < size; ++i)
            payload[i] = static_cast<UINT8>(i * 7 % 251);
        t.push(payload);
        MemoryHolder holder(EventPayloadSizeDefault);
        ASSERT_EQ(t.readEvent(3, holder), EvtResult_Done) << size;
        holder.clear();
        ASSERT_EQ(t.readEvent(3, holder), EvtResult_Done) << size;
        UINT32 rounded = (size + 3) & ~3u;
        ASSERT_EQ(holder.getSize(), rounded) << size;
        EXPECT_EQ(std::memcmp(holder.getPointer(), payload.data(), size), 0) << size;
        for (UINT32 i = size; i < rounded; ++i)
            EXPECT_EQ(holder.getPointer()[i], 0) << size << " padding " << i;
        EXPECT_TRUE(t.bytes.empty()) << size;
    }
}

} // namespace
