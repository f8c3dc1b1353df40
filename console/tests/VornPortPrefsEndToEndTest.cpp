// Two instruments on in-process virtual endpoints and two editors with empty
// preferences: each editor's automatic port set-up takes a different
// instrument, and each instrument hears only its own editor's poll.
#include "ScriptedPrefs.h"

#include "console/IdentityRequest.h"
#include "console/MidiPortNameManager.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/transport/IMIDIPortAccessor_tollan.h"
#include "framework/transport/MIDITransportFactory.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "host/shell/TMIDIProxyInOut.h"
#include "platform/coremidi/MIDIServices.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<UINT8>;

// Every packet that reached one of the instrument's ports, as a peer logs it.
struct TPeerLog {
    // The receive callback appends under this mutex while the test thread polls entries(), so
    // neither side sees the vector while the other changes it.
    std::mutex mutex;
    std::vector<std::pair<int, Bytes>> received;

    // Returns a copy made under the lock, so a caller can walk the result without holding the
    // mutex while further packets are still being logged.
    std::vector<std::pair<int, Bytes>> entries() {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
};

// An instrument's ports 1 to 4 as its driver shows them: "<device> PortN" on a
// device of that name, a source and a destination each.
class TVirtualInstrument {
public:
    // Creates the client first, since the endpoints belong to it, then gives each of the four
    // ports a source and a destination of the same name. For port 4 of "VELKOR NEBLA-T QE" that
    // name is "VELKOR NEBLA-T QE Port4". Failures are not thrown but collected in ok, which the
    // test has to check.
    explicit TVirtualInstrument(const std::string& device) {
        MIDIClientCreate(device.c_str(), nullptr, nullptr, &m_client);
        for (int port = 1; port <= 4; ++port) {
            const std::string name = device + " Port" + std::to_string(port);
            Binding& binding = m_bindings[std::size_t(port - 1)];
            // The address of this element becomes the destination's refCon, so it must stay put as
            // long as the client lives. A fixed array inside an object that can't be copied
            // guarantees that; a growing vector would not.
            binding = Binding{this, port};
            MIDIEndpointRef source = 0;
            MIDIEndpointRef destination = 0;
            MIDISourceCreate(m_client, name.c_str(), &source);
            MIDIDestinationCreate(m_client, name.c_str(), &TVirtualInstrument::received, &binding,
                                  &destination);
            MIDIEndpointSetDeviceName_tollan(source, device.c_str());
            MIDIEndpointSetDeviceName_tollan(destination, device.c_str());
            // Both references start at 0 and stay 0 when creation fails, so one missing endpoint
            // turns ok false and later ports can't turn it back.
            ok = ok && source && destination;
        }
    }
    // Disposing of the client takes its endpoints with it. This happens in the destructor body,
    // while log and m_bindings, which the callback uses, still exist.
    ~TVirtualInstrument() {
        if (m_client) MIDIClientDispose(m_client);
    }
    // A copy would dispose of the same client a second time, and its callbacks would still log to
    // the original.
    TVirtualInstrument(const TVirtualInstrument&) = delete;
    TVirtualInstrument& operator=(const TVirtualInstrument&) = delete;

    bool ok = true;
    TPeerLog log;

private:
    struct Binding {
        TVirtualInstrument* owner = nullptr;
        int port = 0;
    };
    // Static because the MIDI system calls it as a plain function; the Binding in refCon leads
    // back to the instrument and tells which port was hit. The whole list is logged under one
    // lock, one entry per packet, so entries() never returns part of a list.
    static void received(const MIDIPacketList* list, UINT32 listBytes, void* refCon, void*) {
        auto* binding = static_cast<Binding*>(refCon);
        if (MIDIPacketListUsedBytes(list, listBytes) == 0) return;
        const MIDIPacket* packet = &list->packet[0];
        std::lock_guard<std::mutex> lock(binding->owner->log.mutex);
        for (UINT32 i = 0; i < list->numPackets; ++i) {
            binding->owner->log.received.emplace_back(binding->port,
                                                      Bytes(packet->data, packet->data + packet->length));
            packet = reinterpret_cast<const MIDIPacket*>(packet->data + packet->length);
        }
    }

