/*
 * Checks the record format and the tables beneath the stream ports without any port or event
 * manager. Records are appended to a memory holder, which is rewound and read back until the
 * reader reports End, or Truncated for a length that cannot be right. The remaining tests fix port
 * names, table entries and constants, and the kind and filter bit given to each MIDI message.
 */
#include "services/events/Convertor.h"
#include "services/stream/StreamRecords.h"
#include "services/stream/StreamTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace StrmSrv_tollan;
using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

// The first number picks the media prefix, the second the group name and the third the instance;
// true gives a sink name and false a source name.
TEST(StreamTables, PortNames) {
    EXPECT_EQ(makeStreamPortName(1, 28, 2, true), "Audio_Voice_2_Snk");
    EXPECT_EQ(makeStreamPortName(0, 1, 0, false), "MIDI_Sequencer_Track_0_Src");
    EXPECT_EQ(makeStreamPortName(0, 10, 0, true), "MIDI_Keyboard_0_Snk");
    EXPECT_EQ(makeStreamPortName(2, 35, 12, false), "Video_KeybankSelecter_12_Src");
    // Outside the tables: no name rather than a read past them.
    EXPECT_EQ(makeStreamPortName(3, 1, 0, false), "");
    // 35 is accepted above, so 36 is the first group index to be refused.
    EXPECT_EQ(makeStreamPortName(0, 36, 0, false), "");
}

// Indexes and values are written as plain numbers, so reordering a table or renumbering a constant
// fails here.
TEST(StreamTables, TablesAndConstants) {
    EXPECT_STREQ(GroupNameTable[0], "Void");
    EXPECT_STREQ(GroupNameTable[24], "CtrlFunc2_Common");
    EXPECT_STREQ(GroupNameTable[35], "KeybankSelecter");
    EXPECT_STREQ(PatcherPortNameTable[0], "Port_PatcherMIDI");
    EXPECT_STREQ(PatcherPortNameTable[2], "Port_PatcherVideo");
    EXPECT_STREQ(StreamModelNameTable[1], "Model_StreamAudio");
    EXPECT_EQ(EvtTyp_Stream_Add_Group, 0u);
    EXPECT_EQ(EvtTyp_Stream_Add_Port, 1u);
    EXPECT_EQ(EvtTyp_Stream_Remove_Group, 2u);
    EXPECT_EQ(MIDIFilter_SongControl, 0x0200);
    EXPECT_EQ(MIDIFilter_RealClock, 0x0100);
}

TEST(StreamRecords, MIDIRecordLayout) {
    MemoryHolder h(996);
    UINT8 const msg[] = {0x90, 0x3C, 0x64};
    appendMIDIRecord(h, 11, msg, 3);
    // Four length bytes, four group bytes, three message bytes and one byte of padding.
    ASSERT_EQ(h.getSize(), 12u);
    UINT32 words[2];
    std::memcpy(words, h.getPointer(), 8);
    EXPECT_EQ(words[0], 7u);
    EXPECT_EQ(words[1], 11u);
    UINT8 const tail[] = {0x90, 0x3C, 0x64, 0x00};
    EXPECT_EQ(std::memcmp(h.getPointer() + 8, tail, 4), 0);
}

TEST(StreamRecords, GenericRecordsReadBack) {
    MemoryHolder h(996);
    appendStreamRecord(h, "abcde", 5);
    appendStreamRecord(h, "xy", 2);
    appendStreamRecord(h, nullptr, 0);
    // Each record has a four-byte length word and data padded to a multiple of four: 5 bytes take
    // 8, 2 take 4 and none take 0, 24 bytes in all.
    EXPECT_EQ(h.getSize(), 4u + 8u + 4u + 4u + 4u);
    h.rewind();
    StreamRecord r;
    ASSERT_EQ(readStreamRecord(h, r), RecordRead::Record);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(r.data), r.length), "abcde");
    ASSERT_EQ(readStreamRecord(h, r), RecordRead::Record);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(r.data), r.length), "xy");
    ASSERT_EQ(readStreamRecord(h, r), RecordRead::Record);
    EXPECT_EQ(r.length, 0u);
    // End comes only after the empty record has been returned as a record of its own.
    EXPECT_EQ(readStreamRecord(h, r), RecordRead::End);
}

// The holder is marked 1 for reversed words, so the reader must swap length and group but leave
// the message bytes alone. The length 6 covers the group and two message bytes.
TEST(StreamRecords, ReversedLengthAndGroup) {
    MemoryHolder h(1, 996);
    Convertor::encode(h, UINT32(0x06000000)); // 6 byte-reversed
    Convertor::encode(h, UINT32(0x0B000000)); // 11 byte-reversed
    UINT8 const msg[] = {0xC0, 0x05};
    UINT32 at = h.getCurrentOffset(2);
    std::memcpy(h.convertToPointer(at), msg, 2);
    h.rewind();
    StreamRecord r;
    ASSERT_EQ(readMIDIRecord(h, r), RecordRead::Record);
    EXPECT_EQ(r.length, 2u);
    EXPECT_EQ(r.groupId, 11u);
    EXPECT_EQ(r.data[0], 0xC0);
    // The two message bytes were written without padding after them, and the reader still reports
    // a clean end.
    EXPECT_EQ(readMIDIRecord(h, r), RecordRead::End);
}

