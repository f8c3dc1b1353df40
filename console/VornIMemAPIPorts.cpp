// The MIDI ports of the editor from its preferences: stored ports are opened
// (and found again by name when their ids changed), free instrument ports are
// chosen for a new document, and the editors of one process keep off each
// other's ports through one process-wide registry.
//
// Lock order: the object's API mutex, then the registry lock; never the other
// way round, so editors on different threads cannot wait for each other.
#include "console/VornIMemAPI.h"

#include "IPrefsQuery.h"
#include "console/AsyncManager.h"
#include "console/MidiPortNameManager.h"
#include "console/MidiReceive.h"
#include "console/VornQObject.h"
#include "console/VornSyncEntry.h"
#include "framework/memapi/ApiMutexScope.h"
#include "framework/transport/IMIDIPortAccessor_tollan.h"
#include "host/shell/TMIDIProxyInOut.h"

#include <QList>
#include <QPair>
#include <mutex>
#include <QRegularExpression>
#include <QVariant>

namespace {

// Preference numbers.
constexpr int kPortPrefDeviceNumber = 0;
constexpr int kPortPrefMidiInput = 8;
constexpr int kPortPrefMidiOutput = 9;
constexpr int kPortPrefMidiInputName = 11;
constexpr int kPortPrefMidiOutputName = 12;
constexpr int kPortPrefSysExPath = 521;
constexpr int kPortPrefEditorInput = 522;
constexpr int kPortPrefEditorOutput = 523;
constexpr int kPortPrefEditorInputName = 524;
constexpr int kPortPrefEditorOutputName = 525;
constexpr int kPortPrefPortSetName = 526;
constexpr int kPortPrefNetworkDevice = 527;
constexpr int kPortPrefNetworkPort = 528;
constexpr int kPortPrefNetworkPortName = 529;
constexpr int kPortPrefNetworkMidiOutput = 533;
constexpr int kPortPrefNetworkMidiOutputName = 535;
constexpr int kPortPrefNetworkReserved = 536;

// Only the network value is ever tested for, in portOnNetworkPath; every other stored number, and
// a preference that is not set, takes the USB branches.
constexpr int kPortSysExPathUsb = 0;
constexpr int kPortSysExPathNetwork = 2;

constexpr unsigned int kPortAllDirty = 0xFFFFFFFFu;
constexpr short kPortSystemBlock = 1;
constexpr short kPortDeviceNumberParam = 24;
constexpr short kPortEditFlagBlock = 215;
constexpr short kPortEditorStateBlock = 216;
constexpr short kPortOnlineParam = 3;
constexpr short kPortEditAllParam = 1;

// isUserPrefsPort compares names with this text exactly, so it has to match what the port accessor
// returns for an unknown port, character by character.
const char kPortUnknownName[] = "<unknown port name>";
const char kPortNotAssigned[] = "Not Assigned";

using TNetworkPort = QPair<UINT64, UINT32>;

// Shared by every editor of the process; taken only under an editor's API mutex.
// A standard recursive mutex, so the thread checker sees what it guards.
struct TPortRegistry {
    // Recursive because MAPI_portPrefsAutoSettting holds it while the USB and VNET set-ups it
    // calls lock it again on the same thread.
    std::recursive_mutex mutex;
    // A list with repeats, not a set: each holder appends its own entry and removes one entry when
    // it lets go. With two editors on the same input the id stands here twice, and it stays in use
    // after the first of them closes.
    QList<QUuid> inUse;
    // Ids that an automatic set-up has written to the preferences but that no editor has opened
    // yet. portChange takes an entry out once the port is opened.
    QList<QUuid> givenAway;
    // Device and port number count together, so another port of the same device is a different
    // entry.
    QList<TNetworkPort> networkInUse;
    QList<TNetworkPort> networkGivenAway;

