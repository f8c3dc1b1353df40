// Undo and redo of the object: records of parameter values (the copy format of
// the bound widgets) on two bounded stacks; undoing one writes its values back and
// keeps the values it replaced as a record for the other direction.
#include "console/VornIMemAPI.h"

#include "console/VornQObject.h"
#include "framework/memapi/MemProxy.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/ApiMutexScope.h"

#include <QBuffer>
#include <QDataStream>
#include <QIODevice>
#include <QLoggingCategory>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcVornUndo, "tollan.console.undo")

// The entries of a record, read within its bytes. Pages and add-ons make records
// themselves: an entry cut short or of a kind no parameter has ends the record,
// and what came before it still counts.
QList<TParamInfo> vornUndoEntriesOf(const QByteArray& record) {
    QList<TParamInfo> entries;
    QDataStream in(record);
    while (!in.atEnd()) {
        TParamInfoReader entry(nullptr);
        if (!entry.read(in)) {
            qCWarning(lcVornUndo) << "undo record of" << record.size() << "bytes: entry" << entries.size() + 1
                                  << "cut short or corrupt; the record ends there";
            break;
        }
        entries.append(entry);
    }
    return entries;
}

} // namespace

QByteArray VornIMemAPI_tollan::undoRecordOf(const QList<TMemProxy_tollan*>& proxies) {
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        for (TMemProxy_tollan* proxy : proxies) {
            if (!proxy) break;
            proxy->copyParameters(out, 0);
        }
    }
    return bytes;
}

int VornIMemAPI_tollan::pushUndoObject(QBuffer* record, bool toUndoStack, bool clearRedo, bool) {
    if (!record) return 0;
    // The bytes are taken now: the buffer goes, whatever array it was writing into.
    QByteArray bytes = record->data();
    delete record;
    return pushUndoRecord(std::move(bytes), toUndoStack, clearRedo);
}

int VornIMemAPI_tollan::pushUndoRecord(QByteArray record, bool toUndoStack, bool clearRedo) {
    if (record.isEmpty()) return 0;
    int result = 1;
    {
        ApiMutexScope lock(m_apiMutex.get());
        if (clearRedo) m_redoStack.clear();
        QList<QByteArray>& target = toUndoStack ? m_undoStack : m_redoStack;
        // The same step twice in a row is kept once.
        if (toUndoStack && !target.isEmpty() && target.constLast() == record) {
            target.removeLast();
            result = 0;
        }
        target.append(std::move(record));
        while (target.size() > kUndoStackLimit)
            target.removeFirst();
    }
    undoStatusUpdate();
    return result;
}

bool VornIMemAPI_tollan::updateUndoRedoStatus() {
    ApiMutexScope lock(m_apiMutex.get());
    bool const undo = !m_undoStack.isEmpty();
    bool const redo = !m_redoStack.isEmpty();
    bool const changed = undo != m_undoAvailable || redo != m_redoAvailable;
    m_undoAvailable = undo;
    m_redoAvailable = redo;
    return changed;
}

void VornIMemAPI_tollan::undoStatusUpdate() {
    // Emitted without the API mutex: the receivers ask the stacks again.
    if (updateUndoRedoStatus()) {
        if (VornQObject_tollan* c = companion()) emit c->updateUndoRedoStatus();
    }
}

HRESULT VornIMemAPI_tollan::MAPI_performUndoRedo(bool undo) {
    QByteArray record;
    bool popped = false;
    {
        ApiMutexScope lock(m_apiMutex.get());
        QList<QByteArray>& source = undo ? m_undoStack : m_redoStack;
        if (!source.isEmpty()) {
            record = source.takeLast();
            popped = true;
        }
    }
    if (!popped) {
        m_undoRetake.store(true);
        return E_FAIL;
    }

    QList<TParamInfo> const entries = vornUndoEntriesOf(record);
    // The values about to be replaced, for the other direction.
    QByteArray inverse;
    {
        QDataStream out(&inverse, QIODevice::WriteOnly);
        for (TParamInfo current : entries) {
            getParamInfo(current);
            TParamInfoWriter const written(current, &out);
        }
    }
    pushUndoRecord(std::move(inverse), !undo, false);

    for (const TParamInfo& entry : entries)
        setParamInfo(entry);

    QList<IMemAPI::TSingleBaseAddress> addresses;
    for (const TParamInfo& entry : entries) {
        QString name;
        bool valid = false;
        MAPI_getParamName(entry.block, entry.parameter, entry.channel, name, &valid);
        if (!valid) continue;
        IMemAPI::TSingleBaseAddress address{};
        address.block = entry.block;
        address.channel = entry.channel;
        address.parameter = entry.parameter;
        addresses.append(address);
    }
    if (VornQObject_tollan* c = companion()) {
        if (!addresses.isEmpty()) emit c->performedUndoRedo(undo, addresses);
    }
    undoStatusUpdate();
    // The next drag starts from the values now in place.
    m_undoRetake.store(true);
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_save4undo(TMemProxy_tollan* proxy) {
    if (!proxy) return E_FAIL;
    pushUndoRecord(undoRecordOf({proxy}), true, true);
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_pushUndoObject(QBuffer* buffer) {
    pushUndoObject(buffer, true, true, false);
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_flushUndoBuffers() {
    {
        ApiMutexScope lock(m_apiMutex.get());
        m_undoStack.clear();
        m_redoStack.clear();
    }
    undoStatusUpdate();
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_canUndoRedo(bool undo) {
    ApiMutexScope lock(m_apiMutex.get());
    return (undo ? m_undoStack : m_redoStack).isEmpty() ? E_FAIL : S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_connectPerformedUndoRedo(QObject* receiver, const char* slot) {
    VornQObject_tollan* c = companion();
    if (!c || !receiver || !slot) return E_FAIL;
    return QObject::connect(c, "2performedUndoRedo( bool, QList<IMemAPI::TSingleBaseAddress> )", receiver, slot,
                            Qt::AutoConnection)
               ? S_OK
               : E_FAIL;
}

HRESULT VornIMemAPI_tollan::MAPI_connectUpdateUndoRedoStatus(QObject* receiver, const char* slot) {
    VornQObject_tollan* c = companion();
    if (!c || !receiver || !slot) return E_FAIL;
    return QObject::connect(c, "2updateUndoRedoStatus()", receiver, slot, Qt::AutoConnection) ? S_OK : E_FAIL;
}

void VornIMemAPI_tollan::newUndoAction() {
    m_undoKeyWidget = nullptr;
}

int VornIMemAPI_tollan::undoStackSize() const {
    ApiMutexScope lock(m_apiMutex.get());
    return int(m_undoStack.size());
}

int VornIMemAPI_tollan::redoStackSize() const {
    ApiMutexScope lock(m_apiMutex.get());
    return int(m_redoStack.size());
}
