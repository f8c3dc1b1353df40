// What the status bar says of the ends the editor core hands over (a value,
// worded by the one formatter), of a request the core refuses, and of the
// editor leaving the on-line state, so that the status bar and the on-line
// box never disagree.
#include "HostEventLoop.h"
#include "HostFreshUser.h"
#include "console/TransferEnding.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "host/shell/CompIMPInitialise.h"
#include "platform/host/HostApplication.h"
#include "platform/host/HostRecall.h"
#include "platform/coremidi/MIDIServices.h"
#include "platform/siminstrument/SimVirtualPorts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QWidget>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using tollan_host::HostApplication;
using Transfer::Ending;
using Transfer::Kind;
using Transfer::Outcome;
using Transfer::Reason;

constexpr short kEditorState = 216;
constexpr short kOnline = 3;
// The instrument's answer to the heart-beat's poll, as device number 1 (0).
const tollan_sim::Bytes kOwnAnswer = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x70, 0x00, 0x06, 0x00, 0xF7};
// Its reply to the identity request as device number 2 (1), and the request.
const tollan_sim::Bytes kIdentityAsDevice2 = {0xF0, 0x7E, 0x01, 0x06, 0x02, 0x43, 0x00, 0x41,
                                              0x39, 0x06, 0x12, 0x00, 0x00, 0x7F, 0xF7};
const tollan_sim::Bytes kIdentityRequest = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};

class HostEndingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.enter());
        qApplication = std::make_unique<QApplication>(s_argc, s_argv);
        beforeTheEditor();
        if (HasFatalFailure()) return;
        QString error;
        application = HostApplication::create({}, &error);
        ASSERT_TRUE(application) << error.toStdString();
        application->setMessageHook([](const QString&, const QString&) {});
        ASSERT_TRUE(application->showEditor());
        auto* component = dynamic_cast<CompIMPInitialise_tollan*>(application->initialiser());
        core = component ? dynamic_cast<VornIMemAPI_tollan*>(component->shellMemoryInterface()) : nullptr;
        ASSERT_NE(core, nullptr);
        companion = core->companion();
        ASSERT_NE(companion, nullptr);
        // No instrument here: its heart-beat would take the editor off line.
        companion->stopHeartBeatTimer();
    }
    void TearDown() override {
        if (application) application->close();
        application.reset();
        afterTheEditor();
        qApplication.reset();
    }
    // What the machine has before the editor starts, and takes back after it.
    virtual void beforeTheEditor() {}
    virtual void afterTheEditor() {}

    void setOnline(int value) {
        ASSERT_EQ(core->MAPI_setIndParam(kEditorState, kOnline, 0, value, 0xFFFFFFFFu, IMemAPI::EPostAction_Default),
                  S_OK);
    }
    // What is queued so far is delivered: a status that did not change by then
    // is not changed by it.
    static void drainEvents() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    bool statusBecomes(const QString& text) {
        return host_test::runEventsUntil([&] { return application->statusText() == text; }, 5000);
    }
    // The shown widget of that object name, waited for.
    static QWidget* shownWidget(const char* name) {
        QWidget* found = nullptr;
        host_test::runEventsUntil([&] {
            for (QWidget* widget : QApplication::allWidgets())
                if (widget->objectName() == QLatin1String(name) && widget->isVisible()) found = widget;
            return found != nullptr;
        });
        return found;
    }

    static inline int s_argc = 1;
    static inline char s_arg0[] = "platform_host_tests";
    static inline char* s_argv[] = {s_arg0, nullptr};

    HostFreshUser user;
    std::unique_ptr<QApplication> qApplication;
    std::unique_ptr<HostApplication> application;
    VornIMemAPI_tollan* core = nullptr;
    VornQObject_tollan* companion = nullptr;
};

// The instrument's ports as its driver shows them, and nothing behind them
// but what a test sends: the editor chooses them and looks for the instrument.
class HostEndingsWithPortsTest : public HostEndingsTest {
protected:
    void beforeTheEditor() override {
        std::string error;
        ports = tollan_sim::SimVirtualPorts::open(
            "VELKOR NEBLA-T QE",
            [this](int, const UINT8* bytes, std::size_t length) {
                std::lock_guard guard(receivedLock);
                received.emplace_back(bytes, bytes + length);
            },
            &error);
        ASSERT_TRUE(ports) << error;
    }
    void SetUp() override {
        HostEndingsTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(host_test::runEventsUntil([&] { return application->host()->clientHasPorts(); }));
    }
    void afterTheEditor() override { ports.reset(); }

    // The instrument's answer on its editor port.
    void answer(const tollan_sim::Bytes& bytes) { ASSERT_TRUE(ports->send(4, bytes)); }
    bool sentToInstrument(const tollan_sim::Bytes& bytes) {
        std::lock_guard guard(receivedLock);
        return std::find(received.begin(), received.end(), bytes) != received.end();
    }

