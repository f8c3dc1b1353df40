#pragma once
// Updaters are told when a model part changes; an update manager is the part (or
// node) that keeps them and calls them. The first updater makes the part subscribe
// at the serving root, the last one to leave cancels that subscription.
//
// Ownership: an updater handed over as std::unique_ptr belongs to the manager and
// is destroyed when it leaves the list (or with the manager). An updater
// subscribed by plain pointer belongs to its caller, who unsubscribes it before it
// dies; the manager never deletes it.
#include "services/events/UDebug.h"
#include "services/model/ModelNode.h"
#include "services/model/ModelPart.h"
#include "services/model/ModelScratch.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace ModelSrv_tollan {

template <class T> class ModelUpdater {
public:
    virtual ~ModelUpdater() = default;
    virtual void update(ModelPart* /*part*/, T const& /*value*/, UINT32 /*index*/) {
        UDebug::dumpDummy("ModelUpdater::update:: call a base class method!\n");
    }
    virtual void update(ModelPart* /*part*/, char const* /*value*/, UINT32 /*index*/) {
        UDebug::dumpDummy("ModelUpdater::update:: call a base class method!\n");
    }
    virtual void initialize(ModelPart* /*part*/) {}
    virtual void postIncrease(ModelPart* /*part*/, UINT32 /*index*/) {
        UDebug::dumpDummy("ModelUpdater::postIncrease:: call a base class method!\n");
    }
    virtual void preDecrease(ModelPart* /*part*/, UINT32 /*index*/) {
        UDebug::dumpDummy("ModelUpdater::preDecrease:: call a base class method!\n");
    }
};

