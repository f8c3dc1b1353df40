/*
 * Drives the content server through its event port while project containers and wave memory are
 * replaced by scripted ones. A test fills in the scripts, the gate and the failure settings, then
 * sends a request with ask(), which returns the words of the reply. The server obtains its
 * containers from createProjectFile, and these note each extraction or save in the shared
 * ContainerLog and hand loaded entries back to the server. Progress arrives at the recording
 * client port, where loadEvents picks out one job. Settings must be made before the request that
 * uses them, because the job may read them on another thread without a lock.
 */
#pragma once
// A content server with scripted containers and wave memory, on a real event-port
// manager with folders under a temporary folder.
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/server/Server.h"
#include "contents/server/ServerProject.h"

#include "../../interface/tests/ContentTestSupport.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace projecttest {

using namespace ContSrv_tollan;
using contenttest::RecordingPort;
using contenttest::TempDir;
using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

// What the scripted containers did, shared with the test.
struct ContainerLog {
    // Guards extracted and saved only. The gate, failSaveOfType and userVoiceInPerformance are
    // read without it.
    std::mutex mutex;
    std::vector<std::string> extracted;                          // "type:number"
    std::vector<std::pair<UINT32, std::vector<_ContentInfo>>> saved; // per saveContentData call
    // Shared, since every extraction of a job waits on the same gate; once it is released, later
    // waits return at once.
    std::shared_future<void> gate;                               // extraction waits on it when valid
    UINT32 failSaveOfType = 0;
    bool userVoiceInPerformance = false;
    // Atomic because extractPerformance counts outside the mutex.
    std::atomic<UINT32> userVoiceQuestions{0};
    void note(std::string text) {
        std::lock_guard lock(mutex);
        extracted.push_back(std::move(text));
    }
    // Returns a copy made under the lock, so a test can look while a job is still adding notes.
    std::vector<std::string> extractedNow() {
        std::lock_guard lock(mutex);
        return extracted;
    }
};

// Its entries live in chunkMap_, filled by add(). Extraction reads no file: it notes the entry and
// passes it to the server's setEntryInformation.
class ScriptedProject : public ProjectFile {
public:
    ScriptedProject(char const* path, UINT32 mode, Server* server, UINT32 jobId, ContainerLog& log)
        : ProjectFile(path, mode, server, jobId, ignored_), log_(log), mode_(mode) {}
    ~ScriptedProject() override {
        // A container being written tells its end itself, or stops when cancelled.
        if (mode_ != OpenMode_Write || !server_) return;
        // Runs before the end is sent, so the file it makes already exists when the end event goes
        // out.
        if (onDestroyed) onDestroyed(path_);
        bool cancelled = server_->getCancelFlag(jobId_);
        server_->sendSaveProgress(progressPortIndex_, jobId_, cancelled ? ProgressValue_CancelEnd : ProgressValue_End,
                                  1, true);
    }
    std::function<void(std::string const&)> onDestroyed;
    std::string path_;
    // Appends one entry without checking for duplicates. Number 7 with wave sizes {100, 200} gives
    // the name "n7" and two wave infos of sizes 100 and 200.
    void add(_ContType type, UINT32 number, std::string fileName, std::vector<std::string> related = {},
             std::vector<UINT32> waveSizes = {}) {
        EntryElement e;
        e.contentNumber = number;
        e.contentName = "n" + std::to_string(number);
        e.fileName = std::move(fileName);
        e.relatedFiles = std::move(related);
        for (UINT32 s : waveSizes) {
            _WaveInfo w;
            w.size = s;
            e.waveInfos.push_back(w);
        }
        chunkMap_[type].entries.push_back(e);
    }
    _ContSrvResult saveContentData(_ContType type, std::vector<_ContentInfo> const& list) override {
        // Returns before the list is noted, so a refused type leaves no trace in saved.
        if (log_.failSaveOfType == type) return 44;
        std::lock_guard lock(log_.mutex);
        log_.saved.emplace_back(type, list);
        return 1;
    }
    _ContSrvResult extractDataFile(_ContType type, EntryElement& entry) override { return extract(type, entry); }
    _ContSrvResult extractSystem(EntryElement& entry) override { return extract(ContType_System, entry); }
    // As the container does: the server is asked only while the flag is clear.
    _ContSrvResult extractPerformance(EntryElement& entry) override {
        // With the flag clear at first, two performances count two questions if the log answers
        // false, but only one if it answers true, as the flag then stays set.
        if (!userVoiceInPerformance_) {
            ++log_.userVoiceQuestions;
            userVoiceInPerformance_ = log_.userVoiceInPerformance;
        }
        return extract(ContType_Performance, entry);
    }
    _ContSrvResult extractWave(EntryElement& waveform, EntryElement& image) override {
        // The image is noted by its first wave id, or 0 if it has none, and before the gate is
        // waited on. An id of 100 gives "19:100", followed by the waveform's own note. Only the
        // waveform is handed to the server.
        log_.note("19:" + std::to_string(image.waveInfos.empty() ? 0 : image.waveInfos[0].waveId));
        return extract(ContType_Waveform, waveform);
    }
    _ContSrvResult extractVoice(EntryElement& entry, std::map<UINT32, UINT32> const&) override {
        return extract(ContType_Voice, entry);
    }

private:
    // The note is made before the server is asked, so an entry the server refuses is still listed.
    // Type 6 with number 0 gives "6:0". The server's answer becomes the result of the extraction.
    _ContSrvResult extract(_ContType type, EntryElement& entry) {
        if (log_.gate.valid()) log_.gate.wait();
        log_.note(std::to_string(type) + ":" + std::to_string(entry.contentNumber));
        return server_->setEntryInformation(type, entry);
    }
    _ContSrvResult ignored_ = 1;
    ContainerLog& log_;
    UINT32 mode_;
};

