/*
 * Turns presses and drags on a rotary knob into proposed values, and draws the knob as a shaded
 * pointer line or as a frame of an image strip. A press records the base of the gesture (start
 * value, angle, point) and loads the angle mapper; later movements add to counters measured from
 * that base, and a result that differs from the current value is broadcast. Reading the value
 * during a drag gives the last one the panel editor accepted. The value-from-drag methods rely on
 * this gesture state, so they need a press first, while drawing works from the accepted value.
 */
#include "addons/effects/toolkit/ZDial.h"

#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZEvent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double radiansOf(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// An angle difference brought into -180..179.
SINT32 wrapDelta(SINT32 delta) {
    // Crossing the point where angles wrap must count as a small step, not as nearly a full turn:
    // from 350 to 10 the raw difference is -340, which becomes 20.
    while (delta < -180) {
        delta += 360;
    }
    while (delta > 179) {
        delta -= 360;
    }
    return delta;
}

} // namespace

// ---- ZDial_tollan ----

ZDial_tollan::ZDial_tollan(ZGuiEditor* editor, const ZRect& rect, SINT32 tag)
    : ZControl(editor, rect, tag),
      m_mapper(45, 315, kArcClockwise, ZPoint{0, 0}), m_arcCentre{rect.width() / 2, rect.height() / 2} {}

ZDial_tollan::~ZDial_tollan() = default;

ZDial_tollan* ZDial_tollan::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, SINT32 flags,
                                   SINT32 arcStart, SINT32 arcEnd, SINT32 centreX, SINT32 centreY) {
    auto* dial = new ZDial_tollan(editor, rect, tag);
    dial->setArcDirection(flags);
    dial->setArcAngles(arcStart, arcEnd);
    dial->setArcCentre(centreX, centreY);
    return dial;
}

void ZDial_tollan::setDragMode(SINT32 mode) {
    m_dragMode = mode;
}
SINT32 ZDial_tollan::getDragMode() const {
    return m_dragMode;
}
void ZDial_tollan::setArcDirection(SINT32 flags) {
    m_arcFlags = flags;
}
SINT32 ZDial_tollan::getArcDirection() const {
    return m_arcFlags;
}

// The mapper keeps its old arc until a press or a fine-adjust change reloads it.
void ZDial_tollan::setArcAngles(SINT32 start, SINT32 end) {
    m_arcStart = start;
    m_arcEnd = end;
}

SINT32 ZDial_tollan::getArcStart() const {
    return m_arcStart;
}
SINT32 ZDial_tollan::getArcEnd() const {
    return m_arcEnd;
}
void ZDial_tollan::setArcCentre(const ZPoint& centre) {
    m_arcCentre = centre;
}
void ZDial_tollan::setArcCentre(SINT32 x, SINT32 y) {
    setArcCentre(ZPoint{x, y});
}
ZPoint ZDial_tollan::getArcCentre() const {
    return m_arcCentre;
}
void ZDial_tollan::setPointerGrab(bool enabled) {
    m_pointerGrab = enabled;
}
bool ZDial_tollan::isPointerGrab() const {
    return m_pointerGrab;
}
void ZDial_tollan::setPointerTolerance(SINT32 degrees) {
    m_pointerTolerance = std::clamp(degrees, 0, 90);
}
SINT32 ZDial_tollan::getPointerTolerance() const {
    return m_pointerTolerance;
}
void ZDial_tollan::setSpeedFactor(float factor) {
    m_speedFactor = factor;
}

float fineStepScaleForRange(float range) {
    // A range of 0 to 10 gives 0.25, so one display step takes four pixels of a linear drag.
    if (range <= 8.0f) {
        return 0.125f;
    }
    if (range <= 16.0f) {
        return 0.25f;
    }
    if (range <= 32.0f) {
        return 0.5f;
    }
    return 1.0f; // also for a range that is not a number
}

float ZDial_tollan::fineStepScale() {
    return fineStepScaleForRange(getDisplayMaximum() - getDisplayMinimum());
}

