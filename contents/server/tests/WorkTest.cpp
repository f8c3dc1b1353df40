// The work area against a real content server in the same process, over folders in a
// temporary folder. The server can script its answer to chosen requests and records
// every request it receives, so that payloads and return rules can be pinned while
// the other requests reach the real handlers.
#include "contents/server/Work.h"
#include "contents/files/Configuration.h"
#include "contents/files/File.h"
#include "contents/server/Server.h"
#include "contents/server/WaveformFile.h"
#include "services/events/Convertor.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"

#include "contents/interface/tests/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace ContSrv_tollan;
using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::EventPortManager;
using EvtSrv_tollan::MemoryHolder;

namespace {

using contenttest::makeManager;
using contenttest::TempDir;

// Parent folders are made first, because an output stream does not create them. Only the size of
// the content matters: the tests use such files to fill a folder beyond its capacity, or to tell
// two files apart by their length.
void workWriteDiskFile(std::string const& path, std::size_t bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << std::string(bytes, 'x');
}

struct PresetRecord {
    UINT32 number;
    char const* name;
    char const* file;
    UINT32 favorite;
};

// A configuration file in the content file layer.
void writeConfiguration(std::string const& path, std::vector<PresetRecord> const& records) {
    ContentInfoList list;
    for (auto const& r : records) {
        _ContentInfo info;
        info.contentNumber = r.number;
        info.contentName = r.name;
        info.fileName = r.file;
        info.favoriteFlag = r.favorite;
        list.push_back(info);
    }
    // The records travel through the list pointer given to the constructor, and setContentInfo
    // gets null in place of another list. The list is declared before the file object, so it is
    // destroyed after it and the pointer stays valid throughout.
    Configuration_tollan file(path.c_str(), OpenMode_Write, &list);
    file.setContentInfo(nullptr);
}

// One request as it arrived. bytes is the exact payload, and words is the same data read as whole
// 32-bit values, so a text inside the payload shows up in words as well. A 28-byte payload gives 7
// words; a rest shorter than four bytes would be found in bytes alone.
struct WorkRequest {
    UINT32 event;
    std::vector<UINT32> words;
    std::vector<UINT8> bytes;
    bool wantsReply;
};

// A real server that records every request and answers scripted ones itself.
class ScriptedServer : public Server {
public:
    // The counts set limits that the tests probe: 127 is the last multi, 2 the last waveform,
    // eight arpeggios and four performances are listed, and pattern 4 and song 4 do not exist.
    // Changing a number here moves those expectations.
    ScriptedServer(EventPortManager* manager, std::string const& presetRoot, std::string const& userRoot)
        : Server(manager, 128, 2, 4, 3, 8, 4, 4, presetRoot.c_str(), userRoot.c_str(), true) {}
    // The thread is stopped while mutex_, scripts_ and requests_ still exist. When the base
    // destructor runs, these members and the overrides of this class are already gone.
    ~ScriptedServer() override { stopSaveLoadThread(); }

    // A request is recorded first and only then either answered from a script or passed to the
    // real handler, so the log holds both kinds in their order of arrival. Tests that expect
    // "nothing sent" rely on this.
    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event, MemoryHolder* payload,
                                           MemoryHolder* reply) override {
        WorkRequest r{event, {}, {}, reply != nullptr};
        if (payload) {
            r.bytes.assign(payload->getPointer(), payload->getPointer() + payload->getSize());
            // Steps over complete words only, and memcpy reads them without asking anything of the
            // buffer's alignment.
            for (std::size_t at = 0; at + 4 <= r.bytes.size(); at += 4) {
                UINT32 w;
                std::memcpy(&w, r.bytes.data() + at, 4);
                r.words.push_back(w);
            }
        }
        std::vector<UINT32> answer;
        bool scripted = false;
        {
            // The lock covers the log and the script lookup, not the real handler below. A handler
            // may notify the work area, which may send another request on the same thread, and
            // this mutex cannot be locked twice by one thread.
            std::lock_guard lock(mutex_);
            requests_.push_back(r);
            if (auto it = scripts_.find(event); it != scripts_.end()) {
                scripted = true;
                answer = it->second;
            }
        }
        if (!scripted) return Server::receiveMain(source, event, payload, reply);
        if (reply) {
            // An empty script leaves an empty reply, which is how tests produce a reply cut short.
            // The 1 returned afterwards says that the event was handled; the result of the request
            // is the first word of the answer.
            reply->clear();
            for (UINT32 w : answer)
                Convertor::encode(*reply, w);
        }
        return 1;
    }

    // Counts the call and answers success itself, so that a test never restarts a driver.
    _ContSrvResult restartUsbDriver() override {
        ++usbRestarts;
        return 1;
    }

    // A script replaces the earlier one for its event and stays in force for later requests;
    // answers are not queued. To change an answer within a test, script the event again, as the
    // removal tests do with 45 and then 1.
    void script(UINT32 event, std::vector<UINT32> words) {
        std::lock_guard lock(mutex_);
        scripts_[event] = std::move(words);
    }
    // Gives a copy taken under the lock, so the caller can walk through it while new requests
    // arrive.
    std::vector<WorkRequest> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<WorkRequest> requestsOf(UINT32 event) {
        std::vector<WorkRequest> out;
        for (auto& r : requests())
            if (r.event == event) out.push_back(r);
        return out;
    }
    // Clears the log but keeps the scripts, so a test can count from zero again without scripting
    // its events anew.
    void forget() {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }

    std::atomic<int> usbRestarts{0};

private:
    std::mutex mutex_;
    std::map<UINT32, std::vector<UINT32>> scripts_;
    std::vector<WorkRequest> requests_;
};

// One hook call in a comparable form. The numbers are kept in the order of the parameters with the
// path taken out: loadPatternFromSmf(5, 43, "/x/p.mid", 9, 10) becomes the values 5, 43, 9, 10 and
// the path.
struct Call {
    std::string hook;
    std::vector<UINT32> values;
    std::string path;
    bool operator==(Call const& o) const { return hook == o.hook && values == o.values && path == o.path; }
};

// The test library finds this operator through the namespace of Call and uses it to print failed
// comparisons in readable form, for example loadSongFromSmf(3,41,7,/x/song.mid).
std::ostream& operator<<(std::ostream& os, Call const& c) {
    os << c.hook << "(";
    for (UINT32 v : c.values)
        os << v << ",";
    return os << c.path << ")";
}

// Writes down hook calls instead of acting on them. While the Work constructor runs, virtual calls
// still go to Work's own versions, so a hook called during construction does not appear in calls.
class RecordingWork : public Work {
public:
    using Work::Work;
    std::vector<Call> calls;

    void postCopyVoiceInMultiStore() override { calls.push_back({"postCopyVoiceInMultiStore", {}, ""}); }
    void postLoadSystem(char const* path, _LoadSystemType type) override {
        calls.push_back({"postLoadSystem", {type}, path});
    }
    void postLoadSongChain(char const* path) override { calls.push_back({"postLoadSongChain", {}, path}); }
    void postLoadSongPattern(_LoadSystemType type) override {
        calls.push_back({"postLoadSongPattern", {type}, ""});
    }
    void postLoadWaveform() override { calls.push_back({"postLoadWaveform", {}, ""}); }
    void postLoadArpeggio() override { calls.push_back({"postLoadArpeggio", {}, ""}); }
    void loadSongFromSmf(UINT32 port, UINT32 job, char const* path, UINT32 value) override {
        calls.push_back({"loadSongFromSmf", {port, job, value}, path});
    }
    void loadPatternFromSmf(UINT32 port, UINT32 job, char const* path, UINT32 a, UINT32 b) override {
        calls.push_back({"loadPatternFromSmf", {port, job, a, b}, path});
    }
    void saveSongToSmf(UINT32 port, UINT32 job, char const* path, UINT32 value) override {
        calls.push_back({"saveSongToSmf", {port, job, value}, path});
    }
    void savePatternToSmf(UINT32 port, UINT32 job, char const* path, UINT32 a, UINT32 b) override {
        calls.push_back({"savePatternToSmf", {port, job, a, b}, path});
    }
};

// Marks an id in the voice number map as an index into the preset voice table. An id below this
// bit belongs to a user voice, so both kinds can share one map.
constexpr UINT32 Flag = PresetVoiceIndexFlag;

class WorkTest : public ::testing::Test {
protected:
    // The order matters: the configuration files are written before the server is built over their
    // folders, and the work area comes last because it takes its model and its voice map from a
    // server that is already there.
    void SetUp() override {
        std::string contents = presetRoot + "/contents/";
        // 0x3F0805 lies among the user bank numbers that start at 0x3F0800. This overlap lets the
        // tests see which of the two entries wins in the voice number map.
        writeConfiguration(contents + "voice.cfg", {{0x3F0100, "Grand", "grand.vce", 0},
                                                    {0x3F0101, "Strings", "strings.vce", 1},
                                                    {0x3F0805, "Shadow", "shadow.vce", 0}});
        writeConfiguration(contents + "click_voice.cfg",
                           {{0xFF0000, "Click1", "click1.vce", 0}, {0xFF0001, "Click2", "click2.vce", 0}});
        // Arpeggio records are numbered from 1 while the other tables here start at 0, which fits
        // the way callers ask for preset arpeggios.
        writeConfiguration(
            contents + "arpeggio.cfg",
            {{1, "Arp1", "001-A.arp", 0}, {2, "Arp2", "002-A.arp", 0}, {3, "Arp3", "003-A.arp", 0}});
        writeConfiguration(contents + "song.cfg",
                           {{0, "Demo", "000-Demo.sng", 0}, {1, "Demo2", "001-Demo.sng", 0}});
        writeConfiguration(contents + "pattern.cfg", {{0, "Groove", "000-Groove.ptn", 0}});
        writeConfiguration(contents + "waveform.cfg",
                           {{0, "Sine", "0000-Sine.wfm", 0}, {1, "Saw", "0001-Saw.wfm", 0}});
        writeConfiguration(contents + "template.cfg", {{0, "Tpl", "000-Tpl.mlt", 0}});
        writeConfiguration(contents + "inittemplate.cfg", {{0, "Init", "000-Init.mlt", 0}});
        for (char const* sub : {"template", "voice", "waveform", "arpeggio", "pattern", "song", "backup"})
            std::filesystem::create_directories(workDir + sub);
        server = std::make_unique<ScriptedServer>(manager.get(), presetRoot, userRoot);
        // No user content yet (the folders hold no configuration).
        for (_ContType t : {ContType_Multi, ContType_Master, ContType_Performance, ContType_Arpeggio,
                            ContType_Pattern, ContType_Song})
            ASSERT_EQ(server->Interface::removeContent(t, ContentNumber_Void), 1u);
        work = std::make_unique<RecordingWork>(manager.get(), "Port_TestWork");
        // A null model means that the work area found no server. The fatal form stops here, since
        // later steps dereference the pointer.
        ASSERT_NE(work->getModel(), nullptr);
        // Drops whatever was requested while connecting, so that the tests count only their own
        // requests.
        server->forget();
    }
    // The work area is destroyed before the server it talks to. The manager used by both is an
    // earlier member and outlives them.
    void TearDown() override {
        work.reset();
        server.reset();
    }

    // A content entered on the server side, as a load would enter it.
    UINT32 add(_ContType type, UINT32 number, std::string name = "Name",
               std::vector<std::string> related = {}) {
        _ContentInfo info;
        info.contentNumber = number;
        info.contentName = std::move(name);
        info.relatedFiles = std::move(related);
        _ContSrvResult r = 0;
        // The id and the result come back separately: the id is the content's place on the server
        // side, while the number is what callers ask for. For a voice, the server's notice also
        // enters the pair in the work area's map, so tests can use the number right after add
        // returns.
        UINT32 id = server->addContentInformation(type, info, r);
        EXPECT_EQ(r, 1u);
        return id;
    }
    // Looked up by the name the work area was created with in SetUp; the two strings have to stay
    // equal.
    UINT32 workPort() { return static_cast<UINT32>(server->getClientPortIndex("Port_TestWork")); }
    // Sends along the same route as the server's own notices. Tests look at the recorded calls on
    // the next line, so they depend on the delivery being finished when this returns.
    void notify(UINT32 event, MemoryHolder* payload) { server->sendClientPort(workPort(), event, payload); }

    // The members are built from top to bottom: the paths are derived from the temporary folder,
    // and the manager exists before SetUp builds the server and the work area on it. Destruction
    // runs the other way, so the folder goes last.
    TempDir dir;
    std::string presetRoot = dir / "preset";
    std::string userRoot = dir / "user";
    std::string workDir = userRoot + "/contents/current/";
    std::string presetDir = presetRoot + "/contents/";
    std::unique_ptr<EventPortManager> manager = makeManager();
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<RecordingWork> work;
};

