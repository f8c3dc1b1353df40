#include "platform/host/HostRecall.h"

#include "host/shell/MPClientInterfaces.h"
#include "platform/host/HostApplication.h"
#include "platform/host/HostObject.h"

#include "console/SyncManager.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"

#include <QAction>
#include <QMetaObject>

namespace tollan_host {

namespace {

// The editor's own texts for its endings.
const QString& hostRecallCancelledText() {
    static const QString text = QStringLiteral("Canceled");
    return text;
}
const QString& hostRecallNotStartedText() {
    static const QString text = QStringLiteral("Failed in the start");
    return text;
}
const QString& hostRecallSyncErrorText() {
    static const QString text = QStringLiteral("Sync Error");
    return text;
}
const QString& hostRecallBusyText() {
    static const QString text = QStringLiteral("Sync Error - Busy");
    return text;
}
const QString& hostRecallRunningText() {
    static const QString text = QStringLiteral("Synchronizing");
    return text;
}

QString hostRecallText(const unsigned short* text) {
    if (text == nullptr) return {};
    qsizetype length = 0;
    while (text[length] != 0)
        ++length;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

} // namespace

HostRecallEnding hostRecallEnding(const HostRecallOutcome& outcome) {
    // The editor reports 100 only with its success.
    if (!outcome.failureReported && outcome.lastPercent >= 100) return HostRecallEnding::Done;
    if (outcome.cancelAsked) return HostRecallEnding::Cancelled;
    if (outcome.lastText == hostRecallBusyText()) return HostRecallEnding::Busy;
    // Ports that were there at the start and are gone: the instrument went away.
    if (!outcome.portsChosen)
        return outcome.portsAtStart ? HostRecallEnding::InstrumentLost : HostRecallEnding::NoPortChosen;
    if (outcome.lastText == hostRecallCancelledText()) return HostRecallEnding::Cancelled;
    // The synchronisation said why: its word is truer than the host's guess.
    if (outcome.syncError != Bulk::kErrorNone && outcome.syncError != Bulk::kErrorBusy)
        return HostRecallEnding::SyncError;
    // An end without any report: the editor had nothing to start with.
    if (outcome.lastText == hostRecallNotStartedText() ||
        (outcome.lastText.isEmpty() && !outcome.failureReported))
        return HostRecallEnding::NotStarted;
    if (outcome.lastText == hostRecallSyncErrorText() || outcome.lastText.isEmpty() ||
        outcome.lastText.startsWith(hostRecallRunningText()))
        return outcome.messagesReceived == 0 ? HostRecallEnding::NoAnswer : HostRecallEnding::TransferFailed;
    return HostRecallEnding::EditorReason;
}

QString hostRecallStatus(const HostRecallOutcome& outcome) {
    // The words the dialogs use for the same errors.
    auto said = [](Bulk::Error error, int answers) {
        Bulk::RunAnswers counted;
        counted.own = answers;
        return Bulk::failureReason(error, counted);
    };
    Bulk::FailureReason why;
    switch (hostRecallEnding(outcome)) {
    case HostRecallEnding::Done:
        return QString::fromLatin1(kHostRecallDone);
    case HostRecallEnding::NoPortChosen:
        why = said(Bulk::kErrorNoEditorPort, 0);
        break;
    case HostRecallEnding::NoAnswer:
        why = said(Bulk::kErrorTimeOut, 0);
        break;
    case HostRecallEnding::InstrumentLost:
        why = said(Bulk::kErrorTimeOut, 1);
        break;
    case HostRecallEnding::Busy:
        why = said(Bulk::kErrorBusy, 0);
        break;
    case HostRecallEnding::Cancelled:
        why.reason = QStringLiteral("cancelled");
        break;
    case HostRecallEnding::TransferFailed:
        why = {QStringLiteral("a transfer failed"), QStringLiteral("Try again")};
        break;
    case HostRecallEnding::EditorReason:
        why.reason = outcome.lastText;
        break;
    case HostRecallEnding::NotStarted:
        why = {QStringLiteral("the synchronisation could not start"), QStringLiteral("Try again")};
        break;
    case HostRecallEnding::SyncError:
        why = Bulk::failureReason(outcome.syncError, outcome.answers);
        break;
    }
    QString text = QStringLiteral("Recall failed: ") + why.reason;
    // Where it stopped, as the progress last said.
    if (!outcome.lastStep.isEmpty())
        text +=
            QStringLiteral(" (last step: %1, %2%)").arg(outcome.lastStep.trimmed()).arg(outcome.stepPercent);
    if (!why.remedy.isEmpty()) text += QStringLiteral(". ") + why.remedy + QLatin1Char('.');
    return text;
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
        m_outcome.lastText = said;
        m_outcome.lastPercent = percent;
        if (said.startsWith(hostRecallRunningText())) {
            m_outcome.lastStep = said;
            m_outcome.stepPercent = percent;
        }
    }
    const UINT32 shown = total > 0 && total != 100 ? UINT32(quint64(percent) * 100 / total) : percent;
    post(QStringLiteral("Recall: %1 (%2%)").arg(said.trimmed()).arg(shown));
    return S_OK;
}

HRESULT HostRecall::reportResult(UINT32, HRESULT result) {
    std::lock_guard guard(m_lock);
    if (result != S_OK) m_outcome.failureReported = true;
    return S_OK;
}

void HostRecall::showRunning(bool running) {
    if (QAction* recall = m_application->action(QStringLiteral("editorRecall"))) recall->setEnabled(!running);
    if (QAction* cancel = m_application->action(QStringLiteral("editorCancelRecall")))
        cancel->setEnabled(running);
}

void HostRecall::start() {
    stop();
    {
        std::lock_guard guard(m_lock);
        m_outcome = HostRecallOutcome{};
    }
    m_ended = false;
    const UINT32 serial = ++m_serial;
    HostObject* host = m_application->host();
    m_messagesAtStart = host != nullptr ? host->eventsReceived() : 0;
    m_portsAtStart = host != nullptr && host->clientHasPorts();
    m_syncError = Bulk::kErrorNone;
    m_answers = {};
    // The recall runs the editor's synchronisation: its error says why it failed.
    QObject::disconnect(m_syncErrorConnection);
    VornIMemAPI_tollan* core = m_application->editorCore();
    if (CSyncManager* manager = core != nullptr ? core->MAPI_getAutoSyncManager() : nullptr)
        m_syncErrorConnection = QObject::connect(manager, &CSyncManager::syncError, &m_relay,
                                                 [this](Bulk::Error error) { syncErrorSeen(error); });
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
    m_services->cancelFullsnap();
}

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
    outcome.messagesReceived = host != nullptr ? host->eventsReceived() - m_messagesAtStart : 0;
    outcome.portsAtStart = m_portsAtStart;
    outcome.syncError = m_syncError;
    outcome.answers = m_answers;
    return outcome;
}

