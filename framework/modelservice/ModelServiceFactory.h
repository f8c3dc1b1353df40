#pragma once
// The factory through which the host obtains the instrument's parameter
// memory. It answers only the IMemAPI identifier; the memory object itself is
// made by the editor core's derived factory.
#include "IUnknown.h"
#include "tollan_types.h"

// 276D36C7-A738-442A-A2E4-A54D6C41E304, in CoreFoundation byte order.
inline constexpr CFUUIDBytes kIMemAPIInterfaceBytes{0x27, 0x6D, 0x36, 0xC7, 0xA7, 0x38, 0x44, 0x2A,
                                                    0xA2, 0xE4, 0xA5, 0x4D, 0x6C, 0x41, 0xE3, 0x04};

class ModelServiceFactory : public IUnknown {
public:
    // A new memory object in *out, holding the one reference that passes to
    // the caller; E_NOINTERFACE (0x80000004) with null for any other
    // identifier, a null out or a creation that made nothing.
    HRESULT QueryInterface(CFUUIDBytes interfaceId, void** out) override;
    ULONG AddRef() override;
    // Deletes the factory when the count reaches 0.
    ULONG Release() override;
    virtual ~ModelServiceFactory();
    // A new memory object holding one reference; null when none could be made.
    virtual void* createModelServiceIMemAPI() = 0;

protected:
    ModelServiceFactory() = default;
    ModelServiceFactory(const ModelServiceFactory&) = delete;
    ModelServiceFactory& operator=(const ModelServiceFactory&) = delete;

    // The derived factory sets its starting count (1).
    SINT32 m_cRef = 1;
};
