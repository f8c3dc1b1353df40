// Steps that send to the simulated instrument right after a step that fetched,
// while the instrument answers a little late (its delay fault) and holds back
// the answer to the last request of the current multi's fetch until the next
// dump arrives, or 1.5 s (its hold fault). Every step keeps the direction of
// its group: the fetch ends with its own last answer, the voices go out, each
// acknowledged before the next, none is asked for, the end is "done" only
// when every acknowledgement came, and the editor's own library stays as it
// was. The same for Data Sync and for a store of several voices.
#include "EditorSimFixture.h"

#include "console/SyncManager.h"
#include "console/SynchronousBulkSender.h"
#include "console/TransferEnding.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

using companion_test::SignalRecord;
using companion_test::waitUntil;
using e2e_test::Bytes;
using e2e_test::kOnline;
using e2e_test::parseLogLine;

constexpr int kLateSyncMs = 600000;
// The user banks that hold voices: bank number, address mid byte and size.
struct LateUserBank {
    int bank;
    UINT8 mid;
    int voices;
};
constexpr LateUserBank kLateUserBanks[] = {{8, 0x0A, 128}, {9, 0x0B, 128}, {10, 0x0C, 128}, {14, 0x28, 32}};
constexpr LateUserBank kLateDrumUserBank = kLateUserBanks[3];
// The current multi's fetch asks for the voices of its parts (0C 31 00 to 0F);
// the answer to the last of them is held back.
constexpr char kLateLastPartVoice[] = "fault hold 0C 31 0F 1500";

bool lateIsUserVoiceAddress(UINT8 hi, UINT8 mid) {
    return hi == 0x0C && std::any_of(std::begin(kLateUserBanks), std::end(kLateUserBanks),
                                     [mid](const LateUserBank& bank) { return bank.mid == mid; });
}
bool lateIsBulkDump(const Bytes& m) {
    return m.size() >= 12 && m[0] == 0xF0 && m[1] == 0x43 && (m[2] & 0xF0) == 0x00;
}
// F0 43 0n 7F 03 cc cc 0C mm nn data sum F7 of a user bank.
bool lateIsUserVoiceDump(const Bytes& m) {
    return lateIsBulkDump(m) && m.size() > 12 && lateIsUserVoiceAddress(m[7], m[8]);
}
// F0 43 2n 7F 03 hh mm ll F7: any bulk request.
bool lateIsBulkRequest(const Bytes& m) {
    return m.size() == 9 && m[0] == 0xF0 && m[1] == 0x43 && (m[2] & 0xF0) == 0x20;
}
bool lateIsUserVoiceRequest(const Bytes& m) {
    return lateIsBulkRequest(m) && lateIsUserVoiceAddress(m[5], m[6]);
}
bool lateIsAcknowledgement(const Bytes& m) {
    return m.size() == 5 && m[0] == 0xF0 && m[1] == 0x43 && (m[2] & 0xF0) == 0x60 && m[3] == 0x02 && m[4] == 0xF7;
}

struct LateRunRecord {
    LateRunRecord(CSyncManager* manager, VornQObject_tollan* companion)
        : next(manager, &CSyncManager::syncNext), errors(manager, &CSyncManager::syncError),
          aborts(manager, &CSyncManager::syncAbort), endings(companion, &VornQObject_tollan::transferEnded) {}
    bool ended() const { return errors.count() > 0 || aborts.count() > 0; }
    // The last ending the status bar was given that is no progress report.
    std::optional<Transfer::Ending> lastEnding() const {
        for (int i = endings.count() - 1; i >= 0; --i)
            if (std::get<0>(endings.at(i)).outcome != Transfer::Outcome::UnderWay) return std::get<0>(endings.at(i));
        return std::nullopt;
    }
    std::string summary() const {
        std::string text = "features";
        for (int i = 0; i < next.count(); ++i)
            text += " " + std::to_string(int(std::get<0>(next.at(i)))) + "/" +
                    std::to_string(int(std::get<1>(next.at(i))));
        if (errors.count()) text += ", error " + std::to_string(int(std::get<0>(errors.at(0))));
        if (aborts.count()) text += ", abort " + std::to_string(std::get<0>(aborts.at(0)));
        if (auto ending = lastEnding()) text += ", \"" + Transfer::text(*ending).toStdString() + "\"";
        return text;
    }
    SignalRecord<CSyncManager::SyncFeature, VornEditorMidi::SyncDirection> next;
    SignalRecord<Bulk::Error> errors;
    SignalRecord<int> aborts;
    SignalRecord<Transfer::Ending> endings;
};

