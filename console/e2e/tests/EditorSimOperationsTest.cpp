// Operations of the editor core that the instrument answers or carries out:
// a voice picked for a part (a change request the instrument confirms by
// reporting the change it made) and the store commands, against the simulated
// instrument over JACK.
#include "EditorSimFixture.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using companion_test::SignalRecord;
using companion_test::waitUntil;
using e2e_test::Bytes;
using e2e_test::hexOf;
using e2e_test::parseLogLine;

// The voice selection of a multi part: bank select MSB, LSB, program.
constexpr short kMultiPartVoiceBlock = 45;
constexpr short kMultiPartProgram = 3;
constexpr short kEditFlagBlock = 215;
constexpr short kEditFlagSystem = 2;
constexpr short kEditFlagMulti = 3;

class EditorSimOperationsTest : public e2e_test::EditorSimFixture {
protected:
    // Bulk dumps the instrument received from a line on.
    std::size_t dumpsReceived(std::size_t from) const {
        std::size_t count = 0;
        std::vector<std::string> const lines = m_sim->lines();
        for (std::size_t i = from; i < lines.size(); ++i) {
            auto message = parseLogLine(lines[i]);
            if (message && message->direction == "in" && message->bytes.size() > 2 &&
                message->bytes[1] == 0x43 && (message->bytes[2] & 0xF0) == 0x00)
                ++count;
        }
        return count;
    }
    // Parameter requests for a part's voice the instrument received from a line on.
    std::size_t voiceRequestsReceived(int part, std::size_t from) const {
        std::size_t count = 0;
        std::vector<std::string> const lines = m_sim->lines();
        for (std::size_t i = from; i < lines.size(); ++i) {
            auto message = parseLogLine(lines[i]);
            if (message && message->direction == "in" && message->bytes.size() > 6 &&
                message->bytes[1] == 0x43 && (message->bytes[2] & 0xF0) == 0x30 && message->bytes[5] == 0x37 &&
                message->bytes[6] == part)
                ++count;
        }
        return count;
    }
    bool noted(const std::string& note, std::size_t from) {
        return m_sim
            ->waitForLine([&](const std::string& line) { return line == "# " + note; },
                          test_deadline::kMustCome, from)
            .has_value();
    }
    // A command line to the instrument, taken once it says ok.
    bool command(const std::string& line) {
        std::size_t const from = m_sim->lineCount();
        return m_sim->command(line) &&
               m_sim
                   ->waitForLine([](const std::string& said) { return said.rfind("# ok", 0) == 0; },
                                 test_deadline::kMustCome, from)
                   .has_value();
    }
    bool refusedSince(std::size_t from) const {
        std::vector<std::string> const lines = m_sim->lines();
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind("# refused", 0) == 0) return true;
        return false;
    }
};

// The instrument reports the part's new voice, the core takes the change as
// executed: the pick ends with the report, not with the wait's limit (after
// which the core would ask the instrument what the part holds), the next pick
// is taken at once, and nothing is sent again afterwards.
TEST_F(EditorSimOperationsTest, AVoicePickedOnLineIsConfirmedAtOnceAndNothingIsResent) {
    constexpr int kPart = 3;
    setOnline(2);
    std::size_t const from = m_sim->lineCount();
    int const first =
        m_object->MAPI_getIndParam(kMultiPartVoiceBlock, kMultiPartProgram, kPart, false, nullptr);
    for (int program : {first == 5 ? 6 : 5, first == 7 ? 8 : 7}) {
        SCOPED_TRACE("program " + std::to_string(program));
        ASSERT_GE(m_object->MAPI_voiceChange(kPart, 63, 0, unsigned(program), true, false), 0);
        EXPECT_FALSE(m_object->isVoiceChangePending(kPart));
        Bytes const asked = {0xF0, 0x43, 0x40, 0x7F, 0x03, 0x37, UINT8(kPart), 0x03, UINT8(program), 0xF7};
        Bytes answered = asked;
        answered[2] = 0x10;
        EXPECT_TRUE(peerLogged("in", asked, from)) << hexOf(asked);
        EXPECT_TRUE(peerLogged("out", answered, from)) << hexOf(answered);
        EXPECT_EQ(m_object->MAPI_getIndParam(kMultiPartVoiceBlock, kMultiPartProgram, kPart, false, nullptr),
                  program);
    }
    drainReceiveSide();
    EXPECT_EQ(dumpsReceived(from), 0u);
    EXPECT_EQ(voiceRequestsReceived(kPart, from), 0u);
}

