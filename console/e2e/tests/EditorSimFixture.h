#pragma once
// The fixture of the end-to-end tests: a JACK server per suite, the simulated
// instrument's program per test, and the editor object with its editor port on
// the instrument's Port4. At the end every message that passed the instrument's
// ports must be well-formed MIDI.
#include "MidiServicesProxy.h"

#include "console/MidiReceive.h"
#include "console/MidiReceiveThread.h"
#include "console/TimerThread.h"
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/utilities/testing/TestDeadline.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "instrument/convert/tests/MidoCheck.h"
#include "platform/siminstrument/testing/JackServer.h"
#include "platform/siminstrument/testing/SimProgram.h"

#include "CompanionTestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace e2e_test {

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
inline std::optional<LoggedMessage> parseLogLine(const std::string& line) {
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
inline std::string differences(const QByteArray& a, const QByteArray& b) {
    std::string text = "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ", offsets";
    int shown = 0;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()) && shown < 12; ++i) {
        if (a[i] == b[i]) continue;
        text += " " + std::to_string(i) + ":" + std::to_string(UINT8(a[i])) + "/" + std::to_string(UINT8(b[i]));
        ++shown;
    }
    return text;
}

inline std::string hexOf(const Bytes& bytes) {
    std::string text;
    char part[4];
    for (UINT8 b : bytes) {
        std::snprintf(part, sizeof part, "%s%02X", text.empty() ? "" : " ", b);
        text += part;
    }
    return text;
}

// The editor core with its voice-change wait measured on a clock slower than
// the wall's: the wait's limit then lasts a minute, so on a loaded machine a
// pick still ends with the instrument's report, not with the limit.
class PatientEditorObject : public VornIMemAPI_tollan {
public:
    PatientEditorObject() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}

    // Put forward by a test (on the user-interface thread) to end a wait at once.
    qint64 waitClockAhead = 0;

protected:
    qint64 voiceChangeWaitClock() const override {
        return VornIMemAPI_tollan::voiceChangeWaitClock() * kVoiceChangeWaitMs / test_deadline::kMustComeMs +
               waitClockAhead;
    }
};

class EditorSimFixture : public ::testing::Test {
protected:
    struct ProcessEnd : ::testing::Environment {
        void TearDown() override {
            delete s_jack;
            s_jack = nullptr;
            if (s_server) s_server->release();
            s_server = nullptr;
        }
    };

    // The platform's MIDI services open the system side once per process, so every
    // suite of the program uses one JACK server, stopped when the program ends.
    static void SetUpTestSuite() {
        if (s_jack) return;
        setenv("TOLLAN_MIDI_SYSTEM", "jack", 1);
        // Reports from the receive threads reach the user-interface thread through it.
        if (!s_server) s_server = CAppServertollan::Instance();
        std::string error;
        s_jack = JackServer::start(error).release();
        ASSERT_TRUE(s_jack) << error;
        ::testing::AddGlobalTestEnvironment(new ProcessEnd);
    }

    void SetUp() override {
        ASSERT_TRUE(s_jack);
        std::string error;
        m_sim = SimProgram::start({}, error);
        ASSERT_TRUE(m_sim && m_sim->waitReady()) << error << (m_sim ? m_sim->errors() : "");
        m_prefs.values[0] = 0; // the device number
        m_object = new PatientEditorObject;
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
                    std::chrono::milliseconds deadline = test_deadline::kMustCome) {
        return m_sim
            ->waitForLine(
                [&](const std::string& line) {
                    auto message = parseLogLine(line);
                    return message && message->direction == direction && message->bytes == bytes;
                },
                deadline, from)
            .has_value();
    }
    // A command line to the instrument, taken once it confirms that very line.
    bool confirmedCommand(const std::string& line) {
        std::size_t const from = m_sim->lineCount();
        if (!m_sim->command(line)) return false;
        return m_sim
            ->waitForLine([&](const std::string& l) { return l.rfind("# ok " + line, 0) == 0; },
                          test_deadline::kMustCome, from)
            .has_value();
    }
    // The messages of one direction in the instrument's log from a line on.
    std::vector<Bytes> logged(const std::string& direction, std::size_t from, std::size_t to = SIZE_MAX) const {
        std::vector<Bytes> found;
        std::vector<std::string> const lines = m_sim->lines();
        for (std::size_t i = from; i < std::min(to, lines.size()); ++i)
            if (auto message = parseLogLine(lines[i]); message && message->direction == direction)
                found.push_back(message->bytes);
        return found;
    }
    // Runs one edit-buffer request as the dispatcher does on a notice, until its end.
    // The transfer ends when the pre-stage has counted the replies; the model has
    // them once the main stage has worked through its queue.
    bool requestEditBuffer(int bulkType, SignalRecord<bool>& ends) {
        int const before = ends.count();
        if (!m_object->midiReceive()->requestEditBufferBulk(bulkType)) return false;
        if (!waitUntil([&] { return ends.count() > before; })) return false;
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
    PatientEditorObject* m_object = nullptr;
    std::unique_ptr<e2e_test::MidiServicesProxy> m_proxy;
};

} // namespace e2e_test
