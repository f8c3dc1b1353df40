#pragma once
// The Qt bitmap back-end: a panel image loaded from a resource path.
#include "addons/effects/toolkit/ZBitmap.h"

#include <QPixmap>
#include <QString>

class ZVornBitmapImp : public ZBitmapImp {
public:
    // A path that cannot be loaded leaves an empty (0 x 0) pixmap.
    ZVornBitmapImp(SINT32 id, const QString& path);
    ~ZVornBitmapImp() override;

    SINT32 getId() const override;
    SINT32 getWidth() const override;
    SINT32 getHeight() const override;

    const QPixmap& getPixmap() const { return m_pixmap; }

private:
    QPixmap m_pixmap;
    SINT32 m_id;
};
