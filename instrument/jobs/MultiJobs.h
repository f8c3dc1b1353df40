#pragma once
// The multi jobs: recall, reflect, compare, store, part copy and initialise of the
// multi and its parts. A multi's content data is its common and effect blocks, a
// part count N, N part blocks, both audio-input parts, the arpeggio common block and
// N arpeggio part blocks; the voices of the parts are reflected by the voice jobs.
#include "contents/files/ContTypes.h"
#include "instrument/jobs/VoiceJobs.h"
#include "instrument/model/MultiParameterModel.h"

namespace ContSrv_tollan {
class Data;
}

namespace CMA_tollan {

template <class T> class ModelUpdaterCma;

// Base of the multi jobs; never registered.
class MultiRecallBase : public VoiceReflect {
public:
    using VoiceReflect::VoiceReflect;
    ~MultiRecallBase() override;

    // Applies multi data at the data's offset to the live multi and arpeggio models;
    // count gets the part count read. 1, or the reader's 22/24 (2 without models):
    // a refused block stops the recall where it is.
    UINT32 recallMultiData(ContSrv_tollan::Data* data, UINT32& count);
    // The six common blocks only; without insertion the insertion block is stepped over.
    UINT32 recallMultiDataToCommonBlock(ContSrv_tollan::Data* data, bool insertion);
    // Appends the live multi with `count` part blocks; knobReset writes both
    // assignable knob values as 64 without touching the live multi. 1, or 2 when a
    // block could not be written (the others are written all the same).
    virtual UINT32 escapeMultiData(ContSrv_tollan::Data* data, UINT32 count, bool knobReset);
    // Stored multi data are not handed out: always 24.
    UINT32 getMultiData(ContSrv_tollan::_ContType type, UINT32 number, ContSrv_tollan::Data& out, bool create);

protected:
    // "Reflect" of the arpeggio common flags to 1 around one arpeggio block read.
    UINT32 readArpeggioCommonBlock(ContSrv_tollan::Data* data);
    UINT32 readArpeggioPartBlock(ContSrv_tollan::Data* data, UINT32 part);
    // The content number of a live multi part's voice selection.
    UINT32 partVoiceContentNumber(UINT32 part) const;
};

class MultiReflect : public MultiRecallBase {
public:
    using MultiRecallBase::MultiRecallBase;
    ~MultiReflect() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;

    // The multi set's part-voice convert updater, switched off while a multi loads.
    void initConvertUpdater(ModelUpdaterCma<unsigned char>* updater) { convertUpdater_ = updater; }
    ModelUpdaterCma<unsigned char>* convertUpdater() const { return convertUpdater_; }

    UINT32 reflectMultiContents(ContSrv_tollan::_ContType type, UINT32 number, bool flag);
    UINT32 reflectMultiCommonContents(ContSrv_tollan::_ContType type, UINT32 number, bool flag);
    // 1 when the content was read and recalled, 22 without file or data, else the recall's result.
    UINT32 reflectMultiFile(ContSrv_tollan::_ContType type, UINT32 number, UINT32& count);
    UINT32 reflectMultiPartContents(UINT8 part);
    // Update sending of the multi model, the 16 part voices and the arpeggio model.
    void changeModelsSetting(bool on);

protected:
    // Stops everything playing on the media service when one is connected.
    void stopAllPlay();

