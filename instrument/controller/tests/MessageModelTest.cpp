// The message-id model: a writer serving it, receivers sharing it by name, private
// models when no server exists, and the order in which holders may go.
#include "instrument/controller/MessageModel.h"

#include "ControllerTestSupport.h"
#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace CMA_tollan;
using ModelSrv_tollan::ModelPartIndex_All;
using ModelSrv_tollan::ModelRoot;

namespace {

using Heard = std::vector<std::pair<std::string, UINT16>>;

// Records every id into a log that outlives it, so a call after its destruction
// would be a use after free.
class RecordingReceiver : public MessageReceiver {
public:
    // The base is built first and subscribes to the model there, before name_ and log_ exist. That
    // works because subscribing delivers nothing by itself; the first id can only come with a
    // later write.
    RecordingReceiver(EvtSrv_tollan::EventPortManager* manager, char const* modelName, std::string name, Heard& log)
        : MessageReceiver(manager, modelName), name_(std::move(name)), log_(log) {}
    void updateMessageId(UINT16 id) override { log_.emplace_back(name_, id); }

private:
    std::string name_;
    // Borrowed from the fixture, whose log outlives the receivers created in a test body.
    Heard& log_;
};

// Listens on a leaf directly, without a MessageReceiver around it, so it can be put on a model
// that a test starts as a client. The using line keeps the base's update visible beside the
// override.
class IdRecorder : public ModelSrv_tollan::ModelUpdater<UINT16> {
public:
    using ModelSrv_tollan::ModelUpdater<UINT16>::update;
    void update(ModelSrv_tollan::ModelPart*, UINT16 const& id, UINT32) override { ids.push_back(id); }
    std::vector<UINT16> ids;
};

// A model of another kind.
class OtherModel : public ModelRoot {
public:
    explicit OtherModel(EvtSrv_tollan::EventPortManager* manager) : ModelRoot(manager), level(this, "level") {}
    // Stops the model while its leaf still exists; level is destroyed right after this body and
    // ModelRoot after that.
    ~OtherModel() override { stop(); }
    ModelSrv_tollan::ModelLeaf<UINT8> level;
};

class MessageModelTest : public ::testing::Test {
protected:
    // Holders get this as a raw pointer. They are locals of the test body, so they are gone before
    // the fixture destroys the manager.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = cma_controller_test::makeManager();
    Heard log;

    // modelName may be null or empty; such a receiver ends up with a model of its own.
    std::unique_ptr<RecordingReceiver> receiver(char const* modelName, std::string name) {
        return std::make_unique<RecordingReceiver>(manager.get(), modelName, std::move(name), log);
    }
    // Reads the id through the holder's model, which must exist because the pointer is used
    // unchecked. The start value 0xDEAD is used by no test as an id, so a read that writes nothing
    // shows up in the caller's comparison.
    static UINT16 storedId(MessageModelInterface const& holder) {
        UINT16 id = 0xDEAD;
        EXPECT_EQ(holder.getModel()->messageId.get(id), 1u);
        return id;
    }
};

TEST_F(MessageModelTest, ModelHoldsOneSixteenBitLeafNamedMessageId) {
    MessageModel model(manager.get());
    std::vector<std::string> names;
    model.getChildNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"MessageID"});
    EXPECT_EQ(model.messageId.getMemorySize(ModelPartIndex_All), 2u);
    EXPECT_EQ(model.messageId.getParentNode(), &model);

    // The leaf is written and read only once the model runs, here as a local server that needs no
    // name. 0xFFFF, the largest id, has to come back whole and is not reserved as a marker.
    ASSERT_EQ(model.startAsLocalServer("", false), 1u);
    EXPECT_EQ(model.messageId.set(0xFFFF), 1u);
    UINT16 id = 0;
    EXPECT_EQ(model.messageId.get(id), 1u);
    EXPECT_EQ(id, 0xFFFF);
}

