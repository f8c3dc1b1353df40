/*
 * Lets a test script a MIDI host and read back what the shell code did with it. The nested
 * interface objects keep no data of their own: each holds a reference to the FakeMidiHost, takes
 * its answers from the fields there and records calls there. A query on object leads to portList
 * or connections, while output and queue are handed over directly. FakeOwner then joins a memory,
 * a host object and the proxies for the code under test. The test owns all these objects, so they
 * must outlive whatever points to them.
 */
#pragma once
// A host application for the shell's MIDI tests: a host object that offers a
// port list and port connections, a MIDI output that records what it is sent,
// and an event queue of incoming events; plus an owner (the part of the
// initialisation component the proxies and inner components use) and a
// parameter memory that records what reaches it.
#include "HostInterfaces.h"
#include "IMemAPI.h"
#include "framework/memapi/tests/TestMemAPI.h"
#include "host/shell/ShellOwner.h"
#include "host/shell/TInputOutput.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tollan_test {

// Counts references; never deletes (the test owns it).
template <class Interface> class CountedFake : public Interface {
public:
    // Refuses each interface and clears the result. Fakes that offer something override this.
    HRESULT QueryInterface(CFUUIDBytes, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++references); }
    ULONG Release() override { return ULONG(--references); }
    // Starts at zero, not one, so a user that balances its calls brings it back to zero. It is
    // atomic because proxy threads may count at the same time.
    std::atomic<int> references{0};
};

class PlainUnknown : public CountedFake<IUnknown> {};

struct FakePort {
    UINT32 handle;
    QUuid id;
    std::u16string name;
};

// Identifiers and name are copied into Qt values, so they stay valid after the call. The client is
// a bare pointer without a reference.
struct ConnectCall {
    SINT32 operation;
    QUuid port;
    bool hasName;
    QString name;
    QUuid clientClass;
    IUnknown* client;
    SINT32 number;
};

struct SentEvent {
    std::array<UINT8, sizeof(MPMidiEvent)> record;
    // Good for comparing addresses only, since the sender may free or reuse the block once the
    // call returns.
    const UINT8* pointer; // the system-exclusive pointer as sent
    QByteArray sysex;     // the bytes it pointed at during the call
};

// Reads the lowest byte first whatever the machine's own order: 78 56 34 12 gives 0x12345678. Each
// byte is widened before the shift, so the top one cannot overflow a signed int.
inline UINT32 le32(const UINT8* p) {
    return UINT32(p[0]) | UINT32(p[1]) << 8 | UINT32(p[2]) << 16 | UINT32(p[3]) << 24;
}

class FakeMidiHost {
public:
    class PortList : public CountedFake<IMPMidiPortList> {
    public:
        explicit PortList(FakeMidiHost& host) : m_host(host) {}
        HRESULT MPGetPortList(bool output, MPPortList* list) override {
            ++m_host.portListCalls;
            // Runs before the answer and the ports are looked at, so the hook can change either
            // for this same query.
            if (m_host.duringPortList) m_host.duringPortList(output);
            // The caller's list is left untouched on failure.
            if (m_host.portListAnswer != S_OK) return m_host.portListAnswer;
            if (m_host.brokenList) { // a count over no array
                list->count = 5;
                list->entries = nullptr;
                return S_OK;
            }
            const std::vector<FakePort>& ports = m_host.ports[output ? 1 : 0];
            list->count = UINT32(ports.size());
            // The array and each name are separate malloc blocks that pass to the caller, to be
            // released with free. An empty list has a null array.
            list->entries = ports.empty()
                                ? nullptr
                                : static_cast<MPPortEntry*>(std::malloc(sizeof(MPPortEntry) * ports.size()));
            for (std::size_t i = 0; i < ports.size(); ++i) {
                MPPortEntry& entry = list->entries[i];
                std::memset(static_cast<void*>(&entry), 0, sizeof(entry));
                entry.handle = ports[i].handle;
                entry.identity = NS_ShellMidi_tollan::uuidToHost(ports[i].id);
                const std::u16string& name = ports[i].name;
                // Names are UTF-16 with a closing zero, two bytes a unit: "Port" takes (4 + 1) * 2
                // = 10 bytes.
                entry.name = static_cast<unsigned short*>(std::malloc((name.size() + 1) * 2));
                std::memcpy(entry.name, name.c_str(), (name.size() + 1) * 2);
            }
            return S_OK;
        }

    private:
        FakeMidiHost& m_host;
    };

