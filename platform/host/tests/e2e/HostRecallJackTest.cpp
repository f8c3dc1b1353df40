// Editor Recall in the host application (in this process, headless) against
// the simulated instrument as a process of its own over a JACK server of the
// test's own: each way a recall can end leaves its result in the status bar,
// and port-list refreshes while the instrument answers lose nothing.
//
// One JACK server for the whole program: the MIDI services reach the system's
// ports once per process.
#include "platform/host/tests/HostEventLoop.h"
#include "platform/siminstrument/testing/JackServer.h"
#include "platform/siminstrument/testing/SimProgram.h"
#include "platform/siminstrument/testing/TestProcess.h"

#include "platform/coremidi/MIDIServices.h"
#include "platform/coremidi/MIDISystem.h"
#include "platform/host/HostApplication.h"
#include "platform/host/HostObject.h"
#include "platform/host/HostRecall.h"

#include "console/Fullsnap.h"
#include "console/SyncManager.h"
#include "console/TransferEnding.h"
#include "console/VornIMemAPI.h"
#include "host/shell/CompIMPInitialise.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QStringList>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace {

using tollan_host::HostApplication;
using tollan_sim_testing::JackServer;
using tollan_sim_testing::SimProgram;

// The status bar's words for a recall's ends, from the one formatter.
const QString& hostRecallDone() {
    static const QString text = Transfer::text(Transfer::done(Transfer::Kind::Recall));
    return text;
}

bool hostRecallEnded(const QString& status) {
    // A failure's words begin as one without a reason is said.
    const QString failed = Transfer::text({Transfer::Kind::Recall, Transfer::Outcome::Failed});
    return status == hostRecallDone() || status == Transfer::text(Transfer::cancelled(Transfer::Kind::Recall)) ||
           status.startsWith(failed);
}

// The requests the editor sent the instrument (its log lines "<seconds> in
// <port> <hex>") from line from on that came more than once: a request sent
// again is one whose answer was lost. The editor's periodic polls of the mode
// and of the instrument's presence repeat with time, not with losses.
std::vector<std::string> hostRecallRequestsSentAgain(const SimProgram& sim, std::size_t from) {
    static const char* const polls[] = {"F0 43 30 7F 03 0A 00 01 F7", "F0 43 30 7F 03 0A 00 02 F7",
                                        "F0 43 30 7F 03 70 00 06 F7"};
    std::map<std::string, int> sent;
    const std::vector<std::string> lines = sim.lines();
    for (std::size_t i = from; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t at = line.find(" in ");
        if (line.empty() || line[0] == '#' || at == std::string::npos) continue;
        const std::size_t bytesAt = line.find(' ', at + 4);
        if (bytesAt == std::string::npos) continue;
        const std::string bytes = line.substr(bytesAt + 1);
        if (std::find(std::begin(polls), std::end(polls), bytes) == std::end(polls)) ++sent[bytes];
    }
    std::vector<std::string> again;
    for (const auto& [bytes, count] : sent) {
        if (count > 1) again.push_back(bytes + " x" + std::to_string(count));
    }
    return again;
}

class HostRecallJackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("TOLLAN_MIDI_SYSTEM", "jack", 1);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        std::string error;
        s_jack = JackServer::start(error).release();
        s_jackError = error;
        static int argc = 1;
        static char arg0[] = "platform_host_recall_tests";
        static char* argv[] = {arg0, nullptr};
        s_application = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete s_application;
        s_application = nullptr;
        delete s_jack;
        s_jack = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(s_jack, nullptr) << s_jackError;
        ASSERT_TRUE(settings.isValid() && dataHome.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    }
    void TearDown() override {
        if (editor) editor->close();
        editor.reset();
        if (sim) {
            EXPECT_EQ(sim->quit(), 0);
        }
        sim.reset();
    }

    // The instrument with its faults switched on ("silence", "checksum", ...),
    // and the program's arguments ("--device", "1").
    void startInstrument(const std::vector<std::string>& faults, const std::vector<std::string>& arguments = {}) {
        std::string error;
        SimProgram::Options options;
        options.arguments = arguments;
        sim = SimProgram::start(options, error);
        ASSERT_TRUE(sim && sim->waitReady()) << error << (sim ? sim->errors() : "");
        for (const std::string& fault : faults) {
            const std::size_t before = sim->lineCount();
            ASSERT_TRUE(sim->command("fault " + fault + " on"));
            ASSERT_TRUE(
                sim->waitForLine([](const std::string& line) { return line.rfind("# ok fault", 0) == 0; },
                                 test_deadline::kMustCome, before))
                << fault;
        }
    }

    // The editor, shown; with an instrument, once it has chosen its ports.
    void startEditor(bool expectPorts) {
        QString error;
        editor = HostApplication::create({}, &error);
        ASSERT_TRUE(editor) << error.toStdString();
        editor->setMessageHook([](const QString&, const QString&) {});
        ASSERT_TRUE(editor->showEditor());
        if (expectPorts) {
            ASSERT_TRUE(host_test::runEventsUntil([&] { return editor->host()->clientHasPorts(); }, 60000));
        }
    }

    // Starts Editor Recall and waits for its end; the status it left.
    QString recall(const std::function<void()>& whileRunning = {}) {
        EXPECT_TRUE(editor->startRecall());
        EXPECT_EQ(editor->statusText(), QLatin1String(tollan_host::kHostRecallStarted));
        const bool ended = host_test::runEventsUntil(
            [&] {
                if (whileRunning && editor->recallRunning()) whileRunning();
                return !editor->recallRunning() && hostRecallEnded(editor->statusText());
            },
            180000);
        EXPECT_TRUE(ended) << editor->statusText().toStdString();
        return editor->statusText();
    }

    // The instrument and the editor started and a recall done: the editor core.
    void startRecalled(VornIMemAPI_tollan*& core) {
        startInstrument({});
        ASSERT_FALSE(HasFatalFailure());
        startEditor(true);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(recall(), hostRecallDone());
        auto* component = dynamic_cast<CompIMPInitialise_tollan*>(editor->initialiser());
        core = component ? dynamic_cast<VornIMemAPI_tollan*>(component->shellMemoryInterface()) : nullptr;
        ASSERT_NE(core, nullptr);
    }

    // The editor core behind the window.
    VornIMemAPI_tollan* core() const {
        auto* component = dynamic_cast<CompIMPInitialise_tollan*>(editor->initialiser());
        return component ? dynamic_cast<VornIMemAPI_tollan*>(component->shellMemoryInterface()) : nullptr;
    }
    // The instrument started, then the editor, which finds it (its on-line
    // value says the instrument answers).
    void startAndFindInstrument() {
        startInstrument({});
        ASSERT_FALSE(HasFatalFailure());
        startEditor(true);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(core(), nullptr);
        ASSERT_TRUE(host_test::runEventsUntil(
            [&] { return core()->MAPI_getIndParam(216, 3, 0, false, nullptr) == 1; }, 30000))
            << "the editor did not find the instrument";
    }
    // A fault of the running instrument switched, once it says it took it.
    void setFault(const std::string& fault) {
        const std::size_t before = sim->lineCount();
        ASSERT_TRUE(sim->command("fault " + fault));
        ASSERT_TRUE(sim->waitForLine([](const std::string& line) { return line.rfind("# ok fault", 0) == 0; },
                                     test_deadline::kMustCome, before))
            << fault;
    }
    // The shown page of that object name, waited for.
    static QWidget* shownPage(const char* name, int timeoutMs = 30000) {
        QWidget* found = nullptr;
        host_test::runEventsUntil(
            [&] {
                for (QWidget* widget : QApplication::allWidgets())
                    if (widget->objectName() == QLatin1String(name) && widget->isVisible()) found = widget;
                return found != nullptr;
            },
            timeoutMs);
        return found;
    }
    // A menu command run by its shortcut.
    void runShortcut(const char* key) {
        for (QAction* action : editor->window()->findChildren<QAction*>())
            if (action->shortcut() == QKeySequence(QString::fromLatin1(key)) && action->isEnabled()) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no command answers " << key;
    }
    // Every status the bar showed while `until` was not yet true.
    QStringList statusesUntil(const std::function<bool()>& until, int timeoutMs = 120000) {
        QStringList seen;
        const bool reached = host_test::runEventsUntil(
            [&] {
                if (seen.isEmpty() || seen.last() != editor->statusText()) seen << editor->statusText();
                return until();
            },
            timeoutMs);
        EXPECT_TRUE(reached) << seen.join(QStringLiteral(" | ")).toStdString();
        return seen;
    }
    // The instrument's log from line `from` holds `text`.
    bool logged(const char* text, std::size_t from = 0) const {
        const std::vector<std::string> lines = sim->lines();
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return true;
        return false;
    }

    static inline JackServer* s_jack = nullptr;
    static inline std::string s_jackError;
    static inline QApplication* s_application = nullptr;

    QTemporaryDir settings;
    QTemporaryDir dataHome;
    std::unique_ptr<SimProgram> sim;
    std::unique_ptr<HostApplication> editor;
};

TEST_F(HostRecallJackTest, EveryEndingOfARecallStaysInTheStatusBarWithItsReason) {
    struct Row {
        const char* name;
        bool instrument;
        std::vector<std::string> faults;
        bool cancel;
        bool kill; // the instrument's process is killed once the recall runs
        const char* statusStart;
    };
    const Row rows[] = {
        {"the instrument answers", true, {}, false, false, "Recall done"},
        {"silence", true, {"silence"}, false, false, "Recall failed: the instrument does not answer"},
        {"bad checksums", true, {"checksum"}, false, false, "Recall failed: wrong checksum"},
        {"another device number", true, {"device"}, false, false,
         "Recall failed: the instrument is device number 2, the editor uses 1"},
        {"cut messages", true, {"cut"}, false, false, "Recall failed: the instrument's messages arrive cut short"},
        {"killed", true, {}, false, true, "Recall failed: the instrument stopped answering"},
        {"cancelled", true, {}, true, false, "Recall cancelled"},
        {"no instrument, no ports", false, {}, false, false, "Recall failed: no MIDI port chosen"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.instrument) startInstrument(row.faults);
        if (HasFatalFailure()) return;
        startEditor(row.instrument);
        if (HasFatalFailure()) return;
        bool acted = false;
        const QString status = recall([&] {
            // Cancelled from the menu, or the instrument killed, once the recall reports its first step.
            if ((!row.cancel && !row.kill) || acted ||
                !editor->statusText().startsWith(QStringLiteral("Recall: Synchronizing")))
                return;
            acted = true;
            if (row.kill) {
                ::kill(sim->pid(), SIGKILL);
                sim.reset();
                return;
            }
            QAction* cancel = editor->action(QStringLiteral("editorCancelRecall"));
            ASSERT_TRUE(cancel->isEnabled());
            cancel->trigger();
        });
        EXPECT_TRUE(status.startsWith(QLatin1String(row.statusStart))) << status.toStdString();
        // With fresh preferences a Recall fetches what a user expects: the
        // instrument's current multi (and the global settings) too.
        if (status == hostRecallDone()) {
            bool fetched = false;
            for (const std::string& line : sim->lines())
                fetched = fetched || line.find(" in 4 F0 43 20 7F 03 0E 5F 00 F7") != std::string::npos;
            EXPECT_TRUE(fetched) << "the recall did not fetch the current multi";
        }
        // Every failure says what to do.
        if (status != hostRecallDone() && !row.cancel) {
            EXPECT_TRUE(status.endsWith(QLatin1Char('.'))) << status.toStdString();
        }
        if (row.cancel || row.kill) {
            EXPECT_TRUE(acted);
        }
        // The result stays: nothing the recall left behind overwrites it.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(editor->statusText(), status);
        std::printf("%s: %s\n", row.name, qPrintable(status));
        TearDown();
    }
}

