/*
 * Turns changes of the system blocks into TG records and system-exclusive messages, with one
 * updater class per kind of block. The base classes do the sending; each class here hands them its
 * spec and, where it has a TG side, a TG table, then overrides only the steps that differ.
 * Overrides of execUpdate choose the route, those of drawUpTgIParameterCode and sendTgInterface
 * shape the TG record, and execEditFlag marks the edit in the utility block. Master EQ, master
 * effect and audio input updates also set the shared tgFlag for the length of one call, so that
 * their TG side follows the voice state.
 */
#include "instrument/convert/SystemConvertUpdaters.h"

#include "instrument/controller/SendMessageTools.h"
#include "instrument/convert/ConvertUpdaterTools.h"
#include "instrument/message/UpdaterAssistant.h"

#include <iterator>

namespace CMA_tollan {

namespace {

// The stored value of one parameter of the changed block; 0 without one.
UINT16 systemConvertBlockValue16(ModelSrv_tollan::ModelPart* part, UINT32 index) {
    // The memory is read as a 16-bit value, so this may only be used on blocks that store UINT16
    // parameters. A null part and a parameter without memory both give 0, which a caller cannot
    // tell from a stored 0.
    void* memory = part ? part->getMemory(index) : nullptr;
    return memory ? *static_cast<UINT16 const*>(memory) : UINT16{0};
}

// A missing assistant counts as not being in voice state. Callers can therefore use a true result
// as proof that the assistant pointer is valid.
bool systemConvertIsVoiceState(UpdaterAssistant* assistant) {
    return assistant && assistant->isStateVoice();
}

} // namespace

namespace system_convert {

// Every execEditFlag in these classes ends here and ignores its part and index, so any system edit
// raises the same single flag. Without a utility block the edit simply goes unmarked.
void setSystemEditFlag(ModelParams<UINT8>* utility) {
    if (!utility) return;
    UINT8 const on = EditFlag_On;
    utility->set(on, UtilityIndex_ModeEdit, false);
}

} // namespace system_convert

// ---------------------------------------------------------------------------

SystemParam8ConvertUpdater::SystemParam8ConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                                       TGInterfaceBuffer* tgBuffer,
                                                       SysExMessageBuffer* sysExBuffer,
                                                       ModelParams<UINT8>* utility)
    : UpdaterToSendMeassage(spec, &tgiSystemParam8Table, assistant, tgBuffer, sysExBuffer,
                            SendUpdaterTgMask_Voice),
      utility_(utility) {}

SystemParam8ConvertUpdater::~SystemParam8ConvertUpdater() = default;

// Tells the parameters whose value is a control number from all the others. Without this test, an
// unrelated parameter that happened to hold the same number as ControlNumber_Sostenuto would
// trigger the pedal message in execUpdate. A new parameter holding a control number has to be
// added to this list to get that treatment.
bool SystemParam8ConvertUpdater::isControlNumberIndex(UINT32 index) {
    switch (index) {
    case Index_RbControlNumber:
    case Index_Assign1ControlNumber:
    case Index_Assign2ControlNumber:
    case Index_BcControlNumber:
    case Index_AssignableSwitch1Assign:
    case Index_AssignableSwitch2Assign:
        return true;
    default:
        return false;
    }
}

// There are three routes: the vNet audio setup has its own, a controller newly assigned to
// sostenuto in voice state sends a pedal message first, and everything else goes straight to the
// normal send.
void SystemParam8ConvertUpdater::execUpdate(ModelSrv_tollan::ModelPart* part, unsigned char const& value,
                                            UINT32 index) {
    // The return is needed because updateTovNetMonitorSwitch already calls sendImmediately itself;
    // falling through would send the same change twice.
    if (index == Index_vNetAudioSetup) {
        updateTovNetMonitorSwitch(part, value, index);
        return;
    }
    // All three conditions must hold. The last one also covers the null check on assistant_, which
    // is dereferenced in the next statement.
    if (isControlNumberIndex(index) && value == ControlNumber_Sostenuto &&
        systemConvertIsVoiceState(assistant_)) {
        // Missing send tools drop only the pedal message. The assignment itself is still sent
        // below, and always after the pedal message.
        if (SendMessageTools* tools = assistant_->getSendMessageTools())
            tools->sendControlChangeSosutenutoPedal(SostenutoResetChannel);
    }
    sendImmediately(part, value, index);
}