    // Does not tell whose entry it finds: a port that the asking editor holds itself, or was just
    // given, counts as taken too.
    bool isTaken(const QUuid& id) const { return inUse.contains(id) || givenAway.contains(id); }
    bool isTaken(const TNetworkPort& port) const {
        return networkInUse.contains(port) || networkGivenAway.contains(port);
    }
    bool isEmpty() const {
        return inUse.isEmpty() && givenAway.isEmpty() && networkInUse.isEmpty() && networkGivenAway.isEmpty();
    }
};

TPortRegistry& portRegistry() {
    // Built on the first call, and the language makes that first construction safe between
    // threads, so no editor has to set the registry up.
    static TPortRegistry registry;
    return registry;
}

// The registry lock; the API lock it is given must already be held.
class TPortRegistryLock {
public:
    // The parameter is not used at run time. It makes the compiler demand an API mutex scope from
    // the caller, which keeps the lock order; it cannot check that the scope belongs to the right
    // object.
    explicit TPortRegistryLock(const ApiMutexScope&) { portRegistry().mutex.lock(); }
    ~TPortRegistryLock() { portRegistry().mutex.unlock(); }
    // A copy would unlock a second time for a single lock.
    TPortRegistryLock(const TPortRegistryLock&) = delete;
    TPortRegistryLock& operator=(const TPortRegistryLock&) = delete;
};

const QRegularExpression& portUnavailablePattern() {
    // The blank after the exclamation mark is required: "! Port 1" matches, "!Port 1" does not.
    static const QRegularExpression pattern(QStringLiteral("^! .*"));
    return pattern;
}

const QRegularExpression& portNetworkMidiPattern() {
    // After the fixed name comes either nothing or a blank and a number, or else " Main" with an
    // optional number in brackets before it. So endings such as " 2", " Main" and "(2) Main"
    // match, while " 2 Main" and "(2)" alone do not.
    static const QRegularExpression pattern(
        QStringLiteral("^NEBLA-TOLLAN(( [0-9]+)?|(\\([0-9]+\\))? Main)$"));
    return pattern;
}

bool portMatches(const QRegularExpression& pattern, const QString& text) {
    return pattern.match(text).hasMatch();
}

QUuid portPrefId(IPrefsQuery* prefs, int key) {
    return CMidiPortNameManager::portIdFromText(prefs->value(key).toString());
}

QString portPrefText(IPrefsQuery* prefs, int key) {
    return prefs->value(key).toString();
}

bool portOnNetworkPath(IPrefsQuery* prefs) {
    return prefs->value(kPortPrefSysExPath).toInt() == kPortSysExPathNetwork;
}

// Stored as text, the form portPrefId reads back.
void portWriteId(IPrefsQuery* prefs, int key, const QUuid& id) {
    prefs->setValue(key, id.toString());
}

} // namespace

// ---- the published operations -------------------------------------------------------------------

Vorn_SyncEntry::EditorPorts VornIMemAPI_tollan::editorPorts() {
    using Vorn_SyncEntry::EditorPorts;
    // An open connection decides at once; the preferences are only asked to tell a port that was
    // chosen but is gone from one that was never chosen.
    if (MAPI_isEditorPortConnection()) return EditorPorts::Connected;
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs) return EditorPorts::NotChosen;
    if (portOnNetworkPath(prefs))
        return prefs->value(kPortPrefNetworkDevice).toULongLong() != 0 ? EditorPorts::Missing
                                                                         : EditorPorts::NotChosen;
    // A port chosen in Setup keeps its id in the preferences while it is gone.
    const int keys[2] = {kPortPrefEditorInput, kPortPrefEditorOutput};
    // Direction 0 is the input and 1 the output. One stored port that is not open is enough for
    // Missing: with the input open and only the output gone, the second pass returns it. A
    // direction with no stored id is passed over.
    for (int direction = 0; direction < 2; ++direction) {
        const bool open = m_editorProxy && !m_editorProxy->currentPort(direction).isNull();
        if (!open && !portPrefId(prefs, keys[direction]).isNull()) return EditorPorts::Missing;
    }
    return EditorPorts::NotChosen;
}

