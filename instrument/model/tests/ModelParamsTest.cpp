/*
 * Exercises value blocks of 8, 16 and 32 bits, and an empty one, inside a served node. Values
 * reach a block through set() or through deserialize() from a raw pointer, a memory holder or a
 * text stream. Two switches decide what becomes of them: with updateSwitch off the input is
 * consumed but not stored, and with reflectSwitch on it goes to the first subscribed updater
 * instead of the block. The pointer form returns the bytes consumed, while the holder and stream
 * forms return a result code, 1 for success.
 */
#include "ModelTestSupport.h"

#include "instrument/model/ModelParams.h"
#include "instrument/model/ParamSpecInterface.h"
#include "instrument/model/ValueStrings.h"
#include "services/events/Convertor.h"
#include "services/events/MemoryHolder.h"
#include "services/model/ModelNode.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace CMA_tollan;
using ModelSrv_tollan::ModelPartId_Void;
using ModelSrv_tollan::ModelPartIndex_All;

namespace {

// The first row has value strings and the second has none, so the text tests see one value written
// as a name and one as a number.
constexpr ParamSpecEntry8 rows8[] = {
    {.name = "Switch", .sum = 2, .maximum = 1, .minimum = 0, .center = 0, .initial = 1, .valueStrings = OffOnSwitchStrings.data()},
    {.name = "Level", .sum = 128, .maximum = 127, .minimum = 0, .center = 0, .initial = 100, .valueStrings = nullptr},
};
// The range of Time starts at 1, so clamping shows at both ends: 0 has to become 1.
constexpr ParamSpecEntry16 rows16[] = {
    {.name = "Time", .sum = 1000, .maximum = 1000, .minimum = 1, .center = 1, .initial = 500, .valueStrings = nullptr},
    {.name = "Depth", .sum = 128, .maximum = 127, .minimum = 0, .center = 0, .initial = 64, .valueStrings = nullptr},
    {.name = "Rate", .sum = 128, .maximum = 127, .minimum = 0, .center = 0, .initial = 10, .valueStrings = nullptr},
};
// The full range has one value more than a UINT32 can count, so the sum stops at 0xFFFFFFFF.
constexpr ParamSpecEntry32 rows32[] = {
    {.name = "Address", .sum = 0xFFFFFFFFu, .maximum = 0xFFFFFFFFu, .minimum = 0, .center = 0, .initial = 0,
     .valueStrings = nullptr},
};
// C++ has no arrays of length zero, so the empty block gets one blank row and a spec with a count
// of 0.
constexpr ParamSpecEntry8 noRows[1] = {};

// A node with one block of each width, built as the models build theirs.
class ThreeBlockNode : public ModelSrv_tollan::ModelNode {
public:
    // Members are built in the order of their declaration, not of this list. The specs come first,
    // so they exist before the blocks take their addresses, and the order of the blocks sets their
    // child ids.
    ThreeBlockNode(ModelSrv_tollan::ModelPart* parent, char const* name)
        : ModelNode(parent, name), param8(this, "param8", &spec8), param16(this, "param16", &spec16),
          param32(this, "param32", &spec32), empty(this, "empty", &emptySpec) {}

    ParamSpecInterface<UINT8, rows8, 2> spec8;
    ParamSpecInterface<UINT16, rows16, 3> spec16;
    ParamSpecInterface<UINT32, rows32, 1> spec32;
    ParamSpecInterface<UINT8, noRows, 0> emptySpec;
    ModelParams<UINT8> param8;
    ModelParams<UINT16> param16;
    ModelParams<UINT32> param32;
    ModelParams<UINT8> empty;
};

// The member order matters: the model is built on the manager, and the node reference is bound to
// a part of the model.
class ModelParamsTest : public ::testing::Test {
protected:
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = cma_test::makeManager();
    cma_test::LocalModel<ThreeBlockNode> model{manager.get(), "blocks"};
    ThreeBlockNode& node = model.node;

