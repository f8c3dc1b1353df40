#include "console/PortNameStrategy.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <iterator>
#include <optional>

namespace {

// How one driver or program names the instrument's ports. Null: not used.
struct TNamingRow {
    const char* inputPattern;  // a port of this kind, whole name
    const char* outputPattern;
    const char* keyRemoved;    // removed from a port name to make its key
    const char* deviceRemoved; // removed from a key to make the device name
    const char* editorSuffix;  // appended to the device name: the editor port
    const char* midiSuffix;    // ... the MIDI port
    const char* portNumber;    // first capture: the device number of a port name
    const char* setPattern;    // a complete set's name, whole name
    const char* setNumber;     // first capture: the device number of a set name
    bool equalNumbersByName;   // equal numbers: string comparison, else no opinion
};

enum TNaming { kMac, kMacTamrel, kWDM, kWinLegacy, kVNET, kFW, kNamingCount };

constexpr TNamingRow kNamingRows[] = {
    {"^VELKOR NEBLA-T QE( [0-9]+)? Port[1-4]$", "^VELKOR NEBLA-T QE( [0-9]+)? Port[1-4]$", "^VELKOR ",
     " Port[1-4]$", " Port4", " Port1", " ([0-9]+) Port[1-4]$", "^NEBLA-T QE( [0-9]+)?$", " ([0-9]+)$", true},
    {"^VELKOR NEBLA-T QE( [0-9]+)? VELKOR NEBLA-T QE( [0-9]+)? Port[1-4]$",
     "^VELKOR NEBLA-T QE( [0-9]+)? VELKOR NEBLA-T QE( [0-9]+)? Port[1-4]$",
     "^VELKOR NEBLA-T QE( [0-9]+)? VELKOR ", " Port[1-4]$", " Port4", " Port1", " ([0-9]+) Port[1-4]$",
     "^NEBLA-T QE( [0-9]+)?$", " ([0-9]+)$", true},
    {"^([0-9]+- )?Velkor NEBLA-T QE-[1-4]$", "^([0-9]+- )?Velkor NEBLA-T QE-[1-4]$", "Velkor ", "-[1-4]$", "-4",
     "-1", "^([0-9]+)- ", "^([0-9]+- )?NEBLA-T QE$", "^([0-9]+)- ", true},
    {"^VELKOR USB IN [0-9]+-[1-4]$", "^VELKOR USB OUT [0-9]+-[1-4]$", "( IN)?( OUT)?", "-[1-4]$", "-4", "-1",
     " ([0-9])+-[1-4]$", "^VELKOR USB [0-9]+$", " ([0-9]+)$", true},
    {"^NEBLA-TOLLAN( [0-9]+)?$", "^NEBLA-TOLLAN( [0-9]+)?$", nullptr, nullptr, nullptr, nullptr, " ([0-9]+)$",
     nullptr, nullptr, false},
    {"^NEBLA-TOLLAN(\\([0-9]+\\))? Main$", "^NEBLA-TOLLAN(\\([0-9]+\\))? Main$", nullptr, nullptr, nullptr,
     nullptr, "\\(([0-9]+)\\)? Main$", nullptr, nullptr, false},
};
static_assert(std::size(kNamingRows) == kNamingCount);

// The row's expressions, compiled once. The whole-name patterns are anchored
// again so that "$" cannot match before a trailing line break.
struct TCompiledNaming {
    QRegularExpression input, output, key, device, portNumber, set, setNumber;
    bool hasSets = false;
};

std::optional<QRegularExpression> compile(const char* pattern, bool whole)
{
    if (!pattern)
        return std::nullopt;
    QString const text = QString::fromLatin1(pattern);
    return QRegularExpression(whole ? QRegularExpression::anchoredPattern(text) : text);
}

const TCompiledNaming& naming(TNaming kind)
{
    static const std::array<TCompiledNaming, kNamingCount> compiled = [] {
        std::array<TCompiledNaming, kNamingCount> all;
        for (int i = 0; i < kNamingCount; ++i) {
            const TNamingRow& row = kNamingRows[i];
            TCompiledNaming& c = all[i];
            c.input = *compile(row.inputPattern, true);
            c.output = *compile(row.outputPattern, true);
            c.portNumber = *compile(row.portNumber, false);
            c.hasSets = row.setPattern != nullptr;
            if (c.hasSets) {
                c.key = *compile(row.keyRemoved, false);
                c.device = *compile(row.deviceRemoved, false);
                c.set = *compile(row.setPattern, true);
                c.setNumber = *compile(row.setNumber, false);
            }
        }
        return all;
    }();
    return compiled[kind];
}

bool isWhole(const QRegularExpression& pattern, const QString& name)
{
    return pattern.match(name).hasMatch();
}

// The device number in a name: the first capture as a decimal number (0 when
// it is empty or no number), or 1 when the expression is not found.
int deviceNumber(const QRegularExpression& numberPattern, const QString& name)
{
    QRegularExpressionMatch const found = numberPattern.match(name);
    if (!found.hasMatch())
        return 1;
    return found.captured(1).toInt(nullptr, 10);
}

// The three steps every comparison takes: names of this kind go first, then
// the lower device number; equal numbers by name or with no opinion.
int compareNames(const QRegularExpression& pattern, const QRegularExpression& numberPattern, const QString& a,
                 const QString& b, bool equalNumbersByName)
{
    bool const aIsOurs = isWhole(pattern, a);
    bool const bIsOurs = isWhole(pattern, b);
    if (!aIsOurs)
        return bIsOurs ? 1 : 0;
    if (!bIsOurs)
        return -1;
    int const aNumber = deviceNumber(numberPattern, a);
    int const bNumber = deviceNumber(numberPattern, b);
    if (aNumber != bNumber)
        return aNumber - bNumber;
    return equalNumbersByName ? QString::compare(a, b, Qt::CaseSensitive) : 0;
}

int namingComparePorts(TNaming kind, bool output, const QString& a, const QString& b)
{
    const TCompiledNaming& c = naming(kind);
    return compareNames(output ? c.output : c.input, c.portNumber, a, b, kNamingRows[kind].equalNumbersByName);
}

bool namingMatches(TNaming kind, const TPortList& inputs, const TPortList& outputs)
{
    const TCompiledNaming& c = naming(kind);
    if (!c.hasSets)
        return false;
    for (const TPortEntry& entry : inputs) {
        if (isWhole(c.input, entry.first))
            return true;
    }
    for (const TPortEntry& entry : outputs) {
        if (isWhole(c.output, entry.first))
            return true;
    }
    return false;
}

// Key to index of the ports of this kind; every device name met goes to devices.
QHash<QString, SINT32> portMap(const TCompiledNaming& c, const QRegularExpression& pattern, const TPortList& ports,
                               QStringList& devices)
{
    QHash<QString, SINT32> map;
    for (SINT32 i = 0; i < ports.size(); ++i) {
        if (!isWhole(pattern, ports[i].first))
            continue;
        QString key = ports[i].first;
        key.remove(c.key);
        map.insert(key, i);
        QString device = key;
        device.remove(c.device);
        if (!devices.contains(device))
            devices.append(device);
    }
    return map;
}

QList<TPortSet> namingPortSets(TNaming kind, const TPortList& inputs, const TPortList& outputs)
{
    const TCompiledNaming& c = naming(kind);
    QList<TPortSet> sets;
    if (!c.hasSets)
        return sets;
    QStringList devices;
    QHash<QString, SINT32> const inputMap = portMap(c, c.input, inputs, devices);
    QHash<QString, SINT32> const outputMap = portMap(c, c.output, outputs, devices);
    QString const editorSuffix = QString::fromLatin1(kNamingRows[kind].editorSuffix);
    QString const midiSuffix = QString::fromLatin1(kNamingRows[kind].midiSuffix);
    for (const QString& device : devices) {
        QString const editorKey = device + editorSuffix;
        QString const midiKey = device + midiSuffix;
        TPortSet set;
        set.editorInput = inputMap.value(editorKey, -1);
        set.midiOutput = outputMap.value(midiKey, -1);
        set.editorOutput = outputMap.value(editorKey, -1);
        bool const complete = set.editorInput >= 0 && set.midiOutput >= 0 && set.editorOutput >= 0;
        set.name = complete ? device : QStringLiteral("! ") + device;
        sets.append(set);
    }
    return sets;
}

int namingCompareSets(TNaming kind, const TPortSet& a, const TPortSet& b)
{
    const TCompiledNaming& c = naming(kind);
    return c.hasSets ? compareNames(c.set, c.setNumber, a.name, b.name, false) : 0;
}

// Entry 0 never moves; neighbours swap while a strategy asks for it. A
// consistent order settles within as many passes as there are entries; the
// bound keeps an inconsistent answer from looping for ever.
template <typename T, typename Compare>
QList<T> orderList(const QList<T>& list, const TPortNameStrategyList& strategies, Compare compare)
{
    QList<T> ordered = list;
    bool swapped = true;
    for (qsizetype pass = 0; swapped && pass <= ordered.size(); ++pass) {
        swapped = false;
        for (qsizetype i = 1; i + 1 < ordered.size(); ++i) {
            for (const CPortNameStrategy* strategy : strategies) {
                int const answer = compare(*strategy, ordered[i], ordered[i + 1]);
                if (answer > 0) {
                    ordered.swapItemsAt(i, i + 1);
                    swapped = true;
                }
                if (answer != 0)
                    break;
            }
        }
    }
    return ordered;
}

} // namespace

