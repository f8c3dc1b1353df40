/*
 * Turns complete bulk messages into calls on the blocks of the address table, in both directions.
 * A received dump must pass the checks of size, bridge, table and byte count before its address
 * picks one block, which gets the data bytes; a result that marks a finished dump is answered with
 * a short acknowledgement. A request picks a list of blocks, and each one has its messages built
 * and sent before the next one starts. The table remembers the last header between lookups, so the
 * order in which messages arrive decides what is found.
 */
#include "bulk/BulkReceivers.h"

#include "bulk/BulkTable.h"
#include "bulk/CheckSumCalculator.h"
#include "bulk/Utility.h"
#include "contents/files/ContTypes.h"
#include "contents/server/Work.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "services/events/UDebug.h"
#include "services/model/ModelParameters.h"

namespace BDA_tollan {

namespace {

// Byte 2 of the acknowledgement carries the status and the device number.
constexpr UINT32 receiverAckStatusByte = 2;

// A request's address: F0 43 2n 7F 03 hi mid lo F7.
constexpr UINT32 receiverRequestHi = 5;
constexpr UINT32 receiverRequestMid = 6;
constexpr UINT32 receiverRequestLo = 7;

// Results after which the sender hears that the dump is complete.
constexpr BDAErr receiverAcknowledged =
    BDAErrChecker::SUCCESS_RECEIVED_FOOTER | BDAErrChecker::SUCCESS_RECEIVED_FILEDUMP |
    BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK | BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK |
    BDAErrChecker::SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH;

// The voice whose favourite flag the additional model shows after a favourite request.
constexpr UINT32 receiverFavoriteContNum = 0x7F0000;
// The same voice as receiverFavoriteContNum, split into the bytes that the node takes: 7F, 00, 00
// joined give 0x7F0000. updateFavoriteNode looks the voice up by the number and writes the bytes,
// so the two forms must agree.
constexpr UINT8 receiverFavoriteMsb = 0x7F;
constexpr UINT8 receiverFavoriteLsb = 0x00;
constexpr UINT8 receiverFavoriteProgram = 0x00;
static_assert(receiverFavoriteContNum == (UINT32(receiverFavoriteMsb) << 16 |
                                          UINT32(receiverFavoriteLsb) << 8 | receiverFavoriteProgram));

constexpr bool receiverIsFavoriteType(UINT32 type) {
    return type >= BulkBlockType_FavoriteFirst && type <= BulkBlockType_FavoriteLast;
}

} // namespace

BulkReceiverBase::~BulkReceiverBase() = default;

// ---- dumps -------------------------------------------------------------------------------------

BulkDumpReceiver::BulkDumpReceiver(BulkTable* table, CMA_tollan::JobTools* tools, BulkDumpBridge* bridge,
                                   MessageModelInterfaceWrapper* messageModel)
    : table_(table), tools_(tools),
      bridge_(bridge), acknowledge_{SysEx_Start, SysEx_Maker, AcknowledgeStatus, 0x02, SysEx_End},
      messageModel_(messageModel) {}

BulkDumpReceiver::~BulkDumpReceiver() = default;

// A null bridge is accepted here; receiveBulkDump then answers a message of valid length with
// ERROR_ALL until another bridge is registered.
void BulkDumpReceiver::registerBulkDumpBridge(BulkDumpBridge* bridge) {
    bridge_ = bridge;
}

BDAErr BulkDumpReceiver::receiveBulkDump(UINT8* message, UINT32 length, DevicePortNum port) {
    // This test must come first: the reads of the count and address bytes rely on it, and so does
    // the unsigned subtraction of BulkMsg_Frame, which would wrap round for a shorter message. A
    // length equal to the frame passes and gives zero data bytes.
    if (!message || length < BulkMsg_Frame) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : invalid length ! [ length = %d ]\n", static_cast<int>(length));
        return BDAErrChecker::ERROR_MSG_SIZE;
    }
    if (!bridge_) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : bda bridge is NULL !\n");
        return BDAErrChecker::ERROR_ALL;
    }
    if (!table_) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : no bulk table !\n");
        return BDAErrChecker::ERROR_ALL;
    }
    // The block gets what lies between the address and the checksum; the count
    // must say the same, or the message is cut or padded and nothing is written.
    UINT32 const dataSize = length - BulkMsg_Frame;
    if (bulkMessageCount(message) != dataSize) {
        UDEBUG_LOCATION();
        UDebug::dumpError(
            "error : byte count [%u] does not match the message of [%u] bytes [ %02x, %02x, %02x ]\n",
            bulkMessageCount(message), length, message[BulkMsg_AddressHigh], message[BulkMsg_AddressMid],
            message[BulkMsg_AddressLow]);
        return BDAErrChecker::ERROR_MSG_SIZE;
    }
    Address const address(message[BulkMsg_AddressHigh], message[BulkMsg_AddressMid],
                          message[BulkMsg_AddressLow]);
    // The lookup also changes the header state of the table, so it must run once per message and
    // in order of arrival. A voice or multi block is found only while a matching header is
    // current.
    BulkBlock* block = table_->getBulkBlockForBulkDump(address);
    if (!block) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : not found block [ %02x, %02x, %02x ]\n", address.getHiAddress(),
                          address.getMidAddress(), address.getLoAddress());
        return BDAErrChecker::ERROR_NOT_FOUND_ADRS;
    }
    BDAErr const result = block->setBulkDumpMessage(message + BulkMsg_Data, dataSize);
    if (BDAErrChecker::isError(result)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : setBulkDumpMessage() ! [ BDAErr = 0x%02x ] \n", result);
        return result;
    }
    // The result is a set of bits, and any one of the listed success bits is enough for an answer.
    // A block that reports none of them is written without one.
    if (result & receiverAcknowledged) sendAcknowledge(port);
    return result;
}

