/*
 * Turns mouse gestures on a two-state control into value notifications and, in the animated class,
 * draws the state as one frame of a strip. A press runs straight into the move handler, which
 * sends a value when the pointer reaches an end that stands for the other state. A release
 * strictly inside the middle zone flips the state instead. The on or off state is read through
 * getStepIndex each time, while the last pointer position carries over between events. The
 * animated class wraps the same handlers to track its pressed look.
 */
#include "addons/effects/toolkit/ZToggleSwitch.h"

#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZEvent.h"

#include <array>

namespace {

// Preset 0: a two-frame strip (off, on) without a pressed frame.
constexpr std::array<ZToggleFrames, 2> kPresetFrames{{{0, -1, 1}, {0, 1, 2}}};

} // namespace

ZToggleSwitch::ZToggleSwitch(ZGuiEditor* editor, const ZRect& rect, SINT32 tag)
    : ZControl(editor, rect, tag) {
    // A square control counts as horizontal.
    const bool vertical = rect.width() < rect.height();
    m_orientation = vertical ? kSliderDefaultVertical : kSliderDefaultHorizontal;
    const SINT32 length = vertical ? rect.height() : rect.width();
    // The zone defaults to the middle third of the longer side in whole pixels: a length of 100
    // gives 33 and 66.
    m_zoneLow = length / 3;
    m_zoneHigh = 2 * (length / 3);
}

ZToggleSwitch::~ZToggleSwitch() = default;

ZToggleSwitch* ZToggleSwitch::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, SINT32 orientation,
                                     SINT32 zoneLow, SINT32 zoneHigh) {
    auto* control = new ZToggleSwitch(editor, rect, tag);
    control->setOrientation(orientation);
    // Equal bounds, such as 0 and 0, keep the middle third set by the constructor.
    if (zoneLow != zoneHigh) {
        control->setToggleZone(zoneLow, zoneHigh);
    }
    return control;
}

void ZToggleSwitch::setOrientation(SINT32 flags) {
    m_orientation = flags;
}
SINT32 ZToggleSwitch::getOrientation() const {
    return m_orientation;
}

// Low must be below high: otherwise no point lies inside the zone and a release never toggles.
void ZToggleSwitch::setToggleZone(SINT32 low, SINT32 high) {
    m_zoneLow = low;
    m_zoneHigh = high;
}

SINT32 ZToggleSwitch::axisOf(const ZPoint& point) const {
    return isHorizontal() ? point.x : point.y;
}

SINT32 ZToggleSwitch::axisOrigin() const {
    ZPoint topLeft;
    getPosition(topLeft);
    return isHorizontal() ? topLeft.x : topLeft.y;
}

bool ZToggleSwitch::inZone(const ZPoint& point) const {
    const SINT32 c = axisOf(point);
    // Both bounds are excluded because stateFromPoint gives them to the ends. With the origin at
    // 10 and a zone of 33 to 66, 44 to 75 is inside, while 43 and 76 already belong to the ends.
    return axisOrigin() + m_zoneLow < c && c < axisOrigin() + m_zoneHigh;
}

SINT32 ZToggleSwitch::stateFromPoint(const ZPoint& point) {
    const SINT32 c = axisOf(point);
    // Without movement along the axis since the last event the state stays; movement across the
    // axis does not count.
    if (c == axisOf(m_lastPoint)) {
        return getStepIndex();
    }
    // The low end means 0, or 1 when reversed; the high end below is the mirror image.
    if (c <= axisOrigin() + m_zoneLow) {
        return isReversed() ? 1 : 0;
    }
    if (c >= axisOrigin() + m_zoneHigh) {
        return isReversed() ? 0 : 1;
    }
    // Inside the zone dragging changes nothing, which leaves the toggle to the release.
    return getStepIndex();
}

bool ZToggleSwitch::mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                              UINT32 time) {
    // Start the gesture at the end opposite the current state, so the first
    // movement to either end acts.
    ZRect rect;
    getRect(rect);
    const SINT32 lowEndState = isReversed() ? 1 : 0;
    // The seed lies at the end that stands for the current state, so a press there changes nothing
    // and a press at the other end differs from it and takes effect at once.
    m_lastPoint =
        getStepIndex() != lowEndState ? ZPoint{rect.right, rect.bottom} : ZPoint{rect.left, rect.top};
    // This call is virtual, so a derived class sees the press as its first move.
    return mouseMoved(event, point, buttons, modifiers, time);
}

bool ZToggleSwitch::mouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                               UINT32 time) {
    // A move without the left button counts as the release.
    if (!(buttons & kButtonLeft)) {
        return mouseUp(event, point, buttons, modifiers, time);
    }
    const SINT32 state = stateFromPoint(point);
    if (state != getStepIndex()) {
        notifyValue(getTag(), normalizedFromStep(state, getStepWidth()));
    }
    // Stored only after stateFromPoint has compared the new point with the old one.
    m_lastPoint = point;
    return true;
}

