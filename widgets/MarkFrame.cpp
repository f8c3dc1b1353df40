/*
 * Paints a two-part frame around a rectangle by subtracting nested rectangles, so no pixel of the
 * area itself is touched.
 */
#include "widgets/MarkFrame.h"

#include <QPainter>
#include <QRegion>

namespace NS_Widgets_tollan {

void drawMarkFrame(QPainter& painter, const QRect& area, const QColor& colour)
{
    // A 10 by 10 area gives a 14 by 14 inner and a 16 by 16 outer rectangle.
    const QRect outer = area.adjusted(-kMarkFrameWidth - 1, -kMarkFrameWidth - 1, kMarkFrameWidth + 1, kMarkFrameWidth + 1);
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    const QRegion outline = QRegion(outer) - QRegion(inner);
    const QRegion band = QRegion(inner) - QRegion(area);
    for (const QRect& piece : outline)
        painter.fillRect(piece, kMarkFrameOutline);
    for (const QRect& piece : band)
        painter.fillRect(piece, colour);
}

} // namespace NS_Widgets_tollan
