/*
 * Links one numbered MIDI proxy to the host's ports: incoming bytes go to the parameter memory,
 * outgoing messages become host events. loadPortLists fetches the host's lists, on a loader thread
 * or in place, and builds from them the name maps that the accessors read and the handles that
 * write needs. connectPort looks an identity up in those lists and tells the host about the
 * change. m_lock guards lists, maps and current ports and is not held during calls to the host;
 * m_loadJoin guards the loader thread and m_stopLock the stop flag. Methods that depend on a
 * finished load call awaitLoad before they take m_lock, which the loader needs too.
 */
#include "host/shell/TInputOutput.h"

#include "IMemAPI.h"
#include "framework/utilities/ComSupport.h"
#include "framework/utilities/Utilities.h"
#include "host/shell/ShellOwner.h"

#include <QByteArray>
#include <QMutexLocker>
#include <QtGlobal>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace NS_ShellMidi_tollan {

QUuid uuidFromHost(const CFUUIDBytes& bytes) {
    // Written order is big-endian for the numeric groups, as QUuid reads it.
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(&bytes), sizeof(bytes)));
}

// The inverse of uuidFromHost, so an identity taken from a port list goes back to the host with
// the same bytes.
CFUUIDBytes uuidToHost(const QUuid& id) {
    const QByteArray raw = id.toRfc4122();
    CFUUIDBytes bytes{};
    static_assert(sizeof(bytes) == 16);
    if (raw.size() == 16) std::memcpy(&bytes, raw.constData(), sizeof(bytes));
    return bytes;
}

// Handle 12 with the name "Keys" gives "12;Keys". The handle keeps ports of equal name apart, and
// portIdentity compares this whole text.
QString portDisplayText(UINT32 handle, const QString& name) {
    // Concatenated, not arg()-substituted: a name may itself hold "%1".
    return QString::number(quint64(handle)) + QLatin1Char(';') + name;
}

// A list that claims entries but has no array counts as empty, so loops bounded by this do not
// touch the null pointer.
UINT32 usableEntryCount(const MPPortList& list) {
    return list.entries == nullptr ? 0 : list.count;
}

// Frees the names before the array that holds their pointers, then leaves an empty list, so a
// second call does nothing.
void freePortList(MPPortList& list) {
    if (list.entries != nullptr) {
        for (UINT32 i = 0; i < list.count; ++i)
            std::free(list.entries[i].name);
        std::free(list.entries);
    }
    list.entries = nullptr;
    list.count = 0;
}

namespace {

// Event kinds in the order of the status nibbles 0x8 to 0xE.
constexpr UINT32 kChannelKinds[] = {kMPEventNoteOff,       kMPEventNoteOn,        kMPEventPolyPressure,
                                    kMPEventControlChange, kMPEventProgramChange, kMPEventChannelPressure,
                                    kMPEventPitchBend};
static_assert(std::size(kChannelKinds) == 7);

// The longest channel message write carries: status and four data bytes.
constexpr int kMaxChannelMessageLength = 5;

} // namespace

// Gives 0 for data bytes and for 0xF0 and above. Status 0x93 has nibble 9, thus index 1, a note
// on.
UINT32 eventKindOfStatus(UINT8 status) {
    if (status < 0x80 || status > 0xEF) return 0;
    return kChannelKinds[(status >> 4) - 0x8];
}

// Builds into a local and copies it out at the end, so a refused message leaves the caller's event
// untouched and uses up no sequence number.
bool buildOutgoingEvent(int length, const unsigned char* data, UINT32 port, std::atomic<UINT64>& sequence,
                        MPMidiEvent& event) {
    if (data == nullptr || length < 1) return false;
    MPMidiEvent built;
    std::memset(static_cast<void*>(&built), 0, sizeof(built));
    built.port = port;
    built.one = 1;
    if (data[0] == 0xF0) {
        built.kind = kMPEventSysEx;
        built.channel = 0;
        // The leading 0xF0 is left out: the four bytes F0 7E 01 F7 give length 3, starting at 7E.
        built.length = UINT32(length - 1);
        // The host reads the bytes from the caller's buffer during the call.
        built.sysexData = const_cast<UINT8*>(data + 1);
    } else {
        const UINT32 kind = eventKindOfStatus(data[0]);
        if (kind == 0 || length > kMaxChannelMessageLength) return false;
        built.kind = kind;
        // For 92 3C 64 the channel is 2, counted from zero, and the data bytes are 3C and 64.
        built.channel = data[0] & 0x0F;
        for (int i = 1; i < length; ++i)
            built.bytes[i - 1] = data[i];
    }
    // Gives the value before the addition, so the first event gets 0. Relaxed order is enough, as
    // the number guards no other data.
    built.sequence = sequence.fetch_add(1, std::memory_order_relaxed);
    event = built;
    return true;
}

