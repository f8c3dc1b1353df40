/*
 * Tests the core of the content server: its request table, its construction from folders, the job
 * bookkeeping and the worker that runs saves and loads. A request goes through the table to a
 * handler and its outcome comes back in the reply, while a job is queued for one worker thread and
 * reports to the client by events. The running jobs and their cancel flags are shared by both
 * sides, so a job is added before it is queued and forgotten when its end value is sent. Tests
 * that look at what the worker did wait for an event or stop the worker first.
 */
#include "contents/server/Server.h"
#include "contents/files/Data.h"
#include "contents/server/WaveformFile.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <future>
#include <set>
#include <thread>
#include <vector>

using namespace servertest;

namespace {

// The complete list of served numbers. The gaps are 18, 19, 28, 29, 33 to 39, 60, 61 and 63 to 79,
// and nothing above 80 is served. A request added to the server's table must be added here too, or
// two tests fail.
std::set<UINT32> const listedRequests = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                         17, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32, 40, 41, 42, 43, 44,
                                         45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 62, 80};

// Makes a save job that can be held back: the test decides through the gate when it may go on.
// endWith picks the progress value it ends with, where 0 means the normal end, 1000. path and
// created describe the output file, which a failed job deletes only when created is true.
std::unique_ptr<Server::SaveProjectParameter> gatedSave(Server& s, UINT32 port, UINT32 jobId,
                                                        std::shared_future<void> gate, UINT32 endWith = 0,
                                                        std::string path = {}, bool created = false) {
    return std::make_unique<Server::SaveProjectParameter>(
        port, std::make_unique<GatedContainer>(&s, jobId, std::move(gate), endWith), jobId, std::move(path),
        created);
}

// A gate that is already open, for jobs that need not wait. The promise may die here because its
// value is set, and the shared future keeps that value.
std::shared_future<void> opened() {
    std::promise<void> p;
    p.set_value();
    return p.get_future().share();
}

} // namespace

using ContentServer = ServerFixture;

TEST_F(ContentServer, ProgressIsThreeWordsInMachineOrder) {
    server->sendSaveProgress(clientIndex, 77, 300, 1, true);
    auto got = client->ofEvent(EvtTyp_ProgressSave);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].source, "Port_ContentsService");
    ASSERT_EQ(got[0].bytes.size(), 12u);
    EXPECT_EQ(got[0].words, (std::vector<UINT32>{77, 300, 1}));
    // The content number is the last value in the call before the flag, but it travels as the
    // third word, ahead of the result.
    server->sendLoadProgress(clientIndex, 78, 400, 1, 0x3F0800, true);
    auto load = client->ofEvent(EvtTyp_ProgressLoad);
    ASSERT_EQ(load.size(), 1u);
    EXPECT_EQ(load[0].words, (std::vector<UINT32>{78, 400, 0x3F0800, 1}));
}

TEST_F(ContentServer, EndValuesForgetTheJob) {
    for (UINT32 end : {ProgressValue_End, ProgressValue_CancelEnd, ProgressValue_ErrorEnd}) {
        server->addRunningJob(8);
        // A cancel flag can be set because job 8 is running. Job 9 checks that the flag belongs to
        // one job only.
        EXPECT_TRUE(server->setCancelFlag(8));
        EXPECT_TRUE(server->getCancelFlag(8));
        EXPECT_FALSE(server->getCancelFlag(9));
        // 500 is not an end value, so the job and its cancel flag both survive.
        server->sendSaveProgress(clientIndex, 8, 500, 1, true);
        EXPECT_TRUE(server->getCancelFlag(8));
        EXPECT_TRUE(server->isRunningJob(8));
        // The last argument is false here and true above, which shows that forgetting the job
        // depends on the value alone.
        server->sendSaveProgress(clientIndex, 8, end, 1, false);
        EXPECT_FALSE(server->getCancelFlag(8)) << end;
        EXPECT_FALSE(server->isRunningJob(8)) << end;
    }
    // Only the end values flush, each before its event.
    std::vector<std::string> const expected = {"61:500",        "flush",  "61:1000", "61:500",       "flush",
                                               "61:4294967295", "61:500", "flush",   "61:4294967294"};
    EXPECT_EQ(server->trace(), expected);
}

TEST_F(ContentServer, WorkDirectoryAndSampleVoiceName) {
    std::string dir;
    server->getWorkDirectory(dir, ContType_Voice);
    // The local string hides the fixture's folder of the same name, hence this->dir.
    EXPECT_EQ(dir, this->dir / "user/contents/current/voice/");
    server->getWorkDirectory(dir, ContType_System);
    // ContType_System has no folder of its own and gets the work folder itself.
    EXPECT_EQ(dir, this->dir / "user/contents/current/");
    std::string name;
    // The number is padded to at least four digits, and a longer one such as 12345 is not cut.
    server->getSampleVoiceName(name, 7);
    EXPECT_EQ(name, "256:256:Waveform 0007");
    server->getSampleVoiceName(name, 12345);
    EXPECT_EQ(name, "256:256:Waveform 12345");
}

