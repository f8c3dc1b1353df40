#pragma once
// A MIDI proxy of the shell: the parameter memory's MIDI goes through the
// host, which owns the ports. Towards the memory it is a TMIDIProxyInOut,
// towards the host a client of its port list, port connections and MIDI
// output, and towards the port set-up an IMIDIPortAccessor_tollan over the
// host's ports ("<handle>;<name>" per port).
#include "HostInterfaces.h"
#include "framework/transport/IMIDIPortAccessor_tollan.h"
#include "host/shell/TMIDIProxyInOut.h"
#include "tollan_types.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUuid>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class IMemAPI;
class IShellOwner_tollan;

namespace NS_ShellMidi_tollan {

// Direction numbers.
inline constexpr int kInput = 0;
inline constexpr int kOutput = 1;

// The editor's class identifier as the host's connection service takes it.
inline constexpr CFUUIDBytes kEditorClientClassBytes =
    NS_HostIds_tollan::uuidBytes("EAF7C4A2-E39C-7841-8CED-51603046E40A");

// Host identities (CoreFoundation byte order) to and from QUuid.
QUuid uuidFromHost(const CFUUIDBytes& bytes);
CFUUIDBytes uuidToHost(const QUuid& id);

// The display text of a port: its handle in decimal, ';' and its name.
QString portDisplayText(UINT32 handle, const QString& name);

// A host port list's entries as the list may be trusted: a list without an
// array has no entries.
UINT32 usableEntryCount(const MPPortList& list);

// Frees every name, then the array (the host malloc'ed them); count 0.
void freePortList(MPPortList& list);

// The event kind of a channel status byte (0x80-0xEF), 0 for any other byte.
UINT32 eventKindOfStatus(UINT8 status);

// Builds the record write() sends; false when the message is of a kind that
// is not carried (the record is then untouched). sequence is only taken when
// the record is built.
bool buildOutgoingEvent(int length, const unsigned char* data, UINT32 port, std::atomic<UINT64>& sequence,
                        MPMidiEvent& event);

// The process-wide sequence counter of sent events.
std::atomic<UINT64>& sentEventSequence();

} // namespace NS_ShellMidi_tollan

class TInputOutput : public QObject, public TMIDIProxyInOut, public IMIDIPortAccessor_tollan {
public:
    // Default pause before each host port-list query.
    static constexpr int kPortListDelayMs = 50;

    // owner and hostOutput are not owned (nor counted); index is the proxy's
    // number towards the parameter memory. Loads the host's port lists: with a
    // pause, on the proxy's own thread, so that the caller does not sit out the
    // pauses; whatever reads the lists or ports waits for that first load.
    TInputOutput(IShellOwner_tollan* owner, IMPMidiOutput* hostOutput, int index,
                 int portListDelayMs = kPortListDelayMs);

    TInputOutput(const TInputOutput&) = delete;
    TInputOutput& operator=(const TInputOutput&) = delete;

    // ---- TMIDIProxyInOut
    // Hands the message to the memory; length when it was taken, else 0.
    int read(int length, const void* data, bool systemExclusive, bool channelMessage) override;
    bool write(int length, const unsigned char* data) override;
    QUuid currentPort(int direction) const override;
    int setPorts(const QUuid ports[2], int index) override;
    void setChannelMessagesEnabled(bool enabled) override;
    bool channelMessagesEnabled() const override;

    // ---- IMIDIPortAccessor_tollan
    void Release() override;
    QUuid portIdentity(const QString& text, bool output) const override;
    QString portName(const QUuid& id) const override;
    int numberOfPlugs(bool output) const override;
    // The map stays the proxy's; a later refreshPortLists rebuilds it.
    const QMap<QUuid, QString>* plugs(bool output) const override;

    // ---- Own operations
    // Re-reads the host's lists on the calling thread, after any load under way.
    void refreshPortLists();
    // The same on a thread of the proxy's own: returns at once; whatever reads
    // the lists or ports meanwhile waits for the load. loaded (if any) runs on
    // that thread once the lists are in; it must not wait on this proxy.
    void refreshPortListsInBackground(std::function<void()> loaded);
    // Set by the owner after association; not counted.
    void setMemoryInterface(IMemAPI* memory) { m_memory.store(memory); }
    IMemAPI* memoryInterface() const { return m_memory.load(); }
    int index() const { return m_index; }
    // The host's handle of the port in use in that direction; 0 for none.
    UINT32 portHandle(int direction) const;
    // The port chosen for that direction, also while it is gone from the
    // host's list (currentPort answers only a connected one); null for none.
    QUuid chosenPort(int direction) const;

protected:
    ~TInputOutput() override;

private:
    struct CurrentPort {
        UINT32 handle = 0;
        QUuid id;
        bool connected = false;
    };

    void loadPortLists();
    // The pause before a port-list query; false (at once) when the proxy goes.
    bool pauseBeforeQuery();
    // Returns once the load under way is over (at once when none is).
    void awaitLoad() const;
    void connectPort(const QUuid& id, int direction, int index);
    void disconnectPort(int direction);
    void clearDirection(int direction);
    // One call of the host's connection service with this proxy's name,
    // class, client and number.
    HRESULT callConnections(IMPMidiConnections* connections, SINT32 operation, const QUuid& id, int index,
                            bool withName) const;

    IShellOwner_tollan* m_owner;
    IMPMidiOutput* m_hostOutput;
    std::atomic<IMPMidiPortList*> m_portList{nullptr};       // one reference
    std::atomic<IMPMidiConnections*> m_connections{nullptr}; // one reference
    std::atomic<IMemAPI*> m_memory{nullptr};
    const int m_index;
    const int m_portListDelayMs;
    std::atomic<bool> m_channelMessagesEnabled{false};

    // The load thread (the constructor's first load, later background
    // refreshes): started and joined only under m_loadJoin, by the thread
    // that starts or awaits a load.
    mutable std::mutex m_loadJoin;
    mutable std::thread m_load;
    // Set by the load thread when its lists are in; read by the waiter.
    std::atomic<bool> m_loadDone{false};
    // Set by the destructor: a load under way asks the host no more, and its
    // pause ends at once instead of after its time. Guarded by m_stopLock.
    std::mutex m_stopLock;
    std::condition_variable m_stopWake;
    bool m_stopping = false;

    // The lists, current ports and plugs are read by the host's threads
    // (write, the event filter) while the user-interface thread renews them.
    mutable QMutex m_lock;
    MPPortList m_lists[2] = {{0, nullptr}, {0, nullptr}};
    CurrentPort m_current[2];
    QMap<QUuid, QString> m_plugs[2];
};
