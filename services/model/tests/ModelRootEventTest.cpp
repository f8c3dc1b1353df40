/*
 * Drives model roots through raw port messages, with payloads built word by word so that the
 * message format itself is pinned down. A payload begins with a path of child ids closed by
 * 0xFFFFFFFF, followed by the words its event needs. The fixture tests send to a real server and
 * check the result, the reply and the server's values; the last test turns the roles round and
 * lets a hand-made server feed a client root, whose local updaters record what arrives.
 */
#include "ModelTestSupport.h"

#include "services/events/MemoryPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

using namespace modeltest;

namespace {

// Closes a path: {0, V} addresses child 0 and {V} alone the root. It also ends the list of child
// ids in a reply.
constexpr UINT32 V = 0xFFFFFFFFu;
constexpr UINT32 All = ModelPartIndex_All;
constexpr char ServerName[] = "Model_Events";

struct EventCase {
    char const* name;
    UINT32 event;
    std::vector<UINT32> payload;
    std::optional<std::string> text; // a string appended to the payload
    bool withReply;
    UINT32 result;
    std::vector<UINT32> reply; // expected reply words (checked when not empty)
};

class ModelRootEvents : public ::testing::Test {
protected:
    // The server has to be public under its name before raw can connect to it. The values 33 and
    // 1, 2, 3 are the baseline by which later tests see whether anything was stored.
    void SetUp() override {
        ASSERT_EQ(server.startAsServer(ServerName), 1u);
        ASSERT_EQ(raw.connect(ServerName), 1u);
        server.level.set(33);
        server.values[0] << 1;
        server.values[1] << 2;
        server.values[2] << 3;
    }
    // The text goes behind the payload words because encoding appends. An event sent without a
    // reply passes null instead of the holder.
    UINT32 send(EventCase const& c, MemoryHolder& reply) {
        MemoryHolder h = words(c.payload);
        if (c.text) Convertor::encode(h, *c.text);
        return raw.sendServerPort(c.event, &h, c.withReply ? &reply : nullptr);
    }
    // Takes the reply apart into whole words; a rest of fewer than four bytes is left out.
    static std::vector<UINT32> replyWords(MemoryHolder& reply) {
        reply.rewind();
        std::vector<UINT32> out;
        while (reply.getRestSize() >= 4) {
            UINT32 w = 0;
            Convertor::decode(reply, w);
            out.push_back(w);
        }
        return out;
    }
    UINT8 level() {
        UINT8 v = 0;
        server.level.get(v);
        return v;
    }

