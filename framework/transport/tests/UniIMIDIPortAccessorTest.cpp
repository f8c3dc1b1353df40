/*
 * Tests the port lists that UniIMIDIPortAccessor builds from the system's port names and keeps in
 * the preferences. ScriptedAccessor answers the system queries from fixed lists, and start() runs
 * init() on it; the tests then compare identities and "position;name" entries with each other or
 * with what was saved. A restart is played by releasing one accessor and starting another on the
 * same settings, which the fixture keeps in a temporary folder.
 */
#include "framework/transport/UniIMIDIPortAccessor.h"

#include "TransportTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// A system whose ports the test sets.
class ScriptedAccessor : public UniIMIDIPortAccessor {
public:
    ScriptedAccessor(QStringList inputs, QStringList outputs)
        : UniIMIDIPortAccessor(QStringLiteral("NeblaTollanTest"), QStringLiteral("NeblaTollanEditor")),
          m_inputs(std::move(inputs)), m_outputs(std::move(outputs)) {}

    // QStringList::value gives an empty string for an index outside the list, so no bounds check
    // is needed here.
    QString systemPortName(int index, bool output) override { return (output ? m_outputs : m_inputs).value(index); }
    int systemPortCount(bool output) override { return static_cast<int>((output ? m_outputs : m_inputs).size()); }

    // The identity of the port at a 1-based position.
    QUuid identityAt(int number, bool output) const {
        // The map is keyed by identity, so the position has to be found in the text of the value:
        // 2 matches "2;QE Port4". The semicolon in the prefix keeps 1 from matching "12;...". A
        // position without an entry gives a null identity.
        const auto& ports = *plugs(output);
        for (auto it = ports.cbegin(); it != ports.cend(); ++it) {
            if (it.value().startsWith(QString::number(number) + QLatin1Char(';'))) return it.key();
        }
        return QUuid();
    }

private:
    QStringList m_inputs;
    QStringList m_outputs;
};

// init() runs only after construction, because the overridden system queries cannot be reached
// while the base class is still being constructed. The caller gives the accessor back with
// Release().
ScriptedAccessor* start(QStringList inputs, QStringList outputs = {}) {
    auto* accessor = new ScriptedAccessor(std::move(inputs), std::move(outputs));
    accessor->init();
    return accessor;
}

class UniIMIDIPortAccessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(transport_test::g_systemMIDIOff);
        ASSERT_TRUE(folder.isValid());
        // Each test has a new folder, so identities saved by one test are not found by the next.
        for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::SystemScope, folder.path());
    }

    // Uses the same scope and names as ScriptedAccessor, so a test sees what the accessor saved
    // and can plant what it will read. QSettings cannot be copied; the returned object is built
    // directly in the caller's variable.
    QSettings settings() const {
        return QSettings(QSettings::SystemScope, QStringLiteral("NeblaTollanTest"),
                         QStringLiteral("NeblaTollanEditor"));
    }

    QTemporaryDir folder;
};

TEST_F(UniIMIDIPortAccessorTest, EntriesArePositionSemicolonName) {
    // One name appears in both directions on purpose, so the lookup by name further down has two
    // candidates.
    ScriptedAccessor* accessor = start({QStringLiteral("QE Port1"), QStringLiteral("QE Port4")},
                                       {QStringLiteral("QE Port1")});
    EXPECT_EQ(accessor->numberOfPlugs(false), 2);
    EXPECT_EQ(accessor->numberOfPlugs(true), 1);
    const QUuid second = accessor->identityAt(2, false);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(accessor->portName(second), QStringLiteral("2;QE Port4"));
    EXPECT_EQ(accessor->portName(QUuid::createUuid()), QStringLiteral("<unknown port name>"));
    // Inputs before outputs; the flag does not matter.
    EXPECT_EQ(accessor->portIdentity(QStringLiteral("QE Port1"), true), accessor->identityAt(1, false));
    EXPECT_TRUE(accessor->portIdentity(QStringLiteral("Nothing"), false).isNull());
    accessor->Release();
}

TEST_F(UniIMIDIPortAccessorTest, IdentitiesSurviveARestartAndAreSavedUnderTheKeys) {
    ScriptedAccessor* first = start({QStringLiteral("In A")}, {QStringLiteral("Out A"), QStringLiteral("Out B")});
    const QUuid input = first->identityAt(1, false);
    const QUuid outB = first->identityAt(2, true);
    first->Release();

    QSettings saved = settings();
    // Guards the test itself: had the redirection not worked, the checks below would look at the
    // machine's own preferences.
    EXPECT_TRUE(saved.fileName().startsWith(folder.path())) << qPrintable(saved.fileName());
    EXPECT_TRUE(QFile::exists(saved.fileName()));
    EXPECT_EQ(saved.value(QStringLiteral("/preferences/SystemPorts/Input/portNames")).toStringList(),
              QStringList{QStringLiteral("1;In A")});
    // The two saved lists are parallel: the identity at an index belongs to the name at the same
    // index.
    EXPECT_EQ(saved.value(QStringLiteral("/preferences/SystemPorts/Input/portIds")).toStringList(),
              QStringList{input.toString()});
    EXPECT_EQ(saved.value(QStringLiteral("/preferences/SystemPorts/Output/portNames")).toStringList().size(), 2);

    ScriptedAccessor* again = start({QStringLiteral("In A")}, {QStringLiteral("Out A"), QStringLiteral("Out B")});
    EXPECT_EQ(again->identityAt(1, false), input);
    EXPECT_EQ(again->identityAt(2, true), outB);
    again->Release();
}

