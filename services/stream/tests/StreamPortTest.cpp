/*
 * Checks MIDI stream ports against exact bytes, with an in-process event manager carrying the
 * events. Sending tests connect a source port to a recording sink and compare whole payloads,
 * results and the source's note and pedal state. Receiving tests build a payload by hand, pass it
 * straight to receiveMain and compare the handler calls as text. A test that looks at one step
 * clears the recorded payloads or calls of the steps before it.
 */
#include "StreamTestSupport.h"

#include "services/events/Convertor.h"
#include "services/stream/StreamPortMIDI.h"
#include "services/stream/StreamTables.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace strm_test;
using namespace StrmSrv_tollan;

namespace {

// Wire publishes its sink under this name and connects to it; the tests use the same name to
// disconnect.
constexpr char SinkName[] = "MIDI_Keyboard_0_Snk";

// A MIDI port that records the messages its handlers receive.
class RecordingMIDIPort : public StreamPortMIDI {
public:
    using StreamPortMIDI::StreamPortMIDI;
    // Each handler call becomes one string of kind, data bytes and group: a note on of 60 at
    // velocity 100 in group 9 reads "on 3C64 g9".
    void receiveNoteOn(UINT8 n, UINT8 v, UINT32 g) override { calls.push_back("on " + hex({n, v}) + g_(g)); }
    void receiveNoteOff(UINT8 n, UINT8 v, UINT32 g) override { calls.push_back("off " + hex({n, v}) + g_(g)); }
    void receiveControlChange(UINT8 c, UINT8 v, UINT32 g) override { calls.push_back("cc " + hex({c, v}) + g_(g)); }
    void receiveProgramChange(UINT8 p, UINT32 g) override { calls.push_back("pc " + hex({p}) + g_(g)); }
    void receiveRealTimeMessage(UINT8 s, UINT32 g) override { calls.push_back("rt " + hex({s}) + g_(g)); }
    void receiveMetaEvent(UINT8 const* d, UINT32 n, UINT32 g) override {
        calls.push_back("meta " + hex(Bytes(d, d + n)) + g_(g));
    }
    void receiveSystemExclusive(UINT8 const* d, UINT32 n, UINT32 g) override {
        calls.push_back("sysex " + hex(Bytes(d, d + n)) + g_(g));
    }
    // Writes two upper-case digits per byte with no separator. Two digits and the terminator need
    // three of the four chars in buf.
    static std::string hex(Bytes const& b) {
        std::string s;
        char buf[4];
        for (UINT8 x : b) {
            std::snprintf(buf, sizeof buf, "%02X", x);
            s += buf;
        }
        return s;
    }
    static std::string g_(UINT32 g) { return " g" + std::to_string(g); }
    std::vector<std::string> calls;
};

// The manager is declared first because both ports take its pointer: members are built in this
// order and destroyed in reverse, so it outlives them. The sink is already public when the
// constructor body connects to it.
struct Wire {
    std::unique_ptr<EventPortManager> events = makeEventManager();
    RecordingSink sink{events.get(), SinkName};
    StreamPortMIDI source{events.get()};
    Wire() {
        // A send with group 0 goes out with this group, so 11 appears in the expected payloads; a
        // send that names its own group keeps it.
        source.setGroupId(11);
        EXPECT_EQ(source.connect(SinkName, "MIDI_Keyboard_0_Src"), 1u);
    }
};

// Puts raw bytes into a holder ready for reading. The default endian value 2 goes with words
// stored low byte first, as midiRecords writes them; 1 goes with reversed words.
MemoryHolder holderOf(Bytes const& bytes, UINT8 endian = 2) {
    MemoryHolder h(endian, 996);
    // An empty vector may return a null data pointer, which memcpy does not allow even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(h.convertToPointer(h.currentOffset(static_cast<UINT32>(bytes.size()))),
                                    bytes.data(), bytes.size());
    // Writing leaves the position behind the last byte, and receiveMain has to start at the first.
    h.rewind();
    return h;
}

} // namespace

