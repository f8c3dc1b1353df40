#pragma once
// The tables of the two phasers: parameters, program, images, panel layout and
// the stage-and-mode table that enables the Color controls. The family's
// classes are the same for both; these rows are what tells them apart.
#include "addons/effects/toolkit/ZGeometry.h"
#include "addons/effects/toolkit/ZValueCurve.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "include/tollan_types.h"

#include <array>

inline constexpr SINT32 kQrtPhaserMaxParameters = 8;
inline constexpr SINT32 kQrtPhaserRateCount = 253;
inline constexpr SINT32 kQrtPhaserStage = 4;
inline constexpr SINT32 kQrtPhaserMode = 5;
inline constexpr SINT32 kQrtPhaserColor = 6;
inline constexpr SINT32 kQrtPhaserMaxStages = 6;
inline constexpr SINT32 kQrtPhaserMaxModes = 3;

// The rate text of row p (clamped to 0..252) without its unit.
const char* qrtPhaserRateText(SINT32 p);
// Texts of the phaser parameters (text holds kValueTextSize bytes).
void qrtPhaserFormatSpeed(float plain, char* text);
void qrtPhaserFormatInteger(float plain, char* text);

inline constexpr ZValueCurve kQrtPhaserSpeedCurve{qrtPhaserFormatSpeed, zSteppedToPlain,
                                                  zSteppedToNormalised};
inline constexpr ZValueCurve kQrtPhaserIntegerCurve{qrtPhaserFormatInteger, zSteppedToPlain,
                                                    zSteppedToNormalised};

struct QrtPhaserControlRow {
    SINT32 parameter;
    ZRect rect;
};

struct QrtPhaserTables {
    const char* name;
    SINT32 parameterCount;
    const char* const* stages; // null-terminated
    SINT32 stageCount;
    const char* const* modes; // null-terminated
    SINT32 modeCount;
    float defaults[kQrtPhaserMaxParameters];
    const char* modeSwitchImage; // 170
    const char* colorBackImage;  // 180
    const char* background;      // 500
    // Dials and value fields, in layout order.
    const QrtPhaserControlRow* dials;
    const QrtPhaserControlRow* fields;
    SINT32 dialCount;
    SINT32 stageArcEnd;
    ZRect modeRect;
    ZRect modeKnob;
    ZRect modeActive;
    ZRect modeDraw;
    const ZRect* modePositions;
    // Enable state of the Color controls per stage row and mode column.
    bool colorEnabled[kQrtPhaserMaxStages][kQrtPhaserMaxModes];
};

extern const QrtPhaserTables kQrtPhaserStereoTables;
extern const QrtPhaserTables kQrtPhaserMonoTables;

// The Color enable state of a stage and mode step, each clamped to its table.
bool qrtPhaserColorEnabled(const QrtPhaserTables& tables, SINT32 stage, SINT32 mode);

enum QrtPhaserImage : SINT32 {
    kQrtPhaserDialImage = 150,
    kQrtPhaserDialDisabledImage = 151,
    kQrtPhaserStageImage = 160,
    kQrtPhaserModeImage = 170,
    kQrtPhaserColorBackImage = 180,
    kQrtPhaserBackgroundImage = 500,
};

std::array<ZImagePair, 7> qrtPhaserImageTable(const QrtPhaserTables& tables);
std::array<ZIndexPair, kQrtPhaserMaxParameters + 1> qrtPhaserIndexMap(const QrtPhaserTables& tables);
