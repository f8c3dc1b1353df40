/*
 * Turns typed MIDI calls into records tagged with a group, and hands arriving records to one
 * handler per message kind. Build methods check sendFilter_ and append to the holder they are
 * given: the send methods pass a local holder and send it at once, the add methods pass records_,
 * which goes out on flushEvent. Building notes and pedal changes also updates the note counters,
 * sustain_ and sostenuto_. disconnect reads that state to release what is still held, so it must
 * do so before the connection closes.
 */
#include "services/stream/StreamPortMIDI.h"

#include "services/events/UDebug.h"
#include "services/stream/StreamRecords.h"
#include "services/stream/StreamTables.h"

namespace StrmSrv_tollan {

using EvtSrv_tollan::EventResult;
using EvtSrv_tollan::MemoryHolder;

namespace {
// Room for the records of any typed operation (four 12-byte records).
constexpr UINT32 TypedHolderSize = 48;
// Room for the worst-case release on leaving: two pedals and 255 offs of 128 notes
// per group is bounded by the holder's growth, so start with the usual size.
constexpr UINT32 ReleaseHolderSize = EvtSrv_tollan::EventPayloadSizeDefault;
// Marks an omitted argument. MIDI data bytes end at 127, so 255 cannot clash with a real value.
constexpr UINT8 NoValue = 255;
constexpr UINT8 NoteOff = 0x80, NoteOn = 0x90, PolyAfter = 0xA0, Control = 0xB0, Program = 0xC0, After = 0xD0,
                Pitch = 0xE0;
constexpr UINT8 SustainController = 64, SostenutoController = 66;
} // namespace

StreamPortMIDI::StreamPortMIDI(EvtSrv_tollan::EventPortManager* manager) : StreamPort(manager) {}

StreamPortMIDI::~StreamPortMIDI() = default;

// Finds the counters of a group, adding a zeroed set on first use. Null until a connect has
// succeeded, so callers must check. The key is the id as passed: notes for group 0 are counted
// under 0, and addMIDIData replaces that 0 by groupId_ when disconnect releases them.
StreamPortMIDI::NoteCounters* StreamPortMIDI::getNoteOnCounter(UINT32 groupId) {
    if (!counters_) return nullptr;
    auto it = counters_->find(groupId);
    if (it == counters_->end()) it = counters_->emplace(groupId, NoteCounters{}).first;
    return &it->second;
}

EventResult StreamPortMIDI::connect(char const* serverName, char const* clientName, MemoryHolder* reply) {
    EventResult r = StreamPort::connect(serverName, clientName, reply);
    // Created once, on the first successful connect. Later connects keep the existing counts,
    // which the earlier sinks still need for their release.
    if (r == StreamResult_Done && !counters_) counters_ = std::make_unique<std::map<UINT32, NoteCounters>>();
    return r;
}

// Sends releases for held notes and pedals, then disconnects. The release goes first, while the
// connection can still carry it; if it fails that is only logged and the disconnect happens
// anyway. With sinks A and B connected, disconnecting A releases the notes there but keeps the
// counts, because B still holds them; they are zeroed when B goes too.
EventResult StreamPortMIDI::disconnect(char const* serverName) {
    if (getServerPortsSum() > 0) {
        MemoryHolder release(ReleaseHolderSize);
        if (!(sendFilter_ & MIDIFilter_Ctrl)) {
            if (sustain_) addMIDIData(release, Control, SustainController, 0, groupId_);
            if (sostenuto_) addMIDIData(release, Control, SostenutoController, 0, groupId_);
        }
        if (!(sendFilter_ & MIDIFilter_Note) && counters_) {
            // One note off is written per counted note on: a count of 3 for note 60 gives three
            // records of 0x80, 60, 0. Writing through addMIDIData rather than buildNoteOff leaves
            // the counters unchanged during the loop.
            for (auto const& [group, notes] : *counters_)
                for (UINT32 note = 0; note < notes.size(); ++note)
                    for (UINT32 k = 0; k < notes[note]; ++k)
                        addMIDIData(release, NoteOff, static_cast<UINT8>(note), 0, group);
        }
        if (release.getSize() > 0) {
            EventResult r = StreamResult_Done;
            // A named sink must get the release alone, which sendData cannot do, so sendServerPort
            // is called directly with that sink's index.
            if (serverName) {
                SINT32 index = getServerPortIndex(serverName);
                r = index < 0 ? EvtSrv_tollan::EvtResult_OutOfRange
                              : sendServerPort(static_cast<UINT32>(index), EvtTyp_Stream_Data, &release, nullptr,
                                               EvtSrv_tollan::EvtBehave_Void);
            } else {
                r = sendServerPort(EvtTyp_Stream_Data, &release, nullptr, EvtSrv_tollan::EvtBehave_Void);
            }
            if (r != StreamResult_Done)
                UDebug::dumpDummy("StreamPortMIDI::disconnect: can't send note off event. / result [%d].\n",
                                  static_cast<int>(r));
        }
    }
    EventResult r = StreamPort::disconnect(serverName);
    // Also reached when nothing was connected to begin with, so the state is cleared then too.
    if (getServerPortsSum() == 0) {
        // The last sink is gone: nothing is held anywhere any more.
        sustain_ = 0;
        sostenuto_ = 0;
        if (counters_)
            for (auto& [group, notes] : *counters_) notes.fill(0);
    }
    return r;
}

EventResult StreamPortMIDI::receiveMain(char const* source, UINT32, MemoryHolder* payload, MemoryHolder*) {
    if (!payload) return StreamResult_Done;
    StreamRecord record;
    RecordRead read;
    // Each record carries its own group id, so one event can mix messages for several groups.
    // Records before a truncated one have already been handled.
    while ((read = readMIDIRecord(*payload, record)) == RecordRead::Record)
        receiveEvent(record.data, record.length, record.groupId);
    if (read == RecordRead::Truncated) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StreamPortMIDI::receiveMain:: MIDI record from [%s] does not fit its payload.\n",
                          source ? source : "");
    }
    return StreamResult_Done;
}

