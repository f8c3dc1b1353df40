#pragma once
// Connects the stream ports of a program according to the patch matrix (the stream
// model) that all patchers of one stream type share. One patcher per type serves
// the model and the group lists (the server patcher); the others connect to it
// (client patchers). A patcher hosts groups of ports: it publishes sink ports under
// their names and connects hosted source ports to the sinks whose status is 1.
#include "services/events/EventPort.h"
#include "services/model/ModelUpdater.h"
#include "services/stream/PatcherCodec.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace StrmSrv_tollan {

class PortStatuses;
class StreamModel;
class StreamPort;

class Patcher : public EvtSrv_tollan::EventPort {
public:
    using _PortInfo = PatcherPortInfo;

    // One group this patcher hosts; the index in ports is the port index.
    struct GroupInfo {
        GroupInfo(bool sink, UINT32 groupId, std::vector<StreamPort*> const& ports, UINT32 type, bool ownsPorts);
        ~GroupInfo();
        GroupInfo(GroupInfo const&) = delete;
        GroupInfo& operator=(GroupInfo const&) = delete;
        void addName(UINT32 type, UINT32 port);
        // Appends a port; an owning group takes it over.
        void addPort(StreamPort* port);

        bool sink;
        UINT32 groupId;
        std::vector<StreamPort*> ports;
        std::vector<std::string> names;
        bool ownsPorts;

    private:
        std::vector<std::unique_ptr<StreamPort>> owned_;
    };

    // Told by the model when a status of a subscribed leaf changes.
    class PatcherUpdater : public ModelSrv_tollan::ModelUpdater<UINT8> {
    public:
        explicit PatcherUpdater(Patcher* patcher) : patcher_(patcher) {}
        ~PatcherUpdater() override;
        void update(ModelSrv_tollan::ModelPart* part, UINT8 const& value, UINT32 sinkPort) override;
        using ModelSrv_tollan::ModelUpdater<UINT8>::update;

    private:
        Patcher* patcher_;
    };

    // Server patcher: takes over the two lists (left empty) and serves the model.
    Patcher(EvtSrv_tollan::EventPortManager* manager, UINT32 type, std::vector<_PortInfo>& sources,
            std::vector<_PortInfo>& sinks);
    // Client patcher: connects to the server patcher of the type.
    Patcher(EvtSrv_tollan::EventPortManager* manager, UINT32 type);
    ~Patcher() override;

    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event, EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override;
    void receiveConnection(char const* clientName, EvtSrv_tollan::MemoryHolder* reply) override;

    virtual void notifyAddGroup(bool sink, UINT32 groupId, UINT32 portCount);
    virtual void notifyAddPort(bool sink, UINT32 groupId, UINT32 portCount);
    virtual void notifyRemoveGroup(bool sink, UINT32 groupId);
    virtual void notifyConnect(UINT32 sourceGroupId, UINT32 sourcePort, UINT32 sinkGroupId, UINT32 sinkPort);
    virtual void notifyDisconnect(UINT32 sourceGroupId, UINT32 sourcePort, UINT32 sinkGroupId, UINT32 sinkPort);

    using EvtSrv_tollan::EventPort::connect;
    using EvtSrv_tollan::EventPort::disconnect;
    // Status (source port, sink port) := 1 or 0: 3 without model, 27 for a group id
    // not in the lists or a port index outside the model, else 1.
    UINT32 connect(UINT32 sourceGroupId, UINT32 sourcePort, UINT32 sinkGroupId, UINT32 sinkPort);
    UINT32 disconnect(UINT32 sourceGroupId, UINT32 sourcePort, UINT32 sinkGroupId, UINT32 sinkPort);
    bool isConnected(UINT32 sourceGroupId, UINT32 sourcePort, UINT32 sinkGroupId, UINT32 sinkPort);
    PortStatuses* getStreamModelStatuses(UINT32 sourceGroupId, UINT32 sourcePort, UINT32 sinkGroupId);
    UINT32 getConnectSinkPorts(UINT32 sourceGroupId, UINT32 sourcePort, std::vector<_PortInfo>& out);
    UINT32 getConnectSourcePorts(UINT32 sinkGroupId, UINT32 sinkPort, std::vector<_PortInfo>& out);

    UINT32 addGroup(bool sink, UINT32 groupId, std::vector<StreamPort*>& ports, bool ownsPorts);
    UINT32 addPort(bool sink, UINT32 groupId, StreamPort* port);
    UINT32 removeGroup(bool sink, UINT32 groupId);
    UINT32 subscribeGroup(bool sink, UINT32 groupId);
    UINT32 unsubscribeGroup(bool sink, UINT32 groupId);

    static std::string makeStreamPortName(UINT32 type, UINT32 groupId, UINT32 port, bool sink);

    StreamModel* getStreamModel() const { return model_; }
    bool isModelMadeHere() const { return modelMadeHere_; }
    std::vector<_PortInfo> const& getSources() const { return sources_; }
    std::vector<_PortInfo> const& getSinks() const { return sinks_; }
    std::vector<_PortInfo> const& getSubscriptions() const { return subscriptions_; }
    std::vector<std::unique_ptr<GroupInfo>> const& getGroups() const { return groups_; }
    // Number of leaves the updater is subscribed to (each subscription counted).
    UINT32 getSubscribedLeafSum() const;

private:
    SINT32 findSource(UINT32 groupId) const;
    SINT32 findSink(UINT32 groupId) const;
    UINT32 largestCount(std::vector<_PortInfo> const& list) const;
    PortStatuses* leaf(UINT32 g, UINT32 p, UINT32 h);
    bool readStatus(UINT32 g, UINT32 p, UINT32 h, UINT32 q);
    void clearStatus(UINT32 g, UINT32 p, UINT32 h, UINT32 q);
    void subscribeLeaf(UINT32 g, UINT32 p, UINT32 h);
    void unsubscribeLeaf(UINT32 g, UINT32 p, UINT32 h);
    void subscribeSourcePort(UINT32 g, UINT32 p);
    UINT32 setStatus(UINT32 sourceGroupId, UINT32 sourcePort, UINT32 sinkGroupId, UINT32 sinkPort, UINT8 value);
    UINT32 sendNotice(UINT32 event, bool sink, UINT32 groupId, UINT32 portCount);
    void flushModel();
    GroupInfo* findHosted(bool sink, UINT32 groupId);

    StreamModel* model_ = nullptr; // shared by reference count (releaseModel)
    bool modelMadeHere_ = false;
    UINT32 type_;
    std::vector<_PortInfo> sources_;
    std::vector<_PortInfo> sinks_;
    PatcherUpdater updater_;
    std::vector<_PortInfo> subscriptions_;
    std::vector<std::unique_ptr<GroupInfo>> groups_;
    // Every leaf the updater is subscribed to, so that none keeps it after we go.
    std::map<PortStatuses*, UINT32> subscribed_;
};

} // namespace StrmSrv_tollan
