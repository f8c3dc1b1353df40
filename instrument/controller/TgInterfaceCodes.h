#pragma once
// Parameter codes and command words of the tone-generator interface that the
// send tools use. A record is a 4-byte code and a 4-byte value; a recipe that
// substitutes a byte writes it over the code's byte in the record.
#include "instrument/message/TGInterfaceTable.h"
#include "tollan_types.h"

namespace CMA_tollan {

namespace TG {
inline constexpr unsigned char WS_COMMAND[4] = {0x7F, 0x00, 0x00, 0x00};
inline constexpr unsigned char VS_NOMAL[4] = {0x1F, 0x00, 0x00, 0x00};
inline constexpr unsigned char VS_DRUM[4] = {0x2F, 0x00, 0x00, 0x00};
inline constexpr unsigned char MP_BANK_SELECT_MSB[4] = {0x00, 0x00, 0x00, 0x00};
inline constexpr unsigned char MP_BANK_SELECT_LSB[4] = {0x00, 0x00, 0x00, 0x00};
inline constexpr unsigned char MP_PROGRAM_NUMBER[4] = {0x00, 0x00, 0x00, 0x00};
inline constexpr unsigned char AUDIO_INPUT_PART_MUTE[4] = {0x00, 0x00, 0x00, 0x00};
inline constexpr unsigned char VNET_MONITOR_IN_MUTE[4] = {0x00, 0x00, 0x00, 0x00};
inline constexpr unsigned char NOTE_PITCH_OFFSET_TABLE_NUMBER[4] = {0x00, 0x00, 0x00, 0x00};
} // namespace TG

// The part voice block (bank select MSB, LSB, program): the send tools' voice
// recipes and the part voice updater share it.
inline constexpr TGInterfaceTable<3> tgiMultiPartVoiceTable{
    0xF0000200, {TG::MP_BANK_SELECT_MSB, TG::MP_BANK_SELECT_LSB, TG::MP_PROGRAM_NUMBER}};

// Command words; a part or index is ORed into the low byte where a recipe says so.
inline constexpr UINT32 tgivNetMonitorInMuteTable = 0xF0000100;
inline constexpr UINT32 tgiAudioInPartMuteTable = 0xF0000300;
inline constexpr UINT32 tgiNotePitchOffsetTable = 0xF0000900;
inline constexpr UINT32 tgiWaveformStoreTable = 0xF4013F06;
inline constexpr UINT32 tgiWaveStoreTable = 0x02000000;
inline constexpr UINT32 tgiVoiceStoreTable = 0x01000000;

inline constexpr UINT32 tgiDampCommand = 0xF4000001;
inline constexpr UINT32 tgiSetBoxControlValueCommand = 0xF4000101;
inline constexpr UINT32 tgiMeasureTimingCommand = 0xF4200100;
inline constexpr UINT32 tgiSetTempoCommand = 0xF4200001;
inline constexpr UINT32 tgiGetQrtValueCommand = 0xF4308004;
inline constexpr UINT32 tgiBulkUserWaveformCommand = 0xF1880080;

// Bulk categories: the index is ORed in, the record count added in bits 16-23.
inline constexpr UINT32 tgiBulkCategoryEffect = 0xF0000500;
inline constexpr UINT32 tgiBulkCategoryInsertion = 0xF0000600;
inline constexpr UINT32 tgiBulkCategoryVoice = 0xF0000700;
inline constexpr UINT32 tgiBulkCategoryWaveform = 0xF0000800;
inline constexpr UINT32 tgiBulkRecordCountShift = 16;
inline constexpr UINT32 tgiBulkRecordCountMax = 0xFF;

// Pitch offsets per note, by table and note number.
inline constexpr UINT32 NotePitchOffsetTableSum = 20;
inline constexpr UINT32 NotePitchOffsetNoteSum = 128;
// Generated: the offsets of the instrument's tables are not known here, so every
// entry is 0. That holds for what is known of them: the last table is all zero,
// and the lowest and highest note of every table are zero.
inline constexpr SINT8 NotePitchOffsetTable[NotePitchOffsetTableSum][NotePitchOffsetNoteSum] = {};

} // namespace CMA_tollan
