#pragma once
// Small process helpers shared by the JACK fixture and the program helper:
// private temporary folders, spawning with an argument vector (never a shell),
// and waiting for a child with a deadline.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace tollan_sim_testing {

// A folder only we can enter (mkdtemp makes it 0700), removed with its contents.
class PrivateFolder {
public:
    explicit PrivateFolder(const char* stem) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~PrivateFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    bool ok() const { return !m_path.empty(); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A short pause between two looks at a condition that has no event to wait on.
inline void pauseBriefly(std::chrono::milliseconds pause) {
    timespec wait{0, static_cast<long>(std::chrono::nanoseconds(pause).count())};
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

// The status of a child that ended by the deadline: its exit code, or minus
// the signal that ended it; nothing while it still runs.
inline std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        if (done < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        pauseBriefly(std::chrono::milliseconds(5));
    }
}

// Ends a child for sure: the signal, a wait, then SIGKILL. Its status.
inline std::optional<int> endChild(pid_t pid, int signal, std::chrono::milliseconds deadline) {
    ::kill(pid, signal);
    if (std::optional<int> status = waitForExit(pid, deadline)) return status;
    ::kill(pid, SIGKILL);
    return waitForExit(pid, std::chrono::seconds(5));
}

// This process's environment with the given "NAME=value" entries put in place
// of any of the same names.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> environment;
    for (char** each = environ; *each != nullptr; ++each) {
        const std::string entry = *each;
        bool replaced = false;
        for (const std::string& change : changes) {
            const std::size_t equals = change.find('=');
            replaced = replaced || entry.compare(0, equals + 1, change, 0, equals + 1) == 0;
        }
        if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), changes.begin(), changes.end());
    return environment;
}

inline std::vector<char*> environmentPointers(std::vector<std::string>& environment) {
    std::vector<char*> pointers;
    for (std::string& each : environment)
        pointers.push_back(each.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Spawns a program with the arguments (argument 0 is the program) and the file
// actions given; the process id, or 0 with the reason.
inline pid_t spawnProgram(const std::vector<std::string>& arguments, posix_spawn_file_actions_t* actions,
                          std::string& error, char** environment = environ) {
    std::vector<char*> argv;
    for (const std::string& each : arguments)
        argv.push_back(const_cast<char*>(each.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const bool bare = arguments[0].find('/') == std::string::npos;
    const int result = bare ? posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environment)
                            : posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environment);
    if (result != 0) {
        error = "cannot start " + arguments[0] + ": " + std::generic_category().message(result);
        return 0;
    }
    return pid;
}

} // namespace tollan_sim_testing
