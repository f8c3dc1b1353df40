// The mixer's select buttons in the running main editor: notes received on a
// part's channel light its button in both multi views, and the token the
// window puts on its voice blocks.
#include "MainEditorTestSupport.h"
#include "WindowTestAccess.h"

#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "framework/appserver/AppServer.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <set>
#include <thread>

namespace {

using Access = MainEditorWindowTestAccess;
using Window = MainEditorIEditorExtensions_tollan;

// Runs the event loop in slices of up to 5 ms until the condition holds or the shared deadline
// passes. The condition is tested before the first slice, so one that already holds runs no
// events, and tested again at the end, so one that came true in the last slice still counts.
template <typename Condition>
bool lightEventsUntil(Condition condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < test_deadline::kMustComeMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

class MixerSelectLightTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = CAppServertollan::Instance();
        s_editor = new maineditor_test::EditorCore;
    }
    // Undoes the set-up in reverse: the editor core goes while the application server it was
    // created under is still held.
    static void TearDownTestSuite()
    {
        delete s_editor;
        s_editor = nullptr;
        if (s_server)
            s_server->release();
        s_server = nullptr;
    }

    void SetUp() override
    {
        window = std::make_unique<Window>(false, nullptr, nullptr, nullptr, "lights", Qt::WindowFlags(0x00100000));
        ASSERT_EQ(window->attachMemAPI(s_editor->core), S_OK);
        // Multi mode first, then one receive channel per part: part n listens on channel n. Tests
        // that need another assignment change it from this known state.
        setVoiceMode(false);
        for (int part = 0; part < 16; ++part)
            ASSERT_EQ(s_editor->write(47, 2, short(part), short(part)), S_OK);
    }

    void TearDown() override
    {
        window.reset();
        // Events still pending are run once the window is gone, so none of them carries over into
        // the next test.
        QCoreApplication::processEvents();
    }

    // Writes the mode to the editor-state block, 0 for voice and 1 for multi here, and waits until
    // the window's own note handling has followed. Notes sent before that would still be sorted by
    // the earlier mode.
    void setVoiceMode(bool voice)
    {
        ASSERT_EQ(s_editor->write(216, 1, 0, voice ? 0 : 1), S_OK);
        ASSERT_TRUE(lightEventsUntil([&] { return Access::noteVoiceMode(*window) == voice; }));
    }

    // Delivered by the core on a thread of its own, as received MIDI is.
    static void receive(bool on, int channel, int note)
    {
        VornIMemAPI_tollan* core = s_editor->core;
        std::thread receiver([=] {
            if (on)
                core->receiveNoteOn(channel, note, 100);
            else
                core->receiveNoteOff(channel, note, 0);
        });
        // The join means the core's call has returned before the test goes on. The tests read
        // lights and counts right after it, without running events.
        receiver.join();
    }

    CMixerPartSelect* partButton(MixerPartBase_tollan* view, int part) { return view->selectButton(part); }

    std::unique_ptr<Window> window;
    static inline CAppServertollan* s_server = nullptr;
    static inline maineditor_test::EditorCore* s_editor = nullptr;
};

TEST_F(MixerSelectLightTest, NoteOnThePartsChannelLightsItsButtonInBothViews)
{
    // Part 3 receives on channel 9; nothing else does.
    ASSERT_EQ(s_editor->write(47, 2, 3, 9), S_OK);
    // Parts 3 and 9 trade channels, so a note on channel 9 must light button 3 and leave button 9
    // dark. A view that took the channel for the part number would light the wrong one.
    ASSERT_EQ(s_editor->write(47, 2, 9, 3), S_OK);
    MixerPartBase_tollan* views[] = {Access::mixerPartS(*window), Access::mixerPartL(*window)};

    receive(true, 9, 60);
    for (MixerPartBase_tollan* view : views) {
        EXPECT_TRUE(partButton(view, 3)->isLightOn());
        EXPECT_EQ(view->noteCount(3), 1);
        EXPECT_FALSE(partButton(view, 9)->isLightOn());
    }

    QElapsedTimer sinceOff;
    receive(false, 9, 60);
    // The clock starts after the note-off was delivered, so the measured time can only come out
    // shorter than the real one. The count drops to 0 at once, while the light stays on until its
    // timer ends.
    sinceOff.start();
    for (MixerPartBase_tollan* view : views) {
        EXPECT_EQ(view->noteCount(3), 0);
        EXPECT_TRUE(partButton(view, 3)->isLightOn());
    }
    ASSERT_TRUE(lightEventsUntil([&] {
        return !partButton(views[0], 3)->isLightOn() && !partButton(views[1], 3)->isLightOn();
    }));
    // A coarse timer may end up to 5 % early.
    EXPECT_GE(sinceOff.elapsed(), 90);
    EXPECT_EQ(partButton(views[0], 3)->offThreadCalls(), 0);
}

TEST_F(MixerSelectLightTest, ModeChangeClearsEveryLightAtOnce)
{
    // With part n on channel n, sixteen notes light all sixteen buttons. No note-off follows, so
    // only the mode change can clear them.
    for (int channel = 0; channel < 16; ++channel)
        receive(true, channel, 40 + channel);
    MixerPartBase_tollan* views[] = {Access::mixerPartS(*window), Access::mixerPartL(*window)};
    for (MixerPartBase_tollan* view : views)
        for (int part = 0; part < 16; ++part)
            ASSERT_TRUE(partButton(view, part)->isLightOn()) << part;

    setVoiceMode(true);
    setVoiceMode(false);
    for (MixerPartBase_tollan* view : views) {
        for (int part = 0; part < 16; ++part) {
            EXPECT_FALSE(partButton(view, part)->isLightOn()) << part;
            EXPECT_EQ(view->noteCount(part), 0) << part;
            // An idle timer shows that the light was put out directly and that no delayed
            // switch-off is left to hit a later note.
            EXPECT_FALSE(partButton(view, part)->offTimer().isActive()) << part;
        }
    }
    QCoreApplication::processEvents();
}

TEST_F(MixerSelectLightTest, VoiceBlocksCarryATokenOfTheirEditor)
{
    const UINT32 token = window->voiceClipboardSource();
    EXPECT_NE(token, 0u);
    EXPECT_EQ(window->voiceClipboardSource(), token);
    // Each editor makes its own.
    std::set<UINT32> tokens{token};
    for (int i = 0; i < 3; ++i) {
        // Each of these windows is destroyed at the end of its pass, so a token must also differ
        // from those of windows already gone. The first token and three more give a set of four
        // only if none repeats.
        Window other(false, nullptr, nullptr, nullptr, "other", Qt::WindowFlags(0x00100000));
        EXPECT_NE(other.voiceClipboardSource(), 0u);
        tokens.insert(other.voiceClipboardSource());
    }
    EXPECT_EQ(tokens.size(), 4u);
}

} // namespace
