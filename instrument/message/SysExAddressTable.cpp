/*
 * Builds constant lookup tables that turn a parameter index into a SysEx address and, in a
 * parallel table, into the number of data bytes its value takes. Index order is the contract: the
 * address tables for one kind of parameter (system, multi, normal voice, drum voice) use the same
 * index for the same role, so one byte count table can fit several of them. A null address marks
 * an index that has no address in that block. Regular tables come from small constexpr helpers,
 * irregular ones are typed out with the starting index after each row. Everything is evaluated at
 * compile time, so no start-up order matters, and the closing assertions tie table sizes to the
 * model's parameter counts.
 */
#include "instrument/message/SysExAddressTable.h"

#include "instrument/message/SysExAddresses.h"
#include "instrument/model/AdditionalParamSpecs.h"
#include "instrument/model/ArpeggioParamSpecs.h"
#include "instrument/model/MasterEqParamSpecs.h"
#include "instrument/model/MultiParamSpecs.h"
#include "instrument/model/SystemParamSpecs.h"
#include "instrument/model/VoiceParamSpecs.h"
#include "instrument/effects/EffectParam8Specs.h"
#include "instrument/effects/EffectTables.h"

#include <initializer_list>
#include <utility>

namespace CMA_tollan {

namespace {

// Tables whose rows follow a rule are built from it.

template <std::size_t N, std::size_t M>
constexpr SysExAddressTable<N> runTable(const SysExAddressRun<M>& run) {
    // A run longer than the table stops the build here with a clear condition, before the loop
    // could write past the end. A shorter run is accepted, and the slots after it keep the null
    // from the empty initialiser.
    static_assert(M <= N);
    SysExAddressTable<N> t{};
    // Only the pointer to each run element's data is stored, not the address bytes. The table
    // therefore refers to the constants in the run, which must have static storage for the
    // constexpr result to be valid.
    for (std::size_t i = 0; i < M; ++i) t[i] = run[i].data();
    return t;
}

// Lays out one effect block as five selector slots followed by K parameters. K is deduced from the
// address struct, so a block with 16 parameters gives 21 slots and one with 32 gives 37. The order
// must stay in step with effectByteCounts, which hard-codes the same positions.
template <std::size_t K>
constexpr SysExAddressTable<5 + K> effectTable(const SysExEffectAddresses<K>& a) {
    // Slots 0, 2 and 3 are never assigned below and stay null, which leaves only slots 1 and 4 of
    // the five selectors with an address of their own.
    SysExAddressTable<5 + K> t{};
    t[1] = a.type; // the category (index 0) travels with the type
    t[4] = a.templeteNumber;
    // Parameter k lands at 5 + k: the first one is index 5, and with K = 16 the last one is index
    // 20.
    for (std::size_t k = 0; k < K; ++k) t[5 + k] = a.parameter[k];
    return t;
}

// Byte counts for the layout that effectTable produces. N is the full table size including the
// five selector slots, so it is 21 or 37 here rather than 16 or 32, and it has to be at least 5
// for the write to slot 4 to be in range.
template <std::size_t N>
constexpr SysExByteCountTable<N> effectByteCounts() {
    // Slots 0, 2 and 3 keep a count of zero, matching the null addresses at the same positions in
    // effectTable.
    SysExByteCountTable<N> c{};
    c[1] = 2;
    c[4] = 1;
    // Each effect parameter takes two bytes. A MIDI data byte has only 7 usable bits, so two of
    // them can tell apart at most 16384 values where one stops at 128.
    for (std::size_t i = 5; i < N; ++i) c[i] = 2;
    return c;
}

// Every index carries `common` groups except the listed ones.
template <std::size_t N>
constexpr SysExByteCountTable<N> byteCounts(UINT8 common, std::initializer_list<std::pair<UINT32, UINT8>> except) {
    // Starting from empty and then filling gives a table without gaps, so an index that is left
    // out of the exception list always has the common count.
    SysExByteCountTable<N> c{};
    for (auto& v : c) v = common;
    // Exceptions are applied after the fill and in list order, so they override the common value
    // and a repeated index would keep its last count. An index of N or more is not a constant
    // expression, so for the constexpr tables below such a typo breaks the build.
    for (auto [index, count] : except) c[index] = count;
    return c;
}

} // namespace

// ---- System block ----

constexpr SysExAddressTable<48> sysExSystemParam8Table = {
    SX::SYS::SC_MASTER_VOLUME, SX::SYS::SC_MASTER_NOTE_SHIFT, SX::SYS::SC_CONTROLLER_RESET, SX::SYS::SC_LOCAL_SWITCH, // 0
    SX::SYS::SC_BASIC_RECEIVE_CHANNEL, SX::SYS::SC_BASIC_TRANSMIT_CHANNEL, SX::SYS::SC_LAYER_1TO4PARTS_SWITCH, SX::SYS::SC_STEREO_LR_OUTPUT_GAIN, // 4
    SX::SYS::SC_ASSIGN_OUT_LR_OUTPUT_GAIN, SX::SYS::SC_VNET_INDIVIDUAL_OUTPUT_GAIN, SX::SYS::SC_VNET_INDIVIDUAL_OUTPUT_GAIN, SX::SYS::SC_VNET_INDIVIDUAL_OUTPUT_GAIN, // 8
    SX::SYS::SC_VNET_INDIVIDUAL_OUTPUT_GAIN, SX::SYS::SC_VNET_INDIVIDUAL_OUTPUT_GAIN, SX::SYS::SC_VNET_INDIVIDUAL_OUTPUT_GAIN, SX::SYS::SC_VNET_INDIVIDUAL_OUTPUT_GAIN, // 12
    SX::SYS::SC_RECEIVE_TRANSMIT_BANK_SELECT, SX::SYS::SC_RECEIVE_TRANSMIT_PROGRAM_CHANGE, SX::SYS::SC_SOFT_MIDI_THRU_SWITCH, SX::SYS::SC_MIDI_IN_OUT, // 16
    SX::SYS::SC_AUDITION_SWITCH_FUNCTION, SX::SYS::SC_KNOB_SELECT_DISPLAY_SWITCH, SX::SYS::SC_KNOB_DISPLAY_TIME, SX::SYS::SC_POWER_ON_MODE, // 20
    SX::SYS::SC_BULK_INTERVAL, SX::SYS::SC_CATEGORY_PART_TOGGLE_SWITCH, SX::SYS::SC_ARP_1TO5_SELECT_SWITCH_MODE, SX::SYS::SC_ARP_1TO5_SELECT_CONTROL_NUMBER, // 24
    SX::SYS::SC_ARP_SWITCH_CONTROL_NUMBER, SX::SYS::SC_ARP_HOLD_CONTROL_NUM, SX::SYS::SC_VNET_MONITOR_SETUP, SX::SYS::SC_ARP_MIDI_OUT_SWITCH, // 28
    SX::SYS::SC_ARP_MIDI_OUT_CHANNEL, SX::SYS::SC_RB_CONTROL_NUMBER, SX::SYS::SC_FS_ASSIGN, SX::SYS::SC_ASSIGN1_CONTROL_NUMBER, // 32
    SX::SYS::SC_ASSIGN2_CONTROL_NUMBER, SX::SYS::SC_BC_CONTROL_NUMBER, SX::SYS::SC_FC1_CONTROL_NUMBER, SX::SYS::SC_FC2_CONTROL_NUMBER, // 36
    SX::SYS::SC_ASSIGNABLE_SWITCH_1_ASSIGN, SX::SYS::SC_ASSIGNABLE_SWITCH_2_ASSIGN, nullptr, nullptr, // 40
    nullptr, nullptr, nullptr, nullptr, // 44
};
// One byte for each of the 42 indexes that have an address, 0 to 41. The six spare slots 42 to 47
// keep zero, in line with the nulls that close the address table. Giving a spare slot an address
// means raising the loop limit too, or its count stays zero.
constexpr SysExByteCountTable<48> sysExSpecSystemParam8Table = [] {
    SysExByteCountTable<48> c{};
    for (UINT32 i = 0; i <= 41; ++i) c[i] = 1;
    return c;
}();

// The master tune is the only entry here and takes four bytes, the widest count in these tables.
// The same width is otherwise used only for the insertion part switch.
constexpr SysExAddressTable<1> sysExSystemParam16Table = {SX::SYS::SC_MASTER_TUNE};
constexpr SysExByteCountTable<1> sysExSpecSystemParam16Table = {4};

// Sync and clock-out settings of the sequencer setup. The quick setup table below has entries for
// the same two roles, but through its own QS addresses, so the two must not be swapped.
constexpr SysExAddressTable<2> sysExSystemSeqSetupParam8Table = {SX::SYS::SS_MIDI_SYNC, SX::SYS::SS_MIDI_CLOCK_OUT};
constexpr SysExByteCountTable<2> sysExSpecSeqSetupParam8Table = {1, 1};

// Order is local switch, MIDI sync, clock out, arpeggio MIDI out, and each takes one byte. The
// indexes are specific to this block: MIDI sync is index 1 here but index 0 in the sequencer setup
// table.
constexpr SysExAddressTable<4> sysExSystemQuickSetupParam8Table = {
    SX::SYS::QS_LOCAL_SWITCH, SX::SYS::QS_MIDI_SYNC, SX::SYS::QS_MIDI_CLOCK_OUT, SX::SYS::QS_ARP_MIDI_OUT_SWITCH};
constexpr SysExByteCountTable<4> sysExSpecQuickSetupParam8Table = {1, 1, 1, 1};
// One address per name character position, so character i is reached through index i. There is no
// byte count table beside the name tables in this file.
constexpr SysExAddressTable<8> sysExQuickSetupNameTable = runTable<8>(SX::SYS::QS_NAME);

// Twelve entries in semitone order from C up to B, so the index is the number of semitones above
// C; G sharp, for example, is index 8.
constexpr SysExAddressTable<12> sysExSystemMicroTuningParam8Table = {
    SX::SYS::MT_C, SX::SYS::MT_C_SHARP, SX::SYS::MT_D, SX::SYS::MT_D_SHARP,
    SX::SYS::MT_E, SX::SYS::MT_F, SX::SYS::MT_F_SHARP, SX::SYS::MT_G,
    SX::SYS::MT_G_SHARP, SX::SYS::MT_A, SX::SYS::MT_A_SHARP, SX::SYS::MT_B};
// The exception list is empty, so all twelve notes use two bytes.
constexpr SysExByteCountTable<12> sysExSpecMicroTuningParam8Table = byteCounts<12>(2, {});
constexpr SysExAddressTable<24> sysExMicroTuningNameTable = runTable<24>(SX::SYS::MT_NAME);

// Audio input part settings in the system block, in the same order as
// sysExMultiAudioPartParam8Table. Index 7 is null because only the multi's table has an insertion
// part switch address at that position.
constexpr SysExAddressTable<8> sysExVoiceAudioPartParam8Table = {
    SX::SYS::MP_AUDIO_INPUT_MODE, SX::SYS::MP_AUDIO_INPUT_PART_VOLUME, SX::SYS::MP_AUDIO_INPUT_PART_PAN,
    SX::SYS::MP_AUDIO_INPUT_PART_REVERB_SEND, SX::SYS::MP_AUDIO_INPUT_PART_CHORUS_SEND,
    SX::SYS::MP_AUDIO_INPUT_PART_DRY_LEVEL, SX::SYS::MP_AUDIO_INPUT_PART_OUTPUT_SELECT, nullptr};
// Index 7 takes four bytes, which fits the insertion part switch in the multi's audio part table.
// In the system table the same index has a null address, so a non-zero count alone does not mean
// that an address exists.
constexpr SysExByteCountTable<8> sysExSpecMultiAudioPartParam8Table = byteCounts<8>(1, {{7, 4}});

// Five bands are packed without a fixed stride. Bands 1 and 5 have a shape entry and the others do
// not, and band 2 is followed by a null at index 7, so the bands start at 0, 4, 8, 11 and 14.
// Working out an index as band times four would go wrong from band 4 on. Only 18 of the 24 slots
// are listed; 18 to 23 are null.
constexpr SysExAddressTable<24> sysExVoiceMasterEqParam8Table = {
    SX::SYS::ME_EQ_GAIN1, SX::SYS::ME_EQ_FREQUENCY1, SX::SYS::ME_EQ_Q1, SX::SYS::ME_EQ_SHAPE1, // 0
    SX::SYS::ME_EQ_GAIN2, SX::SYS::ME_EQ_FREQUENCY2, SX::SYS::ME_EQ_Q2, nullptr,             // 4
    SX::SYS::ME_EQ_GAIN3, SX::SYS::ME_EQ_FREQUENCY3, SX::SYS::ME_EQ_Q3, SX::SYS::ME_EQ_GAIN4,  // 8
    SX::SYS::ME_EQ_FREQUENCY4, SX::SYS::ME_EQ_Q4, SX::SYS::ME_EQ_GAIN5, SX::SYS::ME_EQ_FREQUENCY5, // 12
    SX::SYS::ME_EQ_Q5, SX::SYS::ME_EQ_SHAPE5};                                                 // 16
// Sized to the 18 listed parameters, not to the 24 slots of the address tables, so an index taken
// from the address table's size would run past its end. The zero at index 7 matches the gap after
// band 2.
constexpr SysExByteCountTable<18> sysExSpecMasterEqParam8Table = byteCounts<18>(1, {{7, 0}});

// The voice-mode master effect switch sits in the system master effect block like
// the multi's in its own (low byte 23).
constexpr SysExAddressTable<1> sysExVoiceMasterEffectParam8Table = {SX::SYS::EM_MASTER_EFFECT_ON_OFF};
// A single on/off byte. The effect's type and parameters are in the separate 16-bit table, which
// has its own index space starting again at 0.
constexpr SysExByteCountTable<1> sysExSpecMasterEffectParam8Table = {1};
// The 21 slots are 5 selectors plus 16 parameters, so the address struct passed in must have
// exactly 16 parameters for the sizes to agree. The same holds for the other 21-slot effect
// tables.
constexpr SysExAddressTable<21> sysExVoiceMasterEffectParam16Table = effectTable(SX::SYS::EM);
constexpr SysExAddressTable<21> sysExADInsAParam16Table = effectTable(SX::SYS::EA);
constexpr SysExAddressTable<21> sysExADInsBParam16Table = effectTable(SX::SYS::EB);

// ---- Multi block ----

constexpr SysExAddressTable<24> sysExMultiNameTable = runTable<24>(SX::MLT::MC_MULTI_NAME);

// Only three of the 48 indexes have an address, so they are set by number instead of writing out
// 45 nulls. The numbers must match the ones in the byte count table that follows.
constexpr SysExAddressTable<48> sysExMultiCommonParam8Table = [] {
    SysExAddressTable<48> t{};
    // The knob function select is index 2 here but index 4 in the voice common tables, so common
    // indexes cannot be carried over between a multi and a voice.
    t[2] = SX::MLT::MC_KNOB_FUNCTION_SELECT;
    t[26] = SX::MLT::MC_ASSIGNABLE_KNOB_1_VALUE;
    t[27] = SX::MLT::MC_ASSIGNABLE_KNOB_2_VALUE;
    return t;
}();
// The common count is zero and the three addressed indexes are the exceptions, the reverse of the
// other byteCounts calls. The table has 41 entries against 48 in the address table, so a loop over
// both has to stop at 41 or at the model's own count.
constexpr SysExByteCountTable<41> sysExSpecMultiCommonParam8Table = byteCounts<41>(0, {{2, 1}, {26, 1}, {27, 1}});

// Index 0 has no address. The receive switches are packed: indexes 24 to 28 share the first
// address, 29 to 34 the second and 35 to 41 the third. The address alone therefore does not
// identify one of these 18 parameters, and writing to it affects the whole group. Index 54 uses an
// MC address instead of an MP one, the same constant as index 7 of the multi's audio part table.
constexpr SysExAddressTable<55> sysExMultiPartParam8Table = {
    nullptr, SX::MLT::MP_RECEIVE_CHANNEL, SX::MLT::MP_PART_MODE, SX::MLT::MP_VELOCITY_LIMIT_LOW, // 0
    SX::MLT::MP_VELOCITY_LIMIT_HIGH, SX::MLT::MP_NOTE_LIMIT_LOW, SX::MLT::MP_NOTE_LIMIT_HIGH, SX::MLT::MP_PITCH_BEND_RANGE_UPPER, // 4
    SX::MLT::MP_PITCH_BEND_RANGE_LOWER, SX::MLT::MP_VELOCITY_SENSE_DEPTH, SX::MLT::MP_VELOCITY_SENSE_OFFSET, SX::MLT::MP_VOLUME, // 8
    SX::MLT::MP_PAN, SX::MLT::MP_DETUNE, SX::MLT::MP_REVERB_SEND, SX::MLT::MP_CHORUS_SEND, // 12
    SX::MLT::MP_DRY_LEVEL, SX::MLT::MP_NOTE_SHIFT, SX::MLT::MP_PARAM_WITH_VOICE, SX::MLT::MP_VOICE_WITH_ARP, // 16
    SX::MLT::MP_PORTAMENTO_SWITCH, SX::MLT::MP_PORTAMENTO_TIME, SX::MLT::MP_PORTAMENTO_MODE, SX::MLT::MP_OUTPUT_SELECT, // 20
    SX::MLT::MP_RECEIVE_SWITCH1, SX::MLT::MP_RECEIVE_SWITCH1, SX::MLT::MP_RECEIVE_SWITCH1, SX::MLT::MP_RECEIVE_SWITCH1, // 24
    SX::MLT::MP_RECEIVE_SWITCH1, SX::MLT::MP_RECEIVE_SWITCH2, SX::MLT::MP_RECEIVE_SWITCH2, SX::MLT::MP_RECEIVE_SWITCH2, // 28
    SX::MLT::MP_RECEIVE_SWITCH2, SX::MLT::MP_RECEIVE_SWITCH2, SX::MLT::MP_RECEIVE_SWITCH2, SX::MLT::MP_RECEIVE_SWITCH3, // 32
    SX::MLT::MP_RECEIVE_SWITCH3, SX::MLT::MP_RECEIVE_SWITCH3, SX::MLT::MP_RECEIVE_SWITCH3, SX::MLT::MP_RECEIVE_SWITCH3, // 36
    SX::MLT::MP_RECEIVE_SWITCH3, SX::MLT::MP_RECEIVE_SWITCH3, SX::MLT::MP_VOICE_PAN_ON_OFF, SX::MLT::MP_AEG_ATTACK_TIME, // 40
    SX::MLT::MP_AEG_DECAY_TIME, SX::MLT::MP_AEG_SUSTAIN_LEVEL, SX::MLT::MP_AEG_RELEASE_TIME, SX::MLT::MP_FEG_ATTACK_TIME, // 44
    SX::MLT::MP_FEG_DECAY_TIME, SX::MLT::MP_FEG_SUSTAIN_LEVEL, SX::MLT::MP_FEG_RELEASE_TIME, SX::MLT::MP_FEG_DEPTH, // 48
    SX::MLT::MP_FILTER_CUTOFF_FREQUENCY, SX::MLT::MP_FILTER_RESONANCE_WIDTH, SX::MLT::MC_INSERTION_PART_SW, // 52
};
// Everything takes one byte except detune at 13 with two and the insertion part switch at 54 with
// four. Index 0 also gets the common count of 1 although its address is null, so the address has
// to be looked at as well as the count.
constexpr SysExByteCountTable<55> sysExSpecMultiPartParam8Table = byteCounts<55>(1, {{13, 2}, {54, 4}});

// The order is low frequency, low gain, mid frequency, mid gain, mid resonance, high frequency,
// high gain. The normal and drum voice tables below repeat it exactly, which lets one byte count
// table describe all three.
constexpr SysExAddressTable<7> sysExMultiPartEqParam8Table = {
    SX::MLT::MP_LOW_FREQUENCY, SX::MLT::MP_LOW_GAIN, SX::MLT::MP_MID_FREQUENCY, SX::MLT::MP_MID_GAIN,
    SX::MLT::MP_MID_RESONANCE, SX::MLT::MP_HIGH_FREQUENCY, SX::MLT::MP_HIGH_GAIN};
constexpr SysExAddressTable<7> sysExNormalVoicePartEqParam8Table = {
    SX::NML::MP_EQ_LOW_FREQUENCY, SX::NML::MP_EQ_LOW_GAIN, SX::NML::MP_EQ_MID_FREQUENCY, SX::NML::MP_EQ_MID_GAIN,
    SX::NML::MP_EQ_MID_RESONANCE, SX::NML::MP_EQ_HIGH_FREQUENCY, SX::NML::MP_EQ_HIGH_GAIN};
constexpr SysExAddressTable<7> sysExDrumVoicePartEqParam8Table = {
    SX::DRM::MP_EQ_LOW_FREQUENCY, SX::DRM::MP_EQ_LOW_GAIN, SX::DRM::MP_EQ_MID_FREQUENCY, SX::DRM::MP_EQ_MID_GAIN,
    SX::DRM::MP_EQ_MID_RESONANCE, SX::DRM::MP_EQ_HIGH_FREQUENCY, SX::DRM::MP_EQ_HIGH_GAIN};
// The twos fall on the three frequencies at 0, 2 and 5; gains and the mid resonance take one byte.
// Because the mid band has an extra entry, the high band starts at 5, not at 4.
constexpr SysExByteCountTable<7> sysExSpecMultiPartEqParam8Table = {2, 1, 2, 1, 1, 2, 1};

// Bank MSB, bank LSB and program number, in that order. Together they select a voice, so the three
// indexes belong to one choice. The voice-mode counterpart below uses the same order with
// addresses from the ADD group.
constexpr SysExAddressTable<3> sysExMultiPartVoiceTable = {
    SX::MLT::MP_BANK_SELECT_MSB, SX::MLT::MP_BANK_SELECT_LSB, SX::MLT::MP_PROGRAM_NUMBER};
constexpr SysExAddressTable<3> sysExVoicePartVoiceTable = {
    SX::ADD::MP_BANK_SELECT_MSB, SX::ADD::MP_BANK_SELECT_LSB, SX::ADD::MP_PROGRAM_NUMBER};
constexpr SysExByteCountTable<3> sysExSpecMultiPartVoiceTable = {1, 1, 1};

// Index 7 holds the insertion part switch, where the voice-mode audio part table has null. Its
// four-byte count is in sysExSpecMultiAudioPartParam8Table.
constexpr SysExAddressTable<8> sysExMultiAudioPartParam8Table = {
    SX::MLT::MP_AUDIO_INPUT_MODE, SX::MLT::MP_AUDIO_INPUT_PART_VOLUME, SX::MLT::MP_AUDIO_INPUT_PART_PAN,
    SX::MLT::MP_AUDIO_INPUT_PART_REVERB_SEND, SX::MLT::MP_AUDIO_INPUT_PART_CHORUS_SEND,
    SX::MLT::MP_AUDIO_INPUT_PART_DRY_LEVEL, SX::MLT::MP_AUDIO_INPUT_PART_OUTPUT_SELECT,
    SX::MLT::MC_INSERTION_PART_SW};

// Must keep the same uneven band layout as sysExVoiceMasterEqParam8Table, including the null at
// index 7, because the 18 byte counts are written for that order.
constexpr SysExAddressTable<24> sysExMultiMasterEqParam8Table = {
    SX::MLT::ME_EQ_GAIN1, SX::MLT::ME_EQ_FREQUENCY1, SX::MLT::ME_EQ_Q1, SX::MLT::ME_EQ_SHAPE1, // 0
    SX::MLT::ME_EQ_GAIN2, SX::MLT::ME_EQ_FREQUENCY2, SX::MLT::ME_EQ_Q2, nullptr,             // 4
    SX::MLT::ME_EQ_GAIN3, SX::MLT::ME_EQ_FREQUENCY3, SX::MLT::ME_EQ_Q3, SX::MLT::ME_EQ_GAIN4,  // 8
    SX::MLT::ME_EQ_FREQUENCY4, SX::MLT::ME_EQ_Q4, SX::MLT::ME_EQ_GAIN5, SX::MLT::ME_EQ_FREQUENCY5, // 12
    SX::MLT::ME_EQ_Q5, SX::MLT::ME_EQ_SHAPE5};                                                 // 16

constexpr SysExAddressTable<1> sysExMultiMasterEffectParam8Table = {SX::MLT::EM_MASTER_EFFECT_ON_OFF};
// Same slot layout as the voice-mode master effect, so switching between the two modes changes the
// address but not the index or the byte count.
constexpr SysExAddressTable<21> sysExMultiMasterEffectParam16Table = effectTable(SX::MLT::EM);

// ---- Arpeggio ----

constexpr SysExAddressTable<7> sysExMultiArpCommonParam8Table = {
    SX::MLT::AC_SWITCH, SX::MLT::AC_SYNCHRO_QUANTIZE_VALUE, SX::MLT::AC_QUANTIZESTRENGTHOFFSET,
    SX::MLT::AC_GATETIMERATEOFFSET, SX::MLT::AC_VELOCITYRATEOFFSET, SX::MLT::AC_SWINGOFFSET, SX::MLT::AC_SF_SELECT};
// Voices have only the SF select address in this block. The six leading nulls are needed to keep
// it at index 6, where the multi's table has it; dropping them would move it to index 0.
constexpr SysExAddressTable<7> sysExNormalVoiceArpCommonParam8Table = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, SX::NML::AC_ARP_SF_SELECT};
constexpr SysExAddressTable<7> sysExDrumVoiceArpCommonParam8Table = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, SX::DRM::AC_ARP_SF_SELECT};
// The four offsets at 2 to 5 take two bytes and the rest one. The counts follow the multi's table,
// so for a voice the indexes 0 to 5 still show a count although their addresses are null.
constexpr SysExByteCountTable<7> sysExSpecArpCommonParam8Table = {1, 1, 2, 2, 2, 2, 1};

