#pragma once
// The spec interface of a parameter block described by one fixed table of N rows:
// ranges, defaults and value names are read from the table; stepping, correction
// and the name searches are the generic ones of the model tree. It holds no data:
// each node keeps one instance per block and gives the block a pointer to it.
//
// Rows are read only for an index below N, and value names only for a value the
// row's range covers (every names list covers its row's range); anything else
// answers 0 or an empty text instead of reading past a table.
#include "instrument/model/ParamSpecEntry.h"
#include "services/model/ModelParameters.h"

namespace CMA_tollan {

template <class T, ParamSpecEntry<T> const* Spec, UINT32 N>
class ParamSpecInterface : public ModelSrv_tollan::ParameterSpecInterface<T> {
public:
    using Block = ModelSrv_tollan::ModelParameters<T>;
    using Entry = ParamSpecEntry<T>;

    void init(Block*) override {}
    bool changeType(T&, UINT32, Block*) override { return false; }
    UINT32 changeTypeParameterSum() override { return 0; }
    bool isChangeTypeTriggerParameter(UINT32) override { return false; }
    void enableInitAtChangeType(bool) override {}
    UINT32 currentType() override { return 0; }
    UINT32 typeSum() override { return 0; }
    char const* typeName(UINT32, UINT8) override { return ""; }
    UINT32 currentInitial() override { return 0; }
    UINT32 initialSum() override { return 0; }
    char const* initialName(UINT32, UINT8) override { return ""; }
    UINT32 parameterSum() override { return N; }
    char const* parameterName(UINT32 idx, UINT8) override { return idx < N ? Spec[idx].name : ""; }
    UINT32 sum(UINT32 idx) override { return idx < N ? Spec[idx].sum : 0; }
    T initial(UINT32 idx) override { return idx < N ? Spec[idx].initial : T{}; }
    T maximum(UINT32 idx) override { return idx < N ? Spec[idx].maximum : T{}; }
    T minimum(UINT32 idx) override { return idx < N ? Spec[idx].minimum : T{}; }
    T center(UINT32 idx) override { return idx < N ? Spec[idx].center : T{}; }
    bool isNeedConvertName(UINT32 idx) override { return idx < N && Spec[idx].valueStrings != nullptr; }
    // The name at position minimum + index, that is the name of that value.
    char const* nameFromIndex(UINT32 idx, UINT8, UINT8, UINT32 index) override {
        if (!isNeedConvertName(idx)) return "";
        UINT32 value = static_cast<UINT32>(this->minimum(idx)) + index;
        if (value < index || value > static_cast<UINT32>(Spec[idx].maximum)) return "";
        return Spec[idx].valueStrings[value];
    }
    char const* nameFromValue(UINT32 idx, UINT8 category, UINT8 format, T const& value) override {
        return this->nameFromIndex(idx, category, format, this->indexFromValue(idx, value));
    }
    bool isEnableUpdate(UINT32) override { return true; }
    // Computed in 32 bits: a value below the minimum wraps (0 - 1 is 0xFFFFFFFF).
    UINT32 indexFromValue(UINT32 idx, T const& value) override {
        return static_cast<UINT32>(value) - static_cast<UINT32>(this->minimum(idx));
    }
    // Cut to the value's width.
    T valueFromIndex(UINT32 idx, UINT32 index) override {
        return static_cast<T>(static_cast<UINT32>(this->minimum(idx)) + index);
    }
};

} // namespace CMA_tollan
