#pragma once
// Per-process (or per-thread) hub of the event server: owns the transports, keeps
// the registry of event ports and their entities, runs the select loops of the
// descriptor transports and keeps the suspend and wait-return stacks.
#include "services/events/EventDefs.h"
#include "services/events/MemoryHolder.h"

#include <sys/select.h>

#include <atomic>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace EvtSrv_tollan {

class EventPort;
class PortEntity;
class PortEntityManager;
class PortFinder;

class EventPortManager {
public:
    // One transport the constructor may create; skipped when its stop variable is set
    // (to any value, even empty).
    struct TransportRow {
        char const* stopVariable;
        std::unique_ptr<PortEntityManager> (*create)(EventPortManager& owner);
    };

    // What the manager takes from its surroundings; empty members use the system.
    struct Options {
        // Host name for invented client names; false when it cannot be read.
        std::function<bool(std::string&)> hostName;
        // Sleep between connect and disconnect attempts.
        std::function<void(SINT32 milliseconds)> sleep;
        // Transports to create, in order; null means the built-in table.
        TransportRow const* transports = nullptr;
        UINT32 transportsCount = 0;
    };

    struct _PortEntityManagerInfo {
        std::unique_ptr<PortEntityManager> manager;
    };

    struct _EventPortInfo {
        EventPort* port = nullptr;
        std::vector<std::unique_ptr<PortEntity>> entities; // created for the port, owned here
        std::string name; // name of the latest entity created for the port
    };

    // An event kept for later delivery; shares the storage of the holder it was made from.
    class StackEvent {
    public:
        StackEvent(MemoryHolder const& holder, PortEntityManager* transport)
            : holder(holder), transport(transport) {}
        MemoryHolder holder;
        PortEntityManager* transport;
    };

    EventPortManager();
    explicit EventPortManager(Options options);
    EventPortManager(EventPortManager const&) = delete;
    EventPortManager& operator=(EventPortManager const&) = delete;
    ~EventPortManager();

    // The transports a default manager creates, in order.
    static std::span<TransportRow const> builtInTransports();

    // Registry.
    void addPort(EventPort* port, char const* name);
    void removePort(EventPort* port);
    EventPort* getServerOrClientPort(char const* name);
    // Appends the entity to the port's record (which then owns it) and renames the
    // record; nothing when the port has no record.
    void registerPortInfo(EventPort* port, PortEntity* entity, char const* name);
    UINT32 getServerPortEntitiesSum() const { return static_cast<UINT32>(transports_.size()); }
    PortEntityManager* getPortEntityManager(UINT32 index) const;
    // Appends a transport after those the constructor created.
    void addPortEntityManager(std::unique_ptr<PortEntityManager> transport);

    // Entities. The created entity belongs to the port's record; destroying one that
    // is in no record deletes it all the same.
    PortEntity* createServerPortEntity(UINT32 index, EventPort* port, char const* name);
    PortEntity* createClientPortEntity(EventPort* port, char const* serverName, char const* clientName);
    void destroyServerPortEntity(EventPort* port, PortEntity* entity);
    void destroyClientPortEntity(EventPort* port, PortEntity* entity);

    // Settings.
    SINT32 getConnectRetryTimes() const { return connectRetryTimes_; }
    SINT32 getConnectRetrySleepTime() const { return connectRetrySleepTime_; }
    SINT32 getSendSyncRetryTimes() const { return sendSyncRetryTimes_; }
    SINT32 getSyncTimeOutTime() const { return syncTimeOutTime_; }
    void setUniqueName(char const* name);
    void addUniqueName(char const* name);
    std::string const& getUniqueName() const { return uniqueName_; }
    void setReceiveIntermittent(bool on) { receiveIntermittent_ = on; }
    bool isReceiveIntermittent() const { return receiveIntermittent_; }
    // Sleeps between connect attempts (through the injected sleep when given).
    void sleepMilliseconds(SINT32 milliseconds);

