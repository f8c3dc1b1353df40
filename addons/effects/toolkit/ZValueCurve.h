#pragma once
// Value curves: how a parameter's normalised value 0..1 becomes the instrument's
// plain value, back, and display text. The effect tables point at the standard
// triples by their place in kStandardValueCurves, so that order never changes.
#include "tollan_types.h"

// Size of every text buffer a formatter writes (255 characters and a terminator).
inline constexpr SINT32 kValueTextSize = 256;

using ZFormatterFunc = void (*)(float plain, char* text);
using ZToPlainFunc = float (*)(float normalised, float minimum, float maximum);
using ZToNormalisedFunc = float (*)(float plain, float minimum, float maximum);

struct ZValueCurve {
    ZFormatterFunc formatter;
    ZToPlainFunc toPlain;
    ZToNormalisedFunc toNormalised;
};

// Curve shapes.
float zLinearToPlain(float n, float minimum, float maximum);
float zLinearToNormalised(float x, float minimum, float maximum);
float zSteppedToPlain(float n, float minimum, float maximum);
float zSteppedToNormalised(float x, float minimum, float maximum);
float zLogToPlain(float n, float minimum, float maximum);
float zLogToNormalised(float x, float minimum, float maximum);
float zPow065ToPlain(float n, float minimum, float maximum);
float zPow065ToNormalised(float x, float minimum, float maximum);
float zPow1164ToPlain(float n, float minimum, float maximum);
float zPow1164ToNormalised(float x, float minimum, float maximum);
// 0.1 .. 10 over 0..1; minimum and maximum are ignored.
float zDecadeToPlain(float n, float minimum, float maximum);
float zDecadeToNormalised(float x, float minimum, float maximum);

// Formatters; text must hold kValueTextSize bytes.
void zFormatInteger(float x, char* text);             // "%d"
void zFormatInteger3(float x, char* text);            // "%03d"
void zFormatIntegerWidth2(float x, char* text);       // "%2d"
void zFormatFixed10_3(float x, char* text);           // "%10.3f"
void zFormatFixed10_2(float x, char* text);           // "%10.2f"
void zFormatFixed6_2(float x, char* text);            // "%6.2f"
void zFormatFixed5_2(float x, char* text);            // "%5.2f"
void zFormatFixed5_1(float x, char* text);            // "%5.1f"
void zFormatFixed5_2Times10(float x, char* text);     // "%5.2f" of 10x
void zFormatFixed5_2Times9Plus1(float x, char* text); // "%5.2f" of 9x + 1
void zFormatLevelMarker(float x, char* text);         // "[]" at exactly -54, else "%10.3f"

// Places of the standard triples in kStandardValueCurves.
enum ZStandardCurve : SINT32 {
    kCurvePower1164 = 0,
    kCurvePower065 = 1,
    kCurveLevelMarker = 2,
    kCurveDecade = 3,
    kCurveLinearNineXPlusOne = 4,
    kCurveLinearTenX = 5,
    kCurveLog10_2 = 6,
    kCurveLog6_2 = 7,
    kCurveLog5_2 = 8,
    kCurveLog10_3 = 9,
    kCurveSteppedWidth2 = 10,
    kCurveStepped3Digits = 11,
    kCurveSteppedInteger = 12,
    kCurveLinear5_1 = 13,
    kCurveLinear5_2 = 14,
    kCurveLinear6_2 = 15,
    kCurveLinear10_2 = 16,
    kCurveLinear10_3 = 17,
    kStandardCurveCount = 18,
};

inline constexpr ZValueCurve kStandardValueCurves[] = {
    {zFormatFixed5_2, zPow1164ToPlain, zPow1164ToNormalised},
    {zFormatFixed5_2, zPow065ToPlain, zPow065ToNormalised},
    {zFormatLevelMarker, zLinearToPlain, zLinearToNormalised},
    {zFormatFixed5_2, zDecadeToPlain, zDecadeToNormalised},
    {zFormatFixed5_2Times9Plus1, zLinearToPlain, zLinearToNormalised},
    {zFormatFixed5_2Times10, zLinearToPlain, zLinearToNormalised},
    {zFormatFixed10_2, zLogToPlain, zLogToNormalised},
    {zFormatFixed6_2, zLogToPlain, zLogToNormalised},
    {zFormatFixed5_2, zLogToPlain, zLogToNormalised},
    {zFormatFixed10_3, zLogToPlain, zLogToNormalised},
    {zFormatIntegerWidth2, zSteppedToPlain, zSteppedToNormalised},
    {zFormatInteger3, zSteppedToPlain, zSteppedToNormalised},
    {zFormatInteger, zSteppedToPlain, zSteppedToNormalised},
    {zFormatFixed5_1, zLinearToPlain, zLinearToNormalised},
    {zFormatFixed5_2, zLinearToPlain, zLinearToNormalised},
    {zFormatFixed6_2, zLinearToPlain, zLinearToNormalised},
    {zFormatFixed10_2, zLinearToPlain, zLinearToNormalised},
    {zFormatFixed10_3, zLinearToPlain, zLinearToNormalised},
};
static_assert(sizeof(kStandardValueCurves) / sizeof(kStandardValueCurves[0]) == kStandardCurveCount);
