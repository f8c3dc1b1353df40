#pragma once
// The small MIDI services API the transport's back end calls: a client, input
// and output ports, the sources and destinations of the system with their
// names, connections from a source to an input port, and packet lists.
//
// Two back ends stand behind it:
//  - in-process virtual endpoints (MIDISourceCreate / MIDIDestinationCreate),
//    which tests and a simulated instrument create by name and exchange bytes
//    through (MIDIReceived feeds a source, a destination's read procedure gets
//    what is sent to it);
//  - the system's MIDI through RtMidi (the ALSA sequencer by default). The
//    environment variable TOLLAN_MIDI_SYSTEM selects it: "off" (or "0",
//    "none") leaves the system out, "jack" uses JACK instead of ALSA. Without
//    a sequencer it contributes no endpoints and logs one line.
//
// Virtual endpoints are listed first, in creation order, then the system's.
// Names are UTF-8. Read procedures run on the thread that delivers the bytes
// (the sender's thread for virtual endpoints, RtMidi's thread for the system);
// once MIDIPortDisconnectSource, MIDIPortDispose, MIDIEndpointDispose or
// MIDIClientDispose has returned, no call of the procedures concerned is in
// progress and none follows.
//
// Packet lists carry their size in bytes everywhere, so no reader has to trust
// the lengths inside them.
#include "tollan_types.h"

#include <cstddef>
#include <string>

using OSStatus = SINT32;
using ItemCount = UINT32;
using MIDITimeStamp = UINT64;

using MIDIObjectRef = UINT32;
using MIDIClientRef = MIDIObjectRef;
using MIDIPortRef = MIDIObjectRef;
using MIDIEndpointRef = MIDIObjectRef;
using MIDIEntityRef = MIDIObjectRef;
using MIDIDeviceRef = MIDIObjectRef;

inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus kMIDIInvalidClient = -10830;
inline constexpr OSStatus kMIDIInvalidPort = -10831;
inline constexpr OSStatus kMIDIWrongEndpointType = -10832;
inline constexpr OSStatus kMIDINoConnection = -10833;
inline constexpr OSStatus kMIDIUnknownEndpoint = -10834;
inline constexpr OSStatus kMIDIUnknownProperty = -10835;
inline constexpr OSStatus kMIDIMessageSendErr = -10838;
inline constexpr OSStatus kMIDIServerStartErr = -10839;
inline constexpr OSStatus kMIDIObjectNotFound = -10842;
inline constexpr OSStatus kMIDIInvalidArgument = -50;

// Packet layout: 8 bytes time stamp, 2 bytes length, then the data; the next
// packet follows directly after the data. A list starts with a 4-byte count.
#pragma pack(push, 1)
struct MIDIPacket {
    MIDITimeStamp timeStamp;
    UINT16 length;
    UINT8 data[256]; // a packet may be longer than declared, up to 65535 bytes
};
struct MIDIPacketList {
    UINT32 numPackets;
    MIDIPacket packet[1];
};
#pragma pack(pop)
static_assert(offsetof(MIDIPacket, length) == 8 && offsetof(MIDIPacket, data) == 10);
static_assert(offsetof(MIDIPacketList, packet) == 4);

inline constexpr UINT32 kMIDIPacketListHeaderBytes = 4;
inline constexpr UINT32 kMIDIPacketHeaderBytes = 10;
inline constexpr UINT32 kMIDIPacketMaxLength = 0xFFFF;

// Starts an empty list in a buffer of listBytes bytes; returns where the first
// packet goes, or null when the buffer cannot hold the count.
MIDIPacket* MIDIPacketListInit(MIDIPacketList* list, UINT32 listBytes);
// Appends a packet after current (the value returned by the previous call);
// returns where the next packet goes, or null when the packet does not fit in
// listBytes or is longer than kMIDIPacketMaxLength (the list is unchanged).
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, UINT32 listBytes, MIDIPacket* current, MIDITimeStamp time,
                              UINT32 length, const UINT8* data);
