#pragma once
// A job: the object that answers one job event number. It reaches the models,
// the content server and the send tools through the job tools it was built with
// (not owned). execEvent reads the request from its first payload slot and may
// append to the reply behind the result slot the dispatch has reserved.
#include "tollan_types.h"

namespace EvtSrv_tollan {
class MemoryHolder;
}

namespace CMA_tollan {

class JobTools;

class JobReceiver {
public:
    JobReceiver(JobTools* tools, UINT32 eventType);
    JobReceiver(JobReceiver const&) = delete;
    JobReceiver& operator=(JobReceiver const&) = delete;
    virtual ~JobReceiver();

    // The base handles nothing: it reads and writes nothing and answers 0.
    virtual UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out);

    JobTools* jobTools() const { return tools_; }
    UINT32 eventType() const { return eventType_; }

protected:
    JobTools* tools_;
    UINT32 eventType_;
};

} // namespace CMA_tollan
