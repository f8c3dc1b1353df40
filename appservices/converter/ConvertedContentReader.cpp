/*
 * Steps through a converted voice and notes where each record's image lies. readConvertedVoice
 * rewinds the buffer, takes four single records in the order convertVoice writes them, then a
 * count and that many elements. Each read starts where the one before it stopped, so the calls
 * cannot be reordered. The layout holds offsets, which image turns into pointers into the same
 * buffer.
 */
#include "appservices/converter/ConvertedContentReader.h"

#include "contents/files/Data.h"
#include "services/events/UDebug.h"

namespace ContSrv_tollan {

using EvtSrv_tollan::EventHeaderSize;

void ConvertedContentReader::rewind() { data_.rewind(); }

UINT32 ConvertedContentReader::rest() const { return data_.getRestSize(); }

_ContSrvResult ConvertedContentReader::readRecord(ConvertedRecord& record) {
    UINT32 const at = data_.tell();
    UINT32 size = 0;
    if (data_.read(&size, 1) != 1) {
        UDebug::dumpError("ConvertedContentReader: no record size at data offset %u (%u bytes left).\n",
                          at - EventHeaderSize, data_.getRestSize());
        return ContSrvResult_ShortRead;
    }
    if (size > data_.getRestSize()) {
        UDebug::dumpError("ConvertedContentReader: a record of %u bytes at data offset %u runs past the end "
                          "(%u bytes left).\n",
                          size, at - EventHeaderSize, data_.getRestSize());
        // Goes back to the size field, so a caller sees the position it had before the call.
        data_.seek(static_cast<SINT32>(at), 0);
        return ContSrvResult_SeekFailed;
    }
    // Taken after the size field has been read, so the offset is that of the image itself.
    record.offset = data_.getPayloadOffset();
    record.size = size;
    data_.seek(static_cast<SINT32>(size), 1);
    return ContSrvResult_Success;
}

_ContSrvResult ConvertedContentReader::readCount(UINT32& count) {
    UINT32 const at = data_.tell();
    UINT32 n = 0;
    if (data_.read(&n, 1) != 1) {
        UDebug::dumpError("ConvertedContentReader: no record count at data offset %u.\n", at - EventHeaderSize);
        return ContSrvResult_ShortRead;
    }
    // Dividing the bytes left avoids the overflow that n * 4 could have. With 40 bytes left, 10
    // records are the most accepted.
    if (n > data_.getRestSize() / FieldBytes) {
        UDebug::dumpError("ConvertedContentReader: a count of %u records at data offset %u, %u bytes left.\n", n,
                          at - EventHeaderSize, data_.getRestSize());
        data_.seek(static_cast<SINT32>(at), 0);
        return ContSrvResult_ShortRead;
    }
    count = n;
    return ContSrvResult_Success;
}

UINT8* ConvertedContentReader::image(ConvertedRecord const& record) const {
    // The sum is made in 64 bits, since in 32 an offset of 0xFFFFFFF0 and a size of 0x20 would
    // wrap to 0x10 and pass.
    if (UINT64(record.offset) + record.size > data_.getSize()) return nullptr;
    return data_.getPointer() + record.offset;
}

_ContSrvResult readConvertedVoice(Data& data, ConvertedVoiceLayout& layout) {
    ConvertedContentReader reader(data);
    reader.rewind();
    // A reused layout must not keep the elements of an earlier voice.
    layout.elements.clear();
    for (ConvertedRecord* record : {&layout.common, &layout.insertion, &layout.reverb, &layout.chorus}) {
        _ContSrvResult const r = reader.readRecord(*record);
        if (r != ContSrvResult_Success) return r;
    }
    UINT32 count = 0;
    _ContSrvResult r = reader.readCount(count);
    if (r != ContSrvResult_Success) return r;
    // The count is bounded by the bytes left, so this cannot grow without limit.
    layout.elements.reserve(count);
    for (UINT32 i = 0; i < count; ++i) {
        ConvertedRecord element;
        r = reader.readRecord(element);
        if (r != ContSrvResult_Success) return r;
        layout.elements.push_back(element);
    }
    return ContSrvResult_Success;
}

} // namespace ContSrv_tollan