// A work area whose server does not exist.
class UnconnectedWork : public ::testing::Test {
protected:
    // The manager has to be declared first, because the work area takes its pointer while being
    // constructed. No server is made on it, so requests cannot be delivered and there is no model.
    std::unique_ptr<EventPortManager> manager = makeManager();
    RecordingWork work{manager.get(), "Port_Lonely"};
};

} // namespace

// ---- construction and the voice number map ------------------------------------------------

TEST_F(WorkTest, ConstructionMapsPresetVoicesAndUserVoices) {
    EXPECT_EQ(work->getWorkDirectoryName(), workDir);
    EXPECT_EQ(work->getPresetDirectoryName(), presetDir);
    auto map = work->getVoiceNumberMap();
    // A preset entry maps to its index in the table with the flag set: "Grand" is record 0 and
    // "Strings" record 1.
    EXPECT_EQ(map.at(0x3F0100), 0u | Flag);
    EXPECT_EQ(map.at(0x3F0101), 1u | Flag);
    // A preset entry keeps its number although a user-bank slot has the same one.
    EXPECT_EQ(map.at(0x3F0805), 2u | Flag);
    auto const& slots = server->getPresetVoiceIds();
    // The first and last bank slots are compared with the server's own list, so the map must hold
    // the server's ids, not positions counted locally.
    EXPECT_EQ(map.at(0x3F0800), slots.at(0x3F0800));
    EXPECT_EQ(map.at(0x3F281F), slots.at(0x3F281F));
    auto user = work->getUserVoiceMap();
    EXPECT_EQ(user.size(), 416u);
    // For the shared number 0x3F0805 the two maps differ: the number map gives preset index 2 with
    // the flag, the user map still gives the server's slot id.
    EXPECT_EQ(user.at(0x3F0805), slots.at(0x3F0805));
}

TEST_F(WorkTest, VoiceIncreaseNeverReplacesAndFillsTheUserMapForBankNumbersOnly) {
    work->updateVoiceIncrease(7, 0x3F8080);
    // The number already has id 7, so the later id 9 is ignored. The void number is no key at all,
    // and the number outside the banks does not enter the user map.
    work->updateVoiceIncrease(9, 0x3F8080);
    work->updateVoiceIncrease(11, ContentNumber_Void);
    auto map = work->getVoiceNumberMap();
    EXPECT_EQ(map.at(0x3F8080), 7u);
    EXPECT_EQ(map.count(ContentNumber_Void), 0u);
    EXPECT_EQ(work->getUserVoiceMap().count(0x3F8080), 0u);

    // A bank number that is already filled keeps its id in the user map too; 4444 is dropped.
    auto before = work->getUserVoiceMap().at(0x3F0900);
    work->updateVoiceIncrease(4444, 0x3F0900);
    EXPECT_EQ(work->getUserVoiceMap().at(0x3F0900), before);
}

TEST_F(WorkTest, VoiceDecreaseErasesOnlyTheLowestNumberOfTheId) {
    work->updateVoiceIncrease(5000, 0x3F8100);
    // The same id now stands under two numbers, and the smaller one was entered last. That it is
    // the one erased shows that the order of numbers decides, not the order of entry.
    work->updateVoiceIncrease(5000, 0x3F8080);
    auto before = work->getVoiceNumberMap();
    // An id that no entry has must leave the map exactly as it was.
    work->updateVoiceDecrease(9999);
    EXPECT_EQ(work->getVoiceNumberMap(), before);
    work->updateVoiceDecrease(5000);
    auto map = work->getVoiceNumberMap();
    EXPECT_EQ(map.count(0x3F8080), 0u);
    EXPECT_EQ(map.at(0x3F8100), 5000u);
    EXPECT_EQ(map.size(), before.size() - 1);
}

TEST_F(WorkTest, EraseVoiceMapKeepsVoicesTheUserMapNamesAndPresetEntries) {
    work->updateVoiceIncrease(5000, 0x3F8080);
    // 0x3F0800 is named by the user map and so survives, while 0x3F8080 is not and goes.
    work->eraseVoiceMap(0x3F0800);
    work->eraseVoiceMap(0x3F8080);
    auto map = work->getVoiceNumberMap();
    EXPECT_EQ(map.count(0x3F0800), 1u);
    EXPECT_EQ(map.count(0x3F8080), 0u);

    work->updateVoiceIncrease(5001, 0x3F8181);
    work->updateVoiceIncrease(5002, 0x3FC001);
    work->eraseVoiceMap(ContentNumber_All);
    map = work->getVoiceNumberMap();
    EXPECT_EQ(map.count(0x3F8181), 0u);
    EXPECT_EQ(map.count(0x3FC001), 0u);
    EXPECT_EQ(map.at(0x3F0100), 0u | Flag);
    // Three presets and 416 slots share the number 0x3F0805, so the map has 3 + 416 - 1 = 418
    // entries.
    EXPECT_EQ(map.size(), 2u + 416u); // the presets (one shadows a slot) and every bank slot
}

TEST_F(WorkTest, AVoiceTheServerAddsOrRemovesReachesTheMap) {
    UINT32 id = add(ContType_Voice, 0x3F8080, "Mix");
    // Nothing is called on the work area here: the entry comes and goes through the notices the
    // server sends when it adds or removes a voice.
    EXPECT_EQ(work->getVoiceNumberMap().at(0x3F8080), id);
    ASSERT_EQ(server->Interface::removeContent(ContType_Voice, id), 1u);
    EXPECT_EQ(work->getVoiceNumberMap().count(0x3F8080), 0u);
}

TEST_F(WorkTest, MapsStaySoundWhileTheUpdateThreadChangesThem) {
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (UINT32 i = 0; i < 4000; ++i) {
            // Each round ends where it began. The new id enters under a number from 0x3F8000 on;
            // the bank number is already taken and keeps its entry. The decrease then removes the
            // id again, and the erase finds nothing left. This is why 0x3F8001 can be expected to
            // be absent at the end.
            work->updateVoiceIncrease(10000 + i, 0x3F8000 + (i % 512));
            work->updateVoiceIncrease(10000 + i, 0x3F0800 + (i % 128));
            work->updateVoiceDecrease(10000 + i);
            work->eraseVoiceMap(0x3F8000 + (i % 512));
        }
        stop = true;
    });
    UINT32 looked = 0;
    // The answers depend on timing and are not checked. The loop exists to read both maps while
    // they change; unprotected access would show up as a crash or in a thread checker.
    while (!stop) {
        UINT32 n = 0x3F8000 + (looked % 512);
        work->getContentId(ContType_Voice, n, nullptr);
        work->getUserVoiceMap();
        ++looked;
    }
    // The final count is taken after the join, when nothing changes the map any more.
    writer.join();
    EXPECT_EQ(work->getVoiceNumberMap().count(0x3F8001), 0u);
}

// ---- content resolution ----------------------------------------------------------------

TEST_F(WorkTest, ResolvesVoicesPresetVoicesAndClickVoices) {
    UINT32 id = add(ContType_Voice, 0x3F8080);
    PresetContentsTable* table = nullptr;
    UINT32 n = 0x3F8080;
    // The number is passed as a variable because getContentId may rewrite it, which is also why it
    // is set again before later calls. A user voice leaves the table pointer null.
    EXPECT_EQ(work->getContentId(ContType_Voice, n, &table), id);
    EXPECT_EQ(table, nullptr);

    n = 0x3F0101;
    EXPECT_EQ(work->getContentId(ContType_Voice, n, &table), 1u);
    EXPECT_EQ(table, &work->getModel()->presetVoices);
    n = 0x3F0101;
    // An index of 1 means nothing without its table and could be mistaken for a user id, so a
    // caller that passes no table pointer gets the void id for a preset.
    EXPECT_EQ(work->getContentId(ContType_Voice, n, nullptr), ModelPartId_Void);

    table = nullptr;
    n = 0xFF0001;
    EXPECT_EQ(work->getContentId(ContType_Voice, n, &table), 1u);
    EXPECT_EQ(table, &work->getModel()->clickVoices);
    n = 0xFF0001;
    EXPECT_EQ(work->getContentId(ContType_Voice, n, nullptr), ModelPartId_Void);
    // 0xFE0001 is near the click voices but belongs to no table, so neither an id nor a table
    // comes back.
    n = 0xFE0001;
    table = nullptr;
    EXPECT_EQ(work->getContentId(ContType_Voice, n, &table), ModelPartId_Void);
    EXPECT_EQ(table, nullptr);
    n = 0x3F8099;
    EXPECT_EQ(work->getContentId(ContType_Voice, n, &table), ModelPartId_Void);
    n = ContentNumber_Void;
    EXPECT_EQ(work->getContentId(ContType_Voice, n, &table), ModelPartId_Void);
}

TEST_F(WorkTest, AVoiceAliasIsRewrittenToTheCurrentMultisVoice) {
    ASSERT_EQ(server->Interface::setCurrentMultiNumber(2), 1u);
    UINT32 id = add(ContType_Voice, 0x3F8283);
    // The alias names a part without its multi: 0x3F3C03 is part 3. With multi 2 current it
    // becomes 0x3F8080 + 2 * 256 + 3 = 0x3F8283, and the caller's variable is changed to that
    // number.
    UINT32 n = 0x3F3C03;
    EXPECT_EQ(work->getContentId(ContType_Voice, n, nullptr), id);
    EXPECT_EQ(n, 0x3F8283u);
}

TEST_F(WorkTest, PresetArpeggiosCountFromOne) {
    PresetContentsTable* table = nullptr;
    // The number is turned into an index by taking one off, in the caller's variable as well: 1
    // gives id 0 and leaves n at 0. A caller must not pass the same variable twice expecting the
    // same arpeggio.
    UINT32 n = 1;
    EXPECT_EQ(work->getContentId(ContType_PresetArpeggio, n, &table), 0u);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(table, &work->getModel()->presetArpeggios);
    table = nullptr;
    // 0 has nothing below it, so it is refused and not lowered, which would wrap around to a huge
    // unsigned value.
    n = 0;
    EXPECT_EQ(work->getContentId(ContType_PresetArpeggio, n, &table), ModelPartId_Void);
    EXPECT_EQ(n, 0u);
    n = 4; // one past the three entries: rewritten all the same
    EXPECT_EQ(work->getContentId(ContType_PresetArpeggio, n, &table), ModelPartId_Void);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(table, nullptr);
    // Without a table pointer the request is refused before the rewriting, so n stays 2.
    n = 2;
    EXPECT_EQ(work->getContentId(ContType_PresetArpeggio, n, nullptr), ModelPartId_Void);
    EXPECT_EQ(n, 2u);
}

TEST_F(WorkTest, ResolvesPresetTablesAndUserTablesByIndex) {
    ContentsServiceModel* m = work->getModel();
    // In the rows below, a null table together with an id means user content. User numbers resolve
    // by range alone, so the empty multi 127 is accepted and 128 is not; waveform 0 is kept apart
    // and gives no id. Preset song multis share the table of the preset songs, and a system number
    // is ignored in favour of id 0.
    struct Row {
        _ContType type;
        UINT32 number;
        UINT32 id;
        PresetContentsTable* table;
    } const rows[] = {
        {ContType_PresetWaveform, 1, 1, &m->presetWaveforms},
        {ContType_PresetWaveform, 2, ModelPartId_Void, nullptr},
        {ContType_PresetSong, 1, 1, &m->presetSongs},
        {ContType_PresetSongMulti, 0, 0, &m->presetSongs},
        {ContType_PresetPattern, 0, 0, &m->presetPatterns},
        {ContType_PresetPattern, 1, ModelPartId_Void, nullptr},
        {ContType_PresetMulti, 0, 0, &m->presetMultiTemplates},
        {ContType_InitialMulti, 0, 0, &m->initialMultiTemplates},
        {ContType_Multi, 127, 127, nullptr},
        {ContType_Multi, 128, ModelPartId_Void, nullptr},
        {ContType_Waveform, 0, ModelPartId_Void, nullptr},
        {ContType_Waveform, 2, 2, nullptr},
        {ContType_Arpeggio, 7, 7, nullptr},
        {ContType_Song, 4, ModelPartId_Void, nullptr},
        {ContType_System, 55, 0, nullptr},
    };
    for (auto const& row : rows) {
        PresetContentsTable* table = nullptr;
        UINT32 n = row.number;
        EXPECT_EQ(work->getContentId(row.type, n, &table), row.id) << row.type << " " << row.number;
        EXPECT_EQ(table, row.table) << row.type << " " << row.number;
        EXPECT_EQ(n, row.number);
    }
    UINT32 n = 0;
    EXPECT_EQ(work->getContentId(ContType_PresetSong, n, nullptr), ModelPartId_Void);
}

