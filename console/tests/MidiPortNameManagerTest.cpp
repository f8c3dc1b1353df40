// The port name manager over a scripted port listing: the lists in their three
// orders, the instrument's port sets, display names, id look-ups, and the
// manager as the IMemAPI object creates and hands it out.
#include "console/MidiPortNameManager.h"
#include "console/VornIMemAPI.h"
#include "framework/modelservice/ModelServiceFactory.h"
#include "framework/transport/IMIDIPortAccessor_tollan.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "host/shell/TMIDIProxyInOut.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>
#include <QUuid>

namespace {

// The entry expected at index 0 of a refreshed list, with the null id beside it. Real ports
// therefore start at index 1, and an index of 0 means "no port chosen" while -1 means "not found".
const QString kNone = QStringLiteral("Not Assigned");

// A version 5 UUID is a hash of a namespace and a name, so the same arguments give the same id in
// each run and a test can work out an expected id by itself. Another generation gives the same
// port name a new id, as when the system registers a port anew.
QUuid portNameTestId(const QString& name, int generation = 0) {
    // "IAC Bus 1" with generation 1 is hashed as "IAC Bus 1#1", with generation 0 as "IAC Bus
    // 1#0".
    return QUuid::createUuidV5(QUuid(QStringLiteral("{6f1c7a52-0b7e-4d43-9a55-2d3f7e5a1c10}")),
                               name + QLatin1Char('#') + QString::number(generation));
}

// The system's ports as the transport's accessor lists them: each entry text
// is the port's position, ';' and its name, so the listing keeps the order set.
class ScriptedPortAccessor : public IMIDIPortAccessor_tollan {
public:
    // Nothing to free: the tests hold the accessor as a fixture member or a local variable.
    void Release() override {}
    // This look-up and the next answer with nothing, so the expected names and ids can come only
    // from the map that plugs() hands out.
    QUuid portIdentity(const QString&, bool) const override { return QUuid(); }
    QString portName(const QUuid&) const override { return QString(); }
    int numberOfPlugs(bool output) const override { return int(plugs(output)->size()); }
    // The pointer leads to the accessor's own map. setPorts() clears and refills that map in
    // place, so a pointer obtained earlier stays valid but shows the new ports.
    const QMap<QUuid, QString>* plugs(bool output) const override { return output ? &m_outputs : &m_inputs; }

    // Positions stay below 10: the listing orders entry texts as text.
    void setPorts(bool output, const QStringList& names, int generation = 0) {
        // Replaces the ports of one direction and leaves the other alone. The manager notices
        // nothing until its next refreshPortLists().
        QMap<QUuid, QString>& map = output ? m_outputs : m_inputs;
        map.clear();
        // The map is sorted by id, which has nothing to do with the order of the names, so the
        // order travels in the value: {"Session 1", "IAC Bus 1"} becomes "1;Session 1" and "2;IAC
        // Bus 1". A tenth entry would break this, as "10;" sorts before "2;". Two equal names
        // share an id, and the later one would replace the earlier.
        for (qsizetype i = 0; i < names.size(); ++i)
            map.insert(portNameTestId(names.at(i), generation), QString::number(i + 1) + QLatin1Char(';') + names.at(i));
    }

private:
    // Port id to entry text, position included; one map per direction, because the same port name
    // gets the same id as an input and as an output.
    QMap<QUuid, QString> m_inputs;
    QMap<QUuid, QString> m_outputs;
};

// The manager with its one link to the outside replaced: portAccessor() returns whatever the test
// has put into the public pointer, so a test can also take the accessor away between two
// refreshes.
class ScriptedPortNameManager : public CMidiPortNameManager {
public:
    ScriptedPortNameManager() : CMidiPortNameManager(nullptr) {}
    // Not owned. Null stands for a system without a port accessor, and a refresh then has nothing
    // to read.
    IMIDIPortAccessor_tollan* accessor = nullptr;

protected:
    IMIDIPortAccessor_tollan* portAccessor() const override { return accessor; }
};

// Joins one scripted accessor to one manager. Tests call list() to change the ports, then compare
// what the manager reports; no refresh has happened when a test body begins.
class MidiPortNameManagerTest : public ::testing::Test {
protected:
    // Only the pointer is set here. Reading the ports is left to list() or to the test, which
    // NothingIsReadBeforeTheFirstRefresh depends on.
    void SetUp() override { manager.accessor = &ports; }

