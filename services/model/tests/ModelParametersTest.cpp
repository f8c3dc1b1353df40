/*
 * Tests blocks of parameters whose count, limits, names and initial values are supplied by a spec
 * object. Most tests drive one started root with a five-parameter spec in which parameter 0
 * selects a type; storing a new type replaces the dependent values with the initials of that type.
 * The spec itself remembers the type, so a server and its client each get their own. The final
 * test sends one sequence of stores through the base block class and through an empty subclass,
 * and expects equal results, notifications and stored values.
 */
#include "ModelTestSupport.h"

#include "services/model/ModelParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <sstream>
#include <utility>

using namespace modeltest;

namespace {

// A small block: a type selector, then parameters whose initial values depend on
// the type. Rows are data; the lookups below derive from them.
struct ParamRow {
    char const* name;
    UINT8 minimum;
    UINT8 maximum;
    UINT8 center;
    char const* const* valueNames; // null: plain numbers
    // False means that the value is stored without telling updaters.
    bool notified;
};

constexpr char const* typeNames[] = {"Thru", "Chorus", "Delay"};
constexpr char const* modeNames[] = {"Off", "On", "Auto"};
// The position of a row is the index of its parameter. Depth is the one with a minimum above 0, so
// there a value and its position differ: value 15 is at position 5.
constexpr ParamRow paramRows[] = {
    {"Type", 0, 2, 0, typeNames, true},
    {"Level", 0, 127, 64, nullptr, true},
    {"Mode", 0, 2, 1, modeNames, true},
    {"Depth", 10, 127, 64, nullptr, true},
    {"Hidden", 0, 10, 5, nullptr, false},
};
constexpr UINT32 ParamCount = 5;
// Stops the build when a row is added without raising ParamCount, which also sizes the table of
// initials and bounds the lookups.
static_assert(sizeof(paramRows) / sizeof(paramRows[0]) == ParamCount);

// Initial values per type (the type parameter itself keeps 0 here).
constexpr UINT8 typeInitials[3][ParamCount] = {
    {0, 100, 0, 10, 0},
    {1, 90, 1, 40, 1},
    {2, 80, 2, 127, 2},
};

class TestSpec : public ParameterSpecInterface<UINT8> {
public:
    // Counted so that a test can show the block calls this once.
    void init(ModelParameters<UINT8>*) override { ++inits; }
    bool changeType(UINT8& value, UINT32, ModelParameters<UINT8>*) override {
        // The same type again, or one beyond the three, returns false, so the block does not
        // reinitialise.
        if (value == type_ || value >= 3) return false;
        // Has to be set before returning true: the block then asks for initial values, and
        // initial() picks its row by this type.
        type_ = value;
        return initAtChange_;
    }
    UINT32 changeTypeParameterSum() override { return 1; }
    bool isChangeTypeTriggerParameter(UINT32 index) override { return index == 0; }
    void enableInitAtChangeType(bool on) override { initAtChange_ = on; }
    UINT32 currentType() override { return type_; }
    UINT32 typeSum() override { return 3; }
    char const* typeName(UINT32 type, UINT8) override { return type < 3 ? typeNames[type] : nullptr; }
    UINT32 currentInitial() override { return type_; }
    UINT32 initialSum() override { return 3; }
    char const* initialName(UINT32 initial, UINT8 form) override { return typeName(initial, form); }
    UINT32 parameterSum() override { return ParamCount; }
    char const* parameterName(UINT32 index, UINT8) override { return row(index).name; }
    // Both ends count: Depth has 127 - 10 + 1 = 118 values.
    UINT32 sum(UINT32 index) override { return UINT32(row(index).maximum - row(index).minimum) + 1; }
    UINT8 initial(UINT32 index) override { return index < ParamCount ? typeInitials[type_][index] : 0; }
    UINT8 maximum(UINT32 index) override { return row(index).maximum; }
    UINT8 minimum(UINT32 index) override { return row(index).minimum; }
    UINT8 center(UINT32 index) override { return row(index).center; }
    bool isNeedConvertName(UINT32 index) override { return row(index).valueNames != nullptr; }
    char const* nameFromIndex(UINT32 index, UINT8, UINT8, UINT32 position) override {
        // The bound on position matches the length of the name tables, as Type and Mode both run
        // from 0 to 2 and have three names.
        return row(index).valueNames && position < sum(index) ? row(index).valueNames[position] : nullptr;
    }
    char const* nameFromValue(UINT32 index, UINT8 form, UINT8 format, UINT8 const& value) override {
        // Turns the value into a position above the minimum first, since the name tables are
        // indexed by position.
        return nameFromIndex(index, form, format, indexFromValue(index, value));
    }
    bool isEnableUpdate(UINT32 index) override { return row(index).notified; }