// One counter for the whole process: the events of different proxies share a single numbering.
std::atomic<UINT64>& sentEventSequence() {
    static std::atomic<UINT64> s_sequence{0};
    return s_sequence;
}

} // namespace NS_ShellMidi_tollan

using namespace NS_ShellMidi_tollan;

namespace {

// Directions index the two-element arrays, so the public getters check them here before they do
// so.
bool validDirection(int direction) {
    return direction == kInput || direction == kOutput;
}

} // namespace

TInputOutput::TInputOutput(IShellOwner_tollan* owner, IMPMidiOutput* hostOutput, int index,
                           int portListDelayMs)
    : m_owner(owner), m_hostOutput(hostOutput), m_index(index),
      m_portListDelayMs(portListDelayMs < 0 ? 0 : portListDelayMs) {
    // Without a delay the lists are complete when the constructor returns. With one, a thread
    // loads them and the accessors wait for it; if the thread cannot be started, the load runs
    // here, pauses included.
    if (m_portListDelayMs > 0) {
        try {
            m_load = std::thread([this] {
                loadPortLists();
                // Pairs with the acquire in awaitLoad, which polls this flag between pieces of
                // start work.
                m_loadDone.store(true, std::memory_order_release);
            });
            return;
        } catch (const std::system_error& error) {
            qWarning("TInputOutput: proxy %d loads its port lists in place: %s", m_index, error.what());
        }
    }
    loadPortLists();
}

// The order matters: the loader is stopped and joined before its data is touched, and the ports
// are disconnected while the connection interface is still held. The owner must still be alive, as
// disconnecting asks it for the client.
TInputOutput::~TInputOutput() {
    {
        // Set under the lock, so a loader that has just tested the flag but is not yet asleep
        // cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(m_stopLock);
        m_stopping = true;
    }
    m_stopWake.notify_all();
    awaitLoad();
    disconnectPort(kOutput);
    disconnectPort(kInput);
    clearDirection(kOutput);
    clearDirection(kInput);
    if (IMPMidiConnections* connections = m_connections.exchange(nullptr)) connections->Release();
    if (IMPMidiPortList* portList = m_portList.exchange(nullptr)) portList->Release();
    // The host output was never counted by the proxy.
}

void TInputOutput::clearDirection(int direction) {
    QMutexLocker locker(&m_lock);
    freePortList(m_lists[direction]);
    m_current[direction].handle = 0;
    m_plugs[direction].clear();
}

// ---- TMIDIProxyInOut ---------------------------------------------------------

int TInputOutput::read(int length, const void* data, bool systemExclusive, bool channelMessage) {
    // Answers the full length or 0, with nothing in between. A length of 0 is passed on to the
    // memory, even with null data.
    IMemAPI* memory = m_memory.load();
    if (memory == nullptr) return 0;
    if (length < 0 || (length > 0 && data == nullptr)) {
        qWarning("TInputOutput::read: proxy %d refused %d bytes at %p", m_index, length, data);
        return 0;
    }
    return memory->MAPI_readMIDIFromPort(m_index, data, length, systemExclusive, channelMessage) == S_OK
               ? length
               : 0;
}

bool TInputOutput::write(int length, const unsigned char* data) {
    const UINT32 port = portHandle(kOutput);
    // Handle 0 means that no listed port matches the chosen identity.
    if (m_memory.load() == nullptr || m_hostOutput == nullptr || port == 0) return false;
    if (data == nullptr || length < 1) {
        qWarning("TInputOutput::write: proxy %d refused %d bytes at %p", m_index, length,
                 static_cast<const void*>(data));
        return false;
    }
    MPMidiEvent event;
    if (!buildOutgoingEvent(length, data, port, sentEventSequence(), event))
        return true; // a kind the host does not carry: dropped, not failed
    // A system exclusive event points into the caller's data, so it has to be sent before this
    // method returns.
    return m_hostOutput->MPSendEvents(&event, 1) == S_OK;
}

