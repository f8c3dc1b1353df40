#pragma once
// The base of everything on a panel: a rectangle in its parent's space, a tag,
// four inherited states (visible, dirty, enabled, active) and the event and
// drawing protocol. The entry operations (handle...) take panel coordinates and
// call the local handlers with points in the pane's own space; subclasses
// override the local handlers, the looks and hitPart, never the entries.
#include "addons/effects/toolkit/ZGeometry.h"

class ZCanvas;
class ZEvent;
class ZGuiEditor;
class ZView;

class ZPane {
public:
    explicit ZPane(ZGuiEditor* editor);
    virtual ~ZPane();

    ZPane(const ZPane&) = delete;
    ZPane& operator=(const ZPane&) = delete;

    virtual void reservedHook();
    virtual ZGuiEditor* getEditor() const;
    virtual void setParentView(ZView* view);
    virtual ZView* getParentView() const;
    virtual void setRect(const ZRect& rect);
    virtual void getRect(ZRect& out) const;
    virtual void moveTo(const ZPoint& point);
    virtual void getPosition(ZPoint& out) const;
    // Sum of the ancestors' content origins: adding it maps the pane's space to the panel.
    virtual void getGlobalOrigin(ZPoint& out) const;
    virtual void setTag(SINT32 tag);
    virtual SINT32 getTag() const;

    virtual void drawIfNeeded(ZCanvas& canvas, UINT32 time, const ZRect& update);
    virtual void draw(ZCanvas& canvas, UINT32 time);

    // Entries; points in panel coordinates.
    virtual bool handleMouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                                 UINT32 time);
    virtual bool handleMouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                                  UINT32 time);
    virtual bool handleMouseUp(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                               UINT32 time);
    virtual bool handleMouseWheel(ZEvent& event, const ZPoint& point, SINT32 delta, UINT32 time);
    virtual bool handleKeyDown(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode,
                               UINT32 time);
    virtual bool handleKeyRepeat(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode,
                                 UINT32 time);
    virtual bool handleKeyUp(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time);
    virtual bool handlePopupPress(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                                  UINT32 time);
    virtual bool handlePopupEnd(bool accept);
    virtual void handleMouseEnter(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                                  UINT32 time);
    virtual void handleMouseExit(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                                 UINT32 time);
    // Passed through the editor to its host unchanged.
    virtual void hostRequest(SINT32 code, void* data);
    virtual void handleIdle(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                            UINT32 time);

    // The update rect is in panel coordinates; all zero never asks for drawing.
    virtual bool needsDrawing(ZCanvas& canvas, UINT32 time, const ZRect& update);
    virtual ZPane* findPane(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                            UINT32 time);

    virtual void show();
    virtual void hide();
    // Tag -1 matches every pane.
    virtual void showForTag(SINT32 tag);
    virtual void hideForTag(SINT32 tag);
    virtual bool isVisible() const;
    virtual void setDirty(bool dirty);
    virtual void setDirtyForTag(SINT32 tag, bool dirty);
    virtual bool isDirty() const;
    virtual void setEnabled(bool enabled);
    virtual void setEnabledForTag(SINT32 tag, bool enabled);
    virtual bool isEnabled() const;
    // Relative to the pane's top-left; all zero means the whole rectangle.
    virtual void setDrawRect(const ZRect& relative);
    // In the parent's space.
    virtual void getDrawRect(ZRect& out) const;
    virtual void setActive(bool active);
    virtual void setActiveForTag(SINT32 tag, bool active);
    virtual bool isActive() const;
    virtual void setActiveRect(const ZRect& relative);
    virtual void getActiveRect(ZRect& out) const;

    // Looks.
    virtual void drawEnabled(ZCanvas& canvas, UINT32 time);
    virtual void drawDisabled(ZCanvas& canvas, UINT32 time);

    // Local handlers; points in the pane's own (parent's) space.
    virtual bool mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time);
    virtual bool mouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                            UINT32 time);
    virtual bool mouseUp(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time);
    virtual bool mouseWheel(ZEvent& event, const ZPoint& point, SINT32 delta, UINT32 time);
    virtual bool keyDown(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time);
    virtual bool keyRepeat(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time);
    virtual bool keyUp(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time);
    virtual bool popupPress(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                            UINT32 time);
    virtual bool popupEnd(bool accept);
    virtual void mouseEnter(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                            UINT32 time);
    virtual void mouseExit(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time);
    virtual void idle(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time);
    // The update rect is in the canvas's current space.
    virtual bool overlapsRect(ZCanvas& canvas, UINT32 time, const ZRect& update);
    // A part code; 0 is a miss.
    virtual SINT32 hitPart(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time);

private:
    ZGuiEditor* m_editor;
    ZView* m_parent = nullptr;
    ZRect m_rect;
    SINT32 m_tag = -2;
    bool m_visible = true;
    bool m_dirty = true;
    bool m_enabled = true;
    ZRect m_drawRect;
    bool m_active = true;
    ZRect m_activeRect;
    UINT32 m_lastPressTime = 0;
    bool m_doubleClick = false;
};
