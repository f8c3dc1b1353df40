/*
 * Sends copy requests to a content server set up by a fixture and compares the reply number with
 * what happened to the model, the data files, the configuration files and the update events. A
 * test enters contents, writes their data to disk or to the content file layer, sends the request
 * through copy() and reads the destination back. Refusals are proved by snapshots, which have to
 * be taken after the setup and before the request. Two derived fixtures add a starting state: a
 * sample voice that plays two waveforms, and sequencer voices filled up to the voice capacities.
 */
#include "ServerConfigurationTestSupport.h"

#include "contents/server/WaveformFile.h"

using namespace upkeeptest;

namespace {

class Copy : public UpkeepFixture {
protected:
    // A waveform whose one keybank plays wave `wave` of `bytes` bytes, with its data
    // file on disk (for sizes) and in the content file layer (for its records).
    std::string waveform(UINT32 number, UINT32 wave, UINT32 bytes) {
        // The entry is named after its number, so waveform 2 is called W2, and a copy in slot 7 is
        // recognised because it still bears that name.
        std::string file = enter(ContType_Waveform, number, "W" + std::to_string(number));
        WaveformData w;
        WaveformData::Keybank kb{};
        kb.waveId[0] = wave;
        kb.sampleLength = bytes;
        w.addKeybank(kb);
        // The image is the memory of the waveform data itself, so it is taken after the keybank
        // was added.
        std::string image(reinterpret_cast<char const*>(w.getPointer()), w.getSize());
        writeLayer(work + "waveform/" + file, image);
        writeDisk(work + "waveform/" + file, image);
        // The samples are the wave number cut to 8 bits: wave 70 with 3 bytes becomes 70, 70, 70.
        // That lets a test tell whose samples a copied wave holds.
        server->waves[wave].assign(bytes, static_cast<UINT8>(wave));
        return file;
    }
    UINT32 copy(UINT32 type, UINT32 from, UINT32 to) {
        // A good reply is a single result word. A reply of another length turns into 0xDEAD, which
        // no test expects, so it fails the comparison.
        auto w = replyWords(EvtTyp_CopyContent, {type, from, to});
        return w.size() == 1 ? w[0] : 0xDEAD;
    }
    std::vector<std::string> relatedOf(UINT32 voice) {
        _ContentInfo info;
        // The lookup goes by content id, so the voice number is translated first. The tests
        // compare the order of the returned list too.
        server->getContentInformation(ContType_Voice, server->getContentId(ContType_Voice, voice), info, true);
        return info.relatedFiles;
    }
    WaveformData::Keybank firstKeybank(std::string const& path) {
        WaveformFile f(path.c_str(), OpenMode_Read);
        auto data = f.openWaveformData();
        // Starts out zeroed, so a file without readable waveform data gives wave 0 instead of
        // leftover memory.
        WaveformData::Keybank kb{};
        if (data) data->getKeybank(kb, 0);
        return kb;
    }
};

TEST_F(Copy, UnsupportedTypesChangeNothing) {
    enter(ContType_Arpeggio, 1, "A");
    writeDisk(work + "arpeggio/001-Arpeggio.arp", "x");
    auto disk = diskFiles();
    auto model = modelContents();
    for (UINT32 type : {0u, 6u, 9u, 12u, 13u, 99u})
        EXPECT_EQ(copy(type, 1, 2), 15u) << type;
    // Source and destination are equal and the content exists, yet the answer is 15 and not the 1
    // of a self copy: the type is judged before the equal numbers.
    EXPECT_EQ(copy(ContType_Arpeggio, 1, 1), 15u);
    EXPECT_EQ(diskFiles(), disk);
    EXPECT_EQ(modelContents(), model);
    EXPECT_TRUE(updates().empty());
    EXPECT_EQ(copy(ContType_Multi, 3, 2), 27u); // an empty source slot
    EXPECT_EQ(copy(ContType_Multi, 30, 2), 15u); // no such content
    // A request of two words names no destination and is answered with 15.
    EXPECT_EQ(replyWords(EvtTyp_CopyContent, {ContType_Multi, 1}), (std::vector<UINT32>{15}));
}

TEST_F(Copy, SelfCopyAnswersOneAndChangesNothing) {
    server->fakeWaveMemory = true;
    // Numbers 5, 7 and 9 stay free. A self copy that went the ordinary way for waveforms would
    // find room there, and the model comparison would show it.
    for (UINT32 n : {1u, 3u, 4u, 6u, 8u})
        enter(ContType_Waveform, n, "taken");
    std::string wave = waveform(2, 60, 10);
    std::string folder;
    for (_ContType type : {ContType_Multi, ContType_Master, ContType_Performance}) {
        std::string file = enter(type, 1, "T" + std::to_string(type));
        server->getWorkDirectory(folder, type);
        writeDisk(folder + file, "data " + std::to_string(type));
    }
    // A sample voice that plays a waveform, a song and a pattern with a voice each.
    std::string voice = enter(ContType_Voice, 0x3F8003, "256:256:Sample", {wave});
    writeLayer(work + "voice/" + voice, "sample voice");
    enter(ContType_Song, 1, "Song");
    writeDisk(work + "song/001-Song.sng", "song");
    writeDisk(work + "song/001-Song.smt", "song multi");
    // The sum is 0x3F8181: song 1's block starts at 0x3F8100, and offset 0x81 lies in its upper
    // half, where the mixing voices are.
    voice = enter(ContType_Voice, 0x3F8000 + 256 + 0x81, "song voice");
    writeLayer(work + "voice/" + voice, "song voice");
    enter(ContType_Pattern, 2, "Pattern");
    for (char const* extension : {"ptn", "pch", "pmt"})
        writeDisk(work + "pattern/002-Pattern." + extension, extension);
    // Pattern 2's block starts at 0x3FC200, which makes this voice 0x3FC204.
    voice = enter(ContType_Voice, 0x3FC000 + 2 * 256 + 4, "pattern voice");
    writeLayer(work + "voice/" + voice, "pattern voice");

    auto disk = diskFiles();
    auto model = modelContents();
    auto configurations = configurationFiles();
    // A full copy of the wave memory, so that changed samples are noticed as well as added or lost
    // waves.
    auto waves = server->waves;
    struct Row {
        UINT32 type, number;
    };
    Row const rows[] = {{ContType_Multi, 1},  {ContType_Master, 1},     {ContType_Performance, 1},
                        {ContType_Voice, 0x3F8003}, {ContType_Waveform, 2}, {ContType_Song, 1},
                        {ContType_Pattern, 2}};
    for (auto const& row : rows) {
        EXPECT_EQ(copy(row.type, row.number, row.number), 1u) << row.type;
        EXPECT_EQ(diskFiles(), disk) << row.type;
        EXPECT_EQ(modelContents(), model) << row.type;
        EXPECT_EQ(configurationFiles(), configurations) << row.type;
        // By now voice holds the file name of the pattern voice, the last one assigned, so this
        // looks at that file's data on each pass.
        EXPECT_EQ(readLayer(work + "voice/" + voice), "pattern voice");
    }
    EXPECT_EQ(server->waves, waves);
    EXPECT_TRUE(server->released.empty());
    EXPECT_TRUE(updates().empty());
    // Onto itself a missing content is still missing, an empty slot still empty.
    EXPECT_EQ(copy(ContType_Multi, 30, 30), 15u);
    EXPECT_EQ(copy(ContType_Voice, 0x3F8005, 0x3F8005), 15u);
    EXPECT_EQ(copy(ContType_Multi, 3, 3), 27u);
    EXPECT_EQ(modelContents(), model);
    // The copy answers 1, so its sender goes on to the echo, which still comes back.
    EXPECT_EQ(request(EvtTyp_CheckCopyVoiceInMultiStore, {}), 1u);
    EXPECT_EQ(client->ofEvent(EvtTyp_CheckCopyVoiceInMultiStore).size(), 1u);
    EXPECT_TRUE(updates().empty());
}

TEST_F(Copy, TableContentCopiesFileAndEntry) {
    enter(ContType_Multi, 1, "Lead");
    writeDisk(work + "template/001-Template.mlt", "bytes of one");
    enter(ContType_Multi, 3, "Old three");
    // Slot 3 is already taken, so the copy replaces its entry. The data file keeps its name apart
    // from the number: 001-Template.mlt becomes 003-Template.mlt.
    EXPECT_EQ(copy(ContType_Multi, 1, 3), 1u);
    EXPECT_EQ(nameOf(ContType_Multi, 3), "Lead");
    EXPECT_EQ(readDisk(work + "template/003-Template.mlt"), "bytes of one");
    EXPECT_EQ(updates(), (std::vector<UINT32>{1}));
    // A source without its file: the new entry is taken out again.
    enter(ContType_Master, 0, "No file");
    EXPECT_EQ(copy(ContType_Master, 0, 1), 55u);
    EXPECT_FALSE(holds(ContType_Master, 1));
}

TEST_F(Copy, BankVoiceCopiesOnlyTheVoice) {
    waveform(3, 50, 8);
    UINT32 const source = 0x3F0800, destination = 0x3F0801;
    // The content id serves as an index into userVoices, so the slot has to exist in the model
    // already; the test fills it in place instead of entering a new voice.
    server->setContentInformation(ContType_Voice, *server->getModel()->userVoices[server->getContentId(ContType_Voice, source)],
                                  *std::make_unique<_ContentInfo>(_ContentInfo{source, "Bank voice", "", 0, {"0003-Waveform.wfm"}}));
    std::string file;
    server->getFilename(ContType_Voice, server->getContentId(ContType_Voice, source), file);
    writeLayer(work + "voice/" + file, "voice data");
    EXPECT_EQ(copy(ContType_Voice, source, destination), 1u);
    EXPECT_EQ(nameOf(ContType_Voice, destination), "Bank voice");
    EXPECT_EQ(relatedOf(destination), (std::vector<std::string>{"0003-Waveform.wfm"}));
    std::string copied;
    server->getFilename(ContType_Voice, server->getContentId(ContType_Voice, destination), copied);
    EXPECT_EQ(readLayer(work + "voice/" + copied), "voice data");
    // The copied voice names waveform 3 just as its source does, and the slot after it stays
    // empty: the two bank voices share the waveform.
    EXPECT_FALSE(holds(ContType_Waveform, 4));
}

// Waveforms 1 to 6 and 8 are taken here, which leaves two numbers for the two waveforms of the
// source voice. The tests change one condition each and look at how the renumbering reacts.
class SampleVoiceCopy : public Copy {
protected:
    // The base SetUp has to run first, since server is used on the next line.
    void SetUp() override {
        Copy::SetUp();
        server->fakeWaveMemory = true;
        // Free waveform numbers 7 and 9.
        for (UINT32 n : {1u, 3u, 4u, 6u, 8u})
            enter(ContType_Waveform, n, "taken");
        w2 = waveform(2, 60, 10);
        w5 = waveform(5, 61, 5000);
        // The list runs against the waveform order, 5 before 2, so a test can tell the order of
        // numbering from the order of the list. The third name belongs to no waveform.
        enter(ContType_Voice, Source, "256:256:Sample", {w5, w2, "missing.wfm"});
        std::string file;
        server->getFilename(ContType_Voice, server->getContentId(ContType_Voice, Source), file);
        writeLayer(work + "voice/" + file, "sample voice");
    }
    // Offset 3 in the block of song 0, below 0x80 and therefore a sample voice.
    static constexpr UINT32 Source = 0x3F8003;
    std::string w2, w5;
};

TEST_F(SampleVoiceCopy, WaveformsAreRenumberedIntoFreeSlots) {
    EXPECT_EQ(copy(ContType_Voice, Source, 0x3F8004), 1u);
    // Waveform order: 2 goes to 7, 5 to 9; the related files keep the voice's order,
    // and one that names no waveform stays as it was.
    EXPECT_EQ(relatedOf(0x3F8004),
              (std::vector<std::string>{"0009-Waveform.wfm", "0007-Waveform.wfm", "missing.wfm"}));
    // The part after the second colon follows the last related file that names a waveform. The
    // list ends with the copy of waveform 2, now 7, and then missing.wfm, which is passed over.
    EXPECT_EQ(nameOf(ContType_Voice, 0x3F8004), "256:256:Waveform 0007");
    EXPECT_EQ(nameOf(ContType_Waveform, 7), "W2");
    EXPECT_EQ(nameOf(ContType_Waveform, 9), "W5");
    // The copies play fresh waves holding the same samples.
    WaveformData::Keybank kb = firstKeybank(work + "waveform/0009-Waveform.wfm");
    EXPECT_NE(kb.waveId[0], 61u);
    ASSERT_TRUE(server->waves.count(kb.waveId[0]));
    EXPECT_EQ(server->waves[kb.waveId[0]], server->waves[61]);
    // The wave memory places wave n at n * 0x1000, so wave 3 would stand at 0x3000. The source's
    // keybank was built with address 0; the copy must carry the address of its own wave.
    EXPECT_EQ(kb.waveAddress[0], kb.waveId[0] * 0x1000);
    // The source is untouched.
    EXPECT_EQ(relatedOf(Source), (std::vector<std::string>{w5, w2, "missing.wfm"}));
}

TEST_F(SampleVoiceCopy, TheNameFollowsTheLastRelatedFile) {
    UINT32 id = server->getContentId(ContType_Voice, Source);
    _ContentInfo info;
    // The record is read first and just its list replaced, so name and number go back unchanged.
    server->getContentInformation(ContType_Voice, id, info, true);
    info.relatedFiles = {w2, w5};
    server->setContentInformation(ContType_Voice, *server->getModel()->userVoices[id], info);
    // Waveform 2 still goes to 7 and 5 to 9, but the last related file is now the copy of waveform
    // 5, so the name ends in 0009 instead of 0007.
    EXPECT_EQ(copy(ContType_Voice, Source, 0x3F8004), 1u);
    EXPECT_EQ(relatedOf(0x3F8004), (std::vector<std::string>{"0007-Waveform.wfm", "0009-Waveform.wfm"}));
    EXPECT_EQ(nameOf(ContType_Voice, 0x3F8004), "256:256:Waveform 0009");
}

TEST_F(SampleVoiceCopy, TooFewFreeNumbersChangeNothing) {
    enter(ContType_Waveform, 9, "taken");
    // Two waveforms need numbers and 7 alone is left. The copy is refused before the first
    // waveform is written, which is why 7 is still free afterwards.
    EXPECT_EQ(copy(ContType_Voice, Source, 0x3F8004), 32u);
    EXPECT_FALSE(holds(ContType_Voice, 0x3F8004));
    EXPECT_FALSE(holds(ContType_Waveform, 7));
    EXPECT_TRUE(updates().empty());
}

TEST_F(SampleVoiceCopy, AFailedWaveCopyGivesItsMemoryBack) {
    server->waves.erase(61); // the second waveform's wave cannot be read
    // Counted after the erase, so the growth by one expected below is the fresh wave of waveform
    // 7.
    std::size_t before = server->waves.size();
    // Waveform 2 is copied to 7 first; then the wave of waveform 5 cannot be read, and the copy
    // ends with 15 without entering the voice.
    EXPECT_EQ(copy(ContType_Voice, Source, 0x3F8004), 15u);
    EXPECT_FALSE(holds(ContType_Waveform, 9));
    EXPECT_FALSE(holds(ContType_Voice, 0x3F8004));
    // Waveform 7 was copied before the failure and stays; no wave of 9 is left behind.
    EXPECT_TRUE(holds(ContType_Waveform, 7));
    EXPECT_EQ(server->waves.size(), before + 1);
}

TEST_F(Copy, WaveformCopyFillsAnEmptySlot) {
    server->fakeWaveMemory = true;
    waveform(1, 70, 3);
    EXPECT_EQ(copy(ContType_Waveform, 1, 4), 1u);
    EXPECT_EQ(nameOf(ContType_Waveform, 4), "W1");
    WaveformData::Keybank kb = firstKeybank(work + "waveform/0004-Waveform.wfm");
    EXPECT_EQ(server->waves[kb.waveId[0]], std::vector<UINT8>(3, 70));
    EXPECT_EQ(updates(), (std::vector<UINT32>{5}));
    // Without wave memory nothing is copied.
    server->fakeWaveMemory = false;
    // The source is the one that was copied before and slot 5 is empty, so the 15 comes from the
    // absent wave memory.
    EXPECT_EQ(copy(ContType_Waveform, 1, 5), 15u);
    EXPECT_FALSE(holds(ContType_Waveform, 5));
    EXPECT_EQ(copy(ContType_Waveform, 0, 5), 15u);
}

TEST_F(Copy, SongCopyTakesItsVoicesAndMovesTheOldOnesAside) {
    // Song n owns the 256 voice numbers from 0x3F8000 + n * 256: song 1 starts at 0x3F8100 and
    // song 3 at 0x3F8300. A copied voice keeps its offset within the block.
    UINT32 const from = 0x3F8000 + 1 * 256, to = 0x3F8000 + 3 * 256;
    enter(ContType_Song, 1, "One");
    writeDisk(work + "song/001-Song.sng", "song one");
    writeDisk(work + "song/001-Song.smt", "multi one");
    // One voice from each half of the block, at offsets 2 and 131, so that sample and mixing
    // voices are both carried over.
    for (UINT32 v : {from + 2, from + 0x83}) {
        std::string f = enter(ContType_Voice, v, "voice " + std::to_string(v - from));
        writeLayer(work + "voice/" + f, "data " + std::to_string(v - from));
    }
    enter(ContType_Song, 3, "Three");
    writeDisk(work + "song/003-Song.sng", "song three");
    // Offset 7 has no counterpart in song 1. This voice would survive if the copy merely overwrote
    // matching numbers, so its absence afterwards shows that the old block was emptied.
    std::string old = enter(ContType_Voice, to + 7, "old voice");
    writeDisk(work + "voice/" + old, "old");

    EXPECT_EQ(copy(ContType_Song, 1, 3), 1u);
    EXPECT_EQ(nameOf(ContType_Song, 3), "One");
    EXPECT_EQ(readDisk(work + "song/003-Song.sng"), "song one");
    // Song 3 had no .smt file of its own; the companion arrives with the copy.
    EXPECT_EQ(readDisk(work + "song/003-Song.smt"), "multi one");
    EXPECT_EQ(nameOf(ContType_Voice, to + 2), "voice 2");
    EXPECT_EQ(nameOf(ContType_Voice, to + 0x83), "voice 131");
    EXPECT_FALSE(holds(ContType_Voice, to + 7));
    EXPECT_TRUE(holds(ContType_Voice, from + 2));
    std::string f;
    server->getFilename(ContType_Voice, server->getContentId(ContType_Voice, to + 0x83), f);
    EXPECT_EQ(readLayer(work + "voice/" + f), "data 131");
    // What stood at the destination waits in the undo folders.
    EXPECT_EQ(readDisk(work + "voice/undo/" + old), "old");
    EXPECT_EQ(readDisk(work + "song/undo/003-Song.sng"), "song three");
    // The undo folder has a configuration of its own, which keeps the old name because the entry
    // at number 3 now belongs to the copy.
    auto undone = readConfig(work + "song/undo/.config");
    ASSERT_EQ(undone.size(), 1u);
    EXPECT_EQ(undone[0].contentName, "Three");
}

// The song at the destination cannot be moved aside (its undo folder is a regular
// file): the copy answers that, and the song and its file stay as they were instead of
// being overwritten with nothing left to undo.
TEST_F(Copy, SongCopyOverADestinationThatCannotBeMovedAsideStops) {
    enter(ContType_Song, 1, "One");
    writeDisk(work + "song/001-Song.sng", "song one");
    enter(ContType_Song, 3, "Three");
    writeDisk(work + "song/003-Song.sng", "song three");
    // Whatever stands under this name has to go first, so that a regular file can take its place.
    std::filesystem::remove_all(work + "song/undo");
    writeDisk(work + "song/undo", "not a folder");

    EXPECT_EQ(copy(ContType_Song, 1, 3), ContSrvResult_NotDirectory);
    // Moving aside comes before overwriting, so the failed move leaves the old name and the old
    // data in place.
    EXPECT_EQ(nameOf(ContType_Song, 3), "Three");
    EXPECT_EQ(readDisk(work + "song/003-Song.sng"), "song three");
    EXPECT_EQ(nameOf(ContType_Song, 1), "One");
    EXPECT_FALSE(File::exists((work + "song/undo/.config").c_str()));
}

TEST_F(Copy, PatternCopyTakesItsVoicesAndCompanionsDownwards) {
    // From pattern 3 to pattern 1: the voices move down by two blocks.
    UINT32 const from = 0x3FC000 + 3 * 256, to = 0x3FC000 + 1 * 256;
    enter(ContType_Pattern, 3, "Three");
    for (char const* extension : {"ptn", "pch", "pmt"})
        writeDisk(work + "pattern/003-Pattern." + extension, std::string("three ") + extension);
    // Pattern 3's block is 0x3FC300 to 0x3FC3FF. The offsets are its first number, the first of
    // its upper half and its last, so a copy that stops short at either limit is noticed.
    for (UINT32 v : {from, from + 0x80, from + 0xFF}) {
        std::string f = enter(ContType_Voice, v, "voice " + std::to_string(v - from));
        writeLayer(work + "voice/" + f, "data " + std::to_string(v - from));
    }
    std::string next = enter(ContType_Voice, from + 0x100, "pattern four's"); // first voice of the next block
    writeLayer(work + "voice/" + next, "next");
    enter(ContType_Pattern, 1, "One");
    for (char const* extension : {"ptn", "pch", "pmt"})
        writeDisk(work + "pattern/001-Pattern." + extension, std::string("one ") + extension);
    std::string old = enter(ContType_Voice, to + 5, "old voice");
    writeDisk(work + "voice/" + old, "old");

    EXPECT_EQ(copy(ContType_Pattern, 3, 1), 1u);
    EXPECT_EQ(nameOf(ContType_Pattern, 1), "Three");
    EXPECT_EQ(nameOf(ContType_Pattern, 3), "Three");
    for (char const* extension : {"ptn", "pch", "pmt"}) {
        EXPECT_EQ(readDisk(work + "pattern/001-Pattern." + extension), std::string("three ") + extension);
        EXPECT_EQ(readDisk(work + "pattern/003-Pattern." + extension), std::string("three ") + extension);
        EXPECT_EQ(readDisk(work + "pattern/undo/001-Pattern." + extension), std::string("one ") + extension);
    }
    for (UINT32 offset : {0u, 0x80u, 0xFFu}) {
        EXPECT_EQ(nameOf(ContType_Voice, to + offset), "voice " + std::to_string(offset));
        EXPECT_TRUE(holds(ContType_Voice, from + offset));
        std::string f;
        server->getFilename(ContType_Voice, server->getContentId(ContType_Voice, to + offset), f);
        EXPECT_EQ(readLayer(work + "voice/" + f), "data " + std::to_string(offset));
    }
    // The voice of pattern four sits at offset 0x100 from the source block. Copied along by a
    // range one too long, it would appear here at 0x3FC200.
    EXPECT_FALSE(holds(ContType_Voice, to + 0x100));
    EXPECT_FALSE(holds(ContType_Voice, to + 5));
    EXPECT_EQ(readDisk(work + "voice/undo/" + old), "old");
    auto voices = readConfig(work + "voice/undo/.config");
    ASSERT_EQ(voices.size(), 1u);
    // The undo record keeps the number the voice had, 0x3FC105, which tells the undo below where
    // to put it back.
    EXPECT_EQ(voices[0].contentNumber, to + 5);
    auto patterns = readConfig(work + "pattern/undo/.config");
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0].contentName, "One");
    // Patterns 1 and 3: the replaced entry is not left in the configuration beside the new one.
    EXPECT_EQ(readConfig(work + "pattern.cfg").size(), 2u);
    auto updated = updates();
    EXPECT_FALSE(updated.empty());
    EXPECT_EQ(updated.back(), 7u);
    // An undo of the destination brings the old pattern and its voice back.
    EXPECT_EQ(replyWords(EvtTyp_ExecuteUndoContent, {ContType_Pattern, 1}), (std::vector<UINT32>{1}));
    EXPECT_EQ(nameOf(ContType_Pattern, 1), "One");
    EXPECT_EQ(nameOf(ContType_Voice, to + 5), "old voice");
    // The undo also takes away the voices the copy brought, here the one at offset 0, which the
    // old pattern did not have.
    EXPECT_FALSE(holds(ContType_Voice, to));
    EXPECT_EQ(readDisk(work + "pattern/001-Pattern.pmt"), "one pmt");
}

