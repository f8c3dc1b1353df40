// The note monitor of the main editor window: notes reach it from a second
// thread through the editor core's note callbacks, as from the MIDI receive
// thread, and light the mixer lamps and the on-screen keyboard.
#include "MainEditorTestSupport.h"
#include "console/tests/SharedEditorCore.h"
#include "WindowTestAccess.h"

#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/Keyboard.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Access = MainEditorWindowTestAccess;
using Window = MainEditorIEditorExtensions_tollan;

template <typename Condition> bool noteEventsUntil(Condition condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < test_deadline::kMustComeMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

struct Note {
    bool on;
    int channel;
    int note;
    int velocity;
};

// The program's shared editor core, in its initial state at each test's start.
class NoteMonitorTest : public editor_test::SharedEditorCoreTest {
protected:
    void SetUp() override {
        window =
            std::make_unique<Window>(false, nullptr, nullptr, nullptr, "notes", Qt::WindowFlags(0x00100000));
        ASSERT_EQ(window->attachMemAPI(editor.core), S_OK);
        keyboard()->ensurePolished();
        ASSERT_GT(keyboard()->noteStateCount(), 108);
        // Parts 0 to 15 receive on channels 0 to 15 unless a test says otherwise.
        for (int part = 0; part < 16; ++part)
            ASSERT_EQ(editor.write(47, 2, short(part), part), S_OK);
        ASSERT_TRUE(Access::keyboardPanel(*window)->midiMonitorSw->isChecked());
        selectPart(0);
    }

    void TearDown() override {
        // The keyboard's repaints were posted from the other thread.
        QCoreApplication::processEvents();
    }

    CKeyboard_tollan* keyboard() { return Access::keyboardPanel(*window)->keyboardInstrument; }
    int partLamp(int part) { return Access::mixerPartL(*window)->noteCount(part); }
    int smallPartLamp(int part) { return Access::mixerPartS(*window)->noteCount(part); }
    int voiceLamp() { return Access::mixerVoiceL(*window)->noteCount(); }
    int smallVoiceLamp() { return Access::mixerVoiceS(*window)->noteCount(); }
    bool key(int note) { return keyboard()->noteOnState(note); }

    void selectPart(int part) {
        window->selectMultiPart(part, true, false);
        ASSERT_TRUE(noteEventsUntil([&] { return Access::noteCurrentPart(*window) == part; }));
    }

    void setVoiceMode(bool voice) {
        ASSERT_EQ(editor.write(216, 1, 0, voice ? 0 : 1), S_OK);
        ASSERT_TRUE(noteEventsUntil([&] { return Access::noteVoiceMode(*window) == voice; }));
    }

    // Delivered by the core on a thread of its own, as received MIDI is.
    void play(const std::vector<Note>& notes) {
        VornIMemAPI_tollan* core = editor.core;
        std::thread receiver([core, notes] {
            for (const Note& note : notes) {
                if (note.on)
                    core->receiveNoteOn(note.channel, note.note, note.velocity);
                else
                    core->receiveNoteOff(note.channel, note.note, note.velocity);
            }
        });
        receiver.join();
    }

    std::unique_ptr<Window> window;
};

TEST_F(NoteMonitorTest, OnlyNotes21To108LightAnything) {
    struct Row {
        int note;
        bool lights;
    };
    const Row rows[] = {{20, false}, {21, true}, {60, true}, {108, true}, {109, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.note);
        play({{true, 0, row.note, 100}});
        EXPECT_EQ(partLamp(0), row.lights ? 1 : 0);
        EXPECT_EQ(key(row.note), row.lights);
        play({{false, 0, row.note, 0}});
        EXPECT_EQ(partLamp(0), 0);
        EXPECT_FALSE(key(row.note));
    }
    EXPECT_EQ(Access::noteKeyChannel(*window, 21), 0);
}

TEST_F(NoteMonitorTest, VelocityZeroActsAsANoteOff) {
    play({{true, 0, 64, 90}, {true, 0, 64, 0}});
    EXPECT_EQ(partLamp(0), 0);
    EXPECT_EQ(smallPartLamp(0), 0);
    EXPECT_FALSE(key(64));
}

TEST_F(NoteMonitorTest, TwoPartsOnOneChannelBothLightAndOnlyTheCurrentReachesTheKeyboard) {
    ASSERT_EQ(editor.write(47, 2, 7, 3), S_OK); // parts 3 and 7 on channel 3
    selectPart(7);
    play({{true, 3, 60, 100}, {true, 9, 62, 100}});
    EXPECT_EQ(partLamp(3), 1);
    EXPECT_EQ(partLamp(7), 1);
    EXPECT_EQ(smallPartLamp(3), 1);
    EXPECT_EQ(smallPartLamp(7), 1);
    EXPECT_EQ(partLamp(9), 1);
    EXPECT_TRUE(key(60));  // part 7 is current
    EXPECT_FALSE(key(62)); // part 9 is not
    EXPECT_EQ(Access::notePartChannel(*window, 3), 3);
    EXPECT_EQ(Access::notePartChannel(*window, 7), 3);
    EXPECT_EQ(Access::notePartChannel(*window, 0), -1);

    selectPart(9);
    play({{true, 3, 64, 100}});
    EXPECT_FALSE(key(64));
    EXPECT_EQ(partLamp(7), 2);
    play({{false, 3, 60, 0}, {false, 3, 64, 0}, {false, 9, 62, 0}});
    EXPECT_EQ(partLamp(3), 0);
    EXPECT_EQ(partLamp(7), 0);
    EXPECT_EQ(partLamp(9), 0);
    EXPECT_FALSE(key(60));
}

TEST_F(NoteMonitorTest, TheKeyboardTakesTheNotesOfThePartTheWindowShows) {
    selectPart(3);
    // During a voice compare the window keeps its part when the instrument
    // selects another one.
    Access::libraryVoiceCompareOn(*window) = true;
    ASSERT_EQ(editor.write(15, 1, 0, 5), S_OK);
    QCoreApplication::processEvents();
    ASSERT_EQ(Access::currentPart(*window), 3);

    play({{true, 5, 62, 100}, {true, 3, 60, 100}});
    EXPECT_EQ(partLamp(5), 1);
    EXPECT_EQ(partLamp(3), 1);
    EXPECT_TRUE(key(60)) << "part 3 is shown";
    EXPECT_FALSE(key(62)) << "part 5 is only the instrument's";
    play({{false, 5, 62, 0}, {false, 3, 60, 0}});
    EXPECT_FALSE(key(60));
    Access::libraryVoiceCompareOn(*window) = false;
}

TEST_F(NoteMonitorTest, VoiceModeFollowsTheBasicReceiveChannel) {
    setVoiceMode(true);
    struct Row {
        int basic;
        int channel;
        bool lights;
    };
    const Row rows[] = {{16, 0, true}, {16, 9, true}, {16, 15, true}, {4, 4, true}, {4, 5, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "basic " << row.basic << " channel " << row.channel);
        ASSERT_EQ(editor.write(1, 5, 0, row.basic), S_OK);
        play({{true, row.channel, 72, 100}});
        EXPECT_EQ(voiceLamp(), row.lights ? 1 : 0);
        EXPECT_EQ(smallVoiceLamp(), row.lights ? 1 : 0);
        EXPECT_EQ(key(72), row.lights);
        EXPECT_EQ(partLamp(row.channel), 0); // the part lamps belong to multi mode
        if (row.lights) {
            EXPECT_EQ(Access::noteVoiceChannel(*window), row.channel);
        }
        play({{false, row.channel, 72, 0}});
        EXPECT_EQ(voiceLamp(), 0);
        EXPECT_FALSE(key(72));
    }
}

TEST_F(NoteMonitorTest, NoteOffsFollowTheChannelTables) {
    selectPart(2);
    play({{true, 2, 48, 100}});
    ASSERT_EQ(partLamp(2), 1);
    // Another channel turns nothing off.
    play({{false, 5, 48, 0}});
    EXPECT_EQ(partLamp(2), 1);
    EXPECT_TRUE(key(48));
    // The part now receives elsewhere: the note-off of the lit channel still ends it.
    ASSERT_EQ(editor.write(47, 2, 2, 11), S_OK);
    play({{false, 2, 48, 0}});
    EXPECT_EQ(partLamp(2), 0);
    EXPECT_FALSE(key(48));
    // The tables keep their channels.
    EXPECT_EQ(Access::notePartChannel(*window, 2), 2);
    EXPECT_EQ(Access::noteKeyChannel(*window, 48), 2);

    // Voice mode: the lamp answers the channel of the last lighting note.
    setVoiceMode(true);
    ASSERT_EQ(editor.write(1, 5, 0, 6), S_OK);
    play({{true, 6, 50, 100}, {false, 7, 50, 0}});
    EXPECT_EQ(voiceLamp(), 1);
    EXPECT_TRUE(key(50));
    play({{false, 6, 50, 0}});
    EXPECT_EQ(voiceLamp(), 0);
    EXPECT_FALSE(key(50));
}

TEST_F(NoteMonitorTest, ReceivingOnEveryChannelEveryNoteOffCountsForTheVoiceLamp) {
    setVoiceMode(true);
    ASSERT_EQ(editor.write(1, 5, 0, 16), S_OK);
    play({{true, 1, 60, 100}, {true, 2, 62, 100}});
    EXPECT_EQ(voiceLamp(), 2);
    play({{false, 1, 60, 0}, {false, 2, 62, 0}});
    EXPECT_EQ(voiceLamp(), 0);
    EXPECT_EQ(smallVoiceLamp(), 0);
    EXPECT_FALSE(key(60));
    EXPECT_FALSE(key(62));
}

TEST_F(NoteMonitorTest, NoteAllOffClearsLampsAndKeysButKeepsTheTables) {
    ASSERT_EQ(editor.write(47, 2, 4, 0), S_OK); // parts 0 and 4 on channel 0
    play({{true, 0, 60, 100}, {true, 0, 64, 100}, {true, 0, 67, 100}});
    ASSERT_EQ(partLamp(0), 3);
    ASSERT_EQ(partLamp(4), 3);
    // The core stops delivery and reports the all-off.
    editor.core->MAPI_stopRecieveNoteOn(true);
    EXPECT_TRUE(noteEventsUntil([&] { return partLamp(0) == 0; }));
    EXPECT_EQ(partLamp(4), 0);
    EXPECT_EQ(smallPartLamp(0), 0);
    for (int note : {60, 64, 67})
        EXPECT_FALSE(key(note)) << note;
    EXPECT_EQ(Access::notePartChannel(*window, 0), 0);
    EXPECT_EQ(Access::noteKeyChannel(*window, 60), 0);
    // Nothing arrives while stopped.
    play({{true, 0, 70, 100}});
    EXPECT_FALSE(key(70));
    editor.core->MAPI_stopRecieveNoteOn(false);

    // Lamps lit in voice mode go out too.
    setVoiceMode(true);
    ASSERT_EQ(editor.write(1, 5, 0, 16), S_OK);
    play({{true, 3, 60, 100}, {true, 4, 61, 100}});
    ASSERT_EQ(voiceLamp(), 2);
    window->allNoteOff();
    EXPECT_EQ(voiceLamp(), 0);
    EXPECT_EQ(smallVoiceLamp(), 0);
    EXPECT_FALSE(key(61));
}

TEST_F(NoteMonitorTest, TheMonitorSwitchStopsNoteOnsButNoteOffsStillArrive) {
    play({{true, 0, 60, 100}});
    ASSERT_EQ(partLamp(0), 1);
    Access::keyboardPanel(*window)->midiMonitorSw->setChecked(false);
    play({{true, 0, 62, 100}});
    EXPECT_EQ(partLamp(0), 1);
    EXPECT_FALSE(key(62));
    play({{false, 0, 60, 0}});
    EXPECT_EQ(partLamp(0), 0);
    EXPECT_FALSE(key(60));
    Access::keyboardPanel(*window)->midiMonitorSw->setChecked(true);
    play({{true, 0, 62, 100}});
    EXPECT_TRUE(key(62));
}

TEST_F(NoteMonitorTest, NotesKeepArrivingWhileTheUserInterfaceChangesThePart) {
    // Parts receive on their own channels, so every note-on is balanced by its
    // note-off whatever part or mode the handler saw: all lamps end dark.
    std::atomic<bool> done{false};
    VornIMemAPI_tollan* core = editor.core;
    std::thread receiver([core, &done] {
        for (int round = 0; round < 300; ++round) {
            const int channel = round % 16;
            const int note = 21 + round % 88;
            core->receiveNoteOn(channel, note, 100);
            core->receiveNoteOff(channel, note, 0);
        }
        done.store(true);
    });
    int step = 0;
    while (!done.load()) {
        window->selectMultiPart(step % 16, true, false);
        QCoreApplication::processEvents();
        ++step;
    }
    receiver.join();
    QCoreApplication::processEvents();
    for (int part = 0; part < 16; ++part)
        EXPECT_EQ(partLamp(part), 0) << part;
    for (int note = 21; note <= 108; ++note)
        EXPECT_FALSE(key(note)) << note;
}

} // namespace
