// The editor core against the simulated instrument, a separate process, over
// JACK MIDI ports of a JACK server of the suite's own. The editor side is the
// real IMemAPI object with its receive threads and dispatcher; its editor port
// is a proxy over the platform's MIDI services on the system's (JACK) ports.
#include "MidiServicesProxy.h"

#include "console/MidiReceive.h"
#include "console/MidiReceiveThread.h"
#include "console/TimerThread.h"
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/Dial.h"
#include "instrument/convert/tests/MidoCheck.h"
#include "platform/siminstrument/testing/JackServer.h"
#include "platform/siminstrument/testing/SimProgram.h"

#include "CompanionTestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

using companion_test::CompanionPrefs;
using companion_test::SignalRecord;
using companion_test::waitUntil;
using tollan_sim_testing::JackServer;
using tollan_sim_testing::SimProgram;
using Bytes = std::vector<UINT8>;

constexpr char kEditorPort[] = "VELKOR NEBLA-T QE Port4";
constexpr short kEditorState = 216;
constexpr short kOnline = 3;
constexpr short kMode = 1;
constexpr short kModeOnHardwareSide = 2;
// A multi part parameter, and the pan of a voice.
constexpr short kMultiPartBlock = 47;
constexpr short kMultiPartParameter = 18;
constexpr short kVoiceCommonBlock = 59;
constexpr short kVoicePan = 5;

struct LoggedMessage {
    std::string direction;
    int port = 0;
    Bytes bytes;
};

// "<seconds> in|out <port> <hex bytes>"; notes ("# ...") are no message.
std::optional<LoggedMessage> parseLogLine(const std::string& line) {
    if (line.empty() || line[0] == '#') return std::nullopt;
    std::istringstream in(line);
    std::string time;
    LoggedMessage message;
    if (!(in >> time >> message.direction >> message.port)) return std::nullopt;
    if (message.direction != "in" && message.direction != "out") return std::nullopt;
    std::string byte;
    while (in >> byte)
        message.bytes.push_back(UINT8(std::stoul(byte, nullptr, 16)));
    return message;
}

// Where two images differ: the first few offsets, for the failure message.
std::string differences(const QByteArray& a, const QByteArray& b) {
    std::string text = "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ", offsets";
    int shown = 0;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()) && shown < 12; ++i) {
        if (a[i] == b[i]) continue;
        text += " " + std::to_string(i) + ":" + std::to_string(UINT8(a[i])) + "/" + std::to_string(UINT8(b[i]));
        ++shown;
    }
    return text;
}

std::string hexOf(const Bytes& bytes) {
    std::string text;
    char part[4];
    for (UINT8 b : bytes) {
        std::snprintf(part, sizeof part, "%s%02X", text.empty() ? "" : " ", b);
        text += part;
    }
    return text;
}

class EditorSimInstrumentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The platform's MIDI services open the system side once per process.
        setenv("TOLLAN_MIDI_SYSTEM", "jack", 1);
        // Reports from the receive threads reach the user-interface thread through it.
        s_server = CAppServertollan::Instance();
        std::string error;
        s_jack = JackServer::start(error).release();
        ASSERT_TRUE(s_jack) << error;
    }
    static void TearDownTestSuite() {
        delete s_jack;
        s_jack = nullptr;
        if (s_server) s_server->release();
        s_server = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(s_jack);
        std::string error;
        m_sim = SimProgram::start({}, error);
        ASSERT_TRUE(m_sim && m_sim->waitReady()) << error << (m_sim ? m_sim->errors() : "");
        m_prefs.values[0] = 0; // the device number
        m_object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        m_proxy = std::make_unique<e2e_test::MidiServicesProxy>(m_object, 1);
        ASSERT_TRUE(m_proxy->connect(kEditorPort)) << "the instrument's port is not listed";
        ASSERT_EQ(m_object->MAPI_associate(m_proxy.get(), &m_prefs, 1, nullptr), S_OK);
    }

    void TearDown() override {
        // The port goes first: once its client is gone no delivery is under way.
        if (m_object) m_object->MAPI_associate(nullptr, &m_prefs, 1, nullptr);
        if (m_proxy) m_proxy->detach();
        m_proxy.reset();
        if (m_object) m_object->Destroy_VornIMemAPI();
        Vorn_Timing::setTimeScale(1.0);
        if (!m_sim) return;
        // Every message that passed the ports is well-formed MIDI.
        std::vector<Bytes> messages;
        if (HasFailure()) {
            // What passed the instrument's ports tells most about a failure here.
            std::string log;
            for (const std::string& line : m_sim->lines())
                log += line.substr(0, 120) + "\n";
            ADD_FAILURE() << "the instrument's log:\n" << log;
        }
        for (const std::string& line : m_sim->lines())
            if (auto message = parseLogLine(line)) messages.push_back(message->bytes);
        EXPECT_EQ(m_sim->quit(), 0);
        if (messages.empty()) return;
        cma_mido::MidoRun const run = cma_mido::parseWithMido(messages);
        ASSERT_TRUE(run.error.empty()) << run.error;
        ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing";
        EXPECT_EQ(run.lines.size(), messages.size());
        for (const std::string& parsed : run.lines)
            EXPECT_EQ(parsed.rfind("sysex", 0), 0u) << parsed;
    }

    int editorState(short parameter) const {
        return m_object->MAPI_getIndParam(kEditorState, parameter, 0, false, nullptr);
    }
    void setOnline(int value) {
        ASSERT_EQ(m_object->MAPI_setIndParam(kEditorState, kOnline, 0, value, 0xFFFFFFFFu,
                                             IMemAPI::EPostAction_Default),
                  S_OK);
    }
    // Another valid value of a parameter than the one it has.
    int otherValue(short block, short parameter, short part) const {
        SINT32 low = 0;
        SINT32 high = 0;
        int const value = m_object->MAPI_getIndParam(block, parameter, part, false, nullptr);
        low = m_object->MAPI_getIndParamMin(block, parameter, part, nullptr);
        high = m_object->MAPI_getIndParamMax(block, parameter, part, nullptr);
        return value < high ? value + 1 : low;
    }
    void write(short block, short parameter, short part, int value) {
        ASSERT_EQ(m_object->MAPI_setIndParam(block, parameter, part, value, 0xFFFFFFFFu,
                                             IMemAPI::EPostAction_Default),
                  S_OK);
    }
    QByteArray multiImage() {
        QByteArray image;
        EXPECT_EQ(m_object->MAPI_getMultiParam(image), S_OK);
        return image;
    }
    QByteArray voiceImage() {
        QByteArray image;
        EXPECT_EQ(m_object->MAPI_getVoiceParam(image, 0), S_OK);
        return image;
    }
    bool peerLogged(const std::string& direction, const Bytes& bytes, std::size_t from = 0,
                    std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
        return m_sim
            ->waitForLine(
                [&](const std::string& line) {
                    auto message = parseLogLine(line);
                    return message && message->direction == direction && message->bytes == bytes;
                },
                deadline, from)
            .has_value();
    }
    // Runs one edit-buffer request as the dispatcher does on a notice, until its end.
    // The transfer ends when the pre-stage has counted the replies; the model has
    // them once the main stage has worked through its queue.
    bool requestEditBuffer(int bulkType, SignalRecord<bool>& ends) {
        int const before = ends.count();
        if (!m_object->midiReceive()->requestEditBufferBulk(bulkType)) return false;
        if (!waitUntil([&] { return ends.count() > before; }, 60000)) return false;
        drainReceiveSide();
        return true;
    }
    void drainReceiveSide() {
        // Both stages have seen everything the instrument sent so far.
        waitUntil([&] {
            return m_object->receiveThread()->isQueueEmpty() && m_object->preReceiveThread()->isQueueEmpty();
        });
        m_object->MAPI_allReceivedBulkProcess();
    }

    static inline JackServer* s_jack = nullptr;
    static inline CAppServertollan* s_server = nullptr;
    std::unique_ptr<SimProgram> m_sim;
    CompanionPrefs m_prefs;
    VornIMemAPI_tollan* m_object = nullptr;
    std::unique_ptr<e2e_test::MidiServicesProxy> m_proxy;
};

