/*
 * Lays out the phaser panel from the tables and keeps its Color controls in step with Stage and
 * Mode. createContents places the background, cover, dials, switches and value fields in turn. The
 * Color dial, field and cover are also kept as pointers, which setParameter uses to enable or
 * disable them together. Those pointers are meant for use only between createContents and
 * destroyContents.
 */
#include "addons/effects/phaser/ZQRT_PhaserEditor.h"

#include "addons/effects/phaser/QrtPhaserTables.h"
#include "addons/effects/toolkit/ZBitmap.h"
#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZParameterStorage.h"
#include "addons/effects/toolkit/ZPicture.h"
#include "addons/effects/toolkit/ZRotarySwitch.h"
#include "addons/effects/toolkit/ZSlideSwitch.h"
#include "addons/effects/toolkit/ZTextEdit.h"

namespace {

// Encloses the Color dial and its field, so one picture can change the ground behind both.
constexpr ZRect kColorCoverRect{214, 80, 248, 127};
constexpr ZRect kDialHit{-3, -2, 27, 27};
constexpr SINT32 kDialFrames = 31;
constexpr SINT32 kDialFrameHeight = 24;
constexpr SINT32 kArcFlags = 4;
constexpr ZRect kStageRect{62, 99, 105, 139};
constexpr ZRect kStageHit{-8, -8, 43, 43};
// Six places serve both phasers; stereo uses the first four, as the count passed along with them
// is its stage count.
constexpr ZRect kStagePositions[] = {{2, 36, 11, 43}, {-6, 28, 2, 35}, {-8, 15, 0, 22},
                                     {-8, 3, 1, 10},  {2, -6, 11, 1},  {14, -8, 23, -1}};
constexpr SINT32 kStageFrameHeight = 40;
constexpr SINT32 kModeFrameHeight = 13;
constexpr SINT32 kOrientation = 5;
constexpr ZColour kWhite{255, 255, 255};
// Dimmer than the enabled white, yet 4.5:1 on the darkened cover: the former
// (159, 96, 119) read at under 2:1 there and cannot reach 4.5:1 on any dark cover.
constexpr ZColour kColorDisabledText{186, 156, 171};
constexpr ZColour kKey{255, 0, 255};
constexpr SINT32 kCentred = 18;

} // namespace

ZQRT_PhaserEditor::ZQRT_PhaserEditor(ZEditorWrapper* wrapper, const QrtPhaserTables& tables)
    : ZOldGuiEditor(wrapper), m_tables(tables) {
    setSize(kWidth, kHeight);
}

ZQRT_PhaserEditor::~ZQRT_PhaserEditor() {
    // While this destructor runs, virtual calls still reach this class's overrides; in the base
    // destructor they no longer would.
    close();
}

void ZQRT_PhaserEditor::createContents() {
    createBackground(kQrtPhaserBackgroundImage);
    // The cover is added before the Color dial and field, which lie inside its rectangle.
    layoutColorCover();
    layoutDialsAndStageSwitch();
    layoutModeSwitch();
    layoutValueFields();
}

void ZQRT_PhaserEditor::destroyContents() {
    // Cleared before the base tears down its contents, so a setParameter that arrives meanwhile or
    // later finds null and returns instead of using a dead control.
    m_colorDial = nullptr;
    m_colorField = nullptr;
    m_colorCover = nullptr;
    ZOldGuiEditor::destroyContents();
}

void ZQRT_PhaserEditor::layoutColorCover() {
    m_colorCover = ZBitmapPicture::create(this, kColorCoverRect, -2, getBitmap(kQrtPhaserBackgroundImage),
                                          kColorCoverRect.topLeft());
    // Enabled, the cover shows its own piece of the background and so blends in; disabled, it
    // shows the Color back image.
    m_colorCover->setDisabledBackBitmap(getBitmap(kQrtPhaserColorBackImage), ZPoint{0, 0});
    addParameterControlToBackground(m_colorCover);
}

