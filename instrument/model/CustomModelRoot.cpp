/*
 * Passes construction and every received event straight on to ModelRoot, giving the derived models
 * one shared place to override, with arguments and result unchanged.
 */
#include "instrument/model/CustomModelRoot.h"

namespace CMA_tollan {

CustomModelRoot::CustomModelRoot(EvtSrv_tollan::EventPortManager* manager) : ModelRoot(manager) {}

CustomModelRoot::~CustomModelRoot() = default;

EvtSrv_tollan::EventResult CustomModelRoot::receiveMain(char const* source, UINT32 event,
                                                        EvtSrv_tollan::MemoryHolder* payload,
                                                        EvtSrv_tollan::MemoryHolder* reply) {
    return ModelRoot::receiveMain(source, event, payload, reply);
}

} // namespace CMA_tollan