    // Suspension.
    void suspend(EventPort* caller);
    void resume();
    bool isHold() const { return suspendCount_ > 0; }
    void stackSuspendEvent(MemoryHolder& holder, PortEntityManager* transport);
    EventResult executeSuspendEvent();
    UINT32 getSuspendStackSize() const { return static_cast<UINT32>(suspendStack_.size()); }
    // The index-th stacked event's holder (null when out of range), for inspection.
    MemoryHolder const* peekSuspendEvent(UINT32 index) const {
        return index < suspendStack_.size() ? &suspendStack_[index]->holder : nullptr;
    }

    // Receiving. receiveEvent is entered with the lock held; it releases the lock
    // only while it sits in select.
    void receiveEvent(int milliseconds);
    EventResult waitReturnEvent(MemoryHolder& reply);
    EventResult waitWriteAvailable(int fd);
    void stackWaitReturnEvent(MemoryHolder& holder, PortEntityManager* transport);
    EventResult executeWaitReturnEvent();
    UINT32 getWaitReturnStackSize() const { return static_cast<UINT32>(waitReturnStack_.size()); }
    void flushSendEvent(int how);
    // BasicLockable: std::lock_guard and std::unique_lock hold it for a scope.
    void lock() {
        mutex_.lock();
        holder_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    void unlock() {
        holder_.store(std::thread::id(), std::memory_order_relaxed);
        mutex_.unlock();
    }
    // True when the calling thread holds the lock: a client that may be called both
    // from inside delivery and from another thread takes it only when it must.
    bool isLockedByCaller() const {
        return holder_.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

    // Select support for the transports. The wake-up is a pipe owned by the manager:
    // a byte written to it ends a pending select.
    void startSelect(fd_set& readSet, int& maxFd);
    void finishSelect(fd_set& readSet, bool any);
    void exitSelect();
    void cancelSelect();
    void preSendEvent(bool synchronous);
    void postSendEvent(bool) {}
    // Brackets one send of a transport: preSendEvent on entry, postSendEvent on every
    // way out.
    class SendScope {
    public:
        SendScope(EventPortManager& owner, bool synchronous) : owner_(owner), synchronous_(synchronous) {
            owner_.preSendEvent(synchronous_);
        }
        ~SendScope() { owner_.postSendEvent(synchronous_); }
        SendScope(SendScope const&) = delete;
        SendScope& operator=(SendScope const&) = delete;

    private:
        EventPortManager& owner_;
        bool synchronous_;
    };
    bool isInSelect() const { return inSelect_; }

    // Name service.
    void setPortFinder(PortFinder* finder);
    void clearPortFinder(PortFinder* finder);
    bool addServerAddress(char const* name, char* address, unsigned short port);

private:
    _EventPortInfo* findPortInfo(EventPort* port);
    void destroyPortEntity(EventPort* port, PortEntity* entity);
    void readSettings();
    void makeUniqueNameBase();
    void openWakeUpPipe();
    void createTransports(TransportRow const* rows, UINT32 count);
    int collectDescriptors(fd_set& readSet);
    void drainStacks();
    bool anyPortHeld() const;

    MemoryHolder receiveHolder_;
    std::deque<std::unique_ptr<StackEvent>> waitReturnStack_;
    std::deque<std::unique_ptr<StackEvent>> suspendStack_;
    std::atomic<bool> inSelect_{false};
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::mutex mutex_;
    std::atomic<std::thread::id> holder_{};
    SINT32 connectRetryTimes_ = 10;
    SINT32 connectRetrySleepTime_ = 100;
    SINT32 sendSyncRetryTimes_ = 10;
    SINT32 syncTimeOutTime_ = 1000;
    std::string uniqueName_;
    UINT32 uniqueNameCounter_ = 0;
    std::vector<_PortEntityManagerInfo> transports_;
    std::deque<std::string> inventedNames_;
    std::list<_EventPortInfo> ports_;
    UINT8 suspendCount_ = 0;
    bool receiveIntermittent_ = false;
    bool executingSuspend_ = false;
    bool executingWaitReturn_ = false;
    Options options_;
};

} // namespace EvtSrv_tollan
