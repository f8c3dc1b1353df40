#include "widgets/BgFrame.h"

#include "widgets/ErasePixmap.h"

#include <QEvent>
#include <QPainter>

CBgFrame_tollan::CBgFrame_tollan(QWidget* parent, const char* name) : QFrame(parent, Qt::WindowFlags()) {
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CBgFrame_tollan::~CBgFrame_tollan() = default;

const QPixmap& CBgFrame_tollan::backgroundPixmap() const {
    return m_background.picture();
}

void CBgFrame_tollan::repaintScreenPrimitive(QPainter& painter) {
    const QPixmap& background = backgroundPixmap();
    if (!background.isNull())
        painter.drawPixmap(0, 0, background);
}

void CBgFrame_tollan::flushErasePixmap(bool force) {
    bool dirty = erasePixmapDirty();
    // A page's widget-sized background is the whole picture: the cached
    // picture shares its pixels instead of holding a drawn copy.
    if (dirty && (force || !isHidden()) && drawsBackgroundAlone() &&
        NS_Widgets_tollan::drawsUnchanged(backgroundPixmap(), size())) {
        m_erasePixmap = m_background.picture();
        setErasePixmapDirty(false);
        return;
    }
    NS_Widgets_tollan::TErasePicture::flush(*this, m_erasePixmap, force);
}

void CBgFrame_tollan::setBackgroundPixmap(const QPixmap& pixmap) {
    m_background.setPicture(pixmap);
    updateErasePixmap();
    update();
}

void CBgFrame_tollan::setBackgroundPicture(const QString& path) {
    // The same picture again, read or waiting: nothing to redraw.
    if (!m_background.setPath(path))
        return;
    updateErasePixmap();
    update();
}

bool CBgFrame_tollan::event(QEvent* event) {
    return NS_Widgets_tollan::TErasePicture::event<QFrame>(*this, event);
}
