#pragma once
// The compressor's tables: its seven list parameters with their texts, its
// program, the page parameters they are bound to and its images.
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "include/tollan_types.h"

inline constexpr SINT32 kQrtComp300ParameterCount = 7;
inline constexpr SINT32 kQrtComp300TextCount = 201;
inline constexpr SINT32 kQrtComp300MeterParameter = 5;
inline constexpr SINT32 kQrtComp300MidiParameter = 6;
// Both meters show the kind of level the meter switch chooses, named as the
// instrument names it: the switch's values, the words its picture is written
// with (images/manifest.json) and the meters' captions are these.
inline constexpr const char* kQrtComp300MeterWords[] = {"Out", "GR"};

// The 201 texts of each curve, followed by a null (value-name lists).
const char* const* qrtComp300LevelTexts();
const char* const* qrtComp300AttackTexts();
const char* const* qrtComp300ReleaseTexts();

// Image ids of the compressor panel.
enum QrtComp300Image : SINT32 {
    kQrtComp300KnobImage = 140,
    kQrtComp300RatioImage = 150,
    kQrtComp300MeterSwitchImage = 160,
    kQrtComp300MeterImage = 170,
    kQrtComp300BackgroundImage = 500,
};

extern const ZIndexPair kQrtComp300IndexMap[];
extern const ZImagePair kQrtComp300Images[];
