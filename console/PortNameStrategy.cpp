#include "console/PortNameStrategy.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

namespace {

// How one driver or program names the instrument's ports. Null: not used. The
// port names themselves are read by portKey and portKeyText below, each kind's
// format in its comment there.
struct TNamingRow {
    const char* editorSuffix; // appended to the device name: the editor port
    const char* midiSuffix;   // ... the MIDI port
    const char* setPattern;   // a complete set's name, whole name
    const char* setNumber;    // first capture: the device number of a set name
    bool equalNumbersByName;  // equal numbers: string comparison, else no opinion
};

enum TNaming { kMac, kMacTamrel, kWDM, kWinLegacy, kVNET, kFW, kNamingCount };

constexpr TNamingRow kNamingRows[] = {
    {" Port4", " Port1", "^NEBLA-T QE( [0-9]+)?$", " ([0-9]+)$", true},
    {" Port4", " Port1", "^NEBLA-T QE( [0-9]+)?$", " ([0-9]+)$", true},
    {"-4", "-1", "^([0-9]+- )?NEBLA-T QE$", "^([0-9]+)- ", true},
    {"-4", "-1", "^VELKOR USB [0-9]+$", " ([0-9]+)$", true},
    {nullptr, nullptr, nullptr, nullptr, false},
    {nullptr, nullptr, nullptr, nullptr, false},
};
static_assert(std::size(kNamingRows) == kNamingCount);

// The row's set expressions, compiled once. The whole-name pattern
// is anchored again so that "$" cannot match before a trailing line break.
struct TCompiledNaming {
    QRegularExpression set, setNumber;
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
            c.hasSets = row.setPattern != nullptr;
            if (c.hasSets) {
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

// What the comparisons need of one name under one naming: whether it is of
// this kind and, if so, its device number.
struct TNamingKey {
    bool ours = false;
    int number = 0;
};

TNamingKey namingKey(const QRegularExpression& pattern, const QRegularExpression& numberPattern, const QString& name)
{
    TNamingKey key;
    key.ours = isWhole(pattern, name);
    if (key.ours)
        key.number = deviceNumber(numberPattern, name);
    return key;
}

// A plain reading of the port names the whole-name expressions accept, with
// the number their number expressions capture: the names are read once per
// port in every refresh, where the expressions cost most of the time.
class TPortNameReader {
public:
    explicit TPortNameReader(QStringView rest) : m_rest(rest) {}

    bool atEnd() const { return m_rest.isEmpty(); }
    bool take(QLatin1StringView text)
    {
        if (!m_rest.startsWith(text, Qt::CaseSensitive))
            return false;
        m_rest = m_rest.sliced(text.size());
        return true;
    }
    bool nextIsDigit() const { return !m_rest.isEmpty() && isDigit(m_rest.front()); }
    bool nextIsSpaceDigit() const { return m_rest.size() >= 2 && m_rest[0] == u' ' && isDigit(m_rest[1]); }
    // One or more of 0-9.
    bool takeDigits(QStringView& digits)
    {
        qsizetype n = 0;
        while (n < m_rest.size() && isDigit(m_rest[n]))
            ++n;
        if (n == 0)
            return false;
        digits = m_rest.first(n);
        m_rest = m_rest.sliced(n);
        return true;
    }
    // One of 1-4, then the end.
    bool takeLastPortDigit()
    {
        return m_rest.size() == 1 && m_rest[0] >= u'1' && m_rest[0] <= u'4';
    }

    // As QString::toInt reads a run of 0-9: 0 when it overflows.
    static int number(QStringView digits)
    {
        qint64 value = 0;
        for (QChar c : digits) {
            value = value * 10 + (c.unicode() - u'0');
            if (value > std::numeric_limits<int>::max())
                return 0;
        }
        return int(value);
    }

private:
    static bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    QStringView m_rest;
};

// " 12" before a fixed tail, or nothing; number 1 when absent.
bool portNameOptionalNumber(TPortNameReader& reader, int& number)
{
    if (!reader.nextIsSpaceDigit())
        return true;
    QStringView digits;
    reader.take(QLatin1StringView(" "));
    reader.takeDigits(digits);
    number = TPortNameReader::number(digits);
    return true;
}

TNamingKey portKey(TNaming kind, bool output, QStringView name)
{
    TNamingKey key;
    TPortNameReader reader(name);
    int number = 1;
    bool ours = false;
    switch (kind) {
    case kMac:
        // "VELKOR NEBLA-T QE( [0-9]+)? Port[1-4]"
        ours = reader.take(QLatin1StringView("VELKOR NEBLA-T QE")) && portNameOptionalNumber(reader, number) &&
               reader.take(QLatin1StringView(" Port")) && reader.takeLastPortDigit();
        break;
    case kMacTamrel: {
        // "VELKOR NEBLA-T QE( [0-9]+)? VELKOR NEBLA-T QE( [0-9]+)? Port[1-4]": the second number counts.
        int first = 1;
        ours = reader.take(QLatin1StringView("VELKOR NEBLA-T QE")) && portNameOptionalNumber(reader, first) &&
               reader.take(QLatin1StringView(" VELKOR NEBLA-T QE")) && portNameOptionalNumber(reader, number) &&
               reader.take(QLatin1StringView(" Port")) && reader.takeLastPortDigit();
        break;
    }
    case kWDM:
        // "([0-9]+- )?Velkor NEBLA-T QE-[1-4]"
        if (reader.nextIsDigit()) {
            QStringView digits;
            reader.takeDigits(digits);
            if (!reader.take(QLatin1StringView("- ")))
                break;
            number = TPortNameReader::number(digits);
        }
        ours = reader.take(QLatin1StringView("Velkor NEBLA-T QE-")) && reader.takeLastPortDigit();
        break;
    case kWinLegacy: {
        // "VELKOR USB IN [0-9]+-[1-4]" ("OUT" for outputs); the number
        // expression captures a repeated single digit: the last one counts.
        QStringView digits;
        ours = reader.take(QLatin1StringView(output ? "VELKOR USB OUT " : "VELKOR USB IN ")) &&
               reader.takeDigits(digits) && reader.take(QLatin1StringView("-")) && reader.takeLastPortDigit();
        if (ours)
            number = TPortNameReader::number(digits.last(1));
        break;
    }
    case kVNET:
        // "NEBLA-TOLLAN( [0-9]+)?"
        ours = reader.take(QLatin1StringView("NEBLA-TOLLAN")) && portNameOptionalNumber(reader, number) &&
               reader.atEnd();
        break;
    case kFW:
        // "NEBLA-TOLLAN(\([0-9]+\))? Main"
        if (reader.take(QLatin1StringView("NEBLA-TOLLAN"))) {
            if (reader.take(QLatin1StringView("("))) {
                QStringView digits;
                if (!reader.takeDigits(digits) || !reader.take(QLatin1StringView(")")))
                    break;
                number = TPortNameReader::number(digits);
            }
            ours = reader.take(QLatin1StringView(" Main")) && reader.atEnd();
        }
        break;
    case kNamingCount:
        break;
    }
    if (ours) {
        key.ours = true;
        key.number = number;
    }
    return key;
}

// The key of a port name of this kind (the maker's prefix taken out) and its
// device name (the port suffix taken out of the key), read as portKey accepts
// the name: each removed part occurs once, at a known place.
void portKeyText(TNaming kind, bool output, const QString& name, QString& key, QString& device)
{
    qsizetype prefix = 0;
    qsizetype suffix = 6; // " Port1"
    switch (kind) {
    case kMac:
        prefix = 7; // "VELKOR "
        break;
    case kMacTamrel: {
        // "VELKOR NEBLA-T QE( [0-9]+)? VELKOR "
        static const QLatin1StringView repeated(" VELKOR ");
        prefix = name.indexOf(repeated, 0, Qt::CaseSensitive) + repeated.size();
        break;
    }
    case kWDM: {
        // "Velkor " after the optional "12- "
        qsizetype const at = name.indexOf(QLatin1StringView("Velkor "), 0, Qt::CaseSensitive);
        key = name.first(at) + name.sliced(at + 7);
        device = key.chopped(2); // "-1"
        return;
    }
    case kWinLegacy: {
        // " IN" or " OUT" after "VELKOR USB"
        key = name.first(10) + name.sliced(output ? 14 : 13);
        device = key.chopped(2);
        return;
    }
    case kVNET:
    case kFW:
    case kNamingCount:
        break;
    }
    key = name.sliced(prefix);
    device = key.chopped(suffix);
}

// The three steps every comparison takes: names of this kind go first, then
// the lower device number; equal numbers by name or with no opinion.
int compareKeys(const TNamingKey& a, const TNamingKey& b, const QString& aName, const QString& bName,
                bool equalNumbersByName)
{
    if (!a.ours)
        return b.ours ? 1 : 0;
    if (!b.ours)
        return -1;
    if (a.number != b.number)
        return a.number - b.number;
    return equalNumbersByName ? QString::compare(aName, bName, Qt::CaseSensitive) : 0;
}

int compareNames(const QRegularExpression& pattern, const QRegularExpression& numberPattern, const QString& a,
                 const QString& b, bool equalNumbersByName)
{
    return compareKeys(namingKey(pattern, numberPattern, a), namingKey(pattern, numberPattern, b), a, b,
                       equalNumbersByName);
}

int namingComparePorts(TNaming kind, bool output, const QString& a, const QString& b)
{
    return compareKeys(portKey(kind, output, a), portKey(kind, output, b), a, b,
                       kNamingRows[kind].equalNumbersByName);
}

bool namingMatches(TNaming kind, const TPortList& inputs, const TPortList& outputs)
{
    const TCompiledNaming& c = naming(kind);
    if (!c.hasSets)
        return false;
    for (const TPortEntry& entry : inputs) {
        if (portKey(kind, false, entry.first).ours)
            return true;
    }
    for (const TPortEntry& entry : outputs) {
        if (portKey(kind, true, entry.first).ours)
            return true;
    }
    return false;
}

// Key to index of the ports of this kind; every device name met goes to devices.
QHash<QString, SINT32> portMap(TNaming kind, bool output, const TPortList& ports, QStringList& devices)
{
    QHash<QString, SINT32> map;
    for (SINT32 i = 0; i < ports.size(); ++i) {
        if (!portKey(kind, output, ports[i].first).ours)
            continue;
        QString key;
        QString device;
        portKeyText(kind, output, ports[i].first, key, device);
        map.insert(key, i);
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
    QHash<QString, SINT32> const inputMap = portMap(kind, false, inputs, devices);
    QHash<QString, SINT32> const outputMap = portMap(kind, true, outputs, devices);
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


// One strategy's part in an ordering: the naming whose keys it compares, or
// none when it has no opinion on any pair.
struct TOrderNaming {
    bool active = false;
    TNaming kind = kMac;
    bool output = false; // ports: which whole-name form
    bool sets = false;   // set names instead of port names
    bool equalNumbersByName = false;
};

std::optional<TNaming> namingOfStrategy(const CPortNameStrategy* strategy)
{
    if (strategy == &g_portNameStrategyMac)
        return kMac;
    if (strategy == &g_portNameStrategyMacTamrel)
        return kMacTamrel;
    if (strategy == &g_portNameStrategyWDM)
        return kWDM;
    if (strategy == &g_portNameStrategyWinLegacy)
        return kWinLegacy;
    if (strategy == &g_portNameStrategyVNET)
        return kVNET;
    if (strategy == &g_portNameStrategyFW)
        return kFW;
    return std::nullopt;
}

// The same order orderList gives with the library's own strategies, with each
// name matched once instead of once per comparison. Their chained answers
// form a strict weak order (each strategy ranks by ours, number, then name or
// not at all), so the neighbour swaps settle on the stable sorted order.
template <typename T, typename NameOf>
QList<T> orderListByKeys(const QList<T>& list, const QVarLengthArray<TOrderNaming, 8>& namings, NameOf nameOf)
{
    qsizetype const count = list.size();
    if (count < 3)
        return list;
    qsizetype const width = namings.size();
    std::vector<TNamingKey> keys(std::size_t(count * width));
    for (qsizetype i = 1; i < count; ++i) {
        for (qsizetype s = 0; s < width; ++s) {
            const TOrderNaming& order = namings[s];
            if (!order.active)
                continue;
            TNamingKey& key = keys[std::size_t(i * width + s)];
            if (order.sets) {
                const TCompiledNaming& c = naming(order.kind);
                key = namingKey(c.set, c.setNumber, nameOf(list[i]));
            } else {
                key = portKey(order.kind, order.output, nameOf(list[i]));
            }
        }
    }
    std::vector<qsizetype> order(std::size_t(count - 1));
    std::iota(order.begin(), order.end(), qsizetype(1));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        for (qsizetype s = 0; s < width; ++s) {
            const TOrderNaming& order = namings[s];
            if (!order.active)
                continue;
            int const answer = compareKeys(keys[std::size_t(a * width + s)], keys[std::size_t(b * width + s)],
                                           nameOf(list[a]), nameOf(list[b]), order.equalNumbersByName);
            if (answer != 0)
                return answer < 0;
        }
        return false;
    });
    QList<T> ordered;
    ordered.reserve(count);
    ordered.append(list[0]);
    for (qsizetype index : order)
        ordered.append(list[index]);
    return ordered;
}

// The namings of a list made only of the library's strategies; false when
// another strategy is in it (its answers are then asked pair by pair).
template <typename Select>
bool orderNamings(const TPortNameStrategyList& strategies, QVarLengthArray<TOrderNaming, 8>& namings, Select select)
{
    for (const CPortNameStrategy* strategy : strategies) {
        std::optional<TNaming> const kind = namingOfStrategy(strategy);
        if (!kind)
            return false;
        namings.append(select(*kind));
    }
    return true;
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
    QVarLengthArray<TOrderNaming, 8> namings;
    if (orderNamings(strategies, namings, [output](TNaming kind) {
            return TOrderNaming{true, kind, output, false, kNamingRows[kind].equalNumbersByName};
        })) {
        return orderListByKeys(ports, namings, [](const TPortEntry& entry) -> const QString& { return entry.first; });
    }
    return orderList(ports, strategies,
                     [output](const CPortNameStrategy& strategy, const TPortEntry& a, const TPortEntry& b) {
                         return output ? strategy.compareOutputs(a, b) : strategy.compareInputs(a, b);
                     });
}

QList<TPortSet> orderPortSets(const QList<TPortSet>& sets, const TPortNameStrategyList& strategies)
{
    QVarLengthArray<TOrderNaming, 8> namings;
    if (orderNamings(strategies, namings, [](TNaming kind) {
            return TOrderNaming{naming(kind).hasSets, kind, false, true, false};
        })) {
        return orderListByKeys(sets, namings, [](const TPortSet& set) -> const QString& { return set.name; });
    }
    return orderList(sets, strategies, [](const CPortNameStrategy& strategy, const TPortSet& a, const TPortSet& b) {
        return strategy.comparePortSets(a, b);
    });
}
