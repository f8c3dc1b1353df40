/*
 * Paints a straight line whose height at both widget edges is worked out from a centre position
 * and a sensitivity. Each setter stores its value, marks the cached picture stale and requests an
 * update; repaintScreenPrimitive() later reads the stored values to draw. Flushing and event
 * handling are handed to TErasePicture.
 */
#include "widgets/KeyFollowGraph.h"

#include "widgets/ErasePixmap.h"

#include <QEvent>
#include <QPainter>
#include <QPen>

CFollow_tollan::CFollow_tollan(QWidget* parent, const char* name) : QWidget(parent) {
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CFollow_tollan::~CFollow_tollan() = default;

float CFollow_tollan::calculationPoint(float x1, float y1, float x2, float y2, float x) {
    // Equal x values would divide by zero; repaintScreenPrimitive() passes such a pair when the
    // widget has no width.
    if (x2 == x1)
        return 0.0f;
    return (y2 - y1) * (x - x1) / (x2 - x1) + y1;
}

void CFollow_tollan::setIsDrawCenterline(bool draw) {
    m_isDrawCenterline = draw;
    updateErasePixmap();
    update();
}

void CFollow_tollan::setLineColor(const QColor& color) {
    m_lineColor = color;
    updateErasePixmap();
    update();
}

void CFollow_tollan::centerNotePos(int position) {
    m_centerPosition = position;
    updateErasePixmap();
    update();
}

void CFollow_tollan::sensitivityParam(int position) {
    // The sliders overlap the graph; it stays on top while it follows them.
    raise();
    m_sensitivity = position;
    updateErasePixmap();
    update();
}

void CFollow_tollan::repaintScreenPrimitive(QPainter& painter) {
    const int w = width();
    const int h = height();
    const int c = m_centerPosition;
    if (m_isDrawCenterline) {
        painter.setPen(QPen(kCenterMarkColor));
        painter.drawLine(c, h, c, h / 2);
    }
    // Two points W apart, symmetric about the centre key, give the tilt.
    const float x1 = static_cast<float>(c - w / 2);
    // For an even w the line passes h / 2 at x = c, whatever the sensitivity. With w = 100, h =
    // 60, c = 50 and a sensitivity of 10 it runs from y = 50 at the left edge to y = 10 at the
    // right; 30 makes it level.
    const float y1 = static_cast<float>(h - m_sensitivity);
    const float x2 = x1 + static_cast<float>(w);
    const float y2 = static_cast<float>(m_sensitivity);
    const float left = calculationPoint(x1, y1, x2, y2, 0.0f);
    const float right = calculationPoint(x1, y1, x2, y2, static_cast<float>(w));
    painter.setPen(QPen(m_lineColor));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawLine(0, static_cast<int>(left), w, static_cast<int>(right));
}

void CFollow_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

bool CFollow_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QWidget>(*this, event);
}
