// The property-page list: one class identifier, in a fresh array every time.
#include "host/shell/CompISpecifyPropertyPages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Compared with memcmp against the answered identifier, so the order here is the order in memory,
// all 16 bytes of it.
const UINT8 kPageBytes[16] = {0x31, 0x41, 0x8C, 0x89, 0x4D, 0x31, 0x4B, 0x38,
                              0x8D, 0xE3, 0x99, 0xD4, 0x85, 0x60, 0xE9, 0xC3};

class CompISpecifyPropertyPagesTest : public ::testing::Test {
protected:
    // The count starts at one, so a final Release that answers 0 proves that the test gave back
    // each reference it took. A leaked reference fails here, after the test body.
    void TearDown() override { ASSERT_EQ(m_pages->Release(), 0u); }

    CompISpecifyPropertyPages* m_component = new CompISpecifyPropertyPages(nullptr);
    // Initialised from m_component, so it must stay declared after it.
    ISpecifyPropertyPages* m_pages = m_component;
};

TEST_F(CompISpecifyPropertyPagesTest, NullRecordIsOutOfMemory)
{
    EXPECT_EQ(m_pages->GetPages(nullptr), E_OUTOFMEMORY);
}

TEST_F(CompISpecifyPropertyPagesTest, AnswersThePageInANewArrayEachCall)
{
    // The count starts as a wrong value, so the 1 expected below must have been written by the
    // call.
    CAUUID first{0xDEAD, nullptr};
    CAUUID second{0xDEAD, nullptr};
    ASSERT_EQ(m_pages->GetPages(&first), S_OK);
    ASSERT_EQ(m_pages->GetPages(&second), S_OK);
    for (const CAUUID* record : {&first, &second}) {
        EXPECT_EQ(record->cElems, 1u);
        ASSERT_NE(record->pElems, nullptr);
        EXPECT_EQ(std::memcmp(record->pElems, kPageBytes, 16), 0);
    }
    // Both arrays are still allocated here, so the allocator cannot have handed out the same
    // address twice. Freeing the first array before this comparison would make it meaningless.
    EXPECT_NE(first.pElems, second.pElems);
    // The host frees with the C library (ASan checks the pairing).
    std::free(first.pElems);
    std::free(second.pElems);
}

TEST_F(CompISpecifyPropertyPagesTest, FailedAllocationLeavesAnEmptyRecord)
{
    // Both fields start out non-empty, which shows that the failure path resets them and does not
    // merely leave them alone.
    CAUUID record{0xDEAD, reinterpret_cast<Z_GUID*>(0x1)};
    EXPECT_EQ(NS_ShellPages_tollan::fillPropertyPages(&record, [](std::size_t) -> void* { return nullptr; }),
              E_OUTOFMEMORY);
    EXPECT_EQ(record.cElems, 0u);
    EXPECT_EQ(record.pElems, nullptr);
}

TEST_F(CompISpecifyPropertyPagesTest, NullRecordAllocatesNothing)
{
    int allocations = 0;
    // The allocator lambda captures nothing, so it reaches the local count through a static
    // pointer, aimed anew on each run.
    static int* counter = nullptr;
    counter = &allocations;
    EXPECT_EQ(NS_ShellPages_tollan::fillPropertyPages(nullptr,
                                                      [](std::size_t size) {
                                                          ++*counter;
                                                          return std::malloc(size);
                                                      }),
              E_OUTOFMEMORY);
    EXPECT_EQ(allocations, 0);
}

TEST_F(CompISpecifyPropertyPagesTest, AnswersItsInterfaceAndIUnknownOnly)
{
    struct Case {
        const char* name;
        CFUUIDBytes id;
        HRESULT result;
    };
    const Case cases[] = {
        {"IUnknown", kIUnknownBytes, S_OK},
        {"ISpecifyPropertyPages", kISpecifyPropertyPagesBytes, S_OK},
        {"IPropertyPage", kIPropertyPageBytes, E_NOINTERFACE},
        {"IPersistStream", kIPersistStreamBytes, E_NOINTERFACE},
        {"IMPInitialise", kIMPInitialiseBytes, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        // A non-null start value shows that a refused query writes null.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(m_pages->QueryInterface(c.id, &out), c.result) << c.name;
        if (c.result == S_OK) {
            EXPECT_EQ(out, static_cast<void*>(m_pages)) << c.name;
            // A successful query adds a reference, taking the count from 1 to 2, and this Release
            // brings it back to 1.
            EXPECT_EQ(m_pages->Release(), 1u) << c.name;
        } else {
            EXPECT_EQ(out, nullptr) << c.name;
        }
    }
    // The interface is a supported one, so the error comes from the null result pointer alone.
    EXPECT_EQ(m_pages->QueryInterface(kISpecifyPropertyPagesBytes, nullptr), E_INVALIDARG);
}

TEST_F(CompISpecifyPropertyPagesTest, CountsWithTheBase)
{
    EXPECT_EQ(m_pages->AddRef(), 2u);
    EXPECT_EQ(m_pages->Release(), 1u);
}

} // namespace
