/*
 * Turns a block of favourite bytes into flag calls on the content work area, or fills such a block
 * from it, and builds the fixed answer to a screen-capture request. A favourite block passes the
 * size check first; the direction then picks a routine, which checks the bank range before it
 * touches a voice. A request also leaves one fixed voice's number and flag in the core model's
 * favourite node. The screen-capture part shares no state with the favourite part.
 */
#include "bulk/BulkExecuterFavorite.h"

#include "contents/server/Work.h"
#include "instrument/controller/CoreModel.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "services/events/UDebug.h"
#include "services/model/ModelParameters.h"

#include <cstdint>
#include <utility>

namespace BDA_tollan {

namespace {

namespace cs = ContSrv_tollan;

// The voice whose flag the additional model's favourite node carries after a request.
constexpr UINT8 favoriteNodeMsb = 0x7F;
constexpr UINT8 favoriteNodeLsb = 0x00;
constexpr UINT8 favoriteNodeProgram = 0x00;
// The three bytes packed high to low: 0x7F << 16, 0x00 << 8 and 0x00 give 0x7F0000. The assertion
// ties the number used for the lookup to the bytes written into the node, so changing one alone
// stops the build.
constexpr UINT32 favoriteNodeContNum = 0x7F0000;
static_assert(favoriteNodeContNum == (UINT32(favoriteNodeMsb) << 16 | UINT32(favoriteNodeLsb) << 8 | favoriteNodeProgram));

// Positions inside the node: the three number bytes, then the flag, which is written last.
enum : UINT32 {
    favoriteIndexMsb = 0,
    favoriteIndexLsb = 1,
    favoriteIndexProgram = 2,
    favoriteIndexFlag = 3,
};

// OutOfRange is let through, so a program the server reports that way does not stop the rest of
// the block.
constexpr bool favoriteWriteAccepted(cs::_ContSrvResult r) {
    return r == cs::ContSrvResult_Success || r == cs::ContSrvResult_OutOfRange;
}

// UnusedRecord is let through, so a bank with unused voices can still be answered.
constexpr bool favoriteReadAccepted(cs::_ContSrvResult r) {
    return r == cs::ContSrvResult_Success || r == cs::ContSrvResult_UnusedRecord;
}

void favoriteSetNode(ModelSrv_tollan::ModelParameters<UINT8>& block, UINT32 index, UINT8 value, bool flag) {
    block[index];
    block.set(value, index, flag);
}

// Screen-capture answer: 00 00, width and height as two 7-bit bytes each, 00.
constexpr UINT32 screenCapAnswerSize = 7;
constexpr UINT8 screenCapHi = 0x51;
constexpr UINT8 screenCapMid = 0x00;
constexpr UINT8 screenCapLo = 0x00;

} // namespace

// ---- favourite blocks --------------------------------------------------------------------------

BulkExecuterFavorite::BulkExecuterFavorite(std::vector<CMA_tollan::JobReceiver*>* jobReceivers,
                                           CMA_tollan::JobTools* tools,
                                           CMA_tollan::TemporaryCoreModel** temporaryModel,
                                           CurrentBulkProperty* property, UINT32 dataSize,
                                           ContSrv_tollan::Work* contWork, ContSrv_tollan::_ContType contType,
                                           UINT32 firstContNum, UINT32 endContNum)
    : BulkExecuter(jobReceivers, tools, temporaryModel, property, dataSize), contWork_(contWork),
      contType_(contType), firstContNum_(firstContNum), endContNum_(endContNum) {}

BulkExecuterFavorite::~BulkExecuterFavorite() = default;

BDAErr BulkExecuterFavorite::execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) {
    if (checkDataSize(data, size) != BDAErrChecker::SUCCESS) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : invalid length. ( Favorite ): Correct = [0x%02x], Data = [0x%02x]\n",
                          getDataSize(), size);
        return BDAErrChecker::ERROR_MSG_SIZE;
    }
    // A non-zero direction means received data to store, zero a request to answer. The received
    // code is OR-ed in even when the routine failed, so a caller has to test the result for error
    // bits and not compare the whole value.
    if (direction) return execBulkBlockForBulkDump(data, size) | BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK;
    return execBulkBlockForBulkReq(data, size) | BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK;
}

// The low address is the program the block starts at. In a bank of 128 voices, low address 0 with
// 128 bytes ends exactly at endContNum_ and passes; low address 1 with the same size ends one past
// it and is refused.
BDAErr BulkExecuterFavorite::checkBankRange(UINT32 size, char const* what) const {
    UINT8 const lo = currentAddress().getLoAddress();
    // Every program of the block must be a voice of the bank; computed wide so a
    // void bank number cannot wrap into range.
    std::uint64_t const first = std::uint64_t(firstContNum_) + lo;
    // endContNum_ is exclusive. The middle test refuses a start at or past it even when size is 0.
    if (firstContNum_ == cs::ContentNumber_Void || first >= endContNum_ || first + size > endContNum_) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : %s lo address ! [ lo = %d ]\n", what, lo);
        UDebug::dumpError("Favorite block of %u bytes from content 0x%llx passes the bank's end 0x%x.\n", size,
                          static_cast<unsigned long long>(first), endContNum_);
        return BDAErrChecker::ERROR_ALL;
    }
    return BDAErrChecker::SUCCESS;
}

