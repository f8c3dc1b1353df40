#pragma once
// The parameter functions behind EffectConverter::convertParameters. They work on
// a parameter block (16 pairs, 32 bytes) and a template list that
// setup_EffectParamConvtollan installed beforehand on the same thread. Each
// thread has its own installed pair, so one conversion per thread at a time.
#include "tollan_types.h"

#include <span>
#include <vector>

// One row of the effect-type table: source type, new type, method.
struct ConvEffTypeRow_tollan {
    UINT16 sourceMsb;
    UINT16 sourceLsb;
    UINT16 newMsb;
    UINT16 newLsb;
    UINT16 method;
};

// The first row in table order with the source type, or null.
constexpr ConvEffTypeRow_tollan const* findConvEffTypeRow_tollan(std::span<ConvEffTypeRow_tollan const> rows,
                                                                 UINT16 sourceMsb, UINT16 sourceLsb) {
    for (auto const& row : rows) {
        if (row.sourceMsb == sourceMsb && row.sourceLsb == sourceLsb) {
            return &row;
        }
    }
    return nullptr;
}

// Parameter n (1-16) of the installed block; 0 for n outside 1-16 or no block.
SINT16 GetEffectParamValue_tollan(int, int, int n);
// Stores v as parameter n; nothing for n outside 1-16 or no block.
void SetEffectParamValue_tollan(int, int, int n, SINT16 v);
// Stores template n as parameter n; nothing when the list does not reach n.
void CopyEffectParamTemplateNo1_tollan(int, int, int n);

// Sibling EQ frequency index (0-60) to this instrument's (0-136); 0 outside 0-60.
SINT16 ConvertParam_EQ_Freq_tollan(SINT16 v);
// Sibling EQ gain (64 = 0 dB) to this instrument's (180 = 0 dB); clamped to 16 bits.
SINT16 ConvertParam_EQ_Gain_tollan(SINT16 v);
// Sibling EQ Q (tenths) to the index of this instrument's Q table (0-60).
SINT16 ConvertParam_EQ_Q_tollan(SINT16 v);

void ConvEffectParam_Chorus_tollan(int, int);
void ConvEffectParam_Pitch2_Chorus_tollan(int, int);
void ConvEffectParam_Band3Eq_tollan(int, int);
void ConvEffectParam_Band2Eq_tollan(int, int);
void ConvEffectParam_CompDist1_tollan(int, int);
void ConvEffectParam_CompDist2_tollan(int, int);
void ConvEffectParam_CompDistDelay1_tollan(int, int);
void ConvEffectParam_CompDistDelay2_tollan(int, int);

// Block helpers, index 0-15 (out of range reads 0 and writes nothing).
SINT16 getPrmValuetollan(UINT8 const* block, int index);
void setPrmValuetollan(UINT8* block, int index, SINT16 value);
// All 16 parameters from the list, as far as the list reaches.
void setPrmValueListtollan(UINT8* block, std::vector<unsigned short> const& list);
// Installs block and list for the functions above on the calling thread; null,
// null uninstalls.
void setup_EffectParamConvtollan(UINT8* block, std::vector<unsigned short> const* list);
