// Events as they arrive from a descriptor: the bytes of the input are what a peer
// wrote into the FIFO or socket. Each event (28-byte header, then the payload the
// header announces) goes through PortEntityManager::readEvent into the one receive
// holder, cleared between events as the receive loop does; its payload is then
// decoded the way handlers decode theirs (scalars, arrays, bounded strings), as
// chosen by the event and behaviour words of its own header.
#include "FuzzSupport.h"

#include "services/events/Convertor.h"
#include "services/events/EventDefs.h"
#include "services/events/MemoryHolder.h"
#include "services/events/PortEntity.h"
#include "services/events/PortEntityManager.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace EvtSrv_tollan;
using tollan_fuzz::check;

// A descriptor transport whose descriptor holds the fuzz input.
class DescriptorTransport final : public PortEntityManager {
public:
    explicit DescriptorTransport(_PortEntityKind kind) : kind_(kind) {}
    _PortEntityKind getPortEntityKind() override { return kind_; }
    std::unique_ptr<PortEntity> createPort(EventPort*, char const*) override { return nullptr; }
    bool canConnectPort(char const*) override { return false; }
    EventResult readData(int fd, void* buffer, UINT32 size) override {
        auto* p = static_cast<UINT8*>(buffer);
        UINT32 got = 0;
        while (got < size) {
            ssize_t n = ::read(fd, p + got, size - got);
            if (n > 0) {
                got += static_cast<UINT32>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            return kind_ == PortEntityKind_Socket ? EvtResult_SocketError : EvtResult_FifoError;
        }
        return EvtResult_Done;
    }

private:
    _PortEntityKind kind_;
};

int inputDescriptor() {
    static int fd = memfd_create("tollan-fuzz-event", 0);
    if (fd < 0) tollan_fuzz::fail("memfd_create");
    return fd;
}

// What a decode may never do: move the cursor outside the event or change its size.
struct Bounds {
    UINT32 end;
    UINT32 capacity;
};

void checkBounds(MemoryHolder const& h, Bounds const& b) {
    check(h.getSizeIncludeHeader() == b.end, "a decode changed the size of the payload it read");
    check(h.getCapacity() == b.capacity, "a decode grew the holder it read");
    check(h.tell() >= EventHeaderSize && h.tell() <= b.end, "cursor outside the payload");
}

template <class T> bool scalar(MemoryHolder& h) {
    // A handler checks that the value's bytes are there, then decodes.
    if (h.getRestSize() < sizeof(T)) return false;
    T v{};
    Convertor::decode(h, v);
    return true;
}

template <class T> bool countedArray(MemoryHolder& h) {
    if (h.getRestSize() < 4) return false;
    UINT32 count = 0;
    Convertor::decode(h, count);
    // Every element takes a whole slot: the count must fit what follows.
    if (count > h.getRestSize() / 4) return false;
    std::vector<T> values(count);
    Convertor::decode(h, values.data(), count);
    return true;
}

bool boundedString(MemoryHolder& h) {
    char buffer[32];
    UINT32 length = 0xDEADu;
    bool ok = Convertor::decode(h, buffer, sizeof buffer, length);
    if (!ok) {
        check(length == 0, "a refused string left a length");
        check(h.isEnd(), "a refused string left the cursor inside the payload");
    } else {
        check(length <= sizeof buffer, "a string longer than its buffer was accepted");
    }
    return ok;
}

bool text(MemoryHolder& h) {
    std::string s = "stale";
    bool ok = Convertor::decode(h, s);
    if (!ok) check(s.empty(), "a refused string left text");
    return ok;
}

// Up to sixteen decodes, one per four bits of the selector.
void decodeLikeAHandler(MemoryHolder& h, UINT64 selector) {
    Bounds const bounds{h.getSizeIncludeHeader(), h.getCapacity()};
    h.rewind();
    for (int i = 0; i < 16; ++i) {
        bool ok = true;
        switch ((selector >> (4 * i)) & 0xF) {
        case 0: ok = scalar<bool>(h); break;
        case 1: ok = scalar<char>(h); break;
        case 2: ok = scalar<UINT8>(h); break;
        case 3: ok = scalar<SINT16>(h); break;
        case 4: ok = scalar<UINT16>(h); break;
        case 5: ok = scalar<SINT32>(h); break;
        case 6: ok = scalar<UINT32>(h); break;
        case 7: ok = countedArray<UINT32>(h); break;
        case 8: ok = countedArray<SINT16>(h); break;
        case 9: ok = countedArray<UINT8>(h); break;
        case 10: {
            UINT32 words[3];
            ok = h.getRestSize() >= sizeof words;
            if (ok) Convertor::decode(h, words, 3);
            break;
        }
        case 11: ok = boundedString(h); break;
        case 12: ok = text(h); break;
        case 13: {
            // A handler skipping a field whose length the payload gives.
            SINT32 skip = 0;
            ok = scalar<SINT32>(h);
            if (ok) {
                h.seek(-4, 1);
                Convertor::decode(h, skip);
                UINT32 const at = h.tell();
                if (h.seek(skip, 1) != 0) check(h.tell() == at, "a refused seek moved the cursor");
            }
            break;
        }
        case 14: h.rewind(); break;
        default: {
            bool flags[2];
            ok = h.getRestSize() >= 2;
            if (ok) Convertor::decode(h, flags, 2);
            break;
        }
        }
        checkBounds(h, bounds);
        if (!ok) break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatLogsIntoNothing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* data, size_t size) {
    int const fd = inputDescriptor();
    if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) ||
        lseek(fd, 0, SEEK_SET) != 0)
        tollan_fuzz::fail("cannot stage the input");