    MIDIClientRef m_client = 0;
    std::array<Binding, 4> m_bindings{};
};

// The shell's proxies over the system's ports: the channel proxy is the port
// accessor too; the editor proxy sends to the destination of the port it was given.
class TSystemPortProxy : public TMIDIProxyInOut, public IMIDIPortAccessor_tollan {
public:
    // The accessor is borrowed and has to outlive the proxy. Both kinds of proxy open a client and
    // an output port, but editorPort decides whether write() sends at all.
    explicit TSystemPortProxy(IMIDIPortAccessor_tollan* accessor, bool editorPort)
        : m_accessor(accessor), m_editorPort(editorPort) {
        MIDIClientCreate("editor", nullptr, nullptr, &m_client);
        if (m_client) MIDIOutputPortCreate(m_client, "out", &m_out);
    }
    ~TSystemPortProxy() override {
        if (m_client) MIDIClientDispose(m_client);
    }

    int read(int length, const void*, bool, bool) override { return length; }
    // Sends the bytes as a single packet to the destination chosen by setPorts(). The channel
    // proxy, a proxy without a destination and an empty message all get false, so a wrongly routed
    // poll shows up as a failed write.
    bool write(int length, const unsigned char* data) override {
        if (!m_editorPort || !m_out || !m_destination || length <= 0) return false;
        // The 64 extra bytes leave room for the list and packet headers; a 9-byte poll gets a
        // buffer of 73 bytes. If the data did not fit, MIDIPacketListAdd would return null and
        // write() would report false.
        std::vector<UINT8> buffer(std::size_t(length) + 64);
        auto* list = reinterpret_cast<MIDIPacketList*>(buffer.data());
        MIDIPacket* packet = MIDIPacketListInit(list, UINT32(buffer.size()));
        packet = MIDIPacketListAdd(list, UINT32(buffer.size()), packet, 0, UINT32(length), data);
        return packet && MIDISend(m_out, m_destination, list, UINT32(buffer.size())) == noErr;
    }
    QUuid currentPort(int direction) const override { return m_ports[direction == 0 ? 0 : 1]; }
    // Index 0 is the input and index 1 the output. Both are remembered for currentPort(), but only
    // the output is resolved to an endpoint, because this proxy never listens.
    int setPorts(const QUuid ports[2], int) override {
        m_ports[0] = ports[0];
        m_ports[1] = ports[1];
        // The accessor's entry text starts with the destination's position from 1.
        const QString entry = m_accessor->portName(ports[1]);
        bool number = false;
        const int position = entry.section(QLatin1Char(';'), 0, 0).toInt(&number);
        // An entry starting with "4;" gives position 4 and so the zero-based destination 3. Text
        // without a leading number, as for an id that is not listed, gives destination 0, which
        // write() refuses.
        m_destination = number && position > 0 ? MIDIGetDestination(ItemCount(position - 1)) : 0;
        return 0;
    }
    void setChannelMessagesEnabled(bool) override {}
    bool channelMessagesEnabled() const override { return !m_editorPort; }

    // Does nothing because the proxy is a member of its editor and ends with it, not with a
    // release call.
    void Release() override {}
    QUuid portIdentity(const QString& name, bool output) const override {
        return m_accessor->portIdentity(name, output);
    }
    QString portName(const QUuid& id) const override { return m_accessor->portName(id); }
    int numberOfPlugs(bool output) const override { return m_accessor->numberOfPlugs(output); }
    const QMap<QUuid, QString>* plugs(bool output) const override { return m_accessor->plugs(output); }

private:
    IMIDIPortAccessor_tollan* m_accessor;
    bool m_editorPort;
    MIDIClientRef m_client = 0;
    MIDIPortRef m_out = 0;
    MIDIEndpointRef m_destination = 0;
    QUuid m_ports[2];
};

class TEndToEndPrefs : public CScriptedPrefs {
public:
    QUuid portPreference(bool output) override {
        int key = 8;
        // An unset 521 reads as 0, so the output then comes from key 9; only the value 2 switches
        // to key 533. The input comes from key 8 either way.
        if (output) key = value(521).toInt() == 2 ? 533 : 9;
        return CMidiPortNameManager::portIdFromText(value(key).toString());
    }
};

struct TEndToEndEditor {
    // The device number has to be in the store before the store is handed over, and the threads
    // are stopped before a proxy is attached, so nothing can be sent on their own account in
    // between.
    TEndToEndEditor(IMIDIPortAccessor_tollan* accessor, int deviceNumber)
        : channel(accessor, false), editor(accessor, true) {
        prefs.values[0] = deviceNumber;
        object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        // Only the polls this test sends leave the editor.
        if (object->companion()) object->companion()->stopThreads();
        object->MAPI_associate(&channel, &prefs, 0, nullptr);
        object->MAPI_associate(&editor, &prefs, 1, nullptr);
    }
    // Detaches in the reverse order of attaching and only then releases. The proxies and the store
    // are members, so they are still alive here and are destroyed after this body.
    ~TEndToEndEditor() {
        object->MAPI_associate(nullptr, &prefs, 1, nullptr);
        object->MAPI_associate(nullptr, &prefs, 0, nullptr);
        object->Release();
    }
    // Builds the poll from the stored device number, so editors numbered 1 and 2 produce different
    // bytes and a log entry can be traced to its sender.
    Bytes poll() const {
        UINT8 bytes[9];
        ActiveSenseRequest::buildPoll(prefs.values.value(0).toInt(), bytes);
        return Bytes(bytes, bytes + 9);
    }