// The status bar says the latest end of any transfer: a recall's, a
// synchronisation's and a bulk transfer's (as their dialogs start them), and
// the instrument going away.
TEST_F(HostRecallJackTest, TheStatusFollowsTheLatestEndingOfRecallSynchronisationAndBulk) {
    startInstrument({"silence"});
    ASSERT_FALSE(HasFatalFailure());
    startEditor(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(recall().startsWith(QStringLiteral("Recall failed: the instrument does not answer")));

    auto* component = dynamic_cast<CompIMPInitialise_tollan*>(editor->initialiser());
    auto* core = component ? dynamic_cast<VornIMemAPI_tollan*>(component->shellMemoryInterface()) : nullptr;
    ASSERT_NE(core, nullptr);
    auto waitForStatus = [&](const QString& start) {
        const bool seen = host_test::runEventsUntil([&] { return editor->statusText().startsWith(start); }, 120000);
        EXPECT_TRUE(seen) << "waited for " << start.toStdString() << ", saw " << editor->statusText().toStdString();
        return seen;
    };
    auto setFault = [&](const char* fault, bool on) {
        const std::size_t before = sim->lineCount();
        ASSERT_TRUE(sim->command(std::string("fault ") + fault + (on ? " on" : " off")));
        ASSERT_TRUE(sim->waitForLine([](const std::string& line) { return line.rfind("# ok fault", 0) == 0; },
                                     test_deadline::kMustCome, before));
    };

    // The synchronisation dialog's run, once the instrument answers again.
    setFault("silence", false);
    ASSERT_FALSE(HasFatalFailure());
    CAutoSyncManager* sync = core->MAPI_getAutoSyncManager();
    ASSERT_NE(sync, nullptr);
    ASSERT_TRUE(host_test::runEventsUntil([&] { return core->isSyncReady(); }));
    sync->configureFromPreferences(core->MAPI_prefs(), true);
    ASSERT_TRUE(sync->start());
    ASSERT_TRUE(waitForStatus(QStringLiteral("Synchronization done")));

    // The bulk dialog's run, fetching the current data with bad checksums.
    setFault("checksum", true);
    ASSERT_FALSE(HasFatalFailure());
    CDataSyncManager* bulk = core->MAPI_getDataSyncManager();
    ASSERT_NE(bulk, nullptr);
    ASSERT_TRUE(host_test::runEventsUntil([&] { return core->isSyncReady(); }));
    for (auto& group : bulk->groups) {
        group.enable.store(0);
        group.direction.store(1);
    }
    bulk->groups[CSyncManager::kGroupCurrent].enable.store(1);
    bulk->deviceNumber.store(0);
    ASSERT_TRUE(bulk->start());
    ASSERT_TRUE(waitForStatus(QStringLiteral("Bulk transfer failed: wrong checksum. ")));

    // The instrument goes away: the status says so, not the last transfer.
    ::kill(sim->pid(), SIGKILL);
    sim.reset();
    EXPECT_TRUE(waitForStatus(QStringLiteral("Offline: the instrument stopped answering. ")));
}

// Cancel Recall while the instrument's answer to the recall's mode request is
// still on its way: the late answer reports the mode the editor is in, so no
// synchronisation dialog comes up after the recall.
TEST_F(HostRecallJackTest, ACancelledRecallLeavesNoSynchronisationDialogBehind) {
    VornIMemAPI_tollan* core = nullptr;
    startRecalled(core);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(core->MAPI_getIndParam(216, 3, 0, false, nullptr), 2);
    // The editor may open the dialog: only the recall's leftovers would.
    core->MAPI_preventOpenSyncDialog(false);
    auto dialogShown = [] {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == QLatin1String("syncDialog") && widget->isVisible()) return true;
        return false;
    };
    ASSERT_FALSE(dialogShown());

    std::size_t const before = sim->lineCount();
    ASSERT_TRUE(sim->command("fault delay 400"));
    ASSERT_TRUE(sim->waitForLine([](const std::string& line) { return line.rfind("# ok fault", 0) == 0; },
                                 test_deadline::kMustCome, before));
    static const char kModeRequest[] = " in 4 F0 43 30 7F 03 0A 00 01 F7";
    static const char kModeAnswer[] = " out 4 F0 43 10 7F 03 0A 00 01 ";
    std::size_t const from = sim->lineCount();
    auto logged = [&](const char* text) {
        const std::vector<std::string> lines = sim->lines();
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return true;
        return false;
    };
    bool cancelled = false;
    const QString status = recall([&] {
        if (!cancelled && logged(kModeRequest)) {
            editor->action(QStringLiteral("editorCancelRecall"))->trigger();
            cancelled = true;
        }
    });
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(status, QStringLiteral("Recall cancelled")) << status.toStdString();
    // The instrument's answer comes after the cancel; the editor has it a little later.
    ASSERT_TRUE(host_test::runEventsUntil([&] { return logged(kModeAnswer); }));
    EXPECT_FALSE(host_test::runEventsUntil(dialogShown, 3000)) << "the dialog came up after the recall";
    // The editor leaves the on-line state after the cancel: the cancel said why.
    EXPECT_EQ(editor->statusText(), QStringLiteral("Recall cancelled"));
    EXPECT_NE(core->MAPI_getIndParam(216, 3, 0, false, nullptr), 2);
}

// Setup as a user runs it: the menu command, the panel's controls, OK.
void hostSetupPorts(HostApplication& editor, const std::function<void(QWidget& setup)>& choose) {
    QAction* command = nullptr;
    for (QAction* each : editor.window()->findChildren<QAction*>())
        if (each->text() == QLatin1String("Set&up...")) command = each;
    ASSERT_NE(command, nullptr);
    command->trigger();
    QPointer<QWidget> setup;
    ASSERT_TRUE(host_test::runEventsUntil(
        [&] {
            for (QWidget* widget : QApplication::allWidgets())
                if (widget->isVisible() && widget->metaObject()->className() == QLatin1String("Setup"))
                    setup = widget;
            return !setup.isNull();
        }));
    choose(*setup);
    setup->findChild<QAbstractButton*>(QStringLiteral("btnOK"))->click();
    ASSERT_TRUE(host_test::runEventsUntil([&] { return setup.isNull() || !setup->isVisible(); }));
}

