/*
 * Maps mouse gestures along one axis to a value from 0 to 1, and the value back to a knob
 * rectangle. mouseDown resets the gesture's state and picks a behaviour by drag mode; mouseMoved
 * then asks valueFromDrag for a value and notifies when it differs, and mouseUp ends the drag.
 * Relative drags sum the pixels moved since the press, hidden drags restart that sum at the ends,
 * and paging steps towards the mouse. The subclasses add drawing: one a groove and knob, the other
 * a strip frame.
 */
#include "addons/effects/toolkit/ZSlider.h"

#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZEvent.h"

#include <algorithm>

namespace {

// Until the first page step the wait is longer, as with a held key.
constexpr UINT32 kFirstPageDelay = 500;
// A float because it is divided by the fine factor: a factor of 0.25 stretches the wait between
// pages from 30 to 120.
constexpr float kPageRepeat = 30.0f;

} // namespace

ZSlider_tollan::ZSlider_tollan(ZGuiEditor* editor, const ZRect& rect, SINT32 tag)
    : ZControl(editor, rect, tag) {
    // A square counts as horizontal. A control 20 wide and 100 high becomes vertical with a
    // default knob of 20 by 20.
    const bool vertical = rect.width() < rect.height();
    m_orientation = vertical ? kSliderDefaultVertical : kSliderDefaultHorizontal;
    const SINT32 thickness = vertical ? rect.width() : rect.height();
    m_knobRect = ZRect{0, 0, thickness, thickness};
}

ZSlider_tollan::~ZSlider_tollan() = default;

ZSlider_tollan* ZSlider_tollan::create(ZGuiEditor* editor, const ZRect& rect, const ZRect& knobRect,
                                       SINT32 tag, SINT32 orientation) {
    auto* slider = new ZSlider_tollan(editor, rect, tag);
    slider->setKnobRect(knobRect);
    slider->setOrientation(orientation);
    return slider;
}

void ZSlider_tollan::setDragMode(SINT32 mode) {
    m_dragMode = mode;
}
SINT32 ZSlider_tollan::getDragMode() const {
    return m_dragMode;
}
void ZSlider_tollan::setOrientation(SINT32 flags) {
    m_orientation = flags;
}
SINT32 ZSlider_tollan::getOrientation() const {
    return m_orientation;
}
void ZSlider_tollan::setKnobRect(const ZRect& knob) {
    m_knobRect = knob;
}

SINT32 ZSlider_tollan::axisOf(const ZPoint& point) const {
    return isHorizontal() ? point.x : point.y;
}

SINT32 ZSlider_tollan::axisOrigin() const {
    ZPoint topLeft;
    getPosition(topLeft);
    return isHorizontal() ? topLeft.x : topLeft.y;
}

SINT32 ZSlider_tollan::getTrackLength() const {
    ZRect rect;
    getRect(rect);
    return isHorizontal() ? rect.width() : rect.height();
}

SINT32 ZSlider_tollan::getKnobLength() const {
    return isHorizontal() ? m_knobRect.width() : m_knobRect.height();
}

// Zero or negative when the knob is at least as long as the track, so callers must check before
// dividing by it. Being virtual, it lets a subclass change the mapping of both the knob and the
// mouse.
SINT32 ZSlider_tollan::getTravel() const {
    return getTrackLength() - getKnobLength();
}

void ZSlider_tollan::getKnobRect(ZRect& out) const {
    const SINT32 travel = getTravel();
    const float t = isReversed() ? 1.0f - getValue() : getValue();
    // Adding 0.5 rounds to the nearest pixel: 0.5 of a travel of 75 gives 38. The max keeps the
    // upper bound from dropping below 0, which std::clamp does not allow.
    const SINT32 pos =
        std::clamp(static_cast<SINT32>(t * static_cast<float>(travel) + 0.5f), 0, std::max(travel, 0));
    ZRect rect;
    getRect(rect);
    const SINT32 dx = isHorizontal() ? rect.left + pos : rect.left;
    const SINT32 dy = isHorizontal() ? rect.top : rect.top + pos;
    // The knob rectangle's own left and top are kept as an offset, so a knob can be inset from the
    // track's edge.
    out = ZRect{m_knobRect.left + dx, m_knobRect.top + dy, m_knobRect.right + dx, m_knobRect.bottom + dy};
}

