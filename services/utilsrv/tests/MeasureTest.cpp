/*
 * Exercises the recorder Measure through its environment settings, its raw buffer, the report it
 * writes and the reading back of that report. The recorder takes its settings on construction, so
 * a test sets the variables first and constructs second. check(), start() and stop() append
 * records to the buffer, dump() or the destructor adds them to the report as a block, and Reader
 * collects the blocks that loadMeasureData() finds there. The last test runs this same binary as a
 * child process, because the process-wide recorder is built at load, before a test could set its
 * variables.
 */
#include "services/utilsrv/Measure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using UtilSrv_tollan::Measure;

namespace {

// A file that can't be opened gives an empty vector, the same as an empty file, so tests that care
// about the difference ask exists() first.
std::vector<UINT8> readFile(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(std::string const& path, std::vector<UINT8> const& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// True for a directory as well as a file; the test with a directory as report path relies on that.
bool exists(std::string const& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Copies the word out because a block may start at an odd offset: the second one in the dump test
// begins at byte 137, where a cast to SINT32* would be misaligned. The caller makes sure that four
// bytes are there.
SINT32 wordAt(std::vector<UINT8> const& bytes, std::size_t offset) {
    SINT32 word = 0;
    std::memcpy(&word, bytes.data() + offset, sizeof word);
    return word;
}

// An info follows its label directly, so its address depends on the label's length and has no
// alignment. The caller must pass a position with a whole info behind it.
Measure::_MeasureInfo infoAt(UINT8 const* bytes) {
    Measure::_MeasureInfo info;
    std::memcpy(&info, bytes, sizeof info);
    return info;
}

// Cleared both before and after a test, so that neither the caller's shell nor an earlier test can
// switch recording on. A variable that a new test sets belongs in this list too.
char const* const MeasureVariables[] = {"MEASURE_MEMORY_SIZE", "MEASURE_MEMORY_EXPAND_SIZE", "MEASURE_REPORT_FILE",
                                        "MEASURE_DEBUG"};

// Fresh environment and a private temporary folder per test.
class MeasureTest : public ::testing::Test {
protected:
    std::string folder;
    std::string report;

    void SetUp() override {
        for (char const* name : MeasureVariables) ::unsetenv(name);
        char const* tmp = std::getenv("TMPDIR");
        // mkdtemp() replaces the six X characters in place, so the pattern has to be a writable
        // string and holds the real folder name afterwards.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/measure-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        report = folder + "/report.dat";
        ::setenv("MEASURE_REPORT_FILE", report.c_str(), 1);
    }
    // Runs after the locals of the test body are gone, so a report written by a recorder's
    // destructor is already there to be deleted. rmdir() takes empty folders only, hence the
    // report and the subfolder go before the folder itself.
    void TearDown() override {
        for (char const* name : MeasureVariables) ::unsetenv(name);
        // The reallocator is set for the whole class, not for one object; without this reset a
        // test that makes allocation fail would spoil the ones after it.
        Measure::setReallocator(nullptr);
        ::unlink(report.c_str());
        ::rmdir((folder + "/sub").c_str());
        ::rmdir(folder.c_str());
    }
};

// One dump as read back. The first four numbers come from the block's header; the header's fifth
// word, the record count, shows up as the size of the two vectors, where labels[i] belongs to
// records[i].
struct Block {
    SINT32 enlargements, startStop, reading, ticks;
    std::vector<std::string> labels;
    std::vector<Measure::_MeasureInfo> records;
};

// Overrides the hook that loadMeasureData() calls once per complete block. The inherited
// constructor with a path makes an object that reads that report.
class Reader : public Measure {
public:
    using Measure::Measure;
    std::vector<Block> blocks;
    void processMeasureData(SINT32& e, SINT32& s, SINT32& r, SINT32& t, std::vector<std::string>& labels,
                            std::vector<_MeasureInfo>& records) override {
        // Stores copies, since the arguments are references into whatever the loader is working
        // with.
        blocks.push_back({e, s, r, t, labels, records});
    }
};

// Ten characters make a record of 10 + 1 + 28 = 39 bytes, the size on which the buffer tests base
// their numbers.
std::string const TenChars = "0123456789";

} // namespace

TEST_F(MeasureTest, WithoutMemorySizeNothingIsRecordedOrWritten) {
    {
        Measure m;
        EXPECT_FALSE(m.hasBuffer());
        EXPECT_EQ(m.getCapacity(), 0u);
        // Recording calls are allowed without a buffer and do nothing, so instrumented code needs
        // no test of its own for whether measuring is on.
        m.check(1, "label");
        m.start();
        m.stop();
        EXPECT_EQ(m.getRecordSum(), 0u);
        m.dump();
        EXPECT_FALSE(exists(report));
    } // destruction dumps: still nothing
    EXPECT_FALSE(exists(report));
    // The process's recorder was built without the variable, so it is off as well.
    EXPECT_FALSE(UtilSrv_tollan::measureObject.hasBuffer());
}

// An explicit 0 acts like an unset size. The old report must survive, because a recorder that is
// off has no new data to replace it with.
TEST_F(MeasureTest, ZeroMemorySizeKeepsRecordingOffAndLeavesAnOldReport) {
    writeFile(report, {1, 2, 3});
    ::setenv("MEASURE_MEMORY_SIZE", "0", 1);
    {
        Measure m;
        EXPECT_FALSE(m.hasBuffer());
        EXPECT_FALSE(m.isRemoveReportFile());
        EXPECT_EQ(m.getReportFile(), report);
    }
    EXPECT_EQ(readFile(report).size(), 3u);
}

// Without an expand size the buffer grows by its initial size, so "100" alone gives 100 and 100.
// Text that isn't a number counts as 0, which leaves recording off.
TEST_F(MeasureTest, SettingsFromTheEnvironment) {
    struct Case {
        char const* size;
        char const* expand; // null: not set
        UINT32 capacity, expandSize;
    } const cases[] = {
        {"100", nullptr, 100, 100},
        {"100", "30", 100, 30},
        {"abc", nullptr, 0, 0},
        {"-5", nullptr, 0, 0}, // a negative size never wraps into a huge one
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.size);
        ::setenv("MEASURE_MEMORY_SIZE", c.size, 1);
        if (c.expand)
            ::setenv("MEASURE_MEMORY_EXPAND_SIZE", c.expand, 1);
        else
            ::unsetenv("MEASURE_MEMORY_EXPAND_SIZE");
        Measure m;
        EXPECT_EQ(m.getCapacity(), c.capacity);
        EXPECT_EQ(m.getExpandSize(), c.expandSize);
        EXPECT_EQ(m.hasBuffer(), c.capacity != 0);
        ::unlink(report.c_str());
    }
    ::unsetenv("MEASURE_REPORT_FILE");
    ::setenv("MEASURE_MEMORY_SIZE", "0", 1);
    // Size 0 keeps this object from writing, so checking the default name leaves no utilmeas.dat
    // in the working directory.
    Measure defaults;
    EXPECT_EQ(defaults.getReportFile(), "utilmeas.dat");
}

TEST_F(MeasureTest, RecordsNeed39BytesAndTheThirdEnlargesTheBuffer) {
    ::setenv("MEASURE_MEMORY_SIZE", "100", 1);
    Measure m;
    ASSERT_TRUE(m.hasBuffer());
    m.check(42, TenChars.c_str());
    EXPECT_EQ(m.getUsedSize(), 39u);
    m.check(43, TenChars.c_str());
    EXPECT_EQ(m.getUsedSize(), 78u);
    EXPECT_EQ(m.getCapacity(), 100u);
    EXPECT_EQ(m.getEnlargements(), 0);
    // The buffer has to stay larger than its contents: 78 + 39 = 117 reaches the 100 bytes, so one
    // step of 100 is added before the record is stored. Capacity becomes 200 and the first two
    // records keep their place at the front.
    m.check(44, TenChars.c_str()); // needs 117 >= 100
    EXPECT_EQ(m.getCapacity(), 200u);
    EXPECT_EQ(m.getEnlargements(), 1);
    EXPECT_EQ(m.getUsedSize(), 117u);
    EXPECT_EQ(m.getRecordSum(), 3u);

    // Label, zero byte, then the 28 bytes of the info, without alignment.
    UINT8 const* b = m.getBuffer();
    for (int i = 0; i < 3; ++i) {
        // Comparing 11 bytes takes in the zero byte after the ten characters. The info therefore
        // starts at 39 * i + 11, for example at 50 for the second record.
        EXPECT_EQ(std::memcmp(b + 39 * i, "0123456789", 11), 0);
        Measure::_MeasureInfo info = infoAt(b + 39 * i + 11);
        EXPECT_EQ(info.type, 42u + i);
        EXPECT_EQ(info.processId, 0); // debug off
        EXPECT_GE(info.microseconds, 0);
        EXPECT_LT(info.microseconds, 1000000);
    }
}

// A record may trigger one enlargement at most. Here 200 + 1 + 28 = 229 wouldn't fit into 100 +
// 100, so the record is given up before the buffer is touched, and neither the capacity nor the
// enlargement count changes.
TEST_F(MeasureTest, RecordTooLongForOneEnlargementIsDropped) {
    ::setenv("MEASURE_MEMORY_SIZE", "100", 1);
    Measure m;
    std::string label(200, 'x'); // needs 229, one enlargement gives 200
    m.check(1, label.c_str());
    EXPECT_EQ(m.getCapacity(), 100u);
    EXPECT_EQ(m.getEnlargements(), 0);
    EXPECT_EQ(m.getRecordSum(), 0u);
    EXPECT_EQ(m.getUsedSize(), 0u);
    m.check(1, TenChars.c_str()); // the buffer is still usable
    EXPECT_EQ(m.getRecordSum(), 1u);
}

TEST_F(MeasureTest, NestedStartAndStopWithDebugGiveTypes4675) {
    ::setenv("MEASURE_MEMORY_SIZE", "1000", 1);
    ::setenv("MEASURE_DEBUG", "ON", 1);
    // The constructor prints the settings when debug is on, so the capture has to surround the
    // construction.
    testing::internal::CaptureStdout();
    Measure m;
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Measure class uses ...\n"
                   "    memory size [ initial: 1000 bytes / expand: 1000 bytes ]\n"
                   "    report file [ " + report + " ]\n");
    EXPECT_TRUE(m.isDebug());
    m.start();
    m.start();
    m.stop();
    m.stop();
    ASSERT_EQ(m.getRecordSum(), 4u);
    // The outer pair gives 4 and 5, the nested pair 6 and 7. The calls run outer start, inner
    // start, inner stop, outer stop, which puts the inner pair in the middle.
    UINT32 const types[] = {4, 6, 7, 5};
    for (int i = 0; i < 4; ++i) {
        // An empty label still takes its zero byte, so these records are 1 + 28 = 29 bytes long
        // and the info begins at byte 1.
        UINT8 const* record = m.getBuffer() + 29 * i;
        EXPECT_EQ(record[0], 0); // empty label
        Measure::_MeasureInfo info = infoAt(record + 1);
        EXPECT_EQ(info.type, types[i]);
        // In start and stop records the seconds field carries the process id instead of a time.
        EXPECT_EQ(info.seconds, static_cast<SINT32>(::getpid()));
    }
    // With debug on, check records the process id.
    m.check(9, "x");
    // Skips the four 29-byte records, then the two bytes of the label "x" and its zero.
    EXPECT_EQ(infoAt(m.getBuffer() + 4 * 29 + 2).processId, static_cast<SINT32>(::getpid()));
}

TEST_F(MeasureTest, DebugNeedsExactlyOn) {
    ::setenv("MEASURE_DEBUG", "on", 1);
    Measure m;
    EXPECT_FALSE(m.isDebug());
}

// stop() needs the entry that a matching start() leaves behind. Without one it reports to stderr
// and adds no record, so the buffer never holds an end without a beginning.
TEST_F(MeasureTest, StopWithoutStartReportsMissingSchedInfo) {
    ::setenv("MEASURE_MEMORY_SIZE", "100", 1);
    Measure m;
    testing::internal::CaptureStderr();
    m.stop();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Measure::stop:: can't find SchedInfo.\n");
    EXPECT_EQ(m.getRecordSum(), 0u);
}

TEST_F(MeasureTest, ConstructorRemovesAnOldReportOnce) {
    writeFile(report, {1, 2, 3, 4});
    ::setenv("MEASURE_MEMORY_SIZE", "100", 1);
    {
        Measure m;
        EXPECT_TRUE(m.isRemoveReportFile());
        // The old file goes at construction, not at the first dump; later dumps can then simply
        // append.
        EXPECT_FALSE(exists(report));
    }
    EXPECT_TRUE(exists(report)); // the destructor's dump starts the new report
    // The second recorder finds the report of the first one and removes it in turn, so a report
    // holds the blocks of one recorder's lifetime.
    Measure again;
    EXPECT_TRUE(again.isRemoveReportFile());
}

TEST_F(MeasureTest, AReportPathNamingADirectoryIsNeverRemoved) {
    std::string dir = folder + "/sub";
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    ::setenv("MEASURE_REPORT_FILE", dir.c_str(), 1);
    ::setenv("MEASURE_MEMORY_SIZE", "100", 1);
    // The capture spans the whole life of the recorder because two messages are expected: one from
    // the constructor, which fails to remove the path, and one from the destructor, which fails to
    // open it for writing.
    testing::internal::CaptureStderr();
    {
        Measure m;
        EXPECT_FALSE(m.isRemoveReportFile());
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(exists(dir));
    // The result 0 of rfind(text, 0) means that the string starts with the text. What follows the
    // bracket is the system's error, which is left out of the comparison.
    EXPECT_EQ(err.rfind("Measure::Measure:: remove \"" + dir + "\" error. [", 0), 0u) << err;
    EXPECT_NE(err.find("Measure::~Measure:: can't open report file. [" + dir + "/"), std::string::npos) << err;
}

TEST_F(MeasureTest, DumpWritesAFiveWordBlockAndEmptiesTheBuffer) {
    ::setenv("MEASURE_MEMORY_SIZE", "100", 1);
    Measure m;
    m.check(1, TenChars.c_str());
    m.check(2, TenChars.c_str());
    m.check(3, TenChars.c_str()); // one enlargement
    m.dump();
    EXPECT_EQ(m.getUsedSize(), 0u);
    EXPECT_EQ(m.getRecordSum(), 0u);

    std::vector<UINT8> bytes = readFile(report);
    // A block is five 4-byte words followed by the used part of the buffer, copied as it stands:
    // 20 + 3 * 39 = 137 bytes. The unused rest of the 200-byte buffer isn't written.
    ASSERT_EQ(bytes.size(), 20u + 117u);
    EXPECT_EQ(wordAt(bytes, 0), 1);                                  // enlargements
    EXPECT_GE(wordAt(bytes, 4), 0);                                  // start + stop
    EXPECT_GE(wordAt(bytes, 8), 0);                                  // two readings
    EXPECT_EQ(wordAt(bytes, 12), static_cast<SINT32>(::sysconf(_SC_CLK_TCK)));
    EXPECT_EQ(wordAt(bytes, 16), 3);                                 // records
    EXPECT_EQ(std::memcmp(bytes.data() + 20, "0123456789", 11), 0);
    EXPECT_EQ(infoAt(bytes.data() + 20 + 11).type, 1u);

    m.dump(); // an empty second block
    bytes = readFile(report);
    // The second dump is appended even without records, as a bare header. It starts at byte 137,
    // so its record count lies at 137 + 16 = 153.
    ASSERT_EQ(bytes.size(), 20u + 117u + 20u);
    EXPECT_EQ(wordAt(bytes, 137 + 16), 0);
}

TEST_F(MeasureTest, ReportWithTwoDumpsIsProcessedAsTwoBlocksInFileOrder) {
    ::setenv("MEASURE_MEMORY_SIZE", "100", 1);
    {
        Measure m;
        m.check(10, "first");
        m.dump();
        m.check(11, "second");
        // An empty label has to come back as an empty string, not vanish; otherwise labels and
        // records would no longer match by index.
        m.check(12, "");
    } // the destructor dumps the second block
    Reader reader(report.c_str());
    // A reader has no recording buffer, so its destructor doesn't add a block to the report it has
    // just read.
    EXPECT_FALSE(reader.hasBuffer());
    reader.loadMeasureData();
    ASSERT_EQ(reader.blocks.size(), 2u);
    EXPECT_EQ(reader.blocks[0].labels, (std::vector<std::string>{"first"}));
    ASSERT_EQ(reader.blocks[0].records.size(), 1u);
    EXPECT_EQ(reader.blocks[0].records[0].type, 10u);
    EXPECT_EQ(reader.blocks[1].labels, (std::vector<std::string>{"second", ""}));
    ASSERT_EQ(reader.blocks[1].records.size(), 2u);
    EXPECT_EQ(reader.blocks[1].records[1].type, 12u);
    EXPECT_EQ(reader.blocks[1].ticks, static_cast<SINT32>(::sysconf(_SC_CLK_TCK)));
    EXPECT_EQ(reader.getEnlargements(), 1); // one 8192-byte step of reading
}

// A null path means that no path was given: the environment variable is asked first, and the fixed
// name is used when that is unset too.
TEST_F(MeasureTest, ReaderFallsBackToTheEnvironmentThenTheDefault) {
    Reader fromEnvironment(nullptr);
    EXPECT_EQ(fromEnvironment.getReportFile(), report);
    ::unsetenv("MEASURE_REPORT_FILE");
    Reader fromDefault(nullptr);
    EXPECT_EQ(fromDefault.getReportFile(), "utilmeas.dat");
}

TEST_F(MeasureTest, CutRecordsGiveAFormatErrorAfterTheCompleteBlocks) {
    ::setenv("MEASURE_MEMORY_SIZE", "100", 1);
    {
        Measure m;
        m.check(1, "a");
        m.dump();
        m.check(2, "b");
    }
    std::vector<UINT8> whole = readFile(report);
    // Each record has a one-letter label and takes 1 + 1 + 28 = 30 bytes, which makes two blocks
    // of 50 bytes.
    ASSERT_EQ(whole.size(), 2u * (20 + 30));
    // The cuts all fall into the second block. Of 100 bytes, removing 1 leaves the info one byte
    // short, removing 29 leaves the letter "b" without its zero, and removing 31 leaves 19 of the
    // 20 header bytes. The first block has been handed over by then and stays.
    struct Case {
        char const* name;
        std::size_t cut; // bytes removed from the end
        std::size_t blocks;
    } const cases[] = {
        {"info cut short", 1, 1},
        {"label without its zero byte", 29, 1},
        {"header cut short", 30 + 1, 1},
        {"whole", 0, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(report, std::vector<UINT8>(whole.begin(), whole.end() - static_cast<long>(c.cut)));
        Reader reader(report.c_str());
        testing::internal::CaptureStderr();
        reader.loadMeasureData();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(reader.blocks.size(), c.blocks);
        EXPECT_EQ(err, c.cut ? "Measure::loadMeasureData:: data format error.\n" : "");
    }
    // A record count far beyond the data is bounded by the data.
    std::vector<UINT8> huge(whole.begin(), whole.begin() + 50);
    // Overwrites the count word with all bits set. The one real record is there, but the block as
    // a whole fails and isn't passed on, so the hook never sees part of a block.
    SINT32 count = -1;
    std::memcpy(huge.data() + 16, &count, 4);
    writeFile(report, huge);
    Reader reader(report.c_str());
    testing::internal::CaptureStderr();
    reader.loadMeasureData();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Measure::loadMeasureData:: data format error.\n");
    EXPECT_TRUE(reader.blocks.empty());
}

TEST_F(MeasureTest, LoadingAMissingReportProcessesNothing) {
    Reader reader((folder + "/missing.dat").c_str());
    testing::internal::CaptureStderr();
    reader.loadMeasureData();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Measure::loadMeasureData:: can't open report file. [" + folder + "/missing.dat/", 0), 0u)
        << err;
    EXPECT_TRUE(reader.blocks.empty());
    // Constructing the reader doesn't need the file, which is written afterwards. An empty report
    // is zero blocks.
    Reader empty(report.c_str());
    writeFile(report, {});
    empty.loadMeasureData();
    EXPECT_TRUE(empty.blocks.empty());
}

TEST_F(MeasureTest, WithoutABufferTheDumpWritesTheFatalErrorText) {
    // Makes the very first allocation fail. It must be in place before the constructor runs.
    Measure::setReallocator([](void*, std::size_t) -> void* { return nullptr; });
    ::setenv("MEASURE_MEMORY_SIZE", "100", 1);
    testing::internal::CaptureStderr();
    {
        Measure m;
        EXPECT_FALSE(m.hasBuffer());
        // Capacity remains the requested size even without memory, so hasBuffer() is the test for
        // whether recording works.
        EXPECT_EQ(m.getCapacity(), 100u);
        m.check(1, "x"); // nothing
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Measure::Measure:: memory allocate error.\n");
    std::vector<UINT8> bytes = readFile(report);
    // Recording was asked for but failed, so the report says so with 13 characters and a zero byte
    // instead of a block. That sets it apart from recording being off, where no file appears.
    std::vector<UINT8> expected = {'f', 'a', 't', 'a', 'l', ' ', 'e', 'r', 'r', 'o', 'r', '!', '\n', 0};
    EXPECT_EQ(bytes, expected);
}

TEST_F(MeasureTest, FailedEnlargementEndsRecording) {
    ::setenv("MEASURE_MEMORY_SIZE", "100", 1);
    Measure m;
    m.check(1, TenChars.c_str());
    m.check(1, TenChars.c_str());
    // Installed after two records fill 78 of 100 bytes, so the next check() is the first call that
    // needs more memory.
    Measure::setReallocator([](void*, std::size_t) -> void* { return nullptr; });
    testing::internal::CaptureStderr();
    m.check(1, TenChars.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Measure::saveMeasureData:: memory reallocate error.\n");
    EXPECT_FALSE(m.hasBuffer());
    m.check(1, TenChars.c_str()); // nothing from now on
    // A working allocator doesn't bring recording back. The dump writes the 14-byte error text,
    // and the two records taken earlier don't appear in the report.
    Measure::setReallocator(nullptr);
    m.dump();
    EXPECT_EQ(readFile(report).size(), 14u);
}

// Run by the next test in a child process: the process's own recorder, built at
// load from the child's environment, records one checkpoint and dumps at exit.
TEST(MeasureProcessChild, RecordsIntoTheProcessRecorder) {
    // In a normal run of the suite this test is skipped, as the process recorder has no settings
    // there.
    if (!std::getenv("MEASURE_TEST_CHILD")) GTEST_SKIP() << "runs only as a child of MeasureProcess";
    UtilSrv_tollan::measureObject.check(77, "child");
}

namespace {

// Runs this binary again with one test selected and returns its exit code, or -1 if it couldn't be
// started, awaited or ended by a signal. The given entries have the form NAME=value.
int runChild(std::vector<std::string> const& extraEnvironment) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // Drops inherited recorder settings, so the child sees just those the caller passes, and
        // inherited test options, which could change which tests the child runs or where it
        // reports.
        if (entry.rfind("MEASURE_", 0) == 0 || entry.rfind("GTEST_", 0) == 0) continue;
        env.push_back(entry);
    }
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    env.push_back("MEASURE_TEST_CHILD=1");
    // These pointers lead into the strings of env, so env must not change from here until the
    // spawn. The list ends with a null pointer, as the system requires.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=MeasureProcessChild.RecordsIntoTheProcessRecorder";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(MeasureTest, ProcessRecorderWritesItsReportOnlyWhenAsked) {
    // Without a size the child's check() is a no-op, and its exit leaves no file behind.
    ASSERT_EQ(runChild({"MEASURE_REPORT_FILE=" + report}), 0);
    EXPECT_FALSE(exists(report));

    ASSERT_EQ(runChild({"MEASURE_REPORT_FILE=" + report, "MEASURE_MEMORY_SIZE=200"}), 0);
    Reader reader(report.c_str());
    reader.loadMeasureData();
    // The record was made through the global object and dumped by its destructor at process exit,
    // which is why the report is read only after the child has been awaited.
    ASSERT_EQ(reader.blocks.size(), 1u);
    EXPECT_EQ(reader.blocks[0].labels, (std::vector<std::string>{"child"}));
    EXPECT_EQ(reader.blocks[0].records[0].type, 77u);
}