// ---- notifications -------------------------------------------------------------------------

TEST_F(WorkTest, SongAndPatternFileNotificationsReachTheirHooks) {
    // Builds a payload in the layout of the file notices: leading words, then the path with its
    // length, then the remaining words. The order of encoding is the order in which the receiver
    // reads.
    auto send = [&](UINT32 event, std::vector<UINT32> const& head, std::string const& path,
                    std::vector<UINT32> const& tail) {
        MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
        for (UINT32 w : head)
            Convertor::encode(payload, w);
        Convertor::encode(payload, path);
        for (UINT32 w : tail)
            Convertor::encode(payload, w);
        notify(event, &payload);
    };
    work->calls.clear();
    // The song events end with a field that does not reach the hook: loadSongFromSmf gets 3, 41
    // and 7, and the void number is left out. The pattern events pass both of their last words on.
    send(EvtTyp_LoadSongFromSmf, {3, 41}, "/x/song.mid", {7, ContentNumber_Void});
    send(EvtTyp_SaveSongToSmf, {4, 42}, "/x/out.mid", {8, ContentNumber_Void});
    send(EvtTyp_LoadPatternFromSmf, {5, 43}, "/x/p.mid", {9, 10});
    send(EvtTyp_SavePatternToSmf, {6, 44}, "/x/q.mid", {11, 12});
    std::vector<Call> const expected = {
        {"loadSongFromSmf", {3, 41, 7}, "/x/song.mid"},
        {"saveSongToSmf", {4, 42, 8}, "/x/out.mid"},
        {"loadPatternFromSmf", {5, 43, 9, 10}, "/x/p.mid"},
        {"savePatternToSmf", {6, 44, 11, 12}, "/x/q.mid"},
    };
    EXPECT_EQ(work->calls, expected);
}

TEST_F(WorkTest, NotificationsCutShortCallNoHook) {
    struct Row {
        UINT32 event;
        std::vector<UINT32> words;
        bool withPath;
    } const rows[] = {
        {EvtTyp_LoadSongFromSmf, {3, 41}, true}, // value and the void field missing
        {EvtTyp_SaveSongToSmf, {3, 41}, true},   // the same
        {EvtTyp_LoadPatternFromSmf, {3, 41}, true},
        {EvtTyp_LoadSongFromSmf, {3}, false}, // the path's length missing
        {EvtTyp_UpdateContents, {}, false},
        {EvtTyp_PostLoadSystem, {}, false},
        {EvtTyp_PostLoadSongPattern, {}, false},
    };
    // An UpdateContents event reaches callbacks and not a hook, so a counter is needed to notice
    // it. The counter travels as the user pointer, since a lambda that is to become a plain
    // function pointer cannot capture it.
    int called = 0;
    work->registerCallbackFunction([](_ContType, void* user) { ++*static_cast<int*>(user); }, &called);
    work->calls.clear();
    for (auto const& row : rows) {
        MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
        for (UINT32 w : row.words)
            Convertor::encode(payload, w);
        if (row.withPath) Convertor::encode(payload, std::string("/x/a.mid"));
        // Calls receiveMain directly, without going through the server. The answer is 1 even for a
        // payload that is too short: it says the event was taken, and the absence of calls is what
        // proves the refusal.
        EXPECT_EQ(work->receiveMain("Port_ContentsService", row.event, &payload, nullptr), 1u) << row.event;
    }
    // A five-field song event missing only its void field is refused too.
    MemoryHolder four(EvtSrv_tollan::EventPayloadSizeDefault);
    Convertor::encode(four, UINT32{3});
    Convertor::encode(four, UINT32{41});
    Convertor::encode(four, std::string("/x/a.mid"));
    Convertor::encode(four, UINT32{7});
    EXPECT_EQ(work->receiveMain("Port_ContentsService", EvtTyp_LoadSongFromSmf, &four, nullptr), 1u);
    // A path longer than the payload.
    MemoryHolder longPath(EvtSrv_tollan::EventPayloadSizeDefault);
    Convertor::encode(longPath, UINT32{3});
    Convertor::encode(longPath, UINT32{41});
    // This length announces 4000 bytes and nothing follows it, so reading the path would run past
    // the end of the payload.
    Convertor::encode(longPath, UINT32{4000});
    EXPECT_EQ(work->receiveMain("Port_ContentsService", EvtTyp_SavePatternToSmf, &longPath, nullptr), 1u);
    EXPECT_EQ(work->receiveMain("Port_ContentsService", EvtTyp_UpdateContents, nullptr, nullptr), 1u);
    EXPECT_TRUE(work->calls.empty());
    EXPECT_EQ(called, 0);
}

TEST_F(WorkTest, NotificationsInTheOtherByteOrderAreReversed) {
    // The holder is marked as reversed and the words are swapped before encoding, so 0x01020304 is
    // stored the way a sender of the other byte order would store it and must arrive as
    // 0x01020304.
    MemoryHolder payload(EvtSrv_tollan::MemoryEndianReversed, EvtSrv_tollan::EventPayloadSizeDefault);
    for (UINT32 w : {0x01020304u, 0x0A0B0C0Du})
        Convertor::encode(payload, __builtin_bswap32(w));
    // The text is written in two steps because only its length is a number: the length is swapped,
    // while the four characters are copied as they are. Swapping them too would garble the path.
    Convertor::encodeBase<UINT32>(payload, __builtin_bswap32(4u));
    std::memcpy(payload.getCurrentPointer(4), "a.md", 4);
    for (UINT32 w : {5u, 6u})
        Convertor::encode(payload, __builtin_bswap32(w));
    work->calls.clear();
    EXPECT_EQ(work->receiveMain("Port_ContentsService", EvtTyp_LoadPatternFromSmf, &payload, nullptr), 1u);
    ASSERT_EQ(work->calls.size(), 1u);
    EXPECT_EQ(work->calls[0], (Call{"loadPatternFromSmf", {0x01020304u, 0x0A0B0C0Du, 5, 6}, "a.md"}));
}

TEST_F(WorkTest, PostLoadNotificationsReachTheirHooks) {
    work->calls.clear();
    // Returns an owning pointer so that the payload lives until the end of the statement that
    // sends it, which is after notify has returned.
    auto words = [](std::vector<UINT32> const& ws) {
        auto h = std::make_unique<MemoryHolder>(EvtSrv_tollan::EventPayloadSizeDefault);
        for (UINT32 w : ws)
            Convertor::encode(*h, w);
        return h;
    };
    notify(EvtTyp_PostLoadSystem, words({2}).get());
    notify(EvtTyp_PostLoadSongChain, nullptr);
    notify(EvtTyp_PostLoadSongPattern, words({3}).get());
    notify(EvtTyp_PostLoadWaveform, nullptr);
    notify(EvtTyp_PostLoadArpeggio, nullptr);
    notify(EvtTyp_CheckCopyVoiceInMultiStore, nullptr);
    // This notice and number 81 have no entry in the expected list: they must be accepted without
    // calling a hook.
    notify(EvtTyp_FinishReflectNetwork, words({1}).get());
    notify(81, words({1}).get());
    std::vector<Call> const expected = {
        {"postLoadSystem", {2}, workDir + "system.sys"},
        {"postLoadSongChain", {}, workDir + "songchain.sch"},
        {"postLoadSongPattern", {3}, ""},
        {"postLoadWaveform", {}, ""},
        {"postLoadArpeggio", {}, ""},
        {"postCopyVoiceInMultiStore", {}, ""},
    };
    EXPECT_EQ(work->calls, expected);
    EXPECT_EQ(work->receiveMain("Port_ContentsService", 67, nullptr, nullptr), 1u);
    EXPECT_EQ(work->receiveMain("Port_ContentsService", 81, nullptr, nullptr), 1u);
}

namespace {
struct CallbackLog {
    std::vector<std::pair<int, UINT32>> calls;
};
// Its address serves two purposes: noteCallback finds the log through it, and deregistering looks
// for it. The name tells apart the tags that share one log.
struct Tag {
    CallbackLog* log;
    int name;
};
void noteCallback(_ContType type, void* user) {
    auto* tag = static_cast<Tag*>(user);
    tag->log->calls.emplace_back(tag->name, type);
}
} // namespace

TEST_F(WorkTest, UpdateContentsCallsEveryCallbackInRegistrationOrder) {
    auto update = [&](UINT32 type) {
        MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
        Convertor::encode(payload, type);
        notify(EvtTyp_UpdateContents, &payload);
    };
    update(4); // nothing registered: nothing happens
    CallbackLog log;
    Tag a{&log, 1}, b{&log, 2}, never{&log, 3};
    work->registerCallbackFunction(&noteCallback, &a);
    work->registerCallbackFunction(&noteCallback, &b);
    // The same pair is registered a second time and is then called twice, giving the order 1, 2,
    // 1.
    work->registerCallbackFunction(&noteCallback, &a);
    // A tag that was never registered removes nothing.
    work->deregisterCallbackFunction(&never);
    update(6);
    EXPECT_EQ(log.calls, (std::vector<std::pair<int, UINT32>>{{1, 6}, {2, 6}, {1, 6}}));
    log.calls.clear();
    // One call takes out both registrations of this tag, so only the second one is left to answer
    // the next update.
    work->deregisterCallbackFunction(&a);
    update(8);
    EXPECT_EQ(log.calls, (std::vector<std::pair<int, UINT32>>{{2, 8}}));
}

// ---- plain requests -----------------------------------------------------------------------

TEST_F(WorkTest, PlainRequestsWriteTheirPayloads) {
    // The single word 1 is a complete answer for requests that expect just a result. For
    // getContentsSize and getKeybankList it lacks the further fields, and their rows therefore
    // expect a reply cut short although the request itself went out correctly.
    for (UINT32 e : {44u, 43u, 49u, 57u, 48u})
        server->script(e, {1});
    // One request as a closure together with what the server must see: the event, the payload
    // words and whether a reply was wanted. A call without a result returns 1 from its closure so
    // that it fits the same table.
    struct Row {
        char const* name;
        std::function<UINT32()> call;
        UINT32 event;
        std::vector<UINT32> words;
        bool wantsReply;
        UINT32 answer;
    };
    UINT32 size = 0, capacity = 0;
    std::vector<_KeybankListElement> banks;
    std::vector<Row> const rows = {
        {"finishSmfLoad",
         [&] {
             work->finishSmfLoad(5, 6, 1);
             return 1u;
         },
         52,
         {5, 6, 1},
         false,
         1},
        {"finishSmfSave",
         [&] {
             work->finishSmfSave(7, 8, 35);
             return 1u;
         },
         51,
         {7, 8, 35},
         false,
         1},
        {"requestOverWriteConfig",
         [&] { return work->requestOverWriteConfig(ContType_Voice); },
         46,
         {4},
         false,
         1},
        {"destroyUndoContent", [&] { return work->destroyUndoContent(ContType_Pattern); }, 45, {7}, false, 1},
        {"executeUndoContent",
         [&] { return work->executeUndoContent(ContType_Song, 3); },
         44,
         {8, 3},
         true,
         1},
        {"moveContentToUndo",
         [&] { return work->moveContentToUndo(ContType_Pattern, 2); },
         43,
         {7, 2},
         true,
         1},
        {"moveContentToUndoAll",
         [&] { return work->moveContentToUndo(ContType_Song, ContentNumber_All); },
         43,
         {8, ContentNumber_All},
         true,
         1},
        {"setLastSampleVoice", [&] { return work->setLastSampleVoice(0x3F8005); }, 53, {0x3F8005}, false, 1},
        {"getContentsSize",
         [&] { return work->getContentsSize(ContType_Arpeggio, size, capacity); },
         49,
         {6},
         true,
         ContSrvResult_ReplyCutShort},
        {"getKeybankList",
         [&] { return work->getKeybankList(9, banks); },
         48,
         {9},
         true,
         ContSrvResult_ReplyCutShort},
        {"checkCopyVoiceInMultiStore", [&] { return work->checkCopyVoiceInMultiStore(); }, 80, {}, false, 1},
    };
    for (auto const& row : rows) {
        // The log is cleared per row, so the size check also shows that a call sends exactly one
        // request.
        server->forget();
        EXPECT_EQ(row.call(), row.answer) << row.name;
        auto got = server->requests();
        ASSERT_EQ(got.size(), 1u) << row.name;
        EXPECT_EQ(got[0].event, row.event) << row.name;
        EXPECT_EQ(got[0].words, row.words) << row.name;
        EXPECT_EQ(got[0].wantsReply, row.wantsReply) << row.name;
    }
    server->forget();
    EXPECT_EQ(work->reflectNetworkSetup(), 1u);
    auto reflect = server->requestsOf(EvtTyp_ReflectNetworkSetup);
    ASSERT_EQ(reflect.size(), 1u);
    // The flag takes up a field of four bytes, of which the test pins the first.
    ASSERT_EQ(reflect[0].bytes.size(), 4u);
    EXPECT_EQ(reflect[0].bytes[0], 1u);
}

