// The handlers of the system and arpeggio blocks.
#include "instrument/receive/ReceivedParameterHandlers.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/receive/ReceivedParameterTools.h"

#include <iterator>

namespace CMA_tollan {

namespace {

// Yields null when the assistant, its core model or the arpeggio model is missing. The handlers
// below don't stop on that null: they turn it into a null parameter block, so the receive helpers
// still see the message and give the result.
ArpeggioParameterModel* receivedArpeggioModel(ReceiveAssistant* assistant) {
    CoreModel* core = assistant ? assistant->getCoreModel() : nullptr;
    return core ? core->arpeggio() : nullptr;
}

// The part number comes straight from an address byte, so it is tested against the element count
// before the array is indexed. The null for a missing model and for a part out of range is the
// same, and callers treat both alike.
ArpeggioParameterModel::PartNode* receivedArpeggioPart(ReceiveAssistant* assistant, UINT32 part) {
    ArpeggioParameterModel* arpeggio = receivedArpeggioModel(assistant);
    if (!arpeggio || part >= arpeggio->parts.getElementCount()) return nullptr;
    return &arpeggio->parts[part];
}

// System counterpart of receivedArpeggioModel. The lookups for micro tunings, quick setups and
// audio-input parts start here, so a missing assistant or core reaches them as a null model, which
// they test before touching an array.
SystemParameterModel* receivedSystemModel(ReceiveAssistant* assistant) {
    CoreModel* core = assistant ? assistant->getCoreModel() : nullptr;
    return core ? core->system() : nullptr;
}

// The instance named by the mid byte (mid - base), or null beyond the model's.
SystemParameterModel::MicroTuningNode* receivedMicroTuning(ReceiveAssistant* assistant, UINT8 mid, UINT8 base) {
    SystemParameterModel* system = receivedSystemModel(assistant);
    // The subtraction is unsigned, so a mid byte below the base wraps to a huge number and the
    // single upper-bound test rejects it too. With base 0x30, mid 0x32 gives table 2, while mid
    // 0x2F gives 0xFFFFFFFF and ends in null.
    UINT32 const table = static_cast<UINT32>(mid) - base;
    if (!system || table >= system->microTunings.getElementCount()) return nullptr;
    return &system->microTunings[table];
}

// Serves both the name handler and the parameter handler of the quick setups, which share one
// range of mid bytes.
SystemParameterModel::QuickSetupNode* receivedQuickSetup(ReceiveAssistant* assistant, UINT8 mid) {
    SystemParameterModel* system = receivedSystemModel(assistant);
    // Setups are numbered from mid byte 0x60, so 0x61 is setup 1. A smaller mid byte wraps to a
    // large unsigned value and fails the count test below.
    UINT32 const setup = static_cast<UINT32>(mid) - 0x60u;
    if (!system || setup >= system->quickSetups.getElementCount()) return nullptr;
    return &system->quickSetups[setup];
}

// Returns the 8-bit block itself rather than the part node, so both callers can pass the result on
// without a null test of their own.
ModelParams<UINT8>* receivedSystemAudioInPart(ReceiveAssistant* assistant, UINT8 mid) {
    SystemParameterModel* system = receivedSystemModel(assistant);
    // Mid byte 0x40 is part 0 and 0x42 is part 2. Values under 0x40 wrap past any element count
    // and are refused by the same test as values that are too high.
    UINT32 const part = static_cast<UINT32>(mid) - 0x40u;
    if (!system || part >= system->audioInputParts.getElementCount()) return nullptr;
    return &system->audioInputParts[part].param8;
}

// The same tunings are reached through two address ranges, one for parameters and one for names.
// Mid bytes 0x32 and 0x52 both lead to table 2, so each handler must pass the base that belongs to
// its own range.
constexpr UINT8 receivedMicroTuningParamBase = 0x30;
constexpr UINT8 receivedMicroTuningNameBase = 0x50;
// Both name lengths are one below the size constant of the model. They are the limit given to the
// name helpers, for changes and requests alike, so the two directions agree on how long a name is.
constexpr UINT32 receivedMicroTuningNameLength = SystemParameterModel::MicroTuningNameSize - 1;
constexpr UINT32 receivedQuickSetupNameLength = SystemParameterModel::QuickSetupNameSize - 1;

// One mask per switch, from bit 0 to bit 6. Bit 7 has no entry because a MIDI data byte carries
// only seven bits. The count is taken with std::size where the table is used, so it follows the
// table.
constexpr UINT8 receivedIndividualOutputMasks[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};

// Picks the last argument of receive::change8 for the common block. Both ends are included:
// indices 2 and 5 give true, 1 and 6 give false.
bool receivedArpCommonIsWide(UINT32 index) {
    return index >= 2 && index <= 5;
}
// Same role as receivedArpCommonIsWide, for the 8-bit part block. There are two separate runs,
// both with inclusive ends: 17 gives true, 18 to 25 give false, 26 gives true again and 36 is
// false.
bool receivedArpPartIsWide(UINT32 index) {
    return (index >= 15 && index <= 17) || (index >= 26 && index <= 35);
}

} // namespace

// ---- arpeggio ----

UINT32 RecevedArpeggioCommonParam8::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                    UINT32 dataSize) {
    // The address is ignored because the model has a single common block; index_ alone selects the
    // parameter.
    ArpeggioParameterModel* arpeggio = receivedArpeggioModel(assistant);
    return receive::change8(*this, arpeggio ? &arpeggio->common.param8 : nullptr, data, dataSize,
                            receivedArpCommonIsWide(index_));
}
UINT32 RecevedArpeggioCommonParam8::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    ArpeggioParameterModel* arpeggio = receivedArpeggioModel(assistant);
    return receive::request(assistant, arpeggio ? &arpeggio->common.param8 : nullptr, index_);
}
// The state is tested before anything else, so outside voice mode the data is not examined and the
// model is not touched.
UINT32 RecevedArpeggioCommonParam8ForVoiceMode::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                                const UINT8* data, UINT32 dataSize) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    // The class name in front of the call is required. The method is virtual, so an unqualified
    // call would come back to this override and recurse without end.
    return RecevedArpeggioCommonParam8::parameterChange(assistant, address, data, dataSize);
}
UINT32 RecevedArpeggioCommonParam8ForVoiceMode::request(ReceiveAssistant* assistant, const UINT8* address,
                                                        UINT32 addressSize) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    return RecevedArpeggioCommonParam8::request(assistant, address, addressSize);
}

