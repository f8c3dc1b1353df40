// The job tools against a real content server and work area in this process: data
// and waveform files, content names, and the mixing-voice store. The server can
// script its answer to chosen requests and records what it receives.
#include "JobsTestSupport.h"

#include "instrument/jobs/JobResults.h"

#include "contents/files/Configuration.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/server/Server.h"
#include "contents/server/WaveformFile.h"
#include "contents/server/Work.h"
#include "services/events/Convertor.h"

#include "contents/interface/tests/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using namespace CMA_tollan;
using namespace cma_jobs_test;
using ContSrv_tollan::_ContType;

namespace {

namespace cs = ContSrv_tollan;

// A real server that answers scripted requests itself and records every request.
class ScriptedServer : public cs::Server {
public:
    ScriptedServer(EvtSrv_tollan::EventPortManager* manager, std::string const& presetRoot,
                   std::string const& userRoot)
        : Server(manager, 128, 2, 4, 3, 8, 4, 4, presetRoot.c_str(), userRoot.c_str(), true) {}
    // Stopping the thread here, and not in the base destructor, matters because the mutex, scripts
    // and event list still exist at this point. Once the base destructor runs they are gone, and
    // so is this class's receiveMain.
    ~ScriptedServer() override { stopSaveLoadThread(); }

    // A request is recorded before it is decided who answers it, so the counts cover scripted and
    // forwarded requests alike. A scripted answer ignores the payload.
    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event, EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override {
        // The answer is copied out under the lock and used after it is released.
        std::vector<UINT32> answer;
        bool scripted = false;
        {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
            if (auto it = scripts_.find(event); it != scripts_.end()) {
                scripted = true;
                answer = it->second;
            }
        }
        // The real server runs without the lock held. The mutex is not recursive, so a nested
        // request on the same thread would otherwise block forever in this method.
        if (!scripted) return Server::receiveMain(source, event, payload, reply);
        if (reply) {
            // Clearing first leaves just the scripted words in the reply. An empty script
            // therefore gives an empty reply, which is not the same as having no script.
            reply->clear();
            for (UINT32 w : answer) EvtSrv_tollan::Convertor::encode(*reply, w);
        }
        // A scripted request counts as delivered whatever its words say. A failure is scripted as
        // a word in the reply, such as 45, and not through this return value.
        return 1;
    }
    // A script stays in force for all later requests of that event until another one replaces it.
    // Nothing here removes a script.
    void script(UINT32 event, std::vector<UINT32> words) {
        std::lock_guard lock(mutex_);
        scripts_[event] = std::move(words);
    }
    // Counts from the construction of the server, so requests sent during SetUp are included.
    // Tests that need a difference take the count beforehand.
    std::size_t requestsOf(UINT32 event) {
        std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (UINT32 e : events_) n += e == event ? 1 : 0;
        return n;
    }
    std::size_t requests() {
        std::lock_guard lock(mutex_);
        return events_.size();
    }

private:
    // Guards both containers below, which the test reads and writes while requests may arrive.
    std::mutex mutex_;
    std::map<UINT32, std::vector<UINT32>> scripts_;
    // One entry for each request in order of arrival, never cleared during a test.
    std::vector<UINT32> events_;
};

// One line of a preset configuration: the content number, the name shown for it and the data file
// it points to.
struct Preset {
    UINT32 number;
    char const* name;
    char const* file;
};

void writePresetConfiguration(std::string const& path, std::vector<Preset> const& records) {
    cs::ContentInfoList list;
    for (auto const& r : records) {
        cs::_ContentInfo info;
        info.contentNumber = r.number;
        info.contentName = r.name;
        info.fileName = r.file;
        list.push_back(info);
    }
    // The constructor gets the address of the list. The list is declared before the file object,
    // so it outlives it.
    cs::Configuration_tollan file(path.c_str(), cs::OpenMode_Write, &list);
    file.setContentInfo(nullptr);
}

class JobsContent : public JobToolsFixture {
protected:
    // The order matters: the preset configurations and user directories are on disk before the
    // server is created with those roots, then comes the work area, and last the job tools that
    // hold a pointer to it.
    void SetUp() override {
        std::string contents = presetRoot + "/contents/";
        // 0x3F0100 is bank pair 63/1, program 0, the one preset voice these tests can name.
        writePresetConfiguration(contents + "voice.cfg", {{0x3F0100, "Grand", "grand.vce"}});
        writePresetConfiguration(contents + "arpeggio.cfg",
                                 {{1, "Arp1", "001-A.arp"}, {2, "Arp2", "002-A.arp"}, {3, "Arp3", "003-A.arp"}});
        writePresetConfiguration(contents + "waveform.cfg", {{0, "Sine", "0000-Sine.wfm"}, {1, "Saw", "0001-Saw.wfm"}});
        for (char const* sub : {"template", "voice", "waveform", "arpeggio", "pattern", "song", "backup"})
            std::filesystem::create_directories(userRoot + "/contents/current/" + sub);
        server = std::make_unique<ScriptedServer>(manager.get(), presetRoot, userRoot);
        for (_ContType t : {cs::ContType_Multi, cs::ContType_Master, cs::ContType_Performance, cs::ContType_Arpeggio,
                            cs::ContType_Pattern, cs::ContType_Song})
            ASSERT_EQ(server->Interface::removeContent(t, cs::ContentNumber_Void), 1u);
        work = std::make_unique<cs::Work>(manager.get(), cs::cmsName);
        // A fatal failure here skips the test body, but TearDown still runs. That is fine because
        // resetting an empty pointer does nothing.
        ASSERT_NE(work->getModel(), nullptr);
        // These tools have a work area. The inherited member named tools is a separate object and
        // serves the last test as the one without.
        content = std::make_unique<JobTools>(core.get(), &sendTools, &generalState, &actionState, &groupId,
                                             &received, work.get(), manager.get());
    }
    void TearDown() override {
        // Destroyed in the reverse order of creation, as the job tools hold a plain pointer to the
        // work area and must not outlive it.
        content.reset();
        work.reset();
        server.reset();
    }

