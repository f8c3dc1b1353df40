/*
 * Keeps a map from unit to the part using it and searches it upward from unit 0, so the lowest
 * match wins. A free unit is found by the same scan as a used one, with the free mark taking the
 * place of the part number. Searching reserves nothing: a caller claims the unit by passing it to
 * use() once the search has answered true. The effect-type lookup at the end shares no state with
 * the map.
 */
#include "instrument/controller/InsertionUnitManagementTool.h"

#include "instrument/effects/EffectTables.h"

namespace CMA_tollan {

InsertionUnitManagementTool::InsertionUnitManagementTool(UINT8 const* parameterCodes, UINT8 const* switchCodes,
                                                         UINT32 unitSum, UINT32 freeMark)
    : parameterCodes_(parameterCodes), switchCodes_(switchCodes), unitSum_(unitSum), freeMark_(freeMark) {
    UINT32 const end = scanEnd();
    for (UINT32 unit = 0; unit < end; ++unit) units_[static_cast<UINT8>(unit)] = freeMark_;
}

InsertionUnitManagementTool::~InsertionUnitManagementTool() = default;

UINT8 InsertionUnitManagementTool::tgiParameterCode(UINT8 unit) const {
    return unit < unitSum_ && parameterCodes_ ? parameterCodes_[unit] : 0;
}

UINT8 InsertionUnitManagementTool::tgiSwitchCode(UINT8 unit) const {
    return unit < unitSum_ && switchCodes_ ? switchCodes_[unit] : 0;
}

void InsertionUnitManagementTool::use(UINT8 unit, UINT32 part) {
    // The unit is not compared with the count here; an entry beyond it stays in the map, but the
    // scan never reaches it.
    units_[unit] = part;
}

UINT32 InsertionUnitManagementTool::seekPart(UINT8 unit) {
    return units_[unit];
}

bool InsertionUnitManagementTool::seek(UINT32 part, UINT8& unit) {
    UINT32 const end = scanEnd();
    // The counter is wider than the 8-bit key, because with 256 units an 8-bit counter would wrap
    // to 0 and never reach the end.
    for (UINT32 u = 0; u < end; ++u) {
        if (units_[static_cast<UINT8>(u)] == part) {
            unit = static_cast<UINT8>(u);
            return true;
        }
    }
    // With 8 units a failed search leaves 8, for which both code lookups answer 0.
    unit = static_cast<UINT8>(unitSum_);
    return false;
}

bool InsertionUnitManagementTool::seekUsed(UINT32 part, UINT8& unit) {
    return seek(part, unit);
}

bool InsertionUnitManagementTool::seekUnUsed(UINT8& unit) {
    return seek(freeMark_, unit);
}

namespace {

UINT32 insUnitSearchDown(EffectBankPair const* table, UINT32 last, UINT8 msb, UINT8 lsb) {
    // Stopping at 1 keeps the unsigned index from wrapping below 0; of duplicate pairs the highest
    // index is found.
    for (UINT32 i = last; i >= 1; --i)
        if (table[i].msb == msb && table[i].lsb == lsb) return i;
    return 0;
}

} // namespace

UINT32 rsearchEffectIndex(UINT8 category, UINT8 msb, UINT8 lsb) {
    switch (category) {
    case EffectCategory_Reverb:
        return insUnitSearchDown(reverbTypeTable, reverbTypeSum - 1, msb, lsb);
    case EffectCategory_Chorus:
        return insUnitSearchDown(chorusTypeTable, chorusTypeSum - 1, msb, lsb);
    case EffectCategory_Insertion:
        return insUnitSearchDown(insertionTypeTable, insertionTypeSum - 1, msb, lsb);
    case EffectCategory_InsertionL:
        return insUnitSearchDown(insertionLTypeTable, insertionLTypeSum - 1, msb, lsb);
    case EffectCategory_Master:
        return insUnitSearchDown(masterTypeTable, masterTypeSum - 1, msb, lsb);
    default:
        return 0;
    }
}

} // namespace CMA_tollan
