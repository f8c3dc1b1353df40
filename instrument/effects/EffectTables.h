#pragma once
// The constant tables behind every effect block: for each effect family the type
// table (the instrument's MSB/LSB number of each type), the type entries (name,
// parameter list, presets), the categories, and for each type its parameter list
// and presets. Everything here is constant-initialised data; the lookups over it
// are in EffectFamily.h.
#include "tollan_types.h"

#include <array>

namespace CMA_tollan {

// Display kinds of an effect parameter.
inline constexpr UINT32 EffectDisplay_Plain = 0;
// Tenths of milliseconds, shown as "%d.%dms".
inline constexpr UINT32 EffectDisplay_DelayTime = 1;

// One effect parameter of a type. An unused slot is named "---" and has every
// other field 0, so any value written to it is stored as 0.
struct EffectParamSpecEntry {
    char const* name;
    UINT32 sum; // maximum - minimum + 1; 0 for an unused slot
    UINT16 maximum;
    UINT16 minimum;
    UINT16 center;
    UINT16 reserved; // always 0
    char const* const* valueStrings; // indexed by the value itself, or null
    UINT32 displayKind;
};

// A preset of a type: one value per effect parameter, unused slots included.
struct EffectTemplateEntry {
    char const* name;
    UINT16 const* values;
};

struct EffectTypeEntry {
    char const* name;
    EffectParamSpecEntry const* parameters; // 16, or 32 in the insertion-L family
    EffectTemplateEntry const* templates;
    UINT32 templateSum;
};

struct EffectCategoryEntry {
    char const* name;
    char const* shortName; // three characters
    UINT32 firstType;      // lowest type index of the category
};

// The instrument's number of an effect type.
struct EffectBankPair {
    UINT8 msb;
    UINT8 lsb;
};

inline constexpr UINT32 EffectSelectorSum = 5; // MSB, LSB, Type, Category, Preset
inline constexpr UINT32 EffectParameterSum = 16;
inline constexpr UINT32 EffectParameterSumL = 32;

using EffectParamList = std::array<EffectParamSpecEntry, EffectParameterSum>;
using EffectParamListL = std::array<EffectParamSpecEntry, EffectParameterSumL>;
using EffectTemplateValues = std::array<UINT16, EffectParameterSum>;
using EffectTemplateValuesL = std::array<UINT16, EffectParameterSumL>;

// Sizes of the five families.
inline constexpr UINT32 masterTypeSum = 9;
inline constexpr UINT32 masterCategorySum = 5;
inline constexpr UINT32 masterDefaultType = 3; // "Multi Band Comp"
inline constexpr UINT32 reverbTypeSum = 10;
inline constexpr UINT32 reverbCategorySum = 2;
inline constexpr UINT32 reverbDefaultType = 1; // "NIMBRA Hall"
inline constexpr UINT32 chorusTypeSum = 23;
inline constexpr UINT32 chorusCategorySum = 7;
inline constexpr UINT32 chorusDefaultType = 11; // "G Chorus"
inline constexpr UINT32 insertionTypeSum = 54;
inline constexpr UINT32 insertionCategorySum = 13;
inline constexpr UINT32 insertionDefaultType = 0; // "Thru"
inline constexpr UINT32 insertionLTypeSum = 2;
inline constexpr UINT32 insertionLCategorySum = 2;
inline constexpr UINT32 insertionLDefaultType = 0; // "Thru"

extern const EffectTypeEntry masterParameterSpecTable[masterTypeSum];
extern const EffectTypeEntry reverbParameterSpecTable[reverbTypeSum];
extern const EffectTypeEntry chorusParameterSpecTable[chorusTypeSum];
extern const EffectTypeEntry insertionParameterSpecTable[insertionTypeSum];
extern const EffectTypeEntry insertionLParameterSpecTable[insertionLTypeSum];

extern const EffectBankPair masterTypeTable[masterTypeSum];
extern const EffectBankPair reverbTypeTable[reverbTypeSum];
extern const EffectBankPair chorusTypeTable[chorusTypeSum];
extern const EffectBankPair insertionTypeTable[insertionTypeSum];
extern const EffectBankPair insertionLTypeTable[insertionLTypeSum];

extern const EffectCategoryEntry masterCategoryTable[masterCategorySum];
extern const EffectCategoryEntry reverbCategoryTable[reverbCategorySum];
extern const EffectCategoryEntry chorusCategoryTable[chorusCategorySum];
extern const EffectCategoryEntry insertionCategoryTable[insertionCategorySum];
extern const EffectCategoryEntry insertionLCategoryTable[insertionLCategorySum];

// One family's tables with their sizes, as the effect spec interface reads them.
struct EffectFamily {
    EffectTypeEntry const* types;
    UINT32 typeSum;
    UINT32 parameterSum; // effect parameters of every type
    EffectBankPair const* banks;
    EffectCategoryEntry const* categories;
    UINT32 categorySum;
    UINT32 defaultType;
};

inline constexpr EffectFamily masterEffectFamily{masterParameterSpecTable, masterTypeSum, EffectParameterSum,
                                                 masterTypeTable, masterCategoryTable, masterCategorySum,
                                                 masterDefaultType};
inline constexpr EffectFamily reverbEffectFamily{reverbParameterSpecTable, reverbTypeSum, EffectParameterSum,
                                                 reverbTypeTable, reverbCategoryTable, reverbCategorySum,
                                                 reverbDefaultType};
inline constexpr EffectFamily chorusEffectFamily{chorusParameterSpecTable, chorusTypeSum, EffectParameterSum,
                                                 chorusTypeTable, chorusCategoryTable, chorusCategorySum,
                                                 chorusDefaultType};
inline constexpr EffectFamily insertionEffectFamily{insertionParameterSpecTable, insertionTypeSum,
                                                    EffectParameterSum, insertionTypeTable,
                                                    insertionCategoryTable, insertionCategorySum,
                                                    insertionDefaultType};
inline constexpr EffectFamily insertionLEffectFamily{insertionLParameterSpecTable, insertionLTypeSum,
                                                     EffectParameterSumL, insertionLTypeTable,
                                                     insertionLCategoryTable, insertionLCategorySum,
                                                     insertionLDefaultType};

} // namespace CMA_tollan
