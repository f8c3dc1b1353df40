/*
 * Tests the file that stores a ContentInfoList: the exact bytes written, reading them back, and
 * what damaged bytes lead to. A file holds "PChd", the size 4 and the entry count, then for each
 * entry "Entr", a body size and a body; numbers are big-endian. A body is a 4-byte number, one
 * flag byte, and texts ended by NUL: content name, file name, then the related files. The
 * fixture's write and read each use a Configuration_tollan of their own, so a list passes between
 * them only through the stored file. A damaged entry makes the whole list come back empty.
 */
#include "FileTestSupport.h"

#include "contents/files/Configuration.h"

using namespace ContSrv_tollan;

using Bytes = std::vector<UINT8>;

namespace {

_ContentInfo record(UINT32 number, std::string name, std::string file, UINT32 flag = 0,
                    std::vector<std::string> related = {}) {
    _ContentInfo c;
    c.contentNumber = number;
    c.contentName = std::move(name);
    c.fileName = std::move(file);
    c.favoriteFlag = flag;
    c.relatedFiles = std::move(related);
    return c;
}

void expectSame(ContentInfoList const& a, ContentInfoList const& b) {
    // Stops this helper when the sizes differ, so the loop never indexes past the shorter list.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].contentNumber, b[i].contentNumber);
        EXPECT_EQ(a[i].contentName, b[i].contentName);
        EXPECT_EQ(a[i].fileName, b[i].fileName);
        // The file keeps one byte of the flag, so only the low byte can be compared.
        EXPECT_EQ(a[i].favoriteFlag & 0xFF, b[i].favoriteFlag & 0xFF);
        EXPECT_EQ(a[i].relatedFiles, b[i].relatedFiles);
    }
}

} // namespace

class ConfigurationFile : public VirtualFilesTest {
protected:
    void write(ContentInfoList const& list) {
        Configuration_tollan c(path("voice.cfg").c_str(), OpenMode_Write, &list);
        // A null argument keeps the list given to the constructor and writes it to the file.
        c.setContentInfo(nullptr);
    }
    ContentInfoList read() {
        Configuration_tollan c(path("voice.cfg").c_str(), OpenMode_Read);
        ContentInfoList* list = nullptr;
        c.getContentInfo(list);
        // Returns a copy made while c still exists, because the list behind the pointer belongs to
        // c.
        return *list;
    }
};

TEST_F(ConfigurationFile, EmptyListIsTwelveBytes) {
    write({});
    // Id, size and count, 4 bytes each. The size 4 covers the count alone, not the entries.
    EXPECT_EQ(contentOf(path("voice.cfg")), (Bytes{'P', 'C', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 0}));
    EXPECT_TRUE(read().empty());
}

TEST_F(ConfigurationFile, OneEntryGolden) {
    write({record(3, "abc", "1234567", 1)});
    // The body size 0x11 is 17: 4 for the number, 1 for the flag, "abc" with its NUL 4, and
    // "1234567" with its NUL 8. An entry without related files adds nothing after that.
    Bytes expected{'P', 'C', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 1, 'E', 'n', 't', 'r', 0, 0, 0, 0x11,
                   0,   0,   0,   3,   1, 'a', 'b', 'c', 0, '1', '2', '3', '4', '5', '6', '7', 0};
    EXPECT_EQ(contentOf(path("voice.cfg")), expected);
}

TEST_F(ConfigurationFile, RoundTripWithRelatedFilesAndFlagLowByte) {
    // The flag 0x101 loses its high part and comes back as 1. The empty related file is stored as
    // a lone NUL and must come back as an entry of its own.
    ContentInfoList list{record(0x3F8000, "256:256:Voice", "3F8000-Voice.vce", 0x101, {"0001-Waveform.wfm", ""}),
                         record(7, "", "", 0), record(1, "x", "y", 2, {"a", "b", "c"})};
    write(list);
    ContentInfoList back = read();
    list[0].favoriteFlag = 1;
    expectSame(back, list);
}

TEST_F(ConfigurationFile, VoidRecordsAreSkippedAndCounted) {
    write({record(1, "a", "a"), record(ContentNumber_Void, "v", "v"), record(2, "b", "b")});
    Bytes bytes = contentOf(path("voice.cfg"));
    ASSERT_GE(bytes.size(), 12u);
    // Byte 11 is the low byte of the count. It has to give the 2 entries written and not the 3 in
    // the list, or a reader would look for an entry that is not there.
    EXPECT_EQ(bytes[11], 2);
    ContentInfoList back = read();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].contentNumber, 2u);
}