    // Declared first because server and raw are built with its pointer, and therefore destroyed
    // after both.
    std::unique_ptr<EventPortManager> manager = makeManager();
    SmallModel server{manager.get()};
    RawPort raw{manager.get()};
};

TEST_F(ModelRootEvents, EveryEventWithItsPathAndPayload) {
    // The rows share one server and depend on their order: the 44 set by the first is what events
    // 2, 12 and 14 answer. Event 6 carries 12 but stores nothing, so event 12 still answers 44.
    // The string reply is length 3 and the bytes of "44 ", filled up with a zero to a full word.
    // Numbers without a handler give 2, a bad path 22.
    EventCase const cases[] = {
        {"1 set", 1, {0, V, All, 0, 44}, {}, false, 1, {}},
        {"2 get", 2, {0, V, All}, {}, true, 1, {44}},
        {"4 unsubscribe", 4, {0, V}, {}, false, 1, {}},
        {"5 request update", 5, {0, V, All, 1, 0}, {}, false, 1, {}},
        {"6 update", 6, {0, V, All, 12}, {}, false, 1, {}},
        {"7 initialize", 7, {0, V}, {}, false, 1, {}},
        {"8 increase to server, not a vector", 8, {0, V}, {}, true, 1, {V, V}},
        {"9 increase to client", 9, {0, V, 1, 2}, {}, false, 1, {}},
        {"10 decrease to server", 10, {0, V, 3}, {}, false, 1, {}},
        {"11 decrease to client", 11, {0, V, 3}, {}, false, 1, {}},
        {"12 serialize to memory", 12, {0, V, All}, {}, true, 1, {1, 44}},
        {"13 serialize to holder", 13, {4, V, All}, {}, true, 1, {1, 2, 3}},
        {"14 serialize to string", 14, {0, V, All}, {}, true, 1, {3, 0x00203434u}},
        {"15 deserialize from memory", 15, {0, V, 4, All, 0, 45}, {}, false, 1, {}},
        {"16 deserialize from holder", 16, {0, V, All, 0, 46}, {}, false, 1, {}},
        {"17 deserialize from string", 17, {0, V, All, 0}, std::string("47 "), false, 1, {}},
        {"20 child ids", 20, {V}, {}, true, 1, {0, 1, 2, 3, 4, V}},
        {"22 memory size", 22, {V, All}, {}, true, 1, {28}},
        {"22 memory size of one element", 22, {4, V, 1}, {}, true, 1, {1}},
        {"23 element sum", 23, {4, V}, {}, true, 1, {3}},
        {"0 is no model event", 0, {0, V}, {}, false, 2, {}},
        {"18 is not used", 18, {0, V}, {}, true, 2, {}},
        {"19 is not used", 19, {0, V}, {}, false, 2, {}},
        {"25 is beyond the table", 25, {0, V}, {}, false, 2, {}},
        {"bad path", 1, {9, V, All, 0, 1}, {}, false, 22, {}},
        {"path cut short", 1, {0}, {}, false, 22, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryHolder reply(996);
        EXPECT_EQ(send(c, reply), c.result);
        if (!c.reply.empty()) {
            EXPECT_EQ(replyWords(reply), c.reply);
        }
    }
    // The 47 comes from event 17; the rows after it either ask or are refused, so none may change
    // it.
    EXPECT_EQ(level(), 47);
}

// The table above sees just the last stored value. Checking after each event keeps a failed store
// from being hidden by the next one.
TEST_F(ModelRootEvents, StoresOfEventsFifteenAndSixteenAndSeventeen) {
    MemoryHolder none(996);
    EXPECT_EQ(send({"15", 15, {0, V, 4, All, 0, 45}, {}, false, 1, {}}, none), 1u);
    EXPECT_EQ(level(), 45);
    EXPECT_EQ(send({"16", 16, {0, V, All, 0, 46}, {}, false, 1, {}}, none), 1u);
    EXPECT_EQ(level(), 46);
    EXPECT_EQ(send({"17", 17, {0, V, All, 0}, std::string("47 "), false, 1, {}}, none), 1u);
    EXPECT_EQ(level(), 47);
}

// The reply is a count followed by that many strings. An unnamed child answers with an empty
// string, so each name's position still matches its child's id: "word" is at 2.
TEST_F(ModelRootEvents, NamesAnswers) {
    MemoryHolder h = words({V});
    MemoryHolder reply(996);
    ASSERT_EQ(raw.sendServerPort(21, &h, &reply), 1u);
    reply.rewind();
    UINT32 count = 0;
    Convertor::decode(reply, count);
    ASSERT_EQ(count, 5u);
    std::vector<std::string> names(count);
    for (auto& n : names) ASSERT_TRUE(Convertor::decode(reply, n));
    EXPECT_EQ(names, (std::vector<std::string>{"level", "", "word", "name", "values"}));

    MemoryHolder e = words({4, V});
    MemoryHolder reply2(996);
    ASSERT_EQ(raw.sendServerPort(24, &e, &reply2), 1u);
    reply2.rewind();
    Convertor::decode(reply2, count);
    ASSERT_EQ(count, 3u);
    std::string n;
    ASSERT_TRUE(Convertor::decode(reply2, n));
    EXPECT_EQ(n, "first");
}

TEST_F(ModelRootEvents, BadPathIsReported) {
    LogCapture log;
    MemoryHolder h = words({9, V, All, 0, 1});
    EXPECT_EQ(raw.sendServerPort(1, &h), 22u);
    EXPECT_TRUE(log.contains("ModelRoot::receiveMain:: can't get child part! / event[1]:[")) << log.text();
    EXPECT_TRUE(log.contains("]->[" + std::string(ServerName) + "]")) << log.text();
}

// Lengths inside a payload are checked against what is really there: the string leaf claims 40
// bytes but 4 follow, and the image claims 64. The cut array must not store its one complete
// element either, so values[0] stays 1 and does not become 9.
TEST_F(ModelRootEvents, PayloadsCutShortStoreNothing) {
    struct Short {
        char const* name;
        UINT32 event;
        std::vector<UINT32> payload;
        std::optional<std::string> text;
    } const cases[] = {
        {"set without force flag", 1, {0, V, All}, {}},
        {"set without value", 1, {0, V, All, 0}, {}},
        {"string leaf longer than the data", 1, {3, V, All, 0, 40, 0x64636261}, {}},
        {"image shorter than the part", 15, {0, V, 0, All, 0}, {}},
        {"image longer than the data", 15, {0, V, 64, All, 0, 1}, {}},
        {"holder without value", 16, {0, V, All, 0}, {}},
        {"text that does not parse", 17, {0, V, All, 0}, std::string("x")},
        {"array cut after one element", 1, {4, V, All, 0, 9}, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryHolder h = words(c.payload);
        if (c.text) Convertor::encode(h, *c.text);
        EXPECT_EQ(raw.sendServerPort(c.event, &h), 22u);
        EXPECT_EQ(level(), 33);
        UINT8 first = 0;
        server.values[0] >> first;
        EXPECT_EQ(first, 1);
    }
    // A string length claiming more than the payload holds.
    MemoryHolder h = words({0, V, All, 0, 1000});
    EXPECT_EQ(raw.sendServerPort(17, &h), 22u);
}

// After path and index, event 5 carries two flags: send to all, and whether a value for comparison
// follows. {0, V, All, 1, 1, 33} asks for an update to all unless the level is 33, which it is, so
// nothing is sent although the result is 1.
TEST_F(ModelRootEvents, RequestUpdateToSenderOrToAll) {
    RawPort other(manager.get());
    ASSERT_EQ(other.connect(ServerName), 1u);
    MemoryHolder s1 = words({0, V, 0});
    MemoryHolder s2 = words({0, V, 0});
    raw.sendServerPort(3, &s1);
    other.sendServerPort(3, &s2);
    // To the sender only.
    MemoryHolder one = words({0, V, All, 0, 0});
    EXPECT_EQ(raw.sendServerPort(5, &one), 1u);
    EXPECT_EQ(raw.received.size(), 1u);
    EXPECT_TRUE(other.received.empty());
    // With a value equal to the server's: nothing.
    MemoryHolder equal = words({0, V, All, 1, 1, 33});
    EXPECT_EQ(raw.sendServerPort(5, &equal), 1u);
    EXPECT_EQ(raw.received.size(), 1u);
    // To all.
    MemoryHolder all = words({0, V, All, 1, 0});
    EXPECT_EQ(raw.sendServerPort(5, &all), 1u);
    EXPECT_EQ(raw.received.size(), 2u);
    ASSERT_EQ(other.received.size(), 1u);
    EXPECT_EQ(other.received[0].words, (std::vector<UINT32>{0, V, All, 33}));
    // Unsubscribed: no more updates.
    MemoryHolder un = words({0, V});
    EXPECT_EQ(raw.sendServerPort(4, &un), 1u);
    // A local set on the server also notifies subscribers: other goes from 1 to 2 messages, while
    // raw, now unsubscribed, stays at 2.
    server.level.set(34);
    EXPECT_EQ(raw.received.size(), 2u);
    EXPECT_EQ(other.received.size(), 2u);
}

// A hand-made server sends the server-to-client events to a client root.
class RawServer : public RawPort {
public:
    using RawPort::RawPort;
};

TEST(ModelRootClientEvents, UpdateAndInitializeReachTheClientsUpdaters) {
    auto manager = makeManager();
    RawServer fake(manager.get());
    ASSERT_EQ(fake.makePublic("Model_Fake"), 1u);
    SmallModel client(manager.get());
    ASSERT_EQ(client.startAsClient("Model_Fake"), 1u);
    // No connection answer: a private image of the client's own.
    ASSERT_NE(client.getMemoryPool(), nullptr);
    EXPECT_EQ(client.getMemoryPool()->getShmKey(), -1);
    RecordingUpdater<UINT8> u;
    StringRecorder s;
    RecordingUpdater<UINT8> a;
    client.level.subscribe(&u);
    client.name.subscribe(&s);
    client.values.subscribe(&a);
    // The sends below address client port 0, so the client's connection has to be there first.
    ASSERT_EQ(fake.getClientPortsSum(), 1u);

    MemoryHolder update = words({0, V, All, 12});
    EXPECT_EQ(fake.sendClientPort(0, 6, &update), 1u);
    ASSERT_EQ(u.calls.size(), 1u);
    EXPECT_EQ(u.calls[0].value, 12);
    // An update does not store: the memory belongs to the server.
    UINT8 v = 99;
    client.level.get(v);
    EXPECT_EQ(v, 0);

    MemoryHolder init = words({0, V});
    EXPECT_EQ(fake.sendClientPort(0, 7, &init), 1u);
    EXPECT_EQ(u.initializes, 1);

    MemoryHolder str = words({3, V, All, 4});
    // The stated length of 4 counts the closing null, which the copy of "abc" brings along; the
    // updater receives the three characters.
    std::memcpy(str.getCurrentPointer(4), "abc", 4);
    EXPECT_EQ(fake.sendClientPort(0, 6, &str), 1u);
    ASSERT_EQ(s.values.size(), 1u);
    EXPECT_EQ(s.values[0], "abc");

    // Here the index word selects one element: 1 is the second value, and the updater is told both
    // the index and the 7.
    MemoryHolder element = words({4, V, 1, 7});
    EXPECT_EQ(fake.sendClientPort(0, 6, &element), 1u);
    ASSERT_EQ(a.calls.size(), 1u);
    EXPECT_EQ(a.calls[0].index, 1u);
    EXPECT_EQ(a.calls[0].value, 7);

    // Cut short: refused, nobody called.
    MemoryHolder cut = words({0, V, All});
    EXPECT_EQ(fake.sendClientPort(0, 6, &cut), 22u);
    EXPECT_EQ(u.calls.size(), 1u);
    // The array has elements 0 to 2, so index 3 matches none. Unlike the cut message, which gives
    // 22, this one is answered with 1 and simply reaches no updater.
    MemoryHolder beyond = words({4, V, 3, 7});
    EXPECT_EQ(fake.sendClientPort(0, 6, &beyond), 1u);
    EXPECT_EQ(a.calls.size(), 1u);

    // The updaters are declared after client and destroyed before it, so they are taken off while
    // both still exist.
    client.level.unsubscribe(&u);
    client.name.unsubscribe(&s);
    client.values.unsubscribe(&a);
}

} // namespace
