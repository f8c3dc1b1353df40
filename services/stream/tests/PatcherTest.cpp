/*
 * Tests the patcher from its notice encoding up to live connections between ports. Most tests
 * start a server patcher with makeServer, whose model holds one status per pair of source port and
 * sink port. Connecting writes such a status, and patchers subscribed to that part of the model
 * react by linking their hosted ports or calling their notify hooks. Client patchers created
 * afterwards in the same process share the server's model and report added groups and ports to it.
 * Public calls use group ids such as 10 and 28, while direct model access uses positions in the
 * source and sink lists.
 */
#include "StreamTestSupport.h"

#include "services/events/Convertor.h"
#include "services/stream/Patcher.h"
#include "services/stream/PatcherCodec.h"
#include "services/stream/StreamModel.h"
#include "services/stream/StreamPortMIDI.h"
#include "services/stream/StreamTables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace strm_test;
using namespace StrmSrv_tollan;
using Infos = std::vector<PatcherPortInfo>;

namespace {

// A patcher that records the notices its hooks receive.
class NoticePatcher : public Patcher {
public:
    using Patcher::Patcher;
    // The flag prints as 1 for a sink and 0 for a source, so "add 1 28 3" means sink group 28 was
    // added with 3 ports.
    void notifyAddGroup(bool sink, UINT32 id, UINT32 count) override {
        notices.push_back("add " + std::to_string(sink) + " " + std::to_string(id) + " " + std::to_string(count));
    }
    void notifyAddPort(bool sink, UINT32 id, UINT32 count) override {
        notices.push_back("port " + std::to_string(sink) + " " + std::to_string(id) + " " + std::to_string(count));
    }
    void notifyRemoveGroup(bool sink, UINT32 id) override {
        notices.push_back("remove " + std::to_string(sink) + " " + std::to_string(id));
    }
    std::vector<std::string> notices;
};

// Source groups 1 and 10 sit at model indices 0 and 1, and sink groups 11 and 28 likewise.
// Connection 10/0 to 28/3 is therefore statuses(1, 0, 1)[3]. The constructor is expected to leave
// both lists empty, so a caller cannot use them again afterwards.
std::unique_ptr<NoticePatcher> makeServer(EventPortManager* m, UINT32 type = 0) {
    Infos sources{{1, 1}, {10, 1}};
    Infos sinks{{11, 1}, {28, 16}};
    auto patcher = std::make_unique<NoticePatcher>(m, type, sources, sinks);
    EXPECT_TRUE(sources.empty());
    EXPECT_TRUE(sinks.empty());
    return patcher;
}

} // namespace

// The flag takes one byte and the next word is aligned, so the id sits at offset 4 and the count
// at offset 8, 12 bytes in all. Without a count the notice ends after 8 bytes, and the 99 is not
// written.
TEST(PatcherCodec, GroupNoticeLayout) {
    MemoryHolder h(996);
    encodeGroupNotice(h, GroupNotice{true, 28, 16}, true);
    ASSERT_EQ(h.getSize(), 12u);
    UINT8 const* p = h.getPointer();
    UINT32 id = 0, count = 0;
    std::memcpy(&id, p + 4, 4);
    std::memcpy(&count, p + 8, 4);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(id, 28u);
    EXPECT_EQ(count, 16u);

    MemoryHolder removal(996);
    encodeGroupNotice(removal, GroupNotice{false, 5, 99}, false);
    EXPECT_EQ(removal.getSize(), 8u);
    removal.rewind();
    GroupNotice n;
    EXPECT_EQ(decodeGroupNotice(removal, n, true), PatcherDecode_Refused) << "the count is missing";
    // The refused attempt has already moved the cursor, so the same bytes must be read again from
    // the start.
    removal.rewind();
    ASSERT_EQ(decodeGroupNotice(removal, n, false), PatcherDecode_Done);
    EXPECT_EQ(n.groupId, 5u);
    EXPECT_FALSE(n.sink);
}

