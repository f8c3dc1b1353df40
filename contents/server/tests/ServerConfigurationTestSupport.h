/*
 * Runs a content server in a temporary folder and gives tests ways to feed and inspect it.
 * UpkeepFixture writes the preset file, builds an UpkeepServer over it, checks the user
 * configuration files and only then connects a client. Tests reach the model by direct calls, the
 * event handlers through that client, and files either through the content file layer or straight
 * on disk, each with its own pair of helpers. UpkeepServer passes most of its work to Server and
 * replaces wave memory and project reading once a test sets its flags.
 */
#pragma once
// A content server with room in every user table, a fake wave memory and a record
// of the types it enters, on a real event-port manager with folders under a
// temporary folder; and the helpers that fill its folders.
#include "contents/server/Server.h"

#include "contents/files/Configuration.h"
#include "contents/files/Data.h"

#include "../../interface/tests/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace upkeeptest {

using namespace ContSrv_tollan;
using contenttest::RecordingPort;
using contenttest::TempDir;
using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

// Both flags are off at first. The wave functions then either forward to Server or report no
// memory and no id, and projects open in Server's own way. getWaveAddress and releaseWaveId are
// replaced whatever the flags say.
class UpkeepServer : public Server {
public:
    // The waveform table is the only one whose size a test can choose.
    UpkeepServer(EvtSrv_tollan::EventPortManager* manager, std::string const& presetRoot,
                 std::string const& userRoot, UINT32 waveforms = 10)
        : Server(manager, 4, 4, 4, waveforms, 4, 8, 8, presetRoot.c_str(), userRoot.c_str(), true) {}
    // The thread has to end while this object is still whole. Once ~Server runs, the members below
    // are destroyed and virtual calls no longer reach these overrides, so a running thread could
    // touch dead maps.
    ~UpkeepServer() override { stopSaveLoadThread(); }

    // Holds one entry per call in call order, refused calls included, as the type is pushed before
    // Server decides. Calls made inside Server's constructor are not recorded, since the override
    // is not active yet.
    std::vector<UINT32> enteredTypes;
    bool fakeWaveMemory = false;
    std::map<UINT32, std::vector<UINT8>> waves; // the fake wave memory
    // Ids count up from 100 and are not reused after a release, so a stale id cannot name a newer
    // wave.
    UINT32 nextWave = 100;

    UINT32 addContentInformation(_ContType type, _ContentInfo& info, _ContSrvResult& result) override {
        enteredTypes.push_back(type);
        return Server::addContentInformation(type, info, result);
    }
    // Waves named by the first wave id and the sample length of each keybank.
    _ContSrvResult getWaveInfoFromKeybank(WaveformData& data, std::vector<ProjectFile::_WaveInfo>& out) override {
        if (!fakeWaveMemory) return Server::getWaveInfoFromKeybank(data, out);
        for (UINT32 i = 0; i < data.getKeybankSum(); ++i) {
            WaveformData::Keybank kb{};
            // A keybank that cannot be read gives 15; the entries already appended to out stay
            // there.
            if (data.getKeybank(kb, i) != 1) return 15;
            out.push_back({kb.sampleLength, kb.waveId[0], kb.waveAddress[0]});
        }
        return 1;
    }
    _ContSrvResult setWaveInfoToKeybank(WaveformData& data, std::vector<ProjectFile::_WaveInfo> const& in) override {
        if (!fakeWaveMemory) return Server::setWaveInfoToKeybank(data, in);
        // Entry i goes to keybank i. The keybank is read first so that only its first wave id and
        // address change. On a failure the keybanks before it keep their new values.
        for (UINT32 i = 0; i < in.size(); ++i) {
            WaveformData::Keybank kb{};
            if (data.getKeybank(kb, i) != 1) return 15;
            kb.waveId[0] = in[i].waveId;
            kb.waveAddress[0] = in[i].waveAddress;
            if (data.setKeybank(kb, i) != 1) return 15;
        }
        return 1;
    }
    // With the flag on this stays at 1048576, however many waves have been handed out.
    UINT32 getUnusedDimmSize() override { return fakeWaveMemory ? 1u << 20 : 0; }
    // Makes a zero-filled wave of exactly that size, which is the limit for later reads and
    // writes.
    UINT32 getWaveId(UINT32 bytes) override {
        if (!fakeWaveMemory) return WaveId_Void;
        waves[nextWave].assign(bytes, 0);
        return nextWave++;
    }
    // Derived from the id alone: wave 100 is at 0x64000. A test can so work out the address it
    // expects.
    UINT32 getWaveAddress(UINT32 id) override { return id * 0x1000; }
    // Notes each id in order, also one that was never handed out, for which the erase does
    // nothing.
    void releaseWaveId(UINT32 id) override { released.push_back(id), waves.erase(id); }
    _ContSrvResult receiveWaveImageFromMemory(UINT8* block, UINT32 n, UINT32 id, UINT32 offset) override {
        auto it = waves.find(id);
        // The block must lie wholly inside the wave. For a wave of 4096 bytes, offset 4000 with 96
        // bytes passes and with 97 gives 15, with nothing copied.
        if (it == waves.end() || offset + n > it->second.size()) return 15;
        std::memcpy(block, it->second.data() + offset, n);
        return 1;
    }
    _ContSrvResult sendWaveImageToMemory(UINT8 const* block, UINT32 n, UINT32 id, UINT32 offset) override {
        auto it = waves.find(id);
        // Same limit as for reading: a write never makes a wave longer.
        if (it == waves.end() || offset + n > it->second.size()) return 15;
        std::memcpy(it->second.data() + offset, block, n);
        return 1;
    }
    std::vector<UINT32> released;

