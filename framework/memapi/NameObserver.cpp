/*
 * Keeps a text in step with a run of parameters, in both directions. A notification reaches
 * process(), which only queues an emission; emitChanges() later rereads the text through
 * reloadName() and emits both nameChange signals. An edit goes the other way: setNameFromParent()
 * passes the line edit's text to setName(), which packs it into words, writes them under a lock
 * and emits at once. Registering, unregistering and reading cover the same m_last parameters,
 * counted from the observer's own, and m_pendingEmissions merges a burst of changes into one
 * emission.
 */
#include "framework/memapi/NameObserver.h"

#include "framework/appserver/MarshallEvent.h"
#include "framework/memapi/MemAPIGuards.h"
#include "framework/memapi/MemAPITask.h"
#include "framework/utilities/Utilities.h"

#include <QLineEdit>
#include <QLoggingCategory>

#include <algorithm>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcNameObserver, "tollan.memapi.name")

// Characters a parameter holds.
constexpr int kCharsPerParameter = 4;
constexpr int kShortNameParameters = 1;
constexpr int kLongNameParameters = 4;

// 16 gives 4, 4 gives 1 and 3 gives 0. The clamp keeps the result within a UINT8: negative input
// gives 0, and 1020 or more gives 255.
UINT8 groupIndex(int character) {
    return static_cast<UINT8>(std::clamp(character / kCharsPerParameter, 0, 255));
}

// Connects only signals the object has, so an edit of another kind is bound
// as far as it can be without warnings.
void connectIfPresent(QObject* sender, const char* signal, QObject* receiver, const char* slot) {
    // SIGNAL() puts a code digit before the signature, which the + 1 skips. The meta-object stores
    // normalized signatures, so the text has to be normalized before the lookup.
    const QByteArray normalized = QMetaObject::normalizedSignature(signal + 1);
    if (sender->metaObject()->indexOfSignal(normalized.constData()) >= 0)
        QObject::connect(sender, signal, receiver, slot);
}

// Tests the receiver's slot instead of the sender's signal; the sender is expected to have the
// signal.
void connectToSlotIfPresent(QObject* sender, const char* signal, QObject* receiver, const char* slot) {
    const QByteArray normalized = QMetaObject::normalizedSignature(slot + 1);
    if (receiver->metaObject()->indexOfMethod(normalized.constData()) >= 0)
        QObject::connect(sender, signal, receiver, slot);
}

} // namespace

TNameObserver_tollan::TNameObserver_tollan(QObject* parent, QString namedAddress, int firstCharacter,
                                           int lastCharacter)
    : QObject(parent), m_first(groupIndex(firstCharacter)), m_last(groupIndex(lastCharacter)) {
    // memAPI is still null during construction, so this only stores the name and parses nothing.
    setNamedAddress(namedAddress);
}

TNameObserver_tollan::~TNameObserver_tollan() {
    // Has to run in this destructor: in the base class the call would reach the base version,
    // which unregisters a single key and not the whole group.
    disconnectMemAPI();
}

TNameObserver_tollan* TNameObserver_tollan::CreateAndConnect(QObject* edit, const QString& namedAddress,
                                                             bool longName) {
    if (!edit)
        return nullptr;
    // The edit becomes the Qt parent and so deletes the observer with itself. The last character
    // 16 yields a group of four parameters, 4 a group of one.
    auto* observer = new TNameObserver_tollan(edit, namedAddress, 0, longName ? 16 : 4);
    const char* const fromParent = longName ? SLOT(setLongNameFromParent()) : SLOT(setShortNameFromParent());
    connectIfPresent(edit, SIGNAL(returnPressed()), observer, fromParent);
    connectIfPresent(edit, SIGNAL(acceptEdit()), observer, fromParent);
    connectIfPresent(edit, SIGNAL(abortEdit()), observer, SLOT(reloadValues()));
    connectToSlotIfPresent(observer, SIGNAL(nameChange(const QString&)), edit, SLOT(setText(const QString&)));
    return observer;
}

template <typename Call>
void TNameObserver_tollan::forEachKey(Call call) const {
    // With parameter 20 and m_last 4 this visits 20 to 23. A parameter without an observer key is
    // skipped and the rest are still visited.
    for (int k = 0; k < m_last; ++k) {
        UINT32 key = 0;
        if (IMemAPI::observerKey(block, parameter + k, channel, key))
            call(key);
    }
}

void TNameObserver_tollan::connectMemAPI() {
    if (!NS_Utilities_tollan::mainThreadRunning() || !memAPIReady() || !memAPI || !connected)
        return;
    forEachKey([this](UINT32 key) { memAPI->MAPI_registerObserver(this, key, nullptr); });
    reloadName();
    // Makes sure the text is announced even if reloadName() found it unchanged; if that call
    // queued an emission already, the counter merges the two.
    scheduleEmission();
}

