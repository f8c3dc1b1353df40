#pragma once
// The orange of the values a user reads (value texts, lists, names): on the
// pages' dark grounds (#2a2e34, #333333, the lists' #3a3a3a rows) it reads at
// 6:1 or more, where the first orange (204, 102, 0) gave about 3.5:1, so the
// small values' smoothed strokes still reach 4.5:1. The forms name it
// "valueInk".
#include <QtGui/qrgb.h>

namespace NS_Utilities_tollan {

inline constexpr QRgb kValueInk = 0xFFFFAA3C;

} // namespace NS_Utilities_tollan
