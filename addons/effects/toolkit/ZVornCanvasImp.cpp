/*
 * Paints through a QPainter into a pixmap that each back-end owns, and keeps a list of the texts
 * still visible there. The painter is opened in the constructor and stays open until the
 * destructor; a rectangle without area leaves it inactive, and painting calls then draw nothing.
 * Fills, texts and pixmap copies go through paintedOver, which drops the texts they hide, while a
 * copy between canvases also brings the source's texts along. Keyed and blended copies end up in
 * the plain ones, and several line, polygon and font requests have no effect.
 */
#include "addons/effects/toolkit/ZVornCanvasImp.h"

#include "addons/effects/toolkit/ZVornBitmapImp.h"

#include <QFont>
#include <QLine>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QTextOption>

namespace {

// Right and bottom are exclusive edges: left 10 and right 34 give a width of 24.
QRect vornCanvasQRect(const ZRect& rect) {
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

QRectF vornCanvasQRectF(const ZRect& rect) {
    return QRectF(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

Qt::Alignment vornCanvasAlignment(SINT32 flags) {
    Qt::Alignment alignment;
    if (flags & kAlignLeft) alignment |= Qt::AlignLeft;
    if (flags & kAlignHCentre) alignment |= Qt::AlignHCenter;
    if (flags & kAlignRight) alignment |= Qt::AlignRight;
    if (flags & kAlignTop) alignment |= Qt::AlignTop;
    if (flags & kAlignVCentre) alignment |= Qt::AlignVCenter;
    if (flags & kAlignBottom) alignment |= Qt::AlignBottom;
    return alignment;
}

} // namespace

QFont zVornPanelFont() {
    // The condensed face keeps a name and its value beside a 24-pixel knob.
    QFont font;
    // Copied names: Qt's font cache keeps them after this module is unloaded.
    font.setFamilies({QString::fromLatin1("DejaVu Sans Condensed"), QString::fromLatin1("DejaVu Sans")});
    // A size in pixels rather than points keeps the text height independent of the screen's
    // resolution setting.
    font.setPixelSize(10);
    // A little tighter: "Initial Delay 200.0ms" keeps to the space left of its slider.
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

ZVornCanvasImp::ZVornCanvasImp(const ZRect& rect) {
    const SINT32 width = rect.right - rect.left;
    const SINT32 height = rect.bottom - rect.top;
    if (width > 0 && height > 0) {
        // The pixmap has to be in place before the painter begins on it, and it keeps this size
        // for the back-end's whole life.
        m_pixmap = QPixmap(width, height);
        // A fresh surface starts clear rather than with whatever the memory held.
        m_pixmap.fill(Qt::transparent);
        m_painter.begin(&m_pixmap);
    }
}

ZVornCanvasImp::~ZVornCanvasImp() {
    // m_pixmap is declared after m_painter and is therefore destroyed first, so the painter must
    // let go of it here.
    if (m_painter.isActive()) m_painter.end();
}

std::unique_ptr<ZCanvasImp> ZVornCanvasImp::createOffscreen(const ZRect& size) {
    return std::make_unique<ZVornOffscreenCanvasImp>(size);
}

// Besides saving, this resets the pen, brush, font and render hints, so a nested state starts from
// opaque black, one-pixel solid lines and the panel font instead of inheriting the caller's. The
// save comes first so that restoreState brings the caller's settings back; each call needs its
// matching restoreState.
void ZVornCanvasImp::saveState() {
    if (!m_painter.isActive()) return;
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

    QPen pen = m_painter.pen();
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setStyle(Qt::SolidLine);
    pen.setWidth(1);
    pen.setColor(QColor(0, 0, 0, 255));
    m_painter.setPen(pen);

    QBrush brush = m_painter.brush();
    brush.setColor(QColor(0, 0, 0, 255));
    brush.setStyle(Qt::SolidPattern);
    m_painter.setBrush(brush);

    m_painter.setFont(zVornPanelFont());
}

void ZVornCanvasImp::restoreState() {
    // The pen position in m_penX and m_penY is not part of the painter's state and is not
    // restored.
    if (m_painter.isActive()) m_painter.restore();
}

void ZVornCanvasImp::setClipRect(const ZRect& rect) {
    if (!m_painter.isActive()) return;
    m_painter.setClipping(true);
    // The new clip replaces the old one instead of narrowing it: after a clip of 0 to 100, one of
    // 50 to 150 leaves the full 50 to 150 open.
    m_painter.setClipRect(vornCanvasQRectF(rect), Qt::ReplaceClip);
}

void ZVornCanvasImp::clearClip() {
    if (m_painter.isActive()) m_painter.setClipping(false);
}

// Lines and text use the pen, fills use the brush, so both take the colour. Copying and changing
// the current ones keeps their other settings.
void ZVornCanvasImp::setColour(const ZColour& colour) {
    if (!m_painter.isActive()) return;
    const QColor qcolour(colour.red, colour.green, colour.blue, 255);
    QPen pen = m_painter.pen();
    pen.setColor(qcolour);
    m_painter.setPen(pen);
    QBrush brush = m_painter.brush();
    brush.setColor(qcolour);
    m_painter.setBrush(brush);
}

// Width and style requests are ignored; lines keep the one-pixel solid pen that saveState sets.
void ZVornCanvasImp::setLineWidth(SINT32) {}

void ZVornCanvasImp::setLineStyle(SINT32) {}

void ZVornCanvasImp::moveTo(const ZPoint& point) {
    m_penX = point.x;
    m_penY = point.y;
}

void ZVornCanvasImp::lineTo(const ZPoint& point) {
    if (m_painter.isActive()) {
        const QLine line(m_penX, m_penY, point.x, point.y);
        m_painter.drawLines(&line, 1);
    }
    // The position advances even when nothing could be painted, so a chain of lineTo calls
    // continues from the right point.
    m_penX = point.x;
    m_penY = point.y;
}

void ZVornCanvasImp::frameRect(const ZRect&) {}

void ZVornCanvasImp::fillRect(const ZRect& rect) {
    if (!m_painter.isActive()) return;
    QBrush brush = m_painter.brush();
    brush.setStyle(Qt::SolidPattern);
    m_painter.setBrush(brush);
    const QRect qrect = vornCanvasQRect(rect);
    // drawRects fills with the brush and also outlines with the current pen.
    m_painter.drawRects(&qrect, 1);
    paintedOver(qrect);
}

// A text box of 40 x 10 has an area of 400. Covering 20 x 10 of it gives 2 * 200 >= 400 and drops
// the text; covering 19 x 10 gives 380 and keeps it. Each call is judged alone, so several small
// paints do not add up. A box without area is dropped by the next paint anywhere.
void ZVornCanvasImp::paintedOver(const QRectF& area) {
    m_texts.removeIf([&](const DrawnText& text) {
        const QRectF covered = text.rect.intersected(area);
        return 2 * covered.width() * covered.height() >= text.rect.width() * text.rect.height();
    });
}

void ZVornCanvasImp::drawPolyline(const ZPoint*, SINT32) {}

void ZVornCanvasImp::fillPolygon(const ZPoint*, SINT32) {}

void ZVornCanvasImp::setFont(SINT32, SINT32) {}

SINT32 ZVornCanvasImp::backendQuery1(SINT32, void*) {
    return 0;
}

SINT32 ZVornCanvasImp::backendQuery2(SINT32, void*) {
    return 0;
}

void ZVornCanvasImp::drawText(const char* text, const ZRect& rect, SINT32 alignment) {
    if (!text || !m_painter.isActive()) return;
    QTextOption option(vornCanvasAlignment(alignment));
    // One line: a text a pixel wider than its box is clipped, never wrapped.
    option.setWrapMode(QTextOption::NoWrap);
    m_painter.drawText(vornCanvasQRectF(rect), QString::fromUtf8(text), option);
    // This must run before the append, or the new text would count as covered by its own box and
    // vanish from the list. It also makes a redraw in the same box replace the old entry.
    paintedOver(vornCanvasQRectF(rect));
    m_texts.append({QString::fromUtf8(text), vornCanvasQRectF(rect), option.alignment(), m_painter.pen().color(),
                    m_painter.font()});
}

// The rectangle is the target and the point is the source's top-left; both areas have the same
// size, so nothing is scaled. A target from (10, 20) to (34, 44) with point (48, 0) takes 24 x 24
// pixels starting at column 48.
void ZVornCanvasImp::drawPixmapArea(const QPixmap& pixmap, const ZRect& rect, const ZPoint& point) {
    if (!m_painter.isActive() || pixmap.isNull()) return;
    const SINT32 width = rect.right - rect.left;
    const SINT32 height = rect.bottom - rect.top;
    const QRect source(point.x, point.y, width, height);
    // The whole target area counts as painted, even where the pixmap is transparent.
    paintedOver(QRectF(rect.left, rect.top, width, height));
    // A surface cannot be read while it is the target: copy the area first.
    if (&pixmap == &m_pixmap) {
        const QPixmap area = m_pixmap.copy(source);
        m_painter.drawPixmap(QRect(rect.left, rect.top, width, height), area, QRect(0, 0, width, height));
        return;
    }
    m_painter.drawPixmap(QRect(rect.left, rect.top, width, height), pixmap, source);
}

void ZVornCanvasImp::copyCanvas(ZCanvasImp* source, const ZRect& rect, const ZPoint& point) {
    // A null source or one from another kind of back-end is ignored.
    auto* qtSource = dynamic_cast<ZVornCanvasImp*>(source);
    if (qtSource == nullptr) return;
    // The list is taken before painting because the source may be this very canvas: drawPixmapArea
    // can then remove entries from it, and the loop below appends to it.
    const QList<DrawnText> brought = qtSource->m_texts;
    drawPixmapArea(qtSource->m_pixmap, rect, point);
    // The texts of the area copied come with it.
    const QRectF from(point.x, point.y, rect.right - rect.left, rect.bottom - rect.top);
    // The shift is target minus source: from (48, 0) to (10, 20) it is (-38, 20), so a text at
    // (50, 5) is recorded at (12, 25). Only texts lying wholly inside the copied area are taken
    // over.
    const QPointF by = QPointF(rect.left, rect.top) - from.topLeft();
    for (const DrawnText& text : brought)
        if (from.contains(text.rect)) m_texts.append({text.text, text.rect.translated(by), text.alignment, text.colour, text.font});
}

void ZVornCanvasImp::copyCanvasKeyed(ZCanvasImp* source, const ZRect& rect, const ZPoint& point,
                                     const ZColour&) {
    // The key colour is not used; pixels left clear in the source already let the target show
    // through.
    copyCanvas(source, rect, point);
}

void ZVornCanvasImp::copyCanvasBlended(ZCanvasImp* source, const ZRect& rect, const ZPoint& point, UINT8) {
    copyCanvas(source, rect, point);
}

void ZVornCanvasImp::drawBitmap(ZBitmapImp* bitmap, const ZRect& rect, const ZPoint& point) {
    // Key colour and blending are not applied: transparency comes from the image files.
    if (auto* qtBitmap = dynamic_cast<ZVornBitmapImp*>(bitmap))
        drawPixmapArea(qtBitmap->getPixmap(), rect, point);
}

void ZVornCanvasImp::drawBitmapKeyed(ZBitmapImp* bitmap, const ZRect& rect, const ZPoint& point,
                                     const ZColour&) {
    drawBitmap(bitmap, rect, point);
}

void ZVornCanvasImp::drawBitmapBlended(ZBitmapImp* bitmap, const ZRect& rect, const ZPoint& point, UINT8) {
    drawBitmap(bitmap, rect, point);
}

// The on-screen and off-screen classes differ only in type; all painting is done by the base
// class.
ZVornOnscreenCanvasImp::ZVornOnscreenCanvasImp(const ZRect& rect) : ZVornCanvasImp(rect) {}

ZVornOnscreenCanvasImp::~ZVornOnscreenCanvasImp() = default;

ZVornOffscreenCanvasImp::ZVornOffscreenCanvasImp(const ZRect& rect) : ZVornCanvasImp(rect) {}

ZVornOffscreenCanvasImp::~ZVornOffscreenCanvasImp() = default;
