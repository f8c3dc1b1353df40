/*
 * Feeds raw MIDI messages, each with a time inside the block, into the event recorder and checks
 * the state read back for a given time or for the block's end. The usual order is receive, then
 * beginBlock, which turns what was recorded into the block's events, then the queries; endBlock
 * retires those events so that the next block starts from the state they left. Notes, controllers
 * and pitch bend are kept in separate buffers, whose event counts and next event times are checked
 * too. Two tests go below the event object and drive the note buffer or the note info directly.
 */
#include "addons/effects/toolkit/ZMidiEvent.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// The upper four bits give the kind of message, the lower four the channel, here zero. The values
// lie above a signed char's range, hence the casts.
constexpr char kNoteOn = static_cast<char>(0x90);
constexpr char kNoteOff = static_cast<char>(0x80);
constexpr char kControl = static_cast<char>(0xB0);
constexpr char kBend = static_cast<char>(0xE0);

// Gives the first note event strictly later than the given time, or -1 when none follows: with
// events at 10 and 100, asking from 10 gives 100 and asking from 100 gives -1.
SINT32 noteTime(const ZMidiEvent& event, SINT32 time) {
    return event.noteInfo().buffer().nextEventTime(time);
}

// Reads just the places below the held count, in order of pressing, so a test can compare the
// whole list at once. Places beyond the count read as 255.
std::vector<SINT32> heldList(const ZMidiEvent& event) {
    std::vector<SINT32> list;
    for (SINT32 i = 0; i < event.heldCountAtEnd(); ++i)
        list.push_back(event.heldNoteAtEnd(i));
    return list;
}

TEST(ZMidiEventTest, InitialStateHasNothingHeldCentredBendAndZeroControllers) {
    ZOldMidiEvent_tollan event;
    // 8192 is the middle of the 14-bit range 0 to 16383. These queries must work before any
    // message or block has been seen.
    EXPECT_EQ(event.pitchBendAtEnd(), 8192);
    EXPECT_EQ(event.pitchBendAt(0), 8192);
    EXPECT_EQ(event.lastNoteAtEnd(), -1);
    EXPECT_EQ(event.heldCountAtEnd(), 0);
    // 255 marks an empty place in the held list, while -1 stands for no last note.
    EXPECT_EQ(event.heldNoteAtEnd(0), 255);
    for (SINT32 cc = 0; cc < 128; ++cc)
        ASSERT_EQ(event.controllerAtEnd(cc), 0) << cc;
    EXPECT_EQ(event.lastNoteAtChar(0), -1);
    EXPECT_EQ(event.selectedControllerAt(0), 0);
}

// Pressing 60, 64, 60 must leave two entries, not three: the second press of 60 takes out its old
// entry and appends a new one, giving 64, 60. The velocity is that of the latest press.
TEST(ZMidiEventTest, RepeatedNoteOnMovesTheNoteToTheEndOfTheHeldList) {
    ZMidiEvent event;
    event.receive(kNoteOn, 60, 100, 0);
    event.receive(kNoteOn, 64, 90, 1);
    event.receive(kNoteOn, 60, 80, 2);
    event.beginBlock();
    EXPECT_EQ(heldList(event), (std::vector<SINT32>{64, 60}));
    EXPECT_EQ(event.heldNoteAtEnd(2), 255); // freed place
    EXPECT_EQ(event.lastNoteAtEnd(), 60);
    EXPECT_EQ(event.velocityAtEnd(60), 80);
    EXPECT_EQ(event.velocityAtEnd(64), 90);
}

// Releases the middle one of three held notes, so the list has to close the gap: 60, 62, 64
// becomes 60, 64, and the last note stays 64.
TEST(ZMidiEventTest, NoteOffAndZeroVelocityNoteOnBothReleaseTheNote) {
    struct Case {
        const char* name;
        char status;
        char velocity;
    };
    // In the third case the low four bits of 0x85 name another channel than the one the note was
    // pressed on, and the note is released all the same: held notes are not kept apart by channel.
    const Case cases[] = {{"note off", kNoteOff, 64},
                          {"note on velocity 0", kNoteOn, 0},
                          {"note off on channel 5", static_cast<char>(0x85), 0}};
    for (const Case& c : cases) {
        ZMidiEvent event;
        event.receive(kNoteOn, 60, 100, 0);
        event.receive(kNoteOn, 62, 100, 0);
        event.receive(kNoteOn, 64, 100, 0);
        event.receive(c.status, 62, c.velocity, 5);
        event.beginBlock();
        EXPECT_FALSE(event.isNoteOnAtEnd(62)) << c.name;
        EXPECT_EQ(heldList(event), (std::vector<SINT32>{60, 64})) << c.name;
        EXPECT_EQ(event.lastNoteAtEnd(), 64) << c.name;
    }
}

