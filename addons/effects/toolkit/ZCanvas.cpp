/*
 * Turns drawing calls in local coordinates into back-end calls in surface coordinates by adding
 * the canvas origin. m_imp is a plain pointer: the on-screen canvas borrows it, the off-screen
 * canvas points it at the surface it owns, and while it is null the drawing calls do nothing.
 * Copying between canvases uses two origins, one for the destination and one for the source.
 * ZCanvasStateSt brackets temporary changes of origin and drawing state.
 */
#include "addons/effects/toolkit/ZCanvas.h"

#include "addons/effects/toolkit/ZBitmap.h"

ZCanvasImp::~ZCanvasImp() = default;

ZCanvas::ZCanvas() = default;

ZCanvas::~ZCanvas() {
    m_imp = nullptr;
}

void ZCanvas::setOrigin(const ZPoint& origin) {
    m_origin = origin;
}

void ZCanvas::getOrigin(ZPoint& out) const {
    out = m_origin;
}

void ZCanvas::pointToLocal(ZPoint& point) const {
    // Local is surface minus origin: with origin (10, 5), surface point (12, 9) becomes (2, 4),
    // and pointToGlobal takes it back.
    offsetBy(point, -m_origin.x, -m_origin.y);
}

void ZCanvas::pointToGlobal(ZPoint& point) const {
    offsetBy(point, m_origin.x, m_origin.y);
}

void ZCanvas::rectToLocal(ZRect& rect) const {
    offsetBy(rect, -m_origin.x, -m_origin.y);
}

void ZCanvas::rectToGlobal(ZRect& rect) const {
    offsetBy(rect, m_origin.x, m_origin.y);
}

void ZCanvas::setKeyColour(const ZColour& colour) {
    // This key matters when the canvas is the source of drawCanvas; drawing into the canvas does
    // not consult it.
    m_keyColour = colour;
    m_keyColourUsed = true;
}

void ZCanvas::getKeyColour(ZColour& out) const {
    out = m_keyColour;
}

void ZCanvas::setKeyColourUsed(bool used) {
    m_keyColourUsed = used;
}

bool ZCanvas::isKeyColourUsed() const {
    return m_keyColourUsed;
}

void ZCanvas::saveState() {
    if (m_imp != nullptr) {
        m_imp->saveState();
    }
}

void ZCanvas::restoreState() {
    if (m_imp != nullptr) {
        m_imp->restoreState();
    }
}

void ZCanvas::setClipRect(const ZRect& rect) {
    if (m_imp != nullptr) {
        // Converted with the origin in force now, so a later setOrigin does not move a clip
        // already set.
        ZRect global = rect;
        rectToGlobal(global);
        m_imp->setClipRect(global);
    }
}

void ZCanvas::clearClip() {
    if (m_imp != nullptr) {
        m_imp->clearClip();
    }
}

void ZCanvas::setColour(const ZColour& colour) {
    if (m_imp != nullptr) {
        m_imp->setColour(colour);
    }
}

void ZCanvas::setLineWidth(SINT32 width) {
    if (m_imp != nullptr) {
        m_imp->setLineWidth(width);
    }
}

void ZCanvas::setLineStyle(SINT32 style) {
    if (m_imp != nullptr) {
        m_imp->setLineStyle(style);
    }
}

void ZCanvas::moveTo(const ZPoint& point) {
    if (m_imp != nullptr) {
        ZPoint global = point;
        pointToGlobal(global);
        m_imp->moveTo(global);
    }
}

void ZCanvas::moveTo(SINT32 x, SINT32 y) {
    moveTo(ZPoint{x, y});
}

void ZCanvas::lineTo(const ZPoint& point) {
    if (m_imp != nullptr) {
        // Each end of a line is converted by its own call, so changing the origin between moveTo
        // and lineTo shifts only the second point.
        ZPoint global = point;
        pointToGlobal(global);
        m_imp->lineTo(global);
    }
}

void ZCanvas::lineTo(SINT32 x, SINT32 y) {
    lineTo(ZPoint{x, y});
}

void ZCanvas::frameRect(const ZRect& rect) {
    if (m_imp != nullptr) {
        ZRect global = rect;
        rectToGlobal(global);
        m_imp->frameRect(global);
    }
}

