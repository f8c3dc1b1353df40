/*
 * Lays out the compressor's panel from constant rectangles and fills it with toolkit controls.
 * createContents() puts down the background, then the knobs, switches, meters and value displays;
 * createLegends() adds captions beside the meters before the base class places its legends.
 * Controls are tied to parameters by number, so a knob and the display under it share one, while
 * the meters are numbered by channel. The ratio switch is the one control kept in a member, from
 * layout until destroyContents().
 */
#include "addons/effects/comp300/ZQRT_Comp300Editor.h"

#include "addons/effects/comp300/QrtComp300Tables.h"
#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZLegend.h"
#include "addons/effects/toolkit/ZRotarySwitch.h"
#include "addons/effects/toolkit/ZTextEdit.h"
#include "addons/effects/toolkit/ZToggleSwitch.h"
#include "addons/effects/toolkit/ZVornCanvasImp.h"
#include "addons/effects/toolkit/ZVuMeter.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QRect>
#include <QString>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct QrtComp300ControlRow {
    SINT32 parameter;
    ZRect rect;
};

// Parameter 2 is left out of both tables, as it belongs to the ratio switch. Each display is
// centred under its knob: 42..65 and 26..81 both have their middle at 53.5.
constexpr QrtComp300ControlRow kKnobs[] = {
    {0, {42, 52, 65, 75}}, {1, {42, 108, 65, 131}}, {3, {144, 52, 167, 75}}, {4, {144, 108, 167, 131}}};
constexpr QrtComp300ControlRow kDisplays[] = {
    {0, {26, 77, 81, 88}}, {1, {26, 133, 81, 144}}, {3, {128, 77, 183, 88}}, {4, {128, 133, 183, 144}}};
constexpr ZRect kKnobHit{-5, -5, 28, 25};
constexpr ZRect kRatioRect{93, 80, 116, 103};
// Counted from the switch's top left corner, like the areas below, and large enough to hold them
// all: they reach from -6, -8 to 33, 23.
constexpr ZRect kRatioHit{-7, -9, 34, 28};
// Ratios 2, 4, 8, 12 and 20.
constexpr ZRect kRatioPositions[] = {{-6, 15, 0, 23}, {-6, 0, 0, 8}, {9, -8, 15, 0}, {22, 0, 31, 8}, {22, 15, 33, 23}};
constexpr ZRect kMeterSwitchRect{211, 21, 271, 39};
constexpr ZRect kMeterSwitchHit{0, 0, 63, 21};
constexpr ZRect kMeterRects[] = {{200, 49, 282, 83}, {200, 102, 282, 136}};
constexpr SINT32 kArcFlags = 4;

} // namespace

ZQRT_Comp300Editor::ZQRT_Comp300Editor(ZEditorWrapper* wrapper) : ZOldGuiEditor(wrapper) {
    setSize(kWidth, kHeight);
}

ZQRT_Comp300Editor::~ZQRT_Comp300Editor() {
    // Closing here, while the object is still of this class, lets virtual calls made by close()
    // reach the destroyContents() below; from the base destructor they would get the base version.
    close();
}

void ZQRT_Comp300Editor::createContents() {
    createBackground(kQrtComp300BackgroundImage);
    layoutKnobsAndRatioSwitch();
    layoutMeterSwitch();
    layoutMeters();
    layoutValueDisplays();
}

void ZQRT_Comp300Editor::createLegends() {
    layoutMeterCaptions();
    ZOldGuiEditor::createLegends();
}

void ZQRT_Comp300Editor::destroyContents() {
    // Cleared first, so that ratioSwitch() does not return a control the base class is about to
    // take down.
    m_ratio = nullptr;
    ZOldGuiEditor::destroyContents();
}

