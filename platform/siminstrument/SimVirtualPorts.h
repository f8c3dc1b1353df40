#pragma once
// The simulated instrument's ports as in-process virtual endpoints of the MIDI
// services: for each of ports 1 to 4 a source (what the instrument sends) and a
// destination (what it receives), both named "<device> PortN" on a device of
// that name, as the instrument's own driver shows them.
#include "platform/coremidi/MIDIServices.h"
#include "platform/siminstrument/SimTypes.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace tollan_sim {

class SimVirtualPorts {
public:
    // Called on the sender's thread with the port and the bytes of one packet.
    using Receive = std::function<void(int port, const UINT8* bytes, std::size_t length)>;

    // Null (and the reason) when the endpoints cannot be made.
    static std::unique_ptr<SimVirtualPorts> open(const std::string& deviceName, Receive receive,
                                                 std::string* error = nullptr);
    // Disposes of the endpoints; no receive call runs once it returns.
    ~SimVirtualPorts();
    SimVirtualPorts(const SimVirtualPorts&) = delete;
    SimVirtualPorts& operator=(const SimVirtualPorts&) = delete;

    // Hands the bytes to every input port connected to the port's source.
    bool send(int port, const Bytes& bytes);

    MIDIEndpointRef source(int port) const;
    MIDIEndpointRef destination(int port) const;

private:
    SimVirtualPorts() = default;
    static void received(const MIDIPacketList* list, UINT32 listBytes, void* refCon, void* connRefCon);

    struct Binding {
        SimVirtualPorts* owner = nullptr;
        int port = 0;
    };
    MIDIClientRef m_client = 0;
    Receive m_receive;
    std::array<Binding, kSimPortCount> m_bindings{};
    std::array<MIDIEndpointRef, kSimPortCount> m_sources{};
    std::array<MIDIEndpointRef, kSimPortCount> m_destinations{};
};

} // namespace tollan_sim
