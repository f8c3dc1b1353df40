/*
 * Whole states are stored as snapshots in a ring, and three indexes split it: start to end is the
 * current block, end to write is what has arrived for the next one. record appends at the write
 * index, beginBlock moves the end up to it and carries the previous end state over as the new
 * start state, and endBlock retires the block by moving the start up to the end. Queries by sample
 * therefore belong between beginBlock and endBlock. The note, controller and pitch bend classes
 * each own one such buffer and differ in the state type it stores.
 */
#pragma once
// Sample-accurate MIDI state: each buffer records the state after every message
// with the sample offset at which it takes effect, and answers the state in force
// at any sample of the current block.
#include "include/tollan_types.h"

#include <array>

constexpr SINT32 kMidiBufferEntries = 256;
constexpr SINT32 kMidiNoteCount = 128;
constexpr UINT8 kMidiFreeHeldPlace = 255;
constexpr UINT16 kMidiPitchBendCentre = 8192;

constexpr std::array<UINT8, kMidiNoteCount> kvpFreeHeldList() {
    std::array<UINT8, kMidiNoteCount> list{};
    // Value initialization leaves zeros, and 0 is a valid note number, so free places need an
    // explicit marker outside 0..127.
    for (auto& place : list)
        place = kMidiFreeHeldPlace;
    return list;
}

// Note state. Default construction is the initial state: nothing held.
struct KVP_MidiNote_Data {
    std::array<SINT8, kMidiNoteCount> velocities{};             // 0 = not held
    std::array<UINT8, kMidiNoteCount> held = kvpFreeHeldList(); // note-on order, free places 255
    SINT32 count = 0;

    // Compares the held order and the free places too, so the same notes pressed in a different
    // order make unequal states.
    bool operator==(const KVP_MidiNote_Data&) const = default;
};

// Controller state: one value per controller number, all 0 initially.
struct KVP_MidiControlChange_Data {
    std::array<UINT8, kMidiNoteCount> values{};

    bool operator==(const KVP_MidiControlChange_Data&) const = default;
};

template <typename S, SINT32 N> class ZTemplateMidiBufferInfo {
public:
    struct Entry {
        S state{};
        SINT32 time = 0;
    };

    virtual ~ZTemplateMidiBufferInfo() = default;

    virtual void reset(const S& s) {
        m_startState = s;
        m_latestState = s;
        m_endState = s;
        m_startIndex = 0;
        m_writeIndex = 0;
        m_endIndex = 0;
    }

    virtual void record(const S& s, SINT32 time) {
        // An entry holds the whole state rather than the change, which lets stateRefAt answer from
        // one slot without replaying messages. Equal indexes mean empty, so at most 255 unretired
        // entries fit in the 256 slots.
        m_entries[m_writeIndex] = Entry{s, time};
        m_latestState = s;
        m_writeIndex = next(m_writeIndex);
    }

    virtual void getStartState(S& out) const { out = m_startState; }
    virtual void getLatestState(S& out) const { out = m_latestState; }
    virtual void getEndState(S& out) const { out = m_endState; }

    virtual void stateAt(S& out, SINT32 time) const { out = stateRefAt(time); }

    virtual const S& startStateRef() const { return m_startState; }
    virtual const S& latestStateRef() const { return m_latestState; }
    virtual const S& endStateRef() const { return m_endState; }

    // The state in force at sample `time` of the current block.
    virtual const S& stateRefAt(SINT32 time) const {
        SINT32 index = m_startIndex;
        SINT32 lastPassed = -1;
        // The scan stops at the first later entry, so it relies on entries being recorded in
        // ascending time order. With events at 0, 10 and 50, time 20 passes two entries and
        // answers the state stored at 10, while time 60 reaches the end and answers m_endState. Of
        // several entries at the same time the last one wins.
        while (index != m_endIndex && m_entries[index].time <= time) {
            lastPassed = index;
            index = next(index);
        }
        if (lastPassed < 0) return m_startState;
        if (index == m_endIndex) return m_endState;
        return m_entries[lastPassed].state;
    }

    // Adding N keeps the left side of % from going negative once the ring has wrapped: start 250
    // and end 4 give (4 - 250 + 256) % 256 = 10 events.
    virtual SINT32 eventCount() const { return (m_endIndex - m_startIndex + N) % N; }

    // Time of the block's first event after `time`; -1 when none.
    virtual SINT32 nextEventTime(SINT32 time) const {
        for (SINT32 index = m_startIndex; index != m_endIndex; index = next(index)) {
            // Strictly later, so a caller stepping from event to event gets past entries that
            // share a sample: with events at 10, 10 and 50, asking from 10 answers 50.
            if (m_entries[index].time > time) return m_entries[index].time;
        }
        return -1;
    }

    virtual void beginBlock() {
        m_endIndex = m_writeIndex;
        // Has to come before the next line: m_endState still holds the end of the previous block,
        // which is where this block starts. Without new events it keeps that value, and both
        // states are equal.
        m_startState = m_endState;
        if (m_endIndex != m_startIndex) m_endState = m_entries[(m_endIndex - 1 + N) % N].state;
    }

    virtual void endBlock() { m_startIndex = m_endIndex; }

private:
    static constexpr SINT32 next(SINT32 index) { return (index + 1) % N; }

    std::array<Entry, N> m_entries{};
    S m_startState{};
    // Includes messages recorded after beginBlock, while m_endState stops at the current block's
    // last event.
    S m_latestState{};
    S m_endState{};
    SINT32 m_startIndex = 0;
    SINT32 m_writeIndex = 0;
    SINT32 m_endIndex = 0;
};

