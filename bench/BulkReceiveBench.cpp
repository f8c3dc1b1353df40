// The receive path of a bulk dump, per message: the checks the assistant makes
// (frame, model bytes, device number, checksum), then the dump receiver's table
// search and the block's executer writing into the models. Measured on
//   - a system common block (00 00 00, 52 data bytes; the system holder of 24);
//   - a whole normal voice being edited, 26 messages: the header (found at 1537 of
//     the 1668 headers; it builds a fresh temporary model), 24 data blocks and the
//     footer (found at 1537 of the 1668 footers; it reflects the voice into the
//     live model); two voices of other values by turns, so that each sequence
//     changes the live voice; the figures are per message;
//   - the last drum key (47 48 00) of a running drum sequence;
//   - multi file dumps at the end of the file holder (0C 50 7F, found at 3825 of
//     3828 blocks), collected until a store block: a small one and one of the
//     largest payload, 16383 bytes.
// Baseline in the same run: the time the message takes on the cable, 10 bits a
// byte at 31,250 baud. The counter "wire_ms" is that time per message, in
// milliseconds; the counter "wire_headroom" is how many times faster than the
// cable the path runs (above 1: the editor keeps up with a dump at full speed).
// The checksum over the largest data (16383 bytes) is measured against memcpy of
// as many bytes.
// Counter "ratio": each message path over the wire time of its messages; the
// checksum over the memcpy of as many bytes.
#include "BenchCopy.h"
#include "BenchRatio.h"

#include "bulk/BulkDumpBridge.h"
#include "bulk/BulkExecuterCreator.h"
#include "bulk/BulkReceivers.h"
#include "bulk/BulkTable.h"
#include "bulk/CheckSumCalculator.h"
#include "bulk/Utility.h"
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

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace BDA_tollan;
using Bytes = std::vector<UINT8>;

constexpr double BulkBenchWireSecondsPerByte = 10 / 31250.0;

std::unique_ptr<EvtSrv_tollan::PortEntityManager> bulkBenchDirect(EvtSrv_tollan::EventPortManager& owner) {
    return std::make_unique<EvtSrv_tollan::DirectPortManager>(&owner);
}

std::unique_ptr<EvtSrv_tollan::EventPortManager> bulkBenchManager() {
    static constexpr EvtSrv_tollan::EventPortManager::TransportRow rows[] = {
        {"EVTSRV_STOP_DIRECT", &bulkBenchDirect}};
    EvtSrv_tollan::EventPortManager::Options options;
    options.transports = rows;
    options.transportsCount = 1;
    options.sleep = [](SINT32) {};
    return std::make_unique<EvtSrv_tollan::EventPortManager>(std::move(options));
}

// Keeps what it is given only while asked to; otherwise counts.
class BulkBenchBridge : public BulkDumpBridge {
public:
    UINT32 sendBulkMessage(UINT8 const* message, UINT32 length, DevicePortNum) override {
        if (keep) kept.emplace_back(message, message + length);
        ++sent;
        return 1;
    }
    bool keep = false;
    std::vector<Bytes> kept;
    UINT64 sent = 0;
};

// A bulk dump framed from its layout.
Bytes bulkBenchMessage(UINT8 hi, UINT8 mid, UINT8 lo, Bytes const& data) {
    Bytes m(BulkMsg_Data + data.size());
    UINT8 const head[BulkMsg_Data] = {0xF0,
                                      0x43,
                                      0x00,
                                      0x7F,
                                      0x03,
                                      static_cast<UINT8>((data.size() >> 7) & 0x7F),
                                      static_cast<UINT8>(data.size() & 0x7F),
                                      hi,
                                      mid,
                                      lo};
    std::memcpy(m.data(), head, BulkMsg_Data);
    if (!data.empty()) std::memcpy(m.data() + BulkMsg_Data, data.data(), data.size());
    UINT8 sum = 0;
    CheckSumCalculator().getBulkSumValue(m.data(), static_cast<UINT32>(m.size()), sum);
    m.push_back(sum);
    m.push_back(0xF7);
    return m;
}

