/*
 * Carries events between processes over TCP/IPv4. A thread of its own accepts connections from
 * allowed peers, while openSocket makes outgoing ones or reuses what exists; both kinds end up in
 * connections_, the table that connectionsMutex_ guards. The select loop calls preSelect, then
 * postSelect for a ready descriptor; readEvent pulls one event off it, and execEvent or
 * execEventInSync acts on it. Going out, sendEvent either holds an event back in its connection's
 * buffer or writes it after whatever was held before. A connection is named by descriptor plus
 * serial, because the system hands closed descriptor numbers out again. Closing marks a record
 * void, and preSelect erases it later.
 */
#include "services/events/SocketPortManager.h"
#include "services/events/PortSupport.h"

#include "services/events/Convertor.h"
#include "services/events/EventPort.h"
#include "services/events/EventPortManager.h"
#include "services/events/MemoryHolder.h"
#include "services/events/PortFinder.h"
#include "services/events/UDebug.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace EvtSrv_tollan {

namespace {


// Descriptor 0 would read as Fd_Void in the select loops.

bool parseAddress(char const* text, UINT32& address) {
    // Accepts full dotted-decimal IPv4 text, so host names and short forms such as 10.1 fail. The
    // result is in network byte order, ready for sin_addr. On failure the output keeps its old
    // value, which is why callers must test the result or set a fallback.
    in_addr a{};
    if (!text || inet_pton(AF_INET, text, &a) != 1) return false;
    address = a.s_addr;
    return true;
}

bool isLoopback(UINT32 address) { return (ntohl(address) >> 24) == 127; }

// A name may form an environment variable name.
bool isEnvironmentName(char const* name) { return name && *name && !std::strchr(name, '='); }

// An address string of the wire: bounded to the text field's size.
bool decodeAddress(MemoryHolder& h, std::string& address) {
    // The length test keeps room for the terminator, since the text is later held in fields of
    // AddressSize bytes. Passing here means well formed; whether the peer may be used is decided
    // separately by isAnnouncedPeerAllowed.
    if (!Convertor::decode(h, address)) return false;
    UINT32 a = 0;
    return address.size() < SocketPortManager::AddressSize && parseAddress(address.c_str(), a);
}

} // namespace

std::unique_ptr<PortEntityManager> createSocketPortManager(EventPortManager& owner) {
    return std::make_unique<SocketPortManager>(&owner);
}

// The owner is kept as a plain pointer and must outlive this object: the accept thread calls
// exitSelect on it and writeData waits through it. The result of initSocket is not looked at, so
// construction succeeds even when listening could not be set up; there is then no accept thread,
// while openSocket can still connect outwards.
SocketPortManager::SocketPortManager(EventPortManager* owner) : owner_(owner) { initSocket(); }

SocketPortManager::~SocketPortManager() { cleanupSocket(); }

// Supplies the first port that initSocket tries. An unset variable gives DefaultPort silently;
// text without leading digits, zero, a negative number or anything above 65535 gives it with a
// logged error.
UINT16 SocketPortManager::basePortSetting() {
    char const* text = std::getenv("EVTSRV_SOCKET_PORT");
    if (!text) return DefaultPort;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || v <= 0 || v > 65535) {
        UDEBUG_LOCATION();
        UDebug::dumpError("SocketPortManager) EVTSRV_SOCKET_PORT [%s] is no port; %u is used.\n", text, DefaultPort);
        return DefaultPort;
    }
    return static_cast<UINT16>(v);
}

