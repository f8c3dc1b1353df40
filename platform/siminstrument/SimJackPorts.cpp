#include "platform/siminstrument/SimJackPorts.h"

#include "framework/utilities/ThreadHandOver.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <semaphore.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <utility>

namespace tollan_sim {

// The hand-over of a ring's bytes between its one writer and its one reader,
// told to the thread sanitizer: libjack moves the ring's ends with memory
// barriers the tool cannot see, so without this every byte the reader copies
// out looks racy against the writer's copy in. The writer publishes a record
// before it moves the write end past it, the reader takes that over before it
// reads; the reader gives the room back before it moves the read end, the
// writer takes that over before it writes into it again.
class RingHandOver {
public:
    void written() const { Tollan_Threads::publish(&m_written); }
    void beforeReading() const { Tollan_Threads::takeOver(&m_written); }
    void read() const { Tollan_Threads::publish(&m_read); }
    void beforeWriting() const { Tollan_Threads::takeOver(&m_read); }

private:
    // Only their addresses are used, as the tool's marks.
    char m_written = 0;
    char m_read = 0;
};

namespace {

constexpr std::size_t kJackOutputQueueBytes = 1 << 20;
constexpr std::size_t kJackInputQueueBytes = 1 << 20;
constexpr std::size_t kJackRecordHeader = sizeof(UINT32);

// libjack's default information callback writes to the standard output, which
// is the instrument's log.
void jackToStderr(const char* text) {
    std::fprintf(stderr, "jack: %s\n", text);
}

// Calls copy for each stretch of the n bytes that start offset bytes into a
// ring's two-part vector.
template <typename Copy>
void jackWalk(const jack_ringbuffer_data_t (&parts)[2], std::size_t offset, std::size_t n, Copy copy) {
    for (const jack_ringbuffer_data_t& part : parts) {
        if (n == 0) break;
        if (offset >= part.len) {
            offset -= part.len;
            continue;
        }
        const std::size_t take = std::min(n, part.len - offset);
        copy(part.buf + offset, take);
        n -= take;
        offset = 0;
    }
}

// Copies n bytes starting offset bytes into the readable part of a ring; the
// read end stays.
void jackCopyOut(jack_ringbuffer_t* ring, std::size_t offset, void* target, std::size_t n) {
    jack_ringbuffer_data_t parts[2];
    jack_ringbuffer_get_read_vector(ring, parts);
    auto* to = static_cast<char*>(target);
    jackWalk(parts, offset, n, [&to](const char* from, std::size_t take) {
        std::memcpy(to, from, take);
        to += take;
    });
}

// Writes a record of pieces behind a ring's write end (the caller made sure of
// the room), publishes it, and only then moves the write end past it: the
// reader never meets part of a record.
void jackWriteRecord(jack_ringbuffer_t* ring, const RingHandOver& handOver,
                     std::initializer_list<std::pair<const void*, std::size_t>> pieces) {
    handOver.beforeWriting();
    jack_ringbuffer_data_t parts[2];
    jack_ringbuffer_get_write_vector(ring, parts);
    std::size_t at = 0;
    for (const auto& [source, n] : pieces) {
        const auto* from = static_cast<const char*>(source);
        jackWalk(parts, at, n, [&from](char* to, std::size_t take) {
            std::memcpy(to, from, take);
            from += take;
        });
        at += n;
    }
    handOver.written();
    jack_ringbuffer_write_advance(ring, at);
}

// Gives a record read from a ring's read end back as room.
void jackReleaseRecord(jack_ringbuffer_t* ring, const RingHandOver& handOver, std::size_t bytes) {
    handOver.read();
    jack_ringbuffer_read_advance(ring, bytes);
}

} // namespace

// Owners of libjack's objects (named: the state's fields use them).
namespace jack_owners {

struct JackClientCloser {
    void operator()(jack_client_t* client) const {
        if (client != nullptr) jack_client_close(client);
    }
};
using JackClient = std::unique_ptr<jack_client_t, JackClientCloser>;

struct JackRingFree {
    void operator()(jack_ringbuffer_t* ring) const {
        if (ring != nullptr) jack_ringbuffer_free(ring);
    }
};
using JackRing = std::unique_ptr<jack_ringbuffer_t, JackRingFree>;

} // namespace jack_owners

struct SimJackPorts::State {
    using JackClient = jack_owners::JackClient;
    using JackRing = jack_owners::JackRing;

