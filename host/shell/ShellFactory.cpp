/*
 * Makes components for the host by plug-in type UUID. setShellComponentCreator_tollan fills a
 * table with one atomic slot per component type, and MacLoaderFactory matches the UUID and calls
 * that slot's creator. A slot has to be filled before the host asks for its type, or the request
 * yields null and a warning.
 */
#include "host/shell/ShellFactory.h"

#include "ShellInterfaces.h"
#include "platform/corefoundation/CFUUID.h"

#include <QtGlobal>

#include <atomic>

namespace {

// Constant-initialised: the host may call the factory as soon as the library
// is loaded.
std::atomic<ShellComponentCreator_tollan> s_creators[kShellComponentTypeCount] = {};

// The result is CoreFoundation's constant UUID, which must not be released, so callers compare it
// and drop it.
CFUUIDRef constantUUID(const CFUUIDBytes& b)
{
    return CFUUIDGetConstantUUIDWithBytes(kCFAllocatorDefault, b.byte0, b.byte1, b.byte2, b.byte3, b.byte4,
                                          b.byte5, b.byte6, b.byte7, b.byte8, b.byte9, b.byte10, b.byte11,
                                          b.byte12, b.byte13, b.byte14, b.byte15);
}

void* create(EShellComponentType_tollan type)
{
    // Loaded once, so the null test and the call use the same creator even if the slot is
    // exchanged in between.
    ShellComponentCreator_tollan creator = s_creators[int(type)].load();
    if (creator == nullptr) {
        qWarning("MacLoaderFactory: no component is built for factory type %d; nothing made", int(type));
        return nullptr;
    }
    return static_cast<void*>(creator());
}

} // namespace

// Returns the creator that was replaced, so a caller can put it back; a null creator empties the
// slot. Null comes back both for an empty slot and for a type out of range.
ShellComponentCreator_tollan setShellComponentCreator_tollan(EShellComponentType_tollan type,
                                                             ShellComponentCreator_tollan creator)
{
    const int index = int(type);
    if (index < 0 || index >= kShellComponentTypeCount)
        return nullptr;
    return s_creators[index].exchange(creator);
}

extern "C" __attribute__((visibility("default"))) void* MacLoaderFactory(CFAllocatorRef, CFUUIDRef typeID)
{
    if (CFEqual(typeID, constantUUID(kIPropertyPageBytes)))
        return create(EShellComponentType_tollan::PropertyPage);
    if (CFEqual(typeID, constantUUID(kIMPInitialiseBytes)))
        return create(EShellComponentType_tollan::Initialise);
    // An unknown type gets null without a warning, unlike a known type whose slot is empty.
    return nullptr;
}