// An edit of a part's voice reaches that part's voice at the instrument (the
// editor names the part first), so the next fetch brings it back.
TEST_F(EditorSimOperationsTest, AnElementEditOfAPartComesBackWithTheNextFetch) {
    constexpr short kElementBlock = 63; // the first element of a part's voice
    constexpr short kRandomPanDepth = 8;
    constexpr short kPart = 3;
    SignalRecord<bool> ends(m_object->companion(), &VornQObject_tollan::bulkEnd);
    setOnline(2);
    ASSERT_TRUE(requestEditBuffer(0, ends));
    int const edited = otherValue(kElementBlock, kRandomPanDepth, kPart);
    std::size_t const from = m_sim->lineCount();
    write(kElementBlock, kRandomPanDepth, kPart, edited);
    EXPECT_TRUE(peerLogged("in", {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x0D, 0x00, 0x00, UINT8(kPart), 0xF7}, from));
    ASSERT_TRUE(m_sim->waitForLine(
        [&](const std::string& line) {
            auto message = parseLogLine(line);
            return message && message->direction == "in" && message->bytes.size() == 10 &&
                   message->bytes[5] == 0x41 && message->bytes[6] == 0x00 && message->bytes[8] == edited;
        },
        test_deadline::kMustCome, from));
    // Changed again where the instrument does not hear it; the fetch undoes that.
    setOnline(0);
    write(kElementBlock, kRandomPanDepth, kPart, otherValue(kElementBlock, kRandomPanDepth, kPart));
    ASSERT_NE(m_object->MAPI_getIndParam(kElementBlock, kRandomPanDepth, kPart, false, nullptr), edited);
    setOnline(2);
    ASSERT_TRUE(requestEditBuffer(0, ends));
    EXPECT_TRUE(std::get<0>(ends.at(ends.count() - 1)));
    EXPECT_EQ(m_object->MAPI_getIndParam(kElementBlock, kRandomPanDepth, kPart, false, nullptr), edited);
}

