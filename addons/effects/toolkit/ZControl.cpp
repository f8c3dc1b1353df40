/*
 * Holds a control's normalised value and ties it to the stored parameter its tag selects. Keys and
 * the wheel become steps, which go through the storage or the converters, are clamped to 0..1 and
 * are handed to notifyValue without being stored here. m_value changes through setValue, which
 * marks the control dirty but does not notify, so a refresh from storage does not echo back. For
 * display a value goes from normalised to plain to text, and a function set on the control takes
 * precedence over the storage at each stage.
 */
#include "addons/effects/toolkit/ZControl.h"

#include "addons/effects/toolkit/ZEvent.h"
#include "addons/effects/toolkit/ZParameterStorage.h"

#include <algorithm>
#include <array>

namespace {

// Far enough that the clamped result is the end of the range.
constexpr SINT32 kStepsToEnd = 65535;

// Steps that a navigation key moves a control; 0 for keys that do not.
SINT32 stepsForKey(SINT32 keyCode) {
    switch (keyCode) {
    case kKeyEnd:
        return kStepsToEnd;
    case kKeyHome:
        return -kStepsToEnd;
    case kKeyPageDown:
        return -10;
    case kKeyPageUp:
        return 10;
    case kKeyLeft:
    case kKeyDown:
        return -1;
    case kKeyUp:
    case kKeyRight:
        return 1;
    default:
        return 0;
    }
}

} // namespace

ZControl::ZControl(ZGuiEditor* editor, const ZRect& rect, SINT32 tag) : ZPane(editor) {
    setRect(rect);
    setTag(tag);
}

ZControl::~ZControl() {
    // Legend and labelled control point at each other, so whichever dies first clears the other's
    // pointer; the survivor would otherwise call into a destroyed control.
    if (m_legend) m_legend->m_labelled = nullptr;
    if (m_labelled) m_labelled->m_legend = nullptr;
}

void ZControl::setDirty(bool dirty) {
    ZPane::setDirty(dirty);
    // Only a redraw request is passed on; clearing the flag leaves the legend's own pending redraw
    // alone.
    if (dirty && m_legend) m_legend->setDirty(true);
}

void ZControl::show() {
    ZPane::show();
    if (m_legend) m_legend->setDirty(true);
}

void ZControl::hide() {
    ZPane::hide();
    if (m_legend) m_legend->setDirty(true);
}

void ZControl::setLegend(ZControl* legend) {
    // The old legend lets go first; otherwise its destructor would later clear the link to the new
    // one. Passing null just detaches.
    if (m_legend) m_legend->m_labelled = nullptr;
    m_legend = legend;
    if (legend) legend->m_labelled = this;
}

bool ZControl::mouseWheel(ZEvent&, const ZPoint&, SINT32 delta, UINT32) {
    return stepAndNotify(delta);
}

bool ZControl::keyDown(ZEvent&, SINT32, SINT32, SINT32 keyCode, UINT32) {
    const SINT32 steps = stepsForKey(keyCode);
    // The caller also gets false for a navigation key that leaves the value where it was, such as
    // End at 1.0.
    if (steps == 0) {
        return false;
    }
    return stepAndNotify(steps);
}

bool ZControl::keyRepeat(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) {
    return keyDown(event, character, modifiers, keyCode, time);
}

bool ZControl::keyUp(ZEvent&, SINT32, SINT32, SINT32, UINT32) {
    return false;
}

void ZControl::setStorage(ZParameterStorageBase* storage) {
    m_storage = storage;
    // Null detaches the storage but keeps the range, default and value last copied from it.
    if (m_storage != nullptr) {
        updateFromStorage(-1);
    }
}

