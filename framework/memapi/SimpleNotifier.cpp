/*
 * Keeps a copy of one parameter's value in step with the memory and announces changes as Qt
 * signals. Connecting registers the object under its observer key; an alert then enters process,
 * which moves to the main thread if needed, fetches the value, clips it and hands it to setValue.
 * From there it is stored, written back to the memory when silenceCounter is 0, and emitted. The
 * range variant registers one key per channel, and the value-range variant replaces the clipping
 * and can switch its memory access off. Registrations must be taken back under the same address
 * and channel count they were made with.
 */
#include "framework/memapi/SimpleNotifier.h"

#include "framework/memapi/ObserverDelivery.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/Utilities.h"

#include <QDataStream>
#include <QLoggingCategory>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcNotifier, "tollan.memapi.notifier")

const char* const kValueChanged = SIGNAL(valueChanged(int));
const char* const kValueChangedObj = SIGNAL(valueChangedObj(int, CSimpleNotifier*));

} // namespace

// ---- CSimpleNotifier_tollan --------------------------------------------------------

CSimpleNotifier_tollan::CSimpleNotifier_tollan(QObject* parent, const char* name) : QObject(parent) {
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CSimpleNotifier_tollan::~CSimpleNotifier_tollan() {
    // The virtual call reaches this class's version here; a subclass with
    // other keys unregisters them in its own destructor.
    disconnectMemAPI();
}

// Shared first half of both Create overloads. The receiver is passed by reference so that a
// missing one can be filled in from the notifier's parent. A notifier made here with a null
// receiver has no parent either, so connectable stays false and the user data and slot are left
// alone.
CSimpleNotifier_tollan* CSimpleNotifier_tollan::bind(IMemAPI&, QObject*& receiver, const char* slot,
                                                     CSimpleNotifier_tollan* notifier, void* userData,
                                                     bool& connectable) {
    if (!notifier)
        notifier = new CSimpleNotifier_tollan(receiver, nullptr);
    if (!receiver)
        receiver = notifier->parent();
    connectable = receiver != nullptr;
    if (!connectable)
        return notifier;
    notifier->m_userData = userData;
    if (slot) {
        // A slot written as changed(int,CSimpleNotifier*) gets the two-argument signal,
        // changed(int) the plain one.
        const bool wantsNotifier = std::strstr(slot, "CSimpleNotifier") != nullptr;
        if (!QObject::connect(notifier, wantsNotifier ? kValueChangedObj : kValueChanged, receiver, slot))
            qCWarning(lcNotifier) << "Create: cannot connect the notifier to" << slot << "of"
                                  << receiver->metaObject()->className();
    }
    return notifier;
}

CSimpleNotifier_tollan* CSimpleNotifier_tollan::Create(IMemAPI& api, QObject* receiver, const QString& namedAddress,
                                                       int channel, const char* slot,
                                                       CSimpleNotifier_tollan* notifier, void* userData) {
    bool connectable = false;
    notifier = bind(api, receiver, slot, notifier, userData, connectable);
    if (!connectable)
        return notifier;
    notifier->setNamedAddress(namedAddress);
    // The address has to be in place before the memory binds the notifier. A negative channel
    // leaves the binding to the caller.
    if (channel >= 0)
        api.MAPI_assignServer(notifier, channel);
    return notifier;
}

CSimpleNotifier_tollan* CSimpleNotifier_tollan::Create(IMemAPI& api, QObject* receiver,
                                                       const IMemAPI::TSingleAddress* address, int channel,
                                                       const char* slot, CSimpleNotifier_tollan* notifier,
                                                       void* userData) {
    bool connectable = false;
    notifier = bind(api, receiver, slot, notifier, userData, connectable);
    // The address and channel are applied even when there is no receiver, unlike in the overload
    // that takes a name.
    if (address)
        notifier->setMemAPIaddress(address->block, address->parameter, address->channel);
    if (channel >= 0)
        api.MAPI_assignServer(notifier, channel);
    return notifier;
}

void CSimpleNotifier_tollan::connectMemAPI() {
    UINT32 key = 0;
    // Without a valid observer key for the current address nothing is registered.
    if (!memAPIReady() || !memAPI || !currentObserverKey(key))
        return;
    TMemSilentHelper silence(silenceCounter, kMemProxyNotify);
    memAPI->MAPI_registerObserver(this, key, nullptr);
}

QString CSimpleNotifier_tollan::namedAddress() const {
    return TMemProxy_tollan::namedAddress();
}

bool CSimpleNotifier_tollan::isUndoEnable() const {
    return TMemProxy_tollan::isUndoEnable();
}

int CSimpleNotifier_tollan::numDefaultKind() const {
    return TMemProxy_tollan::numDefaultKind();
}

// Redeclared as a slot so that Qt's meta-object system can reach it; the work stays in the proxy
// base.
HRESULT CSimpleNotifier_tollan::setNamedAddress(const QString& name) {
    return TMemProxy_tollan::setNamedAddress(name);
}

void CSimpleNotifier_tollan::setUndoEnable(bool enable) {
    TMemProxy_tollan::setUndoEnable(enable);
}

void CSimpleNotifier_tollan::setNumDefaultKind(int kind) {
    TMemProxy_tollan::setNumDefaultKind(kind);
}

// Handles one alert. Each operation settles on a value, and all of them end in setValue, so a copy
// or a refused paste still refreshes the notifier from the memory.
void CSimpleNotifier_tollan::process(const Q_UINT8* rawData, int operation, Q_UINT32) {
    if (!memAPIReady() || !memAPI)
        return;
    // Only the object is posted: the raw data and the operation do not travel with the event, so a
    // stream operation has to be started on the main thread.
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        MAPI_postObserverEvent(memAPI, this);
        return;
    }
    if (!inActiveMode())
        return;
    // The memory's current value is the starting point and stays in force when a paste record is
    // not used.
    int value = memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr);
    if (operation == kMemProxyPaste && rawData) {
        // The caller's stream: the reader refuses a cut-short or foreign record.
        auto& stream = const_cast<QDataStream&>(*reinterpret_cast<const QDataStream*>(rawData));
        TParamInfoReader record(nullptr);
        if (record.read(stream)) {
            // The record must belong to an equivalent parameter. If this notifier is at parameter
            // 12 and the record's parameter 40 is not identical to it, the current value is kept,
            // but the record has been consumed and the stream stands at the next one.
            if (memAPI->MAPI_identicalElements(block, parameter, record.parameter, nullptr) != 0)
                value = record.value;
        } else {
            qCWarning(lcNotifier) << "paste into" << block << parameter << channel << ": no usable record";
        }
    } else if (operation == kMemProxyCopy && rawData) {
        auto& stream = const_cast<QDataStream&>(*reinterpret_cast<const QDataStream*>(rawData));
        // The temporary's constructor does the writing; -1 keeps this notifier's own parameter
        // number in the record.
        TParamInfoWriter(*this, value, &stream, -1);
    } else if (operation == kMemProxyReset) {
        value = memAPI->MAPI_getIndParamDefault(block, parameter, channel, false, nullptr);
    }
    // The guard must outlive setValue, which looks at silenceCounter to decide whether the value
    // goes back to the memory.
    TMemSilentHelper silence(silenceCounter, operation);
    setValue(clipWithinRange(value));
}

