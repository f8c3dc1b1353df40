#pragma once
// Transport between processes of one host over named FIFOs. Each manager reads
// one FIFO; a System V semaphore serialises the writers of that FIFO. Public
// names are symbolic links to the FIFO and to a key file holding the semaphore's
// key, all inside a private per-user folder (see FifoFolder).
#include "services/events/FifoFolder.h"
#include "services/events/FifoPortSocketPortBase.h"
#include "services/events/PortEntityManager.h"

#include <sys/uio.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace EvtSrv_tollan {

class EventPortManager;
class FifoPort;

class FifoPortManager : public PortEntityManager, public EntityRegistry<FifoPort> {
public:
    static constexpr SINT32 SemKey_Void = -1;
    static constexpr SINT32 SemId_Void = -1;
    // Semaphore keys are tried from the process id + KeyBase + 1 up to + KeyLast.
    static constexpr SINT32 KeyBase = 1234;
    static constexpr SINT32 KeyLast = 1363;
    // Longest wait for the rest of an event whose first bytes have arrived.
    static constexpr int PartialReadTimeOutMs = 2000;

    // The record of one peer.
    struct _port_info_t {
        int descriptor = Fd_Void; // write descriptor of the peer's FIFO
        SINT32 semaphore = SemId_Void;
        SINT32 to = RegId_Void;
        SINT32 from = Fd_Void;
        std::string name;
    };
    // What the events of a registered client name as their sender.
    static constexpr int _port_info_t::*SenderNumber = &_port_info_t::descriptor;

    // Events held back for one target FIFO.
    struct EventBuffer {
        std::vector<UINT8> data;
        int descriptor = Fd_Void;
        void push(int fd, void const* bytes, size_t n);
        size_t size() const { return data.size(); }
    };

    // folder: where the FIFOs and links live (empty: FifoFolder::defaultPath()).
    explicit FifoPortManager(EventPortManager* owner, std::string folder = std::string());
    ~FifoPortManager() override;

    _PortEntityKind getPortEntityKind() override { return PortEntityKind_Fifo; }
    std::unique_ptr<PortEntity> createPort(EventPort* port, char const* name) override;
    bool canConnectPort(char const* name) override;
    int preSelect(fd_set& readSet) override;
    int postSelect(fd_set& readSet) override;
    EventResult readData(int fd, void* buffer, UINT32 size) override;
    EventResult readEvent(int fd, MemoryHolder& holder) override;
    bool canReadMultipleEvent() override { return false; }
    EventResult execEvent(MemoryHolder& holder) override;
    EventResult execEventInSync(_event_type_t type, MemoryHolder& holder) override;
    void flush(int) override;

    bool initFifo();
    void cleanupFifo();
    EventResult writeData(int fd, iovec const* parts, int count);
    int openFIFO(char const* ownName, char const* peerName);
    void closeFIFO(char const* name, int fd);
    SINT32 getSemaphoreID(char const* ownName, char const* peerName);
    SINT32 semaphore_init(char const* name, SINT32 key);
    bool semaphore_p(SINT32 id);
    bool semaphore_v(SINT32 id);
    // Enters the entity under a new registration id and links its name; false
    // when a link could not be made (the id is then not taken).
    bool makeLink(FifoPort* entity, char const* name, bool withKeyLink, SINT32& id);
    void destroyLink(char const* name, SINT32 id, bool withKeyLink);
    EventResult sendEvent(char const* ownName, _port_info_t const& peer, _event_type_t type, UINT32 event,
                          MemoryHolder const* payload, MemoryHolder* reply, UINT32 behavior);
    EventResult flush(SINT32 key, EventBuffer& buffer);
    SINT32 getSemkey() const { return semKey_; }
    SINT32 getSemId() const { return semId_; }
    std::string const& getFifoPath() const { return fifoPath_; }
    std::string const& getKeyPath() const { return keyPath_; }
    FifoFolder const& getFolder() const { return folder_; }
    int getReadDescriptor() const { return readFd_; }
    size_t getDelayedBytes() const;

    static std::atomic<SINT32> unique_id_counter;
    // Shortens the wait for the rest of a partly arrived event (tests).
    void setPartialReadTimeOut(int milliseconds) { partialReadTimeOutMs_ = milliseconds; }

private:
    EventResult readFully(int fd, UINT8* buffer, UINT32 size, bool mayBeEmpty);
    static SINT32 bufferKey(_port_info_t const& peer);
    void discardPending(int fd);
    bool linkPointsTo(std::string const& link, std::string const& target) const;

    EventPortManager* owner_;
    int partialReadTimeOutMs_ = PartialReadTimeOutMs;
    FifoFolder folder_;
    std::map<SINT32, EventBuffer> delayed_;
    std::string fifoPath_;
    std::string keyPath_;
    int readFd_ = Fd_Void;
    int writeFd_ = Fd_Void;
    SINT32 semKey_ = SemKey_Void;
    SINT32 semId_ = SemId_Void;
};

class FifoPort : public FifoPortSocketPortBase<FifoPortManager> {
public:
    FifoPort(FifoPortManager* manager, EventPort* port, char const* name);
    ~FifoPort() override;

    EventResult makePublic() override;
    EventResult makeLocal() override;
    EventResult connect(char const* serverName, MemoryHolder* reply) override;
    EventResult disconnect() override;

    // Server side: a connect request of that client (header = the request); with
    // `deferred` the request holder is rewritten into a type-3 event for later.
    void registerPort(char const* clientName, MemoryHolder& request, bool deferred);
    void unregisterPort(char const* clientName) { dropClient(clientName); }
    // Client side: forget the server and give up the own link.
    void receiveMakeLocal();

    SINT32 getRegistrationId() const { return ownId_; }
    bool isPublic() const { return public_; }

private:
    void leaveServer() override { receiveMakeLocal(); }
    void closeRecord(_port_info_t const& record) override;

    bool linked_ = false;
    bool public_ = false;
};

// A client's record in the payload of a deferred connect.
void encodeRecord(MemoryHolder& holder, FifoPortManager::_port_info_t const& record);
bool decodeRecord(MemoryHolder& holder, FifoPortManager::_port_info_t& record);

// Creates the FIFO transport for an event port manager.
std::unique_ptr<PortEntityManager> createFifoPortManager(EventPortManager& owner);

} // namespace EvtSrv_tollan
