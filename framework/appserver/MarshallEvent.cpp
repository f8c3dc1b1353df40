#include "framework/appserver/MarshallEvent.h"

#include "IUnknown.h"
#include "framework/appserver/AppServer.h"
#include "framework/utilities/ThreadJoin.h"
#include "framework/utilities/Utilities.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>

void TMarshallEvent_tollan::setTarget(QObject* target)
{
    if (target && dynamic_cast<IWithoutProtection_tollan*>(target)) {
        m_plain = target;
    } else if (target) {
        m_guarded = target;
        m_hasGuardedTarget = true;
    }
}

TMarshallEvent_tollan::TMarshallEvent_tollan(QObject* target, PlainCallback callback)
    : QEvent(kMarshallEventPlain)
    , m_callback(callback)
{
    setTarget(target);
}

TMarshallEvent_tollan::TMarshallEvent_tollan(QObject* target, IntCallback callback, int value)
    : QEvent(kMarshallEventInt)
    , m_callback(callback)
{
    setTarget(target);
    m_words[0] = value;
}

TMarshallEvent_tollan::TMarshallEvent_tollan(QObject* target, UIntCallback callback, unsigned int value)
    : QEvent(kMarshallEventUInt)
    , m_callback(callback)
    , m_unsigned(value)
{
    setTarget(target);
}

TMarshallEvent_tollan::TMarshallEvent_tollan(QObject* target, ObjectCallback callback, QObject* object)
    : QEvent(kMarshallEventObject)
    , m_callback(callback)
    , m_object(std::make_unique<QPointer<QObject>>(object))
{
    setTarget(target);
}

TMarshallEvent_tollan::TMarshallEvent_tollan(QObject* target, ThreeIntsCallback callback, int first, int second,
                                             int third)
    : QEvent(kMarshallEventThreeInts)
    , m_callback(callback)
    , m_words{first, second, third}
{
    setTarget(target);
}

TMarshallEvent_tollan::TMarshallEvent_tollan(QObject* target, StringCallback callback, QString* text)
    : QEvent(kMarshallEventString)
    , m_callback(callback)
    , m_text(text)
{
    setTarget(target);
}

TMarshallEvent_tollan::~TMarshallEvent_tollan()
{
    // A posted event may be deleted undelivered by the queue on another thread.
    Tollan_Threads::takeOver(this);
}

bool TMarshallEvent_tollan::resolveTarget(QObject*& target) const
{
    target = m_plain ? m_plain : m_guarded.data();
    return target || !m_hasGuardedTarget;
}

void TMarshallEvent_tollan::process()
{
    QObject* target = nullptr;
    // A call aimed at an object that is gone has nothing left to act on.
    if (!resolveTarget(target))
        return;
    switch (static_cast<int>(type())) {
    case int(kMarshallEventPlain):
        if (auto callback = std::get<PlainCallback>(m_callback))
            callback(target);
        break;
    case int(kMarshallEventInt):
        if (auto callback = std::get<IntCallback>(m_callback))
            callback(target, m_words[0]);
        break;
    case int(kMarshallEventUInt):
        if (auto callback = std::get<UIntCallback>(m_callback))
            callback(target, m_unsigned);
        break;
    case int(kMarshallEventObject):
        if (auto callback = std::get<ObjectCallback>(m_callback))
            callback(target, m_object ? m_object->data() : nullptr);
        break;
    case int(kMarshallEventThreeInts):
        if (auto callback = std::get<ThreeIntsCallback>(m_callback))
            callback(target, m_words[0], m_words[1], m_words[2]);
        break;
    case int(kMarshallEventString):
        if (auto callback = std::get<StringCallback>(m_callback))
            callback(target, m_text.get());
        break;
    default:
        break;
    }
}

