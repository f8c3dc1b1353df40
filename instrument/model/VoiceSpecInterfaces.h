#pragma once
// The spec interfaces of the voice blocks. The common and element 8-bit specs take
// some parameters' values from value lists (controller sources and destinations,
// LFO destinations, filter type, output select) and let the sub-category range
// follow the main category.
#include "instrument/model/ParamSpecTableInterface.h"
#include "instrument/model/VoiceParamSpecs.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <typeinfo>

namespace CMA_tollan {

using VoiceCommonParam8TableInterface =
    ParamSpecTableInterface<UINT8, voiceCommonParam8SpecTable, VoiceTypeSum, voiceCommonParam8SpecSum>;
using VoiceElementParam8TableInterface =
    ParamSpecTableInterface<UINT8, voiceElementParam8SpecTable, VoiceTypeSum, voiceElementParam8SpecSum>;
using VoiceElementParam16SpecInterface =
    ParamSpecTableInterface<UINT16, voiceElementParam16SpecTable, VoiceTypeSum, voiceElementParam16SpecSum>;
using VoiceAuditionParam8SpecInterface =
    ParamSpecTableInterface<UINT8, voiceAuditionParam8SpecTable, VoiceTypeSum, voiceAuditionParam8SpecSum>;
using VoiceAuditionParam16SpecInterface =
    ParamSpecTableInterface<UINT16, voiceAuditionParam16SpecTable, VoiceTypeSum, voiceAuditionParam16SpecSum>;

// A list of the values a parameter may take, in ascending order.
struct VoiceValueList {
    UINT8 const* values = nullptr;
    UINT32 size = 0;

