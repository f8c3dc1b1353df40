#include "platform/coremidi/MIDISystem.h"
#include "framework/utilities/ThreadHandOver.h"

#include <RtMidi.h>

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tollan_midi {

void midiLog(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "MIDIServices: %s\n", line);
}

const std::string& systemClientName() {
    static const std::string name = "tollan-editor-" + std::to_string(::getpid());
    return name;
}

bool systemPortIsOwn(const std::string& fullName, const std::string& clientName) {
    if (clientName.empty()) return false;
    const std::size_t colon = fullName.find(':');
    if (colon == std::string::npos) return false;
    const std::string client = fullName.substr(0, colon);
    if (client == clientName) return true;
    if (client.size() <= clientName.size() + 1 || client.compare(0, clientName.size(), clientName) != 0 ||
        client[clientName.size()] != '-')
        return false;
    return client.find_first_not_of("0123456789", clientName.size() + 1) == std::string::npos;
}

namespace {

// RtMidi reports errors through this instead of printing or throwing.
void reportError(RtMidiError::Type type, const std::string& text, void*) {
    if (type == RtMidiError::DEBUG_WARNING) return;
    midiLog("%s", text.c_str());
}

// The index of the port with that name now, or -1.
template <typename Midi>
int indexOf(Midi& midi, const std::string& portName) {
    const unsigned count = midi.getPortCount();
    for (unsigned index = 0; index < count; ++index) {
        if (midi.getPortName(index) == portName) return static_cast<int>(index);
    }
    return -1;
}

class RtInput final : public SystemInput {
public:
    RtInput(std::unique_ptr<RtMidiIn> in, Deliver deliver, void* target)
        : m_in(std::move(in)), m_deliver(deliver), m_target(target) {}

    ~RtInput() override {
        // Closing joins RtMidi's input thread, so no delivery outlives this.
        try {
            m_in->cancelCallback();
            m_in->closePort();
        } catch (const RtMidiError& error) {
            midiLog("closing an input: %s", error.what());
        }
    }

    // May throw RtMidiError; the caller reports it.
    void open(unsigned index) {
        // RtMidi hands this object to its input thread through JACK or ALSA, whose
        // own hand-over the thread sanitizer cannot see.
        Tollan_Threads::publish(this);
        m_in->setCallback(&RtInput::received, this);
        m_in->openPort(index, "Input port");
    }

    static void received(double, std::vector<unsigned char>* message, void* self) {
        auto* input = static_cast<RtInput*>(self);
        Tollan_Threads::takeOver(input);
        if (message != nullptr && !message->empty())
            input->m_joiner.feed(message->data(), message->size(), &RtInput::emitWhole, input);
    }

private:
    static void emitWhole(void* self, const UINT8* bytes, std::size_t length) {
        auto* input = static_cast<RtInput*>(self);
        input->m_deliver(input->m_target, bytes, length);
    }

    // Only RtMidi's input thread touches it.
    SysExJoiner m_joiner;
    std::unique_ptr<RtMidiIn> m_in;
    Deliver m_deliver;
    void* m_target;
};

class RtOutput final : public SystemOutput {
public:
    explicit RtOutput(std::unique_ptr<RtMidiOut> out) : m_out(std::move(out)) {}

    ~RtOutput() override {
        // Closing ends RtMidi's JACK process thread and then frees the ring it
        // read: a join inside the libraries, where the tool cannot see it. No
        // bytes of ours are handed over.
        const Tollan_Threads::UnseenLibraryQueue closing(nullptr, 0);
        m_out.reset();
    }

    bool send(const UINT8* bytes, std::size_t length) override {
        if (bytes == nullptr || length == 0) return false;
        std::lock_guard guard(m_lock);
        try {
            // RtMidi's JACK back end copies the message into a ring that its own
            // process thread empties.
            const Tollan_Threads::UnseenLibraryQueue handOver(bytes, length);
            m_out->sendMessage(bytes, length);
            return true;
        } catch (const RtMidiError& error) {
            midiLog("sending %zu bytes: %s", length, error.what());
            return false;
        }
    }

private:
    // Guards m_out: send comes from any thread; the destructor runs after the
    // owner's last send.
    std::mutex m_lock;
    std::unique_ptr<RtMidiOut> m_out;
};

class RtSystem final : public SystemMIDI {
public:
    RtSystem(RtMidi::Api api, std::unique_ptr<RtMidiIn> probeIn, std::unique_ptr<RtMidiOut> probeOut)
        : m_api(api), m_probeIn(std::move(probeIn)), m_probeOut(std::move(probeOut)) {}

