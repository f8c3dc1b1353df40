// Stream ports over the direct transport: 64 three-byte MIDI records collected and
// flushed in one event to a sink that splits them, and the same records sent one
// event each; both against the simplest form of the same hand-over: the records
// appended to a byte vector and walked, one virtual call per record. The patcher:
// all 16 statuses of one source to one sink group connected and disconnected
// through a server patcher, against the same writes into a plain status matrix.
// Counter "ratio": subject / baseline.
#include "BenchRatio.h"

#include "services/events/EventPortManager.h"
#include "services/stream/Patcher.h"
#include "services/stream/StreamPort.h"
#include "services/testsupport/InProcessManager.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

using namespace StrmSrv_tollan;
using tollan_bench::LoopClock;

namespace {

constexpr UINT32 StreamBenchRecords = 64;
constexpr char StreamBenchSink[] = "Bench_Stream_Snk";

// What the sink does with each record in both forms.
class RecordCounter {
public:
    virtual ~RecordCounter() = default;
    // Virtual so that the baseline pays one virtual call per record, as the sink's receiveEvent
    // does. The length must be at least 1, because the last byte is read at length - 1.
    virtual void receiveRecord(void const* data, UINT32 length) {
        ++records;
        bytes += length;
        // Reading a byte of the record makes both forms touch the delivered data, not just its
        // length.
        last = static_cast<UINT8 const*>(data)[length - 1];
    }
    UINT64 records = 0;
    UINT64 bytes = 0;
    UINT8 last = 0;
};

class CountingSink : public StreamPort {
public:
    // The port is published under its name during construction, so a source can connect by that
    // name as soon as the sink exists.
    CountingSink(EvtSrv_tollan::EventPortManager* m, char const* name) : StreamPort(m) { makePublic(name); }
    // Runs once per record, not once per flush: the checks after the loops expect 64 calls for
    // each iteration.
    void receiveEvent(void* data, UINT32 length) override { counter.receiveRecord(data, length); }
    RecordCounter counter;
};

std::array<std::array<UINT8, 3>, StreamBenchRecords> streamBenchMessages() {
    std::array<std::array<UINT8, 3>, StreamBenchRecords> m{};
    // The low four bits of the status cycle through 0 to 15 while the second byte counts up: i =
    // 17 gives 0x91, 17, 100. With i at most 63, both data bytes stay below 0x80, as MIDI
    // requires.
    for (UINT32 i = 0; i < StreamBenchRecords; ++i) m[i] = {UINT8(0x90 | (i & 15)), UINT8(i), UINT8(100)};
    return m;
}

// Member order matters. The manager must exist before the two ports that take its pointer, and the
// sink must be public before the source connects to it by name. Destruction runs in reverse, so
// both ports go before the manager.
struct StreamWire {
    std::unique_ptr<EvtSrv_tollan::EventPortManager> events = tollan_test::makeInProcessManager("bench");
    CountingSink sink{events.get(), StreamBenchSink};
    StreamPort source{events.get()};
    bool connected = source.connect(StreamBenchSink, "Bench_Stream_Src") == 1;
};

// Length word, data, padding to four bytes: the record layout of a stream payload.
void appendPlainRecord(std::vector<UINT8>& out, void const* data, UINT32 length) {
    size_t at = out.size();
    // Rounding up to a multiple of four turns 3 data bytes into 4, so with the length word a
    // record takes 8 bytes. The new bytes are zeroed, padding included. The pointers below are
    // taken after the resize because it may move the buffer.
    out.resize(at + 4 + ((length + 3) & ~3u), 0);
    std::memcpy(out.data() + at, &length, 4);
    std::memcpy(out.data() + at + 4, data, length);
}

void walkPlainRecords(std::vector<UINT8> const& in, RecordCounter* counter) {
    for (size_t at = 0; at + 4 <= in.size();) {
        UINT32 length;
        std::memcpy(&length, in.data() + at, 4);
        // A length that runs past the end stops the walk before the counter reads outside the
        // vector.
        if (at + 4 + length > in.size()) break;
        counter->receiveRecord(in.data() + at + 4, length);
        // The step must round the length exactly as appendPlainRecord does, or the next length
        // word would be read from the wrong place.
        at += 4 + ((length + 3) & ~3u);
    }
}

} // namespace

static void BM_RecordVectorBaseline(benchmark::State& state) {
    auto const messages = streamBenchMessages();
    RecordCounter counting;
    RecordCounter* counter = &counting;
    // Hides from the optimiser which object the pointer refers to, so receiveRecord stays a real
    // virtual call.
    benchmark::DoNotOptimize(counter);
    std::vector<UINT8> records;
    // Room for 64 records of 8 bytes, 512 in all. Since clear() keeps the capacity, the timed loop
    // does not allocate.
    records.reserve(StreamBenchRecords * 8);
    LoopClock clock;
    for (auto _ : state) {
        records.clear();
        for (auto const& m : messages) appendPlainRecord(records, m.data(), 3);
        walkPlainRecords(records, counter);
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "record-vector", clock);
    if (counting.records != UINT64(state.iterations()) * StreamBenchRecords) state.SkipWithError("records lost");
}
// Benchmarks run in the order of registration, so this baseline comes before the two stream
// benchmarks that name "record-vector" for their ratio.
BENCHMARK(BM_RecordVectorBaseline);

