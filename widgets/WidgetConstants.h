#pragma once
// Constants shared by the drawn widgets of the library.
#include <QPoint>

#include <algorithm>

namespace NS_Widgets_tollan {

// Added to mouse and wheel positions before hit-testing, where a widget's
// picture is offset from its rectangle the way the original artwork was.
inline constexpr QPoint kPositionCorrection{-1, -3};

// One notch of a mouse wheel, in angle-delta units.
inline constexpr int kWheelNotch = 120;

// What one notch moves a control: one step of its value, or the control's own
// step where that is larger, never its page step.
inline constexpr int wheelStep(int ownStep) {
    return std::max(1, ownStep);
}

} // namespace NS_Widgets_tollan
