#pragma once
// Runs one station program and hands its output back as a file. The program runs
// from an argument vector, never through a shell: no argument can change what runs.
// Values that must stay off the command line (passwords) go to the program's
// environment only.
#include "tollan_types.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ContSrv_tollan {

class ResultTextFile;

class ShellCommand {
public:
    using Arguments = std::vector<std::string>;

    // Status of a program that could not be started (or not waited for), as a shell
    // gives it.
    static constexpr SINT32 Result_NotStarted = 127;
    // A program ended by a signal: 128 plus the signal number, as a shell gives it.
    static constexpr SINT32 Result_SignalBase = 128;

    // arguments[0] is the program's path, used as it stands (no search of PATH).
    // Temporary output files are made in the station's temporary folder, or in
    // temporaryFolder when one is given.
    explicit ShellCommand(Arguments arguments);
    ShellCommand(Arguments arguments, std::string temporaryFolder);
    virtual ~ShellCommand();
    ShellCommand(ShellCommand const&) = delete;
    ShellCommand& operator=(ShellCommand const&) = delete;

    // An environment entry for the program only (replacing an inherited one).
    void setEnvironment(std::string name, std::string value);

    // Runs the program the first time; later calls run nothing and return the same
    // file. With redirect, standard output (and standard error with includeErrors)
    // goes to a new temporary file, which is returned open for reading; null without
    // redirect, and null without running anything when no temporary file could be
    // made (status Result_NotStarted). Standard input is /dev/null.
    ResultTextFile* execute(bool redirect, bool includeErrors);
    SINT32 getCommandResult() const { return result_; }
    bool isExecuted() const { return executed_; }
    Arguments const& getArguments() const { return command_; }
    // The output file's path; empty when none was made.
    std::string const& getTemporaryPath() const { return temporaryFileName_; }
    // The command as one printable line for logs, with the redirection that was made
    // and a line feed; empty before execute. Environment values never appear in it.
    std::string const& getCommandLine() const { return commandLine_; }

    // Puts a backslash in front of every backslash, then in front of every double
    // quote, so the text can stand between double quotes in a printable line.
    static void sanitizeQuotedStr(std::string& text);
    // Makes an empty temporary file in the folder and sets name to its path; false
    // (name untouched) when none could be made.
    bool getTemporaryFileName(std::string& name);

protected:
    // The printable line's parts: " > " and the output path, " 2>&1" with errors.
    void addRedirect(std::string& line, bool includeErrors) const;
    static void addRetrun(std::string& line);
    // An argument as it would stand in a line: double-quoted when it holds anything
    // beyond letters, digits and "-_./:@%+=,".
    static std::string printable(std::string const& argument);

private:
    SINT32 run(int outputDescriptor, bool includeErrors);
    bool openResultFile();

    Arguments command_;
    SINT32 result_ = 0;
    bool executed_ = false;
    std::unique_ptr<ResultTextFile> resultFile_;
    std::string temporaryFileName_;
    std::string temporaryFolder_;
    std::vector<std::pair<std::string, std::string>> environment_;
    std::string commandLine_;
};

} // namespace ContSrv_tollan