TEST(ZMidiEventTest, NoteOffForANoteNotHeldStillRecordsAndKeepsTheList) {
    ZMidiEvent event;
    event.receive(kNoteOn, 60, 100, 0);
    event.receive(kNoteOff, 70, 0, 3);
    event.beginBlock();
    EXPECT_EQ(heldList(event), (std::vector<SINT32>{60}));
    // The release changed nothing in the list, yet it counts as an event at time 3, so code that
    // steps from event to event will stop there.
    EXPECT_EQ(noteTime(event, 0), 3);
}

// A message takes effect at its own time: pressed at 10 and released at 100, the note is on from
// 10 up to and including 99.
TEST(ZMidiEventTest, StatesWithinOneBlockFollowTheEventTimes) {
    ZMidiEvent event;
    event.receive(kNoteOn, 60, 100, 10);
    event.receive(kNoteOff, 60, 0, 100);
    event.beginBlock();
    EXPECT_FALSE(event.isNoteOnAt(60, 5));
    EXPECT_TRUE(event.isNoteOnAt(60, 10));
    EXPECT_TRUE(event.isNoteOnAt(60, 50));
    EXPECT_EQ(event.velocityAt(60, 50), 100);
    EXPECT_FALSE(event.isNoteOnAt(60, 100));
    EXPECT_FALSE(event.isNoteOnAt(60, 200));
    EXPECT_EQ(noteTime(event, -1), 10);
    EXPECT_EQ(noteTime(event, 10), 100);
    EXPECT_EQ(noteTime(event, 100), -1);
    EXPECT_EQ(event.heldCountAt(50), 1);
    EXPECT_EQ(event.lastNoteAt(50), 60);
    EXPECT_EQ(event.lastNoteAt(200), -1);
}

TEST(ZMidiEventTest, BlocksRetireTheirEventsAndTheNextBlockStartsWhereTheLastEnded) {
    ZMidiEvent event;
    event.receive(kNoteOn, 60, 100, 10);
    // Recorded but not yet a block's event: the block-end view is unchanged.
    EXPECT_FALSE(event.isNoteOnAtEnd(60));
    event.beginBlock();
    EXPECT_TRUE(event.isNoteOnAtEnd(60));
    event.endBlock();

    // Times count from the start of the block the message belongs to, so this 20 is not 10 after
    // the press but 20 into the second block.
    event.receive(kNoteOff, 60, 0, 20);
    event.beginBlock();
    EXPECT_TRUE(event.isNoteOnAt(60, 0)); // in force from the previous block
    EXPECT_TRUE(event.isNoteOnAt(60, 19));
    EXPECT_FALSE(event.isNoteOnAt(60, 20));
    EXPECT_EQ(noteTime(event, 0), 20);
    event.endBlock();

    event.beginBlock(); // an empty block keeps the last state throughout
    EXPECT_FALSE(event.isNoteOnAt(60, 0));
    EXPECT_EQ(noteTime(event, 0), -1);
}

TEST(ZMidiEventTest, EventCountCoversTheBlockNotWhatIsRecordedAfterIt) {
    ZMidiNoteBuffer buffer;
    // The buffer needs a starting state before anything is recorded; blocks without earlier events
    // read from it.
    buffer.reset(KVP_MidiNote_Data{});
    KVP_MidiNote_Data state;
    state.count = 1;
    buffer.record(state, 1);
    buffer.record(state, 2);
    buffer.beginBlock();
    // Recorded while a block is open, so it belongs to the next one: the count stays 2 now, drops
    // to 0 at endBlock and becomes 1 at the next beginBlock.
    buffer.record(state, 3);
    EXPECT_EQ(buffer.eventCount(), 2);
    buffer.endBlock();
    EXPECT_EQ(buffer.eventCount(), 0);
    buffer.beginBlock();
    EXPECT_EQ(buffer.eventCount(), 1);
    KVP_MidiNote_Data out;
    buffer.getLatestState(out);
    EXPECT_EQ(out.count, 1);
}

