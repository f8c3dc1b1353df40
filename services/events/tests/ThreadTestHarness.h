#pragma once
// Test support for the thread, FIFO and socket transports: an event port manager
// driven by a thread of its own, ports that record what reaches them, and small
// guards for environment settings and deadlines.
#include "services/events/Convertor.h"
#include "services/events/EventPort.h"
#include "services/events/EventPortManager.h"
#include "services/events/PortEntity.h"
#include "services/events/PortEntityManager.h"
#include "framework/utilities/testing/TestDeadline.h"
#include "services/testsupport/EnvGuard.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace TransportTest {

using namespace EvtSrv_tollan;
using namespace std::chrono_literals;

using tollan_test::EnvGuard;

// Polls a condition until it holds or the deadline passes, giving the other
// threads their turn between looks.
template <class F> bool waitFor(F condition, std::chrono::milliseconds limit = test_deadline::kMustCome) {
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

struct Received {
    std::string source;
    UINT32 event = 0;
    std::vector<UINT32> words;
    bool sync = false;
};

// A port that records what reaches it and answers synchronous events with the
// event number plus 1000 followed by its words doubled.
class RecordingPort : public EventPort {
public:
    using EventPort::EventPort;

    EventResult receiveMain(char const* source, UINT32 event, MemoryHolder* payload, MemoryHolder* reply) override {
        Received r;
        r.source = source ? source : "";
        r.event = event;
        r.sync = reply != nullptr;
        while (payload && payload->getRestSize() >= 4) {
            UINT32 w = 0;
            Convertor::decode(*payload, w);
            r.words.push_back(w);
        }
        if (reply) {
            Convertor::encode(*reply, static_cast<UINT32>(event + 1000));
            for (UINT32 w : r.words) Convertor::encode(*reply, static_cast<UINT32>(w * 2));
        }
        received.push_back(r);
        if (onReceive) return onReceive(r);
        return EvtResult_Done;
    }
    void receiveConnection(char const* client, MemoryHolder* reply) override {
        connections.push_back(client);
        if (reply) Convertor::encode(*reply, static_cast<UINT32>(0xC0FFEE));
        EventPort::receiveConnection(client, reply);
    }
    void receiveDisconnection(char const* client) override {
        disconnections.push_back(client);
        EventPort::receiveDisconnection(client);
    }
    void receiveMakeLocal(char const* server) override {
        makeLocals.push_back(server);
        EventPort::receiveMakeLocal(server);
    }
    UINT32 getConnectionLimitInSync() override { return connectionLimit; }
    UINT32 getDisconnectionLimitInSync() override { return disconnectionLimit; }

    std::vector<Received> received;
    std::vector<std::string> connections;
    std::vector<std::string> disconnections;
    std::vector<std::string> makeLocals;
    // Set from other threads while the port's own thread waits.
    std::atomic<UINT32> connectionLimit{1};
    std::atomic<UINT32> disconnectionLimit{2};
    std::function<EventResult(Received const&)> onReceive;
};

// A payload of 32-bit words.
inline MemoryHolder words(std::initializer_list<UINT32> values) {
    MemoryHolder h(EventPayloadSizeDefault);
    for (UINT32 v : values) Convertor::encode(h, v);
    return h;
}

inline std::vector<UINT32> readWords(MemoryHolder& h) {
    std::vector<UINT32> out;
    while (h.getRestSize() >= 4) {
        UINT32 w = 0;
        Convertor::decode(h, w);
        out.push_back(w);
    }
    return out;
}

// An event port manager that lives on, and is driven by, a thread of its own.
// Work runs on that thread between receive passes, with the manager's lock held.
class ManagerThread {
public:
    using Factory = std::function<std::unique_ptr<EventPortManager>()>;

    explicit ManagerThread(Factory make) {
        auto ready = std::make_shared<std::promise<void>>();
        auto started = ready->get_future();
        thread_ = std::thread([this, make = std::move(make), ready] {
            manager_ = make();
            manager_->setReceiveIntermittent(true);
            {
                std::lock_guard<EventPortManager> lock(*manager_);
                ready->set_value();
                run();
                ports_.clear();
            }
            manager_.reset();
        });
        if (started.wait_for(test_deadline::kMustCome) != std::future_status::ready) std::abort();
    }
    ManagerThread(ManagerThread const&) = delete;
    ManagerThread& operator=(ManagerThread const&) = delete;
    ~ManagerThread() { stop(); }

    void stop() {
        if (!thread_.joinable()) return;
        {
            // Woken under the lock: the thread cannot see the flag and end the
            // manager before this call is through.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            manager_->exitSelect();
        }
        thread_.join();
    }

    // Runs f on the manager's thread and returns its result; aborts after the limit.
    template <class F> auto call(F f, std::chrono::milliseconds limit = test_deadline::kMustCome) -> decltype(f(*this)) {
        using R = decltype(f(*this));
        auto task = std::make_shared<std::packaged_task<R()>>([this, f = std::move(f)]() mutable { return f(*this); });
        auto result = task->get_future();
        post([task] { (*task)(); });
        if (result.wait_for(limit) != std::future_status::ready) {
            std::fprintf(stderr, "ManagerThread::call did not finish in time\n");
            std::abort();
        }
        return result.get();
    }

    // Queues work without waiting for it.
    void post(std::function<void()> work) {
        std::lock_guard<std::mutex> lock(mutex_);
        work_.push_back(std::move(work));
        manager_->exitSelect();
    }

    EventPortManager& manager() { return *manager_; }

    // Ports live on the manager's thread; these run there.
    RecordingPort& addPort(std::string const& key) {
        auto port = std::make_unique<RecordingPort>(manager_.get());
        RecordingPort& ref = *port;
        ports_[key] = std::move(port);
        return ref;
    }
    RecordingPort& port(std::string const& key) { return *ports_.at(key); }
    void removePort(std::string const& key) { ports_.erase(key); }

    template <class T> T* transport() {
        for (UINT32 i = 0; i < manager_->getServerPortEntitiesSum(); ++i)
            if (auto* t = dynamic_cast<T*>(manager_->getPortEntityManager(i))) return t;
        return nullptr;
    }

private:
    void run() {
        for (;;) {
            std::deque<std::function<void()>> batch;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stop_) return;
                batch.swap(work_);
            }
            for (auto& w : batch) w();
            manager_->receiveEvent(2);
        }
    }

    std::thread thread_;
    std::unique_ptr<EventPortManager> manager_;
    std::map<std::string, std::unique_ptr<RecordingPort>> ports_;
    std::mutex mutex_;
    std::deque<std::function<void()>> work_;
    bool stop_ = false;
};

