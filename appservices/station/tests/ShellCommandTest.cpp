// Running station programs: exit status, output files, clean-up, arguments and
// environment, and the temporary-file and removal helpers.
#include "StationTestSupport.h"

#include "appservices/station/ResultTextFile.h"
#include "appservices/station/SambaBrowser.h"
#include "appservices/station/ShellCommand.h"
#include "appservices/station/StationUtility.h"
#include "contents/server/Utility.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ContSrv_tollan;
using namespace stationtest;

namespace {

// Fixture for running small shell programs. Programs and the files they write sit directly in the
// folder, while the commands get the work subfolder for their output, so listing that subfolder
// shows exactly what a command created or left behind.
class ShellCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        std::filesystem::create_directories(work());
    }
    std::string work() const { return dir / "work"; }
    // Writes the script and returns its path, so a call can stand directly inside an argument
    // list.
    std::string program(std::string const& name, std::string const& body) const {
        std::string path = dir / name;
        writeProgram(path, body);
        return path;
    }
    // Every line of the command's output file.
    static std::vector<std::string> outputLines(ResultTextFile& file) {
        // The lines keep their "\n", which is why the expected values in the tests carry it.
        // Reading moves the file position, so a second call on the same file would find nothing
        // more.
        std::vector<std::string> out;
        std::string line;
        while (SambaBrowser::getLineFromTextFile(line, file)) out.push_back(line);
        return out;
    }
    TempFolder dir;
};

} // namespace

TEST_F(ShellCommands, ResultIsTheProgramsExitStatus) {
    writeFile(dir / "plain", "not a program\n");
    struct Row {
        char const* name;
        ShellCommand::Arguments arguments;
        SINT32 status;
    };
    // A program ended by a signal reports 128 plus the signal number, here 15 for TERM, giving
    // 143. A program that cannot be started gives 127, as in a shell, and so does an empty
    // argument list. The 200 checks that codes above 127 do not turn negative.
    Row const rows[] = {
        {"success", {program("ok", "exit 0\n")}, 0},
        {"exit code", {program("three", "exit 3\n")}, 3},
        {"high exit code", {program("big", "exit 200\n")}, 200},
        {"killed by a signal", {program("killed", "kill -TERM $$\n")}, 128 + 15},
        {"missing program", {dir / "missing"}, 127},
        {"not executable", {dir / "plain"}, 127},
        {"no program", {}, 127},
        {"empty program path", {""}, 127},
    };
    for (auto const& row : rows) {
        ShellCommand command(row.arguments, work());
        // The result is already 0 before the run, the same as for success, so only isExecuted
        // tells the two apart.
        EXPECT_EQ(command.getCommandResult(), 0) << row.name;
        EXPECT_EQ(command.execute(false, false), nullptr) << row.name;
        EXPECT_EQ(command.getCommandResult(), row.status) << row.name;
        // An attempt that could not start its program counts as executed too.
        EXPECT_TRUE(command.isExecuted()) << row.name;
    }
}

TEST_F(ShellCommands, RedirectTakesStandardOutputOnly) {
    std::string p = program("talk", "echo out\necho err >&2\n");
    // Declared outside the block because the path must outlive the command, whose destruction is
    // what removes the file.
    std::string kept;
    {
        ShellCommand command({p}, work());
        ResultTextFile* file = command.execute(true, false);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->isOpen());
        kept = command.getTemporaryPath();
        EXPECT_EQ(file->getPath(), kept);
        EXPECT_EQ(std::filesystem::path(kept).parent_path(), std::filesystem::path(work()));
        // The six characters are the generated part of the name; nothing else is put before or
        // after them.
        EXPECT_EQ(std::filesystem::path(kept).filename().string().size(), 6u);
        // The line is a readable form of the call, with the redirection written as a shell would
        // take it.
        EXPECT_EQ(command.getCommandLine(), p + " > " + kept + "\n");
        // The file is read while the command still lives. The caller does not delete the returned
        // pointer and should not use it after the command is gone.
        EXPECT_EQ(outputLines(*file), (std::vector<std::string>{"out\n"}));
        EXPECT_TRUE(exists(kept));
    }
    EXPECT_FALSE(exists(kept)); // removed with the command
    EXPECT_TRUE(entries(work()).empty());
}

