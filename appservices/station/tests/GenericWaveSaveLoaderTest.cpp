// Sample images between files and the wave memory: blocks, byte order, stereo
// split, refusals, cancellation and progress.
#include "appservices/station/GenericWaveSaveLoader.h"

#include "contents/files/AiffFile.h"
#include "contents/files/File.h"
#include "contents/files/GenericWaveFile.h"
#include "contents/files/WavFile.h"
#include "contents/server/Server.h"
#include "services/events/MemoryHolder.h"

#include "contents/interface/tests/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ContSrv_tollan;

namespace {

using Bytes = std::vector<UINT8>;

// The two areas, the client and the job all have different numbers, so a swapped argument shows up
// in the recorded accesses or in the event words.
constexpr UINT32 LeftArea = 7;
constexpr UINT32 RightArea = 9;
constexpr UINT32 Client = 3;
constexpr UINT32 Job = 42;

// One request to the wave memory, with offset and length in bytes. The equality lets a test
// compare the whole recorded sequence, order included, with an expected list.
struct Access {
    bool write;
    UINT32 area;
    UINT32 offset;
    UINT32 length;
    bool operator==(Access const& o) const {
        return write == o.write && area == o.area && offset == o.offset && length == o.length;
    }
};

// gtest uses this to print an access when a comparison fails; without it the message would show
// raw bytes.
std::ostream& operator<<(std::ostream& out, Access const& a) {
    return out << (a.write ? "write" : "read") << " area " << a.area << " at " << a.offset << " of " << a.length;
}

// One event as sendEvent below stores it: words[0] is the client port index, and the payload's
// 32-bit words follow from words[1].
struct Progress {
    UINT32 event;
    std::vector<UINT32> words;
};

// A content server with wave memory in plain byte vectors; it records every memory
// access and every event it sends.
class WaveMemoryServer : public Server {
public:
    WaveMemoryServer(EvtSrv_tollan::EventPortManager* manager, std::string const& root)
        : Server(manager, 4, 2, 4, 4, 4, 2, 2, (root + "/preset").c_str(), (root + "/user").c_str(), true) {}
    // Stops the base's thread while the containers and overrides of this class still exist; they
    // are already gone when the base destructor runs.
    ~WaveMemoryServer() override { stopSaveLoadThread(); }

    // Memory by area number. An entry first appears when an access gets past onAccess, so a count
    // of 0 for an area proves that no sound data went there.
    std::map<UINT32, Bytes> areas;
    std::vector<Access> accesses;
    std::vector<Progress> events;
    std::function<_ContSrvResult(Access const&)> onAccess; // answers instead of 1 when set

    // Lets a test cancel a job from inside onAccess, that is, in the middle of a copy.
    void cancel(UINT32 job) { markCancelled(job); }

