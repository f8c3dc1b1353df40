/*
 * Builds the wah panel from a QrtWahLayout and keeps its Top and Bottom sliders in step with their
 * values. createContents puts down the background, then the controls, the meter and the value
 * displays, and the layout steps keep pointers to the Top slider and both slider displays.
 * setParameter uses these pointers to grey Top and to move the displays, and checks them for null
 * because destroyContents clears them.
 */
#include "addons/effects/wah/ZQRT_WahEditor.h"

#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZMultiTextView.h"
#include "addons/effects/toolkit/ZParameterStorage.h"
#include "addons/effects/toolkit/ZRotarySwitch.h"
#include "addons/effects/toolkit/ZSlideSwitch.h"
#include "addons/effects/toolkit/ZSlider.h"
#include "addons/effects/toolkit/ZTextEdit.h"
#include "addons/effects/toolkit/ZVuMeter.h"
#include "addons/effects/wah/QrtWahTables.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr ZRect kKnobHit{-4, -2, 26, 23};
constexpr ZRect kTypeSwitchRect{27, 113, 69, 150};
constexpr ZRect kTypeSwitchHit{0, -4, 65, 36};
// Four bands, each 10 high, fill the height of kTypeSwitchHit from -4 to 36 without a gap, one for
// each type.
constexpr ZRect kTypePositions[] = {{40, -4, 65, 6}, {40, 6, 65, 16}, {40, 16, 65, 26}, {40, 26, 65, 36}};
constexpr ZRect kSwitchKnob{0, 0, 13, 10};
constexpr ZRect kSlideSwitchDraw{0, 0, 28, 12};
constexpr ZRect kTopSliderRect{99, 117, 174, 127};
constexpr ZRect kBottomSliderRect{99, 127, 174, 137};
constexpr ZRect kTopSliderDraw{-2, -15, 75, 9};
constexpr ZRect kSliderHit{-3, -2, 73, 9};
// Only the starting place: setParameter later moves the display sideways. Its width of 27 and its
// top and bottom edges must match the numbers written there.
constexpr ZRect kTopDisplayRect{144, 103, 171, 114};
constexpr ZRect kBottomDisplayRect{144, 137, 171, 148};
constexpr ZColour kWhite{255, 255, 255};
constexpr SINT32 kCentred = 18;
constexpr SINT32 kOrientation = 5;
constexpr SINT32 kArcFlags = 4;

} // namespace

// The layout is held by reference, so it must outlive the editor.
ZQRT_WahEditor::ZQRT_WahEditor(ZEditorWrapper* wrapper, const QrtWahLayout& layout)
    : ZOldHoverGuiEditor(wrapper), m_layout(layout) {
    setSize(kWidth, kHeight);
}

ZQRT_WahEditor::~ZQRT_WahEditor() {
    // Closing here, while the object is still a ZQRT_WahEditor, lets the virtual destroyContents
    // reach the override below; from a base destructor it would not.
    close();
}

SINT32 ZQRT_WahEditor::displayLeft(float normalised) {
    // The display travels 62 pixels, from 78 to 140. Adding 0.5 before floor rounds to the nearest
    // pixel: 0.5 gives 31 + 78 = 109. The clamp holds values outside 0 to 1 at the ends.
    const double x = std::floor(double(normalised) * 62.0 + 78.0 + 0.5);
    return std::clamp(static_cast<SINT32>(x), SINT32(78), SINT32(140));
}

void ZQRT_WahEditor::createContents() {
    createBackground(kQrtWahBackgroundImage);
    layoutKnobsSwitchesAndSliders();
    layoutMeter();
    layoutValueDisplays();
}

void ZQRT_WahEditor::destroyContents() {
    // The pointers are dropped before the base class tears the controls down, so a later
    // setParameter finds null and not a dead control.
    m_topSlider = nullptr;
    m_topDisplay = nullptr;
    m_bottomDisplay = nullptr;
    ZOldHoverGuiEditor::destroyContents();
}

