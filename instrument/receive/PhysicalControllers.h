#pragma once
// The instrument's twelve assignable controls (ribbon, foot switch, two knobs,
// breath, two foot controllers, two assignable switches and three arpeggio
// controls). Each caches its assigned control-change number and the parts'
// receive switches in updaters that follow the system and multi models, so that
// matching a control change reads no model. A matched control either goes to
// the tone generator as a physical-controller command (status, controller code,
// value) or is written into a model value, or both.
//
// The controllers borrow the models, the sink and the tools; they own only their
// updaters, which they subscribe on construction and unsubscribe before they go.
#include "instrument/message/ControllerAssignmentUpdaters.h"
#include "services/statemachine/StateTypes.h"
#include "tollan_types.h"

#include <array>

namespace CMA_tollan {

class ActionStateManagementTool;
class AdditionalParameterModel;
class ArpeggioParameterModel;
class MultiParameterModel;
class SendMessageBridge;
class SystemParameterModel;
class VoiceParameterModel;

// Parts a controller keeps switches for.
inline constexpr UINT32 PhysycalControllerPartSum = 16;

// What sendTgMidi and paramChange answer.
inline constexpr UINT32 PhysycalResult_Handled = 1;
inline constexpr UINT32 PhysycalResult_NotTaken = 15;

// The controllers' fixed ids: the key of each in its registry.
inline constexpr UINT8 PhysycalId_Ribbon = 0;
inline constexpr UINT8 PhysycalId_FootSwitchAssignable = 1;
inline constexpr UINT8 PhysycalId_Assign1Control = 2;
inline constexpr UINT8 PhysycalId_Assign2Control = 3;
inline constexpr UINT8 PhysycalId_AssignableSwitch1 = 4;
inline constexpr UINT8 PhysycalId_AssignableSwitch2 = 5;
inline constexpr UINT8 PhysycalId_BreathControl = 6;
inline constexpr UINT8 PhysycalId_FootControl1 = 7;
inline constexpr UINT8 PhysycalId_FootControl2 = 8;
inline constexpr UINT8 PhysycalId_ArpeggioSwitch = 9;
inline constexpr UINT8 PhysycalId_ArpeggioHold = 10;
inline constexpr UINT8 PhysycalId_Arpeggio1to5Type = 11;

class PhysycalControllerBase {
public:
    PhysycalControllerBase() = default;
    PhysycalControllerBase(PhysycalControllerBase const&) = delete;
    PhysycalControllerBase& operator=(PhysycalControllerBase const&) = delete;
    virtual ~PhysycalControllerBase();

