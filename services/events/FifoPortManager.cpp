/*
 * Carries events between processes over named pipes. Each manager reads one FIFO of its own, and
 * peers write to it through links that bear port names, so events for its ports share one stream
 * and are told apart by header or payload. A semaphore, whose key lies in a file beside the FIFO,
 * lets one writer in at a time. Inbound, readEvent assembles an event from the descriptor select
 * reported, and execEvent or execEventInSync hands it to a port. Outbound, sendEvent writes at
 * once or holds the event in delayed_ until a flush, a later direct send or closeFIFO.
 */
#include "services/events/FifoPortManager.h"
#include "services/events/PortSupport.h"

#include "services/events/Convertor.h"
#include "services/events/EventPort.h"
#include "services/events/EventPortManager.h"
#include "services/events/MemoryHolder.h"
#include "services/events/UDebug.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

namespace EvtSrv_tollan {

// Shared by the managers of this process, so that two of them with the same pid still get
// different file names.
std::atomic<SINT32> FifoPortManager::unique_id_counter{0};

namespace {

// Holds a peer FIFO's semaphore for one write; gives back only what it took.
class FifoSemaphoreHold {
public:
    // For SemId_Void both semaphore_p and semaphore_v succeed without doing anything, so a peer
    // that has no semaphore needs no special case in the callers.
    FifoSemaphoreHold(FifoPortManager& manager, SINT32 id)
        : manager_(manager), id_(id), held_(manager.semaphore_p(id)) {}
    ~FifoSemaphoreHold() {
        if (held_) manager_.semaphore_v(id_);
    }
    FifoSemaphoreHold(FifoSemaphoreHold const&) = delete;
    FifoSemaphoreHold& operator=(FifoSemaphoreHold const&) = delete;

private:
    FifoPortManager& manager_;
    SINT32 id_;
    bool held_;
};

// Blocks SIGPIPE on this thread while it writes to a FIFO, so a reader that went
// away shows as EPIPE; a SIGPIPE the write raised is taken back before the mask
// is restored. No process-wide disposition changes.
class SigpipeBlock {
public:
    // The mask belongs to the calling thread, so construction, the write and destruction must
    // happen on the same thread.
    SigpipeBlock() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
        // Only a SIGPIPE that was blocked already can be pending here: an unblocked
        // one would have been delivered. So the pending set is asked only then.
        wasBlocked_ = sigismember(&old_, SIGPIPE) == 1;
        if (wasBlocked_) {
            sigset_t pending;
            sigpending(&pending);
            wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        }
    }
    SigpipeBlock(SigpipeBlock const&) = delete;
    SigpipeBlock& operator=(SigpipeBlock const&) = delete;
    // writeData calls this on EPIPE; without it the destructor leaves pending signals alone.
    void brokenPipe() { raised_ = true; }
    ~SigpipeBlock() {
        // A SIGPIPE that was pending before the write belongs to the caller and stays. Standard
        // signals do not queue, so in that case the write added no second one to take back.
        if (raised_ && !wasPending_) {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGPIPE);
            // A zero time-out makes sigtimedwait poll: it takes a pending signal or fails at once,
            // and only an interruption repeats it.
            timespec zero{0, 0};
            while (sigtimedwait(&set, nullptr, &zero) < 0 && errno == EINTR) {}
        }
        // If SIGPIPE was blocked on entry, the mask never changed and there is nothing to restore.
        if (!wasBlocked_) pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

private:
    sigset_t old_;
    bool wasBlocked_ = false;
    bool wasPending_ = false;
    bool raised_ = false;
};

} // namespace

// Has the signature that EventPortManager::TransportRow expects of its create member.
std::unique_ptr<PortEntityManager> createFifoPortManager(EventPortManager& owner) {
    return std::make_unique<FifoPortManager>(&owner);
}

// Events are appended as plain bytes, header and payload back to back, and the latest descriptor
// becomes the one for the whole buffer.
void FifoPortManager::EventBuffer::push(int fd, void const* bytes, size_t n) {
    descriptor = fd;
    auto const* p = static_cast<UINT8 const*>(bytes);
    data.insert(data.end(), p, p + n);
}

// A failed initFifo does not throw. If the folder could not be prepared, fifoPath_ stays empty and
// makeLink refuses every name.
FifoPortManager::FifoPortManager(EventPortManager* owner, std::string folder)
    : owner_(owner), folder_(folder.empty() ? FifoFolder::defaultPath() : std::move(folder)) {
    initFifo();
}

