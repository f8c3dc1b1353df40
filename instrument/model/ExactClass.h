#pragma once
// The exact-class test that several per-value paths make before a cast.
#include <typeinfo>

namespace CMA_tollan {

// p as Exact when its dynamic class is Exact itself (not a class derived from
// it), else null: one type comparison where a dynamic_cast would walk the
// class hierarchy.
template <class Exact, class Base> Exact* exactly(Base* p) {
    return p && typeid(*p) == typeid(Exact) ? static_cast<Exact*>(p) : nullptr;
}

} // namespace CMA_tollan
