#include "contents/server/MessageReceiver.h"

#include "contents/server/Server.h"

namespace ContSrv_tollan {

void MessageReceiver::MessageIdUpdater::update(ModelSrv_tollan::ModelPart*, UINT16 const& value, UINT32) {
    if (receiver_) receiver_->updateMessageId(value);
}

// The leaf subscribes at the server when its first updater arrives and cancels that
// when its last one leaves.
MessageReceiver::MessageReceiver(EvtSrv_tollan::EventPortManager* manager)
    : Interface(manager, false, nullptr) {
    if (!model) return;
    model->messageId.subscribe(&updater_, false, ModelSrv_tollan::ModelPartIndex_All);
    subscribed_ = true;
}

MessageReceiver::~MessageReceiver() {
    if (model && subscribed_) model->messageId.unsubscribe(&updater_, false);
    subscribed_ = false;
}

void MessageReceiver::updateMessageId(UINT16) {}

EvtSrv_tollan::EventResult MessageReceiver::requestRestartUsbDriver() {
    return sendServerPort(EvtTyp_RestartUsbDriver, nullptr, nullptr);
}

} // namespace ContSrv_tollan