    _ContSrvResult sendWaveImageToMemory(UINT8 const* block, UINT32 length, UINT32 area, UINT32 offset) override {
        Access a{true, area, offset, length};
        // Recorded before onAccess can refuse it, so a failed access counts in the tests' expected
        // numbers too.
        accesses.push_back(a);
        if (onAccess) {
            // A result other than 1 goes straight back to the caller and leaves the memory
            // untouched; with 1 the copy below still takes place.
            _ContSrvResult r = onAccess(a);
            if (r != 1) return r;
        }
        Bytes& memory = areas[area];
        // The memory grows to fit the write, and the sum is made in 64 bits so that offset plus
        // length cannot wrap. Writing 1808 bytes at 8192 gives a size of 10000.
        if (memory.size() < UINT64(offset) + length) memory.resize(UINT64(offset) + length);
        std::memcpy(memory.data() + offset, block, length);
        return 1;
    }
    _ContSrvResult receiveWaveImageFromMemory(UINT8* block, UINT32 length, UINT32 area, UINT32 offset) override {
        Access a{false, area, offset, length};
        accesses.push_back(a);
        if (onAccess) {
            _ContSrvResult r = onAccess(a);
            if (r != 1) return r;
        }
        Bytes const& memory = areas[area];
        // Unlike a write, a read does not grow the memory. With 5000 bytes stored, 904 bytes at
        // 4096 end exactly at 5000 and succeed, while a full 4096 there would be refused.
        if (UINT64(offset) + length > memory.size()) return ContSrvResult_SeekFailed; // past the sound
        std::memcpy(block, memory.data() + offset, length);
        return 1;
    }

protected:
    _ContSrvResult sendEvent(UINT32 clientPortIndex, UINT32 eventType, EvtSrv_tollan::MemoryHolder& payload) override {
        Progress p{eventType, {clientPortIndex}};
        // Cuts the payload into 32-bit words and ignores a tail shorter than 4 bytes. memcpy is
        // used because the payload pointer need not be aligned for a UINT32.
        for (UINT32 at = 0; at + 4 <= payload.getSize(); at += 4) {
            UINT32 w;
            std::memcpy(&w, payload.getPointer() + at, 4);
            p.words.push_back(w);
        }
        events.push_back(p);
        return 1;
    }
};

// A sample file whose header is what the test says; its image is the whole file.
class ScriptedWave : public GenericWaveFile {
public:
    // The tests fill this by position, so the order of the fields matters: {2, 16, 1, 600, 0} is
    // channels, bits, endian, image size in bytes, sample length in frames.
    struct Shape {
        UINT16 channels = 1;
        UINT16 bits = 16;
        UINT32 endian = Endian_Little;
        UINT32 imageSize = 0;
        UINT32 sampleLength = 0; // frames; derived from the image when 0
    };
    ScriptedWave(std::string const& path, UINT32 mode, Shape shape)
        : GenericWaveFile(path.c_str(), mode, Job), shape_(shape) {}
    UINT32 getImageDataSize() const override { return shape_.imageSize; }
    // The image starts at byte 0 because there is no header in front of it.
    _ContSrvResult seekImageDataTop() override { return fseek(0, 0) == 0 ? ContSrvResult_Success : getResult(); }
    UINT16 getSampleBlockCount() const override { return shape_.channels; }
    UINT16 getBitsPerSample() const override { return shape_.bits; }
    UINT32 getEndian() const override { return shape_.endian; }
    UINT32 getSampleLength() const override {
        // A set length wins over the image size, so a test can claim millions of frames with a
        // 600-byte file. Otherwise 4000 bytes of 16-bit stereo make 4000 / 4 = 1000 frames. A
        // frame size of 0 gives 0 instead of a division by zero.
        if (shape_.sampleLength) return shape_.sampleLength;
        UINT32 frame = shape_.channels * (shape_.bits / 8u);
        return frame ? shape_.imageSize / frame : 0;
    }

private:
    Shape shape_;
};

// i * 7 alone repeats every 256 bytes, which would make all 4096-byte blocks equal. The i >> 8
// term shifts each run by one, so byte 4096 is 16 more than byte 0 (modulo 256) and a misplaced
// block is noticed.
Bytes pattern(UINT32 n, UINT32 seed) {
    Bytes b(n);
    for (UINT32 i = 0; i < n; ++i) b[i] = static_cast<UINT8>(i * 7 + seed + (i >> 8));
    return b;
}

// Swaps the two bytes of each 16-bit sample in its own copy of the data; an odd last byte stays
// where it is.
Bytes swapped(Bytes b) {
    for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
    return b;
}

// Gives each test a new server and a loader working on it. Tests prepare a file or the memory
// areas, run load or save, then check the recorded accesses, the events and the resulting bytes.
class WaveSaveLoad : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<WaveMemoryServer>(manager.get(), dir.path());
        loader = std::make_unique<GenericWaveSaveLoader>(*server);
    }
    void TearDown() override {
        // The loader was built on a reference to the server, so it goes first. The files under the
        // prefix are removed after both are gone.
        loader.reset();
        server.reset();
        File::remove((prefix() + "*").c_str());
    }
    std::string prefix() const { return dir.path() + "/samples/"; }
    std::string path(std::string const& name) const { return prefix() + name; }
    // A file to load: the image registered as the file's bytes.
    std::unique_ptr<ScriptedWave> fileToLoad(std::string const& name, Bytes const& image,
                                             ScriptedWave::Shape shape) {
        File::setFile(path(name).c_str(), image.data(), static_cast<UINT32>(image.size()));
        // A size of 0 in the shape means the real size of the image; a size given by the test is
        // kept. The shape is a copy, so the caller's table row does not change.
        if (!shape.imageSize) shape.imageSize = static_cast<UINT32>(image.size());
        return std::make_unique<ScriptedWave>(path(name), OpenMode_Read, shape);
    }
    Bytes fileBytes(std::string const& name) {
        File f(path(name).c_str(), OpenMode_Read);
        Bytes b(f.getSize());
        if (!b.empty()) f.fread(b.data(), 1, static_cast<UINT32>(b.size()));
        return b;
    }
    // Picks the progress numbers of one event type in the order sent. Index 2 is the value, after
    // client and job; at() throws if an event is too short to have one.
    std::vector<UINT32> progressValues(UINT32 event) const {
        std::vector<UINT32> values;
        for (auto const& p : server->events) {
            if (p.event != event) continue;
            values.push_back(p.words.at(2));
        }
        return values;
    }

    contenttest::TempDir dir;
    // Declared before the server, which receives a raw pointer to it, so the manager is destroyed
    // later than the server.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = contenttest::makeManager();
    std::unique_ptr<WaveMemoryServer> server;
    std::unique_ptr<GenericWaveSaveLoader> loader;
};

} // namespace

