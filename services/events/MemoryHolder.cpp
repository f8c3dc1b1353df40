#include "services/events/MemoryHolder.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace EvtSrv_tollan {

namespace {

// The reference count and the storage are one allocation. The block may hold more
// bytes than a holder's capacity: growth reserves ahead geometrically, so a writer
// that grows in many small steps copies its bytes only a few times, while the
// capacity callers see grows exactly as asked. Every byte from dirtyEnd up to the
// capacity is zero (nothing has been written there since it was zeroed), so a
// reservation clears only bytes that were written before.
struct alignas(16) Block {
    std::atomic<UINT32> refs;
    UINT32 allocated;
    std::atomic<UINT32> dirtyEnd;
};
static_assert(sizeof(Block) == 16);

UINT8* bytesOf(void* block) { return reinterpret_cast<UINT8*>(block) + sizeof(Block); }
Block* blockOf(void* block) { return static_cast<Block*>(block); }

// cleared false: the caller writes every byte of the storage itself.
void* newBlock(UINT32 capacity, bool cleared = true) {
    void* p = cleared ? std::calloc(1, sizeof(Block) + capacity) : std::malloc(sizeof(Block) + capacity);
    if (!p) std::abort();
    new (p) Block{};
    blockOf(p)->refs.store(1, std::memory_order_relaxed);
    blockOf(p)->allocated = capacity;
    return p;
}

// Largest storage a holder may grow to; beyond it the request is a fault.
constexpr UINT64 MaxCapacity = MemoryHolderMaxCapacity;

} // namespace

MemoryHolder::MemoryHolder(UINT32 size) : MemoryHolder(MemoryEndianDefault, size) {}

MemoryHolder::MemoryHolder(UINT8 endian, UINT32 size) {
    UINT64 cap = UINT64(size) + EventHeaderSize;
    if (cap > MaxCapacity) std::abort();
    capacity_ = expandSize_ = static_cast<UINT32>(cap);
    allocProperties();
    storage_[0] = endian;
}

MemoryHolder::MemoryHolder(UINT8 endian, UINT8 const* bytes, UINT32 size) {
    UINT64 cap = UINT64(size) + EventHeaderSize;
    if (cap > MaxCapacity) std::abort();
    capacity_ = expandSize_ = static_cast<UINT32>(cap);
    properties_ = newBlock(capacity_, false);
    storage_ = bytesOf(properties_);
    std::memset(storage_, 0, EventHeaderSize);
    storage_[0] = endian;
    if (size) std::memcpy(storage_ + EventHeaderSize, bytes, size);
    usedEnd_ = capacity_;
    blockOf(properties_)->dirtyEnd.store(capacity_, std::memory_order_relaxed);
}

MemoryHolder::MemoryHolder(MemoryHolder const& other) { copyProperties(other); }

MemoryHolder& MemoryHolder::operator=(MemoryHolder const& other) {
    if (this != &other && properties_ != other.properties_) {
        deleteProperties();
        copyProperties(other);
    } else {
        currentOffset_ = EventHeaderSize;
    }
    return *this;
}

MemoryHolder::~MemoryHolder() { deleteProperties(); }

void MemoryHolder::copyProperties(MemoryHolder const& other) {
    properties_ = other.properties_;
    storage_ = other.storage_;
    usedEnd_ = other.usedEnd_;
    capacity_ = other.capacity_;
    expandSize_ = other.expandSize_;
    currentOffset_ = EventHeaderSize;
    blockOf(properties_)->refs.fetch_add(1, std::memory_order_relaxed);
}

void MemoryHolder::deleteProperties() {
    if (!properties_) return;
    if (blockOf(properties_)->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        blockOf(properties_)->~Block();
        std::free(properties_);
    }
    properties_ = nullptr;
    storage_ = nullptr;
}

void MemoryHolder::allocProperties() {
    properties_ = newBlock(capacity_);
    storage_ = bytesOf(properties_);
    // The header (endian byte, written by the constructors) lies below any used end.
    blockOf(properties_)->dirtyEnd.store(EventHeaderSize, std::memory_order_relaxed);
}

UINT32 MemoryHolder::getShareCount() const {
    return properties_ ? blockOf(properties_)->refs.load(std::memory_order_acquire) : 0;
}

std::unique_ptr<MemoryHolder> MemoryHolder::duplicate() const {
    auto copy = std::make_unique<MemoryHolder>(getEndian(), usedEnd_ - EventHeaderSize);
    std::memcpy(copy->storage_, storage_, usedEnd_);
    copy->usedEnd_ = usedEnd_;
    copy->markWritten(usedEnd_);
    copy->currentOffset_ = EventHeaderSize;
    return copy;
}

MemoryHolder& MemoryHolder::operator+=(MemoryHolder const& other) {
    UINT32 n = other.getSize();
    if (n == 0) return *this;
    if (&other == this || other.properties_ == properties_) {
        MemoryHolder tmp(*other.duplicate());
        return *this += tmp;
    }
    UINT32 at = getCurrentOffset(n);
    std::memcpy(storage_ + at, other.storage_ + EventHeaderSize, n);
    return *this;
}