void ZCanvas::fillRect(const ZRect& rect) {
    if (m_imp != nullptr) {
        ZRect global = rect;
        rectToGlobal(global);
        m_imp->fillRect(global);
    }
}

void ZCanvas::drawPolyline(ZPoint* points, SINT32 count) {
    if (m_imp == nullptr || points == nullptr || count <= 0) {
        return;
    }
    // The array must be writable, since it holds surface coordinates while the back-end runs. The
    // second loop subtracts the same origin to give the caller its own values back; a return
    // between the loops would leave them shifted.
    for (SINT32 i = 0; i < count; ++i) {
        pointToGlobal(points[i]);
    }
    m_imp->drawPolyline(points, count);
    for (SINT32 i = 0; i < count; ++i) {
        pointToLocal(points[i]);
    }
}

void ZCanvas::fillPolygon(ZPoint* points, SINT32 count) {
    if (m_imp == nullptr || points == nullptr || count <= 0) {
        return;
    }
    for (SINT32 i = 0; i < count; ++i) {
        pointToGlobal(points[i]);
    }
    m_imp->fillPolygon(points, count);
    for (SINT32 i = 0; i < count; ++i) {
        pointToLocal(points[i]);
    }
}

void ZCanvas::setFont(SINT32 font1, SINT32 font2) {
    if (m_imp != nullptr) {
        m_imp->setFont(font1, font2);
    }
}

SINT32 ZCanvas::backendQuery1(SINT32 code, void* data) {
    // 0 also stands for a missing back-end, so a caller cannot tell that case from an answer of 0.
    return m_imp != nullptr ? m_imp->backendQuery1(code, data) : 0;
}

SINT32 ZCanvas::backendQuery2(SINT32 code, void* data) {
    return m_imp != nullptr ? m_imp->backendQuery2(code, data) : 0;
}

void ZCanvas::drawText(const char* text, const ZRect& rect, SINT32 alignment) {
    if (m_imp != nullptr && text != nullptr) {
        ZRect global = rect;
        rectToGlobal(global);
        m_imp->drawText(text, global, alignment);
    }
}

void ZCanvas::drawCanvas(ZCanvas& source, const ZRect& rect, const ZPoint& point) {
    // The source's flag and key decide here, not this canvas's. A caller that wants another key,
    // or none, can call the keyed or plain version directly.
    if (source.isKeyColourUsed()) {
        ZColour key;
        source.getKeyColour(key);
        drawCanvasKeyed(source, rect, point, key);
    } else {
        drawCanvasPlain(source, rect, point);
    }
}

void ZCanvas::drawCanvasPlain(ZCanvas& source, const ZRect& rect, const ZPoint& point) {
    ZCanvasImp* from = source.getImp();
    if (m_imp == nullptr || from == nullptr) {
        return;
    }
    ZRect to = rect;
    rectToGlobal(to);
    // The destination rect uses this canvas's origin, the point the source's. An off-screen source
    // made for a rect at left 30, top 20 has origin (-30, -20), so point (30, 20) reads from its
    // surface corner (0, 0).
    ZPoint at = point;
    source.pointToGlobal(at);
    m_imp->copyCanvas(from, to, at);
}

void ZCanvas::drawCanvasKeyed(ZCanvas& source, const ZRect& rect, const ZPoint& point, const ZColour& key) {
    ZCanvasImp* from = source.getImp();
    if (m_imp == nullptr || from == nullptr) {
        return;
    }
    ZRect to = rect;
    rectToGlobal(to);
    ZPoint at = point;
    source.pointToGlobal(at);
    m_imp->copyCanvasKeyed(from, to, at, key);
}

void ZCanvas::drawCanvasBlended(ZCanvas& source, const ZRect& rect, const ZPoint& point, UINT8 alpha) {
    // A key colour set on the source plays no part in blending; just the alpha is passed on.
    ZCanvasImp* from = source.getImp();
    if (m_imp == nullptr || from == nullptr) {
        return;
    }
    ZRect to = rect;
    rectToGlobal(to);
    ZPoint at = point;
    source.pointToGlobal(at);
    m_imp->copyCanvasBlended(from, to, at, alpha);
}

