/*
 * Turns changes in a shared status matrix into real connections between stream ports. Callers
 * speak in group ids, while the matrix is addressed by position: source group g, source port p,
 * sink group h, sink port q, where g and h are indexes into the two group lists. Connecting
 * therefore only writes a status; the model reports the change to the updater, which maps the
 * indexes back to ids, and the patcher hosting the source port then connects it to the sink by
 * name. This works only while the order of the lists matches the model, which is why clients take
 * the lists from the server patcher's reply. Without a model, the public operations return early.
 */
#include "services/stream/Patcher.h"

#include "services/events/UDebug.h"
#include "services/stream/StreamModel.h"
#include "services/stream/StreamPort.h"
#include "services/stream/StreamTables.h"

#include <algorithm>

namespace StrmSrv_tollan {

using EvtSrv_tollan::EventResult;
using EvtSrv_tollan::MemoryHolder;
using ModelSrv_tollan::ModelPartIndex_All;
using ModelSrv_tollan::ModelResult_Done;

// ---------------------------------------------------------------------------
Patcher::GroupInfo::GroupInfo(bool sink, UINT32 groupId, std::vector<StreamPort*> const& ports, UINT32 type,
                              bool ownsPorts)
    : sink(sink), groupId(groupId), ownsPorts(ownsPorts) {
    // The ports go in first, because the names are then made for each index of the member list.
    // From here on names[i] belongs to ports[i].
    for (StreamPort* port : ports) addPort(port);
    for (UINT32 i = 0; i < this->ports.size(); ++i) addName(type, i);
}

// Defined here, where StreamPort is a complete type, as the unique_ptr members need for deletion.
Patcher::GroupInfo::~GroupInfo() = default;

void Patcher::GroupInfo::addName(UINT32 type, UINT32 port) {
    names.push_back(makeStreamPortName(type, groupId, port, sink));
}

void Patcher::GroupInfo::addPort(StreamPort* port) {
    ports.push_back(port);
    // ports keeps the raw pointer in either case; owned_ only adds the lifetime, so the port dies
    // with the group.
    if (ownsPorts) owned_.emplace_back(port);
}

// ---------------------------------------------------------------------------
Patcher::PatcherUpdater::~PatcherUpdater() = default;

// The part is the leaf of one sink group, its parent the source port and its grandparent the
// source group. Leaf 1 under port 0 under group 2 with sinkPort 3 becomes a call with
// sources_[2].groupId, 0, sinks_[1].groupId and 3.
void Patcher::PatcherUpdater::update(ModelSrv_tollan::ModelPart* part, UINT8 const& value, UINT32 sinkPort) {
    ModelSrv_tollan::ModelPart* port = part ? part->getParentNode() : nullptr;
    ModelSrv_tollan::ModelPart* group = port ? port->getParentNode() : nullptr;
    if (!group) return;
    UINT32 const h = part->getId(), p = port->getId(), g = group->getId();
    // The ids of the model are used as list indexes below, so they are checked against the lists
    // first. The port index is checked in notifyConnect and notifyDisconnect.
    if (g >= patcher_->sources_.size() || h >= patcher_->sinks_.size()) return;
    if (value == PortStatus_Connect)
        patcher_->notifyConnect(patcher_->sources_[g].groupId, p, patcher_->sinks_[h].groupId, sinkPort);
    else if (value == PortStatus_Disconnect)
        patcher_->notifyDisconnect(patcher_->sources_[g].groupId, p, patcher_->sinks_[h].groupId, sinkPort);
}

// ---------------------------------------------------------------------------
Patcher::Patcher(EvtSrv_tollan::EventPortManager* manager, UINT32 type, std::vector<_PortInfo>& sources,
                 std::vector<_PortInfo>& sinks)
    : EventPort(manager), modelMadeHere_(true), type_(type), updater_(this) {
    // The swap must come before the model is built, since its dimensions are taken from the
    // members.
    sources_.swap(sources);
    sinks_.swap(sinks);
    sources.clear();
    sinks.clear();
    // The matrix is rectangular: each group gets room for the largest port count of its side.
    // Source groups with 2 and 5 ports both get 5.
    model_ = new StreamModel(manager, type, static_cast<UINT32>(sources_.size()), largestCount(sources_),
                             static_cast<UINT32>(sinks_.size()), largestCount(sinks_), true);
    // Published last, so that a client that connects finds the lists and the model in place.
    if (type < PatcherPortNameSum) makePublic(PatcherPortNameTable[type]);
}

// Each early return leaves model_ null, and the object stays usable only in the sense that its
// operations answer StreamResult_NoModel, false or null.
Patcher::Patcher(EvtSrv_tollan::EventPortManager* manager, UINT32 type) : EventPort(manager), type_(type), updater_(this) {
    if (type >= PatcherPortNameSum) return;
    MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
    EventResult r = EventPort::connect(PatcherPortNameTable[type], nullptr, &reply);
    if (r != StreamResult_Done) {
        UDebug::dumpDummy("Patcher::Patcher:: fail to connect to [%s]. / result [%d].\n", PatcherPortNameTable[type],
                          static_cast<int>(r));
        return;
    }
    // The reply has just been written to, so reading has to start again at its beginning.
    reply.rewind();
    if (decodeGroupLists(reply, sources_, sinks_) != PatcherDecode_Done) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Patcher::Patcher:: group lists from [%s] do not fit the reply.\n",
                          PatcherPortNameTable[type]);
        return;
    }
    ModelSrv_tollan::ModelRoot* shared = ModelSrv_tollan::ModelRoot::getModelClientProxy(manager, StreamModelNameTable[type]);
    model_ = dynamic_cast<StreamModel*>(shared);
    // The proxy exists but is no StreamModel; its reference is given back, because model_ will not
    // hold it for the destructor.
    if (shared && !model_) ModelSrv_tollan::ModelRoot::releaseModel(shared);
    // Falls back to a model of its own, sized by the decoded lists, so the lists must have been
    // read by now.
    if (!model_) {
        model_ = new StreamModel(manager, type, static_cast<UINT32>(sources_.size()), largestCount(sources_),
                                 static_cast<UINT32>(sinks_.size()), largestCount(sinks_), false);
        modelMadeHere_ = true;
    }
}

