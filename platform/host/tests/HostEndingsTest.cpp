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

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

using tollan_host::HostApplication;
using Transfer::Ending;
using Transfer::Kind;
using Transfer::Outcome;
using Transfer::Reason;

constexpr short kEditorState = 216;
constexpr short kOnline = 3;

class HostEndingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.enter());
        qApplication = std::make_unique<QApplication>(s_argc, s_argv);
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
        qApplication.reset();
    }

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

    static inline int s_argc = 1;
    static inline char s_arg0[] = "platform_host_tests";
    static inline char* s_argv[] = {s_arg0, nullptr};

    HostFreshUser user;
    std::unique_ptr<QApplication> qApplication;
    std::unique_ptr<HostApplication> application;
    VornIMemAPI_tollan* core = nullptr;
    VornQObject_tollan* companion = nullptr;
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
TEST_F(HostEndingsTest, LeavingTheOnlineStateIsSaidUnlessAnEndSaidItAlready) {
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

    // The instrument falls silent: the heart-beat says so (two periods
    // without an answer).
    setOnline(2);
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
TEST_F(HostEndingsTest, AnEndThatLeavesTheEditorOnlineDoesNotExplainALaterDrop) {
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

} // namespace
