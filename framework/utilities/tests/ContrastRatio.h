#pragma once
// Relative luminance and contrast ratio of two colours as the web
// accessibility guidelines define them: 1 for equal colours, 21 for black
// on white; 3 is the least for text that must stay readable. The one place
// the formula is written: the tests measure drawn text with it, and the image
// generator chooses a caption's ink by it.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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
    double ground = 0.0;   // the ground's relative luminance
    double lightest = 0.0; // the lightest pixel's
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
    text.ground = ground;
    text.lightest = lightest;
    if (bottom >= 0) text.ink = QRect(QPoint(left, top), QPoint(right, bottom));
    return text;
}

// Where the colour most pixels of the area show stands: the ground text is drawn on.
inline QPoint groundAt(const QImage& drawn, const QRect& area) {
    QHash<QRgb, int> count;
    QPoint at = area.topLeft();
    const QRect inside = area.intersected(drawn.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (++count[drawn.pixel(x, y)] > count.value(drawn.pixel(at)))
                at = QPoint(x, y);
    return at;
}

// Text drawn in box on a ground of one colour, light or dark: the ratio of
// the box's pixel farthest in luminance from the ground to the ground.
inline double textContrast(const QImage& drawn, const QRect& box, const QColor& ground) {
    double best = 1.0;
    const QRect inside = box.intersected(drawn.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = std::max(best, contrastRatio(QColor(drawn.pixel(x, y)), ground));
    return best;
}

// The colour most pixels of a rectangle's top and bottom rows show: the ground
// of text that stands between them.
inline QColor edgeGround(const QImage& drawn, const QRect& rect) {
    QHash<QRgb, int> edge;
    const QRect frame = rect.intersected(drawn.rect());
    for (int x = frame.left(); x <= frame.right(); ++x) {
        ++edge[drawn.pixel(x, frame.top())];
        ++edge[drawn.pixel(x, frame.bottom())];
    }
    QRgb ground = 0;
    int most = -1;
    for (auto it = edge.begin(); it != edge.end(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    return QColor(ground);
}

// The same, the ground being the colour most of the box's border shows (the
// pixels just around it).
inline double textContrast(const QImage& drawn, const QRect& box) {
    return textContrast(drawn, box, edgeGround(drawn, box.adjusted(-1, -1, 1, 1)));
}

// Text drawn in a box of a picture, light on dark or dark on light, on the
// ground its edge shows: `contrast` is the strongest pixel's ratio to it, `ink`
// the box of the pixels whose luminance differs from the ground's by more than
// 0.1 (so its height is the letters' height as they read, without the faint
// smoothing around them).
inline DrawnText textIn(const QImage& drawn, const QRect& box) {
    const QRect area = box.intersected(drawn.rect());
    DrawnText text;
    if (area.isEmpty()) return text;
    // The colour most of the box's whole border shows (the first of equals).
    std::vector<std::pair<QRgb, int>> border;
    const auto count = [&](QRgb pixel) {
        for (auto& entry : border)
            if (entry.first == pixel) {
                ++entry.second;
                return;
            }
        border.emplace_back(pixel, 1);
    };
    for (int x = area.left(); x <= area.right(); ++x) {
        count(drawn.pixel(x, area.top()));
        count(drawn.pixel(x, area.bottom()));
    }
    for (int y = area.top() + 1; y < area.bottom(); ++y) {
        count(drawn.pixel(area.left(), y));
        count(drawn.pixel(area.right(), y));
    }
    QRgb most = 0;
    int times = -1;
    for (const auto& entry : border)
        if (entry.second > times) {
            times = entry.second;
            most = entry.first;
        }
    const QColor ground(most);
    const double groundLuminance = relativeLuminance(ground);
    int top = drawn.height(), bottom = -1, left = drawn.width(), right = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel(drawn.pixel(x, y));
            text.contrast = std::max(text.contrast, contrastRatio(pixel, ground));
            if (std::abs(relativeLuminance(pixel) - groundLuminance) > 0.1) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    if (bottom >= 0) text.ink = QRect(QPoint(left, top), QPoint(right, bottom));
    return text;
}

} // namespace tollan_test
