#include "ServerConfigurationTestSupport.h"

#include "contents/server/WaveformFile.h"

using namespace upkeeptest;

namespace {

class Copy : public UpkeepFixture {
protected:
    // A waveform whose one keybank plays wave `wave` of `bytes` bytes, with its data
    // file on disk (for sizes) and in the content file layer (for its records).
    std::string waveform(UINT32 number, UINT32 wave, UINT32 bytes) {
        std::string file = enter(ContType_Waveform, number, "W" + std::to_string(number));
        WaveformData w;
        WaveformData::Keybank kb{};
        kb.waveId[0] = wave;
        kb.sampleLength = bytes;
        w.addKeybank(kb);
        std::string image(reinterpret_cast<char const*>(w.getPointer()), w.getSize());
        writeLayer(work + "waveform/" + file, image);
        writeDisk(work + "waveform/" + file, image);
        server->waves[wave].assign(bytes, static_cast<UINT8>(wave));
        return file;
    }
    UINT32 copy(UINT32 type, UINT32 from, UINT32 to) {
        auto w = replyWords(EvtTyp_CopyContent, {type, from, to});
        return w.size() == 1 ? w[0] : 0xDEAD;
    }
    std::vector<std::string> relatedOf(UINT32 voice) {
        _ContentInfo info;
        server->getContentInformation(ContType_Voice, server->getContentId(ContType_Voice, voice), info, true);
        return info.relatedFiles;
    }
    WaveformData::Keybank firstKeybank(std::string const& path) {
        WaveformFile f(path.c_str(), OpenMode_Read);
        auto data = f.openWaveformData();
        WaveformData::Keybank kb{};
        if (data) data->getKeybank(kb, 0);
        return kb;
    }
};

TEST_F(Copy, UnsupportedTypesAndSelfCopiesChangeNothing) {
    enter(ContType_Arpeggio, 1, "A");
    writeDisk(work + "arpeggio/001-Arpeggio.arp", "x");
    EXPECT_EQ(copy(ContType_Arpeggio, 1, 2), 15u);
    EXPECT_FALSE(holds(ContType_Arpeggio, 2));
    enter(ContType_Multi, 1, "M");
    writeDisk(work + "template/001-Template.mlt", "m");
    EXPECT_EQ(copy(ContType_Multi, 1, 1), 15u);
    EXPECT_EQ(nameOf(ContType_Multi, 1), "M");
    EXPECT_EQ(readDisk(work + "template/001-Template.mlt"), "m");
    EXPECT_TRUE(updates().empty());
    EXPECT_EQ(copy(ContType_Multi, 3, 2), 27u); // an empty source slot
    EXPECT_EQ(copy(ContType_Multi, 30, 2), 15u); // no such content
    EXPECT_EQ(replyWords(EvtTyp_CopyContent, {ContType_Multi, 1}), (std::vector<UINT32>{15}));
}

TEST_F(Copy, TableContentCopiesFileAndEntry) {
    enter(ContType_Multi, 1, "Lead");
    writeDisk(work + "template/001-Template.mlt", "bytes of one");
    enter(ContType_Multi, 3, "Old three");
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
    EXPECT_FALSE(holds(ContType_Waveform, 4));
}

class SampleVoiceCopy : public Copy {
protected:
    void SetUp() override {
        Copy::SetUp();
        server->fakeWaveMemory = true;
        // Free waveform numbers 7 and 9.
        for (UINT32 n : {1u, 3u, 4u, 6u, 8u})
            enter(ContType_Waveform, n, "taken");
        w2 = waveform(2, 60, 10);
        w5 = waveform(5, 61, 5000);
        enter(ContType_Voice, Source, "256:256:Sample", {w5, w2, "missing.wfm"});
        std::string file;
        server->getFilename(ContType_Voice, server->getContentId(ContType_Voice, Source), file);
        writeLayer(work + "voice/" + file, "sample voice");
    }
    static constexpr UINT32 Source = 0x3F8003;
    std::string w2, w5;
};

TEST_F(SampleVoiceCopy, WaveformsAreRenumberedIntoFreeSlots) {
    EXPECT_EQ(copy(ContType_Voice, Source, 0x3F8004), 1u);
    // Waveform order: 2 goes to 7, 5 to 9; the related files keep the voice's order,
    // and one that names no waveform stays as it was.
    EXPECT_EQ(relatedOf(0x3F8004),
              (std::vector<std::string>{"0009-Waveform.wfm", "0007-Waveform.wfm", "missing.wfm"}));
    EXPECT_EQ(nameOf(ContType_Voice, 0x3F8004), "256:256:Waveform 0007");
    EXPECT_EQ(nameOf(ContType_Waveform, 7), "W2");
    EXPECT_EQ(nameOf(ContType_Waveform, 9), "W5");
    // The copies play fresh waves holding the same samples.
    WaveformData::Keybank kb = firstKeybank(work + "waveform/0009-Waveform.wfm");
    EXPECT_NE(kb.waveId[0], 61u);
    ASSERT_TRUE(server->waves.count(kb.waveId[0]));
    EXPECT_EQ(server->waves[kb.waveId[0]], server->waves[61]);
    EXPECT_EQ(kb.waveAddress[0], kb.waveId[0] * 0x1000);
    // The source is untouched.
    EXPECT_EQ(relatedOf(Source), (std::vector<std::string>{w5, w2, "missing.wfm"}));
}

TEST_F(SampleVoiceCopy, TooFewFreeNumbersChangeNothing) {
    enter(ContType_Waveform, 9, "taken");
    EXPECT_EQ(copy(ContType_Voice, Source, 0x3F8004), 32u);
    EXPECT_FALSE(holds(ContType_Voice, 0x3F8004));
    EXPECT_FALSE(holds(ContType_Waveform, 7));
    EXPECT_TRUE(updates().empty());
}

TEST_F(SampleVoiceCopy, AFailedWaveCopyGivesItsMemoryBack) {
    server->waves.erase(61); // the second waveform's wave cannot be read
    std::size_t before = server->waves.size();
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
    EXPECT_EQ(copy(ContType_Waveform, 1, 5), 15u);
    EXPECT_FALSE(holds(ContType_Waveform, 5));
    EXPECT_EQ(copy(ContType_Waveform, 0, 5), 15u);
}

TEST_F(Copy, SongCopyTakesItsVoicesAndMovesTheOldOnesAside) {
    UINT32 const from = 0x3F8000 + 1 * 256, to = 0x3F8000 + 3 * 256;
    enter(ContType_Song, 1, "One");
    writeDisk(work + "song/001-Song.sng", "song one");
    writeDisk(work + "song/001-Song.smt", "multi one");
    for (UINT32 v : {from + 2, from + 0x83}) {
        std::string f = enter(ContType_Voice, v, "voice " + std::to_string(v - from));
        writeLayer(work + "voice/" + f, "data " + std::to_string(v - from));
    }
    enter(ContType_Song, 3, "Three");
    writeDisk(work + "song/003-Song.sng", "song three");
    std::string old = enter(ContType_Voice, to + 7, "old voice");
    writeDisk(work + "voice/" + old, "old");

    EXPECT_EQ(copy(ContType_Song, 1, 3), 1u);
    EXPECT_EQ(nameOf(ContType_Song, 3), "One");
    EXPECT_EQ(readDisk(work + "song/003-Song.sng"), "song one");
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
    auto undone = readConfig(work + "song/undo/.config");
    ASSERT_EQ(undone.size(), 1u);
    EXPECT_EQ(undone[0].contentName, "Three");
}

TEST_F(Copy, SongCopyRefusals) {
    enter(ContType_Song, 1, "No data");
    EXPECT_EQ(copy(ContType_Song, 1, 2), 27u);
    writeDisk(work + "song/001-Song.sng", std::string(1100 * 1024, 's'));
    EXPECT_EQ(copy(ContType_Song, 1, 2), 28u);
    EXPECT_FALSE(holds(ContType_Song, 2));
    EXPECT_EQ(copy(ContType_Song, 1, 0x1000), 15u);
}

TEST_F(Copy, EchoGoesBackToTheSender) {
    EXPECT_EQ(request(EvtTyp_CheckCopyVoiceInMultiStore, {}), 1u);
    auto echo = client->ofEvent(EvtTyp_CheckCopyVoiceInMultiStore);
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_TRUE(echo[0].bytes.empty());
}

} // namespace