// Store Global and Store Mixing are asked of the instrument, whose answer (the
// store sent back) says it was done; only then are the edits no longer marked.
// Unanswered, or refused before they go (a multi in the instrument's voice
// mode), they say so and the marks stay.
TEST_F(EditorSimOperationsTest, StoreGlobalAndMixingAreDoneOnlyWhenTheInstrumentConfirms) {
    struct Row {
        const char* name;
        bool multi;             // Store Mixing, else Store Global
        int hardwareMode;       // the instrument's mode as the editor knows it
        bool silent;
        Transfer::Outcome outcome;
        const char* note;       // what the instrument notes, or null for nothing
    };
    const Row rows[] = {
        {"global, answered", false, 5, false, Transfer::Outcome::Done, "stored the system"},
        {"mixing, answered", true, 5, false, Transfer::Outcome::Done, "stored the current multi"},
        {"mixing in the instrument's voice mode", true, 0, false, Transfer::Outcome::Refused, nullptr},
        {"global, silent", false, 5, true, Transfer::Outcome::Failed, nullptr},
    };
    // The heart-beat would take the editor off line while the instrument is silent.
    m_object->companion()->stopHeartBeatTimer();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setOnline(2);
        write(kEditorState, e2e_test::kModeOnHardwareSide, 0, row.hardwareMode);
        ASSERT_TRUE(command(std::string("fault silence ") + (row.silent ? "on" : "off")));
        short const flag = row.multi ? kEditFlagMulti : kEditFlagSystem;
        write(kEditFlagBlock, flag, 0, 1);
        std::size_t const from = m_sim->lineCount();
        std::size_t const writtenBefore = m_proxy->written().size();
        HRESULT const stored = row.multi ? m_object->MAPI_storeCurrentMulti() : m_object->MAPI_storeSystem();
        const Transfer::Ending& ending = m_object->lastStoreEnding();
        EXPECT_EQ(ending.kind, row.multi ? Transfer::Kind::StoreMixing : Transfer::Kind::StoreGlobal);
        EXPECT_EQ(ending.outcome, row.outcome);
        bool const done = row.outcome == Transfer::Outcome::Done;
        EXPECT_EQ(SUCCEEDED(stored), done);
        EXPECT_EQ(m_object->MAPI_getIndParam(kEditFlagBlock, flag, 0, false, nullptr), done ? 0 : 1);
        // Asked as a change request with one data byte, which the answer carries back.
        const UINT8 low = row.multi ? 0x08 : 0x07;
        const Bytes request{0xF0, 0x43, 0x40, 0x7F, 0x03, 0x70, 0x00, low, 0x00, 0xF7};
        if (row.outcome == Transfer::Outcome::Refused) {
            const std::vector<Bytes> written = m_proxy->written();
            EXPECT_EQ(std::find(written.begin() + std::ptrdiff_t(writtenBefore), written.end(), request), written.end())
                << "a store the instrument refuses was sent";
        } else
            EXPECT_TRUE(peerLogged("in", request, from));
        if (row.note) {
            EXPECT_TRUE(noted(row.note, from));
        }
    }
    EXPECT_EQ(Transfer::text(m_object->lastStoreEnding()),
              QStringLiteral("Store Global failed: the instrument does not answer. Check its power, ports and device "
                             "number in Setup."));
}

// A menu command runs under the object's lock (the shell takes it): the
// store's answer, which the receive side takes under the same lock, still
// confirms it, and the lock is the command's again afterwards.
TEST_F(EditorSimOperationsTest, AStoreAskedUnderTheShellsLockIsConfirmed) {
    m_object->companion()->stopHeartBeatTimer();
    setOnline(2);
    write(kEditorState, e2e_test::kModeOnHardwareSide, 0, 5);
    ASSERT_TRUE(command("fault silence off"));
    write(kEditFlagBlock, kEditFlagSystem, 0, 1);
    std::size_t const from = m_sim->lineCount();
    ASSERT_EQ(m_object->MAPI_lock(true), S_OK);
    HRESULT const stored = m_object->MAPI_storeSystem();
    // Still held here: another thread cannot take it.
    bool takenElsewhere = true;
    std::thread([&] {
        takenElsewhere = m_object->MAPI_tryLock() == S_OK;
        if (takenElsewhere) m_object->MAPI_lock(false);
    }).join();
    EXPECT_FALSE(takenElsewhere);
    ASSERT_EQ(m_object->MAPI_lock(false), S_OK);
    EXPECT_EQ(stored, S_OK);
    EXPECT_EQ(m_object->lastStoreEnding().outcome, Transfer::Outcome::Done);
    EXPECT_EQ(m_object->MAPI_getIndParam(kEditFlagBlock, kEditFlagSystem, 0, false, nullptr), 0);
    EXPECT_TRUE(noted("stored the system", from));
}

