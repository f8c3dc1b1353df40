// The MIDI response waiter against a scripted memory: sending, waiting with
// a bound, and responses recognised by a subclass.
#include "framework/memapi/ResponseHandler.h"

#include "TestMemAPI.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

using tollan_test::TestMemAPI;

// Short enough for a test that expects the time to run out.
constexpr int kShortMs = 2;

// Waiters are locals of the test body, so they are destroyed, and have removed themselves, before
// TearDown terminates the memory.
class ResponseHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { memory.initialize(); }
    void TearDown() override { memory.terminate(); }
    TestMemAPI memory;
};

TEST_F(ResponseHandlerTest, InstallsItselfForTheDurationOfTheWait) {
    TResponseHandler waiter(memory);
    ASSERT_EQ(memory.handlers.size(), 1u);
    EXPECT_EQ(memory.handlers[0], &waiter);
    waiter.wait(nullptr, 0, kShortMs);
    // `handlers` keeps each installation in order: the waiter from its constructor, then the null
    // that `wait` puts in before it returns, without leaving that to the destructor.
    ASSERT_EQ(memory.handlers.size(), 2u);
    EXPECT_EQ(memory.handlers[1], nullptr);
}

TEST_F(ResponseHandlerTest, NoResponseInTimeGivesTheTimeoutCode) {
    const unsigned char request[] = {0xF0, 0x43, 0x30, 0xF7};
    TResponseHandler waiter(memory);
    EXPECT_EQ(waiter.wait(request, 4, kShortMs), TResponseHandler::kTimedOut);
    // The code is positive, so a check for negative results does not notice a time-out; callers
    // have to compare with kTimedOut.
    EXPECT_EQ(TResponseHandler::kTimedOut, 1460);
    EXPECT_EQ(memory.writeCalls, 1);
    EXPECT_EQ(memory.written, QByteArray(reinterpret_cast<const char*>(request), 4));
}

TEST_F(ResponseHandlerTest, LengthZeroOnlyWaits) {
    TResponseHandler waiter(memory);
    // The length alone decides whether anything is sent, even with a usable pointer.
    EXPECT_EQ(waiter.wait("ignored", 0, kShortMs), TResponseHandler::kTimedOut);
    EXPECT_EQ(memory.writeCalls, 0);
}

TEST_F(ResponseHandlerTest, FailedSendAnswersAtOnce) {
    memory.writeAnswer = E_FAIL;
    const unsigned char request[] = {0xF0, 0xF7};
    TResponseHandler waiter(memory);
    // A response that is already in does not change a failed send's answer.
    waiter.msgReceived(0);
    // The send error comes back without any waiting, and the handler is removed on this early way
    // out too.
    EXPECT_EQ(waiter.wait(request, 2, TResponseHandler::kMaxWaitMs), E_FAIL);
    ASSERT_EQ(memory.handlers.size(), 2u);
    EXPECT_EQ(memory.handlers[1], nullptr);
}

TEST_F(ResponseHandlerTest, NullBytesAreNotSent) {
    TResponseHandler waiter(memory);
    // A null pointer is fine with length 0, but with a positive length it is an argument error,
    // reported before sending or waiting.
    EXPECT_EQ(waiter.wait(nullptr, 3, TResponseHandler::kMaxWaitMs), E_INVALIDARG);
    EXPECT_EQ(memory.writeCalls, 0);
}

TEST_F(ResponseHandlerTest, ResponseCodeBecomesTheAnswer) {
    // Codes pass through unchanged: 0x80000007 keeps its top bit and arrives as a negative int,
    // and 5 stays 5 instead of being folded into success.
    const struct {
        SINT32 code;
        int expected;
    } cases[] = {{0, 0}, {static_cast<SINT32>(0x80000007u), static_cast<int>(0x80000007u)}, {5, 5}};
    for (const auto& row : cases) {
        TResponseHandler waiter(memory);
        // The response may come before or after the wait begins, and both orders must give the
        // code. The thread holds the waiter by reference, so it is joined before the waiter goes
        // out of scope.
        std::thread receiving([&] { waiter.msgReceived(row.code); });
        EXPECT_EQ(waiter.wait(nullptr, 0, TResponseHandler::kMaxWaitMs), row.expected) << row.code;
        receiving.join();
    }
}

