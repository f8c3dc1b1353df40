#pragma once
// How the host names its MIDI ports and how it identifies them: a port is
// shown by its own name, and its identity is derived from direction and name
// only, so a user's choice of ports survives restarts of the program and of
// the MIDI system (whose numbers and handles change).
#include "platform/corefoundation/CFUUID.h"

#include <QString>
#include <QUuid>

#include <string>
#include <vector>

namespace tollan_host {

// A port as the MIDI services list it.
struct HostPortOrigin {
    std::string endpointName; // the endpoint's name (a system port's part after "client:")
    std::string deviceName;   // the client or device it belongs to, or empty
};

// The endpoint name without the ALSA client and port numbers (" 14:0") at
// its end.
QString hostPortShortName(const std::string& endpointName);

// The shown names of a direction's ports, in order: each port's short name;
// where two would be equal, the endpoint name with its numbers; where those
// are still equal, "device:endpoint"; and where even those clash, " (2)",
// " (3)", ... after the later ones, so names stay unique.
std::vector<QString> hostPortDisplayNames(const std::vector<HostPortOrigin>& ports);

// The identity of a port: a name-based (version 5) UUID of direction and name.
QUuid hostPortIdentity(bool output, const QString& name);

// Identities cross to the shell as CoreFoundation bytes (the written order).
CFUUIDBytes hostUuidToBytes(const QUuid& id);
QUuid hostUuidFromBytes(const CFUUIDBytes& bytes);

} // namespace tollan_host
