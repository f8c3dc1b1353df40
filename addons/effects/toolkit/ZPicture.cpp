/*
 * Builds display-only controls that paint bitmaps. The shared base switches the control inactive
 * at construction, and both create functions make a picture with new and hand it its bitmap before
 * returning it. Drawing fetches the draw rectangle first, then paints the background; the animated
 * picture lays the strip frame for its current step on top.
 */
#include "addons/effects/toolkit/ZPicture.h"

#include "addons/effects/toolkit/ZCanvas.h"

ZPicture::ZPicture(ZGuiEditor* editor, const ZRect& rect, SINT32 tag) : ZControl(editor, rect, tag) {
    // Pictures only show; they never take the mouse.
    setActive(false);
}

ZBitmapPicture::ZBitmapPicture(ZGuiEditor* editor, const ZRect& rect, SINT32 tag)
    : ZPicture(editor, rect, tag) {}

ZBitmapPicture* ZBitmapPicture::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* background,
                                       const ZPoint& source) {
    auto* picture = new ZBitmapPicture(editor, rect, tag);
    picture->setBackBitmap(background, source);
    return picture;
}

void ZBitmapPicture::drawEnabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawBack(canvas, time, rect);
}

void ZBitmapPicture::drawDisabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawDisabledBack(canvas, time, rect);
}

ZAnimPicture::ZAnimPicture(ZGuiEditor* editor, const ZRect& rect, SINT32 tag) : ZPicture(editor, rect, tag) {}

ZAnimPicture* ZAnimPicture::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* strip,
                                   SINT32 frameCount, SINT32 frameHeight, const ZPoint& source) {
    // The strip alone is set here; a background needs a separate setBackBitmap call.
    auto* picture = new ZAnimPicture(editor, rect, tag);
    picture->setStrip(strip, frameCount, frameHeight, source);
    return picture;
}

void ZAnimPicture::drawEnabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawBack(canvas, time, rect);
    // The frame follows the background so that it is not painted over, and it is picked by step
    // index, so the strip should hold one frame per step.
    drawStripFrame(canvas, time, rect, getStepIndex());
}

void ZAnimPicture::drawDisabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawDisabledBack(canvas, time, rect);
    drawDisabledStripFrame(canvas, time, rect, getStepIndex());
}