    std::unique_ptr<tollan_sim::SimVirtualPorts> ports;
    std::mutex receivedLock;
    std::vector<tollan_sim::Bytes> received;
};

// No ALSA sequencer, no JACK: the system's MIDI cannot be reached.
class HostEndingsWithoutMidiSystemTest : public HostEndingsTest {
protected:
    void beforeTheEditor() override { MIDISimulateMissingSystem_tollan("no ALSA sequencer at /dev/snd/seq"); }
    void afterTheEditor() override { MIDISimulateMissingSystem_tollan(nullptr); }
};

// Each end the core hands over replaces the status with its words; the
// recall's own end is the recall's to say.
TEST_F(HostEndingsTest, EndingsTheCoreHandsOverAreWordedInTheStatusBar) {
    Ending stored(Kind::StoreVoice, Outcome::Done);
    stored.target = QStringLiteral("USER1:006");
    const Ending endings[] = {
        {Kind::BulkTransfer, Outcome::Cancelled},
        {Kind::Synchronization, Outcome::NotStarted, Reason::NothingChosen},
        stored,
        {Kind::StoreMixing, Outcome::Refused, Reason::InstrumentInVoiceMode},
        {Kind::BulkTransfer, Outcome::Failed, Reason::WrongChecksum},
    };
    for (const Ending& ending : endings) {
        companion->emitTransferEnded(ending);
        EXPECT_TRUE(statusBecomes(Transfer::text(ending))) << application->statusText().toStdString();
    }
    const QString before = application->statusText();
    companion->emitTransferEnded({Kind::Recall, Outcome::Done});
    drainEvents();
    EXPECT_EQ(application->statusText(), before);
    EXPECT_EQ(application->statusText(), QStringLiteral("Bulk transfer failed: wrong checksum. The data came damaged: try again."));
}

// Leaving the on-line state is said, unless the failure or cancel that made
// the editor leave it said so already: the box's OFFLINE is never beside a
// "done".
TEST_F(HostEndingsWithPortsTest, LeavingTheOnlineStateIsSaidUnlessAnEndSaidItAlready) {
    setOnline(2);
    companion->emitTransferEnded({Kind::Synchronization, Outcome::Done});
    ASSERT_TRUE(statusBecomes(QStringLiteral("Synchronization done")));
    // A new session, a loaded document, a mode change: connected, not in step.
    setOnline(1);
    EXPECT_TRUE(statusBecomes(QStringLiteral("Offline: the editor's data may differ from the instrument's. Recall or "
                                             "synchronize to go online again.")))
        << application->statusText().toStdString();

    setOnline(2);
    const Ending failed(Kind::Synchronization, Outcome::Failed, Reason::WrongChecksum);
    companion->emitTransferEnded(failed);
    ASSERT_TRUE(statusBecomes(Transfer::text(failed)));
    setOnline(1);
    drainEvents();
    EXPECT_EQ(application->statusText(), Transfer::text(failed));

    // The instrument answered, then falls silent: the heart-beat says so (two
    // periods without an answer).
    setOnline(2);
    answer(kOwnAnswer);
    ASSERT_TRUE(host_test::runEventsUntil([&] { return companion->answeredSincePortsChanged(); }));
    companion->stopHeartBeatTimer(); // the answer armed it again: its periods are the test's
    companion->heartBeatTimeOut();
    companion->heartBeatTimeOut();
    EXPECT_EQ(core->MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr), 0);
    EXPECT_TRUE(statusBecomes(QStringLiteral("Offline: the instrument stopped answering. Check its power and cable, "
                                             "then try again.")))
        << application->statusText().toStdString();
}

// Only an end that takes the editor off line explains the off-line state: a
// refused request, a store or a bulk transfer leaves the editor on line, so a
// later drop is said, and the stale refusal does not stay.
TEST_F(HostEndingsWithPortsTest, AnEndThatLeavesTheEditorOnlineDoesNotExplainALaterDrop) {
    const QString notInStep = QStringLiteral(
        "Offline: the editor's data may differ from the instrument's. Recall or synchronize to go online again.");
    const Ending leaveItOnline[] = {
        {Kind::InsertionEffect, Outcome::Refused, Reason::InsertionLimit},
        {Kind::StoreMixing, Outcome::Refused, Reason::InstrumentInVoiceMode},
        {Kind::StoreGlobal, Outcome::Failed, Reason::NoAnswer},
        {Kind::BulkTransfer, Outcome::Failed, Reason::WrongChecksum},
    };
    for (const Ending& ending : leaveItOnline) {
        SCOPED_TRACE(Transfer::text(ending).toStdString());
        setOnline(2);
        companion->emitTransferEnded(ending);
        ASSERT_TRUE(statusBecomes(Transfer::text(ending)));
        setOnline(1);
        EXPECT_TRUE(statusBecomes(notInStep)) << application->statusText().toStdString();
        EXPECT_FALSE(tollan_host::hostEndingTakesEditorOffline(ending));
    }
    const Ending takeItOffline[] = {
        {Kind::Recall, Outcome::Cancelled},
        {Kind::Synchronization, Outcome::Failed, Reason::CutShort},
        {Kind::Connection, Outcome::Offline, Reason::StoppedAnswering},
    };
    for (const Ending& ending : takeItOffline) EXPECT_TRUE(tollan_host::hostEndingTakesEditorOffline(ending));
}