class ProjectServer : public Server {
public:
    // Only the room for performances can be chosen; the other capacities are fixed and small.
    ProjectServer(EvtSrv_tollan::EventPortManager* manager, std::string const& presetRoot,
                  std::string const& userRoot, UINT32 performances = 4)
        : Server(manager, 4, 2, performances, 4, 4, 2, 2, presetRoot.c_str(), userRoot.c_str(), true) {}
    // The thread has to stop here and not in the base destructor, because by then the log, the
    // scripts and the overrides its jobs use are gone.
    ~ProjectServer() override { stopSaveLoadThread(); }

    // Projects by path: what each container holds.
    std::map<std::string, std::function<void(ScriptedProject&)>> projects;
    ContainerLog log;
    std::vector<std::string> containersMade;
    std::function<void(std::string const&)> onDestroyed;

    // A name of no project kind gives null and leaves result untouched. Otherwise the container is
    // made whether or not a script exists for the path; without one it is empty.
    std::unique_ptr<ProjectFile> createProjectFile(char const* path, UINT32 mode, UINT32 jobId,
                                                   _ContSrvResult& result) override {
        if (!isProjectFileName(path)) return nullptr;
        containersMade.push_back(path);
        auto project = std::make_unique<ScriptedProject>(path, mode, this, jobId, log);
        project->path_ = path;
        // Copied at this moment, so a hook set on the server later reaches only containers made
        // after it.
        project->onDestroyed = onDestroyed;
        auto it = projects.find(path);
        if (it != projects.end()) it->second(*project);
        result = 1;
        return project;
    }

    // Wave memory.
    UINT32 dimm = 0;
    UINT32 unused = 0;
    UINT32 idsLeft = 1000; // ids handed out before the memory runs dry
    std::vector<std::pair<UINT32, UINT32>> reserved; // id, size
    std::vector<UINT32> released;
    UINT32 getDimmSize() override { return dimm; }
    UINT32 getUnusedDimmSize() override { return unused; }
    // Ids count up from 100 by the number of reservations so far: the first is 100, the next 101.
    // When idsLeft is 0 the answer is WaveId_Void and nothing is recorded.
    UINT32 getWaveId(UINT32 size) override {
        if (idsLeft == 0) return WaveId_Void;
        --idsLeft;
        UINT32 id = 100 + static_cast<UINT32>(reserved.size());
        reserved.emplace_back(id, size);
        return id;
    }
    // Derived from the id so that a test can predict it: id 100 gives 0x64000.
    UINT32 getWaveAddress(UINT32 id) override { return id * 0x1000; }
    // Only recorded. A released id is neither handed out again nor added back to idsLeft.
    void releaseWaveId(UINT32 id) override { released.push_back(id); }

    std::vector<std::vector<UINT32>> waveLoads;
    _ContSrvResult waveLoadResult = 1;
    _ContSrvResult loadWaveImage(UINT32 port, GenericWaveFile& file, UINT32 first, UINT32 second, UINT32 waveform,
                                 UINT32 a, UINT32 b) override {
        // Columns are port, first, second, waveform, a and b, in the order of the parameters.
        waveLoads.push_back({port, first, second, waveform, a, b});
        // The end event goes out before the return and carries the same result: 1 ends normally,
        // anything else is sent as an error end.
        sendLoadProgress(port, file.getJobNumber(), waveLoadResult == 1 ? ProgressValue_End : ProgressValue_ErrorEnd,
                         waveLoadResult, ContentNumber_Void, true);
        return waveLoadResult;
    }
    using Server::load;
};