    UINT16 get16(UINT32 i) {
        UINT16 v = 0;
        EXPECT_EQ(node.param16.get(v, i, false), 1u);
        return v;
    }
    void set16(UINT16 a, UINT16 b, UINT16 c) {
        node.param16.set(a, 0, false);
        node.param16.set(b, 1, false);
        node.param16.set(c, 2, false);
    }
};

} // namespace

// A block can be built without a parent; it then has the void id but still takes its element count
// from the spec. Updating starts switched on and reflecting switched off.
TEST(ModelParamsBuild, BlockIsNamedAndSizedBySpecWithSwitchesSet) {
    ParamSpecInterface<UINT16, rows16, 3> spec;
    ModelParams<UINT16> loose(nullptr, "param16", &spec);
    EXPECT_EQ(loose.getId(), ModelPartId_Void);
    EXPECT_STREQ(loose.getName(), "param16");
    EXPECT_EQ(loose.getElementSum(), 3u);
    EXPECT_EQ(loose.getSpecification(), &spec);
    EXPECT_FALSE(loose.reflectSwitch);
    EXPECT_TRUE(loose.updateSwitch);
}

TEST_F(ModelParamsTest, BlocksAreTheNodesChildrenInConstructionOrder) {
    ASSERT_EQ(model.started, 1u);
    std::vector<std::string> names;
    node.getChildNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"param8", "param16", "param32", "empty"}));
    EXPECT_EQ(node.param8.getId(), 0u);
    EXPECT_EQ(node.param16.getId(), 1u);
    EXPECT_EQ(node.param32.getId(), 2u);
    std::vector<std::string> params;
    node.param16.getElementNames(params);
    EXPECT_EQ(params, (std::vector<std::string>{"Time", "Depth", "Rate"}));
}

TEST_F(ModelParamsTest, StoresAreClampedIntoTheRange) {
    // Clamping is not reported: the result is 1 although 5000 was stored as 1000.
    EXPECT_EQ(node.param16.set(5000, 0, false), 1u);
    EXPECT_EQ(get16(0), 1000);
    EXPECT_EQ(node.param16.set(0, 0, false), 1u);
    EXPECT_EQ(get16(0), 1);
    // The largest 32-bit value has to come back unchanged, which fails if the range check
    // overflows.
    UINT32 top = 0xFFFFFFFFu;
    node.param32.set(top, 0, false);
    UINT32 back = 0;
    node.param32.get(back, 0, false);
    EXPECT_EQ(back, 0xFFFFFFFFu);
}

TEST_F(ModelParamsTest, PointerFormWithUpdateOffConsumesAndStoresNothing) {
    set16(10, 20, 30);
    node.param16.updateSwitch = false;
    UINT16 const image[3] = {7, 8, 9};
    // Three values of 2 bytes give 6, the same as with updating on, so a caller walking through an
    // image still advances correctly past a block that ignores its data.
    EXPECT_EQ(node.param16.deserialize(image, ModelPartIndex_All, &model, true), 6u);
    EXPECT_EQ(node.param16.deserialize(image, 1, &model, true), 2u);
    UINT32 const image32 = 5;
    node.param32.updateSwitch = false;
    EXPECT_EQ(node.param32.deserialize(&image32, ModelPartIndex_All, &model, true), 4u);
    EXPECT_EQ(get16(0), 10);
    EXPECT_EQ(get16(1), 20);
    EXPECT_EQ(get16(2), 30);
    // A set request takes the same road: kept as it was.
    node.param16.set(99, 1, true);
    EXPECT_EQ(get16(1), 20);
}

TEST_F(ModelParamsTest, PointerFormWithUpdateOnStoresAndSumsSizes) {
    UINT16 const image[3] = {7, 8, 9};
    EXPECT_EQ(node.param16.deserialize(image, ModelPartIndex_All, &model, false), 6u);
    EXPECT_EQ(get16(0), 7);
    EXPECT_EQ(get16(2), 9);
    // The pointer needs something to point at, but no byte of it is counted for an empty block.
    UINT8 const none[1] = {0};
    EXPECT_EQ(node.empty.deserialize(none, ModelPartIndex_All, &model, false), 0u);
}