void VornIMemAPI_tollan::setMidiSystemMissing(const QString& words) {
    // Repeated reports of the same state stop here, so the companion only hears of real changes.
    if (words == m_midiSystemWords) return;
    m_midiSystemWords = words;
    if (VornQObject_tollan* c = companion()) c->connectionInputsChanged(false);
}

bool VornIMemAPI_tollan::midiSystemMissing(QString* words) const {
    // The words are optional for the caller. Empty words are the sign that the MIDI system is
    // there, so setMidiSystemMissing with an empty string clears the state.
    if (words) *words = m_midiSystemWords;
    return !m_midiSystemWords.isEmpty();
}

Transfer::ConnectionState VornIMemAPI_tollan::connectionState() {
    // Parts whose source does not exist, be it the preferences, the companion or the receiver,
    // keep the values a fresh ConnectionState starts with.
    Transfer::ConnectionState state;
    state.midiSystemMissing = midiSystemMissing(&state.midiSystemWords);
    state.ports = editorPorts();
    state.online = MAPI_getIndParam(kPortEditorStateBlock, kPortOnlineParam, 0, false, nullptr);
    // Only the low four bits are kept, so the result lies between 0 and 15; a stored 17 would give
    // 1.
    if (IPrefsQuery* prefs = MAPI_prefs()) state.editorDevice = prefs->value(kPortPrefDeviceNumber).toInt() & 0x0F;
    if (VornQObject_tollan* c = companion()) {
        state.answered = c->answeredSincePortsChanged();
        state.looking = c->stillLooking();
        state.leftOnline = c->leftOnlineSinceFound();
    }
    if (m_midiReceive) {
        state.otherDevice = m_midiReceive->otherDeviceSinceOwn();
        const CMidiReceive::IdentityHeard identity = m_midiReceive->identitySinceOwn();
        state.identityAnswered = identity.heard;
        state.identityDevice = identity.device;
        state.identityOurs = identity.ours;
    }
    return state;
}

Transfer::Ending VornIMemAPI_tollan::connectionEnding() {
    return Transfer::connectionEnding(connectionState());
}

void VornIMemAPI_tollan::currentNetworkPort(UINT64& device, UINT32& port) const {
    // Both values are read under one lock, so they come from the same asyncChange call. Device 0
    // means that no network port is registered.
    ApiMutexScope lock(m_apiMutex.get());
    device = m_networkDevice;
    port = m_networkPort;
}

HRESULT VornIMemAPI_tollan::MAPI_setPortsFromPreferences() {
    // Opens the stored ports even when the registry lists them as taken.
    return MAPI_setPortsFromPreferences(false);
}

HRESULT VornIMemAPI_tollan::MAPI_setPortsFromPreferences(bool excludeTaken) {
    ApiMutexScope lock(m_apiMutex.get());
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs) return E_FAIL;
    // Another device number: what the instrument answered to the old one counts no more.
    int const device = prefs->value(kPortPrefDeviceNumber).toInt();
    // Must be compared before m_linkDevice is overwritten. With 0 remembered and 3 stored this is
    // true once; the next call finds 3 on both sides and leaves the counted answers alone.
    bool const otherDevice = device != m_linkDevice;
    m_linkDevice = device;
    // Each of the two steps tells the companion about its ports through portChange, so a changed
    // device number is reported after the new ports are in place.
    setMIDIPortsFromPref(excludeTaken);
    setEditorPortsFromPref(excludeTaken);
    if (otherDevice)
        if (VornQObject_tollan* c = companion()) c->connectionInputsChanged(true);
    // The model's device number follows the preference.
    MAPI_setIndParam(kPortSystemBlock, kPortDeviceNumberParam, 0,
                     int(prefs->value(kPortPrefDeviceNumber).toUInt()), kPortAllDirty,
                     IMemAPI::EPostAction_Default);
    // Says that the preferences were read, not that the ports are open: the results of the two
    // opening steps are not passed on.
    return S_OK;
}