    TSystemPortProxy channel;
    TSystemPortProxy editor;
    TEndToEndPrefs prefs;
    VornIMemAPI_tollan* object = nullptr;
};

// The condition is tested before the deadline, so it is checked at least once even with a timeout
// of 0. It must be cheap, as the loop only yields between tries.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = test_deadline::kMustComeMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

TEST(VornPortPrefsEndToEndTest, TwoEditorsTakeOneInstrumentEachAndPollOnlyTheirOwn) {
    // The system's own MIDI stays out of it unless the run chose one.
    setenv("TOLLAN_MIDI_SYSTEM", "off", 0);
    // The accessor keeps port identities in the system settings: a folder of the
    // test's own, kept while the program runs since the path stays set.
    static QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::SystemScope, folder.path());

    TVirtualInstrument first("VELKOR NEBLA-T QE");
    TVirtualInstrument second("VELKOR NEBLA-T QE 2");
    ASSERT_TRUE(first.ok && second.ok);
    IMIDIPortAccessor_tollan* accessor =
        MIDIPortAccessor(QStringLiteral("NeblaTollanTest"), QStringLiteral("NeblaTollanEditor"));
    ASSERT_NE(accessor, nullptr);
    {
        // The inner scope destroys both editors before the accessor is released below; their
        // proxies keep a plain pointer to it.
        TEndToEndEditor a(accessor, 1);
        TEndToEndEditor b(accessor, 2);
        // With equal polls the byte comparison at the end could not tell the editors apart.
        ASSERT_NE(a.poll(), b.poll());

        // The order decides who gets what: the first call takes the first instrument and the
        // second has to pass over it.
        EXPECT_EQ(a.object->MAPI_portPrefsAutoSettting(), 1);
        EXPECT_EQ(b.object->MAPI_portPrefsAutoSettting(), 1);
        EXPECT_EQ(a.prefs.value(526).toString(), QString("NEBLA-T QE"));
        EXPECT_EQ(b.prefs.value(526).toString(), QString("NEBLA-T QE 2"));
        ASSERT_EQ(a.object->MAPI_setPortsFromPreferences(), S_OK);
        ASSERT_EQ(b.object->MAPI_setPortsFromPreferences(), S_OK);

        const Bytes pollA = a.poll();
        const Bytes pollB = b.poll();
        ASSERT_EQ(a.object->MAPI_writeMIDI(pollA.data(), int(pollA.size())), S_OK);
        ASSERT_EQ(b.object->MAPI_writeMIDI(pollB.data(), int(pollB.size())), S_OK);
        // Waits only until each instrument has heard something. The loop below then checks
        // everything logged by that time, including packets from the wrong editor.
        ASSERT_TRUE(waitFor([&] { return !first.log.entries().empty() && !second.log.entries().empty(); }));

        for (auto [peer, own] : {std::pair{&first, pollA}, std::pair{&second, pollB}}) {
            for (const auto& [port, bytes] : peer->log.entries()) {
                // The editor output of a USB set is Port4, while Port1 carries the channel output,
                // so another number here would mean that the two were mixed up.
                EXPECT_EQ(port, 4);
                EXPECT_EQ(bytes, own);
            }
        }
    }
    accessor->Release();
}

} // namespace
