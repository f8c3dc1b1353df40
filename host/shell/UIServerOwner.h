#pragma once
// What the add-on list and the user-interface server need of the component
// that owns them (the initialisation component): the parameter memory, the
// add-ons, the preferences and MIDI proxies, and its busy and reopen flags.
#include "IUnknown.h"

#include <functional>

class IMemAPI;
class IPrefsQuery;
class TAddOnList;
class TMIDIProxyInOut;

class IUIServerOwner_tollan {
public:
    // Null until the host connected the editor. Not counted for the caller.
    virtual IMemAPI* uiMemoryInterface() const = 0;
    // The add-ons loaded at construction; null when there is no list.
    virtual TAddOnList* uiAddOnList() const = 0;
    virtual IPrefsQuery* uiPreferences() const = 0;
    // The MIDI proxy with that number; null past the last one.
    virtual TMIDIProxyInOut* uiProxy(int index) const = 0;
    // Re-reads the host's port lists of every proxy, the last one first.
    virtual void uiRefreshPortLists() = 0;
    // The same without waiting: each proxy re-reads its lists on a thread of
    // its own, all at once; allLoaded runs on whichever of those threads ends
    // last. An owner that cannot do that re-reads them here and then calls it.
    virtual void uiRefreshPortListsThen(std::function<void()> allLoaded) {
        uiRefreshPortLists();
        if (allLoaded) allLoaded();
    }
    // Set while windows are being reopened.
    virtual void uiSetBusy(bool busy) = 0;
    // Set by the owner when the windows are to be reopened at the next chance.
    virtual bool uiReopenRequested() const = 0;
    virtual void uiSetReopenRequested(bool requested) = 0;
    // optionalCall5 with the value on every add-on (2: reopening done).
    virtual void uiNotifyAddOns(int value) = 0;
    // The owner as the host sees it; null when there is none.
    virtual IUnknown* uiInitialiser() const = 0;

protected:
    ~IUIServerOwner_tollan() = default;
};
