/*
 * Carries events between named ports. A port keeps a list of PortEntity links: some lead to a
 * server it has connected to, the others publish it under a name where clients register.
 * isClientEntity tells the two apart, and sends, queries and teardown pick their links by it. The
 * send functions walk the list and repeat deliveries answered with a retry, while receive passes
 * an incoming event to receiveMain unless a hold is in force. Monitors, counted in debugPorts_,
 * are sent reports of this traffic. The manager creates and destroys the links, so they are taken
 * down while manager_ is still set.
 */
#include "services/events/EventPort.h"

#include "services/events/Convertor.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"
#include "services/events/PortEntity.h"
#include "services/events/UDebug.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace EvtSrv_tollan {

// Master for the fallback copies that PayloadOrEmpty makes when the thread's own view is lent out
// or already freed.
MemoryHolder const EventPort::emptyMem(EventPayloadSizeDefault);

namespace {

// A null on either side never matches, not even another null, so a lookup by a null name finds
// nothing.
bool sameName(char const* a, char const* b) { return a && b && std::strcmp(a, b) == 0; }

UINT32 nameLength(char const* s) { return s ? static_cast<UINT32>(std::strlen(s)) : 0; }

// A missing payload becomes a private view of an empty holder (shared storage; any
// write detaches it), so the class-wide holder is never written through. Each thread
// keeps one such view of its own empty holder ready, so the common send of no
// payload costs no reference-count round trip; a nested send on the same thread, or
// a view a handler detached, falls back to a fresh copy of emptyMem.
class EventPortEmptyView : public MemoryHolder {
public:
    // The base copy shares the master's storage; the reference is kept so that restore can compare
    // against it and share it again.
    explicit EventPortEmptyView(MemoryHolder const& master) : MemoryHolder(master), master_(master) {}
    // Back to a fresh view of the master: what a new copy would be.
    void restore() {
        // A different header pointer means a handler's write or growth detached the view.
        // Assigning the master drops that private storage and shares the master's again, so
        // nothing written by one handler reaches the next.
        if (getHeaderPointer() != master_.getHeaderPointer()) {
            MemoryHolder::operator=(master_);
            return;
        }
        // Still sharing, so never grown; only the ends may have moved.
        usedEnd_ = master_.getSizeIncludeHeader();
        // A handler that read from the payload has moved the offset; the next one must start right
        // behind the event header again.
        currentOffset_ = EventHeaderSize;
    }

private:
    // Held by reference, so the master has to outlive the view.
    MemoryHolder const& master_;
};

// One thread's empty payload: the master storage and the view lent to handlers. Copying is
// forbidden because the view refers to the master inside this same object.
struct EventPortEmptyViews {
    EventPortEmptyViews() : master(EventPayloadSizeDefault), view(master) {}
    EventPortEmptyViews(EventPortEmptyViews const&) = delete;
    EventPortEmptyViews& operator=(EventPortEmptyViews const&) = delete;
    // Declared before view because members are built in this order: view copies master in its
    // constructor and is destroyed before it.
    MemoryHolder master;
    EventPortEmptyView view;
    // True while a send has the view. A nested send on the same thread sees it and takes a copy
    // instead, so two handlers never share one view. No lock is needed, as the object belongs to a
    // single thread.
    bool busy = false;
};

// Plain data, so reaching it costs one thread-local look-up and no guard. gone is
// set at thread exit: a send from a later destructor on that thread takes a copy.
struct EventPortEmptySlot {
    // Null until the thread's first send without a payload, and null again after the reaper has
    // run.
    EventPortEmptyViews* views;
    bool gone;
};
// Initial-exec: a direct load instead of a call into the loader on every send. The
// slot is 16 bytes with a constant initialiser, well inside the static space the
// loader keeps for libraries opened later (the host opens the shell with dlopen).
thread_local EventPortEmptySlot eventPortEmptySlot [[gnu::tls_model("initial-exec")]] = {nullptr, false};

struct EventPortEmptyReaper {
    // Marking the slot as gone matters as much as the delete: otherwise a later send on the ending
    // thread would create new views that no reaper is left to free.
    ~EventPortEmptyReaper() {
        delete eventPortEmptySlot.views;
        eventPortEmptySlot.views = nullptr;
        eventPortEmptySlot.gone = true;
    }
};

// Kept out of line so that the guard of the local reaper is paid for on a thread's first use and
// not on the path of later sends.
[[gnu::noinline]] EventPortEmptyViews* eventPortEmptyViewsCreate(EventPortEmptySlot& slot) {
    // First use on this thread: the reaper frees the views when the thread ends.
    thread_local EventPortEmptyReaper reaper;
    (void)&reaper;
    slot.views = new EventPortEmptyViews;
    return slot.views;
}

EventPortEmptyViews* eventPortEmptyViews() {
    EventPortEmptySlot& slot = eventPortEmptySlot;
    if (slot.views) return slot.views;
    // Null here means the thread is ending; lendEmptyView passes that on and its callers fall back
    // to a copy of emptyMem.
    return slot.gone ? nullptr : eventPortEmptyViewsCreate(slot);
}

// The thread's empty view while it is free (marked lent), else null.
EventPortEmptyViews* lendEmptyView() {
    EventPortEmptyViews* views = eventPortEmptyViews();
    if (!views || views->busy) return nullptr;
    views->busy = true;
    return views;
}

// Back to a fresh view, free for the next send.
void giveBackEmptyView(EventPortEmptyViews* views) {
    // Restored before it is marked free, so whoever borrows the view next finds it already reset.
    views->view.restore();
    views->busy = false;
}

// Guarantees a non-null payload for the length of a scope. A given payload is passed through
// untouched; a missing one becomes the thread's view or, when that is busy, a private copy. If a
// handler running on the view sends again without a payload, the outer object holds the view and
// the inner one fills empty_.
class PayloadOrEmpty {
public:
    explicit PayloadOrEmpty(MemoryHolder* payload) : payload_(payload) {
        if (payload_) return;
        views_ = lendEmptyView();
        payload_ = views_ ? &views_->view : &empty_.emplace(EventPort::emptyMem);
    }
    PayloadOrEmpty(PayloadOrEmpty const&) = delete;
    PayloadOrEmpty& operator=(PayloadOrEmpty const&) = delete;
    // Returns the view only if this object borrowed it. Copying is deleted because a second owner
    // would give the view back while the first still uses it.
    ~PayloadOrEmpty() {
        if (views_) giveBackEmptyView(views_);
    }
    MemoryHolder* get() const { return payload_; }

private:
    // Stays unfilled unless the view could not be lent, so the usual case constructs no holder
    // here.
    std::optional<MemoryHolder> empty_;
    EventPortEmptyViews* views_ = nullptr;
    MemoryHolder* payload_;
};

} // namespace

