/*
 * Joins a scale page's controls to the points of its graph through one spotlight group. A derived
 * page sets up its form, then calls addColumns once; from then on eventFilter feeds the group with
 * widget events, and the derived page's slots feed it with pop-ups through popupOpened and
 * popupClosed. The group answers with a point number for the graph.
 */
#include "addons/maineditor/element/ElementScalePage.h"

#include "widgets/PopupDial.h"
#include "widgets/ScaleGraph.h"

#include <cstddef>

namespace NS_MainEditor_tollan {

ElementScalePage::ElementScalePage(MainEditorIEditorExtensions_tollan* owner)
    : CElementEditor_tollan(owner), m_group(this, [this](int point) {
          // The graph is null until addColumns, so a callback before then does nothing.
          if (m_graph)
              m_graph->setSpotlight(point);
      }) {
    setKeepOnReplace(true);
}

ElementScalePage::~ElementScalePage() = default;

void ElementScalePage::addColumns(CScaleGraph_tollan* graph, const ElementScaleColumns& columns) {
    m_graph = graph;
    for (std::size_t column = 0; column < 4; ++column) {
        const int point = int(column);
        addSpotlightPopupTarget(columns.breakPoints[column], point);
        addSpotlightTarget(columns.breakPointTexts[column], point);
        addSpotlightPopupTarget(columns.offsets[column], point);
        addSpotlightTarget(columns.offsetTexts[column], point);
    }
}

void ElementScalePage::addSpotlightTarget(QWidget* control, int point) {
    m_group.addTarget(control, point);
}

// This class has no Q_OBJECT and so no slots of its own. The names are looked up at run time in
// the derived page, which must spell them exactly so.
void ElementScalePage::addSpotlightPopupTarget(CPopupDial* dial, int point) {
    // The page's own slots, which every scale page has.
    m_group.addPopupTarget(dial, point, SLOT(targetPopupOpened(CPopupDial*)), SLOT(targetPopupClosed(CPopupDial*)));
}

void ElementScalePage::updateSpotlight() {
    m_group.updateSpotlight();
}

bool ElementScalePage::eventFilter(QObject* watched, QEvent* event) {
    // The group only looks on: its answer is dropped and the base class decides whether the event
    // is filtered.
    m_group.watch(watched, event);
    return CElementEditor_tollan::eventFilter(watched, event);
}

void ElementScalePage::popupOpened(CPopupDial* dial) {
    m_group.popupOpened(dial);
}

void ElementScalePage::popupClosed(CPopupDial* dial) {
    m_group.popupClosed(dial);
}

} // namespace NS_MainEditor_tollan