class EditorSyncLateAnswersTest : public e2e_test::EditorSimFixture {
protected:
    void TearDown() override {
        // For a look at what passed: TOLLAN_LATE_SYNC_LOG=<path prefix>.
        if (const char* prefix = std::getenv("TOLLAN_LATE_SYNC_LOG"); prefix && m_sim) {
            const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(prefix) + info->name();
            std::replace(name.begin() + std::ptrdiff_t(std::string(prefix).size()), name.end(), '/', '-');
            if (FILE* file = std::fopen(name.c_str(), "w")) {
                for (const std::string& line : m_sim->lines()) std::fprintf(file, "%s\n", line.c_str());
                std::fclose(file);
            }
        }
        EditorSimFixture::TearDown();
    }

    // Where a step's traffic begins: a line of the instrument's log and a
    // message the editor wrote.
    struct Marks {
        std::size_t line;
        std::size_t written;
    };
    Marks marks() const { return {m_sim->lineCount(), m_proxy->written().size()}; }
    // Starts the manager and waits for its run's end.
    bool runToItsEnd(CSyncManager* manager, const LateRunRecord& run) {
        return manager->start() && waitUntil([&] { return run.ended(); }, kLateSyncMs);
    }
    static std::size_t countOf(const std::vector<Bytes>& messages, bool (*kind)(const Bytes&)) {
        return std::size_t(std::count_if(messages.begin(), messages.end(), kind));
    }

