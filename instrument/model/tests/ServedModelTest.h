#pragma once
// What the tests of the served models share: a fixture holding one model started
// as a local server under its name, and checks of a model's tree and value names.
#include "instrument/model/tests/ModelTestSupport.h"
#include "services/model/ModelNode.h"
#include "services/model/ModelParameters.h"
#include "services/model/ModelRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cma_test {

// The names of a node's children in tree order; `unnamed` stands for a child without one.
inline std::vector<std::string> childNames(ModelSrv_tollan::ModelNode& node, char const* unnamed = "") {
    std::vector<std::string> names;
    for (auto* child : node.getChildren())
        names.emplace_back(child->getName() ? child->getName() : unnamed);
    return names;
}

enum class MissingNames { Fail, Skip };

// Every value of every named entry has a name (read through the spec, so a list
// shorter than its entry's range would show here and under the sanitizer).
template <class T>
void expectEveryValueNamed(ModelSrv_tollan::ParameterSpecInterface<T>& spec, char const* what,
                           MissingNames missing = MissingNames::Fail) {
    for (UINT32 idx = 0; idx < spec.parameterSum(); ++idx) {
        if (!spec.isNeedConvertName(idx)) continue;
        for (UINT32 i = 0; i < spec.sum(idx); ++i) {
            char const* name = spec.nameFromIndex(idx, 255, ModelSrv_tollan::StringFormat_Void, i);
            if (!name && missing == MissingNames::Skip) continue;
            ASSERT_NE(name, nullptr) << what << " " << idx << " " << i;
            EXPECT_NE(name[0], 0) << what << " " << idx << " " << i;
            UINT32 back = 0;
            EXPECT_TRUE(spec.indexFromName(idx, 255, ModelSrv_tollan::StringFormat_Void, name, &back));
        }
    }
}

// A fresh model per test, started as a local server under Model::ModelName.
template <class Model> class ServedModelTest : public ::testing::Test {
protected:
    template <class... Args> void startModel(Args&&... args) {
        manager = makeManager();
        model = std::make_unique<Model>(manager.get(), std::forward<Args>(args)...);
        ASSERT_EQ(model->startAsLocalServer(Model::ModelName, false), ModelSrv_tollan::ModelResult_Done);
    }
    void TearDown() override {
        if (model) model->stop();
    }

    template <class T> T value(ModelSrv_tollan::ModelParameters<T>& block, UINT32 index) {
        T v{};
        EXPECT_EQ(block.get(v, index, false), ModelSrv_tollan::ModelResult_Done);
        return v;
    }
    static std::vector<UINT8> image(ModelSrv_tollan::ModelRoot& root) {
        UINT32 size = 0;
        void* data = root.createMemoryImage(size, nullptr, ModelSrv_tollan::ModelPartIndex_All);
        std::vector<UINT8> bytes(static_cast<UINT8*>(data), static_cast<UINT8*>(data) + size);
        ModelSrv_tollan::ModelPart::destroyMemoryImage(data);
        return bytes;
    }

    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<Model> model;
};

} // namespace cma_test