TEST(StreamPortMIDI, NoteOnGoldenPayload) {
    Wire w;
    EXPECT_EQ(w.source.sendNoteOn(60, 100, 0), 1u);
    ASSERT_EQ(w.sink.payloads.size(), 1u);
    EXPECT_EQ(w.sink.events[0], 0u);
    // Spelled out rather than built with midiRecords, so the layout is checked independently of
    // that helper. The length 7 counts four group bytes and three message bytes; the final zero
    // pads the record to 12 bytes and is not counted.
    EXPECT_EQ(w.sink.payloads[0], (Bytes{7, 0, 0, 0, 11, 0, 0, 0, 0x90, 0x3C, 0x64, 0x00}));
    EXPECT_EQ((*w.source.getNoteOnCounter(0))[60], 1);
}

// Runs one send per case and compares its result and bytes. Result 28 means the filter refused the
// message; 1 also covers a send that had nothing to say.
TEST(StreamPortMIDI, SendOperationsAndFilters) {
    struct Case {
        char const* name;
        UINT16 filter;
        std::function<EventResult(StreamPortMIDI&)> send;
        EventResult result;
        Bytes payload; // empty: nothing sent
    };
    // For program changes and parameter numbers, 255 leaves a part out: sendProgramChange(255, 0,
    // 3, 0) sends both bank controllers but no 0xC0 message, and an NRPN with 255 for both data
    // values sends only its two number controllers. Multi-part sends arrive as several records in
    // one event. Controller 120 obeys the mode filter, not the controller filter.
    std::vector<Case> const cases{
        {"note filtered", MIDIFilter_Note, [](auto& p) { return p.sendNoteOn(60, 100, 0); }, 28, {}},
        {"program only", 0, [](auto& p) { return p.sendProgramChange(5, 255, 0, 0); }, 1,
         midiRecords({{11, {0xC0, 0x05}}})},
        {"bank only", 0, [](auto& p) { return p.sendProgramChange(255, 0, 3, 0); }, 1,
         midiRecords({{11, {0xB0, 0x00, 0x00}}, {11, {0xB0, 0x20, 0x03}}})},
        {"nothing", 0, [](auto& p) { return p.sendProgramChange(255, 255, 255, 0); }, 1, {}},
        {"nrpn", 0, [](auto& p) { return p.sendNRPN(1, 2, 255, 255, 0); }, 1,
         midiRecords({{11, {0xB0, 0x63, 0x01}}, {11, {0xB0, 0x62, 0x02}}})},
        {"rpn with data", 0, [](auto& p) { return p.sendRPN(0, 1, 64, 0, 5); }, 1,
         midiRecords({{5, {0xB0, 0x65, 0x00}}, {5, {0xB0, 0x64, 0x01}}, {5, {0xB0, 0x06, 0x40}},
                      {5, {0xB0, 0x26, 0x00}}})},
        {"mode message under ctrl filter", MIDIFilter_Ctrl, [](auto& p) { return p.sendControlChange(120, 0, 0); },
         1, midiRecords({{11, {0xB0, 120, 0}}})},
        {"mode message filtered", MIDIFilter_Mode, [](auto& p) { return p.sendControlChange(120, 0, 0); }, 28, {}},
        {"sysex not filtered by clock and song", MIDIFilter_RealClock | MIDIFilter_SongControl,
         [](auto& p) {
             // The two filters combine to 0x0300, and neither bit covers system exclusive
             // messages, so this one passes unchanged.
             UINT8 const d[] = {0xF0, 0x43, 0x10, 0xF7};
             return p.sendSystemExclusive(d, 4, 0);
         },
         1, midiRecords({{11, {0xF0, 0x43, 0x10, 0xF7}}})},
        {"sysex filtered", MIDIFilter_SysEx,
         [](auto& p) {
             UINT8 const d[] = {0xF0, 0xF7};
             return p.sendSystemExclusive(d, 2, 0);
         },
         28, {}},
        {"clock filtered", MIDIFilter_RealClock, [](auto& p) { return p.sendRealTimeMessage(0xF8, 0); }, 28, {}},
        {"start filtered by song control", MIDIFilter_SongControl,
         [](auto& p) { return p.sendRealTimeMessage(0xFA, 0); }, 28, {}},
        {"active sensing never filtered", 0x3FF, [](auto& p) { return p.sendRealTimeMessage(0xFE, 0); }, 1,
         midiRecords({{11, {0xFE}}})},
        {"song position filtered", MIDIFilter_SongControl,
         [](auto& p) {
             // Song position shares its filter bit with the start message 0xFA, although one goes
             // through sendSystemCommon and the other through sendRealTimeMessage.
             UINT8 const d[] = {0xF2, 0, 0};
             return p.sendSystemCommon(d, 3, 0);
         },
         28, {}},
        {"pitch bend", 0, [](auto& p) { return p.sendPitchBend(0x00, 0x40, 0); }, 1,
         midiRecords({{11, {0xE0, 0x00, 0x40}}})},
    };
    for (auto const& c : cases) {
        // A fresh pair of ports per case keeps filters and note counts from carrying over.
        Wire w;
        w.source.setSendMIDIFilter(c.filter);
        EXPECT_EQ(c.send(w.source), c.result) << c.name;
        if (c.payload.empty()) {
            EXPECT_TRUE(w.sink.payloads.empty()) << c.name;
        } else {
            ASSERT_EQ(w.sink.payloads.size(), 1u) << c.name;
            EXPECT_EQ(w.sink.payloads[0], c.payload) << c.name;
        }
        // The only note on in the table is refused by its filter, so this shows that a refused
        // note is not counted.
        EXPECT_EQ((*w.source.getNoteOnCounter(0))[60], 0) << c.name;
    }
}