void MemoryHolder::detach(UINT32 capacity) {
    void* fresh = newBlock(capacity);
    UINT32 const kept = usedEnd_ < capacity ? usedEnd_ : capacity;
    std::memcpy(bytesOf(fresh), storage_, kept);
    blockOf(fresh)->dirtyEnd.store(kept, std::memory_order_relaxed);
    deleteProperties();
    properties_ = fresh;
    storage_ = bytesOf(fresh);
    capacity_ = capacity;
}

void MemoryHolder::growTo(UINT32 capacity, UINT32 filledEnd) {
    if (isShared()) {
        // Sharers keep the old block intact; this holder moves to its own.
        detach(capacity);
        return;
    }
    UINT32 const allocated = blockOf(properties_)->allocated;
    if (capacity > allocated) {
        UINT64 ahead = UINT64(allocated) * 2;
        if (ahead > MaxCapacity) ahead = MaxCapacity;
        UINT32 const size = ahead > capacity ? static_cast<UINT32>(ahead) : capacity;
        void* p = std::realloc(properties_, sizeof(Block) + size);
        if (!p) std::abort();
        properties_ = p;
        storage_ = bytesOf(p);
        blockOf(p)->allocated = size;
    }
    // The bytes reserved ahead are zeroed only as the capacity reaches them, except
    // those a caller is about to fill.
    UINT32 const zeroFrom = filledEnd > capacity_ ? filledEnd : capacity_;
    if (capacity > zeroFrom) std::memset(storage_ + zeroFrom, 0, capacity - zeroFrom);
    capacity_ = capacity;
}

UINT32 MemoryHolder::reserve(UINT32 n, bool fill) {
    UINT64 end = UINT64(currentOffset_) + n;
    if (end > capacity_) {
        UINT64 steps = (end - capacity_ + expandSize_ - 1) / expandSize_;
        UINT64 cap = capacity_ + steps * expandSize_;
        if (cap > MaxCapacity) std::abort();
        growTo(static_cast<UINT32>(cap), fill ? static_cast<UINT32>(end) : 0);
    } else if (isShared()) {
        // A holder never writes into a block another holder still reads.
        detach(capacity_);
    }
    UINT32 at = currentOffset_;
    currentOffset_ = static_cast<UINT32>(end);
    if (currentOffset_ > usedEnd_) {
        // Bytes behind the old end held a cleared or cut content: a reservation the
        // caller does not fill must not bring them back. Bytes never written since
        // they were zeroed need no second clearing.
        // A caller that fills the reservation overwrites them anyway.
        if (!fill) {
            UINT32 const dirty = blockOf(properties_)->dirtyEnd.load(std::memory_order_relaxed);
            UINT32 const clearEnd = currentOffset_ < dirty ? currentOffset_ : dirty;
            if (clearEnd > usedEnd_) std::memset(storage_ + usedEnd_, 0, clearEnd - usedEnd_);
        }
        usedEnd_ = currentOffset_;
        markWritten(usedEnd_);
    }
    return at;
}

UINT32 MemoryHolder::getCurrentOffset(UINT32 n) {
    UINT64 rounded = (UINT64(n) + 3) & ~UINT64(3);
    if (rounded > MaxCapacity) std::abort();
    UINT32 at = reserve(static_cast<UINT32>(rounded));
    // A cleared holder keeps its old bytes: the slot's padding must not carry them on.
    std::memset(storage_ + at + n, 0, static_cast<size_t>(rounded - n));
    return at;
}

UINT32 MemoryHolder::currentOffset(UINT32 n) { return reserve(n); }

UINT32 MemoryHolder::currentOffsetToFill(UINT32 n) { return reserve(n, true); }

int MemoryHolder::seek(SINT32 offset, int whence) {
    SINT64 base;
    switch (whence) {
    case 0: base = 0; break;
    case 1: base = currentOffset_; break;
    case 2: base = usedEnd_; break;
    default: return -1;
    }
    SINT64 pos = base + offset;
    if (pos < EventHeaderSize || pos > SINT64(usedEnd_)) return -1;
    currentOffset_ = static_cast<UINT32>(pos);
    return 0;
}

UINT32 MemoryHolder::setCurrentOffset(UINT32 offset) {
    if (offset <= 0x7FFFFFFFu && seek(static_cast<SINT32>(offset), 0) == 0) usedEnd_ = currentOffset_;
    return currentOffset_;
}

void MemoryHolder::clear() {
    if (isShared()) {
        UINT8 endian = getEndian();
        deleteProperties();
        capacity_ = expandSize_;
        allocProperties();
        storage_[0] = endian;
    }
    currentOffset_ = usedEnd_ = EventHeaderSize;
}

void MemoryHolder::setUsed(UINT32 n) {
    UINT64 end = UINT64(n) + EventHeaderSize;
    if (end > capacity_) {
        if (end > MaxCapacity) std::abort();
        growTo(static_cast<UINT32>(end));
    }
    usedEnd_ = static_cast<UINT32>(end);
    // The bytes made part of the content are the caller's to write.
    markWritten(usedEnd_);
    if (currentOffset_ > usedEnd_) currentOffset_ = usedEnd_;
}

void MemoryHolder::markWritten(UINT32 end) {
    std::atomic<UINT32>& dirty = blockOf(properties_)->dirtyEnd;
    if (dirty.load(std::memory_order_relaxed) < end) dirty.store(end, std::memory_order_relaxed);
}

} // namespace EvtSrv_tollan
