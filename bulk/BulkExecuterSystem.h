#pragma once
// Executers of the system blocks. They always work on the live system model, so
// a received block takes effect at once, even while a voice or multi transfer
// is being collected in a temporary model; success is
// SUCCESS_RECEIVED_SYSTEM_BULK.
#include "bulk/BulkExecuter.h"

namespace BDA_tollan {

inline constexpr UINT32 SYSTEM_COMMON_BLOCK_SIZE = 52;
inline constexpr UINT32 SYSTEM_SEQ_SIZE = 22;
inline constexpr UINT32 SYSTEM_MEQ_SIZE = 20;
inline constexpr UINT32 SYSTEM_MEF_SIZE = 36;
inline constexpr UINT32 SYSTEM_MICRO_TUNE_SIZE = 24;
inline constexpr UINT32 SYSTEM_AD_PART_BLOCK_SIZE = 8;
inline constexpr UINT32 SYSTEM_MICRO_TUNE_NAME_SIZE = 20;
inline constexpr UINT32 SYSTEM_USER_QUICK_SETUP_SIZE = 12;

// 00 00 00: the global settings.
class BulkExecuterSystemCommon : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterSystemCommon() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// 00 41 00: the audio-input part of the block index.
class BulkExecuterSystemPartAd : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterSystemPartAd() override;
    virtual UINT8 getAdPartNum() { return getIndex(); }
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// 00 20 00: the system master EQ.
class BulkExecuterSystemCommonMeq : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterSystemCommonMeq() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// 00 21 00: the system master effect.
class BulkExecuterSystemCommonMef : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterSystemCommonMef() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// 00 3n 00: the values of micro tuning n (the block index).
class BulkExecuterSystemMicroTuning : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterSystemMicroTuning() override;
    virtual UINT8 getMucroTuningNum() { return getIndex(); }
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// 00 5n 00: the name of micro tuning n (the block index).
class BulkExecuterSystemMicroTuningName : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterSystemMicroTuningName() override;
    virtual UINT8 getMicroTuningNum() { return getIndex(); }
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// 00 6n 00: user quick setup n, chosen by the address's mid byte AND 3.
class BulkExecuterSystemUserQuickSetup : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterSystemUserQuickSetup() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// 00 05 00: the sequencer synchronisation.
class BulkExecuterSystemSeq : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterSystemSeq() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

} // namespace BDA_tollan
