/*
 * Checks that an EventServerCommand turns execute and unexecute into events sent through a client
 * port, and that a refused or impossible send counts as failure. The fixture builds a manager, a
 * public server port and a client connected to it, all in this process. ServerPort records what
 * arrives and returns an answer that a test can set. The tests run a command and then read the
 * server's records directly, without waiting. The last one runs such a command through a
 * CommandManager's undo and redo.
 */
#include "services/utilsrv/CommandEventServer.h"

#include "ApplicationTestSupport.h"
#include "services/events/Convertor.h"
#include "services/events/EventPort.h"
#include "services/events/EventPortManager.h"
#include "services/events/MemoryHolder.h"
#include "services/utilsrv/CommandManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using EvtSrv_tollan::EventPort;
using EvtSrv_tollan::MemoryHolder;
using UtilSrv_tollan::EventServerCommand;
using namespace ApplicationTestSupport;

namespace {

// Holds plain values taken while the event is handled, so tests need not touch the payload holder
// afterwards.
struct Received {
    UINT32 event;
    UINT32 payloadSize;
    UINT32 firstWord; // 0 when the payload is shorter
    bool synchronous;
};

class ServerPort : public EventPort {
public:
    using EventPort::EventPort;
    std::vector<Received> received;
    EvtSrv_tollan::EventResult answer = EvtSrv_tollan::EvtResult_Done;

    EvtSrv_tollan::EventResult receiveMain(char const*, UINT32 event, MemoryHolder* payload,
                                           MemoryHolder* reply) override {
        // A null holder is recorded as size 0, so a record does not tell it from an empty one.
        UINT32 size = payload ? payload->getSize() : 0;
        UINT32 word = 0;
        if (payload && payload->getRestSize() >= 4) EvtSrv_tollan::Convertor::decode(*payload, word);
        // A reply holder is what marks the send as synchronous here.
        received.push_back({event, size, word, reply != nullptr});
        if (reply) {
            // The answer is the event number plus 1000, which ties it to its event: event 7 is
            // answered with 1007.
            reply->clear();
            EvtSrv_tollan::Convertor::encode(*reply, static_cast<UINT32>(event + 1000));
        }
        return answer;
    }
};

// The caller gets a new holder; the tests pass it to a command and do not delete it themselves.
MemoryHolder* holderWith(UINT32 word) {
    auto* holder = new MemoryHolder(996);
    EvtSrv_tollan::Convertor::encode(*holder, word);
    return holder;
}

class CommandEventServerTest : public EventServerFixture {
protected:
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<ServerPort> server;
    std::unique_ptr<EventPort> client;

    void SetUp() override {
        EventServerFixture::SetUp();
        ::setenv("EVTSRV_CONNECT_RETRY_TIMES", "1", 1);
        manager = std::make_unique<EvtSrv_tollan::EventPortManager>();
        server = std::make_unique<ServerPort>(manager.get());
        client = std::make_unique<EventPort>(manager.get());
        // The name has to be public before the client can connect to it. A failed ASSERT in SetUp
        // keeps the test body from running with half-built ports.
        ASSERT_EQ(server->makePublic("Port_CommandTest"), EvtSrv_tollan::EvtResult_Done);
        ASSERT_EQ(client->connect("Port_CommandTest", "commandClient"), EvtSrv_tollan::EvtResult_Done);
    }
    void TearDown() override {
        // Torn down in the reverse order of construction, so both ports are gone before the
        // manager they were given.
        client.reset();
        server.reset();
        manager.reset();
        ::unsetenv("EVTSRV_CONNECT_RETRY_TIMES");
        EventServerFixture::TearDown();
    }
};

} // namespace