void ZControl::updateFromStorage(SINT32 index) {
    if (m_storage == nullptr) {
        return;
    }
    const SINT32 tag = getTag();
    // -1 refreshes the control whatever its tag; any other index must equal the tag.
    if (index != -1 && index != tag) {
        return;
    }
    if (!hasValidTag()) {
        return;
    }
    setStepWidth(m_storage->getStepWidth(tag));
    setDisplayMinimum(m_storage->getMinimum(tag));
    setDisplayMaximum(m_storage->getMaximum(tag));
    setDefaultValue(m_storage->getDefault(tag));
    setValue(m_storage->getValue(tag));
    // Needed even after setValue, which returns early on an equal value although the range or step
    // width may have changed.
    setDirty(true);
}

void ZControl::setValue(float value) {
    if (value == m_value) {
        return;
    }
    m_value = value;
    setDirty(true);
}

float ZControl::getValue() const {
    return m_value;
}

void ZControl::setValueForTag(SINT32 tag, float value) {
    if (tag == getTag()) {
        setValue(value);
    }
}

bool ZControl::handleResetToDefault(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                                    UINT32 time) {
    if (!isVisible() || !isActive()) {
        return false;
    }
    ZEventStateSt state(event);
    // The event takes on this control's global origin so that pointToLocal can convert the point
    // for resetToDefault. The conversion works on a copy, leaving the caller's point as it was.
    ZPoint origin;
    getGlobalOrigin(origin);
    event.setOrigin(origin);
    ZPoint local = point;
    event.pointToLocal(local);
    return resetToDefault(event, local, buttons, modifiers, time);
}

bool ZControl::resetToDefault(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) {
    // Announces the default without storing it in m_value.
    notifyValue(getTag(), getDefaultValue());
    return false;
}

void ZControl::setPlainValue(float plain) {
    setValue(toNormalised(plain));
}

float ZControl::getPlainValue() const {
    return toPlain(getValue());
}

void ZControl::setBoolValue(bool on) {
    setValue(on ? 1.0f : 0.0f);
}

bool ZControl::getBoolValue() const {
    // 0.5 counts as on and 0.49 as off. Because the comparison is negated, NaN also reads as on.
    return !(0.5f > getValue());
}

void ZControl::setStepIndex(SINT32 step) {
    setValue(normalizedFromStep(step, getStepWidth()));
}

SINT32 ZControl::getStepIndex() const {
    return stepFromNormalized(getValue(), getStepWidth());
}

void ZControl::setDefaultValue(float value) {
    m_defaultValue = value;
}

float ZControl::getDefaultValue() const {
    return m_defaultValue;
}

void ZControl::setStepWidth(float width) {
    m_stepWidth = width;
}

float ZControl::getStepWidth() const {
    // A width of 0 means unset. The step index conversions go through this getter, so they work
    // with the default instead of 0.
    return m_stepWidth == 0.0f ? kDefaultStepWidth : m_stepWidth;
}

void ZControl::setDisplayMinimum(float minimum) {
    m_displayMinimum = minimum;
}

float ZControl::getDisplayMinimum() const {
    return m_displayMinimum;
}

void ZControl::setDisplayMaximum(float maximum) {
    m_displayMaximum = maximum;
}

float ZControl::getDisplayMaximum() const {
    return m_displayMaximum;
}

void ZControl::setConverters(const ZValueCurve& converters) {
    // All three are replaced together; a null member makes the control fall back to its storage
    // for that stage.
    setFormatter(converters.formatter);
    setToPlainConverter(converters.toPlain);
    setToNormalisedConverter(converters.toNormalised);
}

void ZControl::setFormatter(ZFormatterFunc formatter) {
    m_formatter = formatter;
}

void ZControl::setToPlainConverter(ZToPlainFunc toPlain) {
    m_toPlain = toPlain;
}

void ZControl::setToNormalisedConverter(ZToNormalisedFunc toNormalised) {
    m_toNormalised = toNormalised;
}

void ZControl::setDoubleClickEnabled(bool enabled) {
    m_doubleClickEnabled = enabled;
}

bool ZControl::isDoubleClick(SINT32 buttons) const {
    return m_doubleClickEnabled && (buttons & kButtonDoubleClick) != 0;
}

void ZControl::setFineAdjustEnabled(bool enabled) {
    m_fineAdjustEnabled = enabled;
}

