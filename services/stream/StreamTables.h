#pragma once
// Names and numbers of the stream services: stream types, the patch groups, the
// patcher's events and results, and the MIDI filter bits.
#include "tollan_types.h"

#include <array>
#include <string>

namespace StrmSrv_tollan {

inline constexpr UINT32 StreamTypeNameSum = 3;
inline constexpr UINT32 StreamModelNameSum = 3;
inline constexpr UINT32 PatcherPortNameSum = 3;
inline constexpr UINT32 GroupNameSum = 36;
inline constexpr UINT32 StreamPortKindNameSum = 2;

inline constexpr std::array<char const*, StreamTypeNameSum> StreamTypeNameTable{"MIDI", "Audio", "Video"};
inline constexpr std::array<char const*, StreamModelNameSum> StreamModelNameTable{
    "Model_StreamMIDI", "Model_StreamAudio", "Model_StreamVideo"};
inline constexpr std::array<char const*, PatcherPortNameSum> PatcherPortNameTable{
    "Port_PatcherMIDI", "Port_PatcherAudio", "Port_PatcherVideo"};
inline constexpr std::array<char const*, StreamPortKindNameSum> StreamPortKindNameTable{"Src", "Snk"};

// A group id is an index into this table; 0 stands for no group (or all groups).
inline constexpr std::array<char const*, GroupNameSum> GroupNameTable{
    "Void",              "Sequencer_Track",   "Sequencer_Common",  "Metronome",
    "Arpeggio",          "ArpeggioOut",       "Channel",           "Common",
    "Part_Channel",      "Part_Common",       "Keyboard",          "Midi1_Channel",
    "Midi1_Common",      "Midi2_Channel",     "Midi2_Common",      "Midi3_Channel",
    "Midi3_Common",      "Midi4_Channel",     "Midi4_Common",      "Remote_Channel",
    "Remote_Common",     "CtrlFunc1_Channel", "CtrlFunc1_Common",  "CtrlFunc2_Channel",
    "CtrlFunc2_Common",  "Multi",             "Knob_Channel",      "Knob_Common",
    "Voice",             "Performance",       "Song",              "Pattern",
    "SequencerEdit",     "Master",            "Sampling",          "KeybankSelecter"};

// Stream type, group, port index and kind joined by "_": "MIDI_Keyboard_0_Snk".
// A type or group outside the tables gives the empty string.
std::string makeStreamPortName(UINT32 type, UINT32 groupId, UINT32 port, bool sink);

// Events of the patcher port.
inline constexpr UINT32 EvtTyp_Stream_Add_Group = 0;
inline constexpr UINT32 EvtTyp_Stream_Add_Port = 1;
inline constexpr UINT32 EvtTyp_Stream_Remove_Group = 2;

// Event number of a stream data event.
inline constexpr UINT32 EvtTyp_Stream_Data = 0;

// Results of the stream services (meanings of their own where they differ).
inline constexpr UINT32 StreamResult_Done = 1;
inline constexpr UINT32 StreamResult_SendFailed = 2;
inline constexpr UINT32 StreamResult_NoModel = 3;
inline constexpr UINT32 StreamResult_NotHandled = 15;
inline constexpr UINT32 StreamResult_Refused = 24;
inline constexpr UINT32 StreamResult_NoGroup = 27;
inline constexpr UINT32 StreamResult_Filtered = 28;

// MIDI filter bits: a set bit suppresses that kind of message.
inline constexpr UINT16 MIDIFilter_Void = 0x0000;
inline constexpr UINT16 MIDIFilter_Note = 0x0001;
inline constexpr UINT16 MIDIFilter_Poly = 0x0002;
inline constexpr UINT16 MIDIFilter_Ctrl = 0x0004;
inline constexpr UINT16 MIDIFilter_Mode = 0x0008;
inline constexpr UINT16 MIDIFilter_Patch = 0x0010;
inline constexpr UINT16 MIDIFilter_After = 0x0020;
inline constexpr UINT16 MIDIFilter_Pitch = 0x0040;
inline constexpr UINT16 MIDIFilter_SysEx = 0x0080;
inline constexpr UINT16 MIDIFilter_RealClock = 0x0100;
inline constexpr UINT16 MIDIFilter_SongControl = 0x0200;

} // namespace StrmSrv_tollan
