/*
 * Applies received parameter messages to the multi model and answers requests for its values. A
 * handler finds its block through receivedMultiModel, receivedMultiPart or
 * receivedMultiAudioInPart and passes the pointer, or null, to the shared functions in the receive
 * namespace. Those check the message length first, then take a change for a missing block as done
 * without writing. Voice-mode variants add a state test in front of the same work. The bank select
 * bytes of a part voice are what must survive between messages; the assistant holds them per part
 * until the program number arrives.
 */
#include "instrument/receive/ReceivedParameterHandlers.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/BankSelect.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/receive/ReceivedParameterTools.h"

#include <iterator>

namespace CMA_tollan {

// ---- shared rules ----

namespace receive {

// Two bytes are read only when the caller allows it and the handler's size is at least 2;
// otherwise data[0] alone is the value. The length test comes before the null test, so a short
// message is reported as not handled even when the model or part is missing, and data are not read
// past dataSize.
UINT32 change8(SysExLowBase const& handler, ModelParams<UINT8>* block, const UINT8* data, UINT32 dataSize,
               bool twoBytes) {
    bool const wide = twoBytes && handler.getSize() >= 2;
    if (dataSize < (wide ? 2u : 1u)) return ReceiveResult_NotHandled;
    if (!block) return ReceiveResult_Done;
    UINT8 const value = wide ? SysExLowBase::convert8From2byte(data) : data[0];
    writeLeaf<UINT8>(*block, value, handler.getIndex());
    return ReceiveResult_Done;
}

// Unlike change8, the width depends on the handler's size alone. With size 2 a one-byte message is
// refused; with size 1 the single byte is widened to 16 bits and further data bytes are ignored.
UINT32 change16(SysExLowBase const& handler, ModelParams<UINT16>* block, const UINT8* data, UINT32 dataSize) {
    bool const wide = handler.getSize() >= 2;
    if (dataSize < (wide ? 2u : 1u)) return ReceiveResult_NotHandled;
    if (!block) return ReceiveResult_Done;
    UINT16 const value = wide ? SysExLowBase::convert16From2byte(data) : data[0];
    writeLeaf<UINT16>(*block, value, handler.getIndex());
    return ReceiveResult_Done;
}

// Effect blocks keep an MSB and an LSB in leaves 0 and 1, and a message for the LSB leaf carries
// both. Leaf 4 is read as one byte whatever size the handler declares. The remaining leaves,
// including a message addressed to leaf 0, follow the plain change16 rule.
UINT32 changeEffect16(SysExLowBase const& handler, ModelParams<UINT16>* block, const UINT8* data, UINT32 dataSize) {
    constexpr UINT32 indexMsb = 0;
    constexpr UINT32 indexLsb = 1;
    constexpr UINT32 indexTemplate = 4;
    UINT32 const index = handler.getIndex();
    if (index == indexLsb) {
        // Both bytes must be present before either leaf is touched, so a short message cannot
        // leave a new MSB beside an old LSB.
        if (dataSize < 2) return ReceiveResult_NotHandled;
        if (!block) return ReceiveResult_Done;
        // The MSB is stored first, so the pair is complete once the LSB is written. Data 02 05
        // give leaf 0 = 2 and leaf 1 = 5.
        block->set(static_cast<UINT16>(data[0]), indexMsb, true);
        block->set(static_cast<UINT16>(data[1]), indexLsb, true);
        return ReceiveResult_Done;
    }
    if (index == indexTemplate) {
        if (dataSize < 1) return ReceiveResult_NotHandled;
        if (!block) return ReceiveResult_Done;
        writeLeaf<UINT16>(*block, data[0], index);
        return ReceiveResult_Done;
    }
    return change16(handler, block, data, dataSize);
}

// Answers with the specification's init-at-change-type behaviour switched off, so that it is not
// active while the value is read out. A null block sends no answer, and the function returns
// nothing, so callers report the message as done either way.
void requestEffect16(ReceiveAssistant* assistant, ModelParams<UINT16>* block, UINT32 index) {
    if (!block) return;
    // Scope guard: the destructor turns the behaviour back on however the function is left. It
    // sets true instead of restoring an earlier value, so the behaviour is expected to be enabled
    // on entry. A block without a specification is accepted.
    struct InitAtChangeTypeOff {
        explicit InitAtChangeTypeOff(ModelSrv_tollan::ParameterSpecInterface<UINT16>* spec) : spec_(spec) {
            if (spec_) spec_->enableInitAtChangeType(false);
        }
        // Copying is forbidden because a destroyed copy would re-enable the behaviour while the
        // answer is still being made.
        InitAtChangeTypeOff(InitAtChangeTypeOff const&) = delete;
        InitAtChangeTypeOff& operator=(InitAtChangeTypeOff const&) = delete;
        ~InitAtChangeTypeOff() {
            if (spec_) spec_->enableInitAtChangeType(true);
        }
        ModelSrv_tollan::ParameterSpecInterface<UINT16>* spec_;
    } off(block->getSpecification());
    // This must stay inside the lifetime of the guard declared above, which ends when the function
    // returns.
    answerRequest(assistant, *block, index);
}

// Spreads one switch byte over count consecutive leaves starting at first, where masks[k] selects
// the bit for leaf first + k. With masks 04 08 10 20 40, value 0x14 writes 1, 0, 1, 0, 0. All
// leaves but the last are written under the received group id; the last is written under the group
// that was current on entry.
void changeSwitches(ReceiveAssistant* assistant, ModelParams<UINT8>& block, UINT32 first, UINT8 value,
                    const UINT8* masks, UINT32 count) {
    // Needed before the count - 1 below, which would wrap around for an unsigned zero and index
    // far outside masks.
    if (count == 0) return;
    {
        // The scope ends before the last write, which puts the caller's group id back in force for
        // it. Moving the last write inside the braces would give the whole byte the received group
        // id. With count 1 the loop does not run and just the last write happens.
        GroupIdScope quiet(assistant->groupIdTool(), GroupId_Received);
        for (UINT32 k = 0; k + 1 < count; ++k)
            writeLeaf<UINT8>(block, SysExLowBase::convertSwitch(value, masks[k]) ? 1 : 0, first + k);
    }
    writeLeaf<UINT8>(block, SysExLowBase::convertSwitch(value, masks[count - 1]) ? 1 : 0, first + count - 1);
}

} // namespace receive

// ---- multi ----

namespace {

// Tolerates a null assistant and a missing core model, so callers need to test only the returned
// pointer.
MultiParameterModel* receivedMultiModel(ReceiveAssistant* assistant) {
    CoreModel* core = assistant ? assistant->getCoreModel() : nullptr;
    return core ? core->multi() : nullptr;
}

// Null for a part the model does not have.
MultiParameterModel::PartNode* receivedMultiPart(ReceiveAssistant* assistant, UINT32 part) {
    // The part number comes straight from the message address, so it is checked against the
    // model's element count before it is used as an index.
    MultiParameterModel* multi = receivedMultiModel(assistant);
    if (!multi || part >= multi->parts.getElementCount()) return nullptr;
    return &multi->parts[part];
}

// Audio-input parts are addressed from 0x40 upwards: 0x40 is part 0 and 0x41 is part 1. The
// subtraction is unsigned, so an address below 0x40 wraps to a huge number and the one range test
// rejects it too; a signed type would need a second test.
ModelParams<UINT8>* receivedMultiAudioInPart(ReceiveAssistant* assistant, UINT8 mid) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    UINT32 const part = static_cast<UINT32>(mid) - 0x40u;
    if (!multi || part >= multi->audioInputParts.getElementCount()) return nullptr;
    return &multi->audioInputParts[part].param8;
}

// Masks of the switch bytes of a part, first leaf first.
constexpr UINT8 receivedPartSwitch1Masks[] = {0x04, 0x08, 0x10, 0x20, 0x40};
// Bit 0x10 has no leaf here, so 0x08 and 0x20 feed neighbouring leaves. The order and number of
// entries fix which leaf each bit reaches; inserting a mask shifts those after it.
constexpr UINT8 receivedPartSwitch2Masks[] = {0x01, 0x02, 0x04, 0x08, 0x20, 0x40};
// Seven masks, one for each bit of a 7-bit data byte, filling seven consecutive leaves.
constexpr UINT8 receivedPartSwitch3Masks[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};

// Leaves of the part EQ that take two 7-bit groups (the frequencies).
bool receivedPartEqIsWide(UINT32 index) {
    // This only permits the two-byte form. change8 also wants the handler's size to be at least 2
    // and reads a single byte otherwise.
    return index == 0 || index == 2 || index == 5;
}

} // namespace

