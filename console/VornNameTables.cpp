/*
 * Holds the editor's fixed names and the tables that tie them to instrument numbers, and answers
 * lookups by bank, category, phrase, controller value or effect parameter. In most tables the
 * position of an entry is its number, so order matters as much as the text. Compile-time checks
 * compare table sizes, bank selects, the phrase total and the effect type ranges, and the lookups
 * rely on them when they index without further tests. The tables are constant and the lookups keep
 * no state, so calls need no order. A number without an entry gives null or false, except where a
 * placeholder or the unchanged input is returned.
 */
#include "console/VornNameTables.h"

#include "instrument/model/BankSelect.h"

#include <algorithm>
#include <array>
#include <span>

namespace Vorn_Names {
namespace {

// ---- voice banks -------------------------------------------------------------------------------------

constexpr VoiceBankRow kNamesVoiceBanks[] = {
    {"PR1", "Normal Preset 1", 63, 0, 0, false}, {"PR2", "Normal Preset 2", 63, 1, 0, false},
    {"PR3", "Normal Preset 3", 63, 2, 0, false}, {"PR4", "Normal Preset 4", 63, 3, 0, false},
    {"PR5", "Normal Preset 5", 63, 4, 0, false}, {"PR6", "Normal Preset 6", 63, 5, 0, false},
    {"PR7", "Normal Preset 7", 63, 6, 0, false}, {"PR8", "Normal Preset 8", 63, 7, 0, false},
    {"US1", "Normal User 1", 63, 8, 0, true},    {"US2", "Normal User 2", 63, 9, 0, true},
    {"US3", "Normal User 3", 63, 10, 0, true},   {"GM", "Normal GM", 0, 0, 0, false},
    {"GD", "Drum GM", 127, 0, 1, false},         {"PD", "Drum Preset", 63, 32, 1, false},
    {"UD", "Drum User", 63, 40, 1, true},        {"MV", "Mixing", 63, 60, 0, true},
};
// The lookups test a bank against kVoiceBankSum and then index this table, so a missing row would
// be read past the end.
static_assert(std::size(kNamesVoiceBanks) == kVoiceBankSum);

// The editor's banks are the instrument's, in the same order.
constexpr bool namesBanksMatchInstrument() {
    // The sizes are compared first because the loop indexes both tables with one counter.
    if (CMA_tollan::voiceBankSelTable.size() != kVoiceBankSum) return false;
    for (std::size_t b = 0; b < kVoiceBankSum; ++b)
        if (CMA_tollan::voiceBankSelTable[b].msb != kNamesVoiceBanks[b].msb ||
            CMA_tollan::voiceBankSelTable[b].lsb != kNamesVoiceBanks[b].lsb)
            return false;
    // Just msb and lsb are compared. The short and long names and the remaining columns have no
    // counterpart in this check, so a wrong name or flag passes it.
    return true;
}
// Adding or moving a bank on one side alone stops the build here, instead of showing one bank's
// name for another bank's voices.
static_assert(namesBanksMatchInstrument());

// ---- fixed name lists --------------------------------------------------------------------------------

constexpr const char* kNamesMultiBanks[] = {"Preset 1", "Preset 2", "Preset 3"};
// The positions match the bank that waveBankNumber returns: 0 for a preset wave, 1 for a user
// wave.
constexpr const char* kNamesWaveBanks[] = {"Preset", "User Wave"};
constexpr const char* kNamesArpeggioBanks[] = {"Preset", "User"};
// The position is the category number, and it is shared by the short names and the rows of
// subcategories below. Category 12 is "Drum / Percussion" here, "Dr" in the short list and the row
// starting with "Drums". Moving an entry means moving it in all three; the checks notice a
// different length but not a different order.
constexpr const char* kNamesVoiceCategories[] = {"Acoustic Piano",
                                                 "Keyboard",
                                                 "Organ",
                                                 "Guitar",
                                                 "Bass",
                                                 "Strings",
                                                 "Brass",
                                                 "Sax / Woodwind",
                                                 "Synth Lead",
                                                 "SynthPad/Choir",
                                                 "Synth Comp",
                                                 "Chromatic Percussion",
                                                 "Drum / Percussion",
                                                 "Sound Effect",
                                                 "Musical Effect",
                                                 "Ethnic",
                                                 "No Assign"};
static_assert(std::size(kNamesVoiceCategories) == 17);
// Category 16, "No Assign", has an empty short name. listName then returns a pointer to "", not
// null, so a caller can tell it from a number outside the list.
constexpr const char* kNamesVoiceCategoryShort[] = {"Pn", "Kb", "Or", "Gt", "Bs", "St", "Br", "SW", "Ld",
                                                    "Pd", "Sc", "Cp", "Dr", "Se", "Me", "Et", ""};
static_assert(std::size(kNamesVoiceCategoryShort) == std::size(kNamesVoiceCategories));
// Wave categories have a numbering of their own with "--" at 0, so a voice category number must
// not be used here: 5 is "Or" in this list and strings among the voice categories.
constexpr const char* kNamesWaveCategories[] = {"--", "Ap", "Ep", "Kb", "Cp", "Or", "Gt", "Ba", "St",
                                                "Br", "Rd", "Pi", "Vo", "Wv", "Me", "Se", "Pc", "Dr"};
static_assert(std::size(kNamesWaveCategories) == 18);
// Here the unassigned entry comes last, at 17, while the wave and phrase lists put theirs first,
// at 0.
constexpr const char* kNamesArpeggioCategories[] = {"ApKb",  "Organ", "GtPl",  "GtMG",  "Bass", "BaMG",
                                                    "Strng", "Brass", "RdPp",  "Lead",  "PdMe", "CPrc",
                                                    "DrPc",  "Seq",   "Chord", "Hybrd", "Cntr", "NoAsg"};
static_assert(std::size(kNamesArpeggioCategories) == 18);
constexpr const char* kNamesArpeggioSubCategories[] = {"Rock", "R&B",   "Elect", "Jazz",  "World", "Genrl",
                                                       "Comb", "Zone",  "Z.Pad", "Filtr", "Exprs", "Pan",
                                                       "Mod",  "Pbend", "Asign", "NoAsg"};
static_assert(std::size(kNamesArpeggioSubCategories) == 16);
// The category numbers of the phrase groups further down index this list. Its order is that
// numbering and not the alphabet: "Cd" stands last, at 23, because the chord phrases are group 23.
constexpr const char* kNamesPhraseCategories[] = {"--", "Ap", "Ba", "Br", "Co", "Cp", "Dr", "Ep",
                                                  "Gt", "Kb", "Ld", "Me", "Or", "Pc", "Pd", "Ph",
                                                  "Pk", "Rd", "Rp", "Sc", "Se", "St", "Ww", "Cd"};
static_assert(std::size(kNamesPhraseCategories) == 24);

// The spans point at constant tables that live as long as the program, so returning them by value
// is cheap and they stay valid.
std::span<const char* const> namesList(NameList list) {
    switch (list) {
    case NameList::MultiBank:
        return kNamesMultiBanks;
    case NameList::WaveBank:
        return kNamesWaveBanks;
    case NameList::ArpeggioBank:
        return kNamesArpeggioBanks;
    case NameList::VoiceCategory:
        return kNamesVoiceCategories;
    case NameList::VoiceCategoryShort:
        return kNamesVoiceCategoryShort;
    case NameList::WaveCategory:
        return kNamesWaveCategories;
    case NameList::ArpeggioCategory:
        return kNamesArpeggioCategories;
    case NameList::ArpeggioSubCategory:
        return kNamesArpeggioSubCategories;
    case NameList::PhraseCategory:
        return kNamesPhraseCategories;
    }
    // Reached for a value that is none of the enumerators, for example one cast from an integer.
    // The empty span makes listSize answer 0 and listName answer null for every number.
    return {};
}

// One row per voice category, subcategories 0 to 5; an empty position is "".
constexpr std::size_t kNamesSubCategoriesPerCategory = 6;
// "No Assign" is not at a fixed position: it is usually 5, but 4 for categories 4 and 12, which
// have one subcategory fewer, and 0 for category 16. The unused places hold "" so that every place
// in the table is a valid string rather than a null pointer.
constexpr const char* kNamesVoiceSubCategories[][kNamesSubCategoriesPerCategory] = {
    {"Acoustic", "Layer", "Modern", "Vintage", "Arpeggio", "No Assign"},
    {"Electric Piano", "FM Piano", "Clavi", "Synth", "Arpeggio", "No Assign"},
    {"Tone Wheel", "Combo", "Pipe", "Synth", "Arpeggio", "No Assign"},
    {"Acoustic", "Electric Clean", "Electric Distortion", "Synth", "Arpeggio", "No Assign"},
    {"Acoustic", "Electric", "Synth", "Arpeggio", "No Assign", ""},
    {"Solo", "Ensemble", "Pizzicato", "Synth", "Arpeggio", "No Assign"},
    {"Solo", "Brass Ensemble", "Orchestra", "Synth", "Arpeggio", "No Assign"},
    {"Saxophone", "Flute", "Woodwind", "Reed / Pipe", "Arpeggio", "No Assign"},
    {"Analog", "Digital", "Hip Hop", "Dance", "Arpeggio", "No Assign"},
    {"Analog", "Warm", "Bright", "Choir", "Arpeggio", "No Assign"},
    {"Analog", "Digital", "Fade", "Hook", "Arpeggio", "No Assign"},
    {"Mallet Percussion", "Bell", "Synth Bell", "Pitched Drum", "Arpeggio", "No Assign"},
    {"Drums", "Percussion", "Synth", "Arpeggio", "No Assign", ""},
    {"Moving", "Ambient", "Nature", "Sci-Fi", "Arpeggio", "No Assign"},
    {"Moving", "Ambient", "Sweep", "Hit", "Arpeggio", "No Assign"},
    {"Bowed", "Plucked", "Struck", "Blown", "Arpeggio", "No Assign"},
    {"No Assign", "", "", "", "", ""},
};
// voiceSubCategoryName tests the category against the size of the category list and then indexes
// this table, so the two must have the same length.
static_assert(std::size(kNamesVoiceSubCategories) == std::size(kNamesVoiceCategories));

// ---- audition phrases --------------------------------------------------------------------------------

// A run of phrases of one category, in phrase-number order; each name is shown
// behind its category number.
struct NamesPhraseGroup {
    // Position in kNamesPhraseCategories, also printed as two digits in front of the phrase name.
    // 0 is not allowed, as it stands for "--".
    UINT32 category;
    // The phrase number is not stored anywhere; it follows from the lengths of the groups before
    // and the position in this one. Inserting or removing a name therefore renumbers every later
    // phrase.
    std::span<const char* const> names;
};

// Phrases 1 to 10. The following lists continue the count without a gap, so the next one starts at
// 11.
constexpr const char* kNamesPhrases01[] = {"Balld1", "Balld2", "Balld3", "Clasic", "Houze",
                                           "House",  "Hntonk", "Jazz1",  "Jazz2",  "Rock1"};
constexpr const char* kNamesPhrases02[] = {
    "Acoust", "Analog", "BoomBx", "Brief", "Dark", "Frtles", "Gnarl", "OlHse",  "R'n'B",  "Rock1",
    "Rock2",  "Seq1",   "Seq2",   "Seq3",  "Seq4", "Seq5",   "Slap",  "Smooth", "Techno", "Termin"};
constexpr const char* kNamesPhrases03[] = {"FnFr1", "FnFr2", "FnFr3",  "Horn",   "Sect", "SftEns",
                                           "Synth", "Tbone", "Trmpet", "Trpmte", "Tuba", "Tutti"};
constexpr const char* kNamesPhrases04[] = {"AhDnce", "BassLd", "Holidy", "JapnAp", "MGulAp",
                                           "MinArp", "PingPg", "Rabbit", "ShprAp", "Sorted",
                                           "SpcRun", "TitnAp", "VceCui", "VinArp", "WscrAp"};
constexpr const char* kNamesPhrases05[] = {"Steel1"};
// Phrases 59 to 97, the longest of the groups. Names such as "Rock1" or "House" return in other
// groups, and the category number in front keeps them apart in the display.
constexpr const char* kNamesPhrases06[] = {
    "16bt1",  "16bt2",  "AfroAp", "Agogo",  "Bossa",  "Brush",  "D'n'B1", "D'n'B2", "D'n'B3", "Dub",
    "DubKit", "Esnare", "EthnAp", "Funk1",  "Funk2",  "Hhop1",  "Hhop2",  "Hhop3",  "Hhop4",  "Hhop5",
    "House",  "Jazz1",  "Jazz2",  "Latin1", "Latin2", "Latin3", "Orch",   "Percus", "R'n'B1", "R'n'B2",
    "R'n'B3", "Rock1",  "Rock2",  "Rock3",  "Rock4",  "Snares", "Techno", "Toms",   "TribAp"};
constexpr const char* kNamesPhrases07[] = {"Acid",   "Ballad", "County", "KWbal1", "KWbal2", "Dyna",
                                           "IcePno", "epPad",  "Rhodes", "Wurly1", "Wurly2"};
// Phrases 109 to 140. "ChsAp2" comes before "ChsAp1" because the order gives the numbers: they are
// phrases 112 and 113, and sorting the list would swap them.
constexpr const char* kNamesPhrases08[] = {
    "12strg", "Banjo",  "BassLd", "ChsAp2", "ChsAp1", "ChStrt", "Clean",  "FlkApg",
    "FnkApg", "FunkAp", "Grung1", "Grung2", "Grung3", "Jazz1",  "Jazz2",  "Latin",
    "Lead1",  "Lead2",  "Lead3",  "Lead4",  "Mute1",  "Mute2",  "Nylapg", "RckaBl",
    "Sitar",  "Spank",  "Spansh", "StrApg", "Strum",  "TexMex", "Thug",   "WahWah"};
constexpr const char* kNamesPhrases09[] = {"Clav1", "Clav2", "Clav3", "Comp"};
constexpr const char* kNamesPhrases10[] = {"Lead1", "Lead2", "Lead3", "Lead4", "Lead5", "Lead6", "Lead7"};
constexpr const char* kNamesPhrases11[] = {"Champ1", "D or A", "EtnlAp", "SiamAp"};
constexpr const char* kNamesPhrases12[] = {"Barock", "Bird",  "Bossa1", "Church", "Circus", "Funk",
                                           "Gospl1", "House", "Jazz1",  "Jazz2",  "Ohpipe", "Pipe",
                                           "Rock1",  "Rock2", "Shufle", "Tango"};
constexpr const char* kNamesPhrases13[] = {"BaliAp", "Celest", "Dulcim", "Glock",  "Harpsi", "IndApg",
                                           "Kalmba", "Koto",   "Mbox1",  "Mbox2",  "Marmb1", "Marmb2",
                                           "Shami1", "Tbell1", "Tbell2", "TripAp", "Vibe",   "Xylo"};
constexpr const char* kNamesPhrases14[] = {"Bronx",  "Chord1", "Chord2", "Chord3", "Ethnic", "FstAk1",
                                           "FstAk2", "FstAk3", "Glass1", "Glass2", "Glass3", "NewAge",
                                           "PrcVox", "Slow1",  "Slow2",  "Slow3",  "Swell1", "Swell2",
                                           "Vox1",   "Vox2",   "withMW"};
constexpr const char* kNamesPhrases15[] = {"Seq1", "Seq2", "Seq3", "Seq4",  "Seq5",  "Seq6",
                                           "Seq7", "Seq8", "Seq9", "Seq10", "Seq11", "Seq12"};
constexpr const char* kNamesPhrases16[] = {"Harp"};
constexpr const char* kNamesPhrases17[] = {"AltSax", "BarSax", "Clarin", "Harp1",
                                           "Harp2",  "SaxEns", "SprSax"};
constexpr const char* kNamesPhrases18[] = {"Shanai"};
constexpr const char* kNamesPhrases19[] = {"Poly1", "Poly2", "Poly3", "Poly4"};
constexpr const char* kNamesPhrases20[] = {"Amoeba", "Choper", "Frets", "Goa",  "Gunsht",
                                           "Phone",  "Racer",  "S'n'H", "Tweet"};
constexpr const char* kNamesPhrases21[] = {"BckGnd", "BigEn1", "BigEn2", "Bigfst", "BigStr", "BrsStr",
                                           "Cbass1", "Cbass2", "Cello",  "Fiddle", "Pizz",   "Quart1",
                                           "Quart2", "Sitar",  "Viola",  "Violn1", "Violn2"};
constexpr const char* kNamesPhrases22[] = {"BagPip", "Bottle", "Ensble", "Flute1", "Flute2",
                                           "Flute3", "Shaka1", "Shaka2", "Whstle"};
// Phrases 271 to 285, the last group. These are single notes and chords, listed under "Cd".
constexpr const char* kNamesPhrases23[] = {"1 note", "maj", "maj6",  "maj7", "maj9", "min", "min7", "7",
                                           "7+9",    "7-9", "79+11", "11",   "13",   "dim", "sus4"};
// The rows have to stay in phrase order, since phraseName adds up the lengths from the top. The
// category is written out and not taken from the row's position, so a category could be split over
// two rows if the phrase numbers ever called for it.
constexpr NamesPhraseGroup kNamesPhraseGroups[] = {
    {1, kNamesPhrases01},  {2, kNamesPhrases02},  {3, kNamesPhrases03},  {4, kNamesPhrases04},
    {5, kNamesPhrases05},  {6, kNamesPhrases06},  {7, kNamesPhrases07},  {8, kNamesPhrases08},
    {9, kNamesPhrases09},  {10, kNamesPhrases10}, {11, kNamesPhrases11}, {12, kNamesPhrases12},
    {13, kNamesPhrases13}, {14, kNamesPhrases14}, {15, kNamesPhrases15}, {16, kNamesPhrases16},
    {17, kNamesPhrases17}, {18, kNamesPhrases18}, {19, kNamesPhrases19}, {20, kNamesPhrases20},
    {21, kNamesPhrases21}, {22, kNamesPhrases22}, {23, kNamesPhrases23},
};

// Adds the group lengths, 10 + 20 + 12 and so on up to 285. The check against kPhraseSum finds a
// dropped or doubled name, but not two names that were swapped or a row out of place.
constexpr std::size_t namesPhraseCount() {
    std::size_t count = 0;
    for (const NamesPhraseGroup& group : kNamesPhraseGroups)
        count += group.names.size();
    return count;
}
static_assert(namesPhraseCount() == kPhraseSum);

// Keeps each group's category inside the category list, and off entry 0. Rows are not compared
// with one another, so repeated or unordered categories pass.
constexpr bool namesPhraseCategoriesValid() {
    for (const NamesPhraseGroup& group : kNamesPhraseGroups)
        if (group.category == 0 || group.category >= std::size(kNamesPhraseCategories)) return false;
    return true;
}
static_assert(namesPhraseCategoriesValid());

// ---- controller sources ------------------------------------------------------------------------------

constexpr ControllerSourceRow kNamesControllerSources[] = {
    {3, "FootCtrl", 20},  // kFc1ControlNumber
    {4, "FootSw", 16},    // kFsAssign
    {5, "Ribbon", 15},    // kRbControlNumber
    {6, "Breath", 19},    // kBcControlNumber
    {7, "Assign1", 17},   // kAssign1ControlNumber
    {8, "Assign2", 18},   // kAssign2ControlNumber
    {9, "FootCtrl2", 21}, // kFc2ControlNumber
    {10, "A.Func 1", 22}, // kAssignableSwitch1Assign
    {11, "A.Func 2", 23}, // kAssignableSwitch2Assign
};

// ---- insertion effects -------------------------------------------------------------------------------

struct NamesInsertionName {
    // The parameter number as the instrument counts it, starting at 1; a list holds just the
    // parameters that have a name, so it cannot be used as an index into the list.
    UINT8 parameter; // 1 to 16
    // Read as Latin-1 when it is turned into a QString.
    const char* name;
};

// Types first to last share the names; a type without a name has none.
struct NamesInsertionType {
    // Both ends belong to the range, so a row for a single type has the same number in first and
    // last.
    UINT8 first;
    UINT8 last;
    // May be empty, as for type 0. The parameters of such a type are still answered, with a
    // placeholder.
    std::span<const NamesInsertionName> names;
};

// A space at the end of a name is the instrument's own.
constexpr NamesInsertionName kNamesInsertion01[] = {
    {4, "HPF Cutoff"}, {5, "LPF Cutoff"}, {10, "Dry/Wet "}, {13, "ER/Rev"}, {15, "FB Level"}};
// The number in a list's name is the first type that uses it; there is no 02 or 03 because types 1
// to 3 share list 01. Gaps in the parameter numbers are meant to show: type 4 has no entry for
// parameter 4, which is then displayed as "--- (prm 4)".
constexpr NamesInsertionName kNamesInsertion04[] = {{3, "FB Level"},   {5, "FB Hi Damp"}, {10, "Dry/Wet"},
                                                    {13, "EQ LoFreq"}, {14, "EQ LoGain"}, {15, "EQ HiFreq"},
                                                    {16, "EQ HiGain"}};
// The same entries as list 04, yet each type refers to its own list. A name changed for type 4
// does not change for type 5 unless it is edited here too. The same holds for lists 06 and 07.
constexpr NamesInsertionName kNamesInsertion05[] = {{3, "FB Level"},   {5, "FB Hi Damp"}, {10, "Dry/Wet"},
                                                    {13, "EQ LoFreq"}, {14, "EQ LoGain"}, {15, "EQ HiFreq"},
                                                    {16, "EQ HiGain"}};
constexpr NamesInsertionName kNamesInsertion06[] = {{2, "FB Level"},   {3, "FB Hi Damp"}, {10, "Dry/Wet"},
                                                    {13, "EQ LoFreq"}, {14, "EQ LoGain"}, {15, "EQ HiFreq"},
                                                    {16, "EQ HiGain"}};
constexpr NamesInsertionName kNamesInsertion07[] = {{2, "FB Level"},   {3, "FB Hi Damp"}, {10, "Dry/Wet"},
                                                    {13, "EQ LoFreq"}, {14, "EQ LoGain"}, {15, "EQ HiFreq"},
                                                    {16, "EQ HiGain"}};
// The low and high equaliser sits at parameters 6 to 9 here, while the types just before have it
// at 13 to 16. A name's parameter number can thus not be carried over from one type to another.
constexpr NamesInsertionName kNamesInsertion08[] = {
    {1, "Time"},      {2, "Rate"},      {3, "FB Level"},  {4, "FB Hi Damp"}, {6, "EQ LoFreq"},
    {7, "EQ LoGain"}, {8, "EQ HiFreq"}, {9, "EQ HiGain"}, {10, "Dry/Wet"},   {11, "Ctrl Type"}};
constexpr NamesInsertionName kNamesInsertion09[] = {{5, "FB Level"},   {6, "FB Hi Damp"}, {10, "Dry/Wet"},
                                                    {13, "EQ LoFreq"}, {14, "EQ LoGain"}, {15, "EQ HiFreq"},
                                                    {16, "EQ HiGain"}};
// "Level C" at 6 moves "FB Hi Damp" to 7; in lists 09 and 11 on either side it is at 6.
constexpr NamesInsertionName kNamesInsertion10[] = {{5, "FB Level"},   {6, "Level C"},    {7, "FB Hi Damp"},
                                                    {10, "Dry/Wet"},   {13, "EQ LoFreq"}, {14, "EQ LoGain"},
                                                    {15, "EQ HiFreq"}, {16, "EQ HiGain"}};
constexpr NamesInsertionName kNamesInsertion11[] = {{5, "FB Level"},   {6, "FB Hi Damp"}, {10, "Dry/Wet"},
                                                    {13, "EQ LoFreq"}, {14, "EQ LoGain"}, {15, "EQ HiFreq"},
                                                    {16, "EQ HiGain"}};
constexpr NamesInsertionName kNamesInsertion12[] = {
    {1, "LFO Speed"},   {3, "PM Depth"},    {4, "FB Level"},    {6, "EQ LoFreq"},
    {7, "EQ LoGain"},   {8, "EQ HiFreq"},   {9, "EQ HiGain"},   {10, "Dry/Wet"},
    {11, "EQ MidFreq"}, {12, "EQ MidGain"}, {13, "EQ MidWidth"}};
// Differs from list 12 by the additional "AM Depth" at 2, a parameter that shows the placeholder
// for type 12.
constexpr NamesInsertionName kNamesInsertion13[] = {
    {1, "LFO Speed"}, {2, "AM Depth"},    {3, "PM Depth"},    {4, "FB Level"},
    {6, "EQ LoFreq"}, {7, "EQ LoGain"},   {8, "EQ HiFreq"},   {9, "EQ HiGain"},
    {10, "Dry/Wet"},  {11, "EQ MidFreq"}, {12, "EQ MidGain"}, {13, "EQ MidWidth"}};
constexpr NamesInsertionName kNamesInsertion14[] = {
    {1, "LFO Speed"},   {2, "LFO Depth"},   {3, "FB Level"},    {6, "EQ LoFreq"},
    {7, "EQ LoGain"},   {8, "EQ HiFreq"},   {9, "EQ HiGain"},   {10, "Dry/Wet"},
    {11, "EQ MidFreq"}, {12, "EQ MidGain"}, {13, "EQ MidWidth"}};
constexpr NamesInsertionName kNamesInsertion15[] = {
    {1, "LFO Speed"}, {2, "LFO Depth"}, {6, "EQ LoFreq"},   {7, "EQ LoGain"},   {8, "EQ HiFreq"},
    {9, "EQ HiGain"}, {10, "Dry/Wet"},  {11, "EQ MidFreq"}, {12, "EQ MidGain"}, {13, "EQ MidWidth"}};
constexpr NamesInsertionName kNamesInsertion16[] = {
    {10, "Dry/Wet"}, {11, "EQ LoFreq"}, {12, "EQ LoGain"}, {13, "EQ HiFreq"}, {14, "EQ HiGain"}};
constexpr NamesInsertionName kNamesInsertion17[] = {{1, "Speed"},    {2, "Manual"}, {3, "Depth"},
                                                    {4, "Feedback"}, {6, "Spread"}, {7, "Mix"}};
constexpr NamesInsertionName kNamesInsertion18[] = {
    {1, "LFO Speed"},    {2, "LFO Depth"},   {5, "FB Level"}, {6, "EQ LoFreq"},   {7, "EQ LoGain"},
    {8, "EQ HiFreq"},    {9, "EQ HiGain"},   {10, "Dry/Wet"}, {11, "EQ MidFreq"}, {12, "EQ MidGain"},
    {13, "EQ MidWidth"}, {15, "FB Hi Damp"}, {16, "Analog"}};
constexpr NamesInsertionName kNamesInsertion19[] = {
    {1, "LFO Speed"},   {2, "LFO Depth"},   {3, "FB Level"},    {6, "EQ LoFreq"},
    {7, "EQ LoGain"},   {8, "EQ HiFreq"},   {9, "EQ HiGain"},   {10, "Dry/Wet"},
    {11, "EQ MidFreq"}, {12, "EQ MidGain"}, {13, "EQ MidWidth"}};
constexpr NamesInsertionName kNamesInsertion20[] = {{1, "Sensitivity"}, {3, "FB Level"},   {4, "Atk Time"},
                                                    {5, "Rel Time"},    {8, "Dyna Thrsh"}, {9, "Dyna Level"},
                                                    {10, "Dry/Wet"},    {13, "EQ LoFreq"}, {14, "EQ LoGain"},
                                                    {15, "EQ HiFreq"},  {16, "EQ HiGain"}};
constexpr NamesInsertionName kNamesInsertion21[] = {
    {1, "Speed"}, {2, "Manual"}, {3, "Depth"}, {4, "Feedback"}, {7, "Color"}};
constexpr NamesInsertionName kNamesInsertion22[] = {{1, "Speed"},    {2, "Manual"}, {3, "Depth"},
                                                    {4, "Feedback"}, {7, "Color"},  {8, "Spread"}};
constexpr NamesInsertionName kNamesInsertion23[] = {{1, "LFO Speed"}, {2, "LFO Depth"}, {4, "FB Level"},
                                                    {6, "EQ LoFreq"}, {7, "EQ LoGain"}, {8, "EQ HiFreq"},
                                                    {9, "EQ HiGain"}, {10, "Dry/Wet"},  {11, "Stage"}};
constexpr NamesInsertionName kNamesInsertion24[] = {{1, "Sensitivity"}, {2, "Dyna Level"}, {3, "FB Level"},
                                                    {4, "Atk Time"},    {5, "Rel Time"},   {8, "Dyna Thrsh"},
                                                    {10, "Dry/Wet"},    {13, "EQ LoFreq"}, {14, "EQ LoGain"},
                                                    {15, "EQ HiFreq"},  {16, "EQ HiGain"}};
// Parameter 10, "Dry/Wet" in many other lists, has no name for this type or the next, although the
// equaliser entries around it are the same as in lists that have it.
constexpr NamesInsertionName kNamesInsertion25[] = {
    {1, "LFO Speed"}, {2, "L/R Depth"}, {3, "F/R Depth"},   {6, "EQ LoFreq"},   {7, "EQ LoGain"},
    {8, "EQ HiFreq"}, {9, "EQ HiGain"}, {11, "EQ MidFreq"}, {12, "EQ MidGain"}, {13, "EQ MidWidth"}};
constexpr NamesInsertionName kNamesInsertion26[] = {
    {1, "LFO Speed"}, {2, "AM Depth"},  {3, "PM Depth"},    {6, "EQ LoFreq"},   {7, "EQ LoGain"},
    {8, "EQ HiFreq"}, {9, "EQ HiGain"}, {11, "EQ MidFreq"}, {12, "EQ MidGain"}, {13, "EQ MidWidth"}};
constexpr NamesInsertionName kNamesInsertion27[] = {
    {1, "Rotor Slow"}, {2, "Horn Slow"},  {3, "RotorFast"},  {4, "Horn Fast"}, {5, "Rotor Time"},
    {6, "Horn Time"},  {7, "Drive R"},    {8, "Drive H"},    {9, "R/H "},      {11, "EQ LoFreq"},
    {12, "EQ LoGain"}, {13, "EQ HiFreq"}, {14, "EQ HiGain"}, {16, "Speed"}};
constexpr NamesInsertionName kNamesInsertion28[] = {
    {1, "Overdrive"}, {4, "Presence"}, {5, "Out Level"}, {10, "Dry/Wet"}};
constexpr NamesInsertionName kNamesInsertion29[] = {
    {1, "Overdrive"}, {3, "LPF Cutoff"}, {4, "Out Level"}, {10, "Dry/Wet"}};
constexpr NamesInsertionName kNamesInsertion30[] = {
    {1, "Overdrive"},  {2, "EQ LoFreq"},  {3, "EQ LoGain"},   {4, "LPF Cutoff"}, {5, "Out Level"},
    {7, "EQ MidFreq"}, {8, "EQ MidGain"}, {9, "EQ MidWidth"}, {10, "Dry/Wet"},   {11, "Edge"},
    {12, "Attack"},    {13, "Release"},   {14, "Threshold"},  {15, "Ratio"}};
constexpr NamesInsertionName kNamesInsertion31[] = {{1, "Overdrive"},   {4, "Presence"}, {5, "Out Level"},
                                                    {9, "FB Level"},    {10, "Dry/Wet"}, {11, "Delay Mix"},
                                                    {12, "FB Hi Damp"}, {13, "Compress"}};
constexpr NamesInsertionName kNamesInsertion32[] = {
    {1, "In Level"}, {2, "Out Level"}, {3, "Ratio"}, {4, "Attack"}, {5, "Release"}};
constexpr NamesInsertionName kNamesInsertion33[] = {
    {1, "Attack"}, {2, "Release"}, {3, "Threshold"}, {4, "Ratio"}, {5, "Out Level"}};
// Names fifteen of the sixteen parameters, three bands of four followed by the dividing points and
// the release; parameter 16 alone falls back to the placeholder.
constexpr NamesInsertionName kNamesInsertion34[] = {
    {1, "Lo Atk"},    {2, "Lo Thr"},    {3, "Lo Ratio"},   {4, "Lo Gain"},    {5, "Mid Atk"},
    {6, "Mid Thr"},   {7, "Mid Ratio"}, {8, "Mid Gain"},   {9, "Hi Atk"},     {10, "HiThr"},
    {11, "Hi Ratio"}, {12, "Hi Gain"},  {13, "Divide Lo"}, {14, "Divide Hi"}, {15, "Release"}};
constexpr NamesInsertionName kNamesInsertion35[] = {{1, "Speed"}, {2, "Bottom"},    {3, "Top"},
                                                    {4, "Reso"},  {7, "Overdrive"}, {8, "Output"}};
constexpr NamesInsertionName kNamesInsertion36[] = {{1, "Sensitivity"}, {2, "Bottom"},    {3, "Top"},
                                                    {4, "Reso "},       {7, "Overdrive"}, {8, "Output"},
                                                    {11, "Attack "}};
constexpr NamesInsertionName kNamesInsertion37[] = {{1, "Pedal Ctrl"}, {2, "Bottom"},    {3, "Top"},
                                                    {4, "Reso"},       {7, "Overdrive"}, {8, "Output"}};
constexpr NamesInsertionName kNamesInsertion38[] = {{1, "Sample Frq"}, {2, "Word Lngth"}, {3, "Gain"},
                                                    {4, "PreCutoff"},  {6, "PreReso"},    {10, "Dry/Wet"}};
constexpr NamesInsertionName kNamesInsertion39[] = {
    {1, "Mod Depth"}, {2, "Mod Speed"}, {3, "Mod FB"},     {4, "Mod Mix"},  {5, "Drive"},
    {6, "AM Speed"},  {7, "AM Depth"},  {8, "LPF Cutoff"}, {9, "LPF Reso"}, {10, "Dry/Wet"},
    {11, "EQ Freq"},  {12, "EQ Gain"},  {13, "EQ Width"}};
constexpr NamesInsertionName kNamesInsertion40[] = {{2, "ClickLevel"}, {4, "Noise Spd"},  {5, "Noise Dpth"},
                                                    {6, "Dry Send"},   {7, "Noise LPF"},  {8, "NoiseLPFQ"},
                                                    {9, "Noise Lvl"},  {11, "Dry Level"}, {12, "Dry LPF "}};
constexpr NamesInsertionName kNamesInsertion41[] = {{1, "Coarse"},     {2, "Fine"},       {4, "LFO Depth"},
                                                    {5, "LFO Speed"},  {6, "HPF Cutoff"}, {7, "LPF Cutoff"},
                                                    {10, "Dry/Wet"},   {13, "EQ LoFreq"}, {14, "EQ LoGain"},
                                                    {15, "EQ HiFreq"}, {16, "EQ HiGain"}};
constexpr NamesInsertionName kNamesInsertion42[] = {{1, "Sensitivity"}, {2, "HPF Cutoff"}, {3, "LPF Cutoff"},
                                                    {4, "Atk Time"},    {5, "Rel Time"},   {8, "Dyna Thrsh"},
                                                    {9, "Dyna Level"},  {10, "Dry/Wet"},   {13, "EQ LoFreq"},
                                                    {14, "EQ LoGain"},  {15, "EQ HiFreq"}, {16, "EQ HiGain"}};
constexpr NamesInsertionName kNamesInsertion43[] = {{2, "Sensitivity"}, {3, "Dyna Level"}, {4, "Reso"},
                                                    {5, "AttckTime"},   {6, "Rel Time"},   {9, "Dyna Thrsh"},
                                                    {10, "Dry/Wet"},    {13, "EQ LoFreq"}, {14, "EQ LoGain"},
                                                    {15, "EQ HiFreq"},  {16, "EQ HiGain"}};
constexpr NamesInsertionName kNamesInsertion44[] = {{1, "Mod Speed"},    {3, "Mod Depth"},  {4, "Mod Dpth R"},
                                                    {5, "HPF Cutoff"},   {6, "LPF Cutoff"}, {9, "Delay Lvl"},
                                                    {10, "Dry Mix Lvl"}, {11, "FB Level"},  {12, "FB Lvl R"},
                                                    {13, "AM Speed"},    {15, "AM Depth"}};
constexpr NamesInsertionName kNamesInsertion45[] = {{1, "Switch"},     {2, "Low Level"}, {3, "Mid Level"},
                                                    {4, "High Level"}, {5, "Low Mute"},  {6, "Mid Mute"},
                                                    {7, "High Mute"}};
constexpr NamesInsertionName kNamesInsertion46[] = {
    {2, "Gate Time"}, {4, "Pan AEGLvl"}, {5, "Pan Depth"},  {6, "Divide Lvl"}, {8, "Drive"},
    {10, "Dry/Wet"},  {13, "EQ LoFreq"}, {14, "EQ LoGain"}, {15, "EQ HiFreq"}, {16, "EQ HiGain"}};
constexpr NamesInsertionName kNamesInsertion47[] = {
    {1, "Mod Speed"},  {2, "Mod Depth"},  {3, "Mod Gain"},    {4, "Mod Mix"},
    {5, "HPF Cutoff"}, {6, "LPF Cutoff"}, {7, "LPF Reso"},    {10, "Dry/Wet"},
    {11, "FB Level"},  {12, "FB Lvl R"},  {13, "FB Hi Damp"}, {14, "FB Hi DampR"}};
// The five gains are three parameters apart up to EQ4 but two apart from EQ4 to EQ5, so the
// numbers are written out and cannot be computed from the band.
constexpr NamesInsertionName kNamesInsertion48[] = {
    {2, "EQ1 Gain"}, {5, "EQ2 Gain"}, {8, "EQ3 Gain"}, {11, "EQ4 Gain"}, {13, "EQ5 Gain"}};
constexpr NamesInsertionName kNamesInsertion49[] = {{1, "HPF Cutoff"}, {2, "Drive"}, {3, "Mix Level"}};
constexpr NamesInsertionName kNamesInsertion50[] = {
    {1, "Vowel"}, {2, "Move Spd"}, {3, "Drive"}, {4, "Out Level"}};
// A single named parameter, the last one; parameters 1 to 15 of type 51 show the placeholder.
constexpr NamesInsertionName kNamesInsertion51[] = {{16, "Damper"}};
constexpr NamesInsertionName kNamesInsertion52[] = {{4, "FB Level 1"}, {8, "FB Lvl 2"},   {10, "Dry/Wet"},
                                                    {11, "Pan 1"},     {12, "Out Lvl 1"}, {13, "Pan 2"},
                                                    {14, "Out Lvl 2"}};
constexpr NamesInsertionName kNamesInsertion53[] = {
    {5, "FB Level"}, {6, "HPF Cutoff"}, {7, "LPF Cutoff"}, {10, "Dry/Wet"}};
// The rows cover types 0 to 53 in ascending order, without gaps or overlaps. Giving one type of a
// shared range its own names means splitting the row: for type 2 that would be {1, 1}, {2, 2} and
// {3, 3} in place of {1, 3}.
constexpr NamesInsertionType kNamesInsertionTypes[] = {
    {0, 0, {}},
    {1, 3, kNamesInsertion01},
    {4, 4, kNamesInsertion04},
    {5, 5, kNamesInsertion05},
    {6, 6, kNamesInsertion06},
    {7, 7, kNamesInsertion07},
    {8, 8, kNamesInsertion08},
    {9, 9, kNamesInsertion09},
    {10, 10, kNamesInsertion10},
    {11, 11, kNamesInsertion11},
    {12, 12, kNamesInsertion12},
    {13, 13, kNamesInsertion13},
    {14, 14, kNamesInsertion14},
    {15, 15, kNamesInsertion15},
    {16, 16, kNamesInsertion16},
    {17, 17, kNamesInsertion17},
    {18, 18, kNamesInsertion18},
    {19, 19, kNamesInsertion19},
    {20, 20, kNamesInsertion20},
    {21, 21, kNamesInsertion21},
    {22, 22, kNamesInsertion22},
    {23, 23, kNamesInsertion23},
    {24, 24, kNamesInsertion24},
    {25, 25, kNamesInsertion25},
    {26, 26, kNamesInsertion26},
    {27, 27, kNamesInsertion27},
    {28, 28, kNamesInsertion28},
    {29, 29, kNamesInsertion29},
    {30, 30, kNamesInsertion30},
    {31, 31, kNamesInsertion31},
    {32, 32, kNamesInsertion32},
    {33, 33, kNamesInsertion33},
    {34, 34, kNamesInsertion34},
    {35, 35, kNamesInsertion35},
    {36, 36, kNamesInsertion36},
    {37, 37, kNamesInsertion37},
    {38, 38, kNamesInsertion38},
    {39, 39, kNamesInsertion39},
    {40, 40, kNamesInsertion40},
    {41, 41, kNamesInsertion41},
    {42, 42, kNamesInsertion42},
    {43, 43, kNamesInsertion43},
    {44, 44, kNamesInsertion44},
    {45, 45, kNamesInsertion45},
    {46, 46, kNamesInsertion46},
    {47, 47, kNamesInsertion47},
    {48, 48, kNamesInsertion48},
    {49, 49, kNamesInsertion49},
    {50, 50, kNamesInsertion50},
    {51, 51, kNamesInsertion51},
    {52, 52, kNamesInsertion52},
    {53, 53, kNamesInsertion53},
};

// Walks the rows with the type expected next: {0, 0} leads to 1, {1, 3} to 4, {4, 4} to 5, and so
// on until {53, 53} leads to 54. A gap, an overlap or a row out of order makes first differ from
// next.
constexpr bool namesInsertionTypesValid() {
    UINT32 next = 0;
    for (const NamesInsertionType& row : kNamesInsertionTypes) {
        if (row.first != next || row.last < row.first) return false;
        // Checks the range of each parameter number but not for repeats. With two entries for one
        // parameter the lookup would return the first.
        for (const NamesInsertionName& name : row.names)
            if (name.parameter < 1 || name.parameter > kInsertionParameterSum) return false;
        // The sum is formed in a wider type than UINT8, so a last type of 255 would give 256 and
        // not wrap to 0.
        next = row.last + 1u;
    }
    // The final comparison catches types missing at the end, which the loop alone cannot see.
    return next == kInsertionTypeSum;
}
// insertionParameterName depends on this: each type below kInsertionTypeSum has exactly one row.
static_assert(namesInsertionTypesValid());

} // namespace

// ---- display characters (the instrument's symbols in place of these codes) ---------------------------

// The note values of the arpeggio's quantize ("% 120": a sixteenth, "$'160": an
// eighth triplet), minus infinity of a level ("-@dB"), the insertion
// connection's arrow ("ins A \ B") and the LFO phase's degrees ("90~").
const DisplayCharacterRow displayCharacters[kDisplayCharacterSum] = {
    {0x21, 0x1D15D}, // whole note
    {0x22, 0x1D15E}, // half note
    {0x23, 0x2669},  // quarter note
    {0x24, 0x266A},  // eighth note
    {0x25, 0x266C},  // sixteenth notes
    {0x26, 0x1D162}, // thirty-second note
    {0x27, 0x00B3},  // triplet: a small 3 after the note
    {0x40, 0x221E},  // infinity
    {0x5C, 0x2192},  // arrow to the right
    {0x7E, 0x00B0},  // degree
};

// The result is 32 bits wide because some symbols lie beyond 0xFFFF, such as 0x1D15D for the whole
// note; a caller building UTF-16 text has to write those as two units. Codes without a row come
// back unchanged, so "A" stays "A" while "~" becomes the degree sign.
char32_t displayCharacter(char16_t code) {
    // The table replaces codes below 0x80 alone, so anything above skips the search. That also
    // passes the halves of a surrogate pair through untouched.
    if (code >= 0x80) return code;
    for (const DisplayCharacterRow& row : displayCharacters)
        if (row.code == code) return row.shown;
    return code;
}

// ---- lookups -----------------------------------------------------------------------------------------

const VoiceBankRow* voiceBank(UINT32 bank) {
    // The pointer refers to the constant table and must not be freed. Bank 16 and above give null.
    return bank < kVoiceBankSum ? &kNamesVoiceBanks[bank] : nullptr;
}

// Both bytes are needed to tell banks apart: msb 0 and msb 63 each have a bank with lsb 0. The
// pair 63 and 40 gives bank 14. When nothing matches, bank keeps the value the caller had in it.
bool voiceBankFromMsbLsb(UINT32 msb, UINT32 lsb, UINT32& bank) {
    for (UINT32 b = 0; b < kVoiceBankSum; ++b) {
        if (kNamesVoiceBanks[b].msb == msb && kNamesVoiceBanks[b].lsb == lsb) {
            bank = b;
            return true;
        }
    }
    return false;
}

// The number is unsigned, so a negative value converted by the caller becomes large and gives null
// instead of reading before the list.
const char* listName(NameList list, UINT32 number) {
    const std::span<const char* const> names = namesList(list);
    return number < names.size() ? names[number] : nullptr;
}

// The number of valid positions, including entries whose text is "" or "--".
std::size_t listSize(NameList list) {
    return namesList(list).size();
}

// Null means that category or subcategory is out of range; "" means that the category has fewer
// subcategories. A caller listing the choices has to handle both.
const char* voiceSubCategoryName(UINT32 category, UINT32 subCategory) {
    if (category >= std::size(kNamesVoiceCategories) || subCategory >= kNamesSubCategoriesPerCategory)
        return nullptr;
    return kNamesVoiceSubCategories[category][subCategory];
}

// Phrases count from 1, and name is left as it was when the number is out of range.
bool phraseName(UINT32 phrase, QString& name) {
    if (phrase < 1 || phrase > kPhraseSum) return false;
    UINT32 first = 1;
    for (const NamesPhraseGroup& group : kNamesPhraseGroups) {
        // Here first is the number of the group's first phrase. For phrase 12 group 1 ends at 10,
        // so first becomes 11; 12 is below 11 + 20, and position 12 - 11 = 1 of group 2 gives
        // "02:Analog".
        if (phrase < first + group.names.size()) {
            name = QString::asprintf("%02u:%s", group.category, group.names[phrase - first]);
            return true;
        }
        first += static_cast<UINT32>(group.names.size());
    }
    // The range test and the check of the phrase total leave no phrase that could get this far;
    // the return completes the function.
    return false;
}

// Searches by value because the table starts at 3, so value and position differ. Values 0 to 2 and
// those above 11 have no row and give null.
const ControllerSourceRow* controllerSource(UINT32 value) {
    for (const ControllerSourceRow& row : kNamesControllerSources)
        if (row.value == value) return &row;
    return nullptr;
}

// User waves follow the presets in one common numbering: 8191 is number 8191 of bank 0, and 8192
// is number 0 of bank 1. There is no upper limit, so a wave beyond the user bank still counts as
// bank 1.
BankNumber waveBankNumber(UINT32 wave) {
    constexpr UINT32 kUserFirst = 8192;
    return wave >= kUserFirst ? BankNumber{1, wave - kUserFirst} : BankNumber{0, wave};
}

BankNumber multiBankNumber(UINT32 multi) {
    constexpr UINT32 kBankSize = 128;
    constexpr UINT32 kLastBank = 2;
    // The limit keeps the bank within the three names of the multi bank list. Multi 300 gives bank
    // 2, number 300 - 256 = 44. Multi 384 would be bank 3 by division, but stays in bank 2 as
    // number 128, so a number can exceed 127 there.
    const UINT32 bank = std::min(multi / kBankSize, kLastBank);
    return BankNumber{bank, multi - bank * kBankSize};
}

// Changes the text in place, and just when it is exactly "L&R"; any other text, or a value of 0 or
// below, is left alone. Calling it twice does no harm, since the changed text no longer matches.
void adjustOutputSelectText(SINT32 value, QString& text) {
    if (value >= 1 && text == QLatin1String("L&R")) text = QStringLiteral("L&R(dr)");
}

// False is kept for a type or parameter out of range, and name is then untouched. Inside the range
// a text is set in every case: type 2, parameter 4 finds row {1, 3} and gives "HPF Cutoff", while
// type 0, parameter 5 gives "--- (prm 5)".
bool insertionParameterName(UINT32 type, UINT32 parameter, QString& name) {
    if (type >= kInsertionTypeSum || parameter < 1 || parameter > kInsertionParameterSum) return false;
    for (const NamesInsertionType& row : kNamesInsertionTypes) {
        if (type < row.first || type > row.last) continue;
        for (const NamesInsertionName& entry : row.names) {
            if (entry.parameter == parameter) {
                name = QString::fromLatin1(entry.name);
                return true;
            }
        }
        // The ranges do not overlap, so no later row can hold this type, and the search goes
        // straight to the placeholder.
        break;
    }
    name = QStringLiteral("--- (prm %1)").arg(parameter);
    return true;
}

} // namespace Vorn_Names
