/*
 * Lays out the reverb panel and runs the small display that shows the label and value of the
 * parameter last changed. valueChanged only notes the parameter; the next idle pass switches the
 * display in updateDisplay, and once kDisplayHoldMs has gone by without a change the reverb's
 * default label returns. The labels and value fields are all made at layout time, hidden and
 * stacked on one spot. Their position in the lists is the parameter number, which the lookups rely
 * on.
 */
#include "addons/effects/reverb/ZQRT_ReverbEditor.h"

#include "addons/effects/reverb/ZQRT_ReverbGraph.h"
#include "addons/effects/reverb/ZQRT_ReverbTextEdit.h"
#include "addons/effects/toolkit/ZParameterStorage.h"
#include "addons/effects/toolkit/ZPicture.h"
#include "addons/effects/toolkit/ZSlider.h"

namespace {

constexpr ZRect kTitleRect{48, 68, 148, 80};
constexpr ZRect kCoverRect{193, 71, 286, 90};
constexpr ZRect kGraphRect{24, 10, 296, 57};
constexpr ZRect kDotRect{51, 45, 54, 48};
constexpr SINT32 kDotRows = 8;
constexpr ZRect kSliderKnob{0, 0, 9, 14};
constexpr ZRect kSliderHit{-1, -1, 64, 13};
constexpr SINT32 kSliderWidth = 64;
constexpr SINT32 kSliderHeight = 14;
constexpr SINT32 kOrientation = 5;
constexpr ZRect kLabelRect{193, 71, 286, 80};
constexpr SINT32 kLabelRowHeight = 9;
constexpr ZRect kFieldRect{194, 83, 285, 90};
constexpr char kFontGlyphs[] = "0123456789 .HKMSZ";
constexpr SINT32 kGlyphSize = 7;
constexpr SINT32 kRightCentred = 20;
constexpr SINT32 kLabelBase = 1000;

struct SliderRow {
    SINT32 parameter;
    ZPoint at;
};
// Rows in a column stand 14 apart, exactly a slider's height, so neighbours meet without
// overlapping.
constexpr SliderRow kSliders[] = {{0, {95, 83}},   {2, {95, 97}},   {3, {95, 111}},
                                  {4, {95, 125}},  {1, {95, 139}},  {5, {227, 97}},
                                  {6, {227, 111}}, {7, {227, 125}}, {8, {227, 139}}};
// Label tag of parameters 0..8: the strip's rows run in slider order.
constexpr SINT32 kLabelTags[] = {1000, 1004, 1001, 1002, 1003, 1005, 1006, 1007, 1008};
// Parameters 0..8 have a label and a field. Graph Select, 9, has neither, and updateDisplay leaves
// the display alone for it.
constexpr SINT32 kDisplayedParameters = SINT32(std::size(kLabelTags));

} // namespace

ZQRT_ReverbEditor::ZQRT_ReverbEditor(ZEditorWrapper* wrapper, const QrtReverbTables& tables)
    : ZOldGuiEditor(wrapper), m_tables(tables) {
    setSize(kWidth, kHeight);
}

ZQRT_ReverbEditor::~ZQRT_ReverbEditor() {
    // Called here, while virtual calls still reach this class's destroyContents; from the base
    // destructor they no longer would.
    close();
}

void ZQRT_ReverbEditor::createContents() {
    // The order matters where controls overlap: the cover comes with the pictures, before the
    // labels and fields that lie on top of it.
    createBackground(kQrtReverbBackgroundImage);
    addPictures();
    addGraph();
    addSliders();
    addDisplay();
}

void ZQRT_ReverbEditor::destroyContents() {
    // The lists and pointers are emptied before the base class takes the controls down, so none is
    // left dangling. With m_graph null, valueChanged ignores late changes, and with empty lists
    // label and valueField return null.
    m_labels.removeAll(false);
    m_fields.removeAll(false);
    m_cover = nullptr;
    m_defaultLabel = nullptr;
    m_graph = nullptr;
    m_pending = false;
    m_pendingParameter = kAtRest;
    m_shown = kAtRest;
    m_switchTime = 0;
    ZOldGuiEditor::destroyContents();
}

void ZQRT_ReverbEditor::addPictures() {
    addParameterControlToBackground(
        ZBitmapPicture::create(this, kTitleRect, -2, getBitmap(kQrtReverbTitleImage), ZPoint{0, 0}));
    // The cover shows the piece of background that belongs at its own place and spans both the
    // label and the field. Marking it dirty therefore wipes the old text before a new one is
    // drawn.
    m_cover = ZBitmapPicture::create(this, kCoverRect, -2, getBitmap(kQrtReverbBackgroundImage),
                                     kCoverRect.topLeft());
    addParameterControlToBackground(m_cover);
}

void ZQRT_ReverbEditor::addGraph() {
    ZBitmap* background = getBitmap(kQrtReverbBackgroundImage);
    m_graph = ZQRT_ReverbGraph::create(this, kGraphRect, kGraphTag, {background, background, background},
                                       kGraphRect.topLeft(), getBitmap(kQrtReverbDotImage), kDotRect,
                                       kDotRows, m_tables.graph);
    addParameterControlToBackground(m_graph);
}

void ZQRT_ReverbEditor::addSliders() {
    for (const SliderRow& row : kSliders)
        addSlider(row.parameter, row.at);
}

void ZQRT_ReverbEditor::addSlider(SINT32 parameter, const ZPoint& at) {
    const ZRect rect{at.x, at.y, at.x + kSliderWidth, at.y + kSliderHeight};
    ZKnobSlider* slider =
        ZKnobSlider::create(this, rect, kSliderKnob, parameter, getBitmap(kQrtReverbBackgroundImage), at,
                            getBitmap(kQrtReverbSliderKnobImage), ZPoint{0, 0}, kOrientation);
    // The active rectangle is given relative to the slider, not to the panel, so one constant
    // serves every row.
    slider->setActiveRect(kSliderHit);
    addParameterControlToBackground(slider);
}

