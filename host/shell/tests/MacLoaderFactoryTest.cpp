// The host entry: which factory types make which component.
#include "ShellInterfaces.h"
#include "host/shell/CompISpecifyPropertyPages.h"
#include "host/shell/ShellFactory.h"
#include "platform/corefoundation/CFUUID.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Checks which factory types MacLoaderFactory accepts and what it hands back for them. Creators
// are registered by component type; a test then calls the factory with a CFUUIDRef and looks at
// the returned pointer and at these two counters. The counters are file-wide because a creator is
// a plain function with nowhere else to keep state.
int s_pageCalls = 0;
int s_initialiseCalls = 0;

// The fakes make a real shell component so that the host's reference can be
// checked and given back.
IUnknown* makePage()
{
    ++s_pageCalls;
    // The new component starts with a count of one, and that reference passes to whoever called
    // the factory.
    return new CompISpecifyPropertyPages(nullptr);
}

IUnknown* makeInitialise()
{
    ++s_initialiseCalls;
    // The same class as makePage gives, so the returned object cannot tell which creator ran; the
    // counters do.
    return new CompISpecifyPropertyPages(nullptr);
}

CFUUIDRef uuidFromText(const CFUUIDBytes& bytes)
{
    // A Create function, so the caller owns the result and gives it back with CFRelease.
    return CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, bytes);
}

// An allocator the factory must never look at.
const CFAllocatorRef kPoisonAllocator = reinterpret_cast<CFAllocatorRef>(0x10);

class MacLoaderFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_pageCalls = 0;
        s_initialiseCalls = 0;
    }

    // Both creators stay registered as long as the fixture object lives, and its destruction puts
    // the earlier ones back.
    TShellComponentRegistration_tollan m_page{EShellComponentType_tollan::PropertyPage, &makePage};
    TShellComponentRegistration_tollan m_initialise{EShellComponentType_tollan::Initialise, &makeInitialise};
};

struct TypeCase {
    const char* name;
    CFUUIDBytes type;
    int pageCalls;
    int initialiseCalls;
};

TEST_F(MacLoaderFactoryTest, EachTypeMakesItsComponentAndOthersNothing)
{
    const TypeCase cases[] = {
        {"property page", kIPropertyPageBytes, 1, 0},
        {"initialisation", kIMPInitialiseBytes, 0, 1},
        {"IUnknown", kIUnknownBytes, 0, 0},
        {"ISpecifyPropertyPages", kISpecifyPropertyPagesBytes, 0, 0},
        {"editor class", NS_HostIds_tollan::uuidBytes("EAF7C4A2-E39C-7841-8CED-51603046E40A"), 0, 0},
    };
    for (const TypeCase& c : cases) {
        // The framework runs SetUp once per test, not per row; without this call the second row
        // would find s_pageCalls at 1 instead of 0.
        SetUp();
        CFUUIDRef type = uuidFromText(c.type);
        void* made = MacLoaderFactory(kPoisonAllocator, type);
        CFRelease(type);
        EXPECT_EQ(s_pageCalls, c.pageCalls) << c.name;
        EXPECT_EQ(s_initialiseCalls, c.initialiseCalls) << c.name;
        if (c.pageCalls + c.initialiseCalls == 0) {
            EXPECT_EQ(made, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(made, nullptr) << c.name;
        auto* component = static_cast<IUnknown*>(made);
        // One reference, the host's.
        EXPECT_EQ(component->AddRef(), 2u) << c.name;
        EXPECT_EQ(component->Release(), 1u) << c.name;
        EXPECT_EQ(component->Release(), 0u) << c.name;
    }
}

TEST_F(MacLoaderFactoryTest, ConstantTypeObjectsAreAcceptedToo)
{
    const CFUUIDBytes& b = kIPropertyPageBytes;
    // A Get function: the constant object belongs to CoreFoundation, so it is not released here.
    CFUUIDRef type = CFUUIDGetConstantUUIDWithBytes(kCFAllocatorDefault, b.byte0, b.byte1, b.byte2, b.byte3, b.byte4,
                                                    b.byte5, b.byte6, b.byte7, b.byte8, b.byte9, b.byte10, b.byte11,
                                                    b.byte12, b.byte13, b.byte14, b.byte15);
    auto* component = static_cast<IUnknown*>(MacLoaderFactory(nullptr, type));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Release(), 0u);
}

TEST_F(MacLoaderFactoryTest, NullTypeMakesNothing)
{
    EXPECT_EQ(MacLoaderFactory(kPoisonAllocator, nullptr), nullptr);
    EXPECT_EQ(s_pageCalls + s_initialiseCalls, 0);
}

TEST(MacLoaderFactoryUnregistered, TypeWithoutCreatorMakesNothing)
{
    // The type is a known one, so the null result comes from the missing creator.
    TShellComponentRegistration_tollan none{EShellComponentType_tollan::Initialise, nullptr};
    CFUUIDRef type = uuidFromText(kIMPInitialiseBytes);
    EXPECT_EQ(MacLoaderFactory(nullptr, type), nullptr);
    CFRelease(type);
}

TEST(MacLoaderFactoryUnregistered, RegistrationPutsThePreviousCreatorBack)
{
    // The setter returns the creator it replaces, so reading the current one takes a swap to null
    // and a second call to restore it.
    const ShellComponentCreator_tollan before =
        setShellComponentCreator_tollan(EShellComponentType_tollan::PropertyPage, nullptr);
    setShellComponentCreator_tollan(EShellComponentType_tollan::PropertyPage, before);
    {
        TShellComponentRegistration_tollan page{EShellComponentType_tollan::PropertyPage, &makePage};
        EXPECT_EQ(setShellComponentCreator_tollan(EShellComponentType_tollan::PropertyPage, &makePage), &makePage);
    }
    EXPECT_EQ(setShellComponentCreator_tollan(EShellComponentType_tollan::PropertyPage, before), before);
}

// The host finds the factory by its plain name.
TEST(MacLoaderFactoryUnregistered, ExportedUnderItsPlainName)
{
    Dl_info where{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&MacLoaderFactory), &where), 0);
    // RTLD_NOLOAD gives a handle to the image already in the process and fails rather than loading
    // another.
    void* library = dlopen(where.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << where.dli_fname;
    void* symbol = dlsym(library, "MacLoaderFactory");
    // The symbol stays valid after this, because the running image remains loaded.
    dlclose(library);
    ASSERT_NE(symbol, nullptr) << where.dli_fname;
    EXPECT_EQ(reinterpret_cast<MacLoaderFactoryFunction>(symbol), &MacLoaderFactory);
}

} // namespace
