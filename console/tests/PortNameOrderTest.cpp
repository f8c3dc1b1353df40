// The port and set orderings, the comparisons and the port sets checked
// against a reference that reads every name with the naming expressions, the
// way each comparison used to: on names that are near misses of every
// naming, numbers of several digits and out of range, equal prefixes, empty
// and non-ASCII names, in many listed orders.
#include "console/PortNameStrategy.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <random>

namespace {

// One row per strategy. The input, output and set expressions must match a whole name, while the
// number expressions are searched for within it and give the number as their first group. A null
// set means the strategy has no port sets; the other set fields are then null too and must not be
// used.
struct PortOrderRefNaming {
    const CPortNameStrategy* strategy;
    const char* input;
    const char* output;
    const char* portNumber;
    // Removing this from a port name gives the lookup key, and removing deviceRemoved from the key
    // gives the device name. The two suffixes are plain text, added to the device name to get back
    // to a key. For the first row, "VELKOR NEBLA-T QE 2 Port4" gives the key "NEBLA-T QE 2 Port4"
    // and the device "NEBLA-T QE 2".
    const char* keyRemoved;
    const char* deviceRemoved;
    const char* editorSuffix;
    const char* midiSuffix;
    const char* set;
    const char* setNumber;
    // When true, ports with equal numbers are ordered by name. When false, the comparison answers
    // 0 and leaves the decision to the next strategy in the list.
    bool equalNumbersByName;
};

// In the row for doubled names the number is read just before the port, so "VELKOR NEBLA-T QE 3
// VELKOR NEBLA-T QE Port2" counts as unnumbered. In the legacy USB row the repeated group keeps
// its last digit, so "VELKOR USB IN 12-3" has the number 2. The optional IN and OUT removed there
// give inputs and outputs of one device the same key.
const PortOrderRefNaming kPortOrderRefNamings[] = {
    {&g_portNameStrategyMac, "^VELKOR NEBLA-T QE( [0-9]+)? Port[1-4]$",
     "^VELKOR NEBLA-T QE( [0-9]+)? Port[1-4]$", " ([0-9]+) Port[1-4]$", "^VELKOR ", " Port[1-4]$", " Port4",
     " Port1", "^NEBLA-T QE( [0-9]+)?$", " ([0-9]+)$", true},
    {&g_portNameStrategyMacTamrel, "^VELKOR NEBLA-T QE( [0-9]+)? VELKOR NEBLA-T QE( [0-9]+)? Port[1-4]$",
     "^VELKOR NEBLA-T QE( [0-9]+)? VELKOR NEBLA-T QE( [0-9]+)? Port[1-4]$", " ([0-9]+) Port[1-4]$",
     "^VELKOR NEBLA-T QE( [0-9]+)? VELKOR ", " Port[1-4]$", " Port4", " Port1", "^NEBLA-T QE( [0-9]+)?$",
     " ([0-9]+)$", true},
    {&g_portNameStrategyWDM, "^([0-9]+- )?Velkor NEBLA-T QE-[1-4]$", "^([0-9]+- )?Velkor NEBLA-T QE-[1-4]$",
     "^([0-9]+)- ", "Velkor ", "-[1-4]$", "-4", "-1", "^([0-9]+- )?NEBLA-T QE$", "^([0-9]+)- ", true},
    {&g_portNameStrategyWinLegacy, "^VELKOR USB IN [0-9]+-[1-4]$", "^VELKOR USB OUT [0-9]+-[1-4]$",
     " ([0-9])+-[1-4]$", "( IN)?( OUT)?", "-[1-4]$", "-4", "-1", "^VELKOR USB [0-9]+$", " ([0-9]+)$", true},
    {&g_portNameStrategyVNET, "^NEBLA-TOLLAN( [0-9]+)?$", "^NEBLA-TOLLAN( [0-9]+)?$", " ([0-9]+)$", nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, false},
    {&g_portNameStrategyFW, "^NEBLA-TOLLAN(\\([0-9]+\\))? Main$", "^NEBLA-TOLLAN(\\([0-9]+\\))? Main$",
     "\\(([0-9]+)\\)? Main$", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false},
};

const PortOrderRefNaming& portOrderRef(const CPortNameStrategy* strategy) {
    for (const PortOrderRefNaming& row : kPortOrderRefNamings) {
        if (row.strategy == strategy) return row;
    }
    // Does not end the test, so a row still has to be returned to keep the reference valid.
    ADD_FAILURE() << "no reference naming";
    return kPortOrderRefNamings[0];
}

// Each expression compiled once and each answer kept: the reference is asked
// about the same names many times.
const QRegularExpression& portOrderRefExpression(const char* pattern, bool whole) {
    static QHash<QString, QRegularExpression> compiled;
    QString const text = QString::fromLatin1(pattern);
    // The prefix keeps the anchored and the searching form of one pattern apart in the cache.
    QString const key = (whole ? QStringLiteral("W") : QStringLiteral("P")) + text;
    auto found = compiled.find(key);
    if (found == compiled.end())
        found = compiled.insert(key,
                                QRegularExpression(whole ? QRegularExpression::anchoredPattern(text) : text));
    // Refers into the hash, where a later insertion may move the entry. The callers use it within
    // the same expression and do not keep it.
    return *found;
}

// Anchoring the whole pattern is stricter than its own "$", which also matches before a final line
// feed: "VELKOR NEBLA-T QE 2 Port1\n" is refused here. The answers are keyed by pattern and name,
// since one name is checked against many patterns.
bool portOrderRefWhole(const char* pattern, const QString& name) {
    static QHash<QPair<QString, QString>, bool> answers;
    QPair<QString, QString> const key{QString::fromLatin1(pattern), name};
    auto found = answers.find(key);
    if (found == answers.end())
        found = answers.insert(key, portOrderRefExpression(pattern, true).match(name).hasMatch());
    return *found;
}

int portOrderRefNumber(const char* pattern, const QString& name) {
    static QHash<QPair<QString, QString>, int> answers;
    QPair<QString, QString> const key{QString::fromLatin1(pattern), name};
    auto found = answers.find(key);
    if (found == answers.end()) {
        QRegularExpressionMatch const match = portOrderRefExpression(pattern, false).match(name);
        // A name without a number counts as number 1. Leading zeros are dropped, so "02" gives 2.
        // Digits beyond the int range make toInt return 0: 2147483647 is kept, while 2147483648
        // becomes 0 and sorts ahead of unnumbered names.
        found = answers.insert(key, match.hasMatch() ? match.captured(1).toInt(nullptr, 10) : 1);
    }
    return *found;
}

int portOrderRefCompare(const char* pattern, const char* numberPattern, const QString& a, const QString& b,
                        bool byName) {
    bool const aOurs = portOrderRefWhole(pattern, a);
    bool const bOurs = portOrderRefWhole(pattern, b);
    // Names of this naming go before foreign ones. Two foreign names give 0, meaning no opinion,
    // and not that they are equal.
    if (!aOurs) return bOurs ? 1 : 0;
    if (!bOurs) return -1;
    int const aNumber = portOrderRefNumber(numberPattern, a);
    int const bNumber = portOrderRefNumber(numberPattern, b);
    // The numbers come from digits alone and lie between 0 and the largest int, so the subtraction
    // cannot overflow.
    if (aNumber != bNumber) return aNumber - bNumber;
    // Separates names such as "QE 02 Port3" and "QE 2 Port4", which both have number 2: the one
    // with the zero goes first.
    return byName ? QString::compare(a, b, Qt::CaseSensitive) : 0;
}

int portOrderRefComparePorts(const CPortNameStrategy* strategy, bool output, const QString& a,
                             const QString& b) {
    const PortOrderRefNaming& row = portOrderRef(strategy);
    // The direction matters for the legacy USB naming, where inputs say IN and outputs say OUT; in
    // the other rows both expressions are the same.
    return portOrderRefCompare(output ? row.output : row.input, row.portNumber, a, b, row.equalNumbersByName);
}

int portOrderRefCompareSets(const CPortNameStrategy* strategy, const QString& a, const QString& b) {
    const PortOrderRefNaming& row = portOrderRef(strategy);
    // A strategy without sets has no opinion on any pair, and its null expressions are not
    // touched.
    return row.set ? portOrderRefCompare(row.set, row.setNumber, a, b, false) : 0;
}

// Neighbour swaps in passes, entry 0 fixed, the first strategy with an opinion deciding.
template <typename T, typename Compare>
QList<T> portOrderRefOrder(QList<T> list, const TPortNameStrategyList& strategies, Compare compare) {
    // The outcome depends on the listed order, because pairs without an opinion stay as they are
    // and can keep two others from becoming neighbours. A general sort could give another result
    // from the same comparisons.
    bool swapped = true;
    // The limit on passes ends the loop even if the answers of several strategies form a cycle and
    // swaps would go on.
    for (qsizetype pass = 0; swapped && pass <= list.size(); ++pass) {
        swapped = false;
        // Starts at 1, so the "Not Assigned" entry stays first. With fewer than three entries
        // there is no pair to compare.
        for (qsizetype i = 1; i + 1 < list.size(); ++i) {
            for (const CPortNameStrategy* strategy : strategies) {
                int const answer = compare(strategy, list[i], list[i + 1]);
                if (answer > 0) {
                    list.swapItemsAt(i, i + 1);
                    swapped = true;
                }
                // A negative answer also ends the search: a later strategy cannot overrule an
                // earlier one that is content with the order.
                if (answer != 0) break;
            }
        }
    }
    return list;
}

QList<TPortSet> portOrderRefSets(const CPortNameStrategy* strategy, const TPortList& inputs,
                                 const TPortList& outputs) {
    const PortOrderRefNaming& row = portOrderRef(strategy);
    QList<TPortSet> sets;
    // Returns before the key expressions and suffixes are used, which are null in such a row.
    if (!row.set) return sets;
    QStringList devices;
    // Besides returning the keys, this adds newly seen devices to the shared list. Since the
    // inputs are mapped first, sets come out in the order in which devices first appear among the
    // inputs, followed by those found among the outputs alone.
    auto map = [&](const TPortList& ports, const char* pattern) {
        QHash<QString, SINT32> keys;
        for (SINT32 i = 0; i < ports.size(); ++i) {
            if (!portOrderRefWhole(pattern, ports[i].first)) continue;
            QString key = ports[i].first;
            key.remove(portOrderRefExpression(row.keyRemoved, false));
            // Inserting overwrites, so when a port name is listed twice the later index is used.
            // Indexes count from the start of the list, including its "Not Assigned" entry.
            keys.insert(key, i);
            QString device = key;
            device.remove(portOrderRefExpression(row.deviceRemoved, false));
            if (!devices.contains(device)) devices.append(device);
        }
        return keys;
    };
    QHash<QString, SINT32> const inputMap = map(inputs, row.input);
    QHash<QString, SINT32> const outputMap = map(outputs, row.output);
    for (const QString& device : devices) {
        QString const editorKey = device + QString::fromLatin1(row.editorSuffix);
        QString const midiKey = device + QString::fromLatin1(row.midiSuffix);
        TPortSet set;
        // The editor ports of both directions share one key and the MIDI output uses the other.
        // For "2- NEBLA-T QE" in the WDM row these are "2- NEBLA-T QE-4" and "2- NEBLA-T QE-1"; a
        // port that is not listed gives -1.
        set.editorInput = inputMap.value(editorKey, -1);
        set.midiOutput = outputMap.value(midiKey, -1);
        set.editorOutput = outputMap.value(editorKey, -1);
        bool const complete = set.editorInput >= 0 && set.midiOutput >= 0 && set.editorOutput >= 0;
        // The mark in front keeps an incomplete set from matching the set expressions, which are
        // anchored at the start, so it is ordered as a foreign name behind the complete ones.
        set.name = complete ? device : QStringLiteral("! ") + device;
        sets.append(set);
    }
    return sets;
}

// Two names appear twice on purpose of the ordering checks: entries that compare equal have to
// keep their listed order. The full-width and mathematical digits are not in [0-9], so those names
// must count as foreign.
QStringList portOrderTrickyNames() {
    return {
        QString(),
        QStringLiteral(" "),
        QStringLiteral("Not Assigned"),
        // driver names
        QStringLiteral("VELKOR NEBLA-T QE Port1"),
        QStringLiteral("VELKOR NEBLA-T QE Port4"),
        QStringLiteral("VELKOR NEBLA-T QE Port1"),
        QStringLiteral("VELKOR NEBLA-T QE Port5"),
        QStringLiteral("VELKOR NEBLA-T QE Port"),
        QStringLiteral("VELKOR NEBLA-T QE 2 Port1"),
        QStringLiteral("VELKOR NEBLA-T QE 02 Port3"),
        QStringLiteral("VELKOR NEBLA-T QE 2 Port4"),
        QStringLiteral("VELKOR NEBLA-T QE 10 Port1"),
        QStringLiteral("VELKOR NEBLA-T QE 9 Port3"),
        QStringLiteral("VELKOR NEBLA-T QE 0 Port2"),
        QStringLiteral("VELKOR NEBLA-T QE 99999999999 Port1"),
        QStringLiteral("VELKOR NEBLA-T QE 2147483647 Port1"),
        QStringLiteral("VELKOR NEBLA-T QE 2147483648 Port1"),
        QStringLiteral("VELKOR NEBLA-T QE  2 Port1"),
        QStringLiteral("VELKOR NEBLA-T QE 2 Port1\n"),
        QStringLiteral("VELKOR NEBLA-T QE 2 Port1 "),
        QStringLiteral("velkor NEBLA-T QE Port1"),
        QStringLiteral("VELKOR NEBLA-T QE \uFF12 Port1"),
        QStringLiteral("VELKOR NEBLA-T QE 2Port1"),
        QStringLiteral("VELKOR NEBLA-T QE Port1 VELKOR"),
        QStringLiteral("XVELKOR NEBLA-T QE Port1"),
        // the same as a sequencer host lists them
        QStringLiteral("VELKOR NEBLA-T QE VELKOR NEBLA-T QE Port1"),
        QStringLiteral("VELKOR NEBLA-T QE 3 VELKOR NEBLA-T QE Port2"),
        QStringLiteral("VELKOR NEBLA-T QE VELKOR NEBLA-T QE 12 Port1"),
        QStringLiteral("VELKOR NEBLA-T QE 2 VELKOR NEBLA-T QE 2 Port4"),
        QStringLiteral("VELKOR NEBLA-T QE 2 VELKOR NEBLA-T QE 2 Port1"),
        QStringLiteral("VELKOR NEBLA-T QE 2 VELKOR NEBLA-T QE Port1"),
        QStringLiteral("VELKOR NEBLA-T QE VELKOR NEBLA-T QE  2 Port1"),
        // WDM
        QStringLiteral("Velkor NEBLA-T QE-1"),
        QStringLiteral("Velkor NEBLA-T QE-4"),
        QStringLiteral("2- Velkor NEBLA-T QE-4"),
        QStringLiteral("2- Velkor NEBLA-T QE-1"),
        QStringLiteral("12- Velkor NEBLA-T QE-1"),
        QStringLiteral("012- Velkor NEBLA-T QE-4"),
        QStringLiteral("2-Velkor NEBLA-T QE-1"),
        QStringLiteral("- Velkor NEBLA-T QE-1"),
        QStringLiteral("2- Velkor NEBLA-T QE-5"),
        QStringLiteral("2- Velkor Velkor NEBLA-T QE-1"),
        // legacy USB
        QStringLiteral("VELKOR USB IN 1-1"),
        QStringLiteral("VELKOR USB IN 1-4"),
        QStringLiteral("VELKOR USB IN 12-3"),
        QStringLiteral("VELKOR USB IN 21-4"),
        QStringLiteral("VELKOR USB IN 3-1"),
        QStringLiteral("VELKOR USB OUT 1-1"),
        QStringLiteral("VELKOR USB OUT 1-4"),
        QStringLiteral("VELKOR USB OUT 19-4"),
        QStringLiteral("VELKOR USB OUT 3-1"),
        QStringLiteral("VELKOR USB IN -1"),
        QStringLiteral("VELKOR USB IN 1-0"),
        QStringLiteral("VELKOR USB INN 1-1"),
        // network ports
        QStringLiteral("NEBLA-TOLLAN"),
        QStringLiteral("NEBLA-TOLLAN 1"),
        QStringLiteral("NEBLA-TOLLAN 2"),
        QStringLiteral("NEBLA-TOLLAN 2"),
        QStringLiteral("NEBLA-TOLLAN 10"),
        QStringLiteral("NEBLA-TOLLAN 4294967296"),
        QStringLiteral("NEBLA-TOLLAN "),
        QStringLiteral("NEBLA-TOLLAN 0"),
        QStringLiteral("NEBLA-TOLLAN\n"),
        QStringLiteral("NEBLA-TOLLAN(2) Main"),
        QStringLiteral("NEBLA-TOLLAN Main"),
        QStringLiteral("NEBLA-TOLLAN(1) Main"),
        QStringLiteral("NEBLA-TOLLAN(2 Main"),
        QStringLiteral("NEBLA-TOLLAN() Main"),
        QStringLiteral("NEBLA-TOLLAN(10) Main"),
        QStringLiteral("NEBLA-TOLLAN(01) Main"),
        QStringLiteral("NEBLA-TOLLAN(2) Main "),
        // other programs, non-ASCII
        QStringLiteral("IAC Bus 1"),
        QStringLiteral("IAC Bus 10"),
        QStringLiteral("IAC Bus 2"),
        QStringLiteral("\u00DCn\u00EFcode Bus"),
        QStringLiteral("NEBLA-TOLLAN \u00E9"),
        QStringLiteral("\u65E5\u672C\u8A9E\u30DD\u30FC\u30C8"),
        QStringLiteral("VELKOR NEBLA-T QE \U0001D7DA Port1"),
    };
}

// Puts the "Not Assigned" entry first, so names[i] ends up at index i + 1. The identifier is
// derived from i, which makes it repeatable and gives two entries with the same name different
// values, so an exchange of the two can be seen.
TPortList portOrderList(const QStringList& names) {
    TPortList list{{QStringLiteral("Not Assigned"), QUuid()}};
    for (qsizetype i = 0; i < names.size(); ++i)
        list.append({names[i], QUuid::createUuidV5(QUuid(), QString::number(i))});
    return list;
}

} // namespace

