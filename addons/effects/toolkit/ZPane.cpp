/*
 * Base behaviour of a rectangle on an editor panel: drawing, input dispatch, tags and state flags.
 * Most handle methods set the event's origin, convert the point and call the overridable handler
 * of the matching name, whose default does nothing; several check visibility and activity first.
 * Drawing runs from drawIfNeeded through draw to drawEnabled or drawDisabled. Rectangles are in
 * the parent's content space. Visible, enabled, active and dirty are asked up the parent chain, so
 * changing a parent affects its descendants without touching their own flags.
 */
#include "addons/effects/toolkit/ZPane.h"

#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZEvent.h"
#include "addons/effects/toolkit/ZGuiEditor.h"
#include "addons/effects/toolkit/ZView.h"

namespace {

// A relative rectangle of a pane, in the parent's space; all zero means the whole rectangle.
ZRect placeRelative(const ZRect& relative, const ZRect& rect) {
    if (relative.isZero()) {
        return rect;
    }
    // Adds the top-left corner and clips nothing: (2, 2, 10, 10) in a pane at (100, 50, 200, 80)
    // becomes (102, 52, 110, 60).
    return ZRect{relative.left + rect.left, relative.top + rect.top, relative.right + rect.left,
                 relative.bottom + rect.top};
}

// Runs a local handler with the event's origin at the pane's global origin and
// the point in the pane's space; the origin is back as it was afterwards.
template <typename Handler>
auto convertedCall(const ZPane& pane, ZEvent& event, const ZPoint& point, Handler&& handler) {
    // The state has to be saved before setOrigin, and pointToLocal has to follow it, since the
    // conversion uses the event's current origin. The restore happens when this goes out of scope,
    // after the handler has returned.
    ZEventStateSt state(event);
    ZPoint origin;
    pane.getGlobalOrigin(origin);
    event.setOrigin(origin);
    ZPoint local = point;
    event.pointToLocal(local);
    return handler(local);
}

} // namespace

ZPane::ZPane(ZGuiEditor* editor) : m_editor(editor) {}

ZPane::~ZPane() {
    // Cleared first, so getEditor answers null while the parent drops this pane.
    m_editor = nullptr;
    if (m_parent != nullptr) {
        m_parent->removeChild(this);
        m_parent = nullptr;
    }
}

void ZPane::reservedHook() {}

ZGuiEditor* ZPane::getEditor() const {
    return m_editor;
}

void ZPane::setParentView(ZView* view) {
    m_parent = view;
}

ZView* ZPane::getParentView() const {
    return m_parent;
}

void ZPane::setRect(const ZRect& rect) {
    if (rect == m_rect) {
        return;
    }
    m_rect = rect;
    setDirty(true);
}

void ZPane::getRect(ZRect& out) const {
    out = m_rect;
}

void ZPane::moveTo(const ZPoint& point) {
    setRect(ZRect{point.x, point.y, point.x + m_rect.width(), point.y + m_rect.height()});
}

void ZPane::getPosition(ZPoint& out) const {
    out = m_rect.topLeft();
}

// The origin is the point m_rect is measured from, not the pane's own corner. It adds up along the
// parents: a parent origin of (10, 10) and a content origin of (100, 50) give (110, 60), and a
// pane whose left is 5 then starts at 115. Without a parent it is (0, 0).
void ZPane::getGlobalOrigin(ZPoint& out) const {
    out = ZPoint{};
    if (m_parent == nullptr) {
        return;
    }
    ZPoint parentOrigin;
    m_parent->getGlobalOrigin(parentOrigin);
    ZPoint content;
    m_parent->getContentOrigin(content);
    out = ZPoint{parentOrigin.x + content.x, parentOrigin.y + content.y};
}

void ZPane::setTag(SINT32 tag) {
    m_tag = tag;
}

SINT32 ZPane::getTag() const {
    return m_tag;
}

void ZPane::drawIfNeeded(ZCanvas& canvas, UINT32 time, const ZRect& update) {
    if (!isVisible()) {
        return;
    }
    // A clean pane still draws when the area to be updated touches it.
    if (isDirty() || needsDrawing(canvas, time, update)) {
        draw(canvas, time);
    }
}

void ZPane::draw(ZCanvas& canvas, UINT32 time) {
    if (isVisible()) {
        ZCanvasStateSt state(canvas);
        ZRect clip;
        getDrawRect(clip);
        canvas.setClipRect(clip);
        if (isEnabled()) {
            drawEnabled(canvas, time);
        } else {
            drawDisabled(canvas, time);
        }
    }
    // Also cleared for an invisible pane, which has drawn nothing; show marks it dirty again.
    setDirty(false);
}