TEST_F(WorkTest, UndoRequestsOtherThanPatternsAndSongsSendNothing) {
    // These refusals come from the work area itself, before anything is sent. The log must stay
    // empty, because an answer of 15 alone could also have come from the server.
    EXPECT_EQ(work->destroyUndoContent(ContType_Arpeggio), 15u);
    EXPECT_EQ(work->executeUndoContent(ContType_Multi, 0), 15u);
    EXPECT_EQ(work->moveContentToUndo(ContType_Voice, 0x3F8080), 15u);
    EXPECT_EQ(work->moveContentToUndo(ContType_Pattern, 4), 15u); // no pattern 4
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(WorkTest, RequestResultsAreReadBackAndShortRepliesRefused) {
    // With a script the result word comes back as it is, here 58. With an empty one there is no
    // result to read, and the call gives its own code instead of a made-up success.
    server->script(EvtTyp_ExecuteUndoContent, {58});
    EXPECT_EQ(work->executeUndoContent(ContType_Pattern, 1), 58u);
    server->script(EvtTyp_ExecuteUndoContent, {});
    EXPECT_EQ(work->executeUndoContent(ContType_Pattern, 1), ContSrvResult_ReplyCutShort);

    UINT32 sum = 77, capacity = 0;
    // The reply holds the result, a word the caller does not get back (900), and the sum. The
    // capacity of 256 is not in the reply; it comes from the work area.
    server->script(EvtTyp_GetSequencerVoiceSum, {2, 900, 12});
    EXPECT_EQ(work->getMixingVoiceSumSync(sum, capacity), 2u);
    EXPECT_EQ(sum, 12u);
    EXPECT_EQ(capacity, 256u);
    // The first word says success, but the third is missing. The sum keeps its 12, so outputs are
    // written only after the whole reply was read.
    server->script(EvtTyp_GetSequencerVoiceSum, {1, 900});
    EXPECT_EQ(work->getMixingVoiceSumSync(sum, capacity), ContSrvResult_ReplyCutShort);
    EXPECT_EQ(sum, 12u);

    UINT32 size = 0, cap = 0;
    // A result other than 1 does not hold back the values: 53 is returned and both numbers are
    // still filled in.
    server->script(EvtTyp_RequestContentsSize, {53, 6000, 5120});
    EXPECT_EQ(work->getContentsSize(ContType_Waveform, size, cap), 53u);
    EXPECT_EQ(size, 6000u);
    EXPECT_EQ(cap, 5120u);
    server->script(EvtTyp_RequestContentsSize, {1, 3});
    EXPECT_EQ(work->getContentsSize(ContType_Waveform, size, cap), ContSrvResult_ReplyCutShort);
    EXPECT_EQ(size, 6000u);

    server->script(EvtTyp_RequestLoadSaveFlag, {1});
    EXPECT_TRUE(work->getLoadSaveFlag());
    server->script(EvtTyp_RequestLoadSaveFlag, {0});
    EXPECT_FALSE(work->getLoadSaveFlag());
    // The flag is a plain bool with no place for an error, so a reply that cannot be read counts
    // as "not loading or saving".
    server->script(EvtTyp_RequestLoadSaveFlag, {});
    EXPECT_FALSE(work->getLoadSaveFlag());

    UINT32 last = 5;
    server->script(EvtTyp_RequestLastSampleVoice, {});
    EXPECT_EQ(work->getLastSampleVoice(last), ContSrvResult_ReplyCutShort);
    EXPECT_EQ(last, 5u);
}

TEST_F(WorkTest, KeybankListIsDecodedWithinItsReply) {
    // The reply begins with the result, the number of elements and one more word. Ten words per
    // element follow: six values, two words and two flags. For element 1 that gives values[5] = 10
    // * 1 + 5 = 15, the words 1001 and 2001, and the flags 1 and 0.
    std::vector<UINT32> reply = {1, 2, 9};
    for (UINT32 k = 0; k < 2; ++k) {
        for (UINT32 b = 0; b < 6; ++b)
            reply.push_back(10 * k + b);
        reply.push_back(1000 + k);
        reply.push_back(2000 + k);
        reply.push_back(k);
        reply.push_back(1 - k);
    }
    server->script(EvtTyp_RequestKeybankList, reply);
    // Starts with three elements and must end with two: a complete reply replaces the list and is
    // not appended to it.
    std::vector<_KeybankListElement> list(3);
    ASSERT_EQ(work->getKeybankList(1, list), 1u);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].values[5], 15u);
    EXPECT_EQ(list[1].words[0], 1001u);
    EXPECT_EQ(list[1].words[1], 2001u);
    EXPECT_TRUE(list[1].flags[0]);
    EXPECT_FALSE(list[1].flags[1]);
    EXPECT_FALSE(list[0].flags[0]);

    // A count beyond what the reply holds leaves the list alone.
    reply[1] = 3;
    server->script(EvtTyp_RequestKeybankList, reply);
    EXPECT_EQ(work->getKeybankList(1, list), ContSrvResult_ReplyCutShort);
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(WorkTest, LastSampleVoiceGoesThroughTheServer) {
    // No script is set, so the real handler stores the number. The setter waits for no reply, yet
    // the next request already reads the new value.
    ASSERT_EQ(work->setLastSampleVoice(0x3F8005), 1u);
    UINT32 n = 0;
    EXPECT_EQ(work->getLastSampleVoice(n), 1u);
    EXPECT_EQ(n, 0x3F8005u);
    EXPECT_FALSE(work->getLoadSaveFlag());
}

TEST_F(UnconnectedWork, FailedSendsLeaveTheOutputsAlone) {
    EXPECT_EQ(work.getModel(), nullptr);
    UINT32 sum = 77, capacity = 0;
    // Only "not 1" is asked for, because the exact code of a failed send is not what this test
    // fixes. The capacity is filled in even so, while the sum keeps its old value.
    EXPECT_NE(work.getMixingVoiceSumSync(sum, capacity), 1u);
    EXPECT_EQ(capacity, 256u);
    EXPECT_EQ(sum, 77u);
    UINT32 last = 5;
    EXPECT_NE(work.getLastSampleVoice(last), 1u);
    EXPECT_EQ(last, 5u);
    EXPECT_FALSE(work.getLoadSaveFlag());
    UINT32 size = 3, cap = 4;
    EXPECT_NE(work.getContentsSize(ContType_Voice, size, cap), 1u);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(cap, 4u);
    std::vector<_KeybankListElement> banks(2);
    EXPECT_NE(work.getKeybankList(1, banks), 1u);
    EXPECT_EQ(banks.size(), 2u);
    std::vector<_ContentInfo> list;
    // Calls that need the model answer 39 when it is absent. The waveform search has no result
    // code and uses the void number instead.
    EXPECT_EQ(work.getContentInfoList(ContType_Voice, list), 39u);
    EXPECT_EQ(work.getUnusedWaveformNumber(), ContentNumber_Void);
    std::string path;
    EXPECT_EQ(work.createDataFilePathOnStorage(path), 39u);
    EXPECT_TRUE(work.getVoiceNumberMap().empty());
}

// ---- names -------------------------------------------------------------------------------------

TEST(WorkNames, AddCategoryStringPrefixesTheCategories) {
    // A category becomes main * 16 + sub: 2 and 3 give 35, 5 and 1 give 81. 0xFFFFFFFF stands for
    // "not given": as a sub value it counts as 0, so 4 gives 64, and as the second main value it
    // drops the second prefix. Numeric prefixes already in the name are removed first, however
    // many there are, so "1:2:3:Pad" keeps only "Pad".
    struct Row {
        char const* name;
        UINT32 main1, sub1, main2, sub2;
        char const* expected;
    } const rows[] = {
        {"256:256:Initialized Voice", 2, 3, 0xFFFFFFFF, 0xFFFFFFFF, "35:Initialized Voice"},
        {"256:256:Initialized Voice", 2, 3, 5, 1, "35:81:Initialized Voice"},
        {"Piano", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, "0:Piano"},
        {"1:2:3:Pad", 4, 0xFFFFFFFF, 1, 0xFFFFFFFF, "64:16:Pad"},
        {"", 0, 0, 0xFFFFFFFF, 0, "0:"},
    };
    for (auto const& row : rows) {
        std::string name = row.name;
        EXPECT_EQ(Work::addCategoryString(name, row.main1, row.sub1, row.main2, row.sub2), 1u);
        EXPECT_EQ(name, row.expected) << row.name;
    }
}

TEST_F(WorkTest, ContentNamesOfPresetUserAndUnknownContents) {
    add(ContType_Voice, 0x3F8080, "Mix Voice");
    add(ContType_Multi, 5, "My Multi");
    // Three outcomes are told apart. 1 means the name was read; 27 means the number is valid but
    // empty, and a default name is still given; 15 means there is no such number, and the string
    // is left alone. The bank slot 0x3F2810 exists on the server from the start and therefore
    // answers 1 with its initial name.
    struct Row {
        _ContType type;
        UINT32 number;
        UINT32 result;
        char const* name;
    } const rows[] = {
        {ContType_Voice, 0x3F8080, 1, "Mix Voice"},
        {ContType_Voice, 0x3F0101, 1, "Strings"},
        {ContType_Voice, 0xFF0000, 1, "Click1"},
        {ContType_Voice, 0x3F8081, 27, "256:256:Initialized Voice"},
        {ContType_Voice, 0x3F2810, 1, "256:256:Initialized Drum"},
        {ContType_Multi, 5, 1, "My Multi"},
        {ContType_Multi, 6, 27, "Initialized Multi"},
        {ContType_Performance, 2, 1, "112:InitializedPerform"}, // empty performances are read too
        {ContType_PresetArpeggio, 2, 1, "Arp2"},
        {ContType_PresetSong, 1, 1, "Demo2"},
        {ContType_Arpeggio, 99, 15, "unchanged"},
    };
    for (auto const& row : rows) {
        std::string name = "unchanged";
        EXPECT_EQ(work->getContentName(row.type, row.number, name), row.result)
            << row.type << " " << row.number;
        EXPECT_EQ(name, row.name) << row.type << " " << row.number;
    }
}

TEST_F(WorkTest, DummyWaveformNameIsReadAndRenamedLocally) {
    std::string name;
    // Waveform 0 has no id in the user table, so its name is handled apart from the others. The
    // server is still told, but no reply is awaited and the new name can be read at once.
    ASSERT_EQ(work->renameContent(ContType_Waveform, 0, "Scratch wave", true), 1u);
    EXPECT_EQ(work->getContentName(ContType_Waveform, 0, name), 1u);
    EXPECT_EQ(name, "Scratch wave");
    auto sent = server->requestsOf(EvtTyp_RenameContent);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].wantsReply);
}

