#pragma once
// A graph's spotlight group: which graph point each registered control edits,
// the registered controls the pointer is inside and the dials whose enlarged
// pop-up is open, and the point lit now. A page holds one per graph (the element
// LFO and EQ page two, prefixed lfo and eq), watches the controls as their event
// filter and forwards the dials' pop-up signals from its own slots.
// User-interface thread only.
#include <QHash>
#include <QList>

#include <functional>

class CPopupDial_tollan;
using CPopupDial = CPopupDial_tollan;
class QEvent;
class QObject;
class QWidget;

namespace NS_MainEditor_tollan {

class SpotlightGroup {
public:
    // setSpotlight is the graph's; afterCall, when given, runs after it with the
    // same point (the EQ pages show their band marker with it).
    SpotlightGroup(QObject* page, std::function<void(int)> setSpotlight, std::function<void(int)> afterCall = {});

    // Stores the control's point (a second registration replaces it) and installs
    // the page as the control's event filter.
    void addTarget(QWidget* control, int point);
    // As addTarget, then connects the dial's popupOpened and popupClosed to the
    // page's slots of this group (given as SLOT(...) texts).
    void addPopupTarget(CPopupDial* dial, int point, const char* openedSlot, const char* closedSlot);

    // The page's event filter hands every event here: true when the watched
    // object is a control of this group (so a page with two groups asks the next
    // one only when false). The event always goes on to the control.
    bool watch(QObject* watched, QEvent* event);
    // From the page's slots: a dial that is no target of this group is ignored.
    void popupOpened(CPopupDial* dial);
    void popupClosed(CPopupDial* dial);
    // Lights the point of the last open pop-up, else of the last hovered control,
    // else none (-1); calls the graph only when the point changes.
    void updateSpotlight();

    // Plain pointers to widgets the page's form owns; the group owns nothing.
    int spotlightPoint = -1;
    QHash<QWidget*, int> targetPoints;
    QList<QWidget*> hoveredTargets;
    QList<QWidget*> openPopupTargets;

private:
    QObject* m_page;
    std::function<void(int)> m_setSpotlight;
    std::function<void(int)> m_afterCall;
};

} // namespace NS_MainEditor_tollan