TEST_F(ContentServer, EntryInformation) {
    ProjectFile::EntryElement e;
    e.contentNumber = 4;
    e.fileName = "old";
    // For this type the file name follows from the number, so the old name is simply replaced.
    EXPECT_EQ(server->setEntryInformation(ContType_SongMulti, e), 1u);
    EXPECT_EQ(e.fileName, "004-Song.smt");
    EXPECT_EQ(server->setEntryInformation(ContType_System, e), 1u);
    EXPECT_EQ(e.fileName, "system.sys");
    // A file name built from a fixed name still needs a real content number; the unused one is
    // refused.
    e.contentNumber = ContentNumber_Unused;
    EXPECT_EQ(server->setEntryInformation(ContType_System, e), 15u);
    // Model types go into the content model, which names the file.
    e.contentNumber = 1;
    e.contentName = "Mine";
    e.fileName = "";
    EXPECT_EQ(server->setEntryInformation(ContType_Multi, e), 1u);
    EXPECT_EQ(e.fileName, "001-Template.mlt");
    std::string name;
    EXPECT_EQ(server->getContentName(ContType_Multi, 1, name, false), 1u);
    EXPECT_EQ(name, "Mine");
    // A number past the table is refused and leaves the element alone.
    e.contentNumber = 500;
    // The marker name shows that a refused call does not write to the element.
    e.fileName = "kept";
    EXPECT_EQ(server->setEntryInformation(ContType_Multi, e), 15u);
    EXPECT_EQ(e.fileName, "kept");
    // An unused number becomes the first free one, and the element learns it.
    e.contentNumber = ContentNumber_Unused;
    e.fileName = "";
    EXPECT_EQ(server->setEntryInformation(ContType_Multi, e), 1u);
    // Number 1 was taken above, so 0 is the first free number. The file name is built from the
    // number that was found, not from the one passed in.
    EXPECT_EQ(e.contentNumber, 0u);
    EXPECT_EQ(e.fileName, "000-Template.mlt");
}

TEST_F(ContentServer, EntryInformationWaitsForTheManagersLock) {
    // The container enters contents from the worker while handlers hold the lock.
    std::unique_lock<EvtSrv_tollan::EventPortManager> held(*manager);
    // std::launch::async is needed: a deferred call would only run inside get() and never compete
    // for the lock.
    auto entered = std::async(std::launch::async, [&] {
        ProjectFile::EntryElement e;
        e.contentNumber = 2;
        e.contentName = "Late";
        return server->setEntryInformation(ContType_Multi, e);
    });
    // A timeout means the call is still blocked. A thread that starts slowly gives the same
    // result, so a busy machine cannot make this fail.
    EXPECT_EQ(entered.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    // Must come before get(), which would otherwise wait for a thread that waits for this lock.
    held.unlock();
    EXPECT_EQ(entered.get(), 1u);
}

TEST_F(ContentServer, BaseHooksHandleNothing) {
    Data d(OpenMode_ReadWrite, 4);
    WaveformData w;
    std::vector<ProjectFile::_WaveInfo> waves;
    UINT8 block[4] = {};
    Server& s = *server;
    // The hooks are meant to be overridden, and 15 tells the caller that nobody handled the call.
    // An override that is missing therefore shows up as a refusal and not as a silent success.
    EXPECT_EQ(s.exchangeWaveformNumber(d, {}), 15u);
    EXPECT_EQ(s.exchangeVoiceName(d, "x"), 15u);
    EXPECT_FALSE(s.isUserVoiceInPerformance(d));
    EXPECT_EQ(s.setWaveInfoToKeybank(w, waves), 15u);
    EXPECT_EQ(s.getWaveInfoFromKeybank(w, waves), 15u);
    EXPECT_EQ(s.sendWaveImageToMemory(block, 4, 1, 0), 15u);
    EXPECT_EQ(s.receiveWaveImageFromMemory(block, 4, 1, 0), 15u);
    EXPECT_EQ(s.convertFromNeblaJQ(ContType_Voice, d, d), 15u);
    EXPECT_EQ(s.convertFromNeblaKV(ContType_Voice, d, d), 15u);
    EXPECT_EQ(s.convertFromNeblaKVWaveform(d, w), 15u);
    std::vector<std::string> list;
    EXPECT_EQ(s.getHostList(list), 15u);
    EXPECT_EQ(s.getSharedDirectoryList("h", "u", "p", list), 15u);
    UINT32 a = 1, b = 1;
    EXPECT_EQ(s.getStorageDeviceCapacity("/", a, b), 15u);
    EXPECT_EQ(s.executeStorageDeviceFormat("d", "l"), 15u);
    EXPECT_EQ(s.mountSharedDirectory("h", "s", "f", "u", "p"), 15u);
    EXPECT_EQ(s.remountSharedDirectory("p"), 15u);
    EXPECT_EQ(s.unmountSharedDirectory("h", "s", "f"), 15u);
    // The memory queries return plain values instead of result codes. Sizes are 0, and ids and
    // addresses are 0xFFFFFFFF, so the server behaves as if no wave memory were fitted.
    EXPECT_EQ(s.getDimmSize(), 0u);
    EXPECT_EQ(s.getUnusedDimmSize(), 0u);
    EXPECT_EQ(s.getWaveId(10), 0xFFFFFFFFu);
    EXPECT_EQ(s.getWaveAddress(1), 0xFFFFFFFFu);
    EXPECT_EQ(s.getWaveSize(1), 0u);
    // These three have nothing to do in the base class and count that as success.
    EXPECT_EQ(s.reflectNetworkSetup(true), 1u);
    EXPECT_EQ(s.restartUsbDriver(), 1u);
    EXPECT_EQ(s.initializeVNetDriver(), 1u);
}

TEST(ContentServerFiles, WaveformFileLoadsTheWholeRecord) {
    WaveformData w;
    WaveformData::Keybank kb{};
    kb.noteHigh = 99;
    w.addKeybank(kb);
    File::setFile("/t/server/w.wfm", w.getPointer(), w.getSize());
    {
        // The inner block destroys both file objects before the folder is cleared below.
        WaveformFile f("/t/server/w.wfm", OpenMode_Read);
        auto data = f.openWaveformData();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->getKeybankSum(), 1u);
        WaveformData::Keybank back{};
        EXPECT_EQ(data->getKeybank(back, 0), 1u);
        EXPECT_EQ(back.noteHigh, 99);
        // The data is handed back by moving it, so the pointer must not be used afterwards.
        EXPECT_EQ(f.closeData(std::move(data)), 1u);
        WaveformFile none("/t/server/none.wfm", OpenMode_Read);
        // A missing file gives an empty pointer, and the reason has to be asked from the file
        // object: 61.
        EXPECT_FALSE(none.openWaveformData());
        EXPECT_EQ(none.getResult(), 61u);
    }
    File::remove("/t/server/*");
}

