/*
 * Implements MIDI clients, ports, endpoints and packet transfer over one process-wide registry
 * that maps handles to objects. Data arrives through MIDIReceived or from a system port's callback
 * and goes to the read procedures of connected input ports; MIDISend passes it to a virtual
 * destination's procedure or to an opened system output. Registry state is touched only under its
 * lock, while read procedures run outside it, under a gate of their own. Disposal therefore has
 * two steps: unlink under the lock, then close the gates and system inputs after releasing it.
 */
#include "platform/coremidi/MIDIServices.h"

#include "platform/coremidi/MIDISystem.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using tollan_midi::midiLog;
using tollan_midi::SystemInput;
using tollan_midi::SystemMIDI;
using tollan_midi::SystemOutput;

// ---- Packet lists ----------------------------------------------------------

namespace {

// The length sits behind the eight-byte time stamp. It is copied out with memcpy because packets
// follow each other without padding, so the field may lie at an odd address.
UINT16 readLength(const UINT8* packet) {
    UINT16 length;
    std::memcpy(&length, packet + 8, sizeof length);
    return length;
}

UINT32 readCount(const MIDIPacketList* list) {
    UINT32 count;
    std::memcpy(&count, list, sizeof count);
    return count;
}

} // namespace

// Writes only the packet count and returns the place for the first packet, to be passed to
// MIDIPacketListAdd as `current`. Null when the buffer cannot hold even the header.
MIDIPacket* MIDIPacketListInit(MIDIPacketList* list, UINT32 listBytes) {
    if (list == nullptr || listBytes < kMIDIPacketListHeaderBytes) return nullptr;
    const UINT32 zero = 0;
    std::memcpy(list, &zero, sizeof zero);
    return reinterpret_cast<MIDIPacket*>(reinterpret_cast<UINT8*>(list) + kMIDIPacketListHeaderBytes);
}

// Writes one packet at `current` and returns the place for the next, so calls are chained.
// `current` must be the last returned place; only its lying inside the buffer is checked. A
// refused packet gives null and leaves the list unchanged.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, UINT32 listBytes, MIDIPacket* current, MIDITimeStamp time,
                              UINT32 length, const UINT8* data) {
    if (list == nullptr || current == nullptr || length > kMIDIPacketMaxLength || (length > 0 && data == nullptr))
        return nullptr;
    auto* base = reinterpret_cast<UINT8*>(list);
    auto* at = reinterpret_cast<UINT8*>(current);
    // Must come before the subtractions below: it keeps the offset between the header size and
    // listBytes, so the unsigned remainder cannot wrap around.
    if (at < base + kMIDIPacketListHeaderBytes || at > base + listBytes) return nullptr;
    const std::size_t offset = static_cast<std::size_t>(at - base);
    if (listBytes - offset < kMIDIPacketHeaderBytes + std::size_t{length}) return nullptr;
    const UINT16 length16 = static_cast<UINT16>(length);
    std::memcpy(at, &time, sizeof time);
    std::memcpy(at + 8, &length16, sizeof length16);
    if (length > 0) std::memcpy(at + kMIDIPacketHeaderBytes, data, length);
    // The count is raised after the packet is written, so it never includes a packet that was
    // refused.
    const UINT32 count = readCount(list) + 1;
    std::memcpy(list, &count, sizeof count);
    return reinterpret_cast<MIDIPacket*>(at + kMIDIPacketHeaderBytes + length);
}

// Walks the packets and returns the bytes they really take, or 0 when the count or a length
// reaches past the buffer. An empty list gives the header size, so 0 always means invalid.
// MIDISend and MIDIReceived rely on this check before they read or hand on a list.
UINT32 MIDIPacketListUsedBytes(const MIDIPacketList* list, UINT32 listBytes) {
    if (list == nullptr || listBytes < kMIDIPacketListHeaderBytes) return 0;
    const auto* base = reinterpret_cast<const UINT8*>(list);
    std::size_t offset = kMIDIPacketListHeaderBytes;
    for (UINT32 i = 0, count = readCount(list); i < count; ++i) {
        // Compares with what remains instead of adding to the offset: the offset never exceeds
        // listBytes, so the difference cannot wrap, whatever length a packet claims.
        if (listBytes - offset < kMIDIPacketHeaderBytes) return 0;
        const UINT16 length = readLength(base + offset);
        if (listBytes - offset - kMIDIPacketHeaderBytes < length) return 0;
        offset += kMIDIPacketHeaderBytes + length;
    }
    return static_cast<UINT32>(offset);
}

// ---- Objects -----------------------------------------------------------------