void ZQRT_Comp300Editor::layoutKnobsAndRatioSwitch() {
    ZBitmap* background = getBitmap(kQrtComp300BackgroundImage);
    for (const QrtComp300ControlRow& row : kKnobs) {
        ZAnimDial* dial = ZAnimDial::create(this, row.rect, row.parameter, getBitmap(kQrtComp300KnobImage), 31,
                                            23, ZPoint{0, 0}, kArcFlags, 30, 330, 11, 11);
        dial->setActiveRect(kKnobHit);
        // The offset is the control's own corner, so the piece of background behind it lines up
        // with the panel.
        dial->setBackBitmap(background, row.rect.topLeft());
        addParameterControlToBackground(dial);
    }
    // The order of the areas is the order of the parameter's values: area 3 selects value 3, the
    // ratio 12.
    m_ratio = ZAnimRotarySwitch::create(this, kRatioRect, 2, getBitmap(kQrtComp300RatioImage), 5, 23, ZPoint{0, 0},
                                        kArcFlags, 60, 300, 11, 11, kRatioPositions,
                                        SINT32(std::size(kRatioPositions)));
    m_ratio->setActiveRect(kRatioHit);
    addParameterControlToBackground(m_ratio);
}

void ZQRT_Comp300Editor::layoutMeterSwitch() {
    ZAnimToggleSwitch* meter = ZAnimToggleSwitch::create(this, kMeterSwitchRect, kQrtComp300MeterParameter,
                                                         getBitmap(kQrtComp300MeterSwitchImage), 2, 18,
                                                         ZPoint{0, 0}, 0, 5, 28, 32);
    meter->setActiveRect(kMeterSwitchHit);
    addParameterControlToBackground(meter);
}

void ZQRT_Comp300Editor::layoutMeters() {
    for (SINT32 channel = 0; channel < 2; ++channel) {
        ZAnimVuMeter* meter = ZAnimVuMeter::create(this, kMeterRects[channel], channel,
                                                   getBitmap(kQrtComp300MeterImage), 31, 34, ZPoint{0, 0});
        // Meters join the display controls: their numbers 0 and 1 are channels, and among the
        // parameter controls they would mean the input and output levels.
        addDisplayControlToBackground(meter, channel);
    }
}

void ZQRT_Comp300Editor::layoutValueDisplays() {
    ZBitmap* background = getBitmap(kQrtComp300BackgroundImage);
    for (const QrtComp300ControlRow& row : kDisplays) {
        ZDrawTextEdit* display =
            ZDrawTextEdit::create(this, row.rect, row.parameter, ZColour{255, 255, 255}, 18, 4, 0, kEditDrag);
        display->setActive(true);
        display->setBackBitmap(background, row.rect.topLeft());
        addParameterControlToBackground(display);
    }
}

void ZQRT_Comp300Editor::layoutMeterCaptions() {
    // Text is measured with the fonts of a running application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    const QFontMetrics metrics(zVornPanelFont());
    QRect ink;
    SINT32 advance = 0;
    for (const char* word : kQrtComp300MeterWords) {
        // Both words are united into one box, so the caption keeps its size and baseline when the
        // word changes. The null rectangle at the start adds nothing.
        ink = ink.united(metrics.tightBoundingRect(QString::fromLatin1(word)));
        advance = std::max<SINT32>(advance, metrics.horizontalAdvance(QString::fromLatin1(word)));
    }
    // As a legend's: the ink's height, the widest word's advance and a pixel each side.
    const SINT32 width = advance + 2;
    // QRect's bottom is the last row inside, hence the 1: ink from -8 to -1 is 8 high.
    const SINT32 height = ink.bottom() + 1 - ink.top();
    // Beside each meter, right of it and centred on it, as a legend nearest its control.
    constexpr SINT32 kGap = 2;
    for (const ZRect& meter : kMeterRects) {
        // With a height of 8, the upper caption gets (49 + 83 - 8) / 2 = 62 and spans 62..70,
        // around the meter's middle at 66.
        const SINT32 top = (meter.top + meter.bottom - height) / 2;
        const ZRect box{meter.right + kGap, top, meter.right + kGap + width, top + height};
        // The captions follow the meter switch's parameter but carry no name, which tells them
        // from the switch's own legend. The negated top of the ink is the baseline's distance from
        // the top of the box.
        auto* caption = new ZLegend(this, box, kQrtComp300MeterParameter, std::string(), true, kAlignLeft,
                                    -ink.top(), kLegendRight);
        caption->setValueWords(std::vector<std::string>(std::begin(kQrtComp300MeterWords), std::end(kQrtComp300MeterWords)));
        caption->setBackBitmap(getBitmap(kQrtComp300BackgroundImage), box.topLeft());
        addParameterControlToBackground(caption);
    }
}
