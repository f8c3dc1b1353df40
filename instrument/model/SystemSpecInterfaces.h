#pragma once
// The two spec interfaces of the system model whose values partly come from value
// tables: the basic receive and transmit channels of the system block, and the
// output select of the A/D and network audio-input parts. Such a value steps from
// table entry to table entry, and a value the table does not hold is refused.
#include "instrument/model/ParamSpecInterface.h"
#include "instrument/model/SystemParamSpecs.h"

namespace CMA_tollan {

// A parameter's value table: values in ascending order.
struct SystemValueTable {
    UINT8 const* values = nullptr;
    UINT32 count = 0;

    bool empty() const { return count == 0; }
    // The value's position, or count when the table does not hold it.
    UINT32 indexOf(UINT8 value) const;
    // The entry at position index; an index beyond the table gives its last entry.
    UINT8 at(UINT32 index) const;
    // The first entry above value (false when there is none).
    bool next(UINT8 value, UINT8& out) const;
    // The last entry below value (false when there is none).
    bool previous(UINT8 value, UINT8& out) const;
};

// Stepping, correction and naming shared by both interfaces for a table-driven value.
struct SystemValueTableRules {
    static bool increase(SystemValueTable const& table, UINT8 maximum, UINT8& value);
    static bool decrease(SystemValueTable const& table, UINT8 minimum, UINT8& value);
    static bool correct(SystemValueTable const& table, UINT8 minimum, UINT8 maximum, UINT8& value);
    static char const* nameAt(char const* const* names, UINT32 namesSum, UINT32 index);
};

using SystemParam8TableInterface = ParamSpecInterface<UINT8, systemParam8Spec, systemParam8SpecSum>;
using SystemAudioInputPartParam8TableInterface =
    ParamSpecInterface<UINT8, systemAudioInputPartParam8Spec, systemAudioInputPartParam8SpecSum>;

class SystemParam8SpecInterface : public SystemParam8TableInterface {
public:
    static constexpr UINT32 Index_MasterNoteShift = 1;
    static constexpr UINT32 Index_BasicReceiveChannel = 4;
    static constexpr UINT32 Index_BasicTransmitChannel = 5;
    static constexpr UINT32 Index_DeviceNumber = 43;

    UINT32 sum(UINT32 idx) override;
    char const* nameFromIndex(UINT32 idx, UINT8 category, UINT8 format, UINT32 index) override;
    UINT32 indexFromValue(UINT32 idx, UINT8 const& value) override;
    UINT8 valueFromIndex(UINT32 idx, UINT32 index) override;
    bool increase(Block& block, UINT32 idx, UINT8& value) override;
    bool decrease(Block& block, UINT32 idx, UINT8& value) override;
    bool correct(Block& block, UINT32 idx, UINT8& value) override;

    // The value table of a parameter; empty for one with a plain range.
    static SystemValueTable valueTable(UINT32 idx);
};

class SystemAudioInputPartParam8SpecInterface : public SystemAudioInputPartParam8TableInterface {
public:
    static constexpr UINT32 Index_OutputSelect = 6;
    static constexpr UINT32 Part_AD = 0;
    static constexpr UINT32 Part_VNet = 1;

    void init(Block* block) override { block_ = block; }
    UINT32 sum(UINT32 idx) override;
    UINT8 maximum(UINT32 idx) override;
    char const* nameFromIndex(UINT32 idx, UINT8 category, UINT8 format, UINT32 index) override;
    UINT32 indexFromValue(UINT32 idx, UINT8 const& value) override;
    UINT8 valueFromIndex(UINT32 idx, UINT32 index) override;
    bool increase(Block& block, UINT32 idx, UINT8& value) override;
    bool decrease(Block& block, UINT32 idx, UINT8& value) override;
    bool correct(Block& block, UINT32 idx, UINT8& value) override;

    // The output-select table of this block's part (by the part node's id); empty
    // for a part other than the A/D and network inputs.
    SystemValueTable outputSelectTable() const;
    SystemValueTable valueTable(UINT32 idx) const;

private:
    Block* block_ = nullptr;
};

} // namespace CMA_tollan
