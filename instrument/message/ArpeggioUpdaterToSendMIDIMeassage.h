/*
 * Inherits the sending of an arpeggio change from the base updater and replaces just the step that
 * marks an edit. The state the assistant reports at that moment chooses which of two borrowed
 * nodes receives the flag.
 */
#pragma once
// The arpeggio blocks' updater: system-exclusive change and edit flag, where the
// edit marks the voice of part 1 in voice state and the multi otherwise.
#include "instrument/message/SendUpdaters.h"
#include "instrument/model/AdditionalParameterModel.h"

namespace CMA_tollan {

template <class T> class ArpeggioUpdaterToSendMIDIMeassage : public UpdaterToSendMIDIMeassage<T> {
public:
    using MultiNode = AdditionalParameterModel::MultiNode;
    using VoicePartNode = AdditionalParameterModel::VoiceNode::PartNode;

    // Neither node is owned.
    ArpeggioUpdaterToSendMIDIMeassage(typename UpdaterToSendMIDIMeassage<T>::Spec& spec, UpdaterAssistant* assistant,
                                      SysExMessageBuffer* sysExBuffer, MultiNode* multi, VoicePartNode* voicePart)
        : UpdaterToSendMIDIMeassage<T>(spec, assistant, sysExBuffer), multi_(multi), voicePart_(voicePart) {}
    ~ArpeggioUpdaterToSendMIDIMeassage() override = default;

    // The changed block and its index are ignored, so an edit of any arpeggio parameter sets the
    // same single flag.
    void execEditFlag(ModelSrv_tollan::ModelPart*, UINT32) override {
        UpdaterAssistant* assistant = this->assistant_;
        if (!assistant) return;
        ModelParams<UINT8>* block = nullptr;
        UINT32 index = 0;
        if (assistant->isStateVoice()) {
            // A null node leaves block null and the other node is not tried: in voice state
            // without a voice part nothing is marked, even when a multi node exists.
            if (voicePart_) block = &voicePart_->param8;
            index = VoicePartNode::ExceptionalParam8::Index_Mode;
        } else {
            if (multi_) block = &multi_->param8;
            index = MultiNode::ExceptionalParam8::Index_Mode;
        }
        if (!block) return;
        UINT8 const on = EditFlag_On;
        block->setToServer(&on, index, block->getRoot(), false);
    }

private:
    MultiNode* multi_;
    VoicePartNode* voicePart_;
};

} // namespace CMA_tollan
