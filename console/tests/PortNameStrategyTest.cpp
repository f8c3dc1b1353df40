/*
 * Table-driven checks of the port name strategies, which recognise an instrument's MIDI ports by
 * the form of their names. Small builders turn plain strings into port lists and port sets, so a
 * table row holds just the names and the expected answer. The checks build on one another: first
 * what a strategy finds in a pair of lists, then how it compares two ports or two sets, then the
 * order of the strategies, and last whole lists sorted with those comparisons. The rows share no
 * state, and every expected index is a position in a built list, not in the row's own strings.
 */
#include "console/PortNameStrategy.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A port list as the port name manager reads it: "Not Assigned" first.
TPortList ports(const QStringList& names)
{
    // This entry takes index 0, so the first name of a row is at index 1, the second at index 2,
    // and so on. The indexes expected in the set table count this way.
    TPortList list{{QStringLiteral("Not Assigned"), QUuid()}};
    for (const QString& name : names)
        list.append({name, QUuid::createUuid()});
    // Real entries get a random id on every call, so two lists built from the same names differ in
    // their ids.
    return list;
}

// Drops the ids, which are random and could not be written into a table of expected values.
QStringList names(const TPortList& list)
{
    QStringList result;
    for (const TPortEntry& entry : list)
        result.append(entry.first);
    return result;
}

TPortEntry port(const char* name)
{
    // The id stays null, so the name is all that tells two compared ports apart.
    return {QString::fromLatin1(name), QUuid()};
}

TPortSet set(const char* name)
{
    // The indexes are equal in all sets built here, so a comparison can get its answer from the
    // name alone, the incomplete mark included.
    return {QString::fromLatin1(name), 0, 0, 0};
}

} // namespace

// ---- Finding the port sets ------------------------------------------------------

struct SetCase {
    const char* label;
    const CPortNameStrategy* strategy;
    // Written without "Not Assigned", which ports() puts in front.
    QStringList inputs;
    QStringList outputs;
    // In this table true goes with a non-empty list of sets and false with an empty one; a new row
    // should keep the two in step.
    bool matches;
    // Each set is its name, the index of the Port4 input, then those of the Port1 and Port4
    // outputs. A port that was not found is -1, and the name then starts with "! ".
    QList<TPortSet> sets;
};

TEST(PortNameStrategyTest, PortListsGiveTheirDevicesPortSets)
{
    // In the first row device 2 has its Port4 input at index 1 and no outputs, which gives 1, -1,
    // -1 and the mark; the device without a number has its input at 2 and its outputs at 1 and 2,
    // so it is complete. Sets come in the order their devices are first met, inputs before
    // outputs.
    const SetCase cases[] = {
        {"Mac, the worked example", &g_portNameStrategyMac,
         {"VELKOR NEBLA-T QE 2 Port4", "VELKOR NEBLA-T QE Port4"},
         {"VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE Port4"},
         true,
         {{"! NEBLA-T QE 2", 1, -1, -1}, {"NEBLA-T QE", 2, 1, 2}}},
        {"Mac, devices met only among the outputs come last", &g_portNameStrategyMac,
         {"IAC Bus 1", "VELKOR NEBLA-T QE 3 Port4"},
         {"VELKOR NEBLA-T QE 5 Port1", "VELKOR NEBLA-T QE 3 Port1", "VELKOR NEBLA-T QE 3 Port4"},
         true,
         {{"NEBLA-T QE 3", 2, 2, 3}, {"! NEBLA-T QE 5", -1, 1, -1}}},
        {"Mac, a later port of one key replaces the earlier index", &g_portNameStrategyMac,
         {"VELKOR NEBLA-T QE Port4", "VELKOR NEBLA-T QE Port4"},
         {"VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE Port4"},
         true,
         {{"NEBLA-T QE", 2, 1, 2}}},
        {"Mac, names of other kinds are no match", &g_portNameStrategyMac,
         {"velkor NEBLA-T QE Port4", "VELKOR NEBLA-T QE Port5", "VELKOR NEBLA-T QE Port4\n"},
         {"2- Velkor NEBLA-T QE-1"},
         false,
         {}},
        {"MacTamrel, the device name twice", &g_portNameStrategyMacTamrel,
         {"VELKOR NEBLA-T QE 2 VELKOR NEBLA-T QE 2 Port4"},
         {"VELKOR NEBLA-T QE 2 VELKOR NEBLA-T QE 2 Port1", "VELKOR NEBLA-T QE 2 VELKOR NEBLA-T QE 2 Port4"},
         true,
         {{"NEBLA-T QE 2", 1, 1, 2}}},
        {"WDM keeps the leading device number", &g_portNameStrategyWDM,
         {"2- Velkor NEBLA-T QE-4", "Velkor NEBLA-T QE-4"},
         {"2- Velkor NEBLA-T QE-1", "2- Velkor NEBLA-T QE-4", "Velkor NEBLA-T QE-1"},
         true,
         {{"2- NEBLA-T QE", 1, 1, 2}, {"! NEBLA-T QE", 2, 3, -1}}},
        {"WinLegacy joins IN and OUT ports of one device", &g_portNameStrategyWinLegacy,
         {"VELKOR USB IN 1-4", "VELKOR USB IN 1-1"},
         {"VELKOR USB OUT 1-1", "VELKOR USB OUT 1-4"},
         true,
         {{"VELKOR USB 1", 1, 1, 2}}},
        {"WinLegacy tests inputs against IN only", &g_portNameStrategyWinLegacy,
         {"VELKOR USB OUT 1-4"},
         {"VELKOR USB IN 1-1"},
         false,
         {}},
        {"VNET never finds sets", &g_portNameStrategyVNET, {"NEBLA-TOLLAN"}, {"NEBLA-TOLLAN 2"}, false, {}},
        {"FW never finds sets", &g_portNameStrategyFW, {"NEBLA-TOLLAN(2) Main"}, {"NEBLA-TOLLAN Main"}, false, {}},
    };
    for (const SetCase& c : cases) {
        TPortList const inputs = ports(c.inputs);
        TPortList const outputs = ports(c.outputs);
        EXPECT_EQ(c.strategy->matches(inputs, outputs), c.matches) << c.label;
        QList<TPortSet> const found = c.strategy->portSets(inputs, outputs);
        // Has to stop the test on a mismatch, since the loop below reads both lists by the same
        // index. The rows after a failing one are then not run.
        ASSERT_EQ(found.size(), c.sets.size()) << c.label;
        for (qsizetype i = 0; i < found.size(); ++i) {
            // Checked apart from the whole set, so that a wrong name can be told from another
            // difference.
            EXPECT_EQ(found[i].name, c.sets[i].name) << c.label;
            EXPECT_EQ(found[i], c.sets[i]) << c.label << " set " << i;
        }
    }
}

