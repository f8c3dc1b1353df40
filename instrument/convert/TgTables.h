/*
 * Turns a block's parameter index into the code of its tone-generator record, using constant data
 * that is fixed at compile time. An updater takes the table of its block, reads the entry at the
 * index being changed and combines that code with the block's command word. Position is the
 * contract: entry n belongs to parameter n, so inserting or dropping one entry moves every later
 * parameter onto its neighbour's code. Several blocks share one command word, and there only the
 * code tells their records apart. Parameters that need a second record, or a different command
 * word, have small tables of their own. The static_asserts at the end pin chosen positions.
 */
#pragma once
// The tone-generator tables of the convert updaters: per parameter block its
// command word (the updater ORs its option, usually the part, into it) and, per
// parameter index, the code of its record (null: no record).
#include "instrument/controller/TgParameterCodes.h"
#include "instrument/message/TGInterfaceTable.h"

namespace CMA_tollan {

// ---- voice ----

// Indexes 5 and 6 carry the multi part codes they are forwarded to.
inline constexpr TGInterfaceTable<93> tgiVoiceCommonParam8Table{
    0xF0000700,
    {{nullptr, nullptr, nullptr, nullptr,
        nullptr, TG::MP_PAN, TG::MP_NOTE_SHIFT, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, TG::VC_NUMBER_OF_ELEMENT, TG::VC_VOLUME,
        TG::VC_SAME_NOTE_NUMBER_KEY_ON_ASSIGN, TG::VC_MONO_POLY_MODE, TG::VC_MICRO_TUNING_SCALE, TG::VC_MICRO_TUNING_ROOT,
        TG::VC_PITCH_BEND_RANGE_UPPER, TG::VC_PITCH_BEND_RANGE_LOWER, TG::VC_PORTAMENTO_MODE, TG::VC_PORTAMENTO_SWITCH,
        TG::VC_PORTAMENTO_TIME, TG::VC_PORTAMENTO_TIME_MODE, TG::VC_LEGATO_SLOPE, TG::VC_REVERB_SEND,
        TG::VC_CHORUS_SEND, TG::VC_INS_EF_REVERB_SEND_LEVEL, TG::VC_INS_EF_CHORUS_SEND_LEVEL, TG::VC_CONTROLLER_SET1_SOURCE,
        TG::VC_CONTROLLER_SET1_DESTINATION, TG::VC_CONTROLLER_SET1_DEPTH, TG::VC_CONTROLLER_SET2_SOURCE, TG::VC_CONTROLLER_SET2_DESTINATION,
        TG::VC_CONTROLLER_SET2_DEPTH, TG::VC_CONTROLLER_SET3_SOURCE, TG::VC_CONTROLLER_SET3_DESTINATION, TG::VC_CONTROLLER_SET3_DEPTH,
        TG::VC_CONTROLLER_SET4_SOURCE, TG::VC_CONTROLLER_SET4_DESTINATION, TG::VC_CONTROLLER_SET4_DEPTH, TG::VC_CONTROLLER_SET5_SOURCE,
        TG::VC_CONTROLLER_SET5_DESTINATION, TG::VC_CONTROLLER_SET5_DEPTH, TG::VC_CONTROLLER_SET6_SOURCE, TG::VC_CONTROLLER_SET6_DESTINATION,
        TG::VC_CONTROLLER_SET6_DEPTH, TG::VC_LFO_PHASE, TG::VC_LFO_WAVE, TG::VC_LFO_SPEED,
        TG::VC_LFO_TEMPO_SPEED, TG::VC_LFO_TEMPO_SYNC, TG::VC_LFO_DELAY_TIME, TG::VC_LFO_FADE_IN_TIME,
        TG::VC_LFO_HOLD_TIME, TG::VC_LFO_FADE_OUT_TIME, TG::VC_LFO_KEY_ON_RESET, TG::VC_LFO_PLAY_MODE,
        TG::VC_LFO_BOX1_DESTINATION, TG::VC_LFO_BOX1_DEPTH, TG::VC_LFO_BOX2_DESTINATION, TG::VC_LFO_BOX2_DEPTH,
        TG::VC_LFO_BOX3_DESTINATION, TG::VC_LFO_BOX3_DEPTH, TG::VC_USER_WAVE_TOTAL_STEP, TG::VC_USER_WAVE_SLOPE,
        TG::VC_USER_WAVE_STEP_VALUE1, TG::VC_USER_WAVE_STEP_VALUE2, TG::VC_USER_WAVE_STEP_VALUE3, TG::VC_USER_WAVE_STEP_VALUE4,
        TG::VC_USER_WAVE_STEP_VALUE5, TG::VC_USER_WAVE_STEP_VALUE6, TG::VC_USER_WAVE_STEP_VALUE7, TG::VC_USER_WAVE_STEP_VALUE8,
        TG::VC_USER_WAVE_STEP_VALUE9, TG::VC_USER_WAVE_STEP_VALUE10, TG::VC_USER_WAVE_STEP_VALUE11, TG::VC_USER_WAVE_STEP_VALUE12,
        TG::VC_USER_WAVE_STEP_VALUE13, TG::VC_USER_WAVE_STEP_VALUE14, TG::VC_USER_WAVE_STEP_VALUE15, TG::VC_USER_WAVE_STEP_VALUE16,
        TG::VC_LFO_RANDOM_SPEED_DEPTH}}};

// The wave select (index 1) has no record.
inline constexpr TGInterfaceTable<136> tgiVoiceElementParam8Table{
    0xF0000700,
    {{TG::VE_ELEMENT_ASSIGN, nullptr, TG::VE_ELEMENT_GROUP_NUMBER, TG::VE_RCV_NOTE_OFF,
        TG::VE_KEY_ASSIGN_MODE, TG::VE_ALTERNATE_GROUP, TG::VE_PAN, TG::VE_RANDOM_PAN_DEPTH,
        TG::VE_ALTERNATE_PAN_DEPTH, TG::VE_SCALING_PAN_DEPTH, TG::VE_SA_MODE, TG::VE_NOTE_LIMIT_LOW,
        TG::VE_NOTE_LIMIT_HIGH, TG::VE_VELOCITY_LIMIT_LOW, TG::VE_VELOCITY_LIMIT_HIGH, TG::VE_VELOCITY_CROSS_FADE,
        TG::VE_KEY_ON_DELAY, TG::VE_KEY_ON_DELAY_TEMPO_SYNC, TG::VE_ELEMENT_REVERB_SEND_LEVEL, TG::VE_ELEMENT_CHORUS_SEND_LEVEL,
        TG::VE_INSERTION_EFFECT_SWITCH, TG::VE_OUTPUT_SELECT, TG::VE_CONTROL_BOX1_SW, TG::VE_CONTROL_BOX2_SW,
        TG::VE_CONTROL_BOX3_SW, TG::VE_CONTROL_BOX4_SW, TG::VE_CONTROL_BOX5_SW, TG::VE_CONTROL_BOX6_SW,
        TG::VE_LFO_BOX1_SW, TG::VE_LFO_BOX2_SW, TG::VE_LFO_BOX3_SW, TG::VE_KEY_ON_DELAY_TEMPO,
        TG::VE_HALF_DAMPER_SWITCH, TG::VE_ELEMENT_LEVEL, TG::VE_LEVEL_VELOCITY_SENSITIVITY, TG::VE_LEVEL_VELOCITY_OFFSET,
        TG::VE_LEVEL_SENS_KEY_CURVE, TG::VE_AEG_ATTACK_TIME, TG::VE_AEG_DECAY1_TIME, TG::VE_AEG_DECAY2_TIME,
        TG::VE_AEG_SUSTAIN_TIME, TG::VE_AEG_RELEASE_TIME, TG::VE_AEG_INIT_LEVEL, TG::VE_AEG_ATTACK_LEVEL,
        TG::VE_AEG_DECAY1_LEVEL, TG::VE_AEG_DECAY2_LEVEL, TG::VE_AEG_TIME_VELOCITY_SEGMENT, TG::VE_AEG_TIME_VELOCITY_SENSITIVITY,
        TG::VE_AEG_TIME_KEY_FOLLOW_SENSITIVITY, TG::VE_AEG_TIME_KEY_FOLLOW_CENTER_NOTE, TG::VE_LEVEL_SCALING_BREAK_POINT_1, TG::VE_LEVEL_SCALING_BREAK_POINT_2,
        TG::VE_LEVEL_SCALING_BREAK_POINT_3, TG::VE_LEVEL_SCALING_BREAK_POINT_4, TG::VE_LEVEL_SCALING_OFFSET_1, TG::VE_LEVEL_SCALING_OFFSET_2,
        TG::VE_LEVEL_SCALING_OFFSET_3, TG::VE_LEVEL_SCALING_OFFSET_4, TG::VE_LEVEL_KEY_FOLLOW_SENSITIVITY, TG::VE_COARSE_TUNE,
        TG::VE_FINE_TUNE, TG::VE_PITCH_VELOCITY_SENSITIVITY, TG::VE_RANDOM_PITCH_DEPTH, TG::VE_PITCH_KEY_FOLLOW_SENSITIVITY,
        TG::VE_PITCH_KEY_FOLLOW_CENTER_NOTE, TG::VE_PITCH_FINE_SCALING_SENSITIVITY, TG::VE_PEG_HOLD_TIME, TG::VE_PEG_ATTACK_TIME,
        TG::VE_PEG_DECAY1_TIME, TG::VE_PEG_DECAY2_TIME, TG::VE_PEG_RELEASE_TIME, TG::VE_PEG_HOLD_LEVEL,
        TG::VE_PEG_ATTACK_LEVEL, TG::VE_PEG_DECAY1_LEVEL, TG::VE_PEG_DECAY2_LEVEL, TG::VE_PEG_RELEASE_LEVEL,
        TG::VE_PEG_DEPTH, TG::VE_PEG_TIME_VELOCITY_SEGMENT, TG::VE_PEG_TIME_VELOCITY_SENSITIVITY, TG::VE_PEG_LEVEL_VELOCITY_SENSITIVITY,
        TG::VE_PEG_LEVEL_SENS_VELOCITY_CURVE, TG::VE_PEG_TIME_KEY_FOLLOW_SENSITIVITY, TG::VE_PEG_TIME_KEY_FOLLOW_CENTER_NOTE, TG::VE_FILTER_TYPE,
        TG::VE_FILTER_CUTOFF_FREQUENCY, TG::VE_FILTER_CUTOFF_VELOCITY_SENSITIVITY, TG::VE_FILTER_RESONANCE_WIDTH_BAND, TG::VE_FILTER_RESONANCE_VELOCITY_SENSITIVITY,
        TG::VE_HPF_CUTOFF_FREQUENCY, TG::VE_DISTANCE, TG::VE_FILTER_GAIN, TG::VE_FEG_HOLD_TIME,
        TG::VE_FEG_ATTACK_TIME, TG::VE_FEG_DECAY1_TIME, TG::VE_FEG_DECAY2_TIME, TG::VE_FEG_RELEASE_TIME,
        TG::VE_FEG_HOLD_LEVEL, TG::VE_FEG_ATTACK_LEVEL, TG::VE_FEG_DECAY1_LEVEL, TG::VE_FEG_DECAY2_LEVEL,
        TG::VE_FEG_RELEASE_LEVEL, TG::VE_FEG_DEPTH, TG::VE_FEG_TIME_VELOCITY_SEGMENT, TG::VE_FEG_TIME_VELOCITY_SENSITIVITY,
        TG::VE_FEG_LEVEL_VELOCITY_SENSITIVITY, TG::VE_FEG_LEVEL_VELOCITY_CURBE, TG::VE_FEG_TIME_KEY_FOLLOW_SENSITIVITY, TG::VE_FEG_TIME_KEY_FOLLOW_CENTER_NOTE,
        TG::VE_FILTER_CUTOFF_SCALING_BREAK_POINT_1, TG::VE_FILTER_CUTOFF_SCALING_BREAK_POINT_2, TG::VE_FILTER_CUTOFF_SCALING_BREAK_POINT_3, TG::VE_FILTER_CUTOFF_SCALING_BREAK_POINT_4,
        TG::VE_FILTER_CUTOFF_SCALING_OFFSET_1, TG::VE_FILTER_CUTOFF_SCALING_OFFSET_2, TG::VE_FILTER_CUTOFF_SCALING_OFFSET_3, TG::VE_FILTER_CUTOFF_SCALING_OFFSET_4,
        TG::VE_FILTER_CUTOFF_KEY_FOLLOW_SENSITIVITY, TG::VE_HPF_CUTOFF_KEY_FOLLOW_SENSITIVITY, TG::VE_EQ_TYPE, TG::VE_EQ_RESONANCE,
        TG::VE_EQ_1_FREQUENCY, TG::VE_EQ_1_GAIN, TG::VE_EQ_2_FREQUENCY, TG::VE_EQ_2_GAIN,
        TG::VE_LFO_WAVE, TG::VE_LFO_KEY_ON_SYNC, TG::VE_LFO_KEY_ON_DELAY_TIME, TG::VE_LFO_SPEED,
        TG::VE_LFO_AMOD_DEPTH, TG::VE_LFO_PMOD_DEPTH, TG::VE_LFO_FMOD_DEPTH, TG::VE_LFO_FADE_IN_TIME,
        TG::VE_COMMON_LFO_PHASE_OFFSET, TG::VE_COMMON_LFO_BOX1_DEPTH_RATIO, TG::VE_COMMON_LFO_BOX2_DEPTH_RATIO, TG::VE_COMMON_LFO_BOX3_DEPTH_RATIO}}};

// The block's single 16-bit parameter has no record, so a lookup at index 0 yields null. The table
// still exists so that the block has a command word and an entry for its index like the others.
inline constexpr TGInterfaceTable<1> tgiVoiceElementParam16Table{
    0xF0000700,
    {{nullptr}}};

// The connect type shares the command word 0xF0000600 with the L, A and B tables below, so a code
// added to one of the four must stay distinct from those of the other three.
inline constexpr TGInterfaceTable<1> tgiEffectInsertionParam8Table{
    0xF0000600,
    {{TG::EI_INSERTION_CONNECT_TYPE}}};

// Indexes 0 to 3 (the type selectors) have no record.
inline constexpr TGInterfaceTable<37> tgiEffectInsertionLParam16Table{
    0xF0000600,
    {{nullptr, nullptr, nullptr, nullptr,
        TG::EL_TEMPLETE_NUMBER, TG::EL_PARAMETER1, TG::EL_PARAMETER2, TG::EL_PARAMETER3,
        TG::EL_PARAMETER4, TG::EL_PARAMETER5, TG::EL_PARAMETER6, TG::EL_PARAMETER7,
        TG::EL_PARAMETER8, TG::EL_PARAMETER9, TG::EL_PARAMETER10, TG::EL_PARAMETER11,
        TG::EL_PARAMETER12, TG::EL_PARAMETER13, TG::EL_PARAMETER14, TG::EL_PARAMETER15,
        TG::EL_PARAMETER16, TG::EL_PARAMETER17, TG::EL_PARAMETER18, TG::EL_PARAMETER19,
        TG::EL_PARAMETER20, TG::EL_PARAMETER21, TG::EL_PARAMETER22, TG::EL_PARAMETER23,
        TG::EL_PARAMETER24, TG::EL_PARAMETER25, TG::EL_PARAMETER26, TG::EL_PARAMETER27,
        TG::EL_PARAMETER28, TG::EL_PARAMETER29, TG::EL_PARAMETER30, TG::EL_PARAMETER31,
        TG::EL_PARAMETER32}}};

// Same shape as the L table but with 16 parameters instead of 32: four empty slots, the template
// number at index 4, then parameter n at index 4 + n. PARAMETER1 is at 5 and PARAMETER16 at 20,
// which gives the 21 entries.
inline constexpr TGInterfaceTable<21> tgiEffectInsertionAParam16Table{
    0xF0000600,
    {{nullptr, nullptr, nullptr, nullptr,
        TG::EA_TEMPLETE_NUMBER, TG::EA_PARAMETER1, TG::EA_PARAMETER2, TG::EA_PARAMETER3,
        TG::EA_PARAMETER4, TG::EA_PARAMETER5, TG::EA_PARAMETER6, TG::EA_PARAMETER7,
        TG::EA_PARAMETER8, TG::EA_PARAMETER9, TG::EA_PARAMETER10, TG::EA_PARAMETER11,
        TG::EA_PARAMETER12, TG::EA_PARAMETER13, TG::EA_PARAMETER14, TG::EA_PARAMETER15,
        TG::EA_PARAMETER16}}};

// Matches the A table slot for slot, with the EB codes in place of the EA codes. Both have the
// same command word, so an EA code pasted in here would compile and address the other unit.
inline constexpr TGInterfaceTable<21> tgiEffectInsertionBParam16Table{
    0xF0000600,
    {{nullptr, nullptr, nullptr, nullptr,
        TG::EB_TEMPLETE_NUMBER, TG::EB_PARAMETER1, TG::EB_PARAMETER2, TG::EB_PARAMETER3,
        TG::EB_PARAMETER4, TG::EB_PARAMETER5, TG::EB_PARAMETER6, TG::EB_PARAMETER7,
        TG::EB_PARAMETER8, TG::EB_PARAMETER9, TG::EB_PARAMETER10, TG::EB_PARAMETER11,
        TG::EB_PARAMETER12, TG::EB_PARAMETER13, TG::EB_PARAMETER14, TG::EB_PARAMETER15,
        TG::EB_PARAMETER16}}};


// ---- multi ----

inline constexpr TGInterfaceTable<41> tgiMultiCommonParam8Table{
    0xF0000200,
    {{nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr}}};

// Holds the first record of each part parameter. The receive switches are split between this table
// and tgiMultiPartReceiveSwitchTable: index 30 has a code only here, 27 and 32 to 41 only there,
// and 28, 29 and 31 in both, so those three have two different codes. Indexes 1, 18 and 19 are
// null in both. The low byte of the command word is zero, so ORing in part 3, for example, gives
// 0xF0000203.
inline constexpr TGInterfaceTable<55> tgiMultiPartParam8Table{
    0xF0000200,
    {{TG::MP_RECEIVE_NOTE_MESSAGE, nullptr, TG::MP_PART_MODE, TG::MP_VELOCITY_LIMIT_LOW,
        TG::MP_VELOCITY_LIMIT_HIGH, TG::MP_NOTE_LIMIT_LOW, TG::MP_NOTE_LIMIT_HIGH, TG::MP_PITCH_BEND_RANGE_UPPER,
        TG::MP_PITCH_BEND_RANGE_LOWER, TG::MP_VELOCITY_SENSE_DEPTH, TG::MP_VELOCITY_SENSE_OFFSET, TG::MP_VOLUME,
        TG::MP_PAN, TG::MP_DETUNE, TG::MP_REVERB_SEND, TG::MP_CHORUS_SEND,
        TG::MP_DRY_LEVEL, TG::MP_NOTE_SHIFT, nullptr, nullptr,
        TG::MP_PORTAMENTO_SWITCH, TG::MP_PORTAMENTO_TIME, TG::MP_PORTAMENTO_MODE, TG::MP_OUTPUT_SELECT,
        TG::MP_RECEIVE_CONTROL_CHANGE, TG::MP_RECEIVE_BANK_SELECT, TG::MP_RECEIVE_PROGRAM_CHANGE, nullptr,
        TG::MP_RECEIVE_PITCH_BEND, TG::MP_RECEIVE_EXPRESSION, TG::MP_RECEIVE_PAN, TG::MP_RECEIVE_SUSTAIN,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, TG::MP_VOICE_PAN_ON_OFF, TG::MP_AEG_ATTACK_TIME,
        TG::MP_AEG_DECAY1_TIME, TG::MP_AEG_SUSTAIN_LEVEL, TG::MP_AEG_RELEASE_TIME, TG::MP_FEG_ATTACK_TIME,
        TG::MP_FEG_DECAY1_TIME, TG::MP_FEG_SUSTAIN_LEVEL, TG::MP_FEG_RELEASE_TIME, TG::MP_FEG_DEPTH,
        TG::MP_FILTER_CUTOFF_FREQUENCY, TG::MP_FILTER_RESONANCE_WIDTH, TG::MP_INSERTION_SWITCH}}};

// The receive switches' second records, sent whatever the TG flag and group.
inline constexpr TGInterfaceTable<55> tgiMultiPartReceiveSwitchTable{
    0xF0000200,
    {{nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, TG::MP_RECEIVE_AT,
        TG::MP_RECEIVE_PB, TG::MP_RECEIVE_VOLUME, nullptr, TG::MP_RECEIVE_SOSTENUTE,
        TG::MP_RECEIVE_MW, TG::MP_RECEIVE_FC1, TG::MP_RECEIVE_FC2, TG::MP_RECEIVE_FS,
        TG::MP_RECEIVE_BC, TG::MP_RECEIVE_RB, TG::MP_RECEIVE_ASSIGNABLE_KNOB_1, TG::MP_RECEIVE_ASSIGNABLE_KNOB_2,
        TG::MP_RECEIVE_ASSIGNABLE_SWITCH_1, TG::MP_RECEIVE_ASSIGNABLE_SWITCH_2, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr}}};

// The 55-entry part table goes straight from AEG decay 1 at index 44 to the sustain level at 45
// and has no place for decay 2. Keeping this code in a one-entry table, read at index 0, makes it
// reachable without shifting the part indexes.
inline constexpr TGInterfaceTable<1> tgiPartPartAegDecay2TimeTable{
    0xF0000200,
    {{TG::MP_AEG_DECAY2_TIME}}};

// The filter envelope's counterpart: the part table has FEG decay 1 at index 48 and the sustain
// level at 49, with decay 2 kept here instead.
inline constexpr TGInterfaceTable<1> tgiPartPartFegDecay2TimeTable{
    0xF0000200,
    {{TG::MP_FEG_DECAY2_TIME}}};

// The bands are not equally long: low takes indexes 0 and 1, mid takes 2 to 4 because it also has
// a resonance, and high takes 5 and 6. An index therefore can't be computed as band times two. The
// command word is that of the part table.
inline constexpr TGInterfaceTable<7> tgiMultiPartEqParam8Table{
    0xF0000200,
    {{TG::MP_EQ_LOW_FREQUENCY, TG::MP_EQ_LOW_GAIN, TG::MP_EQ_MID_FREQUENCY, TG::MP_EQ_MID_GAIN,
        TG::MP_EQ_MID_RESONANCE, TG::MP_EQ_HIGH_FREQUENCY, TG::MP_EQ_HIGH_GAIN}}};

// The audio-input part has its own command word, 0xF0000300, rather than the 0xF0000200 of the
// normal parts. Index 7 is a parameter of the block without a record; its null entry keeps the
// table as long as the block.
inline constexpr TGInterfaceTable<8> tgiMultiADPartParam8Table{
    0xF0000300,
    {{TG::MA_MODE, TG::MA_VOLUME, TG::MA_PAN, TG::MA_REVERB_SEND,
        TG::MA_CHORUS_SEND, TG::MA_DRY_LEVEL, TG::MA_OUTPUT_SELECT, nullptr}}};

// Only the 8-bit reverb values are here. The template number and effect parameters are 16-bit and
// have their own table, whose indexes start again at 0, so an index means nothing without the
// value width.
inline constexpr TGInterfaceTable<2> tgiVoiceEffectReverbParam8Table{
    0xF0000500,
    {{TG::ER_RETURN, TG::ER_PAN}}};

// Has one entry more than the reverb table, the send from chorus to reverb at index 2. Return and
// pan sit at 0 and 1 in both.
inline constexpr TGInterfaceTable<3> tgiVoiceEffectChorusParam8Table{
    0xF0000500,
    {{TG::EC_CHORUS_RETURN, TG::EC_CHORUS_PAN, TG::EC_SEND_CHORUS_TO_REVERB}}};

// Indexes 0 to 3 give no record. The template number follows at 4 and parameter n at 4 + n, so
// PARAMETER16 is the last entry, at 20.
inline constexpr TGInterfaceTable<21> tgiVoiceEffectReverbParam16Table{
    0xF0000500,
    {{nullptr, nullptr, nullptr, nullptr,
        TG::ER_TEMPLETE_NUMBER, TG::ER_PARAMETER1, TG::ER_PARAMETER2, TG::ER_PARAMETER3,
        TG::ER_PARAMETER4, TG::ER_PARAMETER5, TG::ER_PARAMETER6, TG::ER_PARAMETER7,
        TG::ER_PARAMETER8, TG::ER_PARAMETER9, TG::ER_PARAMETER10, TG::ER_PARAMETER11,
        TG::ER_PARAMETER12, TG::ER_PARAMETER13, TG::ER_PARAMETER14, TG::ER_PARAMETER15,
        TG::ER_PARAMETER16}}};

// Laid out like the reverb table above and under the same command word, 0xF0000500, so the EC or
// ER code alone decides which effect a record reaches.
inline constexpr TGInterfaceTable<21> tgiVoiceEffectChorusParam16Table{
    0xF0000500,
    {{nullptr, nullptr, nullptr, nullptr,
        TG::EC_TEMPLETE_NUMBER, TG::EC_PARAMETER1, TG::EC_PARAMETER2, TG::EC_PARAMETER3,
        TG::EC_PARAMETER4, TG::EC_PARAMETER5, TG::EC_PARAMETER6, TG::EC_PARAMETER7,
        TG::EC_PARAMETER8, TG::EC_PARAMETER9, TG::EC_PARAMETER10, TG::EC_PARAMETER11,
        TG::EC_PARAMETER12, TG::EC_PARAMETER13, TG::EC_PARAMETER14, TG::EC_PARAMETER15,
        TG::EC_PARAMETER16}}};

// The first four entries are null because the type values have no code of their own. The updater
// of this block joins values 0 and 1 into one 16-bit type: 2 and 5 give (2 << 8) + 5 = 0x0205. It
// has 21 indexes, so the length here must stay 21.
inline constexpr TGInterfaceTable<21> tgiMasterEffectParam16Table{
    0xF0000500,
    {{nullptr, nullptr, nullptr, nullptr,
        TG::EM_TEMPLETE_NUMBER, TG::EM_PARAMETER1, TG::EM_PARAMETER2, TG::EM_PARAMETER3,
        TG::EM_PARAMETER4, TG::EM_PARAMETER5, TG::EM_PARAMETER6, TG::EM_PARAMETER7,
        TG::EM_PARAMETER8, TG::EM_PARAMETER9, TG::EM_PARAMETER10, TG::EM_PARAMETER11,
        TG::EM_PARAMETER12, TG::EM_PARAMETER13, TG::EM_PARAMETER14, TG::EM_PARAMETER15,
        TG::EM_PARAMETER16}}};

// The bands don't follow a fixed stride: their gains are at 0, 4, 8, 11 and 14. Shape exists for
// band 1 at index 3 and band 5 at index 17, while index 7, after the Q of band 2, is an empty
// slot. Removing that null would put bands 3 to 5 one index too low.
inline constexpr TGInterfaceTable<18> tgiMasterEqParam8Table{
    0xF0000500,
    {{TG::ME_GAIN1, TG::ME_FREQUENCY1, TG::ME_Q1, TG::ME_SHAPE1,
        TG::ME_GAIN2, TG::ME_FREQUENCY2, TG::ME_Q2, nullptr,
        TG::ME_GAIN3, TG::ME_FREQUENCY3, TG::ME_Q3, TG::ME_GAIN4,
        TG::ME_FREQUENCY4, TG::ME_Q4, TG::ME_GAIN5, TG::ME_FREQUENCY5,
        TG::ME_Q5, TG::ME_SHAPE5}}};

// Supplies the code only. The value sent with it isn't always the block's own, since the updater
// puts 0 in the record while the bypass block switches the effect off.
inline constexpr TGInterfaceTable<1> tgiMasterEffectParam8Table{
    0xF0000500,
    {{TG::EM_MASTER_EFFECT_ON_OFF}}};


// ---- system ----

inline constexpr TGInterfaceTable<48> tgiSystemParam8Table{
    0xF0000100,
    {{TG::S_MASTER_VOLUME, TG::S_MASTER_TRANSPOSE, TG::S_CONTROLLER_RESET, nullptr,
        nullptr, nullptr, nullptr, TG::S_STEREO_L_R_OUTPUT_GAIN,
        TG::S_ASSIGN_OUT_L_R_OUTPUT_GAIN, TG::S_INDIVIDUAL_OUTPUT_GAIN_1_2, TG::S_INDIVIDUAL_OUTPUT_GAIN_3_4, TG::S_INDIVIDUAL_OUTPUT_GAIN_5_6,
        TG::S_INDIVIDUAL_OUTPUT_GAIN_7_8, TG::S_INDIVIDUAL_OUTPUT_GAIN_9_10, TG::S_INDIVIDUAL_OUTPUT_GAIN_11_12, TG::S_INDIVIDUAL_OUTPUT_GAIN_13_14,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr}}};

// One code covers the whole 16-bit tune value. Splitting that value into nibbles, one for each
// data byte, is the work of the updater's drawUpTgIParameterCode and not of this table.
inline constexpr TGInterfaceTable<1> tgiSystemParam16Table{
    0xF0000100,
    {{TG::S_MASTER_TUNE}}};

// The index is the number of semitones above C: C is 0, F sharp 6 and B 11. The same 12 codes
// serve each user scale, because the updater sets the scale in code byte 2 from the table below.
// The data byte is the stored value less 128, so 128 gives 0 and 118 gives 0xF6, which is -10 as a
// signed byte.
inline constexpr TGInterfaceTable<12> tgiSystemMicroTuningParam8Table{
    0xF0000900,
    {{TG::MT_NOTE_C, TG::MT_NOTE_CS, TG::MT_NOTE_D, TG::MT_NOTE_DS,
        TG::MT_NOTE_E, TG::MT_NOTE_F, TG::MT_NOTE_FS, TG::MT_NOTE_G,
        TG::MT_NOTE_GS, TG::MT_NOTE_A, TG::MT_NOTE_AS, TG::MT_NOTE_B}}};

// The code byte of user scale n.
inline constexpr UINT8 tgiMicroTuningUserScaleTable[8] = {0, 1, 2, 3, 4, 5, 6, 7};

// Despite its S_ prefix this code goes out under 0xF0000500, the command word of the effect
// blocks, and not under the system word 0xF0000100. It therefore can't be an entry of
// tgiSystemParam8Table, where index 30, Index_vNetAudioSetup, is null. The updater sends it
// through a separate path, whatever the gates.
inline constexpr TGInterfaceTable<1> tgivNetMonitorSwitchTable{
    0xF0000500,
    {{TG::S_VNET_MONITOR_SWITCH}}};


// ---- wave ----

inline constexpr TGInterfaceTable<2> tgiWaveCommonParam16Table{
    0xF0000800,
    {{TG::WC_KEYBANK_TOTAL_COUNT, TG::WC_NOTE_PITCH_OFFSET_TABLE_NUMBER}}};

// Keybank parameters are divided by value width into this table and the two below, and each counts
// from 0. Index 3 is the upper velocity limit here, WK_WXC_COEF1 in the 16-bit table and the loop
// end point in the 32-bit one, so the table must match the width of the value.
inline constexpr TGInterfaceTable<19> tgiWaveKeybankParam8Table{
    0xF0000800,
    {{TG::WK_NOTE_LIMIT_LOW, TG::WK_NOTE_LIMIT_HIGH, TG::WK_VELOCITY_LIMIT_LOW, TG::WK_VELOCITY_LIMIT_HIGH,
        TG::WK_VOLUME, TG::WK_PAN, TG::WK_PROTECT, TG::WK_PITCH_FIXED,
        TG::WK_CENTER_NOTE, TG::WK_TUNE_COARSE_, TG::WK_TUNE_FINE, TG::WK_SAMPLE_BLOCK_COUNT,
        TG::WK_LOOP_TUNE, TG::WK_FORMAT, TG::WK_PLAY_MODE, TG::WK_LOOP_FRACTION,
        TG::WK_LPC_COEF, TG::WK_PITCH_UP_LIMIT, TG::WK_WXC_WAVE_LOOP}}};

// The three Z codes come first, at 0 to 2, and the three coefficients follow at 3 to 5; they are
// not interleaved in pairs.
inline constexpr TGInterfaceTable<6> tgiWaveKeybankParam16Table{
    0xF0000800,
    {{TG::WK_WXC_Z_1, TG::WK_WXC_Z_2, TG::WK_WXC_Z_3, TG::WK_WXC_COEF1,
        TG::WK_WXC_COEF2, TG::WK_WXC_COEF3}}};

// The wave start addresses take two entries: index 5 serves mono waves and the left channel of
// stereo ones, index 6 the right channel. The last two parameters of the block have no record.
inline constexpr TGInterfaceTable<9> tgiWaveKeybankParam32Table{
    0xF0000800,
    {{TG::WK_SAMPLE_RATE, TG::WK_START_SAMPLE_POINT, TG::WK_LOOP_START_SAMPLE_POINT, TG::WK_LOOP_END_SAMPLE_POINT,
        TG::WK_SAMPLE_LENGTH, TG::WK_WAVE_START_ADDRESS_MONO_STEREO_L, TG::WK_WAVE_START_ADDRESS_STEREO_R, nullptr,
        nullptr}}};

// Anchor rows of the lists above.
static_assert(tgiVoiceCommonParam8Table.code(25) == TG::VC_MONO_POLY_MODE);
// Index 92 is the last of 93 entries. A list that is one entry short still compiles, because the
// array fills its tail with null; this check then fails.
static_assert(tgiVoiceCommonParam8Table.code(92) == TG::VC_LFO_RANDOM_SPEED_DEPTH);
// Guards the gap at the wave select. Without that null every later element code would move down by
// one.
static_assert(tgiVoiceElementParam8Table.code(1) == nullptr);
// An anchor fixes how many entries stand before it, not their order, so two codes exchanged
// between anchors still pass.
static_assert(tgiVoiceElementParam8Table.code(6) == TG::VE_PAN);
// Closes the run of six control-box switches, at 22 to 27.
static_assert(tgiVoiceElementParam8Table.code(27) == TG::VE_CONTROL_BOX6_SW);
// Closes the three LFO-box switches, at 28 to 30, directly after the control boxes.
static_assert(tgiVoiceElementParam8Table.code(30) == TG::VE_LFO_BOX3_SW);
// Start of the amplitude envelope, after the level settings at 33 to 36.
static_assert(tgiVoiceElementParam8Table.code(37) == TG::VE_AEG_ATTACK_TIME);
// The filter type is at 83, so this also catches a slip in the long pitch-envelope run before it.
static_assert(tgiVoiceElementParam8Table.code(84) == TG::VE_FILTER_CUTOFF_FREQUENCY);
// Last of 136 entries; it fails if the list is short anywhere.
static_assert(tgiVoiceElementParam8Table.code(135) == TG::VE_COMMON_LFO_BOX3_DEPTH_RATIO);
// Last of 55 entries, so it confirms that the null runs in the middle have the right length.
static_assert(tgiMultiPartParam8Table.code(54) == TG::MP_INSERTION_SWITCH);
// The last code of this table is checked rather than its last row: 42 to 54 are null, and a null
// found there would say nothing about a shift.
static_assert(tgiMultiPartReceiveSwitchTable.code(41) == TG::MP_RECEIVE_ASSIGNABLE_SWITCH_2);
// Keeps the empty slot between bands 2 and 3, on which the indexes of bands 3 to 5 depend.
static_assert(tgiMasterEqParam8Table.code(7) == nullptr);
// First of the two empty tail entries, so it fails if an extra code pushes the right-channel
// address from 6 to 7.
static_assert(tgiWaveKeybankParam32Table.code(7) == nullptr);

} // namespace CMA_tollan
