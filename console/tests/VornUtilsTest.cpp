/*
 * Tests the folder, lock file, image and widget helpers of Vorn_Utils. The folder tests work on
 * real files in a temporary directory that is new for each test: they build a tree, call a helper
 * and then look at what is left on disk. A folder is locked by a file beside it whose first 8
 * bytes hold a process id and that process's start time, and the tests write such files by hand
 * and take the expected start times from /proc. The image tests cut bands from painted pixmaps and
 * check sizes and colours, and the widget test runs the event loop to see delayed calls take
 * effect.
 */
#include "console/VornUtils.h"

#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <memory>

using namespace Vorn_Utils;

namespace {

// Replaces what the file held and is true if all bytes were accepted, which includes an empty
// array. The file is closed on return, so a helper called next sees the content.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, just like an empty file, so callers compare with
// content that is not empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The start time of this process, as a lock file records it.
UINT32 ownStartTime()
{
    QByteArray const text = readFile(QStringLiteral("/proc/self/stat"));
    // The second field is the program name in parentheses and may itself contain spaces or a ')'.
    // Splitting therefore starts behind the last ')', where the first field left is number 3 of
    // the line.
    QList<QByteArray> const fields = text.mid(text.lastIndexOf(')') + 1).simplified().split(' ');
    // Index 19 counted from field 3 is field 22, the start time in clock ticks. The cast keeps its
    // low 32 bits, as the lock file has room for no more, and a missing field gives 0.
    return static_cast<UINT32>(fields.value(19).toULongLong());
}

// Builds the 8 bytes of a lock file: the process id and then the start time, each with its lowest
// byte first whatever the machine's order. lockBytes(1, 2) gives 1 0 0 0 2 0 0 0.
QByteArray lockBytes(UINT32 pid, UINT32 startTime)
{
    QByteArray bytes(8, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>((pid >> (8 * i)) & 0xFF);
        bytes[4 + i] = static_cast<char>((startTime >> (8 * i)) & 0xFF);
    }
    return bytes;
}

class VornUtilsTest : public ::testing::Test {
protected:
    // Stops the test if the directory could not be made, before paths built on it are used.
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }
    // Builds a name and creates nothing, so tests also use it for folders that must not exist yet.
    QString path(const QString& name) const { return temp.filePath(name); }

    QTemporaryDir temp;
};

} // namespace

// ---- Temporary folders and lock files ----------------------------------------------------

TEST_F(VornUtilsTest, ATempDirItMadeIsLockedWhileItLivesAndGoesWithItsLockFile)
{
    // Neither a nor a/b exists yet, so the folder's parents have to be made too.
    QString const folder = path(QStringLiteral("a/b/work"));
    {
        // The inner block ends the object's life before the test does, so that the work of its
        // destructor can be checked below.
        CTempDir dir{QDir(folder)};
        EXPECT_TRUE(dir.owned());
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(lockFilePath(dir), folder + QStringLiteral(".lock"));
        EXPECT_EQ(readFile(folder + QStringLiteral(".lock")), lockBytes(UINT32(::getpid()), ownStartTime()));
        EXPECT_TRUE(isLocked(dir));
        // True here does not mean that the folder was removed: a folder in use counts as handled,
        // and the writes that follow need it to be still there.
        EXPECT_TRUE(removeStaleFolder(dir)); // locked by us: left alone
        // A hidden file and a filled sub-folder make sure that the destructor removes the whole
        // tree and not just an empty or plainly visible one.
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/.hidden"), "x"));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/sub/file"), "y"));
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".lock")));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("a/b"))).isDir()); // the parents it made stay
}

TEST_F(VornUtilsTest, ATempDirForAnExistingFolderDoesNotOwnItAndLeavesItInPlace)
{
    QString const folder = path(QStringLiteral("existing"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/keep"), "k"));
    {
        CTempDir dir{QDir(folder)};
        EXPECT_FALSE(dir.owned());
        // A folder that was there before gets no lock, so its later removal cannot be triggered by
        // a lock file from this object.
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".lock")));
    }
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/keep")));
}