bool ZPane::handleMouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                            UINT32 time) {
    if (!isVisible() || !isActive()) {
        return false;
    }
    // Unsigned 32-bit on purpose: the millisecond clock wraps.
    const UINT32 limit = m_lastPressTime + static_cast<UINT32>(event.getDoubleClickTime());
    // With a double-click time of 500, a press at 1000 followed by one at 1400 is a double click
    // (1500 >= 1400), and one at 1600 is not.
    m_doubleClick = limit >= time;
    m_lastPressTime = time;
    // The pane's own timing decides: a double-click bit passed in by the caller is cleared when
    // the timing says otherwise.
    const SINT32 adjusted = m_doubleClick ? (buttons | kButtonDoubleClick) : (buttons & ~kButtonDoubleClick);
    // The popup gets the first chance, and the unconverted point, as handlePopupPress converts it
    // itself. mouseDown runs only if the popup declines.
    if (handlePopupPress(event, point, adjusted, modifiers, time)) {
        return true;
    }
    return convertedCall(*this, event, point, [&](const ZPoint& local) {
        return mouseDown(event, local, adjusted, modifiers, time);
    });
}

bool ZPane::handleMouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                             UINT32 time) {
    if (!isVisible() || !isActive()) {
        // A pane hidden or deactivated during a drag gets a mouse up in place of the move, so it
        // can end the drag. handleMouseUp has no such check, or this call would be lost.
        return handleMouseUp(event, point, buttons, modifiers, time);
    }
    return convertedCall(*this, event, point, [&](const ZPoint& local) {
        return mouseMoved(event, local, buttons, modifiers, time);
    });
}

bool ZPane::handleMouseUp(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) {
    return convertedCall(*this, event, point, [&](const ZPoint& local) {
        return mouseUp(event, local, buttons, modifiers, time);
    });
}

bool ZPane::handleMouseWheel(ZEvent& event, const ZPoint& point, SINT32 delta, UINT32 time) {
    return convertedCall(*this, event, point,
                         [&](const ZPoint& local) { return mouseWheel(event, local, delta, time); });
}

bool ZPane::handleKeyDown(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) {
    // Keys have no point to convert, so the origin is set here directly; the saved state puts the
    // old one back on return.
    ZEventStateSt state(event);
    ZPoint origin;
    getGlobalOrigin(origin);
    event.setOrigin(origin);
    return keyDown(event, character, modifiers, keyCode, time);
}

bool ZPane::handleKeyRepeat(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) {
    ZEventStateSt state(event);
    ZPoint origin;
    getGlobalOrigin(origin);
    event.setOrigin(origin);
    return keyRepeat(event, character, modifiers, keyCode, time);
}

bool ZPane::handleKeyUp(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) {
    ZEventStateSt state(event);
    ZPoint origin;
    getGlobalOrigin(origin);
    event.setOrigin(origin);
    return keyUp(event, character, modifiers, keyCode, time);
}

bool ZPane::handlePopupPress(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                             UINT32 time) {
    if (!isVisible() || !isActive()) {
        return false;
    }
    const bool accepted = convertedCall(*this, event, point, [&](const ZPoint& local) {
        return popupPress(event, local, buttons, modifiers, time);
    });
    // The editor learns of the popup after popupPress has accepted; handlePopupEnd clears it again
    // whatever popupEnd answers.
    if (accepted && m_editor != nullptr) {
        m_editor->setPopupPane(this);
    }
    return accepted;
}

bool ZPane::handlePopupEnd(bool accept) {
    const bool result = popupEnd(accept);
    if (m_editor != nullptr) {
        m_editor->setPopupPane(nullptr);
    }
    return result;
}

void ZPane::handleMouseEnter(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                             UINT32 time) {
    if (!isVisible() || !isActive()) {
        return;
    }
    convertedCall(*this, event, point,
                  [&](const ZPoint& local) { mouseEnter(event, local, buttons, modifiers, time); });
}

void ZPane::handleMouseExit(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                            UINT32 time) {
    if (!isVisible() || !isActive()) {
        return;
    }
    convertedCall(*this, event, point,
                  [&](const ZPoint& local) { mouseExit(event, local, buttons, modifiers, time); });
}

void ZPane::hostRequest(SINT32 code, void* data) {
    if (m_editor != nullptr) {
        m_editor->hostRequest(code, data);
    }
}

void ZPane::handleIdle(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) {
    // There is no visibility check, so idle also runs for hidden and inactive panes.
    convertedCall(*this, event, point,
                  [&](const ZPoint& local) { idle(event, local, buttons, modifiers, time); });
}

bool ZPane::needsDrawing(ZCanvas& canvas, UINT32 time, const ZRect& update) {
    // An all-zero update means no area to repaint, which leaves the dirty flag as the reason to
    // draw.
    if (!isVisible() || update.isZero()) {
        return false;
    }
    ZCanvasStateSt state(canvas);
    ZRect local = update;
    canvas.rectToLocal(local);
    return overlapsRect(canvas, time, local);
}

