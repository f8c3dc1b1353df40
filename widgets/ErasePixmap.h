#pragma once
// The cached picture ("erase pixmap") of a drawn widget: the whole picture is
// painted into a pixmap only when it was marked, and every paint event copies
// that pixmap.
#include <functional>

class QPainter;
class QPixmap;
class QSize;
class QWidget;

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

} // namespace NS_Widgets_tollan
