#pragma once
// Editor Recall: the editor's recall runs on a worker thread (the editor keeps
// that thread waiting until the recall has ended) while its progress shows in
// the status bar. When it ends, the status bar says how, once: "Recall done",
// or "Recall failed: " with the reason in words, and keeps saying it until the
// user's next action puts another text there.
#include "HostInterfaces.h"
#include "console/TransferEnding.h"
#include "console/VornBulkError.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

class CFullsnap;
class CSyncManager;
class CSimpleNotifier_tollan;
class IMPServices;
class VornIMemAPI_tollan;

namespace tollan_host {

class HostApplication;

inline constexpr char kHostRecallStarted[] = "Recall started";
// While it runs: the step the editor reports (%1) and how far it is, in percent (%2).
inline constexpr char kHostRecallProgress[] = "Recall: %1 (%2%)";

// What the host saw of one recall.
struct HostRecallOutcome {
    bool failureReported = false; // the editor reported a failure result
    UINT32 lastPercent = 0;       // of the editor's last progress report
    bool anyReport = false;       // the editor reported progress at all
    bool cancelAsked = false;     // the host asked the editor to stop
    bool portsChosen = false;     // the editor had an input and an output port when it ended
    UINT64 messagesReceived = 0;  // MIDI messages that came in while it ran
    bool portsAtStart = false;    // the editor had its ports when it started
    QString midiSystemMissing;    // why the system's MIDI could not be reached, if it could not
    Bulk::Error syncError = Bulk::kErrorNone; // the synchronisation's own error, if it reported one
    Bulk::RunAnswers answers;     // what the instrument sent, as the editor counted it
    // How the editor's recall says it ended (with the step it failed at), and
    // whether it reported that end.
    Transfer::Ending editorEnding{Transfer::Kind::Recall, Transfer::Outcome::Cancelled};
    bool editorEnded = false;
};

// How the recall ended: the editor's word, refined by what only the host saw
// (its ports gone, no message at all).
Transfer::Ending hostRecallEnding(const HostRecallOutcome& outcome);
// The status bar's text at the end.
QString hostRecallStatus(const HostRecallOutcome& outcome);

// An ending after which the editor is off line because of it (a recall's or
// synchronisation's failure or cancel, the instrument lost): it explains the
// change of the on-line state, heard before or after it. A store, a bulk
// transfer or a refused request leaves the on-line state alone.
bool hostEndingTakesEditorOffline(const Transfer::Ending& ending);
// An ending that says what state the editor is in rather than how something
// the user started ended: it goes with the session's status that follows.
bool hostEndingTellsEditorState(const Transfer::Ending& ending);

// The user-interface thread's end of what the recall's threads report: its
// signals are connected queued and carry their arguments by value, copied in
// Qt's queue; a functor posted from a worker would be written on that thread and
// read on this one past the thread checker's sight.
class HostRecallRelay final : public QObject {
    Q_OBJECT

signals:
    void statusPosted(const QString& status);
    void recallEnded(quint32 serial);
};

// The status bar's word on what the editor does by itself: each end the
// editor core hands over (a synchronisation or bulk transfer started in its
// dialogs, a store, a refused request, the instrument lost), each step of a
// transfer under way, and why the editor is off line replace whatever the
// status said before, as the recall's own end does. Why it is off line is the
// present's (the core's connectionEnding), read again whenever the core says
// its link changed or the on-line state changes, and said whenever it changes:
// an end stays until the link changes.
// User-interface thread.
class HostTransferStatus final : public QObject {
    Q_OBJECT

public:
    HostTransferStatus(HostApplication& application, VornIMemAPI_tollan& core);
    ~HostTransferStatus() override;

    // The recall said its end: a cancel or failure already tells why the
    // editor is off line, even when the state change is heard after it.
    void recallEnded(const Transfer::Ending& ending);
    // Starts saying why the editor is off line; with alreadySaid, what the
    // status shows now says it for the present state.
    void watchConnection(bool alreadySaid);

public slots:
    // The editor's online state changed (its notifier calls by name).
    void onlineChanged();
    // Reads why the editor is off line again, and says it when it changed.
    void refreshConnection();

private:
    void ended(const Transfer::Ending& ending);
    // A transfer that did not end done explains the off-line state after it.
    void rememberEnding(const Transfer::Ending& ending);

    HostApplication* m_application;
    QPointer<CSimpleNotifier_tollan> m_online;
    // The link's ending last read (outcome Done: on line), once one was.
    Transfer::Ending m_connection;
    bool m_connectionRead = false;
    bool m_watching = false;
    // An ending that takes the editor off line was shown since the editor was
    // last on line: it already says why the editor left the on-line state.
    bool m_explainedOffline = false;
};

class HostRecall final : public IMPClientProgressHandler {
public:
    HostRecall(HostApplication& application, IMPServices* services);
    ~HostRecall();
    HostRecall(const HostRecall&) = delete;
    HostRecall& operator=(const HostRecall&) = delete;

    HRESULT QueryInterface(CFUUIDBytes, void** out) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; } // owned by the application

    // Any thread (the editor reports from its user-interface thread and from
    // the recall's own thread).
    HRESULT reportProgress(UINT32, UINT32 percent, UINT32 total, const unsigned short* text) override;
    HRESULT reportResult(UINT32, HRESULT result) override;

    // User-interface thread.
    void start();
    // Asks the editor to stop; the end is reported as for any other ending.
    void cancel();
    // Cancels a running recall and waits for its thread (closing the editor).
    void stop();
    bool running() const { return m_running.load(); }

private:
    // Recall while none runs, Cancel Recall while one does.
    void showRunning(bool running);
    void post(const QString& status);
    void finished(UINT32 serial);
    HostRecallOutcome outcomeNow();
    void syncErrorSeen(Bulk::Error error);
    CFullsnap* editorRecall() const;

    HostApplication* m_application;
    IMPServices* m_services;
    // Queued calls go to this user-interface thread object; those still
    // waiting when the recall goes are dropped with it.
    HostRecallRelay m_relay;
    // Set by the worker when the editor's recall has returned, read anywhere.
    std::atomic<bool> m_running{false};
    // User-interface thread only: the worker, the recall's number, whether its
    // end was shown (later progress is not), the messages counted at its start.
    std::thread m_thread;
    UINT32 m_serial = 0;
    bool m_ended = false;
    UINT64 m_messagesAtStart = 0;
    // User-interface thread only: the ports at the start, the synchronisation's
    // error and what the instrument had sent when it came.
    bool m_portsAtStart = false;
    Bulk::Error m_syncError = Bulk::kErrorNone;
    Bulk::RunAnswers m_answers;
    QMetaObject::Connection m_syncErrorConnection;

    // The editor's reports, from its threads: guarded by m_lock.
    std::mutex m_lock;
    HostRecallOutcome m_outcome;
};

} // namespace tollan_host