UINT32 RecevedArpeggioCommonParam16::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                     UINT32 dataSize) {
    ArpeggioParameterModel* arpeggio = receivedArpeggioModel(assistant);
    // Unlike the 8-bit block, no index-dependent flag is passed here: change16 treats the indices
    // of this block without a hint from the handler.
    return receive::change16(*this, arpeggio ? &arpeggio->common.param16 : nullptr, data, dataSize);
}
UINT32 RecevedArpeggioCommonParam16::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    ArpeggioParameterModel* arpeggio = receivedArpeggioModel(assistant);
    return receive::request(assistant, arpeggio ? &arpeggio->common.param16 : nullptr, index_);
}
UINT32 RecevedArpeggioCommonParam16ForVoiceMode::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                                 const UINT8* data, UINT32 dataSize) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    return RecevedArpeggioCommonParam16::parameterChange(assistant, address, data, dataSize);
}
// Applies the same voice-mode test to requests as to changes, so a request outside voice mode is
// answered with the state result and the stored value is not looked up.
UINT32 RecevedArpeggioCommonParam16ForVoiceMode::request(ReceiveAssistant* assistant, const UINT8* address,
                                                         UINT32 addressSize) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    return RecevedArpeggioCommonParam16::request(assistant, address, addressSize);
}

