#include "services/events/MemoryPool.h"

#include "services/events/UDebug.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <utility>

namespace EvtSrv_tollan {

std::atomic<UINT32> MemoryPool::counter{0};

namespace {

// Segments are private to the user that runs the server and its clients.
constexpr int SegmentMode = 0600;
// How many keys after the first one getUnusedKey tries before giving up.
constexpr UINT32 KeyCandidates = 100;

UINT64 regionSizeFor(UINT32 size) {
    UINT64 const wanted = UINT64(size) + MemoryPool::HeaderSize;
    return (wanted + MemoryPool::PageSize - 1) / MemoryPool::PageSize * MemoryPool::PageSize;
}

std::uintptr_t address(void const* p) { return reinterpret_cast<std::uintptr_t>(p); }

bool processIsGone(pid_t pid) { return pid > 0 && kill(pid, 0) == -1 && errno == ESRCH; }

enum class KeyState { Free, Stale, Taken };

// Free: no segment has the key. Stale: a segment of our user whose creator has
// ended. Taken: anything else (another user's segment, or a live creator's).
KeyState probeKey(key_t key, int& segment) {
    segment = shmget(key, 0, 0);
    if (segment < 0) return errno == ENOENT ? KeyState::Free : KeyState::Taken;
    shmid_ds info{};
    if (shmctl(segment, IPC_STAT, &info) != 0) return KeyState::Taken;
    if (info.shm_perm.cuid != geteuid() || !processIsGone(info.shm_cpid)) return KeyState::Taken;
    return KeyState::Stale;
}

bool removeIfStale(key_t key) {
    int segment = -1;
    return probeKey(key, segment) == KeyState::Stale && shmctl(segment, IPC_RMID, nullptr) == 0;
}

} // namespace

MemoryPool::MemoryPool(UINT32 size, bool extendable, SINT32 key, bool serverProcess, UINT32 firstId)
    : key_(key), firstId_(firstId), idEnd_(firstId), serverProcess_(serverProcess), extendable_(extendable) {
    UINT64 const regionSize = regionSizeFor(size);
    // Every id of the pool, and the rounding of its last block, must stay below IdVoid.
    bool const fits = UINT64(firstId) + regionSize <= UINT64(IdVoid);
    bool const heap = key == HeapKey;
    if (heap) {
        serverProcess_ = true;
        if (fits) takeHeapRegion(static_cast<UINT32>(regionSize));
    } else {
        counter.fetch_add(1, std::memory_order_relaxed);
        if (fits) takeSharedRegion(static_cast<UINT32>(regionSize));
    }
    if (!regionStart_) {
        UDebug::dumpError("MemoryPool:: failed : create %s memory [ size = %d ].\n", heap ? "heap" : "shared",
                          static_cast<int>(regionSize > INT_MAX ? INT_MAX : regionSize));
        return;
    }
    pointerBegin_ = regionStart_ + HeaderSize;
    pointerEnd_ = regionStart_ + regionSize;
    idEnd_ = firstId + static_cast<UINT32>(regionSize) - HeaderSize;
    if (serverProcess_) writeHeader(key_);
}

void MemoryPool::takeHeapRegion(UINT32 regionSize) {
    heapRegion_.reset(new (std::nothrow) UINT8[regionSize]());
    regionStart_ = heapRegion_.get();
}

void MemoryPool::takeSharedRegion(UINT32 regionSize) {
    int segment = -1;
    if (serverProcess_) {
        // Never share a segment we did not create; a stale one of ours is reclaimed.
        segment = shmget(key_, regionSize, IPC_CREAT | IPC_EXCL | SegmentMode);
        if (segment < 0 && errno == EEXIST && removeIfStale(key_))
            segment = shmget(key_, regionSize, IPC_CREAT | IPC_EXCL | SegmentMode);
        if (segment < 0) return;
    } else {
        // The private key would make a new segment that nobody removes.
        if (key_ == IPC_PRIVATE) return;
        segment = shmget(key_, regionSize, 0);
        if (segment < 0) return;
        shmid_ds info{};
        if (shmctl(segment, IPC_STAT, &info) != 0 || info.shm_perm.cuid != geteuid() ||
            info.shm_segsz < regionSize)
            return;
    }
    void* at = shmat(segment, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        if (serverProcess_) shmctl(segment, IPC_RMID, nullptr);
        return;
    }
    segmentId_ = segment;
    regionStart_ = static_cast<UINT8*>(at);
}

MemoryPool::~MemoryPool() {
    deleteExtendMemory();
    if (segmentId_ < 0) return; // a heap region goes with heapRegion_
    if (regionStart_ && shmdt(regionStart_) != 0) UDebug::dumpError("MemoryPool:: failed : detach shared memory.\n");
    if (serverProcess_ && shmctl(segmentId_, IPC_RMID, nullptr) != 0)
        UDebug::dumpError("MemoryPool:: failed : delete shared memory [ id = %d ].\n", segmentId_);
}

// One pool after the other, so that a long chain does not nest its destructors.
void MemoryPool::deleteExtendMemory() {
    std::unique_ptr<MemoryPool> next = std::move(extension_);
    while (next) {
        std::unique_ptr<MemoryPool> after = std::move(next->extension_);
        next.reset();
        next = std::move(after);
    }
}

SINT32 MemoryPool::readHeader() const {
    SINT32 key;
    std::memcpy(&key, regionStart_, sizeof key);
    return key;
}

void MemoryPool::writeHeader(SINT32 key) { std::memcpy(regionStart_, &key, sizeof key); }

bool MemoryPool::isEnablePointer(void const* pointer) const {
    return address(pointerBegin_) <= address(pointer) && address(pointer) < address(pointerEnd_);
}

UINT32 MemoryPool::getObjectId(void const* pointer) const {
    return static_cast<UINT32>(address(pointer) - address(pointerBegin_)) + firstId_;
}

void* MemoryPool::getObjectPointer(UINT32 id) const {
    return reinterpret_cast<void*>(address(pointerBegin_) + UINT32(id - firstId_));
}

UINT32 MemoryPool::getId(void const* pointer) const {
    for (MemoryPool const* pool = this; pool; pool = pool->extension_.get())
        if (pool->isEnablePointer(pointer)) return pool->getObjectId(pointer);
    return IdVoid;
}

void* MemoryPool::getPointer(UINT32 id) const {
    for (MemoryPool const* pool = this; pool; pool = pool->extension_.get())
        if (pool->isEnableId(id)) return pool->getObjectPointer(id);
    return nullptr;
}

SINT32 MemoryPool::getNextKey() {
    if (!regionStart_ || key_ == HeapKey) return HeapKey;
    if (!serverProcess_) return readHeader();
    SINT32 const key = getUnusedKey();
    writeHeader(key);
    return key;
}

bool MemoryPool::getExtensionKey(SINT32& key) {
    if (!regionStart_) return false;
    if (key_ == HeapKey) {
        key = HeapKey;
        return true;
    }
    if (serverProcess_) getNextKey();
    key = readHeader();
    // A client follows only a chain that its server has made: the header still
    // holding this segment's own key means there is no next segment yet.
    if (!serverProcess_ && (key == key_ || key == HeapKey)) return false;
    return true;
}

MemoryPool* MemoryPool::setExtension(std::unique_ptr<MemoryPool> extension) {
    extension_ = std::move(extension);
    return extension_.get();
}

bool MemoryPool::resizeOutsideThisPool(void* pointer, UINT32 size, char const* poolName, void*& result) {
    result = nullptr;
    if (size == 0) {
        freeMemory(pointer);
        return true;
    }
    if (!pointer) {
        result = allocMemory(size);
        return true;
    }
    if (isEnablePointer(pointer)) return false;
    if (MemoryPool* extension = getExtendMemory())
        result = extension->resizeMemory(pointer, size);
    else
        UDebug::dumpDummy("%s::resizeMemory) bad pointer %08X !\n", poolName,
                          static_cast<UINT32>(address(pointer)));
    return true;
}

void MemoryPool::copyBytes(void* to, void const* from, UINT32 n) {
    if (n) std::memmove(to, from, n);
}

SINT32 MemoryPool::getUnusedKey() { return getUnusedKey(static_cast<SINT32>(getpid()), counter.load()); }

SINT32 MemoryPool::getUnusedKey(SINT32 pid, UINT32 count) {
    SINT32 first = HeapKey;
    for (UINT32 i = 0; i < KeyCandidates; ++i) {
        SINT64 const candidate = SINT64(pid) * 100 + count + i;
        if (candidate <= 0 || candidate > INT32_MAX) break; // 0 is the private key
        SINT32 const key = static_cast<SINT32>(candidate);
        if (first == HeapKey) first = key;
        int segment = -1;
        switch (probeKey(key, segment)) {
        case KeyState::Free: return key;
        case KeyState::Stale:
            if (shmctl(segment, IPC_RMID, nullptr) == 0) return key;
            break;
        case KeyState::Taken: break;
        }
    }
    // Every candidate is in use: the first one is returned and creating it fails.
    return first;
}

// ---------------------------------------------------------------------------

StdlibMemoryPool::StdlibMemoryPool() : MemoryPool(0, false, HeapKey, false, 0) {}

void* StdlibMemoryPool::allocMemory(UINT32 size) { return std::malloc(size); }

void* StdlibMemoryPool::allocMemory(UINT32, UINT32) { return nullptr; }

void StdlibMemoryPool::freeMemory(void* pointer) { std::free(pointer); }

void* StdlibMemoryPool::resizeMemory(void* pointer, UINT32 size) {
    if (size == 0) {
        std::free(pointer);
        return nullptr;
    }
    return std::realloc(pointer, size);
}

} // namespace EvtSrv_tollan
