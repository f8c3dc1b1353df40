/*
 * Holds three bytes that start at zero and can be replaced or compared together, with two looser
 * comparisons that each leave one byte out. The accessors are virtual, so a derived class can
 * change what they report, but the comparisons read the stored bytes of this object directly.
 */
#pragma once
// The three-byte address (high, mid, low) of a bulk block.
#include "tollan_types.h"

namespace BDA_tollan {

class Address {
public:
    Address() = default;
    Address(UINT8 hi, UINT8 mid, UINT8 lo) : hi_(hi), mid_(mid), lo_(lo) {}
    Address(Address const&) = default;
    Address& operator=(Address const&) = default;
    virtual ~Address();

    virtual UINT8 getHiAddress() const { return hi_; }
    virtual UINT8 getMidAddress() const { return mid_; }
    virtual UINT8 getLoAddress() const { return lo_; }
    // Returns a plain Address by value, so changing the result leaves this object as it was.
    virtual Address getAddress() { return Address(hi_, mid_, lo_); }
    virtual void setAddress(UINT8 hi, UINT8 mid, UINT8 lo);
    virtual void setAddress(Address address);
    virtual bool isSameAddress(Address address) const;
    virtual bool isSameAddress(UINT8 hi, UINT8 mid, UINT8 lo) const;
    // Mid byte ignored.
    virtual bool isSameAddressHiLo(UINT8 hi, UINT8 lo) const;
    // High byte ignored.
    virtual bool isSameAddressMidLo(UINT8 mid, UINT8 lo) const;

private:
    UINT8 hi_ = 0;
    UINT8 mid_ = 0;
    UINT8 lo_ = 0;
};

} // namespace BDA_tollan
