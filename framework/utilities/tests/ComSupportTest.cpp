/*
 * Checks the helpers that stand in for COM: the layout and comparison of identifiers, the atomic
 * add, 16-bit strings, cancel codes and the making of components. For the last, a fixture
 * registers makeTestComponent as a plug-in factory, and CreateIUnknown reaches TestComponent
 * through it. g_kind, set by a test before that call, picks how the component answers, and g_probe
 * keeps what happened to it, even after it has deleted itself. Strings from CreateOLEString belong
 * to the caller, who frees them with std::free.
 */
#include "framework/utilities/ComSupport.h"

#include "platform/corefoundation/CFPlugIn.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#endif

namespace {

// ---- Z_GUID ----

constexpr Z_GUID kSampleId(0x814B47E3, 0xF1BF, 0x4F0B, 0xBF, 0xA4, 0x2F, 0x52, 0xC0, 0x43, 0x83, 0xB7);

// The same identifier is checked by value and by memory. In memory 0x814B47E3 lies as E3 47 4B 81,
// while the eight bytes of Data4 keep their written order; code that copies the raw bytes depends
// on this.
TEST(ZGuidTest, FieldsLieInProcessorOrder) {
    EXPECT_EQ(kSampleId.Data1, 0x814B47E3u);
    EXPECT_EQ(kSampleId.Data2, 0xF1BF);
    EXPECT_EQ(kSampleId.Data3, 0x4F0B);
    EXPECT_EQ(kSampleId.Data4[0], 0xBF);
    EXPECT_EQ(kSampleId.Data4[7], 0xB7);
    // Little-endian processor: the numeric fields lie low byte first.
    const UINT8 expected[16] = {0xE3, 0x47, 0x4B, 0x81, 0xBF, 0xF1, 0x0B, 0x4F,
                                0xBF, 0xA4, 0x2F, 0x52, 0xC0, 0x43, 0x83, 0xB7};
    EXPECT_EQ(std::memcmp(&kSampleId, expected, sizeof expected), 0);
}

TEST(ZGuidTest, ComparesEveryByte) {
    Z_GUID copy = kSampleId;
    EXPECT_TRUE(copy == kSampleId);
    for (int byte = 0; byte < 16; ++byte) {
        Z_GUID changed = kSampleId;
        // Flips the top bit of one byte at a time, for example 0xE3 to 0x63 in the first, so a
        // comparison that skips any of the 16 bytes fails at that byte.
        reinterpret_cast<UINT8*>(&changed)[byte] ^= 0x80;
        EXPECT_FALSE(changed == kSampleId) << "byte " << byte;
    }
}

// ---- InterlockedExchangeAdd ----

TEST(InterlockedExchangeAddTest, ReturnsTheValueBeforeTheAdd) {
    struct Case {
        const char* name;
        SINT32 start;
        SINT32 delta;
        SINT32 before;
        SINT32 after;
    };
    // The value returned is the one before the add, so a caller that wants the new count adds
    // delta itself: releasing the last reference returns 1 and leaves 0. Overflow wraps instead of
    // stopping at the limit.
    const Case cases[] = {
        {"release last reference", 1, -1, 1, 0},
        {"read", 7, 0, 7, 7},
        {"add reference", 1, 1, 1, 2},
        {"negate current", 42, -42, 42, 0},
        {"wraps past the top", INT32_MAX, 1, INT32_MAX, INT32_MIN},
        {"wraps past the bottom", INT32_MIN, -1, INT32_MIN, INT32_MAX},
    };
    for (const Case& c : cases) {
        SINT32 target = c.start;
        EXPECT_EQ(InterlockedExchangeAdd(&target, c.delta), c.before) << c.name;
        EXPECT_EQ(target, c.after) << c.name;
    }
}

TEST(InterlockedExchangeAddTest, SeveralThreadsLoseNoAdd) {
    constexpr int kThreads = 8;
    constexpr int kAdds = 20000;
    SINT32 counter = 0;
    std::vector<std::vector<SINT32>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // Each thread writes only to its own vector, so these need no lock. seen has its full size
        // before the first thread starts, which keeps the references valid.
        threads.emplace_back([&counter, &mine = seen[static_cast<std::size_t>(i)]] {
            mine.reserve(kAdds);
            for (int n = 0; n < kAdds; ++n)
                mine.push_back(InterlockedExchangeAdd(&counter, 1));
        });
    }
    for (auto& thread : threads)
        thread.join();
    // 8 threads of 20000 adds make 160000; a lost add would leave less.
    EXPECT_EQ(counter, kThreads * kAdds);
    // Every add saw its own old value: together they are 0 .. total-1, once each.
    std::vector<SINT32> all;
    for (const auto& mine : seen)
        all.insert(all.end(), mine.begin(), mine.end());
    // After sorting, element i must be i. Two threads that saw the same old value would show as a
    // repeat, such as 0, 1, 1.
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kAdds));
    for (std::size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], static_cast<SINT32>(i));
}