// The order matters: giving up subscriptions and groups still needs the model, so it is released
// last. Id 0 stands for all groups of both sides. Virtual calls made from here reach the versions
// of Patcher, not overrides of a derived class, whose part is already gone.
Patcher::~Patcher() {
    unsubscribeGroup(false, 0);
    removeGroup(false, 0);
    // The updater is a member: no leaf may keep it once we are gone.
    for (auto& [statuses, count] : subscribed_)
        for (; count > 0; --count) statuses->unsubscribe(&updater_);
    subscribed_.clear();
    if (model_) ModelSrv_tollan::ModelRoot::releaseModel(model_);
    model_ = nullptr;
}

std::string Patcher::makeStreamPortName(UINT32 type, UINT32 groupId, UINT32 port, bool sink) {
    // The qualification picks the free function; the bare name would find this member and recurse
    // without end.
    return StrmSrv_tollan::makeStreamPortName(type, groupId, port, sink);
}

// Gives 0 for an empty list.
UINT32 Patcher::largestCount(std::vector<_PortInfo> const& list) const {
    UINT32 largest = 0;
    for (auto const& info : list) largest = std::max(largest, info.value);
    return largest;
}

// Returns the list index that the model uses for the group, or -1 for an unknown id. If an id
// occurs twice, the first entry wins.
SINT32 Patcher::findSource(UINT32 groupId) const {
    for (std::size_t i = 0; i < sources_.size(); ++i)
        if (sources_[i].groupId == groupId) return static_cast<SINT32>(i);
    return -1;
}

SINT32 Patcher::findSink(UINT32 groupId) const {
    for (std::size_t i = 0; i < sinks_.size(); ++i)
        if (sinks_[i].groupId == groupId) return static_cast<SINT32>(i);
    return -1;
}

// The result can be null, so callers test it before use.
PortStatuses* Patcher::leaf(UINT32 g, UINT32 p, UINT32 h) { return model_ ? model_->statuses(g, p, h) : nullptr; }

// A missing leaf, a port beyond the leaf, a failed read and a value other than PortStatus_Connect
// all count as not connected.
bool Patcher::readStatus(UINT32 g, UINT32 p, UINT32 h, UINT32 q) {
    PortStatuses* statuses = leaf(g, p, h);
    if (!statuses || q >= statuses->getElementSum()) return false;
    UINT8 value = 0;
    return ((*statuses)[q] >> value) == ModelResult_Done && value == PortStatus_Connect;
}

