// Operations of the editor core that the instrument answers or carries out:
// a voice picked for a part (a change request the instrument confirms by
// reporting the change it made) and the store commands, against the simulated
// instrument over JACK.
#include "EditorSimFixture.h"
#include "framework/utilities/testing/TestDeadline.h"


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

TEST_F(EditorSimOperationsTest, TheStoreCommandsAreCarriedOutByTheInstrument) {
    setOnline(2);
    std::size_t const from = m_sim->lineCount();
    write(kEditFlagBlock, kEditFlagSystem, 0, 1);
    write(kEditFlagBlock, kEditFlagMulti, 0, 1);
    ASSERT_GE(m_object->MAPI_storeSystem(), 0);
    EXPECT_TRUE(peerLogged("in", {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x70, 0x00, 0x07, 0xF7}, from));
    EXPECT_TRUE(noted("stored the system", from));
    ASSERT_GE(m_object->MAPI_storeCurrentMulti(), 0);
    EXPECT_TRUE(noted("stored the current multi", from));
    EXPECT_FALSE(refusedSince(from));
    EXPECT_EQ(m_object->MAPI_getIndParam(kEditFlagBlock, kEditFlagSystem, 0, false, nullptr), 0);
    EXPECT_EQ(m_object->MAPI_getIndParam(kEditFlagBlock, kEditFlagMulti, 0, false, nullptr), 0);
}

} // namespace
