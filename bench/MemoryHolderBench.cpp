// MemoryHolder and 249 words (996 bytes): encode and decode in processor order
// against memcpy into a buffer and back (a writer never swaps), and the decode of a
// holder written in the other byte order against memcpy out of a buffer plus the
// same 32-bit byte swap. Counter "ratio": subject / its baseline.
#include "BenchRatio.h"

#include "services/events/Convertor.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

using namespace EvtSrv_tollan;
using tollan_bench::LoopClock;

namespace {

constexpr UINT32 HolderBenchWords = 249;

std::array<UINT32, HolderBenchWords> holderBenchWords() {
    std::array<UINT32, HolderBenchWords> words{};
    // The multiplication wraps modulo 2^32. As the multiplier is odd, all 249 words differ: word 0
    // is 0, word 1 is 0x9E3779B1. Fixed values let each benchmark rebuild the same array and
    // compare against it.
    for (UINT32 i = 0; i < HolderBenchWords; ++i) words[i] = i * 2654435761u;
    return words;
}

// Records its time under the key "memcpy", the one holderEncodeDecode names in setRatio, so it is
// registered ahead of that benchmark.
void copyBaseline(benchmark::State& state) {
    auto words = holderBenchWords();
    std::vector<UINT8> buffer(HolderBenchWords * 4);
    LoopClock clock;
    for (auto _ : state) {
        std::memcpy(buffer.data(), words.data(), buffer.size());
        // The compiler must assume that words may have changed at this barrier. Without it, the
        // copy back could be dropped as writing bytes that are already there.
        benchmark::ClobberMemory();
        std::memcpy(words.data(), buffer.data(), buffer.size());
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "memcpy", clock);
}

void swapCopyBaseline(benchmark::State& state) {
    auto const expected = holderBenchWords();
    std::vector<UINT8> buffer(HolderBenchWords * 4);
    for (UINT32 i = 0; i < HolderBenchWords; ++i) {
        // Stores the words byte-reversed before the clock starts, so the timed loop pays only for
        // load, swap and store. Word 1, 0x9E3779B1, is stored as 0xB179379E and swapped back in
        // the loop.
        UINT32 v = __builtin_bswap32(expected[i]);
        std::memcpy(buffer.data() + 4 * i, &v, 4);
    }
    std::array<UINT32, HolderBenchWords> words{};
    LoopClock clock;
    for (auto _ : state) {
        for (UINT32 i = 0; i < HolderBenchWords; ++i) {
            UINT32 v;
            // Goes through memcpy because a byte buffer may not be read through a UINT32 pointer
            // under the aliasing rules.
            std::memcpy(&v, buffer.data() + 4 * i, 4);
            words[i] = __builtin_bswap32(v);
        }
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "memcpy-swap", clock);
    if (words != expected) state.SkipWithError("swap baseline wrong");
}

void holderEncodeDecode(benchmark::State& state) {
    auto const expected = holderBenchWords();
    auto words = expected;
    MemoryHolder h(HolderBenchWords * 4);
    LoopClock clock;
    for (auto _ : state) {
        // Each round writes its 996 bytes into an emptied holder instead of adding to the round
        // before.
        h.clear();
        Convertor::encode(h, words.data(), HolderBenchWords);
        // Moves reading back to the first word but keeps the contents; reversedHolderDecode relies
        // on this to decode one encoding many times.
        h.rewind();
        Convertor::decode(h, words.data(), HolderBenchWords);
        benchmark::DoNotOptimize(words.data());
    }
    tollan_bench::setRatio(state, "memcpy", clock);
    if (words != expected) state.SkipWithError("words decode wrong");
}

// The holder of a writer of the other byte order: its bytes are the words swapped.
void reversedHolderDecode(benchmark::State& state) {
    auto const expected = holderBenchWords();
    auto swapped = expected;
    for (UINT32& w : swapped) w = __builtin_bswap32(w);
    MemoryHolder h(MemoryEndianReversed, HolderBenchWords * 4);
    // Encoding does not swap, so the swapped words go in as they are, and decode has to turn them
    // back. This happens once, ahead of the clock, which leaves decoding alone in the timed loop.
    Convertor::encode(h, swapped.data(), HolderBenchWords);
    std::array<UINT32, HolderBenchWords> words{};
    LoopClock clock;
    for (auto _ : state) {
        h.rewind();
        Convertor::decode(h, words.data(), HolderBenchWords);
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
    tollan_bench::setRatio(state, "memcpy-swap", clock);
    // The array started as zeros, so equality shows that decode both filled it and restored the
    // byte order.
    if (words != expected) state.SkipWithError("words decode wrong");
}

} // namespace

// Each baseline is registered before its subject, since benchmarks run in registration order by
// default and the ratio needs the recorded time.
static void BM_MemcpyBaseline(benchmark::State& state) { copyBaseline(state); }
BENCHMARK(BM_MemcpyBaseline);

static void BM_HolderEncodeDecode(benchmark::State& state) { holderEncodeDecode(state); }
BENCHMARK(BM_HolderEncodeDecode);

static void BM_MemcpySwap32Baseline(benchmark::State& state) { swapCopyBaseline(state); }
BENCHMARK(BM_MemcpySwap32Baseline);

static void BM_ReversedHolderDecode(benchmark::State& state) { reversedHolderDecode(state); }
BENCHMARK(BM_ReversedHolderDecode);