void Patcher::clearStatus(UINT32 g, UINT32 p, UINT32 h, UINT32 q) {
    // Skips cells that are not connected, so that clearing a whole group writes only where
    // something changes. It also proves that the leaf below is not null.
    if (!readStatus(g, p, h, q)) return;
    (*leaf(g, p, h))[q] << PortStatus_Disconnect;
}

void Patcher::subscribeLeaf(UINT32 g, UINT32 p, UINT32 h) {
    PortStatuses* statuses = leaf(g, p, h);
    if (!statuses) return;
    statuses->subscribe(&updater_, false, ModelPartIndex_All);
    // Counted, because addGroup and subscribeGroup may both subscribe the same leaf, and each has
    // to be undone separately.
    ++subscribed_[statuses];
}

// Gives back one subscription, and does nothing if this patcher holds none on the leaf.
void Patcher::unsubscribeLeaf(UINT32 g, UINT32 p, UINT32 h) {
    PortStatuses* statuses = leaf(g, p, h);
    if (!statuses) return;
    auto it = subscribed_.find(statuses);
    if (it == subscribed_.end()) return;
    statuses->unsubscribe(&updater_);
    if (--it->second == 0) subscribed_.erase(it);
}

// Covers the leaves of all sink groups, because the port may be connected to any of them.
void Patcher::subscribeSourcePort(UINT32 g, UINT32 p) {
    for (UINT32 h = 0; h < sinks_.size(); ++h) subscribeLeaf(g, p, h);
}

// A leaf subscribed twice and another subscribed once give 3.
UINT32 Patcher::getSubscribedLeafSum() const {
    UINT32 sum = 0;
    for (auto const& [statuses, count] : subscribed_) sum += count;
    return sum;
}

void Patcher::flushModel() {
    if (model_) model_->flush(0);
}

// The pointer survives additions to groups_, since the vector holds unique_ptrs, but not the
// removal of its group.
Patcher::GroupInfo* Patcher::findHosted(bool sink, UINT32 groupId) {
    for (auto const& group : groups_)
        if (group->sink == sink && group->groupId == groupId) return group.get();
    return nullptr;
}

// ---------------------------------------------------------------------------
void Patcher::receiveConnection(char const* clientName, MemoryHolder* reply) {
    EventPort::receiveConnection(clientName, reply);
    // This is what the client constructor decodes, so both sides must keep the same layout,
    // sources before sinks.
    if (reply) encodeGroupLists(*reply, sources_, sinks_);
}

EventResult Patcher::receiveMain(char const* source, UINT32 event, MemoryHolder* payload, MemoryHolder*) {
    if (event > EvtTyp_Stream_Remove_Group) return StreamResult_NotHandled;
    GroupNotice notice;
    // A remove notice carries no port count. sendNotice uses the same condition, and the two must
    // stay in step.
    bool const withCount = event != EvtTyp_Stream_Remove_Group;
    if (!payload || decodeGroupNotice(*payload, notice, withCount) != PatcherDecode_Done) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Patcher::receiveMain:: short notice [%u] from [%s].\n", event, source ? source : "");
        return StreamResult_NotHandled;
    }
    switch (event) {
    case EvtTyp_Stream_Add_Group: notifyAddGroup(notice.sink, notice.groupId, notice.portCount); break;
    case EvtTyp_Stream_Add_Port: notifyAddPort(notice.sink, notice.groupId, notice.portCount); break;
    default: notifyRemoveGroup(notice.sink, notice.groupId); break;
    }
    return StreamResult_Done;
}

// Hooks for derived classes; the base class does nothing on a change of groups.
void Patcher::notifyAddGroup(bool, UINT32, UINT32) {}
void Patcher::notifyAddPort(bool, UINT32, UINT32) {}
void Patcher::notifyRemoveGroup(bool, UINT32) {}

void Patcher::notifyConnect(UINT32 sourceGroupId, UINT32 sourcePort, UINT32 sinkGroupId, UINT32 sinkPort) {
    GroupInfo* group = findHosted(false, sourceGroupId);
    // Subscriptions made by subscribeGroup also report groups that are not hosted here; those are
    // left to overrides.
    if (!group || sourcePort >= group->ports.size()) return;
    // The name follows from type, group and port alone, so the sink may be hosted by another
    // patcher.
    std::string const sinkName = makeStreamPortName(type_, sinkGroupId, sinkPort, true);
    group->ports[sourcePort]->connect(sinkName.c_str(), group->names[sourcePort].c_str(), nullptr);
}

