#pragma once
// Pictures drawn for the widget tests: solid fills and sprite sheets whose
// cells each have their own colour, so a sampled pixel tells which cell is
// shown.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace tollan_test {

inline QPixmap solidPixmap(int width, int height, const QColor& color) {
    QPixmap pixmap(width, height);
    pixmap.fill(color);
    return pixmap;
}

// The colour of cell (column, row) of a sheet made by spriteSheet.
inline QColor cellColor(int column, int row) {
    return QColor(20 + 50 * column, 30 + 40 * row, 200);
}

inline QPixmap spriteSheet(int columns, int rows, const QSize& cell) {
    QPixmap sheet(cell.width() * columns, cell.height() * rows);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row)
            painter.fillRect(QRect(QPoint(column * cell.width(), row * cell.height()), cell),
                             cellColor(column, row));
    return sheet;
}

// The widget painted through its own paint events over a known background.
inline QImage renderWidget(QWidget& widget, const QColor& background = QColor(255, 0, 255)) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(background);
    // A masked widget renders only its mask, from the mask's corner: placed
    // there, every pixel keeps its widget coordinates.
    const QPoint at = widget.mask().isEmpty() ? QPoint() : widget.mask().boundingRect().topLeft();
    widget.render(&image, at, QRegion(), QWidget::DrawChildren);
    return image;
}

inline QColor pixel(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

} // namespace tollan_test
