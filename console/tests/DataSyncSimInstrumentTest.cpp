// A whole data synchronisation towards the simulated instrument in the same
// process. The editor port's writes go straight into the instrument, and its
// answers are handed to the editor port's delivery (MAPI_readMIDIFromPort) inside
// the write. A step started on the user-interface thread writes its block and
// only then notes how many acknowledgements it awaits; here each acknowledgement
// of such a write is made to reach the receive thread inside that window: the
// write returns only once the receive thread has counted it or waits for the
// object's lock. The heart-beat poll and the bulk time-out are stopped, so a lost
// acknowledgement stalls the run instead of ending it with an error.
// The instrument first: its emit() must be read before Qt's emit macro exists.
#include "platform/siminstrument/SimInitialMemory.h"
#include "platform/siminstrument/SimInstrument.h"

#include "CompanionTestSupport.h"

#include "console/MidiReceive.h"
#include "console/MidiReceiveThread.h"
#include "console/SyncManager.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "console/tests/ScriptedPrefs.h"
#include "framework/appserver/AppServer.h"
#include "host/shell/TMIDIProxyInOut.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The editor port on the instrument's side, and the editor's own port number.
constexpr int kSimSyncInstrumentPort = 4;
constexpr int kSimSyncEditorPort = 1;
// A run takes a few seconds under the sanitizers, many times that on a loaded
// machine under the thread sanitizer; one that has not ended by then never will.
constexpr int kSimSyncDeadlineMs = 3 * test_deadline::kMustComeMs;
// Only a guard: the receive thread takes an acknowledgement at once.
constexpr auto kSimSyncHandOverDeadline = test_deadline::kMustCome;

bool simSyncIsAcknowledgement(const tollan_sim::Bytes& m) {
    return m.size() == 5 && m[0] == 0xF0 && m[1] == 0x43 && (m[2] & 0xF0) == 0x60 && m[3] == 0x02 && m[4] == 0xF7;
}

// The object, with a hand-over of answers that sees when the receive thread
// asks for the object's lock.
class SimSyncObject : public VornIMemAPI_tollan {
public:
    SimSyncObject() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}

    HRESULT MAPI_lock(bool lock) const override {
        if (lock && m_watching.load() && QThread::currentThread() == receiveThread()) {
            std::lock_guard<std::mutex> guard(m_handOverMutex);
            m_receiveAsksForLock = true;
            m_handOverCondition.notify_all();
        }
        return VornIMemAPI_tollan::MAPI_lock(lock);
    }

    void deliver(const tollan_sim::Bytes& answer) {
        bool const overtakes = simSyncIsAcknowledgement(answer) && midiReceive() &&
                               QThread::currentThread() == QCoreApplication::instance()->thread();
        if (!overtakes) {
            MAPI_readMIDIFromPort(kSimSyncEditorPort, answer.data(), int(answer.size()), false, false);
            return;
        }
        CMidiReceive* receive = midiReceive();
        int const before = receive->receivedReplyNum();
        {
            std::lock_guard<std::mutex> guard(m_handOverMutex);
            m_receiveAsksForLock = false;
        }
        m_watching.store(true);
        MAPI_readMIDIFromPort(kSimSyncEditorPort, answer.data(), int(answer.size()), false, false);
        auto const deadline = std::chrono::steady_clock::now() + kSimSyncHandOverDeadline;
        std::unique_lock<std::mutex> guard(m_handOverMutex);
        // Counting it calls nothing that could be hooked: the count is looked at between short waits.
        while (!m_receiveAsksForLock && receive->receivedReplyNum() == before) {
            if (std::chrono::steady_clock::now() >= deadline) {
                m_handOverTimeouts.fetch_add(1);
                break;
            }
            m_handOverCondition.wait_for(guard, std::chrono::milliseconds(1));
        }
        m_watching.store(false);
        m_overtakingAcknowledgements.fetch_add(1);
    }

    int overtakingAcknowledgements() const { return m_overtakingAcknowledgements.load(); }
    int handOverTimeouts() const { return m_handOverTimeouts.load(); }

private:
    mutable std::mutex m_handOverMutex;
    mutable std::condition_variable m_handOverCondition;
    mutable bool m_receiveAsksForLock = false;
    std::atomic<bool> m_watching{false};
    std::atomic<int> m_overtakingAcknowledgements{0};
    std::atomic<int> m_handOverTimeouts{0};
};