// The tempo sits in a 16-bit table of its own, at index 0, for the multi and for both voice kinds,
// and takes two bytes in each.
constexpr SysExAddressTable<1> sysExMultiArpCommonParam16Table = {SX::MLT::AC_ARP_TEMPO};
constexpr SysExAddressTable<1> sysExNormalVoiceArpCommonParam16Table = {SX::NML::AC_ARP_TEMPO};
constexpr SysExAddressTable<1> sysExDrumVoiceArpCommonParam16Table = {SX::DRM::AC_ARP_TEMPO};
constexpr SysExByteCountTable<1> sysExSpecArpCommonParam16Table = {2};

// The last ten entries are pairs, a velocity rate offset followed by a gate time offset for SF1 to
// SF5. For SF number n the pair starts at 26 + 2 * (n - 1), so SF3 uses 30 and 31.
constexpr SysExAddressTable<36> sysExMultiArpPartParam8Table = {
    SX::MLT::AP_ARP_SWITCH, SX::MLT::AP_ARP_MIDI_OUT_SWITCH, SX::MLT::AP_ARP_MIDI_OUT_CHANNEL, SX::MLT::AP_ARP_LOOP, // 0
    SX::MLT::AP_ARP_HOLD, SX::MLT::AP_ARP_UNIT_MULTIPLY, SX::MLT::AP_ARP_NOTE_LIMIT_LOW, SX::MLT::AP_ARP_NOTE_LIMIT_HIGH, // 4
    SX::MLT::AP_ARP_VELOCITY_LIMIT_LOW, SX::MLT::AP_ARP_VELOCITY_LIMIT_HIGH, SX::MLT::AP_ARP_KEY_MODE, SX::MLT::AP_ARP_VEL_MODE, // 8
    SX::MLT::AP_ARP_CHANGE_TIMING, SX::MLT::AP_ARP_QUANTIZE_VALUE, SX::MLT::AP_ARP_QUANTIZE_STRENGTH, SX::MLT::AP_ARP_VELOCITY_RATE, // 12
    SX::MLT::AP_ARP_GATE_TIME_RATE, SX::MLT::AP_ARP_SWING, SX::MLT::AP_ARP_OCTABE_RANGE, SX::MLT::AP_ARP_OUTPUT_OCTAVE_SHIFT, // 16
    SX::MLT::AP_ARP_ACCENT_VELOCITY_THRESHOLD, SX::MLT::AP_ARP_ACCENT_START_QUANTIZE, SX::MLT::AP_ARP_TRIGGER_MODE, SX::MLT::AP_ARP_RANDOM_SFX, // 20
    SX::MLT::AP_ARP_RANDOM_SFX_KEYON_CONTROL, SX::MLT::AP_ARP_RANDOM_SFX_VELOCITY_OFFSET, SX::MLT::AP_ARP_ASSIGN_VELOCITY_RATE_OFFSET_SF1, SX::MLT::AP_ARP_ASSIGN_GATE_TIME_OFFSET_SF1, // 24
    SX::MLT::AP_ARP_ASSIGN_VELOCITY_RATE_OFFSET_SF2, SX::MLT::AP_ARP_ASSIGN_GATE_TIME_OFFSET_SF2, SX::MLT::AP_ARP_ASSIGN_VELOCITY_RATE_OFFSET_SF3, SX::MLT::AP_ARP_ASSIGN_GATE_TIME_OFFSET_SF3, // 28
    SX::MLT::AP_ARP_ASSIGN_VELOCITY_RATE_OFFSET_SF4, SX::MLT::AP_ARP_ASSIGN_GATE_TIME_OFFSET_SF4, SX::MLT::AP_ARP_ASSIGN_VELOCITY_RATE_OFFSET_SF5, SX::MLT::AP_ARP_ASSIGN_GATE_TIME_OFFSET_SF5, // 32
};
// Indexes 1 and 2, the MIDI out switch and channel, are null because these addresses are listed
// only for the multi's parts. They remain as placeholders so that the loop setting stays at index
// 3.
constexpr SysExAddressTable<36> sysExNormalVoiceArpPartParam8Table = {
    SX::NML::AP_ARP_SWITCH, nullptr, nullptr, SX::NML::AP_ARP_LOOP, // 0
    SX::NML::AP_ARP_HOLD, SX::NML::AP_ARP_UNIT_MULTIPLY, SX::NML::AP_ARP_NOTE_LIMIT_LOW, SX::NML::AP_ARP_NOTE_LIMIT_HIGH, // 4
    SX::NML::AP_ARP_VELOCITY_LIMIT_LOW, SX::NML::AP_ARP_VELOCITY_LIMIT_HIGH, SX::NML::AP_ARP_KEY_MODE, SX::NML::AP_ARP_VEL_MODE, // 8
    SX::NML::AP_ARP_CHANGE_TIMING, SX::NML::AP_ARP_QUANTIZE_VALUE, SX::NML::AP_ARP_QUANTIZE_STRENGTH, SX::NML::AP_ARP_VELOCITY_RATE, // 12
    SX::NML::AP_ARP_GATE_TIME_RATE, SX::NML::AP_ARP_SWING, SX::NML::AP_ARP_OCTABE_RANGE, SX::NML::AP_ARP_OUTPUT_OCTAVE_SHIFT, // 16
    SX::NML::AP_ARP_ACCENT_VELOCITY_THRESHOLD, SX::NML::AP_ARP_ACCENT_START_QUANTIZE, SX::NML::AP_ARP_TRIGGER_MODE, SX::NML::AP_ARP_RANDOM_SFX, // 20
    SX::NML::AP_ARP_RANDOM_SFX_KEYON_CONTROL, SX::NML::AP_ARP_RANDOM_SFX_VELOCITY_OFFSET, SX::NML::AP_ARP_ASSIGN_VELOCITY_RATE_OFFSET_SF1, SX::NML::AP_ARP_ASSIGN_GATE_TIME_OFFSET_SF1, // 24
    SX::NML::AP_ARP_ASSIGN_VELOCITY_RATE_OFFSET_SF2, SX::NML::AP_ARP_ASSIGN_GATE_TIME_OFFSET_SF2, SX::NML::AP_ARP_ASSIGN_VELOCITY_RATE_OFFSET_SF3, SX::NML::AP_ARP_ASSIGN_GATE_TIME_OFFSET_SF3, // 28
    SX::NML::AP_ARP_ASSIGN_VELOCITY_RATE_OFFSET_SF4, SX::NML::AP_ARP_ASSIGN_GATE_TIME_OFFSET_SF4, SX::NML::AP_ARP_ASSIGN_VELOCITY_RATE_OFFSET_SF5, SX::NML::AP_ARP_ASSIGN_GATE_TIME_OFFSET_SF5, // 32
};
// Has the same two gaps as the normal voice table, at 1 and 2. The three arpeggio part tables must
// be edited together: a row added to one alone shifts its indexes against the shared byte counts.
constexpr SysExAddressTable<36> sysExDrumVoiceArpPartParam8Table = {
    SX::DRM::AP_ARP_SWITCH, nullptr, nullptr, SX::DRM::AP_ARP_LOOP, // 0
    SX::DRM::AP_ARP_HOLD, SX::DRM::AP_ARP_UNIT_MULTIPLY, SX::DRM::AP_ARP_NOTE_LIMIT_LOW, SX::DRM::AP_ARP_NOTE_LIMIT_HIGH, // 4
    SX::DRM::AP_ARP_VELOCITY_LIMIT_LOW, SX::DRM::AP_ARP_VELOCITY_LIMIT_HIGH, SX::DRM::AP_ARP_KEY_MODE, SX::DRM::AP_ARP_VEL_MODE, // 8
    SX::DRM::AP_ARP_CHANGE_TIMING, SX::DRM::AP_ARP_QUANTIZE_VALUE, SX::DRM::AP_ARP_QUANTIZE_STRENGTH, SX::DRM::AP_ARP_VELOCITY_RATE, // 12
    SX::DRM::AP_ARP_GATE_TIME_RATE, SX::DRM::AP_ARP_SWING, SX::DRM::AP_ARP_OCTABE_RANGE, SX::DRM::AP_ARP_OUTPUT_OCTAVE_SHIFT, // 16
    SX::DRM::AP_ARP_ACCENT_VELOCITY_THRESHOLD, SX::DRM::AP_ARP_ACCENT_START_QUANTIZE, SX::DRM::AP_ARP_TRIGGER_MODE, SX::DRM::AP_ARP_RANDOM_SFX, // 20
    SX::DRM::AP_ARP_RANDOM_SFX_KEYON_CONTROL, SX::DRM::AP_ARP_RANDOM_SFX_VELOCITY_OFFSET, SX::DRM::AP_ARP_ASSIGN_VELOCITY_RATE_OFFSET_SF1, SX::DRM::AP_ARP_ASSIGN_GATE_TIME_OFFSET_SF1, // 24
    SX::DRM::AP_ARP_ASSIGN_VELOCITY_RATE_OFFSET_SF2, SX::DRM::AP_ARP_ASSIGN_GATE_TIME_OFFSET_SF2, SX::DRM::AP_ARP_ASSIGN_VELOCITY_RATE_OFFSET_SF3, SX::DRM::AP_ARP_ASSIGN_GATE_TIME_OFFSET_SF3, // 28
    SX::DRM::AP_ARP_ASSIGN_VELOCITY_RATE_OFFSET_SF4, SX::DRM::AP_ARP_ASSIGN_GATE_TIME_OFFSET_SF4, SX::DRM::AP_ARP_ASSIGN_VELOCITY_RATE_OFFSET_SF5, SX::DRM::AP_ARP_ASSIGN_GATE_TIME_OFFSET_SF5, // 32
};
constexpr SysExByteCountTable<36> sysExSpecArpPartParam8Table = [] {
    SysExByteCountTable<36> c{};
    // The && binds before the ||, and the whole condition before the ?:, so two bytes go to 15 to
    // 17 (velocity rate, gate time rate, swing) and to everything from 26 up (the SF offset
    // pairs). For example, 14 and 25 give 1, while 15 and 26 give 2. That makes 13 two-byte
    // parameters and 23 one-byte ones.
    for (UINT32 i = 0; i < 36; ++i) c[i] = (i >= 15 && i <= 17) || i >= 26 ? 2 : 1;
    return c;
}();

