// The voice and multi jobs against the bare writes of what they load. Each job
// runs on the live core model (cross-parameter rules attached, the six send-side
// updater sets subscribed, a bridge that only counts) over a real content server
// in a temporary folder:
//   - a voice reflect (event 17) of a stored normal voice of 8 elements and of a
//     stored drum voice of 73 keys into part 0, voice state;
//   - a multi reflect (event 16): the multi and the voices of its 16 parts, 17
//     content loads, multi state.
// Baselines in the same run, on the same blocks of the same live model, with the
// images the job left there (captured after one untimed run):
//   - "RawImageWritesBaseline": every block the job writes, its memory image
//     written back with setMemoryImage (forced, as the job's reader does), the send
//     side unsubscribed. The rules stay on here, while the job's readers switch the
//     effect-type initialise and the element corrections off around each block, so
//     the job may come out below this baseline;
//   - "ImageWritesWithSendSide": the same writes with the send side still
//     subscribed (each forced value reaches its updater outside any bulk status).
// The counters "tg" and "messages" are per iteration: what reached the bridge.
// Set-up (content server, stored contents, models) happens outside the timed loop.
// Counter "ratio": each run over its group's raw image writes (wall time).
#include "BenchRatio.h"

#include "contents/files/ContTypes.h"
#include "contents/interface/tests/ContentTestSupport.h"
#include "contents/server/Server.h"
#include "contents/server/Work.h"
#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/CoreModelServer.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/convert/SendUpdaterSets.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/jobs/MultiJobs.h"
#include "instrument/jobs/VoiceJobs.h"
#include "instrument/message/SysExMessageBuffer.h"
#include "instrument/message/UpdaterAssistant.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/Convertor.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"
#include "services/events/MemoryHolder.h"
#include "services/model/ModelDefs.h"
#include "services/statemachine/StateTypes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace CMA_tollan;

namespace {

namespace cs = ContSrv_tollan;
using Bytes = std::vector<UINT8>;

// The editor's dimensions with voices of 73 elements (the keys of a drum voice).
CoreModelSpec jobBenchSpec() {
    return CoreModelSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 3}, 1};
}

constexpr UINT32 jobBenchNumberOfElement = 22; // voice common 8-bit
constexpr UINT32 jobBenchNormalVoice = (63u << 16) | (8u << 8) | 5u;
constexpr UINT32 jobBenchDrumVoice = (63u << 16) | (40u << 8) | 6u; // a drum bank
constexpr UINT32 jobBenchPartVoiceLsb = 9;                          // the multi's part voices: 63/9/part
constexpr UINT32 jobBenchMultiNumber = 3;

std::unique_ptr<EvtSrv_tollan::PortEntityManager> jobBenchDirect(EvtSrv_tollan::EventPortManager& owner) {
    return std::make_unique<EvtSrv_tollan::DirectPortManager>(&owner);
}

// Direct ports only, and a manager that never sleeps.
std::unique_ptr<EvtSrv_tollan::EventPortManager> jobBenchManager() {
    static constexpr EvtSrv_tollan::EventPortManager::TransportRow rows[] = {{"EVTSRV_STOP_DIRECT", &jobBenchDirect}};
    EvtSrv_tollan::EventPortManager::Options options;
    options.transports = rows;
    options.transportsCount = 1;
    options.sleep = [](SINT32) {};
    return std::make_unique<EvtSrv_tollan::EventPortManager>(std::move(options));
}

class JobBenchBridge : public SendMessageBridge {
public:
    void sendTgCommand(UINT32, const unsigned char*) override { ++records; }
    void sendMIDIChannelMessage(EvtSrv_tollan::MemoryHolder&, UINT32) override { ++messages; }
    void sendMIDICommonMessage(EvtSrv_tollan::MemoryHolder&) override { ++messages; }
    UINT64 records = 0;
    UINT64 messages = 0;
};

// A real content server that answers the configuration rewrite itself: the
// temporary folder does not need it.
class JobBenchServer : public cs::Server {
public:
    JobBenchServer(EvtSrv_tollan::EventPortManager* manager, std::string const& presetRoot,
                   std::string const& userRoot)
        : Server(manager, 128, 2, 4, 3, 8, 4, 4, presetRoot.c_str(), userRoot.c_str(), true) {}
    ~JobBenchServer() override { stopSaveLoadThread(); }

    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event, EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override {
        if (event != cs::EvtTyp_OverwriteConfig) return Server::receiveMain(source, event, payload, reply);
        if (reply) {
            reply->clear();
            EvtSrv_tollan::Convertor::encode(*reply, UINT32{1});
        }
        return 1;
    }
};