bool ZToggleSwitch::mouseUp(ZEvent&, const ZPoint& point, SINT32, SINT32, UINT32) {
    // A release at an end sends nothing, since the press or drag has already set that state.
    if (inZone(point)) {
        notifyValue(getTag(), normalizedFromStep(1 - getStepIndex(), getStepWidth()));
    }
    return false;
}

// ---- ZAnimToggleSwitch ----

ZAnimToggleSwitch::ZAnimToggleSwitch(ZGuiEditor* editor, const ZRect& rect, SINT32 tag)
    : ZToggleSwitch(editor, rect, tag) {}

ZAnimToggleSwitch::~ZAnimToggleSwitch() = default;

ZAnimToggleSwitch* ZAnimToggleSwitch::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag,
                                             ZBitmap* strip, SINT32 frameCount, SINT32 frameHeight,
                                             const ZPoint& stripSource, SINT32 preset, SINT32 orientation,
                                             SINT32 zoneLow, SINT32 zoneHigh) {
    auto* control = new ZAnimToggleSwitch(editor, rect, tag);
    control->setOrientation(orientation);
    if (zoneLow != zoneHigh) {
        control->setToggleZone(zoneLow, zoneHigh);
    }
    control->usePresetFrames(preset);
    control->setStrip(strip, frameCount, frameHeight, stripSource);
    return control;
}

// Replaces the enabled frames only; an unknown preset leaves them as they were.
void ZAnimToggleSwitch::usePresetFrames(SINT32 preset) {
    if (preset >= 0 && preset < static_cast<SINT32>(kPresetFrames.size())) {
        m_frames = kPresetFrames[static_cast<std::size_t>(preset)];
    }
}

void ZAnimToggleSwitch::setFrames(SINT32 off, SINT32 pressed, SINT32 on) {
    m_frames = ZToggleFrames{off, pressed, on};
}

// The disabled look is chosen separately: create does not call this, so its frames stay 0, 1, 2
// until a caller changes them.
void ZAnimToggleSwitch::useDisabledPresetFrames(SINT32 preset) {
    if (preset >= 0 && preset < static_cast<SINT32>(kPresetFrames.size())) {
        m_disabledFrames = kPresetFrames[static_cast<std::size_t>(preset)];
    }
}

void ZAnimToggleSwitch::setDisabledFrames(SINT32 off, SINT32 pressed, SINT32 on) {
    m_disabledFrames = ZToggleFrames{off, pressed, on};
}

// Redraws only on a change, so dragging about within the zone does not repaint at every move.
void ZAnimToggleSwitch::setPressed(SINT32 pressed) {
    if (pressed != m_pressed) {
        m_pressed = pressed;
        setDirty(true);
    }
}

bool ZAnimToggleSwitch::mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                                  UINT32 time) {
    // Start from the released look; the base class then calls mouseMoved below, which sets the
    // pressed look if the press is in the zone.
    m_pressed = -1;
    return ZToggleSwitch::mouseDown(event, point, buttons, modifiers, time);
}

bool ZAnimToggleSwitch::mouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                                   UINT32 time) {
    // Tested before the base class does so, or a release in the zone would first switch the
    // pressed look on.
    if (!(buttons & kButtonLeft)) {
        return mouseUp(event, point, buttons, modifiers, time);
    }
    setPressed(inZone(point) ? 1 : -1);
    return ZToggleSwitch::mouseMoved(event, point, buttons, modifiers, time);
}

bool ZAnimToggleSwitch::mouseUp(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                                UINT32 time) {
    setPressed(-1);
    return ZToggleSwitch::mouseUp(event, point, buttons, modifiers, time);
}

SINT32 ZAnimToggleSwitch::currentFrame(bool enabled) const {
    const ZToggleFrames& frames = enabled ? m_frames : m_disabledFrames;
    const SINT32 settled = getStepIndex() != 0 ? frames.on : frames.off;
    // A strip without a pressed frame keeps showing the settled one: with frames 0, -1, 1 a
    // pressed switch that is on still shows frame 1.
    if (m_pressed != 1 || frames.pressed == -1) {
        return settled;
    }
    return frames.pressed;
}

void ZAnimToggleSwitch::drawEnabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawBack(canvas, time, rect);
    drawStripFrame(canvas, time, rect, currentFrame(true));
}

void ZAnimToggleSwitch::drawDisabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawDisabledBack(canvas, time, rect);
    drawDisabledStripFrame(canvas, time, rect, currentFrame(false));
}
