// Hand-off to the content server's worker: a job is queued and its end event comes
// back to the client port. Baseline: a bare condition-variable ping-pong between two
// threads, the least such a hand-off can cost.
// Counter "ratio": the hand-off over the ping-pong (wall time: two threads).
#include "BenchRatio.h"

#include "contents/server/Server.h"
#include "services/events/Convertor.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPort.h"
#include "services/events/EventPortManager.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

using namespace ContSrv_tollan;

// Times one job's round trip through the content server's save/load worker against a bare
// two-thread round trip. The benchmark queues a parameter that owns a container, the container's
// destructor reports the end of the save, and the listening client port counts that event and
// wakes the benchmark thread. The manager behind both ends has a single transport, made by the
// factory below. The ping-pong stores its wall time under a key that the hand-off reads for its
// ratio, so it is registered first.
std::unique_ptr<EvtSrv_tollan::PortEntityManager> createDirect(EvtSrv_tollan::EventPortManager& owner) {
    return std::make_unique<EvtSrv_tollan::DirectPortManager>(&owner);
}

std::unique_ptr<EvtSrv_tollan::EventPortManager> makeManager() {
    // Static because the options refer to this array by address, so it must outlive the call;
    // transportsCount has to match the number of rows.
    static constexpr EvtSrv_tollan::EventPortManager::TransportRow directOnly[] = {
        {"EVTSRV_STOP_DIRECT", &createDirect}};
    EvtSrv_tollan::EventPortManager::Options options;
    options.hostName = [](std::string& name) {
        name = "bench";
        return true;
    };
    options.sleep = [](SINT32) {};
    options.transports = directOnly;
    options.transportsCount = 1;
    return std::make_unique<EvtSrv_tollan::EventPortManager>(std::move(options));
}

// Measures the hand-off, not the disk: no flush before the end event.
class BenchServer : public Server {
public:
    BenchServer(EvtSrv_tollan::EventPortManager* manager, std::string const& root)
        : Server(manager, 0, 0, 0, 0, 0, 0, 0, root.c_str(), root.c_str(), true) {}
    // Stops the worker while the object is still a BenchServer: once this body ends, virtual calls
    // no longer reach the flushFileSystem override.
    ~BenchServer() override { stopSaveLoadThread(); }

protected:
    void flushFileSystem() override {}
};

// A save whose container ends at once.
class InstantContainer : public ProjectFile {
public:
    InstantContainer(Server* server, UINT32 jobId)
        : ProjectFile("bench", OpenMode_Write, server, jobId, result_), server_(server), jobId_(jobId) {}
    ~InstantContainer() override {
        server_->sendSaveProgress(progressPortIndex_, jobId_, ProgressValue_End, 1, true);
    }

private:
    _ContSrvResult result_ = 0;
    Server* server_;
    UINT32 jobId_;
};

class EndListener : public EvtSrv_tollan::EventPort {
public:
    explicit EndListener(EvtSrv_tollan::EventPortManager* manager) : EventPort(manager) {}
    ~EndListener() override { finish(); }
    EvtSrv_tollan::EventResult receiveMain(char const*, UINT32 event, EvtSrv_tollan::MemoryHolder*,
                                           EvtSrv_tollan::MemoryHolder*) override {
        // A save progress event counts as an end whatever its payload, so a job here may send just
        // one.
        if (event == EvtTyp_ProgressSave) {
            std::lock_guard lock(mutex_);
            ++ends_;
            changed_.notify_one();
        }
        return 1;
    }
    void waitForEnds(UINT64 n) {
        std::unique_lock lock(mutex_);
        // ends_ is a running total that is never reset, so an end that arrives before the wait
        // begins still satisfies it.
        changed_.wait(lock, [&] { return ends_ >= n; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    UINT64 ends_ = 0;
};

void BM_ConditionPingPong(benchmark::State& state) {
    std::mutex mutex;
    std::condition_variable toWorker, toMain;
    UINT64 posted = 0, done = 0;
    bool stop = false;
    std::thread worker([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            toWorker.wait(lock, [&] { return stop || posted > done; });
            if (stop) return;
            ++done;
            toMain.notify_one();
        }
    });
    tollan_bench::LoopClock benchClock{tollan_bench::LoopClock::Wall};
    for (auto _ : state) {
        std::unique_lock lock(mutex);
        ++posted;
        toWorker.notify_one();
        toMain.wait(lock, [&] { return done == posted; });
    }
    tollan_bench::recordBaseline(state, "pingpong", benchClock);
    {
        // The inner scope releases the mutex before join, since the worker must take it again to
        // leave its wait and see stop.
        std::lock_guard lock(mutex);
        stop = true;
    }
    toWorker.notify_one();
    worker.join();
}
BENCHMARK(BM_ConditionPingPong)->UseRealTime();

void BM_WorkerHandOff(benchmark::State& state) {
    auto root = std::filesystem::temp_directory_path() / "tollan-bench-contents";
    auto manager = makeManager();
    BenchServer server(manager.get(), root.string());
    EndListener client(manager.get());
    if (client.connect("Port_ContentsService", "Port_Bench") != 1) {
        state.SkipWithError("no connection to the content server");
        return;
    }
    UINT32 port = static_cast<UINT32>(server.getClientPortIndex("Port_Bench"));
    UINT64 sent = 0;
    tollan_bench::LoopClock benchClock{tollan_bench::LoopClock::Wall};
    for (auto _ : state) {
        UINT32 id = server.createJobId();
        // The id is registered before the job is queued, because the worker may finish the job as
        // soon as it is handed over.
        server.addRunningJob(id);
        server.wakeupSaveLoadThread(std::make_unique<Server::SaveProjectParameter>(
            port, std::make_unique<InstantContainer>(&server, id), id));
        // One job is outstanding at a time: the third pass waits for a total of 3, so each pass
        // measures a full round trip.
        client.waitForEnds(++sent);
    }
    tollan_bench::setRatio(state, "pingpong", benchClock);
}
BENCHMARK(BM_WorkerHandOff)->UseRealTime();


} // namespace
