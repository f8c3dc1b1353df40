#pragma once
// Linear controls: a slider whose knob travels along a track, and its drawn
// variants. They only broadcast the value they propose; the panel editor
// writes it back.
#include "addons/effects/toolkit/ZControl.h"
#include "addons/effects/toolkit/ZDrawMixins.h"

class ZBitmap;
class ZGuiEditor;

// Drag modes of sliders.
inline constexpr SINT32 kSliderDragHidden = 0; // hidden-cursor relative drag
inline constexpr SINT32 kSliderDragJump = 1;   // jump to the mouse, then drag
inline constexpr SINT32 kSliderDragKnob = 2;   // only the knob can be dragged
inline constexpr SINT32 kSliderDragPage = 3;   // page towards the click

// Orientation bits: horizontal (else vertical), reversed (the value grows
// towards the top or the left). Bits 2 and 4 ride along in the defaults.
inline constexpr SINT32 kSliderHorizontal = 1;
inline constexpr SINT32 kSliderReversed = 8;
inline constexpr SINT32 kSliderDefaultHorizontal = 5;
inline constexpr SINT32 kSliderDefaultVertical = 10;

// Part codes of a slider's hitPart.
inline constexpr SINT32 kSliderPartNone = 0;
inline constexpr SINT32 kSliderPartKnob = 1;
inline constexpr SINT32 kSliderPartTrack = 2;
inline constexpr SINT32 kSliderPartPosition = 3;

// Paging states.
inline constexpr SINT32 kPagingNone = 0;
inline constexpr SINT32 kPagingUp = 1;
inline constexpr SINT32 kPagingDown = 2;
inline constexpr SINT32 kPagingStopped = 3;

class ZSlider_tollan : public ZControl {
public:
    ZSlider_tollan(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZSlider_tollan() override;

    // The caller hands the new control to the panel editor, which owns it.
    static ZSlider_tollan* create(ZGuiEditor* editor, const ZRect& rect, const ZRect& knobRect, SINT32 tag,
                                  SINT32 orientation);

    bool mouseDown(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                   UINT32 time) override;
    bool mouseMoved(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                    UINT32 time) override;
    bool mouseUp(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) override;
    SINT32 hitPart(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                   UINT32 time) override;

    virtual void setDragMode(SINT32 mode);
    virtual SINT32 getDragMode() const;
    virtual void setOrientation(SINT32 flags);
    virtual SINT32 getOrientation() const;
    // Relative to the knob's place on the track.
    virtual void setKnobRect(const ZRect& knob);
    // The knob's current rectangle, in the control's parent space.
    virtual void getKnobRect(ZRect& out) const;
    virtual SINT32 getTrackLength() const;
    virtual SINT32 getKnobLength() const;
    virtual SINT32 getTravel() const;
    virtual float valueFromDrag(const ZPoint& point, UINT32 time);
    virtual float valueFromPoint(const ZPoint& point);
    virtual float valueFromRelativeDrag(const ZPoint& point);
    virtual float valueFromHiddenDrag(const ZPoint& point);
    virtual float valueFromPaging(const ZPoint& point, UINT32 time);

    SINT32 getPagingState() const { return m_pagingState; }

protected:
    bool isHorizontal() const { return (m_orientation & kSliderHorizontal) != 0; }
    bool isReversed() const { return (m_orientation & kSliderReversed) != 0; }
    // The coordinate along the axis, and the control's origin along it.
    SINT32 axisOf(const ZPoint& point) const;
    SINT32 axisOrigin() const;

    SINT32 m_dragMode = kSliderDragHidden;
    SINT32 m_orientation = kSliderDefaultHorizontal;
    ZRect m_knobRect;
    bool m_fineActive = false;
    float m_fineFactor = 0.25f;
    float m_startValue = 0.0f;
    ZPoint m_lastPoint;
    SINT32 m_accumulatedPixels = 0;
    float m_pressValue = 0.0f;
    SINT32 m_fineOffset = 0;
    SINT32 m_pagingState = kPagingNone;
    UINT32 m_nextPageTime = 0;
    bool m_cursorShown = true;
    ZPoint m_pressPoint;
};

// A knob bitmap over a background.
class ZKnobSlider : public ZSlider_tollan, public ZDrawKnob, public ZDrawBack {
public:
    ZKnobSlider(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZKnobSlider() override;

    static ZKnobSlider* create(ZGuiEditor* editor, const ZRect& rect, const ZRect& knobRect, SINT32 tag,
                               ZBitmap* background, const ZPoint& backSource, ZBitmap* knob,
                               const ZPoint& knobSource, SINT32 orientation);

    void drawEnabled(ZCanvas& canvas, UINT32 time) override;
    void drawDisabled(ZCanvas& canvas, UINT32 time) override;

    // The groove the knob travels along, drawn under it (3:1 on the panels).
    void trackRect(ZRect& out) const;
    static constexpr ZColour kTrackColour{150, 156, 168};
    static constexpr ZColour kDisabledTrackColour{100, 104, 112};

private:
    void drawTrack(ZCanvas& canvas, const ZColour& colour);
};

// A slider drawn as one frame of an image strip.
class ZAnimSlider : public ZSlider_tollan, public ZDrawBack, public ZDrawAnim {
public:
    ZAnimSlider(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
    ~ZAnimSlider() override;

    static ZAnimSlider* create(ZGuiEditor* editor, const ZRect& rect, const ZRect& knobRect, SINT32 tag,
                               ZBitmap* strip, SINT32 frameCount, SINT32 frameHeight,
                               const ZPoint& stripSource, SINT32 orientation);

    void drawEnabled(ZCanvas& canvas, UINT32 time) override;
    void drawDisabled(ZCanvas& canvas, UINT32 time) override;

    // trunc(frame count * value).
    SINT32 currentFrame() const;
};
