/*
 * Checks what the server deletes and what it must leave: single contents, whole types, number
 * ranges, temporary files, folder trees and the cleanup when a server starts. A test enters
 * contents into the model, writes their files by hand and then removes them, either with an
 * EvtTyp_RemoveContent request or by calling the server directly. Afterwards it compares the three
 * places that have to agree: the model, the files and the configuration lists. Reply words and
 * return values are the same kind of code, with 1 for success. Entering a content comes before
 * writing its file, because enter returns the file name.
 */
#include "ServerConfigurationTestSupport.h"

#include <unistd.h>

using namespace upkeeptest;

namespace {

using Removal = UpkeepFixture;

TEST_F(Removal, RemovingASongTakesItsVoicesAndCompanions) {
    // Each song owns 256 voice numbers from 0x3F8000 on. Song 3 has 0x3F8000 + 0x300 = 0x3F8300 up
    // to 0x3F83FF, so v1 and v2 sit on the first and last number of its block.
    UINT32 const base = 0x3F8000 + 3 * 256;
    std::string v1 = enter(ContType_Voice, base, "v1");
    std::string v2 = enter(ContType_Voice, base + 0xFF, "v2");
    // 0x3F8400 is the first voice of song 4. It catches a block end that is one too far.
    enter(ContType_Voice, base + 0x100, "next song");
    std::string song = enter(ContType_Song, 3, "Song3");
    EXPECT_EQ(song, "003-Song.sng");
    // The .smt companion has no entry of its own here. The removal has to derive its name from the
    // song's number.
    for (std::string const& f : std::vector<std::string>{"voice/" + v1, "voice/" + v2, "song/003-Song.sng", "song/003-Song.smt"})
        writeLayer(work + f, "data");
    EXPECT_EQ(replyWords(EvtTyp_RemoveContent, {ContType_Song, 3}), (std::vector<UINT32>{1}));
    EXPECT_FALSE(holds(ContType_Voice, base));
    EXPECT_FALSE(holds(ContType_Voice, base + 0xFF));
    EXPECT_TRUE(holds(ContType_Voice, base + 0x100));
    EXPECT_FALSE(holds(ContType_Song, 3));
    for (std::string const& f : std::vector<std::string>{"voice/" + v1, "voice/" + v2, "song/003-Song.sng", "song/003-Song.smt"})
        EXPECT_FALSE(File::exists((work + f).c_str())) << f;
    // Two entries for three removed contents: the two voices do not add one each.
    EXPECT_EQ(updates(), (std::vector<UINT32>{4, 8}));
}

TEST_F(Removal, PatternsTakeBothCompanions) {
    enter(ContType_Pattern, 1, "P");
    for (char const* f : {"pattern/001-Pattern.ptn", "pattern/001-Pattern.pch", "pattern/001-Pattern.pmt"})
        writeLayer(work + f, "d");
    EXPECT_EQ(replyWords(EvtTyp_RemoveContent, {ContType_Pattern, 1}), (std::vector<UINT32>{1}));
    for (char const* f : {"pattern/001-Pattern.ptn", "pattern/001-Pattern.pch", "pattern/001-Pattern.pmt"})
        EXPECT_FALSE(File::exists((work + f).c_str())) << f;
}

// ContentNumber_All clears a type for songs, as AllSongsClearsTheTypeAndEveryVoiceOfIt shows, but
// for performances it is accepted with 1 and removes nothing.
TEST_F(Removal, AllOfAnotherTypeRemovesNothingButRewrites) {
    enter(ContType_Performance, 1, "Perf");
    EXPECT_EQ(replyWords(EvtTyp_RemoveContent, {ContType_Performance, ContentNumber_All}),
              (std::vector<UINT32>{1}));
    EXPECT_TRUE(holds(ContType_Performance, 1));
    // The update is recorded although the performance is still there.
    EXPECT_EQ(updates(), (std::vector<UINT32>{3}));
    // An empty slot, a number past the table and the void number answer 1 too.
    for (UINT32 n : {2u, 77u, ContentNumber_Void})
        EXPECT_EQ(replyWords(EvtTyp_RemoveContent, {ContType_Performance, n}), (std::vector<UINT32>{1})) << n;
    EXPECT_TRUE(holds(ContType_Performance, 1));
    // Without a content number the request is refused with 15, unlike a number that merely names
    // nothing.
    EXPECT_EQ(replyWords(EvtTyp_RemoveContent, {ContType_Performance}), (std::vector<UINT32>{15}));
}

TEST_F(Removal, AllSongsClearsTheTypeAndEveryVoiceOfIt) {
    enter(ContType_Song, 1, "a");
    enter(ContType_Song, 2, "b");
    // 0x3F8105 is offset 5 in the block of song 1. 0x3FC005 lies 0x4005 above the base, which
    // would be song 64, and must be left alone as a pattern voice.
    enter(ContType_Voice, 0x3F8105, "sv");
    enter(ContType_Voice, 0x3FC005, "pattern voice");
    writeLayer(work + "song/001-Song.sng", "x");
    EXPECT_EQ(replyWords(EvtTyp_RemoveContent, {ContType_Song, ContentNumber_All}), (std::vector<UINT32>{1}));
    EXPECT_FALSE(holds(ContType_Song, 1));
    EXPECT_FALSE(holds(ContType_Song, 2));
    EXPECT_FALSE(holds(ContType_Voice, 0x3F8105));
    EXPECT_TRUE(holds(ContType_Voice, 0x3FC005));
    EXPECT_FALSE(File::exists((work + "song/001-Song.sng").c_str()));
    EXPECT_TRUE(readConfig(work + "song.cfg").empty());
}

TEST_F(Removal, AWaveformWithoutWaveMemoryKeepsItsEntry) {
    std::string file = enter(ContType_Waveform, 2, "W");
    WaveformData w;
    // This waveform has no keybanks. Its file must hold a valid record all the same, since the
    // removal opens the data first and a missing file takes the other path, tested with waveform 4
    // below.
    writeLayer(work + "waveform/" + file, std::string(reinterpret_cast<char const*>(w.getPointer()), w.getSize()));
    EXPECT_EQ(replyWords(EvtTyp_RemoveContent, {ContType_Waveform, 2}), (std::vector<UINT32>{15}));
    // The failed removal is not undone: the entry stays while the data file is already gone. That
    // is why the next case uses a fresh number.
    EXPECT_TRUE(holds(ContType_Waveform, 2));
    EXPECT_FALSE(File::exists((work + "waveform/" + file).c_str()));
    // With wave memory the waves go back and the entry goes.
    std::string again = enter(ContType_Waveform, 3, "W3");
    WaveformData::Keybank kb{};
    // The id is arbitrary but must turn up in server->released, which shows that it was read from
    // the keybank in the file.
    kb.waveId[0] = 55;
    kb.sampleLength = 4;
    WaveformData w3;
    w3.addKeybank(kb);
    writeLayer(work + "waveform/" + again, std::string(reinterpret_cast<char const*>(w3.getPointer()), w3.getSize()));
    // Has to come after the request for waveform 2, which counts on there being no wave memory.
    server->fakeWaveMemory = true;
    EXPECT_EQ(replyWords(EvtTyp_RemoveContent, {ContType_Waveform, 3}), (std::vector<UINT32>{1}));
    EXPECT_FALSE(holds(ContType_Waveform, 3));
    EXPECT_EQ(server->released, (std::vector<UINT32>{55}));
    // A waveform whose data cannot be opened changes nothing.
    enter(ContType_Waveform, 4, "W4");
    // Waveform 4 was entered but never got a data file, so opening it fails with 61 before
    // anything is touched.
    EXPECT_EQ(replyWords(EvtTyp_RemoveContent, {ContType_Waveform, 4}), (std::vector<UINT32>{61}));
    EXPECT_TRUE(holds(ContType_Waveform, 4));
}

TEST_F(Removal, ASongNumberWhoseVoiceBlockWrapsTouchesNoBankVoice) {
    // 0x3F8000 + n * 256 wraps onto user bank 1 for this n.
    UINT32 const n = (0u - (0x3F8000u - 0x3F0800u)) / 256;
    // The distance is 0x7800, so n = 0xFFFF8800 / 256 = 0xFFFF88, and 0x3F8000 + 0xFFFF8800 wraps
    // in 32 bits to 0x3F0800. If this did not hold, the request below would be harmless and the
    // test would prove nothing.
    ASSERT_EQ(0x3F8000u + n * 256, 0x3F0800u);
    std::string before = nameOf(ContType_Voice, 0x3F0800);
    // Bank voices are not deleted but reset to the initial name, so only a changed name can show
    // whether the removal reached this one.
    server->setContentName(ContType_Voice, server->getContentId(ContType_Voice, 0x3F0800), "Mine");
    EXPECT_EQ(replyWords(EvtTyp_RemoveContent, {ContType_Song, n}), (std::vector<UINT32>{1}));
    EXPECT_EQ(nameOf(ContType_Voice, 0x3F0800), "Mine");
}

TEST_F(Removal, RangesOfVoicesAndPerformances) {
    enter(ContType_Voice, 0x3F8001, "a");
    enter(ContType_Voice, 0x3F8002, "b");
    enter(ContType_Voice, 0x3F8003, "c");
    // Both ends belong to the range: 0x3F8001 and 0x3F8002 go, 0x3F8003 stays.
    EXPECT_EQ(server->removeVoiceContent(0x3F8001, 0x3F8002, false), 1u);
    EXPECT_FALSE(holds(ContType_Voice, 0x3F8001));
    EXPECT_FALSE(holds(ContType_Voice, 0x3F8002));
    EXPECT_TRUE(holds(ContType_Voice, 0x3F8003));
    // A bank voice keeps its slot and gets the empty name.
    server->setContentName(ContType_Voice, server->getContentId(ContType_Voice, 0x3F0901), "Mine");
    EXPECT_EQ(server->removeVoiceContent(0x3F0901, 0x3F0901, false), 1u);
    EXPECT_EQ(nameOf(ContType_Voice, 0x3F0901), "256:256:Initialized Voice");

    // Slot 1 stays empty on purpose. A gap inside the range must neither stop the removal nor
    // change its answer.
    enter(ContType_Performance, 0, "p0");
    enter(ContType_Performance, 2, "p2");
    enter(ContType_Performance, 3, "p3");
    // The answer is the last slot's: slot 3 lies outside the range.
    EXPECT_EQ(server->removePerformanceContent(0, 2), 1u);
    EXPECT_FALSE(holds(ContType_Performance, 0));
    EXPECT_FALSE(holds(ContType_Performance, 2));
    EXPECT_TRUE(holds(ContType_Performance, 3));
    // Empties slot 3 so that the next range ends on an empty slot. Its own answer is not checked.
    server->removePerformanceContent(3, 3);
    // Slot 3 now empty: 27.
    EXPECT_EQ(server->removePerformanceContent(0, 3), 27u);
}

TEST_F(Removal, TemporaryFileSweepRemovesNamesWithoutExtension) {
    std::string folder = dir / "sweep/";
    // What counts is a dot anywhere in the file's own name. "plain" has none and goes, while
    // "voice.cfg" and even ".config", with its leading dot, stay.
    writeDisk(folder + "plain", "x");
    writeDisk(folder + "voice.cfg", "x");
    writeDisk(folder + ".config", "x");
    // The dot is in the folder's name, not in the file's, so it does not protect inner once the
    // sweep enters subfolders.
    writeDisk(folder + "sub.d/inner", "x");
    EXPECT_EQ(server->removeTemporaryFile(folder, false), 1u);
    EXPECT_FALSE(onDisk(folder + "plain"));
    EXPECT_TRUE(onDisk(folder + "voice.cfg"));
    EXPECT_TRUE(onDisk(folder + ".config"));
    EXPECT_TRUE(onDisk(folder + "sub.d/inner"));
    // The second argument makes the sweep go into subfolders. Only files are removed; the folder
    // sub.d stays although it is empty now.
    EXPECT_EQ(server->removeTemporaryFile(folder, true), 1u);
    EXPECT_FALSE(onDisk(folder + "sub.d/inner"));
    EXPECT_TRUE(onDisk(folder + "sub.d"));
    // A folder that cannot be opened is nothing to do.
    EXPECT_EQ(server->removeTemporaryFile(dir / "missing/", true), 1u);
}

TEST_F(Removal, RemoveAllEmptiesSubfoldersAndStopsAtDeeperOnes) {
    std::string folder = dir / "all";
    writeDisk(folder + "/top.bin", "x");
    writeDisk(folder + "/sub/a.bin", "x");
    writeDisk(folder + "/sub/b", "x");
    // The subfolder is emptied and then removed itself, while the folder that was passed in stays.
    EXPECT_EQ(server->removeAll(folder), 1u);
    EXPECT_FALSE(onDisk(folder + "/top.bin"));
    EXPECT_FALSE(onDisk(folder + "/sub"));
    EXPECT_TRUE(onDisk(folder));
    writeDisk(folder + "/deep/er/file", "x");
    // With a second level the call ends in 58. The file at the bottom is already deleted by then,
    // but er remains and with it deep, so a failed call may leave a half emptied tree.
    EXPECT_EQ(server->removeAll(folder), 58u);
    EXPECT_TRUE(onDisk(folder + "/deep/er"));
    EXPECT_FALSE(onDisk(folder + "/deep/er/file"));
}

TEST_F(Removal, SweepsDoNotFollowALinkLoop) {
    std::string folder = dir / "loop/";
    writeDisk(folder + "file", "x");
    // self points back at its own folder, so a sweep that followed links would see
    // loop/self/self/... without end.
    ASSERT_EQ(::symlink(folder.c_str(), (folder + "self").c_str()), 0);
    EXPECT_EQ(server->removeAllFile(folder, true), 1u);
    EXPECT_FALSE(onDisk(folder + "file"));
    // is_symlink looks at the link itself and not at its target, so this shows that the link was
    // not removed either.
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "self"));
}

