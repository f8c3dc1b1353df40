/*
 * Exercises the process-wide file tables through the static File calls and through open File,
 * DataFile and TextFile objects. A test usually seeds a path with put or setFixedFile, looks it up
 * or opens it, then compares bytes and numeric result codes. Ordinary files hold their own bytes,
 * while a fixed file points at a static array of the test. contentOf opens the path anew, so it
 * shows what the table holds now and not what an older open object still sees. The later tests
 * carry a Found from sizeOf into readFront and change the file in between.
 */
#include "FileTestSupport.h"

#include "contents/files/Data.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>

using namespace ContSrv_tollan;

using Bytes = std::vector<UINT8>;

class FileTables : public VirtualFilesTest {};

TEST_F(FileTables, SetFileKeepsTheFirstContent) {
    put(path("p"), {1, 2});
    // A second setFile on an ordinary path is ignored, so a test that wants new content under the
    // same path has to remove it first.
    put(path("p"), {3, 4, 5});
    EXPECT_EQ(contentOf(path("p")), (Bytes{1, 2}));
    EXPECT_EQ(File::filesize(path("p").c_str()), 2u);
}

TEST_F(FileTables, FixedAndOrdinaryReplaceEachOther) {
    // The table keeps the pointer, and TearDown removes the path only after the test body has
    // returned, so the array must outlive the body.
    static UINT8 const factory[] = {9, 9, 9};
    put(path("p"), {1});
    File::setFixedFile(path("p").c_str(), factory, 3);
    EXPECT_EQ(File::filesize(path("p").c_str()), 3u);
    File f(path("p").c_str(), OpenMode_Read);
    EXPECT_TRUE(f.isFixed());
    // setFile drops the fixed registration in turn.
    put(path("p"), {7});
    // The first-content rule holds between ordinary files only: this put takes effect because the
    // path was fixed just before.
    EXPECT_EQ(contentOf(path("p")), (Bytes{7}));
    File g(path("p").c_str(), OpenMode_Read);
    EXPECT_FALSE(g.isFixed());
}

TEST_F(FileTables, FixedFileIsNotCopied) {
    static UINT8 bytes[] = {1, 2, 3};
    File::setFixedFile(path("f").c_str(), bytes, 3);
    bytes[0] = 42;
    // The change made after registration shows through, so a caller must keep the array alive and
    // unchanged for as long as the path is registered.
    EXPECT_EQ(contentOf(path("f"))[0], 42);
    // The array is static and would carry the 42 beyond this run of the test.
    bytes[0] = 1;
}

TEST_F(FileTables, RemoveWithStarTakesTheWholeTree) {
    static UINT8 const fixed[] = {1};
    put(path("dir/a"), {1});
    put(path("dir/sub/b"), {1});
    File::setFixedFile(path("dir/sub/deep/c").c_str(), fixed, 1);
    put(path("dirx"), {1});
    EXPECT_TRUE(File::remove(path("dir/*").c_str()));
    EXPECT_FALSE(File::exists(path("dir/a").c_str()));
    EXPECT_FALSE(File::exists(path("dir/sub/b").c_str()));
    EXPECT_FALSE(File::exists(path("dir/sub/deep/c").c_str()));
    EXPECT_TRUE(File::exists(path("dirx").c_str()));
    // A pattern that matches nothing gives false, but a plain absent path gives true. The answer
    // for a plain path is therefore no proof that a file was there.
    EXPECT_FALSE(File::remove(path("dir/*").c_str()));
    EXPECT_TRUE(File::remove(path("absent").c_str()));
    EXPECT_FALSE(File::remove(""));
}

