// Operations of the editor core that the instrument answers or carries out:
// a voice picked for a part (a change request the instrument confirms by
// reporting the change it made) and the store commands, against the simulated
// instrument over JACK.
#include "EditorSimFixture.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using companion_test::SignalRecord;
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

} // namespace
