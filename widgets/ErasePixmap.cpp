/*
 * Rebuilds a widget's cached picture when its dirty flag is set, copies it to the widget and,
 * while keeping is switched on, remembers how to paint it again. flushErasePixmap paints into a
 * fresh pixmap and passes the result to noteErasePictureDraw, which files the paint function under
 * the pixmap's cache key. drawErasePictureAgain finds it by that key and repeats the painting with
 * the same painter setup.
 */
#include "widgets/ErasePixmap.h"

#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QPixmap>
#include <QWidget>

namespace NS_Widgets_tollan {

namespace {

// How to draw a cached picture again: its widget (gone: nothing) and its primitive.
struct ErasePictureDraw {
    QPointer<const QWidget> widget;
    std::function<void(QPainter&)> paint;
};

bool g_keepDraws = false;
QHash<qint64, ErasePictureDraw>& erasePictureDraws() {
    static QHash<qint64, ErasePictureDraw> draws;
    return draws;
}
// Each widget's last picture: an earlier one of it is never drawn again.
QHash<const QWidget*, qint64>& lastErasePicture() {
    static QHash<const QWidget*, qint64> last;
    return last;
}

void setUpErasePainter(const QWidget& widget, QPainter& painter) {
    painter.setFont(widget.font());
    painter.setPen(widget.palette().color(widget.foregroundRole()));
    painter.setBrush(widget.palette().brush(widget.backgroundRole()));
    painter.setRenderHint(QPainter::TextAntialiasing, false);
}

} // namespace

void keepErasePictureDraws(bool keep) {
    g_keepDraws = keep;
    if (!keep) {
        erasePictureDraws().clear();
        lastErasePicture().clear();
    }
}

void noteErasePictureDraw(const QWidget& widget, const QPixmap& picture, const std::function<void(QPainter&)>& paint) {
    if (!g_keepDraws)
        return;
    // The widget's previous entry goes first, so repeated rebuilds leave one entry per widget
    // instead of a growing table.
    erasePictureDraws().remove(lastErasePicture().value(&widget));
    erasePictureDraws().insert(picture.cacheKey(), {&widget, paint});
    lastErasePicture().insert(&widget, picture.cacheKey());
}

bool drawErasePictureAgain(qint64 cacheKey, QPainter& painter) {
    const auto found = erasePictureDraws().constFind(cacheKey);
    // The QPointer turns null when the widget is destroyed, so a leftover entry is refused here
    // instead of being dereferenced. An empty paint function is refused too, as calling it would
    // throw.
    if (found == erasePictureDraws().constEnd() || found->widget.isNull() || !found->paint)
        return false;
    painter.save();
    setUpErasePainter(*found->widget, painter);
    found->paint(painter);
    painter.restore();
    return true;
}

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
        // The inner scope ends the painter before the picture is assigned below; copying a pixmap
        // that is still being painted on makes Qt copy all its pixels.
        QPainter painter(&picture);
        setUpErasePainter(widget, painter);
        if (paint)
            paint(painter);
    }
    pixmap = picture;
    dirty = false;
    noteErasePictureDraw(widget, pixmap, paint);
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