    // Registers a content directly with the server, without the job tools under test. The
    // assertion leaves just this helper, so a failed add is reported but the calling test goes on.
    void add(_ContType type, UINT32 number, std::string name) {
        cs::_ContentInfo info;
        info.contentNumber = number;
        info.contentName = std::move(name);
        // Starts at 0, so a call that never sets a result also counts as failed.
        cs::_ContSrvResult r = 0;
        server->addContentInformation(type, info, r);
        ASSERT_EQ(r, 1u) << type << " " << number;
    }
    // Reads the name back through the work area. A failed lookup gives a marker text, so it shows
    // up as a mismatch in the comparison.
    std::string storedName(_ContType type, UINT32 number) {
        cs::_ContentInfo info;
        if (work->getContentInformation(type, number, info) != 1) return "<none>";
        return info.contentName;
    }

    // Has to stay the first member: both roots are built from it, and being destroyed last it
    // outlives the server and the work area.
    contenttest::TempDir dir;
    std::string presetRoot = dir / "preset";
    std::string userRoot = dir / "user";
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<cs::Work> work;
    std::unique_ptr<JobTools> content;
};

// The image starts as zeros and takes at most N - 1 characters, so longer text is cut, the image
// stays terminated and a shorter name leaves no old characters behind it.
template <UINT32 N> void setName(VoiceNameLeaf<N>& leaf, char const* text) {
    char image[N] = {};
    std::strncpy(image, text, N - 1);
    leaf.setToServer(image, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), false);
}

// The length is passed explicitly, so zero bytes inside the data are compared too.
std::string bytesOf(cs::Data& data) {
    return std::string(reinterpret_cast<char const*>(data.getPointer()), data.getSize());
}

// ---- content data files -----------------------------------------------------------------------