// Disconnecting first sends the leaving sink whatever would stop its sound: the pedal back to 0,
// then one note off per counted note on. Key 60 was struck twice, so it is released twice.
TEST(StreamPortMIDI, LeavingASinkReleasesNotesAndPedalsInOneEvent) {
    Wire w;
    w.source.sendNoteOn(60, 100, 0);
    w.source.sendNoteOn(60, 90, 0);
    w.source.sendControlChange(64, 127, 0);
    EXPECT_EQ(w.source.getSustain(), 127);
    // Drops the three events sent above, leaving only what disconnect sends.
    w.sink.payloads.clear();
    EXPECT_EQ(w.source.disconnect(SinkName), 1u);
    ASSERT_EQ(w.sink.payloads.size(), 1u);
    EXPECT_EQ(w.sink.payloads[0],
              midiRecords({{11, {0xB0, 0x40, 0x00}}, {11, {0x80, 0x3C, 0x00}}, {11, {0x80, 0x3C, 0x00}}}));
    EXPECT_EQ(w.source.getServerPortsSum(), 0u);
    EXPECT_EQ(w.source.getSustain(), 0);
    EXPECT_EQ((*w.source.getNoteOnCounter(0))[60], 0);
}

// The leaving sink gets its releases, but the source keeps its pedal value and note count, since
// the second sink still holds the note and will need its own release later.
TEST(StreamPortMIDI, PedalsStayWhileOtherSinksHoldTheNotes) {
    Wire w;
    RecordingSink second(w.events.get(), "MIDI_Keyboard_1_Snk");
    ASSERT_EQ(w.source.connect("MIDI_Keyboard_1_Snk", "MIDI_Keyboard_0_Src"), 1u);
    w.source.sendNoteOn(61, 100, 3);
    w.source.sendControlChange(66, 1, 0);
    w.sink.payloads.clear();
    second.payloads.clear();
    w.source.disconnect(SinkName);
    ASSERT_EQ(w.sink.payloads.size(), 1u);
    // The pedal was sent with group 0 and is released in group 11, while the note is released in
    // group 3, where it was started.
    EXPECT_EQ(w.sink.payloads[0], midiRecords({{11, {0xB0, 0x42, 0x00}}, {3, {0x80, 0x3D, 0x00}}}));
    EXPECT_TRUE(second.payloads.empty());
    EXPECT_EQ(w.source.getSostenuto(), 1);
    EXPECT_EQ((*w.source.getNoteOnCounter(3))[61], 1);
}

