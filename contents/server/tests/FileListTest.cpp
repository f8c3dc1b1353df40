/*
 * Checks how directory entries are turned into the words of a file list reply and read back. Real
 * files in a temporary folder are encoded and compared with what lstat reports, while hand-built
 * payloads test the decoder on its own. Entries follow one another in a holder and a zero kind
 * ends the list. A holder must be rewound between writing and decoding, because both use the same
 * cursor. Results are compared as plain numbers, with 1 for success.
 */
#include "contents/server/FileList.h"

#include "services/events/Convertor.h"

#include "../../interface/tests/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

using namespace ContSrv_tollan;
using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

namespace {

// Rewinds first, as encoding leaves the cursor behind the last word. The expectation does not
// abort, so the caller still gets whatever was decoded.
std::vector<_FileListElement> decodeAll(MemoryHolder& holder) {
    holder.rewind();
    std::vector<_FileListElement> list;
    EXPECT_EQ(decodeFileList(holder, list), 1u);
    return list;
}

} // namespace

// Only the text after the last dot decides, so "x.mid.bak" is not a MIDI file, yet ".mid" with
// nothing before the dot is. A name without a dot, an empty name and null give 0.
TEST(FileList, KindsByExtensionIgnoreLetterCase) {
    struct Case {
        char const* name;
        UINT32 kind;
    } const cases[] = {
        {"all.Q0A", 1},   {"v.q0v", 2},     {"w.Q0w", 3},    {"a.q0G", 4},    {"p.Q0P", 5},
        {"song.q0s", 6},  {"e.Q0E", 7},     {"take.WAV", 8}, {"loop.Aif", 9}, {"TRACK.MID", 10},
        {"notes.txt", 0}, {".wa", 0},       {"wav", 0},      {"", 0},         {".mid", 10},
        {"x.K7A", 0},     {"x.mid.bak", 0},
    };
    for (auto const& c : cases)
        EXPECT_EQ(fileKindOfName(c.name), c.kind) << c.name;
    EXPECT_EQ(fileKindOfName(nullptr), 0u);
}

TEST(FileList, ElementBytesMatchTheFilesStatus) {
    contenttest::TempDir dir;
    dir.writeFile("d/song.q0s", 70000);
    dir.writeFile("d/notes.txt", 3);
    dir.writeFile("d/ab", 3);
    ASSERT_EQ(::mkdir((dir / "d/sub").c_str(), 0750), 0);
    // mkdir lowers the mode by the process umask, for example 0750 to 0700 under 077, so the mode
    // is set again explicitly.
    ASSERT_EQ(::chmod((dir / "d/sub").c_str(), 0750), 0);
    // The set-user-ID bit is there to be dropped: the expected word further down is 0640, only the
    // nine permission bits.
    ASSERT_EQ(::chmod((dir / "d/song.q0s").c_str(), 04640), 0);
    // The target does not exist, so the entry can only be described by looking at the link itself,
    // as lstat does.
    ASSERT_EQ(::symlink("/nowhere", (dir / "d/ln").c_str()), 0);
    std::string const folder = dir / "d/";

    MemoryHolder holder(EvtSrv_tollan::EventPayloadSizeDefault);
    EXPECT_EQ(encodeFileListElement(holder, folder, "song.q0s"), 1u);
    // Golden layout: kind, name (length and padded bytes), then seven words.
    struct stat st {};
    ASSERT_EQ(::lstat((folder + "song.q0s").c_str(), &st), 0);
    // Kind 6, then a name length of 8. Eight characters fill two words exactly, so the entry has 2
    // + 2 + 7 = 11 words, or 44 bytes.
    std::vector<UINT32> expected = {6, 8};
    UINT32 nameWords[2];
    std::memcpy(nameWords, "song.q0s", 8);
    expected.insert(expected.end(), nameWords, nameWords + 2);
    expected.insert(expected.end(), {0640u, UINT32(st.st_uid), UINT32(st.st_gid), 70000u, UINT32(st.st_atime),
                                     UINT32(st.st_mtime), UINT32(st.st_ctime)});
    ASSERT_EQ(holder.getSize(), expected.size() * 4);
    std::vector<UINT32> words(expected.size());
    std::memcpy(words.data(), holder.getPointer(), holder.getSize());
    EXPECT_EQ(words, expected);

    // Kinds 11 and 12; an unlisted file and a short name write nothing.
    EXPECT_EQ(encodeFileListElement(holder, folder, "sub"), 1u);
    EXPECT_EQ(encodeFileListElement(holder, folder, "ln"), 1u);
    // Remembered to show that the three refused names below leave no partial entry behind.
    UINT32 before = holder.getSize();
    EXPECT_EQ(encodeFileListElement(holder, folder, "notes.txt"), 15u);
    EXPECT_EQ(encodeFileListElement(holder, folder, "ab"), 15u);
    // The extension is a listed one, but there is no such file, hence a different code from the
    // two names above.
    EXPECT_EQ(encodeFileListElement(holder, folder, "missing.mid"), 55u);
    EXPECT_EQ(holder.getSize(), before);
    // The end mark; without it the decoder refuses the list.
    Convertor::encode(holder, FileKind_None);

    auto list = decodeAll(holder);
    ASSERT_EQ(list.size(), 3u);
    std::map<std::string, UINT32> kinds;
    for (auto const& e : list) {
        // Collected in a map, so the final comparison does not depend on the order of the entries.
        kinds[e.name] = e.kind;
        struct stat s {};
        ASSERT_EQ(::lstat((folder + e.name).c_str(), &s), 0) << e.name;
        EXPECT_EQ(e.mode, s.st_mode & 0777) << e.name;
        EXPECT_EQ(e.ownerUser, s.st_uid);
        EXPECT_EQ(e.ownerGroup, s.st_gid);
        EXPECT_EQ(e.size, SINT64(s.st_size));
        EXPECT_EQ(e.accessTime, UINT32(s.st_atime));
        EXPECT_EQ(e.modificationTime, UINT32(s.st_mtime));
        EXPECT_EQ(e.changeTime, UINT32(s.st_ctime));
    }
    EXPECT_EQ(kinds, (std::map<std::string, UINT32>{{"song.q0s", 6}, {"sub", 11}, {"ln", 12}}));
}

