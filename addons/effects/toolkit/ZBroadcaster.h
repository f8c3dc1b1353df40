#pragma once
// A symmetric many-to-many notification pair: registering either side with the
// other registers both directions, and destroying either side unregisters it
// from every partner.
#include "include/tollan_types.h"

#include <vector>

class ZListener;

class ZBroadcaster {
public:
    ZBroadcaster() = default;
    virtual ~ZBroadcaster();

    ZBroadcaster(const ZBroadcaster&) = delete;
    ZBroadcaster& operator=(const ZBroadcaster&) = delete;

    virtual bool addListener(ZListener* listener);
    virtual bool removeListener(ZListener* listener);
    virtual bool hasListener(ZListener* listener) const;
    virtual void setBroadcasting(bool broadcasting);
    virtual bool isBroadcasting() const;
    virtual void notifyValue(SINT32 tag, float value);
    virtual void notifyValueAlt(SINT32 tag, float value);

private:
    std::vector<ZListener*> m_listeners;
    bool m_broadcasting = true;
};

class ZListener {
public:
    ZListener() = default;
    virtual ~ZListener();

    ZListener(const ZListener&) = delete;
    ZListener& operator=(const ZListener&) = delete;

    virtual bool addBroadcaster(ZBroadcaster* broadcaster);
    virtual bool removeBroadcaster(ZBroadcaster* broadcaster);
    virtual bool hasBroadcaster(ZBroadcaster* broadcaster) const;
    virtual void setListening(bool listening);
    virtual bool isListening() const;
    virtual void valueChanged(SINT32 tag, float value);
    virtual void valueChangedAlt(SINT32 tag, float value);

private:
    std::vector<ZBroadcaster*> m_broadcasters;
    bool m_listening = true;
};

// Saves a broadcaster's broadcasting flag, optionally sets it, restores it at scope end.
class ZBroadcasterStateSt {
public:
    explicit ZBroadcasterStateSt(ZBroadcaster& broadcaster);
    ZBroadcasterStateSt(ZBroadcaster& broadcaster, bool broadcasting);
    ~ZBroadcasterStateSt();

    ZBroadcasterStateSt(const ZBroadcasterStateSt&) = delete;
    ZBroadcasterStateSt& operator=(const ZBroadcasterStateSt&) = delete;

private:
    ZBroadcaster& m_broadcaster;
    bool m_saved;
};

// Saves a listener's listening flag, optionally sets it, restores it at scope end.
class ZListenerStateSt {
public:
    explicit ZListenerStateSt(ZListener& listener);
    ZListenerStateSt(ZListener& listener, bool listening);
    ~ZListenerStateSt();

    ZListenerStateSt(const ZListenerStateSt&) = delete;
    ZListenerStateSt& operator=(const ZListenerStateSt&) = delete;

private:
    ZListener& m_listener;
    bool m_saved;
};