// ---- construction and the request table ------------------------------------------------

TEST(ContentServerTable, ListedNumbersAndSharedHandlers) {
    // Compares in both directions, so a number that is served but not listed fails as well as one
    // that is listed but not served.
    for (UINT32 n = 0; n <= 100; ++n)
        EXPECT_EQ(Server::findRequest(n) != nullptr, listedRequests.count(n) != 0) << n;
    struct Same {
        UINT32 a, b;
    };
    // These pairs are two numbers for the same action. Name, handler and worker flag have to
    // match, so that a change to one cannot miss the other.
    for (auto [a, b] : {Same{27, 26}, Same{15, 13}, Same{16, 14}}) {
        auto const* ra = Server::findRequest(a);
        auto const* rb = Server::findRequest(b);
        ASSERT_TRUE(ra && rb);
        EXPECT_STREQ(ra->name, rb->name) << a;
        EXPECT_TRUE(ra->handler == rb->handler) << a;
        EXPECT_EQ(ra->worker, rb->worker) << a;
    }
    EXPECT_STREQ(Server::findRequest(27)->name, "loadFactoryData");
    EXPECT_STREQ(Server::findRequest(15)->name, "removeDirectory");
    EXPECT_STREQ(Server::findRequest(16)->name, "renameDirectory");
    // The flag says whether a request is carried out on the worker; it differs even between
    // neighbouring numbers.
    EXPECT_TRUE(Server::findRequest(22)->worker);
    EXPECT_FALSE(Server::findRequest(23)->worker);
}

TEST_F(ContentServer, UnlistedNumbersAnswer15) {
    for (UINT32 n = 0; n <= 90; ++n) {
        if (listedRequests.count(n)) continue;
        EXPECT_EQ(request(n, {}), 15u) << n;
    }
    EXPECT_EQ(request(81, {}), 15u);
    // The largest possible number checks that the lookup does not use it as an index unguarded.
    EXPECT_EQ(request(0xFFFFFFFF, {}), 15u);
    EXPECT_TRUE(client->ofEvent(EvtTyp_ProgressLoad).empty());
    // A listed request answers 1; its outcome is in the reply.
    EXPECT_EQ(request(EvtTyp_RequestLastSampleVoice, {}), 1u);
    // request returns whether the number is served, while replyWord returns the first word of the
    // reply. A failure can therefore show in one and not in the other.
    EXPECT_EQ(replyWord(EvtTyp_SaveContent), 15u); // handled elsewhere, not by this server
}