TEST(PatcherCodec, GroupListsRoundTripAndBounds) {
    MemoryHolder h(996);
    encodeGroupLists(h, {{1, 1}, {10, 1}}, {{28, 16}});
    // Each list is a count word followed by two words per entry: 4 + 2 * 8 for the sources and 4 +
    // 1 * 8 for the sinks, 32 bytes.
    EXPECT_EQ(h.getSize(), 4u + 16u + 4u + 8u);
    h.rewind();
    Infos sources, sinks;
    ASSERT_EQ(decodeGroupLists(h, sources, sinks), PatcherDecode_Done);
    EXPECT_EQ(sources, (Infos{{1, 1}, {10, 1}}));
    EXPECT_EQ(sinks, (Infos{{28, 16}}));

    // The cuts fall before the first count, right after it, after one of the two promised entries,
    // and in the middle of the second entry. A refused decode must not hand back the entry it had
    // already read.
    for (UINT32 words : {0u, 1u, 3u, 4u}) {
        MemoryHolder cut(996);
        UINT32 const all[] = {2, 1, 1, 10, 1, 1, 28, 16};
        for (UINT32 i = 0; i < words; ++i) EvtSrv_tollan::Convertor::encode(cut, all[i]);
        cut.rewind();
        Infos s, k;
        EXPECT_EQ(decodeGroupLists(cut, s, k), PatcherDecode_Refused) << words;
        EXPECT_TRUE(s.empty());
    }
}

TEST(Patcher, ServerExampleConnectAndList) {
    auto events = makeEventManager();
    auto patcher = makeServer(events.get());
    StreamModel* model = patcher->getStreamModel();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->isServer());
    EXPECT_EQ(model->getSourceGroupSum(), 2u);
    EXPECT_EQ((*model)[0]->getSourcePortSum(), 1u);
    EXPECT_EQ((*(*model)[0])[0]->getSinkGroupSum(), 2u);
    EXPECT_EQ(model->statuses(0, 0, 1)->getElementSum(), 16u);

    EXPECT_EQ(patcher->connect(10, 0, 28, 3), 1u);
    UINT8 v = 0;
    // The shift operator reads the status into v and returns a result code, so the 1 compared here
    // means success and the next line checks the status itself.
    EXPECT_EQ((*model->statuses(1, 0, 1))[3] >> v, 1u);
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(patcher->isConnected(10, 0, 28, 3));
    EXPECT_FALSE(patcher->isConnected(10, 0, 28, 4));
    Infos sinks, sources;
    EXPECT_EQ(patcher->getConnectSinkPorts(10, 0, sinks), 1u);
    EXPECT_EQ(sinks, (Infos{{28, 3}}));
    EXPECT_EQ(patcher->getConnectSourcePorts(28, 3, sources), 1u);
    EXPECT_EQ(sources, (Infos{{10, 0}}));
    EXPECT_EQ(patcher->getStreamModelStatuses(10, 0, 28), model->statuses(1, 0, 1));

    EXPECT_EQ(patcher->disconnect(10, 0, 28, 3), 1u);
    EXPECT_FALSE(patcher->isConnected(10, 0, 28, 3));
}

TEST(Patcher, UnknownGroupsAndIndicesOutsideTheModel) {
    auto events = makeEventManager();
    auto patcher = makeServer(events.get());
    struct Case {
        UINT32 sourceGroup, sourcePort, sinkGroup, sinkPort;
    };
    // In turn: an unknown source group, an unknown sink group, source port 1 where the group has
    // only port 0, and sink port 16 where the last is 15.
    for (Case c : {Case{2, 0, 28, 3}, Case{10, 0, 12, 0}, Case{10, 1, 28, 0}, Case{10, 0, 28, 16}}) {
        EXPECT_EQ(patcher->connect(c.sourceGroup, c.sourcePort, c.sinkGroup, c.sinkPort), 27u);
        EXPECT_FALSE(patcher->isConnected(c.sourceGroup, c.sourcePort, c.sinkGroup, c.sinkPort));
    }
    Infos out;
    EXPECT_EQ(patcher->getConnectSinkPorts(2, 0, out), 27u);
    EXPECT_EQ(patcher->getConnectSourcePorts(12, 0, out), 27u);
    EXPECT_EQ(patcher->getStreamModelStatuses(2, 0, 28), nullptr);
    EXPECT_TRUE(out.empty());
    // A refused connect must not write anywhere, so the whole status image is checked for zeros
    // and not just the addressed elements.
    auto* image = static_cast<UINT8*>(patcher->getStreamModel()->getMemory(ModelSrv_tollan::ModelPartIndex_All));
    for (UINT32 i = 0; i < patcher->getStreamModel()->getMemorySize(ModelSrv_tollan::ModelPartIndex_All); ++i)
        ASSERT_EQ(image[i], 0) << i;
    // Group id 0 stands for all groups here, so the call is valid but finds nothing to remove.
    EXPECT_EQ(patcher->removeGroup(false, 0), 15u) << "nothing hosted";
}