FifoPortManager::~FifoPortManager() { cleanupFifo(); }

// Builds the key file, the FIFO, the semaphore and the two FIFO ends in that order. A false return
// can leave some of them in place; cleanupFifo removes what is there.
bool FifoPortManager::initFifo() {
    SINT32 const pid = static_cast<SINT32>(getpid());
    SINT32 const number = unique_id_counter.fetch_add(1);
    if (!folder_.prepare()) return false;
    fifoPath_ = folder_.managerFifo(pid, number);
    keyPath_ = folder_.managerKey(pid, number);

    // Key file: ours alone, never through a link.
    int keyFd = open(keyPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (keyFd < 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Fifo:dummy) key file (%s) failed %s\n", keyPath_.c_str(), std::strerror(errno));
        return false;
    }
    // The mode given to open applies only to a new file and is cut by the umask; this sets it
    // exactly, also on a file left by an earlier process with the same pid.
    fchmod(keyFd, 0600);

    struct stat st {};
    bool reuse = false;
    if (lstat(fifoPath_.c_str(), &st) == 0) {
        // A FIFO of ours left under the same pid and number is used again. A regular file of ours
        // is removed and replaced, and anything else ends the set-up.
        reuse = S_ISFIFO(st.st_mode) && st.st_uid == geteuid();
        if (!reuse && !folder_.removeOwnFile(fifoPath_)) {
            close(keyFd);
            return false;
        }
    }
    if (!reuse) {
        if (mkfifo(fifoPath_.c_str(), 0600) != 0) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Fifo:dummy) make FIFO (%s) failed %s\n", fifoPath_.c_str(), std::strerror(errno));
            close(keyFd);
            return false;
        }
    }
    chmod(fifoPath_.c_str(), 0600); // exact mode whatever the umask

    // Searches for an unused key, starting at pid + KeyBase + 1. IPC_EXCL makes semget fail on a
    // key in use, so the loop never adopts a semaphore somebody else created. If no key is free,
    // the key file stays empty.
    for (SINT32 key = pid + KeyBase + 1; key <= pid + KeyLast; ++key) {
        int id = semget(static_cast<key_t>(key), 1, IPC_CREAT | IPC_EXCL | 0600);
        if (id < 0) continue;
        semKey_ = key;
        semId_ = id;
        // The count 1 means free: the first semaphore_p takes it to 0, and the next writer blocks
        // until semaphore_v brings it back to 1.
        if (semctl(id, 0, SETVAL, 1) != 0) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Fifo:%s) semaphore_create failed! key = %d id = %d\n", "dummy", key, id);
        }
        // The key is written as raw bytes in host order; getSemaphoreID reads back exactly this
        // many.
        if (write(keyFd, &semKey_, sizeof semKey_) != static_cast<ssize_t>(sizeof semKey_)) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Fifo:%s) semaphore key write failed! err = %s\n", "dummy", std::strerror(errno));
        }
        break;
    }
    close(keyFd);

    // The read end must be opened before the write end: with O_NONBLOCK a read open succeeds
    // without a writer, but a write open fails with ENXIO while nobody reads.
    readFd_ = open(fifoPath_.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (readFd_ < 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Fifo:dummy) open FIFO (%s) failed %s\n", fifoPath_.c_str(), std::strerror(errno));
        readFd_ = Fd_Void;
        return false;
    }
    readFd_ = notZero(readFd_);
    // Our own writer keeps the FIFO from ever reading end of file.
    writeFd_ = open(fifoPath_.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    writeFd_ = writeFd_ < 0 ? Fd_Void : notZero(writeFd_);
    return true;
}

// Can run after a set-up that stopped half-way, and more than once: each resource is tested before
// it is released and marked void or cleared afterwards.
void FifoPortManager::cleanupFifo() {
    if (writeFd_ > Fd_Void) close(writeFd_);
    if (readFd_ > Fd_Void) close(readFd_);
    writeFd_ = readFd_ = Fd_Void;
    if (semId_ != SemId_Void) {
        // Removes the semaphore at once for every process; a peer blocked in semop on it gets an
        // error instead of waiting on.
        if (semctl(semId_, 0, IPC_RMID) != 0) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Fifo:%s) semaphore_delete failed! key = %d id = %d\n", "dummy", semKey_, semId_);
        }
        semKey_ = SemKey_Void;
        semId_ = SemId_Void;
    }
    if (!fifoPath_.empty()) folder_.removeOwnFile(fifoPath_);
    if (!keyPath_.empty()) folder_.removeOwnFile(keyPath_);
    fifoPath_.clear();
    keyPath_.clear();
    delayed_.clear(); // held-back events are discarded
}

