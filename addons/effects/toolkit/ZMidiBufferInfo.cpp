/*
 * Keeps timed histories of MIDI notes, controllers and pitch bend, so that a reader can ask for
 * the state at a given time in a block or at its end. Each incoming message copies the latest
 * state, changes the copy and records it with its time; recorded states are not edited in place.
 * The note state pairs a velocity table with a list of held notes in the order they were struck,
 * and both have to change together. The status byte is not evaluated, so channels are not told
 * apart here.
 */
#include "addons/effects/toolkit/ZMidiBufferInfo.h"

#include <algorithm>

namespace {

// MIDI data bytes are seven bits; a stray high bit must not index past the tables.
SINT32 dataByte(char byte) {
    // The cast comes first because char may be signed; the mask then turns a byte such as 0x85
    // into 5.
    return static_cast<UINT8>(byte) & 0x7F;
}

bool validNumber(SINT32 number) {
    return number >= 0 && number < kMidiNoteCount;
}

// Takes `note` out of the held list; the following places move up one.
void removeHeld(KVP_MidiNote_Data& state, SINT32 note) {
    auto& held = state.held;
    const auto found = std::find(held.begin(), held.end(), static_cast<UINT8>(note));
    // A note that is not held leaves the list and its count as they are, so a stray note-off does
    // no harm to them.
    if (found == held.end()) return;
    // With 60, 64 and 67 held, removing 64 leaves 60 and 67 and a count of 2. The shift leaves the
    // old last entry standing, so that place is marked free afterwards.
    std::copy(found + 1, held.end(), found);
    held.back() = kMidiFreeHeldPlace;
    state.count = std::max(0, state.count - 1);
}

// Appends `note` at place count; with 127 notes held the last place is reused.
void appendHeld(KVP_MidiNote_Data& state, SINT32 note) {
    state.held[state.count] = static_cast<UINT8>(note);
    // The cap keeps the count a valid index for the next write.
    state.count = std::min(state.count + 1, kMidiNoteCount - 1);
}

void copyOut(const std::array<SINT8, kMidiNoteCount>& from, char out[kMidiNoteCount]) {
    for (SINT32 i = 0; i < kMidiNoteCount; ++i)
        out[i] = static_cast<char>(from[i]);
}

void copyOut(const std::array<UINT8, kMidiNoteCount>& from, char out[kMidiNoteCount]) {
    for (SINT32 i = 0; i < kMidiNoteCount; ++i)
        out[i] = static_cast<char>(from[i]);
}

// A number outside the table reads as 0, the same answer as for a note that is off.
SINT32 velocityOf(const KVP_MidiNote_Data& state, SINT32 note) {
    return validNumber(note) ? state.velocities[note] : 0;
}

// The newest note sits at the end of the held list; -1 means that no note is held.
SINT32 lastNoteOf(const KVP_MidiNote_Data& state) {
    return state.count > 0 ? state.held[state.count - 1] : -1;
}

SINT32 heldNoteOf(const KVP_MidiNote_Data& state, SINT32 i) {
    return validNumber(i) ? state.held[i] : kMidiFreeHeldPlace;
}

} // namespace

ZMidiNoteInfo::ZMidiNoteInfo() {
    m_buffer.reset(KVP_MidiNote_Data{});
}

void ZMidiNoteInfo::beginBlock() {
    m_buffer.beginBlock();
}

void ZMidiNoteInfo::endBlock() {
    m_buffer.endBlock();
}

void ZMidiNoteInfo::noteOff(char, char note, char, SINT32 time) {
    const SINT32 number = dataByte(note);
    KVP_MidiNote_Data state = m_buffer.latestStateRef();
    state.velocities[number] = 0;
    removeHeld(state, number);
    m_buffer.record(state, time);
}

void ZMidiNoteInfo::noteOn(char status, char note, char velocity, SINT32 time) {
    const SINT32 level = dataByte(velocity);
    // MIDI treats a note-on with velocity 0 as a note-off. Handling it here also keeps a velocity
    // of 0 free to mean "not sounding".
    if (level == 0) {
        noteOff(status, note, velocity, time);
        return;
    }
    const SINT32 number = dataByte(note);
    KVP_MidiNote_Data state = m_buffer.latestStateRef();
    state.velocities[number] = static_cast<SINT8>(level);
    // Removing the note first prevents a second entry when it is struck again, and moves it to the
    // newest place: 60, 64 followed by another 60 becomes 64, 60.
    removeHeld(state, number);
    appendHeld(state, number);
    m_buffer.record(state, time);
}

// Records an empty state at this time instead of clearing the buffer.
void ZMidiNoteInfo::allNotesOff(char, char, char, SINT32 time) {
    m_buffer.record(KVP_MidiNote_Data{}, time);
}