// Runs in a fixed order: settle the listen address, the address to announce, the allow list and
// the port, then bind, listen, create the stop pipe, and start the accept thread last. That thread
// reads listenFd_, stopRead_ and allowed_ without a lock, so these must be final before it starts.
// Each failure path closes the listening descriptor and leaves listenFd_ unset or at -1.
bool SocketPortManager::initSocket() {
    char const* where = std::getenv("EVTSRV_SOCKET_LISTEN_ADDRESS");
    if (!where || !*where) where = "127.0.0.1";
    // parseAddress leaves listenAddress_ alone when it fails, so the loopback fallback has to be
    // stored explicitly below.
    if (!parseAddress(where, listenAddress_)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("SocketPortManager) listen address [%s] is no IPv4 address; 127.0.0.1 is used.\n", where);
        parseAddress("127.0.0.1", listenAddress_);
    }
    if (listenAddress_ == htonl(INADDR_ANY)) {
        // Listening everywhere: announce the host's own address.
        std::snprintf(ownAddress_, sizeof ownAddress_, "127.0.0.1");
        // Zero-filled and passed one byte short, so the name is terminated even if gethostname
        // cuts it off. If either lookup fails, ownAddress_ keeps the loopback text written just
        // before.
        char host[257] = {};
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        if (gethostname(host, sizeof host - 1) == 0 && getaddrinfo(host, nullptr, &hints, &found) == 0 && found) {
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, ownAddress_,
                      sizeof ownAddress_);
            UDebug::dumpDummy("SocketPortManager:initSocket) pid = %d get own address = %s.\n", processId(), ownAddress_);
        } else {
            UDEBUG_LOCATION();
            UDebug::dumpError("!!! SocketPortManager:initSocket) pid = %d can't get host = %s address.\n", processId(),
                              host);
        }
        // getaddrinfo allocates the result list, and it must be released by freeaddrinfo; the
        // pointer stays null when the lookup was never reached.
        if (found) freeaddrinfo(found);
    } else {
        in_addr a{listenAddress_};
        inet_ntop(AF_INET, &a, ownAddress_, sizeof ownAddress_);
    }
    if (char const* allow = std::getenv("EVTSRV_SOCKET_ALLOW")) {
        std::string list = allow;
        size_t start = 0;
        // The comparison includes equality so that the text after the last comma is handled too.
        // On that item end becomes list.size(), start becomes one more, and the loop stops. An
        // empty list makes one pass with an empty item.
        while (start <= list.size()) {
            size_t end = list.find(',', start);
            if (end == std::string::npos) end = list.size();
            std::string item = list.substr(start, end - start);
            // For an item of blanks alone, find_first_not_of gives npos and the whole item is
            // erased. The next line then gets npos again, and npos + 1 wraps to 0, so erasing from
            // there on the empty string is harmless.
            item.erase(0, item.find_first_not_of(" \t"));
            item.erase(item.find_last_not_of(" \t") + 1);
            UINT32 a = 0;
            if (parseAddress(item.c_str(), a))
                allowed_.push_back(a);
            else if (!item.empty()) {
                UDEBUG_LOCATION();
                UDebug::dumpError("SocketPortManager) EVTSRV_SOCKET_ALLOW: [%s] is no IPv4 address.\n", item.c_str());
            }
            start = end + 1;
        }
    }
    ownPort_ = basePortSetting();

    // Bound here, before the constructor returns, so the own port is settled
    // before anything announces it.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! SocketPortManager::acceptConnection) pid = %d socket error = %s.\n", processId(),
                          std::strerror(errno));
        return false;
    }
    // Usable descriptors must be greater than Fd_Void, because the table treats anything else as a
    // closed connection. The same step follows accept4 and the socket call in openSocket.
    fd = notZero(fd);
    int on = 1;
    // Lets a restarted process bind the port again while connections of its previous run are still
    // in TIME_WAIT. A port with an active listener still reports EADDRINUSE.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Walks upwards from the configured port until one is free, so several processes on a host can
    // share one setting. Starting at 7000 with 7000 and 7001 taken, ownPort_ ends as 7002. Any
    // other error, or reaching 65535, gives up. ownPort_ is what greetings and the port finder
    // announce, so it must hold the port really bound.
    for (;;) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(ownPort_);
        sa.sin_addr.s_addr = listenAddress_;
        if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) break;
        if (errno == EADDRINUSE && ownPort_ < 65535) {
            ++ownPort_;
            continue;
        }
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! SocketPortManager::acceptConnection) pid = %d bind error = %s ( address = %s port = %d ).\n",
                          processId(), std::strerror(errno), ownAddress_, ownPort_);
        close(fd);
        return false;
    }
    if (listen(fd, 128) != 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! SocketPortManager::acceptConnection) pid = %d listen error = %s.\n", processId(),
                          std::strerror(errno));
        close(fd);
        return false;
    }
    UDebug::dumpDummy("SocketPortManager::acceptConnection) pid = %d bind success ( address = %s port = %d ).\n", processId(),
                      ownAddress_, ownPort_);
    // The pipe exists to wake the accept thread from its endless poll at shutdown. Non-blocking
    // mode keeps the writing side from ever stalling on it.
    int stop[2];
    if (pipe2(stop, O_CLOEXEC | O_NONBLOCK) != 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! SocketPortManager:initSocket) pid = %d pipe error = %s.\n", processId(), std::strerror(errno));
        close(fd);
        return false;
    }
    stopRead_ = stop[0];
    stopWrite_ = stop[1];
    listenFd_ = fd;
    try {
        // If the thread can't start, the listener is closed here, but the pipe ends stay in their
        // members and are closed by cleanupSocket.
        acceptThread_ = std::thread([this] { acceptConnection(); });
    } catch (...) {
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! SocketPortManager:initSocket) pid = %d pthread create failure.\n", processId());
        close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    return true;
}

// Applied to the address inside a connect request, not to the sender of the request. Without it a
// peer could make this process open a connection to an arbitrary host.
bool SocketPortManager::isAnnouncedPeerAllowed(std::string const& address) const {
    // A request names where to answer: only a peer we would accept ourselves.
    UINT32 a = 0;
    if (!parseAddress(address.c_str(), a) || !isPeerAllowed(a)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("SocketPortManager) refuse a request that names the peer address [%s].\n", address.c_str());
        return false;
    }
    return true;
}

// Takes an address in network byte order, the same form parseAddress stored in allowed_. The list
// holds whole addresses, not networks. No lock is needed although both threads call this, because
// allowed_ is filled before the accept thread starts and not changed afterwards.
bool SocketPortManager::isPeerAllowed(UINT32 address) const {
    if (isLoopback(address)) return true;
    for (UINT32 a : allowed_)
        if (a == address) return true;
    return false;
}

