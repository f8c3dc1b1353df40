#pragma once
// The phaser panel, 312 x 166: dials with drag-editable value fields, the
// rotary stage switch and the slide mode switch. The Color dial, its field
// and the area behind them are enabled only for some stage and mode pairs.
#include "addons/effects/toolkit/ZOldGuiEditor.h"

struct QrtPhaserTables;
class ZAnimDial;
class ZBitmapPicture;
class ZTextEdit;

class ZQRT_PhaserEditor : public ZOldGuiEditor {
public:
    static constexpr SINT32 kWidth = 312;
    static constexpr SINT32 kHeight = 166;

    ZQRT_PhaserEditor(ZEditorWrapper* wrapper, const QrtPhaserTables& tables);
    ~ZQRT_PhaserEditor() override;

    void createContents() override;
    void destroyContents() override;
    void setParameter(SINT32 index, float value) override;

    // Null outside the time between the layout and the closing of the panel.
    ZAnimDial* colorDial() const { return m_colorDial; }
    ZTextEdit* colorField() const { return m_colorField; }
    ZBitmapPicture* colorCover() const { return m_colorCover; }

private:
    void layoutColorCover();
    void layoutDialsAndStageSwitch();
    void layoutModeSwitch();
    void layoutValueFields();

    const QrtPhaserTables& m_tables;
    ZAnimDial* m_colorDial = nullptr;
    ZTextEdit* m_colorField = nullptr;
    ZBitmapPicture* m_colorCover = nullptr;
};
