/*
 * Lets a few system parameters step through a table of permitted values while the others keep the
 * plain range of their spec row. The overrides look up the parameter's value list first; an empty
 * list means there is no table, and the base class answers from the row. With a list, an index is
 * a position in it, not an offset from the minimum. The audio-input class finds its list through
 * the block given to init(), so its answers depend on which part owns that block.
 */
#include "instrument/model/SystemSpecInterfaces.h"

#include "services/model/ModelNode.h"

namespace CMA_tollan {

// ---- system block ---------------------------------------------------------------

SpecValueList SystemParam8SpecInterface::valueList(UINT32 idx) {
    if (idx == Index_BasicReceiveChannel) return listOf(systemBasicReceiveChannelValueTable);
    if (idx == Index_BasicTransmitChannel) return listOf(systemKeyboardTransmitChannelValueTable);
    return {};
}

UINT32 SystemParam8SpecInterface::sum(UINT32 idx) {
    SpecValueList list = valueList(idx);
    return list.empty() ? SystemParam8TableInterface::sum(idx) : list.size;
}

char const* SystemParam8SpecInterface::nameFromIndex(UINT32 idx, UINT8 category, UINT8 format, UINT32 index) {
    if (idx == Index_MasterNoteShift && (format & ModelSrv_tollan::StringFormat_WithUnit) != 0) {
        // The index counts from the row's minimum, while the text list starts at value 0: index 24
        // becomes 40 + 24 = 64, no shift.
        UINT32 value = static_cast<UINT32>(minimum(idx)) + index;
        return nameAt(SemitonesWithUnitStrings.data(), SemitonesWithUnitStringsSum, value);
    }
    // Named by position: index 17 gives "off", although the stored value there is 127.
    if (idx == Index_BasicReceiveChannel) return nameAt(ChannelStriongs.data(), ChannelStriongsSum, index);
    if (idx == Index_BasicTransmitChannel)
        return nameAt(ReceiveChannelStriongs.data(), ReceiveChannelStriongsSum, index);
    return SystemParam8TableInterface::nameFromIndex(idx, category, format, index);
}

// ---- audio-input parts ----------------------------------------------------------

SpecValueList SystemAudioInputPartParam8SpecInterface::outputSelectList() const {
    // Before init(), or for a block without a parent, the list is empty and Output Select behaves
    // as a plain 0 to 112 range.
    ModelSrv_tollan::ModelPart* part = block_ ? block_->getParentNode() : nullptr;
    if (!part) return {};
    if (part->getId() == Part_AD) return listOf(systemADPartOutputSelectValueTable);
    if (part->getId() == Part_VNet) return listOf(systemVNetPartOutputSelectValueTable);
    return {};
}

UINT32 SystemAudioInputPartParam8SpecInterface::sum(UINT32 idx) {
    SpecValueList list = valueList(idx);
    return list.empty() ? SystemAudioInputPartParam8TableInterface::sum(idx) : list.size;
}

UINT8 SystemAudioInputPartParam8SpecInterface::maximum(UINT32 idx) {
    SpecValueList list = valueList(idx);
    // Takes the last entry as the maximum, so the tables must stay in ascending order: 112 for the
    // A/D part, 79 for the network part. The empty check also keeps size - 1 from wrapping.
    return list.empty() ? SystemAudioInputPartParam8TableInterface::maximum(idx) : list.at(list.size - 1);
}

char const* SystemAudioInputPartParam8SpecInterface::nameFromIndex(UINT32 idx, UINT8 category, UINT8 format,
                                                                   UINT32 index) {
    // Every part's output select is named by its position in the output-select
    // list; a part without a table reads the list by value, and past the list
    // there is no name.
    if (idx == Index_OutputSelect) {
        UINT32 position = valueList(idx).empty() ? static_cast<UINT32>(minimum(idx)) + index : index;
        return nameAt(AudioOutputSelectStrings.data(), AudioOutputSelectStringsSum, position);
    }
    return SystemAudioInputPartParam8TableInterface::nameFromIndex(idx, category, format, index);
}

} // namespace CMA_tollan