// Null unless the port is connected, whereas chosenPort also gives one that the host refused or
// does not list.
QUuid TInputOutput::currentPort(int direction) const {
    if (!validDirection(direction)) return {};
    QMutexLocker locker(&m_lock);
    return m_current[direction].connected ? m_current[direction].id : QUuid();
}

// Answers 0 even when the host refuses a port; currentPort shows which ones were really connected.
int TInputOutput::setPorts(const QUuid ports[2], int index) {
    if (ports == nullptr) {
        qWarning("TInputOutput::setPorts: proxy %d given no ports", m_index);
        return E_INVALIDARG;
    }
    connectPort(ports[kOutput], kOutput, index);
    connectPort(ports[kInput], kInput, index);
    return 0;
}

void TInputOutput::setChannelMessagesEnabled(bool enabled) {
    m_channelMessagesEnabled.store(enabled);
}

bool TInputOutput::channelMessagesEnabled() const {
    return m_channelMessagesEnabled.load();
}

QUuid TInputOutput::chosenPort(int direction) const {
    if (!validDirection(direction)) return {};
    QMutexLocker locker(&m_lock);
    return m_current[direction].id;
}

UINT32 TInputOutput::portHandle(int direction) const {
    if (!validDirection(direction)) return 0;
    QMutexLocker locker(&m_lock);
    return m_current[direction].handle;
}

// ---- IMIDIPortAccessor_tollan ----------------------------------------------------

void TInputOutput::Release() {
    // No reference count: a single call ends the proxy, and the destructor first waits for a
    // running load.
    delete this;
}

QUuid TInputOutput::portIdentity(const QString& text, bool output) const {
    // Before the lock: the loader takes m_lock to store its lists, so waiting for it with the lock
    // held would block both threads for good.
    awaitLoad();
    QMutexLocker locker(&m_lock);
    const QMap<QUuid, QString>& plugs = m_plugs[output ? kOutput : kInput];
    // The map is keyed by identity, so finding a text means walking the values; with equal texts
    // the lowest identity wins.
    for (auto it = plugs.cbegin(); it != plugs.cend(); ++it) {
        if (it.value() == text) return it.key();
    }
    return {};
}

QString TInputOutput::portName(const QUuid& id) const {
    awaitLoad();
    QMutexLocker locker(&m_lock);
    // Inputs come first, so an identity present in both directions gets its input name.
    for (int direction : {kInput, kOutput}) {
        auto it = m_plugs[direction].constFind(id);
        if (it != m_plugs[direction].cend()) return it.value();
    }
    return QStringLiteral("<unknown port name>");
}

int TInputOutput::numberOfPlugs(bool output) const {
    awaitLoad();
    QMutexLocker locker(&m_lock);
    return int(m_plugs[output ? kOutput : kInput].size());
}

// Hands out the proxy's own map, not a copy. loadPortLists clears and refills it, so the caller
// must be done with it before the next refresh.
const QMap<QUuid, QString>* TInputOutput::plugs(bool output) const {
    awaitLoad();
    return &m_plugs[output ? kOutput : kInput];
}

// ---- Host ports -------------------------------------------------------------

void TInputOutput::awaitLoad() const {
    // Lets one thread at a time join; the next one then finds the thread no longer joinable. The
    // loader itself must not come here, as it would join itself.
    std::lock_guard<std::mutex> joining(m_loadJoin);
    // Waiting on the main thread, it decodes the pictures queued for the
    // window meanwhile and does the work queued after them (one piece at a
    // time, so it is late by one at most).
    while (m_load.joinable() && !m_loadDone.load(std::memory_order_acquire) &&
           NS_Utilities_tollan::doNextStartWork()) {
    }
    // Reached also when the start work ran out before the load did; the join then sleeps through
    // the rest.
    if (m_load.joinable()) m_load.join();
}

