// The host-services component: recall calls forwarded to the parameter
// memory, item names, icons and the recall feature description.
#include "host/shell/CompIMPServices.h"

#include "FakeMidiHost.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

using namespace tollan_test;

namespace {

// Stands in for the parameter memory: recall requests are written down instead of run, and the
// answers are whatever the test has set. The tests then compare the recorded arguments with those
// they passed to the component.
class RecallMemory : public FakeMemory {
public:
    struct Fullsnap {
        void* data;
        bool flag;
        unsigned int selection;
        IMPClientProgressHandler* progress;
        SINT32* result;
    };
    std::vector<Fullsnap> fullsnaps;
    int cancels = 0;
    // A success code other than S_OK, so a component that returned a fixed S_OK instead of the
    // memory's answer would be noticed.
    HRESULT fullsnapAnswer = 0x12;
    // A failure by default, which makes the component fall back on its own feature description; a
    // test sets a success code to take the other path.
    HRESULT featureAnswer = E_NOTIMPL;

    HRESULT MAPI_fullsnap(void* data, bool flag, unsigned int selection, IMPClientProgressHandler* progress,
                          SINT32* result) override {
        fullsnaps.push_back({data, flag, selection, progress, result});
        return fullsnapAnswer;
    }
    void MAPI_cancelRecall() override { ++cancels; }
    HRESULT MAPI_recallFeatureSet(UINT32* count, unsigned short**, UINT32*, bool*, UINT32*) override {
        // Written on success only. The all-ones value cannot be mistaken for the count of 1 that
        // the component gives by itself.
        if (SUCCEEDED(featureAnswer) && count) *count = 0xFFFFFFFFu;
        return featureAnswer;
    }
};

// The component is reference-counted and starts with one reference, so the smart pointer gives
// that back through Release instead of deleting.
struct ServicesRelease {
    void operator()(CompIMPServices* services) const { services->Release(); }
};
using ServicesPtr = std::unique_ptr<CompIMPServices, ServicesRelease>;

// Takes a host-owned UTF-16 text.
QString take(unsigned short* text) {
    // A missing text becomes a visible marker, so the comparison fails with a readable message.
    if (text == nullptr) return QStringLiteral("<null>");
    QString value = QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
    // The receiver owns the text and releases it with free, so the component has to allocate it to
    // match.
    std::free(text);
    return value;
}

class ServicesTest : public ::testing::Test {
protected:
    // The components hold the owner, not the memory: a test can clear owner.memory later and they
    // see the change at their next call.
    void SetUp() override { owner.memory = &memory; }
    RecallMemory memory;
    FakeOwner owner;
    ServicesPtr services{new CompIMPServices(nullptr, &owner)};
    ServicesPtr ownerless{new CompIMPServices(nullptr, nullptr)};
};

TEST_F(ServicesTest, ItemNameIsTheDecimalNumber) {
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    const std::pair<int, const char*> rows[] = {
        {42, "42"}, {-1, "-1"}, {0, "0"}, {-2147483647 - 1, "-2147483648"}};
    for (const auto& [number, text] : rows) {
        unsigned short* out = nullptr;
        EXPECT_EQ(services->itemName(number, &out), S_OK);
        EXPECT_EQ(take(out), QString::fromLatin1(text));
    }
    EXPECT_EQ(services->itemName(1, nullptr), E_UNEXPECTED);
    unsigned short* out = nullptr;
    EXPECT_EQ(ownerless->itemName(1, &out), E_UNEXPECTED);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ServicesTest, FullsnapIsForwardedUnchanged) {
    auto* progress = reinterpret_cast<IMPClientProgressHandler*>(&owner.client);
    // The component reorders its arguments for the memory: flag, progress, selection go in, and
    // data, flag, selection, progress, result come out, with data and result null.
    EXPECT_EQ(services->fullsnap(true, progress, 0x1234), 0x12);
    ASSERT_EQ(memory.fullsnaps.size(), 1u);
    EXPECT_EQ(memory.fullsnaps[0].data, nullptr);
    EXPECT_TRUE(memory.fullsnaps[0].flag);
    EXPECT_EQ(memory.fullsnaps[0].selection, 0x1234u);
    EXPECT_EQ(memory.fullsnaps[0].progress, progress);
    EXPECT_EQ(memory.fullsnaps[0].result, nullptr);
    EXPECT_EQ(ownerless->fullsnap(true, progress, 1), E_UNEXPECTED);
    owner.memory = nullptr;
    EXPECT_EQ(services->fullsnap(false, nullptr, 0), E_UNEXPECTED);
    // Still one record: the two refused calls did not reach the memory.
    EXPECT_EQ(memory.fullsnaps.size(), 1u);
}

TEST_F(ServicesTest, CancelAnswersAbortOnceAsked) {
    // E_ABORT is the regular answer here. The memory's cancel returns nothing, so this code comes
    // from the component itself.
    EXPECT_EQ(services->cancelFullsnap(), E_ABORT);
    EXPECT_EQ(memory.cancels, 1);
    EXPECT_EQ(ownerless->cancelFullsnap(), E_UNEXPECTED);
    owner.memory = nullptr;
    EXPECT_EQ(services->cancelFullsnap(), E_UNEXPECTED);
    EXPECT_EQ(memory.cancels, 1);
}

TEST_F(ServicesTest, FeaturesBeforeConnectionAreTheComponentsOwn) {
    owner.memory = nullptr;
    // Starting values differ from the expected ones, which proves that the outputs are really
    // written.
    UINT32 count = 9, selection = 9, reserved = 9;
    bool offline = true;
    unsigned short* description = nullptr;
    EXPECT_EQ(services->fullsnapFeatures(&count, &description, &selection, &offline, &reserved), S_OK);
    EXPECT_EQ(take(description), QStringLiteral("All;Current"));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(selection, 0u);
    EXPECT_FALSE(offline);
    EXPECT_EQ(reserved, 0u);
    EXPECT_EQ(services->fullsnapFeatures(nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
}

TEST_F(ServicesTest, FeaturesFollowTheMemory) {
    UINT32 count = 0;
    bool offline = false;
    unsigned short* description = nullptr;
    // The memory refuses: own answer, offline from its online state.
    memory.MAPI_setOnline(0);
    EXPECT_EQ(services->fullsnapFeatures(&count, &description, nullptr, &offline, nullptr), S_OK);
    EXPECT_EQ(take(description), QStringLiteral("All;Current"));
    // Offline is the inverse of the memory's state: setOnline(0) gives true, setOnline(1) gives
    // false.
    EXPECT_TRUE(offline);
    memory.MAPI_setOnline(1);
    EXPECT_EQ(services->fullsnapFeatures(&count, nullptr, nullptr, &offline, nullptr), S_OK);
    EXPECT_FALSE(offline);
    // The memory answers: its result, its values.
    memory.featureAnswer = 3;
    count = 0;
    // 3 counts as success, so it must come back as it is and not be flattened to S_OK.
    EXPECT_EQ(services->fullsnapFeatures(&count, nullptr, nullptr, nullptr, nullptr), 3);
    EXPECT_EQ(count, 0xFFFFFFFFu);
}

TEST_F(ServicesTest, HostIconsAreFileUrlsInTheResourcesFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString resources = dir.path() + QStringLiteral("/Bundle/Resources");
    ASSERT_TRUE(QDir().mkpath(resources));
    services->setResourcesFolder(resources);
    unsigned short* off = nullptr;
    unsigned short* on = nullptr;
    EXPECT_EQ(services->hostIcons(&off, &on), S_OK);
    EXPECT_EQ(take(off), QStringLiteral("file://") + resources + QStringLiteral("/icon_host_off.png"));
    EXPECT_EQ(take(on), QStringLiteral("file://") + resources + QStringLiteral("/icon_host_on.png"));
    // The first text was freed by take, so the pointer is cleared before it is used again.
    on = nullptr;
    EXPECT_EQ(services->hostIcons(nullptr, &on), S_OK);
    EXPECT_TRUE(take(on).endsWith(QStringLiteral("/icon_host_on.png")));
    EXPECT_EQ(services->hostIcons(nullptr, nullptr), S_OK);
}

TEST(ServicesIcons, NoFolderGivesNoUrl) {
    EXPECT_TRUE(NS_ShellServices_tollan::iconUrl(QString(), QStringLiteral("icon_host_on.png")).isEmpty());
    // The path is appended as it stands: the blank is not percent-encoded, and the third slash is
    // the path's own.
    EXPECT_EQ(NS_ShellServices_tollan::iconUrl(QStringLiteral("/a b"), QStringLiteral("x.png")),
              QStringLiteral("file:///a b/x.png"));
}

TEST(ServicesComponent, AnswersItsInterface) {
    auto* services = new CompIMPServices(nullptr, nullptr);
    void* out = nullptr;
    EXPECT_EQ(services->QueryInterface(kIMPServicesBytes, &out), S_OK);
    EXPECT_EQ(out, static_cast<IMPServices*>(services));
    EXPECT_EQ(services->QueryInterface(kIMPNotificationSinkBytes, &out), E_NOINTERFACE);
    // Creation and the successful query hold one reference each, and the refused query took none,
    // so the releases answer 1 and then 0.
    EXPECT_EQ(services->Release(), 1u);
    EXPECT_EQ(services->Release(), 0u);
}

} // namespace