#define TOLLAN_PORT_NAME_STRATEGY(Class, kind)                                                                  \
    bool Class::matches(const TPortList& inputs, const TPortList& outputs) const                                \
    {                                                                                                           \
        return namingMatches(kind, inputs, outputs);                                                           \
    }                                                                                                           \
    QList<TPortSet> Class::portSets(const TPortList& inputs, const TPortList& outputs) const                    \
    {                                                                                                           \
        return namingPortSets(kind, inputs, outputs);                                                          \
    }                                                                                                           \
    int Class::compareInputs(const TPortEntry& a, const TPortEntry& b) const                                    \
    {                                                                                                           \
        return namingComparePorts(kind, false, a.first, b.first);                                              \
    }                                                                                                           \
    int Class::compareOutputs(const TPortEntry& a, const TPortEntry& b) const                                   \
    {                                                                                                           \
        return namingComparePorts(kind, true, a.first, b.first);                                               \
    }                                                                                                           \
    int Class::comparePortSets(const TPortSet& a, const TPortSet& b) const                                      \
    {                                                                                                           \
        return namingCompareSets(kind, a, b);                                                                  \
    }

TOLLAN_PORT_NAME_STRATEGY(CPortNameStrategyMac, kMac)
TOLLAN_PORT_NAME_STRATEGY(CPortNameStrategyMacTamrel, kMacTamrel)
TOLLAN_PORT_NAME_STRATEGY(CPortNameStrategyWDM, kWDM)
TOLLAN_PORT_NAME_STRATEGY(CPortNameStrategyWinLegacy, kWinLegacy)
TOLLAN_PORT_NAME_STRATEGY(CPortNameStrategyVNET, kVNET)
TOLLAN_PORT_NAME_STRATEGY(CPortNameStrategyFW, kFW)

