#pragma once
// The panel's drawing surface. Every drawing call takes local coordinates; the
// canvas adds its origin before the platform back-end sees them, so a view can
// shift the origin and let each child draw in its parent's space.
#include "addons/effects/toolkit/ZGeometry.h"

#include <memory>

class ZBitmap;
class ZBitmapImp;

// Text alignment bits of drawText.
inline constexpr SINT32 kAlignLeft = 1;
inline constexpr SINT32 kAlignHCentre = 2;
inline constexpr SINT32 kAlignRight = 4;
inline constexpr SINT32 kAlignTop = 8;
inline constexpr SINT32 kAlignVCentre = 16;
inline constexpr SINT32 kAlignBottom = 32;

// The platform surface. Coordinates reaching it are surface coordinates.
class ZCanvasImp {
public:
    virtual ~ZCanvasImp();
    // A new back-end over an off-screen surface of the rect's width and height.
    virtual std::unique_ptr<ZCanvasImp> createOffscreen(const ZRect& size) = 0;
    // Pushes the drawing state, then sets the default state.
    virtual void saveState() = 0;
    virtual void restoreState() = 0;
    virtual void setClipRect(const ZRect& rect) = 0;
    virtual void clearClip() = 0;
    virtual void setColour(const ZColour& colour) = 0;
    virtual void setLineWidth(SINT32 width) = 0;
    virtual void setLineStyle(SINT32 style) = 0;
    virtual void moveTo(const ZPoint& point) = 0;
    virtual void lineTo(const ZPoint& point) = 0;
    virtual void frameRect(const ZRect& rect) = 0;
    virtual void fillRect(const ZRect& rect) = 0;
    virtual void drawPolyline(const ZPoint* points, SINT32 count) = 0;
    virtual void fillPolygon(const ZPoint* points, SINT32 count) = 0;
    virtual void setFont(SINT32 font1, SINT32 font2) = 0;
    virtual SINT32 backendQuery1(SINT32 code, void* data) = 0;
    virtual SINT32 backendQuery2(SINT32 code, void* data) = 0;
    virtual void drawText(const char* text, const ZRect& rect, SINT32 alignment) = 0;
    // Copies the source's area of the rect's size at the point into the rect.
    virtual void copyCanvas(ZCanvasImp* source, const ZRect& rect, const ZPoint& point) = 0;
    virtual void copyCanvasKeyed(ZCanvasImp* source, const ZRect& rect, const ZPoint& point,
                                 const ZColour& key) = 0;
    virtual void copyCanvasBlended(ZCanvasImp* source, const ZRect& rect, const ZPoint& point,
                                   UINT8 alpha) = 0;
    // Draws the image's area of the rect's size at the point into the rect.
    virtual void drawBitmap(ZBitmapImp* bitmap, const ZRect& rect, const ZPoint& point) = 0;
    virtual void drawBitmapKeyed(ZBitmapImp* bitmap, const ZRect& rect, const ZPoint& point,
                                 const ZColour& key) = 0;
    virtual void drawBitmapBlended(ZBitmapImp* bitmap, const ZRect& rect, const ZPoint& point,
                                   UINT8 alpha) = 0;
};

// A canvas whose back-end is missing (an off-screen surface that could not be
// made) draws nothing.
class ZCanvas {
public:
    ZCanvas();
    virtual ~ZCanvas();

    ZCanvas(const ZCanvas&) = delete;
    ZCanvas& operator=(const ZCanvas&) = delete;

