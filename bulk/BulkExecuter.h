#pragma once
// The base of every bulk block executer: moves one block between its data bytes
// and the parameter models, in either direction, and builds the block's bulk
// dump message. One object serves every block of its kind: the block hands it
// its address, type and index (set) right before each use.
#include "bulk/Address.h"
#include "bulk/BDAErr.h"
#include "bulk/CheckSumCalculator.h"
#include "tollan_types.h"

#include <vector>

namespace ModelSrv_tollan {
template <class T> class ModelParameters;
}

namespace CMA_tollan {
class JobReceiver;
class JobTools;
class TemporaryCoreModel;
} // namespace CMA_tollan

namespace BDA_tollan {

// Shared by all executers of one creator, which owns and zeroes it.
struct CurrentBulkProperty {
    UINT8 voicePartNum; // the part whose voice the voice executers use; set by the header
    bool serverModel;   // true: the live models; false: the current temporary core model
};
static_assert(sizeof(CurrentBulkProperty) == 2);

using BulkMessage = std::vector<UINT8>;
using BulkMessages = std::vector<BulkMessage>;

class BulkExecuter {
public:
    // Nothing is owned. The holder is the place of the current temporary core model.
    BulkExecuter(std::vector<CMA_tollan::JobReceiver*>* jobReceivers, CMA_tollan::JobTools* tools,
                 CMA_tollan::TemporaryCoreModel** temporaryModel, CurrentBulkProperty* property, UINT32 dataSize);
    BulkExecuter(BulkExecuter const&) = delete;
    BulkExecuter& operator=(BulkExecuter const&) = delete;
    virtual ~BulkExecuter();

    virtual void set(Address address, BulkBlockType type, UINT8 index);
    // The messages of the current block, replacing the vector's content (one message).
    virtual BDAErr getBulkDumpMessage(BulkMessages& messages);
    // One complete message of the current block, replacing the message's content.
    virtual BDAErr getBulkDumpMessageImplement(BulkMessage* message);
    // Received block data: execBulkBlock with direction true.
    virtual BDAErr setBulkDumpMessage(UINT8* data, UINT32 size);
    virtual UINT8 getIndex() { return index_; }
    virtual BulkBlockType getBulkBlockType() { return type_; }
    virtual UINT32 getDataSize() { return dataSize_; }
    virtual bool isServerModel();
    virtual void setServerModel(bool server);
    virtual UINT8 getVoicePartNum();
    virtual void setVoicePartNum(UINT8 part);
    // ERROR_ALL here; every executer of a data block does its own work.
    virtual BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction);
    // The shared block codecs (layouts in BulkCodecLayouts.h). The data must hold
    // FxBlockSize, PartAdBlockSize or CommonMeqBlockSize bytes: callers check the
    // block's size first (checkDataSize). A null block or data does nothing.
    virtual BDAErr execBulkBlockFx(ModelSrv_tollan::ModelParameters<UINT16>* block, UINT8* data,
                                   BulkDumpType direction);
    virtual BDAErr execBulkBlockPartAd(ModelSrv_tollan::ModelParameters<UINT8>* block, UINT8* data,
                                       BulkDumpType direction);
    virtual BDAErr execBulkBlockCommonMeq(ModelSrv_tollan::ModelParameters<UINT8>* block, UINT8* data,
                                          BulkDumpType direction);
    // Appends F0 43 0n 7F 03; ERROR_ALL (after F0 43) when the device number is off.
    virtual BDAErr setBulkDumpStatus(BulkMessage* message);

    // One parameter as one byte.
    void execParam(ModelSrv_tollan::ModelParameters<UINT8>* block, UINT32 index, UINT8* data,
                   BulkDumpType direction);

    // SUCCESS when a received block has exactly this executer's data size, else
    // ERROR_MSG_SIZE with a log line; executers call it before touching a model.
    BDAErr checkDataSize(UINT8 const* data, UINT32 size) const;

protected:
    Address const& currentAddress() const { return address_; }
    std::vector<CMA_tollan::JobReceiver*>* jobReceivers() const { return jobReceivers_; }
    CMA_tollan::JobTools* jobTools() const { return tools_; }
    CMA_tollan::TemporaryCoreModel** temporaryModelHolder() const { return temporaryModel_; }
    CheckSumCalculator const& checkSum() const { return checkSum_; }
    // Appends the checksum of the message built so far and F7.
    void appendCheckSumAndEnd(BulkMessage& message) const;

private:
    std::vector<CMA_tollan::JobReceiver*>* jobReceivers_;
    CMA_tollan::JobTools* tools_;
    BulkBlockType type_ = BulkBlockType_Void;
    UINT8 index_ = 0;
    Address address_;
    UINT32 dataSize_;
    CheckSumCalculator checkSum_;
    CurrentBulkProperty* property_;
    CMA_tollan::TemporaryCoreModel** temporaryModel_;
};

} // namespace BDA_tollan