// A change passes on index_ to locate the character, while a request passes on the message address
// instead. Both use the same limit, NameSize - 1, and must be kept in step.
UINT32 RecevedMultiCommonName::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                               UINT32 dataSize) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    return receive::changeNameCharacter(multi ? &multi->common.name : nullptr, MultiParameterModel::NameSize - 1,
                                        index_, data, dataSize, true);
}
UINT32 RecevedMultiCommonName::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    return receive::requestNameCharacter(assistant, multi ? &multi->common.name : nullptr,
                                         MultiParameterModel::NameSize - 1, address);
}

UINT32 RecevedMultiCommonParam8::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                 UINT32 dataSize) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    return receive::change8(*this, multi ? &multi->common.param8 : nullptr, data, dataSize, false);
}
UINT32 RecevedMultiCommonParam8::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    return receive::request(assistant, multi ? &multi->common.param8 : nullptr, index_);
}

// Reverb.
UINT32 RecevedMultiReverbParam8::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                 UINT32 dataSize) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    return receive::change8(*this, multi ? &multi->reverb.param8 : nullptr, data, dataSize, false);
}
UINT32 RecevedMultiReverbParam8::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    return receive::request(assistant, multi ? &multi->reverb.param8 : nullptr, index_);
}
// The state test comes before the length test and the model lookup, so outside voice mode even a
// malformed message gets the other-state result and the multi stays as it was. The assistant is
// dereferenced here, so it must not be null.
UINT32 RecevedMultiReverbParam8ForVoiceMode::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                             const UINT8* data, UINT32 dataSize) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    return RecevedMultiReverbParam8::parameterChange(assistant, address, data, dataSize);
}
UINT32 RecevedMultiReverbParam8ForVoiceMode::request(ReceiveAssistant* assistant, const UINT8* address,
                                                     UINT32 addressSize) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    return RecevedMultiReverbParam8::request(assistant, address, addressSize);
}

