#pragma once
// The spec interfaces of the multi's blocks. The common spec lets the sub-category
// range follow the main category; the part and audio-input-part specs take the
// receive channel and output select from value tables, and the part's output
// select is named by the part's voice type.
#include "instrument/model/MultiParamSpecs.h"
#include "instrument/model/ParamSpecInterface.h"
#include "instrument/model/VoiceSpecInterfaces.h"

namespace CMA_tollan {

using MultiCommonParam8TableInterface = ParamSpecInterface<UINT8, multiCommonParam8Spec, multiCommonParam8SpecSum>;
using PartVoiceTableInterface = ParamSpecInterface<UINT8, multiPartVoiceSpec, multiPartVoiceSpecSum>;
using PartParam8TableInterface = ParamSpecInterface<UINT8, multiPartParam8Spec, multiPartParam8SpecSum>;
using AudioInputPartParam8TableInterface =
    ParamSpecInterface<UINT8, multiAudioInputPartParam8Spec, multiAudioInputPartParam8SpecSum>;
using MultiPartEqParam8SpecInterface = ParamSpecInterface<UINT8, multiPartEqParam8Spec, multiPartEqParam8SpecSum>;

class MultiCommonParam8SpecInterface : public MultiCommonParam8TableInterface {
public:
    static constexpr UINT32 Index_CategoryMain = 0;
    static constexpr UINT32 Index_CategorySub = 1;

    void init(Block* block) override { block_ = block; }
    UINT32 sum(UINT32 idx) override;
    UINT8 maximum(UINT32 idx) override;

private:
    Block* block_ = nullptr;
};

class PartVoiceSpecInterface : public PartVoiceTableInterface {
public:
    static constexpr UINT32 Index_Msb = 0;
    static constexpr UINT32 Index_Lsb = 1;
    static constexpr UINT32 Index_Program = 2;

    char const* nameFromIndex(UINT32 idx, UINT8 width, UINT8 flags, UINT32 index) override;
};

class PartParam8SpecInterface
    : public ListDrivenSpecInterface<PartParam8TableInterface, PartParam8SpecInterface> {
public:
    static constexpr UINT32 Index_ReceiveChannel = 1;
    static constexpr UINT32 Index_OutputSelect = 23;
    static constexpr UINT32 Index_InsertionSwitch = 54;

    void init(Block* block) override { block_ = block; }
    UINT32 sum(UINT32 idx) override;
    char const* nameFromIndex(UINT32 idx, UINT8 width, UINT8 flags, UINT32 index) override;

    // 1 when the part's voice bank is a drum bank, else 0.
    UINT8 voiceType();
    static SpecValueList valueList(UINT32 idx);

private:
    Block* block_ = nullptr;
};

class AudioInputPartParam8SpecInterface
    : public ListDrivenSpecInterface<AudioInputPartParam8TableInterface, AudioInputPartParam8SpecInterface> {
public:
    static constexpr UINT32 Index_OutputSelect = 6;
    static constexpr UINT32 Part_AD = 0;

    void init(Block* block) override { block_ = block; }
    UINT32 sum(UINT32 idx) override;
    UINT8 maximum(UINT32 idx) override;
    char const* nameFromIndex(UINT32 idx, UINT8 width, UINT8 flags, UINT32 index) override;

    // The output select table of this audio input part (A/D or network).
    SpecValueList outputSelectList() const;
    // Only the output select is list-driven.
    SpecValueList valueList(UINT32 idx) const {
        return idx == Index_OutputSelect ? outputSelectList() : SpecValueList{};
    }

private:
    Block* block_ = nullptr;
};

} // namespace CMA_tollan