    int inits = 0;

private:
    // An index beyond the table falls back to row 0, so the lookups cannot read past the end.
    static ParamRow const& row(UINT32 index) { return paramRows[index < ParamCount ? index : 0]; }
    UINT32 type_ = 0;
    bool initAtChange_ = true;
};

class EffectModel : public ModelRoot {
public:
    EffectModel(EventPortManager* m, TestSpec* spec) : ModelRoot(m), block(this, "effect", spec) {}
    ModelParameters<UINT8> block;
};

class ModelParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Started before the updater subscribes, so u records only what a test does itself.
        ASSERT_EQ(model.start(), 1u);
        model.block.subscribe(&u);
    }
    // u is declared last and so destroyed first; the block must have let go of it by then.
    void TearDown() override { model.block.unsubscribe(&u); }
    // Gives 0 when get fails, so an expected 0 does not by itself prove that the read worked.
    UINT8 value(UINT32 index) {
        UINT8 v = 0;
        model.block.get(v, index);
        return v;
    }
    std::unique_ptr<EventPortManager> manager = makeManager();
    TestSpec spec;
    EffectModel model{manager.get(), &spec};
    RecordingUpdater<UINT8> u;
};

TEST_F(ModelParametersTest, BlockTakesCountAndNamesFromItsTable) {
    EXPECT_EQ(spec.inits, 1);
    EXPECT_EQ(model.block.getElementSum(), ParamCount);
    std::vector<std::string> names;
    EXPECT_EQ(model.block.getElementNames(names), 1u);
    EXPECT_EQ(names, (std::vector<std::string>{"Type", "Level", "Mode", "Depth", "Hidden"}));
    UINT8 hi = 0, lo = 0;
    EXPECT_EQ(model.block[3].maximum(hi), 1u);
    EXPECT_EQ(model.block[3].minimum(lo), 1u);
    EXPECT_EQ(hi, 127);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(model.block[2].sum(), 3u);
}

TEST_F(ModelParametersTest, OutOfRangeValueIsClampedAndNotifiedClamped) {
    EXPECT_EQ(model.block.set(200, 1), 1u);
    // 200 is cut to the maximum of Level, and the updater is told 127, not the value asked for.
    EXPECT_EQ(value(1), 127);
    ASSERT_EQ(u.calls.size(), 1u);
    EXPECT_EQ(u.calls[0].value, 127);
    EXPECT_EQ(u.calls[0].index, 1u);
    model.block.set(0, 3);
    EXPECT_EQ(value(3), 10); // below the minimum
}

TEST_F(ModelParametersTest, StepsStopAtTheLimitsWithoutUpdate) {
    model.block.set(126, 1);
    u.calls.clear();
    EXPECT_EQ(model.block.inc(1), 1u);
    EXPECT_EQ(value(1), 127);
    EXPECT_EQ(u.calls.size(), 1u);
    // At the limit a step still reports 1, though nothing is stored or notified.
    EXPECT_EQ(model.block.inc(1), 1u);
    EXPECT_EQ(value(1), 127);
    EXPECT_EQ(u.calls.size(), 1u);
    model.block.set(10, 3);
    u.calls.clear();
    EXPECT_EQ(model.block.dec(3), 1u);
    EXPECT_EQ(value(3), 10);
    EXPECT_TRUE(u.calls.empty());
}