float ZSlider_tollan::valueFromPoint(const ZPoint& point) {
    const SINT32 travel = getTravel();
    if (travel <= 0) {
        return getValue(); // a knob that fills the track cannot move
    }
    // The knob's centre follows the mouse.
    const SINT32 base = axisOrigin() + (getTrackLength() - travel) / 2;
    // With a track of 100 starting at 10 and a knob of 20, travel is 80 and base is 20, so a mouse
    // at 60 gives 40 / 80 = 0.5. Points beyond the ends are clamped below.
    float v = static_cast<float>(axisOf(point) - base) / static_cast<float>(travel);
    if (isReversed()) {
        v = 1.0f - v;
    }
    return clampNormalised(v);
}

float ZSlider_tollan::valueFromRelativeDrag(const ZPoint& point) {
    const SINT32 c = axisOf(point);
    // Without movement along the axis the exact current value is kept, so sideways movement causes
    // no notification.
    if (c == axisOf(m_lastPoint)) {
        return getValue();
    }
    const SINT32 travel = getTravel();
    if (travel <= 0) {
        return getValue();
    }
    // Adds just the distance since the previous event, so m_lastPoint must still hold the previous
    // position when this runs.
    m_accumulatedPixels += c - axisOf(m_lastPoint);
    const float f = m_fineActive ? m_fineFactor : 1.0f;
    // With a travel of 200, 30 pixels add 0.15. If fine adjust began at pixel 10 with a factor of
    // 0.1, the same 30 pixels add 20 / 200 * 0.1 = 0.01 to the value held at that moment.
    float v = static_cast<float>(m_accumulatedPixels - m_fineOffset) / static_cast<float>(travel) * f;
    if (isReversed()) {
        v = -v;
    }
    // The value is clamped but the pixel sum is not, so after an overshoot the mouse must first
    // come back by the same distance before the value moves.
    return clampNormalised(m_startValue + v);
}

float ZSlider_tollan::valueFromHiddenDrag(const ZPoint& point) {
    const float result = valueFromRelativeDrag(point);
    // Measured towards the maximum, so a reversed slider restarts at its ends too.
    const SINT32 towardsMaximum = isReversed() ? -m_accumulatedPixels : m_accumulatedPixels;
    // Dropping the overshoot at an end lets the value respond as soon as the mouse turns back. The
    // exact comparisons depend on clampNormalised returning precisely 0 or 1 at the limits.
    // m_fineOffset needs no reset because it stays 0 in hidden mode.
    if ((result == 0.0f && towardsMaximum < 0) || (result == 1.0f && towardsMaximum >= 1)) {
        m_accumulatedPixels = 0;
        m_startValue = result;
    }
    return result;
}

float ZSlider_tollan::valueFromPaging(const ZPoint& point, UINT32 time) {
    // A stopped page run stays stopped until the next press resets the state.
    if (m_pagingState == kPagingStopped || time <= m_nextPageTime) {
        return getValue();
    }
    const float current = getValue();
    const float target = valueFromPoint(point);
    float result = current;
    if (m_pagingState == kPagingUp) {
        // The target is worked out anew on each page, so paging follows a mouse that moves during
        // the press. A step may carry the value past the target; the next due call then stops the
        // run.
        if (target > current) {
            result = clampNormalised(stepValue(current, 1));
        } else {
            m_pagingState = kPagingStopped; // the knob has passed the mouse
            return current;
        }
    } else if (m_pagingState == kPagingDown) {
        if (target < current) {
            result = clampNormalised(stepValue(current, -1));
        } else {
            m_pagingState = kPagingStopped;
            return current;
        }
    } else {
        return current;
    }
    const float f = m_fineActive ? m_fineFactor : 1.0f;
    // Zero marks the first page of a press. If that page happens at time 1000, the next must wait
    // until after 1500, and later ones follow at the shorter interval.
    m_nextPageTime =
        m_nextPageTime == 0 ? time + kFirstPageDelay : time + static_cast<UINT32>(kPageRepeat / f);
    return result;
}

