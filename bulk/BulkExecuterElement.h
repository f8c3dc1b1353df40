#pragma once
// The element blocks of a voice: an oscillator and a filter block for each of
// the eight elements of a normal voice, one block for each of the 73 keys of a
// drum voice. A drum voice keeps its keys in the voice model's element array, so
// the key number is the element index. One object serves every block of its
// kind; the index the block sets before each use is the element or key number.
#include "bulk/BulkExecuter.h"

namespace BDA_tollan {

inline constexpr UINT32 N_VOICE_ELM_OCS_BLOCK_SIZE = 95;
inline constexpr UINT32 N_VOICE_ELM_FILTER_BLOCK_SIZE = 70;
inline constexpr UINT32 D_VOICE_KEY_BLOCK_SIZE = 47;

// Oscillator block of element ee (41 ee 00, block type 54).
class BulkExecuterNormalVoiceElmOsc : public BulkExecuter {
public:
    static constexpr UINT32 BlockType = 54;
    static constexpr UINT8 AddressHigh = 0x41;

    using BulkExecuter::BulkExecuter;
    ~BulkExecuterNormalVoiceElmOsc() override;
    // An element beyond the voice model fails with ERROR_ALL and writes nothing.
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
    virtual UINT8 getElmNum();
};

// Filter block of element ee (42 ee 00, block type 55).
class BulkExecuterNormalVoiceElmFilter : public BulkExecuter {
public:
    static constexpr UINT32 BlockType = 55;
    static constexpr UINT8 AddressHigh = 0x42;

    using BulkExecuter::BulkExecuter;
    ~BulkExecuterNormalVoiceElmFilter() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
    virtual UINT8 getElmNum();
};

// Block of drum key kk (47 kk 00, kk 00 to 48 hexadecimal, block type 65).
class BulkExecuterDrumVoiceKey : public BulkExecuter {
public:
    static constexpr UINT32 BlockType = 65;
    static constexpr UINT8 AddressHigh = 0x47;
    static constexpr UINT32 KeySum = 73;

    using BulkExecuter::BulkExecuter;
    ~BulkExecuterDrumVoiceKey() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
    virtual UINT8 getKeyNum();
};

} // namespace BDA_tollan
