// Cross-check with an independent reader and writer of WAV and AIFF files: sox
// writes files that we read, and reads the files that we write. The files move
// between disk and the in-memory file tables only here.
#include "FileTestSupport.h"
#include "SampleFileTestSupport.h"

#include "contents/files/AiffFile.h"
#include "contents/files/WavFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It hands the child our own environment, PATH
// included.
extern char** environ;

using namespace ContSrv_tollan;

namespace {

using namespace SampleFileTestSupport;

// Tries the parts of PATH between colons in turn and skips empty ones. "/a::/b" gives /a, an empty
// part and /b; the last part ends at the string's length, 6, which puts start at 7 and ends the
// loop.
bool programOnPath(char const* name) {
    char const* path = std::getenv("PATH");
    if (!path) return false;
    std::string all(path);
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string dir = all.substr(start, end - start);
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Runs a program with an argument vector (no shell); its standard output is
// collected when `out` is given. Answers the exit status, -1 when it did not run.
int run(std::vector<std::string> const& args, std::string* out = nullptr) {
    std::vector<char*> argv;
    // The spawn call takes char* but does not write through it. The strings belong to args, which
    // outlives the call.
    for (auto const& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    if (out && ::pipe(pipeEnds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out) {
        // The child carries these out in order: the write end becomes its standard output, then
        // both original pipe ends are closed, which leaves it just that copy.
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our write end has to be closed before reading, or read would wait for an end of file that
    // cannot come. Reading goes before waitpid, since a child that fills the pipe would otherwise
    // block while we wait for its exit.
    if (out) {
        ::close(pipeEnds[1]);
        if (spawned == 0) {
            char buffer[256];
            ssize_t n;
            while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) out->append(buffer, static_cast<size_t>(n));
        }
        ::close(pipeEnds[0]);
    }
    if (spawned != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal has no exit status and counts as -1 too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened gives no bytes, which is why readsWhatSoxWrites checks that its
// expected image is not empty.
Bytes readDiskFile(std::string const& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeDiskFile(std::string const& p, Bytes const& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The name also serves as the file's extension, from which sox tells what type to write.
struct Format {
    char const* name;
    bool aiff;
    UINT16 channels;
    UINT16 bits;
    UINT32 rate;
};

std::string describe(Format const& f) {
    return std::string(f.name) + " " + std::to_string(f.channels) + "ch " + std::to_string(f.bits) + "bit " +
           std::to_string(f.rate) + "Hz";
}

std::vector<Format> allFormats(bool aiff) {
    std::vector<Format> formats;
    for (UINT16 channels : {1, 2})
        for (UINT16 bits : {8, 16, 24})
            for (UINT32 rate : {22050u, 44100u, 48000u, 96000u})
                formats.push_back({aiff ? "aiff" : "wav", aiff, channels, bits, rate});
    return formats;
}

// Raw output in the file's own sample encoding and byte order.
std::vector<std::string> rawArgs(Format const& f, std::string const& in, std::string const& out) {
    // WAV keeps 8-bit samples unsigned and wider ones signed, in little-endian order; AIFF keeps
    // them signed and big-endian. -D turns dithering off, so the samples come out unchanged.
    bool unsignedBytes = !f.aiff && f.bits == 8;
    return {"sox", "-D", in, "-t", "raw", "-e", unsignedBytes ? "unsigned-integer" : "signed-integer",
            "-b", std::to_string(f.bits), f.aiff ? "-B" : "-L", out};
}

std::unique_ptr<RiffWaveFile> openSample(Format const& f, std::string const& p, UINT32 mode) {
    if (f.aiff) return std::make_unique<AifFile>(p.c_str(), mode, 0);
    return std::make_unique<WavFile>(p.c_str(), mode, 0);
}

class SoxCrossCheck : public VirtualFilesTest {
protected:
    void SetUp() override {
        VirtualFilesTest::SetUp();
        // A skip here keeps the test body from running, but TearDown still runs and finds dir
        // empty.
        if (!programOnPath("sox") || !programOnPath("soxi")) GTEST_SKIP() << "sox is not installed";
        char const* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/samplefile.XXXXXX";
        // mkdtemp writes the chosen name over the X's, so it needs a writable copy with its own
        // terminator.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir = name.data();
    }
    void TearDown() override {
        if (!dir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
        VirtualFilesTest::TearDown();
    }

    std::string disk(std::string const& name) const { return dir + "/" + name; }

    std::string soxi(char const* option, std::string const& file) {
        std::string out;
        EXPECT_EQ(run({"soxi", option, file}, &out), 0) << option << " " << file;
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }

    void readsWhatSoxWrites(bool aiff);
    void soxReadsWhatWeWrite(bool aiff);

    std::string dir;
};

// Sox writes a tone and then turns its own file into raw samples, which serve as the expected
// image. Our reader gets the same file through the in-memory table and must give the same format,
// length and bytes.
void SoxCrossCheck::readsWhatSoxWrites(bool aiff) {
    for (Format const& f : allFormats(aiff)) {
        SCOPED_TRACE(describe(f));
        std::string file = disk(std::string("in.") + f.name);
        std::string raw = disk("in.raw");
        // An odd frame count gives odd 8-bit mono images and their pad byte.
        // Rate and channels given for the generator, so nothing is resampled.
        ASSERT_EQ(run({"sox", "-D", "-r", std::to_string(f.rate), "-c", std::to_string(f.channels), "-n", "-b",
                       std::to_string(f.bits), file, "synth", "1001s", "sine", "440", "sine", "660"}),
                  0);
        ASSERT_EQ(run(rawArgs(f, file, raw)), 0);
        Bytes expected = readDiskFile(raw);
        ASSERT_FALSE(expected.empty());

        Bytes bytes = readDiskFile(file);
        std::string p = path(std::string("sox.") + f.name);
        File::setFile(p.c_str(), bytes.data(), static_cast<UINT32>(bytes.size()));
        auto sample = openSample(f, p, OpenMode_Read);
        EXPECT_EQ(sample->getSampleRate(), f.rate);
        EXPECT_EQ(sample->getSampleBlockCount(), f.channels);
        EXPECT_EQ(sample->getBitsPerSample(), f.bits);
        EXPECT_EQ(sample->getSampleLength(), 1001u);
        EXPECT_EQ(std::to_string(sample->getSampleLength()), soxi("-s", file));
        EXPECT_EQ(readAll(*sample, 4096), expected);
        File::remove(p.c_str());
    }
}

void SoxCrossCheck::soxReadsWhatWeWrite(bool aiff) {
    for (Format const& f : allFormats(aiff)) {
        SCOPED_TRACE(describe(f));
        UINT32 const frames = 1001;
        Bytes image(frames * f.channels * (f.bits / 8));
        UINT32 seed = 12345;
        for (UINT8& b : image) {
            // A fixed seed and arithmetic that wraps at 32 bits give the same bytes on each run.
            // Bits 16 to 23 are taken because the low bits of such a generator repeat after few
            // steps.
            seed = seed * 1103515245u + 12345u;
            b = static_cast<UINT8>(seed >> 16);
        }
        std::string p = path(std::string("ours.") + f.name);
        {
            auto sample = openSample(f, p, OpenMode_Write);
            sample->setSampleBlockCount(f.channels);
            sample->setBitsPerSample(f.bits);
            sample->setSampleRate(f.rate);
            // Note, volume, tuning and loop are set but not compared below; sox still has to find
            // the right format and samples with them set.
            sample->setCenterNote(57);
            sample->setVolume(100);
            sample->setFineTune(70);
            sample->setLoopType(GenericWaveFile::LoopType_Forward);
            sample->setLoopStartPoint(100);
            sample->setLoopEndPoint(900);
            sample->setSampleLength(frames);
            sample->initImageReadWrite();
            for (size_t at = 0; at < image.size();) {
                // Pieces of 1000 bytes do not line up with 3-byte samples, so a sample can be
                // split between two calls. The 1001 * 2 * 3 = 6006 bytes of 24-bit stereo go as
                // six full pieces and one of 6.
                UINT32 size = std::min<UINT32>(1000, static_cast<UINT32>(image.size() - at));
                ASSERT_EQ(sample->writeImage(image.data() + at, size), ContSrvResult_Success);
                // The loop moves on by size as it stands after the call, and a zero would keep it
                // in place for ever.
                ASSERT_GT(size, 0u);
                at += size;
            }
        }
        // The writer ended with its block, so the file is read here only after it was closed.
        File in(p.c_str(), OpenMode_Read);
        Bytes bytes(in.getSize());
        ASSERT_EQ(in.fread(bytes.data(), 1, static_cast<UINT32>(bytes.size())), bytes.size());
        std::string file = disk(std::string("out.") + f.name);
        writeDiskFile(file, bytes);

        EXPECT_EQ(soxi("-r", file), std::to_string(f.rate));
        EXPECT_EQ(soxi("-c", file), std::to_string(f.channels));
        EXPECT_EQ(soxi("-b", file), std::to_string(f.bits));
        EXPECT_EQ(soxi("-s", file), std::to_string(frames));
        std::string raw = disk("out.raw");
        ASSERT_EQ(run(rawArgs(f, file, raw)), 0);
        EXPECT_EQ(readDiskFile(raw), image);
        File::remove(p.c_str());
    }
}

} // namespace

TEST_F(SoxCrossCheck, WeReadWavFilesThatSoxWrites) { readsWhatSoxWrites(false); }
TEST_F(SoxCrossCheck, WeReadAiffFilesThatSoxWrites) { readsWhatSoxWrites(true); }
TEST_F(SoxCrossCheck, SoxReadsWavFilesThatWeWrite) { soxReadsWhatWeWrite(false); }
TEST_F(SoxCrossCheck, SoxReadsAiffFilesThatWeWrite) { soxReadsWhatWeWrite(true); }
