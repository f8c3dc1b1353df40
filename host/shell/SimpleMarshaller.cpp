/*
 * Runs host calls on the user-interface thread through posted records. A record holds a counted
 * target and its own copy of the arguments; post hands it to an event, whose delivery runs a
 * static process function that casts the target, repeats the call, stores the result and, except
 * for removeUI, raises done. A waiting poster polls the done and abandoned flags from its own
 * thread, so those fields are atomic. Poster and event each hold a share, and whoever drops the
 * last one causes the deletion.
 */
#include "host/shell/SimpleMarshaller.h"

#include "framework/utilities/Utilities.h"
#include "host/shell/CompIPersistStream.h"
#include "host/shell/CompIPropertyPage.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <utility>

namespace {

class TMarshallerSteadyClock_tollan final : public IMarshallerClock_tollan {
public:
    // A steady clock, so that setting the system time can neither cut a wait short nor prolong it.
    SINT64 nowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void sleepMs(int milliseconds) override { NS_Utilities_tollan::milisecondDelay(milliseconds); }
};

// Borrowed, not owned; null selects the steady clock. waitForResult picks its clock once at the
// start, so a replaced clock must outlive the waits already running on it.
std::atomic<IMarshallerClock_tollan*> s_marshallerClock{nullptr};
std::atomic<int> s_marshallerLiveRecords{0};

IMarshallerClock_tollan& marshallerWaitClock() {
    static TMarshallerSteadyClock_tollan steady;
    IMarshallerClock_tollan* clock = s_marshallerClock.load();
    return clock != nullptr ? *clock : steady;
}

// The plain callback for deferred deletion; QObject's virtual destructor reaches the derived
// record, which releases its stream or target here.
void marshallerDeleteRecord(QObject* record) {
    delete record;
}

} // namespace

// Carries a record to the dispatcher and holds the record's event share: it
// lets go after the process function ran, or when dropped undelivered.
class TMarshallerEvent_tollan final : public TMarshallEvent_tollan {
public:
    TMarshallerEvent_tollan(TSimpleMarshaller* record, PlainCallback callback)
        : TMarshallEvent_tollan(record, callback), m_record(record) {}
    // Does something only when process has not run, since process empties m_record. The mark has
    // to come before the share is dropped, because the record may be gone afterwards.
    ~TMarshallerEvent_tollan() override {
        if (TSimpleMarshaller* record = std::exchange(m_record, nullptr)) {
            record->markAbandoned();
            record->dropShare();
        }
    }
    void process() override {
        // Taken out first, so that the destructor finds null and does not drop the same share a
        // second time.
        TSimpleMarshaller* record = std::exchange(m_record, nullptr);
        if (record == nullptr) return;
        TMarshallEvent_tollan::process();
        record->dropShare();
    }

private:
    TSimpleMarshaller* m_record;
};

TSimpleMarshaller::TSimpleMarshaller(IUnknown* target) : m_target(target) {
    if (m_target != nullptr) m_target->AddRef();
    // The record is deleted on the user-interface thread, whichever thread made it.
    if (QCoreApplication* app = QCoreApplication::instance()) moveToThread(app->thread());
    s_marshallerLiveRecords.fetch_add(1);
}

TSimpleMarshaller::~TSimpleMarshaller() {
    markDone();
    if (IUnknown* target = std::exchange(m_target, nullptr)) target->Release();
    s_marshallerLiveRecords.fetch_sub(1);
}

// Call it after setResult: a waiter on another thread reads the result as soon as it sees done,
// and would otherwise pick up the initial 0.
void TSimpleMarshaller::markDone() {
    m_done.fetch_add(1);
}

SINT32 TSimpleMarshaller::waitForResult(bool deleteAfter) {
    SINT32 answer = E_FAIL;
    // The user-interface thread must not wait here, since it is the one that has to deliver the
    // event; it gets E_FAIL without a look at the record.
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        if (!deleteAfter) {
            IMarshallerClock_tollan& clock = marshallerWaitClock();
            const SINT64 start = clock.nowMs();
            while (!isDone() && !m_abandoned.load()) {
                // The limit must be exceeded, not just reached: with sleeps of exactly 10 ms the
                // look at 60000 still sleeps, and the one at 60010 gives up.
                if (clock.nowMs() - start > kWaitLimitMs) break;
                clock.sleepMs(kWaitSliceMs);
            }
        }
        // Done is looked at once more, so a result that arrived during the last sleep still
        // counts. An abandoned record was not run and gives 0.
        answer = isDone() ? result() : 0;
    }
    // Last, because the record may be deleted by this; the answer was read before.
    if (deleteAfter) dropShare();
    return answer;
}

void TSimpleMarshaller::dropShare() {
    // fetch_sub gives the count before the subtraction: of two shares the first to go sees 2 and
    // returns, the second sees 1 and deletes.
    if (m_shares.fetch_sub(1) != 1) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == thread()) {
        delete this;
        return;
    }
    // Nothing else holds it: deleted at the user-interface thread's next event
    // processing (a plain event, so also outside a running event loop).
    if (!TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(this, &marshallerDeleteRecord)))
        delete this; // no dispatcher: nothing of Qt can reach it any more
}

