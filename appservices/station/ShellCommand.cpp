/*
 * Starts a program with posix_spawn, waits for it, and keeps its output in a temporary file that
 * lives as long as the object. An object runs once: execute sets a flag first, then makes the
 * file, runs the program and reopens the file for reading, so environment values have to be set
 * before that call. The pointer execute returns is owned here and ends with the object. Alongside,
 * a printable form of the command is put together for logs; it is never run.
 */
#include "appservices/station/ShellCommand.h"

#include "appservices/station/ResultTextFile.h"
#include "appservices/station/StationUtility.h"
#include "contents/server/Utility.h"

#include <cerrno>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared at global scope because the name has to refer to the C library's variable; inside the
// namespace it would be a different one.
extern char** environ;

namespace ContSrv_tollan {

namespace {

// Ties the spawn actions to a scope, so each early return in run releases them. They are destroyed
// only if init succeeded, and copying is barred because two owners would destroy them twice.
struct SpawnActions {
    posix_spawn_file_actions_t actions;
    bool ready = false;
    SpawnActions() { ready = posix_spawn_file_actions_init(&actions) == 0; }
    ~SpawnActions() {
        if (ready) posix_spawn_file_actions_destroy(&actions);
    }
    SpawnActions(SpawnActions const&) = delete;
    SpawnActions& operator=(SpawnActions const&) = delete;
};

std::string withTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

bool isPlainCharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '-': case '_': case '.': case '/': case ':': case '@': case '%': case '+': case '=': case ',':
        return true;
    default:
        return false;
    }
}

} // namespace

ShellCommand::ShellCommand(Arguments arguments) : ShellCommand(std::move(arguments), std::string()) {}

ShellCommand::ShellCommand(Arguments arguments, std::string temporaryFolder)
    : command_(std::move(arguments)),
      temporaryFolder_(withTrailingSlash(temporaryFolder.empty() ? getStationTemporaryDirectory()
                                                                  : std::move(temporaryFolder))) {}

ShellCommand::~ShellCommand() {
    if (!executed_) return;
    // The reader is closed before its file is removed. Files made by getTemporaryFileName are not
    // tracked here, so removing those is up to the caller.
    resultFile_.reset();
    if (!temporaryFileName_.empty()) Utility_tollan::remove(temporaryFileName_.c_str());
}

void ShellCommand::setEnvironment(std::string name, std::string value) {
    for (auto& entry : environment_) {
        if (entry.first == name) {
            entry.second = std::move(value);
            return;
        }
    }
    environment_.emplace_back(std::move(name), std::move(value));
}

ResultTextFile* ShellCommand::execute(bool redirect, bool includeErrors) {
    if (executed_) return resultFile_.get();
    // Set before anything can fail, so a failed start is not tried again; later calls return the
    // same null.
    executed_ = true;
    commandLine_.clear();
    for (auto const& argument : command_) {
        if (!commandLine_.empty()) commandLine_ += ' ';
        commandLine_ += printable(argument);
    }
    int output = -1;
    if (redirect) {
        // The descriptor stays open for the child, so the file it writes is the one
        // made here even if the name were swapped in between.
        std::string path = temporaryFolder_;
        output = Utility_tollan::mkstemp(path);
        if (output < 0) {
            // No output file: nothing runs, nothing is redirected into the folder,
            // and the clean-up has nothing to remove.
            Utility_tollan::getError(Utility_tollan::DefaultResult_Open);
            result_ = Result_NotStarted;
            return nullptr;
        }
        temporaryFileName_ = path;
        addRedirect(commandLine_, includeErrors);
    }
    addRetrun(commandLine_);
    result_ = run(output, includeErrors);
    if (output >= 0) ::close(output);
    // Opened after the program has ended, so the recorded size is final. This is a separate open
    // of the path, so reading starts at the beginning and not where the program stopped writing.
    if (redirect) openResultFile();
    return resultFile_.get();
}

void ShellCommand::sanitizeQuotedStr(std::string& text) {
    auto escape = [&text](char c) {
        // The step of 2 passes over the inserted backslash and the character behind it; a smaller
        // step would find the same backslash again and never end.
        for (std::string::size_type at = text.find(c); at != std::string::npos; at = text.find(c, at + 2))
            text.insert(at, 1, '\\');
    };
    escape('\\');
    escape('"');
}

bool ShellCommand::getTemporaryFileName(std::string& name) {
    std::string path = temporaryFolder_;
    int fd = Utility_tollan::mkstemp(path);
    if (fd < 0) {
        Utility_tollan::getError(Utility_tollan::DefaultResult_Open);
        return false;
    }
    ::close(fd);
    name = path;
    return true;
}

void ShellCommand::addRedirect(std::string& line, bool includeErrors) const {
    line += " > ";
    line += printable(temporaryFileName_);
    if (includeErrors) line += " 2>&1";
}

void ShellCommand::addRetrun(std::string& line) { line += '\n'; }

std::string ShellCommand::printable(std::string const& argument) {
    // An empty argument counts as not plain and is printed as "", so it stays visible in the line.
    bool plain = !argument.empty();
    for (char c : argument) plain = plain && isPlainCharacter(c);
    if (plain) return argument;
    std::string quoted = argument;
    sanitizeQuotedStr(quoted);
    return '"' + quoted + '"';
}

SINT32 ShellCommand::run(int outputDescriptor, bool includeErrors) {
    if (command_.empty() || command_.front().empty()) return Result_NotStarted;
    SpawnActions spawn;
    if (!spawn.ready) return Result_NotStarted;
    bool prepared = posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0) == 0;
    if (prepared && outputDescriptor >= 0) {
        // Standard output is redirected first, because standard error is then made a copy of
        // descriptor 1 and so ends up in the same file.
        prepared = posix_spawn_file_actions_adddup2(&spawn.actions, outputDescriptor, 1) == 0;
        if (prepared && includeErrors) prepared = posix_spawn_file_actions_adddup2(&spawn.actions, 1, 2) == 0;
    }
    if (!prepared) return Result_NotStarted;

    std::vector<char*> argv;
    argv.reserve(command_.size() + 1);
    for (auto& argument : command_) argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<std::string> entries;
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // An inherited entry with a name set here is left out, since a lookup by name could
        // otherwise find the old value first.
        for (auto const& own : environment_) replaced = replaced || own.first == name;
        if (!replaced) entries.push_back(std::move(entry));
    }
    for (auto const& own : environment_) entries.push_back(own.first + '=' + own.second);
    std::vector<char*> envp;
    envp.reserve(entries.size() + 1);
    // Pointers are taken only once entries is complete: a later push_back could move the strings
    // and leave the earlier pointers dangling.
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t child = -1;
    if (posix_spawn(&child, command_.front().c_str(), &spawn.actions, nullptr, argv.data(), envp.data()) != 0)
        return Result_NotStarted;
    int status = 0;
    // A signal handled by this process can interrupt the wait, so EINTR means waiting again;
    // giving up there would leave the child unreaped.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            errno = 0;
            return Result_NotStarted;
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A program ended by signal 9 answers 128 + 9 = 137.
    if (WIFSIGNALED(status)) return Result_SignalBase + WTERMSIG(status);
    return Result_NotStarted;
}

bool ShellCommand::openResultFile() {
    auto file = std::make_unique<ResultTextFile>(temporaryFileName_);
    if (!file->isOpen()) return false;
    resultFile_ = std::move(file);
    return true;
}

} // namespace ContSrv_tollan
