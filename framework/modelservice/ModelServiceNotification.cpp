// Turning model and inside-value changes into alerts of the observer task, on
// the user-interface thread: at once when possible, otherwise through the
// pending list that the companion commits, or a marshal event.
#include "framework/modelservice/ModelServiceIMemAPI.h"

#include "framework/appserver/MarshallEvent.h"
#include "framework/memapi/MemAPITask.h"
#include "framework/memapi/ApiMutexScope.h"
#include "framework/modelservice/ModelServiceQObject.h"
#include "framework/utilities/Utilities.h"

#include <QLoggingCategory>
#include <QThread>

#include <memory>
#include <utility>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcNotification, "tollan.modelservice.notify")

} // namespace

UINT32 ModelServiceIMemAPI_tollan::packInsideAddress(short block, short parameter, short channel) {
    return ((static_cast<UINT32>(static_cast<UINT16>(block)) & 0xFFFu) << 20) |
           ((static_cast<UINT32>(static_cast<UINT16>(parameter)) & 0xFFFu) << 8) |
           (static_cast<UINT32>(static_cast<UINT16>(channel)) & 0xFFu);
}

void ModelServiceIMemAPI_tollan::unpackInsideAddress(UINT32 word, short& block, short& parameter, short& channel) {
    block = static_cast<short>(word >> 20);
    parameter = static_cast<short>((word >> 8) & 0xFFFu);
    channel = static_cast<short>(word & 0xFFu);
}

void ModelServiceIMemAPI_tollan::updateLeaf(void* node, int index) {
    ApiMutexScope lock(m_apiMutex.get());
    updateLeafHeld(node, index);
}

void ModelServiceIMemAPI_tollan::updateLeafHeld(void* node, int index) {
    const TMemLeaf leaf{node, static_cast<UINT32>(index)};
    // The companion is asked for only when the alert could go at once: a load
    // with updates off makes a record per changed leaf.
    if (m_updatesEnabled.load() && pendingListEmpty() &&
        (qobject_cast<ModelServiceQObject_tollan*>(m_companion.data()) == nullptr ||
         NS_Utilities_tollan::mainThreadRunning())) {
        IMemAPI::TSingleBaseAddress address{};
        if (findLeafAddress(leaf, address))
            update(address.block, address.parameter, address.channel);
        return;
    }
    appendLeafRecord(node, leaf.index, leafSlot(node, leaf.index));
    updateRequestHeld();
}

void ModelServiceIMemAPI_tollan::appendLeafRecord(void* node, UINT32 index, TLeafSlot* slot) {
    if (m_pendingBase + UINT32(m_pending.size()) >= kPendingSerialLimit)
        renumberPendingRecords(true);
    // One alert per leaf, where its latest change puts it: the leaf's earlier
    // record is marked rather than searched for and taken out of the list,
    // which a whole document's changes would make quadratic.
    UINT32& latest = slot ? slot->pendingSerial : m_pendingLeaves[node][index];
    const qsizetype earlier = pendingPlace(latest);
    if (earlier >= 0) {
        m_pending[earlier].state = TPendingState::Superseded;
        ++m_pendingSuperseded;
    }
    latest = m_pendingBase + UINT32(m_pending.size());
    m_pending.append(slot ? TPendingRecord{node, index, slot->address, TPendingState::Addressed}
                          : TPendingRecord{node, index, IMemAPI::TSingleBaseAddress{0, 0, 0}, TPendingState::LookUp});
    // Superseded records go in one pass once they are most of a long list, so a
    // leaf changing for long while updates are off keeps the list short.
    if (m_pendingSuperseded > kPendingSupersededCompact && m_pendingSuperseded * 2 > m_pending.size())
        renumberPendingRecords(false);
}

