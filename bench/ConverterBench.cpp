// The content converter over a full multi of the family (1,483 source bytes, 16
// parts, two audio parts) into this instrument's multi content. Against the
// simplest form of a converter of the same sizes: every byte of the converted
// content taken from a source byte through a fixed table and range-clamped, into a
// fresh buffer. Counter "ratio": subject / baseline.
#include "BenchRatio.h"

#include "appservices/converter/ContentConverter.h"
#include "contents/files/Data.h"
#include "services/testsupport/InProcessManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using ContSrv_tollan::ContentConverter;
using ContSrv_tollan::Data;
using tollan_bench::LoopClock;

namespace {

std::vector<UINT8> converterBenchMulti() {
    std::vector<UINT8> source(ContentConverter::SourceSize_Multi);
    for (UINT32 i = 0; i < source.size(); ++i) source[i] = UINT8((i * 37) % 100);
    return source;
}

struct ConverterBenchHost {
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = tollan_test::makeInProcessManager("converter-bench");
    ContentConverter converter{manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3}};
};

// Converts once; the size of the converted content, 0 on failure.
UINT32 converterBenchOnce(ContentConverter& converter, std::vector<UINT8> const& bytes) {
    Data in(ContSrv_tollan::OpenMode_ReadWrite, UINT32(bytes.size()));
    std::memcpy(in.getPointer(), bytes.data(), bytes.size());
    Data out(ContSrv_tollan::OpenMode_Write, 0);
    if (converter.convertMulti(in, out) != ContSrv_tollan::ContSrvResult_Success) return 0;
    return out.getSize();
}

} // namespace

static void BM_TableRemapBaseline(benchmark::State& state) {
    auto const source = converterBenchMulti();
    UINT32 outSize = 0;
    {
        ConverterBenchHost host;
        outSize = converterBenchOnce(host.converter, source);
    }
    if (outSize == 0) state.SkipWithError("the converter refused the multi");
    std::vector<UINT32> from(outSize);
    for (UINT32 i = 0; i < outSize; ++i) from[i] = (i * 7919u) % UINT32(source.size());
    LoopClock clock;
    for (auto _ : state) {
        std::vector<UINT8> in(source);
        std::vector<UINT8> out(outSize);
        for (UINT32 i = 0; i < outSize; ++i) out[i] = std::min<UINT8>(in[from[i]], 127);
        benchmark::DoNotOptimize(out.data());
    }
    tollan_bench::recordBaseline(state, "table-remap", clock);
    state.counters["converted_bytes"] = outSize;
}
BENCHMARK(BM_TableRemapBaseline);

static void BM_ConvertFullMulti(benchmark::State& state) {
    auto const source = converterBenchMulti();
    ConverterBenchHost host;
    if (!host.converter.isReady()) state.SkipWithError("converter not ready");
    UINT32 outSize = 0;
    LoopClock clock;
    for (auto _ : state) {
        outSize = converterBenchOnce(host.converter, source);
        benchmark::DoNotOptimize(outSize);
    }
    tollan_bench::setRatio(state, "table-remap", clock);
    if (outSize == 0) state.SkipWithError("the converter refused the multi");
    state.counters["converted_bytes"] = outSize;
}
BENCHMARK(BM_ConvertFullMulti);