// Index n is the assigned type for SF number n + 1. The table holds five entries, one for each SF
// slot that has an offset pair in the 8-bit part table.
constexpr SysExAddressTable<5> sysExMultiArpPartParam16Table = {
    SX::MLT::AP_ARP_SF1_ASSIGN_TYPE, SX::MLT::AP_ARP_SF2_ASSIGN_TYPE, SX::MLT::AP_ARP_SF3_ASSIGN_TYPE,
    SX::MLT::AP_ARP_SF4_ASSIGN_TYPE, SX::MLT::AP_ARP_SF5_ASSIGN_TYPE};
constexpr SysExAddressTable<5> sysExNormalVoiceArpPartParam16Table = {
    SX::NML::AP_ARP_SF1_ASSIGN_TYPE, SX::NML::AP_ARP_SF2_ASSIGN_TYPE, SX::NML::AP_ARP_SF3_ASSIGN_TYPE,
    SX::NML::AP_ARP_SF4_ASSIGN_TYPE, SX::NML::AP_ARP_SF5_ASSIGN_TYPE};
constexpr SysExAddressTable<5> sysExDrumVoiceArpPartParam16Table = {
    SX::DRM::AP_ARP_SF1_ASSIGN_TYPE, SX::DRM::AP_ARP_SF2_ASSIGN_TYPE, SX::DRM::AP_ARP_SF3_ASSIGN_TYPE,
    SX::DRM::AP_ARP_SF4_ASSIGN_TYPE, SX::DRM::AP_ARP_SF5_ASSIGN_TYPE};
