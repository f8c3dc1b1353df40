#include "addons/maineditor/element/ElementAmplitudeScale.h"

#include "addons/maineditor/element/ElementScaleColumns.h"

ElementAmplitudeScale::ElementAmplitudeScale(MainEditorIEditorExtensions_tollan* owner)
    : CElementEditor_tollan(owner), m_group(this, [this](int point) { ampScaleGraph->setSpotlight(point); }) {
    setKeepOnReplace(true);
    setupUi(this);

    addScaleColumnTargets(
        *this, {{ampBreakPoint1, ampBreakPoint2, ampBreakPoint3, ampBreakPoint4},
                {textAmpBreakPoint1, textAmpBreakPoint2, textAmpBreakPoint3, textAmpBreakPoint4},
                {ampBreakPointLevel1, ampBreakPointLevel2, ampBreakPointLevel3, ampBreakPointLevel4},
                {textAmpbreakPointLevel1, textAmpbreakPointLevel2, textAmpbreakPointLevel3,
                 textAmpbreakPointLevel4}});
}

ElementAmplitudeScale::~ElementAmplitudeScale() = default;

void ElementAmplitudeScale::addSpotlightTarget(QWidget* control, int point) {
    m_group.addTarget(control, point);
}

void ElementAmplitudeScale::addSpotlightPopupTarget(CPopupDial* dial, int point) {
    m_group.addPopupTarget(dial, point, SLOT(targetPopupOpened(CPopupDial*)),
                           SLOT(targetPopupClosed(CPopupDial*)));
}

void ElementAmplitudeScale::updateSpotlight() {
    m_group.updateSpotlight();
}

bool ElementAmplitudeScale::eventFilter(QObject* watched, QEvent* event) {
    m_group.watch(watched, event);
    return CElementEditor_tollan::eventFilter(watched, event);
}

void ElementAmplitudeScale::targetPopupOpened(CPopupDial* pDial) {
    m_group.popupOpened(pDial);
}

void ElementAmplitudeScale::targetPopupClosed(CPopupDial* pDial) {
    m_group.popupClosed(pDial);
}
