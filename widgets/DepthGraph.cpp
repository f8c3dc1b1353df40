/*
 * Draws the response line as a polyline of two to four points, computed from the widget's size and
 * the depth. The pivot and the line's height at the right edge come first; the crossing with the
 * top or bottom then decides whether the line runs straight through or bends to follow that edge.
 * The setters mark the stored picture dirty and ask for an update, and TErasePicture handles the
 * events and the flushing.
 */
#include "widgets/DepthGraph.h"

#include "widgets/ErasePixmap.h"

#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

CDepth_tollan::CDepth_tollan(QWidget* parent, const char* name) : QWidget(parent) {
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CDepth_tollan::~CDepth_tollan() = default;

void CDepth_tollan::setLineColor(const QColor& color) {
    m_lineColor = color;
    updateErasePixmap();
    update();
}

void CDepth_tollan::setDepthParam(int depth) {
    if (depth < 0 || depth > 127)
        return;
    m_depth = depth;
    updateErasePixmap();
    update();
}

void CDepth_tollan::setGraphType(int type) {
    m_graphType = type;
    updateErasePixmap();
    update();
}

QPointF CDepth_tollan::getBasePoint() const {
    const double w = static_cast<double>(width());
    const double h = static_cast<double>(height());
    return QPointF(m_graphType == 0 ? w / 2.0 : 0.0, h / 2.0 - 1.0);
}

QPointF CDepth_tollan::getRightEndIntersection(const QPointF& base) const {
    // With a height of 127 and depth 100 the factor is 36, so a pivot at y 62.5 puts the right end
    // at -9.5, above the graph.
    const float factor = static_cast<float>(height()) / 127.0f * static_cast<float>(m_depth - 64);
    return QPointF(static_cast<double>(width()), base.y() - 2.0 * static_cast<double>(factor));
}

float CDepth_tollan::calculationPointX(float x1, float y1, float x2, float y2, float v) {
    // A flat line has no crossing; the 0 answered here fails the meet > 0 test in
    // repaintScreenPrimitive(), which then draws it straight.
    if (y2 == y1)
        return 0.0f;
    return (v - y1) * (x2 - x1) / (y2 - y1) + x1;
}

void CDepth_tollan::repaintScreenPrimitive(QPainter& painter) {
    const int w = width();
    const int h = height();
    const QPointF base = getBasePoint();
    const QPointF right = getRightEndIntersection(base);
    // A falling line runs into the bottom, a rising (or flat) one the top.
    const bool falling = m_depth < 64;
    const float limit = falling ? static_cast<float>(h) : 0.0f;
    const double edgeRow = falling ? h - 1 : 0;
    const double oppositeRow = falling ? 0 : h - 1;
    const float meet = calculationPointX(static_cast<float>(base.x()), static_cast<float>(base.y()),
                                         static_cast<float>(right.x()), static_cast<float>(right.y()), limit);
    const bool meetsInside = meet > 0.0f && meet < static_cast<float>(w);
    const double x = meet;

    QPolygonF points;
    if (m_graphType == 0) {
        // The left half is the right half turned about the pivot: with a width of 100 and a
        // crossing at x 93.4, the left bend lies at 6.6 on the opposite edge.
        if (meetsInside)
            points << QPointF(0, oppositeRow) << QPointF(2.0 * base.x() - x, oppositeRow) << QPointF(x, edgeRow)
                   << QPointF(w, edgeRow);
        else
            points << right << QPointF(0, 2.0 * base.y() - right.y());
    } else {
        if (meetsInside)
            points << base << QPointF(x, edgeRow) << QPointF(w, edgeRow);
        else
            points << base << right;
    }
    painter.setPen(QPen(m_lineColor));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawPolyline(points);
}

void CDepth_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

bool CDepth_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QWidget>(*this, event);
}
