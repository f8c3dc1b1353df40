/*
 * Links the system's MIDI ports to the clients of the host's COM-style interfaces. Input bytes
 * arrive in readProc, are split into events and queued under m_queueLock; midiThread swaps the
 * queue out and passes each batch to the event filter. Output goes straight from MPSendEvents to
 * the port, on the caller's thread. Port lists, handles, connections and feeds share m_portLock,
 * which the methods ending in Locked expect to be held already. The queue, the filter and the
 * sinks have a lock each, and sinks are notified only after m_sinkLock is released.
 */
#include "platform/host/HostObject.h"

#include "platform/host/HostPortNames.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tollan_host {

namespace {

bool hostSameId(const CFUUIDBytes& a, const CFUUIDBytes& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

constexpr CFUUIDBytes kHostIUnknownBytes = NS_HostIds_tollan::uuidBytes("00000000-0000-0000-C000-000000000046");

// malloc'ed UTF-16 copy of a name, ending with a 0 unit.
unsigned short* hostMallocName(const QString& name) {
    // The size counts UTF-16 units, not characters, so a character outside the basic plane takes
    // two. A name of 3 units needs 4 with the closing 0, which is 8 bytes.
    const auto units = static_cast<std::size_t>(name.size());
    auto* copy = static_cast<unsigned short*>(std::malloc((units + 1) * sizeof(unsigned short)));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, name.utf16(), units * sizeof(unsigned short));
    copy[units] = 0;
    return copy;
}

// The queue the event filter reads: hands out the events of one batch in
// order; an event handed out belongs, with its data, to the filter.
class HostEventQueue final : public IMPEventQueue {
public:
    // Keeps a reference to the batch, which must outlive the queue. m_taken runs parallel to it
    // and records which events now belong to the filter.
    explicit HostEventQueue(std::vector<MPMidiEvent>& events) : m_events(events), m_taken(events.size(), false) {}

    HRESULT QueryInterface(CFUUIDBytes interfaceId, void** out) override {
        if (out == nullptr) return E_INVALIDARG;
        if (hostSameId(interfaceId, kHostIUnknownBytes)) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the caller's stack for one call of the filter.
    ULONG AddRef() override { return 2; }
    // The counts are constants and keep nothing alive, so a filter must not hold the pointer once
    // filterEvents has returned.
    ULONG Release() override { return 1; }

    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT MPFirstEvent(UINT32* delivered, MPMidiEvent* event, UINT32* more, UINT32 mask) override {
        m_next = 0;
        return next(delivered, event, more, mask);
    }
    HRESULT MPNextEvent(UINT32* delivered, MPMidiEvent* event, UINT32* more, UINT32 mask) override {
        return next(delivered, event, more, mask);
    }

    // Frees what the filter did not take.
    void freeUntaken() {
        // Must run once the filter is done with the queue. Events the mask passed over were never
        // marked as taken, so they are freed here too, as is the whole batch when there was no
        // filter.
        for (std::size_t i = 0; i < m_events.size(); ++i) {
            if (!m_taken[i]) freeHostMidiEventData(m_events[i]);
        }
    }

private:
    // Hands out at most one event per call. Finding none is no error: the result is S_OK with
    // delivered at 0, and the caller has to look at delivered before using event.
    HRESULT next(UINT32* delivered, MPMidiEvent* event, UINT32* more, UINT32 mask) {
        if (delivered == nullptr || event == nullptr || more == nullptr) return E_INVALIDARG;
        *delivered = 0;
        *more = 0;
        while (m_next < m_events.size() && (m_events[m_next].kind & mask) == 0) ++m_next;
        if (m_next < m_events.size()) {
            *event = m_events[m_next];
            // From here the filter owns the system-exclusive data of this event; without the mark
            // freeUntaken would free it a second time.
            m_taken[m_next] = true;
            *delivered = 1;
            ++m_next;
        }
        // Looks ahead for another event of the wanted kinds without moving m_next. With kinds A,
        // B, A and a mask for A alone, the first call delivers index 0 and sets more because of
        // index 2; the second call skips index 1, delivers index 2 and leaves more at 0.
        for (std::size_t i = m_next; i < m_events.size(); ++i) {
            if ((m_events[i].kind & mask) != 0) {
                *more = 1;
                break;
            }
        }
        return S_OK;
    }

    std::vector<MPMidiEvent>& m_events;
    std::vector<bool> m_taken;
    std::size_t m_next = 0;
};

} // namespace

// ---- Inner objects: their references count on the host ---------------------

class HostObject::ConnectionPoint final : public IConnectionPoint {
public:
    // The host owns this object through m_point, so a plain reference back is enough; a counted
    // one would form a cycle that keeps the host from ever being deleted.
    explicit ConnectionPoint(HostObject& host) : m_host(host) {}