EventPort::EventPort(EventPortManager* manager) : manager_(manager) {
    // Registers under an empty name; the public name comes later through makePublic. A null
    // manager is accepted, and then makePublic and connect return EvtResult_NotHandled for a valid
    // name.
    if (manager_) manager_->addPort(this, "");
}

EventPort::~EventPort() {
    // Does nothing if finish was called earlier, since manager_ is null by then.
    finish();
    entities_.clear();
}

UINT32 EventPort::getConnectionLimitInSync() { return 1; }
UINT32 EventPort::getDisconnectionLimitInSync() { return 2; }
// While this empty default stands, makePublic(nullptr) and connect(nullptr, ...) end in
// EvtResult_EmptyName.
char const* EventPort::getServerPortName() { return ""; }

// The role follows from the link's state: a link with a connected name is this port's client side,
// and one with a null or empty name is a published server side. Hence the "server port" functions
// walk client entities and the "client port" functions walk the others.
bool EventPort::isClientEntity(PortEntity* entity) {
    char const* name = entity->getConnectedPortName();
    return name && *name;
}

// Compares addresses without touching the entity, so it can be asked about a pointer whose object
// a handler may have destroyed. Callers use it before they dereference an entity again after a
// delivery.
bool EventPort::hasPortEntity(PortEntity* entity) const {
    return std::find(entities_.begin(), entities_.end(), entity) != entities_.end();
}

void EventPort::sleepRetry() {
    if (manager_) manager_->sleepMilliseconds(manager_->getConnectRetrySleepTime());
}

// ---- publishing -----------------------------------------------------------

EventResult EventPort::makePublic(char const* name) {
    if (!name) name = getServerPortName();
    if (!name || !*name) return EvtResult_EmptyName;
    if (!manager_) {
        UDEBUG_LOCATION();
        UDebug::dumpError("EventPort::makePublic:: the port [%s] has no manager.\n", name);
        return EvtResult_NotHandled;
    }
    // Copied because the loop below runs entity code that could change or free the text behind the
    // caller's pointer.
    std::string const publicName(name);
    EventResult result = EvtResult_Done;
    UINT32 const count = manager_->getServerPortEntitiesSum();
    // manager_ is tested again in each round because publishing an entity can lead to finish,
    // which clears it.
    for (UINT32 i = 0; i < count && manager_; ++i) {
        PortEntity* entity = manager_->createServerPortEntity(i, this, publicName.c_str());
        if (!entity) {
            UDEBUG_LOCATION();
            UDebug::dumpError("EventPort::makePublic:: don't create the server port [%s] - %d / %d.\n",
                              publicName.c_str(), static_cast<int>(i), static_cast<int>(count));
            continue;
        }
        // Listed before it is published, so lookups made during makePublic already find it. An
        // entity that fails to publish stays listed, and makeLocal later withdraws it with the
        // rest.
        addPortEntity(entity);
        EventResult r = entity->makePublic();
        // Keeps the last failure and goes on with the other entities; a later success does not
        // hide it.
        if (r != EvtResult_Done) result = r;
    }
    return result;
}

