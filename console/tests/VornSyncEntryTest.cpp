// The synchronisation entry points of the instrument's object: when the dialog
// opens, restarts, waits for a running synchronisation or gives way to the
// automatic synchronisation, the marshalled request from other threads, the
// sync-ready flag and the host's recall feature set.
#include "SyncEntryTestSupport.h"

#include "console/VornSyncEntry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

using companion_test::SignalRecord;
using companion_test::waitUntil;
using sync_entry_test::SyncEntrySuite;

const std::string kOpenDialog = "openEditor({e3d8c25a-d22e-4f31-bc92-eb36645b1d80},6,true)";

class VornSyncEntryTest : public SyncEntrySuite {};

TEST_F(VornSyncEntryTest, TrySetSyncReadyFlagWinsOnceUntilReset) {
    EXPECT_TRUE(object().MAPI_trySetSyncReadyFlag());
    EXPECT_FALSE(object().MAPI_trySetSyncReadyFlag());
    object().MAPI_resetSyncReadyFlag();
    EXPECT_TRUE(object().MAPI_trySetSyncReadyFlag());
}

TEST_F(VornSyncEntryTest, AnswersOneAndChangesNothingWhileSyncRunsWithDialogOpen) {
    services->window = std::make_unique<QWidget>();
    ASSERT_TRUE(object().MAPI_trySetSyncReadyFlag());
    EXPECT_EQ(object().MAPI_openSyncDialog(false, false), 1);
    EXPECT_EQ(services->openCount(), 0);
    // Nothing was deferred: giving the flag back opens nothing.
    object().MAPI_resetSyncReadyFlag();
    EXPECT_EQ(services->openCount(), 0);
    EXPECT_EQ(autoSync->starts.load(), 0);
    EXPECT_EQ(services->calls().front(), "editorWindow({e3d8c25a-d22e-4f31-bc92-eb36645b1d80},6)");
}

TEST_F(VornSyncEntryTest, PreventedDialogAnswersOneUntilCleared) {
    object().MAPI_preventOpenSyncDialog(true);
    EXPECT_EQ(object().MAPI_openSyncDialog(false, false), 1);
    EXPECT_EQ(services->openCount(), 0);
    object().MAPI_preventOpenSyncDialog(false);
    EXPECT_EQ(object().MAPI_openSyncDialog(false, false), S_OK);
    EXPECT_EQ(services->openCount(), 1);
}

// A request while a synchronisation runs and no dialog is open is carried out by
// the next reset with its own first argument.
TEST_F(VornSyncEntryTest, DeferredRequestRunsAtNextResetWithItsFirstArgument) {
    struct Case {
        bool automatic;
        int opens;
        int autoStarts;
    };
    for (const Case& c : {Case{false, 1, 0}, Case{true, 0, 1}}) {
        SCOPED_TRACE(c.automatic);
        object().setOnline(true);
        services->window.reset();
        autoSync->starts = 0;
        int const opensBefore = services->openCount();
        ASSERT_TRUE(object().MAPI_trySetSyncReadyFlag());
        EXPECT_EQ(object().MAPI_openSyncDialog(c.automatic, false), S_OK);
        EXPECT_EQ(services->openCount(), opensBefore);
        EXPECT_EQ(autoSync->starts.load(), 0);
        object().MAPI_resetSyncReadyFlag();
        EXPECT_EQ(services->openCount() - opensBefore, c.opens);
        EXPECT_EQ(autoSync->starts.load(), c.autoStarts);
        // Carried out once: a second reset does nothing more.
        object().MAPI_resetSyncReadyFlag();
        EXPECT_EQ(services->openCount() - opensBefore, c.opens);
        EXPECT_EQ(autoSync->starts.load(), c.autoStarts);
    }
}

// The host's recall brings editor and instrument into step itself: what was asked
// for while it held the flag is not opened after it, and the mark ends with it.
TEST_F(VornSyncEntryTest, ARequestDeferredBehindTheRecallIsDroppedWhenItEnds) {
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic);
        object().setOnline(true);
        services->window.reset();
        autoSync->starts = 0;
        int const opensBefore = services->openCount();
        ASSERT_TRUE(object().MAPI_trySetSyncReadyFlag());
        object().markSyncForRecall();
        EXPECT_EQ(object().MAPI_openSyncDialog(automatic, false), S_OK);
        object().MAPI_resetSyncReadyFlag();
        EXPECT_EQ(services->openCount(), opensBefore);
        EXPECT_EQ(autoSync->starts.load(), 0);

        // The next synchronisation is no recall: its deferred request opens.
        ASSERT_TRUE(object().MAPI_trySetSyncReadyFlag());
        EXPECT_EQ(object().MAPI_openSyncDialog(false, false), S_OK);
        object().MAPI_resetSyncReadyFlag();
        EXPECT_EQ(services->openCount(), opensBefore + 1);
    }
    // Marked while no synchronisation runs: nothing to hold.
    services->window.reset();
    int const opensBefore = services->openCount();
    object().markSyncForRecall();
    ASSERT_TRUE(object().MAPI_trySetSyncReadyFlag());
    EXPECT_EQ(object().MAPI_openSyncDialog(false, false), S_OK);
    object().MAPI_resetSyncReadyFlag();
    EXPECT_EQ(services->openCount(), opensBefore + 1);
}

