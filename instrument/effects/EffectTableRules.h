#pragma once
// Compile-time helpers of the effect tables: the unused slot, the lists that are
// derived from another family's list, the filler for presets whose values are not
// known, and the rules every family's tables keep (checked by static_assert where
// the tables are defined).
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

// Values for a type's first preset where the instrument's data do not give it:
// spread inside each used parameter's range; unused slots hold 0.
template <std::size_t N>
constexpr std::array<UINT16, N> generatedPreset(std::array<EffectParamSpecEntry, N> const& list, UINT32 preset) {
    std::array<UINT16, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        EffectParamSpecEntry const& e = list[i];
        if (e.sum == 0) continue;
        UINT32 span = static_cast<UINT32>(e.maximum - e.minimum);
        UINT32 step = 3 + (preset * 7 + static_cast<UINT32>(i) * 3) % 11; // 3..13 sixteenths
        values[i] = static_cast<UINT16>(e.minimum + span * step / 16);
    }
    return values;
}

constexpr bool sameText(char const* a, char const* b) {
    if (!a || !b) return a == b;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// A value that a preset's name fixes: the preset of that name of the type of that
// name holds the value at the parameter of that name (a flat EQ has no gain).
struct EffectNamedValue {
    char const* type;
    char const* preset;
    char const* parameter;
    UINT16 value;
};

// Values for a preset the instrument's data do not give: the values the type
// starts with (its first preset), then whatever the preset's name fixes.
template <std::size_t N, std::size_t R>
constexpr std::array<UINT16, N> namedPreset(std::array<EffectParamSpecEntry, N> const& list,
                                            std::array<UINT16, N> values, char const* type, char const* preset,
                                            EffectNamedValue const (&fixed)[R]) {
    for (EffectNamedValue const& f : fixed) {
        if (!sameText(f.type, type) || !sameText(f.preset, preset)) continue;
        for (std::size_t i = 0; i < N; ++i)
            if (list[i].sum != 0 && sameText(list[i].name, f.parameter)) values[i] = f.value;
    }
    return values;
}

// The master family's "Multi Band Comp" presets sit five steps lower on the three
// thresholds (slots 2, 6 and 10) than the insertion ones, never below 73.
constexpr EffectTemplateValues withLowerThresholds(EffectTemplateValues values) {
    for (std::size_t slot : {std::size_t{2}, std::size_t{6}, std::size_t{10}}) {
        UINT16& v = values[slot - 1];
        v = static_cast<UINT16>(v >= 78 ? v - 5 : 73);
    }
    return values;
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

// Whether a fixed value holds in a family: true when the family has no type of
// that name; else the type must have the preset and the parameter, in range, and
// the preset must hold the value.
constexpr bool namedValueHolds(EffectTypeEntry const* types, UINT32 typeSum, UINT32 parameterSum,
                               EffectNamedValue const& f) {
    for (UINT32 t = 0; t < typeSum; ++t) {
        EffectTypeEntry const& type = types[t];
        if (!sameText(type.name, f.type)) continue;
        bool found = false;
        for (UINT32 k = 0; k < type.templateSum; ++k) {
            if (!sameText(type.templates[k].name, f.preset)) continue;
            for (UINT32 i = 0; i < parameterSum; ++i) {
                EffectParamSpecEntry const& e = type.parameters[i];
                if (e.sum == 0 || !sameText(e.name, f.parameter)) continue;
                if (f.value < e.minimum || f.value > e.maximum || type.templates[k].values[i] != f.value)
                    return false;
                found = true;
            }
        }
        return found;
    }
    return true;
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
