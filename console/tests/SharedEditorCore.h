#pragma once
// One editor core for the whole test program: starting one takes a second or two
// under the sanitizers, so the tests that only need "an editor core in its initial
// state" share it. A GoogleTest environment starts it on first use and releases it
// before the QApplication goes; the fixture SharedEditorCoreTest puts it back into
// its initial state before each test through the core's own operations, then
// checks the result against what the core held at its start (every model image,
// every inside value, the switches). A test that changed the models gets a freshly
// started core instead (writing the images back costs more than a start, and a
// visit to voice mode leaves voice images no write restores), so no test ever
// finds another test's leftovers.
//
// Adopting it: include "console/tests/SharedEditorCore.h", derive the fixture from
// editor_test::SharedEditorCoreTest and use `editor` (an EditorCore&: the core,
// its recorded ports and preferences) as a member core was used. A test that needs a fresh core (start-up,
// shutdown, failure injection, a subclass of the core) keeps its own.
#include "console/LeafMapTables.h"
#include "console/VornAssistant.h"
#include "console/tests/EditorCoreTestSupport.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelPart.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>

#include <shared_mutex>
#include <QMap>
#include <QVariant>

#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace editor_test {

// Every inside value's address (block, parameter, part), from the editor's tables.
template <class Visit>
void forEachInsideValue(Visit visit)
{
    for (const Vorn_LeafMaps::LeafMapBlock& block : Vorn_LeafMaps::leafMapBlocks) {
        if (block.source != Vorn_LeafMaps::LeafSource::Inside)
            continue;
        for (int copy = 0; copy < block.copies; ++copy)
            for (std::size_t i = 0; i < block.parameterSum(); ++i)
                for (int part = 0; part < block.partsOf(i); ++part)
                    visit(short(block.block + copy), block.parameterNumber(i), short(part));
    }
}

// What a test can find of the core's state besides the model images.
struct EditorCoreState {
    QByteArray document; // the editor document: the models, the editor's data, the favourites
    bool voiceMode = false;
    int online = 0;
    int undoSize = 0;
    int redoSize = 0;
    bool preventDialog = false;
    bool syncReady = false;
    bool stopSend = false;
    bool menuBarLocked = false;
    bool updatesEnabled = false;
    std::size_t channelMessages = 0;
    std::size_t editorMessages = 0;
    QMap<int, QVariant> prefs;
    std::map<std::tuple<short, short, short>, int> inside; // the editor's own values
    bool operator==(const EditorCoreState&) const = default;
};

// The document is the costly part (a whole save): the reset's own check leaves it
// out and compares the model images instead.
template <class Editor>
EditorCoreState editorCoreState(Editor& editor, bool withDocument = true)
{
    EditorCoreState state;
    VornIMemAPI_tollan* core = editor.core;
    if (withDocument)
        core->getVornEditorFileData(state.document);
    state.voiceMode = core->isVoiceModeFlag();
    state.online = editor.read(216, 3, 0);
    state.undoSize = core->undoStackSize();
    state.redoSize = core->redoStackSize();
    state.preventDialog = core->preventDialog();
    state.syncReady = core->isSyncReady();
    state.stopSend = core->isStopSend();
    state.menuBarLocked = core->MAPI_isLockMenuBar();
    state.updatesEnabled = core->MAPI_isUpdatesEnabled();
    state.channelMessages = editor.channelPort.written().size();
    state.editorMessages = editor.editorPort.written().size();
    {
        std::shared_lock lock(editor.prefs.mutex);
        state.prefs = editor.prefs.values;
    }
    forEachInsideValue([&](short block, short parameter, short part) {
        state.inside[{block, parameter, part}] = editor.read(block, parameter, part);
    });
    return state;
}

// Every model node of the core by its content type and number: the multi (23),
// the arpeggio (24), the voices of the parts (25), the system (26), the micro
// tunings (28), the master (32), the audio inputs (33) and the additional nodes
// (34 to 36).
inline ModelSrv_tollan::ModelPart* editorCoreModelPart(VornIMemAPI_tollan& core, UINT32 type, UINT32 number)
{
    CMA_tollan::CoreModelServer& model = core.vornAssistant()->cmaAssistant()->coreModel;
    switch (type) {
    case 23: return model.multi();
    case 24: return model.arpeggio();
    case 25: return model.voice(number);
    case 26: return &model.system()->system;
    case 28: return &model.system()->microTunings[number];
    case 32: return &model.system()->master;
    case 33: return &model.system()->audioInputParts[number];
    case 34: return &model.additional()->asgnSw;
    case 35: return &model.additional()->efSwitch;
    case 36: return &model.additional()->multi;
    default: return nullptr;
    }
}

using EditorCoreImages = std::map<std::pair<UINT32, UINT32>, std::vector<UINT8>>;

inline std::vector<UINT8> editorCoreImage(ModelSrv_tollan::ModelPart& part)
{
    std::vector<UINT8> bytes(part.getMemorySize(ModelSrv_tollan::ModelPartIndex_All));
    part.serialize(bytes.data(), ModelSrv_tollan::ModelPartIndex_All);
    return bytes;
}

