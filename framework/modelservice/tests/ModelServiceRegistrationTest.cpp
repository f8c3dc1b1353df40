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

// The name table as a caller could copy it: a copy shares the data until one
// side writes.
struct RegistrationTablePeek : TestModelService {
    static auto names(const ModelServiceIMemAPI_tollan& api) {
        return api.*(&RegistrationTablePeek::m_parameterNames);
    }
};

// The block, node and names of the last registration are reached again: a copy
// of the names taken in between keeps what it had, and the grown block's new
// leaf is found beside its earlier ones.
TEST_F(ModelServiceRegistrationTest, ACopyOfTheTablesKeepsItsEntriesWhenTheSameBlockGrows) {
    const auto names = RegistrationTablePeek::names(api);

    // kPartB was the last name registered, kWords and model.tempo the last leaf.
    api.addNamedAddressMap("kPartB", "kPan", kPartB, 1);
    addAssistantMap(&api, "kWords", "kExtra", kWords, 5, 0, nodeOf(model.tempo), 3);

    EXPECT_FALSE(names.value(kWords).contains("kExtra"));
    EXPECT_FALSE(names.value(kPartB).contains("kPan"));

    EXPECT_EQ(api.leafFromAddress(kWords, 1, 0), (TMemLeaf{nodeOf(model.tempo), 0}));
    EXPECT_EQ(api.leafFromAddress(kWords, 0, 0), (TMemLeaf{nodeOf(model.words), 0}));
    const TMemLeaf leaf = api.leafFromAddress(kWords, 5, 0);
    EXPECT_EQ(leaf.node, nodeOf(model.tempo));
    EXPECT_EQ(leaf.index, 3u);
    const IMemAPI::TSingleBaseAddress address = api.addressFromLeaf(TMemLeaf{nodeOf(model.tempo), 3});
    EXPECT_EQ(address.block, kWords);
    EXPECT_EQ(address.parameter, 5);
    QString block = "kPartB";
    QString parameter = "kPan";
    SINT16 foundBlock = -1;
    SINT16 foundParameter = -1;
    EXPECT_TRUE(api.searchNamedAddress(block, parameter, 0, &foundBlock, &foundParameter));
    EXPECT_EQ(foundBlock, kPartB);
    EXPECT_EQ(foundParameter, 1);
}

// Blocks side by side register the same names, and their tables are shared:
// a name added to one of them later reaches that block alone, the earlier
// names still reach every block, and a copy taken before keeps what it had.
TEST_F(ModelServiceRegistrationTest, ANameAddedToOneOfBlocksWithTheSameNamesReachesThatBlockAlone) {
    constexpr short kCopies = 60;
    for (short copy = 0; copy < 3; ++copy)
        for (short parameter = 0; parameter < 4; ++parameter)
            api.addNamedAddressMap(QString("%1kCopy").arg(copy), QString("kName%1").arg(parameter),
                                   short(kCopies + copy), parameter);
    const auto names = RegistrationTablePeek::names(api);
    for (short copy : {short(1), short(0), short(2)})
        api.addNamedAddressMap(QString("%1kCopy").arg(copy), "kLate", short(kCopies + copy), short(10 + copy));
    api.addNamedAddressMap("0kCopy", "kName1", kCopies, 9); // held: the first stays

    using Found = std::pair<int, int>;
    const auto find = [&](const QString& blockName, const QString& parameterName) {
        QString block = blockName;
        QString parameter = parameterName;
        SINT16 foundBlock = -1;
        SINT16 foundParameter = -1;
        const bool found = api.searchNamedAddress(block, parameter, 0, &foundBlock, &foundParameter);
        return found ? Found(foundBlock, foundParameter) : Found(-1, -1);
    };
    for (short copy = 0; copy < 3; ++copy) {
        const QString block = QString("%1kCopy").arg(copy);
        for (short parameter = 0; parameter < 4; ++parameter)
            EXPECT_EQ(find(block, QString("kName%1").arg(parameter)), Found(kCopies + copy, parameter))
                << copy << " " << parameter;
        EXPECT_EQ(find(block, "kLate"), Found(kCopies + copy, 10 + copy)) << copy;
        EXPECT_FALSE(names.value(short(kCopies + copy)).contains("kLate")) << copy;
        EXPECT_EQ(names.value(short(kCopies + copy)).size(), 4) << copy;
    }
}

// A name or address already held keeps its first registration, also when the
// same block is registered again right after.
TEST_F(ModelServiceRegistrationTest, FirstRegistrationOfANameAndOfALeafStays) {
    addAssistantMap(&api, "kWords", "kWord", kWords, 7, 0, nodeOf(model.words), 0);
    addAssistantMap(&api, "kOther", "kWord", short(kWords + 40), 8, 0, nodeOf(model.words), 0);

    QString block = "kWords";
    QString parameter = "kWord";
    SINT16 foundBlock = -1;
    SINT16 foundParameter = -1;
    EXPECT_TRUE(api.searchNamedAddress(block, parameter, 0, &foundBlock, &foundParameter));
    EXPECT_EQ(foundBlock, kWords);
    EXPECT_EQ(foundParameter, 0);
    const IMemAPI::TSingleBaseAddress address = api.addressFromLeaf(TMemLeaf{nodeOf(model.words), 0});
    EXPECT_EQ(address.block, kWords);
    EXPECT_EQ(address.parameter, 0);
    // Both addresses reach the leaf.
    EXPECT_EQ(api.leafFromAddress(kWords, 7, 0).node, nodeOf(model.words));
    EXPECT_EQ(api.leafFromAddress(short(kWords + 40), 8, 0).node, nodeOf(model.words));
}

} // namespace