float ZDial_tollan::valueFromDrag(const ZPoint& point) {
    // Absolute mode shares the circular path: its base is already the value under the mouse, so
    // adding the angle moved since then keeps the value there.
    return m_dragMode == kDialDragLinear ? valueFromLinearDrag(point) : valueFromCircularDrag(point);
}

float ZDial_tollan::valueFromPoint(const ZPoint& point) {
    const SINT32 s = m_mapper.getRelativeStart();
    const SINT32 e = m_mapper.getRelativeEnd();
    // An arc without extent would divide by zero, so the value stays put.
    if (e == s) {
        return getValue();
    }
    const SINT32 a = m_mapper.relativeAngleOfPoint(point);
    // On an arc from 30 to 330, an angle of 180 gives 150 / 300 = 0.5; angles before the start
    // clamp to 0 and those past the end to 1.
    return clampNormalised(static_cast<float>(a - s) / static_cast<float>(e - s));
}

float ZDial_tollan::valueFromCircularDrag(const ZPoint& point) {
    const SINT32 a = m_mapper.relativeAngleOfPoint(point);
    if (a == m_lastAngle) {
        return getValue();
    }
    // The total is not clamped, so an overshoot must be turned back before the value leaves its
    // end.
    m_accumulatedAngle += wrapDelta(a - m_lastAngle);
    m_lastAngle = a;
    const SINT32 span = m_mapper.getRelativeEnd() - m_mapper.getRelativeStart();
    if (span == 0) {
        return getValue();
    }
    const float f = m_fineActive ? m_fineFactor : 1.0f;
    // Over a span of 300 degrees, 30 degrees from a start of 0.5 give 0.6, or 0.525 with the fine
    // factor of 0.25.
    return clampNormalised(m_startValue +
                           static_cast<float>(m_accumulatedAngle) / static_cast<float>(span) * f);
}

float ZDial_tollan::valueFromLinearDrag(const ZPoint& point) {
    if (point == m_lastPoint) {
        return getValue();
    }
    // Moving up or right raises the value; y grows downwards, hence the swapped operands.
    m_accumulatedPixels += (m_lastPoint.y - point.y) + (point.x - m_lastPoint.x);
    const float f = m_fineActive ? m_fineFactor : 1.0f;
    // Truncation drops part steps: 20 pixels at a scale of 0.125 make 2 steps, and none when fine
    // adjust cuts 2.5 to 0.625. The pixels stay in the total, so slow movements still add up.
    const auto steps = static_cast<SINT32>(static_cast<float>(m_accumulatedPixels) * fineStepScale() * f);
    const float result = clampNormalised(stepValue(m_startValue, steps));
    // Past an end the gesture restarts there, so reversing acts at once.
    if ((result == 0.0f && m_accumulatedPixels < 0) || (result == 1.0f && m_accumulatedPixels >= 1)) {
        m_startValue = result;
        m_accumulatedPixels = 0;
    }
    return result;
}

void ZDial_tollan::loadAngleMapper(SINT32, bool turned, ZVectorToDegree& mapper) {
    const SINT32 turn = turned ? 180 : 0;
    // Turned, an arc of 30 to 330 becomes -150 to 150, so a grab opposite the pointer maps to the
    // value the pointer shows.
    mapper.setAngleRange(m_arcStart - turn, m_arcEnd - turn);
    mapper.setDirectionFlags(m_arcFlags);
    ZPoint topLeft;
    getPosition(topLeft);
    // The stored centre is relative to the control, whereas mouse points are measured in the
    // coordinates of getPosition, so the corner is added.
    mapper.setCentre(ZPoint{m_arcCentre.x + topLeft.x, m_arcCentre.y + topLeft.y});
}

SINT32 ZDial_tollan::overshoot(const ZPoint& point) const {
    const SINT32 a = m_mapper.relativeAngleOfPoint(point);
    const SINT32 s = m_mapper.getRelativeStart();
    const SINT32 e = m_mapper.getRelativeEnd();
    // The sign tells the side: on an arc from 30 to 330, 20 gives -10 and 340 gives 10.
    if (a < s) {
        return a - s;
    }
    if (a > e) {
        return a - e;
    }
    return 0;
}