// Voice capacities: sequencer voices entered in the model alone, since every refusal
// comes before any data file is read.
class CopyCapacity : public Copy {
protected:
    // `count` mixing or sample voices from the block that starts at `block` on.
    void fill(UINT32 block, bool mixing, UINT32 count) {
        // Each block takes 128 voices of one half before the next block is used. With mixing set,
        // i = 130 gives 256 + 0x80 + 2, the third mixing voice of the second block.
        for (UINT32 i = 0; i < count; ++i)
            enter(ContType_Voice, block + (i / 128) * 256 + (mixing ? 0x80 : 0) + i % 128, "v");
    }
    // Every waveform number taken, and a waveform for a voice to play.
    std::string takeAllWaveforms() {
        // Waveform 1 is a real one with keybank and wave, since a voice is to refer to its file;
        // numbers 2 to 9 need no more than an entry.
        std::string played = waveform(1, 60, 4);
        for (UINT32 n = 2; n <= 9; ++n)
            enter(ContType_Waveform, n, "taken");
        return played;
    }
    // The event list has to be empty as well, so a test that copied successfully before must clear
    // the client after that copy.
    void expectNothingChanged(std::map<std::string, std::string> const& disk, std::vector<std::string> const& model,
                              std::map<std::string, std::string> const& configurations) {
        EXPECT_EQ(diskFiles(), disk);
        EXPECT_EQ(modelContents(), model);
        EXPECT_EQ(configurationFiles(), configurations);
        EXPECT_TRUE(updates().empty());
    }
};