    // Project containers parsed from the bytes of their file on disk.
    bool readContainersFromDisk = false;
    std::unique_ptr<ProjectFile> createProjectFile(char const* path, UINT32 mode, UINT32 jobId,
                                                   _ContSrvResult& result) override {
        // The null check comes before isProjectFileName so that a null path never gets there.
        // Writing, and names that are not project names, stay with Server.
        if (!readContainersFromDisk || mode != OpenMode_Read || !path || !isProjectFileName(path))
            return Server::createProjectFile(path, mode, jobId, result);
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened gives no bytes, so ProjectFile is built on an empty buffer
        // and decides the result.
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        auto data = std::make_unique<Data>(OpenMode_Read, static_cast<UINT32>(bytes.size()));
        if (!bytes.empty()) std::memcpy(data->getPointer(), bytes.data(), bytes.size());
        auto project = std::make_unique<DiskProject>(std::move(data), this, jobId, result);
        // The constructor reports through result. On failure the half-made container is freed
        // together with its buffer.
        if (result != ContSrvResult_Success) return nullptr;
        return project;
    }

    using Server::sizeByBlocks;

private:
    // A read container that owns the buffer it reads from.
    struct Buffer {
        std::unique_ptr<Data> bytes;
    };
    // The order of the bases matters: Buffer is built before ProjectFile, which takes the raw
    // pointer, and destroyed after it. A plain data member would come to life only after
    // ProjectFile had been built.
    class DiskProject : private Buffer, public ProjectFile {
    public:
        DiskProject(std::unique_ptr<Data> data, Server* server, UINT32 jobId, _ContSrvResult& result)
            : Buffer{std::move(data)}, ProjectFile(bytes.get(), OpenMode_Read, server, jobId, result) {}
    };
};