// The dialog is told why it was asked for; a refused request does not change that.
TEST_F(VornSyncEntryTest, TheReasonOfTheLastRequestThatWentThroughIsKept) {
    using Reason = Vorn_SyncEntry::OpenReason;
    EXPECT_EQ(object().openSyncDialogFor(int(Reason::NewDocument), false), S_OK);
    EXPECT_EQ(object().syncDialogReason(), int(Reason::NewDocument));
    object().MAPI_preventOpenSyncDialog(true);
    EXPECT_EQ(object().openSyncDialogFor(int(Reason::InstrumentModeChanged), false), 1);
    EXPECT_EQ(object().syncDialogReason(), int(Reason::NewDocument));
    object().MAPI_preventOpenSyncDialog(false);
    // Deferred behind a transfer: the reason goes with the request.
    services->window.reset();
    ASSERT_TRUE(object().MAPI_trySetSyncReadyFlag());
    EXPECT_EQ(object().openSyncDialogFor(int(Reason::InstrumentFound), false), S_OK);
    object().MAPI_resetSyncReadyFlag();
    EXPECT_EQ(object().syncDialogReason(), int(Reason::InstrumentFound));
    EXPECT_EQ(services->openCount(), 2);
}

TEST_F(VornSyncEntryTest, AutomaticOnlineWithoutGroupsStartsTheAutoSyncAndOpensNoWindow) {
    object().setOnline(true);
    object().prefs().setValue(0, 5);
    object().prefs().setValue(539, 1);
    object().prefs().setValue(513, 0);
    object().prefs().setValue(515, 7);
    for (auto& group : autoSync->groups) {
        group.direction = 2;
        group.enable = 1;
    }
    SignalRecord<> starts(object().companion(), &VornQObject_tollan::syncDialogStart);
    EXPECT_EQ(object().MAPI_openSyncDialog(true, false), S_OK);
    EXPECT_EQ(services->openCount(), 0);
    EXPECT_EQ(starts.count(), 0);
    EXPECT_EQ(autoSync->starts.load(), 1);
    EXPECT_EQ(autoSync->groups[CSyncManager::kGroupGlobal].direction.load(), 1);
    EXPECT_EQ(autoSync->groups[CSyncManager::kGroupCurrent].direction.load(), 0);
    EXPECT_EQ(autoSync->groups[CSyncManager::kGroupVoices].direction.load(), 1);
    for (int g : {CSyncManager::kGroupGlobal, CSyncManager::kGroupCurrent, CSyncManager::kGroupVoices})
        EXPECT_EQ(autoSync->groups[g].enable.load(), 0) << g;
    // The groups the dialog does not set stay as they were.
    EXPECT_EQ(autoSync->groups[CSyncManager::kGroupFeature8].enable.load(), 1);
    EXPECT_EQ(autoSync->deviceNumber.load(), 5);
}

TEST_F(VornSyncEntryTest, AutomaticWithoutManagerDoesNothingAndSucceeds) {
    object().setOnline(true);
    object().setAutoSync(nullptr);
    EXPECT_EQ(object().MAPI_openSyncDialog(true, false), S_OK);
    EXPECT_EQ(services->openCount(), 0);
}

