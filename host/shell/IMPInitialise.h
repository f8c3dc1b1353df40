#pragma once
// The host's initialisation interface of the editor (0958ECA1-...): the
// host connects the editor to its object and MIDI output, and disconnects it.
#include "HostInterfaces.h"
#include "IUnknown.h"
#include "tollan_types.h"

class IMPInitialise_tollan : public IUnknown {
public:
    // host: the host's object (connection points, port lists and connections);
    // output: its MIDI output. The two reserved words are not used. Every bit
    // of *flags but 0x40 is cleared. E_INVALIDARG for a null host or flags.
    virtual HRESULT MPConnect(IUnknown* host, IMPMidiOutput* output, void* reserved1, void* reserved2,
                              UINT32* flags) = 0;
    virtual HRESULT MPDisconnect() = 0;

protected:
    ~IMPInitialise_tollan() = default;
};