    bool empty() const { return size == 0; }
    // Position of value, or size when it is not in the list.
    UINT32 position(UINT8 value) const;
    bool contains(UINT8 value) const { return position(value) < size; }
    // The value at a position; a position past the end gives the last value.
    UINT8 at(UINT32 index) const;
    // The nearest list value above (below) value; false when there is none.
    bool next(UINT8 value, UINT8& out) const;
    bool previous(UINT8 value, UINT8& out) const;
};

// Stepping, naming and correction of a parameter whose values come from a list.
class ListDrivenSpec {
protected:
    template <std::size_t N> static VoiceValueList listOf(std::array<UINT8, N> const& values) {
        return {values.data(), static_cast<UINT32>(N)};
    }
    // A value that is not in the list steps to the nearest list value in that direction.
    static bool stepUp(VoiceValueList const& list, UINT8 maximum, UINT8& value);
    static bool stepDown(VoiceValueList const& list, UINT8 minimum, UINT8& value);
    static char const* nameAt(char const* const* names, UINT32 namesSum, UINT32 index);
    // Clamps into the spec's minimum..maximum as every spec does.
    static bool clamp(ModelSrv_tollan::ParameterSpecInterface<UINT8>& spec, UINT32 idx, UINT8& value);
    // The same with the limits known.
    static bool clampInto(UINT8 minimum, UINT8 maximum, UINT8& value);
};

// An 8-bit spec whose parameters take their values from Derived::valueList where
// that list is not empty, and follow the table otherwise.
template <class Table, class Derived> class ListDrivenSpecInterface : public Table, protected ListDrivenSpec {
public:
    using Block = typename Table::Block;

    UINT32 indexFromValue(UINT32 idx, UINT8 const& value) override {
        VoiceValueList list = self().valueList(idx);
        if (!list.empty()) return list.position(value);
        return Table::indexFromValue(idx, value);
    }
    UINT8 valueFromIndex(UINT32 idx, UINT32 index) override {
        VoiceValueList list = self().valueList(idx);
        if (!list.empty()) return list.at(index);
        return Table::valueFromIndex(idx, index);
    }
    bool increase(Block& block, UINT32 idx, UINT8& value) override {
        VoiceValueList list = self().valueList(idx);
        if (!list.empty()) return stepUp(list, this->maximum(idx), value);
        return Table::increase(block, idx, value);
    }
    bool decrease(Block& block, UINT32 idx, UINT8& value) override {
        VoiceValueList list = self().valueList(idx);
        if (!list.empty()) return stepDown(list, this->minimum(idx), value);
        return Table::decrease(block, idx, value);
    }
    bool correct(Block&, UINT32 idx, UINT8& value) override {
        // The table's own limits: one look-up of the row instead of one per limit.
        if constexpr (limitsFromTable) {
            if (&typeid(*this) == &typeid(Derived)) {
                if constexpr (typeFromTable) return correctExactly(idx, value);
                VoiceValueList list = self().valueList(idx);
                if (!list.empty() && !list.contains(value)) return false;
                UINT8 minimum = 0;
                UINT8 maximum = 0;
                this->tableLimits(idx, minimum, maximum);
                return clampInto(minimum, maximum, value);
            }
        }
        VoiceValueList list = self().valueList(idx);
        if (!list.empty() && !list.contains(value)) return false;
        return clamp(*this, idx, value);
    }
    // What correct answers for an object of exactly Derived, without a virtual call:
    // a whole block's store checks the class once and then calls this per value.
    bool correctExactly(UINT32 idx, UINT8& value) {
        static_assert(limitsFromTable && typeFromTable);
        VoiceValueList list = self().valueList(idx);
        if (!list.empty() && !list.contains(value)) return false;
        UINT8 minimum = 0;
        UINT8 maximum = 0;
        this->tableLimitsOwnType(idx, minimum, maximum);
        if (value >= minimum && value <= maximum) return true;
        return clampInto(minimum, maximum, value);
    }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    // Derived takes minimum and maximum from the table as they are, and the table
    // can give both at once.
    static constexpr bool limitsFromTable =
        std::is_same_v<decltype(&Derived::maximum), UINT8 (Table::*)(UINT32)> &&
        std::is_same_v<decltype(&Derived::minimum), UINT8 (Table::*)(UINT32)> &&
        requires(Table& table, UINT32 idx, UINT8& limit) { table.tableLimits(idx, limit, limit); };
    // Derived reads the voice type as the table does.
    static constexpr bool typeFromTable =
        std::is_same_v<decltype(&Derived::getTypeIndx), UINT32 (Table::*)()> &&
        requires(Table& table, UINT32 idx, UINT8& limit) { table.tableLimitsOwnType(idx, limit, limit); };
};

class CommonParam8SpecInterface
    : public ListDrivenSpecInterface<VoiceCommonParam8TableInterface, CommonParam8SpecInterface> {
public:
    static constexpr UINT32 Index_Category1Main = 0;
    static constexpr UINT32 Index_Category1Sub = 1;
    static constexpr UINT32 Index_Category2Main = 2;
    static constexpr UINT32 Index_Category2Sub = 3;
    static constexpr UINT32 Index_LfoTempoSpeed = 60;

    static bool isSource(UINT32 idx) { return idx >= 39 && idx <= 54 && (idx - 39) % 3 == 0; }
    static bool isDestination(UINT32 idx) { return idx >= 40 && idx <= 55 && (idx - 40) % 3 == 0; }
    static bool isLfoDestination(UINT32 idx) { return idx == 68 || idx == 70 || idx == 72; }

    void init(Block* block) override { block_ = block; }
    UINT32 sum(UINT32 idx) override;
    UINT8 maximum(UINT32 idx) override;
    char const* nameFromIndex(UINT32 idx, UINT8 width, UINT8 flags, UINT32 index) override;
    UINT32 indexFromValue(UINT32 idx, UINT8 const& value) override;
    bool correct(Block& block, UINT32 idx, UINT8& value) override;

    // The value list that drives idx in the current voice type (empty for a plain range).
    VoiceValueList valueList(UINT32 idx);

private:
    Block* block_ = nullptr;
};

class ElementParam8SpecInterface
    : public ListDrivenSpecInterface<VoiceElementParam8TableInterface, ElementParam8SpecInterface> {
public:
    static constexpr UINT32 Index_ElementSwitch = 0;
    static constexpr UINT32 Index_XaControl = 10;
    static constexpr UINT32 Index_OutputSelect = 21;
    static constexpr UINT32 Index_FilterType = 83;

    UINT32 sum(UINT32 idx) override;
    char const* nameFromIndex(UINT32 idx, UINT8 width, UINT8 flags, UINT32 index) override;

    // Only two parameters take their values from a list.
    VoiceValueList valueList(UINT32 idx) {
        if (idx != Index_FilterType && idx != Index_OutputSelect) return {};
        return listedValues(idx);
    }

private:
    VoiceValueList listedValues(UINT32 idx);
};

} // namespace CMA_tollan
