/*
 * Tests the insertion node inside a small local model whose "common"/"type" leaf stands in for the
 * rest of a voice. The fixture starts that model, and the tests write through the node's parameter
 * blocks and read values back. They cover the tree's shape, how initialize follows the voice type,
 * the values a type selection pulls in, and the update and reflect switches. A last test runs the
 * node without the voice type leaf.
 */
#include "instrument/model/tests/ModelTestSupport.h"

#include "instrument/effects/VoiceInsertionNode.h"
#include "services/model/ModelLeaf.h"

#include <gtest/gtest.h>

#include <vector>

using namespace CMA_tollan;

namespace {

class CommonNode : public ModelSrv_tollan::ModelNode {
public:
    CommonNode(ModelSrv_tollan::ModelPart* parent, char const* name) : ModelNode(parent, name), type(this, "type") {}
    ModelSrv_tollan::ModelLeaf<UINT8> type;
};

// The part of a voice model the insertion node relies on: "common"/"type" first.
class VoiceLikeModel : public CustomModelRoot {
public:
    // The body runs after both members are built, so the server starts on a complete tree; started
    // keeps the result for the tests to assert on.
    explicit VoiceLikeModel(EvtSrv_tollan::EventPortManager* manager)
        : CustomModelRoot(manager), common(this, "common"), insertion(this, "insertion", 2) {
        started = startAsLocalServer("Model_VoiceParameterPart1");
    }
    // Stopping here comes before the members are destroyed, so the nodes still exist while the
    // server shuts down.
    ~VoiceLikeModel() override { stop(); }
    CommonNode common;
    VoiceInsertionNode insertion;
    UINT32 started = 0;
};

class VoiceInsertionNodeTest : public ::testing::Test {
protected:
    // Declaration order matters: the model takes the manager's pointer and node refers into the
    // model. Destruction runs in reverse, so the manager outlives the model.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = cma_test::makeManager();
    VoiceLikeModel model{manager.get()};
    VoiceInsertionNode& node = model.insertion;

    UINT8 connectType() {
        // 99 is neither connect type the tests expect, so a read that stores nothing cannot pass
        // for 0 or 1.
        UINT8 v = 99;
        node.param8.get(v, 0, false);
        return v;
    }
    UINT16 at(ModelSrv_tollan::ModelParameters<UINT16>& block, UINT32 i) {
        UINT16 v = 0;
        block.get(v, i, false);
        return v;
    }
};

} // namespace

TEST_F(VoiceInsertionNodeTest, TreeHoldsConnectTypeVocoderBlockAndTwoBlocks) {
    ASSERT_EQ(model.started, 1u);
    std::vector<std::string> names;
    node.getChildNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"param8", "param16", "blocks"}));
    EXPECT_EQ(node.param8.getElementSum(), 1u);
    EXPECT_EQ(node.param16.getElementSum(), 37u);
    EXPECT_EQ(node.blocks.getElementCount(), 2u);
    EXPECT_EQ(node.blocks[0].param16.getElementSum(), 21u);
    EXPECT_EQ(node.blocks[1].getId(), 1u);
    EXPECT_STREQ(node.spec8.parameterName(0, 255), "Insertion Connect Type");
}

TEST_F(VoiceInsertionNodeTest, InitializeSetsConnectTypeByVoiceType) {
    node.initialize(true);
    // The type leaf has not been written yet, and its starting value counts as a normal voice.
    EXPECT_EQ(connectType(), 1); // normal voice
    EXPECT_STREQ(node.spec8.nameFromValue(0, 255, 0, connectType()), "ins A \\ B");
    model.common.type.set(1, false); // drum voice
    node.initialize(true);
    EXPECT_EQ(connectType(), 0);
    EXPECT_STREQ(node.spec8.nameFromValue(0, 255, 0, connectType()), "parallel");
}