// Answers true once per change: if enabled goes from true to false, the first call stores false
// and reports it, and the next call finds no difference. While silenced it neither asks nor
// updates the stored state.
bool CSimpleNotifier_tollan::visibilityChanged() {
    if (!inActiveMode() || !memAPIReady() || !memAPI || silenceCounter != 0)
        return false;
    bool visible = true;
    bool enabled = true;
    if (memAPI->MAPI_getIndParamEditState(block, parameter, channel, visible, enabled) != S_OK)
        return false;
    if (enabled == m_lastEnabled && visible == m_lastVisible)
        return false;
    m_lastEnabled = enabled;
    m_lastVisible = visible;
    return true;
}

void CSimpleNotifier_tollan::setValue(int value) {
    // Off the main thread the value is dropped, not queued.
    if (!NS_Utilities_tollan::mainThreadRunning())
        return;
    // An unchanged value is announced only for a new edit state or when alwaysUpdate is set.
    // visibilityChanged is asked first so that it records the new state even with alwaysUpdate on.
    if (value == m_value) {
        if (!visibilityChanged() && !m_alwaysUpdate)
            return;
    } else {
        // Stored before the memory is written: an alert that this write sends back with the same
        // value then takes the equal branch and writes nothing again.
        m_value = value;
        if (inActiveMode() && memAPIReady() && memAPI && silenceCounter == 0)
            memAPI->MAPI_setIndParam(block, parameter, channel, value, memAPI->MAPI_dirtyAllFlags(nullptr),
                                     IMemAPI::EPostAction_Default);
    }
    triggerValueChanged();
}

// Refreshes the stored copy without a signal, so a later alert carrying the same value counts as
// unchanged.
int CSimpleNotifier_tollan::getValue() {
    if (inActiveMode() && memAPIReady() && memAPI)
        m_value = memAPI->MAPI_getIndParam(block, parameter, channel, false, nullptr);
    return m_value;
}

