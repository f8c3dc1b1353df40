#pragma once
// Whether the instrument is there and which one it is.
//   heart-beat poll   F0 43 3n 7F 03 70 00 06 F7   (a parameter request, every 500 ms)
//   identity request  F0 7E 00 06 01 F7
//   identity reply    15 bytes, byte 1 7E, bytes 8 and 9 39 06, byte 10 the machine version
// The poll keeps replies coming while the instrument is connected; the receive
// dispatcher restarts the companion's heart-beat on each. The identity request
// runs when a synchronisation starts: it waits for a heart-beat reply (its
// active-sense phase), asks for the identity and reports the machine version,
// the wrong instrument, or a time-out.
#include "console/VornBulkError.h"
#include "tollan_types.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class IMemAPI;
class CTimerThread_tollan;

class CIdentityRequest : public QObject {
    Q_OBJECT
public:
    static constexpr UINT8 kIdentityRequestMessage[6] = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
    static constexpr int kReplyLength = 15;
    static constexpr int kReplyUniversalIndex = 1;
    static constexpr UINT8 kReplyUniversal = 0x7E;
    static constexpr int kReplyModelIndex = 8;
    static constexpr UINT8 kReplyModel[2] = {0x39, 0x06};
    static constexpr int kReplyVersionIndex = 10;
    static constexpr int kIdentityWaitMs = 5000;
    static constexpr int kActiveSenseWaitMs = 3000;

    // The object stays the caller's; it must outlive the request.
    explicit CIdentityRequest(IMemAPI* memApi);
    ~CIdentityRequest() override;

    // Waits for a heart-beat reply; sets the active-sense phase only when the
    // object's companion exists.
    void startActiveSense();
    void sendIdentityRequest();
    // A heart-beat reply came during the active-sense phase: ask for the identity.
    void restartIdentity();
    // Offered every received system-exclusive message first. True when it was an
    // awaited identity reply of this instrument (the version is then reported).
    bool receiveIdentityReply(int length, const unsigned char* bytes);

    // -1 until a reply was taken.
    int machineVersion() const { return m_machineVersion.load(); }
    bool isActiveSensePhase() const { return m_activeSensePhase.load(); }
    bool isWaitingForReply() const { return m_waitingForReply.load(); }
    CTimerThread_tollan* identityTimer() const { return m_identityTimer.get(); }
    CTimerThread_tollan* activeSenseTimer() const { return m_activeSenseTimer.get(); }

signals:
    void emitMachineVersion(int version);
    void emitTimeOutErr(Bulk::Error error);
    void emitIncorrectHardware();

private slots:
    void timeOutErr();
    void activeSenseTimeOut();

private:
    IMemAPI* m_memApi;
    std::atomic<int> m_machineVersion{-1};
    std::unique_ptr<CTimerThread_tollan> m_identityTimer;
    std::unique_ptr<CTimerThread_tollan> m_activeSenseTimer;
    // Held while a reply is taken.
    std::mutex m_replyMutex;
    // Set and read by the user-interface thread and both receive threads.
    std::atomic<bool> m_activeSensePhase{false};
    std::atomic<bool> m_waitingForReply{false};
    std::atomic<bool> m_identityRepeated{false};
    std::atomic<bool> m_activeSenseRepeated{false};
};

// The heart-beat poll: a parameter request for 70 00 06 every 500 ms, online or
// not, with the device number of the moment. Runs from startPolling on.
// Threads: the poll thread calls the object's virtual functions, so it starts
// only once the object is whole (never from inside its constructor).
class ActiveSenseRequest : public QThread {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 500;
    static constexpr UINT8 kPollAddress[3] = {0x70, 0x00, 0x06};

    // Starts nothing. The object stays the caller's; it must outlive the poll.
    explicit ActiveSenseRequest(IMemAPI* memApi);
    // Stops the thread and waits for it.
    ~ActiveSenseRequest() override;

    // Any thread: starts the poll thread at low priority; later calls, and
    // calls after the stop, do nothing.
    void startPolling();

    // Postpones the next request by a full interval.
    void restart();

    // The poll for a device number (its low four bits).
    static void buildPoll(int deviceNumber, UINT8 (&out)[9]);

protected:
    void run() override;

private:
    void sendPoll();

    // Set at construction, read by the poll thread.
    IMemAPI* m_memApi;
    // m_mutex: held by the poll thread except while it waits or sends; guards
    // the wake-up, the stop and the start.
    std::condition_variable m_wake;
    std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    bool m_started = false;
};