// Which requests open the window, restart the dialog or start it.
TEST_F(VornSyncEntryTest, WindowDecisionFollowsArgumentsStateAndPreferences) {
    struct Case {
        const char* name;
        bool automatic;
        bool ignoreState;
        bool online;
        bool newDocument;
        int editFlagAll;
        int pref512;
        bool windowExists;
        int opens;
        int startSignals;
        int restartSignals;
        int autoStarts;
    };
    const Case cases[] = {
        {"not automatic", false, false, true, false, 0, 0, false, 1, 0, 0, 0},
        {"offline", true, false, false, false, 0, 0, false, 1, 0, 0, 0},
        {"new document unedited", true, false, true, true, 0, 0, false, 1, 0, 0, 0},
        {"new document edited", true, false, true, true, 1, 0, false, 0, 0, 0, 1},
        {"offline but state ignored", true, true, false, false, 0, 0, false, 0, 0, 0, 1},
        {"group enabled, no window", true, false, true, false, 0, 1, false, 1, 1, 0, 0},
        {"group enabled, window open", true, false, true, false, 0, 1, true, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services = std::make_unique<sync_entry_test::RecordingClientServices>();
        object().setServices(services.get());
        if (c.windowExists) services->window = std::make_unique<QWidget>();
        autoSync->starts = 0;
        object().setOnline(c.online);
        object().companion()->setNewDocument(c.newDocument);
        object().write(215, 1, 0, c.editFlagAll);
        object().prefs().setValue(512, c.pref512);
        SignalRecord<> starts(object().companion(), &VornQObject_tollan::syncDialogStart);
        SignalRecord<> restarts(object().companion(), &VornQObject_tollan::syncDialogRestart);
        EXPECT_EQ(object().MAPI_openSyncDialog(c.automatic, c.ignoreState), S_OK);
        EXPECT_EQ(services->openCount(), c.opens);
        EXPECT_EQ(starts.count(), c.startSignals);
        EXPECT_EQ(restarts.count(), c.restartSignals);
        EXPECT_EQ(autoSync->starts.load(), c.autoStarts);
        if (c.opens) {
            EXPECT_EQ(services->calls().back(), kOpenDialog);
        }
    }
}

TEST_F(VornSyncEntryTest, WithoutPreferencesTheRequestFails) {
    object().setWithPrefs(false);
    EXPECT_EQ(object().MAPI_openSyncDialog(false, false), E_FAIL);
    EXPECT_EQ(services->openCount(), 0);
}

TEST_F(VornSyncEntryTest, WithoutClientServicesNothingOpensAndNothingBreaks) {
    object().setServices(nullptr);
    SignalRecord<> starts(object().companion(), &VornQObject_tollan::syncDialogStart);
    EXPECT_EQ(object().MAPI_openSyncDialog(false, false), S_OK);
    object().setOnline(true);
    object().prefs().setValue(514, 1);
    EXPECT_EQ(object().MAPI_openSyncDialog(true, false), S_OK);
    EXPECT_EQ(starts.count(), 1);
}

// From another thread the request reaches the user-interface thread with its argument.
TEST_F(VornSyncEntryTest, RequestFromAnotherThreadIsCarriedOutOnTheUserInterfaceThread) {
    object().setOnline(true);
    HRESULT result = E_FAIL;
    std::thread other([&] { result = object().MAPI_openSyncDialog(true, false); });
    other.join();
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(autoSync->starts.load(), 0);
    ASSERT_TRUE(waitUntil([&] { return autoSync->starts.load() == 1; }));
    EXPECT_EQ(services->openCount(), 0);

    std::thread again([&] { result = object().MAPI_openSyncDialog(false, false); });
    again.join();
    ASSERT_TRUE(waitUntil([&] { return services->openCount() == 1; }));
    EXPECT_EQ(services->calls().back(), kOpenDialog) << "opened on the user-interface thread";
    // The shell's window list is asked on its own thread only.
    for (const std::string& call : services->calls()) EXPECT_EQ(call.find("off-ui"), std::string::npos) << call;
}

// A request from another thread with the dialog prevented is refused there and posts nothing.
TEST_F(VornSyncEntryTest, PreventedRequestFromAnotherThreadAsksTheShellNothing) {
    object().setOnline(true);
    object().VornIMemAPI_tollan::MAPI_preventOpenSyncDialog(true);
    HRESULT result = E_FAIL;
    std::thread other([&] { result = object().MAPI_openSyncDialog(true, false); });
    other.join();
    object().VornIMemAPI_tollan::MAPI_preventOpenSyncDialog(false);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(services->calls().empty());
}

// After a new or opened document the dialog comes only where a
// synchronisation can start; without the instrument's ports the user is told
// why, and no page holds the next commands back. Requests of other reasons
// still open it (the user may choose the ports there).
TEST_F(VornSyncEntryTest, ADocumentIsOfferedToTheInstrumentOnlyThroughItsPorts) {
    using Reason = Vorn_SyncEntry::OpenReason;
    SignalRecord<Transfer::Ending> ended(object().companion(), &VornQObject_tollan::transferEnded);
    object().setPortConnected(false);
    struct Row {
        Reason reason;
        const char* chosenPort; // the editor's input port as the preferences name it
        Transfer::Reason said;
    };
    const Row rows[] = {
        {Reason::DocumentLoaded, "", Transfer::Reason::NoPortChosen},
        {Reason::NewDocument, "", Transfer::Reason::NoPortChosen},
        {Reason::DocumentLoaded, "{5b3c0001-0001-0002-0304-05060708090a}", Transfer::Reason::PortMissing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.reason));
        object().prefs().setValue(522, QString::fromLatin1(row.chosenPort));
        const int endedBefore = ended.count();
        EXPECT_EQ(object().openSyncDialogFor(int(row.reason), false), 1);
        EXPECT_EQ(services->openCount(), 0);
        ASSERT_EQ(ended.count(), endedBefore + 1);
        const Transfer::Ending said = std::get<0>(ended.at(endedBefore));
        EXPECT_EQ(said.kind, Transfer::Kind::Connection);
        EXPECT_EQ(said.outcome, Transfer::Outcome::Offline);
        EXPECT_EQ(said.reason, row.said);
    }
    object().prefs().setValue(522, QString());
    const int endedBefore = ended.count();
    EXPECT_EQ(object().openSyncDialogFor(int(Reason::OnlineChosen), false), S_OK);
    EXPECT_EQ(services->openCount(), 1);
    services->window.reset();
    object().setPortConnected(true);
    EXPECT_EQ(object().openSyncDialogFor(int(Reason::DocumentLoaded), false), S_OK);
    EXPECT_EQ(services->openCount(), 2);
    EXPECT_EQ(ended.count(), endedBefore);
}

