// Converted content as it comes back from a data file or a container: this
// instrument's records (a 32-bit size and a node image each, counts before the
// repeated ones). The first input byte steers a free walk of the reader (bit i:
// count or record at step i), the rest is the content. Every reader of converted
// content takes it: the record reader itself, the voice layout, the in-place edits
// of a voice (its name, its user waveform numbers, on a writable and on a
// read-only buffer) and the user-voice test of a performance or multi.
//
// Checked: a refused size or count leaves the position where it was; a record read
// lies inside the content and follows the one before; an edit never changes the
// content's size, and changes no byte outside the records it edits; an edit that
// is refused, or that may not write, changes nothing at all.
#include "FuzzServer.h"

#include "appservices/converter/ContentConverter.h"
#include "appservices/converter/ConvertedContentReader.h"
#include "contents/files/Data.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ContSrv_tollan;
using tollan_fuzz::check;

struct Converter : tollan_fuzz::FuzzServerManager {
    ContentConverter converter{manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3}};
};

ContentConverter& converter() {
    static Converter c;
    return c.converter;
}

std::unique_ptr<Data> contentOf(UINT8 const* bytes, UINT32 n, UINT32 mode) {
    auto d = std::make_unique<Data>(mode == OpenMode_Write ? OpenMode_ReadWrite : mode, n);
    if (n) std::memcpy(d->getPointer(), bytes, n);
    d->rewind();
    return d;
}

std::vector<UINT8> bytesOf(Data const& d) { return std::vector<UINT8>(d.getPointer(), d.getPointer() + d.getSize()); }

void walk(Data& content, UINT8 steps) {
    ConvertedContentReader reader(content);
    reader.rewind();
    UINT32 end = 0; // data offset behind the last record read
    for (int i = 0; i < 4096 && reader.rest() > 0; ++i) {
        UINT32 const rest = reader.rest();
        if (steps >> (i & 7) & 1) {
            UINT32 count = 0xDEADBEEFu;
            if (reader.readCount(count) != ContSrvResult_Success) {
                check(reader.rest() == rest, "a refused count moved the reader");
                check(count == 0xDEADBEEFu, "a refused count gave a count");
                return;
            }
            check(count <= reader.rest() / ConvertedContentReader::FieldBytes, "a count promises more than is left");
            end += 4;
        } else {
            ConvertedRecord record;
            _ContSrvResult const r = reader.readRecord(record);
            if (r != ContSrvResult_Success) {
                check(r == ContSrvResult_ShortRead || r == ContSrvResult_SeekFailed, "a record refused with another code");
                check(reader.rest() == rest, "a refused record moved the reader");
                return;
            }
            check(record.offset == end + 4, "a record does not follow the one before");
            check(reader.image(record) != nullptr, "a record read lies outside its content");
            check(reader.rest() == rest - 4 - record.size, "the reader did not move behind the record");
            end = record.offset + record.size;
        }
    }
}

void layout(Data& content) {
    ConvertedVoiceLayout voice;
    _ContSrvResult const r = readConvertedVoice(content, voice);
    if (r != ContSrvResult_Success) {
        check(r == ContSrvResult_ShortRead || r == ContSrvResult_SeekFailed, "a voice refused with another code");
        return;
    }
    ConvertedContentReader reader(content);
    UINT32 end = 0;
    for (ConvertedRecord const* record : {&voice.common, &voice.insertion, &voice.reverb, &voice.chorus}) {
        check(record->offset == end + 4 && reader.image(*record), "a voice record out of place");
        end = record->offset + record->size;
    }
    end += 4; // the count
    for (ConvertedRecord const& element : voice.elements) {
        check(element.offset == end + 4 && reader.image(element), "an element record out of place");
        end = element.offset + element.size;
    }
    check(content.getPayloadOffset() == end, "the voice's reader is not behind its last element");
}

// The bytes outside the records an edit may change are what they were.
void checkOnlyInside(std::vector<UINT8> const& before, std::vector<UINT8> const& after,
                     std::vector<ConvertedRecord> const& editable, char const* what) {
    check(before.size() == after.size(), what);
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        bool inside = false;
        for (ConvertedRecord const& r : editable) inside = inside || (i >= r.offset && i - r.offset < r.size);
        check(inside, what);
    }
}

void edits(UINT8 const* bytes, UINT32 n) {
    std::vector<UINT8> const original(bytes, bytes + n);
    ConvertedVoiceLayout voice;
    {
        auto probe = contentOf(bytes, n, OpenMode_Read);
        if (readConvertedVoice(*probe, voice) != ContSrvResult_Success) voice = ConvertedVoiceLayout{};
    }
    bool const hasCommon = voice.common.size != 0 || voice.common.offset != 0;

    {
        auto content = contentOf(bytes, n, OpenMode_Write);
        ConvertedContentReader reader(*content);
        reader.rewind();
        ConvertedRecord first;
        bool const readable = reader.readRecord(first) == ContSrvResult_Success;
        _ContSrvResult const r = converter().exchangeVoiceName(*content, "Fuzzed Name 01234567890");
        if (r != ContSrvResult_Success || !readable)
            check(bytesOf(*content) == original, "a refused new name changed the content");
        else
            checkOnlyInside(original, bytesOf(*content), {first}, "a new name changed bytes outside the common record");
    }

    std::map<UINT32, UINT32> numbers;
    for (UINT32 i = 0; i < 8; ++i) numbers[i] = 0x100 + i;
    if (n >= 2) numbers[(UINT32(bytes[0]) << 8) | bytes[1]] = 0x3FF;
    {
        auto content = contentOf(bytes, n, OpenMode_Write);
        _ContSrvResult const r = converter().exchangeWaveformNumber(*content, numbers);
        if (r != ContSrvResult_Success)
            check(bytesOf(*content) == original, "refused waveform numbers changed the content");
        else
            checkOnlyInside(original, bytesOf(*content), hasCommon ? voice.elements : std::vector<ConvertedRecord>{},
                            "new waveform numbers changed bytes outside the elements");
    }
    {
        auto content = contentOf(bytes, n, OpenMode_Read);
        (void)converter().exchangeWaveformNumber(*content, numbers);
        check(bytesOf(*content) == original, "a read-only voice was changed");
    }
    {
        auto content = contentOf(bytes, n, OpenMode_Read);
        (void)converter().isUserVoiceInPerformance(*content);
        check(bytesOf(*content) == original, "the user-voice test changed the content");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatLogsIntoNothing();
    if (!converter().isReady()) tollan_fuzz::fail("the converter's models did not start");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* data, size_t size) {
    if (size < 1 || size > 1 << 20) return 0;
    UINT32 const n = static_cast<UINT32>(size - 1);
    UINT8 const* bytes = data + 1;

    auto content = contentOf(bytes, n, OpenMode_Read);
    walk(*content, data[0]);
    layout(*content);
    {
        // Any record, as an image request may name it: inside the content or null.
        ConvertedContentReader reader(*content);
        ConvertedRecord any;
        if (n >= 8) {
            std::memcpy(&any.offset, bytes, 4);
            std::memcpy(&any.size, bytes + 4, 4);
        }
        UINT8 const* image = reader.image(any);
        check(!image || (UINT64(any.offset) + any.size <= n), "an image was given for a record outside the content");
    }
    check(std::memcmp(content->getPointer(), bytes, n) == 0 || n == 0, "reading converted content changed it");
    edits(bytes, n);
    return 0;
}
