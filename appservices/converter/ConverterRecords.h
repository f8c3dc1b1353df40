#pragma once
// The sibling instrument's effect blocks as they lie in its content data, and the
// 7-bit pair in which it stores values wider than 7 bits. Every record is bytes
// only, so it can be laid over a source buffer at any offset.
#include "tollan_types.h"

inline constexpr UINT32 NeblaKvEffectParameterBytes = 32; // 16 pairs

struct nebla_kv_reverb_param_t {
    UINT8 typeMsb;
    UINT8 typeLsb;
    UINT8 parameter[NeblaKvEffectParameterBytes];
    UINT8 returnLevel;
    UINT8 pan;
};

struct nebla_kv_chorus_param_t {
    UINT8 typeMsb;
    UINT8 typeLsb;
    UINT8 parameter[NeblaKvEffectParameterBytes];
    UINT8 returnLevel;
    UINT8 pan;
    UINT8 sendToReverb;
};

struct nebla_kv_insertion_param_t {
    UINT8 typeMsb;
    UINT8 typeLsb;
    UINT8 parameter[NeblaKvEffectParameterBytes];
};

struct nebla_kv_master_effect_param_t {
    UINT8 typeMsb;
    UINT8 typeLsb;
    UINT8 parameter[NeblaKvEffectParameterBytes];
    UINT8 onOff;
};

struct nebla_kv_master_eq_param_t {
    UINT8 lowGain;
    UINT8 lowFrequency;
    UINT8 lowQ;
    UINT8 lowShape;
    UINT8 lowMidGain;
    UINT8 lowMidFrequency;
    UINT8 lowMidQ;
    UINT8 lowMidShape;
    UINT8 midGain;
    UINT8 midFrequency;
    UINT8 midQ;
    UINT8 reserved11;
    UINT8 highMidGain;
    UINT8 highMidFrequency;
    UINT8 highMidQ;
    UINT8 reserved15;
    UINT8 highGain;
    UINT8 highFrequency;
    UINT8 highQ;
    UINT8 highShape;
};

static_assert(sizeof(nebla_kv_reverb_param_t) == 36);
static_assert(sizeof(nebla_kv_chorus_param_t) == 37);
static_assert(sizeof(nebla_kv_insertion_param_t) == 34);
static_assert(sizeof(nebla_kv_master_effect_param_t) == 35);
static_assert(sizeof(nebla_kv_master_eq_param_t) == 20);
static_assert(alignof(nebla_kv_reverb_param_t) == 1 && alignof(nebla_kv_chorus_param_t) == 1 &&
              alignof(nebla_kv_insertion_param_t) == 1 && alignof(nebla_kv_master_effect_param_t) == 1 &&
              alignof(nebla_kv_master_eq_param_t) == 1);

namespace ContSrv_tollan {

// hi, lo of 7 bits each: (hi & 0x7F) * 128 + (lo & 0x7F).
constexpr UINT16 neblaPairValue(UINT8 hi, UINT8 lo) {
    return static_cast<UINT16>((hi & 0x7F) * 128 + (lo & 0x7F));
}
constexpr UINT16 neblaPairValue(UINT8 const* pair) { return neblaPairValue(pair[0], pair[1]); }
// An 8-bit destination keeps the low 8 bits (the top bit travels in hi).
constexpr UINT8 neblaPairByte(UINT8 const* pair) { return static_cast<UINT8>(neblaPairValue(pair)); }

} // namespace ContSrv_tollan
