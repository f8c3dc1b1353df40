/*
 * Exercises the server's undo for songs and patterns: contents and their files move into an undo
 * folder below the type's own, then come back or are destroyed. Requests go in as events through
 * replyWords or request, or as direct calls to moveToUndoDirectory and restoreUndoDirectory where
 * a test wants the bare result of one step. A test then compares what the server still holds, what
 * lies on disk, what the configuration lists name and which updates were reported. For a song
 * these have to agree across two folders, because its block of voices travels with it. The later
 * tests block a path on disk first and check how much is put back or left alone.
 */
#include "ServerConfigurationTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace upkeeptest;

namespace {

using Undo = UpkeepFixture;

// Keeps the list's order and its duplicates, so a comparison also fails on reordering or merging;
// the test that moves song 2 twice expects {2, 2}.
std::vector<UINT32> numbers(ContentInfoList const& list) {
    std::vector<UINT32> out;
    for (auto const& info : list)
        out.push_back(info.contentNumber);
    return out;
}

// Starts each test with song 2, its two files, two voices inside its voice block and one voice
// just past it. The third voice shows whether an operation stays within the block.
class UndoSong : public UpkeepFixture {
protected:
    void SetUp() override {
        UpkeepFixture::SetUp();
        // The result of enter serves as the voice's file name under voice/, so it is kept for the
        // disk checks.
        v1 = enter(ContType_Voice, Base, "first");
        v2 = enter(ContType_Voice, Base + 0x81, "mixing");
        enter(ContType_Voice, Base + 0x100, "song three");
        enter(ContType_Song, 2, "Two");
        writeDisk(work + "voice/" + v1, "v1");
        writeDisk(work + "voice/" + v2, "v2");
        writeDisk(work + "song/002-Song.sng", "song");
        writeDisk(work + "song/002-Song.smt", "multi");
    }
    // First voice of song 2: a song owns 256 voices counted from 0x3F8000, so song 2 has 0x3F8200
    // to 0x3F82FF. Base - 1 is therefore the last voice of song 1, and Base + 0x100 the first of
    // song 3.
    static constexpr UINT32 Base = 0x3F8000 + 2 * 256;
    std::string v1, v2;
};

TEST_F(UndoSong, MoveThenUndoBringsEverythingBack) {
    EXPECT_EQ(replyWords(EvtTyp_MoveContentToUndo, {ContType_Song, 2}), (std::vector<UINT32>{1}));
    EXPECT_FALSE(holds(ContType_Voice, Base));
    EXPECT_FALSE(holds(ContType_Voice, Base + 0x81));
    EXPECT_TRUE(holds(ContType_Voice, Base + 0x100));
    EXPECT_FALSE(holds(ContType_Song, 2));
    EXPECT_EQ(readDisk(work + "voice/undo/" + v1), "v1");
    EXPECT_EQ(readDisk(work + "voice/undo/" + v2), "v2");
    EXPECT_EQ(readDisk(work + "song/undo/002-Song.sng"), "song");
    EXPECT_EQ(readDisk(work + "song/undo/002-Song.smt"), "multi");
    EXPECT_FALSE(onDisk(work + "song/002-Song.sng"));
    EXPECT_EQ(numbers(readConfig(work + "voice/undo/.config")), (std::vector<UINT32>{Base, Base + 0x81}));
    EXPECT_EQ(numbers(readConfig(work + "song/undo/.config")), (std::vector<UINT32>{2}));
    // One move reports the pair 4, 8 once, although both voices and the song changed.
    EXPECT_EQ(updates(), (std::vector<UINT32>{4, 8}));

    // The contents that took their place go; the moved ones come back.
    enter(ContType_Voice, Base + 5, "replacement");
    enter(ContType_Song, 2, "Replacement");
    writeDisk(work + "song/other.bin", "x");
    EXPECT_EQ(replyWords(EvtTyp_ExecuteUndoContent, {ContType_Song, 2}), (std::vector<UINT32>{1}));
    // Base + 5 was not among the moved voices, so no restored record replaces it. It disappears
    // because the undo clears song 2's whole voice block before bringing the old voices back.
    EXPECT_FALSE(holds(ContType_Voice, Base + 5));
    EXPECT_EQ(nameOf(ContType_Voice, Base), "first");
    EXPECT_EQ(nameOf(ContType_Voice, Base + 0x81), "mixing");
    EXPECT_EQ(nameOf(ContType_Song, 2), "Two");
    EXPECT_EQ(readDisk(work + "voice/" + v1), "v1");
    EXPECT_EQ(readDisk(work + "song/002-Song.smt"), "multi");
    EXPECT_FALSE(onDisk(work + "song/undo/002-Song.sng"));
    EXPECT_FALSE(File::exists((work + "song/undo/.config").c_str()));
    EXPECT_FALSE(File::exists((work + "voice/undo/.config").c_str()));
    EXPECT_EQ(numbers(readConfig(work + "song.cfg")), (std::vector<UINT32>{2}));
    auto voices = numbers(readConfig(work + "voice.cfg"));
    // Looked up rather than compared as a whole, since the voice of song 3 was not moved and
    // belongs in this list too.
    EXPECT_NE(std::find(voices.begin(), voices.end(), Base + 0x81), voices.end());
    // The first pair comes from the move and the other two from the undo event. A direct
    // restoreUndoDirectory reports a single pair, as the pattern test below shows.
    EXPECT_EQ(updates(), (std::vector<UINT32>{4, 8, 4, 8, 4, 8}));
}

// Tests both edges of the block: 0x3F8200 and 0x3F82FF go, while their outer neighbours 0x3F81FF
// and 0x3F8300 stay.
TEST_F(UndoSong, TheMoveTakesExactlyTheSongsVoiceBlock) {
    enter(ContType_Voice, Base + 0xFF, "last");
    enter(ContType_Voice, Base - 1, "song one's last");
    EXPECT_EQ(replyWords(EvtTyp_MoveContentToUndo, {ContType_Song, 2}), (std::vector<UINT32>{1}));
    EXPECT_EQ(numbers(readConfig(work + "voice/undo/.config")), (std::vector<UINT32>{Base, Base + 0x81, Base + 0xFF}));
    EXPECT_TRUE(holds(ContType_Voice, Base - 1));
    EXPECT_TRUE(holds(ContType_Voice, Base + 0x100));
    // The rewritten voice configuration no longer lists the moved voices.
    auto listed = numbers(readConfig(work + "voice.cfg"));
    for (UINT32 v : {Base, Base + 0x81, Base + 0xFF})
        EXPECT_EQ(std::find(listed.begin(), listed.end(), v), listed.end()) << v;
    EXPECT_NE(std::find(listed.begin(), listed.end(), Base - 1), listed.end());
    // Song 2 was the one song entered, so the rewritten list is left with no records.
    EXPECT_TRUE(readConfig(work + "song.cfg").empty());
}

TEST_F(UndoSong, DestroyHasNoReply) {
    EXPECT_EQ(replyWords(EvtTyp_MoveContentToUndo, {ContType_Song, 2}), (std::vector<UINT32>{1}));
    MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
    EXPECT_EQ(request(EvtTyp_DestroyUndoContent, {ContType_Song}, &reply), 1u);
    // The handler must leave the reply empty, which is why this goes through request with its own
    // reply buffer and not through replyWords.
    EXPECT_EQ(reply.getSize(), 0u);
    EXPECT_FALSE(onDisk(work + "song/undo/002-Song.sng"));
    // Still just the pair from the move: destroying reports no update.
    EXPECT_EQ(updates(), (std::vector<UINT32>{4, 8}));
}

// A regular file that cannot be moved back (a folder of its name stands in the type
// folder) ends the restore: what came back before it stays, the rest waits in the undo
// folder, the voices are not restored and no configuration file is rewritten.
TEST_F(UndoSong, AFailedRestoreKeepsWhatCameBackAndRewritesNothing) {
    EXPECT_EQ(replyWords(EvtTyp_MoveContentToUndo, {ContType_Song, 2}), (std::vector<UINT32>{1}));
    writeDisk(work + "song/undo/other.bin", "other");
    // A file cannot be renamed over a folder, so this makes the return of 002-Song.sng fail while
    // the other names stay free.
    std::filesystem::create_directories(work + "song/002-Song.sng/inside");
    // The walk meets the entries in the folder's own order.
    std::vector<std::string> before;
    // Directory order is unspecified, so the expected split is read from the folder itself, after
    // the last file was added. The undo folder's .config is a regular file as well and falls under
    // the same rule.
    for (auto const& entry : std::filesystem::directory_iterator(work + "song/undo/"))
        if (entry.is_regular_file()) before.push_back(entry.path().filename().string());
    auto blocked = std::find(before.begin(), before.end(), "002-Song.sng");
    ASSERT_NE(blocked, before.end());
    auto configurations = configurationFiles();
    std::size_t updated = updates().size();

    EXPECT_EQ(server->restoreUndoDirectory(ContType_Song), 57u);
    for (auto it = before.begin(); it != before.end(); ++it) {
        // Entries ahead of the blocked one came back; the blocked one and those after it wait.
        // With the order 002-Song.smt, 002-Song.sng, other.bin, the first is back and the other
        // two are still in the undo folder.
        bool back = it < blocked;
        // The folder placed at song/002-Song.sng must not pass for the returned song file, hence
        // the directory test.
        EXPECT_EQ(onDisk(work + "song/" + *it) && !std::filesystem::is_directory(work + "song/" + *it), back) << *it;
        EXPECT_EQ(onDisk(work + "song/undo/" + *it), !back) << *it;
    }
    EXPECT_EQ(readDisk(work + "voice/undo/" + v1), "v1");
    EXPECT_FALSE(onDisk(work + "voice/" + v1));
    EXPECT_FALSE(holds(ContType_Voice, Base));
    EXPECT_EQ(updates().size(), updated);
    auto now = configurationFiles();
    EXPECT_EQ(now["song.cfg"], configurations["song.cfg"]);
    EXPECT_EQ(now["voice.cfg"], configurations["voice.cfg"]);
    EXPECT_EQ(now["voice/undo/.config"], configurations["voice/undo/.config"]);

    // Once the way is clear a second undo brings the rest.
    std::filesystem::remove_all(work + "song/002-Song.sng");
    // The retry works from what the first attempt left behind: the song file is still in the undo
    // folder, and the voices, which follow the song's files, get their turn now.
    EXPECT_EQ(server->restoreUndoDirectory(ContType_Song), 1u);
    EXPECT_EQ(readDisk(work + "song/002-Song.sng"), "song");
    EXPECT_EQ(readDisk(work + "voice/" + v1), "v1");
    EXPECT_EQ(nameOf(ContType_Voice, Base), "first");
}

TEST_F(UndoSong, MovesAddUpAndDestroyEmptiesBothFolders) {
    EXPECT_EQ(replyWords(EvtTyp_MoveContentToUndo, {ContType_Song, 2}), (std::vector<UINT32>{1}));
    enter(ContType_Song, 2, "Second");
    writeDisk(work + "song/002-Song.sng", "second");
    // The second move of the same name replaces the file but lists both records.
    EXPECT_EQ(replyWords(EvtTyp_MoveContentToUndo, {ContType_Song, 2}), (std::vector<UINT32>{1}));
    // Records are appended per move without looking for an equal number, while the disk holds one
    // file per name.
    EXPECT_EQ(numbers(readConfig(work + "song/undo/.config")), (std::vector<UINT32>{2, 2}));

    // Destroying by voice type is delivered, hence the 1, but removes nothing. The voices' undo
    // folder is emptied through the song type, as the next request shows.
    EXPECT_EQ(request(EvtTyp_DestroyUndoContent, {ContType_Voice}), 1u);
    EXPECT_TRUE(onDisk(work + "voice/undo/" + v1));
    EXPECT_EQ(request(EvtTyp_DestroyUndoContent, {ContType_Song}), 1u);
    EXPECT_FALSE(File::exists((work + "song/undo/.config").c_str()));
    EXPECT_FALSE(File::exists((work + "voice/undo/.config").c_str()));
    EXPECT_FALSE(onDisk(work + "voice/undo/" + v1));
    EXPECT_FALSE(onDisk(work + "song/undo/002-Song.sng"));
    // A destroyed undo brings nothing back.
    EXPECT_EQ(replyWords(EvtTyp_ExecuteUndoContent, {ContType_Song, 2}), (std::vector<UINT32>{1}));
    EXPECT_FALSE(holds(ContType_Song, 2));
    EXPECT_FALSE(holds(ContType_Voice, Base));
}

TEST_F(UndoSong, WholeTypeMovesTheConfigurationFile) {
    // Writes song.cfg with song 2 in it before the move, since a whole-type move hands that file
    // over to become the undo list.
    server->overwriteConfiguration(ContType_Song, false);
    EXPECT_EQ(replyWords(EvtTyp_MoveContentToUndo, {ContType_Song, ContentNumber_All}), (std::vector<UINT32>{1}));
    EXPECT_FALSE(holds(ContType_Song, 2));
    EXPECT_EQ(readDisk(work + "song/undo/002-Song.sng"), "song");
    EXPECT_EQ(numbers(readConfig(work + "song/undo/.config")), (std::vector<UINT32>{2}));
    // All songs' voice blocks go along here, even that of song 3, for which no song was entered; a
    // move of song 2 alone leaves this voice in place.
    EXPECT_FALSE(holds(ContType_Voice, Base + 0x100));
    // Undoing the whole type keeps the list through the clearing of the type.
    EXPECT_EQ(replyWords(EvtTyp_ExecuteUndoContent, {ContType_Song, ContentNumber_All}), (std::vector<UINT32>{1}));
    EXPECT_EQ(nameOf(ContType_Song, 2), "Two");
    EXPECT_EQ(nameOf(ContType_Voice, Base + 0x100), "song three");
    EXPECT_EQ(readDisk(work + "song/002-Song.sng"), "song");
}

// The type limit belongs to the events: direct calls with ContType_Arpeggio further down get
// folder errors, not 15. Voices are refused as a type of their own although they move as part of a
// song.
TEST_F(Undo, OnlySongsAndPatterns) {
    enter(ContType_Arpeggio, 1, "A");
    for (UINT32 event : {EvtTyp_MoveContentToUndo, EvtTyp_ExecuteUndoContent})
        for (UINT32 type : {ContType_Arpeggio, ContType_Voice, ContType_Multi})
            EXPECT_EQ(replyWords(event, {type, 1}), (std::vector<UINT32>{15})) << event << ":" << type;
    // A request without its second word is refused with the same 15 as a wrong type.
    EXPECT_EQ(replyWords(EvtTyp_MoveContentToUndo, {ContType_Song}), (std::vector<UINT32>{15}));
    EXPECT_TRUE(holds(ContType_Arpeggio, 1));
    EXPECT_TRUE(updates().empty());
    // A song number whose voice block leaves the sequencer voices is refused.
    EXPECT_EQ(replyWords(EvtTyp_MoveContentToUndo, {ContType_Song, 0x100}), (std::vector<UINT32>{15}));
}

TEST_F(Undo, NumbersThatHoldNothing) {
    // Two different refusals: 3 is a valid pattern number with nothing in it and gives 27, while
    // 300 is out of range and gives 15.
    EXPECT_EQ(server->moveToUndoDirectory(ContType_Pattern, 3), 27u);
    EXPECT_EQ(server->moveToUndoDirectory(ContType_Pattern, 300), 15u);
    // An empty undo folder restores nothing and still rewrites the configuration.
    EXPECT_EQ(server->restoreUndoDirectory(ContType_Pattern), 1u);
    EXPECT_EQ(updates(), (std::vector<UINT32>{4, 7}));
    // Without an undo folder nothing can come back: that is answered, and nothing rewritten.
    EXPECT_EQ(server->restoreUndoDirectory(ContType_Arpeggio), ContSrvResult_NoEntry);
    EXPECT_EQ(updates(), (std::vector<UINT32>{4, 7}));
}

TEST_F(Undo, PatternCompanionsTravelAlong) {
    enter(ContType_Pattern, 1, "P");
    // Each file contains its own name, so companions swapped on the way would show up in the
    // comparisons.
    for (char const* f : {"001-Pattern.ptn", "001-Pattern.pch", "001-Pattern.pmt"})
        writeDisk(work + "pattern/" + f, f);
    EXPECT_EQ(replyWords(EvtTyp_MoveContentToUndo, {ContType_Pattern, 1}), (std::vector<UINT32>{1}));
    for (char const* f : {"001-Pattern.ptn", "001-Pattern.pch", "001-Pattern.pmt"}) {
        EXPECT_EQ(readDisk(work + "pattern/undo/" + f), f);
        EXPECT_FALSE(onDisk(work + "pattern/" + f));
    }
    EXPECT_EQ(server->restoreUndoDirectory(ContType_Pattern), 1u);
    EXPECT_EQ(nameOf(ContType_Pattern, 1), "P");
    for (char const* f : {"001-Pattern.ptn", "001-Pattern.pch", "001-Pattern.pmt"})
        EXPECT_EQ(readDisk(work + "pattern/" + f), f);
}

// Root ignores permissions, so the failures below come from paths that cannot be
// made: an undo folder that is a regular file, or a folder standing where a file goes.
void replaceWithFile(std::string const& path) {
    // A folder at this path would keep the stream from opening, so it is removed with its contents
    // first.
    std::filesystem::remove_all(path);
    std::ofstream(path, std::ios::binary) << "not a folder";
}

TEST_F(UndoSong, AMoveThatFailsKeepsTheEntryAndListsNothing) {
    replaceWithFile(work + "song/undo");
    // The direct call returns the folder error itself; the entry and both files must be as they
    // were before it.
    EXPECT_EQ(server->moveToUndoDirectory(ContType_Song, 2), ContSrvResult_NotDirectory);
    EXPECT_EQ(nameOf(ContType_Song, 2), "Two");
    EXPECT_EQ(readDisk(work + "song/002-Song.sng"), "song");
    EXPECT_EQ(readDisk(work + "song/002-Song.smt"), "multi");
    EXPECT_FALSE(File::exists((work + "song/undo/.config").c_str()));
}

// The song file moves first; the companion that cannot follow brings it back.
TEST_F(UndoSong, ACompanionThatCannotMoveBringsTheDataFileBack) {
    // The target for the .sng file is free and the one for the .smt file is taken by a folder, so
    // the failure comes after the first file has already moved.
    std::filesystem::create_directories(work + "song/undo/002-Song.smt/inside");
    EXPECT_EQ(server->moveToUndoDirectory(ContType_Song, 2), ContSrvResult_IsDirectory);
    EXPECT_EQ(nameOf(ContType_Song, 2), "Two");
    EXPECT_EQ(readDisk(work + "song/002-Song.sng"), "song");
    EXPECT_EQ(readDisk(work + "song/002-Song.smt"), "multi");
    EXPECT_FALSE(onDisk(work + "song/undo/002-Song.sng"));
    EXPECT_FALSE(File::exists((work + "song/undo/.config").c_str()));
}

// Event 43 answers the voices' failure and leaves the song where it is.
TEST_F(UndoSong, EventMoveAnswersAVoiceThatCannotMove) {
    replaceWithFile(work + "voice/undo");
    EXPECT_EQ(replyWords(EvtTyp_MoveContentToUndo, {ContType_Song, 2}),
              (std::vector<UINT32>{ContSrvResult_NotDirectory}));
    EXPECT_EQ(nameOf(ContType_Voice, Base), "first");
    EXPECT_EQ(nameOf(ContType_Voice, Base + 0x81), "mixing");
    EXPECT_EQ(readDisk(work + "voice/" + v1), "v1");
    // The song's own undo folder is usable, so the song could have moved. It stays because the
    // voices go first and their failure ends the request.
    EXPECT_EQ(nameOf(ContType_Song, 2), "Two");
    EXPECT_EQ(readDisk(work + "song/002-Song.sng"), "song");
    EXPECT_FALSE(File::exists((work + "voice/undo/.config").c_str()));
    EXPECT_FALSE(File::exists((work + "song/undo/.config").c_str()));
}

TEST_F(UndoSong, AWholeTypeMoveThatFailsPutsEverythingBack) {
    // An earlier move's record must survive the failed one.
    enter(ContType_Song, 3, "Three");
    writeDisk(work + "song/003-Song.sng", "three");
    ASSERT_EQ(server->moveToUndoDirectory(ContType_Song, 3), 1u);
    // Rewrites song.cfg now that song 3 has left, so the snapshot below is taken with the list
    // matching what the server holds.
    server->overwriteConfiguration(ContType_Song, false);
    auto before = configurationFiles();
    std::filesystem::create_directories(work + "song/undo/002-Song.smt/inside");

    EXPECT_EQ(server->moveToUndoDirectory(ContType_Song, ContentNumber_All), ContSrvResult_IsDirectory);
    EXPECT_EQ(nameOf(ContType_Song, 2), "Two");
    EXPECT_EQ(readDisk(work + "song/002-Song.sng"), "song");
    EXPECT_EQ(readDisk(work + "song/002-Song.smt"), "multi");
    EXPECT_FALSE(onDisk(work + "song/undo/002-Song.sng"));
    EXPECT_EQ(readDisk(work + "song/undo/003-Song.sng"), "three");
    EXPECT_EQ(configurationFiles(), before);
    // The whole-type move would have put its own list here; after the failure the list is again
    // that of the earlier move, song 3 alone.
    EXPECT_EQ(numbers(readConfig(work + "song/undo/.config")), (std::vector<UINT32>{3}));
}

TEST_F(Undo, AWholeTypeWhoseFolderCannotBeOpenedStays) {
    enter(ContType_Arpeggio, 1, "A");
    server->overwriteConfiguration(ContType_Arpeggio, false);
    auto before = configurationFiles();
    // The list lies beside the type's folder as arpeggio.cfg, so replacing the folder leaves it
    // intact and the test can tell whether the failed move touched it.
    replaceWithFile(work + "arpeggio");
    EXPECT_EQ(server->moveToUndoDirectory(ContType_Arpeggio, ContentNumber_All), ContSrvResult_NotDirectory);
    EXPECT_EQ(nameOf(ContType_Arpeggio, 1), "A");
    EXPECT_EQ(configurationFiles(), before);
    EXPECT_EQ(numbers(readConfig(work + "arpeggio.cfg")), (std::vector<UINT32>{1}));
}

TEST_F(UndoSong, AnUndoFolderThatCannotBeOpenedIsAnswered) {
    EXPECT_EQ(replyWords(EvtTyp_MoveContentToUndo, {ContType_Song, 2}), (std::vector<UINT32>{1}));
    auto before = configurationFiles();
    std::size_t updated = updates().size();
    // Moves the filled undo folder aside, so that the regular file can take its name without the
    // moved song files being deleted.
    std::filesystem::rename(work + "song/undo", work + "song/elsewhere");
    replaceWithFile(work + "song/undo");
    EXPECT_EQ(server->restoreUndoDirectory(ContType_Song), ContSrvResult_NotDirectory);
    EXPECT_FALSE(holds(ContType_Song, 2));
    // The voices' undo folder is still in order, yet they stay away too: a restore that fails on
    // the song's folder does not go on to the voices.
    EXPECT_FALSE(holds(ContType_Voice, Base));
    EXPECT_EQ(updates().size(), updated);
    EXPECT_EQ(configurationFiles(), before);
}

} // namespace
