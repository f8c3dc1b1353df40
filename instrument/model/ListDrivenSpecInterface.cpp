/*
 * Steps, names and clamps 8-bit values that come from a list. The step methods check the limit
 * first and then ask SpecValueList for the neighbouring value, while the clamp works from the
 * limits alone. The searches rely on the list being in ascending order.
 */
#include "instrument/model/ListDrivenSpecInterface.h"

#include "services/events/UDebug.h"

namespace CMA_tollan {

bool ListDrivenSpec::stepUp(SpecValueList const& list, UINT8 maximum, UINT8& value) {
    UINT8 next = value;
    if (value < maximum && list.next(value, next)) {
        value = next;
        return true;
    }
    UDebug::dumpDummy("ParameterSpecInterface::increase:: over maximum value.\n");
    return false;
}

bool ListDrivenSpec::stepDown(SpecValueList const& list, UINT8 minimum, UINT8& value) {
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

// Answers true even when it had to change the value, so the result does not tell a caller whether
// clamping took place.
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

UINT32 SpecValueList::position(UINT8 value) const {
    for (UINT32 p = 0; p < size; ++p)
        if (values[p] == value) return p;
    return size;
}

UINT8 SpecValueList::at(UINT32 index) const {
    // Must come before the index is limited, since size - 1 would wrap for an empty list.
    if (size == 0) return 0;
    return values[index < size ? index : size - 1];
}

// The first larger entry is the nearest only because the list ascends: in 1, 4, 9 a value of 5
// gives 9, and previous gives 4.
bool SpecValueList::next(UINT8 value, UINT8& out) const {
    for (UINT32 p = 0; p < size; ++p)
        if (values[p] > value) {
            out = values[p];
            return true;
        }
    return false;
}

bool SpecValueList::previous(UINT8 value, UINT8& out) const {
    for (UINT32 p = size; p > 0; --p)
        if (values[p - 1] < value) {
            out = values[p - 1];
            return true;
        }
    return false;
}

} // namespace CMA_tollan
