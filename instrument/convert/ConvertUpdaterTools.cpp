/*
 * Answers where a changed model part sits by walking to its root or parent, builds single messages
 * in buffers the caller owns, and stores edit flags through the block's server unless the store
 * would change nothing. No state is kept between calls. A missing link on the way gives 0 or no
 * action instead of an error, so callers can pass on what they have without testing it first.
 */
#include "instrument/convert/ConvertUpdaterTools.h"

#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/message/ModelUpdaterCma.h"
#include "instrument/message/SendUpdaters.h"
#include "instrument/message/UpdaterAssistant.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ExactClass.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelRoot.h"

#include <typeinfo>

namespace CMA_tollan::convert {

// The 0 for a missing or foreign root is also the number of the first part, so a caller cannot
// tell the two apart from the result.
UINT32 voicePartNumber(ModelSrv_tollan::ModelPart* part) {
    if (!part) return 0;
    ModelSrv_tollan::ModelRoot* root = part->getRoot();
    if (!root) return 0;
    // Asked per changed voice value: the exact class first, without the cast's walk.
    if (auto* voice = exactly<VoiceParameterModel>(root)) return voice->getPart();
    // Reached for classes derived from the voice model, which the exact comparison does not match.
    auto* voice = dynamic_cast<VoiceParameterModel*>(root);
    return voice ? voice->getPart() : 0;
}

UINT32 parentId(ModelSrv_tollan::ModelPart* part) {
    ModelSrv_tollan::ModelPart* parent = part ? part->getParentNode() : nullptr;
    return parent ? parent->getId() : 0;
}

void sendPartSetControl(UpdaterAssistant& assistant, SysExMessageBuffer& buffer, UINT8 status, UINT8 part) {
    if (!assistant.isStateMulti()) return;
    buffer.setHeader(status, 0x0D, 0x00, 0x00);
    buffer.setData(static_cast<unsigned char>(part));
    buffer.setData(static_cast<unsigned char>(0xF7));
    // The length is taken from the bytes written so far, so it has to follow the closing F7 and
    // come before the data is recorded.
    buffer.setMessageLength(buffer.getWrittenLength());
    buffer.addMIDIData(SysExRecordKindCommon);
    if (SendMessageBridge* bridge = assistant.getSendMessageBridge()) bridge->sendMIDICommonMessage(buffer);
}

// The record is appended behind whatever the buffer already holds, and its start is remembered in
// from. That start is passed on, so records collected earlier in the same buffer are not what this
// call sends.
template <class V>
void sendRecord(SendMessageBridge* bridge, TGInterfaceBuffer& buffer, const unsigned char* code, V value,
                UINT32 command) {
    if (!code) return;
    UINT32 const from = buffer.getSizeIncludeHeader();
    buffer.setCurrentOffset(from);
    buffer.addParameInterface(code, value);
    send_updater::sendTgRecordsFrom(bridge, buffer, from, command);
}

// The template's body is visible in this source file alone, so other files can link just these
// three value widths; a further width needs its own line here.
template void sendRecord<unsigned char>(SendMessageBridge*, TGInterfaceBuffer&, const unsigned char*, unsigned char,
                                        UINT32);
template void sendRecord<unsigned short>(SendMessageBridge*, TGInterfaceBuffer&, const unsigned char*,
                                         unsigned short, UINT32);
template void sendRecord<UINT32>(SendMessageBridge*, TGInterfaceBuffer&, const unsigned char*, UINT32, UINT32);

namespace {

// True when storing EditFlag_On at index changes nothing, as it does once per
// changed voice value after the first: the block is served here, takes stores,
// holds the flag already and its correction keeps (or refuses) it. Only for the
// mode blocks, whose single-value store is the model part's own way.
bool editFlagStands(ModelParams<UINT8>& block, UINT32 index, ModelSrv_tollan::ModelRoot* root) {
    if (!root || !root->isServer()) return false;
    std::type_info const& type = typeid(block);
    if (type != typeid(AdditionalParameterModel::VoiceNode::PartNode::ExceptionalParam8) &&
        type != typeid(AdditionalParameterModel::MultiNode::ExceptionalParam8))
        return false;
    // Order matters: the index is checked against the element sum before its memory is asked for.
    if (!block.updateSwitch || block.reflectSwitch || index >= block.getElementSum()) return false;
    auto const* memory = static_cast<UINT8 const*>(block.getMemory(index));
    if (!memory || *memory != EditFlag_On) return false;
    UINT8 corrected = EditFlag_On;
    // A refused correction means a real store would leave the memory as it is, and it already
    // holds the flag.
    if (!block.correctMemoryChild(&corrected, index)) return true;
    return corrected == *memory;
}

} // namespace

// A false from the check costs no more than an ordinary store, so any doubtful case there may fall
// back to it. The root is fetched once and serves both steps.
void setEditFlag(ModelParams<UINT8>* block, UINT32 index) {
    if (!block) return;
    UINT8 const on = EditFlag_On;
    ModelSrv_tollan::ModelRoot* root = block->getRoot();
    if (editFlagStands(*block, index, root)) return;
    block->setToServer(&on, index, root, false);
}

} // namespace CMA_tollan::convert