void Patcher::notifyDisconnect(UINT32 sourceGroupId, UINT32 sourcePort, UINT32 sinkGroupId, UINT32 sinkPort) {
    GroupInfo* group = findHosted(false, sourceGroupId);
    if (!group || sourcePort >= group->ports.size()) return;
    std::string const sinkName = makeStreamPortName(type_, sinkGroupId, sinkPort, true);
    group->ports[sourcePort]->disconnect(sinkName.c_str());
}

// ---------------------------------------------------------------------------
UINT32 Patcher::setStatus(UINT32 sourceGroupId, UINT32 sourcePort, UINT32 sinkGroupId, UINT32 sinkPort, UINT8 value) {
    if (!model_) return StreamResult_NoModel;
    SINT32 g = findSource(sourceGroupId), h = findSink(sinkGroupId);
    if (g < 0 || h < 0) return StreamResult_NoGroup;
    PortStatuses* statuses = leaf(static_cast<UINT32>(g), sourcePort, static_cast<UINT32>(h));
    if (!statuses || sinkPort >= statuses->getElementSum()) return StreamResult_NoGroup;
    (*statuses)[sinkPort] << value;
    return StreamResult_Done;
}

UINT32 Patcher::connect(UINT32 sourceGroupId, UINT32 sourcePort, UINT32 sinkGroupId, UINT32 sinkPort) {
    return setStatus(sourceGroupId, sourcePort, sinkGroupId, sinkPort, PortStatus_Connect);
}

UINT32 Patcher::disconnect(UINT32 sourceGroupId, UINT32 sourcePort, UINT32 sinkGroupId, UINT32 sinkPort) {
    return setStatus(sourceGroupId, sourcePort, sinkGroupId, sinkPort, PortStatus_Disconnect);
}

// Answers from the model, not from the ports, so true means that the connection is requested, not
// that it is established.
bool Patcher::isConnected(UINT32 sourceGroupId, UINT32 sourcePort, UINT32 sinkGroupId, UINT32 sinkPort) {
    if (!model_) return false;
    SINT32 g = findSource(sourceGroupId), h = findSink(sinkGroupId);
    if (g < 0 || h < 0) return false;
    return readStatus(static_cast<UINT32>(g), sourcePort, static_cast<UINT32>(h), sinkPort);
}

PortStatuses* Patcher::getStreamModelStatuses(UINT32 sourceGroupId, UINT32 sourcePort, UINT32 sinkGroupId) {
    if (!model_) return nullptr;
    SINT32 g = findSource(sourceGroupId), h = findSink(sinkGroupId);
    if (g < 0 || h < 0) return nullptr;
    return leaf(static_cast<UINT32>(g), sourcePort, static_cast<UINT32>(h));
}

// Appends to out without clearing it; each entry pairs a sink group id with a port index.
UINT32 Patcher::getConnectSinkPorts(UINT32 sourceGroupId, UINT32 sourcePort, std::vector<_PortInfo>& out) {
    if (!model_) return StreamResult_NoModel;
    SINT32 g = findSource(sourceGroupId);
    if (g < 0) return StreamResult_NoGroup;
    // With sink groups of 2 and 4 ports, 4 ports are tried in both; readStatus rejects those
    // outside a leaf.
    UINT32 const Q = largestCount(sinks_);
    for (UINT32 h = 0; h < sinks_.size(); ++h)
        for (UINT32 q = 0; q < Q; ++q)
            if (readStatus(static_cast<UINT32>(g), sourcePort, h, q)) out.push_back({sinks_[h].groupId, q});
    return StreamResult_Done;
}

UINT32 Patcher::getConnectSourcePorts(UINT32 sinkGroupId, UINT32 sinkPort, std::vector<_PortInfo>& out) {
    if (!model_) return StreamResult_NoModel;
    SINT32 h = findSink(sinkGroupId);
    if (h < 0) return StreamResult_NoGroup;
    // A port beyond the matrix has no sources, which is an empty result and not an error.
    if (sinkPort >= largestCount(sinks_)) return StreamResult_Done;
    UINT32 const P = largestCount(sources_);
    for (UINT32 g = 0; g < sources_.size(); ++g)
        for (UINT32 p = 0; p < P; ++p)
            if (readStatus(g, p, static_cast<UINT32>(h), sinkPort)) out.push_back({sources_[g].groupId, p});
    return StreamResult_Done;
}

