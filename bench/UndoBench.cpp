// Undo of a 136-entry record (read the entries, keep the values they replace as the
// redo record, write them, look up their names) against the 136 plain writes of
// the same values. Offline, so neither sends anything.
// Counter "ratio": the undo over the plain writes.
#include "BenchRatio.h"

#include "BenchApplication.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/memapi/ParamInfo.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QString>

#include <array>
#include <vector>

namespace {

// Collection stops at this count, both benchmarks refuse to run with another, and both report it
// as items per iteration, so their item rates compare like with like.
constexpr int kUndoBenchEntries = 136;
constexpr short kUndoBenchMultiPartBlock = 47;

struct UndoBenchEntry {
    short block;
    short parameter;
    short part;
    std::array<int, 2> values;
};

// Entries and records are parallel: records[i] holds values[i] of every entry in entry order, so
// one index picks the same values for a plain write and for an undo.
struct UndoBenchSetup {
    VornIMemAPI_tollan* object = nullptr;
    std::vector<UndoBenchEntry> entries;
    // The two records: every entry at its first value, and at its second.
    std::array<QByteArray, 2> records;
};

// Built once: the object and 136 named multi-part parameters with two values each.
UndoBenchSetup& undoBench() {
    // The lambda runs on the first call only; both benchmarks then share the object and whatever
    // values the last one left in it.
    static UndoBenchSetup setup = [] {
        tollan_bench::benchApplication();
        UndoBenchSetup s;
        s.object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        if (s.object->companion()) s.object->companion()->stopThreads();
        // Both loop conditions test the count, so reaching it in the middle of a part ends both
        // loops. If part 0 gave 100 usable parameters, part 1 would supply the other 36.
        for (short part = 0; part < 16 && int(s.entries.size()) < kUndoBenchEntries; ++part) {
            for (short parameter = 0; parameter < 128 && int(s.entries.size()) < kUndoBenchEntries; ++parameter) {
                QString text;
                bool valid = false;
                s.object->MAPI_getParamName(kUndoBenchMultiPartBlock, parameter, part, text, &valid);
                SINT32 result = 0;
                int const low = s.object->MAPI_getIndParamMin(kUndoBenchMultiPartBlock, parameter, part, &result);
                int const high = s.object->MAPI_getIndParamMax(kUndoBenchMultiPartBlock, parameter, part, nullptr);
                // Two different values are needed, and low + 1 must stay within the range: a range
                // of 0 to 0 is skipped, 0 to 1 gives the values 0 and 1.
                if (!valid || result != S_OK || high <= low) continue;
                s.entries.push_back({kUndoBenchMultiPartBlock, parameter, part, {low, low + 1}});
            }
        }
        for (int which = 0; which < 2; ++which) {
            QDataStream out(&s.records[std::size_t(which)], QIODevice::WriteOnly);
            for (const UndoBenchEntry& e : s.entries) {
                TParamInfo info;
                info.block = e.block;
                info.channel = e.part;
                info.parameter = e.parameter;
                info.value = e.values[std::size_t(which)];
                // Nothing else uses this object: the entry reaches the stream through its
                // construction or destruction, so at the latest when this pass of the loop ends.
                TParamInfoWriter const written(info, &out);
            }
        }
        return s;
    }();
    return setup;
}

void BM_PlainWrites136(benchmark::State& state) {
    UndoBenchSetup& s = undoBench();
    if (int(s.entries.size()) != kUndoBenchEntries) {
        state.SkipWithError("fewer than 136 named multi-part parameters");
        return;
    }
    std::size_t which = 0;
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        // Goes 1, 0, 1 and so on, so no iteration writes the values of the one before it.
        which ^= 1;
        for (const UndoBenchEntry& e : s.entries)
            s.object->MAPI_setIndParam(e.block, e.parameter, e.part, e.values[which],
                                       s.object->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
    }
    // The undo benchmark names the same key for its ratio, so this one is registered ahead of it.
    tollan_bench::recordBaseline(state, "plain", benchClock);
    state.SetItemsProcessed(int64_t(state.iterations()) * kUndoBenchEntries);
}
BENCHMARK(BM_PlainWrites136);

void BM_Undo136EntryRecord(benchmark::State& state) {
    UndoBenchSetup& s = undoBench();
    if (int(s.entries.size()) != kUndoBenchEntries) {
        state.SkipWithError("fewer than 136 named multi-part parameters");
        return;
    }
    std::size_t which = 0;
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        which ^= 1;
        // Pushing the record is set-up: out of both clocks.
        state.PauseTiming();
        benchClock.pause();
        auto* record = new QBuffer;
        // The buffer gets its own copy of the bytes, so reading or changing it leaves the shared
        // record intact for later iterations.
        record->setData(s.records[which]);
        s.object->MAPI_pushUndoObject(record);
        benchClock.resume();
        state.ResumeTiming();
        // From the second iteration on, the previous undo has left the other record's values in
        // place, so all 136 entries change again.
        benchmark::DoNotOptimize(s.object->MAPI_performUndoRedo(true));
    }
    tollan_bench::setRatio(state, "plain", benchClock);
    state.SetItemsProcessed(int64_t(state.iterations()) * kUndoBenchEntries);
    // Drops what the pushes and undos left in the buffers of the shared object, after the
    // measurement.
    s.object->MAPI_flushUndoBuffers();
}
BENCHMARK(BM_Undo136EntryRecord);

} // namespace