// A record whose length cannot be right is reported as Truncated, and the holder keeps its size.
TEST(StreamRecords, RecordsThatDoNotFitAreRefused) {
    struct Case {
        char const* name;
        std::vector<UINT32> words;
    };
    // A MIDI length includes the four group bytes, so 3 is impossible. 0xFFFFFFFF guards the
    // arithmetic: rounded up to a multiple of four in 32 bits it would become 0 and seem to fit.
    std::vector<Case> const cases{
        {"length beyond payload", {400, 11, 0x00643C90}},
        {"MIDI length below 4", {3, 11}},
        {"only a length word", {7}},
        {"huge length", {0xFFFFFFFF, 11}},
    };
    for (auto const& c : cases) {
        MemoryHolder h(996);
        for (UINT32 w : c.words) Convertor::encode(h, w);
        UINT32 size = h.getSize();
        h.rewind();
        StreamRecord r;
        EXPECT_EQ(readMIDIRecord(h, r), RecordRead::Truncated) << c.name;
        EXPECT_EQ(h.getSize(), size) << c.name;
    }
    MemoryHolder g(996);
    // The generic reader has the same limit: nine bytes are claimed and only four follow.
    Convertor::encode(g, UINT32(9));
    Convertor::encode(g, UINT32(1));
    g.rewind();
    StreamRecord r;
    EXPECT_EQ(readStreamRecord(g, r), RecordRead::Truncated);
}

// The status byte must match exactly, so 0x91 is unknown while 0x90 is a note on, and a message
// too short for its kind is unknown too. Filter 0 means that no filter bit applies.
TEST(StreamRecords, ClassifyMessages) {
    struct Case {
        std::vector<UINT8> bytes;
        MIDIKind kind;
        UINT16 filter;
    };
    // Some kinds need more than the status byte: controllers up to 119 take the controller filter
    // but 0x79 the mode filter, and 0xFF is real-time alone but a meta event with data.
    std::vector<Case> const cases{
        {{0x80, 60, 0}, MIDIKind::NoteOff, MIDIFilter_Note},
        {{0x90, 60, 100}, MIDIKind::NoteOn, MIDIFilter_Note},
        {{0x91, 60, 100}, MIDIKind::Unknown, 0},
        {{0x90, 60}, MIDIKind::Unknown, 0}, // too short for its kind
        {{0xA0, 1, 2}, MIDIKind::PolyAfter, MIDIFilter_Poly},
        {{0xB0, 0x07, 0x64}, MIDIKind::ControlChange, MIDIFilter_Ctrl},
        {{0xB0, 119, 0}, MIDIKind::ControlChange, MIDIFilter_Ctrl},
        {{0xB0, 0x79, 0}, MIDIKind::ControlChange, MIDIFilter_Mode},
        {{0xC0, 5}, MIDIKind::ProgramChange, MIDIFilter_Patch},
        {{0xD0, 5}, MIDIKind::AfterTouch, MIDIFilter_After},
        {{0xE0, 0, 64}, MIDIKind::PitchBend, MIDIFilter_Pitch},
        {{0xF0, 0x43, 0xF7}, MIDIKind::SystemExclusive, MIDIFilter_SysEx},
        {{0xF7}, MIDIKind::SystemExclusive, MIDIFilter_SysEx},
        {{0xF2, 0, 0}, MIDIKind::SystemCommon, MIDIFilter_SongControl},
        {{0xF3, 1}, MIDIKind::SystemCommon, 0},
        {{0xF8}, MIDIKind::RealTime, MIDIFilter_RealClock},
        {{0xFA}, MIDIKind::RealTime, MIDIFilter_SongControl},
        {{0xFE}, MIDIKind::RealTime, 0},
        {{0xFF}, MIDIKind::RealTime, 0},
        {{0xFF, 0x2F, 0}, MIDIKind::MetaEvent, 0},
        {{0xF4}, MIDIKind::Unknown, 0},
        {{0x40}, MIDIKind::Unknown, 0},
    };
    for (auto const& c : cases) {
        MIDIClass k = classifyMIDIMessage(c.bytes.data(), static_cast<UINT32>(c.bytes.size()));
        // The cast prints the status as a number; a UINT8 would be streamed as a character.
        EXPECT_EQ(k.kind, c.kind) << int(c.bytes[0]);
        EXPECT_EQ(k.filter, c.filter) << int(c.bytes[0]);
    }
}
