#pragma once
// The CoreFoundation basics the editor relies on: reference-counted objects
// behind opaque pointers, released and compared through the generic calls.
// Allocators exist only as an argument; every object comes from the heap.

struct TollanCFAllocator;

using CFTypeRef = const void*;
using CFAllocatorRef = const TollanCFAllocator*;

inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

// Drops one reference; the object goes with the last one. Constant objects and
// null are left alone.
void CFRelease(CFTypeRef object);

// True for the same object, or two objects of one kind with equal contents.
// Null never equals anything.
bool CFEqual(CFTypeRef first, CFTypeRef second);