std::unique_ptr<PortEntity> FifoPortManager::createPort(EventPort* port, char const* name) {
    return std::make_unique<FifoPort>(this, port, name);
}

// Tells only that the name leads to a FIFO of ours in the folder. It does not open it, so a reader
// may still be missing when openFIFO tries.
bool FifoPortManager::canConnectPort(char const* name) {
    if (!FifoFolder::isValidName(name)) return false;
    return folder_.isLinkUsable(folder_.portLink(name), S_IFIFO);
}

int FifoPortManager::preSelect(fd_set& readSet) {
    // FD_SET on a descriptor of FD_SETSIZE or more would write outside the set, so such a
    // descriptor is left out of select; postSelect applies the same limit before FD_ISSET.
    if (readFd_ <= Fd_Void || readFd_ >= FD_SETSIZE) return Fd_Void;
    FD_SET(readFd_, &readSet);
    return readFd_;
}

int FifoPortManager::postSelect(fd_set& readSet) {
    if (readFd_ <= Fd_Void || readFd_ >= FD_SETSIZE) return Fd_Void;
    return FD_ISSET(readFd_, &readSet) ? readFd_ : Fd_Void;
}

// With mayBeEmpty, finding no data is a normal answer, EvtResult_NotHandled. Callers in the middle
// of an event pass false, because the remaining bytes must follow.
EventResult FifoPortManager::readFully(int fd, UINT8* buffer, UINT32 size, bool mayBeEmpty) {
    static constexpr ReadTexts texts{
        "!!! FifoPortManager::readData) pid = %d read fifo terminated = EOF.\n",
        "FifoPortManager::%d) read fifo err = %s\n",
        "FifoPortManager::%d) can't read fifo data size = %u\n",
        "FifoPortManager::%d) the rest of an event did not come (%u of %u bytes).\n",
    };
    // Part of an event in: its writer holds the lock until the rest follows.
    switch (readWhole(fd, buffer, size, mayBeEmpty, partialReadTimeOutMs_,
                      [fd](UINT8* into, UINT32 n) { return read(fd, into, n); }, texts)) {
    case ReadOutcome::Done: return EvtResult_Done;
    case ReadOutcome::Nothing: return EvtResult_NotHandled;
    case ReadOutcome::Failed: break;
    }
    return EvtResult_FifoError;
}

EventResult FifoPortManager::readData(int fd, void* buffer, UINT32 size) {
    return readFully(fd, static_cast<UINT8*>(buffer), size, true);
}

void FifoPortManager::discardPending(int fd) {
    UINT8 sink[4096];
    // The manager's read end is non-blocking, so the loop stops once the pipe is empty instead of
    // waiting for more.
    while (read(fd, sink, sizeof sink) > 0) {}
}

EventResult FifoPortManager::readEvent(int fd, MemoryHolder& holder) {
    // The descriptor is the manager's own non-blocking read end, so the first read
    // also tells whether anything is there: nothing, end of file or an unusable
    // descriptor all mean no event now, and the holder stays untouched.
    UINT8 head[EventHeaderSize];
    ssize_t n;
    do {
        n = read(fd, head, sizeof head);
    } while (n < 0 && errno == EINTR);
    // An error other than EINTR is treated like an empty pipe, including EAGAIN, the usual answer
    // when nothing has been written.
    if (n <= 0) return EvtResult_NotHandled;
    UINT32 const got = static_cast<UINT32>(n);
    EventResult r = EvtResult_Done;
    // A short first read is completed in place: after 10 bytes, the missing EventHeaderSize - 10
    // go to head + 10. Giving up here without an error would make the next read start inside an
    // event.
    if (got < EventHeaderSize && (r = readFully(fd, head + got, EventHeaderSize - got, false)) != EvtResult_Done)
        return r;
    holder.clear(); // never into storage another holder still shares
    // The header goes in before the payload is read, since the payload's length is taken from it.
    std::memcpy(holder.getHeaderPointer(), head, EventHeaderSize);
    holder.setUsed(0);
    holder.rewind();
    r = readAnnouncedPayload(
        holder, [this, fd](UINT8* buffer, UINT32 n) { return readFully(fd, buffer, n, false); },
        [this, fd](UINT32 size) {
            // The stream cannot be trusted past this header: drop what is there.
            UDEBUG_LOCATION();
            UDebug::dumpError("FifoPortManager::readEvent:: refuse an event of %u bytes (at most %u).\n", size,
                              MaxEventSize);
            discardPending(fd);
            return EvtResult_FifoError;
        });
    // Leaves the read position at the start of the payload, where the decoding in the exec methods
    // begins.
    holder.rewind();
    return r;
}