EventResult EventPort::makeLocal() {
    EventResult result = EvtResult_Done;
    for (;;) {
        // The search starts afresh in each round because withdrawing an entity can run handlers
        // that change the list, which would invalidate a kept iterator.
        auto it = std::find_if(entities_.begin(), entities_.end(), [this](PortEntity* e) { return !isClientEntity(e); });
        if (it == entities_.end()) break;
        PortEntity* entity = *it;
        EventResult r = entity->makeLocal();
        if (r != EvtResult_Done) result = r;
        // A client's handler may have withdrawn this port already.
        if (!hasPortEntity(entity)) continue;
        // Taken off the list before the manager destroys it, so the list never holds a pointer to
        // a destroyed entity.
        removePortEntity(entity);
        if (manager_) manager_->destroyServerPortEntity(this, entity);
    }
    return result;
}

void EventPort::finish() {
    // Makes a second call harmless, for instance an explicit finish followed by the destructor.
    if (!manager_) return;
    // The order matters: disconnect and makeLocal both hand their entities back through manager_,
    // so the port leaves the manager and clears the pointer after them. Passing null disconnects
    // from every server.
    disconnect(nullptr);
    makeLocal();
    manager_->removePort(this);
    manager_ = nullptr;
    entities_.clear();
}

// ---- connections ----------------------------------------------------------

EventResult EventPort::connect(char const* serverName, char const* clientName, MemoryHolder* reply) {
    if (!serverName) serverName = getServerPortName();
    if (!serverName || !*serverName) return EvtResult_EmptyName;
    // Copied because attempts can sleep and run other code, during which the caller's text need
    // not stay valid.
    std::string const server(serverName);
    for (PortEntity* entity : entities_) {
        // One link per server name: a second connect to the same name is refused and the existing
        // link is left as it was.
        if (isClientEntity(entity) && sameName(entity->getConnectedPortName(), server.c_str())) {
            UDEBUG_LOCATION();
            UDebug::dumpError("EventPort::connect:: already connected to [%s].\n", server.c_str());
            return EvtResult_AlreadyConnected;
        }
    }
    if (!manager_) {
        UDEBUG_LOCATION();
        UDebug::dumpError("EventPort::connect:: the port has no manager to reach [%s].\n", server.c_str());
        return EvtResult_NotHandled;
    }
    // A local copy keeps the retry loops on one manager even if manager_ is cleared while an
    // attempt runs.
    EventPortManager* const manager = manager_;
    std::string const client(clientName ? clientName : "");
    // A setting of 0 or less (or a text that is no number) still makes one attempt.
    SINT32 const times = retryTimes(manager->getConnectRetryTimes());
    // Shared by both loops below, so finding the server and connecting to it draw on one budget.
    // With times at 3, a server that appears on the third creation leaves counter at 3, and
    // connect then gets a single try.
    SINT32 counter = 1;
    // A null client name is passed on as null and not as the empty string held in client, so the
    // manager can tell the two apart.
    PortEntity* entity = manager->createClientPortEntity(this, server.c_str(), clientName ? client.c_str() : nullptr);
    while (!entity) {
        sleepRetry();
        if (counter >= times) {
            UDEBUG_LOCATION();
            UDebug::dumpError("EventPort::connect:: can't get a server from [%s] to [%s].\n", client.c_str(),
                              server.c_str());
            return EvtResult_NoServer;
        }
        ++counter;
        entity = manager->createClientPortEntity(this, server.c_str(), clientName ? client.c_str() : nullptr);
    }
    _PortEntityKind const kind = entity->getPortEntityKind();
    // Announces the transport kind before the first connection attempt, so it is also called for a
    // link that then fails to connect.
    notifyConnectPortEntityKind(kind);

    std::optional<MemoryHolder> temporary;
    // The entity is always given a reply holder; when the caller wants no reply, it is written to
    // a temporary that is dropped on return.
    if (!reply) reply = &temporary.emplace(EventPayloadSizeDefault);
    for (;;) {
        EventResult result = entity->connect(server.c_str(), reply);
        if (result == EvtResult_Done) break;
        if (counter >= times) {
            UDEBUG_LOCATION();
            UDebug::dumpError("EventPort::connect:: can't connect to [%s] - %d.\n", server.c_str(),
                              static_cast<int>(result));
            // Goes straight to the manager, as the entity has not been put on the list yet.
            manager->destroyClientPortEntity(this, entity);
            return result;
        }
        UDebug::dumpDummy("EventPort::connect:: can't connect from [%s] to [%s] on %d try.\n", client.c_str(),
                          server.c_str(), static_cast<int>(counter));
        sleepRetry();
        ++counter;
    }
    // Listed after success, so sends and name lookups never meet a half-connected link. The
    // reports below follow it and therefore reach monitors on the new link too.
    addPortEntity(entity);
    if (debugPorts_) {
        debugEmpty(EvtTyp_Debug_ConnectedPort);
        debugName(EvtTyp_Debug_PortName, server.c_str(), kind);
    }
    return EvtResult_Done;
}

