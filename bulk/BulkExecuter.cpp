/*
 * Moves one block of model data to or from its bulk form. For sending, getBulkDumpMessage lets
 * execBulkBlock fill a data buffer and wraps it in header, count, address, checksum and end byte;
 * for receiving, setBulkDumpMessage runs the same execBulkBlock the other way on the data bytes.
 * The address must be given through set beforehand, because it is written into the message. The
 * property and the temporary model are reached through pointers from outside, so their state can
 * be shared between executers.
 */
#include "bulk/BulkExecuter.h"

#include "bulk/BulkCodecLayouts.h"
#include "bulk/BulkFieldMove.h"
#include "bulk/Utility.h"
#include "services/events/UDebug.h"
#include "services/model/ModelParameters.h"

#include <cstddef>

namespace BDA_tollan {

namespace {

// One table of rows serves both directions, so a sent block and a received one agree on every
// offset. The length of data is not known here: it must reach past the last row's field.
template <class T, class Rows>
BDAErr executerMoveLayout(ModelSrv_tollan::ModelParameters<T>* block, Rows const& rows, UINT8* data,
                          BulkDumpType direction) {
    if (!block || !data) return BDAErrChecker::ERROR_ALL;
    for (BulkFieldRow const& row : rows)
        moveBulkField(*block, row.parameter, row.encoding, 0, data + row.offset, direction);
    return BDAErrChecker::SUCCESS;
}

} // namespace

// dataSize counts the data bytes alone, without the frame. The temporary model comes as a pointer
// to a pointer, so a model created or dropped later is seen here too.
BulkExecuter::BulkExecuter(std::vector<CMA_tollan::JobReceiver*>* jobReceivers, CMA_tollan::JobTools* tools,
                           CMA_tollan::TemporaryCoreModel** temporaryModel, CurrentBulkProperty* property,
                           UINT32 dataSize)
    : jobReceivers_(jobReceivers), tools_(tools), dataSize_(dataSize), property_(property),
      temporaryModel_(temporaryModel) {}

BulkExecuter::~BulkExecuter() = default;

void BulkExecuter::set(Address address, BulkBlockType type, UINT8 index) {
    address_.setAddress(address);
    type_ = type;
    index_ = index;
}

// The list holds one entry even after a failure, so the caller must go by the result and not by
// the number of messages.
BDAErr BulkExecuter::getBulkDumpMessage(BulkMessages& messages) {
    messages.clear();
    messages.emplace_back();
    return getBulkDumpMessageImplement(&messages.front());
}

BDAErr BulkExecuter::getBulkDumpMessageImplement(BulkMessage* message) {
    if (!message) return BDAErrChecker::ERROR_ALL;
    message->clear();
    // The count has 14 bits: a larger block cannot travel as one message.
    if (dataSize_ > BulkMsg_CountMax) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Bulk size [%u] over the message count !!!\n", dataSize_);
        return BDAErrChecker::ERROR_MSG_SIZE;
    }
    // Around the data go five header bytes, two for the count, three for the address, the checksum
    // and the end byte, 12 in all.
    message->reserve(dataSize_ + BulkMsg_Frame);
    // Starts as zeros, so a byte that execBulkBlock does not write goes out as 0.
    BulkMessage data(dataSize_, 0);
    BDAErr result = execBulkBlock(data.data(), dataSize_, BulkDumpType_Send);
    if (BDAErrChecker::isError(result)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Bulk create Error !!!\n");
        message->clear();
        return result;
    }
    // A byte with its top bit set would end the message early at the instrument: a
    // model value beyond its field goes out as the field's largest value.
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] < 0x80) continue;
        UDEBUG_LOCATION();
        UDebug::dumpError("Bulk data byte %u of %02x %02x %02x is 0x%02x; sent as 0x7f.\n", unsigned(i),
                          address_.getHiAddress(), address_.getMidAddress(), address_.getLoAddress(),
                          unsigned(data[i]));
        // Corrected before the checksum is taken, so the sum matches what is sent: 0x85 goes out
        // as 0x7F.
        data[i] = 0x7F;
    }
    result |= setBulkDumpStatus(message);
    if (BDAErrChecker::isError(result)) return result;
    // Seven bits per byte, high part first: a size of 300 gives 2 and 44, as 2 * 128 + 44 = 300.
    message->push_back(static_cast<UINT8>(dataSize_ >> 7));
    message->push_back(static_cast<UINT8>(dataSize_ & 0x7F));
    message->push_back(address_.getHiAddress());
    message->push_back(address_.getMidAddress());
    message->push_back(address_.getLoAddress());
    message->insert(message->end(), data.begin(), data.end());
    appendCheckSumAndEnd(*message);
    // Extra success bits that execBulkBlock may have set are not passed on.
    return BDAErrChecker::SUCCESS;
}

