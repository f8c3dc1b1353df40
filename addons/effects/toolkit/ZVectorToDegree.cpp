/*
 * Converts points around a centre into whole degrees, and degrees into angles measured along an
 * arc. A point first becomes an absolute angle, then a relative one counted from a reference in
 * the middle of the gap the arc leaves open. The arc therefore runs from start to end without
 * passing zero, in either direction. Results are held to 0 to 359.
 */
#include "addons/effects/toolkit/ZVectorToDegree.h"

#include <cmath>
#include <numbers>

ZVectorToDegree::ZVectorToDegree(SINT32 start, SINT32 end, SINT32 flags, const ZPoint& centre)
    : m_start(start), m_end(end), m_flags(flags), m_centre(centre) {}

ZVectorToDegree::~ZVectorToDegree() = default;

SINT32 ZVectorToDegree::normalise(SINT32 angle) {
    // The remainder keeps the sign of the angle, so -90 stays -90 here and becomes 270 below.
    angle %= 360;
    return angle < 0 ? angle + 360 : angle;
}

void ZVectorToDegree::setDirectionFlags(SINT32 flags) {
    m_flags = flags;
}
SINT32 ZVectorToDegree::getDirectionFlags() const {
    return m_flags;
}
void ZVectorToDegree::setCentre(const ZPoint& centre) {
    m_centre = centre;
}
ZPoint ZVectorToDegree::getCentre() const {
    return m_centre;
}

void ZVectorToDegree::setAngleRange(SINT32 start, SINT32 end) {
    m_start = start;
    m_end = end;
}

SINT32 ZVectorToDegree::getStartAngle() const {
    return m_start;
}
SINT32 ZVectorToDegree::getEndAngle() const {
    return m_end;
}

SINT32 ZVectorToDegree::getReferenceAngle() const {
    const SINT32 middle = (m_start + m_end) / 2;
    // For a clockwise arc from 45 to 315 the middle is 180, and the gap lies opposite, at 0.
    SINT32 reference = middle + 180;
    // Such an arc passes through 0, so the plain middle is already in the gap: 270 to 90 gives
    // 180.
    if ((m_flags & kArcClockwise) && m_start > m_end) {
        reference = middle;
    }
    if ((m_flags & kArcCounterClockwise) && m_start < m_end) {
        reference -= 180;
    }
    return normalise(reference);
}

SINT32 ZVectorToDegree::angleOfPoint(const ZPoint& point) const {
    // The y difference is reversed because screen y grows downwards.
    const double radians =
        std::atan2(static_cast<double>(m_centre.y - point.y), static_cast<double>(point.x - m_centre.x));
    const auto degrees = static_cast<SINT32>(radians * 360.0 / (2.0 * std::numbers::pi));
    // Zero is straight below the centre and angles grow clockwise: left is 90, above 180, right
    // 270. The centre itself also gives 270.
    return normalise(270 - degrees);
}

SINT32 ZVectorToDegree::toRelativeAngle(SINT32 angle) const {
    if (m_flags & kArcCounterClockwise) {
        return normalise(360 - angle + getReferenceAngle());
    }
    return normalise(angle - getReferenceAngle());
}

// Undoes toRelativeAngle: counter-clockwise with reference 180, 90 maps to 90 and 270 to 270 both
// ways.
SINT32 ZVectorToDegree::toAbsoluteAngle(SINT32 relative) const {
    if (m_flags & kArcCounterClockwise) {
        return normalise(getReferenceAngle() - relative + 360);
    }
    return normalise(relative + getReferenceAngle());
}

SINT32 ZVectorToDegree::getRelativeStart() const {
    return toRelativeAngle(m_start);
}
SINT32 ZVectorToDegree::getRelativeEnd() const {
    return toRelativeAngle(m_end);
}

SINT32 ZVectorToDegree::relativeAngleOfPoint(const ZPoint& point) const {
    return toRelativeAngle(angleOfPoint(point));
}