TEST_F(ModelParametersTest, TypeChangeReinitialisesAndSendsOneInitialize) {
    // A value that differs from the initials, so that finding 80 afterwards proves it was
    // overwritten.
    model.block.set(55, 1);
    u.calls.clear();
    EXPECT_EQ(model.block.set(2, 0), 1u);
    EXPECT_EQ(spec.currentType(), 2u);
    // These four values are the row of type 2. The last parameter is changed too, although its
    // updates are switched off.
    EXPECT_EQ(value(1), 80);
    EXPECT_EQ(value(2), 2);
    EXPECT_EQ(value(3), 127);
    EXPECT_EQ(value(4), 2);
    // One initialize stands for the whole change of type, however many parameters it touched.
    EXPECT_EQ(u.initializes, 1);
    // The type itself first, then each changed type-dependent parameter that is notified.
    ASSERT_GE(u.calls.size(), 1u);
    EXPECT_EQ(u.calls[0].index, 0u);
    for (std::size_t i = 1; i < u.calls.size(); ++i) EXPECT_NE(u.calls[i].index, 0u);
    // Setting the same type again changes nothing.
    EXPECT_EQ(model.block.set(2, 0, true), 1u);
    EXPECT_EQ(u.initializes, 1);
}

TEST_F(ModelParametersTest, TypeChangeReachesClientsOnce) {
    auto m = makeManager();
    // With a shared spec the second side would find the type already changed and skip the
    // reinitialisation.
    TestSpec serverSpec, clientSpec;
    EffectModel server(m.get(), &serverSpec);
    ASSERT_EQ(server.startAsServer("Model_Effect"), 1u);
    EffectModel client(m.get(), &clientSpec);
    ASSERT_EQ(client.startAsClient("Model_Effect"), 1u);
    RecordingUpdater<UINT8> remote;
    ASSERT_EQ(client.block.subscribe(&remote), 1u);
    // The change is asked for at the client, and the initials it causes are then read there: Level
    // is 90 for type 1.
    EXPECT_EQ(client.block.set(1, 0), 1u);
    EXPECT_EQ(remote.initializes, 1);
    UINT8 v = 0;
    client.block.get(v, 1);
    EXPECT_EQ(v, 90);
    client.block.unsubscribe(&remote);
}

TEST_F(ModelParametersTest, DisabledUpdatesStoreWithoutNotifying) {
    EXPECT_EQ(model.block.set(7, 4), 1u);
    EXPECT_EQ(value(4), 7);
    EXPECT_TRUE(u.calls.empty());
    UINT8 v = 8;
    // Sending directly does not get round the switch: the call reports 15, not handled.
    EXPECT_EQ(model.block.sendUpdate(&v, 4, &model, SubscriberId_Void), 15u);
}

