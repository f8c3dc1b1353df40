/*
 * Checks that UDebug sends nothing to its sink until useSyslog, then delivers formatted text with
 * a priority, and stops again after useStdout. Each test runs between a SetUp that installs a
 * recording sink and fixed clock and a TearDown that removes them.
 */
#include "services/events/UDebug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Line {
    int priority;
    std::string text;
};

class RecordingSink : public UDebug::Sink {
public:
    std::string ident;
    int option = -1, facility = -1;
    std::vector<Line> lines;
    void open(char const* i, int o, int f) override { ident = i, option = o, facility = f; }
    // Copies the text into a std::string, so recorded lines stay valid whatever the caller does
    // with its buffer.
    void write(int p, char const* t) override { lines.push_back({p, t}); }
};

// 3723 s is 1 h 2 min 3 s; the stamp expected below, 02m03.000042s, leaves out the hour.
timeval fixedClock() { return timeval{3723, 42}; }

class UDebugTest : public ::testing::Test {
protected:
    RecordingSink sink;
    void SetUp() override {
        UDebug::setSink(&sink);
        UDebug::setClock(&fixedClock);
    }
    // The sink dies with the fixture, so UDebug must let go of its pointer here.
    void TearDown() override {
        UDebug::useStdout();
        UDebug::setSink(nullptr);
        UDebug::setClock(nullptr);
    }
};

} // namespace

TEST_F(UDebugTest, SilentUntilSwitchedOn) {
    UDebug::dumpError("x %d\n", 1);
    UDebug::dumpErrorTime();
    UDebug::dumpErrorError(2);
    EXPECT_TRUE(sink.lines.empty());
}

TEST_F(UDebugTest, WritesAtPrioritiesAfterUseSyslog) {
    UDebug::useSyslog("tollan-test");
    EXPECT_EQ(sink.ident, "tollan-test");
    EXPECT_EQ(sink.option, 5);
    EXPECT_EQ(sink.facility, 8);
    UDebug::dumpError("%s:%d ", "f.cpp", 7);
    UDebug::dumpTrace("trace\n");
    UDebug::dumpErrorError(2);
    // ASSERT stops the test here, before the indexing below could run past the end.
    ASSERT_EQ(sink.lines.size(), 3u);
    EXPECT_EQ(sink.lines[0].priority, 3);
    EXPECT_EQ(sink.lines[0].text, "f.cpp:7 ");
    EXPECT_EQ(sink.lines[1].priority, 7);
    EXPECT_EQ(sink.lines[2].text, "No such file or directory\n");
    UDebug::useStdout();
    UDebug::dumpError("dropped");
    EXPECT_EQ(sink.lines.size(), 3u);
}

TEST_F(UDebugTest, TimeStamp) {
    UDebug::useSyslog("t");
    UDebug::dumpErrorTime();
    UDebug::dumpTraceTime();
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0].text, "02m03.000042s / ");
    EXPECT_EQ(sink.lines[1].priority, 7);
}