TEST_F(Removal, RemovingAllOfATypeSparesTheUndoList) {
    enter(ContType_Song, 4, "keep me");
    server->moveToUndoDirectory(ContType_Song, 4);
    // Fixes the starting point: one undo entry exists before the removal, so the same count at the
    // end means it was spared.
    ASSERT_EQ(readConfig(server->getUndoFolder(ContType_Song) + ".config").size(), 1u);
    enter(ContType_Song, 5, "five");
    writeLayer(work + "song/005-Song.sng", "x");
    EXPECT_EQ(server->removeContentAll(ContType_Song, false), 1u);
    EXPECT_FALSE(File::exists((work + "song/005-Song.sng").c_str()));
    // The configuration file itself is gone here, not just emptied.
    EXPECT_FALSE(File::exists((work + "song.cfg").c_str()));
    EXPECT_EQ(readConfig(server->getUndoFolder(ContType_Song) + ".config").size(), 1u);
    // A type without a folder of its own leaves the work folder alone.
    writeLayer(work + "kept.bin", "x");
    // ContType_System has the work folder itself as its directory. Emptying that would take the
    // voice, song and pattern folders of all other types along.
    server->removeContentAll(ContType_System, false);
    EXPECT_TRUE(File::exists((work + "kept.bin").c_str()));
}

