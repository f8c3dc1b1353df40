// Registration while another thread already reads the tables: the observer
// task starts with the first alert, which may come while the editor core is
// still registering leaves.
#include "ModelServiceTestSupport.h"
#include "framework/memapi/MemAPITask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace mstest;

class ModelServiceRegistrationTest : public ModelServiceFixture {};

constexpr short kFirstLateBlock = 100;
constexpr short kLateBlocks = 400;

TEST_F(ModelServiceRegistrationTest, LeavesRegisteredWhileTheTaskRunsAreSeenWhole) {
    const int before = api.MAPI_getNumElements(nullptr);
    // The task thread reads the leaf table as it starts.
    MemAPITask* task = api.MAPI_memApiTaskObject(nullptr);
    ASSERT_NE(task, nullptr);

    // A second reader walks the tables the whole time, as the task's scans and
    // the user-interface thread do.
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            const int blocks = api.MAPI_getNumElements(nullptr);
            EXPECT_GE(blocks, before);
            EXPECT_LE(blocks, before + kLateBlocks);
            for (short block = kFirstLateBlock; block < kFirstLateBlock + kLateBlocks; block += 37)
                api.MAPI_getNumParams(block, nullptr);
            ++reads;
        }
    });

    for (short block = kFirstLateBlock; block < kFirstLateBlock + kLateBlocks; ++block) {
        for (short parameter = 0; parameter < short(kParamCount); ++parameter)
            addAssistantMap(&api, "kLate", "kParam", block, parameter, 0, nodeOf(model.param8), UINT32(parameter));
        addParamNameMap(&api, block, 0, "Late");
        addIndexUsedMap(&api, block, 1, 0);
        addForceUpdateMap(&api, block, 2, 0);
        addInsideValMap(&api, "kLateInside", "kValue", short(block + kLateBlocks), 0, 0, 0, 9, 3);
        task->alert();
    }
    done.store(true);
    reader.join();
    EXPECT_GT(reads.load(), 0);

    EXPECT_EQ(api.MAPI_getNumElements(nullptr), before + kLateBlocks);
    for (short block = kFirstLateBlock; block < kFirstLateBlock + kLateBlocks; ++block) {
        ASSERT_EQ(api.MAPI_getNumParams(block, nullptr), int(kParamCount)) << block;
        const TMemLeaf leaf = api.leafFromAddress(block, 1, 0);
        EXPECT_EQ(leaf.node, nodeOf(model.param8)) << block;
        EXPECT_EQ(leaf.index, 1u) << block;
    }
}

} // namespace
