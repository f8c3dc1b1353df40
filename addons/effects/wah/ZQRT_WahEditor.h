#pragma once
// The wah panel, 312 x 166: knobs, the type switch, the direction (or wave)
// switch, the Top and Bottom sliders with value displays that ride along,
// and the level LED. Top below Bottom greys the Top slider and its value.
#include "addons/effects/toolkit/ZOldGuiEditor.h"

struct QrtWahLayout;
class ZKnobSlider;
class ZTextEdit;

class ZQRT_WahEditor : public ZOldHoverGuiEditor {
public:
    static constexpr SINT32 kWidth = 312;
    static constexpr SINT32 kHeight = 166;

    ZQRT_WahEditor(ZEditorWrapper* wrapper, const QrtWahLayout& layout);
    ~ZQRT_WahEditor() override;

    void createContents() override;
    void destroyContents() override;
    void setParameter(SINT32 index, float value) override;

    // Null outside the time between the layout and the closing of the panel.
    ZKnobSlider* topSlider() const { return m_topSlider; }
    ZTextEdit* topDisplay() const { return m_topDisplay; }
    ZTextEdit* bottomDisplay() const { return m_bottomDisplay; }

    // The left edge of a slider's value display for the slider's value.
    static SINT32 displayLeft(float normalised);

private:
    void layoutKnobsSwitchesAndSliders();
    void layoutMeter();
    void layoutValueDisplays();

    const QrtWahLayout& m_layout;
    ZKnobSlider* m_topSlider = nullptr;
    ZTextEdit* m_topDisplay = nullptr;
    ZTextEdit* m_bottomDisplay = nullptr;
};
