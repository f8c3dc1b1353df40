// A complete data synchronisation (every group enabled) against the simulated
// instrument in the same process, with no delay on its side: the editor port's
// writes go straight into the instrument, and its answers back to the editor
// port's delivery (MAPI_readMIDIFromPort, port 1) from a thread of the port's
// own, as a MIDI input does. The user-interface thread runs its event loop until
// the manager ends the run.
//
// An answer is delivered only once the object call that wrote its cause has
// returned (the delivery waits for the object's interface lock): over a cable an
// acknowledgement never comes back before the editor has noted that it awaits
// one, and an answer handed over inside the write would overtake that note.
//
// Measured: the editor's time, that is the run's time less the time the
// instrument spends making its answers. Baseline in the same run: the wire time
// of the same messages at 31,250 baud, ten bits a byte, both ways. The counter
// "ratio" is editor time / wire time (below 1: the editor keeps ahead of the
// cable); bytes_out and bytes_in are the bytes of one run each way. The fetch's
// time is mostly the editor's own quiet wait after each bulk feature (the
// receive side must be silent for half a second before the step counts as done).
// The instrument first: its emit() must be read before Qt's emit macro exists.
#include "platform/siminstrument/SimInitialMemory.h"
#include "platform/siminstrument/SimInstrument.h"

#include "BenchApplication.h"

#include "console/SyncManager.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "console/tests/ScriptedPrefs.h"
#include "framework/appserver/AppServer.h"
#include "framework/memapi/MemAPIGuards.h"
#include "host/shell/TMIDIProxyInOut.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr double kSyncBenchBaud = 31250.0;
constexpr double kSyncBenchBitsPerByte = 10.0;
// The editor port on the instrument's side, and the editor's own port number.
constexpr int kSyncBenchInstrumentPort = 4;
constexpr int kSyncBenchEditorPort = 1;
// Far more than one run takes; a run that never ends fails the benchmark.
constexpr int kSyncBenchDeadlineMs = 60000;

using SyncBenchClock = std::chrono::steady_clock;

void syncBenchApplication() {
    tollan_bench::benchApplication();
    static CAppServertollan* server = CAppServertollan::Instance();
    (void)server;
}

// The editor port: what the editor writes goes into the instrument; what the
// instrument answers on that port is handed to the editor by the port's
// delivery thread after the instrument is done with the message, so its time
// stays apart from the editor's.
class SyncBenchPort : public TMIDIProxyInOut {
public:
    SyncBenchPort(VornIMemAPI_tollan* memApi)
        : m_memApi(memApi), m_scheduler(),
          m_instrument(tollan_sim::buildInitialMemory(), m_scheduler,
                       [this](int port, const tollan_sim::Bytes& message) { answered(port, message); }),
          m_delivery([this] { deliverAnswers(); }) {}
    ~SyncBenchPort() override { stopDelivery(); }
    SyncBenchPort(const SyncBenchPort&) = delete;
    SyncBenchPort& operator=(const SyncBenchPort&) = delete;

    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int length, const unsigned char* data) override {
        if (length <= 0 || !data) return false;
        // Written from the user-interface thread and the receive threads alike.
        bool hasAnswers = false;
        {
            std::lock_guard<std::mutex> lock(m_feedMutex);
            m_bytesOut.fetch_add(std::uint64_t(length));
            auto const start = SyncBenchClock::now();
            m_instrument.feed(kSyncBenchInstrumentPort, data, std::size_t(length));
            m_instrumentTime += SyncBenchClock::now() - start;
            hasAnswers = !m_answers.empty();
        }
        if (hasAnswers) m_answersReady.notify_one();
        return true;
    }
    QUuid currentPort(int) const override { return QUuid(0x5b3c0001, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); }
    int setPorts(const QUuid[2], int) override { return 0; }
    void setChannelMessagesEnabled(bool enabled) override { m_channel = enabled; }
    bool channelMessagesEnabled() const override { return m_channel; }

    // Answers not yet delivered are dropped: the object may go after this.
    void stopDelivery() {
        {
            std::lock_guard<std::mutex> lock(m_feedMutex);
            m_stop = true;
        }
        m_answersReady.notify_all();
        m_delivered.notify_all();
        if (m_delivery.joinable()) m_delivery.join();
    }

    // Every answer so far is with the editor: none of one run reaches the next.
    void waitDelivered() {
        std::unique_lock<std::mutex> lock(m_feedMutex);
        m_delivered.wait(lock, [this] { return m_stop || (m_answers.empty() && !m_delivering); });
    }

    void resetCounts() {
        std::lock_guard<std::mutex> lock(m_feedMutex);
        m_bytesOut = 0;
        m_bytesIn = 0;
        m_instrumentTime = {};
    }
    std::uint64_t bytesOut() const { return m_bytesOut.load(); }
    std::uint64_t bytesIn() const { return m_bytesIn.load(); }
    SyncBenchClock::duration instrumentTime() const {
        std::lock_guard<std::mutex> lock(m_feedMutex);
        return m_instrumentTime;
    }

