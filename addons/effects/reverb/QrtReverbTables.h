#pragma once
// The tables of the two reverbs: value texts, the decay model's tables and
// presets, the parameters and programs, and what tells the hall from the room.
#include "addons/effects/toolkit/ZValueCurve.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "include/tollan_types.h"

#include <array>

inline constexpr SINT32 kQrtReverbParameterCount = 10;
inline constexpr SINT32 kQrtReverbGraphSelect = 9;
inline constexpr SINT32 kQrtReverbFrequencyCount = 61;
inline constexpr SINT32 kQrtReverbDelayCount = 128;
inline constexpr SINT32 kQrtReverbTimeCount = 70;
inline constexpr SINT32 kQrtReverbHighRatioCount = 11;

// Value texts, right-aligned to their widths as the instrument stores them.
const char* qrtReverbFrequencyText(SINT32 step); // width 5, steps clamped to 0..60
const char* qrtReverbDelayText(SINT32 step);     // width 5, steps clamped to 0..127
const char* qrtReverbHallTimeText(SINT32 step);  // width 4, steps clamped to 0..69
const char* qrtReverbRoomTimeText(SINT32 step);

// Model tables: milliseconds, hertz and seconds per step (steps clamped).
float qrtReverbDelayMs(SINT32 step);
float qrtReverbFrequencyHz(SINT32 step);
float qrtReverbHighRatioHz(SINT32 step);
float qrtReverbTimeSeconds(SINT32 step);

// Formatters of the effect's own texts (text holds kValueTextSize bytes).
void qrtReverbFormatHallTime(float plain, char* text);
void qrtReverbFormatRoomTime(float plain, char* text);
void qrtReverbFormatDelay(float plain, char* text);
void qrtReverbFormatFrequency(float plain, char* text);
void qrtReverbFormatInteger(float plain, char* text);
void qrtReverbFormatRatio(float plain, char* text);

// One segment of an envelope preset: amplitude and rate per sample.
struct QrtReverbSegment {
    SINT32 amplitude;
    float rate;
};

struct QrtReverbPreset {
    SINT32 earlySamples;
    float earlySlope;
    const QrtReverbSegment* segments;
    SINT32 segmentCount;
    SINT32 referenceRoomSize;
    SINT32 referenceTimeStep;
    SINT32 referenceDecay;
};

// Type 0 (hall) and 1 (room); other types read as 0.
const QrtReverbPreset& qrtReverbPreset(SINT32 type);

// Image ids of the reverb panels.
enum QrtReverbImage : SINT32 {
    kQrtReverbFontImage = 130,
    kQrtReverbTitleImage = 150,
    kQrtReverbDotImage = 160,
    kQrtReverbSliderKnobImage = 170,
    kQrtReverbLabelImage = 180,
    kQrtReverbBackgroundImage = 500,
};

struct QrtReverbTables;
std::array<ZImagePair, 7> qrtReverbImageTable(const QrtReverbTables& tables);
extern const ZIndexPair kQrtReverbIndexMap[];

inline constexpr ZValueCurve kQrtReverbHallTimeCurve{qrtReverbFormatHallTime, zSteppedToPlain,
                                                     zSteppedToNormalised};
inline constexpr ZValueCurve kQrtReverbRoomTimeCurve{qrtReverbFormatRoomTime, zSteppedToPlain,
                                                     zSteppedToNormalised};
inline constexpr ZValueCurve kQrtReverbDelayCurve{qrtReverbFormatDelay, zSteppedToPlain,
                                                  zSteppedToNormalised};
inline constexpr ZValueCurve kQrtReverbFrequencyCurve{qrtReverbFormatFrequency, zSteppedToPlain,
                                                      zSteppedToNormalised};
inline constexpr ZValueCurve kQrtReverbIntegerCurve{qrtReverbFormatInteger, zSteppedToPlain,
                                                    zSteppedToNormalised};
inline constexpr ZValueCurve kQrtReverbRatioCurve{qrtReverbFormatRatio, zSteppedToPlain,
                                                  zSteppedToNormalised};

// The steps the decay model is made from.
struct QrtReverbSettings {
    SINT32 type;
    SINT32 reverbTime;
    SINT32 initialDelay;
    SINT32 diffusion;
    SINT32 roomSize;
    SINT32 decay;
    SINT32 hpf;
    SINT32 lpf;
    SINT32 highRatio;
    SINT32 lowRatio;
};

struct QrtReverbTables {
    const char* name;             // add-on name
    const char* titlePlate;       // image 150
    const ZValueCurve* timeCurve; // parameter 0
    SINT32 envelopeType;
    float defaults[kQrtReverbParameterCount];
    QrtReverbSettings graph; // the graph's construction settings
    SINT32 defaultLabel;     // 1009 or 1010
};

extern const QrtReverbTables kQrtReverbHallTables;
extern const QrtReverbTables kQrtReverbRoomTables;