ZPane* ZPane::findPane(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) {
    if (!isVisible() || !isActive()) {
        return nullptr;
    }
    const SINT32 part = convertedCall(*this, event, point, [&](const ZPoint& local) {
        return hitPart(event, local, buttons, modifiers, time);
    });
    // An override of hitPart can return other nonzero part numbers; they all count as a hit.
    return part != 0 ? this : nullptr;
}

void ZPane::show() {
    if (!m_visible) {
        m_visible = true;
        setDirty(true);
    }
}

void ZPane::hide() {
    // The last image stays on the host's surface until something redraws the area.
    if (m_visible) {
        m_visible = false;
        setDirty(false);
    }
}

void ZPane::showForTag(SINT32 tag) {
    // -1 addresses panes whatever their tag, here and in the other ForTag methods.
    if (tag == m_tag || tag == -1) {
        show();
    }
}

void ZPane::hideForTag(SINT32 tag) {
    if (tag == m_tag || tag == -1) {
        hide();
    }
}

bool ZPane::isVisible() const {
    return m_visible && (m_parent == nullptr || m_parent->isVisible());
}

void ZPane::setDirty(bool dirty) {
    m_dirty = dirty;
}

void ZPane::setDirtyForTag(SINT32 tag, bool dirty) {
    if (tag == m_tag || tag == -1) {
        setDirty(dirty);
    }
}

bool ZPane::isDirty() const {
    // A dirty parent counts for its children, so they are redrawn with it even when their own
    // flags are clear.
    return m_dirty || (m_parent != nullptr && m_parent->isDirty());
}

void ZPane::setEnabled(bool enabled) {
    if (enabled != m_enabled) {
        m_enabled = enabled;
        // draw chooses between drawEnabled and drawDisabled by this state, so the image changes
        // with it. setActive marks nothing, as activity affects input here and not the image.
        setDirty(true);
    }
}

void ZPane::setEnabledForTag(SINT32 tag, bool enabled) {
    if (tag == m_tag || tag == -1) {
        setEnabled(enabled);
    }
}

bool ZPane::isEnabled() const {
    return m_enabled && (m_parent == nullptr || m_parent->isEnabled());
}

void ZPane::setDrawRect(const ZRect& relative) {
    // Stored relative and placed when asked for, so it follows the pane when it moves.
    m_drawRect = relative;
}

void ZPane::getDrawRect(ZRect& out) const {
    out = placeRelative(m_drawRect, m_rect);
}

void ZPane::setActive(bool active) {
    m_active = active;
}

void ZPane::setActiveForTag(SINT32 tag, bool active) {
    if (tag == m_tag || tag == -1) {
        setActive(active);
    }
}

bool ZPane::isActive() const {
    return m_active && (m_parent == nullptr || m_parent->isActive());
}

void ZPane::setActiveRect(const ZRect& relative) {
    m_activeRect = relative;
}

void ZPane::getActiveRect(ZRect& out) const {
    out = placeRelative(m_activeRect, m_rect);
}

void ZPane::drawEnabled(ZCanvas&, UINT32) {}

void ZPane::drawDisabled(ZCanvas&, UINT32) {}

// False means not handled; the handle methods pass this answer back to their caller.
bool ZPane::mouseDown(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) {
    return false;
}

bool ZPane::mouseMoved(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) {
    return false;
}

bool ZPane::mouseUp(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) {
    return false;
}

bool ZPane::mouseWheel(ZEvent&, const ZPoint&, SINT32, UINT32) {
    return false;
}

bool ZPane::keyDown(ZEvent&, SINT32, SINT32, SINT32, UINT32) {
    return false;
}

bool ZPane::keyRepeat(ZEvent&, SINT32, SINT32, SINT32, UINT32) {
    return false;
}

bool ZPane::keyUp(ZEvent&, SINT32, SINT32, SINT32, UINT32) {
    return false;
}

bool ZPane::popupPress(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) {
    return false;
}

bool ZPane::popupEnd(bool) {
    return false;
}

void ZPane::mouseEnter(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) {}

void ZPane::mouseExit(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) {}

void ZPane::idle(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32) {}

bool ZPane::overlapsRect(ZCanvas&, UINT32, const ZRect& update) {
    ZRect d;
    getDrawRect(d);
    // The comparisons are strict, so rectangles that merely touch do not overlap: a pane ending at
    // 10 is not redrawn for an update starting at 10.
    return d.left < update.right && d.top < update.bottom && d.right > update.left && d.bottom > update.top;
}

SINT32 ZPane::hitPart(ZEvent&, const ZPoint& point, SINT32, SINT32, UINT32) {
    ZRect hit;
    getActiveRect(hit);
    // findPane has already converted the point, so it is in the same space as the active
    // rectangle, which can differ from the area drawn.
    return hit.contains(point) ? 1 : 0;
}