    virtual UINT32 sendTgMidi(unsigned char /*value*/, UINT32 /*groupId*/, unsigned char /*part*/,
                              UINT32 /*state*/) {
        return PhysycalResult_NotTaken;
    }
    virtual UINT32 paramChange(unsigned char /*value*/, UINT32 /*groupId*/, unsigned char /*part*/,
                               UINT32 /*state*/) {
        return PhysycalResult_NotTaken;
    }
    // The assigned control-change number; 0 is none. The state is not consulted.
    virtual unsigned char controlNumber(UINT32 /*state*/) { return 0; }
};

namespace physical {

using Updater8 = ModelSrv_tollan::ModelUpdater<UINT8>;

// Subscribes the updater to the system model's 8-bit system block for every
// index, without a first update, and answers the block's value at index.
UINT8 attachToSystem(SystemParameterModel* system, Updater8* updater, UINT32 index);
void detachFromSystem(SystemParameterModel* system, Updater8* updater);
// The same for the 8-bit block of every multi part that has a cache entry.
void attachToParts(MultiParameterModel* multi, Updater8* updater);
void detachFromParts(MultiParameterModel* multi, Updater8* updater);
// Parts of the multi that have a cache entry.
UINT32 cachedPartSum(MultiParameterModel* multi);
// A multi part's 8-bit value; 0 for a part the model does not have.
UINT8 readPartParam8(MultiParameterModel* multi, UINT32 part, UINT32 index);

// A whole tone-generator record, so a sink that reads one stays inside.
using TgMessage = std::array<unsigned char, 8>;
// Fills the message with status 0xB0 | (part & 0x0F), code and value and hands it
// to the sink under the physical-controller command.
void sendPhysicalCommand(SendMessageBridge* bridge, TgMessage& message, unsigned char part,
                         unsigned char code, unsigned char value);

} // namespace physical

// A control that goes to the tone generator: control number in system parameter N,
// the parts' own switch for it in multi part parameter R.
template <class T, UINT32 N, UINT32 R> class PhysycalController : public PhysycalControllerBase {
public:
    static constexpr UINT32 NumberIndex = N;
    static constexpr UINT32 SwitchIndex = R;
    using NumberUpdater = PhysycalControlNumberUpdater<T, N>;
    using SwitchUpdater = PhysycalControlReceiveSwitchUpdater<T, R, PhysycalControllerPartSum>;

    PhysycalController(SystemParameterModel* system, MultiParameterModel* multi, SendMessageBridge* bridge)
        : system_(system), multi_(multi), bridge_(bridge) {
        number_.number = physical::attachToSystem(system_, &number_, N);
        physical::attachToParts(multi_, &switches_);
        UINT32 const parts = physical::cachedPartSum(multi_);
        for (UINT32 p = 0; p < parts; ++p) {
            switches_.receiveControlChange[p] =
                physical::readPartParam8(multi_, p, PartParam8Index_ReceiveControlChange);
            switches_.receiveSwitch[p] = physical::readPartParam8(multi_, p, R);
        }
    }
    ~PhysycalController() override {
        physical::detachFromSystem(system_, &number_);
        physical::detachFromParts(multi_, &switches_);
    }

    unsigned char controlNumber(UINT32 /*state*/) override { return number_.number; }

    // The caches, as the models keep them; a block reports changes to them directly.
    NumberUpdater& numberUpdater() { return number_; }
    SwitchUpdater& receiveSwitchUpdater() { return switches_; }
    physical::TgMessage const& message() const { return message_; }

protected:
    // In voice state every part takes the control; otherwise a part takes it when
    // both its "Receive Control Change" and its own switch are on.
    bool takesControl(unsigned char part, UINT32 state) const {
        if (state == StmcSrv_tollan::StateTyp_GeneralVoice) return true;
        if (part >= PhysycalControllerPartSum) return false;
        return switches_.receiveControlChange[part] != 0 && switches_.receiveSwitch[part] != 0;
    }
    // The part-gated command with the value unchanged.
    UINT32 forward(unsigned char value, unsigned char part, UINT32 state, unsigned char code) {
        if (part >= PhysycalControllerPartSum || !takesControl(part, state)) return PhysycalResult_NotTaken;
        send(part, code, value);
        return PhysycalResult_Handled;
    }
    void send(unsigned char part, unsigned char code, unsigned char value) {
        physical::sendPhysicalCommand(bridge_, message_, part, code, value);
    }

    SystemParameterModel* system() const { return system_; }
    MultiParameterModel* multi() const { return multi_; }

private:
    NumberUpdater number_;
    SwitchUpdater switches_;
    SystemParameterModel* system_;
    MultiParameterModel* multi_;
    SendMessageBridge* bridge_;
    physical::TgMessage message_{};
};

// A control that writes the arpeggio model: control number in system parameter N;
// the parts' "Receive Control Change" is its only switch.
template <class T, UINT32 N> class ArpeggioController : public PhysycalControllerBase {
public:
    static constexpr UINT32 NumberIndex = N;
    using NumberUpdater = PhysycalControlNumberUpdater<T, N>;
    using SwitchUpdater = ReceiveSwitchUpdater<T, PhysycalControllerPartSum>;

    ArpeggioController(SystemParameterModel* system, MultiParameterModel* multi,
                       ArpeggioParameterModel* arpeggio)
        : system_(system), multi_(multi), arpeggio_(arpeggio) {
        number_.number = physical::attachToSystem(system_, &number_, N);
        physical::attachToParts(multi_, &switches_);
        UINT32 const parts = physical::cachedPartSum(multi_);
        for (UINT32 p = 0; p < parts; ++p)
            switches_.receiveControlChange[p] =
                physical::readPartParam8(multi_, p, PartParam8Index_ReceiveControlChange);
    }
    ~ArpeggioController() override {
        physical::detachFromSystem(system_, &number_);
        physical::detachFromParts(multi_, &switches_);
    }

    unsigned char controlNumber(UINT32 /*state*/) override { return number_.number; }

    NumberUpdater& numberUpdater() { return number_; }
    SwitchUpdater& receiveSwitchUpdater() { return switches_; }

protected:
    // In voice state every part takes the control; otherwise only a part whose
    // "Receive Control Change" is exactly 1.
    bool takesControl(unsigned char part, UINT32 state) const {
        if (state == StmcSrv_tollan::StateTyp_GeneralVoice) return true;
        return part < PhysycalControllerPartSum && switches_.receiveControlChange[part] == 1;
    }
    // "Receive Control Change" of a part as cached; 0 for a part without an entry.
    T receiveControlChangeOf(UINT32 part) const {
        return part < PhysycalControllerPartSum ? switches_.receiveControlChange[part] : T{0};
    }

    SystemParameterModel* system() const { return system_; }
    MultiParameterModel* multi() const { return multi_; }
    ArpeggioParameterModel* arpeggio() const { return arpeggio_; }

private:
    NumberUpdater number_;
    SwitchUpdater switches_;
    SystemParameterModel* system_;
    MultiParameterModel* multi_;
    ArpeggioParameterModel* arpeggio_;
};

// ---- tone-generator controls ------------------------------------------------

class Ribbon : public PhysycalController<unsigned char, 33, 37> {
public:
    static constexpr UINT8 Id = PhysycalId_Ribbon;
    static constexpr unsigned char ControllerCode = 6;
    using PhysycalController::PhysycalController;
    ~Ribbon() override;
    UINT32 sendTgMidi(unsigned char value, UINT32 groupId, unsigned char part, UINT32 state) override;
};

class FootSwitchAssignable : public PhysycalController<unsigned char, 34, 35> {
public:
    static constexpr UINT8 Id = PhysycalId_FootSwitchAssignable;
    static constexpr unsigned char ControllerCode = 5;
    using PhysycalController::PhysycalController;
    ~FootSwitchAssignable() override;
    UINT32 sendTgMidi(unsigned char value, UINT32 groupId, unsigned char part, UINT32 state) override;
};

class BreathControl : public PhysycalController<unsigned char, 37, 36> {
public:
    static constexpr UINT8 Id = PhysycalId_BreathControl;
    static constexpr unsigned char ControllerCode = 7;
    using PhysycalController::PhysycalController;
    ~BreathControl() override;
    UINT32 sendTgMidi(unsigned char value, UINT32 groupId, unsigned char part, UINT32 state) override;
};

class FootControl1 : public PhysycalController<unsigned char, 38, 33> {
public:
    static constexpr UINT8 Id = PhysycalId_FootControl1;
    static constexpr unsigned char ControllerCode = 4;
    using PhysycalController::PhysycalController;
    ~FootControl1() override;
    UINT32 sendTgMidi(unsigned char value, UINT32 groupId, unsigned char part, UINT32 state) override;
};

class FootControl2 : public PhysycalController<unsigned char, 39, 34> {
public:
    static constexpr UINT8 Id = PhysycalId_FootControl2;
    static constexpr unsigned char ControllerCode = 12;
    using PhysycalController::PhysycalController;
    ~FootControl2() override;
    UINT32 sendTgMidi(unsigned char value, UINT32 groupId, unsigned char part, UINT32 state) override;
};

// An assignable knob: its command, and for the sources whose owner id is 0 the
// knob's value in the model as well. While it runs, the knob's own updaters do
// not turn that model change back into a control change.
template <UINT32 N, UINT32 R, unsigned char Code, UINT32 VoiceIndex, UINT32 MultiIndex>
class AssignControl : public PhysycalController<unsigned char, N, R> {
public:
    static constexpr unsigned char ControllerCode = Code;
    // "Assignable Knob n Value" in the voice common and the multi common blocks.
    static constexpr UINT32 VoiceKnobIndex = VoiceIndex;
    static constexpr UINT32 MultiKnobIndex = MultiIndex;

