#pragma once
// The plug-in model of the CoreFoundation stand-in: a table of factory
// functions keyed by factory UUID, each with the type UUIDs it can make.
// The table is process-wide and safe between threads.
#include "platform/corefoundation/CFUUID.h"

// Makes an instance of the given type; returns its IUnknown pointer as void*,
// or null.
using CFPlugInFactoryFunction = void* (*)(CFAllocatorRef allocator, CFUUIDRef typeUUID);

// Registers the function under the factory UUID. False for null arguments or a
// factory that already has a function.
bool CFPlugInRegisterFactoryFunction(CFUUIDRef factoryUUID, CFPlugInFactoryFunction function);

// Records that the factory makes the type (before or after its function is
// registered). False for null arguments.
bool CFPlugInRegisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID);

// Forgets the factory with its function and types. False when it is unknown.
bool CFPlugInUnregisterFactory(CFUUIDRef factoryUUID);

// The factory function's result for the type, or null when the factory has no
// function or was not registered for the type. The function runs outside the
// table's lock, so it may use the table itself.
void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID);
