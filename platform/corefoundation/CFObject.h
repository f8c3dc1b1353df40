#pragma once
// Common head of every object of the CoreFoundation stand-in. Each object is a
// standard-layout struct whose first member is this head, so a CFTypeRef can be
// turned back into its head whatever the object's kind.
#include "tollan_types.h"

#include <atomic>

struct TollanCFHead;

struct TollanCFClass {
    const char* name;
    void (*destroy)(TollanCFHead* object);
    bool (*equal)(const TollanCFHead* first, const TollanCFHead* second);
};

struct TollanCFHead {
    const TollanCFClass* cls;
    std::atomic<SINT32> refs;
    bool constant; // lives for the whole process; CFRelease ignores it
};