TEST(ContentServerConstruction, FoldersPresetsAndState) {
    TempDir dir;
    std::string preset = dir / "preset";
    // Writes 3 records with the numbers 100, 101 and 102, so the record at index 2 read below must
    // be number 102.
    contenttest::writeConfiguration(preset + "/contents/voice.cfg", 3, 100);
    contenttest::writeConfiguration(preset + "/contents/click_voice.cfg", 1, 7);
    contenttest::writeConfiguration(preset + "/contents/inittemplate.cfg", 2, 40);
    auto manager = contenttest::makeManager();
    {
        ProbeServer server(manager.get(), preset, dir / "user");
        ASSERT_NE(server.getModel(), nullptr);
        std::string text;
        // The qualified call reaches the form with one argument, which returns the work folder
        // without a type.
        ASSERT_EQ(server.Interface::getWorkDirectory(text), 1u);
        EXPECT_EQ(text, dir / "user/contents/current/");
        server.getStorageDirectory(text);
        EXPECT_EQ(text, dir / "user/contents/storage/");
        server.getPresetDirectory(text);
        EXPECT_EQ(text, preset + "/contents/");
        // Current song 0: the offsets of song 0.
        EXPECT_EQ(server.getVoiceContentNumber(0x3F3C00), 0x3F3C00u + 0x4480);
        // Voices of the current song are given as numbers from a separate range and shifted by a
        // fixed offset. 0x3F3200 + 0x4E00 is 0x3F8000, the first voice of song 0, and 0x3F3C00 +
        // 0x4480 is 0x3F8080, offset 0x80 in the same block.
        EXPECT_EQ(server.getVoiceContentNumber(0x3F3200), 0x3F3200u + 0x4E00);
        // Preset tables from the preset folder, in file order.
        auto& model = *server.getModel();
        ASSERT_EQ(model.presetVoices.getElementSum(), 3u);
        _PresetContentInfo r{};
        model.presetVoices.get(r, 2);
        EXPECT_EQ(r.contentNumber, 102);
        EXPECT_STREQ(r.contentName, "Preset2");
        EXPECT_STREQ(r.fileName, "P2.dat");
        model.clickVoices.get(r, 0);
        EXPECT_EQ(r.contentNumber, 7);
        model.initialMultiTemplates.get(r, 1);
        EXPECT_EQ(r.contentNumber, 41);
        EXPECT_EQ(r.favoriteFlag, 1);
        // The editor's capacities.
        auto const& t = server.getContentsSizeTable();
        EXPECT_EQ((std::vector<UINT32>(t.begin(), t.begin() + 7)),
                  (std::vector<UINT32>{128, 0, 0, 1, 0, 0, 0}));
        EXPECT_EQ(model.userMultiTemplates.getElementCount(), 128u);
        EXPECT_EQ(model.userWaveforms.getElementCount(), 1u);
        // No user waveform and no sample voice after construction.
        std::vector<_ContentInfo> list;
        server.getContentInfoList(model.userWaveforms, list, false, 0);
        EXPECT_TRUE(list.empty());
        server.getSampleVoiceInfoList(model.userVoices, list);
        EXPECT_TRUE(list.empty());
        // No release file here: empty versions, identify version 0.
        server.getFirmwareVersion(text);
        EXPECT_EQ(text, "");
        UINT8 id = 9;
        server.getIdentifyVersion(id);
        EXPECT_EQ(id, 0);
        // Neither of the two named clients is connected, and -1 stands for no port.
        EXPECT_EQ(server.getSequencerClientPort(), -1);
        EXPECT_EQ(server.getModelClientPort(), -1);
        // Job ids start at 1 on each new server and rise by one. Several tests below count on
        // this.
        EXPECT_EQ(server.createJobId(), 1u);
        EXPECT_EQ(server.createJobId(), 2u);
    }
    File::remove((preset + "*").c_str());
}

TEST(ContentServerConstruction, IdentifyVersionFromTheFourthLine) {
    struct Row {
        char const* line;
        bool read;
        UINT8 version;
    };
    // The version is the number at the start of the line minus 10, limited to 0 to 127. "12abc"
    // gives 2, "5" would be -5 and gives 0, and "138" would be 128 and gives 127. A line that was
    // not read, is empty or is null gives 0.
    Row const rows[] = {
        {"5", true, 0},     {"11", true, 1},    {"137", true, 127}, {"200", true, 127},
        {"10", true, 0},    {"138", true, 127}, {"136", true, 126}, {"-4", true, 0},
        {"12abc", true, 2}, {"", true, 0},      {"50", false, 0},   {nullptr, true, 0},
    };
    for (auto const& row : rows)
        EXPECT_EQ(identifyVersionFromLine(row.line, row.read), row.version) << (row.line ? row.line : "null");
}

// ---- the requests this server serves ------------------------------------------------------

TEST_F(ContentServer, LastSampleVoice) {
    // 0xFFFFFFFF is the answer as long as no voice has been set.
    EXPECT_EQ(replyWord(EvtTyp_RequestLastSampleVoice), 0xFFFFFFFFu);
    EXPECT_EQ(request(EvtTyp_SetLastSampleVoice, {0x3F8005}), 1u);
    EXPECT_EQ(replyWord(EvtTyp_RequestLastSampleVoice), 0x3F8005u);
    // A request without its number changes nothing.
    EXPECT_EQ(request(EvtTyp_SetLastSampleVoice, {}), 1u);
    EXPECT_EQ(replyWord(EvtTyp_RequestLastSampleVoice), 0x3F8005u);
}

TEST_F(ContentServer, NamedClientPorts) {
    RecordingPort mms(manager.get());
    // The server recognises this client by its port name and greets it with an event that has no
    // data. The fixture's own client, under another name, must not get it.
    ASSERT_EQ(mms.connect("Port_ContentsService", "Port_MmsWork"), 1u);
    EXPECT_EQ(server->getSequencerClientPort(), server->getClientPortIndex("Port_MmsWork"));
    auto songChain = mms.ofEvent(EvtTyp_PostLoadSongChain);
    ASSERT_EQ(songChain.size(), 1u);
    EXPECT_TRUE(songChain[0].bytes.empty());

    RecordingPort cms(manager.get());
    ASSERT_EQ(cms.connect("Port_ContentsService", "Port_CmsWork"), 1u);
    EXPECT_EQ(server->getModelClientPort(), server->getClientPortIndex("Port_CmsWork"));
    // The second named client is greeted with a different event, which carries a single word 0.
    auto system = cms.ofEvent(EvtTyp_PostLoadSystem);
    ASSERT_EQ(system.size(), 1u);
    EXPECT_EQ(system[0].words, std::vector<UINT32>{0});
    EXPECT_TRUE(client->received().empty());

    ASSERT_EQ(server->sendPostLoadWaveformEvent(), 1u);
    EXPECT_EQ(cms.ofEvent(EvtTyp_PostLoadWaveform).size(), 1u);
    // Waveform news goes to one of the two named clients only.
    EXPECT_TRUE(mms.ofEvent(EvtTyp_PostLoadWaveform).empty());
}

