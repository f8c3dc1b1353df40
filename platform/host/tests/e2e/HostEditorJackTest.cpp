// The program tollan-editor and the simulated instrument as separate processes
// over a JACK server of the test's own: the editor picks the instrument's
// ports, polls it, identifies it and synchronises (Editor Recall, asked for on
// the command line), and SIGTERM closes it with code 0.
#include "platform/siminstrument/testing/JackServer.h"
#include "platform/siminstrument/testing/SimProgram.h"
#include "platform/siminstrument/testing/TestProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

using tollan_sim_testing::JackServer;
using tollan_sim_testing::PrivateFolder;
using tollan_sim_testing::SimProgram;

// A line of the instrument's log: "<seconds> in <port> <hex bytes>".
bool hostJackReceived(const std::string& line, const std::string& bytesPrefix) {
    const std::size_t at = line.find(" in ");
    if (at == std::string::npos || line.empty() || line[0] == '#') return false;
    const std::size_t bytesAt = line.find(' ', at + 4);
    return bytesAt != std::string::npos && line.compare(bytesAt + 1, bytesPrefix.size(), bytesPrefix) == 0;
}

// What the instrument logged, apart from the heart-beat, for a failure's message.
std::string loggedLines(const SimProgram& sim, std::size_t count) {
    const std::vector<std::string> lines = sim.lines();
    std::string text;
    std::size_t shown = 0;
    for (const std::string& line : lines) {
        if (line.find("70 00 06") != std::string::npos) continue; // the heart-beat
        text += line + "\n";
        if (++shown == count) break;
    }
    return text;
}

TEST(HostEditorJackTest, TheEditorFindsPollsIdentifiesAndSynchronisesTheInstrumentAndEndsOnSigterm) {
    std::string error;
    std::unique_ptr<JackServer> jack = JackServer::start(error);
    ASSERT_TRUE(jack) << error;
    std::unique_ptr<SimProgram> sim = SimProgram::start({}, error);
    ASSERT_TRUE(sim && sim->waitReady()) << error << (sim ? sim->errors() : "");

    PrivateFolder config("tollan-host-config");
    PrivateFolder data("tollan-host-data");
    ASSERT_TRUE(config.ok() && data.ok());
    std::unique_ptr<SimProgram> editor = SimProgram::start(
        {TOLLAN_HOST_EDITOR_PROGRAM,
         {"--recall"},
         {"QT_QPA_PLATFORM=offscreen", "TOLLAN_MIDI_SYSTEM=jack", "TOLLAN_STARTUP_LINES=1",
          "XDG_CONFIG_HOME=" + config.path().string(),
          "XDG_DATA_HOME=" + data.path().string()}},
        error);
    ASSERT_TRUE(editor) << error;
    ASSERT_TRUE(editor->waitForLine([](const std::string& line) { return line == "tollan-editor: editor shown"; },
                                    std::chrono::seconds(120)))
        << editor->errors();

    const auto deadline = std::chrono::seconds(120);
    struct Expected {
        const char* what;
        const char* bytes;
    };
    for (const Expected& expected : {Expected{"the mode poll", "F0 43 30 7F 03 0A 00 01 F7"},
                                     Expected{"the identity request", "F0 7E 00 06 01 F7"},
                                     Expected{"a parameter request of the synchronisation", "F0 43 30 7F 03 00 00"},
                                     Expected{"a bulk request of the synchronisation", "F0 43 20 7F 03"}}) {
        EXPECT_TRUE(sim->waitForLine(
            [&](const std::string& line) { return hostJackReceived(line, expected.bytes); }, deadline))
            << expected.what << "\n" << editor->errors().substr(0, 4000) << "\nthe instrument's log:\n"
            << loggedLines(*sim, 80);
    }

    ::kill(editor->pid(), SIGTERM);
    const std::optional<int> status = editor->waitForEnd(std::chrono::seconds(120));
    ASSERT_TRUE(status.has_value()) << "the editor is still running";
    EXPECT_EQ(*status, 0) << editor->errors().substr(0, 8000);
    EXPECT_EQ(sim->quit(), 0);
}

} // namespace
