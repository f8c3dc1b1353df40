/*
 * Moves events between threads of one process through one queue per manager, with a pipe that
 * wakes the receiving select loop. sendEvent copies the payload, stamps a header, finds the target
 * manager in a process-wide registry, pushes the copy and writes a byte to its pipe. On the other
 * side preSelect and postSelect watch the pipe, readEvent takes one event, and execEvent or
 * execEventInSync passes it to the ThreadPort it names. The registry mutex guards the manager,
 * entity and public port lists, and eventMutex_ guards a manager's queue and spare buffers; where
 * both are needed, the registry mutex is taken first.
 */
#include "services/events/ThreadPortManager.h"
#include "services/events/PortSupport.h"

#include "services/events/EventPort.h"
#include "services/events/EventPortManager.h"
#include "services/events/MemoryHolder.h"
#include "services/events/UDebug.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace EvtSrv_tollan {

namespace {

// Process-wide state of the thread transport: every live manager in creation
// order and every live entity by id, behind one mutex.
struct Registry {
    // Not recursive, so code that holds it must not call functions that lock it again, such as
    // describeEntity or getConnectEnablePort.
    std::mutex mutex;
    std::vector<ThreadPortManager*> managers;
    std::map<SINT32, ThreadPort*> entities;
    // Numbers only count up from 1. An event still queued for a destroyed entity therefore cannot
    // reach a newer one, and 0 stays free to mean none.
    SINT32 nextEntity = 1;
    SINT32 nextManager = 1;
};

// Built on first use, which makes it ready however early a manager is created; the language makes
// that first use thread-safe.
Registry& registry() {
    static Registry r;
    return r;
}

// Descriptor 0 would read as Fd_Void in the select loops.

void setType(MemoryHolder& holder, _event_type_t type) {
    _event_header_t h = _event_header_t::load(holder.getHeaderPointer());
    h.setType(type);
    h.store(holder.getHeaderPointer());
}

} // namespace

std::mutex& ThreadPortManager::portManagersMutex() { return registry().mutex; }

std::unique_ptr<PortEntityManager> createThreadPortManager(EventPortManager& owner) {
    return std::make_unique<ThreadPortManager>(&owner);
}

ThreadPortManager::ThreadPortManager(EventPortManager* owner) : owner_(owner) {
    {
        std::lock_guard<std::mutex> lock(portManagersMutex());
        id_ = registry().nextManager++;
        registry().managers.push_back(this);
    }
    int fds[2];
    // Non-blocking on both ends: readEvent can drain the pipe without hanging when it is empty,
    // and a sender meets EAGAIN instead of stalling when it is full. Close-on-exec keeps the
    // descriptors out of programs the process starts.
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! ThreadPortManager:ThreadPortManager) pid = %d pipe error = %s.\n",
                          static_cast<int>(getpid()), std::strerror(errno));
        return;
    }
    // Shared because senders write to the pipe after letting go of the registry lock. If the pipe
    // could not be made, this stays empty and senders queue their events without a wake-up.
    wakePipe_ = std::make_shared<WakePipe>();
    wakePipe_->read = pipeRead_ = notZero(fds[0]);
    wakePipe_->write = pipeWrite_ = notZero(fds[1]);
}

// Runs in whichever thread lets go last, which can be a sender and not the manager's own thread.
ThreadPortManager::WakePipe::~WakePipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
}

