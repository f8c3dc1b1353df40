#pragma once
// The tables of the three wah effects: parameters, programs, the page
// parameters they are bound to, images and panel layout. The family's classes
// are the same for all three; these rows are what tells them apart.
#include "addons/effects/toolkit/ZGeometry.h"
#include "addons/effects/toolkit/ZValueCurve.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "include/tollan_types.h"

#include <array>

// One parameter: name and unit inline, as the effect's descriptors point at them.
struct QrtWahParameterRow {
    SINT32 type;
    float minimum;
    float maximum;
    char name[32];
    char unit[12];
    const ZValueCurve* curve;
    const char* const* valueNames; // list kinds only
    SINT32 page;                   // page parameter 1..16, or 0 for a local parameter
};

inline constexpr SINT32 kQrtWahMaxParameters = 10;

struct QrtWahProgramRow {
    char name[32];
    float values[kQrtWahMaxParameters];
};

struct QrtWahControlRow {
    SINT32 parameter;
    ZRect rect;
};

struct QrtWahLayout {
    std::array<QrtWahControlRow, 5> knobs;
    SINT32 knobCount;
    SINT32 typeParameter;
    QrtWahControlRow slideSwitch;
    ZRect slideHit;
    std::array<ZRect, 2> slidePositions;
    SINT32 bottom;
    SINT32 top;
    ZRect meter;
    // One value display per knob, in the knobs' order.
    std::array<QrtWahControlRow, 5> knobDisplays;
};

struct QrtWahTables {
    const QrtWahParameterRow* parameters;
    SINT32 parameterCount;
    const QrtWahProgramRow* programs;
    SINT32 programCount;
    const char* background; // image 500
    SINT32 midiParameter;
    const QrtWahLayout* layout;
};

extern const QrtWahTables kQrtWahTouchTables;
extern const QrtWahTables kQrtWahAutoTables;
extern const QrtWahTables kQrtWahPedalTables;

// Texts of the wah parameters from the plain value (text holds kValueTextSize bytes).
void qrtWahFormatInteger(float plain, char* text);
void qrtWahFormatResonance(float plain, char* text);
void qrtWahFormatDrive(float plain, char* text);
void qrtWahFormatLevel(float plain, char* text);
void qrtWahFormatAttack(float plain, char* text);
void qrtWahFormatSpeed(float plain, char* text);

inline constexpr SINT32 kQrtWahRateCount = 255;
// The auto wah's rate text of row i (0..254) without its unit.
const char* qrtWahRateText(SINT32 index);

inline constexpr ZValueCurve kQrtWahIntegerCurve{qrtWahFormatInteger, zSteppedToPlain, zSteppedToNormalised};
inline constexpr ZValueCurve kQrtWahResonanceCurve{qrtWahFormatResonance, zSteppedToPlain, zSteppedToNormalised};
inline constexpr ZValueCurve kQrtWahDriveCurve{qrtWahFormatDrive, zSteppedToPlain, zSteppedToNormalised};
inline constexpr ZValueCurve kQrtWahLevelCurve{qrtWahFormatLevel, zSteppedToPlain, zSteppedToNormalised};
inline constexpr ZValueCurve kQrtWahAttackCurve{qrtWahFormatAttack, zSteppedToPlain, zSteppedToNormalised};
inline constexpr ZValueCurve kQrtWahSpeedCurve{qrtWahFormatSpeed, zSteppedToPlain, zSteppedToNormalised};

// Image ids of the wah panels.
enum QrtWahImage : SINT32 {
    kQrtWahKnobImage = 150,
    kQrtWahTypeSwitchImage = 160,
    kQrtWahSliderKnobImage = 170,
    kQrtWahSliderKnobDisabledImage = 171,
    kQrtWahSlideSwitchImage = 180,
    kQrtWahLedImage = 200,
    kQrtWahSliderBackImage = 210,
    kQrtWahBackgroundImage = 500,
};

// The storage's image table of a wah: the family's strips and the effect's background.
std::array<ZImagePair, 9> qrtWahImageTable(const QrtWahTables& tables);
// The storage's index map: effect index to page index (page - 1), -1 when local, ended by -2.
std::array<ZIndexPair, kQrtWahMaxParameters + 1> qrtWahIndexMap(const QrtWahTables& tables);