TEST_F(ConfigurationFile, TruncatedSecondEntryGivesAnEmptyList) {
    write({record(1, "a", "a"), record(2, "bbbbbb", "bbbbbb")});
    Bytes bytes = contentOf(path("voice.cfg"));
    // Runs through every shorter length. Cuts behind the first entry matter most: that entry is
    // whole, yet it must not be returned alone.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        File::remove(path("voice.cfg").c_str());
        put(path("voice.cfg"), Bytes(bytes.begin(), bytes.begin() + cut));
        EXPECT_TRUE(read().empty()) << cut;
    }
}

TEST_F(ConfigurationFile, BadIdentifiersAreRejected) {
    write({record(1, "a", "a")});
    Bytes good = contentOf(path("voice.cfg"));
    // These are the first and last letters of "PChd" at 0 and of "Entr" at 12, so comparing only
    // part of an id would be noticed.
    for (std::size_t at : {0u, 3u, 12u, 15u}) {
        Bytes bad = good;
        bad[at] ^= 0x20; // case flip
        File::remove(path("voice.cfg").c_str());
        put(path("voice.cfg"), bad);
        EXPECT_TRUE(read().empty()) << at;
    }
}

TEST_F(ConfigurationFile, HugeCountsAndSizesAreRefusedBeforeAllocating) {
    // The count promises 0xFFFFFFFF entries and no byte follows, so it cannot be used to reserve
    // room before it is held against the file.
    Bytes count{'P', 'C', 'h', 'd', 0, 0, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF};
    put(path("voice.cfg"), count);
    EXPECT_TRUE(read().empty());
    File::remove(path("voice.cfg").c_str());
    // The body starts at 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32 bits. The size has to be
    // compared with the 2 bytes left.
    Bytes size{'P', 'C', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 1, 'E', 'n', 't', 'r', 0xFF, 0xFF, 0xFF, 0xF0, 0, 0};
    put(path("voice.cfg"), size);
    EXPECT_TRUE(read().empty());
}

TEST_F(ConfigurationFile, TextsStayInsideTheirEntry) {
    // Body of 7 bytes whose name runs to the body's end without a NUL; the next
    // entry's bytes must not be taken as the rest of the name.
    Bytes bytes{'P', 'C', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 2, 'E', 'n', 't', 'r', 0, 0, 0, 7, 0, 0, 0, 1, 0, 'a', 'b',
                'E', 'n', 't', 'r', 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0};
    put(path("voice.cfg"), bytes);
    EXPECT_TRUE(read().empty());
}

TEST_F(ConfigurationFile, ZeroSizedEntryKeepsADefaultRecord) {
    Bytes bytes{'P', 'C', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 2, 'E', 'n', 't', 'r', 0, 0, 0, 0,
                'E', 'n', 't', 'r', 0, 0, 0, 7, 0, 0, 0, 9, 1, 0, 0};
    put(path("voice.cfg"), bytes);
    ContentInfoList back = read();
    ASSERT_EQ(back.size(), 2u);
    // An empty body is accepted and counts as a record with default values, unlike a body that
    // starts but breaks off.
    EXPECT_EQ(back[0].contentNumber, 0u);
    EXPECT_TRUE(back[0].fileName.empty());
    EXPECT_EQ(back[1].contentNumber, 9u);
    EXPECT_EQ(back[1].favoriteFlag, 1u);
}

// The fixture's read dereferences the list pointer, so a missing file has to yield an empty list
// and not a null one.
TEST_F(ConfigurationFile, UnregisteredPathReadsEmpty) { EXPECT_TRUE(read().empty()); }