TEST_F(Removal, SampleVoicesGoWithTheirFilesAndOthersStay) {
    // The first two numbers differ only by 0x80 within the block of song 0: offset 5 is a sample
    // voice, offset 0x85 a mixing voice. 0x3FC100 is a sample voice in the pattern range.
    std::string sample = enter(ContType_Voice, 0x3F8005, "sample");
    std::string mixing = enter(ContType_Voice, 0x3F8085, "mixing");
    std::string other = enter(ContType_Voice, 0x3FC100, "pattern sample");
    for (std::string const& f : {sample, mixing, other})
        writeLayer(work + "voice/" + f, "v");
    EXPECT_EQ(server->removeSampleVoiceContent(), 1u);
    EXPECT_FALSE(holds(ContType_Voice, 0x3F8005));
    EXPECT_FALSE(holds(ContType_Voice, 0x3FC100));
    EXPECT_TRUE(holds(ContType_Voice, 0x3F8085));
    EXPECT_FALSE(File::exists((work + "voice/" + sample).c_str()));
    EXPECT_FALSE(File::exists((work + "voice/" + other).c_str()));
    EXPECT_TRUE(File::exists((work + "voice/" + mixing).c_str()));
    // A bank voice is no sample voice.
    EXPECT_TRUE(holds(ContType_Voice, 0x3F0800));
}

