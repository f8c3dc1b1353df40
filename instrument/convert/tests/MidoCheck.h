#pragma once
// An independent check of MIDI framing: the messages are written to a file in a
// private temporary folder and parsed by Debian's python3 with python3-mido
// (scripts/setup.sh installs both), run with an argument vector, never a shell.
// Each parsed message comes back as one line: "sysex" and the data bytes between
// F0 and F7, or the message type and all its bytes.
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

namespace cma_mido {

using Bytes = std::vector<unsigned char>;

struct MidoRun {
    int exitCode = -1;
    std::vector<std::string> lines;
    std::string error; // empty when the parser ran; exit code 3: mido is missing
    bool midoMissing() const { return exitCode == 3 && !lines.empty() && lines[0] == "mido-missing"; }
};

inline constexpr char MidoScript[] = R"(import sys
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

inline std::string hex(Bytes::const_iterator first, Bytes::const_iterator last) {
    std::string s;
    char buffer[4];
    for (auto it = first; it != last; ++it) {
        std::snprintf(buffer, sizeof buffer, "%s%02X", s.empty() ? "" : " ", *it);
        s += buffer;
    }
    return s;
}

// The lines the parser gives for complete system-exclusive messages.
inline std::vector<std::string> sysExLines(std::vector<Bytes> const& messages) {
    std::vector<std::string> lines;
    for (Bytes const& m : messages)
        lines.push_back(m.size() >= 2 ? "sysex " + hex(m.begin() + 1, m.end() - 1) : "too short");
    return lines;
}

inline MidoRun parseWithMido(std::vector<Bytes> const& messages) {
    MidoRun run;
    std::string pattern = (std::filesystem::temp_directory_path() / "tollan-mido-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        run.error = "no temporary folder";
        return run;
    }
    std::filesystem::path const folder = pattern;
    struct Remove {
        std::filesystem::path path;
        ~Remove() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } const remove{folder};
    std::filesystem::path const input = folder / "sent.syx";
    std::filesystem::path const output = folder / "parsed.txt";
    {
        std::ofstream out(input, std::ios::binary);
        for (Bytes const& m : messages) out.write(reinterpret_cast<char const*>(m.data()), m.size());
        if (!out.good()) {
            run.error = "cannot write the messages";
            return run;
        }
    }
    char const* interpreter = "/usr/bin/python3";
    bool const debian = ::access(interpreter, X_OK) == 0;
    if (!debian) interpreter = "python3";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string const inputPath = input.string();
    char* argv[] = {const_cast<char*>(interpreter), const_cast<char*>("-c"), const_cast<char*>(MidoScript),
                    const_cast<char*>(inputPath.c_str()), nullptr};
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
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

} // namespace cma_mido