void ZCanvas::drawBitmap(ZBitmap* bitmap, const ZRect& rect, const ZPoint& point) {
    if (bitmap == nullptr) {
        return;
    }
    if (bitmap->isKeyColourUsed()) {
        ZColour key;
        bitmap->getKeyColour(key);
        drawBitmapKeyed(bitmap, rect, point, key);
    } else {
        drawBitmapPlain(bitmap, rect, point);
    }
}

void ZCanvas::drawBitmapPlain(ZBitmap* bitmap, const ZRect& rect, const ZPoint& point) {
    // A bitmap made for an id without an image has a null back-end and is skipped here.
    if (m_imp == nullptr || bitmap == nullptr || bitmap->getImp() == nullptr) {
        return;
    }
    ZRect to = rect;
    rectToGlobal(to);
    m_imp->drawBitmap(bitmap->getImp(), to, point);
}

void ZCanvas::drawBitmapKeyed(ZBitmap* bitmap, const ZRect& rect, const ZPoint& point, const ZColour& key) {
    if (m_imp == nullptr || bitmap == nullptr || bitmap->getImp() == nullptr) {
        return;
    }
    ZRect to = rect;
    rectToGlobal(to);
    m_imp->drawBitmapKeyed(bitmap->getImp(), to, point, key);
}

void ZCanvas::drawBitmapBlended(ZBitmap* bitmap, const ZRect& rect, const ZPoint& point, UINT8 alpha) {
    if (m_imp == nullptr || bitmap == nullptr || bitmap->getImp() == nullptr) {
        return;
    }
    ZRect to = rect;
    rectToGlobal(to);
    m_imp->drawBitmapBlended(bitmap->getImp(), to, point, alpha);
}

ZOnscreenCanvas::ZOnscreenCanvas(ZCanvasImp* imp) {
    // Borrowed, so the owner must keep the back-end alive for as long as this canvas draws.
    m_imp = imp;
}

ZOnscreenCanvas::~ZOnscreenCanvas() = default;

bool ZOnscreenCanvas::isOffscreen() const {
    return false;
}

ZCanvasImp* ZOnscreenCanvas::getImp() const {
    return m_imp;
}

std::unique_ptr<ZCanvasImp> ZOnscreenCanvas::createOffscreenImp(const ZRect& size) {
    return m_imp != nullptr ? m_imp->createOffscreen(size) : nullptr;
}

// For a rect at left 30, top 20, 100 wide and 50 high, the surface is 100 x 50 and the origin
// (-30, -20), so local (30, 20) lands on (0, 0) and (129, 69) on (99, 49). If the target cannot
// make a surface, m_imp stays null.
ZOffscreenCanvas::ZOffscreenCanvas(ZCanvas& target, const ZRect& rect)
    : m_ownedImp(target.createOffscreenImp(ZRect{0, 0, rect.width(), rect.height()})) {
    m_imp = m_ownedImp.get();
    setOrigin(ZPoint{-rect.left, -rect.top});
}

ZOffscreenCanvas::~ZOffscreenCanvas() {
    // Members are destroyed after this body, so m_imp is cleared before the surface it points to
    // is freed.
    m_imp = nullptr;
}

bool ZOffscreenCanvas::isOffscreen() const {
    return true;
}

ZCanvasImp* ZOffscreenCanvas::getImp() const {
    return m_imp;
}

std::unique_ptr<ZCanvasImp> ZOffscreenCanvas::createOffscreenImp(const ZRect& size) {
    return m_imp != nullptr ? m_imp->createOffscreen(size) : nullptr;
}

ZCanvasStateSt::ZCanvasStateSt(ZCanvas& canvas) : m_canvas(canvas) {
    // The origin lives in the canvas and not in the back-end's state, so it needs its own copy.
    // The canvas must outlive this object, which holds a reference to it.
    m_canvas.getOrigin(m_origin);
    m_canvas.saveState();
}

ZCanvasStateSt::~ZCanvasStateSt() {
    m_canvas.restoreState();
    m_canvas.setOrigin(m_origin);
}