// A saved entry matches on position and name together. The first run saves "1;USB MIDI", "2;USB
// MIDI" and "3;Synth"; the second looks for "1;Synth", "2;USB MIDI" and "3;USB MIDI", so only the
// middle one is found. The other two are added, which takes the saved list from 3 to 5.
TEST_F(UniIMIDIPortAccessorTest, SameNamesAtSwappedPositionsKeepIdentityOnlyInPlace) {
    ScriptedAccessor* first = start({QStringLiteral("USB MIDI"), QStringLiteral("USB MIDI"), QStringLiteral("Synth")});
    const QUuid one = first->identityAt(1, false);
    const QUuid two = first->identityAt(2, false);
    const QUuid synth = first->identityAt(3, false);
    EXPECT_NE(one, two);
    first->Release();

    // Synth moved to the front: it and the port now third get new identities;
    // the one that stayed in place keeps its own.
    ScriptedAccessor* moved = start({QStringLiteral("Synth"), QStringLiteral("USB MIDI"), QStringLiteral("USB MIDI")});
    EXPECT_NE(moved->identityAt(1, false), synth);
    EXPECT_EQ(moved->identityAt(2, false), two);
    EXPECT_NE(moved->identityAt(3, false), one);
    moved->Release();

    // Entries are never removed: the old and new ones are all saved.
    EXPECT_EQ(settings().value(QStringLiteral("/preferences/SystemPorts/Input/portIds")).toStringList().size(), 5);
}

TEST_F(UniIMIDIPortAccessorTest, DamagedPreferencesAreReadWithinBounds) {
    const QUuid saved = QUuid::createUuid();
    {
        // The block ends before the accessor starts, so the destructor of store has written the
        // values out by then.
        QSettings store = settings();
        // Three names, one identity: only the pair is read.
        store.setValue(QStringLiteral("/preferences/SystemPorts/Input/portNames"),
                       QStringList{QStringLiteral("1;A"), QStringLiteral("2;B"), QStringLiteral("3;C")});
        store.setValue(QStringLiteral("/preferences/SystemPorts/Input/portIds"), QStringList{saved.toString()});
        // Identities that are no UUIDs, or repeated, give fresh ones.
        store.setValue(QStringLiteral("/preferences/SystemPorts/Output/portNames"),
                       QStringList{QStringLiteral("1;X"), QStringLiteral("2;Y"), QStringLiteral("3;Z")});
        store.setValue(QStringLiteral("/preferences/SystemPorts/Output/portIds"),
                       QStringList{QStringLiteral("garbage"), saved.toString(), saved.toString()});
    }
    ScriptedAccessor* accessor =
        start({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
              {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    // Only "1;A" has a partner in portIds; B still gets an identity, though none was saved for it.
    EXPECT_EQ(accessor->identityAt(1, false), saved);
    EXPECT_FALSE(accessor->identityAt(2, false).isNull());
    EXPECT_FALSE(accessor->identityAt(1, true).isNull());
    // The first use of a repeated identity keeps it and the second, at position 3, gets another.
    // Input 1 holds the same identity, so repeats count only within one direction.
    EXPECT_EQ(accessor->identityAt(2, true), saved);
    EXPECT_NE(accessor->identityAt(3, true), saved);
    EXPECT_EQ(accessor->numberOfPlugs(true), 3);
    accessor->Release();

    // Saved again, the lists are parallel.
    QSettings store = settings();
    // Input began with three names and one identity, so equal sizes show that the mismatch was not
    // carried over.
    for (const char* direction : {"Input", "Output"}) {
        const QString base = QStringLiteral("/preferences/SystemPorts/%1/").arg(QLatin1String(direction));
        EXPECT_EQ(store.value(base + QStringLiteral("portNames")).toStringList().size(),
                  store.value(base + QStringLiteral("portIds")).toStringList().size())
            << direction;
    }
}

TEST_F(UniIMIDIPortAccessorTest, NamesWithPlaceholdersStayAsTheyAre) {
    // The name would change if it were used as a pattern for QString::arg, which replaces %1. Its
    // own semicolon shows that only the first one in an entry separates position from name.
    ScriptedAccessor* accessor = start({QStringLiteral("Port %1 ;x")});
    EXPECT_EQ(accessor->portName(accessor->identityAt(1, false)), QStringLiteral("1;Port %1 ;x"));
    EXPECT_EQ(accessor->portIdentity(QStringLiteral("Port %1 ;x"), false), accessor->identityAt(1, false));
    accessor->Release();
}

} // namespace
