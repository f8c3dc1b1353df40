#pragma once
// Top of a model tree: a model node and a named event port at once. It owns the
// memory image (from a memory pool) and runs as a server (public name, shared
// image), a local server (registered in its own process only, private image) or a
// client (connected to a server by name, attached to the server's image on the
// same machine, its stores and structure changes sent as model events).
//
// The root has no lock of its own: its owner serialises access to the model, and
// model events are served on the thread that delivers them. Every event payload is
// built in a holder of its own, so stores may nest (an updater or a correction
// that writes another value while a store is being served).
#include "services/events/EventDefs.h"
#include "services/events/EventPort.h"
#include "services/model/ModelNode.h"

#include <map>
#include <memory>
#include <string>

namespace EvtSrv_tollan {
class EventPortManager;
class MemoryHolder;
class MemoryPool;
} // namespace EvtSrv_tollan

namespace ModelSrv_tollan {

class ModelRoot : public ModelNode, public EvtSrv_tollan::EventPort {
public:
    // Which client port (by index, as the event port counts them) a subscriber is.
    class PortInfo {
    public:
        explicit PortInfo(UINT32 index = static_cast<UINT32>(EvtSrv_tollan::EvtPortIndex_Max)) : index(index) {}
        UINT32 index;
    };

    static constexpr UINT32 Mode_Stopped = 0;
    static constexpr UINT32 Mode_Server = 1;
    static constexpr UINT32 Mode_Client = 2;
    static constexpr UINT32 Mode_LocalServer = 3;

    static constexpr UINT32 EvtTyp_Model_Void = ModelSrv_tollan::EvtTyp_Model_Void;
    static constexpr UINT32 EvtTyp_Model_Set = ModelSrv_tollan::EvtTyp_Model_Set;
    static constexpr UINT32 EvtTyp_Model_Get = ModelSrv_tollan::EvtTyp_Model_Get;
    static constexpr UINT32 EvtTyp_Model_Subscribe = ModelSrv_tollan::EvtTyp_Model_Subscribe;
    static constexpr UINT32 EvtTyp_Model_Unsubscribe = ModelSrv_tollan::EvtTyp_Model_Unsubscribe;
    static constexpr UINT32 EvtTyp_Model_RequestUpdate = ModelSrv_tollan::EvtTyp_Model_RequestUpdate;
    static constexpr UINT32 EvtTyp_Model_Update = ModelSrv_tollan::EvtTyp_Model_Update;
    static constexpr UINT32 EvtTyp_Model_Initialize = ModelSrv_tollan::EvtTyp_Model_Initialize;
    static constexpr UINT32 EvtTyp_Model_IncreaseToServer = ModelSrv_tollan::EvtTyp_Model_IncreaseToServer;
    static constexpr UINT32 EvtTyp_Model_IncreaseToClient = ModelSrv_tollan::EvtTyp_Model_IncreaseToClient;
    static constexpr UINT32 EvtTyp_Model_DecreaseToServer = ModelSrv_tollan::EvtTyp_Model_DecreaseToServer;
    static constexpr UINT32 EvtTyp_Model_DecreaseToClient = ModelSrv_tollan::EvtTyp_Model_DecreaseToClient;
    static constexpr UINT32 EvtTyp_Model_SerializeToMemory = ModelSrv_tollan::EvtTyp_Model_SerializeToMemory;
    static constexpr UINT32 EvtTyp_Model_SerializeToHolder = ModelSrv_tollan::EvtTyp_Model_SerializeToHolder;
    static constexpr UINT32 EvtTyp_Model_SerializeToString = ModelSrv_tollan::EvtTyp_Model_SerializeToString;
    static constexpr UINT32 EvtTyp_Model_DeserializeFromMemory = ModelSrv_tollan::EvtTyp_Model_DeserializeFromMemory;
    static constexpr UINT32 EvtTyp_Model_DeserializeFromHolder = ModelSrv_tollan::EvtTyp_Model_DeserializeFromHolder;
    static constexpr UINT32 EvtTyp_Model_DeserializeFromString = ModelSrv_tollan::EvtTyp_Model_DeserializeFromString;
    static constexpr UINT32 EvtTyp_Model_ChildIds = ModelSrv_tollan::EvtTyp_Model_ChildIds;
    static constexpr UINT32 EvtTyp_Model_ChildNames = ModelSrv_tollan::EvtTyp_Model_ChildNames;
    static constexpr UINT32 EvtTyp_Model_MemorySize = ModelSrv_tollan::EvtTyp_Model_MemorySize;
    static constexpr UINT32 EvtTyp_Model_ElementSum = ModelSrv_tollan::EvtTyp_Model_ElementSum;
    static constexpr UINT32 EvtTyp_Model_ElementNames = ModelSrv_tollan::EvtTyp_Model_ElementNames;

