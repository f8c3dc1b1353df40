// The model tree's two hot paths, each against its baseline in the same run:
// a parameter set through a served root to its updater against a plain virtual
// call, and copying a 10 KB tree image out and back in against memcpy.
#include "instrument/model/tests/ModelTestSupport.h"
#include "services/events/EventPortManager.h"
#include "services/model/ModelLeaf.h"
#include "services/model/ModelNodeArray.h"
#include "services/model/ModelParameters.h"
#include "services/model/ModelRoot.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace ModelSrv_tollan;
using EvtSrv_tollan::EventPortManager;

namespace {

using cma_test::makeManager;

// Every parameter 0 to 127, no names, no types.
class FlatSpec : public ParameterSpecInterface<UINT8> {
public:
    void init(ModelParameters<UINT8>*) override {}
    bool changeType(UINT8&, UINT32, ModelParameters<UINT8>*) override { return false; }
    UINT32 changeTypeParameterSum() override { return 0; }
    bool isChangeTypeTriggerParameter(UINT32) override { return false; }
    void enableInitAtChangeType(bool) override {}
    UINT32 currentType() override { return 0; }
    UINT32 typeSum() override { return 1; }
    char const* typeName(UINT32, UINT8) override { return "Flat"; }
    UINT32 currentInitial() override { return 0; }
    UINT32 initialSum() override { return 1; }
    char const* initialName(UINT32, UINT8) override { return "Flat"; }
    UINT32 parameterSum() override { return 32; }
    char const* parameterName(UINT32, UINT8) override { return "P"; }
    UINT32 sum(UINT32) override { return 128; }
    UINT8 initial(UINT32) override { return 0; }
    UINT8 maximum(UINT32) override { return 127; }
    UINT8 minimum(UINT32) override { return 0; }
    UINT8 center(UINT32) override { return 64; }
    bool isNeedConvertName(UINT32) override { return false; }
    char const* nameFromIndex(UINT32, UINT8, UINT8, UINT32) override { return nullptr; }
    char const* nameFromValue(UINT32, UINT8, UINT8, UINT8 const&) override { return nullptr; }
    bool isEnableUpdate(UINT32) override { return true; }
};

class CountingUpdater : public ModelUpdater<UINT8> {
public:
    void update(ModelPart*, UINT8 const& value, UINT32) override { sum += value; }
    UINT64 sum = 0;
};

class BlockModel : public ModelRoot {
public:
    BlockModel(EventPortManager* m, FlatSpec* spec) : ModelRoot(m), block(this, "block", spec) {}
    ModelParameters<UINT8> block;
};

// 16 nodes of 160 32-bit values: 10240 bytes.
class Section : public ModelNode {
public:
    Section(ModelPart* parent, char const* name) : ModelNode(parent, name), values(this, "values", nullptr, 160) {}
    ModelLeaves<UINT32, 2> values;
};

class ImageModel : public ModelRoot {
public:
    explicit ImageModel(EventPortManager* m) : ModelRoot(m), sections(this, "sections", 16) {}
    ModelNodeArray<Section, 16> sections;
};

} // namespace

static void BM_VirtualCallBaseline(benchmark::State& state) {
    CountingUpdater updater;
    ModelUpdater<UINT8>* target = &updater;
    benchmark::DoNotOptimize(target);
    UINT8 v = 0;
    for (auto _ : state) {
        v = static_cast<UINT8>((v + 1) & 0x7F);
        target->update(nullptr, v, 3);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(updater.sum);
}
BENCHMARK(BM_VirtualCallBaseline);

static void BM_ParameterSetThroughServedRoot(benchmark::State& state) {
    auto manager = makeManager();
    FlatSpec spec;
    BlockModel model(manager.get(), &spec);
    model.start();
    CountingUpdater updater;
    model.block.subscribe(&updater);
    UINT8 v = 0;
    for (auto _ : state) {
        v = static_cast<UINT8>((v + 1) & 0x7F);
        model.block.set(v, 3);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(updater.sum);
    model.block.unsubscribe(&updater);
}
BENCHMARK(BM_ParameterSetThroughServedRoot);

static void BM_MemcpyImageBaseline(benchmark::State& state) {
    std::vector<unsigned char> tree(10240, 0x11), image(10240);
    for (auto _ : state) {
        std::memcpy(image.data(), tree.data(), image.size());
        benchmark::DoNotOptimize(image.data());
        std::memcpy(tree.data(), image.data(), image.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 2 * 10240);
}
BENCHMARK(BM_MemcpyImageBaseline);

static void BM_CreateAndSetMemoryImage(benchmark::State& state) {
    auto manager = makeManager();
    ImageModel model(manager.get());
    model.start();
    UINT32 size = 0;
    void* image = model.createMemoryImage(size, nullptr, ModelPartIndex_All);
    for (auto _ : state) {
        image = model.createMemoryImage(size, image, ModelPartIndex_All);
        benchmark::DoNotOptimize(image);
        model.setMemoryImage(image, size, false, ModelPartIndex_All);
        benchmark::ClobberMemory();
    }
    ModelPart::destroyMemoryImage(image);
    state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(size));
}
BENCHMARK(BM_CreateAndSetMemoryImage);
