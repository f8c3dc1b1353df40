#pragma once
// The bulk jobs: transmit the voice or multi being edited, or the whole user
// memory, to the instrument. A job builds no dump itself: it writes a nine-byte
// bulk request and submits it to the bulk-dump assistant as port 1, which answers
// it through the request receiver and the bridge exactly as it answers a request
// from the instrument.
#include "instrument/jobs/JobBulkBases.h"
#include "services/model/ModelUpdater.h"
#include "tollan_types.h"

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace CMA_tollan {
class JobTools;
template <class T> class ModelParams;
} // namespace CMA_tollan

namespace BDA_tollan {

class BulkDumpAssistant;
class MessageModelInterfaceWrapper;

inline constexpr UINT32 BulkRequestSize = 9;
using BulkRequest = std::array<UINT8, BulkRequestSize>;

// What every bulk job shares: the assistant, the job tools, the message model and
// the receive switch saved while a request is submitted.
class JobBulkTools {
public:
    JobBulkTools(BulkDumpAssistant* assistant, CMA_tollan::JobTools* tools,
                 MessageModelInterfaceWrapper* messageModel);

    // F0 43 00 7F 03 00 00 00 F7.
    static void initBulkReq(UINT8* request);
    // Saves "Bulk Receive Switch" and sets it to on.
    void setBulkRcvSw(bool on);
    // Writes the saved value back.
    void resetBulkRcvSw();
    // Submits the request with the device number of the live system model: 1 when
    // the assistant took it as a request, 2 otherwise (also when the device number
    // is off, which publishes id 15 and sends nothing).
    UINT32 sendBulkReqToBDA(UINT8* request);

    UINT8 savedReceiveSwitch() const { return savedReceiveSwitch_; }

private:
    BulkDumpAssistant* assistant_;
    CMA_tollan::JobTools* tools_;
    MessageModelInterfaceWrapper* messageModel_;
    UINT8 savedReceiveSwitch_ = 0;
};

class JobNormalVoiceBulkBDA : public CMA_tollan::JobNormalVoiceBulkBase {
public:
    JobNormalVoiceBulkBDA(BulkDumpAssistant* assistant, CMA_tollan::JobTools* tools,
                          MessageModelInterfaceWrapper* messageModel);
    ~JobNormalVoiceBulkBDA() override;
    // The header, the 24 normal voice blocks and the footer of the edit buffer.
    UINT32 requestNormalVoiceBulk() override;
    BulkRequest const& request() const { return request_; }

private:
    BulkRequest request_{};
    JobBulkTools bulkTools_;
};

class JobDrumVoiceBulkBDA : public CMA_tollan::JobDrumVoiceBulkBase {
public:
    JobDrumVoiceBulkBDA(BulkDumpAssistant* assistant, CMA_tollan::JobTools* tools,
                        MessageModelInterfaceWrapper* messageModel);
    ~JobDrumVoiceBulkBDA() override;
    // The header, the 81 drum voice blocks and the footer of the edit buffer.
    UINT32 requestDrumVoiceBulk() override;
    BulkRequest const& request() const { return request_; }

private:
    BulkRequest request_{};
    JobBulkTools bulkTools_;
};

class JobMixBulkBDA : public CMA_tollan::JobMixBulkBase {
public:
    JobMixBulkBDA(BulkDumpAssistant* assistant, CMA_tollan::JobTools* tools,
                  MessageModelInterfaceWrapper* messageModel);
    ~JobMixBulkBDA() override;
    // The header, the 39 multi blocks and the footer of the multi being edited.
    UINT32 requestMixBulk() override;
    BulkRequest const& request() const { return request_; }

private:
    BulkRequest request_{};
    JobBulkTools bulkTools_;
};

class JobAllBulkBDA;

// Mirrors "All Bulk Transmission Flag" into the all-bulk job.
class AllBulkFlagUpdater : public ModelSrv_tollan::ModelUpdater<unsigned char> {
public:
    explicit AllBulkFlagUpdater(JobAllBulkBDA* job) : job_(job) {}
    using ModelSrv_tollan::ModelUpdater<unsigned char>::update;
    void update(ModelSrv_tollan::ModelPart* part, unsigned char const& value, UINT32 index) override;

private:
    JobAllBulkBDA* job_;
};

// The whole user memory as 2609 requests, one per transmitAllBulk call. It runs
// while "All Bulk Transmission Flag" of the editor-state utility block is 1,
// whoever sets it.
class JobAllBulkBDA : public CMA_tollan::JobAllBulkBase {
public:
    static constexpr UINT32 RequestSum = 2609;
    // "All Bulk Transmission Flag" in the utility block of the additional model.
    static constexpr UINT32 Index_AllBulkTransmissionFlag = 5;

    // The pause after each request; false when it could not be kept.
    using Sleeper = std::function<bool()>;
    // 30 ms with nanosleep.
    static bool sleepThirtyMilliseconds();

    // The requests of the whole memory, in sending order.
    static void buildAllBulkRequests(std::vector<BulkRequest>& requests);

    // An empty sleeper waits 30 ms after each request.
    JobAllBulkBDA(BulkDumpAssistant* assistant, CMA_tollan::JobTools* tools,
                  MessageModelInterfaceWrapper* messageModel, Sleeper sleeper = {});
    ~JobAllBulkBDA() override;

    // Starts the transmission: 1, also when one is running (it is not restarted);
    // 2 when the device number is off.
    UINT32 requestAllBulk() override;
    // Sends the next request and waits; at the end it only logs and clears the flag.
    void transmitAllBulk();
    void pushBulkReq(UINT8 hi, UINT8 mid, UINT8 lo);

    void setSleeper(Sleeper sleeper);
    bool isRunning() const { return running_ != 0; }
    // The position of the next request; requests().size() when none is due.
    std::size_t nextPosition() const;
    std::vector<BulkRequest> const& requests() const { return requests_; }

private:
    friend class AllBulkFlagUpdater;
    void flagChanged(UINT8 value);
    void setTransmissionFlag(UINT8 value);

    std::vector<BulkRequest> requests_;
    JobBulkTools bulkTools_;
    UINT8 running_ = 0;
    // NoPosition while idle; requests_.size() once the last one went out.
    std::size_t next_;
    AllBulkFlagUpdater flagUpdater_;
    MessageModelInterfaceWrapper* messageModel_;
    CMA_tollan::ModelParams<UINT8>* flagBlock_ = nullptr;
    Sleeper sleeper_;

    static constexpr std::size_t NoPosition = static_cast<std::size_t>(-1);
};

} // namespace BDA_tollan
