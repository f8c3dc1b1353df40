/*
 * Reads the transport's MIDI input and output records, turns them into lists of name and id, and
 * answers lookups by position, id or name. A refresh builds the raw lists first, then has the USB
 * and network strategies derive their own orderings and the port sets from them. The lookups only
 * read what the last refresh left, so a position is good only until the next one and only for the
 * list it came from. Display names are worked out on request and never stored in the lists.
 */
#include "console/MidiPortNameManager.h"

#include "IMemAPI.h"
#include "framework/transport/IMIDIPortAccessor_tollan.h"
#include "host/shell/TMIDIProxyInOut.h"

#include <QRegularExpression>

#include <cstdlib>

namespace {

constexpr char kPortNamesInputMarker[] = "<[Inp]>";
constexpr char kPortNamesOutputMarker[] = "<[Out]>";

// Copied field by field, so the result compares equal to an id parsed from the same GUID's text.
QUuid portNamesRecordId(const TMIDIPortRecord& record) {
    const Z_GUID& g = record.identity;
    return QUuid(g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                 g.Data4[5], g.Data4[6], g.Data4[7]);
}

// The records in the transport's order, markers removed, up to the first
// record whose name is empty.
TPortList portNamesFromRecords(const TMIDIPortList& records, const QString& marker) {
    TPortList list;
    for (SINT32 i = 0; i < records.count && records.ports; ++i) {
        const TMIDIPortRecord& record = records.ports[i];
        QString name;
        // A record with a null name leaves the text empty and so ends the list as well.
        if (record.name) name = QString::fromUtf16(reinterpret_cast<const char16_t*>(record.name));
        name.remove(marker, Qt::CaseSensitive);
        // Stopping rather than skipping keeps list position and record position in step. Of the
        // names A, a bare marker and B, only A is taken.
        if (name.isEmpty()) break;
        list.append(TPortEntry(name, portNamesRecordId(record)));
    }
    return list;
}

// Releases with free, so the names and the array must come from malloc. The reset to null and 0
// lets a second call find nothing to release.
void portNamesFreeRecords(TMIDIPortList& records) {
    if (records.ports) {
        for (SINT32 i = 0; i < records.count; ++i)
            std::free(records.ports[i].name);
        std::free(records.ports);
    }
    records.ports = nullptr;
    records.count = 0;
}

QStringList portNamesOf(const TPortList& list) {
    QStringList names;
    names.reserve(list.size());
    for (const TPortEntry& entry : list)
        names.append(entry.first);
    return names;
}

// An index outside the list is a caller's fault: it reads as no port.
QUuid portNamesIdAt(const TPortList& list, int index) {
    return index >= 0 && index < list.size() ? list.at(index).second : QUuid();
}

// The first entry with the id wins; -1 when there is none. In a refreshed raw list the null id is
// found at 0, the "Not Assigned" entry.
int portNamesIndexOf(const TPortList& list, const QUuid& id) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).second == id) return int(i);
    return -1;
}

// The maker's word, the device name, the maker's word again and the device
// name again with the port: how some hosts list the instrument's ports.
const QRegularExpression& portNamesRepeatedDevice() {
    static const QRegularExpression re(
        QStringLiteral("^([0-9]+- )?V[Ee][Ll][Kk][Oo][Rr] (.+) ([0-9]+- )?V[Ee][Ll][Kk][Oo][Rr] (.+)$"));
    return re;
}

const QRegularExpression& portNamesMakerWord() {
    static const QRegularExpression re(QStringLiteral("^([0-9]+- )?V[Ee][Ll][Kk][Oo][Rr] (.+)$"));
    return re;
}

// The legacy Windows USB driver's names: they keep the maker's word.
const QRegularExpression& portNamesLegacyUsb() {
    static const QRegularExpression re(QStringLiteral("^VELKOR USB ((IN)|(OUT)) [0-9]+-[1-4]$"));
    return re;
}

// Accepts exactly the 8-4-4-4-12 form: 36 characters, hyphens at 8, 13, 18 and 23, hex digits of
// either case elsewhere.
bool portNamesIsIdText(QStringView core) {
    if (core.size() != 36) return false;
    for (qsizetype i = 0; i < core.size(); ++i) {
        const QChar c = core.at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-')) return false;
        } else if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                     (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return false;
        }
    }
    return true;
}

} // namespace

