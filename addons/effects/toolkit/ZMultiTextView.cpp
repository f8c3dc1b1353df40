/*
 * Decides on each idle call which tag's text to show, then shows the children with that tag and
 * hides the rest. A dragged pane comes first, then the tag held after a drag, then the pane under
 * the mouse. The shown tag, the state and the hold start carry over to the next call.
 */
#include "addons/effects/toolkit/ZMultiTextView.h"

#include "addons/effects/toolkit/ZGuiEditor.h"

ZMultiTextView::ZMultiTextView(ZGuiEditor* editor, const ZRect& rect) : ZView(editor, rect) {}

bool ZMultiTextView::addChild(ZPane* pane) {
    if (pane) {
        pane->setActive(false);
        pane->hide();
    }
    return ZView::addChild(pane);
}

void ZMultiTextView::idle(ZEvent&, const ZPoint&, SINT32, SINT32, UINT32 time) {
    ZGuiEditor* editor = getEditor();
    ZPane* tracking = editor ? editor->getTrackingPane() : nullptr;

    SINT32 candidate = kNoTag;
    SINT32 state = kStateIdle;
    if (tracking) {
        candidate = tracking->getTag();
        state = kStateTracking;
    } else {
        ZPane* hover = editor ? editor->getHoverPane() : nullptr;
        if (time <= m_holdStart + m_holdTime) {
            candidate = m_shownTag;
            state = hover ? kStateHovering : kStateIdle;
        } else if (hover) {
            candidate = hover->getTag();
            state = kStateHovering;
        }
    }

    // A drag has just ended: keep the dragged control's text for the hold time.
    if (holdsTag(m_shownTag) && m_state == kStateTracking && state != kStateTracking) {
        candidate = m_shownTag;
        m_holdStart = time;
    }

    if (candidate != m_shownTag) {
        for (SINT32 i = 0; i < getChildCount(); ++i) {
            ZPane* child = childAt(i);
            if (!child) continue;
            if (candidate != kNoTag && child->getTag() == candidate)
                child->show();
            else
                child->hide();
        }
        // Hiding a child clears its dirty flag, so the view itself has to be redrawn to remove the
        // old text.
        setDirty(true);
    }

    m_shownTag = candidate;
    m_state = state;
}

bool ZMultiTextView::holdsTag(SINT32 tag) {
    for (SINT32 i = 0; i < getChildCount(); ++i) {
        ZPane* child = childAt(i);
        if (child && child->getTag() == tag) return true;
    }
    return false;
}
