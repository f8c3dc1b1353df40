#pragma once
// The Qt canvas back-ends: each paints with its own QPainter into its own
// QPixmap. The host page draws the on-screen one onto its widget when it paints.
#include "addons/effects/toolkit/ZCanvas.h"

#include <QFont>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QPixmap>

// The font of every text a panel draws: smoothed, its capitals 7 pixels high.
QFont zVornPanelFont();

class ZVornCanvasImp : public ZCanvasImp {
public:
    // A pixmap of the rectangle's width and height, painted from (0, 0).
    explicit ZVornCanvasImp(const ZRect& rect);
    ~ZVornCanvasImp() override;

    std::unique_ptr<ZCanvasImp> createOffscreen(const ZRect& size) override;
    void saveState() override;
    void restoreState() override;
    void setClipRect(const ZRect& rect) override;
    void clearClip() override;
    void setColour(const ZColour& colour) override;
    void setLineWidth(SINT32 width) override;
    void setLineStyle(SINT32 style) override;
    void moveTo(const ZPoint& point) override;
    void lineTo(const ZPoint& point) override;
    void frameRect(const ZRect& rect) override;
    void fillRect(const ZRect& rect) override;
    void drawPolyline(const ZPoint* points, SINT32 count) override;
    void fillPolygon(const ZPoint* points, SINT32 count) override;
    void setFont(SINT32 font1, SINT32 font2) override;
    SINT32 backendQuery1(SINT32 code, void* data) override;
    SINT32 backendQuery2(SINT32 code, void* data) override;
    void drawText(const char* text, const ZRect& rect, SINT32 alignment) override;
    void copyCanvas(ZCanvasImp* source, const ZRect& rect, const ZPoint& point) override;
    void copyCanvasKeyed(ZCanvasImp* source, const ZRect& rect, const ZPoint& point,
                         const ZColour& key) override;
    void copyCanvasBlended(ZCanvasImp* source, const ZRect& rect, const ZPoint& point, UINT8 alpha) override;
    void drawBitmap(ZBitmapImp* bitmap, const ZRect& rect, const ZPoint& point) override;
    void drawBitmapKeyed(ZBitmapImp* bitmap, const ZRect& rect, const ZPoint& point,
                         const ZColour& key) override;
    void drawBitmapBlended(ZBitmapImp* bitmap, const ZRect& rect, const ZPoint& point, UINT8 alpha) override;

    // A text the surface shows: as drawn, with the painter's font and colour.
    struct DrawnText {
        QString text;
        QRectF rect;
        Qt::Alignment alignment;
        QColor colour;
        QFont font;
    };
    // The texts the surface shows now, for whoever describes the panel from
    // outside (the manual): each drawn, less those painted over since, and
    // those a copy from another surface brought.
    const QList<DrawnText>& drawnTexts() const { return m_texts; }

    // The surface; still being painted on while the back-end lives.
    const QPixmap& getPixmap() const { return m_pixmap; }
    QPainter& getPainter() { return m_painter; }
    ZPoint getPenPosition() const { return ZPoint{m_penX, m_penY}; }

private:
    // Copies an area of a pixmap into the rectangle.
    void drawPixmapArea(const QPixmap& pixmap, const ZRect& rect, const ZPoint& point);
    // Texts at least half of which an area now painted covers are gone.
    void paintedOver(const QRectF& area);

    QPainter m_painter;
    QList<DrawnText> m_texts;
    QPixmap m_pixmap;
    SINT32 m_penX = 0;
    SINT32 m_penY = 0;
};

// The host page's drawing surface.
class ZVornOnscreenCanvasImp : public ZVornCanvasImp {
public:
    explicit ZVornOnscreenCanvasImp(const ZRect& rect);
    ~ZVornOnscreenCanvasImp() override;
};

// An off-screen layer made on request by another canvas back-end.
class ZVornOffscreenCanvasImp : public ZVornCanvasImp {
public:
    explicit ZVornOffscreenCanvasImp(const ZRect& rect);
    ~ZVornOffscreenCanvasImp() override;
};
