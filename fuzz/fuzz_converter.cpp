// The content converter on the sibling instruments' contents as a family project
// file hands them over: the first input byte picks the conversion, the rest is the
// source, exactly as long as the file's entry. Every conversion the station server
// runs is here: voices (normal, drum, sample), performances, multis, system
// settings (both lines), arpeggios, patterns, songs and waveform keybank headers.
//
// Checked: a conversion never changes the source's size; one that is refused takes
// back all it wrote (the record conversions) and answers a failure code; what it
// writes has the shape its readers expect (records that walk to the end, chunks
// whose sizes end at the next chunk); a converted voice takes a new name and new
// waveform numbers in place without changing its size. A conversion leaves in the
// models what it does not write (drum keys, parts: the next conversion starts from
// there), so its bytes depend on what was converted before; a twin converter that
// is given exactly the same work must still give exactly the same bytes.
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

enum Conversion : UINT8 {
    NormalVoice,
    DrumVoice,
    SampleVoice,
    Performance,
    Multi,
    SystemForKv,
    SystemForJq,
    Arpeggio,
    Pattern,
    Song,
    Waveform,
    ConversionCount
};

struct Converter : tollan_fuzz::FuzzServerManager {
    // The station server's converter: one audio-input part, one micro tuning, three
    // quick set-ups.
    ContentConverter converter{manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3}};
};

ContentConverter& converter(int which) {
    static Converter c[2];
    return c[which].converter;
}

// The source as the family reader makes it: read-only, exactly its bytes.
std::unique_ptr<Data> sourceOf(UINT8 const* bytes, UINT32 n) {
    auto d = std::make_unique<Data>(OpenMode_Read, n);
    if (n) std::memcpy(d->getPointer(), bytes, n);
    d->rewind();
    return d;
}

// The family reader's destination: open for writing, grows as it is written.
constexpr UINT32 DestinationStart = 996;

_ContSrvResult convert(ContentConverter& c, Conversion op, Data& source, Data& destination, WaveformData& waveform) {
    switch (op) {
    case NormalVoice: return c.convertNormalVoice(source, destination);
    case DrumVoice: return c.convertDrumVoice(source, destination);
    case SampleVoice: return c.convertSampleVoice(source, destination);
    case Performance: return c.convertPerformance(source, destination);
    case Multi: return c.convertMulti(source, destination);
    case SystemForKv: return c.convertSystemForKv(source, destination);
    case SystemForJq: return c.convertSystemForJq(source, destination);
    case Arpeggio: return ContentConverter::convertArpeggio(source, destination);
    case Pattern: return ContentConverter::convertPattern(source, destination);
    case Song: return ContentConverter::convertSong(source, destination);
    default: return c.convertWaveform(source, waveform);
    }
}

bool writesRecords(Conversion op) { return op <= SystemForJq; }

std::vector<UINT8> bytesOf(Data const& d) { return std::vector<UINT8>(d.getPointer(), d.getPointer() + d.getSize()); }

UINT32 be32(UINT8 const* p) { return (UINT32(p[0]) << 24) | (UINT32(p[1]) << 16) | (UINT32(p[2]) << 8) | UINT32(p[3]); }

// Chunks: a 4-byte id and a 4-byte size, the size ending at the next id or the end.
bool walksAsChunks(std::vector<UINT8> const& b) {
    std::size_t at = 0;
    while (at < b.size()) {
        if (b.size() - at < 8) return false;
        UINT32 const size = be32(&b[at + 4]);
        if (b.size() - at - 8 < size) return false;
        at += 8 + size;
    }
    return true;
}

// A converted voice: four records, the element count, the elements, four records.
void checkVoice(Data& voice, UINT32 elements) {
    ConvertedVoiceLayout layout;
    check(readConvertedVoice(voice, layout) == ContSrvResult_Success, "a converted voice does not read back");
    check(layout.elements.size() == elements, "a converted voice has another number of elements");
    ConvertedContentReader reader(voice);
    for (int i = 0; i < 4; ++i) {
        ConvertedRecord r;
        check(reader.readRecord(r) == ContSrvResult_Success && reader.image(r), "a converted voice lacks a record");
    }
    check(reader.rest() == 0, "a converted voice has bytes behind its last record");
}