TEST_F(ContentServer, RequestsToTheSequencerClient) {
    // Without a sequencer client the call is refused with 15, and the request must not end up at
    // some other client instead.
    EXPECT_EQ(server->sendEventToMmsClientPort(EvtTyp_SaveSongToSmf, clientIndex, 5, "/a/b.mid", 2, 3), 15u);
    EXPECT_TRUE(client->received().empty());
    RecordingPort mms(manager.get());
    ASSERT_EQ(mms.connect("Port_ContentsService", "Port_MmsWork"), 1u);
    ASSERT_EQ(server->sendEventToMmsClientPort(EvtTyp_SaveSongToSmf, clientIndex, 5, "/a/b.mid", 2, 3), 1u);
    auto got = mms.ofEvent(EvtTyp_SaveSongToSmf);
    ASSERT_EQ(got.size(), 1u);
    std::vector<UINT8> expected;
    // Appends a number in the processor's own byte order, which is how the event carries it.
    auto word = [&](UINT32 w) {
        UINT8 b[4];
        std::memcpy(b, &w, 4);
        expected.insert(expected.end(), b, b + 4);
    };
    word(clientIndex);
    word(5);
    // The length of the path, 8 characters for "/a/b.mid". The receiver needs it because the path
    // follows without a terminating zero and the last two words come right after it.
    word(8);
    for (char c : std::string("/a/b.mid"))
        expected.push_back(static_cast<UINT8>(c));
    word(2);
    word(3);
    EXPECT_EQ(got[0].bytes, expected);
}

TEST_F(ContentServer, CancelRequests) {
    EXPECT_EQ(replyWord(EvtTyp_CancelLoad, {5}), 15u);
    server->addRunningJob(5);
    EXPECT_EQ(replyWord(EvtTyp_CancelLoad, {5}), 1u);
    EXPECT_TRUE(server->getCancelFlag(5));
    // Loads and saves share one set of jobs, so either cancel request reaches job 5, and
    // cancelling twice is fine.
    EXPECT_EQ(replyWord(EvtTyp_CancelSave, {5}), 1u);
    // The end value removes the job, and from then on a cancel is answered with 15 again.
    server->sendLoadProgress(clientIndex, 5, ProgressValue_CancelEnd, 1, ContentNumber_Void, true);
    EXPECT_EQ(replyWord(EvtTyp_CancelLoad, {5}), 15u);
    EXPECT_FALSE(server->getCancelFlag(5));
    // A request without its job id is refused.
    server->addRunningJob(6);
    EXPECT_EQ(replyWord(EvtTyp_CancelSave, {}), 15u);
    // A request that is cut short must not hit the one job that happens to be running.
    EXPECT_FALSE(server->getCancelFlag(6));
}

TEST_F(ContentServer, LoadSaveFlag) {
    // Reads only the first byte of the four in the reply. An empty reply gives 99, which matches
    // neither 0 nor 1 and so fails the comparison.
    auto flag = [&] {
        MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
        EXPECT_EQ(request(EvtTyp_RequestLoadSaveFlag, {}, &reply), 1u);
        EXPECT_EQ(reply.getSize(), 4u);
        return reply.getSize() ? reply.getPointer()[0] : 99;
    };
    EXPECT_EQ(flag(), 0);
    server->addRunningJob(11);
    EXPECT_EQ(flag(), 1);
    server->sendSaveProgress(clientIndex, 11, ProgressValue_End, 1, true);
    EXPECT_EQ(flag(), 0);
}

TEST_F(ContentServer, FinishedSmfJobsAreForwarded) {
    // The three words are the client to tell, the job and its result. A result other than 1, here
    // 28, becomes an error end and is passed on as the last word, while result 1 in the save below
    // becomes a normal end.
    EXPECT_EQ(request(EvtTyp_FinishSmfLoad, {clientIndex, 9, 28}), 1u);
    auto load = client->ofEvent(EvtTyp_ProgressLoad);
    ASSERT_EQ(load.size(), 1u);
    EXPECT_EQ(load[0].words, (std::vector<UINT32>{9, ProgressValue_ErrorEnd, 0xFFFFFFFF, 28}));
    EXPECT_EQ(request(EvtTyp_FinishSmfSave, {clientIndex, 10, 1}), 1u);
    auto save = client->ofEvent(EvtTyp_ProgressSave);
    ASSERT_EQ(save.size(), 1u);
    EXPECT_EQ(save[0].words, (std::vector<UINT32>{10, ProgressValue_End, 1}));
    // Cut short: nothing is forwarded.
    EXPECT_EQ(request(EvtTyp_FinishSmfLoad, {clientIndex, 9}), 1u);
    EXPECT_EQ(client->ofEvent(EvtTyp_ProgressLoad).size(), 1u);
}