void TNameObserver_tollan::disconnectMemAPI() {
    if (memAPIReady() && memAPI && connected)
        forEachKey([this](UINT32 key) { memAPI->MAPI_unregisterObserver(this, key); });
    connected = false;
}

void TNameObserver_tollan::process(const Q_UINT8*, int, Q_UINT32 extra) {
    // Operation and data play no part: a call with extra 0 just queues a reread.
    if (extra != 0 || !memAPIReady() || !memAPI)
        return;
    scheduleEmission();
}

void TNameObserver_tollan::scheduleEmission() {
    // Only the call that raises the counter from 0 posts an event; later ones rely on that event,
    // which rereads the text when it runs.
    if (m_pendingEmissions.fetch_add(1) != 0)
        return;
    auto emitLater = [](QObject* target) {
        if (auto* observer = qobject_cast<TNameObserver_tollan*>(target))
            observer->emitChanges();
    };
    if (!TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(
            this, TMarshallEvent_tollan::PlainCallback(emitLater))))
        m_pendingEmissions.store(0); // nothing will run: let a later change try again
}

void TNameObserver_tollan::emitChanges() {
    if (m_pendingEmissions.load() <= 0)
        return;
    // Reset before the reread, so that a change arriving from here on can queue another emission.
    // If reloadName() finds a new text it queues one itself; that one ends the chain once the text
    // is unchanged.
    m_pendingEmissions.store(0);
    reloadName();
    emit nameChange(m_last < 2, m_name);
    emit nameChange(m_name);
}

void TNameObserver_tollan::reloadName() {
    if (!NS_Utilities_tollan::mainThreadRunning() || !memAPIReady() || !memAPI)
        return;
    QString name;
    for (int k = 0; k < m_last; ++k) {
        const auto word =
            static_cast<UINT32>(memAPI->MAPI_getIndParam(block, static_cast<short>(parameter + k), channel, false, nullptr));
        // A zero byte ends only its own word: 0x41420000 followed by 0x43440000 reads as "ABCD".
        // Blanks are kept as part of the name.
        for (int shift = 24; shift >= 0; shift -= 8) {
            const auto byte = static_cast<UINT8>(word >> shift);
            if (byte == 0)
                break;
            name.append(QChar(byte));
        }
    }
    if (name != m_name) {
        m_name = name;
        scheduleEmission();
    }
}

void TNameObserver_tollan::setName(bool shortName, QString name) {
    // A short name needs a group of exactly one parameter. A long name is accepted by any group
    // and cut to its size below.
    if (shortName && m_last != kShortNameParameters) {
        qCDebug(lcNameObserver) << "setName: a short name is not taken by a group of" << m_last << "parameters";
        return;
    }
    // An unchanged name causes neither a write nor a signal.
    if (name == m_name)
        return;
    m_name = name;
    if (memAPI && memAPIReady()) {
        TMemAPILocker locker(*memAPI);
        // Never past the observer's own group: the parameters after it belong
        // to something else.
        const int count = std::min<int>(shortName ? kShortNameParameters : kLongNameParameters, m_last);
        {
            TMemAPISuspender suspender(*memAPI);
            for (int k = 0; k < count; ++k) {
                UINT32 word = 0;
                for (int place = 0; place < kCharsPerParameter; ++place) {
                    const int index = k * kCharsPerParameter + place;
                    // "AB" is stored as 0x41422020 with blanks and as 0x41420000 without. A
                    // character code of 256 or more does not fit a byte and becomes 0, whatever
                    // the padding.
                    UINT8 byte = m_pad ? ' ' : 0;
                    if (index < name.size()) {
                        const char16_t code = name.at(index).unicode();
                        byte = code >= 256 ? 0 : static_cast<UINT8>(code);
                    }
                    word = (word << 8) | byte;
                }
                memAPI->MAPI_setIndParam(block, static_cast<short>(parameter + k), channel, static_cast<int>(word),
                                         memAPI->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
            }
        }
        // The suspender's scope has ended by now while the lock is still held. The alert names
        // only the first parameter of the group.
        MemAPITask* task = memAPI->MAPI_memApiTaskObject(nullptr);
        if (task && memAPI->MAPI_blocked() != S_OK)
            task->alertProxy(block, parameter, channel);
    }
    emit nameChange(shortName, m_name);
    emit nameChange(m_name);
}

void TNameObserver_tollan::setNameFromParent(bool shortName) {
    // Works only when the parent is a QLineEdit; with another kind of parent nothing is written.
    auto* edit = qobject_cast<QLineEdit*>(parent());
    if (!edit)
        return;
    setName(shortName, edit->text());
    edit->clearFocus();
}

void TNameObserver_tollan::setShortNameFromParent() {
    setNameFromParent(true);
}

void TNameObserver_tollan::setLongNameFromParent() {
    setNameFromParent(false);
}
