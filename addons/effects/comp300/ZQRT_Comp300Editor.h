#pragma once
// The compressor panel, 312 x 166: four knobs with value displays, the ratio
// switch, the meter-kind switch and two level meters with their captions.
#include "addons/effects/toolkit/ZOldGuiEditor.h"

class ZAnimRotarySwitch;

class ZQRT_Comp300Editor : public ZOldGuiEditor {
public:
    static constexpr SINT32 kWidth = 312;
    static constexpr SINT32 kHeight = 166;

    explicit ZQRT_Comp300Editor(ZEditorWrapper* wrapper);
    ~ZQRT_Comp300Editor() override;

    void createContents() override;
    void destroyContents() override;
    // The meters' captions, then the controls' legends, which keep clear of them.
    void createLegends() override;

    // Null outside the time between the layout and the closing of the panel.
    ZAnimRotarySwitch* ratioSwitch() const { return m_ratio; }

private:
    void layoutKnobsAndRatioSwitch();
    void layoutMeterSwitch();
    void layoutMeters();
    void layoutValueDisplays();
    void layoutMeterCaptions();

    ZAnimRotarySwitch* m_ratio = nullptr;
};
