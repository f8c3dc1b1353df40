/*
 * Builds the EQ page in one constructor: an effect, a storage and a panel are created, joined by
 * setModel, then given fourteen parameter descriptions, one start program and a processing core.
 * The panel is opened after that, and the page takes its size from it. Ranges are given in steps,
 * which the curves from the EQ's tables turn into text.
 */
#include "addons/effects/eq500/QrtEq500Editor.h"

#include "addons/effects/eq500/QRT_EQ500.h"
#include "addons/effects/eq500/QrtEq500Tables.h"
#include "addons/effects/eq500/ZQRT_EQ500Editor.h"
#include "addons/effects/eq500/ZQRT_EQ500Effect.h"
#include "addons/effects/eq500/ZQRT_EQ500Storage.h"
#include "addons/effects/toolkit/ZParameterStorage.h"

QrtEq500Editor::QrtEq500Editor(QWidget* parent, const char* name, Qt::WindowFlags flags, int)
    : QrtEditor(parent, name, flags) {
    auto* effect = new ZQRT_EQ500Effect(&m_wrapper);
    auto* storage = new ZQRT_EQ500Storage();
    auto* panel = new ZQRT_EQ500Editor(&m_wrapper);
    storage->setIndexMap(kQrtEq500IndexMap);
    storage->setImageTable(kQrtEq500Images);
    setModel(effect, storage, panel);

    static constexpr ZValueCurve list{zFormatInteger, zLinearToPlain, zLinearToNormalised};
    const char* const* q = qrtEq500QNames();
    const ZValueCurve* f = &kQrtEq500FrequencyCurve;
    const ZValueCurve* g = &kQrtEq500GainCurve;
    const SINT32 c = kParameterContinuous;
    // A row's position is its parameter number, so the order must match kQrtEq500Init1, the field
    // corners and kQrtEq500OutputParameter. Gain steps are tenths of a dB around 180: 60..300 is
    // -12.0 to +12.0 dB, 0..360 is -18.0 to +18.0 dB. Frequency steps 20..124 run from 50.0 Hz to
    // 20.0 kHz.
    const ZParameterDescriptor parameters[kQrtEq500ParameterCount] = {
        {c, 12, 84, 0, "EQ1 F", "Hz", f, nullptr, 0},
        {c, 60, 300, 0, "EQ1 G", "dB", g, nullptr, 0},
        {kParameterList, 0, 60, 0, "EQ2 Q", "", &list, q, 0},
        {c, 20, 124, 0, "EQ2 F", "Hz", f, nullptr, 0},
        {c, 0, 360, 0, "EQ2 G", "dB", g, nullptr, 0},
        {kParameterList, 0, 60, 0, "EQ3 Q", "", &list, q, 0},
        {c, 20, 124, 0, "EQ3 F", "Hz", f, nullptr, 0},
        {c, 0, 360, 0, "EQ3 G", "dB", g, nullptr, 0},
        {kParameterList, 0, 60, 0, "EQ4 Q", "", &list, q, 0},
        {c, 20, 124, 0, "EQ4 F", "Hz", f, nullptr, 0},
        {c, 0, 360, 0, "EQ4 G", "dB", g, nullptr, 0},
        {c, 60, 120, 0, "EQ5 F", "Hz", f, nullptr, 0},
        {c, 60, 300, 0, "EQ5 G", "dB", g, nullptr, 0},
        {c, 60, 300, 0, "OUTPUT LEVEL", "dB", g, nullptr, 0},
    };
    const ZProgramDescriptor program{"Init1", kQrtEq500Init1};
    effect->attachStorage(storage, parameters, &program, 1, kQrtEq500ParameterCount);
    effect->attachPluginCore(new QRT_EQ500(effect));

    panel->open(ZPoint{0, 0});
    SINT32 width = 0;
    SINT32 height = 0;
    panel->getSize(width, height);
    initPanel(width, height);
}

QrtEq500Editor::~QrtEq500Editor() {
    // Runs while this class is still whole, before the QrtEditor destructor.
    releaseCanvas();
}
