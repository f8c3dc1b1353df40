#pragma once
// The reverb panel, 312 x 166: nine sliders, the decay graph and a small
// display that names the parameter being changed and shows its value, then
// falls back to the effect's name 1500 ms after the last switch.
#include "addons/effects/reverb/QrtReverbTables.h"
#include "addons/effects/toolkit/ZOldGuiEditor.h"
#include "addons/effects/toolkit/ZTemplateObjectCollection.h"

class ZBitmapPicture;
class ZQRT_ReverbGraph;
class ZQRT_ReverbTextEdit;

class ZQRT_ReverbEditor : public ZOldGuiEditor {
public:
    static constexpr SINT32 kWidth = 312;
    static constexpr SINT32 kHeight = 166;
    static constexpr SINT32 kGraphTag = 30003;
    static constexpr UINT32 kDisplayHoldMs = 1500;
    static constexpr SINT32 kAtRest = -2;

    ZQRT_ReverbEditor(ZEditorWrapper* wrapper, const QrtReverbTables& tables);
    ~ZQRT_ReverbEditor() override;

    void createContents() override;
    void destroyContents() override;
    void idleHook(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers, UINT32 time) override;
    void valueChanged(SINT32 tag, float value) override;

    virtual void addPictures();
    virtual void addGraph();
    virtual void addSliders();
    virtual void addSlider(SINT32 parameter, const ZPoint& at);
    virtual void addDisplay();
    virtual void addValueField(SINT32 parameter);
    virtual void addLabel(SINT32 tag);
    virtual void updateDisplay(UINT32 ms);

    // Null outside the time between the layout and the closing of the panel.
    ZQRT_ReverbGraph* graph() const { return m_graph; }
    ZBitmapPicture* defaultLabel() const { return m_defaultLabel; }
    ZBitmapPicture* cover() const { return m_cover; }
    // Label and field of parameter 0..8, or null.
    ZBitmapPicture* label(SINT32 parameter) const;
    ZQRT_ReverbTextEdit* valueField(SINT32 parameter) const;
    SINT32 shownParameter() const { return m_shown; }
    UINT32 switchTime() const { return m_switchTime; }

private:
    void hideDisplayPanes();

    const QrtReverbTables& m_tables;
    ZTemplatePaneCollection<ZBitmapPicture> m_labels;      // not owning
    ZTemplatePaneCollection<ZQRT_ReverbTextEdit> m_fields; // not owning
    ZBitmapPicture* m_cover = nullptr;
    ZBitmapPicture* m_defaultLabel = nullptr;
    ZQRT_ReverbGraph* m_graph = nullptr;
    bool m_pending = false;
    SINT32 m_pendingParameter = kAtRest;
    SINT32 m_shown = kAtRest;
    UINT32 m_switchTime = 0;
};