void ZQRT_ReverbEditor::addDisplay() {
    // Labels and fields are added in parameter order, whatever the order of the strip or the
    // sliders, so that list entry p belongs to parameter p.
    for (SINT32 p = 0; p < kDisplayedParameters; ++p) {
        addLabel(kLabelTags[p]);
        addValueField(p);
    }
    addLabel(m_tables.defaultLabel);
    // The default label is made like the others and then taken out of the list again. That leaves
    // one label per displayed parameter and keeps hideDisplayPanes from touching it.
    m_defaultLabel = m_labels.atChecked(m_labels.count() - 1);
    m_labels.remove(m_defaultLabel, false);
    if (m_defaultLabel) m_defaultLabel->show();
}

void ZQRT_ReverbEditor::addValueField(SINT32 parameter) {
    ZQRT_ReverbTextEdit* field =
        ZQRT_ReverbTextEdit::create(this, kFieldRect, parameter, getBitmap(kQrtReverbFontImage), kFontGlyphs,
                                    kGlyphSize, kGlyphSize, kRightCentred, ZPoint{0, 0}, 0);
    field->setBackBitmap(getBitmap(kQrtReverbBackgroundImage), kFieldRect.topLeft());
    field->hide();
    addParameterControlToBackground(field);
    m_fields.add(field);
}

void ZQRT_ReverbEditor::addLabel(SINT32 tag) {
    // The tag selects the row of the label strip: 1004, for Diffusion, starts 9 x 4 = 36 down. The
    // default labels 1009 and 1010 are rows 9 and 10.
    ZBitmapPicture* label = ZBitmapPicture::create(this, kLabelRect, tag, getBitmap(kQrtReverbLabelImage),
                                                   ZPoint{0, kLabelRowHeight * (tag - kLabelBase)});
    label->hide();
    addParameterControlToBackground(label);
    m_labels.add(label);
}

ZBitmapPicture* ZQRT_ReverbEditor::label(SINT32 parameter) const {
    // Null for a number out of range, which includes every number before the layout and after the
    // panel is closed.
    return parameter >= 0 && parameter < m_labels.count() ? m_labels.atChecked(parameter) : nullptr;
}

ZQRT_ReverbTextEdit* ZQRT_ReverbEditor::valueField(SINT32 parameter) const {
    return parameter >= 0 && parameter < m_fields.count() ? m_fields.atChecked(parameter) : nullptr;
}

void ZQRT_ReverbEditor::idleHook(ZEvent& event, const ZPoint& point, SINT32 buttons, SINT32 modifiers,
                                 UINT32 time) {
    // The base pass runs first, so a change it reports through valueChanged reaches the display in
    // this same call.
    ZOldGuiEditor::idleHook(event, point, buttons, modifiers, time);
    updateDisplay(time);
}

void ZQRT_ReverbEditor::valueChanged(SINT32 tag, float value) {
    ZOldGuiEditor::valueChanged(tag, value);
    ZParameterStorageBase* storage = getStorage();
    if (!storage || !m_graph || tag < 0 || tag > storage->parameterCount()) return;
    // Only the latest change is kept: if two parameters move between idle passes, the display goes
    // straight to the second.
    m_pending = true;
    m_pendingParameter = tag;
}

void ZQRT_ReverbEditor::hideDisplayPanes() {
    for (SINT32 i = 0; i < m_labels.count(); ++i)
        if (ZBitmapPicture* l = m_labels.atChecked(i)) l->hide();
    for (SINT32 i = 0; i < m_fields.count(); ++i)
        if (ZQRT_ReverbTextEdit* f = m_fields.atChecked(i)) f->hide();
}

void ZQRT_ReverbEditor::updateDisplay(UINT32 ms) {
    ZParameterStorageBase* storage = getStorage();
    if (m_pending) {
        const SINT32 i = m_pendingParameter;
        const SINT32 count = storage ? storage->parameterCount() : 0;
        // A parameter that is already shown needs no switch, only a new hold time. Graph Select
        // and tags without a pane also leave the display as it is.
        if (i >= 0 && i < count && i != kQrtReverbGraphSelect && i != m_shown && i < kDisplayedParameters) {
            if (m_cover) m_cover->setDirty(true);
            if (m_defaultLabel) m_defaultLabel->hide();
            hideDisplayPanes();
            if (ZBitmapPicture* l = label(i)) {
                l->show();
                l->setDirty(true);
            }
            if (ZQRT_ReverbTextEdit* f = valueField(i)) {
                f->show();
                f->setDirty(true);
            }
        }
        // Done even when nothing was switched, so every change restarts the hold. After Graph
        // Select m_shown is 9, and the next move of the parameter still on display goes through
        // the full switch again.
        m_pending = false;
        m_shown = i;
        m_switchTime = ms;
        return;
    }
    // A switch time of 0 means the display is at rest. The hold must be exceeded, so a pass
    // exactly at its end still leaves the value up.
    if (m_switchTime != 0 && ms > m_switchTime + kDisplayHoldMs) {
        if (m_cover) m_cover->setDirty(true);
        hideDisplayPanes();
        if (m_defaultLabel) {
            m_defaultLabel->show();
            m_defaultLabel->setDirty(true);
        }
        m_pendingParameter = kAtRest;
        // Forgetting the shown parameter lets the same one come up again at its next change;
        // otherwise the test against m_shown would skip it and the default label would stay.
        m_shown = kAtRest;
        m_switchTime = 0;
    }
}
