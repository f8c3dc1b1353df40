// The editor's MIDI ports from its preferences: the automatic set-up of free
// instrument ports (USB port sets and network ports), how editors of one
// process keep off each other's ports, the repair of stored ids by name, the
// network output selects and the device number.
#include "FakeAsyncDriver.h"
#include "ScriptedPrefs.h"

#include "console/AsyncManager.h"
#include "console/MidiPortNameManager.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/transport/IMIDIPortAccessor_tollan.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "host/shell/TMIDIProxyInOut.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QMap>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using TollanFakeAsync::TFakeAsyncDriver;
using TollanFakeAsync::TFakeDevice;
using TollanFakeAsync::TFakePort;

// What portName() answers for an id found in neither list, such as an id from before the ports got
// new ones.
const char kUnknownPort[] = "<unknown port name>";

// A complete set needs a Port4 input, a Port1 output and a Port4 output, so these two lists
// describe two whole instruments. Tests leave out single names to break a set or to remove an
// instrument.
const QStringList kInstrumentInputs{"VELKOR NEBLA-T QE Port4", "VELKOR NEBLA-T QE 2 Port4"};
const QStringList kInstrumentOutputs{"VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE Port4",
                                     "VELKOR NEBLA-T QE 2 Port1", "VELKOR NEBLA-T QE 2 Port4"};

// Version 5 ids are computed from the text, so the same name and generation give the same id in
// every call. Raising the generation hashes "name#1" instead of "name#0", which stands for a port
// that came back under a new id. Direction plays no part: the input and the output called Port4
// share one id.
QUuid portPrefsTestId(const QString& name, int generation = 0) {
    return QUuid::createUuidV5(QUuid(QStringLiteral("{0b7a3e1c-5d2f-4c8e-9a61-7f3b2c4d5e60}")),
                               name + QLatin1Char('#') + QString::number(generation));
}

QString idText(const QString& name, int generation = 0) {
    return portPrefsTestId(name, generation).toString();
}

// The system's MIDI ports that every editor of the process sees. Entry texts
// are position ';' name, so the listing keeps the order set here.
struct TSystemPorts {
    // The channel proxies refer to this object instead of copying it, so a change here is seen by
    // the editors that already exist.
    QMap<QUuid, QString> inputs;
    QMap<QUuid, QString> outputs;

    // Replaces one direction completely. The map itself is sorted by id, which is why the position
    // goes into the text: the second name is stored as "2;" followed by the name.
    void set(bool output, const QStringList& names, int generation = 0) {
        QMap<QUuid, QString>& map = output ? outputs : inputs;
        map.clear();
        for (qsizetype i = 0; i < names.size(); ++i)
            map.insert(portPrefsTestId(names.at(i), generation),
                       QString::number(i + 1) + QLatin1Char(';') + names.at(i));
    }
    void instruments(const QStringList& in, const QStringList& out, int generation = 0) {
        set(false, in, generation);
        set(true, out, generation);
    }
};

// The shell's channel proxy: a MIDI proxy that is also the port accessor.
class TChannelProxy : public TMIDIProxyInOut, public IMIDIPortAccessor_tollan {
public:
    // Keeps a reference, so the TSystemPorts must outlive the proxy; the fixture owns both and
    // destroys the editors first.
    explicit TChannelProxy(const TSystemPorts& system) : m_system(system) {}
    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int, const unsigned char*) override { return true; }
    QUuid currentPort(int direction) const override { return direction == 0 ? m_ports[0] : m_ports[1]; }
    // Records the ids without checking that such ports exist, so a test sees exactly what the
    // editor handed over, null ids included. The call count tells "never called" from "called with
    // null ids".
    int setPorts(const QUuid ports[2], int index) override {
        m_ports[0] = ports[0];
        m_ports[1] = ports[1];
        lastIndex = index;
        ++calls;
        return 0;
    }
    void setChannelMessagesEnabled(bool) override {}
    bool channelMessagesEnabled() const override { return true; }

    void Release() override {}
    QUuid portIdentity(const QString&, bool) const override { return QUuid(); }
    // Searches the inputs first and then the outputs, and cuts off the position: "2;VELKOR NEBLA-T
    // QE Port4" becomes "VELKOR NEBLA-T QE Port4". An id present in both lists has the same name
    // in each, so the search order does not change the answer.
    QString portName(const QUuid& id) const override {
        for (const QMap<QUuid, QString>* map : {&m_system.inputs, &m_system.outputs}) {
            auto const found = map->constFind(id);
            if (found != map->constEnd()) return found->section(QLatin1Char(';'), 1);
        }
        return QString::fromLatin1(kUnknownPort);
    }
    int numberOfPlugs(bool output) const override { return int(plugs(output)->size()); }
    // Returns a pointer into the shared lists, not a copy, so calling set() changes what a holder
    // of the pointer sees.
    const QMap<QUuid, QString>* plugs(bool output) const override {
        return output ? &m_system.outputs : &m_system.inputs;
    }

    int calls = 0;
    int lastIndex = -1;

private:
    const TSystemPorts& m_system;
    QUuid m_ports[2];
};

// The shell's editor proxy: records the ports it is given.
class TEditorProxy : public TMIDIProxyInOut {
public:
    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int, const unsigned char*) override { return true; }
    QUuid currentPort(int direction) const override { return direction == 0 ? ports[0] : ports[1]; }
    // Index 0 is the editor's input and index 1 its output, in the same order as for the channel
    // proxy; lastIndex starts at -1 so that an index of 0 can be told from no call.
    int setPorts(const QUuid given[2], int index) override {
        ports[0] = given[0];
        ports[1] = given[1];
        lastIndex = index;
        ++calls;
        return 0;
    }
    void setChannelMessagesEnabled(bool) override {}
    bool channelMessagesEnabled() const override { return false; }

    QUuid ports[2];
    int calls = 0;
    int lastIndex = -1;
};

// The shell's store answers the port-id request from preferences 8, 9 and 533.
class TPortPrefs : public CScriptedPrefs {
public:
    QUuid portPreference(bool output) override {
        int key = 8;
        // Key 521 selects the path: with 2 the channel output is the one stored for the network,
        // 533, otherwise the USB one, 9. An unset 521 reads as 0 and so counts as USB.
        if (output) key = value(521).toInt() == 2 ? 533 : 9;
        return CMidiPortNameManager::portIdFromText(value(key).toString());
    }
    // Copies the map under the store's own lock. Tests compare two snapshots to show that a call
    // wrote nothing, not even a key they did not think of.
    QMap<int, QVariant> snapshot() {
        std::shared_lock lock(mutex);
        return values;
    }
};

struct TEditor {
    // Builds an editor as the shell would: threads stopped first, then the channel proxy attached
    // at 0 and the editor proxy at 1. Without preferences both attachments get a null store, which
    // is the case that makes opening the ports fail.
    TEditor(const TSystemPorts& system, bool withPrefs) : channel(system) {
        object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        if (object->companion()) object->companion()->stopThreads();
        IPrefsQuery* store = withPrefs ? &prefs : nullptr;
        object->MAPI_associate(&channel, store, 0, nullptr);
        object->MAPI_associate(&editor, store, 1, nullptr);
    }
    // The proxies and the store are members and outlive this body, so the object can still reach
    // them while it is being released.
    ~TEditor() { object->Release(); }
    TEditor(const TEditor&) = delete;
    TEditor& operator=(const TEditor&) = delete;

    // Gives 1 when a set was chosen and written to the preferences, and 0 when nothing was set up.
    // It only reserves the ports; MAPI_setPortsFromPreferences() has to follow before the proxies
    // receive them.
    int autoSet() { return object->MAPI_portPrefsAutoSettting(); }
    QString text(int key) { return prefs.value(key).toString(); }
    int read(short block, short parameter, short part) const {
        return object->MAPI_getIndParam(block, parameter, part, false, nullptr);
    }
    void write(short block, short parameter, short part, int value) {
        object->MAPI_setIndParam(block, parameter, part, value, 0xFFFFFFFFu, IMemAPI::EPostAction_Default);
    }
    // The preferences hold names in the form the port name manager shows, so expected values are
    // passed through the same conversion instead of being spelled out.
    QString displayName(const QString& raw) {
        return object->MAPI_getMidiPortNameManager()->displayName(raw);
    }
    // Preferences naming one instrument's ports, as the USB set-up writes them.
    void storeUsbPorts(const QString& instrument, int generation = 0) {
        const QString midiOut = "VELKOR " + instrument + " Port1";
        const QString port4 = "VELKOR " + instrument + " Port4";
        // Key 521 with 0 marks the USB path. Keys 9 and 12 hold id and name of the channel output,
        // 522 and 524 those of the editor input, 523 and 525 those of the editor output. Key 526,
        // the set name, is left unset, so finding it later shows that the automatic set-up ran.
        prefs.setValue(521, 0);
        prefs.setValue(9, idText(midiOut, generation));
        prefs.setValue(12, displayName(midiOut));
        prefs.setValue(522, idText(port4, generation));
        prefs.setValue(524, displayName(port4));
        prefs.setValue(523, idText(port4, generation));
        prefs.setValue(525, displayName(port4));
    }

    TChannelProxy channel;
    TEditorProxy editor;
    TPortPrefs prefs;
    VornIMemAPI_tollan* object = nullptr;
};

class VornPortPrefsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Every editor takes up what was given to it, so the process-wide
        // registry is empty again once they are gone.
        for (auto& e : m_editors)
            if (e->object->MAPI_prefs()) e->object->MAPI_setPortsFromPreferences(false);
        // The editors go before the driver, because their network managers loaded it when they
        // were made.
        m_editors.clear();
        driver.reset();
    }

    // The editors are held by pointer, so a returned reference stays good when the vector grows
    // for the next editor. It ends with removeEditor() or TearDown().
    TEditor& addEditor(bool withPrefs = true) {
        m_editors.push_back(std::make_unique<TEditor>(system, withPrefs));
        return *m_editors.back();
    }
    void removeEditor(TEditor& e) {
        for (auto it = m_editors.begin(); it != m_editors.end(); ++it)
            if (it->get() == &e) {
                // Taking up the reserved ports first means that destroying the editor gives them
                // back. Otherwise a set given to this editor could stay reserved and be missing
                // for the next one. The reference is dangling after the erase.
                if (e.object->MAPI_prefs()) e.object->MAPI_setPortsFromPreferences(false);
                m_editors.erase(it);
                return;
            }
    }
    // Before any editor: the editors' network managers load the driver when made.
    TFakeAsyncDriver& addDriver() {
        driver = std::make_unique<TFakeAsyncDriver>();
        return *driver;
    }
    // The ports decide what an editor makes of the device; the name is the same for every test, so
    // expected port names can be derived from it.
    static TFakeDevice networkDevice(UINT64 id, std::vector<TFakePort> ports) {
        TFakeDevice device;
        device.id = id;
        device.name = "NEBLA-T QE";
        device.ports = std::move(ports);
        return device;
    }

    TSystemPorts system;
    std::unique_ptr<TFakeAsyncDriver> driver;

private:
    // Declared after system and driver, so it is destroyed before them even if TearDown() did not
    // empty it.
    std::vector<std::unique_ptr<TEditor>> m_editors;
};

// Checks the complete result of a USB set-up, each id together with its name, so that a
// half-written set does not pass. Inside, the Port4 id is expected twice, as editor input and as
// editor output.
void expectUsbSet(TEditor& e, const QString& instrument, const QString& setName) {
    SCOPED_TRACE(instrument.toStdString());
    const QString midiOut = "VELKOR " + instrument + " Port1";
    const QString port4 = "VELKOR " + instrument + " Port4";
    EXPECT_EQ(e.prefs.value(521).toInt(), 0);
    // An unset key also reads as 0, so the value check alone would pass without anything having
    // been written.
    EXPECT_TRUE(e.prefs.value(521).isValid());
    EXPECT_EQ(e.text(9), idText(midiOut));
    EXPECT_EQ(e.text(12), e.displayName(midiOut));
    EXPECT_EQ(e.text(522), idText(port4));
    EXPECT_EQ(e.text(524), e.displayName(port4));
    EXPECT_EQ(e.text(523), idText(port4));
    EXPECT_EQ(e.text(525), e.displayName(port4));
    EXPECT_EQ(e.text(526), setName);
}

// ---- the automatic USB set-up ------------------------------------------------------------------

TEST_F(VornPortPrefsTest, TwoEditorsWithEmptyPreferencesTakeOneInstrumentEach) {
    system.instruments(kInstrumentInputs, kInstrumentOutputs);
    TEditor& first = addEditor();
    TEditor& second = addEditor();

    // Nothing is opened between the two set-ups. Only the reservation made by this first call
    // keeps the second editor off the same instrument.
    EXPECT_EQ(first.autoSet(), 1);
    expectUsbSet(first, "NEBLA-T QE", "NEBLA-T QE");
    // The first set's ids are given away, not yet in use: the second editor skips it.
    EXPECT_EQ(second.autoSet(), 1);
    expectUsbSet(second, "NEBLA-T QE 2", "NEBLA-T QE 2");

    // No third instrument: a third editor gets nothing and its preferences stay empty.
    TEditor& third = addEditor();
    EXPECT_EQ(third.autoSet(), 0);
    // The empty snapshot shows that a failed set-up leaves no partial entries behind, not even the
    // path in 521.
    EXPECT_TRUE(third.prefs.snapshot().isEmpty());

    // Opening the preferences hands the chosen ports to the proxies.
    EXPECT_EQ(first.object->MAPI_setPortsFromPreferences(false), S_OK);
    EXPECT_EQ(first.editor.lastIndex, 1);
    // Input and output are expected to have the same id, since both ports are called Port4 and the
    // test ids depend on the name alone.
    EXPECT_EQ(first.editor.ports[0], portPrefsTestId("VELKOR NEBLA-T QE Port4"));
    EXPECT_EQ(first.editor.ports[1], portPrefsTestId("VELKOR NEBLA-T QE Port4"));
    EXPECT_EQ(first.channel.lastIndex, 0);
    EXPECT_EQ(first.channel.currentPort(1), portPrefsTestId("VELKOR NEBLA-T QE Port1"));
}