// ---- CreateOLEString, wideStrLen, aborted ----

std::size_t blockSize(const void* block) {
#if defined(__SANITIZE_ADDRESS__)
    return malloc_usable_size(const_cast<void*>(block)); // the size asked for, under ASan
#else
    (void)block;
    // Without the sanitizer no size is known; the calls stand under the same condition, so this 0
    // is never compared.
    return 0;
#endif
}

TEST(CreateOLEStringTest, NullAndEmptyGiveTheTerminatorAlone) {
    // The cast chooses the overload that takes units rather than the one that takes a QString.
    unsigned short* fromNull = CreateOLEString(static_cast<const unsigned short*>(nullptr));
    unsigned short* fromEmpty = CreateOLEString(QString());
    const unsigned short emptyText[] = {0};
    unsigned short* fromEmptyText = CreateOLEString(emptyText);
    for (unsigned short* block : {fromNull, fromEmpty, fromEmptyText}) {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block[0], 0);
#if defined(__SANITIZE_ADDRESS__)
        // One 16-bit terminator and nothing more.
        EXPECT_EQ(blockSize(block), 2u);
#endif
        std::free(block);
    }
    EXPECT_NE(fromEmptyText, emptyText);
}

TEST(CreateOLEStringTest, CopiesUnitsAndTerminates) {
    // Ten units: five letters, a space, one accented letter, another space and two units for the
    // last character. With the terminator the block is 22 bytes.
    const QString text = QString::fromUtf8("Voice \xC3\x84 \xF0\x9D\x84\x9E"); // a surrogate pair too
    unsigned short* fromQString = CreateOLEString(text);
    ASSERT_NE(fromQString, nullptr);
    EXPECT_EQ(NS_Utilities_tollan::wideStrLen(fromQString), text.size());
    EXPECT_EQ(std::memcmp(fromQString, text.utf16(), static_cast<std::size_t>(text.size()) * 2), 0);
    EXPECT_EQ(fromQString[text.size()], 0);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(blockSize(fromQString), static_cast<std::size_t>(text.size() + 1) * 2);
#endif

    unsigned short* fromUnits = CreateOLEString(fromQString);
    ASSERT_NE(fromUnits, nullptr);
    // The copy is a block of its own, so both are freed.
    EXPECT_NE(fromUnits, fromQString);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(fromUnits)), text);
    std::free(fromQString);
    std::free(fromUnits);
}

TEST(CreateOLEStringTest, LongestTextIsCopiedLongerIsRefused) {
    constexpr int kMax = NS_Utilities_tollan::kMaxOLEStringLength;
    // Two elements above the limit leave room for a text one unit too long and its terminator.
    // Moving the terminator one place forward then makes the longest text allowed, so both sides
    // of the limit are tested.
    std::vector<unsigned short> units(static_cast<std::size_t>(kMax) + 2, u'x');
    units.back() = 0; // kMax + 1 units, then the terminator
    EXPECT_EQ(CreateOLEString(units.data()), nullptr);
    units[static_cast<std::size_t>(kMax)] = 0;
    unsigned short* longest = CreateOLEString(units.data());
    ASSERT_NE(longest, nullptr);
    EXPECT_EQ(NS_Utilities_tollan::wideStrLen(longest), kMax);
    std::free(longest);

    QString text(kMax, QLatin1Char('y'));
    unsigned short* longestQ = CreateOLEString(text);
    ASSERT_NE(longestQ, nullptr);
    EXPECT_EQ(longestQ[kMax], 0);
    std::free(longestQ);
    // One unit over the limit gives null, not a shortened text; callers have to check for it.
    text.append(QLatin1Char('y'));
    EXPECT_EQ(CreateOLEString(text), nullptr);
}