TEST(PortNameOrderTest, EveryComparisonAnswersAsTheExpressionsDo) {
    QStringList const names = portOrderTrickyNames();
    for (const PortOrderRefNaming& row : kPortOrderRefNamings) {
        for (const QString& a : names) {
            for (const QString& b : names) {
                TPortEntry const pa{a, QUuid()};
                TPortEntry const pb{b, QUuid()};
                // Compares the exact integers and not just their signs, so a strategy has to
                // return the same difference or name comparison as the reference. The pairs are
                // taken in both directions and include a name with itself.
                ASSERT_EQ(row.strategy->compareInputs(pa, pb),
                          portOrderRefComparePorts(row.strategy, false, a, b))
                    << row.input << " [" << a.toStdString() << "] [" << b.toStdString() << "]";
                ASSERT_EQ(row.strategy->compareOutputs(pa, pb),
                          portOrderRefComparePorts(row.strategy, true, a, b))
                    << row.output << " [" << a.toStdString() << "] [" << b.toStdString() << "]";
            }
        }
    }
}

TEST(PortNameOrderTest, PortListsInAnyListedOrderComeOutAsNeighbourSwapsLeaveThem) {
    QStringList names = portOrderTrickyNames();
    std::mt19937 shuffle(36);
    for (int round = 0; round < 6; ++round) {
        // Round 0 uses the names as written. The generator has a fixed seed, so a round number in
        // a failure message leads to the same order again with the same standard library.
        if (round > 0) std::shuffle(names.begin(), names.end(), shuffle);
        TPortList const ports = portOrderList(names);
        for (bool network : {false, true}) {
            TPortNameStrategyList const strategies =
                network ? networkPortNameStrategies() : usbPortNameStrategies();
            for (bool output : {false, true}) {
                TPortList const expected = portOrderRefOrder(
                    ports, strategies,
                    [output](const CPortNameStrategy* s, const TPortEntry& a, const TPortEntry& b) {
                        return portOrderRefComparePorts(s, output, a.first, b.first);
                    });
                ASSERT_EQ(orderPorts(ports, strategies, output), expected)
                    << "round " << round << (network ? " network" : " usb")
                    << (output ? " outputs" : " inputs");
            }
        }
        // A list naming both kinds, and one strategy alone.
        TPortNameStrategyList const mixed{&g_portNameStrategyFW, &g_portNameStrategyWinLegacy,
                                          &g_portNameStrategyMac};
        // The mixed list puts a network naming ahead of two USB namings, so strategies that are
        // not normally listed together have to share one order. With a single strategy most pairs
        // get no opinion, which tests how foreign names block swaps.
        for (const TPortNameStrategyList& strategies :
             {mixed, TPortNameStrategyList{&g_portNameStrategyWDM}}) {
            TPortList const expected = portOrderRefOrder(
                ports, strategies, [](const CPortNameStrategy* s, const TPortEntry& a, const TPortEntry& b) {
                    return portOrderRefComparePorts(s, true, a.first, b.first);
                });
            ASSERT_EQ(orderPorts(ports, strategies, true), expected) << "round " << round;
        }
    }
}