TEST_F(JobsContent, AReadWriteOpenBypassesTheWorkArea) {
    std::string preset = work->getPresetDirectoryName() + "voice/rw.vce";
    ASSERT_TRUE(cs::File::setFile(preset.c_str(), reinterpret_cast<UINT8 const*>("ABCD"), 4));
    // The work area refuses to open a preset file for writing...
    EXPECT_EQ(content->openContentDataFile(preset.c_str(), cs::OpenMode_Write), nullptr);
    // ...a read-write open goes past it and still closes through it.
    auto file = content->openContentDataFile(preset.c_str(), cs::OpenMode_ReadWrite);
    ASSERT_NE(file, nullptr);
    // The steps go in this order: catch the data, release it to the same file, then close the
    // file. Both the data and the file are moved away, so neither can be used afterwards.
    auto data = content->catchContentData(file.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(bytesOf(*data), "ABCD");
    EXPECT_EQ(content->releaseContentData(file.get(), std::move(data)), 1u);
    EXPECT_EQ(content->closeContentDataFile(std::move(file)), 1u);
    cs::File::remove(preset.c_str());
}

TEST_F(JobsContent, AContentIsOpenedByTypeAndNumberThroughItsPath) {
    std::string path;
    // No voice is registered under 0x3F0805. The file is put at the path that belongs to the
    // number, which shows that opening depends on the path and not on an entry in the content
    // list.
    ASSERT_EQ(work->getDataFilePath(cs::ContType_Voice, 0x3F0805, path), 1u);
    ASSERT_TRUE(cs::File::setFile(path.c_str(), reinterpret_cast<UINT8 const*>("VOICE"), 5));
    auto file = content->openContentDataFile(cs::ContType_Voice, 0x3F0805, cs::OpenMode_Read);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getPath(), path);
    auto data = content->catchContentData(file.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(bytesOf(*data), "VOICE");
    EXPECT_EQ(content->releaseContentData(file.get(), std::move(data)), 1u);
    EXPECT_EQ(content->closeContentDataFile(std::move(file)), 1u);
    cs::File::remove(path.c_str());
}

TEST_F(JobsContent, MissingFilesAndDataAreHarmless) {
    EXPECT_EQ(content->openContentDataFile(nullptr, cs::OpenMode_Read), nullptr);
    EXPECT_EQ(content->openContentDataFile((work->getWorkDirectoryName() + "nothing.bin").c_str(),
                                           cs::OpenMode_Read),
              nullptr);
    EXPECT_EQ(content->catchContentData(nullptr), nullptr);
    // The data is moved in even though there is no file to release it to, so the caller no longer
    // has it after the refusal.
    EXPECT_EQ(content->releaseContentData(nullptr, std::make_unique<cs::Data>(cs::OpenMode_Write, 4)),
              cs::ContSrvResult_BadFile);
    // The test requires a result other than 1 and leaves open which code a missing file gives.
    EXPECT_NE(content->closeContentDataFile(nullptr), 1u);
    EXPECT_EQ(content->catchWaveformData(nullptr), nullptr);
    EXPECT_NE(content->closeWaveformDataFile(nullptr), 1u);
}

TEST_F(JobsContent, WaveformDataIsTheWholeFileOrNothing) {
    // The object can be built for a file that isn't there. The failure shows when data is asked
    // for: null comes back and the file's result says why.
    cs::WaveformFile notOpen((work->getWorkDirectoryName() + "waveform/none.wfm").c_str(), cs::OpenMode_Read);
    EXPECT_EQ(content->catchWaveformData(&notOpen), nullptr);
    EXPECT_EQ(notOpen.getResult(), cs::ContSrvResult_BadFile);

    std::string path = work->getWorkDirectoryName() + "waveform/some.wfm";
    UINT8 const bytes[8] = {0, 2, 0, 0, 9, 8, 7, 6};
    ASSERT_TRUE(cs::File::setFile(path.c_str(), bytes, 8));
    cs::WaveformFile file(path.c_str(), cs::OpenMode_Read);
    auto data = content->catchWaveformData(&file);
    ASSERT_NE(data, nullptr);
    // All eight bytes come back, the first four included, so no leading part is cut off as a
    // header.
    ASSERT_EQ(data->getSize(), 8u);
    EXPECT_EQ(std::memcmp(data->getPointer(), bytes, 8), 0);
    EXPECT_EQ(content->releaseWaveformData(&file, std::move(data)), 1u);
    cs::File::remove(path.c_str());
}

// ---- content names ------------------------------------------------------------------------------

TEST_F(JobsContent, ArpeggioNamesSplitAtEightThousandOneHundredNinetyTwo) {
    // User contents are stored from 0 but addressed from 8192 in the single-number form: 8199 -
    // 8192 = 7 finds "User7".
    add(cs::ContType_Arpeggio, 0, "User0");
    add(cs::ContType_Arpeggio, 7, "User7");
    std::string name;
    EXPECT_EQ(content->getArpeggioContentName(3, name), 1u);
    EXPECT_EQ(name, "Arp3");
    EXPECT_EQ(content->getArpeggioContentName(8192, name), 1u);
    EXPECT_EQ(name, "User0");
    EXPECT_EQ(content->getArpeggioContentName(8199, name), 1u);
    EXPECT_EQ(name, "User7");
    // 8191 is the last preset number: no preset of that number here, and no user lookup.
    name = "kept";
    // On failure the name keeps its old text, so a caller may fill in a default beforehand.
    EXPECT_EQ(content->getArpeggioContentName(8191, name), 2u);
    EXPECT_EQ(name, "kept");

    // The form with a bank takes the number as it is: bank 0 is preset, bank 1 is user. A bank of
    // 2 is refused.
    EXPECT_EQ(content->getArpeggioContentName(2, 0, name), 1u);
    EXPECT_EQ(name, "Arp2");
    EXPECT_EQ(content->getArpeggioContentName(7, 1, name), 1u);
    EXPECT_EQ(name, "User7");
    name = "kept";
    EXPECT_EQ(content->getArpeggioContentName(7, 2, name), JobResult_NotAcceptable);
    EXPECT_EQ(name, "kept");
}

TEST_F(JobsContent, WaveformNamesByBank) {
    add(cs::ContType_Waveform, 2, "UserWave");
    std::string name;
    EXPECT_EQ(content->getWaveformContentName(1, 0, name), 1u);
    EXPECT_EQ(name, "Saw");
    EXPECT_EQ(content->getWaveformContentName(2, 1, name), 1u);
    EXPECT_EQ(name, "UserWave");
    // Taken after the successful lookups. The unchanged count below proves that the bank is
    // checked before any request goes to the server.
    std::size_t asked = server->requests();
    name = "kept";
    EXPECT_EQ(content->getWaveformContentName(1, 2, name), JobResult_NotAcceptable);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(server->requests(), asked);
}

TEST_F(JobsContent, AVoiceThatDoesNotExistStillHasAName) {
    std::string name;
    EXPECT_EQ(content->getVoiceContentName(0x3F0100, name), 1u);
    EXPECT_EQ(name, "Grand");
    // Nothing was added under 0x3F8081, yet the caller gets success and some text. The test leaves
    // the text itself open.
    EXPECT_EQ(content->getVoiceContentName(0x3F8081, name), 1u); // the server's 27
    EXPECT_FALSE(name.empty());
}

TEST_F(JobsContent, TemplateNamesComeFromTheLiveMultiWhenNoneIsGiven) {
    // The script answers the rewrite request with success without passing it to the real server.
    // The request is still recorded, which the count below relies on.
    server->script(ContSrv_tollan::EvtTyp_OverwriteConfig, {1});
    setName(multi().common.name, "Live Multi");
    // A null name means the name is taken from the live multi. A given name, as in the next call,
    // takes precedence over it.
    EXPECT_EQ(content->setTemplateName(2, nullptr), 1u);
    EXPECT_EQ(storedName(cs::ContType_Multi, 2), "Live Multi");
    EXPECT_EQ(content->setTemplateName(2, "Given"), 1u);
    EXPECT_EQ(storedName(cs::ContType_Multi, 2), "Given");
    // The configuration rewrite is asked for.
    EXPECT_EQ(server->requestsOf(ContSrv_tollan::EvtTyp_OverwriteConfig), 2u);
    // Number 200 has no multi content, so the rename fails with 2.
    EXPECT_EQ(content->setTemplateName(200, "Nowhere"), 2u);
}

TEST_F(JobsContent, VoiceNamesCarryTheLiveVoicesCategories) {
    server->script(ContSrv_tollan::EvtTyp_OverwriteConfig, {1});
    setName(voice(3).common.name, "Bright Pad");
    // These four bytes are two category pairs, each packed as main * 16 + sub: 2 * 16 + 3 = 35 and
    // 4 * 16 + 1 = 65. They become the prefix of the stored name.
    write(voiceCommon(3), 0, 2);
    write(voiceCommon(3), 1, 3);
    write(voiceCommon(3), 2, 4);
    write(voiceCommon(3), 3, 1);
    // Part 19 is part 3.
    EXPECT_EQ(content->setVoiceContentName(0x3F8181, 19, nullptr, 0, 0, 0, 0), 1u);
    EXPECT_EQ(storedName(cs::ContType_Voice, 0x3F8181), "35:65:Bright Pad");
    // With a given name the arguments count: 1 * 16 + 2 = 18. A pair of 0xFFFFFFFF means no second
    // category, and its prefix is left out.
    EXPECT_EQ(content->setVoiceContentName(0x3F8182, 0, "Given", 1, 2, 0xFFFFFFFFu, 0xFFFFFFFFu), 1u);
    EXPECT_EQ(storedName(cs::ContType_Voice, 0x3F8182), "18:Given");
}

TEST_F(JobsContent, PerformanceNamesCarryTheLiveMultisCategory) {
    server->script(ContSrv_tollan::EvtTyp_OverwriteConfig, {1});
    setName(multi().common.name, "Perf");
    // Performances carry one category with the same packing: 5 * 16 + 2 = 82.
    write(multi().common.param8, 0, 5);
    write(multi().common.param8, 1, 2);
    EXPECT_EQ(content->setPerformanceContentName(1, nullptr, 0, 0), 1u);
    std::string name;
    ASSERT_EQ(work->getContentName(cs::ContType_Performance, 1, name), 1u);
    EXPECT_EQ(name, "82:Perf");
}

// ---- mixing voices -------------------------------------------------------------------------------

TEST_F(JobsContent, MixingVoiceCopyResultsAndTheFullStoreNotice) {
    struct Row {
        // The word the server answers with. The result field holds what the job tools make of it
        // for their caller.
        UINT32 server;
        UINT32 result;
        std::size_t notices;
    };
    // 1 and 15 pass through unchanged. 33 becomes 32 and also raises the notice of a full store,
    // while 45 becomes 29 without a notice.
    for (Row row : {Row{1, 1, 0}, Row{15, 15, 0}, Row{33, 32, 1}, Row{45, 29, 0}}) {
        bridge.notices.clear();
        server->script(ContSrv_tollan::EvtTyp_CopyContent, {row.server});
        EXPECT_EQ(content->copyMixingVoice(cs::ContType_Multi, 1, 2, cs::ContType_Multi, 3, 4), row.result)
            << row.server;
        // Fatal on a mismatch, so that the access to the first notice below can't run on an empty
        // list.
        ASSERT_EQ(bridge.notices.size(), row.notices) << row.server;
        if (row.notices) {
            EXPECT_EQ(bridge.notices[0], SendMessageTools::Notice_MixingVoiceFull);
        }
    }
    // A multi number without content is refused by the work area itself.
    std::size_t asked = server->requestsOf(ContSrv_tollan::EvtTyp_CopyContent);
    // The script from the last row is still in force and would lead to 29. Getting 15 with an
    // unchanged request count shows that the copy never reached the server.
    EXPECT_EQ(content->copyMixingVoice(cs::ContType_Multi, 200, 2, cs::ContType_Multi, 3, 4), 15u);
    EXPECT_EQ(server->requestsOf(ContSrv_tollan::EvtTyp_CopyContent), asked);
}

TEST_F(JobsContent, CopyingAllPartsOfAnEmptyStoreCopiesNothing) {
    // With no mixing voice in the source multi there is nothing to do, which counts as success and
    // not as a missing content.
    EXPECT_EQ(content->copyMixingVoiceAll(cs::ContType_Multi, 1, cs::ContType_Multi, 3), 1u);
    EXPECT_EQ(server->requestsOf(ContSrv_tollan::EvtTyp_CopyContent), 0u);
}

TEST_F(JobsContent, RemovingAMixingVoice) {
    EXPECT_EQ(content->removeMixingVoice(cs::ContType_Multi, 1, 2), 15u); // nothing there
    // A mixing voice has the number 0x3F8080 + multi * 256 + part, so multi 1, part 2 is 0x3F8182.
    // It must exist, or the removal ends with 15 as above and the script is not used.
    add(cs::ContType_Voice, 0x3F8182, "Part3");
    server->script(ContSrv_tollan::EvtTyp_RemoveContent, {45});
    EXPECT_EQ(content->removeMixingVoice(cs::ContType_Multi, 1, 2), 29u);
    server->script(ContSrv_tollan::EvtTyp_RemoveContent, {1});
    EXPECT_EQ(content->removeMixingVoice(cs::ContType_Multi, 1, 2), 1u);
}

TEST_F(JobsContent, TheStoreIsFullAtItsLimit) {
    EXPECT_EQ(content->checkMixingVoiceStoreSpace(true), 1u);
    // 16 multis with 16 parts fill the store with 256 voices, numbered from 0x3F8080 to 0x3F8F8F.
    for (UINT32 m = 0; m < 16; ++m)
        for (UINT32 p = 0; p < 16; ++p) add(cs::ContType_Voice, 0x3F8080 + m * 256 + p, "V");
    // The argument decides whether a full store is also announced to the user. The result is the
    // same either way.
    EXPECT_EQ(content->checkMixingVoiceStoreSpace(false), JobResult_MixingVoiceFull);
    EXPECT_TRUE(bridge.notices.empty());
    EXPECT_EQ(content->checkMixingVoiceStoreSpace(true), JobResult_MixingVoiceFull);
    EXPECT_EQ(bridge.notices, (std::vector<unsigned short>{SendMessageTools::Notice_MixingVoiceFull}));
}

TEST_F(JobsContent, PresenceOfAMixVoiceAndTheSmallRequests) {
    add(cs::ContType_Voice, 0x3F8183, "Part4");
    EXPECT_EQ(content->checkPresenceOfMixVoiceContent(0x3F8183), 1u);
    // A missing mixing voice is reported as 29, the same code that the server's 45 is turned into
    // elsewhere.
    EXPECT_EQ(content->checkPresenceOfMixVoiceContent(0x3F8184), 29u);

    // The server answers 15, yet the call returns 1. The request is sent, but its answer doesn't
    // affect the result.
    server->script(ContSrv_tollan::EvtTyp_SetCurrentMultiNumber, {15});
    EXPECT_EQ(content->setCurrentMultiNumber(3), 1u);
    EXPECT_EQ(server->requestsOf(ContSrv_tollan::EvtTyp_SetCurrentMultiNumber), 1u);
    EXPECT_EQ(content->checkCopyVoiceInMultiStore(), 1u);

    UINT32 number = 7;
    server->script(ContSrv_tollan::EvtTyp_RequestLastSampleVoice, {0x3FC205});
    EXPECT_EQ(content->getLastSampleVoiceNumber(number), 1u);
    EXPECT_EQ(number, 0x3FC205u);
    // All bits set in the answer means that there is no such voice, which the caller sees as 2 and
    // not as a content number.
    server->script(ContSrv_tollan::EvtTyp_RequestLastSampleVoice, {0xFFFFFFFFu});
    EXPECT_EQ(content->getLastSampleVoiceNumber(number), 2u);
    // An empty reply is treated the same way, so a missing word is not taken for voice 0.
    server->script(ContSrv_tollan::EvtTyp_RequestLastSampleVoice, {});
    EXPECT_EQ(content->getLastSampleVoiceNumber(number), 2u);
}

TEST_F(JobsContent, WithoutAWorkAreaEveryContentOperationRefuses) {
    std::string name;
    // This is the inherited tools object, which has no work area. The refusal code differs by
    // operation: 2 for names, 29 for mixing voices, null for files.
    EXPECT_EQ(tools.getVoiceContentName(1, name), 2u);
    EXPECT_EQ(tools.copyMixingVoice(cs::ContType_Multi, 1, 2, cs::ContType_Multi, 3, 4), 29u);
    EXPECT_EQ(tools.checkMixingVoiceStoreSpace(true), 29u);
    EXPECT_EQ(tools.openContentDataFile(cs::ContType_Voice, 1, cs::OpenMode_Read), nullptr);
    // The space check above was asked to announce, but being refused for lack of a work area is
    // not a full store, so no notice appears.
    EXPECT_TRUE(bridge.notices.empty());
}

} // namespace