// A voice stored on line goes into the user bank only once the instrument
// stored it: unanswered, the slot keeps its voice, the store says it failed and
// the part's edit flag stays; answered, the slot has the part's voice.
TEST_F(EditorSimOperationsTest, AVoiceIsStoredInTheLibraryOnlyWhenTheInstrumentConfirms) {
    constexpr int kPart = 2;
    constexpr auto kUser1 = VoiceBank::Bank(8);
    constexpr int kSlot = 5;
    m_object->companion()->stopHeartBeatTimer();
    setOnline(2);
    write(kEditorState, kMode, 0, 5);
    QString before;
    ASSERT_EQ(m_object->MAPI_getVoiceName(unsigned(kUser1), unsigned(kSlot), &before), S_OK);
    QString voice;
    ASSERT_EQ(m_object->MAPI_getVoiceName(unsigned(kPart), &voice), S_OK);
    // A slot's name comes with its categories ("256:256:GM Voice 001").
    ASSERT_NE(before.section(QLatin1Char(':'), -1), voice) << "the slot holds the part's voice already";

    ASSERT_TRUE(command("fault silence on"));
    std::size_t from = m_sim->lineCount();
    EXPECT_TRUE(FAILED(m_object->MAPI_storeMixVoice(kPart, kUser1, kSlot)));
    EXPECT_TRUE(peerLogged("in", {0xF0, 0x43, 0x40, 0x7F, 0x03, 0x70, 0x00, 0x00, UINT8(kPart), 0x08, UINT8(kSlot), 0xF7},
                           from));
    QString after;
    ASSERT_EQ(m_object->MAPI_getVoiceName(unsigned(kUser1), unsigned(kSlot), &after), S_OK);
    EXPECT_EQ(after, before) << "the library shows a store the instrument never made";
    EXPECT_EQ(Transfer::text(m_object->lastStoreEnding()),
              QStringLiteral("Store to USER1:006 failed: the instrument does not answer. Check its power, ports and "
                             "device number in Setup."));

    ASSERT_TRUE(command("fault silence off"));
    from = m_sim->lineCount();
    EXPECT_EQ(m_object->MAPI_storeMixVoice(kPart, kUser1, kSlot), S_OK);
    EXPECT_TRUE(noted("stored the voice of part 2 to bank 8 program 5", from));
    ASSERT_EQ(m_object->MAPI_getVoiceName(unsigned(kUser1), unsigned(kSlot), &after), S_OK);
    EXPECT_EQ(after.section(QLatin1Char(':'), -1), voice);
    EXPECT_EQ(Transfer::text(m_object->lastStoreEnding()), QStringLiteral("Stored to USER1:006"));
}

// ---- what a store says when the instrument answers otherwise ----------------------------

// What the companion told the status bar, in order.
using Endings = SignalRecord<Transfer::Ending>;

std::vector<Transfer::Ending> endingsOf(const Endings& endings) {
    std::vector<Transfer::Ending> all;
    for (int i = 0; i < endings.count(); ++i)
        all.push_back(std::get<0>(endings.at(i)));
    return all;
}

// The instrument's answer to a voice store (or its own voice-change report):
// part, bank LSB, program, as a line for its "send" command.
std::string voiceReport(int part, int lsb, int program) {
    char line[64];
    std::snprintf(line, sizeof line, "send F0 43 10 7F 03 70 00 00 %02X %02X %02X F7", part, lsb, program);
    return line;
}

constexpr auto kUser1 = VoiceBank::Bank(8);
constexpr int kUser1Lsb = 8;
constexpr int kStorePart = 2;

class EditorSimStoreTest : public EditorSimOperationsTest {
protected:
    void SetUp() override {
        EditorSimOperationsTest::SetUp();
        if (HasFatalFailure()) return;
        // The heart-beat would take the editor off line while the instrument
        // answers otherwise than it should.
        m_object->companion()->stopHeartBeatTimer();
        setOnline(2);
        write(kEditorState, e2e_test::kMode, 0, 5);
        write(kEditorState, e2e_test::kModeOnHardwareSide, 0, 5);
    }
    // Runs `work` on each pass of the event loop while a store waits, until it says it is done.
    void duringTheWait(std::function<bool()> work) {
        m_during = std::make_unique<QTimer>();
        QObject::connect(m_during.get(), &QTimer::timeout, [this, work] {
            if (work()) m_during->stop();
        });
        m_during->start(2);
    }
    // Ends the wait under way at its next slice.
    void endTheWait() { m_object->waitClockAhead += qint64(VornIMemAPI_tollan::kStoreConfirmWaitMs) * 100; }
    HRESULT store(Transfer::Kind kind, int slot = 5) {
        switch (kind) {
        case Transfer::Kind::StoreGlobal:
            return m_object->MAPI_storeSystem();
        case Transfer::Kind::StoreMixing:
            return m_object->MAPI_storeCurrentMulti();
        default:
            return m_object->MAPI_storeMixVoice(kStorePart, kUser1, slot);
        }
    }
    QString slotName(int slot) {
        QString name;
        EXPECT_EQ(m_object->MAPI_getVoiceName(unsigned(kUser1), unsigned(slot), &name), S_OK);
        return name;
    }

