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
    void push(std::vector<UINT8> const& payload) {
        _event_header_t h;
        h.setEndian(MemoryEndianDefault);
        h.setType(EventType_Async);
        h.setSize(static_cast<UINT32>(payload.size()));
        UINT8 b[28];
        h.store(b);
        bytes.insert(bytes.end(), b, b + 28);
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

} // namespace