    // The editor's voices of the banks, in bank and number order.
    std::vector<QByteArray> library(const std::vector<LateUserBank>& banks) {
        std::vector<QByteArray> voices;
        for (const LateUserBank& bank : banks)
            for (int n = 0; n < bank.voices; ++n) {
                QByteArray voice;
                EXPECT_EQ(m_object->MAPI_getBankVoiceParam(voice, VoiceBank::Bank(bank.bank), n), S_OK);
                voices.push_back(voice);
            }
        return voices;
    }
    void expectLibraryKept(const std::vector<LateUserBank>& banks, const std::vector<QByteArray>& before) {
        std::vector<QByteArray> const after = library(banks);
        ASSERT_EQ(after.size(), before.size());
        std::string changed;
        int count = 0;
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i] && ++count <= 8) changed += " " + std::to_string(i);
        EXPECT_EQ(count, 0) << "voices of the editor's library changed:" << changed;
    }
    // Voices of the banks renamed in the editor only: the instrument's voices
    // differ from the editor's in each of those slots.
    void renameInEditor(const std::vector<LateUserBank>& banks, int voicesPerBank = 128) {
        for (const LateUserBank& bank : banks)
            for (int n = 0; n < std::min(bank.voices, voicesPerBank); ++n) {
                QByteArray voice;
                ASSERT_EQ(m_object->MAPI_getBankVoiceParam(voice, VoiceBank::Bank(bank.bank), n), S_OK);
                QByteArray const name = "0:0:PC " + QByteArray::number(bank.bank) + "-" + QByteArray::number(n);
                ASSERT_EQ(m_object->MAPI_setBankVoiceParam(name.constData(), voice, VoiceBank::Bank(bank.bank), n),
                          S_OK);
            }
    }
    void lateInstrument(int delayMs) {
        if (delayMs > 0) {
            ASSERT_TRUE(confirmedCommand("fault delay " + std::to_string(delayMs)));
        }
        ASSERT_TRUE(confirmedCommand(kLateLastPartVoice));
    }
    // Only the groups named take part, each in its direction.
    static void setGroups(CSyncManager* manager, const std::vector<int>& fetched, const std::vector<int>& sent) {
        for (auto& group : manager->groups) {
            group.enable.store(0);
            group.direction.store(CSyncManager::kDirectionUnset);
        }
        for (int group : fetched) {
            manager->groups[std::size_t(group)].enable.store(1);
            manager->groups[std::size_t(group)].direction.store(VornEditorMidi::kSyncFromInstrument);
        }
        for (int group : sent) {
            manager->groups[std::size_t(group)].enable.store(1);
            manager->groups[std::size_t(group)].direction.store(VornEditorMidi::kSyncToInstrument);
        }
        manager->deviceNumber.store(0);
    }
    // The current multi fetched as after the instrument's notice of a change,
    // the answer to its last request held back; returns once the fetch ended.
    void fetchCurrentMultiWithItsLastAnswerHeld() {
        ASSERT_TRUE(confirmedCommand(kLateLastPartVoice));
        SignalRecord<bool> ends(m_object->companion(), &VornQObject_tollan::bulkEnd);
        ASSERT_TRUE(m_object->midiReceive()->requestEditBufferBulk(0));
        ASSERT_TRUE(waitUntil([&] { return ends.count() > 0; }));
        EXPECT_TRUE(std::get<0>(ends.at(0)));
    }

    // What went to the instrument from a log line and a written message on:
    // the voices of the banks once each (as many as the editor wrote), no
    // request of them (none at all with `noRequests`), every dump acknowledged
    // before the next one went out.
    void expectVoicesSent(const std::vector<LateUserBank>& banks, std::size_t expected, const Marks& from,
                          bool noRequests) {
        std::vector<Bytes> const written = m_proxy->written();
        std::vector<Bytes> const sent(written.begin() + std::ptrdiff_t(std::min(from.written, written.size())),
                                      written.end());
        std::vector<Bytes> const received = logged("in", from.line);
        EXPECT_EQ(countOf(sent, lateIsUserVoiceDump), expected) << "voice dumps the editor sent";
        EXPECT_EQ(countOf(received, lateIsUserVoiceDump), expected) << "voice dumps the instrument received";
        EXPECT_EQ(countOf(sent, lateIsUserVoiceRequest), 0u) << "voice requests the editor sent";
        EXPECT_EQ(countOf(received, lateIsUserVoiceRequest), 0u) << "voice requests the instrument received";
        if (noRequests) {
            EXPECT_EQ(countOf(received, lateIsBulkRequest), 0u) << "requests the instrument received";
        }
        std::set<std::pair<int, int>> voiceSlots;
        for (const Bytes& dump : received)
            if (lateIsUserVoiceDump(dump)) voiceSlots.insert({dump[8], dump[9]});
        EXPECT_EQ(voiceSlots.size(), expected) << "slots sent to";
        for (const auto& [mid, number] : voiceSlots)
            EXPECT_TRUE(std::any_of(banks.begin(), banks.end(),
                                    [&](const LateUserBank& bank) { return bank.mid == mid && number < bank.voices; }))
                << mid << " " << number;
        // Dumps in (a multi's header, blocks and footer make one run) and
        // acknowledgements out alternate, and the last dump was acknowledged.
        int runs = 0;
        int acknowledgements = 0;
        bool acknowledged = true;
        bool twoInARow = false;
        std::vector<std::string> const lines = m_sim->lines();
        for (std::size_t i = from.line; i < lines.size(); ++i) {
            auto message = parseLogLine(lines[i]);
            if (!message) continue;
            if (message->direction == "in" && lateIsBulkDump(message->bytes)) {
                if (acknowledged) ++runs;
                acknowledged = false;
            } else if (message->direction == "out" && lateIsAcknowledgement(message->bytes)) {
                twoInARow = twoInARow || acknowledged;
                ++acknowledgements;
                acknowledged = true;
            }
        }
        EXPECT_FALSE(twoInARow) << "two acknowledgements without a dump between them";
        EXPECT_EQ(acknowledgements, runs) << "acknowledgements";
        EXPECT_TRUE(acknowledged) << "the last dump was not acknowledged";
    }

    // Runs the manager to its end, the receive side drained: it ended done.
    void runToDone(CSyncManager* manager, const LateRunRecord& run, Transfer::Kind kind) {
        ASSERT_TRUE(runToItsEnd(manager, run)) << run.summary();
        drainReceiveSide();
        expectDone(run, kind);
    }
    void expectDone(const LateRunRecord& run, Transfer::Kind kind) {
        EXPECT_EQ(run.errors.count(), 0) << run.summary();
        ASSERT_EQ(run.aborts.count(), 1) << run.summary();
        EXPECT_EQ(std::get<0>(run.aborts.at(0)), 100) << run.summary();
        std::optional<Transfer::Ending> const ending = run.lastEnding();
        ASSERT_TRUE(ending) << run.summary();
        EXPECT_EQ(*ending, Transfer::done(kind)) << run.summary();
    }
};

