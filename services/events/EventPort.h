#pragma once
// Named endpoint through which the service components talk. A port can publish a
// name (server) and connect to named servers (client) at the same time; it holds
// one port entity per transport presence, created by its event port manager.
#include "services/events/EventDefs.h"
#include "services/events/MemoryHolder.h"

#include <vector>

namespace EvtSrv_tollan {

class EventPortManager;
class PortEntity;

class EventPort {
public:
    explicit EventPort(EventPortManager* manager);
    EventPort(EventPort const&) = delete;
    EventPort& operator=(EventPort const&) = delete;
    virtual ~EventPort();

    // serverName (null: getServerPortName()), own client name (null: invented),
    // reply holder (null: a temporary one takes the server's reply)
    virtual EventResult connect(char const* serverName, char const* clientName = nullptr,
                                MemoryHolder* reply = nullptr);
    // serverName, or null for every server
    virtual EventResult disconnect(char const* serverName = nullptr);
    // Answer to a connect / disconnect request that arrives while this port's thread
    // waits for a return: 0 accept now, 1 refuse, 2 accept later.
    virtual UINT32 getConnectionLimitInSync();
    virtual UINT32 getDisconnectionLimitInSync();
    // Default name for makePublic and connect. A port that overrides it adds
    // `using EventPort::getServerPortName;` to keep the indexed query visible.
    virtual char const* getServerPortName();
    // Called by the transports: source port name, event, payload, reply holder or
    // null (synchronous when given), behaviour bits. Honours suspension.
    virtual EventResult receive(char const* source, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                UINT32 behavior);
    // The handler every concrete port overrides.
    virtual EventResult receiveMain(char const* source, UINT32 event, MemoryHolder* payload, MemoryHolder* reply);
    virtual void receiveConnection(char const* clientName, MemoryHolder* reply);
    virtual void receiveDisconnection(char const* clientName);
    virtual void receiveMakeLocal(char const* serverName);
    virtual void notifyConnectPortEntityKind(_PortEntityKind kind);
    virtual void flush(int how);

    // Publishing; name null: getServerPortName().
    EventResult makePublic(char const* name = nullptr);
    EventResult makeLocal();
    // Leaves every server, withdraws every name, leaves the manager.
    void finish();

    // Sending. A null payload stands for an empty one; a reply holder makes the send
    // synchronous. Behaviour bits are the EvtBehave_ constants.
    EventResult sendServerPort(UINT32 event, MemoryHolder* payload, MemoryHolder* reply = nullptr,
                               UINT32 behavior = EvtBehave_Void);
    EventResult sendServerPort(UINT32 index, UINT32 event, MemoryHolder* payload, MemoryHolder* reply = nullptr,
                               UINT32 behavior = EvtBehave_Void);
    EventResult sendClientPort(UINT32 event, MemoryHolder* payload, MemoryHolder* reply = nullptr,
                               UINT32 behavior = EvtBehave_Void);
    EventResult sendClientPort(UINT32 index, UINT32 event, MemoryHolder* payload, MemoryHolder* reply = nullptr,
                               UINT32 behavior = EvtBehave_Void);

    // Queries. Client indices count the registered clients of all server entities in
    // list order; server indices count the client entities in list order.
    UINT32 getClientPortsSum();
    UINT32 getServerPortsSum();
    char const* getClientPortName(UINT32 index);
    char const* getServerPortName(UINT32 index);
    SINT32 getClientPortIndex(char const* name);
    SINT32 getServerPortIndex(char const* name);
    PortEntity* getPortEntity(UINT32 index);
    UINT32 getPortEntitiesSum() const { return static_cast<UINT32>(entities_.size()); }
    char const* getPortName();
    EventPortManager* getEventPortManager() const { return manager_; }

    // Suspension: holds every other suspend-enabled port of the manager.
    void suspendOther();
    void resume();
    bool holdReceive();
    bool releaseReceive();
    bool isHold() const { return holdCount_ > 0; }
    void enableSuspend() { suspendEnabled_ = true; }
    void disableSuspend() { suspendEnabled_ = false; }
    bool isEnableSuspend() const { return suspendEnabled_; }

    // Entity list.
    void addPortEntity(PortEntity* entity);
    void removePortEntity(PortEntity* entity);
    void destroyClientPortEntity(PortEntity* entity);
    bool hasPortEntity(PortEntity* entity) const;

    // Debug monitors.
    void sendDebugPort(UINT32 event, MemoryHolder* payload);
    void receiveDebugConnection();
    void receiveDebugDisconnection();
    UINT32 getDebugPortsCount() const { return debugPorts_; }

    // Stands in for a missing payload. Never written through: senders hand the
    // handler a view that shares the storage of an empty holder like this one (the
    // thread's own, or this one), and any write detaches the view.
    static MemoryHolder const emptyMem;

    // Ends the suspension it started, on every path.
    class SuspendGuard {
    public:
        explicit SuspendGuard(EventPort& port) : port_(port) { port_.suspendOther(); }
        SuspendGuard(SuspendGuard const&) = delete;
        SuspendGuard& operator=(SuspendGuard const&) = delete;
        ~SuspendGuard() { port_.resume(); }

    private:
        EventPort& port_;
    };

private:
    EventResult receiveOther(char const* source, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                             UINT32 behavior);
    void reportResult(UINT32 event, MemoryHolder* reply, EventResult result);
    EventResult sendServerEntities(UINT32 event, MemoryHolder* payload, MemoryHolder* reply, UINT32 behavior);
    EventResult sendServerPortReported(UINT32 event, MemoryHolder* payload, MemoryHolder* reply, UINT32 behavior);
    EventResult sendServerEntity(PortEntity* entity, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                 UINT32 behavior);
    EventResult retryServerEntity(PortEntity* entity, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                  UINT32 behavior);
    EventResult sendClientEntity(PortEntity* entity, UINT32 index, UINT32 event, MemoryHolder* payload,
                                 MemoryHolder* reply, UINT32 behavior);
    bool isClientEntity(PortEntity* entity);
    PortEntity* findServerEntity(UINT32 index);
    bool findClient(UINT32 index, PortEntity*& entity, UINT32& within);
    void sleepRetry();
    SINT32 retryTimes(SINT32 setting) const { return setting > 0 ? setting : 1; }

    // Debug reports; nothing happens while no monitor is attached.
    void debugEmpty(UINT32 event);
    void debugName(UINT32 event, char const* name, UINT32 kind);
    void debugReportName(char const* name);
    void debugEventAndBehavior(UINT32 event, UINT32 behavior);
    void debugResult(MemoryHolder* reply, EventResult result);
    UINT32 kindOfPeer(char const* name);

    EventPortManager* manager_;
    std::vector<PortEntity*> entities_;
    bool suspendEnabled_ = true;
    UINT8 holdCount_ = 0;
    UINT8 debugPorts_ = 0;
};

} // namespace EvtSrv_tollan