// 200 blocks of three messages make 600, which is more than two rounds of a 256-entry ring. Since
// each block is retired before the next, no more than three events are waiting at a time.
TEST(ZMidiEventTest, TheRingWrapsAroundAfter256Messages) {
    ZMidiEvent event;
    // Many blocks of three messages each carry the indices past the ring's end.
    for (SINT32 block = 0; block < 200; ++block) {
        // Neighbouring blocks get different values, so a stale entry from a wrong index would
        // show. In block 127 controller 7 goes from 127 to 0.
        const char value = static_cast<char>(block % 128);
        event.receive(kControl, 7, value, 1);
        event.receive(kControl, 7, static_cast<char>((block + 1) % 128), 2);
        event.receive(kControl, 8, value, 3);
        event.beginBlock();
        ASSERT_EQ(event.controllerAt(7, 1), block % 128) << block;
        ASSERT_EQ(event.controllerAt(7, 2), (block + 1) % 128) << block;
        ASSERT_EQ(event.controllerAtEnd(8), block % 128) << block;
        event.endBlock();
    }
}

// 255 is the largest number of messages a block can carry. One more brings the ring round to where
// it began, so the block reads as empty: the count is 0 and the controller keeps its starting
// value.
TEST(ZMidiEventTest, MoreThan255MessagesBetweenBlockEndsReadAsAnEmptyBlock) {
    ZMidiEvent event;
    for (SINT32 i = 0; i < 255; ++i)
        event.receive(kControl, 1, static_cast<char>(i % 128), i);
    event.beginBlock();
    EXPECT_EQ(event.controlChangeInfo().buffer().eventCount(), 255);
    // The last message has i = 254, which gives the value 126.
    EXPECT_EQ(event.controllerAtEnd(1), 254 % 128);
    event.endBlock();

    ZMidiEvent overfull;
    for (SINT32 i = 0; i < 256; ++i)
        overfull.receive(kControl, 1, 5, i);
    overfull.beginBlock();
    EXPECT_EQ(overfull.controlChangeInfo().buffer().eventCount(), 0);
    EXPECT_EQ(overfull.controllerAtEnd(1), 0);
}

// Controller 123 releases all held notes whatever its value and whatever the channel, here the
// fourth. It is still stored like an ordinary controller, and it acts at its own time: at 3 the
// notes sound, at 4 they are gone.
TEST(ZMidiEventTest, ControlChange123ClearsAllHeldNotes) {
    for (char value : {static_cast<char>(0), static_cast<char>(127)}) {
        ZMidiEvent event;
        event.receive(kNoteOn, 60, 100, 0);
        event.receive(kNoteOn, 67, 100, 0);
        event.receive(static_cast<char>(0xB3), 123, value, 4);
        event.beginBlock();
        EXPECT_EQ(event.heldCountAtEnd(), 0);
        EXPECT_FALSE(event.isNoteOnAtEnd(60));
        EXPECT_FALSE(event.isNoteOnAtEnd(67));
        EXPECT_EQ(event.lastNoteAtEnd(), -1);
        EXPECT_TRUE(event.isNoteOnAt(67, 3));
        EXPECT_EQ(event.controllerAtEnd(123), static_cast<UINT8>(value));
    }
}

// The first data byte holds the low seven bits, the second the high seven: value = lsb + 128 *
// msb. So 0x7F, 0x7F gives 127 + 16256 = 16383, and 0x00, 0x40 gives the centre, 8192.
TEST(ZMidiEventTest, PitchBendCombinesTheSevenBitHalves) {
    struct Case {
        char lsb, msb;
        SINT32 value;
    };
    const Case cases[] = {
        {0x00, 0x40, 8192}, {0x7F, 0x7F, 16383}, {0x00, 0x00, 0}, {0x01, 0x00, 1}, {0x00, 0x01, 128}};
    for (const Case& c : cases) {
        ZMidiEvent event;
        event.receive(kBend, c.lsb, c.msb, 0);
        event.beginBlock();
        EXPECT_EQ(event.pitchBendAtEnd(), c.value) << int(c.lsb) << " " << int(c.msb);
    }
}

