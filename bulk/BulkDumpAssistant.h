#pragma once
// The entry of the bulk-dump library. The editor core builds one next to the
// model controller and hands it every bulk message of the instrument and every
// bulk request of its own. It classifies the message, checks the device number,
// the bulk receive switch and the checksum, asks the controller's job tools
// whether the address fits the current mode, and routes the message to the dump
// receiver or the request receiver. Its progress and its errors are published as
// message ids on "Model_BDAMessage". It owns the four bulk jobs and appends them
// to the controller's bulk receivers; they stay there when it goes, so it must
// outlive every dispatch to them. It goes before the controller: its whole-memory
// job leaves the controller's editor-state model on the way.
//
// No thread and no lock: callers must not overlap. While a dump that stores into a
// memory bank is processed, the calling thread runs at the lowest priority of the
// ordinary time-sharing policy; its scheduling is restored afterwards.
#include "bulk/Address.h"
#include "bulk/BDAErr.h"
#include "bulk/BulkDumpBridge.h"
#include "bulk/CheckSumCalculator.h"
#include "bulk/MessageModelInterfaceWrapper.h"
#include "services/utilsrv/Thread.h"
#include "tollan_types.h"

#include <functional>
#include <memory>
#include <vector>

namespace EvtSrv_tollan {
class EventPortManager;
}

namespace ContSrv_tollan {
class Work;
}

namespace CMA_tollan {
class JobReceiver;
class JobTools;
class TemporaryCoreModel;
} // namespace CMA_tollan

namespace BDA_tollan {

class BulkDumpReceiver;
class BulkRequestReceiver;
class BulkTable;
class BulkExecuterCreator;
class JobNormalVoiceBulkBDA;
class JobDrumVoiceBulkBDA;
class JobMixBulkBDA;
class JobAllBulkBDA;

// What a message is, and whether it passed the assistant's tests.
using BulkMsgType = UINT32;
enum : BulkMsgType {
    BulkMsgType_BulkDump = 0,          // status 0n, every test passed
    BulkMsgType_BulkRequest = 1,       // status 2n, 9 bytes, every test passed
    BulkMsgType_ParameterChange = 2,   // status 1n
    BulkMsgType_ParameterRequest = 3,  // status 3n
    BulkMsgType_Status4 = 4,           // status 4n
    BulkMsgType_NotThisInstrument = 5, // short, another maker or other model bytes
    BulkMsgType_NotSysEx = 6,          // first byte not F0
    BulkMsgType_CheckSumError = 7,
    BulkMsgType_DeviceNumberOff = 8,
    BulkMsgType_DeviceNumberMismatch = 9,
    BulkMsgType_ReceiveSwitchOff = 10,
    BulkMsgType_Invalid = 11, // wrong length or unknown status
};

class BulkDumpAssistant {
public:
    // Index of "Bulk Receive Switch" in the system block of the system model.
    static constexpr UINT32 BulkReceiveSwitch_Index = 0x2A;

    // How the calling thread's scheduling is changed; a test may put its own in.
    using PriorityChanger = std::function<UtilSrv_tollan::Thread::_ThreadResult(
        UtilSrv_tollan::Thread& thread, UtilSrv_tollan::Thread::_PolicyType policy,
        UtilSrv_tollan::Thread::_PriorityType priority, int offset)>;

    // Nothing handed in is owned. The jobs go to the end of bulkReceivers. With
    // noMessageModel no message id is ever published.
    BulkDumpAssistant(EvtSrv_tollan::EventPortManager* manager, std::vector<CMA_tollan::JobReceiver*>* jobs,
                      std::vector<CMA_tollan::JobReceiver*>* bulkReceivers, CMA_tollan::JobTools* tools,
                      ContSrv_tollan::Work* work, bool noMessageModel);
    BulkDumpAssistant(BulkDumpAssistant const&) = delete;
    BulkDumpAssistant& operator=(BulkDumpAssistant const&) = delete;
    // The jobs, the request receiver, the dump receiver, the table and the creator,
    // in this order, then the message model.
    virtual ~BulkDumpAssistant();

