// The bound widgets' event filter, which records the user's changes as undo steps
// and resets a widget on a Control-click, and the note callbacks.
#include "console/VornIMemAPI.h"

#include "console/VornQObject.h"
#include "framework/memapi/MemProxy.h"

#include <QEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPointer>

#include <utility>

#include <shared_mutex>

namespace {

// A left click with Control (the Command key on the Macintosh) on a widget that
// has defaults resets it instead of reaching it.
bool vornEventIsDefaultClick(const QEvent* event, const TMemProxy_tollan* proxy) {
    const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
    return mouse && mouse->button() == Qt::LeftButton && mouse->modifiers().testFlag(Qt::ControlModifier) &&
           proxy->numDefaultKind() > 0;
}

} // namespace

void VornIMemAPI_tollan::takeUndoPending(QObject* watched, TMemProxy_tollan* proxy) {
    m_undoPending = undoRecordOf({proxy});
    m_undoPendingTaken = true;
    m_undoPendingWidget = watched;
}

void VornIMemAPI_tollan::comparePushUndoPending(QObject* watched, TMemProxy_tollan* proxy) {
    if (!m_undoPendingTaken || !watched || m_undoPendingWidget.data() != watched) return;
    if (undoRecordOf({proxy}) == m_undoPending) return;
    QByteArray before = std::exchange(m_undoPending, QByteArray());
    m_undoPendingTaken = false;
    m_undoPendingWidget = nullptr;
    pushUndoRecord(std::move(before), true, true);
}

bool VornIMemAPI_tollan::eventFilter(QObject* watched, QEvent* event) {
    if (!watched || !event) return false;
    // The filter sees every event of every bound control, mostly paints,
    // moves and polish while a page comes up: the type is the cheap test, the
    // cast to the proxy the dear one.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        break;
    default:
        return false;
    }
    auto* proxy = dynamic_cast<TMemProxy_tollan*>(watched);
    if (!proxy || proxy->disabledUI()) return false;

    // Delivering an event may delete the widget (a click that closes its page):
    // nothing is compared then.
    QPointer<QObject> const alive(watched);
    auto deliver = [&]() {
        bool const result = watched->event(event);
        if (alive) comparePushUndoPending(watched, proxy);
        return result;
    };

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        m_undoRetake.store(false);
        if (proxy->isUndoEnable()) takeUndoPending(watched, proxy);
        if (!vornEventIsDefaultClick(event, proxy)) return deliver();
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->modifiers().testFlag(Qt::ShiftModifier))
            proxy->reset2AltDefaults(0);
        else
            proxy->reset2defaults(0);
        if (alive) comparePushUndoPending(watched, proxy);
        return true;
    }
    case QEvent::MouseButtonRelease:
        return deliver();
    case QEvent::MouseButtonDblClick:
        if (vornEventIsDefaultClick(event, proxy)) {
            comparePushUndoPending(watched, proxy);
            return true;
        }
        return deliver();
    case QEvent::MouseMove: {
        const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
        if (!mouse || mouse->buttons() == Qt::NoButton) return false;
        if (m_undoRetake.exchange(false) && proxy->isUndoEnable()) takeUndoPending(watched, proxy);
        return deliver();
    }
    case QEvent::KeyPress:
    case QEvent::Wheel: {
        if (!proxy->isUndoEnable()) return false;
        // A burst on one widget is one step, until the undo timer ends the burst.
        // An undo or redo in between starts a new one from the values now in
        // place: else the next key, a bare Ctrl or Shift among them, would take
        // the undo's change for its own and push it, wiping the redo.
        if (m_undoKeyWidget.data() != watched || m_undoRetake.exchange(false)) {
            m_undoKeyWidget = watched;
            takeUndoPending(watched, proxy);
        }
        bool const result = deliver();
        if (VornQObject_tollan* c = companion()) c->startUndoTimer();
        return result;
    }
    default:
        return false;
    }
}

// ---- note callbacks ----------------------------------------------------------------------------

HRESULT VornIMemAPI_tollan::MAPI_setNoteOnCallback(void (*callback)(QObject* receiver, int channel, int note,
                                                                    int velocity),
                                                   QObject* receiver) {
    if (!callback || !receiver) return E_FAIL;
    std::unique_lock lock(m_noteCallbackMutex);
    m_noteOnCallback = callback;
    m_noteOnReceiver = receiver;
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_setNoteOffCallback(void (*callback)(QObject* receiver, int channel, int note,
                                                                     int velocity),
                                                    QObject* receiver) {
    if (!callback || !receiver) return E_FAIL;
    std::unique_lock lock(m_noteCallbackMutex);
    m_noteOffCallback = callback;
    m_noteOffReceiver = receiver;
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_clearNoteOnCallback() {
    // Waits for a callback that is running: its receiver may be deleted next.
    std::unique_lock lock(m_noteCallbackMutex);
    m_noteOnCallback = nullptr;
    m_noteOnReceiver = nullptr;
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_clearNoteOffCallback() {
    std::unique_lock lock(m_noteCallbackMutex);
    m_noteOffCallback = nullptr;
    m_noteOffReceiver = nullptr;
    return S_OK;
}

void VornIMemAPI_tollan::receiveNoteOn(int channel, int note, int velocity) {
    if (m_stopReceiveNoteOn.load()) return;
    // Held across the call: a clear waits until the callback is done with its receiver.
    std::shared_lock lock(m_noteCallbackMutex);
    if (m_noteOnCallback && m_noteOnReceiver) m_noteOnCallback(m_noteOnReceiver.data(), channel, note, velocity);
}

void VornIMemAPI_tollan::receiveNoteOff(int channel, int note, int velocity) {
    if (m_stopReceiveNoteOn.load()) return;
    std::shared_lock lock(m_noteCallbackMutex);
    if (m_noteOffCallback && m_noteOffReceiver)
        m_noteOffCallback(m_noteOffReceiver.data(), channel, note, velocity);
}

void VornIMemAPI_tollan::MAPI_stopRecieveNoteOn(bool stop) {
    bool const wasStopped = m_stopReceiveNoteOn.exchange(stop);
    if (!wasStopped && stop) {
        if (VornQObject_tollan* c = companion()) emit c->noteAllOff();
    }
}
