/*
 * Declares one handler per controller plus the table that maps a controller number to its handler,
 * so a caller can look up and call without a switch. The handlers share one signature, and the
 * parts of a message that belong together, such as an Msb and Lsb pair, come in through separate
 * calls, so whatever links them has to live outside the arguments. The constants name slots in
 * differently numbered parameter blocks, and an index is meaningful only with the block its
 * namespace belongs to. The return code goes back to the caller, which decides on passing the
 * message on.
 */
#pragma once
// A received control change applied to the model: one handler per controller
// number. A handler writes the matching value of the part (the voice common
// block in voice state, the multi part block otherwise, behind the part's receive
// switches), keeps the part's bank select and registered-parameter bookkeeping,
// sends a few commands straight to the tone generator, and tells the caller
// whether the control change itself must be passed on as well.
#include "tollan_types.h"

#include <array>

namespace CMA_tollan {

// A forward declaration is enough because only pointers to the receiver appear here; a source file
// that uses its members needs the full definition.
class ChannelMessageReceiver;

// What a handler answers.
inline constexpr UINT32 ControlChange_Ignored = 0; // nothing happens, nothing is passed on
// Does not tell the caller whether the model changed, since a message dropped by a receive switch
// gives the same answer.
inline constexpr UINT32 ControlChange_Handled = 1; // applied here (or dropped by a switch)
// Handled and PassOn are both nonzero, so testing the result as a boolean would mix them up.
// Compare with the named constant.
inline constexpr UINT32 ControlChange_PassOn = 15; // the caller sends the control change on unchanged

// (data byte, group id AND 0xFF, part, the receiver that holds the part's state)
using ControlChangeHandler = UINT32 (*)(unsigned char value, unsigned char groupId, unsigned char part,
                                        ChannelMessageReceiver* assistant);

// Covers the range of a 7-bit MIDI data byte. Indexing a std::array with [] is not range checked,
// so a controller number must be below 128 before it is used on the table.
inline constexpr UINT32 ControlChangeSum = 128;

// Indexed by controller number 0 to 127.
extern const std::array<ControlChangeHandler, ControlChangeSum> convertControlChangeToModel;

// Multi part "param8" indexes the handlers read and write.
namespace cc_part {
// Names such as Pan and Volume exist in cc_part and in cc_voice with different numbers, so keep
// them qualified. Pan is 12 here and 5 there, and both are plain UINT32, so the compiler cannot
// catch a mix-up.
inline constexpr UINT32 PartMode = 2;
// Upper and lower range are two separate slots, 7 and 8 here and 28 and 29 in voice state, so
// changing the range in both directions takes two writes.
inline constexpr UINT32 PitchBendRangeUpper = 7;
inline constexpr UINT32 PitchBendRangeLower = 8;
inline constexpr UINT32 Volume = 11;
inline constexpr UINT32 Pan = 12;
inline constexpr UINT32 ReverbSend = 14;
inline constexpr UINT32 ChorusSend = 15;
inline constexpr UINT32 PortamentoSwitch = 20;
inline constexpr UINT32 PortamentoTime = 21;
// The receive switches fill 24 to 32 without a gap. Volume and expression share the single switch
// at 29.
inline constexpr UINT32 ReceiveControlChange = 24;
inline constexpr UINT32 ReceiveBankSelect = 25;
inline constexpr UINT32 ReceiveProgramChange = 26;
inline constexpr UINT32 ReceiveChAfterTouch = 27;
inline constexpr UINT32 ReceivePitchBend = 28;
inline constexpr UINT32 ReceiveVolumeExpression = 29;
inline constexpr UINT32 ReceivePan = 30;
inline constexpr UINT32 ReceiveSustain = 31;
inline constexpr UINT32 ReceiveModulationWheel = 32;
// No fixed offset converts a part index to a voice index. The envelope times differ by 36 (43, 44,
// 46 against 7, 8, 10), but cutoff and resonance differ by 37 (52, 53 against 15, 16). Index 45 is
// skipped between decay and release, so the three times cannot be walked as a run.
inline constexpr UINT32 AegAttackTime = 43;
inline constexpr UINT32 AegDecayTime = 44;
inline constexpr UINT32 AegReleaseTime = 46;
inline constexpr UINT32 FilterCutoffFrequency = 52;
inline constexpr UINT32 FilterResonanceWidth = 53;
} // namespace cc_part

// Voice common "param8" indexes written in voice state.
namespace cc_voice {
// Pan and volume are neighbours in the part block (12 and 11) but far apart here (5 and 23).
inline constexpr UINT32 Pan = 5;
inline constexpr UINT32 AegAttackTime = 7;
inline constexpr UINT32 AegDecayTime = 8;
inline constexpr UINT32 AegReleaseTime = 10;
inline constexpr UINT32 CutoffFrequency = 15;
inline constexpr UINT32 Resonance = 16;
inline constexpr UINT32 Volume = 23;
// Has no counterpart in cc_part, just as PartMode and the receive switches have none here.
inline constexpr UINT32 MonoPolyMode = 25;
inline constexpr UINT32 PitchBendRangeUpper = 28;
inline constexpr UINT32 PitchBendRangeLower = 29;
// Portamento sits 11 above its part indexes (31 and 32 against 20 and 21), while the pitch bend
// range and the effect sends sit 21 above theirs.
inline constexpr UINT32 PortamentoSwitch = 31;
inline constexpr UINT32 PortamentoTime = 32;
inline constexpr UINT32 ReverbSend = 35;
inline constexpr UINT32 ChorusSend = 36;
} // namespace cc_voice

// Other values: the additional model's "Change Disturb" (multi block), "Switch1"
// and "Switch2" of a part's "asgnSw" block, "Basic Receive Channel" of the system.
namespace cc_other {
// The same number as cc_part::PitchBendRangeLower, but in another model's block.
inline constexpr UINT32 AdditionalChangeDisturb = 8;
// Must agree with the last template argument of AssignableSwitch in PhysicalControllers.cpp, which
// is 0 for the first switch and 1 for the second.
inline constexpr UINT32 AsgnSwSwitch1 = 0;
inline constexpr UINT32 AsgnSwSwitch2 = 1;
// This is the slot to read; the constant below is a value that can be found in it.
inline constexpr UINT32 SystemBasicReceiveChannel = 4;
// One past the channel numbers 0 to 15, so it cannot be confused with a real channel. It is a
// UINT8 because it is compared with a stored value and is not an index.
inline constexpr UINT8 BasicReceiveChannelOmni = 16;
} // namespace cc_other

// The handlers, by the controller they serve.
UINT32 controlChangeNone(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
// The first three arguments are all unsigned char, so swapping value, group id and part still
// compiles. A change to this signature has to be made in ControlChangeHandler and in every handler
// at once.
UINT32 controlChangeMsbBankSelect(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeMsbModulation(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeMsbPortamentoTime(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
// In MIDI, data entry carries no parameter number and applies to the one selected before it. For
// example, controllers 101 = 0 and 100 = 0 select the pitch bend range, and controller 6 = 12 then
// sets it to 12 semitones.
UINT32 controlChangeMsbDataEntry(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeMsbMainVolume(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeMsbBalanceControl(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeMsbPanpot(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeMsbExpression(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeMsbGeneralPurposeController1(unsigned char, unsigned char, unsigned char,
                                                 ChannelMessageReceiver*);
UINT32 controlChangeMsbGeneralPurposeController2(unsigned char, unsigned char, unsigned char,
                                                 ChannelMessageReceiver*);
UINT32 controlChangeMsbGeneralPurposeController3(unsigned char, unsigned char, unsigned char,
                                                 ChannelMessageReceiver*);
UINT32 controlChangeMsbGeneralPurposeController4(unsigned char, unsigned char, unsigned char,
                                                 ChannelMessageReceiver*);
// In MIDI an Lsb controller is numbered 32 above its Msb partner, so volume uses 7 and 39.
UINT32 controlChangeLsbBankSelect(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeLsbModulation(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeLsbPortamentoTime(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeLsbDataEntry(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeLsbMainVolume(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeLsbBalanceControl(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeLsbPanpot(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeLsbExpression(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeLsbGeneralPurposeController1(unsigned char, unsigned char, unsigned char,
                                                 ChannelMessageReceiver*);
UINT32 controlChangeLsbGeneralPurposeController2(unsigned char, unsigned char, unsigned char,
                                                 ChannelMessageReceiver*);
UINT32 controlChangeLsbGeneralPurposeController3(unsigned char, unsigned char, unsigned char,
                                                 ChannelMessageReceiver*);
UINT32 controlChangeLsbGeneralPurposeController4(unsigned char, unsigned char, unsigned char,
                                                 ChannelMessageReceiver*);
// MIDI reads pedal values 0 to 63 as off and 64 to 127 as on, the same split that value > 63 makes
// in AssignableSwitch::sendTgMidi.
UINT32 controlChangeHold1(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangePortamento(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeSosutenutoPedal(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeSoftPedal(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeHold2(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeMemoryPatchSelect(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeHarmonicContents(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeReleaseTime(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeAttackTime(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeBrightness(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeDecayTime(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
// In MIDI the data byte of this controller is a note number, not an amount.
UINT32 controlChangePortamentoControl(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeEffectSendLevel1(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeEffectSendLevel2(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeEffectSendLevel3(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeEffectSendLevel4(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeEffectSendLevel5(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeDataIncrement(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeDataDecrement(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeNrpnLsb(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeNrpnMsb(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeRpnLsb(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeRpnMsb(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
// In MIDI, controller numbers 120 to 127 are channel mode messages, which act on the channel as a
// whole instead of setting one parameter.
UINT32 controlChangeAllSoundOff(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeResetAllController(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeLocalController(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeAllNoteOff(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeOmuniOff(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeOmuniOn(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangeMonoOn(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);
UINT32 controlChangePoryOn(unsigned char, unsigned char, unsigned char, ChannelMessageReceiver*);

} // namespace CMA_tollan
