#include "instrument/jobs/VoiceJobs.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/jobs/JobTools.h"

namespace CMA_tollan {

WaveformReflect::WaveformReflect(JobTools* tools, UINT32 eventType) : JobReceiver(tools, eventType) {}
WaveformReflect::~WaveformReflect() = default;

UINT32 WaveformReflect::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder*) {
    return JobResult_NotHandled;
}

UserWaveformReload::~UserWaveformReload() = default;
VoiceRecallBase::~VoiceRecallBase() = default;

VoiceReflect::VoiceReflect(JobTools* tools, UINT32 eventType) : VoiceRecallBase(tools, eventType) {
    CoreModel* core = tools ? tools->getCoreModel() : nullptr;
    if (!core) return;
    if (SystemParameterModel* system = core->system()) systemNode_ = &system->system;
    if (AdditionalParameterModel* additional = core->additional()) additionalVoiceNode_ = &additional->voice;
}

VoiceReflect::~VoiceReflect() = default;

UINT32 VoiceReflect::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder*) {
    return JobResult_NotHandled;
}

VoiceReflectAtPreStore::~VoiceReflectAtPreStore() = default;
VoiceRecallCompare::~VoiceRecallCompare() = default;
VoiceRecallCompareAtPreStore::~VoiceRecallCompareAtPreStore() = default;
JobVoiceInitBase::~JobVoiceInitBase() = default;
JobVoiceInitNormal::~JobVoiceInitNormal() = default;
JobVoiceInitDrum::~JobVoiceInitDrum() = default;
JobVoiceStore::~JobVoiceStore() = default;
JobMixVoiceStore::~JobMixVoiceStore() = default;

} // namespace CMA_tollan
