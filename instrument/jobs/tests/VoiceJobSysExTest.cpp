// What the voice jobs send to the instrument, with the send-updater sets subscribed
// to the live model as the controller wires them: every message that reaches the
// bridge during an initialise, a reflect and a waveform reflect is read back by an
// independent parser (Debian's python3 with python3-mido) as one complete
// system-exclusive message with the same bytes.
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/convert/SendUpdaterSets.h"
#include "instrument/convert/tests/ConvertTestSupport.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/jobs/VoiceJobs.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace CMA_tollan;
using cma_convert_test::Bytes;
using cma_convert_test::ConvertSide;

constexpr char VoiceJobMidoScript[] = R"(import sys
try:
    import mido
except ImportError:
    print("mido-missing")
    sys.exit(3)
parser = mido.Parser()
with open(sys.argv[1], "rb") as f:
    parser.feed(f.read())
for message in parser:
    if message.type == "sysex":
        print("sysex", " ".join("%02X" % b for b in message.data))
    else:
        print(message.type, " ".join("%02X" % b for b in message.bytes()))
)";

std::string voiceJobHex(Bytes::const_iterator first, Bytes::const_iterator last) {
    std::string s;
    char buffer[4];
    for (auto it = first; it != last; ++it) {
        std::snprintf(buffer, sizeof buffer, "%s%02X", s.empty() ? "" : " ", *it);
        s += buffer;
    }
    return s;
}

struct VoiceJobParse {
    int exitCode = -1;
    std::vector<std::string> lines;
    std::string error;
};

// The interpreter runs with an argument vector (no shell), its output into a file.
VoiceJobParse voiceJobRunMido(std::filesystem::path const& input, std::filesystem::path const& output) {
    VoiceJobParse run;
    char const* interpreter = "/usr/bin/python3";
    bool const debian = ::access(interpreter, X_OK) == 0;
    if (!debian) interpreter = "python3";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::string const inputPath = input.string();
    char* argv[] = {const_cast<char*>(interpreter), const_cast<char*>("-c"),
                    const_cast<char*>(VoiceJobMidoScript), const_cast<char*>(inputPath.c_str()), nullptr};
    pid_t pid = 0;
    int const spawned = debian ? posix_spawn(&pid, interpreter, &actions, nullptr, argv, environ)
                               : posix_spawnp(&pid, interpreter, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.error = std::string("cannot start ") + interpreter + ": " + std::strerror(spawned);
        return run;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            run.error = std::string("waitpid: ") + std::strerror(errno);
            return run;
        }
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(output);
    for (std::string line; std::getline(in, line);)
        run.lines.push_back(line);
    return run;
}

struct VoiceJobTempFolder {
    VoiceJobTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tollan-voice-job-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) path = made;
    }
    ~VoiceJobTempFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

std::unique_ptr<EvtSrv_tollan::MemoryHolder> voiceJobRequest(std::vector<std::pair<UINT32, UINT32>> fields) {
    auto in = std::make_unique<EvtSrv_tollan::MemoryHolder>(JobEventHolderSize);
    for (auto [width, value] : fields) {
        if (width == 1) jobpayload::writeU8(*in, static_cast<UINT8>(value));
        if (width == 2) jobpayload::writeU16(*in, static_cast<UINT16>(value));
        if (width == 4) jobpayload::writeU32(*in, value);
    }
    in->rewind();
    return in;
}

TEST(VoiceJobSysEx, WhatTheVoiceJobsSendParsesAsCompleteSystemExclusiveMessages) {
    ConvertSide side(StmcSrv_tollan::StateTyp_GeneralVoice);
    side.core.multi()->initialize(false);
    for (UINT32 p = 0; p < 16; ++p)
        side.core.voice(p)->initialize(0);
    side.core.arpeggio()->initialize(false, false, false);
    side.core.system()->initialize(false);
    side.core.additional()->initialize(false);
    SendUpdaterSets sets(&side.assistant, &side.tools, &side.sysEx);
    JobTools tools(&side.core, &side.tools, &side.state, &side.action, &side.group, &side.received, nullptr,
                   side.manager.get());
    side.bridge.log.clear();

    side.group.setup(GroupId_Edit);
    // Initialise part 0 through its event, reflect a voice that cannot be read
    // (initialised instead), and reflect a preset waveform of one element.
    JobVoiceInitNormal init(&tools, EvtTyp_JobVoiceInit_Normal);
    auto initRequest = voiceJobRequest({{1, 0}, {1, 1}, {1, 1}, {1, 0x05}});
    EXPECT_EQ(init.execEvent(initRequest.get(), nullptr), 1u);
    VoiceReflect reflect(&tools, EvtTyp_ReflectOfVoice);
    auto reflectRequest = voiceJobRequest({{4, (63u << 16) | (32u << 8) | 4u}, {4, 3}, {1, 1}});
    EXPECT_EQ(reflect.execEvent(reflectRequest.get(), nullptr), 1u);
    WaveformReflect wave(&tools, EvtTyp_ReflectOfWaveform);
    wave.setKeybankTotalCount(1, 2, 4);
    // A mixing-voice store copies the part's own settings into its voice first (the
    // store itself finds no content server here).
    side.state.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
    UINT8 mono = 0;
    side.core.voice(2)->common.param8.get(mono, 25, false);
    side.core.multi()->parts[2].param8.set(static_cast<UINT8>(mono ? 0 : 1), 2, false);
    JobMixVoiceStore store(&tools, EvtTyp_StoreOfMixVoice);
    auto storeRequest = voiceJobRequest({{4, 2}, {1, 63}, {1, 3}, {1, 4}});
    EXPECT_EQ(store.execEvent(storeRequest.get(), nullptr), JobResult_NoContent);
    side.group.returns();

    std::vector<Bytes> const sent = side.bridge.messages();
    // At least the change-voice message and the copied part settings.
    ASSERT_GE(sent.size(), 2u);
    VoiceJobTempFolder folder;
    ASSERT_FALSE(folder.path.empty()) << "no temporary folder";
    std::filesystem::path const input = folder.path / "sent.syx";
    {
        std::ofstream out(input, std::ios::binary);
        for (Bytes const& m : sent)
            out.write(reinterpret_cast<char const*>(m.data()), static_cast<std::streamsize>(m.size()));
        ASSERT_TRUE(out.good());
    }
    VoiceJobParse const run = voiceJobRunMido(input, folder.path / "parsed.txt");
    ASSERT_TRUE(run.error.empty()) << run.error << " (scripts/setup.sh installs python3 and python3-mido)";
    ASSERT_FALSE(run.exitCode == 3 && !run.lines.empty() && run.lines[0] == "mido-missing")
        << "python3-mido is missing: scripts/setup.sh installs it";
    ASSERT_EQ(run.exitCode, 0) << "the parser failed";
    std::vector<std::string> expected;
    for (Bytes const& m : sent) {
        ASSERT_GE(m.size(), 2u);
        EXPECT_EQ(m.front(), 0xF0);
        EXPECT_EQ(m.back(), 0xF7);
        expected.push_back("sysex " + voiceJobHex(m.begin() + 1, m.end() - 1));
    }
    EXPECT_EQ(run.lines, expected);
}

} // namespace