// Splits the change in two: the TG side gets a record built from the monitor switch table, and the
// rest goes the normal way with the TG side switched off.
void SystemParam8ConvertUpdater::updateTovNetMonitorSwitch(ModelSrv_tollan::ModelPart* part,
                                                           unsigned char value, UINT32 index) {
    // The record takes entry 0 of its own table, whatever index the parameter has in the system
    // block. The command is combined with the option bits derived from the part. Without a TG
    // buffer this record is left out, but the send below still happens.
    if (tgBuffer_)
        convert::sendRecord(bridge_, *tgBuffer_, tgivNetMonitorSwitchTable.code(0), value,
                            tgivNetMonitorSwitchTable.command | tgCommandOption(part));
    // Keeps sendImmediately from adding an ordinary TG record for the same change. It must be a
    // named object, as its effect has to last until the function returns.
    system_convert::TgFlagScope noTg(tgFlag, false);
    sendImmediately(part, value, index);
}

// The part and index are not needed, because the flag covers system edits as a whole and not a
// single parameter.
void SystemParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    system_convert::setSystemEditFlag(utility_);
}

// ---------------------------------------------------------------------------

SystemParam16ConvertUpdater::SystemParam16ConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                                         TGInterfaceBuffer* tgBuffer,
                                                         SysExMessageBuffer* sysExBuffer,
                                                         ModelParams<UINT8>* utility)
    : UpdaterToSendMeassage(spec, &tgiSystemParam16Table, assistant, tgBuffer, sysExBuffer,
                            SendUpdaterTgMask_Voice),
      utility_(utility) {}

SystemParam16ConvertUpdater::~SystemParam16ConvertUpdater() = default;

// Adds a record of four code bytes followed by the whole 16-bit value, using the buffer's type 3
// form. The result tells the caller whether a record was added: false means there was no code for
// this index or no buffer, and the buffer is unchanged.
bool SystemParam16ConvertUpdater::drawUpTgIParameterCode(ModelSrv_tollan::ModelPart*, unsigned short value,
                                                         UINT32 index) {
    const unsigned char* code = tgCode(index);
    if (!code || !tgBuffer_) return false;
    tgBuffer_->addParameInterfaceType3(code[0], code[1], code[2], code[3], value);
    return true;
}

void SystemParam16ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    system_convert::setSystemEditFlag(utility_);
}

// ---------------------------------------------------------------------------

SystemMasterEqParam8ConvertUpdater::SystemMasterEqParam8ConvertUpdater(Spec& spec,
                                                                       UpdaterAssistant* assistant,
                                                                       TGInterfaceBuffer* tgBuffer,
                                                                       SysExMessageBuffer* sysExBuffer,
                                                                       ModelParams<UINT8>* utility)
    : UpdaterToSendMeassage(spec, &tgiMasterEqParam8Table, assistant, tgBuffer, sysExBuffer,
                            SendUpdaterTgMask_Voice),
      utility_(utility) {}

SystemMasterEqParam8ConvertUpdater::~SystemMasterEqParam8ConvertUpdater() = default;

// The send is made in every state; only tgFlag depends on the voice state. The flag is set up
// before the call and must stay in force throughout it, so the two lines cannot be swapped.
void SystemMasterEqParam8ConvertUpdater::execUpdate(ModelSrv_tollan::ModelPart* part,
                                                    unsigned char const& value, UINT32 index) {
    system_convert::TgFlagScope voiceOnly(tgFlag, systemConvertIsVoiceState(assistant_));
    sendImmediately(part, value, index);
}

void SystemMasterEqParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    system_convert::setSystemEditFlag(utility_);
}

// ---------------------------------------------------------------------------

SystemMasterEffectParam8ConvertUpdater::SystemMasterEffectParam8ConvertUpdater(
    Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
    AdditionalParameterModel::EfBypassNode* efSwitch, ModelParams<UINT8>* utility)
    : UpdaterToSendMeassage(spec, &tgiMasterEffectParam8Table, assistant, tgBuffer, sysExBuffer,
                            SendUpdaterTgMask_Voice),
      efSwitch_(efSwitch), utility_(utility) {}

SystemMasterEffectParam8ConvertUpdater::~SystemMasterEffectParam8ConvertUpdater() = default;

// Uses the same voice state rule as the master EQ. The switch value is adjusted later, in
// sendTgInterface, so the value passed on here is still the one from the model.
void SystemMasterEffectParam8ConvertUpdater::execUpdate(ModelSrv_tollan::ModelPart* part,
                                                        unsigned char const& value, UINT32 index) {
    system_convert::TgFlagScope voiceOnly(tgFlag, systemConvertIsVoiceState(assistant_));
    sendImmediately(part, value, index);
}

