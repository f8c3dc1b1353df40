// The program tollan-editor as a user starts it: without a display it says so
// and ends with code 2 before Qt starts; without MIDI its window opens
// offscreen, its standard error stays quiet ("No MIDI ports found" is the
// status bar's), and SIGTERM or SIGINT close it
// in order with code 0. Quit from inside the event that asked for it ends the
// same way once that event has returned (run through the quit driver, which
// clicks the menu as a user does).
#include "platform/siminstrument/testing/SimProgram.h"
#include "platform/siminstrument/testing/TestProcess.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace {

using tollan_sim_testing::PrivateFolder;
using tollan_sim_testing::SimProgram;

// Counts matches that do not overlap, as the search goes on behind each one. The text looked for
// must not be empty, or the position would never advance.
std::size_t hostProgramCount(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

TEST(HostProgramTest, WithoutADisplayItSaysSoAndEndsWithCode2) {
    std::string error;
    // The display variables are set to empty, so that a display of the session running the tests
    // is not picked up.
    auto program = SimProgram::start(
        {TOLLAN_HOST_EDITOR_PROGRAM, {}, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}}, error);
    ASSERT_TRUE(program) << error;
    const std::optional<int> status = program->waitForEnd(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, 2) << "a negative status is the signal that ended it (an abort leaves a core)";
    const std::string errors = program->errors();
    // rfind with position 0 matches only at the start, so the message has to be the first thing
    // written.
    EXPECT_EQ(errors.rfind("tollan-editor: no display found", 0), 0u) << errors;
    // A single newline means that the message is the only line.
    EXPECT_EQ(hostProgramCount(errors, "\n"), 1u) << errors;
}

// One signal to end the program with; the name becomes the last part of the test's name.
struct HostProgramEnd {
    const char* name;
    int signal;
};

class HostProgramSignalTest : public ::testing::TestWithParam<HostProgramEnd> {};

TEST_P(HostProgramSignalTest, WithoutMidiTheWindowOpensStandardErrorStaysQuietAndTheSignalEndsWith0) {
    // Settings and data go to folders of the test's own, so the user's files neither influence the
    // run nor are changed by it.
    PrivateFolder config("tollan-host-config");
    PrivateFolder data("tollan-host-data");
    ASSERT_TRUE(config.ok() && data.ok());
    std::string error;
    // TOLLAN_STARTUP_LINES=1 makes the program print the two lines waited for below; without it
    // they would never come.
    auto program = SimProgram::start({TOLLAN_HOST_EDITOR_PROGRAM,
                                      {},
                                      {"QT_QPA_PLATFORM=offscreen", "TOLLAN_MIDI_SYSTEM=off", "TOLLAN_STARTUP_LINES=1",
                                       "XDG_CONFIG_HOME=" + config.path().string(),
                                       "XDG_DATA_HOME=" + data.path().string()}},
                                     error);
    ASSERT_TRUE(program) << error;
    ASSERT_TRUE(program->waitForLine([](const std::string& line) { return line == "tollan-editor: editor shown"; },
                                     std::chrono::seconds(120)))
        << program->errors();
    // The signal is sent only after the first paint, so it meets a running window and not a
    // program still starting up.
    ASSERT_TRUE(program->waitForLine([](const std::string& line) { return line == "tollan-editor: first paint"; },
                                     test_deadline::kMustCome))
        << program->errors();
    ::kill(program->pid(), GetParam().signal);
    const std::optional<int> status = program->waitForEnd(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still running";
    // A signal that simply killed the program would give a negative status; 0 means that it was
    // caught and the program closed in order.
    EXPECT_EQ(*status, 0) << program->errors();
    EXPECT_EQ(hostProgramCount(program->errors(), "No MIDI ports found"), 0u) << program->errors();
}

// The way is handed to the quit driver in TOLLAN_QUIT_DRIVER_WAY; returned is the line the driver
// must print for it.
struct HostProgramQuitWay {
    const char* name;
    const char* way;
    const char* returned;
};

class HostProgramQuitTest : public ::testing::TestWithParam<HostProgramQuitWay> {};

// Quit from inside the event that asks for it (the menu's click, the window's
// close, a signal while the unsaved-changes question is open): the program
// ends after that event returned, with 0, and the sanitizers find nothing.
TEST_P(HostProgramQuitTest, QuitAskedInsideAnEventEndsAfterItWith0) {
    PrivateFolder config("tollan-host-config");
    PrivateFolder data("tollan-host-data");
    ASSERT_TRUE(config.ok() && data.ok());
    std::string error;
    auto program = SimProgram::start({TOLLAN_HOST_QUIT_DRIVER,
                                      {},
                                      {"QT_QPA_PLATFORM=offscreen", "TOLLAN_MIDI_SYSTEM=off",
                                       std::string("TOLLAN_QUIT_DRIVER_WAY=") + GetParam().way,
                                       "XDG_CONFIG_HOME=" + config.path().string(),
                                       "XDG_DATA_HOME=" + data.path().string()}},
                                     error);
    ASSERT_TRUE(program) << error;
    const std::string returned = GetParam().returned;
    // This is an EXPECT so that a missing line does not end the test: the exit status and the
    // error output below are still checked and shown.
    EXPECT_TRUE(program->waitForLine([&](const std::string& line) { return line == returned; },
                                     std::chrono::seconds(120)))
        << program->errors();
    const std::optional<int> status = program->waitForEnd(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, 0) << program->errors();
    // Sanitizer reports are looked for in the error text as well, so that one which leaves the
    // exit code at 0 still fails the test.
    EXPECT_EQ(program->errors().find("AddressSanitizer"), std::string::npos) << program->errors();
    EXPECT_EQ(program->errors().find("runtime error"), std::string::npos) << program->errors();
}

// The arguments and environment are what a case adds to the common start; said tells whether the
// start-up lines must then appear.
struct HostProgramStartupLines {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    bool said;
};

class HostProgramStartupLinesTest : public ::testing::TestWithParam<HostProgramStartupLines> {};

// A user's terminal gets nothing from a start and a Quit; a script or the
// start-up benchmark asks for the lines that say the window is up.
TEST_P(HostProgramStartupLinesTest, StandardOutputSaysTheStartOnlyWhenAsked) {
    PrivateFolder config("tollan-host-config");
    PrivateFolder data("tollan-host-data");
    ASSERT_TRUE(config.ok() && data.ok());
    // The driver quits through the menu by itself, so the test sends no signal and only waits for
    // the end.
    std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "TOLLAN_MIDI_SYSTEM=off",
                                         "TOLLAN_QUIT_DRIVER_WAY=menu", "XDG_CONFIG_HOME=" + config.path().string(),
                                         "XDG_DATA_HOME=" + data.path().string()};
    // The case's own variables come after the common ones. None of the cases repeats a common
    // name.
    environment.insert(environment.end(), GetParam().environment.begin(), GetParam().environment.end());
    std::string error;
    auto program = SimProgram::start({TOLLAN_HOST_QUIT_DRIVER, GetParam().arguments, environment}, error);
    ASSERT_TRUE(program) << error;
    // The output is examined only after the program has ended, so a line that is missing by then
    // cannot still be on its way.
    const std::optional<int> status = program->waitForEnd(std::chrono::seconds(120));
    ASSERT_TRUE(status.has_value()) << "still running";
    ASSERT_EQ(*status, 0) << program->errors();
    // Only lines with the editor's prefix count, since the driver writes lines of its own, such as
    // "quit driver: the click returned".
    std::vector<std::string> said;
    for (const std::string& line : program->lines())
        if (line.rfind("tollan-editor:", 0) == 0) said.push_back(line);
    if (!GetParam().said) {
        // front() is evaluated only when the check fails, and then the vector is not empty.
        EXPECT_TRUE(said.empty()) << said.front();
        return;
    }
    // Both lines must be there, but neither their order nor further lines are checked.
    const std::vector<std::string> expected{"tollan-editor: editor shown", "tollan-editor: first paint"};
    for (const std::string& line : expected)
        EXPECT_NE(std::find(said.begin(), said.end(), line), said.end()) << line;
}

