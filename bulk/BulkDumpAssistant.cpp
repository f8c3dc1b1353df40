/*
 * Classifies incoming system-exclusive messages, asks the job tools whether their address fits,
 * and hands dumps to the dump receiver and requests to the request receiver. The blocks of one
 * dump sequence share the temporary model: this object holds the pointer, the creator is given its
 * address, and init drops the model together with the table's current header. A sequence thus
 * lives on between calls until it completes or init cuts it short. Alongside it runs at most one
 * open message id, which is closed before the next one is shown.
 */
#include "bulk/BulkDumpAssistant.h"

#include "bulk/BulkExecuterCreator.h"
#include "bulk/BulkReceivers.h"
#include "bulk/BulkTable.h"
#include "bulk/JobBulkBDA.h"
#include "bulk/Utility.h"
#include "contents/server/Work.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "services/events/UDebug.h"

#include <sched.h>

namespace BDA_tollan {

namespace {

namespace assistantIds = CMA_tollan::BDA_tollan;
using AssistantThread = UtilSrv_tollan::Thread;

// The location line of the unit's two-line log.
#define ASSISTANT_LOCATION() UDebug::dumpError("%s:%d [%s] ", "Assistant", __LINE__, __PRETTY_FUNCTION__)

// F0 43 sn mm mm ...: the status byte's high nibble says what the message is.
constexpr UINT32 assistantStatusByte = 2;
// Bytes 3 and 4 together name this instrument; a message whose byte 4 is 0x0B passes as well,
// whatever its byte 3 holds.
constexpr UINT32 assistantModelByte1 = 3;
constexpr UINT32 assistantModelByte2 = 4;
constexpr UINT8 assistantOtherModel = 0x0B;
// A request has exactly this length. Testing it early also keeps the later reads of bytes 1 to 7
// inside the message.
constexpr UINT32 assistantMinimumLength = 9;
constexpr UINT8 assistantStatusDump = 0x0;
constexpr UINT8 assistantStatusParameterChange = 0x1;
constexpr UINT8 assistantStatusRequest = 0x2;
constexpr UINT8 assistantStatusParameterRequest = 0x3;
constexpr UINT8 assistantStatus4 = 0x4;

// A request's address: F0 43 2n 7F 03 hi mid lo F7.
constexpr UINT32 assistantRequestHi = 5;
constexpr UINT32 assistantRequestMid = 6;
constexpr UINT32 assistantRequestLo = 7;

// Dumps that store into a memory bank: the store blocks of the file dumps, and
// the footers of everything but the edit buffers (normal, drum, one multi part's
// voice, the multi).
constexpr UINT8 assistantStoreBlockHi = 0x11;
constexpr UINT8 assistantFooterHi = 0x0F;
// Meaningful only together with the high byte 0F: there, mid 2F closes an edit buffer, while mid
// 10 counts as a store into a bank.
constexpr bool assistantIsEditBufferFooter(UINT8 mid) {
    return mid == 0x0F || mid == 0x2F || mid == 0x30 || mid == 0x5F;
}

// Results of the dump receiver after which the sequence is complete.
constexpr BDAErr assistantCompleted =
    BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK | BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK |
    BDAErrChecker::SUCCESS_RECEIVED_FOOTER | BDAErrChecker::SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH;

// An error's own bit, without the bit every error carries.
constexpr bool assistantHasErrorBit(BDAErr result, BDAErr error) {
    // Without the mask two different errors would match through the bit they share. With it, a
    // result of plain ERROR_ALL answers false whichever error is asked for.
    return (result & error & ~BDAErrChecker::ERROR_ALL) != 0;
}

// A parameter request of 70 00 06 whose device number does not fit is ignored without a word.
constexpr bool assistantIsIgnoredParameterRequest(UINT8 const* message) {
    // Reads up to byte 7, so the message must be known to be long enough; the device number
    // results that lead here come after the nine-byte test. F0 43 32 7F 03 70 00 06 F7 matches.
    return (message[assistantStatusByte] >> 4) == assistantStatusParameterRequest &&
           message[assistantRequestHi] == 0x70 && message[assistantRequestMid] == 0x00 &&
           message[assistantRequestLo] == 0x06;
}

// The job tools' answer while a sample is auditioned.
constexpr UINT32 assistantJobSampleAudition = 31;

// "Execute" of the additional model's dialog-result block.
constexpr UINT32 assistantDialogExecuteIndex = 0;

// A thread in a policy the wrapper cannot name (batch, idle) would come back as
// the ordinary policy: it is left as it is.
bool assistantSchedulingIsRestorable() {
    // Asks about the calling thread itself; if the query fails the answer is false, and
    // lowerThreadPriority then leaves the thread alone.
    int policy = SCHED_OTHER;
    sched_param param{};
    if (pthread_getschedparam(pthread_self(), &policy, &param) != 0) return false;
    return policy == SCHED_OTHER || policy == SCHED_FIFO || policy == SCHED_RR;
}

} // namespace

// ---- the bridge registers itself ----------------------------------------------------------------

BulkDumpBridge::BulkDumpBridge(BulkDumpAssistant* assistant) {
    if (!assistant) {
        ASSISTANT_LOCATION();
        UDebug::dumpError("error : bridge without a bulk dump assistant, nothing registered !\n");
        return;
    }
    // This runs in the base constructor, before the deriving class with its sendBulkMessage
    // exists. No message may be processed until that construction has finished.
    assistant->registerBDABridge(this);
}

// ---- construction ---------------------------------------------------------------------------------

BulkDumpAssistant::BulkDumpAssistant(EvtSrv_tollan::EventPortManager* manager,
                                     std::vector<CMA_tollan::JobReceiver*>* jobs,
                                     std::vector<CMA_tollan::JobReceiver*>* bulkReceivers,
                                     CMA_tollan::JobTools* tools, ContSrv_tollan::Work* work,
                                     bool noMessageModel)
    : jobs_(jobs), tools_(tools), work_(work) {
    // Without a message model the wrapper stays empty, but its address still goes to the jobs, the
    // table and the dump receiver below, so the wrapper must live as long as they do.
    if (!noMessageModel)
        messageModel_.reset(
            std::make_unique<CMA_tollan::MessageModelInterface>(manager, ::BDA_tollan::ModelName, false));
    // The jobs are given this object while it is still being built, before the table and the
    // receivers exist.
    normalVoiceJob_ = std::make_unique<JobNormalVoiceBulkBDA>(this, tools, &messageModel_);
    drumVoiceJob_ = std::make_unique<JobDrumVoiceBulkBDA>(this, tools, &messageModel_);
    mixJob_ = std::make_unique<JobMixBulkBDA>(this, tools, &messageModel_);
    allJob_ = std::make_unique<JobAllBulkBDA>(this, tools, &messageModel_);
    // The creator gets the address of temporaryModel_, not its value, so a model set or cleared
    // later is seen through the same pointer. The order from here on is fixed: the table needs the
    // creator, and both receivers need the table.
    creator_ = std::make_unique<BulkExecuterCreator>(manager, jobs_, tools, &temporaryModel_, work);
    table_ = std::make_unique<BulkTable>(creator_.get(), &messageModel_, tools);
    // The receivers are built before a bridge can exist; registerBDABridge hands it to them later.
    dumpReceiver_ = std::make_unique<BulkDumpReceiver>(table_.get(), tools, nullptr, &messageModel_);
    requestReceiver_ = std::make_unique<BulkRequestReceiver>(table_.get(), tools, nullptr, work);
    // Last: if anything above failed, the controller holds no pointer to a job
    // that is gone.
    if (bulkReceivers) {
        bulkReceivers->push_back(normalVoiceJob_.get());
        bulkReceivers->push_back(drumVoiceJob_.get());
        bulkReceivers->push_back(mixJob_.get());
        bulkReceivers->push_back(allJob_.get());
    }
}

// The explicit order matters. Left to the reverse order of declaration, the message model and the
// creator would go before the table and the receivers that were given pointers to them.
BulkDumpAssistant::~BulkDumpAssistant() {
    normalVoiceJob_.reset();
    drumVoiceJob_.reset();
    mixJob_.reset();
    allJob_.reset();
    requestReceiver_.reset();
    dumpReceiver_.reset();
    table_.reset();
    creator_.reset();
    // A sequence cut off before its footer leaves its model here.
    delete temporaryModel_;
    temporaryModel_ = nullptr;
    messageModel_.reset();
}

// A later registration replaces the earlier one, here and in both receivers. With a null bridge,
// receiveDump sends no acknowledgement.
void BulkDumpAssistant::registerBDABridge(BulkDumpBridge* bridge) {
    bridge_ = bridge;
    if (dumpReceiver_) dumpReceiver_->registerBulkDumpBridge(bridge);
    if (requestReceiver_) requestReceiver_->registerBulkDumpBridge(bridge);
}

void BulkDumpAssistant::setPriorityChanger(PriorityChanger changer) {
    priorityChanger_ = std::move(changer);
}

void BulkDumpAssistant::init() {
    if (tools_)
        tools_->destroyTemporaryModel(temporaryModel_);
    else
        delete temporaryModel_;
    // The creator was given the address of this pointer and checkAddress passes its value on, so
    // it must not keep pointing at the destroyed model. The open message id is not touched here;
    // callers close or replace it themselves.
    temporaryModel_ = nullptr;
    if (table_) table_->initCurrentHeader();
}

// ---- classification -------------------------------------------------------------------------------

UINT8 BulkDumpAssistant::readBulkReceiveSwitch() const {
    // If the tools, the core model or the system model is absent, the switch reads as 0, which
    // refuses dumps and requests.
    CMA_tollan::CoreModel* core = tools_ ? tools_->getCoreModel() : nullptr;
    CMA_tollan::SystemParameterModel* system = core ? core->system() : nullptr;
    UINT8 on = 0;
    if (system) system->system.param8.get(on, BulkReceiveSwitch_Index, false);
    return on;
}

// The order of the tests decides the answer when several would fail. The device number comes
// before the status, so a parameter change for another device is a mismatch, not a parameter
// change; the receive switch comes before the checksum, so a damaged dump with the switch off
// answers ReceiveSwitchOff.
BulkMsgType BulkDumpAssistant::checkBulkDumpMessage(UINT8 const* message, UINT32 length) {
    if (!message || length == 0) return BulkMsgType_NotThisInstrument;
    if (message[0] != SysEx_Start) return BulkMsgType_NotSysEx;
    if (length < assistantMinimumLength || message[1] != SysEx_Maker) return BulkMsgType_NotThisInstrument;
    bool const ownModel =
        message[assistantModelByte1] == SysEx_Model1 && message[assistantModelByte2] == SysEx_Model2;
    // A message of the other model that passes here takes the same path as one of our own from now
    // on.
    if (!ownModel && message[assistantModelByte2] != assistantOtherModel)
        return BulkMsgType_NotThisInstrument;

    // Without job tools there is no device number: off.
    UINT8 const setting =
        tools_ ? Utility_tollan::getDeviceNumber(*tools_, nullptr) : Utility_tollan::DeviceNumber_Off;
    if (setting == Utility_tollan::DeviceNumber_Off) {
        ASSISTANT_LOCATION();
        UDebug::dumpError("Device Number is set to [OFF]... so can't send SysExc.\n");
        return BulkMsgType_DeviceNumberOff;
    }
    // The low nibble is the device number. With the setting at 2, status bytes 02 and 22 fit,
    // while 03 is refused.
    UINT8 const device = message[assistantStatusByte] & 0x0F;
    if (setting != Utility_tollan::DeviceNumber_All && setting != device) {
        ASSISTANT_LOCATION();
        UDebug::dumpError(
            "Wrong Device Number... so can't send SysExc. Utility DevNum=[%d], Message Dev Num=[%d]\n",
            setting, device);
        return BulkMsgType_DeviceNumberMismatch;
    }

    // Status byte 12, for example, is a parameter change for device 2. Parameter messages are
    // answered at once, without looking at the receive switch.
    switch (message[assistantStatusByte] >> 4) {
    case assistantStatusParameterChange:
        return BulkMsgType_ParameterChange;
    case assistantStatusParameterRequest:
        return BulkMsgType_ParameterRequest;
    case assistantStatus4:
        return BulkMsgType_Status4;
    case assistantStatusRequest:
        if (length != assistantMinimumLength) return BulkMsgType_Invalid;
        if (readBulkReceiveSwitch() == 0) {
            ASSISTANT_LOCATION();
            UDebug::dumpError("Receive Bulk Sw is OFF !!!\n");
            return BulkMsgType_ReceiveSwitchOff;
        }
        return BulkMsgType_BulkRequest;
    case assistantStatusDump:
        // Nine bytes are enough for a request but not for a dump: its address and checksum may be
        // read only once the full frame is known to be there.
        if (length < BulkMsg_Frame) return BulkMsgType_Invalid;
        if (readBulkReceiveSwitch() == 0) {
            ASSISTANT_LOCATION();
            UDebug::dumpError("Receive Bulk Sw is OFF !!!\n");
            return BulkMsgType_ReceiveSwitchOff;
        }
        if (checkSum_.isCorrectCheckSum(message, length)) return BulkMsgType_BulkDump;
        ASSISTANT_LOCATION();
        // Prints the received checksum only where the message holds it.
        checkSum_.dumpCheckSumError(message, length);
        return BulkMsgType_CheckSumError;
    default:
        return BulkMsgType_Invalid;
    }
}

// ---- address check and message ids ----------------------------------------------------------------

BDAErr BulkDumpAssistant::checkAddress(Address const& address) {
    if (!tools_) {
        ASSISTANT_LOCATION();
        UDebug::dumpError("error : no job tools !\n");
        showMsg(assistantIds::MessageId_Error);
        return BDAErrChecker::ERROR_ALL;
    }
    // The temporary model goes along because it says which target a running sequence has
    // announced; outside a sequence it is null.
    UINT32 const r = tools_->checkModeForReceivedSysExBulk(temporaryModel_, address.getHiAddress(),
                                                           address.getMidAddress(), address.getLoAddress());
    switch (r) {
    case CMA_tollan::JobResult_Done:
        return BDAErrChecker::SUCCESS;
    // Not an error: receiveDump drops such a block quietly, while receiveRequest carries on as it
    // does after SUCCESS.
    case CMA_tollan::JobResult_Failed:
        return BDAErrChecker::SUCCESS_DO_NOTHING;
    case CMA_tollan::JobResult_WrongState:
        ASSISTANT_LOCATION();
        UDebug::dumpError("error : mode error...!\n");
        showMsg(assistantIds::MessageId_ModeError);
        return BDAErrChecker::ERROR_ALL;
    case CMA_tollan::JobResult_WrongVoiceType:
        ASSISTANT_LOCATION();
        UDebug::dumpError("error : voice type error...!\n");
        showMsg(assistantIds::MessageId_ModeError);
        return BDAErrChecker::ERROR_ALL;
    // Compare mode and the sample audition below are refused with a log line alone; no message id
    // is published for them.
    case CMA_tollan::JobResult_InCompareMode:
        ASSISTANT_LOCATION();
        UDebug::dumpError("error : edit/compare error...!\n");
        return BDAErrChecker::ERROR_ALL;
    case assistantJobSampleAudition:
        ASSISTANT_LOCATION();
        UDebug::dumpError("error : sample audition error...!\n");
        return BDAErrChecker::ERROR_ALL;
    case CMA_tollan::JobResult_MixingVoiceFull:
        ASSISTANT_LOCATION();
        UDebug::dumpError("error : mixing voice full !\n");
        showMsg(assistantIds::MessageId_MixingVoiceFull);
        return BDAErrChecker::ERROR_ALL;
    default:
        ASSISTANT_LOCATION();
        UDebug::dumpError("error : unknown jobTools check result ! [ JOB::Result = %d ]\n",
                          static_cast<int>(r));
        showMsg(assistantIds::MessageId_Error);
        return BDAErrChecker::ERROR_ALL;
    }
}

// Leaves currentMessageId_ alone, so a closing id that passes through here does not become the
// open one.
void BulkDumpAssistant::publish(UINT32 id) {
    messageModel_.setId(static_cast<UINT16>(id));
}

// Three ids have a closing counterpart; others, such as the errors, are simply forgotten. Since
// nothing is open afterwards, a second call publishes nothing.
void BulkDumpAssistant::closeOpenMessage() {
    switch (currentMessageId_) {
    case assistantIds::MessageId_Receiving:
        publish(assistantIds::MessageId_ReceivingEnd);
        break;
    case assistantIds::MessageId_Transmitting:
        publish(assistantIds::MessageId_TransmittingEnd);
        break;
    case assistantIds::MessageId_KeepPowerOn:
        publish(assistantIds::MessageId_KeepPowerOnEnd);
        break;
    default:
        break;
    }
    currentMessageId_ = assistantIds::MessageId_None;
}

// If Receiving is open and MixingVoiceFull is shown, ReceivingEnd goes out first, then
// MixingVoiceFull. The same holds for a repeated id: the next block of a sequence publishes
// ReceivingEnd and then Receiving again.
void BulkDumpAssistant::showMsg(UINT32 id) {
    closeOpenMessage();
    if (id == assistantIds::MessageId_KeepPowerOn) {
        CMA_tollan::CoreModel* core = tools_ ? tools_->getCoreModel() : nullptr;
        // The dialog result is cleared before the id goes out, so that an answer left from an
        // earlier dialog is not taken for the new one.
        if (CMA_tollan::AdditionalParameterModel* additional = core ? core->additional() : nullptr) {
            additional->dialogResult.param8.set(0, assistantDialogExecuteIndex, true);
            additional->flush(0);
        }
    }
    publish(id);
    currentMessageId_ = id;
}

// ---- the calling thread's priority ---------------------------------------------------------------

void BulkDumpAssistant::lowerThreadPriority() {
    if (!assistantSchedulingIsRestorable()) return;
    thread_.attach();
    // The old scheduling must be read before the change below, as restoreThreadPriority has no
    // other source for it.
    savedPolicy_ = thread_.getPolicy();
    savedPriority_ = thread_.getPriority();
    savedOffset_ = thread_.getPriorityOffset();
    AssistantThread::_ThreadResult const r =
        priorityChanger_
            ? priorityChanger_(thread_, AssistantThread::Policy_Other, AssistantThread::Priority_Lowest, 0)
            : thread_.change(AssistantThread::Policy_Other, AssistantThread::Priority_Lowest, 0);
    if (r != AssistantThread::ThreadResult_Success) {
        // The dump is processed all the same, at the priority it came with.
        ASSISTANT_LOCATION();
        UDebug::dumpError("error : can't change the thread's priority ! [ result = %u ]\n",
                          static_cast<unsigned>(r));
        // priorityChanged_ stays false on this path, so the later restoreThreadPriority does
        // nothing.
        thread_.detach();
        return;
    }
    priorityChanged_ = true;
}

void BulkDumpAssistant::restoreThreadPriority() {
    // receiveDump calls this after each processed dump, lowered or not; the flag tells the two
    // cases apart. It must run on the thread that was lowered.
    if (!priorityChanged_) return;
    AssistantThread::_ThreadResult const r =
        priorityChanger_ ? priorityChanger_(thread_, savedPolicy_, savedPriority_, savedOffset_)
                         : thread_.change(savedPolicy_, savedPriority_, savedOffset_);
    if (r != AssistantThread::ThreadResult_Success) {
        ASSISTANT_LOCATION();
        UDebug::dumpError("error : can't restore the thread's priority ! [ result = %u ]\n",
                          static_cast<unsigned>(r));
    }
    // Done even after a failed restore, so the saved values are not applied again after some later
    // dump.
    thread_.detach();
    priorityChanged_ = false;
}

// ---- receiving ------------------------------------------------------------------------------------

bool BulkDumpAssistant::isLoadingOrSaving() {
    // Without a work object, no load or save counts as running.
    return work_ && work_->getLoadSaveFlag();
}

// The answer covers the classification alone. A dump that checkAddress or the dump receiver
// refuses still answers BulkMsgType_BulkDump.
BulkMsgType BulkDumpAssistant::receiveBulkDump(UINT8* message, UINT32 length, DevicePortNum port) {
    BulkMsgType const r = checkBulkDumpMessage(message, length);
    switch (r) {
    case BulkMsgType_BulkDump:
        receiveDump(message, length, port);
        break;
    case BulkMsgType_BulkRequest:
        receiveRequest(message, length, port);
        break;
    // These leave the open message id and a running dump sequence as they are.
    case BulkMsgType_ParameterChange:
    case BulkMsgType_ParameterRequest:
    case BulkMsgType_Status4:
    case BulkMsgType_NotThisInstrument:
    case BulkMsgType_NotSysEx:
        break;
    case BulkMsgType_CheckSumError:
        // Unlike the refusals below, a bad checksum does not call init: the temporary model and
        // the current header stay for the next block.
        showMsg(assistantIds::MessageId_CheckSumError);
        break;
    case BulkMsgType_DeviceNumberOff:
    case BulkMsgType_DeviceNumberMismatch:
        // The editor core's own request of 70 00 06 goes out whatever the device number.
        if (assistantIsIgnoredParameterRequest(message)) break;
        // Reached by other parameter messages with the wrong device number too, so they also end a
        // running sequence.
        showMsg(r == BulkMsgType_DeviceNumberOff ? assistantIds::MessageId_DeviceNumberOff
                                                 : assistantIds::MessageId_DeviceNumberMismatch);
        init();
        break;
    case BulkMsgType_ReceiveSwitchOff:
        showMsg(assistantIds::MessageId_ReceiveSwitchOff);
        init();
        break;
    default:
        ASSISTANT_LOCATION();
        UDebug::dumpError("ERROR: Bulk Dump Msg receiving error!\n");
        showMsg(assistantIds::MessageId_Error);
        init();
        break;
    }
    return r;
}

// Expects a message classified as a dump, whose length covers the address bytes read here.
void BulkDumpAssistant::receiveDump(UINT8* message, UINT32 length, DevicePortNum port) {
    UINT8 const hi = message[BulkMsg_AddressHigh];
    UINT8 const mid = message[BulkMsg_AddressMid];
    Address const address(hi, mid, message[BulkMsg_AddressLow]);
    BDAErr const checked = checkAddress(address);
    if (BDAErrChecker::isError(checked)) {
        init();
        return;
    }
    // Leaves without a message, an acknowledgement or init, so a sequence in progress is not
    // disturbed.
    if (checked == BDAErrChecker::SUCCESS_DO_NOTHING) return;
    if (isLoadingOrSaving()) {
        ASSISTANT_LOCATION();
        UDebug::dumpError("error : can't receive bulk while loding/saving file !\n");
        init();
        return;
    }

    // Address 11 xx xx stores, and so does 0F 40 xx; 0F 0F xx is an edit buffer footer and takes
    // the Receiving branch.
    bool const storesToBank =
        hi == assistantStoreBlockHi || (hi == assistantFooterHi && !assistantIsEditBufferFooter(mid));
    if (storesToBank) {
        showMsg(assistantIds::MessageId_KeepPowerOn);
        lowerThreadPriority();
    } else {
        showMsg(assistantIds::MessageId_Receiving);
    }

    BDAErr result = BDAErrChecker::ERROR_ALL;
    if (tools_) {
        // Lives just for the receiver's call: its scope ends before the priority is restored and
        // before the acknowledgement goes to the bridge.
        CMA_tollan::OutputMidiSuspension suspended(*tools_);
        result = dumpReceiver_->receiveBulkDump(message, length, port);
    }
    // Comes before the result is looked at, so success and failure alike continue at the caller's
    // own priority.
    restoreThreadPriority();

    if (BDAErrChecker::isError(result)) {
        if (assistantHasErrorBit(result, BDAErrChecker::ERROR_NOT_FOUND_ADRS)) {
            // A stray block: the running sequence goes on.
            closeOpenMessage();
        } else {
            // showMsg first closes the Receiving or KeepPowerOn id opened above, then shows the
            // error.
            showMsg(assistantHasErrorBit(result, BDAErrChecker::ERROR_MIXING_VOICE_FULL)
                        ? assistantIds::MessageId_MixingVoiceFull
                        : assistantIds::MessageId_Error);
            init();
        }
    } else if (result & assistantCompleted) {
        // A success without one of the completing bits reaches neither branch: the sequence is
        // still running, so Receiving stays open and the temporary model is kept for the next
        // block.
        closeOpenMessage();
        init();
    }
    // The keep-power-on message never outlives the dump that opened it.
    if (currentMessageId_ == assistantIds::MessageId_KeepPowerOn) closeOpenMessage();

    // Sent after success and failure of the receiver alike; dumps turned away earlier have already
    // returned. The buffer goes back whole, under the acknowledge port instead of the one it came
    // with.
    if ((port == DevicePort_Job || port == DevicePort_TestOnly) && bridge_)
        bridge_->sendBulkMessage(message, length, DevicePort_Acknowledge);
}

// A request carries no byte count, so its address starts at byte 5, while the dumps built by
// BulkExecuter have two count bytes there and their address from byte 7 on.
void BulkDumpAssistant::receiveRequest(UINT8* message, UINT32 length, DevicePortNum port) {
    Address const address(message[assistantRequestHi], message[assistantRequestMid],
                          message[assistantRequestLo]);
    if (BDAErrChecker::isError(checkAddress(address))) {
        init();
        return;
    }
    // Returns before init, so a test request that passes the address check leaves a running dump
    // sequence intact.
    if (port == DevicePort_TestOnly) return;
    if (isLoadingOrSaving()) {
        ASSISTANT_LOCATION();
        UDebug::dumpError("error : can't receive bulk while loading/saving file !\n");
        init();
        return;
    }
    showMsg(assistantIds::MessageId_Transmitting);
    BDAErr const result = requestReceiver_->receiveBulkRequest(message, length, port);
    if (BDAErrChecker::isError(result))
        showMsg(assistantIds::MessageId_Error);
    else
        closeOpenMessage();
    // Runs after success as well as failure: an answered request also ends a dump sequence that
    // was still being received.
    init();
}

} // namespace BDA_tollan

#undef ASSISTANT_LOCATION
