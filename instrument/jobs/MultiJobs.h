#pragma once
// The multi jobs: recall, reflect, compare, store, part copy and initialise of the
// multi and its parts. Until each job is built it answers 15, so that the dispatch
// goes on to the next receiver of its event.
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
    // Writes the live multi as content data (answers 15 until built).
    virtual UINT32 escapeMultiData(ContSrv_tollan::Data* data, UINT32 part, bool all);
};

class MultiReflect : public MultiRecallBase {
public:
    using MultiRecallBase::MultiRecallBase;
    ~MultiReflect() override;
    // The multi set's part-voice convert updater, switched off while a multi loads.
    void initConvertUpdater(ModelUpdaterCma<unsigned char>* updater) { convertUpdater_ = updater; }
    ModelUpdaterCma<unsigned char>* convertUpdater() const { return convertUpdater_; }

protected:
    ModelUpdaterCma<unsigned char>* convertUpdater_ = nullptr; // not owned
};

class MultiReflectAtPreStore : public MultiReflect {
public:
    using MultiReflect::MultiReflect;
    ~MultiReflectAtPreStore() override;
};

class MultiCommonReflect : public MultiReflect {
public:
    using MultiReflect::MultiReflect;
    ~MultiCommonReflect() override;
};

class MultiPartReflect : public MultiReflect {
public:
    using MultiReflect::MultiReflect;
    ~MultiPartReflect() override;
};

class DemoCommonReflect : public MultiCommonReflect {
public:
    using MultiCommonReflect::MultiCommonReflect;
    ~DemoCommonReflect() override;
};

class DemoPartReflect : public MultiPartReflect {
public:
    using MultiPartReflect::MultiPartReflect;
    ~DemoPartReflect() override;
};

class MixRecallCompare : public MultiReflect {
public:
    using MultiReflect::MultiReflect;
    ~MixRecallCompare() override;
};

class MultiRecallCompareAtPreStore : public MixRecallCompare {
public:
    using MixRecallCompare::MixRecallCompare;
    ~MultiRecallCompareAtPreStore() override;
};

class GetVceContNumberFromMltCont : public MultiRecallBase {
public:
    using MultiRecallBase::MultiRecallBase;
    ~GetVceContNumberFromMltCont() override;
};

// Base of the multi store jobs; never registered.
class MultiStoreBase : public MultiRecallBase {
public:
    using MultiRecallBase::MultiRecallBase;
    ~MultiStoreBase() override;
};

class JobMixStore : public MultiStoreBase {
public:
    using MultiStoreBase::MultiStoreBase;
    ~JobMixStore() override;
};

// Used by other jobs; never built as a job of its own.
class MultiCopyPartBase : public MultiRecallBase {
public:
    using MultiRecallBase::MultiRecallBase;
    ~MultiCopyPartBase() override;
};

// Base of the multi initialise job; never registered. Its execEvent is the
// receiver's base (0).
class MultiInitBase : public JobReceiver {
public:
    MultiInitBase(JobTools* tools, UINT32 eventType);
    ~MultiInitBase() override;
    // Initialises one part's 8-bit block (does nothing until built).
    virtual void initPartBlockParam8(UINT32 part, MultiParameterModel::PartNode& node, bool flag);
};

class JobMixInit : public MultiInitBase {
public:
    using MultiInitBase::MultiInitBase;
    ~JobMixInit() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
};

} // namespace CMA_tollan
