/*
 * Builds the compressor's page by wiring an effect, its parameter storage and a drawn panel to one
 * wrapper, then describing seven parameters and one program to the effect. The processing core is
 * attached last, and the panel's size then sets up the page. Later parameter changes pass through
 * the base class, and those of the meter switch also emit startMeter().
 */
#include "addons/effects/comp300/QrtComp300Editor.h"

#include "addons/effects/comp300/QRT_Comp300.h"
#include "addons/effects/comp300/QrtComp300Tables.h"
#include "addons/effects/comp300/ZQRT_Comp300Editor.h"
#include "addons/effects/comp300/ZQRT_Comp300Effect.h"
#include "addons/effects/comp300/ZQRT_Comp300Storage.h"
#include "addons/effects/page/QrtControllerNames.h"
#include "addons/effects/toolkit/ZParameterStorage.h"
#include "addons/effects/toolkit/ZStepConversion.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <iterator>

namespace {

const char* const kQrtComp300Ratios[] = {"2", "4", "8", "12", "20", nullptr};
// The meter switch's values in the words its picture and every caption use.
const char* const kQrtComp300MeterKinds[] = {kQrtComp300MeterWords[0], kQrtComp300MeterWords[1], nullptr};
// The extra element is the closing null.
static_assert(std::size(kQrtComp300MeterKinds) == std::size(kQrtComp300MeterWords) + 1,
              "one word for each meter kind");
// In parameter order: ratio 2 picks the third text, "8", and the last value chooses controller 11.
const float kQrtComp300Init1[kQrtComp300ParameterCount] = {106, 106, 2, 83, 83, 0, 11};

} // namespace

QrtComp300Editor::QrtComp300Editor(QWidget* parent, const char* name, Qt::WindowFlags flags, int)
    : QrtEditor(parent, name, flags) {
    auto* effect = new ZQRT_Comp300Effect(&m_wrapper);
    auto* storage = new ZQRT_Comp300Storage();
    auto* panel = new ZQRT_Comp300Editor(&m_wrapper);
    storage->setIndexMap(kQrtComp300IndexMap);
    storage->setImageTable(kQrtComp300Images);
    setModel(effect, storage, panel);

    const ZValueCurve* list = &kStandardValueCurves[kCurveSteppedInteger];
    const ZParameterDescriptor parameters[kQrtComp300ParameterCount] = {
        {kParameterList, 0, 200, 0, "Input", "", list, qrtComp300LevelTexts(), 0},
        {kParameterList, 0, 200, 0, "Output", "", list, qrtComp300LevelTexts(), 0},
        {kParameterList, 0, 4, 0, "Comp Ratio", "  : 1", list, kQrtComp300Ratios, 0},
        {kParameterList, 0, 200, 0, "Attack time", "", list, qrtComp300AttackTexts(), 0},
        {kParameterList, 0, 200, 0, "Release time", "", list, qrtComp300ReleaseTexts(), 0},
        {kParameterList, 0, 1, 0, "Meter", "", list, kQrtComp300MeterKinds, 0},
        {kParameterList, 0, 127, 0, "Midi ", "", list, qrtControllerNames(), 0},
    };
    const ZProgramDescriptor program{"Init1", kQrtComp300Init1};
    effect->attachStorage(storage, parameters, &program, 1, kQrtComp300ParameterCount);
    // Two channels, one for each meter the core pushes after a block.
    effect->createVuBuffer(2);
    effect->createMidiEvent();
    effect->attachPluginCore(new QRT_Comp300(effect));

    panel->open(ZPoint{0, 0});
    SINT32 width = 0;
    SINT32 height = 0;
    panel->getSize(width, height);
    initPanel(width, height);
}

// Runs in the destructor body, so the canvas is released before the base class is torn down.
QrtComp300Editor::~QrtComp300Editor() {
    releaseCanvas();
}

// A step width of 1/31 puts 31 steps in a range of 1.
float QrtComp300Editor::meterLevel(int raw) {
    return normalizedFromStep(raw, 1.0f / 31.0f);
}

void QrtComp300Editor::parameterChanged(int index, int value) {
    QrtEditor::parameterChanged(index, value);
    // The index is the host's, so the storage translates it before the comparison; the value
    // itself is not looked at.
    if (m_storage && m_storage->effectIndexForHost(index) == kQrtComp300MeterParameter) emit startMeter();
}

// The unchecked cast holds because the constructor hands setModel() a panel of this type.
ZQRT_Comp300Editor* QrtComp300Editor::compPanel() const {
    return static_cast<ZQRT_Comp300Editor*>(panel());
}
