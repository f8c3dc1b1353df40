/*
 * Stores how panel elements look and paints them: backgrounds, lines, styled text, knobs, bitmap
 * glyphs, strip frames and two-part piles. Each class holds a pair of records, one for the enabled
 * and one for the disabled look, and its draw methods pass the matching record to a shared paint
 * helper. The kind in a record decides whether and how it paints, and 0 paints nothing. The two
 * looks are independent, so a control that can be disabled needs both set up. Setters do not
 * redraw; a change shows at the next paint.
 */
#include "addons/effects/toolkit/ZDrawMixins.h"

#include "addons/effects/toolkit/ZCanvas.h"

#include <cstring>

namespace {

void copyCharSet(char (&out)[256], const char* text) {
    // Clearing the whole buffer first supplies the terminator, which strncpy leaves out when the
    // text fills its 255 bytes. Longer sets are cut to 255 characters, and a null pointer gives an
    // empty set.
    std::memset(out, 0, sizeof out);
    if (text) {
        std::strncpy(out, text, sizeof out - 1);
    }
}

void paintBack(const ZBackRecord& b, ZCanvas& canvas, const ZRect& rect) {
    // Kind 1 is a bitmap and 2 a plain colour; another kind, or kind 1 with a null bitmap, leaves
    // the area as it was.
    if (b.kind == 1 && b.bitmap) {
        canvas.drawBitmap(b.bitmap, rect, b.source);
    } else if (b.kind == 2) {
        canvas.setColour(b.colour);
        canvas.fillRect(rect);
    }
}

void paintLine(const ZLineRecord& l, ZCanvas& canvas, const ZPoint& from, const ZPoint& to) {
    if (l.kind != 1) {
        return;
    }
    // Colour, width and style are set before the line is drawn, so it does not depend on earlier
    // drawing; they are not put back afterwards.
    canvas.setColour(l.colour);
    canvas.setLineWidth(l.width);
    canvas.setLineStyle(l.style);
    canvas.moveTo(from);
    canvas.lineTo(to);
}

void paintText(const ZTextStyleRecord& s, ZCanvas& canvas, const ZRect& rect, const char* text) {
    if (s.kind != 1) {
        return;
    }
    canvas.setColour(s.colour);
    canvas.setFont(s.font1, s.font2);
    // A null text is passed on as an empty string, whereas paintFont returns early on null.
    canvas.drawText(text ? text : "", rect, s.alignment);
}

void paintKnob(const ZKnobRecord& k, ZCanvas& canvas, const ZRect& rect) {
    if (k.kind == 1 && k.bitmap) {
        canvas.drawBitmap(k.bitmap, rect, k.source);
    }
}

void paintFont(const ZBitmapFontRecord& g, ZCanvas& canvas, const ZRect& rect, const char* text) {
    if (g.kind != 1 || !g.bitmap || !text) {
        return;
    }
    const SINT32 n = static_cast<SINT32>(std::strlen(text));
    // Glyphs have a fixed width, so the text width is a product: 3 glyphs of 8 are 24 wide. In a
    // rectangle from 0 to 100 they start at 0 for left, 38 for centre and 76 for right.
    const SINT32 total = n * g.glyphWidth;
    SINT32 x;
    // Left is tested before centre, and right is what remains when neither bit is set. Text wider
    // than the rectangle is not shortened here; centred, it starts to the left of it.
    if (g.alignment & kAlignLeft) {
        x = rect.left;
    } else if (g.alignment & kAlignHCentre) {
        x = (rect.left + rect.right - total) / 2;
    } else {
        x = rect.right - total;
    }
    SINT32 y;
    if (g.alignment & kAlignTop) {
        y = rect.top;
    } else if (g.alignment & kAlignVCentre) {
        y = (rect.top + rect.bottom - g.glyphHeight) / 2;
    } else {
        y = rect.bottom - g.glyphHeight;
    }
    ZRect dest{x, y, x + g.glyphWidth, y + g.glyphHeight};
    for (SINT32 k = 0; k < n; ++k) {
        // A character missing from the set is drawn as the first glyph.
        const char* found = text[k] ? std::strchr(g.charSet, text[k]) : nullptr;
        // The position in the set is the row in the bitmap, so glyphs must be stacked in the order
        // of the set. With the set 0123456789 and a height of 12, the digit 7 is taken 84 pixels
        // below the source; a character listed twice uses its first place.
        const SINT32 i = found ? static_cast<SINT32>(found - g.charSet) : 0;
        canvas.drawBitmap(g.bitmap, dest, ZPoint{g.source.x, g.source.y + i * g.glyphHeight});
        dest.left += g.glyphWidth;
        dest.right += g.glyphWidth;
    }
}

void paintStrip(const ZStripRecord& a, ZCanvas& canvas, const ZRect& rect, SINT32 frame) {
    if (a.kind != 1 || !a.bitmap) {
        return;
    }
    // Clamping lets callers derive the frame from a value outside 0..1, which setValue allows: the
    // first or last frame is shown instead.
    if (frame < 0) {
        frame = 0;
    }
    if (frame > a.frameCount - 1) {
        frame = a.frameCount - 1;
    }
    // A frame height of 0 means that frames are as tall as the target: in a 40-pixel rectangle
    // frame 3 starts 120 pixels below the source.
    const SINT32 h = a.frameHeight != 0 ? a.frameHeight : rect.bottom - rect.top;
    canvas.drawBitmap(a.bitmap, rect, ZPoint{a.source.x, a.source.y + frame * h});
}

void paintPile(const ZPileRecord& p, ZCanvas& canvas, const ZRect& r, UINT8 flags, SINT32 s) {
    if (p.kind != 1 || !p.bitmapA || !p.bitmapB) {
        return;
    }
    // Bitmap B gets s pixels and bitmap A the rest, counted from the left or top, or from the
    // right or bottom with the from-end flag. s is not limited here, so callers must keep it
    // between 0 and the extent.
    ZRect a = r;
    ZRect b = r;
    ZPoint sourceA = p.sourceA;
    ZPoint sourceB = p.sourceB;
    const bool fromEnd = (flags & kZPileFromEnd) != 0;
    if (flags & kZPileHorizontal) {
        if (fromEnd) {
            // In 100 pixels with s at 30, A covers 0 to 70 and B 70 to 100. The source of B moves
            // on by the same 70, so its picture is uncovered in place instead of sliding along.
            a.right = r.right - s;
            b.left = r.right - s;
            sourceB.x += r.right - r.left - s;
        } else {
            // Here B covers 0 to 30 and A 30 to 100, so it is A that skips the 30 source pixels
            // hidden by B.
            a.left = r.left + s;
            b.right = r.left + s;
            sourceA.x += s;
        }
    } else {
        if (fromEnd) {
            a.bottom = r.bottom - s;
            b.top = r.bottom - s;
            sourceB.y += r.bottom - r.top - s;
        } else {
            a.top = r.top + s;
            b.bottom = r.top + s;
            sourceA.y += s;
        }
    }
    canvas.drawBitmap(p.bitmapA, a, sourceA);
    canvas.drawBitmap(p.bitmapB, b, sourceB);
}

} // namespace