    Receive receive;
    Shutdown shutdown;
    std::string outputName;
    std::string inputName;
    JackClient outputs;
    JackClient inputs;
    std::array<jack_port_t*, kSimPortCount> outPorts{};
    std::array<jack_port_t*, kSimPortCount> inPorts{};
    // Messages to send: per port, records of a 4-byte length and the bytes,
    // written under the port's lock, read by the output client's process thread.
    std::array<JackRing, kSimPortCount> outQueues;
    std::array<RingHandOver, kSimPortCount> outHandOvers;
    std::array<std::mutex, kSimPortCount> outLocks;
    // Bytes of the first record already sent (process thread only).
    std::array<std::size_t, kSimPortCount> outSent{};
    // Received events: records of a port byte, a 4-byte length and the bytes,
    // written by the input client's process thread, read by the worker.
    JackRing inQueue;
    RingHandOver inHandOver;
    sem_t inReady;
    std::atomic<bool> stopping{false};
    std::atomic<UINT32> inDropped{0};
    std::atomic<bool> shutdownReported{false};
    std::thread worker;

    static int processOutputs(jack_nframes_t frames, void* self);
    static int processInputs(jack_nframes_t frames, void* self);
    static void serverGone(void* self);
    void work();
};

int SimJackPorts::State::processOutputs(jack_nframes_t frames, void* self) {
    auto* state = static_cast<State*>(self);
    for (int i = 0; i < kSimPortCount; ++i) {
        void* buffer = jack_port_get_buffer(state->outPorts[i], frames);
        jack_midi_clear_buffer(buffer);
        jack_ringbuffer_t* queue = state->outQueues[i].get();
        const RingHandOver& handOver = state->outHandOvers[i];
        std::size_t& sent = state->outSent[i];
        while (jack_ringbuffer_read_space(queue) >= kJackRecordHeader) {
            handOver.beforeReading();
            UINT32 length = 0;
            jackCopyOut(queue, 0, &length, kJackRecordHeader);
            if (jack_ringbuffer_read_space(queue) < kJackRecordHeader + length) break; // records come whole: a guard
            const std::size_t room = jack_midi_max_event_size(buffer);
            if (room == 0) break;
            const std::size_t chunk = std::min<std::size_t>(length - sent, room);
            jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, chunk);
            if (event == nullptr) break;
            jackCopyOut(queue, kJackRecordHeader + sent, event, chunk);
            sent += chunk;
            if (sent < length) break; // the rest in the next period
            jackReleaseRecord(queue, handOver, kJackRecordHeader + length);
            sent = 0;
        }
    }
    return 0;
}

int SimJackPorts::State::processInputs(jack_nframes_t frames, void* self) {
    auto* state = static_cast<State*>(self);
    bool wrote = false;
    for (int i = 0; i < kSimPortCount; ++i) {
        void* buffer = jack_port_get_buffer(state->inPorts[i], frames);
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t e = 0; e < count; ++e) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, e) != 0 || event.size == 0) continue;
            const UINT32 length = static_cast<UINT32>(event.size);
            if (jack_ringbuffer_write_space(state->inQueue.get()) < 1 + kJackRecordHeader + length) {
                state->inDropped.fetch_add(1);
                continue;
            }
            const char port = static_cast<char>(i + 1);
            jackWriteRecord(state->inQueue.get(), state->inHandOver,
                            {{&port, 1}, {&length, kJackRecordHeader}, {event.buffer, length}});
            wrote = true;
        }
    }
    if (wrote) sem_post(&state->inReady);
    return 0;
}

void SimJackPorts::State::serverGone(void* self) {
    auto* state = static_cast<State*>(self);
    if (!state->shutdownReported.exchange(true) && state->shutdown) state->shutdown();
}

void SimJackPorts::State::work() {
    std::vector<UINT8> message;
    UINT32 reportedDrops = 0;
    while (true) {
        while (sem_wait(&inReady) != 0) {
        }
        if (stopping.load()) return;
        jack_ringbuffer_t* queue = inQueue.get();
        while (jack_ringbuffer_read_space(queue) >= 1 + kJackRecordHeader) {
            inHandOver.beforeReading();
            char header[1 + kJackRecordHeader];
            jackCopyOut(queue, 0, header, sizeof header);
            UINT32 length = 0;
            std::memcpy(&length, header + 1, kJackRecordHeader);
            if (jack_ringbuffer_read_space(queue) < sizeof header + length) break;
            message.resize(length);
            jackCopyOut(queue, sizeof header, message.data(), length);
            jackReleaseRecord(queue, inHandOver, sizeof header + length);
            if (receive) receive(header[0], message.data(), message.size());
        }
        const UINT32 drops = inDropped.load();
        if (drops != reportedDrops) {
            std::fprintf(stderr, "tollan-siminstrument: %u received messages did not fit the queue\n",
                         static_cast<unsigned>(drops - reportedDrops));
            reportedDrops = drops;
        }
    }
}

std::vector<std::string> SimJackPorts::clientNameCandidates(const std::string& deviceName) {
    std::vector<std::string> names{deviceName};
    for (std::size_t end = deviceName.rfind(' '); end != std::string::npos && end > 0;
         end = deviceName.rfind(' ', end - 1)) {
        names.push_back(deviceName.substr(0, end));
    }
    return names;
}

