#pragma once
// The cached picture ("erase pixmap") of a drawn widget: the whole picture is
// painted into a pixmap only when it was marked, and every paint event copies
// that pixmap.
#include <QEvent>
#include <QWidget>

#include <functional>

class QPainter;
class QPixmap;
class QSize;

namespace NS_Widgets_tollan {

// Rebuilds pixmap from paint when dirty is set (and the widget is shown,
// unless force): a transparent pixmap of the widget's size, painted with a
// painter set up from the widget. A widget of zero size gets a null pixmap.
void flushErasePixmap(const QWidget& widget, QPixmap& pixmap, bool& dirty, bool force,
                      const std::function<void(QPainter&)>& paint);

// True when picture, drawn at the origin of a transparent pixmap of size,
// would come out unchanged: that pixmap may then share the picture's pixels.
bool drawsUnchanged(const QPixmap& picture, const QSize& size);

// Draws the cached picture at the origin of a painter open on the widget.
void drawErasePixmap(QWidget& widget, const QPixmap& pixmap);

// Whoever describes the screens from outside (the manual) reads what cached
// pictures show: while kept, every rebuild notes how to draw that picture
// again, by its cache key. Main thread only.
void keepErasePictureDraws(bool keep);
// Notes how a picture a widget drew for itself outside flushErasePixmap is drawn
// again (nothing unless kept).
void noteErasePictureDraw(const QWidget& widget, const QPixmap& picture, const std::function<void(QPainter&)>& paint);
// Draws the picture of that cache key again with painter, set up as it was
// painted; false when none is noted, or its widget is gone.
bool drawErasePictureAgain(qint64 cacheKey, QPainter& painter);

// The event handling and rebuild of a widget drawn through its cached picture,
// written once for every such widget class. The class befriends TErasePicture
// and has polish(), erasePixmap(), erasePixmapDirty(), setErasePixmapDirty(bool),
// repaintScreenPrimitive(QPainter&) and flushErasePixmap(bool) of its own.
class TErasePicture {
public:
    // Rebuilds picture, the widget's own member, through its primitive when it
    // is marked (and shown, unless force).
    template <class W>
    static void flush(W& widget, QPixmap& picture, bool force) {
        bool dirty = widget.erasePixmapDirty();
        flushErasePixmap(widget, picture, dirty, force,
                         [&widget](QPainter& painter) { widget.repaintScreenPrimitive(painter); });
        widget.setErasePixmapDirty(dirty);
    }

    // A Polish event marks the picture and calls polish() and goes no further.
    // Show rebuilds the picture before ShowBase's handling. Paint rebuilds it,
    // draws it at the origin and goes to plain QWidget handling, whose
    // paintEvent draws over it. Every other event goes to Base.
    template <class Base, class ShowBase = Base, class W>
    static bool event(W& widget, QEvent* event) {
        switch (event->type()) {
        case QEvent::Polish:
            widget.setErasePixmapDirty(true);
            widget.polish();
            return true;
        case QEvent::Show:
            widget.flushErasePixmap(true);
            return widget.ShowBase::event(event);
        case QEvent::Paint:
            widget.flushErasePixmap(true);
            drawErasePixmap(widget, widget.erasePixmap());
            return widget.QWidget::event(event);
        default:
            return widget.Base::event(event);
        }
    }
};

} // namespace NS_Widgets_tollan
