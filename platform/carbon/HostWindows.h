#pragma once
// Window attributes of the host's windows, as the editor asks for them
// (GetWindowAttributes): the host program registers each window it hands to
// the shell with its attributes; a window it did not register is unknown.
#include "HostInterfaces.h"
#include "tollan_types.h"

using OSStatus = SINT32;

// Answer for a window that was not registered.
inline constexpr OSStatus errInvalidWindowRef = -5600;

// The attributes registered for window; errInvalidWindowRef (and 0 in
// *attributes) for an unknown window, -50 without attributes.
OSStatus GetWindowAttributes(MPHostWindowRef window, UINT32* attributes);

// Registers (or re-registers) a window with its attributes, and forgets it.
// Any thread.
void HostWindowRegister_tollan(MPHostWindowRef window, UINT32 attributes);
void HostWindowUnregister_tollan(MPHostWindowRef window);