// Records of a size and an image each, with a count before the repeated ones: all
// the reader can check is that the sizes never point past the end.
void checkRecords(Data& content) {
    ConvertedContentReader reader(content);
    reader.rewind();
    for (int guard = 0; reader.rest() > 0 && guard < 4096; ++guard) {
        ConvertedRecord r;
        UINT32 const before = reader.rest();
        if (reader.readRecord(r) != ContSrvResult_Success) {
            check(reader.rest() == before, "a refused record moved the reader");
            break;
        }
        check(reader.image(r) != nullptr, "a record lies outside its content");
    }
}

void editVoice(ContentConverter& c, Data& voice, UINT8 const* bytes, UINT32 n) {
    UINT32 const size = voice.getSize();
    std::string name(reinterpret_cast<char const*>(bytes), n < 24 ? n : 24);
    _ContSrvResult r = c.exchangeVoiceName(voice, name.c_str());
    check(r == ContSrvResult_Success, "a converted voice refused a new name");
    check(voice.getSize() == size, "a new name changed the voice's size");
    checkVoice(voice, ContentConverter::ConvertedVoiceElementSum);

    std::map<UINT32, UINT32> numbers;
    for (UINT32 i = 0; i + 3 < n && numbers.size() < 8; i += 4)
        numbers[(UINT32(bytes[i]) << 8) | bytes[i + 1]] = (UINT32(bytes[i + 2]) << 8) | bytes[i + 3];
    numbers[0] = 1;
    r = c.exchangeWaveformNumber(voice, numbers);
    check(r == ContSrvResult_Success, "a converted voice refused new waveform numbers");
    check(voice.getSize() == size, "new waveform numbers changed the voice's size");
}

// Everything one converter gives for an input, to hold against its twin.
struct Outcome {
    _ContSrvResult result = 0;
    std::vector<UINT8> converted;
    std::vector<UINT8> edited;
    bool userVoice = false;
    bool operator==(Outcome const&) const = default;
};

Outcome run(ContentConverter& c, Conversion op, UINT8 const* bytes, UINT32 n) {
    Outcome o;
    auto source = sourceOf(bytes, n);
    Data destination(OpenMode_Write, DestinationStart);
    WaveformData waveform;
    o.result = convert(c, op, *source, destination, waveform);
    check(source->getSize() == n, "a conversion changed its source's size");
    check(source->tell() <= source->getSizeIncludeHeader(), "a conversion left its source's cursor outside it");
    o.converted = op == Waveform ? bytesOf(waveform) : bytesOf(destination);

    if (o.result != ContSrvResult_Success) {
        check(o.result != 0, "a refused conversion answered 0");
        if (writesRecords(op))
            check(destination.getSize() == 0 && destination.getPayloadOffset() == 0,
                  "a refused conversion left records behind");
        return o;
    }

    switch (op) {
    case NormalVoice:
    case SampleVoice:
        checkVoice(destination, ContentConverter::ConvertedVoiceElementSum);
        editVoice(c, destination, bytes, n);
        o.edited = bytesOf(destination);
        break;
    case DrumVoice: checkVoice(destination, ContentConverter::DrumVoiceKeySum); break;
    case Performance:
    case Multi:
        checkRecords(destination);
        o.userVoice = c.isUserVoiceInPerformance(destination);
        break;
    case SystemForKv:
    case SystemForJq: checkRecords(destination); break;
    case Arpeggio:
    case Pattern:
    case Song: check(walksAsChunks(o.converted), "converted sequence chunks do not walk to the end"); break;
    default: {
        UINT32 const banks = waveform.getKeybankSum();
        check(banks <= WaveformData::KeybankMax, "a waveform holds more keybanks than it may");
        for (UINT32 i = 0; i < banks; ++i) {
            WaveformData::Keybank kb{};
            check(waveform.getKeybank(kb, i) == ContSrvResult_Success, "a converted keybank does not read back");
        }
        break;
    }
    }
    return o;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatLogsIntoNothing();
    if (!converter(0).isReady() || !converter(1).isReady()) tollan_fuzz::fail("the converter's models did not start");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* data, size_t size) {
    if (size < 1 || size > 1 << 20) return 0;
    auto const op = static_cast<Conversion>(data[0] % ConversionCount);
    UINT32 const n = static_cast<UINT32>(size - 1);
    Outcome const first = run(converter(0), op, data + 1, n);
    Outcome const twin = run(converter(1), op, data + 1, n);
    check(first.result == twin.result, "two converters with the same history answered differently");
    check(first == twin, "two converters with the same history gave other bytes");
    return 0;
}