// Returns 1 when new ports were written to the preferences and 0 when the stored ones stay or
// nothing free was found. Nothing is left open here; the chosen ports are opened by a later
// MAPI_setPortsFromPreferences.
int VornIMemAPI_tollan::MAPI_portPrefsAutoSettting() {
    ApiMutexScope lock(m_apiMutex.get());
    // Comes first because the set-ups below pick ports by their index in these lists.
    if (m_portNameManager) m_portNameManager->refreshPortLists();
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs) return 0;

    // Held from the first look at the registry until the choice is entered there. Released in
    // between, two editors could pick the same free port.
    TPortRegistryLock const registryLock(lock);
    // Stored ports are only considered while no editor of the process holds or was given a port.
    // For a second editor the registry is no longer empty, so it goes straight to the search for
    // free ports.
    if (portRegistry().isEmpty() && portPrefsAlreadySet()) {
        VornQObject_tollan* c = companion();
        // The stored ports give way only if all of this holds: there is a companion, its document
        // is new, the edit parameter is 0 and the stored editor ports cannot be found.
        bool const keep = !c || !c->isNewDocument() ||
                          MAPI_getIndParam(kPortEditFlagBlock, kPortEditAllParam, 0, false, nullptr) != 0 ||
                          isUserPrefsPort();
        if (keep) return 0;
    }
    // The network goes first: if it has a free port, the USB sets are not looked at.
    if (portPrefsAutoSettting_VNET()) return 1;
    return portPrefsAutoSettting_USB() ? 1 : 0;
}

void VornIMemAPI_tollan::MAPI_initializeOutputSelect() {
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs) return;
    if (portOnNetworkPath(prefs)) setOutputSelectVNETAll();
    if (VornQObject_tollan* c = companion()) c->initialAllCompareData();
}

void VornIMemAPI_tollan::MAPI_releaseMidiPort() {
    // Under the API mutex too: the registry lock is never taken outside it.
    ApiMutexScope lock(m_apiMutex.get());
    TPortRegistryLock const registryLock(lock);
    TPortRegistry& registry = portRegistry();
    // One entry goes for each of the editor's port slots, so another editor's entry for the same
    // port stays. Null slots have no entry and change nothing.
    for (const QUuid& id : m_portIds)
        registry.inUse.removeOne(id);
    // With device 0 there is nothing to remove, because asyncChange does not enter that device.
    registry.networkInUse.removeOne(TNetworkPort(m_networkDevice, m_networkPort));
}

// ---- opening the stored ports -------------------------------------------------------------------

HRESULT VornIMemAPI_tollan::setMIDIPortsFromPref(bool excludeTaken) {
    ApiMutexScope lock(m_apiMutex.get());
    TMIDIProxyInOut* proxy = MAPI_ioProxy(0);
    IPrefsQuery* prefs = MAPI_prefs();
    if (!proxy || !prefs) return E_FAIL;

    // Index 0 is the input and 1 the output, the order that setPorts and portChange are given as
    // well.
    QUuid ids[2] = {prefs->portPreference(false), prefs->portPreference(true)};
    // Without a name manager every search gives a null id, and the stored ids are then used as
    // they are.
    auto findPort = [this](const QUuid& id, const QString& name, bool output) {
        return m_portNameManager ? m_portNameManager->findPortId(id, name, output) : QUuid();
    };

    // The input is never excluded: channel messages may come from a shared port.
    QUuid found = findPort(ids[0], portPrefText(prefs, kPortPrefMidiInputName), false);
    // A search without result leaves the stored id in place, so a port that is unplugged for now
    // is still remembered. Only a different id is written back.
    if (!found.isNull() && found != ids[0]) {
        ids[0] = found;
        portWriteId(prefs, kPortPrefMidiInput, found);
    }

    bool const network = portOnNetworkPath(prefs);
    found = findPort(ids[1],
                     portPrefText(prefs, network ? kPortPrefNetworkMidiOutputName : kPortPrefMidiOutputName),
                     true);
    if (!found.isNull()) {
        // A taken output becomes null. It then differs from the stored id, so the null is also
        // written to the preferences and no output is opened. An output that was not found skips
        // this test and keeps its stored id.
        if (excludeTaken) {
            TPortRegistryLock const registryLock(lock);
            if (portRegistry().isTaken(found)) found = QUuid();
        }
        if (found != ids[1]) {
            ids[1] = found;
            portWriteId(prefs, network ? kPortPrefNetworkMidiOutput : kPortPrefMidiOutput, found);
        }
    }

    int const result = proxy->setPorts(ids, 0);
    // Registers the ids whatever setPorts returned, so the registry follows the preferences and
    // not the success of opening.
    portChange(ids, 0);
    return result;
}