namespace {

// The first candidate free in the server; null and the reason otherwise.
jack_owners::JackClient jackOpenClient(const std::vector<std::string>& candidates, const std::string& taken,
                                       std::string& name, std::string& error) {
    for (const std::string& candidate : candidates) {
        if (candidate == taken) continue;
        jack_status_t status{};
        jack_client_t* client = jack_client_open(
            candidate.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
        if (client != nullptr) {
            name = candidate;
            return jack_owners::JackClient(client);
        }
        // A name in use comes back as JackNameNotUnique or, with an exact name
        // asked for, as a server error; an unreachable server as JackServerFailed.
        const bool taken =
            (status & (JackNameNotUnique | JackServerError)) != 0 && (status & JackServerFailed) == 0;
        if (!taken) {
            char text[96];
            std::snprintf(text, sizeof text, "no JACK server answered (status 0x%x)",
                          static_cast<unsigned>(status));
            error = text;
            return nullptr;
        }
    }
    error = "every client name for the ports is taken";
    return nullptr;
}

} // namespace

std::unique_ptr<SimJackPorts> SimJackPorts::open(const std::string& deviceName, Receive receive,
                                                 Shutdown shutdown, std::string* error) {
    jack_set_info_function(&jackToStderr);
    jack_set_error_function(&jackToStderr);
    auto state = std::make_unique<State>();
    state->receive = std::move(receive);
    state->shutdown = std::move(shutdown);
    std::string why;
    auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        return nullptr;
    };
    for (auto& queue : state->outQueues) {
        queue.reset(jack_ringbuffer_create(kJackOutputQueueBytes));
        if (!queue) return fail("no memory for the output queues");
    }
    state->inQueue.reset(jack_ringbuffer_create(kJackInputQueueBytes));
    if (!state->inQueue) return fail("no memory for the input queue");
    if (sem_init(&state->inReady, 0, 0) != 0) return fail("no semaphore");

    const std::vector<std::string> candidates = clientNameCandidates(deviceName);
    state->outputs = jackOpenClient(candidates, std::string(), state->outputName, why);
    if (!state->outputs) {
        sem_destroy(&state->inReady);
        return fail(why);
    }
    state->inputs = jackOpenClient(candidates, state->outputName, state->inputName, why);
    if (!state->inputs) {
        sem_destroy(&state->inReady);
        return fail(why);
    }
    for (int port = 1; port <= kSimPortCount; ++port) {
        const std::string name = deviceName + " Port" + std::to_string(port);
        state->outPorts[port - 1] = jack_port_register(state->outputs.get(), name.c_str(),
                                                       JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        state->inPorts[port - 1] =
            jack_port_register(state->inputs.get(), name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (state->outPorts[port - 1] == nullptr || state->inPorts[port - 1] == nullptr) {
            sem_destroy(&state->inReady);
            return fail("cannot register the JACK port " + name);
        }
    }
    // From here the destructor undoes everything.
    std::unique_ptr<SimJackPorts> ports(new SimJackPorts(std::move(state)));
    State* s = ports->m_state.get();
    s->worker = std::thread([s] { s->work(); });
    jack_set_process_callback(s->outputs.get(), &State::processOutputs, s);
    jack_set_process_callback(s->inputs.get(), &State::processInputs, s);
    jack_on_shutdown(s->outputs.get(), &State::serverGone, s);
    jack_on_shutdown(s->inputs.get(), &State::serverGone, s);
    if (jack_activate(s->outputs.get()) != 0 || jack_activate(s->inputs.get()) != 0)
        return fail("cannot activate the JACK clients");
    return ports;
}

SimJackPorts::SimJackPorts(std::unique_ptr<State> state) : m_state(std::move(state)) {}

SimJackPorts::~SimJackPorts() {
    State& s = *m_state;
    // Closing deactivates: no process callback runs after it.
    s.outputs.reset();
    s.inputs.reset();
    s.stopping.store(true);
    sem_post(&s.inReady);
    if (s.worker.joinable()) s.worker.join();
    sem_destroy(&s.inReady);
}

bool SimJackPorts::send(int port, const Bytes& bytes) {
    if (port < 1 || port > kSimPortCount || bytes.empty()) return false;
    State& s = *m_state;
    std::lock_guard guard(s.outLocks[port - 1]);
    jack_ringbuffer_t* queue = s.outQueues[port - 1].get();
    const UINT32 length = static_cast<UINT32>(bytes.size());
    if (jack_ringbuffer_write_space(queue) < kJackRecordHeader + length) return false;
    jackWriteRecord(queue, s.outHandOvers[port - 1], {{&length, kJackRecordHeader}, {bytes.data(), length}});
    return true;
}

const std::string& SimJackPorts::outputClientName() const {
    return m_state->outputName;
}
const std::string& SimJackPorts::inputClientName() const {
    return m_state->inputName;
}

} // namespace tollan_sim
