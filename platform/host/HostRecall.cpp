/*
 * Runs the editor's recall on a worker thread and turns what was seen of it into one ending for
 * the status bar. start() clears the last run's record, takes a new number and launches the
 * worker; reports from the editor's threads go into m_outcome under m_lock, while texts and the
 * end cross to the user-interface thread through the relay's queued signals. There finished()
 * joins the worker, gathers the evidence with outcomeNow() and lets hostRecallEnding() choose the
 * reason. HostTransferStatus words other endings and the link's state, and leaves to the recall
 * what the recall says itself.
 */
#include "platform/host/HostRecall.h"

#include "host/shell/MPClientInterfaces.h"
#include "platform/host/HostApplication.h"
#include "platform/host/HostObject.h"

#include "console/Fullsnap.h"
#include "console/SyncManager.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/memapi/SimpleNotifier.h"

#include <QAction>
#include <QMetaObject>

namespace tollan_host {

namespace {

// The text is UTF-16 ended by a zero unit; null gives an empty string. The count is in 16-bit
// units, as fromUtf16 takes it, so a surrogate pair counts as two.
QString hostRecallText(const unsigned short* text) {
    if (text == nullptr) return {};
    qsizetype length = 0;
    while (text[length] != 0)
        ++length;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

} // namespace

// The first test that holds decides, so their order is the precedence. A run that reached 100
// without a failure is done even when cancelAsked is set, since the cancel came too late; one
// asked to stop at 40 is cancelled, whatever the ports or the synchronisation say.
Transfer::Ending hostRecallEnding(const HostRecallOutcome& outcome) {
    using Transfer::Outcome;
    using Transfer::Reason;
    constexpr Transfer::Kind kRecall = Transfer::Kind::Recall;
    const Transfer::Ending& editor = outcome.editorEnding;
    // The editor reports 100 only with its success.
    if (!outcome.failureReported && outcome.lastPercent >= 100) return Transfer::done(kRecall);
    if (outcome.cancelAsked) return Transfer::cancelled(kRecall);
    Transfer::Ending ending{kRecall, Outcome::Failed};
    ending.step = editor.step;
    ending.stepPercent = editor.stepPercent;
    if (outcome.editorEnded && editor.reason == Reason::Busy) {
        ending.reason = Reason::Busy;
    } else if (!outcome.portsChosen) {
        // Ports that were there at the start and are gone: the instrument went away.
        ending.reason = outcome.portsAtStart                  ? Reason::StoppedAnswering
                        : outcome.midiSystemMissing.isEmpty() ? Reason::NoPortChosen
                                                              : Reason::NoMidiSystem;
        if (ending.reason == Reason::NoMidiSystem) ending.detail = outcome.midiSystemMissing;
    } else if (outcome.editorEnded && editor.outcome == Outcome::Cancelled) {
        return Transfer::cancelled(kRecall);
    } else if (outcome.syncError != Bulk::kErrorNone && outcome.syncError != Bulk::kErrorBusy) {
        // The synchronisation said why: its word is truer than the host's guess.
        const Transfer::Ending said = Transfer::failed(kRecall, outcome.syncError, outcome.answers);
        // Just these four fields are taken over; the step and its percentage stay the editor's
        // own, set above.
        ending.outcome = said.outcome;
        ending.reason = said.reason;
        ending.otherDevice = said.otherDevice;
        ending.editorDevice = said.editorDevice;
    } else if (editor.reason == Reason::CouldNotStart || (!outcome.anyReport && !outcome.failureReported)) {
        // An end without any report: the editor had nothing to start with.
        ending.reason = Reason::CouldNotStart;
    } else if (outcome.editorEnded && editor.outcome == Outcome::Failed &&
               (editor.reason == Reason::FirmwareMismatch || editor.reason == Reason::OtherInstrument)) {
        ending.reason = editor.reason;
    } else {
        ending.reason = outcome.messagesReceived == 0 ? Reason::NoAnswer : Reason::TransferFailed;
    }
    return ending;
}

QString hostRecallStatus(const HostRecallOutcome& outcome) {
    return Transfer::text(hostRecallEnding(outcome));
}

HostRecall::HostRecall(HostApplication& application, IMPServices* services)
    : m_application(&application), m_services(services) {
    QObject::connect(
        &m_relay, &HostRecallRelay::statusPosted, &m_relay,
        [this](const QString& status) {
            if (!m_ended) m_application->setStatus(status);
        },
        Qt::QueuedConnection);
    QObject::connect(
        &m_relay, &HostRecallRelay::recallEnded, &m_relay, [this](quint32 serial) { finished(UINT32(serial)); },
        Qt::QueuedConnection);
}

// The worker uses this object, its relay and its services, so it must be joined before the members
// go; destroying a joinable std::thread would end the program.
HostRecall::~HostRecall() {
    stop();
}

HRESULT HostRecall::QueryInterface(CFUUIDBytes, void** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT HostRecall::reportProgress(UINT32, UINT32 percent, UINT32 total, const unsigned short* text) {
    const QString said = hostRecallText(text);
    {
        std::lock_guard guard(m_lock);
        m_outcome.anyReport = true;
        m_outcome.lastPercent = percent;
    }
    // A total other than 0 or 100 is scaled: 45 of 60 shows 75%. With a total of 0 there is
    // nothing to divide by, so percent is shown as it came; the 64-bit product cannot overflow.
    const UINT32 shown = total > 0 && total != 100 ? UINT32(quint64(percent) * 100 / total) : percent;
    post(QString::fromLatin1(kHostRecallProgress).arg(said.trimmed()).arg(shown));
    return S_OK;
}

HRESULT HostRecall::reportResult(UINT32, HRESULT result) {
    std::lock_guard guard(m_lock);
    // Any result but S_OK counts, and a later S_OK does not clear it; the next start() does.
    if (result != S_OK) m_outcome.failureReported = true;
    return S_OK;
}

void HostRecall::showRunning(bool running) {
    if (QAction* recall = m_application->action(QStringLiteral("editorRecall"))) recall->setEnabled(!running);
    if (QAction* cancel = m_application->action(QStringLiteral("editorCancelRecall")))
        cancel->setEnabled(running);
}

void HostRecall::start() {
    // An earlier worker has to be joined first: assigning to a joinable std::thread ends the
    // program.
    stop();
    {
        std::lock_guard guard(m_lock);
        m_outcome = HostRecallOutcome{};
    }
    m_ended = false;
    // The end of a run stopped just above may still wait in the queue; it carries the old number,
    // say 1, while m_serial is now 2, so finished() drops it.
    const UINT32 serial = ++m_serial;
    HostObject* host = m_application->host();
    m_messagesAtStart = host != nullptr ? host->eventsReceived() : 0;
    m_portsAtStart = host != nullptr && host->clientHasPorts();
    m_syncError = Bulk::kErrorNone;
    m_answers = {};
    // The recall runs the editor's synchronisation: its error says why it failed.
    QObject::disconnect(m_syncErrorConnection);
    VornIMemAPI_tollan* core = m_application->editorCore();
    // With the relay as context the handler runs on its thread, so m_syncError and m_answers need
    // no lock.
    if (CSyncManager* manager = core != nullptr ? core->MAPI_getAutoSyncManager() : nullptr)
        m_syncErrorConnection = QObject::connect(manager, &CSyncManager::syncError, &m_relay,
                                                 [this](Bulk::Error error) { syncErrorSeen(error); });
    // Set before the thread exists: set later, it could overwrite the worker's false after a short
    // run and stay true, and a cancel() right after the launch would be ignored.
    m_running.store(true);
    showRunning(true);
    m_thread = std::thread([this, serial] {
        m_services->fullsnap(true, this, 0);
        m_running.store(false);
        emit m_relay.recallEnded(quint32(serial));
    });
}

void HostRecall::cancel() {
    if (!m_running.load()) return;
    {
        std::lock_guard guard(m_lock);
        m_outcome.cancelAsked = true;
    }
    // Called with the lock released: should the editor report from inside this call,
    // reportProgress would otherwise wait for ever on the mutex its own thread holds.
    m_services->cancelFullsnap();
}

// Blocks until the worker has returned. A worker that has finished stays joinable until joined, so
// it is joined here without a cancel.
void HostRecall::stop() {
    if (!m_thread.joinable()) return;
    if (m_running.load()) cancel();
    m_thread.join();
}

void HostRecall::post(const QString& status) {
    emit m_relay.statusPosted(status);
}

void HostRecall::syncErrorSeen(Bulk::Error error) {
    if (m_ended || m_syncError != Bulk::kErrorNone) return; // the first is the cause
    m_syncError = error;
    VornIMemAPI_tollan* core = m_application->editorCore();
    if (CSyncManager* manager = core != nullptr ? core->MAPI_getAutoSyncManager() : nullptr)
        m_answers = manager->runAnswers();
}

HostRecallOutcome HostRecall::outcomeNow() {
    HostRecallOutcome outcome;
    {
        std::lock_guard guard(m_lock);
        outcome = m_outcome;
    }
    HostObject* host = m_application->host();
    outcome.portsChosen = host != nullptr && host->clientHasPorts();
    // The count is the difference from the start: 500 then and 512 now give 12.
    outcome.messagesReceived = host != nullptr ? host->eventsReceived() - m_messagesAtStart : 0;
    outcome.portsAtStart = m_portsAtStart;
    if (VornIMemAPI_tollan* core = m_application->editorCore()) core->midiSystemMissing(&outcome.midiSystemMissing);
    outcome.syncError = m_syncError;
    outcome.answers = m_answers;
    // Without a driver editorEnding keeps its default Cancelled, but editorEnded stays false, so
    // hostRecallEnding() does not take it for a cancel.
    if (CFullsnap* recall = editorRecall()) {
        outcome.editorEnding = recall->ending();
        outcome.editorEnded = recall->hasEnded();
    }
    return outcome;
}

CFullsnap* HostRecall::editorRecall() const {
    VornIMemAPI_tollan* core = m_application->editorCore();
    return core != nullptr ? core->recallDriver() : nullptr;
}

void HostRecall::finished(UINT32 serial) {
    if (serial != m_serial) return;           // a recall before a restart
    if (m_thread.joinable()) m_thread.join(); // it has ended: this was its last act
    m_ended = true;
    QObject::disconnect(m_syncErrorConnection);
    showRunning(false);
    const Transfer::Ending ending = hostRecallEnding(outcomeNow());
    // Told before the text is shown, so an off-line change heard later finds its reason already
    // given.
    if (m_application->m_transferStatus) m_application->m_transferStatus->recallEnded(ending);
    m_application->setStatus(Transfer::text(ending));
}

// ---- HostTransferStatus -------------------------------------------------------------

HostTransferStatus::HostTransferStatus(HostApplication& application, VornIMemAPI_tollan& core)
    : m_application(&application) {
    if (auto* companion = qobject_cast<VornQObject_tollan*>(core.MAPI_qself())) {
        connect(companion, &VornQObject_tollan::transferEnded, this, &HostTransferStatus::ended);
        connect(companion, &VornQObject_tollan::connectionChanged, this, &HostTransferStatus::refreshConnection);
    }
    // The notifier calls by name; the leading 1 is the mark Qt's SLOT macro puts before a slot's
    // signature, so renaming onlineChanged() means changing this string too.
    m_online = CSimpleNotifier_tollan::Create(core, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                              "1onlineChanged()");
}

HostTransferStatus::~HostTransferStatus() = default;

void HostTransferStatus::ended(const Transfer::Ending& ending) {
    // The recall runs the same synchronisation and says its own end.
    if (ending.kind == Transfer::Kind::Recall ||
        (ending.kind == Transfer::Kind::Synchronization && m_application->recallRunning()))
        return;
    rememberEnding(ending);
    // The core's word on the link is what the status says of it from now.
    if (ending.kind == Transfer::Kind::Connection) {
        m_connection = ending;
        m_connectionRead = true;
    }
    m_application->setEditorStatus(Transfer::text(ending), hostEndingTellsEditorState(ending));
}

void HostTransferStatus::recallEnded(const Transfer::Ending& ending) { rememberEnding(ending); }

void HostTransferStatus::rememberEnding(const Transfer::Ending& ending) {
    if (hostEndingTakesEditorOffline(ending)) m_explainedOffline = true;
}

void HostTransferStatus::watchConnection(bool alreadySaid) {
    // Set first, because refreshConnection() returns at once while it is false. With alreadySaid
    // the present ending is just read as the baseline, so the next change is what gets said.
    m_watching = true;
    if (!alreadySaid) {
        refreshConnection();
        return;
    }
    if (VornIMemAPI_tollan* core = m_application->editorCore()) {
        m_connection = core->connectionEnding();
        m_connectionRead = true;
    }
}

void HostTransferStatus::onlineChanged() { refreshConnection(); }

void HostTransferStatus::refreshConnection() {
    VornIMemAPI_tollan* core = m_application->editorCore();
    if (!m_watching || core == nullptr) return;
    const Transfer::Ending now = core->connectionEnding();
    if (m_connectionRead && now == m_connection) return;
    // Taken before m_connection is overwritten. After a failed recall, Done to Offline gives true
    // here with m_explainedOffline set, so nothing is said; a further change between two off-line
    // endings gives false and is said.
    const bool wasOnline = m_connectionRead && m_connection.outcome == Transfer::Outcome::Done;
    // Stored before the returns below, so a change met during a recall counts as read and is not
    // said afterwards.
    m_connection = now;
    m_connectionRead = true;
    if (now.outcome == Transfer::Outcome::Done) {
        m_explainedOffline = false;
        // What was said of the off-line state is past.
        m_application->forgetEditorNotice();
        return;
    }
    // The recall says its own steps and end.
    if (m_application->recallRunning()) return;
    // The heart-beat's loss, a recall's or synchronisation's failure or cancel
    // said why already, even when the state change is heard after it.
    if (wasOnline && m_explainedOffline) return;
    m_application->setEditorStatus(Transfer::text(now), true);
}

bool hostEndingTakesEditorOffline(const Transfer::Ending& ending) {
    using Transfer::Kind;
    using Transfer::Outcome;
    if (ending.kind == Kind::Connection) return ending.outcome == Outcome::Offline;
    // Stopped or failed part-way, a recall or synchronisation leaves the editor
    // out of step; a bulk transfer, a store or a refused request does not.
    const bool bringsInStep = ending.kind == Kind::Recall || ending.kind == Kind::Synchronization;
    // A cancelled synchronisation gives true, a failed store false.
    return bringsInStep && (ending.outcome == Outcome::Failed || ending.outcome == Outcome::Cancelled);
}

bool hostEndingTellsEditorState(const Transfer::Ending& ending) {
    return ending.kind == Transfer::Kind::Connection;
}

} // namespace tollan_host