// Sorts one message by kind and calls the matching handler. Unknown messages are logged and
// dropped, those matching receiveFilter_ are dropped silently. The switch reads m[1] and m[2] with
// no length check of its own, so it relies on classifyMIDIMessage to name such a kind only when
// those bytes are present.
void StreamPortMIDI::receiveEvent(void const* message, UINT32 length, UINT32 groupId) {
    UINT8 const* m = static_cast<UINT8 const*>(message);
    MIDIClass const k = classifyMIDIMessage(m, length);
    if (k.kind == MIDIKind::Unknown) {
        UDebug::dumpDummy("receive unknown event!\n");
        return;
    }
    if (k.filter & receiveFilter_) return;
    switch (k.kind) {
    case MIDIKind::NoteOff: receiveNoteOff(m[1], m[2], groupId); break;
    case MIDIKind::NoteOn: receiveNoteOn(m[1], m[2], groupId); break;
    case MIDIKind::PolyAfter: receivePolyAfter(m[1], m[2], groupId); break;
    case MIDIKind::ControlChange: receiveControlChange(m[1], m[2], groupId); break;
    case MIDIKind::ProgramChange: receiveProgramChange(m[1], groupId); break;
    case MIDIKind::AfterTouch: receiveAfterTouch(m[1], groupId); break;
    case MIDIKind::PitchBend: receivePitchBend(m[1], m[2], groupId); break;
    case MIDIKind::SystemExclusive: receiveSystemExclusive(m, length, groupId); break;
    case MIDIKind::SystemCommon: receiveSystemCommon(m, length, groupId); break;
    case MIDIKind::RealTime: receiveRealTimeMessage(m[0], groupId); break;
    case MIDIKind::MetaEvent: receiveMetaEvent(m, length, groupId); break;
    case MIDIKind::Unknown: break;
    }
}