constexpr SysExByteCountTable<5> sysExSpecArpPartParam16Table = byteCounts<5>(2, {});

// ---- Effects ----

constexpr SysExAddressTable<21> sysExMultiReverbParam16Table = effectTable(SX::MLT::ER);
constexpr SysExAddressTable<21> sysExNormalVoiceReverbParam16Table = effectTable(SX::NML::ER);
constexpr SysExAddressTable<21> sysExDrumVoiceReverbParam16Table = effectTable(SX::DRM::ER);
constexpr SysExAddressTable<21> sysExMultiChorusParam16Table = effectTable(SX::MLT::EC);
constexpr SysExAddressTable<21> sysExNormalVoiceChorusParam16Table = effectTable(SX::NML::EC);
constexpr SysExAddressTable<21> sysExDrumVoiceChorusParam16Table = effectTable(SX::DRM::EC);
constexpr SysExAddressTable<21> sysExMultiInsAParam16Table = effectTable(SX::MLT::EA);
constexpr SysExAddressTable<21> sysExNormalVoiceInsAParam16Table = effectTable(SX::NML::EA);
constexpr SysExAddressTable<21> sysExDrumVoiceInsAParam16Table = effectTable(SX::DRM::EA);
constexpr SysExAddressTable<21> sysExMultiInsBParam16Table = effectTable(SX::MLT::EB);
constexpr SysExAddressTable<21> sysExNormalVoiceInsBParam16Table = effectTable(SX::NML::EB);
constexpr SysExAddressTable<21> sysExDrumVoiceInsBParam16Table = effectTable(SX::DRM::EB);
// The L insertion has 32 parameters, so its table is 5 + 32 = 37 long. It exists for the two voice
// kinds only; there is no multi variant among these tables.
constexpr SysExAddressTable<37> sysExNormalVoiceInsLParam16Table = effectTable(SX::NML::EL);
constexpr SysExAddressTable<37> sysExDrumVoiceInsLParam16Table = effectTable(SX::DRM::EL);