template <UINT32 N> void jobBenchSetName(VoiceNameLeaf<N>& leaf, char const* text) {
    char image[N] = {};
    std::strncpy(image, text, N - 1);
    leaf.setToServer(image, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), false);
}

template <UINT32 N> std::string jobBenchName(VoiceNameLeaf<N>& leaf) {
    char text[N + 1] = {};
    leaf.getFromServer(text, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), false);
    return std::string(text);
}

UINT8 jobBenchRead8(ModelParams<UINT8>& block, UINT32 index) {
    UINT8 v = 0;
    block.get(v, index, false);
    return v;
}

std::string jobBenchPartVoiceName(UINT32 part) {
    char text[24];
    std::snprintf(text, sizeof text, "Bench Voice %02u", part);
    return text;
}

// One block of the live model and the image the job left in it.
struct JobBenchImage {
    ModelSrv_tollan::ModelPart* part;
    Bytes bytes;
};

JobBenchImage jobBenchCapture(ModelSrv_tollan::ModelPart& part) {
    UINT32 size = 0;
    void* image = part.createMemoryImage(size, nullptr, ModelSrv_tollan::ModelPartIndex_All);
    JobBenchImage out{&part, Bytes(static_cast<UINT8*>(image), static_cast<UINT8*>(image) + size)};
    ModelSrv_tollan::ModelPart::destroyMemoryImage(image);
    return out;
}

// The live core model, the tools around it, the send side subscribed as the
// controller wires it, and a content server with its work area over a temporary folder.
struct JobBenchRig {
    explicit JobBenchRig(UINT32 generalState) : state(manager.get(), nullptr, generalState) {
        core.initParameterCorrect(&group);
        core.multi()->initialize(false);
        for (UINT32 p = 0; p < 16; ++p)
            core.voice(p)->initialize(0);
        core.arpeggio()->initialize(false, false, false);
        core.system()->initialize(false);
        core.additional()->initialize(false);
        device.update(nullptr, UINT8{0}, DeviceIdManagementTool::Index_DeviceNumber);
        assistant.setSendMessageTools(&sendTools);

        for (char const* sub : {"template", "voice", "waveform", "arpeggio", "pattern", "song", "backup"})
            std::filesystem::create_directories(dir / ("user/contents/current/" + std::string(sub)));
        std::filesystem::create_directories(dir / "preset/contents/voice");
        server = std::make_unique<JobBenchServer>(manager.get(), dir / "preset", dir / "user");
        for (cs::_ContType t : {cs::ContType_Multi, cs::ContType_Master, cs::ContType_Performance,
                                cs::ContType_Arpeggio, cs::ContType_Pattern, cs::ContType_Song})
            ready = server->Interface::removeContent(t, cs::ContentNumber_Void) == 1 && ready;
        work = std::make_unique<cs::Work>(manager.get(), cs::cmsName);
        ready = ready && work->getModel() != nullptr;
        tools = std::make_unique<JobTools>(&core, &sendTools, &state, &action, &group, &received, work.get(),
                                           manager.get());
        sets = std::make_unique<SendUpdaterSets>(&assistant, &sendTools, &sysEx);
        group.setup(GroupId_Edit);
    }
    ~JobBenchRig() {
        sets.reset();
        tools.reset();
        work.reset();
        server.reset();
    }
    JobBenchRig(JobBenchRig const&) = delete;
    JobBenchRig& operator=(JobBenchRig const&) = delete;

    using Temporary = std::unique_ptr<TemporaryCoreModel>;
    Temporary temporary(UINT32 part, bool normal) {
        Temporary t(tools->createTemporaryModel());
        tools->initTemporaryMultiModel(t.get());
        tools->initTemporaryArpeggioModel(t.get());
        tools->initTemporaryVoiceModel(t.get(), part, normal);
        return t;
    }

    bool storeVoice(UINT32 number, bool normal, std::string const& name) {
        Temporary t = temporary(0, normal);
        jobBenchSetName(t->voice(0)->common.name, name.c_str());
        return tools->storeVoiceFromTemporaryModel(t.get(), number, 0) == 1;
    }

