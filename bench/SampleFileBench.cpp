// A 10 MB sample streamed into and out of WAV and AIFF files in 64 KB blocks,
// against memcpy of the same bytes plus a 16-bit byte swap (what a loader does
// with the image of a big-endian file at the least).
#include "contents/files/AiffFile.h"
#include "contents/files/File.h"
#include "contents/files/WavFile.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace ContSrv_tollan;

namespace {

constexpr UINT32 ImageSize = 10 * 1024 * 1024;
constexpr UINT32 BlockSize = 64 * 1024;
constexpr UINT16 Channels = 2;
constexpr UINT16 Bits = 16;
constexpr UINT32 Frames = ImageSize / (Channels * Bits / 8);

std::vector<UINT8> const& image() {
    static std::vector<UINT8> const bytes = [] {
        std::vector<UINT8> b(ImageSize);
        UINT32 seed = 1;
        for (UINT8& v : b) {
            seed = seed * 1103515245u + 12345u;
            v = static_cast<UINT8>(seed >> 16);
        }
        return b;
    }();
    return bytes;
}

template <class SampleFile> bool writeSample(char const* path) {
    SampleFile f(path, OpenMode_Write, 0);
    f.setSampleBlockCount(Channels);
    f.setBitsPerSample(Bits);
    f.setSampleRate(44100);
    f.setCenterNote(60);
    f.setLoopType(GenericWaveFile::LoopType_Forward);
    f.setLoopStartPoint(0);
    f.setLoopEndPoint(Frames - 1);
    f.setSampleLength(Frames);
    f.initImageReadWrite();
    auto const& bytes = image();
    for (UINT32 at = 0; at < ImageSize;) {
        UINT32 size = BlockSize;
        if (f.writeImage(bytes.data() + at, size) != ContSrvResult_Success || size == 0) return false;
        at += size;
    }
    return true;
}

template <class SampleFile> UINT32 readSample(char const* path, std::vector<UINT8>& out) {
    SampleFile f(path, OpenMode_Read, 0);
    f.initImageReadWrite();
    UINT32 total = 0;
    for (;;) {
        UINT32 size = BlockSize;
        if (f.readImage(out.data() + total, size) != ContSrvResult_Success || size == 0) break;
        total += size;
    }
    return total;
}

} // namespace

static void BM_MemcpySwap16Baseline(benchmark::State& state) {
    auto const& bytes = image();
    std::vector<UINT8> copy(ImageSize);
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), ImageSize);
        for (UINT32 i = 0; i + 1 < ImageSize; i += 2) std::swap(copy[i], copy[i + 1]);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ImageSize);
}
BENCHMARK(BM_MemcpySwap16Baseline)->Unit(benchmark::kMillisecond);

template <class SampleFile> void benchWrite(benchmark::State& state, char const* path) {
    image();
    for (auto _ : state)
        if (!writeSample<SampleFile>(path)) state.SkipWithError("write failed");
    File::remove(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * ImageSize);
}
static void BM_WavWrite(benchmark::State& state) { benchWrite<WavFile>(state, "/bench/sample.wav"); }
BENCHMARK(BM_WavWrite)->Unit(benchmark::kMillisecond);
static void BM_AiffWrite(benchmark::State& state) { benchWrite<AifFile>(state, "/bench/sample.aif"); }
BENCHMARK(BM_AiffWrite)->Unit(benchmark::kMillisecond);

template <class SampleFile> void benchRead(benchmark::State& state, char const* path) {
    if (!writeSample<SampleFile>(path)) state.SkipWithError("write failed");
    std::vector<UINT8> out(ImageSize);
    for (auto _ : state) {
        if (readSample<SampleFile>(path, out) != ImageSize) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(out.data());
    }
    File::remove(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * ImageSize);
}
static void BM_WavRead(benchmark::State& state) { benchRead<WavFile>(state, "/bench/sample.wav"); }
BENCHMARK(BM_WavRead)->Unit(benchmark::kMillisecond);
static void BM_AiffRead(benchmark::State& state) { benchRead<AifFile>(state, "/bench/sample.aif"); }
BENCHMARK(BM_AiffRead)->Unit(benchmark::kMillisecond);
