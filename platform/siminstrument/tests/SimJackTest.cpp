// The program on a JACK server of the test's own: its eight ports as the
// editor's MIDI services and transport list them, an identity request over
// JACK, and its ending by quit and by SIGTERM. One server per suite.
#include "framework/transport/MacIMIDIPortAccessor.h"
#include "instrument/convert/tests/MidoCheck.h"
#include "platform/coremidi/MIDIServices.h"
#include "platform/siminstrument/SimFraming.h"
#include "platform/siminstrument/testing/JackServer.h"
#include "platform/siminstrument/testing/SimProgram.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace {

using Bytes = std::vector<UINT8>;
using tollan_sim_testing::JackServer;
using tollan_sim_testing::SimProgram;

struct Endpoint {
    MIDIEndpointRef ref = 0;
    std::string name;
    std::string device;
};

std::string propertyName(MIDIObjectRef object) {
    std::string name;
    return MIDIObjectGetStringProperty(object, kMIDIPropertyName, &name) == noErr ? name : std::string();
}

std::vector<Endpoint> listEndpoints(bool destinations) {
    std::vector<Endpoint> list;
    const ItemCount count = destinations ? MIDIGetNumberOfDestinations() : MIDIGetNumberOfSources();
    for (ItemCount i = 0; i < count; ++i) {
        Endpoint each;
        each.ref = destinations ? MIDIGetDestination(i) : MIDIGetSource(i);
        each.name = propertyName(each.ref);
        MIDIEntityRef entity = 0;
        MIDIDeviceRef device = 0;
        if (MIDIEndpointGetEntity(each.ref, &entity) == noErr &&
            MIDIEntityGetDevice(entity, &device) == noErr)
            each.device = propertyName(device);
        list.push_back(each);
    }
    return list;
}

const Endpoint* findEndpoint(const std::vector<Endpoint>& list, const std::string& name,
                             const std::string& device) {
    for (const Endpoint& each : list) {
        if (each.name == name && each.device == device) return &each;
    }
    return nullptr;
}

// The names the editor's transport shows for the system's ports.
std::set<std::string> transportNames(bool output) {
    MacIMIDIPortAccessor accessor(QStringLiteral("tollan-test"), QStringLiteral("siminstrument"));
    std::set<std::string> names;
    for (int i = 0, n = accessor.systemPortCount(output); i < n; ++i)
        names.insert(accessor.systemPortName(i, output).toStdString());
    return names;
}

struct Replies {
    std::mutex lock;
    std::condition_variable arrived;
    Bytes bytes;
};

void collectReply(const MIDIPacketList* list, UINT32 listBytes, void* refCon, void*) {
    auto* replies = static_cast<Replies*>(refCon);
    if (MIDIPacketListUsedBytes(list, listBytes) == 0) return;
    const auto* base = reinterpret_cast<const UINT8*>(list);
    UINT32 count = 0;
    std::memcpy(&count, base, 4);
    std::size_t offset = 4;
    std::lock_guard guard(replies->lock);
    for (UINT32 i = 0; i < count; ++i) {
        UINT16 length = 0;
        std::memcpy(&length, base + offset + 8, 2);
        replies->bytes.insert(replies->bytes.end(), base + offset + 10, base + offset + 10 + length);
        offset += 10 + length;
    }
    replies->arrived.notify_all();
}

class SimJack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The editor's MIDI services list JACK's ports in this process.
        ::setenv("TOLLAN_MIDI_SYSTEM", "jack", 1);
        s_server = JackServer::start(s_error);
    }
    static void TearDownTestSuite() { s_server.reset(); }
    void SetUp() override { ASSERT_TRUE(s_server) << s_error; }

    static inline std::unique_ptr<JackServer> s_server;
    static inline std::string s_error;
};