// Body of the accept thread. It waits on the listener and the stop pipe together, checks each new
// peer, adds a record to connections_ and wakes the select loop, which would otherwise not watch
// the new descriptor until something else ended its wait. It never reads from or erases a
// connection; that is left to the other side.
void SocketPortManager::acceptConnection() {
    for (;;) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {stopRead_, POLLIN, 0}};
        int n = poll(p, 2, -1);
        if (n < 0) {
            // A signal may interrupt poll without anything being wrong, so the wait simply starts
            // over.
            if (errno == EINTR) continue;
            UDebug::dumpDummy("SocketPortManager::acceptConnection) pid = %d select error = %s.\n", processId(),
                              std::strerror(errno));
            return;
        }
        // Tested before the listener so that shutdown wins over pending connections. The stop byte
        // is never read, so the pipe stays readable and later polls on it return at once as well.
        if (p[1].revents) return; // shutting down
        if (!(p[0].revents & POLLIN)) {
            if (p[0].revents & (POLLERR | POLLNVAL)) return;
            continue;
        }
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (fd < 0) {
            UDEBUG_LOCATION();
            UDebug::dumpError("!!! SocketPortManager::acceptConnection) pid = %d accept error = %s.\n", processId(),
                              std::strerror(errno));
            if (errno == EMFILE || errno == ENFILE) {
                // Out of descriptors: give the others time instead of spinning.
                pollfd s{stopRead_, POLLIN, 0};
                // Polls the stop pipe instead of sleeping, so a shutdown ends the 10 ms pause
                // early. The next round of the loop then sees the byte and returns.
                poll(&s, 1, 10);
            }
            continue;
        }
        fd = notZero(fd);
        _sockaddr_info_t record;
        inet_ntop(AF_INET, &peer.sin_addr, record.address, sizeof record.address);
        // This is the peer's outgoing port for now. Its greeting later replaces it with the port
        // the peer listens on; see receiveGreeting.
        record.port = ntohs(peer.sin_port);
        if (!isPeerAllowed(peer.sin_addr.s_addr)) {
            UDEBUG_LOCATION();
            UDebug::dumpError("SocketPortManager::acceptConnection) pid = %d refuse a connection from %s.\n", processId(),
                              record.address);
            close(fd);
            continue;
        }
        UDebug::dumpDummy("SocketPortManager::acceptConnection) pid = %d accept success ( address = %s port = %d ).\n",
                          processId(), record.address, record.port);
        setSocketOption(fd);
        record.descriptor = fd;
        // Nobody on this side has opened the connection yet. The count rises when openSocket finds
        // this record and reuses it.
        record.useCount = 0;
        {
            // Both threads append records and draw from nextSerial_, so taking the number and
            // storing the record happen under one lock.
            std::lock_guard<std::mutex> lock(connectionsMutex_);
            record.serial = nextSerial_++;
            connections_.push_back(std::move(record));
        }
        // The select loop restarts with the new descriptor.
        owner_->exitSelect();
    }
}

// The thread is woken and joined first, because it polls and accepts on the descriptors closed
// below. Members still at -1 are skipped, so this also clears up after an initSocket that stopped
// halfway.
void SocketPortManager::cleanupSocket() {
    if (acceptThread_.joinable()) {
        char const byte = 0;
        if (write(stopWrite_, &byte, 1) != 1) {
            UDEBUG_LOCATION();
            UDebug::dumpError("SocketPortManager::cleanupSocket) can't wake the accept thread: %s.\n",
                              std::strerror(errno));
        }
        acceptThread_.join();
    }
    if (listenFd_ >= 0) close(listenFd_);
    if (stopRead_ >= 0) close(stopRead_);
    if (stopWrite_ >= 0) close(stopWrite_);
    listenFd_ = stopRead_ = stopWrite_ = -1;
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    for (auto& c : connections_)
        if (c.descriptor > Fd_Void) close(c.descriptor);
    connections_.clear(); // delayed buffers are discarded
}

void SocketPortManager::setSocketOption(int fd) {
    int on = 1;
    // Events are often small and may have a sender waiting for the answer; Nagle's algorithm could
    // hold such a write back until earlier data is acknowledged. A failure costs speed only and is
    // logged.
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! SocketPortManager::setSocketOption) can't disable the nagle (TCP no delay) algorithm!\n");
    }
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    timeval tv{0, 1};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

std::unique_ptr<PortEntity> SocketPortManager::createPort(EventPort* port, char const* name) {
    return std::make_unique<SocketPort>(this, port, name);
}

// Finds where a named port can be reached. The address variable comes first, then the port finder
// if one is set. A port variable overrides DefaultPort when its value lies in 1 to 65535 and is
// ignored otherwise. On false the address buffer is untouched; on true it holds terminated text,
// so it must have AddressSize bytes.
bool SocketPortManager::getAddress(char const* name, char* address, UINT16& port) {
    port = DefaultPort;
    if (!isEnvironmentName(name)) return false;
    std::string const addressVariable = std::string("EVTSRV_SOCKET_ADDRESS_") + name;
    std::string const portVariable = std::string("EVTSRV_SOCKET_PORT_") + name;
    if (char const* p = std::getenv(portVariable.c_str())) {
        long v = std::strtol(p, nullptr, 10);
        if (v > 0 && v <= 65535) port = static_cast<UINT16>(v);
    }
    if (char const* a = std::getenv(addressVariable.c_str())) {
        UINT32 parsed = 0;
        // A variable that is set but malformed ends the search here; the port finder is not asked
        // in its place.
        if (std::strlen(a) >= AddressSize || !parseAddress(a, parsed)) {
            UDEBUG_LOCATION();
            UDebug::dumpError("SocketPortManager) %s [%s] is no IPv4 address.\n", addressVariable.c_str(), a);
            return false;
        }
        std::snprintf(address, AddressSize, "%s", a);
        return true;
    }
    if (portFinder_) {
        char found[256] = {};
        // The finder gets a copy, so port takes its answer only once the returned address has
        // passed the checks.
        unsigned short p = port;
        if (!portFinder_->getPortInfoOverNetwork(name, found, p)) return false;
        UINT32 parsed = 0;
        // strnlen stops at the end of the buffer even if no terminator was written. Once n is
        // known to be below AddressSize, copying n + 1 bytes brings the terminator along and still
        // fits.
        size_t const n = strnlen(found, sizeof found);
        if (n >= AddressSize || !parseAddress(found, parsed)) return false;
        std::memcpy(address, found, n + 1);
        port = p;
        return true;
    }
    return false;
}

