#pragma once
// The reverb's display-only value field: its bitmap font has upper-case
// letters only, so every text it holds is upper-cased.
#include "addons/effects/toolkit/ZTextEdit.h"

class ZQRT_ReverbTextEdit : public ZFontTextEdit {
public:
    using ZFontTextEdit::ZFontTextEdit;

    // The caller hands the field to the panel editor, which owns it.
    static ZQRT_ReverbTextEdit* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* font,
                                       const char* charSet, SINT32 glyphWidth, SINT32 glyphHeight,
                                       SINT32 alignment, const ZPoint& source, SINT32 editFlags);

    void setText(const char* text) override;
    void updateText() override;

private:
    void upperCase();
};