TEST_F(WorkTest, RenameSendsTypeNumberNameAndFlag) {
    add(ContType_Multi, 3, "Old");
    server->script(EvtTyp_RenameContent, {1});
    EXPECT_EQ(work->renameContent(ContType_Multi, 3, "Brass Stack", true), 1u);
    auto sent = server->requestsOf(EvtTyp_RenameContent);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].wantsReply);
    // The layout is type, number, text length, text and flag. "Brass Stack" has 11 characters and
    // is padded to 12, so the text starts at byte 12 and the flag at byte 24, 28 bytes in total.
    // The length word holds 11, without the padding.
    ASSERT_EQ(sent[0].bytes.size(), 4u + 4 + 4 + 12 + 4);
    EXPECT_EQ(sent[0].words[0], 1u);
    EXPECT_EQ(sent[0].words[1], 3u);
    EXPECT_EQ(sent[0].words[2], 11u);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(sent[0].bytes.data()) + 12, 11), "Brass Stack");
    EXPECT_EQ(sent[0].bytes[24], 1u);
    server->forget();
    // Both numbers lie outside their tables, so the rename ends before a request is built.
    EXPECT_EQ(work->renameContent(ContType_Multi, 200, "X", false), 15u);
    EXPECT_EQ(work->renameContent(ContType_Waveform, 7, "X", false), 15u);
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(WorkTest, SetContentNameRefusesPresetsAndAddsNewVoices) {
    std::string name;
    // A preset voice does resolve to an id, but it may not be renamed: the answer is 15 and the
    // old name stays.
    EXPECT_EQ(work->setContentName(ContType_Voice, 0x3F0101, "Renamed", true), 15u);
    EXPECT_EQ(work->getContentName(ContType_Voice, 0x3F0101, name), 1u);
    EXPECT_EQ(name, "Strings");
    EXPECT_EQ(work->setContentName(ContType_Arpeggio, 99, "X", true), 15u);
    EXPECT_TRUE(server->requests().empty());

    // The number has no voice yet, so one is added under this name, with a file name formed from
    // the number in hex. An id below the flag shows that it is a user voice.
    EXPECT_EQ(work->setContentName(ContType_Voice, 0x3F8181, "New Mix", true), 1u);
    UINT32 id = 0;
    ASSERT_TRUE(work->findVoiceNumber(0x3F8181, id));
    EXPECT_LT(id, Flag);
    _ContentInfo info;
    ASSERT_EQ(work->getContentInformation(ContType_Voice, 0x3F8181, info), 1u);
    EXPECT_EQ(info.contentName, "New Mix");
    EXPECT_EQ(info.fileName, "3F8181-Voice.vce");
    // The last argument asks for the configuration to be saved. That is one request carrying the
    // type, 4 for voices, and no rename request is needed.
    auto rewrites = server->requestsOf(EvtTyp_OverwriteConfig);
    ASSERT_EQ(rewrites.size(), 1u);
    EXPECT_EQ(rewrites[0].words, std::vector<UINT32>{4});
}

TEST_F(WorkTest, SetContentNameFillsAnEmptySlotOrRenamesAUsedOne) {
    EXPECT_EQ(work->setContentName(ContType_Multi, 2, "Fresh", false), 1u);
    _ContentInfo info;
    ASSERT_EQ(work->getContentInformation(ContType_Multi, 2, info), 1u);
    EXPECT_EQ(info.contentName, "Fresh");
    // An empty slot gets its file name from its number, with three digits.
    EXPECT_EQ(info.fileName, "002-Template.mlt");
    EXPECT_EQ(work->setContentName(ContType_Multi, 2, "A name longer than thirty-one characters", false), 1u);
    ASSERT_EQ(work->getContentInformation(ContType_Multi, 2, info), 1u);
    // Names are cut to 31 characters, and the call still answers success.
    EXPECT_EQ(info.contentName, "A name longer than thirty-one c");
    // Both calls passed false, so the changes stay in memory and no rewrite was requested.
    EXPECT_TRUE(server->requestsOf(EvtTyp_OverwriteConfig).empty());
}

// ---- favourites ---------------------------------------------------------------------------

TEST_F(WorkTest, FavouritesOfPresetVoicesGoToTheFavouritesFile) {
    // The script keeps the real handler from writing a favourites file. Its empty answer does no
    // harm, because the call does not take its result from a reply.
    server->script(EvtTyp_OverwriteFavoriteFile, {});
    // In this form the third argument is the value to store and the last one asks for the file to
    // be written. The shorter form used further down stores 1.
    EXPECT_EQ(work->setContentFavoriteFlag(ContType_Voice, 0x3F0100, 3u, true), 1u);
    _ContentInfo info;
    ASSERT_EQ(work->getContentInformation(ContType_Voice, 0x3F0100, info), 1u);
    EXPECT_EQ(info.favoriteFlag, 3u);
    ASSERT_EQ(server->requestsOf(EvtTyp_OverwriteFavoriteFile).size(), 1u);
    EXPECT_TRUE(server->requestsOf(EvtTyp_OverwriteFavoriteFile)[0].words.empty());

    server->forget();
    // Passing false clears the flag in memory without a request, as the empty log at the end of
    // the test confirms.
    EXPECT_EQ(work->clearContentFavoriteFlag(ContType_Voice, 0x3F0100, false), 1u);
    ASSERT_EQ(work->getContentInformation(ContType_Voice, 0x3F0100, info), 1u);
    EXPECT_EQ(info.favoriteFlag, 0u);
    EXPECT_EQ(work->setContentFavoriteFlag(ContType_PresetArpeggio, 1, true), 15u);
    EXPECT_EQ(work->setContentFavoriteFlag(ContType_Arpeggio, 99, true), 15u);
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(WorkTest, FavouritesOfUserContentsRewriteTheirConfiguration) {
    add(ContType_Multi, 1, "Fav");
    EXPECT_EQ(work->setContentFavoriteFlag(ContType_Multi, 1, true), 1u);
    _ContentInfo info;
    ASSERT_EQ(work->getContentInformation(ContType_Multi, 1, info), 1u);
    EXPECT_EQ(info.favoriteFlag, 1u);
    auto rewrites = server->requestsOf(EvtTyp_OverwriteConfig);
    ASSERT_EQ(rewrites.size(), 1u);
    // User contents keep their flag in the configuration of their own type, so the request names
    // type 1, multis, and not the favourites file.
    EXPECT_EQ(rewrites[0].words, std::vector<UINT32>{1});
    EXPECT_EQ(work->setContentFavoriteFlag(ContType_Multi, 9, false), 27u); // empty slot
}

// ---- information and lists ------------------------------------------------------------------

TEST_F(WorkTest, InformationOfAnEmptySlotStillNamesTheSlot) {
    _ContentInfo info;
    // Old data in the caller's structure must not show through: the related files are emptied even
    // though the answer is 27.
    info.relatedFiles = {"stale"};
    // 27 reports an empty slot, but the structure is filled completely, with the number asked for,
    // a default name and the file name that the slot would use.
    EXPECT_EQ(work->getContentInformation(ContType_Voice, 0x3F8080, info), 27u);
    EXPECT_EQ(info.contentNumber, 0x3F8080u);
    EXPECT_EQ(info.contentName, "256:256:Initialized Voice");
    EXPECT_EQ(info.fileName, "3F8080-Voice.vce");
    EXPECT_EQ(info.favoriteFlag, 0u);
    EXPECT_TRUE(info.relatedFiles.empty());

    EXPECT_EQ(work->getContentInformation(ContType_Multi, 4, info), 27u);
    EXPECT_EQ(info.contentNumber, 4u);
    EXPECT_EQ(info.contentName, "Initialized Multi");
    EXPECT_EQ(info.fileName, "004-Template.mlt");

    // Arpeggio 8 is one past the eight slots, so this is 15, no such content, and not 27.
    EXPECT_EQ(work->getContentInformation(ContType_Arpeggio, 8, info), 15u);

    ASSERT_EQ(work->getContentInformation(ContType_PresetSong, 0, info), 1u);
    EXPECT_EQ(info.contentName, "Demo");
    EXPECT_EQ(info.fileName, "000-Demo.sng");
}

TEST_F(WorkTest, ContentInfoListsFollowTheirTable) {
    add(ContType_Multi, 3, "M3");
    add(ContType_Voice, 0x3F8080, "Mixer");
    add(ContType_Waveform, 2, "W2");
    // One element is already in the list and must stay in front: results are appended. The total
    // is 1 + 3 presets + 416 bank slots + 1 added voice = 421.
    std::vector<_ContentInfo> list(1);
    ASSERT_EQ(work->getContentInfoList(ContType_Voice, list), 1u);
    ASSERT_EQ(list.size(), 1u + 3 + 416 + 1);
    // The order is presets, then bank slots, then added voices. Behind the old element the presets
    // take indexes 1 to 3, and the first slot, 0x3F0800, is at 4.
    EXPECT_EQ(list[1].contentName, "Grand");
    EXPECT_EQ(list[3].contentName, "Shadow");
    EXPECT_EQ(list[4].contentNumber, 0x3F0800u);
    EXPECT_EQ(list.back().contentName, "Mixer");

    // Types differ in whether empty slots are listed. Multis, patterns and songs show used slots
    // only, so one added multi gives 1. Performances and arpeggios show all their slots, 4 and 8.
    // Waveforms show slots 1 and 2, although only 2 was added.
    struct Row {
        _ContType type;
        std::size_t count;
    } const rows[] = {
        {ContType_Multi, 1},        {ContType_Master, 0},         {ContType_Performance, 4},
        {ContType_Waveform, 2},     {ContType_Arpeggio, 8},       {ContType_Pattern, 0},
        {ContType_Song, 0},         {ContType_PresetWaveform, 2}, {ContType_PresetArpeggio, 3},
        {ContType_PresetSong, 2},   {ContType_PresetPattern, 1},  {ContType_PresetMulti, 1},
        {ContType_InitialMulti, 1},
    };
    for (auto const& row : rows) {
        std::vector<_ContentInfo> l;
        EXPECT_EQ(work->getContentInfoList(row.type, l), 1u) << row.type;
        EXPECT_EQ(l.size(), row.count) << row.type;
    }
    std::vector<_ContentInfo> waves;
    work->getContentInfoList(ContType_Waveform, waves);
    EXPECT_EQ(waves[1].contentNumber, 2u); // index 0 is left out
    std::vector<_ContentInfo> none;
    // Neither type has a list of its own, although preset song multis can be resolved through the
    // table of the preset songs.
    EXPECT_EQ(work->getContentInfoList(ContType_SongChain, none), 15u);
    EXPECT_EQ(work->getContentInfoList(ContType_PresetSongMulti, none), 15u);
}

// ---- changes through the server ---------------------------------------------------------------

TEST_F(WorkTest, CopyContentResolvesBothEndsExceptAVoiceDestination) {
    add(ContType_Multi, 2, "Src");
    add(ContType_Voice, 0x3F8080, "V");
    server->script(EvtTyp_CopyContent, {1});
    EXPECT_EQ(work->copyContent(ContType_Multi, 2, 5), 1u);
    // For multis both ends are resolved, so a number out of range at either end is refused without
    // a request.
    EXPECT_EQ(work->copyContent(ContType_Multi, 2, 200), 15u);
    EXPECT_EQ(work->copyContent(ContType_Multi, 300, 5), 15u);
    // 0x3F8181 has no voice yet and is accepted: a copy may create the destination voice. Only the
    // void number is refused there, while the source has to exist.
    EXPECT_EQ(work->copyContent(ContType_Voice, 0x3F8080, 0x3F8181), 1u);
    EXPECT_EQ(work->copyContent(ContType_Voice, 0x3F8080, ContentNumber_Void), 15u);
    EXPECT_EQ(work->copyContent(ContType_Voice, 0x3F8099, 0x3F8181), 15u);
    auto sent = server->requestsOf(EvtTyp_CopyContent);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].words, (std::vector<UINT32>{1, 2, 5}));
    EXPECT_EQ(sent[1].words, (std::vector<UINT32>{4, 0x3F8080, 0x3F8181}));
}

TEST_F(WorkTest, RemoveContentOfAllIsForVoicesPatternsAndSongsOnly) {
    EXPECT_EQ(work->removeContent(ContType_Arpeggio, ContentNumber_All), 15u);
    EXPECT_EQ(work->removeContent(ContType_Multi, ContentNumber_All), 15u);
    EXPECT_TRUE(server->requests().empty());
    server->script(EvtTyp_RemoveContent, {1});
    // Enters a voice in the map alone, so the test can tell which removal clears local entries:
    // that of the songs leaves it, that of the voices takes it out. The bank slot 0x3F0800 stays
    // in either case.
    work->updateVoiceIncrease(5001, 0x3F8181);
    EXPECT_EQ(work->removeContent(ContType_Song, ContentNumber_All), 1u);
    EXPECT_EQ(work->getVoiceNumberMap().count(0x3F8181), 1u);
    EXPECT_EQ(work->removeContent(ContType_Voice, ContentNumber_All), 1u);
    EXPECT_EQ(work->getVoiceNumberMap().count(0x3F8181), 0u);
    EXPECT_EQ(work->getVoiceNumberMap().count(0x3F0800), 1u);
    auto sent = server->requestsOf(EvtTyp_RemoveContent);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].words, (std::vector<UINT32>{8, ContentNumber_All}));
    EXPECT_EQ(sent[1].words, (std::vector<UINT32>{4, ContentNumber_All}));
}

