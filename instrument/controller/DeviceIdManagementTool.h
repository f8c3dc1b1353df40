#pragma once
// Follows the system setting "Device Number": whether messages of the instrument
// are received and sent at all, and the device nibble of the messages sent.
#include "services/model/ModelUpdater.h"
#include "tollan_types.h"

namespace CMA_tollan {

class SystemParameterModel;

class DeviceIdManagementTool : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    // Index of "Device Number" in the system block.
    static constexpr UINT32 Index_DeviceNumber = 43;
    // Settings 0-15 are device numbers 1-16.
    static constexpr UINT8 Setting_All = 16;
    static constexpr UINT8 Setting_Off = 17;

    // Takes the current setting from the model (not owned; null: the setting
    // stays at all). The model must outlive the tool once it watches.
    explicit DeviceIdManagementTool(SystemParameterModel* model);
    ~DeviceIdManagementTool() override;

    // Starts following the model's system block; only the first call does.
    void watchBegins();

    using ModelSrv_tollan::ModelUpdater<UINT8>::update;
    void update(ModelSrv_tollan::ModelPart* part, UINT8 const& value, UINT32 index) override;

    // True unless the setting is off (or beyond it).
    bool check() const { return setting_ < Setting_Off; }
    // The device nibble for sending: "all" sends as device 1 (0).
    UINT8 get() const { return setting_ == Setting_All ? UINT8{0} : static_cast<UINT8>(setting_ & 0x0F); }
    // get() into number when check() passes; otherwise number is left alone.
    bool checkAndGet(UINT8& number) const;

private:
    SystemParameterModel* model_;
    UINT8 setting_ = Setting_All;
    bool subscribed_ = false;
};

} // namespace CMA_tollan