EventResult EventPort::disconnect(char const* serverName) {
    EventResult result = EvtResult_Done;
    // Copied because the caller may pass a name owned by the entity that is destroyed below, for
    // example one obtained from getServerPortName(index). An unset value selects every client
    // entity.
    std::optional<std::string> const wanted =
        serverName ? std::optional<std::string>(serverName) : std::optional<std::string>();
    // Each round removes the entity it found, so a search from the beginning ends once none match.
    // If none matches at the start, the result is EvtResult_Done.
    for (;;) {
        auto it = std::find_if(entities_.begin(), entities_.end(), [&](PortEntity* e) {
            return isClientEntity(e) && (!wanted || sameName(e->getConnectedPortName(), wanted->c_str()));
        });
        if (it == entities_.end()) break;
        PortEntity* entity = *it;
        std::string const server(entity->getConnectedPortName());
        // Reported before the link is cut, while its name and kind can still be read and monitors
        // on it can still be reached.
        if (debugPorts_) {
            debugEmpty(EvtTyp_Debug_DisconnectedPort);
            debugName(EvtTyp_Debug_PortName, server.c_str(), entity->getPortEntityKind());
        }
        SINT32 const times = retryTimes(manager_ ? manager_->getConnectRetryTimes() : 1);
        // With times at 3, up to three disconnects are tried with a sleep between them, and none
        // after the last. The last refusal becomes the result.
        for (SINT32 attempt = 1;; ++attempt) {
            EventResult r = entity->disconnect();
            if (r == EvtResult_Done) break;
            UDebug::dumpDummy("EventPort::disconnect:: can't disconnect from [%s] to [%s] on %d try.\n",
                              entity->getPortName(), wanted ? wanted->c_str() : "", static_cast<int>(attempt));
            if (attempt >= times) {
                result = r;
                break;
            }
            sleepRetry();
        }
        // The entity goes whatever the outcome.
        destroyClientPortEntity(entity);
        // A named disconnect stops after one entity, which suffices because connect refuses
        // duplicates.
        if (wanted) break;
    }
    return result;
}

// ---- receiving ------------------------------------------------------------

EventResult EventPort::receive(char const* source, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                               UINT32 behavior) {
    // The common case first: a payload, no monitor, no hold. A handler may attach a
    // monitor, which then gets the result all the same.
    if (payload && !debugPorts_ && holdCount_ == 0) [[likely]] {
        // behavior is not needed on this path: it decides what happens during a hold and is
        // otherwise just reported to monitors.
        EventResult const result = receiveMain(source, event, payload, reply);
        if (debugPorts_) [[unlikely]]
            reportResult(EvtTyp_Debug_ReceiveResult, reply, result);
        return result;
    }
    return receiveOther(source, event, payload, reply, behavior);
}

// Handles whatever the fast path in receive excludes: a missing payload, attached monitors or a
// hold. Monitors see the event before it is handled and the result afterwards, also when the hold
// kept it from receiveMain.
EventResult EventPort::receiveOther(char const* source, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                    UINT32 behavior) {
    // Handlers may rely on a payload.
    PayloadOrEmpty body(payload);
    payload = body.get();
    if (debugPorts_) {
        sendDebugPort(EvtTyp_Debug_Receive, payload);
        debugReportName(source);
        debugEventAndBehavior(event, behavior);
    }
    EventResult result;
    // During a hold the order of the tests decides: discard wins over bypass if both bits are set,
    // and both win over the reply test. Without either bit, an event with a reply holder gets
    // EvtResult_Retry, which makes the send functions try again, and one without gets
    // EvtResult_Stacked. Nothing is queued here; the result just tells the sending side.
    if (holdCount_ == 0) {
        result = receiveMain(source, event, payload, reply);
    } else if (behavior & EvtBehave_DiscardSuspend) {
        UDebug::dumpDummy("EventPort::receive:: discard a event [ %s -> %s ].\n", source, getPortName());
        result = EvtResult_Discarded;
    } else if (behavior & EvtBehave_BypassSuspend) {
        UDebug::dumpDummy("EventPort::receive:: bypass a event [ %s -> %s ].\n", source, getPortName());
        result = receiveMain(source, event, payload, reply);
    } else if (reply) {
        UDebug::dumpDummy("EventPort::receive:: retry a event [ %s -> %s ].\n", source, getPortName());
        result = EvtResult_Retry;
    } else {
        UDebug::dumpDummy("EventPort::receive:: suspend a event [ %s -> %s ].\n", source, getPortName());
        result = EvtResult_Stacked;
    }
    if (debugPorts_) reportResult(EvtTyp_Debug_ReceiveResult, reply, result);
    return result;
}

void EventPort::reportResult(UINT32 event, MemoryHolder* reply, EventResult result) {
    debugEmpty(event);
    debugResult(reply, result);
}

// Default handler: accepts any event and leaves the reply untouched.
EventResult EventPort::receiveMain(char const*, UINT32, MemoryHolder*, MemoryHolder*) { return EvtResult_Done; }

void EventPort::receiveConnection(char const* clientName, MemoryHolder*) {
    if (!debugPorts_) return;
    debugEmpty(EvtTyp_Debug_RegisteredPort);
    // The kind is looked up by name, so a peer that is not in an entity's list yet is reported as
    // PortEntityKind_None.
    debugName(EvtTyp_Debug_PortName, clientName, kindOfPeer(clientName));
}

void EventPort::receiveDisconnection(char const* clientName) {
    if (!debugPorts_) return;
    debugEmpty(EvtTyp_Debug_UnregisteredPort);
    debugName(EvtTyp_Debug_PortName, clientName, kindOfPeer(clientName));
}