UINT32 RecevedArpeggioPartParam8::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                  const UINT8* data, UINT32 dataSize) {
    // The mid byte is the part number as it stands, with no base to subtract. The work sits in a
    // separate method taking the part, so that the voice-mode class can reuse it with a fixed
    // part.
    return paramChgToModel(assistant, address[1], data, dataSize);
}
UINT32 RecevedArpeggioPartParam8::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    return requestToModel(assistant, address[1]);
}
// Shared by the addressed and the voice-mode handler. The part is checked here, through
// receivedArpeggioPart, so callers may pass an unchecked address byte.
UINT32 RecevedArpeggioPartParam8::paramChgToModel(ReceiveAssistant* assistant, UINT8 part, const UINT8* data,
                                                  UINT32 dataSize) {
    ArpeggioParameterModel::PartNode* node = receivedArpeggioPart(assistant, part);
    // The block's address is formed only when the node exists; otherwise a null block goes to
    // change8 along with the data.
    return receive::change8(*this, node ? &node->param8 : nullptr, data, dataSize, receivedArpPartIsWide(index_));
}
UINT32 RecevedArpeggioPartParam8::requestToModel(ReceiveAssistant* assistant, UINT8 part) {
    ArpeggioParameterModel::PartNode* node = receivedArpeggioPart(assistant, part);
    return receive::request<UINT8>(assistant, node ? &node->param8 : nullptr, index_);
}
UINT32 RecevedArpeggioPartParam8ForVoiceMode::parameterChange(ReceiveAssistant* assistant, const UINT8*,
                                                              const UINT8* data, UINT32 dataSize) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    // The address of a voice-mode message does not select a part, so its bytes are left unread and
    // part 0 is used. Calling the base parameterChange instead would take address[1] as the part.
    return paramChgToModel(assistant, 0, data, dataSize);
}
UINT32 RecevedArpeggioPartParam8ForVoiceMode::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    // Answers from part 0, the same part the voice-mode change writes, so a value that was set can
    // be read back through the same address.
    return requestToModel(assistant, 0);
}

UINT32 RecevedArpeggioPartParam16::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                   const UINT8* data, UINT32 dataSize) {
    return paramChgToModel(assistant, address[1], data, dataSize);
}
UINT32 RecevedArpeggioPartParam16::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    return requestToModel(assistant, address[1]);
}
// Follows the 8-bit version, but on the part's param16 block and without the wide test:
// receivedArpPartIsWide describes indices of param8 only.
UINT32 RecevedArpeggioPartParam16::paramChgToModel(ReceiveAssistant* assistant, UINT8 part, const UINT8* data,
                                                   UINT32 dataSize) {
    ArpeggioParameterModel::PartNode* node = receivedArpeggioPart(assistant, part);
    return receive::change16(*this, node ? &node->param16 : nullptr, data, dataSize);
}
UINT32 RecevedArpeggioPartParam16::requestToModel(ReceiveAssistant* assistant, UINT8 part) {
    ArpeggioParameterModel::PartNode* node = receivedArpeggioPart(assistant, part);
    return receive::request(assistant, node ? &node->param16 : nullptr, index_);
}
UINT32 RecevedArpeggioPartParam16ForVoiceMode::parameterChange(ReceiveAssistant* assistant, const UINT8*,
                                                               const UINT8* data, UINT32 dataSize) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    // Fixed to part 0 for the same reason as in the 8-bit voice-mode class.
    return paramChgToModel(assistant, 0, data, dataSize);
}
UINT32 RecevedArpeggioPartParam16ForVoiceMode::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    return requestToModel(assistant, 0);
}

// ---- system ----

UINT32 RecevedSystemParam8::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                            UINT32 dataSize) {
    SystemParameterModel* system = receivedSystemModel(assistant);
    // This byte packs several switches, so it must be caught before the general path, which would
    // treat it as one ordinary value. A byte of 0x05, for instance, matches the masks 0x01 and
    // 0x04 and no other.
    if (index_ == Index_IndividualOutputSwitch) {
        // Guards the read of data[0]. It comes before the model test, so an empty message is
        // reported as not handled even when there is no model.
        if (dataSize < 1) return ReceiveResult_NotHandled;
        if (system)
            receive::changeSwitches(assistant, system->system.param8, index_, data[0], receivedIndividualOutputMasks,
                                    std::size(receivedIndividualOutputMasks));
        // Reached with or without a model: a well-formed switch byte counts as handled even when
        // there was nothing to write it to.
        return ReceiveResult_Done;
    }
    return receive::change8(*this, system ? &system->system.param8 : nullptr, data, dataSize, false);
}
// Requests need no special case for the switch byte here; its index is handed on like that of the
// other parameters.
UINT32 RecevedSystemParam8::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    SystemParameterModel* system = receivedSystemModel(assistant);
    return receive::request(assistant, system ? &system->system.param8 : nullptr, index_);
}