TEST_F(ShellCommands, RedirectWithErrorsTakesBoth) {
    std::string p = program("talk", "echo out\necho err >&2\n");
    ShellCommand command({p}, work());
    ResultTextFile* file = command.execute(true, true);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(command.getCommandLine(), p + " > " + command.getTemporaryPath() + " 2>&1\n");
    // Both streams go into one file, so the lines stand in the order the program wrote them.
    EXPECT_EQ(outputLines(*file), (std::vector<std::string>{"out\n", "err\n"}));
}

TEST_F(ShellCommands, SecondExecuteRunsNothing) {
    std::string counter = dir / "counter";
    std::string p = program("count", "echo run >> '" + counter + "'\necho out\n");
    ShellCommand command({p}, work());
    ResultTextFile* first = command.execute(true, false);
    ASSERT_NE(first, nullptr);
    std::string path = command.getTemporaryPath();
    // Later calls return the file of the first run, and their flags have no effect: the next line
    // asks for no redirection and still gets the same file.
    EXPECT_EQ(command.execute(true, false), first);
    EXPECT_EQ(command.execute(false, true), first);
    EXPECT_EQ(command.getTemporaryPath(), path);
    // The program appends a line each time it runs, so a single line proves a single run.
    EXPECT_EQ(readFile(counter), "run\n");
    EXPECT_EQ(entries(work()).size(), 1u);
}

TEST_F(ShellCommands, WithoutRedirectNoFileIsMadeOrRemoved) {
    std::string marker = dir / "ran";
    // A file the command knows nothing about. It must survive the clean-up, which has an empty
    // temporary path to work with here.
    writeFile(work() + "/keep", "x");
    {
        ShellCommand command({program("touch", "echo yes > '" + marker + "'\n")}, work());
        EXPECT_EQ(command.execute(false, false), nullptr);
        EXPECT_EQ(command.getCommandResult(), 0);
        // The path stays empty because a temporary file is made only for redirected output.
        EXPECT_TRUE(command.getTemporaryPath().empty());
        EXPECT_EQ(command.getCommandLine(), command.getArguments()[0] + "\n");
    }
    EXPECT_EQ(readFile(marker), "yes\n");
    EXPECT_EQ(entries(work()), (std::vector<std::string>{"keep"}));
}

TEST_F(ShellCommands, NotExecutedCommandRemovesNothing) {
    std::string p = program("ok", "exit 0\n");
    // Destroying a command that was not executed is the case under test, so the block below does
    // nothing but construct it.
    writeFile(work() + "/keep", "x");
    { ShellCommand command({p}, work()); }
    EXPECT_EQ(entries(work()), (std::vector<std::string>{"keep"}));
}

// Without a temporary file the command does not run, nothing is redirected into the
// folder, and the clean-up removes nothing (the folder itself least of all).
TEST_F(ShellCommands, NoTemporaryFileRunsNothing) {
    std::string counter = dir / "counter";
    std::string p = program("count", "echo run >> '" + counter + "'\n");
    writeFile(dir / "notafolder", "x");
    // Two ways for the temporary file to fail: the folder does not exist, or its name belongs to a
    // plain file.
    std::string const folders[] = {dir / "missing", dir / "notafolder"};
    for (auto const& folder : folders) {
        {
            ShellCommand command({p}, folder);
            EXPECT_EQ(command.execute(true, true), nullptr) << folder;
            // A value of its own, so a caller can tell this case from a program that ran and
            // returned a status.
            EXPECT_EQ(command.getCommandResult(), ShellCommand::Result_NotStarted) << folder;
            EXPECT_TRUE(command.getTemporaryPath().empty()) << folder;
            // The failed file creation must not leave its error code behind for later code to
            // find.
            EXPECT_EQ(errno, 0);
        }
        EXPECT_FALSE(exists(counter)) << folder;
    }
    // The plain file given as a folder still has its content after the command's clean-up.
    EXPECT_EQ(readFile(dir / "notafolder"), "x");
}