TEST_F(WaveSaveLoad, ConstructedWithTheEndScale) {
    // Before its first load or save the loader reports no process; both values change later, as
    // the save test with scale 900 shows.
    EXPECT_EQ(loader->getProcess(), GenericWaveSaveLoader::ProcessType_None);
    EXPECT_EQ(loader->getProgressScale(), ProgressValue_End);
}

TEST_F(WaveSaveLoad, UnplayableFilesAreRefusedBeforeAnyAccess) {
    struct Row {
        char const* name;
        ScriptedWave::Shape shape;
        _ContSrvResult result;
    };
    // Sample widths other than 16 bits give 35, and lengths from 0x1000000 frames up give 64. The
    // image is a valid 600 bytes in each row, so the refusal comes from the header values alone.
    Row const rows[] = {
        {"24-bit", {1, 24, 1, 600, 0}, 35},
        {"8-bit", {1, 8, 1, 600, 0}, 35},
        {"exactly 16777216 samples", {1, 16, 1, 600, 0x1000000}, 64},
        {"longer", {2, 16, 1, 600, 0xFFFFFFFF}, 64},
    };
    Bytes image = pattern(600, 1);
    for (auto const& row : rows) {
        auto file = fileToLoad(row.name, image, row.shape);
        EXPECT_EQ(loader->load(Client, *file, LeftArea, RightArea, 1000), row.result) << row.name;
    }
    EXPECT_TRUE(server->accesses.empty());
    EXPECT_TRUE(server->events.empty());
    // One sample fewer is playable.
    auto file = fileToLoad("longest", image, {1, 16, 1, 600, 0xFFFFFF});
    // 0xFFFFFF frames are claimed but the image still has 600 bytes, so the load succeeds with
    // what the image size says.
    EXPECT_EQ(loader->load(Client, *file, LeftArea, RightArea, 1000), 1u);
}

