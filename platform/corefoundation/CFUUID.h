#pragma once
// UUIDs of the CoreFoundation stand-in: 16 bytes in the order they are written
// (the first byte is the first two hex digits of the text form).
#include "platform/corefoundation/CFBase.h"
#include "tollan_types.h"

struct CFUUIDBytes {
    UINT8 byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
    UINT8 byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};
static_assert(sizeof(CFUUIDBytes) == 16);

struct TollanCFUUID;
using CFUUIDRef = const TollanCFUUID*;

// A new UUID object with one reference; the caller releases it with CFRelease.
// Null only when memory runs out.
CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef allocator, CFUUIDBytes bytes);

// The one process-wide object for these bytes: the same bytes always give the
// same object, which is never freed (CFRelease on it does nothing).
CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef allocator, UINT8 byte0, UINT8 byte1, UINT8 byte2,
                                         UINT8 byte3, UINT8 byte4, UINT8 byte5, UINT8 byte6, UINT8 byte7,
                                         UINT8 byte8, UINT8 byte9, UINT8 byte10, UINT8 byte11, UINT8 byte12,
                                         UINT8 byte13, UINT8 byte14, UINT8 byte15);

// The 16 bytes of a UUID; all zero for null.
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);
