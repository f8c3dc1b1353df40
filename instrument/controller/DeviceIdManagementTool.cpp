/*
 * Caches the system block's "Device Number" so that check() and get() answer without reading the
 * model. The constructor reads the value once, and update() keeps it current after watchBegins()
 * has subscribed the tool. The destructor reaches into the model to unsubscribe, so a watching
 * tool must go first.
 */
#include "instrument/controller/DeviceIdManagementTool.h"

#include "instrument/model/SystemParameterModel.h"

namespace CMA_tollan {

static_assert(DeviceIdManagementTool::Index_DeviceNumber == SystemParam8SpecInterface::Index_DeviceNumber);

DeviceIdManagementTool::DeviceIdManagementTool(SystemParameterModel* model) : model_(model) {
    if (!model_) return;
    auto& block = model_->system.param8;
    // Seeded with the default, and copied back on a Done result alone.
    UINT8 value = setting_;
    if (block.getFromServer(&value, Index_DeviceNumber, block.getRoot(), false) == ModelSrv_tollan::ModelResult_Done)
        setting_ = value;
    else
        UDebug::dumpDummy("DeviceIdManagementTool:: \"Device Number\" not readable; all devices assumed.\n");
}

DeviceIdManagementTool::~DeviceIdManagementTool() {
    // Leaving the list also cancels the block's server subscription when this was
    // its last updater.
    if (subscribed_ && model_) model_->system.param8.unsubscribe(this);
}

void DeviceIdManagementTool::watchBegins() {
    if (subscribed_ || !model_) return;
    subscribed_ = true;
    model_->system.param8.subscribe(this, true, ModelSrv_tollan::ModelPartIndex_All);
}

void DeviceIdManagementTool::update(ModelSrv_tollan::ModelPart*, UINT8 const& value, UINT32 index) {
    if (index == Index_DeviceNumber) setting_ = value;
}

bool DeviceIdManagementTool::checkAndGet(UINT8& number) const {
    // Setting 4 yields 4 and 16 yields 0, while 17 returns false.
    if (!check()) return false;
    number = get();
    return true;
}

} // namespace CMA_tollan
