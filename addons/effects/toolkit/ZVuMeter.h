#pragma once
// Level meters: display controls whose tag is a meter channel; the panel
// editor writes the channel's current level into them on every idle pass.
#include "addons/effects/toolkit/ZControl.h"
#include "addons/effects/toolkit/ZDrawMixins.h"
#include "addons/effects/toolkit/ZGeometry.h"
#include "include/tollan_types.h"

class ZBitmap;
class ZCanvas;
class ZGuiEditor;

class ZVuMeter : public ZControl {
public:
    ZVuMeter(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);
};

// Shows strip frame trunc(frame count x level); the strip clamps 1.0 to the last frame.
class ZAnimVuMeter : public ZVuMeter, public ZDrawBack, public ZDrawAnim {
public:
    ZAnimVuMeter(ZGuiEditor* editor, const ZRect& rect, SINT32 tag);

    static ZAnimVuMeter* create(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, ZBitmap* strip,
                                SINT32 frameCount, SINT32 frameHeight, const ZPoint& source);

    void drawEnabled(ZCanvas& canvas, UINT32 time) override;
    void drawDisabled(ZCanvas& canvas, UINT32 time) override;
};