    class Connections : public CountedFake<IMPMidiConnections> {
    public:
        explicit Connections(FakeMidiHost& host) : m_host(host) {}
        HRESULT Reserved1() override { return E_NOTIMPL; }
        HRESULT Reserved2() override { return E_NOTIMPL; }
        HRESULT Reserved3() override { return E_NOTIMPL; }
        HRESULT Reserved4() override { return E_NOTIMPL; }
        HRESULT MPConnectPort(SINT32 operation, const CFUUIDBytes* port, unsigned short* name,
                              const CFUUIDBytes* clientClass, IUnknown* client, SINT32 number) override {
            // Copies the name into a QString, so it must come before the free below.
            ConnectCall call{operation,
                             NS_ShellMidi_tollan::uuidFromHost(*port),
                             name != nullptr,
                             name ? QString::fromUtf16(reinterpret_cast<const char16_t*>(name)) : QString(),
                             NS_ShellMidi_tollan::uuidFromHost(*clientClass),
                             client,
                             number};
            // The caller must pass a malloc'ed name, or null, and may not touch it afterwards.
            std::free(name); // taken over
            m_host.connectCalls.push_back(call);
            // connectAnswer applies to connecting only; other operations succeed even when it is
            // set to a failure.
            return operation == kMPPortConnect ? m_host.connectAnswer : S_OK;
        }

    private:
        FakeMidiHost& m_host;
    };

    class Output : public CountedFake<IMPMidiOutput> {
    public:
        explicit Output(FakeMidiHost& host) : m_host(host) {}
        HRESULT MPSendEvents(const MPMidiEvent* events, SINT32 count) override {
            for (SINT32 i = 0; i < count; ++i) {
                // Zeroed first, so for other kinds the pointer stays null and sysex empty.
                SentEvent sent{};
                std::memcpy(sent.record.data(), &events[i], sizeof(MPMidiEvent));
                if (events[i].kind == kMPEventSysEx) {
                    sent.pointer = events[i].sysexData;
                    sent.sysex = QByteArray(reinterpret_cast<const char*>(events[i].sysexData),
                                            qsizetype(events[i].length));
                }
                m_host.sent.push_back(sent);
            }
            // Answered after recording, so events of a send that fails are found in sent as well.
            return m_host.sendAnswer;
        }

    private:
        FakeMidiHost& m_host;
    };

    class Queue : public CountedFake<IMPEventQueue> {
    public:
        explicit Queue(FakeMidiHost& host) : m_host(host) {}
        HRESULT Reserved1() override { return E_NOTIMPL; }
        HRESULT MPFirstEvent(UINT32* delivered, MPMidiEvent* event, UINT32* more, UINT32 mask) override {
            return next(delivered, event, more, mask);
        }
        HRESULT MPNextEvent(UINT32* delivered, MPMidiEvent* event, UINT32* more, UINT32 mask) override {
            return next(delivered, event, more, mask);
        }

    private:
        // Serves both calls above, so MPFirstEvent does not rewind but takes the next event too.
        // The mask is recorded, not applied. With two events pending, the calls give more = 1,
        // then more = 0, then delivered = 0, each with S_OK.
        HRESULT next(UINT32* delivered, MPMidiEvent* event, UINT32* more, UINT32 mask) {
            m_host.queueMasks.push_back(mask);
            *delivered = 0;
            *more = 0;
            if (m_host.pending.empty()) return S_OK;
            *event = m_host.pending.front();
            // From here on the taker owns the event's data block, and the destructor no longer
            // sees it.
            m_host.pending.pop_front();
            *delivered = 1;
            *more = m_host.pending.empty() ? 0 : 1;
            ++m_host.taken;
            return S_OK;
        }
        FakeMidiHost& m_host;
    };

    class HostObject : public CountedFake<IUnknown> {
    public:
        explicit HostObject(FakeMidiHost& host) : m_host(host) {}
        HRESULT QueryInterface(CFUUIDBytes id, void** out) override {
            *out = nullptr;
            if (m_host.offerPortList && std::memcmp(&id, &kIMPMidiPortListBytes, 16) == 0) {
                // The reference is added for the caller, who has to release it.
                m_host.portList.AddRef();
                *out = static_cast<IMPMidiPortList*>(&m_host.portList);
                return S_OK;
            }
            if (m_host.offerConnections && std::memcmp(&id, &kIMPMidiConnectionsBytes, 16) == 0) {
                m_host.connections.AddRef();
                *out = static_cast<IMPMidiConnections*>(&m_host.connections);
                return S_OK;
            }
            return E_NOINTERFACE;
        }

    private:
        FakeMidiHost& m_host;
    };

    ~FakeMidiHost() {
        // Frees the blocks of events nobody took. Those already delivered are the taker's to free.
        for (MPMidiEvent& event : pending) {
            if (event.kind & kMPEventHostDataKinds) std::free(event.sysexData);
        }
    }