// Messages of other kinds must not even leave an event behind, so the counts of all three buffers
// are checked as well as the states. Were one mistaken for a note or a controller, number 60 would
// show it.
TEST(ZMidiEventTest, OtherStatusesAreIgnored) {
    ZMidiEvent event;
    for (UINT8 status : {0xA0, 0xC0, 0xD0, 0xF0, 0x00})
        event.receive(static_cast<char>(status), 60, 100, 0);
    event.beginBlock();
    EXPECT_EQ(event.heldCountAtEnd(), 0);
    EXPECT_EQ(event.controllerAtEnd(60), 0);
    EXPECT_EQ(event.pitchBendAtEnd(), 8192);
    EXPECT_EQ(noteTime(event, -1), -1);
    EXPECT_EQ(event.noteInfo().buffer().eventCount(), 0);
    EXPECT_EQ(event.controlChangeInfo().buffer().eventCount(), 0);
    EXPECT_EQ(event.pitchBendInfo().buffer().eventCount(), 0);
}

// Both messages have time 0. The second must start from the state the first left, not from the
// state at the block's start, or controller 1 would be back at 0.
TEST(ZMidiEventTest, MessagesOfOneBlockBuildOnEachOtherInArrivalOrder) {
    ZMidiEvent event;
    event.receive(kControl, 1, 10, 0);
    event.receive(kControl, 2, 20, 0);
    event.beginBlock();
    EXPECT_EQ(event.controllerAtEnd(1), 10);
    EXPECT_EQ(event.controllerAtEnd(2), 20);
}

// Asking uses up the change: the first call after a new state answers true, the next false. Both
// query names share this memory, as the mixed calls show, so two independent readers of one event
// would take changes from each other.
TEST(ZMidiEventTest, NotesChangedAnswersTrueOnceAfterEachChange) {
    ZOldMidiEvent_tollan event;
    EXPECT_FALSE(event.notesChanged(0));
    event.receive(kNoteOn, 60, 100, 0);
    event.beginBlock();
    EXPECT_TRUE(event.notesChanged(0));
    EXPECT_FALSE(event.notesChanged(0));
    EXPECT_FALSE(event.notesChangedAt(10));
    event.endBlock();
    // Same note again with another velocity: a change of velocity alone counts.
    event.receive(kNoteOn, 60, 50, 0);
    event.beginBlock();
    EXPECT_TRUE(event.notesChangedAt(0));
    EXPECT_FALSE(event.notesChanged(0));
}

// Sorting affects just the copy handed out. The held list stays in order of pressing, so its first
// place is still 72 while the sorted output starts with 48.
TEST(ZMidiEventTest, SortedHeldNotesAreInAscendingNoteOrder) {
    ZOldMidiEvent_tollan event;
    event.receive(kNoteOn, 72, 100, 0);
    event.receive(kNoteOn, 48, 100, 0);
    event.receive(kNoteOn, 60, 100, 5);
    event.beginBlock();
    // One place for each possible note number. It is zeroed so that a write beyond the returned
    // count would show.
    std::array<char, 128> out{};
    ASSERT_EQ(event.sortedHeldNotesAtEnd(out.data()), 3);
    EXPECT_EQ(out[0], 48);
    EXPECT_EQ(out[1], 60);
    EXPECT_EQ(out[2], 72);
    EXPECT_EQ(out[3], 0); // nothing beyond the count
    out = {};
    // At time 1 the note pressed at 5 is not yet held, leaving 48 and 72.
    ASSERT_EQ(event.sortedHeldNotesAt(1, out.data()), 2);
    EXPECT_EQ(out[0], 48);
    EXPECT_EQ(out[1], 72);
    EXPECT_EQ(event.heldCountAtShort(1), 2);
    EXPECT_EQ(event.heldNoteAtEndShort(0), 72);
    // 72 and 48 share time 0; the one that arrived later counts as the last note.
    EXPECT_EQ(event.lastNoteAtChar(0), 48);
}

