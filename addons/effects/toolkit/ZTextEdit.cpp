/*
 * Shows a value as text and lets the user change it by a vertical drag or by typing in place. The
 * edit flags choose which of these gestures work, and the in-place editing itself is delegated to
 * an object obtained from the editor's wrapper. While that object is editing, mouse events and
 * drawing go to it; otherwise mouse events drive the drag and each draw formats the text afresh
 * from the value. Typed text passes through the analyzer and is normalised before it is announced
 * with notifyValue, as dragged values are. The two subclasses differ only in how they draw the
 * text.
 */
#include "addons/effects/toolkit/ZTextEdit.h"

#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZEditorWrapper.h"
#include "addons/effects/toolkit/ZEvent.h"
#include "addons/effects/toolkit/ZGuiEditor.h"
#include "addons/effects/toolkit/ZTextAnalyzer.h"
#include "addons/effects/toolkit/ZTextEditImp.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies at most `length` characters and terminates at position `length`.
void copyText(char* out, const char* in, SINT32 length) {
    // The terminator is written at out[length], so the destination needs length + 1 bytes;
    // 256-byte buffers are therefore passed with 255.
    if (!out || length < 0) {
        return;
    }
    std::strncpy(out, in ? in : "", static_cast<std::size_t>(length));
    out[length] = 0;
}

} // namespace

ZTextEdit::ZTextEdit(ZGuiEditor* editor, const ZRect& rect, SINT32 tag) : ZControl(editor, rect, tag) {
    // Without an editor or a wrapper m_imp stays null, so isEditing() answers false and the
    // methods that use m_imp outside an edit test it first.
    if (editor) {
        if (ZEditorWrapper* wrapper = editor->getWrapper()) {
            m_imp.reset(wrapper->createTextEditImp());
        }
    }
    if (m_imp) {
        m_imp->attach(this);
    }
}

ZTextEdit::~ZTextEdit() = default;

ZTextEdit* ZTextEdit::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, SINT32 editFlags) {
    auto* control = new ZTextEdit(editor, rect, tag);
    control->setEditFlags(editFlags);
    return control;
}

bool ZTextEdit::isEditing() const {
    return m_imp && m_imp->isEditing();
}

void ZTextEdit::setEditFlags(SINT32 flags) {
    m_editFlags = flags;
}
SINT32 ZTextEdit::getEditFlags() const {
    return m_editFlags;
}
// The text set here lasts until the next draw outside an edit, which rebuilds m_text through
// updateText.
void ZTextEdit::setText(const char* text) {
    copyText(m_text, text, 255);
}
void ZTextEdit::getText(char* text, SINT32 length) const {
    copyText(text, m_text, length);
}
void ZTextEdit::updateText() {
    formatValue(getValue(), m_text, 255);
}
// The control takes ownership and drops the analyzer it held; with null, a temporary
// ZTextAnalyzerReal does the checking and converting.
void ZTextEdit::setAnalyzer(ZTextAnalyzer* analyzer) {
    m_analyzer.reset(analyzer);
}
void ZTextEdit::setTextCallback(ZTextCallback callback) {
    m_textCallback = callback;
}
void ZTextEdit::setSpeedFactor(float factor) {
    m_speedFactor = factor;
}

float ZTextEdit::fineStepScale() {
    return fineStepScaleForRange(getDisplayMaximum() - getDisplayMinimum());
}

// The result is computed from m_startValue and all pixels gathered since, not from the current
// value, so movements too small for a step are not lost to truncation. If the two scale factors
// multiply to 0.25, three pixels give 0 steps and the fourth gives 1.
float ZTextEdit::valueFromDrag(const ZPoint& point) {
    if (point.y == m_lastPoint.y) {
        return getValue();
    }
    m_accumulatedPixels += m_lastPoint.y - point.y; // upwards increases
    const float f = m_fineActive ? m_fineFactor : 1.0f;
    const auto steps = static_cast<SINT32>(static_cast<float>(m_accumulatedPixels) * fineStepScale() * f);
    const float result = std::clamp(stepValue(m_startValue, steps), 0.0f, 1.0f);
    // At either end the drag starts over from the limit. Otherwise the overshoot would stay in the
    // pixel count, and the user would have to drag back through it before the value moved again.
    if ((result == 0.0f && m_accumulatedPixels < 0) || (result == 1.0f && m_accumulatedPixels >= 1)) {
        m_startValue = result;
        m_accumulatedPixels = 0;
    }
    return result;
}

bool ZTextEdit::isValidText(char* text) {
    if (m_analyzer) {
        return m_analyzer->isValid(text);
    }
    ZTextAnalyzerReal analyzer;
    return analyzer.isValid(text);
}

float ZTextEdit::textToValue(const char* text) {
    if (m_analyzer) {
        return m_analyzer->toValue(text);
    }
    ZTextAnalyzerReal analyzer;
    return analyzer.toValue(text);
}