    // A multi whose 16 parts select the user voices 63/9/part, each stored.
    bool storeMultiWithVoices() {
        for (UINT32 p = 0; p < 16; ++p)
            if (!storeVoice((63u << 16) | (jobBenchPartVoiceLsb << 8) | p, true, jobBenchPartVoiceName(p)))
                return false;
        cs::_ContentInfo info;
        info.contentNumber = jobBenchMultiNumber;
        info.contentName = "Template";
        cs::_ContSrvResult r = 0;
        server->addContentInformation(cs::ContType_Multi, info, r);
        if (r != 1) return false;
        Temporary t(tools->createTemporaryModel());
        tools->initTemporaryMultiModel(t.get());
        tools->initTemporaryArpeggioModel(t.get());
        jobBenchSetName(t->multi()->common.name, "Bench Multi");
        for (UINT32 p = 0; p < 16; ++p) {
            ModelParams<UINT8>& selection = t->multi()->parts[p].voice;
            selection.set(UINT8{63}, PartVoiceSpecInterface::Index_Msb, false);
            selection.set(static_cast<UINT8>(jobBenchPartVoiceLsb), PartVoiceSpecInterface::Index_Lsb, false);
            selection.set(static_cast<UINT8>(p), PartVoiceSpecInterface::Index_Program, false);
        }
        return tools->storeMultiFromTemporaryModel(t.get(), cs::ContType_Multi, jobBenchMultiNumber, 16) == 1;
    }

    UINT32 elementsInUse(UINT32 part) { return jobBenchRead8(core.voice(part)->common.param8, jobBenchNumberOfElement); }

    // The blocks a voice recall writes: in the voice state also the multi's
    // effects, the part EQ and both arpeggio blocks.
    void captureVoice(std::vector<JobBenchImage>& out, UINT32 part, bool voiceState) {
        VoiceParameterModel& v = *core.voice(part);
        out.push_back(jobBenchCapture(v.common));
        out.push_back(jobBenchCapture(v.insertion));
        for (UINT32 e = 0; e < elementsInUse(part); ++e)
            out.push_back(jobBenchCapture(v.elements[e]));
        if (voiceState) {
            out.push_back(jobBenchCapture(core.multi()->reverb));
            out.push_back(jobBenchCapture(core.multi()->chorus));
            out.push_back(jobBenchCapture(core.multi()->parts[part].eq));
            out.push_back(jobBenchCapture(core.arpeggio()->common));
            out.push_back(jobBenchCapture(core.arpeggio()->parts[part]));
        }
        out.push_back(jobBenchCapture(v.audition));
    }

    // The blocks of a multi recall, then each part's voice (multi state).
    void captureMulti(std::vector<JobBenchImage>& out) {
        MultiParameterModel& m = *core.multi();
        for (ModelSrv_tollan::ModelPart* p : {static_cast<ModelSrv_tollan::ModelPart*>(&m.common),
                                              static_cast<ModelSrv_tollan::ModelPart*>(&m.reverb),
                                              static_cast<ModelSrv_tollan::ModelPart*>(&m.chorus),
                                              static_cast<ModelSrv_tollan::ModelPart*>(&m.insertion),
                                              static_cast<ModelSrv_tollan::ModelPart*>(&m.masterEq),
                                              static_cast<ModelSrv_tollan::ModelPart*>(&m.masterEffect)})
            out.push_back(jobBenchCapture(*p));
        for (UINT32 p = 0; p < 16; ++p)
            out.push_back(jobBenchCapture(m.parts[p]));
        for (UINT32 a = 0; a < 2; ++a)
            out.push_back(jobBenchCapture(m.audioInputParts[a]));
        out.push_back(jobBenchCapture(core.arpeggio()->common));
        for (UINT32 p = 0; p < 16; ++p)
            out.push_back(jobBenchCapture(core.arpeggio()->parts[p]));
        for (UINT32 p = 0; p < 16; ++p)
            captureVoice(out, p, false);
    }

    contenttest::TempDir dir;
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = jobBenchManager();
    CoreModelServer core{manager.get(), jobBenchSpec()};
    GroupIdManagementTool group;
    ActionStateManagementTool action;
    DeviceIdManagementTool device{nullptr};
    GeneralStateManagementTool state;
    RecevedMidiCtrlManagementTool received{16, 0};
    JobBenchBridge bridge;
    SendMessageTools sendTools{&bridge, &action, &received, &device};
    UpdaterAssistant assistant{group, action, &device, &state, &core, &bridge};
    SysExMessageBuffer sysEx{sysExHeaderFormatBulkDump, 128};
    std::unique_ptr<JobBenchServer> server;
    std::unique_ptr<cs::Work> work;
    std::unique_ptr<JobTools> tools;
    std::unique_ptr<SendUpdaterSets> sets;
    bool ready = true;
};

