/*
 * Sorts incoming channel messages by kind into three buffers and answers queries by forwarding
 * them to the matching one. Messages passed to receive become visible at the next beginBlock and
 * are retired by endBlock, so queries by time are made between those two calls. The derived class
 * adds narrower return types, a held-note list in ascending order and one remembered controller
 * number, all answered from the same buffers.
 */
#include "addons/effects/toolkit/ZMidiEvent.h"

namespace {

constexpr UINT8 kNoteOff = 0x80;
constexpr UINT8 kNoteOn = 0x90;
constexpr UINT8 kControlChange = 0xB0;
constexpr UINT8 kPitchBend = 0xE0;
constexpr UINT8 kAllNotesOffController = 123;

SINT32 sortedHeld(const KVP_MidiNote_Data& state, char out[]) {
    SINT32 written = 0;
    // Walking the note numbers upwards gives the order, and the count ends the scan once the held
    // notes are written. Notes pressed as 64, 60, 67 come out as 60, 64, 67 with 3 returned. This
    // relies on count matching the number of nonzero velocities.
    for (SINT32 note = 0; note < kMidiNoteCount && written < state.count; ++note) {
        if (state.velocities[note] != 0) out[written++] = static_cast<char>(note);
    }
    return written;
}

} // namespace

// The three buffers move together so that a sample offset refers to the same block in all of them.
void ZMidiEvent::beginBlock() {
    m_notes.beginBlock();
    m_controllers.beginBlock();
    m_pitchBend.beginBlock();
}

void ZMidiEvent::endBlock() {
    m_notes.endBlock();
    m_controllers.endBlock();
    m_pitchBend.endBlock();
}

SINT32 ZMidiEvent::velocityAtEnd(SINT32 note) const {
    return m_notes.velocityAtEnd(note);
}

SINT32 ZMidiEvent::velocityAt(SINT32 note, SINT32 time) const {
    return m_notes.velocityAt(note, time);
}

bool ZMidiEvent::isNoteOnAtEnd(SINT32 note) const {
    return m_notes.isNoteOnAtEnd(note);
}

bool ZMidiEvent::isNoteOnAt(SINT32 note, SINT32 time) const {
    return m_notes.isNoteOnAt(note, time);
}

SINT32 ZMidiEvent::lastNoteAtEnd() const {
    return m_notes.lastNoteAtEnd();
}

SINT32 ZMidiEvent::lastNoteAt(SINT32 time) const {
    return m_notes.lastNoteAt(time);
}

SINT32 ZMidiEvent::heldNoteAtEnd(SINT32 i) const {
    return m_notes.heldNoteAtEnd(i);
}

SINT32 ZMidiEvent::heldNoteAt(SINT32 i, SINT32 time) const {
    return m_notes.heldNoteAt(i, time);
}

SINT32 ZMidiEvent::heldCountAtEnd() const {
    return m_notes.heldCountAtEnd();
}

SINT32 ZMidiEvent::heldCountAt(SINT32 time) const {
    return m_notes.heldCountAt(time);
}

bool ZMidiEvent::notesChanged(SINT32 time) {
    return m_notes.notesChanged(time);
}

SINT32 ZMidiEvent::controllerAtEnd(SINT32 cc) const {
    return m_controllers.controllerAtEnd(cc);
}

SINT32 ZMidiEvent::controllerAt(SINT32 cc, SINT32 time) const {
    return m_controllers.controllerAt(cc, time);
}

SINT32 ZMidiEvent::pitchBendAtEnd() const {
    return m_pitchBend.pitchBendAtEnd();
}

SINT32 ZMidiEvent::pitchBendAt(SINT32 time) const {
    return m_pitchBend.pitchBendAt(time);
}

void ZMidiEvent::receive(char status, char data1, char data2, SINT32 time) {
    // The low four bits carry the channel and are dropped, so all channels feed the same state:
    // 0x93 is handled as 0x90.
    switch (static_cast<UINT8>(status) & 0xF0) {
    case kNoteOn:
        m_notes.noteOn(status, data1, data2, time); // velocity 0 acts as note off
        break;
    case kNoteOff:
        m_notes.noteOff(status, data1, data2, time);
        break;
    case kControlChange:
        m_controllers.controlChange(status, data1, data2, time);
        // Controller 123 is recorded like an ordinary controller value and then also passed to the
        // note buffer.
        if (static_cast<UINT8>(data1) == kAllNotesOffController)
            m_notes.allNotesOff(status, data1, data2, time);
        break;
    case kPitchBend:
        m_pitchBend.pitchBend(status, data1, data2, time);
        break;
    default:
        break;
    }
}

SINT16 ZOldMidiEvent_tollan::heldCountAtShort(SINT32 time) const {
    return static_cast<SINT16>(heldCountAt(time));
}

SINT16 ZOldMidiEvent_tollan::heldNoteAtEndShort(SINT16 i) const {
    return static_cast<SINT16>(heldNoteAtEnd(i));
}

SINT32 ZOldMidiEvent_tollan::sortedHeldNotesAtEnd(char out[]) const {
    return sortedHeld(m_notes.buffer().endStateRef(), out);
}

SINT32 ZOldMidiEvent_tollan::sortedHeldNotesAt(SINT32 time, char out[]) const {
    return sortedHeld(m_notes.buffer().stateRefAt(time), out);
}

SINT8 ZOldMidiEvent_tollan::lastNoteAtChar(SINT32 time) const {
    return static_cast<SINT8>(lastNoteAt(time));
}

bool ZOldMidiEvent_tollan::notesChangedAt(SINT32 time) {
    return notesChanged(time);
}

void ZOldMidiEvent_tollan::setSelectedController(SINT16 cc) {
    m_selectedController = cc;
}

UINT8 ZOldMidiEvent_tollan::selectedControllerAt(SINT32 time) const {
    // A selection outside 0..127 (a parameter value passed straight through) reads 0.
    if (m_selectedController < 0 || m_selectedController >= kMidiNoteCount) return 0;
    // The range check has to come before this narrowing: as a char, 300 would become 44 and read
    // another controller.
    return controllerValueAt(static_cast<char>(m_selectedController), time);
}

UINT8 ZOldMidiEvent_tollan::controllerValueAt(char cc, SINT32 time) const {
    // Where char is signed, a cc of 200 arrives as -56; the cast makes it 200 again before it
    // widens to SINT32.
    return static_cast<UINT8>(controllerAt(static_cast<UINT8>(cc), time));
}