// Synchronize: GLOBAL and CURRENT from the instrument, VOICES to it, all 416
// voices, the instrument 10 ms late.
TEST_F(EditorSyncLateAnswersTest, SynchronizeSendsEveryVoiceAndKeepsTheLibrary) {
    CAutoSyncManager* manager = m_object->MAPI_getAutoSyncManager();
    ASSERT_TRUE(manager);
    std::vector<LateUserBank> const banks(std::begin(kLateUserBanks), std::end(kLateUserBanks));
    ASSERT_NE(editorState(kOnline), 2);
    renameInEditor(banks);
    std::vector<QByteArray> const before = library(banks);
    lateInstrument(10);
    setGroups(manager, {CSyncManager::kGroupGlobal, CSyncManager::kGroupCurrent}, {CSyncManager::kGroupVoices});

    LateRunRecord run(manager, m_object->companion());
    Marks const from = marks();
    ASSERT_NO_FATAL_FAILURE(runToDone(manager, run, Transfer::Kind::Synchronization));
    EXPECT_EQ(editorState(kOnline), 2);
    // Fetched: the current multi's last part voice came, before any voice went out.
    std::vector<Bytes> const lateAnswer = logged("out", from.line);
    EXPECT_TRUE(std::any_of(lateAnswer.begin(), lateAnswer.end(), [](const Bytes& m) {
        return lateIsBulkDump(m) && m[7] == 0x0C && m[8] == 0x31 && m[9] == 0x0F;
    }));
    expectVoicesSent(banks, 416, from, false);
    expectLibraryKept(banks, before);
}

struct LateDelayCase {
    int delayMs;
};

class EditorSyncLateAnswersDelays : public EditorSyncLateAnswersTest,
                                    public ::testing::WithParamInterface<LateDelayCase> {};

// Data Sync: GLOBAL and CURRENT from the instrument, the drum user bank (32
// voices) to it.
TEST_P(EditorSyncLateAnswersDelays, DataSyncSendsTheDrumVoicesAfterItsFetchAndKeepsTheLibrary) {
    CDataSyncManager* manager = m_object->MAPI_getDataSyncManager();
    ASSERT_TRUE(manager);
    std::vector<LateUserBank> const banks{kLateDrumUserBank};
    renameInEditor(banks);
    std::vector<QByteArray> const before = library(banks);
    lateInstrument(GetParam().delayMs);
    setGroups(manager, {CSyncManager::kGroupGlobal, CSyncManager::kGroupCurrent}, {CSyncManager::kGroupFeature11});

    LateRunRecord run(manager, m_object->companion());
    Marks const from = marks();
    ASSERT_NO_FATAL_FAILURE(runToDone(manager, run, Transfer::Kind::BulkTransfer));
    expectVoicesSent(banks, std::size_t(kLateDrumUserBank.voices), from, false);
    expectLibraryKept(banks, before);
}

INSTANTIATE_TEST_SUITE_P(Delays, EditorSyncLateAnswersDelays,
                         ::testing::Values(LateDelayCase{0}, LateDelayCase{30}),
                         [](const ::testing::TestParamInfo<LateDelayCase>& info) {
                             return "Delay" + std::to_string(info.param.delayMs) + "ms";
                         });

// Data Sync's Send of everything (GLOBAL, CURRENT, the drum user bank) right
// after a fetch of the current multi whose last answer is held back.
TEST_F(EditorSyncLateAnswersTest, DataSyncSendAfterAFetchSendsOnlyAndKeepsTheEditorsData) {
    CDataSyncManager* manager = m_object->MAPI_getDataSyncManager();
    ASSERT_TRUE(manager);
    std::vector<LateUserBank> const banks{kLateDrumUserBank};
    renameInEditor(banks);
    std::vector<QByteArray> const before = library(banks);
    setGroups(manager, {}, {CSyncManager::kGroupGlobal, CSyncManager::kGroupCurrent, CSyncManager::kGroupFeature11});

    fetchCurrentMultiWithItsLastAnswerHeld();
    if (HasFatalFailure()) return;
    // Started as soon as the fetch lets go: what it fetched is the multi the send sends.
    LateRunRecord run(manager, m_object->companion());
    Marks const from = marks();
    ASSERT_NO_FATAL_FAILURE(runToDone(manager, run, Transfer::Kind::BulkTransfer));
    for (int i = 0; i < run.next.count(); ++i)
        EXPECT_EQ(std::get<1>(run.next.at(i)), VornEditorMidi::kSyncToInstrument) << run.summary();
    expectVoicesSent(banks, std::size_t(kLateDrumUserBank.voices), from, true);
    expectLibraryKept(banks, before);
}

