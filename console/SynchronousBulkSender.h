#pragma once
// Voices stored into the instrument's banks one by one go out as one bulk
// transfer of single-voice requests while the caller waits with the event loop
// running. The transfer runs on this object's thread; the companion ends it
// (bulkEnded) when the bulk machinery reports the end. One that fails says why
// (a bulk transfer's ending) before it takes the editor off line.
#include "console/VornBankTypes.h"
#include "console/VornBulkError.h"
#include "tollan_types.h"

#include <QList>
#include <QPair>
#include <QThread>

#include <atomic>
#include <mutex>

class VornIMemAPI_tollan;

class CSynchronousBulkSender : public QThread {
    Q_OBJECT
public:
    using Request = QPair<VoiceBank::Bank, SINT32>;

    // Waiting in start gives up after this many rounds of kStartRoundMs.
    static constexpr int kStartRounds = 1200;
    static constexpr int kStartRoundMs = 100;
    // Interval of the tries to take the sync-ready flag.
    static constexpr int kFlagRetryMs = 200;

    explicit CSynchronousBulkSender(VornIMemAPI_tollan* memApi);
    // Ends the thread (a flag wait gives up) and waits for it.
    ~CSynchronousBulkSender() override;

    // Queues one voice; waits for the sync-ready flag first, holding it only
    // while the request is appended.
    void addRequest(VoiceBank::Bank bank, SINT32 number);
    // User-interface thread: sends the queued voices and returns once the
    // transfer ended or the wait ran out (a wait of InterfaceWait.h: its caller
    // guards against being freed meanwhile). Offline: the queue is dropped.
    void start();
    bool isQueueEmpty() const;
    QList<Request> queued() const;
    bool isRunningTransfer() const { return m_running.load(); }
    bool isFinished() const { return m_finished.load(); }

signals:
    // Any thread: the transfer ended; a wait in start goes on.
    void transferFinished();

public slots:
    // The end of a bulk transfer; only one this object started counts.
    void bulkEnded(bool result);

protected:
    void run() override;

private:
    // Tries the sync-ready flag every kFlagRetryMs until it is taken; false
    // when the object is going away. On the user-interface thread the wait
    // between tries runs events (InterfaceWait.h), so that a synchronisation
    // holding the flag can end.
    bool takeSyncFlag();
    void clearQueue();
    void emitWaitBulk(bool on);
    // Ends, on the sender's thread, a transfer that gets no later end report.
    void endHere(bool result);
    // The companion's bulk error while the transfer runs: what its end says.
    void noteBulkError(Bulk::Error error);

    std::atomic<bool> m_finished{false};
    VornIMemAPI_tollan* m_memApi;
    // Standard locks, so the thread checker sees what they guard.
    mutable std::mutex m_mutex;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopping{false};
    // Written by the companion's bulkError (user-interface thread) and cleared
    // by the sender's thread when a transfer starts; read by whichever thread
    // ends it.
    std::atomic<int> m_error{Bulk::kErrorNone};
    // Guarded by m_mutex.
    QList<Request> m_queue;
};
