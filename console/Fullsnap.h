#pragma once
// The host's recall: the host asks the editor to bring the instrument into the
// state of the host's project. The recall configures the automatic
// synchronisation from the editor's preferences, starts it, and turns its
// signals into progress texts for the host's handler; how it ended is a
// Transfer::Ending the host reads as a value. A host thread other than
// the user-interface thread waits in fullsnap until the recall has ended.
#include "IUnknown.h"
#include "console/EditorMidiMessages.h"
#include "console/SyncManager.h"
#include "console/TransferEnding.h"
#include "console/VornBulkError.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class IMPClientProgressHandler;
class VornIMemAPI_tollan;

// Ends a still running synchronisation away from the user-interface thread.
class CCallAbortThread : public QThread {
    Q_OBJECT
public:
    explicit CCallAbortThread(ISyncManager* manager);
    // Waits up to 20 s for a run to end.
    ~CCallAbortThread() override;

    void setSuccess(bool success) { m_success.store(success ? 1 : 0); }

protected:
    void run() override;

private:
    ISyncManager* m_manager;
    std::atomic<int> m_success{0};
};

class CFullsnap : public QObject {
    Q_OBJECT
public:
    static constexpr HRESULT kRecallFailed = HRESULT(0x80000008);

    CFullsnap(VornIMemAPI_tollan* memApi, CAutoSyncManager* manager);
    ~CFullsnap() override;

    // The host's thread. On the user-interface thread it returns once the
    // synchronisation started; elsewhere once the recall has ended.
    void fullsnap(IMPClientProgressHandler* handler);
    // Any thread: reports the status and the failure, ends the recall.
    void cancelRecall();

    // The step text of a feature and direction (empty for features without one).
    static QString stepText(int feature, int direction, bool voiceMode);

    // Any thread: how the recall ended so far (a cancel until something else
    // happened), with the last step it reported; and whether it reported its
    // end to the host's handler.
    Transfer::Ending ending() const;
    bool hasEnded() const { return m_ended.load(); }

    // From the start of fullsnap to the recall's end; any thread.
    bool isRecallRunning() const { return m_handler.load() != nullptr; }
    // What a test looks at.
    bool hasStarted() const { return m_started.load() != 0; }
    CCallAbortThread* abortThread() const { return m_abortThread.get(); }

    // How long a try for the API mutex waits before it is repeated.
    static constexpr int kLockRetryMs = 500;
    static constexpr unsigned long kAbortWaitMs = 10000;

public slots:
    void setNext(CSyncManager::SyncFeature feature, VornEditorMidi::SyncDirection direction);
    void setProgress(int percent);
    void errorOccured(Bulk::Error error);
    void endSync(int percent);

private:
    void report(const QString& text, int percent);
    void reportFailure();
    void setEnding(const Transfer::Ending& ending);
    // Reports the ending's words to the host's handler with the percentage.
    void reportEnding(const Transfer::Ending& ending, int percent);
    void finish(bool success);
    void connectManager();
    void disconnectManager();
    static void errorOccuredBridge(QObject* target, int error);

    VornIMemAPI_tollan* m_memApi;
    CAutoSyncManager* m_manager;
    std::atomic<IMPClientProgressHandler*> m_handler{nullptr};
    std::atomic<int> m_lastPercent{0};
    std::atomic<int> m_finished{0};
    // Written before the synchronisation starts and read on the
    // user-interface thread after it.
    QString m_stepText;
    // The ending so far and the last step reported: any thread, under m_endingLock.
    mutable std::mutex m_endingLock;
    Transfer::Ending m_ending;
    QString m_lastStep;
    int m_lastStepPercent = 0;
    std::atomic<bool> m_ended{false};
    // Not recursive; standard, so the thread checker sees what it guards.
    std::condition_variable m_done;
    std::mutex m_mutex;
    std::atomic<int> m_started{0};
    // The thread inside fullsnap's locked section: an error raised there (from
    // within the manager's start) is delivered after fullsnap has let go.
    std::atomic<Qt::HANDLE> m_lockHolder{nullptr};
    std::unique_ptr<CCallAbortThread> m_abortThread;
};
