#pragma once
// Regions of memory (heap or System V shared memory) that hand out blocks and
// name every byte by a position-independent id, so that processes sharing a
// segment exchange ids instead of pointers. A full pool chains an extension of
// the same size whose ids continue where this pool's end.
#include "tollan_types.h"

#include <atomic>
#include <map>
#include <memory>

namespace EvtSrv_tollan {

// Blocks are handed out on 4-byte boundaries.
inline constexpr UINT64 roundUp4(UINT64 n) { return (n + 3) & ~UINT64(3); }

class MemoryPool {
public:
    static constexpr UINT32 PageSize = 4096;
    static constexpr UINT32 HeaderSize = 4; // key of the next segment of the chain
    static constexpr SINT32 HeapKey = -1;
    static constexpr UINT32 IdVoid = 0xFFFFFFFFu;

    // key -1 takes the region from the heap (and always makes a server);
    // any other key names a shared segment: a server creates it, a client opens it.
    MemoryPool(UINT32 size, bool extendable, SINT32 key, bool serverProcess, UINT32 firstId = 0);
    virtual ~MemoryPool();
    MemoryPool(MemoryPool const&) = delete;
    MemoryPool& operator=(MemoryPool const&) = delete;

    virtual void* allocMemory(UINT32 size) = 0;
    virtual void* allocMemory(UINT32 size, UINT32 id) = 0;
    virtual void clearMemory() = 0;
    virtual void freeMemory(void* pointer) = 0;
    virtual void* resizeMemory(void* pointer, UINT32 size) = 0;

    SINT32 getShmKey() const { return key_; }
    bool isServerProcess() const { return serverProcess_; }
    bool isEnableExtend() const { return extendable_; }
    UINT32 getIdBegin() const { return firstId_; }
    UINT32 getIdEnd() const { return idEnd_; }
    UINT32 getMemorySize() const { return idEnd_ - firstId_; }
    bool isEnablePointer(void const* pointer) const;
    bool isEnableId(UINT32 id) const { return firstId_ <= id && id < idEnd_; }
    // Unchecked, this pool only.
    UINT32 getObjectId(void const* pointer) const;
    void* getObjectPointer(UINT32 id) const;
    // Along the extension chain; IdVoid / null when no pool of the chain holds it.
    UINT32 getId(void const* pointer) const;
    void* getPointer(UINT32 id) const;

    SINT32 getNextKey();
    void deleteExtendMemory();
    MemoryPool* getExtendMemory() const { return extension_.get(); }
    // The shared segment's identifier, -1 when there is none.
    SINT32 getSegmentId() const { return segmentId_; }

    static SINT32 getUnusedKey();
    // The same for a given process id and count (the key is pid * 100 + count).
    static SINT32 getUnusedKey(SINT32 pid, UINT32 count);

    // Shared pools constructed in this process.
    static std::atomic<UINT32> counter;

protected:
    bool hasRegion() const { return regionStart_ != nullptr; }
    // The key for a new extension; false when none can be made (a client whose
    // server has not extended this segment).
    bool getExtensionKey(SINT32& key);
    MemoryPool* setExtension(std::unique_ptr<MemoryPool> extension);
    static void copyBytes(void* to, void const* from, UINT32 n);
    // The cases every block pool's resize starts with: size 0 frees, no pointer
    // allocates, another pool's pointer goes along the chain (logged under
    // `poolName` when no pool takes it). True when `result` is the answer.
    bool resizeOutsideThisPool(void* pointer, UINT32 size, char const* poolName, void*& result);

private:
    void takeHeapRegion(UINT32 regionSize);
    void takeSharedRegion(UINT32 regionSize);
    SINT32 readHeader() const;
    void writeHeader(SINT32 key);

    SINT32 key_;
    SINT32 segmentId_ = -1;
    UINT8* regionStart_ = nullptr;
    UINT8* pointerBegin_ = nullptr;
    UINT8* pointerEnd_ = nullptr;
    UINT32 firstId_;
    UINT32 idEnd_;
    bool serverProcess_;
    bool extendable_;
    std::unique_ptr<MemoryPool> extension_;
    std::unique_ptr<UINT8[]> heapRegion_;
};

// Passes straight through to the process heap.
class StdlibMemoryPool : public MemoryPool {
public:
    StdlibMemoryPool();
    void* allocMemory(UINT32 size) override;
    void* allocMemory(UINT32 size, UINT32 id) override;
    void clearMemory() override {}
    void freeMemory(void* pointer) override;
    void* resizeMemory(void* pointer, UINT32 size) override;
};

// Hands out blocks in ascending order; blocks are never freed singly.
class StaticMemoryPool : public MemoryPool {
public:
    StaticMemoryPool(UINT32 size, bool extendable, SINT32 key, bool serverProcess, UINT32 firstId = 0);
    void* allocMemory(UINT32 size) override;
    void* allocMemory(UINT32 size, UINT32 id) override;
    void clearMemory() override;
    void freeMemory(void*) override {}
    void* resizeMemory(void* pointer, UINT32 size) override;

    UINT32 getCursor() const { return cursor_; }

private:
    void* allocHere(UINT32 size);
    UINT32 cursor_;
};

// Keeps a table of blocks and the free gaps after them: blocks can be freed and resized.
class DynamicMemoryPool : public MemoryPool {
public:
    struct _entry_element_t {
        UINT32 used; // bytes of the block, a multiple of 4
        UINT32 free; // bytes of the gap after the block
    };
    using EntryTable = std::map<UINT32, _entry_element_t>;
    using EmptyTable = std::multimap<UINT32, UINT32>; // gap size -> entry id

    DynamicMemoryPool(UINT32 size, bool extendable, SINT32 key, bool serverProcess, UINT32 firstId = 0);
    void* allocMemory(UINT32 size) override;
    void* allocMemory(UINT32 size, UINT32 id) override;
    void clearMemory() override;
    void freeMemory(void* pointer) override;
    void* resizeMemory(void* pointer, UINT32 size) override;

    EntryTable const& getEntryTable() const { return entryTable_; }
    EmptyTable const& getEmptyTable() const { return emptyTable_; }

protected:
    void eraseEmptyTable(UINT32 size, UINT32 id);
    void insertEmptyTable(UINT32 size, UINT32 id);
    void insertEntryTable(UINT32 id, UINT32 used, UINT32 free);

private:
    void reset();
    DynamicMemoryPool* makeExtension();

    EntryTable entryTable_;
    EmptyTable emptyTable_;
};

} // namespace EvtSrv_tollan