// ---- ZDrawBack ----

ZDrawBack::~ZDrawBack() = default;

// Setting a bitmap also selects it; a colour set before stays in the record and can be brought
// back with useBackColour.
void ZDrawBack::setBackBitmap(ZBitmap* bitmap, const ZPoint& source) {
    m_back.bitmap = bitmap;
    m_back.source = source;
    m_back.kind = 1;
}

void ZDrawBack::setDisabledBackBitmap(ZBitmap* bitmap, const ZPoint& source) {
    m_disabledBack.bitmap = bitmap;
    m_disabledBack.source = source;
    m_disabledBack.kind = 1;
}

void ZDrawBack::setBackColour(const ZColour& colour) {
    m_back.colour = colour;
    m_back.kind = 2;
}

void ZDrawBack::setDisabledBackColour(const ZColour& colour) {
    m_disabledBack.colour = colour;
    m_disabledBack.kind = 2;
}

// The record replaces everything including the kind, so one of kind 0 also switches the background
// off.
void ZDrawBack::setBackRecord(const ZBackRecord& record) {
    m_back = record;
}
void ZDrawBack::setDisabledBackRecord(const ZBackRecord& record) {
    m_disabledBack = record;
}
void ZDrawBack::getBackRecord(ZBackRecord& out) const {
    out = m_back;
}
void ZDrawBack::getDisabledBackRecord(ZBackRecord& out) const {
    out = m_disabledBack;
}
void ZDrawBack::useNoBack() {
    m_back.kind = 0;
}
void ZDrawBack::useBackBitmap() {
    m_back.kind = 1;
}
void ZDrawBack::useBackColour() {
    m_back.kind = 2;
}
void ZDrawBack::useNoDisabledBack() {
    m_disabledBack.kind = 0;
}
void ZDrawBack::useDisabledBackBitmap() {
    m_disabledBack.kind = 1;
}
void ZDrawBack::useDisabledBackColour() {
    m_disabledBack.kind = 2;
}