// Counts stop at both ends: 300 note ons give 255 rather than wrapping to 44, and a note off
// without a note on leaves 0 rather than wrapping to 255.
TEST(StreamPortMIDI, CountersSaturateAndIgnoreNotesAbove127) {
    Wire w;
    for (int i = 0; i < 300; ++i) w.source.addNoteOn(5, 1, 0);
    w.source.addNoteOn(200, 1, 0);
    w.source.addNoteOff(6, 0, 0);
    auto const& counters = *w.source.getNoteOnCounter(0);
    EXPECT_EQ(counters[5], 255);
    EXPECT_EQ(counters[6], 0);
    // Note 200 with its top bit dropped would be 72, so that entry must stay untouched.
    EXPECT_EQ(counters[200 - 128], 0);
    w.source.flushEvent();
}

// The counters do not exist until a connect, so getNoteOnCounter returns null here; the other
// tests dereference it only after Wire has connected.
TEST(StreamPortMIDI, NoCountingBeforeTheFirstConnect) {
    auto events = makeEventManager();
    StreamPortMIDI port(events.get());
    EXPECT_EQ(port.sendNoteOn(60, 100, 0), 15u) << "connected to nothing";
    EXPECT_FALSE(port.hasNoteOnCounters());
    EXPECT_EQ(port.getNoteOnCounter(0), nullptr);
}

// Every record has its own group, so the recorded calls show which ones got through. Record 1 is
// dropped because 0x91 is not a known status, record 3 by the filter and record 6 for its length.
// Controller 0x79 counts as a mode message and passes the controller filter. 0xFF alone is a
// real-time message, but with data it is a meta event.
TEST(StreamPortMIDI, ReceiveDispatchAndFilter) {
    auto events = makeEventManager();
    RecordingMIDIPort port(events.get());
    port.setReceiveMIDIFilter(MIDIFilter_Ctrl);
    MemoryHolder h = holderOf(midiRecords({{1, {0x91, 0x3C, 0x64}},
                                           {2, {0xFF}},
                                           {3, {0xB0, 0x07, 0x64}},
                                           {4, {0xB0, 0x79, 0x00}},
                                           {5, {0xFF, 0x2F, 0x00}},
                                           {6, {0x90, 0x3C}}, // too short for a note on
                                           {7, {0xF0, 0x01, 0xF7}}}));
    // Skipped records do not change the result.
    EXPECT_EQ(port.receiveMain("src", 0, &h, nullptr), 1u);
    EXPECT_EQ(port.calls, (std::vector<std::string>{"rt FF g2", "cc 7900 g4", "meta FF2F00 g5", "sysex F001F7 g7"}));
}

TEST(StreamPortMIDI, ReceiveReversedWordsAndTruncatedRecords) {
    auto events = makeEventManager();
    RecordingMIDIPort port(events.get());
    // Only the length and group words are reversed; the message bytes keep their order.
    Bytes reversed = {0, 0, 0, 7, 0, 0, 0, 9, 0x90, 0x3C, 0x64, 0};
    MemoryHolder h = holderOf(reversed, 1);
    port.receiveMain("src", 0, &h, nullptr);
    EXPECT_EQ(port.calls, (std::vector<std::string>{"on 3C64 g9"}));

    port.calls.clear();
    Bytes cut = midiRecords({{1, {0xC0, 0x05}}});
    // Only five bytes follow this length word. The complete record before it is still delivered,
    // reading stops here, and the result stays 1.
    Bytes bad = {200, 0, 0, 0, 1, 0, 0, 0, 0x90}; // claims 200 bytes
    cut.insert(cut.end(), bad.begin(), bad.end());
    MemoryHolder t = holderOf(cut);
    UINT32 size = t.getSize();
    EXPECT_EQ(port.receiveMain("src", 0, &t, nullptr), 1u);
    EXPECT_EQ(port.calls, (std::vector<std::string>{"pc 05 g1"}));
    // A refused read must not have grown the holder to the claimed length.
    EXPECT_EQ(t.getSize(), size);
}

