/*
 * Builds nine-byte bulk requests and hands them to the assistant as if they had arrived on the job
 * port. The edit-buffer jobs each keep one fixed request, while the whole-memory job walks a list,
 * sending one request per call of transmitAllBulk. That job is started and stopped through a flag
 * in the additional parameter model: requestAllBulk writes the flag, and the subscribed updater
 * passes the change to flagChanged, which sets the running state and the position. All sending
 * goes through sendBulkReqToBDA, which fills in the device number and switches bulk reception on
 * for the duration of the call.
 */
#include "bulk/JobBulkBDA.h"

#include "bulk/BulkDumpAssistant.h"
#include "bulk/MessageModelInterfaceWrapper.h"
#include "bulk/Utility.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "services/events/UDebug.h"
#include "services/model/ModelDefs.h"

#include <ctime>
#include <utility>

namespace BDA_tollan {

namespace {

// A macro rather than a function, so that the line and function printed are those of the place
// that failed.
#define JOB_BULK_LOCATION() UDebug::dumpError("%s:%d [%s] ", "JobBulkBDA", __LINE__, __PRETTY_FUNCTION__)

// F0 43 2n 7F 03 hi mid lo F7.
constexpr UINT32 jobBulkStatusByte = 2;
constexpr UINT8 jobBulkRequestStatus = 0x20;
constexpr UINT32 jobBulkAddressHi = 5;
constexpr UINT32 jobBulkAddressMid = 6;
constexpr UINT32 jobBulkAddressLo = 7;
constexpr BulkRequest jobBulkEmptyRequest = {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x00, 0xF7};

// The pause after each request of the whole transmission.
constexpr SINT32 jobBulkPauseNanoseconds = 30000000;

// The requests of the whole memory: for each middle byte of a row, each low byte.
struct JobAllBulkRange {
    UINT8 hi;
    UINT8 midFirst;
    UINT8 midLast;
    UINT8 loFirst;
    UINT8 loLast;
};
// Row order is sending order, and both ends of each range are included. The first row gives 3 x
// 128 = 384 requests, the third 16 x 128 = 2048, and the whole table 2609.
constexpr JobAllBulkRange jobAllBulkRanges[] = {
    {0x0C, 0x0A, 0x0C, 0x00, 0x7F}, // the voices of the user banks 8 to 10, as files
    {0x0C, 0x28, 0x28, 0x00, 0x1F}, // the voices of the user drum bank 14
    {0x0C, 0x10, 0x1F, 0x00, 0x7F}, // the mixing voice of part m of every multi
    {0x0C, 0x50, 0x50, 0x00, 0x7F}, // the multis
    {0x0C, 0x7F, 0x7F, 0x00, 0x00}, // the system
    {0x71, 0x00, 0x07, 0x00, 0x00}, // favourite flags of the banks 0 to 7
    {0x71, 0x0A, 0x0C, 0x00, 0x00}, // of the banks 8 to 10
    {0x71, 0x09, 0x09, 0x00, 0x00}, // of the banks 11, 13, 14 and 12
    {0x71, 0x20, 0x20, 0x00, 0x00}, {0x71, 0x28, 0x28, 0x00, 0x00}, {0x71, 0x21, 0x21, 0x00, 0x00},
    {0x11, 0x01, 0x01, 0x00, 0x00}, // the store block that clears the mixing voices first
};

constexpr UINT32 jobAllBulkCount() {
    UINT32 n = 0;
    for (JobAllBulkRange const& r : jobAllBulkRanges)
        n += (r.midLast - r.midFirst + 1u) * (r.loLast - r.loFirst + 1u);
    return n;
}
// Changing a row breaks the build until RequestSum agrees, which keeps the reservation in
// buildAllBulkRequests exact.
static_assert(jobAllBulkCount() == JobAllBulkBDA::RequestSum);

CMA_tollan::SystemParameterModel* jobBulkSystem(CMA_tollan::JobTools* tools) {
    CMA_tollan::CoreModel* core = tools ? tools->getCoreModel() : nullptr;
    return core ? core->system() : nullptr;
}

// Resets the whole message first, which also clears the device number; sendBulkReqToBDA puts that
// in later.
void jobBulkSetAddress(UINT8* request, UINT8 hi, UINT8 mid, UINT8 lo) {
    JobBulkTools::initBulkReq(request);
    request[jobBulkAddressHi] = hi;
    request[jobBulkAddressMid] = mid;
    request[jobBulkAddressLo] = lo;
}

} // namespace

// ---- the shared tools -----------------------------------------------------------------------------

JobBulkTools::JobBulkTools(BulkDumpAssistant* assistant, CMA_tollan::JobTools* tools,
                           MessageModelInterfaceWrapper* messageModel)
    : assistant_(assistant), tools_(tools), messageModel_(messageModel) {}

// The buffer must hold BulkRequestSize bytes.
void JobBulkTools::initBulkReq(UINT8* request) {
    if (!request) return;
    for (UINT32 i = 0; i < BulkRequestSize; ++i)
        request[i] = jobBulkEmptyRequest[i];
}

// There is one slot for the saved value, so each call needs its resetBulkRcvSw before the next; a
// second call in between would save the forced value and lose the user's setting.
void JobBulkTools::setBulkRcvSw(bool on) {
    CMA_tollan::SystemParameterModel* system = jobBulkSystem(tools_);
    if (!system) return;
    auto& block = system->system.param8;
    block.get(savedReceiveSwitch_, BulkDumpAssistant::BulkReceiveSwitch_Index, false);
    block.set(static_cast<UINT8>(on ? 1 : 0), BulkDumpAssistant::BulkReceiveSwitch_Index, false);
}

void JobBulkTools::resetBulkRcvSw() {
    CMA_tollan::SystemParameterModel* system = jobBulkSystem(tools_);
    if (!system) return;
    system->system.param8.set(savedReceiveSwitch_, BulkDumpAssistant::BulkReceiveSwitch_Index, false);
}

// Changes only the status byte of the caller's request, so the same buffer can be sent again after
// the device number changes. Device 3 gives 23 hex.
UINT32 JobBulkTools::sendBulkReqToBDA(UINT8* request) {
    if (!request || !assistant_ || !tools_) {
        JOB_BULK_LOCATION();
        UDebug::dumpError("Job Bulk Error !!!\n");
        return CMA_tollan::JobResult_Failed;
    }
    UINT8 number = 0;
    // Tested before the receive switch is touched, so this early return has nothing to restore.
    if (Utility_tollan::getDeviceNumber(*tools_, &number) == Utility_tollan::DeviceNumber_Off) {
        if (messageModel_) messageModel_->setId(CMA_tollan::BDA_tollan::MessageId_DeviceNumberOff);
        return CMA_tollan::JobResult_Failed;
    }
    // "All" (16) sends as device 0.
    request[jobBulkStatusByte] = static_cast<UINT8>(jobBulkRequestStatus | (number & 0x0F));
    setBulkRcvSw(true);
    BulkMsgType const r = assistant_->receiveBulkDump(request, BulkRequestSize, DevicePort_Job);
    // Restored before the result is looked at, so the failure path leaves the user's setting in
    // place too.
    resetBulkRcvSw();
    if (r != BulkMsgType_BulkRequest) {
        JOB_BULK_LOCATION();
        UDebug::dumpError("Job Bulk Error !!!\n");
        return CMA_tollan::JobResult_Failed;
    }
    return CMA_tollan::JobResult_Done;
}

// ---- the edit-buffer jobs -------------------------------------------------------------------------

JobNormalVoiceBulkBDA::JobNormalVoiceBulkBDA(BulkDumpAssistant* assistant, CMA_tollan::JobTools* tools,
                                             MessageModelInterfaceWrapper* messageModel)
    : JobNormalVoiceBulkBase(tools), bulkTools_(assistant, tools, messageModel) {
    // The address is fixed for the life of the job; each request reuses this buffer.
    jobBulkSetAddress(request_.data(), 0x0E, 0x0F, 0x00);
}
JobNormalVoiceBulkBDA::~JobNormalVoiceBulkBDA() = default;
UINT32 JobNormalVoiceBulkBDA::requestNormalVoiceBulk() {
    return bulkTools_.sendBulkReqToBDA(request_.data());
}

JobDrumVoiceBulkBDA::JobDrumVoiceBulkBDA(BulkDumpAssistant* assistant, CMA_tollan::JobTools* tools,
                                         MessageModelInterfaceWrapper* messageModel)
    : JobDrumVoiceBulkBase(tools), bulkTools_(assistant, tools, messageModel) {
    jobBulkSetAddress(request_.data(), 0x0E, 0x2F, 0x00);
}
JobDrumVoiceBulkBDA::~JobDrumVoiceBulkBDA() = default;
UINT32 JobDrumVoiceBulkBDA::requestDrumVoiceBulk() {
    return bulkTools_.sendBulkReqToBDA(request_.data());
}

JobMixBulkBDA::JobMixBulkBDA(BulkDumpAssistant* assistant, CMA_tollan::JobTools* tools,
                             MessageModelInterfaceWrapper* messageModel)
    : JobMixBulkBase(tools), bulkTools_(assistant, tools, messageModel) {
    jobBulkSetAddress(request_.data(), 0x0E, 0x5F, 0x00);
}
JobMixBulkBDA::~JobMixBulkBDA() = default;
UINT32 JobMixBulkBDA::requestMixBulk() {
    return bulkTools_.sendBulkReqToBDA(request_.data());
}

// ---- the whole memory -----------------------------------------------------------------------------

void AllBulkFlagUpdater::update(ModelSrv_tollan::ModelPart*, unsigned char const& value, UINT32 index) {
    // The subscription covers the block's every index, so changes to other parameters are filtered
    // out here.
    if (job_ && index == JobAllBulkBDA::Index_AllBulkTransmissionFlag) job_->flagChanged(value);
}

bool JobAllBulkBDA::sleepThirtyMilliseconds() {
    // The nanosecond field must stay below one second's worth. A signal can cut the sleep short,
    // which counts as failure.
    timespec const pause{0, jobBulkPauseNanoseconds};
    return nanosleep(&pause, nullptr) == 0;
}

void JobAllBulkBDA::buildAllBulkRequests(std::vector<BulkRequest>& requests) {
    // Requests are appended, so the reservation allows for those already in the list.
    requests.reserve(requests.size() + RequestSum);
    for (JobAllBulkRange const& r : jobAllBulkRanges)
        for (UINT32 mid = r.midFirst; mid <= r.midLast; ++mid)
            for (UINT32 lo = r.loFirst; lo <= r.loLast; ++lo) {
                BulkRequest& request = requests.emplace_back();
                // Low bytes run fastest: position 0 is 0C 0A 00, position 127 is 0C 0A 7F and
                // position 128 is 0C 0B 00.
                jobBulkSetAddress(request.data(), r.hi, static_cast<UINT8>(mid), static_cast<UINT8>(lo));
            }
}

JobAllBulkBDA::JobAllBulkBDA(BulkDumpAssistant* assistant, CMA_tollan::JobTools* tools,
                             MessageModelInterfaceWrapper* messageModel, Sleeper sleeper)
    : JobAllBulkBase(tools), bulkTools_(assistant, tools, messageModel), next_(NoPosition),
      flagUpdater_(this), messageModel_(messageModel), sleeper_(std::move(sleeper)) {
    // Filled before the subscription below, which may start a transmission at once.
    buildAllBulkRequests(requests_);
    CMA_tollan::CoreModel* core = tools ? tools->getCoreModel() : nullptr;
    CMA_tollan::AdditionalParameterModel* additional = core ? core->additional() : nullptr;
    if (!additional) return;
    flagBlock_ = &additional->utility.param8;
    // Hands the current values over at once, so a transmission already flagged runs.
    flagBlock_->subscribe(&flagUpdater_, true, ModelSrv_tollan::ModelPartIndex_All);
}

// The block holds a pointer to flagUpdater_, a member of this job, so it must be withdrawn before
// the members are destroyed.
JobAllBulkBDA::~JobAllBulkBDA() {
    // The block's server subscription goes with its last updater.
    if (flagBlock_) flagBlock_->unsubscribe(&flagUpdater_);
}

void JobAllBulkBDA::setSleeper(Sleeper sleeper) {
    sleeper_ = std::move(sleeper);
}

// An idle job reports the list size, one past the last request, the same as a finished one.
std::size_t JobAllBulkBDA::nextPosition() const {
    return next_ == NoPosition ? requests_.size() : next_;
}

// The position is an index, not an iterator, so it stays valid when the list grows and its storage
// moves.
void JobAllBulkBDA::pushBulkReq(UINT8 hi, UINT8 mid, UINT8 lo) {
    BulkRequest& request = requests_.emplace_back();
    jobBulkSetAddress(request.data(), hi, mid, lo);
}

// Only 1 starts a transmission; every other value stops it and drops the position. A further 1
// goes back to the first request, which is why requestAllBulk tests running_ before setting the
// flag.
void JobAllBulkBDA::flagChanged(UINT8 value) {
    if (value == 1) {
        running_ = 1;
        next_ = 0;
    } else {
        running_ = 0;
        next_ = NoPosition;
    }
}

// Leaves running_ and next_ alone; they follow when the model reports the change to the updater.
void JobAllBulkBDA::setTransmissionFlag(UINT8 value) {
    if (flagBlock_) flagBlock_->set(value, Index_AllBulkTransmissionFlag, false);
}

UINT32 JobAllBulkBDA::requestAllBulk() {
    UINT8 const setting =
        tools_ ? Utility_tollan::getDeviceNumber(*tools_, nullptr) : Utility_tollan::DeviceNumber_Off;
    if (setting == Utility_tollan::DeviceNumber_Off) {
        if (messageModel_) messageModel_->setId(CMA_tollan::BDA_tollan::MessageId_DeviceNumberOff);
        // Also ends a transmission that is under way, not just the new request.
        setTransmissionFlag(0);
        return CMA_tollan::JobResult_Failed;
    }
    // A running transmission is not restarted.
    if (running_ == 0) setTransmissionFlag(1);
    return CMA_tollan::JobResult_Done;
}

void JobAllBulkBDA::transmitAllBulk() {
    // Guards the indexing below; clearing the flag ends the transmission instead of repeating the
    // error on later calls.
    if (next_ >= requests_.size()) {
        JOB_BULK_LOCATION();
        UDebug::dumpError("error : iterator indicates end !\n");
        setTransmissionFlag(0);
        return;
    }
    UINT32 const r = bulkTools_.sendBulkReqToBDA(requests_[next_].data());
    // A failed request is logged and then passed over: the position still advances, so one refusal
    // neither stops the transmission nor is retried.
    if (r != CMA_tollan::JobResult_Done) {
        JOB_BULK_LOCATION();
        UDebug::dumpError("error : all bulk send error ! [ CMA::JOB::Result = %d ]\n", static_cast<int>(r));
    }
    // The flag may have been cleared meanwhile; then the position is already gone.
    if (next_ != NoPosition) {
        ++next_;
        // After the last of the 2609 built requests, index 2608, the position equals the list size
        // and the flag is cleared.
        if (next_ >= requests_.size()) setTransmissionFlag(0);
    }
    // An empty sleeper selects the built-in pause. It follows the last request too, so 2609
    // requests spend at least 78 seconds in pauses alone. A failed pause is only logged.
    bool const slept = sleeper_ ? sleeper_() : sleepThirtyMilliseconds();
    if (!slept) {
        JOB_BULK_LOCATION();
        UDebug::dumpError("error: failed to nanosleep !\n");
    }
}

} // namespace BDA_tollan

#undef JOB_BULK_LOCATION