#undef TOLLAN_PORT_NAME_STRATEGY

constinit const CPortNameStrategyMac g_portNameStrategyMac{};
constinit const CPortNameStrategyMacTamrel g_portNameStrategyMacTamrel{};
constinit const CPortNameStrategyWDM g_portNameStrategyWDM{};
constinit const CPortNameStrategyWinLegacy g_portNameStrategyWinLegacy{};
constinit const CPortNameStrategyVNET g_portNameStrategyVNET{};
constinit const CPortNameStrategyFW g_portNameStrategyFW{};

TPortNameStrategyList usbPortNameStrategies()
{
    return {&g_portNameStrategyMac, &g_portNameStrategyMacTamrel, &g_portNameStrategyWDM,
            &g_portNameStrategyWinLegacy};
}

TPortNameStrategyList networkPortNameStrategies()
{
    return {&g_portNameStrategyVNET, &g_portNameStrategyFW};
}

TPortList orderPorts(const TPortList& ports, const TPortNameStrategyList& strategies, bool output)
{
    return orderList(ports, strategies,
                     [output](const CPortNameStrategy& strategy, const TPortEntry& a, const TPortEntry& b) {
                         return output ? strategy.compareOutputs(a, b) : strategy.compareInputs(a, b);
                     });
}

QList<TPortSet> orderPortSets(const QList<TPortSet>& sets, const TPortNameStrategyList& strategies)
{
    return orderList(sets, strategies, [](const CPortNameStrategy& strategy, const TPortSet& a, const TPortSet& b) {
        return strategy.comparePortSets(a, b);
    });
}
