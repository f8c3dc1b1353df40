#include "instrument/model/VoiceSpecInterfaces.h"

#include "instrument/model/VoiceValueStrings.h"
#include "services/events/UDebug.h"

namespace CMA_tollan {

namespace {

constexpr UINT8 WidthFull = 255;

template <std::size_t N> VoiceValueList listOf(std::array<UINT8, N> const& values) {
    return {values.data(), static_cast<UINT32>(N)};
}

void overMaximum() { UDebug::dumpDummy("ParameterSpecInterface::increase:: over maximum value.\n"); }
void underMinimum() { UDebug::dumpDummy("ParameterSpecInterface::decrease:: under minimum value.\n"); }

// Clamps into minimum..maximum as every spec does.
template <class Spec> bool clamp(Spec& spec, UINT32 idx, UINT8& value) {
    if (value > spec.maximum(idx)) {
        value = spec.maximum(idx);
        UDebug::dumpDummy("ParameterSpecInterface::correct:: over maximum value.\n");
    } else if (value < spec.minimum(idx)) {
        value = spec.minimum(idx);
        UDebug::dumpDummy("ParameterSpecInterface::correct:: under minimum value.\n");
    }
    return true;
}

// Steps a list-driven value to its neighbour in the list. A value that is not in
// the list steps to the nearest list value in that direction.
template <class Spec> bool stepUp(Spec& spec, UINT32 idx, VoiceValueList const& list, UINT8& value) {
    UINT8 next = value;
    if (value < spec.maximum(idx) && list.next(value, next)) {
        value = next;
        return true;
    }
    overMaximum();
    return false;
}
template <class Spec> bool stepDown(Spec& spec, UINT32 idx, VoiceValueList const& list, UINT8& value) {
    UINT8 previous = value;
    if (value > spec.minimum(idx) && list.previous(value, previous)) {
        value = previous;
        return true;
    }
    underMinimum();
    return false;
}

// The name at a position of the entry's list, or "" past the list's end.
char const* nameInList(char const* const* list, UINT32 listSum, UINT32 position) {
    if (!list || position >= listSum) return "";
    return list[position];
}

} // namespace

UINT32 VoiceValueList::position(UINT8 value) const {
    for (UINT32 p = 0; p < size; ++p)
        if (values[p] == value) return p;
    return size;
}

UINT8 VoiceValueList::at(UINT32 index) const {
    if (size == 0) return 0;
    return values[index < size ? index : size - 1];
}

bool VoiceValueList::next(UINT8 value, UINT8& out) const {
    for (UINT32 p = 0; p < size; ++p)
        if (values[p] > value) {
            out = values[p];
            return true;
        }
    return false;
}

bool VoiceValueList::previous(UINT8 value, UINT8& out) const {
    for (UINT32 p = size; p > 0; --p)
        if (values[p - 1] < value) {
            out = values[p - 1];
            return true;
        }
    return false;
}

// ---- common ---------------------------------------------------------------------

VoiceValueList CommonParam8SpecInterface::valueList(UINT32 idx) {
    if (isSource(idx)) return listOf(commonControllerSetSourceValueTable);
    if (isDestination(idx))
        return getTypeIndx() == 1 ? listOf(drumCommonControllerSetDestinationValueTable)
                                  : listOf(normalCommonControllerSetDestinationValueTable);
    if (isLfoDestination(idx) && getTypeIndx() == 0) return listOf(normalCommonLfoBoxDestinationValueTable);
    return {};
}

UINT32 CommonParam8SpecInterface::sum(UINT32 idx) {
    if (idx == Index_Category1Sub || idx == Index_Category2Sub) return static_cast<UINT32>(maximum(idx)) + 1;
    if (isSource(idx)) return commonControllerSetSourceValueTableSum;
    if (isDestination(idx))
        return getTypeIndx() == 1 ? drumCommonControllerSetDestinationValueTableSum
                                  : normalCommonControllerSetDestinationValueTableSum;
    if (idx == Index_LfoTempoSpeed) {
        UINT32 count = VoiceCommonParam8TableInterface::sum(idx);
        UINT32 low = VoiceCommonParam8TableInterface::minimum(idx);
        return count > low ? count - low : 0;
    }
    if (isLfoDestination(idx) && getTypeIndx() == 0) return normalCommonLfoBoxDestinationValueTableSum;
    return VoiceCommonParam8TableInterface::sum(idx);
}

UINT8 CommonParam8SpecInterface::maximum(UINT32 idx) {
    if ((idx == Index_Category1Sub || idx == Index_Category2Sub) && block_) {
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
    UINT32 position = static_cast<UINT32>(e->minimum) + index;
    if (position < index) return "";
    return nameInList(e->valueStrings, voiceCommonParam8ValueStringsSum[getTypeIndx()][idx], position);
}

UINT32 CommonParam8SpecInterface::indexFromValue(UINT32 idx, UINT8 const& value) {
    if (isSource(idx)) return listOf(commonControllerSetSourceValueTable).position(value);
    if (isDestination(idx)) return value > 64 ? static_cast<UINT32>(value) - 32 : value;
    if (isLfoDestination(idx) && getTypeIndx() == 0) return value >= 64 ? static_cast<UINT32>(value) - 32 : value;
    return VoiceCommonParam8TableInterface::indexFromValue(idx, value);
}

UINT8 CommonParam8SpecInterface::valueFromIndex(UINT32 idx, UINT32 index) {
    VoiceValueList list = valueList(idx);
    if (!list.empty()) return list.at(index);
    return VoiceCommonParam8TableInterface::valueFromIndex(idx, index);
}

bool CommonParam8SpecInterface::increase(Block& block, UINT32 idx, UINT8& value) {
    VoiceValueList list = valueList(idx);
    if (!list.empty()) return stepUp(*this, idx, list, value);
    return VoiceCommonParam8TableInterface::increase(block, idx, value);
}

bool CommonParam8SpecInterface::decrease(Block& block, UINT32 idx, UINT8& value) {
    VoiceValueList list = valueList(idx);
    if (!list.empty()) return stepDown(*this, idx, list, value);
    return VoiceCommonParam8TableInterface::decrease(block, idx, value);
}

bool CommonParam8SpecInterface::correct(Block&, UINT32 idx, UINT8& value) {
    if (isSource(idx) && !listOf(commonControllerSetSourceValueTable).contains(value)) return false;
    if (isDestination(idx) && value >= 33 && value <= 64) return false;
    if (isLfoDestination(idx) && getTypeIndx() == 0 && value >= 32 && value <= 63) return false;
    return clamp(*this, idx, value);
}

// ---- element --------------------------------------------------------------------

VoiceValueList ElementParam8SpecInterface::valueList(UINT32 idx) {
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

char const* ElementParam8SpecInterface::nameFromIndex(UINT32 idx, UINT8 width, UINT8, UINT32 index) {
    if (width < WidthFull && idx == Index_XaControl) return nameInList(SaModeStringsShort.data(), SaModeStringsShortSum, index);
    if (width < WidthFull && idx == Index_FilterType)
        return nameInList(FilterTypeStringsShort.data(), FilterTypeStringsShortSum, index);
    Entry const* e = entry(idx);
    if (!e || !e->valueStrings) return "";
    UINT32 position = static_cast<UINT32>(e->minimum) + index;
    if (position < index) return "";
    return nameInList(e->valueStrings, voiceElementParam8ValueStringsSum[getTypeIndx()][idx], position);
}

UINT32 ElementParam8SpecInterface::indexFromValue(UINT32 idx, UINT8 const& value) {
    VoiceValueList list = valueList(idx);
    if (!list.empty()) return list.position(value);
    return VoiceElementParam8TableInterface::indexFromValue(idx, value);
}

UINT8 ElementParam8SpecInterface::valueFromIndex(UINT32 idx, UINT32 index) {
    VoiceValueList list = valueList(idx);
    if (!list.empty()) return list.at(index);
    return VoiceElementParam8TableInterface::valueFromIndex(idx, index);
}

bool ElementParam8SpecInterface::increase(Block& block, UINT32 idx, UINT8& value) {
    VoiceValueList list = valueList(idx);
    if (!list.empty()) return stepUp(*this, idx, list, value);
    return VoiceElementParam8TableInterface::increase(block, idx, value);
}

bool ElementParam8SpecInterface::decrease(Block& block, UINT32 idx, UINT8& value) {
    VoiceValueList list = valueList(idx);
    if (!list.empty()) return stepDown(*this, idx, list, value);
    return VoiceElementParam8TableInterface::decrease(block, idx, value);
}

bool ElementParam8SpecInterface::correct(Block&, UINT32 idx, UINT8& value) {
    VoiceValueList list = valueList(idx);
    if (!list.empty() && !list.contains(value)) return false;
    return clamp(*this, idx, value);
}

} // namespace CMA_tollan