UINT32 RecevedSystemParam16::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                             UINT32 dataSize) {
    SystemParameterModel* system = receivedSystemModel(assistant);
    // Only the master tune is spread over four bytes. Any other index of this block takes one data
    // byte, stored unscaled in a 16-bit leaf.
    if (index_ != Index_MasterTune) {
        if (dataSize < 1) return ReceiveResult_NotHandled;
        if (system) receive::writeLeaf<UINT16>(system->system.param16, data[0], index_);
        return ReceiveResult_Done;
    }
    // All four nibbles are read below, so a shorter message is refused as a whole and no partial
    // tune is written. The size is tested before the model, as in the single-byte case.
    if (dataSize < 4) return ReceiveResult_NotHandled;
    if (!system) return ReceiveResult_Done;
    // Each byte supplies four bits: 07 0F 0A 03 becomes 28672 + 3840 + 160 + 3 = 32675, or 0x7FA3.
    // The first byte is not masked here; its extra bits land above bit 15 and are cut by the
    // 0xFFFF mask below, so 0x14 counts as 4.
    UINT32 const tune = data[0] * 4096u + (data[1] & 0x0Fu) * 256u + (data[2] & 0x0Fu) * 16u + (data[3] & 0x0Fu);
    receive::writeLeaf<UINT16>(system->system.param16, static_cast<UINT16>(tune & 0xFFFFu), index_);
    return ReceiveResult_Done;
}
UINT32 RecevedSystemParam16::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    SystemParameterModel* system = receivedSystemModel(assistant);
    return receive::request(assistant, system ? &system->system.param16 : nullptr, index_);
}

UINT32 RecevedSystemMasterEqParam8::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                    UINT32 dataSize) {
    SystemParameterModel* system = receivedSystemModel(assistant);
    // The equalizer belongs to the system's master node, next to the master effect, and exists
    // once, so no address byte is needed to find it.
    return receive::change8(*this, system ? &system->master.eq.param8 : nullptr, data, dataSize, false);
}
UINT32 RecevedSystemMasterEqParam8::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    SystemParameterModel* system = receivedSystemModel(assistant);
    return receive::request<UINT8>(assistant, system ? &system->master.eq.param8 : nullptr, index_);
}

UINT32 RecevedSystemMasterEffParam8::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                     UINT32 dataSize) {
    SystemParameterModel* system = receivedSystemModel(assistant);
    return receive::change8(*this, system ? &system->master.effect.param8 : nullptr, data, dataSize, false);
}
UINT32 RecevedSystemMasterEffParam8::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    SystemParameterModel* system = receivedSystemModel(assistant);
    return receive::request(assistant, system ? &system->master.effect.param8 : nullptr, index_);
}

UINT32 RecevedSystemMasterEffParam16::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                      UINT32 dataSize) {
    SystemParameterModel* system = receivedSystemModel(assistant);
    // Effect blocks use changeEffect16 rather than change16, because the indices of such a block
    // do not share one data layout.
    return receive::changeEffect16(*this, system ? &system->master.effect.param16 : nullptr, data, dataSize);
}
UINT32 RecevedSystemMasterEffParam16::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    SystemParameterModel* system = receivedSystemModel(assistant);
    receive::requestEffect16(assistant, system ? &system->master.effect.param16 : nullptr, index_);
    // The result is Done whether or not the system model was found. The other requests of the
    // system block return what their helper reports.
    return ReceiveResult_Done;
}