    // The entry of every bulk message (a received dump or request, or a request of
    // the editor's own); answers the message's classification.
    virtual BulkMsgType receiveBulkDump(UINT8* message, UINT32 length, DevicePortNum port);
    // Kept and handed to both receivers; the bridge's constructor calls it.
    virtual void registerBDABridge(BulkDumpBridge* bridge);
    // Classification alone: 0 for a bulk dump that passed every test.
    virtual BulkMsgType checkBulkDumpMessage(UINT8 const* message, UINT32 length);
    // Drops the temporary model and the table's current header.
    virtual void init();

    // Whether the address fits the current mode and the announced target.
    BDAErr checkAddress(Address const& address);
    // Closes the open id and publishes id.
    void showMsg(UINT32 id);

    // ---- what the editor core and the tests look at ----
    MessageModelInterfaceWrapper* messageModel() { return &messageModel_; }
    BulkDumpBridge* bridge() const { return bridge_; }
    CMA_tollan::JobTools* jobTools() const { return tools_; }
    BulkTable* table() const { return table_.get(); }
    CMA_tollan::TemporaryCoreModel* temporaryModel() const { return temporaryModel_; }
    UINT32 currentMessageId() const { return currentMessageId_; }
    bool isPriorityChanged() const { return priorityChanged_; }
    JobNormalVoiceBulkBDA* normalVoiceJob() const { return normalVoiceJob_.get(); }
    JobDrumVoiceBulkBDA* drumVoiceJob() const { return drumVoiceJob_.get(); }
    JobMixBulkBDA* mixJob() const { return mixJob_.get(); }
    JobAllBulkBDA* allJob() const { return allJob_.get(); }
    // An empty changer restores the default (Thread::change).
    void setPriorityChanger(PriorityChanger changer);

private:
    // Step 1 of showMsg: the open id's closing id, then none is open.
    void closeOpenMessage();
    void publish(UINT32 id);
    // The receive path of a dump (classification 0) and of a request (1).
    void receiveDump(UINT8* message, UINT32 length, DevicePortNum port);
    void receiveRequest(UINT8* message, UINT32 length, DevicePortNum port);
    bool isLoadingOrSaving();
    UINT8 readBulkReceiveSwitch() const;
    void lowerThreadPriority();
    void restoreThreadPriority();

    std::unique_ptr<BulkDumpReceiver> dumpReceiver_;
    std::unique_ptr<BulkRequestReceiver> requestReceiver_;
    std::unique_ptr<BulkTable> table_;
    std::unique_ptr<BulkExecuterCreator> creator_;
    std::vector<CMA_tollan::JobReceiver*>* jobs_;
    CMA_tollan::JobTools* tools_;
    CheckSumCalculator checkSum_;
    MessageModelInterfaceWrapper messageModel_;
    BulkDumpBridge* bridge_ = nullptr;
    // Created by the header executer, shared by every executer, dropped by init.
    CMA_tollan::TemporaryCoreModel* temporaryModel_ = nullptr;
    std::unique_ptr<JobNormalVoiceBulkBDA> normalVoiceJob_;
    std::unique_ptr<JobDrumVoiceBulkBDA> drumVoiceJob_;
    std::unique_ptr<JobMixBulkBDA> mixJob_;
    std::unique_ptr<JobAllBulkBDA> allJob_;
    ContSrv_tollan::Work* work_;
    UINT32 currentMessageId_ = 0;
    UtilSrv_tollan::Thread thread_;
    UtilSrv_tollan::Thread::_PolicyType savedPolicy_ = UtilSrv_tollan::Thread::Policy_Other;
    UtilSrv_tollan::Thread::_PriorityType savedPriority_ =
        static_cast<UtilSrv_tollan::Thread::_PriorityType>(0);
    // The offset within the priority level too, so that a real-time caller gets its
    // exact priority back.
    int savedOffset_ = 0;
    bool priorityChanged_ = false;
    PriorityChanger priorityChanger_;
};

} // namespace BDA_tollan