// A message for leaf 1 changes leaves 0 and 1 together; see changeEffect16.
UINT32 RecevedMultiReverbParam16::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                  UINT32 dataSize) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    return receive::changeEffect16(*this, multi ? &multi->reverb.param16 : nullptr, data, dataSize);
}
UINT32 RecevedMultiReverbParam16::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    // The effect requests go through requestEffect16 instead of the general request function, so
    // that reading does not run with init-at-change-type enabled.
    receive::requestEffect16(assistant, multi ? &multi->reverb.param16 : nullptr, index_);
    return ReceiveResult_Done;
}
UINT32 RecevedMultiReverbParam16ForVoiceMode::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                              const UINT8* data, UINT32 dataSize) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    return RecevedMultiReverbParam16::parameterChange(assistant, address, data, dataSize);
}
UINT32 RecevedMultiReverbParam16ForVoiceMode::request(ReceiveAssistant* assistant, const UINT8* address,
                                                      UINT32 addressSize) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    return RecevedMultiReverbParam16::request(assistant, address, addressSize);
}

// Chorus.
UINT32 RecevedMultiChorusParam8::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                 UINT32 dataSize) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    return receive::change8(*this, multi ? &multi->chorus.param8 : nullptr, data, dataSize, false);
}
UINT32 RecevedMultiChorusParam8::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    return receive::request(assistant, multi ? &multi->chorus.param8 : nullptr, index_);
}
// Voice mode shares the chorus block of the multi; only the state test differs from the base
// handler.
UINT32 RecevedMultiChorusParam8ForVoiceMode::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                             const UINT8* data, UINT32 dataSize) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    return RecevedMultiChorusParam8::parameterChange(assistant, address, data, dataSize);
}
UINT32 RecevedMultiChorusParam8ForVoiceMode::request(ReceiveAssistant* assistant, const UINT8* address,
                                                     UINT32 addressSize) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    return RecevedMultiChorusParam8::request(assistant, address, addressSize);
}

