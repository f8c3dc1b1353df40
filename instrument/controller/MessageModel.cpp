#include "instrument/controller/MessageModel.h"

#include "services/events/EventPortManager.h"
#include "services/events/UDebug.h"

namespace CMA_tollan {

using ModelSrv_tollan::ModelPartIndex_All;
using ModelSrv_tollan::ModelResult_Done;
using ModelSrv_tollan::ModelResult_NotFound;
using ModelSrv_tollan::ModelRoot;

namespace {

char const* printable(char const* name) { return name ? name : "(null)"; }

// A model registered under modelName that a holder may share: a running message
// model. Anything else found under the name gets its reference back.
MessageModel* attachTo(EvtSrv_tollan::EventPortManager* manager, char const* modelName) {
    ModelRoot* root = ModelRoot::getModelClientProxy(manager, modelName);
    if (!root) return nullptr;
    auto* model = dynamic_cast<MessageModel*>(root);
    if (model && model->getMode() != ModelRoot::Mode_Stopped) return model;
    UDEBUG_LOCATION();
    UDebug::dumpError("MessageModelInterface:: [%s] is no running message model; a private one is used.\n",
                      modelName);
    ModelRoot::releaseModel(root);
    return nullptr;
}

} // namespace

// ---- MessageModel -----------------------------------------------------------

MessageModel::MessageModel(EvtSrv_tollan::EventPortManager* manager) : ModelRoot(manager), messageId(this, "MessageID") {}

MessageModel::~MessageModel() {
    // The image goes before the leaf, so the leaf never outlives its memory.
    stop();
}

// ---- MessageModelInterface --------------------------------------------------

MessageModelInterface::MessageModelInterface(EvtSrv_tollan::EventPortManager* manager, char const* modelName,
                                             bool server) {
    if (server) {
        model_ = new MessageModel(manager);
        built_ = true;
        UINT32 r = model_->startAsServer(modelName, true);
        if (r != ModelResult_Done) {
            UDEBUG_LOCATION();
            UDebug::dumpError("MessageModelInterface:: can't serve the message model [%s]. / result [%u]\n",
                              printable(modelName), r);
            ModelRoot::releaseModel(model_);
            model_ = nullptr;
            built_ = false;
        }
        return;
    }
    // An empty name would find any unnamed port, another holder's private model
    // among them.
    if (modelName && *modelName) model_ = attachTo(manager, modelName);
    if (model_) return;
    model_ = new MessageModel(manager);
    built_ = true;
    UINT32 r = model_->startAsLocalServer("", false);
    if (r != ModelResult_Done) {
        UDEBUG_LOCATION();
        UDebug::dumpError("MessageModelInterface:: can't start a private message model for [%s]. / result [%u]\n",
                          printable(modelName), r);
        ModelRoot::releaseModel(model_);
        model_ = nullptr;
        built_ = false;
    }
}

MessageModelInterface::~MessageModelInterface() {
    if (!model_) return;
    if (built_) {
        model_->stop();
        // Holders that attached may keep the stopped model a while; its name goes
        // now, so that a server started later under it is the one found.
        if (EvtSrv_tollan::EventPortManager* manager = model_->getEventPortManager()) manager->addPort(model_, "");
    }
    ModelRoot::releaseModel(model_);
    model_ = nullptr;
}

UINT32 MessageModelInterface::setId(UINT16 id) {
    if (!model_) {
        UDEBUG_LOCATION();
        UDebug::dumpError("MessageModelInterface::setId:: no message model for the id [%u].\n", unsigned(id));
        return ModelResult_NotFound;
    }
    UINT32 r = model_->messageId.setToServer(&id, ModelPartIndex_All, model_, true);
    if (r != ModelResult_Done) {
        UDEBUG_LOCATION();
        UDebug::dumpError("MessageModelInterface::setId:: the id [%u] was not written. / result [%u]\n",
                          unsigned(id), r);
    }
    return r;
}

// ---- MessageReceiver --------------------------------------------------------

void MessageReceiver::MessageIdUpdater::update(ModelSrv_tollan::ModelPart*, UINT16 const& id, UINT32) {
    if (receiver_) receiver_->updateMessageId(id);
}

// The leaf subscribes at its server when its first updater arrives.
MessageReceiver::MessageReceiver(EvtSrv_tollan::EventPortManager* manager, char const* modelName)
    : MessageModelInterface(manager, modelName, false) {
    if (!model_) return;
    model_->messageId.subscribe(&updater_, false, ModelPartIndex_All);
    subscribed_ = true;
}

MessageReceiver::~MessageReceiver() {
    if (model_ && subscribed_) model_->messageId.unsubscribe(&updater_, false);
    subscribed_ = false;
}

void MessageReceiver::updateMessageId(UINT16) {}

} // namespace CMA_tollan
