/*
 * Runs a thread that sleeps until it is woken and then scans the parameter memory for dirty
 * entries, which it announces to their observers and, for the sm flags, also posts as MIDI
 * messages. alert raises a counter that run waits on and resets before each scan; run passes the
 * blocks to processSingleElement, which calls alertProxy for each dirty address. The stop flag is
 * looked at between steps, so a termination request ends a scan early.
 */
#include "framework/memapi/MemAPITask.h"
#include "framework/utilities/ThreadJoin.h"

#include "framework/memapi/MemAPIGuards.h"
#include "framework/memapi/ObserverProxy.h"

#include <QLoggingCategory>

#include <chrono>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcMemAPITask, "tollan.memapi.task")

constexpr unsigned long kLockPollMs = 1;

} // namespace

MemAPITask::MemAPITask(IMemAPI* api) : QThread(nullptr), m_api(api) {}

MemAPITask::~MemAPITask() {
    // A thread object must not go while its thread runs.
    MemAPITask::requestTermination();
    Tollan_Threads::join(this);
}

void MemAPITask::alert() const {
    m_wakeRequests.fetch_add(1);
    std::lock_guard locker(m_waitMutex);
    m_wakeCondition.notify_all();
}

// The flag is set before the wake-up, so the woken thread finds it.
void MemAPITask::requestTermination() {
    m_stop.store(true);
    alert();
    alert();
}

bool MemAPITask::alertProxy(int block, int parameter, int channel, bool lockHeld) {
    if (!m_api)
        return false;
    UINT32 key = 0;
    if (!IMemAPI::observerKey(block, parameter, channel, key)) {
        qCWarning(lcMemAPITask) << "alertProxy: address" << block << parameter << channel << "has no observer key";
        return false;
    }
    // Lives to the end of the function, so the observer that was found is also activated under the
    // mutex. It stays empty when the caller already holds the lock.
    std::optional<TMemAPILocker> locker;
    if (!lockHeld)
        locker.emplace(*m_api);
    TObserverProxy* observer = m_api->MAPI_findObserver(key, nullptr);
    if (!observer || m_api->MAPI_blocked() == S_OK)
        return false;
    observer->activate(nullptr);
    return true;
}

// Polls instead of blocking: a thread that holds the mutex while it waits for this task to end
// would otherwise never see it finish.
bool MemAPITask::pollLock() {
    while (m_api->MAPI_tryLock() != S_OK) {
        if (m_stop.load())
            return false;
        QThread::msleep(kLockPollMs);
    }
    return true;
}

void MemAPITask::processSingleElement(int block) {
    if (!m_api || m_stop.load())
        return;
    const unsigned int lcd = m_api->MAPI_lcdFlags(nullptr);
    const unsigned int sm = m_api->MAPI_smFlags(nullptr);
    HRESULT dirty = E_FAIL;
    {
        // Held for the block's check alone and given back before the walk below.
        const PolledLock held(*this);
        if (!held.locked())
            return;
        dirty = m_api->MAPI_getElementDirty(static_cast<short>(block), lcd | sm);
    }
    if (dirty != S_OK)
        return;

    const int parameters = m_api->MAPI_getNumParams(static_cast<short>(block), nullptr);
    const auto channels = static_cast<SINT16>(m_api->MAPI_getNumChannels(static_cast<short>(block), nullptr));
    for (int parameter = 0; parameter < parameters && !m_stop.load(); ++parameter) {
        for (int channel = 0; channel < channels && !m_stop.load(); ++channel) {
            // Taken anew for each address, so other threads can get the mutex between two of them.
            const PolledLock held(*this);
            if (!held.locked())
                return;
            const auto b = static_cast<short>(block);
            const auto p = static_cast<short>(parameter);
            const auto c = static_cast<short>(channel);
            const bool smDirty = m_api->MAPI_getIndParamDirty(b, p, c, sm, true) == S_OK;
            // Asked separately rather than joined with ||, so the second query is made even when
            // the first one succeeds.
            const bool lcdDirty = m_api->MAPI_getIndParamDirty(b, p, c, lcd, true) == S_OK;
            if (smDirty || lcdDirty)
                alertProxy(block, parameter, channel);
            if (smDirty && !m_stop.load()) {
                int value = 0;
                // A value that could not be read is not sent.
                if (m_api->MAPI_getIndParamDirectMemAPI(value, b, p, c) == S_OK)
                    m_api->MAPI_postParamChangeMIDImsg(b, p, c, value);
                else
                    qCWarning(lcMemAPITask) << "parameter" << block << parameter << channel
                                            << "flagged for sending but unreadable; not sent";
            }
        }
    }
}

void MemAPITask::run() {
    Tollan_Threads::TRunScope runScope(this);
    // Read once at the start. Without an interface the count is 0, and the loop only waits for the
    // stop.
    const auto blocks = m_api ? static_cast<SINT16>(m_api->MAPI_getNumElements(nullptr)) : SINT16(0);
    while (!m_stop.load()) {
        {
            std::unique_lock locker(m_waitMutex);
            while (m_wakeRequests.load() <= 0 && !m_stop.load())
                m_wakeCondition.wait_for(locker, std::chrono::milliseconds(kWaitStepMs));
        }
        // Requests that came in meanwhile are merged into this scan.
        m_wakeRequests.fetch_sub(m_wakeRequests.load());
        // The second pass finds parameters that were flagged behind the first one's position.
        for (int pass = 0; pass < 2 && !m_stop.load(); ++pass) {
            for (int block = 0; block < blocks && !m_stop.load(); ++block)
                processSingleElement(block);
        }
    }
}