bool ZControl::isFineAdjust(SINT32 modifiers) const {
    return m_fineAdjustEnabled && (modifiers & kModifierShift) != 0;
}

void ZControl::formatValue(float value, char* text, SINT32 length) const {
    formatPlainValue(toPlain(value), text, length);
}

void ZControl::formatPlainValue(float plain, char* text, SINT32 length) const {
    // length leaves out the terminator, so text needs room for length + 1 characters.
    if (text == nullptr || length < 0) {
        return;
    }
    if (m_formatter != nullptr) {
        std::array<char, kValueTextSize> buffer{};
        m_formatter(plain, buffer.data());
        // This forced terminator stops the copy below even when length is larger than the buffer.
        buffer.back() = '\0';
        SINT32 i = 0;
        for (; i < length && buffer[static_cast<std::size_t>(i)] != '\0'; ++i) {
            text[i] = buffer[static_cast<std::size_t>(i)];
        }
        // With length 3, "12.5" is cut to "12." and the terminator goes to index 3.
        text[i] = '\0';
        text[length] = '\0';
        return;
    }
    // With neither a formatter nor a valid tag, text is left untouched.
    if (hasValidTag()) {
        m_storage->getParameterText(getTag(), plain, text, length);
    }
}

float ZControl::toPlain(float normalised) const {
    if (m_toPlain != nullptr) {
        return m_toPlain(normalised, m_displayMinimum, m_displayMaximum);
    }
    if (hasValidTag()) {
        return m_storage->toPlain(getTag(), normalised);
    }
    return normalised;
}

float ZControl::toNormalised(float plain) const {
    // Sources are tried in the same order as in toPlain. Set both converters or neither, or the
    // two directions may use different scales.
    if (m_toNormalised != nullptr) {
        return m_toNormalised(plain, m_displayMinimum, m_displayMaximum);
    }
    if (hasValidTag()) {
        return m_storage->toNormalised(getTag(), plain);
    }
    return plain;
}

float ZControl::stepValue(float value, SINT32 steps) const {
    if (hasValidTag()) {
        return m_storage->steppedValue(getTag(), value, steps);
    }
    // Without storage, one step is one plain unit. If the converters map 0..1 linearly to 0..20,
    // 0.5 is plain 10, one step up makes 11, and the result is 0.55.
    return toNormalised(static_cast<float>(steps) + toPlain(value));
}

ZParameterStorageBase* ZControl::getStorage() const {
    return m_storage;
}

bool ZControl::hasValidTag() const {
    const SINT32 tag = getTag();
    // Covers the storage pointer too, so callers may use m_storage after a true result without a
    // null check of their own.
    return m_storage != nullptr && tag >= 0 && tag < m_storage->parameterCount();
}

bool ZControl::stepAndNotify(SINT32 steps) {
    const float current = getValue();
    // A stepped result of 1.3 becomes 1.0. If the value was 1.0 already, nothing is sent.
    const float next = std::clamp(stepValue(current, steps), 0.0f, 1.0f);
    if (next == current) {
        return false;
    }
    notifyValue(getTag(), next);
    return true;
}

void ZControl::followDrag(ZEvent& event, bool cursorShown, const ZPoint& pressPoint, const ZPoint& point,
                          ZPoint& lastPoint) {
    if (cursorShown) {
        lastPoint = point;
        return;
    }
    // While the cursor is hidden it is put back at the press point after each move, so a drag is
    // not stopped by the screen edge. lastPoint is then read back from the event, ready for
    // measuring the next move.
    event.setMousePosition(pressPoint);
    event.getMousePosition(lastPoint);
}

void ZControl::endDrag(ZEvent& event, bool& cursorShown, const ZPoint& pressPoint) {
    // A second call does nothing, as cursorShown is already true. The position is set before the
    // cursor is shown, so it reappears where the drag began.
    if (cursorShown) return;
    event.setMousePosition(pressPoint);
    event.showCursor();
    cursorShown = true;
}