namespace {

enum class Kind { Client, InputPort, OutputPort, VirtualSource, VirtualDestination, SystemSource, SystemDestination,
                  Entity, Device };

// Closed once its owner goes; a delivery holds it while it calls the read
// procedure, so closing waits for a delivery in progress.
struct Gate {
    // Recursive so that a read procedure may disconnect or dispose of its own port or endpoint:
    // the close then comes from the thread that already holds the lock, and a plain mutex would
    // deadlock.
    std::recursive_mutex lock;
    bool open = true;

    void close() {
        std::lock_guard guard(lock);
        open = false;
    }
};

// One input port listening to one source. The procedure and both context pointers are copied in,
// so a delivery needs neither the registry nor its lock.
struct Connection {
    MIDIPortRef port = 0;
    MIDIEndpointRef source = 0;
    MIDIReadProc proc = nullptr;
    void* procRefCon = nullptr;
    void* connRefCon = nullptr;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    // Declared last and so destroyed first: its callback holds a raw pointer to this connection,
    // and the gate and procedure must still exist while it shuts down.
    std::unique_ptr<SystemInput> systemInput; // for a system source
};

// One record for all kinds of object; the comments name the kinds that use a field, and the others
// leave it at its default.
struct Object {
    Kind kind = Kind::Client;
    // Zero for clients, system endpoints, entities and devices, so disposing of a client does not
    // collect them by owner.
    MIDIClientRef owner = 0;
    std::optional<std::string> name;
    MIDIReadProc proc = nullptr; // input port, virtual destination
    void* refCon = nullptr;
    std::shared_ptr<Gate> gate;        // virtual destination
    MIDIEntityRef entity = 0;          // endpoint
    MIDIDeviceRef device = 0;          // entity
    std::string systemName;            // system endpoint: RtMidi's full name
    bool present = true;               // system endpoint: listed at the last look
    // Filled by the first send to each system destination and reused by later ones; shared
    // ownership lets a running send finish after its entry is erased.
    std::map<MIDIEndpointRef, std::shared_ptr<SystemOutput>> outputs; // output port
};

// The gate is checked under its lock, which stays held during the call. A connection closed
// between being picked and being served is therefore skipped.
void deliver(Connection& connection, const MIDIPacketList* list, UINT32 listBytes) {
    std::lock_guard guard(connection.gate->lock);
    if (connection.gate->open) connection.proc(list, listBytes, connection.procRefCon, connection.connRefCon);
}

// Bytes from a system port become one packet list of packets of at most
// kSystemPacketBytes, as a driver would hand them over.
constexpr std::size_t kSystemPacketBytes = 1024;

// Callback for opened system inputs; `target` is the Connection passed to openInput. The whole
// list is built in a local buffer, which lives only for the duration of the delivery, and each
// packet has time stamp 0.
void deliverSystemBytes(void* target, const UINT8* bytes, std::size_t length) {
    auto* connection = static_cast<Connection*>(target);
    // Rounds up: 2500 bytes give (2500 + 1023) / 1024 = 3 packets, of 1024, 1024 and 452 bytes. No
    // bytes give 0 packets and nothing is delivered.
    const std::size_t packets = (length + kSystemPacketBytes - 1) / kSystemPacketBytes;
    const std::size_t listBytes = kMIDIPacketListHeaderBytes + packets * kMIDIPacketHeaderBytes + length;
    // The list size is passed on as 32 bits, so a larger one is dropped instead of being cut
    // short.
    if (packets == 0 || listBytes > 0xFFFFFFFFu) return;
    std::vector<UINT8> storage(listBytes);
    auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
    const auto size = static_cast<UINT32>(listBytes);
    MIDIPacket* packet = MIDIPacketListInit(list, size);
    for (std::size_t done = 0; done < length && packet != nullptr;) {
        const std::size_t chunk = std::min(kSystemPacketBytes, length - done);
        packet = MIDIPacketListAdd(list, size, packet, 0, static_cast<UINT32>(chunk), bytes + done);
        done += chunk;
    }
    deliver(*connection, list, size);
}

class EndpointRegistry {
public:
    // Guards all members below. The methods do not take it themselves; callers hold it around each
    // call and for as long as they use a returned Object pointer.
    std::mutex lock;
    std::map<MIDIObjectRef, Object> objects;
    std::vector<MIDIEndpointRef> virtualSources;
    std::vector<MIDIEndpointRef> virtualDestinations;
    std::vector<MIDIEndpointRef> systemSources;      // as last listed
    std::vector<MIDIEndpointRef> systemDestinations; // as last listed
    std::vector<std::shared_ptr<Connection>> connections;
    bool refuseClients = false;
    // A test's unreachable system: its reason, or empty.
    std::string simulatedMissing;