void ZDrawBack::drawBack(ZCanvas& canvas, UINT32, const ZRect& rect) {
    paintBack(m_back, canvas, rect);
}

// There is no fallback to the enabled background: if the disabled kind is 0, nothing is painted.
void ZDrawBack::drawDisabledBack(ZCanvas& canvas, UINT32, const ZRect& rect) {
    paintBack(m_disabledBack, canvas, rect);
}

// ---- ZDrawLine ----

ZDrawLine::~ZDrawLine() = default;

// Setting the line also makes it visible, so hideLine has to come after this call to have an
// effect.
void ZDrawLine::setLine(const ZColour& colour, SINT32 width, SINT32 style) {
    m_line.colour = colour;
    m_line.width = width;
    m_line.style = style;
    m_line.kind = 1;
}

void ZDrawLine::setDisabledLine(const ZColour& colour, SINT32 width, SINT32 style) {
    m_disabledLine.colour = colour;
    m_disabledLine.width = width;
    m_disabledLine.style = style;
    m_disabledLine.kind = 1;
}

void ZDrawLine::setLineRecord(const ZLineRecord& record) {
    m_line = record;
}
void ZDrawLine::setDisabledLineRecord(const ZLineRecord& record) {
    m_disabledLine = record;
}
void ZDrawLine::getLineRecord(ZLineRecord& out) const {
    out = m_line;
}
void ZDrawLine::getDisabledLineRecord(ZLineRecord& out) const {
    out = m_disabledLine;
}
void ZDrawLine::hideLine() {
    m_line.kind = 0;
}
void ZDrawLine::showLine() {
    m_line.kind = 1;
}
void ZDrawLine::hideDisabledLine() {
    m_disabledLine.kind = 0;
}
void ZDrawLine::showDisabledLine() {
    m_disabledLine.kind = 1;
}

// The record is read at the moment of the call, which lets ZDrawDial swap in a colour for one line
// and restore it.
void ZDrawLine::drawLine(ZCanvas& canvas, UINT32, const ZPoint& from, const ZPoint& to) {
    paintLine(m_line, canvas, from, to);
}

void ZDrawLine::drawDisabledLine(ZCanvas& canvas, UINT32, const ZPoint& from, const ZPoint& to) {
    paintLine(m_disabledLine, canvas, from, to);
}

// ---- ZDrawText ----

ZDrawText::~ZDrawText() = default;

void ZDrawText::setTextStyle(const ZColour& colour, SINT32 alignment, SINT32 font1, SINT32 font2) {
    m_textStyle.colour = colour;
    m_textStyle.alignment = alignment;
    m_textStyle.font1 = font1;
    m_textStyle.font2 = font2;
    m_textStyle.kind = 1;
}

void ZDrawText::setDisabledTextStyle(const ZColour& colour, SINT32 alignment, SINT32 font1, SINT32 font2) {
    m_disabledTextStyle.colour = colour;
    m_disabledTextStyle.alignment = alignment;
    m_disabledTextStyle.font1 = font1;
    m_disabledTextStyle.font2 = font2;
    m_disabledTextStyle.kind = 1;
}

void ZDrawText::setTextStyleRecord(const ZTextStyleRecord& record) {
    m_textStyle = record;
}
void ZDrawText::setDisabledTextStyleRecord(const ZTextStyleRecord& record) {
    m_disabledTextStyle = record;
}
void ZDrawText::getTextStyleRecord(ZTextStyleRecord& out) const {
    out = m_textStyle;
}
void ZDrawText::getDisabledTextStyleRecord(ZTextStyleRecord& out) const {
    out = m_disabledTextStyle;
}
// With kind 0 drawStyledText returns before it touches the canvas, so the colour and font set
// there stay as they were.
void ZDrawText::hideTextStyle() {
    m_textStyle.kind = 0;
}
void ZDrawText::showTextStyle() {
    m_textStyle.kind = 1;
}
void ZDrawText::hideDisabledTextStyle() {
    m_disabledTextStyle.kind = 0;
}
void ZDrawText::showDisabledTextStyle() {
    m_disabledTextStyle.kind = 1;
}

void ZDrawText::drawStyledText(ZCanvas& canvas, UINT32, const ZRect& rect, const char* text) {
    paintText(m_textStyle, canvas, rect, text);
}

void ZDrawText::drawDisabledStyledText(ZCanvas& canvas, UINT32, const ZRect& rect, const char* text) {
    paintText(m_disabledTextStyle, canvas, rect, text);
}

// ---- ZDrawKnob ----

ZDrawKnob::~ZDrawKnob() = default;