TEST_F(SimJack, TheProgramsPortsAreSeenByNameAndAnswerAnIdentityRequest) {
    std::string error;
    std::unique_ptr<SimProgram> sim = SimProgram::start({}, error);
    ASSERT_TRUE(sim) << error;
    ASSERT_TRUE(sim->waitReady()) << sim->errors();
    EXPECT_TRUE(sim->waitForLine([](const std::string& line) {
        return line == "# ready outputs \"VELKOR NEBLA-T QE\" inputs \"VELKOR NEBLA-T\"";
    })) << sim->errors();

    // A JACK output of the instrument is a source, an input a destination;
    // the name is the JACK port's short name, the device its client.
    const std::vector<Endpoint> sources = listEndpoints(false);
    const std::vector<Endpoint> destinations = listEndpoints(true);
    for (int port = 1; port <= 4; ++port) {
        const std::string name = "VELKOR NEBLA-T QE Port" + std::to_string(port);
        EXPECT_TRUE(findEndpoint(sources, name, "VELKOR NEBLA-T QE")) << name;
        EXPECT_TRUE(findEndpoint(destinations, name, "VELKOR NEBLA-T")) << name;
    }
    const std::set<std::string> inputs = transportNames(false);
    const std::set<std::string> outputs = transportNames(true);
    for (int port = 1; port <= 4; ++port) {
        const std::string name = "VELKOR NEBLA-T QE Port" + std::to_string(port);
        EXPECT_TRUE(inputs.count(name)) << name;
        EXPECT_TRUE(outputs.count(name)) << name;
    }

    const Endpoint* source = findEndpoint(sources, "VELKOR NEBLA-T QE Port4", "VELKOR NEBLA-T QE");
    const Endpoint* destination = findEndpoint(destinations, "VELKOR NEBLA-T QE Port4", "VELKOR NEBLA-T");
    ASSERT_TRUE(source && destination);
    Replies replies;
    MIDIClientRef client = 0;
    MIDIPortRef input = 0, output = 0;
    ASSERT_EQ(MIDIClientCreate("editor", nullptr, nullptr, &client), noErr);
    ASSERT_EQ(MIDIInputPortCreate(client, "in", &collectReply, &replies, &input), noErr);
    ASSERT_EQ(MIDIOutputPortCreate(client, "out", &output), noErr);
    ASSERT_EQ(MIDIPortConnectSource(input, source->ref, nullptr), noErr);
    const Bytes request{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
    UINT8 storage[64];
    auto* list = reinterpret_cast<MIDIPacketList*>(storage);
    MIDIPacket* packet = MIDIPacketListInit(list, sizeof storage);
    ASSERT_NE(MIDIPacketListAdd(list, sizeof storage, packet, 0, 6, request.data()), nullptr);
    // The connection may need a period or two before the first bytes pass:
    // asked again until answered, within the deadline.
    const Bytes reply{0xF0, 0x7E, 0x00, 0x06, 0x02, 0x43, 0x00, 0x41,
                      0x39, 0x06, 0x00, 0x00, 0x00, 0x7F, 0xF7};
    bool answered = false;
    const auto end = std::chrono::steady_clock::now() + test_deadline::kMustCome;
    while (!answered && std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(MIDISend(output, destination->ref, list, sizeof storage), noErr);
        std::unique_lock guard(replies.lock);
        answered = replies.arrived.wait_for(guard, std::chrono::milliseconds(500),
                                            [&] { return replies.bytes.size() >= reply.size(); });
    }
    ASSERT_TRUE(answered) << sim->errors();
    {
        std::lock_guard guard(replies.lock);
        EXPECT_EQ(Bytes(replies.bytes.begin(), replies.bytes.begin() + 15), reply);
    }
    EXPECT_TRUE(sim->waitForLine(
        [](const std::string& line) { return line.find(" in 4 F0 7E 00 06 01 F7") != line.npos; }));
    EXPECT_TRUE(sim->waitForLine(
        [](const std::string& line) { return line.find(" out 4 F0 7E 00 06 02") != line.npos; }));

    // A message longer than a JACK period carries goes out in pieces and
    // arrives whole, in order.
    Bytes longMessage{0xF0, 0x43, 0x00, 0x7F, 0x03};
    for (int i = 0; i < 9000; ++i)
        longMessage.push_back(static_cast<UINT8>(i % 128));
    longMessage.push_back(0xF7);
    std::string command = "send p4";
    for (UINT8 b : longMessage) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", b);
        command += hex;
    }
    // Every request that got through is answered before the buffer is emptied;
    // one still on its way then is passed over below.
    auto count = [&](const char* text) {
        std::size_t n = 0;
        for (const std::string& line : sim->lines()) n += line.find(text) != line.npos;
        return n;
    };
    std::size_t requests = count(" in 4 F0 7E 00 06 01 F7");
    const auto answeredBy = std::chrono::steady_clock::now() + test_deadline::kMustCome;
    while (count(" out 4 F0 7E 00 06 02") < requests && std::chrono::steady_clock::now() < answeredBy) {
        // Wakes on the program's next line.
        sim->waitForLine([](const std::string&) { return true; }, std::chrono::milliseconds(200), sim->lineCount());
        requests = count(" in 4 F0 7E 00 06 01 F7");
    }
    ASSERT_EQ(count(" out 4 F0 7E 00 06 02"), requests);
    {
        std::unique_lock guard(replies.lock);
        ASSERT_TRUE(replies.arrived.wait_for(guard, test_deadline::kMustCome,
                                             [&] { return replies.bytes.size() >= requests * reply.size(); }));
        replies.bytes.clear();
    }
    ASSERT_TRUE(sim->command(command));
    {
        // A request still on its way when the replies were counted is answered
        // late, ahead of the long message: whole replies in front are passed over.
        auto afterLateReplies = [&] {
            Bytes::const_iterator at = replies.bytes.begin();
            while (std::size_t(replies.bytes.end() - at) >= reply.size() &&
                   std::equal(reply.begin(), reply.end(), at))
                at += std::ptrdiff_t(reply.size());
            return Bytes(at, replies.bytes.cend());
        };
        std::unique_lock guard(replies.lock);
        EXPECT_TRUE(replies.arrived.wait_for(guard, test_deadline::kMustCome, [&] {
            return afterLateReplies().size() >= longMessage.size();
        }));
        EXPECT_EQ(afterLateReplies(), longMessage);
    }
    MIDIClientDispose(client);

    EXPECT_EQ(sim->quit(), 0);

    // What the program logged, in and out, read back by an independent parser.
    std::vector<Bytes> logged;
    for (const std::string& line : sim->lines()) {
        const std::size_t direction = line.find(' ');
        const std::size_t port = direction == line.npos ? line.npos : line.find(' ', direction + 1);
        const std::size_t hex = port == line.npos ? line.npos : line.find(' ', port + 1);
        if (line.rfind("# ", 0) == 0 || hex == line.npos) continue;
        Bytes bytes;
        ASSERT_TRUE(tollan_sim::simParseHex(line.substr(hex + 1), bytes)) << line;
        logged.push_back(bytes);
    }
    ASSERT_GE(logged.size(), 3u);
    const cma_mido::MidoRun run = cma_mido::parseWithMido(logged);
    ASSERT_TRUE(run.error.empty()) << run.error;
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    EXPECT_EQ(run.lines, cma_mido::sysExLines(logged));
}

