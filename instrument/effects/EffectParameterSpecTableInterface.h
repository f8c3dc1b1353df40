#pragma once
// The spec interface of an effect block: five selectors (MSB, LSB, Type, Category,
// Preset) followed by the effect parameters of the current type. It reads the
// family's tables, keeps the selectors consistent when one of them is written,
// and tells the block when the effect parameters must be rewritten from a preset.
//
// The interface and its text buffer belong to one block and assume one writer at
// a time (callers serialise access to a model).
#include "instrument/effects/EffectFamily.h"
#include "services/model/ModelParameters.h"

#include <type_traits>

namespace CMA_tollan {

class EffectSpecTableBase : public ModelSrv_tollan::ParameterSpecInterface<UINT16> {
public:
    using Block = ModelSrv_tollan::ModelParameters<UINT16>;

    static constexpr UINT32 Index_Msb = 0;
    static constexpr UINT32 Index_Lsb = 1;
    static constexpr UINT32 Index_Type = 2;
    static constexpr UINT32 Index_Category = 3;
    static constexpr UINT32 Index_Preset = 4;

    explicit EffectSpecTableBase(EffectFamily const& family) : family_(family) {}
    ~EffectSpecTableBase() override;

    void init(Block* block) override { block_ = block; }
    bool changeType(UINT16& value, UINT32 index, Block* block) override;
    UINT32 changeTypeParameterSum() override { return EffectSelectorSum; }
    bool isChangeTypeTriggerParameter(UINT32 index) override { return index >= Index_Lsb && index <= Index_Preset; }
    void enableInitAtChangeType(bool on) override { initAtChangeType_ = on; }
    UINT32 currentType() override;
    UINT32 typeSum() override { return family_.typeSum; }
    char const* typeName(UINT32 type, UINT8 category) override;
    UINT32 currentInitial() override;
    UINT32 initialSum() override;
    char const* initialName(UINT32 preset, UINT8 category) override;
    UINT32 parameterSum() override { return EffectSelectorSum + family_.parameterSum; }
    char const* parameterName(UINT32 index, UINT8 category) override;
    UINT32 sum(UINT32 index) override;
    UINT16 initial(UINT32 index) override;
    UINT16 maximum(UINT32 index) override;
    UINT16 minimum(UINT32 index) override;
    UINT16 center(UINT32 index) override;
    bool isNeedConvertName(UINT32 index) override;
    char const* nameFromIndex(UINT32 index, UINT8 category, UINT8 format, UINT32 valueIndex) override;
    char const* nameFromValue(UINT32 index, UINT8 category, UINT8 format, UINT16 const& value) override;
    bool isEnableUpdate(UINT32 index) override { return isEffective(index); }
    UINT32 indexFromValue(UINT32 index, UINT16 const& value) override;
    UINT16 valueFromIndex(UINT32 index, UINT32 valueIndex) override;
    // Type and Category out of range are refused (not clamped); the rest clamp.
    bool correct(Block& block, UINT32 index, UINT16& value) override;

    virtual UINT32 categorySum() { return family_.categorySum; }
    virtual UINT32 currentCategory();
    // Width 255 gives the long name, any other the three-character one.
    virtual char const* categoryName(UINT32 category, UINT8 width);
    // The initial value of an effect parameter for the type of an MSB/LSB pair and
    // one of its presets.
    virtual UINT16 initial(UINT32 index, UINT16 msb, UINT16 lsb, UINT16 preset);
    virtual bool isEffective(UINT32 index);
    virtual UINT16 searchCategory(UINT16 type) { return searchEffectCategory(family_, type); }
    virtual UINT16 searchType(UINT16 msb, UINT16 lsb) { return searchEffectType(family_, msb, lsb); }
    virtual UINT16 searchBankMsb(UINT32 type) { return effectBankMsb(family_, type); }
    virtual UINT16 searchBankLsb(UINT32 type) { return effectBankLsb(family_, type); }

    EffectFamily const& family() const { return family_; }
    bool isInitAtChangeType() const { return initAtChangeType_; }
    Block* block() const { return block_; }

protected:
    // The effect parameter behind a block index of the current type; null for a
    // selector or an index beyond the list.
    EffectParamSpecEntry const* entry(UINT32 index);
    UINT16 read(Block* block, UINT32 index);

private:
    EffectFamily const& family_;
    UINT16 currentType_ = 0;
    UINT16 currentCategory_ = 0;
    UINT16 currentPreset_ = 0;
    bool initAtChangeType_ = true;
    bool changing_ = false;
    Block* block_ = nullptr;
    char text_[EffectDelayTextSize] = {};
};

// One family's interface: the template arguments name the family's tables.
template <class T, EffectTypeEntry const* SpecTable, UINT32 Types, UINT32 Parameters, EffectBankPair const* TypeTable,
          EffectCategoryEntry const* CategoryTable, UINT32 Categories, UINT32 DefaultType>
class EffectParameterSpecTableInterface : public EffectSpecTableBase {
    static_assert(std::is_same_v<T, UINT16>, "effect blocks hold 16-bit values");
    static_assert(Types > 0 && Categories > 0 && DefaultType < Types);

public:
    static constexpr EffectFamily tables{SpecTable, Types, Parameters, TypeTable, CategoryTable, Categories, DefaultType};

    EffectParameterSpecTableInterface() : EffectSpecTableBase(tables) {}
};

using MasterEffectSpec = EffectParameterSpecTableInterface<UINT16, masterParameterSpecTable, masterTypeSum,
                                                           EffectParameterSum, masterTypeTable, masterCategoryTable,
                                                           masterCategorySum, masterDefaultType>;
using ReverbEffectSpec = EffectParameterSpecTableInterface<UINT16, reverbParameterSpecTable, reverbTypeSum,
                                                           EffectParameterSum, reverbTypeTable, reverbCategoryTable,
                                                           reverbCategorySum, reverbDefaultType>;
using ChorusEffectSpec = EffectParameterSpecTableInterface<UINT16, chorusParameterSpecTable, chorusTypeSum,
                                                           EffectParameterSum, chorusTypeTable, chorusCategoryTable,
                                                           chorusCategorySum, chorusDefaultType>;
using InsertionEffectSpec =
    EffectParameterSpecTableInterface<UINT16, insertionParameterSpecTable, insertionTypeSum, EffectParameterSum,
                                      insertionTypeTable, insertionCategoryTable, insertionCategorySum,
                                      insertionDefaultType>;
using InsertionLEffectSpec =
    EffectParameterSpecTableInterface<UINT16, insertionLParameterSpecTable, insertionLTypeSum, EffectParameterSumL,
                                      insertionLTypeTable, insertionLCategoryTable, insertionLCategorySum,
                                      insertionLDefaultType>;

} // namespace CMA_tollan