TEST_F(VornPortPrefsTest, AnIncompleteSetIsNeverChosen) {
    // The first instrument lacks its Port4 input: its set is marked "! ".
    system.instruments({"VELKOR NEBLA-T QE 2 Port4"}, kInstrumentOutputs);
    TEditor& first = addEditor();
    TEditor& second = addEditor();
    EXPECT_EQ(first.autoSet(), 1);
    const QStringList sets = first.object->MAPI_getMidiPortNameManager()->getPortSetNames();
    // Two instruments but three entries: the sets of the instruments follow a first entry that is
    // not one of them. The incomplete set comes last, although its instrument is the first in the
    // system's lists.
    ASSERT_EQ(sets.size(), 3);
    EXPECT_TRUE(sets.at(2).startsWith("! ")) << sets.at(2).toStdString();
    expectUsbSet(first, "NEBLA-T QE 2", "NEBLA-T QE 2");
    // The only complete set is already reserved. The second editor must get nothing rather than
    // fall back on the marked set.
    EXPECT_EQ(second.autoSet(), 0);
    EXPECT_TRUE(second.prefs.snapshot().isEmpty());
}

TEST_F(VornPortPrefsTest, StoredPortsThatExistAreKeptWhileNoOtherEditorHoldsPorts) {
    system.instruments(kInstrumentInputs, kInstrumentOutputs);
    TEditor& e = addEditor();
    e.storeUsbPorts("NEBLA-T QE 2");
    const QMap<int, QVariant> stored = e.prefs.snapshot();
    // The stored ids are all present in the system and no editor holds a port, so there is no
    // reason to choose again and the store has to stay as it was.
    EXPECT_EQ(e.autoSet(), 0);
    EXPECT_EQ(e.prefs.snapshot(), stored);

    // Another editor holding ports makes the set-up run: the stored ports are
    // not this editor's own yet, so it is given the first free set.
    TEditor& other = addEditor();
    other.storeUsbPorts("NEBLA-T QE");
    // Storing the ports is not enough to hold them; only this call puts them in use, and that is
    // what changes the outcome for the first editor.
    ASSERT_EQ(other.object->MAPI_setPortsFromPreferences(false), S_OK);
    EXPECT_EQ(e.autoSet(), 1);
    // The ids are the ones stored before, but 526 is now filled in, which shows that the set was
    // chosen again and not merely kept. "NEBLA-T QE" was skipped because the other editor has it
    // open.
    expectUsbSet(e, "NEBLA-T QE 2", "NEBLA-T QE 2");
}

TEST_F(VornPortPrefsTest, VanishedPortsAreReplacedOnlyForANewUneditedDocument) {
    // The stored instrument is gone; another one is connected.
    system.instruments({kInstrumentInputs.at(0)}, {kInstrumentOutputs.at(0), kInstrumentOutputs.at(1)});
    struct Case {
        const char* label;
        bool newDocument;
        int editAll;
        int expected;
    };
    // Each of the first two cases lacks one of the two conditions, a new document and no edits;
    // only the third meets both and expects 1. The same connected instrument is free in each round
    // because removeEditor() gives everything back at its end.
    for (const Case& c : {Case{"edited document", true, 1, 0}, Case{"loaded document", false, 0, 0},
                          Case{"new unedited document", true, 0, 1}}) {
        SCOPED_TRACE(c.label);
        TEditor& e = addEditor();
        e.storeUsbPorts("NEBLA-T QE 2");
        // With the names changed too, neither the ids nor the names match a connected port, so the
        // stored ports can't be found again in any way.
        e.prefs.setValue(12, QString("gone"));
        e.prefs.setValue(524, QString("gone"));
        e.prefs.setValue(525, QString("gone"));
        const QMap<int, QVariant> stored = e.prefs.snapshot();
        ASSERT_NE(e.object->companion(), nullptr);
        e.object->companion()->setNewDocument(c.newDocument);
        // Parameter 215/1/0 is what the set-up takes as the sign of an edited document; 1 blocks
        // the replacement and 0 allows it.
        e.write(215, 1, 0, c.editAll);
        EXPECT_EQ(e.autoSet(), c.expected);
        if (c.expected)
            expectUsbSet(e, "NEBLA-T QE", "NEBLA-T QE");
        else
            EXPECT_EQ(e.prefs.snapshot(), stored);
        removeEditor(e);
    }
}