// Only the value for the TG side is replaced, with the result computed from the effect switch
// node, the value and the index. Since the change is made in this step and not in execUpdate, the
// value given to the other steps stays as it was.
void SystemMasterEffectParam8ConvertUpdater::sendTgInterface(ModelSrv_tollan::ModelPart* part,
                                                             unsigned char value, UINT32 index) {
    // The call names the base class explicitly; an unqualified call would come back to this
    // override without end.
    UpdaterToSendMeassage::sendTgInterface(part, convert::masterEffectSwitchTgValue(efSwitch_, value, index),
                                           index);
}

void SystemMasterEffectParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    system_convert::setSystemEditFlag(utility_);
}

// ---------------------------------------------------------------------------

SystemMasterEffectParam16ConvertUpdater::SystemMasterEffectParam16ConvertUpdater(
    Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
    ModelParams<UINT8>* utility)
    : EffectUpdaterToSendMeassage(spec, &tgiMasterEffectParam16Table, assistant, tgBuffer, sysExBuffer,
                                  SendUpdaterTgMask_Voice),
      utility_(utility) {}

SystemMasterEffectParam16ConvertUpdater::~SystemMasterEffectParam16ConvertUpdater() = default;

// Same voice state rule as for the 8-bit master effect block, but on the effect base class, which
// this class supplies with a type value through tgiFxTypeData.
void SystemMasterEffectParam16ConvertUpdater::execUpdate(ModelSrv_tollan::ModelPart* part,
                                                         unsigned short const& value, UINT32 index) {
    system_convert::TgFlagScope voiceOnly(tgFlag, systemConvertIsVoiceState(assistant_));
    sendImmediately(part, value, index);
}

void SystemMasterEffectParam16ConvertUpdater::sendMidiMessage(ModelSrv_tollan::ModelPart* part,
                                                              unsigned short value, UINT32 index) {
    // Changes at indexes 0, 2 and 3 produce no MIDI message of their own, while index 1 and those
    // from 4 upwards do. This filter concerns the MIDI side alone and leaves the TG side to the
    // other steps.
    if (index == 0 || index == 2 || index == 3) return;
    EffectUpdaterToSendMeassage::sendMidiMessage(part, value, index);
}

void SystemMasterEffectParam16ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    system_convert::setSystemEditFlag(utility_);
}

// Joins parameters 0 and 1 of the block into one number, the first as the high byte. Stored values
// of 1 and 16 give 1 * 256 + 16 = 272. Both halves are read from the block, so the result is
// complete whichever of them changed. The cast keeps the low 16 bits, so anything above 255 in
// parameter 0 is lost.
UINT16 SystemMasterEffectParam16ConvertUpdater::tgiFxTypeData(ModelSrv_tollan::ModelPart* part) {
    return static_cast<UINT16>((systemConvertBlockValue16(part, 0) << 8) +
                               systemConvertBlockValue16(part, 1));
}

// ---------------------------------------------------------------------------

SystemAudioInputPartParam8ConvertUpdater::SystemAudioInputPartParam8ConvertUpdater(
    Spec& spec, UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer, SysExMessageBuffer* sysExBuffer,
    AdditionalParameterModel::MultiNode* multi, InsertionUnitManagementTool* insUnitTool,
    ModelParams<UINT8>* utility)
    : MultiAudioInputPartParam8ConvertUpdater(spec, assistant, tgBuffer, sysExBuffer, multi, insUnitTool),
      utility_(utility) {}

SystemAudioInputPartParam8ConvertUpdater::~SystemAudioInputPartParam8ConvertUpdater() = default;

// Borrows the whole update from the multi's audio input updater and adds only the voice state rule
// around it. The scope object has to outlive that call, since the base class does its sending
// inside it.
void SystemAudioInputPartParam8ConvertUpdater::execUpdate(ModelSrv_tollan::ModelPart* part,
                                                          unsigned char const& value, UINT32 index) {
    system_convert::TgFlagScope voiceOnly(tgFlag, systemConvertIsVoiceState(assistant_));
    MultiAudioInputPartParam8ConvertUpdater::execUpdate(part, value, index);
}

// Although the sending is shared with the multi class, the edit is marked in the utility block
// like any other system edit.
void SystemAudioInputPartParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    system_convert::setSystemEditFlag(utility_);
}

// ---------------------------------------------------------------------------

SystemMicroTuningParam8ConvertUpdater::SystemMicroTuningParam8ConvertUpdater(Spec& spec,
                                                                             UpdaterAssistant* assistant,
                                                                             TGInterfaceBuffer* tgBuffer,
                                                                             SysExMessageBuffer* sysExBuffer,
                                                                             ModelParams<UINT8>* utility)
    : UpdaterToSendMeassage(spec, &tgiSystemMicroTuningParam8Table, assistant, tgBuffer, sysExBuffer,
                            SendUpdaterTgMask_Voice),
      utility_(utility) {}