TEST_F(EditorSimInstrumentTest, TheAnsweredPollBringsTheEditorOnlineAndItAsksTheMode) {
    ASSERT_EQ(editorState(kOnline), 0);
    // The heart-beat poll runs from the start; the instrument answers it.
    ASSERT_TRUE(waitUntil([&] { return editorState(kOnline) == 1; }, 20000));
    EXPECT_TRUE(peerLogged("in", {0xF0, 0x43, 0x30, 0x7F, 0x03, 0x0A, 0x00, 0x01, 0xF7}));
    // The instrument's answer (multi mode) reaches the editor state.
    EXPECT_TRUE(waitUntil([&] { return editorState(kModeOnHardwareSide) == 5; }, 20000));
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
    ASSERT_TRUE(waitUntil([&] { return ends.count() > before; }, 60000));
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
        std::chrono::seconds(20), from));
    drainReceiveSide();
    EXPECT_EQ(editorState(kOnline), 0);
}

TEST_F(EditorSimInstrumentTest, SilenceMidTransferEndsItWithErrorOneThenTheEditorGoesOffline) {
    Vorn_Timing::setTimeScale(0.1); // bulk time-out 1 s, heart-beat 300 ms
    VornQObject_tollan* companion = m_object->companion();
    SignalRecord<bool> ends(companion, &VornQObject_tollan::bulkEnd);
    SignalRecord<Bulk::Error> errors(companion, &VornQObject_tollan::bulkError);
    ASSERT_TRUE(waitUntil([&] { return editorState(kOnline) == 1; }, 20000));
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
        std::chrono::seconds(20), from));
    ASSERT_TRUE(m_sim->command("fault silence on"));
    ASSERT_TRUE(waitUntil([&] { return errors.count() >= 1; }, 30000));
    EXPECT_EQ(std::get<0>(errors.at(0)), Bulk::kErrorTimeOut);
    ASSERT_TRUE(waitUntil([&] { return ends.count() >= 1; }));
    EXPECT_FALSE(std::get<0>(ends.at(0)));
    EXPECT_TRUE(waitUntil([&] { return editorState(kOnline) == 0; }, 30000));
}

TEST_F(EditorSimInstrumentTest, AModeSwitchOnlineTellsTheInstrumentTheMode) {
    setOnline(2);
    std::size_t const from = m_sim->lineCount();
    // The editor's mode parameter, as the mode buttons write it.
    write(kEditorState, kMode, 0, 0);
    EXPECT_TRUE(peerLogged("in", {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x0A, 0x00, 0x01, 0x00, 0xF7}, from));
    EXPECT_TRUE(m_object->MAPI_isVoiceMode());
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
        std::chrono::seconds(20), from);
    ASSERT_TRUE(sent);
    Bytes undone = parseLogLine(*sent)->bytes;
    undone[8] = UINT8(volume);
    ASSERT_EQ(m_object->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(m_object->MAPI_getIndParam(block, kVolume, 0, false, nullptr), volume);
    EXPECT_TRUE(peerLogged("in", undone, from)) << hexOf(undone);
}

} // namespace