// The instrument's editor port 4 in a port list of the panel, by its label.
void hostChoosePort4(QWidget& setup, bool assigned) {
    setup.findChild<QAbstractButton*>(QStringLiteral("btnUsbDetail"))->setChecked(true);
    for (const char* name : {"lstInpPort4", "lstOutPort4"}) {
        auto* list = setup.findChild<QAbstractSlider*>(QLatin1String(name));
        ASSERT_NE(list, nullptr) << name;
        const QStringList labels = list->property("labels").toString().split(QLatin1Char(';'));
        int index = 0;
        for (int i = 0; assigned && i < labels.size(); ++i)
            if (labels[i].trimmed().endsWith(QLatin1String("Port4"))) index = i;
        ASSERT_TRUE(!assigned || index > 0) << name << ": " << labels.join(QLatin1Char('|')).toStdString();
        list->setValue(index);
    }
}

// The instrument switched off and on again: once its port is chosen again in
// Setup, the editor reaches the new instrument, a recall succeeds and an edit
// arrives.
TEST_F(HostRecallJackTest, AnInstrumentSwitchedOffAndOnIsReachedAgainOnceItsPortIsChosenAgain) {
    startInstrument({});
    ASSERT_FALSE(HasFatalFailure());
    startEditor(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(recall(), hostRecallDone());

    ASSERT_EQ(sim->quit(), 0);
    sim.reset();
    startInstrument({});
    ASSERT_FALSE(HasFatalFailure());
    // The port lists show the instrument again.
    ASSERT_TRUE(host_test::runEventsUntil(
        [&] {
            editor->pollPorts();
            for (const tollan_host::HostPort& port : editor->host()->ports(true))
                if (port.name.endsWith(QLatin1String("Port4"))) return true;
            return false;
        }));
    hostSetupPorts(*editor, [](QWidget& setup) { hostChoosePort4(setup, false); });
    ASSERT_FALSE(HasFatalFailure());
    hostSetupPorts(*editor, [](QWidget& setup) { hostChoosePort4(setup, true); });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(host_test::runEventsUntil([&] { return editor->host()->clientHasPorts(); }));

    EXPECT_EQ(recall(), hostRecallDone()) << sim->errors();
    auto* component = dynamic_cast<CompIMPInitialise_tollan*>(editor->initialiser());
    auto* core = component ? dynamic_cast<VornIMemAPI_tollan*>(component->shellMemoryInterface()) : nullptr;
    ASSERT_NE(core, nullptr);
    // Part 3's dry level, block 47 parameter 17: 37 02 16 on the wire.
    constexpr short kMultiPartBlock = 47;
    constexpr short kDryLevel = 17;
    const int before = core->MAPI_getIndParam(kMultiPartBlock, kDryLevel, 2, false, nullptr);
    const int value = before == 100 ? 90 : 100;
    const std::size_t from = sim->lineCount();
    ASSERT_EQ(core->MAPI_setIndParam(kMultiPartBlock, kDryLevel, 2, value, 0xFFFFFFFFu, IMemAPI::EPostAction_Default),
              S_OK);
    char expected[64];
    std::snprintf(expected, sizeof expected, " F0 43 10 7F 03 37 02 16 %02X F7", value);
    bool arrived = false;
    host_test::runEventsUntil(
        [&] {
            const std::vector<std::string> lines = sim->lines();
            for (std::size_t i = from; i < lines.size() && !arrived; ++i)
                arrived = lines[i].find(" in ") != std::string::npos && lines[i].find(expected) != std::string::npos;
            return arrived;
        },
        20000);
    EXPECT_TRUE(arrived) << "the edit did not reach the instrument";
}

TEST_F(HostRecallJackTest, TheEditorsOwnPortsAreNotListedSoOpeningThemRefreshesNothing) {
    startInstrument({});
    ASSERT_FALSE(HasFatalFailure());
    startEditor(true);
    ASSERT_FALSE(HasFatalFailure());
    // The editor's ports to the instrument are open: the lists are as before.
    EXPECT_FALSE(editor->pollPorts());
    const QString own = QString::fromStdString(tollan_midi::systemClientName());
    for (bool output : {false, true}) {
        for (const tollan_host::HostPort& port : editor->host()->ports(output))
            EXPECT_FALSE(port.name.contains(own)) << port.name.toStdString();
    }
}

TEST_F(HostRecallJackTest, PortListRefreshesWhileTheInstrumentAnswersARecallLoseNoMessage) {
    startInstrument({});
    ASSERT_FALSE(HasFatalFailure());
    startEditor(true);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<tollan_host::HostPortConnection> chosen = editor->host()->connections();

    // Another device's port comes and goes again and again while the recall
    // runs: every change refreshes the editor's port lists.
    MIDIClientRef other = 0;
    ASSERT_EQ(MIDIClientCreate("other", nullptr, nullptr, &other), noErr);
    MIDIEndpointRef source = 0;
    int refreshes = 0;
    const std::size_t from = sim->lineCount();
    // Spaced out, so that the editor's own work on this thread goes on between them.
    QElapsedTimer sinceRefresh;
    sinceRefresh.start();
    const QString status = recall([&] {
        if (sinceRefresh.elapsed() < 50) return;
        if (source == 0) {
            ASSERT_EQ(MIDISourceCreate(other, "Other Synth Out", &source), noErr);
        } else {
            MIDIEndpointDispose(source);
            source = 0;
        }
        if (editor->pollPorts()) ++refreshes;
        sinceRefresh.restart();
    });
    if (source != 0) MIDIEndpointDispose(source);
    MIDIClientDispose(other);

    EXPECT_EQ(status, hostRecallDone());
    EXPECT_GE(refreshes, 3); // the recall ran through refreshes
    // No answer was lost: the editor never had to ask again.
    const std::vector<std::string> again = hostRecallRequestsSentAgain(*sim, from);
    std::string listed;
    for (const std::string& each : again)
        listed += each + "\n";
    EXPECT_TRUE(again.empty()) << listed;
    // The chosen ports stayed the same throughout.
    const std::vector<tollan_host::HostPortConnection> after = editor->host()->connections();
    ASSERT_EQ(after.size(), chosen.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].port, chosen[i].port);
}