    ModelUpdaterCma<unsigned char>* convertUpdater_ = nullptr; // not owned
};

class MultiReflectAtPreStore : public MultiReflect {
public:
    using MultiReflect::MultiReflect;
    ~MultiReflectAtPreStore() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
};

class MultiCommonReflect : public MultiReflect {
public:
    using MultiReflect::MultiReflect;
    ~MultiCommonReflect() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
    UINT32 reflect(ContSrv_tollan::_ContType type, UINT32 number, bool compare, bool flag);
};

class MultiPartReflect : public MultiReflect {
public:
    using MultiReflect::MultiReflect;
    ~MultiPartReflect() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
    UINT32 reflect(UINT8 part, bool compare);
};

class DemoCommonReflect : public MultiCommonReflect {
public:
    using MultiCommonReflect::MultiCommonReflect;
    ~DemoCommonReflect() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
};

class DemoPartReflect : public MultiPartReflect {
public:
    using MultiPartReflect::MultiPartReflect;
    ~DemoPartReflect() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
};

class MixRecallCompare : public MultiReflect {
public:
    using MultiReflect::MultiReflect;
    ~MixRecallCompare() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
    UINT32 escapeMixContents(ContSrv_tollan::Data* buffer);
    UINT32 recallMixContents(ContSrv_tollan::Data* buffer, UINT32& count);
};

class MultiRecallCompareAtPreStore : public MixRecallCompare {
public:
    using MixRecallCompare::MixRecallCompare;
    ~MultiRecallCompareAtPreStore() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
    UINT32 setupCompare(ContSrv_tollan::Data* buffer);
    UINT32 cancelCompare(ContSrv_tollan::Data* buffer);
};

class GetVceContNumberFromMltCont : public MultiRecallBase {
public:
    using MultiRecallBase::MultiRecallBase;
    ~GetVceContNumberFromMltCont() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
    UINT32 getContentsNumberFromContents(ContSrv_tollan::_ContType type, UINT32 multi, UINT32 part,
                                         UINT32& number);
};

// Base of the multi store jobs; never registered.
class MultiStoreBase : public MultiRecallBase {
public:
    using MultiRecallBase::MultiRecallBase;
    ~MultiStoreBase() override;
    // Store, then name the content after the live multi.
    UINT32 storeMultiContents(ContSrv_tollan::_ContType type, UINT32 number, UINT32 count);
    // 1, 22 without file or data, the escape's 2, or 29 when the content server does
    // not keep what was written.
    UINT32 storeMultiFile(ContSrv_tollan::_ContType type, UINT32 number, UINT32 count);
};

class JobMixStore : public MultiStoreBase {
public:
    using MultiStoreBase::MultiStoreBase;
    ~JobMixStore() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
};

// Used by other jobs; never built as a job of its own.
class MultiCopyPartBase : public MultiRecallBase {
public:
    // Indexes of the block groups: common, the first part (parts up to the analog
    // index), the analog and the network audio-input part.
    static constexpr UINT8 DefaultCommonIndex = 0;
    static constexpr UINT8 DefaultFirstPartIndex = 1;
    static constexpr UINT8 DefaultAnalogIndex = 17;
    static constexpr UINT8 DefaultNetworkIndex = 18;

    using MultiRecallBase::MultiRecallBase;
    ~MultiCopyPartBase() override;

    UINT32 multiCopyPart(ContSrv_tollan::Data* data, UINT8 from, UINT8 to);
    UINT32 copyCommonToCommon(ContSrv_tollan::Data* data);
    UINT32 copyPartToPart(ContSrv_tollan::Data* data, UINT32 from, UINT32 to);
    UINT32 copyADPartToAudioPart(ContSrv_tollan::Data* data, UINT32 index);
    UINT32 copyVNetPartToAudioPart(ContSrv_tollan::Data* data, UINT32 index);

protected:
    UINT8 commonIndex_ = DefaultCommonIndex;
    UINT8 firstPartIndex_ = DefaultFirstPartIndex;
    UINT8 analogIndex_ = DefaultAnalogIndex;
    UINT8 networkIndex_ = DefaultNetworkIndex;
};

// Base of the multi initialise job; never registered. Its execEvent is the
// receiver's base (0).
class MultiInitBase : public JobReceiver {
public:
    MultiInitBase(JobTools* tools, UINT32 eventType);
    ~MultiInitBase() override;

    void initCommonBlock(bool force);
    void initPartBlock(UINT32 part, UINT8 gm, bool force);
    // Initialises one part's 8-bit block (parameters 0-54).
    virtual void initPartBlockParam8(UINT32 part, MultiParameterModel::PartNode& node, bool force);
    void initAudioPartBlock(UINT32 index, bool force);
};

class JobMixInit : public MultiInitBase {
public:
    using MultiInitBase::MultiInitBase;
    ~JobMixInit() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
    UINT32 initMix(UINT8 all, UINT8 gm, UINT8 common, UINT16 parts, UINT8 audio);
};

} // namespace CMA_tollan