// This handler and the ones below only print what arrived. They do not touch the counters or pedal
// values, which describe outgoing messages alone.
void StreamPortMIDI::receiveNoteOff(UINT8 note, UINT8 velocity, UINT32 groupId) {
    UDebug::dumpDummy("%s) receive note off   : note = 0x%02X : velocity = 0x%02X : groupId = 0x%02X\n", getPortName(),
                      note, velocity, groupId);
}
void StreamPortMIDI::receiveNoteOn(UINT8 note, UINT8 velocity, UINT32 groupId) {
    UDebug::dumpDummy("%s) receive note on    : note = 0x%02X : velocity = 0x%02X : groupId = 0x%02X\n", getPortName(),
                      note, velocity, groupId);
}
void StreamPortMIDI::receivePolyAfter(UINT8 note, UINT8 value, UINT32 groupId) {
    UDebug::dumpDummy("%s) receive poly after : note = 0x%02X : value = 0x%02X : groupId = 0x%02X\n", getPortName(),
                      note, value, groupId);
}
void StreamPortMIDI::receiveControlChange(UINT8 controller, UINT8 value, UINT32 groupId) {
    UDebug::dumpDummy("%s) receive control change : number = 0x%02X : value = 0x%02X : groupId = 0x%02X\n",
                      getPortName(), controller, value, groupId);
}
void StreamPortMIDI::receiveProgramChange(UINT8 program, UINT32 groupId) {
    UDebug::dumpDummy("%s) receive program change : number = 0x%02X : groupId = 0x%02X\n", getPortName(), program,
                      groupId);
}
void StreamPortMIDI::receiveAfterTouch(UINT8 value, UINT32 groupId) {
    UDebug::dumpDummy("%s) receive after touch : value = 0x%02X : groupId = 0x%02X\n", getPortName(), value, groupId);
}
// The two data bytes hold 7 bits each, low part first: lsb 0x00 and msb 0x40 stand for 0x40 * 128
// + 0 = 8192, the centre position.
void StreamPortMIDI::receivePitchBend(UINT8 lsb, UINT8 msb, UINT32 groupId) {
    UDebug::dumpDummy("%s) receive pitch bend : lsb = 0x%02X msb = 0x%02X : groupId = 0x%02X\n", getPortName(), lsb,
                      msb, groupId);
}
void StreamPortMIDI::receiveSystemExclusive(UINT8 const*, UINT32 length, UINT32 groupId) {
    UDebug::dumpDummy("%s) receive system exclusive : length = %d : ", getPortName(), static_cast<int>(length));
    UDebug::dumpDummy(": groupId=0x%02X\n", groupId);
}
void StreamPortMIDI::receiveSystemCommon(UINT8 const*, UINT32 length, UINT32 groupId) {
    UDebug::dumpDummy("%s) receive system coomon : length = %d : ", getPortName(), static_cast<int>(length));
    UDebug::dumpDummy(": groupId=0x%02X\n", groupId);
}
void StreamPortMIDI::receiveRealTimeMessage(UINT8 status, UINT32 groupId) {
    UDebug::dumpDummy("%s) receive real time message : data = 0x%02X : groupId = 0x%02X\n", getPortName(), status,
                      groupId);
}
void StreamPortMIDI::receiveMetaEvent(UINT8 const*, UINT32 length, UINT32 groupId) {
    UDebug::dumpDummy("%s) receive system exclusive : length = %d : ", getPortName(), static_cast<int>(length));
    UDebug::dumpDummy(": groupId=0x%02X\n", groupId);
}

// All records this class writes pass through here. Group 0 means the port's own group: with
// groupId_ 5, a call for group 0 is written as 5 and one for group 2 as 2.
void StreamPortMIDI::addMIDIData(MemoryHolder& holder, void const* data, UINT32 length, UINT32 groupId) {
    appendMIDIRecord(holder, groupId ? groupId : groupId_, static_cast<UINT8 const*>(data), length);
}
// The overload fixes the message length: this one writes three bytes, the next two write two and
// one. Status 0x90 with 60 and 100 becomes the bytes 90 3C 64.
void StreamPortMIDI::addMIDIData(MemoryHolder& holder, UINT8 status, UINT8 data1, UINT8 data2, UINT32 groupId) {
    UINT8 const m[] = {status, data1, data2};
    addMIDIData(holder, m, 3, groupId);
}
void StreamPortMIDI::addMIDIData(MemoryHolder& holder, UINT8 status, UINT8 data1, UINT32 groupId) {
    UINT8 const m[] = {status, data1};
    addMIDIData(holder, m, 2, groupId);
}
void StreamPortMIDI::addMIDIData(MemoryHolder& holder, UINT8 status, UINT32 groupId) {
    addMIDIData(holder, &status, 1, groupId);
}

