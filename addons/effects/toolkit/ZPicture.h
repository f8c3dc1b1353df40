#pragma once
// Passive panel elements showing a bitmap: a fixed one, or a strip frame chosen
// by the value. They are controls so a parameter can drive them, but they
// never take mouse input.
#include "addons/effects/toolkit/ZControl.h"
#include "addons/effects/toolkit/ZDrawMixins.h"
#include "addons/effects/toolkit/ZGeometry.h"
#include "include/tollan_types.h"

class ZBitmap;
class ZCanvas;
class ZGuiEditor;

class ZPicture : public ZControl {
public:
    ZPicture(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
};

class ZBitmapPicture : public ZPicture, public ZDrawBack {
public:
    ZBitmapPicture(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);

    static ZBitmapPicture* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* background,
                                  const ZPoint& source);

    void drawEnabled(ZCanvas& canvas, UINT32 time) override;
    void drawDisabled(ZCanvas& canvas, UINT32 time) override;
};

class ZAnimPicture : public ZPicture, public ZDrawBack, public ZDrawAnim {
public:
    ZAnimPicture(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);

    static ZAnimPicture* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* strip,
                                SINT32 frameCount, SINT32 frameHeight, const ZPoint& source);

    void drawEnabled(ZCanvas& canvas, UINT32 time) override;
    void drawDisabled(ZCanvas& canvas, UINT32 time) override;
};