private:
    // Called inside feed, with m_feedMutex held.
    void answered(int port, const tollan_sim::Bytes& message) {
        if (port != kSyncBenchInstrumentPort) return;
        m_bytesIn.fetch_add(message.size());
        m_answers.push_back(message);
    }

    void deliverAnswers() {
        std::unique_lock<std::mutex> lock(m_feedMutex);
        for (;;) {
            m_answersReady.wait(lock, [this] { return m_stop || !m_answers.empty(); });
            if (m_stop) return;
            std::vector<tollan_sim::Bytes> answers;
            answers.swap(m_answers);
            m_delivering = true;
            lock.unlock();
            {
                // Waits until no object call (the write of the cause among them) is under way.
                TMemAPILocker const api(m_memApi);
                for (const tollan_sim::Bytes& answer : answers)
                    m_memApi->MAPI_readMIDIFromPort(kSyncBenchEditorPort, answer.data(), int(answer.size()), false,
                                                    false);
            }
            lock.lock();
            m_delivering = false;
            m_delivered.notify_all();
        }
    }

    VornIMemAPI_tollan* m_memApi;
    tollan_sim::SimManualScheduler m_scheduler;
    tollan_sim::SimInstrument m_instrument;
    mutable std::mutex m_feedMutex;
    std::vector<tollan_sim::Bytes> m_answers;
    SyncBenchClock::duration m_instrumentTime{};
    std::atomic<std::uint64_t> m_bytesOut{0};
    std::atomic<std::uint64_t> m_bytesIn{0};
    bool m_channel = false;
    std::condition_variable m_answersReady;
    std::condition_variable m_delivered;
    bool m_delivering = false;
    bool m_stop = false;
    // Last: it starts once everything it uses is there.
    std::thread m_delivery;
};

struct SyncBenchOutcome {
    bool ended = false;
    int abortPercent = -1;
    int error = 0;
};

void runDataSync(benchmark::State& state, int direction) {
    syncBenchApplication();
    auto* object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
    // No heart-beat poll or time-out runs beside the measured path.
    if (object->companion()) object->companion()->stopThreads();
    CScriptedPrefs prefs;
    prefs.setValue(0, 0); // device number 0, as the instrument's
    auto port = std::make_unique<SyncBenchPort>(object);
    object->MAPI_associate(port.get(), &prefs, 1, nullptr);
    QCoreApplication::processEvents();

    CDataSyncManager* sync = object->MAPI_getDataSyncManager();
    if (!sync) {
        state.SkipWithError("the object has no data synchronisation");
    } else {
        for (auto& group : sync->groups) {
            group.enable.store(1);
            group.direction.store(direction);
        }
        sync->deviceNumber.store(0);
    }

    SyncBenchOutcome outcome;
    QObject context;
    if (sync) {
        QObject::connect(sync, &CSyncManager::syncAbort, &context, [&outcome](int percent) {
            outcome.ended = true;
            outcome.abortPercent = percent;
        });
        QObject::connect(sync, &CSyncManager::syncError, &context, [&outcome](Bulk::Error error) {
            outcome.ended = true;
            outcome.error = int(error);
        });
    }

    SyncBenchClock::duration editorTime{};
    double wireSeconds = 0.0;
    std::uint64_t runs = 0;
    std::uint64_t bytesOut = 0;
    std::uint64_t bytesIn = 0;
    for (auto _ : state) {
        if (!sync) break;
        outcome = SyncBenchOutcome{};
        port->resetCounts();
        auto const start = SyncBenchClock::now();
        bool const started = sync->start();
        QDeadlineTimer const deadline(kSyncBenchDeadlineMs);
        while (started && !outcome.ended && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            if (!outcome.ended) QThread::yieldCurrentThread();
        }
        auto const elapsed = SyncBenchClock::now() - start;
        if (!started && !outcome.ended) {
            state.SkipWithError("the synchronisation did not start");
            break;
        }
        if (!outcome.ended) {
            state.SkipWithError("the synchronisation never ended");
            break;
        }
        if (outcome.error != 0 || outcome.abortPercent != 100) {
            state.SkipWithError(outcome.error != 0 ? "the synchronisation ended with an error"
                                                   : "the synchronisation ended short of 100");
            break;
        }
        port->waitDelivered();
        editorTime += elapsed - port->instrumentTime();
        bytesOut = port->bytesOut();
        bytesIn = port->bytesIn();
        wireSeconds += double(bytesOut + bytesIn) * kSyncBenchBitsPerByte / kSyncBenchBaud;
        ++runs;
    }
    if (runs > 0 && wireSeconds > 0.0) {
        double const editorSeconds = std::chrono::duration<double>(editorTime).count();
        state.counters["ratio"] = editorSeconds / wireSeconds;
        state.counters["editor_ms"] = editorSeconds * 1e3 / double(runs);
        state.counters["wire_ms"] = wireSeconds * 1e3 / double(runs);
        state.counters["bytes_out"] = double(bytesOut);
        state.counters["bytes_in"] = double(bytesIn);
    } else if (runs == 0 && sync) {
        state.counters["error"] = outcome.error;
    }

    // Let the receive side finish before the port goes.
    QCoreApplication::processEvents();
    port->stopDelivery();
    object->MAPI_associate(nullptr, &prefs, 1, nullptr);
    object->Release();
    port.reset();
}

void BM_DataSyncFetchEveryGroup(benchmark::State& state) {
    runDataSync(state, 1);
}
BENCHMARK(BM_DataSyncFetchEveryGroup)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DataSyncSendEveryGroup(benchmark::State& state) {
    runDataSync(state, 0);
}
BENCHMARK(BM_DataSyncSendEveryGroup)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