    // Handles count upwards and are not given out again after a removal, so a stale handle is not
    // mistaken for a newer object.
    MIDIObjectRef add(Object object) {
        const MIDIObjectRef ref = m_next++;
        objects.emplace(ref, std::move(object));
        return ref;
    }

    // A handle of another kind counts as not found. The pointer stays valid while other objects
    // are added or erased, because map nodes do not move; it ends with its own object.
    Object* find(MIDIObjectRef ref, Kind kind) {
        auto found = objects.find(ref);
        return found != objects.end() && found->second.kind == kind ? &found->second : nullptr;
    }
    Object* find(MIDIObjectRef ref) {
        auto found = objects.find(ref);
        return found != objects.end() ? &found->second : nullptr;
    }

    static bool isSource(Kind kind) { return kind == Kind::VirtualSource || kind == Kind::SystemSource; }
    static bool isDestination(Kind kind) {
        return kind == Kind::VirtualDestination || kind == Kind::SystemDestination;
    }

    // The system back end, opened on first use.
    SystemMIDI* system() {
        if (!m_systemTried) {
            // Set before the attempt, so a failed opening is not repeated on each use;
            // forgetSystem allows another try.
            m_systemTried = true;
            m_systemMissing.clear();
            if (simulatedMissing.empty())
                m_system = SystemMIDI::open(&m_systemMissing);
            else
                m_systemMissing = simulatedMissing;
        }
        return m_system.get();
    }
    // Why the system back end could not be reached; empty while it works, is
    // switched off or was not tried.
    const std::string& systemMissing() const { return m_systemMissing; }
    // Opened anew on the next use (what is listed of it stays until then).
    void forgetSystem() {
        m_systemTried = false;
        m_system.reset();
        m_systemMissing.clear();
    }

    // Re-reads the system's ports of a direction. Endpoints keep their handle
    // as long as their name stays; vanished ones stay valid but unlisted, and
    // what was open on them is closed: a port that comes back under the same
    // name is opened anew, so connections and sends reach it again as they
    // would a device plugged back in. Inputs to close are handed to `stale`,
    // to be destroyed once the lock is released.
    void refreshSystem(bool output, std::vector<std::unique_ptr<SystemInput>>& stale) {
        SystemMIDI* midi = system();
        // Without a back end, the previous listing and the listed flags stay as they were.
        if (midi == nullptr) return;
        std::vector<MIDIEndpointRef>& listed = output ? systemDestinations : systemSources;
        listed.clear();
        (output ? m_listedDestinations : m_listedSources) = true;
        const Kind kind = output ? Kind::SystemDestination : Kind::SystemSource;
        for (const std::string& full : midi->portNames(output)) {
            // Matched by the full system name, not the visible name, so an endpoint whose name
            // property was changed is still recognised and keeps its handle and that name.
            auto known = std::find_if(objects.begin(), objects.end(), [&](const auto& entry) {
                return entry.second.kind == kind && entry.second.systemName == full;
            });
            listed.push_back(known != objects.end() ? known->first : addSystemEndpoint(kind, full));
        }
        for (auto& [ref, endpoint] : objects) {
            if (endpoint.kind != kind) continue;
            const bool present = std::find(listed.begin(), listed.end(), ref) != listed.end();
            // Closes only on the change from present to absent; an endpoint that was already gone
            // has nothing open.
            if (endpoint.present && !present) {
                if (output) {
                    closeOutputsTo(ref);
                } else {
                    for (const auto& connection : connections) {
                        // Moving the input out leaves the connection in the registry with a null
                        // one, which is how reopenInputs later knows that it must open it.
                        if (connection->source == ref && connection->systemInput)
                            stale.push_back(std::move(connection->systemInput));
                    }
                }
            }
            endpoint.present = present;
            // Runs at every refresh for each present source, so an input that could not be opened
            // last time is tried again.
            if (!output && present) reopenInputs(*midi, ref, endpoint.systemName);
        }
    }

    // Drops every output port's open output to a destination.
    void closeOutputsTo(MIDIEndpointRef destination) {
        for (auto& [ref, object] : objects) {
            if (object.kind == Kind::OutputPort) object.outputs.erase(destination);
        }
    }

    // Connections to a present source whose system input is closed (it vanished,
    // or opening failed) are opened again.
    void reopenInputs(SystemMIDI& midi, MIDIEndpointRef source, const std::string& systemName) {
        for (const auto& connection : connections) {
            if (connection->source != source || connection->systemInput) continue;
            // The raw pointer stays good because the connection owns the input and lives on the
            // heap behind a shared pointer.
            connection->systemInput = midi.openInput(systemName, &deliverSystemBytes, connection.get());
        }
    }