// Returns false only if notes are filtered, and then neither writes nor counts. A note off without
// a counted note on is still written, but the count stays at 0 instead of going below it.
bool StreamPortMIDI::buildNoteOff(MemoryHolder& h, UINT8 note, UINT8 velocity, UINT32 groupId) {
    if (sendFilter_ & MIDIFilter_Note) return false;
    addMIDIData(h, NoteOff, note, velocity, groupId);
    // Only note numbers 0 to 127 have a counter.
    NoteCounters* c = note < 128 ? getNoteOnCounter(groupId) : nullptr;
    if (c && (*c)[note] > 0) --(*c)[note];
    return true;
}

bool StreamPortMIDI::buildNoteOn(MemoryHolder& h, UINT8 note, UINT8 velocity, UINT32 groupId) {
    if (sendFilter_ & MIDIFilter_Note) return false;
    addMIDIData(h, NoteOn, note, velocity, groupId);
    NoteCounters* c = note < 128 ? getNoteOnCounter(groupId) : nullptr;
    // Stops at 255 rather than wrapping to 0, which would make disconnect forget the note.
    // Counting happens on building, whatever the later send returns.
    if (c && (*c)[note] < 255) ++(*c)[note];
    return true;
}

bool StreamPortMIDI::buildPolyAfter(MemoryHolder& h, UINT8 note, UINT8 value, UINT32 groupId) {
    if (sendFilter_ & MIDIFilter_Poly) return false;
    addMIDIData(h, PolyAfter, note, value, groupId);
    return true;
}

// The filter class is looked up from the controller number. A filtered pedal change leaves the
// remembered value alone; a sustain of 127 that passes makes disconnect send a 0 later.
bool StreamPortMIDI::buildControlChange(MemoryHolder& h, UINT8 controller, UINT8 value, UINT32 groupId) {
    if (sendFilter_ & controlChangeFilter(controller)) return false;
    addMIDIData(h, Control, controller, value, groupId);
    if (controller == SustainController) sustain_ = value;
    if (controller == SostenutoController) sostenuto_ = value;
    return true;
}

// Bank select goes ahead of the program change because in MIDI a bank takes effect with the next
// program change. The bank needs both halves: msb 1, lsb 255 and program 5 write only the program
// change. If all three are 255 nothing is written, yet the result is true and sending the empty
// holder answers Done.
bool StreamPortMIDI::buildProgramChange(MemoryHolder& h, UINT8 program, UINT8 msb, UINT8 lsb, UINT32 groupId) {
    if (sendFilter_ & MIDIFilter_Patch) return false;
    if (msb < NoValue && lsb < NoValue) {
        addMIDIData(h, Control, 0x00, msb, groupId);
        addMIDIData(h, Control, 0x20, lsb, groupId);
    }
    if (program < NoValue) addMIDIData(h, Program, program, groupId);
    return true;
}

bool StreamPortMIDI::buildAfterTouch(MemoryHolder& h, UINT8 value, UINT32 groupId) {
    if (sendFilter_ & MIDIFilter_After) return false;
    addMIDIData(h, After, value, groupId);
    return true;
}

bool StreamPortMIDI::buildPitchBend(MemoryHolder& h, UINT8 lsb, UINT8 msb, UINT32 groupId) {
    if (sendFilter_ & MIDIFilter_Pitch) return false;
    addMIDIData(h, Pitch, lsb, msb, groupId);
    return true;
}

// Selects the parameter first, since data entry acts on the parameter selected last. The low
// half's controller is one below the high half's: 0x63 gives 0x62 for NRPN, 0x65 gives 0x64 for
// RPN. With both data bytes present this writes four records, the most a typed operation needs; a
// data byte of 255 is left out.
bool StreamPortMIDI::buildParameterNumber(MemoryHolder& h, UINT8 msbController, UINT8 parameterMSB,
                                          UINT8 parameterLSB, UINT8 dataMSB, UINT8 dataLSB, UINT32 groupId) {
    if (sendFilter_ & MIDIFilter_Ctrl) return false;
    addMIDIData(h, Control, msbController, parameterMSB, groupId);
    addMIDIData(h, Control, static_cast<UINT8>(msbController - 1), parameterLSB, groupId);
    if (dataMSB < NoValue) addMIDIData(h, Control, 0x06, dataMSB, groupId);
    if (dataLSB < NoValue) addMIDIData(h, Control, 0x26, dataLSB, groupId);
    return true;
}