    std::unique_ptr<QTimer> m_during;
};

// An instrument set to another device number answers each store as that
// number: the store failed, the user reads which number to choose, and the
// edits stay marked (no answer of another number confirms a store).
TEST_F(EditorSimStoreTest, AStoreAnsweredAsAnotherDeviceNumberFailsAndNamesTheNumber) {
    struct Row {
        Transfer::Kind kind;
        short flag; // the edit flag a confirmed store clears, or 0
        const char* text;
    };
    const Row rows[] = {
        {Transfer::Kind::StoreMixing, kEditFlagMulti,
         "Store Mixing failed: the instrument is device number 2, the editor uses 1. Choose 2 in Setup."},
        {Transfer::Kind::StoreGlobal, kEditFlagSystem,
         "Store Global failed: the instrument is device number 2, the editor uses 1. Choose 2 in Setup."},
        {Transfer::Kind::StoreVoice, 0,
         "Store to USER1:006 failed: the instrument is device number 2, the editor uses 1. Choose 2 in Setup."},
    };
    ASSERT_TRUE(command("fault device on"));
    QString const slotBefore = slotName(5);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        if (row.flag) write(kEditFlagBlock, row.flag, 0, 1);
        Endings endings(m_object->companion(), &VornQObject_tollan::transferEnded);
        EXPECT_EQ(store(row.kind), E_FAIL);
        EXPECT_EQ(Transfer::text(m_object->lastStoreEnding()).toStdString(), row.text);
        EXPECT_EQ(m_object->lastStoreEnding().otherDevice, 1);
        if (row.flag) {
            EXPECT_EQ(m_object->MAPI_getIndParam(kEditFlagBlock, row.flag, 0, false, nullptr), 1);
        }
        // The status bar said what the editor waited for, then how it ended.
        std::vector<Transfer::Ending> const said = endingsOf(endings);
        ASSERT_EQ(said.size(), 2u);
        EXPECT_EQ(said[0].outcome, Transfer::Outcome::UnderWay);
        EXPECT_EQ(said[1], m_object->lastStoreEnding());
    }
    EXPECT_EQ(slotName(5).toStdString(), slotBefore.toStdString())
        << "the library shows a store the editor did not hear confirmed";
}

// Answers that arrive cut short are no answer, and the store says why.
TEST_F(EditorSimStoreTest, AStoreWhoseAnswerArrivesCutShortSaysSo) {
    ASSERT_TRUE(command("fault cut on"));
    write(kEditFlagBlock, kEditFlagSystem, 0, 1);
    std::size_t const from = m_sim->lineCount();
    int const cutBefore = m_object->midiReceive()->cutMessagesHeard();
    // Once the cut answer is in, waiting longer brings nothing.
    duringTheWait([&] {
        if (m_object->midiReceive()->cutMessagesHeard() == cutBefore) return false;
        endTheWait();
        return true;
    });
    EXPECT_EQ(m_object->MAPI_storeSystem(), E_FAIL);
    EXPECT_TRUE(noted("stored the system", from));
    EXPECT_EQ(Transfer::text(m_object->lastStoreEnding()).toStdString(),
              "Store Global failed: the instrument's messages arrive cut short. Check the MIDI cable and interface.");
    EXPECT_EQ(m_object->MAPI_getIndParam(kEditFlagBlock, kEditFlagSystem, 0, false, nullptr), 1);
}

