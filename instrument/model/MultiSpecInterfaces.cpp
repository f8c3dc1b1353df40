/*
 * Answers range and name queries for the multi's blocks where one fixed table row is not enough.
 * Some answers depend on live state: the bound block leads to a neighbouring value, to the sibling
 * voice block or to the id of the parent part. That state is looked up again at each call, so
 * answers follow edits without any notification. Other parameters fall through to the table
 * interface, as does the sub-category when its main category cannot be read.
 */
#include "instrument/model/MultiSpecInterfaces.h"

#include "instrument/model/BankSelect.h"
#include "services/events/UDebug.h"
#include "services/model/ModelNode.h"

#include <cstring>

namespace CMA_tollan {

// ---- common ---------------------------------------------------------------------

UINT8 MultiCommonParam8SpecInterface::maximum(UINT32 idx) {
    // Before init binds a block, or when the stored main category lies past the table, the fixed
    // row's maximum applies.
    if (idx == Index_CategorySub && block_) {
        UINT8 main = 0;
        if (block_->get(main, Index_CategoryMain, false) == ModelSrv_tollan::ModelResult_Done &&
            main < perfCateSubMaxValueTableSum)
            return perfCateSubMaxValueTable[main];
    }
    return MultiCommonParam8TableInterface::maximum(idx);
}

UINT32 MultiCommonParam8SpecInterface::sum(UINT32 idx) {
    // Counts from a minimum of 0, so a maximum of 15 gives 16 values; widening first lets 255 give
    // 256 instead of wrapping to 0.
    if (idx == Index_CategorySub) return static_cast<UINT32>(maximum(idx)) + 1;
    return MultiCommonParam8TableInterface::sum(idx);
}

// ---- part voice -----------------------------------------------------------------

char const* PartVoiceSpecInterface::nameFromIndex(UINT32 idx, UINT8 width, UINT8 flags, UINT32 index) {
    if (idx == Index_Program && (flags & ModelSrv_tollan::StringFormat_WithUnit) != 0)
        return index < ProgramNumberWithUnitStringsSum ? ProgramNumberWithUnitStrings[index] : "";
    return PartVoiceTableInterface::nameFromIndex(idx, width, flags, index);
}

// ---- part -----------------------------------------------------------------------

SpecValueList PartParam8SpecInterface::valueList(UINT32 idx) {
    // An empty list tells callers that the parameter is not list-driven and its table row counts.
    if (idx == Index_ReceiveChannel) return listOf(partDeviceChannelValueTable);
    if (idx == Index_OutputSelect) return listOf(partOutputSelectValueTable);
    return {};
}

// Reaches the bank through the parent node's child named "voice". Any failed step answers 0, so
// the normal output names are used.
UINT8 PartParam8SpecInterface::voiceType() {
    if (!block_) return 0;
    auto* part = dynamic_cast<ModelSrv_tollan::ModelNode*>(block_->getParentNode());
    if (!part) return 0;
    for (ModelSrv_tollan::ModelPart* child : part->getChildren()) {
        if (!child || !child->getName() || std::strcmp(child->getName(), "voice") != 0) continue;
        auto* voice = dynamic_cast<ModelSrv_tollan::ModelParameters<UINT8>*>(child);
        UINT8 msb = 0, lsb = 0;
        if (!voice || voice->get(msb, 0, false) != ModelSrv_tollan::ModelResult_Done ||
            voice->get(lsb, 1, false) != ModelSrv_tollan::ModelResult_Done)
            return 0;
        return isDrumVoiceBank(msb, lsb) ? 1 : 0;
    }
    return 0;
}

UINT32 PartParam8SpecInterface::sum(UINT32 idx) {
    SpecValueList list = valueList(idx);
    if (!list.empty()) return list.size;
    return PartParam8TableInterface::sum(idx);
}

char const* PartParam8SpecInterface::nameFromIndex(UINT32 idx, UINT8 width, UINT8 flags, UINT32 index) {
    // index is a position in the value list, not the stored value.
    if (idx == Index_OutputSelect) {
        if (voiceType() == 1) return nameAt(DrumOutputSelectStrings.data(), DrumOutputSelectStringsSum, index);
        return nameAt(OutputSelectStrings.data(), OutputSelectStringsSum, index);
    }
    if (idx == Index_ReceiveChannel) return nameAt(ReceiveChannelStriongs.data(), ReceiveChannelStriongsSum, index);
    return PartParam8TableInterface::nameFromIndex(idx, width, flags, index);
}

SpecValueList AudioInputPartParam8SpecInterface::outputSelectList() const {
    // Without a block or parent, the network list is used.
    ModelSrv_tollan::ModelPart* part = block_ ? block_->getParentNode() : nullptr;
    if (part && part->getId() == Part_AD) return listOf(aDPartOutputSelectValueTable);
    return listOf(vNetPartOutputSelectValueTable);
}

UINT32 AudioInputPartParam8SpecInterface::sum(UINT32 idx) {
    if (idx == Index_OutputSelect) return outputSelectList().size;
    return AudioInputPartParam8TableInterface::sum(idx);
}

UINT8 AudioInputPartParam8SpecInterface::maximum(UINT32 idx) {
    if (idx == Index_OutputSelect) {
        SpecValueList list = outputSelectList();
        // Needs a non-empty list whose last entry is its largest.
        return list.at(list.size - 1);
    }
    return AudioInputPartParam8TableInterface::maximum(idx);
}

char const* AudioInputPartParam8SpecInterface::nameFromIndex(UINT32 idx, UINT8 width, UINT8 flags, UINT32 index) {
    // Both kinds of part share one names array, so the part's own list size bounds the position
    // first.
    if (idx == Index_OutputSelect)
        return index < outputSelectList().size
                   ? nameAt(AudioOutputSelectStrings.data(), AudioOutputSelectStringsSum, index)
                   : "";
    return AudioInputPartParam8TableInterface::nameFromIndex(idx, width, flags, index);
}

} // namespace CMA_tollan