// Appends a ready-made message. Null data with a nonzero length writes nothing but still returns
// true, so sending it ends as an empty holder with result Done.
bool StreamPortMIDI::buildBytes(MemoryHolder& h, UINT16 filter, UINT8 const* data, UINT32 length, UINT32 groupId) {
    if (sendFilter_ & filter) return false;
    if (data || length == 0) addMIDIData(h, data, length, groupId);
    return true;
}

bool StreamPortMIDI::buildRealTime(MemoryHolder& h, UINT8 status, UINT32 groupId) {
    if (sendFilter_ & realTimeFilter(status)) return false;
    addMIDIData(h, status, groupId);
    return true;
}

// Gives a filtered build its own result code. The build call is an argument of this one, so it has
// filled h before this body runs.
EventResult StreamPortMIDI::sendBuilt(MemoryHolder& h, bool built) {
    return built ? sendData(&h) : StreamResult_Filtered;
}

// Each send method uses a holder of its own, so records waiting in records_ stay there and an
// immediate send can overtake them.
EventResult StreamPortMIDI::sendNoteOff(UINT8 note, UINT8 velocity, UINT32 groupId) {
    MemoryHolder h(TypedHolderSize);
    return sendBuilt(h, buildNoteOff(h, note, velocity, groupId));
}
EventResult StreamPortMIDI::sendNoteOn(UINT8 note, UINT8 velocity, UINT32 groupId) {
    MemoryHolder h(TypedHolderSize);
    return sendBuilt(h, buildNoteOn(h, note, velocity, groupId));
}
EventResult StreamPortMIDI::sendPolyAfter(UINT8 note, UINT8 value, UINT32 groupId) {
    MemoryHolder h(TypedHolderSize);
    return sendBuilt(h, buildPolyAfter(h, note, value, groupId));
}
EventResult StreamPortMIDI::sendControlChange(UINT8 controller, UINT8 value, UINT32 groupId) {
    MemoryHolder h(TypedHolderSize);
    return sendBuilt(h, buildControlChange(h, controller, value, groupId));
}
EventResult StreamPortMIDI::sendProgramChange(UINT8 program, UINT8 bankMSB, UINT8 bankLSB, UINT32 groupId) {
    MemoryHolder h(TypedHolderSize);
    return sendBuilt(h, buildProgramChange(h, program, bankMSB, bankLSB, groupId));
}
EventResult StreamPortMIDI::sendAfterTouch(UINT8 value, UINT32 groupId) {
    MemoryHolder h(TypedHolderSize);
    return sendBuilt(h, buildAfterTouch(h, value, groupId));
}
EventResult StreamPortMIDI::sendPitchBend(UINT8 lsb, UINT8 msb, UINT32 groupId) {
    MemoryHolder h(TypedHolderSize);
    return sendBuilt(h, buildPitchBend(h, lsb, msb, groupId));
}
EventResult StreamPortMIDI::sendNRPN(UINT8 parameterMSB, UINT8 parameterLSB, UINT8 dataMSB, UINT8 dataLSB,
                                     UINT32 groupId) {
    MemoryHolder h(TypedHolderSize);
    return sendBuilt(h, buildParameterNumber(h, 0x63, parameterMSB, parameterLSB, dataMSB, dataLSB, groupId));
}
EventResult StreamPortMIDI::sendRPN(UINT8 parameterMSB, UINT8 parameterLSB, UINT8 dataMSB, UINT8 dataLSB,
                                    UINT32 groupId) {
    MemoryHolder h(TypedHolderSize);
    return sendBuilt(h, buildParameterNumber(h, 0x65, parameterMSB, parameterLSB, dataMSB, dataLSB, groupId));
}
EventResult StreamPortMIDI::sendSystemExclusive(UINT8 const* data, UINT32 length, UINT32 groupId) {
    MemoryHolder h(TypedHolderSize);
    return sendBuilt(h, buildBytes(h, MIDIFilter_SysEx, data, length, groupId));
}
EventResult StreamPortMIDI::sendSystemCommon(UINT8 const* data, UINT32 length, UINT32 groupId) {
    MemoryHolder h(TypedHolderSize);
    // The class comes from the first byte, so data[0] is read only when there is one.
    UINT16 filter = data && length ? systemCommonFilter(data[0]) : MIDIFilter_Void;
    return sendBuilt(h, buildBytes(h, filter, data, length, groupId));
}
EventResult StreamPortMIDI::sendRealTimeMessage(UINT8 status, UINT32 groupId) {
    MemoryHolder h(TypedHolderSize);
    return sendBuilt(h, buildRealTime(h, status, groupId));
}
EventResult StreamPortMIDI::sendMetaEvent(UINT8 const* data, UINT32 length, UINT32 groupId) {
    MemoryHolder h(TypedHolderSize);
    return sendBuilt(h, buildBytes(h, MIDIFilter_Void, data, length, groupId));
}

