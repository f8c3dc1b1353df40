/*
 * Declares a back-end that overrides the text-edit interface and adds no fields, so nothing passed
 * to one call can influence a later one.
 */
#pragma once
// The Qt text-edit back-end: value fields are not edited in place on this
// platform, so every operation declines and the fields stay drag-only.
#include "addons/effects/toolkit/ZTextEditImp.h"

class ZVornTextEditImp : public ZTextEditImp {
public:
    ZVornTextEditImp();
    ~ZVornTextEditImp() override;

    // The text is not kept, so a later getEditText does not give it back.
    void setEditText(const char* text) override;
    void getEditText(char* text, SINT32 length) override;
    // False tells the caller that no edit has started; the event and the point are not looked at.
    bool beginEdit(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                   UINT32 time) override;
    // Answers false for accept and cancel alike.
    bool endEdit(bool accept) override;
    bool isEditing() const override;
    void drawEnabled(ZCanvas& canvas, UINT32 time) override;
    void drawDisabled(ZCanvas& canvas, UINT32 time) override;
    bool editMouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                       UINT32 time) override;
    bool editMouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                        UINT32 time) override;
    bool editMouseUp(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                     UINT32 time) override;
    // The key handlers decline too, so a key press is never reported as consumed here.
    bool editKeyDown(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) override;
    bool editKeyRepeat(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode,
                       UINT32 time) override;
    bool editKeyUp(ZEvent& event, SINT32 character, SINT32 modifiers, SINT32 keyCode, UINT32 time) override;
    void editIdle(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) override;
};
