/*
 * Answers range, count, index and text queries for voice parameters, handling the exceptions first
 * and passing the rest to the spec table base class. Some parameters take their values from lists
 * with gaps, so a stored value and its index differ: indexFromValue closes the gap, nameFromIndex
 * turns an index into text, and correct refuses the values in between. The sub-category limit
 * depends on the block handed to init; until then the table's own limit applies.
 */
#include "instrument/model/VoiceSpecInterfaces.h"

#include "instrument/model/VoiceValueStrings.h"

namespace CMA_tollan {

namespace {

// The highest UINT8, so every other width counts as narrow and selects the short texts where a
// parameter has them.
constexpr UINT8 WidthFull = 255;

} // namespace

// ---- common ---------------------------------------------------------------------

SpecValueList CommonParam8SpecInterface::valueList(UINT32 idx) {
    if (isSource(idx)) return listOf(commonControllerSetSourceValueTable);
    if (isDestination(idx))
        return getTypeIndx() == 1 ? listOf(drumCommonControllerSetDestinationValueTable)
                                  : listOf(normalCommonControllerSetDestinationValueTable);
    if (isLfoDestination(idx) && getTypeIndx() == 0) return listOf(normalCommonLfoBoxDestinationValueTable);
    return {};
}

UINT32 CommonParam8SpecInterface::sum(UINT32 idx) {
    // Widened before the addition, so a maximum of 255 gives 256 instead of wrapping to 0.
    if (idx == Index_Category1Sub || idx == Index_Category2Sub) return static_cast<UINT32>(maximum(idx)) + 1;
    if (isSource(idx)) return commonControllerSetSourceValueTableSum;
    if (isDestination(idx))
        return getTypeIndx() == 1 ? drumCommonControllerSetDestinationValueTableSum
                                  : normalCommonControllerSetDestinationValueTableSum;
    if (idx == Index_LfoTempoSpeed) {
        // Positions below the minimum are no choices, as nameFromIndex starts counting at the
        // minimum: a count of 25 with a minimum of 5 would leave 20. A minimum above the count
        // gives 0, not a huge unsigned number.
        UINT32 count = VoiceCommonParam8TableInterface::sum(idx);
        UINT32 low = VoiceCommonParam8TableInterface::minimum(idx);
        return count > low ? count - low : 0;
    }
    if (isLfoDestination(idx) && getTypeIndx() == 0) return normalCommonLfoBoxDestinationValueTableSum;
    return VoiceCommonParam8TableInterface::sum(idx);
}

UINT8 CommonParam8SpecInterface::maximum(UINT32 idx) {
    if ((idx == Index_Category1Sub || idx == Index_Category2Sub) && block_) {
        // A failed read, or a main category beyond the table, falls through to the fixed limit
        // below.
        UINT8 main = 0;
        UINT32 mainIndex = idx == Index_Category1Sub ? Index_Category1Main : Index_Category2Main;
        if (block_->get(main, mainIndex, false) == ModelSrv_tollan::ModelResult_Done &&
            main < vceCateSubMaxValueTableSum)
            return vceCateSubMaxValueTable[main];
    }
    return VoiceCommonParam8TableInterface::maximum(idx);
}

char const* CommonParam8SpecInterface::nameFromIndex(UINT32 idx, UINT8, UINT8, UINT32 index) {
    Entry const* e = entry(idx);
    if (!e || !e->valueStrings) return "";
    // Index 0 stands for the parameter's minimum: with a minimum of 5, index 2 reads text 7.
    UINT32 position = static_cast<UINT32>(e->minimum) + index;
    // The sum is smaller than index only if the addition wrapped around.
    if (position < index) return "";
    return nameAt(e->valueStrings, voiceCommonParam8ValueStringsSum[getTypeIndx()][idx], position);
}

UINT32 CommonParam8SpecInterface::indexFromValue(UINT32 idx, UINT8 const& value) {
    if (isSource(idx)) return listOf(commonControllerSetSourceValueTable).position(value);
    // Values 33 to 64 are unused, so 65 directly follows 32 and gets index 33.
    if (isDestination(idx)) return value > 64 ? static_cast<UINT32>(value) - 32 : value;
    // This gap runs from 32 to 63, so 64 gets index 32.
    if (isLfoDestination(idx) && getTypeIndx() == 0) return value >= 64 ? static_cast<UINT32>(value) - 32 : value;
    return VoiceCommonParam8TableInterface::indexFromValue(idx, value);
}

// Gap values lie between valid ones, where clamping to a range cannot catch them, so they are
// refused before the clamp.
bool CommonParam8SpecInterface::correct(Block&, UINT32 idx, UINT8& value) {
    if (isSource(idx) && !listOf(commonControllerSetSourceValueTable).contains(value)) return false;
    if (isDestination(idx) && value >= 33 && value <= 64) return false;
    if (isLfoDestination(idx) && getTypeIndx() == 0 && value >= 32 && value <= 63) return false;
    return clamp(*this, idx, value);
}

// ---- element --------------------------------------------------------------------

SpecValueList ElementParam8SpecInterface::listedValues(UINT32 idx) {
    if (idx == Index_FilterType) return listOf(elementFilterTypeValueTable);
    if (idx == Index_OutputSelect)
        return getTypeIndx() == 1 ? listOf(drumElementOutputSelectValueTable)
                                  : listOf(normalElementOutputSelectValueTable);
    return {};
}

UINT32 ElementParam8SpecInterface::sum(UINT32 idx) {
    if (idx == Index_FilterType || idx == Index_OutputSelect) return valueList(idx).size;
    return VoiceElementParam8TableInterface::sum(idx);
}

// The short texts are addressed by the bare index, while the table's texts are offset by the
// minimum.
char const* ElementParam8SpecInterface::nameFromIndex(UINT32 idx, UINT8 width, UINT8, UINT32 index) {
    if (width < WidthFull && idx == Index_XaControl)
        return nameAt(SaModeStringsShort.data(), SaModeStringsShortSum, index);
    if (width < WidthFull && idx == Index_FilterType)
        return nameAt(FilterTypeStringsShort.data(), FilterTypeStringsShortSum, index);
    Entry const* e = entry(idx);
    if (!e || !e->valueStrings) return "";
    UINT32 position = static_cast<UINT32>(e->minimum) + index;
    if (position < index) return "";
    return nameAt(e->valueStrings, voiceElementParam8ValueStringsSum[getTypeIndx()][idx], position);
}

} // namespace CMA_tollan