// The lines appear for the value 1 or for the option. TOLLAN_STARTUP_LINES=0 counts as not asked,
// so merely setting the variable is not enough.
INSTANTIATE_TEST_SUITE_P(
    Ways, HostProgramStartupLinesTest,
    ::testing::Values(HostProgramStartupLines{"Plain", {}, {}, false},
                      HostProgramStartupLines{"VariableOtherThan1", {}, {"TOLLAN_STARTUP_LINES=0"}, false},
                      HostProgramStartupLines{"Variable", {}, {"TOLLAN_STARTUP_LINES=1"}, true},
                      HostProgramStartupLines{"Option", {"--startup-lines"}, {}, true}),
    [](const ::testing::TestParamInfo<HostProgramStartupLines>& info) { return std::string(info.param.name); });

// For the first two ways the line comes after the event returned. For the signal it comes while
// the question is still open, so there the exit status shows that the program got out of it.
INSTANTIATE_TEST_SUITE_P(Ways, HostProgramQuitTest,
                         ::testing::Values(HostProgramQuitWay{"MenuClick", "menu", "quit driver: the click returned"},
                                           HostProgramQuitWay{"WindowClose", "close", "quit driver: the close returned"},
                                           HostProgramQuitWay{"SignalWhileAsking", "signal-in-question",
                                                              "quit driver: question shown, signalling"}),
                         [](const ::testing::TestParamInfo<HostProgramQuitWay>& info) {
                             // GoogleTest allows only letters, digits and underscores here, so the
                             // name is used and not a way like "signal-in-question".
                             return std::string(info.param.name);
                         });

// Both signals run through the same test and must end the program alike, with 0.
INSTANTIATE_TEST_SUITE_P(Signals, HostProgramSignalTest,
                         ::testing::Values(HostProgramEnd{"SIGTERM", SIGTERM}, HostProgramEnd{"SIGINT", SIGINT}),
                         [](const ::testing::TestParamInfo<HostProgramEnd>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
