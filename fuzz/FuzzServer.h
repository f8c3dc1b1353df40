#pragma once
// A content server for the container target: an event-port manager of its own with
// only the in-process transport, data files under one folder that is emptied after
// every input, and wave hooks that read what the container hands them through the
// real keybank reader, touching every byte so that a bad bound shows up at once.
#include "FuzzSupport.h"

#include "contents/files/Data.h"
#include "contents/server/Server.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tollan_fuzz {

struct FuzzServerManager {
    static std::unique_ptr<EvtSrv_tollan::PortEntityManager> createDirect(EvtSrv_tollan::EventPortManager& owner) {
        return std::make_unique<EvtSrv_tollan::DirectPortManager>(&owner);
    }
    static EvtSrv_tollan::EventPortManager::Options options() {
        static constexpr EvtSrv_tollan::EventPortManager::TransportRow directOnly[] = {
            {"EVTSRV_STOP_DIRECT", &createDirect}};
        EvtSrv_tollan::EventPortManager::Options o;
        o.hostName = [](std::string& name) {
            name = "fuzz";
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

inline UINT32 touch(UINT8 const* bytes, UINT32 n) {
    UINT32 sum = 0;
    for (UINT32 i = 0; i < n; ++i) sum += bytes[i];
    return sum;
}

class FuzzServer : private FuzzServerManager, public ContSrv_tollan::Server {
public:
    static constexpr char WorkFolder[] = "/fuzz/work/";

    // root: the folder under which the server looks for its preset and user
    // folders on disk; requests that touch the disk stay inside it.
    explicit FuzzServer(char const* root = "/fuzz")
        : Server(manager.get(), 128, 0, 0, 1, 0, 0, 0, (std::string(root) + "/preset").c_str(),
                 (std::string(root) + "/user").c_str(), true) {
        setWorkFolder(WorkFolder);
    }
    ~FuzzServer() override { stopSaveLoadThread(); }

    UINT32 touched = 0;

    UINT32 addContentInformation(ContSrv_tollan::_ContType type, ContSrv_tollan::_ContentInfo& info,
                                 ContSrv_tollan::_ContSrvResult& result) override {
        createDataFilename(type, info.contentNumber, info.fileName);
        result = ContSrv_tollan::ContSrvResult_Success;
        return info.contentNumber;
    }
    ContSrv_tollan::_ContSrvResult getWaveInfoFromKeybank(
        ContSrv_tollan::WaveformData& waveform, std::vector<ContSrv_tollan::ProjectFile::_WaveInfo>& waves) override {
        waves.clear();
        for (UINT32 i = 0; i < waveform.getKeybankSum(); ++i) {
            ContSrv_tollan::WaveformData::Keybank kb{};
            if (waveform.getKeybank(kb, i) != ContSrv_tollan::ContSrvResult_Success) return 15;
            waves.push_back({kb.sampleLength, kb.waveId[0], kb.waveAddress[0]});
        }
        return ContSrv_tollan::ContSrvResult_Success;
    }
    // Gives every keybank the id of its wave, as the wave memory would.
    ContSrv_tollan::_ContSrvResult setWaveInfoToKeybank(
        ContSrv_tollan::WaveformData& waveform,
        std::vector<ContSrv_tollan::ProjectFile::_WaveInfo> const& waves) override {
        UINT32 const n = waveform.getKeybankSum();
        for (UINT32 i = 0; i < n && i < waves.size(); ++i) {
            ContSrv_tollan::WaveformData::Keybank kb{};
            if (waveform.getKeybank(kb, i) != ContSrv_tollan::ContSrvResult_Success) return 15;
            kb.waveId[0] = waves[i].waveId;
            kb.waveAddress[0] = waves[i].waveAddress;
            if (waveform.setKeybank(kb, i) != ContSrv_tollan::ContSrvResult_Success) return 15;
        }
        return ContSrv_tollan::ContSrvResult_Success;
    }
    ContSrv_tollan::_ContSrvResult sendWaveImageToMemory(UINT8 const* block, UINT32 length, UINT32,
                                                         UINT32) override {
        touched += touch(block, length);
        return ContSrv_tollan::ContSrvResult_Success;
    }
    // The wave memory's bytes when a container is written (seed corpora).
    ContSrv_tollan::_ContSrvResult receiveWaveImageFromMemory(UINT8* block, UINT32 length, UINT32 waveId,
                                                              UINT32 offset) override {
        for (UINT32 i = 0; i < length; ++i) block[i] = static_cast<UINT8>(waveId * 7 + offset + i);
        return ContSrv_tollan::ContSrvResult_Success;
    }
    ContSrv_tollan::_ContSrvResult exchangeWaveformNumber(ContSrv_tollan::Data& voice,
                                                          std::map<UINT32, UINT32> const&) override {
        touched += touch(voice.getPointer(), voice.getSize());
        return ContSrv_tollan::ContSrvResult_Success;
    }
    ContSrv_tollan::_ContSrvResult exchangeVoiceName(ContSrv_tollan::Data& voice, char const* name) override {
        touched += touch(voice.getPointer(), voice.getSize());
        while (*name) touched += static_cast<UINT8>(*name++);
        return ContSrv_tollan::ContSrvResult_Success;
    }
    bool isUserVoiceInPerformance(ContSrv_tollan::Data& performance) override {
        return touch(performance.getPointer(), performance.getSize()) & 1;
    }

protected:
    ContSrv_tollan::_ContSrvResult sendEvent(UINT32, UINT32, EvtSrv_tollan::MemoryHolder&) override {
        return ContSrv_tollan::ContSrvResult_Success;
    }
};

} // namespace tollan_fuzz
