#pragma once
// Bulk transfers between the editor and the instrument, one block per bulk dump.
// A requested kind of transfer (a bulk type, or one voice of a bank) becomes a
// queue of block addresses, worked one step at a time in either direction:
// towards the instrument the bulk-dump library builds each block's dump from the
// model and sends it; from the instrument a bulk dump request goes out for each
// block and the receive side takes the answer. Received dumps are handed to the
// library, which checks them and writes them into the model.
//
// No lock of its own: the object's bulk operations call it under the API mutex,
// and so does the instrument assistant when a receive thread delivers a dump.
#include "console/EditorMidiMessages.h"
#include "console/VornBankTypes.h"
#include "tollan_types.h"

#include <deque>
#include <memory>
#include <vector>

class CBridgeToIMemAPI;
class ModelServiceIMemAPI_tollan;
class VornIMemAPI_tollan;

namespace BDA_tollan {
class BulkDumpAssistant;
}
namespace CMA_tollan {
class Assistant;
class JobReceiver;
} // namespace CMA_tollan
namespace EvtSrv_tollan {
class EventPortManager;
}

class CVornBulkAssistant {
public:
    using Address = VornEditorMidi_tollan::Address;
    using Record = VornEditorMidi_tollan::AddressHasBulktype;

    // Bulk types: 0 to 10 the prepared kinds, 11 a single voice of bank 15, 12 the
    // edit buffer of the current mode, 13 none.
    static constexpr int kBulkTypeLastPrepared = 10;
    static constexpr int kBulkTypeSingleVoice15 = 11;
    static constexpr int kBulkTypeEditBuffer = 12;
    static constexpr int kBulkTypeNone = Record::kNoBulkType;
    // The edit buffer of each mode.
    static constexpr int kBulkTypeMultiEditBuffer = 0;
    static constexpr int kBulkTypeVoiceEditBuffer = 4;

    // The block that ends most transfers.
    static constexpr Address kClosingAddress{0x11, 0x00, 0x00};
    static constexpr Record kClosingRecord{kClosingAddress, kBulkTypeNone};

    static constexpr int kDirectionSend = 0;
    static constexpr int kDirectionRequest = 1;

    // The library's answer of a bulk request it took.
    static constexpr int kStepDone = 1;
    // A sending step's answer when the blocks left built nothing to send (the
    // voice edit buffer while the model is in multi mode): nothing went out,
    // nothing failed, and the transfer is over.
    static constexpr int kStepNothingLeft = -1;

    // Nothing handed in is owned. Without a model assistant or an event-port
    // manager there is no bulk-dump library: nothing is sent or delivered.
    CVornBulkAssistant(CMA_tollan::Assistant* model, EvtSrv_tollan::EventPortManager* manager,
                       ModelServiceIMemAPI_tollan* memApi);
    virtual ~CVornBulkAssistant();

    CVornBulkAssistant(const CVornBulkAssistant&) = delete;
    CVornBulkAssistant& operator=(const CVornBulkAssistant&) = delete;

    // The number written into every message built here (low four bits).
    void setDeviceNumber(int number) { m_deviceNumber = number; }
    int deviceNumber() const { return m_deviceNumber; }

    // Appends the records of a kind (0 to 10); 1, or 0 for any other type.
    int prepareBulk(int type);
    // Appends one voice of bank 8, 9, 10, 14 or 15 and moves the closing record to
    // the end; 1, or 0 for another bank or a number outside 0 to 127.
    int prepareVoiceBulk(int bank, int number);
    // One step towards the instrument: 1 when a block went out, its
    // acknowledgement to come. A block the library builds nothing for asks
    // nothing of the instrument: the next one goes in the same step, and
    // kStepNothingLeft when none was left that sends anything. 0 when the queue
    // was empty or a write of the step failed.
    int sendNextBulk();
    // One step of requests (a run of part voice headers goes with the record
    // after it): how many were written, each awaiting its one answering dump;
    // 0 when a write failed or nothing was left to request.
    int requestNextBulk();
    // 0 to 100; 100 only once the queue is empty.
    int progress() const;
    // Empties the queue; the next transfer starts from nothing.
    void abort();
    int direction() const { return m_direction; }
    // F0 43 0n 7F 03 00 00 11 00 00 sum F7: 1 written, 0 failed.
    int sendClosingDump();
    // A received bulk dump into the model: true when the library's check took it.
    bool deliverBulkBlock(const UINT8* bytes, UINT32 length);
    // A parameter request for the address: answered by the model (true when it
    // took the message), or written to the instrument (1 written, 0 failed).
    bool sendParameter(const Address& address);
    int requestParameter(const Address& address);

    // ---- what the instrument assistant and the tests look at ------------------------------
    std::vector<Record> queue() const { return {m_queue.begin(), m_queue.end()}; }
    int totalWeight() const { return m_totalWeight; }
    int lastBulkType() const { return m_lastBulkType; }
    BDA_tollan::BulkDumpAssistant* bulkDumpAssistant() const { return m_bda.get(); }

    // A record of a multi part's voice header (0E 30 ..) weighs 1, every other 10.
    static int weightOf(const Record& record);
    // Type 12 as the mode makes it: 4 in voice mode, 0 in multi mode; others as they are.
    static int editBufferType(int type, bool voiceMode);

private:
    class Sender;

    void appendKind(int type);
    void recomputeWeight();
    int remainingWeight() const;
    // The front record off the queue; a new bulk type below 10 is reported.
    Address takeNext();
    bool isDrumVoice() const;

    std::deque<Record> m_queue;
    // The six job receivers handed to the library; it keeps a pointer to the list.
    std::vector<CMA_tollan::JobReceiver*> m_jobs;
    std::unique_ptr<BDA_tollan::BulkDumpAssistant> m_bda;
    std::unique_ptr<Sender> m_sender;
    CMA_tollan::Assistant* m_model;
    int m_deviceNumber = 0;
    int m_totalWeight = 0;
    int m_direction = kDirectionRequest;
    std::unique_ptr<CBridgeToIMemAPI> m_bridge;
    int m_lastBulkType = kBulkTypeNone;
};

