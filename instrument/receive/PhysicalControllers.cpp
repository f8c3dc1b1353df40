/*
 * Turns physical controller movements into tone generator messages or model changes. The
 * sendTgMidi methods send a controller code for a part, and some also store the value in a
 * parameter block; the paramChange methods of the arpeggio controls only write the model. In both
 * groups takesControl decides whether the part accepts the change, and the result tells the caller
 * if it was taken. The functions in the physical namespace subscribe an updater to the system and
 * part blocks, remove it again, and build the three-byte message.
 */
#include "instrument/receive/PhysicalControllers.h"

#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/controller/TgMidiCommand.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/receive/ChannelMessageModels.h"

#include <algorithm>
#include <optional>

namespace CMA_tollan {

namespace cm = channel_models;

PhysycalControllerBase::~PhysycalControllerBase() = default;

namespace physical {

// Subscribes first and then returns the current value, so the caller starts from the present
// setting. Without a system block it returns 0 and subscribes nothing, which looks the same as a
// stored 0.
UINT8 attachToSystem(SystemParameterModel* system, Updater8* updater, UINT32 index) {
    ModelParams<UINT8>* block = cm::systemParam8(system);
    if (!block) return 0;
    block->subscribe(updater, false, ModelSrv_tollan::ModelPartIndex_All);
    return cm::read8(block, index);
}

void detachFromSystem(SystemParameterModel* system, Updater8* updater) {
    if (ModelParams<UINT8>* block = cm::systemParam8(system)) block->unsubscribe(updater);
}

// Used for attaching and detaching alike, so both loops cover the same parts as long as the part
// count does not change in between. Parts beyond PhysycalControllerPartSum are never subscribed.
UINT32 cachedPartSum(MultiParameterModel* multi) {
    return std::min(cm::multiPartSum(multi), PhysycalControllerPartSum);
}

// Unlike attachToSystem, this does not test the block pointer: each part below the count must have
// a block.
void attachToParts(MultiParameterModel* multi, Updater8* updater) {
    UINT32 const parts = cachedPartSum(multi);
    for (UINT32 p = 0; p < parts; ++p)
        cm::multiPartParam8(multi, p)->subscribe(updater, false, ModelSrv_tollan::ModelPartIndex_All);
}

void detachFromParts(MultiParameterModel* multi, Updater8* updater) {
    UINT32 const parts = cachedPartSum(multi);
    for (UINT32 p = 0; p < parts; ++p)
        cm::multiPartParam8(multi, p)->unsubscribe(updater);
}

UINT8 readPartParam8(MultiParameterModel* multi, UINT32 part, UINT32 index) {
    return cm::read8(cm::multiPartParam8(multi, part), index);
}

void sendPhysicalCommand(SendMessageBridge* bridge, TgMessage& message, unsigned char part,
                         unsigned char code, unsigned char value) {
    // The low four bits select the channel, so part 3, code 13 and value 127 give the bytes B3 0D
    // 7F. Without the mask a part above 15 would spill into the status bits. The caller's buffer
    // is filled even when there is no bridge to send it.
    message[0] = static_cast<unsigned char>(0xB0 | (part & 0x0F));
    message[1] = code;
    message[2] = value;
    if (bridge) bridge->sendTgCommand(tgiMidiCommandOfPhyController(), message.data());
}

} // namespace physical

// ---- tone-generator controls ------------------------------------------------

Ribbon::~Ribbon() = default;
// The five plain controls differ only in their ControllerCode and share forward. They ignore the
// group id because they store nothing per owner here.
UINT32 Ribbon::sendTgMidi(unsigned char value, UINT32, unsigned char part, UINT32 state) {
    return forward(value, part, state, ControllerCode);
}

FootSwitchAssignable::~FootSwitchAssignable() = default;
UINT32 FootSwitchAssignable::sendTgMidi(unsigned char value, UINT32, unsigned char part, UINT32 state) {
    return forward(value, part, state, ControllerCode);
}

BreathControl::~BreathControl() = default;
UINT32 BreathControl::sendTgMidi(unsigned char value, UINT32, unsigned char part, UINT32 state) {
    return forward(value, part, state, ControllerCode);
}

FootControl1::~FootControl1() = default;
UINT32 FootControl1::sendTgMidi(unsigned char value, UINT32, unsigned char part, UINT32 state) {
    return forward(value, part, state, ControllerCode);
}

FootControl2::~FootControl2() = default;
UINT32 FootControl2::sendTgMidi(unsigned char value, UINT32, unsigned char part, UINT32 state) {
    return forward(value, part, state, ControllerCode);
}

// Sends the value first and then stores it, but only for owner id 0; other owners reach the tone
// generator without changing the model. Voice state with part 0 writes the voice common block at
// VoiceIndex, and every other case writes the multi common block at MultiIndex.
template <UINT32 N, UINT32 R, unsigned char Code, UINT32 VoiceIndex, UINT32 MultiIndex>
UINT32 AssignControl<N, R, Code, VoiceIndex, MultiIndex>::sendTgMidi(unsigned char value, UINT32 groupId,
                                                                     unsigned char part, UINT32 state) {
    // The knob value written below must not come back as a control change.
    std::optional<ActionStateScope> fromControlChange;
    // The optional is declared outside the if so that the scope object lasts until the method
    // returns and covers the writes below. Declared inside the if, it would end before them.
    if (actionState_) fromControlChange.emplace(*actionState_, ActionStatus_Execut_AsgnValFromCC);
    // The range test comes first, so takesControl is never asked about a part outside the range.
    if (part >= PhysycalControllerPartSum || !this->takesControl(part, state)) return PhysycalResult_NotTaken;
    this->send(part, Code, value);
    if (ownerIdFromGroupId(groupId) == 0) {
        bool const voicePart0 = state == StmcSrv_tollan::StateTyp_GeneralVoice && part == 0;
        if (voicePart0)
            cm::write8(voicePart0_ ? &voicePart0_->common.param8 : nullptr, VoiceIndex, value, true);
        else
            cm::write8(cm::multiCommonParam8(this->multi()), MultiIndex, value, true);
    }
    return PhysycalResult_Handled;
}

// The member template is defined in this source file, so other files can link only against the
// argument sets instantiated here.
template class AssignControl<35, 38, 8, 17, 26>;
template class AssignControl<36, 39, 9, 18, 27>;

Assign1Control::~Assign1Control() = default;
Assign2Control::~Assign2Control() = default;

// The flag is stored before the part is asked, so the model follows the switch even when the
// answer is NotTaken. The model gets the on/off flag but the tone generator gets the raw value:
// 100 stores 1 and sends 100.
template <UINT32 N, unsigned char Code, UINT32 FlagIndex>
UINT32 AssignableSwitch<N, Code, FlagIndex>::sendTgMidi(unsigned char value, UINT32, unsigned char part,
                                                        UINT32 state) {
    UINT8 const flag = value > 63 ? 1 : 0;
    cm::write8(cm::asgnSwParam8(additional_, part), FlagIndex, flag, true);
    if (part >= PhysycalControllerPartSum || !this->takesControl(part, state)) return PhysycalResult_NotTaken;
    this->send(part, Code, value);
    return PhysycalResult_Handled;
}

template class AssignableSwitch<40, 13, 0>;
template class AssignableSwitch<41, 14, 1>;

AssignableSwitch1::~AssignableSwitch1() = default;
AssignableSwitch2::~AssignableSwitch2() = default;

// ---- arpeggio controls ------------------------------------------------------

ArpeggioSwitch::~ArpeggioSwitch() = default;

// 63 switches off and 64 switches on. Outside voice state the flag goes to the common block, so it
// is not tied to one part.
UINT32 ArpeggioSwitch::paramChange(unsigned char value, UINT32, unsigned char part, UINT32 state) {
    if (!takesControl(part, state)) return PhysycalResult_NotTaken;
    UINT8 const flag = value > 63 ? 1 : 0;
    // In voice state the one voice is part 0, whichever part the change names.
    ModelParams<UINT8>* block = state == StmcSrv_tollan::StateTyp_GeneralVoice
                                    ? cm::arpeggioPartParam8(arpeggio(), 0)
                                    : cm::arpeggioCommonParam8(arpeggio());
    cm::write8(block, Index_Switch, flag, true);
    return PhysycalResult_Handled;
}

ArpeggioHold::~ArpeggioHold() = default;

// Writes the block of the part named in the change in every state, unlike ArpeggioSwitch. The
// split is the same: 63 gives Hold_Off and 64 gives Hold_On.
UINT32 ArpeggioHold::paramChange(unsigned char value, UINT32, unsigned char part, UINT32 state) {
    if (!takesControl(part, state)) return PhysycalResult_NotTaken;
    UINT8 const hold = value < 64 ? Hold_Off : Hold_On;
    cm::write8(cm::arpeggioPartParam8(arpeggio(), part), Index_Hold, hold, true);
    return PhysycalResult_Handled;
}

Arpeggio1to5Type::~Arpeggio1to5Type() = default;

// Divides 0 to 127 into five nearly equal bands of 26, 25, 26, 25 and 26 values. So 25 gives 0, 26
// gives 1, 101 gives 3 and 102 gives 4.
UINT8 Arpeggio1to5Type::directSelect(unsigned char value) {
    if (value <= 25) return 0;
    if (value <= 50) return 1;
    if (value <= 76) return 2;
    if (value <= 101) return 3;
    return 4;
}

// The selection lives in the common block, so one control change reaching several parts must act
// only once. In Mode_Inc, three parts on one channel would otherwise move it from 0 to 3 instead
// of 1. The early exits answer Handled although nothing is written.
UINT32 Arpeggio1to5Type::paramChange(unsigned char value, UINT32 groupId, unsigned char part, UINT32 state) {
    if (actionState_ && actionState_->check(ActionStatus_Execut_ReflectMulti)) return PhysycalResult_Handled;
    if ((actionState_ && actionState_->check(ActionStatus_Execut_AsgnValFromPC)) ||
        hasProcessed(groupId, part, state))
        return PhysycalResult_Handled;
    if (!takesControl(part, state)) return PhysycalResult_NotTaken;
    ModelParams<UINT8>* common = cm::arpeggioCommonParam8(arpeggio());
    UINT8 select = 0;
    switch (cm::read8(cm::systemParam8(system()), SystemIndex_SelectSwitchMode)) {
    case Mode_Direct:
        select = directSelect(value);
        break;
    case Mode_Inc: {
        UINT8 const current = cm::read8(common, Index_Select);
        // The last entry wraps to 0, and so does a stored value beyond the range.
        select = current < SelectSum - 1 ? static_cast<UINT8>(current + 1) : 0;
        break;
    }
    default:
        return PhysycalResult_NotTaken;
    }
    cm::write8(common, Index_Select, select, true);
    return PhysycalResult_Handled;
}

// Asks whether a lower-numbered part already accepted this change, which presumes that parts are
// served in ascending order. Outside multi state the answer is false.
bool Arpeggio1to5Type::hasProcessed(UINT32 groupId, unsigned char part, UINT32 state) {
    if (state != StmcSrv_tollan::StateTyp_GeneralMulti) return false;
    UINT32 const multiState = StmcSrv_tollan::StateTyp_GeneralMulti;
    ModelParams<UINT8>* systemBlock = cm::systemParam8(system());
    // Without the four-part layer, parts 0 to 15 are compared by receive channel alone, plus their
    // receive switch.
    if (cm::read8(systemBlock, SystemIndex_Layer4Parts) != 1)
        return checkRcvChOfPreParts(groupId, part, multiState, 0, 15);
    UINT8 const basic = cm::read8(systemBlock, SystemIndex_BasicReceiveChannel);
    // In omni, parts 0 to 3 listen whatever their channel, so an earlier one with its switch on is
    // enough. Parts 4 to 15 must also be checked against each other by channel.
    if (basic == BasicChannel_Omni) {
        if (checkRcvSwOfPreParts(groupId, part, multiState, 0, 3)) return true;
        if (part >= 4 && part <= 15) return checkRcvChOfPreParts(groupId, part, multiState, 4, 15);
        return false;
    }
    // Parts 0 to 3 are left out of the comparison here, so parts 0 to 4 get false.
    if (basic == BasicChannel_Off) return checkRcvChOfPreParts(groupId, part, multiState, 4, 15);
    if (part >= 1 && part <= 3) return checkRcvSwOfPreParts(groupId, part, multiState, 0, 3);
    if (part == 0 || part > 15) return false;
    UINT8 const channel = physical::readPartParam8(
        multi(), part, MultiParameterModel::PartNode::ExceptionalParam8::Index_ReceiveChannel);
    // With basic channel 2, part 6 on channel 2 counts as served if part 1 has its receive switch
    // on, whatever channel part 1 itself is set to.
    if (channel == basic && checkRcvSwOfPreParts(groupId, part, multiState, 0, 3)) return true;
    return checkRcvChOfPreParts(groupId, part, multiState, 4, 15);
}

// Looks at parts from first up to last, but only those below part: for part 2 with range 0 to 3 it
// tests 0 and 1. Voice state counts each of them as receiving without reading its switch.
bool Arpeggio1to5Type::checkRcvSwOfPreParts(UINT32, unsigned char part, UINT32 state, unsigned char first,
                                            unsigned char last) {
    if (part <= first || first > last) return false;
    for (UINT32 i = first; i < part && i <= last; ++i)
        if (state == StmcSrv_tollan::StateTyp_GeneralVoice || receiveControlChangeOf(i) == 1) return true;
    return false;
}

// Also needs an equal receive channel. If parts 0 and 2 are both on channel 5 and part 0 has its
// switch on, part 2 gets true and part 0 gets false. The part count is tested before the channel
// of part is read.
bool Arpeggio1to5Type::checkRcvChOfPreParts(UINT32, unsigned char part, UINT32 state, unsigned char first,
                                            unsigned char last) {
    constexpr UINT32 channelIndex = MultiParameterModel::PartNode::ExceptionalParam8::Index_ReceiveChannel;
    if (part >= cm::multiPartSum(multi())) return false;
    UINT8 const channel = physical::readPartParam8(multi(), part, channelIndex);
    if (part <= first || first > last) return false;
    for (UINT32 i = first; i < part && i <= last; ++i) {
        bool const takes = state == StmcSrv_tollan::StateTyp_GeneralVoice || receiveControlChangeOf(i) == 1;
        if (takes && physical::readPartParam8(multi(), i, channelIndex) == channel) return true;
    }
    return false;
}

} // namespace CMA_tollan
