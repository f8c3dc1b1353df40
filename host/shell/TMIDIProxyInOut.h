#pragma once
// The parameter memory's side of a MIDI proxy: it reads incoming messages
// (the reader slot) and is handed outgoing ones, and names the ports it uses.
// Add-ons and the editor core are built against this table: the order of the
// operations is part of the interface.
#include "framework/transport/TMIDIReaderRefConInterface.h"

#include <QUuid>

class TMIDIProxyInOut : public TMIDIReaderRefConInterface {
public:
    // read (the reader slot) comes first.

protected:
    // Proxies end through their owner, never through this interface.
    virtual ~TMIDIProxyInOut() = default;

public:
    // Sends one complete MIDI message; false when it could not be sent.
    virtual bool write(int length, const unsigned char* data) = 0;
    // The port in use for input (0) or output (1); null when not connected.
    virtual QUuid currentPort(int direction) const = 0;
    // ports[0] input, ports[1] output; index is the proxy's own number.
    virtual int setPorts(const QUuid ports[2], int index) = 0;
    virtual void setChannelMessagesEnabled(bool enabled) = 0;
    virtual bool channelMessagesEnabled() const = 0;
};
