/*
 * These tests run the plug-in factory registry through its public calls: register a function and a
 * type for a factory UUID, ask for an instance, unregister. The factories are stubs that record in
 * globals what they were asked for, and the fixture clears those globals before each test. The
 * registry itself outlives a test, so the fixture also unregisters both factory UUIDs afterwards.
 * The last test does the same work while a second thread changes another entry.
 */
#include "platform/corefoundation/CFPlugIn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// What the factories below were asked for; reset by each test.
std::atomic<int> g_calls{0};
// Not atomic, unlike the counter: it relies on recordingFactory running on one thread at a time,
// which also holds in the threaded test, where only the main thread creates instances through it.
CFUUIDBytes g_lastType{};
int g_instance = 0; // the "instance" the factories hand out

// Counts the call and keeps the bytes of the requested type, not the pointer, so the record stays
// valid after the caller releases its UUID object.
void* recordingFactory(CFAllocatorRef, CFUUIDRef typeUUID) {
    g_lastType = CFUUIDGetUUIDBytes(typeUUID);
    ++g_calls;
    return &g_instance;
}

// Returns null and counts nothing, so a test can tell from the result or from g_calls which of the
// two functions was called.
void* otherFactory(CFAllocatorRef, CFUUIDRef) {
    return nullptr;
}

// UUIDs that differ in their last byte only: uuid(1) and uuid(2) share the first fifteen. They are
// constant objects, so the fixture has nothing to release.
CFUUIDRef uuid(UINT8 last) {
    return CFUUIDGetConstantUUIDWithBytes(kCFAllocatorDefault, 0xC0, 0xFF, 0xEE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0x5A, last);
}

class CFPlugInTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls = 0;
        g_lastType = CFUUIDBytes{};
    }
    // Runs after each test, also when an ASSERT ended it early. The results are ignored because
    // many tests leave one or both factories unregistered, for which the call returns false.
    void TearDown() override {
        CFPlugInUnregisterFactory(factory);
        CFPlugInUnregisterFactory(secondFactory);
    }

    CFUUIDRef factory = uuid(1);
    CFUUIDRef secondFactory = uuid(2);
    CFUUIDRef type = uuid(10);
    CFUUIDRef otherType = uuid(11);
};

// With nothing registered, creation gives null and unregistering reports false, since there was no
// entry to remove.
TEST_F(CFPlugInTest, UnknownFactoryMakesNothing) {
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, factory, type), nullptr);
    EXPECT_FALSE(CFPlugInUnregisterFactory(factory));
}

TEST_F(CFPlugInTest, RegisteredFactoryMakesItsTypeOnly) {
    ASSERT_TRUE(CFPlugInRegisterFactoryFunction(factory, recordingFactory));
    ASSERT_TRUE(CFPlugInRegisterPlugInType(factory, type));

    // The factory has a function but not this type, so the request must be turned down before the
    // function runs; the zero count proves that.
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, factory, otherType), nullptr);
    EXPECT_EQ(g_calls, 0);

    // A separate UUID object with the same bytes finds the entry.
    CFUUIDRef sameFactory = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, CFUUIDGetUUIDBytes(factory));
    CFUUIDRef sameType = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, CFUUIDGetUUIDBytes(type));
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, sameFactory, sameType), &g_instance);
    EXPECT_EQ(g_calls, 1);
    // The factory must be handed the requested type, so the recorded bytes are compared with it.
    const CFUUIDBytes expected = CFUUIDGetUUIDBytes(type);
    EXPECT_EQ(std::memcmp(&g_lastType, &expected, sizeof expected), 0);
    CFRelease(sameFactory);
    CFRelease(sameType);
}

// A type entry alone is accepted but makes nothing; once the function is added, the same request
// succeeds, so the order of the two registrations does not matter.
TEST_F(CFPlugInTest, TypeWithoutFunctionMakesNothing) {
    ASSERT_TRUE(CFPlugInRegisterPlugInType(factory, type));
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, factory, type), nullptr);
    // The function may come after the type.
    ASSERT_TRUE(CFPlugInRegisterFactoryFunction(factory, recordingFactory));
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, factory, type), &g_instance);
}

TEST_F(CFPlugInTest, SecondFunctionForOneFactoryIsRefused) {
    ASSERT_TRUE(CFPlugInRegisterFactoryFunction(factory, recordingFactory));
    // The refusal must leave the first function in place. Had otherFactory replaced it, the
    // creation below would return null instead of the instance.
    EXPECT_FALSE(CFPlugInRegisterFactoryFunction(factory, otherFactory));
    ASSERT_TRUE(CFPlugInRegisterPlugInType(factory, type));
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, factory, type), &g_instance);
}

// Each argument is null in turn while the other is valid, so each check is tested on its own.
TEST_F(CFPlugInTest, NullArgumentsAreRefused) {
    EXPECT_FALSE(CFPlugInRegisterFactoryFunction(nullptr, recordingFactory));
    EXPECT_FALSE(CFPlugInRegisterFactoryFunction(factory, nullptr));
    EXPECT_FALSE(CFPlugInRegisterPlugInType(nullptr, type));
    EXPECT_FALSE(CFPlugInRegisterPlugInType(factory, nullptr));
    EXPECT_FALSE(CFPlugInUnregisterFactory(nullptr));
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, nullptr, type), nullptr);
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, factory, nullptr), nullptr);
}

TEST_F(CFPlugInTest, UnregisteredFactoryMakesNothingMore) {
    ASSERT_TRUE(CFPlugInRegisterFactoryFunction(factory, recordingFactory));
    ASSERT_TRUE(CFPlugInRegisterPlugInType(factory, type));
    // Both factories make the same type, which shows that unregistering one removes its own entry
    // and not the type for the other.
    ASSERT_TRUE(CFPlugInRegisterFactoryFunction(secondFactory, recordingFactory));
    ASSERT_TRUE(CFPlugInRegisterPlugInType(secondFactory, type));
    EXPECT_TRUE(CFPlugInUnregisterFactory(factory));
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, factory, type), nullptr);
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, secondFactory, type), &g_instance);
}

// Creation through one factory must succeed in every round while another thread adds and removes a
// different one.
TEST_F(CFPlugInTest, CreationWhileAnotherThreadRegisters) {
    ASSERT_TRUE(CFPlugInRegisterFactoryFunction(factory, recordingFactory));
    ASSERT_TRUE(CFPlugInRegisterPlugInType(factory, type));
    constexpr int kRounds = 2000;
    std::thread registrar([this] {
        for (int i = 0; i < kRounds; ++i) {
            // otherFactory leaves g_calls alone, so the final count comes from the main thread's
            // 2000 creations only.
            CFPlugInRegisterFactoryFunction(secondFactory, otherFactory);
            CFPlugInRegisterPlugInType(secondFactory, otherType);
            CFPlugInUnregisterFactory(secondFactory);
        }
    });
    int made = 0;
    for (int i = 0; i < kRounds; ++i)
        made += CFPlugInInstanceCreate(kCFAllocatorDefault, factory, type) == &g_instance ? 1 : 0;
    // Joined before the checks, so the thread is done with the registry before TearDown runs.
    registrar.join();
    EXPECT_EQ(made, kRounds);
    EXPECT_EQ(g_calls, kRounds);
}

} // namespace