    bool listedSystem(bool output) const { return output ? m_listedDestinations : m_listedSources; }

    // Removes the connections matching, to be closed outside the lock.
    template <typename Match>
    std::vector<std::shared_ptr<Connection>> takeConnections(Match match) {
        std::vector<std::shared_ptr<Connection>> taken;
        std::erase_if(connections, [&](const std::shared_ptr<Connection>& each) {
            if (!match(*each)) return false;
            taken.push_back(each);
            return true;
        });
        return taken;
    }

    // Unlinks an object with what hangs on it (entity, device); returns the
    // gates and connections to close once the lock is released.
    void remove(MIDIObjectRef ref, std::vector<std::shared_ptr<Gate>>& gates,
                std::vector<std::shared_ptr<Connection>>& closing) {
        Object* object = find(ref);
        if (object == nullptr) return;
        // Copied out first, as erasing the object at the end drops its own reference to the gate.
        if (object->gate) gates.push_back(object->gate);
        if (object->kind == Kind::InputPort) {
            auto taken = takeConnections([&](const Connection& each) { return each.port == ref; });
            closing.insert(closing.end(), taken.begin(), taken.end());
        }
        if (isSource(object->kind)) {
            auto taken = takeConnections([&](const Connection& each) { return each.source == ref; });
            closing.insert(closing.end(), taken.begin(), taken.end());
        }
        // Works for ports too, which have no entity. It must precede the erase of the object,
        // since the entity's handle is stored there.
        dropDevice(*object);
        std::erase(virtualSources, ref);
        std::erase(virtualDestinations, ref);
        objects.erase(ref);
    }

    // Erases the device first, because its handle is found through the entity. No sharing check is
    // needed: addDevice makes a new pair for each endpoint.
    void dropDevice(Object& endpoint) {
        if (endpoint.entity == 0) return;
        if (Object* entity = find(endpoint.entity, Kind::Entity)) objects.erase(entity->device);
        objects.erase(endpoint.entity);
        endpoint.entity = 0;
    }

    // Creates a named device and an unnamed entity pointing to it, and returns the entity's
    // handle. Endpoints with equal device names still get separate devices.
    MIDIEntityRef addDevice(const std::string& deviceName) {
        Object device;
        device.kind = Kind::Device;
        device.name = deviceName;
        Object entity;
        entity.kind = Kind::Entity;
        entity.device = add(std::move(device));
        return add(std::move(entity));
    }

private:
    MIDIEndpointRef addSystemEndpoint(Kind kind, const std::string& full) {
        // RtMidi names a port "device:port", the port part often repeating the
        // device's name.
        Object endpoint;
        endpoint.kind = kind;
        endpoint.systemName = full;
        // Splits at the first colon: "Synth:Port 1" gives the endpoint name "Port 1" and the
        // device "Synth". Without a colon, or with one in front, the full name is used and no
        // device is made.
        const auto colon = full.find(':');
        if (colon != std::string::npos && colon > 0) {
            endpoint.name = full.substr(colon + 1);
            endpoint.entity = addDevice(full.substr(0, colon));
        } else {
            endpoint.name = full;
        }
        return add(std::move(endpoint));
    }

    // The first handle is 0x1000, the next 0x1001; zero stays free to mean no object.
    MIDIObjectRef m_next = 0x1000;
    bool m_systemTried = false;
    std::string m_systemMissing;
    // Whether a direction was read at least once, which an empty list alone could not tell.
    bool m_listedSources = false;
    bool m_listedDestinations = false;
    std::unique_ptr<SystemMIDI> m_system;
};

// Never destroyed: RtMidi's threads and late callers may still reach it while
// statics go away.
EndpointRegistry& endpointRegistry() {
    static auto* table = new EndpointRegistry;
    return *table;
}

// Must be called without the registry lock: both steps can wait for a read procedure that is
// itself calling into this code and needs that lock. The gate closes first, so bytes that still
// arrive while the input shuts down are not delivered.
void closeAll(const std::vector<std::shared_ptr<Gate>>& gates,
              const std::vector<std::shared_ptr<Connection>>& closing) {
    for (const auto& gate : gates) gate->close();
    for (const auto& connection : closing) {
        connection->gate->close();
        connection->systemInput.reset(); // waits for RtMidi's delivery thread
    }
}

// Only null is refused; an empty name is accepted.
bool validName(const char* name) {
    return name != nullptr;
}

} // namespace

// ---- Clients and ports -------------------------------------------------------