TEST_F(ModelParamsTest, ReflectHandsValuesToTheFirstUpdaterOnly) {
    set16(10, 20, 30);
    auto first = std::make_unique<cma_test::RecordingUpdater<UINT16>>();
    auto second = std::make_unique<cma_test::RecordingUpdater<UINT16>>();
    // The raw pointers are taken before the move, because subscribe() takes over ownership and the
    // unique_ptrs are null afterwards.
    auto* firstRaw = first.get();
    auto* secondRaw = second.get();
    node.param16.subscribe(std::move(first));
    node.param16.subscribe(std::move(second));
    node.param16.reflectSwitch = true;

    UINT16 const image[3] = {7, 8, 9};
    // Reflected values count as consumed, so the 6 bytes are returned although the block still
    // holds 10, 20 and 30 at the end.
    EXPECT_EQ(node.param16.deserialize(image, ModelPartIndex_All, &model, true), 6u);
    ASSERT_EQ(firstRaw->calls.size(), 3u);
    EXPECT_EQ(firstRaw->calls[0].index, 0u);
    EXPECT_EQ(firstRaw->calls[0].value, 7);
    EXPECT_EQ(firstRaw->calls[2].index, 2u);
    EXPECT_EQ(firstRaw->calls[2].value, 9);
    EXPECT_TRUE(secondRaw->calls.empty());
    // For a single element the pointer refers to that one value, not to the start of a block
    // image, and the updater is told index 1.
    UINT16 one = 55;
    EXPECT_EQ(node.param16.deserialize(&one, 1, &model, true), 2u);
    ASSERT_EQ(firstRaw->calls.size(), 4u);
    EXPECT_EQ(firstRaw->calls[3].index, 1u);
    EXPECT_EQ(firstRaw->calls[3].value, 55);
    EXPECT_EQ(get16(0), 10);
    EXPECT_EQ(get16(1), 20);
    EXPECT_EQ(get16(2), 30);

    // An index beyond the block is handed to nobody.
    EXPECT_EQ(node.param16.deserialize(&one, 3, &model, true), 0u);
    EXPECT_EQ(firstRaw->calls.size(), 4u);

    // Reflection without updaters hands nothing anywhere and stores nothing.
    node.param8.reflectSwitch = true;
    UINT8 const v = 0;
    EXPECT_EQ(node.param8.deserialize(&v, 1, &model, true), 1u);
}

TEST_F(ModelParamsTest, HolderFormWithUpdateOffConsumesOneSlotAndReturnsOne) {
    set16(10, 20, 30);
    node.param16.updateSwitch = false;
    EvtSrv_tollan::MemoryHolder holder(64);
    EvtSrv_tollan::Convertor::encode(holder, UINT16{77});
    EvtSrv_tollan::Convertor::encode(holder, UINT16{78});
    holder.rewind();
    UINT32 const start = holder.tell();
    EXPECT_EQ(node.param16.deserialize(holder, 1, &model, true), 1u);
    // Each value fills a 4-byte slot in the holder although a UINT16 has 2 bytes. Reading just the
    // 2 bytes would leave the next value misaligned.
    EXPECT_EQ(holder.tell(), start + 4);
    EXPECT_EQ(get16(1), 20);
    EXPECT_EQ(node.param16.deserialize(holder, 2, &model, true), 1u);
    EXPECT_TRUE(holder.isEnd());
}