TEST(Patcher, PortNames) {
    auto events = makeEventManager();
    auto patcher = makeServer(events.get(), 1);
    // These ports are made with new and never deleted by the test, and go with true as the last
    // argument of addGroup. Tests that pass ports from the stack use false.
    std::vector<StreamPort*> ports{new StreamPort(events.get()), new StreamPort(events.get()),
                                   new StreamPort(events.get())};
    EXPECT_EQ(patcher->addGroup(true, 28, ports, true), 1u);
    auto const& group = *patcher->getGroups().back();
    ASSERT_EQ(group.names.size(), 3u);
    EXPECT_EQ(group.names[2], "Audio_Voice_2_Snk");
    EXPECT_EQ(std::string(group.ports[2]->getPortName()), "Audio_Voice_2_Snk");
    // Group names can contain the separator themselves, so a port name cannot be split at "_" to
    // get its parts back.
    EXPECT_EQ(Patcher::makeStreamPortName(0, 1, 0, false), "MIDI_Sequencer_Track_0_Src");
    EXPECT_EQ(patcher->notices, (std::vector<std::string>{"add 1 28 3"}));
}

TEST(Patcher, HostedSourceFollowsItsStatuses) {
    auto events = makeEventManager();
    auto patcher = makeServer(events.get());
    std::vector<StreamPort*> sinks;
    for (int i = 0; i < 16; ++i) sinks.push_back(new StreamPortMIDI(events.get()));
    ASSERT_EQ(patcher->addGroup(true, 28, sinks, true), 1u);
    StreamPortMIDI source(events.get());
    std::vector<StreamPort*> sources{&source};
    ASSERT_EQ(patcher->addGroup(false, 10, sources, false), 1u);
    EXPECT_EQ(source.getGroupId(), 10u);
    EXPECT_EQ(patcher->getSubscribedLeafSum(), 2u) << "one leaf per sink group";

    // This only writes a status. The patcher hosting the source is subscribed to that leaf and
    // connects the port to the sink port named after group 28, index 3.
    patcher->connect(10, 0, 28, 3);
    ASSERT_EQ(source.getServerPortsSum(), 1u);
    EXPECT_EQ(std::string(source.getServerPortName(0u)), "MIDI_Voice_3_Snk");
    EXPECT_EQ(std::string(source.getPortName()), "MIDI_Keyboard_0_Src");
    // Group id 0 makes the port use its own group, which hosting has set to 10.
    EXPECT_TRUE(source.sendNoteOn(60, 1, 0) == 1u);

    (*patcher->getStreamModelStatuses(10, 0, 28))[3] << UINT8(2);
    EXPECT_EQ(source.getServerPortsSum(), 1u) << "2 is no status: nothing happens";
    patcher->disconnect(10, 0, 28, 3);
    EXPECT_EQ(source.getServerPortsSum(), 0u);

    // Removing the sink group clears its statuses; the host of the source follows.
    patcher->connect(10, 0, 28, 5);
    ASSERT_EQ(source.getServerPortsSum(), 1u);
    EXPECT_EQ(patcher->removeGroup(true, 28), 1u);
    EXPECT_FALSE(patcher->isConnected(10, 0, 28, 5));
    EXPECT_EQ(source.getServerPortsSum(), 0u);

    // Removing the source group leaves its subscriptions.
    EXPECT_EQ(patcher->removeGroup(false, 10), 1u);
    EXPECT_EQ(patcher->getSubscribedLeafSum(), 0u);
    EXPECT_EQ(patcher->notices,
              (std::vector<std::string>{"add 1 28 16", "add 0 10 1", "remove 1 28", "remove 0 10"}));
}