HRESULT VornIMemAPI_tollan::setEditorPortsFromPref(bool excludeTaken) {
    ApiMutexScope lock(m_apiMutex.get());
    TMIDIProxyInOut* proxy = MAPI_ioProxy(1);
    IPrefsQuery* prefs = MAPI_prefs();
    if (!proxy || !prefs) return E_FAIL;

    // The editor talks over either USB or the network, and each branch ends the other: this one
    // closes the network port and registers device 0, the network branch sets both editor ports of
    // the proxy to null.
    if (!portOnNetworkPath(prefs)) {
        QUuid ids[2] = {portPrefId(prefs, kPortPrefEditorInput), portPrefId(prefs, kPortPrefEditorOutput)};
        static constexpr int kIdKeys[2] = {kPortPrefEditorInput, kPortPrefEditorOutput};
        static constexpr int kNameKeys[2] = {kPortPrefEditorInputName, kPortPrefEditorOutputName};
        // Input and output are searched and tested separately, so one can be dropped as taken
        // while the other stays. Without a name manager the loop does not run and the stored ids
        // are used.
        for (int i = 0; i < 2 && m_portNameManager; ++i) {
            QUuid found = m_portNameManager->findPortId(ids[i], portPrefText(prefs, kNameKeys[i]), i == 1);
            if (found.isNull()) continue;
            if (excludeTaken) {
                TPortRegistryLock const registryLock(lock);
                if (portRegistry().isTaken(found)) found = QUuid();
            }
            if (found != ids[i]) {
                ids[i] = found;
                portWriteId(prefs, kIdKeys[i], found);
            }
        }
        proxy->setPorts(ids, 1);
        portChange(ids, 1);
        if (m_asyncManager) m_asyncManager->closePort();
        // Takes the former network port out of the registry, which makes it free for other
        // editors.
        asyncChange(0, 0);
        return S_OK;
    }

    HRESULT result = S_OK;
    UINT64 device = prefs->value(kPortPrefNetworkDevice).toULongLong();
    UINT32 port = prefs->value(kPortPrefNetworkPort).toUInt();
    QString const name = portPrefText(prefs, kPortPrefNetworkPortName);
    bool taken = false;
    if (excludeTaken) {
        TPortRegistryLock const registryLock(lock);
        taken = portRegistry().isTaken(TNetworkPort(device, port));
    }
    // The device and port are cleared in the preferences too, so the next opening does not try
    // this port again. The result stays S_OK.
    if (taken) {
        device = 0;
        port = 0;
        prefs->setValue(kPortPrefNetworkDevice, QVariant::fromValue<qulonglong>(0));
        prefs->setValue(kPortPrefNetworkPort, QVariant::fromValue<uint>(0));
        asyncChange(0, 0);
    } else {
        QStringList list;
        bool opened = false;
        if (m_asyncManager) {
            // Read before opening, because the same list serves the search by name below and the
            // update of the stored name at the end.
            list = m_asyncManager->refreshPortList();
            opened = m_asyncManager->openPort(device, port) != 0;
            if (!opened) {
                // Second try, by name, for a port whose numbers have changed. If the name stands
                // at index 2, getPortFromIndex puts that entry's numbers into device and port, and
                // these are what gets registered afterwards.
                int const index = list.indexOf(name);
                if (index >= 0 && m_asyncManager->getPortFromIndex(index, device, port))
                    opened = m_asyncManager->openPort(device, port) != 0;
            }
        }
        if (!opened) result = E_FAIL;
        // Registered even when it could not be opened: the preference still names it.
        asyncChange(device, port);
        int const index = m_asyncManager ? m_asyncManager->getPortIndex(device, port) : -1;
        // The index is checked against the list because it comes from a separate call; without a
        // manager it is -1 and the stored name stays.
        if (index >= 0 && index < list.size()) prefs->setValue(kPortPrefNetworkPortName, list.at(index));
    }

    // Null ids close the editor ports of the proxy, and portChange removes their registry entries,
    // so the USB ports become free for others.
    const QUuid none[2] = {QUuid(), QUuid()};
    proxy->setPorts(none, 1);
    portChange(none, 1);
    return result;
}