TEST_F(WorkTest, RemovedVoiceLeavesTheMapOnlyWhenTheServerConfirms) {
    add(ContType_Voice, 0x3F8080, "V");
    server->script(EvtTyp_RemoveContent, {45});
    // The server's refusal is passed on and the entry stays, because the voice still exists on its
    // side. Removing it beforehand would make the voice unreachable here.
    EXPECT_EQ(work->removeContent(ContType_Voice, 0x3F8080), 45u);
    EXPECT_EQ(work->getVoiceNumberMap().count(0x3F8080), 1u);
    server->script(EvtTyp_RemoveContent, {1});
    EXPECT_EQ(work->removeContent(ContType_Voice, 0x3F8080), 1u);
    EXPECT_EQ(work->getVoiceNumberMap().count(0x3F8080), 0u);
    // The number no longer resolves after the successful removal, so this is answered as unknown.
    EXPECT_EQ(work->removeContent(ContType_Voice, 0x3F8080), 15u);
}

TEST_F(WorkTest, RemovingTheDummyWaveformDeletesItsFileLocally) {
    workWriteDiskFile(workDir + "waveform/0000-Waveform.wfm", 10);
    // Waveform 0 is a file in the working folder without an entry in the user table. Removing it
    // deletes the file directly, and the second attempt gives 55, file not found.
    EXPECT_EQ(work->removeContent(ContType_Waveform, 0), 1u);
    EXPECT_FALSE(std::filesystem::exists(workDir + "waveform/0000-Waveform.wfm"));
    EXPECT_EQ(work->removeContent(ContType_Waveform, 0), 55u);
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(WorkTest, SetCurrentMultiNumberAsksTheServer) {
    server->script(EvtTyp_SetCurrentMultiNumber, {1});
    EXPECT_EQ(work->setCurrentMultiNumber(ContType_Multi, 3), 1u);
    // 128 is past the last multi and stops before the request, so the server sees one call only.
    EXPECT_EQ(work->setCurrentMultiNumber(ContType_Multi, 128), 15u);
    auto sent = server->requestsOf(EvtTyp_SetCurrentMultiNumber);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<UINT32>{1, 3}));
}

TEST_F(WorkTest, RelatedWaveformFilesSkipNumbersThatAreNoContent) {
    add(ContType_Voice, 0x3F8005, "Sampled");
    add(ContType_Waveform, 1, "W1");
    add(ContType_Waveform, 2, "W2");
    // Of the three slots, 0 is not handed out and 1 and 2 are in use, so no number is left.
    EXPECT_EQ(work->getUnusedWaveformNumber(), ContentNumber_Void);
    // 0 is not a user waveform and 7 is out of range. Both are skipped without failing the call,
    // and the others keep the order given: 2, then 1.
    ASSERT_EQ(work->setRelatedWaveformFiles(0x3F8005, {2, 0, 1, 7}, false), 1u);
    _ContentInfo info;
    ASSERT_EQ(work->getContentInformation(ContType_Voice, 0x3F8005, info), 1u);
    EXPECT_EQ(info.relatedFiles, (std::vector<std::string>{"0002-Waveform.wfm", "0001-Waveform.wfm"}));
    // An empty list is valid and clears the relation. Only this call asks for saving, which
    // accounts for the single request counted below.
    ASSERT_EQ(work->setRelatedWaveformFiles(0x3F8005, {}, true), 1u);
    ASSERT_EQ(work->getContentInformation(ContType_Voice, 0x3F8005, info), 1u);
    EXPECT_TRUE(info.relatedFiles.empty());
    EXPECT_EQ(server->requestsOf(EvtTyp_OverwriteConfig).size(), 1u);
    EXPECT_EQ(work->setRelatedWaveformFiles(0x3F8099, {1}, false), 15u);
}

TEST_F(WorkTest, UnusedWaveformNumberStartsAtOne) {
    EXPECT_EQ(work->getUnusedWaveformNumber(), 1u);
    add(ContType_Waveform, 1, "W1");
    EXPECT_EQ(work->getUnusedWaveformNumber(), 2u);
}

// ---- data files ------------------------------------------------------------------------------------

TEST_F(WorkTest, DataFilePathsOfUserPresetAndUnknownContents) {
    add(ContType_Multi, 3, "M");
    // User paths are formed from the number, three digits for a multi and six hex digits for a
    // voice, and need no existing content: voice 0x3F8080 was never added. Preset paths use the
    // file name of the record. A preset song multi takes the song's record with the extension smt,
    // and preset arpeggio 3 is the third record.
    struct Row {
        _ContType type;
        UINT32 number;
        UINT32 result;
        std::string path;
    } const rows[] = {
        {ContType_Multi, 3, 1, workDir + "template/003-Template.mlt"},
        {ContType_Voice, 0x3F8080, 1, workDir + "voice/3F8080-Voice.vce"},
        {ContType_Voice, 0x3F0101, 1, presetDir + "voice/strings.vce"},
        {ContType_PresetSong, 1, 1, presetDir + "song/001-Demo.sng"},
        {ContType_PresetSongMulti, 1, 1, presetDir + "song/001-Demo.smt"},
        {ContType_PresetArpeggio, 3, 1, presetDir + "arpeggio/003-A.arp"},
        {ContType_Waveform, 0, 1, workDir + "waveform/0000-Waveform.wfm"},
        {ContType_Arpeggio, 8, 15, "untouched"},
        {ContType_Voice, ContentNumber_Void, 15, "untouched"},
    };
    for (auto const& row : rows) {
        std::string path = "untouched";
        EXPECT_EQ(work->getDataFilePath(row.type, row.number, path), row.result)
            << row.type << " " << row.number;
        EXPECT_EQ(path, row.path) << row.type << " " << row.number;
    }
}

TEST_F(WorkTest, MissingVoiceFilesReadAsTheirBanksTemplate) {
    static UINT8 const drum[] = {'d', 'r', 'u', 'm'};
    static UINT8 const normal[] = {'n', 'o', 'r', 'm'};
    File::setFile((presetDir + "voice/drum.vce").c_str(), drum, sizeof drum);
    File::setFile((presetDir + "voice/normal.vce").c_str(), normal, sizeof normal);

    // The file does not exist, so reading it falls back to a template chosen by the number at the
    // start of the name: 3F2805 is in the drum bank, 3F0A7F further down in a normal one. The
    // returned path shows which file was really opened.
    auto file = work->openDataFile((workDir + "voice/3F2805-Voice.vce").c_str(), OpenMode_Read);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getPath(), presetDir + "voice/drum.vce");
    file = work->openDataFile((workDir + "voice/3F0A7F-Voice.vce").c_str(), OpenMode_Read);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getPath(), presetDir + "voice/normal.vce");
    // The fallback is for reading only. Opening the same path for writing creates the voice's own
    // file and leaves the shared template alone.
    file = work->openDataFile((workDir + "voice/3F2805-Voice.vce").c_str(), OpenMode_Write);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getPath(), workDir + "voice/3F2805-Voice.vce");
    // Closes the written file before it is opened again for reading.
    file.reset();
    // Now it exists: it is read itself.
    file = work->openDataFile((workDir + "voice/3F2805-Voice.vce").c_str(), OpenMode_Read);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getPath(), workDir + "voice/3F2805-Voice.vce");

    char const* refused[] = {
        "voice/3F8080-Voice.vce", // not a bank voice
        "voice/3F28055-oice.vce", // no "-" after six characters
        "voice/3F28-5",           // too short
    };
    // The fallback asks for a strict name: six hex digits of a bank voice followed by "-".
    // Anything else stays a missing file and gives null.
    for (char const* name : refused)
        EXPECT_EQ(work->openDataFile((workDir + name).c_str(), OpenMode_Read), nullptr) << name;
    EXPECT_EQ(work->openDataFile(nullptr, OpenMode_Read), nullptr);
}

TEST_F(WorkTest, PresetFilesAreOnlyReadAndOtherPathsAreCreated) {
    static UINT8 const bytes[] = {1, 2, 3};
    File::setFile((presetDir + "voice/grand.vce").c_str(), bytes, sizeof bytes);
    EXPECT_NE(work->openDataFile((presetDir + "voice/grand.vce").c_str(), OpenMode_Read), nullptr);
    EXPECT_EQ(work->openDataFile((presetDir + "voice/grand.vce").c_str(), OpenMode_Write), nullptr);
    EXPECT_EQ(work->openDataFile((presetDir + "voice/none.vce").c_str(), OpenMode_Read), nullptr);
    std::string other = userRoot + "/contents/storage/export.vce";
    EXPECT_EQ(work->openDataFile(other.c_str(), OpenMode_Read), nullptr);
    // The storage folder does not exist yet, so opening for writing must also create the folders
    // of the path. The returned object is dropped at the end of the statement and the file
    // remains.
    EXPECT_NE(work->openDataFile(other.c_str(), OpenMode_Write), nullptr);
    EXPECT_TRUE(File::exists(other.c_str()));
    EXPECT_NE(work->openDataFile(other.c_str(), OpenMode_Read), nullptr);
}

TEST_F(WorkTest, ClosingADataFileChecksItsTypesCapacity) {
    std::string arp = workDir + "arpeggio/001-Arpeggio.arp";
    // closeDataFile takes over the file object, so each call needs a newly opened one. Opening for
    // writing also creates the file again after a refused close has deleted it.
    auto open = [&](std::string const& path) { return work->openDataFile(path.c_str(), OpenMode_Write); };
    EXPECT_EQ(work->closeDataFile(nullptr, ContType_Arpeggio), 15u);
    EXPECT_EQ(work->closeDataFile(open(arp), ContType_Arpeggio), 1u);
    EXPECT_TRUE(File::exists(arp.c_str()));

    // Over the arpeggio capacity (1024 KiB): the file just written is not kept.
    workWriteDiskFile(workDir + "arpeggio/big.bin", 1100 * 1024);
    // With the void type there is no capacity to compare with, so the same folder that is over its
    // limit is accepted.
    EXPECT_EQ(work->closeDataFile(open(arp), ContType_Void), 1u);
    EXPECT_TRUE(File::exists(arp.c_str()));
    // The whole folder counts, not just this file: big.bin alone has 1100 KiB against 1024. The
    // new file is deleted so that a refused save leaves nothing behind.
    EXPECT_EQ(work->closeDataFile(open(arp), ContType_Arpeggio), 29u);
    EXPECT_FALSE(File::exists(arp.c_str()));

    // Songs and patterns share their capacity.
    std::string song = workDir + "song/001-Song.sng";
    EXPECT_EQ(work->closeDataFile(open(song), ContType_Song), 1u);
    // The large file is among the patterns, yet closing a song fails with 28, which shows that the
    // two folders are added together.
    workWriteDiskFile(workDir + "pattern/big.bin", 1100 * 1024);
    EXPECT_EQ(work->closeDataFile(open(song), ContType_Song), 28u);
    EXPECT_FALSE(File::exists(song.c_str()));
    std::string pattern = workDir + "pattern/002-Pattern.ptn";
    EXPECT_EQ(work->closeDataFile(open(pattern), ContType_Pattern), 28u);
}

TEST_F(WorkTest, ClosingAnOversizedContentNeverAnswersSuccess) {
    workWriteDiskFile(workDir + "waveform/big.bin", 5200 * 1024);
    workWriteDiskFile(workDir + "template/big.bin", 5200 * 1024);
    std::string wave = workDir + "waveform/0001-Waveform.wfm";
    std::string multi = workDir + "template/001-Template.mlt";
    // 5200 KiB is over the limit in both folders. The types answer with different codes, but each
    // refusal also deletes the file just written.
    EXPECT_EQ(work->closeDataFile(work->openDataFile(wave.c_str(), OpenMode_Write), ContType_Waveform), 32u);
    EXPECT_FALSE(File::exists(wave.c_str()));
    EXPECT_EQ(work->closeDataFile(work->openDataFile(multi.c_str(), OpenMode_Write), ContType_Multi),
              ContSrvResult_NoSpace);
    EXPECT_FALSE(File::exists(multi.c_str()));
}

TEST_F(WorkTest, WaveformFilesOfUserAndDummyWaveforms) {
    add(ContType_Waveform, 1, "W1");
    auto file = work->openWaveformFile(1, OpenMode_Write);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getPath(), workDir + "waveform/0001-Waveform.wfm");
    // The close takes ownership of the file, hence the move; the variable must not be used
    // afterwards.
    EXPECT_EQ(work->closeWaveformFile(std::move(file)), 1u);
    EXPECT_EQ(work->openWaveformFile(3, OpenMode_Write), nullptr); // beyond the three slots
    // Waveform 0 can be opened although it has no id, and closing it is subject to the same
    // capacity check as the others.
    auto dummy = work->openWaveformFile(0, OpenMode_Write);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->getPath(), workDir + "waveform/0000-Waveform.wfm");
    workWriteDiskFile(workDir + "waveform/big.bin", 5200 * 1024);
    EXPECT_EQ(work->closeWaveformFile(std::move(dummy)), 32u);
    EXPECT_FALSE(File::exists((workDir + "waveform/0000-Waveform.wfm").c_str()));
    EXPECT_EQ(work->closeWaveformFile(nullptr), 15u);
}

