/*
 * Holds what a job is built with and leaves the actual work to an override of execEvent.
 */
#include "instrument/controller/JobReceiver.h"

namespace CMA_tollan {

JobReceiver::JobReceiver(JobTools* tools, UINT32 eventType) : tools_(tools), eventType_(eventType) {}

JobReceiver::~JobReceiver() = default;

UINT32 JobReceiver::execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder*) {
    return 0;
}

} // namespace CMA_tollan
