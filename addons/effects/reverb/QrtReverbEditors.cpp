/*
 * Builds a reverb page from one set of tables. The constructor makes the effect, storage and
 * panel, joins them with setModel, gives the effect its parameters, program and core, and opens
 * the panel last. The hall and room pages differ only in the tables they pass on, which are kept
 * by reference and must outlive the page.
 */
#include "addons/effects/reverb/QrtReverbEditors.h"

#include "addons/effects/reverb/QRT_RevCores.h"
#include "addons/effects/reverb/ZQRT_ReverbEditor.h"
#include "addons/effects/reverb/ZQRT_ReverbEffect.h"
#include "addons/effects/reverb/ZQRT_ReverbStorage.h"
#include "addons/effects/toolkit/ZParameterStorage.h"

namespace {

// One name for each step 0..2 of Graph Select, closed by a null.
const char* const kGraphViews[] = {"REV ENV", "REV TIME", "REV FREQ", nullptr};

} // namespace

QrtReverbEditor::QrtReverbEditor(QWidget* parent, const char* name, Qt::WindowFlags flags,
                                 const QrtReverbTables& tables)
    : QrtEditor(parent, name, flags), m_tables(tables) {
    auto* effect = new ZQRT_ReverbEffect(&m_wrapper);
    auto* storage = new ZQRT_ReverbStorage();
    auto* panel = new ZQRT_ReverbEditor(&m_wrapper, tables);
    storage->setIndexMap(kQrtReverbIndexMap);
    const std::array<ZImagePair, 7> images = qrtReverbImageTable(tables);
    storage->setImageTable(images.data());
    setModel(effect, storage, panel);

    const ZValueCurve* time = tables.timeCurve;
    // Static, because a descriptor row points to this curve and the address must stay good after
    // the constructor returns.
    static constexpr ZValueCurve list{zFormatInteger, zLinearToPlain, zLinearToNormalised};
    // A row's position is its parameter number, which the program's defaults, the index map and
    // the panel's tags all count on. HPF and LPF share one frequency table: HPF runs from step 0
    // (20 Hz) to 52 (8.0k), LPF from 34 (1.0k) to 60 (20.0k).
    const ZParameterDescriptor parameters[kQrtReverbParameterCount] = {
        {kParameterContinuous, 0, 69, 0, "Reverb Time", "s", time, nullptr, 0},
        {kParameterContinuous, 0, 10, 0, "Diffusion", "", &kQrtReverbIntegerCurve, nullptr, 0},
        {kParameterContinuous, 0, 127, 0, "Initial Delay", "ms", &kQrtReverbDelayCurve, nullptr, 0},
        {kParameterContinuous, 0, 52, 0, "HPF", "Hz", &kQrtReverbFrequencyCurve, nullptr, 0},
        {kParameterContinuous, 34, 60, 0, "LPF", "Hz", &kQrtReverbFrequencyCurve, nullptr, 0},
        {kParameterContinuous, 0, 31, 0, "Room Size", "", &kQrtReverbIntegerCurve, nullptr, 0},
        {kParameterContinuous, 1, 10, 0, "High Ratio", "", &kQrtReverbRatioCurve, nullptr, 0},
        {kParameterContinuous, 1, 14, 0, "Low Ratio", "", &kQrtReverbRatioCurve, nullptr, 0},
        {kParameterContinuous, 0, 63, 0, "Decay", "", &kQrtReverbIntegerCurve, nullptr, 0},
        {kParameterList, 0, 2, 0, "Graph Select", "", &list, kGraphViews, 0},
    };
    const ZProgramDescriptor program{"Init1", tables.defaults};
    effect->attachStorage(storage, parameters, &program, 1, kQrtReverbParameterCount);
    if (tables.envelopeType == 1)
        effect->attachPluginCore(new QRT_RevRoom(effect));
    else
        effect->attachPluginCore(new QRT_RevHall(effect));

    panel->open(ZPoint{0, 0});
    SINT32 width = 0;
    SINT32 height = 0;
    panel->getSize(width, height);
    initPanel(width, height);
}

QrtReverbEditor::~QrtReverbEditor() {
    releaseCanvas();
}

ZQRT_ReverbEditor* QrtReverbEditor::reverbPanel() const {
    // The cast holds because the constructor gives setModel a ZQRT_ReverbEditor and no other panel
    // type.
    return static_cast<ZQRT_ReverbEditor*>(panel());
}

// The last argument, the block kind, is accepted and ignored; the room page does the same.
QrtReverbHallEditor::QrtReverbHallEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, int)
    : QrtReverbEditor(parent, name, flags, kQrtReverbHallTables) {}

QrtReverbRoomEditor::QrtReverbRoomEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, int)
    : QrtReverbEditor(parent, name, flags, kQrtReverbRoomTables) {}