void MIDIRefuseNewClients_tollan(bool refuse) {
    EndpointRegistry& table = endpointRegistry();
    std::lock_guard guard(table.lock);
    table.refuseClients = refuse;
}

// Reports the last attempt and starts none itself, so it is false until something has used the
// system. `why` is emptied when there is no reason.
bool MIDISystemMissing_tollan(std::string* why) {
    EndpointRegistry& table = endpointRegistry();
    std::lock_guard guard(table.lock);
    if (why != nullptr) *why = table.systemMissing();
    return !table.systemMissing().empty();
}

// Null or an empty text ends the simulation. Either way the back end is forgotten, so the next use
// tries again under the new setting.
void MIDISimulateMissingSystem_tollan(const char* why) {
    EndpointRegistry& table = endpointRegistry();
    std::lock_guard guard(table.lock);
    table.simulatedMissing = why != nullptr ? why : "";
    table.forgetSystem();
}

namespace {

// Enters an object that a client owns (a port or a virtual endpoint); the list, when
// given, also records it. The caller has checked its arguments.
OSStatus addOwned(MIDIClientRef client, Kind kind, const char* name, MIDIReadProc readProc, void* refCon,
                  MIDIObjectRef* out, std::vector<MIDIObjectRef> EndpointRegistry::*list = nullptr) {
    EndpointRegistry& table = endpointRegistry();
    std::lock_guard guard(table.lock);
    // Checked under the same lock as the insertion, so the client cannot be disposed of in between
    // and leave an object without an owner.
    if (table.find(client, Kind::Client) == nullptr) return kMIDIInvalidClient;
    Object object;
    object.kind = kind;
    object.owner = client;
    object.name = name;
    object.proc = readProc;
    object.refCon = refCon;
    // Input ports get no gate here; each of their connections has its own.
    if (kind == Kind::VirtualDestination) object.gate = std::make_shared<Gate>();
    *out = table.add(std::move(object));
    if (list) (table.*list).push_back(*out);
    return noErr;
}

} // namespace

OSStatus MIDIClientCreate(const char* name, MIDINotifyProc, void*, MIDIClientRef* outClient) {
    if (outClient == nullptr || !validName(name)) return kMIDIInvalidArgument;
    EndpointRegistry& table = endpointRegistry();
    std::lock_guard guard(table.lock);
    if (table.refuseClients) return kMIDIServerStartErr;
    Object client;
    client.kind = Kind::Client;
    client.name = name;
    *outClient = table.add(std::move(client));
    return noErr;
}

// Removes everything the client owns before returning. Once closeAll is through, no read procedure
// of the client is running on another thread or will be called again.
OSStatus MIDIClientDispose(MIDIClientRef client) {
    std::vector<std::shared_ptr<Gate>> gates;
    std::vector<std::shared_ptr<Connection>> closing;
    {
        EndpointRegistry& table = endpointRegistry();
        std::lock_guard guard(table.lock);
        if (table.find(client, Kind::Client) == nullptr) return kMIDIInvalidClient;
        // Collected first, because remove erases from the map this loop walks.
        std::vector<MIDIObjectRef> owned;
        for (const auto& [ref, object] : table.objects) {
            if (object.owner == client) owned.push_back(ref);
        }
        for (MIDIObjectRef ref : owned) table.remove(ref, gates, closing);
        table.objects.erase(client);
    }
    closeAll(gates, closing);
    return noErr;
}

OSStatus MIDIInputPortCreate(MIDIClientRef client, const char* name, MIDIReadProc readProc, void* refCon,
                             MIDIPortRef* outPort) {
    if (outPort == nullptr || readProc == nullptr || !validName(name)) return kMIDIInvalidArgument;
    return addOwned(client, Kind::InputPort, name, readProc, refCon, outPort);
}

OSStatus MIDIOutputPortCreate(MIDIClientRef client, const char* name, MIDIPortRef* outPort) {
    if (outPort == nullptr || !validName(name)) return kMIDIInvalidArgument;
    return addOwned(client, Kind::OutputPort, name, nullptr, nullptr, outPort);
}

OSStatus MIDIPortDispose(MIDIPortRef port) {
    std::vector<std::shared_ptr<Gate>> gates;
    std::vector<std::shared_ptr<Connection>> closing;
    {
        EndpointRegistry& table = endpointRegistry();
        std::lock_guard guard(table.lock);
        // Accepts either kind of port and no other handle. For an output port nothing needs
        // closing later; its opened outputs go with the object.
        if (table.find(port, Kind::InputPort) == nullptr && table.find(port, Kind::OutputPort) == nullptr)
            return kMIDIInvalidPort;
        table.remove(port, gates, closing);
    }
    closeAll(gates, closing);
    return noErr;
}

