#pragma once
// The ring of a knob picture and the value arc on it: the image generator
// draws them into every knob strip, and the enlarged knob draws its arc over
// its picture at run time, so both take their geometry from here.
#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace NS_Widgets_tollan {

// A knob's sweep: degrees clockwise from straight up either side, the dial
// widgets' default minimum and maximum angles.
inline constexpr double kKnobSweep = 150.0;
// The value arc's colour, on the ring's dark track.
inline constexpr QRgb kKnobArcColour = 0xFFFFA028;

// Qt's arc angles: sixteenths of a degree, counter-clockwise from three o'clock.
inline int knobQtAngle(double clockwiseFromUp)
{
    return int(std::lround((90.0 - clockwiseFromUp) * 16.0));
}

// The ring around a knob's face in a square area: its width and the track
// its pen follows.
struct KnobRing {
    QPointF centre;
    double radius = 0.0;
    double width = 0.0;
    QRectF track;
};

inline KnobRing knobRing(const QRectF& area)
{
    KnobRing ring;
    const double side = std::min(area.width(), area.height());
    ring.centre = area.center();
    ring.radius = side / 2.0;
    ring.width = std::max(2.0, std::round(ring.radius * 0.22));
    ring.track = QRectF(ring.centre.x() - ring.radius + ring.width / 2, ring.centre.y() - ring.radius + ring.width / 2,
                        side - ring.width, side - ring.width);
    return ring;
}

// The angle frame f of a strip of frames stands at: f / (frames - 1) of the sweep.
inline double knobFrameAngle(int frame, int frames)
{
    const double share = frames > 1 ? double(frame) / (frames - 1) : 0.0;
    return -kKnobSweep + 2.0 * kKnobSweep * share;
}

// The value arc from one angle to another, on the ring.
inline void drawKnobArc(QPainter& painter, const KnobRing& ring, double from, double to)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(kKnobArcColour), ring.width, Qt::SolidLine, Qt::FlatCap));
    painter.drawArc(ring.track, knobQtAngle(from), -int(std::lround((to - from) * 16)));
    painter.restore();
}

} // namespace NS_Widgets_tollan
