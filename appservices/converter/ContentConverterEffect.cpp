// The sibling's effect blocks: type and parameter translation, then the writers
// that put a block into one of this instrument's effect nodes, and the master EQ.
#include "appservices/converter/ContentConverter.h"
#include "appservices/converter/CorrectionOff.h"
#include "appservices/converter/EffectConverter.h"

#include <vector>

namespace ContSrv_tollan {

namespace {

using CMA_tollan::EffectSpecTableBase;

constexpr UINT32 EffectParameterFirst = CMA_tollan::EffectSelectorSum; // index of parameter 1
constexpr UINT32 EffectParameterSum = CMA_tollan::EffectParameterSum;
static_assert(EffectParameterSum * 2 == NeblaKvEffectParameterBytes);

// MSB, the LSB with force (so the node applies the type even when it is unchanged),
// preset 0, then the 16 parameters.
template <class Node> void writeEffect(Node& node, UINT8 typeMsb, UINT8 typeLsb, UINT8 const* parameter) {
    auto& block = node.param16;
    block.set(typeMsb, EffectSpecTableBase::Index_Msb, false);
    block.set(typeLsb, EffectSpecTableBase::Index_Lsb, true);
    block.set(0, EffectSpecTableBase::Index_Preset, false);
    for (UINT32 i = 0; i < EffectParameterSum; ++i)
        block.set(neblaPairValue(parameter + 2 * i), EffectParameterFirst + i, false);
}


} // namespace

_ContSrvResult ContentConverter::convertEffectBlock(UINT8& typeMsb, UINT8& typeLsb,
                                                    UINT8 (&parameter)[NeblaKvEffectParameterBytes],
                                                    EffectSpecTableBase& spec) {
    EffectConverter::ConvertionInfomation info;
    _ContSrvResult const found = EffectConverter::getConvertionInfomation(info, typeMsb, typeLsb);
    // A type the table does not know is written as it is.
    if (found != ContSrvResult_Success) return found;
    EffectConverter::convertType(&typeMsb, &typeLsb, info);

    std::vector<unsigned short> templates(EffectParameterSum);
    for (UINT32 i = 0; i < EffectParameterSum; ++i)
        templates[i] = spec.initial(EffectParameterFirst + i, typeMsb, typeLsb, 0);
    return EffectConverter::convertParameters(parameter, templates, info.method);
}

void ContentConverter::setModelReverb(CMA_tollan::ReverbNode& node, nebla_kv_reverb_param_t const* block) {
    if (!block) return;
    writeEffect(node, block->typeMsb, block->typeLsb, block->parameter);
    node.param8.set(block->returnLevel, 0, false); // "Reverb Return"
    node.param8.set(block->pan, 1, false);         // "Reverb Pan"
}

void ContentConverter::setModelChorus(CMA_tollan::ChorusNode& node, nebla_kv_chorus_param_t const* block) {
    if (!block) return;
    writeEffect(node, block->typeMsb, block->typeLsb, block->parameter);
    node.param8.set(block->returnLevel, 0, false);  // "Chorus Return"
    node.param8.set(block->pan, 1, false);          // "Chorus Pan"
    node.param8.set(block->sendToReverb, 2, false); // "Chorus To Reverb"
}

void ContentConverter::setModelInsertion(CMA_tollan::BlockNode& node, nebla_kv_insertion_param_t const* block) {
    if (!block) return;
    writeEffect(node, block->typeMsb, block->typeLsb, block->parameter);
}

void ContentConverter::setModelMasterEffect(CMA_tollan::MasterEffectNode& node,
                                            nebla_kv_master_effect_param_t const* block) {
    if (!block) return;
    writeEffect(node, block->typeMsb, block->typeLsb, block->parameter);
    node.param8.set(block->onOff, 0, false); // "Master Effect ON/OFF"
}

void ContentConverter::setModelMasterEq(CMA_tollan::MasterEqNode& node, nebla_kv_master_eq_param_t const* block) {
    if (!block) return;
    auto& eq = node.param8;
    eq.set(block->lowGain, 0, false);
    eq.set(block->lowQ, 2, false);
    eq.set(block->lowShape, 3, false);
    eq.set(block->lowMidGain, 4, false);
    eq.set(block->lowMidQ, 6, false);
    eq.set(block->lowMidShape, 7, false);
    eq.set(block->midGain, 8, false);
    eq.set(block->midQ, 10, false);
    eq.set(block->highMidGain, 11, false);
    eq.set(block->highMidQ, 13, false);
    eq.set(block->highGain, 14, false);
    eq.set(block->highQ, 16, false);
    eq.set(block->highShape, 17, false);
    // The frequencies go in as they are, whatever band shape came before them.
    CorrectionOff off(eq);
    eq.set(block->lowFrequency, 1, false);
    eq.set(block->lowMidFrequency, 5, false);
    eq.set(block->midFrequency, 9, false);
    eq.set(block->highMidFrequency, 12, false);
    eq.set(block->highFrequency, 15, false);
}

} // namespace ContSrv_tollan
