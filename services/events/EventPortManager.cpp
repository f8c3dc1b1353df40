/*
 * Owns the transports, the registry of ports and the event loop that joins them. The constructor
 * reads the settings, builds the base for unique names, opens a wake-up pipe and creates the
 * transports; ports then register, and the entities created for them are owned by their registry
 * records. receiveEvent selects over the descriptors of the transports, reads each event into a
 * holder and lets its transport execute it. Two stacks hold what can't run at once: events read
 * while a thread waits for a reply or for write space, and events that met a held port. The first
 * is emptied by the receive loop, the second by resume once no port is held.
 */
#include "services/events/EventPortManager.h"

#include "services/events/EventPort.h"
#include "services/events/PortEntity.h"
#include "services/events/PortEntityManager.h"
#include "services/events/PortFinder.h"
#include "services/events/UDebug.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace EvtSrv_tollan {

namespace {

using Clock = std::chrono::steady_clock;

// Decimal text as the settings read it: leading blanks and a sign allowed, digits up
// to the first other character; text that is no number gives 0; clamped to 32 bits.
SINT32 decimalSetting(char const* text) {
    errno = 0;
    char* end = nullptr;
    // strtoll stops at the first character that is no digit and saturates on overflow, so the
    // clamp below also covers text too long for 64 bits: "12ms" gives 12, "99999999999" gives
    // INT32_MAX.
    long long v = std::strtoll(text, &end, 10);
    if (end == text) return 0;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<SINT32>(v);
}

// An unset variable leaves the value as it was, so the member's default stands. A variable that is
// set but holds no number makes it 0.
void readSetting(char const* name, SINT32& value) {
    if (char const* text = std::getenv(name)) value = decimalSetting(text);
}

// Uses the GNU form of strerror_r, which returns the text and may leave the buffer untouched.
// Print the returned pointer, not the buffer.
char const* errorText(int error, char* buffer, size_t size) { return strerror_r(error, buffer, size); }

// Turns a deadline into the relative timeout that select takes. A deadline already passed gives
// zero, since select rejects a negative time; 2500000 microseconds left give 2 seconds and 500000
// microseconds.
timeval remainingUntil(Clock::time_point deadline) {
    auto left = deadline - Clock::now();
    if (left < Clock::duration::zero()) left = Clock::duration::zero();
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(us / 1000000);
    tv.tv_usec = static_cast<suseconds_t>(us % 1000000);
    return tv;
}

// FD_SET and FD_ISSET on a descriptor outside 0 to FD_SETSIZE - 1 would touch memory beyond the
// fd_set, so descriptors handled here are checked first.
bool selectable(int fd) { return fd >= 0 && fd < FD_SETSIZE; }

} // namespace

// ---- life -----------------------------------------------------------------

EventPortManager::EventPortManager() : EventPortManager(Options{}) {}

EventPortManager::EventPortManager(Options options)
    : receiveHolder_(EventPayloadSizeDefault), options_(std::move(options)) {
    // No signal disposition is touched: a pending select is woken through the pipe.
    readSettings();
    // Names and pipe are set up before the transports, because each create function receives this
    // manager and may use it straight away.
    makeUniqueNameBase();
    openWakeUpPipe();
    // Rows given in the options replace the built-in table entirely; the two are not merged.
    if (options_.transports) {
        createTransports(options_.transports, options_.transportsCount);
    } else {
        auto rows = builtInTransports();
        createTransports(rows.data(), static_cast<UINT32>(rows.size()));
    }
}

// Ports go first and transports last, since finishing a port still works through entities that the
// transports created.
EventPortManager::~EventPortManager() {
    drainStacks();
    // Each port disconnects, withdraws its names and leaves the registry.
    while (!ports_.empty()) {
        EventPort* port = ports_.front().port;
        port->finish();
        // A port that is still at the front after finish is dropped here, so the loop ends in any
        // case. Dropping the record also deletes the entities it owns.
        if (!ports_.empty() && ports_.front().port == port) ports_.pop_front();
    }
    // Finishing may have stacked events for held ports.
    drainStacks();
    for (auto& info : transports_) info.manager.reset();
    transports_.clear();
    inventedNames_.clear();
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
}