// The arguments reach the program exactly, one by one, and nothing in them is read
// by a shell.
TEST_F(ShellCommands, ArgumentsArePassedVerbatim) {
    std::string dump = dir / "argv";
    std::string p = program("dump", "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + dump + "'; done\n");
    std::string const pwned = dir / "pwned";
    // The first entry is the program, the others are texts a shell would split, expand or run. The
    // two touch entries would create the "pwned" file if that happened, and the empty string at
    // the end must arrive as an argument too.
    ShellCommand::Arguments arguments = {p,           "two words",       "a\"quote",      "back\\slash",
                                         "$(touch " + pwned + ")", "; touch " + pwned, "`id`", "*", ""};
    ShellCommand command(arguments, work());
    command.execute(false, false);
    EXPECT_EQ(command.getCommandResult(), 0);
    // The script's "$@" starts after the program path, so the first entry is left out of the
    // comparison.
    std::vector<std::string> expected(arguments.begin() + 1, arguments.end());
    EXPECT_EQ(lines(readFile(dump)), expected);
    EXPECT_FALSE(exists(pwned));
    // The printable line quotes what is not plain.
    EXPECT_EQ(command.getCommandLine(), p + " \"two words\" \"a\\\"quote\" \"back\\\\slash\" \"$(touch " + pwned +
                                            ")\" \"; touch " + pwned + "\" \"`id`\" \"*\" \"\"\n");
}

TEST_F(ShellCommands, EnvironmentEntriesReachOnlyTheProgram) {
    ::setenv("TOLLAN_STATION_INHERITED", "parent", 1);
    std::string p = program("env", "printf '%s|%s\\n' \"$TOLLAN_STATION_SECRET\" \"$TOLLAN_STATION_INHERITED\"\n");
    ShellCommand command({p}, work());
    command.setEnvironment("TOLLAN_STATION_SECRET", "first");
    // Setting a name again replaces its earlier value, so "first" must not show up in the output.
    command.setEnvironment("TOLLAN_STATION_SECRET", "s\"e c$r\\et");
    // An entry also wins over a variable of the same name inherited from the parent process.
    command.setEnvironment("TOLLAN_STATION_INHERITED", "child");
    ResultTextFile* file = command.execute(true, false);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(outputLines(*file), (std::vector<std::string>{"s\"e c$r\\et|child\n"}));
    // The parent's own environment is untouched: the new name is unknown here and the inherited
    // one keeps its value.
    EXPECT_EQ(std::getenv("TOLLAN_STATION_SECRET"), nullptr);
    EXPECT_STREQ(std::getenv("TOLLAN_STATION_INHERITED"), "parent");
    // Environment values are left out of the printable line, so a password passed this way does
    // not appear where the line is shown.
    EXPECT_EQ(command.getCommandLine().find("s\"e"), std::string::npos);
    ::unsetenv("TOLLAN_STATION_INHERITED");
}

TEST_F(ShellCommands, StandardInputIsEmpty) {
    // The shell's read fails at once at the end of input. If the program shared the parent's input
    // instead, it could wait there or take text meant for the parent.
    std::string p = program("read", "if read line; then echo got; else echo none; fi\n");
    ShellCommand command({p}, work());
    ResultTextFile* file = command.execute(true, false);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(outputLines(*file), (std::vector<std::string>{"none\n"}));
}

TEST_F(ShellCommands, TemporaryFolderDefaultsToTheStations) {
    std::string user = dir / "user";
    // The folder has to exist beforehand, since the command does not create it and would not run
    // without it.
    std::filesystem::create_directories(user + "/contents/current");
    ::setenv("NEBLA_QE_EDITOR_USER", user.c_str(), 1);
    {
        // With no folder given, the command takes it from the environment, so the variable must be
        // set before this line.
        ShellCommand command({program("out", "echo x\n")});
        ASSERT_NE(command.execute(true, false), nullptr);
        EXPECT_EQ(std::filesystem::path(command.getTemporaryPath()).parent_path(),
                  std::filesystem::path(user + "/contents/current"));
    }
    EXPECT_TRUE(entries(user + "/contents/current").empty());
    ::unsetenv("NEBLA_QE_EDITOR_USER");
}

TEST_F(ShellCommands, GetTemporaryFileNameMakesAnEmptyFile) {
    ShellCommand command({"unused"}, work()); // a folder without its "/" gets one
    std::string name = "before";
    // The call creates the file as well as choosing its name, which keeps the name from being
    // taken by another process. The command is not executed here, so the test removes the file
    // itself.
    ASSERT_TRUE(command.getTemporaryFileName(name));
    EXPECT_EQ(std::filesystem::path(name).parent_path(), std::filesystem::path(work()));
    EXPECT_TRUE(exists(name));
    EXPECT_EQ(std::filesystem::file_size(name), 0u);
    ::unlink(name.c_str());

    ShellCommand nowhere({"unused"}, dir / "missing");
    name = "before";
    EXPECT_FALSE(nowhere.getTemporaryFileName(name));
    // On failure the caller's string keeps its old value, so the boolean result has to be checked
    // before the name is used.
    EXPECT_EQ(name, "before");
}

TEST(ShellCommandText, SanitizeQuotedStr) {
    struct Row {
        std::string in, out;
    };
    // Each double quote and each backslash gets one backslash in front; "$" and single quotes stay
    // as they are. The last row turns the two characters \" into four, \\\", which shows that an
    // added backslash is not escaped again.
    Row const rows[] = {
        {"a\"\\", "a\\\"\\\\"},
        {"", ""},
        {"plain text $x 'y'", "plain text $x 'y'"},
        {"\\\\", "\\\\\\\\"},
        {"\"\"", "\\\"\\\""},
        {"\\\"", "\\\\\\\""},
    };
    for (auto const& row : rows) {
        std::string text = row.in;
        ShellCommand::sanitizeQuotedStr(text);
        EXPECT_EQ(text, row.out) << row.in;
    }
}

TEST(StationFolders, UserFolderFromTheEnvironment) {
    ::setenv("NEBLA_QE_EDITOR_USER", "/home/station", 1);
    EXPECT_EQ(getStationUserDirectory(), "/home/station");
    // The result ends in "/", so a file name can be appended directly.
    EXPECT_EQ(getStationTemporaryDirectory(), "/home/station/contents/current/");
    ::setenv("NEBLA_QE_EDITOR_USER", "", 1);
    // An empty variable is treated like one that is not set, so the built-in folder is used in
    // both cases.
    EXPECT_EQ(getStationTemporaryDirectory(), "/Users/kvd/contents/current/");
    ::unsetenv("NEBLA_QE_EDITOR_USER");
    EXPECT_EQ(getStationUserDirectory(), "/Users/kvd");
    EXPECT_EQ(getStationTemporaryDirectory(), "/Users/kvd/contents/current/");
}

// Fixture for the helpers below the command: they are called directly on files in the folder, with
// no program started.
class TemporaryFiles : public ::testing::Test {
protected:
    TempFolder dir;
};

TEST_F(TemporaryFiles, MkstempMakesAPrivateFileBesideTheName) {
    // Only the folder part of this path is used. The last part is replaced by the generated name,
    // so "anything" does not appear in the result.
    std::string path = dir / "anything";
    int fd = Utility_tollan::mkstemp(path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(dir.path()));
    EXPECT_EQ(std::filesystem::path(path).filename().string().size(), 6u);
    struct stat status {};
    ASSERT_EQ(::fstat(fd, &status), 0);
    // Only the owner may read or write the file, which matters because command output can be
    // confidential.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Close-on-exec keeps a program started later from inheriting the descriptor.
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
    EXPECT_TRUE(exists(path));

    // With nothing after the last "/", the generated name is simply added to the folder.
    std::string folderOnly = dir.path() + "/";
    fd = Utility_tollan::mkstemp(folderOnly);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(std::filesystem::path(folderOnly).parent_path(), std::filesystem::path(dir.path()));
}

TEST_F(TemporaryFiles, MkstempFailureLeavesThePath) {
    std::string path = dir / "missing/name";
    // The missing parent folder is not created; -1 is returned and the path stays as given.
    EXPECT_EQ(Utility_tollan::mkstemp(path), -1);
    EXPECT_EQ(path, dir / "missing/name");
}

// A name without "/" puts the file into the root folder. Where the root cannot be
// written (an unprivileged run) the call must fail and leave the name alone instead.
TEST_F(TemporaryFiles, MkstempWithoutSlashUsesTheRoot) {
    std::string path = "name";
    int fd = Utility_tollan::mkstemp(path);
    // Which outcome is right depends on the user running the test, so the write permission is
    // asked first and the unprivileged case ends here.
    if (::access("/", W_OK) != 0) {
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(path, "name");
        return;
    }
    ASSERT_GE(fd, 0);
    ::close(fd);
    // One "/" and six generated characters make 7.
    EXPECT_EQ(path.size(), 7u);
    EXPECT_EQ(path[0], '/');
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path("/"));
    EXPECT_TRUE(exists(path));
    // The file lies outside the test folder, so the test has to remove it. The result 1 means
    // success.
    EXPECT_EQ(Utility_tollan::remove(path.c_str()), 1u);
}