// ---- Comparisons ------------------------------------------------------------------

struct CompareCase {
    const char* label;
    const CPortNameStrategy* strategy;
    // Chooses compareOutputs over compareInputs. It matters where the two directions have
    // different names: the WinLegacy OUT port against "MIDI" gives 0 as an input and -1 as an
    // output.
    bool output;
    const char* a;
    const char* b;
    int sign; // -1 a first, 1 b first, 0 no opinion
};

// Reduces an answer to -1, 0 or 1, because a comparison promises its sign and not its size: 7
// gives 1 - 0 = 1, and -7 gives 0 - 1 = -1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(PortNameStrategyTest, ComparisonsPutTheStrategysPortsFirstByDeviceNumber)
{
    // Rows come in both directions where the order of the arguments could hide a mistake. Device
    // 10 against 9 tells numbers from text, as text would put "10" first. The WinLegacy row with
    // 12 and 3 expects -1 because just the 2 of 12 is read, and 2 is below 3.
    const CompareCase cases[] = {
        {"ours before foreign", &g_portNameStrategyMac, false, "VELKOR NEBLA-T QE Port4", "IAC Bus 1", -1},
        {"foreign after ours", &g_portNameStrategyMac, false, "IAC Bus 1", "VELKOR NEBLA-T QE Port4", 1},
        {"two foreign ports", &g_portNameStrategyMac, false, "IAC Bus 1", "Network Session", 0},
        {"no number counts as 1", &g_portNameStrategyMac, true, "VELKOR NEBLA-T QE 2 Port1",
         "VELKOR NEBLA-T QE Port4", 1},
        {"numbers, not text", &g_portNameStrategyMac, true, "VELKOR NEBLA-T QE 10 Port1",
         "VELKOR NEBLA-T QE 9 Port1", 1},
        {"one device: Port1 before Port4", &g_portNameStrategyMac, false, "VELKOR NEBLA-T QE 2 Port4",
         "VELKOR NEBLA-T QE 2 Port1", 1},
        {"one device, equal names", &g_portNameStrategyMac, false, "VELKOR NEBLA-T QE Port1",
         "VELKOR NEBLA-T QE Port1", 0},
        {"Mac does not know the host's names", &g_portNameStrategyMac, false,
         "VELKOR NEBLA-T QE VELKOR NEBLA-T QE Port1", "IAC Bus 1", 0},
        {"MacTamrel", &g_portNameStrategyMacTamrel, false, "VELKOR NEBLA-T QE 3 VELKOR NEBLA-T QE 3 Port1",
         "VELKOR NEBLA-T QE VELKOR NEBLA-T QE Port4", 1},
        {"WDM leading number", &g_portNameStrategyWDM, true, "3- Velkor NEBLA-T QE-1", "2- Velkor NEBLA-T QE-4",
         1},
        {"WDM no number counts as 1", &g_portNameStrategyWDM, true, "Velkor NEBLA-T QE-4",
         "2- Velkor NEBLA-T QE-1", -1},
        {"WinLegacy inputs by IN", &g_portNameStrategyWinLegacy, false, "VELKOR USB IN 2-1", "VELKOR USB IN 1-4",
         1},
        {"WinLegacy inputs know no OUT", &g_portNameStrategyWinLegacy, false, "VELKOR USB OUT 1-1", "MIDI", 0},
        {"WinLegacy outputs by OUT", &g_portNameStrategyWinLegacy, true, "VELKOR USB OUT 1-1", "MIDI", -1},
        {"WinLegacy reads the last digit only", &g_portNameStrategyWinLegacy, false, "VELKOR USB IN 12-1",
         "VELKOR USB IN 3-1", -1},
        {"VNET equal numbers keep their order", &g_portNameStrategyVNET, false, "NEBLA-TOLLAN 2",
         "NEBLA-TOLLAN 2", 0},
        {"VNET no number counts as 1", &g_portNameStrategyVNET, false, "NEBLA-TOLLAN", "NEBLA-TOLLAN 1", 0},
        {"VNET by number", &g_portNameStrategyVNET, true, "NEBLA-TOLLAN 3", "NEBLA-TOLLAN", 1},
        {"VNET before foreign", &g_portNameStrategyVNET, true, "Session 1", "NEBLA-TOLLAN 3", 1},
        {"FW by number", &g_portNameStrategyFW, false, "NEBLA-TOLLAN(3) Main", "NEBLA-TOLLAN(2) Main", 1},
        {"FW equal numbers", &g_portNameStrategyFW, false, "NEBLA-TOLLAN(2) Main", "NEBLA-TOLLAN(2) Main", 0},
        {"FW before foreign", &g_portNameStrategyFW, false, "NEBLA-TOLLAN Main", "Main", -1},
    };
    for (const CompareCase& c : cases) {
        int const answer = c.output ? c.strategy->compareOutputs(port(c.a), port(c.b))
                                    : c.strategy->compareInputs(port(c.a), port(c.b));
        EXPECT_EQ(sign(answer), c.sign) << c.label;
    }
}