// Leaving the registry comes first. A sender looks up its target and queues the event under the
// same mutex, so once this block ends no sender can reach this manager any more.
ThreadPortManager::~ThreadPortManager() {
    {
        std::lock_guard<std::mutex> lock(portManagersMutex());
        auto& list = registry().managers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    // The pipe closes with the last sender that still holds it.
    wakePipe_.reset();
    pipeRead_ = pipeWrite_ = -1;
    // Events still queued are never delivered; the queue frees them.
}

std::unique_ptr<PortEntity> ThreadPortManager::createPort(EventPort* port, char const* name) {
    return std::make_unique<ThreadPort>(this, port, name);
}

// The answer holds only for the moment of the call; the port may turn local before a connect,
// which does its own lookup.
bool ThreadPortManager::canConnectPort(char const* name) {
    PublicPortInfo info;
    return getConnectEnablePort(name, info);
}

int ThreadPortManager::preSelect(fd_set& readSet) {
    // An fd_set has room only for descriptors below FD_SETSIZE, so FD_SET on a larger one would
    // write outside it. With the usual limit of 1024, descriptor 1023 still fits and 1024 is left
    // out.
    if (pipeRead_ < 0 || pipeRead_ >= FD_SETSIZE) return 0;
    FD_SET(pipeRead_, &readSet);
    return pipeRead_;
}

int ThreadPortManager::postSelect(fd_set& readSet) {
    if (pipeRead_ < 0 || pipeRead_ >= FD_SETSIZE) return Fd_Void;
    return FD_ISSET(pipeRead_, &readSet) ? pipeRead_ : Fd_Void;
}

// Takes at most one event, in the order they were queued, and returns EvtResult_NotHandled when
// there is none. The descriptor argument is not used.
EventResult ThreadPortManager::readEvent(int, MemoryHolder& holder) {
    std::unique_ptr<MemoryHolder> next;
    std::unique_ptr<MemoryHolder> dropped; // freed after the lock is let go
    bool taken = false;
    {
        std::lock_guard<std::mutex> lock(eventMutex_);
        if (!queue_.empty()) {
            next = std::move(queue_.front());
            queue_.pop_front();
            // Stored under the lock so that it follows the queue; canReadMultipleEvent reads it
            // without locking.
            queued_.store(static_cast<UINT32>(queue_.size()), std::memory_order_release);
            // The holder's present storage is nobody else's: rather than free it when
            // the holder takes over the event's, keep it for a later send's copy.
            if (holder.getShareCount() == 1 && holder.getCapacity() <= SpareCapacityLimit) {
                // A three-way swap: previous holds on to the old storage, the holder takes the
                // event's, and next ends up with the old one. When previous goes out of scope,
                // next is its sole owner and can be kept as a spare.
                MemoryHolder previous(holder);
                holder = *next; // takes over the queued storage
                *next = previous;
                taken = true;
                if (spare_.size() >= SpareLimit) {
                    // The front is the oldest spare. It is moved out here so that freeing its
                    // memory does not lengthen the time the lock is held.
                    dropped = std::move(spare_.front());
                    spare_.erase(spare_.begin());
                }
                spare_.push_back(std::move(next));
            }
        }
        // Queue empty (now or after taking the last event): drain the wake-up bytes,
        // so the next select waits instead of waking for events already taken.
        // Senders write theirs after queueing, outside this lock, so no wake-up is
        // lost: at worst one comes late and wakes a select that finds nothing.
        if (queue_.empty() && pipeRead_ >= 0) {
            // One read is enough. With 300 bytes pending, 256 go now and the other 44 wake select
            // once more, when the empty queue leads back here.
            char buf[256];
            ssize_t n = read(pipeRead_, buf, sizeof buf);
            if (n == 0) {
                UDEBUG_LOCATION();
                UDebug::dumpError("!!! ThreadPortManager::readEvent:: can't read a data to exit select.\n");
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                // EAGAIN is the normal case of an empty pipe, for example when the last event
                // taken was a delayed one.
                UDEBUG_LOCATION();
                UDebug::dumpError("!!! ThreadPortManager::readEvent:: can't read a data to exit select / error = %s.\n",
                                  std::strerror(errno));
            }
        }
    }
    // Reached when the queue was empty, or when the holder's old storage was shared or too large
    // to keep. In the second case that storage is simply let go.
    if (!taken) {
        if (!next) return EvtResult_NotHandled;
        holder = *next; // takes over the queued storage
    }
    holder.rewind();
    return EvtResult_Done;
}

// Gives the queue its own deep copy, so the sender may change or free its holder at once. Storage
// comes from the sending manager's spares, which its own readEvent fills; a null payload gives an
// event of the header alone.
std::unique_ptr<MemoryHolder> ThreadPortManager::copyForQueue(MemoryHolder const* payload) {
    UINT32 const size = payload ? payload->getSizeIncludeHeader() : EventHeaderSize;
    std::unique_ptr<MemoryHolder> copy;
    {
        std::lock_guard<std::mutex> lock(eventMutex_);
        // Latest first: its bytes are the likeliest still in the cache.
        for (auto it = spare_.end(); it != spare_.begin();) {
            --it;
            // Only an exact fit is reused, so the result has the same capacity as a fresh
            // duplicate: a 128-byte event takes a 128-byte spare but not a 256-byte one.
            if ((*it)->getCapacity() == size && (*it)->getExpandSize() == size) {
                copy = std::move(*it);
                spare_.erase(it);
                break;
            }
        }
    }
    if (!copy) return payload ? payload->duplicate() : std::make_unique<MemoryHolder>(0);
    // Unshared, so clearing keeps the storage; the copy then fills it to its end,
    // as it fills a fresh copy.
    copy->clear();
    if (payload) {
        // The fill offset counts payload bytes only, while the copy below starts at the header and
        // covers both.
        copy->currentOffsetToFill(size - EventHeaderSize);
        std::memcpy(copy->getHeaderPointer(), payload->getHeaderPointer(), size);
        copy->rewind();
    } else {
        copy->setEndian(MemoryEndianDefault);
    }
    return copy;
}

// Moves the spare out, so if a handler causes another synchronous event to be handled before it
// returns, the nested one finds no spare and gets a holder of its own.
std::unique_ptr<MemoryHolder> ThreadPortManager::takeReplyHolder() {
    std::unique_ptr<MemoryHolder> reply = std::move(spareReply_);
    if (!reply) return std::make_unique<MemoryHolder>(EventPayloadSizeDefault);
    reply->clear();
    // The header is zeroed as well, so nothing of the previous reply remains in it.
    std::memset(reply->getHeaderPointer(), 0, EventHeaderSize);
    reply->setEndian(MemoryEndianDefault);
    return reply;
}

void ThreadPortManager::keepReplyHolder(std::unique_ptr<MemoryHolder> reply) {
    // One a handler shared or grew is no longer like a fresh one.
    UINT32 const fresh = EventPayloadSizeDefault + EventHeaderSize;
    if (reply && reply->getShareCount() == 1 && reply->getCapacity() == fresh && reply->getExpandSize() == fresh)
        spareReply_ = std::move(reply);
}

ThreadPort* ThreadPortManager::findReceivePort(SINT32 id) const {
    auto it = receivePorts_.find(id);
    return it == receivePorts_.end() ? nullptr : it->second;
}

bool ThreadPortManager::canReadMultipleEvent() {
    // Once the queue is empty its wake-up bytes are drained already: another read
    // would only find the pipe empty.
    return queued_.load(std::memory_order_acquire) != 0;
}

// Dispatches an event by the entity number in its header. Connect and disconnect take effect at
// once here, without the limits that execEventInSync asks the EventPort about. An event whose
// target has left the receive map gives EvtResult_NotHandled.
EventResult ThreadPortManager::execEvent(MemoryHolder& holder) {
    if (holder.getSizeIncludeHeader() < EventHeaderSize) return EvtResult_NotHandled;
    _event_header_t h = _event_header_t::load(holder.getHeaderPointer());
    UINT8 e = h.getEndian();
    ThreadPort* target = findReceivePort(h.getTo(e));
    if (!target) {
        UDebug::dumpDummy("ThreadPortManager::execEvent:: don't manage the port.\n");
        return EvtResult_NotHandled;
    }
    switch (h.getType(e)) {
    case EventType_Connect: return target->registerPort(h.getFrom(e), nullptr);
    case EventType_Disconnect: return target->unregisterPort(h.getFrom(e));
    default: return target->receive(h.getFrom(e), holder);
    }
}

// Decides on a connect or disconnect request by the port's limit: 0 carries it out now, 1 turns it
// down, 2 puts it off by rewriting the event's type in the holder and returning
// EvtResult_Accepted. Other event types are not handled here.
EventResult ThreadPortManager::execEventInSync(_event_type_t type, MemoryHolder& holder) {
    if (holder.getSizeIncludeHeader() < EventHeaderSize) return EvtResult_NotHandled;
    _event_header_t h = _event_header_t::load(holder.getHeaderPointer());
    UINT8 e = h.getEndian();
    SINT32 client = h.getFrom(e);
    std::string clientName;
    SINT32 clientManager = 0;
    // If the client is gone, the name stays empty and the manager 0. Manager numbers start at 1,
    // so a later send to 0 finds no target.
    describeEntity(client, clientName, clientManager);
    ThreadPort* server = findReceivePort(h.getTo(e));
    switch (type) {
    case EventType_Connect: {
        holder.rewind();
        if (!server) {
            UDebug::dumpDummy("ThreadPortManager::execEventInSync:: don't manage the port.\n");
            return EvtResult_NotHandled;
        }
        // Being in the receive map is not enough, since connected clients are there too; only a
        // public entity may take a connection. The lock is needed because other threads read and
        // change the public list.
        bool isPublic;
        {
            std::lock_guard<std::mutex> lock(portManagersMutex());
            isPublic = std::find(publicPorts_.begin(), publicPorts_.end(), server) != publicPorts_.end();
        }
        auto notFound = [&] {
            UDEBUG_LOCATION();
            UDebug::dumpError("ThreadPortManager::execEventInSync:: can't find a sever port [ %s -> %s ].\n",
                              clientName.c_str(), server->getPortName());
            return EvtResult_NotHandled;
        };
        if (!isPublic) return notFound();
        switch (server->getEventPort()->getConnectionLimitInSync()) {
        case 1: {
            // The client is blocked in connect, so a refusal must be sent as well; the Retry
            // result makes its connect fail. The request counts as done because it has been
            // answered.
            MemoryHolder empty(EventPayloadSizeDefault);
            sendEvent(server->getId(), client, clientManager, EventType_Return, EvtResult_Retry, &empty, nullptr,
                      EvtBehave_Void);
            UDEBUG_LOCATION();
            UDebug::dumpError("ThreadPortManager::execEventInSync:: can't connect [ %s -> %s ].\n",
                              clientName.c_str(), server->getPortName());
            return EvtResult_Done;
        }
        case 2:
            // This both retypes the holder as a ConnectLater and answers the client, which does
            // not wait for the later registration.
            server->registerPort(client, &holder);
            UDebug::dumpDummy("ThreadPortManager::execEventInSync:: connect later [ %s -> %s ].\n",
                              clientName.c_str(), server->getPortName());
            return EvtResult_Accepted;
        case 0: {
            UDebug::dumpDummy("ThreadPortManager::execEventInSync:: connect [ %s -> %s ].\n", clientName.c_str(),
                              server->getPortName());
            EventResult r = server->registerPort(client, nullptr);
            return r == EvtResult_NotHandled ? notFound() : r;
        }
        default: return notFound();
        }
    }
    case EventType_Disconnect:
        if (!server) {
            UDebug::dumpDummy("ThreadPortManager::execEventInSync:: don't manage the port.\n");
            return EvtResult_NotHandled;
        }
        switch (server->getEventPort()->getDisconnectionLimitInSync()) {
        // Nothing is sent back, as a disconnecting client does not wait for an answer. The server
        // keeps its record of the client.
        case 1:
            UDebug::dumpDummy("ThreadPortManager::execEventInSync:: can't disconnect [ %s -> %s ].\n",
                              server->getPortNameFromPortInfo(client), server->getPortName());
            return EvtResult_Done;
        case 2:
            // The sender's number stays in the header, and receive later uses it to find the
            // client to remove.
            setType(holder, EventType_DisconnectLater);
            UDebug::dumpDummy("ThreadPortManager::execEventInSync:: disconnect later [ %s -> %s ].\n",
                              server->getPortNameFromPortInfo(client), server->getPortName());
            return EvtResult_Accepted;
        case 0:
            holder.rewind();
            UDebug::dumpDummy("ThreadPortManager::execEventInSync:: disconnect [ %s -> %s ].\n",
                              server->getPortNameFromPortInfo(client), server->getPortName());
            server->unregisterPort(client);
            return EvtResult_Done;
        default: return EvtResult_NotHandled;
        }
    default: return EvtResult_NotHandled;
    }
}

// Wakes every manager that has delayed events waiting. One byte does for a whole batch: after five
// delayed events the pipe stays readable until readEvent has taken the fifth. The registry lock
// keeps the target alive during the write, and a target that has gone is skipped.
void ThreadPortManager::flush(int) {
    for (auto& [target, count] : delayed_) {
        if (count <= 0) continue;
        count = 0;
        std::lock_guard<std::mutex> lock(portManagersMutex());
        if (ThreadPortManager* m = findManagerLocked(target)) m->writeWakeUp();
    }
}

// Queues one event and, when a reply holder is given, waits for the matching Return.
// EvtResult_Done for an event without a reply means only that it was queued.
EventResult ThreadPortManager::sendEvent(SINT32 source, SINT32 targetPort, SINT32 targetManager, _event_type_t type,
                                         UINT32 event, MemoryHolder const* payload, MemoryHolder* reply,
                                         UINT32 behavior) {
    bool const sync = reply != nullptr;
    // Only asynchronous events may go without a wake-up; a synchronous sender would otherwise wait
    // on a peer that still sleeps.
    bool const delay = type == EventType_Async && (behavior & EvtBehave_CanDelay) == EvtBehave_CanDelay;
    EventPortManager::SendScope sending(*owner_, sync);

    // The copy carries the header; the sender's holder stays as it was.
    std::unique_ptr<MemoryHolder> copy = copyForQueue(payload);
    _event_header_t h;
    h.setEndian(0);
    h.setType(type);
    h.setTo(targetPort);
    h.setFrom(source);
    h.setSize(copy->getSize());
    h.setEvent(event);
    h.setBehavior(behavior);
    h.store(copy->getHeaderPointer());

    UINT32 queued = 0;
    std::shared_ptr<WakePipe> wake;
    {
        // Held from the lookup until the event is queued, because the target's destructor needs
        // this mutex to leave the registry.
        std::lock_guard<std::mutex> lock(portManagersMutex());
        ThreadPortManager* target = findManagerLocked(targetManager);
        if (!target) {
            UDEBUG_LOCATION();
            UDebug::dumpError("ThreadPortManager::sendEvent:: no thread manager %d for port %d.\n",
                              static_cast<int>(targetManager), static_cast<int>(targetPort));
            return EvtResult_NotHandled;
        }
        queued = target->pushEvent(std::move(copy));
        // Taking a share of the pipe keeps its descriptor open until the write below, even if the
        // target is destroyed in between. Otherwise the number could by then belong to some other
        // file.
        if (!delay) wake = target->wakePipe_;
    }
    // Comes after queueing, so a receiver woken by this byte finds the event.
    if (wake) writeWakeUp(wake->write);
    // The event is in the queue already and is not dropped; the sender sleeps for 100000
    // microseconds, a tenth of a second, to let the receiver catch up.
    if (queued > QueueLimit) {
        UDEBUG_LOCATION();
        UDebug::dumpError("ThreadPortManager::sendEvent:: write buffer full / count = %u [ %d -> %d ].\n", queued,
                          static_cast<int>(source), static_cast<int>(targetPort));
        usleep(100000);
    }
    if (delay) {
        ++delayed_[targetManager];
        return EvtResult_Done;
    }
    // The byte just written also covers events delayed earlier for this target, as they sit in the
    // same queue. After three delayed events and one normal one, flush has nothing left to do.
    if (auto it = delayed_.find(targetManager); it != delayed_.end()) it->second = 0;
    return sync ? owner_->waitReturnEvent(*reply) : EvtResult_Done;
}

// Returns the queue length including the new event, which the sender compares with the limit. The
// counter is stored inside the lock so that an older length cannot overwrite a newer one.
UINT32 ThreadPortManager::pushEvent(std::unique_ptr<MemoryHolder> holder) {
    std::lock_guard<std::mutex> lock(eventMutex_);
    queue_.push_back(std::move(holder));
    UINT32 const n = static_cast<UINT32>(queue_.size());
    queued_.store(n, std::memory_order_release);
    return n;
}

UINT32 ThreadPortManager::getQueuedEventsSum() {
    std::lock_guard<std::mutex> lock(eventMutex_);
    return static_cast<UINT32>(queue_.size());
}

SINT32 ThreadPortManager::getDelayedCount(SINT32 targetManager) const {
    auto it = delayed_.find(targetManager);
    return it == delayed_.end() ? 0 : it->second;
}

// Wakes this manager's own select without queueing anything; readEvent then drains the byte and,
// if the queue is empty, returns EvtResult_NotHandled.
void ThreadPortManager::exitSelect() { writeWakeUp(); }

void ThreadPortManager::writeWakeUp() { writeWakeUp(pipeWrite_); }

// Takes a descriptor so that sendEvent can use it after unlocking, with no manager pointer. The
// byte's value has no meaning, only its arrival.
void ThreadPortManager::writeWakeUp(int fd) {
    if (fd < 0) return;
    char const zero = 0;
    ssize_t n = write(fd, &zero, 1);
    if (n == 1) return;
    if (n == 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! ThreadPortManager::exitSelect:: can't write a data to exit select.\n");
    } else if (errno == EAGAIN) {
        // The pipe is full: wake-ups are pending already.
        UDebug::dumpDummy("!!! ThreadPortManager::exitSelect:: can't write a data to exit select / EAGAIN = %s.\n",
                          std::strerror(errno));
    } else {
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! ThreadPortManager::exitSelect:: can't write a data to exit select / error = %s.\n",
                          std::strerror(errno));
    }
}