// The chorus 16-bit block follows the same leaf layout as reverb, with the pair in leaves 0 and 1
// and the one-byte leaf 4.
UINT32 RecevedMultiChorusParam16::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                  UINT32 dataSize) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    return receive::changeEffect16(*this, multi ? &multi->chorus.param16 : nullptr, data, dataSize);
}
UINT32 RecevedMultiChorusParam16::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    receive::requestEffect16(assistant, multi ? &multi->chorus.param16 : nullptr, index_);
    return ReceiveResult_Done;
}
UINT32 RecevedMultiChorusParam16ForVoiceMode::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                              const UINT8* data, UINT32 dataSize) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    return RecevedMultiChorusParam16::parameterChange(assistant, address, data, dataSize);
}
UINT32 RecevedMultiChorusParam16ForVoiceMode::request(ReceiveAssistant* assistant, const UINT8* address,
                                                      UINT32 addressSize) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    return RecevedMultiChorusParam16::request(assistant, address, addressSize);
}

// Master EQ and master effect.
UINT32 RecevedMultiMasterEqParam8::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                   UINT32 dataSize) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    // The false keeps this to one data byte even if the handler declares a size of 2, unlike the
    // part EQ, where some leaves may take two.
    return receive::change8(*this, multi ? &multi->masterEq.param8 : nullptr, data, dataSize, false);
}
UINT32 RecevedMultiMasterEqParam8::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    return receive::request<UINT8>(assistant, multi ? &multi->masterEq.param8 : nullptr, index_);
}

UINT32 RecevedMultiMasterEffParam8::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                    UINT32 dataSize) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    return receive::change8(*this, multi ? &multi->masterEffect.param8 : nullptr, data, dataSize, false);
}
UINT32 RecevedMultiMasterEffParam8::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    return receive::request(assistant, multi ? &multi->masterEffect.param8 : nullptr, index_);
}

// The master effect shares the reverb and chorus rules, so a change to the leaf constants in
// changeEffect16 affects all three blocks.
UINT32 RecevedMultiMasterEffParam16::parameterChange(ReceiveAssistant* assistant, const UINT8*, const UINT8* data,
                                                     UINT32 dataSize) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    return receive::changeEffect16(*this, multi ? &multi->masterEffect.param16 : nullptr, data, dataSize);
}
UINT32 RecevedMultiMasterEffParam16::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    MultiParameterModel* multi = receivedMultiModel(assistant);
    receive::requestEffect16(assistant, multi ? &multi->masterEffect.param16 : nullptr, index_);
    return ReceiveResult_Done;
}