TEST_F(WorkTest, BackupsMoveTheDataFileAndBack) {
    std::string data = dir / "data/001-Song.sng";
    // The backup is named by the last part of the path alone and kept in one folder, wherever the
    // data file comes from.
    std::string backup = workDir + "backup/001-Song.sng";
    workWriteDiskFile(data, 10);
    ASSERT_EQ(work->createBackupDataFile(data.c_str()), 1u);
    EXPECT_FALSE(std::filesystem::exists(data));
    EXPECT_TRUE(std::filesystem::exists(backup));
    // The new file has 20 bytes and the old one 10, so the size after restoring tells which one is
    // there. The restore replaces an existing file and uses the backup up.
    workWriteDiskFile(data, 20);
    ASSERT_EQ(work->restoreBackupDataFile(data.c_str()), 1u);
    EXPECT_EQ(std::filesystem::file_size(data), 10u);
    EXPECT_FALSE(std::filesystem::exists(backup));

    ASSERT_EQ(work->createBackupDataFile(data.c_str()), 1u);
    EXPECT_EQ(work->removeBackupDataFile(data.c_str()), 1u);
    EXPECT_FALSE(std::filesystem::exists(backup));
    // The backup is already gone, so the code for a missing file comes back.
    EXPECT_EQ(work->removeBackupDataFile(data.c_str()), 55u);
}

TEST_F(WorkTest, WithoutABackupARestoreDeletesTheNewFile) {
    std::string data = dir / "data/002-Song.sng";
    // A data file that does not exist yet is no error: there is simply nothing to keep. Saving a
    // new content can thus use the same steps as saving over an old one.
    EXPECT_EQ(work->createBackupDataFile(data.c_str()), 1u);
    EXPECT_FALSE(std::filesystem::exists(workDir + "backup/002-Song.sng"));
    workWriteDiskFile(data, 10);
    // No backup means that there was no file before, so going back to that state deletes the new
    // one. On the second call there is neither, and 55 is answered.
    EXPECT_EQ(work->restoreBackupDataFile(data.c_str()), 1u);
    EXPECT_FALSE(std::filesystem::exists(data));
    EXPECT_EQ(work->restoreBackupDataFile(data.c_str()), 55u);
}

TEST_F(WorkTest, ABackupThatCannotBeExaminedIsAnsweredAndNothingDeleted) {
    // The backup folder is a file: the backup path cannot be examined (not absent).
    std::filesystem::remove_all(workDir + "backup");
    workWriteDiskFile(workDir + "backup", 1);
    std::string data = dir / "data/003-Song.sng";
    workWriteDiskFile(data, 10);
    // Taking this error for "no backup" would lead to the deletion seen in the previous test and
    // lose the only copy of the data.
    EXPECT_EQ(work->restoreBackupDataFile(data.c_str()), ContSrvResult_NotDirectory);
    EXPECT_TRUE(std::filesystem::exists(data));
    // The data file itself cannot be examined: answered, not taken for absent.
    std::string below = data + "/x.sng";
    EXPECT_EQ(work->createBackupDataFile(below.c_str()), ContSrvResult_NotDirectory);
    EXPECT_TRUE(std::filesystem::exists(data));
}

TEST_F(WorkTest, BackupsRefuseBadPaths) {
    EXPECT_EQ(work->createBackupDataFile(nullptr), 15u);
    // A path that is not absolute gives 57, while null and paths without a usable file name at the
    // end, such as a trailing slash or "..", give 15.
    EXPECT_EQ(work->restoreBackupDataFile("relative/a.sng"), 57u);
    EXPECT_EQ(work->removeBackupDataFile("a.sng"), 57u);
    std::string folder = dir / "data/";
    EXPECT_EQ(work->createBackupDataFile(folder.c_str()), 15u);
    std::string up = dir / "data/..";
    EXPECT_EQ(work->restoreBackupDataFile(up.c_str()), 15u);
}

TEST_F(WorkTest, NewFilesOnStorageGetUniqueNames) {
    std::string storage = userRoot + "/contents/storage/";
    std::string path = "unchanged";
    EXPECT_EQ(work->createDataFilePathOnStorage(path), 55u); // no storage folder yet
    EXPECT_EQ(path, "unchanged");
    std::filesystem::create_directories(storage);
    ASSERT_EQ(work->createDataFilePathOnStorage(path), 1u);
    // The name is the folder plus six characters that replace the placeholder XXXXXX. The file is
    // created together with the name, so a second call cannot be given the same one.
    ASSERT_EQ(path.size(), storage.size() + 6);
    EXPECT_EQ(path.compare(0, storage.size(), storage), 0);
    EXPECT_NE(path.substr(storage.size()), "XXXXXX");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    auto perms = std::filesystem::status(path).permissions();
    // The new file gives no rights to the group or to others.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    std::string second;
    ASSERT_EQ(work->createDataFilePathOnStorage(second), 1u);
    EXPECT_NE(second, path);
}

// ---- mixing and sample voices ------------------------------------------------------------------

TEST_F(WorkTest, VoiceSumsCountMixingAndSampleVoicesApart) {
    // The numbers encode their owner: 0x3F8080 + multi * 256 + part for mixing voices, 0x3F8000 +
    // song * 256 + index and 0x3FC000 + pattern * 256 + index for sample voices. So multi 0 has
    // two voices and multi 1 has one, and song 0 and pattern 0 have one sample voice each.
    for (UINT32 n : {0x3F8080u, 0x3F8081u, 0x3F8181u, 0x3F8005u, 0x3FC001u})
        add(ContType_Voice, n);
    struct Row {
        bool mixing;
        _ContType type;
        UINT32 number;
        UINT32 count, capacity;
    } const rows[] = {
        {true, ContType_Multi, 0, 2, 16},
        {true, ContType_Multi, 1, 1, 16},
        {true, ContType_Void, ContentNumber_All, 3, 256},
        {false, ContType_Song, 0, 1, 128},
        {false, ContType_Pattern, 0, 1, 128},
        {false, ContType_Void, ContentNumber_All, 2, 1024},
    };
    for (auto const& row : rows) {
        UINT32 count = 99, capacity = 0;
        UINT32 r = row.mixing ? work->getMixingVoiceSum(row.type, row.number, count, capacity)
                              : work->getSampleVoiceSum(row.type, row.number, count, capacity);
        EXPECT_EQ(r, 1u);
        EXPECT_EQ(count, row.count) << row.type << " " << row.number;
        EXPECT_EQ(capacity, row.capacity) << row.type << " " << row.number;
    }
    UINT32 count = 99, capacity = 0;
    // An arpeggio has no mixing voices, so the call is refused and the count is not written.
    EXPECT_EQ(work->getMixingVoiceSum(ContType_Arpeggio, 0, count, capacity), 15u);
    EXPECT_EQ(count, 99u);
}

TEST_F(WorkTest, UnusedSampleVoiceNumbers) {
    add(ContType_Voice, 0x3F8000);
    add(ContType_Voice, 0x3F8002);
    UINT32 index = 99;
    EXPECT_EQ(work->getUnusedSampleVoiceNumber(ContType_Song, 0, index), 1u);
    EXPECT_EQ(index, 1u);
    // The size of the list says how many numbers are wanted. With 0 and 2 in use, the lowest free
    // ones are 1, 3 and 4.
    std::vector<UINT32> list(3);
    EXPECT_EQ(work->getUnusedSampleVoiceNumberList(ContType_Song, 0, list), 1u);
    EXPECT_EQ(list, (std::vector<UINT32>{1, 3, 4}));
    for (UINT32 i = 0; i < 128; ++i)
        add(ContType_Voice, 0x3F8100 + i);
    index = 99;
    // Song 1 now has all of its 128 sample voices, 0x3F8100 to 0x3F817F. The answer is 34 and the
    // index stays as it was.
    EXPECT_EQ(work->getUnusedSampleVoiceNumber(ContType_Song, 1, index), 34u);
    EXPECT_EQ(index, 99u);
}

TEST_F(WorkTest, MixingAndSampleVoiceNames) {
    add(ContType_Voice, 0x3F8183, "Part4");
    add(ContType_Voice, 0x3FC205, "Sample5");
    std::string name;
    EXPECT_EQ(work->getMixingVoiceName(ContType_Multi, 1, 3, name), 1u);
    EXPECT_EQ(name, "Part4");
    // Part 4 of multi 1 is a valid place without a voice, so 27 comes with the default name.
    EXPECT_EQ(work->getMixingVoiceName(ContType_Multi, 1, 4, name), 27u);
    EXPECT_EQ(name, "256:256:Initialized Voice");
    EXPECT_EQ(work->getSampleVoiceName(ContType_Pattern, 2, 5, name), 1u);
    EXPECT_EQ(name, "Sample5");
    name = "x";
    // The remaining calls have no valid place at all: a multi out of range, a type without mixing
    // voices and a type without sample voices. The name must stay "x".
    EXPECT_EQ(work->getMixingVoiceName(ContType_Multi, 200, 0, name), 15u);
    EXPECT_EQ(work->getMixingVoiceName(ContType_Arpeggio, 1, 0, name), 15u);
    EXPECT_EQ(work->getSampleVoiceName(ContType_Multi, 1, 0, name), 15u);
    EXPECT_EQ(name, "x");
}

TEST_F(WorkTest, CopyOfOneMixingVoiceSendsBothNumbers) {
    server->script(EvtTyp_CopyContent, {1});
    // An index beyond its range wraps around: mixing part 17 becomes 17 - 16 = 1, and sample voice
    // 129 below becomes 129 - 128 = 1. The destinations are therefore 0x3F8381 and 0x3F8301.
    EXPECT_EQ(work->copyMixingVoice(ContType_Multi, 1, 2, ContType_Song, 3, 17), 1u);
    EXPECT_EQ(work->copySampleVoice(ContType_Pattern, 1, 2, ContType_Song, 3, 129), 1u);
    auto sent = server->requestsOf(EvtTyp_CopyContent);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].words, (std::vector<UINT32>{4, 0x3F8182, 0x3F8381}));
    EXPECT_EQ(sent[1].words, (std::vector<UINT32>{4, 0x3FC102, 0x3F8301}));
    server->forget();
    // A content with no such voice has no number: nothing is sent.
    EXPECT_EQ(work->copySampleVoice(ContType_Multi, 1, 2, ContType_Song, 3, 1), 15u);
    EXPECT_EQ(work->copyMixingVoice(ContType_Arpeggio, 1, 2, ContType_Multi, 3, 1), 15u);
    EXPECT_EQ(work->copyMixingVoice(ContType_Multi, 200, 2, ContType_Multi, 3, 1), 15u);
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(WorkTest, CopyOfAllPartsCountsASelfCopyTwice) {
    // 250 mixing voices: multis 0 to 14 full, multi 15 with ten parts.
    for (UINT32 m = 0; m < 16; ++m)
        for (UINT32 p = 0; p < (m < 15 ? 16u : 10u); ++p)
            add(ContType_Voice, 0x3F8080 + m * 256 + p);
    server->script(EvtTyp_CopyContent, {1});
    // The voices of the destination are not deducted when it is also the source: 250 + 10 = 260 is
    // over 256, so the copy is refused with 33.
    EXPECT_EQ(
        work->copyMixingVoice(ContType_Multi, 15, ContentNumber_All, ContType_Multi, 15, ContentNumber_All),
        33u);
    // Multi 20 is empty, so nothing is freed and the sum is again 250 + 10 = 260.
    EXPECT_EQ(
        work->copyMixingVoice(ContType_Multi, 15, ContentNumber_All, ContType_Multi, 20, ContentNumber_All),
        33u);
    EXPECT_TRUE(server->requests().empty());
    // 250 + 16 - 10 = 256 fits.
    EXPECT_EQ(
        work->copyMixingVoice(ContType_Multi, 0, ContentNumber_All, ContType_Multi, 15, ContentNumber_All),
        1u);
    // One request per part. The source is full, so there is no part to remove from the
    // destination.
    EXPECT_EQ(server->requestsOf(EvtTyp_CopyContent).size(), 16u);
    EXPECT_TRUE(server->requestsOf(EvtTyp_RemoveContent).empty());
}