std::unique_ptr<EvtSrv_tollan::MemoryHolder> jobBenchVoiceRequest(UINT32 number) {
    auto in = std::make_unique<EvtSrv_tollan::MemoryHolder>(JobEventHolderSize);
    jobpayload::writeU32(*in, number);
    jobpayload::writeU32(*in, 0); // part
    jobpayload::writeU8(*in, 1);  // full reflect
    in->rewind();
    return in;
}

std::unique_ptr<EvtSrv_tollan::MemoryHolder> jobBenchMultiRequest() {
    auto in = std::make_unique<EvtSrv_tollan::MemoryHolder>(JobEventHolderSize);
    jobpayload::writeU32(*in, static_cast<UINT32>(cs::ContType_Multi));
    jobpayload::writeU32(*in, jobBenchMultiNumber);
    jobpayload::writeU8(*in, 1);
    in->rewind();
    return in;
}

void jobBenchCounters(benchmark::State& state, JobBenchBridge const& bridge, UINT64 recordsBefore,
                      UINT64 messagesBefore) {
    state.counters["tg"] =
        benchmark::Counter(static_cast<double>(bridge.records - recordsBefore), benchmark::Counter::kAvgIterations);
    state.counters["messages"] = benchmark::Counter(static_cast<double>(bridge.messages - messagesBefore),
                                                    benchmark::Counter::kAvgIterations);
}

enum class JobBenchRun { Job, RawImageWrites, ImageWritesWithSendSide };

// The job may hand work to the content server's thread: wall time, for baseline and job alike.
void jobBenchRatio(benchmark::State& state, JobBenchRun run, char const* group, tollan_bench::LoopClock const& clock) {
    if (run == JobBenchRun::RawImageWrites)
        tollan_bench::recordBaseline(state, group, clock);
    else
        tollan_bench::setRatio(state, group, clock);
}

void jobBenchWriteImages(benchmark::State& state, JobBenchRig& rig, std::vector<JobBenchImage> const& images,
                         JobBenchRun run, char const* group) {
    if (run == JobBenchRun::RawImageWrites) rig.sets->release();
    UINT64 const records = rig.bridge.records;
    UINT64 const messages = rig.bridge.messages;
    UINT64 bytes = 0;
    for (JobBenchImage const& i : images)
        bytes += i.bytes.size();
    tollan_bench::LoopClock clock(tollan_bench::LoopClock::Wall);
    for (auto _ : state) {
        for (JobBenchImage const& i : images)
            i.part->setMemoryImage(i.bytes.data(), static_cast<UINT32>(i.bytes.size()), true,
                                   ModelSrv_tollan::ModelPartIndex_All);
        benchmark::ClobberMemory();
    }
    jobBenchRatio(state, run, group, clock);
    state.counters["blocks"] = static_cast<double>(images.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    jobBenchCounters(state, rig.bridge, records, messages);
}

// A stored voice reflected into part 0 in the voice state.
void jobBenchVoice(benchmark::State& state, bool drum, JobBenchRun run) {
    JobBenchRig rig(StmcSrv_tollan::StateTyp_GeneralVoice);
    UINT32 const number = drum ? jobBenchDrumVoice : jobBenchNormalVoice;
    UINT32 const elements = drum ? 73 : 8;
    char const* const group = drum ? "drum73" : "voice8";
    if (!rig.ready || !rig.storeVoice(number, !drum, "Bench Voice")) {
        state.SkipWithError("the content server or the stored voice could not be set up");
        return;
    }
    VoiceReflect job(rig.tools.get(), EvtTyp_ReflectOfVoice);
    // One untimed run: the voice must be the stored one, read from its file.
    if (job.reflectVoiceFile(number, 0) != 1 || rig.elementsInUse(0) != elements ||
        jobBenchName(rig.core.voice(0)->common.name) != "Bench Voice") {
        state.SkipWithError("the stored voice did not load as stored");
        return;
    }
    auto in = jobBenchVoiceRequest(number);
    if (job.execEvent(in.get(), nullptr) != 1) {
        state.SkipWithError("the voice reflect failed");
        return;
    }
    if (run != JobBenchRun::Job) {
        std::vector<JobBenchImage> images;
        rig.captureVoice(images, 0, true);
        jobBenchWriteImages(state, rig, images, run, group);
        return;
    }
    UINT64 const records = rig.bridge.records;
    UINT64 const messages = rig.bridge.messages;
    UINT64 failed = 0;
    tollan_bench::LoopClock clock(tollan_bench::LoopClock::Wall);
    for (auto _ : state) {
        in->rewind();
        failed += job.execEvent(in.get(), nullptr) != 1;
    }
    jobBenchRatio(state, run, group, clock);
    if (failed) state.SkipWithError("a voice reflect failed");
    jobBenchCounters(state, rig.bridge, records, messages);
}

// A stored multi and its 16 parts' stored voices in the multi state.
void jobBenchMulti(benchmark::State& state, JobBenchRun run) {
    JobBenchRig rig(StmcSrv_tollan::StateTyp_GeneralMulti);
    if (!rig.ready || !rig.storeMultiWithVoices()) {
        state.SkipWithError("the content server or the stored multi could not be set up");
        return;
    }
    MultiReflect job(rig.tools.get(), EvtTyp_ReflectOfMulti);
    job.initConvertUpdater(rig.sets->multiPartVoiceUpdater());
    auto in = jobBenchMultiRequest();
    if (job.execEvent(in.get(), nullptr) != 1 ||
        jobBenchName(rig.core.multi()->common.name) != "Bench Multi") {
        state.SkipWithError("the stored multi did not load");
        return;
    }
    // Every part's voice came from its own file.
    for (UINT32 p = 0; p < 16; ++p) {
        if (jobBenchName(rig.core.voice(p)->common.name) != jobBenchPartVoiceName(p) || rig.elementsInUse(p) != 8) {
            state.SkipWithError("a part's stored voice did not load");
            return;
        }
    }
    if (run != JobBenchRun::Job) {
        std::vector<JobBenchImage> images;
        rig.captureMulti(images);
        jobBenchWriteImages(state, rig, images, run, "multi17");
        return;
    }
    UINT64 const records = rig.bridge.records;
    UINT64 const messages = rig.bridge.messages;
    UINT64 failed = 0;
    tollan_bench::LoopClock clock(tollan_bench::LoopClock::Wall);
    for (auto _ : state) {
        in->rewind();
        failed += job.execEvent(in.get(), nullptr) != 1;
    }
    jobBenchRatio(state, run, "multi17", clock);
    if (failed) state.SkipWithError("a multi reflect failed");
    jobBenchCounters(state, rig.bridge, records, messages);
}

} // namespace

