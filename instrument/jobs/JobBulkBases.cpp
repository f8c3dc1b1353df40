/*
 * Gives each bulk job event a receiver whose execEvent passes control to a virtual request method
 * and returns its result unchanged. The constructors tie each class to its event type through
 * JobReceiver, and the default requests answer JobResult_Base.
 */
#include "instrument/jobs/JobBulkBases.h"

#include "instrument/controller/JobEventTypes.h"
#include "instrument/jobs/JobResults.h"

namespace CMA_tollan {

JobNormalVoiceBulkBase::JobNormalVoiceBulkBase(JobTools* tools)
    : JobReceiver(tools, EvtTyp_JobNormalVoiceBulk) {}
JobNormalVoiceBulkBase::~JobNormalVoiceBulkBase() = default;
// The call is virtual, so a derived class overrides only the request and keeps this event
// handling. The holders are unnamed because neither is read or filled; the outcome travels in the
// return value alone.
UINT32 JobNormalVoiceBulkBase::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder*) {
    return requestNormalVoiceBulk();
}
UINT32 JobNormalVoiceBulkBase::requestNormalVoiceBulk() {
    return JobResult_Base;
}

JobDrumVoiceBulkBase::JobDrumVoiceBulkBase(JobTools* tools) : JobReceiver(tools, EvtTyp_JobDrumVoiceBulk) {}
JobDrumVoiceBulkBase::~JobDrumVoiceBulkBase() = default;
UINT32 JobDrumVoiceBulkBase::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder*) {
    return requestDrumVoiceBulk();
}
UINT32 JobDrumVoiceBulkBase::requestDrumVoiceBulk() {
    return JobResult_Base;
}

JobMixBulkBase::JobMixBulkBase(JobTools* tools) : JobReceiver(tools, EvtTyp_JobMixBulk) {}
JobMixBulkBase::~JobMixBulkBase() = default;
UINT32 JobMixBulkBase::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder*) {
    return requestMixBulk();
}
// Reached when no derived class overrides it; nothing is submitted, and the caller sees just the
// base result.
UINT32 JobMixBulkBase::requestMixBulk() {
    return JobResult_Base;
}

JobAllBulkBase::JobAllBulkBase(JobTools* tools) : JobReceiver(tools, EvtTyp_JobAllBulk) {}
JobAllBulkBase::~JobAllBulkBase() = default;
UINT32 JobAllBulkBase::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder*) {
    return requestAllBulk();
}
UINT32 JobAllBulkBase::requestAllBulk() {
    return JobResult_Base;
}

// The event type given here must match the one the client sends for this job.
JobSystemBulkBase::JobSystemBulkBase(JobTools* tools) : JobReceiver(tools, EvtTyp_JobSystemBulk) {}
JobSystemBulkBase::~JobSystemBulkBase() = default;
UINT32 JobSystemBulkBase::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder*) {
    return requestSystemBulk();
}
UINT32 JobSystemBulkBase::requestSystemBulk() {
    return JobResult_Base;
}

} // namespace CMA_tollan
