/*
 * Answers questions about an effect block's parameters and keeps its five selectors in step.
 * Indices 0-4 are the selectors; from 5 on, an index maps to slot index - 5 of the type the block
 * currently holds, so answers change when Type does. The current type and preset are read from the
 * block at each call, with 0 standing in for a missing block or a number out of range. A selector
 * write reaches changeType, which writes the dependent selectors back into the same block, and a
 * Preset write ends the chain by asking for the parameters to be rewritten.
 */
#include "instrument/effects/EffectParameterSpecTableInterface.h"

namespace CMA_tollan {

EffectSpecTableBase::~EffectSpecTableBase() = default;

UINT16 EffectSpecTableBase::read(Block* block, UINT32 index) {
    UINT16 value = 0;
    if (block) block->get(value, index, false);
    return value;
}

// The raw number is kept in the member, but the caller gets 0 when it lies outside the family, so
// table lookups stay in range.
UINT32 EffectSpecTableBase::currentType() {
    currentType_ = read(block_, Index_Type);
    return currentType_ < family_.typeSum ? currentType_ : 0;
}

UINT32 EffectSpecTableBase::currentCategory() {
    currentCategory_ = read(block_, Index_Category);
    return currentCategory_ < family_.categorySum ? currentCategory_ : 0;
}

// The bound is the preset count of the current type, so a number valid for one type can fall back
// to 0 for another.
UINT32 EffectSpecTableBase::currentInitial() {
    currentPreset_ = read(block_, Index_Preset);
    return currentPreset_ < initialSum() ? currentPreset_ : 0;
}

UINT32 EffectSpecTableBase::initialSum() { return effectTemplateSum(family_, currentType()); }

char const* EffectSpecTableBase::typeName(UINT32 type, UINT8) { return effectTypeName(family_, type); }

char const* EffectSpecTableBase::initialName(UINT32 preset, UINT8) {
    return effectTemplateName(family_, currentType(), preset);
}

char const* EffectSpecTableBase::categoryName(UINT32 category, UINT8 width) {
    return effectCategoryName(family_, category, width);
}

EffectParamSpecEntry const* EffectSpecTableBase::entry(UINT32 index) {
    if (index < EffectSelectorSum) return nullptr;
    return effectParameter(family_, currentType(), index - EffectSelectorSum);
}

char const* EffectSpecTableBase::parameterName(UINT32 index, UINT8) {
    static constexpr char const* selectorNames[EffectSelectorSum] = {"MSB", "LSB", "Type", "Category", "Preset"};
    if (index < EffectSelectorSum) return selectorNames[index];
    EffectParamSpecEntry const* e = entry(index);
    return e ? e->name : "";
}

UINT32 EffectSpecTableBase::sum(UINT32 index) {
    switch (index) {
    case Index_Msb:
    case Index_Lsb: return 255; // the range is 0-255, the count stays 255
    case Index_Type: return typeSum();
    case Index_Category: return categorySum();
    case Index_Preset: return initialSum();
    default: {
        EffectParamSpecEntry const* e = entry(index);
        return e ? e->sum : 0;
    }
    }
}

// Selector maxima come from table sizes; the parameter maxima follow the current type, and an
// unused or unknown slot gives 0.
UINT16 EffectSpecTableBase::maximum(UINT32 index) {
    switch (index) {
    case Index_Msb:
    case Index_Lsb: return 255;
    case Index_Type: return static_cast<UINT16>(typeSum() - 1);
    case Index_Category: return static_cast<UINT16>(categorySum() - 1);
    case Index_Preset: {
        UINT32 n = initialSum();
        // Without the test, a count of 0 would wrap to 65535 in 16 bits.
        return static_cast<UINT16>(n ? n - 1 : 0);
    }
    default: {
        EffectParamSpecEntry const* e = entry(index);
        return e ? e->maximum : 0;
    }
    }
}

// Selectors have no table entry, so their minimum is 0 and index and value coincide for them.
UINT16 EffectSpecTableBase::minimum(UINT32 index) {
    EffectParamSpecEntry const* e = entry(index);
    return e ? e->minimum : 0;
}

UINT16 EffectSpecTableBase::center(UINT32 index) {
    EffectParamSpecEntry const* e = entry(index);
    return e ? e->center : 0;
}

UINT16 EffectSpecTableBase::initial(UINT32 index) {
    switch (index) {
    case Index_Msb: return searchBankMsb(family_.defaultType);
    case Index_Lsb: return searchBankLsb(family_.defaultType);
    case Index_Type: return static_cast<UINT16>(family_.defaultType);
    case Index_Category: return searchCategory(static_cast<UINT16>(family_.defaultType));
    case Index_Preset: return 0;
    // Depends on the Type and Preset stored in the block, so both must be written before
    // parameters are initialised.
    default: return effectTemplateValue(family_, currentType(), currentInitial(), index - EffectSelectorSum);
    }
}

UINT16 EffectSpecTableBase::initial(UINT32 index, UINT16 msb, UINT16 lsb, UINT16 preset) {
    if (index < EffectSelectorSum) return initial(index);
    return effectTemplateValue(family_, searchType(msb, lsb), preset, index - EffectSelectorSum);
}

bool EffectSpecTableBase::isNeedConvertName(UINT32 index) {
    if (index == Index_Msb || index == Index_Lsb) return false;
    if (index < EffectSelectorSum) return true;
    EffectParamSpecEntry const* e = entry(index);
    return e && (e->displayKind == EffectDisplay_DelayTime || e->valueStrings != nullptr);
}

// Adds the parameter's minimum to the position: position 2 of a 34-60 parameter is value 36. A
// delay text lives in the member buffer and is overwritten by the next delay name.
char const* EffectSpecTableBase::nameFromIndex(UINT32 index, UINT8 category, UINT8, UINT32 valueIndex) {
    UINT32 const value = static_cast<UINT32>(minimum(index)) + valueIndex;
    switch (index) {
    case Index_Msb:
    case Index_Lsb: return "";
    case Index_Type: return typeName(value, 0);
    case Index_Category: return categoryName(value, category);
    case Index_Preset: return initialName(value, 0);
    default: break;
    }
    EffectParamSpecEntry const* e = entry(index);
    // Catches a value below the minimum: for 10 in a 34-60 range, indexFromValue wraps and adding
    // 34 gives 10 again, which is less than the wrapped position.
    if (!e || value < valueIndex) return "";
    if (e->displayKind == EffectDisplay_DelayTime) {
        formatDelayTime(text_, sizeof(text_), value);
        return text_;
    }
    // Names are indexed by the value; every list covers its parameter's range.
    if (!e->valueStrings || value > e->maximum) return "";
    return e->valueStrings[value];
}

char const* EffectSpecTableBase::nameFromValue(UINT32 index, UINT8 category, UINT8 format, UINT16 const& value) {
    return nameFromIndex(index, category, format, indexFromValue(index, value));
}

UINT32 EffectSpecTableBase::indexFromValue(UINT32 index, UINT16 const& value) {
    return static_cast<UINT32>(value) - static_cast<UINT32>(minimum(index));
}

UINT16 EffectSpecTableBase::valueFromIndex(UINT32 index, UINT32 valueIndex) {
    return static_cast<UINT16>(static_cast<UINT32>(minimum(index)) + valueIndex);
}

bool EffectSpecTableBase::isEffective(UINT32 index) {
    if (index < EffectSelectorSum) return true;
    EffectParamSpecEntry const* e = entry(index);
    return e && e->sum != 0;
}

bool EffectSpecTableBase::correct(Block& block, UINT32 index, UINT16& value) {
    if (index == Index_Type || index == Index_Category) return value >= minimum(index) && value <= maximum(index);
    return ParameterSpecInterface<UINT16>::correct(block, index, value);
}

// True asks the block to rewrite its effect parameters. With initialising switched off, LSB still
// updates Type and Type still updates Category, but nothing else follows.
bool EffectSpecTableBase::changeType(UINT16& value, UINT32 index, Block* block) {
    if (!block) return false;
    switch (index) {
    case Index_Lsb: {
        // The nested Type write sees the changing flag and leaves Preset to this step.
        changing_ = true;
        // MSB itself triggers nothing, so it has to be stored before the LSB is written.
        UINT16 const msb = read(block, Index_Msb);
        block->set(searchType(msb, value), Index_Type, true);
        if (initAtChangeType_) block->set(0, Index_Preset, true);
        changing_ = false;
        return false;
    }
    case Index_Type: {
        block->set(searchCategory(value), Index_Category, true);
        if (!initAtChangeType_) return false;
        UINT16 const msb = read(block, Index_Msb);
        UINT16 const lsb = read(block, Index_Lsb);
        // The pair already names this type, so just the preset is reset, unless the LSB step will
        // do that.
        if (msb == searchBankMsb(value) && lsb == searchBankLsb(value)) {
            if (!changing_) block->set(0, Index_Preset, true);
            return false;
        }
        // MSB goes first because the forced LSB write searches the type from the pair.
        block->set(searchBankMsb(value), Index_Msb, false);
        block->set(searchBankLsb(value), Index_Lsb, true);
        return false;
    }
    case Index_Category: {
        if (!initAtChangeType_ || value >= family_.categorySum) return false;
        UINT16 const type = read(block, Index_Type);
        // A type already inside the category is kept; otherwise the category's first type is
        // chosen.
        if (searchCategory(type) == value) return false;
        block->set(static_cast<UINT16>(family_.categories[value].firstType), Index_Type, false);
        return false;
    }
    case Index_Preset: return initAtChangeType_;
    default: return false;
    }
}

} // namespace CMA_tollan