TEST_F(TemporaryFiles, RemoveTranslatesTheError) {
    writeFile(dir / "file", "x");
    std::filesystem::create_directories(dir / "empty");
    std::filesystem::create_directories(dir / "full");
    writeFile(dir / "full/inside", "x");
    writeFile(dir / "plain", "x");
    struct Row {
        std::string path;
        UINT32 result;
        bool gone;
    };
    // Each failure has its own code: 55 for a missing path, 58 for a folder with content, 56 for a
    // path that leads through a plain file.
    Row const rows[] = {
        {dir / "file/", 1, true},         // one trailing "/" is dropped
        {dir / "empty/", 1, true},        // an empty folder goes
        {dir / "missing", 55, false},     //
        {dir / "full", 58, false},        // not empty
        {dir / "plain/below", 56, false}, // through a file
    };
    for (auto const& row : rows) {
        // Reset for each row, so the check after the call does not see a value left by an earlier
        // row.
        errno = 0;
        EXPECT_EQ(Utility_tollan::remove(row.path.c_str()), row.result) << row.path;
        // Cleared after a failure (a successful folder removal may leave the
        // C library's first attempt in it).
        if (row.result != 1) {
            EXPECT_EQ(errno, 0) << row.path;
        }
        // The slash has to go before the check: a plain file's path with "/" at the end cannot be
        // resolved, so the file would seem gone even if it were still there.
        std::string stripped = row.path.back() == '/' ? row.path.substr(0, row.path.size() - 1) : row.path;
        if (row.gone) {
            EXPECT_FALSE(exists(stripped)) << row.path;
        }
    }
    // The refused removal of the full folder must not have deleted any of its content on the way.
    EXPECT_TRUE(exists(dir / "full/inside"));
}