SINT32 ZMidiNoteInfo::velocityAtEnd(SINT32 note) const {
    return velocityOf(m_buffer.endStateRef(), note);
}

SINT32 ZMidiNoteInfo::velocityAt(SINT32 note, SINT32 time) const {
    return velocityOf(m_buffer.stateRefAt(time), note);
}

bool ZMidiNoteInfo::isNoteOnAtEnd(SINT32 note) const {
    return velocityAtEnd(note) != 0;
}

bool ZMidiNoteInfo::isNoteOnAt(SINT32 note, SINT32 time) const {
    return velocityAt(note, time) != 0;
}

SINT32 ZMidiNoteInfo::lastNoteAtEnd() const {
    return lastNoteOf(m_buffer.endStateRef());
}

SINT32 ZMidiNoteInfo::lastNoteAt(SINT32 time) const {
    return lastNoteOf(m_buffer.stateRefAt(time));
}

SINT32 ZMidiNoteInfo::heldNoteAtEnd(SINT32 i) const {
    return heldNoteOf(m_buffer.endStateRef(), i);
}

SINT32 ZMidiNoteInfo::heldNoteAt(SINT32 i, SINT32 time) const {
    return heldNoteOf(m_buffer.stateRefAt(time), i);
}

SINT32 ZMidiNoteInfo::heldCountAtEnd() const {
    return m_buffer.endStateRef().count;
}

SINT32 ZMidiNoteInfo::heldCountAt(SINT32 time) const {
    return m_buffer.stateRefAt(time).count;
}

// Compares with the state seen by the previous call and then remembers the new one, so a second
// call for the same state returns false. Two readers sharing one object would take changes from
// each other, and a change undone between two calls goes unnoticed.
bool ZMidiNoteInfo::notesChanged(SINT32 time) {
    const KVP_MidiNote_Data& state = m_buffer.stateRefAt(time);
    const bool changed = !(state == m_checkedState);
    m_checkedState = state;
    return changed;
}

void ZMidiNoteInfo::copyVelocitiesAtEnd(char out[kMidiNoteCount]) const {
    copyOut(m_buffer.endStateRef().velocities, out);
}

void ZMidiNoteInfo::copyVelocitiesAt(SINT32 time, char out[kMidiNoteCount]) const {
    copyOut(m_buffer.stateRefAt(time).velocities, out);
}

void ZMidiNoteInfo::copyHeldAtEnd(char out[kMidiNoteCount]) const {
    copyOut(m_buffer.endStateRef().held, out);
}

void ZMidiNoteInfo::copyHeldAt(SINT32 time, char out[kMidiNoteCount]) const {
    copyOut(m_buffer.stateRefAt(time).held, out);
}

ZMidiControlChangeInfo::ZMidiControlChangeInfo() {
    m_buffer.reset(KVP_MidiControlChange_Data{});
}

void ZMidiControlChangeInfo::beginBlock() {
    m_buffer.beginBlock();
}

void ZMidiControlChangeInfo::endBlock() {
    m_buffer.endBlock();
}

// Unlike the bytes of a message, the number asked for is not masked but checked, and one out of
// range reads as 0.
SINT32 ZMidiControlChangeInfo::controllerAtEnd(SINT32 cc) const {
    return validNumber(cc) ? m_buffer.endStateRef().values[cc] : 0;
}

SINT32 ZMidiControlChangeInfo::controllerAt(SINT32 cc, SINT32 time) const {
    return validNumber(cc) ? m_buffer.stateRefAt(time).values[cc] : 0;
}

void ZMidiControlChangeInfo::controlChange(char, char cc, char value, SINT32 time) {
    KVP_MidiControlChange_Data state = m_buffer.latestStateRef();
    state.values[dataByte(cc)] = static_cast<UINT8>(dataByte(value));
    m_buffer.record(state, time);
}

ZMidiPitchBendInfo::ZMidiPitchBendInfo() {
    m_buffer.reset(kMidiPitchBendCentre);
}

void ZMidiPitchBendInfo::beginBlock() {
    m_buffer.beginBlock();
}

void ZMidiPitchBendInfo::endBlock() {
    m_buffer.endBlock();
}

SINT32 ZMidiPitchBendInfo::pitchBendAtEnd() const {
    return m_buffer.endStateRef();
}

SINT32 ZMidiPitchBendInfo::pitchBendAt(SINT32 time) const {
    return m_buffer.stateRefAt(time);
}

// data1 carries the least significant seven bits.
void ZMidiPitchBendInfo::pitchBend(char, char data1, char data2, SINT32 time) {
    // The two bytes form a 14-bit value: 64 and 0 give 64 * 128 + 0 = 8192, and the largest, 127 *
    // 128 + 127 = 16383, still fits 16 bits.
    m_buffer.record(static_cast<UINT16>(dataByte(data2) * 128 + dataByte(data1)), time);
}