TEST_F(WaveSaveLoad, MonoLoadInBlocksWithProgress) {
    Bytes image = pattern(10000, 3);
    // The empty shape takes the defaults: mono, 16 bits, little-endian, with the image size taken
    // from the bytes.
    auto file = fileToLoad("mono.wav", image, {});
    EXPECT_EQ(loader->load(Client, *file, LeftArea, RightArea, 1000), 1u);
    EXPECT_EQ(loader->getProcess(), GenericWaveSaveLoader::ProcessType_Load);
    // 10000 bytes are two full blocks of 4096 and a rest of 1808. The server's offset follows the
    // bytes already copied.
    std::vector<Access> const expected = {
        {true, LeftArea, 0, 4096}, {true, LeftArea, 4096, 4096}, {true, LeftArea, 8192, 1808}};
    EXPECT_EQ(server->accesses, expected);
    EXPECT_EQ(server->areas[LeftArea], image);
    EXPECT_EQ(server->areas.count(RightArea), 0u);
    // (10000 - remaining) / 10000 * 1000, truncated.
    EXPECT_EQ(progressValues(EvtTyp_ProgressLoad), (std::vector<UINT32>{409, 819, 1000}));
    ASSERT_EQ(server->events.size(), 3u);
    for (auto const& p : server->events) {
        // A load event has five words: client, job, progress value, content number and a final 1.
        // A save event has no content number and so has four.
        ASSERT_EQ(p.words.size(), 5u);
        EXPECT_EQ(p.words[0], Client);
        EXPECT_EQ(p.words[1], Job);
        EXPECT_EQ(p.words[3], ContentNumber_Void);
        EXPECT_EQ(p.words[4], 1u);
    }
}

TEST_F(WaveSaveLoad, StereoLoadSplitsTheChannels) {
    // 1000 frames: a block of 2048 bytes, then 1952.
    Bytes image = pattern(4000, 5);
    auto file = fileToLoad("stereo.wav", image, {2, 16, 1, 0, 0});
    EXPECT_EQ(loader->load(Client, *file, LeftArea, RightArea, 1000), 1u);
    // Both channels of a block are written before the next block is read. Each area gets half of
    // it at the same offset: 2048 bytes give 1024 and 1024, 1952 give 976 and 976.
    std::vector<Access> const expected = {{true, LeftArea, 0, 1024},
                                          {true, RightArea, 0, 1024},
                                          {true, LeftArea, 1024, 976},
                                          {true, RightArea, 1024, 976}};
    EXPECT_EQ(server->accesses, expected);
    Bytes left, right;
    // Splits the image independently of the loader: in each 4-byte frame the first two bytes are
    // the left sample and the last two the right one.
    for (size_t i = 0; i < image.size(); i += 4) {
        left.insert(left.end(), image.begin() + i, image.begin() + i + 2);
        right.insert(right.end(), image.begin() + i + 2, image.begin() + i + 4);
    }
    EXPECT_EQ(server->areas[LeftArea], left);
    EXPECT_EQ(server->areas[RightArea], right);
    // After the first block 2048 of 4000 bytes are done, and 2048 / 4000 * 1000 is 512.
    EXPECT_EQ(progressValues(EvtTyp_ProgressLoad), (std::vector<UINT32>{512, 1000}));
}

TEST_F(WaveSaveLoad, BigEndianSamplesAreSwappedOnTheWayIn) {
    Bytes image = pattern(5000, 9);
    struct Row {
        UINT32 endian;
        UINT16 channels;
        Bytes memory;
    };
    // Memory holds little-endian samples, so just the big-endian images are swapped. With 3
    // channels the whole image goes to the left area by byte count: 833 frames of 6 bytes cover
    // 4998 bytes, yet all 5000 are expected.
    Row const rows[] = {
        {GenericWaveFile::Endian_Little, 1, image},
        {GenericWaveFile::Endian_Big, 1, swapped(image)},
        {GenericWaveFile::Endian_Big, 3, swapped(image)}, // not 2 channels: mono
    };
    for (auto const& row : rows) {
        // The rows share one server, so data left from the previous row could hide a missing
        // write.
        server->areas.clear();
        auto file = fileToLoad("order", image, {row.channels, 16, row.endian, 0, 0});
        EXPECT_EQ(loader->load(Client, *file, LeftArea, RightArea, 1000), 1u);
        EXPECT_EQ(server->areas[LeftArea], row.memory) << row.endian << "/" << row.channels;
        EXPECT_EQ(server->areas.count(RightArea), 0u);
    }
}

