#pragma once
// A two-state switch: a click in the middle zone toggles it, a press or drag
// towards either end sets that end's state.
#include "addons/effects/toolkit/ZControl.h"
#include "addons/effects/toolkit/ZDrawMixins.h"
#include "addons/effects/toolkit/ZSlider.h"

class ZBitmap;
class ZGuiEditor;

class ZToggleSwitch : public ZControl {
public:
    ZToggleSwitch(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZToggleSwitch() override;

    // The zone is only set when low and high differ.
    static ZToggleSwitch* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, SINT32 orientation,
                                 SINT32 zoneLow, SINT32 zoneHigh);

    bool mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                   UINT32 time) override;
    bool mouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                    UINT32 time) override;
    bool mouseUp(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) override;

    virtual void setOrientation(SINT32 flags);
    virtual SINT32 getOrientation() const;
    // Along the axis, relative to the control's left or top edge.
    virtual void setToggleZone(SINT32 low, SINT32 high);
    virtual SINT32 stateFromPoint(const ZPoint& point);

    SINT32 getZoneLow() const { return m_zoneLow; }
    SINT32 getZoneHigh() const { return m_zoneHigh; }

protected:
    bool isHorizontal() const { return (m_orientation & kSliderHorizontal) != 0; }
    bool isReversed() const { return (m_orientation & kSliderReversed) != 0; }
    SINT32 axisOf(const ZPoint& point) const;
    SINT32 axisOrigin() const;
    // Strictly inside the toggle zone.
    bool inZone(const ZPoint& point) const;

    SINT32 m_orientation = kSliderDefaultHorizontal;
    SINT32 m_zoneLow = 0;
    SINT32 m_zoneHigh = 0;
    ZPoint m_lastPoint;
};

// Frames of a toggle switch's strip; a pressed frame of -1 means the strip has none.
struct ZToggleFrames {
    SINT32 off = 0;
    SINT32 pressed = 1;
    SINT32 on = 2;
};

class ZAnimToggleSwitch : public ZToggleSwitch, public ZDrawBack, public ZDrawAnim {
public:
    ZAnimToggleSwitch(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZAnimToggleSwitch() override;

    static ZAnimToggleSwitch* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* strip,
                                     SINT32 frameCount, SINT32 frameHeight, const ZPoint& stripSource,
                                     SINT32 preset, SINT32 orientation, SINT32 zoneLow, SINT32 zoneHigh);

    bool mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                   UINT32 time) override;
    bool mouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                    UINT32 time) override;
    bool mouseUp(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) override;
    void drawEnabled(ZCanvas& canvas, UINT32 time) override;
    void drawDisabled(ZCanvas& canvas, UINT32 time) override;

    // Preset 0: (0, -1, 1), a two-frame strip; preset 1: (0, 1, 2). Others are ignored.
    virtual void usePresetFrames(SINT32 preset);
    virtual void setFrames(SINT32 off, SINT32 pressed, SINT32 on);
    virtual void useDisabledPresetFrames(SINT32 preset);
    virtual void setDisabledFrames(SINT32 off, SINT32 pressed, SINT32 on);

    bool isPressed() const { return m_pressed == 1; }
    // The strip frame the given look shows now.
    SINT32 currentFrame(bool enabled) const;

private:
    void setPressed(SINT32 pressed);

    ZToggleFrames m_frames;
    ZToggleFrames m_disabledFrames;
    SINT32 m_pressed = -1;
};
