/*
 * Supplies the defaults of a transport, most of which decline or do nothing, together with the
 * shared code for reading one event from a descriptor. readEvent gets the header through the
 * virtual readData, readAnnouncedPayload checks the size it announces, and readPayload fetches the
 * bytes in growing steps. A result other than EvtResult_Done ends the read at once and goes back
 * to the caller. DataBuffer is a separate, self-growing byte block.
 */
#include "services/events/PortEntityManager.h"

#include "services/events/MemoryHolder.h"
#include "services/events/UDebug.h"

#include <cstdlib>
#include <cstring>

namespace EvtSrv_tollan {

PortEntityManager::DataBuffer::~DataBuffer() { std::free(data); }

// Appends a copy of the bytes. Growth may move the block, so pointers into data do not outlast a
// push, and `bytes` must not point into this buffer. A push beyond the limit is dropped whole and
// leaves the earlier content as it was.
void PortEntityManager::DataBuffer::push(void const* bytes, int n) {
    if (n <= 0) return;
    SINT64 need = SINT64(size) + n;
    if (need > 0x7FFFFFFF) {
        UDEBUG_LOCATION();
        UDebug::dumpError("PortEntityManager::DataBuffer::push:: buffer would exceed 2 GiB (%d + %d).\n", size, n);
        return;
    }
    if (need > capacity_) {
        // Capacity doubles from 256: 300 bytes pushed into an empty buffer reserve 512.
        SINT64 cap = capacity_ ? capacity_ : 256;
        while (cap < need) cap *= 2;
        // Doubling can pass the SINT32 range although `need` does not; the capped value still
        // covers `need`.
        if (cap > 0x7FFFFFFF) cap = 0x7FFFFFFF;
        void* p = std::realloc(data, static_cast<size_t>(cap));
        if (!p) std::abort();
        data = static_cast<UINT8*>(p);
        capacity_ = static_cast<SINT32>(cap);
    }
    std::memcpy(data + size, bytes, static_cast<size_t>(n));
    size = static_cast<SINT32>(need);
}

PortEntityManager::~PortEntityManager() = default;

_PortEntityKind PortEntityManager::getPortEntityKind() { return PortEntityKind_None; }

bool PortEntityManager::addAddress(char const*, char*, unsigned short) { return false; }

int PortEntityManager::preSelect(fd_set&) { return 0; }

int PortEntityManager::postSelect(fd_set&) { return Fd_Void; }

EventResult PortEntityManager::readData(int, void*, UINT32) { return EvtResult_NotHandled; }

EventResult PortEntityManager::readEvent(int fd, MemoryHolder& holder) {
    EventResult result = readData(fd, holder.getHeaderPointer(), EventHeaderSize);
    if (result != EvtResult_Done) return result;
    return readAnnouncedPayload(
        holder, [this, fd](UINT8* buffer, UINT32 n) { return readData(fd, buffer, n); },
        [this, fd](UINT32 size) {
            // The stream cannot be trusted past this header: report it as a failed read.
            UDEBUG_LOCATION();
            UDebug::dumpError("PortEntityManager::readEvent:: refuse an event of %u bytes (at most %u) on fd %d.\n",
                              size, MaxEventSize, fd);
            // The kind selects the error code, so a derived transport reports the refusal as its
            // own failure without overriding readEvent.
            switch (getPortEntityKind()) {
            case PortEntityKind_Fifo: return EvtResult_FifoError;
            case PortEntityKind_Socket: return EvtResult_SocketError;
            default: return EvtResult_NotHandled;
            }
        });
}

EventResult PortEntityManager::readAnnouncedPayload(MemoryHolder& holder,
                                                    std::function<EventResult(UINT8*, UINT32)> const& readExactly,
                                                    std::function<EventResult(UINT32)> const& refused) {
    _event_header_t header = _event_header_t::load(holder.getHeaderPointer());
    // The size is decoded in the byte order the header itself names, as the sender's may differ.
    UINT32 const size = header.getSize(header.getEndian());
    if (size == 0) return EvtResult_Done;
    // A payload of exactly MaxEventSize is still read.
    if (size > MaxEventSize) return refused(size);
    // The storage grows with what arrives, never ahead of it to what the header claims.
    return readPayload(holder, size, readExactly);
}

EventResult PortEntityManager::readPayload(MemoryHolder& holder, UINT32 size,
                                           std::function<EventResult(UINT8*, UINT32)> const& readExactly) {
    UINT32 got = 0;
    // Each step doubles what has arrived: 200 KiB come as 64, 64 and 72 KiB. Every piece but the
    // last is a multiple of 64 KiB, so only the last can end inside a 4-byte slot.
    while (got < size) {
        UINT32 step = got ? got : PayloadFirstStep;
        UINT32 n = size - got < step ? size - got : step;
        // Offsets stay valid across growth; pointers do not.
        UINT32 at = holder.currentOffset(n);
        EventResult result = readExactly(holder.convertToPointer(at), n);
        if (result != EvtResult_Done) return result;
        got += n;
    }
    // The slot padding of a reused holder still has the previous event's bytes.
    UINT32 padding = ((size + 3) & ~3u) - size;
    // A size of 10 fills up to 12, so 2 bytes are zeroed; a multiple of 4 needs none.
    if (padding) std::memset(holder.currentPointer(padding), 0, padding);
    return EvtResult_Done;
}

bool PortEntityManager::canReadMultipleEvent() { return true; }

EventResult PortEntityManager::execEvent(MemoryHolder&) { return EvtResult_NotHandled; }

EventResult PortEntityManager::execEventInSync(_event_type_t, MemoryHolder&) { return EvtResult_NotHandled; }

void PortEntityManager::flush(int) {}

} // namespace EvtSrv_tollan
