/*
 * Sorts received channel messages by part, play state and controller assignment, and answers each
 * with a model write, a tone generator command or a return code. A control change runs through the
 * assigned controllers, the convertControlChangeToModel table, or both; table handlers call back
 * into this object to store bank select and registered-parameter bytes. A later program change
 * takes the stored bank bytes, writes them to the part's voice block ahead of the program number
 * and clears them. Construction subscribes the bank tools, builds the controllers and registers
 * the receiver; destruction undoes these steps in reverse, so the core model must be alive at both
 * ends.
 */
#include "instrument/receive/ChannelMessageReceiver.h"

#include "instrument/controller/CoreModel.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/controller/TgMidiCommand.h"
#include "instrument/model/BankSelect.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/receive/ChannelMessageModels.h"
#include "instrument/receive/ControlChangeHandlers.h"
#include "instrument/receive/PhysicalControllers.h"

#include <algorithm>

namespace CMA_tollan {

namespace cm = channel_models;

namespace channel_message {

// Keeps the seven data bits of a MIDI byte, 0x87 becoming 7, which also holds a table index within
// 0..127.
constexpr unsigned char DataMask = 0x7F;
constexpr unsigned char ControlVolume = 7;
constexpr unsigned char ControlExpression = 11;
// Lower end of an inclusive range that ends at sostenuto, so 65 is treated as a foot switch
// control too.
constexpr unsigned char ControlHold1 = 64;
constexpr unsigned char ControlSostenuto = 66;
constexpr unsigned char ControlModulation = 1;
// Physical-controller index of the pitch bend.
constexpr unsigned char PhysicalPitchBend = 0;

// For these two sources the arpeggio controllers are passed over; the other three registries still
// see the message.
bool skipsArpeggio(UINT32 groupId) {
    return groupId == GroupId_EditorProgramChange || groupId == GroupId_ControlChangeNoArpeggio;
}

} // namespace channel_message

namespace cmsg = channel_message;

ChannelMessageReceiver::ChannelMessageReceiver(UpdaterAssistant& assistant) : assistant_(assistant) {
    MultiParameterModel* multi = assistant_.getCoreModel() ? assistant_.getCoreModel()->multi() : nullptr;
    // Capped at PartSum so the loop stays inside partBankSelect_, and kept because the destructor
    // must unsubscribe exactly the tools subscribed here.
    followedParts_ = std::min(cm::multiPartSum(multi), PartSum);
    for (UINT32 p = 0; p < followedParts_; ++p)
        cm::multiPartVoice(multi, p)->subscribe(&partBankSelect_[p], false,
                                                ModelSrv_tollan::ModelPartIndex_All);
    buildControllers();
    // Registered last, because a control change arriving through the assistant walks the
    // registries built just before.
    assistant_.setControlChangeReceiver(this);
}

ChannelMessageReceiver::~ChannelMessageReceiver() {
    // A receiver that registered itself later keeps its registration.
    if (assistant_.getControlChangeReceiver() == this) assistant_.setControlChangeReceiver(nullptr);
    destroyControllers();
    MultiParameterModel* multi = assistant_.getCoreModel() ? assistant_.getCoreModel()->multi() : nullptr;
    // Uses the count saved at construction, not the current one. A tool left subscribed would
    // leave the voice block with a pointer into a destroyed array.
    for (UINT32 p = 0; p < followedParts_; ++p)
        cm::multiPartVoice(multi, p)->unsubscribe(&partBankSelect_[p]);
}

void ChannelMessageReceiver::buildControllers() {
    CoreModel* core = assistant_.getCoreModel();
    // Without a core model the registries stay empty; partSum() is then 0, so the entries that
    // take a part stop at their part test.
    if (!core) return;
    SystemParameterModel* system = core->system();
    MultiParameterModel* multi = core->multi();
    ArpeggioParameterModel* arpeggio = core->arpeggio();
    SendMessageBridge* bridge = assistant_.getSendMessageBridge();
    ActionStateManagementTool* action = &assistant_.actionStateTool();
    // Part 0 is looked up through voiceCommonParam8 first, since asking the core directly for an
    // absent voice would create one. Without it both assign controls get null.
    VoiceParameterModel* voicePart0 = cm::voiceCommonParam8(core, 0) ? core->voice(0) : nullptr;
    AdditionalParameterModel* additional = core->additional();

    // The order in which they subscribe to the models.
    footControllers_[FootControl1::Id] = std::make_unique<FootControl1>(system, multi, bridge);
    footControllers_[FootControl2::Id] = std::make_unique<FootControl2>(system, multi, bridge);
    footSwitches_[FootSwitchAssignable::Id] = std::make_unique<FootSwitchAssignable>(system, multi, bridge);
    generals_[Ribbon::Id] = std::make_unique<Ribbon>(system, multi, bridge);
    generals_[Assign1Control::Id] =
        std::make_unique<Assign1Control>(system, multi, bridge, voicePart0, action);
    generals_[Assign2Control::Id] =
        std::make_unique<Assign2Control>(system, multi, bridge, voicePart0, action);
    generals_[BreathControl::Id] = std::make_unique<BreathControl>(system, multi, bridge);
    generals_[AssignableSwitch1::Id] = std::make_unique<AssignableSwitch1>(system, multi, bridge, additional);
    generals_[AssignableSwitch2::Id] = std::make_unique<AssignableSwitch2>(system, multi, bridge, additional);
    // The arpeggio controllers get the arpeggio model and no bridge: receiveControlChange calls
    // paramChange on them where the others get sendTgMidi.
    arpeggios_[ArpeggioSwitch::Id] = std::make_unique<ArpeggioSwitch>(system, multi, arpeggio);
    arpeggios_[ArpeggioHold::Id] = std::make_unique<ArpeggioHold>(system, multi, arpeggio);
    arpeggios_[Arpeggio1to5Type::Id] = std::make_unique<Arpeggio1to5Type>(system, multi, arpeggio, action);
}

// Empties the registries in the reverse of the order in which buildControllers fills them, and is
// called before the destructor unsubscribes the bank tools.
void ChannelMessageReceiver::destroyControllers() {
    arpeggios_.clear();
    generals_.clear();
    footSwitches_.clear();
    footControllers_.clear();
}

// Worked out anew on each call: a multi model of 4 parts gives 4, one of 20 would give 16, and no
// core model gives 0.
UINT32 ChannelMessageReceiver::partSum() const {
    CoreModel* core = assistant_.getCoreModel();
    return std::min(cm::multiPartSum(core ? core->multi() : nullptr), PartSum);
}

PhysycalControllerBase* ChannelMessageReceiver::controller(UINT8 id) const {
    for (Registry const* registry : {&footControllers_, &footSwitches_, &generals_, &arpeggios_}) {
        auto it = registry->find(id);
        if (it != registry->end()) return it->second.get();
    }
    return nullptr;
}

PhysycalControllerBase* ChannelMessageReceiver::firstMatching(Registry const& registry, unsigned char control,
                                                              UINT32 state) {
    for (auto const& [id, c] : registry) {
        // The number depends on the play state, and 0 means unassigned. Without the test for 0,
        // bank select (control 0) would match every unassigned controller.
        unsigned char const number = c->controlNumber(state);
        if (number != 0 && number == control) return c.get();
    }
    return nullptr;
}

void ChannelMessageReceiver::convertAndPassOn(unsigned char control, unsigned char value, UINT32 groupId,
                                              unsigned char part) {
    // The handler gets only the low byte of the group id, 0x0123 arriving as 0x23, while
    // sendControlChange below gets the whole id.
    UINT32 const result = convertControlChangeToModel[control & cmsg::DataMask](
        value, static_cast<unsigned char>(groupId & 0xFF), part, this);
    // Handled and ignored both end here; the message goes on only when the handler asks for it.
    if (result != ControlChange_PassOn) return;
    if (SendMessageTools* tools = assistant_.getSendMessageTools())
        tools->sendControlChange(control, value, groupId, part);
}

// ---- control change -----------------------------------------------------------

UINT32 ChannelMessageReceiver::receiveControlChange(unsigned char control, unsigned char value,
                                                    UINT32 groupId, unsigned char part) {
    // Masked before anything else, so the assignment tests, the table and the controllers all work
    // on the same seven-bit numbers.
    control &= cmsg::DataMask;
    value &= cmsg::DataMask;
    if (part >= partSum()) return 1;
    // Lives to the end of the function, so it spans the table handlers as well as the controllers.
    // They are still handed the caller's own groupId.
    GroupIdScope edit(assistant_.groupIdTool(), GroupId_Edit);
    // Read once, so one message is matched under one state throughout.
    UINT32 const state = assistant_.currentState();

    // With a foot controller on 7 or 11 the table entry runs here and the controller runs in the
    // loop below, which sets handled and so keeps the last step from running the entry again. With
    // no foot controller on it, the control is left to the loops and that last step.
    if (control == cmsg::ControlVolume || control == cmsg::ControlExpression) {
        if (firstMatching(footControllers_, control, state)) convertAndPassOn(control, value, groupId, part);
    } else if (control >= cmsg::ControlHold1 && control <= cmsg::ControlSostenuto) {
        if (firstMatching(footSwitches_, control, state)) convertAndPassOn(control, value, groupId, part);
    }

    bool handled = false;
    if (control == cmsg::ControlModulation) {
        // The handler sends the wheel value itself, so its result is dropped and handled is set to
        // stop a second run. Controllers assigned to 1 still get the value below.
        convertControlChangeToModel[cmsg::ControlModulation](
            value, static_cast<unsigned char>(groupId & 0xFF), part, this);
        handled = true;
    }
    // There is no early exit: several controllers can share one number, and each of them gets the
    // value.
    for (Registry const* registry : {&footControllers_, &footSwitches_, &generals_}) {
        for (auto const& [id, c] : *registry) {
            unsigned char const number = c->controlNumber(state);
            if (number == 0 || number != control) continue;
            c->sendTgMidi(value, groupId, part, state);
            handled = true;
        }
    }
    // When this is skipped, a control assigned to an arpeggio controller alone stays unhandled and
    // falls through to the table.
    if (!cmsg::skipsArpeggio(groupId)) {
        for (auto const& [id, c] : arpeggios_) {
            unsigned char const number = c->controlNumber(state);
            if (number == 0 || number != control) continue;
            c->paramChange(value, groupId, part, state);
            handled = true;
        }
    }
    if (!handled) convertAndPassOn(control, value, groupId, part);
    return 1;
}

// ---- program change -------------------------------------------------------------

void ChannelMessageReceiver::applyReceivedBank(unsigned char part, bool multi) {
    CoreModel* core = assistant_.getCoreModel();
    ModelParams<UINT8>* voice = cm::multiPartVoice(core ? core->multi() : nullptr, part);
    if (!voice) return;
    // Each byte falls back on its own: an MSB received without an LSB is paired with the LSB the
    // voice block already holds.
    BankSelectManagementTool const& tool = partBankSelect_[part];
    UINT8 const msb =
        tool.isMsbEffective() ? tool.getMsb() : cm::read8(voice, PartVoiceSpecInterface::Index_Msb);
    UINT8 const lsb =
        tool.isLsbEffective() ? tool.getLsb() : cm::read8(voice, PartVoiceSpecInterface::Index_Lsb);
    // The pair is checked before either byte is written, so a refused pair leaves the block's bank
    // as it was.
    if (!checkVoiceBankSelect(msb, lsb, multi)) return;
    cm::write8(voice, PartVoiceSpecInterface::Index_Msb, msb, true);
    cm::write8(voice, PartVoiceSpecInterface::Index_Lsb, lsb, true);
}

UINT32 ChannelMessageReceiver::receiveProgramChange(unsigned char part, unsigned char program,
                                                    UINT32 groupId) {
    program &= cmsg::DataMask;
    if (part >= partSum()) return 1;
    CoreModel* core = assistant_.getCoreModel();
    MultiParameterModel* multi = core->multi();
    bool const voiceState = assistant_.isStateVoice();
    bool const multiOrDemo = assistant_.isStateMulti() || assistant_.isStateDemo();

    if (multiOrDemo) {
        // A missing block reads as 0 and so refuses the change. Both refusals return before the
        // reset below, so stored bank bytes stay for the part's next program change.
        if (cm::read8(cm::multiPartParam8(multi, part), cc_part::ReceiveProgramChange) != 1) return 1;
        if (cm::read8(cm::additionalMultiParam8(core->additional()), cc_other::AdditionalChangeDisturb) != 0)
            return 1;
    }
    // In voice state only part 0 plays the voice, and the mixing-voice bank is not one of its banks.
    if ((voiceState && part == 0) || multiOrDemo) applyReceivedBank(part, multiOrDemo);
    // Cleared even when the pair was refused or not applied, so an old bank cannot attach itself
    // to a later program change.
    partBankSelect_[part].reset();

    GroupIdScope source(assistant_.groupIdTool(),
                        groupId == GroupId_EditorProgramChange ? GroupId_ProgramChange : GroupId_Edit);
    UINT32 count = 0;
    SINT32 const bank = multi->parts[part].currentBankSelectIndx(count, !voiceState);
    // A negative index means the part's bank was not found; the upper test guards the array access
    // that follows.
    if (bank < 0 || static_cast<UINT32>(bank) >= voiceProgramNumberSum.size()) return 1;
    UINT8 const programs = voiceProgramNumberSum[static_cast<UINT32>(bank)];
    // A program beyond the bank's end selects its last one: in a bank of 64, program 100 becomes
    // 63.
    UINT8 const number = program < programs ? program : static_cast<UINT8>(programs - 1);
    // Written after the bank bytes, whose bank decides the limit just applied, and forced, so
    // selecting the same number again is written again.
    cm::write8(cm::multiPartVoice(multi, part), PartVoiceSpecInterface::Index_Program, number, true);
    return 1;
}

// ---- other channel messages -------------------------------------------------------

UINT32 ChannelMessageReceiver::receivePitchBend(unsigned char part, unsigned char, unsigned char msb,
                                                UINT32) {
    if (part >= partSum()) return 1;
    // The receive switch is tested in multi and demo state alone; elsewhere the bend goes straight
    // to the bridge.
    if (assistant_.isStateMulti() || assistant_.isStateDemo()) {
        MultiParameterModel* multi = assistant_.getCoreModel()->multi();
        if (cm::read8(cm::multiPartParam8(multi, part), cc_part::ReceivePitchBend) != 1) return 1;
    }
    if (SendMessageBridge* bridge = assistant_.getSendMessageBridge()) {
        // A whole record, so a sink that reads one stays inside.
        unsigned char const message[8] = {static_cast<unsigned char>(0xB0 | (part & 0x0F)),
                                          cmsg::PhysicalPitchBend,
                                          static_cast<unsigned char>(msb & cmsg::DataMask),
                                          0,
                                          0,
                                          0,
                                          0,
                                          0};
        // Only the high seven bits of the bend are sent: part 2 with msb 0x40 gives B2 00 40 and
        // five zero bytes.
        bridge->sendTgCommand(tgiMidiCommandOfPhyController(), message);
    }
    // Returned even after the command was sent, so the caller may still pass the message on.
    return 15;
}

// Decides without reading the pressure value: 15 leaves the message to the caller, 1 stops it.
UINT32 ChannelMessageReceiver::receiveAfterTouch(unsigned char part, unsigned char) {
    if (part >= partSum()) return 1;
    if (!assistant_.isStateMulti() && !assistant_.isStateDemo()) return 15;
    MultiParameterModel* multi = assistant_.getCoreModel()->multi();
    return cm::read8(cm::multiPartParam8(multi, part), cc_part::ReceiveChAfterTouch) == 1 ? 15 : 1;
}

UINT32 ChannelMessageReceiver::receiveRealTimeMessage(unsigned char status, UINT32 source) {
    // Only "continue" from the measure-timing source is taken; the same status from another source
    // is left to the caller.
    if (status != RealTime_Continue || source != RealTimeSource_MeasureTiming) return 15;
    if (SendMessageTools* tools = assistant_.getSendMessageTools()) tools->sendMeasureTiming();
    return 1;
}

// ---- part bank-select state ---------------------------------------------------------

UINT32 ChannelMessageReceiver::setPartBankSelectMsb(unsigned char part, unsigned char msb) {
    // Tested against the fixed PartSum, not partSum(), so a part the multi model lacks can still
    // hold its bytes.
    if (part >= PartSum) return 0;
    return partBankSelect_[part].setMsb(msb);
}

UINT32 ChannelMessageReceiver::setPartBankSelectLsb(unsigned char part, unsigned char lsb) {
    if (part >= PartSum) return 0;
    return partBankSelect_[part].setLsb(lsb);
}

unsigned char ChannelMessageReceiver::getPartBankSelectMsb(unsigned char part) const {
    return part < PartSum ? partBankSelect_[part].getMsb() : BankSelectManagementTool::NotReceived;
}

unsigned char ChannelMessageReceiver::getPartBankSelectLsb(unsigned char part) const {
    return part < PartSum ? partBankSelect_[part].getLsb() : BankSelectManagementTool::NotReceived;
}

void ChannelMessageReceiver::resetPartBankSelect(unsigned char part) {
    if (part < PartSum) partBankSelect_[part].reset();
}

bool ChannelMessageReceiver::isEffectivePartBankSelect(unsigned char part) const {
    return part < PartSum && partBankSelect_[part].isEffective();
}

RegisterdParameterManagementTool* ChannelMessageReceiver::getRegisterdParameterTool(unsigned char part) {
    // Points into this object's own array, so it is valid only while the receiver lives; the
    // handlers store the selection and read it back through it.
    return part < PartSum ? &registeredParameters_[part] : nullptr;
}

} // namespace CMA_tollan
