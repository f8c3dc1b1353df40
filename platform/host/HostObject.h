#pragma once
// The host object the program hands to the shell: its MIDI ports and their
// connections, its MIDI output, the connection point for notification sinks
// and its (empty) preference interface, all reached by QueryInterface.
//
// Threads: the port lists, connections and sinks may be used from any thread.
// Incoming bytes are split into events on the thread that delivers them (the
// sender's for virtual endpoints, RtMidi's for system ports), queued, and
// handed to the event filter on the host's own MIDI thread, so a filter that
// takes its time never holds up a driver callback or a sender.
#include "HostInterfaces.h"
#include "IUnknown.h"
#include "host/shell/MPClientInterfaces.h"
#include "platform/coremidi/MIDIServices.h"
#include "platform/host/HostMidiSplit.h"

#include <QString>
#include <QUuid>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tollan_host {

// Answer of Unadvise for a cookie that is not registered, and of Advise for a
// sink without the notification interface.
inline constexpr HRESULT kHostNoConnection = static_cast<HRESULT>(0x80040200u);
inline constexpr HRESULT kHostCannotConnect = static_cast<HRESULT>(0x80040202u);

// The record handed to the event filter with the queue: byte 24 carries the
// flags; bit 0x40 says that MIDI events wait.
struct HostMessageInfo {
    UINT8 bytes[32];
};
static_assert(sizeof(HostMessageInfo) > kMPMessageInfoFlagsOffset);

// The longest system-exclusive message the output sends (bytes after F0).
inline constexpr UINT32 kHostLongestSysEx = UINT32(1) << 20;

struct HostPort {
    UINT32 handle = 0; // names the port in events; kept for an identity while the program runs
    QUuid id;
    QString name;
    bool output = false;
    MIDIEndpointRef endpoint = 0;
};

// One client (a shell proxy) on one port.
struct HostPortConnection {
    const IUnknown* client = nullptr; // identity only: not reference-counted
    SINT32 number = 0;                // the client's number for this connection
    bool output = false;
    QUuid port;
};

class HostObject final : public IMPMidiPortList,
                         public IMPMidiConnections,
                         public IConnectionPointContainer,
                         public IMPMidiOutput {
public:
    // A new host object with one reference, the caller's. It opens a MIDI
    // client and lists the ports; without MIDI it has no ports.
    static HostObject* create();

    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    // IUnknown: answers the port list, the connections, the container and the
    // host preferences. The MIDI output goes to MPConnect as midiOutput().
    HRESULT QueryInterface(CFUUIDBytes interfaceId, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IMPMidiPortList: a list the caller frees (names, then the array).
    HRESULT MPGetPortList(bool output, MPPortList* list) override;

    // IMPMidiConnections.
    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT MPConnectPort(SINT32 operation, const CFUUIDBytes* port, unsigned short* name,
                          const CFUUIDBytes* clientClass, IUnknown* client, SINT32 number) override;

    // IConnectionPointContainer: only the notification sinks' point.
    HRESULT FindConnectionPoint(CFUUIDBytes sinkInterface, IConnectionPoint** point) override;

    // IMPMidiOutput: each event to the output port of its handle, which a
    // client must have connected. Refuses (E_INVALIDARG) an event it cannot
    // send whole and sends nothing from there on.
    HRESULT MPSendEvents(const MPMidiEvent* events, SINT32 count) override;

    // ---- The program's side ----

    // The first interface for MPConnect (the object's IUnknown) and the
    // second; no reference added.
    IUnknown* unknown() { return static_cast<IMPMidiPortList*>(this); }
    IMPMidiOutput* midiOutput() { return this; }
    bool midiAvailable() const { return m_client != 0; }
    std::vector<HostPort> ports(bool output) const;
    std::vector<HostPortConnection> connections() const;
    // The clients' numbers fed by an input port.
    std::vector<SINT32> clientNumbersOfInput(UINT32 handle) const;

    // Re-reads the ports; when they changed, re-feeds the connected inputs and
    // notifies the sinks with the MIDI set-up message. Returns whether they changed.
    bool pollPorts();

    // Calls MPNotify of every registered sink, outside the host's locks; the
    // first failure is answered, 0 otherwise.
    HRESULT notifySinks(const tagMPMSG& message);
    int sinkCount() const;

    // The filter that receives incoming MIDI (one reference held), or null to
    // stop delivering. Returns once no call of the previous filter runs.
    void setEventFilter(IMPEventFilter* filter);

    // Calls of the event filter begun so far (for waiting in tests and benchmarks).
    UINT64 filterCalls() const { return m_filterCalls.load(); }
    // MIDI messages that came in on the connected input ports so far.
    UINT64 eventsReceived() const { return m_eventsReceived.load(); }
    // Whether any client has an input and an output port connected.
    bool clientHasPorts() const;

    ULONG referenceCount() const { return static_cast<ULONG>(m_references.load()); }

private:
    class ConnectionPoint;
    class Preferences;
    struct InputFeed;

    HostObject();
    ~HostObject();

    std::vector<HostPort> readPorts(bool output);
    const HostPort* findPortLocked(const QUuid& id) const;
    const HostPort* findHandleLocked(UINT32 handle, bool output) const;
    void updateInputFeedsLocked();
    void disconnectFeedLocked(UINT32 handle);
    void reopenOutputPortLocked();

    static void readProc(const MIDIPacketList* list, UINT32 listBytes, void* host, void* feed);
    void received(InputFeed& feed, const MIDIPacketList* list, UINT32 listBytes);
    void midiThread();
    void deliver(std::vector<MPMidiEvent>& events);

    HRESULT advise(IUnknown* sink, UINT32* cookie);
    HRESULT unadvise(UINT32 cookie);

    std::atomic<SINT32> m_references{1};
    std::unique_ptr<ConnectionPoint> m_point;
    std::unique_ptr<Preferences> m_preferences;

    MIDIClientRef m_client = 0;
    MIDIPortRef m_inputPort = 0;

    // Ports, handles, connections, input feeds and the output port (made anew
    // when an output is chosen).
    mutable std::mutex m_portLock;
    MIDIPortRef m_outputPort = 0;
    std::vector<HostPort> m_ports[2];
    std::map<QUuid, UINT32> m_handles;
    UINT32 m_nextHandle = 1;
    std::vector<HostPortConnection> m_connections;
    std::map<UINT32, std::unique_ptr<InputFeed>> m_feeds; // by input handle

    // Sinks by cookie.
    mutable std::mutex m_sinkLock;
    std::map<UINT32, IMPNotificationSink*> m_sinks;
    UINT32 m_nextCookie = 1;

    // Events waiting for the MIDI thread.
    std::mutex m_queueLock;
    std::condition_variable m_queueWake;
    std::vector<MPMidiEvent> m_queue;
    UINT64 m_sequence = 0;
    bool m_stopping = false;
    // Added to under the queue lock, read by anyone.
    std::atomic<UINT64> m_eventsReceived{0};

    // Held while the filter is called, so a replaced filter is not in use.
    std::mutex m_filterLock;
    IMPEventFilter* m_filter = nullptr;
    std::atomic<UINT64> m_filterCalls{0};

    std::thread m_thread;
};

} // namespace tollan_host