TEST(WideStrLenTest, CountsUnitsBeforeTheTerminator) {
    const unsigned short empty[] = {0, 'a', 0};
    // The surrogate pair counts as two units, and nothing after the first zero counts: the length
    // is 3.
    const unsigned short three[] = {'a', 0xD834, 0xDD1E, 0, 'b', 0};
    EXPECT_EQ(NS_Utilities_tollan::wideStrLen(nullptr), 0);
    EXPECT_EQ(NS_Utilities_tollan::wideStrLen(empty), 0);
    EXPECT_EQ(NS_Utilities_tollan::wideStrLen(three), 3);
}

TEST(AbortedTest, OnlyCancelCodesCount) {
    struct Case {
        SINT32 code;
        bool cancelled;
    };
    // 0x80000007 is negative as a SINT32, but its neighbour 0x80000008 and -1 are too and must not
    // count. The code has to match exactly; its sign is not enough.
    const Case cases[] = {
        {1223, true}, {static_cast<SINT32>(0x80000007u), true},
        {0, false},   {static_cast<SINT32>(0x80000008u), false},
        {-1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NS_Utilities_tollan::aborted(c.code), c.cancelled) << c.code;
}

// ---- CreateIUnknown ----

// What the test component saw; one per test.
struct Probe {
    // The count after the latest AddRef or Release, copied here because the component's own is
    // gone once it is deleted.
    SINT32 count = 0;
    bool destroyed = false;
    int initialisations = 0;
    bool factoryFirst = false;
};

// How the component answers: it refuses the initialisation interface, initialises, fails to
// initialise, or reports success but hands out a null pointer.
enum class Kind { NoInitialise, Initialises, FailsInitialise, AnswersNull };

// {814B47E3-F1BF-4F0B-BFA4-2F52C04383B7} in the order it is written.
const UINT8 kInitialiseIdInOrder[16] = {0x81, 0x4B, 0x47, 0xE3, 0xF1, 0xBF, 0x4F, 0x0B,
                                        0xBF, 0xA4, 0x2F, 0x52, 0xC0, 0x43, 0x83, 0xB7};

// Global because the factory function has no parameter through which a test could pass its own
// state.
Probe g_probe;
Kind g_kind = Kind::NoInitialise;

class TestComponent final : public IInitialiseInstance {
public:
    HRESULT QueryInterface(CFUUIDBytes id, void** out) override {
        *out = nullptr;
        // The identifier is expected in written order, 81 4B 47 E3, not as a Z_GUID lies in
        // memory. A caller that passed the raw memory bytes would get E_NOINTERFACE here.
        if (std::memcmp(&id, kInitialiseIdInOrder, sizeof id) != 0 || g_kind == Kind::NoInitialise)
            return E_NOINTERFACE;
        if (g_kind == Kind::AnswersNull) return S_OK;
        // The pointer handed out carries its own reference, which the receiver has to release.
        AddRef();
        *out = static_cast<IInitialiseInstance*>(this);
        return S_OK;
    }
    ULONG AddRef() override {
        g_probe.count = InterlockedExchangeAdd(&m_count, 1) + 1;
        return static_cast<ULONG>(g_probe.count);
    }
    ULONG Release() override {
        // The new count is kept in a local, since m_count may not be read after the delete below.
        const SINT32 now = InterlockedExchangeAdd(&m_count, -1) - 1;
        g_probe.count = now;
        if (now == 0) {
            g_probe.destroyed = true;
            delete this;
        }
        return static_cast<ULONG>(now);
    }
    HRESULT initialiseInstance(const Z_GUID& factoryId, const Z_GUID& typeId) override;

    // Starts with the reference that belongs to whoever made the component.
    SINT32 m_count = 1;
};

const Z_GUID kTypeId(0x01020304, 0x0506, 0x0708, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10);
const Z_GUID kFactoryId(0xA1A2A3A4, 0xB1B2, 0xC1C2, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8);
// Differs from kFactoryId only in its last byte, so a lookup that compares less than the whole
// identifier would find the wrong factory.
const Z_GUID kUnknownFactoryId(0xA1A2A3A4, 0xB1B2, 0xC1C2, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD9);

HRESULT TestComponent::initialiseInstance(const Z_GUID& factoryId, const Z_GUID& typeId) {
    ++g_probe.initialisations;
    // The two identifiers differ, so this stays false if they arrive swapped.
    g_probe.factoryFirst = factoryId == kFactoryId && typeId == kTypeId;
    return g_kind == Kind::FailsInitialise ? E_FAIL : S_OK;
}

void* makeTestComponent(CFAllocatorRef, CFUUIDRef) {
    // The constructor does not report its first reference, so it is noted here.
    g_probe.count = 1;
    // The cast comes before the pointer turns into void*, so that the receiver can turn it back
    // into an IUnknown*.
    return static_cast<IUnknown*>(new TestComponent);
}

CFUUIDRef uuidOf(const Z_GUID& id) {
    CFUUIDBytes bytes;
    // No reordering: kTypeId begins with 04 03 02 01 here. CreateIUnknown has to build its
    // identifiers the same way for the lookup to match, although the interface identifier goes out
    // in written order.
    std::memcpy(&bytes, &id, sizeof bytes); // the bytes as they lie in memory
    return CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, bytes);
}

class CreateIUnknownTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier test left. g_kind is not reset, so every test sets it before it
        // creates anything.
        g_probe = Probe{};
        factory = uuidOf(kFactoryId);
        type = uuidOf(kTypeId);
        ASSERT_TRUE(CFPlugInRegisterFactoryFunction(factory, makeTestComponent));
        ASSERT_TRUE(CFPlugInRegisterPlugInType(factory, type));
    }
    void TearDown() override {
        // The registration outlives the fixture unless it is removed, and the next test registers
        // the same factory again. The two identifiers were created in SetUp and are released here.
        CFPlugInUnregisterFactory(factory);
        CFRelease(factory);
        CFRelease(type);
    }

    CFUUIDRef factory = nullptr;
    CFUUIDRef type = nullptr;
};

TEST_F(CreateIUnknownTest, UnknownFactoryGivesNull) {
    g_kind = Kind::Initialises;
    EXPECT_EQ(CreateIUnknown(kTypeId, kUnknownFactoryId), nullptr);
    // Identifiers swapped: the factory is not registered for that type.
    EXPECT_EQ(CreateIUnknown(kFactoryId, kTypeId), nullptr);
    // Still the 0 from SetUp; a component made and kept would show at least 1.
    EXPECT_EQ(g_probe.count, 0);
}

TEST_F(CreateIUnknownTest, ComponentWithoutInitialisationComesBackAsIs) {
    g_kind = Kind::NoInitialise;
    IUnknown* component = CreateIUnknown(kTypeId, kFactoryId);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(g_probe.initialisations, 0);
    // Refusing the interface is no error: the component is returned with the reference it was made
    // with, and no other.
    EXPECT_EQ(g_probe.count, 1);
    EXPECT_EQ(component->Release(), 0u);
    EXPECT_TRUE(g_probe.destroyed);
}

TEST_F(CreateIUnknownTest, InitialisedWithFactoryFirstAndOneReferenceLeft) {
    g_kind = Kind::Initialises;
    IUnknown* component = CreateIUnknown(kTypeId, kFactoryId);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(g_probe.initialisations, 1);
    EXPECT_TRUE(g_probe.factoryFirst);
    // The count goes from 1 to 2 when the interface is handed out and back to 1 when
    // CreateIUnknown releases it. The one left belongs to the caller.
    EXPECT_EQ(g_probe.count, 1);
    EXPECT_FALSE(g_probe.destroyed);
    EXPECT_EQ(component->Release(), 0u);
    EXPECT_TRUE(g_probe.destroyed);
}

TEST_F(CreateIUnknownTest, FailedInitialisationReleasesTheComponent) {
    g_kind = Kind::FailsInitialise;
    EXPECT_EQ(CreateIUnknown(kTypeId, kFactoryId), nullptr);
    EXPECT_EQ(g_probe.initialisations, 1);
    // Both references are given back, 2 to 1 for the interface and 1 to 0 for the component, so
    // nothing leaks when the caller gets null.
    EXPECT_EQ(g_probe.count, 0);
    EXPECT_TRUE(g_probe.destroyed);
}

TEST_F(CreateIUnknownTest, NullInitialisationInterfaceReleasesTheComponent) {
    g_kind = Kind::AnswersNull;
    // Success with a null pointer must count as failure, so the result code alone is not enough to
    // go by. No reference was added on this path, and a single release ends the component.
    EXPECT_EQ(CreateIUnknown(kTypeId, kFactoryId), nullptr);
    EXPECT_EQ(g_probe.initialisations, 0);
    EXPECT_EQ(g_probe.count, 0);
    EXPECT_TRUE(g_probe.destroyed);
}

} // namespace
