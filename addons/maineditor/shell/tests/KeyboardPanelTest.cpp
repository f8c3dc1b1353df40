// The keyboard panel over the real editor core: the notes it sends (decoded
// by mido as well), what it shows for voice type, output, tempo, phrase,
// controller sets, quick setups and compare, and its form.
#include "MainEditorTestSupport.h"
#include "WindowTestAccess.h"

#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/shell/SharedPageConstants.h"
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "addons/maineditor/shell/tests/NotifierRebindCheck.h"
#include "console/VornIMemAPI.h"
#include "console/tests/ScriptedPrefs.h"
#include "console/tests/SharedEditorCore.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/tests/ContrastRatio.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "framework/utilities/testing/TestsFolder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QSet>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. posix_spawn below takes the child's environment as
// an argument, and passing this one lets python run under the same settings as the tests.
extern char** environ;

// Reads the panel's m_ members for the tests. It stands at global scope because a type inside the
// anonymous namespace below would be a different type from any that a header can name.
struct KeyboardPanelTestAccess {
    static CSimpleNotifier_tollan* midiSync(Keyboard& panel) { return panel.m_midiSyncNotifier; }
    static CSimpleNotifier_tollan* tempoSource(Keyboard& panel) { return panel.m_tempoSourceNotifier; }
    static bool drumFilterInstalled(const Keyboard& panel) { return panel.m_drumKeyFilterInstalled; }
    static bool drumMode(const Keyboard& panel) { return panel.m_drumMode; }
    static bool noteSounding(const Keyboard& panel) { return panel.m_noteSounding; }
    // 1 gives the first cover and any other number the second, so a wrong number still returns a
    // label instead of failing.
    static QLabel* cover(Keyboard& panel, int n) {
        return n == 1 ? panel.m_compareCover1 : panel.m_compareCover2;
    }
};

namespace {

using PanelBytes = std::vector<unsigned char>;
using PanelAccess = KeyboardPanelTestAccess;

// The editor core with the drum initialisation recorded on its way through.
class KeyboardPanelCore : public VornIMemAPI_tollan {
public:
    KeyboardPanelCore() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}
    // Records the call and answers S_OK without calling the base class, so a drum initialisation
    // in a test leaves the model's own data as it was.
    HRESULT MAPI_voiceInitDrum(int part, bool all, bool wave, bool common, bool* keyFlags) override {
        ++drumInits;
        lastPart = part;
        lastWave = wave;
        // Copies the flags, since the array belongs to the caller. The caller must pass at least
        // 73 of them; flag 0 stands for key 24, so key 60 is flag 36 and the last flag is key 96.
        lastFlags.assign(keyFlags, keyFlags + 73);
        (void)all;
        (void)common;
        return S_OK;
    }
    int drumInits = 0;
    // Starts at -1 so that "not called yet" differs from a call for part 0.
    int lastPart = -1;
    bool lastWave = false;
    std::vector<bool> lastFlags;
};

// The core with the channel port as the shell gives it: channel messages pass.
struct KeyboardPanelEditor : maineditor_test::BasicEditorCore<KeyboardPanelCore> {
    KeyboardPanelEditor() { channelPort.setChannelMessagesEnabled(true); }
};

// One core for the program, put back into its initial state before each test (or
// started afresh where a test changed its models).
editor_test::ReusableEditorCore<KeyboardPanelEditor>& keyboardPanelCores() {
    // Built at the first call and shared from then on, so a test pays for a new core only when the
    // holder decides that it needs one.
    static editor_test::ReusableEditorCore<KeyboardPanelEditor> cores;
    return cores;
}

// Gives the shared core up while gtest tears its environments down, which is after the last test
// but before static objects are destroyed. The registration below runs before main, and gtest owns
// and deletes the object, hence the plain new.
class KeyboardPanelCoreEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        keyboardPanelCores().release();
        // Lets events that were already posted when the core went away be delivered now, before
        // the program ends.
        QCoreApplication::processEvents();
    }
};

::testing::Environment* const g_keyboardPanelCoreEnvironment =
    ::testing::AddGlobalTestEnvironment(new KeyboardPanelCoreEnvironment);

// Each test gets its own window and panel over a core that outlives the test. The record of sent
// bytes and the preferences belong to that shared editor, so they are reached by reference.
class KeyboardPanel : public ::testing::Test {
protected:
    // The comma expression makes the reset run before the core is fetched. Order matters twice: a
    // reference taken before the reset could name an editor that was replaced, and port and prefs
    // bind to members of editor, which is therefore declared first.
    KeyboardPanel()
        : editor((keyboardPanelCores().reset(), keyboardPanelCores().core())), port(editor.channelPort),
          prefs(editor.prefs) {}

    void SetUp() override {
        core = editor.core;
        // The core can be the same object that the previous test used, so the recorded drum calls
        // are cleared by hand here; otherwise a count such as drumInits == 1 would depend on which
        // tests ran before.
        core->drumInits = 0;
        core->lastPart = -1;
        core->lastWave = false;
        core->lastFlags.clear();
        // The window comes first because the panel is given a pointer to it. Neither is shown, so
        // tests that depend on polishing or layout have to ask for it themselves.
        window = std::make_unique<MainEditorIEditorExtensions_tollan>(false, nullptr, &services, nullptr,
                                                                      nullptr, Qt::WindowFlags());
        panel = std::make_unique<Keyboard>(nullptr, window.get());
        panel->setMemAPI(core);
        // Comes last, so that anything sent while the panel attached does not count: several tests
        // compare the whole record of the port, or require it to be empty.
        port.clear();
    }
    // The panel goes before the window that it points to. A test may already have destroyed the
    // panel itself; resetting an empty pointer does nothing.
    void TearDown() override {
        panel.reset();
        window.reset();
    }

    // Writes one value of the model and reads it back, so a value that the model refuses or alters
    // is reported here with its address and not later as a puzzling panel failure. An ASSERT
    // leaves only this function: the calling test carries on after a failure.
    void set(short block, short parameter, short part, int value) {
        ASSERT_EQ(core->MAPI_setIndParam(block, parameter, part, value, 0, IMemAPI::EPostAction_Default),
                  S_OK)
            << block << "/" << parameter << "/" << part;
        ASSERT_EQ(core->MAPI_getIndParam(block, parameter, part, false, nullptr), value)
            << block << "/" << parameter << "/" << part;
    }

    // Must stay ahead of port and prefs, which are initialised from it; members are initialised in
    // the order of their declaration.
    KeyboardPanelEditor& editor;
    // Borrowed from editor, set in SetUp and not released here.
    KeyboardPanelCore* core = nullptr;
    maineditor_test::RecordingPort& port;
    CScriptedPrefs& prefs;
    // Declared before window, which receives its address, so it is destroyed after the window even
    // if TearDown did not run.
    maineditor_test::FakeServices services;
    std::unique_ptr<MainEditorIEditorExtensions_tollan> window;
    std::unique_ptr<Keyboard> panel;
};

