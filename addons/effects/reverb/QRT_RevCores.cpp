/*
 * Copies two input channels unchanged to two outputs, which is all the processing the reverb cores
 * do.
 */
#include "addons/effects/reverb/QRT_RevCores.h"

#include <algorithm>

void QRT_RevCore::process(float** inputs, float** outputs, SINT32 sampleCount) {
    // A negative count would hand std::copy a reversed range.
    if (sampleCount <= 0) return;
    for (SINT32 channel = 0; channel < 2; ++channel)
        std::copy(inputs[channel], inputs[channel] + sampleCount, outputs[channel]);
}
