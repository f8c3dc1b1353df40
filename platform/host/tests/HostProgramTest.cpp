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

#include <csignal>
#include <string>

namespace {

using tollan_sim_testing::PrivateFolder;
using tollan_sim_testing::SimProgram;

std::size_t hostProgramCount(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

TEST(HostProgramTest, WithoutADisplayItSaysSoAndEndsWithCode2) {
    std::string error;
    auto program = SimProgram::start(
        {TOLLAN_HOST_EDITOR_PROGRAM, {}, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}}, error);
    ASSERT_TRUE(program) << error;
    const std::optional<int> status = program->waitForEnd(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, 2) << "a negative status is the signal that ended it (an abort leaves a core)";
    const std::string errors = program->errors();
    EXPECT_EQ(errors.rfind("tollan-editor: no display found", 0), 0u) << errors;
    EXPECT_EQ(hostProgramCount(errors, "\n"), 1u) << errors;
}

struct HostProgramEnd {
    const char* name;
    int signal;
};

class HostProgramSignalTest : public ::testing::TestWithParam<HostProgramEnd> {};

TEST_P(HostProgramSignalTest, WithoutMidiTheWindowOpensStandardErrorStaysQuietAndTheSignalEndsWith0) {
    PrivateFolder config("tollan-host-config");
    PrivateFolder data("tollan-host-data");
    ASSERT_TRUE(config.ok() && data.ok());
    std::string error;
    auto program = SimProgram::start({TOLLAN_HOST_EDITOR_PROGRAM,
                                      {},
                                      {"QT_QPA_PLATFORM=offscreen", "TOLLAN_MIDI_SYSTEM=off",
                                       "XDG_CONFIG_HOME=" + config.path().string(),
                                       "XDG_DATA_HOME=" + data.path().string()}},
                                     error);
    ASSERT_TRUE(program) << error;
    ASSERT_TRUE(program->waitForLine([](const std::string& line) { return line == "tollan-editor: editor shown"; },
                                     std::chrono::seconds(120)))
        << program->errors();
    ASSERT_TRUE(program->waitForLine([](const std::string& line) { return line == "tollan-editor: first paint"; },
                                     test_deadline::kMustCome))
        << program->errors();
    ::kill(program->pid(), GetParam().signal);
    const std::optional<int> status = program->waitForEnd(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, 0) << program->errors();
    EXPECT_EQ(hostProgramCount(program->errors(), "No MIDI ports found"), 0u) << program->errors();
}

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
    EXPECT_TRUE(program->waitForLine([&](const std::string& line) { return line == returned; },
                                     std::chrono::seconds(120)))
        << program->errors();
    const std::optional<int> status = program->waitForEnd(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, 0) << program->errors();
    EXPECT_EQ(program->errors().find("AddressSanitizer"), std::string::npos) << program->errors();
    EXPECT_EQ(program->errors().find("runtime error"), std::string::npos) << program->errors();
}

INSTANTIATE_TEST_SUITE_P(Ways, HostProgramQuitTest,
                         ::testing::Values(HostProgramQuitWay{"MenuClick", "menu", "quit driver: the click returned"},
                                           HostProgramQuitWay{"WindowClose", "close", "quit driver: the close returned"},
                                           HostProgramQuitWay{"SignalWhileAsking", "signal-in-question",
                                                              "quit driver: question shown, signalling"}),
                         [](const ::testing::TestParamInfo<HostProgramQuitWay>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Signals, HostProgramSignalTest,
                         ::testing::Values(HostProgramEnd{"SIGTERM", SIGTERM}, HostProgramEnd{"SIGINT", SIGINT}),
                         [](const ::testing::TestParamInfo<HostProgramEnd>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
