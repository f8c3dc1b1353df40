#pragma once
// A whole image being stored into one block, value by value. Each store has a
// serial of its own, so an updater whose work for one changed value holds for
// every later value of the same store (raising a flag that nothing in the store
// lowers) can do that work once a store instead of once a value.
#include <cstdint>

namespace ModelSrv_tollan {

class ModelPart;

class WholeImageStore {
public:
    explicit WholeImageStore(ModelPart const* block);
    ~WholeImageStore();
    WholeImageStore(WholeImageStore const&) = delete;
    WholeImageStore& operator=(WholeImageStore const&) = delete;

    // The serial of the innermost store running on this thread when it stores into
    // block; 0 anywhere else (a single value set, another block's store, another
    // thread). Serials are never 0 and never repeat.
    static std::uint64_t serialOf(ModelPart const* block);
    // The serial of the innermost store running on this thread, whatever its block;
    // 0 outside one.
    static std::uint64_t innermostSerial();

private:
    ModelPart const* block_;
    std::uint64_t serial_;
    WholeImageStore* outer_;
};

} // namespace ModelSrv_tollan
