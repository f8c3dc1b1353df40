/*
 * Keeps rectangles with ids in the order they were added and searches them in that order, so where
 * two overlap the earlier one decides.
 */
#include "addons/effects/toolkit/ZPositionAreas.h"

void ZPositionAreas::add(const ZRect& area, SINT32 id) {
    // With two areas stored, -1 becomes 2, without a check whether 2 is taken.
    if (id == -1) {
        id = count();
    }
    m_areas.push_back(ZPositionArea{id, area});
}

void ZPositionAreas::addAll(const ZRect* areas, SINT32 count) {
    if (!areas || count < 1) {
        return;
    }
    m_areas.reserve(m_areas.size() + static_cast<std::size_t>(count));
    for (SINT32 i = 0; i < count; ++i) {
        m_areas.push_back(ZPositionArea{i, areas[i]});
    }
}

SINT32 ZPositionAreas::count() const {
    return static_cast<SINT32>(m_areas.size());
}

SINT32 ZPositionAreas::find(const ZPoint& relative) const {
    for (const ZPositionArea& a : m_areas) {
        if (a.area.contains(relative)) {
            return a.id;
        }
    }
    return -1;
}