// Connects a port to a source, at most once per pair: connecting again replaces the old connection
// and brings in the new connRefCon. A system source also needs its input opened, and the call
// fails if that does not work.
OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon) {
    EndpointRegistry& table = endpointRegistry();
    std::unique_lock guard(table.lock);
    Object* input = table.find(port, Kind::InputPort);
    if (input == nullptr) return kMIDIInvalidPort;
    Object* endpoint = table.find(source);
    if (endpoint == nullptr) return kMIDIUnknownEndpoint;
    if (!EndpointRegistry::isSource(endpoint->kind)) return kMIDIWrongEndpointType;

    auto connection = std::make_shared<Connection>();
    connection->port = port;
    connection->source = source;
    connection->proc = input->proc;
    connection->procRefCon = input->refCon;
    connection->connRefCon = connRefCon;
    const bool system = endpoint->kind == Kind::SystemSource;
    // Copied so that the opening below does not depend on the endpoint record.
    const std::string systemName = endpoint->systemName;
    auto replaced =
        table.takeConnections([&](const Connection& each) { return each.port == port && each.source == source; });
    if (system) {
        SystemMIDI* midi = table.system();
        if (midi != nullptr) connection->systemInput = midi->openInput(systemName, &deliverSystemBytes, connection.get());
        if (!connection->systemInput) {
            // The lock is released before closing on both ways out, as the old connection may be
            // in the middle of a delivery. After a failure the pair has no connection.
            guard.unlock();
            closeAll({}, replaced);
            return kMIDIUnknownEndpoint;
        }
    }
    table.connections.push_back(std::move(connection));
    guard.unlock();
    closeAll({}, replaced);
    return noErr;
}

// The source handle is not checked separately: an unknown one matches nothing and gives
// kMIDINoConnection. On success a delivery running on another thread has ended before the return.
OSStatus MIDIPortDisconnectSource(MIDIPortRef port, MIDIEndpointRef source) {
    std::vector<std::shared_ptr<Connection>> closing;
    {
        EndpointRegistry& table = endpointRegistry();
        std::lock_guard guard(table.lock);
        if (table.find(port, Kind::InputPort) == nullptr) return kMIDIInvalidPort;
        closing = table.takeConnections(
            [&](const Connection& each) { return each.port == port && each.source == source; });
    }
    if (closing.empty()) return kMIDINoConnection;
    closeAll({}, closing);
    return noErr;
}

// ---- Endpoints -----------------------------------------------------------------

ItemCount MIDIGetNumberOfSources() {
    std::vector<std::unique_ptr<SystemInput>> stale; // closed after the lock: closing joins a delivery
    EndpointRegistry& table = endpointRegistry();
    std::lock_guard guard(table.lock);
    table.refreshSystem(false, stale);
    return static_cast<ItemCount>(table.virtualSources.size() + table.systemSources.size());
}

MIDIEndpointRef MIDIGetSource(ItemCount index) {
    // Declared before the lock guard: locals are destroyed in reverse order, so the lock is
    // released before these inputs close.
    std::vector<std::unique_ptr<SystemInput>> stale;
    EndpointRegistry& table = endpointRegistry();
    std::lock_guard guard(table.lock);
    if (index < table.virtualSources.size()) return table.virtualSources[index];
    // Virtual sources come first, then system ones. With two virtual sources, index 3 becomes 1
    // and picks the second system source.
    index -= static_cast<ItemCount>(table.virtualSources.size());
    if (!table.listedSystem(false)) table.refreshSystem(false, stale);
    return index < table.systemSources.size() ? table.systemSources[index] : 0;
}

ItemCount MIDIGetNumberOfDestinations() {
    std::vector<std::unique_ptr<SystemInput>> stale;
    EndpointRegistry& table = endpointRegistry();
    std::lock_guard guard(table.lock);
    table.refreshSystem(true, stale);
    return static_cast<ItemCount>(table.virtualDestinations.size() + table.systemDestinations.size());
}

// Same numbering as for sources, virtual ones first; an index past the end gives 0.
MIDIEndpointRef MIDIGetDestination(ItemCount index) {
    std::vector<std::unique_ptr<SystemInput>> stale;
    EndpointRegistry& table = endpointRegistry();
    std::lock_guard guard(table.lock);
    if (index < table.virtualDestinations.size()) return table.virtualDestinations[index];
    index -= static_cast<ItemCount>(table.virtualDestinations.size());
    if (!table.listedSystem(true)) table.refreshSystem(true, stale);
    return index < table.systemDestinations.size() ? table.systemDestinations[index] : 0;
}