void ModelServiceIMemAPI_tollan::renumberPendingRecords(bool resetAll) {
    const auto held = UINT32(m_pending.size());
    m_pending.removeIf([](const TPendingRecord& record) { return record.state == TPendingState::Superseded; });
    m_pendingSuperseded = 0;
    // The records kept move: they take serials no earlier record had, so every
    // serial left behind by them reads as a committed list's.
    if (resetAll || m_pendingBase + held + UINT32(m_pending.size()) >= kPendingSerialLimit) {
        for (auto& entry : m_leafSlots) {
            for (TLeafSlot& slot : entry.second.dense)
                slot.pendingSerial = 0;
            for (TLeafSlot& slot : entry.second.sparse)
                slot.pendingSerial = 0;
        }
        m_pendingLeaves.clear();
        m_pendingBase = 1;
    } else {
        m_pendingBase += held;
    }
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        const TPendingRecord& record = m_pending[i];
        if (record.node)
            pendingSerialOf(record.node, record.word) = m_pendingBase + UINT32(i);
    }
}

void ModelServiceIMemAPI_tollan::advancePendingBase(qsizetype taken) {
    m_pendingLeaves.clear();
    if (m_pendingBase + UINT32(taken) < kPendingSerialLimit) {
        m_pendingBase += UINT32(taken);
        return;
    }
    // The list is empty now: only the leaves' serials start over.
    renumberPendingRecords(true);
}

void ModelServiceIMemAPI_tollan::updateInside(short block, short parameter, short channel) {
    ApiMutexScope lock(m_apiMutex.get());
    if (m_updatesEnabled.load() && pendingListEmpty() &&
        (!m_companion || NS_Utilities_tollan::mainThreadRunning())) {
        update(block, parameter, channel);
        return;
    }
    m_pending.append(TPendingRecord{nullptr, packInsideAddress(block, parameter, channel)});
    updateRequest();
}

void ModelServiceIMemAPI_tollan::updateRequest() {
    ApiMutexScope lock(m_apiMutex.get());
    updateRequestHeld();
}

void ModelServiceIMemAPI_tollan::updateRequestHeld() {
    if (!m_updatesEnabled.load() || m_updateRequestPending)
        return;
    auto* companion = qobject_cast<ModelServiceQObject_tollan*>(m_companion.data());
    if (!companion)
        return;
    // A blocked emission would leave the request pending for ever; the
    // binding that blocked the companion asks again when it is done.
    if (companion->signalsBlocked())
        return;
    m_updateRequestPending = true;
    emit companion->updateRequest();
}

void ModelServiceIMemAPI_tollan::updateCommit() {
    ApiMutexScope lock(m_apiMutex.get());
    m_updateRequestPending = false;
    if (!m_updatesEnabled.load())
        return;
    // Reports made while the records are delivered queue up behind them, with
    // serials past these records'.
    QList<TPendingRecord> records = std::exchange(m_pending, {});
    advancePendingBase(records.size());
    m_pendingSuperseded = 0;
    const bool outerCommit = std::exchange(m_committing, true);
    // The walk stays on one thread: asked once, not per record.
    const bool onMainThread = NS_Utilities_tollan::mainThreadRunning();
    for (const TPendingRecord& record : records) {
        switch (record.state) {
        case TPendingState::Superseded:
            continue; // a later record of the leaf alerts it
        case TPendingState::Addressed:
            deliver(record.address.block, record.address.parameter, record.address.channel, onMainThread);
            break;
        case TPendingState::LookUp: {
            IMemAPI::TSingleBaseAddress address{};
            if (findLeafAddress(TMemLeaf{record.node, record.word}, address))
                deliver(address.block, address.parameter, address.channel, onMainThread);
            break;
        }
        case TPendingState::Inside: {
            short block = 0;
            short parameter = 0;
            short channel = 0;
            unpackInsideAddress(record.word, block, parameter, channel);
            deliver(block, parameter, channel, onMainThread);
            break;
        }
        }
    }
    m_committing = outerCommit;
    // The next load fills a list as long again: it keeps this one's room
    // instead of growing from nothing.
    if (m_pending.isEmpty()) {
        records.clear();
        m_pending.swap(records);
    }
    // What arrived during the walk waits for a commit of its own.
    if (!m_committing && !m_pending.isEmpty())
        updateRequest();
}

