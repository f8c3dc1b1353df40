#pragma once
// The standard port accessor over the system's MIDI sources and destinations.
#include "framework/transport/UniIMIDIPortAccessor.h"

class MacIMIDIPortAccessor : public UniIMIDIPortAccessor {
public:
    using UniIMIDIPortAccessor::UniIMIDIPortAccessor;

    // The device's name, a blank and the endpoint's name without the device's
    // name repeated; "Port #n" for an endpoint without a name.
    QString systemPortName(int index, bool output) override;
    int systemPortCount(bool output) override;
};
