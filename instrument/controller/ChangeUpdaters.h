#pragma once
// The change rules: a change of one kind of parameter that sets off work on the
// whole model. A new program number of a multi part recalls that voice into the
// part, a new wave number or wave selection of an element reflects its waveform,
// a new current multi or demo number runs its job, and a new voice type resets the
// voice's element count. The jobs are reached as job receivers, with the request
// their event carries.
#include "instrument/controller/TriggerUpdater.h"
#include "tollan_types.h"

namespace EvtSrv_tollan {
class EventPort;
class MemoryHolder;
} // namespace EvtSrv_tollan

namespace CMA_tollan {

class AdditionalParameterModel;
class GeneralStateManagementTool;
class JobReceiver;
class MultiParameterModel;
class VoiceParameterModel;
class VoiceParameterModelMap;

// Program number (2) of a multi part's "voice" block: the voice content number
// formed with the same block's bank select MSB (0) and LSB (1) is recalled into
// the part by the reflect job, or, in the voice state with a forwarding port set,
// sent to the forwarding client instead.
class ProgramChangeUpdater final : public TriggerUpdater<UINT8> {
public:
    static constexpr UINT32 Index_BankSelectMsb = 0;
    static constexpr UINT32 Index_BankSelectLsb = 1;
    static constexpr UINT32 Index_ProgramNumber = 2;

    // The additional model is not needed by the rule.
    ProgramChangeUpdater(MultiParameterModel& multi, AdditionalParameterModel& additional, JobReceiver& job,
                         GeneralStateManagementTool* state);
    ~ProgramChangeUpdater() override;

    void initMmsEventPort(EvtSrv_tollan::EventPort* port, UINT32 client);
    EvtSrv_tollan::EventPort* mmsEventPort() const { return port_; }
    UINT32 mmsClient() const { return client_; }

    void exec(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

    static UINT32 partNumber(ModelSrv_tollan::ModelPart* block);
    static UINT32 voiceContentNumber(UINT8 msb, UINT8 lsb, UINT8 program) {
        return (((static_cast<UINT32>(msb) << 8) | lsb) << 8) | program;
    }

private:
    MultiParameterModel& multi_;
    JobReceiver& job_;
    GeneralStateManagementTool* state_;
    EvtSrv_tollan::EventPort* port_ = nullptr;
    UINT32 client_ = 0;
};

// Number (0) of the additional model's "multi" (or "demo") block: the job runs with
// the request (u32 number, u8 1).
class MultiChangeUpdater final : public TriggerUpdater<UINT8> {
public:
    MultiChangeUpdater(AdditionalParameterModel& additional, JobReceiver& job, GeneralStateManagementTool* state);
    ~MultiChangeUpdater() override;
    void exec(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

private:
    JobReceiver& job_;
    GeneralStateManagementTool* state_;
};

class DemoChangeUpdater final : public TriggerUpdater<UINT8> {
public:
    DemoChangeUpdater(AdditionalParameterModel& additional, JobReceiver& job, GeneralStateManagementTool* state);
    ~DemoChangeUpdater() override;
    void exec(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

private:
    JobReceiver& job_;
    GeneralStateManagementTool* state_;
};

// "Wave Select" (1 of an element's 8-bit block) and "Wave Number" (0 of its 16-bit
// block): the waveform reflect job runs with the element's current pair.
class WaveSelectChangeUpdater final : public TriggerUpdater<UINT8> {
public:
    static constexpr UINT32 Index_WaveSelect = 1;

    WaveSelectChangeUpdater(VoiceParameterModelMap& voices, JobReceiver& job);
    ~WaveSelectChangeUpdater() override;
    void exec(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;

    static UINT32 partNumber(ModelSrv_tollan::ModelPart* block);
    static UINT32 elementNumber(ModelSrv_tollan::ModelPart* block);

private:
    JobReceiver& job_;
};

class WaveNumberChangeUpdater final : public TriggerUpdater<UINT16> {
public:
    static constexpr UINT32 Index_WaveNumber = 0;

    WaveNumberChangeUpdater(VoiceParameterModelMap& voices, JobReceiver& job);
    ~WaveNumberChangeUpdater() override;
    void exec(ModelSrv_tollan::ModelPart* block, UINT16 const& value, UINT32 id) override;

    static UINT32 partNumber(ModelSrv_tollan::ModelPart* block);
    static UINT32 elementNumber(ModelSrv_tollan::ModelPart* block);

private:
    JobReceiver& job_;
};

// Any change of a voice's "type": "Number of Element" (22 of the common block)
// takes its initial value for the new type, without force.
class VoiceTypeChangeUpdater final : public TriggerUpdater<UINT8> {
public:
    static constexpr UINT32 Index_NumberOfElement = 22;

    // Watches every voice model the map holds now.
    explicit VoiceTypeChangeUpdater(VoiceParameterModelMap& voices);
    ~VoiceTypeChangeUpdater() override;
    // Watches one more voice model (one the map created later).
    void subscribe(VoiceParameterModel& voice);
    void exec(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 id) override;
};

// The request of a waveform reflect (event 18) and of a voice reflect (event 17),
// as the change rules hand them to their jobs: fields in 4-byte slots, the holder
// rewound to its first payload slot.
void writeWaveformReflectRequest(EvtSrv_tollan::MemoryHolder& holder, UINT32 part, UINT32 element, UINT16 waveNumber,
                                 UINT8 waveSelect);
void writeVoiceReflectRequest(EvtSrv_tollan::MemoryHolder& holder, UINT32 contentNumber, UINT32 part, UINT8 flag);

} // namespace CMA_tollan