SINT32 ZDial_tollan::hitPart(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                             UINT32 time) {
    if (ZControl::hitPart(event, point, buttons, modifiers, time) == 0) {
        return kDialPartNone;
    }
    if (m_dragMode == kDialDragAbsolute && m_pointerGrab) {
        // Measured half a turn away: the zone lies opposite the drawn pointer.
        ZVectorToDegree turned;
        loadAngleMapper(m_dragMode, true, turned);
        const SINT32 a = turned.relativeAngleOfPoint(point);
        const SINT32 s = turned.getRelativeStart();
        const SINT32 e = turned.getRelativeEnd();
        // At value 0.5 between 30 and 330 the zone is centred on 180, and a tolerance of 30
        // accepts 150 to 210, both ends included.
        const auto p = static_cast<SINT32>(static_cast<float>(s) + static_cast<float>(e - s) * getValue());
        if (p - m_pointerTolerance <= a && a <= p + m_pointerTolerance) {
            return kDialPartPointer;
        }
    }
    return kDialPartDial;
}

bool ZDial_tollan::mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                             UINT32 time) {
    const SINT32 part = hitPart(event, point, buttons, modifiers, time);
    if (part == kDialPartOutsideSector) {
        return false;
    }
    m_fineActive = isFineAdjust(modifiers);
    m_startValue = getValue();
    m_lastPoint = point;
    m_pointerGrabbed = part == kDialPartPointer;
    // The mapper must be loaded before the angle is read from it, and with the turn that hitPart
    // found, or the value would be measured from the wrong side.
    loadAngleMapper(m_dragMode, m_pointerGrabbed, m_mapper);
    m_lastAngle = m_mapper.relativeAngleOfPoint(point);
    m_accumulatedAngle = 0;
    m_accumulatedPixels = 0;
    m_cursorShown = true;
    m_pressPoint = point;

    if (buttons & kButtonLeft) {
        if (m_dragMode == kDialDragAbsolute) {
            // A fine press keeps the value where it is; the drag then moves it relatively from
            // there.
            if (m_fineActive) {
                return true;
            }
            m_startValue = valueFromPoint(point);
            // A press 10 degrees past the end starts with 10 degrees in hand, so the value stays
            // at 1 until the mouse is back on the arc.
            m_accumulatedAngle = overshoot(point);
            if (part != kDialPartPosition) {
                notifyValue(getTag(), m_startValue);
                return true;
            }
        } else if (m_dragMode == kDialDragLinear) {
            event.hideCursor();
            m_cursorShown = false;
        }
    }
    // Without the left button this call goes straight on to mouseUp, so such a press ends at once
    // and returns false.
    return mouseMoved(event, point, buttons, modifiers, time);
}

bool ZDial_tollan::mouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                              UINT32 time) {
    if (!(buttons & kButtonLeft)) {
        return mouseUp(event, point, buttons, modifiers, time);
    }
    const bool fine = isFineAdjust(modifiers);
    // A new factor over the old base would rescale movement already made: 120 of 300 degrees from
    // 0.2 is 0.6, but would drop to 0.3 at a factor of 0.25. So the gesture gets a new base.
    if (fine != m_fineActive) {
        m_fineActive = fine;
        loadAngleMapper(m_dragMode, m_pointerGrabbed, m_mapper);
        if (m_dragMode == kDialDragLinear) {
            m_startValue = getValue();
            m_accumulatedPixels = 0;
        } else if (m_dragMode == kDialDragAbsolute && !fine) {
            // With the last angle 170 and the mouse now at 180 on an arc from 30 to 330, the base
            // is 0.5 and the total -10; the drag adds 10 and yields 0.5.
            m_startValue = valueFromPoint(point);
            // The new base already stands for this angle: take out the step
            // the drag below adds for this movement, so the value lands under
            // the mouse instead of that step beyond it.
            m_accumulatedAngle =
                overshoot(point) - wrapDelta(m_mapper.relativeAngleOfPoint(point) - m_lastAngle);
        } else {
            m_startValue = getValue();
            m_accumulatedAngle = 0;
        }
    }
    const float value = valueFromDrag(point);
    if (value != getValue()) {
        notifyValue(getTag(), value);
    }
    // This must follow valueFromDrag, since the linear drag measures from the previous point,
    // which followDrag replaces.
    followDrag(event, m_cursorShown, m_pressPoint, point, m_lastPoint);
    return true;
}

