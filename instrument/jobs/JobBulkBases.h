#pragma once
// The job events that transmit the edit buffers or the whole user memory to the
// instrument. The controller only knows their shape: each base answers its event
// with its own request operation, and the bulk-dump library, which sits above the
// controller, derives the classes that really submit the bulk requests. The bases'
// requests do nothing and answer 0.
#include "instrument/controller/JobReceiver.h"
#include "tollan_types.h"

namespace CMA_tollan {

class JobNormalVoiceBulkBase : public JobReceiver {
public:
    explicit JobNormalVoiceBulkBase(JobTools* tools);
    ~JobNormalVoiceBulkBase() override;
    // Both holders are ignored; the result is the request's.
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
    virtual UINT32 requestNormalVoiceBulk();
};

class JobDrumVoiceBulkBase : public JobReceiver {
public:
    explicit JobDrumVoiceBulkBase(JobTools* tools);
    ~JobDrumVoiceBulkBase() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
    virtual UINT32 requestDrumVoiceBulk();
};

class JobMixBulkBase : public JobReceiver {
public:
    explicit JobMixBulkBase(JobTools* tools);
    ~JobMixBulkBase() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
    virtual UINT32 requestMixBulk();
};

class JobAllBulkBase : public JobReceiver {
public:
    explicit JobAllBulkBase(JobTools* tools);
    ~JobAllBulkBase() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
    virtual UINT32 requestAllBulk();
};

// Nothing derives from it and nothing builds it: event 100 finds no job.
class JobSystemBulkBase : public JobReceiver {
public:
    explicit JobSystemBulkBase(JobTools* tools);
    ~JobSystemBulkBase() override;
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override;
    virtual UINT32 requestSystemBulk();
};

} // namespace CMA_tollan