// The live models of the editor's size (voices of 73 elements), the job tools,
// and the library's creator, table and receivers over them.
struct BulkBenchRig {
    BulkBenchRig()
        : core(manager.get(), CMA_tollan::CoreModelSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 3}, 1}),
          state(manager.get(), nullptr, StmcSrv_tollan::StateTyp_GeneralVoice), received(16, 0),
          device(nullptr), sendTools(&cmaBridge, &action, &received, &device),
          tools(&core, &sendTools, &state, &action, &group, &received, nullptr, manager.get()),
          creator(manager.get(), &jobs, &tools, &temporary, nullptr), table(&creator, nullptr, &tools),
          dump(&table, &tools, &bridge, nullptr), request(&table, &tools, &bridge, nullptr) {
        core.multi()->initialize(false);
        for (UINT32 p = 0; p < 16; ++p)
            core.voice(p)->initialize(CMA_tollan::VoiceParameterModel::VoiceType_Normal);
        core.arpeggio()->initialize(false, false, false);
        core.system()->initialize(false);
        core.additional()->initialize(false);
        core.system()->system.param8.set(0, CMA_tollan::DeviceIdManagementTool::Index_DeviceNumber, false);
    }
    ~BulkBenchRig() { tools.destroyTemporaryModel(temporary); }
    BulkBenchRig(BulkBenchRig const&) = delete;
    BulkBenchRig& operator=(BulkBenchRig const&) = delete;

    // The assistant's checks, then the dump receiver.
    BDAErr receive(Bytes& m) {
        UINT32 const length = static_cast<UINT32>(m.size());
        if (length < BulkMsg_Frame || m[0] != SysEx_Start || m[1] != SysEx_Maker || m[3] != SysEx_Model1 ||
            m[4] != SysEx_Model2)
            return BDAErrChecker::ERROR_ALL;
        UINT8 number = 0;
        UINT8 const setting = Utility_tollan::getDeviceNumber(tools, &number);
        if (setting == Utility_tollan::DeviceNumber_Off ||
            (setting != Utility_tollan::DeviceNumber_All && setting != (m[2] & 0x0F)))
            return BDAErrChecker::ERROR_ALL;
        if (!checkSum.isCorrectCheckSum(m.data(), length)) return BDAErrChecker::ERROR_ALL;
        return dump.receiveBulkDump(m.data(), length, DevicePort_Editor);
    }
    // The messages that answer a request, as the instrument would send them.
    std::vector<Bytes> answer(UINT8 hi, UINT8 mid, UINT8 lo) {
        Bytes r = {0xF0, 0x43, 0x20, 0x7F, 0x03, hi, mid, lo, 0xF7};
        bridge.keep = true;
        bridge.kept.clear();
        request.receiveBulkRequest(r.data(), static_cast<UINT32>(r.size()), DevicePort_Editor);
        bridge.keep = false;
        return std::move(bridge.kept);
    }

    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = bulkBenchManager();
    CMA_tollan::TemporaryCoreModel core;
    CMA_tollan::SendMessageBridge cmaBridge;
    CMA_tollan::ActionStateManagementTool action;
    CMA_tollan::GroupIdManagementTool group;
    CMA_tollan::GeneralStateManagementTool state;
    CMA_tollan::RecevedMidiCtrlManagementTool received;
    CMA_tollan::DeviceIdManagementTool device;
    CMA_tollan::SendMessageTools sendTools;
    CMA_tollan::JobTools tools;
    std::vector<CMA_tollan::JobReceiver*> jobs;
    CMA_tollan::TemporaryCoreModel* temporary = nullptr;
    CheckSumCalculator checkSum;
    BulkExecuterCreator creator;
    BulkTable table;
    BulkBenchBridge bridge;
    BulkDumpReceiver dump;
    BulkRequestReceiver request;
};

void bulkBenchCounters(benchmark::State& state, std::vector<Bytes> const& messages) {
    double bytes = 0;
    for (Bytes const& m : messages)
        bytes += static_cast<double>(m.size());
    double const wireSeconds = bytes * BulkBenchWireSecondsPerByte;
    double const perMessage = wireSeconds / static_cast<double>(messages.size());
    state.counters["wire_ms"] = perMessage * 1e3;
    state.counters["wire_headroom"] =
        benchmark::Counter(wireSeconds, benchmark::Counter::kIsIterationInvariantRate);
    // Time over the wire's time for the same messages.
    state.counters["ratio"] = benchmark::Counter(
        wireSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<SINT64>(state.iterations() * messages.size()));
    state.SetBytesProcessed(static_cast<SINT64>(state.iterations() * bytes));
}

Bytes bulkBenchData(std::size_t size, UINT8 seed) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<UINT8>((i * 31 + seed) & 0x7F);
    return data;
}

// A multi file dump's payload: no name, a data file of the given packed size.
Bytes bulkBenchFileDump(UINT32 packed) {
    Bytes payload = {0x00, 0x00, static_cast<UINT8>((packed >> 7) & 0x7F), static_cast<UINT8>(packed & 0x7F)};
    Bytes const data = bulkBenchData(packed, 5);
    payload.insert(payload.end(), data.begin(), data.end());
    return bulkBenchMessage(0x0C, 0x50, 0x7F, payload);
}

} // namespace