TEST_F(VornPortPrefsTest, VanishedPortsWithNoInstrumentConnectedStay) {
    // The only port in the system is not an instrument's, so no set can be formed. Stored entries
    // must survive that, since the instrument may be connected again later.
    system.instruments({"IAC Bus 1"}, {"IAC Bus 1"});
    TEditor& e = addEditor();
    e.storeUsbPorts("NEBLA-T QE 2");
    const QMap<int, QVariant> stored = e.prefs.snapshot();
    EXPECT_EQ(e.autoSet(), 0);
    EXPECT_EQ(e.prefs.snapshot(), stored);
}

TEST_F(VornPortPrefsTest, AfterReleaseAnotherEditorMayTakeTheReleasedPorts) {
    system.instruments({kInstrumentInputs.at(0)}, {kInstrumentOutputs.at(0), kInstrumentOutputs.at(1)});
    TEditor& holder = addEditor();
    TEditor& other = addEditor();
    EXPECT_EQ(holder.autoSet(), 1);
    ASSERT_EQ(holder.object->MAPI_setPortsFromPreferences(false), S_OK);
    // In use by the holder now.
    EXPECT_EQ(other.autoSet(), 0);
    EXPECT_TRUE(other.prefs.snapshot().isEmpty());

    // Releasing leaves the holder and its preferences in place and frees only the ports, so the
    // very same set can be chosen by the other editor.
    holder.object->MAPI_releaseMidiPort();
    EXPECT_EQ(other.autoSet(), 1);
    expectUsbSet(other, "NEBLA-T QE", "NEBLA-T QE");
}

TEST_F(VornPortPrefsTest, WithoutAPreferenceStoreNothingIsSetUp) {
    system.instruments(kInstrumentInputs, kInstrumentOutputs);
    TEditor& e = addEditor(false);
    // Both forms of the call fail without a store, and the counters below show that they fail
    // before a proxy is touched.
    EXPECT_EQ(e.object->MAPI_setPortsFromPreferences(false), E_FAIL);
    EXPECT_EQ(e.object->MAPI_setPortsFromPreferences(), E_FAIL);
    EXPECT_EQ(e.autoSet(), 0);
    // The value 5 is a marker: if the output selects were initialised without a store, it would be
    // overwritten.
    e.write(47, 24, 0, 5);
    e.object->MAPI_initializeOutputSelect();
    EXPECT_EQ(e.read(47, 24, 0), 5);
    EXPECT_EQ(e.channel.calls, 0);
    EXPECT_EQ(e.editor.calls, 0);
    // Nothing was given away: an editor with a store takes the first set.
    TEditor& other = addEditor();
    EXPECT_EQ(other.autoSet(), 1);
    expectUsbSet(other, "NEBLA-T QE", "NEBLA-T QE");
}

// ---- opening the stored ports ------------------------------------------------------------------

TEST_F(VornPortPrefsTest, PortsFoundUnderNewIdsAreRepairedByName) {
    // The instrument came back with new ids.
    system.instruments(kInstrumentInputs, kInstrumentOutputs, 1);
    TEditor& e = addEditor();
    // The repair looks names up in the manager's lists. In this test no automatic set-up runs that
    // would read them, so they have to be read here.
    e.object->MAPI_getMidiPortNameManager()->refreshPortLists();
    e.prefs.setValue(521, 0);
    // The stored id is made from generation 0 while the system lists generation 1, so looking it
    // up fails and only the name in key 11 leads to the port. The repair then writes the new id
    // back to key 8, as checked below; keys 9 and 522 work the same way with 12 and 524.
    e.prefs.setValue(8, idText("VELKOR NEBLA-T QE Port4"));
    e.prefs.setValue(11, QString("VELKOR NEBLA-T QE Port4"));
    e.prefs.setValue(9, idText("VELKOR NEBLA-T QE Port1"));
    e.prefs.setValue(12, QString("VELKOR NEBLA-T QE Port1"));
    e.prefs.setValue(522, idText("VELKOR NEBLA-T QE 2 Port4"));
    e.prefs.setValue(524, QString("VELKOR NEBLA-T QE 2 Port4"));
    // Not an id at all: the null id, handed on as it is.
    e.prefs.setValue(523, QString("{not-an-id}"));
    e.prefs.setValue(525, QString("VELKOR NEBLA-T QE 2 Port4"));
    ASSERT_EQ(e.object->MAPI_setPortsFromPreferences(false), S_OK);

    EXPECT_EQ(e.text(8), idText("VELKOR NEBLA-T QE Port4", 1));
    EXPECT_EQ(e.text(9), idText("VELKOR NEBLA-T QE Port1", 1));
    EXPECT_EQ(e.text(522), idText("VELKOR NEBLA-T QE 2 Port4", 1));
    // The text is not replaced although 525 names a port that exists. A null id means that no port
    // was chosen, so there is nothing to repair, and the editor output stays null.
    EXPECT_EQ(e.text(523), QString("{not-an-id}"));
    EXPECT_EQ(e.channel.currentPort(0), portPrefsTestId("VELKOR NEBLA-T QE Port4", 1));
    EXPECT_EQ(e.channel.currentPort(1), portPrefsTestId("VELKOR NEBLA-T QE Port1", 1));
    EXPECT_EQ(e.editor.ports[0], portPrefsTestId("VELKOR NEBLA-T QE 2 Port4", 1));
    EXPECT_EQ(e.editor.ports[1], QUuid());
}

