#pragma once
// The message-id model: one 16-bit leaf "MessageID" in a root of its own. A
// producer writes a message number into it; every holder of the same model sees
// the number and may react (a notice, a progress step).
#include "services/model/ModelLeaf.h"
#include "services/model/ModelRoot.h"
#include "tollan_types.h"

namespace EvtSrv_tollan {
class EventPortManager;
}

namespace SMP {
inline constexpr char ModelName[] = "Model_SMPMessage";
}

namespace BDA_tollan {
// The bulk-dump layer publishes its message ids under this name.
inline constexpr char ModelName[] = "Model_BDAMessage";
} // namespace BDA_tollan

namespace CMA_tollan {

class MessageModel : public ModelSrv_tollan::ModelRoot {
public:
    explicit MessageModel(EvtSrv_tollan::EventPortManager* manager);
    // The image goes first, then the leaf, then the root.
    ~MessageModel() override;

    ModelSrv_tollan::ModelLeaf<UINT16> messageId;
};

// Creates or attaches to a message model and writes ids into it.
//
// server true: builds the model and serves it under modelName. server false:
// attaches to the model already registered under modelName in this process; when
// there is none (or the name is empty), builds a private model of its own that
// no one else can find, and keeps it even when a server of that name starts later.
//
// Only the holder that built the model stops it; an attached holder only lets go
// of its reference, so a client leaving never takes the model from the others.
class MessageModelInterface {
public:
    MessageModelInterface(EvtSrv_tollan::EventPortManager* manager, char const* modelName, bool server);
    virtual ~MessageModelInterface();
    MessageModelInterface(MessageModelInterface const&) = delete;
    MessageModelInterface& operator=(MessageModelInterface const&) = delete;

    // Writes id into "MessageID"; every subscriber is told, even of an id equal to
    // the last one. 1 on success; 22 without a model (a failed start), otherwise
    // the model's refusal.
    UINT32 setId(UINT16 id);

    // Null when the model could not be started.
    MessageModel* getModel() const { return model_; }
    bool hasBuiltModel() const { return built_; }

protected:
    MessageModel* model_ = nullptr;

private:
    bool built_ = false;
};

// A holder (never a server) that hears every new id through updateMessageId.
class MessageReceiver : public MessageModelInterface {
public:
    class MessageIdUpdater : public ModelSrv_tollan::ModelUpdater<UINT16> {
    public:
        explicit MessageIdUpdater(MessageReceiver* receiver) : receiver_(receiver) {}
        using ModelSrv_tollan::ModelUpdater<UINT16>::update;
        void update(ModelSrv_tollan::ModelPart* part, UINT16 const& id, UINT32 index) override;

    private:
        MessageReceiver* receiver_;
    };

    MessageReceiver(EvtSrv_tollan::EventPortManager* manager, char const* modelName);
    // Unsubscribes first: the hook is never called once the receiver is going.
    ~MessageReceiver() override;

    // Called with every new id, on the thread that delivers the leaf's change.
    virtual void updateMessageId(UINT16 id);

    bool isSubscribed() const { return subscribed_; }

private:
    MessageIdUpdater updater_{this};
    bool subscribed_ = false;
};

} // namespace CMA_tollan