float ZSlider_tollan::valueFromDrag(const ZPoint& point, UINT32 time) {
    if (m_dragMode == kSliderDragHidden) {
        return valueFromHiddenDrag(point);
    }
    // Page mode also leaves this state at none when the knob itself was pressed, so the knob can
    // then be dragged as usual.
    if (m_pagingState == kPagingNone) {
        return valueFromRelativeDrag(point);
    }
    return valueFromPaging(point, time);
}

SINT32 ZSlider_tollan::hitPart(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                               UINT32 time) {
    if (ZControl::hitPart(event, point, buttons, modifiers, time) == 0) {
        return kSliderPartNone;
    }
    ZRect knob;
    getKnobRect(knob);
    return knob.contains(point) ? kSliderPartKnob : kSliderPartTrack;
}

bool ZSlider_tollan::mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                               UINT32 time) {
    const SINT32 part = hitPart(event, point, buttons, modifiers, time);
    m_fineActive = isFineAdjust(modifiers);
    // The two copies part later: m_startValue is rebased when fine adjust changes or a hidden drag
    // hits an end, while m_pressValue keeps the coarse starting value for the whole gesture.
    m_startValue = getValue();
    m_pressValue = getValue();
    m_lastPoint = point;
    m_pressPoint = point;
    m_accumulatedPixels = 0;
    m_fineOffset = 0;
    m_pagingState = kPagingNone;
    m_nextPageTime = 0;
    m_cursorShown = true;

    if (buttons & kButtonLeft) {
        const float p = valueFromPoint(point);
        switch (m_dragMode) {
        case kSliderDragHidden:
            event.hideCursor();
            m_cursorShown = false;
            break;
        case kSliderDragJump:
            // Stored even when fine adjust blocks the jump. If the key is released during the
            // drag, mouseMoved restarts from this value plus the pixels moved, which brings the
            // knob under the mouse.
            m_pressValue = p;
            if (m_fineActive) {
                return true;
            }
            // The following drag is relative, so it has to start from the value just jumped to.
            m_startValue = p;
            notifyValue(getTag(), p);
            return true;
        case kSliderDragKnob:
            // Leaves before mouseMoved, so a press on the track changes nothing in this mode.
            if (part != kSliderPartKnob) {
                return false;
            }
            break;
        case kSliderDragPage:
            if (part == kSliderPartKnob) {
                m_pagingState = kPagingNone;
            } else if (part == kSliderPartPosition) {
                // This class's hitPart does not return the position part; a subclass with areas
                // can, and paging must not start from such a press.
                m_pagingState = kPagingStopped;
            } else {
                // If the two are equal, paging down is chosen, and its first check finds the
                // target no lower and stops.
                m_pagingState = p > getValue() ? kPagingUp : kPagingDown;
            }
            break;
        default:
            break;
        }
    }
    // Lets paging take its first step on the press itself. Relative modes see no movement yet, and
    // a press without the left button ends in mouseUp.
    return mouseMoved(event, point, buttons, modifiers, time);
}

bool ZSlider_tollan::mouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                                UINT32 time) {
    // Covers a release that arrived as a move without the button, so the drag still ends.
    if (!(buttons & kButtonLeft)) {
        return mouseUp(event, point, buttons, modifiers, time);
    }
    const bool fine = isFineAdjust(modifiers);
    // Rebasing has to happen before the value is computed, or the new factor would apply to pixels
    // already moved and make the value leap.
    if (fine != m_fineActive) {
        m_fineActive = fine;
        if (m_dragMode == kSliderDragHidden) {
            m_startValue = getValue();
            m_accumulatedPixels = 0;
        } else if (fine) {
            // The value freezes where it is and the pixels so far are set aside: after 50 coarse
            // pixels, 10 more count as 10 fine ones.
            m_startValue = getValue();
            m_fineOffset = m_accumulatedPixels;
        } else {
            // Back under the coarse mapping of the whole gesture.
            m_startValue = m_pressValue;
            m_fineOffset = 0;
        }
    }
    const float value = valueFromDrag(point, time);
    if (value != getValue()) {
        notifyValue(getTag(), value);
    }
    // Called after valueFromDrag, which still needs the previous position in m_lastPoint.
    followDrag(event, m_cursorShown, m_pressPoint, point, m_lastPoint);
    return true;
}

bool ZSlider_tollan::mouseUp(ZEvent& event, const ZPoint&, SINT32, SINT32, UINT32) {
    endDrag(event, m_cursorShown, m_pressPoint);
    return false;
}

