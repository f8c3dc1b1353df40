/*
 * Lets the base field change its text first, then rewrites the result in capitals, whichever of
 * the two routes the text came by.
 */
#include "addons/effects/reverb/ZQRT_ReverbTextEdit.h"

#include <cctype>

ZQRT_ReverbTextEdit* ZQRT_ReverbTextEdit::create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag,
                                                 ZBitmap* font, const char* charSet, SINT32 glyphWidth,
                                                 SINT32 glyphHeight, SINT32 alignment, const ZPoint& source,
                                                 SINT32 editFlags) {
    auto* field = new ZQRT_ReverbTextEdit(editor, rect, tag);
    field->setBitmapFont(font, charSet, glyphWidth, glyphHeight, alignment, source);
    field->setEditFlags(editFlags);
    return field;
}

void ZQRT_ReverbTextEdit::setText(const char* text) {
    ZFontTextEdit::setText(text);
    upperCase();
}

void ZQRT_ReverbTextEdit::updateText() {
    ZFontTextEdit::updateText();
    upperCase();
}

void ZQRT_ReverbTextEdit::upperCase() {
    char buffer[256];
    getText(buffer, 255);
    // toupper is undefined for negative values, which a plain char may hold, hence the cast.
    for (char* c = buffer; *c; ++c)
        *c = char(std::toupper(static_cast<unsigned char>(*c)));
    // Must call the base version: this class's own setText calls upperCase again and would recurse
    // without end.
    ZFontTextEdit::setText(buffer);
}
