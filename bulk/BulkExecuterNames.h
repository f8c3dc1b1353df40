#pragma once
// The editor's name blocks: the names of the user waveforms (70 20 gg) and of the
// user arpeggios (70 10 gg), sixteen names of 28 bytes per block, read from the
// content. The blocks are answered to requests only; a received one is refused.
#include "bulk/BulkExecuter.h"

namespace BDA_tollan {

inline constexpr UINT32 NUM_OF_NAME_IN_EACH_GROUP = 16;
inline constexpr UINT32 EDITOR_WAVEARP_NAME_LENGTH = 28;
inline constexpr UINT32 EDITOR_WAVEARP_NAME_SIZE = NUM_OF_NAME_IN_EACH_GROUP * EDITOR_WAVEARP_NAME_LENGTH;
static_assert(EDITOR_WAVEARP_NAME_SIZE == 448);

class BulkExecuterEditorBase : public BulkExecuter {
public:
    using BulkExecuter::BulkExecuter;
    ~BulkExecuterEditorBase() override;
};

// Block type 77; name i of group gg is user waveform 16 x gg + i + 1.
class BulkExecuterEditorWaveName : public BulkExecuterEditorBase {
public:
    static constexpr UINT32 BlockType = 77;
    using BulkExecuterEditorBase::BulkExecuterEditorBase;
    ~BulkExecuterEditorWaveName() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

// Block type 78; name i of group gg is user arpeggio 16 x gg + i.
class BulkExecuterEditorArpName : public BulkExecuterEditorBase {
public:
    static constexpr UINT32 BlockType = 78;
    using BulkExecuterEditorBase::BulkExecuterEditorBase;
    ~BulkExecuterEditorArpName() override;
    BDAErr execBulkBlock(UINT8* data, UINT32 size, BulkDumpType direction) override;
};

} // namespace BDA_tollan