    explicit ModelRoot(EvtSrv_tollan::EventPortManager* manager);
    ~ModelRoot() override;

    // Final: getRoot tells a root by the pointer it sets, not by this answer.
    UINT32 getClass() const final { return ModelClass_Root; }
    UINT32 getMemorySize(UINT32 index) override { return ModelNode::getMemorySize(index); }

    // Modes and sharing.
    UINT32 startAsServer(char const* name, bool dynamic = false);
    UINT32 startAsLocalServer(char const* name, bool dynamic = false);
    UINT32 start(bool dynamic = false) { return startAsLocalServer("", dynamic); }
    UINT32 startAsClient(char const* serverName);
    UINT32 stop();
    bool isServer() const { return mode_ == Mode_Server || mode_ == Mode_LocalServer; }
    UINT32 getMode() const { return mode_; }
    EvtSrv_tollan::MemoryPool* getMemoryPool() const { return pool_.get(); }
    bool isDynamic() const { return dynamic_; }
    EvtSrv_tollan::_PortEntityKind getConnectionKind() const { return kind_; }
    void enableSendEventToClient(bool on) { sendToClient_ = on; }
    void enableSendEventToServer(bool on) { sendToServer_ = on; }

    // The model root that manager knows under name, its count raised by 1; null
    // when there is no such port or it is not a model root.
    static ModelRoot* getModelClientProxy(EvtSrv_tollan::EventPortManager* manager, char const* name);
    // Lowers the count; at 0 or below destroys the root (which must have been made
    // with new). The remaining count, 0 after destruction.
    static SINT32 releaseModel(ModelRoot* root);
    void increaseReferenceCount() { ++referenceCount_; }
    void decreaseReferenceCount() { --referenceCount_; }
    bool isNoReferenceCount() const { return referenceCount_ < 1; }
    SINT32 getReferenceCount() const { return referenceCount_; }

    // Client side: each sends its model event to the serving root.
    using ModelPart::getFromServer;
    using ModelPart::requestUpdateToServer;
    using ModelPart::setToServer;
    using ModelPart::subscribeToServer;
    using ModelPart::unsubscribeToServer;
    UINT32 setToServer(ModelPart* part, void const* value, UINT32 index, bool force);
    UINT32 getFromServer(ModelPart* part, void* destination, UINT32 index);
    UINT32 subscribeToServer(ModelPart* part, bool withValue, void const* value, UINT32 index);
    UINT32 unsubscribeToServer(ModelPart* part);
    UINT32 requestUpdateToServer(ModelPart* part, UINT32 index, bool toAll, void const* value);
    UINT32 increaseToServer(ModelPart* part, UINT32& first, UINT32& second);
    UINT32 decreaseToServer(ModelPart* part, UINT32 index);
    UINT32 serializeFromServer(ModelPart* part, void*& buffer, UINT32& size, UINT32 index);
    UINT32 serializeFromServer(ModelPart* part, EvtSrv_tollan::MemoryHolder& holder, UINT32 index);
    UINT32 serializeFromServer(ModelPart* part, std::ostringstream& stream, UINT32 index);
    UINT32 deserializeToServer(ModelPart* part, void const* image, UINT32 size, UINT32 index, bool force);
    UINT32 deserializeToServer(ModelPart* part, EvtSrv_tollan::MemoryHolder& holder, UINT32 index, bool force);
    UINT32 deserializeToServer(ModelPart* part, std::istringstream& stream, UINT32 index, bool force);
    UINT32 getChildIdsFromServer(ModelPart* part, std::vector<UINT32>& ids);
    UINT32 getChildNamesFromServer(ModelPart* part, std::vector<std::string>& names);
    UINT32 getElementNamesFromServer(ModelPart* part, std::vector<std::string>& names);
    UINT32 getMemorySizeFromServer(ModelPart* part, UINT32 index);
    UINT32 getElementSumFromServer(ModelPart* part);