// Part voice.
UINT32 RecevedMultiPartVoice::parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                                              UINT32 dataSize) {
    constexpr UINT32 indexMsb = 0;
    constexpr UINT32 indexLsb = 1;
    constexpr UINT32 indexProgram = 2;
    constexpr UINT32 indexChangeDisturb = 8;
    if (dataSize < 1) return ReceiveResult_NotHandled;
    UINT8 const part = address[1];
    MultiParameterModel::PartNode* node = receivedMultiPart(assistant, part);
    if (!node) return ReceiveResult_Done;

    // In multi mode a nonzero flag in the additional model blocks voice changes. The message still
    // counts as done, and since the test comes before the bank bytes are stored, a blocked MSB or
    // LSB is not remembered either. Without an additional model the flag stays 0 and the change
    // goes ahead.
    if (assistant->isStateMulti()) {
        CoreModel* core = assistant->getCoreModel();
        AdditionalParameterModel* additional = core ? core->additional() : nullptr;
        UINT8 disturb = 0;
        if (additional) additional->multi.param8.get(disturb, indexChangeDisturb, false);
        if (disturb != 0) return ReceiveResult_Done;
    }

    // Taken by reference from the assistant, so a stored byte is still there when the next message
    // for the same part arrives. Handlers themselves hold no bank state.
    BankSelectManagementTool& pending = assistant->getSysExBankSelectTools(part);
    switch (index_) {
    case indexMsb:
        pending.setMsb(data[0]);
        return ReceiveResult_Done;
    case indexLsb:
        pending.setLsb(data[0]);
        return ReceiveResult_Done;
    case indexProgram:
        break;
    default:
        return ReceiveResult_Done;
    }

    // The bank reaches the model only as a complete, accepted pair. If it is incomplete or
    // refused, the part keeps its present bank and the program number below applies to that one.
    if (pending.isEffective() && MultiParameterModel::checkBankSelect(pending.getMsb(), pending.getLsb(), true)) {
        UINT8 const msb = pending.getMsb();
        UINT8 const lsb = pending.getLsb();
        receive::writeLeaf<UINT8>(node->voice, msb, indexMsb);
        receive::writeLeaf<UINT8>(node->voice, lsb, indexLsb);
    }
    // Cleared after acceptance and refusal alike, so that a bank select serves one program number
    // and does not leak into a later one.
    pending.reset();

    UINT32 count = 0;
    // Must follow the bank writes above, because the number of programs has to be that of the bank
    // now in the part. The count output is not used here; the limit comes from
    // voiceProgramNumberSum.
    SINT32 const bank = node->currentBankSelectIndx(count, true);
    // The negative test has to come first, as the cast would turn a negative index into a large
    // one. On these early returns the new bank stays written while the program leaf is unchanged.
    if (bank < 0 || static_cast<UINT32>(bank) >= voiceProgramNumberSum.size()) return ReceiveResult_Done;
    UINT32 const programs = voiceProgramNumberSum[static_cast<UINT32>(bank)];
    if (programs == 0) return ReceiveResult_Done;
    // Limits the program to the last one in the bank: with 100 programs, 120 becomes 99 and 40
    // stays 40. The zero test above keeps programs - 1 from wrapping, and the result fits a byte
    // because it is at most data[0].
    UINT8 const program = programs > data[0] ? data[0] : static_cast<UINT8>(programs - 1);
    receive::writeLeaf<UINT8>(node->voice, program, indexProgram);
    return ReceiveResult_Done;
}
UINT32 RecevedMultiPartVoice::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    // Answers from the model, so a bank byte still waiting for its program number does not show up
    // in the answer.
    MultiParameterModel::PartNode* node = receivedMultiPart(assistant, address[1]);
    return receive::request(assistant, node ? &node->voice : nullptr, index_);
}

// Part block.
UINT32 RecevedMultiPartParam8::parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                                               UINT32 dataSize) {
    // One message sets this leaf in many parts, so it is handled before address[1] is read as a
    // part number.
    if (index_ == Index_InsertionPartSwitch) {
        if (dataSize < 4) return ReceiveResult_NotHandled;
        MultiParameterModel* multi = receivedMultiModel(assistant);
        if (!multi) return ReceiveResult_Done;
        // The cap keeps the byte index 3 - p / 7 in bitOf within the four bytes checked above,
        // even if the model had more parts.
        UINT32 const parts = multi->parts.getElementCount() < ReceivePartSum ? multi->parts.getElementCount()
                                                                             : ReceivePartSum;
        if (parts == 0) return ReceiveResult_Done;
        // Part p's bit: parts 0-6 in data[3], 7-13 in data[2], 14-15 in data[1].
        auto bitOf = [data](UINT32 p) -> UINT8 {
            // Seven parts share a byte, counted back from data[3]. Part 9 gives 9 / 7 = 1 and 9 %
            // 7 = 2, so it reads bit 0x04 of data[2]; part 15 reads bit 0x02 of data[1].
            UINT8 const byte = data[3 - p / 7];
            return SysExLowBase::convertSwitch(byte, static_cast<UINT8>(1u << (p % 7))) ? 1 : 0;
        };
        {
            // Same scheme as changeSwitches: the last part is written after this scope closes,
            // under the caller's group id.
            GroupIdScope quiet(assistant->groupIdTool(), GroupId_Received);
            for (UINT32 p = 0; p + 1 < parts; ++p) receive::writeLeaf<UINT8>(multi->parts[p].param8, bitOf(p), index_);
        }
        receive::writeLeaf<UINT8>(multi->parts[parts - 1].param8, bitOf(parts - 1), index_);
        return ReceiveResult_Done;
    }

    MultiParameterModel::PartNode* node = receivedMultiPart(assistant, address[1]);
    switch (index_) {
    case Index_Detune: {
        if (dataSize < 2) return ReceiveResult_NotHandled;
        if (!node) return ReceiveResult_Done;
        // The value comes as two nibbles, high one first: data 08 03 give 8 * 16 + 3 = 131.
        // Masking to 8 bits drops the upper bits of data[0], so 18 03 gives 131 as well.
        UINT8 const value = static_cast<UINT8>((data[0] * 16u + (data[1] & 0x0Fu)) & 0xFFu);
        receive::writeLeaf<UINT8>(node->param8, value, index_);
        return ReceiveResult_Done;
    }
    case Index_ReceiveSwitch1:
    case Index_ReceiveSwitch2:
    case Index_ReceiveSwitch3: {
        if (dataSize < 1) return ReceiveResult_NotHandled;
        if (!node) return ReceiveResult_Done;
        // index_ is the first leaf of the group, so the byte fills 5, 6 or 7 leaves from there on.
        // Each mask table must match the leaf order of the part block.
        if (index_ == Index_ReceiveSwitch1)
            receive::changeSwitches(assistant, node->param8, index_, data[0], receivedPartSwitch1Masks,
                                    std::size(receivedPartSwitch1Masks));
        else if (index_ == Index_ReceiveSwitch2)
            receive::changeSwitches(assistant, node->param8, index_, data[0], receivedPartSwitch2Masks,
                                    std::size(receivedPartSwitch2Masks));
        else
            receive::changeSwitches(assistant, node->param8, index_, data[0], receivedPartSwitch3Masks,
                                    std::size(receivedPartSwitch3Masks));
        return ReceiveResult_Done;
    }
    default:
        // A missing part is passed as null so that change8 still checks the length before taking
        // the message as done.
        return receive::change8(*this, node ? &node->param8 : nullptr, data, dataSize, false);
    }
}
UINT32 RecevedMultiPartParam8::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    // The insertion switches sit at a multi common address: part 0 answers for all.
    UINT32 const part = index_ == Index_InsertionPartSwitch ? 0 : address[1];
    MultiParameterModel::PartNode* node = receivedMultiPart(assistant, part);
    return receive::request(assistant, node ? &node->param8 : nullptr, index_);
}

