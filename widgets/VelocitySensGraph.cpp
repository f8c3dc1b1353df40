/*
 * Draws a part's response to note velocity as one straight line, cut off at the bottom and top
 * rows. The colour, depth and offset setters store their value, mark the cached pixmap stale and
 * ask for a repaint. repaintScreenPrimitive then works out the line afresh from the stored values
 * and the widget's size. Events and the flush of the pixmap are handed to TErasePicture.
 */
#include "widgets/VelocitySensGraph.h"

#include "widgets/ErasePixmap.h"

#include <QEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <limits>

CVelocitySense_tollan::CVelocitySense_tollan(QWidget* parent, const char* name) : QWidget(parent) {
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CVelocitySense_tollan::~CVelocitySense_tollan() = default;

void CVelocitySense_tollan::setLineColor(const QColor& color) {
    m_lineColor = color;
    updateErasePixmap();
    update();
}

void CVelocitySense_tollan::depthValue(int depth) {
    m_depth = depth;
    updateErasePixmap();
    update();
}

void CVelocitySense_tollan::offsetValue(int offset) {
    m_offset = offset;
    updateErasePixmap();
    update();
}

void CVelocitySense_tollan::offsetDrawLinePos(int position) {
    m_offsetLinePos = position;
}

void CVelocitySense_tollan::repaintScreenPrimitive(QPainter& painter) {
    const int w = width();
    const int h = height();
    const float wf = static_cast<float>(w);
    const float hf = static_cast<float>(h);
    const int bottom = h - 1;
    const float bottomF = static_cast<float>(bottom);
    // The sliders give 0 .. 127; anything far outside is held where the
    // pixel arithmetic cannot overflow.
    constexpr int kBound = 1 << 20;
    // The level at fraction t of the width is off + d * t, with 0 on the bottom row and 64 at the
    // top. Depth 64 and offset 64 give off = 0, so t0 is 0, t1 is 1 and the line runs from corner
    // to corner.
    const int off = std::clamp(m_offset, -kBound, kBound) - 64;
    const int d = std::clamp(m_depth, -kBound, kBound);
    auto line = [&painter](float x1, float y1, float x2, float y2) {
        painter.drawLine(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2));
    };

    painter.setPen(QPen(kOffsetMarkColor));
    painter.drawLine(0, m_offsetLinePos, w, m_offsetLinePos);

    painter.setPen(QPen(m_lineColor));
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The slider's highest offset, 127, counts as full level at any depth. Left to the arithmetic
    // below, level 63 without depth would be drawn just under the top row.
    if (off == 63) {
        painter.drawLine(0, 0, w, 0);
        return;
    }
    if (d == 0 && off <= 0) {
        painter.drawLine(0, bottom, w, bottom);
        return;
    }
    // Where the level leaves zero (t0) and reaches full (t1), as fractions of
    // the width; without depth the level is flat and never crosses either.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const float t0 = d != 0 ? static_cast<float>(-off) / static_cast<float>(d) : (off > 0 ? -kInfinity : kInfinity);
    const float t1 = d != 0 ? static_cast<float>(64 - off) / static_cast<float>(d) : kInfinity;
    if (t0 >= 1.0f) {
        painter.drawLine(0, bottom, w, bottom);
        return;
    }
    float sx = 0.0f;
    float sy = 0.0f;
    // Here the line starts at the left edge, at the level it has there. This also takes the flat
    // case, where t0 is minus infinity and t0 * wf would give no usable pixel.
    if (t0 < -1.0f) {
        sx = 0.0f;
        sy = bottomF - static_cast<float>(off) * hf / 64.0f;
    } else if (t0 >= 0.0f) {
        line(0.0f, bottomF, t0 * wf, bottomF);
        sx = t0 * wf;
        sy = bottomF;
    } else {
        // A point left of the widget on the extended curve.
        sx = t0 * wf;
        sy = bottomF;
    }
    // Full level lies beyond the right edge, so the line ends there at level d + off: depth 32
    // with offset 64 stops half way up.
    if (t1 > 1.0f) {
        line(sx, sy, wf, bottomF - static_cast<float>(d + off) * hf / 64.0f);
        return;
    }
    const float ex = t1 * wf;
    line(sx, sy, ex, 0.0f);
    if (t1 < 1.0f)
        line(ex, 0.0f, wf, 0.0f);
}

void CVelocitySense_tollan::flushErasePixmap(bool force) {
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

bool CVelocitySense_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QWidget>(*this, event);
}
