// The family-file reader over a large file held in memory (256 normal voices of
// 16 KB, 128 performances of 4 KB and 64 songs of 64 KB: about 8.7 MB): the whole
// directory read, every entry named and placed. Against the simplest form of the
// same walk: the chunk directory, then each entry record's big-endian words and
// padded name and its data record's key, offset and category bytes read with plain
// loads into the same entry elements. The baseline leaves out the content server's
// file naming, which the reader does per entry. Counter "ratio": subject / baseline.
#include "BenchRatio.h"

#include "appservices/reader/tests/FamilyFileBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace ContSrv_tollan;
using tollan_bench::LoopClock;

namespace {

constexpr UINT32 FamilyBenchVoices = 256;
constexpr UINT32 FamilyBenchPerformances = 128;
constexpr UINT32 FamilyBenchSongs = 64;
constexpr UINT32 FamilyBenchEntries = FamilyBenchVoices + FamilyBenchPerformances + FamilyBenchSongs;

familytest::FamilyFile familyBenchFile() {
    familytest::FamilyFile ff;
    std::vector<familytest::FamilyEntry> voices, performances, songs;
    for (UINT32 i = 0; i < FamilyBenchVoices; ++i) {
        UINT32 number = i < 128 ? i : 0x90000u + (i - 128);
        voices.emplace_back("Voice " + std::to_string(i), number, 0x1000 + i,
                            familytest::voiceData(UINT8(1 + i % 16), UINT8(i % 8), 16 * 1024));
    }
    for (UINT32 i = 0; i < FamilyBenchPerformances; ++i) {
        std::vector<UINT8> perf(4 * 1024, 0x22);
        perf[12] = UINT8(i % 16);
        performances.emplace_back("Perf " + std::to_string(i), i, 0x4000 + i, std::move(perf));
    }
    for (UINT32 i = 0; i < FamilyBenchSongs; ++i)
        songs.emplace_back("Song " + std::to_string(i), i, 0x8000 + i, std::vector<UINT8>(64 * 1024, UINT8(i)));
    ff.chunks("NVC", voices);
    ff.chunks("PFM", performances);
    ff.chunks("SNG", songs);
    return ff;
}

UINT32 familyWord(UINT8 const* p) { return UINT32(p[0]) << 24 | UINT32(p[1]) << 16 | UINT32(p[2]) << 8 | p[3]; }

std::string familyPlainName(UINT8 const* field, UINT32 size) {
    UINT32 n = size;
    while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == 0)) --n;
    std::string s(reinterpret_cast<char const*>(field), n);
    for (char& c : s)
        if (c == '/' || c == ':') c = '_';
    return s;
}

// The plain walk: every entry chunk of the directory with its data chunk.
UINT32 familyPlainWalk(std::vector<UINT8> const& file, std::vector<ProjectFile::EntryList>& lists) {
    lists.clear();
    UINT32 total = 0;
    UINT8 const* base = file.data();
    for (UINT32 d = 0; d < 384 / 8; ++d) {
        UINT8 const* record = base + 128 + 8 * d;
        if (record[0] == 0) break;
        if (record[0] != 'E') continue;
        UINT32 entryChunk = familyWord(record + 4);
        UINT32 dataChunk = familyWord(record + 8 + 4); // its data chunk follows in the directory
        UINT32 size = familyWord(base + entryChunk + 4);
        UINT32 count = (size - 32) / 32;
        ProjectFile::EntryList list;
        list.reserve(count);
        UINT8 const* e = base + entryChunk + 32;
        UINT8 const* r = base + dataChunk + 32;
        for (UINT32 i = 0; i < count; ++i, e += 32, r += 32) {
            ProjectFile::EntryElement el;
            std::string name = familyPlainName(e, 16);
            el.contentNumber = familyWord(e + 16);
            el.dataSize = familyWord(e + 20);
            el.reserved = familyWord(e + 28);
            if (familyWord(r) != el.reserved) return 0;
            el.dataOffset = dataChunk + familyWord(r + 8);
            UINT8 const* data = base + el.dataOffset;
            el.contentName = std::to_string(data[12]) + ":" + std::to_string(data[13]) + ":" + name;
            list.push_back(std::move(el));
        }
        total += count;
        lists.push_back(std::move(list));
    }
    return total;
}

} // namespace

static void BM_FamilyPlainWalkBaseline(benchmark::State& state) {
    auto const ff = familyBenchFile();
    std::vector<ProjectFile::EntryList> lists;
    UINT32 found = 0;
    LoopClock clock;
    for (auto _ : state) {
        found = familyPlainWalk(ff.f.b, lists);
        benchmark::DoNotOptimize(lists.data());
    }
    tollan_bench::recordBaseline(state, "plain-walk", clock);
    if (found != FamilyBenchEntries) state.SkipWithError("plain walk found the wrong entries");
    state.counters["file_bytes"] = double(ff.f.b.size());
}
BENCHMARK(BM_FamilyPlainWalkBaseline)->Unit(benchmark::kMicrosecond);

static void BM_FamilyFileRead(benchmark::State& state) {
    contenttest::TempDir dir;
    auto manager = contenttest::makeManager();
    auto server = std::make_unique<familytest::FakeServer>(manager.get(), dir.path());
    familytest::FakeCategories categories;
    auto const ff = familyBenchFile();
    auto image = ff.image();
    size_t entries = 0;
    LoopClock clock;
    for (auto _ : state) {
        _ContSrvResult r = 0;
        image->seek(0, 0);
        NeblaProjectFile reader(image.get(), OpenMode_Read, server.get(), 1, r, &categories);
        if (r != ContSrvResult_Success) state.SkipWithError("reader refused the file");
        entries = 0;
        for (auto const& [type, info] : reader.getChunkMap()) entries += info.entries.size();
        benchmark::DoNotOptimize(entries);
    }
    tollan_bench::setRatio(state, "plain-walk", clock);
    if (entries != FamilyBenchEntries) state.SkipWithError("reader found the wrong entries");
    state.counters["file_bytes"] = double(ff.f.b.size());
    server.reset();
}
BENCHMARK(BM_FamilyFileRead)->Unit(benchmark::kMicrosecond);