// ---- the registry ------------------------------------------------------------------------------

void VornIMemAPI_tollan::portChange(const QUuid ids[2], int proxy) {
    if (proxy < 0 || proxy > 1) return;
    // The inner block ends both locks taken here before the companion is called. A caller such as
    // setMIDIPortsFromPref still holds its own API lock at that point.
    bool changed = false;
    {
        ApiMutexScope lock(m_apiMutex.get());
        TPortRegistryLock const registryLock(lock);
        TPortRegistry& registry = portRegistry();
        for (int i = 0; i < 2; ++i) {
            // Four slots: proxy 0 has its input and output in 0 and 1, proxy 1 in 2 and 3. The
            // output of proxy 1 is 1 * 2 + 1 = 3.
            QUuid& mine = m_portIds[std::size_t(proxy * 2 + i)];
            // Compared before the slot is overwritten below, and kept true once either direction
            // differs.
            changed = changed || mine != ids[i];
            // Old entry out, then new entry in: opening the same port again leaves exactly as many
            // entries as before. Null ids are not entered, or every unassigned port would look
            // taken.
            registry.inUse.removeOne(mine);
            if (!ids[i].isNull()) registry.inUse.append(ids[i]);
            mine = ids[i];
            // The port is now held by an editor, so its reservation from the automatic set-up
            // ends.
            registry.givenAway.removeOne(ids[i]);
        }
    }
    // The same ports opened again (one that came back) may now be there or not;
    // other ports count the instrument's answers from now.
    if (VornQObject_tollan* c = companion()) c->connectionInputsChanged(changed);
}

void VornIMemAPI_tollan::asyncChange(UINT64 device, UINT32 port) {
    ApiMutexScope lock(m_apiMutex.get());
    TPortRegistryLock const registryLock(lock);
    TPortRegistry& registry = portRegistry();
    // Uses the old members, so it has to run before they are overwritten below.
    registry.networkInUse.removeOne(TNetworkPort(m_networkDevice, m_networkPort));
    if (device != 0) registry.networkInUse.append(TNetworkPort(device, port));
    m_networkDevice = device;
    m_networkPort = port;
    registry.networkGivenAway.removeOne(TNetworkPort(device, port));
}

// ---- the automatic set-up -----------------------------------------------------------------------