inline EditorCoreImages editorCoreImages(VornIMemAPI_tollan& core)
{
    EditorCoreImages images;
    const std::pair<UINT32, UINT32> counts[] = {{23, 1}, {24, 1}, {25, 16}, {26, 1}, {28, 8},
                                                {32, 1}, {33, 2}, {34, 1}, {35, 1}, {36, 1}};
    for (const auto& [type, count] : counts)
        for (UINT32 number = 0; number < count; ++number)
            if (ModelSrv_tollan::ModelPart* part = editorCoreModelPart(core, type, number))
                images[{type, number}] = editorCoreImage(*part);
    return images;
}

// What the core held right after its start.
struct EditorCoreStart {
    EditorCoreState state;
    EditorCoreImages images;
};

// The initial state again, by the core's own operations: the switches, offline,
// multi mode, the editor's own values as at the start, a new document (no name,
// no edit flags, the compare baselines taken again, neither mode's kept set),
// empty undo buffers, no MIDI recorded, the preferences of the start. The model
// images are left to the caller: writing them back costs more under the
// sanitizers than starting a core, and does not restore every voice image.
template <class Editor>
void resetEditorCore(Editor& editor, const EditorCoreStart& initial)
{
    VornIMemAPI_tollan* core = editor.core;
    // What the last test left queued runs against the old state, not the new one.
    QCoreApplication::processEvents();
    {
        std::unique_lock lock(editor.prefs.mutex);
        editor.prefs.values = initial.state.prefs;
    }
    core->MAPI_setStopSendMidi(false);
    core->MAPI_stopRecieveNoteOn(false);
    if (core->MAPI_isLockMenuBar())
        core->MAPI_lockMenuBarReset();
    if (!core->MAPI_isUpdatesEnabled())
        core->MAPI_setUpdatesEnabled(true);
    editor.write(216, 3, 0, 0);
    if (core->isVoiceModeFlag()) {
        editor.write(216, 1, 0, 5);
        core->changeMode(5);
    }
    if (VornQObject_tollan* companion = core->companion())
        companion->DSL_eraseCurrentDocument(0);
    core->clearAllModeParamBuffer();
    // The editor's own values (the edit flags among them, which the new document
    // cleared); the mode and the online switch are done.
    for (const auto& [address, value] : initial.state.inside) {
        const auto [block, parameter, part] = address;
        if (block == 216 && (parameter == 1 || parameter == 3))
            continue;
        if (editor.read(block, parameter, part) != value)
            editor.write(block, parameter, part, value);
    }
    core->MAPI_flushUndoBuffers();
    core->MAPI_resetSyncReadyFlag();
    core->MAPI_preventOpenSyncDialog(initial.state.preventDialog);
    QCoreApplication::processEvents();
    editor.channelPort.clear();
    editor.editorPort.clear();
}

// A core of type Editor (EditorCore, or a BasicEditorCore of a subclass of the
// core) that a sequence of cases reuses: reset() puts it back into its initial
// state by its own operations and checks the result against its start, or,
// where that does not hold (a case changed the models), starts a fresh one.
template <class Editor>
class ReusableEditorCore {
public:
    // The core, started on first use.
    Editor& core()
    {
        if (!m_core)
            start();
        return *m_core;
    }
    // True when the core's own operations sufficed.
    bool reset()
    {
        Editor& editor = core();
        resetEditorCore(editor, *m_start);
        EditorCoreState found = editorCoreState(editor, false);
        found.document = m_start->state.document;
        if (found == m_start->state && editorCoreImages(*editor.core) == m_start->images)
            return true;
        start();
        return false;
    }
    // The state the core had right after it started.
    const EditorCoreState& initialState()
    {
        core();
        return m_start->state;
    }
    void release()
    {
        m_start.reset();
        m_core.reset();
    }

private:
    void start()
    {
        m_core.reset();
        m_core = std::make_unique<Editor>();
        // What the start posted runs now, before its state is taken.
        QCoreApplication::processEvents();
        m_core->channelPort.clear();
        m_core->editorPort.clear();
        auto start = std::make_unique<EditorCoreStart>();
        start->state = editorCoreState(*m_core);
        start->images = editorCoreImages(*m_core->core);
        m_start = std::move(start);
    }

    std::unique_ptr<Editor> m_core;
    std::unique_ptr<EditorCoreStart> m_start;
};

class SharedEditorCoreEnvironment : public ::testing::Environment {
public:
    // The program's core, started on first use.
    static EditorCore& core() { return s_core.core(); }
    // Puts the core back into its initial state: by its own operations, or, where
    // a test changed the models, by starting a fresh core. True when the
    // operations sufficed.
    static bool reset() { return s_core.reset(); }
    // The state the core had right after it started.
    static const EditorCoreState& initialState() { return s_core.initialState(); }
    // Before the QApplication's environment, registered earlier, tears down.
    void TearDown() override
    {
        s_core.release();
        QCoreApplication::processEvents();
    }

private:
    static inline ReusableEditorCore<EditorCore> s_core;
};

// Registered after the QApplication's environment in every file (this header
// includes that one first), so it is torn down before it.
inline ::testing::Environment* const g_sharedEditorCoreEnvironment =
    ::testing::AddGlobalTestEnvironment(new SharedEditorCoreEnvironment);

// The fixture: `editor` is the shared core, in its initial state at every test's start.
class SharedEditorCoreTest : public ::testing::Test {
protected:
    SharedEditorCoreTest() : editor((SharedEditorCoreEnvironment::reset(), SharedEditorCoreEnvironment::core())) {}

    EditorCore& editor;
};

} // namespace editor_test
