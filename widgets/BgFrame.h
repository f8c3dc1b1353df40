#pragma once
// A frame with a background pixmap, painted through the cached-picture
// scheme of the drawn widgets; the base of the editor pages.
#include "framework/utilities/LazyPicture.h"
#include "widgets/ErasePixmap.h"

#include <QFrame>
#include <QPixmap>

class QPainter;

// moc is shown the name other code looks the class up by.
#ifdef Q_MOC_RUN
class CBgFrame : public QFrame {
#else
class CBgFrame_tollan : public QFrame {
#endif
    Q_OBJECT
    friend class NS_Widgets_tollan::TErasePicture;
    Q_PROPERTY(QPixmap backgroundPixmap READ backgroundPixmap WRITE setBackgroundPixmap)

public:
    explicit CBgFrame_tollan(QWidget* parent = nullptr, const char* name = nullptr);
    ~CBgFrame_tollan() override;

    QSize sizeHint() const override { return {100, 100}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

    const QPixmap& backgroundPixmap() const;

    virtual void polish() {}
    virtual QPixmap erasePixmap() const { return m_erasePixmap; }
    virtual bool erasePixmapDirty() const { return m_erasePixmapDirty; }
    virtual void setErasePixmapDirty(bool dirty) { m_erasePixmapDirty = dirty; }
    virtual void repaintScreenPrimitive(QPainter& painter);
    // True while repaintScreenPrimitive draws the background picture alone;
    // a subclass that draws more there returns false.
    virtual bool drawsBackgroundAlone() const { return true; }
    // Marks the picture for rebuilding.
    virtual void updateErasePixmap() { setErasePixmapDirty(true); }
    // Rebuilds the picture when marked (and shown, unless force).
    void flushErasePixmap(bool force);

public slots:
    void setBackgroundPixmap(const QPixmap& pixmap);
    // The background given by its picture's path, read when the frame is
    // first shown, painted or asked for its background: a hidden page whose
    // state picks another picture decodes nothing until it is seen.
    void setBackgroundPicture(const QString& path);

protected:
    bool event(QEvent* event) override;

private:
    QPixmap m_erasePixmap;
    bool m_erasePixmapDirty = false;
    NS_Utilities_tollan::LazyPicture m_background;
};

using CBgFrame = CBgFrame_tollan;