TEST_F(FileTables, RenameRefusesAnExistingTarget) {
    static UINT8 const fixed[] = {5};
    put(path("a"), {1});
    put(path("b"), {2});
    File::setFixedFile(path("c").c_str(), fixed, 1);
    // An ordinary and a fixed target block the move alike, and source and target both keep their
    // bytes.
    EXPECT_FALSE(File::rename(path("a").c_str(), path("b").c_str()));
    EXPECT_FALSE(File::rename(path("a").c_str(), path("c").c_str()));
    EXPECT_EQ(contentOf(path("a")), (Bytes{1}));
    EXPECT_EQ(contentOf(path("b")), (Bytes{2}));
    EXPECT_TRUE(File::rename(path("a").c_str(), path("n").c_str()));
    EXPECT_FALSE(File::exists(path("a").c_str()));
    EXPECT_EQ(contentOf(path("n")), (Bytes{1}));
    // A fixed registration moves as it is, without being turned into an ordinary copy.
    EXPECT_TRUE(File::rename(path("c").c_str(), path("m").c_str()));
    File f(path("m").c_str(), OpenMode_Read);
    EXPECT_TRUE(f.isFixed());
    EXPECT_FALSE(File::rename(path("absent").c_str(), path("z").c_str()));
}

TEST_F(FileTables, ReplaceMovesAnOrdinaryFileOntoAnyTarget) {
    static UINT8 const fixed[] = {5};
    put(path("new"), {1, 2});
    put(path("old"), {9});
    // A reader of the old content keeps it.
    File reader(path("old").c_str(), OpenMode_Read);
    ASSERT_TRUE(reader.isOpen());
    // Unlike rename, replace accepts an occupied target; the source path is gone afterwards in
    // both.
    EXPECT_TRUE(File::replace(path("new").c_str(), path("old").c_str()));
    EXPECT_FALSE(File::exists(path("new").c_str()));
    EXPECT_EQ(contentOf(path("old")), (Bytes{1, 2}));
    UINT8 kept = 0;
    EXPECT_EQ(reader.fread(&kept, 1, 1), 1u);
    EXPECT_EQ(kept, 9);
    // Onto a fixed file and onto nothing.
    File::setFixedFile(path("c").c_str(), fixed, 1);
    put(path("d"), {3});
    EXPECT_TRUE(File::replace(path("d").c_str(), path("c").c_str()));
    File c(path("c").c_str(), OpenMode_Read);
    // The kind comes from the file that moved in, so the former fixed path now holds an ordinary
    // file.
    EXPECT_FALSE(c.isFixed());
    EXPECT_EQ(contentOf(path("c")), (Bytes{3}));
    put(path("e"), {4});
    EXPECT_TRUE(File::replace(path("e").c_str(), path("f").c_str()));
    EXPECT_EQ(contentOf(path("f")), (Bytes{4}));
    // Only an ordinary file moves; the target stays as it was otherwise.
    File::setFixedFile(path("g").c_str(), fixed, 1);
    // A fixed source and an absent one are both refused, and f must still hold its 4 after the two
    // attempts.
    EXPECT_FALSE(File::replace(path("g").c_str(), path("f").c_str()));
    EXPECT_FALSE(File::replace(path("absent").c_str(), path("f").c_str()));
    EXPECT_EQ(contentOf(path("f")), (Bytes{4}));
}

TEST_F(FileTables, OpenByMode) {
    File missing(path("none").c_str(), OpenMode_Read);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.getResult(), 41u);
    // A missing path with mode 7 ends like a plain read open: the object is closed and the result
    // is 41.
    File bad(path("none").c_str(), 7);
    EXPECT_FALSE(bad.isOpen());
    EXPECT_EQ(bad.getResult(), 41u);

    File created(path("new").c_str(), OpenMode_ReadWrite);
    EXPECT_TRUE(created.isOpen());
    EXPECT_TRUE(created.isCreated());
    EXPECT_TRUE(File::exists(path("new").c_str()));

    put(path("old"), {1, 2, 3});
    File kept(path("old").c_str(), OpenMode_ReadWrite);
    // ReadWrite keeps existing bytes and does not count as creating. Write empties the file and
    // does count, so isCreated can be true for a path that was already there.
    EXPECT_FALSE(kept.isCreated());
    EXPECT_EQ(kept.getSize(), 3u);
    File emptied(path("old").c_str(), OpenMode_Write);
    EXPECT_TRUE(emptied.isCreated());
    EXPECT_EQ(File::filesize(path("old").c_str()), 0u);
}

