#pragma once
// IOKit's user-client plug-in interface: a C-style COM object (a pointer to a
// table of functions, each taking the object first) that hands out the
// driver's own interfaces through QueryInterface.
#include "platform/corefoundation/CFUUID.h"
#include "platform/iokit/IOKitLib.h"
#include "tollan_types.h"

struct IOCFPlugInInterface {
    void* _reserved;
    SINT32 (*QueryInterface)(void* self, CFUUIDBytes interfaceId, void** out);
    UINT32 (*AddRef)(void* self);
    UINT32 (*Release)(void* self);
    UINT16 version;
    UINT16 revision;
};

// C244E858-109C-11D4-91D4-0050E4C6426F: the interface type every user-client
// plug-in is created with.
inline constexpr CFUUIDBytes kIOCFPlugInInterfaceIDBytes{0xC2, 0x44, 0xE8, 0x58, 0x10, 0x9C, 0x11, 0xD4,
                                                         0x91, 0xD4, 0x00, 0x50, 0xE4, 0xC6, 0x42, 0x6F};

// Creates the plug-in of the given type for the service. On success *plugIn
// holds the new object (null when the service has none for that type) and
// *score the driver's score; the caller destroys it with IODestroyPlugInInterface.
kern_return_t IOCreatePlugInInterfaceForService(io_service_t service, CFUUIDRef plugInType,
                                                CFUUIDRef interfaceType, IOCFPlugInInterface*** plugIn,
                                                SINT32* score);

// Releases a plug-in made by IOCreatePlugInInterfaceForService; null is ignored.
kern_return_t IODestroyPlugInInterface(IOCFPlugInInterface** plugIn);
