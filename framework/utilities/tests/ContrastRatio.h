#pragma once
// Relative luminance and contrast ratio of two colours as the web
// accessibility guidelines define them: 1 for equal colours, 21 for black
// on white; 3 is the least for text that must stay readable.
#include <QColor>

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

} // namespace tollan_test