// The 21-slot count tables all hold the same values and differ only in name. Changing
// effectByteCounts changes every one of them at once, including the longer L table.
constexpr SysExByteCountTable<21> sysExSpecMultiReverbParam16Table = effectByteCounts<21>();
constexpr SysExByteCountTable<21> sysExSpecMultiChorusParam16Table = effectByteCounts<21>();
constexpr SysExByteCountTable<21> sysExSpecMultiInsAParam16Table = effectByteCounts<21>();
constexpr SysExByteCountTable<21> sysExSpecMultiInsBParam16Table = effectByteCounts<21>();
constexpr SysExByteCountTable<21> sysExSpecADInsAParam16Table = effectByteCounts<21>();
constexpr SysExByteCountTable<21> sysExSpecADInsBParam16Table = effectByteCounts<21>();
constexpr SysExByteCountTable<21> sysExSpecMasterEffectParam16Table = effectByteCounts<21>();
// Needs its own size: the first 21 counts equal those of the shorter tables, and 21 to 36 add two
// bytes each for the extra parameters.
constexpr SysExByteCountTable<37> sysExSpecInsLParam16Table = effectByteCounts<37>();

// Return level and pan are kept apart from the 16-bit reverb table. Index 0 here is the return,
// while index 0 in the 16-bit table is the category slot, so an index is meaningful only together
// with its table.
constexpr SysExAddressTable<2> sysExMultiReverbParam8Table = {SX::MLT::ER_RETURN, SX::MLT::ER_PAN};
constexpr SysExAddressTable<2> sysExNormalVoiceReverbParam8Table = {SX::NML::ER_RETURN, SX::NML::ER_PAN};
constexpr SysExAddressTable<2> sysExDrumVoiceReverbParam8Table = {SX::DRM::ER_RETURN, SX::DRM::ER_PAN};
constexpr SysExByteCountTable<2> sysExSpecMultiReverbParam8Table = {1, 1};
// Starts like the reverb table with return and pan, then adds the chorus-to-reverb send at index
// 2, which is why its size is 3 and not 2.
constexpr SysExAddressTable<3> sysExMultiChorusParam8Table = {
    SX::MLT::EC_CHORUS_RETURN, SX::MLT::EC_CHORUS_PAN, SX::MLT::EC_SEND_CHORUS_TO_REVERB};
constexpr SysExAddressTable<3> sysExNormalVoiceChorusParam8Table = {
    SX::NML::EC_CHORUS_RETURN, SX::NML::EC_CHORUS_PAN, SX::NML::EC_SEND_CHORUS_TO_REVERB};
constexpr SysExAddressTable<3> sysExDrumVoiceChorusParam8Table = {
    SX::DRM::EC_CHORUS_RETURN, SX::DRM::EC_CHORUS_PAN, SX::DRM::EC_SEND_CHORUS_TO_REVERB};
constexpr SysExByteCountTable<3> sysExSpecMultiChorusParam8Table = {1, 1, 1};

// ---- Voice blocks ----

constexpr SysExAddressTable<20> sysExNormalVoiceNameTable = runTable<20>(SX::NML::VC_VOICE_NAME);
constexpr SysExAddressTable<20> sysExDrumVoiceNameTable = runTable<20>(SX::DRM::VC_VOICE_NAME);

