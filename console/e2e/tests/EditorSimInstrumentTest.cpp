// The editor core against the simulated instrument, a separate process, over
// JACK MIDI ports of a JACK server of the suite's own. The editor side is the
// real IMemAPI object with its receive threads and dispatcher; its editor port
// is a proxy over the platform's MIDI services on the system's (JACK) ports.
#include "EditorSimFixture.h"

#include "widgets/Dial.h"
#include "framework/utilities/testing/TestDeadline.h"

namespace {

using companion_test::SignalRecord;
using companion_test::waitUntil;
using e2e_test::Bytes;
using e2e_test::hexOf;
using e2e_test::kEditorState;
using e2e_test::kMode;
using e2e_test::kModeOnHardwareSide;
using e2e_test::kMultiPartBlock;
using e2e_test::kMultiPartParameter;
using e2e_test::kOnline;
using e2e_test::kVoiceCommonBlock;
using e2e_test::kVoicePan;
using e2e_test::differences;
using e2e_test::parseLogLine;

class EditorSimInstrumentTest : public e2e_test::EditorSimFixture {};

TEST_F(EditorSimInstrumentTest, TheAnsweredPollBringsTheEditorOnlineAndItAsksTheMode) {
    ASSERT_EQ(editorState(kOnline), 0);
    // The heart-beat poll runs from the start; the instrument answers it.
    ASSERT_TRUE(waitUntil([&] { return editorState(kOnline) == 1; }));
    EXPECT_TRUE(peerLogged("in", {0xF0, 0x43, 0x30, 0x7F, 0x03, 0x0A, 0x00, 0x01, 0xF7}));
    // The instrument's answer (multi mode) reaches the editor state.
    EXPECT_TRUE(waitUntil([&] { return editorState(kModeOnHardwareSide) == 5; }));
}

TEST_F(EditorSimInstrumentTest, AMultiRequestBringsTheInstrumentsMultiIntoTheModel) {
    VornQObject_tollan* companion = m_object->companion();
    SignalRecord<bool> ends(companion, &VornQObject_tollan::bulkEnd);
    setOnline(2);
    // First in step with the instrument, then an edit the instrument never hears of.
    ASSERT_TRUE(requestEditBuffer(0, ends));
    ASSERT_TRUE(std::get<0>(ends.at(ends.count() - 1)));
    QByteArray const instruments = multiImage();
    setOnline(0);
    write(kMultiPartBlock, kMultiPartParameter, 0, otherValue(kMultiPartBlock, kMultiPartParameter, 0));
    ASSERT_NE(multiImage(), instruments);
    setOnline(2);
    ASSERT_TRUE(requestEditBuffer(0, ends));
    EXPECT_TRUE(std::get<0>(ends.at(ends.count() - 1)));
    QByteArray const after = multiImage();
    EXPECT_TRUE(after == instruments) << differences(after, instruments);
    // The transfer asked for the multi's blocks and the instrument sent them.
    EXPECT_TRUE(peerLogged("in", {0xF0, 0x43, 0x20, 0x7F, 0x03, 0x0E, 0x5F, 0x00, 0xF7}));
    EXPECT_TRUE(peerLogged("in", {0xF0, 0x43, 0x20, 0x7F, 0x03, 0x0C, 0x31, 0x00, 0xF7}));
}

TEST_F(EditorSimInstrumentTest, AVoiceSentLeavesTheInstrumentsBlockEqualToTheModel) {
    VornQObject_tollan* companion = m_object->companion();
    SignalRecord<bool> ends(companion, &VornQObject_tollan::bulkEnd);
    SignalRecord<Bulk::Error> errors(companion, &VornQObject_tollan::bulkError);
    // The voice being edited is the voice mode's.
    ASSERT_EQ(m_object->vornAssistant()->setModelMode(VornAssistant_tollan::kModeVoice), 1);
    m_object->setVoiceModeFlag(true);
    setOnline(2);
    ASSERT_TRUE(requestEditBuffer(4, ends));
    QByteArray const original = voiceImage();
    // Edited while offline, so only the bulk carries it.
    setOnline(0);
    write(kVoiceCommonBlock, kVoicePan, 0, otherValue(kVoiceCommonBlock, kVoicePan, 0));
    QByteArray const edited = voiceImage();
    ASSERT_NE(edited, original);
    setOnline(2);
    ASSERT_TRUE(m_object->MAPI_trySetSyncReadyFlag());
    int const before = ends.count();
    ASSERT_EQ(m_object->MAPI_prepareBulk(Bulk::BulkType(4)), S_OK);
    ASSERT_EQ(m_object->MAPI_sendNextBulk(), S_OK);
    // The instrument acknowledges each completed dump; the last step ends the transfer.
    ASSERT_TRUE(waitUntil([&] { return ends.count() > before; }));
    EXPECT_TRUE(std::get<0>(ends.at(ends.count() - 1)))
        << (errors.count() ? "bulk error " + std::to_string(int(std::get<0>(errors.at(0)))) : "no error");
    m_object->MAPI_resetSyncReadyFlag();
    EXPECT_TRUE(peerLogged("in", {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x11, 0x00, 0x00, 0x6F, 0xF7}));
    // The instrument's voice now is the edited one: fetched back over a third state,
    // it replaces it.
    setOnline(0);
    write(kVoiceCommonBlock, kVoicePan, 0, otherValue(kVoiceCommonBlock, kVoicePan, 0));
    setOnline(2);
    ASSERT_TRUE(requestEditBuffer(4, ends));
    EXPECT_EQ(voiceImage(), edited);
}

TEST_F(EditorSimInstrumentTest, ABadChecksumEndsTheTransferWithErrorTwoAndLeavesTheModel) {
    VornQObject_tollan* companion = m_object->companion();
    SignalRecord<bool> ends(companion, &VornQObject_tollan::bulkEnd);
    SignalRecord<Bulk::Error> errors(companion, &VornQObject_tollan::bulkError);
    setOnline(2);
    QByteArray const before = multiImage();
    ASSERT_TRUE(m_sim->command("fault checksum on"));
    ASSERT_TRUE(m_sim->waitForLine([](const std::string& l) { return l.rfind("# ok fault checksum", 0) == 0; }));
    ASSERT_TRUE(requestEditBuffer(0, ends));
    EXPECT_FALSE(std::get<0>(ends.at(ends.count() - 1)));
    ASSERT_GE(errors.count(), 1);
    EXPECT_EQ(std::get<0>(errors.at(0)), Bulk::kErrorCheckSum);
    drainReceiveSide();
    EXPECT_EQ(multiImage(), before);
}

TEST_F(EditorSimInstrumentTest, AnswersOfAnotherDeviceNumberAreDropped) {
    ASSERT_TRUE(m_sim->command("fault device on"));
    ASSERT_TRUE(m_sim->waitForLine([](const std::string& l) { return l.rfind("# ok fault device", 0) == 0; }));
    std::size_t const from = m_sim->lineCount();
    // The instrument answers polls, but as another unit.
    ASSERT_TRUE(m_sim->waitForLine(
        [](const std::string& line) {
            auto message = parseLogLine(line);
            return message && message->direction == "out" && message->bytes.size() > 2 &&
                   message->bytes[1] == 0x43 && (message->bytes[2] & 0x0F) == 1;
        },
        test_deadline::kMustCome, from));
    drainReceiveSide();
    EXPECT_EQ(editorState(kOnline), 0);
}

TEST_F(EditorSimInstrumentTest, SilenceMidTransferEndsItWithErrorOneThenTheEditorGoesOffline) {
    Vorn_Timing::setTimeScale(0.1); // bulk time-out 1 s, heart-beat 300 ms
    VornQObject_tollan* companion = m_object->companion();
    SignalRecord<bool> ends(companion, &VornQObject_tollan::bulkEnd);
    SignalRecord<Bulk::Error> errors(companion, &VornQObject_tollan::bulkError);
    ASSERT_TRUE(waitUntil([&] { return editorState(kOnline) == 1; }));
    setOnline(2);
    std::size_t const from = m_sim->lineCount();
    ASSERT_TRUE(m_object->midiReceive()->requestEditBufferBulk(0));
    // The instrument falls silent after its first dump.
    ASSERT_TRUE(m_sim->waitForLine(
        [](const std::string& line) {
            auto message = parseLogLine(line);
            return message && message->direction == "out" && message->bytes.size() > 2 &&
                   (message->bytes[2] & 0xF0) == 0x00;
        },
        test_deadline::kMustCome, from));
    ASSERT_TRUE(m_sim->command("fault silence on"));
    ASSERT_TRUE(waitUntil([&] { return errors.count() >= 1; }));
    EXPECT_EQ(std::get<0>(errors.at(0)), Bulk::kErrorTimeOut);
    ASSERT_TRUE(waitUntil([&] { return ends.count() >= 1; }));
    EXPECT_FALSE(std::get<0>(ends.at(0)));
    EXPECT_TRUE(waitUntil([&] { return editorState(kOnline) == 0; }));
}

TEST_F(EditorSimInstrumentTest, AModeSwitchOnlineTellsTheInstrumentTheMode) {
    setOnline(2);
    std::size_t const from = m_sim->lineCount();
    // The editor's mode parameter, as the mode buttons write it.
    write(kEditorState, kMode, 0, 0);
    EXPECT_TRUE(peerLogged("in", {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x0A, 0x00, 0x01, 0x00, 0xF7}, from));
    EXPECT_TRUE(m_object->MAPI_isVoiceMode());
}

TEST_F(EditorSimInstrumentTest, AfterVoiceModeAndBackAMultiPartEditReachesTheInstrument) {
    constexpr short kDryLevel = 17;
    // The mode buttons write 5 for multi mode; the core takes any value but 0 as multi.
    for (int multi : {5, 1}) {
        SCOPED_TRACE("multi mode as " + std::to_string(multi));
        setOnline(2);
        std::size_t from = m_sim->lineCount();
        write(kEditorState, kMode, 0, 0);
        ASSERT_TRUE(peerLogged("in", {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x0A, 0x00, 0x01, 0x00, 0xF7}, from));
        setOnline(2);
        from = m_sim->lineCount();
        write(kEditorState, kMode, 0, multi);
        ASSERT_TRUE(
            peerLogged("in", {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x0A, 0x00, 0x01, UINT8(multi), 0xF7}, from));
        ASSERT_FALSE(m_object->MAPI_isVoiceMode());
        // In step again, as the synchronisation the mode change asks for ends.
        setOnline(2);
        from = m_sim->lineCount();
        int const value = otherValue(kMultiPartBlock, kDryLevel, 2);
        write(kMultiPartBlock, kDryLevel, 2, value);
        EXPECT_TRUE(peerLogged("in", {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x02, 0x16, UINT8(value), 0xF7}, from));
    }
}

TEST_F(EditorSimInstrumentTest, AnUndoneEditSendsTheOldValue) {
    CDial_tollan dial;
    dial.setNamedAddress(QStringLiteral("FEkMultiPartParam8/kVolume"));
    ASSERT_EQ(m_object->MAPI_assignServerPart(&dial, 0), S_OK);
    IMemAPI::TCompleteAddress list{0, nullptr};
    QString const name = QStringLiteral("FEkMultiPartParam8/kVolume");
    m_object->MAPI_parse(list, &name);
    ASSERT_GT(list.count, 0);
    short const block = list.addresses[0].block;
    short const kVolume = list.addresses[0].parameter;
    delete[] list.addresses;
    int const volume = m_object->MAPI_getIndParam(block, kVolume, 0, false, nullptr);
    int const edited = volume == 100 ? 90 : 100;
    setOnline(2);
    ASSERT_EQ(m_object->MAPI_save4undo(&dial), S_OK);
    std::size_t const from = m_sim->lineCount();
    write(block, kVolume, 0, edited);
    // The edit reached the instrument as a parameter change; its address is the volume's.
    auto const sent = m_sim->waitForLine(
        [&](const std::string& line) {
            auto message = parseLogLine(line);
            return message && message->direction == "in" && message->bytes.size() == 10 &&
                   message->bytes[2] == 0x10 && message->bytes[8] == edited;
        },
        test_deadline::kMustCome, from);
    ASSERT_TRUE(sent);
    Bytes undone = parseLogLine(*sent)->bytes;
    undone[8] = UINT8(volume);
    ASSERT_EQ(m_object->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(m_object->MAPI_getIndParam(block, kVolume, 0, false, nullptr), volume);
    EXPECT_TRUE(peerLogged("in", undone, from)) << hexOf(undone);
}

} // namespace
