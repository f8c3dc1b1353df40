#pragma once
// A view of overlapping text panes that shows only the one belonging to the
// control the user is working with: the dragged control, else the one under
// the mouse. After a drag the dragged control's text stays for a hold time.
#include "addons/effects/toolkit/ZGeometry.h"
#include "addons/effects/toolkit/ZView.h"
#include "include/tollan_types.h"

class ZEvent;
class ZGuiEditor;

class ZMultiTextView : public ZView {
public:
    enum State : SINT32 {
        kStateIdle = 0,
        kStateTracking = 1,
        kStateHovering = 2,
    };
    static constexpr SINT32 kNoTag = -2;
    static constexpr UINT32 kDefaultHoldTime = 500;

    ZMultiTextView(ZGuiEditor* editor, const ZRect& rect);

    // Text panes are hidden and never take the mouse; their tag names the
    // control whose text they show.
    bool addChild(ZPane* pane) override;

    void idle(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) override;

    SINT32 getShownTag() const { return m_shownTag; }
    SINT32 getState() const { return m_state; }

private:
    bool holdsTag(SINT32 tag);

    SINT32 m_shownTag = kNoTag;
    SINT32 m_state = kStateIdle;
    UINT32 m_holdStart = 0;
    UINT32 m_holdTime = kDefaultHoldTime;
};