// A manager whose transports are those of the given factories, in order.
inline std::unique_ptr<EventPortManager>
makeManager(std::vector<std::unique_ptr<PortEntityManager> (*)(EventPortManager&)> const& factories) {
    EventPortManager::Options options;
    static EventPortManager::TransportRow const none[] = {{nullptr, nullptr}};
    options.transports = none;
    options.transportsCount = 0;
    auto manager = std::make_unique<EventPortManager>(std::move(options));
    for (auto factory : factories) manager->addPortEntityManager(factory(*manager));
    return manager;
}

// On t: a new port under key connects to server as client; the result and the
// words of the server's reply.
inline std::pair<EventResult, std::vector<UINT32>> connectWithReply(ManagerThread& t, std::string key,
                                                                     std::string server, std::string client) {
    return t.call([key, server, client](ManagerThread& m) {
        MemoryHolder reply(EventPayloadSizeDefault);
        EventResult r = m.addPort(key).connect(server.c_str(), client.c_str(), &reply);
        return std::make_pair(r, readWords(reply));
    });
}

// On t: a synchronous event with those words through the port under key to its
// server; the result and the words of the reply.
inline std::pair<EventResult, std::vector<UINT32>> askServer(ManagerThread& t, std::string key, UINT32 event,
                                                              std::vector<UINT32> payload) {
    return t.call([key, event, payload](ManagerThread& m) {
        MemoryHolder w(EventPayloadSizeDefault);
        for (UINT32 v : payload) Convertor::encode(w, v);
        MemoryHolder reply(EventPayloadSizeDefault);
        EventResult r = m.port(key).sendServerPort(event, &w, &reply);
        return std::make_pair(r, readWords(reply));
    });
}

// On t, through the port under key to its server: events 7 carrying 1..count
// (stopping at the first failure), a synchronous event 9 carrying 21, then an
// empty event 99. The results of the 7s, of the 9 with its reply words, of the 99.
inline std::tuple<EventResult, EventResult, std::vector<UINT32>, EventResult> sendBurst(ManagerThread& t,
                                                                                         std::string key,
                                                                                         UINT32 count) {
    return t.call([key, count](ManagerThread& m) {
        EventResult r = EvtResult_Done;
        for (UINT32 i = 1; i <= count && r == EvtResult_Done; ++i) {
            MemoryHolder w = words({i});
            r = m.port(key).sendServerPort(7, &w);
        }
        MemoryHolder w = words({21});
        MemoryHolder reply(EventPayloadSizeDefault);
        EventResult s = m.port(key).sendServerPort(9, &w, &reply);
        EventResult last = m.port(key).sendServerPort(99, nullptr);
        return std::make_tuple(r, s, readWords(reply), last);
    });
}

// On t's thread, in the background: a synchronous send of event (no payload)
// through the port under key. sending is raised just before the send; result
// takes what it returns.
inline void postSyncSend(ManagerThread& t, std::string key, UINT32 event, std::atomic<bool>& sending,
                         std::atomic<SINT64>& result) {
    t.post([&t, key, event, &sending, &result] {
        MemoryHolder reply(EventPayloadSizeDefault);
        sending = true;
        result = t.port(key).sendServerPort(event, nullptr, &reply);
    });
}

// On t: what the server port has seen so far, as connections, disconnections
// and the number of clients it holds.
inline std::tuple<std::vector<std::string>, std::vector<std::string>, UINT32> clientsOf(ManagerThread& t,
                                                                                        RecordingPort* server) {
    return t.call([server](ManagerThread&) {
        return std::make_tuple(server->connections, server->disconnections, server->getClientPortsSum());
    });
}

// Holds a manager's thread inside one piece of work until released, so that
// what reaches it meanwhile waits. Going out of scope releases it too.
class Freeze {
public:
    explicit Freeze(ManagerThread& t) : frozen_(std::make_shared<std::atomic<bool>>(false)) {
        std::shared_future<void> released = release_.get_future().share();
        t.post([released, frozen = frozen_] {
            *frozen = true;
            released.wait_for(test_deadline::kMustCome);
        });
    }
    Freeze(Freeze const&) = delete;
    Freeze& operator=(Freeze const&) = delete;
    bool isFrozen() const { return frozen_->load(); }
    void release() { release_.set_value(); }

private:
    std::promise<void> release_;
    std::shared_ptr<std::atomic<bool>> frozen_;
};

// Waits for a child process with a deadline, killing it past the deadline.
// True when it ended by itself; status is its wait status either way.
inline bool reapChild(pid_t child, int& status, std::chrono::milliseconds limit = test_deadline::kMustCome) {
    bool const ended = waitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, limit);
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    return ended;
}

} // namespace TransportTest