TEST_F(VornPortPrefsTest, PortsInUseByAnotherEditorAreExcludedOnRequest) {
    system.instruments(kInstrumentInputs, kInstrumentOutputs);
    TEditor& holder = addEditor();
    holder.storeUsbPorts("NEBLA-T QE");
    holder.prefs.setValue(8, idText("VELKOR NEBLA-T QE Port4"));
    // The holder has to open its ports, not just store them, so that they count as in use when the
    // second editor asks.
    ASSERT_EQ(holder.object->MAPI_setPortsFromPreferences(false), S_OK);

    TEditor& e = addEditor();
    e.storeUsbPorts("NEBLA-T QE");
    e.prefs.setValue(8, idText("VELKOR NEBLA-T QE Port4"));
    // The port lists are read by the automatic set-up, which the shell calls first.
    e.object->MAPI_getMidiPortNameManager()->refreshPortLists();
    // True asks to keep off ports that other editors hold. Such an id is removed from the
    // preferences as well as withheld from the proxies, so a later opening does not bring it back.
    ASSERT_EQ(e.object->MAPI_setPortsFromPreferences(true), S_OK);
    // The channel input is shared; the outputs and the editor ports are not.
    EXPECT_EQ(e.text(8), idText("VELKOR NEBLA-T QE Port4"));
    EXPECT_EQ(e.channel.currentPort(0), portPrefsTestId("VELKOR NEBLA-T QE Port4"));
    // Compared as an id and not as text, so any stored form that reads as the null id is accepted.
    EXPECT_EQ(CMidiPortNameManager::portIdFromText(e.text(9)), QUuid());
    EXPECT_EQ(CMidiPortNameManager::portIdFromText(e.text(522)), QUuid());
    EXPECT_EQ(CMidiPortNameManager::portIdFromText(e.text(523)), QUuid());
    EXPECT_EQ(e.channel.currentPort(1), QUuid());
    EXPECT_EQ(e.editor.ports[0], QUuid());
    EXPECT_EQ(e.editor.ports[1], QUuid());
}

TEST_F(VornPortPrefsTest, TheDeviceNumberPreferenceReachesTheModel) {
    TEditor& e = addEditor();
    // The 0 in the middle shows that it is passed on as a real device number: if it were taken for
    // "not set", the model would still hold the 5 from the round before.
    for (int number : {5, 0, 9}) {
        e.prefs.setValue(0, QVariant::fromValue<uint>(uint(number)));
        ASSERT_EQ(e.object->MAPI_setPortsFromPreferences(), S_OK);
        EXPECT_EQ(e.read(1, 24, 0), number);
    }
}

// ---- the network path --------------------------------------------------------------------------

constexpr UINT64 kNetworkDevice = 0x00A0DE0000001234ULL;

TEST_F(VornPortPrefsTest, AUsableNetworkPortWinsOverUsbPortSets) {
    addDriver().addDevice(networkDevice(kNetworkDevice, {TFakePort{3}}));
    // A complete USB set is offered on purpose. The result of 2 in key 521 therefore shows that
    // the network path was preferred and not merely the only one left.
    system.instruments(kInstrumentInputs,
                       {kInstrumentOutputs.at(0), kInstrumentOutputs.at(1), "NEBLA-TOLLAN"});
    TEditor& e = addEditor();
    EXPECT_EQ(e.autoSet(), 1);
    EXPECT_EQ(e.prefs.value(521).toInt(), 2);
    // The network path takes its channel output from the system's ports and stores it in 533 with
    // its name in 535, apart from the USB keys 9 and 12. Device and port of the editor connection
    // go to 527 and 528.
    EXPECT_EQ(e.text(533), idText("NEBLA-TOLLAN"));
    EXPECT_EQ(e.text(535), e.displayName("NEBLA-TOLLAN"));
    EXPECT_TRUE(e.prefs.value(536).isValid());
    EXPECT_EQ(e.text(536), QString());
    EXPECT_EQ(e.prefs.value(527).toULongLong(), kNetworkDevice);
    EXPECT_EQ(e.prefs.value(528).toUInt(), 3u);
    EXPECT_EQ(e.text(529), QString("NEBLA-T QE"));
    // The USB set-up did not run.
    for (int key : {9, 12, 522, 523, 524, 525, 526})
        EXPECT_FALSE(e.prefs.value(key).isValid()) << key;

    // The port is given away: a second editor finds no network port and takes
    // the USB set instead.
    TEditor& second = addEditor();
    EXPECT_EQ(second.autoSet(), 1);
    EXPECT_EQ(second.prefs.value(521).toInt(), 0);
    expectUsbSet(second, "NEBLA-T QE", "NEBLA-T QE");

    // The first editor opens what it was given.
    ASSERT_EQ(e.object->MAPI_setPortsFromPreferences(false), S_OK);
    EXPECT_EQ(e.object->asyncManager()->selectedDeviceId(), kNetworkDevice);
    EXPECT_EQ(e.object->asyncManager()->selectedPortId(), 3u);
    // On the network path the editor connection runs through the selected device, so the editor
    // proxy is given null ids, while the channel output is still a system port.
    EXPECT_EQ(e.editor.ports[0], QUuid());
    EXPECT_EQ(e.editor.ports[1], QUuid());
    EXPECT_EQ(e.channel.currentPort(1), portPrefsTestId("NEBLA-TOLLAN"));
}