TEST_F(VornUtilsTest, ATempDirThatCannotLockRemovesTheFolderAgain)
{
    QString const folder = path(QStringLiteral("busy"));
    // The lock file is there before its folder, so taking the lock must fail.
    ASSERT_TRUE(writeFile(folder + QStringLiteral(".lock"), lockBytes(1, 2)));
    {
        CTempDir dir{QDir(folder)};
        EXPECT_FALSE(dir.owned());
        // Checked while dir is still alive: a folder without a lock has to be gone when the
        // constructor returns, not first when the destructor runs.
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
    EXPECT_EQ(readFile(folder + QStringLiteral(".lock")), lockBytes(1, 2)); // not overwritten
}

TEST_F(VornUtilsTest, CreatingALockNeverWritesThroughALinkPlacedThere)
{
    QString const victim = path(QStringLiteral("victim"));
    ASSERT_TRUE(writeFile(victim, "precious"));
    QString const folder = path(QStringLiteral("linked"));
    // The lock's own path is a link to the victim, so a plain open for writing would empty that
    // file. Creating the lock must fail on anything already standing there.
    ASSERT_TRUE(QFile::link(victim, folder + QStringLiteral(".lock")));
    EXPECT_FALSE(createLockFile(QDir(folder)));
    EXPECT_EQ(readFile(victim), QByteArray("precious"));
}

TEST_F(VornUtilsTest, OnlyAWholeLockFileOfARunningProcessLocks)
{
    QString const folder = path(QStringLiteral("f"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QString const lock = folder + QStringLiteral(".lock");
    UINT32 const pid = UINT32(::getpid());
    UINT32 const start = ownStartTime();

    struct Case {
        const char* label;
        QByteArray bytes;
        bool locked;
    };
    // Both numbers must match a running process. With start + 1 the id exists but belongs to a
    // different start, which is how a reused id is recognised; 0x7FFFFFF0 lies far above the ids
    // Linux hands out. Seven bytes are one short of a whole record, while bytes after the eighth
    // are ignored.
    const Case cases[] = {
        {"this process", lockBytes(pid, start), true},
        {"longer files read their first 8 bytes", lockBytes(pid, start) + "tail", true},
        {"fewer than 8 bytes", lockBytes(pid, start).left(7), false},
        {"empty", QByteArray(), false},
        {"the id reused by another process", lockBytes(pid, start + 1), false},
        {"no such process", lockBytes(0x7FFFFFF0u, start), false},
        {"process 0", lockBytes(0, 0), false},
    };
    for (const Case& c : cases) {
        QFile::remove(lock);
        ASSERT_TRUE(writeFile(lock, c.bytes)) << c.label;
        EXPECT_EQ(isLocked(QDir(folder)), c.locked) << c.label;
    }
    QFile::remove(lock);
    EXPECT_FALSE(isLocked(QDir(folder))); // no lock file
}

TEST_F(VornUtilsTest, AStaleFolderIsCleanedUpAndAFolderWithoutLockFileStays)
{
    QString const folder = path(QStringLiteral("stale"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/deep")));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/deep/x"), "x"));
    // Without a lock file nothing shows that the folder was a work folder, so it is kept and the
    // answer is false.
    EXPECT_FALSE(removeStaleFolder(QDir(folder))); // no lock file to delete
    EXPECT_TRUE(QFileInfo::exists(folder));

    // The process named here does not exist, which makes the lock stale; now the folder and its
    // lock file both go.
    ASSERT_TRUE(writeFile(folder + QStringLiteral(".lock"), lockBytes(0x7FFFFFF0u, 1)));
    EXPECT_TRUE(removeStaleFolder(QDir(folder)));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".lock")));
    // False, as the clean-up above has already deleted the lock file.
    EXPECT_FALSE(removeLockFile(QDir(folder)));
}

// ---- Copying and removing folders ----------------------------------------------------------------