// Bytes the list occupies up to and including its last packet, or 0 when its
// packets do not lie inside listBytes.
UINT32 MIDIPacketListUsedBytes(const MIDIPacketList* list, UINT32 listBytes);

// Called with a packet list, its size in bytes, the input port's reference and
// the connection's reference (null for a destination's procedure).
using MIDIReadProc = void (*)(const MIDIPacketList* list, UINT32 listBytes, void* readProcRefCon,
                              void* srcConnRefCon);
using MIDINotifyProc = void (*)(const void* message, void* refCon);

OSStatus MIDIClientCreate(const char* name, MIDINotifyProc notifyProc, void* notifyRefCon, MIDIClientRef* outClient);
// Disposes of the client with its ports and its virtual endpoints.
OSStatus MIDIClientDispose(MIDIClientRef client);

OSStatus MIDIInputPortCreate(MIDIClientRef client, const char* name, MIDIReadProc readProc, void* refCon,
                             MIDIPortRef* outPort);
OSStatus MIDIOutputPortCreate(MIDIClientRef client, const char* name, MIDIPortRef* outPort);
OSStatus MIDIPortDispose(MIDIPortRef port);
// One connection per source and port; connecting again replaces the reference.
OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon);
OSStatus MIDIPortDisconnectSource(MIDIPortRef port, MIDIEndpointRef source);

ItemCount MIDIGetNumberOfSources();
MIDIEndpointRef MIDIGetSource(ItemCount index); // 0 when there is none
ItemCount MIDIGetNumberOfDestinations();
MIDIEndpointRef MIDIGetDestination(ItemCount index);

using MIDIPropertyID = const char*;
inline constexpr MIDIPropertyID kMIDIPropertyName = "name";

// kMIDIUnknownProperty when the object has no such property.
OSStatus MIDIObjectGetStringProperty(MIDIObjectRef object, MIDIPropertyID property, std::string* outValue);
OSStatus MIDIObjectSetStringProperty(MIDIObjectRef object, MIDIPropertyID property, const char* value);
OSStatus MIDIObjectRemoveProperty(MIDIObjectRef object, MIDIPropertyID property);

// kMIDIObjectNotFound for an endpoint without entity (virtual endpoints have
// none unless given a device) or an entity without device.
OSStatus MIDIEndpointGetEntity(MIDIEndpointRef endpoint, MIDIEntityRef* outEntity);
OSStatus MIDIEntityGetDevice(MIDIEntityRef entity, MIDIDeviceRef* outDevice);

// Sends the packets to a destination through an output port.
OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list, UINT32 listBytes);

// Virtual endpoints, owned by the client that made them.
OSStatus MIDISourceCreate(MIDIClientRef client, const char* name, MIDIEndpointRef* outSource);
OSStatus MIDIDestinationCreate(MIDIClientRef client, const char* name, MIDIReadProc readProc, void* refCon,
                               MIDIEndpointRef* outDestination);
OSStatus MIDIEndpointDispose(MIDIEndpointRef endpoint);
// Hands packets to every input port connected to a virtual source.
OSStatus MIDIReceived(MIDIEndpointRef source, const MIDIPacketList* list, UINT32 listBytes);

// For tests: while set, MIDIClientCreate fails as when no MIDI server runs.
void MIDIRefuseNewClients_tollan(bool refuse);

// Whether the system's MIDI was asked for and could not be reached (no ALSA
// sequencer, no JACK server), and then why, in a few words ("no ALSA
// sequencer at /dev/snd/seq"; its log line says the same).
// False while it works, before it was first used, and when TOLLAN_MIDI_SYSTEM
// switches it off.
bool MIDISystemMissing_tollan(std::string* why = nullptr);

// For tests: the system's MIDI counts as one that cannot be reached, for that
// reason (null: as the environment says again). It is opened anew on its next use.
void MIDISimulateMissingSystem_tollan(const char* why);

// Puts a virtual endpoint on an entity of a device with that name (null
// removes it again), as a simulated instrument's ports are.
OSStatus MIDIEndpointSetDeviceName_tollan(MIDIEndpointRef endpoint, const char* deviceName);