void ZTextEdit::valueToText(float value, char* text, SINT32 length) {
    plainValueToText(toPlain(value), text, length);
}

void ZTextEdit::plainValueToText(float plain, char* text, SINT32 length) {
    // The callback receives no length, so it writes into a full 256-byte buffer of its own, and
    // only then is the result cut to the caller's length.
    if (m_textCallback) {
        char buffer[256] = {};
        m_textCallback(plain, buffer);
        buffer[255] = 0;
        copyText(text, buffer, length);
        return;
    }
    formatPlainValue(plain, text, length);
}

void ZTextEdit::draw(ZCanvas& canvas, UINT32 time) {
    // During an edit the text belongs to m_imp, so m_text is not refreshed and the normal drawing
    // is skipped. isEditing() is true only with a non-null m_imp, which makes the calls below
    // valid.
    if (isEditing()) {
        if (isVisible()) {
            if (isEnabled()) {
                m_imp->drawEnabled(canvas, time);
            } else {
                m_imp->drawDisabled(canvas, time);
            }
        }
        return;
    }
    updateText();
    ZControl::draw(canvas, time);
}

bool ZTextEdit::isActive() const {
    // With no edit flags set the control is display-only and reports itself inactive, whatever the
    // base class says.
    return m_editFlags != 0 && ZControl::isActive();
}

bool ZTextEdit::mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) {
    if (isEditing()) {
        return m_imp->editMouseDown(event, point, buttons, modifiers, time);
    }
    if (!(m_editFlags & kEditDrag)) {
        return false;
    }
    if ((m_editFlags & kEditInPlace) && (buttons & kButtonDoubleClick)) {
        return false; // the in-place editor's press
    }
    // The whole drag state must be set before mouseMoved runs below. As m_lastPoint equals the
    // point there, the press itself leaves the value unchanged unless the pointer has moved.
    m_fineActive = isFineAdjust(modifiers);
    m_startValue = getValue();
    m_lastPoint = point;
    m_pressPoint = point;
    m_accumulatedPixels = 0;
    event.hideCursor();
    m_cursorShown = false;
    return mouseMoved(event, point, buttons, modifiers, time);
}

bool ZTextEdit::mouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                           UINT32 time) {
    if (isEditing()) {
        return m_imp->editMouseMoved(event, point, buttons, modifiers, time);
    }
    // A move without the left button means that the release was missed; mouseUp ends the drag and
    // brings the cursor back.
    if (!(buttons & kButtonLeft)) {
        return mouseUp(event, point, buttons, modifiers, time);
    }
    const bool fine = isFineAdjust(modifiers);
    // Switching fine adjustment in mid-drag restarts from the current value. Applying the new
    // factor to pixels already travelled would make the value jump.
    if (fine != m_fineActive) {
        m_fineActive = fine;
        m_startValue = getValue();
        m_accumulatedPixels = 0;
    }
    const float value = valueFromDrag(point);
    if (value != getValue()) {
        notifyValue(getTag(), value);
    }
    // With the cursor hidden the pointer is put back at the press point after each move, so the
    // screen edge cannot stop the drag. The position is read back because the next difference is
    // measured from where the pointer really is.
    if (!m_cursorShown) {
        event.setMousePosition(m_pressPoint);
        event.getMousePosition(m_lastPoint);
    } else {
        m_lastPoint = point;
    }
    return true;
}

bool ZTextEdit::mouseUp(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) {
    if (isEditing()) {
        return m_imp->editMouseUp(event, point, buttons, modifiers, time);
    }
    if (!m_cursorShown) {
        event.setMousePosition(m_pressPoint);
        event.showCursor();
        m_cursorShown = true;
    }
    return false;
}

bool ZTextEdit::keyDown(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) {
    // With in-place editing enabled, keys go to m_imp alone: its refusal, or a null m_imp, answers
    // false without trying the base class. keyRepeat and keyUp follow the same rule.
    if (m_editFlags & kEditInPlace) {
        return m_imp && m_imp->editKeyDown(event, character, modifiers, keyCode, time);
    }
    return ZControl::keyDown(event, character, modifiers, keyCode, time);
}

bool ZTextEdit::keyRepeat(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) {
    if (m_editFlags & kEditInPlace) {
        return m_imp && m_imp->editKeyRepeat(event, character, modifiers, keyCode, time);
    }
    return ZControl::keyRepeat(event, character, modifiers, keyCode, time);
}

bool ZTextEdit::keyUp(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) {
    if (m_editFlags & kEditInPlace) {
        return m_imp && m_imp->editKeyUp(event, character, modifiers, keyCode, time);
    }
    return ZControl::keyUp(event, character, modifiers, keyCode, time);
}

