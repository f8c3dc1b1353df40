#pragma once
// The common blocks of a voice: common, reverb, chorus, insertion A/B, controller,
// arpeggio and audition. One class serves the normal and the drum block of its
// kind (and, for reverb and chorus, the multi's block too); where the layouts
// differ it tells them apart by its block type.
#include "bulk/BulkExecuter.h"

namespace BDA_tollan {

inline constexpr UINT32 N_VOICE_COMMON_BLOCK_SIZE = 82;
inline constexpr UINT32 D_VOICE_COMMON_BLOCK_SIZE = 74;
inline constexpr UINT32 N_VOICE_COMMON_REV_BLOCK_SIZE = 37;
inline constexpr UINT32 D_VOICE_COMMON_REV_BLOCK_SIZE = 37;
inline constexpr UINT32 MULTI_COMMON_REV_BLOCK_SIZE = 37;
inline constexpr UINT32 N_VOICE_COMMON_CHO_BLOCK_SIZE = 38;
inline constexpr UINT32 D_VOICE_COMMON_CHO_BLOCK_SIZE = 38;
inline constexpr UINT32 MULTI_COMMON_CHO_BLOCK_SIZE = 38;
inline constexpr UINT32 N_VOICE_COMMON_INS_A_BLOCK_SIZE = 35;
inline constexpr UINT32 D_VOICE_COMMON_INS_A_BLOCK_SIZE = 35;
inline constexpr UINT32 N_VOICE_COMMON_INS_B_BLOCK_SIZE = 35;
inline constexpr UINT32 D_VOICE_COMMON_INS_B_BLOCK_SIZE = 35;
inline constexpr UINT32 N_VOICE_COMMON_CTRL_BLOCK_SIZE = 69;
inline constexpr UINT32 D_VOICE_COMMON_CTRL_BLOCK_SIZE = 30;
inline constexpr UINT32 N_VOICE_COMMON_ARP_BLOCK_SIZE = 79;
inline constexpr UINT32 D_VOICE_COMMON_ARP_BLOCK_SIZE = 79;
inline constexpr UINT32 N_VOICE_COMMON_AUDITION_BLOCK_SIZE = 4;
inline constexpr UINT32 D_VOICE_COMMON_AUDITION_BLOCK_SIZE = 4;

// Common block: name, common settings, the EQ of multi part 0 and the tail of
// the voice type (normal 46, drum 57; any other type carries offsets 0-64 only).
class BulkExecuterVoiceCommon : public BulkExecuter {
public:
    static constexpr UINT32 BlockType_Normal = 46;
    static constexpr UINT32 BlockType_Drum = 57;
    static constexpr UINT32 NameLength = 20;
    // A name byte with bit 7 set cannot travel in a bulk dump; it goes as this.
    static constexpr UINT8 NameReplacement = '?';

    using BulkExecuter::BulkExecuter;
    ~BulkExecuterVoiceCommon() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// Reverb of the multi (voice blocks 47, 58 and the multi's own block).
class BulkExecuterVoiceCommonRev : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterVoiceCommonRev() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// Chorus of the multi (voice blocks 48, 59 and the multi's own block).
class BulkExecuterVoiceCommonCho : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterVoiceCommonCho() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// Insertion block A (types 49, 60) or B (50, 61) of the voice.
class BulkExecuterVoiceCommonInsAB : public BulkExecuter {
public:
    static constexpr UINT32 BlockType_NormalA = 49;
    static constexpr UINT32 BlockType_NormalB = 50;
    static constexpr UINT32 BlockType_DrumA = 60;
    static constexpr UINT32 BlockType_DrumB = 61;

    using BulkExecuter::BulkExecuter;
    ~BulkExecuterVoiceCommonInsAB() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// Controller sets; the normal block (51) adds the user wave steps.
class BulkExecuterVoiceCommonCtrl : public BulkExecuter {
public:
    static constexpr UINT32 BlockType_Normal = 51;
    static constexpr UINT32 NUMBER_OF_CTRLSET = 6;
    static constexpr UINT32 BYTE_SUM_FOR_EACH_CTRL_SET = 5;
    static constexpr UINT32 NUMBER_OF_USR_WAVE_STEP = 16;

    using BulkExecuter::BulkExecuter;
    ~BulkExecuterVoiceCommonCtrl() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// Arpeggio common settings and the arpeggio part of the voice part number.
class BulkExecuterVoiceCommonArp : public BulkExecuter {
public:
    static constexpr UINT32 NUM_OF_SF_ARP = 5;

    using BulkExecuter::BulkExecuter;
    ~BulkExecuterVoiceCommonArp() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

class BulkExecuterVoiceCommonAudition : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterVoiceCommonAudition() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

} // namespace BDA_tollan