// The instrument stores, but answers after the editor stopped waiting: the
// user was told it failed, and hears what the instrument did once the answer
// comes. The edits stay marked: they may have changed since.
TEST_F(EditorSimStoreTest, ALateAnswerSaysTheStoreWasMadeAfterAll) {
    ASSERT_TRUE(command("fault delay 3500"));
    write(kEditFlagBlock, kEditFlagSystem, 0, 1);
    Endings endings(m_object->companion(), &VornQObject_tollan::transferEnded);
    // The editor gives up long before the instrument answers.
    duringTheWait([&] {
        endTheWait();
        return true;
    });
    EXPECT_EQ(m_object->MAPI_storeSystem(), E_FAIL);
    EXPECT_EQ(Transfer::text(m_object->lastStoreEnding()).toStdString(),
              "Store Global failed: the instrument does not answer. Check its power, ports and device number in "
              "Setup.");
    ASSERT_TRUE(waitUntil([&] { return m_object->lastStoreEnding().reason == Transfer::Reason::AnsweredLate; }));
    EXPECT_EQ(Transfer::text(m_object->lastStoreEnding()).toStdString(),
              "Store Global done after all: the instrument answered after the editor stopped waiting. The edits stay "
              "marked: store again to clear the marks.");
    EXPECT_EQ(m_object->MAPI_getIndParam(kEditFlagBlock, kEditFlagSystem, 0, false, nullptr), 1);
    std::vector<Transfer::Kind> kinds;
    std::vector<Transfer::Outcome> outcomes;
    for (const Transfer::Ending& said : endingsOf(endings)) {
        kinds.push_back(said.kind);
        outcomes.push_back(said.outcome);
    }
    EXPECT_EQ(kinds, std::vector<Transfer::Kind>(3, Transfer::Kind::StoreGlobal));
    EXPECT_EQ(outcomes, (std::vector<Transfer::Outcome>{Transfer::Outcome::UnderWay, Transfer::Outcome::Failed,
                                                         Transfer::Outcome::Done}));
}

// A store given up (USER1:006) and retried to another slot (USER1:007): the
// first store's late answer, arriving while the retry waits, says the first
// was made after all and does not confirm the retry; only the retry's own
// answer does.
TEST_F(EditorSimStoreTest, AFirstStoresLateAnswerDoesNotConfirmTheRetry) {
    ASSERT_TRUE(command("fault silence on"));
    duringTheWait([&] {
        endTheWait();
        return true;
    });
    EXPECT_EQ(store(Transfer::Kind::StoreVoice, 5), E_FAIL);
    ASSERT_EQ(m_object->lastStoreEnding().target, QStringLiteral("USER1:006"));

    Endings endings(m_object->companion(), &VornQObject_tollan::transferEnded);
    bool lateSent = false;
    bool ownSent = false;
    // In the retry's wait: the first store's answer comes; once the editor said
    // what became of it, the instrument answers the retry.
    duringTheWait([&] {
        if (!lateSent) {
            lateSent = m_sim->command(voiceReport(kStorePart, kUser1Lsb, 5));
            return false;
        }
        if (m_object->lastStoreEnding().reason != Transfer::Reason::AnsweredLate) return false;
        m_sim->command("fault silence off");
        ownSent = m_sim->command(voiceReport(kStorePart, kUser1Lsb, 6));
        return true;
    });
    EXPECT_EQ(store(Transfer::Kind::StoreVoice, 6), S_OK);
    EXPECT_TRUE(ownSent) << "the retry was confirmed before its own answer came";
    std::vector<std::string> said;
    for (const Transfer::Ending& ending : endingsOf(endings))
        said.push_back(Transfer::text(ending).toStdString());
    EXPECT_EQ(said, (std::vector<std::string>{"Storing to USER1:007 ...",
                                              "Stored to USER1:006 after all: the instrument answered after the editor "
                                              "stopped waiting. The edits stay marked: store again to clear the marks.",
                                              "Stored to USER1:007"}));
    EXPECT_EQ(m_object->MAPI_getIndParam(kMultiPartVoiceBlock, kMultiPartProgram, kStorePart, false, nullptr), 6);
}

