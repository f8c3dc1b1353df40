// MemoryHolder encode and decode of a 996-byte payload, against memcpy of the same bytes.
#include "services/events/Convertor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace EvtSrv_tollan;

static void BM_MemcpyBaseline(benchmark::State& state) {
    std::vector<UINT8> src(996, 0x5A), dst(1024);
    for (auto _ : state) {
        std::memcpy(dst.data() + 28, src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        std::memcpy(src.data(), dst.data() + 28, src.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyBaseline);

static void BM_HolderEncodeDecode(benchmark::State& state) {
    UINT32 words[249];
    for (UINT32 i = 0; i < 249; ++i) words[i] = i * 2654435761u;
    MemoryHolder h(996);
    for (auto _ : state) {
        h.clear();
        Convertor::encode(h, words, 249);
        h.rewind();
        Convertor::decode(h, words, 249);
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_HolderEncodeDecode);
