#pragma once
// The MIDI view an effect's processing core gets: messages are recorded as they
// arrive, become the events of the next block at beginBlock, and are retired at
// endBlock. Queries answer the state at a sample offset within the block.
#include "addons/effects/toolkit/ZMidiBufferInfo.h"
#include "include/tollan_types.h"

class ZMidiEvent {
public:
    ZMidiEvent() = default;
    virtual ~ZMidiEvent() = default;

    virtual void beginBlock();
    virtual void endBlock();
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
    virtual SINT32 controllerAtEnd(SINT32 cc) const;
    virtual SINT32 controllerAt(SINT32 cc, SINT32 time) const;
    virtual SINT32 pitchBendAtEnd() const;
    virtual SINT32 pitchBendAt(SINT32 time) const;
    // Records one channel message; statuses other than note on/off, control
    // change and pitch bend are ignored.
    virtual void receive(char status, char data1, char data2, SINT32 time);

    // The three buffers, for a core that splits its block at event times.
    const ZMidiNoteInfo& noteInfo() const { return m_notes; }
    const ZMidiControlChangeInfo& controlChangeInfo() const { return m_controllers; }
    const ZMidiPitchBendInfo& pitchBendInfo() const { return m_pitchBend; }

protected:
    ZMidiNoteInfo m_notes;
    ZMidiControlChangeInfo m_controllers;
    ZMidiPitchBendInfo m_pitchBend;
};

// The per-effect cores' view: a selected controller and narrow answers.
class ZOldMidiEvent_tollan : public ZMidiEvent {
public:
    ZOldMidiEvent_tollan() = default;

    virtual SINT16 heldCountAtShort(SINT32 time) const;
    virtual SINT16 heldNoteAtEndShort(SINT16 i) const;
    // Writes the held notes in ascending note order (at most 127 numbers; `out`
    // holds 128) and answers how many it wrote.
    virtual SINT32 sortedHeldNotesAtEnd(char out[]) const;
    virtual SINT32 sortedHeldNotesAt(SINT32 time, char out[]) const;
    virtual SINT8 lastNoteAtChar(SINT32 time) const;
    virtual bool notesChangedAt(SINT32 time);
    virtual void setSelectedController(SINT16 cc);
    virtual UINT8 selectedControllerAt(SINT32 time) const;
    virtual UINT8 controllerValueAt(char cc, SINT32 time) const;

    SINT16 selectedController() const { return m_selectedController; }

private:
    SINT16 m_selectedController = 0;
};