bool SocketPortManager::canConnectPort(char const* name) {
    char address[AddressSize];
    UINT16 port = 0;
    if (!isEnvironmentName(name)) return false;
    // Follows the order of getAddress: a set address variable decides alone, and the port finder
    // is asked only without one.
    if (std::getenv((std::string("EVTSRV_SOCKET_ADDRESS_") + name).c_str())) return getAddress(name, address, port);
    return portFinder_ ? portFinder_->canConnectPort(name) : false;
}

// Stores the pair in this process's own environment, replacing older values, so the next
// getAddress for that name finds it. The address isn't parsed here; getAddress checks it at
// lookup.
bool SocketPortManager::addAddress(char const* name, char* address, unsigned short port) {
    if (!isEnvironmentName(name) || !address) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(port));
    setenv((std::string("EVTSRV_SOCKET_ADDRESS_") + name).c_str(), address, 1);
    setenv((std::string("EVTSRV_SOCKET_PORT_") + name).c_str(), text, 1);
    return true;
}

// Adds the live connections to the set and returns the highest descriptor added, or Fd_Void if
// there was none. Records marked void are erased here and not where they were closed, because code
// further up the call chain may still hold a pointer to one.
int SocketPortManager::preSelect(fd_set& readSet) {
    int highest = Fd_Void;
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (it->descriptor <= Fd_Void) {
            it = connections_.erase(it);
            continue;
        }
        // FD_SET on a descriptor of FD_SETSIZE or more would write outside the set, so such a
        // connection is left out. postSelect makes the same test before FD_ISSET.
        if (it->descriptor < FD_SETSIZE) {
            FD_SET(it->descriptor, &readSet);
            if (it->descriptor > highest) highest = it->descriptor;
        }
        ++it;
    }
    return highest;
}

// Returns one ready descriptor per call, the first in table order, or Fd_Void if none of the
// connections is ready.
int SocketPortManager::postSelect(fd_set& readSet) {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    for (auto const& c : connections_)
        if (c.descriptor > Fd_Void && c.descriptor < FD_SETSIZE && FD_ISSET(c.descriptor, &readSet))
            return c.descriptor;
    return Fd_Void;
}

// The caller must hold connectionsMutex_. A serial of 0 matches whichever record now has the
// descriptor; any other value must match exactly. So a caller that remembers descriptor 9 with
// serial 4 gets null once 9 belongs to a newer connection. Callers keep the pointer after
// unlocking, so the container must not move its elements when the accept thread appends.
SocketPortManager::_sockaddr_info_t* SocketPortManager::findConnectionLocked(int fd, UINT32 serial) {
    for (auto& c : connections_)
        if (c.descriptor == fd && fd > Fd_Void && (serial == 0 || c.serial == serial)) return &c;
    return nullptr;
}

UINT32 SocketPortManager::serialOf(int fd) {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    _sockaddr_info_t* c = findConnectionLocked(fd, 0);
    return c ? c->serial : 0;
}

// For a connection that has failed: it closes at once whatever the use count, and discards
// held-back events. It locks the mutex itself, so it must not be called with the mutex held. A
// second call finds no record and does nothing.
void SocketPortManager::dropConnection(int fd) {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    if (_sockaddr_info_t* c = findConnectionLocked(fd, 0)) {
        close(fd);
        UDebug::dumpDummy("SocketPortManager::closeSocket) pid = %d, peer address = %s port = %d.\n", processId(),
                          c->address, c->port);
        c->descriptor = Fd_Void;
        c->useCount = 0;
        c->delayed.data.clear();
    }
}