// The instrument found while the dialog is held back (the editor's first
// seconds) is offered once the hold ends, if it is still connected and not
// in step; a caller that opens the dialog itself as the hold ends takes the
// offer's place.
TEST_F(VornSyncEntryTest, TheInstrumentFoundWhileTheDialogIsHeldBackIsOfferedWhenTheHoldEnds) {
    using Reason = Vorn_SyncEntry::OpenReason;
    struct Row {
        const char* name;
        int onlineAtTheEnd;
        bool callerOpens;
        int opens;
    };
    const Row rows[] = {
        {"still connected", 1, false, 1},
        {"in step meanwhile", 2, false, 0},
        {"lost meanwhile", 0, false, 0},
        {"the caller opens it", 1, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        services->window.reset();
        const int opensBefore = services->openCount();
        object().write(216, 3, 0, 1);
        object().MAPI_preventOpenSyncDialog(true);
        // Found on the receive thread, as the heart-beat's answer comes.
        HRESULT result = E_FAIL;
        std::thread receive([&] { result = object().openSyncDialogFor(int(Reason::InstrumentFound), false); });
        receive.join();
        EXPECT_EQ(result, 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(services->openCount(), opensBefore);
        object().write(216, 3, 0, row.onlineAtTheEnd);
        object().MAPI_preventOpenSyncDialog(false);
        if (row.callerOpens) object().openSyncDialogFor(int(Reason::OnlineChosen), false);
        QCoreApplication::processEvents();
        EXPECT_EQ(services->openCount(), opensBefore + row.opens);
        if (row.opens > 0 && !row.callerOpens) {
            EXPECT_EQ(object().syncDialogReason(), int(Reason::InstrumentFound));
        }
        EXPECT_FALSE(object().hasHeldFoundOffer());
    }
}

TEST_F(VornSyncEntryTest, RecallFeatureSetWithNullOutputsAnswersZero) {
    EXPECT_EQ(object().MAPI_recallFeatureSet(nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
}

TEST_F(VornSyncEntryTest, RecallFeatureSetFillsEveryGivenOutput) {
    UINT32 count = 1, selection = 9, reserved = 9;
    bool offline = true;
    unsigned short* description = nullptr;
    EXPECT_EQ(object().MAPI_recallFeatureSet(&count, &description, &selection, &offline, &reserved), S_OK);
    EXPECT_EQ(count, 0xFFFFFFFFu);
    EXPECT_EQ(selection, 0u);
    EXPECT_EQ(reserved, 0u);
    EXPECT_FALSE(offline);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(description)),
              QStringLiteral("According to Editor Setting"));
    std::free(description);
    // Only the outputs given are written.
    UINT32 onlySelection = 7;
    EXPECT_EQ(object().MAPI_recallFeatureSet(nullptr, nullptr, &onlySelection, nullptr, nullptr), S_OK);
    EXPECT_EQ(onlySelection, 0u);
}

} // namespace
