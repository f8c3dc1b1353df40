/*
 * Turns a dial into a switch with discrete steps. A press inside a position area reports that
 * area's step directly, while a drag runs through the dial's calculation and is then snapped to a
 * step. The angle range is widened beyond the configured arc, and hit testing loads that same
 * widened range to tell the pointer, the dial and the space outside the sector apart. The animated
 * variant adds a background and a strip frame chosen by step.
 */
#include "addons/effects/toolkit/ZRotarySwitch.h"

#include "addons/effects/toolkit/ZCanvas.h"

#include <algorithm>

ZRotarySwitch::ZRotarySwitch(ZGuiEditor* editor, const ZRect& rect, SINT32 tag)
    : ZDial_tollan(editor, rect, tag) {
    m_speedFactor = 0.05f;
}

ZRotarySwitch::~ZRotarySwitch() = default;

ZRotarySwitch* ZRotarySwitch::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, SINT32 flags,
                                     SINT32 arcStart, SINT32 arcEnd, SINT32 centreX, SINT32 centreY,
                                     const ZRect* positions, SINT32 positionCount) {
    auto* control = new ZRotarySwitch(editor, rect, tag);
    control->setArcDirection(flags);
    control->setArcAngles(arcStart, arcEnd);
    control->setArcCentre(centreX, centreY);
    control->addPositions(positions, positionCount);
    return control;
}

void ZRotarySwitch::addPosition(const ZRect& area, SINT32 id) {
    m_positions.add(area, id);
}
void ZRotarySwitch::addPositions(const ZRect* areas, SINT32 count) {
    m_positions.addAll(areas, count);
}
SINT32 ZRotarySwitch::getPositionCount() const {
    return m_positions.count();
}

SINT32 ZRotarySwitch::positionAtPoint(const ZPoint& point) const {
    ZPoint topLeft;
    getPosition(topLeft);
    // Areas are stored relative to the control, so its position is taken off first: with the
    // control at 100,50 the point 110,55 is looked up as 10,5.
    return m_positions.find(ZPoint{point.x - topLeft.x, point.y - topLeft.y});
}

void ZRotarySwitch::loadAngleMapper(SINT32 mode, bool turned, ZVectorToDegree& mapper) {
    ZDial_tollan::loadAngleMapper(mode, turned, mapper);
    // Widen the arc by half a step at each end so the end positions get a
    // sector as wide as the inner ones.
    const SINT32 n = stepFromNormalized(1.0f, getStepWidth());
    const SINT32 s = mapper.getRelativeStart();
    const SINT32 e = mapper.getRelativeEnd();
    // With n = 4 (five positions) and an arc from 45 to 315, d is 270 / 10 = 27 and the range
    // becomes 18 to 342. The added 2 also keeps the divisor above zero when n is 0.
    const SINT32 d = (e - s) / (2 * n + 2);
    // The limits keep a wide arc from closing on itself: 30 to 330 with n = 2 gives d = 50, and
    // -20 to 380 is cut to 1 to 359.
    const SINT32 start = std::max(s - d, 1);
    const SINT32 end = std::min(e + d, 359);
    mapper.setAngleRange(mapper.toAbsoluteAngle(start), mapper.toAbsoluteAngle(end));
}

float ZRotarySwitch::valueFromDrag(const ZPoint& point) {
    const float value = ZDial_tollan::valueFromDrag(point);
    const float w = getStepWidth();
    const SINT32 step = stepFromNormalized(value, w);
    // Within the same step the current value is returned untouched, so a small drag does not shift
    // a value that lies off the one normalizedFromStep would give.
    if (stepFromNormalized(getValue(), w) == step) {
        return getValue();
    }
    return normalizedFromStep(step, w);
}

