#pragma once
// What the shell's inner components and MIDI proxies need of the component
// that owns them (the initialisation component): the parameter memory, the
// host object and the proxies, as they stand at each call.
#include "IUnknown.h"

class IMemAPI;
class TInputOutput;

class IShellOwner_tollan {
public:
    // The instrument's parameter memory; null until the host connected the
    // editor. Not counted for the caller.
    virtual IMemAPI* shellMemoryInterface() const = 0;
    // The object the host connected the editor with; null when not connected.
    // Not counted for the caller.
    virtual IUnknown* shellHostObject() const = 0;
    // The owner as the host's client of port connections.
    virtual IUnknown* shellClient() const = 0;
    // The MIDI proxy with that number (looked up under the owner's API lock);
    // null past the last one.
    virtual TInputOutput* proxy(int index) const = 0;

    // Whether the editor's document changed since it was last saved clean,
    // and marking it so. An owner without a document is never dirty.
    virtual bool documentDirty() const { return false; }
    virtual void setDocumentDirty(bool) {}
    // Whether the owner's user-interface server exists (it goes first at
    // tear-down); without one the document is not touched.
    virtual bool shellHasUserInterfaceServer() const { return false; }

protected:
    ~IShellOwner_tollan() = default;
};
