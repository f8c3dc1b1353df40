#pragma once
// Transport between event port managers of one process (each usually driven by
// its own thread). A sender copies its event into a holder of its own, queues it on
// the target manager and writes one wake-up byte into that manager's pipe; the
// target's select loop drains the queue in order.
//
// The header's 32-bit `to` and `from` carry process-wide entity ids, not
// addresses (which do not fit in 32 bits here); managers are reached by id too,
// so an event for a manager that is gone is refused instead of touching freed
// memory.
#include "services/events/PortEntity.h"
#include "services/events/PortEntityManager.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace EvtSrv_tollan {

class EventPortManager;
class ThreadPort;

class ThreadPortManager : public PortEntityManager {
public:
    // Queue length beyond which a sender is slowed down.
    static constexpr UINT32 QueueLimit = 10000;
    // Holders kept for reuse, and the largest storage kept.
    static constexpr UINT32 SpareLimit = 8;
    static constexpr UINT32 SpareCapacityLimit = 16 * 1024;

    explicit ThreadPortManager(EventPortManager* owner);
    ~ThreadPortManager() override;

    _PortEntityKind getPortEntityKind() override { return PortEntityKind_Thread; }
    std::unique_ptr<PortEntity> createPort(EventPort* port, char const* name) override;
    bool canConnectPort(char const* name) override;
    int preSelect(fd_set& readSet) override;
    int postSelect(fd_set& readSet) override;
    EventResult readEvent(int fd, MemoryHolder& holder) override;
    // True while events are queued.
    bool canReadMultipleEvent() override;
    EventResult execEvent(MemoryHolder& holder) override;
    EventResult execEventInSync(_event_type_t type, MemoryHolder& holder) override;
    // Wakes every manager that holds delayed events from this one.
    void flush(int) override;

    // The one send path: source entity id, target entity id, target manager id,
    // type, event number, payload (null: empty), reply holder or null, behaviour bits.
    // The payload is copied; the caller's holder is not written.
    EventResult sendEvent(SINT32 source, SINT32 targetPort, SINT32 targetManager, _event_type_t type,
                          UINT32 event, MemoryHolder const* payload, MemoryHolder* reply, UINT32 behavior);
    // Appends a holder to this manager's queue; the number queued after the append.
    UINT32 pushEvent(std::unique_ptr<MemoryHolder> holder);
    void exitSelect();

    EventResult makePublic(ThreadPort* port);
    EventResult makeLocal(ThreadPort* port);

    // A public entity found by name: its id, its name and its manager's id.
    struct PublicPortInfo {
        SINT32 port = 0;
        std::string name;
        SINT32 manager = 0;
    };
    // Under lockManager(): the first public port of this manager with that name.
    ThreadPort* getPublicPort(char const* name);
    // Asks every manager of the process, in creation order.
    static bool getConnectEnablePort(char const* name, PublicPortInfo& info);

    void addReceivePort(ThreadPort* port);
    void removeReceivePort(ThreadPort* port);
    bool isReceivePort(SINT32 id) const { return receivePorts_.count(id) != 0; }
    ThreadPort* findReceivePort(SINT32 id) const;

    static void lockManager() { portManagersMutex().lock(); }
    static void unlockManager() { portManagersMutex().unlock(); }

    SINT32 getManagerId() const { return id_; }
    EventPortManager* getOwner() const { return owner_; }
    UINT32 getQueuedEventsSum();
    SINT32 getDelayedCount(SINT32 targetManager) const;
    // Number of live thread managers in the process.
    static UINT32 getPortManagersSum();

    // Process-wide entity registry, for the ids carried in headers.
    static SINT32 registerEntity(ThreadPort* port);
    static void unregisterEntity(SINT32 id);
    // Name and manager id of a live entity; false when it is gone.
    static bool describeEntity(SINT32 id, std::string& name, SINT32& manager);

private:
    friend class ThreadPort;

