#pragma once
// Compile-time helpers of the effect tables: the unused slot, the lists that are
// derived from another family's list, and the rules every family's tables keep
// (checked by static_assert where the tables are defined).
#include "instrument/effects/EffectTables.h"

#include <cstddef>

namespace CMA_tollan {

inline constexpr EffectParamSpecEntry unusedSlot{"---", 0, 0, 0, 0, 0, nullptr, EffectDisplay_Plain};

template <std::size_t N> constexpr std::array<EffectParamSpecEntry, N> unusedParamList() {
    std::array<EffectParamSpecEntry, N> list{};
    for (auto& e : list) e = unusedSlot;
    return list;
}

// slot counts from 1, as the effect parameters do.
constexpr EffectParamList withUnusedSlot(EffectParamList list, std::size_t slot) {
    list[slot - 1] = unusedSlot;
    return list;
}

// The reverb family's own delays reach 127 where the insertion ones stop at 63.
constexpr EffectParamList withWideDelays(EffectParamList list) {
    for (std::size_t slot : {std::size_t{3}, std::size_t{11}}) {
        list[slot - 1].maximum = 127;
        list[slot - 1].sum = 128;
    }
    return list;
}

constexpr bool sameText(char const* a, char const* b) {
    if (!a || !b) return a == b;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

constexpr bool isWellFormedParameter(EffectParamSpecEntry const& e) {
    if (e.reserved != 0) return false;
    if (e.sum == 0)
        return sameText(e.name, "---") && e.maximum == 0 && e.minimum == 0 && e.center == 0 &&
               e.valueStrings == nullptr && e.displayKind == EffectDisplay_Plain;
    return e.name != nullptr && e.minimum <= e.maximum &&
           e.sum == static_cast<UINT32>(e.maximum - e.minimum + 1) &&
           (e.displayKind == EffectDisplay_Plain || e.displayKind == EffectDisplay_DelayTime);
}

// Every type has parameters and at least one preset whose values lie in the used
// parameters' ranges; categories start at type 0 and ascend strictly.
constexpr bool isWellFormedFamily(EffectTypeEntry const* types, UINT32 typeSum, EffectCategoryEntry const* categories,
                                  UINT32 categorySum, UINT32 parameterSum) {
    for (UINT32 t = 0; t < typeSum; ++t) {
        EffectTypeEntry const& type = types[t];
        if (!type.name || !type.parameters || !type.templates || type.templateSum == 0) return false;
        for (UINT32 i = 0; i < parameterSum; ++i)
            if (!isWellFormedParameter(type.parameters[i])) return false;
        for (UINT32 k = 0; k < type.templateSum; ++k) {
            if (!type.templates[k].name || !type.templates[k].values) return false;
            for (UINT32 i = 0; i < parameterSum; ++i) {
                EffectParamSpecEntry const& e = type.parameters[i];
                UINT16 v = type.templates[k].values[i];
                if (e.sum != 0 && (v < e.minimum || v > e.maximum)) return false;
            }
        }
    }
    if (categorySum == 0 || categories[0].firstType != 0) return false;
    for (UINT32 c = 0; c < categorySum; ++c) {
        if (categories[c].firstType >= typeSum) return false;
        if (c > 0 && categories[c].firstType <= categories[c - 1].firstType) return false;
    }
    return true;
}

} // namespace CMA_tollan