// Throws away events that were never delivered, with one report for each.
void EventPortManager::drainStacks() {
    for (; !waitReturnStack_.empty(); waitReturnStack_.pop_front())
        UDebug::dumpError("!!! EventPortManager:~EventPortManager) pid = %d left a wait return stack event.",
                          static_cast<int>(getpid()));
    for (; !suspendStack_.empty(); suspendStack_.pop_front())
        UDebug::dumpError("!!! EventPortManager:~EventPortManager) pid = %d left a suspend stack event.",
                          static_cast<int>(getpid()));
}

void EventPortManager::readSettings() {
    readSetting("EVTSRV_CONNECT_RETRY_TIMES", connectRetryTimes_);
    readSetting("EVTSRV_CONNECT_RETRY_SLEEP_TIME", connectRetrySleepTime_);
    readSetting("EVTSRV_SEND_SYNC_RETRY_TIMES", sendSyncRetryTimes_);
    readSetting("EVTSRV_SYNC_TIME_OUT_TIME", syncTimeOutTime_);
}

// Builds the prefix of invented client names from host and process id. Host "alpha" and process 42
// give "alpha-42-", and with the counter at 7 the client name becomes "alpha-42-7". If the host is
// not known, the prefix is just "42-".
void EventPortManager::makeUniqueNameBase() {
    std::string host;
    bool known = false;
    if (options_.hostName) {
        known = options_.hostName(host);
    } else {
        char buffer[32] = {};
        if (gethostname(buffer, sizeof buffer) == 0) {
            // gethostname need not terminate a name that it had to cut, so the last byte is forced
            // to zero.
            buffer[sizeof buffer - 1] = 0;
            host = buffer;
            known = true;
        }
    }
    uniqueName_.clear();
    if (known) {
        if (host.size() > 31) host.resize(31);
        uniqueName_ = host + "-";
    }
    uniqueName_ += std::to_string(getpid()) + "-";
}

// Both ends are non-blocking: finishSelect can read until the pipe is empty and exitSelect can
// meet a full pipe without either hanging. If the pipe can't be made, the manager runs on without
// wake-ups, as users of the descriptors skip negative ones.
void EventPortManager::openWakeUpPipe() {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        char text[128];
        UDebug::dumpError("!!! EventPortManager:EventPortManager) pid = %d pipe error = %s.\n",
                          static_cast<int>(getpid()), errorText(errno, text, sizeof text));
        return;
    }
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
}

void EventPortManager::createTransports(TransportRow const* rows, UINT32 count) {
    for (UINT32 i = 0; i < count; ++i) {
        // Only the presence of the variable counts, not its value: setting it to 0 also leaves the
        // transport out.
        if (rows[i].stopVariable && std::getenv(rows[i].stopVariable)) continue;
        if (!rows[i].create) continue;
        if (auto transport = rows[i].create(*this)) transports_.push_back({std::move(transport)});
    }
}

// The transport joins at the end of the list. Order matters, because createClientPortEntity takes
// the first transport that can reach a server.
void EventPortManager::addPortEntityManager(std::unique_ptr<PortEntityManager> transport) {
    if (transport) transports_.push_back({std::move(transport)});
}

PortEntityManager* EventPortManager::getPortEntityManager(UINT32 index) const {
    return index < transports_.size() ? transports_[index].manager.get() : nullptr;
}

// ---- registry -------------------------------------------------------------

EventPortManager::_EventPortInfo* EventPortManager::findPortInfo(EventPort* port) {
    for (auto& info : ports_)
        if (info.port == port) return &info;
    return nullptr;
}

// A port needs a record here before entities can be created for it; both create methods give null
// for a port that isn't registered.
void EventPortManager::addPort(EventPort* port, char const* name) {
    if (!port) return;
    // Registering again renames the record: one record per port, so a port that
    // leaves cannot still be found under an older name.
    if (_EventPortInfo* info = findPortInfo(port)) {
        info->name = name ? name : "";
        return;
    }
    _EventPortInfo info;
    info.port = port;
    info.name = name ? name : "";
    ports_.push_back(std::move(info));
}