static void BM_BulkReceiveSystemCommon(benchmark::State& state) {
    BulkBenchRig rig;
    std::vector<Bytes> messages = rig.answer(0x00, 0x00, 0x00);
    if (messages.size() != 1) {
        state.SkipWithError("the system common block could not be built");
        return;
    }
    UINT64 failed = 0;
    for (auto _ : state)
        failed += BDAErrChecker::isError(rig.receive(messages[0]));
    if (failed) state.SkipWithError("a system block was refused");
    bulkBenchCounters(state, messages);
}
BENCHMARK(BM_BulkReceiveSystemCommon);

static void BM_BulkReceiveVoiceSequence(benchmark::State& state) {
    BulkBenchRig rig;
    std::vector<Bytes> messages = rig.answer(0x0E, 0x0F, 0x00);
    if (messages.size() != 26) {
        state.SkipWithError("the voice sequence could not be built");
        return;
    }
    // Two voices by turns, the live one's and one with other values, so that
    // every iteration's blocks change what the last one left.
    std::vector<Bytes> other = messages;
    for (std::size_t i = 1; i + 1 < other.size(); ++i) {
        Bytes& m = other[i];
        for (std::size_t k = 10; k < m.size() - 2 && k < 14; ++k)
            m[k] = static_cast<UINT8>('A' + k);
        m = bulkBenchMessage(m[7], m[8], m[9], Bytes(m.begin() + 10, m.end() - 2));
    }
    std::vector<Bytes>* const voices[2] = {&other, &messages};
    UINT64 failed = 0;
    std::size_t turn = 0;
    for (auto _ : state) {
        for (Bytes& m : *voices[turn])
            failed += BDAErrChecker::isError(rig.receive(m));
        turn ^= 1;
    }
    if (failed) state.SkipWithError("a message of the sequence was refused");
    bulkBenchCounters(state, messages);
}
BENCHMARK(BM_BulkReceiveVoiceSequence);

static void BM_BulkReceiveLastDrumKey(benchmark::State& state) {
    BulkBenchRig rig;
    rig.core.voice(0)->initialize(CMA_tollan::VoiceParameterModel::VoiceType_Drum);
    Bytes header = bulkBenchMessage(0x0E, 0x2F, 0x00, {});
    if (BDAErrChecker::isError(rig.receive(header))) {
        state.SkipWithError("the drum header was refused");
        return;
    }
    std::vector<Bytes> messages = {bulkBenchMessage(0x47, 0x48, 0x00, bulkBenchData(47, 1))};
    UINT64 failed = 0;
    for (auto _ : state)
        failed += BDAErrChecker::isError(rig.receive(messages[0]));
    if (failed) state.SkipWithError("the drum key was refused");
    bulkBenchCounters(state, messages);
}
BENCHMARK(BM_BulkReceiveLastDrumKey);

static void BM_BulkReceiveFileDumpAtTheEnd(benchmark::State& state) {
    BulkBenchRig rig;
    std::vector<Bytes> messages = {bulkBenchFileDump(static_cast<UINT32>(state.range(0)))};
    UINT64 failed = 0;
    // The same content again replaces what was collected: the list stays one long.
    for (auto _ : state)
        failed += BDAErrChecker::isError(rig.receive(messages[0]));
    if (failed) state.SkipWithError("the file dump was refused");
    bulkBenchCounters(state, messages);
}
BENCHMARK(BM_BulkReceiveFileDumpAtTheEnd)->Arg(256)->Arg(BulkMsg_CountMax - 4);

static void BM_MemcpyLargestBaseline(benchmark::State& state) {
    Bytes const data = bulkBenchData(BulkMsg_CountMax, 9);
    tollan_bench::CopyBuffers copy(data.data(), data.size());
    unsigned char* source = copy.source.data();
    unsigned char* target = copy.target.data();
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(target);
        std::memcpy(target, source, data.size());
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "memcpy", benchClock);
    state.SetBytesProcessed(static_cast<SINT64>(state.iterations() * BulkMsg_CountMax));
}
BENCHMARK(BM_MemcpyLargestBaseline);

// The largest data of one message: its checksum against copying as many bytes.
static void BM_CheckSumLargest(benchmark::State& state) {
    Bytes const m = bulkBenchMessage(0x0C, 0x50, 0x00, bulkBenchData(BulkMsg_CountMax, 9));
    CheckSumCalculator const checkSum;
    UINT64 wrong = 0;
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        bool const correct = checkSum.isCorrectCheckSum(m.data(), static_cast<UINT32>(m.size()));
        benchmark::DoNotOptimize(correct);
        wrong += !correct;
    }
    tollan_bench::setRatio(state, "memcpy", benchClock);
    if (wrong) state.SkipWithError("the checksum did not match");
    state.SetBytesProcessed(static_cast<SINT64>(state.iterations() * BulkMsg_CountMax));
}
BENCHMARK(BM_CheckSumLargest);
