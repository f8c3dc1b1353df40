#pragma once
// Temporary space for one value on its way into the model: decoded, corrected and
// compared there before it is copied into the image. Small values stay on the
// stack; a whole node or a large array goes to the heap, so that a store of any
// size cannot overflow the stack. Each store has its own, so nested stores (from
// inside an updater or a correction) never share one.
#include "tollan_types.h"

#include <cstring>
#include <memory>

namespace ModelSrv_tollan {

class ModelScratch {
public:
    static constexpr UINT32 InlineSize = 64;

    // zeroed false: the caller fills every byte itself.
    explicit ModelScratch(UINT32 size, bool zeroed = true) : size_(size) {
        if (size > InlineSize) {
            heap_.reset(zeroed ? new unsigned char[size]() : new unsigned char[size]);
            data_ = heap_.get();
        } else {
            data_ = inline_;
            if (zeroed) std::memset(inline_, 0, size);
        }
    }
    ModelScratch(ModelScratch const&) = delete;
    ModelScratch& operator=(ModelScratch const&) = delete;

    void* data() { return data_; }
    unsigned char* bytes() { return data_; }
    UINT32 size() const { return size_; }
    bool isOnHeap() const { return heap_ != nullptr; }

private:
    alignas(16) unsigned char inline_[InlineSize];
    std::unique_ptr<unsigned char[]> heap_;
    unsigned char* data_;
    UINT32 size_;
};

} // namespace ModelSrv_tollan
