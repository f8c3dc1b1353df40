// Content container of 1,000 contents (about 10 MB) written and read back, against
// memcpy of the same bytes into a buffer kept from one copy to the next (the
// writer keeps the room of the container it wrote last; memory fresh from the
// system would time its page faults, 40 times the copy on a machine whose memory
// manager is paravirtualised), and the floor of the writer's copy (each
// content's bytes from its own buffer); a configuration file of 1,000 entries
// written and read. Ratios are
// taken in the thread's CPU time: the machines are shared, and wall time there
// counts other programs' turns.
#include "BenchCopy.h"
#include "BenchRatio.h"

#include "contents/files/Configuration.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/files/ProjectFile.h"
#include "contents/server/Server.h"
#include "services/events/EventPortManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ContSrv_tollan;

namespace {

constexpr UINT32 ContentCount = 1000;
constexpr UINT32 ContentSize = 10 * 1024;
constexpr _ContType BenchTypes[] = {ContType_Multi, ContType_Voice, ContType_Arpeggio, ContType_SongMulti};

// Gives every extracted content its standard file name, as the content model would.
// Built on its own event port manager with only the in-process transport.
struct InProcessOnly {
    InProcessOnly() {
        setenv("EVTSRV_STOP_THREAD", "", 1);
        setenv("EVTSRV_STOP_FIFO", "", 1);
        setenv("EVTSRV_STOP_SOCKET", "", 1);
    }
};
struct BenchManager : InProcessOnly {
    EvtSrv_tollan::EventPortManager manager;
};

class BenchServer : private BenchManager, public Server {
public:
    BenchServer() : Server(&manager, 128, 0, 0, 1, 0, 0, 0, "/bench/preset", "/bench/user", true) {}
    ~BenchServer() override { stopSaveLoadThread(); }
    void setWorkDirectory(char const* directory) { setWorkFolder(directory); }
    // The container is written to memory: a machine-wide disk sync at the end of
    // the save measures the disks, not the writer.
    void flushFileSystem() override {}
    UINT32 addContentInformation(_ContType type, _ContentInfo& info, _ContSrvResult& result) override {
        createDataFilename(type, info.contentNumber, info.fileName);
        result = ContSrvResult_Success;
        return info.contentNumber;
    }
};

struct Fixture {
    BenchServer source;
    std::map<_ContType, std::vector<_ContentInfo>> lists;
    std::vector<UINT8> image;
    // The contents' bytes as 1,000 separate buffers, for the floor of the copy,
    // each placed as a copy's source.
    std::vector<tollan_bench::PlacedBytes> pieces;

    Fixture() {
        source.setWorkDirectory("/bench/source/");
        std::vector<UINT8> bytes(ContentSize);
        for (UINT32 i = 0; i < ContentCount; ++i) {
            _ContType type = BenchTypes[i % 4];
            UINT32 number = type == ContType_Voice ? 0x3F8000 + i : i;
            _ContentInfo info;
            info.contentNumber = number;
            info.contentName = "Content " + std::to_string(i);
            source.createDataFilename(type, number, info.fileName);
            std::string dir;
            source.getWorkDirectory(dir, type);
            for (UINT32 b = 0; b < ContentSize; ++b) bytes[b] = static_cast<UINT8>(i + b);
            File::setFile((dir + info.fileName).c_str(), bytes.data(), ContentSize);
            pieces.emplace_back(bytes.data(), bytes.size(), tollan_bench::kCopySourceOffset);
            lists[type].push_back(std::move(info));
        }
        image = write();
    }

    // The writer sizes the buffer itself.
    void writeInto(Data& buffer) {
        _ContSrvResult r = 0;
        ProjectFile pf(&buffer, OpenMode_Write, &source, 1, r);
        for (auto const& [type, list] : lists) pf.saveContentData(type, list);
        pf.flush();
    }