void ZQRT_WahEditor::layoutKnobsSwitchesAndSliders() {
    ZBitmap* background = getBitmap(kQrtWahBackgroundImage);
    for (SINT32 k = 0; k < m_layout.knobCount; ++k) {
        const QrtWahControlRow& row = m_layout.knobs[std::size_t(k)];
        // The knob image is a strip of 31 frames, each 22 high, 682 in all; a new image must keep
        // these numbers or they must change with it.
        ZAnimDial* dial = ZAnimDial::create(this, row.rect, row.parameter, getBitmap(kQrtWahKnobImage), 31, 22,
                                            ZPoint{0, 0}, kArcFlags, 30, 330, 11, 11);
        dial->setActiveRect(kKnobHit);
        // The offset is the knob's own corner, so the piece of background drawn behind it is the
        // piece it covers.
        dial->setBackBitmap(background, row.rect.topLeft());
        addParameterControlToBackground(dial);
    }

    ZAnimRotarySwitch* type = ZAnimRotarySwitch::create(
        this, kTypeSwitchRect, m_layout.typeParameter, getBitmap(kQrtWahTypeSwitchImage), 4, 37, ZPoint{0, 0},
        kArcFlags, 225, 315, 18, 15, kTypePositions, SINT32(std::size(kTypePositions)));
    type->setActiveRect(kTypeSwitchHit);
    type->setPointerGrab(true);
    addParameterControlToBackground(type);

    const QrtWahControlRow& slide = m_layout.slideSwitch;
    ZAnimSlideSwitch* direction = ZAnimSlideSwitch::create(
        this, slide.rect, kSwitchKnob, slide.parameter, getBitmap(kQrtWahSlideSwitchImage), 2, 12, ZPoint{0, 0},
        kOrientation);
    direction->setDrawRect(kSlideSwitchDraw);
    // Hit area and positions come from the layout, unlike those of the type switch, so each wah
    // can place this switch differently.
    direction->setActiveRect(m_layout.slideHit);
    direction->addPositions(m_layout.slidePositions.data(), SINT32(m_layout.slidePositions.size()));
    direction->setBackBitmap(background, slide.rect.topLeft());
    addParameterControlToBackground(direction);

    // The point {97, 102} is the corner of the draw area in the panel: 99 - 2 and 117 - 15. It
    // must follow any change to kTopSliderRect or kTopSliderDraw, or the background behind the
    // slider will be shifted.
    ZKnobSlider* top = ZKnobSlider::create(this, kTopSliderRect, kSwitchKnob, m_layout.top, background,
                                           ZPoint{97, 102}, getBitmap(kQrtWahSliderKnobImage), ZPoint{0, 0},
                                           kOrientation);
    top->setDrawRect(kTopSliderDraw);
    top->setActiveRect(kSliderHit);
    top->setDisabledKnob(getBitmap(kQrtWahSliderKnobDisabledImage), ZPoint{0, 0});
    top->setDisabledBackBitmap(getBitmap(kQrtWahSliderBackImage), ZPoint{0, 0});
    addParameterControlToBackground(top);
    // Only Top is kept, since Bottom is never greyed.
    m_topSlider = top;

    // No draw rect is set here, so the background point is simply the slider's own corner.
    ZKnobSlider* bottom = ZKnobSlider::create(this, kBottomSliderRect, kSwitchKnob, m_layout.bottom, background,
                                              ZPoint{99, 127}, getBitmap(kQrtWahSliderKnobImage), ZPoint{0, 0},
                                              kOrientation);
    bottom->setActiveRect(kSliderHit);
    addParameterControlToBackground(bottom);
}

void ZQRT_WahEditor::layoutMeter() {
    // The LED image holds 8 frames, each 9 high.
    ZAnimVuMeter* meter = ZAnimVuMeter::create(this, m_layout.meter, 0, getBitmap(kQrtWahLedImage), 8, 9,
                                               ZPoint{0, 0});
    addDisplayControlToBackground(meter, 0);
}

void ZQRT_WahEditor::layoutValueDisplays() {
    ZBitmap* background = getBitmap(kQrtWahBackgroundImage);
    for (SINT32 k = 0; k < m_layout.knobCount; ++k) {
        const QrtWahControlRow& row = m_layout.knobDisplays[std::size_t(k)];
        // Knob values take kEditDrag and are active; the slider values further down have neither.
        ZDrawTextEdit* display =
            ZDrawTextEdit::create(this, row.rect, row.parameter, kWhite, kCentred, 4, 0, kEditDrag);
        display->setActive(true);
        display->setBackBitmap(background, row.rect.topLeft());
        addParameterControlToBackground(display);
    }

    // The slider values share one view that shows only the one in use.
    auto* view = new ZMultiTextView(this, ZRect{0, 0, kWidth, kHeight});
    // The view starts at 0, 0 and covers the panel, so the display rects inside it can be given in
    // panel coordinates.
    addPaneToBackgroundHover(view);
    auto sliderDisplay = [&](SINT32 parameter, const ZRect& rect) {
        ZDrawTextEdit* display = ZDrawTextEdit::create(this, rect, parameter, kWhite, kCentred, 4, 0, 0);
        display->setActive(false);
        display->setBackColour(ZColour{102, 102, 102});
        display->setDisabledBackColour(ZColour{130, 130, 130});
        display->setDisabledTextStyle(ZColour{190, 190, 190}, kCentred, 4, 0);
        addParameterControlToView(view, display);
        return display;
    };
    m_topDisplay = sliderDisplay(m_layout.top, kTopDisplayRect);
    m_bottomDisplay = sliderDisplay(m_layout.bottom, kBottomDisplayRect);
}

void ZQRT_WahEditor::setParameter(SINT32 index, float value) {
    ZOldHoverGuiEditor::setParameter(index, value);
    const SINT32 b = m_layout.bottom;
    const SINT32 t = m_layout.top;
    // Other parameters need nothing beyond the base class.
    if (index != b && index != t) return;
    ZParameterStorageBase* storage = getStorage();
    if (storage && m_topSlider && m_topDisplay) {
        // The changed side is taken from the value passed in and the other from the storage, so
        // the result does not depend on whether the storage has the new value yet.
        const float topPlain = index == t ? storage->toPlain(t, value) : storage->getPlainValue(t);
        const float bottomPlain = index == b ? storage->toPlain(b, value) : storage->getPlainValue(b);
        // Equal values leave Top enabled: 100 against 100 is enabled, 50 against 100 is greyed.
        const bool enabled = topPlain >= bottomPlain;
        m_topSlider->setEnabled(enabled);
        m_topDisplay->setEnabled(enabled);
    }
    // The value belongs to whichever slider changed, so only that slider's display moves.
    const SINT32 x = displayLeft(value);
    if (index == t && m_topDisplay) m_topDisplay->setRect(ZRect{x, 103, x + 27, 114});
    if (index == b && m_bottomDisplay) m_bottomDisplay->setRect(ZRect{x, 137, x + 27, 148});
}