TSimpleMarshaller* TSimpleMarshaller::post(std::unique_ptr<TSimpleMarshaller> record,
                                           TMarshallEvent_tollan::PlainCallback process, bool posterWaits) {
    if (!record) return nullptr;
    TSimpleMarshaller* posted = record.release();
    // Set before the event exists: the other thread may run it and drop its share before post even
    // returns.
    posted->m_shares.store(posterWaits ? 2 : 1);
    // On failure the event is dropped at once and gives its share up.
    TMarshallEvent_tollan::post(std::make_unique<TMarshallerEvent_tollan>(posted, process));
    // After a failed post a waiting poster still owns a live record, marked abandoned, so its
    // waitForResult(false) ends without sleeping. Without a waiter the record may already be
    // deleted here.
    return posterWaits ? posted : nullptr;
}

IMarshallerClock_tollan* TSimpleMarshaller::setWaitClock(IMarshallerClock_tollan* clock) {
    return s_marshallerClock.exchange(clock);
}

int TSimpleMarshaller::liveRecords() {
    return s_marshallerLiveRecords.load();
}

// ---- The records ---------------------------------------------------------------

IPropertyPage_Activate_params_tollan::IPropertyPage_Activate_params_tollan(IUnknown* target,
                                                                           MPHostWindowRef parent,
                                                                           const MPRect_tollan* givenRect)
    : TSimpleMarshaller(target), parentWindow(parent) {
    // Copied, so the record does not depend on the caller's rectangle once the poster has gone on.
    if (givenRect != nullptr) {
        rect = *givenRect;
        hasRect = true;
    }
}

void IPropertyPage_Activate_params_tollan::process(QObject* posted) {
    auto* record = dynamic_cast<IPropertyPage_Activate_params_tollan*>(posted);
    if (record == nullptr) return;
    auto* page = dynamic_cast<IPropertyPage_tollan*>(record->target());
    // A target that is no property page still yields a result and done, so a waiter gets E_FAIL at
    // once and does not sit out the limit.
    record->setResult(page != nullptr ? page->Activate(record->parentWindow,
                                                       record->hasRect ? &record->rect : nullptr, false)
                                      : E_FAIL);
    record->markDone();
}

IPropertyPage_Show_params_tollan::IPropertyPage_Show_params_tollan(IUnknown* target, UINT32 command)
    : TSimpleMarshaller(target), showCommand(command) {}

void IPropertyPage_Show_params_tollan::process(QObject* posted) {
    auto* record = dynamic_cast<IPropertyPage_Show_params_tollan*>(posted);
    if (record == nullptr) return;
    auto* page = dynamic_cast<IPropertyPage_tollan*>(record->target());
    record->setResult(page != nullptr ? page->Show(record->showCommand) : E_FAIL);
    record->markDone();
}

IPropertyPage_Move_params_tollan::IPropertyPage_Move_params_tollan(IUnknown* target,
                                                                   const MPRect_tollan& givenRect)
    : TSimpleMarshaller(target), rect(givenRect) {}

// Hands the page the address of the record's own rectangle, which lives until the event drops its
// share after this function.
void IPropertyPage_Move_params_tollan::process(QObject* posted) {
    auto* record = dynamic_cast<IPropertyPage_Move_params_tollan*>(posted);
    if (record == nullptr) return;
    auto* page = dynamic_cast<IPropertyPage_tollan*>(record->target());
    record->setResult(page != nullptr ? page->Move(&record->rect) : E_FAIL);
    record->markDone();
}

IPropertyPage_removeUI_params_tollan::IPropertyPage_removeUI_params_tollan(IUnknown* target)
    : TSimpleMarshaller(target) {}

// Stores no result and does not raise done, so post it with posterWaits false; a waiter would stay
// until the limit.
void IPropertyPage_removeUI_params_tollan::process(QObject* posted) {
    auto* record = dynamic_cast<IPropertyPage_removeUI_params_tollan*>(posted);
    if (record == nullptr) return;
    if (auto* page = dynamic_cast<CompIPropertyPage_tollan*>(record->target())) page->removeUI();
}

IPersistStream_Load_params_tollan::IPersistStream_Load_params_tollan(IUnknown* target, IStream* givenStream)
    : TSimpleMarshaller(target), stream(givenStream) {
    if (stream != nullptr) stream->AddRef();
}

IPersistStream_Load_params_tollan::~IPersistStream_Load_params_tollan() {
    // Dropped before it ran.
    if (IStream* held = std::exchange(stream, nullptr)) held->Release();
}

void IPersistStream_Load_params_tollan::process(QObject* posted) {
    auto* record = dynamic_cast<IPersistStream_Load_params_tollan*>(posted);
    if (record == nullptr) return;
    auto* component = dynamic_cast<CompIPersistStream_tollan*>(record->target());
    record->setResult(component != nullptr ? component->Load(record->stream) : E_FAIL);
    // Given back right after Load, not when the record is deleted, which a waiting poster can
    // delay. Emptying the field keeps the destructor from releasing it again.
    if (IStream* held = std::exchange(record->stream, nullptr)) held->Release();
    record->markDone();
}