    // Server side.
    UINT32 sendUpdateToClient(ModelPart* part, void* value, UINT32 index, UINT32 subscriberId);
    UINT32 sendEventToClient(ModelPart* part, UINT32 event);
    UINT32 increaseToClient(ModelPart* part, UINT32 first, UINT32 second, UINT32 subscriberId, UINT32 except);
    UINT32 decreaseToClient(ModelPart* part, UINT32 index);
    UINT32 sendEventToClient(UINT32 portIndex, UINT32 event, EvtSrv_tollan::MemoryHolder* holder,
                             EvtSrv_tollan::MemoryHolder* answer, UINT32 behaviour);
    UINT32 sendEventToServer(UINT32 event, EvtSrv_tollan::MemoryHolder* holder, EvtSrv_tollan::MemoryHolder* answer,
                             UINT32 behaviour);
    PortInfo const* getPortInfo(UINT32 subscriberId) const;
    bool isEqualMemory(ModelPart* part, UINT32 index, EvtSrv_tollan::MemoryHolder& holder, void* memory);
    using ModelPart::isEqualMemory;
    // Reads a part path at the holder's cursor; null when it leads to no part or is cut short.
    ModelPart* getChildPart(EvtSrv_tollan::MemoryHolder& holder);
    using ModelNode::getChildPart;
    void setChildPart(ModelPart* part, EvtSrv_tollan::MemoryHolder& holder);
    UINT32 getNextSubscriberId() const { return nextSubscriberId_; }
    std::map<UINT32, PortInfo> const& getClientPorts() const { return clientPorts_; }

    // Event-port hooks.
    void receiveConnection(char const* clientName, EvtSrv_tollan::MemoryHolder* reply) override;
    void receiveDisconnection(char const* clientName) override;
    void notifyConnectPortEntityKind(EvtSrv_tollan::_PortEntityKind kind) override;
    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event, EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override;

private:
    UINT32 findSubscriberOf(char const* senderName);
    UINT32 serve(ModelPart* part, char const* source, UINT32 event, EvtSrv_tollan::MemoryHolder& payload,
                 EvtSrv_tollan::MemoryHolder* reply);
    // Sends event to one subscriber (subscriberId) or to every subscriber of the part
    // but SubscriberId_Server and except (subscriberId SubscriberId_Void); fill writes
    // the fields after the part path. Each target gets a payload of its own.
    template <class Fill>
    UINT32 sendToSubscribers(ModelPart* part, UINT32 subscriberId, UINT32 except, UINT32 event, UINT32 behaviour,
                             Fill const& fill);
    UINT32 createImage(SINT32 key, bool server);

    SINT32 referenceCount_ = 1;
    std::unique_ptr<EvtSrv_tollan::MemoryPool> pool_;
    UINT32 mode_ = Mode_Stopped;
    EvtSrv_tollan::_PortEntityKind kind_ = EvtSrv_tollan::PortEntityKind_None;
    bool dynamic_ = false;
    UINT32 nextSubscriberId_ = 0;
    std::map<UINT32, PortInfo> clientPorts_;
    bool sendToClient_ = true;
    bool sendToServer_ = true;
    std::string localName_;
};

} // namespace ModelSrv_tollan
