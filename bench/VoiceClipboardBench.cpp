// Reading a voice block of 128 voices (a whole bank as the voice library copies
// it: name and 512 data bytes each) through the validating reader, against the
// simplest handling of the same bytes: one memcpy of them into fresh memory.
// Counter "ratio": reader / memcpy.
#include "BenchCopy.h"
#include "BenchRatio.h"

#include "addons/maineditor/tree/VoiceClipboard.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

using tollan_bench::LoopClock;
using namespace NS_MainEditor_tollan;

namespace {

constexpr int kVoiceClipBenchVoices = 128;
constexpr int kVoiceClipBenchDataBytes = 512;

// Both benchmarks call this, so the copy and the reader handle the same bytes and their times can
// be compared.
QByteArray voiceClipBenchBlock()
{
    VoiceClipboard clip;
    clip.source = 0x5A17C0DE;
    clip.wholeBank = 1;
    for (int number = 0; number < kVoiceClipBenchVoices; ++number) {
        VoiceClipboardRecord record;
        record.bank = 3;
        record.number = UINT32(number);
        // The number adds one to three digits, so names run from 11 to 13 characters and the
        // records differ in length.
        record.name = QByteArray("5:2:Voice ") + QByteArray::number(number);
        // The fill byte is the voice number, 0 to 127, which fits a char whether signed or not.
        record.data = QByteArray(kVoiceClipBenchDataBytes, char(number));
        clip.records.push_back(record);
    }
    return encodeVoiceClipboard(clip);
}

} // namespace

static void BM_VoiceClipMemcpyBaseline(benchmark::State& state)
{
    const QByteArray block = voiceClipBenchBlock();
    const tollan_bench::PlacedBytes placed(block.constData(), std::size_t(block.size()),
                                           tollan_bench::kCopySourceOffset);
    const unsigned char* source = placed.data();
    LoopClock clock;
    for (auto _ : state) {
        // The target is made inside the loop, so its cost counts, as does building the records on
        // the reader's side.
        tollan_bench::FreshTarget copy(std::size_t(block.size()));
        unsigned char* target = copy.data();
        // Letting both pointers escape, together with the clobber after the copy, keeps the
        // compiler from dropping a memcpy whose result nobody reads.
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(target);
        std::memcpy(target, source, std::size_t(block.size()));
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "voiceclip_memcpy", clock);
    state.SetBytesProcessed(state.iterations() * block.size());
}
BENCHMARK(BM_VoiceClipMemcpyBaseline);

static void BM_VoiceClipRead128(benchmark::State& state)
{
    const QByteArray block = voiceClipBenchBlock();
    LoopClock clock;
    for (auto _ : state) {
        // A new clip for each pass makes the reader start from empty records, and freeing them is
        // timed too.
        VoiceClipboard clip;
        if (readVoiceClipboard(block, clip) != VoiceClipboardError::None ||
            clip.records.size() != std::size_t(kVoiceClipBenchVoices)) {
            // SkipWithError does not leave the loop by itself, so the break is needed.
            state.SkipWithError("the block was refused");
            break;
        }
        benchmark::DoNotOptimize(clip.records.data());
    }
    // The key must match the one the baseline recorded under; the baseline is registered first and
    // so runs first by default.
    tollan_bench::setRatio(state, "voiceclip_memcpy", clock);
    state.SetBytesProcessed(state.iterations() * block.size());
}
BENCHMARK(BM_VoiceClipRead128);
