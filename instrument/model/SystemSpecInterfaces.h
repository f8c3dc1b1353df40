#pragma once
// The two spec interfaces of the system model whose values partly come from value
// tables: the basic receive and transmit channels of the system block, and the
// output select of the A/D and network audio-input parts. Such a value steps from
// table entry to table entry, and a value the table does not hold is refused.
#include "instrument/model/ListDrivenSpecInterface.h"
#include "instrument/model/ParamSpecInterface.h"
#include "instrument/model/SystemParamSpecs.h"

namespace CMA_tollan {

using SystemParam8TableInterface = ParamSpecInterface<UINT8, systemParam8Spec, systemParam8SpecSum>;
using SystemAudioInputPartParam8TableInterface =
    ParamSpecInterface<UINT8, systemAudioInputPartParam8Spec, systemAudioInputPartParam8SpecSum>;

class SystemParam8SpecInterface
    : public ListDrivenSpecInterface<SystemParam8TableInterface, SystemParam8SpecInterface> {
public:
    static constexpr UINT32 Index_MasterNoteShift = 1;
    static constexpr UINT32 Index_BasicReceiveChannel = 4;
    static constexpr UINT32 Index_BasicTransmitChannel = 5;
    static constexpr UINT32 Index_DeviceNumber = 43;

    UINT32 sum(UINT32 idx) override;
    char const* nameFromIndex(UINT32 idx, UINT8 category, UINT8 format, UINT32 index) override;

    // The value table of a parameter; empty for one with a plain range.
    static SpecValueList valueList(UINT32 idx);
};

class SystemAudioInputPartParam8SpecInterface
    : public ListDrivenSpecInterface<SystemAudioInputPartParam8TableInterface,
                                     SystemAudioInputPartParam8SpecInterface> {
public:
    static constexpr UINT32 Index_OutputSelect = 6;
    static constexpr UINT32 Part_AD = 0;
    static constexpr UINT32 Part_VNet = 1;

    void init(Block* block) override { block_ = block; }
    UINT32 sum(UINT32 idx) override;
    UINT8 maximum(UINT32 idx) override;
    char const* nameFromIndex(UINT32 idx, UINT8 category, UINT8 format, UINT32 index) override;

    // The output-select table of this block's part (by the part node's id); empty
    // for a part other than the A/D and network inputs.
    SpecValueList outputSelectList() const;
    // Only the output select is table-driven.
    SpecValueList valueList(UINT32 idx) const {
        return idx == Index_OutputSelect ? outputSelectList() : SpecValueList{};
    }

private:
    Block* block_ = nullptr;
};

} // namespace CMA_tollan
