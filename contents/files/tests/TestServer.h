#pragma once
// A content server for tests: records every progress event, can cancel a job when a
// given progress value goes out, names contents the way the content model would, and
// answers the wave hooks from the keybanks.
#include "contents/files/Data.h"
#include "contents/server/Server.h"
#include "services/events/Convertor.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"

#include <cstring>
#include <map>
#include <vector>

// Each test server has an event-port manager of its own with only the in-process
// transport; built before the server, which lives on it.
struct TestServerManager {
    static std::unique_ptr<EvtSrv_tollan::PortEntityManager> createDirect(EvtSrv_tollan::EventPortManager& owner) {
        return std::make_unique<EvtSrv_tollan::DirectPortManager>(&owner);
    }
    static EvtSrv_tollan::EventPortManager::Options options() {
        static constexpr EvtSrv_tollan::EventPortManager::TransportRow directOnly[] = {
            {"EVTSRV_STOP_DIRECT", &createDirect}};
        EvtSrv_tollan::EventPortManager::Options o;
        o.hostName = [](std::string& name) {
            name = "studio";
            return true;
        };
        o.sleep = [](SINT32) {};
        o.transports = directOnly;
        o.transportsCount = 1;
        return o;
    }
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager =
        std::make_unique<EvtSrv_tollan::EventPortManager>(options());
};

class TestServer : private TestServerManager, public ContSrv_tollan::Server {
public:
    TestServer() : Server(manager.get(), 128, 0, 0, 1, 0, 0, 0, "/t/preset", "/t/user", true) {}
    ~TestServer() override { stopSaveLoadThread(); }

    // The containers read and write their data files under this folder.
    void setWorkDirectory(char const* directory) { setWorkFolder(directory ? directory : ""); }
    struct Progress {
        UINT32 port;
        UINT32 job;
        UINT32 value;
        UINT32 result;
    };

    std::vector<Progress> progress;
    UINT32 cancelAt = 0;    // progress value at which the job is cancelled; 0 never
    bool acceptContents = true; // false: every content is refused with 39
    std::map<UINT32, std::vector<UINT8>> receivedWaves; // wave id -> bytes
    std::vector<std::string> voiceNames;
    std::map<UINT32, UINT32> lastWaveformMap;

    static UINT8 waveByte(UINT32 waveId, UINT32 at) { return static_cast<UINT8>(waveId * 7 + at); }

    std::vector<UINT32> values() const {
        std::vector<UINT32> v;
        for (auto const& p : progress) v.push_back(p.value);
        return v;
    }

    UINT32 addContentInformation(ContSrv_tollan::_ContType type, ContSrv_tollan::_ContentInfo& info,
                                 ContSrv_tollan::_ContSrvResult& result) override {
        if (!acceptContents) {
            // As a server whose content model could not be built.
            result = ContSrv_tollan::ContSrvResult_NoModel;
            return ContSrv_tollan::ModelPartId_Void;
        }
        createDataFilename(type, info.contentNumber, info.fileName);
        result = ContSrv_tollan::ContSrvResult_Success;
        return info.contentNumber;
    }

    ContSrv_tollan::_ContSrvResult getWaveInfoFromKeybank(
        ContSrv_tollan::WaveformData& waveform, std::vector<ContSrv_tollan::ProjectFile::_WaveInfo>& waves) override {
        waves.clear();
        for (UINT32 i = 0; i < waveform.getKeybankSum(); ++i) {
            ContSrv_tollan::WaveformData::Keybank kb{};
            if (waveform.getKeybank(kb, i) != 1) return 15;
            waves.push_back({kb.sampleLength, kb.waveId[0], kb.waveAddress[0]});
        }
        return 1;
    }
    ContSrv_tollan::_ContSrvResult setWaveInfoToKeybank(
        ContSrv_tollan::WaveformData&, std::vector<ContSrv_tollan::ProjectFile::_WaveInfo> const&) override {
        return 1;
    }
    ContSrv_tollan::_ContSrvResult receiveWaveImageFromMemory(UINT8* block, UINT32 length, UINT32 waveId,
                                                              UINT32 offset) override {
        for (UINT32 i = 0; i < length; ++i) block[i] = waveByte(waveId, offset + i);
        return 1;
    }
    ContSrv_tollan::_ContSrvResult sendWaveImageToMemory(UINT8 const* block, UINT32 length, UINT32 waveId,
                                                         UINT32 offset) override {
        auto& bytes = receivedWaves[waveId];
        if (bytes.size() != offset) return 15;
        bytes.insert(bytes.end(), block, block + length);
        return 1;
    }
    ContSrv_tollan::_ContSrvResult exchangeWaveformNumber(ContSrv_tollan::Data&,
                                                          std::map<UINT32, UINT32> const& map) override {
        lastWaveformMap = map;
        return 1;
    }
    ContSrv_tollan::_ContSrvResult exchangeVoiceName(ContSrv_tollan::Data&, char const* name) override {
        voiceNames.push_back(name);
        return 1;
    }

protected:
    ContSrv_tollan::_ContSrvResult sendEvent(UINT32 port, UINT32 type, EvtSrv_tollan::MemoryHolder& payload) override {
        if (type != ContSrv_tollan::EvtTyp_ProgressSave) return 15;
        UINT32 words[3] = {};
        payload.rewind();
        EvtSrv_tollan::Convertor::decode(payload, words, 3);
        progress.push_back({port, words[0], words[1], words[2]});
        // Called under the server's lock: mark the job directly.
        if (cancelAt && words[1] == cancelAt) markCancelled(words[0]);
        return 1;
    }
};