// mido's reading of the messages, one line each; an error text instead when
// the interpreter or the script cannot run.
std::string decodeWithMido(const std::vector<PanelBytes>& messages, std::string& error) {
    // Failures are reported through error with an empty result, and error is not cleared on
    // success, so callers pass an empty string and check it afterwards. A missing script is caught
    // here because python would only report it as a non-zero exit.
    const std::filesystem::path script = testsFolder() / "keyboard_notes_check.py";
    if (!std::filesystem::exists(script)) {
        error = script.string() + " is missing";
        return {};
    }
    // mkdtemp replaces the six X characters in place, which is why this string is not const; after
    // the call it holds the name of the folder that was made.
    std::string pattern = (std::filesystem::temp_directory_path() / "tollan-notes-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = "no temporary folder";
        return {};
    }
    const std::filesystem::path folder = pattern;
    // Removes the folder on every return below, the early error returns included. The error_code
    // overload is used because an exception leaving a destructor would end the program.
    struct Remove {
        std::filesystem::path path;
        ~Remove() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } const remove{folder};
    const std::filesystem::path input = folder / "notes.txt";
    const std::filesystem::path output = folder / "decoded.txt";
    {
        // The block around this stream closes and flushes the file before the interpreter is
        // started; without it the script could read an incomplete file.
        std::ofstream out(input);
        for (const PanelBytes& message : messages) {
            for (unsigned char byte : message) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02x", byte);
                out << hex;
            }
            out << '\n';
        }
    }
    // Debian's interpreter: python3-mido is installed for it.
    const char* interpreter = "/usr/bin/python3";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes straight into the file, so there is no pipe to drain while
    // it runs and no risk of the two processes waiting for each other.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Named strings keep the characters alive until the spawn; a temporary's c_str() would dangle
    // as soon as argv had been filled.
    const std::string scriptPath = script.string();
    const std::string inputPath = input.string();
    // The argument list has to end with a null pointer. The casts are there because the interface
    // takes char* for historical C reasons although it does not modify the strings.
    char* argv[] = {const_cast<char*>(interpreter), const_cast<char*>(scriptPath.c_str()),
                    const_cast<char*>(inputPath.c_str()), nullptr};
    pid_t pid = 0;
    // Returns the error number itself instead of setting errno, so the message below is made from
    // this result. The path is absolute because posix_spawn, unlike posix_spawnp, does not search
    // PATH.
    const int spawned = posix_spawn(&pid, interpreter, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error = std::string("cannot start /usr/bin/python3: ") + std::strerror(spawned) +
                " (scripts/setup.sh installs python3-mido)";
        return {};
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended; that case is tried again, and
    // any other error gives up.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = "waitpid failed";
            return {};
        }
    }
    // The exit code means something only after a normal exit, so WIFEXITED is tested first. A
    // child that could not execute the interpreter may also show up here, with exit code 127.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the mido check failed (is python3-mido installed?)";
        return {};
    }
    // Read only now that the child has ended, so the file is complete. The stream is declared
    // after the folder's guard and is therefore closed before the folder is removed.
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- Notes ----------------------------------------------------------------------

TEST_F(KeyboardPanel, NoteChannelVelocityAndGlidesAsTheInstrumentReadsThem) {
    struct Case {
        const char* name;
        bool voiceMode;
        // In multi mode the value goes to part 3, the instrument's current part. A panel that used
        // its own part 0 would send on another channel and fail.
        int receiveChannel; // (47, 2, current part) or (1, 5, 0) in voice mode
        bool fixedVelocity;
        int fixed;
        std::vector<PanelBytes> expected; // for keyOn(60, 50), keyOff(60, 40), keyOn(62, 70), keyOff(62, 0)
        std::string decoded;
    };
    // A status byte is 0x90 for note-on or 0x80 for note-off plus the channel: channel 5 gives
    // 0x95 and 0x85. Only 0 to 15 fit there, so 16 is expected on channel 0, and a fixed velocity
    // of 300 is expected as 127, the largest data byte.
    const std::vector<Case> cases = {
        {"multi mode: the receive channel of the current part",
         false,
         5,
         false,
         0,
         {{0x95, 60, 50}, {0x85, 60, 40}, {0x95, 62, 70}, {0x85, 62, 0}},
         "note_on channel=5 note=60 velocity=50\nnote_off channel=5 note=60 velocity=40\n"
         "note_on channel=5 note=62 velocity=70\nnote_off channel=5 note=62 velocity=0\n"},
        {"voice mode: the voice channel",
         true,
         9,
         false,
         0,
         {{0x99, 60, 50}, {0x89, 60, 40}, {0x99, 62, 70}, {0x89, 62, 0}},
         "note_on channel=9 note=60 velocity=50\nnote_off channel=9 note=60 velocity=40\n"
         "note_on channel=9 note=62 velocity=70\nnote_off channel=9 note=62 velocity=0\n"},
        {"channel 16 and above: the first channel",
         false,
         16,
         false,
         0,
         {{0x90, 60, 50}, {0x80, 60, 40}, {0x90, 62, 70}, {0x80, 62, 0}},
         "note_on channel=0 note=60 velocity=50\nnote_off channel=0 note=60 velocity=40\n"
         "note_on channel=0 note=62 velocity=70\nnote_off channel=0 note=62 velocity=0\n"},
        {"fixed velocity whatever the height",
         false,
         2,
         true,
         100,
         {{0x92, 60, 100}, {0x82, 60, 100}, {0x92, 62, 100}, {0x82, 62, 100}},
         "note_on channel=2 note=60 velocity=100\nnote_off channel=2 note=60 velocity=100\n"
         "note_on channel=2 note=62 velocity=100\nnote_off channel=2 note=62 velocity=100\n"},
        {"a fixed velocity above 127 stays a data byte",
         false,
         2,
         true,
         300,
         {{0x92, 60, 127}, {0x82, 60, 127}, {0x92, 62, 127}, {0x82, 62, 127}},
         "note_on channel=2 note=60 velocity=127\nnote_off channel=2 note=60 velocity=127\n"
         "note_on channel=2 note=62 velocity=127\nnote_off channel=2 note=62 velocity=127\n"},
    };
    // The instrument's current part is 3, not the panel's part 0.
    set(216, 8, 0, 3);
    // One panel runs through every case, so each round sets the mode, the channel and both
    // preferences again and leaves nothing over from the round before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->voiceMode(c.voiceMode);
        if (c.voiceMode)
            set(1, 5, 0, c.receiveChannel);
        else
            set(47, 2, 3, c.receiveChannel);
        // 530 switches the fixed velocity on and 531 holds it. With the switch on, the note-offs
        // carry the fixed velocity too, as the expected bytes of the last two cases show.
        prefs.values[530] = c.fixedVelocity ? 1 : 0;
        prefs.values[531] = c.fixed;
        // Clears after the parameters were written, so that only the bytes of the four key signals
        // are compared.
        port.clear();
        // What the keyboard emits for a glide from key 60 to 62 and the release.
        emit panel->keyboardInstrument->keyOn(60, 50);
        emit panel->keyboardInstrument->keyOff(60, 40);
        emit panel->keyboardInstrument->keyOn(62, 70);
        emit panel->keyboardInstrument->keyOff(62, 0);
        // The bytes are checked against the table, and below the same bytes are decoded by mido.
        // The second reading guards against a table that repeats a mistake of the panel. An empty
        // error is required as well, so a failed start of python names its cause.
        EXPECT_EQ(port.written(), c.expected);
        std::string error;
        EXPECT_EQ(decodeWithMido(port.written(), error), c.decoded);
        EXPECT_EQ(error, "");
    }
}

