/*
 * Makes one MIDI client with a source and a destination for each port, and carries bytes between
 * them and the instrument. Incoming packet lists reach the static received(), which finds the
 * object and port through the binding given as its reference pointer and calls the receive
 * function once per packet. Outgoing bytes are cut into packets, built into one list and handed
 * out through the port's source. Ports count from 1, the arrays from 0.
 */
#include "platform/siminstrument/SimVirtualPorts.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tollan_sim {

std::unique_ptr<SimVirtualPorts> SimVirtualPorts::open(const std::string& deviceName, Receive receive,
                                                       std::string* error) {
    auto fail = [&](const std::string& why, OSStatus status) {
        if (error) *error = why + " (" + std::to_string(status) + ")";
        return nullptr;
    };
    std::unique_ptr<SimVirtualPorts> ports(new SimVirtualPorts);
    // Stored before any destination exists, because a delivery may come as soon as one is made.
    ports->m_receive = std::move(receive);
    OSStatus status = MIDIClientCreate(deviceName.c_str(), nullptr, nullptr, &ports->m_client);
    // On this and the later failures the unique_ptr destroys the half-made object, whose
    // destructor disposes of the client if there is one.
    if (status != noErr) return fail("no MIDI client", status);
    for (int port = 1; port <= kSimPortCount; ++port) {
        const std::string name = deviceName + " Port" + std::to_string(port);
        // The destination is given this element's address, so it must stay put: the object is on
        // the heap and cannot be copied.
        ports->m_bindings[port - 1] = {ports.get(), port};
        MIDIEndpointRef& source = ports->m_sources[port - 1];
        MIDIEndpointRef& destination = ports->m_destinations[port - 1];
        status = MIDISourceCreate(ports->m_client, name.c_str(), &source);
        if (status != noErr) return fail("no source " + name, status);
        status = MIDIDestinationCreate(ports->m_client, name.c_str(), &SimVirtualPorts::received,
                                       &ports->m_bindings[port - 1], &destination);
        if (status != noErr) return fail("no destination " + name, status);
        MIDIEndpointSetDeviceName_tollan(source, deviceName.c_str());
        MIDIEndpointSetDeviceName_tollan(destination, deviceName.c_str());
    }
    return ports;
}

SimVirtualPorts::~SimVirtualPorts() {
    if (m_client != 0) MIDIClientDispose(m_client);
}

void SimVirtualPorts::received(const MIDIPacketList* list, UINT32 listBytes, void* refCon, void*) {
    const auto* binding = static_cast<const Binding*>(refCon);
    const UINT32 used = MIDIPacketListUsedBytes(list, listBytes);
    // A used size of zero drops the whole list before any packet is read.
    if (binding == nullptr || used == 0 || !binding->owner->m_receive) return;
    const auto* base = reinterpret_cast<const UINT8*>(list);
    UINT32 count = 0;
    std::memcpy(&count, base, sizeof count);
    std::size_t offset = kMIDIPacketListHeaderBytes;
    for (UINT32 i = 0; i < count; ++i) {
        UINT16 length = 0;
        // The length follows the packet's eight-byte time stamp.
        std::memcpy(&length, base + offset + 8, sizeof length);
        binding->owner->m_receive(binding->port, base + offset + kMIDIPacketHeaderBytes, length);
        offset += kMIDIPacketHeaderBytes + length;
    }
}

bool SimVirtualPorts::send(int port, const Bytes& bytes) {
    if (port < 1 || port > kSimPortCount || bytes.empty()) return false;
    // Packets of at most the longest a packet may be.
    const std::size_t packets = (bytes.size() + kMIDIPacketMaxLength - 1) / kMIDIPacketMaxLength;
    // One byte over the longest packet makes two packets, so two headers are counted.
    const std::size_t size = kMIDIPacketListHeaderBytes + packets * kMIDIPacketHeaderBytes + bytes.size();
    std::vector<UINT8> storage(size);
    auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
    MIDIPacket* packet = MIDIPacketListInit(list, static_cast<UINT32>(size));
    for (std::size_t done = 0; done < bytes.size() && packet != nullptr;) {
        const std::size_t chunk = std::min<std::size_t>(kMIDIPacketMaxLength, bytes.size() - done);
        // A null result ends the loop, and then nothing is sent, not even the chunks already
        // added.
        packet = MIDIPacketListAdd(list, static_cast<UINT32>(size), packet, 0, static_cast<UINT32>(chunk),
                                   bytes.data() + done);
        done += chunk;
    }
    if (packet == nullptr) return false;
    // Despite its name, MIDIReceived is the outgoing way: it passes the list to the input ports
    // connected to the source.
    return MIDIReceived(m_sources[port - 1], list, static_cast<UINT32>(size)) == noErr;
}

MIDIEndpointRef SimVirtualPorts::source(int port) const {
    return port >= 1 && port <= kSimPortCount ? m_sources[port - 1] : 0;
}

MIDIEndpointRef SimVirtualPorts::destination(int port) const {
    return port >= 1 && port <= kSimPortCount ? m_destinations[port - 1] : 0;
}

} // namespace tollan_sim
