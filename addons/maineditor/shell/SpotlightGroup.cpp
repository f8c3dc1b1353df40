/*
 * Reduces pointer enter and leave events and pop-up signals to one graph point. Hovered controls
 * and open pop-ups are kept in two lists in order of arrival, and each change to a list runs
 * updateSpotlight, which picks the point and tells the callbacks. Events count only for controls
 * registered beforehand.
 */
#include "addons/maineditor/shell/SpotlightGroup.h"

#include "widgets/PopupDial.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace NS_MainEditor_tollan {

SpotlightGroup::SpotlightGroup(QObject* page, std::function<void(int)> setSpotlight, std::function<void(int)> afterCall)
    : m_page(page)
    , m_setSpotlight(std::move(setSpotlight))
    , m_afterCall(std::move(afterCall))
{
}

void SpotlightGroup::addTarget(QWidget* control, int point)
{
    if (!control)
        return;
    targetPoints.insert(control, point);
    control->installEventFilter(m_page);
}

void SpotlightGroup::addPopupTarget(CPopupDial* dial, int point, const char* openedSlot, const char* closedSlot)
{
    if (!dial)
        return;
    addTarget(dial, point);
    // The connections are made by text, so a wrong slot name or signature shows up only at run
    // time.
    QObject::connect(dial, SIGNAL(popupOpened(CPopupDial*)), m_page, openedSlot);
    QObject::connect(dial, SIGNAL(popupClosed(CPopupDial*)), m_page, closedSlot);
}

bool SpotlightGroup::watch(QObject* watched, QEvent* event)
{
    if (!watched || !watched->isWidgetType())
        return false;
    QWidget* widget = static_cast<QWidget*>(watched);
    if (!targetPoints.contains(widget))
        return false;
    if (event->type() == QEvent::Enter) {
        if (!hoveredTargets.contains(widget)) {
            hoveredTargets.append(widget);
            updateSpotlight();
        }
    } else if (event->type() == QEvent::Leave) {
        if (hoveredTargets.removeAll(widget) > 0)
            updateSpotlight();
    }
    return true;
}

void SpotlightGroup::popupOpened(CPopupDial* dial)
{
    // A null dial is ignored too, since addTarget never registers one.
    QWidget* widget = dial;
    if (!targetPoints.contains(widget) || openPopupTargets.contains(widget))
        return;
    openPopupTargets.append(widget);
    updateSpotlight();
}

void SpotlightGroup::popupClosed(CPopupDial* dial)
{
    QWidget* widget = dial;
    if (!targetPoints.contains(widget))
        return;
    if (openPopupTargets.removeAll(widget) > 0)
        updateSpotlight();
}

void SpotlightGroup::updateSpotlight()
{
    // With a control of point 2 hovered, opening a pop-up of point 5 lights 5; closing it returns
    // to 2 if the pointer is still registered there.
    int point = -1;
    if (!openPopupTargets.isEmpty())
        point = targetPoints.value(openPopupTargets.last(), -1);
    else if (!hoveredTargets.isEmpty())
        point = targetPoints.value(hoveredTargets.last(), -1);
    if (point == spotlightPoint)
        return;
    // Stored before the callbacks run, so a callback that calls updateSpotlight again with
    // unchanged lists returns at the comparison above.
    spotlightPoint = point;
    if (m_setSpotlight)
        m_setSpotlight(point);
    if (m_afterCall)
        m_afterCall(point);
}

} // namespace NS_MainEditor_tollan