TEST_F(KeyboardPanel, AnUnreleasedNoteIsEndedBeforeTheNextAndOnDestruction) {
    set(216, 8, 0, 0);
    set(47, 2, 0, 4);
    // Sends 0x94, 60, 50 on receive channel 4. The next note-on then yields two messages: the end
    // of 60 with the new velocity 80, and the start of 64.
    panel->keyboardOn(60, 50);
    // A second note-on while 60 sounds: 60 ends first, with the new velocity.
    panel->keyboardOn(64, 80);
    // A note-off for another key ends the sounding one first.
    panel->keyboardOff(67, 30);
    // The note-off for 67 before this line sent the end of 64 with velocity 0 and then its own
    // note-off with velocity 30. Nothing sounds any more, so 72 starts without another message in
    // front of it.
    panel->keyboardOn(72, 90);
    // The channel stays the one of the note-on, even after the receive channel changes.
    set(47, 2, 0, 7);
    // Makes sure that a note is still open; otherwise the destruction below would have nothing to
    // end and would prove nothing.
    EXPECT_TRUE(PanelAccess::noteSounding(*panel));
    // Destroying the panel sends the end of 72 as 0x84, on channel 4 where it began; channel 7
    // would leave it sounding on the instrument. The record belongs to the editor and can still be
    // read after this.
    panel.reset();
    const std::vector<PanelBytes> expected = {{0x94, 60, 50}, {0x84, 60, 80}, {0x94, 64, 80}, {0x84, 64, 0},
                                         {0x84, 67, 30}, {0x94, 72, 90}, {0x84, 72, 0}};
    EXPECT_EQ(port.written(), expected);
    std::string error;
    const std::string decoded = decodeWithMido(port.written(), error);
    EXPECT_EQ(error, "");
    // An empty decoding contains no "invalid" either, so this check has weight only together with
    // the empty error above.
    EXPECT_EQ(decoded.find("invalid"), std::string::npos) << decoded;
}

TEST_F(KeyboardPanel, OutOfRangeKeysAndVelocitiesNeverReachAStatusByte) {
    set(216, 8, 0, 0);
    set(47, 2, 0, 1);
    // Both values are limited to 127. A data byte has its top bit clear, and 200 sent as it is
    // would be read as a status byte.
    panel->keyboardOn(200, 255);
    // Both numbers become 0. Key 0 is not the sounding key 127, so 127 is ended first and two
    // note-offs are expected, not one.
    panel->keyboardOff(-5, -1);
    const std::vector<PanelBytes> expected = {{0x91, 127, 127}, {0x81, 127, 0}, {0x81, 0, 0}};
    EXPECT_EQ(port.written(), expected);
}

TEST(KeyboardPanelAlone, WithoutAnInterfaceNothingIsSent) {
    // With neither a window nor a memory interface the calls below must return without using
    // either pointer, and a note that was not sent must not be remembered as sounding.
    Keyboard panel(nullptr, nullptr);
    panel.keyboardOn(60, 100);
    panel.keyboardOff(60, 0);
    EXPECT_FALSE(KeyboardPanelTestAccess::noteSounding(panel));
    panel.initializeDrumKey(false);
    EXPECT_FALSE(panel.canDrumInitialize(QPoint(0, 0)));
}

TEST_F(KeyboardPanel, ReceivedNotesReachTheKeyboardUnchanged) {
    // Qt polishes a widget when it is first shown. This panel stays hidden, so the test asks for
    // polishing itself before it looks at the state of the keys.
    panel->ensurePolished();
    panel->keyboardInstrument->ensurePolished();
    panel->receiveNoteOn(0, 60, 100);
    EXPECT_TRUE(panel->keyboardInstrument->noteOnState(60));
    panel->receiveNoteOff(0, 60, 0);
    EXPECT_FALSE(panel->keyboardInstrument->noteOnState(60));
    panel->receiveNoteOn(0, 61, 100);
    panel->allNoteOff();
    EXPECT_FALSE(panel->keyboardInstrument->noteOnState(61));
    // Received notes are for display only: sending them out again would echo the instrument's own
    // notes back to it.
    EXPECT_TRUE(port.written().empty());
}

// ---- Voice type, output, tempo -----------------------------------------------------

TEST_F(KeyboardPanel, ADrumVoiceHidesFourKnobsAndArmsTheDrumKeysUntilANormalVoice) {
    // Four dials, their four value fields and the portamento button, nine widgets in all. The
    // captions are left out because they stay visible for a drum voice.
    QWidget* const drumHidden[] = {panel->dialDepth,      panel->textDepth,   panel->dialPortamento,
                                   panel->textPortamento, panel->dialSustain, panel->textSustain,
                                   panel->dialRelease,    panel->textRelease, panel->btnPortamento};
    struct Step {
        int voiceType;
        bool drum;
    };
    // Drum, normal, drum: the second drum step shows that the key filter is installed again after
    // it was removed, not just once.
    for (const Step step : {Step{1, true}, Step{0, false}, Step{1, true}}) {
        SCOPED_TRACE(step.voiceType);
        set(58, 2, 0, step.voiceType);
        // Asks for the part that is already shown. The panel has to take up the new voice type
        // even though the part number did not change.
        panel->setPart(0);
        EXPECT_EQ(PanelAccess::drumMode(*panel), step.drum);
        for (QWidget* widget : drumHidden)
            EXPECT_EQ(widget->isHidden(), step.drum) << widget->objectName().toStdString();
        // Captions stay.
        EXPECT_FALSE(panel->labelDepth->isHidden());
        EXPECT_EQ(panel->keyboardInstrument->drumMode(), step.drum);
        EXPECT_EQ(PanelAccess::drumFilterInstalled(*panel), step.drum);
        // The hint about clicking drum keys is tied to the mode: for a normal voice the keyboard
        // must have no information text at all.
        EXPECT_EQ(panel->infoText(panel->keyboardInstrument),
                  step.drum ? NS_MainEditor_tollan::kDrumKeyInfoText : QString());
    }
    EXPECT_EQ(NS_MainEditor_tollan::kDrumKeyInfoText,
              QStringLiteral("Drum Key Select -> Click \nDrum Key On/Off -> Shift+Click"));
}

TEST_F(KeyboardPanel, ThePartsControlsFollowEachPartAndStayBoundWhenTheSamePartIsAskedAgain) {
    CPopupDial_tollan* dial = panel->dialChorus;
    ASSERT_EQ(dial->namedAddress(), QStringLiteral("FEkMultiPartParam8/kChorusSend"));
    ASSERT_EQ(dial->channel, 0);
    // Block and parameter are taken from what the dial resolved for its named address, so the
    // writes below hit the very value that the dial is bound to.
    const short block = dial->block;
    const short parameter = dial->parameter;
    // The window asks for the part it shows more than once while it attaches.
    int value = 10;
    // Repeats both parts, because a repeated call could drop the binding, and ends with a real
    // change after a repeat. The value rises by one each round, from 11 to 15, so a value left
    // from the round before cannot satisfy the check.
    for (int part : {1, 1, 0, 0, 1}) {
        SCOPED_TRACE(part);
        panel->setPart(part);
        EXPECT_EQ(dial->channel, part);
        EXPECT_EQ(panel->labelPart->text(), QString::number(part + 1));
        // Values of the part reach the dial; the other part's do not.
        ++value;
        set(block, parameter, short(part), value);
        // The change reaches the dial through the event loop, so the test runs events until the
        // value arrives. The other part then gets value + 50, 61 to 65, which cannot be mistaken
        // for a value of this part.
        EXPECT_TRUE(maineditor_test::eventsUntil([&] { return dial->value() == value; })) << dial->value();
        set(block, parameter, short(1 - part), value + 50);
        // That nothing happens cannot be waited for with a condition, so the pending events are
        // let through first and the dial is compared afterwards.
        maineditor_test::settle();
        EXPECT_EQ(dial->value(), value);
    }
}

TEST_F(KeyboardPanel, VoiceModeHidesTheLayerSwitch) {
    panel->voiceMode(true);
    EXPECT_TRUE(panel->frmLayer4Parts->isHidden());
    // The report is empty when it finds nothing wrong, so a failure prints its findings directly.
    EXPECT_EQ(caption_state::report(*panel, "Keyboard"), "");
    panel->voiceMode(false);
    EXPECT_FALSE(panel->frmLayer4Parts->isHidden());
    // The layer strip's picture, over the panel's, carries its switch's caption.
    EXPECT_EQ(caption_state::report(*panel, "Keyboard"), "");
    // Every knob page the knob function shows is captioned by its labels.
    for (int function : {0, 1, 2, 3}) {
        panel->selectFunction(function);
        EXPECT_EQ(caption_state::report(*panel, "Keyboard"), "") << function;
    }
}

