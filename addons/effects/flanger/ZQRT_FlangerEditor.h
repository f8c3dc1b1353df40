#pragma once
// The flanger panel, 312 x 166: six dials with drag-editable value fields and
// the three-position type switch. The chorus block has no Mix, so its page
// hides the Mix dial and field and shows the bare panel in their place.
#include "addons/effects/toolkit/ZOldGuiEditor.h"

class ZAnimDial;
class ZBitmapPicture;
class ZTextEdit;

class ZQRT_FlangerEditor : public ZOldGuiEditor {
public:
    static constexpr SINT32 kWidth = 312;
    static constexpr SINT32 kHeight = 166;

    explicit ZQRT_FlangerEditor(ZEditorWrapper* wrapper);
    ~ZQRT_FlangerEditor() override;

    void createContents() override;
    void destroyContents() override;

    // Nothing happens unless the Mix items exist.
    virtual void showMix(bool shown);

    // Null outside the time between the layout and the closing of the panel.
    ZAnimDial* mixDial() const { return m_mixDial; }
    ZTextEdit* mixField() const { return m_mixField; }
    ZBitmapPicture* mixCover() const { return m_mixCover; }

private:
    ZAnimDial* m_mixDial = nullptr;
    ZTextEdit* m_mixField = nullptr;
    ZBitmapPicture* m_mixCover = nullptr;
};
