// A 10 MB sample streamed into and out of WAV and AIFF files in 64 KB blocks. The
// image is handed over in the file's own byte order, so the subject swaps nothing;
// the baseline writes the same bytes through the same file layer in one call, and
// reads them in the same blocks, with no format around them. Counter "ratio": subject / baseline.
// A read copies from the file's bytes into the reader's buffer, both placed alike
// for the subject and the baseline (BenchCopy.h).
// Reads are checked against the image after the loop.
#include "BenchCopy.h"
#include "BenchRatio.h"

#include "contents/files/AiffFile.h"
#include "contents/files/File.h"
#include "contents/files/WavFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ContSrv_tollan;
using tollan_bench::LoopClock;

namespace {

constexpr UINT32 ImageSize = 10 * 1024 * 1024;
constexpr UINT32 BlockSize = 64 * 1024;
constexpr UINT16 Channels = 2;
constexpr UINT16 Bits = 16;
constexpr UINT32 Frames = ImageSize / (Channels * Bits / 8);
constexpr char PlainPath[] = "/bench/sample.raw";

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

bool sampleMatchesImage(tollan_bench::PlacedBytes const& out) {
    return out.size() == ImageSize && std::memcmp(out.data(), image().data(), ImageSize) == 0;
}

// The bytes a read copies from, placed as a copy's source: the plain file's
// bytes, or the written sample file's with its sample data on a page, so that
// every read copies between buffers placed alike (see BenchCopy.h).
std::map<std::string, std::unique_ptr<tollan_bench::PlacedBytes>>& placedFiles() {
    static std::map<std::string, std::unique_ptr<tollan_bench::PlacedBytes>> files;
    return files;
}

bool placeFile(char const* path, std::size_t dataOffset, std::vector<UINT8> const& bytes) {
    std::size_t const offset =
        (tollan_bench::kCopyPage - dataOffset % tollan_bench::kCopyPage) % tollan_bench::kCopyPage;
    auto placed = std::make_unique<tollan_bench::PlacedBytes>(bytes.data(), bytes.size(), offset);
    File::remove(path);
    bool const set = File::setFixedFile(path, placed->data(), static_cast<UINT32>(bytes.size()));
    placedFiles()[path] = std::move(placed);
    return set;
}

// The written file again, its sample data (found by its first bytes) on a page.
bool placeWrittenSample(char const* path) {
    std::vector<UINT8> bytes(File::filesize(path));
    {
        File f(path, OpenMode_Read);
        if (f.fread(bytes.data(), 1, static_cast<UINT32>(bytes.size())) != bytes.size()) return false;
    }
    auto const& sample = image();
    auto const found = std::search(bytes.begin(), bytes.end(), sample.begin(), sample.begin() + 64);
    if (found == bytes.end()) return false;
    return placeFile(path, std::size_t(found - bytes.begin()), bytes);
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

template <class SampleFile> UINT32 readSample(char const* path, tollan_bench::PlacedBytes& out) {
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

// One write of the whole image: the file layer sizes the file once.
bool writePlain() {
    File f(PlainPath, OpenMode_Write, true);
    return f.fwrite(image().data(), 1, ImageSize) == ImageSize;
}

UINT32 readPlain(tollan_bench::PlacedBytes& out) {
    File f(PlainPath, OpenMode_Read);
    UINT32 total = 0;
    while (total < ImageSize) {
        UINT32 n = f.fread(out.data() + total, 1, BlockSize);
        if (n == 0) break;
        total += n;
    }
    return total;
}

} // namespace

static void BM_PlainFileWriteBaseline(benchmark::State& state) {
    image();
    LoopClock clock;
    for (auto _ : state)
        if (!writePlain()) state.SkipWithError("write failed");
    tollan_bench::recordBaseline(state, "write", clock);
    File::remove(PlainPath);
    state.SetBytesProcessed(int64_t(state.iterations()) * ImageSize);
}
BENCHMARK(BM_PlainFileWriteBaseline)->Unit(benchmark::kMillisecond);

template <class SampleFile> void benchWrite(benchmark::State& state, char const* path) {
    image();
    LoopClock clock;
    for (auto _ : state)
        if (!writeSample<SampleFile>(path)) state.SkipWithError("write failed");
    tollan_bench::setRatio(state, "write", clock);
    tollan_bench::PlacedBytes out(ImageSize, tollan_bench::kCopyTargetOffset);
    if (readSample<SampleFile>(path, out) != ImageSize || !sampleMatchesImage(out))
        state.SkipWithError("written sample reads back wrong");
    File::remove(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * ImageSize);
}
static void BM_WavWrite(benchmark::State& state) { benchWrite<WavFile>(state, "/bench/sample.wav"); }
BENCHMARK(BM_WavWrite)->Unit(benchmark::kMillisecond);
static void BM_AiffWrite(benchmark::State& state) { benchWrite<AifFile>(state, "/bench/sample.aif"); }
BENCHMARK(BM_AiffWrite)->Unit(benchmark::kMillisecond);

static void BM_PlainFileReadBaseline(benchmark::State& state) {
    if (!placeFile(PlainPath, 0, image())) state.SkipWithError("write failed");
    tollan_bench::PlacedBytes out(ImageSize, tollan_bench::kCopyTargetOffset);
    LoopClock clock;
    for (auto _ : state) {
        if (readPlain(out) != ImageSize) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(out.data());
    }
    tollan_bench::recordBaseline(state, "read", clock);
    if (!sampleMatchesImage(out)) state.SkipWithError("read back wrong");
    File::remove(PlainPath);
    state.SetBytesProcessed(int64_t(state.iterations()) * ImageSize);
}
BENCHMARK(BM_PlainFileReadBaseline)->Unit(benchmark::kMillisecond);

template <class SampleFile> void benchRead(benchmark::State& state, char const* path) {
    if (!writeSample<SampleFile>(path) || !placeWrittenSample(path)) state.SkipWithError("write failed");
    tollan_bench::PlacedBytes out(ImageSize, tollan_bench::kCopyTargetOffset);
    LoopClock clock;
    for (auto _ : state) {
        if (readSample<SampleFile>(path, out) != ImageSize) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(out.data());
    }
    tollan_bench::setRatio(state, "read", clock);
    if (!sampleMatchesImage(out)) state.SkipWithError("read back wrong");
    File::remove(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * ImageSize);
}
static void BM_WavRead(benchmark::State& state) { benchRead<WavFile>(state, "/bench/sample.wav"); }
BENCHMARK(BM_WavRead)->Unit(benchmark::kMillisecond);
static void BM_AiffRead(benchmark::State& state) { benchRead<AifFile>(state, "/bench/sample.aif"); }
BENCHMARK(BM_AiffRead)->Unit(benchmark::kMillisecond);