void TInputOutput::refreshPortLists() {
    // An earlier load has to end first, or two of them would replace the same lists side by side.
    awaitLoad();
    loadPortLists();
}

// Starts a load and returns once no earlier one is running. The callback normally runs on the
// loader thread, so it must not call methods that await the load.
void TInputOutput::refreshPortListsInBackground(std::function<void()> loaded) {
    std::unique_lock<std::mutex> joining(m_loadJoin);
    // awaitLoad locks m_loadJoin itself, hence the unlocking. The test is repeated afterwards
    // because another caller may have started a load in the gap, and assigning over a joinable
    // thread ends the process.
    while (m_load.joinable()) {
        joining.unlock();
        awaitLoad();
        joining.lock();
    }
    // Cleared before the thread starts, so the flag of the previous load cannot pass for this one.
    m_loadDone.store(false, std::memory_order_relaxed);
    try {
        m_load = std::thread([this, loaded] {
            loadPortLists();
            m_loadDone.store(true, std::memory_order_release);
            if (loaded) loaded();
        });
        return;
    } catch (const std::system_error& error) {
        qWarning("TInputOutput: proxy %d refreshes its port lists in place: %s", m_index, error.what());
    }
    // No thread was started, so the flag goes back to done; load and callback then run on the
    // caller's thread, outside m_loadJoin, which the callback may need.
    m_loadDone.store(true, std::memory_order_release);
    joining.unlock();
    loadPortLists();
    if (loaded) loaded();
}

void TInputOutput::loadPortLists() {
    IUnknown* host = m_owner != nullptr ? m_owner->shellHostObject() : nullptr;
    if (host == nullptr) return;

    // Queried on the first load that finds a host, then kept for later refreshes; the destructor
    // gives the reference back.
    if (m_portList.load() == nullptr) {
        void* out = nullptr;
        if (host->QueryInterface(kIMPMidiPortListBytes, &out) == S_OK && out != nullptr)
            m_portList.store(static_cast<IMPMidiPortList*>(out));
        else
            qWarning("TInputOutput: proxy %d: the host offers no port list", m_index);
    }

    if (IMPMidiPortList* portList = m_portList.load()) {
        for (int direction : {kInput, kOutput}) {
            // Pauses once per direction, so a delay of 50 ms adds at least 100 ms to a load. When
            // stopping, it leaves without rebuilding the name maps, which the destructor clears
            // anyway.
            if (!pauseBeforeQuery()) return;
            // Asked outside the lock: the host may call the event filter meanwhile.
            MPPortList fresh{0, nullptr};
            const HRESULT result = portList->MPGetPortList(direction == kOutput, &fresh);
            if (FAILED(result))
                qWarning("TInputOutput: proxy %d: port list %d refused (0x%08x)", m_index, direction,
                         unsigned(result));
            if (fresh.entries == nullptr) fresh.count = 0;
            // The old list goes and the new one comes in one step, and a port that
            // stays keeps its handle throughout: what arrives or is sent during a
            // refresh is neither dropped nor refused. A vanished port has none.
            QMutexLocker locker(&m_lock);
            freePortList(m_lists[direction]);
            // The copied struct takes over the host's array and names; freePortList releases them
            // at the next refresh or at the end.
            m_lists[direction] = fresh;
            CurrentPort& current = m_current[direction];
            UINT32 handle = 0;
            const UINT32 count = usableEntryCount(fresh);
            for (UINT32 i = 0; i < count && !current.id.isNull(); ++i) {
                if (uuidFromHost(fresh.entries[i].identity) == current.id) {
                    handle = fresh.entries[i].handle;
                    break;
                }
            }
            // If the chosen port went from handle 5 to 9, sending goes on with 9; if it is gone, 0
            // makes write refuse. The identity stays, so a later list that has the port again
            // restores a handle.
            current.handle = handle;
        }
    }

    if (m_connections.load() == nullptr) {
        void* out = nullptr;
        if (host->QueryInterface(kIMPMidiConnectionsBytes, &out) == S_OK && out != nullptr)
            m_connections.store(static_cast<IMPMidiConnections*>(out));
    }

    // Both maps are rebuilt under one lock, so no reader that takes it sees them half filled. An
    // identity listed twice keeps its later entry.
    QMutexLocker locker(&m_lock);
    for (int direction : {kInput, kOutput}) {
        m_plugs[direction].clear();
        const MPPortList& list = m_lists[direction];
        const UINT32 count = usableEntryCount(list);
        for (UINT32 i = 0; i < count; ++i) {
            const MPPortEntry& entry = list.entries[i];
            const unsigned short* name = entry.name;
            // A null name is read as zero characters, so handle 5 still gets the text "5;".
            const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(name),
                                                    name ? NS_Utilities_tollan::wideStrLen(name) : 0);
            m_plugs[direction].insert(uuidFromHost(entry.identity), portDisplayText(entry.handle, text));
        }
    }
}

