#pragma once
// Base of the controller's cross-parameter rules: an updater that runs its rule
// (exec) for every change of the blocks it watches while it is enabled. It
// subscribes to each block for all parameters, without delivery of the current
// values, and leaves every block it watches before it goes, so no block keeps a
// pointer to it.
#include "services/model/ModelDefs.h"
#include "services/model/ModelPart.h"
#include "services/model/ModelUpdater.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace CMA_tollan {

template <class T> class TriggerUpdater : public ModelSrv_tollan::ModelUpdater<T> {
public:
    using Block = ModelSrv_tollan::ModelUpdateManager<ModelSrv_tollan::ModelPart, T>;

    TriggerUpdater() = default;
    TriggerUpdater(TriggerUpdater const&) = delete;
    TriggerUpdater& operator=(TriggerUpdater const&) = delete;
    ~TriggerUpdater() override { unwatchAll(); }

    using ModelSrv_tollan::ModelUpdater<T>::update;
    void update(ModelSrv_tollan::ModelPart* block, T const& value, UINT32 id) override {
        if (enabled) exec(block, value, id);
    }
    // The rule: block holds the changed parameter, id is its index in the block.
    virtual void exec(ModelSrv_tollan::ModelPart*, T const&, UINT32) {}

    bool isWatching(Block const& block) const {
        return std::find(blocks_.begin(), blocks_.end(), &block) != blocks_.end();
    }
    UINT32 watchedSum() const { return static_cast<UINT32>(blocks_.size()); }

    // Switched by the loader and the jobs while another thread may be storing.
    std::atomic<bool> enabled{true};

protected:
    // A block already watched is not subscribed twice.
    void watch(Block& block) {
        if (isWatching(block)) return;
        block.subscribe(this, false, ModelSrv_tollan::ModelPartIndex_All);
        blocks_.push_back(&block);
    }
    // Concrete rules call this first in their destructors, so that no block can
    // reach a half-destroyed rule.
    void unwatchAll() {
        while (!blocks_.empty()) {
            Block* block = blocks_.back();
            blocks_.pop_back();
            block->unsubscribe(this);
        }
    }

private:
    std::vector<Block*> blocks_;
};

extern template class TriggerUpdater<UINT8>;
extern template class TriggerUpdater<UINT16>;

} // namespace CMA_tollan