// Each name is found under its own spelling and only there.
TEST_F(MessageModelTest, BothModelNamesAreServedAndFoundByTheirText) {
    struct Case {
        char const* constant;
        char const* text;
        char const* other;
    };
    Case const cases[] = {{SMP::ModelName, "Model_SMPMessage", "Model_BDAMessage"},
                          {BDA_tollan::ModelName, "Model_BDAMessage", "Model_SMPMessage"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        // The writer lives for one round only, so just one of the two names is served at a time.
        // The receiver on the other name finds no server and builds a private model.
        MessageModelInterface writer(manager.get(), c.constant, true);
        ASSERT_NE(writer.getModel(), nullptr);
        EXPECT_EQ(writer.getModel()->getMode(), ModelRoot::Mode_Server);
        // Built from the literal text and not from the constant. If the constant were spelled
        // differently, this receiver would get a private model without any error, and the
        // comparison below would fail.
        MessageReceiver same(manager.get(), c.text);
        MessageReceiver other(manager.get(), c.other);
        EXPECT_EQ(same.getModel(), writer.getModel());
        EXPECT_FALSE(same.hasBuiltModel());
        EXPECT_NE(other.getModel(), writer.getModel());
        EXPECT_TRUE(other.hasBuiltModel());
    }
}

TEST_F(MessageModelTest, TwoReceiversOnBdaModelHearEveryIdOnceInWritingOrder) {
    MessageModelInterface writer(manager.get(), BDA_tollan::ModelName, true);
    auto first = receiver(BDA_tollan::ModelName, "first");
    auto second = receiver(BDA_tollan::ModelName, "second");
    ASSERT_EQ(first->getModel(), writer.getModel());
    ASSERT_EQ(second->getModel(), writer.getModel());
    // Three holders share the model: the writer that serves it and the two receivers. Only the
    // receivers subscribe, so the leaf counts two updaters.
    EXPECT_EQ(writer.getModel()->getReferenceCount(), 3);
    EXPECT_EQ(writer.getModel()->messageId.getUpdaterSum(), 2u);
    EXPECT_TRUE(log.empty()); // subscribing delivers nothing

    for (UINT16 id : {3, 700, 0xFFFF, 0, 42}) ASSERT_EQ(writer.setId(id), 1u);

    // Five ids for two receivers make ten entries. An id reaches both receivers, in the order in
    // which they subscribed, before the next id is delivered. 0 and 0xFFFF travel like any other
    // id.
    Heard const expected = {{"first", 3},      {"second", 3}, {"first", 700}, {"second", 700}, {"first", 0xFFFF},
                            {"second", 0xFFFF}, {"first", 0},  {"second", 0},  {"first", 42},   {"second", 42}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(storedId(writer), 42);
}

// A holder that is not the server writes into the served model too.
TEST_F(MessageModelTest, AttachedHolderWritesReachEveryReceiver) {
    MessageModelInterface server(manager.get(), BDA_tollan::ModelName, true);
    // With false as the last argument the holder does not serve; it attaches to the model already
    // running under the name.
    MessageModelInterface writer(manager.get(), BDA_tollan::ModelName, false);
    auto listener = receiver(BDA_tollan::ModelName, "listener");
    ASSERT_EQ(writer.getModel(), server.getModel());

    EXPECT_EQ(writer.setId(17), 1u);
    // A receiver is a holder too. Its own write goes into the shared model and comes back to it
    // like anybody else's, which is why 18 appears in its log.
    EXPECT_EQ(listener->setId(18), 1u);
    EXPECT_EQ(log, (Heard{{"listener", 17}, {"listener", 18}}));
    EXPECT_EQ(storedId(server), 18);
}

// A model that another part of the system holds as a client over the transport.
TEST_F(MessageModelTest, ClientModelOverTheTransportHearsTheIds) {
    MessageModelInterface writer(manager.get(), BDA_tollan::ModelName, true);
    auto listener = receiver(BDA_tollan::ModelName, "listener");
    // A separate model object, not another reference to the writer's. Its leaf gets the ids as a
    // client of the served name.
    MessageModel remote(manager.get());
    ASSERT_EQ(remote.startAsClient(BDA_tollan::ModelName), 1u);
    IdRecorder recorder;
    remote.messageId.subscribe(&recorder);

    EXPECT_EQ(writer.setId(12), 1u);
    EXPECT_EQ(writer.setId(13), 1u);
    EXPECT_EQ(recorder.ids, (std::vector<UINT16>{12, 13}));
    EXPECT_EQ(log, (Heard{{"listener", 12}, {"listener", 13}}));

    // And the other way round: the client's write is served and heard locally.
    EXPECT_EQ(remote.messageId.set(14, true), 1u);
    EXPECT_EQ(log.back(), (std::pair<std::string, UINT16>{"listener", 14}));
    EXPECT_EQ(storedId(writer), 14);

    // recorder is declared after remote and is therefore destroyed first. It has to leave the leaf
    // before that happens.
    remote.messageId.unsubscribe(&recorder);
    remote.stop();
}

TEST_F(MessageModelTest, SameIdWrittenTwiceIsDeliveredTwice) {
    MessageModelInterface writer(manager.get(), BDA_tollan::ModelName, true);
    auto listener = receiver(BDA_tollan::ModelName, "listener");
    EXPECT_EQ(writer.setId(7), 1u);
    // Writing an unchanged value still notifies. A leaf that reported changes only would lose the
    // second 7, and a receiver could not tell that the message came again.
    EXPECT_EQ(writer.setId(7), 1u);
    // The initial value 0 written as the first id is not swallowed either.
    auto fresh = std::make_unique<MessageModelInterface>(manager.get(), SMP::ModelName, true);
    auto smp = receiver(SMP::ModelName, "smp");
    EXPECT_EQ(fresh->setId(0), 1u);
    EXPECT_EQ(log, (Heard{{"listener", 7}, {"listener", 7}, {"smp", 0}}));
    // The receiver goes before the server it is attached to. In the other order the model would be
    // stopped under a receiver that still holds it.
    smp.reset();
    fresh.reset();
}

TEST_F(MessageModelTest, ClientBuiltBeforeTheServerKeepsItsPrivateModel) {
    auto early = receiver(BDA_tollan::ModelName, "early");
    MessageModelInterface earlyWriter(manager.get(), BDA_tollan::ModelName, false);
    ASSERT_NE(early->getModel(), nullptr);
    // A name is looked up while a holder is being built and not again later. With no server at
    // that moment the receiver starts a local model, and it keeps that one even after a server
    // appears.
    EXPECT_TRUE(early->hasBuiltModel());
    EXPECT_EQ(early->getModel()->getMode(), ModelRoot::Mode_LocalServer);
    // Without a server every holder is private, even under the same name.
    EXPECT_NE(earlyWriter.getModel(), early->getModel());
    EXPECT_EQ(early->setId(1), 1u);
    EXPECT_EQ(earlyWriter.setId(2), 1u); // accepted, heard by no one

    MessageModelInterface server(manager.get(), BDA_tollan::ModelName, true);
    ASSERT_NE(server.getModel(), nullptr);
    auto late = receiver(BDA_tollan::ModelName, "late");
    EXPECT_EQ(late->getModel(), server.getModel());
    EXPECT_NE(early->getModel(), server.getModel());

    EXPECT_EQ(server.setId(5), 1u);
    EXPECT_EQ(early->setId(9), 1u);
    EXPECT_EQ(earlyWriter.setId(10), 1u);
    // Three models are in play. 1 and 9 went into early's own model and 5 into the served one that
    // late shares. 2 and 10 went into earlyWriter's private model, which has no receiver, so they
    // are stored but missing here.
    EXPECT_EQ(log, (Heard{{"early", 1}, {"late", 5}, {"early", 9}}));
    EXPECT_EQ(storedId(server), 5);
    EXPECT_EQ(storedId(*early), 9);
    EXPECT_EQ(storedId(earlyWriter), 10);
}

TEST_F(MessageModelTest, ReceiverGoneWritesStillReachTheOthers) {
    MessageModelInterface writer(manager.get(), BDA_tollan::ModelName, true);
    auto first = receiver(BDA_tollan::ModelName, "first");
    auto second = receiver(BDA_tollan::ModelName, "second");
    // A plain holder that takes a reference but does not subscribe, so its leaving lowers the
    // reference count and not the updater count.
    auto reader = std::make_unique<MessageModelInterface>(manager.get(), BDA_tollan::ModelName, false);
    ASSERT_EQ(writer.setId(1), 1u);

    // Attached holders leave without stopping the shared model.
    first.reset();
    reader.reset();
    // Borrowed: the pointer is good only as long as writer holds the model.
    MessageModel* model = writer.getModel();
    EXPECT_EQ(model->getMode(), ModelRoot::Mode_Server);
    // Four holders shared the model: writer, first, second and reader. Two have left, which leaves
    // a count of 2, and of the two updaters only second remains.
    EXPECT_EQ(model->getReferenceCount(), 2);
    EXPECT_EQ(model->messageId.getUpdaterSum(), 1u);
    EXPECT_EQ(writer.setId(2), 1u);

    second.reset();
    EXPECT_EQ(model->messageId.getUpdaterSum(), 0u);
    // A write needs no listener to succeed; the id is stored although nobody hears it.
    EXPECT_EQ(writer.setId(3), 1u);
    EXPECT_EQ(storedId(writer), 3);
    EXPECT_EQ(log, (Heard{{"first", 1}, {"second", 1}, {"second", 2}}));

    // A receiver that arrives afterwards is heard again.
    auto third = receiver(BDA_tollan::ModelName, "third");
    EXPECT_EQ(writer.setId(4), 1u);
    EXPECT_EQ(log.back(), (std::pair<std::string, UINT16>{"third", 4}));
}

// The server side lives as long as its creator: receivers still attached go quiet,
// and a later server of the name is the one that new receivers find.
TEST_F(MessageModelTest, WriterGoneFirstLeavesReceiversQuietAndFreesTheName) {
    tollan_test::LogCapture capture;
    auto writer = std::make_unique<MessageModelInterface>(manager.get(), BDA_tollan::ModelName, true);
    auto old = receiver(BDA_tollan::ModelName, "old");
    ASSERT_EQ(writer->setId(1), 1u);
    // The creator stops the model when it goes, even though old still holds it. The object itself
    // stays alive through old's reference, so the pointer can be read below and the count is 1.
    writer.reset();

    ASSERT_NE(old->getModel(), nullptr);
    EXPECT_EQ(old->getModel()->getMode(), ModelRoot::Mode_Stopped);
    EXPECT_EQ(old->getModel()->getReferenceCount(), 1);
    // Writing to a stopped model fails with a result other than 1 and is logged; nothing reaches
    // the receiver, so 2 is absent from the log checked below.
    EXPECT_NE(old->setId(2), 1u);
    EXPECT_EQ(capture.count("the id [2] was not written"), 1);

    MessageModelInterface again(manager.get(), BDA_tollan::ModelName, true);
    auto fresh = receiver(BDA_tollan::ModelName, "fresh");
    // The stopped model still exists at this point, held by old. The lookup must pass it over and
    // find the new server, so stopping has to give up the name.
    EXPECT_EQ(fresh->getModel(), again.getModel());
    EXPECT_EQ(again.setId(3), 1u);
    EXPECT_EQ(log, (Heard{{"old", 1}, {"fresh", 3}}));
    old.reset(); // the last reference: the stopped model goes with it
    EXPECT_EQ(again.setId(4), 1u);
    EXPECT_EQ(log.back(), (std::pair<std::string, UINT16>{"fresh", 4}));
}

TEST_F(MessageModelTest, FailedServerStartLeavesNoModel) {
    tollan_test::LogCapture capture;
    struct Case {
        char const* what;
        EvtSrv_tollan::EventPortManager* manager;
        char const* name;
    };
    Case const cases[] = {{"empty name", manager.get(), ""},
                          {"no name", manager.get(), nullptr},
                          {"no manager", nullptr, BDA_tollan::ModelName}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        MessageModelInterface writer(c.manager, c.name, true);
        // A holder asked to serve does not fall back to a private model as a receiver does. When
        // the start fails it has none, so getModel can be null and setId answers 22.
        EXPECT_EQ(writer.getModel(), nullptr);
        EXPECT_FALSE(writer.hasBuiltModel());
        EXPECT_EQ(writer.setId(5), 22u);
    }
    // One line for each of the three cases, and one more below for each refused write.
    EXPECT_EQ(capture.count("can't serve the message model"), 3);
    EXPECT_EQ(capture.count("no message model for the id [5]"), 3);
    // Nothing was left registered under the name.
    EXPECT_EQ(ModelRoot::getModelClientProxy(manager.get(), BDA_tollan::ModelName), nullptr);
}

// An empty name would match any unnamed port: each holder gets a model of its own.
TEST_F(MessageModelTest, EmptyNameGivesEveryHolderItsOwnModel) {
    auto a = receiver("", "a");
    auto b = receiver("", "b");
    // A null name is treated like an empty one.
    auto c = receiver(nullptr, "c");
    ASSERT_NE(a->getModel(), nullptr);
    ASSERT_NE(c->getModel(), nullptr);
    EXPECT_NE(a->getModel(), b->getModel());
    EXPECT_NE(a->getModel(), c->getModel());
    // Nobody else found this model, so its only reference is the receiver's own, and each id below
    // is heard by exactly one receiver.
    EXPECT_EQ(a->getModel()->getReferenceCount(), 1);
    EXPECT_EQ(a->setId(1), 1u);
    EXPECT_EQ(b->setId(2), 1u);
    EXPECT_EQ(c->setId(3), 1u);
    EXPECT_EQ(log, (Heard{{"a", 1}, {"b", 2}, {"c", 3}}));
}

TEST_F(MessageModelTest, ModelOfAnotherKindUnderTheNameIsNotShared) {
    tollan_test::LogCapture capture;
    OtherModel other(manager.get());
    ASSERT_EQ(other.startAsServer(BDA_tollan::ModelName), 1u);
    {
        auto listener = receiver(BDA_tollan::ModelName, "listener");
        // Both sides are cast to their common base because the two pointer types are unrelated
        // otherwise.
        EXPECT_NE(static_cast<ModelRoot*>(listener->getModel()), static_cast<ModelRoot*>(&other));
        EXPECT_TRUE(listener->hasBuiltModel());
        // The lookup found this model and turned it down. Had it kept a reference on the way, the
        // count would be 2.
        EXPECT_EQ(other.getReferenceCount(), 1);
        EXPECT_EQ(listener->setId(6), 1u);
        EXPECT_EQ(log, (Heard{{"listener", 6}}));
    }
    EXPECT_EQ(capture.count("is no running message model"), 1);
    // Still 1 after the listener is gone: it must not release a model that it never held.
    EXPECT_EQ(other.getReferenceCount(), 1);
}

} // namespace