    AssignControl(SystemParameterModel* system, MultiParameterModel* multi, SendMessageBridge* bridge,
                  VoiceParameterModel* voicePart0, ActionStateManagementTool* actionState)
        : PhysycalController<unsigned char, N, R>(system, multi, bridge), voicePart0_(voicePart0),
          actionState_(actionState) {}

    UINT32 sendTgMidi(unsigned char value, UINT32 groupId, unsigned char part, UINT32 state) override;

private:
    VoiceParameterModel* voicePart0_;
    ActionStateManagementTool* actionState_;
};

extern template class AssignControl<35, 38, 8, 17, 26>;
extern template class AssignControl<36, 39, 9, 18, 27>;

class Assign1Control : public AssignControl<35, 38, 8, 17, 26> {
public:
    static constexpr UINT8 Id = PhysycalId_Assign1Control;
    using AssignControl::AssignControl;
    ~Assign1Control() override;
};

class Assign2Control : public AssignControl<36, 39, 9, 18, 27> {
public:
    static constexpr UINT8 Id = PhysycalId_Assign2Control;
    using AssignControl::AssignControl;
    ~Assign2Control() override;
};

// An assignable switch: its flag (value above 63) goes to the part's "asgnSw"
// entry whatever the part's switches say; the command only to a part that takes it.
template <UINT32 N, unsigned char Code, UINT32 FlagIndex>
class AssignableSwitch : public PhysycalController<unsigned char, N, N> {
public:
    static constexpr unsigned char ControllerCode = Code;
    // "Switch1" or "Switch2" of the part's "asgnSw" block.
    static constexpr UINT32 SwitchFlagIndex = FlagIndex;

