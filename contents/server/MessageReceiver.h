#pragma once
// A small client of the content server that follows the content model's message id:
// every change of the served "MessageID" leaf reaches updateMessageId. All receivers
// of a process share one subscription of the leaf.
#include "contents/interface/Interface.h"
#include "services/model/ModelUpdater.h"

namespace EvtSrv_tollan {
class EventPortManager;
}

namespace ContSrv_tollan {

class MessageReceiver : public Interface {
public:
    class MessageIdUpdater : public ModelSrv_tollan::ModelUpdater<UINT16> {
    public:
        explicit MessageIdUpdater(MessageReceiver* receiver) : receiver_(receiver) {}
        void update(ModelSrv_tollan::ModelPart* part, UINT16 const& value, UINT32 index) override;
        using ModelSrv_tollan::ModelUpdater<UINT16>::update;

    private:
        MessageReceiver* receiver_;
    };

    explicit MessageReceiver(EvtSrv_tollan::EventPortManager* manager);
    ~MessageReceiver() override;

    // Called with every new message id, on the thread that delivers the model's updates.
    virtual void updateMessageId(UINT16 id);
    EvtSrv_tollan::EventResult requestRestartUsbDriver();

    bool isSubscribed() const { return subscribed_; }

private:
    MessageIdUpdater updater_{this};
    bool subscribed_ = false;
};

} // namespace ContSrv_tollan
