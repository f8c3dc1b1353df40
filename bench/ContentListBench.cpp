// The content-list reply of 1,000 entries encoded, and the file-list wire form of
// a folder of 200 files encoded (one lstat per entry) and decoded, each against
// the same fields appended to (or read from) a plain byte vector in processor
// order, the lstat calls included. Counter "ratio": subject / baseline.
#include "BenchRatio.h"

#include "contents/server/FileList.h"
#include "contents/server/Server.h"
#include "services/events/Convertor.h"
#include "services/events/MemoryHolder.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace ContSrv_tollan;
using EvtSrv_tollan::MemoryHolder;
using tollan_bench::LoopClock;

namespace {

// Times the content-list and file-list codecs against hand-written loops that write or read the
// same fields as 4-byte words. Inputs are built ahead of the timed loops: the entries in memory,
// and a folder of real files that the file-list benchmarks share. Each baseline records its loop
// time under a text key, and the benchmark registered after it names the same key for its ratio,
// so keys and registration order must stay matched. Both lists end in a marker instead of starting
// with a count, and the decoding benchmarks check their result after the loop.
constexpr UINT32 ContentListBenchEntries = 1000;
constexpr UINT32 FileListBenchFiles = 200;

ProjectFile::EntryList contentListBenchEntries() {
    ProjectFile::EntryList entries(ContentListBenchEntries);
    for (UINT32 i = 0; i < ContentListBenchEntries; ++i) {
        entries[i].contentNumber = i;
        entries[i].contentName = "Voice " + std::to_string(i);
        entries[i].ownerUserId = 1000;
        entries[i].ownerGroupId = 100;
        entries[i].dataSize = 300 + i;
        entries[i].dataOffset = 64 + 400 * i;
    }
    return entries;
}

void plainWord(std::vector<UINT8>& out, UINT32 v) {
    // The offset is kept rather than a pointer, because resize may move the buffer.
    size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &v, 4);
}

void plainText(std::vector<UINT8>& out, char const* text, UINT32 length) {
    plainWord(out, length);
    size_t at = out.size();
    // Pads the text with zeros to whole words: 7 bytes take 8, 8 take 8 and 9 take 12. The length
    // word holds the unpadded count, so a reader must round up the same way.
    out.resize(at + ((length + 3) & ~3u), 0);
    std::memcpy(out.data() + at, text, length);
}

// Past the end this yields 0 and still advances the offset, so the caller gets no error and has to
// stop at the end marker.
UINT32 plainReadWord(std::vector<UINT8> const& in, size_t& at) {
    UINT32 v = 0;
    if (at + 4 <= in.size()) std::memcpy(&v, in.data() + at, 4);
    at += 4;
    return v;
}

// A folder of files of the listed kinds, removed at the end of the program.
struct FileListFolder {
    std::string folder;
    std::vector<std::string> names;
    FileListFolder() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        // If it fails, folder stays empty, which the destructor and the encoding benchmarks test
        // for.
        char pattern[] = "/tmp/tollan-bench-filelist-XXXXXX";
        if (!mkdtemp(pattern)) return;
        folder = std::string(pattern) + "/";
        char const* endings[] = {".Q0A", ".Q0V", ".wav", ".aif", ".mid"};
        for (UINT32 i = 0; i < FileListBenchFiles; ++i) {
            names.push_back("content " + std::to_string(i) + endings[i % 5]);
            // File i holds i bytes, so file 7 is "content 7.wav" with 7 bytes, which the decode
            // check relies on. The temporary stream closes at the end of the statement, so the
            // size is final before any lstat.
            std::ofstream(folder + names.back()) << std::string(i, 'x');
        }
    }
    ~FileListFolder() {
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
};

FileListFolder const& fileListFolder() {
    // Created on the first call and then shared, so the files are written once, before the calling
    // benchmark starts its clock.
    static FileListFolder const f;
    return f;
}