TEST_F(VornUtilsTest, CopyingAFolderCopiesFilesAndSubFoldersAndReplacesFiles)
{
    QString const source = path(QStringLiteral("src"));
    ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("/sub/deeper")));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/one"), "1"));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/.dot"), "d"));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/sub/two"), "2"));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/sub/deeper/three"), "3"));
    QString const target = path(QStringLiteral("out/copy"));
    ASSERT_TRUE(QDir().mkpath(target));
    // An older file of the same name, to show that copying into an existing folder replaces files
    // and does not skip them or fail.
    ASSERT_TRUE(writeFile(target + QStringLiteral("/one"), "old"));

    EXPECT_TRUE(copyDirectory(QDir(source), QDir(target)));
    EXPECT_EQ(readFile(target + QStringLiteral("/one")), QByteArray("1"));
    EXPECT_EQ(readFile(target + QStringLiteral("/.dot")), QByteArray("d"));
    EXPECT_EQ(readFile(target + QStringLiteral("/sub/two")), QByteArray("2"));
    EXPECT_EQ(readFile(target + QStringLiteral("/sub/deeper/three")), QByteArray("3"));

    // No part of this target path exists yet; the copy makes the parents as well.
    EXPECT_TRUE(copyDirectory(QDir(source), QDir(path(QStringLiteral("new/made/here")))));
    EXPECT_EQ(readFile(path(QStringLiteral("new/made/here/sub/two"))), QByteArray("2"));

    EXPECT_FALSE(copyDirectory(QDir(path(QStringLiteral("missing"))), QDir(path(QStringLiteral("t2")))));
    // The missing source has to be noticed before the target is created, or an empty folder would
    // be left behind.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("t2"))));
}

