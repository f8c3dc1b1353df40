/*
 * Lookups over the tables of one effect family: bank numbers to type index, type to category, and
 * type, preset or slot to names, parameters and values. The functions keep no state and read only
 * the family passed in. Out-of-range indices do not fail but give a fallback, which is row 0,
 * zero, an empty string or nullptr depending on the function.
 */
#include "instrument/effects/EffectFamily.h"

#include <cstdio>

namespace CMA_tollan {

// Scans from the last row down to 1, so the highest index wins if a bank pair occurs twice. Row 0
// is never compared, as 0 is also the result for no match. The early return keeps typeSum - 1 from
// wrapping when the table is empty.
UINT16 searchEffectType(EffectFamily const& family, UINT16 msb, UINT16 lsb) {
    if (family.typeSum <= 1) return 0;
    for (UINT32 t = family.typeSum - 1; t >= 1; --t) {
        if (family.banks[t].msb == msb && family.banks[t].lsb == lsb) return static_cast<UINT16>(t);
    }
    return 0;
}

// Relies on firstType rising with the category index. With first types 0, 1, 5 and 9, type 6 fails
// against 9, matches 5 and yields category 2.
UINT16 searchEffectCategory(EffectFamily const& family, UINT16 type) {
    if (family.categorySum <= 1) return 0;
    for (UINT32 c = family.categorySum - 1; c >= 1; --c) {
        if (family.categories[c].firstType <= type) return static_cast<UINT16>(c);
    }
    return 0;
}

// An invalid type reads row 0, so the bank table needs at least one row.
UINT16 effectBankMsb(EffectFamily const& family, UINT32 type) {
    return family.banks[type < family.typeSum ? type : 0].msb;
}

UINT16 effectBankLsb(EffectFamily const& family, UINT32 type) {
    return family.banks[type < family.typeSum ? type : 0].lsb;
}

char const* effectTypeName(EffectFamily const& family, UINT32 type) {
    return type < family.typeSum ? family.types[type].name : "";
}

char const* effectCategoryName(EffectFamily const& family, UINT32 category, UINT8 width) {
    if (category >= family.categorySum) return "";
    EffectCategoryEntry const& c = family.categories[category];
    // Only a width of exactly 255 selects the full name; any other width gives the short one.
    return width == 255 ? c.name : c.shortName;
}

UINT32 effectTemplateSum(EffectFamily const& family, UINT32 type) {
    return type < family.typeSum ? family.types[type].templateSum : 0;
}

char const* effectTemplateName(EffectFamily const& family, UINT32 type, UINT32 preset) {
    // An invalid type has a template sum of 0, so this one test rejects bad types as well as bad
    // presets before the table is read.
    if (preset >= effectTemplateSum(family, type)) return "";
    return family.types[type].templates[preset].name;
}

// Callers must check for nullptr, unlike with the name lookups.
EffectParamSpecEntry const* effectParameter(EffectFamily const& family, UINT32 type, UINT32 slot) {
    if (type >= family.typeSum || slot >= family.parameterSum) return nullptr;
    return &family.types[type].parameters[slot];
}

UINT16 effectTemplateValue(EffectFamily const& family, UINT32 type, UINT32 preset, UINT32 slot) {
    if (preset >= effectTemplateSum(family, type) || slot >= family.parameterSum) return 0;
    return family.types[type].templates[preset].values[slot];
}

// The value counts tenths of a millisecond: 1234 gives "123.4ms" and 5 gives "0.5ms". The result
// is the full text length, so a value of size or more means the text was cut.
int formatDelayTime(char* buffer, UINT32 size, UINT32 value) {
    return std::snprintf(buffer, size, "%u.%ums", static_cast<unsigned>(value / 10), static_cast<unsigned>(value % 10));
}

} // namespace CMA_tollan
