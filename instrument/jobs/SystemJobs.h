#pragma once
// The small jobs of the controller: the dimensions of the live models, switching
// every insertion or arpeggio switch off, and the system settings stored into and
// reflected from the system content file.
//
// The system file is a sequence of sections, each a big-endian 32-bit byte count
// and the memory image of one node of the system model: "system", every
// "audioInputParts" entry, "master", every "microTunings" entry, "sequencer",
// every "quickSetups" entry. The counts are the live model's; the file holds no
// count or version of its own.
#include "instrument/controller/JobReceiver.h"
#include "tollan_types.h"

namespace ContSrv_tollan {
class Data;
}

namespace CMA_tollan {

// The model-information jobs append three 32-bit values behind the reply's
// result slot and answer 1; without a reply holder they write nothing and answer 2.

// Audio-input parts, micro tunings and quick setups of the system model.
class GetSystemModelInfo : public JobReceiver {
public:
    using JobReceiver::JobReceiver;
    ~GetSystemModelInfo() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
};

// Parts, audio-input parts and insertion blocks of the multi model.
class GetMultiModelInfo : public JobReceiver {
public:
    using JobReceiver::JobReceiver;
    ~GetMultiModelInfo() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
};

// Parts, elements and insertion blocks of the voice models (elements before
// insertion blocks, unlike the voice model spec).
class GetVoiceModelInfo : public JobReceiver {
public:
    using JobReceiver::JobReceiver;
    ~GetVoiceModelInfo() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
};

// Parts, elements and key banks of the waveform model.
class GetWaveModelInfo : public JobReceiver {
public:
    using JobReceiver::JobReceiver;
    ~GetWaveModelInfo() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
};

class ExecInsEffAllOff : public JobReceiver {
public:
    using JobReceiver::JobReceiver;
    ~ExecInsEffAllOff() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
};

class ExecArpSwAllOff : public JobReceiver {
public:
    using JobReceiver::JobReceiver;
    ~ExecArpSwAllOff() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
};

class SystemStore : public JobReceiver {
public:
    using JobReceiver::JobReceiver;
    ~SystemStore() override;
    // 1 stored: "Mode Edit" back to 0 and the store reported to the instrument.
    // Otherwise the result of storeSystemFile, and nothing else is touched.
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
    // The live system model into the system content file: 1, or 22 when the file
    // does not open, gives no data or cannot take a section.
    UINT32 storeSystemFile();
    // Every section at the data's offset: 1, or 22 at the first section that
    // cannot be written (the sections before it stay written).
    UINT32 escapeSystemData(ContSrv_tollan::Data* data);
};

// Answers its event with the base's 0; its work is reflectSystemContents.
class SystemReflect : public JobReceiver {
public:
    using JobReceiver::JobReceiver;
    ~SystemReflect() override;
    // The system file at path into the live system model; when that fails the
    // system model is initialised instead. Either way "Mode Edit" goes back to 0.
    // The result is that of reflectSystemFile.
    UINT32 reflectSystemContents(char const* path);
    // 1, 22 when the file does not open or gives no data, or the refusal of
    // recallSystemData.
    UINT32 reflectSystemFile(char const* path);
    // Every section from the data's offset into the live system model, stored with
    // force. 1, 22 for a section cut short, 24 for a section whose size is not its
    // node's; a refused section stops the recall there, with the offset on it.
    UINT32 recallSystemData(ContSrv_tollan::Data* data);
};

} // namespace CMA_tollan
