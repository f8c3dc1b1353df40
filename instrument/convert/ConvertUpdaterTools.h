#pragma once
// What the convert updaters of every family share: where a changed block sits
// (part, element), the part-set-control message ahead of a voice change in multi
// state, records sent outside the gates, re-sending a stored parameter through
// its block's message updater, and the edit flags of the editor's state. Group
// ids are pushed with GroupIdScope.
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/message/SysExMessageBuffer.h"
#include "instrument/message/TGInterfaceBuffer.h"
#include "instrument/model/ModelParams.h"
#include "services/model/ModelPart.h"
#include "tollan_types.h"

namespace CMA_tollan {

class SendMessageBridge;
class UpdaterAssistant;

namespace convert {

// The part number of the voice model that owns the part; 0 when its root is not a
// voice model (the sets attach voice updaters to voice models only).
UINT32 voicePartNumber(ModelSrv_tollan::ModelPart* part);

// The id of the part's parent node (element, key, part, user scale ...); 0 without one.
UINT32 parentId(ModelSrv_tollan::ModelPart* part);

// F0 43 status 7F 03 0D 00 00 p F7 as a common message, only in multi state.
void sendPartSetControl(UpdaterAssistant& assistant, SysExMessageBuffer& buffer, UINT8 status, UINT8 part);

// Appends one record of the value's width to the buffer and hands it to the
// bridge under the command word at once, whatever the gates.
template <class V>
void sendRecord(SendMessageBridge* bridge, TGInterfaceBuffer& buffer, const unsigned char* code, V value,
                UINT32 command);

// Writes EditFlag_On to the index of the block through its server.
void setEditFlag(ModelParams<UINT8>* block, UINT32 index);

// Selects the parameter, reads it and hands it to the block's first updater (its
// message updater), which sends it again; the stored value does not change.
template <class T> void resendParameter(ModelParams<T>& block, UINT32 index) {
    auto* updater = block.firstUpdater();
    if (!updater) return;
    block[index];
    T value{};
    block.get(value, index, false);
    updater->update(&block, value, index);
}

} // namespace convert
} // namespace CMA_tollan