void EventPortManager::removePort(EventPort* port) {
    auto it = std::find_if(ports_.begin(), ports_.end(), [port](_EventPortInfo const& i) { return i.port == port; });
    if (it == ports_.end()) return;
    // Entities the port still has are deleted after the record is gone.
    auto entities = std::move(it->entities);
    ports_.erase(it);
    entities.clear();
}

// Names need not be unique in the registry; the port registered first under a name is the one
// found.
EventPort* EventPortManager::getServerOrClientPort(char const* name) {
    if (!name) return nullptr;
    for (auto& info : ports_)
        if (info.name == name) return info.port;
    return nullptr;
}

// Takes ownership of the entity, but only if the port has a record. Otherwise the entity stays
// with the caller. The record's name becomes that of the latest entity, whether it serves or
// connects.
void EventPortManager::registerPortInfo(EventPort* port, PortEntity* entity, char const* name) {
    _EventPortInfo* info = findPortInfo(port);
    if (!info || !entity) return;
    info->entities.emplace_back(entity);
    info->name = name ? name : "";
}

// ---- entities -------------------------------------------------------------

PortEntity* EventPortManager::createServerPortEntity(UINT32 index, EventPort* port, char const* name) {
    if (index >= transports_.size() || !findPortInfo(port)) return nullptr;
    std::unique_ptr<PortEntity> entity = transports_[index].manager->createPort(port, name);
    if (!entity) return nullptr;
    // Ownership is let go here and taken up again by registerPortInfo. The check for a record at
    // the top is what keeps the entity from being lost in between.
    PortEntity* raw = entity.release();
    registerPortInfo(port, raw, name);
    return raw;
}

// Tries the transports in list order and uses the first that says it can connect to the server.
// Null means that no entity was created and nothing was added to the record.
PortEntity* EventPortManager::createClientPortEntity(EventPort* port, char const* serverName,
                                                     char const* clientName) {
    if (!clientName) {
        // The text is stored in the manager, so the pointer taken from it does not refer to a
        // temporary. A name is used up even when no transport can connect.
        inventedNames_.push_back(uniqueName_ + std::to_string(uniqueNameCounter_++));
        clientName = inventedNames_.back().c_str();
    }
    if (findPortInfo(port) && serverName) {
        for (UINT32 i = 0; i < transports_.size(); ++i) {
            PortEntityManager* transport = transports_[i].manager.get();
            if (!transport->canConnectPort(serverName)) continue;
            std::unique_ptr<PortEntity> entity = transport->createPort(port, clientName);
            // A transport that can reach the server but fails to create the entity ends the
            // search; later transports are not tried.
            if (!entity) break;
            PortEntity* raw = entity.release();
            registerPortInfo(port, raw, clientName);
            return raw;
        }
    }
    UDebug::dumpDummy("EventPortManager::createClientPortEntity) can't connect to the port = %s.\n",
                      serverName ? serverName : "");
    return nullptr;
}

// Deletes the entity whether or not the port's record lists it, so the caller must not use or
// delete the pointer afterwards. Null is ignored.
void EventPortManager::destroyPortEntity(EventPort* port, PortEntity* entity) {
    if (!entity) return;
    std::unique_ptr<PortEntity> owned;
    if (_EventPortInfo* info = findPortInfo(port)) {
        auto it = std::find_if(info->entities.begin(), info->entities.end(),
                               [entity](std::unique_ptr<PortEntity> const& e) { return e.get() == entity; });
        if (it != info->entities.end()) {
            // The entity is moved out and its slot erased before it is destroyed, so a destructor
            // that calls back into the manager finds no half-removed entry.
            owned = std::move(*it);
            info->entities.erase(it);
        }
    }
    if (!owned) owned.reset(entity);
    // The entity's destructor runs after the record is consistent again.
    owned.reset();
}

void EventPortManager::destroyServerPortEntity(EventPort* port, PortEntity* entity) {
    destroyPortEntity(port, entity);
}

