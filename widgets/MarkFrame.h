#pragma once
// A frame drawn round a rectangle to point a user at a control: a band in a
// colour, edged outside with a dark line, so it stands out on light panels as
// well as on dark ones.
#include <QColor>
#include <QRect>

class QPainter;

namespace NS_Widgets_tollan {

inline constexpr int kMarkFrameWidth = 2;
inline constexpr QColor kMarkFrameOutline{0, 0, 0};

// Draws the frame just outside area: the band at kMarkFrameWidth pixels, the
// dark edge one pixel beyond it.
void drawMarkFrame(QPainter& painter, const QRect& area, const QColor& colour);

} // namespace NS_Widgets_tollan
