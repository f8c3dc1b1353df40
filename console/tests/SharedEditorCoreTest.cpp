// The shared editor core's reset: a core that a test changed in every way the
// reset covers is, after the reset, what a freshly started core is (by the core's
// own operations, or by a fresh core where they cannot); and a test that changed
// it all leaves the next test's fixture the initial state.
#include "console/tests/SharedEditorCore.h"

#include "console/VornIMemAPI.h"
#include "framework/memapi/ParamInfo.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QVariant>

namespace {

using editor_test::EditorCore;
using editor_test::EditorCoreState;
using editor_test::SharedEditorCoreEnvironment;

// An undo record of one parameter, in the record format the core keeps.
QBuffer* sharedCoreUndoRecord(SINT16 block, SINT16 part, SINT16 parameter, int value)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        TParamInfo info;
        info.block = block;
        info.channel = part;
        info.parameter = parameter;
        info.variant = QVariant(value);
        info.value = SINT32(value);
        TParamInfoWriter const written(info, &out);
    }
    auto* buffer = new QBuffer;
    buffer->setData(bytes);
    return buffer;
}

// Changes what the core's own operations put back: an editor's own value, online,
// both undo stacks, the recorded MIDI, the preferences and the core's switches.
// With models, also values of the multi's parts and a visit to voice mode, which
// take a fresh core to undo.
void sharedCoreChange(EditorCore& editor, bool models)
{
    VornIMemAPI_tollan* core = editor.core;
    const EditorCoreState before = editorCoreState(editor);
    const editor_test::EditorCoreImages imagesBefore = editor_test::editorCoreImages(*core);
    if (models) {
        ASSERT_EQ(editor.write(216, 1, 0, 0), S_OK);
        core->changeMode(0);
        ASSERT_TRUE(core->isVoiceModeFlag());
        for (short part : {0, 3, 15}) {
            ASSERT_EQ(editor.write(47, 14, part, 17 + part), S_OK);
            ASSERT_EQ(editor.write(47, 15, part, 20 + part), S_OK);
        }
    }
    ASSERT_EQ(editor.write(216, 5, 0, editor.read(216, 5, 0) == 0 ? 1 : 0), S_OK);
    // After any mode change, which empties the undo buffers.
    ASSERT_TRUE(core->MAPI_pushUndoObject(sharedCoreUndoRecord(216, 0, 5, 1)) == S_OK);
    ASSERT_TRUE(core->MAPI_pushUndoObject(sharedCoreUndoRecord(216, 0, 6, 1)) == S_OK);
    ASSERT_EQ(core->MAPI_performUndoRedo(true), S_OK);
    ASSERT_EQ(editor.write(216, 3, 0, 2), S_OK);
    const UINT8 note[] = {0x90, 0x3C, 0x40};
    core->MAPI_writeMIDI(note, 3);
    editor.prefs.setValue(521, 1);
    editor.prefs.setValue(4711, 2);
    core->MAPI_setStopSendMidi(true);
    core->MAPI_lockMenuBar(true);
    core->MAPI_setUpdatesEnabled(false);
    core->MAPI_preventOpenSyncDialog(!core->preventDialog());
    core->MAPI_trySetSyncReadyFlag();

    // Every part of the state is changed, or the reset would be proven for less.
    const EditorCoreState after = editorCoreState(editor);
    EXPECT_EQ(editor_test::editorCoreImages(*core) != imagesBefore, models);
    EXPECT_EQ(after.document != before.document, models);
    EXPECT_NE(after.inside, before.inside);
    EXPECT_EQ(after.voiceMode, models);
    EXPECT_NE(after.online, before.online);
    EXPECT_NE(after.undoSize, before.undoSize);
    EXPECT_NE(after.redoSize, before.redoSize);
    EXPECT_NE(after.preventDialog, before.preventDialog);
    EXPECT_NE(after.syncReady, before.syncReady);
    EXPECT_NE(after.stopSend, before.stopSend);
    EXPECT_NE(after.menuBarLocked, before.menuBarLocked);
    EXPECT_NE(after.updatesEnabled, before.updatesEnabled);
    EXPECT_NE(after.channelMessages + after.editorMessages, before.channelMessages + before.editorMessages);
    EXPECT_NE(after.prefs, before.prefs);
}

void expectSameState(const EditorCoreState& found, const EditorCoreState& expected)
{
    EXPECT_EQ(found.document.size(), expected.document.size());
    qsizetype at = 0;
    while (at < found.document.size() && at < expected.document.size() && found.document[at] == expected.document[at])
        ++at;
    EXPECT_TRUE(found.document == expected.document) << "the editor document differs from byte " << at;
    EXPECT_TRUE(found.inside == expected.inside) << "the editor's own values differ";
    EXPECT_EQ(found.voiceMode, expected.voiceMode);
    EXPECT_EQ(found.online, expected.online);
    EXPECT_EQ(found.undoSize, expected.undoSize);
    EXPECT_EQ(found.redoSize, expected.redoSize);
    EXPECT_EQ(found.preventDialog, expected.preventDialog);
    EXPECT_EQ(found.syncReady, expected.syncReady);
    EXPECT_EQ(found.stopSend, expected.stopSend);
    EXPECT_EQ(found.menuBarLocked, expected.menuBarLocked);
    EXPECT_EQ(found.updatesEnabled, expected.updatesEnabled);
    EXPECT_EQ(found.channelMessages, expected.channelMessages);
    EXPECT_EQ(found.editorMessages, expected.editorMessages);
    EXPECT_TRUE(found.prefs == expected.prefs) << "the preferences differ";
}

class SharedEditorCoreReset : public editor_test::SharedEditorCoreTest {
protected:
    // The reset core against a core started now, beside it.
    void expectAsFresh()
    {
        EditorCore fresh;
        QCoreApplication::processEvents();
        fresh.channelPort.clear();
        fresh.editorPort.clear();
        EditorCore& shared = SharedEditorCoreEnvironment::core();
        expectSameState(editorCoreState(shared), editorCoreState(fresh));
        EXPECT_TRUE(editor_test::editorCoreImages(*shared.core) == editor_test::editorCoreImages(*fresh.core))
            << "a model image differs";
    }
};

TEST_F(SharedEditorCoreReset, TheCoresOwnOperationsMakeItWhatAFreshlyStartedCoreIs)
{
    sharedCoreChange(editor, false);
    VornIMemAPI_tollan* const before = editor.core;
    EXPECT_TRUE(SharedEditorCoreEnvironment::reset());
    EXPECT_EQ(SharedEditorCoreEnvironment::core().core, before);
    expectAsFresh();
}

TEST_F(SharedEditorCoreReset, AfterTheModelsChangedTheResetStillGivesWhatAFreshCoreIs)
{
    sharedCoreChange(editor, true);
    SharedEditorCoreEnvironment::reset();
    expectAsFresh();
}

// A test that changed everything, then what the next test's fixture hands it:
// the initial state, whichever test comes next and in whichever process.
TEST_F(SharedEditorCoreReset, WhatATestChangedIsUndoneForTheNextTest)
{
    sharedCoreChange(editor, true);
    struct NextTest : editor_test::SharedEditorCoreTest {
        void TestBody() override {}
        EditorCore& core() { return editor; }
    } next;
    expectSameState(editorCoreState(next.core()), SharedEditorCoreEnvironment::initialState());
}

} // namespace
