#pragma once
// The spec interfaces of the voice blocks. The common and element 8-bit specs take
// some parameters' values from value lists (controller sources and destinations,
// LFO destinations, filter type, output select) and let the sub-category range
// follow the main category.
#include "instrument/model/ListDrivenSpecInterface.h"
#include "instrument/model/ParamSpecTableInterface.h"
#include "instrument/model/VoiceParamSpecs.h"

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
    SpecValueList valueList(UINT32 idx);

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
    SpecValueList valueList(UINT32 idx) {
        if (idx != Index_FilterType && idx != Index_OutputSelect) return {};
        return listedValues(idx);
    }

private:
    SpecValueList listedValues(UINT32 idx);
};

} // namespace CMA_tollan