// The instrument ends and starts again some seconds later under the same port
// names, the editor left alone: its 2-second look at the ports finds them again
// and opens them anew, as choosing them in Setup would, so its messages reach
// the new instrument by themselves; the Synchronize dialog comes up for the
// instrument found, and once it has run, an edit reaches the instrument. Setup
// asked for then is the Setup.
TEST_F(HostRecallJackTest, AnInstrumentThatComesBackIsReachedAgainByItself) {
    VornIMemAPI_tollan* core = nullptr;
    startRecalled(core);
    ASSERT_FALSE(HasFatalFailure());
    core->MAPI_preventOpenSyncDialog(false);

    ASSERT_EQ(sim->quit(), 0);
    sim.reset();
    // Gone long enough for the editor to see it gone and go off line.
    ASSERT_TRUE(host_test::runEventsUntil(
        [&] {
            const std::vector<tollan_host::HostPort> outputs = editor->host()->ports(true);
            return core->MAPI_getIndParam(216, 3, 0, false, nullptr) == 0 &&
                   std::none_of(outputs.begin(), outputs.end(),
                                [](const tollan_host::HostPort& port) { return port.name.endsWith("Port4"); });
        },
        60000));
    startInstrument({});
    ASSERT_FALSE(HasFatalFailure());
    // Nothing done in the editor (its event loop runs on): its heart-beat poll
    // reaches the new instrument.
    auto logged = [&](const char* text, std::size_t from) {
        const std::vector<std::string> lines = sim->lines();
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(host_test::runEventsUntil([&] { return logged(" in 4 F0 43 30 7F 03 70 00 06 F7", 0); }, 30000))
        << "no message reached the instrument that came back";
    QPointer<QWidget> dialog;
    ASSERT_TRUE(host_test::runEventsUntil(
        [&] {
            for (QWidget* widget : QApplication::allWidgets())
                if (widget->objectName() == QLatin1String("syncDialog") && widget->isVisible()) dialog = widget;
            return !dialog.isNull();
        },
        30000))
        << "the editor did not find the instrument";
    auto* reason = dialog->findChild<QWidget*>(QStringLiteral("lblOpenReason"));
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->property("text").toString(), QStringLiteral("The instrument was found"));
    auto* start = dialog->findChild<QWidget*>(QStringLiteral("btnStart"));
    ASSERT_TRUE(host_test::runEventsUntil([&] { return !start->isHidden(); }, 10000)) << "the ports are not ready";
    QMetaObject::invokeMethod(dialog, "startSync");
    ASSERT_TRUE(host_test::runEventsUntil([&] { return dialog.isNull(); }, 120000));
    ASSERT_TRUE(host_test::runEventsUntil([&] { return core->MAPI_getIndParam(216, 3, 0, false, nullptr) == 2; },
                                          30000));

    // Part 3's dry level, block 47 parameter 17: 37 02 16 on the wire.
    constexpr short kMultiPartBlock = 47;
    constexpr short kDryLevel = 17;
    const int value = core->MAPI_getIndParam(kMultiPartBlock, kDryLevel, 2, false, nullptr) == 100 ? 90 : 100;
    const std::size_t from = sim->lineCount();
    ASSERT_EQ(core->MAPI_setIndParam(kMultiPartBlock, kDryLevel, 2, value, 0xFFFFFFFFu, IMemAPI::EPostAction_Default),
              S_OK);
    char expected[64];
    std::snprintf(expected, sizeof expected, " in 4 F0 43 10 7F 03 37 02 16 %02X F7", value);
    EXPECT_TRUE(host_test::runEventsUntil([&] { return logged(expected, from); }, 20000))
        << "the edit did not reach the instrument";

    // Setup, asked for now, is the Setup, with no Synchronize dialog instead.
    hostSetupPorts(*editor, [](QWidget&) {
        for (QWidget* widget : QApplication::allWidgets())
            EXPECT_FALSE(widget->objectName() == QLatin1String("syncDialog") && widget->isVisible());
    });
}

// The instrument is there when the editor starts for the first time: the
// editor finds it while it holds its dialogs back (its first seconds), and
// offers it once the hold ends, as on finding it later.
TEST_F(HostRecallJackTest, AnInstrumentPresentAtTheFirstStartIsOffered) {
    startAndFindInstrument();
    ASSERT_FALSE(HasFatalFailure());
    QWidget* dialog = shownPage("syncDialog", 60000);
    ASSERT_NE(dialog, nullptr) << "no Synchronize dialog offered the instrument found";
    auto* reason = dialog->findChild<QLabel*>(QStringLiteral("lblOpenReason"));
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->text(), QStringLiteral("The instrument was found"));
    EXPECT_FALSE(reason->isHidden());
}

