#pragma once
// Clickable position areas of a switch: rectangles relative to the control's
// top-left, each naming the step it selects. The first area that holds a
// point wins.
#include "addons/effects/toolkit/ZGeometry.h"

#include <vector>

struct ZPositionArea {
    SINT32 id = 0;
    ZRect area;
};

class ZPositionAreas {
public:
    // An id of -1 becomes the current count.
    void add(const ZRect& area, SINT32 id);
    // Ids 0..count-1; nothing for a null array or a count below 1.
    void addAll(const ZRect* areas, SINT32 count);
    SINT32 count() const;
    // The id of the first area holding the point (relative to the control), or -1.
    SINT32 find(const ZPoint& relative) const;

private:
    std::vector<ZPositionArea> m_areas;
};
