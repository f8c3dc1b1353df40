#pragma once
// Constants shared by the drawn widgets of the library.
#include <QPoint>

namespace NS_Widgets_tollan {

// Added to mouse and wheel positions before hit-testing, where a widget's
// picture is offset from its rectangle the way the original artwork was.
inline constexpr QPoint kPositionCorrection{-1, -3};

} // namespace NS_Widgets_tollan