void ModelServiceIMemAPI_tollan::update(short block, short parameter, short channel) const {
    deliver(block, parameter, channel, NS_Utilities_tollan::mainThreadRunning());
}

void ModelServiceIMemAPI_tollan::deliver(short block, short parameter, short channel, bool onMainThread) const {
    if (MAPI_suspended() != S_OK && onMainThread) {
        triggerMemAPITask(block, parameter, channel);
        return;
    }
    ApiMutexScope lock(m_apiMutex.get());
    auto* companion = qobject_cast<ModelServiceQObject_tollan*>(m_companion.data());
    if (!TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(
            companion, &ModelServiceIMemAPI_tollan::triggerMemAPITask_bridge, block, parameter, channel)))
        qCWarning(lcNotification) << "update: no marshal dispatcher; the alert of" << block << parameter << channel
                                  << "is dropped";
}

void ModelServiceIMemAPI_tollan::triggerMemAPITask_bridge(QObject* companion, int block, int parameter,
                                                          int channel) {
    auto* typed = qobject_cast<ModelServiceQObject_tollan*>(companion);
    if (!typed)
        return;
    if (ModelServiceIMemAPI_tollan* owner = typed->owner())
        owner->triggerMemAPITask(static_cast<short>(block), static_cast<short>(parameter),
                                 static_cast<short>(channel));
}

void ModelServiceIMemAPI_tollan::triggerMemAPITask(short block, short parameter, short channel) const {
    if (MAPI_closingDown(false) == S_OK)
        return;
    if (MemAPITask* task = MAPI_memApiTaskObject(nullptr))
        task->alertProxy(block, parameter, channel, ApiMutexScope::heldHere(m_apiMutex.get()));
}

MemAPITask* ModelServiceIMemAPI_tollan::MAPI_memApiTaskObject(SINT32* result) const {
    ApiMutexScope lock(m_apiMutex.get());
    // Outside initialize and terminate no thread is started.
    if (!m_task && m_apiMutex) {
        m_task = std::make_unique<MemAPITask>(const_cast<ModelServiceIMemAPI_tollan*>(this));
        const_cast<ModelServiceIMemAPI_tollan*>(this)->m_taskThread = m_task.get();
        m_startedTask = nullptr;
    }
    // Not while a constructor may still be building the subclass whose
    // functions the thread calls. A thread once started is running or has
    // finished from then on, so every alert need not ask it again.
    if (m_task && m_startedTask != m_task.get() && m_taskStartHolds.load() == 0) {
        if (!m_task->isRunning() && !m_task->isFinished() && !m_task->stopRequested())
            m_task->start(QThread::InheritPriority);
        if (m_task->isRunning() || m_task->isFinished())
            m_startedTask = m_task.get();
    }
    if (result)
        *result = m_task ? S_OK : E_FAIL;
    return m_task.get();
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_setUpdatesEnabled(bool enable) {
    ApiMutexScope lock(m_apiMutex.get());
    if (m_updatesEnabled.load() == enable)
        return E_FAIL;
    m_updatesEnabled.store(enable);
    if (!m_pending.isEmpty()) {
        if (NS_Utilities_tollan::mainThreadRunning())
            updateCommit();
        else
            updateRequest();
    }
    return S_OK;
}

HRESULT ModelServiceIMemAPI_tollan::enableUpdatesDeferred() {
    ApiMutexScope lock(m_apiMutex.get());
    if (m_updatesEnabled.load())
        return E_FAIL;
    m_updatesEnabled.store(true);
    if (m_pending.isEmpty())
        return S_OK;
    auto* companion = qobject_cast<ModelServiceQObject_tollan*>(m_companion.data());
    if (companion && !companion->signalsBlocked())
        updateRequestHeld();
    else if (NS_Utilities_tollan::mainThreadRunning())
        updateCommit();
    return S_OK;
}

bool ModelServiceIMemAPI_tollan::MAPI_isUpdatesEnabled() const {
    return m_updatesEnabled.load();
}

void ModelServiceIMemAPI_tollan::initializeLeaves(void*) {}
