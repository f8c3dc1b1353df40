/*
 * Carries value changes from broadcasters to listeners, with each side keeping a plain pointer
 * list of its partners. Adding or removing on one side calls the matching method on the other, and
 * the test for an existing entry ends that mutual recursion. A value passes only while the
 * broadcaster is broadcasting and the listener is listening. The scope classes at the end save and
 * restore those two flags.
 */
#include "addons/effects/toolkit/ZBroadcaster.h"

#include <algorithm>

namespace {

template <typename T> bool listed(const std::vector<T*>& list, const T* item) {
    return item != nullptr && std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

ZBroadcaster::~ZBroadcaster() {
    // removeListener shortens the list on success; pop_back drops an entry it refuses, so the loop
    // ends either way.
    while (!m_listeners.empty()) {
        if (!removeListener(m_listeners.back())) {
            m_listeners.pop_back();
        }
    }
}

bool ZBroadcaster::addListener(ZListener* listener) {
    if (listener == nullptr || listed(m_listeners, listener)) {
        return false;
    }
    // Listed before the partner is called, because addBroadcaster calls back into addListener.
    // Calling first would let that nested call add the entry and leave the listener listed twice.
    m_listeners.push_back(listener);
    listener->addBroadcaster(this);
    return true;
}

bool ZBroadcaster::removeListener(ZListener* listener) {
    if (listener == nullptr || !listed(m_listeners, listener)) {
        return false;
    }
    // Erased before the partner is told, so the call back from removeBroadcaster finds nothing and
    // stops.
    m_listeners.erase(std::find(m_listeners.begin(), m_listeners.end(), listener));
    listener->removeBroadcaster(this);
    return true;
}

bool ZBroadcaster::hasListener(ZListener* listener) const {
    return listed(m_listeners, listener);
}

void ZBroadcaster::setBroadcasting(bool broadcasting) {
    m_broadcasting = broadcasting;
}

bool ZBroadcaster::isBroadcasting() const {
    return m_broadcasting;
}

void ZBroadcaster::notifyValue(SINT32 tag, float value) {
    if (!m_broadcasting) {
        return;
    }
    // A listener may unregister (or destroy) another one while being told.
    const std::vector<ZListener*> listeners = m_listeners;
    // The pointer is looked up in the live list before it is dereferenced, which skips a partner
    // removed earlier in this round. One added during the round is not in the copy and has to wait
    // for the next value.
    for (ZListener* listener : listeners) {
        if (hasListener(listener) && listener->isListening()) {
            listener->valueChanged(tag, value);
        }
    }
}

void ZBroadcaster::notifyValueAlt(SINT32 tag, float value) {
    if (!m_broadcasting) {
        return;
    }
    const std::vector<ZListener*> listeners = m_listeners;
    for (ZListener* listener : listeners) {
        if (hasListener(listener) && listener->isListening()) {
            listener->valueChangedAlt(tag, value);
        }
    }
}

ZListener::~ZListener() {
    while (!m_broadcasters.empty()) {
        if (!removeBroadcaster(m_broadcasters.back())) {
            m_broadcasters.pop_back();
        }
    }
}

bool ZListener::addBroadcaster(ZBroadcaster* broadcaster) {
    if (broadcaster == nullptr || listed(m_broadcasters, broadcaster)) {
        return false;
    }
    m_broadcasters.push_back(broadcaster);
    broadcaster->addListener(this);
    return true;
}

bool ZListener::removeBroadcaster(ZBroadcaster* broadcaster) {
    if (broadcaster == nullptr || !listed(m_broadcasters, broadcaster)) {
        return false;
    }
    m_broadcasters.erase(std::find(m_broadcasters.begin(), m_broadcasters.end(), broadcaster));
    broadcaster->removeListener(this);
    return true;
}

bool ZListener::hasBroadcaster(ZBroadcaster* broadcaster) const {
    return listed(m_broadcasters, broadcaster);
}

void ZListener::setListening(bool listening) {
    m_listening = listening;
}

bool ZListener::isListening() const {
    return m_listening;
}

void ZListener::valueChanged(SINT32, float) {}

void ZListener::valueChangedAlt(SINT32, float) {}

ZBroadcasterStateSt::ZBroadcasterStateSt(ZBroadcaster& broadcaster)
    : m_broadcaster(broadcaster), m_saved(broadcaster.isBroadcasting()) {}

ZBroadcasterStateSt::ZBroadcasterStateSt(ZBroadcaster& broadcaster, bool broadcasting)
    : m_broadcaster(broadcaster), m_saved(broadcaster.isBroadcasting()) {
    m_broadcaster.setBroadcasting(broadcasting);
}

ZBroadcasterStateSt::~ZBroadcasterStateSt() {
    // Restores the saved flag, not true, so scopes nest: an inner scope opened while the flag is
    // false ends with it false again.
    m_broadcaster.setBroadcasting(m_saved);
}

ZListenerStateSt::ZListenerStateSt(ZListener& listener)
    : m_listener(listener), m_saved(listener.isListening()) {}

ZListenerStateSt::ZListenerStateSt(ZListener& listener, bool listening)
    : m_listener(listener), m_saved(listener.isListening()) {
    m_listener.setListening(listening);
}

ZListenerStateSt::~ZListenerStateSt() {
    m_listener.setListening(m_saved);
}
