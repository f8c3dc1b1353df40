#pragma once
// Voice and multi content data, block by block: a block is a big-endian 32-bit
// byte count followed by that many bytes, the memory image of one model block; a
// count word (a bare big-endian word) tells how many blocks of a group follow it.
// The layouts of voice and multi data are tables, and the search head walks them.
// Every read is bounded by the bytes the data holds and by the block it fills.
#include "contents/files/Data.h"
#include "tollan_types.h"

namespace ModelSrv_tollan {
class ModelPart;
}

namespace CMA_tollan::contentdata {

// Where the data begins in its buffer: just after the holder's header.
inline constexpr UINT32 DataStart = EvtSrv_tollan::EventHeaderSize;
// The largest counts content data may hold: the parts of a multi, the keys of a drum voice.
inline constexpr UINT32 PartSumMax = 16;
inline constexpr UINT32 ElementSumMax = 73;
// Multi data always holds both audio-input parts.
inline constexpr UINT32 AudioInputPartSum = 2;

// Results of the readers (the job tools' values).
inline constexpr UINT32 Read_Done = 1;
inline constexpr UINT32 Read_CutShort = 22;
inline constexpr UINT32 Read_NotAcceptable = 24;

// The size word and the image of the part (all its values). False when the size
// word cannot be written (nothing is written then) or the part has no image.
bool writeBlock(ContSrv_tollan::Data& data, ModelSrv_tollan::ModelPart& part, UINT32& size);
// A bare count word.
bool writeCount(ContSrv_tollan::Data& data, UINT32 count);

// A count word; Read_CutShort with fewer than 4 bytes left (the offset is kept).
UINT32 readCount(ContSrv_tollan::Data& data, UINT32& count);
// The size word of the next block, which must be `expected` bytes and lie wholly
// inside the data; on success the offset stands on the image. A refusal keeps the
// offset where it was.
UINT32 readBlockSize(ContSrv_tollan::Data& data, UINT32 expected, UINT32& size);
// A whole block into the part: its image stored with force for every value, the
// offset moved behind it. `size` is the block's size word as read.
UINT32 readBlock(ContSrv_tollan::Data& data, ModelSrv_tollan::ModelPart& part, UINT32& size);
// Over the next block without looking at it.
UINT32 skipBlock(ContSrv_tollan::Data& data, UINT32& size);

// One step of a layout: a block at a search position, a count word, or a group of
// blocks counted by the last count word (or by a fixed number).
enum class LayoutStep : UINT8 { Block, Count, Group };

struct LayoutRow {
    LayoutStep step;
    UINT32 position;
    UINT32 fixedSum; // Group only: 0 takes the last count word
};

// Found at no position (the voice's audition block).
inline constexpr UINT32 NoPosition = 0xFFFFFFFFu;

inline constexpr LayoutRow multiLayout[] = {
    {LayoutStep::Block, 0, 0},                 // common
    {LayoutStep::Block, 1, 0},                 // reverb
    {LayoutStep::Block, 2, 0},                 // chorus
    {LayoutStep::Block, 3, 0},                 // insertion
    {LayoutStep::Block, 5, 0},                 // master EQ
    {LayoutStep::Block, 6, 0},                 // master effect
    {LayoutStep::Count, NoPosition, 0},        // N
    {LayoutStep::Group, 7, 0},                 // N parts
    {LayoutStep::Group, 8, AudioInputPartSum}, // the audio-input parts
    {LayoutStep::Block, 9, 0},                 // arpeggio common
    {LayoutStep::Group, 10, 0},                // N arpeggio parts
};
inline constexpr UINT32 multiLayoutSum = sizeof(multiLayout) / sizeof(multiLayout[0]);
static_assert(multiLayoutSum == 11);

inline constexpr LayoutRow voiceLayout[] = {
    {LayoutStep::Block, 0, 0},          // common
    {LayoutStep::Block, 3, 0},          // insertion
    {LayoutStep::Block, 1, 0},          // reverb
    {LayoutStep::Block, 2, 0},          // chorus
    {LayoutStep::Count, NoPosition, 0}, // E
    {LayoutStep::Group, 11, 0},         // E elements
    {LayoutStep::Block, 4, 0},          // part EQ
    {LayoutStep::Block, 9, 0},          // arpeggio common
    {LayoutStep::Block, 10, 0},         // arpeggio part
    {LayoutStep::Block, NoPosition, 0}, // audition
};
inline constexpr UINT32 voiceLayoutSum = sizeof(voiceLayout) / sizeof(voiceLayout[0]);
static_assert(voiceLayoutSum == 10);

// Walks a layout from the start of the data to a block. A group's index must lie
// below its count (a count of 0 holds nothing); a count above countMax, or a block
// that runs past the data, ends the walk.
class SearchHead {
public:
    SearchHead(LayoutRow const* rows, UINT32 rowSum, UINT32 countMax)
        : rows_(rows), rowSum_(rowSum), countMax_(countMax) {}

    // True with the data's offset on the block's size word.
    bool seek(ContSrv_tollan::Data& data, UINT32 position, UINT32 index) const;

    static SearchHead multi() { return SearchHead(multiLayout, multiLayoutSum, PartSumMax); }
    static SearchHead voice() { return SearchHead(voiceLayout, voiceLayoutSum, ElementSumMax); }

private:
    LayoutRow const* rows_;
    UINT32 rowSum_;
    UINT32 countMax_;
};

} // namespace CMA_tollan::contentdata