// Returns a connected descriptor and adds one use, which closeSocket gives back; on failure it
// returns Fd_Void. Address and port name the peer's listener, so all ports talking to one process
// share a single connection. serial may be null, but a caller that means to close later should
// keep it together with the descriptor.
int SocketPortManager::openSocket(char const* address, UINT16 port, UINT32* serial) {
    {
        std::lock_guard<std::mutex> lock(connectionsMutex_);
        for (auto& c : connections_) {
            // An accepted connection matches as well once its greeting has put the listening port
            // into the record. Answering a peer then runs over the connection the peer opened,
            // with useCount going from 0 to 1.
            if (c.descriptor > Fd_Void && std::strcmp(c.address, address) == 0 && c.port == port) {
                ++c.useCount;
                if (serial) *serial = c.serial;
                return c.descriptor;
            }
        }
    }
    UINT32 parsed = 0;
    if (std::strlen(address) >= AddressSize || !parseAddress(address, parsed)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! SocketPortManager::openSocket) pid = %d [%s] is no IPv4 address.\n", processId(), address);
        return Fd_Void;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! SocketPortManager::openSocket) pid = %d socket error = %s ( address = %s port = %d ).\n",
                          processId(), std::strerror(errno), address, port);
        return Fd_Void;
    }
    fd = notZero(fd);
    setSocketOption(fd);
    // Connecting waits at most this long.
    timeval limit{ConnectTimeOutMs / 1000, (ConnectTimeOutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = parsed;
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! SocketPortManager::openSocket) pid = %d connect error = %s ( address = %s port = %d ).\n",
                          processId(), std::strerror(errno), address, port);
        close(fd); // of no further use
        return Fd_Void;
    }
    // A zero timeout means no limit. Later sends are non-blocking and do their waiting through the
    // owner.
    timeval none{0, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
    UDebug::dumpDummy("SocketPortManager::openSocket) pid = %d connect success ( address = %s port = %d ).\n", processId(),
                      address, port);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    // The socket was not bound by hand, so the system chose this port during connect. With no
    // address translation in between, it is the port the peer saw in accept4, and so the key by
    // which the peer finds its record.
    UINT16 const localPort = ntohs(local.sin_port);
    UDebug::dumpDummy("SocketPortManager::openSocket) pid = %d, peer address = %s port = %d.\n", processId(), ownAddress_,
                      localPort);
    _port_info_t peer;
    peer.descriptor = fd;
    {
        std::lock_guard<std::mutex> lock(connectionsMutex_);
        _sockaddr_info_t record;
        record.descriptor = fd;
        std::snprintf(record.address, sizeof record.address, "%s", address);
        record.port = port;
        record.useCount = 1;
        record.serial = nextSerial_++;
        peer.connection = record.serial;
        connections_.push_back(std::move(record));
    }
    if (serial) *serial = peer.connection;
    // The greeting tells the peer which listener this connection stands for.
    MemoryHolder greeting(EventPayloadSizeDefault);
    Convertor::encode(greeting, std::string(ownAddress_));
    Convertor::encode(greeting, localPort);
    Convertor::encode(greeting, ownPort_);
    // Must come after the record is stored, since sendEvent looks the connection up by descriptor
    // and serial. It must also run without the lock, because sendEvent takes the same
    // non-recursive mutex. Without a reply holder it does not wait for an answer.
    sendEvent(ownAddress_, peer, static_cast<_event_type_t>(0), EvtTyp_Void, &greeting, nullptr, EvtBehave_Void);
    return fd;
}

// Gives back one use and closes the descriptor when none is left. With a count of 2 the first call
// returns early and the second flushes and closes. A stale descriptor and serial pair finds no
// record and changes nothing.
void SocketPortManager::closeSocket(int fd, UINT32 serial) {
    _sockaddr_info_t* c = nullptr;
    {
        std::lock_guard<std::mutex> lock(connectionsMutex_);
        c = findConnectionLocked(fd, serial);
        if (!c) return;
        if (--c->useCount >= 1) return;
        // The caller may have passed 0, which matches any record. The second lookup needs the real
        // number, or it could hit a newer connection that got the same descriptor.
        serial = c->serial;
    }
    // Held-back events still go out. Records are erased only on this thread, but
    // a wait inside the write may erase this one: look it up again afterwards.
    flushConnection(*c);
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    c = findConnectionLocked(fd, serial);
    // The count is tested again because an event handled during the flush may have reused this
    // connection through openSocket; it must then stay open.
    if (c && c->useCount < 1) {
        close(fd);
        UDebug::dumpDummy("SocketPortManager::closeSocket) pid = %d, peer address = %s port = %d.\n", processId(),
                          c->address, c->port);
        c->descriptor = Fd_Void;
    }
}

std::vector<SocketPortManager::ConnectionView> SocketPortManager::getConnections() {
    std::vector<ConnectionView> out;
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    for (auto const& c : connections_)
        if (c.descriptor > Fd_Void) out.push_back({c.descriptor, c.address, c.port, c.useCount, c.delayed.size()});
    return out;
}