// Sleeps for the delay, or until the destructor raises the stop flag; false tells the load to give
// up. With delay 0 it merely tests the flag.
bool TInputOutput::pauseBeforeQuery() {
    std::unique_lock<std::mutex> lock(m_stopLock);
    m_stopWake.wait_for(lock, std::chrono::milliseconds(m_portListDelayMs), [this] { return m_stopping; });
    return !m_stopping;
}

HRESULT TInputOutput::callConnections(IMPMidiConnections* connections, SINT32 operation, const QUuid& id,
                                      int index, bool withName) const {
    const CFUUIDBytes port = uuidToHost(id);
    // The host takes the name over; made afresh for every call.
    unsigned short* name = withName && m_index == 1 ? CreateOLEString(QStringLiteral("- Reserved")) : nullptr;
    IUnknown* client = m_owner != nullptr ? m_owner->shellClient() : nullptr;
    // The host gets the index counted from zero: 1 is sent as 0. The identity is a local, valid
    // just for the duration of the call.
    return connections->MPConnectPort(operation, &port, name, &kEditorClientClassBytes, client, index - 1);
}

// Brings the host from the current port to the wanted one. An identity that is not listed, such as
// a null one for no port, disconnects the current port but is still stored, with handle 0.
void TInputOutput::connectPort(const QUuid& id, int direction, int index) {
    awaitLoad();
    UINT32 handle = 0;
    bool found = false;
    CurrentPort current;
    {
        QMutexLocker locker(&m_lock);
        const MPPortList& list = m_lists[direction];
        const UINT32 count = usableEntryCount(list);
        for (UINT32 i = 0; i < count; ++i) {
            if (uuidFromHost(list.entries[i].identity) == id) {
                handle = list.entries[i].handle;
                found = true;
                break;
            }
        }
        // A copy, so the host can be called below without the lock.
        current = m_current[direction];
    }

    // When the host offers no connection interface, being listed is all it takes to count as
    // connected.
    bool connected = found;
    if (IMPMidiConnections* connections = m_connections.load()) {
        connected = current.connected;
        if (current.connected && found) {
            // The same identity again needs no call to the host; the handle is still stored anew
            // below.
            if (id != current.id) callConnections(connections, kMPPortChange, id, index, true);
        } else if (current.connected) {
            callConnections(connections, kMPPortDisconnect, current.id, index, true);
            connected = false;
        } else if (found) {
            const HRESULT result = callConnections(connections, kMPPortConnect, id, index, true);
            connected = SUCCEEDED(result);
            if (!connected)
                qWarning("TInputOutput: proxy %d: host refused port %s for direction %d (0x%08x)", m_index,
                         qPrintable(id.toString()), direction, unsigned(result));
        }
    }

    QMutexLocker locker(&m_lock);
    // Stored even after a refusal, then with connected false, so chosenPort still tells what was
    // asked for.
    m_current[direction] = CurrentPort{handle, id, connected};
}

// Tells the host first, then forgets identity and handle too. A second call finds connected false
// and leaves the host alone.
void TInputOutput::disconnectPort(int direction) {
    CurrentPort current;
    {
        QMutexLocker locker(&m_lock);
        current = m_current[direction];
    }
    IMPMidiConnections* connections = m_connections.load();
    if (connections != nullptr && current.connected)
        callConnections(connections, kMPPortDisconnect, current.id, m_index, false);
    QMutexLocker locker(&m_lock);
    m_current[direction] = CurrentPort{};
}
