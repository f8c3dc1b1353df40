#include "instrument/model/SystemSpecInterfaces.h"

#include "services/events/UDebug.h"
#include "services/model/ModelNode.h"

namespace CMA_tollan {

namespace {

template <std::size_t N> SystemValueTable tableOf(std::array<UINT8, N> const& values) {
    return {values.data(), static_cast<UINT32>(N)};
}

} // namespace

// ---- value tables ---------------------------------------------------------------

UINT32 SystemValueTable::indexOf(UINT8 value) const {
    for (UINT32 i = 0; i < count; ++i)
        if (values[i] == value) return i;
    return count;
}

UINT8 SystemValueTable::at(UINT32 index) const {
    if (count == 0) return 0;
    return values[index < count ? index : count - 1];
}

bool SystemValueTable::next(UINT8 value, UINT8& out) const {
    for (UINT32 i = 0; i < count; ++i)
        if (values[i] > value) {
            out = values[i];
            return true;
        }
    return false;
}

bool SystemValueTable::previous(UINT8 value, UINT8& out) const {
    for (UINT32 i = count; i > 0; --i)
        if (values[i - 1] < value) {
            out = values[i - 1];
            return true;
        }
    return false;
}

bool SystemValueTableRules::increase(SystemValueTable const& table, UINT8 maximum, UINT8& value) {
    UINT8 next = value;
    // A value the table does not hold steps to the nearest entry above it.
    if (value < maximum && table.next(value, next)) {
        value = next;
        return true;
    }
    UDebug::dumpDummy("ParameterSpecInterface::increase:: over maximum value.\n");
    return false;
}

bool SystemValueTableRules::decrease(SystemValueTable const& table, UINT8 minimum, UINT8& value) {
    UINT8 previous = value;
    if (value > minimum && table.previous(value, previous)) {
        value = previous;
        return true;
    }
    UDebug::dumpDummy("ParameterSpecInterface::decrease:: under minimum value.\n");
    return false;
}

bool SystemValueTableRules::correct(SystemValueTable const& table, UINT8 minimum, UINT8 maximum,
                                    UINT8& value) {
    if (table.indexOf(value) >= table.count) {
        UDebug::dumpDummy("ParameterSpecInterface::correct:: value not in its table.\n");
        return false;
    }
    if (value > maximum) {
        value = maximum;
        UDebug::dumpDummy("ParameterSpecInterface::correct:: over maximum value.\n");
    } else if (value < minimum) {
        value = minimum;
        UDebug::dumpDummy("ParameterSpecInterface::correct:: under minimum value.\n");
    }
    return true;
}

char const* SystemValueTableRules::nameAt(char const* const* names, UINT32 namesSum, UINT32 index) {
    return names && index < namesSum ? names[index] : "";
}

// ---- system block ---------------------------------------------------------------

SystemValueTable SystemParam8SpecInterface::valueTable(UINT32 idx) {
    if (idx == Index_BasicReceiveChannel) return tableOf(systemBasicReceiveChannelValueTable);
    if (idx == Index_BasicTransmitChannel) return tableOf(systemKeyboardTransmitChannelValueTable);
    return {};
}

UINT32 SystemParam8SpecInterface::sum(UINT32 idx) {
    SystemValueTable table = valueTable(idx);
    return table.empty() ? SystemParam8TableInterface::sum(idx) : table.count;
}

char const* SystemParam8SpecInterface::nameFromIndex(UINT32 idx, UINT8 category, UINT8 format, UINT32 index) {
    if (idx == Index_MasterNoteShift && (format & ModelSrv_tollan::StringFormat_WithUnit) != 0) {
        UINT32 value = static_cast<UINT32>(minimum(idx)) + index;
        return SystemValueTableRules::nameAt(SemitonesWithUnitStrings.data(), SemitonesWithUnitStringsSum,
                                             value);
    }
    if (idx == Index_BasicReceiveChannel)
        return SystemValueTableRules::nameAt(ChannelStriongs.data(), ChannelStriongsSum, index);
    if (idx == Index_BasicTransmitChannel)
        return SystemValueTableRules::nameAt(ReceiveChannelStriongs.data(), ReceiveChannelStriongsSum, index);
    return SystemParam8TableInterface::nameFromIndex(idx, category, format, index);
}

UINT32 SystemParam8SpecInterface::indexFromValue(UINT32 idx, UINT8 const& value) {
    SystemValueTable table = valueTable(idx);
    return table.empty() ? SystemParam8TableInterface::indexFromValue(idx, value) : table.indexOf(value);
}

UINT8 SystemParam8SpecInterface::valueFromIndex(UINT32 idx, UINT32 index) {
    SystemValueTable table = valueTable(idx);
    return table.empty() ? SystemParam8TableInterface::valueFromIndex(idx, index) : table.at(index);
}

bool SystemParam8SpecInterface::increase(Block& block, UINT32 idx, UINT8& value) {
    SystemValueTable table = valueTable(idx);
    if (table.empty()) return SystemParam8TableInterface::increase(block, idx, value);
    return SystemValueTableRules::increase(table, maximum(idx), value);
}

bool SystemParam8SpecInterface::decrease(Block& block, UINT32 idx, UINT8& value) {
    SystemValueTable table = valueTable(idx);
    if (table.empty()) return SystemParam8TableInterface::decrease(block, idx, value);
    return SystemValueTableRules::decrease(table, minimum(idx), value);
}

bool SystemParam8SpecInterface::correct(Block& block, UINT32 idx, UINT8& value) {
    SystemValueTable table = valueTable(idx);
    if (table.empty()) return SystemParam8TableInterface::correct(block, idx, value);
    return SystemValueTableRules::correct(table, minimum(idx), maximum(idx), value);
}

// ---- audio-input parts ----------------------------------------------------------

SystemValueTable SystemAudioInputPartParam8SpecInterface::outputSelectTable() const {
    ModelSrv_tollan::ModelPart* part = block_ ? block_->getParentNode() : nullptr;
    if (!part) return {};
    if (part->getId() == Part_AD) return tableOf(systemADPartOutputSelectValueTable);
    if (part->getId() == Part_VNet) return tableOf(systemVNetPartOutputSelectValueTable);
    return {};
}

SystemValueTable SystemAudioInputPartParam8SpecInterface::valueTable(UINT32 idx) const {
    return idx == Index_OutputSelect ? outputSelectTable() : SystemValueTable{};
}

UINT32 SystemAudioInputPartParam8SpecInterface::sum(UINT32 idx) {
    SystemValueTable table = valueTable(idx);
    return table.empty() ? SystemAudioInputPartParam8TableInterface::sum(idx) : table.count;
}

UINT8 SystemAudioInputPartParam8SpecInterface::maximum(UINT32 idx) {
    SystemValueTable table = valueTable(idx);
    return table.empty() ? SystemAudioInputPartParam8TableInterface::maximum(idx) : table.at(table.count - 1);
}

char const* SystemAudioInputPartParam8SpecInterface::nameFromIndex(UINT32 idx, UINT8 category, UINT8 format,
                                                                   UINT32 index) {
    // Every part's output select is named by its position in the output-select
    // list; a part without a table reads the list by value, and past the list
    // there is no name.
    if (idx == Index_OutputSelect) {
        UINT32 position = valueTable(idx).empty() ? static_cast<UINT32>(minimum(idx)) + index : index;
        return SystemValueTableRules::nameAt(AudioOutputSelectStrings.data(), AudioOutputSelectStringsSum,
                                             position);
    }
    return SystemAudioInputPartParam8TableInterface::nameFromIndex(idx, category, format, index);
}

UINT32 SystemAudioInputPartParam8SpecInterface::indexFromValue(UINT32 idx, UINT8 const& value) {
    SystemValueTable table = valueTable(idx);
    return table.empty() ? SystemAudioInputPartParam8TableInterface::indexFromValue(idx, value)
                         : table.indexOf(value);
}

UINT8 SystemAudioInputPartParam8SpecInterface::valueFromIndex(UINT32 idx, UINT32 index) {
    SystemValueTable table = valueTable(idx);
    return table.empty() ? SystemAudioInputPartParam8TableInterface::valueFromIndex(idx, index)
                         : table.at(index);
}

bool SystemAudioInputPartParam8SpecInterface::increase(Block& block, UINT32 idx, UINT8& value) {
    SystemValueTable table = valueTable(idx);
    if (table.empty()) return SystemAudioInputPartParam8TableInterface::increase(block, idx, value);
    return SystemValueTableRules::increase(table, maximum(idx), value);
}

bool SystemAudioInputPartParam8SpecInterface::decrease(Block& block, UINT32 idx, UINT8& value) {
    SystemValueTable table = valueTable(idx);
    if (table.empty()) return SystemAudioInputPartParam8TableInterface::decrease(block, idx, value);
    return SystemValueTableRules::decrease(table, minimum(idx), value);
}

bool SystemAudioInputPartParam8SpecInterface::correct(Block& block, UINT32 idx, UINT8& value) {
    SystemValueTable table = valueTable(idx);
    if (table.empty()) return SystemAudioInputPartParam8TableInterface::correct(block, idx, value);
    return SystemValueTableRules::correct(table, minimum(idx), maximum(idx), value);
}

} // namespace CMA_tollan