void EventPort::receiveMakeLocal(char const* serverName) {
    UDebug::dumpDummy("EventPort::receiveMakeLocal:: from server [%s].\n", serverName);
    if (!debugPorts_) return;
    debugEmpty(EvtTyp_Debug_ReceiveMakeLocal);
    debugName(EvtTyp_Debug_PortName, serverName, kindOfPeer(serverName));
}

void EventPort::notifyConnectPortEntityKind(_PortEntityKind) {}

void EventPort::flush(int how) {
    // Walks by position and rereads the size, so a list changed by a flush does not invalidate the
    // loop.
    for (UINT32 i = 0; i < entities_.size(); ++i) entities_[i]->flush(how);
}

// ---- sending --------------------------------------------------------------

EventResult EventPort::sendServerEntity(PortEntity* entity, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                        UINT32 behavior) {
    EventResult const r = entity->sendConnectedPort(event, payload, reply, behavior);
    return r == EvtResult_Retry ? retryServerEntity(entity, event, payload, reply, behavior) : r;
}

// After a first attempt that asked for a retry: the rest of sendServerEntity's attempts.
EventResult EventPort::retryServerEntity(PortEntity* entity, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                         UINT32 behavior) {
    // The count includes the send already made by sendServerEntity. With times at 3, attempts 1
    // and 2 send again and attempt 3 gives up, which makes three sends in total.
    SINT32 const times = retryTimes(manager_ ? manager_->getSendSyncRetryTimes() : 1);
    for (SINT32 attempt = 1;; ++attempt) {
        // The previous send may have run a handler that disconnected this link, so the list is
        // checked before the pointer is used for the log or another send.
        if (!hasPortEntity(entity)) return EvtResult_Retry;
        UDebug::dumpDummy("EventPort::sendServerPort:: suspend to send a synchronous event to [%s] on %d try.\n",
                          entity->getConnectedPortName(), static_cast<int>(attempt));
        if (attempt >= times) {
            UDEBUG_LOCATION();
            UDebug::dumpError("EventPort::sendServerPort:: can't send a synchronous event to [%s].\n",
                              entity->getConnectedPortName());
            return EvtResult_Retry;
        }
        EventResult r = entity->sendConnectedPort(event, payload, reply, behavior);
        if (r != EvtResult_Retry) return r;
    }
}

EventResult EventPort::sendClientEntity(PortEntity* entity, UINT32 index, UINT32 event, MemoryHolder* payload,
                                        MemoryHolder* reply, UINT32 behavior) {
    SINT32 const times = retryTimes(manager_ ? manager_->getSendSyncRetryTimes() : 1);
    for (SINT32 attempt = 1;; ++attempt) {
        EventResult r = entity->sendRegisteredPort(index, event, payload, reply, behavior);
        // Any answer but a retry is final. If the entity has left the list, the retry is returned
        // at once, because the log lines below would read a name from it.
        if (r != EvtResult_Retry || !hasPortEntity(entity)) return r;
        UDebug::dumpDummy("EventPort::sendClientPort:: suspend to send a synchronous event to [%s] on %d try.\n",
                          entity->getRegisteredPortName(index), static_cast<int>(attempt));
        if (attempt >= times) {
            UDEBUG_LOCATION();
            UDebug::dumpError("EventPort::sendClientPort:: can't send a synchronous event to [%s].\n",
                              entity->getRegisteredPortName(index));
            return EvtResult_Retry;
        }
    }
}

// The payload is given; no monitor reports. Inline: only this file calls it.
inline EventResult EventPort::sendServerEntities(UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                                 UINT32 behavior) {
    // Returned unchanged when the port has no server. Otherwise the result of the last server
    // visited stands: a refusal followed by EvtResult_Done gives EvtResult_Done.
    EventResult result = EvtResult_NotHandled;
    // Handlers may change the list: walk it by position and re-check its size.
    for (UINT32 i = 0; i < entities_.size(); ++i) {
        PortEntity* entity = entities_[i];
        if (entity->isInProcess()) {
            // The same steps with the in-process entity's calls inlined.
            auto* direct = static_cast<DirectPort*>(entity);
            if (!direct->isConnectedClient()) continue;
            EventResult const r = direct->sendConnectedPort(event, payload, reply, behavior);
            result = r == EvtResult_Retry ? retryServerEntity(entity, event, payload, reply, behavior) : r;
            continue;
        }
        if (!isClientEntity(entity)) continue;
        result = sendServerEntity(entity, event, payload, reply, behavior);
    }
    return result;
}