EventResult FifoPortManager::execEvent(MemoryHolder& holder) {
    if (holder.getSizeIncludeHeader() < EventHeaderSize) return EvtResult_NotHandled;
    // h is a copy of the header; its fields are read through e, the byte order the sender recorded
    // in it.
    _event_header_t h = _event_header_t::load(holder.getHeaderPointer());
    UINT8 const e = h.getEndian();
    _event_type_t const type = h.getType(e);
    // A connect request is matched by server name, because the client does not know the server
    // entity's id yet. Later events carry that id in their to field.
    if (type == EventType_Connect) {
        // The holder may have been decoded before, so reading restarts at the client name.
        holder.rewind();
        std::string client, server;
        if (!Convertor::decode(holder, client) || !Convertor::decode(holder, server)) {
            UDEBUG_LOCATION();
            UDebug::dumpError("FifoPortManager::execEvent:: connect request with a bad payload (%u bytes).\n",
                              holder.getSize());
            return EvtResult_NotHandled;
        }
        FifoPort* entity = findPublic(server.c_str());
        if (!entity) {
            UDEBUG_LOCATION();
            UDebug::dumpError("FifoPortManager::execEvent:: can't find a sever port [ %s -> %s ].\n", client.c_str(),
                              server.c_str());
            return EvtResult_NotHandled;
        }
        entity->registerPort(client.c_str(), holder, false);
        return EvtResult_Done;
    }
    // A disconnect reaches unregisterPort through the callback; execForEntity finds the entity by
    // its id.
    return execForEntity(h.getTo(e), type, holder,
                         [](FifoPort& entity, char const* client) { entity.unregisterPort(client); });
}

// Handles connect and disconnect requests according to the limits of the receiving port: 0 acts
// now, 1 consumes the request without acting, 2 accepts it for later. Other event types are
// returned as not handled, for the caller to deal with.
EventResult FifoPortManager::execEventInSync(_event_type_t type, MemoryHolder& holder) {
    if (holder.getSizeIncludeHeader() < EventHeaderSize) return EvtResult_NotHandled;
    _event_header_t h = _event_header_t::load(holder.getHeaderPointer());
    UINT8 const e = h.getEndian();
    if (type == EventType_Connect) {
        holder.rewind();
        std::string client, server;
        if (!Convertor::decode(holder, client) || !Convertor::decode(holder, server)) return EvtResult_NotHandled;
        FifoPort* entity = findPublic(server.c_str());
        auto notFound = [&] {
            UDEBUG_LOCATION();
            UDebug::dumpError("FifoPortManager::execEventInSync:: can't find a sever port [ %s -> %s ].\n",
                              client.c_str(), server.c_str());
            return EvtResult_NotHandled;
        };
        if (!entity) return notFound();
        switch (entity->getEventPort()->getConnectionLimitInSync()) {
        case 1:
            // Consumed without an answer: the client's wait ends by its time-out.
            UDebug::dumpDummy("FifoPortManager::execEventInSync:: can't connect [ %s -> %s ].\n", client.c_str(),
                              server.c_str());
            return EvtResult_Done;
        case 2:
            // The client's FIFO is opened and its record entered already now; the true flag marks
            // the connection as deferred.
            entity->registerPort(client.c_str(), holder, true);
            UDebug::dumpDummy("FifoPortManager::execEventInSync:: connect later [ %s -> %s ].\n", client.c_str(),
                              server.c_str());
            return EvtResult_Accepted;
        case 0:
            entity->registerPort(client.c_str(), holder, false);
            UDebug::dumpDummy("FifoPortManager::execEventInSync:: connect [ %s -> %s ].\n", client.c_str(),
                              server.c_str());
            return EvtResult_Done;
        default: return notFound();
        }
    }
    if (type == EventType_Disconnect) {
        FifoPort* entity = findEntity(h.getTo(e));
        if (!entity) return EvtResult_NotHandled;
        switch (entity->getEventPort()->getDisconnectionLimitInSync()) {
        case 1:
            UDebug::dumpDummy("FifoPortManager::execEventInSync:: can't disconnect [ -> %s ].\n",
                              entity->getPortName());
            return EvtResult_Done;
        case 2:
            // The type is changed in the copy and then stored back into the holder, so that
            // whoever delivers the kept event later sees EventType_DisconnectLater instead of a
            // fresh request.
            h.setType(EventType_DisconnectLater);
            h.store(holder.getHeaderPointer());
            UDebug::dumpDummy("FifoPortManager::execEventInSync:: disconnect later [ -> %s ].\n",
                              entity->getPortName());
            return EvtResult_Accepted;
        case 0: {
            holder.rewind();
            std::string client;
            // The payload of a disconnect begins with the client's name, which is what
            // unregisterPort searches by.
            if (!Convertor::decode(holder, client)) return EvtResult_NotHandled;
            entity->unregisterPort(client.c_str());
            UDebug::dumpDummy("FifoPortManager::execEventInSync:: disconnect [ %s -> %s ].\n", client.c_str(),
                              entity->getPortName());
            return EvtResult_Done;
        }
        default: return EvtResult_NotHandled;
        }
    }
    return EvtResult_NotHandled;
}

