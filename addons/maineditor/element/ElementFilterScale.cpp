#include "addons/maineditor/element/ElementFilterScale.h"

#include "addons/maineditor/element/ElementScaleColumns.h"

ElementFilterScale::ElementFilterScale(MainEditorIEditorExtensions_tollan* owner)
    : CElementEditor_tollan(owner), m_group(this, [this](int point) { scaleGraph->setSpotlight(point); }) {
    setKeepOnReplace(true);
    setupUi(this);

    addScaleColumnTargets(
        *this, {{breakPoint1, breakPoint2, breakPoint3, breakPoint4},
                {textBreakPoint1, textBreakPoint2, textBreakPoint3, textBreakPoint4},
                {breakPointLevel1, breakPointLevel2, breakPointLevel3, breakPointLevel4},
                {textbreakPointLevel1, textbreakPointLevel2, textbreakPointLevel3, textbreakPointLevel4}});
}

ElementFilterScale::~ElementFilterScale() = default;

void ElementFilterScale::addSpotlightTarget(QWidget* control, int point) {
    m_group.addTarget(control, point);
}

void ElementFilterScale::addSpotlightPopupTarget(CPopupDial* dial, int point) {
    m_group.addPopupTarget(dial, point, SLOT(targetPopupOpened(CPopupDial*)),
                           SLOT(targetPopupClosed(CPopupDial*)));
}

void ElementFilterScale::updateSpotlight() {
    m_group.updateSpotlight();
}

bool ElementFilterScale::eventFilter(QObject* watched, QEvent* event) {
    m_group.watch(watched, event);
    return CElementEditor_tollan::eventFilter(watched, event);
}

void ElementFilterScale::targetPopupOpened(CPopupDial* pDial) {
    m_group.popupOpened(pDial);
}

void ElementFilterScale::targetPopupClosed(CPopupDial* pDial) {
    m_group.popupClosed(pDial);
}
