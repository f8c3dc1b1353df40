#pragma once
// The spec interface of a voice block: one table per voice type (normal first,
// drum second), chosen by the voice's "type" leaf. Without a bound leaf, or with a
// type outside the tables, the normal table is read.
#include "instrument/model/ParamSpecEntry.h"
#include "services/model/ModelLeaf.h"
#include "services/model/ModelParameters.h"

#include <typeinfo>

namespace CMA_tollan {

// A spec that reads the voice type from the voice's type leaf finds that leaf
// once for a pass over a whole block (VoiceTypeHold) instead of once per value.
class VoiceTypeHolder {
public:
    virtual void holdVoiceType() = 0;
    virtual void releaseVoiceType() = 0;

protected:
    ~VoiceTypeHolder() = default;
};

// Held for the scope; a spec that reads no type leaf (or none at all) is left alone.
class VoiceTypeHold {
public:
    template <class Spec>
    explicit VoiceTypeHold(Spec* spec) : holder_(dynamic_cast<VoiceTypeHolder*>(spec)) {
        if (holder_) holder_->holdVoiceType();
    }
    ~VoiceTypeHold() {
        if (holder_) holder_->releaseVoiceType();
    }
    VoiceTypeHold(VoiceTypeHold const&) = delete;
    VoiceTypeHold& operator=(VoiceTypeHold const&) = delete;

private:
    VoiceTypeHolder* holder_;
};

template <class T, ParamSpecEntry<T> const* const* Table, UINT32 Variants, UINT32 N>
class ParamSpecTableInterface : public ModelSrv_tollan::ParameterSpecInterface<T>, public VoiceTypeHolder {
public:
    using Block = ModelSrv_tollan::ModelParameters<T>;
    using TypeLeaf = ModelSrv_tollan::ModelLeafBase<UINT8>;
    using VoiceTypeLeaf = ModelSrv_tollan::ModelLeafLimit<UINT8, 0, 1>;

    virtual void initTypeBase(TypeLeaf* leaf) {
        typeLeaf_ = leaf;
        heldType_ = holds_ > 0 ? typeByte() : nullptr;
    }
    // While held, the type is read where the leaf keeps it, found when the hold
    // began: a type written during the pass is still seen.
    void holdVoiceType() override {
        if (holds_++ == 0) heldType_ = typeByte();
    }
    void releaseVoiceType() override {
        if (holds_ > 0 && --holds_ == 0) heldType_ = nullptr;
    }
    virtual UINT32 getTypeIndx() {
        if (!typeLeaf_) return 0;
        if (heldType_) return heldTypeIndx();
        // Every range look-up reads the type: a voice's own type leaf is read where
        // it lies, which is what its get copies when the leaf has a root and memory.
        if (&typeid(*typeLeaf_) == &typeid(VoiceTypeLeaf)) {
            if (!typeLeaf_->ModelSrv_tollan::ModelPart::getRoot()) return 0;
            if (UINT8 const* byte = voiceTypeLeafByte()) return *byte < Variants ? *byte : 0;
        }
        UINT8 type = 0;
        if (typeLeaf_->get(type, false) != ModelSrv_tollan::ModelResult_Done) return 0;
        return type < Variants ? type : 0;
    }

