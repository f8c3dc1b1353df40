// Registration while another thread already reads the tables: the observer
// task starts with the first alert, which may come while the editor core is
// still registering leaves.
#include "ModelServiceTestSupport.h"
#include "framework/memapi/MemAPITask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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

// Leaves handed over in runs land as one by one: every address finds its leaf,
// a leaf keeps its first address, a null node is skipped alone, each node gets
// one updater, and an index never registered has no address even between
// registered ones of its node.
TEST_F(ModelServiceRegistrationTest, LeavesHandedOverInRunsLandAsOneByOne) {
    constexpr short kOneByOne = 500;
    constexpr short kInRuns = 501;
    constexpr short kChannel = 2;
    void* const tempo = nodeOf(model.tempo);
    void* const words = nodeOf(model.words);
    const std::vector<ModelServiceIMemAPI_tollan::TAssistantLeaf> leaves = {
        {0, tempo, 40}, {1, tempo, 41}, {2, words, 40}, {3, tempo, 43}, {4, words, 45}, {6, tempo, 47}};
    for (const auto& leaf : leaves)
        api.addAssistantLeaf(kOneByOne, leaf.parameter, kChannel, leaf.node, leaf.index);
    std::vector<ModelServiceIMemAPI_tollan::TAssistantLeaf> runs = leaves;
    runs.push_back({7, nullptr, 60});
    runs.push_back({8, tempo, 70});
    runs.push_back({9, words, 71});
    api.addAssistantLeaves(kInRuns, kChannel, runs.data(), runs.size());

    // Leaf to address first: an address looked up serves the next leaf's
    // look-up from the one-entry cache both directions share.
    for (const auto& leaf : leaves) {
        SCOPED_TRACE(leaf.parameter);
        const IMemAPI::TSingleBaseAddress address = api.addressFromLeaf(TMemLeaf{leaf.node, leaf.index});
        EXPECT_EQ(address.block, kOneByOne);
        EXPECT_EQ(address.parameter, leaf.parameter);
        EXPECT_EQ(address.channel, kChannel);
    }
    EXPECT_EQ(api.addressFromLeaf(TMemLeaf{tempo, 70}).block, kInRuns);
    EXPECT_EQ(api.addressFromLeaf(TMemLeaf{words, 71}).parameter, 9);
    for (const auto& leaf : leaves) {
        SCOPED_TRACE(leaf.parameter);
        EXPECT_EQ(api.leafFromAddress(kOneByOne, leaf.parameter, kChannel),
                  (TMemLeaf{leaf.node, leaf.index}));
        EXPECT_EQ(api.leafFromAddress(kInRuns, leaf.parameter, kChannel), (TMemLeaf{leaf.node, leaf.index}));
    }
    EXPECT_TRUE(api.leafFromAddress(kInRuns, 7, kChannel).isNull());
    EXPECT_EQ(api.leafFromAddress(kInRuns, 8, kChannel), (TMemLeaf{tempo, 70}));
    // Slots between and past the registered ones hold no leaf.
    for (const UINT32 index : {39u, 42u, 44u, 46u, 48u, 60u, 69u, 72u, 95u})
        EXPECT_FALSE(api.hasLeafAddress(TMemLeaf{tempo, index})) << index;
    for (const UINT32 index : {39u, 41u, 44u, 46u, 70u, 72u, 90u})
        EXPECT_FALSE(api.hasLeafAddress(TMemLeaf{words, index})) << index;
    EXPECT_EQ(api.updaterNodes().count(tempo), 1);
    EXPECT_EQ(api.updaterNodes().count(words), 1);

    // Updaters given in a run: a node once, in the order first met, null skipped.
    void* const name = nodeOf(model.name);
    void* const switchLeaf = nodeOf(model.switchLeaf);
    const qsizetype before = api.updaterNodes().size();
    const bool nameKnown = api.updaterNodes().contains(name);
    const bool switchKnown = api.updaterNodes().contains(switchLeaf);
    void* const nodes[] = {switchLeaf, nullptr, name, switchLeaf, tempo, name};
    api.addLeafUpdaters(nodes, std::size(nodes));
    EXPECT_EQ(api.updaterNodes().count(name), 1);
    EXPECT_EQ(api.updaterNodes().count(switchLeaf), 1);
    EXPECT_EQ(api.updaterNodes().count(tempo), 1);
    EXPECT_EQ(api.updaterNodes().size(), before + (nameKnown ? 0 : 1) + (switchKnown ? 0 : 1));
    if (!nameKnown && !switchKnown) {
        EXPECT_LT(api.updaterNodes().indexOf(switchLeaf), api.updaterNodes().indexOf(name));
    }
}

} // namespace