bool VornIMemAPI_tollan::portPrefsAlreadySet() const {
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs) return false;
    if (portOnNetworkPath(prefs))
        return !portPrefId(prefs, kPortPrefNetworkMidiOutput).isNull() ||
               prefs->value(kPortPrefNetworkDevice).toULongLong() != 0;
    // One stored id out of the three is enough. The MIDI input is not asked, so a preference with
    // only that one set counts as not set up.
    return !prefs->portPreference(true).isNull() || !portPrefId(prefs, kPortPrefEditorInput).isNull() ||
           !portPrefId(prefs, kPortPrefEditorOutput).isNull();
}

bool VornIMemAPI_tollan::isUserPrefsPort() const {
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs) return false;
    // Gives null both when there is no proxy and when the proxy does not offer this interface.
    auto* accessor = dynamic_cast<IMIDIPortAccessor_tollan*>(MAPI_ioProxy(0));
    if (!accessor) return false;

    if (portOnNetworkPath(prefs)) {
        // A probe: the port is closed again at once.
        if (!m_asyncManager) return false;
        if (!m_asyncManager->openPort(prefs->value(kPortPrefNetworkDevice).toULongLong(),
                                      prefs->value(kPortPrefNetworkPort).toUInt()))
            return false;
        m_asyncManager->closePort();
        return true;
    }

    QString const unknown = QString::fromLatin1(kPortUnknownName);
    // A port counts as present if either its id is known or its stored name is in the current
    // list, which covers a port whose id has changed. Input and output must both pass; the plain
    // MIDI output is not tested.
    if (accessor->portName(portPrefId(prefs, kPortPrefEditorInput)) == unknown &&
        findPortGUID(portPrefText(prefs, kPortPrefEditorInputName), false).isNull())
        return false;
    if (accessor->portName(portPrefId(prefs, kPortPrefEditorOutput)) != unknown) return true;
    return !findPortGUID(portPrefText(prefs, kPortPrefEditorOutputName), true).isNull();
}

QUuid VornIMemAPI_tollan::findPortGUID(const QString& name, bool output) const {
    if (!m_portNameManager) return QUuid();
    // The name must match in full, and the first of several equal names wins. The index is only
    // valid for the list of the same direction.
    int const index = int(m_portNameManager->getDisplayPortNames(output).indexOf(name));
    return index < 0 ? QUuid() : m_portNameManager->portIdAt(index, output);
}

bool VornIMemAPI_tollan::portPrefsAutoSettting_USB() {
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs || !m_portNameManager) return false;
    ApiMutexScope lock(m_apiMutex.get());
    TPortRegistryLock const registryLock(lock);
    TPortRegistry& registry = portRegistry();

    // The getters below take an index into this list and return indexes into the two port lists,
    // so all three must come from the same refresh.
    QStringList const sets = m_portNameManager->getPortSetNames();
    QStringList const inputs = m_portNameManager->getDisplayPortNames(false);
    QStringList const outputs = m_portNameManager->getDisplayPortNames(true);
    struct TPick {
        QString name;
        QUuid id;
    };
    auto pick = [this](const QStringList& names, int index, bool output) {
        // A set without a port for this role, or with an index outside the list, gives an empty
        // name and a null id.
        if (index < 0 || index >= names.size()) return TPick{};
        return TPick{names.at(index), m_portNameManager->portIdAt(index, output)};
    };

    for (int i = 0; i < sets.size(); ++i) {
        const QString& set = sets.at(i);
        if (set == QLatin1String(kPortNotAssigned) || portMatches(portUnavailablePattern(), set)) continue;
        TPick const midiOutput = pick(outputs, m_portNameManager->getPortSetMidiOutput(i), true);
        TPick const editorInput = pick(inputs, m_portNameManager->getPortSetEditorInput(i), false);
        TPick const editorOutput = pick(outputs, m_portNameManager->getPortSetEditorOutput(i), true);
        auto taken = [](const QList<QUuid>& list, const TPick& a, const TPick& b, const TPick& c) {
            return list.contains(a.id) || list.contains(b.id) || list.contains(c.id);
        };
        // One taken port rules out the whole set: if only its editor input is in use elsewhere,
        // its two outputs are not used either.
        if (taken(registry.inUse, midiOutput, editorInput, editorOutput) ||
            taken(registry.givenAway, midiOutput, editorInput, editorOutput))
            continue;

        // Path, ids and names are written together, so the next opening takes the USB branch with
        // ports of one set. The MIDI input preference is left as it was.
        prefs->setValue(kPortPrefSysExPath, kPortSysExPathUsb);
        portWriteId(prefs, kPortPrefMidiOutput, midiOutput.id);
        prefs->setValue(kPortPrefMidiOutputName, midiOutput.name);
        portWriteId(prefs, kPortPrefEditorInput, editorInput.id);
        prefs->setValue(kPortPrefEditorInputName, editorInput.name);
        portWriteId(prefs, kPortPrefEditorOutput, editorOutput.id);
        prefs->setValue(kPortPrefEditorOutputName, editorOutput.name);
        prefs->setValue(kPortPrefPortSetName, set);
        // Holds the ports back until this editor opens them. Without these entries another editor
        // could be given the same set in the meantime.
        registry.givenAway.append(midiOutput.id);
        registry.givenAway.append(editorInput.id);
        registry.givenAway.append(editorOutput.id);
        return true;
    }
    return false;
}