// Derived fixtures can override writePresets to start with other presets.
class UpkeepFixture : public ::testing::Test {
protected:
    // Five preset voices, the first with a name longer than a record holds.
    virtual void writePresets() {
        ContentInfoList list;
        for (UINT32 i = 0; i < 5; ++i) {
            _ContentInfo info;
            info.contentNumber = 0x3F0000 + i;
            info.contentName = i == 0 ? std::string(40, 'N') : "Preset" + std::to_string(i);
            info.fileName = i == 0 ? std::string(40, 'f') : "p" + std::to_string(i);
            info.favoriteFlag = 1;
            list.push_back(info);
        }
        writeConfig(dir / "preset/contents/voice.cfg", list);
    }
    void SetUp() override {
        // Has to come before the constructor below, as the server takes its preset voices from
        // this file.
        writePresets();
        // The capacity is read here, so a fixture that wants another value must set it before this
        // SetUp runs.
        server = std::make_unique<UpkeepServer>(manager.get(), dir / "preset", dir / "user", waveformCapacity);
        // The start-up check of the user configuration files, before any client listens.
        for (_ContType type : {ContType_Multi, ContType_Master, ContType_Performance, ContType_Voice,
                               ContType_Arpeggio, ContType_Pattern, ContType_Song})
            server->checkConfiguration(type, server->getWorkFolder() + Interface::getConfigurationName(type));
        client = std::make_unique<RecordingPort>(manager.get());
        // A fatal failure here ends SetUp and keeps the test body from running, so no test meets
        // an unset work path.
        ASSERT_EQ(client->connect("Port_ContentsService", "Port_Client"), 1u);
        // The path ends in a separator; tests append file names to it directly.
        work = server->getWorkFolder();
        for (char const* sub : {"voice/undo", "song/undo", "pattern/undo", "template", "waveform", "arpeggio"})
            std::filesystem::create_directories(work + sub);
    }
    // The client goes first, then the server. Both were given a raw pointer to the manager, which
    // is destroyed later with the other members.
    void TearDown() override {
        client.reset();
        server.reset();
    }