bool ZDial_tollan::mouseUp(ZEvent& event, const ZPoint&, SINT32, SINT32, UINT32) {
    endDrag(event, m_cursorShown, m_pressPoint);
    return false;
}

// ---- ZDrawDial ----

ZDrawDial::ZDrawDial(ZGuiEditor* editor, const ZRect& rect, SINT32 tag) : ZDial_tollan(editor, rect, tag) {
    // A 48 by 48 dial gets a line from 8 to 16 pixels out from the centre.
    const SINT32 r = (rect.width() + rect.height()) / 12;
    m_innerRadius = r;
    m_outerRadius = 2 * r;
}

ZDrawDial::~ZDrawDial() = default;

ZDrawDial* ZDrawDial::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* background,
                             const ZPoint& backSource, SINT32 innerRadius, SINT32 outerRadius,
                             SINT32 lightAngle, const ZColour& lit, const ZColour& shaded, SINT32 lineWidth,
                             SINT32 lineStyle, SINT32 flags, SINT32 arcStart, SINT32 arcEnd, SINT32 centreX,
                             SINT32 centreY) {
    auto* dial = new ZDrawDial(editor, rect, tag);
    dial->setArcDirection(flags);
    dial->setArcAngles(arcStart, arcEnd);
    dial->setArcCentre(centreX, centreY);
    dial->setPointerRadii(innerRadius, outerRadius);
    dial->setLightAngle(lightAngle);
    dial->setEnabledColours(lit, shaded);
    // The black is not seen, as drawPointer puts in a shaded colour while it paints; the call sets
    // the width and style and makes the line visible.
    dial->setLine(ZColour{0, 0, 0}, lineWidth, lineStyle);
    dial->setBackBitmap(background, backSource);
    return dial;
}

void ZDrawDial::setPointerRadii(SINT32 inner, SINT32 outer) {
    m_innerRadius = inner;
    m_outerRadius = outer;
}

void ZDrawDial::setLightAngle(SINT32 degrees) {
    m_lightAngle = degrees;
}

void ZDrawDial::setEnabledColours(const ZColour& lit, const ZColour& shaded) {
    m_lit = lit;
    m_shaded = shaded;
}

void ZDrawDial::setDisabledColours(const ZColour& lit, const ZColour& shaded) {
    m_disabledLit = lit;
    m_disabledShaded = shaded;
}

namespace {

float pointerAngle(SINT32 start, SINT32 end, SINT32 flags, float value) {
    SINT32 span = end - start;
    // A clockwise arc from 300 to 60 runs through 360: its span is 120 and value 0.5 lies at 360.
    // Without the correction the span would be -240 and the pointer would stand at 180.
    if ((flags & kArcClockwise) && end < start) {
        span += 360;
    }
    return static_cast<float>(start) + value * static_cast<float>(span);
}

} // namespace

void ZDrawDial::pointerGeometry(ZPoint& from, ZPoint& to) const {
    const float alpha = pointerAngle(m_arcStart, m_arcEnd, m_arcFlags, getValue());
    // Arc angles count clockwise from straight down, so 0 points down, 90 left and 180 up. This
    // converts them to the usual mathematical angle, cut to whole degrees; the minus before the
    // sine allows for y growing downwards.
    const double theta = radiansOf(270 - static_cast<SINT32>(alpha));
    ZPoint topLeft;
    getPosition(topLeft);
    const SINT32 cx = m_arcCentre.x + topLeft.x;
    const SINT32 cy = m_arcCentre.y + topLeft.y;
    from = ZPoint{cx + static_cast<SINT32>(m_innerRadius * std::cos(theta)),
                  cy + static_cast<SINT32>(-m_innerRadius * std::sin(theta))};
    to = ZPoint{cx + static_cast<SINT32>(m_outerRadius * std::cos(theta)),
                cy + static_cast<SINT32>(-m_outerRadius * std::sin(theta))};
}

