#pragma once
// The COM-style base of every object created across a library boundary, with
// the result codes that such objects answer. Reference counts are 32 bits.
#include "platform/corefoundation/CFUUID.h"
#include "tollan_types.h"

using HRESULT = SINT32;
using ULONG = UINT32;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80000001u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x80000002u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80000003u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80000004u);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80000007u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80000008u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);

// Every failure code has the top bit set.
inline constexpr bool SUCCEEDED(HRESULT result) {
    return result >= 0;
}
inline constexpr bool FAILED(HRESULT result) {
    return result < 0;
}

class IUnknown {
public:
    // Answers S_OK with an added reference in *out, or E_NOINTERFACE with null.
    virtual HRESULT QueryInterface(CFUUIDBytes interfaceId, void** out) = 0;
    // Both return the count after the change; Release deletes the object at 0.
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Objects go only through Release, never through delete on an interface.
    ~IUnknown() = default;
};