template <class Owner, class T> class ModelUpdateManager : public Owner {
public:
    using Updater = ModelUpdater<T>;

    explicit ModelUpdateManager(ModelPart* parent = nullptr, char const* name = nullptr) : Owner(parent, name) {}
    // The subscription is cancelled first; then the updaters the manager owns are
    // destroyed. Updaters it does not own are left alone.
    ~ModelUpdateManager() override {
        if (getUpdaterSum() > 0) this->unsubscribeToServer(this->getRoot());
        walking_ = 0;
        updaters_.reset();
    }

    UINT32 getUpdaterSum() const override {
        if (!updaters_) return 0;
        return static_cast<UINT32>(std::count_if(updaters_->begin(), updaters_->end(),
                                                 [](Entry const& e) { return e.updater != nullptr; }));
    }

    UINT32 handleEvent(UINT32 event) override {
        if (event != EvtTyp_Model_Initialize) return ModelResult_NotHandled;
        return callUpdaterInitialize();
    }

    UINT32 update(void*, UINT32) override { return ModelResult_NotHandled; }
    // Gives one updater the value (leaves and node vectors override).
    virtual UINT32 update(Updater*, void*, UINT32) { return ModelResult_NotHandled; }

    // Subscribes an updater the caller keeps owning.
    UINT32 subscribe(Updater* updater, bool withValue = false, UINT32 index = ModelPartIndex_All) {
        if (!updater) return ModelResult_NotHandled;
        return subscribeEntry(Entry{updater, nullptr}, withValue, index);
    }
    // Subscribes an updater the manager takes over.
    UINT32 subscribe(std::unique_ptr<Updater> updater, bool withValue = false, UINT32 index = ModelPartIndex_All) {
        if (!updater) return ModelResult_NotHandled;
        Updater* raw = updater.get();
        return subscribeEntry(Entry{raw, std::move(updater)}, withValue, index);
    }

    // updater null: every updater. Owned updaters are destroyed as they leave (the
    // manager is their only owner); deleteIt never deletes one the caller owns.
    UINT32 unsubscribe(Updater* updater, bool deleteIt = false) {
        (void)deleteIt;
        if (!updaters_) return ModelResult_Done;
        bool changed = false;
        for (Entry& e : *updaters_) {
            if (!e.updater || (updater && e.updater != updater)) continue;
            dropEntry(e);
            changed = true;
            if (updater) break;
        }
        compact();
        if (!changed && updater) return ModelResult_Done;
        if (getUpdaterSum() == 0) return this->unsubscribeToServer(this->getRoot());
        return ModelResult_Done;
    }

    // Every updater's update (this, value, index), in subscription order.
    UINT32 callUpdater(T& value, UINT32 index) {
        forEachUpdater([&](Updater* u) { u->update(this, value, index); });
        return ModelResult_Done;
    }
    UINT32 callUpdaterInitialize() {
        forEachUpdater([&](Updater* u) { u->initialize(this); });
        return ModelResult_Done;
    }

protected:
    struct Entry {
        Updater* updater;              // null once removed while the list is being walked
        std::unique_ptr<Updater> owned; // set when the manager owns it
    };

    // Walks the live list by position: updaters added meanwhile are called too,
    // those removed meanwhile are skipped and released after the walk.
    template <class F> void forEachUpdater(F&& f) {
        if (!updaters_) return;
        ++walking_;
        for (std::size_t i = 0; i < updaters_->size(); ++i) {
            Updater* u = (*updaters_)[i].updater;
            if (u) f(u);
        }
        --walking_;
        compact();
    }

private:
    UINT32 subscribeEntry(Entry entry, bool withValue, UINT32 index) {
        if (!updaters_) updaters_ = std::make_unique<std::vector<Entry>>();
        Updater* updater = entry.updater;
        updaters_->push_back(std::move(entry));
        if (!withValue) {
            if (getUpdaterSum() == 1) return this->subscribeToServer(this->getRoot(), false, nullptr, index);
            return ModelResult_Done;
        }
        ModelRoot* root = this->getRoot();
        UINT32 size = this->getMemorySize(index);
        ModelScratch scratch(size);
        UINT32 r = size ? this->getFromServer(scratch.data(), index, root, false) : ModelResult_NotFound;
        if (r == ModelResult_Done) update(updater, scratch.data(), index);
        return this->subscribeToServer(root, r == ModelResult_Done, scratch.data(), index);
    }

    void dropEntry(Entry& e) {
        e.updater = nullptr;
        ++dropped_;
        if (walking_ == 0) e.owned.reset();
    }

    // Every store walks the list: with nothing dropped there is nothing to move.
    void compact() {
        if (walking_ == 0 && dropped_ != 0 && updaters_) compactDropped();
    }
    void compactDropped() {
        dropped_ = 0;
        // Destroying an owned updater may run code that touches this list: move the
        // dead entries out first.
        std::vector<Entry> dead;
        auto keep = std::stable_partition(updaters_->begin(), updaters_->end(),
                                          [](Entry const& e) { return e.updater != nullptr; });
        for (auto it = keep; it != updaters_->end(); ++it) dead.push_back(std::move(*it));
        updaters_->erase(keep, updaters_->end());
    }

    std::unique_ptr<std::vector<Entry>> updaters_;
    UINT32 walking_ = 0;
    // Entries emptied since the last compaction.
    UINT32 dropped_ = 0;
};

// Keeps one updater subscribed for the guard's lifetime. Declare it after the
// part and after the updater, so that it goes first.
template <class Manager> class ModelSubscription {
public:
    ModelSubscription(Manager& manager, typename Manager::Updater* updater, bool withValue = false,
                      UINT32 index = ModelPartIndex_All)
        : manager_(&manager), updater_(updater), result_(manager.subscribe(updater, withValue, index)) {}
    ModelSubscription(ModelSubscription const&) = delete;
    ModelSubscription& operator=(ModelSubscription const&) = delete;
    ~ModelSubscription() {
        if (manager_) manager_->unsubscribe(updater_);
    }
    UINT32 result() const { return result_; }

private:
    Manager* manager_;
    typename Manager::Updater* updater_;
    UINT32 result_;
};

} // namespace ModelSrv_tollan