bool VornIMemAPI_tollan::portPrefsAutoSettting_VNET() {
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs || !m_portNameManager || !m_asyncManager) return false;
    ApiMutexScope lock(m_apiMutex.get());
    TPortRegistryLock const registryLock(lock);
    TPortRegistry& registry = portRegistry();

    // The MIDI output is optional: if no name matches or all matches are taken, id and name stay
    // empty and the set-up still goes on with the editor port.
    QUuid outputId;
    QString outputName;
    QStringList const outputs = m_portNameManager->getDisplayNetworkPortNames(true);
    for (int i = 0; i < outputs.size(); ++i) {
        if (!portMatches(portNetworkMidiPattern(), outputs.at(i))) continue;
        QUuid const id = m_portNameManager->networkPortIdAt(i, true);
        if (registry.isTaken(id)) continue;
        outputId = id;
        outputName = outputs.at(i);
        break;
    }

    QStringList const list = m_asyncManager->refreshPortList();
    int chosen = -1;
    UINT64 device = 0;
    UINT32 port = 0;
    // Starts at 1, so entry 0 of the list is never chosen.
    for (int i = 1; i < list.size(); ++i) {
        if (portMatches(portUnavailablePattern(), list.at(i))) continue;
        // Writes to device and port even for entries that are turned down afterwards, so only
        // chosen tells whether their values may be used.
        if (!m_asyncManager->getPortFromIndex(i, device, port)) continue;
        if (registry.isTaken(TNetworkPort(device, port))) continue;
        chosen = i;
        break;
    }
    // Leaves before any preference is written, so the USB set-up that follows starts from
    // unchanged preferences.
    if (chosen < 0) return false;

    prefs->setValue(kPortPrefSysExPath, kPortSysExPathNetwork);
    // Written even when null, together with the empty name, so an output from an earlier choice
    // does not remain next to the new editor port.
    portWriteId(prefs, kPortPrefNetworkMidiOutput, outputId);
    prefs->setValue(kPortPrefNetworkMidiOutputName, outputName);
    prefs->setValue(kPortPrefNetworkReserved, QString());
    prefs->setValue(kPortPrefNetworkDevice, QVariant::fromValue<qulonglong>(device));
    prefs->setValue(kPortPrefNetworkPort, QVariant::fromValue<uint>(port));
    prefs->setValue(kPortPrefNetworkPortName, list.at(chosen));
    if (!outputId.isNull()) registry.givenAway.append(outputId);
    // Reserved until asyncChange registers the port as in use and removes this entry.
    registry.networkGivenAway.append(TNetworkPort(device, port));
    return true;
}