    void init(Block*) override {}
    bool changeType(T&, UINT32, Block*) override { return false; }
    UINT32 changeTypeParameterSum() override { return 0; }
    bool isChangeTypeTriggerParameter(UINT32) override { return false; }
    void enableInitAtChangeType(bool) override {}
    UINT32 currentType() override { return 0; }
    UINT32 typeSum() override { return Variants; }
    char const* typeName(UINT32, UINT8) override { return ""; }
    UINT32 currentInitial() override { return 0; }
    UINT32 initialSum() override { return 0; }
    char const* initialName(UINT32, UINT8) override { return ""; }
    UINT32 parameterSum() override { return N; }
    char const* parameterName(UINT32 idx, UINT8) override {
        Entry const* e = entry(idx);
        return e ? e->name : "";
    }
    UINT32 sum(UINT32 idx) override {
        Entry const* e = entry(idx);
        return e ? e->sum : 0;
    }
    T initial(UINT32 idx) override {
        Entry const* e = entry(idx);
        return e ? e->initial : T{};
    }
    T maximum(UINT32 idx) override {
        Entry const* e = entry(idx);
        return e ? e->maximum : T{};
    }
    T minimum(UINT32 idx) override {
        Entry const* e = entry(idx);
        return e ? e->minimum : T{};
    }
    T center(UINT32 idx) override {
        Entry const* e = entry(idx);
        return e ? e->center : T{};
    }
    bool isNeedConvertName(UINT32 idx) override {
        Entry const* e = entry(idx);
        return e && e->valueStrings != nullptr;
    }
    char const* nameFromIndex(UINT32 idx, UINT8, UINT8, UINT32 index) override {
        Entry const* e = entry(idx);
        if (!e || !e->valueStrings) return "";
        UINT32 position = static_cast<UINT32>(this->minimum(idx)) + index;
        if (position < index || position > static_cast<UINT32>(e->maximum)) return "";
        return e->valueStrings[position];
    }
    char const* nameFromValue(UINT32 idx, UINT8 category, UINT8 format, T const& value) override {
        return this->nameFromIndex(idx, category, format, this->indexFromValue(idx, value));
    }
    bool isEnableUpdate(UINT32 idx) override { return sum(idx) != 0; }
    // What this class's minimum and maximum answer, from one look-up of the row.
    void tableLimits(UINT32 idx, T& minimumOut, T& maximumOut) { limitsOf(entry(idx), minimumOut, maximumOut); }
    // The same for an object known to read the type as this class does: the
    // type is read without a virtual call (once per value of a whole block).
    void tableLimitsOwnType(UINT32 idx, T& minimumOut, T& maximumOut) {
        limitsOf(idx < N ? &Table[ownTypeIndx()][idx] : nullptr, minimumOut, maximumOut);
    }
    // What this class's getTypeIndx answers, read in place while a type is held.
    UINT32 ownTypeIndx() {
        // A held type implies a bound leaf: what getTypeIndx answers first.
        return heldType_ ? heldTypeIndx() : ParamSpecTableInterface::getTypeIndx();
    }
    UINT32 indexFromValue(UINT32 idx, T const& value) override {
        return static_cast<UINT32>(value) - static_cast<UINT32>(this->minimum(idx));
    }
    T valueFromIndex(UINT32 idx, UINT32 index) override {
        return static_cast<T>(static_cast<UINT32>(this->minimum(idx)) + index);
    }

protected:
    using Entry = ParamSpecEntry<T>;
    Entry const* entry(UINT32 idx) {
        if (idx >= N) return nullptr;
        return &Table[getTypeIndx()][idx];
    }
    static void limitsOf(Entry const* e, T& minimumOut, T& maximumOut) {
        minimumOut = e ? e->minimum : T{};
        maximumOut = e ? e->maximum : T{};
    }
    // Only while a type is held.
    UINT32 heldTypeIndx() const { return *heldType_ < Variants ? *heldType_ : 0; }

private:
    // The byte of the voice's own type leaf, or null (another kind of leaf, or
    // one outside a model tree).
    UINT8 const* typeByte() {
        if (!typeLeaf_ || &typeid(*typeLeaf_) != &typeid(VoiceTypeLeaf)) return nullptr;
        if (!typeLeaf_->ModelSrv_tollan::ModelPart::getRoot()) return nullptr;
        return voiceTypeLeafByte();
    }
    // Where a voice type leaf with a root keeps its byte, or null without memory.
    UINT8 const* voiceTypeLeafByte() const {
        return static_cast<UINT8 const*>(
            typeLeaf_->ModelSrv_tollan::ModelPart::getMemory(ModelSrv_tollan::ModelPartIndex_All));
    }

    TypeLeaf* typeLeaf_ = nullptr;
    // Owned by the thread that writes the model (the one holding its lock).
    UINT32 holds_ = 0;
    UINT8 const* heldType_ = nullptr;
};

} // namespace CMA_tollan
