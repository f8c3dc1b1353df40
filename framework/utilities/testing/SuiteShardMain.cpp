// The main of every test program. Under CTest a program runs as several
// processes (TOLLAN_SHARD_COUNT, TOLLAN_SHARD_INDEX); each takes whole suites
// rather than every n-th test, so that a suite sharing one editor core starts it
// in one process instead of in each. A filter given by hand runs as asked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

bool readShardVariable(const char* name, int& value) {
    const char* text = std::getenv(name);
    if (!text || !*text) return false;
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (*end != '\0' || parsed < 0 || parsed > 1000) return false;
    value = static_cast<int>(parsed);
    return true;
}

// Suites by size, largest first, each to the shard with the fewest tests so far;
// a suite larger than a shard's share goes test by test instead, so that one
// large suite does not make one long process. The same split in every process.
std::string suiteShardFilter(int count, int index) {
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    std::vector<std::pair<int, std::string>> suites;
    int total = 0;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite* suite = unit.GetTestSuite(i);
        suites.emplace_back(suite->total_test_count(), suite->name());
        total += suite->total_test_count();
    }
    const int share = (total + count - 1) / count;
    std::vector<int> load(static_cast<std::size_t>(count), 0);
    std::string filter;
    auto assign = [&](int tests, const std::string& pattern) {
        const auto least = std::min_element(load.begin(), load.end()) - load.begin();
        load[static_cast<std::size_t>(least)] += tests;
        if (least != index) return;
        if (!filter.empty()) filter += ':';
        filter += pattern;
    };
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite* suite = unit.GetTestSuite(i);
        if (suite->total_test_count() <= share) continue;
        for (int t = 0; t < suite->total_test_count(); ++t)
            assign(1, std::string(suite->name()) + '.' + suite->GetTestInfo(t)->name());
    }
    std::sort(suites.begin(), suites.end(),
              [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    for (const auto& [tests, name] : suites)
        if (tests <= share) assign(tests, name + ".*");
    // No test for this shard: a positive pattern that matches no test name.
    return filter.empty() ? std::string("-*") : filter;
}

// The test command counts the test cases from a tally (TOLLAN_TEST_TALLY) to which
// every process adds a line with how many it ran, rather than loading each
// sanitizer-built program once more to list them.
void addToTally(int ran) {
    const char* path = std::getenv("TOLLAN_TEST_TALLY");
    if (!path || !*path) return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "test tally %s: cannot open\n", path);
        return;
    }
    // One short write to a file opened for appending: lines of processes that end
    // together do not mix.
    const std::string line = std::to_string(ran) + '\n';
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        std::fprintf(stderr, "test tally %s: cannot write\n", path);
    ::close(fd);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A process with a filter of its own (a child a test starts, a run by hand) is
    // not one of the command's: it neither shards nor counts.
    const bool unfiltered = testing::GTEST_FLAG(filter) == "*";
    int count = 0;
    int index = 0;
    if (readShardVariable("TOLLAN_SHARD_COUNT", count) && readShardVariable("TOLLAN_SHARD_INDEX", index) &&
        count > 1 && index < count && unfiltered)
        testing::GTEST_FLAG(filter) = suiteShardFilter(count, index);
    const int result = RUN_ALL_TESTS();
    if (unfiltered && !testing::GTEST_FLAG(list_tests))
        addToTally(testing::UnitTest::GetInstance()->test_to_run_count());
    return result;
}
