#pragma once
// The system's MIDI ports through RtMidi, behind the MIDI services API. Only
// MIDIServices.cpp uses this; nothing RtMidi leaks out of it.
#include "platform/coremidi/SysExJoiner.h"
#include "tollan_types.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tollan_midi {

// Writes one line "MIDIServices: ..." to the standard error.
void midiLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An open input from one system port; bytes arrive on RtMidi's thread until it
// is destroyed (the destructor waits for a running delivery).
class SystemInput {
public:
    using Deliver = void (*)(void* target, const UINT8* bytes, std::size_t length);
    virtual ~SystemInput() = default;
};

// An open output to one system port.
class SystemOutput {
public:
    virtual ~SystemOutput() = default;
    virtual bool send(const UINT8* bytes, std::size_t length) = 0;
};

// The name this process's system clients go by ("tollan-editor-<pid>"), unique
// on the machine, so that their own ports can be told from everyone else's.
const std::string& systemClientName();

// Whether a full port name ("client:port", as ALSA and JACK list them) names a
// port of a client called clientName; JACK makes a repeated client name unique
// with "-NN", which still counts as that client.
bool systemPortIsOwn(const std::string& fullName, const std::string& clientName);

class SystemMIDI {
public:
    // Null when switched off by TOLLAN_MIDI_SYSTEM or when no sequencer can be
    // reached (then one line is logged, and why, in a few words, goes to
    // *missing).
    static std::unique_ptr<SystemMIDI> open(std::string* missing = nullptr);
    virtual ~SystemMIDI() = default;

    // Full port names as RtMidi reports them, in its order, without this
    // process's own ports (opening a port must not change the list, nor would
    // anyone want to talk to themselves); empty on failure.
    virtual std::vector<std::string> portNames(bool output) = 0;
    // The port of that name opened, or null.
    virtual std::unique_ptr<SystemInput> openInput(const std::string& portName, SystemInput::Deliver deliver,
                                                   void* target) = 0;
    virtual std::unique_ptr<SystemOutput> openOutput(const std::string& portName) = 0;
};

} // namespace tollan_midi
