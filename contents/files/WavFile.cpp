/*
 * Serves a WAVE file's format, key range, volume, tuning and loop through getters and setters over
 * chunk objects that the base engine keeps by id. In read mode the constructor's scan has
 * createChunk build each known chunk and lets its readBody fill the fields; for writing, the
 * setters create the chunks on first use. Const getters fall back on default chunks when one is
 * absent and register nothing. The chunks must be registered and their sizes final before the base
 * creates its header, because the total length is summed from them.
 */
#include "contents/files/WavFile.h"

namespace ContSrv_tollan {

namespace {

// The order in which chunks are written: format and data go out before the sample image,
// instrument and sampler after it.
constexpr UINT32 WavChunkOrder[] = {WavFormatChunk::ID, WavDataChunk::ID, WavInstrumentChunk::ID, WavSamplerChunk::ID};
// indexToChunkID tests its index against a literal 4, so a longer table without a new bound there
// would lose its last entry. The build stops here instead.
static_assert(sizeof(WavChunkOrder) / sizeof(WavChunkOrder[0]) == 4);

// Counted in 32-bit words, the unit in which the sampler body is read and written: 9 words are 36
// bytes, and 9 + 6 words are 60.
constexpr UINT32 SamplerHeaderWords = 9;
constexpr UINT32 SamplerLoopWords = 6;
static_assert((SamplerHeaderWords) * 4 == WavSamplerChunk::BodySize);
static_assert((SamplerHeaderWords + SamplerLoopWords) * 4 == WavSamplerChunk::BodySizeWithLoop);

} // namespace

// ---------------------------------------------------------------- chunks

_ContSrvResult WavFormatChunk::readBody() {
    // Each field is read at its own width, so a byte swap stays inside one field. The widths add
    // up to 16 bytes: when a file declares 18, readChunkBody skips the last 2, and a body declared
    // shorter than 16 cannot pass its length check.
    _ContSrvResult r = owner.readValues(&formatTag, 2, 1);
    if (r == ContSrvResult_Success) r = owner.readValues(&channels, 2, 1);
    if (r == ContSrvResult_Success) r = owner.readValues(&sampleRate, 4, 1);
    if (r == ContSrvResult_Success) r = owner.readValues(&bytesPerSecond, 4, 1);
    if (r == ContSrvResult_Success) r = owner.readValues(&blockAlign, 2, 1);
    if (r == ContSrvResult_Success) r = owner.readValues(&bitsPerSample, 2, 1);
    return r;
}

// Must keep the order and widths of readBody, and its 16 bytes must match the size already written
// in the chunk header.
_ContSrvResult WavFormatChunk::writeBody() {
    _ContSrvResult r = owner.writeValues(&formatTag, 2, 1);
    if (r == ContSrvResult_Success) r = owner.writeValues(&channels, 2, 1);
    if (r == ContSrvResult_Success) r = owner.writeValues(&sampleRate, 4, 1);
    if (r == ContSrvResult_Success) r = owner.writeValues(&bytesPerSecond, 4, 1);
    if (r == ContSrvResult_Success) r = owner.writeValues(&blockAlign, 2, 1);
    if (r == ContSrvResult_Success) r = owner.writeValues(&bitsPerSample, 2, 1);
    return r;
}

_ContSrvResult WavInstrumentChunk::readBody() {
    // Many writers declare the standard 7 bytes without the pad byte.
    UINT32 n = declared == ShortBodySize ? ShortBodySize : BodySize;
    // Zeroed so that pad becomes 0 when only 7 bytes are read.
    UINT8 bytes[BodySize] = {};
    _ContSrvResult r = owner.readValues(bytes, 1, n);
    if (r != ContSrvResult_Success) return r;
    unshiftedNote = bytes[0];
    // Tuning and gain are signed in the file: a byte of 0xFE means -2.
    fineTune = static_cast<SINT8>(bytes[1]);
    gain = static_cast<SINT8>(bytes[2]);
    lowNote = bytes[3];
    highNote = bytes[4];
    lowVelocity = bytes[5];
    highVelocity = bytes[6];
    pad = bytes[7];
    return ContSrvResult_Success;
}

_ContSrvResult WavInstrumentChunk::writeBody() {
    // All 8 bytes are written even if the chunk was read with 7, because size stays at BodySize.
    UINT8 const bytes[BodySize] = {unshiftedNote, static_cast<UINT8>(fineTune), static_cast<UINT8>(gain), lowNote,
                                   highNote, lowVelocity, highVelocity, pad};
    return owner.writeValues(bytes, 1, BodySize);
}

_ContSrvResult WavSamplerChunk::readBody() {
    UINT32 words[SamplerHeaderWords + SamplerLoopWords] = {};
    _ContSrvResult r = owner.readValues(words, 4, SamplerHeaderWords);
    if (r != ContSrvResult_Success) return r;
    // Word 7 is the loop count. The loop words are read only when it is exactly 1; otherwise the
    // loop fields keep their values and readChunkBody passes over whatever is left of the body.
    bool oneLoop = words[7] == 1;
    if (oneLoop) {
        r = owner.readValues(words + SamplerHeaderWords, 4, SamplerLoopWords);
        if (r != ContSrvResult_Success) return r;
    }
    // Listed in file order, so entry i takes word i: 7 is sampleLoops, 11 is loopStart, 12 is
    // loopEnd. writeBody must list the same order.
    UINT32* fields[] = {&manufacturer, &product,   &samplePeriod, &midiUnityNote, &midiPitchFraction,
                        &smpteFormat,  &smpteOffset, &sampleLoops, &samplerData,   &cuePointId,
                        &loopType,     &loopStart,  &loopEnd,      &loopFraction,  &loopPlayCount};
    UINT32 count = oneLoop ? SamplerHeaderWords + SamplerLoopWords : SamplerHeaderWords;
    // Copied only after both reads succeeded, so a failed read leaves the fields untouched.
    for (UINT32 i = 0; i < count; ++i) *fields[i] = words[i];
    // The length for writing back, which may be smaller than the one the file declared if extra
    // bytes followed.
    size = oneLoop ? BodySizeWithLoop : BodySize;
    return ContSrvResult_Success;
}

_ContSrvResult WavSamplerChunk::writeBody() {
    UINT32 const words[] = {manufacturer, product,    samplePeriod, midiUnityNote, midiPitchFraction,
                            smpteFormat,  smpteOffset, sampleLoops, samplerData,   cuePointId,
                            loopType,     loopStart,  loopEnd,      loopFraction,  loopPlayCount};
    // The word count follows sampleLoops while the chunk header follows size, so the two must
    // change together. Setting sampleLoops to 1 with size still 36 would write 60 bytes, and
    // writeChunkBody would refuse the chunk.
    return owner.writeValues(words, 4, sampleLoops == 1 ? SamplerHeaderWords + SamplerLoopWords : SamplerHeaderWords);
}

// ---------------------------------------------------------------- file

WavFile::WavFile(char const* path, UINT32 mode, UINT32 jobNumber)
    : RiffWaveFile(path, mode, jobNumber), defaultFormat_(*this), defaultInstrument_(*this), defaultSampler_(*this) {
    // Called here and not in the base constructor, where virtual calls would still reach the base
    // hooks and no chunk would be created.
    scan();
}

// The chunks hold a reference to this object, so they go first; the base destructor clears the map
// again, which does nothing when it is empty.
WavFile::~WavFile() { removeRegistedChunks(); }

std::unique_ptr<RiffWaveFile::Chunk> WavFile::createChunk(RiffWaveFile* owner, UINT32 id, UINT32 size) {
    if (!owner) return nullptr;
    switch (id) {
    case WavFormatChunk::ID: return std::make_unique<WavFormatChunk>(*owner);
    // Only the data chunk takes its length from the argument; the others start with the fixed
    // length set in their constructors.
    case WavDataChunk::ID: return std::make_unique<WavDataChunk>(*owner, size);
    case WavInstrumentChunk::ID: return std::make_unique<WavInstrumentChunk>(*owner);
    case WavSamplerChunk::ID: return std::make_unique<WavSamplerChunk>(*owner);
    // A null result makes readChunk skip the body, so unknown chunks are dropped and not written
    // back.
    default: return nullptr;
    }
}

UINT32 WavFile::getHeaderID() const { return chunkIdOf("RIFF"); }
UINT32 WavFile::getFileType() const { return chunkIdOf("WAVE"); }
UINT32 WavFile::getDataChunkID() const { return WavDataChunk::ID; }
UINT32 WavFile::getEndian() const { return Endian_Little; }

UINT32 WavFile::indexToChunkID(SINT32 index) const {
    // Negative indexes are rejected too; ChunkID_End ends the engine's walk over the order.
    return index >= 0 && index < 4 ? WavChunkOrder[index] : ChunkID_End;
}

WavFormatChunk const& WavFile::getFormatChunk() const {
    // Looks up without creating, so reading a property never adds a chunk to the file.
    auto const* chunk = dynamic_cast<WavFormatChunk const*>(getRegistedChunk(WavFormatChunk::ID));
    return chunk ? *chunk : defaultFormat_;
}

WavInstrumentChunk const& WavFile::getInstrumentChunk() const {
    auto const* chunk = dynamic_cast<WavInstrumentChunk const*>(getRegistedChunk(WavInstrumentChunk::ID));
    return chunk ? *chunk : defaultInstrument_;
}

WavSamplerChunk const& WavFile::getSamplerChunk() const {
    auto const* chunk = dynamic_cast<WavSamplerChunk const*>(getRegistedChunk(WavSamplerChunk::ID));
    return chunk ? *chunk : defaultSampler_;
}

WavFormatChunk& WavFile::getFormatChunk() {
    // getChunk registers a chunk when none exists, so a value set through this reference is
    // written with the file.
    auto* chunk = dynamic_cast<WavFormatChunk*>(getChunk(WavFormatChunk::ID));
    return chunk ? *chunk : defaultFormat_;
}

WavInstrumentChunk& WavFile::getInstrumentChunk() {
    auto* chunk = dynamic_cast<WavInstrumentChunk*>(getChunk(WavInstrumentChunk::ID));
    return chunk ? *chunk : defaultInstrument_;
}

WavSamplerChunk& WavFile::getSamplerChunk() {
    auto* chunk = dynamic_cast<WavSamplerChunk*>(getChunk(WavSamplerChunk::ID));
    return chunk ? *chunk : defaultSampler_;
}

bool WavFile::isLoadableFormat() const { return getFormatChunk().formatTag == WavFormatChunk::FormatTag_PCM; }
UINT8 WavFile::getNoteLow() const { return getInstrumentChunk().lowNote; }
UINT8 WavFile::getNoteHigh() const { return getInstrumentChunk().highNote; }
UINT8 WavFile::getVelocityLow() const { return getInstrumentChunk().lowVelocity; }
UINT8 WavFile::getVelocityHigh() const { return getInstrumentChunk().highVelocity; }
UINT8 WavFile::getVolume() const { return volumeFromGain(getInstrumentChunk().gain); }
UINT8 WavFile::getCenterNote() const { return getInstrumentChunk().unshiftedNote; }
UINT8 WavFile::getFineTune() const { return FineTune::fromCent(getInstrumentChunk().fineTune); }
UINT16 WavFile::getSampleBlockCount() const { return getFormatChunk().channels; }
UINT16 WavFile::getBitsPerSample() const { return getFormatChunk().bitsPerSample; }
UINT32 WavFile::getSampleRate() const { return getFormatChunk().sampleRate; }

GenericWaveFile::LoopType WavFile::getLoopType() const {
    WavSamplerChunk const& smpl = getSamplerChunk();
    // Only loop type 0 counts as a forward loop; a loop of another type is reported as none.
    return smpl.sampleLoops != 0 && smpl.loopType == 0 ? LoopType_Forward : LoopType_None;
}

UINT32 WavFile::getLoopStartPoint() const { return getSamplerChunk().loopStart; }

UINT32 WavFile::getLoopEndPoint() const {
    auto const* smpl = dynamic_cast<WavSamplerChunk const*>(getRegistedChunk(WavSamplerChunk::ID));
    // Without a loop the end is the sample length, whatever loopEnd holds.
    return smpl && smpl->sampleLoops != 0 ? smpl->loopEnd : getSampleLength();
}

UINT32 WavFile::getSampleLength() const {
    // Whole bytes per sample. An image of 4000 bytes with 16 bits and 2 channels gives 4000 / 2 /
    // 2 = 1000 frames; 4 bits give width 0, which must not reach the division.
    UINT32 width = getBitsPerSample() / 8u;
    UINT32 channels = getSampleBlockCount();
    // No whole sample or no channel: the image holds no frame.
    if (width == 0 || channels == 0) return 0;
    return getImageDataSize() / width / channels;
}

void WavFile::setNoteLow(UINT8 value) { getInstrumentChunk().lowNote = value; }
void WavFile::setNoteHigh(UINT8 value) { getInstrumentChunk().highNote = value; }
void WavFile::setVelocityLow(UINT8 value) { getInstrumentChunk().lowVelocity = value; }
void WavFile::setVelocityHigh(UINT8 value) { getInstrumentChunk().highVelocity = value; }
void WavFile::setVolume(UINT8 value) { getInstrumentChunk().gain = static_cast<SINT8>(gainFromVolume(value)); }
void WavFile::setCenterNote(UINT8 value) { getInstrumentChunk().unshiftedNote = value; }
void WavFile::setFineTune(UINT8 value) { getInstrumentChunk().fineTune = FineTune::toCent(value); }

void WavFile::updateFormatRates(WavFormatChunk& format) {
    // For 16 bits, 2 channels and 44100 Hz, width is 2, blockAlign 4 and bytesPerSecond 176400.
    UINT32 width = format.bitsPerSample / 8u;
    format.blockAlign = static_cast<UINT16>(width * format.channels);
    format.bytesPerSecond = width * format.sampleRate * format.channels;
}

// Each of the three format setters recomputes the rates from all the fields, so they can be called
// in any order; the rates stay 0 until all three are set.
void WavFile::setSampleBlockCount(UINT16 value) {
    WavFormatChunk& format = getFormatChunk();
    format.channels = value;
    updateFormatRates(format);
}

void WavFile::setBitsPerSample(UINT16 value) {
    WavFormatChunk& format = getFormatChunk();
    format.bitsPerSample = value;
    updateFormatRates(format);
}

void WavFile::setSampleRate(UINT32 value) {
    WavFormatChunk& format = getFormatChunk();
    format.sampleRate = value;
    updateFormatRates(format);
}

void WavFile::setLoopType(LoopType value) {
    // Loop count and size change together to keep writeBody and the chunk header in step. Call it
    // before the file header is created, since switching the loop on adds 24 bytes. Switching it
    // off leaves the loop points in place but unwritten.
    WavSamplerChunk& smpl = getSamplerChunk();
    if (value == LoopType_Forward) {
        smpl.loopType = 0;
        smpl.sampleLoops = 1;
        smpl.size = WavSamplerChunk::BodySizeWithLoop;
    } else {
        smpl.sampleLoops = 0;
        smpl.size = WavSamplerChunk::BodySize;
    }
}

void WavFile::setLoopStartPoint(UINT32 value) { getSamplerChunk().loopStart = value; }
// Takes effect only while sampleLoops is not 0; otherwise getLoopEndPoint answers with the sample
// length.
void WavFile::setLoopEndPoint(UINT32 value) { getSamplerChunk().loopEnd = value; }

} // namespace ContSrv_tollan