using ZMidiNoteBuffer = ZTemplateMidiBufferInfo<KVP_MidiNote_Data, kMidiBufferEntries>;
using ZMidiControlChangeBuffer = ZTemplateMidiBufferInfo<KVP_MidiControlChange_Data, kMidiBufferEntries>;
using ZMidiPitchBendBuffer = ZTemplateMidiBufferInfo<UINT16, kMidiBufferEntries>;

// Note numbers, list places and controller numbers outside 0..127 answer the
// "nothing there" value instead of reading outside the state arrays.
class ZMidiNoteInfo {
public:
    ZMidiNoteInfo();
    virtual ~ZMidiNoteInfo() = default;

    virtual void beginBlock();
    virtual void endBlock();
    virtual void noteOff(char status, char note, char velocity, SINT32 time);
    virtual void noteOn(char status, char note, char velocity, SINT32 time);
    virtual void allNotesOff(char status, char controller, char value, SINT32 time);
    virtual SINT32 velocityAtEnd(SINT32 note) const;
    virtual SINT32 velocityAt(SINT32 note, SINT32 time) const;
    virtual bool isNoteOnAtEnd(SINT32 note) const;
    virtual bool isNoteOnAt(SINT32 note, SINT32 time) const;
    virtual SINT32 lastNoteAtEnd() const;
    virtual SINT32 lastNoteAt(SINT32 time) const;
    virtual SINT32 heldNoteAtEnd(SINT32 i) const;
    virtual SINT32 heldNoteAt(SINT32 i, SINT32 time) const;
    virtual SINT32 heldCountAtEnd() const;
    virtual SINT32 heldCountAt(SINT32 time) const;
    virtual bool notesChanged(SINT32 time);
    virtual void copyVelocitiesAtEnd(char out[kMidiNoteCount]) const;
    virtual void copyVelocitiesAt(SINT32 time, char out[kMidiNoteCount]) const;
    virtual void copyHeldAtEnd(char out[kMidiNoteCount]) const;
    virtual void copyHeldAt(SINT32 time, char out[kMidiNoteCount]) const;

    const ZMidiNoteBuffer& buffer() const { return m_buffer; }

private:
    ZMidiNoteBuffer m_buffer;
    KVP_MidiNote_Data m_checkedState;
};

class ZMidiControlChangeInfo {
public:
    ZMidiControlChangeInfo();
    virtual ~ZMidiControlChangeInfo() = default;

    virtual void beginBlock();
    virtual void endBlock();
    virtual SINT32 controllerAtEnd(SINT32 cc) const;
    virtual SINT32 controllerAt(SINT32 cc, SINT32 time) const;
    virtual void controlChange(char status, char cc, char value, SINT32 time);

    const ZMidiControlChangeBuffer& buffer() const { return m_buffer; }

private:
    ZMidiControlChangeBuffer m_buffer;
};

class ZMidiPitchBendInfo {
public:
    ZMidiPitchBendInfo();
    virtual ~ZMidiPitchBendInfo() = default;

    virtual void beginBlock();
    virtual void endBlock();
    virtual SINT32 pitchBendAtEnd() const;
    virtual SINT32 pitchBendAt(SINT32 time) const;
    virtual void pitchBend(char status, char data1, char data2, SINT32 time);

    const ZMidiPitchBendBuffer& buffer() const { return m_buffer; }

private:
    ZMidiPitchBendBuffer m_buffer;
};
