/*
 * Builds the flanger page in the same order as the EQ's: effect, storage and panel, then setModel,
 * parameters, program and core, then the open panel and the page size. It differs in using the
 * block kind, which decides whether the panel shows its Mix controls.
 */
#include "addons/effects/flanger/QrtFlangerEditor.h"

#include "addons/effects/flanger/QRT_Flanger.h"
#include "addons/effects/flanger/QrtFlangerTables.h"
#include "addons/effects/flanger/ZQRT_FlangerEditor.h"
#include "addons/effects/flanger/ZQRT_FlangerEffect.h"
#include "addons/effects/flanger/ZQRT_FlangerStorage.h"
#include "addons/effects/page/QrtEditorPages.h"
#include "addons/effects/toolkit/ZParameterStorage.h"

namespace {

// One name for each step of TYPE's range 0..2, closed by a null; a new type needs both a name here
// and a higher maximum.
const char* const kTypes[] = {"1", "2", "3", nullptr};

} // namespace

QrtFlangerEditor::QrtFlangerEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, int blockKind)
    : QrtEditor(parent, name, flags) {
    auto* effect = new ZQRT_FlangerEffect(&m_wrapper);
    auto* storage = new ZQRT_FlangerStorage();
    auto* panel = new ZQRT_FlangerEditor(&m_wrapper);
    storage->setIndexMap(kQrtFlangerIndexMap);
    storage->setImageTable(kQrtFlangerImages);
    setModel(effect, storage, panel);

    static constexpr ZValueCurve list{zFormatInteger, zLinearToPlain, zLinearToNormalised};
    const ZValueCurve* integer = &kQrtFlangerIntegerCurve;
    const SINT32 c = kParameterContinuous;
    // Positions are parameter numbers: TYPE and MIX must stay at 4 and 6, where kQrtFlangerType
    // and kQrtFlangerMix expect them. SPEED's top step, 235, is the last of the 236 rate texts.
    const ZParameterDescriptor parameters[kQrtFlangerParameterCount] = {
        {c, 0, 235, 0, "SPEED", "Hz", &kQrtFlangerSpeedCurve, nullptr, 0},
        {c, 0, 127, 0, "MANUAL", "", integer, nullptr, 0},
        {c, 0, 127, 0, "DEPTH", "", integer, nullptr, 0},
        {c, 0, 127, 0, "FEEDBACK", "", integer, nullptr, 0},
        {kParameterList, 0, 2, 0, "TYPE", "", &list, kTypes, 0},
        {c, 0, 127, 0, "SPREAD", "", integer, nullptr, 0},
        {c, 0, 127, 0, "MIX", "", integer, nullptr, 0},
    };
    const ZProgramDescriptor program{"Init1", kQrtFlangerInit1};
    effect->attachStorage(storage, parameters, &program, 1, kQrtFlangerParameterCount);
    effect->attachPluginCore(new QRT_Flanger(effect));

    panel->open(ZPoint{0, 0});
    // Has to follow open: showMix does nothing while the panel's Mix controls do not exist.
    panel->showMix(blockKind != QrtEditorBlocks::kChorusBlock);
    SINT32 width = 0;
    SINT32 height = 0;
    panel->getSize(width, height);
    initPanel(width, height);
}

QrtFlangerEditor::~QrtFlangerEditor() {
    releaseCanvas();
}

ZQRT_FlangerEditor* QrtFlangerEditor::flangerPanel() const {
    // The cast is unchecked and holds because the constructor gives setModel a ZQRT_FlangerEditor.
    return static_cast<ZQRT_FlangerEditor*>(panel());
}