// An instrument switched off and on again under the same port names: while it is
// gone a send to it fails, and once it is listed again the connection and the
// sends made before reach the new one without being chosen again.
TEST_F(SimJack, AnInstrumentThatGoesAndComesBackIsReachedAgain) {
    Replies replies;
    MIDIClientRef client = 0;
    MIDIPortRef input = 0, output = 0;
    ASSERT_EQ(MIDIClientCreate("editor", nullptr, nullptr, &client), noErr);
    ASSERT_EQ(MIDIInputPortCreate(client, "in", &collectReply, &replies, &input), noErr);
    ASSERT_EQ(MIDIOutputPortCreate(client, "out", &output), noErr);
    const Bytes request{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
    UINT8 storage[64];
    auto* list = reinterpret_cast<MIDIPacketList*>(storage);
    ASSERT_NE(MIDIPacketListAdd(list, sizeof storage, MIDIPacketListInit(list, sizeof storage), 0, 6, request.data()),
              nullptr);
    const std::string port = "VELKOR NEBLA-T QE Port4";
    auto listed = [&](bool destination) {
        const std::vector<Endpoint> all = listEndpoints(destination);
        const Endpoint* found = findEndpoint(all, port, destination ? "VELKOR NEBLA-T" : "VELKOR NEBLA-T QE");
        return found ? found->ref : MIDIEndpointRef{0};
    };
    // Asked again until the identity reply comes back through the input.
    auto answered = [&](MIDIEndpointRef destination) {
        const auto end = std::chrono::steady_clock::now() + test_deadline::kMustCome;
        while (std::chrono::steady_clock::now() < end) {
            if (MIDISend(output, destination, list, sizeof storage) != noErr) return false;
            std::unique_lock guard(replies.lock);
            if (replies.arrived.wait_for(guard, std::chrono::milliseconds(500),
                                         [&] { return replies.bytes.size() >= 15; })) {
                replies.bytes.clear();
                return true;
            }
        }
        return false;
    };

    std::string error;
    std::unique_ptr<SimProgram> sim = SimProgram::start({}, error);
    ASSERT_TRUE(sim && sim->waitReady()) << error << (sim ? sim->errors() : "");
    const MIDIEndpointRef source = listed(false);
    const MIDIEndpointRef destination = listed(true);
    ASSERT_TRUE(source != 0 && destination != 0);
    ASSERT_EQ(MIDIPortConnectSource(input, source, nullptr), noErr);
    ASSERT_TRUE(answered(destination)) << sim->errors();
    // Its JACK client closed before the program ended: its ports are gone with it.
    EXPECT_EQ(sim->quit(), 0);
    ASSERT_EQ(listed(true), 0u);
    ASSERT_EQ(listed(false), 0u);
    EXPECT_NE(MIDISend(output, destination, list, sizeof storage), noErr) << "a send to a port that is gone";

    // Ready means its ports are registered.
    sim = SimProgram::start({}, error);
    ASSERT_TRUE(sim && sim->waitReady()) << error << (sim ? sim->errors() : "");
    // The same handles as before: whoever chose the port keeps it.
    EXPECT_EQ(listed(true), destination);
    EXPECT_EQ(listed(false), source);
    EXPECT_TRUE(answered(destination)) << sim->errors();
    EXPECT_TRUE(sim->waitForLine(
        [](const std::string& line) { return line.find(" in 4 F0 7E 00 06 01 F7") != line.npos; }));
    MIDIClientDispose(client);
    EXPECT_EQ(sim->quit(), 0);
}

// Two units share no client name: each takes its own name for its outputs and
// a name left for its inputs; both read as the driver names them. They start
// together, so which of them gets which shorter name is open.
TEST_F(SimJack, ASecondUnitTakesTheNamesLeftAndSigtermEndsBoth) {
    std::string error;
    std::unique_ptr<SimProgram> first = SimProgram::start({}, error);
    ASSERT_TRUE(first) << error;
    std::unique_ptr<SimProgram> second =
        SimProgram::start({{}, {"--name", "VELKOR NEBLA-T QE 2", "--device", "1"}, {}}, error);
    ASSERT_TRUE(second) << error;
    ASSERT_TRUE(first->waitReady()) << first->errors();
    ASSERT_TRUE(second->waitReady()) << second->errors();
    EXPECT_TRUE(second->waitForLine([](const std::string& line) {
        return line.rfind("# ready outputs \"VELKOR NEBLA-T QE 2\" inputs ", 0) == 0;
    }));
    const std::set<std::string> inputs = transportNames(false);
    const std::set<std::string> outputs = transportNames(true);
    for (const char* unit : {"VELKOR NEBLA-T QE Port", "VELKOR NEBLA-T QE 2 Port"}) {
        for (int port = 1; port <= 4; ++port) {
            const std::string name = unit + std::to_string(port);
            EXPECT_TRUE(inputs.count(name)) << name;
            EXPECT_TRUE(outputs.count(name)) << name;
        }
    }
    EXPECT_EQ(second->terminate(), 0);
    EXPECT_EQ(first->terminate(), 0);
    EXPECT_TRUE(first->waitForLine([](const std::string& line) { return line == "# signal 15"; }));
}

// The fixture itself: a jackd that cannot start fails with what it wrote, and
// leaves the environment as it was.
TEST(SimJackFixture, AServerThatCannotStartFailsWithItsOutput) {
    const char* before = std::getenv("JACK_DEFAULT_SERVER");
    const std::string saved = before != nullptr ? before : "";
    std::string error;
    EXPECT_FALSE(JackServer::start(error, std::chrono::seconds(20), "tollan-no-such-driver"));
    EXPECT_NE(error.find("tollan-no-such-driver"), std::string::npos) << error;
    const char* after = std::getenv("JACK_DEFAULT_SERVER");
    EXPECT_EQ(after != nullptr ? after : "", saved);
}

// JACK frees a killed server's registry entry only for a server of the same
// name, and holds eight: servers killed again and again (a test that died) must
// not use the registry up, and servers alive at once get names of their own.
TEST(SimJackFixture, KilledServersDoNotUseUpTheRegistry) {
    for (int round = 0; round < 10; ++round) {
        std::string error;
        std::unique_ptr<JackServer> server = JackServer::start(error);
        ASSERT_TRUE(server) << "round " << round << ": " << error;
        ASSERT_EQ(::kill(server->pid(), SIGKILL), 0);
    }
    std::string error;
    std::unique_ptr<JackServer> first = JackServer::start(error);
    ASSERT_TRUE(first) << error;
    std::unique_ptr<JackServer> second = JackServer::start(error);
    ASSERT_TRUE(second) << error;
    EXPECT_NE(first->name(), second->name());
}

TEST(SimProgramAlone, WithoutAJackServerTheProgramEndsWithStatus1) {
    std::string error;
    std::unique_ptr<SimProgram> sim = SimProgram::start(
        {{},
         {},
         {"JACK_DEFAULT_SERVER=tollan-no-server-" + std::to_string(::getpid()), "JACK_NO_START_SERVER=1"}},
        error);
    ASSERT_TRUE(sim) << error;
    EXPECT_EQ(sim->waitForEnd(), 1);
    EXPECT_NE(sim->errors().find("no JACK server answered"), std::string::npos) << sim->errors();
    EXPECT_FALSE(sim->waitReady(std::chrono::milliseconds(0)));
}

TEST(SimProgramAlone, ProgramOptionsAreChecked) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--device", "16"}, {"--loud"}}) {
        std::string error;
        std::unique_ptr<SimProgram> sim = SimProgram::start({{}, arguments, {}}, error);
        ASSERT_TRUE(sim) << error;
        EXPECT_EQ(sim->waitForEnd(), 2) << arguments[0];
        EXPECT_NE(sim->errors().find("usage:"), std::string::npos) << sim->errors();
    }
    std::string error;
    EXPECT_FALSE(SimProgram::start({"/nonexistent/tollan-siminstrument", {}, {}}, error));
    EXPECT_NE(error.find("cannot start /nonexistent/tollan-siminstrument"), std::string::npos) << error;
}

} // namespace