// A null bitmap is accepted and leaves the knob unpainted, even though the kind is 1.
void ZDrawKnob::setKnob(ZBitmap* bitmap, const ZPoint& source) {
    m_knob.bitmap = bitmap;
    m_knob.source = source;
    m_knob.kind = 1;
}

void ZDrawKnob::setDisabledKnob(ZBitmap* bitmap, const ZPoint& source) {
    m_disabledKnob.bitmap = bitmap;
    m_disabledKnob.source = source;
    m_disabledKnob.kind = 1;
}

void ZDrawKnob::setKnobRecord(const ZKnobRecord& record) {
    m_knob = record;
}
void ZDrawKnob::setDisabledKnobRecord(const ZKnobRecord& record) {
    m_disabledKnob = record;
}
void ZDrawKnob::getKnobRecord(ZKnobRecord& out) const {
    out = m_knob;
}
void ZDrawKnob::getDisabledKnobRecord(ZKnobRecord& out) const {
    out = m_disabledKnob;
}
void ZDrawKnob::hideKnob() {
    m_knob.kind = 0;
}
// Brings back the bitmap and source stored before hideKnob.
void ZDrawKnob::showKnob() {
    m_knob.kind = 1;
}
void ZDrawKnob::hideDisabledKnob() {
    m_disabledKnob.kind = 0;
}
void ZDrawKnob::showDisabledKnob() {
    m_disabledKnob.kind = 1;
}

void ZDrawKnob::drawKnob(ZCanvas& canvas, UINT32, const ZRect& rect) {
    paintKnob(m_knob, canvas, rect);
}

void ZDrawKnob::drawDisabledKnob(ZCanvas& canvas, UINT32, const ZRect& rect) {
    paintKnob(m_disabledKnob, canvas, rect);
}

// ---- ZDrawFont ----

ZDrawFont::~ZDrawFont() = default;

void ZDrawFont::setBitmapFont(ZBitmap* bitmap, const char* charSet, SINT32 glyphWidth, SINT32 glyphHeight,
                              SINT32 alignment, const ZPoint& source) {
    m_font.bitmap = bitmap;
    // The set is copied, so the caller's string may go away after the call.
    copyCharSet(m_font.charSet, charSet);
    m_font.glyphWidth = glyphWidth;
    m_font.glyphHeight = glyphHeight;
    m_font.alignment = alignment;
    m_font.source = source;
    m_font.kind = 1;
}

// Enabled and disabled fonts have separate sets and glyph sizes, so the same text may take a
// different width when the control is disabled.
void ZDrawFont::setDisabledBitmapFont(ZBitmap* bitmap, const char* charSet, SINT32 glyphWidth,
                                      SINT32 glyphHeight, SINT32 alignment, const ZPoint& source) {
    m_disabledFont.bitmap = bitmap;
    copyCharSet(m_disabledFont.charSet, charSet);
    m_disabledFont.glyphWidth = glyphWidth;
    m_disabledFont.glyphHeight = glyphHeight;
    m_disabledFont.alignment = alignment;
    m_disabledFont.source = source;
    m_disabledFont.kind = 1;
}

// A record copied in always ends up terminated, whatever its set holds.
void ZDrawFont::setBitmapFontRecord(const ZBitmapFontRecord& record) {
    m_font = record;
    // paintFont searches the set as a C string; without a terminator the search could run past the
    // array.
    m_font.charSet[255] = 0;
}

void ZDrawFont::setDisabledBitmapFontRecord(const ZBitmapFontRecord& record) {
    m_disabledFont = record;
    m_disabledFont.charSet[255] = 0;
}

void ZDrawFont::getBitmapFontRecord(ZBitmapFontRecord& out) const {
    out = m_font;
}
void ZDrawFont::getDisabledBitmapFontRecord(ZBitmapFontRecord& out) const {
    out = m_disabledFont;
}
void ZDrawFont::hideBitmapFont() {
    m_font.kind = 0;
}
void ZDrawFont::showBitmapFont() {
    m_font.kind = 1;
}
void ZDrawFont::hideDisabledBitmapFont() {
    m_disabledFont.kind = 0;
}
void ZDrawFont::showDisabledBitmapFont() {
    m_disabledFont.kind = 1;
}

void ZDrawFont::drawBitmapFontText(ZCanvas& canvas, UINT32, const ZRect& rect, const char* text) {
    paintFont(m_font, canvas, rect, text);
}

void ZDrawFont::drawDisabledBitmapFontText(ZCanvas& canvas, UINT32, const ZRect& rect, const char* text) {
    paintFont(m_disabledFont, canvas, rect, text);
}

// ---- ZDrawAnim ----

ZDrawAnim::~ZDrawAnim() = default;

