// Message receivers on a real content server in the same process.
#include "contents/server/MessageReceiver.h"
#include "contents/server/Server.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"

#include "contents/interface/tests/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace ContSrv_tollan;
using EvtSrv_tollan::EventPortManager;

namespace {

using contenttest::makeManager;
using contenttest::TempDir;

// A server whose driver restart only counts the calls, so a test can see that the request arrived.
class UsbServer : public Server {
public:
    UsbServer(EventPortManager* manager, std::string const& presetRoot, std::string const& userRoot)
        : Server(manager, 128, 0, 0, 1, 0, 0, 0, presetRoot.c_str(), userRoot.c_str(), true) {}
    // Stops the thread while this class is still whole; after this body the counter is destroyed
    // and virtual calls no longer reach the override.
    ~UsbServer() override { stopSaveLoadThread(); }
    _ContSrvResult restartUsbDriver() override {
        ++restarts;
        return 1;
    }
    std::atomic<int> restarts{0};
};

// Keeps each id in order of arrival, repeats included.
class RecordingReceiver : public MessageReceiver {
public:
    using MessageReceiver::MessageReceiver;
    void updateMessageId(UINT16 id) override { ids.push_back(id); }
    std::vector<UINT16> ids;
};

class MessageReceiverTest : public ::testing::Test {
protected:
    UINT32 updaters() { return server->getModel()->messageId.getUpdaterSum(); }

    // Members are destroyed in reverse order: the server goes first, then the manager it was
    // given, and the folder last.
    TempDir dir;
    std::unique_ptr<EventPortManager> manager = makeManager();
    std::unique_ptr<UsbServer> server =
        std::make_unique<UsbServer>(manager.get(), dir / "preset", dir / "user");
};

} // namespace

TEST_F(MessageReceiverTest, TwoReceiversShareOneSubscriptionAndHearEveryIdInOrder) {
    auto first = std::make_unique<RecordingReceiver>(manager.get());
    auto second = std::make_unique<RecordingReceiver>(manager.get());
    ASSERT_TRUE(first->isSubscribed());
    ASSERT_TRUE(second->isSubscribed());
    EXPECT_EQ(updaters(), 2u);

    // The repeated 7 shows that equal ids in a row are not merged, and 0xFFFF is the largest value
    // a UINT16 holds.
    for (UINT16 id : {UINT16{7}, UINT16{7}, UINT16{0xFFFF}, UINT16{1}})
        ASSERT_EQ(server->setMessageId(id), 1u);
    std::vector<UINT16> const expected = {7, 7, 0xFFFF, 1};
    EXPECT_EQ(first->ids, expected);
    EXPECT_EQ(second->ids, expected);

    // Destroying the first leaves the second subscribed.
    first.reset();
    EXPECT_EQ(updaters(), 1u);
    ASSERT_EQ(server->setMessageId(42), 1u);
    EXPECT_EQ(second->ids.back(), 42u);
    // Four ids from before and the one sent after the first receiver had gone.
    EXPECT_EQ(second->ids.size(), 5u);

    second.reset();
    EXPECT_EQ(updaters(), 0u);
    // Setting an id succeeds with nobody listening.
    EXPECT_EQ(server->setMessageId(43), 1u);
}

TEST_F(MessageReceiverTest, ARestartOfTheUsbDriverIsAskedOfTheServer) {
    RecordingReceiver receiver(manager.get());
    // The 1 is what the override in UsbServer returns, passed back to the receiver.
    EXPECT_EQ(receiver.requestRestartUsbDriver(), 1u);
    EXPECT_EQ(server->restarts.load(), 1);
    EXPECT_TRUE(receiver.ids.empty());
}

// Uses no fixture, because the fixture would create a server.
TEST(MessageReceiverAlone, WithoutAServerNothingIsSubscribed) {
    auto manager = makeManager();
    RecordingReceiver receiver(manager.get());
    EXPECT_EQ(receiver.getModel(), nullptr);
    EXPECT_FALSE(receiver.isSubscribed());
    EXPECT_NE(receiver.requestRestartUsbDriver(), 1u);
}