TEST(PortNameStrategyTest, SetComparisonsOrderCompleteSetsByNumberAndIncompleteOnesLast)
{
    // Expectations use the sign alone, as in the port comparisons above.
    const CPortNameStrategy& mac = g_portNameStrategyMac;
    EXPECT_LT(mac.comparePortSets(set("NEBLA-T QE"), set("NEBLA-T QE 2")), 0);
    EXPECT_GT(mac.comparePortSets(set("NEBLA-T QE 3"), set("NEBLA-T QE 2")), 0);
    EXPECT_EQ(mac.comparePortSets(set("NEBLA-T QE 1"), set("NEBLA-T QE")), 0); // equal numbers: no opinion
    // The unnumbered set counts as 1 and would come before 9 by number, so this shows that the
    // incomplete mark outweighs the number.
    EXPECT_GT(mac.comparePortSets(set("! NEBLA-T QE"), set("NEBLA-T QE 9")), 0);
    // Between two incomplete sets the numbers, here 1 and 2, are not looked at, and a sort leaves
    // them as listed.
    EXPECT_EQ(mac.comparePortSets(set("! NEBLA-T QE"), set("! NEBLA-T QE 2")), 0);
    // The WDM number stands in front of the name; without one the set counts as 1 and so comes
    // before 2.
    EXPECT_LT(g_portNameStrategyWDM.comparePortSets(set("NEBLA-T QE"), set("2- NEBLA-T QE")), 0);
    EXPECT_GT(g_portNameStrategyWinLegacy.comparePortSets(set("VELKOR USB 2"), set("VELKOR USB 1")), 0);
    // The network strategies find no sets, so they have no opinion on them even where the names
    // carry different numbers.
    EXPECT_EQ(g_portNameStrategyVNET.comparePortSets(set("NEBLA-TOLLAN 2"), set("NEBLA-TOLLAN")), 0);
    EXPECT_EQ(g_portNameStrategyFW.comparePortSets(set("x"), set("y")), 0);
}

// ---- Whole lists, as the port name manager orders them -------------------------------