// The listed entries end at 92, and 93 to 95 are null padding. Nulls inside the list are at 19 to
// 22 and at 37 and 38; the last two are the insertion effect sends, which only the drum table
// fills. Controller sets are triples of source, destination and depth from index 39, so set 3
// starts at 39 + 2 * 3 = 45. User wave step n is at 75 + n, which puts step 16 at 91.
constexpr SysExAddressTable<96> sysExNormalVoiceCommonParam8Table = {
    SX::NML::VC_VOICE_CATEGORY_1MAIN, SX::NML::VC_VOICE_CATEGORY_1SUB, SX::NML::VC_VOICE_CATEGORY_2MAIN, SX::NML::VC_VOICE_CATEGORY_2SUB, // 0
    SX::NML::VC_KNOB_FUNCTION_SELECT, SX::NML::VC_PAN, SX::NML::VC_NOTE_SHIFT, SX::NML::VC_AEG_ATTACK_TIME, // 4
    SX::NML::VC_AEG_DECAY_TIME, SX::NML::VC_AEG_SUSTAIN_LEVEL, SX::NML::VC_AEG_RELEASE_TIME, SX::NML::VC_FEG_ATTACK_TIME, // 8
    SX::NML::VC_FEG_DECAY_TIME, SX::NML::VC_FEG_RELEASE_TIME, SX::NML::VC_FEG_DEPTH, SX::NML::VC_CUTOFF_FREQUENCY, // 12
    SX::NML::VC_RESONANCE, SX::NML::VC_ASSIGNABLE_KNOB_1_VALUE, SX::NML::VC_ASSIGNABLE_KNOB_2_VALUE, nullptr, // 16
    nullptr, nullptr, nullptr, SX::NML::VC_VOLUME, // 20
    SX::NML::VC_SAME_NOTE_NUMBER_KEY_ON_ASSIGN, SX::NML::VC_MONO_POLY_MODE, SX::NML::VC_MICRO_TUNING_SCALE, SX::NML::VC_MICRO_TUNING_ROOT, // 24
    SX::NML::VC_PITCH_BEND_RANGE_UPPER, SX::NML::VC_PITCH_BEND_RANGE_LOWER, SX::NML::VC_PORTAMENTO_MODE, SX::NML::VC_PORTAMENTO_SWITCH, // 28
    SX::NML::VC_PORTAMENTO_TIME, SX::NML::VC_PORTAMENTO_TIME_MODE, SX::NML::VC_LEGATO_SLOPE, SX::NML::VC_REVERB_SEND, // 32
    SX::NML::VC_CHORUS_SEND, nullptr, nullptr, SX::NML::VC_CONTROLLER_SET1_SOURCE, // 36
    SX::NML::VC_CONTROLLER_SET1_DESTINATION, SX::NML::VC_CONTROLLER_SET1_DEPTH, SX::NML::VC_CONTROLLER_SET2_SOURCE, SX::NML::VC_CONTROLLER_SET2_DESTINATION, // 40
    SX::NML::VC_CONTROLLER_SET2_DEPTH, SX::NML::VC_CONTROLLER_SET3_SOURCE, SX::NML::VC_CONTROLLER_SET3_DESTINATION, SX::NML::VC_CONTROLLER_SET3_DEPTH, // 44
    SX::NML::VC_CONTROLLER_SET4_SOURCE, SX::NML::VC_CONTROLLER_SET4_DESTINATION, SX::NML::VC_CONTROLLER_SET4_DEPTH, SX::NML::VC_CONTROLLER_SET5_SOURCE, // 48
    SX::NML::VC_CONTROLLER_SET5_DESTINATION, SX::NML::VC_CONTROLLER_SET5_DEPTH, SX::NML::VC_CONTROLLER_SET6_SOURCE, SX::NML::VC_CONTROLLER_SET6_DESTINATION, // 52
    SX::NML::VC_CONTROLLER_SET6_DEPTH, SX::NML::VC_LFO_PHASE, SX::NML::VC_LFO_WAVE, SX::NML::VC_LFO_SPEED, // 56
    SX::NML::VC_LFO_TEMPO_SPEED, SX::NML::VC_LFO_TEMPO_SYNC, SX::NML::VC_LFO_DELAY_TIME, SX::NML::VC_LFO_FADE_IN_TIME, // 60
    SX::NML::VC_LFO_HOLD_TIME, SX::NML::VC_LFO_FADE_OUT_TIME, SX::NML::VC_LFO_KEY_ON_RESET, SX::NML::VC_LFO_PLAY_MODE, // 64
    SX::NML::VC_LFO_BOX1_DESTINATION, SX::NML::VC_LFO_BOX1_DEPTH, SX::NML::VC_LFO_BOX2_DESTINATION, SX::NML::VC_LFO_BOX2_DEPTH, // 68
    SX::NML::VC_LFO_BOX3_DESTINATION, SX::NML::VC_LFO_BOX3_DEPTH, SX::NML::VC_USER_WAVE_TOTAL_STEP, SX::NML::VC_USER_WAVE_SLOPE, // 72
    SX::NML::VC_USER_WAVE_STEP_VALUE1, SX::NML::VC_USER_WAVE_STEP_VALUE2, SX::NML::VC_USER_WAVE_STEP_VALUE3, SX::NML::VC_USER_WAVE_STEP_VALUE4, // 76
    SX::NML::VC_USER_WAVE_STEP_VALUE5, SX::NML::VC_USER_WAVE_STEP_VALUE6, SX::NML::VC_USER_WAVE_STEP_VALUE7, SX::NML::VC_USER_WAVE_STEP_VALUE8, // 80
    SX::NML::VC_USER_WAVE_STEP_VALUE9, SX::NML::VC_USER_WAVE_STEP_VALUE10, SX::NML::VC_USER_WAVE_STEP_VALUE11, SX::NML::VC_USER_WAVE_STEP_VALUE12, // 84
    SX::NML::VC_USER_WAVE_STEP_VALUE13, SX::NML::VC_USER_WAVE_STEP_VALUE14, SX::NML::VC_USER_WAVE_STEP_VALUE15, SX::NML::VC_USER_WAVE_STEP_VALUE16, // 88
    SX::NML::VC_LFO_RANDOM_SPEED_DEPTH, // 92
};
// Uses the normal voice's index order and puts null wherever a drum voice has no such address, for
// example note shift at 6, the portamento group at 30 to 33 and everything from the LFO at 57
// onwards. Unlike the normal table it has addresses at 37 and 38. Removing a null to tidy the list
// would shift the entries after it.
constexpr SysExAddressTable<96> sysExDrumVoiceCommonParam8Table = {
    SX::DRM::VC_VOICE_CATEGORY_1MAIN, SX::DRM::VC_VOICE_CATEGORY_1SUB, SX::DRM::VC_VOICE_CATEGORY_2MAIN, SX::DRM::VC_VOICE_CATEGORY_2SUB, // 0
    SX::DRM::VC_KNOB_FUNCTION_SELECT, SX::DRM::VC_PAN, nullptr, SX::DRM::VC_AEG_ATTACK_TIME, // 4
    SX::DRM::VC_AEG_DECAY_TIME, nullptr, nullptr, nullptr, // 8
    nullptr, nullptr, nullptr, SX::DRM::VC_CUTOFF_FREQUENCY, // 12
    SX::DRM::VC_RESONANCE, SX::DRM::VC_ASSIGNABLE_KNOB_1_VALUE, SX::DRM::VC_ASSIGNABLE_KNOB_2_VALUE, nullptr, // 16
    nullptr, nullptr, nullptr, SX::DRM::VC_VOLUME, // 20
    nullptr, nullptr, nullptr, nullptr, // 24
    SX::DRM::VC_PITCH_BEND_RANGE_UPPER, SX::DRM::VC_PITCH_BEND_RANGE_LOWER, nullptr, nullptr, // 28
    nullptr, nullptr, nullptr, SX::DRM::VC_REVERB_SEND, // 32
    SX::DRM::VC_CHORUS_SEND, SX::DRM::VC_INS_EF_REVERB_SEND_LEVEL, SX::DRM::VC_INS_EF_CHORUS_SEND_LEVEL, SX::DRM::VC_CONTROLLER_SET1_SOURCE, // 36
    SX::DRM::VC_CONTROLLER_SET1_DESTINATION, SX::DRM::VC_CONTROLLER_SET1_DEPTH, SX::DRM::VC_CONTROLLER_SET2_SOURCE, SX::DRM::VC_CONTROLLER_SET2_DESTINATION, // 40
    SX::DRM::VC_CONTROLLER_SET2_DEPTH, SX::DRM::VC_CONTROLLER_SET3_SOURCE, SX::DRM::VC_CONTROLLER_SET3_DESTINATION, SX::DRM::VC_CONTROLLER_SET3_DEPTH, // 44
    SX::DRM::VC_CONTROLLER_SET4_SOURCE, SX::DRM::VC_CONTROLLER_SET4_DESTINATION, SX::DRM::VC_CONTROLLER_SET4_DEPTH, SX::DRM::VC_CONTROLLER_SET5_SOURCE, // 48
    SX::DRM::VC_CONTROLLER_SET5_DESTINATION, SX::DRM::VC_CONTROLLER_SET5_DEPTH, SX::DRM::VC_CONTROLLER_SET6_SOURCE, SX::DRM::VC_CONTROLLER_SET6_DESTINATION, // 52
    SX::DRM::VC_CONTROLLER_SET6_DEPTH, nullptr, nullptr, nullptr, // 56
    nullptr, nullptr, nullptr, nullptr, // 60
    nullptr, nullptr, nullptr, nullptr, // 64
    nullptr, nullptr, nullptr, nullptr, // 68
    nullptr, nullptr, nullptr, nullptr, // 72
    nullptr, nullptr, nullptr, nullptr, // 76
    nullptr, nullptr, nullptr, nullptr, // 80
    nullptr, nullptr, nullptr, nullptr, // 84
    nullptr, nullptr, nullptr, nullptr, // 88
    nullptr, // 92
};
// The zeros cover 19 to 22, which are null in both voice tables. Two bytes go to the six
// controller set destinations, three apart from 40 to 55. An index that is null in only one of the
// voice tables, such as 37 or 57, keeps its normal count. The table ends at 93 entries, without
// the padding of the address tables.
constexpr SysExByteCountTable<93> sysExSpecVoiceCommonParam8Table = byteCounts<93>(
    1, {{19, 0}, {20, 0}, {21, 0}, {22, 0}, {40, 2}, {43, 2}, {46, 2}, {49, 2}, {52, 2}, {55, 2}});