// The whole block has to be present even when nothing will be stored, so both settings of
// updateSwitch refuse the short data with the same code, 22.
TEST_F(ModelParamsTest, HolderFormReadsWholeBlockAndRefusesShortData) {
    node.param16.updateSwitch = false;
    EvtSrv_tollan::MemoryHolder holder(64);
    for (UINT16 v : {1, 2, 3}) EvtSrv_tollan::Convertor::encode(holder, v);
    holder.rewind();
    EXPECT_EQ(node.param16.deserialize(holder, ModelPartIndex_All, &model, true), 1u);
    EXPECT_TRUE(holder.isEnd());
    // Two values for a block of three: refused, not reported as read.
    EvtSrv_tollan::MemoryHolder shortHolder(64);
    for (UINT16 v : {1, 2}) EvtSrv_tollan::Convertor::encode(shortHolder, v);
    shortHolder.rewind();
    EXPECT_EQ(node.param16.deserialize(shortHolder, ModelPartIndex_All, &model, true), 22u);
    node.param16.updateSwitch = true;
    // Rewinding makes the second attempt start from the same two values as the first.
    shortHolder.rewind();
    EXPECT_EQ(node.param16.deserialize(shortHolder, ModelPartIndex_All, &model, true), 22u);
    // The whole of an empty block.
    node.empty.updateSwitch = false;
    EvtSrv_tollan::MemoryHolder none(64);
    // An empty block answers 15 here, while the pointer form above returns 0, which is a byte
    // count and not a result code.
    EXPECT_EQ(node.empty.deserialize(none, ModelPartIndex_All, &model, true), 15u);
}

TEST_F(ModelParamsTest, HolderFormWithUpdateOnStores) {
    EvtSrv_tollan::MemoryHolder holder(64);
    for (UINT16 v : {4, 5, 6}) EvtSrv_tollan::Convertor::encode(holder, v);
    holder.rewind();
    EXPECT_EQ(node.param16.deserialize(holder, ModelPartIndex_All, &model, false), 1u);
    EXPECT_EQ(get16(0), 4);
    EXPECT_EQ(get16(2), 6);
}

TEST_F(ModelParamsTest, TextFormWritesNamesOrNumbersAndIsConsumedWithUpdateOff) {
    node.param8.set(1, 0, false);
    node.param8.set(64, 1, false);
    std::ostringstream out;
    EXPECT_EQ(node.param8.serialize(out, ModelPartIndex_All), 1u);
    // A space follows each value, including the last, which separates this block's text from
    // whatever is written after it.
    EXPECT_EQ(out.str(), "on 64 ");

    node.param8.updateSwitch = false;
    // A number is accepted for the first element too, although that element is written as a name.
    // Level would become 12, so finding 64 afterwards shows that the text was read but not stored.
    std::istringstream in("0 12 ");
    EXPECT_EQ(node.param8.deserialize(in, ModelPartIndex_All, &model, true), 1u);
    UINT8 v = 0;
    node.param8.get(v, 1, false);
    EXPECT_EQ(v, 64);
    std::string rest;
    in >> rest;
    EXPECT_TRUE(rest.empty()); // both values were read

    node.empty.updateSwitch = false;
    std::istringstream nothing("");
    EXPECT_EQ(node.empty.deserialize(nothing, ModelPartIndex_All, &model, true), 15u);

    node.param8.updateSwitch = true;
    // The same text with updating on does change Level, which shows that the switch alone made the
    // difference.
    std::istringstream apply("0 12 ");
    EXPECT_EQ(node.param8.deserialize(apply, ModelPartIndex_All, &model, true), 1u);
    node.param8.get(v, 1, false);
    EXPECT_EQ(v, 12);
}

TEST_F(ModelParamsTest, SingleValueSetFromItsDisplayedName) {
    // Switch has 1 as its initial value, so it is first set to 0; otherwise finding 1 at the end
    // would prove nothing.
    node.param8.set(0, 0, false);
    std::istringstream in("on");
    // "on" is matched against the row's value strings, and its place among them, 1, is what gets
    // stored.
    EXPECT_EQ(node.param8.deserialize(in, 0, &model, true), 1u);
    UINT8 v = 0;
    node.param8.get(v, 0, false);
    EXPECT_EQ(v, 1);
}