TEST(PortNameStrategyTest, TheStrategyListsAreInTheirFixedOrder)
{
    // The position in the list is the rank: ports of an earlier strategy come before those of a
    // later one, as the mixed USB row further down expects. The entries are compared by address,
    // so they must be the global strategy objects themselves.
    TPortNameStrategyList const usb = usbPortNameStrategies();
    ASSERT_EQ(usb.size(), 4);
    EXPECT_EQ(usb[0], &g_portNameStrategyMac);
    EXPECT_EQ(usb[1], &g_portNameStrategyMacTamrel);
    EXPECT_EQ(usb[2], &g_portNameStrategyWDM);
    EXPECT_EQ(usb[3], &g_portNameStrategyWinLegacy);
    TPortNameStrategyList const network = networkPortNameStrategies();
    ASSERT_EQ(network.size(), 2);
    EXPECT_EQ(network[0], &g_portNameStrategyVNET);
    EXPECT_EQ(network[1], &g_portNameStrategyFW);
}

struct OrderCase {
    const char* label;
    // Picks the network strategies in place of the USB ones.
    bool network;
    bool output;
    QStringList listed;
    // Unlike the listed names, this includes the leading "Not Assigned", which has to stay in
    // front although no strategy knows it.
    QStringList ordered;
};

TEST(PortNameStrategyTest, PortListsAreOrderedWithTheInstrumentsPortsFirst)
{
    // The strategy's rank goes before the device number: in the network row number 3 of the first
    // strategy still precedes number 1 of the second. The sort must also be stable, as "Zeta"
    // stays before "Alpha" and the two network names that both count as 1 stay as they were
    // listed.
    const OrderCase cases[] = {
        {"two USB devices, listed backwards",
         false,
         false,
         {"IAC Bus 1", "VELKOR NEBLA-T QE 2 Port4", "VELKOR NEBLA-T QE 2 Port1", "VELKOR NEBLA-T QE Port4",
          "VELKOR NEBLA-T QE Port1"},
         {"Not Assigned", "VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE Port4", "VELKOR NEBLA-T QE 2 Port1",
          "VELKOR NEBLA-T QE 2 Port4", "IAC Bus 1"}},
        {"driver names before host names before WDM before legacy, foreign ports keep their order",
         false,
         true,
         {"Zeta", "VELKOR USB OUT 1-1", "Alpha", "Velkor NEBLA-T QE-1",
          "VELKOR NEBLA-T QE VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE Port1"},
         {"Not Assigned", "VELKOR NEBLA-T QE Port1", "VELKOR NEBLA-T QE VELKOR NEBLA-T QE Port1",
          "Velkor NEBLA-T QE-1", "VELKOR USB OUT 1-1", "Zeta", "Alpha"}},
        {"network ports by number; equal numbers keep their order",
         true,
         false,
         {"Session", "NEBLA-TOLLAN 3", "NEBLA-TOLLAN(2) Main", "NEBLA-TOLLAN 1", "NEBLA-TOLLAN",
          "NEBLA-TOLLAN(1) Main"},
         {"Not Assigned", "NEBLA-TOLLAN 1", "NEBLA-TOLLAN", "NEBLA-TOLLAN 3", "NEBLA-TOLLAN(1) Main",
          "NEBLA-TOLLAN(2) Main", "Session"}},
        {"nothing but Not Assigned", false, false, {}, {"Not Assigned"}},
    };
    for (const OrderCase& c : cases) {
        TPortNameStrategyList const strategies = c.network ? networkPortNameStrategies() : usbPortNameStrategies();
        EXPECT_EQ(names(orderPorts(ports(c.listed), strategies, c.output)), c.ordered) << c.label;
    }
}

TEST(PortNameStrategyTest, SetListsOrderCompleteSetsByNumberWithIncompleteOnesBehind)
{
    // The incomplete set is listed ahead of both complete ones and the complete ones are listed
    // backwards, so an unsorted result would fail.
    QList<TPortSet> const listed{{"Not Assigned", 0, 0, 0},
                                 {"! NEBLA-T QE 4", 1, -1, -1},
                                 {"NEBLA-T QE 2", 2, 3, 4},
                                 {"NEBLA-T QE", 5, 6, 7}};
    QList<TPortSet> const ordered = orderPortSets(listed, usbPortNameStrategies());
    ASSERT_EQ(ordered.size(), 4);
    EXPECT_EQ(ordered[0].name, QStringLiteral("Not Assigned"));
    EXPECT_EQ(ordered[1].name, QStringLiteral("NEBLA-T QE"));
    EXPECT_EQ(ordered[2].name, QStringLiteral("NEBLA-T QE 2"));
    EXPECT_EQ(ordered[3].name, QStringLiteral("! NEBLA-T QE 4"));
    // The index belongs to the set that was listed last, which shows that a set moves as a whole
    // and keeps its port indexes with its name.
    EXPECT_EQ(ordered[1].editorInput, 5);
}