TEST_F(VornPortPrefsTest, AnAllUnusableNetworkListWritesNothing) {
    // Port 1 is set up as unusable and port 2 as usable, and the system has no MIDI ports at all,
    // so there is no USB set to fall back on.
    addDriver().addDevice(networkDevice(kNetworkDevice, {TFakePort{1, 17, true}, TFakePort{2}}));
    TEditor& holder = addEditor();
    TEditor& e = addEditor();
    QStringList names;
    ASSERT_EQ(e.object->MAPI_getAsyncPortNameList(names), S_OK);
    // The ports start at entry 1, after a first entry that is no port. So entry 1 is port 1, and
    // it carries the same "! " mark as an incomplete USB set.
    ASSERT_EQ(names.size(), 3);
    EXPECT_TRUE(names.at(1).startsWith("! ")) << names.at(1).toStdString();

    // The one usable port goes to the first editor; for the second one every
    // port is then unusable or taken.
    EXPECT_EQ(holder.autoSet(), 1);
    EXPECT_EQ(holder.prefs.value(528).toUInt(), 2u);
    EXPECT_EQ(e.autoSet(), 0);
    // Falling through the whole network list must not leave the path or a device id in the store,
    // or the next opening would try the network with no port.
    EXPECT_TRUE(e.prefs.snapshot().isEmpty());
}

TEST_F(VornPortPrefsTest, AStoredNetworkPortIsOpenedAndRegistered) {
    addDriver().addDevice(networkDevice(kNetworkDevice, {TFakePort{1}, TFakePort{2}}));
    TEditor& e = addEditor();
    e.prefs.setValue(521, 2);
    e.prefs.setValue(527, QVariant::fromValue<qulonglong>(kNetworkDevice));
    e.prefs.setValue(528, QVariant::fromValue<uint>(2));
    ASSERT_EQ(e.object->MAPI_setPortsFromPreferences(false), S_OK);
    EXPECT_EQ(e.object->asyncManager()->selectedPortId(), 2u);
    // The test never wrote key 529, so opening filled it in. The device offers two ports here, and
    // the name carries the port number; the device with a single port appears as plain "NEBLA-T
    // QE".
    EXPECT_EQ(e.text(529), QString("NEBLA-T QE (2)"));

    // Another editor asked to keep off taken ports gives up the port.
    TEditor& other = addEditor();
    other.prefs.setValue(521, 2);
    other.prefs.setValue(527, QVariant::fromValue<qulonglong>(kNetworkDevice));
    other.prefs.setValue(528, QVariant::fromValue<uint>(2));
    // Asking to keep off taken ports works for the network as it does for USB ids: both 527 and
    // 528 are set to 0, and the call still succeeds, with no device selected.
    ASSERT_EQ(other.object->MAPI_setPortsFromPreferences(true), S_OK);
    EXPECT_EQ(other.prefs.value(527).toULongLong(), 0u);
    EXPECT_EQ(other.prefs.value(528).toUInt(), 0u);
    EXPECT_EQ(other.object->asyncManager()->selectedDeviceId(), 0u);
}

TEST_F(VornPortPrefsTest, AsyncPortIndexOfAnUnlistedPortIsMinusOne) {
    addDriver().addDevice(networkDevice(kNetworkDevice, {TFakePort{1}}));
    TEditor& e = addEditor();
    struct Case {
        UINT64 device;
        UINT32 port;
        int index;
    };
    // Port 1 is at index 1 because the port list starts with another entry. An unknown port on a
    // known device and an unknown device both give -1, and the call returns S_OK all the same, so
    // callers have to look at the index.
    for (const Case& c : {Case{kNetworkDevice, 1, 1}, Case{kNetworkDevice, 9, -1}, Case{0x77, 1, -1}}) {
        // The starting value 42 is none of the expected results, so a call that left the index
        // alone would be noticed.
        int index = 42;
        UINT64 device = c.device;
        EXPECT_EQ(e.object->MAPI_getAsyncPortIndex(index, device, c.port), S_OK);
        EXPECT_EQ(index, c.index) << c.port;
    }
}