UINT32 BulkDumpReceiver::sendAcknowledge(DevicePortNum port) {
    constexpr UINT32 done = 1;
    if (port != DevicePort_Acknowledge || !tools_ || !bridge_) return done;
    UINT8 device = 0;
    // The number comes back through device, the off state through the return value.
    if (Utility_tollan::getDeviceNumber(*tools_, &device) == Utility_tollan::DeviceNumber_Off) return done;
    // "All" answers as device 0.
    acknowledge_[receiverAckStatusByte] = static_cast<UINT8>(acknowledgeStatus_ | (device & 0x0F));
    // Only byte 2 differs between acknowledgements: device 3 makes it 0x60 | 0x03 = 0x63. It is
    // rebuilt for every answer, so a changed device number shows in the next one.
    bridge_->sendBulkMessage(acknowledge_.data(), static_cast<UINT32>(acknowledge_.size()),
                             DevicePort_Acknowledge);
    return done;
}

// ---- requests ----------------------------------------------------------------------------------

BulkRequestReceiver::BulkRequestReceiver(BulkTable* table, CMA_tollan::JobTools* tools,
                                         BulkDumpBridge* bridge, ContSrv_tollan::Work* work)
    : table_(table), tools_(tools), bridge_(bridge), work_(work) {}

BulkRequestReceiver::~BulkRequestReceiver() = default;

void BulkRequestReceiver::registerBulkDumpBridge(BulkDumpBridge* bridge) {
    bridge_ = bridge;
}

BDAErr BulkRequestReceiver::receiveBulkRequest(UINT8* message, UINT32 length, DevicePortNum port) {
    // The exact length makes the fixed address positions 5 to 7 readable.
    if (!message || length != RequestLength) return BDAErrChecker::ERROR_MSG_SIZE;
    if (!bridge_) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : bda bridge is NULL ! \n");
        return BDAErrChecker::ERROR_ALL;
    }
    if (!table_) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : no bulk table !\n");
        return BDAErrChecker::ERROR_ALL;
    }
    Address const address(message[receiverRequestHi], message[receiverRequestMid],
                          message[receiverRequestLo]);
    // The list only points to blocks that the table owns. For a header address it holds the
    // header, the data blocks and the footer, in sending order.
    BulkBlockHolder blocks;
    if (table_->getBulkBlockHolderForBulkReq(address, blocks) < 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : not found address ! [ %02x %02x %02x ]\n", address.getHiAddress(),
                          address.getMidAddress(), address.getLoAddress());
        return BDAErrChecker::ERROR_NOT_FOUND_ADRS;
    }

    BDAErr result = BDAErrChecker::SUCCESS;
    // One vector for the whole request: each block replaces its contents.
    BulkMessages messages;
    for (BulkBlock* block : blocks) {
        // Bits add up over the blocks, so a success reported early is still in the final result.
        // The first error ends the loop before the failing block's messages are sent; those of
        // earlier blocks have gone out by then.
        result |= block->getBulkDumpMessage(messages);
        if (BDAErrChecker::isError(result)) {
            UDEBUG_LOCATION();
            UDebug::dumpError("error : getBulkDumpMessage() ! [ BDAErr = 0x%02x ]\n", result);
            break;
        }
        for (BulkMessage const& m : messages)
            bridge_->sendBulkMessage(m.data(), static_cast<UINT32>(m.size()), port);
    }

    // A favourite address is answered by a single block, so the front one decides. The empty test
    // guards front().
    if (!blocks.empty() && receiverIsFavoriteType(blocks.front()->getBulkBlockType()))
        result |= updateFavoriteNode();
    return result;
}

BDAErr BulkRequestReceiver::updateFavoriteNode() {
    ContSrv_tollan::_ContentInfo info;
    // Without a work object the lookup counts as not available and ends in the error below. An
    // unused record is accepted just like a found one.
    ContSrv_tollan::_ContSrvResult const r =
        work_ ? work_->getContentInformation(ContSrv_tollan::ContType_Voice, receiverFavoriteContNum, info)
              : ContSrv_tollan::ContSrvResult_NotAvailable;
    if (r != ContSrv_tollan::ContSrvResult_Success && r != ContSrv_tollan::ContSrvResult_UnusedRecord) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : contWork->getContentInformation() !");
        return BDAErrChecker::ERROR_ALL;
    }
    // A missing link at any point leaves additional null, so one test covers the whole chain.
    CMA_tollan::CoreModel* core = tools_ ? tools_->getCoreModel() : nullptr;
    CMA_tollan::AdditionalParameterModel* additional = core ? core->additional() : nullptr;
    if (!additional) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : no additional model for the favourite node !\n");
        return BDAErrChecker::ERROR_ALL;
    }
    enum : UINT32 { msbIndex = 0, lsbIndex = 1, programIndex = 2, flagIndex = 3 };
    auto& node = additional->favorite.param8;
    // The three bytes that name the voice go in first and unforced. The forced write of the flag
    // comes last, when the node already says which voice it belongs to.
    node.set(receiverFavoriteMsb, msbIndex, false);
    node.set(receiverFavoriteLsb, lsbIndex, false);
    node.set(receiverFavoriteProgram, programIndex, false);
    node.set(static_cast<UINT8>(info.favoriteFlag), flagIndex, true);
    return BDAErrChecker::SUCCESS;
}

} // namespace BDA_tollan