TEST_F(CommandEventServerTest, ExecuteAndUnexecuteSendTheirEvents) {
    EventServerCommand command(client.get(), 7, holderWith(70), 8, holderWith(80), nullptr);
    EXPECT_TRUE(command.execute());
    EXPECT_TRUE(command.unexecute());
    // ASSERT and not EXPECT, because the indexing below would read past the end of a shorter list.
    ASSERT_EQ(server->received.size(), 2u);
    EXPECT_EQ(server->received[0].event, 7u);
    EXPECT_EQ(server->received[0].firstWord, 70u);
    EXPECT_FALSE(server->received[0].synchronous);
    EXPECT_EQ(server->received[1].event, 8u);
    EXPECT_EQ(server->received[1].firstWord, 80u);
}

TEST_F(CommandEventServerTest, ANullPayloadSendsTheEventWithNoPayload) {
    EventServerCommand command(client.get(), 7, nullptr, 8, nullptr, nullptr);
    EXPECT_TRUE(command.execute());
    EXPECT_TRUE(command.unexecute());
    ASSERT_EQ(server->received.size(), 2u);
    EXPECT_EQ(server->received[0].payloadSize, 0u);
    EXPECT_EQ(server->received[1].payloadSize, 0u);
}

TEST_F(CommandEventServerTest, AReplyHolderMakesTheSendSynchronousAndReceivesTheAnswer) {
    EventServerCommand command(client.get(), 7, nullptr, 8, nullptr, new MemoryHolder(996));
    EXPECT_TRUE(command.execute());
    ASSERT_EQ(server->received.size(), 1u);
    EXPECT_TRUE(server->received[0].synchronous);
    MemoryHolder* reply = command.getReply();
    // Decoding has to begin at the first byte the server wrote, not where the last access ended.
    reply->rewind();
    UINT32 word = 0;
    ASSERT_GE(reply->getRestSize(), 4u);
    EvtSrv_tollan::Convertor::decode(*reply, word);
    EXPECT_EQ(word, 1007u);
}

TEST_F(CommandEventServerTest, AnyResultButDoneIsAFailure) {
    server->answer = EvtSrv_tollan::EvtResult_NotHandled;
    EventServerCommand command(client.get(), 7, nullptr, 8, nullptr, new MemoryHolder(996));
    EXPECT_FALSE(command.execute());
    EXPECT_FALSE(command.unexecute());
    // A port that is connected to no server: nothing to send to.
    EventPort lonely(manager.get());
    EventServerCommand unsent(&lonely, 7, nullptr, 8, nullptr, nullptr);
    EXPECT_FALSE(unsent.execute());
    // A null port must give a plain false and not be dereferenced.
    EventServerCommand portless(nullptr, 7, nullptr, 8, nullptr, nullptr);
    EXPECT_FALSE(portless.execute());
}

TEST_F(CommandEventServerTest, WorksAsAnUndoableCommandInAHistory) {
    UtilSrv_tollan::CommandManager history(UtilSrv_tollan::DefaultMaxUndoNum);
    EXPECT_TRUE(history.executeToAdd(new EventServerCommand(client.get(), 1, holderWith(11), 2, holderWith(12),
                                                            nullptr)));
    // Here 1 means success. The first run sent event 1, undo sends event 2 with payload 12, and
    // redo sends event 1 again, which makes three records.
    EXPECT_EQ(history.undo(), 1u);
    EXPECT_EQ(history.redo(), 1u);
    ASSERT_EQ(server->received.size(), 3u);
    EXPECT_EQ(server->received[0].event, 1u);
    EXPECT_EQ(server->received[1].event, 2u);
    EXPECT_EQ(server->received[1].firstWord, 12u);
    EXPECT_EQ(server->received[2].event, 1u);
    server->answer = EvtSrv_tollan::EvtResult_NotHandled;
    // The refused sends come back as the history's failure codes, 4 for undo and 3 for redo. The
    // failed undo still moved the command, or redo would have had nothing to run.
    EXPECT_EQ(history.undo(), 4u);
    EXPECT_EQ(history.redo(), 3u);
}