ZColour ZDrawDial::pointerColour(const ZColour& lit, const ZColour& shaded) const {
    const float alpha = pointerAngle(m_arcStart, m_arcEnd, m_arcFlags, getValue());
    // The 90 here and the 270 below add up to a full turn, leaving the cosine of the angle between
    // pointer and light. A light at 135 gives the lit colour at 135, an even mix at 225 and the
    // shaded colour at 315.
    const auto towardsLight = static_cast<SINT32>(alpha - static_cast<float>(m_lightAngle) - 90.0f);
    const double t = (std::cos(radiansOf(270 - towardsLight)) + 1.0) / 2.0;
    auto channel = [t](UINT8 l, UINT8 s) {
        // Working in double keeps the difference signed, so a lit colour darker than the shaded
        // one blends too; 200 over 100 at 0.25 gives 125.
        return static_cast<UINT8>(static_cast<SINT32>((static_cast<double>(l) - s) * t + s));
    };
    return ZColour{channel(lit.red, shaded.red), channel(lit.green, shaded.green),
                   channel(lit.blue, shaded.blue)};
}

void ZDrawDial::drawPointer(ZCanvas& canvas, UINT32 time, bool enabled) {
    ZPoint from;
    ZPoint to;
    pointerGeometry(from, to);
    // The record's own colour gives way to the lit shade for this value.
    ZLineRecord& record = enabled ? m_line : m_disabledLine;
    // drawLine paints from the member record, so the colour has to be put into it; this copy
    // restores the configured colour afterwards.
    const ZLineRecord saved = record;
    record.colour = enabled ? pointerColour(m_lit, m_shaded) : pointerColour(m_disabledLit, m_disabledShaded);
    if (enabled) {
        drawLine(canvas, time, from, to);
    } else {
        drawDisabledLine(canvas, time, from, to);
    }
    record = saved;
}

void ZDrawDial::drawEnabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawBack(canvas, time, rect);
    drawPointer(canvas, time, true);
}

void ZDrawDial::drawDisabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawDisabledBack(canvas, time, rect);
    drawPointer(canvas, time, false);
}

// ---- ZAnimDial ----

ZAnimDial::ZAnimDial(ZGuiEditor* editor, const ZRect& rect, SINT32 tag) : ZDial_tollan(editor, rect, tag) {}

ZAnimDial::~ZAnimDial() = default;

ZAnimDial* ZAnimDial::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* strip,
                             SINT32 frameCount, SINT32 frameHeight, const ZPoint& stripSource, SINT32 flags,
                             SINT32 arcStart, SINT32 arcEnd, SINT32 centreX, SINT32 centreY) {
    auto* dial = new ZAnimDial(editor, rect, tag);
    dial->setArcDirection(flags);
    dial->setArcAngles(arcStart, arcEnd);
    dial->setArcCentre(centreX, centreY);
    dial->setStrip(strip, frameCount, frameHeight, stripSource);
    return dial;
}

SINT32 ZAnimDial::currentFrame() const {
    // Adding 0.5 rounds to the nearest frame: of 64 frames, value 0.5 gives 32 and value 1 gives
    // 63.
    return static_cast<SINT32>(static_cast<float>(m_strip.frameCount - 1) * getValue() + 0.5f);
}

void ZAnimDial::drawEnabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawBack(canvas, time, rect);
    drawStripFrame(canvas, time, rect, currentFrame());
}

void ZAnimDial::drawDisabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawDisabledBack(canvas, time, rect);
    // The frame follows the strip the disabled look draws with.
    const auto frame =
        static_cast<SINT32>(static_cast<float>(m_disabledStrip.frameCount - 1) * getValue() + 0.5f);
    // With 11 disabled frames value 0.5 gives 5; currentFrame on a 64-frame enabled strip would
    // give 32, which would be clamped to the last frame.
    drawDisabledStripFrame(canvas, time, rect, frame);
}
