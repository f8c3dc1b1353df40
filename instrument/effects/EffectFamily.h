#pragma once
// Lookups over one effect family's tables. Every lookup checks its indices and
// answers a harmless value (type 0's numbers, an empty text, no entry) for one
// outside the tables, so a damaged block can never make them read past a table.
#include "instrument/effects/EffectTables.h"

namespace CMA_tollan {

// Longest text formatDelayTime makes for a 16-bit value ("6553.5ms") and its zero.
inline constexpr UINT32 EffectDelayTextSize = 16;

// The type of an MSB/LSB pair: types from the last down to 1 are compared, the
// first match wins; no match (and a family of one type) gives type 0.
UINT16 searchEffectType(EffectFamily const& family, UINT16 msb, UINT16 lsb);
// The category whose run of types holds type: categories from the last down to 1,
// the first whose first type is not above it; else 0.
UINT16 searchEffectCategory(EffectFamily const& family, UINT16 type);
// A type's MSB and LSB; those of type 0 for a type outside the family.
UINT16 effectBankMsb(EffectFamily const& family, UINT32 type);
UINT16 effectBankLsb(EffectFamily const& family, UINT32 type);

char const* effectTypeName(EffectFamily const& family, UINT32 type);
// The long name for width 255, else the three-character short name.
char const* effectCategoryName(EffectFamily const& family, UINT32 category, UINT8 width);
UINT32 effectTemplateSum(EffectFamily const& family, UINT32 type);
char const* effectTemplateName(EffectFamily const& family, UINT32 type, UINT32 preset);
// Parameter slot (0-based) of a type; null outside the family or the list.
EffectParamSpecEntry const* effectParameter(EffectFamily const& family, UINT32 type, UINT32 slot);
// Value of a slot in a preset; 0 outside the tables.
UINT16 effectTemplateValue(EffectFamily const& family, UINT32 type, UINT32 preset, UINT32 slot);

// Writes a delay time held in tenths of milliseconds as "%d.%dms" (1234 gives
// "123.4ms"), cut to fit the buffer. Returns the number of characters the whole
// text needs, as snprintf does.
int formatDelayTime(char* buffer, UINT32 size, UINT32 value);

} // namespace CMA_tollan