// ---- ZKnobSlider ----

ZKnobSlider::ZKnobSlider(ZGuiEditor* editor, const ZRect& rect, SINT32 tag)
    : ZSlider_tollan(editor, rect, tag) {}

ZKnobSlider::~ZKnobSlider() = default;

ZKnobSlider* ZKnobSlider::create(ZGuiEditor* editor, const ZRect& rect, const ZRect& knobRect, SINT32 tag,
                                 ZBitmap* background, const ZPoint& backSource, ZBitmap* knob,
                                 const ZPoint& knobSource, SINT32 orientation) {
    auto* slider = new ZKnobSlider(editor, rect, tag);
    slider->setKnobRect(knobRect);
    slider->setOrientation(orientation);
    slider->setBackBitmap(background, backSource);
    slider->setKnob(knob, knobSource);
    return slider;
}

void ZKnobSlider::drawEnabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawBack(canvas, time, rect);
    // Drawn between the background and the knob so that the knob covers the groove.
    drawTrack(canvas, kTrackColour);
    ZRect knob;
    // Named with its class so that the slider's computed position is used, not another base's
    // function of the same name.
    ZSlider_tollan::getKnobRect(knob);
    drawKnob(canvas, time, knob);
}

void ZKnobSlider::drawDisabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawDisabledBack(canvas, time, rect);
    drawTrack(canvas, kDisabledTrackColour);
    ZRect knob;
    ZSlider_tollan::getKnobRect(knob);
    drawDisabledKnob(canvas, time, knob);
}

void ZKnobSlider::trackRect(ZRect& out) const {
    ZRect rect;
    getRect(rect);
    ZRect knob;
    ZSlider_tollan::getKnobRect(knob);
    // The groove runs between the knob's centres at the two ends.
    if (isHorizontal()) {
        const SINT32 y = (knob.top + knob.bottom) / 2;
        // On a track from 10 to 110 with a knob of 20 the groove runs from 20 to 100, two pixels
        // thick. These are the same points at which valueFromPoint gives 0 and 1 with the slider's
        // own travel.
        out = ZRect{rect.left + knob.width() / 2, y - 1, rect.right - knob.width() / 2, y + 1};
    } else {
        const SINT32 x = (knob.left + knob.right) / 2;
        out = ZRect{x - 1, rect.top + knob.height() / 2, x + 1, rect.bottom - knob.height() / 2};
    }
}

void ZKnobSlider::drawTrack(ZCanvas& canvas, const ZColour& colour) {
    ZRect track;
    trackRect(track);
    canvas.setColour(colour);
    canvas.fillRect(track);
}

// ---- ZAnimSlider ----

ZAnimSlider::ZAnimSlider(ZGuiEditor* editor, const ZRect& rect, SINT32 tag)
    : ZSlider_tollan(editor, rect, tag) {}

ZAnimSlider::~ZAnimSlider() = default;

ZAnimSlider* ZAnimSlider::create(ZGuiEditor* editor, const ZRect& rect, const ZRect& knobRect, SINT32 tag,
                                 ZBitmap* strip, SINT32 frameCount, SINT32 frameHeight,
                                 const ZPoint& stripSource, SINT32 orientation) {
    auto* slider = new ZAnimSlider(editor, rect, tag);
    // The knob is not drawn, yet its size still sets the travel and thus how far the mouse must
    // move for a full sweep.
    slider->setKnobRect(knobRect);
    slider->setOrientation(orientation);
    slider->setStrip(strip, frameCount, frameHeight, stripSource);
    return slider;
}

SINT32 ZAnimSlider::currentFrame() const {
    return static_cast<SINT32>(static_cast<float>(m_strip.frameCount) * getValue());
}

void ZAnimSlider::drawEnabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawBack(canvas, time, rect);
    drawStripFrame(canvas, time, rect, currentFrame());
}

void ZAnimSlider::drawDisabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawDisabledBack(canvas, time, rect);
    // The disabled strip has its own frame count, so currentFrame, which reads the enabled strip,
    // cannot be used here.
    drawDisabledStripFrame(canvas, time, rect,
                           static_cast<SINT32>(static_cast<float>(m_disabledStrip.frameCount) * getValue()));
}
