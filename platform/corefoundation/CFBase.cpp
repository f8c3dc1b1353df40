/*
 * Releases and compares objects of any kind by reading their common head and calling through its
 * class table.
 */
#include "platform/corefoundation/CFBase.h"

#include "platform/corefoundation/CFObject.h"

namespace {

TollanCFHead* headOf(CFTypeRef object) {
    return static_cast<TollanCFHead*>(const_cast<void*>(object));
}

} // namespace

void CFRelease(CFTypeRef object) {
    if (object == nullptr) return;
    TollanCFHead* head = headOf(object);
    if (head->constant) return;
    // fetch_sub returns the count before the drop, so 1 marks the last reference.
    if (head->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) head->cls->destroy(head);
}

bool CFEqual(CFTypeRef first, CFTypeRef second) {
    if (first == nullptr || second == nullptr) return false;
    if (first == second) return true;
    const TollanCFHead* a = headOf(first);
    const TollanCFHead* b = headOf(second);
    // Classes are compared first because equal casts both heads to its own kind.
    return a->cls == b->cls && a->cls->equal(a, b);
}