static void BM_StreamCollectAndFlush(benchmark::State& state) {
    auto const messages = streamBenchMessages();
    StreamWire wire;
    // After SkipWithError the timed loop runs no iterations, although the rest of the function is
    // still executed.
    if (!wire.connected) state.SkipWithError("source did not connect");
    LoopClock clock;
    for (auto _ : state) {
        for (auto const& m : messages) wire.source.addData(m.data(), 3);
        wire.source.flushEvent();
    }
    tollan_bench::setRatio(state, "record-vector", clock);
    if (wire.sink.counter.records != UINT64(state.iterations()) * StreamBenchRecords) state.SkipWithError("records lost");
    // Items are records, so the reported rate is records per second, not flushes per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * StreamBenchRecords);
}
BENCHMARK(BM_StreamCollectAndFlush);

static void BM_StreamSendEach(benchmark::State& state) {
    auto const messages = streamBenchMessages();
    StreamWire wire;
    if (!wire.connected) state.SkipWithError("source did not connect");
    LoopClock clock;
    for (auto _ : state)
        for (auto const& m : messages) wire.source.sendData(m.data(), 3);
    tollan_bench::setRatio(state, "record-vector", clock);
    if (wire.sink.counter.records != UINT64(state.iterations()) * StreamBenchRecords) state.SkipWithError("records lost");
    state.SetItemsProcessed(int64_t(state.iterations()) * StreamBenchRecords);
}
BENCHMARK(BM_StreamSendEach);

namespace {

constexpr UINT32 PatchBenchSinkPorts = 16;

std::unique_ptr<Patcher> makeBenchPatcher(EvtSrv_tollan::EventPortManager* m) {
    // Source 10 and sink 28 stand second in their lists, which is why the plain matrix uses index
    // 1 for both.
    std::vector<PatcherPortInfo> sources{{1, 1}, {10, 1}};
    std::vector<PatcherPortInfo> sinks{{11, 1}, {28, PatchBenchSinkPorts}};
    return std::make_unique<Patcher>(m, 0, sources, sinks);
}

} // namespace

namespace {

// [source group][source port][sink group][sink port], as the model holds them; one
// call per status, as the patcher's callers make.
struct PlainStatusMatrix {
    std::vector<UINT8> statuses = std::vector<UINT8>(2 * 1 * 2 * PatchBenchSinkPorts, 0);
    // The source port has only one value and drops out of the index. For g = 1 and h = 1 the
    // offset is 48 + q, the last 16 of the 64 statuses.
    UINT8& at(UINT32 g, UINT32 h, UINT32 q) { return statuses[(g * 2 + h) * PatchBenchSinkPorts + q]; }
};
// Kept out of line so that each status costs a call and the loops cannot be merged into one block
// write.
[[gnu::noinline]] void plainSetStatus(PlainStatusMatrix& m, UINT32 g, UINT32 h, UINT32 q, UINT8 v) { m.at(g, h, q) = v; }
[[gnu::noinline]] bool plainIsConnected(PlainStatusMatrix& m, UINT32 g, UINT32 h, UINT32 q) { return m.at(g, h, q) == 1; }

} // namespace

static void BM_StatusMatrixBaseline(benchmark::State& state) {
    PlainStatusMatrix matrix;
    LoopClock clock;
    for (auto _ : state) {
        UINT32 connected = 0;
        for (UINT32 q = 0; q < PatchBenchSinkPorts; ++q) plainSetStatus(matrix, 1, 1, q, 1);
        for (UINT32 q = 0; q < PatchBenchSinkPorts; ++q) connected += plainIsConnected(matrix, 1, 1, q);
        // Clearing the statuses returns the matrix to its starting state, so each iteration does
        // the same 48 calls: 16 sets, 16 queries and 16 clears.
        for (UINT32 q = 0; q < PatchBenchSinkPorts; ++q) plainSetStatus(matrix, 1, 1, q, 0);
        benchmark::DoNotOptimize(connected);
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "status-matrix", clock);
}
BENCHMARK(BM_StatusMatrixBaseline);

static void BM_PatcherConnectDisconnect(benchmark::State& state) {
    auto events = tollan_test::makeInProcessManager("bench");
    auto patcher = makeBenchPatcher(events.get());
    if (!patcher->getStreamModel()) state.SkipWithError("no stream model");
    LoopClock clock;
    for (auto _ : state) {
        UINT32 connected = 0;
        for (UINT32 q = 0; q < PatchBenchSinkPorts; ++q) patcher->connect(10, 0, 28, q);
        for (UINT32 q = 0; q < PatchBenchSinkPorts; ++q) connected += patcher->isConnected(10, 0, 28, q);
        for (UINT32 q = 0; q < PatchBenchSinkPorts; ++q) patcher->disconnect(10, 0, 28, q);
        // Each of the 16 ports must report its connection before the disconnects, which shows that
        // the connects took effect.
        if (connected != PatchBenchSinkPorts) state.SkipWithError("a status was not set");
        benchmark::DoNotOptimize(connected);
    }
    tollan_bench::setRatio(state, "status-matrix", clock);
    // Checked once after the timing, with port 3 as a sample of the ports disconnected in the last
    // iteration.
    if (patcher->isConnected(10, 0, 28, 3)) state.SkipWithError("a status was not cleared");
}
BENCHMARK(BM_PatcherConnectDisconnect);