// The add methods ignore the build result: a filtered event is simply missing from the next flush.
// Notes are already counted here, before flushEvent sends them.
void StreamPortMIDI::addNoteOff(UINT8 note, UINT8 velocity, UINT32 groupId) {
    buildNoteOff(records_, note, velocity, groupId);
}
void StreamPortMIDI::addNoteOn(UINT8 note, UINT8 velocity, UINT32 groupId) {
    buildNoteOn(records_, note, velocity, groupId);
}
void StreamPortMIDI::addPolyAfter(UINT8 note, UINT8 value, UINT32 groupId) {
    buildPolyAfter(records_, note, value, groupId);
}
void StreamPortMIDI::addControlChange(UINT8 controller, UINT8 value, UINT32 groupId) {
    buildControlChange(records_, controller, value, groupId);
}
void StreamPortMIDI::addProgramChange(UINT8 program, UINT8 bankMSB, UINT8 bankLSB, UINT32 groupId) {
    buildProgramChange(records_, program, bankMSB, bankLSB, groupId);
}
void StreamPortMIDI::addAfterTouch(UINT8 value, UINT32 groupId) { buildAfterTouch(records_, value, groupId); }
void StreamPortMIDI::addPitchBend(UINT8 lsb, UINT8 msb, UINT32 groupId) { buildPitchBend(records_, lsb, msb, groupId); }
void StreamPortMIDI::addNRPN(UINT8 parameterMSB, UINT8 parameterLSB, UINT8 dataMSB, UINT8 dataLSB, UINT32 groupId) {
    buildParameterNumber(records_, 0x63, parameterMSB, parameterLSB, dataMSB, dataLSB, groupId);
}
void StreamPortMIDI::addRPN(UINT8 parameterMSB, UINT8 parameterLSB, UINT8 dataMSB, UINT8 dataLSB, UINT32 groupId) {
    buildParameterNumber(records_, 0x65, parameterMSB, parameterLSB, dataMSB, dataLSB, groupId);
}
void StreamPortMIDI::addSystemExclusive(UINT8 const* data, UINT32 length, UINT32 groupId) {
    buildBytes(records_, MIDIFilter_SysEx, data, length, groupId);
}
void StreamPortMIDI::addSystemCommon(UINT8 const* data, UINT32 length, UINT32 groupId) {
    // As in sendSystemCommon, an empty message has no first byte to classify and takes
    // MIDIFilter_Void.
    buildBytes(records_, data && length ? systemCommonFilter(data[0]) : MIDIFilter_Void, data, length, groupId);
}
void StreamPortMIDI::addRealTimeMessage(UINT8 status, UINT32 groupId) { buildRealTime(records_, status, groupId); }
void StreamPortMIDI::addMetaEvent(UINT8 const* data, UINT32 length, UINT32 groupId) {
    buildBytes(records_, MIDIFilter_Void, data, length, groupId);
}

} // namespace StrmSrv_tollan