TEST(FileList, DecodeTakesSizeAsSignedAndModeLow16) {
    MemoryHolder holder(EvtSrv_tollan::EventPayloadSizeDefault);
    for (UINT32 w : {1u})
        Convertor::encode(holder, w);
    Convertor::encode(holder, std::string("big.Q0A"));
    // Mode, user, group, size, three times and the end mark. Of the mode 0x12345 the low 16 bits
    // stay, 0x2345, and the size 0xFFFFFFFE reads as -2.
    for (UINT32 w : {0x12345u, 7u, 8u, 0xFFFFFFFEu, 1u, 2u, 3u, 0u})
        Convertor::encode(holder, w);
    std::vector<_FileListElement> list(1); // appended after what is there
    holder.rewind();
    EXPECT_EQ(decodeFileList(holder, list), 1u);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "big.Q0A");
    EXPECT_EQ(list[1].mode, 0x2345u);
    EXPECT_EQ(list[1].size, -2);
    EXPECT_EQ(list[1].ownerUser, 7u);
    EXPECT_EQ(list[1].changeTime, 3u);
}

// An empty list is a success, and the two elements already present stay.
TEST(FileList, OnlyTheEndMarkLeavesTheListUnchanged) {
    MemoryHolder holder(EvtSrv_tollan::EventPayloadSizeDefault);
    Convertor::encode(holder, 0u);
    std::vector<_FileListElement> list(2);
    holder.rewind();
    EXPECT_EQ(decodeFileList(holder, list), 1u);
    EXPECT_EQ(list.size(), 2u);
}

// Cuts fall on word borders, from an empty payload up to one that lacks just the end mark. That
// last one holds a complete entry and must still add nothing, so the decoder may not hand over
// entries before it has seen the end.
TEST(FileList, ReplyCutShortIsRefused) {
    MemoryHolder whole(EvtSrv_tollan::EventPayloadSizeDefault);
    Convertor::encode(whole, 11u);
    Convertor::encode(whole, std::string("folder"));
    for (UINT32 w : {0755u, 1u, 2u, 4096u, 1u, 2u, 3u, 0u})
        Convertor::encode(whole, w);
    // Every cut before the end mark is refused and adds nothing.
    for (UINT32 cut = 0; cut < whole.getSize(); cut += 4) {
        MemoryHolder part(EvtSrv_tollan::EventPayloadSizeDefault);
        std::memcpy(part.getCurrentPointer(cut), whole.getPointer(), cut);
        std::vector<_FileListElement> list;
        part.rewind();
        EXPECT_EQ(decodeFileList(part, list), 61u) << cut;
        EXPECT_TRUE(list.empty()) << cut;
    }
    // The same bytes uncut decode to one entry, so the refusals above come from the cuts alone.
    std::vector<_FileListElement> list;
    whole.rewind();
    EXPECT_EQ(decodeFileList(whole, list), 1u);
    EXPECT_EQ(list.size(), 1u);
}
