// The whole-memory bulk transmission without its pauses: requestAllBulk, then the
// 2609 transmitAllBulk calls, each submitting its request to the bulk-dump
// assistant, which classifies it, checks its address with the job tools, asks the
// work area for the load/save flag, publishes its transmitting message and has the
// request receiver answer it from the content server through a counting bridge.
// The content server runs over an empty user folder (every file answers with an
// empty payload), so the figure is the bulk library's own cost per request. The
// 30 ms pause after each request is injected as a function that returns at once.
// Baseline in the same run: building the 2609 request arrays alone. The counter
// "messages" is what reached the bridge per sequence.
// Counter "ratio": the sequence over the request arrays alone.
#include "BenchRatio.h"

#include "bulk/BulkDumpAssistant.h"
#include "bulk/BulkDumpBridge.h"
#include "bulk/JobBulkBDA.h"
#include "contents/interface/tests/ContentTestSupport.h"
#include "contents/server/Server.h"
#include "contents/server/Work.h"
#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"
#include "services/statemachine/StateTypes.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace BDA_tollan;

std::unique_ptr<EvtSrv_tollan::PortEntityManager> bulkJobBenchDirect(EvtSrv_tollan::EventPortManager& owner) {
    return std::make_unique<EvtSrv_tollan::DirectPortManager>(&owner);
}

std::unique_ptr<EvtSrv_tollan::EventPortManager> bulkJobBenchManager() {
    static constexpr EvtSrv_tollan::EventPortManager::TransportRow rows[] = {
        {"EVTSRV_STOP_DIRECT", &bulkJobBenchDirect}};
    EvtSrv_tollan::EventPortManager::Options options;
    options.transports = rows;
    options.transportsCount = 1;
    options.sleep = [](SINT32) {};
    return std::make_unique<EvtSrv_tollan::EventPortManager>(std::move(options));
}

class BulkJobBenchBridge : public BulkDumpBridge {
public:
    explicit BulkJobBenchBridge(BulkDumpAssistant* assistant) : BulkDumpBridge(assistant) {}
    UINT32 sendBulkMessage(UINT8 const*, UINT32, DevicePortNum) override {
        ++sent;
        return 1;
    }
    UINT64 sent = 0;
};

// The live models of the editor's size, a content server and work area over a
// temporary folder, the job tools, and the bulk-dump assistant with its bridge.
struct BulkJobBenchRig {
    BulkJobBenchRig()
        : core(manager.get(), CMA_tollan::CoreModelSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 3}, 1}),
          state(manager.get(), nullptr, StmcSrv_tollan::StateTyp_GeneralVoice), received(16, 0),
          device(nullptr), sendTools(&cmaBridge, &action, &received, &device) {
        std::string const preset = dir / "preset";
        std::string const user = dir / "user";
        std::filesystem::create_directories(preset + "/contents/voice");
        for (char const* sub : {"template", "voice", "waveform", "arpeggio", "pattern", "song", "backup"})
            std::filesystem::create_directories(user + "/contents/current/" + sub);
        server = std::make_unique<ContSrv_tollan::Server>(manager.get(), 128, 2, 4, 3, 8, 4, 4,
                                                          preset.c_str(), user.c_str(), true);
        work = std::make_unique<ContSrv_tollan::Work>(manager.get(), ContSrv_tollan::cmsName);
        tools = std::make_unique<CMA_tollan::JobTools>(&core, &sendTools, &state, &action, &group, &received,
                                                       work.get(), manager.get());
        core.multi()->initialize(false);
        for (UINT32 p = 0; p < 16; ++p)
            core.voice(p)->initialize(CMA_tollan::VoiceParameterModel::VoiceType_Normal);
        core.arpeggio()->initialize(false, false, false);
        core.system()->initialize(false);
        core.additional()->initialize(false);
        assistant = std::make_unique<BulkDumpAssistant>(manager.get(), &jobs, &bulkReceivers, tools.get(),
                                                        work.get(), true);
        bridge = std::make_unique<BulkJobBenchBridge>(assistant.get());
        assistant->allJob()->setSleeper([] { return true; });
    }
    ~BulkJobBenchRig() {
        bridge.reset();
        assistant.reset();
        tools.reset();
        work.reset();
        server.reset();
    }
    BulkJobBenchRig(BulkJobBenchRig const&) = delete;
    BulkJobBenchRig& operator=(BulkJobBenchRig const&) = delete;

    contenttest::TempDir dir;
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = bulkJobBenchManager();
    CMA_tollan::TemporaryCoreModel core;
    CMA_tollan::SendMessageBridge cmaBridge;
    CMA_tollan::ActionStateManagementTool action;
    CMA_tollan::GroupIdManagementTool group;
    CMA_tollan::GeneralStateManagementTool state;
    CMA_tollan::RecevedMidiCtrlManagementTool received;
    CMA_tollan::DeviceIdManagementTool device;
    CMA_tollan::SendMessageTools sendTools;
    std::unique_ptr<ContSrv_tollan::Server> server;
    std::unique_ptr<ContSrv_tollan::Work> work;
    std::unique_ptr<CMA_tollan::JobTools> tools;
    std::vector<CMA_tollan::JobReceiver*> jobs;
    std::vector<CMA_tollan::JobReceiver*> bulkReceivers;
    std::unique_ptr<BulkDumpAssistant> assistant;
    std::unique_ptr<BulkJobBenchBridge> bridge;
};

} // namespace

static void BM_AllBulkRequestArraysBaseline(benchmark::State& state) {
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        std::vector<BulkRequest> requests;
        JobAllBulkBDA::buildAllBulkRequests(requests);
        benchmark::DoNotOptimize(requests.data());
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "arrays", benchClock);
    state.SetItemsProcessed(static_cast<SINT64>(state.iterations() * JobAllBulkBDA::RequestSum));
}
BENCHMARK(BM_AllBulkRequestArraysBaseline)->Unit(benchmark::kMillisecond);

static void BM_AllBulkSequenceWithoutPauses(benchmark::State& state) {
    BulkJobBenchRig rig;
    JobAllBulkBDA& job = *rig.assistant->allJob();
    UINT64 const before = rig.bridge->sent;
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        if (job.requestAllBulk() != 1) {
            state.SkipWithError("the transmission did not start");
            return;
        }
        for (UINT32 i = 0; i < JobAllBulkBDA::RequestSum; ++i)
            job.transmitAllBulk();
        if (job.isRunning()) {
            state.SkipWithError("the transmission did not end");
            return;
        }
    }
    tollan_bench::setRatio(state, "arrays", benchClock);
    state.counters["messages"] = benchmark::Counter(static_cast<double>(rig.bridge->sent - before),
                                                    benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(static_cast<SINT64>(state.iterations() * JobAllBulkBDA::RequestSum));
}
BENCHMARK(BM_AllBulkSequenceWithoutPauses)->Unit(benchmark::kMillisecond);
