#pragma once
// Walks converted content in place: records of a 32-bit big-endian size followed
// by a node image, with a 32-bit big-endian count before each kind of record that
// repeats. Every size and count is checked against the bytes the buffer still
// holds before anything relies on it; nothing is copied or allocated from them.
#include "contents/files/ContTypes.h"
#include "tollan_types.h"

#include <vector>

namespace ContSrv_tollan {

class Data;

// One record's image: its data offset (from the buffer's first data byte) and size.
struct ConvertedRecord {
    UINT32 offset = 0;
    UINT32 size = 0;
};

class ConvertedContentReader {
public:
    static constexpr UINT32 FieldBytes = 4;

    // Reads at the buffer's read position, which it moves; it does not rewind.
    explicit ConvertedContentReader(Data& data) : data_(data) {}

    // Puts the read position at the first data byte.
    void rewind();
    // 1 and the record, the position behind its image; 42 when no size can be read,
    // 43 when the image would run past the end. A refusal leaves the position alone.
    _ContSrvResult readRecord(ConvertedRecord& record);
    // 1 and the count; 42 when it cannot be read or promises more records than the
    // bytes left could hold (each has at least its size field).
    _ContSrvResult readCount(UINT32& count);
    UINT32 rest() const;
    // The image's first byte, or null when the record does not lie inside the data.
    UINT8* image(ConvertedRecord const& record) const;

private:
    Data& data_;
};

// The records of a voice of this instrument up to its last element.
struct ConvertedVoiceLayout {
    ConvertedRecord common;
    ConvertedRecord insertion;
    ConvertedRecord reverb;
    ConvertedRecord chorus;
    std::vector<ConvertedRecord> elements;
};

// From the start of the data: 1 with every record found and the read position
// behind the last element, or the reader's refusal (42, 43) and a partial layout.
_ContSrvResult readConvertedVoice(Data& data, ConvertedVoiceLayout& layout);

} // namespace ContSrv_tollan
