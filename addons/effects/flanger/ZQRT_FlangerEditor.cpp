/*
 * Fills the flanger panel with its background, six dials, a three-way type switch and six value
 * fields, and lets the Mix be shown or hidden afterwards. createContents keeps pointers to the Mix
 * dial, its field and a cover picture; showMix works on these three and destroyContents clears
 * them. A choice made through showMix therefore counts only for the contents that exist at the
 * time.
 */
#include "addons/effects/flanger/ZQRT_FlangerEditor.h"

#include "addons/effects/flanger/QrtFlangerTables.h"
#include "addons/effects/toolkit/ZBitmap.h"
#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZPicture.h"
#include "addons/effects/toolkit/ZRotarySwitch.h"
#include "addons/effects/toolkit/ZTextEdit.h"

namespace {

struct ControlRow {
    SINT32 parameter;
    ZRect rect;
};

// Encloses both the Mix dial and its value field, with some rows above the dial.
constexpr ZRect kMixCoverRect{216, 80, 248, 127};
// Parameter 4 is absent here and in kFields because the type switch handles it.
constexpr ControlRow kDials[] = {{0, {69, 33, 93, 57}},   {1, {119, 33, 143, 57}},  {2, {169, 33, 193, 57}},
                                 {3, {219, 33, 243, 57}}, {5, {169, 89, 193, 113}}, {6, {219, 89, 243, 113}}};
constexpr ControlRow kFields[] = {{0, {57, 60, 106, 71}},    {1, {116, 60, 146, 71}},
                                  {2, {166, 60, 196, 71}},   {3, {216, 60, 246, 71}},
                                  {5, {166, 116, 196, 127}}, {6, {216, 116, 246, 127}}};
constexpr ZRect kDialHit{-3, -2, 27, 27};
constexpr SINT32 kDialFrames = 31;
constexpr SINT32 kDialFrameHeight = 24;
constexpr SINT32 kArcFlags = 4;
constexpr ZRect kTypeRect{62, 99, 105, 139};
constexpr ZRect kTypeHit{-4, -9, 43, 40};
// One rectangle for each type, relative to the switch, hence the negative coordinates. Each lies
// within kTypeHit, which reaches 9 above the switch to take in the middle one.
constexpr ZRect kTypePositions[] = {{-2, 0, 6, 7}, {15, -9, 23, -2}, {32, 0, 40, 7}};
constexpr SINT32 kTypeFrames = 3;
constexpr SINT32 kTypeFrameHeight = 40;
constexpr ZColour kKey{255, 0, 255};
constexpr ZColour kWhite{255, 255, 255};
constexpr SINT32 kCentred = 18;

} // namespace

ZQRT_FlangerEditor::ZQRT_FlangerEditor(ZEditorWrapper* wrapper) : ZOldGuiEditor(wrapper) {
    setSize(kWidth, kHeight);
}

ZQRT_FlangerEditor::~ZQRT_FlangerEditor() {
    // Called here because virtual calls made during the base destructor would no longer reach this
    // class's destroyContents.
    close();
}

void ZQRT_FlangerEditor::createContents() {
    createBackground(kQrtFlangerBackgroundImage);
    ZBitmap* background = getBitmap(kQrtFlangerBackgroundImage);

    // Without its Mix the panel shows bare there: its legend goes with the
    // dial, and a picture of its own would stand as an empty box.
    m_mixCover = ZBitmapPicture::create(this, kMixCoverRect, -2, background, kMixCoverRect.topLeft());
    // The disabled state gets the same piece of background as the enabled one, so turning the
    // cover off in showMix leaves plain panel there. The tag -2 given above matches no parameter.
    m_mixCover->setDisabledBackBitmap(background, kMixCoverRect.topLeft());
    addParameterControlToBackground(m_mixCover);

    // The six dials share this strip, so its key colour is set once before the loop.
    ZBitmap* strip = getBitmap(kQrtFlangerDialImage);
    if (strip) strip->setKeyColour(kKey);
    for (const ControlRow& row : kDials) {
        ZAnimDial* dial = ZAnimDial::create(this, row.rect, row.parameter, strip, kDialFrames,
                                            kDialFrameHeight, ZPoint{0, 0}, kArcFlags, 30, 330, 12, 12);
        dial->setActiveRect(kDialHit);
        dial->setBackBitmap(background, row.rect.topLeft());
        addParameterControlToBackground(dial);
        if (row.parameter == kQrtFlangerMix) m_mixDial = dial;
    }
    ZAnimRotarySwitch* type = ZAnimRotarySwitch::create(
        this, kTypeRect, kQrtFlangerType, getBitmap(kQrtFlangerTypeImage), kTypeFrames, kTypeFrameHeight,
        ZPoint{0, 0}, kArcFlags, 120, 240, 18, 20, nullptr, 0);
    type->setPointerGrab(true);
    type->setActiveRect(kTypeHit);
    type->setBackBitmap(background, kTypeRect.topLeft());
    // The rectangles go in by type order: left, top, right.
    type->addPositions(kTypePositions, SINT32(std::size(kTypePositions)));
    addParameterControlToBackground(type);

    for (const ControlRow& row : kFields) {
        ZDrawTextEdit* field =
            ZDrawTextEdit::create(this, row.rect, row.parameter, kWhite, kCentred, 4, 0, kEditDrag);
        field->setActive(true);
        field->setBackBitmap(background, row.rect.topLeft());
        addParameterControlToBackground(field);
        if (row.parameter == kQrtFlangerMix) m_mixField = field;
    }
}

void ZQRT_FlangerEditor::destroyContents() {
    // Cleared before the base class takes the contents down, so a later showMix finds null and
    // returns instead of reaching controls that are gone.
    m_mixDial = nullptr;
    m_mixField = nullptr;
    m_mixCover = nullptr;
    ZOldGuiEditor::destroyContents();
}

void ZQRT_FlangerEditor::showMix(bool shown) {
    // Before createContents or after destroyContents the request is dropped, not remembered, so it
    // has to be repeated once the panel has been opened again.
    if (!m_mixDial || !m_mixField || !m_mixCover) return;
    if (shown) {
        m_mixDial->show();
        m_mixField->show();
    } else {
        m_mixDial->hide();
        m_mixField->hide();
    }
    // The cover follows the Mix: disabled while the dial and field are hidden, it draws its
    // disabled background in their place.
    m_mixCover->setEnabled(shown);
}