// A store given up and asked again alike: the instrument answers both, the
// first answer to come confirms the retry, which clears the marks, and the
// second finds nothing to answer and says nothing (no "after all ... the edits
// stay marked" once they were cleared). The first store's answer comes while
// the retry waits, beside the retry's own.
TEST_F(EditorSimStoreTest, TheSameStoreAskedAgainIsAnsweredOnce) {
    struct Row {
        Transfer::Kind kind;
        std::string answer;
        short flag; // the edit flag the confirmed store clears, or 0
        const char* done;
    };
    const Row rows[] = {
        {Transfer::Kind::StoreVoice, voiceReport(kStorePart, kUser1Lsb, 5), 0, "Stored to USER1:006"},
        {Transfer::Kind::StoreGlobal, "send F0 43 10 7F 03 70 00 07 00 F7", kEditFlagSystem, "Store Global done"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.done);
        ASSERT_TRUE(command("fault silence on"));
        if (row.flag) write(kEditFlagBlock, row.flag, 0, 1);
        duringTheWait([&] {
            endTheWait();
            return true;
        });
        ASSERT_EQ(store(row.kind), E_FAIL);
        ASSERT_EQ(m_object->lastStoreEnding().outcome, Transfer::Outcome::Failed);

        Endings endings(m_object->companion(), &VornQObject_tollan::transferEnded);
        int heard = 0;
        QObject context;
        QObject::connect(
            m_object->midiReceive(), &CMidiReceive::parameterChangeReceive, &context,
            [&](VornEditorMidi::Address address, int) { heard += address.high == 0x70 && address.mid == 0; },
            Qt::QueuedConnection);
        // In the retry's wait the first store's answer comes, and the retry's own.
        ASSERT_TRUE(command("fault silence off"));
        bool sent = false;
        duringTheWait([&] {
            sent = m_sim->command(row.answer);
            return true;
        });
        EXPECT_EQ(store(row.kind), S_OK);
        EXPECT_TRUE(sent);
        ASSERT_TRUE(waitUntil([&] { return heard >= 2; }));
        std::vector<std::string> said;
        for (const Transfer::Ending& ending : endingsOf(endings))
            said.push_back(Transfer::text(ending).toStdString());
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(std::vector<std::string>(said.begin() + 1, said.end()), std::vector<std::string>{row.done})
            << "said after the retry was confirmed: " << said.back();
        EXPECT_EQ(Transfer::text(m_object->lastStoreEnding()).toStdString(), row.done);
        if (row.flag) {
            EXPECT_EQ(m_object->MAPI_getIndParam(kEditFlagBlock, row.flag, 0, false, nullptr), 0);
        }
    }
}

