#pragma once
// The free functions every COM-style object of the editor rests on: the atomic
// add behind reference counts and lock-free counters, component creation
// through the plug-in model, and UTF-16 strings handed to the host.
#include "IUnknown.h"
#include "Z_GUID.h"
#include "tollan_types.h"

class QString;

// Adds delta to *target as one atomic operation and returns the value before
// the addition; a delta of 0 is an atomic read. Wraps around on overflow.
SINT32 InterlockedExchangeAdd(SINT32* target, SINT32 delta);

// The interface through which CreateIUnknown initialises a new component.
class IInitialiseInstance : public IUnknown {
public:
    virtual HRESULT initialiseInstance(const Z_GUID& factoryId, const Z_GUID& typeId) = 0;

protected:
    ~IInitialiseInstance() = default;
};

// {814B47E3-F1BF-4F0B-BFA4-2F52C04383B7}, in the order it is written.
inline constexpr CFUUIDBytes kIInitialiseInstanceBytes{0x81, 0x4B, 0x47, 0xE3, 0xF1, 0xBF, 0x4F, 0x0B,
                                                       0xBF, 0xA4, 0x2F, 0x52, 0xC0, 0x43, 0x83, 0xB7};

// Creates a component of the type through the factory registered with the
// plug-in model and initialises it when it offers IInitialiseInstance. Both
// identifiers are taken as the 16 bytes they hold in memory. Null when the
// factory makes nothing or the initialisation fails.
IUnknown* CreateIUnknown(const Z_GUID& typeId, const Z_GUID& factoryId);

// A malloc'ed zero-terminated copy of the UTF-16 text, freed by the receiver
// with free(). A null text gives an empty string. Null when memory runs out or
// the text is longer than NS_Utilities_tollan::kMaxOLEStringLength units.
unsigned short* CreateOLEString(const unsigned short* text);
unsigned short* CreateOLEString(const QString& text);

namespace NS_Utilities_tollan {

// Longest text CreateOLEString copies: far beyond any name or list the host is
// given, and small enough that the byte count fits 32 bits everywhere.
inline constexpr int kMaxOLEStringLength = (1 << 24) - 1;

// UTF-16 units before the first 0; 0 for null.
int wideStrLen(const unsigned short* text);

// True when the result code means the user or the system cancelled.
bool aborted(SINT32 result);

} // namespace NS_Utilities_tollan
