#pragma once
// Base of the message layer's updaters. A leaf block calls update() for every
// change, inside the write; while the updater is active the change goes on to
// execUpdate (numbers) or execCharUpdate (texts), which the send updaters
// implement. The gates decide per change what may come out of it:
//   bulk assembly  any bit of the TG mask set: records are only collected;
//   TG record      TG flag set and not answering a request (group 40);
//   SysEx          SysEx flag set, no bit of the SysEx mask set, a source of the
//                  controller's own (group above 35) that is neither 38 nor 39;
//                  the device number is checked when the message is built;
//                  nothing is built while the bridge would drop it;
//   edit flag      no bit of the SysEx mask set, group neither 39 nor 40.
// Nothing the updater points to is owned.
#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/OutputGates.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/message/CollectInfoFromModelPart.h"
#include "instrument/message/UpdaterAssistant.h"
#include "services/model/ModelUpdater.h"
#include "tollan_types.h"

namespace CMA_tollan {

// The value written to "Mode Edit/Compare" or "Mode Edit" when an edit is marked.
inline constexpr UINT8 EditFlag_On = 1;

template <class T>
class ModelUpdaterCma : public ModelSrv_tollan::ModelUpdater<T>, public CollectInfoFromModelPart<T> {
public:
    ModelUpdaterCma(UpdaterAssistant* assistant, UINT32 sysExMask, UINT32 tgMask)
        : assistant_(assistant), sysExMask_(sysExMask), tgMask_(tgMask),
          bridge_(assistant ? assistant->getSendMessageBridge() : nullptr) {}
    ~ModelUpdaterCma() override = default;

    ModelUpdaterCma(ModelUpdaterCma const&) = delete;
    ModelUpdaterCma& operator=(ModelUpdaterCma const&) = delete;

    void update(ModelSrv_tollan::ModelPart* part, T const& value, UINT32 index) override {
        if (active) execUpdate(part, value, index);
    }
    void update(ModelSrv_tollan::ModelPart* part, char const* text, UINT32 index) override {
        if (active) execCharUpdate(part, text, index);
    }

    virtual void execUpdate(ModelSrv_tollan::ModelPart*, T const&, UINT32) {}
    virtual void execCharUpdate(ModelSrv_tollan::ModelPart*, char const*, UINT32) {}

    UpdaterAssistant* getAssistant() const { return assistant_; }
    SendMessageBridge* getBridge() const { return bridge_; }
    UINT32 getSysExMask() const { return sysExMask_; }
    UINT32 getTgMask() const { return tgMask_; }

    // ---- gates (all closed without an assistant) ----
    bool isBulkAssembly() const { return assistant_ && assistant_->checkActionStatus(tgMask_); }
    bool passesTgGate() const { return tgFlag && assistant_ && isTgInterfaceAllowed(assistant_->groupIdTool()); }
    bool passesSysExGate() const {
        return sysExFlag && assistant_ &&
               isSysExMessageAllowed(assistant_->groupIdTool(), assistant_->actionStateTool(), sysExMask_) &&
               (!bridge_ || bridge_->isSendingMessages());
    }
    bool passesEditFlagGate() const {
        return assistant_ && isEditFlagAllowed(assistant_->groupIdTool(), assistant_->actionStateTool(), sysExMask_);
    }

    bool active = true;
    bool tgFlag = true;
    bool sysExFlag = true;

protected:
    UpdaterAssistant* assistant_;
    UINT32 sysExMask_;
    UINT32 tgMask_;
    SendMessageBridge* bridge_;
};

extern template class ModelUpdaterCma<UINT8>;
extern template class ModelUpdaterCma<UINT16>;
extern template class ModelUpdaterCma<UINT32>;
extern template class ModelUpdaterCma<char*>;

} // namespace CMA_tollan