TEST_F(VornUtilsTest, ACopyCancelledBeforeItsFirstEntryStopsWithTrue)
{
    QString const source = path(QStringLiteral("src"));
    ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("/sub")));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/one"), "1"));
    std::atomic<bool> cancel{true};
    QString const target = path(QStringLiteral("cancelled"));
    // A cancelled copy is no failure. A caller that must tell a complete copy from a stopped one
    // has to look at its own flag, as the answer is true for both.
    EXPECT_TRUE(copyDirectory(QDir(source), QDir(target), &cancel));
    EXPECT_TRUE(QFileInfo(target).isDir());
    // Hidden entries are included in the check, since a copied dot file would otherwise go
    // unnoticed.
    EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(VornUtilsTest, CopyingNeitherFollowsNorCopiesLinks)
{
    QString const outside = path(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(writeFile(outside + QStringLiteral("/secret"), "s"));
    QString const source = path(QStringLiteral("src"));
    ASSERT_TRUE(QDir().mkpath(source));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/plain"), "p"));
    // Three kinds of link: to a folder, to a file and to nothing. They are skipped, and the copy
    // still answers true.
    ASSERT_TRUE(QFile::link(outside, source + QStringLiteral("/dirlink")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret"), source + QStringLiteral("/filelink")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), source + QStringLiteral("/broken")));

    QString const target = path(QStringLiteral("copy"));
    EXPECT_TRUE(copyDirectory(QDir(source), QDir(target)));
    EXPECT_EQ(readFile(target + QStringLiteral("/plain")), QByteArray("p"));
    // exists() follows links, and what these two point to exists, so false rules out a copied link
    // as well as copied content.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/dirlink")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/filelink")));
    // exists() would be false for a broken link too, so this one is checked by asking for the link
    // itself.
    EXPECT_FALSE(QFileInfo(target + QStringLiteral("/broken")).isSymLink());

    // A link in the target in place of a sub-folder is not copied through.
    ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("/sub")));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/sub/new"), "n"));
    // The target's sub now leads to the outside folder; copying sub/new through it would create
    // outside/new. The whole copy answers false instead.
    ASSERT_TRUE(QFile::link(outside, target + QStringLiteral("/sub")));
    EXPECT_FALSE(copyDirectory(QDir(source), QDir(target)));
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/new")));

    // A file link in the target is replaced, its target untouched.
    QFile::remove(target + QStringLiteral("/sub"));
    QFile::remove(target + QStringLiteral("/plain"));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret"), target + QStringLiteral("/plain")));
    EXPECT_TRUE(copyDirectory(QDir(source), QDir(target)));
    EXPECT_FALSE(QFileInfo(target + QStringLiteral("/plain")).isSymLink());
    // Reading p here and s from the secret shows that the link was replaced by a new file; writing
    // through it would have changed the secret to p.
    EXPECT_EQ(readFile(target + QStringLiteral("/plain")), QByteArray("p"));
    EXPECT_EQ(readFile(outside + QStringLiteral("/secret")), QByteArray("s"));
}

TEST_F(VornUtilsTest, RemovingAFolderRemovesLinksButNeverWhatTheyLeadTo)
{
    QString const outside = path(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/inner")));
    ASSERT_TRUE(writeFile(outside + QStringLiteral("/inner/keep"), "k"));
    QString const folder = path(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/sub/.hidden"), "h"));
    // The links stand at the top and inside a sub-folder, so the rule is checked at more than one
    // depth of the removal.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/dirlink")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/inner/keep"), folder + QStringLiteral("/sub/filelink")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), folder + QStringLiteral("/broken")));

    EXPECT_TRUE(removeDirectory(QDir(folder)));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(readFile(outside + QStringLiteral("/inner/keep")), QByteArray("k"));

    // A folder that is itself a link is refused.
    QString const link = path(QStringLiteral("link-to-outside"));
    ASSERT_TRUE(QFile::link(outside, link));
    // Refused outright, since listing this folder would list the entries of the outside folder.
    EXPECT_FALSE(removeDirectory(QDir(link)));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/inner/keep")));

    EXPECT_FALSE(removeDirectory(QDir(path(QStringLiteral("missing")))));
}

TEST_F(VornUtilsTest, RemovingStopsAtAnEntryThatIsNeitherFileNorFolder)
{
    QString const folder = path(QStringLiteral("withfifo"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // mkfifo is a system call and takes the path in the file system's encoding, not as a QString.
    QByteArray const fifo = QFile::encodeName(folder + QStringLiteral("/pipe"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // The pipe is not deleted and the removal reports false, so the folder that holds it stays.
    EXPECT_FALSE(removeDirectory(QDir(folder)));
    EXPECT_TRUE(QFileInfo::exists(folder));
}

// ---- Images and widgets ------------------------------------------------------------------------------------

TEST(VornUtilsImageTest, StripImageCutsEqualBands)
{
    QPixmap strip(10, 100);
    strip.fill(Qt::white);
    {
        QPainter painter(&strip);
        // Rows 33 to 65 are red. With 100 rows in 3 bands each band has 100 / 3 = 33 rows, so this
        // is exactly the middle one, and row 99 belongs to no band.
        painter.fillRect(0, 33, 10, 33, Qt::red);
    }
    struct Case {
        int index, count, height;
    };
    const Case cases[] = {{0, 3, 33}, {1, 3, 33}, {2, 3, 33}, {0, 1, 100}, {3, 4, 25}};
    for (const Case& c : cases) {
        QPixmap const band = stripImage(strip, c.index, c.count);
        EXPECT_EQ(band.width(), 10);
        EXPECT_EQ(band.height(), c.height) << c.index << "/" << c.count;
    }
    QImage const middle = stripImage(strip, 1, 3).toImage();
    // Rows 0 and 32 of the band are rows 33 and 65 of the strip, the first and last red ones; a
    // cut shifted by one row would show white at one end.
    EXPECT_EQ(QColor(middle.pixel(5, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(middle.pixel(5, 32)), QColor(Qt::red));
    EXPECT_EQ(QColor(stripImage(strip, 2, 3).toImage().pixel(5, 0)), QColor(Qt::white));

    // No bands at all, an index below 0 and an index equal to the count each give a null pixmap.
    // Valid indexes run from 0 to count - 1, and a count of 0 must not reach the division.
    EXPECT_TRUE(stripImage(strip, 0, 0).isNull());
    EXPECT_TRUE(stripImage(strip, -1, 3).isNull());
    EXPECT_TRUE(stripImage(strip, 3, 3).isNull());
}

TEST(VornUtilsWidgetTest, ShowWidgetLaterShowsOnTheUserInterfaceThreadAndSkipsGoneOrNonWidgets)
{
    // Held for the whole test, so the server is there while the delayed calls are made and run.
    tollan_test::ServerUse server;
    auto widget = std::make_unique<QWidget>();
    showWidgetLater(widget.get());
    EXPECT_FALSE(widget->isVisible()); // not before the event loop runs
    tollan_test::drainEvents();
    EXPECT_TRUE(widget->isVisible());

    auto gone = std::make_unique<QWidget>();
    QPointer<QWidget> watch(gone.get());
    showWidgetLater(gone.get());
    // Destroyed between the request and the event loop, so the delayed call must notice that its
    // widget is gone and not use the old pointer.
    gone.reset();
    tollan_test::drainEvents();
    EXPECT_TRUE(watch.isNull());

    // An object that is no widget and a null pointer are accepted and ignored; the test passes if
    // draining the events ends normally.
    QObject plain;
    showWidgetLater(&plain);
    showWidgetLater(nullptr);
    tollan_test::drainEvents();
}

// ---- Further edge cases --------------------------------------------------------------------------------------

namespace {

// The start time of a running process, as a lock file records it.
UINT32 startTimeOf(pid_t pid)
{
    // Same parsing as ownStartTime, for another process. It has to be called while that process
    // exists, as a missing file gives 0.
    QByteArray const text = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    QList<QByteArray> const fields = text.mid(text.lastIndexOf(')') + 1).simplified().split(' ');
    return static_cast<UINT32>(fields.value(19).toULongLong());
}

} // namespace

TEST_F(VornUtilsTest, ATempDirForAnExistingFolderLeavesItsLockFileAlone)
{
    QString const folder = path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QString const lock = folder + QStringLiteral(".lock");
    // The lock names this very process, so matching the process is not enough reason to delete it:
    // the object may remove just the lock it made itself.
    QByteArray const owner = lockBytes(UINT32(::getpid()), ownStartTime());
    ASSERT_TRUE(writeFile(lock, owner));
    {
        CTempDir dir{QDir(folder)};
        EXPECT_FALSE(dir.owned());
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(readFile(lock), owner);
}

TEST_F(VornUtilsTest, ALockOfAProcessThatHasEndedIsStaleAndPurged)
{
    // The pipe keeps the child running for as long as the parent holds the write end open, so the
    // test decides when the process ends without any waiting times.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    // The child does nothing but wait and leaves through _exit, so it neither continues the test
    // run nor runs the fixture's clean-up, which would delete the parent's temporary directory.
    if (child == 0) {
        // Waits until the parent closes its end, then ends.
        ::close(gate[1]);
        // The read returns when no write end is open any more. The child therefore closes its own
        // copy first, or it would wait for itself.
        char byte = 0;
        (void)!::read(gate[0], &byte, 1);
        ::_exit(0);
    }
    ::close(gate[0]);

    QString const folder = path(QStringLiteral("child-work"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/sub/data"), "d"));
    // The child is blocked in its read here, so its start time can be read from /proc and the lock
    // names a running process.
    ASSERT_TRUE(writeFile(folder + QStringLiteral(".lock"), lockBytes(UINT32(child), startTimeOf(child))));
    EXPECT_TRUE(isLocked(QDir(folder)));
    EXPECT_TRUE(removeStaleFolder(QDir(folder))); // still running: left alone
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/sub/data")));

    ::close(gate[1]);
    int status = 0;
    // Waits for the end and collects the child. Until then an ended process keeps its id and its
    // /proc entry, and the checks below could still find it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    EXPECT_FALSE(isLocked(QDir(folder)));
    EXPECT_TRUE(removeStaleFolder(QDir(folder)));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".lock")));
}

TEST(VornUtilsImageTest, AStripOf60PixelsInFourFramesGivesFramesOf15)
{
    // 60 rows in 4 frames divide evenly into 15, so no row is left over, and the width of 76
    // passes through unchanged.
    QPixmap strip(76, 60);
    strip.fill(Qt::black);
    const QColor frames[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    {
        QPainter painter(&strip);
        for (int f = 0; f < 4; ++f)
            painter.fillRect(0, 15 * f, 76, 15, frames[f]);
    }
    for (int f = 0; f < 4; ++f) {
        QImage const frame = stripImage(strip, f, 4).toImage();
        EXPECT_EQ(frame.size(), QSize(76, 15)) << f;
        // The top left and bottom right pixels are checked. For frame 2 they come from rows 30 and
        // 44 of the strip, the first and last blue rows.
        EXPECT_EQ(QColor(frame.pixel(0, 0)), frames[f]) << f;
        EXPECT_EQ(QColor(frame.pixel(75, 14)), frames[f]) << f;
    }
}
