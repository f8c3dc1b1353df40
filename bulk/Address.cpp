/*
 * Setting and comparing both come down to the three-byte overloads; the versions taking an Address
 * only unpack it through its getters.
 */
#include "bulk/Address.h"

namespace BDA_tollan {

Address::~Address() = default;

void Address::setAddress(UINT8 hi, UINT8 mid, UINT8 lo) {
    hi_ = hi;
    mid_ = mid;
    lo_ = lo;
}

// The argument is a by-value copy, so a derived object is sliced and its own getter overrides are
// not used.
void Address::setAddress(Address address) {
    setAddress(address.getHiAddress(), address.getMidAddress(), address.getLoAddress());
}

bool Address::isSameAddress(Address address) const {
    return isSameAddress(address.getHiAddress(), address.getMidAddress(), address.getLoAddress());
}

bool Address::isSameAddress(UINT8 hi, UINT8 mid, UINT8 lo) const {
    return hi_ == hi && mid_ == mid && lo_ == lo;
}

bool Address::isSameAddressHiLo(UINT8 hi, UINT8 lo) const { return hi_ == hi && lo_ == lo; }

bool Address::isSameAddressMidLo(UINT8 mid, UINT8 lo) const { return mid_ == mid && lo_ == lo; }

} // namespace BDA_tollan