// The path is kept once, and a file may be opened again through its own path.
TEST_F(FileTables, ReopenThroughItsOwnPathAndWithoutOne) {
    put(path("own"), {4, 5, 6});
    File file(path("own").c_str(), OpenMode_Read);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.getPath(), path("own"));
    // The argument points into the object's own stored path, so open must not clear or overwrite
    // that string before it has finished using it.
    EXPECT_TRUE(file.open(file.getPath().c_str(), OpenMode_ReadWrite, false));
    EXPECT_EQ(file.getPath(), path("own"));
    EXPECT_FALSE(file.isCreated());
    EXPECT_EQ(file.getSize(), 3u);
    // A null path fails with 41 and also drops the path of the earlier open, so no stale name is
    // left in the object.
    EXPECT_FALSE(file.open(nullptr, OpenMode_Read, false));
    EXPECT_EQ(file.getPath(), "");
    EXPECT_EQ(file.getResult(), 41u);
    File none(nullptr, OpenMode_Read);
    EXPECT_FALSE(none.isOpen());
    EXPECT_EQ(none.getPath(), "");
}

TEST_F(FileTables, ReadWriteOfAFactoryFileKeepsItsContent) {
    static UINT8 const factory[] = {'P', 'C', 'h', 'd', 1};
    File::setFixedFile(path("voice.cfg").c_str(), factory, sizeof factory);
    File f(path("voice.cfg").c_str(), OpenMode_ReadWrite);
    ASSERT_TRUE(f.isOpen());
    // Opening a fixed file for reading and writing gives the path an ordinary copy of the five
    // bytes. isCreated stays false because the content was carried over and not started empty.
    EXPECT_FALSE(f.isFixed());
    EXPECT_FALSE(f.isCreated());
    EXPECT_EQ(File::filesize(path("voice.cfg").c_str()), 5u);
    UINT8 x = 'X';
    EXPECT_EQ(f.fwrite(&x, 1, 1), 1u);
    // The edit goes to the ordinary copy; the factory bytes are untouched.
    EXPECT_EQ(contentOf(path("voice.cfg")), (Bytes{'X', 'C', 'h', 'd', 1}));
    EXPECT_EQ(factory[0], 'P');
    File::remove(path("voice.cfg").c_str());
    // Removal clears the path altogether: the factory registration does not reappear from under
    // the edited copy.
    EXPECT_FALSE(File::exists(path("voice.cfg").c_str()));
}

TEST_F(FileTables, WritesToAFixedOrClosedFileAreRefused) {
    static UINT8 const factory[] = {1, 2};
    File::setFixedFile(path("f").c_str(), factory, 2);
    File f(path("f").c_str(), OpenMode_Read);
    UINT8 b = 0;
    // A fixed file can be open and still refuse writes; the result is the same 61 that a closed
    // file gives, so the code alone does not tell the two apart.
    EXPECT_EQ(f.fwrite(&b, 1, 1), 0u);
    EXPECT_EQ(f.getResult(), 61u);
    File closed(path("none").c_str(), OpenMode_Read);
    EXPECT_EQ(closed.fwrite(&b, 1, 1), 0u);
    EXPECT_EQ(closed.getResult(), 61u);
    EXPECT_EQ(closed.fread(&b, 1, 1), 0u);
    EXPECT_EQ(closed.getResult(), 61u);
    // fseek reports failure as -1 where the transfers return a count of 0; the cause is read from
    // getResult in both cases.
    EXPECT_EQ(closed.fseek(0, 0), -1);
    EXPECT_EQ(closed.getResult(), 61u);
}

