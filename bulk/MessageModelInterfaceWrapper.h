#pragma once
// The bulk-dump library's optional message model: the assistant, its jobs, its
// table and its dump receiver share one wrapper, so that all of them reach the
// same model, or none when the assistant was built without one. The ids tell
// the editor core which pop-up to show or close.
#include "instrument/controller/MessageModel.h"
#include "tollan_types.h"

#include <memory>
#include <utility>

namespace CMA_tollan::BDA_tollan {

// The message ids of the bulk-dump library on "Model_BDAMessage".
enum _MessageId : UINT32 {
    MessageId_None = 0,
    MessageId_KeepPowerOn = 1, // a dump that stores into a memory bank is processed
    MessageId_KeepPowerOnEnd = 2,
    MessageId_Receiving = 7,
    MessageId_ReceivingEnd = 8,
    MessageId_Transmitting = 9,
    MessageId_TransmittingEnd = 10,
    MessageId_CheckSumError = 13,
    MessageId_ReceiveSwitchOff = 14,
    MessageId_DeviceNumberOff = 15,
    MessageId_DeviceNumberMismatch = 16,
    MessageId_Error = 17,
    MessageId_ModeError = 18,
    MessageId_MixingVoiceFull = 19,
};

} // namespace CMA_tollan::BDA_tollan

namespace BDA_tollan {

class MessageModelInterfaceWrapper {
public:
    MessageModelInterfaceWrapper() = default;
    explicit MessageModelInterfaceWrapper(std::unique_ptr<CMA_tollan::MessageModelInterface> model)
        : model_(std::move(model)) {}
    MessageModelInterfaceWrapper(MessageModelInterfaceWrapper const&) = delete;
    MessageModelInterfaceWrapper& operator=(MessageModelInterfaceWrapper const&) = delete;
    // Deletes the interface; the pointer is null afterwards.
    virtual ~MessageModelInterfaceWrapper() { model_.reset(); }

    CMA_tollan::MessageModelInterface* get() const { return model_.get(); }
    bool hasModel() const { return model_ != nullptr; }
    void reset(std::unique_ptr<CMA_tollan::MessageModelInterface> model = {}) { model_ = std::move(model); }

    // Writes the id and flushes the model's port, so that the editor core hears it
    // at once. Nothing without a model.
    void setId(UINT16 id) {
        if (!model_) return;
        model_->setId(id);
        if (CMA_tollan::MessageModel* model = model_->getModel()) model->flush(0);
    }

private:
    std::unique_ptr<CMA_tollan::MessageModelInterface> model_;
};

} // namespace BDA_tollan