// ---- the worker -----------------------------------------------------------------------

TEST_F(ContentServer, WorkerRunsJobsInQueueOrder) {
    // Takes the place of the load body, so the job sends known events and the null container is
    // never needed.
    server->onLoad = [&](Server::LoadProjectParameter& job) {
        server->sendLoadProgress(job.clientPortIndex, job.jobId, 500, 1, 0x3F0801, true);
        server->sendLoadProgress(job.clientPortIndex, job.jobId, ProgressValue_End, 1, 0x3F0801, true);
    };
    // Holds the first job until set_value. Until then the other two stay in the queue, which makes
    // the checks before it independent of timing.
    std::promise<void> first;
    UINT32 a = server->createJobId(), b = server->createJobId(), c = server->createJobId();
    for (UINT32 id : {a, b, c})
        server->addRunningJob(id);
    server->wakeupSaveLoadThread(gatedSave(*server, clientIndex, a, first.get_future().share()));
    server->wakeupSaveLoadThread(std::make_unique<Server::LoadProjectParameter>(clientIndex, nullptr, b));
    server->wakeupSaveLoadThread(gatedSave(*server, clientIndex, c, opened()));
    // Nothing passes the first job while it runs.
    EXPECT_TRUE(client->ofEvent(EvtTyp_ProgressSave).empty());
    EXPECT_EQ(replyWord(EvtTyp_CancelSave, {c}), 1u); // queued counts as running
    first.set_value();
    ASSERT_TRUE(client->waitFor(EvtTyp_ProgressSave, 2));
    ASSERT_TRUE(client->waitFor(EvtTyp_ProgressLoad, 2));
    std::vector<UINT32> order;
    for (auto const& r : client->received())
        if (r.event == EvtTyp_ProgressSave || r.event == EvtTyp_ProgressLoad) order.push_back(r.words[0]);
    // One save event from a, two load events from b, then c: saves and loads go through the same
    // queue and keep their order.
    EXPECT_EQ(order, (std::vector<UINT32>{a, b, b, c}));
    auto load = client->ofEvent(EvtTyp_ProgressLoad);
    EXPECT_EQ(load[0].words, (std::vector<UINT32>{b, 500, 0x3F0801, 1}));
    EXPECT_EQ(load[1].words, (std::vector<UINT32>{b, ProgressValue_End, 0x3F0801, 1}));
    EXPECT_FALSE(server->isRunningJob(a));
    EXPECT_FALSE(server->isRunningJob(b));
    EXPECT_FALSE(server->isRunningJob(c));
}

TEST_F(ContentServer, StopRecordRunsAfterQueuedJobs) {
    std::promise<void> first;
    for (UINT32 i = 0; i < 3; ++i) {
        UINT32 id = server->createJobId();
        server->addRunningJob(id);
        server->wakeupSaveLoadThread(
            gatedSave(*server, clientIndex, id, i == 0 ? first.get_future().share() : opened()));
    }
    // The server is destroyed on a second thread because the destructor waits for the queued jobs.
    // On this thread it would wait for a gate that only the next line opens.
    std::thread destroyer([&] { server.reset(); });
    first.set_value();
    destroyer.join();
    auto ends = client->ofEvent(EvtTyp_ProgressSave);
    // All three jobs still ran to their normal end, although the server was already being
    // destroyed. Their ids are 1 to 3 because the server was new.
    ASSERT_EQ(ends.size(), 3u);
    for (UINT32 i = 0; i < 3; ++i)
        EXPECT_EQ(ends[i].words, (std::vector<UINT32>{i + 1, ProgressValue_End, 1}));
}

TEST_F(ContentServer, WorkerStartsWithTheFirstJob) {
    // The thread is not created with the server but with the first job handed over.
    EXPECT_FALSE(server->hasSaveLoadThread());
    UINT32 id = server->createJobId();
    server->addRunningJob(id);
    server->wakeupSaveLoadThread(gatedSave(*server, clientIndex, id, opened()));
    EXPECT_TRUE(server->hasSaveLoadThread());
    ASSERT_TRUE(client->waitFor(EvtTyp_ProgressSave, 1));
}

TEST_F(ContentServer, ServerWithoutJobsStopsAtOnce) {
    server->stopSaveLoadThread(); // the worker never started; nothing to wait for
    EXPECT_FALSE(server->hasSaveLoadThread());
    server->stopSaveLoadThread();
    // A job handed over after the stop is not run; its record goes at once.
    bool destroyed = false;
    // The destructor sets the flag, which makes it visible when the server lets go of the record.
    // The flag lives in the test and so outlives the probe.
    struct Probe : Server::Parameter {
        explicit Probe(bool& flag) : Parameter(0), flag(flag) {}
        ~Probe() override { flag = true; }
        bool isHostListParameter() const override { return true; }
        bool& flag;
    };
    server->wakeupSaveLoadThread(std::make_unique<Probe>(destroyed));
    // Checked directly after the call: the record is destroyed before wakeupSaveLoadThread
    // returns, and no new thread is started for it.
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(server->hasSaveLoadThread());
    server.reset();
}