bool ZTextEdit::popupPress(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                           UINT32 time) {
    // Only a double click opens the editor; mouseDown declines that same press so that no drag
    // starts.
    if (!m_imp || !(m_editFlags & kEditInPlace) || !(buttons & kButtonDoubleClick)) {
        return false;
    }
    char text[256] = {};
    // The edit field is filled with the current value before the edit begins, so the user starts
    // from the text for that value.
    valueToText(getValue(), text, 255);
    m_imp->setEditText(text);
    const bool editing = m_imp->beginEdit(event, point, buttons, modifiers, time);
    setDirty(true);
    return editing;
}

bool ZTextEdit::popupEnd(bool accept) {
    if (!m_imp || !(m_editFlags & kEditInPlace)) {
        return false;
    }
    // The edit is closed first and its text fetched afterwards, so the text must still be readable
    // from m_imp after endEdit.
    const bool result = m_imp->endEdit(accept);
    if (accept) {
        char text[256] = {};
        m_imp->getEditText(text, 255);
        text[255] = 0;
        // Text the analyser refuses is dropped without a word.
        if (isValidText(text)) {
            // isValidText may have rewritten the buffer, so the conversion has to follow it. The
            // typed number is a plain value; it is normalised and then clamped, so an entry beyond
            // the display range lands on the nearest limit.
            const float value = toNormalised(textToValue(text));
            notifyValue(getTag(), std::clamp(value, 0.0f, 1.0f));
        }
    }
    // Done on cancel as well as on accept, since the edit display has to be replaced either way.
    if (ZGuiEditor* editor = getEditor()) {
        editor->setDirty(true);
    }
    return result;
}

void ZTextEdit::idle(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) {
    // Runs whether or not an edit is open, before the base class gets its turn.
    if (m_imp) {
        m_imp->editIdle(event, point, buttons, modifiers, time);
    }
    ZControl::idle(event, point, buttons, modifiers, time);
}

// ---- ZDrawTextEdit ----

ZDrawTextEdit::ZDrawTextEdit(ZGuiEditor* editor, const ZRect& rect, SINT32 tag)
    : ZTextEdit(editor, rect, tag) {}

ZDrawTextEdit::~ZDrawTextEdit() = default;

ZDrawTextEdit* ZDrawTextEdit::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag,
                                     const ZColour& textColour, SINT32 alignment, SINT32 font1, SINT32 font2,
                                     SINT32 editFlags) {
    auto* control = new ZDrawTextEdit(editor, rect, tag);
    control->setTextStyle(textColour, alignment, font1, font2);
    control->setEditFlags(editFlags);
    return control;
}

void ZDrawTextEdit::drawEnabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawBack(canvas, time, rect);
    drawStyledText(canvas, time, rect, text());
}

void ZDrawTextEdit::drawDisabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawDisabledBack(canvas, time, rect);
    drawDisabledStyledText(canvas, time, rect, text());
}

// ---- ZFontTextEdit ----

ZFontTextEdit::ZFontTextEdit(ZGuiEditor* editor, const ZRect& rect, SINT32 tag)
    : ZTextEdit(editor, rect, tag) {}

ZFontTextEdit::~ZFontTextEdit() = default;

ZFontTextEdit* ZFontTextEdit::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* font,
                                     const char* charSet, SINT32 glyphWidth, SINT32 glyphHeight,
                                     SINT32 alignment, const ZPoint& source, SINT32 editFlags) {
    auto* control = new ZFontTextEdit(editor, rect, tag);
    control->setBitmapFont(font, charSet, glyphWidth, glyphHeight, alignment, source);
    control->setEditFlags(editFlags);
    return control;
}

void ZFontTextEdit::setTextRect(const ZRect& relative) {
    m_textRect = relative;
}

void ZFontTextEdit::getTextRect(ZRect& out) const {
    // A zero rectangle means none was set, and the text uses the whole drawing area. Otherwise the
    // stored rectangle is relative to the control: {4, 2, 60, 14} in a control at (100, 50)
    // becomes {104, 52, 160, 64}.
    if (m_textRect.isZero()) {
        getDrawRect(out);
        return;
    }
    ZPoint topLeft;
    getPosition(topLeft);
    out = ZRect{m_textRect.left + topLeft.x, m_textRect.top + topLeft.y, m_textRect.right + topLeft.x,
                m_textRect.bottom + topLeft.y};
}

void ZFontTextEdit::drawEnabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    // The background fills the full drawing area, while the glyphs are laid out in the text
    // rectangle, which may be smaller; the text comes second so that it is not covered.
    drawBack(canvas, time, rect);
    ZRect textRect;
    getTextRect(textRect);
    drawBitmapFontText(canvas, time, textRect, text());
}

void ZFontTextEdit::drawDisabled(ZCanvas& canvas, UINT32 time) {
    ZRect rect;
    getDrawRect(rect);
    drawDisabledBack(canvas, time, rect);
    ZRect textRect;
    getTextRect(textRect);
    drawDisabledBitmapFontText(canvas, time, textRect, text());
}
