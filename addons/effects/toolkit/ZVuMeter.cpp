/*
 * Draws a level as one frame of a bitmap strip on top of a background. The enabled and disabled
 * paths run the same steps, each with its own background, strip record and frame drawing.
 */
#include "addons/effects/toolkit/ZVuMeter.h"

#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZStepConversion.h"

namespace {

// trunc(frame count x level); a level that is not a number shows frame 0.
SINT32 meterFrame(const ZStripRecord& strip, float level) {
    // With 32 frames, level 0.5 gives frame 16 and 0.99 gives 31; level 1.0 gives 32, one past the
    // last index.
    return integerPart(static_cast<float>(strip.frameCount) * level);
}

} // namespace

ZVuMeter::ZVuMeter(ZGuiEditor* editor, const ZRect& rect, SINT32 tag) : ZControl(editor, rect, tag) {
    // Meters only show; they never take the mouse.
    setActive(false);
}

ZAnimVuMeter::ZAnimVuMeter(ZGuiEditor* editor, const ZRect& rect, SINT32 tag) : ZVuMeter(editor, rect, tag) {}

ZAnimVuMeter* ZAnimVuMeter::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* strip,
                                   SINT32 frameCount, SINT32 frameHeight, const ZPoint& source) {
    auto* meter = new ZAnimVuMeter(editor, rect, tag);
    meter->setStrip(strip, frameCount, frameHeight, source);
    return meter;
}

void ZAnimVuMeter::drawEnabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    // The background comes first because the frame is drawn into the same rectangle afterwards.
    drawBack(canvas, time, rect);
    ZStripRecord strip;
    getStripRecord(strip);
    drawStripFrame(canvas, time, rect, meterFrame(strip, getValue()));
}

void ZAnimVuMeter::drawDisabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawDisabledBack(canvas, time, rect);
    ZStripRecord strip;
    getDisabledStripRecord(strip);
    // The frame is scaled by the disabled strip's own frame count, which need not equal the
    // enabled one's.
    drawDisabledStripFrame(canvas, time, rect, meterFrame(strip, getValue()));
}
