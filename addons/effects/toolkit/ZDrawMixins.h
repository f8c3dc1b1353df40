/*
 * Gives controls reusable drawing parts. Each part pairs a plain record of settings with a class
 * that keeps two such records, one per look, both starting at kind 0, so a new part is blank until
 * it is configured. Settings go in through setters for the separate values or as a whole record,
 * come out into a record the caller supplies, and are used when the control calls the draw
 * operation for its current state. The classes share no base and no state, and their member names
 * differ, so one control can inherit several without ambiguity.
 */
#pragma once
// Drawing mixins: each holds the settings of one visual element of a control,
// once for the enabled and once for the disabled look, and draws it on a
// canvas. A control inherits one or two of them beside ZControl and calls
// their draw operations from its drawEnabled and drawDisabled. A record of
// kind 0 draws nothing. Bitmaps belong to the panel editor's cache, never to
// a mixin.
#include "addons/effects/toolkit/ZGeometry.h"
#include "include/tollan_types.h"

// Forward declarations are enough here, because bitmaps appear only as pointers and canvases only
// as references. Code that uses either object needs its full definition.
class ZBitmap;
class ZCanvas;

// Pile flags: bit 1 splits horizontally (else vertically), bit 8 puts
// bitmap B's part at the end of the rectangle instead of its start.
enum : UINT8 {
    // The two flags are separate bits and can be combined: 1 | 8 = 9 splits horizontally with
    // bitmap B's part at the end, while 0 splits vertically with it at the start.
    kZPileHorizontal = 1,
    kZPileFromEnd = 8,
};

// Bitmap and colour have fields of their own, so a record can hold both at once and kind selects
// the one in use. Copying a record copies the bitmap pointer, not the picture, so the bitmap must
// outlive every copy that is still drawn.
struct ZBackRecord {
    SINT32 kind = 0; // 0 none, 1 bitmap, 2 colour
    ZBitmap* bitmap = nullptr;
    ZPoint source{0, 0};
    ZColour colour{0, 0, 0};
};

// Refers to no bitmap, so a copy depends on nothing outside itself.
struct ZLineRecord {
    SINT32 kind = 0;
    ZColour colour{0, 0, 0};
    SINT32 width = 0;
    SINT32 style = 0;
};

// Holds the style only. The string comes with each draw call, so one style can serve text that
// changes.
struct ZTextStyleRecord {
    SINT32 kind = 0;
    ZColour colour{0, 0, 0};
    SINT32 alignment = 0;
    SINT32 font1 = 0;
    SINT32 font2 = 0;
};

struct ZKnobRecord {
    SINT32 kind = 0;
    ZBitmap* bitmap = nullptr;
    ZPoint source{0, 0};
};

// The character set is stored in the record itself, so a copy carries its own characters but still
// shares the bitmap.
struct ZBitmapFontRecord {
    SINT32 kind = 0;
    ZBitmap* bitmap = nullptr;
    // Zero-filled, so a new record holds an empty, terminated set. A full set uses elements 0 to
    // 254 and leaves element 255 for the terminator.
    char charSet[256] = {}; // at most 255 characters and a terminator
    SINT32 glyphWidth = 0;
    SINT32 glyphHeight = 0;
    SINT32 alignment = 0;
    ZPoint source{0, 0}; // first glyph
};

// The frame to draw is not kept here but passed to each draw call, so advancing an animation
// leaves the record unchanged. Frames count from 0: with a frameCount of 8 they are 0 to 7.
struct ZStripRecord {
    SINT32 kind = 0;
    ZBitmap* bitmap = nullptr;
    SINT32 frameCount = 0;
    SINT32 frameHeight = 0; // 0: the height of the rectangle drawn into
    ZPoint source{0, 0};    // frame 0
};

// Both bitmaps hang on the one kind, so they are drawn or left out together. Each has its own
// source point and may be a different picture.
struct ZPileRecord {
    SINT32 kind = 0;
    ZBitmap* bitmapA = nullptr;
    ZPoint sourceA{0, 0};
    ZBitmap* bitmapB = nullptr;
    ZPoint sourceB{0, 0};
};

// This element has two visible kinds, so it offers a use operation for each, where the other
// mixins have a single show operation.
class ZDrawBack {
public:
    ZDrawBack() = default;
    virtual ~ZDrawBack();

