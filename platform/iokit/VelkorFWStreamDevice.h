/*
 * Fixes the binary contract between a client and the stream-device driver: the identifiers to look
 * it up by, the function table, the notification callback and the record sizes. A client matches
 * services by the class name, creates a plug-in with the plug-in type and asks that plug-in for
 * the device interface. What it gets is a pointer to a table pointer, so calls take the form
 * (*iface)->Method(iface, ...). The assertions stop the build if the table's size or a checked
 * slot shifts.
 */
#pragma once
// The user-client interface of the FireWire stream-device driver, as its
// plug-in hands it out: a C-style COM table whose slot numbers are fixed by
// the driver. Slots the editor never calls are kept as placeholders so every
// slot keeps its number.
#include "platform/corefoundation/CFUUID.h"
#include "tollan_types.h"

#include <cstddef>

// The class name the driver's services are matched by.
inline constexpr char kVelkorFWStreamDeviceClass[] = "VelkorFWStreamDevice";

// FFC1AF3E-D305-4457-8150-2DFA2A684261: the driver's plug-in type.
inline constexpr CFUUIDBytes kVelkorFWStreamPlugInTypeBytes{0xFF, 0xC1, 0xAF, 0x3E, 0xD3, 0x05, 0x44, 0x57,
                                                            0x81, 0x50, 0x2D, 0xFA, 0x2A, 0x68, 0x42, 0x61};
// E085313E-8E5B-11DC-9EF6-000D93356148: the device interface.
inline constexpr CFUUIDBytes kVelkorFWStreamDeviceInterfaceBytes{0xE0, 0x85, 0x31, 0x3E, 0x8E, 0x5B, 0x11, 0xDC,
                                                                 0x9E, 0xF6, 0x00, 0x0D, 0x93, 0x35, 0x61, 0x48};

// What the driver calls on a notification: the object it was given, the
// event and four values.
using VelkorFWNotifyEntry = SINT32 (*)(void* object, UINT32 event, UINT32 a, UINT32 b, UINT32 c, UINT32 d);

// Every member is one pointer wide, so adding, removing or reordering one moves all slots after
// it. To put a placeholder to use, replace it where it stands with a function pointer.
struct VelkorFWStreamDeviceInterface {
    void* _reserved;                                                                           // 0
    // Slots 1 to 3 follow the usual COM order. As in all other slots, self is the pointer the
    // table was reached through, not the table itself.
    SINT32 (*QueryInterface)(void* self, CFUUIDBytes interfaceId, void** out);                 // 1
    UINT32 (*AddRef)(void* self);                                                              // 2
    UINT32 (*Release)(void* self);                                                             // 3
    SINT32 (*SetNotification)(void* self, VelkorFWNotifyEntry entry, void* object);            // 4
    void* _slot5;                                                                              // 5
    // The caller provides the whole block and writes kVelkorFWSystemInfoSize into its first 32-bit
    // word before calling.
    SINT32 (*GetSystemInfo)(void* self, void* systemInfo);                                     // 6
    SINT32 (*IsCurrentDevice)(void* self, UINT32* flag);                                       // 7
    void* _slot8;                                                                              // 8
    // The 64-bit device id travels as two halves: 0x0000000100000002 is passed as idHigh 1 and
    // idLow 2. The status block starts with its size word, here kVelkorFWDeviceStatusSize.
    SINT32 (*GetDeviceStatus)(void* self, UINT32 idHigh, UINT32 idLow, void* status);          // 9
    void* _slot10;                                                                             // 10
    void* _slot11;                                                                             // 11
    void* _slot12;                                                                             // 12
    SINT32 (*SetClockMode)(void* self, UINT32 a);                                              // 13
    SINT32 (*SetSyncMode)(void* self, UINT32 a);                                               // 14
    SINT32 (*SetRouting)(void* self, UINT32 a, UINT32 b, UINT32 c);                            // 15
    SINT32 (*SetMixerLevel)(void* self, UINT32 a, UINT32 b, UINT32 c, UINT32 d);               // 16
    SINT32 (*GetDeviceOption)(void* self, UINT32 idHigh, UINT32 idLow, UINT32* option);        // 17
    SINT32 (*SetClockSource)(void* self, UINT32 a, UINT32 b);                                  // 18
    void* _slot19;                                                                             // 19
    void* _slot20;                                                                             // 20
    void* _slot21;                                                                             // 21
    SINT32 (*SetMonitor)(void* self, UINT32 a);                                                // 22
    SINT32 (*SetInputGain)(void* self, UINT32 a, UINT32 b);                                    // 23
    SINT32 (*SetOutputGain)(void* self, UINT32 a, UINT32 b, UINT32 c);                         // 24
    void* _slot25;                                                                             // 25
    void* _slot26;                                                                             // 26
    SINT32 (*SetDeviceOption)(void* self, UINT32 idHigh, UINT32 idLow, UINT32 option);         // 27
    SINT32 (*ResetDevice)(void* self);                                                         // 28
    SINT32 (*GetDriverProperty)(void* self, UINT32 a, UINT32 b);                               // 29
};

inline constexpr int kVelkorFWStreamDeviceSlotCount = 30;
// Catches an added or lost slot. Counting in pointer sizes keeps it true for any pointer width;
// with 8-byte pointers the table is 30 * 8 = 240 bytes.
static_assert(sizeof(VelkorFWStreamDeviceInterface) == kVelkorFWStreamDeviceSlotCount * sizeof(void*));
// The offset checks catch what the size check cannot: moving a placeholder from before
// GetDeviceOption to after it keeps 30 slots, but puts that function at 16 instead of 17.
static_assert(offsetof(VelkorFWStreamDeviceInterface, Release) == 3 * sizeof(void*));
static_assert(offsetof(VelkorFWStreamDeviceInterface, IsCurrentDevice) == 7 * sizeof(void*));
static_assert(offsetof(VelkorFWStreamDeviceInterface, GetDeviceStatus) == 9 * sizeof(void*));
static_assert(offsetof(VelkorFWStreamDeviceInterface, GetDeviceOption) == 17 * sizeof(void*));
static_assert(offsetof(VelkorFWStreamDeviceInterface, SetDeviceOption) == 27 * sizeof(void*));
static_assert(offsetof(VelkorFWStreamDeviceInterface, GetDriverProperty) == 29 * sizeof(void*));

// Sizes of the records the driver fills; the caller sets the first word.
inline constexpr UINT32 kVelkorFWSystemInfoSize = 14484;
// Both sizes include the leading size word, so a status record has 4804 bytes for the driver to
// fill and a system record 14480.
inline constexpr UINT32 kVelkorFWDeviceStatusSize = 4808;
