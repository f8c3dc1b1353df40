#pragma once
// Executers of the multi edit buffer's blocks: the common block and its master
// EQ, master effect and arpeggio blocks, the sixteen part and part arpeggio
// blocks and the audio-input part block. They write into or read from the
// temporary multi and arpeggio models of the transfer, or the live ones when the
// executers are switched to the server models. The multi reverb and chorus
// blocks belong to the voice common executers.
#include "bulk/BulkExecuter.h"

namespace BDA_tollan {

inline constexpr UINT32 MULTI_COMMON_BLOCK_SIZE = 81;
inline constexpr UINT32 MULTI_COMMON_MEQ_BLOCK_SIZE = 20;
inline constexpr UINT32 MULTI_COMMON_MEF_BLOCK_SIZE = 36;
inline constexpr UINT32 MULTI_COMMON_ARP_BLOCK_SIZE = 13;
inline constexpr UINT32 MULTI_PART_BLOCK_SIZE = 61;
inline constexpr UINT32 MULTI_PART_ARP_BLOCK_SIZE = 66;
inline constexpr UINT32 MULTI_AD_PART_BLOCK_SIZE = 8;

// 36 00 00: name, common settings, live system values and the insertion switches.
class BulkExecuterMultiCommon : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterMultiCommon() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// 36 30 00: the arpeggio settings common to the multi.
class BulkExecuterMultiCommonArp : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterMultiCommonArp() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// 36 10 00: the multi master EQ.
class BulkExecuterMultiCommonMeq : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterMultiCommonMeq() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// 36 11 00: the multi master effect.
class BulkExecuterMultiCommonMef : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterMultiCommonMef() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// 37 pp 00: part pp (the block index).
class BulkExecuterMultiPart : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterMultiPart() override;
    virtual UINT8 getPartNum() { return getIndex(); }
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// 38 pp 00: the arpeggio of part pp (the block index).
class BulkExecuterMultiPartArp : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterMultiPartArp() override;
    virtual UINT8 getPartNum() { return getIndex(); }
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// 39 41 00: the multi's audio-input part of the block index.
class BulkExecuterMultiPartAd : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterMultiPartAd() override;
    virtual UINT8 getAdPartNum() { return getIndex(); }
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

} // namespace BDA_tollan
