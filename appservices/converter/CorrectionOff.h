#pragma once
// Switches a parameter block's own correction off for the writes in its scope,
// so values that depend on each other can go in one by one as they are.
#include "instrument/model/ModelParams.h"

namespace ContSrv_tollan {

class CorrectionOff {
public:
    explicit CorrectionOff(CMA_tollan::CorrectableParam8& block) : block_(block) { block_.changeCorrectType(false); }
    ~CorrectionOff() { block_.changeCorrectType(true); }
    CorrectionOff(CorrectionOff const&) = delete;
    CorrectionOff& operator=(CorrectionOff const&) = delete;

private:
    CMA_tollan::CorrectableParam8& block_;
};

} // namespace ContSrv_tollan