TEST_F(WorkTest, CopyOfAllPartsRemovesWhatTheSourceLacks) {
    add(ContType_Voice, 0x3F8280, "S0");
    // Part 0 exists at both ends and is overwritten by the copy. Part 1 exists at the destination
    // only and has to be removed, or the result would be a mixture of both multis.
    UINT32 d0 = add(ContType_Voice, 0x3F8380, "D0");
    add(ContType_Voice, 0x3F8381, "D1");
    (void)d0;
    server->script(EvtTyp_CopyContent, {1});
    server->script(EvtTyp_RemoveContent, {1});
    ASSERT_EQ(
        work->copyMixingVoice(ContType_Multi, 2, ContentNumber_All, ContType_Multi, 3, ContentNumber_All),
        1u);
    auto sent = server->requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].event, EvtTyp_CopyContent);
    EXPECT_EQ(sent[0].words, (std::vector<UINT32>{4, 0x3F8280, 0x3F8380}));
    // The copies within such a group are sent without waiting for an answer, unlike a single copy
    // of a content.
    EXPECT_FALSE(sent[0].wantsReply);
    EXPECT_EQ(sent[1].event, EvtTyp_RemoveContent);
    EXPECT_EQ(sent[1].words, (std::vector<UINT32>{4, 0x3F8381}));
    EXPECT_EQ(work->getVoiceNumberMap().count(0x3F8381), 0u);
}

TEST_F(WorkTest, CopyOfAllSampleVoicesChecksTheWholeMemory) {
    // 1016 sample voices: 127 in each of patterns 0 to 3 and songs 0 to 3.
    for (UINT32 p = 0; p < 4; ++p)
        for (UINT32 i = 0; i < 127; ++i)
            add(ContType_Voice, 0x3FC000 + p * 256 + i);
    // The index stays below 0x80, where the mixing voices of the same owner begin, so these all
    // count as sample voices.
    for (UINT32 s = 0; s < 4; ++s)
        for (UINT32 i = 0; i < 127; ++i)
            add(ContType_Voice, 0x3F8000 + s * 256 + i);
    server->script(EvtTyp_CopyContent, {1});
    // 1016 + 127 (a self copy counts twice) > 1024.
    EXPECT_EQ(work->copySampleVoice(ContType_Song, 1, ContentNumber_All, ContType_Song, 1, ContentNumber_All),
              34u);
    EXPECT_TRUE(server->requests().empty());
    // 1016 + 127 - 127 fits; every source voice is copied.
    EXPECT_EQ(work->copySampleVoice(ContType_Song, 1, ContentNumber_All, ContType_Song, 3, ContentNumber_All),
              1u);
    EXPECT_EQ(server->requestsOf(EvtTyp_CopyContent).size(), 127u);
}

TEST_F(WorkTest, RemovalOfMixingVoices) {
    // There is nothing to remove in an empty multi. That is answered with 15 as for a bad number,
    // and no request is sent.
    EXPECT_EQ(work->removeMixingVoice(ContType_Multi, 4, ContentNumber_All), 15u);
    EXPECT_EQ(work->removeMixingVoice(ContType_Multi, 4, 0), 15u);
    EXPECT_EQ(work->removeMixingVoice(ContType_Multi, 200, 0), 15u);
    EXPECT_TRUE(server->requests().empty());

    add(ContType_Voice, 0x3F8480);
    // 0x3F848F is part 15, the last one. The search must cover the full range, and it sends a
    // request only for parts that exist.
    add(ContType_Voice, 0x3F848F);
    server->script(EvtTyp_RemoveContent, {1});
    EXPECT_EQ(work->removeMixingVoice(ContType_Multi, 4, ContentNumber_All), 1u);
    auto sent = server->requestsOf(EvtTyp_RemoveContent);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].words, (std::vector<UINT32>{4, 0x3F8480}));
    EXPECT_EQ(sent[1].words, (std::vector<UINT32>{4, 0x3F848F}));
    EXPECT_TRUE(sent[0].wantsReply);
    EXPECT_EQ(work->getVoiceNumberMap().count(0x3F8480), 0u);

    server->forget();
    add(ContType_Voice, 0x3F8580);
    add(ContType_Voice, 0x3F8581);
    server->script(EvtTyp_RemoveContent, {45});
    EXPECT_EQ(work->removeMixingVoice(ContType_Multi, 5, ContentNumber_All), 45u);
    // The first refusal ends the run: part 1 was not asked for, and both voices remain in the map.
    EXPECT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(work->removeMixingVoice(ContType_Multi, 5, 1), 45u);
    EXPECT_EQ(work->getVoiceNumberMap().count(0x3F8581), 1u);
    server->script(EvtTyp_RemoveContent, {1});
    EXPECT_EQ(work->removeSampleVoice(ContType_Song, 5, 1), 15u); // song 5 does not exist
    EXPECT_EQ(work->removeMixingVoice(ContType_Multi, 5, 1), 1u);
    EXPECT_EQ(work->getVoiceNumberMap().count(0x3F8581), 0u);
}

TEST_F(WorkTest, RemovalOfTheSampleVoicesOfAWaveform) {
    add(ContType_Waveform, 1, "W1");
    add(ContType_Waveform, 2, "W2");
    // The waveform looked for is named second here, so the whole list has to be searched. 0x3F8085
    // names it too but is a mixing voice and stays, and 0x3FC006 names only the other waveform.
    add(ContType_Voice, 0x3F8005, "S1", {"0002-Waveform.wfm", "0001-Waveform.wfm"});
    add(ContType_Voice, 0x3F8085, "Mixing", {"0001-Waveform.wfm"});
    add(ContType_Voice, 0x3FC006, "S2", {"0002-Waveform.wfm"});
    add(ContType_Voice, 0x3FC007, "S3", {"0001-Waveform.wfm"});
    // Waveform 0 and number 3, which is past the last slot, are no user waveforms, so no voice is
    // examined.
    EXPECT_EQ(work->removeSampleVoice(0u), 15u);
    EXPECT_EQ(work->removeSampleVoice(3u), 15u);
    EXPECT_TRUE(server->requests().empty());
    server->script(EvtTyp_RemoveContent, {1});
    EXPECT_EQ(work->removeSampleVoice(1u), 1u);
    auto sent = server->requestsOf(EvtTyp_RemoveContent);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].words, (std::vector<UINT32>{4, 0x3F8005}));
    EXPECT_EQ(sent[1].words, (std::vector<UINT32>{4, 0x3FC007}));
    EXPECT_EQ(work->getVoiceNumberMap().count(0x3F8005), 0u);
    EXPECT_EQ(work->getVoiceNumberMap().count(0x3FC006), 1u);
}

// ---- through the real server's handlers ----------------------------------------------------

TEST_F(WorkTest, CopyAndRemoveThroughServer) {
    add(ContType_Multi, 2, "Src");
    // The server copies the data file as well, so the source needs one.
    std::string source;
    ASSERT_EQ(work->getDataFilePath(ContType_Multi, 2, source), 1u);
    {
        std::FILE* f = std::fopen(source.c_str(), "wb");
        ASSERT_NE(f, nullptr) << source;
        std::fputs("multi", f);
        // Closing writes the buffered text to disk before the server copies the file.
        std::fclose(f);
    }
    EXPECT_EQ(work->copyContent(ContType_Multi, 2, 6), 1u);
    std::string name;
    EXPECT_EQ(work->getContentName(ContType_Multi, 6, name), 1u);
    // The copy brings the name along, so the new multi is not left with a default one.
    EXPECT_EQ(name, "Src");
    add(ContType_Voice, 0x3F8080, "Gone");
    EXPECT_EQ(work->removeContent(ContType_Voice, 0x3F8080), 1u);
    EXPECT_EQ(work->getVoiceNumberMap().count(0x3F8080), 0u);
}

TEST_F(WorkTest, SetCurrentMultiNumberThroughServer) {
    EXPECT_EQ(work->setCurrentMultiNumber(ContType_Multi, 2), 1u);
    // The same alias as in the resolution test, but here the current multi was set by a request
    // from the work area. It must use the number that the server stored.
    UINT32 n = 0x3F3C03;
    add(ContType_Voice, 0x3F8283);
    EXPECT_NE(work->getContentId(ContType_Voice, n, nullptr), ModelPartId_Void);
    EXPECT_EQ(n, 0x3F8283u);
}

TEST_F(WorkTest, MixingVoiceSumThroughServer) {
    add(ContType_Voice, 0x3F8080);
    add(ContType_Voice, 0x3F8181);
    UINT32 sum = 0, capacity = 0;
    EXPECT_EQ(work->getMixingVoiceSumSync(sum, capacity), 1u);
    EXPECT_EQ(sum, 2u);
    EXPECT_EQ(capacity, 256u);
}

TEST_F(WorkTest, CheckCopyVoiceInMultiStoreThroughServer) {
    work->calls.clear();
    EXPECT_EQ(work->checkCopyVoiceInMultiStore(), 1u);
    // The request makes the server send a notice back, and the hook has already run when the call
    // returns.
    ASSERT_EQ(work->calls.size(), 1u);
    EXPECT_EQ(work->calls[0].hook, "postCopyVoiceInMultiStore");
}

// ---- the registry ------------------------------------------------------------------------------

TEST_F(WorkTest, RegistryKeepsOneWorkAreaPerManager) {
    // The registry is shared by the whole program, so what this test registers must be released
    // again before its manager is destroyed.
    WorkManager& registry = WorkManager::master();
    EXPECT_EQ(registry.find(manager.get()), nullptr);
    auto other = std::make_unique<Work>(manager.get(), "Port_Registered");
    // Kept for the comparisons below, because the owning pointer is empty after the move.
    Work* raw = other.get();
    EXPECT_TRUE(registry.registerWork(manager.get(), std::move(other)));
    EXPECT_EQ(registry.find(manager.get()), raw);
    // A second work area for the same manager is refused and the first one stays registered.
    EXPECT_FALSE(registry.registerWork(manager.get(), std::make_unique<Work>(manager.get(), "Port_Second")));
    // Ownership goes back to the caller, and the manager is free for a new registration.
    auto back = registry.release(manager.get());
    EXPECT_EQ(back.get(), raw);
    EXPECT_EQ(registry.find(manager.get()), nullptr);
}

TEST_F(WorkTest, VersionsComeFromTheContentModel) {
    ASSERT_EQ(server->setFirmwareVersion("1.02"), 1u);
    ASSERT_EQ(server->setKernelVersion("2.6.31"), 1u);
    ASSERT_EQ(server->setContentsVersion("C3"), 1u);
    ASSERT_EQ(server->setIdentifyVersion(5), 1u);
    std::string firmware, kernel, contents;
    // The strings were set on the server object and are read through the shared model.
    EXPECT_EQ(work->getVersionStrings(firmware, kernel, contents), 1u);
    EXPECT_EQ(firmware, "1.02");
    EXPECT_EQ(kernel, "2.6.31");
    EXPECT_EQ(contents, "C3");
    UINT8 value = 0;
    EXPECT_EQ(work->getVersionValue(value), 1u);
    EXPECT_EQ(value, 5u);
}

TEST_F(UnconnectedWork, VersionsNeedTheContentModel) {
    std::string firmware = "f", kernel = "k", contents = "c";
    // Without a model the call answers 39 and leaves the caller's strings as they were.
    EXPECT_EQ(work.getVersionStrings(firmware, kernel, contents), 39u);
    EXPECT_EQ(firmware, "f");
    UINT8 value = 9;
    EXPECT_EQ(work.getVersionValue(value), 39u);
}

// A plain work area hears the notice in its own constructor; a derived one that
// holds it hears it through its overrides once it is built.
TEST_F(WorkTest, TheModelControllersWorkAreaHearsPostLoadSystemOnConnecting) {
    // The last argument makes the work area hold its notices. Without it the notice would arrive
    // while the base constructor runs and miss the overrides of RecordingWork.
    RecordingWork cms(manager.get(), cmsName, true);
    ASSERT_NE(cms.getModel(), nullptr);
    // Nothing may arrive before the release: the object is complete now, but the notice is still
    // being held.
    EXPECT_TRUE(cms.calls.empty());
    cms.releaseHeldNotices();
    ASSERT_EQ(cms.calls.size(), 1u);
    // Releasing delivers exactly one notice, with type 0 and the system file of the working
    // folder.
    EXPECT_EQ(cms.calls[0], (Call{"postLoadSystem", {0}, workDir + "system.sys"}));
}
