/*
 * Runs the file wrappers of Utility_tollan against real files and pins the numbers they answer: 1
 * for success, otherwise a code made from errno. getError is first driven directly with chosen
 * error numbers, then the wrappers are made to fail on disk and must give the same codes. The
 * shared state is errno itself: translating an error uses it up, so the tests expect 0 after a
 * failure that was answered.
 */
#include "contents/server/Utility.h"

#include "../../interface/tests/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

using contenttest::TempDir;

TEST(FileUtility, ErrorTableClearsTheErrorNumber) {
    struct Row {
        int error;
        UINT32 result;
    };
    Row const rows[] = {
        {EPERM, 59},  {EACCES, 59}, {ENOENT, 55},       {EIO, 52},     {EBADF, 61},
        {EINVAL, 61}, {EEXIST, 58}, {ENOTEMPTY, 58},    {ENOTDIR, 56}, {EISDIR, 57},
        {ENOSPC, 53}, {EROFS, 54},  {ENAMETOOLONG, 60}, {EAGAIN, 77},  {0, 77},
    };
    // The argument 77 is no code in the table, so a row that expects 77 shows the caller's default
    // coming back: EAGAIN is not listed, and 0 means there was no error to translate.
    for (auto const& row : rows) {
        errno = row.error;
        EXPECT_EQ(Utility_tollan::getError(77), row.result) << row.error;
        EXPECT_EQ(errno, 0) << row.error;
    }
}

TEST(FileUtility, DefaultsOfTheOperations) {
    EXPECT_EQ(Utility_tollan::DefaultResult_Rename, 46u);
    EXPECT_EQ(Utility_tollan::DefaultResult_Open, 41u);
    EXPECT_EQ(Utility_tollan::DefaultResult_CloseDirectory, 38u);
    EXPECT_EQ(Utility_tollan::DefaultResult_Write, 44u);
    EXPECT_EQ(Utility_tollan::DefaultResult_Remove, 45u);
    EXPECT_EQ(Utility_tollan::DefaultResult_Status, 51u);
    // An error outside the table gives the operation's default.
    errno = EXDEV;
    EXPECT_EQ(Utility_tollan::getError(Utility_tollan::DefaultResult_Rename), 46u);
    EXPECT_EQ(Utility_tollan::closedir(nullptr), 61u); // a missing handle is a bad one
    EXPECT_EQ(errno, 0);
}

TEST(FileUtility, CopyInBlocks) {
    TempDir dir;
    dir.writeFile("big", 10000);
    std::vector<unsigned> blocks;
    ASSERT_EQ(Utility_tollan::copy((dir / "big").c_str(), (dir / "copy").c_str(),
                                   [&](unsigned n) { blocks.push_back(n); }),
              1u);
    // The callback gets the bytes of one block, not a running total: 10000 = 4096 + 4096 + 1808.
    EXPECT_EQ(blocks, (std::vector<unsigned>{4096, 4096, 1808}));
    EXPECT_EQ(std::filesystem::file_size(dir / "copy"), 10000u);

    dir.writeFile("empty", 0);
    // No callback is given here, and a source without a single block must still create the
    // destination.
    ASSERT_EQ(Utility_tollan::copy((dir / "empty").c_str(), (dir / "empty-copy").c_str()), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "empty-copy"));
    EXPECT_EQ(std::filesystem::file_size(dir / "empty-copy"), 0u);
}

TEST(FileUtility, CopyFailures) {
    TempDir dir;
    errno = 0;
    EXPECT_EQ(Utility_tollan::copy((dir / "missing").c_str(), (dir / "out").c_str()), 55u);
    EXPECT_EQ(errno, 0);
    dir.writeFile("src", 10);
    EXPECT_EQ(Utility_tollan::copy((dir / "src").c_str(), (dir / "no/such/out").c_str()), 55u);
    // A source that opens but cannot be read ends the copy instead of looping.
    std::filesystem::create_directory(dir / "folder");
    // Opening a folder for reading succeeds and the read then fails with EISDIR, which is 57. The
    // destination is created before that, so an empty "out" stays behind.
    EXPECT_EQ(Utility_tollan::copy((dir / "folder").c_str(), (dir / "out").c_str()), 57u);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(std::filesystem::file_size(dir / "out"), 0u);
}

TEST(FileUtility, RenameRemoveAndStatus) {
    TempDir dir;
    dir.writeFile("a", 3);
    EXPECT_EQ(Utility_tollan::rename((dir / "a").c_str(), (dir / "no/b").c_str()), 55u);
    EXPECT_EQ(Utility_tollan::rename((dir / "a").c_str(), (dir / "b").c_str()), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "b"));

    std::filesystem::create_directory(dir / "full");
    dir.writeFile("full/x", 1);
    EXPECT_EQ(Utility_tollan::remove((dir / "full/").c_str()), 58u);
    std::filesystem::create_directory(dir / "empty");
    errno = 0;
    EXPECT_EQ(Utility_tollan::remove((dir / "empty/").c_str()), 1u);
    EXPECT_EQ(errno, 0); // removing a folder leaves no error behind
    EXPECT_FALSE(std::filesystem::exists(dir / "empty"));
    EXPECT_EQ(Utility_tollan::remove((dir / "empty").c_str()), 55u);

    std::filesystem::create_symlink(dir / "b", dir / "link");
    // The two calls differ on a symbolic link: lstat describes the link, stat the regular file it
    // points to.
    struct stat st {};
    ASSERT_EQ(Utility_tollan::lstat((dir / "link").c_str(), &st), 1u);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(Utility_tollan::stat((dir / "link").c_str(), &st), 1u);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(Utility_tollan::lstat((dir / "missing").c_str(), &st), 55u);
    EXPECT_EQ(errno, 0);

    UINT32 result = 0;
    // A failed opendir returns no handle, so its code comes through the second argument.
    EXPECT_EQ(Utility_tollan::opendir((dir / "missing").c_str(), result), nullptr);
    EXPECT_EQ(result, 55u);
    DIR* d = Utility_tollan::opendir(dir.path().c_str(), result);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Utility_tollan::closedir(d), 1u);
}