    std::vector<UINT8> write() {
        Data buffer(OpenMode_Write, 996);
        writeInto(buffer);
        return {buffer.getPointer(), buffer.getPointer() + buffer.getSize()};
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

std::vector<_ContentInfo> configurationList() {
    std::vector<_ContentInfo> list(ContentCount);
    for (UINT32 i = 0; i < ContentCount; ++i) {
        list[i].contentNumber = 0x3F8000 + i;
        list[i].contentName = "256:256:Voice " + std::to_string(i);
        list[i].fileName = std::to_string(i) + "-Voice.vce";
        list[i].relatedFiles = {"0001-Waveform.wfm"};
    }
    return list;
}

using ContentBenchClock = tollan_bench::LoopClock;

} // namespace

static void BM_MemcpyContainerBaseline(benchmark::State& state) {
    auto const& image = fixture().image;
    tollan_bench::PlacedBytes const placed(image.data(), image.size(), tollan_bench::kCopySourceOffset);
    unsigned char const* source = placed.data();
    tollan_bench::PlacedBytes copy(image.size(), tollan_bench::kCopyTargetOffset);
    ContentBenchClock const start;
    for (auto _ : state) {
        unsigned char* target = copy.data();
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(target);
        std::memcpy(target, source, image.size());
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "memcpy", start);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_MemcpyContainerBaseline)->Unit(benchmark::kMillisecond);

static void BM_ContainerWrite(benchmark::State& state) {
    Fixture& f = fixture();
    ContentBenchClock const start;
    for (auto _ : state) {
        Data buffer(OpenMode_Write, 996);
        f.writeInto(buffer);
        benchmark::DoNotOptimize(buffer.getPointer());
        benchmark::ClobberMemory();
    }
    tollan_bench::setRatio(state, "memcpy", start);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.image.size()));
}
BENCHMARK(BM_ContainerWrite)->Unit(benchmark::kMillisecond);

// The copy the writer cannot avoid, done the simplest way: each content's bytes from
// its own buffer into a buffer of the container's size, behind a record head.
static void BM_ContainerCopyFloor(benchmark::State& state) {
    Fixture& f = fixture();
    tollan_bench::PlacedBytes copy(f.image.size(), tollan_bench::kCopyTargetOffset);
    ContentBenchClock const start;
    for (auto _ : state) {
        unsigned char* target = copy.data();
        size_t at = 0;
        for (auto const& piece : f.pieces) {
            at += 8;
            std::memcpy(target + at, piece.data(), piece.size());
            at += piece.size();
        }
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
    }
    tollan_bench::setRatioSeconds(state, "memcpy", start.secondsPerIteration(state), "ratio_floor");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.image.size()));
}
BENCHMARK(BM_ContainerCopyFloor)->Unit(benchmark::kMillisecond);

static void BM_ContainerReadAndExtract(benchmark::State& state) {
    Fixture& f = fixture();
    BenchServer target;
    target.setWorkDirectory("/bench/target/");
    ContentBenchClock const start;
    for (auto _ : state) {
        Data data(OpenMode_Read, static_cast<UINT32>(f.image.size()));
        std::memcpy(data.getPointer(), f.image.data(), f.image.size());
        _ContSrvResult r = 0;
        ProjectFile pf(&data, OpenMode_Read, &target, 2, r);
        for (_ContType type : BenchTypes) {
            ProjectFile::EntryList entries;
            pf.getEntryList(entries, type, ContentNumber_All);
            if (pf.loadContentData(type, entries) != ContSrvResult_Success) state.SkipWithError("extract failed");
        }
    }
    tollan_bench::setRatio(state, "memcpy", start);
    File::remove("/bench/target/*");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.image.size()));
}
BENCHMARK(BM_ContainerReadAndExtract)->Unit(benchmark::kMillisecond);

static void BM_ConfigurationWrite(benchmark::State& state) {
    auto list = configurationList();
    for (auto _ : state) {
        Configuration_tollan c("/bench/voice.cfg", OpenMode_Write, &list);
        c.setContentInfo(nullptr);
    }
}
BENCHMARK(BM_ConfigurationWrite)->Unit(benchmark::kMicrosecond);

static void BM_ConfigurationRead(benchmark::State& state) {
    auto list = configurationList();
    {
        Configuration_tollan c("/bench/voice.cfg", OpenMode_Write, &list);
        c.setContentInfo(nullptr);
    }
    for (auto _ : state) {
        Configuration_tollan c("/bench/voice.cfg", OpenMode_Read);
        std::vector<_ContentInfo>* read = nullptr;
        c.getContentInfo(read);
        if (read->size() != ContentCount) state.SkipWithError("configuration read failed");
    }
}
BENCHMARK(BM_ConfigurationRead)->Unit(benchmark::kMicrosecond);