TEST_F(WaveSaveLoad, CancelStopsBeforeTheNextBlock) {
    Bytes image = pattern(10000, 2);
    auto file = fileToLoad("cancel.wav", image, {});
    // The job is cancelled during the second write, which still answers 1. That block therefore
    // lands in memory and its progress, 819, is still sent; the third block is not started.
    server->onAccess = [&](Access const& a) {
        if (a.offset == 4096) server->cancel(Job);
        return 1u;
    };
    // Cancelling is not an error: the result is still 1, and a caller has to ask getCancelFlag to
    // tell a stopped load from a complete one.
    EXPECT_EQ(loader->load(Client, *file, LeftArea, RightArea, 1000), 1u);
    EXPECT_EQ(server->accesses.size(), 2u);
    EXPECT_EQ(server->areas[LeftArea], Bytes(image.begin(), image.begin() + 8192)); // what was copied stays
    EXPECT_EQ(progressValues(EvtTyp_ProgressLoad), (std::vector<UINT32>{409, 819}));
    EXPECT_TRUE(server->getCancelFlag(Job));
}

TEST_F(WaveSaveLoad, FirstFailureEndsTheOperation) {
    Bytes image = pattern(10000, 2);
    auto file = fileToLoad("fail.wav", image, {});
    // The second block is refused with 44. The loader hands this number back unchanged, sends no
    // progress for the failed block and does not try the third.
    server->onAccess = [](Access const& a) { return a.offset == 4096 ? 44u : 1u; };
    EXPECT_EQ(loader->load(Client, *file, LeftArea, RightArea, 1000), 44u);
    EXPECT_EQ(server->accesses.size(), 2u);
    EXPECT_EQ(progressValues(EvtTyp_ProgressLoad), (std::vector<UINT32>{409}));

    // A file whose image cannot be read: its result, nothing written.
    server->accesses.clear();
    // The hook is removed and the record cleared, so the empty access list below can be put down
    // to the unreadable file alone.
    server->onAccess = nullptr;
    ScriptedWave missing(path("absent.wav"), OpenMode_Read, {1, 16, 1, 100, 0});
    _ContSrvResult r = loader->load(Client, missing, LeftArea, RightArea, 1000);
    EXPECT_NE(r, 1u);
    EXPECT_TRUE(server->accesses.empty());
}

TEST_F(WaveSaveLoad, MonoSaveAndProgressScale) {
    Bytes memory = pattern(8192, 4);
    server->areas[LeftArea] = memory;
    // For a save the shape's image size decides how much is read from memory; here it is two full
    // blocks.
    ScriptedWave file(path("out.wav"), OpenMode_Write, {1, 16, 1, 8192, 0});
    EXPECT_EQ(loader->save(Client, LeftArea, RightArea, file, 900), 1u);
    EXPECT_EQ(loader->getProcess(), GenericWaveSaveLoader::ProcessType_Save);
    EXPECT_EQ(loader->getProgressScale(), 900u);
    std::vector<Access> const expected = {{false, LeftArea, 0, 4096}, {false, LeftArea, 4096, 4096}};
    EXPECT_EQ(server->accesses, expected);
    // The last argument of save is the value that stands for completion: half of 8192 bytes gives
    // 450 of 900.
    EXPECT_EQ(progressValues(EvtTyp_ProgressSave), (std::vector<UINT32>{450, 900}));
    for (auto const& p : server->events) {
        ASSERT_EQ(p.words.size(), 4u);
        EXPECT_EQ(p.words[0], Client);
        EXPECT_EQ(p.words[1], Job);
        EXPECT_EQ(p.words[3], 1u);
    }
    EXPECT_EQ(fileBytes("out.wav"), memory);
}