// Off line without the instrument's ports a new session is not offered to the
// instrument: no Synchronize page comes up to hold the next commands back, and
// the status bar says, after the session's own word, why nothing is offered.
TEST_F(HostEndingsTest, ANewSessionWithoutPortsOffersNoSynchronisationAndSaysWhy) {
    core->MAPI_preventOpenSyncDialog(false);
    QString error;
    ASSERT_TRUE(application->newDocument(&error)) << error.toStdString();
    drainEvents();
    EXPECT_EQ(application->statusText().toStdString(),
              "New session. Offline: no MIDI port chosen. Choose the instrument's ports in Setup.");
    for (QWidget* widget : QApplication::allWidgets())
        EXPECT_FALSE(widget->objectName() == QLatin1String("syncDialog") && widget->isVisible());
    // Anything said later replaces both.
    companion->emitTransferEnded({Kind::BulkTransfer, Outcome::Cancelled});
    EXPECT_TRUE(statusBecomes(QStringLiteral("Bulk transfer cancelled")));
}

// Eight parts take an insertion effect; a ninth stays off, and the user reads why.
TEST_F(HostEndingsTest, ANinthInsertionEffectIsRefusedWithTheInstrumentsLimit) {
    constexpr short kMultiPart = 47;
    constexpr short kInsertionSwitch = 55;
    auto insertion = [&](short part) { return core->MAPI_getIndParam(kMultiPart, kInsertionSwitch, part, false, nullptr); };
    auto switchOn = [&](short part) {
        return core->MAPI_setIndParam(kMultiPart, kInsertionSwitch, part, 1, 0xFFFFFFFFu, IMemAPI::EPostAction_Default);
    };
    for (short part = 0; part < 16; ++part)
        ASSERT_EQ(core->MAPI_setIndParam(kMultiPart, kInsertionSwitch, part, 0, 0xFFFFFFFFu,
                                         IMemAPI::EPostAction_Default),
                  S_OK);
    for (short part = 0; part < 8; ++part) {
        ASSERT_EQ(switchOn(part), S_OK);
        ASSERT_EQ(insertion(part), 1) << part;
    }
    drainEvents();
    EXPECT_FALSE(application->statusText().startsWith(QStringLiteral("Insertion effect")));
    EXPECT_EQ(switchOn(8), S_OK);
    EXPECT_EQ(insertion(8), 0);
    EXPECT_TRUE(statusBecomes(QStringLiteral("Insertion effect on part 9 refused: the instrument takes insertion "
                                             "effects on eight parts at most. Switch the insertion effect off on "
                                             "another part first.")))
        << application->statusText().toStdString();
}

// The first looks after the start say what the editor does, not nothing; then
// what is so now, each time it changes: an instrument that never answered
// "does not answer" (never "stopped"), one that answers the identity request
// as another device number is named so, and one that answers the polls is
// there, with how to go on line.
TEST_F(HostEndingsWithPortsTest, TheOfflineReasonFollowsWhatTheInstrumentDoesNow) {
    // The looks count from the choice of the ports, whenever the set-up's
    // first heart-beats came.
    companion->connectionInputsChanged(true);
    EXPECT_TRUE(statusBecomes(QStringLiteral("Looking for the instrument ...")))
        << application->statusText().toStdString();
    // Two periods without an answer; the first asks who is there.
    companion->heartBeatTimeOut();
    EXPECT_TRUE(host_test::runEventsUntil([&] { return sentToInstrument(kIdentityRequest); }))
        << "no identity request went out";
    EXPECT_EQ(application->statusText().toStdString(), "Looking for the instrument ...");
    companion->heartBeatTimeOut();
    EXPECT_TRUE(statusBecomes(QStringLiteral(
        "Offline: the instrument does not answer. Check its power, ports and device number in Setup.")))
        << application->statusText().toStdString();
    answer(kIdentityAsDevice2);
    EXPECT_TRUE(
        statusBecomes(QStringLiteral("Offline: the instrument is device number 2, the editor uses 1. Choose 2 in Setup.")))
        << application->statusText().toStdString();
    answer(kOwnAnswer);
    EXPECT_TRUE(statusBecomes(QStringLiteral("Offline: the instrument is there, not yet in step with the editor. "
                                             "Click OFFLINE or choose Editor > Recall to go online.")))
        << application->statusText().toStdString();
    // The answer armed the heart-beat again: its periods are the test's.
    companion->stopHeartBeatTimer();
    // An end of an action is said when it ends, and stays while nothing changes.
    const Ending cancelled(Kind::BulkTransfer, Outcome::Cancelled);
    companion->emitTransferEnded(cancelled);
    ASSERT_TRUE(statusBecomes(Transfer::text(cancelled)));
    companion->connectionInputsChanged(false);
    drainEvents();
    EXPECT_EQ(application->statusText(), Transfer::text(cancelled));
    // The instrument falls silent again: it stopped answering, having answered.
    setOnline(0);
    EXPECT_TRUE(statusBecomes(
        QStringLiteral("Offline: the instrument stopped answering. Check its power and cable, then try again.")))
        << application->statusText().toStdString();
}