TEST_F(ConfigurationFile, ShorterRewriteLeavesOldBytesThatAreNeverRead) {
    write({record(1, "aaaa", "aaaa"), record(2, "bbbb", "bbbb"), record(3, "cccc", "cccc")});
    UINT32 before = File::filesize(path("voice.cfg").c_str());
    {
        Configuration_tollan c(path("voice.cfg").c_str(), OpenMode_ReadWrite);
        ContentInfoList* list = nullptr;
        c.getContentInfo(list);
        ASSERT_EQ(list->size(), 3u);
        // The list is changed in place through the pointer; the call after it writes what the list
        // holds by then.
        list->resize(1);
        c.setContentInfo(nullptr);
    }
    // Rewriting does not shorten the file. The count of 1 in the header is what keeps the two old
    // entries behind it from being read.
    EXPECT_EQ(File::filesize(path("voice.cfg").c_str()), before);
    ContentInfoList back = read();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].contentName, "aaaa");
}

TEST_F(ConfigurationFile, EditingAFactoryListKeepsItsEntries) {
    write({record(1, "a", "a"), record(2, "b", "b")});
    // Static, so the pointer handed to setFixedFile stays valid for as long as the path may be
    // read.
    static Bytes factory;
    factory = contentOf(path("voice.cfg"));
    File::remove(path("voice.cfg").c_str());
    File::setFixedFile(path("voice.cfg").c_str(), factory.data(), static_cast<UINT32>(factory.size()));
    {
        Configuration_tollan c(path("voice.cfg").c_str(), OpenMode_ReadWrite);
        ContentInfoList* list = nullptr;
        c.getContentInfo(list);
        ASSERT_EQ(list->size(), 2u);
        list->push_back(record(3, "c", "c"));
        // The fixed bytes hold two entries, and the read below finds three, so after this write
        // the path gives the written version.
        c.setContentInfo(nullptr);
    }
    ContentInfoList back = read();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].contentNumber, 3u);
}

TEST_F(ConfigurationFile, SwapHandsBackThePreviousList) {
    ContentInfoList first{record(1, "a", "a")};
    Configuration_tollan c(path("voice.cfg").c_str(), OpenMode_Write, &first);
    ContentInfoList replacement{record(5, "e", "e"), record(6, "f", "f")};
    EXPECT_EQ(c.setContentInfo(&replacement), 1u);
    // The call exchanges the two lists: the object now holds and has written the new one, and the
    // caller's variable holds the old one.
    ASSERT_EQ(replacement.size(), 1u);
    EXPECT_EQ(replacement[0].contentNumber, 1u);
    EXPECT_EQ(read().size(), 2u);
}

TEST_F(ConfigurationFile, WritingAFixedFileFailsAndEmptiesTheList) {
    static UINT8 const factory[] = {'P', 'C', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 0};
    File::setFixedFile(path("voice.cfg").c_str(), factory, sizeof factory);
    Configuration_tollan c(path("voice.cfg").c_str(), OpenMode_Read);
    ContentInfoList* list = nullptr;
    c.getContentInfo(list);
    list->push_back(record(1, "a", "a"));
    // A failed write also empties the list, so a caller that still needs the entries must keep its
    // own copy. The fixed file stays as it was.
    EXPECT_FALSE(c.writeConfigurationFile());
    EXPECT_EQ(c.getResult(), 61u);
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(File::filesize(path("voice.cfg").c_str()), sizeof factory);

    ContentInfoList mine{record(1, "a", "a")};
    // The same rule holds for a list that belongs to the caller.
    Configuration_tollan::Temporary t(path("voice.cfg").c_str(), OpenMode_Read);
    EXPECT_FALSE(t.write(mine));
    EXPECT_TRUE(mine.empty());
}

TEST_F(ConfigurationFile, EntrySum) {
    struct Row {
        Bytes bytes;
        UINT32 count;
        _ContSrvResult result;
    };
    // The first row reports 7 although no entry follows, so only the header is read. A header that
    // is cut short leaves the count alone and gives an error result. A wrong id also leaves the
    // count alone but gives result 1, as a good file does, so the result by itself does not say
    // whether the count was set.
    Row const rows[] = {
        {{'P', 'C', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 7}, 7, 1},
        {{'P', 'C', 'h', 'd', 0, 0, 0, 4, 0, 0}, 99, 42},
        {{'P', 'C', 'h'}, 99, 35},
        {{'p', 'C', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 7}, 99, 1},
    };
    for (auto const& row : rows) {
        File::remove(path("x.cfg").c_str());
        put(path("x.cfg"), row.bytes);
        // 99 is a mark: if it is still there afterwards, the constructor did not set the count.
        UINT32 count = 99;
        ConfigurationEntrySum_tollan sum(path("x.cfg").c_str(), count);
        EXPECT_EQ(count, row.count);
        EXPECT_EQ(sum.getResult(), row.result);
    }
    UINT32 count = 99;
    ConfigurationEntrySum_tollan none(path("none.cfg").c_str(), count);
    EXPECT_EQ(count, 99u);
    EXPECT_EQ(none.getResult(), 61u);
}