TEST_F(WaveSaveLoad, MonoSaveNeverReadsPastTheSound) {
    Bytes memory = pattern(5000, 6);
    server->areas[LeftArea] = memory;
    ScriptedWave file(path("short.aif"), OpenMode_Write, {1, 16, GenericWaveFile::Endian_Big, 5000, 0});
    EXPECT_EQ(loader->save(Client, LeftArea, RightArea, file, 1000), 1u);
    // The last read is cut to the 904 bytes that remain. A full block at 4096 would pass the end
    // at 5000, and the server would answer SeekFailed.
    std::vector<Access> const expected = {{false, LeftArea, 0, 4096}, {false, LeftArea, 4096, 904}};
    EXPECT_EQ(server->accesses, expected);
    // A big-endian file gets its samples swapped on the way out, the reverse of what a load does.
    EXPECT_EQ(fileBytes("short.aif"), swapped(memory));
}

TEST_F(WaveSaveLoad, EmptyMonoSaveReadsNothing) {
    ScriptedWave file(path("empty.wav"), OpenMode_Write, {1, 16, 1, 0, 0});
    EXPECT_EQ(loader->save(Client, LeftArea, RightArea, file, 1000), 1u);
    // Even a read of length 0 would be recorded, so the empty list shows that the server was not
    // asked at all.
    EXPECT_TRUE(server->accesses.empty());
    EXPECT_TRUE(server->events.empty());
}

TEST_F(WaveSaveLoad, StereoSaveInterleaves) {
    Bytes left = pattern(1500, 1), right = pattern(1500, 100);
    server->areas[LeftArea] = left;
    server->areas[RightArea] = right;
    ScriptedWave file(path("st.wav"), OpenMode_Write, {2, 16, 1, 3000, 0});
    EXPECT_EQ(loader->save(Client, LeftArea, RightArea, file, 1000), 1u);
    // A stereo block takes up to 1024 bytes from each area, left first. The 1500 bytes per channel
    // therefore need a second round of 476 each.
    std::vector<Access> const expected = {{false, LeftArea, 0, 1024},
                                          {false, RightArea, 0, 1024},
                                          {false, LeftArea, 1024, 476},
                                          {false, RightArea, 1024, 476}};
    EXPECT_EQ(server->accesses, expected);
    Bytes interleaved;
    for (size_t i = 0; i < left.size(); i += 2) {
        interleaved.insert(interleaved.end(), left.begin() + i, left.begin() + i + 2);
        interleaved.insert(interleaved.end(), right.begin() + i, right.begin() + i + 2);
    }
    EXPECT_EQ(fileBytes("st.wav"), interleaved);
    // The first block puts 2048 of 3000 bytes into the file, and 682.67 is truncated to 682.
    EXPECT_EQ(progressValues(EvtTyp_ProgressSave), (std::vector<UINT32>{682, 1000}));
}

TEST_F(WaveSaveLoad, SaveCancelAndFailure) {
    server->areas[LeftArea] = pattern(10000, 1);
    {
        ScriptedWave file(path("c.wav"), OpenMode_Write, {1, 16, 1, 10000, 0});
        // Cancels during the first read. The block already read is still written, so the file ends
        // up with exactly the first 4096 bytes.
        server->onAccess = [&](Access const&) {
            server->cancel(Job);
            return 1u;
        };
        EXPECT_EQ(loader->save(Client, LeftArea, RightArea, file, 1000), 1u);
        EXPECT_EQ(server->accesses.size(), 1u);
    }
    EXPECT_EQ(fileBytes("c.wav"), Bytes(server->areas[LeftArea].begin(), server->areas[LeftArea].begin() + 4096));

    // The first server still has its cancelling hook and a cancelled job 42, so the failure case
    // gets a server with neither.
    auto fresh = std::make_unique<WaveMemoryServer>(manager.get(), dir.path());
    fresh->areas[LeftArea] = pattern(100, 1);
    fresh->areas[RightArea] = pattern(40, 1); // shorter than the sound
    GenericWaveSaveLoader other(*fresh);
    ScriptedWave file(path("f.wav"), OpenMode_Write, {2, 16, 1, 200, 0});
    // The image of 200 bytes asks for 100 from each channel. The left read succeeds, the right
    // area has just 40, and the save ends before any progress is sent.
    EXPECT_EQ(other.save(Client, LeftArea, RightArea, file, 1000), ContSrvResult_SeekFailed);
    EXPECT_TRUE(fresh->events.empty());
}