    virtual void setBackBitmap(ZBitmap* bitmap, const ZPoint& source);
    virtual void setDisabledBackBitmap(ZBitmap* bitmap, const ZPoint& source);
    virtual void setBackColour(const ZColour& colour);
    virtual void setDisabledBackColour(const ZColour& colour);
    virtual void setBackRecord(const ZBackRecord& record);
    virtual void setDisabledBackRecord(const ZBackRecord& record);
    virtual void getBackRecord(ZBackRecord& out) const;
    virtual void getDisabledBackRecord(ZBackRecord& out) const;
    virtual void useNoBack();
    virtual void useBackBitmap();
    virtual void useBackColour();
    virtual void useNoDisabledBack();
    virtual void useDisabledBackBitmap();
    virtual void useDisabledBackColour();
    virtual void drawBack(ZCanvas& canvas, UINT32 time, const ZRect& rect);
    virtual void drawDisabledBack(ZCanvas& canvas, UINT32 time, const ZRect& rect);

protected:
    // The two looks have separate setters, so give each its settings if both draw operations are
    // to show something.
    ZBackRecord m_back;
    ZBackRecord m_disabledBack;
};

// Takes two end points per draw call instead of a rectangle, so the record need not change when
// the line moves.
class ZDrawLine {
public:
    ZDrawLine() = default;
    virtual ~ZDrawLine();

    virtual void setLine(const ZColour& colour, SINT32 width, SINT32 style);
    virtual void setDisabledLine(const ZColour& colour, SINT32 width, SINT32 style);
    virtual void setLineRecord(const ZLineRecord& record);
    virtual void setDisabledLineRecord(const ZLineRecord& record);
    virtual void getLineRecord(ZLineRecord& out) const;
    virtual void getDisabledLineRecord(ZLineRecord& out) const;
    virtual void hideLine();
    virtual void showLine();
    virtual void hideDisabledLine();
    virtual void showDisabledLine();
    virtual void drawLine(ZCanvas& canvas, UINT32 time, const ZPoint& from, const ZPoint& to);
    virtual void drawDisabledLine(ZCanvas& canvas, UINT32 time, const ZPoint& from, const ZPoint& to);

protected:
    ZLineRecord m_line;
    ZLineRecord m_disabledLine;
};

class ZDrawText {
public:
    ZDrawText() = default;
    virtual ~ZDrawText();

    virtual void setTextStyle(const ZColour& colour, SINT32 alignment, SINT32 font1, SINT32 font2);
    virtual void setDisabledTextStyle(const ZColour& colour, SINT32 alignment, SINT32 font1, SINT32 font2);
    virtual void setTextStyleRecord(const ZTextStyleRecord& record);
    virtual void setDisabledTextStyleRecord(const ZTextStyleRecord& record);
    virtual void getTextStyleRecord(ZTextStyleRecord& out) const;
    virtual void getDisabledTextStyleRecord(ZTextStyleRecord& out) const;
    virtual void hideTextStyle();
    virtual void showTextStyle();
    virtual void hideDisabledTextStyle();
    virtual void showDisabledTextStyle();
    virtual void drawStyledText(ZCanvas& canvas, UINT32 time, const ZRect& rect, const char* text);
    virtual void drawDisabledStyledText(ZCanvas& canvas, UINT32 time, const ZRect& rect, const char* text);

protected:
    ZTextStyleRecord m_textStyle;
    ZTextStyleRecord m_disabledTextStyle;
};

// The knob's place is the rectangle given to each draw call. A control moves its knob by passing
// another rectangle, not by changing the record.
class ZDrawKnob {
public:
    ZDrawKnob() = default;
    virtual ~ZDrawKnob();

    virtual void setKnob(ZBitmap* bitmap, const ZPoint& source);
    virtual void setDisabledKnob(ZBitmap* bitmap, const ZPoint& source);
    virtual void setKnobRecord(const ZKnobRecord& record);
    virtual void setDisabledKnobRecord(const ZKnobRecord& record);
    virtual void getKnobRecord(ZKnobRecord& out) const;
    virtual void getDisabledKnobRecord(ZKnobRecord& out) const;
    virtual void hideKnob();
    virtual void showKnob();
    virtual void hideDisabledKnob();
    virtual void showDisabledKnob();
    virtual void drawKnob(ZCanvas& canvas, UINT32 time, const ZRect& rect);
    virtual void drawDisabledKnob(ZCanvas& canvas, UINT32 time, const ZRect& rect);

protected:
    ZKnobRecord m_knob;
    ZKnobRecord m_disabledKnob;
};

