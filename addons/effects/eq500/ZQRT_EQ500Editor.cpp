/*
 * Fills the EQ panel with its background, its dials and its value fields. Dials follow the rows of
 * kQrtEq500Dials, which name their own parameter and image strip, while fields are placed by
 * parameter number from kQrtEq500FieldCorners. Bitmaps are fetched by image id, so the storage's
 * image table has to be set before the contents are created.
 */
#include "addons/effects/eq500/ZQRT_EQ500Editor.h"

#include "addons/effects/eq500/QrtEq500Tables.h"
#include "addons/effects/toolkit/ZBitmap.h"
#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZTextEdit.h"

namespace {

constexpr SINT32 kDialFrames = 31;
constexpr SINT32 kDialFrameHeight = 24;
constexpr SINT32 kArcFlags = 4;
constexpr ZRect kDialHit{-3, -3, 27, 24};
constexpr ZColour kKey{255, 0, 255};
constexpr ZColour kWhite{255, 255, 255};
constexpr SINT32 kCentred = 18;
constexpr SINT32 kFieldWidth = 49;
constexpr SINT32 kFieldHeight = 11;

} // namespace

ZQRT_EQ500Editor::ZQRT_EQ500Editor(ZEditorWrapper* wrapper) : ZOldGuiEditor(wrapper) {
    setSize(kWidth, kHeight);
}

ZQRT_EQ500Editor::~ZQRT_EQ500Editor() {
    close();
}

void ZQRT_EQ500Editor::createContents() {
    createBackground(kQrtEq500BackgroundImage);
    ZBitmap* background = getBitmap(kQrtEq500BackgroundImage);
    // The output strip is not given the key colour; its clear pixels come from the image's own
    // alpha.
    for (SINT32 id : {kQrtEq500QImage, kQrtEq500FrequencyImage, kQrtEq500GainImage})
        if (ZBitmap* strip = getBitmap(id)) strip->setKeyColour(kKey);
    for (const QrtEq500DialRow& row : kQrtEq500Dials) {
        const bool output = row.parameter == kQrtEq500OutputParameter;
        const SINT32 centreX = output ? 12 : 11;
        const SINT32 centreY = output ? 12 : 11;
        ZAnimDial* dial =
            ZAnimDial::create(this, row.rect, row.parameter, getBitmap(row.strip), kDialFrames,
                              kDialFrameHeight, ZPoint{0, 0}, kArcFlags, 30, 330, centreX, centreY);
        dial->setActiveRect(kDialHit);
        // The other dials carry the piece of background found at their own corner, so it lines up
        // with the panel around them.
        if (output)
            dial->useNoBack();
        else
            dial->setBackBitmap(background, row.rect.topLeft());
        addParameterControlToBackground(dial);
    }
    // Here the loop index is the parameter itself. Field 0 has its corner at 29, 98 and so covers
    // 29..78 by 98..109, starting right where the dial of parameter 0 ends.
    for (SINT32 p = 0; p < kQrtEq500ParameterCount; ++p) {
        const ZPoint at = kQrtEq500FieldCorners[p];
        const ZRect rect{at.x, at.y, at.x + kFieldWidth, at.y + kFieldHeight};
        ZDrawTextEdit* field = ZDrawTextEdit::create(this, rect, p, kWhite, kCentred, 4, 0, kEditDrag);
        field->setActive(true);
        field->setBackBitmap(background, at);
        addParameterControlToBackground(field);
    }
}