TEST_F(ModelParametersTest, ValueNamesRoundTripThroughText) {
    model.block.set(1, 2);
    std::ostringstream out;
    EXPECT_EQ(model.block.save(out, 2), 1u);
    EXPECT_EQ(out.str(), "On ");
    std::istringstream byName("Auto");
    EXPECT_EQ(model.block.load(byName, false, 2), 1u);
    EXPECT_EQ(value(2), 2);
    // The text that save wrote, trailing space included, is accepted by load.
    std::istringstream ownText(out.str());
    EXPECT_EQ(model.block.load(ownText, false, 2), 1u);
    EXPECT_EQ(value(2), 1);
    // A parameter with names also takes its value as a number.
    std::istringstream number("0 ");
    EXPECT_EQ(model.block.load(number, false, 2), 1u);
    EXPECT_EQ(value(2), 0);
    // Neither a name of this parameter nor a number: the load is refused and 0 stays.
    std::istringstream nonsense("Sometimes");
    EXPECT_EQ(model.block.load(nonsense, false, 2), 22u);
    EXPECT_EQ(value(2), 0);

    // The whole block: names inside a longer text are not looked up, numbers are.
    std::ostringstream all;
    EXPECT_EQ(model.block.save(all, ModelPartIndex_All), 1u);
    // Starting leaves the values at zero and does not store the initials, so Depth still shows 0,
    // below its minimum of 10.
    EXPECT_EQ(all.str(), "Thru 0 Off 0 0 ");
    std::istringstream back("Chorus 5 Auto 20 3 ");
    u.calls.clear();
    EXPECT_EQ(model.block.load(back, false, ModelPartIndex_All), 1u);
    // Chorus changes the type, whose initials would be 1 for Mode and 40 for Depth. The values
    // from the text win over them.
    EXPECT_EQ(value(2), 2);
    EXPECT_EQ(value(3), 20);
    std::ostringstream again;
    model.block.save(again, ModelPartIndex_All);
    // Saving, loading and saving again has to give the same text.
    std::istringstream roundTrip(again.str());
    EXPECT_EQ(model.block.load(roundTrip, false, ModelPartIndex_All), 1u);
    std::ostringstream third;
    model.block.save(third, ModelPartIndex_All);
    EXPECT_EQ(third.str(), again.str());
    // One unknown name is enough to have the whole text refused.
    std::istringstream wrongName("Chorus 5 Maybe 20 3 ");
    EXPECT_EQ(model.block.load(wrongName, false, ModelPartIndex_All), 22u);

    UINT32 position = 0;
    EXPECT_TRUE(model.block[2].indexFromName(255, StringFormat_Void, "Auto", &position));
    EXPECT_EQ(position, 2u);
    // Level has plain numbers, so no name can be found in it.
    EXPECT_FALSE(model.block[1].indexFromName(255, StringFormat_Void, "Auto", &position));
    UINT8 v = 0;
    EXPECT_TRUE(model.block[3].valueFromName(255, StringFormat_Void, "x", &v) == false);
    // Positions count from the minimum: 10 + 5 = 15, and back.
    EXPECT_EQ(model.block[3].valueFromIndex(5), 15);
    EXPECT_EQ(model.block[3].indexFromValue(15), 5u);
}

TEST_F(ModelParametersTest, InitializeRange) {
    // Both ends of the range are included: Level becomes 100 and Depth 10, the initials of type 0.
    EXPECT_EQ(model.block.initilalize(&model, 1, 3), 1u);
    EXPECT_EQ(value(1), 100);
    EXPECT_EQ(value(3), 10);
    EXPECT_EQ(model.block.initilalize(&model, 3, 1), 1u); // first above last: last
    EXPECT_EQ(model.block.sendInitialize(&model), 1u);
    // The one initialize comes from sendInitialize; the two range calls before it sent none.
    EXPECT_EQ(u.initializes, 1);
}

} // namespace