    // Both directions are set before the single refresh, because a port set combines an input with
    // outputs and would look incomplete if the manager read them halfway.
    void list(const QStringList& inputs, const QStringList& outputs) {
        ports.setPorts(false, inputs);
        ports.setPorts(true, outputs);
        manager.refreshPortLists();
    }

    // The raw names at a set's three indexes, "-" for a missing port.
    QStringList setPortNames(int set) const {
        // A negative index gives "-", an index past the end gives "?", so a failed comparison
        // shows whether a port was reported missing or the index was wrong.
        auto at = [](const QStringList& names, int index) {
            return index < 0 ? QStringLiteral("-") : names.value(index, QStringLiteral("?"));
        };
        // The order is editor input, MIDI output, editor output. The first index belongs to the
        // raw input list and the other two to the raw output list; mixing the lists up would give
        // names that look plausible but belong to other ports.
        return {at(manager.getPortNames(false), manager.getPortSetEditorInput(set)),
                at(manager.getPortNames(true), manager.getPortSetMidiOutput(set)),
                at(manager.getPortNames(true), manager.getPortSetEditorOutput(set))};
    }

    // Declared before the manager and so destroyed after it: the manager's pointer stays valid for
    // the manager's whole life.
    ScriptedPortAccessor ports;
    ScriptedPortNameManager manager;
};

TEST_F(MidiPortNameManagerTest, WithoutPortsEveryListHoldsOnlyNotAssigned) {
    // The refresh matters even without ports, since it is what puts "Not Assigned" into the lists;
    // before it they are empty.
    list({}, {});
    for (bool output : {false, true}) {
        SCOPED_TRACE(output ? "outputs" : "inputs");
        for (const QStringList& names :
             {manager.getPortNames(output), manager.getUsbPortNames(output), manager.getNetworkPortNames(output),
              manager.getDisplayPortNames(output), manager.getDisplayUsbPortNames(output),
              manager.getDisplayNetworkPortNames(output)})
            EXPECT_EQ(names, QStringList{kNone});
        EXPECT_EQ(manager.portIdAt(0, output), QUuid());
        EXPECT_EQ(manager.usbPortIdAt(0, output), QUuid());
        EXPECT_EQ(manager.networkPortIdAt(0, output), QUuid());
        // The null id is found at index 0, where "Not Assigned" stands, and is not reported as
        // unknown with -1.
        EXPECT_EQ(manager.indexOfPort(QUuid(), output), 0);
        EXPECT_EQ(manager.indexOfUsbPort(QUuid(), output), 0);
        EXPECT_EQ(manager.indexOfNetworkPort(QUuid(), output), 0);
    }
    EXPECT_EQ(manager.getPortSetNames(), QStringList{kNone});
    // Set 0 is "Not Assigned" as a whole: its three indexes are 0, a real entry, unlike the -1 of
    // a port that a set lacks.
    EXPECT_EQ(manager.getPortSetEditorInput(0), 0);
    EXPECT_EQ(manager.getPortSetMidiOutput(0), 0);
    EXPECT_EQ(manager.getPortSetEditorOutput(0), 0);
}

TEST_F(MidiPortNameManagerTest, NothingIsReadBeforeTheFirstRefresh) {
    // The accessor has a port to offer, so empty lists below show that the manager did not go and
    // fetch it on its own.
    ports.setPorts(false, {"VELKOR NEBLA-T QE Port4"});
    EXPECT_TRUE(manager.getPortNames(false).isEmpty());
    EXPECT_TRUE(manager.getPortSetNames().isEmpty());
    // Even the null id is unknown here, because the "Not Assigned" entry that carries it comes
    // with the first refresh.
    EXPECT_EQ(manager.indexOfPort(QUuid(), false), -1);
}

TEST_F(MidiPortNameManagerTest, WithoutAPortAccessorARefreshKeepsEveryList) {
    list({"VELKOR NEBLA-T QE Port4"}, {"VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE Port4"});
    const QStringList inputs = manager.getPortNames(false);
    const QStringList usbOutputs = manager.getUsbPortNames(true);
    const QStringList sets = manager.getPortSetNames();
    // The inputs are emptied as well, so lists rebuilt or cleared by the next refresh would differ
    // from the saved copies.
    ports.setPorts(false, {});
    manager.accessor = nullptr;
    manager.refreshPortLists();
    EXPECT_EQ(manager.getPortNames(false), inputs);
    EXPECT_EQ(manager.getUsbPortNames(true), usbOutputs);
    EXPECT_EQ(manager.getPortSetNames(), sets);
    EXPECT_EQ(sets, (QStringList{kNone, "NEBLA-T QE"}));
}

// Two instruments on USB, the second numbered 2: whatever order the system
// lists their ports in, the unnumbered one's set comes first.
TEST_F(MidiPortNameManagerTest, TwoInstrumentsGiveTwoCompleteSetsUnnumberedFirst) {
    // One order in which the system may list the ports. The expected sets are the same for the
    // three rows, so the sets cannot depend on the listing order.
    struct Listing {
        const char* label;
        QStringList inputs;
        QStringList outputs;
    };
    const Listing listings[] = {
        {"in device order",
         {"VELKOR NEBLA-T QE Port4", "VELKOR NEBLA-T QE 2 Port4"},
         {"VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE Port4", "VELKOR NEBLA-T QE 2 Port1",
          "VELKOR NEBLA-T QE 2 Port4"}},
        {"numbered device first",
         {"VELKOR NEBLA-T QE 2 Port4", "VELKOR NEBLA-T QE Port4"},
         {"VELKOR NEBLA-T QE 2 Port4", "VELKOR NEBLA-T QE 2 Port1", "VELKOR NEBLA-T QE Port4",
          "VELKOR NEBLA-T QE Port1"}},
        {"mixed with other ports",
         {"IAC Bus 1", "VELKOR NEBLA-T QE 2 Port4", "Session 1", "VELKOR NEBLA-T QE Port4"},
         {"VELKOR NEBLA-T QE 2 Port4", "IAC Bus 1", "VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE 2 Port1",
          "VELKOR NEBLA-T QE Port4"}},
    };
    for (const Listing& l : listings) {
        SCOPED_TRACE(l.label);
        // The same manager is refreshed in each pass, so anything left over from the previous
        // listing would also show up here.
        list(l.inputs, l.outputs);
        // The raw lists keep the system's order.
        EXPECT_EQ(manager.getPortNames(false), QStringList{kNone} + l.inputs);
        EXPECT_EQ(manager.getPortNames(true), QStringList{kNone} + l.outputs);
        // An assertion, because the checks on sets 1 and 2 below make sense only with this order.
        // A set's name is the port name without the maker's word and the port: "VELKOR NEBLA-T QE
        // 2 Port4" belongs to "NEBLA-T QE 2".
        ASSERT_EQ(manager.getPortSetNames(), (QStringList{kNone, "NEBLA-T QE", "NEBLA-T QE 2"}));
        EXPECT_EQ(setPortNames(1),
                  (QStringList{"VELKOR NEBLA-T QE Port4", "VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE Port4"}));
        // Port4 serves twice, as the editor's input and as its output, while Port1 is the MIDI
        // output.
        EXPECT_EQ(setPortNames(2), (QStringList{"VELKOR NEBLA-T QE 2 Port4", "VELKOR NEBLA-T QE 2 Port1",
                                                "VELKOR NEBLA-T QE 2 Port4"}));
        // The instrument's ports lead the USB order, by device number.
        EXPECT_EQ(manager.getUsbPortNames(true).mid(1, 4),
                  (QStringList{"VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE Port4", "VELKOR NEBLA-T QE 2 Port1",
                               "VELKOR NEBLA-T QE 2 Port4"}));
        // mid(1, ...) skips "Not Assigned"; ports of other kinds, such as the IAC bus in the third
        // listing, must come after the instrument's.
        EXPECT_EQ(manager.getUsbPortNames(false).mid(1, 2),
                  (QStringList{"VELKOR NEBLA-T QE Port4", "VELKOR NEBLA-T QE 2 Port4"}));
    }
}

TEST_F(MidiPortNameManagerTest, UsbAndNetworkOrdersMoveOnlyTheirKindAhead) {
    // Raw indexes to compare with below: "Session 1" is 1, "NEBLA-TOLLAN 2" is 2, "VELKOR NEBLA-T
    // QE 2 Port4" is 3, "IAC Bus 1" is 4, "NEBLA-TOLLAN" is 5 and "VELKOR NEBLA-T QE Port4" is 6.
    list({"Session 1", "NEBLA-TOLLAN 2", "VELKOR NEBLA-T QE 2 Port4", "IAC Bus 1", "NEBLA-TOLLAN",
          "VELKOR NEBLA-T QE Port4"},
         {});
    // The two USB ports move to the front, sorted by device number. The others follow in their raw
    // order, so "NEBLA-TOLLAN 2" still precedes "NEBLA-TOLLAN".
    EXPECT_EQ(manager.getUsbPortNames(false),
              (QStringList{kNone, "VELKOR NEBLA-T QE Port4", "VELKOR NEBLA-T QE 2 Port4", "Session 1", "NEBLA-TOLLAN 2",
                           "IAC Bus 1", "NEBLA-TOLLAN"}));
    // Here the two network ports lead, the unnumbered one first, and the USB ports stay unsorted
    // among the rest: number 2 remains ahead of the unnumbered device.
    EXPECT_EQ(manager.getNetworkPortNames(false),
              (QStringList{kNone, "NEBLA-TOLLAN", "NEBLA-TOLLAN 2", "Session 1", "VELKOR NEBLA-T QE 2 Port4",
                           "IAC Bus 1", "VELKOR NEBLA-T QE Port4"}));
    // The three lists hold the same entries: each id is found in each order.
    const QUuid qe = portNameTestId("VELKOR NEBLA-T QE Port4");
    const QUuid tollan = portNameTestId("NEBLA-TOLLAN");
    EXPECT_EQ(manager.indexOfPort(qe, false), 6);
    EXPECT_EQ(manager.indexOfUsbPort(qe, false), 1);
    EXPECT_EQ(manager.indexOfNetworkPort(qe, false), 6);
    EXPECT_EQ(manager.indexOfPort(tollan, false), 5);
    EXPECT_EQ(manager.indexOfUsbPort(tollan, false), 6);
    EXPECT_EQ(manager.indexOfNetworkPort(tollan, false), 1);
    EXPECT_EQ(manager.portIdAt(6, false), qe);
    EXPECT_EQ(manager.usbPortIdAt(1, false), qe);
    EXPECT_EQ(manager.networkPortIdAt(1, false), tollan);
    // The id exists, but as an input; the outputs were listed empty.
    EXPECT_EQ(manager.indexOfPort(qe, true), -1);
    EXPECT_EQ(manager.indexOfPort(portNameTestId("gone"), false), -1);
    // Display lists run parallel to their raw lists: index 4 of the network order is "VELKOR
    // NEBLA-T QE 2 Port4", shown without the maker's word.
    EXPECT_EQ(manager.getDisplayNetworkPortNames(false).at(4), "NEBLA-T QE 2 Port4");
    EXPECT_EQ(manager.getDisplayUsbPortNames(false).at(1), "NEBLA-T QE Port4");
}

TEST_F(MidiPortNameManagerTest, AMissingEditorInputGivesAMarkedSetAfterTheCompleteOnes) {
    list({"VELKOR NEBLA-T QE Port4"},
         {"VELKOR NEBLA-T QE 2 Port1", "VELKOR NEBLA-T QE 2 Port4", "VELKOR NEBLA-T QE Port1",
          "VELKOR NEBLA-T QE Port4"});
    ASSERT_EQ(manager.getPortSetNames(), (QStringList{kNone, "NEBLA-T QE", "! NEBLA-T QE 2"}));
    // The exclamation mark in the set's name and the -1 belong together: the set is kept although
    // its input is missing.
    EXPECT_EQ(manager.getPortSetEditorInput(2), -1);
    // The two outputs are still filled in, so a marked set remains usable for what it has.
    EXPECT_EQ(setPortNames(2), (QStringList{"-", "VELKOR NEBLA-T QE 2 Port1", "VELKOR NEBLA-T QE 2 Port4"}));
    EXPECT_EQ(setPortNames(1),
              (QStringList{"VELKOR NEBLA-T QE Port4", "VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE Port4"}));
    // Even when the marked device has the lower number.
    list({"VELKOR NEBLA-T QE 2 Port4"},
         {"VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE Port4", "VELKOR NEBLA-T QE 2 Port1",
          "VELKOR NEBLA-T QE 2 Port4"});
    // Completeness counts before the device number: device 2 is complete and comes first, the
    // unnumbered one is marked and comes last.
    ASSERT_EQ(manager.getPortSetNames(), (QStringList{kNone, "NEBLA-T QE 2", "! NEBLA-T QE"}));
    EXPECT_EQ(manager.getPortSetEditorInput(2), -1);
}

TEST_F(MidiPortNameManagerTest, SetsOfEveryMatchingStrategyStay) {
    // Two naming styles at once: "VELKOR NEBLA-T QE Port4" and "2- Velkor NEBLA-T QE-4", where the
    // number leads and a hyphen precedes the port.
    list({"VELKOR NEBLA-T QE Port4", "2- Velkor NEBLA-T QE-4"},
         {"2- Velkor NEBLA-T QE-1", "VELKOR NEBLA-T QE Port1", "2- Velkor NEBLA-T QE-4", "VELKOR NEBLA-T QE Port4"});
    const QStringList sets = manager.getPortSetNames();
    // "Not Assigned" and one set for each naming style. Which of the two styles comes first is
    // left open, hence contains() and indexOf() below.
    EXPECT_EQ(sets.size(), 3);
    EXPECT_TRUE(sets.contains("NEBLA-T QE"));
    EXPECT_TRUE(sets.contains("2- NEBLA-T QE"));
    EXPECT_EQ(setPortNames(int(sets.indexOf("2- NEBLA-T QE"))),
              (QStringList{"2- Velkor NEBLA-T QE-4", "2- Velkor NEBLA-T QE-1", "2- Velkor NEBLA-T QE-4"}));
}

TEST_F(MidiPortNameManagerTest, AnEmptyNameEndsThatDirectionsList) {
    // The third input has an empty name, so its entry text is just "3;". The fourth input is a
    // proper port, yet it must not be listed, since reading stops at the empty one.
    list({"VELKOR NEBLA-T QE Port4", "IAC Bus 1", "", "VELKOR NEBLA-T QE 2 Port4"},
         {"VELKOR NEBLA-T QE 2 Port1", "VELKOR NEBLA-T QE 2 Port4"});
    EXPECT_EQ(manager.getPortNames(false), (QStringList{kNone, "VELKOR NEBLA-T QE Port4", "IAC Bus 1"}));
    // "Not Assigned" and the two ports before the gap; the USB and network orders are cut at the
    // same place as the raw list.
    EXPECT_EQ(manager.getUsbPortNames(false).size(), 3);
    EXPECT_EQ(manager.getNetworkPortNames(false).size(), 3);
    EXPECT_EQ(manager.indexOfPort(portNameTestId("VELKOR NEBLA-T QE 2 Port4"), false), -1);
    // The outputs are read on their own.
    EXPECT_EQ(manager.getPortNames(true).size(), 3);
    // The device whose editor input came after the end is incomplete.
    EXPECT_TRUE(manager.getPortSetNames().contains("! NEBLA-T QE 2"));
}

TEST_F(MidiPortNameManagerTest, DirectionMarkersAreRemovedAndAMarkerAloneEndsTheList) {
    // An input loses "<[Inp]>" and an output "<[Out]>"; the other direction's marker is treated as
    // part of the name and stays. The third input is nothing but its marker, so it becomes empty
    // and ends the list before "IAC Bus 1".
    list({"VELKOR NEBLA-T QE Port4<[Inp]>", "<[Out]>Bus", "<[Inp]>", "IAC Bus 1"},
         {"VELKOR <[Out]>NEBLA-T QE Port1<[Out]>", "Bus<[Inp]>"});
    EXPECT_EQ(manager.getPortNames(false), (QStringList{kNone, "VELKOR NEBLA-T QE Port4", "<[Out]>Bus"}));
    // The first output carried its marker twice, in the middle and at the end; both are gone.
    EXPECT_EQ(manager.getPortNames(true), (QStringList{kNone, "VELKOR NEBLA-T QE Port1", "Bus<[Inp]>"}));
    // Case matters.
    list({"Bus<[inp]>"}, {});
    EXPECT_EQ(manager.getPortNames(false), (QStringList{kNone, "Bus<[inp]>"}));
}

TEST_F(MidiPortNameManagerTest, ARefreshReplacesEveryList) {
    list({"VELKOR NEBLA-T QE Port4", "IAC Bus 1"}, {"VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE Port4"});
    // A shorter listing than the one before, with no outputs, so an entry or a port set that
    // survived the refresh would be seen.
    list({"Session 1"}, {});
    EXPECT_EQ(manager.getPortNames(false), (QStringList{kNone, "Session 1"}));
    EXPECT_EQ(manager.getUsbPortNames(true), QStringList{kNone});
    EXPECT_EQ(manager.getNetworkPortNames(true), QStringList{kNone});
    EXPECT_EQ(manager.getPortSetNames(), QStringList{kNone});
}

TEST(MidiPortNameManagerDisplayTest, DisplayNames) {
    // No accessor and no refresh: displayName() works on the text it is given and needs no port
    // list.
    const ScriptedPortNameManager manager;
    // In the first case the doubled device name shrinks to "VELKOR NEBLA-T QE Port4", then the
    // leading maker's word goes, leaving "NEBLA-T QE Port4". The remaining rows mark where each of
    // these steps must hold back.
    const struct {
        const char* label;
        const char* name;
        const char* display;
    } cases[] = {
        {"device name twice drops the repetition and the maker", "VELKOR NEBLA-T QE VELKOR NEBLA-T QE Port4",
         "NEBLA-T QE Port4"},
        {"numbered device twice", "VELKOR NEBLA-T QE 2 VELKOR NEBLA-T QE 2 Port1", "NEBLA-T QE 2 Port1"},
        {"WDM keeps its device number", "2- Velkor NEBLA-T QE-1", "2- NEBLA-T QE-1"},
        {"legacy USB keeps the maker", "VELKOR USB IN 1-4", "VELKOR USB IN 1-4"},
        {"legacy USB output", "VELKOR USB OUT 2-1", "VELKOR USB OUT 2-1"},
        {"legacy form with a port beyond 4 is an ordinary name", "VELKOR USB IN 1-5", "USB IN 1-5"},
        {"no maker's word", "IAC Bus 1", "IAC Bus 1"},
        {"Mac driver name", "VELKOR NEBLA-T QE 2 Port4", "NEBLA-T QE 2 Port4"},
        {"other device after the maker stays apart", "VELKOR NEBLA-T QE VELKOR OTHER Port1",
         "NEBLA-T QE VELKOR OTHER Port1"},
        {"unequal device numbers are no repetition", "2- Velkor QE 3- Velkor QE-1", "2- QE 3- Velkor QE-1"},
        {"maker's word alone", "VELKOR", "VELKOR"},
        {"maker's word must lead", "My VELKOR NEBLA-T QE Port1", "My VELKOR NEBLA-T QE Port1"},
        {"Not Assigned", "Not Assigned", "Not Assigned"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager.displayName(QString::fromUtf8(c.name)), QString::fromUtf8(c.display)) << c.label;
}

TEST_F(MidiPortNameManagerTest, FindPortIdFallsBackToTheRawName) {
    // The ports are registered under generation 1, so an id of generation 0 stands for one saved
    // before the system gave the port a new id.
    ports.setPorts(false, {"IAC Bus 1", "VELKOR NEBLA-T QE Port4"}, 1);
    ports.setPorts(true, {"VELKOR NEBLA-T QE Port4"}, 1);
    manager.refreshPortLists();
    const QUuid oldId = portNameTestId("VELKOR NEBLA-T QE Port4", 0);
    const QUuid newId = portNameTestId("VELKOR NEBLA-T QE Port4", 1);
    const QUuid bus = portNameTestId("IAC Bus 1", 1);
    // A present id is kept, whatever name comes with it.
    EXPECT_EQ(manager.findPortId(bus, "VELKOR NEBLA-T QE Port4", false), bus);
    // A vanished id: the port of that name under its new id.
    EXPECT_EQ(manager.findPortId(oldId, "VELKOR NEBLA-T QE Port4", false), newId);
    // The same id is right for the output too, because the test id depends on the name and the
    // generation but not on the direction.
    EXPECT_EQ(manager.findPortId(oldId, "VELKOR NEBLA-T QE Port4", true), newId);
    // Raw names only, exactly.
    EXPECT_EQ(manager.findPortId(oldId, "NEBLA-T QE Port4", false), QUuid());
    // The comparison of names respects upper and lower case, and the display name in the line
    // above is not accepted either.
    EXPECT_EQ(manager.findPortId(oldId, "velkor NEBLA-T QE Port4", false), QUuid());
    EXPECT_EQ(manager.findPortId(oldId, "Gone", false), QUuid());
    // The null id is "Not Assigned".
    EXPECT_EQ(manager.findPortId(QUuid(), "VELKOR NEBLA-T QE Port4", false), QUuid());
    // A null id ends the search before the name is looked at, even for a name that is present.
    EXPECT_EQ(manager.findPortId(oldId, kNone, false), QUuid());
    // Direction matters.
    EXPECT_EQ(manager.findPortId(portNameTestId("gone"), "IAC Bus 1", true), QUuid());
}

TEST(MidiPortNameManagerIdTextTest, StoredIdTextThatIsNotExactlyAnIdIsTheNullId) {
    const QUuid id = portNameTestId("VELKOR NEBLA-T QE Port4");
    const QString text = id.toString();
    // Three spellings are accepted: with braces, without them, and in upper case.
    EXPECT_EQ(CMidiPortNameManager::portIdFromText(text), id);
    EXPECT_EQ(CMidiPortNameManager::portIdFromText(id.toString(QUuid::WithoutBraces)), id);
    EXPECT_EQ(CMidiPortNameManager::portIdFromText(text.toUpper()), id);
    // With braces an id is 38 characters long. left(37) loses the closing brace and mid(1) the
    // opening one; position 2 is a hex digit, turned into 'g', and position 9 the first hyphen,
    // turned into '0'.
    const QString bad[] = {
        QString(),
        QStringLiteral("garbage"),
        text + QStringLiteral("junk"),
        text.left(37),
        text.mid(1),
        QStringLiteral("{") + id.toString(QUuid::WithoutBraces),
        QString(text).replace(2, 1, QLatin1Char('g')),
        QString(text).replace(9, 1, QLatin1Char('0')),
        QStringLiteral(" ") + text,
        QStringLiteral("(") + id.toString(QUuid::WithoutBraces) + QStringLiteral(")"),
    };
    for (const QString& t : bad)
        EXPECT_TRUE(CMidiPortNameManager::portIdFromText(t).isNull()) << t.toStdString();
    // The null id's own text also reads as null, so a saved "Not Assigned" and an unreadable text
    // lead to the same result.
    EXPECT_TRUE(CMidiPortNameManager::portIdFromText(QUuid().toString()).isNull());
}

// A stored id that is no id is the null id, which is "Not Assigned": the stored
// name does not bring a port back then.
TEST_F(MidiPortNameManagerTest, AnUnreadableStoredIdFindsNotAssigned) {
    list({"VELKOR NEBLA-T QE Port4"}, {});
    // The text has braces but no hex digits in the id's pattern, so it reads as the null id.
    const QUuid stored = CMidiPortNameManager::portIdFromText(QStringLiteral("{not-an-id}"));
    EXPECT_EQ(manager.findPortId(stored, "VELKOR NEBLA-T QE Port4", false), QUuid());
    EXPECT_EQ(manager.indexOfPort(stored, false), 0);
}

TEST_F(MidiPortNameManagerTest, IndexesOutsideTheListsReadAsNoPort) {
    list({"VELKOR NEBLA-T QE Port4"}, {"VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE Port4"});
    // With one input, and with one set, the valid indexes are 0 and 1; 2 is the first one past the
    // end.
    for (int index : {-1, 2, 100}) {
        EXPECT_EQ(manager.portIdAt(index, false), QUuid()) << index;
        EXPECT_EQ(manager.usbPortIdAt(index, false), QUuid()) << index;
        EXPECT_EQ(manager.networkPortIdAt(index, false), QUuid()) << index;
        EXPECT_EQ(manager.getPortSetEditorInput(index), -1) << index;
        EXPECT_EQ(manager.getPortSetMidiOutput(index), -1) << index;
        EXPECT_EQ(manager.getPortSetEditorOutput(index), -1) << index;
    }
    // Index 2 does exist among the outputs, which hold two ports, so each direction is checked
    // against its own length.
    EXPECT_EQ(manager.portIdAt(2, true), portNameTestId("VELKOR NEBLA-T QE Port4"));
}

// ---- as the IMemAPI object owns it ------------------------------------------------------

// The shell's proxy: a MIDI proxy that is also the port accessor.
class AccessorProxy : public TMIDIProxyInOut, public ScriptedPortAccessor {
public:
    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int, const unsigned char*) override { return true; }
    QUuid currentPort(int) const override { return QUuid(); }
    // This overload would hide the one that fills the port listing; the using-declaration at the
    // end of the class brings that one back, so both can be called on the proxy.
    int setPorts(const QUuid[2], int) override { return 0; }
    void setChannelMessagesEnabled(bool) override {}
    bool channelMessagesEnabled() const override { return true; }
    using ScriptedPortAccessor::setPorts;
};

// A proxy that lists no ports.
class PlainProxy : public TMIDIProxyInOut {
public:
    // The same idle proxy without the accessor interface, for the case where the manager finds a
    // proxy but no ports to ask for.
    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int, const unsigned char*) override { return true; }
    QUuid currentPort(int) const override { return QUuid(); }
    int setPorts(const QUuid[2], int) override { return 0; }
    void setChannelMessagesEnabled(bool) override {}
    bool channelMessagesEnabled() const override { return true; }
};