EventResult FifoPortManager::writeData(int fd, iovec const* parts, int count) {
    // The guard spans the whole transfer, including the waits for a full pipe between partial
    // writes, since any of the writev calls may meet a closed reader.
    SigpipeBlock guard;
    return writeWhole(
        parts, count, [fd](iovec const* rest, int n) { return writev(fd, rest, n); },
        [this, fd] { return owner_->waitWriteAvailable(fd); },
        [&guard, fd](int error) {
            if (error == EPIPE) {
                // Tells the guard that this write raised a SIGPIPE, which its destructor must take
                // back before unblocking the signal.
                guard.brokenPipe();
                UDEBUG_LOCATION();
                UDebug::dumpError("Fifo write buffer broke : fd = %d\n", fd);
            } else {
                UDEBUG_LOCATION();
                UDebug::dumpError("Fifo write failed : fd = %d err = %s\n", fd, std::strerror(error));
            }
            return EvtResult_FifoError;
        });
}

int FifoPortManager::openFIFO(char const* ownName, char const* peerName) {
    std::string link = FifoFolder::isValidName(peerName) ? folder_.portLink(peerName) : std::string();
    // O_NONBLOCK makes the open fail at once when the peer's manager no longer reads its FIFO,
    // where a blocking open would hang.
    int fd = link.empty() ? -1 : folder_.openThroughLink(link, O_WRONLY | O_NONBLOCK, S_IFIFO);
    if (fd < 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Fifo:%s) open FIFO (%s) failed %s\n", ownName, link.c_str(), std::strerror(errno));
        return Fd_Void;
    }
    return notZero(fd);
}

void FifoPortManager::closeFIFO(char const*, int fd) {
    if (fd <= Fd_Void) return;
    // Held-back events for this descriptor go out before it closes.
    for (auto& [key, buffer] : delayed_)
        if (buffer.descriptor == fd && buffer.size()) flush(key, buffer);
    // Once closed, the number can be given to another file. Voiding it in the buffers makes a
    // later flush drop what is left instead of writing it there.
    for (auto& [key, buffer] : delayed_)
        if (buffer.descriptor == fd) buffer.descriptor = Fd_Void;
    close(fd);
}

SINT32 FifoPortManager::getSemaphoreID(char const* ownName, char const* peerName) {
    SINT32 key = SemKey_Void;
    int fd = FifoFolder::isValidName(peerName)
                 ? folder_.openThroughLink(folder_.keyLink(peerName), O_RDONLY, S_IFREG)
                 : -1;
    if (fd < 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Fifo:%s) open key file (%s) failed %s\n", ownName, peerName ? peerName : "",
                          std::strerror(errno));
    } else {
        // A short read, for example from an empty key file, counts as no key; semaphore_init then
        // returns SemId_Void and writes to this peer go without a lock.
        if (read(fd, &key, sizeof key) != static_cast<ssize_t>(sizeof key)) key = SemKey_Void;
        close(fd);
    }
    return semaphore_init(ownName, key);
}

