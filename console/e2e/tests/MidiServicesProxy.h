#pragma once
// The editor port of the end-to-end tests: a MIDI proxy of the shell's kind over
// the platform's MIDI services, connected to one source and one destination of
// the system found by name. What arrives goes to the editor core as the editor
// port's input (port 1); what the core writes goes out as one packet.
#include "console/VornIMemAPI.h"
#include "host/shell/TMIDIProxyInOut.h"
#include "platform/coremidi/MIDIServices.h"
#include "platform/coremidi/SysExJoiner.h"

#include <QUuid>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace e2e_test {

inline MIDIEndpointRef findEndpoint(bool source, const std::string& name) {
    ItemCount const count = source ? MIDIGetNumberOfSources() : MIDIGetNumberOfDestinations();
    for (ItemCount i = 0; i < count; ++i) {
        MIDIEndpointRef const endpoint = source ? MIDIGetSource(i) : MIDIGetDestination(i);
        std::string found;
        if (MIDIObjectGetStringProperty(endpoint, kMIDIPropertyName, &found) == noErr && found == name)
            return endpoint;
    }
    return 0;
}

class MidiServicesProxy : public TMIDIProxyInOut {
public:
    MidiServicesProxy(VornIMemAPI_tollan* memApi, int portNumber) : m_memApi(memApi), m_portNumber(portNumber) {
        MIDIClientCreate("editor end-to-end test", nullptr, nullptr, &m_client);
        if (m_client) {
            MIDIInputPortCreate(m_client, "in", &MidiServicesProxy::readProc, this, &m_in);
            MIDIOutputPortCreate(m_client, "out", &m_out);
        }
    }
    ~MidiServicesProxy() override {
        if (m_client) MIDIClientDispose(m_client);
    }
    MidiServicesProxy(const MidiServicesProxy&) = delete;
    MidiServicesProxy& operator=(const MidiServicesProxy&) = delete;

    // Connects to the instrument's port of that name; false when it is not listed.
    bool connect(const std::string& portName) {
        m_source = findEndpoint(true, portName);
        m_destination = findEndpoint(false, portName);
        if (!m_source || !m_destination || !m_in) return false;
        return MIDIPortConnectSource(m_in, m_source, this) == noErr;
    }
    // Messages that arrived from the instrument, whoever takes them.
    int receivedCount() const { return m_received.load(); }
    // The object stops reading before it goes.
    void detach() { m_memApi.store(nullptr); }

    int read(int length, const void*, bool, bool) override { return length; }
    // Every message the editor wrote, in order (any thread).
    std::vector<std::vector<UINT8>> written() const {
        std::lock_guard<std::mutex> guard(m_writtenLock);
        return m_written;
    }

    bool write(int length, const unsigned char* data) override {
        if (!m_out || !m_destination || length <= 0) return false;
        {
            std::lock_guard<std::mutex> guard(m_writtenLock);
            m_written.emplace_back(data, data + length);
        }
        std::vector<UINT8> buffer(size_t(length) + 64);
        auto* list = reinterpret_cast<MIDIPacketList*>(buffer.data());
        MIDIPacket* packet = MIDIPacketListInit(list, UINT32(buffer.size()));
        packet = MIDIPacketListAdd(list, UINT32(buffer.size()), packet, 0, UINT32(length), data);
        if (!packet) return false;
        return MIDISend(m_out, m_destination, list, UINT32(buffer.size())) == noErr;
    }
    QUuid currentPort(int) const override {
        // Connected ports have an identity; the value itself does not matter here.
        return m_source && m_destination ? QUuid(0x7011a2e5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10) : QUuid();
    }
    int setPorts(const QUuid[2], int) override { return 0; }
    void setChannelMessagesEnabled(bool enabled) override { m_channel = enabled; }
    bool channelMessagesEnabled() const override { return m_channel; }

private:
    mutable std::mutex m_writtenLock;
    std::vector<std::vector<UINT8>> m_written;

    static void readProc(const MIDIPacketList* list, UINT32 listBytes, void* refCon, void*) {
        auto* self = static_cast<MidiServicesProxy*>(refCon);
        self->m_received.fetch_add(int(list->numPackets));
        VornIMemAPI_tollan* memApi = self->m_memApi.load();
        if (!memApi || MIDIPacketListUsedBytes(list, listBytes) == 0) return;
        const MIDIPacket* packet = &list->packet[0];
        for (UINT32 i = 0; i < list->numPackets; ++i) {
            if (packet->length > 0) self->deliver(memApi, packet->data, packet->length);
            packet = reinterpret_cast<const MIDIPacket*>(packet->data + packet->length);
        }
    }
    // A long system-exclusive message comes in several packets: the core gets it
    // whole, as the shell's proxy hands it on.
    void deliver(VornIMemAPI_tollan* memApi, const UINT8* data, UINT16 length) {
        m_deliverTo = memApi;
        m_joiner.feed(data, length, &MidiServicesProxy::deliverWhole, this);
    }
    static void deliverWhole(void* target, const UINT8* data, std::size_t length) {
        auto* self = static_cast<MidiServicesProxy*>(target);
        bool const channel = data[0] < 0xF0 && data[0] >= 0x80;
        self->m_deliverTo->MAPI_readMIDIFromPort(channel ? 0 : self->m_portNumber, data, int(length), false,
                                                 channel);
    }

    std::atomic<VornIMemAPI_tollan*> m_memApi;
    std::atomic<int> m_received{0};
    // Only the reading thread touches these.
    tollan_midi::SysExJoiner m_joiner;
    VornIMemAPI_tollan* m_deliverTo = nullptr;
    int m_portNumber;
    MIDIClientRef m_client = 0;
    MIDIPortRef m_in = 0;
    MIDIPortRef m_out = 0;
    MIDIEndpointRef m_source = 0;
    MIDIEndpointRef m_destination = 0;
    bool m_channel = false;
};

} // namespace e2e_test