// Names are compared within this manager only; the same name may be public in another one.
// EvtResult_AlreadyPublic reports that an entry was replaced, yet the new entity is public all the
// same.
EventResult ThreadPortManager::makePublic(ThreadPort* port) {
    EventResult result = EvtResult_Done;
    std::lock_guard<std::mutex> lock(portManagersMutex());
    for (auto it = publicPorts_.begin(); it != publicPorts_.end(); ++it) {
        if (std::strcmp((*it)->getPortName(), port->getPortName()) == 0) {
            // The new entity replaces the older one.
            receivePorts_.erase((*it)->getId());
            publicPorts_.erase(it);
            UDEBUG_LOCATION();
            UDebug::dumpError("ThreadPortManager::already public [ %s ].\n", port->getPortName());
            result = EvtResult_AlreadyPublic;
            break;
        }
    }
    publicPorts_.push_back(port);
    receivePorts_[port->getId()] = port;
    UDebug::dumpDummy("ThreadPortManager::make public [ %s ].\n", port->getPortName());
    return result;
}

EventResult ThreadPortManager::makeLocal(ThreadPort* port) {
    std::lock_guard<std::mutex> lock(portManagersMutex());
    // Searches by pointer, not by name, so an entity that was replaced by a namesake gets
    // EvtResult_NotPublic and leaves its successor in place.
    auto it = std::find(publicPorts_.begin(), publicPorts_.end(), port);
    if (it == publicPorts_.end()) {
        UDEBUG_LOCATION();
        UDebug::dumpError("ThreadPortManager::already local [ %s ].\n", port->getPortName());
        return EvtResult_NotPublic;
    }
    publicPorts_.erase(it);
    receivePorts_.erase(port->getId());
    UDebug::dumpDummy("ThreadPortManager::make local [ %s ].\n", port->getPortName());
    return EvtResult_Done;
}

