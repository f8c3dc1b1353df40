#pragma once
// Transport between processes (on one host or several) over TCP. Each manager
// listens on its own port (127.0.0.1 unless a setting names another address),
// keeps one connection per peer manager shared by all its entities and used in
// both directions, and frames events as the 28-byte header plus payload.
//
// Settings (environment): EVTSRV_SOCKET_PORT (first port tried, default 10000;
// a port in use moves on to the next), EVTSRV_SOCKET_LISTEN_ADDRESS (default
// 127.0.0.1), EVTSRV_SOCKET_ALLOW (comma-separated peer addresses accepted
// besides loopback ones), "EVTSRV_SOCKET_ADDRESS_<name>" and
// "EVTSRV_SOCKET_PORT_<name>" (where a port name is served).
#include "services/events/FifoPortSocketPortBase.h"
#include "services/events/PortEntityManager.h"

#include <sys/uio.h>

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace EvtSrv_tollan {

class EventPortManager;
class SocketPort;

class SocketPortManager : public PortEntityManager, public EntityRegistry<SocketPort> {
public:
    static constexpr UINT16 DefaultPort = 10000;
    static constexpr UINT32 AddressSize = 32;
    // Longest wait for the rest of an event whose first bytes have arrived.
    static constexpr int PartialReadTimeOutMs = 2000;
    // Longest wait for a TCP connection to be set up.
    static constexpr int ConnectTimeOutMs = 3000;

    struct EventBuffer {
        std::vector<UINT8> data;
        size_t size() const { return data.size(); }
    };

    // One TCP connection.
    struct _sockaddr_info_t {
        int descriptor = Fd_Void;
        char address[AddressSize] = {};
        UINT16 port = 0;
        SINT32 useCount = 0;
        EventBuffer delayed;
        UINT32 serial = 0; // tells a connection apart from a later one on a reused descriptor
    };

    // The record of one peer entity.
    struct _port_info_t {
        int descriptor = Fd_Void;
        SINT32 to = RegId_Void;
        SINT32 from = RegId_Void;
        std::string name;
        UINT32 connection = 0; // serial of the connection the descriptor belonged to
    };
    // What the events of a registered client name as their sender.
    static constexpr SINT32 _port_info_t::*SenderNumber = &_port_info_t::from;

    // A snapshot of one connection, for diagnostics and tests.
    struct ConnectionView {
        int descriptor;
        std::string address;
        UINT16 port;
        SINT32 useCount;
        size_t delayedBytes;
    };

    explicit SocketPortManager(EventPortManager* owner);
    ~SocketPortManager() override;

    _PortEntityKind getPortEntityKind() override { return PortEntityKind_Socket; }
    std::unique_ptr<PortEntity> createPort(EventPort* port, char const* name) override;
    bool canConnectPort(char const* name) override;
    bool addAddress(char const* name, char* address, unsigned short port) override;
    int preSelect(fd_set& readSet) override;
    int postSelect(fd_set& readSet) override;
    EventResult readData(int fd, void* buffer, UINT32 size) override;
    EventResult readEvent(int fd, MemoryHolder& holder) override;
    EventResult execEvent(MemoryHolder& holder) override;
    EventResult execEventInSync(_event_type_t type, MemoryHolder& holder) override;
    void flush(int) override;

    bool initSocket();
    void acceptConnection();
    void cleanupSocket();
    // address: at least AddressSize bytes.
    bool getAddress(char const* name, char* address, UINT16& port);
    // A connection to that listener (shared when one exists); Fd_Void on failure.
    int openSocket(char const* address, UINT16 port, UINT32* serial = nullptr);
    // One user less; the last one closes it. serial 0 matches any connection.
    void closeSocket(int fd, UINT32 serial = 0);
    void setSocketOption(int fd);
    EventResult writeData(int fd, iovec const* parts, int count);
    EventResult sendEvent(char const* ownName, _port_info_t const& peer, _event_type_t type, UINT32 event,
                          MemoryHolder const* payload, MemoryHolder* reply, UINT32 behavior);
    SINT32 getSocketPortId(SocketPort* entity);
    void releaseSocketPortId(SINT32 id);
    void makeLink(char const* name);
    void destroyLink(char const* name);

    UINT16 getOwnPort() const { return ownPort_; }
    char const* getOwnAddress() const { return ownAddress_; }
    bool isListening() const { return listenFd_ >= 0; }
    std::vector<ConnectionView> getConnections();
    // Loopback peers, and those EVTSRV_SOCKET_ALLOW names (address in network order).
    bool isPeerAllowed(UINT32 address) const;
    UINT32 serialOf(int fd);
    // Shortens the wait for the rest of a partly arrived event (tests).
    void setPartialReadTimeOut(int milliseconds) { partialReadTimeOutMs_ = milliseconds; }
    // The first listening port from EVTSRV_SOCKET_PORT (default 10000).
    static UINT16 basePortSetting();

private:
    EventResult flushConnection(_sockaddr_info_t& connection);
    EventResult readFully(int fd, UINT8* buffer, UINT32 size, bool mayBeEmpty);
    _sockaddr_info_t* findConnectionLocked(int fd, UINT32 serial);
    void dropConnection(int fd);
    bool isAnnouncedPeerAllowed(std::string const& address) const;
    EventResult receiveGreeting(MemoryHolder& holder);
    EventResult answerRefusal(int fd, UINT32 serial, SINT32 to, SINT32 from);

    EventPortManager* owner_;
    int partialReadTimeOutMs_ = PartialReadTimeOutMs;
    std::mutex connectionsMutex_; // the list is shared with the accept thread
    std::list<_sockaddr_info_t> connections_;
    UINT32 nextSerial_ = 1;
    std::thread acceptThread_;
    int listenFd_ = -1;
    int stopRead_ = -1;
    int stopWrite_ = -1;
    char ownAddress_[AddressSize] = {};
    UINT32 listenAddress_ = 0; // network order
    UINT16 ownPort_ = DefaultPort;
    std::vector<UINT32> allowed_; // network order
};

class SocketPort : public FifoPortSocketPortBase<SocketPortManager> {
public:
    // Registration numbers, unique within the process.
    static std::atomic<SINT32> registeredPortIdMax;

    SocketPort(SocketPortManager* manager, EventPort* port, char const* name);
    ~SocketPort() override;

    EventResult makePublic() override;
    EventResult makeLocal() override;
    EventResult connect(char const* serverName, MemoryHolder* reply) override;
    EventResult disconnect() override;

    // Server side: a connect request from a client on that connection; with
    // `deferred` the request holder becomes a type-3 event for later.
    void registerPort(int fd, UINT32 serial, char const* clientName, MemoryHolder& request, bool deferred);
    // Server side: a disconnect request; with a holder it becomes a type-4 event.
    void unregisterPort(char const* clientName, MemoryHolder* deferred);
    void clearConnection();

    SINT32 getOwnPortId() const { return ownId_; }
    bool isPublic() const { return public_; }
    _port_info_t const* getRegisteredInfo(UINT32 index) const {
        return index < registered_.size() ? &registered_[index] : nullptr;
    }

private:
    void leaveServer() override { clearConnection(); }
    void closeRecord(_port_info_t const& record) override;

    bool inMap_ = false;
    bool public_ = false;
};

// A client's record in the payload of a deferred connect.
void encodeRecord(MemoryHolder& holder, SocketPortManager::_port_info_t const& record);
bool decodeRecord(MemoryHolder& holder, SocketPortManager::_port_info_t& record);

// Creates the socket transport for an event port manager.
std::unique_ptr<PortEntityManager> createSocketPortManager(EventPortManager& owner);

} // namespace EvtSrv_tollan
