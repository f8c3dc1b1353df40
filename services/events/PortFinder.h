#pragma once
// Pluggable name service that maps port names to network addresses for the
// socket transport. The base finds nothing; a program may load a working one.
#include "services/events/EventDefs.h"

namespace EvtSrv_tollan {

class PortFinder {
public:
    virtual ~PortFinder() = default;
    virtual void clearPortInfo() {}
    virtual _PortEntityKind getFindPortKind() { return PortEntityKind_None; }
    virtual bool canConnectPort(char const* /*name*/) { return false; }
    virtual bool getPortInfoOverNetwork(char const* /*name*/, char* /*address*/, unsigned short& /*port*/) {
        return false;
    }
    virtual bool registerPortInfoOverNetwork(char const* /*name*/, char* /*address*/, unsigned short /*port*/) {
        return false;
    }
    virtual bool unregisterPortInfoOverNetwork(char const* /*name*/, char* /*address*/, unsigned short /*port*/) {
        return false;
    }
};

} // namespace EvtSrv_tollan
