#pragma once
// The favourite blocks (71 mm 00): the favourite flags of the voices of one voice
// bank, one byte per program, moved to and from the content server's content
// model through its work area. And the screen-capture block (51 00 00), whose
// answer gives the display's size and no picture.
#include "bulk/BulkExecuter.h"
#include "contents/files/ContTypes.h"

#include <vector>

namespace ContSrv_tollan {
class Work;
}

namespace BDA_tollan {

class BulkExecuterFavorite : public BulkExecuter {
public:
    // Block types by bank: 82 banks 0-7, 83 banks 8-10, 84 bank 11, 85 bank 13,
    // 86 bank 14, 87 bank 12.
    static constexpr UINT32 BlockTypeFirst = 82;
    static constexpr UINT32 BlockTypeLast = 87;

    // The block's data size is the bank's voice count; end = first + that count.
    BulkExecuterFavorite(std::vector<CMA_tollan::JobReceiver*>* jobReceivers, CMA_tollan::JobTools* tools,
                         CMA_tollan::TemporaryCoreModel** temporaryModel, CurrentBulkProperty* property,
                         UINT32 dataSize, ContSrv_tollan::Work* contWork, ContSrv_tollan::_ContType contType,
                         UINT32 firstContNum, UINT32 endContNum);
    ~BulkExecuterFavorite() override;

    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
    // Received flags into the content model; the last one also rewrites the favourite file.
    BDAErr execBulkBlockForBulkDump(UINT8* data, UINT32 size);
    // Flags of the content model into the data, then the additional model's favourite node.
    BDAErr execBulkBlockForBulkReq(UINT8* data, UINT32 size);

private:
    // SUCCESS when every program of the block lies inside the bank.
    BDAErr checkBankRange(UINT32 size, char const* what) const;

    ContSrv_tollan::Work* contWork_;
    ContSrv_tollan::_ContType contType_;
    UINT32 firstContNum_;
    UINT32 endContNum_;
};

inline constexpr UINT32 SCREEN_CAP_WIDTH = 160;
inline constexpr UINT32 SCREEN_CAP_HEIGHT = 64;
inline constexpr UINT32 SCREEN_CAP_BLOCK_SIZE = SCREEN_CAP_WIDTH * SCREEN_CAP_HEIGHT;
static_assert(SCREEN_CAP_BLOCK_SIZE == 10240);

class BulkExecuterScreenCap : public BulkExecuter {
public:
    static constexpr UINT32 BlockType = 80;
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterScreenCap() override;

    // One message with the display's size; empty with the error when it cannot be sent.
    BDAErr getBulkDumpMessage(BulkMessages& messages) override;
    // No picture is read: SUCCESS, the vector unchanged.
    BDAErr getScreenData(std::vector<unsigned char>& screen);
};

} // namespace BDA_tollan