TEST_F(CopyCapacity, SingleVoiceCopyAtTheCapacities) {
    fill(0x3F8000, true, 256); // songs 0 and 1: 256 mixing voices
    auto disk = diskFiles();
    auto model = modelContents();
    auto configurations = configurationFiles();
    // The destination is a free mixing voice in pattern 0's block, so the copy would make 256 + 1
    // = 257 voices and is refused with 33.
    EXPECT_EQ(copy(ContType_Voice, 0x3F8080, 0x3FC080), 33u);
    expectNothingChanged(disk, model, configurations);
    // A destination that holds a mixing voice is left out of the count.
    std::string f;
    server->getFilename(ContType_Voice, server->getContentId(ContType_Voice, 0x3F8080), f);
    // The refusal above needed no data file. The next copy succeeds and reads one, so it is
    // written now.
    writeLayer(work + "voice/" + f, "mixing");
    EXPECT_EQ(copy(ContType_Voice, 0x3F8080, 0x3F8081), 1u);
    // Sample voices count apart from the mixing ones.
    fill(0x3FC000, false, 1023);
    // This is sample voice number 1024, which fills the capacity exactly. The copy to 0x3FF001
    // would be the 1025th and is refused with 34.
    enter(ContType_Voice, 0x3FF000, "s");
    disk = diskFiles();
    model = modelContents();
    configurations = configurationFiles();
    // Drops the update of the successful copy above, which would otherwise count against the
    // refusal below.
    client->clear();
    EXPECT_EQ(copy(ContType_Voice, 0x3FC000, 0x3FF001), 34u);
    expectNothingChanged(disk, model, configurations);
    // Bank voices are not sequencer voices: no count applies to them.
    std::string bank;
    server->getFilename(ContType_Voice, server->getContentId(ContType_Voice, 0x3F0800), bank);
    writeLayer(work + "voice/" + bank, "bank");
    EXPECT_EQ(copy(ContType_Voice, 0x3F0800, 0x3F0801), 1u);
}

