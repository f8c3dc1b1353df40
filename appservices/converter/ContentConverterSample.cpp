// The sibling's sample voices and waveform keybank headers, and the in-place edits
// of a voice of this instrument (its name, the user waveforms its elements play).
#include "appservices/converter/ContentConverter.h"
#include "appservices/converter/ConvertedContentReader.h"
#include "appservices/converter/CorrectionOff.h"
#include "contents/files/Data.h"
#include "services/events/UDebug.h"
#include "services/model/ModelDefs.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

namespace ContSrv_tollan {

namespace {

using Keybank = WaveformData::Keybank;
using ModelSrv_tollan::ModelPartIndex_All;

// ---------------------------------------------------------------- keybank layout

// Byte fields of a keybank, then the 32-bit fields (in the order of the model's
// keybank parameters).
enum KeybankByte : UINT32 {
    // Offsets from the first byte of a keybank. setDetaToWaveformKeybank fills a plain byte array
    // by them and copies it over the struct, so they must agree with the struct's layout; the
    // assertions below compare a selection of fields.
    Kb_NoteLow = 0,
    Kb_NoteHigh = 1,
    Kb_VelocityLow = 2,
    Kb_VelocityHigh = 3,
    Kb_Volume = 4,
    Kb_Pan = 5,
    Kb_Protect = 6,
    Kb_PitchFixed = 7,
    Kb_CenterNote = 8,
    Kb_TuneCoarse = 9,
    Kb_TuneFine = 10,
    Kb_SampleBlockCount = 11,
    Kb_LoopTune = 12,
    Kb_Format = 13,
    Kb_PlayMode = 14,
    Kb_LoopFraction = 15,
    Kb_LpcCoef = 16,
    Kb_PitchUpLimit = 17,
    Kb_WaveLoop = 18,
    Kb_Byte19 = 19,
    // These twelve bytes, 20 to 31, are not set by the conversion and stay zero.
    Kb_Filters = 20, // six 16-bit fields
    Kb_SampleRate = 32,
    Kb_StartSamplePoint = 36,
    Kb_LoopStartSamplePoint = 40,
    Kb_LoopEndSamplePoint = 44,
    Kb_SampleLength = 48,
    Kb_WaveStartAddressL = 52,
    Kb_WaveStartAddressR = 56,
    Kb_WaveIdStartAddressL = 60,
    Kb_WaveIdStartAddressR = 64,
};
static_assert(offsetof(Keybank, noteLow) == Kb_NoteLow && offsetof(Keybank, volume) == Kb_Volume &&
              offsetof(Keybank, centerNote) == Kb_CenterNote && offsetof(Keybank, sampleBlockCount) == Kb_SampleBlockCount &&
              offsetof(Keybank, loopType) == Kb_LoopFraction && offsetof(Keybank, sampleRate) == Kb_SampleRate &&
              offsetof(Keybank, loopStartPoint) == Kb_LoopStartSamplePoint &&
              offsetof(Keybank, sampleLength) == Kb_SampleLength &&
              offsetof(Keybank, waveAddress) == Kb_WaveStartAddressL && offsetof(Keybank, waveId) == Kb_WaveIdStartAddressL);
// The last field starts at 64 and has four bytes, so a keybank is 68 bytes and the byte array
// covers the struct completely.
static_assert(sizeof(Keybank) == WaveformData::KeybankSize && Kb_WaveIdStartAddressR + 4 == WaveformData::KeybankSize);

// The keybank's 32-bit fields are in the running machine's byte order, as the
// waveform record keeps them.
void put32(UINT8* keybank, UINT32 at, UINT32 value) { std::memcpy(keybank + at, &value, sizeof value); }

// ---------------------------------------------------------------- header layout

enum HeaderByte : UINT32 {
    Hd_Level = 0,
    Hd_CenterNote = 1,
    Hd_FineTune = 2, // pair
    Hd_LoopTune = 4,
    // Each word takes eight bytes, one per hexadecimal digit: this one fills 6 to 13, and the next
    // two follow directly at 14 and 22.
    Hd_WordC = 6,
    Hd_WordD = 14,
    Hd_WordE = 22,
    Hd_PlayModeLpc = 30, // pair
    Hd_LoopFraction = 32,
    Hd_NoteLow = 33,
    Hd_NoteHigh = 35,
    Hd_VelocityLow = 36,
    Hd_VelocityHigh = 37,
    Hd_RateCoarse = 38,
    Hd_RateFine = 39,
    Hd_WordA = 40,
    Hd_WordB = 48,
    Hd_Format = 56,
    Hd_Pan = 58,
    Hd_Stereo = 59,
    Hd_Protect = 60,
};
static_assert(Hd_Protect < ContentConverter::WaveformHeaderSize && Hd_WordB + 8 <= ContentConverter::WaveformHeaderSize);

// Eight bytes of one hexadecimal digit each, most significant first; each byte is
// added whole.
UINT32 nibbleWord(UINT8 const* p) {
    UINT32 value = 0;
    // The first byte is shifted by 28 bits and the last by none. The bytes 0 0 0 1 0 0 2 0 give
    // 0x10020. Nothing is masked, so a byte above 15 carries into the digits above it.
    for (UINT32 i = 0; i < 8; ++i) value += UINT32(p[i]) << (4 * (7 - i));
    return value;
}

// ---------------------------------------------------------------- sample rates

struct FixedFs {
    UINT8 coarse;
    UINT8 fine;
    UINT32 rate;
};

// Twelve coarse steps down halve the rate: 65 stands for 48000, 53 for 24000, 41 for 12000. The
// order matters to convertTuneToFs, which takes the first of equally near rows; of the two rows
// with coarse 28 the nearest search therefore picks 5513.
constexpr FixedFs FIXED_FS_TBL[] = {
    {65, 123, 48000}, {53, 123, 24000}, {41, 123, 12000}, {29, 123, 6000}, {64, 64, 44100},
    {52, 64, 22050},  {40, 64, 11025},  {28, 64, 5513},   {28, 63, 5512},  {58, 121, 32000},
    {46, 121, 16000}, {34, 121, 8000},  {22, 121, 4000},
};
static_assert(std::size(FIXED_FS_TBL) == 13);

// A 7-bit coarse byte stays below this limit: the furthest, 127, is 62 away from row 65. The limit
// is first met at 129.
constexpr int NearestCoarseLimit = 64;

// ---------------------------------------------------------------- converted voices

// Copies a node image over a record's image in place; 44 when the buffer refuses
// the write or the image does not fit the record. The read position is kept.
_ContSrvResult writeOver(Data& data, ConvertedRecord const& record, UINT8 const* image, UINT32 size) {
    // The image must not be longer than the record, since the next record follows directly. A
    // shorter image replaces just the front; the rest of the record and its size stay as they
    // were.
    if (!image || size > record.size) return ContSrvResult_WriteRefused;
    UINT32 const position = data.tell();
    _ContSrvResult r = ContSrvResult_WriteRefused;
    // Record offsets count from the end of the event header, whereas this seek counts from the
    // start of the data, hence the added header size.
    if (data.seek(static_cast<SINT32>(EvtSrv_tollan::EventHeaderSize + record.offset), 0) == 0 &&
        data.write(image, size) == size)
        r = ContSrvResult_Success;
    data.seek(static_cast<SINT32>(position), 0);
    return r;
}

std::vector<UINT8> imageOf(ModelSrv_tollan::ModelNode& node) {
    UINT32 size = 0;
    void* image = node.createMemoryImage(size, nullptr, ModelPartIndex_All);
    std::vector<UINT8> bytes;
    // The bytes are copied out so that the result does not depend on the node's buffer, which is
    // handed back right after. Callers can change the node and still keep the image. No image from
    // the node gives an empty vector.
    if (image) bytes.assign(static_cast<UINT8 const*>(image), static_cast<UINT8 const*>(image) + size);
    ModelSrv_tollan::ModelPart::destroyMemoryImage(image);
    return bytes;
}

// At most VoiceNameMax characters of text into the voice's "name" leaf.
void writeVoiceName(CMA_tollan::VoiceParameterModel::CommonNode& common, char const* text, std::size_t length) {
    char buffer[CMA_tollan::VoiceParameterModel::NameSize] = {};
    // The length is passed in, so the text needs no ending zero. The zero-filled buffer supplies
    // one as long as NameSize exceeds VoiceNameMax.
    std::memcpy(buffer, text, std::min<std::size_t>(length, ContentConverter::VoiceNameMax));
    common.name.setToServer(buffer, ModelPartIndex_All, common.name.getRoot(), false);
}

constexpr UINT32 Element_Switch = 0;
constexpr UINT32 Element_WaveSelect = 1;
constexpr UINT32 Element_InsertionSwitch = 20;
constexpr UINT32 Element_WaveNumber = 0; // 16-bit
constexpr UINT32 Common_NumberOfElement = 22;
constexpr UINT32 Common_ReverbSend = 35;
constexpr UINT32 Common_ChorusSend = 36;
constexpr UINT8 AuditionVoiceType = 1;

} // namespace

// ---------------------------------------------------------------- sample voice

_ContSrvResult ContentConverter::convertSampleVoice(Data& source, Data& destination) {
    // Reading starts at the current position rather than at the beginning, and a short read puts
    // that position back so that the caller finds the source as it was.
    UINT32 const start = source.tell();
    UINT16 wave = 0;
    UINT32 textBytes = 0; // the text's own length; the zero that ends it is what counts
    if (source.read(&wave, 1) != 1 || source.read(&textBytes, 1) != 1) {
        UDebug::dumpError("ContentConverter::convertSampleVoice: no wave number and text size in %u bytes.\n",
                          source.getSize());
        source.seek(static_cast<SINT32>(start), 0);
        return ContSrvResult_ShortRead;
    }
    // A text without its zero is the rest of the data.
    std::string text;
    source.getString(text);
    // The name is what follows the last colon: "Kit:Drums:Kick" gives "Kick". Without a colon the
    // whole text is the name, and a text that ends in a colon gives an empty one.
    std::size_t const colon = text.rfind(':');
    std::string const name = colon == std::string::npos ? text : text.substr(colon + 1);

    // All three models contribute nodes to the output and may hold values of an earlier
    // conversion. Whatever is not set below is written in its initial state.
    voiceModel_.initialize(CMA_tollan::VoiceParameterModel::VoiceType_Normal, true);
    multiModel_.initialize(true);
    arpeggioModel_.initialize(false, true, false);

    auto& common = voiceModel_.common;
    writeVoiceName(common, name.data(), name.size());
    common.param8.set(1, Common_NumberOfElement, false);
    common.param8.set(0, Common_ReverbSend, false);
    common.param8.set(0, Common_ChorusSend, false);
    multiModel_.reverb.param16.set(0, CMA_tollan::EffectSpecTableBase::Index_Type, true);
    multiModel_.chorus.param16.set(0, CMA_tollan::EffectSpecTableBase::Index_Type, true);

    auto& element = voiceModel_.elements[0];
    element.param16.set(wave, Element_WaveNumber, false);
    // Marks the wave as a user wave, the state exchangeWaveformNumber looks for: with 0 here it
    // would take the number for a preset and never replace it.
    element.param8.set(1, Element_WaveSelect, false);
    element.param8.set(0, Element_InsertionSwitch, false);

    RecordWriter out(*this, destination);
    out.node(common);
    out.node(voiceModel_.insertion);
    out.node(multiModel_.reverb);
    out.node(multiModel_.chorus);
    // The count states the full number of element records, although the common node names one
    // element as used. Silent elements have to be written as well to match it.
    if (!out.count(ConvertedVoiceElementSum)) return out.finish();
    out.node(element);
    // The other seven elements are silent.
    element.initialize(true);
    element.param8.set(0, Element_Switch, false);
    for (UINT32 e = 1; e < ConvertedVoiceElementSum; ++e) out.node(element);
    out.node(multiModel_.parts[0].eq);
    out.node(arpeggioModel_.common);
    out.node(arpeggioModel_.parts[0]);
    out.node(voiceModel_.audition);
    return out.finish();
}

// ---------------------------------------------------------------- waveform

UINT32 ContentConverter::convertTuneToFs(UINT8 coarse, UINT8 fine, SINT8& coarseAdjust, SINT8& fineAdjust) {
    // Returns a rate of the table and, when the pair has no exact row, the differences in coarse
    // and fine from the row chosen. Both differences are zeroed first, so the early returns report
    // no detune.
    coarseAdjust = 0;
    fineAdjust = 0;
    for (auto const& row : FIXED_FS_TBL)
        if (row.coarse == coarse && row.fine == fine) return row.rate;
    // Nearest coarse, the first of equally near rows.
    FixedFs const* nearest = nullptr;
    int nearestDistance = 0;
    for (auto const& row : FIXED_FS_TBL) {
        int const distance = std::abs(int(coarse) - int(row.coarse));
        // The strict comparison keeps the earlier row on a tie. Coarse 61 is three steps from both
        // 64 and 58; the row with 64 comes first, so the rate is 44100 and the coarse difference
        // -3.
        if (!nearest || distance < nearestDistance) {
            nearest = &row;
            nearestDistance = distance;
        }
    }
    // A coarse byte beyond the sibling's 7-bit range has no row near enough to
    // detune from: the nearest row's rate, undetuned.
    if (nearestDistance >= NearestCoarseLimit) return nearest->rate;
    coarseAdjust = static_cast<SINT8>(int(coarse) - int(nearest->coarse));
    // For a 7-bit fine byte the difference lies between -123 and 63 and fits the signed byte.
    fineAdjust = static_cast<SINT8>(int(fine) - int(nearest->fine));
    return nearest->rate;
}

template <class KeybankT> bool ContentConverter::setDetaToWaveformKeybank(KeybankT& keybank, UINT8 const* header) {
    // The offsets used here describe this one struct, so any other type is refused at compile
    // time.
    static_assert(std::is_same_v<KeybankT, Keybank>);
    if (!header) return false;
    // Also the return value: it tells convertWaveform that the next header holds the right channel
    // and belongs to this same keybank. A null header returns false and leaves the keybank alone.
    bool const stereo = header[Hd_Stereo] != 0;
    UINT8 kb[WaveformData::KeybankSize] = {};

    kb[Kb_NoteLow] = header[Hd_NoteLow];
    kb[Kb_NoteHigh] = header[Hd_NoteHigh];
    // The lower velocity bound starts at 1; a 0 in the header is raised to it.
    kb[Kb_VelocityLow] = header[Hd_VelocityLow] == 0 ? 1 : header[Hd_VelocityLow];
    kb[Kb_VelocityHigh] = header[Hd_VelocityHigh];
    // Level 0 is loudest, 63 silent.
    UINT8 const level = static_cast<UINT8>((63 - header[Hd_Level]) * 2);
    kb[Kb_Volume] = level == 0 ? 0 : static_cast<UINT8>(level + 1);
    kb[Kb_Pan] = stereo ? 64 : header[Hd_Pan];
    kb[Kb_Protect] = header[Hd_Protect];
    kb[Kb_PitchFixed] = 0;
    kb[Kb_CenterNote] = header[Hd_CenterNote];

    SINT8 coarseAdjust = 0;
    SINT8 fineAdjust = 0;
    UINT32 const rate = convertTuneToFs(header[Hd_RateCoarse], header[Hd_RateFine], coarseAdjust, fineAdjust);
    // The detune of a rate outside the table folds into the tune.
    int const detune = (int(neblaPairValue(header + Hd_FineTune)) - 128) / 2;
    int const halfFine = fineAdjust / 2;
    int const fineSum = halfFine + (detune + 64) % 256;
    int tuneCoarse = coarseAdjust + 64;
    int tuneFine = fineSum;
    // Brings the fine sum back into 0 to 127 by moving one coarse step of 128. Take coarse 60 and
    // fine 64 with a pair of 0: the nearest row gives +2 and -57, half of that is -28, and the
    // pair contributes 0. The sum of -28 becomes fine 100 with coarse 2 + 63 = 65.
    if (fineSum > 127) {
        tuneCoarse = coarseAdjust + 65;
        tuneFine = fineSum - 128;
    } else if (fineSum < 0) {
        tuneCoarse = coarseAdjust + 63;
        tuneFine = fineSum + 128;
    }
    kb[Kb_TuneCoarse] = static_cast<UINT8>(tuneCoarse);
    kb[Kb_TuneFine] = static_cast<UINT8>(tuneFine);

    kb[Kb_SampleBlockCount] = stereo ? 2 : 1;
    kb[Kb_LoopTune] = header[Hd_LoopTune];
    kb[Kb_Format] = header[Hd_Format];
    UINT16 const modeLpc = neblaPairValue(header + Hd_PlayModeLpc);
    // One pair carries two fields: bits 6 and 7 are the play mode, bits 1 to 5 the LPC
    // coefficient. A value of 0x8A gives mode 2 and coefficient 5.
    kb[Kb_PlayMode] = static_cast<UINT8>((modeLpc >> 6) & 0x03);
    kb[Kb_LoopFraction] = static_cast<UINT8>(header[Hd_LoopFraction] >> 5);
    kb[Kb_LpcCoef] = static_cast<UINT8>((modeLpc >> 1) & 0x1F);
    kb[Kb_PitchUpLimit] = 0;
    kb[Kb_WaveLoop] = 0;
    kb[Kb_Byte19] = 255;

    UINT32 const a = nibbleWord(header + Hd_WordA);
    UINT32 const b = nibbleWord(header + Hd_WordB);
    UINT32 const c = nibbleWord(header + Hd_WordC);
    UINT32 const d = nibbleWord(header + Hd_WordD);
    UINT32 const e = nibbleWord(header + Hd_WordE);
    put32(kb, Kb_SampleRate, rate);
    // The points are built around the loop start a: c lies before it, d is the length of the loop
    // and b the length after the loop start. With a 1000, c 200, d 500 and b 600 the sample starts
    // at 800, loops from 1000 to 1500 and has length 1600. The subtraction is unsigned, so c must
    // not exceed a.
    put32(kb, Kb_StartSamplePoint, a - c);
    put32(kb, Kb_LoopStartSamplePoint, a);
    put32(kb, Kb_LoopEndSamplePoint, a + d);
    put32(kb, Kb_SampleLength, a + b);
    put32(kb, Kb_WaveStartAddressL, e);
    // Zero for a mono sample; for a stereo one setDetaToWaveformKeybankStereoR fills it in from
    // the second header.
    put32(kb, Kb_WaveStartAddressR, 0);
    put32(kb, Kb_WaveIdStartAddressL, 0);
    put32(kb, Kb_WaveIdStartAddressR, 0);
    // Replaces the whole keybank, including the right address, so the right channel has to be
    // added after this call.
    std::memcpy(&keybank, kb, sizeof kb);
    return stereo;
}

template <class KeybankT>
void ContentConverter::setDetaToWaveformKeybankStereoR(KeybankT& keybank, UINT8 const* header) {
    static_assert(std::is_same_v<KeybankT, Keybank>);
    if (!header) return;
    // Takes nothing but the wave address from the right header; note range, tune, loop and the
    // rest stay as the left header set them.
    UINT32 const address = nibbleWord(header + Hd_WordE);
    std::memcpy(reinterpret_cast<UINT8*>(&keybank) + Kb_WaveStartAddressR, &address, sizeof address);
}

// The template bodies are in this source file, so code elsewhere can link only to the
// instantiations made here.
template bool ContentConverter::setDetaToWaveformKeybank<Keybank>(Keybank&, UINT8 const*);
template void ContentConverter::setDetaToWaveformKeybankStereoR<Keybank>(Keybank&, UINT8 const*);

_ContSrvResult ContentConverter::convertWaveform(Data& source, WaveformData& destination) {
    UINT16 count = 0;
    if (source.read(&count, 1) != 1) {
        UDebug::dumpError("ContentConverter::convertWaveform: no keybank count in %u bytes.\n", source.getSize());
        return ContSrvResult_ShortRead;
    }
    // The count is of headers, while i counts keybanks. A stereo sample uses two headers for one
    // keybank, so n drops by one for each: a count of 5 with two stereo samples and one mono
    // sample ends after three keybanks.
    UINT16 n = count;
    for (UINT16 i = 0; i < n; ++i) {
        // The family's waveform file may count samples it wrote no header for:
        // conversion ends with the last whole header.
        if (source.getRestSize() < WaveformHeaderSize) {
            UDebug::dumpError("ContentConverter::convertWaveform: %u of %u headers present.\n", i, count);
            break;
        }
        UINT8 header[WaveformHeaderSize];
        source.read(header, WaveformHeaderSize);
        Keybank keybank{};
        if (setDetaToWaveformKeybank(keybank, header)) {
            // A left channel without its right one would play a wave it does not have.
            if (source.getRestSize() < WaveformHeaderSize) {
                UDebug::dumpError("ContentConverter::convertWaveform: stereo header %u has no right channel.\n", i);
                // The left half is dropped with this break, as it has not been added yet. The
                // keybanks added before it remain.
                break;
            }
            UINT8 right[WaveformHeaderSize];
            source.read(right, WaveformHeaderSize);
            setDetaToWaveformKeybankStereoR(keybank, right);
            --n;
        }
        // A 257th keybank is refused by the record; the conversion goes on.
        destination.addKeybank(keybank);
    }
    // Also the result when headers were missing: the caller gets the keybanks converted so far,
    // and the dumped message is the only sign of the gap.
    return ContSrvResult_Success;
}

// ---------------------------------------------------------------- converted voices

_ContSrvResult ContentConverter::exchangeVoiceName(Data& voice, char const* name) {
    if (!name) return ContSrvResult_OutOfRange;
    ConvertedContentReader reader(voice);
    reader.rewind();
    // The common record is loaded into the model, given the new name and written back in place, so
    // the other common values are carried over from the voice. The model's previous contents are
    // lost.
    voiceModel_.initialize(CMA_tollan::VoiceParameterModel::VoiceType_Normal, true);
    ConvertedRecord record;
    _ContSrvResult r = reader.readRecord(record);
    if (r != ContSrvResult_Success) return r;
    auto& common = voiceModel_.common;
    // A record the node cannot be loaded from gets no new name over old bytes.
    if (common.setMemoryImage(reader.image(record), record.size, false, ModelPartIndex_All) == 0) {
        UDebug::dumpError("ContentConverter::exchangeVoiceName: the common record holds %u bytes.\n", record.size);
        return ContSrvResult_BadFormat;
    }
    // The bounded length means that a name without an ending zero is read no further than
    // VoiceNameMax characters.
    writeVoiceName(common, name, strnlen(name, VoiceNameMax));
    std::vector<UINT8> const image = imageOf(common);
    return writeOver(voice, record, image.data(), static_cast<UINT32>(image.size()));
}

_ContSrvResult ContentConverter::exchangeWaveformNumber(Data& voice, std::map<UINT32, UINT32> const& waveformNumbers) {
    // The whole layout is checked before anything is changed.
    ConvertedVoiceLayout layout;
    _ContSrvResult r = readConvertedVoice(voice, layout);
    if (r != ContSrvResult_Success) return r;
    // A voice without element records has nothing to renumber and succeeds, even if it is open for
    // reading only.
    if (layout.elements.empty()) return ContSrvResult_Success;

    ConvertedContentReader reader(voice);
    voiceModel_.initialize(CMA_tollan::VoiceParameterModel::VoiceType_Normal, true);
    // The voice's type selects the element table the records are read with.
    if (voiceModel_.common.setMemoryImage(reader.image(layout.common), layout.common.size, false,
                                          ModelPartIndex_All) == 0) {
        UDebug::dumpError("ContentConverter::exchangeWaveformNumber: the common record holds %u bytes.\n",
                          layout.common.size);
        return ContSrvResult_BadFormat;
    }

    // Keeps the finished bytes of a changed element next to the record they go back to. The copy
    // is needed because one element node is loaded again for every record.
    struct Change {
        ConvertedRecord record;
        std::vector<UINT8> image;
    };
    std::vector<Change> changes;
    auto& element = voiceModel_.elements[0];
    for (ConvertedRecord const& record : layout.elements) {
        bool loaded = false;
        {
            // The inner braces end this object as soon as the image is loaded; reading and setting
            // the wave number below happens without it.
            CorrectionOff off(element.param8);
            loaded = element.setMemoryImage(reader.image(record), record.size, false, ModelPartIndex_All) != 0;
        }
        if (!loaded) {
            UDebug::dumpError("ContentConverter::exchangeWaveformNumber: an element record of %u bytes is left "
                              "alone.\n",
                              record.size);
            continue;
        }
        UINT8 userWave = 0;
        element.param8.get(userWave, Element_WaveSelect, false);
        if (userWave == 0) continue; // a preset wave keeps its number
        UINT16 wave = 0;
        element.param16.get(wave, Element_WaveNumber, false);
        // Each element is looked up once, by the number it had on entry, so exchanged pairs do not
        // disturb each other: with 3 to 5 and 5 to 3 in the map, an element playing 3 ends at 5. A
        // number that is not in the map stays as it is.
        auto const found = waveformNumbers.find(wave);
        if (found == waveformNumbers.end()) continue;
        // The map holds 32-bit numbers and the parameter 16 bits, so a new number must be at most
        // 65535; 65537 would be stored as 1.
        element.param16.set(static_cast<UINT16>(found->second), Element_WaveNumber, false);
        changes.push_back({record, imageOf(element)});
    }

    // Either every changed element goes back into the voice or none does.
    if (!changes.empty() && voice.getOpenMode() == OpenMode_Read) {
        UDebug::dumpError("ContentConverter::exchangeWaveformNumber: the voice is open for reading only.\n");
        return ContSrvResult_WriteRefused;
    }
    for (Change const& change : changes) {
        // Images are written over their records without changing any size, so the offsets read at
        // the start stay valid for all later changes.
        r = writeOver(voice, change.record, change.image.data(), static_cast<UINT32>(change.image.size()));
        if (r != ContSrvResult_Success) return r;
    }
    return ContSrvResult_Success;
}

} // namespace ContSrv_tollan