TEST_F(KeyboardPanel, TheSendsShowOnlyForOutputSelectZeroOrTwentyFive) {
    // Takes the direct neighbours of the two accepted numbers, 1 as well as 24 and 26, so that a
    // comparison written as a range would fail.
    for (const auto& [value, shown] :
         std::vector<std::pair<int, bool>>{{0, true}, {25, true}, {1, false}, {24, false}, {26, false}}) {
        panel->updateOutputSelect(value);
        for (QWidget* widget :
             {static_cast<QWidget*>(panel->dialChorus), static_cast<QWidget*>(panel->textChorus),
              static_cast<QWidget*>(panel->dialReverb), static_cast<QWidget*>(panel->textReverb)})
            EXPECT_EQ(widget->isHidden(), !shown) << value << " " << widget->objectName().toStdString();
    }
}

TEST_F(KeyboardPanel, SettingTheMemoryAgainKeepsOneNotifierPerAddressAndTheTempoFollows) {
    QStringList addresses = {QStringLiteral("00kMultiCommonParam8/kKnobFunctionSelect"),
                             QStringLiteral("00kEditorState/kSelectQuickSetup"),
                             QStringLiteral("00kEditorState/kSelectAudioSetup"),
                             QStringLiteral("00kEditorState/kOnline"),
                             QStringLiteral("FEkMultiPartParam8/kOutputSelect"),
                             QStringLiteral("FEkEditorState/kVoiceChange"),
                             QStringLiteral("FEkVoiceAuditionParam16/kPhraseNumber"),
                             QStringLiteral("00kEditorState/kTempoInternalExternal"),
                             QStringLiteral("00kSystemSeqParam8/kMidiSync")};
    // Adds a source and a destination for each of six sets: 12 addresses on top of the 9 above, 21
    // in all.
    for (int set = 1; set <= 6; ++set)
        addresses << QStringLiteral("FEkVoiceCommonParam8/kControllerSet%1Source").arg(set)
                  << QStringLiteral("FEkVoiceCommonParam8/kControllerSet%1Destination").arg(set);
    // A plain pointer for the lambda to capture. The fixture keeps the panel alive for the whole
    // test, so it stays valid.
    Keyboard* keyboard = panel.get();
    // The keyboard's own widgets follow their own parameters.
    const notifier_rebind::Row row{"keyboard", keyboard, [keyboard](IMemAPI* memory) { keyboard->setMemAPI(memory); },
                                   addresses, QStringLiteral("00kSystemSeqParam8/kMidiSync"), true};
    notifier_rebind::expectRebindsCleanly(row, *core, [] { QCoreApplication::processEvents(); });
}

TEST_F(KeyboardPanel, AnExternalTempoShowsExtInPlaceOfTheKnob) {
    CSimpleNotifier_tollan* sync = PanelAccess::midiSync(*panel);
    CSimpleNotifier_tollan* source = PanelAccess::tempoSource(*panel);
    ASSERT_NE(sync, nullptr);
    ASSERT_NE(source, nullptr);
    struct Case {
        // External needs online state 2. There a sync value of 1 is external whatever the source,
        // 2 leaves it to the source, where 1 means external, and 0 is never external in these
        // cases.
        int online, sync, source;
        bool external;
    };
    for (const Case c : {Case{2, 2, 1, true}, Case{2, 2, 0, false}, Case{2, 1, 0, true}, Case{2, 0, 1, false},
                         Case{0, 2, 1, false}, Case{0, 1, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.online << " " << c.sync << " " << c.source);
        sync->setValue(c.sync);
        source->setValue(c.source);
        // Reads both notifiers back first: if one of them had refused the value, the visibility
        // checks below would be testing some other case.
        ASSERT_EQ(sync->getValue(), c.sync);
        ASSERT_EQ(source->getValue(), c.source);
        // Called after both values are in place, so the panel judges the complete combination and
        // not a half-changed one.
        panel->onlineChanged(c.online);
        EXPECT_EQ(panel->labelTempoExternal->isHidden(), !c.external);
        EXPECT_EQ(panel->dialTempo->isHidden(), c.external);
        EXPECT_EQ(panel->textTempo->isHidden(), c.external);
        EXPECT_EQ(panel->btnAudition->isHidden(), c.online != 2);
    }
    EXPECT_EQ(panel->labelTempoExternal->text(), QStringLiteral("Ext."));
}

TEST_F(KeyboardPanel, KnobPagesFollowTheKnobFunction) {
    QFrame* const pages[] = {panel->tone1Background, panel->tone2Background, panel->eqBackground,
                             panel->asgnBackground};
    // The order matters: the valid numbers end with 1, and 4 and -1 follow, so page 1 has to
    // remain for both. The fallback in the next line relies on that order.
    for (int function : {2, 0, 3, 1, 4, -1}) {
        panel->selectFunction(function);
        const int shown = function >= 0 && function <= 3 ? function : 1; // out of range: the last stays
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pages[i]->isHidden(), i != shown) << function << " page " << i;
    }
}

// ---- Phrase, controller sets, MIDI monitor ---------------------------------------------

TEST_F(KeyboardPanel, TheAuditionPhraseIsSplitIntoCategoryNumberAndName) {
    QString phrase;
    ASSERT_EQ(core->MAPI_getPhraseName(5, &phrase), S_OK);
    const QStringList parts = phrase.split(QLatin1Char(':'));
    // The name must hold a category number and a name separated by a colon; the checks below read
    // parts.at(1), which needs two entries.
    ASSERT_GE(parts.size(), 2) << phrase.toStdString();
    QString category;
    // The part in front of the colon is a number, turned into the category's name here. The
    // expected texts thus come from the core and do not depend on which phrase is number 5.
    ASSERT_EQ(core->MAPI_getPhraseCategoryName(parts.at(0).toUInt(), &category), S_OK);

    panel->updateAuditionPhrase(5);
    // Padded with zeros to three digits, so 5 is shown as 005.
    EXPECT_EQ(panel->labelPhraseNumber->text(), QStringLiteral("005"));
    EXPECT_EQ(panel->labelPhraseCategory->text(), category);
    EXPECT_EQ(panel->labelPhraseName->text(), parts.at(1));
    EXPECT_EQ(panel->infoText(panel->labelPhraseLibrary),
              QStringLiteral("Audition Phrase\n  ") + category + QStringLiteral("\n  005\n  ") + parts.at(1));

    // No phrase: no text, so no name.
    panel->updateAuditionPhrase(0);
    EXPECT_EQ(panel->labelPhraseNumber->text(), QStringLiteral("000"));
    EXPECT_EQ(panel->labelPhraseName->text(), QString());
}

