#pragma once
// The voice and waveform jobs: recall, reflect, compare, initialise and store of
// one part's voice, and the waveform reflect and reload. Until each job is built
// it answers 15, so that the dispatch goes on to the next receiver of its event.
#include "instrument/controller/JobReceiver.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/SystemParameterModel.h"

namespace CMA_tollan {

class WaveformReflect : public JobReceiver {
public:
    WaveformReflect(JobTools* tools, UINT32 eventType);
    ~WaveformReflect() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
};

class UserWaveformReload : public WaveformReflect {
public:
    using WaveformReflect::WaveformReflect;
    ~UserWaveformReload() override;
};

// Base of the voice jobs; never registered.
class VoiceRecallBase : public WaveformReflect {
public:
    using WaveformReflect::WaveformReflect;
    ~VoiceRecallBase() override;
};

class VoiceReflect : public VoiceRecallBase {
public:
    // Takes the system node and the editor-state voice node of the tools' core model.
    VoiceReflect(JobTools* tools, UINT32 eventType);
    ~VoiceReflect() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;

    SystemParameterModel::SystemNode* systemNode() const { return systemNode_; }
    AdditionalParameterModel::VoiceNode* additionalVoiceNode() const { return additionalVoiceNode_; }

protected:
    // Not owned; null when the tools have no core model.
    SystemParameterModel::SystemNode* systemNode_ = nullptr;
    AdditionalParameterModel::VoiceNode* additionalVoiceNode_ = nullptr;
};

class VoiceReflectAtPreStore : public VoiceReflect {
public:
    using VoiceReflect::VoiceReflect;
    ~VoiceReflectAtPreStore() override;
};

class VoiceRecallCompare : public VoiceReflect {
public:
    using VoiceReflect::VoiceReflect;
    ~VoiceRecallCompare() override;
};

class VoiceRecallCompareAtPreStore : public VoiceRecallCompare {
public:
    using VoiceRecallCompare::VoiceRecallCompare;
    ~VoiceRecallCompareAtPreStore() override;
};

// Base of the voice initialise jobs; never registered.
class JobVoiceInitBase : public VoiceRecallBase {
public:
    using VoiceRecallBase::VoiceRecallBase;
    ~JobVoiceInitBase() override;
};

class JobVoiceInitNormal : public JobVoiceInitBase {
public:
    using JobVoiceInitBase::JobVoiceInitBase;
    ~JobVoiceInitNormal() override;
};

class JobVoiceInitDrum : public JobVoiceInitBase {
public:
    using JobVoiceInitBase::JobVoiceInitBase;
    ~JobVoiceInitDrum() override;
};

class JobVoiceStore : public VoiceRecallBase {
public:
    using VoiceRecallBase::VoiceRecallBase;
    ~JobVoiceStore() override;
};

class JobMixVoiceStore : public JobVoiceStore {
public:
    using JobVoiceStore::JobVoiceStore;
    ~JobMixVoiceStore() override;
};

} // namespace CMA_tollan
