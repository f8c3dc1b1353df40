// A store on line whose request never reached the instrument: nothing was
// asked, so the store cannot start, and the reason is why it did not go out
// (no preferences or port chosen, a chosen port missing, sending stopped, a
// port that refused the message, no receive side to hear the answer), never
// that the instrument does not answer. Against a scripted port.
#include "CompanionTestSupport.h"
#include "EditorCoreTestSupport.h"

#include "console/TransferEnding.h"
#include "console/VornQObject.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <functional>
#include <string>

// Named, as the test files are compiled together.
namespace store_not_asked_test {

using companion_test::SignalRecord;
using Transfer::Outcome;
using Transfer::Reason;

constexpr short kEditFlagBlock = 215;
constexpr short kEditFlagSystem = 2;
constexpr int kPrefEditorInput = 522;
constexpr int kPrefEditorOutput = 523;

class StoreNotAsked : public companion_test::CompanionSuite {
protected:
    void SetUp() override {
        CompanionSuite::SetUp();
        object().MAPI_associate(nullptr, nullptr, 1, nullptr);
        object().prefs().values.clear();
        object().prefs().values[0] = 0;
        object().MAPI_setStopSendMidi(false);
        object().writeResult = E_FAIL;
        object().resetRecords();
        object().write(216, 3, 0, 2);
        object().write(kEditFlagBlock, kEditFlagSystem, 0, 1);
    }
    void TearDown() override {
        object().restoreCompanion();
        object().MAPI_setStopSendMidi(false);
        object().MAPI_associate(nullptr, nullptr, 1, nullptr);
        object().writeResult = S_OK;
        object().write(216, 3, 0, 0);
        CompanionSuite::TearDown();
    }
};

TEST_F(StoreNotAsked, EachReasonSaysWhyTheRequestDidNotGoOut) {
    editor_test::RecordingPort port;
    const QString chosen = QUuid::createUuid().toString();
    struct Row {
        const char* name;
        std::function<void()> arrange;
        Reason reason;
        bool tried; // the request was handed to the port, which did not take it
        const char* text;
    };
    const Row rows[] = {
        {"no preferences", [] { object().setWithPrefs(false); }, Reason::NoPortChosen, false,
         "Store Global cannot start: no MIDI port chosen. Choose the instrument's ports in Setup."},
        {"no port chosen", [] {}, Reason::NoPortChosen, true,
         "Store Global cannot start: no MIDI port chosen. Choose the instrument's ports in Setup."},
        {"a chosen port missing",
         [&] {
             object().prefs().values[kPrefEditorInput] = chosen;
             object().prefs().values[kPrefEditorOutput] = chosen;
         },
         Reason::PortMissing, true,
         "Store Global cannot start: a chosen port is missing. Choose the instrument's ports in Setup."},
        {"sending stopped", [] { object().MAPI_setStopSendMidi(true); }, Reason::Busy, true,
         "Store Global cannot start: busy with another transfer. Wait for it to end."},
        {"the open port refuses the message",
         [&] {
             const QUuid ends[2] = {QUuid::createUuid(), QUuid::createUuid()};
             port.setPorts(ends, 1);
             object().MAPI_associate(&port, &object().prefs(), 1, nullptr);
         },
         Reason::SendFailed, true,
         "Store Global cannot start: the chosen port did not take the message. Check the instrument's ports in "
         "Setup, then try again."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        row.arrange();
        SignalRecord<Transfer::Ending> said(object().companion(), &VornQObject_tollan::transferEnded);
        EXPECT_TRUE(FAILED(object().MAPI_storeSystem()));
        const Transfer::Ending& ending = object().lastStoreEnding();
        EXPECT_EQ(ending.kind, Transfer::Kind::StoreGlobal);
        EXPECT_EQ(ending.outcome, Outcome::NotStarted);
        EXPECT_EQ(ending.reason, row.reason);
        EXPECT_EQ(Transfer::text(ending).toStdString(), row.text);
        EXPECT_EQ(object().writtenCount(), row.tried ? 1u : 0u);
        // Nothing was waited for: the status bar hears only the end.
        ASSERT_EQ(said.count(), 1);
        EXPECT_EQ(std::get<0>(said.at(0)), ending);
        EXPECT_EQ(object().read(kEditFlagBlock, kEditFlagSystem, 0), 1) << "the edits stay marked";
        TearDown();
    }
}

// Without the receive side's companion nobody hears an answer, and nobody
// tells the status bar: the store is not asked, and says why where it is read.
TEST_F(StoreNotAsked, WithoutItsCompanionTheEditorDoesNotAsk) {
    object().writeResult = S_OK;
    object().installCompanion(nullptr);
    EXPECT_TRUE(FAILED(object().MAPI_storeSystem()));
    object().restoreCompanion();
    EXPECT_EQ(object().writtenCount(), 0u);
    EXPECT_EQ(object().lastStoreEnding(),
              Transfer::Ending(Transfer::Kind::StoreGlobal, Outcome::NotStarted, Reason::CannotListen));
    EXPECT_EQ(Transfer::text(object().lastStoreEnding()).toStdString(),
              "Store Global cannot start: the editor cannot hear the instrument's answers. Restart the editor, then "
              "try again.");
}

} // namespace store_not_asked_test