// Notes 0 to 126 fill places 0 to 126. Note 127 is then written to place 127, but the count stays
// at 127, so that place lies outside the counted list: the last note is still 126, although note
// 127 reads as on.
TEST(ZMidiEventTest, WithAllPlacesTakenAFurtherNoteReusesTheLastPlace) {
    ZMidiEvent event;
    for (SINT32 note = 0; note < 127; ++note)
        event.receive(kNoteOn, static_cast<char>(note), 1, 0);
    event.receive(kNoteOn, 127, 1, 0);
    event.beginBlock();
    EXPECT_EQ(event.heldCountAtEnd(), 127);
    EXPECT_EQ(event.heldNoteAtEnd(127), 127);
    EXPECT_EQ(event.lastNoteAtEnd(), 126);
    EXPECT_TRUE(event.isNoteOnAtEnd(127));
}

TEST(ZMidiEventTest, SelectedControllerFollowsTheControllerOverTheBlock) {
    ZOldMidiEvent_tollan event;
    event.setSelectedController(11);
    event.receive(kControl, 11, 40, 0);
    event.receive(kControl, 11, 90, 64);
    event.receive(kControl, 12, 5, 70);
    event.beginBlock();
    EXPECT_EQ(event.selectedControllerAt(0), 40);
    EXPECT_EQ(event.selectedControllerAt(63), 40);
    EXPECT_EQ(event.selectedControllerAt(64), 90);
    // After the last event its value holds for any later time, and the message for controller 12
    // does not disturb the selected one.
    EXPECT_EQ(event.selectedControllerAt(500), 90);
    EXPECT_EQ(event.controllerValueAt(12, 500), 5);
    EXPECT_EQ(event.selectedController(), 11);
}

TEST(ZMidiEventTest, NumbersOutsideTheMidiRangeNeverReadPastTheTables) {
    ZOldMidiEvent_tollan event;
    event.receive(kNoteOn, 60, 100, 0);
    // A data byte with its high bit set is read as seven bits.
    event.receive(kControl, static_cast<char>(0x87), static_cast<char>(0xC1), 0);
    event.beginBlock();
    EXPECT_EQ(event.controllerAtEnd(7), 0x41);
    // Numbers outside 0 to 127 get the answer of an empty entry instead of a table read: 0 for
    // velocities and controllers, 255 for places in the held list.
    EXPECT_EQ(event.velocityAtEnd(-1), 0);
    EXPECT_EQ(event.velocityAtEnd(128), 0);
    EXPECT_FALSE(event.isNoteOnAt(1000, 0));
    EXPECT_EQ(event.heldNoteAtEnd(128), 255);
    EXPECT_EQ(event.heldNoteAt(-1, 0), 255);
    EXPECT_EQ(event.controllerAtEnd(200), 0);
    // Depending on whether char is signed this is -112 or 144; both lie outside the table.
    EXPECT_EQ(event.controllerValueAt(static_cast<char>(0x90), 0), 0);
    // The selection itself is accepted; the range matters when the value is read.
    for (SINT16 selection : {SINT16(-1), SINT16(128), SINT16(1000)}) {
        event.setSelectedController(selection);
        EXPECT_EQ(event.selectedControllerAt(0), 0) << selection;
    }
}

// The two tables are indexed differently: velocities by note number, held notes by place in order
// of pressing. Each copy fills an array of 128 bytes supplied by the caller.
TEST(ZMidiEventTest, CopiesOutTheVelocityAndHeldTables) {
    ZMidiNoteInfo notes;
    notes.noteOn(kNoteOn, 3, 30, 0);
    notes.noteOn(kNoteOn, 1, 10, 8);
    notes.beginBlock();
    char velocities[128];
    char held[128];
    notes.copyVelocitiesAtEnd(velocities);
    notes.copyHeldAtEnd(held);
    EXPECT_EQ(velocities[3], 30);
    EXPECT_EQ(velocities[1], 10);
    EXPECT_EQ(velocities[0], 0);
    EXPECT_EQ(held[0], 3);
    EXPECT_EQ(held[1], 1);
    // In a signed char the empty mark 255 would compare as -1, hence the cast.
    EXPECT_EQ(static_cast<UINT8>(held[2]), 255);
    // Time 4 lies between the presses at 0 and 8, so note 1 must have no velocity yet and the
    // second place must be empty again.
    notes.copyVelocitiesAt(4, velocities);
    notes.copyHeldAt(4, held);
    EXPECT_EQ(velocities[1], 0);
    EXPECT_EQ(static_cast<UINT8>(held[1]), 255);
}

} // namespace