TEST(Patcher, StatusesSetBeforeHostingAreNotReplayed) {
    auto events = makeEventManager();
    auto patcher = makeServer(events.get());
    StreamPortMIDI sink(events.get());
    std::vector<StreamPort*> sinks{&sink};
    patcher->addGroup(true, 11, sinks, false);
    // The status is already set when the source is hosted below. Hosting subscribes to later
    // changes only, so the source port stays unconnected.
    patcher->connect(1, 0, 11, 0);
    StreamPortMIDI source(events.get());
    std::vector<StreamPort*> sources{&source};
    patcher->addGroup(false, 1, sources, false);
    EXPECT_EQ(source.getServerPortsSum(), 0u);
    patcher->removeGroup(false, 0);
}

TEST(Patcher, ClientPatcherSendsNoticesToTheServer) {
    auto events = makeEventManager();
    auto server = makeServer(events.get());
    StreamPortMIDI port0(events.get()), port1(events.get());
    // Without group lists the patcher joins the model already served for type 0, so the server has
    // to exist first. Its source and sink lists are then filled from that model.
    NoticePatcher client(events.get(), 0);
    ASSERT_NE(client.getStreamModel(), nullptr);
    EXPECT_EQ(client.getStreamModel(), server->getStreamModel()) << "shared in the process";
    EXPECT_FALSE(client.isModelMadeHere());
    EXPECT_EQ(client.getSources(), (Infos{{1, 1}, {10, 1}}));
    EXPECT_EQ(client.getSinks(), (Infos{{11, 1}, {28, 16}}));

    std::vector<StreamPort*> ports{&port0};
    EXPECT_EQ(client.addGroup(true, 28, ports, false), 1u);
    EXPECT_EQ(client.addPort(true, 28, &port1), 1u);
    EXPECT_EQ(std::string(port1.getPortName()), "MIDI_Voice_1_Snk");
    EXPECT_EQ(client.removeGroup(true, 28), 1u);
    // The number is the count the client hosts after the call, 1 and then 2, not the 16 ports the
    // model has for group 28.
    EXPECT_EQ(server->notices, (std::vector<std::string>{"add 1 28 1", "port 1 28 2"}));
    // The removal looks only at whether the model serves: the shared model does.
    EXPECT_EQ(client.notices, (std::vector<std::string>{"remove 1 28"}));

    // Events the patcher port does not serve.
    MemoryHolder payload(996);
    encodeGroupNotice(payload, GroupNotice{true, 28, 1}, true);
    payload.rewind();
    // Event 7 is none of the three patcher events. The payload is well formed, so the refusal can
    // only come from the event number.
    EXPECT_EQ(server->receiveMain("x", 7, &payload, nullptr), 15u);
    MemoryHolder shortPayload(996);
    // Only the flag is present, without group id or count. A payload that cannot be decoded gives
    // the same 15 as an unknown event.
    EvtSrv_tollan::Convertor::encode(shortPayload, true);
    shortPayload.rewind();
    EXPECT_EQ(server->receiveMain("x", EvtTyp_Stream_Add_Group, &shortPayload, nullptr), 15u);
}

TEST(Patcher, NoticeWithReversedWords) {
    auto events = makeEventManager();
    auto server = makeServer(events.get());
    MemoryHolder h(1, 996);
    EvtSrv_tollan::Convertor::encode(h, UINT8(1));
    // The words go in with their bytes reversed and must be turned round on reading: 0x1C000000
    // becomes 0x1C, which is 28, and 0x03000000 becomes 3. The one-byte flag has no order to turn.
    EvtSrv_tollan::Convertor::encode(h, UINT32(0x1C000000));
    EvtSrv_tollan::Convertor::encode(h, UINT32(0x03000000));
    h.rewind();
    EXPECT_EQ(server->receiveMain("x", EvtTyp_Stream_Add_Port, &h, nullptr), 1u);
    EXPECT_EQ(server->notices, (std::vector<std::string>{"port 1 28 3"}));
}