class ProjectFixture : public ::testing::Test {
protected:
    // The server is made before the client, whose connect names the server's port. The client's
    // index can be asked for only once it is connected.
    void SetUp() override {
        server = std::make_unique<ProjectServer>(manager.get(), dir / "preset", dir / "user");
        client = std::make_unique<RecordingPort>(manager.get());
        ASSERT_EQ(client->connect("Port_ContentsService", "Port_Client"), 1u);
        clientIndex = static_cast<UINT32>(server->getClientPortIndex("Port_Client"));
    }
    void TearDown() override {
        // Stopped first, so that no job is still sending progress when the client port is
        // destroyed. The check matters because gtest runs TearDown even after a failed SetUp.
        if (server) server->stopSaveLoadThread();
        client.reset();
        server.reset();
    }
    // A new server on the same folders, with room for `performances`.
    void restart(UINT32 performances) {
        // The new pair uses the same port names on the same manager, so the old one is destroyed
        // first. Files in the temporary folder remain.
        TearDown();
        server = std::make_unique<ProjectServer>(manager.get(), dir / "preset", dir / "user", performances);
        client = std::make_unique<RecordingPort>(manager.get());
        // A failure here leaves only restart(); the calling test goes on.
        ASSERT_EQ(client->connect("Port_ContentsService", "Port_Client"), 1u);
        clientIndex = static_cast<UINT32>(server->getClientPortIndex("Port_Client"));
    }

    // The implicit constructors let one braced list mix words and text. A zero has to be written
    // 0u, since a plain 0 converts equally well to UINT32 and to char const*.
    struct Field {
        bool text;
        UINT32 word;
        std::string string;
        Field(UINT32 w) : text(false), word(w) {}
        Field(char const* s) : text(true), word(0), string(s) {}
        Field(std::string s) : text(true), word(0), string(std::move(s)) {}
    };
    // The reply's 32-bit words to a request sent as a delivering thread does.
    std::vector<UINT32> ask(UINT32 event, std::vector<Field> const& fields, bool wantReply = true) {
        // Fields are encoded in list order with no count or type marks, so the list must match
        // what the event expects.
        MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
        for (auto const& f : fields) {
            if (f.text)
                Convertor::encode(payload, f.string);
            else
                Convertor::encode(payload, f.word);
        }
        MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
        UINT32 r = 0;
        {
            // The manager is locked for the send alone. The block ends before the reply is
            // decoded, so other threads can use the manager again.
            std::lock_guard<EvtSrv_tollan::EventPortManager> lock(*manager);
            r = client->sendServerPort(event, &payload, wantReply ? &reply : nullptr);
        }
        // This is the result of the delivery. The server's own answer is the first word of the
        // reply.
        EXPECT_EQ(r, 1u);
        std::vector<UINT32> words;
        // The list is empty here, so callers that want no reply must not index it.
        if (!wantReply) return words;
        reply.rewind();
        // Takes whole 32-bit words and ignores a shorter rest: an open reply of 8 bytes gives the
        // result and the id.
        while (reply.getRestSize() >= 4) {
            UINT32 w = 0;
            Convertor::decode(reply, w);
            words.push_back(w);
        }
        return words;
    }
    std::string contents() const { return dir / "user/contents"; }
    // Waits for the end event of a load job and gives every progress event of it.
    std::vector<std::vector<UINT32>> loadEvents(UINT32 jobId) {
        // Any value from ProgressValue_End upwards counts as an end, not just the successful one.
        auto done = [&] {
            for (auto const& r : client->ofEvent(EvtTyp_ProgressLoad))
                if (r.words.size() == 4 && r.words[0] == jobId && r.words[1] >= ProgressValue_End) return true;
            return false;
        };
        auto const deadline = std::chrono::steady_clock::now() + test_deadline::kMustCome;
        // Waits in 5 ms slices because the end may arrive between done() and the count. The wait
        // would then be for one event more, which might never come; the short limit leads back to
        // done().
        while (!done() && std::chrono::steady_clock::now() < deadline)
            client->waitFor(EvtTyp_ProgressLoad, client->ofEvent(EvtTyp_ProgressLoad).size() + 1,
                            std::chrono::milliseconds(5));
        // After a timeout this holds whatever has arrived, perhaps nothing, so callers check the
        // last event themselves.
        std::vector<std::vector<UINT32>> out;
        for (auto const& r : client->ofEvent(EvtTyp_ProgressLoad))
            if (r.words.size() == 4 && r.words[0] == jobId) out.push_back(r.words);
        return out;
    }

    // Members are destroyed in reverse order, so the manager outlives the server and client that
    // use it, and the folder goes last.
    TempDir dir;
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = contenttest::makeManager();
    std::unique_ptr<ProjectServer> server;
    std::unique_ptr<RecordingPort> client;
    UINT32 clientIndex = 0;
};

} // namespace projecttest