TEST_F(FileTables, ShortReadCopiesWhatRemains) {
    put(path("f"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    File f(path("f").c_str(), OpenMode_Read);
    ASSERT_EQ(f.fseek(8, 0), 0);
    UINT8 buf[10] = {};
    // Twelve bytes with the position at 8 leave 4, so a request for 10 delivers those 4 and still
    // sets 35. A short count therefore comes with usable data.
    EXPECT_EQ(f.fread(buf, 1, 10), 4u);
    EXPECT_EQ(f.getResult(), 35u);
    EXPECT_EQ(buf[3], 12);
    ASSERT_EQ(f.fseek(8, 0), 0);
    EXPECT_EQ(f.fread(buf, 3, 2), 1u); // 4 bytes / size 3
    // A zero item size must return 0 and may not be used as a divisor for the item count.
    EXPECT_EQ(f.fread(buf, 0, 5), 0u);
}

TEST_F(FileTables, ShortReadIsNotMaskedByAStaleSystemError) {
    put(path("f"), {1});
    File f(path("f").c_str(), OpenMode_Read);
    // setErrorToResult prefers a set errno over its argument, so an ENOENT left by some earlier
    // call could hide the real cause. The short read must report 35 all the same.
    errno = ENOENT;
    UINT8 buf[4];
    f.fread(buf, 1, 4);
    EXPECT_EQ(f.getResult(), 35u);
    // errno belongs to the thread and not to the test, so it is cleared for whatever runs next.
    errno = 0;
}

TEST_F(FileTables, WordReads) {
    put(path("f"), {0, 0, 1, 0, 0xFF, 0, 0, 1, 7});
    File f(path("f").c_str(), OpenMode_Read);
    UINT32 w[3];
    EXPECT_EQ(f.fread<UINT32>(w, 2), 2u);
    // Words are stored high byte first: 0, 0, 1, 0 reads as 0x100, and 0xFF, 0, 0, 1 as
    // 0xFF000001.
    EXPECT_EQ(w[0], 0x100u);
    EXPECT_EQ(w[1], 0xFF000001u);
    EXPECT_EQ(f.fread<UINT32>(w, 0), 0u);
    f.fseek(0, 0);
    // Three words need 12 bytes and the file has 9. The word read then returns 0 and not the two
    // whole words, unlike the byte read, yet the position still ends at 9.
    EXPECT_EQ(f.fread<UINT32>(w, 3), 0u);
    EXPECT_EQ(f.getResult(), 42u);
    EXPECT_EQ(f.ftell(), 9u);
}

TEST_F(FileTables, SeekWithinTheFile) {
    put(path("f"), {1, 2, 3});
    File f(path("f").c_str(), OpenMode_Read);
    // The second argument picks the base: 0 is the start, 1 the current position, 2 the end.
    // Standing exactly at the end is allowed, one byte further is not.
    EXPECT_EQ(f.fseek(0, 2), 0);
    EXPECT_EQ(f.ftell(), 3u);
    EXPECT_EQ(f.fseek(1, 2), -1);
    EXPECT_EQ(f.getResult(), 35u);
    // The refused seek left the position at 3, so one step back gives 2. From there -3 would land
    // at -1 and is refused.
    EXPECT_EQ(f.fseek(-1, 1), 0);
    EXPECT_EQ(f.ftell(), 2u);
    EXPECT_EQ(f.fseek(-3, 1), -1);
    EXPECT_EQ(f.fseek(0, 3), -1);
    EXPECT_EQ(f.getResult(), 35u);
}

TEST_F(FileTables, WritePastTheEndGrowsWithZeros) {
    File f(path("f").c_str(), OpenMode_Write);
    UINT8 b[2] = {7, 8};
    f.fwrite(b, 1, 2);
    f.fseek(0, 0);
    // One item of two bytes written at position 0 covers the same two bytes, so the size stays 2.
    f.fwrite(b, 2, 1);
    EXPECT_EQ(contentOf(path("f")), (Bytes{7, 8}));
    EXPECT_EQ(f.fseek(2, 0), 0);
    // With the position at the end, the write extends the file by one byte.
    f.fwrite(b, 1, 1);
    EXPECT_EQ(contentOf(path("f")), (Bytes{7, 8, 7}));
}

TEST_F(FileTables, ErrorNumberMapsOnce) {
    put(path("f"), {1});
    File f(path("f").c_str(), OpenMode_Read);
    errno = EACCES;
    // The pending EACCES wins over the argument and becomes 59. The call also clears errno, so the
    // next one falls back to its own 35.
    f.setErrorToResult(35);
    EXPECT_EQ(f.getResult(), 59u);
    EXPECT_EQ(errno, 0);
    f.setErrorToResult(35);
    EXPECT_EQ(f.getResult(), 35u);
}

TEST_F(FileTables, DataBuffersOfAFile) {
    put(path("f"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    DataFile rw(path("f").c_str(), OpenMode_ReadWrite);
    auto data = rw.openData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->getSize(), 10u);
    EXPECT_EQ(data->getOpenMode(), OpenMode_ReadWrite);
    // The buffer's offset runs 28 ahead of the file content, so offset 31 means that three bytes
    // are stored on closing and the other seven are cut off.
    data->setCurrentOffset(28 + 3);
    // Closing takes ownership of the buffer and stores it in the file; the buffer cannot be used
    // afterwards.
    EXPECT_EQ(rw.closeData(std::move(data)), 1u);
    EXPECT_EQ(contentOf(path("f")), (Bytes{1, 2, 3}));
    EXPECT_EQ(rw.closeData(nullptr), 61u);

    DataFile ro(path("f").c_str(), OpenMode_Read);
    auto r = ro.openData();
    ASSERT_TRUE(r);
    EXPECT_EQ(ro.closeData(std::move(r)), 1u);

    put(path("empty"), {});
    DataFile e(path("empty").c_str(), OpenMode_Read);
    auto d = e.openData();
    // An empty file still yields a buffer of size 0, so a null buffer means failure and not
    // emptiness.
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getSize(), 0u);

    // With the mode left out, the absent path is created and can be written.
    DataFile w(path("w").c_str());
    auto wd = w.openData();
    ASSERT_TRUE(wd);
    EXPECT_EQ(wd->getSize(), 0u);
    // The buffer writes a number high byte first, matching the order of the word reads above.
    wd->write(UINT32(0x01020304));
    EXPECT_EQ(w.closeData(std::move(wd)), 1u);
    EXPECT_EQ(contentOf(path("w")), (Bytes{1, 2, 3, 4}));

    DataFile none(path("none").c_str(), OpenMode_Read);
    EXPECT_FALSE(none.openData());
    EXPECT_EQ(none.getResult(), 61u);
}

TEST_F(FileTables, ClosingIntoAFixedFileIsRefused) {
    static UINT8 const factory[] = {1, 2};
    File::setFixedFile(path("f").c_str(), factory, 2);
    DataFile f(path("f").c_str(), OpenMode_Read);
    auto d = f.openData();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getSize(), 2u);
    // releaseData takes over the buffer too, and its outcome is read from getResult: 1 for a real
    // buffer, 61 for null.
    f.releaseData(std::move(d));
    EXPECT_EQ(f.getResult(), 1u);
    f.releaseData(nullptr);
    EXPECT_EQ(f.getResult(), 61u);
}

TEST_F(FileTables, TextFileNeverOpens) {
    put(path("release"), {'1', '\n'});
    // The path exists and is readable through File, yet a TextFile on it stays closed with 41.
    TextFile t(path("release").c_str(), OpenMode_Read);
    EXPECT_FALSE(t.isOpen());
    EXPECT_EQ(t.getResult(), 41u);
    char buf[256] = {'x'};
    EXPECT_EQ(t.fgetc(buf, sizeof buf), 0u);
    // The failed read must leave the caller's buffer as it was.
    EXPECT_EQ(buf[0], 'x');
}

TEST_F(FileTables, AnOpenFileSurvivesRemovalOfItsPath) {
    put(path("f"), {1, 2, 3});
    File f(path("f").c_str(), OpenMode_Read);
    File::remove(path("f").c_str());
    UINT8 buf[3];
    // Removal drops only the path's entry; the open object keeps the content alive until it is
    // done with it.
    EXPECT_EQ(f.fread(buf, 1, 3), 3u);
    EXPECT_EQ(buf[2], 3);
}

TEST_F(FileTables, TablesAreSafeFromSeveralThreads) {
    // The threads spin on this flag, so that all four start working together once they exist.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < 300; ++i) {
                std::string p = path(std::to_string(t) + "/" + std::to_string(i % 7));
                put(p, {UINT8(i)});
                File f(p.c_str(), OpenMode_ReadWrite);
                UINT8 b = UINT8(t);
                f.fwrite(&b, 1, 1);
                File::rename(p.c_str(), (p + "r").c_str());
                // Each thread also wipes its neighbour's tree, so a file can vanish between two
                // calls. That is why no return value is checked inside the loop.
                File::remove((path(std::to_string((t + 1) % 4)) + "/*").c_str());
                File::exists(p.c_str());
            }
        });
    }
    go = true;
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 7; ++i) {
            std::string p = path(std::to_string(t) + "/" + std::to_string(i));
            // Every file starts with one byte and is written with one byte at position 0, so no
            // interleaving may leave more than 1. A path that is gone counts as 0.
            EXPECT_LE(File::filesize(p.c_str()), 1u);
            EXPECT_LE(File::filesize((p + "r").c_str()), 1u);
        }
}

