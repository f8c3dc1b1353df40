#pragma once
// Which part uses which of the tone generator's insertion-effect units. Each unit
// has a parameter code and a switch code of its own; a unit that no part uses
// holds the free mark instead of a part number.
#include "tollan_types.h"

#include <map>

namespace CMA_tollan {

// The tone generator's unit codes of the insertion-effect units, by unit.
inline constexpr UINT32 tgiEffectInsUnitSum = 8;
inline constexpr UINT8 tgiEffectInsParamUnitNumber[tgiEffectInsUnitSum] = {0, 1, 2, 3, 4, 5, 6, 7};
inline constexpr UINT8 tgiEffectInsSwitchUnitNumber[tgiEffectInsUnitSum] = {0, 1, 2, 3, 4, 5, 6, 7};

// The units of the instrument and the mark of a free one.
inline constexpr UINT32 InsertionUnitSum = 8;
inline constexpr UINT32 InsertionUnitFree = 127;

class InsertionUnitManagementTool {
public:
    // The code tables must hold unitSum entries each; they are not copied. Every
    // unit below unitSum starts free.
    InsertionUnitManagementTool(UINT8 const* parameterCodes, UINT8 const* switchCodes, UINT32 unitSum,
                                UINT32 freeMark);
    virtual ~InsertionUnitManagementTool();

    UINT32 sum() const { return unitSum_; }
    UINT32 freeMark() const { return freeMark_; }

    // The unit's codes; 0 for a unit at or beyond sum().
    UINT8 tgiParameterCode(UINT8 unit) const;
    UINT8 tgiSwitchCode(UINT8 unit) const;

    // Records part as the unit's user, replacing what the unit held.
    void use(UINT8 unit, UINT32 part);
    // The part recorded for the unit; a unit without an entry gets part 0.
    UINT32 seekPart(UINT8 unit);
    // The first unit below sum() that holds part (seekUnUsed: the free mark). When
    // none does, unit is sum() and the answer false. Units met without an entry
    // get part 0 on the way.
    bool seekUsed(UINT32 part, UINT8& unit);
    bool seekUnUsed(UINT8& unit);

    // Entries, including those recorded beyond sum().
    std::map<UINT8, UINT32> const& table() const { return units_; }

private:
    bool seek(UINT32 part, UINT8& unit);
    // Unit numbers are 8-bit: no more than 256 units can be told apart.
    UINT32 scanEnd() const { return unitSum_ < 256 ? unitSum_ : 256; }

    std::map<UINT8, UINT32> units_;
    UINT8 const* parameterCodes_;
    UINT8 const* switchCodes_;
    UINT32 unitSum_;
    UINT32 freeMark_;
};

// Category of an effect type table, as rsearchEffectIndex takes it.
inline constexpr UINT8 EffectCategory_Reverb = 0;
inline constexpr UINT8 EffectCategory_Chorus = 1;
inline constexpr UINT8 EffectCategory_Insertion = 2;
inline constexpr UINT8 EffectCategory_InsertionL = 3;
inline constexpr UINT8 EffectCategory_Master = 4;

// The index of the type (msb, lsb) in its category's type table, searched from
// the last entry down to 1; 0 when the type is not found (index 0, the empty
// type, is never compared) or the category is unknown.
UINT32 rsearchEffectIndex(UINT8 category, UINT8 msb, UINT8 lsb);

} // namespace CMA_tollan