class SimSyncPort : public TMIDIProxyInOut {
public:
    explicit SimSyncPort(SimSyncObject* memApi)
        : m_memApi(memApi),
          m_instrument(tollan_sim::buildInitialMemory(), m_scheduler,
                       [this](int port, const tollan_sim::Bytes& message) { answered(port, message); }) {}
    SimSyncPort(const SimSyncPort&) = delete;
    SimSyncPort& operator=(const SimSyncPort&) = delete;

    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int length, const unsigned char* data) override {
        if (length <= 0 || !data) return false;
        // Written from the user-interface thread and the receive threads alike.
        std::vector<tollan_sim::Bytes> answers;
        {
            std::lock_guard<std::mutex> lock(m_feedMutex);
            m_instrument.feed(kSimSyncInstrumentPort, data, std::size_t(length));
            answers.swap(m_answers);
        }
        for (const tollan_sim::Bytes& answer : answers) {
            if (simSyncIsAcknowledgement(answer)) m_acknowledgements.fetch_add(1);
            m_memApi->deliver(answer);
        }
        return true;
    }
    QUuid currentPort(int) const override { return QUuid(0x5b3c0002, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); }
    int setPorts(const QUuid[2], int) override { return 0; }
    void setChannelMessagesEnabled(bool enabled) override { m_channel = enabled; }
    bool channelMessagesEnabled() const override { return m_channel; }

    int acknowledgements() const { return m_acknowledgements.load(); }

private:
    // Called inside feed, with m_feedMutex held.
    void answered(int port, const tollan_sim::Bytes& message) {
        if (port == kSimSyncInstrumentPort) m_answers.push_back(message);
    }

    SimSyncObject* m_memApi;
    tollan_sim::SimManualScheduler m_scheduler;
    tollan_sim::SimInstrument m_instrument;
    std::mutex m_feedMutex;
    std::vector<tollan_sim::Bytes> m_answers;
    std::atomic<int> m_acknowledgements{0};
    bool m_channel = false;
};

struct SimSyncOutcome {
    bool ended = false;
    int abortPercent = -1;
    int error = 0;
};

TEST(DataSyncSimInstrument, SendingEveryGroupRunsToTheEndWhenAcknowledgementsOvertakeTheStep) {
    static CAppServertollan* server = CAppServertollan::Instance();
    (void)server;
    auto* object = new SimSyncObject();
    if (object->companion()) object->companion()->stopThreads();
    CScriptedPrefs prefs;
    prefs.setValue(0, 0); // device number 0, as the instrument's
    auto port = std::make_unique<SimSyncPort>(object);
    object->MAPI_associate(port.get(), &prefs, 1, nullptr);
    QCoreApplication::processEvents();

    CDataSyncManager* sync = object->MAPI_getDataSyncManager();
    ASSERT_NE(sync, nullptr);
    for (auto& group : sync->groups) {
        group.enable.store(1);
        group.direction.store(0); // towards the instrument
    }
    sync->deviceNumber.store(0);

    SimSyncOutcome outcome;
    QObject context;
    QObject::connect(sync, &CSyncManager::syncAbort, &context, [&outcome](int percent) {
        outcome.ended = true;
        outcome.abortPercent = percent;
    });
    QObject::connect(sync, &CSyncManager::syncError, &context, [&outcome](Bulk::Error error) {
        outcome.ended = true;
        outcome.error = int(error);
    });

    bool const started = sync->start();
    QDeadlineTimer const deadline(kSimSyncDeadlineMs);
    while (started && !outcome.ended && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        if (!outcome.ended) QThread::yieldCurrentThread();
    }
    bool const stalled = started && !outcome.ended;
    int const acknowledgements = port->acknowledgements();
    int const overtaking = object->overtakingAcknowledgements();
    int const handOverTimeouts = object->handOverTimeouts();
    if (stalled) {
        // Leave nothing running for the teardown.
        sync->forceError();
        QDeadlineTimer const settle(test_deadline::kMustComeMs);
        while (!outcome.ended && !settle.hasExpired()) QCoreApplication::processEvents();
        object->MAPI_abortBulk();
    }
    QCoreApplication::processEvents();
    object->MAPI_associate(nullptr, &prefs, 1, nullptr);
    object->Release();
    port.reset();

    ASSERT_TRUE(started) << "the synchronisation did not start";
    ASSERT_FALSE(stalled) << "the send synchronisation stalled: no end within " << kSimSyncDeadlineMs / 1000
                          << " s after " << acknowledgements
                          << " acknowledgements (an acknowledgement counted before its step noted how many it "
                             "awaits was lost)";
    EXPECT_EQ(handOverTimeouts, 0) << "the receive thread took an acknowledgement neither in nor out of the lock";
    EXPECT_GT(overtaking, 0) << "no acknowledgement arrived before its step was done";
    EXPECT_GE(acknowledgements, overtaking);
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.abortPercent, 100);
}

} // namespace
