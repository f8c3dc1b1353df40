#pragma once
// Runs the simulated instrument's program for a test: started with an argument
// vector (never a shell) beside the test program (bin/), or at the path given;
// command lines written to its standard input; its log lines collected as they
// come; stopped with quit, then SIGTERM, then SIGKILL. Under a JackServer
// fixture it finds that server through the environment.
//
//   std::string error;
//   auto sim = tollan_sim_testing::SimProgram::start({}, error);
//   ASSERT_TRUE(sim && sim->waitReady()) << error << (sim ? sim->errors() : "");
//   sim->command("machine 18");
//   auto reply = sim->waitForLine([](const std::string& l) { return l.find(" out 4 F0 7E") != l.npos; });
//   EXPECT_EQ(sim->quit(), 0);
#include "platform/siminstrument/testing/TestProcess.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tollan_sim_testing {

class SimProgram {
public:
    struct Options {
        std::string path;                     // empty: tollan-siminstrument beside this program
        std::vector<std::string> arguments;   // after the program's name
        std::vector<std::string> environment; // "NAME=value" in place of this process's
    };

    static std::string besideThisProgram() {
        std::error_code failed;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
        return failed ? std::string("tollan-siminstrument")
                      : (self.parent_path() / "tollan-siminstrument").string();
    }

    static std::unique_ptr<SimProgram> start(const Options& options, std::string& error) {
        std::unique_ptr<SimProgram> program(new SimProgram);
        if (!program->m_folder.ok()) {
            error = "no private folder for the program's errors";
            return nullptr;
        }
        int input[2]; // a socket, so that writing to a program gone never raises SIGPIPE
        int output[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) {
            error = "no socket for the program's input";
            return nullptr;
        }
        if (::pipe2(output, O_CLOEXEC) != 0) {
            ::close(input[0]);
            ::close(input[1]);
            error = "no pipe for the program's output";
            return nullptr;
        }
        std::vector<std::string> arguments{options.path.empty() ? besideThisProgram() : options.path};
        arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
        const std::string errors = (program->m_folder.path() / "stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> environment = environmentWith(options.environment);
        std::vector<char*> envp = environmentPointers(environment);
        program->m_pid = spawnProgram(arguments, &actions, error, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[1]);
        ::close(output[1]);
        program->m_input = input[0];
        program->m_output = output[0];
        if (program->m_pid == 0) return nullptr;
        program->m_reader = std::thread([p = program.get()] { p->readOutput(); });
        return program;
    }

    ~SimProgram() {
        if (m_pid != 0) endChild(m_pid, SIGTERM, test_deadline::kMustCome);
        if (m_input >= 0) ::close(m_input);
        if (m_reader.joinable()) m_reader.join(); // the pipe ends with the program
        if (m_output >= 0) ::close(m_output);
    }
    SimProgram(const SimProgram&) = delete;
    SimProgram& operator=(const SimProgram&) = delete;

    pid_t pid() const { return m_pid; }

    // One command line; false when the program no longer reads.
    bool command(const std::string& line) {
        const std::string text = line + "\n";
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t wrote = ::send(m_input, text.data() + done, text.size() - done, MSG_NOSIGNAL);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return false;
            done += static_cast<std::size_t>(wrote);
        }
        return true;
    }

    // The first line from `from` on that matches, waiting until the deadline.
    std::optional<std::string> waitForLine(const std::function<bool(const std::string&)>& match,
                                           std::chrono::milliseconds deadline = test_deadline::kMustCome,
                                           std::size_t from = 0) {
        std::unique_lock guard(m_lock);
        std::optional<std::string> found;
        m_changed.wait_for(guard, deadline, [&] {
            for (std::size_t i = from; i < m_lines.size(); ++i) {
                if (match(m_lines[i])) {
                    found = m_lines[i];
                    return true;
                }
            }
            return m_ended;
        });
        return found;
    }

    // "# ready ..." once the ports are open; false when the program ended first.
    bool waitReady(std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
        return waitForLine([](const std::string& line) { return line.rfind("# ready", 0) == 0; }, deadline)
            .has_value();
    }

    std::vector<std::string> lines() const {
        std::lock_guard guard(m_lock);
        return m_lines;
    }
    std::size_t lineCount() const {
        std::lock_guard guard(m_lock);
        return m_lines.size();
    }
    // What the program wrote to its standard error so far.
    std::string errors() const { return readWholeFile(m_folder.path() / "stderr.txt"); }

    // Looks at the standard error until the text shows or the deadline passes.
    bool waitForError(const std::string& text, std::chrono::milliseconds deadline) const {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (errors().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            pauseBriefly(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Sends quit and waits; if the program is still there at the deadline it
    // gets SIGTERM, then SIGKILL. Its status (see waitForExit).
    std::optional<int> quit(std::chrono::milliseconds deadline = test_deadline::kMustCome) {
        command("quit");
        return finish(deadline);
    }
    std::optional<int> terminate(std::chrono::milliseconds deadline = test_deadline::kMustCome) {
        if (m_pid != 0) ::kill(m_pid, SIGTERM);
        return finish(deadline);
    }
    // Waits for the program to end by itself.
    std::optional<int> waitForEnd(std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
        return finish(deadline);
    }

private:
    SimProgram() = default;

    std::optional<int> finish(std::chrono::milliseconds deadline) {
        if (m_pid == 0) return m_status;
        m_status = waitForExit(m_pid, deadline);
        if (!m_status) {
            endChild(m_pid, SIGTERM, test_deadline::kMustCome);
            m_status.reset(); // late: not the status asked for
        }
        m_pid = 0;
        return m_status;
    }

    void readOutput() {
        std::string pending;
        char buffer[4096];
        while (true) {
            const ssize_t got = ::read(m_output, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(got));
            std::vector<std::string> complete;
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                complete.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
            if (complete.empty()) continue;
            {
                std::lock_guard guard(m_lock);
                m_lines.insert(m_lines.end(), complete.begin(), complete.end());
            }
            m_changed.notify_all();
        }
        {
            std::lock_guard guard(m_lock);
            if (!pending.empty()) m_lines.push_back(pending);
            m_ended = true;
        }
        m_changed.notify_all();
    }

    PrivateFolder m_folder{"tollan-siminstrument-run"};
    pid_t m_pid = 0;
    int m_input = -1;
    int m_output = -1;
    std::optional<int> m_status;
    std::thread m_reader;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    bool m_ended = false;
};

} // namespace tollan_sim_testing
