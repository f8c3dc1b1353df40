#pragma once
// Converts between points and whole-degree angles on one arc of a dial.
// Angle 0 points straight down from the centre and angles grow clockwise on
// screen (90 left, 180 up, 270 right); every result lies in 0..359.
// Relative angles are measured from the middle of the arc's gap, so they grow
// monotonically along the arc and the relative start is below the relative end.
#include "addons/effects/toolkit/ZGeometry.h"

// Direction flags.
inline constexpr SINT32 kArcClockwise = 4;
inline constexpr SINT32 kArcCounterClockwise = 8;

class ZVectorToDegree {
public:
    ZVectorToDegree() = default;
    ZVectorToDegree(SINT32 start, SINT32 end, SINT32 flags, const ZPoint& centre);
    virtual ~ZVectorToDegree();

    virtual void setDirectionFlags(SINT32 flags);
    virtual SINT32 getDirectionFlags() const;
    virtual void setCentre(const ZPoint& centre);
    virtual ZPoint getCentre() const;
    virtual void setAngleRange(SINT32 start, SINT32 end);
    virtual SINT32 getStartAngle() const;
    virtual SINT32 getEndAngle() const;
    // The middle of the gap between the arc's ends.
    virtual SINT32 getReferenceAngle() const;
    virtual SINT32 angleOfPoint(const ZPoint& point) const;
    virtual SINT32 toRelativeAngle(SINT32 angle) const;
    virtual SINT32 toAbsoluteAngle(SINT32 relative) const;
    virtual SINT32 getRelativeStart() const;
    virtual SINT32 getRelativeEnd() const;
    virtual SINT32 relativeAngleOfPoint(const ZPoint& point) const;

    // Brings any angle into 0..359.
    static SINT32 normalise(SINT32 angle);

private:
    SINT32 m_start = 45;
    SINT32 m_end = 315;
    SINT32 m_flags = kArcClockwise;
    ZPoint m_centre;
};