namespace {

// Overrides nothing, so each of its stores goes the general way through the
// part's virtual steps; a block of the base class itself must behave the same.
class GeneralBlock : public ModelParameters<UINT8> {
public:
    using ModelParameters<UINT8>::ModelParameters;
};

// The block class is a parameter, so both candidates run in otherwise identical roots.
template <class Block> class ServedEffect : public ModelRoot {
public:
    ServedEffect(EventPortManager* m, TestSpec* spec) : ModelRoot(m), block(this, "effect", spec) {}
    Block block;
};

struct StoreRow {
    // Label of the row, printed when a check on it fails.
    char const* what;
    UINT32 index;
    UINT8 value;
    bool force;
};

// The rows run in order on one server and build on each other: 127 is the stored value in the
// third row only because the second was clamped to it, and the repeated type needs the change
// before it.
constexpr StoreRow storeRows[] = {
    {"in range", 1, 50, false},
    {"clamped to the maximum", 1, 200, false},
    {"the stored value again", 1, 127, false},
    {"the stored value forced", 1, 127, true},
    {"update switched off", 4, 7, false},
    {"clamped to the minimum", 3, 0, false},
    {"type change", 0, 2, false},
    {"the same type forced", 0, 2, true},
    {"beyond the block", 9, 1, false},
    {"corrected by an updater", 1, 99, false},
    {"after the correction", 2, 1, false},
};

// Holds copies, not references to the models, so a trace can be compared after its server and
// client are gone.
struct StoreTrace {
    std::vector<UINT32> results;
    std::vector<std::pair<UINT32, UINT32>> local;  // index, value
    std::vector<std::pair<UINT32, UINT32>> remote; // index, value
    int localInitializes = 0;
    int remoteInitializes = 0;
    std::vector<UINT8> values;
    UINT32 stoppedResult = 0;
};

template <class Block> StoreTrace traceStores(char const* name) {
    StoreTrace trace;
    auto m = makeManager();
    TestSpec serverSpec, clientSpec;
    ServedEffect<Block> server(m.get(), &serverSpec);
    // The server has to run under this name before the client can connect to it.
    EXPECT_EQ(server.startAsServer(name), 1u);
    ServedEffect<Block> client(m.get(), &clientSpec);
    EXPECT_EQ(client.startAsClient(name), 1u);
    RecordingUpdater<UINT8> local, remote;
    // 99 at index 1 is put right by the updater with a store of its own.
    local.onUpdate = [&](ModelPart*, UINT8 const& value, UINT32 index) {
        // The nested store notifies this updater again with 33, which no longer matches 99, so the
        // correction ends after one turn.
        if (index == 1 && value == 99) server.block.set(33, 1);
    };
    EXPECT_EQ(server.block.subscribe(&local), 1u);
    EXPECT_EQ(client.block.subscribe(&remote), 1u);
    for (StoreRow const& row : storeRows) trace.results.push_back(server.block.set(row.value, row.index, row.force));
    for (auto const& c : local.calls) trace.local.emplace_back(c.index, c.value);
    for (auto const& c : remote.calls) trace.remote.emplace_back(c.index, c.value);
    trace.localInitializes = local.initializes;
    trace.remoteInitializes = remote.initializes;
    for (UINT32 i = 0; i < ParamCount; ++i) {
        UINT8 v = 0;
        server.block.get(v, i);
        trace.values.push_back(v);
    }
    // Both updaters are withdrawn while they and the models still exist.
    client.block.unsubscribe(&remote);
    server.block.unsubscribe(&local);
    TestSpec idleSpec;
    ServedEffect<Block> idle(m.get(), &idleSpec); // never started: no memory, not serving
    // The result is recorded without judging it here; the two block classes only have to agree on
    // it.
    trace.stoppedResult = idle.block.set(5, 1);
    return trace;
}

TEST(ModelParametersStoreTest, BlockOfTheBaseClassStoresAsTheGeneralWayDoes) {
    StoreTrace const own = traceStores<ModelParameters<UINT8>>("Model_OwnBlock");
    StoreTrace const general = traceStores<GeneralBlock>("Model_GeneralBlock");
    EXPECT_EQ(own.results, general.results);
    EXPECT_EQ(own.local, general.local);
    EXPECT_EQ(own.remote, general.remote);
    EXPECT_EQ(own.localInitializes, general.localInitializes);
    EXPECT_EQ(own.remoteInitializes, general.remoteInitializes);
    EXPECT_EQ(own.values, general.values);
    EXPECT_EQ(own.stoppedResult, general.stoppedResult);

    // And what that is: the corrected value reaches the client, the refused one not.
    ASSERT_EQ(own.results.size(), std::size(storeRows));
    EXPECT_EQ(own.results[8], ModelResult_NotFound) << storeRows[8].what;
    // The updater put 33 in place of 99, and the last row writes a different parameter.
    EXPECT_EQ(own.values[1], 33);
    EXPECT_EQ(own.localInitializes, 1);
    EXPECT_EQ(own.remoteInitializes, 1);
    // The correction happens during the local notification, before 99 would have gone to the
    // client, so the client gets 33 once and never 99.
    EXPECT_EQ(std::count(own.remote.begin(), own.remote.end(), std::make_pair(1u, 99u)), 0);
    EXPECT_EQ(std::count(own.remote.begin(), own.remote.end(), std::make_pair(1u, 33u)), 1);
    EXPECT_EQ(std::count(own.local.begin(), own.local.end(), std::make_pair(4u, 7u)), 0);
    // The unforced repeat of 127 between these two adds no call.
    EXPECT_EQ(std::count(own.local.begin(), own.local.end(), std::make_pair(1u, 127u)), 2); // clamped, forced
}

} // namespace
