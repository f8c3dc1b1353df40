#pragma once
// The fixed names the editor shows for the instrument's data: voice banks with
// their bank-select pairs, the bank and category lists, the voice subcategories,
// the audition phrases, the controller sources, the insertion-effect parameter
// names and the display characters of the instrument's font. Pure data and
// lookups; the IMemAPI object's name operations answer from here.
#include "tollan_types.h"

#include <QString>

#include <cstddef>

namespace Vorn_Names {

// ---- voice banks -------------------------------------------------------------------------------------

struct VoiceBankRow {
    const char* shortName;
    const char* name;
    UINT8 msb;
    UINT8 lsb;
    UINT8 type; // 1: a drum bank
    bool storable;
};

inline constexpr std::size_t kVoiceBankSum = 16;
// The bank of the mixing voices: not offered in voice mode.
inline constexpr UINT32 kMixingVoiceBank = 15;

// Null for a bank above 15.
const VoiceBankRow* voiceBank(UINT32 bank);
// False (bank untouched) for a pair that names no bank.
bool voiceBankFromMsbLsb(UINT32 msb, UINT32 lsb, UINT32& bank);

// ---- fixed name lists --------------------------------------------------------------------------------

enum class NameList {
    MultiBank,
    WaveBank,
    ArpeggioBank,
    VoiceCategory,
    VoiceCategoryShort,
    WaveCategory,
    ArpeggioCategory,
    ArpeggioSubCategory,
    PhraseCategory,
};

// The name at that position of the list; null outside the list.
const char* listName(NameList list, UINT32 number);
// Entries of the list.
std::size_t listSize(NameList list);

// Six per voice category; an empty position is the empty text. Null for a
// category above 16 or a subcategory above 5.
const char* voiceSubCategoryName(UINT32 category, UINT32 subCategory);

// What the two category operations give for numbers out of range.
inline constexpr char kNoAssign[] = "No Assign";

// ---- audition phrases --------------------------------------------------------------------------------

inline constexpr UINT32 kPhraseSum = 285;
// Phrase 1 to 285 as "cc:name" (cc its category); false outside.
bool phraseName(UINT32 phrase, QString& name);

// ---- controller sources ------------------------------------------------------------------------------

struct ControllerSourceRow {
    UINT32 value; // the source's value in a controller set
    const char* name;
    SINT16 systemParameter; // block 1, part 0: the controller number assigned to it
};

// Sources 3 to 11; null for any other value.
const ControllerSourceRow* controllerSource(UINT32 value);

// ---- insertion effects -------------------------------------------------------------------------------

inline constexpr UINT32 kInsertionTypeSum = 54;
inline constexpr UINT32 kInsertionParameterSum = 16;

// The name of parameter 1 to 16 of an insertion effect type 0 to 53; a parameter
// the type does not use is "--- (prm n)". False (name untouched) outside.
bool insertionParameterName(UINT32 type, UINT32 parameter, QString& name);

// ---- number splits and text adjustments --------------------------------------------------------------

struct BankNumber {
    UINT32 bank;
    UINT32 number;
};

// Waves above 8191 are the user bank's (bank 1), counted from 0 there.
BankNumber waveBankNumber(UINT32 wave);
// Multis in banks of 128; 256 and above all belong to bank 2.
BankNumber multiBankNumber(UINT32 multi);

// A part's output select shown as "L&R" for a value of 1 or more becomes
// "L&R(dr)"; any other text stays.
void adjustOutputSelectText(SINT32 value, QString& text);

// ---- display characters ------------------------------------------------------------------------------

inline constexpr std::size_t kDisplayCharacterSum = 10;

// A code of the instrument's display set that its font draws as a symbol, and
// the Unicode character of that symbol: the BMP's notes where it has them (the
// value texts' face draws them legibly), the musical symbols' block otherwise.
struct DisplayCharacterRow {
    char16_t code; // below 0x80
    char32_t shown;
};

extern const DisplayCharacterRow displayCharacters[kDisplayCharacterSum];

// The character the instrument's display shows for a code; every character
// without a row (any above 0x7F among them) is itself.
char32_t displayCharacter(char16_t code);

} // namespace Vorn_Names