TEST_F(VoiceInsertionNodeTest, InitializeResetsTheVocoderBlockAndBothBlocks) {
    // Put something in every block first.
    node.param16.set(13, 0, false);
    node.param16.set(96, 1, false); // "Vocoder"
    // Only indexes 0 and 1 were written, so nonzero values at 2 and 5 show that the selection
    // filled in others. Without this check the zeros expected after initialize would prove
    // nothing.
    ASSERT_EQ(at(node.param16, 2), 1);
    ASSERT_EQ(at(node.param16, 5), 64);
    for (UINT32 b = 0; b < 2; ++b) node.blocks[b].param16.set(9, 2, false);
    ASSERT_EQ(at(node.blocks[1].param16, 1), 64);

    node.initialize(true);
    EXPECT_EQ(at(node.param16, 2), 0);
    EXPECT_EQ(at(node.param16, 3), 0);
    for (UINT32 b = 0; b < 2; ++b) {
        EXPECT_EQ(at(node.blocks[b].param16, 0), 0);
        EXPECT_EQ(at(node.blocks[b].param16, 1), 0);
        EXPECT_EQ(at(node.blocks[b].param16, 2), 0);
        for (UINT32 i = 5; i < 21; ++i) EXPECT_EQ(at(node.blocks[b].param16, i), 0);
    }
}

TEST_F(VoiceInsertionNodeTest, VocoderBlockTakesItsBasicPreset) {
    node.param16.set(13, 0, false);
    node.param16.set(96, 1, false);
    const UINT16 basic[32] = {64, 64, 9, 14, 1, 82, 55, 64, 0, 127, 127, 127, 0, 96, 60, 60,
                              60, 60, 64, 64, 68, 72, 76, 76, 0, 0, 0, 0, 0, 0, 0, 0};
    // The 32 preset values sit behind five leading ones, at indexes 5 to 36, which accounts for
    // all 37 elements; basic[5], 82, is read at index 10.
    for (UINT32 i = 0; i < 32; ++i) EXPECT_EQ(at(node.param16, 5 + i), basic[i]) << i;
    EXPECT_STREQ(node.spec16.nameFromValue(5 + 6, 255, 0, UINT16{27}), "thru");
    EXPECT_STREQ(node.spec16.nameFromValue(5 + 6, 255, 0, UINT16{58}), "16.0kHz");
    EXPECT_STREQ(node.spec16.categoryName(1, 255), "Misc");
    EXPECT_EQ(node.spec16.center(5 + 5), 0); // "Mic Gate Threshold" 55-97, centre 0
}

TEST_F(VoiceInsertionNodeTest, UpdateSwitchOffKeepsEveryBlock) {
    node.initialize(true);
    node.enableUpdate(false);
    node.param8.set(2, 0, true);
    node.param16.set(13, 0, true);
    node.blocks[1].param16.set(9, 2, true);
    // The three writes above leave the initialized values in place. Repeating the block write with
    // the switch on stores 9, so the switch and not the value held it back.
    EXPECT_EQ(connectType(), 1);
    EXPECT_EQ(at(node.param16, 0), 0);
    EXPECT_EQ(at(node.blocks[1].param16, 2), 0);
    node.enableUpdate(true);
    node.blocks[1].param16.set(9, 2, true);
    EXPECT_EQ(at(node.blocks[1].param16, 2), 9);
    EXPECT_FALSE(node.blocks[0].param16.reflectSwitch);
    node.enableReflect(true);
    EXPECT_TRUE(node.blocks[0].param16.reflectSwitch);
    EXPECT_TRUE(node.param8.reflectSwitch);
}

TEST(VoiceInsertionNodeAlone, WithoutVoiceTypeLeafReadsTheNormalRow) {
    auto manager = cma_test::makeManager();
    cma_test::LocalModel<VoiceInsertionNode> model{manager.get(), "insertion", 2u};
    ASSERT_EQ(model.started, 1u);
    // This model has no "common" node to bind to, yet initialize still gives 1, the normal voice's
    // connect type.
    EXPECT_FALSE(model.node.bindVoiceType());
    model.node.initialize(true);
    UINT8 v = 0;
    model.node.param8.get(v, 0, false);
    EXPECT_EQ(v, 1);
}
