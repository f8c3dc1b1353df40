#pragma once
// A platform's in-place text editor for a value field. While it edits it owns
// the field's drawing and input; a back-end that cannot edit answers false to
// beginEdit and isEditing, which leaves the field drag-only.
#include "addons/effects/toolkit/ZGeometry.h"

class ZCanvas;
class ZEvent;
class ZTextEdit;

class ZTextEditImp {
public:
    ZTextEditImp() = default;
    virtual ~ZTextEditImp();

    ZTextEditImp(const ZTextEditImp&) = delete;
    ZTextEditImp& operator=(const ZTextEditImp&) = delete;

    virtual void attach(ZTextEdit* control);
    virtual void setEditText(const char* text) = 0;
    // text holds length + 1 bytes.
    virtual void getEditText(char* text, SINT32 length) = 0;
    virtual bool beginEdit(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                           UINT32 time) = 0;
    virtual bool endEdit(bool accept) = 0;
    virtual bool isEditing() const = 0;
    virtual void drawEnabled(ZCanvas& canvas, UINT32 time) = 0;
    virtual void drawDisabled(ZCanvas& canvas, UINT32 time) = 0;
    virtual bool editMouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                               UINT32 time) = 0;
    virtual bool editMouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                                UINT32 time) = 0;
    virtual bool editMouseUp(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                             UINT32 time) = 0;
    virtual bool editKeyDown(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode,
                             UINT32 time) = 0;
    virtual bool editKeyRepeat(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode,
                               UINT32 time) = 0;
    virtual bool editKeyUp(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode,
                           UINT32 time) = 0;
    virtual void editIdle(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                          UINT32 time) = 0;

    ZTextEdit* getControl() const { return m_control; }

private:
    ZTextEdit* m_control = nullptr;
};