TEST(Patcher, ClientWithoutServerHasNoModel) {
    auto events = makeEventManager();
    // No server was started for type 2, so there is no model to join and the operations below
    // return 3 or an empty answer.
    Patcher client(events.get(), 2);
    EXPECT_EQ(client.getStreamModel(), nullptr);
    std::vector<StreamPort*> none;
    Infos out;
    EXPECT_EQ(client.connect(10, 0, 28, 3), 3u);
    EXPECT_EQ(client.disconnect(10, 0, 28, 3), 3u);
    EXPECT_FALSE(client.isConnected(10, 0, 28, 3));
    EXPECT_EQ(client.getStreamModelStatuses(10, 0, 28), nullptr);
    EXPECT_EQ(client.getConnectSinkPorts(10, 0, out), 3u);
    EXPECT_EQ(client.addGroup(false, 10, none, false), 3u);
    // The missing model is reported before the hosted groups matter; with a model and nothing
    // hosted the same call gives 15.
    EXPECT_EQ(client.removeGroup(false, 0), 3u);
    EXPECT_EQ(client.subscribeGroup(false, 10), 3u);
}

TEST(Patcher, UpdaterLeavesEveryLeafBeforeThePatcherGoes) {
    auto events = makeEventManager();
    auto server = makeServer(events.get());
    StreamModel* model = server->getStreamModel();
    {
        StreamPortMIDI source(events.get()); // hosted ports outlive their patcher
        NoticePatcher client(events.get(), 0);
        std::vector<StreamPort*> sources{&source};
        client.addGroup(false, 10, sources, false);
        EXPECT_EQ(client.subscribeGroup(true, 99), 27u) << "recorded, but no such group";
        EXPECT_EQ(client.subscribeGroup(true, 28), 1u);
        EXPECT_EQ(client.subscribeGroup(false, 1), 1u);
        // The client reaches this leaf twice, once by hosting source group 10 and once by
        // subscribing to sink group 28. Each adds its own updater, so both must be taken off
        // again.
        EXPECT_EQ(model->statuses(1, 0, 1)->getUpdaterSum(), 2u);
        // unsubscribeGroup with 0 stops at the entry whose group is unknown...
        EXPECT_EQ(client.unsubscribeGroup(false, 0), 27u);
        EXPECT_GT(client.getSubscribedLeafSum(), 0u);
    }
    // ...yet the destroyed patcher left no updater on the leaves that live on.
    for (UINT32 g = 0; g < 2; ++g)
        for (UINT32 h = 0; h < 2; ++h) EXPECT_EQ(model->statuses(g, 0, h)->getUpdaterSum(), 0u) << g << h;
    // And a status change after it is gone reaches nobody.
    EXPECT_EQ(server->connect(10, 0, 28, 1), 1u);
}

TEST(Patcher, SubscribedGroupIsToldOfChanges) {
    auto events = makeEventManager();
    auto server = makeServer(events.get());
    class Watcher : public Patcher {
    public:
        using Patcher::Patcher;
        void notifyConnect(UINT32 a, UINT32 b, UINT32 c, UINT32 d) override {
            seen.push_back({a, b, c, d, 1});
        }
        void notifyDisconnect(UINT32 a, UINT32 b, UINT32 c, UINT32 d) override {
            seen.push_back({a, b, c, d, 0});
        }
        std::vector<std::array<UINT32, 5>> seen;
    } watcher(events.get(), 0);
    // The watcher hosts no ports; the subscription alone is enough for its hooks to be called, for
    // any source connected to group 28.
    EXPECT_EQ(watcher.subscribeGroup(true, 28), 1u);
    server->connect(10, 0, 28, 7);
    server->connect(10, 0, 11, 0); // another sink group: not watched
    server->disconnect(10, 0, 28, 7);
    // Three statuses changed, but the one for sink group 11 must not show up here.
    ASSERT_EQ(watcher.seen.size(), 2u);
    EXPECT_EQ(watcher.seen[0], (std::array<UINT32, 5>{10, 0, 28, 7, 1}));
    EXPECT_EQ(watcher.seen[1], (std::array<UINT32, 5>{10, 0, 28, 7, 0}));
    EXPECT_EQ(watcher.unsubscribeGroup(true, 28), 1u);
    EXPECT_EQ(watcher.getSubscribedLeafSum(), 0u);
}
