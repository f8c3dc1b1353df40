// The model tree's two hot paths, each against its baseline in the same run:
// a parameter set through a served root to its updater against a plain virtual
// call, and copying a 10 KB tree image out and another in against memcpy. Both in
// the thread's CPU time; the path over the thread transport spans two threads and
// is timed in wall time.
#include "BenchCopy.h"
#include "BenchRatio.h"

#include "instrument/model/tests/ModelTestSupport.h"
#include "services/events/Convertor.h"
#include "services/events/EventPortManager.h"
#include "services/events/ThreadPortManager.h"
#include "services/model/ModelLeaf.h"
#include "services/model/ModelNodeArray.h"
#include "services/model/ModelParameters.h"
#include "services/model/ModelRoot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace ModelSrv_tollan;
using EvtSrv_tollan::EventPortManager;

namespace {

using cma_test::makeManager;
using tollan_bench::LoopClock;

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
    // Called as the editor calls it, through a pointer whose class the compiler
    // does not see, as the baseline's target is.
    ModelParameters<UINT8>* block = &model.block;
    benchmark::DoNotOptimize(block);
    UINT8 v = 0;
    double const t0 = LoopClock::threadSeconds();
    for (auto _ : state) {
        v = static_cast<UINT8>((v + 1) & 0x7F);
        block->set(v, 3);
        benchmark::ClobberMemory();
    }
    double const subject = LoopClock::threadSeconds() - t0;
    benchmark::DoNotOptimize(updater.sum);
    model.block.unsubscribe(&updater);
    // The baseline's loop for as many iterations: counter "ratio" is set / virtual call.
    CountingUpdater plain;
    ModelUpdater<UINT8>* target = &plain;
    benchmark::DoNotOptimize(target);
    double const t1 = LoopClock::threadSeconds();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        v = static_cast<UINT8>((v + 1) & 0x7F);
        target->update(nullptr, v, 3);
        benchmark::ClobberMemory();
    }
    double const baseline = LoopClock::threadSeconds() - t1;
    benchmark::DoNotOptimize(plain.sum);
    state.counters["ratio"] = baseline > 0 ? subject / baseline : 0.0;
}
BENCHMARK(BM_ParameterSetThroughServedRoot);

static void BM_MemcpyImageBaseline(benchmark::State& state) {
    tollan_bench::CopyBuffers copy(10240);
    std::memset(copy.source.data(), 0x11, copy.source.size());
    unsigned char* tree = copy.source.data();
    unsigned char* image = copy.target.data();
    LoopClock const clock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree);
        benchmark::DoNotOptimize(image);
        std::memcpy(image, tree, copy.target.size());
        benchmark::ClobberMemory();
        std::memcpy(tree, image, copy.target.size());
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "image", clock);
    state.SetBytesProcessed(state.iterations() * 2 * 10240);
}
BENCHMARK(BM_MemcpyImageBaseline);

// The tree's image read out, then another image written in: two images of
// other values by turns, so that every write changes every value.
static void BM_CreateAndSetMemoryImage(benchmark::State& state) {
    auto manager = makeManager();
    ImageModel model(manager.get());
    model.start();
    UINT32 size = 0;
    void* image = model.createMemoryImage(size, nullptr, ModelPartIndex_All);
    std::vector<unsigned char> others[2];
    for (int k = 0; k < 2; ++k) {
        auto const* bytes = static_cast<unsigned char const*>(image);
        others[k].assign(bytes, bytes + size);
        for (unsigned char& byte : others[k])
            byte = static_cast<unsigned char>(byte + 1 + k);
    }
    // Each must be kept as it is, or the turns would not change every value.
    for (auto const& other : others) {
        model.setMemoryImage(other.data(), size, false, ModelPartIndex_All);
        image = model.createMemoryImage(size, image, ModelPartIndex_All);
        if (std::memcmp(image, other.data(), size) != 0) {
            state.SkipWithError("the model did not keep the other image");
            ModelPart::destroyMemoryImage(image);
            return;
        }
    }
    std::size_t turn = 0;
    LoopClock const clock;
    for (auto _ : state) {
        image = model.createMemoryImage(size, image, ModelPartIndex_All);
        benchmark::DoNotOptimize(image);
        model.setMemoryImage(others[turn].data(), size, false, ModelPartIndex_All);
        benchmark::ClobberMemory();
        turn ^= 1;
    }
    tollan_bench::setRatio(state, "image", clock);
    ModelPart::destroyMemoryImage(image);
    state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(size));
}
BENCHMARK(BM_CreateAndSetMemoryImage);

// ---- the client-to-server path over the thread transport ----------------------
// A client root's parameter set travels to a root served on another thread, whose
// updater sees it. The baseline sends a payload of the same size over the same
// transport to a plain port that stores the value (both delayable, then flushed as
// the editor's event pump does); each iteration times one of each and waits until
// the serving side has it.

