#pragma once
// Relative luminance and contrast ratio of two colours as the web
// accessibility guidelines define them: 1 for equal colours, 21 for black
// on white; 3 is the least for text that must stay readable.
#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace tollan_test {

inline double relativeLuminance(const QColor& colour) {
    auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

inline double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Light text drawn on a plain ground: the ground is read at `groundAt`, the
// text's pixels are those clearly lighter. `contrast` is the lightest pixel's
// ratio to the ground, `ink` the box of the text pixels (empty for none).
struct DrawnText {
    double contrast = 1.0;
    QRect ink;
};

inline DrawnText lightTextOn(const QImage& drawn, QPoint groundAt = QPoint(1, 1)) {
    const double ground = relativeLuminance(QColor(drawn.pixel(groundAt)));
    double lightest = ground;
    int top = drawn.height(), bottom = -1, left = drawn.width(), right = -1;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const double l = relativeLuminance(QColor(drawn.pixel(x, y)));
            if (l > ground + 0.1) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
            lightest = std::max(lightest, l);
        }
    DrawnText text;
    text.contrast = (lightest + 0.05) / (ground + 0.05);
    if (bottom >= 0) text.ink = QRect(QPoint(left, top), QPoint(right, bottom));
    return text;
}

} // namespace tollan_test
