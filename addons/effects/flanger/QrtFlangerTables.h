#pragma once
// The flanger's tables: its seven parameters' texts, its program, the page
// parameters they are bound to and its images.
#include "addons/effects/toolkit/ZValueCurve.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "include/tollan_types.h"

inline constexpr SINT32 kQrtFlangerParameterCount = 7;
inline constexpr SINT32 kQrtFlangerRateCount = 236;
inline constexpr SINT32 kQrtFlangerType = 4;
inline constexpr SINT32 kQrtFlangerMix = 6;

// The rate text of row p (clamped to 0..235) without its unit.
const char* qrtFlangerRateText(SINT32 p);
void qrtFlangerFormatSpeed(float plain, char* text);
void qrtFlangerFormatInteger(float plain, char* text);

inline constexpr ZValueCurve kQrtFlangerSpeedCurve{qrtFlangerFormatSpeed, zSteppedToPlain,
                                                   zSteppedToNormalised};
inline constexpr ZValueCurve kQrtFlangerIntegerCurve{qrtFlangerFormatInteger, zSteppedToPlain,
                                                     zSteppedToNormalised};

enum QrtFlangerImage : SINT32 {
    kQrtFlangerDialImage = 150,
    kQrtFlangerTypeImage = 160,
    kQrtFlangerMixBackImage = 170,
    kQrtFlangerBackgroundImage = 500,
};

extern const float kQrtFlangerInit1[kQrtFlangerParameterCount];
extern const ZIndexPair kQrtFlangerIndexMap[];
extern const ZImagePair kQrtFlangerImages[];