void plainFileList(std::vector<UINT8>& out, FileListFolder const& f) {
    for (auto const& name : f.names) {
        struct stat status {};
        // lstat does not follow links, and whatever is not a regular file is left out without an
        // error.
        if (::lstat((f.folder + name).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        plainWord(out, fileKindOfName(name.c_str()));
        plainText(out, name.data(), UINT32(name.size()));
        plainWord(out, status.st_mode & 0777);
        plainWord(out, status.st_uid);
        plainWord(out, status.st_gid);
        plainWord(out, UINT32(status.st_size));
        plainWord(out, UINT32(status.st_atime));
        plainWord(out, UINT32(status.st_mtime));
        plainWord(out, UINT32(status.st_ctime));
    }
    plainWord(out, FileKind_None);
}

void holderFileList(MemoryHolder& out, FileListFolder const& f, UINT32& listed) {
    // Reset on each call, so after a loop the count is that of the last pass and not a sum.
    listed = 0;
    for (auto const& name : f.names)
        if (encodeFileListElement(out, f.folder, name.c_str()) == ContSrvResult_Success) ++listed;
    EvtSrv_tollan::Convertor::encode(out, FileKind_None);
}

} // namespace

static void BM_ContentsListPlainBaseline(benchmark::State& state) {
    auto const entries = contentListBenchEntries();
    std::vector<UINT8> out;
    LoopClock clock;
    for (auto _ : state) {
        // clear keeps the vector's capacity, so later passes measure the writing and not the
        // allocation.
        out.clear();
        for (auto const& e : entries) {
            plainWord(out, e.contentNumber);
            plainText(out, e.contentName.data(), UINT32(e.contentName.size()));
            plainWord(out, e.ownerUserId);
            plainWord(out, e.ownerGroupId);
            plainWord(out, e.dataSize);
            plainWord(out, e.dataOffset);
        }
        plainWord(out, ContentNumber_Void);
        benchmark::DoNotOptimize(out.data());
    }
    tollan_bench::recordBaseline(state, "contents-plain", clock);
    // Each entry takes six words plus its padded name: 100 names pad to 8 bytes and 900 to 12, so
    // with the end marker this is 24000 + 800 + 10800 + 4 = 35604 bytes.
    state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_ContentsListPlainBaseline);

static void BM_ContentsListEncode(benchmark::State& state) {
    auto const entries = contentListBenchEntries();
    MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
    LoopClock clock;
    for (auto _ : state) {
        reply.clear();
        Server::encodeContentsList(reply, entries);
        benchmark::DoNotOptimize(reply.getPointer());
    }
    tollan_bench::setRatio(state, "contents-plain", clock);
    state.counters["bytes"] = double(reply.getSize());
}
BENCHMARK(BM_ContentsListEncode);

static void BM_FileListPlainEncodeBaseline(benchmark::State& state) {
    auto const& f = fileListFolder();
    if (f.folder.empty()) state.SkipWithError("no folder");
    std::vector<UINT8> out;
    LoopClock clock;
    for (auto _ : state) {
        out.clear();
        plainFileList(out, f);
        benchmark::DoNotOptimize(out.data());
    }
    tollan_bench::recordBaseline(state, "filelist-plain-encode", clock);
}
BENCHMARK(BM_FileListPlainEncodeBaseline);

static void BM_FileListEncode(benchmark::State& state) {
    auto const& f = fileListFolder();
    if (f.folder.empty()) state.SkipWithError("no folder");
    MemoryHolder out(EvtSrv_tollan::EventPayloadSizeDefault);
    UINT32 listed = 0;
    LoopClock clock;
    for (auto _ : state) {
        out.clear();
        holderFileList(out, f, listed);
        benchmark::DoNotOptimize(out.getPointer());
    }
    tollan_bench::setRatio(state, "filelist-plain-encode", clock);
    if (listed != FileListBenchFiles) state.SkipWithError("not every file was listed");
}
BENCHMARK(BM_FileListEncode);

static void BM_FileListPlainDecodeBaseline(benchmark::State& state) {
    auto const& f = fileListFolder();
    std::vector<UINT8> in;
    plainFileList(in, f);
    std::vector<_FileListElement> list;
    LoopClock clock;
    for (auto _ : state) {
        list.clear();
        for (size_t at = 0;;) {
            UINT32 kind = plainReadWord(in, at);
            if (kind == FileKind_None) break;
            _FileListElement e;
            e.kind = kind;
            UINT32 length = plainReadWord(in, at);
            e.name.assign(reinterpret_cast<char const*>(in.data() + at), length);
            // Steps over the padding too: the 13 bytes of "content 7.wav" occupy 16.
            at += (length + 3) & ~3u;
            e.mode = UINT16(plainReadWord(in, at));
            e.ownerUser = plainReadWord(in, at);
            e.ownerGroup = plainReadWord(in, at);
            e.size = SINT32(plainReadWord(in, at));
            e.accessTime = plainReadWord(in, at);
            e.modificationTime = plainReadWord(in, at);
            e.changeTime = plainReadWord(in, at);
            list.push_back(std::move(e));
        }
        benchmark::DoNotOptimize(list.data());
    }
    tollan_bench::recordBaseline(state, "filelist-plain-decode", clock);
    if (list.size() != FileListBenchFiles) state.SkipWithError("plain list read back wrong");
}
BENCHMARK(BM_FileListPlainDecodeBaseline);

static void BM_FileListDecode(benchmark::State& state) {
    auto const& f = fileListFolder();
    MemoryHolder in(EvtSrv_tollan::EventPayloadSizeDefault);
    UINT32 listed = 0;
    holderFileList(in, f, listed);
    std::vector<_FileListElement> list;
    LoopClock clock;
    for (auto _ : state) {
        list.clear();
        // Decoding moves the read position through the list, so each pass has to go back to the
        // start.
        in.rewind();
        if (decodeFileList(in, list) != ContSrvResult_Success) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(list.data());
    }
    tollan_bench::setRatio(state, "filelist-plain-decode", clock);
    // The count is tested first, so index 7 is reached only when the list has all 200 entries.
    if (list.size() != FileListBenchFiles || list[7].name != f.names[7] || list[7].size != 7)
        state.SkipWithError("list read back wrong");
}
BENCHMARK(BM_FileListDecode);