void CSimpleNotifier_tollan::triggerValueChanged() {
    emit valueChanged(m_value);
    emit valueChangedObj(m_value, this);
}

int CSimpleNotifier_tollan::clipWithinRange(int value) {
    return value;
}

bool CSimpleNotifier_tollan::inActiveMode() {
    return true;
}

// ---- CSimpleNotifierRange ----------------------------------------------------------

CSimpleNotifierRange::CSimpleNotifierRange(QObject* parent, const char* name, int channelCount)
    : CSimpleNotifier_tollan(parent, name), m_channelCount(channelCount) {}

// The base destructor can no longer reach this class's override, so the keys of the whole run are
// taken back here.
CSimpleNotifierRange::~CSimpleNotifierRange() {
    disconnectMemAPI();
}

// Calls back with the key of each channel in the run. With channel 4 and a count of 3, last is 6
// and the order is 6, 5, 4. A count of 0 or less makes last 3, so nothing is called. The sum is
// done in 64 bits so that a huge count cannot overflow before it is limited.
template <typename Call>
void CSimpleNotifierRange::forEachKey(Call call) const {
    // Highest channel first; channels past the key's field have no observer.
    const auto last = static_cast<SINT32>(std::min<qint64>(qint64(channel) + std::max<SINT32>(m_channelCount, 0) - 1,
                                                           IMemAPI::kObserverKeyFieldLimit - 1));
    for (SINT32 each = last; each >= channel; --each) {
        UINT32 key = 0;
        if (IMemAPI::observerKey(block, parameter, each, key))
            call(key);
    }
}

void CSimpleNotifierRange::connectMemAPI() {
    if (!memAPIReady() || !memAPI)
        return;
    TMemSilentHelper silence(silenceCounter, kMemProxyNotify);
    forEachKey([this](UINT32 key) { memAPI->MAPI_registerObserver(this, key, nullptr); });
}

void CSimpleNotifierRange::disconnectMemAPI() {
    // Without a registration there is nothing to take back; the flag is cleared either way.
    if (memAPIReady() && memAPI && connected) {
        TMemSilentHelper silence(silenceCounter, kMemProxyNotify);
        forEachKey([this](UINT32 key) { memAPI->MAPI_unregisterObserver(this, key); });
    }
    connected = false;
}

void CSimpleNotifierRange::setChannelCount(int count) {
    if (count == m_channelCount)
        return;
    // The keys registered under the old count must be the ones taken back.
    const bool wasConnected = connected;
    disconnectMemAPI();
    m_channelCount = count;
    if (wasConnected) {
        // connectMemAPI does not set this flag itself. Left false, the next disconnectMemAPI would
        // skip the new keys.
        connected = true;
        connectMemAPI();
    }
}

// ---- CValueRangeProxy ----------------------------------------------------------------

CValueRangeProxy::CValueRangeProxy(QObject* parent, const char* name) : CSimpleNotifier_tollan(parent, name) {}

void CValueRangeProxy::connectMemAPI() {
    CSimpleNotifier_tollan::connectMemAPI();
    // A range given through setRange wins over the memory's limits, however often the proxy is
    // reconnected.
    if (m_rangeSet || !memAPI || !memAPIReady())
        return;
    // Both limits are asked for channel 0, whatever channel the proxy follows.
    m_minimum = memAPI->MAPI_getIndParamMin(block, parameter, 0, nullptr);
    m_maximum = memAPI->MAPI_getIndParamMax(block, parameter, 0, nullptr);
}

// With limits 0 and 127, 200 becomes 127 and -3 becomes 0. The maximum is applied last, so it wins
// if the limits are crossed.
int CValueRangeProxy::clipWithinRange(int value) {
    value = std::max<int>(value, m_minimum);
    return std::min<int>(value, m_maximum);
}

// Steps from the stored value without asking the memory. setValue does not clip, so the comparison
// is what stops the step at the maximum.
void CValueRangeProxy::incValue() {
    if (storedValue() < m_maximum)
        setValue(storedValue() + 1);
}

void CValueRangeProxy::decValue() {
    if (storedValue() > m_minimum)
        setValue(storedValue() - 1);
}

// setRange(0, 128) allows 0 to 127. The lowest int is kept as it is because subtracting 1 would
// overflow. The stored value is not clipped again here; the new limits act on the next alert or
// step.
void CValueRangeProxy::setRange(int minimum, int end) {
    m_minimum = minimum;
    // The end is one past the last value.
    m_maximum = end == std::numeric_limits<int>::min() ? end : end - 1;
    m_rangeSet = true;
}
