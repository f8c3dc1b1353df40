/*
 * Holds the constant data that tells the stereo phaser from the mono one, and small functions that
 * read it. The label, dial, field and position arrays are gathered by address into two table
 * objects, which the page and panel take by reference. The helpers turn a table into an index map
 * and an image list for the storage, format values as text, and answer whether the Color controls
 * are enabled.
 */
#include "addons/effects/phaser/QrtPhaserTables.h"

#include <algorithm>
#include <cstdio>

namespace {

// The index is the speed step, from 0 for 0.100 to 252 for 10.00. A missing string would leave a
// null pointer at the end, since the constant fixes the array size.
const char* const kRates[kQrtPhaserRateCount] = {
    "0.100", "0.103", "0.105", "0.108", "0.110", "0.113", "0.116", "0.118", "0.121", "0.124", "0.126",
    "0.129", "0.131", "0.134", "0.137", "0.139", "0.142", "0.145", "0.147", "0.150", "0.152", "0.155",
    "0.158", "0.160", "0.163", "0.166", "0.168", "0.171", "0.173", "0.179", "0.181", "0.184", "0.187",
    "0.192", "0.195", "0.200", "0.202", "0.205", "0.210", "0.213", "0.218", "0.221", "0.226", "0.229",
    "0.234", "0.237", "0.242", "0.247", "0.250", "0.255", "0.260", "0.265", "0.271", "0.276", "0.281",
    "0.287", "0.289", "0.294", "0.300", "0.308", "0.310", "0.318", "0.323", "0.329", "0.334", "0.342",
    "0.347", "0.357", "0.363", "0.368", "0.373", "0.379", "0.389", "0.394", "0.400", "0.410", "0.415",
    "0.426", "0.431", "0.442", "0.447", "0.457", "0.463", "0.473", "0.478", "0.489", "0.499", "0.510",
    "0.515", "0.526", "0.536", "0.547", "0.557", "0.568", "0.578", "0.589", "0.599", "0.610", "0.620",
    "0.631", "0.641", "0.652", "0.668", "0.683", "0.694", "0.704", "0.715", "0.725", "0.747", "0.758",
    "0.768", "0.789", "0.799", "0.810", "0.831", "0.841", "0.862", "0.873", "0.894", "0.904", "0.925",
    "0.936", "0.957", "0.967", "0.988", "1.000", "1.030", "1.051", "1.062", "1.083", "1.104", "1.125",
    "1.146", "1.167", "1.188", "1.209", "1.230", "1.251", "1.272", "1.304", "1.325", "1.346", "1.367",
    "1.410", "1.430", "1.451", "1.472", "1.493", "1.535", "1.556", "1.577", "1.619", "1.640", "1.682",
    "1.703", "1.724", "1.767", "1.808", "1.829", "1.872", "1.893", "1.935", "1.977", "2.000", "2.040",
    "2.082", "2.124", "2.145", "2.187", "2.229", "2.271", "2.313", "2.355", "2.397", "2.439", "2.503",
    "2.544", "2.587", "2.629", "2.671", "2.734", "2.776", "2.860", "2.902", "2.944", "2.986", "3.028",
    "3.070", "3.154", "3.196", "3.280", "3.323", "3.365", "3.449", "3.491", "3.575", "3.659", "3.701",
    "3.785", "3.827", "3.911", "3.995", "4.080", "4.122", "4.206", "4.290", "4.374", "4.458", "4.500",
    "4.584", "4.668", "4.752", "4.837", "4.921", "5.047", "5.131", "5.215", "5.299", "5.383", "5.551",
    "5.636", "5.720", "5.804", "5.888", "6.056", "6.140", "6.224", "6.393", "6.477", "6.561", "6.729",
    "6.813", "6.981", "7.066", "7.234", "7.318", "7.486", "7.654", "7.774", "7.907", "8.075", "8.159",
    "8.327", "8.496", "8.664", "8.832", "9.000", "9.168", "9.337", "9.505", "9.673", "9.841", "10.00",
};

// A label's place is its step, so stage step 2 reads 8. The closing null is not part of the stage
// and mode counts in the tables.
const char* const kStereoStages[] = {"4", "6", "8", "10", nullptr};
const char* const kMonoStages[] = {"4", "6", "8", "10", "12", "16", nullptr};
const char* const kStereoModes[] = {"1", "2", nullptr};
const char* const kMonoModes[] = {"1", "2", "3", nullptr};

// Each row pairs a parameter number with its rectangle. Numbers 4 and 5 are missing because Stage
// and Mode are switches with a layout of their own. The rectangles are 24 by 24, for example 69 to
// 93.
const QrtPhaserControlRow kStereoDials[] = {{0, {69, 33, 93, 57}},    {1, {119, 33, 143, 57}},
                                            {2, {169, 33, 193, 57}},  {3, {219, 33, 243, 57}},
                                            {7, {169, 89, 193, 113}}, {6, {219, 89, 243, 113}}};
const QrtPhaserControlRow kMonoDials[] = {{0, {69, 33, 93, 57}},
                                          {1, {119, 33, 143, 57}},
                                          {2, {169, 33, 193, 57}},
                                          {3, {219, 33, 243, 57}},
                                          {6, {219, 89, 243, 113}}};
// Keep as many rows here as in the dials: dialCount is taken from the dial array alone, and the
// panel uses it to walk both.
const QrtPhaserControlRow kStereoFields[] = {{0, {57, 60, 106, 71}},    {1, {116, 60, 146, 71}},
                                             {2, {166, 60, 196, 71}},   {3, {216, 60, 246, 71}},
                                             {7, {166, 116, 196, 127}}, {6, {216, 116, 246, 127}}};
const QrtPhaserControlRow kMonoFields[] = {{0, {57, 60, 106, 71}},
                                           {1, {116, 60, 146, 71}},
                                           {2, {166, 60, 196, 71}},
                                           {3, {216, 60, 246, 71}},
                                           {6, {216, 116, 246, 127}}};
const ZRect kStereoModePositions[] = {{-1, -8, 4, -1}, {18, -8, 25, -1}};
const ZRect kMonoModePositions[] = {{-1, -8, 4, -1}, {12, -8, 19, -1}, {25, -8, 34, -1}};

} // namespace

