#pragma once
// Parameters whose values come from a list rather than a plain range (controller
// sources and destinations, output selects, channels, filter types): the list, the
// stepping, naming and correction such a value follows, and the spec interface
// that applies them where a derived spec gives a list. The voice, multi and system
// specs share it.
#include "services/model/ModelParameters.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <typeinfo>

namespace CMA_tollan {

// A list of the values a parameter may take, in ascending order.
struct SpecValueList {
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
    template <std::size_t N> static SpecValueList listOf(std::array<UINT8, N> const& values) {
        return {values.data(), static_cast<UINT32>(N)};
    }
    // A value that is not in the list steps to the nearest list value in that direction.
    static bool stepUp(SpecValueList const& list, UINT8 maximum, UINT8& value);
    static bool stepDown(SpecValueList const& list, UINT8 minimum, UINT8& value);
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
        SpecValueList list = self().valueList(idx);
        if (!list.empty()) return list.position(value);
        return Table::indexFromValue(idx, value);
    }
    UINT8 valueFromIndex(UINT32 idx, UINT32 index) override {
        SpecValueList list = self().valueList(idx);
        if (!list.empty()) return list.at(index);
        return Table::valueFromIndex(idx, index);
    }
    bool increase(Block& block, UINT32 idx, UINT8& value) override {
        SpecValueList list = self().valueList(idx);
        if (!list.empty()) return stepUp(list, this->maximum(idx), value);
        return Table::increase(block, idx, value);
    }
    bool decrease(Block& block, UINT32 idx, UINT8& value) override {
        SpecValueList list = self().valueList(idx);
        if (!list.empty()) return stepDown(list, this->minimum(idx), value);
        return Table::decrease(block, idx, value);
    }
    bool correct(Block&, UINT32 idx, UINT8& value) override {
        // The table's own limits: one look-up of the row instead of one per limit.
        if constexpr (limitsFromTable) {
            if (&typeid(*this) == &typeid(Derived)) {
                if constexpr (typeFromTable) return correctExactly(idx, value);
                SpecValueList list = self().valueList(idx);
                if (!list.empty() && !list.contains(value)) return false;
                UINT8 minimum = 0;
                UINT8 maximum = 0;
                this->tableLimits(idx, minimum, maximum);
                return clampInto(minimum, maximum, value);
            }
        }
        SpecValueList list = self().valueList(idx);
        if (!list.empty() && !list.contains(value)) return false;
        return clamp(*this, idx, value);
    }
    // What correct answers for an object of exactly Derived, without a virtual call:
    // a whole block's store checks the class once and then calls this per value.
    bool correctExactly(UINT32 idx, UINT8& value) {
        static_assert(limitsFromTable && typeFromTable);
        SpecValueList list = self().valueList(idx);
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

} // namespace CMA_tollan
