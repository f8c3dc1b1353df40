/*
 * Implements UUID objects as a common head followed by the raw bytes, with the destroy and
 * equality functions that CFRelease and CFEqual reach through the head. Created UUIDs are counted
 * and belong to the caller, while constant ones are shared from a process-wide table. Both come
 * from makeUUID and differ only in the constant flag.
 */
#include "platform/corefoundation/CFUUID.h"

#include "platform/corefoundation/CFObject.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

struct TollanCFUUID {
    TollanCFHead head;
    CFUUIDBytes bytes;
};
// CFRelease and CFEqual reach the head through the object's address.
static_assert(std::is_standard_layout_v<TollanCFUUID>);

namespace {

TollanCFUUID* uuidOf(TollanCFHead* head) {
    // Going through void* is valid because a standard-layout struct shares its address with its
    // first member.
    return static_cast<TollanCFUUID*>(static_cast<void*>(head));
}

const TollanCFUUID* uuidOf(const TollanCFHead* head) {
    return static_cast<const TollanCFUUID*>(static_cast<const void*>(head));
}

void destroyUUID(TollanCFHead* head) {
    delete uuidOf(head);
}

bool equalUUIDs(const TollanCFHead* first, const TollanCFHead* second) {
    return std::memcmp(&uuidOf(first)->bytes, &uuidOf(second)->bytes, sizeof(CFUUIDBytes)) == 0;
}

// The address of this object also identifies the kind, since CFEqual compares cls pointers.
constexpr TollanCFClass kUUIDClass{"CFUUID", destroyUUID, equalUUIDs};

TollanCFUUID* makeUUID(const CFUUIDBytes& bytes, bool constant) {
    auto* uuid = new (std::nothrow) TollanCFUUID{};
    if (uuid == nullptr) return nullptr;
    uuid->head.cls = &kUUIDClass;
    // The one reference belongs to the caller. Relaxed order is enough as no other thread can see
    // the object yet.
    uuid->head.refs.store(1, std::memory_order_relaxed);
    uuid->head.constant = constant;
    uuid->bytes = bytes;
    return uuid;
}

// Constant UUIDs live as long as the process: the table is never destroyed, so
// a constant stays valid even while other statics are being torn down.
struct ConstantTable {
    std::mutex lock;
    // Held by pointer so that a UUID keeps its address when the vector grows.
    std::vector<std::unique_ptr<TollanCFUUID>> uuids;
};

ConstantTable& constants() {
    static auto* table = new ConstantTable;
    return *table;
}

} // namespace

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes) {
    return makeUUID(bytes, false);
}

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, UINT8 byte0, UINT8 byte1, UINT8 byte2, UINT8 byte3,
                                         UINT8 byte4, UINT8 byte5, UINT8 byte6, UINT8 byte7, UINT8 byte8,
                                         UINT8 byte9, UINT8 byte10, UINT8 byte11, UINT8 byte12, UINT8 byte13,
                                         UINT8 byte14, UINT8 byte15) {
    const CFUUIDBytes bytes{byte0, byte1, byte2,  byte3,  byte4,  byte5,  byte6,  byte7,
                            byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15};
    ConstantTable& table = constants();
    // Covers both search and insertion, so two threads asking for the same new bytes get one
    // object.
    std::lock_guard guard(table.lock);
    for (const auto& uuid : table.uuids) {
        if (std::memcmp(&uuid->bytes, &bytes, sizeof bytes) == 0) return uuid.get();
    }
    TollanCFUUID* uuid = makeUUID(bytes, true);
    if (uuid == nullptr) return nullptr;
    table.uuids.emplace_back(uuid);
    return uuid;
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) {
    if (uuid == nullptr) return CFUUIDBytes{};
    return uuid->bytes;
}
