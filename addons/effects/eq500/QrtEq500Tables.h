#pragma once
// The EQ's tables: its fourteen parameters' texts, its program, the page
// parameters they are bound to, its images and its panel layout.
#include "addons/effects/toolkit/ZGeometry.h"
#include "addons/effects/toolkit/ZValueCurve.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "include/tollan_types.h"

inline constexpr SINT32 kQrtEq500ParameterCount = 14;
inline constexpr SINT32 kQrtEq500FrequencyCount = 137;
inline constexpr SINT32 kQrtEq500QCount = 61;

// Frequency text of a step (clamped to 0..136), five characters, no unit.
const char* qrtEq500FrequencyText(SINT32 step);
// The 61 Q names followed by a null.
const char* const* qrtEq500QNames();

void qrtEq500FormatGain(float plain, char* text);
void qrtEq500FormatFrequency(float plain, char* text);

inline constexpr ZValueCurve kQrtEq500GainCurve{qrtEq500FormatGain, zSteppedToPlain, zSteppedToNormalised};
inline constexpr ZValueCurve kQrtEq500FrequencyCurve{qrtEq500FormatFrequency, zSteppedToPlain,
                                                     zSteppedToNormalised};

enum QrtEq500Image : SINT32 {
    kQrtEq500QImage = 150,
    kQrtEq500FrequencyImage = 160,
    kQrtEq500GainImage = 170,
    kQrtEq500OutputImage = 200,
    kQrtEq500BackgroundImage = 500,
};

inline constexpr SINT32 kQrtEq500OutputParameter = 13;

struct QrtEq500DialRow {
    SINT32 parameter;
    SINT32 strip;
    ZRect rect;
};

extern const QrtEq500DialRow kQrtEq500Dials[kQrtEq500ParameterCount];
// Top-left of each parameter's value field, by parameter.
extern const ZPoint kQrtEq500FieldCorners[kQrtEq500ParameterCount];
extern const float kQrtEq500Init1[kQrtEq500ParameterCount];
extern const ZIndexPair kQrtEq500IndexMap[];
extern const ZImagePair kQrtEq500Images[];
