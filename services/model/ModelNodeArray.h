#pragma once
// A node whose children are a fixed array of T built with it: element i is child i
// with id i. T is a part class with a constructor (ModelPart* parent, char const* name).
#include "services/events/UDebug.h"
#include "services/model/ModelNode.h"

#include <memory>
#include <vector>

namespace ModelSrv_tollan {

template <class T, UINT32 N> class ModelNodeArray : public ModelNode {
public:
    ModelNodeArray(ModelPart* parent, char const* name, UINT32 count) : ModelNode(parent, name) {
        elements_.reserve(count);
        for (UINT32 i = 0; i < count; ++i) elements_.push_back(std::make_unique<T>(this, nullptr));
    }
    ~ModelNodeArray() override {
        while (!elements_.empty()) elements_.pop_back();
    }

    // An index at or beyond the count is the caller's fault; it gets a detached
    // stand-in without memory or root, on which every store and read is refused.
    virtual T& operator[](UINT32 index) {
        if (index < elements_.size()) return *elements_[index];
        UDebug::dumpDummy("ModelNodeArray::operator[] :: don't have a child part. / id [%d]\n", static_cast<int>(index));
        UDEBUG_LOCATION();
        UDebug::dumpError("ModelNodeArray::operator[] :: index %u beyond count %u.\n", index,
                          static_cast<UINT32>(elements_.size()));
        if (!outside_) outside_ = std::make_unique<T>(nullptr, nullptr);
        return *outside_;
    }
    UINT32 getElementCount() const { return static_cast<UINT32>(elements_.size()); }

private:
    std::vector<std::unique_ptr<T>> elements_;
    std::unique_ptr<T> outside_;
};

} // namespace ModelSrv_tollan