    _PortEntityKind const kind = size > 1 && (data[1] & 1) ? PortEntityKind_Socket : PortEntityKind_Fifo;
    DescriptorTransport transport(kind);
    MemoryHolder holder(EventPayloadSizeDefault);
    size_t consumed = 0;
    // The receive loop reads event after event while the transport allows it.
    for (int events = 0; events < 64; ++events) {
        holder.clear();
        EventResult const r = transport.readEvent(fd, holder);
        if (r != EvtResult_Done) {
            check(r == EvtResult_FifoError || r == EvtResult_SocketError || r == EvtResult_NotHandled,
                  "readEvent answered with a result no transport gives");
            break;
        }
        check(size - consumed >= EventHeaderSize, "an event was read from bytes that were not there");
        _event_header_t const header = _event_header_t::load(holder.getHeaderPointer());
        UINT8 const e = header.getEndian();
        UINT32 const announced = header.getSize(e);
        check(announced <= PortEntityManager::MaxEventSize, "an oversized event was accepted");
        check(size - consumed - EventHeaderSize >= announced, "a payload was read from bytes that were not there");
        // The holder has the payload, and whatever rounds it up to a slot is zero.
        check(holder.getSize() >= announced && holder.getSize() - announced < 4, "payload size not the announced one");
        UINT8 const* payload = data + consumed + EventHeaderSize;
        check(announced == 0 || std::memcmp(holder.getPointer(), payload, announced) == 0,
              "payload differs from the bytes sent");
        for (UINT32 i = announced; i < holder.getSize(); ++i)
            check(holder.getPointer()[i] == 0, "the padding of the last slot holds stale bytes");
        consumed += EventHeaderSize + announced;

        UINT64 const selector = (UINT64(header.getBehavior(e)) << 32) | header.getEvent(e);
        decodeLikeAHandler(holder, selector);
        // A handler that keeps a copy (sharing the storage) decodes it the same way.
        MemoryHolder copy(holder);
        decodeLikeAHandler(copy, ~selector);
        check(std::memcmp(copy.getPointer(), holder.getPointer(), holder.getSize()) == 0,
              "decoding a shared copy changed the original");
    }

    // A payload handed over in memory (direct transport) need not be padded.
    if (size > 8) {
        UINT32 const n = static_cast<UINT32>(size - 8);
        MemoryHolder direct(data[0] & 1 ? MemoryEndianReversed : MemoryEndianDefault, n);
        direct.setUsed(n);
        std::memcpy(direct.getPointer(), data + 8, n);
        UINT64 selector;
        std::memcpy(&selector, data, 8);
        decodeLikeAHandler(direct, selector);
    }
    return 0;
}
