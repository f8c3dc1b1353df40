/*
 * Builds the tree of nodes for one stream type's connection matrix, fills it, looks up its parts
 * and converts statuses to and from words. Node constructors create their whole layer of children
 * with themselves as parent, so every level exists before the root is started under the name of
 * its type. Filling with operator<< runs down the same tree to the leaves.
 */
#include "services/stream/StreamModel.h"

#include "services/events/UDebug.h"
#include "services/stream/StreamTables.h"

#include <string>

namespace StrmSrv_tollan {

using ModelSrv_tollan::ModelPart;
using ModelSrv_tollan::ModelResult_Done;
using ModelSrv_tollan::ModelResult_Refused;

namespace {
// Children are destroyed from the last to the first.
template <class T> void destroyBackwards(std::vector<std::unique_ptr<T>>& children) {
    while (!children.empty()) children.pop_back();
}
} // namespace

PortStatuses::PortStatuses(ModelPart* parent, UINT32 sinkPorts) : ModelLeaves<UINT8, 0>(parent, nullptr, nullptr, sinkPorts) {}

PortStatuses::~PortStatuses() = default;

UINT32 PortStatuses::toStringChild(std::ostringstream& stream, void const* element, UINT32) {
    UINT8 const status = *static_cast<UINT8 const*>(element);
    // The bound keeps a byte above 1 from indexing past the two names; 7 comes out as "7". Without
    // the cast a UINT8 would be streamed as a character.
    if (status < portStatusNames.size()) stream << portStatusNames[status];
    else stream << static_cast<unsigned>(status);
    stream << ModelSrv_tollan::delmtr;
    return ModelResult_Done;
}

UINT32 PortStatuses::fromStringChild(std::istringstream& stream, void* element, UINT32) {
    std::string word;
    stream >> word;
    // The index of the matching name is the status, so "connect" stores 1. An exhausted stream
    // leaves word empty, which matches neither name.
    for (UINT8 status = 0; status < portStatusNames.size(); ++status) {
        if (word == portStatusNames[status]) {
            *static_cast<UINT8*>(element) = status;
            return ModelResult_Done;
        }
    }
    return ModelResult_Refused;
}

void PortStatuses::setAll(UINT8 const& value) {
    for (UINT32 i = 0; i < getElementSum(); ++i) set(value, i, false);
}

SrcPort::SrcPort(ModelPart* parent, UINT32 sinkGroups, UINT32 sinkPorts) : ModelNode(parent, nullptr), sinkGroups_(sinkGroups) {
    leaves_.reserve(sinkGroups);
    for (UINT32 h = 0; h < sinkGroups; ++h) leaves_.push_back(std::make_unique<PortStatuses>(this, sinkPorts));
}

// std::vector promises no destruction order for its elements, so the leaves are popped explicitly.
SrcPort::~SrcPort() { destroyBackwards(leaves_); }

// The cast relies on this node having only PortStatuses children; a null from getChildPart stays
// null.
PortStatuses* SrcPort::operator[](UINT32 index) { return static_cast<PortStatuses*>(getChildPart(index)); }

void SrcPort::operator<<(UINT8 const& value) {
    for (UINT32 h = 0; h < sinkGroups_; ++h)
        if (PortStatuses* leaf = (*this)[h]) leaf->setAll(value);
}

SrcGrp::SrcGrp(ModelPart* parent, UINT32 sourcePorts, UINT32 sinkGroups, UINT32 sinkPorts)
    : ModelNode(parent, nullptr), sourcePorts_(sourcePorts) {
    ports_.reserve(sourcePorts);
    for (UINT32 p = 0; p < sourcePorts; ++p) ports_.push_back(std::make_unique<SrcPort>(this, sinkGroups, sinkPorts));
}

SrcGrp::~SrcGrp() { destroyBackwards(ports_); }

SrcPort* SrcGrp::operator[](UINT32 index) { return static_cast<SrcPort*>(getChildPart(index)); }

void SrcGrp::operator<<(UINT8 const& value) {
    for (auto const& port : ports_) *port << value;
}

StreamModel::StreamModel(EvtSrv_tollan::EventPortManager* manager, UINT32 type, UINT32 sourceGroups,
                         UINT32 sourcePorts, UINT32 sinkGroups, UINT32 sinkPorts, bool server)
    : ModelRoot(manager), sourceGroups_(sourceGroups), type_(type) {
    groups_.reserve(sourceGroups);
    for (UINT32 g = 0; g < sourceGroups; ++g)
        groups_.push_back(std::make_unique<SrcGrp>(this, sourcePorts, sinkGroups, sinkPorts));
    // Leaving here keeps StreamModelNameTable from being indexed out of range; the tree is already
    // built but stays unstarted.
    if (type >= StreamModelNameSum) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StreamModel::StreamModel:: no model name for stream type [%u].\n", type);
        return;
    }
    if (server) {
        startAsServer(StreamModelNameTable[type], false);
        // The role is checked after the start, so the matrix is reset only if this object really
        // serves it.
        if (isServer()) *this << PortStatus_Disconnect;
    } else {
        startAsClient(StreamModelNameTable[type]);
    }
}

StreamModel::~StreamModel() { destroyBackwards(groups_); }

SrcGrp* StreamModel::operator[](UINT32 index) { return static_cast<SrcGrp*>(getChildPart(index)); }

void StreamModel::operator<<(UINT8 const& value) {
    for (auto const& group : groups_) *group << value;
}

// A bad g or p ends the walk with null before the next level is dereferenced.
PortStatuses* StreamModel::statuses(UINT32 g, UINT32 p, UINT32 h) {
    SrcGrp* group = (*this)[g];
    SrcPort* port = group ? (*group)[p] : nullptr;
    return port ? (*port)[h] : nullptr;
}

} // namespace StrmSrv_tollan