static void BM_Voice8Elements_RawImageWritesBaseline(benchmark::State& state) {
    jobBenchVoice(state, false, JobBenchRun::RawImageWrites);
}
BENCHMARK(BM_Voice8Elements_RawImageWritesBaseline)->Unit(benchmark::kMicrosecond);

static void BM_Voice8Elements_ImageWritesWithSendSide(benchmark::State& state) {
    jobBenchVoice(state, false, JobBenchRun::ImageWritesWithSendSide);
}
BENCHMARK(BM_Voice8Elements_ImageWritesWithSendSide)->Unit(benchmark::kMicrosecond);

static void BM_Voice8Elements_ReflectJob(benchmark::State& state) {
    jobBenchVoice(state, false, JobBenchRun::Job);
}
BENCHMARK(BM_Voice8Elements_ReflectJob)->Unit(benchmark::kMicrosecond);

static void BM_DrumVoice73Keys_RawImageWritesBaseline(benchmark::State& state) {
    jobBenchVoice(state, true, JobBenchRun::RawImageWrites);
}
BENCHMARK(BM_DrumVoice73Keys_RawImageWritesBaseline)->Unit(benchmark::kMicrosecond);

static void BM_DrumVoice73Keys_ImageWritesWithSendSide(benchmark::State& state) {
    jobBenchVoice(state, true, JobBenchRun::ImageWritesWithSendSide);
}
BENCHMARK(BM_DrumVoice73Keys_ImageWritesWithSendSide)->Unit(benchmark::kMicrosecond);

static void BM_DrumVoice73Keys_ReflectJob(benchmark::State& state) {
    jobBenchVoice(state, true, JobBenchRun::Job);
}
BENCHMARK(BM_DrumVoice73Keys_ReflectJob)->Unit(benchmark::kMicrosecond);

static void BM_Multi17Loads_RawImageWritesBaseline(benchmark::State& state) {
    jobBenchMulti(state, JobBenchRun::RawImageWrites);
}
BENCHMARK(BM_Multi17Loads_RawImageWritesBaseline)->Unit(benchmark::kMicrosecond);

static void BM_Multi17Loads_ImageWritesWithSendSide(benchmark::State& state) {
    jobBenchMulti(state, JobBenchRun::ImageWritesWithSendSide);
}
BENCHMARK(BM_Multi17Loads_ImageWritesWithSendSide)->Unit(benchmark::kMicrosecond);

static void BM_Multi17Loads_ReflectJob(benchmark::State& state) {
    jobBenchMulti(state, JobBenchRun::Job);
}
BENCHMARK(BM_Multi17Loads_ReflectJob)->Unit(benchmark::kMicrosecond);