// A failure before the last program ends the loop at once: flags already handed over are not taken
// back, and the call that asks for the file rewrite is not made.
BDAErr BulkExecuterFavorite::execBulkBlockForBulkDump(UINT8* data, UINT32 size) {
    if ((!data && size) || !contWork_) return BDAErrChecker::ERROR_ALL;
    if (BDAErrChecker::isError(checkBankRange(size, "invalid"))) return BDAErrChecker::ERROR_ALL;
    UINT32 const first = firstContNum_ + currentAddress().getLoAddress();
    for (UINT32 i = 0; i < size; ++i) {
        UINT32 const number = first + i;
        // The last argument is true for the final program alone, i = 127 in a block of 128, so the
        // favourite file is rewritten once per block and not once per voice.
        cs::_ContSrvResult const r = contWork_->setContentFavoriteFlag(contType_, number, data[i], i + 1 == size);
        if (!favoriteWriteAccepted(r)) {
            UDEBUG_LOCATION();
            UDebug::dumpError(
                "error : contWork->setContentFavoriteFlag() ! [ ContSrvResult = %d, contType = %d, contNum = 0x%x ]\n",
                static_cast<int>(r), static_cast<int>(contType_), number);
            return BDAErrChecker::ERROR_ALL;
        }
    }
    return BDAErrChecker::SUCCESS;
}

// A failed read stops the filling but not the node update below, and its error stays in the
// returned result.
BDAErr BulkExecuterFavorite::execBulkBlockForBulkReq(UINT8* data, UINT32 size) {
    if ((!data && size) || !contWork_) return BDAErrChecker::ERROR_ALL;
    if (BDAErrChecker::isError(checkBankRange(size, "wrong"))) return BDAErrChecker::ERROR_ALL;
    BDAErr result = BDAErrChecker::SUCCESS;
    UINT32 const first = firstContNum_ + currentAddress().getLoAddress();
    for (UINT32 i = 0; i < size; ++i) {
        UINT32 const number = first + i;
        cs::_ContentInfo info;
        cs::_ContSrvResult const r = contWork_->getContentInformation(contType_, number, info);
        if (!favoriteReadAccepted(r)) {
            UDEBUG_LOCATION();
            UDebug::dumpError(
                "error : contWork->getContentInformation() ! [ ContSrvResult = %d, contType = %d, contNum = 0x%x ]\n",
                static_cast<int>(r), static_cast<int>(contType_), number);
            result |= BDAErrChecker::ERROR_ALL;
            break;
        }
        // A flag travels in seven bits.
        data[i] = static_cast<UINT8>(info.favoriteFlag & 0x7F);
    }

    cs::_ContentInfo info;
    cs::_ContSrvResult const r = contWork_->getContentInformation(contType_, favoriteNodeContNum, info);
    // Each step to the additional model may be null. Without it the bytes already put in data stay
    // there, but the result is an error.
    CMA_tollan::CoreModel* core = jobTools() ? jobTools()->getCoreModel() : nullptr;
    CMA_tollan::AdditionalParameterModel* additional = core ? core->additional() : nullptr;
    if (!favoriteReadAccepted(r) || !additional) {
        UDEBUG_LOCATION();
        UDebug::dumpError("error : contWork->getContentInformation() !\n");
        return result | BDAErrChecker::ERROR_ALL;
    }
    auto& node = additional->favorite.param8;
    favoriteSetNode(node, favoriteIndexMsb, favoriteNodeMsb, false);
    favoriteSetNode(node, favoriteIndexLsb, favoriteNodeLsb, false);
    favoriteSetNode(node, favoriteIndexProgram, favoriteNodeProgram, false);
    favoriteSetNode(node, favoriteIndexFlag, static_cast<UINT8>(info.favoriteFlag), true);
    return result;
}

// ---- screen capture ----------------------------------------------------------------------------

BulkExecuterScreenCap::~BulkExecuterScreenCap() = default;

BDAErr BulkExecuterScreenCap::getScreenData(std::vector<unsigned char>&) { return BDAErrChecker::SUCCESS; }

// The list is cleared first and gets its message as the last step, so each early return leaves it
// empty.
BDAErr BulkExecuterScreenCap::getBulkDumpMessage(BulkMessages& messages) {
    messages.clear();
    std::vector<unsigned char> screen;
    BDAErr const screenResult = getScreenData(screen);
    if (BDAErrChecker::isError(screenResult)) return screenResult;

    BulkMessage message;
    BDAErr const result = setBulkDumpStatus(&message);
    // Without a device number the header is cut short: nothing to send.
    if (BDAErrChecker::isError(result)) return result;
    // The count covers the seven answer bytes and not the address: 7 >> 7 = 0 and 7 & 0x7F = 7.
    message.push_back(static_cast<UINT8>(screenCapAnswerSize >> 7));
    message.push_back(static_cast<UINT8>(screenCapAnswerSize & 0x7F));
    message.push_back(screenCapHi);
    message.push_back(screenCapMid);
    message.push_back(screenCapLo);
    // Width 160 gives 160 >> 7 = 1 and 160 & 0x7F = 32; height 64 gives 0 and 64. The split keeps
    // each byte below 0x80.
    UINT8 const answer[screenCapAnswerSize] = {
        0x00,
        0x00,
        static_cast<UINT8>(SCREEN_CAP_WIDTH >> 7),
        static_cast<UINT8>(SCREEN_CAP_WIDTH & 0x7F),
        static_cast<UINT8>(SCREEN_CAP_HEIGHT >> 7),
        static_cast<UINT8>(SCREEN_CAP_HEIGHT & 0x7F),
        0x00,
    };
    message.insert(message.end(), answer, answer + screenCapAnswerSize);
    appendCheckSumAndEnd(message);
    messages.push_back(std::move(message));
    return result;
}

} // namespace BDA_tollan
