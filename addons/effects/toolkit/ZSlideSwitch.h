#pragma once
// A slider restricted to discrete positions, with optional clickable areas.
// It always jumps to the mouse (drag mode 1) and reports step-centred values.
#include "addons/effects/toolkit/ZPositionAreas.h"
#include "addons/effects/toolkit/ZSlider.h"

class ZSlideSwitch : public ZSlider_tollan {
public:
    ZSlideSwitch(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZSlideSwitch() override;

    static ZSlideSwitch* create(ZGuiEditor* editor, const ZRect& rect, const ZRect& knobRect, SINT32 tag,
                                SINT32 orientation);

    bool mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                   UINT32 time) override;
    SINT32 hitPart(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                   UINT32 time) override;
    // Stays 1 whatever is asked.
    void setDragMode(SINT32 mode) override;
    SINT32 getTravel() const override;
    float valueFromDrag(const ZPoint& point, UINT32 time) override;

    virtual void addPosition(const ZRect& area, SINT32 id);
    virtual void addPositions(const ZRect* areas, SINT32 count);
    virtual SINT32 getPositionCount() const;
    // The id of the area holding the point (in the control's parent space), or -1.
    virtual SINT32 positionAtPoint(const ZPoint& point) const;

private:
    ZPositionAreas m_positions;
};

class ZAnimSlideSwitch : public ZSlideSwitch, public ZDrawBack, public ZDrawAnim {
public:
    ZAnimSlideSwitch(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZAnimSlideSwitch() override;

    static ZAnimSlideSwitch* create(ZGuiEditor* editor, const ZRect& rect, const ZRect& knobRect, SINT32 tag,
                                    ZBitmap* strip, SINT32 frameCount, SINT32 frameHeight,
                                    const ZPoint& stripSource, SINT32 orientation);

    void drawEnabled(ZCanvas& canvas, UINT32 time) override;
    void drawDisabled(ZCanvas& canvas, UINT32 time) override;
};
