/*
 * Frames data as records in a MemoryHolder, sends the holder as one event and splits arriving
 * events back into records. Single records go out through a local holder, while addData gathers
 * them in records_ until flushEvent. Both ways end in sendData(MemoryHolder*), which marks the
 * port as sending.
 */
#include "services/stream/StreamPort.h"

#include "services/events/UDebug.h"
#include "services/stream/StreamRecords.h"
#include "services/stream/StreamTables.h"

namespace StrmSrv_tollan {

using EvtSrv_tollan::EventResult;
using EvtSrv_tollan::MemoryHolder;

namespace {
// Clears the sending mark on every path.
class SendingMark {
public:
    explicit SendingMark(bool& flag) : flag_(flag) { flag_ = true; }
    SendingMark(SendingMark const&) = delete;
    SendingMark& operator=(SendingMark const&) = delete;
    ~SendingMark() { flag_ = false; }

private:
    bool& flag_;
};
} // namespace

StreamPort::StreamPort(EvtSrv_tollan::EventPortManager* manager)
    : EventPort(manager), records_(EvtSrv_tollan::EventPayloadSizeDefault) {}

StreamPort::~StreamPort() = default;

void StreamPort::setGroupId(UINT32 const&) {}
void StreamPort::receiveEvent(void*, UINT32) {}

EventResult StreamPort::receiveMain(char const* source, UINT32, MemoryHolder* payload, MemoryHolder*) {
    if (!payload) return StreamResult_Done;
    StreamRecord record;
    RecordRead read;
    // Records ahead of a truncated one have already been delivered when the error is printed, and
    // the result is still Done.
    while ((read = readStreamRecord(*payload, record)) == RecordRead::Record)
        receiveEvent(const_cast<UINT8*>(record.data), record.length);
    if (read == RecordRead::Truncated) {
        UDEBUG_LOCATION();
        UDebug::dumpError("StreamPort::receiveMain:: record from [%s] does not fit its payload.\n",
                          source ? source : "");
    }
    return StreamResult_Done;
}

void StreamPort::addData(void const* data, UINT32 length) { appendStreamRecord(records_, data, length); }

EventResult StreamPort::sendData(void const* data, UINT32 length) {
    // Starts with 8 bytes more than the data, 108 for a length of 100; the cap keeps a huge length
    // from overflowing the sum.
    MemoryHolder holder(length < 0x10000u ? length + 8 : 0x10000u);
    appendStreamRecord(holder, data, length);
    return sendData(&holder);
}

EventResult StreamPort::sendData(MemoryHolder* records) {
    // If delivery leads back to this port before sendServerPort returns, sending_ stops the nested
    // send.
    if (sending_ || !records || records->getSize() == 0) return StreamResult_Done;
    EventResult r;
    {
        SendingMark mark(sending_);
        r = sendServerPort(EvtTyp_Stream_Data, records, nullptr, EvtSrv_tollan::EvtBehave_Void);
    }
    if (r == 0 || r == StreamResult_Done || r == StreamResult_NotHandled) return r;
    return StreamResult_SendFailed;
}

EventResult StreamPort::flushEvent() {
    EventResult r = sendData(&records_);
    // Emptied whatever the result, so a failed send is not repeated by the next flush.
    records_.clear();
    return r;
}

} // namespace StrmSrv_tollan
