#pragma once
// What the filter and amplitude scale pages of one element share: a curve of
// four break points with their offsets, as a graph over four columns of a break
// point dial and text and an offset dial and text. The widgets follow their
// parameters on their own; the page lights the graph point of the column
// pointed at, or of the dial whose enlarged pop-up is open.
// User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "addons/maineditor/shell/SpotlightGroup.h"

#include <QHash>
#include <QList>

#include <array>

class CPopupDial_tollan;
using CPopupDial = CPopupDial_tollan;
class CScaleGraph_tollan;

namespace NS_MainEditor_tollan {

// Column n holds the controls of graph point n.
struct ElementScaleColumns {
    std::array<CPopupDial_tollan*, 4> breakPoints;
    std::array<QWidget*, 4> breakPointTexts;
    std::array<CPopupDial_tollan*, 4> offsets;
    std::array<QWidget*, 4> offsetTexts;
};

// The page class derives from this and from its form, and has the private slots
// targetPopupOpened(CPopupDial*) and targetPopupClosed(CPopupDial*), which hand
// the dial to popupOpened and popupClosed.
class ElementScalePage : public CElementEditor_tollan {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;

    void addSpotlightTarget(QWidget* control, int point);
    void addSpotlightPopupTarget(CPopupDial* dial, int point);
    void updateSpotlight();

protected:
    explicit ElementScalePage(MainEditorIEditorExtensions_tollan* owner);
    ~ElementScalePage() override;

    // Once the form is set up: the graph whose points light, and the four
    // controls of each column as the targets of its point.
    void addColumns(CScaleGraph_tollan* graph, const ElementScaleColumns& columns);
    void popupOpened(CPopupDial* dial);
    void popupClosed(CPopupDial* dial);

private:
    CScaleGraph_tollan* m_graph = nullptr; // a child of the page
    SpotlightGroup m_group;

public:
    int& spotlightPoint = m_group.spotlightPoint;
    QHash<QWidget*, int>& targetPoints = m_group.targetPoints;
    QList<QWidget*>& hoveredTargets = m_group.hoveredTargets;
    QList<QWidget*>& openPopupTargets = m_group.openPopupTargets;
};

} // namespace NS_MainEditor_tollan
