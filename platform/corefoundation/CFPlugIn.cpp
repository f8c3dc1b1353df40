/*
 * Maps factory UUIDs to a creation function and the types it makes, in one mutex-guarded vector
 * searched linearly by UUID bytes. The two register calls may come in either order, since
 * whichever runs first adds the entry and the other completes it. Instance creation looks up the
 * entry under the lock, then calls the function after letting go of it.
 */
#include "platform/corefoundation/CFPlugIn.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

bool sameBytes(const CFUUIDBytes& first, const CFUUIDBytes& second) {
    return std::memcmp(&first, &second, sizeof(CFUUIDBytes)) == 0;
}

struct FactoryEntry {
    CFUUIDBytes factory;
    // Null while only types have been registered for this factory.
    CFPlugInFactoryFunction function;
    std::vector<CFUUIDBytes> types;
};

struct Registry {
    std::mutex lock;
    std::vector<FactoryEntry> factories;

    // The caller must hold the lock. The pointer refers into the vector, so adding or erasing an
    // entry can invalidate it.
    FactoryEntry* find(const CFUUIDBytes& factory) {
        auto found = std::find_if(factories.begin(), factories.end(), [&](const FactoryEntry& entry) {
            return sameBytes(entry.factory, factory);
        });
        return found == factories.end() ? nullptr : &*found;
    }

    FactoryEntry& findOrAdd(const CFUUIDBytes& factory) {
        if (FactoryEntry* entry = find(factory)) return *entry;
        return factories.emplace_back(FactoryEntry{factory, nullptr, {}});
    }
};

// Never destroyed: add-ons may still create instances while statics go away.
Registry& registry() {
    static auto* table = new Registry;
    return *table;
}

} // namespace

bool CFPlugInRegisterFactoryFunction(CFUUIDRef factoryUUID, CFPlugInFactoryFunction function) {
    if (factoryUUID == nullptr || function == nullptr) return false;
    Registry& table = registry();
    std::lock_guard guard(table.lock);
    FactoryEntry& entry = table.findOrAdd(CFUUIDGetUUIDBytes(factoryUUID));
    // An entry that holds only types has a null function and is filled in here; one that already
    // has a function keeps it.
    if (entry.function != nullptr) return false;
    entry.function = function;
    return true;
}

bool CFPlugInRegisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
    if (factoryUUID == nullptr || typeUUID == nullptr) return false;
    const CFUUIDBytes type = CFUUIDGetUUIDBytes(typeUUID);
    Registry& table = registry();
    std::lock_guard guard(table.lock);
    FactoryEntry& entry = table.findOrAdd(CFUUIDGetUUIDBytes(factoryUUID));
    const bool known = std::any_of(entry.types.begin(), entry.types.end(),
                                   [&](const CFUUIDBytes& each) { return sameBytes(each, type); });
    // A repeated type is not stored twice, yet the call still returns true.
    if (!known) entry.types.push_back(type);
    return true;
}

bool CFPlugInUnregisterFactory(CFUUIDRef factoryUUID) {
    if (factoryUUID == nullptr) return false;
    const CFUUIDBytes factory = CFUUIDGetUUIDBytes(factoryUUID);
    Registry& table = registry();
    std::lock_guard guard(table.lock);
    const auto before = table.factories.size();
    std::erase_if(table.factories,
                  [&](const FactoryEntry& entry) { return sameBytes(entry.factory, factory); });
    return table.factories.size() != before;
}

void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
    if (factoryUUID == nullptr || typeUUID == nullptr) return nullptr;
    const CFUUIDBytes type = CFUUIDGetUUIDBytes(typeUUID);
    // The function pointer is copied out because the entry may move or vanish once the lock is
    // released. The mutex is not recursive, so a factory that registers another one would deadlock
    // if called inside this block.
    CFPlugInFactoryFunction function = nullptr;
    {
        Registry& table = registry();
        std::lock_guard guard(table.lock);
        const FactoryEntry* entry = table.find(CFUUIDGetUUIDBytes(factoryUUID));
        if (entry == nullptr) return nullptr;
        const bool makesType = std::any_of(entry->types.begin(), entry->types.end(),
                                           [&](const CFUUIDBytes& each) { return sameBytes(each, type); });
        if (!makesType) return nullptr;
        function = entry->function;
    }
    return function == nullptr ? nullptr : function(allocator, typeUUID);
}