// Takes no lock itself; getConnectEnablePort calls it with the registry mutex held, and the
// pointer should not be used beyond that.
ThreadPort* ThreadPortManager::getPublicPort(char const* name) {
    if (!name) return nullptr;
    for (ThreadPort* p : publicPorts_)
        if (std::strcmp(p->getPortName(), name) == 0) return p;
    return nullptr;
}

// Searches the managers in creation order, so when two of them publish the same name the older
// manager wins. The details are copied out under the lock, since the entity may be destroyed as
// soon as it is released; info is left alone when nothing is found.
bool ThreadPortManager::getConnectEnablePort(char const* name, PublicPortInfo& info) {
    std::lock_guard<std::mutex> lock(portManagersMutex());
    for (ThreadPortManager* m : registry().managers) {
        if (ThreadPort* p = m->getPublicPort(name)) {
            info.port = p->getId();
            info.name = p->getPortName();
            info.manager = m->id_;
            return true;
        }
    }
    return false;
}

void ThreadPortManager::addReceivePort(ThreadPort* port) { receivePorts_[port->getId()] = port; }

void ThreadPortManager::removeReceivePort(ThreadPort* port) {
    auto it = receivePorts_.find(port->getId());
    // The pointer check keeps an entry that belongs to another entity. Calling this twice does no
    // harm, as happens when a port disconnects and is then destroyed.
    if (it != receivePorts_.end() && it->second == port) receivePorts_.erase(it);
}