struct CapacityRow {
    char const* name;
    UINT32 type;
    // True for voices in the upper half of a block, of which 256 fit; false for the lower half, of
    // which 1024 fit.
    bool mixing;
    UINT32 elsewhere;     // voices of the kind outside the source's and destination's blocks
    UINT32 inDestination; // voices of the kind already in the destination's block
    // 33 for too many mixing voices, 34 for too many sample voices, 32 when the counts pass and no
    // waveform number is free.
    UINT32 result;
};

// Runs one test body for each CapacityRow, with the voices built by the helpers of CopyCapacity.
class SongPatternCopyCapacity : public CopyCapacity, public ::testing::WithParamInterface<CapacityRow> {};

// The source's 128 voices count twice (the source keeps them); the destination's own do not count.
TEST_P(SongPatternCopyCapacity, CountsBeforeAnythingChanges) {
    CapacityRow const& row = GetParam();
    _ContType type = static_cast<_ContType>(row.type);
    UINT32 const base = type == ContType_Song ? 0x3F8000 : 0x3FC000;
    // The remaining voices go into the blocks of the other kind, patterns for a song and songs for
    // a pattern. They add to the same capacity but touch neither the source nor the destination
    // block.
    UINT32 const other = type == ContType_Song ? 0x3FC000 : 0x3F8000;
    enter(type, 1, "source");
    writeDisk(work + (type == ContType_Song ? "song/001-Song.sng" : "pattern/001-Pattern.ptn"), "s");
    std::string played = takeAllWaveforms();
    fill(base + 256, row.mixing, 128);
    // A voice that plays a waveform: past the capacities the copy stops at the waveforms.
    _ContentInfo info;
    // The first number that fill() used in the source block, so the voice is sure to exist when
    // its related files are set.
    UINT32 first = base + 256 + (row.mixing ? 0x80 : 0);
    server->getContentInformation(ContType_Voice, server->getContentId(ContType_Voice, first), info, true);
    info.relatedFiles = {played};
    server->setContentInformation(ContType_Voice, *server->getModel()->userVoices[server->getContentId(ContType_Voice, first)],
                                  info);
    fill(base + 2 * 256, row.mixing, row.inDestination);
    fill(other, row.mixing, row.elsewhere);
    auto disk = diskFiles();
    auto model = modelContents();
    auto configurations = configurationFiles();
    client->clear();
    EXPECT_EQ(copy(row.type, 1, 2), row.result);
    expectNothingChanged(disk, model, configurations);
}