TEST_F(KeyboardPanel, ControllerSetLampsShowTheHalfOfTheLampImage) {
    // The generated image marks frame f's top-left pixel with (f, 0, 165).
    const auto lampFrame = [](CExpress* lamp) {
        // The red value is the frame number, so 0 means the dark half and 1 the lit half of the
        // picture that the lamp currently shows.
        return lamp->backgroundPixmap().toImage().pixelColor(0, 0).red();
    };
    CExpress* const lamps[] = {panel->ledCtrlSet1, panel->ledCtrlSet2, panel->ledCtrlSet3,
                               panel->ledCtrlSet4, panel->ledCtrlSet5, panel->ledCtrlSet6};
    // The index counts from 0, so 2 is the third set's lamp. A destination other than 0 lights it:
    // 7, 9 and 1 all give frame 1 in this test.
    panel->ctrlSetDestinationChanged(2, 7);
    EXPECT_EQ(lampFrame(lamps[2]), 1);
    // The image holds two frames, one above the other, in 6 by 12 pixels. The lamp must carry just
    // one of them, 6 by 6.
    EXPECT_EQ(lamps[2]->backgroundPixmap().size(), QSize(6, 6));
    panel->ctrlSetDestinationChanged(2, 9); // already lit
    EXPECT_EQ(lampFrame(lamps[2]), 1);
    // The slot of the third set must reach the same lamp as index 2 above, and destination 0 turns
    // it dark again.
    panel->ctrlSet3DestinationChanged(0);
    EXPECT_EQ(lampFrame(lamps[2]), 0);
    panel->ctrlSet6DestinationChanged(1);
    EXPECT_EQ(lampFrame(lamps[5]), 1);
    panel->ctrlSetDestinationChanged(6, 1); // no seventh set
    panel->ctrlSetDestinationChanged(-1, 1);
    // Stops before the sixth lamp, which was lit above. The other five must be dark, which also
    // shows that the two indexes out of range lit none of them.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lampFrame(lamps[i]), 0) << i;
}

TEST_F(KeyboardPanel, ControllerSetSourcesShowTheirNames) {
    // 12 and -1 lie just outside the known sources and must clear the label instead of keeping the
    // last name. The closing 0 shows that a name returns after an empty one.
    const std::vector<std::pair<int, QString>> names = {
        {0, "PB"},  {1, "MW"},  {2, "AT"},   {3, "FC"},   {4, "FS"}, {5, "RB"}, {6, "BC"}, {7, "AS1"},
        {8, "AS2"}, {9, "FC2"}, {10, "AF1"}, {11, "AF2"}, {12, ""},  {-1, ""},  {0, "PB"}};
    for (const auto& [source, name] : names) {
        panel->ctrlSet4SourceChanged(source);
        EXPECT_EQ(panel->labelCtrlSet4->text(), name) << source;
    }
    // Kept so that the two calls with an index out of range can be shown to leave the first label
    // alone.
    const QString first = panel->labelCtrlSet1->text();
    panel->ctrlSetSourceChanged(6, 1); // no seventh set
    panel->ctrlSetSourceChanged(-1, 1);
    EXPECT_EQ(panel->labelCtrlSet1->text(), first);
}

// What the panel writes reads as drawn: the controller sets' sources (MW, AS1,
// AT ...) at 4.5:1 on their plates in letters 7 pixels high, and the knob
// function buttons' names with a clear row between the letters and the
// button's frame, lit or not: letters touching the frame read as cut.
TEST_F(KeyboardPanel, SourceNamesAndKnobFunctionNamesRead) {
    // One source for each label, giving MW, AS1, AT, AS2, AF2 and PB, so none of the labels is
    // empty.
    const int sources[] = {1, 7, 2, 8, 11, 0};
    CExpress* const labels[] = {panel->labelCtrlSet1, panel->labelCtrlSet2, panel->labelCtrlSet3,
                                panel->labelCtrlSet4, panel->labelCtrlSet5, panel->labelCtrlSet6};
    for (int i = 0; i < 6; ++i)
        panel->ctrlSetSourceChanged(i, sources[i]);
    // Draws the whole panel, so each name is measured on the plate that really lies under it.
    const QImage drawn = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (CExpress* label : labels) {
        SCOPED_TRACE(qPrintable(label->text()));
        ASSERT_FALSE(label->text().isEmpty());
        // The labels sit in child frames, so their positions are mapped from their parent to the
        // panel, whose coordinates the grabbed picture uses.
        const QRect box(label->parentWidget()->mapTo(panel.get(), label->geometry().topLeft()), label->geometry().size());
        const tollan_test::DrawnText read = tollan_test::textIn(drawn, box);
        EXPECT_GE(read.contrast, 4.5);
        EXPECT_GE(read.ink.height(), 7);
    }
    CRadioButton_tollan* const buttons[] = {panel->btnFuncSelTone1, panel->btnFuncSelTone2, panel->btnFuncSelEq,
                                            panel->btnFuncSelAsgn};
    // Each lit in turn, the others then unlit.
    for (CRadioButton_tollan* chosen : buttons) {
        chosen->setChecked(true);
        for (CRadioButton_tollan* button : buttons) {
            SCOPED_TRACE(qPrintable(button->objectName()));
            const QImage face = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Saves each face into the folder named by the variable, for looking at by eye. The
            // checks do not depend on it.
            if (!qEnvironmentVariableIsEmpty("TOLLAN_TEST_SCREENSHOTS"))
                face.save(qEnvironmentVariable("TOLLAN_TEST_SCREENSHOTS") + QLatin1Char('/') + button->objectName() +
                          (button->isChecked() ? QStringLiteral("-lit.png") : QStringLiteral(".png")));
            // Inside the one-pixel frame: the letters keep a row of the face above and below them.
            const QRect inside = face.rect().adjusted(1, 1, -1, -1);
            const tollan_test::DrawnText read = tollan_test::textIn(face, inside);
            ASSERT_FALSE(read.ink.isEmpty()) << button->isChecked();
            // On a face 11 rows high, rows 0 to 10, the frame takes rows 0 and 10 and inside
            // covers 1 to 9. The letters must then stay within rows 2 to 8, which leaves seven
            // rows for them.
            EXPECT_GE(read.ink.top(), inside.top() + 1) << button->isChecked();
            EXPECT_LE(read.ink.bottom(), inside.bottom() - 1) << button->isChecked();
            EXPECT_GE(read.contrast, 4.5) << button->isChecked();
        }
    }
}

TEST_F(KeyboardPanel, TheMidiMonitorSwitchStartsOnAndTellsItsState) {
    // Starts as false, so the true expected below can only come from the panel.
    bool on = false;
    panel->getMidiMonitorSwitch(on);
    EXPECT_TRUE(on);
    EXPECT_EQ(panel->infoText(panel->midiMonitorSw), QStringLiteral("Midi Monitor\n  on"));
    panel->setMidiMonitorSwitch(false);
    panel->getMidiMonitorSwitch(on);
    EXPECT_FALSE(on);
    EXPECT_EQ(panel->infoText(panel->midiMonitorSw), QStringLiteral("Midi Monitor\n  off"));
}

TEST_F(KeyboardPanel, AudioSetupButtonsCarryTheirTexts) {
    EXPECT_EQ(panel->infoText(panel->btnAudioSetup1), QStringLiteral("vNET Monitor\n  Stand Alone"));
    EXPECT_EQ(panel->infoText(panel->btnAudioSetup2), QStringLiteral("vNET Monitor\n  With PC"));
    EXPECT_EQ(panel->infoText(panel->btnAudioSetup3),
              QStringLiteral("vNET Monitor\n  With PC (Direct Monitor)\n  *Turn DAW Rec Monitor Off"));
}

// ---- Quick setups --------------------------------------------------------------------

TEST_F(KeyboardPanel, OfflineQuickSetupsShowTheirNumbers) {
    panel->onlineChanged(0);
    COnOffButton_tollan* const buttons[] = {panel->btnQuickSetup1, panel->btnQuickSetup2,
                                            panel->btnQuickSetup3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(panel->infoText(buttons[i]), QStringLiteral("Quick Setup\n  %1").arg(i + 1));
        const QImage numbered(QStringLiteral(":/img/lower/nbqe_nsw_quickset_%1.png").arg(i + 1));
        // Both pictures are converted to one pixel format first, because the comparison of two
        // QImages also fails when only their formats differ.
        EXPECT_EQ(buttons[i]->combinedImage().toImage().convertToFormat(QImage::Format_ARGB32),
                  numbered.convertToFormat(QImage::Format_ARGB32))
            << i;
        EXPECT_EQ(buttons[i]->currentImage(), 0);
    }
    EXPECT_EQ(NS_MainEditor_tollan::kHardwareUtilityInfoText,
              QStringLiteral("Refer to \"Hardware Utility\" menu."));
}

