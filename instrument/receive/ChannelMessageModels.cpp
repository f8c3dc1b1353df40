/*
 * Finds 8-bit parameter blocks inside several models and reads or writes single values in them.
 * The lookups return a pointer into the model, which keeps ownership, or null when the model is
 * absent or the part index is out of range. read8 and write8 accept that null, so a lookup's
 * result can be passed straight to them.
 */
#include "instrument/receive/ChannelMessageModels.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"

namespace CMA_tollan::channel_models {

UINT8 read8(ModelParams<UINT8>* block, UINT32 index) {
    UINT8 value = 0;
    // A missing block and a failed get both give 0, which a caller cannot tell from a stored 0.
    if (!block || block->get(value, index, false) != ModelSrv_tollan::ModelResult_Done) return 0;
    return value;
}

UINT32 write8(ModelParams<UINT8>* block, UINT32 index, UINT8 value, bool force) {
    // Unlike read8, a missing block is reported here, and otherwise the result of set is passed
    // on.
    if (!block) return ModelSrv_tollan::ModelResult_NotFound;
    return block->set(value, index, force);
}

UINT32 multiPartSum(MultiParameterModel* multi) {
    // A null model counts as zero parts, so the range check in the two part lookups also stops
    // them dereferencing null: even part 0 fails 0 >= 0.
    return multi ? multi->parts.getElementCount() : 0;
}

ModelParams<UINT8>* multiPartParam8(MultiParameterModel* multi, UINT32 part) {
    if (part >= multiPartSum(multi)) return nullptr;
    return &multi->parts[part].param8;
}

ModelParams<UINT8>* multiPartVoice(MultiParameterModel* multi, UINT32 part) {
    if (part >= multiPartSum(multi)) return nullptr;
    return &multi->parts[part].voice;
}

ModelParams<UINT8>* multiCommonParam8(MultiParameterModel* multi) {
    return multi ? &multi->common.param8 : nullptr;
}

ModelParams<UINT8>* systemParam8(SystemParameterModel* system) {
    return system ? &system->system.param8 : nullptr;
}

ModelParams<UINT8>* voiceCommonParam8(CoreModel* core, UINT32 part) {
    VoiceParameterModelMap* voices = core ? core->voice() : nullptr;
    // The range is checked against the map before the voice is fetched, and the voice itself may
    // still be null.
    if (!voices || part >= voices->getPartSum()) return nullptr;
    VoiceParameterModel* voice = core->voice(part);
    return voice ? &voice->common.param8 : nullptr;
}

ModelParams<UINT8>* additionalMultiParam8(AdditionalParameterModel* additional) {
    return additional ? &additional->multi.param8 : nullptr;
}

ModelParams<UINT8>* asgnSwParam8(AdditionalParameterModel* additional, UINT32 part) {
    if (!additional || part >= additional->asgnSw.parts.getElementCount()) return nullptr;
    return &additional->asgnSw.parts[part].param8;
}

ModelParams<UINT8>* arpeggioCommonParam8(ArpeggioParameterModel* arpeggio) {
    return arpeggio ? &arpeggio->common.param8 : nullptr;
}

ModelParams<UINT8>* arpeggioPartParam8(ArpeggioParameterModel* arpeggio, UINT32 part) {
    if (!arpeggio || part >= arpeggio->parts.getElementCount()) return nullptr;
    return &arpeggio->parts[part].param8;
}

} // namespace CMA_tollan::channel_models