OSStatus MIDIObjectGetStringProperty(MIDIObjectRef ref, MIDIPropertyID property, std::string* outValue) {
    if (property == nullptr || outValue == nullptr) return kMIDIInvalidArgument;
    EndpointRegistry& table = endpointRegistry();
    std::lock_guard guard(table.lock);
    Object* object = table.find(ref);
    if (object == nullptr) return kMIDIObjectNotFound;
    // The property is compared by its text, not its pointer. An object without a name, such as an
    // entity or one whose name was removed, answers as if the property were unknown.
    if (std::strcmp(property, kMIDIPropertyName) != 0 || !object->name) return kMIDIUnknownProperty;
    *outValue = *object->name;
    return noErr;
}

OSStatus MIDIObjectSetStringProperty(MIDIObjectRef ref, MIDIPropertyID property, const char* value) {
    if (property == nullptr || value == nullptr) return kMIDIInvalidArgument;
    EndpointRegistry& table = endpointRegistry();
    std::lock_guard guard(table.lock);
    Object* object = table.find(ref);
    if (object == nullptr) return kMIDIObjectNotFound;
    if (std::strcmp(property, kMIDIPropertyName) != 0) return kMIDIUnknownProperty;
    // Changes only the visible name. A system endpoint is still opened and matched by systemName,
    // so renaming it does not cut it off from its port.
    object->name = value;
    return noErr;
}

OSStatus MIDIObjectRemoveProperty(MIDIObjectRef ref, MIDIPropertyID property) {
    if (property == nullptr) return kMIDIInvalidArgument;
    EndpointRegistry& table = endpointRegistry();
    std::lock_guard guard(table.lock);
    Object* object = table.find(ref);
    if (object == nullptr) return kMIDIObjectNotFound;
    if (std::strcmp(property, kMIDIPropertyName) != 0 || !object->name) return kMIDIUnknownProperty;
    object->name.reset();
    return noErr;
}

// The output is set to 0 before the lookup, so a failed call does not leave an old handle there. A
// valid endpoint without an entity gives kMIDIObjectNotFound, unlike a handle that is no endpoint.
OSStatus MIDIEndpointGetEntity(MIDIEndpointRef endpoint, MIDIEntityRef* outEntity) {
    if (outEntity == nullptr) return kMIDIInvalidArgument;
    *outEntity = 0;
    EndpointRegistry& table = endpointRegistry();
    std::lock_guard guard(table.lock);
    Object* object = table.find(endpoint);
    if (object == nullptr || !(EndpointRegistry::isSource(object->kind) || EndpointRegistry::isDestination(object->kind)))
        return kMIDIUnknownEndpoint;
    if (object->entity == 0) return kMIDIObjectNotFound;
    *outEntity = object->entity;
    return noErr;
}

OSStatus MIDIEntityGetDevice(MIDIEntityRef entity, MIDIDeviceRef* outDevice) {
    if (outDevice == nullptr) return kMIDIInvalidArgument;
    *outDevice = 0;
    EndpointRegistry& table = endpointRegistry();
    std::lock_guard guard(table.lock);
    Object* object = table.find(entity, Kind::Entity);
    if (object == nullptr || object->device == 0) return kMIDIObjectNotFound;
    *outDevice = object->device;
    return noErr;
}

// ---- Sending -------------------------------------------------------------------

OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list, UINT32 listBytes) {
    // Checked before the lock is taken; the loop at the end then reads lengths without further
    // bounds checks.
    const UINT32 used = MIDIPacketListUsedBytes(list, listBytes);
    if (used == 0) return kMIDIInvalidArgument;
    EndpointRegistry& table = endpointRegistry();
    std::unique_lock guard(table.lock);
    Object* output = table.find(port, Kind::OutputPort);
    if (output == nullptr) return kMIDIInvalidPort;
    Object* endpoint = table.find(destination);
    if (endpoint == nullptr) return kMIDIUnknownEndpoint;
    if (endpoint->kind == Kind::VirtualDestination) {
        // Procedure, context and gate are copied because another thread may dispose of the
        // endpoint once the lock is released. The gate tells afterwards whether that happened; if
        // so, the packets are dropped and the call still succeeds.
        const MIDIReadProc proc = endpoint->proc;
        void* refCon = endpoint->refCon;
        std::shared_ptr<Gate> gate = endpoint->gate;
        guard.unlock();
        std::lock_guard delivering(gate->lock);
        if (gate->open) proc(list, used, refCon, nullptr);
        return noErr;
    }
    if (endpoint->kind != Kind::SystemDestination) return kMIDIWrongEndpointType;
    // Gone at the last look: nothing would reach it.
    if (!endpoint->present) return kMIDIUnknownEndpoint;

    // Indexing creates an empty entry for a first send. It is filled in place, or erased again
    // when opening fails, so the next send makes a new attempt.
    std::shared_ptr<SystemOutput>& open = output->outputs[destination];
    if (!open) {
        SystemMIDI* midi = table.system();
        if (midi != nullptr) open = midi->openOutput(endpoint->systemName);
        if (!open) {
            output->outputs.erase(destination);
            return kMIDIUnknownEndpoint;
        }
    }
    // A copy of its own keeps the output alive if the port is disposed of or the destination
    // vanishes during the sending, which runs without the registry lock.
    std::shared_ptr<SystemOutput> target = open;
    guard.unlock();
    const auto* bytes = reinterpret_cast<const UINT8*>(list);
    std::size_t offset = kMIDIPacketListHeaderBytes;
    for (UINT32 i = 0, count = readCount(list); i < count; ++i) {
        const UINT16 length = readLength(bytes + offset);
        // Empty packets are skipped. A failure stops at that packet, and those before it have
        // already been sent.
        if (length > 0 && !target->send(bytes + offset + kMIDIPacketHeaderBytes, length)) return kMIDIMessageSendErr;
        offset += kMIDIPacketHeaderBytes + length;
    }
    return noErr;
}

// ---- Virtual endpoints ---------------------------------------------------------

OSStatus MIDISourceCreate(MIDIClientRef client, const char* name, MIDIEndpointRef* outSource) {
    if (outSource == nullptr || !validName(name)) return kMIDIInvalidArgument;
    return addOwned(client, Kind::VirtualSource, name, nullptr, nullptr, outSource, &EndpointRegistry::virtualSources);
}

OSStatus MIDIDestinationCreate(MIDIClientRef client, const char* name, MIDIReadProc readProc, void* refCon,
                               MIDIEndpointRef* outDestination) {
    if (outDestination == nullptr || readProc == nullptr || !validName(name)) return kMIDIInvalidArgument;
    return addOwned(client, Kind::VirtualDestination, name, readProc, refCon, outDestination,
                    &EndpointRegistry::virtualDestinations);
}

// Takes virtual endpoints only; system endpoints follow the system's port list and are refused
// here.
OSStatus MIDIEndpointDispose(MIDIEndpointRef endpoint) {
    std::vector<std::shared_ptr<Gate>> gates;
    std::vector<std::shared_ptr<Connection>> closing;
    {
        EndpointRegistry& table = endpointRegistry();
        std::lock_guard guard(table.lock);
        if (table.find(endpoint, Kind::VirtualSource) == nullptr &&
            table.find(endpoint, Kind::VirtualDestination) == nullptr)
            return kMIDIUnknownEndpoint;
        table.remove(endpoint, gates, closing);
    }
    closeAll(gates, closing);
    return noErr;
}

// Passes a list from a virtual source to each connected port, in the order the connections were
// made. Any other handle, even an unknown one, gives kMIDIWrongEndpointType.
OSStatus MIDIReceived(MIDIEndpointRef source, const MIDIPacketList* list, UINT32 listBytes) {
    const UINT32 used = MIDIPacketListUsedBytes(list, listBytes);
    if (used == 0) return kMIDIInvalidArgument;
    std::vector<std::shared_ptr<Connection>> targets;
    {
        EndpointRegistry& table = endpointRegistry();
        std::lock_guard guard(table.lock);
        if (table.find(source, Kind::VirtualSource) == nullptr) return kMIDIWrongEndpointType;
        for (const auto& each : table.connections) {
            // Shared pointers keep the connections alive after the lock is gone, even if a read
            // procedure disconnects one of them; its closed gate then stops the delivery.
            if (each->source == source) targets.push_back(each);
        }
    }
    for (const auto& each : targets) deliver(*each, list, used);
    return noErr;
}

OSStatus MIDIEndpointSetDeviceName_tollan(MIDIEndpointRef endpoint, const char* deviceName) {
    EndpointRegistry& table = endpointRegistry();
    std::lock_guard guard(table.lock);
    Object* object = table.find(endpoint);
    if (object == nullptr || !(object->kind == Kind::VirtualSource || object->kind == Kind::VirtualDestination))
        return kMIDIUnknownEndpoint;
    // The old pair goes first, so renaming leaves no orphaned device behind; a null name ends
    // here, with the endpoint having no device.
    table.dropDevice(*object);
    if (deviceName != nullptr) object->entity = table.addDevice(deviceName); // map nodes stay put
    return noErr;
}
