// The editor's preferences as a document carries them: the first input byte picks
// the data stream's version (bits 0-2), its byte order (bit 3) and which of the two
// stores is active (bit 4); the rest is the preference map. The store is loaded
// from it the way a document load does.
//
// Checked: a refused load answers failure, marks the stream and changes neither
// store; an accepted one leaves only values of the kinds the store keeps (integer
// preferences as in-range integers, text preferences as text, no machine-local
// key from the document), and what it holds, written and loaded again, gives the
// same bytes.
#include "FuzzQt.h"
#include "FuzzSupport.h"

#include "host/shell/EditorIPrefsQuery.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <iterator>
#include <vector>

namespace {

using tollan_fuzz::check;
namespace Prefs = NS_EditorPrefs_tollan;

constexpr QDataStream::Version versions[] = {
    QDataStream::Qt_6_4, QDataStream::Qt_5_15, QDataStream::Qt_6_0, QDataStream::Qt_4_6,
    QDataStream::Qt_5_0, QDataStream::Qt_4_0,  QDataStream::Qt_5_6, QDataStream::Qt_DefaultCompiledVersion,
};

struct StreamForm {
    QDataStream::Version version;
    QDataStream::ByteOrder order;
};

bool keptKind(int typeId) {
    switch (typeId) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString: return true;
    default: return false;
    }
}

template <std::size_t N> bool listed(int const (&keys)[N], int key) {
    for (int k : keys)
        if (k == key) return true;
    return false;
}

Prefs::TIntegerPref const* integerPref(int key) {
    for (auto const& p : Prefs::kIntegerPrefs)
        if (p.key == key) return &p;
    return nullptr;
}

Prefs::TPrefRange const* rangeOf(int key) {
    for (auto const& r : Prefs::kPrefRanges)
        if (r.key == key) return &r;
    return nullptr;
}

QByteArray saved(EditorIPrefsQuery& prefs, StreamForm form) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(form.version);
    out.setByteOrder(form.order);
    check(prefs.saveToStream(out) == 0, "saving the preferences failed");
    return bytes;
}

// The same store each time, both halves, machine-local keys among them.
void setUp(EditorIPrefsQuery& prefs) {
    prefs.selectStore(true);
    prefs.setValue(0, 3);
    prefs.setValue(12, QStringLiteral("Second"));
    prefs.setValue(531, 90);
    prefs.selectStore(false);
    prefs.setValue(0, 7);
    prefs.setValue(11, QStringLiteral("Port A"));
    prefs.setValue(517, 2);
    prefs.setValue(537, QStringLiteral("this machine"));
    prefs.setValue(700, true);
    prefs.setValue(701, 2.5);
}

// What a load may change: both stores as they save, and the machine-local keys.
struct Snapshot {
    QByteArray stores[2];
    std::vector<QVariant> local[2];
    bool operator==(Snapshot const& o) const {
        return stores[0] == o.stores[0] && stores[1] == o.stores[1] && local[0] == o.local[0] &&
               local[1] == o.local[1];
    }
};

Snapshot snapshot(EditorIPrefsQuery& prefs, bool second) {
    Snapshot s;
    for (int i = 0; i < 2; ++i) {
        prefs.selectStore(i == 1);
        s.stores[i] = saved(prefs, {QDataStream::Qt_6_4, QDataStream::BigEndian});
        for (int key : Prefs::kMachineLocalPrefs) s.local[i].push_back(prefs.value(key));
    }
    prefs.selectStore(second);
    return s;
}

// Our own bytes, written just now: Qt's reader may take them.
QMap<int, QVariant> readBack(QByteArray const& bytes, StreamForm form) {
    QDataStream in(bytes);
    in.setVersion(form.version);
    in.setByteOrder(form.order);
    QMap<int, QVariant> map;
    in >> map;
    check(in.status() == QDataStream::Ok && in.atEnd(), "saved preferences do not read back");
    return map;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatQtMessagesIntoNothing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* data, size_t size) {
    if (size < 1 || size > 1 << 20) return 0;
    StreamForm const form{versions[data[0] & 7], data[0] & 8 ? QDataStream::LittleEndian : QDataStream::BigEndian};
    bool const second = (data[0] & 16) != 0;
    // Exactly the document's bytes, in a buffer of their own.
    QBuffer buffer;
    buffer.setData(QByteArray(reinterpret_cast<char const*>(data + 1), static_cast<qsizetype>(size - 1)));
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(form.version);
    in.setByteOrder(form.order);

    EditorIPrefsQuery prefs(nullptr);
    setUp(prefs);
    prefs.selectStore(second);
    Snapshot const before = snapshot(prefs, second);

    int const answer = prefs.loadFromStream(in);
    if (answer != 0) {
        check(in.status() != QDataStream::Ok, "a refused load left the stream's status Ok");
        check(snapshot(prefs, second) == before, "a refused load changed the preferences");
        return 0;
    }
    check(in.status() == QDataStream::Ok, "an accepted load left the stream marked");
    Snapshot const after = snapshot(prefs, second);
    check(after.stores[second ? 0 : 1] == before.stores[second ? 0 : 1], "a load changed the other store");
    check(after.local[second ? 1 : 0] == before.local[second ? 1 : 0], "a load changed a machine-local key");

    QByteArray const once = saved(prefs, form);
    QMap<int, QVariant> const held = readBack(once, form);
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        int const key = it.key();
        check(keptKind(it->typeId()), "an accepted load kept a value of a kind the store does not keep");
        check(!listed(Prefs::kMachineLocalPrefs, key), "a machine-local key was saved");
        if (integerPref(key)) {
            check(it->typeId() == QMetaType::Int, "an integer preference holds no integer");
            if (auto const* r = rangeOf(key))
                check(it->toInt() >= r->minimum && it->toInt() <= r->maximum, "an integer preference is out of range");
        } else if (listed(Prefs::kEmptyStringPrefs, key) || listed(Prefs::kFurtherStringPrefs, key)) {
            check(it->typeId() == QMetaType::QString, "a text preference holds no text");
        }
    }

    // Loaded again from what it saved, a store of the same making holds the same.
    EditorIPrefsQuery again(nullptr);
    setUp(again);
    again.selectStore(second);
    QDataStream replay(once);
    replay.setVersion(form.version);
    replay.setByteOrder(form.order);
    check(again.loadFromStream(replay) == 0, "preferences the store saved were refused");
    check(replay.atEnd(), "loading saved preferences left bytes over");
    check(saved(again, form) == once, "preferences loaded again save other bytes");
    return 0;
}