CMidiPortNameManager::CMidiPortNameManager(IMemAPI* owner)
    : m_owner(owner), m_usbStrategies(usbPortNameStrategies()), m_networkStrategies(networkPortNameStrategies()) {}

CMidiPortNameManager::~CMidiPortNameManager() {
    releaseRecords();
}

QString CMidiPortNameManager::notAssignedName() {
    return QStringLiteral("Not Assigned");
}

QUuid CMidiPortNameManager::portIdFromText(const QString& text) {
    QStringView core(text);
    // Braces come off only as a pair around 36 characters; text with a single brace fails the
    // check below and gives the null id.
    if (core.size() == 38 && core.front() == QLatin1Char('{') && core.back() == QLatin1Char('}'))
        core = core.mid(1, 36);
    // QUuid itself reads past neither end but accepts trailing text: be exact.
    if (!portNamesIsIdText(core)) return QUuid();
    return QUuid::fromString(core);
}

IMIDIPortAccessor_tollan* CMidiPortNameManager::portAccessor() const {
    if (!m_owner) return nullptr;
    // The shell's proxy is both a proxy and a port accessor.
    return dynamic_cast<IMIDIPortAccessor_tollan*>(m_owner->MAPI_ioProxy(0));
}

void CMidiPortNameManager::releaseRecords() {
    portNamesFreeRecords(m_inputRecords);
    portNamesFreeRecords(m_outputRecords);
}

void CMidiPortNameManager::refreshPortLists() {
    IMIDIPortAccessor_tollan* accessor = portAccessor();
    // Leaves before anything is cleared, so the lists of the previous refresh stay in use.
    if (!accessor) return;

    m_rawInputs.clear();
    m_rawOutputs.clear();
    m_portSets.clear();
    // The old records go before the transport is handed the same two structures to fill, or their
    // memory would be lost.
    releaseRecords();

    TMIDITransport::MIDIPorts(accessor, false, &m_inputRecords);
    TMIDITransport::MIDIPorts(accessor, true, &m_outputRecords);

    m_rawInputs = portNamesFromRecords(m_inputRecords, QString::fromLatin1(kPortNamesInputMarker));
    m_rawOutputs = portNamesFromRecords(m_outputRecords, QString::fromLatin1(kPortNamesOutputMarker));
    // Put in front once the records are converted, so record i sits at position i + 1 and 0 means
    // no port. The strategies below receive the lists with this entry in place.
    const TPortEntry notAssigned(notAssignedName(), QUuid());
    m_rawInputs.prepend(notAssigned);
    m_rawOutputs.prepend(notAssigned);

    m_usbInputs = orderPorts(m_rawInputs, m_usbStrategies, false);
    m_usbOutputs = orderPorts(m_rawOutputs, m_usbStrategies, true);
    m_networkInputs = orderPorts(m_rawInputs, m_networkStrategies, false);
    m_networkOutputs = orderPorts(m_rawOutputs, m_networkStrategies, true);

    // Sets found by several strategies all stay.
    QList<TPortSet> sets;
    for (const CPortNameStrategy* strategy : std::as_const(m_usbStrategies)) {
        if (strategy->matches(m_rawInputs, m_rawOutputs)) sets.append(strategy->portSets(m_rawInputs, m_rawOutputs));
    }
    // The zeros are the position of "Not Assigned" in the raw lists, so this set selects no port.
    // It goes in before the ordering, which settles its final place.
    TPortSet none;
    none.name = notAssignedName();
    none.editorInput = 0;
    none.midiOutput = 0;
    none.editorOutput = 0;
    sets.prepend(none);
    m_portSets = orderPortSets(sets, m_usbStrategies);
}

QStringList CMidiPortNameManager::getPortSetNames() const {
    QStringList names;
    names.reserve(m_portSets.size());
    for (const TPortSet& set : m_portSets)
        names.append(set.name);
    return names;
}

// Order and count match getPortNames, so a chosen row can go straight to portIdAt. The shortened
// text itself should not go to findPortId, which compares raw names.
QStringList CMidiPortNameManager::getDisplayPortNames(bool output) const {
    QStringList names = getPortNames(output);
    for (QString& name : names)
        name = displayName(name);
    return names;
}