// The setters take the character set as a C string, but the record has a fixed array for it, so a
// set of more than 255 characters cannot be kept whole.
class ZDrawFont {
public:
    ZDrawFont() = default;
    virtual ~ZDrawFont();

    virtual void setBitmapFont(ZBitmap* bitmap, const char* charSet, SINT32 glyphWidth, SINT32 glyphHeight,
                               SINT32 alignment, const ZPoint& source);
    virtual void setDisabledBitmapFont(ZBitmap* bitmap, const char* charSet, SINT32 glyphWidth,
                                       SINT32 glyphHeight, SINT32 alignment, const ZPoint& source);
    virtual void setBitmapFontRecord(const ZBitmapFontRecord& record);
    virtual void setDisabledBitmapFontRecord(const ZBitmapFontRecord& record);
    virtual void getBitmapFontRecord(ZBitmapFontRecord& out) const;
    virtual void getDisabledBitmapFontRecord(ZBitmapFontRecord& out) const;
    virtual void hideBitmapFont();
    virtual void showBitmapFont();
    virtual void hideDisabledBitmapFont();
    virtual void showDisabledBitmapFont();
    virtual void drawBitmapFontText(ZCanvas& canvas, UINT32 time, const ZRect& rect, const char* text);
    virtual void drawDisabledBitmapFontText(ZCanvas& canvas, UINT32 time, const ZRect& rect,
                                            const char* text);

protected:
    ZBitmapFontRecord m_font;
    ZBitmapFontRecord m_disabledFont;
};

// Keeps no current frame and no start time: the control chooses the frame for every draw call.
class ZDrawAnim {
public:
    ZDrawAnim() = default;
    virtual ~ZDrawAnim();

    virtual void setStrip(ZBitmap* bitmap, SINT32 frameCount, SINT32 frameHeight, const ZPoint& source);
    virtual void setDisabledStrip(ZBitmap* bitmap, SINT32 frameCount, SINT32 frameHeight,
                                  const ZPoint& source);
    virtual void setStripRecord(const ZStripRecord& record);
    virtual void setDisabledStripRecord(const ZStripRecord& record);
    virtual void getStripRecord(ZStripRecord& out) const;
    virtual void getDisabledStripRecord(ZStripRecord& out) const;
    virtual void hideStrip();
    virtual void showStrip();
    virtual void hideDisabledStrip();
    virtual void showDisabledStrip();
    virtual void drawStripFrame(ZCanvas& canvas, UINT32 time, const ZRect& rect, SINT32 frame);
    virtual void drawDisabledStripFrame(ZCanvas& canvas, UINT32 time, const ZRect& rect, SINT32 frame);

protected:
    ZStripRecord m_strip;
    ZStripRecord m_disabledStrip;
};

// Flags and split are arguments of each draw call and not settings, so the boundary between the
// two bitmaps can move from one draw to the next while the records stay as they are.
class ZDrawPile {
public:
    ZDrawPile() = default;
    virtual ~ZDrawPile();

    virtual void setPile(ZBitmap* bitmapA, const ZPoint& sourceA, ZBitmap* bitmapB, const ZPoint& sourceB);
    virtual void setDisabledPile(ZBitmap* bitmapA, const ZPoint& sourceA, ZBitmap* bitmapB,
                                 const ZPoint& sourceB);
    virtual void setPileRecord(const ZPileRecord& record);
    virtual void setDisabledPileRecord(const ZPileRecord& record);
    virtual void getPileRecord(ZPileRecord& out) const;
    virtual void getDisabledPileRecord(ZPileRecord& out) const;
    virtual void hidePile();
    virtual void showPile();
    virtual void hideDisabledPile();
    virtual void showDisabledPile();
    virtual void drawPile(ZCanvas& canvas, UINT32 time, const ZRect& rect, UINT8 flags, SINT32 split);
    virtual void drawDisabledPile(ZCanvas& canvas, UINT32 time, const ZRect& rect, UINT8 flags, SINT32 split);

protected:
    ZPileRecord m_pile;
    ZPileRecord m_disabledPile;
};