    static std::mutex& portManagersMutex();
    // The copy of a payload (null: empty) that sendEvent queues: a spare holder of
    // exactly the storage a fresh copy would get, else a fresh copy.
    std::unique_ptr<MemoryHolder> copyForQueue(MemoryHolder const* payload);
    // The reply holder handed to a handler of a synchronous event: as a fresh
    // EventPayloadSizeDefault holder. Given back after the answer is sent.
    std::unique_ptr<MemoryHolder> takeReplyHolder();
    void keepReplyHolder(std::unique_ptr<MemoryHolder> reply);
    // Under lockManager(): the live manager of that id, or null.
    static ThreadPortManager* findManagerLocked(SINT32 id);
    void writeWakeUp();
    static void writeWakeUp(int fd);

    // The wake-up pipe outlives its manager while a sender still holds it, so the
    // byte can be written after the registry lock is let go: a woken receiver then
    // never has to wait for a sender that still holds that lock.
    struct WakePipe {
        int read = -1;
        int write = -1;
        WakePipe() = default;
        WakePipe(WakePipe const&) = delete;
        WakePipe& operator=(WakePipe const&) = delete;
        ~WakePipe();
    };

    EventPortManager* owner_;
    SINT32 id_;
    std::vector<ThreadPort*> publicPorts_;      // guarded by the process-wide mutex
    std::map<SINT32, ThreadPort*> receivePorts_; // this manager's thread only
    std::deque<std::unique_ptr<MemoryHolder>> queue_;
    std::mutex eventMutex_;
    // queue_.size(), changed under eventMutex_ and read without it.
    std::atomic<UINT32> queued_{0};
    // Holders whose storage was this manager's alone when its thread let go of
    // it (a received event's, replaced by the next one), for the copies of later
    // sends: an event per hop then allocates nothing. Guarded by eventMutex_.
    std::vector<std::unique_ptr<MemoryHolder>> spare_;
    // Touched only while this manager's events are executed (under its owner's lock).
    std::unique_ptr<MemoryHolder> spareReply_;
    std::shared_ptr<WakePipe> wakePipe_;
    int pipeRead_ = -1;
    int pipeWrite_ = -1;
    std::map<SINT32, SINT32> delayed_; // target manager id -> events sent without wake-up
};

class ThreadPort : public PortEntity {
public:
    struct _ThreadPortInfo {
        SINT32 port = 0; // the peer entity's id (0: none)
        std::string name;
        SINT32 manager = 0; // the peer manager's id
    };

    ThreadPort(ThreadPortManager* manager, EventPort* port, char const* name);
    ~ThreadPort() override;

    _PortEntityKind getPortEntityKind() override { return manager_->getPortEntityKind(); }
    EventResult makePublic() override { return manager_->makePublic(this); }
    EventResult makeLocal() override;
    EventResult connect(char const* serverName, MemoryHolder* reply) override;
    EventResult disconnect() override;
    UINT32 getRegisteredPortsSum() override { return static_cast<UINT32>(registered_.size()); }
    char const* getRegisteredPortName(UINT32 index) override;
    char const* getConnectedPortName() override { return connected_.port ? connected_.name.c_str() : ""; }
    EventResult sendRegisteredPort(UINT32 index, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                   UINT32 behavior) override;
    EventResult sendConnectedPort(UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                  UINT32 behavior) override;
    void flush(int how) override { manager_->flush(how); }

    // Server side: registers the client entity of that id; with a header the
    // registration is deferred (the header's type becomes 3).
    EventResult registerPort(SINT32 client, MemoryHolder* header);
    EventResult unregisterPort(SINT32 client);
    // Executes one event addressed to this entity (the holder's header says which).
    EventResult receive(SINT32 source, MemoryHolder& holder);
    _ThreadPortInfo const* getPortInfo(SINT32 peer) const;
    char const* getPortNameFromPortInfo(SINT32 peer) const;
    std::string const& setRegisteredPortInfo(_ThreadPortInfo const& info);

    SINT32 getId() const { return id_; }
    SINT32 managerId() const { return manager_->getManagerId(); }
    _ThreadPortInfo const& getConnectedInfo() const { return connected_; }

private:
    ThreadPortManager* manager_;
    SINT32 id_;
    _ThreadPortInfo connected_;
    std::vector<_ThreadPortInfo> registered_;
};

// Creates the thread transport for an event port manager.
std::unique_ptr<PortEntityManager> createThreadPortManager(EventPortManager& owner);

} // namespace EvtSrv_tollan