// All 136 indexes have an address, but some share one: the six control box switches at 22 to 27
// and the three LFO box switches at 28 to 30. For those the address names the whole group, and
// telling the members apart needs the index as well.
constexpr SysExAddressTable<136> sysExNormalVoiceElementParam8Table = {
    SX::NML::VE_ELEMENT_ASSIGN, SX::NML::VE_WAVE_SELECT, SX::NML::VE_ELEMENT_GROUP_NUMBER, SX::NML::VE_RCV_NOTE_OFF, // 0
    SX::NML::VE_KEY_ASSIGN, SX::NML::VE_ALTERNATE_GROUP, SX::NML::VE_PAN, SX::NML::VE_RANDOM_PAN_DEPTH, // 4
    SX::NML::VE_ALTERNATE_PAN_DEPTH, SX::NML::VE_SCALING_PAN_DEPTH, SX::NML::VE_SA_MODE, SX::NML::VE_NOTE_LIMIT_LOW, // 8
    SX::NML::VE_NOTE_LIMIT_HIGH, SX::NML::VE_VELOCITY_LIMIT_LOW, SX::NML::VE_VELOCITY_LIMIT_HIGH, SX::NML::VE_VELOCITY_CROSS_FADE, // 12
    SX::NML::VE_KEY_ON_DELAY, SX::NML::VE_KEY_ON_DELAY_TEMPO_SYNC, SX::NML::VE_ELEMENT_REVERB_SEND_LEVEL, SX::NML::VE_ELEMENT_CHORUS_SEND_LEVEL, // 16
    SX::NML::VE_INSERTION_EFFECT_SWITCH, SX::NML::VE_OUTPUT_SELECT, SX::NML::VE_CONTROL_BOX_SW, SX::NML::VE_CONTROL_BOX_SW, // 20
    SX::NML::VE_CONTROL_BOX_SW, SX::NML::VE_CONTROL_BOX_SW, SX::NML::VE_CONTROL_BOX_SW, SX::NML::VE_CONTROL_BOX_SW, // 24
    SX::NML::VE_LFO_BOX_SW, SX::NML::VE_LFO_BOX_SW, SX::NML::VE_LFO_BOX_SW, SX::NML::VE_KEY_ON_DELAY_TEMPO, // 28
    SX::NML::VE_HALF_DAMPER_SWITCH, SX::NML::VE_ELEMENT_LEVEL, SX::NML::VE_LEVEL_VELOCITY_SENSITIVITY, SX::NML::VE_LEVEL_VELOCITY_OFFSET, // 32
    SX::NML::VE_LEVEL_SENS_KEY_CURVE, SX::NML::VE_AEG_ATTACK_TIME, SX::NML::VE_AEG_DECAY1_TIME, SX::NML::VE_AEG_DECAY2_TIME, // 36
    SX::NML::VE_AEG_SUSTAIN_TIME, SX::NML::VE_AEG_RELEASE_TIME, SX::NML::VE_AEG_INIT_LEVEL, SX::NML::VE_AEG_ATTACK_LEVEL, // 40
    SX::NML::VE_AEG_DECAY1_LEVEL, SX::NML::VE_AEG_DECAY2_LEVEL, SX::NML::VE_AEG_TIME_VELOCITY_SEGMENT, SX::NML::VE_AEG_TIME_VELOCITY_SENSITIVITY, // 44
    SX::NML::VE_AEG_TIME_KEY_FOLLOW_SENSITIVITY, SX::NML::VE_AEG_TIME_KEY_FOLLOW_CENTER_NOTE, SX::NML::VE_LEVEL_SCALING_BREAK_POINT_1, SX::NML::VE_LEVEL_SCALING_BREAK_POINT_2, // 48
    SX::NML::VE_LEVEL_SCALING_BREAK_POINT_3, SX::NML::VE_LEVEL_SCALING_BREAK_POINT_4, SX::NML::VE_LEVEL_SCALING_OFFSET_1, SX::NML::VE_LEVEL_SCALING_OFFSET_2, // 52
    SX::NML::VE_LEVEL_SCALING_OFFSET_3, SX::NML::VE_LEVEL_SCALING_OFFSET_4, SX::NML::VE_LEVEL_KEY_FOLLOW_SENSITIVITY, SX::NML::VE_COARSE_TUNE, // 56
    SX::NML::VE_FINE_TUNE, SX::NML::VE_PITCH_VELOCITY_SENSITIVITY, SX::NML::VE_RANDOM_PITCH_DEPTH, SX::NML::VE_PITCH_KEY_FOLLOW_SENSITIVITY, // 60
    SX::NML::VE_PITCH_KEY_FOLLOW_CENTER_NOTE, SX::NML::VE_PITCH_FINE_SCALING_SENSITIVITY, SX::NML::VE_PEG_HOLD_TIME, SX::NML::VE_PEG_ATTACK_TIME, // 64
    SX::NML::VE_PEG_DECAY1_TIME, SX::NML::VE_PEG_DECAY2_TIME, SX::NML::VE_PEG_RELEASE_TIME, SX::NML::VE_PEG_HOLD_LEVEL, // 68
    SX::NML::VE_PEG_ATTACK_LEVEL, SX::NML::VE_PEG_DECAY1_LEVEL, SX::NML::VE_PEG_DECAY2_LEVEL, SX::NML::VE_PEG_RELEASE_LEVEL, // 72
    SX::NML::VE_PEG_DEPTH, SX::NML::VE_PEG_TIME_VELOCITY_SEGMENT, SX::NML::VE_PEG_TIME_VELOCITY_SENSITIVITY, SX::NML::VE_PEG_LEVEL_VELOCITY_SENSITIVITY, // 76
    SX::NML::VE_PEG_LEVEL_SENS_VELOCITY_CURVE, SX::NML::VE_PEG_TIME_KEY_FOLLOW_SENSITIVITY, SX::NML::VE_PEG_TIME_KEY_FOLLOW_CENTER_NOTE, SX::NML::VE_FILTER_TYPE, // 80
    SX::NML::VE_FILTER_CUTOFF_FREQUENCY, SX::NML::VE_FILTER_CUTOFF_VELOCITY_SENSITIVITY, SX::NML::VE_FILTER_RESONANCE_WIDTH_BAND, SX::NML::VE_FILTER_RESONANCE_VELOCITY_SENSITIVITY, // 84
    SX::NML::VE_HPF_CUTOFF_FREQUENCY, SX::NML::VE_DISTANCE, SX::NML::VE_FILTER_GAIN, SX::NML::VE_FEG_HOLD_TIME, // 88
    SX::NML::VE_FEG_ATTACK_TIME, SX::NML::VE_FEG_DECAY1_TIME, SX::NML::VE_FEG_DECAY2_TIME, SX::NML::VE_FEG_RELEASE_TIME, // 92
    SX::NML::VE_FEG_HOLD_LEVEL, SX::NML::VE_FEG_ATTACK_LEVEL, SX::NML::VE_FEG_DECAY1_LEVEL, SX::NML::VE_FEG_DECAY2_LEVEL, // 96
    SX::NML::VE_FEG_RELEASE_LEVEL, SX::NML::VE_FEG_DEPTH, SX::NML::VE_FEG_TIME_VELOCITY_SEGMENT, SX::NML::VE_FEG_TIME_VELOCITY_SENSITIVITY, // 100
    SX::NML::VE_FEG_LEVEL_VELOCITY_SENSITIVITY, SX::NML::VE_FEG_LEVEL_VELOCITY_CURBE, SX::NML::VE_FEG_TIME_KEY_FOLLOW_SENSITIVITY, SX::NML::VE_FEG_TIME_KEY_FOLLOW_CENTER_NOTE, // 104
    SX::NML::VE_FILTER_CUTOFF_SCALING_BREAK_POINT_1, SX::NML::VE_FILTER_CUTOFF_SCALING_BREAK_POINT_2, SX::NML::VE_FILTER_CUTOFF_SCALING_BREAK_POINT_3, SX::NML::VE_FILTER_CUTOFF_SCALING_BREAK_POINT_4, // 108
    SX::NML::VE_FILTER_CUTOFF_SCALING_OFFSET_1, SX::NML::VE_FILTER_CUTOFF_SCALING_OFFSET_2, SX::NML::VE_FILTER_CUTOFF_SCALING_OFFSET_3, SX::NML::VE_FILTER_CUTOFF_SCALING_OFFSET_4, // 112
    SX::NML::VE_FILTER_CUTOFF_KEY_FOLLOW_SENSITIVITY, SX::NML::VE_HPF_CUTOFF_KEY_FOLLOW_SENSITIVITY, SX::NML::VE_EQ_TYPE, SX::NML::VE_EQ_RESONANCE, // 116
    SX::NML::VE_EQ_1_FREQUENCY, SX::NML::VE_EQ_1_GAIN, SX::NML::VE_EQ_2_FREQUENCY, SX::NML::VE_EQ_2_GAIN, // 120
    SX::NML::VE_LFO_WAVE, SX::NML::VE_LFO_KEY_ON_SYNC, SX::NML::VE_LFO_KEY_ON_DELAY_TIME, SX::NML::VE_LFO_SPEED, // 124
    SX::NML::VE_LFO_AMOD_DEPTH, SX::NML::VE_LFO_PMOD_DEPTH, SX::NML::VE_LFO_FMOD_DEPTH, SX::NML::VE_LFO_FADE_IN_TIME, // 128
    SX::NML::VE_COMMON_LFO_PHASE_OFFSET, SX::NML::VE_COMMON_LFO_BOX1_DEPTH_RATIO, SX::NML::VE_COMMON_LFO_BOX2_DEPTH_RATIO, SX::NML::VE_COMMON_LFO_BOX3_DEPTH_RATIO, // 132
};
// Sparse version of the normal element table. Roles that differ in name still line up by index,
// such as the wave type at 1, the receive note off at 3 and the LPF cutoff at 84, next to the
// filter cutoff of the normal table. Long null stretches, for instance 89 to 117, hold the place
// of scaling and envelope parameters so that the EQ still begins at 118.
constexpr SysExAddressTable<136> sysExDrumVoiceElementParam8Table = {
    SX::DRM::VE_ELEMENT_ASSIGN, SX::DRM::VE_WAVE_TYPE, nullptr, SX::DRM::VE_RECEIVE_NOTE_OFF, // 0
    SX::DRM::VE_KEY_ASSIGN_MODE, SX::DRM::VE_ALTERNATE_GROUP, SX::DRM::VE_PAN, SX::DRM::VE_RANDOM_PAN_DEPTH, // 4
    SX::DRM::VE_ALTERNATE_PAN_DEPTH, nullptr, nullptr, nullptr, // 8
    nullptr, nullptr, nullptr, nullptr, // 12
    nullptr, nullptr, SX::DRM::VE_REVERB_SEND_LEVEL, SX::DRM::VE_CHORUS_SEND_LEVEL, // 16
    SX::DRM::VE_INSERTION_EFFECT_SWITCH, SX::DRM::VE_OUTPUT_SELECT, nullptr, nullptr, // 20
    nullptr, nullptr, nullptr, nullptr, // 24
    nullptr, nullptr, nullptr, nullptr, // 28
    nullptr, SX::DRM::VE_ELEMENT_LEVEL, SX::DRM::VE_LEVEL_VELOCITY_SENSITIVITY, nullptr, // 32
    nullptr, SX::DRM::VE_AEG_ATTACK_TIME, SX::DRM::VE_AEG_DECAY1_TIME, SX::DRM::VE_AEG_DECAY2_TIME, // 36
    nullptr, nullptr, nullptr, nullptr, // 40
    SX::DRM::VE_AEG_DECAY1_LEVEL, nullptr, nullptr, nullptr, // 44
    nullptr, nullptr, nullptr, nullptr, // 48
    nullptr, nullptr, nullptr, nullptr, // 52
    nullptr, nullptr, nullptr, SX::DRM::VE_COARSE_TUNE, // 56
    SX::DRM::VE_FINE_TUNE, SX::DRM::VE_PITCH_VELOCITY_SENSITIVITY, nullptr, nullptr, // 60
    nullptr, nullptr, nullptr, nullptr, // 64
    nullptr, nullptr, nullptr, nullptr, // 68
    nullptr, nullptr, nullptr, nullptr, // 72
    nullptr, nullptr, nullptr, nullptr, // 76
    nullptr, nullptr, nullptr, nullptr, // 80
    SX::DRM::VE_LPF_CUTOFF_FREQUENCY, SX::DRM::VE_LPF_CUTOFF_VELOCITY_SENSITIVITY, SX::DRM::VE_LPF_RESONANCE, nullptr, // 84
    SX::DRM::VE_HPF_CUTOFF_FREQUENCY, nullptr, nullptr, nullptr, // 88
    nullptr, nullptr, nullptr, nullptr, // 92
    nullptr, nullptr, nullptr, nullptr, // 96
    nullptr, nullptr, nullptr, nullptr, // 100
    nullptr, nullptr, nullptr, nullptr, // 104
    nullptr, nullptr, nullptr, nullptr, // 108
    nullptr, nullptr, nullptr, nullptr, // 112
    nullptr, nullptr, SX::DRM::VE_EQ_TYPE, SX::DRM::VE_EQ_RESONANCE, // 116
    SX::DRM::VE_EQ_1_FREQUENCY, SX::DRM::VE_EQ_1_GAIN, SX::DRM::VE_EQ_2_FREQUENCY, SX::DRM::VE_EQ_2_GAIN, // 120
    nullptr, nullptr, nullptr, nullptr, // 124
    nullptr, nullptr, nullptr, nullptr, // 128
    nullptr, nullptr, nullptr, nullptr, // 132
};
// Two bytes go to the packed box switches (22 to 30), level scaling offsets (54 to 57), PEG levels
// (71 to 75), filter and HPF cutoff, distance and filter gain (84, 88 to 90), FEG levels (96 to
// 100), cutoff scaling offsets (112 to 115) and the two EQ frequencies (120, 122). Of these, the
// drum table has addresses only at 84, 88, 120 and 122.
constexpr SysExByteCountTable<136> sysExSpecVoiceElementParam8Table = byteCounts<136>(
    1, {{22, 2}, {23, 2}, {24, 2}, {25, 2}, {26, 2}, {27, 2}, {28, 2}, {29, 2}, {30, 2},
        {54, 2}, {55, 2}, {56, 2}, {57, 2}, {71, 2}, {72, 2}, {73, 2}, {74, 2}, {75, 2},
        {84, 2}, {88, 2}, {89, 2}, {90, 2}, {96, 2}, {97, 2}, {98, 2}, {99, 2}, {100, 2},
        {112, 2}, {113, 2}, {114, 2}, {115, 2}, {120, 2}, {122, 2}});