TEST_F(ContentServer, FailedSaveRemovesOnlyAFileItCreated) {
    struct Row {
        UINT32 end;
        bool created;
        bool kept;
    };
    // A file is deleted only if the job failed or was cancelled and had also created it. A file
    // that was there before is kept in both cases, and after a normal end it is kept as well.
    Row const rows[] = {
        {ProgressValue_ErrorEnd, true, false},
        {ProgressValue_CancelEnd, true, false},
        {ProgressValue_ErrorEnd, false, true},
        {ProgressValue_CancelEnd, false, true},
        {0, true, true}, // ends with 1000
    };
    for (auto const& row : rows) {
        std::string path = dir / "user/project.Q0A";
        // Written anew for each row, because the row before may have deleted it.
        dir.writeFile("user/project.Q0A", 10);
        UINT32 id = server->createJobId();
        server->addRunningJob(id);
        server->wakeupSaveLoadThread(
            gatedSave(*server, clientIndex, id, opened(), row.end, path, row.created));
        // The id can serve as the event count because each job here sends one event and ids start
        // at 1. In the second row the job has id 3, and its end is the third event.
        ASSERT_TRUE(client->waitFor(EvtTyp_ProgressSave, id));
        // The removal follows the end event on the worker: a later job's end orders it.
        UINT32 marker = server->createJobId();
        // The marker is queued behind the job, so once its end arrives, the worker has finished
        // the job before it including the file removal.
        server->wakeupSaveLoadThread(gatedSave(*server, clientIndex, marker, opened()));
        ASSERT_TRUE(client->waitFor(EvtTyp_ProgressSave, marker));
        EXPECT_EQ(std::filesystem::exists(path), row.kept) << row.end << " " << row.created;
    }
}

TEST_F(ContentServer, SaveJobWritesItsContainer) {
    // Declared before the container, which keeps a pointer to it, and read only after the worker
    // has been stopped.
    Data data(OpenMode_Write, 0);
    _ContSrvResult r = 0;
    UINT32 id = server->createJobId();
    auto container = std::make_unique<ProjectFile>(&data, OpenMode_Write, server.get(), id, r);
    ASSERT_EQ(r, 1u);
    server->addRunningJob(id);
    server->wakeupSaveLoadThread(
        std::make_unique<Server::SaveProjectParameter>(clientIndex, std::move(container), id));
    ASSERT_TRUE(client->waitFor(EvtTyp_ProgressSave, 1));
    server->stopSaveLoadThread();
    auto events = client->ofEvent(EvtTyp_ProgressSave);
    ASSERT_FALSE(events.empty());
    // Only the last event is compared, since a real container may report progress in between.
    EXPECT_EQ(events.back().words, (std::vector<UINT32>{id, ProgressValue_End, 1}));
    EXPECT_GT(data.getSize(), 0u);
    auto trace = server->trace();
    auto end = std::find(trace.begin(), trace.end(), "61:1000");
    ASSERT_NE(end, trace.end());
    ASSERT_NE(end, trace.begin());
    // The flush stands directly before the end event, so a client that hears of the end finds the
    // data already written out.
    EXPECT_EQ(*(end - 1), "flush");
    EXPECT_FALSE(server->isRunningJob(id));
}

TEST_F(ContentServer, UnservedLoadEndsWithAnError) {
    UINT32 id = server->createJobId();
    server->addRunningJob(id);
    // No load hook is set. The worker has to end such a job with an error itself, or the client
    // would wait for ever and the job would count as running.
    server->wakeupSaveLoadThread(std::make_unique<Server::LoadProjectParameter>(clientIndex, nullptr, id));
    ASSERT_TRUE(client->waitFor(EvtTyp_ProgressLoad, 1));
    EXPECT_EQ(client->ofEvent(EvtTyp_ProgressLoad)[0].words,
              (std::vector<UINT32>{id, ProgressValue_ErrorEnd, ContentNumber_Void, 15}));
}

TEST_F(ContentServer, ClientPathsStayInTheContentFolder) {
    std::string root = dir / "user/contents";
    struct Row {
        std::string given;
        _ContSrvResult result;
        std::string resolved;
    };
    // Relative paths start at the contents folder, and absolute ones are accepted if they lie
    // inside it. Dots and double slashes are resolved before the check, so "current/../../secret"
    // is seen to leave the folder. root + "2" begins with the same text but is a different folder,
    // so comparing the beginning of the string is not enough. A trailing slash is kept.
    Row const rows[] = {
        {"current/voice/a.vce", 1, root + "/current/voice/a.vce"},
        {root + "/storage/usb1/", 1, root + "/storage/usb1/"},
        {root + "//storage/./x/../y", 1, root + "/storage/y"},
        {root, 1, root},
        {"current/../../secret", 57, ""},
        {root + "/../contents2/x", 57, ""},
        {root + "2", 57, ""},
        {"/etc/passwd", 57, ""},
        {"../../../../../../../../../../etc/passwd", 57, ""},
        {"", 61, ""},
    };
    for (auto const& row : rows) {
        // The output must stay as it was when a path is refused.
        std::string out = "unchanged";
        EXPECT_EQ(server->resolveClientPath(row.given, out), row.result) << row.given;
        EXPECT_EQ(out, row.result == 1 ? row.resolved : "unchanged") << row.given;
    }
}