// Sends all parts or reports failure. writeWhole is given three steps: a non-blocking send, a wait
// for when the socket buffer is full, and an error report. The wait goes through the owner, and
// other events may be handled during it, so callers must not hold connectionsMutex_ and should not
// rely on a record being unchanged afterwards.
EventResult SocketPortManager::writeData(int fd, iovec const* parts, int count) {
    return writeWhole(
        parts, count,
        [fd](iovec const* rest, int n) {
            msghdr m{};
            m.msg_iov = const_cast<iovec*>(rest);
            m.msg_iovlen = static_cast<size_t>(n);
            // MSG_NOSIGNAL: a broken connection is a failed send, never a SIGPIPE.
            return sendmsg(fd, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
        },
        [this, fd] {
            UDebug::dumpDummy("SocketPortManager::writeData) write buffer full!\n");
            return owner_->waitWriteAvailable(fd) == EvtResult_Done ? EvtResult_Done : EvtResult_SocketError;
        },
        [](int error) {
            UDEBUG_LOCATION();
            if (error == EPIPE || error == ECONNRESET)
                UDebug::dumpError("!!! SocketPortManager::writeData) write buffer broken!\n");
            else
                UDebug::dumpError("!!! SocketPortManager::writeData) write error = %s!\n", std::strerror(error));
            return EvtResult_SocketError;
        });
}

// Writes the held-back events as one block; they were stored as header and payload in turn,
// exactly as they go over the wire. The buffer is emptied before the outcome is known, so a failed
// write does not leave events for a later try. Must be called without connectionsMutex_.
EventResult SocketPortManager::flushConnection(_sockaddr_info_t& connection) {
    if (connection.delayed.data.empty()) return EvtResult_Done;
    int const fd = connection.descriptor;
    // Taken out first: a wait inside the write may read and send again.
    std::vector<UINT8> block;
    block.swap(connection.delayed.data);
    if (fd <= Fd_Void) return EvtResult_SocketError;
    EventPortManager::SendScope sending(*owner_, false);
    iovec part{block.data(), block.size()};
    return writeData(fd, &part, 1);
}

// Ignores its argument and flushes every connection that holds events. It first notes descriptor
// and serial of each, then looks each up anew, because a write may wait and let the table change.
// One failure is logged and the rest are still tried.
void SocketPortManager::flush(int) {
    std::vector<std::pair<int, UINT32>> list;
    {
        std::lock_guard<std::mutex> lock(connectionsMutex_);
        for (auto& c : connections_)
            if (c.descriptor > Fd_Void && !c.delayed.data.empty()) list.emplace_back(c.descriptor, c.serial);
    }
    for (auto const& [fd, serial] : list) {
        _sockaddr_info_t* c = nullptr;
        {
            std::lock_guard<std::mutex> lock(connectionsMutex_);
            c = findConnectionLocked(fd, serial);
        }
        if (c && flushConnection(*c) != EvtResult_Done) {
            UDEBUG_LOCATION();
            UDebug::dumpError("!!! SocketPortManager::flush) pid = %d fail to flush!\n", processId());
        }
    }
}

// A non-null reply makes the send synchronous: after writing, the call waits until the answer is
// in reply. A void descriptor or a connection that no longer exists gives EvtResult_NotHandled, a
// failed write EvtResult_SocketError. A null payload is sent as a header with size 0.
EventResult SocketPortManager::sendEvent(char const* ownName, _port_info_t const& peer, _event_type_t type,
                                         UINT32 event, MemoryHolder const* payload, MemoryHolder* reply,
                                         UINT32 behavior) {
    if (peer.descriptor <= Fd_Void) {
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! SocketPortManager::sendEvent) pid = %d file descripter is void! [%s->%s]\n", processId(),
                          ownName, peer.name.c_str());
        return EvtResult_NotHandled;
    }
    _sockaddr_info_t* connection = nullptr;
    {
        std::lock_guard<std::mutex> lock(connectionsMutex_);
        connection = findConnectionLocked(peer.descriptor, peer.connection);
    }
    if (!connection) {
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! SocketPortManager::sendEvent) pid = %d can't get the socket information! [%s->%s]\n",
                          processId(), ownName, peer.name.c_str());
        return EvtResult_NotHandled;
    }
    UINT32 const size = payload ? payload->getSize() : 0;
    _event_header_t h = eventHeader(2, type, peer.to, peer.from, size, event, behavior);
    // Only asynchronous events with all bits of EvtBehave_CanDelay are held back. Done then means
    // stored, not sent: the bytes leave with the next flush, the next direct send on this
    // connection, or its close. Header and payload are copied, so the caller may reuse the payload
    // at once.
    if (type == EventType_Async && (behavior & EvtBehave_CanDelay) == EvtBehave_CanDelay) {
        auto& data = connection->delayed.data;
        auto const* hb = reinterpret_cast<UINT8 const*>(&h);
        data.insert(data.end(), hb, hb + EventHeaderSize);
        if (size) data.insert(data.end(), payload->getPointer(), payload->getPointer() + size);
        return EvtResult_Done;
    }
    // Held-back events on this connection keep their place before this one.
    if (flushConnection(*connection) != EvtResult_Done) {
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! SocketPortManager::sendEvent) pid = %d fail to flush! [%s->%s]\n", processId(), ownName,
                          peer.name.c_str());
    }
    bool const sync = reply != nullptr;
    // Spans both the write and the wait for the answer, so the owner knows about the send in
    // progress for that whole time.
    EventPortManager::SendScope sending(*owner_, sync);
    // Two parts go out in one call, which avoids copying the payload behind the header. With no
    // payload the second part has length 0 and its pointer is not used.
    iovec parts[2] = {{&h, EventHeaderSize}, {size ? payload->getPointer() : nullptr, size}};
    EventResult r = writeData(peer.descriptor, parts, 2);
    if (r == EvtResult_Done && sync) {
        r = owner_->waitReturnEvent(*reply);
    } else if (r != EvtResult_Done) {
        UDEBUG_LOCATION();
        UDebug::dumpError("!!! SocketPortManager::sendEvent) pid = %d fail to send! [%s->%s]\n", processId(), ownName,
                          peer.name.c_str());
    }
    return r;
}

// Turns the outcome of readWhole into an event result. Finding nothing to read is no fault and
// keeps the connection; any failure drops it, because after a partly read event the start of the
// next one in the stream is unknown.
EventResult SocketPortManager::readFully(int fd, UINT8* buffer, UINT32 size, bool mayBeEmpty) {
    static constexpr ReadTexts texts{
        "!!! SocketPortManager::readData) pid = %d read socket terminated = EOF.\n",
        "!!! SocketPortManager::readData) pid = %d read socket error = %s\n",
        "SocketPortManager::%d) can't read socket data size = %u\n",
        "!!! SocketPortManager::readData) pid = %d the rest of an event did not come (%u of %u).\n",
    };
    switch (readWhole(fd, buffer, size, mayBeEmpty, partialReadTimeOutMs_,
                      [fd](UINT8* into, UINT32 n) { return recv(fd, into, n, MSG_DONTWAIT); }, texts)) {
    case ReadOutcome::Done: return EvtResult_Done;
    case ReadOutcome::Nothing: return EvtResult_NotHandled;
    case ReadOutcome::Failed: break;
    }
    dropConnection(fd);
    return EvtResult_SocketError;
}

EventResult SocketPortManager::readData(int fd, void* buffer, UINT32 size) {
    return readFully(fd, static_cast<UINT8*>(buffer), size, true);
}