SINT32 FifoPortManager::semaphore_init(char const* name, SINT32 key) {
    if (key == SemKey_Void) return SemId_Void;
    // Only an existing semaphore of ours: its owner created and set it, and setting
    // it here could release a lock another writer holds.
    int id = semget(static_cast<key_t>(key), 1, 0600);
    semid_ds ds{};
    // The owner is compared too, because a key is only a number and may by now name a semaphore of
    // another user.
    if (id < 0 || semctl(id, 0, IPC_STAT, &ds) != 0 || ds.sem_perm.uid != geteuid()) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Fifo:%s) semaphore_init failed! key = %d id = %d err = %s\n", name, key, id,
                          std::strerror(errno));
        return SemId_Void;
    }
    return id;
}

bool FifoPortManager::semaphore_p(SINT32 id) {
    if (id == SemId_Void) return true;
    // SEM_UNDO lets the kernel give the semaphore back if this process dies while holding it;
    // otherwise the other writers would block for good.
    sembuf op{0, -1, SEM_UNDO};
    while (semop(id, &op, 1) != 0) {
        if (errno == EINTR) continue;
        UDEBUG_LOCATION();
        UDebug::dumpError("FifoPortManager::%d) semaphore_p failed! id = %d err = %s\n", static_cast<int>(getpid()),
                          id, std::strerror(errno));
        return false;
    }
    return true;
}

bool FifoPortManager::semaphore_v(SINT32 id) {
    if (id == SemId_Void) return true;
    // Uses SEM_UNDO as semaphore_p does, so that the two adjustments cancel out and process exit
    // changes nothing.
    sembuf op{0, 1, SEM_UNDO};
    while (semop(id, &op, 1) != 0) {
        if (errno == EINTR) continue;
        UDEBUG_LOCATION();
        UDebug::dumpError("FifoPortManager::%d) semaphore_v failed! id = %d err = %s\n", static_cast<int>(getpid()),
                          id, std::strerror(errno));
        return false;
    }
    return true;
}

// Publishes a name for an entity and registers the entity. id is set only on success, after the
// links are in place.
bool FifoPortManager::makeLink(FifoPort* entity, char const* name, bool withKeyLink, SINT32& id) {
    if (!FifoFolder::isValidName(name) || fifoPath_.empty()) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Fifo:%s) make symbolic link refused: bad name or no FIFO.\n", name ? name : "");
        return false;
    }
    // The key link goes first: a peer that can open the FIFO by this name must
    // also find its semaphore key, or its writes would go unserialised.
    if (withKeyLink) {
        std::string link = folder_.keyLink(name);
        if (!folder_.replaceLink(link, keyPath_)) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Fifo:%s) make symbolic link (%s) failed!\n", name, link.c_str());
            return false;
        }
    }
    // Entities of one manager that share a name also share the port link, as it leads to the same
    // FIFO, so only the first one makes it.
    if (!isExisting(name)) {
        std::string link = folder_.portLink(name);
        if (!folder_.replaceLink(link, fifoPath_)) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Fifo:%s) make symbolic link (%s) failed!\n", name, link.c_str());
            // Takes the new key link back, unless a public entity of this manager still needs it
            // or it no longer leads to our key file.
            if (withKeyLink && !findPublic(name)) {
                std::string key = folder_.keyLink(name);
                if (linkPointsTo(key, keyPath_)) folder_.removeLink(key);
            }
            return false;
        }
    }
    id = enterEntity(entity);
    return true;
}

// Compares the stored text of the link with the path and does not follow it, so the answer is the
// same whether or not the target exists.
bool FifoPortManager::linkPointsTo(std::string const& link, std::string const& target) const {
    char buf[4096];
    ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return false;
    buf[n] = '\0';
    return target == buf;
}

