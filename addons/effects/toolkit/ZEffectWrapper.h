#pragma once
// The effect model's view of its host: the model never reaches the panel or the
// editor directly, only through this interface.
#include "include/tollan_types.h"

class ZEffectWrapper {
public:
    virtual ~ZEffectWrapper() = default;

    // Delivers a model notification to the panel; false when there is no panel.
    virtual bool notifyEditor(SINT32 code, void* data) = 0;
    // Delivers a model query to the panel; false when there is no panel.
    virtual bool queryEditor(SINT32 code, void* data) = 0;
    // The model announces that the range of parameter `index` changed.
    virtual void rangeChanged(SINT32 index) = 0;
    // Fills the host time record (ZHostTimeInfo) at `record`.
    virtual void getHostInfo(void* record) = 0;
};
