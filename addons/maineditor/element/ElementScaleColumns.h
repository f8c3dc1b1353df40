#pragma once
// The four columns of a scale page (filter or amplitude): column n holds the
// break point dial and text and the offset dial and text of graph point n.
// User-interface thread only.
#include "widgets/PopupDial.h"

#include <QWidget>

#include <array>
#include <cstddef>

struct ElementScaleColumns {
    std::array<CPopupDial_tollan*, 4> breakPoints;
    std::array<QWidget*, 4> breakPointTexts;
    std::array<CPopupDial_tollan*, 4> offsets;
    std::array<QWidget*, 4> offsetTexts;
};

// The four controls of a column light the point the graph draws for it.
template <class Page> void addScaleColumnTargets(Page& page, const ElementScaleColumns& columns) {
    for (std::size_t column = 0; column < 4; ++column) {
        const int point = int(column);
        page.addSpotlightPopupTarget(columns.breakPoints[column], point);
        page.addSpotlightTarget(columns.breakPointTexts[column], point);
        page.addSpotlightPopupTarget(columns.offsets[column], point);
        page.addSpotlightTarget(columns.offsetTexts[column], point);
    }
}
