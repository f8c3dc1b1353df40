#pragma once
// The voice and waveform jobs: recall, reflect, compare, initialise and store of
// one part's voice, and the waveform reflect and reload. The job tools run the
// same recall, escape and reflect through these classes, so there is one copy of
// each algorithm.
#include "instrument/controller/JobReceiver.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/SystemParameterModel.h"

namespace ContSrv_tollan {
class Data;
class WaveformData;
} // namespace ContSrv_tollan

namespace CMA_tollan {

class WaveformReflect : public JobReceiver {
public:
    WaveformReflect(JobTools* tools, UINT32 eventType);
    ~WaveformReflect() override;
    // Payload: u32 part, u32 element, u16 wave number, u8 wave select.
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;

    // Select 0 preset, 1 user waveform; any other select does nothing.
    void reflectWaveform(UINT16 number, UINT8 select, UINT32 part, UINT32 element);
    // 1 when the user waveform can still be read, else 22.
    UINT32 reflectUserWaveformFile(UINT32 part, UINT32 element, UINT16 number);
    void setKeybankTotalCount(UINT32 part, UINT32 element, UINT32 count);
    void deleteWaveform(UINT32 part, UINT32 element) { setKeybankTotalCount(part, element, 0); }
    // Nothing needs the user waveform's data here.
    void recallUserWaveformData(ContSrv_tollan::WaveformData*, UINT32, UINT32) {}
};

class UserWaveformReload : public WaveformReflect {
public:
    using WaveformReflect::WaveformReflect;
    ~UserWaveformReload() override;
    // No payload; answers 1.
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;

    // Part 0 in the voice state, every part in the multi and demo states.
    void reload();
    void reloadOfPart(UINT32 part);
    void reloadOfElement(UINT32 part, UINT32 element);
};

// Base of the voice jobs; never registered.
class VoiceRecallBase : public WaveformReflect {
public:
    using WaveformReflect::WaveformReflect;
    ~VoiceRecallBase() override;

    // Voice content data at the data's offset into the part's live models. 1, 2
    // without models, 22 or 24 for data cut short or not for this model (what was
    // read before the fault stays).
    UINT32 recallVoiceData(ContSrv_tollan::Data* data, UINT32 part);
    // The part's live voice appended as voice content data; blocks that belong to
    // the multi in the current state go as placeholders that keep the bytes there.
    UINT32 escapeVoiceData(ContSrv_tollan::Data* data, UINT32 part);
    // out shares the stored voice's bytes (offset 28) and 1; with create an
    // initialised voice of the number's type when none is stored; else 22.
    UINT32 getVoiceData(UINT32 number, ContSrv_tollan::Data& out, bool create);
    // 1 for the drum banks, else 0.
    static UINT32 traceVoiceType(UINT32 number);
    void reflectWaveformFiles(UINT32 part);
};

class VoiceReflect : public VoiceRecallBase {
public:
    // Takes the system node and the editor-state voice node of the tools' core model.
    VoiceReflect(JobTools* tools, UINT32 eventType);
    ~VoiceReflect() override;
    // Payload: u32 content number, u32 part, u8 flag.
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;

    // A voice that cannot be read is initialised instead (answer 1).
    UINT32 reflectVoiceContents(UINT32 number, UINT32 part, bool full);
    UINT32 reflectVoiceFile(UINT32 number, UINT32 part);
    void preReflect(UINT32 part, bool full);
    void postReflect(UINT32 part, bool full);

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
    // Payload: u8 MSB, u8 LSB, u8 program, u32 part.
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
};

class VoiceRecallCompare : public VoiceReflect {
public:
    using VoiceReflect::VoiceReflect;
    ~VoiceRecallCompare() override;
    // Payload: u8 mode, u32 part.
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;

    UINT32 escapeVoiceContents(ContSrv_tollan::Data* data, UINT32 part);
    UINT32 recallVoiceContents(ContSrv_tollan::Data* data, UINT32 part);

protected:
    // The part's compare buffer rewound, or null (answer 24).
    ContSrv_tollan::Data* compareBuffer(UINT32 part);
    // The multi model, the part's voice model and the arpeggio model.
    void enableUpdateOfPart(UINT32 part, bool on);
};

class VoiceRecallCompareAtPreStore : public VoiceRecallCompare {
public:
    using VoiceRecallCompare::VoiceRecallCompare;
    ~VoiceRecallCompareAtPreStore() override;
    // Payload: u8 mode, u32 part.
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
};

// Base of the voice initialise jobs; never registered.
class JobVoiceInitBase : public VoiceRecallBase {
public:
    using VoiceRecallBase::VoiceRecallBase;
    ~JobVoiceInitBase() override;

    void initializeToCommon1Block(UINT32 part, UINT8 voiceType);
    void skipToCommon1Block(UINT32 part);
    void initializeToElementBlock(UINT32 part, UINT32 element, UINT8 wave);
    void skipToElementBlock(UINT32 part, UINT32 element);
    void initializeToCommon2Block(UINT32 part);
    // Current values of the part EQ and the arpeggio announced again.
    void skipToCommon2Block(UINT32 part);

protected:
    // Event 80 or 81 around initialise: voice state only, part 0.
    template <class Init> UINT32 runOnPartZero(EvtSrv_tollan::MemoryHolder* in, Init const& init);
    // The whole initialise with a key or element selection.
    template <class Select>
    UINT32 initializeVoice(UINT32 part, UINT8 voiceType, UINT8 all, UINT8 common, Select const& select);
};

class JobVoiceInitNormal : public JobVoiceInitBase {
public:
    using JobVoiceInitBase::JobVoiceInitBase;
    ~JobVoiceInitNormal() override;
    // Payload: u8 all flag, u8 wave flag, u8 common flag, u8 element mask.
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
    UINT32 initialize(UINT32 part, UINT8 all, UINT8 wave, UINT8 common, UINT8 mask);
};

class JobVoiceInitDrum : public JobVoiceInitBase {
public:
    using JobVoiceInitBase::JobVoiceInitBase;
    ~JobVoiceInitDrum() override;
    // Payload: u8 all flag, u8 wave flag, u8 common flag, u8 key flag, u8 key.
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
    // Key flag 1 selects the one key numbered key.
    UINT32 initialize(UINT32 part, UINT8 all, UINT8 wave, UINT8 common, UINT8 keyFlag, UINT8 key);
    // keyFlags holds keyCount flags (may be null when keyCount is 0).
    UINT32 initialize(UINT32 part, UINT8 all, UINT8 wave, UINT8 common, UINT8 keyCount, bool const* keyFlags);
};

class JobVoiceStore : public VoiceRecallBase {
public:
    using VoiceRecallBase::VoiceRecallBase;
    ~JobVoiceStore() override;
    // Payload: u8 MSB, u8 LSB, u8 program; stores part 0.
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;

    UINT32 storeVoiceContents(UINT32 number, UINT32 part);
    UINT32 storeVoiceFile(UINT32 number, UINT32 part);
    // Multi state: the data filled with the voice of the current part's selection.
    UINT32 serializeVoiceData(ContSrv_tollan::Data* data);
    UINT32 setRelatedWaveform(UINT32 number, UINT32 part);

protected:
    // "Progress" to 100, forced, and the additional model's port flushed.
    void finishProgress();
};

class JobMixVoiceStore : public JobVoiceStore {
public:
    using JobVoiceStore::JobVoiceStore;
    ~JobMixVoiceStore() override;
    // Payload: u32 part, u8 MSB, u8 LSB, u8 program.
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
};

} // namespace CMA_tollan
