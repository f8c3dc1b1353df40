// The 7-in-8 packing of file dumps over the largest payload a message carries
// (16383 bytes): packing content bytes and unpacking packed bytes, each against a
// plain memcpy of as many bytes in the same run (bytes_per_second of the three).
// Counter "ratio": packing or unpacking over the memcpy.
#include "BenchCopy.h"
#include "BenchRatio.h"

#include "bulk/BulkExecuterFile.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using BDA_tollan::BulkExecuterFileDump;

constexpr std::size_t FileDumpBenchBytes = BulkExecuterFileDump::FileDumpSizeMax;

std::vector<UINT8> fileDumpBenchSource() {
    std::vector<UINT8> bytes(FileDumpBenchBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<UINT8>(i * 131 + (i >> 5));
    return bytes;
}

// 16383 packed bytes: 2047 full groups and a last group of seven.
std::vector<UINT8> fileDumpBenchPacked() {
    std::vector<UINT8> bytes(FileDumpBenchBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<UINT8>((i * 29 + 3) & 0x7F);
    return bytes;
}

void BM_MemcpyBaseline(benchmark::State& state) {
    std::vector<UINT8> const bytes = fileDumpBenchSource();
    tollan_bench::CopyBuffers copy(bytes.data(), bytes.size());
    unsigned char* source = copy.source.data();
    unsigned char* target = copy.target.data();
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(target);
        std::memcpy(target, source, bytes.size());
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "memcpy", benchClock);
    state.SetBytesProcessed(static_cast<SINT64>(state.iterations()) * static_cast<SINT64>(bytes.size()));
}
BENCHMARK(BM_MemcpyBaseline);

void BM_FileDumpEncode(benchmark::State& state) {
    std::vector<UINT8> const source = fileDumpBenchSource();
    std::vector<UINT8> packed;
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        bool const ok = BulkExecuterFileDump::encode(source, &packed);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(packed.data());
    }
    tollan_bench::setRatio(state, "memcpy", benchClock);
    if (packed.size() != BulkExecuterFileDump::packedSize(static_cast<UINT32>(source.size())))
        state.SkipWithError("packed size differs");
    state.SetBytesProcessed(static_cast<SINT64>(state.iterations()) * static_cast<SINT64>(source.size()));
}
BENCHMARK(BM_FileDumpEncode);

void BM_FileDumpDecode(benchmark::State& state) {
    std::vector<UINT8> const packed = fileDumpBenchPacked();
    std::vector<UINT8> target;
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        bool const ok = BulkExecuterFileDump::decode(packed, &target);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(target.data());
    }
    tollan_bench::setRatio(state, "memcpy", benchClock);
    if (target.size() != packed.size() - (packed.size() + 7) / 8) state.SkipWithError("unpacked size differs");
    state.SetBytesProcessed(static_cast<SINT64>(state.iterations()) * static_cast<SINT64>(packed.size()));
}
BENCHMARK(BM_FileDumpDecode);

} // namespace
