#pragma once
// One band marker of an EQ page: where the small coloured square sits under the
// band's column, its size and colour, the picture filled with that colour and
// the band it marks. The pages keep their tables in function-local statics, so
// no pixmap is made before a GUI application exists.
#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QSize>

class CExpress;

class EqHandleInfo {
public:
    EqHandleInfo() = default;
    EqHandleInfo(const QPoint& position, const QSize& size, const QColor& color, int band);

    // Puts the marker's top-left corner at position, keeping its own size.
    void moveWidget(CExpress* marker) const;

    QPoint position{0, 0};
    QSize size{0, 0};
    QColor color{0, 0, 0, 0};
    QPixmap pixmap;
    int band = -1;
};
