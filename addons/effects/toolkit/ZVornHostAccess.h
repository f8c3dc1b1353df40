#pragma once
// What the editor-bound storage asks of the instrument's parameter memory,
// kept in one place so the rest of the storage needs no framework headers.
#include "tollan_types.h"

class IMemAPI;
class TMemProxy_tollan;

struct ZHostAddress {
    SINT16 block;
    SINT16 parameter;
    SINT16 channel;
};

// The address a host parameter binding is set to.
ZHostAddress zHostAddress(const TMemProxy_tollan& binding);
// The address's range; both 0 for an address the memory does not know.
void zHostRange(const IMemAPI& memApi, const ZHostAddress& address, SINT32& minimum, SINT32& maximum);
// The instrument's own text for value, at most n characters, terminated at
// text[n]; false (text untouched) when the memory has no text for the address.
bool zHostValueText(const IMemAPI& memApi, const ZHostAddress& address, SINT32 value, char* text, SINT32 n);
