#pragma once
// An event port that carries a stream of data records from a source to the sinks
// it is connected to. Records are sent one per event or collected and sent in one.
#include "services/events/EventPort.h"
#include "services/events/MemoryHolder.h"

namespace StrmSrv_tollan {

class StreamPort : public EvtSrv_tollan::EventPort {
public:
    explicit StreamPort(EvtSrv_tollan::EventPortManager* manager);
    ~StreamPort() override;

    // Splits the payload into records and hands each to receiveEvent; result 1.
    EvtSrv_tollan::EventResult receiveMain(char const* source, UINT32 event, EvtSrv_tollan::MemoryHolder* payload,
                                           EvtSrv_tollan::MemoryHolder* reply) override;
    virtual void setGroupId(UINT32 const& groupId);
    virtual void receiveEvent(void* data, UINT32 length);

    // Appends a record to the collected records.
    void addData(void const* data, UINT32 length);
    // Sends one event holding one record.
    EvtSrv_tollan::EventResult sendData(void const* data, UINT32 length);
    // Sends the holder as one event to every connected sink: 1, 0 or 15 pass
    // through (15: connected to nothing), any other result becomes 2. A send
    // while this port is already sending, or of an empty holder, sends nothing (1).
    EvtSrv_tollan::EventResult sendData(EvtSrv_tollan::MemoryHolder* records);
    // Sends the collected records, then empties them.
    EvtSrv_tollan::EventResult flushEvent();

    EvtSrv_tollan::MemoryHolder const& getCollectedRecords() const { return records_; }
    bool isSending() const { return sending_; }

protected:
    EvtSrv_tollan::MemoryHolder records_;
    bool sending_ = false;
};

} // namespace StrmSrv_tollan
