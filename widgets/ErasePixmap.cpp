#include "widgets/ErasePixmap.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace NS_Widgets_tollan {

void flushErasePixmap(const QWidget& widget, QPixmap& pixmap, bool& dirty, bool force,
                      const std::function<void(QPainter&)>& paint) {
    if (!force && widget.isHidden())
        return;
    if (!dirty)
        return;
    const QSize size = widget.size();
    if (size.isEmpty()) {
        // Nothing to paint on; a painter on a null pixmap would fail.
        pixmap = QPixmap();
        dirty = false;
        return;
    }
    QPixmap picture(size);
    picture.fill(QColor(0, 0, 0, 0));
    {
        QPainter painter(&picture);
        painter.setFont(widget.font());
        painter.setPen(widget.palette().color(widget.foregroundRole()));
        painter.setBrush(widget.palette().brush(widget.backgroundRole()));
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        if (paint)
            paint(painter);
    }
    pixmap = picture;
    dirty = false;
}

bool drawsUnchanged(const QPixmap& picture, const QSize& size) {
    // A 1-bit picture is drawn with the pen, a scaled one resampled.
    return !picture.isNull() && picture.size() == size && picture.depth() == 32 && picture.devicePixelRatio() == 1.0;
}

void drawErasePixmap(QWidget& widget, const QPixmap& pixmap) {
    if (pixmap.isNull())
        return;
    QPainter painter(&widget);
    painter.drawPixmap(0, 0, pixmap);
}

} // namespace NS_Widgets_tollan
