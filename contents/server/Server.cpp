#include "contents/server/Server.h"

#include "contents/files/Data.h"
#include "services/events/Convertor.h"

#include <cstdio>

namespace ContSrv_tollan {

namespace {

bool isEndValue(UINT32 value) {
    return value == ProgressValue_End || value == ProgressValue_CancelEnd || value == ProgressValue_ErrorEnd;
}

constexpr UINT32 ProgressPayloadSize = 12;

} // namespace

Server::Server() = default;

Server::Server(std::array<UINT32, 7> const& userCapacities) : Interface(userCapacities) {}

Server::~Server() = default;

bool Server::getCancelFlag(UINT32 jobId) {
    std::lock_guard lock(mutex_);
    return cancelledJobs_.count(jobId) != 0;
}

void Server::setCancelFlag(UINT32 jobId) {
    std::lock_guard lock(mutex_);
    cancelledJobs_.insert(jobId);
}

void Server::sendSaveProgress(UINT32 clientPortIndex, UINT32 jobId, UINT32 value, _ContSrvResult result,
                              bool takeLock) {
    EvtSrv_tollan::MemoryHolder payload(ProgressPayloadSize);
    EvtSrv_tollan::Convertor::encode(payload, jobId);
    EvtSrv_tollan::Convertor::encode(payload, value);
    EvtSrv_tollan::Convertor::encode(payload, result);
    std::unique_lock lock(mutex_, std::defer_lock);
    if (takeLock) lock.lock();
    sendEvent(clientPortIndex, EvtTyp_ProgressSave, payload);
    if (isEndValue(value)) cancelledJobs_.erase(jobId);
}

_ContSrvResult Server::sendEvent(UINT32, UINT32, EvtSrv_tollan::MemoryHolder&) { return ContSrvResult_OutOfRange; }

void Server::setWorkDirectory(char const* directory) {
    std::lock_guard lock(mutex_);
    workDirectory_ = directory ? directory : "";
}

void Server::getWorkDirectory(std::string& out, _ContType type) {
    std::lock_guard lock(mutex_);
    out = workDirectory_ + getSubDirectoryName(type);
}

_ContSrvResult Server::setEntryInformation(_ContType type, ProjectFile::EntryElement& element) {
    if (type >= ContType_Multi && type <= ContType_Song) {
        _ContentInfo info;
        info.contentNumber = element.contentNumber;
        info.contentName = element.contentName;
        info.favoriteFlag = element.favoriteFlag;
        info.relatedFiles = element.relatedFiles;
        _ContSrvResult result = ContSrvResult_Success;
        UINT32 holder;
        {
            std::lock_guard lock(mutex_);
            holder = addContentInformation(type, info, result);
        }
        if (holder != ModelPartId_Void) element.fileName = info.fileName;
        return result;
    }
    if (element.contentNumber == ContentNumber_Unused) return ContSrvResult_OutOfRange;
    std::string name;
    if (createDataFilename(type, element.contentNumber, name) == ContSrvResult_Success) element.fileName = name;
    return ContSrvResult_Success;
}

void Server::getSampleVoiceName(std::string& out, UINT32 waveformNumber) {
    char name[32];
    std::snprintf(name, sizeof name, "256:256:Waveform %04u", waveformNumber);
    out = name;
}

_ContSrvResult Server::exchangeWaveformNumber(Data&, std::map<UINT32, UINT32> const&) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::exchangeVoiceName(Data&, char const*) { return ContSrvResult_OutOfRange; }
bool Server::isUserVoiceInPerformance(Data&) { return false; }
_ContSrvResult Server::setWaveInfoToKeybank(WaveformData&, std::vector<ProjectFile::_WaveInfo> const&) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::getWaveInfoFromKeybank(WaveformData&, std::vector<ProjectFile::_WaveInfo>&) {
    return ContSrvResult_OutOfRange;
}
_ContSrvResult Server::sendWaveImageToMemory(UINT8 const*, UINT32, UINT32, UINT32) { return ContSrvResult_OutOfRange; }
_ContSrvResult Server::receiveWaveImageFromMemory(UINT8*, UINT32, UINT32, UINT32) {
    return ContSrvResult_OutOfRange;
}

} // namespace ContSrv_tollan