// Reads the fixed-size header first, then the payload whose length the header announces. The
// header may be absent, which gives EvtResult_NotHandled, but once it has arrived the payload is
// required. The holder is rewound at the end so that decoding starts at the first payload byte.
EventResult SocketPortManager::readEvent(int fd, MemoryHolder& holder) {
    holder.clear(); // never into storage another holder still shares
    EventResult r = readFully(fd, holder.getHeaderPointer(), EventHeaderSize, true);
    if (r != EvtResult_Done) return r;
    holder.setUsed(0);
    holder.rewind();
    r = readAnnouncedPayload(
        holder, [this, fd](UINT8* buffer, UINT32 n) { return readFully(fd, buffer, n, false); },
        [this, fd](UINT32 size) {
            // Nothing after this header can be trusted: the connection goes.
            UDEBUG_LOCATION();
            UDebug::dumpError("SocketPortManager::readEvent:: refuse an event of %u bytes (at most %u) on fd %d.\n",
                              size, MaxEventSize, fd);
            dropConnection(fd);
            return EvtResult_SocketError;
        });
    holder.rewind();
    return r;
}

SINT32 SocketPortManager::getSocketPortId(SocketPort* entity) { return enterEntity(entity); }

void SocketPortManager::releaseSocketPortId(SINT32 id) { leaveEntity(id); }

// Announces this process's address and bound port under the name, but not while isExisting already
// reports it. initSocket has run in the constructor, so ownPort_ is settled by now.
void SocketPortManager::makeLink(char const* name) {
    if (!isExisting(name) && portFinder_) portFinder_->registerPortInfoOverNetwork(name, ownAddress_, ownPort_);
}

// Withdraws the announcement under the same condition, so it stays in place for as long as
// isExisting still reports the name.
void SocketPortManager::destroyLink(char const* name) {
    if (!isExisting(name) && portFinder_) portFinder_->unregisterPortInfoOverNetwork(name, ownAddress_, ownPort_);
}

EventResult SocketPortManager::receiveGreeting(MemoryHolder& holder) {
    holder.rewind();
    std::string address;
    UINT16 localPort = 0, listenPort = 0;
    if (!decodeAddress(holder, address) || !Convertor::decodeWord(holder, localPort) || !Convertor::decodeWord(holder, listenPort)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("SocketPortManager::execEvent) pid = %d bad greeting (%u bytes).\n", processId(), holder.getSize());
        return EvtResult_NotHandled;
    }
    UDebug::dumpDummy("SocketPortManager::execEvent) pid = %d change %s port number infomation ( from %d to %d )\n",
                      processId(), address.c_str(), localPort, listenPort);
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    for (auto& c : connections_) {
        if (c.descriptor > Fd_Void && address == c.address && c.port == localPort) {
            c.port = listenPort;
            UDebug::dumpDummy(" --- success.\n");
            return EvtResult_Done;
        }
    }
    UDebug::dumpDummy(" --- failure.\n");
    return EvtResult_NotHandled;
}

namespace {

struct ConnectRequest {
    std::string client, server, address;
    UINT16 port = 0;
};

// Field order is fixed by the sender: client name, server name, answer address, answer port.
// Decoding stops at the first bad field, so after false the later ones keep their initial values
// and serve at most for the log.
bool decodeConnectRequest(MemoryHolder& holder, ConnectRequest& request) {
    holder.rewind();
    return Convertor::decode(holder, request.client) && Convertor::decode(holder, request.server) &&
           decodeAddress(holder, request.address) && Convertor::decodeWord(holder, request.port);
}

} // namespace

// Handles an event outside a synchronous wait. Type 0 is a greeting, a connect request is answered
// over a connection to the address it names, and everything else goes to the port whose id is in
// the header. Numbers in the header are read in the byte order the header itself states.
EventResult SocketPortManager::execEvent(MemoryHolder& holder) {
    // Loading the header from a shorter holder would read past the received bytes.
    if (holder.getSizeIncludeHeader() < EventHeaderSize) return EvtResult_NotHandled;
    _event_header_t h = _event_header_t::load(holder.getHeaderPointer());
    UINT8 const e = h.getEndian();
    UINT32 const type = h.getType(e);
    if (type == 0) return receiveGreeting(holder);
    if (type == EventType_Connect) {
        ConnectRequest request;
        if (!decodeConnectRequest(holder, request) || !isAnnouncedPeerAllowed(request.address)) {
            UDEBUG_LOCATION();
            UDebug::dumpError("SocketPortManager::execEvent:: bad connect request (%u bytes).\n", holder.getSize());
            return EvtResult_NotHandled;
        }
        UINT32 serial = 0;
        int fd = openSocket(request.address.c_str(), request.port, &serial);
        SocketPort* entity = findPublic(request.server.c_str());
        if (fd <= Fd_Void || !entity) {
            // Gives back the use that openSocket just counted, when no public port has the
            // requested name. On success the use is kept for the registered port.
            if (fd > Fd_Void) closeSocket(fd, serial);
            UDEBUG_LOCATION();
            UDebug::dumpError("SocketPortManager::execEvent:: can't find a sever port [ %s -> %s ].\n",
                              request.client.c_str(), request.server.c_str());
            return EvtResult_NotHandled;
        }
        entity->registerPort(fd, serial, request.client.c_str(), holder, false);
        return EvtResult_Done;
    }
    return execForEntity(h.getTo(e), type, holder,
                         [](SocketPort& entity, char const* client) { entity.unregisterPort(client, nullptr); });
}