    // ---- Incoming events ----------------------------------------------------
    void pushChannel(UINT32 kind, UINT32 port, UINT32 channel, UINT8 data1, UINT8 data2) {
        MPMidiEvent event = blank(kind, port);
        event.channel = channel;
        event.bytes[0] = data1;
        event.bytes[1] = data2;
        pending.push_back(event);
    }
    // bytes after the leading 0xF0, in a malloc'ed block the taker frees.
    const UINT8* pushSysEx(UINT32 port, const QByteArray& bytes, UINT32 claimedLength = 0xFFFFFFFF) {
        MPMidiEvent event = blank(kMPEventSysEx, port);
        // A claimed length other than the real size makes a malformed event: 3 bytes claimed as 10
        // give a length of 10 over a block of 4. 0xFFFFFFFF means the real size and cannot itself
        // be claimed.
        event.length = claimedLength == 0xFFFFFFFF ? UINT32(bytes.size()) : claimedLength;
        // One byte extra, so that an empty message still gets a block.
        event.sysexData = static_cast<UINT8*>(std::malloc(std::size_t(bytes.size()) + 1));
        std::memcpy(event.sysexData, bytes.constData(), std::size_t(bytes.size()));
        pending.push_back(event);
        // Lets a test compare addresses later. It must not be read once the taker has freed the
        // block.
        return event.sysexData;
    }
    static MPMidiEvent blank(UINT32 kind, UINT32 port) {
        MPMidiEvent event;
        // Clears padding as well, so the records can be compared byte by byte.
        std::memset(static_cast<void*>(&event), 0, sizeof(event));
        event.kind = kind;
        event.port = port;
        event.one = 1;
        return event;
    }

    // Index 0 holds the inputs and index 1 the outputs.
    std::vector<FakePort> ports[2];
    bool offerPortList = true;
    bool offerConnections = true;
    bool brokenList = false;
    HRESULT portListAnswer = S_OK;
    HRESULT connectAnswer = S_OK;
    HRESULT sendAnswer = S_OK;
    // Counted by every proxy thread that asks.
    std::atomic<int> portListCalls{0};
    // Runs inside every port-list query, before the list is made.
    std::function<void(bool output)> duringPortList;
    int taken = 0;
    std::vector<ConnectCall> connectCalls;
    std::vector<SentEvent> sent;
    std::deque<MPMidiEvent> pending;
    std::vector<UINT32> queueMasks;

    // These constructors only store the reference, so passing the host while it is still being
    // built is fine.
    PortList portList{*this};
    Connections connections{*this};
    Output output{*this};
    Queue queue{*this};
    HostObject object{*this};
};

// The memory side: records what the proxies hand it.
class FakeMemory : public TestMemAPI {
public:
    struct PortRead {
        int index;
        QByteArray bytes;
        // The address as received, for comparison; the contents are in bytes.
        const void* data;
        bool systemExclusive;
        bool channelMessage;
    };
    std::vector<PortRead> portReads;
    HRESULT portReadAnswer = S_OK;
    // Answers "closing down" from this call of MAPI_closingDown on (0 = never).
    mutable int closingCalls = 0;
    int closingFromCall = 0;

    HRESULT MAPI_readMIDIFromPort(int port, const void* data, int length, bool first, bool second) override {
        portReads.push_back(
            PortRead{port, QByteArray(static_cast<const char*>(data), length), data, first, second});
        return portReadAnswer;
    }
    HRESULT MAPI_closingDown(bool set) const override {
        ++closingCalls;
        // With closingFromCall at 3, calls 1 and 2 get the base class's answer, and the third and
        // later ones get S_OK.
        if (closingFromCall > 0 && closingCalls >= closingFromCall) return S_OK;
        return TestMemAPI::MAPI_closingDown(set);
    }
};

// The owner's part the proxies and inner components use.
class FakeOwner : public IShellOwner_tollan {
public:
    IMemAPI* shellMemoryInterface() const override { return memory; }
    IUnknown* shellHostObject() const override { return host; }
    IUnknown* shellClient() const override { return const_cast<PlainUnknown*>(&client); }
    TInputOutput* proxy(int index) const override {
        // Counted before the range check, so lookups that answer null count too.
        ++proxyLookups;
        return index >= 0 && index < int(proxies.size()) ? proxies[std::size_t(index)] : nullptr;
    }
    bool documentDirty() const override { return dirty; }
    void setDocumentDirty(bool value) override { dirty = value; }
    bool shellHasUserInterfaceServer() const override { return userInterfaceServer; }

    IMemAPI* memory = nullptr;
    bool dirty = false;
    bool userInterfaceServer = true;
    IUnknown* host = nullptr;
    PlainUnknown client;
    // Borrowed pointers; releasing the proxies is left to whoever holds them, such as a ProxyPtr.
    std::vector<TInputOutput*> proxies;
    mutable int proxyLookups = 0;
};

struct ProxyRelease {
    // A proxy is reference counted, so the pointer gives up its reference and does not delete the
    // object.
    void operator()(TInputOutput* proxy) const { proxy->Release(); }
};
using ProxyPtr = std::unique_ptr<TInputOutput, ProxyRelease>;

// A proxy that does not pause before its host queries.
inline ProxyPtr makeProxy(FakeOwner& owner, IMPMidiOutput* output, int index) {
    return ProxyPtr(new TInputOutput(&owner, output, index, 0));
}

inline QUuid portId(int n) {
    // The number goes into the first field and the last byte: 1 gives 0x10000001 and a closing 01.
    // The last byte repeats after 256 ports, but the first field still differs.
    return QUuid(UINT32(0x10000000 + n), 0x2222, 0x3333, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, UINT8(n));
}

} // namespace tollan_test