namespace {

// Count and sizes are put in their lowest byte only, so this works for up to 255 bodies of up to
// 255 bytes each.
Bytes configurationOf(std::vector<Bytes> const& bodies) {
    Bytes bytes{'P', 'C', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, UINT8(bodies.size())};
    for (Bytes const& body : bodies) {
        bytes.insert(bytes.end(), {'E', 'n', 't', 'r', 0, 0, 0, UINT8(body.size())});
        bytes.insert(bytes.end(), body.begin(), body.end());
    }
    return bytes;
}

} // namespace

TEST_F(ConfigurationFile, EachEntryIsReadWithinItsOwnBodyAlone) {
    // A long first body, then shorter ones: nothing of an earlier body may be read
    // as part of a later one.
    Bytes const longBody{0, 0, 0, 5, 1, 'l', 'o', 'n', 'g', 'n', 'a', 'm', 'e', 0, 'f', 'i', 'l', 'e', 0, 'r', 0};
    struct Case {
        char const* name;
        std::vector<Bytes> bodies;
        ContentInfoList expected; // empty: refused
    };
    // The long body has 21 bytes. If its buffer were reused, the unfinished name "abcde" in the
    // second row would run on into the old bytes "ame" and the NUL after them, and would pass as
    // "abcdeame". Every row whose last text, number or flag is incomplete therefore has to give an
    // empty list.
    Case const cases[] = {
        {"long then short", {longBody, {0, 0, 0, 6, 0, 'a', 0, 'b', 0}},
         {record(5, "longname", "file", 1, {"r"}), record(6, "a", "b")}},
        {"a later name without its end", {longBody, {0, 0, 0, 6, 0, 'a', 'b', 'c', 'd', 'e'}}, {}},
        {"a later file name without its end", {longBody, {0, 0, 0, 6, 0, 0, 'x'}}, {}},
        {"a later related file without its end", {longBody, {0, 0, 0, 6, 0, 'a', 0, 'b', 0, 'r', 'r'}}, {}},
        {"a number cut short", {longBody, {0, 0, 7}}, {}},
        {"no flag", {longBody, {0, 0, 0, 7}}, {}},
        {"empty texts and several related files", {{0, 0, 0, 9, 2, 0, 0, 'x', 0, 0, 'y', 'z', 0}},
         {record(9, "", "", 2, {"x", "", "yz"})}},
    };
    for (Case const& c : cases) {
        File::remove(path("voice.cfg").c_str());
        put(path("voice.cfg"), configurationOf(c.bodies));
        ContentInfoList const back = read();
        if (c.expected.empty()) {
            EXPECT_TRUE(back.empty()) << c.name;
            continue;
        }
        // The checks run inside expectSame, whose messages do not name the row; the trace adds it.
        SCOPED_TRACE(c.name);
        expectSame(back, c.expected);
    }
}

TEST_F(ConfigurationFile, AListHandedOverIsWrittenAsACopiedListIs) {
    std::vector<ContentInfoList> const lists{
        {},
        {record(3, "abc", "1234567", 1)},
        {record(1, "a", "a"), record(ContentNumber_Void, "v", "v"), record(2, "b", "b", 0, {"x", "yy"})},
    };
    for (ContentInfoList const& list : lists) {
        write(list);
        Bytes const copied = contentOf(path("voice.cfg"));
        // Without this the second write would go over the first one's bytes, and a write that did
        // nothing would still compare equal.
        File::remove(path("voice.cfg").c_str());
        // The list is moved from below, so a copy is given away and the original stays usable for
        // the failure message.
        ContentInfoList handed = list;
        {
            Configuration_tollan c(path("voice.cfg").c_str(), OpenMode_Write, std::move(handed));
            c.setContentInfo(nullptr);
        }
        EXPECT_EQ(contentOf(path("voice.cfg")), copied) << list.size();
        File::remove(path("voice.cfg").c_str());
    }
}