TEST_F(KeyboardPanel, AnOnlineQuickSetupNameIsPaintedInFourQuarters) {
    auto* model = static_cast<ModelServiceIMemAPI_tollan*>(core);
    // Block 6 holds the name of the second quick setup; the test with the too wide name uses block
    // 7 for the third.
    ASSERT_EQ(model->MAPI_setStringParam(6, 1, 0, QStringLiteral("Studio")), S_OK);
    QString stored;
    ASSERT_EQ(model->MAPI_getStringParam(6, 1, 0, stored), S_OK);
    // Trimmed because the stored name may come back padded with blanks.
    ASSERT_EQ(stored.trimmed(), QStringLiteral("Studio"));
    panel->onlineChanged(2);

    const QString text = panel->infoText(panel->btnQuickSetup2);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Seven lines: the heading, the name, four settings written as "name : value" and the hint
    // about the menu. The ASSERT protects the indexed reads that follow.
    ASSERT_EQ(lines.size(), 7) << text.toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("Quick Setup"));
    EXPECT_EQ(lines.at(1), QStringLiteral("  Studio"));
    for (int k = 2; k < 6; ++k)
        EXPECT_TRUE(lines.at(k).startsWith(QStringLiteral("  ")) &&
                    lines.at(k).contains(QStringLiteral(" : ")))
            << lines.at(k).toStdString();
    EXPECT_EQ(lines.at(6), NS_MainEditor_tollan::kHardwareUtilityInfoText);

    // The picture: the plain image with the name, dark above and white below,
    // in both columns.
    const QImage image =
        panel->btnQuickSetup2->combinedImage().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(96, 22));
    // The frame marks are the plain image's.
    const QImage plain(QStringLiteral(":/img/lower/nbqe_nsw_quickset_plain.png"));
    // Pixels the name drew over the plain image, moved toward its colour (the
    // font is smoothed, so few of them take the colour itself).
    const auto count = [&image, &plain](QRect area, QColor colour) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                // Compares distances to the wanted colour in grey levels. With dark at 51, a pixel
                // that went from 150 to 100 has distance 99 before and 49 after and is counted.
                // The margin of 16 ignores faint changes at the edges of letters.
                const int before = std::abs(qGray(plain.pixel(x, y)) - qGray(colour.rgb()));
                const int after = std::abs(qGray(image.pixel(x, y)) - qGray(colour.rgb()));
                n += after + 16 < before ? 1 : 0;
            }
        }
        return n;
    };
    const QColor dark(51, 51, 51);
    const QColor light(255, 255, 255);
    // The picture has two columns of 48 pixels and two rows of 11. Each area skips the first 7
    // pixels of its column and the top row of its frame, so it spans x 7 to 47 or 55 to 95, and y
    // 1 to 10 or 12 to 21.
    EXPECT_GT(count(QRect(7, 1, 41, 10), dark), 5);
    EXPECT_GT(count(QRect(55, 1, 41, 10), dark), 5);
    EXPECT_GT(count(QRect(7, 12, 41, 10), light), 5);
    EXPECT_GT(count(QRect(55, 12, 41, 10), light), 5);
    // The opposite colours must be missing: white in an upper frame or dark in a lower one would
    // mean that the two rows were painted alike.
    EXPECT_EQ(count(QRect(7, 1, 41, 10), light), 0);
    EXPECT_EQ(count(QRect(7, 12, 41, 10), dark), 0);
    // The corner carries the frame mark and lies outside the painted areas, so the name must have
    // left it alone.
    EXPECT_EQ(image.pixelColor(0, 0), plain.pixelColor(0, 0));

    // Quick setup 1 has no name: the numbered image and the number.
    EXPECT_TRUE(panel->infoText(panel->btnQuickSetup1).startsWith(QStringLiteral("Quick Setup\n  1\n")));

    // Offline again: back to the numbers.
    panel->onlineChanged(0);
    EXPECT_EQ(panel->infoText(panel->btnQuickSetup2), QStringLiteral("Quick Setup\n  2"));
}

