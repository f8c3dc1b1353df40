// The three wahs' rows.
#include "addons/effects/page/QrtControllerNames.h"
#include "addons/effects/toolkit/ZParameterStorage.h"
#include "addons/effects/wah/QrtWahTables.h"

namespace {

// Null ends each list. The names before it must match the row's range: four types go with 0..3.
const char* const kQrtWahDirections[] = {"up", "down", nullptr};
const char* const kQrtWahTypes[] = {"Hi", "Mid", "Low", "Bass", nullptr};
const char* const kQrtWahWaves[] = {"Sin", "Trp", nullptr};
// Lists take their range from their names; the curve only has to exist.
const ZValueCurve* const kQrtWahListCurve = &kStandardValueCurves[kCurveSteppedInteger];

// A row's position is the effect's parameter index, which the programs and the layout below use,
// so moving a row means changing both. The last column is the page parameter counted from 1:
// Attack is index 8 here and goes to page parameter 11, index 10 in the map. Midi has 0 and stays
// local.
const QrtWahParameterRow kQrtWahTouchParameters[] = {
    {kParameterContinuous, 0, 127, "Sens", "", &kQrtWahIntegerCurve, nullptr, 1},
    {kParameterContinuous, 0, 127, "Bottom", "", &kQrtWahIntegerCurve, nullptr, 2},
    {kParameterContinuous, 0, 127, "Top", "", &kQrtWahIntegerCurve, nullptr, 3},
    {kParameterContinuous, 40, 88, "Reso.", "", &kQrtWahResonanceCurve, nullptr, 4},
    {kParameterList, 0, 1, "Direction", "", kQrtWahListCurve, kQrtWahDirections, 5},
    {kParameterList, 0, 3, "Type", "", kQrtWahListCurve, kQrtWahTypes, 6},
    {kParameterContinuous, 0, 80, "Over Drive", "", &kQrtWahDriveCurve, nullptr, 7},
    {kParameterContinuous, 24, 84, "Output", "", &kQrtWahLevelCurve, nullptr, 8},
    {kParameterContinuous, 59, 69, "Attack", "", &kQrtWahAttackCurve, nullptr, 11},
    {kParameterList, 0, 127, "Midi", "", kQrtWahListCurve, nullptr, 0},
};

// Speed's range of 0..254 picks one of the 255 rate texts. There is no Attack row, so Midi moves
// up to index 8.
const QrtWahParameterRow kQrtWahAutoParameters[] = {
    {kParameterContinuous, 0, 254, "Speed", "Hz", &kQrtWahSpeedCurve, nullptr, 1},
    {kParameterContinuous, 0, 127, "Bottom", "", &kQrtWahIntegerCurve, nullptr, 2},
    {kParameterContinuous, 0, 127, "Top", "", &kQrtWahIntegerCurve, nullptr, 3},
    {kParameterContinuous, 40, 88, "Reso.", "", &kQrtWahResonanceCurve, nullptr, 4},
    {kParameterList, 0, 1, "LFO Wave", "", kQrtWahListCurve, kQrtWahWaves, 5},
    {kParameterList, 0, 3, "Type", "", kQrtWahListCurve, kQrtWahTypes, 6},
    {kParameterContinuous, 0, 80, "Over Drive", "", &kQrtWahDriveCurve, nullptr, 7},
    {kParameterContinuous, 24, 84, "Output", "", &kQrtWahLevelCurve, nullptr, 8},
    {kParameterList, 0, 127, "Midi", "", kQrtWahListCurve, nullptr, 0},
};

// Without a first row for Sens or Speed, the indices from Bottom to Output are one lower than in
// the touch table: Reso. is 2 here and 3 there.
const QrtWahParameterRow kQrtWahPedalParameters[] = {
    {kParameterContinuous, 0, 127, "Bottom", "", &kQrtWahIntegerCurve, nullptr, 2},
    {kParameterContinuous, 0, 127, "Top", "", &kQrtWahIntegerCurve, nullptr, 3},
    {kParameterContinuous, 40, 88, "Reso.", "", &kQrtWahResonanceCurve, nullptr, 4},
    {kParameterList, 0, 1, "Direction", "", kQrtWahListCurve, kQrtWahDirections, 5},
    {kParameterList, 0, 3, "Type", "", kQrtWahListCurve, kQrtWahTypes, 6},
    {kParameterContinuous, 0, 80, "Over Drive", "", &kQrtWahDriveCurve, nullptr, 7},
    {kParameterContinuous, 24, 84, "Output", "", &kQrtWahLevelCurve, nullptr, 8},
    {kParameterList, 0, 127, "Midi", "", kQrtWahListCurve, nullptr, 0},
};

// Plain values in the order of the parameter rows. "Bright" reads Sens 61, Bottom 0, Top 127,
// Reso. 64, Direction up, Type Hi, Over Drive 2, Output 64, Attack 64 and entry 4 of the
// controller names.
const QrtWahProgramRow kQrtWahTouchPrograms[] = {
    {"Bright", {61, 0, 127, 64, 0, 0, 2, 64, 64, 4}},
    {"Mild", {52, 0, 127, 64, 0, 1, 2, 64, 64, 4}},
    {"Overdrive", {61, 0, 127, 64, 0, 0, 11, 68, 64, 4}},
};

// Nine values each; the tenth array element stays 0 and has no parameter. "Wide" is rate row 63
// with wave Sin and type Low.
const QrtWahProgramRow kQrtWahAutoPrograms[] = {
    {"Bright", {145, 0, 127, 64, 1, 0, 1, 64, 4}},
    {"Mild", {126, 0, 127, 64, 1, 1, 1, 64, 4}},
    {"Wide", {63, 0, 127, 64, 0, 2, 1, 64, 4}},
    {"Overdrive", {137, 0, 127, 64, 1, 0, 11, 68, 4}},
};

// Eight values, starting with Bottom, so the last two elements stay 0.
const QrtWahProgramRow kQrtWahPedalPrograms[] = {
    {"Bright", {0, 127, 64, 0, 0, 1, 64, 4}},
    {"Mild", {0, 127, 64, 0, 1, 1, 64, 4}},
    {"Overdrive", {0, 127, 64, 0, 0, 11, 68, 4}},
};

// The two positions are the left (-15..-2) and right (29..56) ends of the hit area. The stretch
// between them belongs to neither.
constexpr ZRect kQrtWahDirectionHit{-15, -2, 56, 12};
constexpr std::array<ZRect, 2> kQrtWahDirectionPositions{{{-15, -2, -2, 12}, {29, -2, 56, 12}}};

// The fields are filled by position. The knobs are Sens, Attack, Over Drive, Output and Reso. by
// parameter index, then come the knob count and the Type index 5. Each display starts 13 pixels
// left of its knob and 1 below it: knob 35..57 has display 22..71.
const QrtWahLayout kQrtWahTouchLayout{
    {{{0, {35, 63, 57, 85}}, {8, {87, 63, 109, 85}}, {6, {139, 63, 161, 85}}, {7, {191, 63, 213, 85}},
      {3, {191, 112, 213, 134}}}},
    5,
    5,
    {4, {41, 32, 67, 42}},
    kQrtWahDirectionHit,
    kQrtWahDirectionPositions,
    1,
    2,
    {60, 64, 69, 73},
    {{{0, {22, 86, 71, 97}}, {8, {74, 86, 123, 97}}, {6, {126, 86, 175, 97}}, {7, {178, 86, 227, 97}},
      {3, {178, 135, 227, 146}}}},
};

// Four knobs are given, so the fifth array entry stays zeroed and the count of 4 marks where the
// valid ones end. The slide switch drives LFO Wave and has its own hit area.
const QrtWahLayout kQrtWahAutoLayout{
    {{{0, {61, 63, 83, 85}}, {6, {113, 63, 135, 85}}, {7, {165, 63, 187, 85}}, {3, {191, 112, 213, 134}}}},
    4,
    5,
    {4, {49, 32, 75, 42}},
    {-23, -2, 50, 12},
    {{{-23, -2, -2, 12}, {28, -2, 50, 12}}},
    1,
    2,
    {86, 64, 95, 73},
    {{{0, {48, 86, 97, 97}}, {6, {100, 86, 149, 97}}, {7, {152, 86, 201, 97}}, {3, {178, 135, 227, 146}}}},
};

// The indices follow the pedal's shorter table: Bottom and Top are 0 and 1, Direction is 3 and
// Type 4.
const QrtWahLayout kQrtWahPedalLayout{
    {{{5, {139, 63, 161, 85}}, {6, {191, 63, 213, 85}}, {2, {191, 112, 213, 134}}}},
    3,
    4,
    {3, {49, 77, 75, 87}},
    kQrtWahDirectionHit,
    kQrtWahDirectionPositions,
    0,
    1,
    {58, 48, 67, 57},
    {{{5, {126, 86, 175, 97}}, {6, {178, 86, 227, 97}}, {2, {178, 135, 227, 146}}}},
};

// The tables below repeat these counts as plain numbers. The asserts stop the build when a row is
// added or removed without a change here.
static_assert(std::size(kQrtWahTouchParameters) == 10 && std::size(kQrtWahTouchPrograms) == 3);
static_assert(std::size(kQrtWahAutoParameters) == 9 && std::size(kQrtWahAutoPrograms) == 4);
static_assert(std::size(kQrtWahPedalParameters) == 8 && std::size(kQrtWahPedalPrograms) == 3);

} // namespace

// The number after the background path is the index of the Midi row, the last one in each table: 9
// of 10 rows here, then 8 of 9 and 7 of 8.
const QrtWahTables kQrtWahTouchTables{kQrtWahTouchParameters, 10, kQrtWahTouchPrograms, 3,
                                     ":/img/qwah_bak_tch.png", 9, &kQrtWahTouchLayout};
const QrtWahTables kQrtWahAutoTables{kQrtWahAutoParameters, 9, kQrtWahAutoPrograms, 4,
                                    ":/img/qwah_bak_ato.png", 8, &kQrtWahAutoLayout};
const QrtWahTables kQrtWahPedalTables{kQrtWahPedalParameters, 8, kQrtWahPedalPrograms, 3,
                                     ":/img/qwah_bak_pdl.png", 7, &kQrtWahPedalLayout};
