/*
 * Links the stores running on a thread into a chain through outer_ and numbers them from one
 * counter shared between threads; the lookups read the head of the chain alone.
 */
#include "services/model/ModelWholeStore.h"

#include <atomic>

namespace ModelSrv_tollan {

namespace {

std::atomic<std::uint64_t> lastSerial{0};
// Only the thread storing touches its own chain.
thread_local WholeImageStore* innermost [[gnu::tls_model("initial-exec")]] = nullptr;

} // namespace

// Relaxed order is enough because the numbers need only differ; adding 1 keeps 0 free to mean no
// store.
WholeImageStore::WholeImageStore(ModelPart const* block)
    : block_(block), serial_(lastSerial.fetch_add(1, std::memory_order_relaxed) + 1), outer_(innermost) {
    innermost = this;
}

WholeImageStore::~WholeImageStore() { innermost = outer_; }

std::uint64_t WholeImageStore::serialOf(ModelPart const* block) {
    WholeImageStore const* store = innermost;
    return store && store->block_ == block ? store->serial_ : 0;
}

std::uint64_t WholeImageStore::innermostSerial() {
    WholeImageStore const* store = innermost;
    return store ? store->serial_ : 0;
}

} // namespace ModelSrv_tollan