// The name is painted dark on the upper frames and white on the lower ones:
// each stands out from the picture under it, where it is painted.
TEST_F(KeyboardPanel, AnOnlineQuickSetupNameReadsOnEachQuarter) {
    auto* model = static_cast<ModelServiceIMemAPI_tollan*>(core);
    ASSERT_EQ(model->MAPI_setStringParam(6, 1, 0, QStringLiteral("Save 23")), S_OK);
    panel->onlineChanged(2);
    const QImage image =
        panel->btnQuickSetup2->combinedImage().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage plain =
        QImage(QStringLiteral(":/img/lower/nbqe_nsw_quickset_plain.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(96, 22));
    // The loops below read both pictures at the same coordinates, so their sizes have to agree
    // first.
    ASSERT_EQ(plain.size(), image.size());
    struct Quarter {
        const char* name;
        QRect area;
        QColor text;
    };
    const Quarter quarters[] = {
        {"off, first column", QRect(7, 1, 41, 10), QColor(51, 51, 51)},
        {"off, second column", QRect(55, 1, 41, 10), QColor(51, 51, 51)},
        {"on, first column", QRect(7, 12, 41, 10), QColor(255, 255, 255)},
        {"on, second column", QRect(55, 12, 41, 10), QColor(255, 255, 255)},
    };
    for (const Quarter& q : quarters) {
        SCOPED_TRACE(q.name);
        int painted = 0;
        for (int y = q.area.top(); y <= q.area.bottom(); ++y)
            for (int x = q.area.left(); x < q.area.right(); ++x)
                painted += image.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
        EXPECT_GT(painted, 20);
        // Taken from the plain image, so the letters cannot distort the background colour, at a
        // point near the right end of the quarter. For the first one that is x 45, y 5.
        const QColor under = plain.pixelColor(q.area.right() - 2, q.area.center().y());
        EXPECT_GE(tollan_test::contrastRatio(q.text, under), 3.0)
            << "on " << under.red() << ", " << under.green() << ", " << under.blue();
    }
}

TEST_F(KeyboardPanel, ATooWideQuickSetupNameIsCutToItsQuarter) {
    auto* model = static_cast<ModelServiceIMemAPI_tollan*>(core);
    const QString wide = QStringLiteral("WWWWWWWWWWWWWWWWWWWW");
    ASSERT_EQ(model->MAPI_setStringParam(7, 1, 0, wide), S_OK);
    QString stored;
    ASSERT_EQ(model->MAPI_getStringParam(7, 1, 0, stored), S_OK);
    // The model may keep fewer letters than it was given, so what follows is compared with the
    // stored name and not with the twenty letters above.
    ASSERT_FALSE(stored.trimmed().isEmpty());
    panel->onlineChanged(2);
    // The text keeps the whole name; only the picture is cut.
    EXPECT_TRUE(panel->infoText(panel->btnQuickSetup3)
                    .startsWith(QStringLiteral("Quick Setup\n  ") + stored.trimmed()));
    const QImage image =
        panel->btnQuickSetup3->combinedImage().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(96, 22));
    const QImage plain = QImage(QStringLiteral(":/img/lower/nbqe_nsw_quickset_plain.png"))
                             .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(plain.size(), image.size());
    int inside = 0;
    int outside = 0;
    // Looks at the upper frames only, rows 0 to 10, over the full width of both columns.
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 96; ++x) {
            if (image.pixel(x, y) == plain.pixel(x, y)) continue;
            // A name that is not cut in the first column would run on into x 48 to 54, the margin
            // of the second. Those pixels, like 0 to 6, have to equal the plain image.
            const bool inQuarter = (x >= 7 && x < 48) || (x >= 55 && x < 96);
            (inQuarter ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

// ---- Compare --------------------------------------------------------------------------

TEST_F(KeyboardPanel, CompareCoversTakeTheColourOfTheLastCompare) {
    struct Case {
        int kind;
        QColor colour;
    };
    for (const Case c : {Case{0, kColorMixingCompareCover}, Case{1, kColorVoiceCompareCover}}) {
        // Set before compare mode is switched on, as the panel chooses the covers' colour by the
        // window's last compare.
        MainEditorWindowTestAccess::setLastCompareKind(*window, c.kind);
        panel->compareMode(true);
        QLabel* knobs = PanelAccess::cover(*panel, 1);
        QLabel* selector = PanelAccess::cover(*panel, 2);
        EXPECT_FALSE(knobs->isHidden());
        EXPECT_FALSE(selector->isHidden());
        // The two covers meet without a gap: the selector's runs from 260 to 311 and this one
        // begins at 312. It is 47 high and so ends where the keyboard starts, while the selector's
        // covers the panel's full height of 109.
        EXPECT_EQ(knobs->geometry(), QRect(312, 0, 754, 47));
        EXPECT_EQ(selector->geometry(), QRect(260, 0, 52, 109));
        // Translucent pixels are stored premultiplied: one step of rounding.
        const auto near = [](QColor a, QColor b) {
            // Alpha has to match exactly and each colour channel to within 1. A fully transparent
            // pixel has no colour left once it is premultiplied, so only its alpha is compared.
            return a.alpha() == b.alpha() && (a.alpha() == 0 || (std::abs(a.red() - b.red()) <= 1 &&
                                                                 std::abs(a.green() - b.green()) <= 1 &&
                                                                 std::abs(a.blue() - b.blue()) <= 1));
        };
        EXPECT_TRUE(near(knobs->pixmap().toImage().pixelColor(10, 10), c.colour)) << c.kind;
        EXPECT_TRUE(near(selector->pixmap().toImage().pixelColor(10, 10), c.colour)) << c.kind;
        EXPECT_TRUE(panel->keyboardInstrument->isCompareMode());
        // Leaving compare mode in each round lets the second kind start from hidden covers and
        // shows that they can be coloured anew.
        panel->compareMode(false);
        EXPECT_TRUE(knobs->isHidden());
        EXPECT_TRUE(selector->isHidden());
        EXPECT_FALSE(panel->keyboardInstrument->isCompareMode());
    }
}

// ---- Drum keys -------------------------------------------------------------------------

TEST_F(KeyboardPanel, DrumKeysInitialiseOnlyInsideTheDrumRange) {
    CKeyboard_tollan* keys = panel->keyboardInstrument;
    // Gives the panel the size of its form without showing it, and the polishing after it prepares
    // the keyboard, before the positions of the keys are asked for.
    panel->resize(1014, 109);
    keys->ensurePolished();
    QRect upper, lower;
    ASSERT_TRUE(keys->getKeyRectangles(60, upper, lower));
    // The point is passed on in global coordinates, as a mouse position would be. Key 60 lies
    // inside the 73 drum keys from 24 to 96, while key 100 lies above them.
    const QPoint onKey60 = keys->mapToGlobal(lower.center());
    ASSERT_TRUE(keys->getKeyRectangles(100, upper, lower));
    const QPoint onKey100 = keys->mapToGlobal(lower.center());

    // A normal voice: nothing.
    set(58, 2, 0, 0);
    panel->setPart(0);
    // With a normal voice even a key inside the range is refused, and the direct call below must
    // not reach the core either.
    EXPECT_FALSE(panel->canDrumInitialize(onKey60));
    panel->initializeDrumKey(false);
    EXPECT_EQ(core->drumInits, 0);

    set(58, 2, 0, 1);
    panel->setPart(0);
    ASSERT_TRUE(keys->isBound());
    // The selected element before any permission. canDrumInitialize changes it when it agrees, so
    // a refusal is also checked by this value staying the same.
    const int before = keys->getSelectElementValue();
    EXPECT_FALSE(panel->canDrumInitialize(onKey100));
    EXPECT_EQ(keys->getSelectElementValue(), before);

    // The window's state decides too: level, tab, pop-up, mode.
    struct WindowCase {
        int editLevel;
        int selectedTab;
        bool libraryShown;
        bool voiceMode;
        bool allowed;
    };
    // Refusals first: a refusal leaves the selected key alone.
    const WindowCase windowCases[] = {
        {0, 1, false, false, false}, {2, 1, false, false, false}, {1, 2, false, false, false},
        {1, 1, true, false, false},  {0, 1, true, true, false},   {0, 1, false, true, true},
        {1, 1, false, false, true},
    };
    for (const WindowCase& c : windowCases) {
        SCOPED_TRACE(testing::Message() << c.editLevel << " " << c.selectedTab << " " << c.libraryShown << " "
                                        << c.voiceMode);
        MainEditorWindowTestAccess::setDrumInitializeState(*window, c.editLevel, c.selectedTab, c.libraryShown,
                                                           c.voiceMode);
        EXPECT_EQ(panel->canDrumInitialize(onKey60), c.allowed);
        // An allowed request selects the key under the pointer, here 60. Later rounds would
        // therefore no longer find the old value, which is why the refusing cases come first in
        // the table.
        EXPECT_EQ(keys->getSelectElementValue(), c.allowed ? 60 : before);
    }
    MainEditorWindowTestAccess::setDrumInitializeState(*window, 1, 1, false, false);

    // Takes no key: it works on the one that the last allowed canDrumInitialize selected, key 60.
    // Without that earlier call another flag would be set.
    panel->initializeKeyWithWave();
    ASSERT_EQ(core->drumInits, 1);
    EXPECT_EQ(core->lastPart, 0);
    EXPECT_TRUE(core->lastWave);
    // The size is asserted first because the loop reads 73 entries by index.
    ASSERT_EQ(core->lastFlags.size(), 73u);
    // Exactly one flag may be set, number 36 for key 60. A second one would initialise a key that
    // the user did not choose.
    for (int i = 0; i < 73; ++i)
        EXPECT_EQ(core->lastFlags[size_t(i)], i == 60 - 24) << i;
}

// ---- The form ----------------------------------------------------------------------------

TEST(KeyboardPanelForm, HasItsWidgetsWhereTheFormPutsThem) {
    Keyboard panel(nullptr, nullptr);
    EXPECT_EQ(panel.size(), QSize(1014, 109));
    QSet<QString> names;
    int named = 0;
    for (QObject* object : panel.findChildren<QObject*>()) {
        if (object->objectName().isEmpty()) continue;
        // Children the widgets make for themselves do not belong to the form.
        if (object->parent() != &panel && !qobject_cast<QFrame*>(object->parent())) continue;
        ++named;
        names.insert(object->objectName());
    }
    // The set drops repeated names while named counts every object, so both being 113 proves that
    // no two widgets of the form share a name.
    EXPECT_EQ(names.size(), 113);
    EXPECT_EQ(named, 113);

    EXPECT_EQ(panel.keyboardInstrument->geometry(), QRect(312, 47, 677, 59));
    EXPECT_EQ(panel.keyboardInstrument->noteNumMin(), 21);
    EXPECT_EQ(panel.keyboardInstrument->noteNumMax(), 108);
    // Seven white keys of 13 pixels make an octave of 91. Keys 21 to 108 hold 52 white keys, 676
    // pixels, which fits the keyboard's width of 677 above.
    EXPECT_EQ(panel.keyboardInstrument->octaveWidth(), 91);
    EXPECT_EQ(panel.keyboardInstrument->whiteKeySize(), QSize(13, 55));
    EXPECT_EQ(panel.keyboardInstrument->blackKeySize(), QSize(10, 32));
    EXPECT_EQ(panel.tone1Background->geometry(), QRect(317, 4, 300, 38));
    EXPECT_EQ(panel.btnFuncSelAsgn->geometry(), QRect(0, 39, 48, 11));
    EXPECT_EQ(panel.btnArp5->geometry(), QRect(124, 0, 28, 11));
    EXPECT_EQ(panel.btnQuickSetup3->geometry(), QRect(144, 53, 48, 11));
    EXPECT_EQ(panel.btnAudioSetup3->geometry(), QRect(201, 87, 48, 11));
    EXPECT_EQ(panel.midiMonitorSw->geometry(), QRect(991, 19, 17, 16));
    EXPECT_EQ(panel.labelTempoExternal->geometry(), QRect(261, 14, 34, 10));
    EXPECT_EQ(panel.ledCtrlSet6->geometry(), QRect(220, 25, 6, 6));
    EXPECT_EQ(panel.labelPhraseLibrary->geometry(), QRect(620, 22, 92, 11));
    EXPECT_EQ(panel.dialVelocityShift->geometry().topLeft(), QPoint(771, 18));
    EXPECT_EQ(panel.labelCutoff->text(), QStringLiteral("Cutoff"));
    EXPECT_EQ(panel.labelEQMidF->text(), QStringLiteral("EQ Mid F(Hz)"));
    EXPECT_EQ(panel.textEQMidF->formatLabel(), QStringLiteral("%g"));
    EXPECT_EQ(panel.textPan->rangeOffset(), -64);
    // The dial and its value field must name the same parameter, or the number would not follow
    // the knob.
    EXPECT_EQ(panel.dialCutoff->namedAddress(), panel.textCutoff->namedAddress());
    EXPECT_EQ(panel.font().family(), QStringLiteral("NEBLA QE font 8"));
    EXPECT_TRUE(panel.openPhraseLibrary->isHidden());
}

TEST(KeyboardPanelForm, EveryNamedAddressResolvesInTheModel) {
    // Reference counted, so it is given back with Release at the end and not deleted. The panel
    // lives in an inner block and is gone by then.
    auto* core = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
    {
        Keyboard panel(nullptr, nullptr);
        int checked = 0;
        for (QObject* object : panel.findChildren<QObject*>()) {
            auto* proxy = dynamic_cast<TMemProxy_tollan*>(object);
            // The memory proxy is reached by a cast across the classes; it gives null for objects
            // such as labels and frames, which are skipped together with proxies that have no
            // address.
            if (!proxy || proxy->namedAddress().isEmpty()) continue;
            // The same rule as in the count of names above: objects that a widget made for itself
            // are not part of the form.
            if (object->parent() != &panel && !qobject_cast<QFrame*>(object->parent())) continue;
            // A copy, because MAPI_parse takes a pointer to a string that it may change.
            QString name = proxy->namedAddress();
            IMemAPI::TCompleteAddress list{0, nullptr};
            EXPECT_EQ(core->MAPI_parse(list, &name), S_OK) << name.toStdString();
            EXPECT_GT(list.count, 0) << name.toStdString();
            // The list's array has to be freed by the caller. It starts as null, so this also
            // holds when parsing failed and filled in nothing.
            delete[] list.addresses;
            ++checked;
        }
        // 44 knobs and values, 9 radio buttons, 6 bound switches and the keyboard.
        EXPECT_EQ(checked, 44 + 9 + 6 + 1);
        // The keyboard has a second address, for its selected element, which the loop above does
        // not see because it asks only for namedAddress.
        QString element = panel.keyboardInstrument->elementNamedAddress();
        IMemAPI::TCompleteAddress list{0, nullptr};
        EXPECT_EQ(core->MAPI_parse(list, &element), S_OK);
        EXPECT_GT(list.count, 0);
        delete[] list.addresses;
    }
    core->Release();
}

// ---- Images ----------------------------------------------------------------------------

struct KeyboardPanelImage {
    const char* path;
    // Frames lie one above the other and categories side by side. A knob strip of 23 by 2783 with
    // 121 frames has cells 23 pixels high, and a 96 by 22 button with 2 frames and 2 categories
    // has cells of 48 by 11.
    int width, height, frames, categories;
};

const KeyboardPanelImage kKeyboardPanelImages[] = {
    {"lower/nbqe_bak_key.png", 1014, 109, 1, 1},         {"lower/nbqe_led_key.png", 6, 12, 2, 1},
    {"common/nbqe_knb_s_center.png", 23, 2783, 121, 1},  {"common/nbqe_knb_s_left.png", 23, 2783, 121, 1},
    {"common/nbqe_knb_pop_up.png", 95, 11495, 121, 1},   {"lower/nbqe_nsw_assign_sel_1.png", 48, 22, 2, 1},
    {"lower/nbqe_nsw_assign_sel_2.png", 48, 22, 2, 1},   {"lower/nbqe_nsw_assign_sel_3.png", 48, 22, 2, 1},
    {"lower/nbqe_nsw_assign_sel_4.png", 48, 22, 2, 1},   {"common/nbqe_nsw_1_l.png", 28, 22, 2, 1},
    {"common/nbqe_nsw_1_s.png", 21, 18, 2, 1},           {"lower/nbqe_nsw_quickset_1.png", 96, 22, 2, 2},
    {"lower/nbqe_nsw_quickset_2.png", 96, 22, 2, 2},     {"lower/nbqe_nsw_quickset_3.png", 96, 22, 2, 2},
    {"lower/nbqe_nsw_quickset_plain.png", 96, 22, 2, 2}, {"lower/nbqe_nsw_vnet_audio_1.png", 96, 22, 2, 2},
    {"lower/nbqe_nsw_vnet_audio_2.png", 96, 22, 2, 2},   {"lower/nbqe_nsw_vnet_audio_3.png", 96, 22, 2, 2},
    {"lower/nbqe_nsw_midi.png", 17, 32, 2, 1},           {"lower/nbqe_bak_layer.png", 148, 11, 1, 1},
    {"lower/nbqe_bak_phr_select_s.png", 92, 11, 1, 1},
};

TEST(KeyboardPanelImages, EachIsCompiledInWithItsSizeAndFrames) {
    for (const KeyboardPanelImage& c : kKeyboardPanelImages) {
        SCOPED_TRACE(c.path);
        // The path is below the resource prefix. A picture that was not compiled into the program
        // loads as a null image, which the next line catches before any pixel is read.
        const QImage image(QStringLiteral(":/img/") + QString::fromLatin1(c.path));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
        // The generator marks each cell's top-left pixel with (frame, column, 165).
        const int cellWidth = c.width / c.categories;
        // Divides without remainder for each size in the table. The last frame of a knob strip,
        // number 120, begins at row 2760 and must carry the red value 120, so a strip that is
        // shifted or out of order is noticed at the first wrong cell.
        const int cellHeight = c.height / c.frames;
        for (int column = 0; column < c.categories; ++column)
            for (int frame = 0; frame < c.frames; ++frame)
                EXPECT_EQ(image.pixelColor(column * cellWidth, frame * cellHeight),
                          QColor(frame, column, 165, 255))
                    << frame << " " << column;
    }
}

} // namespace
