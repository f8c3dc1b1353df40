// The factory answers the IMemAPI identifier with a new memory object and
// refuses everything else.
#include "framework/modelservice/ModelServiceFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Raised by the TestFactory constructor and lowered by its destructor, so a test can see that
// Release deleted a factory without touching freed memory.
int g_alive = 0;

struct Made {
    int serial;
};

class TestFactory : public ModelServiceFactory {
public:
    explicit TestFactory(bool makeNothing = false) : m_makeNothing(makeNothing) {
        // The creator holds the first reference: AddRef then gives 2, and a lone Release gives 0
        // and deletes the factory.
        m_cRef = 1;
        ++g_alive;
    }
    ~TestFactory() override { --g_alive; }
    void* createModelServiceIMemAPI() override {
        // Counted before the null return, so an attempt that makes nothing counts too.
        ++creations;
        if (m_makeNothing)
            return nullptr;
        // The factory owns what it makes: pointers handed out survive growth of the vector, but
        // not the factory's last Release.
        made.push_back(std::make_unique<Made>(Made{creations}));
        return made.back().get();
    }
    int creations = 0;
    std::vector<std::unique_ptr<Made>> made;

private:
    bool m_makeNothing;
};

constexpr CFUUIDBytes kIMemAPI{0x27, 0x6D, 0x36, 0xC7, 0xA7, 0x38, 0x44, 0x2A,
                               0xA2, 0xE4, 0xA5, 0x4D, 0x6C, 0x41, 0xE3, 0x04};
// 00000000-0000-0000-C000-000000000046
constexpr CFUUIDBytes kIUnknown{0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

TEST(ModelServiceFactoryTest, IMemAPIIdentifierMakesANewObjectEachTime) {
    auto* factory = new TestFactory;
    void* first = nullptr;
    void* second = nullptr;
    EXPECT_EQ(factory->QueryInterface(kIMemAPI, &first), S_OK);
    EXPECT_EQ(factory->QueryInterface(kIMemAPI, &second), S_OK);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both objects are still held in made, so a reused address cannot blur this check.
    EXPECT_NE(first, second);
    EXPECT_EQ(factory->creations, 2);
    EXPECT_EQ(factory->Release(), 0u);
}

TEST(ModelServiceFactoryTest, OtherIdentifiersAndNullOutAreRefused) {
    auto* factory = new TestFactory;
    CFUUIDBytes almost = kIMemAPI;
    // Only the last byte differs (0x05 for 0x04), which catches a comparison that stops short of
    // 16 bytes.
    almost.byte15 = 0x05;
    for (const CFUUIDBytes& id : {kIUnknown, almost, CFUUIDBytes{}}) {
        // Starts non-null, so the null check below proves that the refusal cleared it.
        void* out = factory;
        EXPECT_EQ(factory->QueryInterface(id, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(factory->QueryInterface(kIMemAPI, nullptr), E_NOINTERFACE);
    EXPECT_EQ(factory->creations, 0);
    factory->Release();
}

TEST(ModelServiceFactoryTest, ACreationThatMakesNothingIsRefused) {
    auto* factory = new TestFactory(true);
    void* out = factory;
    EXPECT_EQ(factory->QueryInterface(kIMemAPI, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    factory->Release();
}

TEST(ModelServiceFactoryTest, ReferenceCountingDeletesAtZero) {
    // Compared as a difference, so factories left from elsewhere would not matter.
    const int before = g_alive;
    auto* factory = new TestFactory;
    EXPECT_EQ(factory->AddRef(), 2u);
    EXPECT_EQ(factory->Release(), 1u);
    EXPECT_EQ(g_alive, before + 1);
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(g_alive, before);
}

} // namespace