// A store of several voices (a paste into the library while on line) right
// after a fetch of the current multi whose last answer is held back.
TEST_F(EditorSyncLateAnswersTest, AStoreOfSeveralVoicesAfterAFetchSendsThemAll) {
    constexpr int kStored = 8;
    std::vector<LateUserBank> const banks{kLateDrumUserBank};
    std::vector<LateUserBank> const stored{{kLateDrumUserBank.bank, kLateDrumUserBank.mid, kStored}};
    setOnline(2);
    fetchCurrentMultiWithItsLastAnswerHeld();
    if (HasFatalFailure()) return;
    Marks const from = marks();
    // On line each write is queued for the instrument; it waits for the fetch's end.
    renameInEditor(banks, kStored);
    std::vector<QByteArray> const before = library(banks);
    m_object->MAPI_synchronousBulkSendStart();
    drainReceiveSide();
    EXPECT_FALSE(m_object->bulkSender()->isRunningTransfer());
    EXPECT_TRUE(m_object->bulkSender()->isQueueEmpty());
    // Failed, the store would have left the on-line state.
    EXPECT_EQ(editorState(kOnline), 2);
    expectVoicesSent(stored, std::size_t(kStored), from, true);
    expectLibraryKept(banks, before);
}

// An acknowledgement that never comes ends the send with its reason, not "done".
TEST_F(EditorSyncLateAnswersTest, AnAcknowledgementThatNeverComesEndsTheSendAsFailed) {
    Vorn_Timing::setTimeScale(0.2); // the bulk time-out 2 s
    CDataSyncManager* manager = m_object->MAPI_getDataSyncManager();
    ASSERT_TRUE(manager);
    ASSERT_TRUE(confirmedCommand("fault hold 0C 28 05 600000"));
    setGroups(manager, {}, {CSyncManager::kGroupFeature11});
    LateRunRecord run(manager, m_object->companion());
    std::size_t const fromLine = m_sim->lineCount();
    ASSERT_TRUE(runToItsEnd(manager, run)) << run.summary();
    EXPECT_EQ(run.aborts.count(), 0) << run.summary();
    ASSERT_EQ(run.errors.count(), 1) << run.summary();
    EXPECT_EQ(std::get<0>(run.errors.at(0)), Bulk::kErrorTimeOut);
    std::optional<Transfer::Ending> const ending = run.lastEnding();
    ASSERT_TRUE(ending) << run.summary();
    EXPECT_EQ(ending->kind, Transfer::Kind::BulkTransfer);
    EXPECT_EQ(ending->outcome, Transfer::Outcome::Failed) << run.summary();
    EXPECT_EQ(ending->reason, Transfer::Reason::StoppedAnswering) << run.summary();
    // The voices up to the unacknowledged one went out, nothing after it, and
    // nothing was asked for instead.
    std::vector<Bytes> const received = logged("in", fromLine);
    EXPECT_EQ(countOf(received, lateIsUserVoiceDump), 6u);
    EXPECT_EQ(countOf(received, lateIsBulkRequest), 0u);
}

// A store of several voices whose acknowledgement never comes says why, and
// sends nothing after the voice that was not confirmed.
TEST_F(EditorSyncLateAnswersTest, AStoreWhoseAcknowledgementNeverComesFailsWithItsReason) {
    Vorn_Timing::setTimeScale(0.2); // the bulk time-out 2 s
    ASSERT_TRUE(confirmedCommand("fault hold 0C 28 03 600000"));
    setOnline(2);
    SignalRecord<Transfer::Ending> endings(m_object->companion(), &VornQObject_tollan::transferEnded);
    std::size_t const fromLine = m_sim->lineCount();
    renameInEditor({kLateDrumUserBank}, 8);
    m_object->MAPI_synchronousBulkSendStart();
    ASSERT_TRUE(waitUntil([&] { return endings.count() > 0; }));
    EXPECT_EQ(std::get<0>(endings.at(endings.count() - 1)),
              Transfer::Ending(Transfer::Kind::BulkTransfer, Transfer::Outcome::Failed,
                               Transfer::Reason::StoppedAnswering));
    EXPECT_NE(editorState(kOnline), 2);
    std::vector<Bytes> const received = logged("in", fromLine);
    EXPECT_EQ(countOf(received, lateIsUserVoiceDump), 4u);
    EXPECT_EQ(countOf(received, lateIsBulkRequest), 0u);
}

} // namespace
