#pragma once
// The connection matrix of one stream type: one status byte per (source port,
// sink port), 1 connected and 0 disconnected. Four levels: the root holds one
// SrcGrp per source group, each SrcGrp one SrcPort per source port, each SrcPort
// one PortStatuses leaf per sink group with one element per sink port. A status is
// model[g][p][h][q]; in the image it lies at ((g*P + p)*H + h)*R + q, R being Q
// rounded up to a multiple of 4.
#include "services/model/ModelLeaf.h"
#include "services/model/ModelNode.h"
#include "services/model/ModelRoot.h"

#include <array>
#include <memory>
#include <vector>

namespace StrmSrv_tollan {

inline constexpr UINT8 PortStatus_Disconnect = 0;
inline constexpr UINT8 PortStatus_Connect = 1;

class PortStatuses : public ModelSrv_tollan::ModelLeaves<UINT8, 0> {
public:
    static constexpr std::array<char const*, 2> portStatusNames{"disconnect", "connect"};

    PortStatuses(ModelSrv_tollan::ModelPart* parent, UINT32 sinkPorts);
    ~PortStatuses() override;

    // The status word and one space; a value other than 0 and 1 is written in decimal.
    UINT32 toStringChild(std::ostringstream& stream, void const* element, UINT32 index) override;
    // Exactly "disconnect" or "connect"; any other word answers 24 and stores nothing.
    UINT32 fromStringChild(std::istringstream& stream, void* element, UINT32 index) override;
    void setAll(UINT8 const& value);
};

class SrcPort : public ModelSrv_tollan::ModelNode {
public:
    SrcPort(ModelSrv_tollan::ModelPart* parent, UINT32 sinkGroups, UINT32 sinkPorts);
    ~SrcPort() override;
    // The leaf of the sink group whose id is index, or null.
    virtual PortStatuses* operator[](UINT32 index);
    void operator<<(UINT8 const& value);
    UINT32 getSinkGroupSum() const { return sinkGroups_; }

private:
    UINT32 sinkGroups_;
    std::vector<std::unique_ptr<PortStatuses>> leaves_;
};

class SrcGrp : public ModelSrv_tollan::ModelNode {
public:
    SrcGrp(ModelSrv_tollan::ModelPart* parent, UINT32 sourcePorts, UINT32 sinkGroups, UINT32 sinkPorts);
    ~SrcGrp() override;
    virtual SrcPort* operator[](UINT32 index);
    void operator<<(UINT8 const& value);
    UINT32 getSourcePortSum() const { return sourcePorts_; }

private:
    UINT32 sourcePorts_;
    std::vector<std::unique_ptr<SrcPort>> ports_;
};

class StreamModel : public ModelSrv_tollan::ModelRoot {
public:
    // A serving model starts with every status 0; a client attaches to the served
    // model of the type's name. A type without a name (3 or more) is not started.
    StreamModel(EvtSrv_tollan::EventPortManager* manager, UINT32 type, UINT32 sourceGroups, UINT32 sourcePorts,
                UINT32 sinkGroups, UINT32 sinkPorts, bool server);
    ~StreamModel() override;

    virtual SrcGrp* operator[](UINT32 index);
    void operator<<(UINT8 const& value);

    // The leaf model[g][p][h], or null when an index names no child.
    PortStatuses* statuses(UINT32 g, UINT32 p, UINT32 h);

    UINT32 getSourceGroupSum() const { return sourceGroups_; }
    UINT32 getStreamType() const { return type_; }

private:
    UINT32 sourceGroups_;
    UINT32 type_;
    std::vector<std::unique_ptr<SrcGrp>> groups_;
};

} // namespace StrmSrv_tollan
