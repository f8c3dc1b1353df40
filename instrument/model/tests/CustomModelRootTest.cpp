/*
 * Checks that a node wrapped in a local model root can be served and found by name, and that the
 * constant tables are usable while the program is still loading. The first test writes a value
 * through the node's block and reads it back from the same served model. The second compares
 * pointers that were copied from the tables at namespace scope, before main.
 */
#include "ModelTestSupport.h"

#include "instrument/effects/EffectTables.h"
#include "instrument/effects/EffectValueNames.h"
#include "instrument/model/ModelParams.h"
#include "instrument/model/ParamSpecInterface.h"
#include "instrument/model/ValueStrings.h"

#include <gtest/gtest.h>

using namespace CMA_tollan;

namespace {

constexpr ParamSpecEntry8 rows[] = {
    {.name = "Level", .sum = 128, .maximum = 127, .minimum = 0, .center = 0, .initial = 100, .valueStrings = nullptr},
};

class LevelNode : public ModelSrv_tollan::ModelNode {
public:
    // The spec is declared before the block, so it already exists when the block is built from its
    // address.
    LevelNode(ModelSrv_tollan::ModelPart* parent, char const* name)
        : ModelNode(parent, name), param8(this, "param8", &spec) {}
    ParamSpecInterface<UINT8, rows, 1> spec;
    ModelParams<UINT8> param8;
};

// Read while the test program is being loaded, before main: tables made at load
// time by code would not be there yet.
char const* const typeNameAtLoad = insertionParameterSpecTable[53].name;
// If code in another source file filled these tables, the order of the two initialisations would
// be unspecified and the copied pointer could still be null.
char const* const valueNameAtLoad = insertionParameterSpecTable[4].parameters[9].valueStrings[64];
char const* const sharedNameAtLoad = Value64Strings[64];

} // namespace

TEST(CustomModelRoot, RunsAsLocalServerAndIsSharedByName) {
    auto manager = cma_test::makeManager();
    cma_test::LocalModel<LevelNode> model{manager.get(), "common"};
    ASSERT_EQ(model.started, 1u);
    EXPECT_EQ(model.getClass(), ModelSrv_tollan::ModelClass_Root);
    EXPECT_TRUE(model.isServer());
    ModelSrv_tollan::ModelRoot* proxy = ModelSrv_tollan::ModelRoot::getModelClientProxy(manager.get(), "Model_Test");
    EXPECT_EQ(proxy, &model);
    // The lookup returned the same object and took a second reference on it, which is given back
    // by hand on the next line.
    EXPECT_EQ(model.getReferenceCount(), 2);
    model.decreaseReferenceCount();

    model.node.param8.set(77, 0, false);
    UINT8 v = 0;
    EXPECT_EQ(model.node.param8.get(v, 0, false), 1u);
    EXPECT_EQ(v, 77);
    // The block holds a single byte, padded to 4 in the image.
    EXPECT_EQ(model.getMemorySize(ModelSrv_tollan::ModelPartIndex_All), 4u);
}

TEST(ConstantTables, AreInPlaceBeforeAnyCodeRuns) {
    EXPECT_STREQ(typeNameAtLoad, "Early Reflection");
    EXPECT_STREQ(valueNameAtLoad, "D=W");
    EXPECT_STREQ(sharedNameAtLoad, "+0");
}