    // The records are passed in the constructor, so the call that writes them takes null.
    static void writeConfig(std::string const& path, ContentInfoList const& list) {
        Configuration_tollan file(path.c_str(), OpenMode_Write, &list);
        file.setContentInfo(nullptr);
    }
    static ContentInfoList readConfig(std::string const& path) {
        Configuration_tollan file(path.c_str(), OpenMode_Read);
        ContentInfoList* list = nullptr;
        file.getContentInfo(list);
        // The list is copied out while the file object still exists. No list at all gives an empty
        // one, so a missing file and a file without records look alike here; use File::exists to
        // tell them apart.
        return list ? *list : ContentInfoList{};
    }
    static void writeDisk(std::string const& path, std::string const& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A missing file reads as an empty text; onDisk tells the two apart.
    static std::string readDisk(std::string const& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool onDisk(std::string const& path) { return std::filesystem::exists(path); }
    static void writeLayer(std::string const& path, std::string const& bytes) {
        // Removing the old file first leaves none of its bytes behind when the new contents are
        // shorter.
        File::remove(path.c_str());
        File::setFile(path.c_str(), reinterpret_cast<UINT8 const*>(bytes.data()), static_cast<UINT32>(bytes.size()));
    }
    static std::string readLayer(std::string const& path) {
        DataFile f(path.c_str(), OpenMode_Read);
        auto data = f.openData();
        // Marks a file that could not be opened, as opposed to an empty one, which gives "".
        if (!data) return "<none>";
        return std::string(reinterpret_cast<char const*>(data->getPointer()), data->getSize());
    }

    // Enters a content in the model; its data file name comes back.
    std::string enter(_ContType type, UINT32 number, std::string const& name,
                      std::vector<std::string> related = {}) {
        // The file name is left empty, so addContentInformation fills it in through the reference:
        // multi 2 gets "002-Template.mlt".
        _ContentInfo info;
        info.contentNumber = number;
        info.contentName = name;
        info.relatedFiles = std::move(related);
        _ContSrvResult r = 0;
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_NE(server->addContentInformation(type, info, r), ModelPartId_Void) << type << ":" << number;
        return info.fileName;
    }
    std::string nameOf(_ContType type, UINT32 number) {
        UINT32 id = server->getContentId(type, number);
        std::string name = "<none>";
        if (id != ModelPartId_Void) server->getContentName(type, id, name, false);
        return name;
    }
    bool holds(_ContType type, UINT32 number) {
        UINT32 id = server->getContentId(type, number);
        if (id == ModelPartId_Void) return false;
        // An id alone proves nothing: getContentId gives multi 3 the id 3 even while that slot is
        // empty. The number read back from the entry settles it.
        UINT32 n = ContentNumber_Void;
        return server->getContentNumber(type, id, n) == 1 && n == number;
    }

    // Each word takes one 32-bit slot; an empty list sends a request without any field.
    UINT32 request(UINT32 event, std::vector<UINT32> const& words, MemoryHolder* reply = nullptr) {
        MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
        for (UINT32 w : words)
            Convertor::encode(payload, w);
        return send(event, payload, reply);
    }
    UINT32 send(UINT32 event, MemoryHolder& payload, MemoryHolder* reply) {
        // The manager is held for the whole exchange, and released on return.
        std::lock_guard<EvtSrv_tollan::EventPortManager> lock(*manager);
        return client->sendServerPort(event, &payload, reply);
    }
    // The reply's 32-bit slots.
    std::vector<UINT32> replyWords(UINT32 event, std::vector<UINT32> const& words) {
        MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
        EXPECT_EQ(request(event, words, &reply), 1u);
        // Reading starts at the front again after the reply has been written.
        reply.rewind();
        std::vector<UINT32> out;
        // Leftover bytes that do not fill a slot are dropped.
        while (reply.getRestSize() >= 4) {
            UINT32 v = 0;
            Convertor::decode(reply, v);
            out.push_back(v);
        }
        return out;
    }
    // The types of the update notifications received so far.
    std::vector<UINT32> updates() {
        std::vector<UINT32> out;
        for (auto const& r : client->ofEvent(EvtTyp_UpdateContents))
            out.push_back(r.words.empty() ? 0xDEAD : r.words[0]);
        return out;
    }

    // Every file under the work folder on disk, by its path below it, with its bytes.
    std::map<std::string, std::string> diskFiles() {
        // The keys have no leading separator, such as "template.cfg". The map sorts them, so two
        // snapshots compare equal whatever order the folders are walked in.
        std::map<std::string, std::string> out;
        for (auto const& entry : std::filesystem::recursive_directory_iterator(work))
            if (entry.is_regular_file())
                out[entry.path().string().substr(work.size())] = readDisk(entry.path().string());
        return out;
    }
    // Every record of the user types in the model, one line each.
    std::vector<std::string> modelContents() {
        std::vector<std::string> out;
        // Relies on the user types being numbered without gaps from multi (1) to song (8).
        for (UINT32 type = ContType_Multi; type <= ContType_Song; ++type) {
            std::vector<_ContentInfo> list;
            server->getContentInfoList(static_cast<_ContType>(type), list);
            for (auto const& info : list) {
                // A line reads like 1:2:Lead:002-Template.mlt, followed by a colon and name for
                // each related file.
                std::string line = std::to_string(type) + ":" + std::to_string(info.contentNumber) + ":" +
                                   info.contentName + ":" + info.fileName;
                for (auto const& related : info.relatedFiles)
                    line += ":" + related;
                out.push_back(line);
            }
        }
        return out;
    }
    // The user types' configuration files and undo lists in the content file layer: the
    // size and a digest of each, by its path below the work folder.
    std::map<std::string, std::string> configurationFiles() {
        std::map<std::string, std::string> out;
        auto note = [&](std::string const& path) {
            std::string bytes = readLayer(path);
            out[path.substr(work.size())] =
                std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
        };
        for (UINT32 type = ContType_Multi; type <= ContType_Song; ++type) {
            note(work + Interface::getConfigurationName(static_cast<_ContType>(type)));
            note(server->getUndoFolder(static_cast<_ContType>(type)) + ".config");
        }
        return out;
    }

    UINT32 waveformCapacity = 10;
    // Declared first among the objects so that it is destroyed last, after everything that works
    // in its folders.
    TempDir dir;
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = contenttest::makeManager();
    std::unique_ptr<UpkeepServer> server;
    std::unique_ptr<RecordingPort> client;
    std::string work;
};

} // namespace upkeeptest
