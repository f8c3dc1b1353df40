#pragma once
// The simulated instrument's ports as JACK MIDI ports of its own, for the
// program: outputs and inputs "<device> Port1" to "Port4". A JACK client holds
// no input and output of the same name, and JACK renames a client whose name is
// taken, so the two directions are two clients, each named by the device name
// or a word-prefix of it ("VELKOR NEBLA-T QE", "VELKOR NEBLA-T", ...): whoever
// lists the ports as device (client) and port name, without repeating the
// device in the port, sees "<device> PortN" both ways.
#include "platform/siminstrument/SimTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tollan_sim {

class SimJackPorts {
public:
    // Called on a thread of the ports' own (never JACK's process thread).
    using Receive = std::function<void(int port, const UINT8* bytes, std::size_t length)>;
    // Called on JACK's thread when the server goes away.
    using Shutdown = std::function<void()>;

    // The names the two clients are tried under, in order.
    static std::vector<std::string> clientNameCandidates(const std::string& deviceName);

    // Null (and the reason) when no JACK server answers or the names are taken.
    static std::unique_ptr<SimJackPorts> open(const std::string& deviceName, Receive receive,
                                              Shutdown shutdown, std::string* error = nullptr);
    ~SimJackPorts();
    SimJackPorts(const SimJackPorts&) = delete;
    SimJackPorts& operator=(const SimJackPorts&) = delete;

    // Queues one message for the port; false when the queue is full. Messages
    // longer than a JACK period holds go out in pieces over several periods.
    bool send(int port, const Bytes& bytes);

    // The client that holds the outputs (the editor's sources), and the inputs'.
    const std::string& outputClientName() const;
    const std::string& inputClientName() const;

    struct State;

private:
    explicit SimJackPorts(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace tollan_sim