SystemMicroTuningParam8ConvertUpdater::~SystemMicroTuningParam8ConvertUpdater() = default;

// One updater serves all micro tunings, so the unit has to be found from the changed block: the id
// of its parent is used as the number of the user scale.
UINT32 SystemMicroTuningParam8ConvertUpdater::getTableNumber(ModelSrv_tollan::ModelPart* part) {
    return convert::parentId(part);
}

// Builds the record from the parameter's code bytes, but takes the third byte from the user scale
// table, so code[2] is not used. That is how the same parameter of two different micro tunings
// ends up in two distinct records.
bool SystemMicroTuningParam8ConvertUpdater::drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part,
                                                                   unsigned char value, UINT32 index) {
    const unsigned char* code = tgCode(index);
    UINT32 const scale = getTableNumber(part);
    // The scale number indexes a fixed table, so a number equal to or above its size is refused.
    // Being unsigned, it needs no lower check. False means nothing was added to the buffer.
    if (!code || !tgBuffer_ || scale >= std::size(tgiMicroTuningUserScaleTable)) return false;
    // The value goes through complementData first, unlike the 16-bit system parameters, which are
    // added as they are.
    tgBuffer_->addParameInterface(code[0], code[1], tgiMicroTuningUserScaleTable[scale], code[3],
                                  complementData(value));
    return true;
}

void SystemMicroTuningParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    system_convert::setSystemEditFlag(utility_);
}

// ---------------------------------------------------------------------------

SystemQuickSetupParam8ConvertUpdater::SystemQuickSetupParam8ConvertUpdater(Spec& spec,
                                                                           UpdaterAssistant* assistant,
                                                                           SysExMessageBuffer* sysExBuffer,
                                                                           ModelParams<UINT8>* utility)
    : UpdaterToSendMIDIMeassage(spec, assistant, sysExBuffer), utility_(utility) {}

SystemQuickSetupParam8ConvertUpdater::~SystemQuickSetupParam8ConvertUpdater() = default;

// Quick setup parameters have no TG side: the class takes no TG buffer and builds on the base that
// sends MIDI messages only. The edit is still marked like those of the other system blocks.
void SystemQuickSetupParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    system_convert::setSystemEditFlag(utility_);
}

// Built like the quick setup updater, without a TG table or buffer. The utility pointer is kept
// only for marking the edit and may be null.
SystemSeqSetupParam8ConvertUpdater::SystemSeqSetupParam8ConvertUpdater(Spec& spec,
                                                                       UpdaterAssistant* assistant,
                                                                       SysExMessageBuffer* sysExBuffer,
                                                                       ModelParams<UINT8>* utility)
    : UpdaterToSendMIDIMeassage(spec, assistant, sysExBuffer), utility_(utility) {}

SystemSeqSetupParam8ConvertUpdater::~SystemSeqSetupParam8ConvertUpdater() = default;

void SystemSeqSetupParam8ConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    system_convert::setSystemEditFlag(utility_);
}

// Names use the string base class, as the changed content is text and not a numeric parameter.
// There is no TG side here either.
MicroTuningNameConvertUpdater::MicroTuningNameConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                                             SysExMessageBuffer* sysExBuffer,
                                                             ModelParams<UINT8>* utility)
    : StringUpdaterToSendMIDIMeassage(spec, assistant, sysExBuffer), utility_(utility) {}

MicroTuningNameConvertUpdater::~MicroTuningNameConvertUpdater() = default;

// Renaming a micro tuning counts as a system edit just as changing one of its parameters does.
void MicroTuningNameConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    system_convert::setSystemEditFlag(utility_);
}

// Differs from the micro tuning name updater only in its type and the spec it is given, so a
// change to how names are handled usually concerns both classes.
QuickSetupNameConvertUpdater::QuickSetupNameConvertUpdater(Spec& spec, UpdaterAssistant* assistant,
                                                           SysExMessageBuffer* sysExBuffer,
                                                           ModelParams<UINT8>* utility)
    : StringUpdaterToSendMIDIMeassage(spec, assistant, sysExBuffer), utility_(utility) {}

QuickSetupNameConvertUpdater::~QuickSetupNameConvertUpdater() = default;

// Raises the same flag as the quick setup's parameter updater, so the flag alone does not show
// whether a name or a value was edited.
void QuickSetupNameConvertUpdater::execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) {
    system_convert::setSystemEditFlag(utility_);
}

} // namespace CMA_tollan