TEST_F(FileTables, SizeOfTellsAnEmptyFileFromNone) {
    static UINT8 const factory[] = {5, 6, 7};
    put(path("bytes"), {1, 2, 3, 4});
    put(path("empty"), {});
    File::setFixedFile(path("fixed").c_str(), factory, 3);
    struct Row {
        char const* name;
        bool exists;
        UINT32 size;
    };
    for (Row const& row : {Row{"bytes", true, 4}, Row{"empty", true, 0}, Row{"fixed", true, 3}, Row{"none", false, 0}}) {
        // The 99 shows that a failed look-up also sets the size, to 0, and does not leave the
        // caller's value.
        UINT32 size = 99;
        File::Found found;
        EXPECT_EQ(File::sizeOf(path(row.name), size, &found), row.exists) << row.name;
        EXPECT_EQ(size, row.size) << row.name;
        // Generation 0 marks a Found that names no file.
        EXPECT_EQ(found.generation != 0, row.exists) << row.name;
        EXPECT_EQ(File::exists(path(row.name).c_str()), row.exists) << row.name;
        // filesize gives 0 for both the empty and the absent file; only the answers of sizeOf and
        // exists tell them apart.
        EXPECT_EQ(File::filesize(path(row.name).c_str()), row.size) << row.name;
    }
}