// Tells a waiting peer to try again: a return event whose event number is EvtResult_Retry, with an
// empty payload. It is built on a temporary port record that carries just the connection and the
// two ids, and it expects no answer itself.
EventResult SocketPortManager::answerRefusal(int fd, UINT32 serial, SINT32 to, SINT32 from) {
    _port_info_t record;
    record.descriptor = fd;
    record.connection = serial;
    record.to = to;
    record.from = from;
    MemoryHolder empty(EventPayloadSizeDefault);
    return sendEvent(ownAddress_, record, EventType_Return, EvtResult_Retry, &empty, nullptr, EvtBehave_Void);
}

// Counterpart of execEvent for events that arrive during a synchronous wait. Here the port's own
// limits decide on connects and disconnects: 0 carries them out now, 1 refuses with a retry
// answer, 2 postpones them and returns EvtResult_Accepted. Types other than greeting, connect and
// disconnect are not handled.
EventResult SocketPortManager::execEventInSync(_event_type_t type, MemoryHolder& holder) {
    if (holder.getSizeIncludeHeader() < EventHeaderSize) return EvtResult_NotHandled;
    _event_header_t h = _event_header_t::load(holder.getHeaderPointer());
    UINT8 const e = h.getEndian();
    if (static_cast<UINT32>(type) == 0) {
        // The result is dropped on purpose of the return below: a greeting is finished here even
        // if no record matched it.
        execEvent(holder);
        return EvtResult_Done;
    }
    if (type == EventType_Connect) {
        ConnectRequest request;
        bool const decoded = decodeConnectRequest(holder, request) && isAnnouncedPeerAllowed(request.address);
        // The server port is looked up before any connection is opened, so a request for an
        // unknown name costs no connect.
        SocketPort* entity = decoded ? findPublic(request.server.c_str()) : nullptr;
        UINT32 serial = 0;
        int fd = entity ? openSocket(request.address.c_str(), request.port, &serial) : Fd_Void;
        // Shared by the failed lookup and by an unknown limit value. In the latter case the
        // connection is already open, so its use has to be given back.
        auto notFound = [&] {
            if (fd > Fd_Void) closeSocket(fd, serial);
            UDEBUG_LOCATION();
            UDebug::dumpError("SocketPortManager::execEventInSync:: can't find a sever port [ %s -> %s ].\n",
                              request.client.c_str(), request.server.c_str());
            return EvtResult_NotHandled;
        };
        if (!entity || fd <= Fd_Void) return notFound();
        switch (entity->getEventPort()->getConnectionLimitInSync()) {
        case 0:
            entity->registerPort(fd, serial, request.client.c_str(), holder, false);
            UDebug::dumpDummy("SocketPortManager::execEventInSync:: connect [ %s -> %s ].\n", request.client.c_str(),
                              request.server.c_str());
            return EvtResult_Done;
        case 1:
            // No registration took place, so there are no port ids to address and both are void.
            // The answer must be sent before closeSocket, which may close the very connection it
            // travels on.
            answerRefusal(fd, serial, RegId_Void, RegId_Void);
            closeSocket(fd, serial); // the refused client does not use it
            UDebug::dumpDummy("SocketPortManager::execEventInSync:: can't connect [ %s -> %s ].\n",
                              request.client.c_str(), request.server.c_str());
            return EvtResult_Done;
        case 2:
            // The last argument marks the registration as postponed, in contrast to the false
            // passed when the connect is carried out at once.
            entity->registerPort(fd, serial, request.client.c_str(), holder, true);
            UDebug::dumpDummy("SocketPortManager::execEventInSync:: connect later [ %s -> %s ].\n",
                              request.client.c_str(), request.server.c_str());
            return EvtResult_Accepted;
        default: return notFound();
        }
    }
    if (type == EventType_Disconnect) {
        SocketPort* entity = findEntity(h.getTo(e));
        if (!entity) return EvtResult_NotHandled;
        UINT32 const limit = entity->getEventPort()->getDisconnectionLimitInSync();
        holder.rewind();
        std::string client;
        if (!Convertor::decode(holder, client)) return EvtResult_NotHandled;
        switch (limit) {
        case 0:
            entity->unregisterPort(client.c_str(), nullptr);
            UDebug::dumpDummy("SocketPortManager::execEventInSync:: disconnect [ %s -> %s ].\n", client.c_str(),
                              entity->getPortName());
            return EvtResult_Done;
        case 1: {
            _port_info_t const& peer = entity->getPortInfo(h.getFrom(e));
            // Unlike a refused connect, the client is already registered, so the answer uses the
            // connection and the ids stored for it. The registration itself stays.
            answerRefusal(peer.descriptor, peer.connection, peer.to, peer.from);
            UDebug::dumpDummy("SocketPortManager::execEventInSync:: can't disconnect [ %s -> %s ].\n", client.c_str(),
                              entity->getPortName());
            return EvtResult_Done;
        }
        case 2:
            // Passing the holder, where an immediate disconnect passes null, hands over the
            // request event for the postponed case.
            entity->unregisterPort(client.c_str(), &holder);
            UDebug::dumpDummy("SocketPortManager::execEventInSync:: disconnect later [ %s -> %s ].\n", client.c_str(),
                              entity->getPortName());
            return EvtResult_Accepted;
        default: return EvtResult_NotHandled;
        }
    }
    return EvtResult_NotHandled;
}

} // namespace EvtSrv_tollan