void EventPortManager::destroyClientPortEntity(EventPort* port, PortEntity* entity) {
    destroyPortEntity(port, entity);
}

// ---- settings -------------------------------------------------------------

void EventPortManager::setUniqueName(char const* name) { uniqueName_ = name ? name : ""; }

void EventPortManager::addUniqueName(char const* name) {
    if (name) uniqueName_ += name;
}

// A sleep function from the options gets the value unchanged, zero and negative included; the
// built-in sleep returns at once for those.
void EventPortManager::sleepMilliseconds(SINT32 milliseconds) {
    if (options_.sleep) {
        options_.sleep(milliseconds);
        return;
    }
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// ---- suspension -----------------------------------------------------------

void EventPortManager::suspend(EventPort* caller) {
    // The count stops at 255 instead of wrapping to 0. The ports are still held below in that
    // case.
    if (suspendCount_ == 0xFF) {
        UDEBUG_LOCATION();
        UDebug::dumpError("EventPortManager::suspend) 255 suspensions in force already.\n");
    } else {
        ++suspendCount_;
    }
    for (auto& info : ports_)
        if (info.port != caller && info.port->isEnableSuspend()) info.port->holdReceive();
}

// Releases one level of hold on every port. Stacked events are replayed only when no port is held
// any more, so an inner resume of nested suspensions delivers nothing yet.
void EventPortManager::resume() {
    if (suspendCount_ > 0) --suspendCount_;
    for (auto& info : ports_) info.port->releaseReceive();
    if (!anyPortHeld()) executeSuspendEvent();
}

// The transport is stored with the event, because only the transport that read it can execute it
// later.
void EventPortManager::stackSuspendEvent(MemoryHolder& holder, PortEntityManager* transport) {
    suspendStack_.push_back(std::make_unique<StackEvent>(holder, transport));
}

void EventPortManager::stackWaitReturnEvent(MemoryHolder& holder, PortEntityManager* transport) {
    waitReturnStack_.push_back(std::make_unique<StackEvent>(holder, transport));
}

EventResult EventPortManager::executeSuspendEvent() {
    // A resume inside a replayed handler leaves the delivery to the pass under way,
    // so the order of the stack is kept.
    if (executingSuspend_) return EvtResult_Done;
    executingSuspend_ = true;
    for (;;) {
        // Events that meet a held port again are kept, in order, for the next release.
        std::deque<std::unique_ptr<StackEvent>> kept;
        // Counts the events that got through in this pass. A further pass is worthwhile only if
        // this is above zero; otherwise the same kept events would go round forever.
        UINT32 delivered = 0;
        while (!suspendStack_.empty()) {
            std::unique_ptr<StackEvent> event = std::move(suspendStack_.front());
            suspendStack_.pop_front();
            if (event->transport->execEvent(event->holder) == EvtResult_Stacked)
                kept.push_back(std::move(event));
            else
                ++delivered;
        }
        // The inner loop has emptied the stack, including events that handlers added meanwhile, so
        // nothing is overwritten. With A, B and C stacked and only B refused, B alone remains and
        // two were delivered; if no port is held now, B gets another pass.
        suspendStack_ = std::move(kept);
        // A hold that began and ended inside this pass has left kept events behind.
        if (suspendStack_.empty() || delivered == 0 || anyPortHeld()) break;
    }
    executingSuspend_ = false;
    return EvtResult_Done;
}

bool EventPortManager::anyPortHeld() const {
    return std::any_of(ports_.begin(), ports_.end(), [](_EventPortInfo const& i) { return i.port->isHold(); });
}

// Runs the events put aside while a thread waited for a reply or for write space, oldest first.
// Each is taken off the stack before it runs, and a nested call returns at once, so no event runs
// twice and the outer loop keeps the order.
EventResult EventPortManager::executeWaitReturnEvent() {
    if (executingWaitReturn_) return EvtResult_Done;
    executingWaitReturn_ = true;
    while (!waitReturnStack_.empty()) {
        std::unique_ptr<StackEvent> event = std::move(waitReturnStack_.front());
        waitReturnStack_.pop_front();
        // An event whose port is held moves to the suspend stack and waits there for resume.
        if (event->transport->execEvent(event->holder) == EvtResult_Stacked) suspendStack_.push_back(std::move(event));
    }
    executingWaitReturn_ = false;
    return EvtResult_Done;
}

// ---- select support -------------------------------------------------------

int EventPortManager::collectDescriptors(fd_set& readSet) {
    // Each transport adds its descriptors and reports its highest one. If there are none the
    // result is -1, and select is then called with a count of 0 and merely waits.
    FD_ZERO(&readSet);
    int maxFd = -1;
    for (UINT32 i = 0; i < transports_.size(); ++i) maxFd = std::max(maxFd, transports_[i].manager->preSelect(readSet));
    return maxFd;
}

// Call this after collectDescriptors, which clears the set. The flag goes up before select begins;
// a wake-up written in that gap stays in the pipe and makes select return immediately.
void EventPortManager::startSelect(fd_set& readSet, int& maxFd) {
    if (selectable(wakeRead_)) {
        FD_SET(wakeRead_, &readSet);
        maxFd = std::max(maxFd, wakeRead_);
    }
    inSelect_ = true;
}

void EventPortManager::finishSelect(fd_set& readSet, bool any) {
    inSelect_ = false;
    // After a timeout or an error there is nothing to look up in the set, and after an error its
    // contents are not defined.
    if (!any || !selectable(wakeRead_) || !FD_ISSET(wakeRead_, &readSet)) return;
    // A full buffer means more bytes may be waiting, so the loop at the end reads on: 40 pending
    // wake-ups are taken as 16, 16 and 8. Left in the pipe, they would end the next select for no
    // reason.
    UINT8 bytes[16];
    ssize_t n = read(wakeRead_, bytes, sizeof bytes);
    if (n == 0) {
        UDebug::dumpError("!!! EventPortManager:finishSelect) pid = %d ", static_cast<int>(getpid()));
        UDebug::dumpError("can't read select exit data.\n");
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        char text[128];
        UDebug::dumpError("!!! EventPortManager:finishSelect) pid = %d ", static_cast<int>(getpid()));
        UDebug::dumpError("read select exit data error = %s.\n", errorText(errno, text, sizeof text));
    } else {
        // Several wake-ups may be pending; one select pass serves them all.
        while (n == static_cast<ssize_t>(sizeof bytes)) n = read(wakeRead_, bytes, sizeof bytes);
    }
}

// One byte is enough to end a select; its value is not looked at.
void EventPortManager::exitSelect() {
    if (wakeWrite_ < 0) return;
    UINT8 const byte = 0;
    ssize_t n = write(wakeWrite_, &byte, 1);
    if (n == 0) {
        UDebug::dumpError("!!! EventPortManager:exitSelect) pid = %d ", static_cast<int>(getpid()));
        UDebug::dumpError("can't write select exit data.\n");
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        // A full pipe already holds wake-ups, so EAGAIN needs no report.
        char text[128];
        UDebug::dumpError("!!! EventPortManager:exitSelect) pid = %d ", static_cast<int>(getpid()));
        UDebug::dumpError("write select exit data error = %s.\n", errorText(errno, text, sizeof text));
    }
}

void EventPortManager::cancelSelect() {
    if (inSelect_) exitSelect();
}

// A synchronous send will wait for its reply on the same transport descriptors, so a thread
// sitting in select is made to leave it first.
void EventPortManager::preSendEvent(bool synchronous) {
    if (synchronous) cancelSelect();
}

// ---- receiving ------------------------------------------------------------

namespace {

// Releases a held manager lock for one scope and takes it again on every way out.
class ManagerUnlockedScope {
public:
    explicit ManagerUnlockedScope(EventPortManager& manager) : manager_(manager) { manager_.unlock(); }
    ~ManagerUnlockedScope() { manager_.lock(); }
    ManagerUnlockedScope(ManagerUnlockedScope const&) = delete;
    ManagerUnlockedScope& operator=(ManagerUnlockedScope const&) = delete;

private:
    EventPortManager& manager_;
};

} // namespace

// Call with the manager lock held; it is released only around select and is held again on return.
// Zero or a negative time polls. Once the deadline has passed, select still polls without waiting,
// so the loop goes on until nothing is ready.
void EventPortManager::receiveEvent(int milliseconds) {
    Clock::time_point const deadline = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    for (;;) {
        // Deferred events run before the thread blocks, or they would wait for unrelated input to
        // arrive.
        executeWaitReturnEvent();
        timeval tv = remainingUntil(deadline);
        fd_set readSet;
        int maxFd = collectDescriptors(readSet);
        int n = 0;
        {
            // Other threads send while this one sits in select.
            ManagerUnlockedScope unlocked(*this);
            startSelect(readSet, maxFd);
            n = select(maxFd + 1, &readSet, nullptr, nullptr, &tv);
            finishSelect(readSet, n > 0);
        }
        // Covers both the timeout and an error, including interruption by a signal.
        if (n <= 0) return;
        for (UINT32 i = 0; i < transports_.size(); ++i) {
            PortEntityManager* transport = transports_[i].manager.get();
            int const fd = transport->postSelect(readSet);
            if (fd == PortEntityManager::Fd_Void) continue;
            do {
                // A handler run by the previous turn may have waited for a reply and put events
                // aside. They are older than what is read next, so they run first.
                executeWaitReturnEvent();
                receiveHolder_.clear();
                // Leaves only this transport's reading loop; the other transports are still served
                // in this pass.
                if (transport->readEvent(fd, receiveHolder_) != EvtResult_Done) break;
                if (transport->execEvent(receiveHolder_) == EvtResult_Stacked)
                    stackSuspendEvent(receiveHolder_, transport);
            } while (transport->canReadMultipleEvent());
        }
        // In intermittent mode the caller gets control back after one pass, even if that pass was
        // caused only by a wake-up.
        if (receiveIntermittent_) return;
    }
}

// Reads events until a return event arrives and gives back the result carried in its header. The
// reply holder serves as the read buffer for everything on the way, so its contents are the reply
// only when a return event ended the wait.
EventResult EventPortManager::waitReturnEvent(MemoryHolder& reply) {
    // A negative setting waits without limit. With 0, select polls, and the wait times out as soon
    // as nothing is ready.
    bool const limited = syncTimeOutTime_ >= 0;
    // The deadline is fixed once, so signals and unrelated events do not extend the wait.
    Clock::time_point const deadline = Clock::now() + std::chrono::milliseconds(limited ? syncTimeOutTime_ : 0);
    for (;;) {
        timeval tv = remainingUntil(deadline);
        fd_set readSet;
        int maxFd = collectDescriptors(readSet);
        startSelect(readSet, maxFd);
        int const n = select(maxFd + 1, &readSet, nullptr, nullptr, limited ? &tv : nullptr);
        // Saved at once, before a later call can change errno.
        int const error = errno;
        finishSelect(readSet, n > 0);
        if (n == 0) return EvtResult_TimeOut;
        if (n < 0) {
            if (error == EINTR) continue;
            // A select that cannot run would fail again at once: report, do not spin.
            char text[128];
            UDEBUG_LOCATION();
            UDebug::dumpError("EventPortManager::waitReturnEvent) select error = %s.\n",
                              errorText(error, text, sizeof text));
            return EvtResult_NotHandled;
        }
        for (UINT32 i = 0; i < transports_.size(); ++i) {
            PortEntityManager* transport = transports_[i].manager.get();
            int const fd = transport->postSelect(readSet);
            if (fd == PortEntityManager::Fd_Void) continue;
            do {
                reply.clear();
                if (transport->readEvent(fd, reply) != EvtResult_Done) break;
                _event_header_t const header = _event_header_t::load(reply.getHeaderPointer());
                // Type and event must be read with the byte order found in the header, since the
                // sender's may differ from ours.
                UINT8 const endian = header.getEndian();
                _event_type_t const type = header.getType(endian);
                if (type == EventType_Return) {
                    reply.rewind();
                    return header.getEvent(endian);
                }
                // Events that can be answered during the wait are dealt with here. The rest go on
                // the stack for executeWaitReturnEvent, because running their handlers now would
                // nest them inside the send that is waiting.
                if (transport->execEventInSync(type, reply) != EvtResult_Done) stackWaitReturnEvent(reply, transport);
            } while (transport->canReadMultipleEvent());
        }
    }
}

// Waits, without a time limit, until the descriptor can be written. Incoming events are read
// meanwhile, so a peer that is itself stuck sending to us can go on; they are stacked and not
// executed here.
EventResult EventPortManager::waitWriteAvailable(int fd) {
    cancelSelect();
    if (!selectable(fd)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("EventPortManager::waitWriteAvailable) descriptor %d cannot be watched.\n", fd);
        return EvtResult_NotHandled;
    }
    // A failed read does not end the wait. The latest such error is kept and returned once the
    // descriptor is writable, so a result other than done can still mean that writing is possible.
    EventResult result = EvtResult_Done;
    for (;;) {
        fd_set readSet;
        fd_set writeSet;
        int maxFd = collectDescriptors(readSet);
        FD_ZERO(&writeSet);
        FD_SET(fd, &writeSet);
        maxFd = std::max(maxFd, fd);
        startSelect(readSet, maxFd);
        int const n = select(maxFd + 1, &readSet, &writeSet, nullptr, nullptr);
        int const error = errno;
        finishSelect(readSet, n > 0);
        if (n < 0) {
            if (error == EINTR) continue;
            char text[128];
            UDEBUG_LOCATION();
            UDebug::dumpError("EventPortManager::waitWriteAvailable) select error = %s.\n",
                              errorText(error, text, sizeof text));
            return EvtResult_NotHandled;
        }
        // Checked before any reading: once writing is possible, input that is also ready is left
        // for a later select.
        if (FD_ISSET(fd, &writeSet)) {
            UDebug::dumpError("!!! EventPortManager::waitWriteAvailable) pid = %d write ok!\n",
                              static_cast<int>(getpid()));
            return result;
        }
        for (UINT32 i = 0; i < transports_.size(); ++i) {
            PortEntityManager* transport = transports_[i].manager.get();
            int const ready = transport->postSelect(readSet);
            if (ready == PortEntityManager::Fd_Void) continue;
            do {
                // Each event gets a holder of its own, as it is to be stacked while the loop reads
                // on.
                MemoryHolder holder(EventPayloadSizeDefault);
                EventResult r = transport->readEvent(ready, holder);
                if (r != EvtResult_Done) {
                    // 15 only says that nothing more is to be read now.
                    if (r != EvtResult_NotHandled) result = r;
                    break;
                }
                stackWaitReturnEvent(holder, transport);
            } while (transport->canReadMultipleEvent());
        }
    }
}

void EventPortManager::flushSendEvent(int how) {
    for (UINT32 i = 0; i < transports_.size(); ++i) transports_[i].manager->flush(how);
}

// ---- name service ---------------------------------------------------------

void EventPortManager::setPortFinder(PortFinder* finder) {
    // The finder goes to every transport of the kind it serves, not just the first.
    if (!finder) return;
    for (auto& info : transports_)
        if (info.manager->getPortEntityKind() == finder->getFindPortKind()) info.manager->setPortFinder(finder);
}

// Takes the finder out of each transport that uses it. The transports were given a bare pointer,
// so do this before the finder is destroyed.
void EventPortManager::clearPortFinder(PortFinder* finder) {
    for (auto& info : transports_)
        if (info.manager->getPortFinder() == finder) info.manager->setPortFinder(nullptr);
}

// Offers the address to the transports in list order and stops at the first that accepts it; false
// means that none did.
bool EventPortManager::addServerAddress(char const* name, char* address, unsigned short port) {
    for (auto& info : transports_)
        if (info.manager->addAddress(name, address, port)) return true;
    return false;
}

} // namespace EvtSrv_tollan
