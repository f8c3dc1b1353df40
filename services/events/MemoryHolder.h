#pragma once
// Payload buffer of an event and the general growable byte buffer of the service
// libraries. The first 28 bytes of the storage hold the event header; the payload
// follows. Copies share the storage (reference counted) until one is cleared.
#include "tollan_types.h"

#include <memory>

namespace EvtSrv_tollan {

constexpr UINT32 EventHeaderSize = 28;
// The largest storage a holder takes, header included: a request beyond it is a
// fault, so whoever sizes a holder from outside bytes refuses more payload first.
constexpr UINT32 MemoryHolderMaxCapacity = 0x7FFFFFFFu;
constexpr UINT32 MemoryHolderLargestPayload = MemoryHolderMaxCapacity - EventHeaderSize;
constexpr UINT8 MemoryEndianDefault = 2;
constexpr UINT8 MemoryEndianReversed = 1;

class MemoryHolder {
public:
    explicit MemoryHolder(UINT32 size);
    MemoryHolder(UINT8 endian, UINT32 size);
    // Capacity size, the content a copy of the size bytes at bytes (null only with
    // size 0); the copied bytes are not cleared before.
    MemoryHolder(UINT8 endian, UINT8 const* bytes, UINT32 size);
    MemoryHolder(MemoryHolder const& other);
    MemoryHolder& operator=(MemoryHolder const& other);
    virtual ~MemoryHolder();

    void copyProperties(MemoryHolder const& other);
    void deleteProperties();
    void allocProperties();
    std::unique_ptr<MemoryHolder> duplicate() const;
    MemoryHolder& operator+=(MemoryHolder const& other);

    // Reservations return absolute offsets (stable across growth); pointers are not.
    UINT32 getCurrentOffset(UINT32 n);
    UINT32 currentOffset(UINT32 n);
    UINT8* getCurrentPointer(UINT32 n) { return convertToPointer(getCurrentOffset(n)); }
    UINT8* currentPointer(UINT32 n) { return convertToPointer(currentOffset(n)); }
    // As currentOffset, for a caller that writes all n bytes before anything reads
    // them: the reserved bytes are not cleared first. A caller that stops short
    // clears the bytes it left unwritten (and may then cut the content back to its
    // last write with setCurrentOffset).
    UINT32 currentOffsetToFill(UINT32 n);

    int seek(SINT32 offset, int whence);
    UINT32 setCurrentOffset(UINT32 offset);
    UINT32 tell() const { return currentOffset_; }
    void rewind() { currentOffset_ = EventHeaderSize; }
    void clear();
    bool isEnd() const { return currentOffset_ == usedEnd_; }
    UINT32 getRestSize() const { return usedEnd_ - currentOffset_; }
    UINT32 getSize() const { return usedEnd_ - EventHeaderSize; }
    UINT32 getSizeIncludeHeader() const { return usedEnd_; }
    void setUsed(UINT32 n);

    UINT8* getPointer() const { return storage_ + EventHeaderSize; }
    UINT8* getHeaderPointer() const { return storage_; }
    UINT8* getEndPointer() const { return storage_ + usedEnd_; }
    UINT8* convertToPointer(UINT32 offset) const { return storage_ + offset; }

    UINT8 getEndian() const { return storage_[0]; }
    void setEndian(UINT8 endian) { storage_[0] = endian; }

    UINT32 getCapacity() const { return capacity_; }
    UINT32 getExpandSize() const { return expandSize_; }
    UINT32 getShareCount() const;
    bool isShared() const { return getShareCount() > 1; }

protected:
    UINT8* storage_ = nullptr;
    UINT32 currentOffset_ = EventHeaderSize;
    UINT32 usedEnd_ = EventHeaderSize;
    UINT32 capacity_ = 0;
    UINT32 expandSize_ = 0;
    void* properties_ = nullptr; // block: reference count, then the storage

private:
    // Bytes below end may now hold anything but zero.
    void markWritten(UINT32 end);
    UINT32 reserve(UINT32 n, bool fill = false);
    // filledEnd: bytes below it are the caller's to write and need no clearing.
    void growTo(UINT32 capacity, UINT32 filledEnd = 0);
    void detach(UINT32 capacity);
};

} // namespace EvtSrv_tollan