EventResult EventPort::sendServerPort(UINT32 event, MemoryHolder* payload, MemoryHolder* reply, UINT32 behavior) {
    if (debugPorts_) [[unlikely]]
        return sendServerPortReported(event, payload, reply, behavior);
    // Without a payload the handler gets the thread's empty view; when that is in use
    // (a send from inside such a handler) the out-of-line path copies the empty holder.
    EventPortEmptyViews* views = nullptr;
    if (!payload) [[unlikely]] {
        // Borrowed by hand and not through PayloadOrEmpty, which keeps the optional holder out of
        // this function's frame. The same view serves every server in the walk.
        views = lendEmptyView();
        if (!views) return sendServerPortReported(event, payload, reply, behavior);
        payload = &views->view;
    }
    EventResult const result = sendServerEntities(event, payload, reply, behavior);
    // Given back before reportResult, because debugEmpty sends without a payload and can then
    // borrow this view itself.
    if (views) [[unlikely]]
        giveBackEmptyView(views);
    // Tested again because a handler may have attached a monitor during the send; it then gets the
    // result without the opening report.
    if (debugPorts_) [[unlikely]]
        reportResult(EvtTyp_Debug_SendConnectedPortResult, reply, result);
    return result;
}

// With monitors attached, or without a payload while the thread's empty view is in
// use. Out of line, so that the common send keeps a small frame.
[[gnu::noinline]] EventResult EventPort::sendServerPortReported(UINT32 event, MemoryHolder* payload,
                                                                MemoryHolder* reply, UINT32 behavior) {
    // Also reached with no monitors when the view was busy; this object then makes the private
    // copy, and both debug blocks are skipped.
    PayloadOrEmpty body(payload);
    if (debugPorts_) {
        sendDebugPort(EvtTyp_Debug_SendConnectedPort, body.get());
        debugReportName("");
        debugEventAndBehavior(event, behavior);
    }
    EventResult const result = sendServerEntities(event, body.get(), reply, behavior);
    if (debugPorts_) {
        debugEmpty(EvtTyp_Debug_SendConnectedPortResult);
        debugResult(reply, result);
    }
    return result;
}

EventResult EventPort::sendServerPort(UINT32 index, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                      UINT32 behavior) {
    PayloadOrEmpty body(payload);
    // Counts client entities alone, so index is a position among the connected servers and not in
    // entities_. A missing one is still reported to monitors, with an empty name and
    // EvtResult_OutOfRange.
    PortEntity* entity = findServerEntity(index);
    if (debugPorts_) {
        sendDebugPort(EvtTyp_Debug_SendConnectedPort, body.get());
        debugReportName(entity ? entity->getConnectedPortName() : "");
        debugEventAndBehavior(event, behavior);
    }
    EventResult result = entity ? sendServerEntity(entity, event, body.get(), reply, behavior) : EvtResult_OutOfRange;
    if (debugPorts_) {
        debugEmpty(EvtTyp_Debug_SendConnectedPortResult);
        debugResult(reply, result);
    }
    return result;
}

EventResult EventPort::sendClientPort(UINT32 event, MemoryHolder* payload, MemoryHolder* reply, UINT32 behavior) {
    PayloadOrEmpty body(payload);
    if (debugPorts_) {
        sendDebugPort(EvtTyp_Debug_SendRegisteredPort, body.get());
        debugReportName("");
        debugEventAndBehavior(event, behavior);
    }
    // Starts as done, so a port without clients counts as a success, and a failure is kept
    // whatever the later clients answer. Answers of done, retry, done give EvtResult_Retry. This
    // differs from sendServerEntities, where the last answer stands.
    EventResult result = EvtResult_Done;
    for (UINT32 i = 0; i < entities_.size(); ++i) {
        PortEntity* entity = entities_[i];
        if (isClientEntity(entity)) continue;
        // The client count is read again in each round because a handler can register or remove
        // clients while the walk is under way.
        for (UINT32 j = 0; j < entity->getRegisteredPortsSum(); ++j) {
            EventResult r = sendClientEntity(entity, j, event, body.get(), reply, behavior);
            if (r != EvtResult_Done) {
                if (r != EvtResult_Retry)
                    UDebug::dumpDummy("EventPort::sendClientPort:: fail to send a event to [%s]. / result [%d].\n",
                                      hasPortEntity(entity) ? entity->getRegisteredPortName(j) : "",
                                      static_cast<int>(r));
                // A client that refused every retry is a failed delivery too.
                result = r;
            }
            // The entity may have been withdrawn by the client just served; leaving here keeps the
            // loop condition from reading it.
            if (!hasPortEntity(entity)) break;
        }
    }
    if (debugPorts_) {
        debugEmpty(EvtTyp_Debug_SendRegisteredPortResult);
        debugResult(reply, result);
    }
    return result;
}

EventResult EventPort::sendClientPort(UINT32 index, UINT32 event, MemoryHolder* payload, MemoryHolder* reply,
                                      UINT32 behavior) {
    PayloadOrEmpty body(payload);
    PortEntity* entity = nullptr;
    UINT32 within = 0;
    // Turns the overall client index into an entity and a position within it; both outputs are
    // used only when found is true.
    bool const found = findClient(index, entity, within);
    if (debugPorts_) {
        sendDebugPort(EvtTyp_Debug_SendRegisteredPort, body.get());
        debugReportName(found ? entity->getRegisteredPortName(within) : "");
        debugEventAndBehavior(event, behavior);
    }
    EventResult result =
        found ? sendClientEntity(entity, within, event, body.get(), reply, behavior) : EvtResult_OutOfRange;
    if (debugPorts_) {
        debugEmpty(EvtTyp_Debug_SendRegisteredPortResult);
        debugResult(reply, result);
    }
    return result;
}

