#pragma once
// The MIDI form of a stream port: every record carries one MIDI message and the id
// of its group; typed operations build the messages, two filters suppress kinds of
// messages on sending and on receiving, and the port counts held notes and pedals
// so that leaving a sink never leaves a note hanging there.
#include "services/stream/StreamPort.h"

#include <array>
#include <map>
#include <memory>

namespace StrmSrv_tollan {

class StreamPortMIDI : public StreamPort {
public:
    using NoteCounters = std::array<UINT8, 128>;

    explicit StreamPortMIDI(EvtSrv_tollan::EventPortManager* manager);
    ~StreamPortMIDI() override;

    EvtSrv_tollan::EventResult connect(char const* serverName, char const* clientName = nullptr,
                                       EvtSrv_tollan::MemoryHolder* reply = nullptr) override;
    // Releases the pedals and notes this port holds on the sink (null: every sink),
    // then leaves it.
    EvtSrv_tollan::EventResult disconnect(char const* serverName = nullptr) override;
    UINT32 getConnectionLimitInSync() override { return 0; }
    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event, EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override;
    void setGroupId(UINT32 const& groupId) override { groupId_ = groupId; }
    UINT32 getGroupId() const { return groupId_; }

    using StreamPort::receiveEvent;
    // Dispatches one received message to its handler unless the receive filter drops it.
    void receiveEvent(void const* message, UINT32 length, UINT32 groupId);

    virtual void receiveNoteOff(UINT8 note, UINT8 velocity, UINT32 groupId);
    virtual void receiveNoteOn(UINT8 note, UINT8 velocity, UINT32 groupId);
    virtual void receivePolyAfter(UINT8 note, UINT8 value, UINT32 groupId);
    virtual void receiveControlChange(UINT8 controller, UINT8 value, UINT32 groupId);
    virtual void receiveProgramChange(UINT8 program, UINT32 groupId);
    virtual void receiveAfterTouch(UINT8 value, UINT32 groupId);
    virtual void receivePitchBend(UINT8 lsb, UINT8 msb, UINT32 groupId);
    virtual void receiveSystemExclusive(UINT8 const* data, UINT32 length, UINT32 groupId);
    virtual void receiveSystemCommon(UINT8 const* data, UINT32 length, UINT32 groupId);
    virtual void receiveRealTimeMessage(UINT8 status, UINT32 groupId);
    virtual void receiveMetaEvent(UINT8 const* data, UINT32 length, UINT32 groupId);

    // Send operations: one event at once; 28 when the send filter suppresses the
    // message. Append operations add to the collected records. groupId 0 means the
    // port's own group.
    EvtSrv_tollan::EventResult sendNoteOff(UINT8 note, UINT8 velocity, UINT32 groupId = 0);
    EvtSrv_tollan::EventResult sendNoteOn(UINT8 note, UINT8 velocity, UINT32 groupId = 0);
    EvtSrv_tollan::EventResult sendPolyAfter(UINT8 note, UINT8 value, UINT32 groupId = 0);
    EvtSrv_tollan::EventResult sendControlChange(UINT8 controller, UINT8 value, UINT32 groupId = 0);
    EvtSrv_tollan::EventResult sendProgramChange(UINT8 program, UINT8 bankMSB, UINT8 bankLSB, UINT32 groupId = 0);
    EvtSrv_tollan::EventResult sendAfterTouch(UINT8 value, UINT32 groupId = 0);
    EvtSrv_tollan::EventResult sendPitchBend(UINT8 lsb, UINT8 msb, UINT32 groupId = 0);
    EvtSrv_tollan::EventResult sendNRPN(UINT8 parameterMSB, UINT8 parameterLSB, UINT8 dataMSB, UINT8 dataLSB,
                                        UINT32 groupId = 0);
    EvtSrv_tollan::EventResult sendRPN(UINT8 parameterMSB, UINT8 parameterLSB, UINT8 dataMSB, UINT8 dataLSB,
                                       UINT32 groupId = 0);
    EvtSrv_tollan::EventResult sendSystemExclusive(UINT8 const* data, UINT32 length, UINT32 groupId = 0);
    EvtSrv_tollan::EventResult sendSystemCommon(UINT8 const* data, UINT32 length, UINT32 groupId = 0);
    EvtSrv_tollan::EventResult sendRealTimeMessage(UINT8 status, UINT32 groupId = 0);
    EvtSrv_tollan::EventResult sendMetaEvent(UINT8 const* data, UINT32 length, UINT32 groupId = 0);

