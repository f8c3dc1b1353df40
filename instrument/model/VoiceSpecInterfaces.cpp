#include "instrument/model/VoiceSpecInterfaces.h"

#include "instrument/model/VoiceValueStrings.h"
#include "services/events/UDebug.h"

namespace CMA_tollan {

namespace {

constexpr UINT8 WidthFull = 255;

} // namespace

// ---- list-driven values -----------------------------------------------------------

bool ListDrivenSpec::stepUp(VoiceValueList const& list, UINT8 maximum, UINT8& value) {
    UINT8 next = value;
    if (value < maximum && list.next(value, next)) {
        value = next;
        return true;
    }
    UDebug::dumpDummy("ParameterSpecInterface::increase:: over maximum value.\n");
    return false;
}

bool ListDrivenSpec::stepDown(VoiceValueList const& list, UINT8 minimum, UINT8& value) {
    UINT8 previous = value;
    if (value > minimum && list.previous(value, previous)) {
        value = previous;
        return true;
    }
    UDebug::dumpDummy("ParameterSpecInterface::decrease:: under minimum value.\n");
    return false;
}

char const* ListDrivenSpec::nameAt(char const* const* names, UINT32 namesSum, UINT32 index) {
    return names && index < namesSum ? names[index] : "";
}

bool ListDrivenSpec::clampInto(UINT8 minimum, UINT8 maximum, UINT8& value) {
    if (value > maximum) {
        value = maximum;
        UDebug::dumpDummy("ParameterSpecInterface::correct:: over maximum value.\n");
    } else if (value < minimum) {
        value = minimum;
        UDebug::dumpDummy("ParameterSpecInterface::correct:: under minimum value.\n");
    }
    return true;
}

bool ListDrivenSpec::clamp(ModelSrv_tollan::ParameterSpecInterface<UINT8>& spec, UINT32 idx, UINT8& value) {
    return clampInto(spec.minimum(idx), spec.maximum(idx), value);
}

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
    return nameAt(e->valueStrings, voiceCommonParam8ValueStringsSum[getTypeIndx()][idx], position);
}

UINT32 CommonParam8SpecInterface::indexFromValue(UINT32 idx, UINT8 const& value) {
    if (isSource(idx)) return listOf(commonControllerSetSourceValueTable).position(value);
    if (isDestination(idx)) return value > 64 ? static_cast<UINT32>(value) - 32 : value;
    if (isLfoDestination(idx) && getTypeIndx() == 0) return value >= 64 ? static_cast<UINT32>(value) - 32 : value;
    return VoiceCommonParam8TableInterface::indexFromValue(idx, value);
}

bool CommonParam8SpecInterface::correct(Block&, UINT32 idx, UINT8& value) {
    if (isSource(idx) && !listOf(commonControllerSetSourceValueTable).contains(value)) return false;
    if (isDestination(idx) && value >= 33 && value <= 64) return false;
    if (isLfoDestination(idx) && getTypeIndx() == 0 && value >= 32 && value <= 63) return false;
    return clamp(*this, idx, value);
}

// ---- element --------------------------------------------------------------------

VoiceValueList ElementParam8SpecInterface::listedValues(UINT32 idx) {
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