BDAErr BulkExecuter::setBulkDumpMessage(UINT8* data, UINT32 size) {
    return execBulkBlock(data, size, BulkDumpType_Received);
}

// Without a property this answers false, and the setter below drops its value silently.
bool BulkExecuter::isServerModel() { return property_ && property_->serverModel; }

void BulkExecuter::setServerModel(bool server) {
    if (property_) property_->serverModel = server;
}

UINT8 BulkExecuter::getVoicePartNum() { return property_ ? property_->voicePartNum : UINT8{0}; }

void BulkExecuter::setVoicePartNum(UINT8 part) {
    if (property_) property_->voicePartNum = part;
}

// The base has no block of its own and refuses both directions.
BDAErr BulkExecuter::execBulkBlock(UINT8*, UINT32, BulkDumpType) { return BDAErrChecker::ERROR_ALL; }

// No size is passed, so the caller has to check it first. The effect block moves 16-bit
// parameters; the two functions below work on 8-bit ones.
BDAErr BulkExecuter::execBulkBlockFx(ModelSrv_tollan::ModelParameters<UINT16>* block, UINT8* data,
                                     BulkDumpType direction) {
    return executerMoveLayout(block, fxBlockLayout, data, direction);
}

BDAErr BulkExecuter::execBulkBlockPartAd(ModelSrv_tollan::ModelParameters<UINT8>* block, UINT8* data,
                                         BulkDumpType direction) {
    return executerMoveLayout(block, partAdBlockLayout, data, direction);
}

BDAErr BulkExecuter::execBulkBlockCommonMeq(ModelSrv_tollan::ModelParameters<UINT8>* block, UINT8* data,
                                            BulkDumpType direction) {
    return executerMoveLayout(block, commonMeqBlockLayout, data, direction);
}

BDAErr BulkExecuter::setBulkDumpStatus(BulkMessage* message) {
    if (!message) return BDAErrChecker::ERROR_ALL;
    message->push_back(SysEx_Start);
    message->push_back(SysEx_Maker);
    UINT8 device = 0;
    // With the device number off, no dump can be built. F0 43 is already in the message by then,
    // which is another reason to go by the result.
    if (!tools_ || Utility_tollan::getDeviceNumber(*tools_, &device) == Utility_tollan::DeviceNumber_Off)
        return BDAErrChecker::ERROR_ALL;
    // The device number alone forms the status byte: 2 gives 02, and its high nibble 0 is what
    // marks a dump.
    message->push_back(device);
    message->push_back(SysEx_Model1);
    message->push_back(SysEx_Model2);
    return BDAErrChecker::SUCCESS;
}

void BulkExecuter::execParam(ModelSrv_tollan::ModelParameters<UINT8>* block, UINT32 index, UINT8* data,
                             BulkDumpType direction) {
    if (!block || !data) return;
    (*block)[index];
    // A nonzero direction writes the byte into the model, zero reads it out; the value travels as
    // one plain byte.
    if (direction)
        block->set(*data, index, true);
    else
        block->get(*data, index, false);
}

BDAErr BulkExecuter::checkDataSize(UINT8 const* data, UINT32 size) const {
    // A null pointer passes only for a block that has no data at all; a block of 10 bytes refuses
    // 9 as well as 11.
    if (size == dataSize_ && (data || size == 0)) return BDAErrChecker::SUCCESS;
    UDEBUG_LOCATION();
    UDebug::dumpError("Bulk size Error !!! [ received %u, block %u, address %02x %02x %02x ]\n", size, dataSize_,
                      address_.getHiAddress(), address_.getMidAddress(), address_.getLoAddress());
    return BDAErrChecker::ERROR_MSG_SIZE;
}

void BulkExecuter::appendCheckSumAndEnd(BulkMessage& message) const {
    UINT8 sum = 0;
    // Must run before the two bytes below are added, while the message still ends with its last
    // data byte.
    checkSum_.getBulkSumValue(message.data(), static_cast<UINT32>(message.size()), sum);
    message.push_back(sum);
    message.push_back(SysEx_End);
}

} // namespace BDA_tollan
