/*
 * Builds a phaser page from one set of tables. The shared constructor makes the effect, the
 * storage and the panel, fills the storage's maps, joins the three as the page's model, attaches
 * the parameters and a core, and only then opens the panel and sizes the page to it. The stereo
 * and mono classes add just the choice of tables.
 */
#include "addons/effects/phaser/QrtPhaserEditors.h"

#include "addons/effects/phaser/QRT_PhaserCores.h"
#include "addons/effects/phaser/ZQRT_PhaserEditor.h"
#include "addons/effects/phaser/ZQRT_PhaserEffect.h"
#include "addons/effects/phaser/ZQRT_PhaserStorage.h"
#include "addons/effects/toolkit/ZParameterStorage.h"

#include <vector>

QrtPhaserEditor::QrtPhaserEditor(QWidget* parent, const char* name, Qt::WindowFlags flags,
                                 const QrtPhaserTables& tables)
    : QrtEditor(parent, name, flags), m_tables(tables) {
    auto* effect = new ZQRT_PhaserEffect(&m_wrapper);
    auto* storage = new ZQRT_PhaserStorage();
    auto* panel = new ZQRT_PhaserEditor(&m_wrapper, tables);
    // Both arrays are temporaries that end with their statement, so the pointers are good only
    // during the call.
    storage->setIndexMap(qrtPhaserIndexMap(tables).data());
    storage->setImageTable(qrtPhaserImageTable(tables).data());
    setModel(effect, storage, panel);

    static constexpr ZValueCurve list{zFormatInteger, zLinearToPlain, zLinearToNormalised};
    // A row's place is its parameter number. Eight rows are always built, but the count passed
    // below is 7 for mono, which leaves out SPREAD. The list maxima are last steps: 3 for four
    // stages, 5 for six.
    const ZParameterDescriptor all[kQrtPhaserMaxParameters] = {
        {kParameterContinuous, 0, 252, 0, "SPEED", "Hz", &kQrtPhaserSpeedCurve, nullptr, 0},
        {kParameterContinuous, 0, 127, 0, "MANUAL", "", &kQrtPhaserIntegerCurve, nullptr, 0},
        {kParameterContinuous, 0, 127, 0, "DEPTH", "", &kQrtPhaserIntegerCurve, nullptr, 0},
        {kParameterContinuous, 0, 127, 0, "FEEDBACK", "", &kQrtPhaserIntegerCurve, nullptr, 0},
        {kParameterList, 0, float(tables.stageCount - 1), 0, "STAGE", "", &list, tables.stages, 0},
        {kParameterList, 0, float(tables.modeCount - 1), 0, "MODE", "", &list, tables.modes, 0},
        {kParameterContinuous, 0, 127, 0, "COLOR", "", &kQrtPhaserIntegerCurve, nullptr, 0},
        {kParameterContinuous, 0, 127, 0, "SPREAD", "", &kQrtPhaserIntegerCurve, nullptr, 0},
    };
    const ZProgramDescriptor program{"Init1", tables.defaults};
    effect->attachStorage(storage, all, &program, 1, tables.parameterCount);
    // Of the two tables only stereo's has all eight parameters, so the count picks the core.
    if (tables.parameterCount == kQrtPhaserMaxParameters)
        effect->attachPluginCore(new QRT_PhaserS(effect));
    else
        effect->attachPluginCore(new QRT_PhaserM(effect));

    panel->open(ZPoint{0, 0});
    SINT32 width = 0;
    SINT32 height = 0;
    panel->getSize(width, height);
    initPanel(width, height);
}

QrtPhaserEditor::~QrtPhaserEditor() {
    releaseCanvas();
}

ZQRT_PhaserEditor* QrtPhaserEditor::phaserPanel() const {
    // The cast rests on the constructor having passed setModel this very panel class.
    return static_cast<ZQRT_PhaserEditor*>(panel());
}

QrtPhaserStereoEditor::QrtPhaserStereoEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, int)
    : QrtPhaserEditor(parent, name, flags, kQrtPhaserStereoTables) {}

QrtPhaserMonoEditor::QrtPhaserMonoEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, int)
    : QrtPhaserEditor(parent, name, flags, kQrtPhaserMonoTables) {}