TEST_F(Removal, AStartLeavesNoUserWaveformAndNoSampleVoice) {
    std::string wave = enter(ContType_Waveform, 2, "W2");
    std::string sample = enter(ContType_Voice, 0x3F8001, "sample", {wave});
    std::string mixing = enter(ContType_Voice, 0x3F8081, "mixing");
    std::string arp = enter(ContType_Arpeggio, 1, "A1");
    for (std::string const& f : {"waveform/" + wave, "voice/" + sample, "voice/" + mixing, "arpeggio/" + arp})
        writeLayer(work + f, "d");
    // Writes the entries to the configuration files. The next server reads its contents from
    // there, so without this step it would start empty and the checks below would pass for the
    // wrong reason.
    for (_ContType type : {ContType_Waveform, ContType_Voice, ContType_Arpeggio})
        server->overwriteConfiguration(type, false);
    ASSERT_EQ(readConfig(work + "waveform.cfg").size(), 1u);

    // The wave memory is empty after a restart: the next server keeps no waveform.
    client.reset();
    // The old server must be gone before the new one is built. Assigning alone would construct the
    // new server first and destroy the old one afterwards, with both on the same folders for a
    // while.
    server.reset();
    server = std::make_unique<UpkeepServer>(manager.get(), dir / "preset", dir / "user", waveformCapacity);
    EXPECT_FALSE(holds(ContType_Waveform, 2));
    EXPECT_FALSE(File::exists((work + "waveform/" + wave).c_str()));
    // Checked apart from the next line, so that an empty list cannot come from a missing file.
    EXPECT_TRUE(File::exists((work + "waveform.cfg").c_str()));
    EXPECT_TRUE(readConfig(work + "waveform.cfg").empty());
    EXPECT_FALSE(holds(ContType_Voice, 0x3F8001));
    EXPECT_FALSE(File::exists((work + "voice/" + sample).c_str()));
    // What plays no waveform survives.
    EXPECT_TRUE(holds(ContType_Voice, 0x3F8081));
    EXPECT_TRUE(File::exists((work + "voice/" + mixing).c_str()));
    // The surviving mixing voice and arpeggio also prove that the new server did read the saved
    // configurations.
    EXPECT_TRUE(holds(ContType_Arpeggio, 1));
    EXPECT_TRUE(File::exists((work + "arpeggio/" + arp).c_str()));
}

} // namespace
