#pragma once
// The small part of IOKit the device access uses: the master port, matching
// services by class name, walking them with an iterator and releasing the
// handles. No kernel driver exists here: the only services there can be are
// the scripted fake devices of FakeFWStreamDriver.h, and none exist unless a
// test installs them.
#include "tollan_types.h"

using kern_return_t = SINT32;
using IOReturn = kern_return_t;
using mach_port_t = UINT32;
using io_object_t = UINT32;
using io_iterator_t = io_object_t;
using io_service_t = io_object_t;

inline constexpr kern_return_t KERN_SUCCESS = 0;
inline constexpr kern_return_t KERN_FAILURE = 5;
inline constexpr IOReturn kIOReturnSuccess = 0;
inline constexpr IOReturn kIOReturnError = static_cast<IOReturn>(0xE00002BCu);
inline constexpr IOReturn kIOReturnNoMemory = static_cast<IOReturn>(0xE00002BDu);
inline constexpr IOReturn kIOReturnBadArgument = static_cast<IOReturn>(0xE00002C2u);
inline constexpr IOReturn kIOReturnUnsupported = static_cast<IOReturn>(0xE00002C7u);

inline constexpr mach_port_t MACH_PORT_NULL = 0;
inline constexpr io_object_t IO_OBJECT_NULL = 0;

// A matching description made by IOServiceMatching; consumed by
// IOServiceGetMatchingServices, which releases it in every case.
struct TollanIOMatching;
using IOMatchingDictionaryRef = TollanIOMatching*;

// The port through which services are looked up.
kern_return_t IOMasterPort(mach_port_t bootstrapPort, mach_port_t* masterPort);

// A description matching services of the class; null for a null or empty name.
IOMatchingDictionaryRef IOServiceMatching(const char* className);

// Releases a description that was never handed to IOServiceGetMatchingServices.
void IOMatchingRelease(IOMatchingDictionaryRef matching);

// An iterator over the services the description matches, in the order they
// were found; released with IOObjectRelease.
kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, IOMatchingDictionaryRef matching,
                                           io_iterator_t* existing);

// The next service of the iterator with one reference for the caller, or
// IO_OBJECT_NULL when there is none left.
io_object_t IOIteratorNext(io_iterator_t iterator);

// Gives up a handle from IOServiceGetMatchingServices or IOIteratorNext.
kern_return_t IOObjectRelease(io_object_t object);