TEST_F(ContentServer, SampleExportRemovesOnlyAFileItCreated) {
    struct Row {
        UINT32 end; // what the save body reaches; 0 leaves the job open
        bool created;
        bool kept;
        UINT32 lastValue;
    };
    // A row with 0 stands for a body that returns success without ever sending an end value. The
    // worker then ends the job itself with an error and result 15, and treats the file as after
    // any failed save.
    Row const rows[] = {
        {ProgressValue_End, true, true, ProgressValue_End},
        {ProgressValue_CancelEnd, true, false, ProgressValue_CancelEnd},
        {ProgressValue_CancelEnd, false, true, ProgressValue_CancelEnd},
        {0, true, false, ProgressValue_ErrorEnd},
        {0, false, true, ProgressValue_ErrorEnd},
    };
    UINT32 scriptedEnd = 0;
    server->onSaveWave = [&](UINT32 port, GenericWaveFile& file, UINT32 waveform, UINT32 keybank,
                             UINT32& progress) -> _ContSrvResult {
        EXPECT_EQ(waveform, 3u);
        EXPECT_EQ(keybank, 4u);
        if (!scriptedEnd) return 1;
        server->sendSaveProgress(port, file.getJobNumber(), scriptedEnd, 1, true);
        // Tells the worker which end value has been sent. Left alone, as in the rows with 0, it
        // makes the worker send the error end.
        progress = scriptedEnd;
        return 1;
    };
    UINT32 seen = 0;
    for (auto const& row : rows) {
        std::string path = "/t/server/export.wav";
        UINT32 id = server->createJobId();
        server->addRunningJob(id);
        // Set before the job is queued, because the hook reads it on the worker. The marker of the
        // previous row makes sure that no earlier job is still using it.
        scriptedEnd = row.end;
        server->wakeupSaveLoadThread(std::make_unique<Server::SaveWaveParameter>(
            clientIndex, std::make_unique<PlainWave>(path, id), id, 3, 4, row.created));
        ASSERT_TRUE(client->waitFor(EvtTyp_ProgressSave, ++seen));
        UINT32 marker = server->createJobId();
        server->wakeupSaveLoadThread(gatedSave(*server, clientIndex, marker, opened()));
        ASSERT_TRUE(client->waitFor(EvtTyp_ProgressSave, ++seen));
        auto events = client->ofEvent(EvtTyp_ProgressSave);
        // Each row adds two events, its own and the marker's, so the row's event is the last but
        // one: with seen at 2 it is index 0.
        EXPECT_EQ(events[seen - 2].words, (std::vector<UINT32>{id, row.lastValue, row.end ? 1u : 15u}))
            << row.end << " " << row.created;
        EXPECT_FALSE(server->isRunningJob(id));
        EXPECT_EQ(File::exists(path.c_str()), row.kept) << row.end << " " << row.created;
        File::remove(path.c_str());
    }
}

TEST_F(ContentServer, SampleImportRunsTheHookAndTellsTheModelClient) {
    auto job = std::make_unique<Server::LoadWaveParameter>(
        clientIndex, std::make_unique<PlainWave>("/t/server/in.wav"), 7, 8, 9);
    // Only the first wave id is set, as for a mono file. The second reaches the hook as
    // 0xFFFFFFFF.
    job->firstWaveId = 21;
    server->wakeupSaveLoadThread(std::move(job));
    ASSERT_TRUE(client->waitFor(EvtTyp_PostLoadWaveform, 1));
    server->stopSaveLoadThread();
    ASSERT_EQ(server->waveLoads.size(), 1u);
    // The hook gets the client, the two wave ids and then the three numbers of the job in the
    // order they were given.
    EXPECT_EQ(server->waveLoads[0], (std::vector<UINT32>{clientIndex, 21, 0xFFFFFFFF, 7, 8, 9}));
    File::remove("/t/server/*");
}

TEST_F(ContentServer, CancelsRaceWithEndingJobs) {
    // Enough jobs that some cancels should arrive before a job ends and others after it, while the
    // worker runs freely with open gates.
    constexpr UINT32 jobs = 200;
    std::vector<UINT32> ids;
    for (UINT32 i = 0; i < jobs; ++i) {
        UINT32 id = server->createJobId();
        ids.push_back(id);
        server->addRunningJob(id);
        server->wakeupSaveLoadThread(gatedSave(*server, clientIndex, id, opened()));
    }
    // Cancels come in on this thread while the worker ends the jobs; each answers
    // 1 (still running) or 15 (already ended), never anything else.
    for (UINT32 id : ids) {
        UINT32 r = replyWord(EvtTyp_CancelSave, {id});
        EXPECT_TRUE(r == 1 || r == 15) << r;
    }
    // A cancelled job still sends its one end event, so the count is the same however the race
    // turns out.
    ASSERT_TRUE(client->waitFor(EvtTyp_ProgressSave, jobs));
    server->stopSaveLoadThread();
    for (UINT32 id : ids) {
        EXPECT_FALSE(server->isRunningJob(id));
        // A cancel that comes just too late must not leave a flag behind for a job that no longer
        // exists.
        EXPECT_FALSE(server->getCancelFlag(id));
    }
    EXPECT_EQ(replyWord(EvtTyp_CancelSave, {ids.back()}), 15u);
}
