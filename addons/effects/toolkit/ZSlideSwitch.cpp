/*
 * Adapts the slider to discrete steps. Construction fixes the jump drag mode, the travel is
 * stretched over the whole track, and drags are converted to a step before a value is returned.
 * Optional areas, stored relative to the control, are looked up ahead of the slider's own hit
 * test. The animated variant replaces the moving knob with a background and a strip frame picked
 * by step index.
 */
#include "addons/effects/toolkit/ZSlideSwitch.h"

#include "addons/effects/toolkit/ZCanvas.h"

ZSlideSwitch::ZSlideSwitch(ZGuiEditor* editor, const ZRect& rect, SINT32 tag)
    : ZSlider_tollan(editor, rect, tag) {
    m_dragMode = kSliderDragJump;
}

ZSlideSwitch::~ZSlideSwitch() = default;

ZSlideSwitch* ZSlideSwitch::create(ZGuiEditor* editor, const ZRect& rect, const ZRect& knobRect, SINT32 tag,
                                   SINT32 orientation) {
    auto* control = new ZSlideSwitch(editor, rect, tag);
    control->setKnobRect(knobRect);
    control->setOrientation(orientation);
    return control;
}

void ZSlideSwitch::setDragMode(SINT32) {
    // The argument is dropped because the slider's mouseDown branches on this field, and another
    // mode would bring in paging, knob-only or hidden dragging.
    m_dragMode = kSliderDragJump;
}

// A switch's positions spread over the whole track.
SINT32 ZSlideSwitch::getTravel() const {
    // This also removes the half-knob margin in valueFromPoint. On a track of 100 with a knob of
    // 20, the plain slider travels 80 pixels starting 10 in; here pixel 25 simply gives 0.25.
    return getTrackLength();
}

float ZSlideSwitch::valueFromDrag(const ZPoint& point, UINT32) {
    const float w = getStepWidth();
    const SINT32 step = stepFromNormalized(valueFromPoint(point), w);
    // Staying in the same step returns the exact current value, so mouseMoved sees no difference
    // and sends no notification.
    if (step == getStepIndex()) {
        return getValue();
    }
    return normalizedFromStep(step, w);
}

void ZSlideSwitch::addPosition(const ZRect& area, SINT32 id) {
    m_positions.add(area, id);
}
void ZSlideSwitch::addPositions(const ZRect* areas, SINT32 count) {
    m_positions.addAll(areas, count);
}
SINT32 ZSlideSwitch::getPositionCount() const {
    return m_positions.count();
}

SINT32 ZSlideSwitch::positionAtPoint(const ZPoint& point) const {
    ZPoint topLeft;
    getPosition(topLeft);
    // Converts the point from the parent's space to the control's, in which the areas are stored.
    return m_positions.find(ZPoint{point.x - topLeft.x, point.y - topLeft.y});
}

SINT32 ZSlideSwitch::hitPart(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                             UINT32 time) {
    // Must come first: the slider's test would report an area over the track as track or knob, and
    // one outside the control as no hit.
    if (positionAtPoint(point) >= 0) {
        return kSliderPartPosition;
    }
    return ZSlider_tollan::hitPart(event, point, buttons, modifiers, time);
}

bool ZSlideSwitch::mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                             UINT32 time) {
    const SINT32 id = positionAtPoint(point);
    if (id >= 0) {
        notifyValue(getTag(), normalizedFromStep(id, getStepWidth()));
    }
    return ZSlider_tollan::mouseDown(event, point, buttons, modifiers, time);
}

// ---- ZAnimSlideSwitch ----

ZAnimSlideSwitch::ZAnimSlideSwitch(ZGuiEditor* editor, const ZRect& rect, SINT32 tag)
    : ZSlideSwitch(editor, rect, tag) {}

ZAnimSlideSwitch::~ZAnimSlideSwitch() = default;

ZAnimSlideSwitch* ZAnimSlideSwitch::create(ZGuiEditor* editor, const ZRect& rect, const ZRect& knobRect,
                                           SINT32 tag, ZBitmap* strip, SINT32 frameCount, SINT32 frameHeight,
                                           const ZPoint& stripSource, SINT32 orientation) {
    auto* control = new ZAnimSlideSwitch(editor, rect, tag);
    // No knob is drawn, but the slider's hit test still tells knob from track by this rectangle.
    control->setKnobRect(knobRect);
    control->setOrientation(orientation);
    control->setStrip(strip, frameCount, frameHeight, stripSource);
    return control;
}

void ZAnimSlideSwitch::drawEnabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawBack(canvas, time, rect);
    // One frame per step is expected, in step order, drawn over the background.
    drawStripFrame(canvas, time, rect, getStepIndex());
}

void ZAnimSlideSwitch::drawDisabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawDisabledBack(canvas, time, rect);
    drawDisabledStripFrame(canvas, time, rect, getStepIndex());
}
