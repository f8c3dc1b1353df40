#pragma once
// Rotary controls: a knob that maps a position or movement on an arc to the
// control's value, and its drawn variants. Like every control they only
// broadcast the value they propose; the panel editor writes it back.
#include "addons/effects/toolkit/ZControl.h"
#include "addons/effects/toolkit/ZDrawMixins.h"
#include "addons/effects/toolkit/ZVectorToDegree.h"

class ZBitmap;
class ZGuiEditor;

// Drag modes of dials.
inline constexpr SINT32 kDialDragAbsolute = 0;
inline constexpr SINT32 kDialDragCircular = 1;
inline constexpr SINT32 kDialDragLinear = 2;

// Part codes of a dial's hitPart.
inline constexpr SINT32 kDialPartNone = 0;
inline constexpr SINT32 kDialPartDial = 1;
inline constexpr SINT32 kDialPartPointer = 2;
inline constexpr SINT32 kDialPartOutsideSector = 3;
inline constexpr SINT32 kDialPartPosition = 4;

// Display steps per pixel of a linear drag over a display range: finer for
// small ranges so that a step still takes a few pixels.
float fineStepScaleForRange(float range);

class ZDial_tollan : public ZControl {
public:
    ZDial_tollan(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZDial_tollan() override;

    // The caller hands the new control to the panel editor, which owns it.
    static ZDial_tollan* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, SINT32 flags,
                                SINT32 arcStart, SINT32 arcEnd, SINT32 centreX, SINT32 centreY);

    bool mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                   UINT32 time) override;
    bool mouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                    UINT32 time) override;
    bool mouseUp(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) override;
    SINT32 hitPart(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                   UINT32 time) override;

    virtual void setDragMode(SINT32 mode);
    virtual SINT32 getDragMode() const;
    virtual void setArcDirection(SINT32 flags);
    virtual SINT32 getArcDirection() const;
    virtual void setArcAngles(SINT32 start, SINT32 end);
    virtual SINT32 getArcStart() const;
    virtual SINT32 getArcEnd() const;
    // Relative to the control's top-left corner.
    virtual void setArcCentre(const ZPoint& centre);
    virtual void setArcCentre(SINT32 x, SINT32 y);
    virtual ZPoint getArcCentre() const;
    virtual void setPointerGrab(bool enabled);
    virtual bool isPointerGrab() const;
    // Kept in 0..90 degrees.
    virtual void setPointerTolerance(SINT32 degrees);
    virtual SINT32 getPointerTolerance() const;
    virtual void setSpeedFactor(float factor);
    // Display steps per pixel of the linear drag.
    virtual float fineStepScale();
    virtual float valueFromDrag(const ZPoint& point);
    virtual float valueFromPoint(const ZPoint& point);
    virtual float valueFromCircularDrag(const ZPoint& point);
    virtual float valueFromLinearDrag(const ZPoint& point);
    // Loads the dial's arc into `mapper`, half a turn away when `turned`.
    virtual void loadAngleMapper(SINT32 mode, bool turned, ZVectorToDegree& mapper);

    float getSpeedFactor() const { return m_speedFactor; }

protected:
    // Degrees by which the mapper's relative angle of `point` lies outside the arc.
    SINT32 overshoot(const ZPoint& point) const;

    SINT32 m_dragMode = kDialDragAbsolute;
    ZVectorToDegree m_mapper;
    SINT32 m_arcFlags = kArcClockwise;
    SINT32 m_arcStart = 30;
    SINT32 m_arcEnd = 330;
    ZPoint m_arcCentre;
    bool m_fineActive = false;
    float m_fineFactor = 0.25f;
    float m_startValue = 0.0f;
    ZPoint m_lastPoint;
    bool m_pointerGrabbed = false;
    bool m_pointerGrab = false;
    SINT32 m_pointerTolerance = 30;
    SINT32 m_lastAngle = 0;
    SINT32 m_accumulatedAngle = 0;
    SINT32 m_accumulatedPixels = 0;
    float m_speedFactor = 1.0f;
    bool m_cursorShown = true;
    ZPoint m_pressPoint;
};

// A dial that draws its background and a pointer line lit from one side.
class ZDrawDial : public ZDial_tollan, public ZDrawBack, public ZDrawLine {
public:
    ZDrawDial(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZDrawDial() override;

    static ZDrawDial* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* background,
                             const ZPoint& backSource, SINT32 innerRadius, SINT32 outerRadius,
                             SINT32 lightAngle, const ZColour& lit, const ZColour& shaded, SINT32 lineWidth,
                             SINT32 lineStyle, SINT32 flags, SINT32 arcStart, SINT32 arcEnd, SINT32 centreX,
                             SINT32 centreY);

    void drawEnabled(ZCanvas& canvas, UINT32 time) override;
    void drawDisabled(ZCanvas& canvas, UINT32 time) override;

    virtual void setPointerRadii(SINT32 inner, SINT32 outer);
    virtual void setLightAngle(SINT32 degrees);
    virtual void setEnabledColours(const ZColour& lit, const ZColour& shaded);
    virtual void setDisabledColours(const ZColour& lit, const ZColour& shaded);

    SINT32 getInnerRadius() const { return m_innerRadius; }
    SINT32 getOuterRadius() const { return m_outerRadius; }
    SINT32 getLightAngle() const { return m_lightAngle; }

    // The pointer line (from, to) and its colour for the current value.
    void pointerGeometry(ZPoint& from, ZPoint& to) const;
    ZColour pointerColour(const ZColour& lit, const ZColour& shaded) const;

private:
    void drawPointer(ZCanvas& canvas, UINT32 time, bool enabled);

    SINT32 m_innerRadius = 0;
    SINT32 m_outerRadius = 0;
    SINT32 m_lightAngle = 135;
    ZColour m_lit{200, 200, 200};
    ZColour m_shaded{100, 100, 100};
    ZColour m_disabledLit{200, 200, 200};
    ZColour m_disabledShaded{100, 100, 100};
};

// A dial drawn as one frame of an image strip.
class ZAnimDial : public ZDial_tollan, public ZDrawBack, public ZDrawAnim {
public:
    ZAnimDial(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZAnimDial() override;

    static ZAnimDial* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* strip,
                             SINT32 frameCount, SINT32 frameHeight, const ZPoint& stripSource, SINT32 flags,
                             SINT32 arcStart, SINT32 arcEnd, SINT32 centreX, SINT32 centreY);

    void drawEnabled(ZCanvas& canvas, UINT32 time) override;
    void drawDisabled(ZCanvas& canvas, UINT32 time) override;

    // trunc((frame count - 1) * value + 0.5) in single precision.
    SINT32 currentFrame() const;
};