namespace {

// readFront's destination: the bytes handed over, or nothing when it was never asked.
struct FrontSink {
    // A static function with an untyped pointer can be handed over as a plain function pointer.
    // The address it returns stays valid until the vector is next resized.
    static UINT8* place(void* sink, UINT32 n) {
        auto& s = *static_cast<FrontSink*>(sink);
        ++s.calls;
        // The filler would show up in the comparison if room was asked for and then not fully
        // written.
        s.bytes.assign(n, 0xCC);
        return s.bytes.data();
    }
    std::vector<UINT8> bytes;
    int calls = 0;
};

} // namespace

// What a look-up found may stand in for a second one only while it still names the
// same file: after any change, the read answers as a fresh look-up would.
TEST_F(FileTables, ReadFrontAnswersForTheFileAsItIsNow) {
    static UINT8 const factory[] = {7, 7, 7, 7, 7, 7};
    struct Row {
        char const* what;
        bool fixed;                   // "f" is a factory file
        std::function<void()> change; // after the look-up
        _ContSrvResult result;
        Bytes front; // the first 4 bytes read
    };
    auto p = [this](char const* name) { return path(name); };
    Row const rows[] = {
        {"unchanged", false, [] {}, 1, {1, 2, 3, 4}},
        {"unchanged factory file", true, [] {}, 1, {7, 7, 7, 7}},
        {"removed", false, [&] { File::remove(p("f").c_str()); }, 61, {}},
        {"removed with its folder", true, [&] { File::remove((root + "*").c_str()); }, 61, {}},
        {"renamed away", false, [&] { File::rename(p("f").c_str(), p("g").c_str()); }, 61, {}},
        {"replaced by a shorter file", false,
         [&] {
             // put keeps the first content, so the old file has to go before the shorter one can
             // take its path. Two bytes cannot fill a front of 4, hence 35.
             File::remove(p("f").c_str());
             put(p("f"), {9, 9});
         },
         35, {}},
        {"replaced by another renamed into its place", false,
         [&] {
             put(p("other"), {5, 4, 3, 2, 1});
             // rename refuses an existing target, so the path must be free first.
             File::remove(p("f").c_str());
             File::rename(p("other").c_str(), p("f").c_str());
         },
         1, {5, 4, 3, 2}},
        {"factory file replaced by an ordinary one", true, [&] { put(p("f"), {8, 8, 8, 8}); }, 1,
         {8, 8, 8, 8}},
        {"factory file edited into its own copy", true,
         [&] {
             File edit(p("f").c_str(), OpenMode_ReadWrite);
             UINT8 one = 1;
             edit.fwrite(&one, 1, 1);
         },
         1, {1, 7, 7, 7}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // Rows leave files such as g behind, and put would not overwrite an old f, so each row
        // starts from an empty tree.
        File::remove((root + "*").c_str());
        if (row.fixed)
            File::setFixedFile(path("f").c_str(), factory, sizeof factory);
        else
            put(path("f"), {1, 2, 3, 4, 5, 6});
        UINT32 size = 0;
        File::Found found;
        ASSERT_TRUE(File::sizeOf(path("f"), size, &found));
        row.change();
        FrontSink withHint, fresh;
        EXPECT_EQ(File::readFront(path("f"), 4, &FrontSink::place, &withHint, &found), row.result);
        // The same read without the look-up gives the reference answer; the hint may save work but
        // not change the outcome.
        EXPECT_EQ(File::readFront(path("f"), 4, &FrontSink::place, &fresh), row.result);
        EXPECT_EQ(withHint.bytes, row.front);
        EXPECT_EQ(fresh.bytes, row.front);
        // Nothing is placed when the bytes are not all there.
        EXPECT_EQ(withHint.calls, row.result == 1 ? 1 : 0);
    }
}

// A file rewritten through a buffer opened before the look-up is the same file, so
// nothing marks the change: the read still sees its length and bytes as they are now.
TEST_F(FileTables, ReadFrontSeesAFileRewrittenInPlace) {
    struct Row {
        char const* what;
        Bytes content;
        _ContSrvResult result;
        Bytes front;
    };
    for (Row const& row : {Row{"shorter", {9, 9}, 35, {}}, Row{"other bytes", {4, 3, 2, 1, 0}, 1, {4, 3, 2, 1}}}) {
        SCOPED_TRACE(row.what);
        put(path("f"), {1, 2, 3, 4, 5, 6});
        // The buffer is opened before the look-up, so that storing it later changes a file the
        // Found already names.
        DataFile rewrite(path("f").c_str(), OpenMode_ReadWrite);
        auto data = rewrite.openData();
        ASSERT_TRUE(data);
        UINT32 size = 0;
        File::Found found;
        ASSERT_TRUE(File::sizeOf(path("f"), size, &found));
        EXPECT_EQ(size, 6u);
        data->clear();
        data->write(row.content.data(), static_cast<UINT32>(row.content.size()));
        ASSERT_EQ(rewrite.closeData(std::move(data)), 1u);
        FrontSink sink;
        // Trusting the looked-up size of 6 would read 4 bytes from a file that now has 2. The
        // length must be taken afresh, which gives 35 and leaves the sink empty.
        EXPECT_EQ(File::readFront(path("f"), 4, &FrontSink::place, &sink, &found), row.result);
        EXPECT_EQ(sink.bytes, row.front);
        File::remove(path("f").c_str());
    }
}

TEST_F(FileTables, WritesLandWhereThePositionSaysWhateverTheirSource) {
    // Each step: seek to `at` (or stay at -1), then write `bytes`.
    struct Step {
        SINT64 at;
        Bytes bytes;
    };
    struct Case {
        char const* name;
        std::vector<Step> steps;
        Bytes expected;
    };
    // For example, three bytes written at position 2 of a three-byte file replace one and add two,
    // giving 1, 2, 7, 7, 7.
    Case const cases[] = {
        {"appended front to back", {{-1, {1, 2}}, {-1, {3}}, {-1, {4, 5, 6}}}, {1, 2, 3, 4, 5, 6}},
        {"overwritten inside", {{-1, {1, 2, 3, 4}}, {1, {9, 8}}}, {1, 9, 8, 4}},
        {"overwritten across the end", {{-1, {1, 2, 3}}, {2, {7, 7, 7}}}, {1, 2, 7, 7, 7}},
        {"appended after a seek back to the end", {{-1, {1, 2}}, {0, {5}}, {2, {6}}}, {5, 2, 6}},
        {"nothing written", {{-1, {}}}, {}},
    };
    for (Case const& c : cases) {
        File::remove(path("w").c_str());
        File f(path("w").c_str(), OpenMode_Write, true);
        for (Step const& s : c.steps) {
            if (s.at >= 0) {
                ASSERT_EQ(f.fseek(s.at, 0), 0) << c.name;
            }
            // The empty step may pass a null pointer with a count of 0, and must return 0 and
            // change nothing.
            EXPECT_EQ(f.fwrite(s.bytes.data(), 1, UINT32(s.bytes.size())), s.bytes.size()) << c.name;
        }
        // f is still open here, so written bytes must be visible to other readers without a close.
        EXPECT_EQ(contentOf(path("w")), c.expected) << c.name;
    }
}

TEST_F(FileTables, AFileWrittenFromItsOwnBytesGetsThoseBytes) {
    put(path("w"), {1, 2, 3, 4});
    File f(path("w").c_str(), OpenMode_ReadWrite);
    UINT32 size = 0;
    File::Found found;
    ASSERT_TRUE(File::sizeOf(path("w"), size, &found));
    ASSERT_NE(found.bytes, nullptr);
    // Appended from the file's own storage, which the growth moves.
    for (int round = 0; round < 6; ++round) {
        // The count is taken before the write, because the same vector doubles during it: 4, 8, 16
        // and so on up to 256 bytes.
        UINT32 const n = UINT32(found.bytes->size());
        ASSERT_EQ(f.fseek(0, 2), 0);
        EXPECT_EQ(f.fwrite(found.bytes->data(), 1, n), n);
    }
    Bytes expected{1, 2, 3, 4};
    for (int round = 0; round < 6; ++round) {
        // A vector may not insert a range of itself, so the expected value is doubled from a copy.
        Bytes const before = expected;
        expected.insert(expected.end(), before.begin(), before.end());
    }
    EXPECT_EQ(contentOf(path("w")), expected);
    // And overwritten inside from its own later bytes.
    ASSERT_EQ(f.fseek(0, 0), 0);
    // Source bytes 2 to 5 overlap target bytes 0 to 3. Of 1, 2, 3, 4, 1, 2 the source is 3, 4, 1,
    // 2, and it must arrive as it was before the write began.
    EXPECT_EQ(f.fwrite(found.bytes->data() + 2, 1, 4), 4u);
    expected[0] = 3, expected[1] = 4, expected[2] = 1, expected[3] = 2;
    EXPECT_EQ(contentOf(path("w")), expected);
}