// ---- output selects ----------------------------------------------------------------------------

TEST_F(VornPortPrefsTest, TheNetworkPathSetsTheOutputSelects) {
    TEditor& e = addEditor();
    // Starts from values that differ from the network defaults at each position, so it can be seen
    // for each one whether the initialisation wrote it.
    for (short p = 0; p < 16; ++p)
        e.write(47, 24, p, 1);
    for (short a = 0; a < 2; ++a)
        e.write(48, 7, a, 0);

    // Another path leaves them.
    e.prefs.setValue(521, 0);
    // With 521 at 0 the call has to leave the selects as they are; the 1 and the 0 written above
    // must still be there.
    e.object->MAPI_initializeOutputSelect();
    EXPECT_EQ(e.read(47, 24, 0), 1);
    EXPECT_EQ(e.read(48, 7, 0), 0);

    e.prefs.setValue(521, 2);
    e.object->MAPI_initializeOutputSelect();
    // Part 0 gets 0, parts 1 to 7 get their index plus one, so part 7 gets 8, and parts 8 to 15
    // get 0 again.
    const int expected[16] = {0, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0};
    for (short p = 0; p < 16; ++p)
        EXPECT_EQ(e.read(47, 24, p), expected[p]) << p;
    for (short a = 0; a < 2; ++a)
        EXPECT_EQ(e.read(48, 7, a), 1) << a;
}

// ---- locks -------------------------------------------------------------------------------------

// The registry lock is only ever taken inside an editor's API mutex: a release
// waiting for its editor's API mutex holds no registry lock meanwhile, so the
// other editors go on.
TEST_F(VornPortPrefsTest, AReleaseWaitingForItsApiMutexHoldsNoRegistryLock) {
    system.instruments(kInstrumentInputs, kInstrumentOutputs);
    TEditor& holder = addEditor();
    TEditor& other = addEditor();
    ASSERT_EQ(holder.autoSet(), 1);
    ASSERT_EQ(holder.object->MAPI_setPortsFromPreferences(false), S_OK);

    // This thread now owns the holder's API mutex, so the release on the second thread can't get
    // past it until the unlock below.
    ASSERT_EQ(holder.object->MAPI_lock(true), S_OK);
    std::atomic<bool> started{false};
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        // Set just before the call. It shows that the thread is running, not that it has already
        // reached the mutex.
        started = true;
        holder.object->MAPI_releaseMidiPort();
        released = true;
    });
    QDeadlineTimer deadline(test_deadline::kMustComeMs);
    while (!started && !deadline.hasExpired())
        std::this_thread::yield();
    // Runs to its end on this thread while the release waits; the holder's set
    // is still in use.
    EXPECT_EQ(other.autoSet(), 1);
    expectUsbSet(other, "NEBLA-T QE 2", "NEBLA-T QE 2");
    EXPECT_FALSE(released.load());
    // Has to come before the join: the releasing thread waits for this mutex, and joining it first
    // would block for good.
    holder.object->MAPI_lock(false);
    releaser.join();
    EXPECT_TRUE(released.load());
}

TEST_F(VornPortPrefsTest, EditorsOnTwoThreadsNeverWaitForEachOther) {
    system.instruments(kInstrumentInputs, kInstrumentOutputs);
    TEditor& first = addEditor();
    TEditor& second = addEditor();
    // Runs through the three steps that use the registry: reserve, take into use, give back.
    // Results are ignored, because which editor gets which set, or none, depends on how the
    // threads interleave; only getting to the end counts.
    auto churn = [](TEditor* e) {
        for (int i = 0; i < 50; ++i) {
            e->object->MAPI_portPrefsAutoSettting();
            e->object->MAPI_setPortsFromPreferences(false);
            e->object->MAPI_releaseMidiPort();
        }
    };
    std::atomic<int> done{0};
    std::thread a([&] {
        churn(&first);
        ++done;
    });
    std::thread b([&] {
        churn(&second);
        ++done;
    });
    // The threads are watched through the counter with a time limit, because join() has none.
    QDeadlineTimer deadline(test_deadline::kMustComeMs);
    while (done < 2 && !deadline.hasExpired())
        std::this_thread::yield();
    // Checked before joining, so threads that block each other are recorded as a failure before
    // join() starts to wait for them.
    EXPECT_EQ(done.load(), 2);
    a.join();
    b.join();
}

} // namespace