UINT32 ThreadPortManager::getPortManagersSum() {
    std::lock_guard<std::mutex> lock(portManagersMutex());
    return static_cast<UINT32>(registry().managers.size());
}

// The caller must hold the registry mutex and keep it while using the result, since a manager can
// be destroyed once it is free.
ThreadPortManager* ThreadPortManager::findManagerLocked(SINT32 id) {
    for (ThreadPortManager* m : registry().managers)
        if (m->id_ == id) return m;
    return nullptr;
}

SINT32 ThreadPortManager::registerEntity(ThreadPort* port) {
    std::lock_guard<std::mutex> lock(portManagersMutex());
    SINT32 id = registry().nextEntity++;
    registry().entities[id] = port;
    return id;
}

// Drops the number first, so describeEntity fails for it from then on. The manager's receive map
// is not touched here; the ThreadPort destructor clears that entry with removeReceivePort.
void ThreadPortManager::unregisterEntity(SINT32 id) {
    std::lock_guard<std::mutex> lock(portManagersMutex());
    auto& list = registry().entities;
    if (auto it = list.find(id); it != list.end()) {
        ThreadPort* port = it->second;
        list.erase(it);
        // An entity that goes while public leaves its manager's list too.
        for (ThreadPortManager* m : registry().managers) {
            auto& pub = m->publicPorts_;
            pub.erase(std::remove(pub.begin(), pub.end(), port), pub.end());
        }
    }
}

// Copies the name and manager number while the lock keeps the entity alive. On failure both
// outputs keep the values the caller gave them, which execEventInSync relies on.
bool ThreadPortManager::describeEntity(SINT32 id, std::string& name, SINT32& manager) {
    std::lock_guard<std::mutex> lock(portManagersMutex());
    auto& list = registry().entities;
    auto it = list.find(id);
    if (it == list.end()) return false;
    name = it->second->getPortName();
    manager = it->second->managerId();
    return true;
}

} // namespace EvtSrv_tollan