TEST(PortNameOrderTest, SetListsInAnyListedOrderComeOutAsNeighbourSwapsLeaveThem) {
    QStringList names{QStringLiteral("NEBLA-T QE"),
                      QStringLiteral("NEBLA-T QE 2"),
                      QStringLiteral("NEBLA-T QE 10"),
                      QStringLiteral("NEBLA-T QE 02"),
                      QStringLiteral("! NEBLA-T QE 4"),
                      QStringLiteral("! NEBLA-T QE"),
                      QStringLiteral("2- NEBLA-T QE"),
                      QStringLiteral("12- NEBLA-T QE"),
                      QStringLiteral("VELKOR USB 3"),
                      QStringLiteral("VELKOR USB 12"),
                      QStringLiteral("! VELKOR USB 1"),
                      QString(),
                      QStringLiteral("NEBLA-T QE 99999999999"),
                      QStringLiteral("NEBLA-T QE \u00E9"),
                      QStringLiteral("NEBLA-T QE 2")};
    std::mt19937 shuffle(7);
    for (int round = 0; round < 12; ++round) {
        if (round > 0) std::shuffle(names.begin(), names.end(), shuffle);
        QList<TPortSet> sets{{QStringLiteral("Not Assigned"), 0, 0, 0}};
        // The index is stored in two of the numbers, so the two sets named "NEBLA-T QE 2" can be
        // told apart. The names beginning with "! " match no set expression and have to end up as
        // foreign ones do.
        for (qsizetype i = 0; i < names.size(); ++i)
            sets.append({names[i], SINT32(i), -1, SINT32(i)});
        TPortNameStrategyList const strategies = usbPortNameStrategies();
        QList<TPortSet> const expected = portOrderRefOrder(
            sets, strategies, [](const CPortNameStrategy* s, const TPortSet& a, const TPortSet& b) {
                return portOrderRefCompareSets(s, a.name, b.name);
            });
        ASSERT_EQ(orderPortSets(sets, strategies), expected) << "round " << round;
    }
}

