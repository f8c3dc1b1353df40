#include "addons/effects/toolkit/ZVornBitmapImp.h"

ZVornBitmapImp::ZVornBitmapImp(SINT32 id, const QString& path) : m_id(id) {
    // A failed load keeps the null pixmap, which measures 0 x 0 and draws nothing.
    m_pixmap.load(path);
}

ZVornBitmapImp::~ZVornBitmapImp() = default;

SINT32 ZVornBitmapImp::getId() const {
    return m_id;
}

SINT32 ZVornBitmapImp::getWidth() const {
    return m_pixmap.width();
}

SINT32 ZVornBitmapImp::getHeight() const {
    return m_pixmap.height();
}