// Whether a store is asked on line is decided once, at its start: a store asked
// on line stays one to its end. The heart-beat taking the editor off line while
// it waits (the instrument silent meanwhile) leaves what it says to the
// instrument's answer, and the answer, in time or late, puts the voice into the
// user bank here too, although the receive side no longer hands the model what
// the instrument sends.
TEST_F(EditorSimStoreTest, AStoreAskedOnLineStoresTheVoiceWhenItsAnswerComesOffLine) {
    struct Row {
        const char* name;
        bool late;
        std::vector<std::string> said;
    };
    const Row rows[] = {
        {"answered in time", false, {"Storing to USER1:006 ...", "Stored to USER1:006"}},
        {"answered late", true,
         {"Storing to USER1:006 ...",
          "Store to USER1:006 failed: the instrument does not answer. Check its power, ports and device number in "
          "Setup.",
          "Stored to USER1:006 after all: the instrument answered after the editor stopped waiting. The edits stay "
          "marked: store again to clear the marks."}},
    };
    QString voice;
    ASSERT_EQ(m_object->MAPI_getVoiceName(unsigned(kStorePart), &voice), S_OK);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The slot holds another voice than the part's (written off line: the
        // instrument is not sent it).
        setOnline(0);
        QByteArray other;
        ASSERT_EQ(m_object->MAPI_getBankVoiceParam(other, VoiceBank::Bank(0), 0), S_OK);
        ASSERT_EQ(m_object->MAPI_setBankVoiceParam("0:0:Not The Part", other, kUser1, 5), S_OK);
        ASSERT_NE(slotName(5).section(QLatin1Char(':'), -1), voice);
        setOnline(2);
        ASSERT_TRUE(command("fault silence on"));
        Endings endings(m_object->companion(), &VornQObject_tollan::transferEnded);
        bool offline = false;
        duringTheWait([&] {
            // A whole heart-beat period without a reply: off line.
            for (int tick = 0; tick < 2 && editorState(e2e_test::kOnline) != 0; ++tick)
                m_object->companion()->heartBeatTimeOut();
            offline = editorState(e2e_test::kOnline) == 0;
            if (row.late)
                endTheWait();
            else
                m_sim->command(voiceReport(kStorePart, kUser1Lsb, 5));
            return true;
        });
        HRESULT const stored = store(Transfer::Kind::StoreVoice, 5);
        EXPECT_TRUE(offline);
        if (row.late) {
            EXPECT_EQ(stored, E_FAIL);
            ASSERT_TRUE(m_sim->command(voiceReport(kStorePart, kUser1Lsb, 5)));
            EXPECT_TRUE(waitUntil([&] { return m_object->lastStoreEnding().reason == Transfer::Reason::AnsweredLate; }));
        } else {
            EXPECT_EQ(stored, S_OK);
        }
        EXPECT_NE(editorState(e2e_test::kOnline), 2) << "the answer took the editor on line";
        // What the store said (the heart-beat's own words are the connection's).
        std::vector<std::string> said;
        for (const Transfer::Ending& ending : endingsOf(endings))
            if (ending.kind == Transfer::Kind::StoreVoice) said.push_back(Transfer::text(ending).toStdString());
        EXPECT_EQ(said, row.said);
        EXPECT_EQ(slotName(5).section(QLatin1Char(':'), -1).toStdString(), voice.toStdString())
            << "said stored, the voice is not in the editor's user bank";
        ASSERT_TRUE(command("fault silence off"));
    }
}

// The instrument's own voice-change report (the same address as a voice
// store's answer) coming while a store waits does not confirm the store.
TEST_F(EditorSimStoreTest, AFrontPanelVoiceChangeDoesNotConfirmAStore) {
    ASSERT_TRUE(command("fault silence on"));
    QString const slotBefore = slotName(5);
    bool heard = false;
    QObject context;
    QObject::connect(
        m_object->midiReceive(), &CMidiReceive::parameterChangeReceive, &context,
        [&](VornEditorMidi::Address address, int) { heard = heard || address == VornEditorMidi::Address(0x70, 0, 0); },
        Qt::QueuedConnection);
    bool sent = false;
    // Part 1 picks a preset voice on the front panel; once the editor took the
    // report, waiting longer brings nothing.
    duringTheWait([&] {
        if (!sent) {
            sent = m_sim->command(voiceReport(0, 0, 3));
            return false;
        }
        if (!heard) return false;
        endTheWait();
        return true;
    });
    EXPECT_EQ(store(Transfer::Kind::StoreVoice, 5), E_FAIL);
    EXPECT_TRUE(heard);
    EXPECT_EQ(Transfer::text(m_object->lastStoreEnding()).toStdString(),
              "Store to USER1:006 failed: the instrument does not answer. Check its power, ports and device number in "
              "Setup.");
    EXPECT_EQ(slotName(5).toStdString(), slotBefore.toStdString());
}

} // namespace
