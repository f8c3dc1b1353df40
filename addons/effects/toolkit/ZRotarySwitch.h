#pragma once
// A dial restricted to discrete positions, which can also be chosen by
// clicking labelled areas around it.
#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZPositionAreas.h"

class ZRotarySwitch : public ZDial_tollan {
public:
    ZRotarySwitch(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZRotarySwitch() override;

    static ZRotarySwitch* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, SINT32 flags,
                                 SINT32 arcStart, SINT32 arcEnd, SINT32 centreX, SINT32 centreY,
                                 const ZRect* positions, SINT32 positionCount);

    bool mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                   UINT32 time) override;
    SINT32 hitPart(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                   UINT32 time) override;
    float valueFromDrag(const ZPoint& point) override;
    void loadAngleMapper(SINT32 mode, bool turned, ZVectorToDegree& mapper) override;

    // Areas relative to the control's top-left; an id of -1 becomes the count.
    virtual void addPosition(const ZRect& area, SINT32 id);
    virtual void addPositions(const ZRect* areas, SINT32 count);
    virtual SINT32 getPositionCount() const;
    // The id of the area holding the point (in the control's parent space), or -1.
    virtual SINT32 positionAtPoint(const ZPoint& point) const;

private:
    ZPositionAreas m_positions;
};

class ZAnimRotarySwitch : public ZRotarySwitch, public ZDrawBack, public ZDrawAnim {
public:
    ZAnimRotarySwitch(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZAnimRotarySwitch() override;

    static ZAnimRotarySwitch* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* strip,
                                     SINT32 frameCount, SINT32 frameHeight, const ZPoint& stripSource,
                                     SINT32 flags, SINT32 arcStart, SINT32 arcEnd, SINT32 centreX,
                                     SINT32 centreY, const ZRect* positions, SINT32 positionCount);

    void drawEnabled(ZCanvas& canvas, UINT32 time) override;
    void drawDisabled(ZCanvas& canvas, UINT32 time) override;
};