    HRESULT QueryInterface(CFUUIDBytes interfaceId, void** out) override {
        if (out == nullptr) return E_INVALIDARG;
        if (hostSameId(interfaceId, kHostIUnknownBytes)) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // A reference to the connection point is a reference to the whole host. A client holding only
    // this interface therefore keeps the host, and with it this object, alive.
    ULONG AddRef() override { return m_host.AddRef(); }
    ULONG Release() override { return m_host.Release(); }

    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Advise(IUnknown* sink, UINT32* cookie) override { return m_host.advise(sink, cookie); }
    HRESULT Unadvise(UINT32 cookie) override { return m_host.unadvise(cookie); }

private:
    HostObject& m_host;
};

// A separate object with its own identity: its QueryInterface answers for IUnknown and the
// preferences interface alone, so a client cannot get from here to the host's other interfaces.
// Its references count on the host, as those of ConnectionPoint do.
class HostObject::Preferences final : public IUnknown {
public:
    explicit Preferences(HostObject& host) : m_host(host) {}

    HRESULT QueryInterface(CFUUIDBytes interfaceId, void** out) override {
        if (out == nullptr) return E_INVALIDARG;
        if (hostSameId(interfaceId, kHostIUnknownBytes) || hostSameId(interfaceId, kIMPHostPreferencesBytes)) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return m_host.AddRef(); }
    ULONG Release() override { return m_host.Release(); }

private:
    HostObject& m_host;
};

// What one connected source needs while its packets arrive. The read procedure gets the object's
// raw address, so it has to stay at one place in memory from connecting until disconnecting;
// m_feeds holds it by pointer for that reason.
struct HostObject::InputFeed {
    UINT32 handle = 0;
    MIDIEndpointRef source = 0;
    HostMidiSplitState state; // touched under the queue lock
};

// ---- Life ------------------------------------------------------------------------

HostObject* HostObject::create() {
    return new HostObject;
}

// Without a MIDI client or either of its ports the host still comes up, with all three references
// at 0 and empty port lists.
HostObject::HostObject()
    : m_point(std::make_unique<ConnectionPoint>(*this)), m_preferences(std::make_unique<Preferences>(*this)) {
    if (MIDIClientCreate("tollan-editor", nullptr, nullptr, &m_client) != noErr) {
        m_client = 0;
    } else if (MIDIInputPortCreate(m_client, "tollan-editor in", &HostObject::readProc, this, &m_inputPort) != noErr ||
               MIDIOutputPortCreate(m_client, "tollan-editor out", &m_outputPort) != noErr) {
        MIDIClientDispose(m_client);
        m_client = 0;
        m_inputPort = 0;
        m_outputPort = 0;
    }
    {
        // Nobody else can see the object yet, but readPorts fills m_handles and expects the lock,
        // so it is taken here as in pollPorts.
        std::lock_guard guard(m_portLock);
        m_ports[0] = readPorts(false);
        m_ports[1] = readPorts(true);
    }
    // Started last, since the thread uses the queue, the lock and the filter at once. It also
    // starts without a MIDI client, which lets the destructor join it unconditionally.
    m_thread = std::thread(&HostObject::midiThread, this);
}

// Takes the parts down from the source of events to their consumer: filter, feeds, client, thread,
// and then whatever is left in the queue. The read procedure writes to the queue, so it has to be
// stopped before the queue is emptied.
HostObject::~HostObject() {
    // Waits for a filter call in progress, because deliver holds m_filterLock during the call.
    // Batches delivered after this are simply freed.
    setEventFilter(nullptr);
    {
        std::lock_guard guard(m_portLock);
        m_connections.clear();
        // With no connections left every feed is stale, so this disconnects and frees them all
        // while the client still exists.
        updateInputFeedsLocked();
    }
    if (m_client != 0) MIDIClientDispose(m_client); // no read procedure runs after this
    {
        std::lock_guard guard(m_queueLock);
        // Set under the lock: otherwise the thread could test its condition, miss the change and
        // then sleep through the wake-up, and join would never return.
        m_stopping = true;
    }
    m_queueWake.notify_all();
    m_thread.join();
    // The thread leaves as soon as it sees m_stopping, without delivering what is still queued, so
    // the data of those events is freed here.
    for (MPMidiEvent& event : m_queue) freeHostMidiEventData(event);
    std::map<UINT32, IMPNotificationSink*> sinks;
    {
        std::lock_guard guard(m_sinkLock);
        sinks.swap(m_sinks);
    }
    // Gives back the references taken in advise. The map was swapped out first, so that Release,
    // which runs a client's code, is not called under m_sinkLock.
    for (auto& [cookie, sink] : sinks) sink->Release();
}

// ---- IUnknown -------------------------------------------------------------------------

HRESULT HostObject::QueryInterface(CFUUIDBytes interfaceId, void** out) {
    // Each interface is a different base, so the pointer must be cast to exactly that base before
    // it becomes a void pointer. IUnknown is answered through IMPMidiPortList every time, because
    // clients compare IUnknown pointers to tell whether two interfaces belong to the same object.
    if (out == nullptr) return E_INVALIDARG;
    void* found = nullptr;
    if (hostSameId(interfaceId, kHostIUnknownBytes) || hostSameId(interfaceId, kIMPMidiPortListBytes))
        found = static_cast<IMPMidiPortList*>(this);
    else if (hostSameId(interfaceId, kIMPMidiConnectionsBytes))
        found = static_cast<IMPMidiConnections*>(this);
    else if (hostSameId(interfaceId, kIConnectionPointContainerBytes))
        found = static_cast<IConnectionPointContainer*>(this);
    else if (hostSameId(interfaceId, kIMPHostPreferencesBytes))
        found = static_cast<IUnknown*>(m_preferences.get());
    *out = found;
    if (found == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG HostObject::AddRef() {
    return static_cast<ULONG>(m_references.fetch_add(1) + 1);
}

ULONG HostObject::Release() {
    // The count is kept in a local because m_references is gone after the delete. The delete also
    // means that the object must come from create and not live on a stack.
    const SINT32 count = m_references.fetch_sub(1) - 1;
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

// ---- Ports -------------------------------------------------------------------------------

std::vector<HostPort> HostObject::readPorts(bool output) {
    // The caller holds m_portLock, as new ports are entered into m_handles.
    std::vector<HostPort> ports;
    if (m_client == 0) return ports;
    std::vector<HostPortOrigin> origins;
    std::vector<MIDIEndpointRef> endpoints;
    const ItemCount count = output ? MIDIGetNumberOfDestinations() : MIDIGetNumberOfSources();
    for (ItemCount i = 0; i < count; ++i) {
        const MIDIEndpointRef endpoint = output ? MIDIGetDestination(i) : MIDIGetSource(i);
        if (endpoint == 0) continue;
        HostPortOrigin origin;
        // An endpoint without a readable name is left out. One without an entity or a device stays
        // in the list, only without a device name.
        if (MIDIObjectGetStringProperty(endpoint, kMIDIPropertyName, &origin.endpointName) != noErr) continue;
        MIDIEntityRef entity = 0;
        MIDIDeviceRef device = 0;
        if (MIDIEndpointGetEntity(endpoint, &entity) == noErr && MIDIEntityGetDevice(entity, &device) == noErr)
            MIDIObjectGetStringProperty(device, kMIDIPropertyName, &origin.deviceName);
        // origins and endpoints grow together, so that index i means the same port in both, and in
        // the names made from origins below.
        origins.push_back(std::move(origin));
        endpoints.push_back(endpoint);
    }
    const std::vector<QString> names = hostPortDisplayNames(origins);
    for (std::size_t i = 0; i < names.size(); ++i) {
        HostPort port;
        port.name = names[i];
        port.output = output;
        // The identity comes from the direction and the display name, not from the endpoint. A
        // port that goes away and returns under the same name is therefore recognised, even if its
        // endpoint is a new one.
        port.id = hostPortIdentity(output, names[i]);
        port.endpoint = endpoints[i];
        auto known = m_handles.find(port.id);
        // A handle is given out once per identity and found again later. If a port gets handle 3,
        // disappears and comes back, it has handle 3 again, and clients that stored it can go on
        // using it.
        if (known == m_handles.end()) known = m_handles.emplace(port.id, m_nextHandle++).first;
        port.handle = known->second;
        ports.push_back(std::move(port));
    }
    return ports;
}

std::vector<HostPort> HostObject::ports(bool output) const {
    std::lock_guard guard(m_portLock);
    return m_ports[output ? 1 : 0];
}

bool HostObject::pollPorts() {
    bool changed = false;
    {
        std::lock_guard guard(m_portLock);
        for (int direction = 0; direction < 2; ++direction) {
            std::vector<HostPort> now = readPorts(direction == 1);
            const std::vector<HostPort>& before = m_ports[direction];
            // The order counts as well: the same ports in another sequence are a change. The
            // endpoint is compared because a port can return with the same identity and name but a
            // new endpoint, and its feed must then be moved.
            const bool same = std::equal(now.begin(), now.end(), before.begin(), before.end(),
                                         [](const HostPort& a, const HostPort& b) {
                                             return a.id == b.id && a.endpoint == b.endpoint && a.name == b.name;
                                         });
            if (!same) {
                m_ports[direction] = std::move(now);
                changed = true;
            }
        }
        // Done under the same lock as the new lists, so that no other thread sees ports and feeds
        // that do not match.
        if (changed) updateInputFeedsLocked();
    }
    // The sinks are told after m_portLock is released, since a sink is likely to answer by calling
    // MPGetPortList, which takes that lock.
    if (changed) {
        tagMPMSG message{};
        message.messageId = kMPMidiSetupMessageBytes;
        notifySinks(message);
    }
    return changed;
}

HRESULT HostObject::MPGetPortList(bool output, MPPortList* list) {
    if (list == nullptr) return E_INVALIDARG;
    // The list is emptied first, so a failure below leaves the caller with a count of 0 and a null
    // pointer and nothing to free.
    list->count = 0;
    list->entries = nullptr;
    // Works on a copy, so the allocations below run without m_portLock. On success the array and
    // each name in it pass to the caller, all from the C allocator.
    const std::vector<HostPort> current = ports(output);
    if (current.empty()) return S_OK;
    auto* entries = static_cast<MPPortEntry*>(std::calloc(current.size(), sizeof(MPPortEntry)));
    if (entries == nullptr) return E_OUTOFMEMORY;
    for (std::size_t i = 0; i < current.size(); ++i) {
        entries[i].handle = current[i].handle;
        entries[i].identity = hostUuidToBytes(current[i].id);
        entries[i].name = hostMallocName(current[i].name);
        if (entries[i].name == nullptr) {
            // Entry i has no name, so only those before it are freed: when the third copy fails, i
            // is 2 and names 0 and 1 go.
            for (std::size_t j = 0; j < i; ++j) std::free(entries[j].name);
            std::free(entries);
            return E_OUTOFMEMORY;
        }
    }
    list->count = static_cast<UINT32>(current.size());
    list->entries = entries;
    return S_OK;
}

const HostPort* HostObject::findPortLocked(const QUuid& id) const {
    for (const auto& list : m_ports) {
        for (const HostPort& port : list) {
            if (port.id == id) return &port;
        }
    }
    return nullptr;
}

const HostPort* HostObject::findHandleLocked(UINT32 handle, bool output) const {
    for (const HostPort& port : m_ports[output ? 1 : 0]) {
        if (port.handle == handle) return &port;
    }
    return nullptr;
}

// ---- Connections ---------------------------------------------------------------------------

HRESULT HostObject::MPConnectPort(SINT32 operation, const CFUUIDBytes* port, unsigned short* name, const CFUUIDBytes*,
                                  IUnknown* client, SINT32 number) {
    // Freed before the checks, so that the name does not leak on the paths that return an error.
    std::free(name); // ours from here on; the host shows no connection names
    if (port == nullptr || client == nullptr) return E_INVALIDARG;
    const QUuid id = hostUuidFromBytes(*port);
    std::lock_guard guard(m_portLock);
    // A connection is identified by client, number and direction; the port is what it points at.
    // One client number can thus have an input and an output at the same time.
    auto sameClient = [&](const HostPortConnection& each, bool output) {
        return each.client == client && each.number == number && each.output == output;
    };
    switch (operation) {
    case kMPPortConnect:
    case kMPPortChange: {
        // Connecting needs a port that is present now, and its entry decides the direction.
        // Disconnecting does not look the port up, so a connection to a port that has gone can
        // still be removed.
        const HostPort* found = findPortLocked(id);
        if (found == nullptr) return E_INVALIDARG;
        const bool output = found->output;
        auto existing = std::find_if(m_connections.begin(), m_connections.end(),
                                     [&](const HostPortConnection& each) { return sameClient(each, output); });
        if (existing != m_connections.end())
            existing->port = id; // a client number has one port per direction
        else
            m_connections.push_back(HostPortConnection{client, number, output, id});
        // A port chosen (again) is opened anew: one that went and came back
        // between two looks at the port lists would otherwise keep a dead link.
        if (output)
            reopenOutputPortLocked();
        else
            disconnectFeedLocked(found->handle);
        break;
    }
    case kMPPortDisconnect: {
        const auto removed = std::erase_if(m_connections, [&](const HostPortConnection& each) {
            return each.client == client && each.number == number && each.port == id;
        });
        if (removed == 0) return kHostNoConnection;
        break;
    }
    default:
        return E_INVALIDARG;
    }
    // Connects again a feed dropped above, and disconnects an input that no client uses after a
    // change or a disconnect.
    updateInputFeedsLocked();
    return S_OK;
}

std::vector<HostPortConnection> HostObject::connections() const {
    std::lock_guard guard(m_portLock);
    return m_connections;
}

// True once there is at least one input and one output connection, whichever clients or numbers
// they belong to.
bool HostObject::clientHasPorts() const {
    std::lock_guard guard(m_portLock);
    const bool input = std::any_of(m_connections.begin(), m_connections.end(),
                                   [](const HostPortConnection& each) { return !each.output; });
    const bool output = std::any_of(m_connections.begin(), m_connections.end(),
                                    [](const HostPortConnection& each) { return each.output; });
    return input && output;
}

// Leads from the port handle in a received event to the client numbers connected to that input.
// Two clients using the same number on one port make it appear twice; an unknown handle gives an
// empty list.
std::vector<SINT32> HostObject::clientNumbersOfInput(UINT32 handle) const {
    std::lock_guard guard(m_portLock);
    std::vector<SINT32> numbers;
    const HostPort* port = findHandleLocked(handle, false);
    if (port == nullptr) return numbers;
    for (const HostPortConnection& each : m_connections) {
        if (!each.output && each.port == port->id) numbers.push_back(each.number);
    }
    return numbers;
}

// Waits for the read procedure while the caller holds m_portLock, so nothing the read procedure
// runs may take that lock; received takes m_queueLock only. The feed is erased after the wait
// because the procedure uses its raw address. A message half gathered in its state is lost with
// it.
void HostObject::disconnectFeedLocked(UINT32 handle) {
    auto feed = m_feeds.find(handle);
    if (feed == m_feeds.end()) return;
    // Returns once no read procedure with this feed runs.
    MIDIPortDisconnectSource(m_inputPort, feed->second->source);
    m_feeds.erase(feed);
}

// Sends in flight on the old port fail; the next ones go out on the new.
void HostObject::reopenOutputPortLocked() {
    if (m_client == 0) return;
    MIDIPortRef fresh = 0;
    // The new port is made before the old one is disposed of, so if that fails the old one stays
    // in use.
    if (MIDIOutputPortCreate(m_client, "tollan-editor out", &fresh) != noErr) return;
    if (m_outputPort != 0) MIDIPortDispose(m_outputPort);
    m_outputPort = fresh;
}

// Every present input port that a client connected is fed by its source.
void HostObject::updateInputFeedsLocked() {
    if (m_inputPort == 0) return;
    // Keyed by handle, so several clients on the same input share one feed and its bytes are split
    // only once.
    std::map<UINT32, MIDIEndpointRef> wanted;
    for (const HostPortConnection& each : m_connections) {
        if (each.output) continue;
        for (const HostPort& port : m_ports[0]) {
            if (port.id == each.port) wanted[port.handle] = port.endpoint;
        }
    }
    // Collected first, as erasing from m_feeds inside the loop over it would invalidate the
    // iterator. A port whose endpoint changed is stale too: its feed is dropped here and a new one
    // is made for the same handle below.
    std::vector<UINT32> stale;
    for (const auto& [handle, feed] : m_feeds) {
        auto want = wanted.find(handle);
        if (want == wanted.end() || want->second != feed->source) stale.push_back(handle);
    }
    for (UINT32 handle : stale) disconnectFeedLocked(handle);
    for (const auto& [handle, source] : wanted) {
        if (m_feeds.count(handle) != 0) continue;
        auto feed = std::make_unique<InputFeed>();
        feed->handle = handle;
        feed->source = source;
        // Packets may arrive before the feed is in the map. That works because the read procedure
        // has the object's address, which moving the unique_ptr does not change. If connecting
        // fails the feed is freed, and the next update tries again.
        if (MIDIPortConnectSource(m_inputPort, source, feed.get()) == noErr) m_feeds.emplace(handle, std::move(feed));
    }
}

// ---- Output --------------------------------------------------------------------------------------

HRESULT HostObject::MPSendEvents(const MPMidiEvent* events, SINT32 count) {
    if (count < 0 || (count > 0 && events == nullptr)) return E_INVALIDARG;
    // Events are checked and sent one at a time, so an error does not take back earlier ones: if
    // the third is invalid, the first two have already gone out.
    for (SINT32 i = 0; i < count; ++i) {
        const MPMidiEvent& event = events[i];
        MIDIEndpointRef destination = 0;
        MIDIPortRef output = 0;
        {
            // Held only to look up the port and copy the two references; building the packets and
            // sending happen without it, so a slow send does not block port changes.
            std::lock_guard guard(m_portLock);
            const HostPort* port = findHandleLocked(event.port, true);
            if (port == nullptr) return E_INVALIDARG;
            const bool connected = std::any_of(m_connections.begin(), m_connections.end(),
                                               [&](const HostPortConnection& each) {
                                                   return each.output && each.port == port->id;
                                               });
            if (!connected) return E_FAIL;
            destination = port->endpoint;
            output = m_outputPort;
        }
        std::vector<UINT8> bytes;
        if (event.kind == kMPEventSysEx) {
            // A whole message: data bytes and the closing F7 (real-time bytes may sit inside).
            if (event.length == 0 || event.length > kHostLongestSysEx || event.sysexData == nullptr) return E_INVALIDARG;
            const UINT8* data = event.sysexData;
            if (data[event.length - 1] != 0xF7) return E_INVALIDARG;
            for (UINT32 at = 0; at + 1 < event.length; ++at) {
                // The last byte was checked above and is left out here. Before it only data bytes
                // below 0x80 and real-time bytes from 0xF8 are allowed; another status byte would
                // cut the message short on the wire.
                if (data[at] >= 0x80 && data[at] < 0xF8) return E_INVALIDARG;
            }
            bytes.reserve(event.length + 1);
            // Event data holds what follows the F0, as the input side stores it too, so the F0 is
            // put back here.
            bytes.push_back(0xF0);
            bytes.insert(bytes.end(), data, data + event.length);
        } else {
            const UINT8 status = hostMidiStatusOfKind(event.kind);
            // A channel above 15 would spill into the kind: 0x80 | 16 is 0x90, which turns a
            // note-off into a note-on.
            if (status == 0 || event.channel > 15) return E_INVALIDARG;
            const int dataBytes = hostMidiDataBytes(status);
            bytes.push_back(static_cast<UINT8>(status | event.channel));
            for (int b = 0; b < dataBytes; ++b) {
                // Only the bytes this kind uses are checked and sent; for a program change that is
                // one, and bytes[1] is ignored.
                if (event.bytes[b] >= 0x80) return E_INVALIDARG;
                bytes.push_back(event.bytes[b]);
            }
        }
        // One packet list; a long message goes in several packets.
        const std::size_t packets = (bytes.size() + kMIDIPacketMaxLength - 1) / kMIDIPacketMaxLength;
        // The exact size: the list header, one header per packet and the bytes themselves. The
        // packet count is rounded up, so a single byte beyond the limit of one packet adds a
        // second header.
        const std::size_t listBytes = kMIDIPacketListHeaderBytes + packets * kMIDIPacketHeaderBytes + bytes.size();
        std::vector<UINT8> storage(listBytes);
        auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
        const auto size = static_cast<UINT32>(listBytes);
        MIDIPacket* packet = MIDIPacketListInit(list, size);
        // A null packet means that the list had no room for a chunk. It ends the loop, and the
        // check below then fails the call instead of sending part of the message.
        for (std::size_t done = 0; done < bytes.size() && packet != nullptr;) {
            const std::size_t chunk = std::min<std::size_t>(kMIDIPacketMaxLength, bytes.size() - done);
            packet = MIDIPacketListAdd(list, size, packet, 0, static_cast<UINT32>(chunk), bytes.data() + done);
            done += chunk;
        }
        if (packet == nullptr) return E_FAIL;
        if (MIDISend(output, destination, list, size) != noErr) return E_FAIL;
    }
    return S_OK;
}

// ---- Input ----------------------------------------------------------------------------------------

void HostObject::readProc(const MIDIPacketList* list, UINT32 listBytes, void* host, void* feed) {
    if (host == nullptr || feed == nullptr) return;
    static_cast<HostObject*>(host)->received(*static_cast<InputFeed*>(feed), list, listBytes);
}

void HostObject::received(InputFeed& feed, const MIDIPacketList* list, UINT32 listBytes) {
    // Bounded by the size the list came with, never by the lengths inside it.
    const UINT32 used = MIDIPacketListUsedBytes(list, listBytes);
    // A list that yields no usable size is dropped whole, before its packet count is read.
    if (used == 0) return;
    const auto* base = reinterpret_cast<const UINT8*>(list);
    UINT32 packets = 0;
    std::memcpy(&packets, base, sizeof packets);
    {
        // One lock for the whole list: feed.state, m_sequence and m_queue change together, so
        // sequence numbers rise in queue order even when several sources deliver at once.
        std::lock_guard guard(m_queueLock);
        const std::size_t queuedBefore = m_queue.size();
        std::size_t offset = kMIDIPacketListHeaderBytes;
        for (UINT32 i = 0; i < packets; ++i) {
            UINT16 length = 0;
            // Copied out rather than read through a pointer, since packets follow each other
            // without padding and a length may sit at an unaligned address.
            std::memcpy(&length, base + offset + 8, sizeof length);
            splitHostMidiBytes(feed.state, base + offset + kMIDIPacketHeaderBytes, length, feed.handle, &m_sequence,
                               m_queue);
            offset += kMIDIPacketHeaderBytes + length;
        }
        // Counts finished events, not packets: one packet may hold several, or only a part of one.
        m_eventsReceived.fetch_add(m_queue.size() - queuedBefore);
    }
    m_queueWake.notify_one();
}

void HostObject::midiThread() {
    pthread_setname_np(pthread_self(), "tollan-host-midi");
    std::unique_lock lock(m_queueLock);
    for (;;) {
        // The condition is tested again after each wake-up, so a notification for a packet that
        // completed no event just puts the thread back to sleep.
        m_queueWake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping) return;
        std::vector<MPMidiEvent> batch;
        batch.swap(m_queue);
        // Unlocked while the filter runs, so that incoming packets can still be queued; they form
        // the next batch.
        lock.unlock();
        deliver(batch);
        lock.lock();
    }
}

void HostObject::deliver(std::vector<MPMidiEvent>& events) {
    HostEventQueue queue(events);
    {
        std::lock_guard guard(m_filterLock);
        // Without a filter the batch is not kept for a later one; freeUntaken below releases all
        // of it.
        if (m_filter != nullptr) {
            HostMessageInfo info{};
            info.bytes[kMPMessageInfoFlagsOffset] = kMPMessageInfoMidiWaiting;
            // Counted before the call, so whoever sees the filter's effect also sees the count.
            m_filterCalls.fetch_add(1);
            m_filter->filterEvents(&queue, &info);
        }
    }
    queue.freeUntaken();
}

void HostObject::setEventFilter(IMPEventFilter* filter) {
    // The new filter is referenced before it is published, so deliver never calls one the host
    // holds no reference to.
    if (filter != nullptr) filter->AddRef();
    IMPEventFilter* previous = nullptr;
    {
        std::lock_guard guard(m_filterLock);
        previous = m_filter;
        m_filter = filter;
    }
    // Once the lock above has been taken no call of the previous filter is running, and none can
    // start after the swap, so its reference can go.
    if (previous != nullptr) previous->Release();
}

// ---- Sinks ---------------------------------------------------------------------------------------------

HRESULT HostObject::FindConnectionPoint(CFUUIDBytes sinkInterface, IConnectionPoint** point) {
    if (point == nullptr) return E_INVALIDARG;
    if (!hostSameId(sinkInterface, kIMPNotificationSinkPointBytes)) {
        *point = nullptr;
        return kHostNoConnection;
    }
    *point = m_point.get();
    // The host's own count is raised because the connection point forwards its references there;
    // the caller's Release on the point balances it.
    AddRef();
    return S_OK;
}

HRESULT HostObject::advise(IUnknown* sink, UINT32* cookie) {
    if (cookie == nullptr) return E_INVALIDARG;
    *cookie = 0;
    if (sink == nullptr) return E_INVALIDARG;
    void* found = nullptr;
    // The reference that comes with the queried pointer is kept in m_sinks and given back by
    // unadvise or the destructor. sink itself is not stored.
    if (sink->QueryInterface(kIMPNotificationSinkPointBytes, &found) != S_OK || found == nullptr)
        return kHostCannotConnect;
    std::lock_guard guard(m_sinkLock);
    *cookie = m_nextCookie++;
    m_sinks.emplace(*cookie, static_cast<IMPNotificationSink*>(found));
    return S_OK;
}

HRESULT HostObject::unadvise(UINT32 cookie) {
    IMPNotificationSink* sink = nullptr;
    {
        std::lock_guard guard(m_sinkLock);
        auto found = m_sinks.find(cookie);
        if (found == m_sinks.end()) return kHostNoConnection;
        sink = found->second;
        m_sinks.erase(found);
    }
    // Released outside the lock, as it may run the sink's destructor, which could call back into
    // the host.
    sink->Release();
    return S_OK;
}

int HostObject::sinkCount() const {
    std::lock_guard guard(m_sinkLock);
    return static_cast<int>(m_sinks.size());
}

HRESULT HostObject::notifySinks(const tagMPMSG& message) {
    std::vector<IMPNotificationSink*> sinks;
    {
        std::lock_guard guard(m_sinkLock);
        for (auto& [cookie, sink] : m_sinks) {
            // The extra reference keeps the sink alive through its call even if it is unadvised
            // meanwhile. Calling from this copy also lets a sink advise or unadvise from within
            // MPNotify; one removed in that time may still get this message.
            sink->AddRef();
            sinks.push_back(sink);
        }
    }
    HRESULT result = S_OK;
    for (IMPNotificationSink* sink : sinks) {
        const HRESULT answer = sink->MPNotify(message);
        // The first failure is the one returned, but the remaining sinks are still notified.
        if (FAILED(answer) && SUCCEEDED(result)) result = answer;
        sink->Release();
    }
    return result;
}

} // namespace tollan_host
