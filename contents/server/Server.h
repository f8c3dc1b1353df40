#pragma once
// The content server as the container and configuration code see it: progress and
// cancel bookkeeping of save jobs, work directories, registration of extracted
// contents and the conversion hooks a derived server provides. The event-port side
// (sending to client ports, the content model) is added on top of this class.
#include "contents/files/ProjectFile.h"
#include "contents/interface/Interface.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace EvtSrv_tollan {
class MemoryHolder;
}

namespace ContSrv_tollan {

class Data;
class WaveformData;

inline constexpr UINT32 EvtTyp_ProgressSave = 61;
inline constexpr UINT32 ProgressValue_End = 1000;
inline constexpr UINT32 ProgressValue_CancelEnd = 0xFFFFFFFFu;
inline constexpr UINT32 ProgressValue_ErrorEnd = 0xFFFFFFFEu;

class Server : public Interface {
public:
    Server();
    explicit Server(std::array<UINT32, 7> const& userCapacities);
    ~Server() override;

    bool getCancelFlag(UINT32 jobId);
    // Marks a running job as cancelled; the save loop notices it between chunks.
    void setCancelFlag(UINT32 jobId);
    void sendSaveProgress(UINT32 clientPortIndex, UINT32 jobId, UINT32 value, _ContSrvResult result, bool takeLock);

    void setWorkDirectory(char const* directory);
    void getWorkDirectory(std::string& out, _ContType type);
    _ContSrvResult setEntryInformation(_ContType type, ProjectFile::EntryElement& element);
    void getSampleVoiceName(std::string& out, UINT32 waveformNumber);

    // Hooks of a server that knows the instrument's data; the base handles nothing.
    virtual _ContSrvResult exchangeWaveformNumber(Data& voice, std::map<UINT32, UINT32> const& waveformNumbers);
    virtual _ContSrvResult exchangeVoiceName(Data& voice, char const* name);
    virtual bool isUserVoiceInPerformance(Data& performance);
    virtual _ContSrvResult setWaveInfoToKeybank(WaveformData& waveform,
                                                std::vector<ProjectFile::_WaveInfo> const& waveInfos);
    virtual _ContSrvResult getWaveInfoFromKeybank(WaveformData& waveform,
                                                  std::vector<ProjectFile::_WaveInfo>& waveInfos);
    virtual _ContSrvResult sendWaveImageToMemory(UINT8 const* block, UINT32 blockLength, UINT32 waveId,
                                                 UINT32 offsetInWave);
    virtual _ContSrvResult receiveWaveImageFromMemory(UINT8* block, UINT32 blockLength, UINT32 waveId,
                                                      UINT32 offsetInWave);

protected:
    // Delivery of an event to a client port; the base has no ports and drops it.
    virtual _ContSrvResult sendEvent(UINT32 clientPortIndex, UINT32 eventType, EvtSrv_tollan::MemoryHolder& payload);

    std::mutex mutex_;
    std::set<UINT32> cancelledJobs_;
    std::string workDirectory_;
};

} // namespace ContSrv_tollan