// ---------------------------------------------------------------------------
UINT32 Patcher::sendNotice(UINT32 event, bool sink, UINT32 groupId, UINT32 portCount) {
    MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
    encodeGroupNotice(payload, GroupNotice{sink, groupId, portCount}, event != EvtTyp_Stream_Remove_Group);
    return sendServerPort(event, &payload, nullptr, EvtSrv_tollan::EvtBehave_Void);
}

// Replaces a hosted group of the same side and id. An owning group that is replaced destroys its
// ports, so the new list must not contain them. Id 0 is the wildcard of removeGroup and would drop
// all hosted groups first.
UINT32 Patcher::addGroup(bool sink, UINT32 groupId, std::vector<StreamPort*>& ports, bool ownsPorts) {
    if (!model_) return StreamResult_NoModel;
    removeGroup(sink, groupId);
    groups_.push_back(std::make_unique<GroupInfo>(sink, groupId, ports, type_, ownsPorts));
    GroupInfo& group = *groups_.back();
    if (sink) {
        for (UINT32 i = 0; i < group.ports.size(); ++i) group.ports[i]->makePublic(group.names[i].c_str());
    } else {
        SINT32 g = findSource(groupId);
        if (g < 0) return StreamResult_NoGroup;
        for (UINT32 p = 0; p < group.ports.size(); ++p) {
            subscribeSourcePort(static_cast<UINT32>(g), p);
            group.ports[p]->setGroupId(groupId);
        }
        // One flush after the last port instead of one for each.
        flushModel();
    }
    UINT32 const count = static_cast<UINT32>(group.ports.size());
    // A patcher that serves its own model has no server to tell, so it calls its hook directly;
    // otherwise the news goes out as a notice.
    if (model_->isServer() && modelMadeHere_) {
        notifyAddGroup(sink, groupId, count);
        return StreamResult_Done;
    }
    return sendNotice(EvtTyp_Stream_Add_Group, sink, groupId, count);
}

UINT32 Patcher::addPort(bool sink, UINT32 groupId, StreamPort* port) {
    if (!model_) return StreamResult_NoModel;
    GroupInfo* group = findHosted(sink, groupId);
    if (!group || !port) return StreamResult_NoGroup;
    // The old size is the index of the new port. Name and port are both appended, so the two lists
    // stay parallel: a group of 2 ports gets index 2 and reports 3.
    UINT32 const p = static_cast<UINT32>(group->ports.size());
    group->addName(type_, p);
    group->addPort(port);
    if (sink) {
        port->makePublic(group->names[p].c_str());
    } else {
        SINT32 g = findSource(groupId);
        if (g < 0) return StreamResult_NoGroup;
        subscribeSourcePort(static_cast<UINT32>(g), p);
        port->setGroupId(groupId);
        flushModel();
    }
    UINT32 const count = p + 1;
    if (model_->isServer() && modelMadeHere_) {
        notifyAddPort(sink, groupId, count);
        return StreamResult_Done;
    }
    return sendNotice(EvtTyp_Stream_Add_Port, sink, groupId, count);
}