// The label of that name in `dialog` is shown and says `said`.
void expectShownLine(QWidget* dialog, const QString& name, const QString& said) {
    auto* line = dialog->findChild<QLabel*>(name);
    ASSERT_NE(line, nullptr) << name.toStdString();
    EXPECT_TRUE(line->isVisible()) << name.toStdString();
    EXPECT_EQ(line->text(), said);
}

// No MIDI system: the status bar and the dialogs say so, and what to do,
// rather than that no port is found or chosen.
TEST_F(HostEndingsWithoutMidiSystemTest, TheStatusBarAndTheDialogsSayTheMidiSystemIsMissing) {
    const QString missing = QStringLiteral(
        "the MIDI system is missing (no ALSA sequencer at /dev/snd/seq). Load the ALSA sequencer (snd-seq) or use "
        "JACK (TOLLAN_MIDI_SYSTEM=jack), then start the editor again.");
    EXPECT_EQ(application->statusText(), QStringLiteral("Offline: ") + missing);
    EXPECT_FALSE(application->noMidiReported());

    // Setup, as the menu opens it: its port panel.
    QAction* setupCommand = nullptr;
    for (QAction* each : application->window()->findChildren<QAction*>())
        if (each->text() == QLatin1String("Set&up...")) setupCommand = each;
    ASSERT_NE(setupCommand, nullptr);
    setupCommand->trigger();
    QWidget* setup = nullptr;
    ASSERT_TRUE(host_test::runEventsUntil([&] {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->isVisible() && widget->metaObject()->className() == QLatin1String("Setup")) setup = widget;
        return setup != nullptr;
    }));
    ASSERT_NO_FATAL_FAILURE(
        expectShownLine(setup, QStringLiteral("lblNoMidiSystem"), QStringLiteral("Offline: ") + missing));
    setup->close();

    // Synchronize.
    core->MAPI_preventOpenSyncDialog(false);
    ASSERT_EQ(core->MAPI_openSyncDialog(false, true), S_OK);
    QWidget* sync = shownWidget("syncDialog");
    ASSERT_NE(sync, nullptr);
    ASSERT_NO_FATAL_FAILURE(expectShownLine(sync, QStringLiteral("lblCannotStart"),
                                            QStringLiteral("Synchronization cannot start: ") + missing));
    sync->close();

    // Data Sync, by its shortcut.
    for (QAction* action : application->window()->findChildren<QAction*>())
        if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+D")) && action->isEnabled()) action->trigger();
    QWidget* bulk = shownWidget("bulkDialog");
    ASSERT_NE(bulk, nullptr);
    ASSERT_NO_FATAL_FAILURE(expectShownLine(bulk, QStringLiteral("lblNoMidiSystem"),
                                            QStringLiteral("Bulk transfer cannot start: ") + missing));
    // The picture's element of the page (read by its properties).
    QObject* offlinePicture = bulk->findChild<QObject*>(QStringLiteral("lblMessage1"));
    ASSERT_NE(offlinePicture, nullptr);
    EXPECT_FALSE(offlinePicture->property("visible").toBool());
    bulk->close();

    // A recall has nothing to start with, for the same reason.
    ASSERT_TRUE(application->startRecall());
    EXPECT_TRUE(host_test::runEventsUntil([&] {
        return !application->recallRunning() && application->statusText().startsWith(QStringLiteral("Recall failed"));
    }));
    EXPECT_EQ(application->statusText(), QStringLiteral("Recall failed: ") + missing);
}

} // namespace