SINT32 ZRotarySwitch::hitPart(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                              UINT32 time) {
    // Areas are tested before the pane's bounds, so one that lies outside the pane's hit region
    // can still be found.
    if (positionAtPoint(point) >= 0) {
        return kDialPartPosition;
    }
    if (ZPane::hitPart(event, point, buttons, modifiers, time) == 0) {
        return kDialPartNone;
    }
    // Sectors matter in absolute mode alone; in the other modes a hit on the pane that misses the
    // areas counts as the dial.
    if (m_dragMode != kDialDragAbsolute) {
        return kDialPartDial;
    }
    const float w = getStepWidth();
    // The index of the last step, which also divides the range into half sectors below and so must
    // be at least 1 there.
    const SINT32 n = stepFromNormalized(1.0f, w);
    if (n < 1) {
        // A single position has no sectors to tell apart.
        return kDialPartDial;
    }
    ZVectorToDegree mapper;
    if (m_pointerGrab) {
        loadAngleMapper(m_dragMode, true, mapper);
        const SINT32 a = mapper.relativeAngleOfPoint(point);
        const SINT32 s = mapper.getRelativeStart();
        const SINT32 e = mapper.getRelativeEnd();
        const SINT32 h = (e - s) / (2 * n);
        // The angle must lie within half a sector of the range and fall in the current step. The e
        // != s test has to stay ahead of the division by e - s.
        if (s - h <= a && a <= e + h && e != s &&
            stepFromNormalized(static_cast<float>(a - s) / static_cast<float>(e - s), w) == getStepIndex()) {
            return kDialPartPointer;
        }
    }
    // Loaded afresh with the turned flag off, since the load above serves the pointer test alone.
    loadAngleMapper(m_dragMode, false, mapper);
    const SINT32 a = mapper.relativeAngleOfPoint(point);
    const SINT32 s = mapper.getRelativeStart();
    const SINT32 e = mapper.getRelativeEnd();
    const SINT32 h = (e - s) / (2 * n);
    // Half a sector of slack is allowed at both ends: a range of 60 to 300 with n = 4 gives h =
    // 30, so 30 to 330 still counts as the dial.
    if (a < s - h || a > e + h) {
        return kDialPartOutsideSector;
    }
    return kDialPartDial;
}

bool ZRotarySwitch::mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                              UINT32 time) {
    const SINT32 id = positionAtPoint(point);
    if (id >= 0) {
        notifyValue(getTag(), normalizedFromStep(id, getStepWidth()));
    }
    // The press goes on to the dial even after an area was chosen, so the result is the dial's in
    // both cases.
    return ZDial_tollan::mouseDown(event, point, buttons, modifiers, time);
}

// ---- ZAnimRotarySwitch ----

ZAnimRotarySwitch::ZAnimRotarySwitch(ZGuiEditor* editor, const ZRect& rect, SINT32 tag)
    : ZRotarySwitch(editor, rect, tag) {}

ZAnimRotarySwitch::~ZAnimRotarySwitch() = default;

ZAnimRotarySwitch* ZAnimRotarySwitch::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag,
                                             ZBitmap* strip, SINT32 frameCount, SINT32 frameHeight,
                                             const ZPoint& stripSource, SINT32 flags, SINT32 arcStart,
                                             SINT32 arcEnd, SINT32 centreX, SINT32 centreY,
                                             const ZRect* positions, SINT32 positionCount) {
    auto* control = new ZAnimRotarySwitch(editor, rect, tag);
    control->setArcDirection(flags);
    control->setArcAngles(arcStart, arcEnd);
    control->setArcCentre(centreX, centreY);
    control->addPositions(positions, positionCount);
    control->setStrip(strip, frameCount, frameHeight, stripSource);
    return control;
}

void ZAnimRotarySwitch::drawEnabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawBack(canvas, time, rect);
    // The step index picks the frame, so the strip's frames must follow the order of the steps.
    drawStripFrame(canvas, time, rect, getStepIndex());
}

void ZAnimRotarySwitch::drawDisabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawDisabledBack(canvas, time, rect);
    drawDisabledStripFrame(canvas, time, rect, getStepIndex());
}