// A height of 0 is stored as it is and resolved at paint time from the target rectangle, so the
// frame height then follows that rectangle.
void ZDrawAnim::setStrip(ZBitmap* bitmap, SINT32 frameCount, SINT32 frameHeight, const ZPoint& source) {
    m_strip.bitmap = bitmap;
    m_strip.frameCount = frameCount;
    m_strip.frameHeight = frameHeight;
    m_strip.source = source;
    m_strip.kind = 1;
}

// The frame count may differ from that of the enabled strip, so callers must work out the frame
// for this strip, as ZAnimDial does.
void ZDrawAnim::setDisabledStrip(ZBitmap* bitmap, SINT32 frameCount, SINT32 frameHeight,
                                 const ZPoint& source) {
    m_disabledStrip.bitmap = bitmap;
    m_disabledStrip.frameCount = frameCount;
    m_disabledStrip.frameHeight = frameHeight;
    m_disabledStrip.source = source;
    m_disabledStrip.kind = 1;
}

void ZDrawAnim::setStripRecord(const ZStripRecord& record) {
    m_strip = record;
}
void ZDrawAnim::setDisabledStripRecord(const ZStripRecord& record) {
    m_disabledStrip = record;
}
void ZDrawAnim::getStripRecord(ZStripRecord& out) const {
    out = m_strip;
}
void ZDrawAnim::getDisabledStripRecord(ZStripRecord& out) const {
    out = m_disabledStrip;
}
void ZDrawAnim::hideStrip() {
    m_strip.kind = 0;
}
void ZDrawAnim::showStrip() {
    m_strip.kind = 1;
}
void ZDrawAnim::hideDisabledStrip() {
    m_disabledStrip.kind = 0;
}
void ZDrawAnim::showDisabledStrip() {
    m_disabledStrip.kind = 1;
}

void ZDrawAnim::drawStripFrame(ZCanvas& canvas, UINT32, const ZRect& rect, SINT32 frame) {
    paintStrip(m_strip, canvas, rect, frame);
}

void ZDrawAnim::drawDisabledStripFrame(ZCanvas& canvas, UINT32, const ZRect& rect, SINT32 frame) {
    paintStrip(m_disabledStrip, canvas, rect, frame);
}

// ---- ZDrawPile ----

ZDrawPile::~ZDrawPile() = default;

// Both bitmaps are needed: with either one null the pile paints nothing, not even the other part.
void ZDrawPile::setPile(ZBitmap* bitmapA, const ZPoint& sourceA, ZBitmap* bitmapB, const ZPoint& sourceB) {
    m_pile.bitmapA = bitmapA;
    m_pile.sourceA = sourceA;
    m_pile.bitmapB = bitmapB;
    m_pile.sourceB = sourceB;
    m_pile.kind = 1;
}

void ZDrawPile::setDisabledPile(ZBitmap* bitmapA, const ZPoint& sourceA, ZBitmap* bitmapB,
                                const ZPoint& sourceB) {
    m_disabledPile.bitmapA = bitmapA;
    m_disabledPile.sourceA = sourceA;
    m_disabledPile.bitmapB = bitmapB;
    m_disabledPile.sourceB = sourceB;
    m_disabledPile.kind = 1;
}

void ZDrawPile::setPileRecord(const ZPileRecord& record) {
    m_pile = record;
}
void ZDrawPile::setDisabledPileRecord(const ZPileRecord& record) {
    m_disabledPile = record;
}
void ZDrawPile::getPileRecord(ZPileRecord& out) const {
    out = m_pile;
}
void ZDrawPile::getDisabledPileRecord(ZPileRecord& out) const {
    out = m_disabledPile;
}
void ZDrawPile::hidePile() {
    m_pile.kind = 0;
}
void ZDrawPile::showPile() {
    m_pile.kind = 1;
}
void ZDrawPile::hideDisabledPile() {
    m_disabledPile.kind = 0;
}
void ZDrawPile::showDisabledPile() {
    m_disabledPile.kind = 1;
}

// Flags and split are not stored: the caller passes them for each paint, while the bitmaps come
// from the record.
void ZDrawPile::drawPile(ZCanvas& canvas, UINT32, const ZRect& rect, UINT8 flags, SINT32 split) {
    paintPile(m_pile, canvas, rect, flags, split);
}

// The same flags and split give the same division as in the enabled look, filled from the disabled
// bitmaps.
void ZDrawPile::drawDisabledPile(ZCanvas& canvas, UINT32, const ZRect& rect, UINT8 flags, SINT32 split) {
    paintPile(m_disabledPile, canvas, rect, flags, split);
}
