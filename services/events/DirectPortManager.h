#pragma once
// In-process transport: an event sent by one port runs the target's handler at
// once, on the sender's thread, with the sender's own payload and reply holders.
// Only an event for a held port is kept (stacked) for later delivery.
#include "services/events/EventPort.h"
#include "services/events/MemoryHolder.h"
#include "services/events/PortEntity.h"
#include "services/events/PortEntityManager.h"

#include <string>
#include <vector>

namespace EvtSrv_tollan {

class DirectPort;
class EventPortManager;

class DirectPortManager : public PortEntityManager {
public:
    struct _PortInfo {
        std::string name;
        DirectPort* port = nullptr;
        SINT32 id = 0;         // unique within the transport, never reused
        bool isPublic = false; // a published server
    };

    explicit DirectPortManager(EventPortManager* owner);
    ~DirectPortManager() override;

    _PortEntityKind getPortEntityKind() override { return PortEntityKind_Direct; }
    std::unique_ptr<PortEntity> createPort(EventPort* port, char const* name) override;
    bool canConnectPort(char const* name) override;
    // Delivers a stacked event; 15 when its source or target entity is gone.
    EventResult execEvent(MemoryHolder& holder) override;

    SINT32 getObjectId() { return nextPortId_++; }
    void addPort(DirectPort* port, char const* name);
    void removePort(DirectPort* port);
    EventResult makePublicPort(DirectPort* port);
    EventResult makeLocalPort(DirectPort* port);
    SINT32 getPortId(DirectPort* port) const;
    char const* getPortName(DirectPort* port) const;
    // Valid until the next port is added or removed.
    _PortInfo const* findPortInfo(SINT32 id) const;
    DirectPort* findPublicPort(char const* name) const;
    // source, target, event, payload, behaviour bits
    void stackSuspendEvent(DirectPort* source, DirectPort* target, UINT32 event, MemoryHolder* payload,
                           UINT32 behavior);
    UINT32 getPortInfosSum() const { return static_cast<UINT32>(infos_.size()); }
    EventPortManager* getOwner() const { return owner_; }

private:
    _PortInfo* infoOf(DirectPort* port);
    _PortInfo const* infoOf(DirectPort* port) const;

    EventPortManager* owner_;
    std::vector<_PortInfo> infos_;
    SINT32 nextPortId_ = 1;
};

class DirectPort final : public PortEntity {
public:
    DirectPort(DirectPortManager* manager, EventPort* port, char const* name);
    ~DirectPort() override;

    _PortEntityKind getPortEntityKind() override { return manager_->getPortEntityKind(); }
    EventResult makePublic() override;
    EventResult makeLocal() override;
    EventResult connect(char const* serverName, MemoryHolder* reply) override;
    EventResult disconnect() override;
    UINT32 getRegisteredPortsSum() override { return static_cast<UINT32>(registered_.size()); }
    UINT32 getDebugPortsSum() override { return 0; }
    char const* getRegisteredPortName(UINT32 index) override;
    char const* getConnectedPortName() override;
    EventResult sendRegisteredPort(UINT32 index, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                   UINT32 behavior) override;
    EventResult sendConnectedPort(UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                  UINT32 behavior) override {
        if (!connected_) return EvtResult_NoPeer;
        return deliver(connected_, event, payload, reply, behavior);
    }
    EventResult sendDebugPort(UINT32, MemoryHolder*) override { return EvtResult_NotHandled; }
    void flush(int) override {}

    // client name, client entity, reply holder or null
    EventResult registerPort(char const* clientName, DirectPort* client, MemoryHolder* reply);
    EventResult unregisterPort(char const* clientName, DirectPort* client);
    // source name, event, payload, reply holder or null, behaviour bits
    EventResult receiveData(char const* source, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                            UINT32 behavior) {
        if (!payload) return receiveEmpty(source, event, reply, behavior);
        payload->rewind();
        EventResult const result = getEventPort()->receive(source, event, payload, reply, behavior);
        if (reply) reply->rewind();
        return result;
    }
    // A server this entity is connected to withdrew its name. May delete this entity.
    EventResult receiveMakeLocal(char const* serverName);

    DirectPort* getConnectedPort() const { return connected_; }
    // What the event port's isClientEntity asks, without the virtual call.
    bool isConnectedClient() const { return connected_ && connected_->hasPortName(); }

private:
    // Inline: the sender's whole hop to the target's receive is one call.
    EventResult deliver(DirectPort* target, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                        UINT32 behavior) {
        EventResult const result = target->receiveData(getPortName(), event, payload, reply, behavior);
        // 17 means the held target did not run its handler: both entities are still there.
        if (result == EvtResult_Stacked && !reply) {
            manager_->stackSuspendEvent(this, target, event, payload, behavior);
            return EvtResult_Done;
        }
        return result;
    }
    EventResult receiveEmpty(char const* source, UINT32 event, MemoryHolder* reply, UINT32 behavior);

    DirectPortManager* manager_;
    std::vector<DirectPort*> registered_;
    DirectPort* connected_ = nullptr;
};

} // namespace EvtSrv_tollan