void FifoPortManager::destroyLink(char const* name, SINT32 id, bool withKeyLink) {
    // The entity leaves first, so that isExisting and findPublic below tell only whether others
    // still use the name.
    leaveEntity(id);
    // A link another process has taken over since is not ours to remove.
    if (!isExisting(name)) {
        std::string link = folder_.portLink(name);
        if (linkPointsTo(link, fifoPath_)) folder_.removeLink(link);
    }
    // The key link stays while another public entity of this manager bears the name.
    if (withKeyLink && !findPublic(name)) {
        std::string link = folder_.keyLink(name);
        if (linkPointsTo(link, keyPath_)) folder_.removeLink(link);
    }
}

// Peers that share a semaphore share a FIFO, so one buffer keeps their events in order. Without a
// semaphore, descriptor 7 gives the key -9; such keys are negative, which is how flush tells them
// from semaphore ids.
SINT32 FifoPortManager::bufferKey(_port_info_t const& peer) {
    // Peers without a semaphore are told apart by their descriptor.
    return peer.semaphore != SemId_Void ? peer.semaphore : -2 - peer.descriptor;
}

// Sends one event to a peer and, when reply is given, waits for its answer. Delayed events return
// EvtResult_Done as soon as they are buffered, so a write error on them does not show here.
EventResult FifoPortManager::sendEvent(char const*, _port_info_t const& peer, _event_type_t type, UINT32 event,
                                       MemoryHolder const* payload, MemoryHolder* reply, UINT32 behavior) {
    if (peer.descriptor <= Fd_Void) return EvtResult_NotHandled;
    UINT32 const size = payload ? payload->getSize() : 0;
    _event_header_t h = eventHeader(0, type, peer.to, peer.from, size, event, behavior);

    SINT32 const key = bufferKey(peer);
    // Only asynchronous events can be held back, as a synchronous sender needs its request written
    // before it waits. The comparison demands every bit of the mask, not just one of them.
    if (type == EventType_Async && (behavior & EvtBehave_CanDelay) == EvtBehave_CanDelay) {
        EventBuffer& buffer = delayed_[key];
        buffer.push(peer.descriptor, &h, EventHeaderSize);
        if (size) buffer.push(peer.descriptor, payload->getPointer(), size);
        return EvtResult_Done;
    }
    // Held-back events to the same FIFO keep their place before this one.
    if (auto it = delayed_.find(key); it != delayed_.end()) flush(key, it->second);

    bool const sync = reply != nullptr;
    EventPortManager::SendScope sending(*owner_, sync);
    // Header and payload go out in one gathered write; without a payload the second part has
    // length 0.
    iovec parts[2] = {{&h, EventHeaderSize}, {size ? payload->getPointer() : nullptr, size}};
    EventResult r = EvtResult_Done;
    {
        // The inner block ends the hold before the wait for the reply. Kept any longer, it would
        // shut out all other writers to that FIFO until the answer came.
        FifoSemaphoreHold hold(*this, peer.semaphore);
        r = writeData(peer.descriptor, parts, 2);
    }
    if (r == EvtResult_Done && sync) r = owner_->waitReturnEvent(*reply);
    return r;
}

EventResult FifoPortManager::flush(SINT32 key, EventBuffer& buffer) {
    if (buffer.data.empty()) return EvtResult_Done;
    // closeFIFO voided the descriptor, so there is nowhere left to send these bytes.
    if (buffer.descriptor <= Fd_Void) {
        buffer.data.clear();
        return EvtResult_NotHandled;
    }
    // Undoes bufferKey: a key from 0 up is the semaphore id itself, a negative one means the peer
    // has none.
    SINT32 const sem = key >= 0 ? key : SemId_Void;
    EventPortManager::SendScope sending(*owner_, false);
    FifoSemaphoreHold hold(*this, sem);
    // Taken out first: a wait inside the write may send again.
    std::vector<UINT8> block;
    // The buffer is empty from here on, even if the write fails; the events are not queued again.
    block.swap(buffer.data);
    iovec part{block.data(), block.size()};
    return writeData(buffer.descriptor, &part, 1);
}

// Flushes the buffers of all peers; the argument makes no difference here.
void FifoPortManager::flush(int) {
    for (auto& [key, buffer] : delayed_) flush(key, buffer);
}

// Counts the headers as well: a held event without payload adds EventHeaderSize bytes.
size_t FifoPortManager::getDelayedBytes() const {
    size_t n = 0;
    for (auto const& [key, buffer] : delayed_) n += buffer.size();
    return n;
}

} // namespace EvtSrv_tollan