// With id 0 the side is ignored and all groups go; the result is then that of the last one.
// StreamResult_NotHandled means that nothing matched.
UINT32 Patcher::removeGroup(bool sink, UINT32 groupId) {
    if (!model_) return StreamResult_NoModel;
    UINT32 result = StreamResult_NotHandled;
    for (std::size_t i = 0; i < groups_.size();) {
        GroupInfo& group = *groups_[i];
        if (groupId != 0 && !(group.groupId == groupId && group.sink == sink)) {
            ++i;
            continue;
        }
        if (!group.sink) {
            // Done directly on the ports, because the subscription that would report the cleared
            // statuses is given up below.
            for (StreamPort* port : group.ports) port->disconnect(nullptr);
            SINT32 g = findSource(group.groupId);
            if (g >= 0) {
                UINT32 const gi = static_cast<UINT32>(g);
                for (UINT32 p = 0; p < sources_[gi].value; ++p)
                    for (UINT32 h = 0; h < sinks_.size(); ++h) {
                        // Comes before clearing, so that this subscription does not report the
                        // patcher's own change back to it.
                        unsubscribeLeaf(gi, p, h);
                        for (UINT32 q = 0; q < sinks_[h].value; ++q) clearStatus(gi, p, h, q);
                    }
            }
        } else {
            for (StreamPort* port : group.ports) port->makeLocal();
            SINT32 h = findSink(group.groupId);
            if (h >= 0) {
                UINT32 const hi = static_cast<UINT32>(h);
                // Clears the sink group's cells for each source port, so that patchers subscribed
                // to them learn that the sink is gone.
                for (UINT32 g = 0; g < sources_.size(); ++g)
                    for (UINT32 p = 0; p < sources_[g].value; ++p)
                        for (UINT32 q = 0; q < sinks_[hi].value; ++q) clearStatus(g, p, hi, q);
            }
        }
        bool const removedSink = group.sink;
        UINT32 const removedId = group.groupId;
        flushModel();
        if (model_->isServer()) {
            notifyRemoveGroup(removedSink, removedId);
            result = StreamResult_Done;
        } else {
            result = sendNotice(EvtTyp_Stream_Remove_Group, removedSink, removedId, 0);
        }
        // Erased last, because group refers to this element. The index stays, as the next group
        // moves into its place.
        groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(i)); // owned ports die with it
        if (groupId != 0) break;
    }
    return result;
}

UINT32 Patcher::subscribeGroup(bool sink, UINT32 groupId) {
    if (!model_) return StreamResult_NoModel;
    // Drops an earlier subscription of the same group, so that repeating the call does not raise
    // the leaf counts.
    unsubscribeGroup(sink, groupId);
    // value holds the side here, 1 for a sink group and 0 for a source group, not a port count.
    subscriptions_.push_back({groupId, sink ? 1u : 0u});
    if (sink) {
        SINT32 h = findSink(groupId);
        if (h < 0) return StreamResult_NoGroup;
        // Source groups of 2 and 3 ports give 5 leaves, one for each source port.
        for (UINT32 g = 0; g < sources_.size(); ++g)
            for (UINT32 p = 0; p < sources_[g].value; ++p) subscribeLeaf(g, p, static_cast<UINT32>(h));
    } else {
        SINT32 g = findSource(groupId);
        if (g < 0) return StreamResult_NoGroup;
        for (UINT32 p = 0; p < sources_[static_cast<UINT32>(g)].value; ++p)
            subscribeSourcePort(static_cast<UINT32>(g), p);
    }
    return StreamResult_Done;
}

// Walks the same leaves as subscribeGroup, so the counts return to what they were and
// subscriptions made by addGroup remain. Id 0 ends the subscriptions of both sides.
UINT32 Patcher::unsubscribeGroup(bool sink, UINT32 groupId) {
    if (!model_) return StreamResult_NoModel;
    for (std::size_t i = 0; i < subscriptions_.size();) {
        // Copied, since the element is erased further down.
        _PortInfo const entry = subscriptions_[i];
        bool const entrySink = entry.value != 0;
        if (groupId != 0 && !(entry.groupId == groupId && entrySink == sink)) {
            ++i;
            continue;
        }
        if (entrySink) {
            SINT32 h = findSink(entry.groupId);
            if (h < 0) return StreamResult_NoGroup;
            for (UINT32 g = 0; g < sources_.size(); ++g)
                for (UINT32 p = 0; p < sources_[g].value; ++p) unsubscribeLeaf(g, p, static_cast<UINT32>(h));
        } else {
            SINT32 g = findSource(entry.groupId);
            if (g < 0) return StreamResult_NoGroup;
            for (UINT32 p = 0; p < sources_[static_cast<UINT32>(g)].value; ++p)
                for (UINT32 h = 0; h < sinks_.size(); ++h) unsubscribeLeaf(static_cast<UINT32>(g), p, h);
        }
        subscriptions_.erase(subscriptions_.begin() + static_cast<std::ptrdiff_t>(i));
        if (groupId != 0) return StreamResult_Done;
    }
    // Also reached when nothing matched: unlike in removeGroup, that counts as done.
    return StreamResult_Done;
}

} // namespace StrmSrv_tollan