const char* qrtPhaserRateText(SINT32 p) {
    return kRates[std::clamp(p, SINT32(0), kQrtPhaserRateCount - 1)];
}

void qrtPhaserFormatSpeed(float plain, char* text) {
    // The fraction is dropped, not rounded: 125.9 reads row 125 and gives 1.000Hz, 126 gives
    // 1.030Hz.
    std::snprintf(text, kValueTextSize, "%sHz", qrtPhaserRateText(SINT32(plain)));
}

void qrtPhaserFormatInteger(float plain, char* text) {
    std::snprintf(text, kValueTextSize, "%3d", SINT32(plain));
}

// Values follow the member order of the struct. The last block has a row per stage and a column
// per mode: Color is enabled at 6 and 8 stages in mode 2 and at 10 stages in mode 1. The two stage
// rows left out are filled with false.
const QrtPhaserTables kQrtPhaserStereoTables{
    "QRT_Phaser_Stereo",
    8,
    kStereoStages,
    4,
    kStereoModes,
    2,
    {126, 63, 63, 63, 0, 0, 63, 63},
    ":/img/phas_ssw_st.png",
    ":/img/phas_bak_col_st.png",
    ":/img/phas_bak_st.png",
    kStereoDials,
    kStereoFields,
    SINT32(std::size(kStereoDials)),
    120,
    {119, 99, 143, 109},
    {0, 0, 12, 10},
    {-3, -8, 27, 13},
    {0, 0, 27, 13},
    kStereoModePositions,
    {{false, false, false}, {false, true, false}, {false, true, false}, {true, false, false}}};

// Seven parameters are used, so the eighth default is only filler. Color is enabled at 6, 12 and
// 16 stages in mode 2, at 8 stages in modes 2 and 3, and at 10 stages in modes 1 and 3.
const QrtPhaserTables kQrtPhaserMonoTables{"QRT_Phaser_Mono",
                                           7,
                                           kMonoStages,
                                           6,
                                           kMonoModes,
                                           3,
                                           {126, 63, 63, 63, 0, 0, 63, 0},
                                           ":/img/phas_ssw_mo.png",
                                           ":/img/phas_bak_col_mo.png",
                                           ":/img/phas_bak_mo.png",
                                           kMonoDials,
                                           kMonoFields,
                                           SINT32(std::size(kMonoDials)),
                                           180,
                                           {115, 99, 147, 109},
                                           {0, 0, 10, 10},
                                           {-3, -8, 35, 13},
                                           {0, 0, 35, 13},
                                           kMonoModePositions,
                                           {{false, false, false},
                                            {false, true, false},
                                            {false, true, true},
                                            {true, false, true},
                                            {false, true, false},
                                            {false, true, false}}};

bool qrtPhaserColorEnabled(const QrtPhaserTables& tables, SINT32 stage, SINT32 mode) {
    // The table's own counts set the limits, not the array size: stereo stage step 5 becomes 3, so
    // with mode step 0 the answer is true.
    const SINT32 s = std::clamp(stage, SINT32(0), tables.stageCount - 1);
    const SINT32 m = std::clamp(mode, SINT32(0), tables.modeCount - 1);
    return tables.colorEnabled[s][m];
}

// Mode switch, Color back and background differ per phaser; the other images are shared. The pair
// with a null name closes the list, as the caller passes on a bare pointer without a length.
std::array<ZImagePair, 7> qrtPhaserImageTable(const QrtPhaserTables& tables) {
    return {{{kQrtPhaserDialImage, ":/img/comn_knb_1.png"},
             {kQrtPhaserDialDisabledImage, ":/img/comn_knb_dis.png"},
             {kQrtPhaserStageImage, ":/img/comn_lsw_1.png"},
             {kQrtPhaserModeImage, tables.modeSwitchImage},
             {kQrtPhaserColorBackImage, tables.colorBackImage},
             {kQrtPhaserBackgroundImage, tables.background},
             {0, nullptr}}};
}

// Maps each parameter to itself, then closes the map at the first unused place: entry 8 for
// stereo, 7 for mono. The extra array element makes room for the marker when all eight are used.
std::array<ZIndexPair, kQrtPhaserMaxParameters + 1> qrtPhaserIndexMap(const QrtPhaserTables& tables) {
    std::array<ZIndexPair, kQrtPhaserMaxParameters + 1> map{};
    SINT32 i = 0;
    for (; i < tables.parameterCount; ++i)
        map[std::size_t(i)] = {i, i};
    map[std::size_t(i)] = {ZVornParameterStorage::kIndexMapEnd, 0};
    return map;
}