TEST(MidiPortNameManagerOwnerTest, TheObjectMakesOneAndItReadsTheShellsProxy) {
    VornFactory* factory = MemAPI_Factory();
    ASSERT_NE(factory, nullptr);
    void* out = nullptr;
    // The interface arrives as a void pointer with a reference that this test must give back,
    // which the Release() calls at the end do.
    ASSERT_EQ(factory->QueryInterface(kIMemAPIInterfaceBytes, &out), S_OK);
    auto* object = static_cast<VornIMemAPI_tollan*>(out);

    CMidiPortNameManager* manager = object->MAPI_getMidiPortNameManager();
    ASSERT_NE(manager, nullptr);
    // A second request returns the same manager, so a caller may keep the pointer while the object
    // lives.
    EXPECT_EQ(object->MAPI_getMidiPortNameManager(), manager);
    // No proxy yet: nothing to read.
    manager->refreshPortLists();
    EXPECT_TRUE(manager->getPortNames(false).isEmpty());

    AccessorProxy shell;
    shell.setPorts(false, {"VELKOR NEBLA-T QE Port4"});
    shell.setPorts(true, {"VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE Port4"});
    ASSERT_EQ(object->MAPI_associate(&shell, nullptr, 0, nullptr), S_OK);
    // From here on the manager is used through its interface, as a caller that knows only the
    // interface would use it.
    IMidiPortNameManager* view = manager;
    view->refreshPortLists();
    EXPECT_EQ(view->getPortNames(false), (QStringList{kNone, "VELKOR NEBLA-T QE Port4"}));
    EXPECT_EQ(view->getPortSetNames(), (QStringList{kNone, "NEBLA-T QE"}));

    // A proxy that is no port accessor leaves the lists as they were.
    PlainProxy plain;
    // The association changes the source but not the lists: after the refresh they still show the
    // ports of the proxy before.
    ASSERT_EQ(object->MAPI_associate(&plain, nullptr, 0, nullptr), S_OK);
    view->refreshPortLists();
    EXPECT_EQ(view->getPortNames(true), (QStringList{kNone, "VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE Port4"}));

    // Both proxies are local variables, so the object is detached from them before the references
    // are released.
    object->MAPI_associate(nullptr, nullptr, 0, nullptr);
    object->Release();
    factory->Release();
}

} // namespace
