// The program tollan-editor from start to exit logs nothing of its own: a
// message of a "tollan." category on standard error means that something
// went wrong on the way (a write to an address the memory lacks, a lock
// taken after the memory ended).
#include "platform/siminstrument/testing/SimProgram.h"
#include "platform/siminstrument/testing/TestProcess.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>

namespace {

using tollan_sim_testing::PrivateFolder;
using tollan_sim_testing::SimProgram;

// The lines of text that come from one of the project's own categories.
std::string hostLogOwnLines(const std::string& errors) {
    std::istringstream lines(errors);
    std::string own;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("tollan.", 0) == 0) own += line + "\n";
    return own;
}

TEST(HostProgramLogTest, OwnCategoriesOfTheFilter) {
    EXPECT_EQ(hostLogOwnLines("QStandardPaths: x\nNo MIDI ports found\n"), "");
    EXPECT_EQ(hostLogOwnLines("a\ntollan.memapi: MAPI_lock\nb tollan.x\n"), "tollan.memapi: MAPI_lock\n");
}

TEST(HostProgramLogTest, StartToExitLogsNothingOfItsOwn) {
    PrivateFolder config("tollan-host-config");
    PrivateFolder data("tollan-host-data");
    ASSERT_TRUE(config.ok() && data.ok());
    std::string error;
    // Every category of ours on and named, whatever the caller's settings say.
    auto program = SimProgram::start({TOLLAN_HOST_EDITOR_PROGRAM,
                                      {},
                                      {"QT_QPA_PLATFORM=offscreen", "TOLLAN_MIDI_SYSTEM=off", "TOLLAN_STARTUP_LINES=1",
                                       "QT_LOGGING_RULES=tollan.*=true", "QT_MESSAGE_PATTERN=%{if-category}%{category}: %{endif}%{message}",
                                       "XDG_CONFIG_HOME=" + config.path().string(),
                                       "XDG_DATA_HOME=" + data.path().string()}},
                                     error);
    ASSERT_TRUE(program) << error;
    ASSERT_TRUE(program->waitForLine([](const std::string& line) { return line == "tollan-editor: editor shown"; },
                                     std::chrono::seconds(120)))
        << program->errors();
    // Painted: start-up (the preferences, the ports) is behind it.
    ASSERT_TRUE(program->waitForLine([](const std::string& line) { return line == "tollan-editor: first paint"; },
                                     test_deadline::kMustCome))
        << program->errors();
    ::kill(program->pid(), SIGTERM);
    const std::optional<int> status = program->waitForEnd(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, 0) << program->errors();
    EXPECT_EQ(hostLogOwnLines(program->errors()), "");
}

} // namespace
