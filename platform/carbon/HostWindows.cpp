/*
 * Keeps a process-wide map from window reference to attributes, changed by the register and
 * unregister calls and read by GetWindowAttributes, each under the same mutex.
 */
#include "platform/carbon/HostWindows.h"

#include <map>
#include <mutex>

namespace {

struct HostWindowTable {
    std::mutex lock;
    std::map<MPHostWindowRef, UINT32> attributes;
};

HostWindowTable& hostWindowTable() {
    // Built on the first call, so registration works even from another file's static initialiser.
    static HostWindowTable table;
    return table;
}

} // namespace

OSStatus GetWindowAttributes(MPHostWindowRef window, UINT32* attributes) {
    if (attributes == nullptr) return -50; // paramErr
    *attributes = 0;
    HostWindowTable& table = hostWindowTable();
    std::lock_guard guard(table.lock);
    auto found = table.attributes.find(window);
    if (found == table.attributes.end()) return errInvalidWindowRef;
    *attributes = found->second;
    return 0;
}

void HostWindowRegister_tollan(MPHostWindowRef window, UINT32 attributes) {
    HostWindowTable& table = hostWindowTable();
    std::lock_guard guard(table.lock);
    // Assignment replaces an earlier value, so one unregister forgets a window however often it
    // was registered.
    table.attributes[window] = attributes;
}

void HostWindowUnregister_tollan(MPHostWindowRef window) {
    HostWindowTable& table = hostWindowTable();
    std::lock_guard guard(table.lock);
    table.attributes.erase(window);
}
