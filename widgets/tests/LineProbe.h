#pragma once
// Probes of drawn lines: a widget rendered over a transparent image, and the
// rows of one column (or the columns of one row) that carry a colour. An
// antialiased one-pixel line on a whole coordinate shades the two rows (or
// columns) beside it, so probes accept either of the two.
#include "TestImages.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QWidget>

#include <cstdlib>

namespace tollan_test {

inline QImage renderTransparent(QWidget& widget) {
    return renderWidget(widget, QColor(0, 0, 0, 0));
}

// A pixel shows the colour when it is drawn at all and its hue matches.
inline bool shows(const QImage& image, int x, int y, const QColor& color, int tolerance = 40) {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return false;
    const QColor p = image.pixelColor(x, y);
    return p.alpha() >= 30 && std::abs(p.red() - color.red()) <= tolerance &&
           std::abs(p.green() - color.green()) <= tolerance && std::abs(p.blue() - color.blue()) <= tolerance;
}

inline QList<int> rowsShowing(const QImage& image, int x, const QColor& color) {
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (shows(image, x, y, color))
            rows.append(y);
    return rows;
}

inline QList<int> columnsShowing(const QImage& image, int y, const QColor& color) {
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (shows(image, x, y, color))
            columns.append(x);
    return columns;
}

// The column shows the colour only at a line on row y (y - 1 and y).
inline bool onlyNearRow(const QImage& image, int x, int y, const QColor& color) {
    const QList<int> rows = rowsShowing(image, x, color);
    if (rows.isEmpty())
        return false;
    for (int row : rows)
        if (row != y && row != y - 1)
            return false;
    return true;
}

} // namespace tollan_test