// ---- queries --------------------------------------------------------------

PortEntity* EventPort::findServerEntity(UINT32 index) {
    UINT32 n = 0;
    for (PortEntity* entity : entities_) {
        if (!isClientEntity(entity)) continue;
        if (n == index) return entity;
        ++n;
    }
    return nullptr;
}

// Numbers clients across all published entities in list order. With entities holding 2 and 3
// clients, index 3 fails 3 < 2, base becomes 2, then 3 < 5 holds and within is 1. The outputs are
// left untouched when nothing is found.
bool EventPort::findClient(UINT32 index, PortEntity*& found, UINT32& within) {
    UINT32 base = 0;
    for (PortEntity* entity : entities_) {
        if (isClientEntity(entity)) continue;
        UINT32 const count = entity->getRegisteredPortsSum();
        if (index < base + count) {
            found = entity;
            within = index - base;
            return true;
        }
        base += count;
    }
    return false;
}

UINT32 EventPort::getClientPortsSum() {
    UINT32 sum = 0;
    for (PortEntity* entity : entities_)
        if (!isClientEntity(entity)) sum += entity->getRegisteredPortsSum();
    return sum;
}

UINT32 EventPort::getServerPortsSum() {
    UINT32 sum = 0;
    for (PortEntity* entity : entities_)
        if (isClientEntity(entity)) ++sum;
    return sum;
}

// The index counts as in findClient; past the end the answer is an empty string and not null, so
// it can be printed or compared directly.
char const* EventPort::getClientPortName(UINT32 index) {
    PortEntity* entity = nullptr;
    UINT32 within = 0;
    return findClient(index, entity, within) ? entity->getRegisteredPortName(within) : "";
}

char const* EventPort::getServerPortName(UINT32 index) {
    PortEntity* entity = findServerEntity(index);
    return entity ? entity->getConnectedPortName() : "";
}

SINT32 EventPort::getClientPortIndex(char const* name) {
    SINT32 found = EvtPortIndex_Max;
    UINT32 base = 0;
    for (PortEntity* entity : entities_) {
        if (isClientEntity(entity)) continue;
        UINT32 const count = entity->getRegisteredPortsSum();
        for (UINT32 j = 0; j < count; ++j) {
            if (sameName(entity->getRegisteredPortName(j), name)) {
                // base holds the clients of the entities passed so far, so the value fits
                // getClientPortName and the indexed sendClientPort. With 2 clients before this
                // entity, its second one gets 2 + 1 = 3.
                found = static_cast<SINT32>(base + j);
                break;
            }
        }
        base += count;
    }
    return found;
}

// Gives the position that findServerEntity expects, counting client entities alone, or
// EvtPortIndex_Max when the name is null or unknown.
SINT32 EventPort::getServerPortIndex(char const* name) {
    SINT32 n = 0;
    for (PortEntity* entity : entities_) {
        if (!isClientEntity(entity)) continue;
        if (sameName(entity->getConnectedPortName(), name)) return n;
        ++n;
    }
    return EvtPortIndex_Max;
}

// Unlike the server and client lookups, this index runs over the whole mixed list; past the end it
// gives null.
PortEntity* EventPort::getPortEntity(UINT32 index) { return index < entities_.size() ? entities_[index] : nullptr; }

// Takes the name from the first link in the list, so it is empty while the port is neither
// published nor connected.
char const* EventPort::getPortName() { return entities_.empty() ? "" : entities_.front()->getPortName(); }

// ---- suspension -----------------------------------------------------------

void EventPort::suspendOther() {
    if (manager_) manager_->suspend(this);
}

void EventPort::resume() {
    if (manager_) manager_->resume();
}

// Holds nest: three calls need three releases before receive delivers normally again. The count
// stops at 255, and a further call is logged without being counted.
bool EventPort::holdReceive() {
    if (holdCount_ == 0xFF) {
        UDEBUG_LOCATION();
        UDebug::dumpError("EventPort::holdReceive:: [%s] is held 255 times already.\n", getPortName());
    } else {
        ++holdCount_;
    }
    debugEmpty(EvtTyp_Debug_Hold);
    return true;
}

bool EventPort::releaseReceive() {
    // A release without a matching hold is ignored, so the unsigned count cannot wrap below zero.
    if (holdCount_ > 0) --holdCount_;
    debugEmpty(EvtTyp_Debug_Activate);
    return true;
}

// ---- entity list ----------------------------------------------------------

void EventPort::addPortEntity(PortEntity* entity) {
    // Ignores null but does not look for duplicates; callers add an entity once.
    if (entity) entities_.push_back(entity);
}

// Takes the entity off the list without destroying it, and does nothing if it is not there.
void EventPort::removePortEntity(PortEntity* entity) {
    auto it = std::find(entities_.begin(), entities_.end(), entity);
    if (it != entities_.end()) entities_.erase(it);
}

void EventPort::destroyClientPortEntity(PortEntity* entity) {
    // Off the list first, so code that runs while the manager destroys the entity no longer finds
    // it here.
    removePortEntity(entity);
    if (manager_) manager_->destroyClientPortEntity(this, entity);
}

