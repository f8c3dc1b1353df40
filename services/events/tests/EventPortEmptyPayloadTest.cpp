// A missing payload reaches every handler as a fresh, shared, empty holder: whatever
// one handler did to it (moved its end, wrote into it, cleared it), the next send
// of no payload starts from nothing, and a send made from inside a handler gets a
// view of its own.
#include "services/events/tests/EventTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace evt_test;

struct Seen {
    UINT32 size;
    UINT32 offset;
    UINT32 capacity;
    UINT32 shares;
    UINT8 endian;
};

// Records how the payload looked on entry, then lets the case act on it.
class ActingPort : public EventPort {
public:
    using EventPort::EventPort;
    EventResult receiveMain(char const*, UINT32 event, MemoryHolder* payload, MemoryHolder*) override {
        seen.push_back({payload->getSize(), payload->tell(), payload->getCapacity(), payload->getShareCount(),
                        payload->getEndian()});
        if (act) act(event, *payload);
        return EvtResult_Done;
    }
    std::vector<Seen> seen;
    std::function<void(UINT32, MemoryHolder&)> act;
};

struct EmptyPayloadCase {
    char const* name;
    std::function<void(MemoryHolder&)> act;
};

void expectFreshEmpty(Seen const& s, char const* name) {
    EXPECT_EQ(s.size, 0u) << name;
    EXPECT_EQ(s.offset, EventHeaderSize) << name;
    EXPECT_EQ(s.capacity, EventPayloadSizeDefault + EventHeaderSize) << name;
    EXPECT_EQ(s.shares, 2u) << name; // a view: any write detaches it
    EXPECT_EQ(s.endian, MemoryEndianDefault) << name;
}

TEST(EventPortEmptyPayload, EachSendStartsFromAFreshView) {
    EmptyPayloadCase const cases[] = {
        {"nothing", [](MemoryHolder&) {}},
        {"end moved within the storage", [](MemoryHolder& p) { p.setUsed(8); }},
        {"read position moved", [](MemoryHolder& p) {
             p.setUsed(8);
             p.seek(4, 1);
         }},
        {"written (detached)", [](MemoryHolder& p) { Convertor::encode(p, UINT32(0xDEADBEEF)); }},
        {"written past the storage", [](MemoryHolder& p) {
             for (UINT32 i = 0; i < 300; ++i) Convertor::encode(p, i);
         }},
        {"cleared", [](MemoryHolder& p) { p.clear(); }},
    };
    for (auto const& c : cases) {
        TestManager m;
        ActingPort server(m.get()), client(m.get());
        ASSERT_EQ(server.makePublic("srv"), EvtResult_Done);
        ASSERT_EQ(client.connect("srv", "c"), EvtResult_Done);
        server.act = [&](UINT32, MemoryHolder& p) { c.act(p); };
        EXPECT_EQ(client.sendServerPort(1, nullptr), EvtResult_Done) << c.name;
        server.act = nullptr;
        EXPECT_EQ(client.sendServerPort(2, nullptr), EvtResult_Done) << c.name;
        ASSERT_EQ(server.seen.size(), 2u) << c.name;
        expectFreshEmpty(server.seen[0], c.name);
        expectFreshEmpty(server.seen[1], c.name);
        EXPECT_EQ(EventPort::emptyMem.getSize(), 0u) << c.name;
        EXPECT_EQ(EventPort::emptyMem.getShareCount(), 1u) << c.name;
    }
}

// A handler that sends no payload on, while its own empty payload is in use: both
// handlers see an empty view, and the outer one's view is untouched by the inner.
TEST(EventPortEmptyPayload, NestedSendGetsItsOwnView) {
    TestManager m;
    ActingPort first(m.get()), second(m.get());
    ASSERT_EQ(first.makePublic("first"), EvtResult_Done);
    ASSERT_EQ(second.makePublic("second"), EvtResult_Done);
    ActingPort client(m.get());
    ASSERT_EQ(client.connect("first", "c"), EvtResult_Done);
    ASSERT_EQ(first.connect("second", "first-as-client"), EvtResult_Done);
    MemoryHolder const* outer = nullptr;
    UINT32 outerSizeAfter = 99;
    first.act = [&](UINT32, MemoryHolder& p) {
        outer = &p;
        p.setUsed(4);
        EXPECT_EQ(first.sendServerPort(5, nullptr), EvtResult_Done);
        outerSizeAfter = p.getSize();
    };
    MemoryHolder const* inner = nullptr;
    second.act = [&](UINT32, MemoryHolder& p) {
        inner = &p;
        Convertor::encode(p, UINT32(7));
    };
    EXPECT_EQ(client.sendServerPort(1, nullptr), EvtResult_Done);
    ASSERT_EQ(first.seen.size(), 1u);
    ASSERT_EQ(second.seen.size(), 1u);
    expectFreshEmpty(first.seen[0], "outer");
    EXPECT_EQ(second.seen[0].size, 0u);
    EXPECT_EQ(second.seen[0].offset, EventHeaderSize);
    EXPECT_GE(second.seen[0].shares, 2u);
    EXPECT_NE(inner, outer);
    EXPECT_EQ(outerSizeAfter, 4u);
    // And the next send is fresh again.
    first.act = nullptr;
    second.act = nullptr;
    EXPECT_EQ(client.sendServerPort(2, nullptr), EvtResult_Done);
    ASSERT_EQ(first.seen.size(), 2u);
    expectFreshEmpty(first.seen[1], "after the nested send");
    EXPECT_EQ(EventPort::emptyMem.getShareCount(), 1u);
}

// Each thread has its views; sends of no payload from two threads at once see
// nothing of each other's writes.
TEST(EventPortEmptyPayload, ThreadsDoNotShareAView) {
    TestManager m;
    ActingPort server(m.get());
    ASSERT_EQ(server.makePublic("srv"), EvtResult_Done);
    ActingPort clientA(m.get());
    ASSERT_EQ(clientA.connect("srv", "a"), EvtResult_Done);
    // The handler runs on each sender's thread; it writes, so a shared view would
    // show the other thread's bytes.
    std::atomic<int> dirty{0};
    server.act = [&](UINT32, MemoryHolder& p) {
        if (p.getSize() != 0) dirty.fetch_add(1);
        Convertor::encode(p, UINT32(1));
    };
    // The handler's vector is not thread-safe: each thread uses its own port pair.
    TestManager m2;
    ActingPort server2(m2.get()), clientC(m2.get());
    ASSERT_EQ(server2.makePublic("srv2"), EvtResult_Done);
    ASSERT_EQ(clientC.connect("srv2", "c"), EvtResult_Done);
    server2.act = server.act;
    std::thread other([&] {
        for (int i = 0; i < 2000; ++i) clientC.sendServerPort(1, nullptr);
    });
    for (int i = 0; i < 2000; ++i) clientA.sendServerPort(1, nullptr);
    other.join();
    EXPECT_EQ(dirty.load(), 0);
    EXPECT_EQ(server.seen.size(), 2000u);
    EXPECT_EQ(server2.seen.size(), 2000u);
    EXPECT_EQ(EventPort::emptyMem.getShareCount(), 1u);
}

} // namespace
