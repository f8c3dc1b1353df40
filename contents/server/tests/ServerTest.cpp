#include "contents/files/Data.h"
#include "contents/server/Server.h"
#include "contents/server/WaveformFile.h"
#include "services/events/Convertor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace ContSrv_tollan;

namespace {

class RecordingServer : public Server {
public:
    struct Sent {
        UINT32 port;
        UINT32 type;
        std::vector<UINT8> payload;
    };
    std::vector<Sent> sent;

protected:
    _ContSrvResult sendEvent(UINT32 port, UINT32 type, EvtSrv_tollan::MemoryHolder& payload) override {
        sent.push_back({port, type, {payload.getPointer(), payload.getPointer() + payload.getSize()}});
        return 1;
    }
};

} // namespace

TEST(ContentServer, ProgressIsThreeWordsInMachineOrder) {
    RecordingServer s;
    s.sendSaveProgress(4, 77, 300, 1, true);
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0].port, 4u);
    EXPECT_EQ(s.sent[0].type, 61u);
    ASSERT_EQ(s.sent[0].payload.size(), 12u);
    UINT32 words[3];
    std::memcpy(words, s.sent[0].payload.data(), 12);
    EXPECT_EQ(words[0], 77u);
    EXPECT_EQ(words[1], 300u);
    EXPECT_EQ(words[2], 1u);
}

TEST(ContentServer, EndValuesForgetTheJob) {
    RecordingServer s;
    for (UINT32 end : {ProgressValue_End, ProgressValue_CancelEnd, ProgressValue_ErrorEnd}) {
        s.setCancelFlag(8);
        EXPECT_TRUE(s.getCancelFlag(8));
        EXPECT_FALSE(s.getCancelFlag(9));
        s.sendSaveProgress(1, 8, 500, 1, true);
        EXPECT_TRUE(s.getCancelFlag(8));
        s.sendSaveProgress(1, 8, end, 1, false);
        EXPECT_FALSE(s.getCancelFlag(8)) << end;
    }
}

TEST(ContentServer, WorkDirectoryAndSampleVoiceName) {
    Server s;
    s.setWorkDirectory("/work/");
    std::string dir;
    s.getWorkDirectory(dir, ContType_Voice);
    EXPECT_EQ(dir, "/work/voice/");
    s.getWorkDirectory(dir, ContType_System);
    EXPECT_EQ(dir, "/work/");
    std::string name;
    s.getSampleVoiceName(name, 7);
    EXPECT_EQ(name, "256:256:Waveform 0007");
    s.getSampleVoiceName(name, 12345);
    EXPECT_EQ(name, "256:256:Waveform 12345");
}

TEST(ContentServer, EntryInformationOfTypesOutsideTheModel) {
    Server s;
    ProjectFile::EntryElement e;
    e.contentNumber = 4;
    e.fileName = "old";
    EXPECT_EQ(s.setEntryInformation(ContType_SongMulti, e), 1u);
    EXPECT_EQ(e.fileName, "004-Song.smt");
    EXPECT_EQ(s.setEntryInformation(ContType_System, e), 1u);
    EXPECT_EQ(e.fileName, "system.sys");
    e.contentNumber = ContentNumber_Unused;
    EXPECT_EQ(s.setEntryInformation(ContType_System, e), 15u);
    // Model types go to the content model, which this server does not have yet.
    e.contentNumber = 1;
    e.fileName = "kept";
    EXPECT_EQ(s.setEntryInformation(ContType_Multi, e), 39u);
    EXPECT_EQ(e.fileName, "kept");
}

TEST(ContentServer, BaseHooksHandleNothing) {
    Server s;
    Data d(OpenMode_ReadWrite, 4);
    WaveformData w;
    std::vector<ProjectFile::_WaveInfo> waves;
    UINT8 block[4] = {};
    EXPECT_EQ(s.exchangeWaveformNumber(d, {}), 15u);
    EXPECT_EQ(s.exchangeVoiceName(d, "x"), 15u);
    EXPECT_FALSE(s.isUserVoiceInPerformance(d));
    EXPECT_EQ(s.setWaveInfoToKeybank(w, waves), 15u);
    EXPECT_EQ(s.getWaveInfoFromKeybank(w, waves), 15u);
    EXPECT_EQ(s.sendWaveImageToMemory(block, 4, 1, 0), 15u);
    EXPECT_EQ(s.receiveWaveImageFromMemory(block, 4, 1, 0), 15u);
}

TEST(ContentServer, WaveformFileLoadsTheWholeRecord) {
    WaveformData w;
    WaveformData::Keybank kb{};
    kb.noteHigh = 99;
    w.addKeybank(kb);
    File::setFile("/t/server/w.wfm", w.getPointer(), w.getSize());
    {
        WaveformFile f("/t/server/w.wfm", OpenMode_Read);
        auto data = f.openWaveformData();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->getKeybankSum(), 1u);
        WaveformData::Keybank back{};
        EXPECT_EQ(data->getKeybank(back, 0), 1u);
        EXPECT_EQ(back.noteHigh, 99);
        EXPECT_EQ(f.closeData(std::move(data)), 1u);
        WaveformFile none("/t/server/none.wfm", OpenMode_Read);
        EXPECT_FALSE(none.openWaveformData());
        EXPECT_EQ(none.getResult(), 61u);
    }
    File::remove("/t/server/*");
}