bool TMarshallEvent_tollan::post(std::unique_ptr<TMarshallEvent_tollan> event)
{
    if (!event)
        return false;
    // Held while posting, so the dispatcher cannot be deleted meanwhile.
    QMutexLocker locker(&CAppServertollan::dispatcherLock());
    CMarshallDispatcher_tollan* dispatcher = CAppServertollan::s_marshallDispatcher.load();
    if (!dispatcher) {
        qWarning("TMarshallEvent_tollan::post: no dispatcher (Qt is not running); event of type %d dropped",
                 int(event->type()));
        return false;
    }
    Tollan_Threads::publish(event.get());
    QCoreApplication::postEvent(dispatcher, event.release());
    return true;
}

// ---- Synchronous form --------------------------------------------------------------

namespace {

// What the caller and the user-interface thread share for one call.
struct SendState {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;   // the callback runs or ran; the caller waits for it
    bool finished = false;  // ran, or the event is gone without running
    bool abandoned = false; // the caller gave up before it started
    bool ran = false;
    SINT32 result = E_FAIL;
};

// How long the caller sleeps between looks at the application's state.
constexpr std::chrono::milliseconds kSendPollSlice{10};

class TSendEvent : public TMarshallEvent_tollan {
public:
    TSendEvent(QObject* target, ResultCallback callback, int first, int second, int third,
               std::shared_ptr<SendState> state)
        : TMarshallEvent_tollan(target, ThreeIntsCallback(nullptr), first, second, third)
        , m_callback(callback)
        , m_first(first)
        , m_second(second)
        , m_third(third)
        , m_state(std::move(state))
    {
    }

    ~TSendEvent() override
    {
        // Also deleted by the queue (dropped undelivered) on the thread that
        // owns it, which is not the one that posted it.
        Tollan_Threads::takeOver(this);
        // Dropped undelivered (the dispatcher or the application went away):
        // the caller stops waiting at once.
        std::lock_guard lock(m_state->mutex);
        m_state->finished = true;
        m_state->changed.notify_all();
    }

    void process() override
    {
        QObject* target = nullptr;
        const bool alive = resolveTarget(target);
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->abandoned || !alive || !m_callback) {
                m_state->finished = true;
                m_state->changed.notify_all();
                return;
            }
            m_state->started = true;
        }
        const SINT32 result = m_callback(target, m_first, m_second, m_third);
        std::lock_guard lock(m_state->mutex);
        m_state->result = result;
        m_state->ran = true;
        m_state->finished = true;
        m_state->changed.notify_all();
    }

private:
    ResultCallback m_callback;
    int m_first;
    int m_second;
    int m_third;
    std::shared_ptr<SendState> m_state;
};

bool applicationGoingAway()
{
    return !QCoreApplication::instance() || QCoreApplication::closingDown()
        || CMarshallDispatcher_tollan::eventLoopLeft();
}

} // namespace

SINT32 TMarshallEvent_tollan::send(QObject* target, ResultCallback callback, int first, int second, int third,
                                   SINT32 timeoutMs, bool* ran)
{
    if (ran)
        *ran = false;
    if (!callback)
        return E_FAIL;
    // Posting and then waiting from the user-interface thread would wait for
    // itself: run the call here.
    if (NS_Utilities_tollan::mainThreadRunning()) {
        if (ran)
            *ran = true;
        return callback(target, first, second, third);
    }
    if (applicationGoingAway()) {
        qWarning("TMarshallEvent_tollan::send: the user-interface thread is not taking calls; call not run");
        return E_FAIL;
    }

    auto state = std::make_shared<SendState>();
    if (!post(std::make_unique<TSendEvent>(target, callback, first, second, third, state)))
        return E_FAIL;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<SINT32>(timeoutMs, 0));
    std::unique_lock lock(state->mutex);
    while (!state->finished) {
        if (!state->started && (std::chrono::steady_clock::now() >= deadline || applicationGoingAway())) {
            // Not started yet: it never will.
            state->abandoned = true;
            qWarning("TMarshallEvent_tollan::send: gave up after %d ms or at shut-down; call not run", timeoutMs);
            return E_FAIL;
        }
        // Once started, the call is waited for to its end.
        state->changed.wait_for(lock, kSendPollSlice);
    }
    if (ran)
        *ran = state->ran;
    return state->ran ? state->result : E_FAIL;
}
