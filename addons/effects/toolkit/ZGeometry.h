#pragma once
// Geometry and colour of the panel toolkit. Rectangles are half-open: right and
// bottom are outside, so width = right - left and height = bottom - top.
#include "include/tollan_types.h"

struct ZPoint {
    SINT32 x = 0;
    SINT32 y = 0;

    friend bool operator==(const ZPoint&, const ZPoint&) = default;
};

struct ZRect {
    SINT32 left = 0;
    SINT32 top = 0;
    SINT32 right = 0;
    SINT32 bottom = 0;

    SINT32 width() const { return right - left; }
    SINT32 height() const { return bottom - top; }
    // All four edges zero: the "whole rectangle" marker of relative rectangles.
    bool isZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool contains(const ZPoint& p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
    ZPoint topLeft() const { return ZPoint{left, top}; }

    friend bool operator==(const ZRect&, const ZRect&) = default;
};

struct ZColour {
    UINT8 red = 0;
    UINT8 green = 0;
    UINT8 blue = 0;

    friend bool operator==(const ZColour&, const ZColour&) = default;
};

// Moves a point or a rectangle by (dx, dy): the origin shifts of canvases and events.
inline void offsetBy(ZPoint& point, SINT32 dx, SINT32 dy) {
    point.x += dx;
    point.y += dy;
}
inline void offsetBy(ZRect& rect, SINT32 dx, SINT32 dy) {
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

// Pixels of this colour are left out when a keyed source is copied.
inline constexpr ZColour kDefaultKeyColour{255, 0, 255};
