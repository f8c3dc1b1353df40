#pragma once
// The two receive stages. Each keeps its own queue of copied messages and its own
// worker thread, started by the first push: the pre-stage does the quick work
// that must not wait behind a long queue, the main stage dispatches everything.
// Producers only copy and queue; they never wait for the work.
#include "tollan_types.h"

#include <QElapsedTimer>
#include <QList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class CMidiReceive;

// One queued message: an owned copy of its bytes.
class CMidiReceiveData {
public:
    CMidiReceiveData(int length, const unsigned char* message);
    CMidiReceiveData(const CMidiReceiveData& other);
    CMidiReceiveData& operator=(const CMidiReceiveData&) = delete;
    virtual ~CMidiReceiveData();

    int length() const { return m_length; }
    const unsigned char* data() const { return m_data.get(); }
    // A parameter change to 37 pp 0E: only the newest per address is worth running.
    bool isReplaceable() const { return m_replaceable; }

private:
    std::unique_ptr<unsigned char[]> m_data;
    SINT32 m_length = 0;
    bool m_replaceable = false;
};

class CMidiReceiveThreadSuper : public QThread {
    Q_OBJECT
public:
    static constexpr int kQuietMs = 500;

    explicit CMidiReceiveThreadSuper(CMidiReceive* dispatcher);
    ~CMidiReceiveThreadSuper() override;

    // Any thread: queues a copy and starts or wakes the worker.
    void pushData(const unsigned char* message, int length);
    // Another thread: returns once the queue has drained and no manufacturer
    // message came for kQuietMs, scaled by the library's time scale (at once
    // when the worker is idle or stopped).
    void waitAllProcessed();
    // Ends the worker and waits for it; wakes a caller of waitAllProcessed.
    void stopThread();
    bool isQueueEmpty() const;
    bool isStopRequested() const;
    int queueSize() const;

protected:
    virtual bool filterMessage(const unsigned char* message, int length) = 0;
    // Under the queue mutex, before the new record is queued.
    virtual void preProcessMessage(const unsigned char* message, int length);

    QList<CMidiReceiveData*> m_queue;
    CMidiReceive* m_dispatcher;
    // Standard primitives, so that the thread checker sees what they guard.
    mutable std::mutex m_mutex;
    std::condition_variable m_dataCondition;
    std::atomic<int> m_waitAll{0};
    QElapsedTimer m_quietClock;
    std::condition_variable m_allProcessed;
    std::atomic<int> m_processing{0};
    int m_stop = 0;
};

class CPreMidiReceiveThread : public CMidiReceiveThreadSuper {
    Q_OBJECT
public:
    explicit CPreMidiReceiveThread(CMidiReceive* dispatcher);
    ~CPreMidiReceiveThread() override;

protected:
    void run() override;
    bool filterMessage(const unsigned char* message, int length) override;
};

class CMidiReceiveThread : public CMidiReceiveThreadSuper {
    Q_OBJECT
public:
    explicit CMidiReceiveThread(CMidiReceive* dispatcher);
    ~CMidiReceiveThread() override;

protected:
    void run() override;
    // No for the heart-beat replies 70 01 00 and 70 00 06: the pre-stage has them.
    bool filterMessage(const unsigned char* message, int length) override;
    // A new voice-number change drops the oldest queued one of its address.
    void preProcessMessage(const unsigned char* message, int length) override;

private:
    void processQueue();
    // Under the mutex: of the replaceable run at the tail, only the newest per
    // address stays.
    void dropReplacedMessages();
};