void HostRecall::finished(UINT32 serial) {
    if (serial != m_serial) return;           // a recall before a restart
    if (m_thread.joinable()) m_thread.join(); // it has ended: this was its last act
    m_ended = true;
    QObject::disconnect(m_syncErrorConnection);
    showRunning(false);
    m_application->setStatus(hostRecallStatus(outcomeNow()));
}

// ---- HostTransferStatus -------------------------------------------------------------

HostTransferStatus::HostTransferStatus(HostApplication& application, VornIMemAPI_tollan& core)
    : m_application(&application) {
    watch(core.MAPI_getAutoSyncManager(), QStringLiteral("Synchronization"));
    watch(core.MAPI_getDataSyncManager(), QStringLiteral("Bulk transfer"));
    m_online = CSimpleNotifier_tollan::Create(core, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                              "1onlineChanged()");
    m_lastOnline = m_online ? m_online->getValue() : -1;
}

HostTransferStatus::~HostTransferStatus() = default;

QString HostTransferStatus::endText(const QString& transfer, Bulk::Error error, const Bulk::RunAnswers& answers) {
    if (error == Bulk::kErrorNone) return transfer + QStringLiteral(" done");
    return Bulk::failureText(transfer, error, answers);
}

void HostTransferStatus::watch(CSyncManager* manager, const QString& transfer) {
    if (manager == nullptr) return;
    // The recall runs the same synchronisation and says its own end.
    connect(manager, &CSyncManager::syncError, this, [this, manager, transfer](Bulk::Error error) {
        if (!m_application->recallRunning()) m_application->setStatus(endText(transfer, error, manager->runAnswers()));
    });
    connect(manager, &CSyncManager::syncAbort, this, [this, transfer](int percent) {
        if (percent > 99 && !m_application->recallRunning())
            m_application->setStatus(endText(transfer, Bulk::kErrorNone, {}));
    });
}

void HostTransferStatus::onlineChanged() {
    const int online = m_online ? m_online->getValue() : -1;
    const int was = m_lastOnline;
    m_lastOnline = online;
    // Gone off line after being on line: the heart-beat found the instrument silent.
    if (online != 0 || was <= 0 || m_application->recallRunning()) return;
    Bulk::RunAnswers lost;
    lost.own = 1;
    const Bulk::FailureReason why = Bulk::failureReason(Bulk::kErrorTimeOut, lost);
    m_application->setStatus(QStringLiteral("Offline: %1. %2.").arg(why.reason, why.remedy));
}

} // namespace tollan_host