TEST_F(TemporaryFiles, LinesAreBoundedAndNeverSplit) {
    // Longer than the line buffer, so the first read has to cut the text.
    std::string longLine(300, 'a');
    writeFile(dir / "out", longLine + "\nshort\nlast");
    ResultTextFile file(dir / "out");
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.getSize(), 300u + 1 + 6 + 4);
    char buffer[SambaBrowser::LineBufferSize];
    // The count is what was consumed from the file, 300 characters and the line end, not what was
    // stored. The buffer keeps the first 255 characters and a closing zero; the rest of the line
    // is skipped, so the next read starts at "short" and not in the middle of the long line.
    EXPECT_EQ(file.fgetc(buffer, sizeof buffer), 301u);
    EXPECT_EQ(std::string(buffer), std::string(255, 'a'));
    EXPECT_EQ(file.ftell(), 301u);
    std::string line;
    EXPECT_TRUE(SambaBrowser::getLineFromTextFile(line, file));
    EXPECT_EQ(line, "short\n");
    EXPECT_TRUE(SambaBrowser::getLineFromTextFile(line, file)); // the last line counts too
    EXPECT_EQ(line, "last");
    // At the end of the file the line is emptied and false is returned. The result remains 1, so
    // reaching the end is not reported as an error.
    EXPECT_FALSE(SambaBrowser::getLineFromTextFile(line, file));
    EXPECT_EQ(line, "");
    EXPECT_EQ(file.getResult(), 1u);
}

TEST_F(TemporaryFiles, LineEndsAtAZero) {
    // The length is given because the text contains a zero, where the string would otherwise end:
    // 6 bytes for the first line and 5 for the second.
    writeFile(dir / "out", std::string("ab\0cd\nnext\n", 11));
    ResultTextFile file(dir / "out");
    std::string line;
    ASSERT_TRUE(SambaBrowser::getLineFromTextFile(line, file));
    EXPECT_EQ(line, "ab");
    // The text stops at the zero, but the whole line is consumed, 2 + 1 + 2 + 1 = 6 bytes, so "cd"
    // does not appear as a line of its own.
    EXPECT_EQ(file.ftell(), 6u);
    ASSERT_TRUE(SambaBrowser::getLineFromTextFile(line, file));
    EXPECT_EQ(line, "next\n");
}

TEST_F(TemporaryFiles, UnopenedFileGives61) {
    ResultTextFile file(dir / "missing");
    EXPECT_FALSE(file.isOpen());
    std::string line = "old";
    EXPECT_FALSE(SambaBrowser::getLineFromTextFile(line, file));
    // A false from the line reader can mean the end or a failure. The result tells them apart: 61
    // for a file that is not open, 1 after a normal end.
    EXPECT_EQ(file.getResult(), 61u);
    char buffer[4];
    EXPECT_EQ(file.fgetc(buffer, sizeof buffer), 0u);
}
