#pragma once
// A build tool's run in the test process, its code linked into the tests: a
// test process starts no program of its own. Its command line is built as the
// program's would be, and what it writes to the standard error meanwhile is
// caught in a file of its own.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace in_process {

struct Run {
    int exitCode = -1;
    std::string errors;
};

// main(argc, argv) over program and arguments.
template <typename Main>
Run runMain(Main main, const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    Run run;
    std::FILE* caught = std::tmpfile();
    const int saved = caught ? ::dup(STDERR_FILENO) : -1;
    std::fflush(stderr);
    const bool redirected = saved >= 0 && ::dup2(::fileno(caught), STDERR_FILENO) >= 0;
    run.exitCode = main(int(words.size()), argv.data());
    std::fflush(stderr);
    if (redirected) ::dup2(saved, STDERR_FILENO);
    if (saved >= 0) ::close(saved);
    if (caught) {
        std::rewind(caught);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, caught)) > 0;) run.errors.append(buffer, n);
        std::fclose(caught);
    }
    return run;
}

} // namespace in_process
