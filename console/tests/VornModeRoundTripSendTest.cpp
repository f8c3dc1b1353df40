// A visit to voice mode and back, online: the multi part edits made afterwards
// reach the instrument as they did before the visit, whichever way the mode was
// changed (the editor-state mode value or the object's changeMode).
#include "CompanionTestSupport.h"
#include "console/tests/EditorCoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using TripBytes = std::vector<UINT8>;

constexpr short kTripEditorState = 216;
constexpr short kTripModeParam = 1;
constexpr short kTripOnlineParam = 3;
constexpr int kTripOnline = 2;
constexpr short kTripMultiPart = 47;
constexpr short kTripDryLevel = 17;

// A part's dry level as a parameter change: F0 43 1n 7F 03, 37 pp 16, value, F7.
TripBytes tripDryLevelMessage(int part, int value) {
    return {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, UINT8(part), 0x16, UINT8(value), 0xF7};
}

std::string tripDescribed(const std::vector<TripBytes>& messages) {
    std::string text;
    for (const TripBytes& message : messages) {
        for (UINT8 byte : message)
            text += QString::asprintf(" %02X", byte).toStdString();
        text += ";";
    }
    return text;
}

struct RoundTripCase {
    const char* name;
    // Switches the core to voice mode (false) or back to multi mode (true).
    std::function<void(editor_test::EditorCore&, bool multi)> switchMode;
};

void tripWriteMode(editor_test::EditorCore& editor, int mode) {
    ASSERT_EQ(editor.write(kTripEditorState, kTripModeParam, 0, mode), S_OK);
}

void tripChangeMode(editor_test::EditorCore& editor, int mode) {
    ASSERT_NE(editor.core->changeMode(mode), 0);
}

// One core for every case: each ends where it began, multi mode and offline.
class ModeRoundTripSend : public ::testing::TestWithParam<RoundTripCase> {
protected:
    static void SetUpTestSuite() { s_editor = new editor_test::EditorCore; }
    static void TearDownTestSuite() {
        delete s_editor;
        s_editor = nullptr;
    }
    void TearDown() override {
        EXPECT_EQ(s_editor->write(kTripEditorState, kTripOnlineParam, 0, 0), S_OK);
        if (s_editor->core->MAPI_isVoiceMode()) tripWriteMode(*s_editor, 5);
    }
    static inline editor_test::EditorCore* s_editor = nullptr;
};

bool tripSent(editor_test::EditorCore& editor, const TripBytes& message) {
    return companion_test::waitUntil([&] {
        auto sent = editor.editorPort.written();
        return std::find(sent.begin(), sent.end(), message) != sent.end();
    });
}

} // namespace

TEST_P(ModeRoundTripSend, AMultiPartEditOnlineAfterVoiceAndBackGoesOut) {
    editor_test::EditorCore& editor = *s_editor;
    const RoundTripCase& c = GetParam();
    ASSERT_FALSE(editor.core->MAPI_isVoiceMode());
    ASSERT_EQ(editor.write(kTripEditorState, kTripOnlineParam, 0, kTripOnline), S_OK);

    // Before the visit: the edit goes out.
    editor.editorPort.clear();
    ASSERT_EQ(editor.write(kTripMultiPart, kTripDryLevel, 2, 90), S_OK);
    ASSERT_TRUE(tripSent(editor, tripDryLevelMessage(2, 90))) << tripDescribed(editor.editorPort.written());

    c.switchMode(editor, false);
    ASSERT_TRUE(companion_test::waitUntil([&] { return editor.core->MAPI_isVoiceMode(); }));
    c.switchMode(editor, true);
    ASSERT_TRUE(companion_test::waitUntil([&] { return !editor.core->MAPI_isVoiceMode(); }));
    // Online again, as the instrument's synchronisation leaves it after a mode change.
    ASSERT_EQ(editor.write(kTripEditorState, kTripOnlineParam, 0, kTripOnline), S_OK);
    ASSERT_FALSE(editor.core->isStopSend());

    editor.editorPort.clear();
    ASSERT_EQ(editor.write(kTripMultiPart, kTripDryLevel, 2, 80), S_OK);
    EXPECT_EQ(editor.read(kTripMultiPart, kTripDryLevel, 2), 80);
    EXPECT_TRUE(tripSent(editor, tripDryLevelMessage(2, 80))) << tripDescribed(editor.editorPort.written());
}

// Multi mode is 5, but the core takes any mode value but 0 as multi: so must the model.
INSTANTIATE_TEST_SUITE_P(
    Switches, ModeRoundTripSend,
    ::testing::Values(RoundTripCase{"ModeValue0And5", [](auto& e, bool multi) { tripWriteMode(e, multi ? 5 : 0); }},
                      RoundTripCase{"ModeValue0And1", [](auto& e, bool multi) { tripWriteMode(e, multi ? 1 : 0); }},
                      RoundTripCase{"ChangeMode0And5", [](auto& e, bool multi) { tripChangeMode(e, multi ? 5 : 0); }},
                      RoundTripCase{"ChangeMode0And1", [](auto& e, bool multi) { tripChangeMode(e, multi ? 1 : 0); }}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });
