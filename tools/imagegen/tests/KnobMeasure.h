#pragma once
// Measures on a drawn knob: where its pointer points and on which side of its
// centre its value arc lies. The image generator's strips and the enlarged
// knob's pictures are measured alike.
#include <QImage>
#include <QPair>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <map>

namespace knob_measure {

// Where a knob frame points: the centroid of the face pixels that stand out
// from the face (the pointer), as degrees clockwise from straight up. The
// face is the commonest colour near the centre; the ring around it is left out.
inline double knobPointerDegrees(const QImage& image, const QRect& area)
{
    const QPointF centre = QRectF(area).center();
    const double radius = std::min(area.width(), area.height()) / 2.0;
    auto inFace = [&](int x, int y) { return std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) <= radius * 0.55; };
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (inFace(x, y)) ++counts[image.pixel(x, y)];
    const QRgb face = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    double sumX = 0, sumY = 0, sumWeight = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!inFace(x, y))
                continue;
            const double weight = std::abs(qGray(image.pixel(x, y)) - qGray(face));
            if (weight < 40)
                continue;
            sumX += weight * (x + 0.5 - centre.x());
            sumY += weight * (y + 0.5 - centre.y());
            sumWeight += weight;
        }
    }
    if (sumWeight == 0)
        return std::nan("");
    return std::atan2(sumX, -sumY) * 180.0 / M_PI;
}

// Pixels of the value arc's colour left and right of the knob's centre.
inline QPair<int, int> knobArcSides(const QImage& image, const QRect& area)
{
    int left = 0, right = 0;
    const double middle = QRectF(area).center().x();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255 && qRed(pixel) > 230 && qGreen(pixel) > 130 && qGreen(pixel) < 190 && qBlue(pixel) < 70)
                ++(x + 0.5 < middle ? left : right);
        }
    }
    return {left, right};
}

} // namespace knob_measure