// The instrument found at the start waits for its offer while a recall runs,
// however the start's hold ends meanwhile: the recall that brings the editor
// on line leaves nothing to offer (no Synchronize dialog during it or after
// it), one that is cancelled leaves the editor off line with the instrument
// there, and the instrument found is offered then.
TEST_F(HostRecallJackTest, TheInstrumentFoundAtTheStartIsOfferedOnlyIfARecallLeavesTheEditorOffLine) {
    struct Row {
        const char* name;
        bool flagTaken; // the hold ends once the recall's synchronisation runs
        bool cancel;
    };
    const Row rows[] = {
        {"the hold ends as the recall starts; the recall is done", false, false},
        {"the hold ends while the recall synchronises; the recall is cancelled", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        startInstrument({});
        if (HasFatalFailure()) return;
        setFault("delay 20"); // the recall lasts a few seconds
        if (HasFatalFailure()) return;
        startEditor(true);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(host_test::runEventsUntil([&] { return core()->hasHeldFoundOffer(); }, 30000))
            << "the editor did not find the instrument while it held its dialogs back";
        ASSERT_TRUE(editor->startRecall());
        CFullsnap* driver = core()->recallDriver();
        ASSERT_NE(driver, nullptr);
        // The recall waits a moment for the editor before it synchronises.
        ASSERT_TRUE(host_test::runEventsUntil([&] {
            return driver->isRecallRunning() && (!row.flagTaken || !core()->isSyncReady());
        }));
        ASSERT_EQ(core()->isSyncReady(), !row.flagTaken);
        core()->MAPI_preventOpenSyncDialog(false);
        // What the end of the hold set going has run.
        bool turned = false;
        QMetaObject::invokeMethod(qApp, [&] { turned = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(host_test::runEventsUntil([&] { return turned; }));
        EXPECT_EQ(shownPage("syncDialog", 0), nullptr) << "offered while the recall runs";
        if (row.cancel) {
            ASSERT_TRUE(editor->cancelRecall());
        }
        ASSERT_TRUE(host_test::runEventsUntil([&] { return !editor->recallRunning(); }, 120000));
        if (!row.cancel) {
            ASSERT_TRUE(host_test::runEventsUntil([&] { return editor->statusText() == hostRecallDone(); }));
            EXPECT_EQ(core()->MAPI_getIndParam(216, 3, 0, false, nullptr), 2);
            EXPECT_EQ(shownPage("syncDialog", 3000), nullptr) << "offered although the recall put the editor on line";
            EXPECT_FALSE(core()->hasHeldFoundOffer());
        } else {
            QWidget* dialog = shownPage("syncDialog", 20000);
            ASSERT_NE(dialog, nullptr) << "the instrument found was never offered";
            EXPECT_EQ(core()->MAPI_getIndParam(216, 3, 0, false, nullptr), 1);
            auto* reason = dialog->findChild<QLabel*>(QStringLiteral("lblOpenReason"));
            ASSERT_NE(reason, nullptr);
            EXPECT_EQ(reason->text(), QStringLiteral("The instrument was found"));
            // The recall's end is said on its own turn, which may come just after the offer's.
            const QString cancelled = Transfer::text(Transfer::cancelled(Transfer::Kind::Recall));
            EXPECT_TRUE(host_test::runEventsUntil([&] { return editor->statusText() == cancelled; }))
                << editor->statusText().toStdString();
        }
        TearDown();
    }
}

// On line, the instrument set to another device number answers every poll
// under its own: the editor goes off line and says both numbers.
TEST_F(HostRecallJackTest, AnInstrumentAnsweringAsAnotherDeviceNumberIsReportedWithBothNumbers) {
    VornIMemAPI_tollan* editorCore = nullptr;
    startRecalled(editorCore);
    ASSERT_FALSE(HasFatalFailure());
    setFault("device on");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(host_test::runEventsUntil(
        [&] { return editorCore->MAPI_getIndParam(216, 3, 0, false, nullptr) == 0; }, 60000));
    EXPECT_TRUE(host_test::runEventsUntil([&] {
        return editor->statusText() ==
               QLatin1String("Offline: the instrument is device number 2, the editor uses 1. Choose 2 in Setup.");
    }, 5000)) << editor->statusText().toStdString();
    EXPECT_TRUE(logged(" out 4 F0 43 11 7F 03 70 00 06 ")) << "the instrument did not answer as device 2";
}

// Synchronize and Data Sync say in the status bar that they run, step by
// step, instead of the end of an earlier transfer.
TEST_F(HostRecallJackTest, SynchronizeAndDataSyncShowTheirProgressInTheStatusBar) {
    VornIMemAPI_tollan* editorCore = nullptr;
    startRecalled(editorCore);
    ASSERT_FALSE(HasFatalFailure());
    editorCore->MAPI_preventOpenSyncDialog(false);
    ASSERT_EQ(editorCore->MAPI_openSyncDialog(false, true), S_OK);
    QPointer<QWidget> dialog = shownPage("syncDialog");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(host_test::runEventsUntil([&] { return !dialog->findChild<QWidget*>("btnStart")->isHidden(); }));
    QMetaObject::invokeMethod(dialog, "startSync");
    QStringList seen = statusesUntil([&] { return dialog.isNull(); });
    seen << editor->statusText();
    auto has = [&](const QString& start) {
        return std::any_of(seen.begin(), seen.end(), [&](const QString& each) { return each.startsWith(start); });
    };
    EXPECT_TRUE(has(QStringLiteral("Synchronization: Global ("))) << seen.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(host_test::runEventsUntil([&] { return editor->statusText() == QLatin1String("Synchronization done"); }))
        << editor->statusText().toStdString();
    // What was said before (the recall's end) is not said while it runs.
    EXPECT_FALSE(seen.mid(1, seen.size() - 2).contains(hostRecallDone()))
        << seen.join(QStringLiteral(" | ")).toStdString();

    runShortcut("Ctrl+D");
    dialog = shownPage("bulkDialog");
    ASSERT_TRUE(dialog);
    QMetaObject::invokeMethod(dialog, "clearClicked");
    // Every group off: the status bar says what the page says.
    auto* nothingChosen = dialog->findChild<QLabel*>("lblNothingChosen");
    ASSERT_NE(nothingChosen, nullptr);
    EXPECT_TRUE(nothingChosen->isVisible());
    EXPECT_TRUE(host_test::runEventsUntil([&] {
        return editor->statusText() ==
               QLatin1String("Bulk transfer cannot start: nothing was chosen. Switch on what to send or receive.");
    })) << editor->statusText().toStdString();
    EXPECT_EQ(editor->statusText(), nothingChosen->text());
    dialog->findChild<QAbstractButton*>("btnReceive")->click();
    dialog->findChild<QAbstractButton*>("btnCurrentMix")->setChecked(true);
    ASSERT_FALSE(dialog->findChild<QWidget*>("btnStart")->isHidden());
    QMetaObject::invokeMethod(dialog, "startTransmit");
    seen = statusesUntil([&] { return dialog.isNull(); });
    seen << editor->statusText();
    EXPECT_TRUE(has(QStringLiteral("Bulk transfer: Current Mix ("))) << seen.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(host_test::runEventsUntil([&] { return editor->statusText() == QLatin1String("Bulk transfer done"); }))
        << editor->statusText().toStdString();
}

// Dumps that lose bytes on the way fail their checksum too: the end says the
// messages arrive cut short (the cable's fault), not a damaged checksum.
TEST_F(HostRecallJackTest, DumpsCutShortAreReportedCutShort) {
    VornIMemAPI_tollan* editorCore = nullptr;
    startRecalled(editorCore);
    ASSERT_FALSE(HasFatalFailure());
    runShortcut("Ctrl+D");
    QPointer<QWidget> dialog = shownPage("bulkDialog");
    ASSERT_TRUE(dialog);
    QMetaObject::invokeMethod(dialog, "clearClicked");
    dialog->findChild<QAbstractButton*>("btnReceive")->click();
    auto* banks = dialog->findChild<QWidget*>("btnsNormalUserBank");
    ASSERT_NE(banks, nullptr);
    // A click on the first bank's button.
    const QPointF first(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, first, banks->mapToGlobal(first), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(banks, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, first, banks->mapToGlobal(first), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(banks, &release);
    QMetaObject::invokeMethod(dialog, "buttonChanged");
    ASSERT_FALSE(dialog->findChild<QWidget*>("btnStart")->isHidden()) << "user bank 1 not chosen";
    setFault("cut on");
    ASSERT_FALSE(HasFatalFailure());
    QMetaObject::invokeMethod(dialog, "startTransmit");
    const QString said = QStringLiteral(
        "Bulk transfer failed: the instrument's messages arrive cut short. Check the MIDI cable and interface.");
    EXPECT_TRUE(host_test::runEventsUntil([&] { return editor->statusText() == said; }, 120000))
        << editor->statusText().toStdString();
    setFault("cut off");
    if (dialog) dialog->close();
}

// The instrument quits: its ports stay chosen but are gone. Data Sync says a
// chosen port is missing, as Synchronize does, not that none is chosen.
TEST_F(HostRecallJackTest, DataSyncNamesAChosenPortThatIsGoneMissing) {
    VornIMemAPI_tollan* editorCore = nullptr;
    startRecalled(editorCore);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(sim->quit(), 0);
    sim.reset();
    ASSERT_TRUE(host_test::runEventsUntil(
        [&] {
            editor->pollPorts();
            return editorCore->MAPI_getIndParam(216, 3, 0, false, nullptr) == 0 && !editorCore->MAPI_isEditorPortConnection();
        },
        60000));
    runShortcut("Ctrl+D");
    QPointer<QWidget> dialog = shownPage("bulkDialog");
    ASSERT_TRUE(dialog);
    // The page's off-line line, a picture element of its background.
    QObject* line = dialog->findChild<QObject*>("lblMessage1");
    ASSERT_NE(line, nullptr);
    const QImage missing = QPixmap(QStringLiteral(":/img/nbqe_txt_alert_4_bulk.png")).toImage();
    EXPECT_TRUE(host_test::runEventsUntil(
        [&] { return line->property("backgroundPixmap").value<QPixmap>().toImage() == missing; }));
    EXPECT_NE(line->property("backgroundPixmap").value<QPixmap>().toImage(),
              QPixmap(QStringLiteral(":/img/nbqe_txt_alert_bulk.png")).toImage());
    dialog->close();
}

// On line, a session is opened: the editor leaves the on-line state and says
// so after the session's own word, and the Synchronize dialog offered sends
// what was opened to the instrument instead of fetching the instrument's.
TEST_F(HostRecallJackTest, ASessionOpenedOnLineIsOfferedToTheInstrument) {
    VornIMemAPI_tollan* editorCore = nullptr;
    startRecalled(editorCore);
    ASSERT_FALSE(HasFatalFailure());
    const QString path = settings.path() + QStringLiteral("/online.tollan");
    QString error;
    ASSERT_TRUE(editor->saveDocumentAs(path, &error)) << error.toStdString();
    ASSERT_TRUE(editor->openDocument(path, &error)) << error.toStdString();
    EXPECT_EQ(editor->statusText(),
              QStringLiteral("Opened %1. Offline: the editor's data may differ from the instrument's. Recall or "
                             "synchronize to go online again.")
                  .arg(QFileInfo(path).absoluteFilePath()));
    QPointer<QWidget> dialog = shownPage("syncDialog");
    ASSERT_TRUE(dialog) << "no Synchronize dialog after the Open";
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("lblOpenReason"))->text(),
              QStringLiteral("A document was loaded: CURRENT sends it to the instrument"));
    auto* direction = dialog->findChild<QWidget*>(QStringLiteral("textCurrentDirection"));
    ASSERT_NE(direction, nullptr);
    EXPECT_EQ(direction->property("text").toString(), QStringLiteral("PC > NEBLA-TOLLAN"));
    ASSERT_TRUE(host_test::runEventsUntil([&] { return !dialog->findChild<QWidget*>("btnStart")->isHidden(); }));
    const std::size_t from = sim->lineCount();
    QMetaObject::invokeMethod(dialog, "startSync");
    ASSERT_TRUE(host_test::runEventsUntil([&] { return dialog.isNull(); }, 120000));
    EXPECT_TRUE(host_test::runEventsUntil([&] { return editor->statusText() == QLatin1String("Synchronization done"); }))
        << editor->statusText().toStdString();
    // The multi went to the instrument as dumps; it was not asked for.
    EXPECT_FALSE(logged(" in 4 F0 43 20 7F 03 0E 5F 00 F7", from)) << "the instrument's multi was fetched";
    bool dumpsIn = false;
    const std::vector<std::string> lines = sim->lines();
    for (std::size_t i = from; i < lines.size() && !dumpsIn; ++i)
        dumpsIn = lines[i].find(" in 4 F0 43 00 7F 03 ") != std::string::npos;
    EXPECT_TRUE(dumpsIn) << "no dump reached the instrument";
    // The next time the remembered direction is offered again.
    EXPECT_NE(editorCore->MAPI_prefs()->value(513).toInt(), 0);
}

// Off line without a port, a session opened offers no synchronisation that
// cannot start: no dialog holds the next commands back, the status says why.
TEST_F(HostRecallJackTest, OffLineWithoutAPortAnOpenedSessionOffersNoSynchronisation) {
    startEditor(false);
    ASSERT_FALSE(HasFatalFailure());
    const QString path = settings.path() + QStringLiteral("/offline.tollan");
    QString error;
    ASSERT_TRUE(editor->saveDocumentAs(path, &error)) << error.toStdString();
    ASSERT_TRUE(editor->openDocument(path, &error)) << error.toStdString();
    EXPECT_EQ(editor->statusText(), QStringLiteral("Opened %1. Offline: no MIDI port chosen. Choose the instrument's "
                                                   "ports in Setup.")
                                        .arg(QFileInfo(path).absoluteFilePath()));
    EXPECT_EQ(shownPage("syncDialog", 3000), nullptr) << "a Synchronize dialog came up";
}

// The status bar's words for the instrument found and not in step: what is
// so, and how to go on line.
const QString& hostInstrumentThere() {
    static const QString text = QStringLiteral(
        "Offline: the instrument is there, not yet in step with the editor. Click OFFLINE or choose Editor > Recall "
        "to go online.");
    return text;
}

// The Synchronize dialog offered for the instrument found, closed by its X.
void hostCloseFoundOffer(QWidget* dialog) {
    ASSERT_NE(dialog, nullptr) << "no Synchronize dialog offered the instrument found";
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("lblOpenReason"))->text(),
              QStringLiteral("The instrument was found"));
    QPointer<QWidget> closing = dialog;
    dialog->findChild<QAbstractButton*>(QStringLiteral("btnClose"))->click();
    ASSERT_TRUE(host_test::runEventsUntil([&] { return closing.isNull() || !closing->isVisible(); }));
}

// The instrument answers; it quits, which the status bar says; it comes back
// under the same names and Synchronize is offered ("The instrument was
// found"); the user closes the offer. From then on the instrument answers
// every poll, and the status bar says it is there and how to go on line, not
// that it stopped answering.
TEST_F(HostRecallJackTest, AnInstrumentFoundAgainWhoseOfferIsClosedIsSaidToBeThere) {
    startAndFindInstrument();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(host_test::runEventsUntil([&] { return editor->statusText() == hostInstrumentThere(); }))
        << editor->statusText().toStdString();

    ASSERT_EQ(sim->quit(), 0);
    sim.reset();
    EXPECT_TRUE(host_test::runEventsUntil(
        [&] {
            return editor->statusText() ==
                   QLatin1String("Offline: the instrument stopped answering. Check its power and cable, then try again.");
        },
        30000))
        << editor->statusText().toStdString();

    startInstrument({});
    ASSERT_FALSE(HasFatalFailure());
    // Offered at once, or when the start's hold of the dialogs ends.
    hostCloseFoundOffer(shownPage("syncDialog", 60000));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(host_test::runEventsUntil([&] { return editor->statusText() == hostInstrumentThere(); }, 10000))
        << editor->statusText().toStdString();
    // It stays so while the instrument answers, past a heart-beat period.
    const std::size_t from = sim->lineCount();
    EXPECT_FALSE(host_test::runEventsUntil([&] { return editor->statusText() != hostInstrumentThere(); }, 3500))
        << editor->statusText().toStdString();
    EXPECT_TRUE(logged(" out 4 F0 43 10 7F 03 70 00 06 ", from)) << "the instrument did not answer the polls";
}

// The first start with the instrument set to device number 2: it ignores the
// editor's polls for number 1 but answers the identity request. The editor
// first says it looks for the instrument, then that the instrument is there
// as device number 2; never that it stopped answering.
TEST_F(HostRecallJackTest, AnInstrumentOfAnotherDeviceNumberFromTheFirstStartIsNamed) {
    startInstrument({}, {"--device", "1"});
    ASSERT_FALSE(HasFatalFailure());
    startEditor(true);
    ASSERT_FALSE(HasFatalFailure());
    const QString named =
        QStringLiteral("Offline: the instrument is device number 2, the editor uses 1. Choose 2 in Setup.");
    QStringList seen = statusesUntil([&] { return editor->statusText() == named; }, 30000);
    seen << editor->statusText();
    const std::string said = seen.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("Looking for the instrument ..."))) << said;
    for (const QString& each : seen)
        EXPECT_FALSE(each.contains(QLatin1String("stopped answering"))) << said;
    EXPECT_TRUE(logged(" in 4 F0 7E 00 06 01 F7")) << "no identity request reached the instrument";
    EXPECT_TRUE(logged("ignored: device 0, this is 1")) << "the instrument answered the polls";
}

// Off line, the instrument having stopped answering, Setup sets the port to
// Not Assigned: the status bar gives the port's reason from then on.
TEST_F(HostRecallJackTest, APortSetToNotAssignedWhileOfflineGivesThePortsReason) {
    startAndFindInstrument();
    ASSERT_FALSE(HasFatalFailure());
    setFault("silence on");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(host_test::runEventsUntil(
        [&] {
            return editor->statusText() ==
                   QLatin1String("Offline: the instrument stopped answering. Check its power and cable, then try again.");
        },
        30000))
        << editor->statusText().toStdString();
    hostSetupPorts(*editor, [](QWidget& setup) { hostChoosePort4(setup, false); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(host_test::runEventsUntil([&] {
        return editor->statusText() == QLatin1String("Offline: no MIDI port chosen. Choose the instrument's ports in Setup.");
    })) << editor->statusText().toStdString();
}

} // namespace