namespace {

using ModelBenchClock = std::chrono::steady_clock;

std::unique_ptr<EventPortManager> servedRootThreadManager() {
    EventPortManager::Options options;
    static EventPortManager::TransportRow const none[] = {{nullptr, nullptr}};
    options.transports = none;
    options.transportsCount = 0;
    auto manager = std::make_unique<EventPortManager>(std::move(options));
    manager->addPortEntityManager(EvtSrv_tollan::createThreadPortManager(*manager));
    return manager;
}

class SeenUpdater : public ModelUpdater<UINT8> {
public:
    void update(ModelPart*, UINT8 const&, UINT32) override { seen.fetch_add(1, std::memory_order_release); }
    std::atomic<UINT64> seen{0};
};

// The baseline's receiver: takes the value the way the model's set event carries it.
class StorePort : public EvtSrv_tollan::EventPort {
public:
    using EventPort::EventPort;
    EvtSrv_tollan::EventResult receiveMain(char const*, UINT32, EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder*) override {
        UINT32 value = 0;
        if (payload && EvtSrv_tollan::Convertor::decodeWord(*payload, value)) stored = value;
        seen.fetch_add(1, std::memory_order_release);
        return EvtSrv_tollan::EvtResult_Done;
    }
    UINT32 stored = 0;
    std::atomic<UINT64> seen{0};
};

bool servedRootWaitFor(std::atomic<UINT64> const& counter, UINT64 wanted) {
    auto const deadline = ModelBenchClock::now() + std::chrono::seconds(5);
    while (counter.load(std::memory_order_acquire) < wanted)
        if (ModelBenchClock::now() > deadline) return false;
    return true;
}

struct ServedRootThreadSetup {
    ServedRootThreadSetup() : server(servedRootThreadManager()), client(servedRootThreadManager()) {
        serverModel = std::make_unique<BlockModel>(server.get(), &spec);
        store = std::make_unique<StorePort>(server.get());
        ok = serverModel->startAsServer("bench-served-root") == ModelResult_Done &&
             store->makePublic("bench-store") == EvtSrv_tollan::EvtResult_Done;
        serverModel->block.subscribe(&updater);
        thread = std::thread([this] {
            server->lock();
            while (!stop.load(std::memory_order_acquire)) server->receiveEvent(5);
            server->unlock();
        });
        client->lock();
        clientModel = std::make_unique<BlockModel>(client.get(), &spec);
        sender = std::make_unique<EvtSrv_tollan::EventPort>(client.get());
        ok = ok && clientModel->startAsClient("bench-served-root") == ModelResult_Done &&
             sender->connect("bench-store", "bench-sender") == EvtSrv_tollan::EvtResult_Done;
    }
    ~ServedRootThreadSetup() {
        sender.reset();
        clientModel.reset();
        client->unlock();
        client.reset();
        stop.store(true, std::memory_order_release);
        server->exitSelect();
        thread.join();
        serverModel->block.unsubscribe(&updater);
        store.reset();
        serverModel.reset();
        server.reset();
    }
    FlatSpec spec;
    SeenUpdater updater;
    std::unique_ptr<EventPortManager> server, client;
    std::unique_ptr<BlockModel> serverModel, clientModel;
    std::unique_ptr<StorePort> store;
    std::unique_ptr<EvtSrv_tollan::EventPort> sender;
    std::thread thread;
    std::atomic<bool> stop{false};
    bool ok = false;
};

} // namespace

static void BM_ParameterSetThroughServedRootOverThread(benchmark::State& state) {
    ServedRootThreadSetup s;
    if (!s.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    // The set event's payload: the part's path, index, force flag and value.
    EvtSrv_tollan::MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
    UINT8 v = 0;
    UINT64 sets = 0;
    ModelBenchClock::duration subject{}, baseline{};
    for (auto _ : state) {
        v = static_cast<UINT8>(v % 127 + 1);
        ++sets;
        auto const t0 = ModelBenchClock::now();
        s.clientModel->block.set(v, 3);
        s.client->flushSendEvent(0); // what the editor's event pump does after a pass
        bool const modelOk = servedRootWaitFor(s.updater.seen, sets);
        auto const t1 = ModelBenchClock::now();
        payload.clear();
        for (UINT32 word : {1u, 0u, 3u, 0u, UINT32(v)}) EvtSrv_tollan::Convertor::encode(payload, word);
        s.sender->sendServerPort(1, &payload, nullptr, EvtSrv_tollan::EvtBehave_CanDelay);
        s.client->flushSendEvent(0);
        bool const plainOk = servedRootWaitFor(s.store->seen, sets);
        auto const t2 = ModelBenchClock::now();
        if (!modelOk || !plainOk) {
            state.SkipWithError(modelOk ? "the plain port never saw a value" : "the served root never saw a value");
            break;
        }
        subject += t1 - t0;
        baseline += t2 - t1;
    }
    state.counters["ratio"] = baseline.count() > 0 ? double(subject.count()) / double(baseline.count()) : 0.0;
    state.counters["set_us"] =
        std::chrono::duration<double, std::micro>(subject).count() / double(std::max<UINT64>(sets, 1));
}
BENCHMARK(BM_ParameterSetThroughServedRootOverThread)->UseRealTime();