// The wave number is the element's one 16-bit parameter, so it is index 0 of a table of its own
// and not part of the 136-entry index space above.
constexpr SysExAddressTable<1> sysExNormalVoiceElementParam16Table = {SX::NML::VE_WAVE_NUMBER};
constexpr SysExAddressTable<1> sysExDrumVoiceElementParam16Table = {SX::DRM::VE_WAVE_NUMBER};
constexpr SysExByteCountTable<1> sysExSpecVoiceElementParam16Table = {2};

// Note shift and velocity shift take one byte each; the phrase number is separate, in the 16-bit
// table, with two bytes.
constexpr SysExAddressTable<2> sysExNormalVoiceAuditionParam8Table = {SX::NML::VA_NOTE_SHIFT, SX::NML::VA_VELOCITY_SHIFT};
constexpr SysExAddressTable<2> sysExDrumVoiceAuditionParam8Table = {SX::DRM::VA_NOTE_SHIFT, SX::DRM::VA_VELOCITY_SHIFT};
constexpr SysExByteCountTable<2> sysExSpecVoiceAuditionParam8Table = {1, 1};
constexpr SysExAddressTable<1> sysExNormalVoiceAuditionParam16Table = {SX::NML::VA_PHRASE_NUMBER};
constexpr SysExAddressTable<1> sysExDrumVoiceAuditionParam16Table = {SX::DRM::VA_PHRASE_NUMBER};
constexpr SysExByteCountTable<1> sysExSpecVoiceAuditionParam16Table = {2};

constexpr SysExAddressTable<1> sysExNormalVoiceInsParam8Table = {SX::NML::VC_INSERTION_CONNECT_TYPE};
constexpr SysExAddressTable<1> sysExDrumVoiceInsParam8Table = {SX::DRM::VC_INSERTION_CONNECT_TYPE};
constexpr SysExByteCountTable<1> sysExSpecInsParam8Table = {1};
// Voice-mode audio input has no insertion connect address. The one null slot keeps the table the
// same size as the normal and drum voice versions, so index 0 is valid to read and yields null.
constexpr SysExAddressTable<1> sysExVoiceAudioInsParam8Table = {nullptr};

// ---- Additional model ----

constexpr SysExAddressTable<9> sysExAddMultiParam8Table = {
    nullptr, nullptr, nullptr, SX::ADD::MC_SEL_PART, nullptr, nullptr, nullptr, SX::ADD::MC_SOLO_SWITCH, nullptr};
// Part selection at index 3 takes one byte and the solo switch at index 7 takes two, at the
// positions where the address table has its two entries.
constexpr SysExByteCountTable<9> sysExSpecAddMultiParam8Table = {0, 0, 0, 1, 0, 2, 0, 2, 0};
constexpr SysExAddressTable<1> sysExAddMultiPartParam8Table = {SX::ADD::MC_MUTE_SWITCH};
constexpr SysExByteCountTable<1> sysExSpecAddMultiPartParam8Table = {2};
constexpr SysExAddressTable<1> sysExAddAuditionParam8Table = {SX::ADD::AU_SWITCH};
constexpr SysExByteCountTable<1> sysExSpecAddAuditionParam8Table = {1};
// The four indexes share one address and each takes one byte, so the address does not say which
// effect is bypassed. The index has to be carried along by whoever uses this table.
constexpr SysExAddressTable<4> sysExAddFxBypassParam8Table = {
    SX::ADD::FB_SWITCH, SX::ADD::FB_SWITCH, SX::ADD::FB_SWITCH, SX::ADD::FB_SWITCH};
constexpr SysExByteCountTable<4> sysExSpecAddFxBypassParam8Table = {1, 1, 1, 1};
// Both assignable switches also share a single address, but with two bytes each instead of one.
constexpr SysExAddressTable<2> sysExAddAsgnSwParam8Table = {SX::ADD::AF_SWITCH, SX::ADD::AF_SWITCH};
constexpr SysExByteCountTable<2> sysExSpecAddAsgnSwParam8Table = {2, 2};
constexpr SysExAddressTable<1> sysExAddTempoParam8Table = {SX::ADD::TEMPO_INT_EXT};
constexpr SysExByteCountTable<1> sysExSpecAddTempoParam8Table = {1};

// ---- The tables against their model blocks ----

static_assert(sysExSystemParam8Table.size() >= systemParam8SpecSum);
static_assert(sysExSpecSystemParam8Table.size() >= systemParam8SpecSum);
static_assert(sysExSystemQuickSetupParam8Table.size() >= systemQuickSetupParam8SpecSum);
static_assert(sysExSystemMicroTuningParam8Table.size() >= systemMicroTuningParam8SpecSum);
static_assert(sysExSystemSeqSetupParam8Table.size() >= systemSeqParam8SpecSum);
static_assert(sysExVoiceAudioPartParam8Table.size() >= systemAudioInputPartParam8SpecSum);
// The address table has 48 slots and the count table 41, so both are checked. The smaller one sets
// the limit: the model can grow to 41 common parameters before this fails.
static_assert(sysExMultiCommonParam8Table.size() >= multiCommonParam8SpecSum);
static_assert(sysExSpecMultiCommonParam8Table.size() >= multiCommonParam8SpecSum);
static_assert(sysExMultiPartParam8Table.size() == multiPartParam8SpecSum);
static_assert(sysExMultiPartEqParam8Table.size() == multiPartEqParam8SpecSum);
static_assert(sysExMultiPartVoiceTable.size() == multiPartVoiceSpecSum);
static_assert(sysExMultiAudioPartParam8Table.size() == multiAudioInputPartParam8SpecSum);
// Checks the 18-entry count table, not the address tables, whose 24 slots are more than the model
// needs.
static_assert(sysExSpecMasterEqParam8Table.size() == masterEqParam8SpecSum);
static_assert(sysExMultiArpCommonParam8Table.size() == arpeggioCommonParam8SpecSum);
static_assert(sysExMultiArpCommonParam16Table.size() == arpeggioCommonParam16SpecSum);
static_assert(sysExMultiArpPartParam8Table.size() == arpeggioPartParam8SpecSum);
static_assert(sysExMultiArpPartParam16Table.size() == arpeggioPartParam16SpecSum);
static_assert(sysExMultiReverbParam8Table.size() == effectReverbParam8SpecSum);
static_assert(sysExMultiChorusParam8Table.size() == effectChorusParam8SpecSum);
// Ties the literal 5 + 16 of the effect helpers to the model, but only as a sum. A model with one
// more selector and one parameter fewer would still give 21 while every parameter index was off by
// one, so effectTable and effectByteCounts must be adapted by hand in such a case.
static_assert(sysExMultiReverbParam16Table.size() == EffectSelectorSum + EffectParameterSum);
static_assert(sysExNormalVoiceInsLParam16Table.size() == EffectSelectorSum + EffectParameterSumL);
// Padding is allowed for the addresses, while the count table on the next line must match exactly.
// Only the normal voice tables are checked in this group; the drum tables repeat the same literal
// sizes and have to be kept equal by hand.
static_assert(sysExNormalVoiceCommonParam8Table.size() >= voiceCommonParam8SpecSum);
static_assert(sysExSpecVoiceCommonParam8Table.size() == voiceCommonParam8SpecSum);
static_assert(sysExNormalVoiceElementParam8Table.size() == voiceElementParam8SpecSum);
static_assert(sysExNormalVoiceElementParam16Table.size() == voiceElementParam16SpecSum);
static_assert(sysExNormalVoiceAuditionParam8Table.size() == voiceAuditionParam8SpecSum);
static_assert(sysExNormalVoiceAuditionParam16Table.size() == voiceAuditionParam16SpecSum);
static_assert(sysExNormalVoiceInsParam8Table.size() == effectInsertionParam8SpecSum);
// The additional model has its own parameter counts in the ADD namespace. These address tables
// have no padding, so each one must fit its count exactly.
static_assert(sysExAddMultiParam8Table.size() == ADD::multiParam8SpecSum);
static_assert(sysExAddMultiPartParam8Table.size() == ADD::multiPartParam8SpecSum);
static_assert(sysExAddAuditionParam8Table.size() == ADD::auditionParam8SpecSum);
static_assert(sysExAddFxBypassParam8Table.size() == ADD::efBypassParam8SpecSum);
static_assert(sysExAddAsgnSwParam8Table.size() == ADD::asgnSwParam8SpecSum);
static_assert(sysExAddTempoParam8Table.size() == ADD::tempoParam8SpecSum);

} // namespace CMA_tollan
