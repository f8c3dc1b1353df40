/*
 * Fills a band marker's picture with its colour and moves marker widgets to the stored position.
 */
#include "addons/maineditor/shell/EqHandleInfo.h"

#include "widgets/Express.h"

EqHandleInfo::EqHandleInfo(const QPoint& position, const QSize& size, const QColor& color, int band)
    : position(position), size(size), color(color), pixmap(size), band(band) {
    // A new QPixmap has undefined content until it is filled.
    pixmap.fill(color);
}

void EqHandleInfo::moveWidget(CExpress* marker) const {
    if (!marker) return;
    const QRect now = marker->geometry();
    marker->setGeometry(position.x(), position.y(), now.width(), now.height());
}