// The add methods only collect; flushEvent sends everything as one event and empties the
// collection. Flushing again with nothing collected returns 1 and sends no event.
TEST(StreamPortMIDI, CollectedRecordsGoInOneEvent) {
    Wire w;
    w.source.addNoteOn(60, 100, 0);
    w.source.addControlChange(7, 100, 2);
    w.source.setSendMIDIFilter(MIDIFilter_Patch);
    w.source.addProgramChange(1, 0, 0, 0); // filtered: nothing appended
    EXPECT_EQ(w.sink.payloads.size(), 0u);
    EXPECT_EQ(w.source.flushEvent(), 1u);
    ASSERT_EQ(w.sink.payloads.size(), 1u);
    EXPECT_EQ(w.sink.payloads[0], midiRecords({{11, {0x90, 0x3C, 0x64}}, {2, {0xB0, 0x07, 0x64}}}));
    EXPECT_EQ(w.source.getCollectedRecords().getSize(), 0u);
    EXPECT_EQ(w.source.flushEvent(), 1u);
    EXPECT_EQ(w.sink.payloads.size(), 1u);
}

TEST(StreamPort, SendResultsAndReentry) {
    Wire w;
    w.sink.result = 22;
    EXPECT_EQ(w.source.sendNoteOn(1, 1, 0), 2u) << "other results become 2";
    w.sink.result = 1;
    // Starts at 0, so the 1 expected below also proves that the hook ran.
    EventResult inner = 0;
    // The sink calls this while the outer send is still in progress. The inner send reports 1, yet
    // only the outer payload arrives.
    w.sink.onReceive = [&] { inner = w.source.sendNoteOn(2, 2, 0); };
    w.sink.payloads.clear();
    EXPECT_EQ(w.source.sendNoteOn(3, 3, 0), 1u);
    EXPECT_EQ(inner, 1u) << "a send from inside the delivery is dropped";
    EXPECT_EQ(w.sink.payloads.size(), 1u);
    EXPECT_FALSE(w.source.isSending());
}

// A plain StreamPort knows only length and data, so it receives a MIDI record with the group word
// in front: four group bytes and two message bytes, without padding.
TEST(StreamPort, GenericRecordsAreDeliveredWhole) {
    auto events = makeEventManager();
    class Collector : public StreamPort {
    public:
        using StreamPort::StreamPort;
        void receiveEvent(void* data, UINT32 length) override {
            auto* b = static_cast<UINT8*>(data);
            records.emplace_back(b, b + length);
        }
        std::vector<Bytes> records;
    } sink(events.get());
    sink.makePublic("Audio_Voice_0_Snk");
    StreamPortMIDI source(events.get());
    ASSERT_EQ(source.connect("Audio_Voice_0_Snk", "src"), 1u);
    EXPECT_EQ(source.sendProgramChange(9, 255, 255, 4), 1u);
    StreamPort raw(events.get());
    ASSERT_EQ(raw.connect("Audio_Voice_0_Snk", "raw"), 1u);
    raw.addData("abcde", 5);
    // An empty record is still a record and reaches the sink with length 0.
    raw.addData("", 0);
    EXPECT_EQ(raw.flushEvent(), 1u);
    ASSERT_EQ(sink.records.size(), 3u);
    EXPECT_EQ(sink.records[0], (Bytes{4, 0, 0, 0, 0xC0, 9})) << "a MIDI record is a generic one";
    EXPECT_EQ(sink.records[1], (Bytes{'a', 'b', 'c', 'd', 'e'}));
    EXPECT_TRUE(sink.records[2].empty());
}
