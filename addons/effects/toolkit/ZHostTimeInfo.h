#pragma once
// The host time record that the model asks its wrapper to fill. Nothing in the
// editor reads it beyond the final flags word; the other fields only have to be
// carried.
#include "include/tollan_types.h"

#include <cstddef>

struct ZHostTimeInfo {
    double samplePosition = 0.0;
    double sampleRate = 0.0;
    double systemTime = 0.0;
    double musicalPosition = 0.0;
    double tempo = 0.0;
    double barStartPosition = 0.0;
    double cycleStartPosition = 0.0;
    double cycleEndPosition = 0.0;
    SINT32 timeSignatureNumerator = 0;
    SINT32 timeSignatureDenominator = 0;
    SINT32 smpteOffset = 0;
    SINT32 smpteFrameRate = 0;
    SINT32 samplesToNextClock = 0;
    SINT32 flags = 0; // the final field; the editor's wrapper sets it to 2
};

static_assert(sizeof(ZHostTimeInfo) == 8 * 8 + 6 * 4, "host time record layout");
static_assert(offsetof(ZHostTimeInfo, flags) == sizeof(ZHostTimeInfo) - 4, "flags is the final field");