UINT32 RecevedSystemMicroTuningParam8::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                       const UINT8* data, UINT32 dataSize) {
    SystemParameterModel::MicroTuningNode* node = receivedMicroTuning(assistant, address[1], receivedMicroTuningParamBase);
    // The wide flag is true for every index of this block, so there is no index test as in the
    // arpeggio blocks.
    return receive::change8(*this, node ? &node->param8 : nullptr, data, dataSize, true);
}
UINT32 RecevedSystemMicroTuningParam8::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    SystemParameterModel::MicroTuningNode* node = receivedMicroTuning(assistant, address[1], receivedMicroTuningParamBase);
    return receive::request(assistant, node ? &node->param8 : nullptr, index_);
}

UINT32 RecevedMicroTuningName::parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                                               UINT32 dataSize) {
    // Names have their own base. Using the parameter base here would turn mid byte 0x50 into table
    // 32 instead of table 0.
    SystemParameterModel::MicroTuningNode* node = receivedMicroTuning(assistant, address[1], receivedMicroTuningNameBase);
    // index_ is the position of the character within the name, so one message changes one
    // character. The closing false turns off the replacement of a colon by a space.
    return receive::changeNameCharacter(node ? &node->name : nullptr, receivedMicroTuningNameLength, index_, data, dataSize,
                                        false);
}
UINT32 RecevedMicroTuningName::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    SystemParameterModel::MicroTuningNode* node = receivedMicroTuning(assistant, address[1], receivedMicroTuningNameBase);
    // The request helper takes the address and not index_, unlike the change above, so the address
    // must be passed on unaltered.
    return receive::requestNameCharacter(assistant, node ? &node->name : nullptr, receivedMicroTuningNameLength, address);
}

UINT32 RecevedSystemAudioInPartParam8::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                       const UINT8* data, UINT32 dataSize) {
    // The lookup result goes straight to change8; a null from a mid byte outside the audio-input
    // range takes the same path as a missing model.
    return receive::change8(*this, receivedSystemAudioInPart(assistant, address[1]), data, dataSize, false);
}
UINT32 RecevedSystemAudioInPartParam8::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    return receive::request(assistant, receivedSystemAudioInPart(assistant, address[1]), index_);
}

UINT32 RecevedQuickSetupName::parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                                              UINT32 dataSize) {
    // Names and parameters of a quick setup use the same mid bytes, so there is no separate name
    // base as there is for micro tunings. What tells them apart is which handler object was chosen
    // and its index_.
    SystemParameterModel::QuickSetupNode* node = receivedQuickSetup(assistant, address[1]);
    return receive::changeNameCharacter(node ? &node->name : nullptr, receivedQuickSetupNameLength, index_, data, dataSize,
                                        false);
}
UINT32 RecevedQuickSetupName::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    SystemParameterModel::QuickSetupNode* node = receivedQuickSetup(assistant, address[1]);
    // Passes the same length limit as the change, and the address in place of index_, as the
    // micro-tuning name request does.
    return receive::requestNameCharacter(assistant, node ? &node->name : nullptr, receivedQuickSetupNameLength, address);
}

UINT32 RecevedSystemQuickSetupParam8::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                      const UINT8* data, UINT32 dataSize) {
    // Shares the lookup of the name handler, so a name and a parameter message with the same mid
    // byte reach the same setup node.
    SystemParameterModel::QuickSetupNode* node = receivedQuickSetup(assistant, address[1]);
    return receive::change8(*this, node ? &node->param8 : nullptr, data, dataSize, false);
}
UINT32 RecevedSystemQuickSetupParam8::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    SystemParameterModel::QuickSetupNode* node = receivedQuickSetup(assistant, address[1]);
    return receive::request<UINT8>(assistant, node ? &node->param8 : nullptr, index_);
}

UINT32 RecevedSystemSeqSetupParam8::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                    UINT32 dataSize) {
    SystemParameterModel* system = receivedSystemModel(assistant);
    // The sequencer setup exists once in the system model, so the address is unused and index_ is
    // enough to find the parameter.
    return receive::change8(*this, system ? &system->sequencer.param8 : nullptr, data, dataSize, false);
}
UINT32 RecevedSystemSeqSetupParam8::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    SystemParameterModel* system = receivedSystemModel(assistant);
    return receive::request(assistant, system ? &system->sequencer.param8 : nullptr, index_);
}

} // namespace CMA_tollan
