#include "host/shell/EditorIPrefsQuery.h"

#include "HostInterfaces.h"
#include "IMemAPI.h"
#include "framework/utilities/Utilities.h"

#include <QDataStream>
#include <QIODevice>
#include <QMetaType>
#include <QSettings>
#include <QString>
#include <QUuid>

#include <mutex>
#include <utility>
#include <QtGlobal>

#include <limits>

using namespace NS_EditorPrefs_tollan;

namespace {

const TMemoryPref* memoryPref(int key)
{
    for (const TMemoryPref& pref : kMemoryPrefs) {
        if (pref.key == key)
            return &pref;
    }
    return nullptr;
}

const TIntegerPref* integerPref(int key)
{
    for (const TIntegerPref& pref : kIntegerPrefs) {
        if (pref.key == key)
            return &pref;
    }
    return nullptr;
}

const TPrefRange* prefRange(int key)
{
    for (const TPrefRange& range : kPrefRanges) {
        if (range.key == key)
            return &range;
    }
    return nullptr;
}

template <std::size_t N>
bool contains(const int (&keys)[N], int key)
{
    for (int entry : keys) {
        if (entry == key)
            return true;
    }
    return false;
}

bool isStringPref(int key)
{
    return contains(kEmptyStringPrefs, key) || contains(kFurtherStringPrefs, key);
}

// An integer from a value read from outside, refusing what does not fit an
// int (QVariant's own conversion narrows long numbers silently).
bool integerOf(const QVariant& read, int* number)
{
    if (!read.isValid())
        return false;
    bool converted = false;
    const qlonglong wide = read.typeId() == QMetaType::QString ? read.toString().trimmed().toLongLong(&converted)
                                                                : read.toLongLong(&converted);
    if (!converted || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return false;
    *number = int(wide);
    return true;
}

// The kinds a preference value has: numbers, flags and text (what the store and
// its users write and read back with toInt and toString), or unset. Anything
// else in a document (lists, maps, images, registered types) could make the
// stream build objects or reserve memory from counts read from outside.
bool isPrefsVariantType(quint32 typeId)
{
    return NS_Utilities_tollan::isPlainVariantType(typeId);
}

// Reads what `stream << QMap<int, QVariant>` wrote (a 32-bit count, then key and
// value pairs), looking at each value's kind before it is read. False with the
// stream's status set when the map is cut short, corrupt or holds a value of a
// refused kind (its type word in *refusedType, else 0).
bool prefsReadMap(QDataStream& stream, QMap<int, QVariant>* map, quint32* refusedType)
{
    *refusedType = 0;
    quint32 count = 0;
    stream >> count;
    // The larger markers belong to containers this store never writes.
    if (stream.status() == QDataStream::Ok && count >= 0xFFFFFFFEu)
        stream.setStatus(QDataStream::ReadCorruptData);
    // Each entry takes bytes of the stream, so a false count ends at the first short read.
    for (quint32 i = 0; stream.status() == QDataStream::Ok && i < count; ++i) {
        qint32 key = 0;
        stream >> key;
        if (stream.status() != QDataStream::Ok)
            break;
        quint32 typeId = 0;
        if (!NS_Utilities_tollan::peekVariantTypeId(stream, typeId)) {
            stream.setStatus(QDataStream::ReadPastEnd);
            break;
        }
        if (!isPrefsVariantType(typeId)) {
            *refusedType = typeId;
            stream.setStatus(QDataStream::ReadCorruptData);
            break;
        }
        QVariant read;
        stream >> read;
        if (stream.status() == QDataStream::Ok)
            map->insert(key, read);
    }
    return stream.status() == QDataStream::Ok;
}

QString nullIdentityText()
{
    return QUuid().toString();
}

} // namespace

EditorIPrefsQuery::EditorIPrefsQuery(const IPrefsOwner_tollan* owner) : m_owner(owner)
{
    applyDefaultsLocked();
}

EditorIPrefsQuery::~EditorIPrefsQuery() = default;

QString EditorIPrefsQuery::settingsKey(int key)
{
    return QStringLiteral("/preferences/enum%1").arg(key);
}

IMemAPI* EditorIPrefsQuery::memoryInterface() const
{
    return m_owner != nullptr ? m_owner->prefsMemoryInterface() : nullptr;
}

IMemAPI* EditorIPrefsQuery::memoryHolding(SINT16 channel) const
{
    IMemAPI* memory = memoryInterface();
    if (memory == nullptr)
        return nullptr;
    SINT32 result = E_FAIL;
    memory->MAPI_getIndParam(kMemoryPrefBlock, kMemoryPrefParameter, channel, false, &result);
    return result == S_OK ? memory : nullptr;
}

QVariant EditorIPrefsQuery::value(int key)
{
    if (const TMemoryPref* pref = memoryPref(key)) {
        if (IMemAPI* memory = memoryInterface()) {
            SINT32 result = E_FAIL;
            const int stored = memory->MAPI_getIndParam(kMemoryPrefBlock, kMemoryPrefParameter, pref->channel,
                                                        false, &result);
            if (result == S_OK)
                return QVariant(stored);
        }
    }
    // A stored invalid value counts as unset, so the default still answers.
    std::shared_lock lock(m_mutex);
    const QMap<int, QVariant>& store = std::as_const(*this).active();
    if (auto stored = store.constFind(key); stored != store.constEnd() && stored->isValid())
        return *stored;
    if (auto fallback = m_defaults.constFind(key); fallback != m_defaults.constEnd())
        return *fallback;
    return QVariant();
}

QUuid EditorIPrefsQuery::portPreference(bool output)
{
    int key = kInputPortPref;
    if (output)
        key = value(kOutputPathPref).toInt() == kNetworkOutputPath ? kNetworkOutputPortPref : kOutputPortPref;
    return QUuid::fromString(value(key).toString());
}

int EditorIPrefsQuery::setValue(int key, const QVariant& value)
{
    if (const TMemoryPref* pref = memoryPref(key)) {
        if (IMemAPI* memory = memoryHolding(pref->channel))
            return memory->MAPI_setIndParam(kMemoryPrefBlock, kMemoryPrefParameter, pref->channel, value.toInt(),
                                            memory->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
    }
    std::unique_lock lock(m_mutex);
    active().insert(key, value);
    return 0;
}

HRESULT EditorIPrefsQuery::hostPreferences(void** out)
{
    if (out == nullptr)
        return E_FAIL;
    IUnknown* host = m_owner != nullptr ? m_owner->prefsHostObject() : nullptr;
    if (host == nullptr) {
        *out = nullptr;
        return E_FAIL;
    }
    return host->QueryInterface(kIMPHostPreferencesBytes, out);
}

int EditorIPrefsQuery::saveToStream(QDataStream& stream)
{
    QMap<int, QVariant> travelling;
    {
        std::shared_lock lock(m_mutex);
        travelling = active();
    }
    for (int key : kMachineLocalPrefs)
        travelling.remove(key);
    // A value of a kind that documents refuse would make the whole document
    // unreadable; it stays out of it.
    for (auto entry = travelling.begin(); entry != travelling.end();) {
        if (isPrefsVariantType(quint32(entry->typeId()))) {
            ++entry;
            continue;
        }
        qWarning("EditorIPrefsQuery::saveToStream: preference %d holds a value of type %d; left out", entry.key(),
                 entry->typeId());
        entry = travelling.erase(entry);
    }
    stream << travelling;
    if (stream.status() != QDataStream::Ok) {
        qWarning("EditorIPrefsQuery::saveToStream: the stream refused the preferences (status %d)",
                 int(stream.status()));
        return E_FAIL;
    }
    return 0;
}

int EditorIPrefsQuery::acceptInteger(int key, const QVariant& read, int fallback, bool* accepted) const
{
    int number = 0;
    const bool converted = integerOf(read, &number);
    const TPrefRange* range = prefRange(key);
    *accepted = converted && (range == nullptr || (number >= range->minimum && number <= range->maximum));
    if (*accepted)
        return number;
    const TIntegerPref* pref = integerPref(key);
    return pref != nullptr && pref->hasDefault ? pref->defaultValue : fallback;
}

int EditorIPrefsQuery::loadFromStream(QDataStream& stream)
{
    QMap<int, QVariant> loaded;
    quint32 refusedType = 0;
    if (stream.status() != QDataStream::Ok || !prefsReadMap(stream, &loaded, &refusedType)) {
        // A damaged document must not wipe the preferences the user has.
        if (refusedType != 0)
            qWarning("EditorIPrefsQuery::loadFromStream: a preference of type %u refused; kept the current ones",
                     refusedType);
        else
            qWarning("EditorIPrefsQuery::loadFromStream: unreadable preferences (stream status %d); kept the current "
                     "ones",
                     int(stream.status()));
        return E_FAIL;
    }
    // Documents come from outside: a value of the wrong kind or out of range
    // is dropped, so the key answers its default.
    for (auto entry = loaded.begin(); entry != loaded.end();) {
        const int key = entry.key();
        bool keep = true;
        if (integerPref(key) != nullptr) {
            bool accepted = false;
            const int number = acceptInteger(key, entry.value(), 0, &accepted);
            keep = accepted;
            if (accepted)
                entry.value() = number;
            else
                qWarning("EditorIPrefsQuery::loadFromStream: preference %d holds no valid integer; default used", key);
        } else if (isStringPref(key)) {
            keep = entry.value().isValid() && entry.value().canConvert<QString>();
            if (keep)
                entry.value() = entry.value().toString();
            else
                qWarning("EditorIPrefsQuery::loadFromStream: preference %d holds no text; default used", key);
        }
        entry = keep ? std::next(entry) : loaded.erase(entry);
    }
    // This machine's own settings stay as they are.
    std::unique_lock lock(m_mutex);
    const QMap<int, QVariant>& current = active();
    for (int key : kMachineLocalPrefs) {
        if (auto kept = current.constFind(key); kept != current.constEnd())
            loaded.insert(key, *kept);
        else
            loaded.remove(key);
    }
    active() = loaded;
    applyDefaultsLocked();
    return 0;
}

int EditorIPrefsQuery::loadFromSettings(QSettings& settings)
{
    for (const TIntegerPref& pref : kIntegerPrefs) {
        const int current = value(pref.key).toInt();
        const QVariant read = settings.value(settingsKey(pref.key));
        int number = current;
        if (read.isValid()) {
            bool accepted = false;
            number = acceptInteger(pref.key, read, current, &accepted);
            if (!accepted)
                qWarning("EditorIPrefsQuery::loadFromSettings: %s holds no valid value; default used",
                         qPrintable(settingsKey(pref.key)));
        }
        setValue(pref.key, number);
    }
    auto loadText = [&](int key) {
        const QString current = value(key).toString();
        const QVariant read = settings.value(settingsKey(key));
        setValue(key, read.isValid() && read.canConvert<QString>() ? read.toString() : current);
    };
    for (int key : kEmptyStringPrefs)
        loadText(key);
    for (int key : kFurtherStringPrefs)
        loadText(key);
    return 0;
}

int EditorIPrefsQuery::saveToSettings(QSettings& settings)
{
    for (const TIntegerPref& pref : kIntegerPrefs)
        settings.setValue(settingsKey(pref.key), value(pref.key).toInt());
    for (int key : kEmptyStringPrefs)
        settings.setValue(settingsKey(key), value(key).toString());
    for (int key : kFurtherStringPrefs)
        settings.setValue(settingsKey(key), value(key).toString());
    return 0;
}

int EditorIPrefsQuery::selectStore(bool second)
{
    std::unique_lock lock(m_mutex);
    m_secondActive = second;
    return 0;
}

void EditorIPrefsQuery::applyDefaults()
{
    std::unique_lock lock(m_mutex);
    applyDefaultsLocked();
}

void EditorIPrefsQuery::applyDefaultsLocked()
{
    const QMap<int, QVariant>& store = active();
    for (const TIntegerPref& pref : kIntegerPrefs) {
        if (pref.hasDefault && !store.contains(pref.key))
            m_defaults.insert(pref.key, pref.defaultValue);
    }
    for (int key : kEmptyStringPrefs) {
        if (!store.contains(key))
            m_defaults.insert(key, QString());
    }
    for (int key : {kInputPortPref, kOutputPortPref}) {
        if (!store.contains(key))
            m_defaults.insert(key, nullIdentityText());
    }
}