// Through the real formats: memory to an AIFF file holds the samples big-endian, and
// loading that file gives the memory back; the same for a stereo WAV file.
TEST_F(WaveSaveLoad, RoundTripsThroughRealFiles) {
    // 3000 bytes per channel are 1500 samples of 16 bits, which is why the sample length below is
    // 1500 and the loop ends at 1499, the last sample.
    Bytes left = pattern(3000, 11), right = pattern(3000, 77);
    struct Row {
        char const* name;
        UINT16 channels;
    };
    Row const rows[] = {{"mono.aif", 1}, {"stereo.aif", 2}, {"mono.wav", 1}, {"stereo.wav", 2}};
    for (auto const& row : rows) {
        bool aiff = std::string(row.name).find(".aif") != std::string::npos;
        server->areas.clear();
        server->areas[LeftArea] = left;
        // The right area is filled for the mono rows too; the mono load at the end must still
        // leave it absent.
        server->areas[RightArea] = right;
        {
            std::unique_ptr<GenericWaveFile> out;
            if (aiff)
                out = std::make_unique<AifFile>(path(row.name).c_str(), OpenMode_Write, Job);
            else
                out = std::make_unique<WavFile>(path(row.name).c_str(), OpenMode_Write, Job);
            out->setSampleBlockCount(row.channels);
            out->setBitsPerSample(16);
            out->setSampleRate(44100);
            // Every chunk of the formats is written, so each gets its values.
            out->setCenterNote(60);
            out->setFineTune(64);
            out->setVolume(127);
            out->setLoopType(GenericWaveFile::LoopType_Forward);
            out->setLoopStartPoint(0);
            out->setLoopEndPoint(1499);
            out->setSampleLength(1500);
            // The size follows from channels, bits and sample length, so they are set before save:
            // 3000 bytes for mono, 6000 for stereo.
            ASSERT_EQ(out->getImageDataSize(), 3000u * row.channels) << row.name;
            ASSERT_EQ(loader->save(Client, LeftArea, RightArea, *out, 1000), 1u) << row.name;
        }
        Bytes bytes = fileBytes(row.name);
        // The format's header comes before the samples, so the first frame is searched for instead
        // of read at a fixed place. The left sample is the bytes 11, 18 and the right one 77, 84;
        // a stereo AIFF file must hold 18, 11, 84, 77.
        Bytes firstSamples(left.begin(), left.begin() + 2);
        if (row.channels == 2) firstSamples.insert(firstSamples.end(), right.begin(), right.begin() + 2);
        if (aiff) firstSamples = swapped(firstSamples);
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), firstSamples.begin(), firstSamples.end()), bytes.end())
            << row.name;

        // Emptied so that the comparison below can be met just by what the load writes back.
        server->areas.clear();
        std::unique_ptr<GenericWaveFile> in;
        if (aiff)
            in = std::make_unique<AifFile>(path(row.name).c_str(), OpenMode_Read, Job);
        else
            in = std::make_unique<WavFile>(path(row.name).c_str(), OpenMode_Read, Job);
        ASSERT_EQ(in->getEndian(), aiff ? GenericWaveFile::Endian_Big : GenericWaveFile::Endian_Little);
        ASSERT_EQ(loader->load(Client, *in, LeftArea, RightArea, 1000), 1u) << row.name;
        EXPECT_EQ(server->areas[LeftArea], left) << row.name;
        if (row.channels == 2) {
            EXPECT_EQ(server->areas[RightArea], right) << row.name;
        } else {
            EXPECT_EQ(server->areas.count(RightArea), 0u) << row.name;
        }
    }
}
