#include "services/events/MemoryPool.h"

#include "services/events/UDebug.h"

#include <algorithm>

namespace EvtSrv_tollan {


StaticMemoryPool::StaticMemoryPool(UINT32 size, bool extendable, SINT32 key, bool serverProcess, UINT32 firstId)
    : MemoryPool(size, extendable, key, serverProcess, firstId), cursor_(firstId) {}

void* StaticMemoryPool::allocHere(UINT32 size) {
    if (UINT64(cursor_) + size > getIdEnd()) return nullptr;
    UINT32 const id = cursor_;
    // The id end stays at least 4 below IdVoid, so the rounded cursor fits.
    cursor_ = static_cast<UINT32>(cursor_ + roundUp4(size));
    return getObjectPointer(id);
}

void* StaticMemoryPool::allocMemory(UINT32 size) {
    if (size == 0) return nullptr;
    if (MemoryPool* extension = getExtendMemory()) return extension->allocMemory(size);
    if (void* block = allocHere(size)) return block;
    SINT32 key = HeapKey;
    if (isEnableExtend() && size <= getMemorySize() && getExtensionKey(key)) {
        MemoryPool* extension = setExtension(
            std::make_unique<StaticMemoryPool>(getMemorySize(), true, key, isServerProcess(), getIdEnd()));
        return extension->allocMemory(size);
    }
    UDebug::dumpDummy("StaticMemoryPool::allocMemory) not enough memory!\n");
    return nullptr;
}

void* StaticMemoryPool::allocMemory(UINT32 size, UINT32 id) {
    if (size == 0) return nullptr;
    if (!isEnableId(id)) {
        if (MemoryPool* extension = getExtendMemory()) return extension->allocMemory(size, id);
        UDebug::dumpDummy("StaticMemoryPool::allocMemory) bad id %08X !\n", id);
        return nullptr;
    }
    UINT64 const at = roundUp4(id);
    // The block must start at the id and fit behind it; it never lands elsewhere.
    if (id < cursor_ || at + size > getIdEnd()) {
        UDebug::dumpDummy("StaticMemoryPool::allocMemory) bad id %08X !\n", id);
        return nullptr;
    }
    cursor_ = static_cast<UINT32>(at);
    return allocHere(size);
}

void StaticMemoryPool::clearMemory() {
    deleteExtendMemory();
    cursor_ = getIdBegin();
}

void* StaticMemoryPool::resizeMemory(void* pointer, UINT32 size) {
    void* result = nullptr;
    if (resizeOutsideThisPool(pointer, size, "StaticMemoryPool", result)) return result;
    UINT32 const oldId = getObjectId(pointer);
    if (oldId >= cursor_) return allocMemory(size);
    void* block = allocMemory(size);
    // The old block's length is not kept: copy what may belong to it, up to the pool's end.
    if (block) copyBytes(block, pointer, std::min(size, getIdEnd() - oldId));
    return block;
}

} // namespace EvtSrv_tollan