    virtual bool isOffscreen() const = 0;
    virtual ZCanvasImp* getImp() const = 0;
    virtual std::unique_ptr<ZCanvasImp> createOffscreenImp(const ZRect& size) = 0;
    virtual void setOrigin(const ZPoint& origin);
    virtual void getOrigin(ZPoint& out) const;
    virtual void pointToLocal(ZPoint& point) const;
    virtual void pointToGlobal(ZPoint& point) const;
    virtual void rectToLocal(ZRect& rect) const;
    virtual void rectToGlobal(ZRect& rect) const;
    // Also switches keyed copying on.
    virtual void setKeyColour(const ZColour& colour);
    virtual void getKeyColour(ZColour& out) const;
    virtual void setKeyColourUsed(bool used);
    virtual bool isKeyColourUsed() const;
    virtual void saveState();
    virtual void restoreState();
    virtual void setClipRect(const ZRect& rect);
    virtual void clearClip();
    virtual void setColour(const ZColour& colour);
    virtual void setLineWidth(SINT32 width);
    virtual void setLineStyle(SINT32 style);
    virtual void moveTo(const ZPoint& point);
    virtual void moveTo(SINT32 x, SINT32 y);
    virtual void lineTo(const ZPoint& point);
    virtual void lineTo(SINT32 x, SINT32 y);
    virtual void frameRect(const ZRect& rect);
    virtual void fillRect(const ZRect& rect);
    // The caller's points are converted in place for the call and back after it.
    virtual void drawPolyline(ZPoint* points, SINT32 count);
    virtual void fillPolygon(ZPoint* points, SINT32 count);
    virtual void setFont(SINT32 font1, SINT32 font2);
    virtual SINT32 backendQuery1(SINT32 code, void* data);
    virtual SINT32 backendQuery2(SINT32 code, void* data);
    virtual void drawText(const char* text, const ZRect& rect, SINT32 alignment);
    // The destination rect is in this canvas's space, the point in the source's.
    virtual void drawCanvas(ZCanvas& source, const ZRect& rect, const ZPoint& point);
    virtual void drawCanvasPlain(ZCanvas& source, const ZRect& rect, const ZPoint& point);
    virtual void drawCanvasKeyed(ZCanvas& source, const ZRect& rect, const ZPoint& point, const ZColour& key);
    virtual void drawCanvasBlended(ZCanvas& source, const ZRect& rect, const ZPoint& point, UINT8 alpha);
    // The point is a position inside the image; it is never converted.
    virtual void drawBitmap(ZBitmap* bitmap, const ZRect& rect, const ZPoint& point);
    virtual void drawBitmapPlain(ZBitmap* bitmap, const ZRect& rect, const ZPoint& point);
    virtual void drawBitmapKeyed(ZBitmap* bitmap, const ZRect& rect, const ZPoint& point, const ZColour& key);
    virtual void drawBitmapBlended(ZBitmap* bitmap, const ZRect& rect, const ZPoint& point, UINT8 alpha);

protected:
    ZCanvasImp* m_imp = nullptr; // set by the subclass

private:
    ZPoint m_origin;
    ZColour m_keyColour = kDefaultKeyColour;
    bool m_keyColourUsed = false;
};

// Draws into a surface that someone else owns (the host page's pixmap).
class ZOnscreenCanvas : public ZCanvas {
public:
    explicit ZOnscreenCanvas(ZCanvasImp* imp);
    ~ZOnscreenCanvas() override;

    bool isOffscreen() const override;
    ZCanvasImp* getImp() const override;
    std::unique_ptr<ZCanvasImp> createOffscreenImp(const ZRect& size) override;
};

// Owns a surface of the rect's size, made by the target's back-end; drawing in
// the coordinates of the rect's own space lands at the surface's (0, 0).
class ZOffscreenCanvas : public ZCanvas {
public:
    ZOffscreenCanvas(ZCanvas& target, const ZRect& rect);
    ~ZOffscreenCanvas() override;

    bool isOffscreen() const override;
    ZCanvasImp* getImp() const override;
    std::unique_ptr<ZCanvasImp> createOffscreenImp(const ZRect& size) override;

private:
    std::unique_ptr<ZCanvasImp> m_ownedImp;
};

// Saves a canvas's origin and drawing state; restores both when the scope ends.
class ZCanvasStateSt {
public:
    explicit ZCanvasStateSt(ZCanvas& canvas);
    ~ZCanvasStateSt();

    ZCanvasStateSt(const ZCanvasStateSt&) = delete;
    ZCanvasStateSt& operator=(const ZCanvasStateSt&) = delete;

private:
    ZCanvas& m_canvas;
    ZPoint m_origin;
};
