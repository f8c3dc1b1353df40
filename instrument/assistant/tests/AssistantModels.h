#pragma once
// Initial values in every model of an assistant, under the editor's suspension
// group so that nothing of it leaves for the instrument.
#include "instrument/assistant/Assistant.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"

namespace cma_assistant_test {

inline void initializeAssistantModels(CMA_tollan::Assistant& assistant) {
    auto& core = assistant.coreModel;
    assistant.groupId.setup(CMA_tollan::JobTools::GroupId_Suspend);
    core.multi()->initialize(false);
    for (UINT32 p = 0; p < 16; ++p)
        core.voice(p)->initialize(0);
    core.arpeggio()->initialize(false, false, false);
    core.system()->initialize(false);
    core.additional()->initialize(false);
    assistant.groupId.returns();
}

} // namespace cma_assistant_test
