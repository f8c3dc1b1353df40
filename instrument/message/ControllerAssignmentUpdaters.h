#pragma once
// The caches a physical controller matches control changes against: its assigned
// control number, followed in the system model's 8-bit system block, and the
// parts' receive switches, followed in the 8-bit block of every multi part. The
// owner subscribes them for every index without the first update, reads the
// current values into the fields itself, and unsubscribes them before they die.
// They only store the value the block hands them: they read, send and write
// nothing, so each call stays one or two comparisons and at most one store.
#include "services/events/UDebug.h"
#include "services/model/ModelUpdater.h"
#include "tollan_types.h"

#include <array>

namespace CMA_tollan {

// "Receive Control Change" in a multi part's 8-bit block.
inline constexpr UINT32 PartParam8Index_ReceiveControlChange = 24;

namespace controller_assignment {

// The part a multi part block belongs to is the id of the node holding it. A
// block under no node, or under one whose id is past the cache, names no entry:
// nothing is stored for it.
inline bool partNumberOf(ModelSrv_tollan::ModelPart const* block, UINT32 partSum, UINT32& part) {
    ModelSrv_tollan::ModelPart const* node = block ? block->getParentNode() : nullptr;
    if (!node) {
        UDebug::dumpDummy("ReceiveSwitchUpdater::update:: block without a part node.\n");
        return false;
    }
    UINT32 const id = node->getId();
    if (id >= partSum) {
        UDebug::dumpDummy("ReceiveSwitchUpdater::update:: part id over range. / id [%u]\n", id);
        return false;
    }
    part = id;
    return true;
}

} // namespace controller_assignment

// The control number assigned in system parameter N; 0 means not assigned.
template <class T, UINT32 N> class PhysycalControlNumberUpdater : public ModelSrv_tollan::ModelUpdater<T> {
public:
    static constexpr UINT32 FollowedIndex = N;

    using ModelSrv_tollan::ModelUpdater<T>::update;
    void update(ModelSrv_tollan::ModelPart* /*block*/, T const& value, UINT32 index) override {
        if (index == N) number = value;
    }

    T number = 0;
};

// Per part: "Receive Control Change" and the part's own switch for this control
// (part parameter R).
template <class T, UINT32 R, UINT32 PartSum>
class PhysycalControlReceiveSwitchUpdater : public ModelSrv_tollan::ModelUpdater<T> {
    static_assert(PartSum > 0);
    static_assert(R != PartParam8Index_ReceiveControlChange, "the control's switch is a parameter of its own");

public:
    static constexpr UINT32 FollowedIndex = R;

    using ModelSrv_tollan::ModelUpdater<T>::update;
    void update(ModelSrv_tollan::ModelPart* block, T const& value, UINT32 index) override {
        std::array<T, PartSum>* entries = index == PartParam8Index_ReceiveControlChange ? &receiveControlChange
                                          : index == R                                  ? &receiveSwitch
                                                                                        : nullptr;
        if (!entries) return;
        UINT32 part = 0;
        if (controller_assignment::partNumberOf(block, PartSum, part)) (*entries)[part] = value;
    }

    std::array<T, PartSum> receiveControlChange{};
    std::array<T, PartSum> receiveSwitch{};
};

// Per part: "Receive Control Change" only.
template <class T, UINT32 PartSum> class ReceiveSwitchUpdater : public ModelSrv_tollan::ModelUpdater<T> {
    static_assert(PartSum > 0);

public:
    using ModelSrv_tollan::ModelUpdater<T>::update;
    void update(ModelSrv_tollan::ModelPart* block, T const& value, UINT32 index) override {
        if (index != PartParam8Index_ReceiveControlChange) return;
        UINT32 part = 0;
        if (controller_assignment::partNumberOf(block, PartSum, part)) receiveControlChange[part] = value;
    }

    std::array<T, PartSum> receiveControlChange{};
};

} // namespace CMA_tollan