    AssignableSwitch(SystemParameterModel* system, MultiParameterModel* multi, SendMessageBridge* bridge,
                     AdditionalParameterModel* additional)
        : PhysycalController<unsigned char, N, N>(system, multi, bridge), additional_(additional) {}

    UINT32 sendTgMidi(unsigned char value, UINT32 groupId, unsigned char part, UINT32 state) override;

private:
    AdditionalParameterModel* additional_;
};

extern template class AssignableSwitch<40, 13, 0>;
extern template class AssignableSwitch<41, 14, 1>;

class AssignableSwitch1 : public AssignableSwitch<40, 13, 0> {
public:
    static constexpr UINT8 Id = PhysycalId_AssignableSwitch1;
    using AssignableSwitch::AssignableSwitch;
    ~AssignableSwitch1() override;
};

class AssignableSwitch2 : public AssignableSwitch<41, 14, 1> {
public:
    static constexpr UINT8 Id = PhysycalId_AssignableSwitch2;
    using AssignableSwitch::AssignableSwitch;
    ~AssignableSwitch2() override;
};

// ---- arpeggio controls ------------------------------------------------------

// Arpeggio on (value above 63) or off: part 0's switch in voice state, the
// common switch otherwise.
class ArpeggioSwitch : public ArpeggioController<unsigned char, 28> {
public:
    static constexpr UINT8 Id = PhysycalId_ArpeggioSwitch;
    static constexpr UINT32 Index_Switch = 0;
    using ArpeggioController::ArpeggioController;
    ~ArpeggioSwitch() override;
    UINT32 paramChange(unsigned char value, UINT32 groupId, unsigned char part, UINT32 state) override;
};

// The part's arpeggio hold: "off" (1) below 64, "on" (2) from 64.
class ArpeggioHold : public ArpeggioController<unsigned char, 29> {
public:
    static constexpr UINT8 Id = PhysycalId_ArpeggioHold;
    static constexpr UINT32 Index_Hold = 4;
    static constexpr UINT8 Hold_Off = 1;
    static constexpr UINT8 Hold_On = 2;
    using ArpeggioController::ArpeggioController;
    ~ArpeggioHold() override;
    UINT32 paramChange(unsigned char value, UINT32 groupId, unsigned char part, UINT32 state) override;
};

// The common arpeggio type "ARP1" to "ARP5": chosen by the value's range
// ("direct") or stepped on by each change ("inc"). Of several parts that take the
// same change only the first in part order acts.
class Arpeggio1to5Type : public ArpeggioController<unsigned char, 27> {
public:
    static constexpr UINT8 Id = PhysycalId_Arpeggio1to5Type;
    static constexpr UINT32 Index_Select = 6;
    static constexpr UINT8 SelectSum = 5;
    // System: "ARP 1-5 Select Switch Mode" (0 "inc", 1 "direct"), "Layer 1-4Parts
    // Switch" and "Basic Receive Channel" (16 omni, 127 off).
    static constexpr UINT32 SystemIndex_SelectSwitchMode = 26;
    static constexpr UINT32 SystemIndex_Layer4Parts = 6;
    static constexpr UINT32 SystemIndex_BasicReceiveChannel = 4;
    static constexpr UINT8 Mode_Inc = 0;
    static constexpr UINT8 Mode_Direct = 1;
    static constexpr UINT8 BasicChannel_Omni = 16;
    static constexpr UINT8 BasicChannel_Off = 127;

    Arpeggio1to5Type(SystemParameterModel* system, MultiParameterModel* multi,
                     ArpeggioParameterModel* arpeggio, ActionStateManagementTool* actionState)
        : ArpeggioController(system, multi, arpeggio), actionState_(actionState) {}
    ~Arpeggio1to5Type() override;

    UINT32 paramChange(unsigned char value, UINT32 groupId, unsigned char part, UINT32 state) override;

    // Whether a part before this one in part order takes the same change.
    bool hasProcessed(UINT32 groupId, unsigned char part, UINT32 state);
    // Whether a part i (first <= i <= last, i < part) takes control changes.
    bool checkRcvSwOfPreParts(UINT32 groupId, unsigned char part, UINT32 state, unsigned char first,
                              unsigned char last);
    // The same, and on the same "Receive Channel" as the part.
    bool checkRcvChOfPreParts(UINT32 groupId, unsigned char part, UINT32 state, unsigned char first,
                              unsigned char last);

    // The "direct" choice for a value: 0 to 4.
    static UINT8 directSelect(unsigned char value);

private:
    ActionStateManagementTool* actionState_;
};

} // namespace CMA_tollan
