/*
 * Builds a wah page from one set of tables. The constructor creates model, storage and panel on
 * the page's wrapper, fills the model with parameters, programs, meter buffer, MIDI object and
 * core, and only then opens the panel.
 */
#include "addons/effects/wah/QrtWahEditors.h"

#include "addons/effects/page/QrtControllerNames.h"
#include "addons/effects/toolkit/ZParameterStorage.h"
#include "addons/effects/toolkit/ZStepConversion.h"
#include "addons/effects/wah/QRT_Wah.h"
#include "addons/effects/wah/ZQRT_WahEditor.h"
#include "addons/effects/wah/ZQRT_WahEffect.h"
#include "addons/effects/wah/ZQRT_WahStorage.h"

#include <vector>

QrtWahEditor::QrtWahEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, const QrtWahTables& tables)
    : QrtEditor(parent, name, flags), m_tables(tables) {
    auto* effect = new ZQRT_WahEffect(&m_wrapper);
    auto* storage = new ZQRT_WahStorage();
    auto* panel = new ZQRT_WahEditor(&m_wrapper, *tables.layout);
    // This array and the image table below are temporaries, so the pointers handed over are valid
    // only during each call.
    storage->setIndexMap(qrtWahIndexMap(tables).data());
    storage->setImageTable(qrtWahImageTable(tables).data());
    setModel(effect, storage, panel);

    std::vector<ZParameterDescriptor> parameters;
    for (SINT32 i = 0; i < tables.parameterCount; ++i) {
        const QrtWahParameterRow& row = tables.parameters[i];
        // The Midi row has no names of its own in the tables and takes the shared controller list.
        const char* const* names = i == tables.midiParameter ? qrtControllerNames() : row.valueNames;
        parameters.push_back(
            {row.type, row.minimum, row.maximum, 0.0f, row.name, row.unit, row.curve, names, 0});
    }
    std::vector<ZProgramDescriptor> programs;
    for (SINT32 p = 0; p < tables.programCount; ++p)
        programs.push_back({tables.programs[p].name, tables.programs[p].values});
    effect->attachStorage(storage, parameters.data(), programs.data(), tables.programCount,
                          tables.parameterCount);
    effect->createVuBuffer(1);
    effect->createMidiEvent();
    effect->attachPluginCore(new QRT_Wah(effect, tables.midiParameter));

    // open() has to come before getSize(), as the panel's size is known only once its contents
    // exist.
    panel->open(ZPoint{0, 0});
    SINT32 width = 0;
    SINT32 height = 0;
    panel->getSize(width, height);
    initPanel(width, height);
}

QrtWahEditor::~QrtWahEditor() {
    releaseCanvas();
}

float QrtWahEditor::meterLevel(int raw) {
    // 0.125 is one eighth, one step per LED frame.
    return normalizedFromStep(raw, 0.125f);
}

ZQRT_WahEditor* QrtWahEditor::wahPanel() const {
    return static_cast<ZQRT_WahEditor*>(panel());
}