    std::vector<std::string> portNames(bool output) override {
        std::vector<std::string> names;
        try {
            auto take = [&names](const std::string& name) {
                if (!systemPortIsOwn(name, systemClientName())) names.push_back(name);
            };
            if (output) {
                for (unsigned i = 0, n = m_probeOut->getPortCount(); i < n; ++i)
                    take(m_probeOut->getPortName(i));
            } else {
                for (unsigned i = 0, n = m_probeIn->getPortCount(); i < n; ++i)
                    take(m_probeIn->getPortName(i));
            }
        } catch (const RtMidiError& error) {
            midiLog("listing ports: %s", error.what());
            names.clear();
        }
        return names;
    }

    std::unique_ptr<SystemInput> openInput(const std::string& portName, SystemInput::Deliver deliver,
                                           void* target) override {
        try {
            auto in = std::make_unique<RtMidiIn>(m_api, systemClientName());
            in->setErrorCallback(&reportError);
            const int index = indexOf(*in, portName);
            if (index < 0) return nullptr;
            // System-exclusive, timing and active sensing all pass.
            in->ignoreTypes(false, false, false);
            auto input = std::make_unique<RtInput>(std::move(in), deliver, target);
            input->open(static_cast<unsigned>(index));
            return input;
        } catch (const RtMidiError& error) {
            midiLog("opening input \"%s\": %s", portName.c_str(), error.what());
            return nullptr;
        }
    }

    std::unique_ptr<SystemOutput> openOutput(const std::string& portName) override {
        try {
            auto out = std::make_unique<RtMidiOut>(m_api, systemClientName());
            out->setErrorCallback(&reportError);
            const int index = indexOf(*out, portName);
            if (index < 0) return nullptr;
            out->openPort(static_cast<unsigned>(index), "Output port");
            return std::make_unique<RtOutput>(std::move(out));
        } catch (const RtMidiError& error) {
            midiLog("opening output \"%s\": %s", portName.c_str(), error.what());
            return nullptr;
        }
    }

private:
    RtMidi::Api m_api;
    std::unique_ptr<RtMidiIn> m_probeIn;
    std::unique_ptr<RtMidiOut> m_probeOut;
};

} // namespace

std::unique_ptr<SystemMIDI> SystemMIDI::open(std::string* missing) {
    const char* choice = std::getenv("TOLLAN_MIDI_SYSTEM");
    const std::string setting = choice != nullptr ? choice : "";
    if (setting == "off" || setting == "0" || setting == "none") return nullptr;

    // Said once on the standard error, and kept for whoever tells the user.
    auto unreachable = [missing](const std::string& why) -> std::unique_ptr<SystemMIDI> {
        midiLog("%s: system MIDI ports unavailable", why.c_str());
        if (missing != nullptr) *missing = why;
        return nullptr;
    };
    RtMidi::Api api = RtMidi::LINUX_ALSA;
    if (setting == "jack") {
        api = RtMidi::UNIX_JACK;
    } else if (::access("/dev/snd/seq", R_OK | W_OK) != 0) {
        // Checked first: ALSA itself would print its own complaint.
        return unreachable("no ALSA sequencer at /dev/snd/seq");
    }
    try {
        auto probeIn = std::make_unique<RtMidiIn>(api, systemClientName());
        probeIn->setErrorCallback(&reportError);
        auto probeOut = std::make_unique<RtMidiOut>(api, systemClientName());
        probeOut->setErrorCallback(&reportError);
        if (probeIn->getCurrentApi() != api || probeOut->getCurrentApi() != api)
            return unreachable(std::string("RtMidi offers no ") + (setting.empty() ? "ALSA" : "JACK") + " back end");
        return std::make_unique<RtSystem>(api, std::move(probeIn), std::move(probeOut));
    } catch (const RtMidiError& error) {
        return unreachable(error.what());
    }
}

} // namespace tollan_midi