void ZQRT_PhaserEditor::layoutDialsAndStageSwitch() {
    ZBitmap* background = getBitmap(kQrtPhaserBackgroundImage);
    ZBitmap* strip = getBitmap(kQrtPhaserDialImage);
    ZBitmap* disabledStrip = getBitmap(kQrtPhaserDialDisabledImage);
    if (strip) strip->setKeyColour(kKey);
    if (disabledStrip) disabledStrip->setKeyColour(kKey);
    for (SINT32 d = 0; d < m_tables.dialCount; ++d) {
        const QrtPhaserControlRow& row = m_tables.dials[d];
        ZAnimDial* dial = ZAnimDial::create(this, row.rect, row.parameter, strip, kDialFrames,
                                            kDialFrameHeight, ZPoint{0, 0}, kArcFlags, 30, 330, 12, 12);
        dial->setActiveRect(kDialHit);
        dial->setBackBitmap(background, row.rect.topLeft());
        if (row.parameter == kQrtPhaserColor) {
            dial->setDisabledStrip(disabledStrip, kDialFrames, kDialFrameHeight, ZPoint{0, 0});
            // The offset is the dial's corner within the cover: 219 - 214 = 5 and 89 - 80 = 9, so
            // the image behind the dial lines up with the cover's.
            dial->setDisabledBackBitmap(getBitmap(kQrtPhaserColorBackImage), ZPoint{5, 9});
            m_colorDial = dial;
        }
        addParameterControlToBackground(dial);
    }

    // The arc runs from 30 to stageArcEnd, 120 for four stages and 180 for six, so neighbouring
    // stages are 30 apart in both phasers.
    ZAnimRotarySwitch* stage = ZAnimRotarySwitch::create(
        this, kStageRect, kQrtPhaserStage, getBitmap(kQrtPhaserStageImage), m_tables.stageCount,
        kStageFrameHeight, ZPoint{0, 0}, kArcFlags, 30, m_tables.stageArcEnd, 18, 20, nullptr, 0);
    stage->setPointerGrab(true);
    stage->setActiveRect(kStageHit);
    stage->setBackBitmap(background, kStageRect.topLeft());
    stage->addPositions(kStagePositions, m_tables.stageCount);
    addParameterControlToBackground(stage);
}

void ZQRT_PhaserEditor::layoutModeSwitch() {
    ZAnimSlideSwitch* mode = ZAnimSlideSwitch::create(
        this, m_tables.modeRect, m_tables.modeKnob, kQrtPhaserMode, getBitmap(kQrtPhaserModeImage),
        m_tables.modeCount, kModeFrameHeight, ZPoint{0, 0}, kOrientation);
    mode->setActiveRect(m_tables.modeActive);
    mode->setDrawRect(m_tables.modeDraw);
    mode->addPositions(m_tables.modePositions, m_tables.modeCount);
    mode->setBackBitmap(getBitmap(kQrtPhaserBackgroundImage), m_tables.modeRect.topLeft());
    addParameterControlToBackground(mode);
}

void ZQRT_PhaserEditor::layoutValueFields() {
    ZBitmap* background = getBitmap(kQrtPhaserBackgroundImage);
    for (SINT32 d = 0; d < m_tables.dialCount; ++d) {
        const QrtPhaserControlRow& row = m_tables.fields[d];
        ZDrawTextEdit* field =
            ZDrawTextEdit::create(this, row.rect, row.parameter, kWhite, kCentred, 4, 0, kEditDrag);
        field->setActive(true);
        field->setBackBitmap(background, row.rect.topLeft());
        if (row.parameter == kQrtPhaserColor) {
            field->setDisabledTextStyle(kColorDisabledText, kCentred, 4, 0);
            // Same reckoning for the field: 216 - 214 = 2 and 116 - 80 = 36.
            field->setDisabledBackBitmap(getBitmap(kQrtPhaserColorBackImage), ZPoint{2, 36});
            m_colorField = field;
        }
        addParameterControlToBackground(field);
    }
}

void ZQRT_PhaserEditor::setParameter(SINT32 index, float value) {
    ZOldGuiEditor::setParameter(index, value);
    ZParameterStorageBase* storage = getStorage();
    if (!m_colorDial || !m_colorField || !m_colorCover || !storage) return;
    // The Color state depends on these two parameters alone, so other changes end here.
    if (index != kQrtPhaserStage && index != kQrtPhaserMode) return;
    // Both steps come from the storage because one call carries a single value. Mono with 8 stages
    // and mode 3 gives true; moving to mode 1 gives false.
    const bool enabled = qrtPhaserColorEnabled(m_tables, storage->getValueStep(kQrtPhaserStage),
                                               storage->getValueStep(kQrtPhaserMode));
    m_colorDial->setEnabled(enabled);
    m_colorField->setEnabled(enabled);
    m_colorCover->setEnabled(enabled);
}
