#pragma once
// The filter cutoff scaling page of one element: a curve of four break points with
// their offsets, as a graph over a row of break point dials and a row of offset
// dials, each with its text. The widgets follow their parameters on their own;
// the page lights the graph point of the column pointed at.
// User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "addons/maineditor/shell/SpotlightGroup.h"
#include "ui_ElementFilterScale.h"

class CPopupDial_tollan;
using CPopupDial = CPopupDial_tollan;

class ElementFilterScale : public CElementEditor_tollan, public Ui::ElementFilterScale {
    Q_OBJECT

public:
    explicit ElementFilterScale(MainEditorIEditorExtensions_tollan* owner);
    ~ElementFilterScale() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    void addSpotlightTarget(QWidget* control, int point);
    void addSpotlightPopupTarget(CPopupDial* dial, int point);
    void updateSpotlight();

private:
    NS_MainEditor_tollan::SpotlightGroup m_group;

public:
    int& spotlightPoint = m_group.spotlightPoint;
    QHash<QWidget*, int>& targetPoints = m_group.targetPoints;
    QList<QWidget*>& hoveredTargets = m_group.hoveredTargets;
    QList<QWidget*>& openPopupTargets = m_group.openPopupTargets;

private slots:
    void targetPopupOpened(CPopupDial* pDial);
    void targetPopupClosed(CPopupDial* pDial);
};