// ---- debug monitors -------------------------------------------------------

void EventPort::sendDebugPort(UINT32 event, MemoryHolder* payload) {
    if (debugPorts_ == 0) return;
    PayloadOrEmpty body(payload);
    for (UINT32 i = 0; i < entities_.size(); ++i) {
        PortEntity* entity = entities_[i];
        if (entity->getDebugPortsSum() != 0) entity->sendDebugPort(event, body.get());
    }
}

void EventPort::debugEmpty(UINT32 event) {
    if (debugPorts_) sendDebugPort(event, nullptr);
}

// A peer's name with its terminating zero, then the transport kind.
void EventPort::debugName(UINT32 event, char const* name, UINT32 kind) {
    if (!debugPorts_) return;
    if (!name) name = "";
    UINT32 const n = nameLength(name);
    MemoryHolder holder(n + 12);
    Convertor::encode(holder, name, n + 1);
    Convertor::encode(holder, kind);
    sendDebugPort(event, &holder);
}

// In the send and receive reports: the name without terminator, then 0.
void EventPort::debugReportName(char const* name) {
    if (!debugPorts_) return;
    if (!name) name = "";
    UINT32 const n = nameLength(name);
    MemoryHolder holder(n + 12);
    Convertor::encode(holder, name, n);
    Convertor::encode(holder, UINT32(0));
    sendDebugPort(EvtTyp_Debug_PortName, &holder);
}

// Two 32-bit values, event first and behavior second, which fill the 8 bytes reserved.
void EventPort::debugEventAndBehavior(UINT32 event, UINT32 behavior) {
    if (!debugPorts_) return;
    MemoryHolder holder(8);
    Convertor::encode(holder, event);
    Convertor::encode(holder, behavior);
    sendDebugPort(EvtTyp_Debug_PortEventAndBehavior, &holder);
}

void EventPort::debugResult(MemoryHolder* reply, EventResult result) {
    if (!debugPorts_) return;
    // The reply goes out before the result code, and is left out when the sender asked for none,
    // so a monitor cannot count on receiving it.
    if (reply) sendDebugPort(EvtTyp_Debug_PortReturn, reply);
    MemoryHolder holder(4);
    Convertor::encode(holder, UINT32(result));
    sendDebugPort(EvtTyp_Debug_PortResult, &holder);
}

// Searches connected server names and registered client names alike and takes the first match in
// list order. A null or unknown name gives PortEntityKind_None.
UINT32 EventPort::kindOfPeer(char const* name) {
    for (PortEntity* entity : entities_) {
        if (isClientEntity(entity)) {
            if (sameName(entity->getConnectedPortName(), name)) return entity->getPortEntityKind();
            continue;
        }
        for (UINT32 j = 0; j < entity->getRegisteredPortsSum(); ++j)
            if (sameName(entity->getRegisteredPortName(j), name)) return entity->getPortEntityKind();
    }
    return PortEntityKind_None;
}

void EventPort::receiveDebugConnection() {
    UINT32 sum = 0;
    for (PortEntity* entity : entities_) sum += entity->getDebugPortsSum();
    // Set before the reports below, which would all be dropped while the count is 0. Clamped
    // because the field has 8 bits: a sum of 256 would otherwise be stored as 0 and switch
    // reporting off.
    debugPorts_ = static_cast<UINT8>(std::min<UINT32>(sum, 0xFF));
    // From here on the present state is replayed so that a new monitor can catch up: registered
    // clients, then connected servers, then whether the port is held. Monitors attached earlier
    // receive it again as well.
    debugEmpty(EvtTyp_Debug_RegisteredPort);
    for (UINT32 i = 0; i < entities_.size(); ++i) {
        PortEntity* entity = entities_[i];
        if (isClientEntity(entity)) continue;
        for (UINT32 j = 0; j < entity->getRegisteredPortsSum(); ++j)
            debugName(EvtTyp_Debug_PortName, entity->getRegisteredPortName(j), entity->getPortEntityKind());
    }
    debugEmpty(EvtTyp_Debug_ConnectedPort);
    for (UINT32 i = 0; i < entities_.size(); ++i) {
        PortEntity* entity = entities_[i];
        if (isClientEntity(entity))
            debugName(EvtTyp_Debug_PortName, entity->getConnectedPortName(), entity->getPortEntityKind());
    }
    debugEmpty(isHold() ? EvtTyp_Debug_Hold : EvtTyp_Debug_Activate);
}

void EventPort::receiveDebugDisconnection() {
    UINT32 sum = 0;
    for (PortEntity* entity : entities_) sum += entity->getDebugPortsSum();
    // The count is taken anew with one subtracted for the monitor that is leaving, which the
    // entities are expected to still include. With one monitor left, 1 - 1 gives 0 and reporting
    // stops. The test for zero keeps the unsigned subtraction from wrapping.
    debugPorts_ = static_cast<UINT8>(std::min<UINT32>(sum > 0 ? sum - 1 : 0, 0xFF));
}

} // namespace EvtSrv_tollan
