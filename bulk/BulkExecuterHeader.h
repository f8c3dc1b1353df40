#pragma once
// The frame of a voice or multi transfer: the header (address high byte 0E)
// prepares a fresh temporary core model and the shared state the data executers
// read; the footer (0F, same mid and low bytes) stores the filled model. Both
// carry no data bytes.
#include "bulk/BulkExecuter.h"

namespace BDA_tollan {

// Header kinds (block types) of the bulk address table; a footer's type is its
// header's plus FooterTypeOffset.
enum BulkHeaderType : UINT32 {
    BulkHeaderType_Voice00To07 = 1,      // 0E 00-07 ll
    BulkHeaderType_Voice09 = 2,          // 0E 09 ll
    BulkHeaderType_Voice0ATo0C = 3,      // 0E 0A-0C ll
    BulkHeaderType_VoiceEdit = 4,        // 0E 0F 00
    BulkHeaderType_Drum20 = 5,           // 0E 20 ll
    BulkHeaderType_Drum28 = 6,           // 0E 28 ll
    BulkHeaderType_Drum21 = 7,           // 0E 21 00
    BulkHeaderType_DrumEdit = 8,         // 0E 2F 00
    BulkHeaderType_MultiPartVoice = 9,   // 0E 30 part: the part's current voice
    BulkHeaderType_MultiPartNormal = 10, // 0E 31 part
    BulkHeaderType_Multi = 11,           // 0E 5F 00
};
inline constexpr UINT32 FooterTypeOffset = 12;
inline constexpr UINT8 BulkHeaderAddressHigh = 0x0E;
inline constexpr UINT8 BulkFooterAddressHigh = 0x0F;
inline constexpr UINT32 BulkHeaderDataSize = 0;

class BulkExecuterHeader : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterHeader() override;

    // Prepares a transfer; the data are not used. Direction true: a header was
    // received; false: one is about to be sent.
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
    // Prepares the transfer as for sending and builds the 12-byte header message.
    BDAErr getBulkDumpMessageImplement(BulkMessage* message) override;
    virtual UINT8 getAddressLo();

private:
    BDAErr prepareReceived(CMA_tollan::TemporaryCoreModel* model);
    BDAErr prepareSending(CMA_tollan::TemporaryCoreModel* model);
};

class BulkExecuterFooter : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterFooter() override;

    // Stores a received transfer: SUCCESS_RECEIVED_FOOTER or ERROR_ALL.
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
    // Builds the 12-byte footer message; stores nothing. SUCCESS_RECEIVED_FOOTER or an error.
    BDAErr getBulkDumpMessageImplement(BulkMessage* message) override;
};

} // namespace BDA_tollan