TEST_F(ResponseHandlerTest, ResponseBeforeTheWaitIsKept) {
    TResponseHandler waiter(memory);
    // The response is kept as state, not just signalled, so a wait that starts later finds it and
    // returns its code instead of timing out.
    waiter.msgReceived(0);
    EXPECT_EQ(waiter.wait(nullptr, 0, TResponseHandler::kMaxWaitMs), 0);
}

TEST_F(ResponseHandlerTest, NegativeTimeoutDoesNotWaitForever) {
    TResponseHandler waiter(memory);
    // -1 does not mean "without limit", as it does in some wait calls.
    EXPECT_EQ(waiter.wait(nullptr, 0, -1), TResponseHandler::kTimedOut);
}

TEST_F(ResponseHandlerTest, DestroyedWithoutWaitingItRemovesItself) {
    {
        TResponseHandler waiter(memory);
    }
    // The second entry is the null from the destructor, without which the memory would keep a
    // pointer to a dead waiter.
    ASSERT_EQ(memory.handlers.size(), 2u);
    EXPECT_EQ(memory.handlers[1], nullptr);
}

TEST_F(ResponseHandlerTest, BaseMatchRecognisesNothing) {
    TResponseHandler waiter(memory);
    const unsigned char reply[] = {0xF0, 0xF7};
    // Neither base overload reports a response, so recognising one is entirely up to a subclass,
    // which calls `msgReceived` when it finds a match.
    waiter.match(reply, 2);
    waiter.match(1, 2, 3);
    EXPECT_EQ(waiter.wait(nullptr, 0, kShortMs), TResponseHandler::kTimedOut);
}

// Recognises a parameter change of one address, or a raw reply that starts
// with the expected header.
class AddressWaiter : public TResponseHandler {
public:
    AddressWaiter(IMemAPI& api, short block, short parameter, short part)
        : TResponseHandler(api), m_block(block), m_parameter(parameter), m_part(part) {}

    void match(const unsigned char* data, int length) override {
        static const unsigned char header[] = {0xF0, 0x43, 0x10};
        // The length is tested first, since the comparison reads three bytes and a shorter message
        // would be read beyond its end. Bytes after the header do not matter.
        if (length >= 3 && std::memcmp(data, header, sizeof header) == 0)
            msgReceived(0);
    }
    void match(short block, short parameter, short part) override {
        if (block == m_block && parameter == m_parameter && part == m_part)
            msgReceived(0);
    }

private:
    short m_block;
    short m_parameter;
    short m_part;
};

TEST_F(ResponseHandlerTest, SubclassMatchesTheExpectedParameterChange) {
    AddressWaiter waiter(memory, 4, 10, 2);
    // Called through the base type, so that the calls must dispatch to the overrides.
    TResponseHandler& handler = waiter;
    std::thread receiving([&] {
        // The first two calls miss by one field each, the part and then the block; the third
        // agrees in all three and ends the wait.
        handler.match(4, 10, 3);
        handler.match(5, 10, 2);
        handler.match(4, 10, 2);
    });
    const unsigned char request[] = {0xF0, 0x43, 0x30, 0xF7};
    EXPECT_EQ(handler.wait(request, 4, TResponseHandler::kMaxWaitMs), 0);
    receiving.join();
}

TEST_F(ResponseHandlerTest, SubclassIgnoresOtherRawMessages) {
    AddressWaiter waiter(memory, 0, 0, 0);
    // This one differs from the header in its second byte, 0x41 against 0x43. The next starts
    // correctly but has two bytes where three are needed.
    const unsigned char other[] = {0xF0, 0x41, 0x10, 0xF7};
    const unsigned char shortReply[] = {0xF0, 0x43};
    waiter.match(other, 4);
    waiter.match(shortReply, 2);
    EXPECT_EQ(waiter.wait(nullptr, 0, kShortMs), TResponseHandler::kTimedOut);

    AddressWaiter second(memory, 0, 0, 0);
    const unsigned char reply[] = {0xF0, 0x43, 0x10, 0x01, 0xF7};
    std::thread receiving([&] { second.match(reply, 5); });
    EXPECT_EQ(second.wait(nullptr, 0, TResponseHandler::kMaxWaitMs), 0);
    receiving.join();
}

} // namespace
