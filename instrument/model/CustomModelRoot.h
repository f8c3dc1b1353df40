#pragma once
// Common root of the instrument's parameter models (wave, system, arpeggio,
// additional, voice, multi). It holds no state of its own; the model's name is
// given when its owner starts it.
#include "services/model/ModelRoot.h"

namespace CMA_tollan {

class CustomModelRoot : public ModelSrv_tollan::ModelRoot {
public:
    explicit CustomModelRoot(EvtSrv_tollan::EventPortManager* manager);
    ~CustomModelRoot() override;

    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event, EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override;
};

} // namespace CMA_tollan