TEST(PortNameOrderTest, PortSetsAreFoundAsTheExpressionsFindThem) {
    QStringList const names = portOrderTrickyNames();
    TPortList const inputs = portOrderList(names);
    // Reversing the outputs gives a name different indexes in the two lists, so a set that took an
    // output's index from the inputs would be noticed.
    QStringList reversed = names;
    std::reverse(reversed.begin(), reversed.end());
    TPortList const outputs = portOrderList(reversed);
    // Counts the reference's sets, because two empty lists would also compare equal. The network
    // rows add nothing to it: there the strategies have to return no sets.
    int found = 0;
    for (const PortOrderRefNaming& row : kPortOrderRefNamings) {
        QList<TPortSet> const expected = portOrderRefSets(row.strategy, inputs, outputs);
        EXPECT_EQ(row.strategy->portSets(inputs, outputs), expected) << row.input;
        found += int(expected.size());
    }
    // The list names devices of every kind that has sets.
    EXPECT_GE(found, 12);
}

namespace {

// Not one of the library's strategies: it must still be asked pair by pair.
class PortOrderReverseStrategy : public CPortNameStrategy {
public:
    // Ordering works from the list it is handed, so this strategy takes part although it claims no
    // ports.
    bool matches(const TPortList&, const TPortList&) const override { return false; }
    QList<TPortSet> portSets(const TPortList&, const TPortList&) const override { return {}; }
    int compareInputs(const TPortEntry& a, const TPortEntry& b) const override {
        // The swapped operands give descending order. Any two different names get an opinion,
        // unlike with the library's strategies, which answer 0 for foreign names.
        return b.first.compare(a.first);
    }
    int compareOutputs(const TPortEntry& a, const TPortEntry& b) const override {
        return compareInputs(a, b);
    }
    int comparePortSets(const TPortSet& a, const TPortSet& b) const override {
        return b.name.compare(a.name);
    }
};

} // namespace

TEST(PortNameOrderTest, AnotherStrategyInTheListIsStillAsked) {
    PortOrderReverseStrategy const reverse;
    // The network strategy is asked first and puts its own two names in front, number 1 before
    // number 2, although the reverse strategy would have them the other way round. It has no
    // opinion on Alpha, Zeta and Mid, so these fall to the reverse strategy and come out as Zeta,
    // Mid, Alpha.
    TPortNameStrategyList const strategies{&g_portNameStrategyVNET, &reverse};
    TPortList const ports =
        portOrderList({QStringLiteral("Alpha"), QStringLiteral("NEBLA-TOLLAN 2"), QStringLiteral("Zeta"),
                       QStringLiteral("NEBLA-TOLLAN"), QStringLiteral("Mid")});
    QStringList ordered;
    for (const TPortEntry& entry : orderPorts(ports, strategies, false))
        ordered.append(entry.first);
    EXPECT_EQ(ordered, (QStringList{QStringLiteral("Not Assigned"), QStringLiteral("NEBLA-TOLLAN"),
                                    QStringLiteral("NEBLA-TOLLAN 2"), QStringLiteral("Zeta"),
                                    QStringLiteral("Mid"), QStringLiteral("Alpha")}));
}
