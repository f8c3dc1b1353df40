/*
 * Answers the host's interface request by having the derived factory create a memory object, while
 * an interlocked count decides when the factory itself goes.
 */
#include "framework/modelservice/ModelServiceFactory.h"

#include "framework/utilities/ComSupport.h"

#include <cstring>

HRESULT ModelServiceFactory::QueryInterface(CFUUIDBytes interfaceId, void** out) {
    if (!out)
        return E_NOINTERFACE;
    *out = nullptr;
    // IUnknown's own identifier included, nothing else is answered.
    if (std::memcmp(&interfaceId, &kIMemAPIInterfaceBytes, sizeof(CFUUIDBytes)) == 0)
        *out = createModelServiceIMemAPI();
    return *out ? S_OK : E_NOINTERFACE;
}

ULONG ModelServiceFactory::AddRef() {
    return static_cast<ULONG>(InterlockedExchangeAdd(&m_cRef, 1) + 1);
}

ULONG ModelServiceFactory::Release() {
    const SINT32 count = InterlockedExchangeAdd(&m_cRef, -1) - 1;
    if (count == 0)
        delete this;
    // Uses the local copy, since the member is gone once the object has deleted itself.
    return static_cast<ULONG>(count);
}

ModelServiceFactory::~ModelServiceFactory() = default;
