#include "instrument/jobs/MultiJobs.h"

#include "instrument/jobs/JobResults.h"

namespace CMA_tollan {

MultiRecallBase::~MultiRecallBase() = default;

UINT32 MultiRecallBase::escapeMultiData(ContSrv_tollan::Data*, UINT32, bool) { return JobResult_NotHandled; }

MultiReflect::~MultiReflect() = default;
MultiReflectAtPreStore::~MultiReflectAtPreStore() = default;
MultiCommonReflect::~MultiCommonReflect() = default;
MultiPartReflect::~MultiPartReflect() = default;
DemoCommonReflect::~DemoCommonReflect() = default;
DemoPartReflect::~DemoPartReflect() = default;
MixRecallCompare::~MixRecallCompare() = default;
MultiRecallCompareAtPreStore::~MultiRecallCompareAtPreStore() = default;
GetVceContNumberFromMltCont::~GetVceContNumberFromMltCont() = default;
MultiStoreBase::~MultiStoreBase() = default;
JobMixStore::~JobMixStore() = default;
MultiCopyPartBase::~MultiCopyPartBase() = default;

MultiInitBase::MultiInitBase(JobTools* tools, UINT32 eventType) : JobReceiver(tools, eventType) {}
MultiInitBase::~MultiInitBase() = default;

void MultiInitBase::initPartBlockParam8(UINT32, MultiParameterModel::PartNode&, bool) {}

JobMixInit::~JobMixInit() = default;

UINT32 JobMixInit::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder*) {
    return JobResult_NotHandled;
}

} // namespace CMA_tollan
