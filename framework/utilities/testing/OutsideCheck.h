#pragma once
// A check that another program makes of what a test wrote: python's struct or
// mido reading the bytes, pngcheck reading a picture. A test process starts no
// program itself: a child started from it (QProcess starts one in the parent's
// own memory) leaves the thread sanitizer blind to the locks the process holds.
// The test files the check here instead, and CTest runs it after the program's
// processes, as the test <program>.outside (outside_checks.py beside this
// header; tollan_outside_checks in cmake/Tollan.cmake registers it).
//
//   outside_check::Check({"/usr/bin/python3", script, "block.bin"})
//       .withFile("block.bin", bytes)
//       .expectOutput("header 0 3 4\nexact\n")
//       .submit();
//
// The program runs in a folder of the check's own, where its files lie.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace outside_check {

class Check {
public:
    explicit Check(std::vector<std::string> command) : m_command(std::move(command)) {}

    // A file the program reads, by its name in the check's folder.
    Check& withFile(const std::string& name, std::string_view bytes) {
        m_files.emplace_back(name, std::string(bytes));
        return *this;
    }
    Check& withInput(std::string_view bytes) {
        m_input = std::string(bytes);
        return *this;
    }
    // The exit code (0 unless said), or any but 0.
    Check& expectExit(int code) {
        m_exit = std::to_string(code);
        return *this;
    }
    Check& expectFailure() {
        m_exit = "nonzero";
        return *this;
    }
    // The whole standard output.
    Check& expectOutput(std::string text) {
        m_output = std::move(text);
        return *this;
    }
    // Rules on the standard output's lines: their number, line n (from 1; -1 the
    // last) being text, n lines being text, n lines containing text; and text
    // anywhere in what the program wrote, either output.
    Check& expectLineCount(int count) { return rule("lines " + std::to_string(count)); }
    Check& expectLine(int index, const std::string& text) {
        return rule("line " + std::to_string(index) + " " + text);
    }
    Check& expectLinesEqual(int count, const std::string& text) {
        return rule("equal " + std::to_string(count) + " " + text);
    }
    Check& expectLinesContaining(int count, const std::string& text) {
        return rule("containing " + std::to_string(count) + " " + text);
    }
    Check& expectMention(const std::string& text) { return rule("mentions " + text); }

    // Files the check under the running test's name; a failure of the test
    // where that cannot be done.
    void submit() const {
#ifdef TOLLAN_OUTSIDE_CHECKS
        namespace fs = std::filesystem;
        const fs::path folder = fs::path(TOLLAN_OUTSIDE_CHECKS) / "checks" / nextName();
        std::error_code error;
        fs::remove_all(folder, error);
        fs::create_directories(folder, error);
        if (error) {
            ADD_FAILURE() << "cannot make " << folder << ": " << error.message();
            return;
        }
        std::string command;
        for (const std::string& argument : m_command) command += argument + '\0';
        std::string expect = "exit " + m_exit + "\n";
        for (const std::string& rule : m_rules) expect += rule + "\n";
        std::vector<std::pair<std::string, std::string>> files = m_files;
        files.emplace_back("command", command);
        files.emplace_back("expect", expect);
        if (m_input) files.emplace_back("stdin", *m_input);
        if (m_output) files.emplace_back("output", *m_output);
        for (const auto& [name, bytes] : files) {
            std::ofstream out(folder / name, std::ios::binary);
            out.write(bytes.data(), std::streamsize(bytes.size()));
            if (!out.good()) ADD_FAILURE() << "cannot write " << folder / name;
        }
#else
        ADD_FAILURE() << "this program files no checks of other programs: register it with tollan_outside_checks";
#endif
    }

private:
    Check& rule(const std::string& text) {
        if (text.find('\n') != std::string::npos) ADD_FAILURE() << "a rule of one line has a line break: " << text;
        m_rules.push_back(text);
        return *this;
    }

    // Suite.Test, and .2, .3 ... for a test's further checks.
    static std::string nextName() {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside";
        for (char& c : name)
            if (c == '/') c = '_';
        static std::map<std::string, int> filed;
        const int number = ++filed[name];
        return number == 1 ? name : name + "." + std::to_string(number);
    }

    std::vector<std::string> m_command;
    std::vector<std::pair<std::string, std::string>> m_files;
    std::optional<std::string> m_input;
    std::optional<std::string> m_output;
    std::string m_exit = "0";
    std::vector<std::string> m_rules;
};

// A file that a program made for the tests before they ran (tollan_outside_input
// in cmake/Tollan.cmake), by its name; empty, with a failure, when it is missing.
inline std::filesystem::path madeBefore(const std::string& name) {
#ifdef TOLLAN_OUTSIDE_CHECKS
    const std::filesystem::path path = std::filesystem::path(TOLLAN_OUTSIDE_CHECKS) / "inputs" / name;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return path;
    ADD_FAILURE() << path << " is missing: CTest makes it before the program runs (ctest -R <program>)";
#else
    ADD_FAILURE() << "this program reads nothing made before it: register it with tollan_outside_checks";
    (void)name;
#endif
    return {};
}

} // namespace outside_check
