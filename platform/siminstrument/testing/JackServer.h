#pragma once
// A JACK server of a test's own: jackd -S --no-realtime -n tollan-test-<slot> -d dummy,
// started with an argument vector, waited for with a deadline (until jack_lsp
// reaches it), and stopped by its process id. While it lives, this process and
// every child it starts find it through JACK_DEFAULT_SERVER; no server is ever
// started behind the test's back (JACK_NO_START_SERVER). It needs neither a
// display nor a user's session, and runs as root as well. What jackd wrote is
// kept, and given as the reason when it does not start.
//
//   std::string error;
//   auto jack = tollan_sim_testing::JackServer::start(error);
//   ASSERT_TRUE(jack) << error;
#include "platform/siminstrument/testing/TestProcess.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace tollan_sim_testing {

class JackServer {
public:
    // The driver is "dummy" but for a test of the fixture itself.
    static std::unique_ptr<JackServer> start(std::string& error,
                                             std::chrono::milliseconds deadline = test_deadline::kMustCome,
                                             const std::string& driver = "dummy") {
        std::unique_ptr<JackServer> server(new JackServer);
        if (!server->m_folder.ok()) {
            error = "no private folder for jackd's output";
            return nullptr;
        }
        if (!server->takeSlot(deadline, error)) return nullptr;
        server->endOrphanOfSlot();
        server->removeLeftSemaphores();
        server->pointClientsHere();

        // jackd itself: no audio device reservation over D-Bus.
        std::vector<std::string> environment = environmentWith({"JACK_NO_AUDIO_RESERVATION=1"});
        std::vector<char*> envp = environmentPointers(environment);

        const std::string log = (server->m_folder.path() / "jackd.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // Synchronous mode: each period waits for every client, so a client that is late
        // on a busy machine still gets that period's MIDI; in the default mode it is lost.
        server->m_pid = spawnProgram({"jackd", "-S", "--no-realtime", "-n", server->m_name, "-d", driver}, &actions,
                                     error, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (server->m_pid == 0) return nullptr;

        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!server->answers(error)) {
            if (std::optional<int> status = waitForExit(server->m_pid, std::chrono::milliseconds(0))) {
                server->m_pid = 0;
                error = "jackd ended with status " + std::to_string(*status) + ":\n" + server->output();
                return nullptr;
            }
            if (!error.empty()) return nullptr;
            if (std::chrono::steady_clock::now() >= end) {
                error = "jackd did not answer in time:\n" + server->output();
                return nullptr;
            }
            pauseBriefly(std::chrono::milliseconds(20));
        }
        return server;
    }

    ~JackServer() {
        if (m_pid != 0) endChild(m_pid, SIGTERM, test_deadline::kMustCome);
        removeLeftSemaphores();
        restore("JACK_DEFAULT_SERVER", m_savedServer);
        restore("JACK_NO_START_SERVER", m_savedNoStart);
        if (m_slotLock >= 0) ::close(m_slotLock); // the slot is free again
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    const std::string& name() const { return m_name; }
    pid_t pid() const { return m_pid; }
    // What jackd has written so far.
    std::string output() const { return readWholeFile(m_folder.path() / "jackd.txt"); }

private:
    JackServer() = default;

    void pointClientsHere() {
        m_savedServer = saved("JACK_DEFAULT_SERVER");
        m_savedNoStart = saved("JACK_NO_START_SERVER");
        ::setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
        ::setenv("JACK_NO_START_SERVER", "1", 1);
    }
    static std::optional<std::string> saved(const char* variable) {
        const char* value = std::getenv(variable);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char* variable, const std::optional<std::string>& value) {
        if (value)
            ::setenv(variable, value->c_str(), 1);
        else
            ::unsetenv(variable);
    }

    // JACK keeps at most eight servers in its registry, and frees the entry of a
    // server that was killed (not stopped) only when a server of the same name
    // starts again. So servers are named from a few slots, each held through a
    // lock file for as long as its server lives: a test that died leaves at most
    // its slot's entry, which the slot's next server takes over.
    static constexpr int kSlots = 6;

    bool takeSlot(std::chrono::milliseconds deadline, std::string& error) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            for (int slot = 0; slot < kSlots; ++slot) {
                const std::string path =
                    "/tmp/tollan-jack-slot-" + std::to_string(::getuid()) + "-" + std::to_string(slot);
                const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
                if (fd < 0) continue;
                if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                    m_slotLock = fd;
                    m_name = "tollan-test-" + std::to_string(slot);
                    return true;
                }
                ::close(fd);
            }
            if (std::chrono::steady_clock::now() >= end) {
                error = "every JACK server slot of the tests is in use";
                return false;
            }
            pauseBriefly(std::chrono::milliseconds(50));
        }
    }

    // A server still running under this slot's name belongs to a test that died
    // (its lock went with it): stopped so that it leaves the registry, killed if
    // it does not stop in time.
    void endOrphanOfSlot() const {
        const std::string marker = " -n " + m_name + " ";
        std::error_code failed;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", failed)) {
            const std::string pidText = entry.path().filename().string();
            if (pidText.empty() || pidText.find_first_not_of("0123456789") != std::string::npos) continue;
            std::string line = readWholeFile(entry.path() / "cmdline");
            std::replace(line.begin(), line.end(), '\0', ' ');
            if (line.rfind("jackd ", 0) != 0 || line.find(marker) == std::string::npos) continue;
            const pid_t server = static_cast<pid_t>(std::atol(pidText.c_str()));
            ::kill(server, SIGTERM);
            const auto end = std::chrono::steady_clock::now() + test_deadline::kMustCome;
            while (::kill(server, 0) == 0 && std::chrono::steady_clock::now() < end)
                pauseBriefly(std::chrono::milliseconds(20));
            if (::kill(server, 0) == 0) ::kill(server, SIGKILL);
        }
    }

    // Clients still open when the server stops (the MIDI services keep theirs
    // for the life of the process) leave their semaphores behind; so may a
    // server of this slot that was killed. The slot's name makes them ours.
    void removeLeftSemaphores() const {
        if (m_name.empty()) return;
        const std::string prefix = "jack_sem." + std::to_string(::getuid()) + "_" + m_name + "_";
        std::error_code failed;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", failed)) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                std::filesystem::remove(entry.path(), failed);
        }
    }

    // jack_lsp reached the server; error set only when jack_lsp cannot run.
    bool answers(std::string& error) const {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const pid_t lsp = spawnProgram({"jack_lsp"}, &actions, error);
        posix_spawn_file_actions_destroy(&actions);
        if (lsp == 0) return false;
        const std::optional<int> status = endChildIfLate(lsp);
        return status && *status == 0;
    }
    static std::optional<int> endChildIfLate(pid_t pid) {
        if (std::optional<int> status = waitForExit(pid, test_deadline::kMustCome)) return status;
        return endChild(pid, SIGKILL, std::chrono::seconds(5));
    }

    PrivateFolder m_folder{"tollan-jackd"};
    std::string m_name;
    int m_slotLock = -1;
    pid_t m_pid = 0;
    std::optional<std::string> m_savedServer;
    std::optional<std::string> m_savedNoStart;
};

} // namespace tollan_sim_testing