// Part EQ.
UINT32 RecevedMultiPartEqParam8::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                 const UINT8* data, UINT32 dataSize) {
    return paramChgToModel(assistant, address[1], data, dataSize);
}
UINT32 RecevedMultiPartEqParam8::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    return requestToModel(assistant, address[1]);
}
// Takes the part as an argument instead of reading the address, which lets the voice-mode variant
// reuse it with a fixed part.
UINT32 RecevedMultiPartEqParam8::paramChgToModel(ReceiveAssistant* assistant, UINT8 part, const UINT8* data,
                                                 UINT32 dataSize) {
    MultiParameterModel::PartNode* node = receivedMultiPart(assistant, part);
    return receive::change8(*this, node ? &node->eq.param8 : nullptr, data, dataSize, receivedPartEqIsWide(index_));
}
UINT32 RecevedMultiPartEqParam8::requestToModel(ReceiveAssistant* assistant, UINT8 part) {
    MultiParameterModel::PartNode* node = receivedMultiPart(assistant, part);
    return receive::request(assistant, node ? &node->eq.param8 : nullptr, index_);
}
UINT32 RecevedMultiPartEqParam8ForVoiceMode::parameterChange(ReceiveAssistant* assistant, const UINT8*,
                                                             const UINT8* data, UINT32 dataSize) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    // Voice mode plays part 0 of the multi, so the part is fixed and the address is ignored.
    return paramChgToModel(assistant, 0, data, dataSize);
}
UINT32 RecevedMultiPartEqParam8ForVoiceMode::request(ReceiveAssistant* assistant, const UINT8*, UINT32) {
    if (!assistant->isStateVoice()) return ReceiveResult_OtherState;
    return requestToModel(assistant, 0);
}

// Audio-input part.
UINT32 RecevedMultiAudioInPartParam8::parameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                      const UINT8* data, UINT32 dataSize) {
    return receive::change8(*this, receivedMultiAudioInPart(assistant, address[1]), data, dataSize, false);
}
UINT32 RecevedMultiAudioInPartParam8::request(ReceiveAssistant* assistant, const UINT8* address, UINT32) {
    return receive::request(assistant, receivedMultiAudioInPart(assistant, address[1]), index_);
}

} // namespace CMA_tollan
