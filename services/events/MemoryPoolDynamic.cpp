/*
 * Manages a region as a row of blocks, each followed by a gap, so that blocks can be freed and
 * resized one by one. entryTable_ maps a block's id to its used and free bytes, and emptyTable_
 * finds gaps by size, so a change to a listed gap has to touch both. Requests this pool cannot
 * place go along the extension chain, which grows on demand where allowed. Both tables are
 * ordinary members outside the region, so a client does not see the server's entries in them.
 */
#include "services/events/MemoryPool.h"

#include "services/events/UDebug.h"

#include <cstdint>
#include <iterator>

namespace EvtSrv_tollan {

namespace {

// The log format %08X prints 32 bits, so a 64-bit pointer appears there with only its low half.
UINT32 low32(void const* p) { return static_cast<UINT32>(reinterpret_cast<std::uintptr_t>(p)); }

} // namespace

DynamicMemoryPool::DynamicMemoryPool(UINT32 size, bool extendable, SINT32 key, bool serverProcess, UINT32 firstId)
    : MemoryPool(size, extendable, key, serverProcess, firstId) {
    reset();
}

// The entry with 0 used bytes at the lowest id is an anchor: freeMemory never erases it, so every
// other entry has a predecessor. An entry's id plus its used and free bytes gives the next entry's
// id, or the pool's end for the last one.
void DynamicMemoryPool::reset() {
    entryTable_.clear();
    emptyTable_.clear();
    insertEntryTable(getIdBegin(), 0, getMemorySize());
    insertEmptyTable(getMemorySize(), getIdBegin());
}

void DynamicMemoryPool::clearMemory() {
    deleteExtendMemory();
    reset();
}

DynamicMemoryPool* DynamicMemoryPool::makeExtension() {
    SINT32 key = HeapKey;
    if (!getExtensionKey(key)) return nullptr;
    auto extension = std::make_unique<DynamicMemoryPool>(getMemorySize(), true, key, isServerProcess(), getIdEnd());
    // setExtension takes over ownership, so the plain pointer is read before the move empties the
    // unique_ptr.
    DynamicMemoryPool* raw = extension.get();
    setExtension(std::move(extension));
    return raw;
}

// Best fit: lower_bound yields the smallest listed gap that holds the rounded size, and the block
// goes to the start of that gap. What remains becomes the new block's own gap.
void* DynamicMemoryPool::allocMemory(UINT32 size) {
    if (size == 0) return nullptr;
    UINT64 const r = roundUp4(size);
    // The size test also protects the cast: 0xFFFFFFFF rounds up to 0x100000000, which would
    // become 0 as a UINT32 and match any gap.
    auto gap = r <= getMemorySize() ? emptyTable_.lower_bound(static_cast<UINT32>(r)) : emptyTable_.end();
    if (gap == emptyTable_.end()) {
        if (MemoryPool* extension = getExtendMemory()) return extension->allocMemory(size);
        // An extension is only as large as this pool. Without the size test, a request too big for
        // one pool would add extension after extension and never fit.
        if (isEnableExtend() && r <= getMemorySize())
            if (DynamicMemoryPool* extension = makeExtension()) return extension->allocMemory(size);
        UDebug::dumpDummy("DynamicMemoryPool::allocMemory) not enough memory!\n");
        return nullptr;
    }
    UINT32 const gapSize = gap->first;
    UINT32 const entryId = gap->second;
    emptyTable_.erase(gap);
    _entry_element_t& entry = entryTable_[entryId];
    UINT32 const id = entryId + entry.used;
    // This has to come before insertEntryTable: when the anchor has 0 used bytes, id equals
    // entryId and the insert overwrites this same entry.
    entry.free = 0;
    UINT32 const used = static_cast<UINT32>(r);
    // A request for 10 bytes from a gap of 100 takes 12 and leaves a gap of 88 behind the new
    // block.
    insertEntryTable(id, used, gapSize - used);
    insertEmptyTable(gapSize - used, id);
    return getObjectPointer(id);
}

void* DynamicMemoryPool::allocMemory(UINT32 size, UINT32 id) {
    if (size == 0) return nullptr;
    UINT64 const r = roundUp4(size);
    if (!isEnableId(id)) {
        if (MemoryPool* extension = getExtendMemory()) return extension->allocMemory(size, id);
        // Only ids above this pool lead to an extension. A server adds one
        // segment at a time; a client follows the segments its server made.
        bool const above = id >= getIdEnd();
        // With ids 0 to 4095 in this pool, a server accepts ids below 8192 here, since the one new
        // segment ends there.
        bool const reachable = !isServerProcess() || UINT64(id) < UINT64(getIdEnd()) + getMemorySize();
        if (isEnableExtend() && above && reachable)
            if (DynamicMemoryPool* extension = makeExtension()) return extension->allocMemory(size, id);
        UDebug::dumpDummy("DynamicMemoryPool::allocMemory) bad id %08X size %d!\n", id, static_cast<int>(size));
        return nullptr;
    }
    if (!isServerProcess()) {
        // A client records nothing, but the block must lie inside the segment.
        if (UINT64(id) + r > getIdEnd()) {
            UDebug::dumpDummy("DynamicMemoryPool::allocMemory) bad id %08X size %d!\n", id, static_cast<int>(size));
            return nullptr;
        }
        return getObjectPointer(id);
    }
    auto next = entryTable_.upper_bound(id);
    if (next == entryTable_.begin()) {
        UDebug::dumpDummy("DynamicMemoryPool::allocMemory) bad id %08X size %d!\n", id, static_cast<int>(size));
        return nullptr;
    }
    // The entry with the greatest id not above the requested one is the only one whose gap can
    // contain it.
    auto owner = std::prev(next);
    UINT32 const ownerId = owner->first;
    _entry_element_t& entry = owner->second;
    UINT64 const blockEnd = UINT64(ownerId) + entry.used;
    UINT64 const gapEnd = blockEnd + entry.free;
    if (blockEnd > id || UINT64(id) + r > gapEnd) {
        UDebug::dumpDummy("DynamicMemoryPool::allocMemory) bad id %08X size %d!\n", id, static_cast<int>(size));
        return nullptr;
    }
    // The gap is listed under its old size, so it must be taken out before entry.free changes.
    eraseEmptyTable(entry.free, ownerId);
    UINT32 const oldFree = entry.free;
    UINT32 const newFree = static_cast<UINT32>(id - blockEnd);
    entry.free = newFree;
    UINT32 const used = static_cast<UINT32>(r);
    // Example: an owner at 0 with 8 used and 92 free, asked for 10 bytes at id 20, keeps a gap of
    // 12; the block takes 12 and 68 remain behind it.
    UINT32 const rest = oldFree - newFree - used;
    insertEntryTable(id, used, rest);
    insertEmptyTable(rest, id);
    return getObjectPointer(id);
}

void DynamicMemoryPool::freeMemory(void* pointer) {
    if (!isServerProcess()) return;
    if (!isEnablePointer(pointer)) {
        if (MemoryPool* extension = getExtendMemory())
            extension->freeMemory(pointer);
        else
            UDebug::dumpDummy("DynamicMemoryPool::freeMemory) bad pointer %08X !\n", low32(pointer));
        return;
    }
    UINT32 const id = getObjectId(pointer);
    auto it = entryTable_.find(id);
    // A pointer that is not the start of a recorded block is ignored without a log line.
    if (it == entryTable_.end()) return;
    _entry_element_t& entry = it->second;
    eraseEmptyTable(entry.free, id);
    if (id == getIdBegin()) {
        entry.free += entry.used;
        entry.used = 0;
        insertEmptyTable(entry.free, id);
        return;
    }
    auto before = std::prev(it);
    _entry_element_t& previous = before->second;
    eraseEmptyTable(previous.free, before->first);
    // One addition joins the gaps on both sides: a predecessor with 4 free bytes, in front of a
    // block with 12 used and 20 free, ends up with 36 free.
    previous.free += entry.used + entry.free;
    insertEmptyTable(previous.free, before->first);
    entryTable_.erase(it);
}

void* DynamicMemoryPool::resizeMemory(void* pointer, UINT32 size) {
    void* result = nullptr;
    if (resizeOutsideThisPool(pointer, size, "DynamicMemoryPool", result)) return result;
    UINT32 const id = getObjectId(pointer);
    auto it = entryTable_.find(id);
    // With no entry for the pointer the old length is unknown, so the new block is returned with
    // nothing copied into it.
    if (it == entryTable_.end()) return allocMemory(size);
    UINT64 const r = roundUp4(size);
    UINT32 const total = it->second.used + it->second.free;
    // Shrinking, or growing into the block's own gap, keeps the pointer; a gap in front of the
    // block is not considered.
    if (r <= total) {
        eraseEmptyTable(it->second.free, id);
        UINT32 const used = static_cast<UINT32>(r);
        it->second = {used, total - used};
        insertEmptyTable(total - used, id);
        return pointer;
    }
    UINT32 const oldUsed = it->second.used;
    void* block = allocMemory(size);
    // On failure the old block stays allocated and unchanged, and the caller still owns it.
    if (!block) return nullptr;
    // The new block is larger than used and free together, so oldUsed bytes fit. The copy must
    // precede freeMemory, which gives the old range back.
    copyBytes(block, pointer, oldUsed);
    freeMemory(pointer);
    return block;
}

// Several gaps can share one size, so the id picks the right pair. Size 0 finds nothing, because
// insertEmptyTable never lists it.
void DynamicMemoryPool::eraseEmptyTable(UINT32 size, UINT32 id) {
    auto [first, last] = emptyTable_.equal_range(size);
    for (auto it = first; it != last; ++it) {
        if (it->second == id) {
            emptyTable_.erase(it);
            return;
        }
    }
}

void DynamicMemoryPool::insertEmptyTable(UINT32 size, UINT32 id) {
    if (size > 0) emptyTable_.emplace(size, id);
}

void DynamicMemoryPool::insertEntryTable(UINT32 id, UINT32 used, UINT32 free) { entryTable_[id] = {used, free}; }

} // namespace EvtSrv_tollan