// Mixing: 128 in the source and 128 copied make 256, which just fits; one more elsewhere gives 257
// and 33. Sample: 768 + 256 = 1024 fits, 769 + 256 = 1025 gives 34. The 5 or 128 voices in the
// destination change nothing, as they are replaced.
INSTANTIATE_TEST_SUITE_P(
    Rows, SongPatternCopyCapacity,
    ::testing::Values(CapacityRow{"SongMixingOver", ContType_Song, true, 1, 0, 33},
                      CapacityRow{"SongMixingAtCapacity", ContType_Song, true, 0, 5, 32},
                      CapacityRow{"PatternMixingOver", ContType_Pattern, true, 1, 128, 33},
                      CapacityRow{"SongSampleOver", ContType_Song, false, 769, 0, 34},
                      CapacityRow{"PatternSampleAtCapacity", ContType_Pattern, false, 768, 128, 32}),
    [](::testing::TestParamInfo<CapacityRow> const& info) { return std::string(info.param.name); });

TEST_F(Copy, WaveformCopyOverTheFolderCapacity) {
    server->fakeWaveMemory = true;
    // This also puts the waveform's records into the content file layer. The disk file is padded
    // below to set the size, while the records stay readable in the layer.
    std::string file = waveform(1, 70, 3);
    // 3000 kilobytes twice exceed the 5120 of the waveform folder.
    writeDisk(work + "waveform/" + file, std::string(3000 * 1024, 'w'));
    auto model = modelContents();
    EXPECT_EQ(copy(ContType_Waveform, 1, 4), 32u);
    EXPECT_EQ(modelContents(), model);
    EXPECT_FALSE(onDisk(work + "waveform/0004-Waveform.wfm"));
    EXPECT_TRUE(updates().empty());
    // 2000 twice fit.
    writeDisk(work + "waveform/" + file, std::string(2000 * 1024, 'w'));
    EXPECT_EQ(copy(ContType_Waveform, 1, 4), 1u);
}

TEST_F(Copy, SongCopyRefusals) {
    enter(ContType_Song, 1, "No data");
    // A song entry without its data file gets the same 27 as an empty slot.
    EXPECT_EQ(copy(ContType_Song, 1, 2), 27u);
    writeDisk(work + "song/001-Song.sng", std::string(1100 * 1024, 's'));
    EXPECT_EQ(copy(ContType_Song, 1, 2), 28u);
    EXPECT_FALSE(holds(ContType_Song, 2));
    // The oversized file is still there, so 15 instead of 28 shows that the destination number is
    // judged before the size.
    EXPECT_EQ(copy(ContType_Song, 1, 0x1000), 15u);
}

TEST_F(Copy, EchoGoesBackToTheSender) {
    EXPECT_EQ(request(EvtTyp_CheckCopyVoiceInMultiStore, {}), 1u);
    auto echo = client->ofEvent(EvtTyp_CheckCopyVoiceInMultiStore);
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_TRUE(echo[0].bytes.empty());
}

} // namespace