QStringList CMidiPortNameManager::getPortNames(bool output) const {
    return portNamesOf(rawList(output));
}

// Rows here belong to usbPortIdAt; the same row may be another port in the raw list.
QStringList CMidiPortNameManager::getDisplayUsbPortNames(bool output) const {
    QStringList names = getUsbPortNames(output);
    for (QString& name : names)
        name = displayName(name);
    return names;
}

QStringList CMidiPortNameManager::getUsbPortNames(bool output) const {
    return portNamesOf(usbList(output));
}

QStringList CMidiPortNameManager::getDisplayNetworkPortNames(bool output) const {
    QStringList names = getNetworkPortNames(output);
    for (QString& name : names)
        name = displayName(name);
    return names;
}

QStringList CMidiPortNameManager::getNetworkPortNames(bool output) const {
    return portNamesOf(networkList(output));
}

// -1 means there is no such set, as distinct from 0, which is the "Not Assigned" position.
int CMidiPortNameManager::getPortSetEditorInput(int set) const {
    return set >= 0 && set < m_portSets.size() ? m_portSets.at(set).editorInput : -1;
}

int CMidiPortNameManager::getPortSetMidiOutput(int set) const {
    return set >= 0 && set < m_portSets.size() ? m_portSets.at(set).midiOutput : -1;
}

int CMidiPortNameManager::getPortSetEditorOutput(int set) const {
    return set >= 0 && set < m_portSets.size() ? m_portSets.at(set).editorOutput : -1;
}

QString CMidiPortNameManager::displayName(const QString& name) const {
    QString result = name;
    const QRegularExpressionMatch repeated = portNamesRepeatedDevice().match(result);
    // Collapses only when the second device name begins with the first. Maker's word, "Keys",
    // maker's word, "Keys 1" becomes "Keys 1"; with "Pads 1" at the end the name is left for the
    // next step.
    if (repeated.hasMatch() && repeated.captured(1) == repeated.captured(3) &&
        repeated.captured(4).startsWith(repeated.captured(2), Qt::CaseSensitive)) {
        result = repeated.captured(1) + repeated.captured(4);
    }
    // Tests the result of the step above. A leading number survives the removal: "2- ", maker's
    // word, "Keys" reads "2- Keys".
    if (!portNamesLegacyUsb().match(result).hasMatch()) {
        const QRegularExpressionMatch maker = portNamesMakerWord().match(result);
        if (maker.hasMatch()) result = maker.captured(1) + maker.captured(2);
    }
    return result;
}

// The id has priority, so a renamed port is still found; the exact raw name serves when the id is
// no longer listed. A null id matches "Not Assigned" in a refreshed list and returns at once,
// without trying the name.
QUuid CMidiPortNameManager::findPortId(const QUuid& id, const QString& name, bool output) const {
    const TPortList& list = rawList(output);
    if (portNamesIndexOf(list, id) >= 0) return id;
    for (const TPortEntry& entry : list) {
        if (entry.first == name) return entry.second;
    }
    return QUuid();
}

// A null id comes back both for position 0 of a refreshed list and for a position outside it.
QUuid CMidiPortNameManager::portIdAt(int index, bool output) const {
    return portNamesIdAt(rawList(output), index);
}

QUuid CMidiPortNameManager::usbPortIdAt(int index, bool output) const {
    return portNamesIdAt(usbList(output), index);
}

QUuid CMidiPortNameManager::networkPortIdAt(int index, bool output) const {
    return portNamesIdAt(networkList(output), index);
}

int CMidiPortNameManager::indexOfPort(const QUuid& id, bool output) const {
    return portNamesIndexOf(rawList(output), id);
}

// Gives a position in the USB ordering, which need not equal the one indexOfPort gives for the
// same id.
int CMidiPortNameManager::indexOfUsbPort(const QUuid& id, bool output) const {
    return portNamesIndexOf(usbList(output), id);
}

int CMidiPortNameManager::indexOfNetworkPort(const QUuid& id, bool output) const {
    return portNamesIndexOf(networkList(output), id);
}