    void addNoteOff(UINT8 note, UINT8 velocity, UINT32 groupId = 0);
    void addNoteOn(UINT8 note, UINT8 velocity, UINT32 groupId = 0);
    void addPolyAfter(UINT8 note, UINT8 value, UINT32 groupId = 0);
    void addControlChange(UINT8 controller, UINT8 value, UINT32 groupId = 0);
    void addProgramChange(UINT8 program, UINT8 bankMSB, UINT8 bankLSB, UINT32 groupId = 0);
    void addAfterTouch(UINT8 value, UINT32 groupId = 0);
    void addPitchBend(UINT8 lsb, UINT8 msb, UINT32 groupId = 0);
    void addNRPN(UINT8 parameterMSB, UINT8 parameterLSB, UINT8 dataMSB, UINT8 dataLSB, UINT32 groupId = 0);
    void addRPN(UINT8 parameterMSB, UINT8 parameterLSB, UINT8 dataMSB, UINT8 dataLSB, UINT32 groupId = 0);
    void addSystemExclusive(UINT8 const* data, UINT32 length, UINT32 groupId = 0);
    void addSystemCommon(UINT8 const* data, UINT32 length, UINT32 groupId = 0);
    void addRealTimeMessage(UINT8 status, UINT32 groupId = 0);
    void addMetaEvent(UINT8 const* data, UINT32 length, UINT32 groupId = 0);

    // One MIDI record of length + 4, 7, 6 or 5 bytes; groupId 0: the port's group.
    void addMIDIData(EvtSrv_tollan::MemoryHolder& holder, void const* data, UINT32 length, UINT32 groupId);
    void addMIDIData(EvtSrv_tollan::MemoryHolder& holder, UINT8 status, UINT8 data1, UINT8 data2, UINT32 groupId);
    void addMIDIData(EvtSrv_tollan::MemoryHolder& holder, UINT8 status, UINT8 data1, UINT32 groupId);
    void addMIDIData(EvtSrv_tollan::MemoryHolder& holder, UINT8 status, UINT32 groupId);

    UINT16 setSendMIDIFilter(UINT16 filter) { return sendFilter_ = filter; }
    UINT16 getSendMIDIFilter() const { return sendFilter_; }
    UINT16 setReceiveMIDIFilter(UINT16 filter) { return receiveFilter_ = filter; }
    UINT16 getReceiveMIDIFilter() const { return receiveFilter_; }

    // The 128 counters of a group, created at 0 when missing; null while the port
    // has no counter map (before its first successful connect).
    NoteCounters* getNoteOnCounter(UINT32 groupId);
    bool hasNoteOnCounters() const { return counters_ != nullptr; }
    UINT8 getSustain() const { return sustain_; }
    UINT8 getSostenuto() const { return sostenuto_; }

private:
    // Builders shared by the send and append forms; false when filtered.
    bool buildNoteOff(EvtSrv_tollan::MemoryHolder& h, UINT8 note, UINT8 velocity, UINT32 groupId);
    bool buildNoteOn(EvtSrv_tollan::MemoryHolder& h, UINT8 note, UINT8 velocity, UINT32 groupId);
    bool buildPolyAfter(EvtSrv_tollan::MemoryHolder& h, UINT8 note, UINT8 value, UINT32 groupId);
    bool buildControlChange(EvtSrv_tollan::MemoryHolder& h, UINT8 controller, UINT8 value, UINT32 groupId);
    bool buildProgramChange(EvtSrv_tollan::MemoryHolder& h, UINT8 program, UINT8 msb, UINT8 lsb, UINT32 groupId);
    bool buildAfterTouch(EvtSrv_tollan::MemoryHolder& h, UINT8 value, UINT32 groupId);
    bool buildPitchBend(EvtSrv_tollan::MemoryHolder& h, UINT8 lsb, UINT8 msb, UINT32 groupId);
    bool buildParameterNumber(EvtSrv_tollan::MemoryHolder& h, UINT8 msbController, UINT8 parameterMSB,
                              UINT8 parameterLSB, UINT8 dataMSB, UINT8 dataLSB, UINT32 groupId);
    bool buildBytes(EvtSrv_tollan::MemoryHolder& h, UINT16 filter, UINT8 const* data, UINT32 length, UINT32 groupId);
    bool buildRealTime(EvtSrv_tollan::MemoryHolder& h, UINT8 status, UINT32 groupId);
    EvtSrv_tollan::EventResult sendBuilt(EvtSrv_tollan::MemoryHolder& h, bool built);

    UINT32 groupId_ = 0;
    UINT16 sendFilter_ = 0;
    UINT16 receiveFilter_ = 0;
    std::unique_ptr<std::map<UINT32, NoteCounters>> counters_;
    UINT8 sustain_ = 0;
    UINT8 sostenuto_ = 0;
};

} // namespace StrmSrv_tollan
