/*
 * Handles big-endian "FORM"/"AIFF" sample files by mapping four chunk types onto the sample
 * properties of RiffWaveFile. The constructor scans the file, createChunk supplies a typed object
 * for a known identifier, and that object's readBody and writeBody move its fields through the
 * owner in file order. Property getters and setters work on those objects, or on default ones held
 * by the file where COMM or INST is absent. Loop points live in the first two markers, and the
 * sample rate stays as its ten file bytes, converted on access.
 */
#include "contents/files/AiffFile.h"

#include <bit>

namespace ContSrv_tollan {

namespace {

// The order in which indexToChunkID hands out identifiers. The assertion ties the length to the
// literal 4 used there, so a new entry needs both changed.
constexpr UINT32 AifChunkOrder[] = {AifCommonChunk::ID, AifSoundChunk::ID, AifInstrumentChunk::ID, AifMarkerChunk::ID};
static_assert(sizeof(AifChunkOrder) / sizeof(AifChunkOrder[0]) == 4);

// The largest count that fits the single count byte of a marker name.
constexpr UINT32 MaxNameLength = 255;
// An 80-bit extended number stores its exponent plus this bias, and its 64-bit mantissa has 63
// bits below the explicit leading one.
constexpr SINT32 ExtendedBias = 16383;
constexpr SINT32 MantissaBits = 63;

// A marker name takes its count byte, its characters and a pad byte to even length.
UINT32 nameFieldSize(std::string const& name) {
    // An 8-character name gives 1 + 8 = 9, padded to 10; a 255-character one gives 256 and needs
    // no pad.
    UINT32 n = 1 + static_cast<UINT32>(name.size() < MaxNameLength ? name.size() : MaxNameLength);
    return n + (n & 1u);
}

} // namespace

// ---------------------------------------------------------------- chunks

_ContSrvResult AifCommonChunk::readBody() {
    _ContSrvResult r = owner.readValues(&channels, 2, 1);
    if (r == ContSrvResult_Success) r = owner.readValues(&sampleFrames, 4, 1);
    if (r == ContSrvResult_Success) r = owner.readValues(&bitsPerSample, 2, 1);
    // The rate moves as ten single bytes and so stays in file order, highest byte first, which
    // extendedToRate relies on. With the fields before it the body is 2 + 4 + 2 + 10 = 18 bytes,
    // the value of BodySize.
    if (r == ContSrvResult_Success) r = owner.readValues(sampleRate, 1, RateSize);
    return r;
}

_ContSrvResult AifCommonChunk::writeBody() {
    _ContSrvResult r = owner.writeValues(&channels, 2, 1);
    if (r == ContSrvResult_Success) r = owner.writeValues(&sampleFrames, 4, 1);
    if (r == ContSrvResult_Success) r = owner.writeValues(&bitsPerSample, 2, 1);
    if (r == ContSrvResult_Success) r = owner.writeValues(sampleRate, 1, RateSize);
    return r;
}

// On success the file position is at the first byte of the image, after the two words and the
// offset bytes.
_ContSrvResult AifSoundChunk::readBody() {
    _ContSrvResult r = owner.readValues(&offset, 4, 1);
    if (r == ContSrvResult_Success) r = owner.readValues(&blockSize, 4, 1);
    // Bytes before the image; an offset past the chunk's size drops the chunk.
    if (r == ContSrvResult_Success && offset) r = owner.skipForward(offset);
    return r;
}

_ContSrvResult AifSoundChunk::writeBody() {
    _ContSrvResult r = owner.writeValues(&offset, 4, 1);
    return r == ContSrvResult_Success ? owner.writeValues(&blockSize, 4, 1) : r;
}

// The body is 6 + 2 + 12 = 20 bytes. The byte and loop fields are gathered in local arrays and
// assigned once every read has succeeded, while gain is read straight into its member.
_ContSrvResult AifInstrumentChunk::readBody() {
    UINT8 bytes[6];
    UINT16 loops[6];
    _ContSrvResult r = owner.readValues(bytes, 1, 6);
    if (r == ContSrvResult_Success) r = owner.readValues(&gain, 2, 1);
    if (r == ContSrvResult_Success) r = owner.readValues(loops, 2, 6);
    if (r != ContSrvResult_Success) return r;
    baseNote = bytes[0];
    detune = static_cast<SINT8>(bytes[1]);
    lowNote = bytes[2];
    highNote = bytes[3];
    lowVelocity = bytes[4];
    highVelocity = bytes[5];
    sustainPlayMode = loops[0];
    sustainBegin = loops[1];
    sustainEnd = loops[2];
    releasePlayMode = loops[3];
    releaseBegin = loops[4];
    releaseEnd = loops[5];
    return ContSrvResult_Success;
}

_ContSrvResult AifInstrumentChunk::writeBody() {
    // The array order is the file order and must mirror the indices used in readBody.
    UINT8 const bytes[6] = {baseNote, static_cast<UINT8>(detune), lowNote, highNote, lowVelocity, highVelocity};
    UINT16 const loops[6] = {sustainPlayMode, sustainBegin, sustainEnd, releasePlayMode, releaseBegin, releaseEnd};
    _ContSrvResult r = owner.writeValues(bytes, 1, 6);
    if (r == ContSrvResult_Success) r = owner.writeValues(&gain, 2, 1);
    if (r == ContSrvResult_Success) r = owner.writeValues(loops, 2, 6);
    return r;
}

_ContSrvResult AifMarkerChunk::readName(std::string& name) {
    UINT8 count = 0;
    _ContSrvResult r = owner.readValues(&count, 1, 1);
    if (r != ContSrvResult_Success) return r;
    // The largest read is 255 bytes, for a count of 254 plus its pad or for a count of 255 without
    // one, so the buffer holds any count.
    UINT8 text[MaxNameLength + 1];
    // The characters and, when the count is even, the pad byte.
    UINT32 n = count + ((count & 1u) ? 0u : 1u);
    r = owner.readValues(text, 1, n);
    if (r != ContSrvResult_Success) return r;
    // The pad byte is read to keep the next marker aligned but is left out of the name: a count of
    // 8 reads 9 bytes and keeps 8.
    name.assign(reinterpret_cast<char const*>(text), count);
    return ContSrvResult_Success;
}

_ContSrvResult AifMarkerChunk::readBody() {
    _ContSrvResult r = owner.readValues(&markerCount, 2, 1);
    if (r != ContSrvResult_Success) return r;
    // With fewer than two markers in the file the array keeps its present entries, and the loop
    // point getters see the low markerCount and return their fallbacks.
    if (markerCount >= 2) {
        for (Marker& m : markers) {
            r = owner.readValues(&m.id, 2, 1);
            if (r == ContSrvResult_Success) r = owner.readValues(&m.position, 4, 1);
            if (r == ContSrvResult_Success) r = readName(m.name);
            if (r != ContSrvResult_Success) return r;
        }
    }
    // The chunk now holds the two markers it would write; any further ones are skipped.
    size = writtenBodySize();
    return ContSrvResult_Success;
}

// Must stay in step with writeBody, since it gives the length of what that writes. The default
// names take 10 bytes each, so the result is 2 + 2 * (2 + 4 + 10) = 34, the value of BodySize.
UINT32 AifMarkerChunk::writtenBodySize() const {
    UINT32 n = 2;
    for (Marker const& m : markers) n += 2 + 4 + nameFieldSize(m.name);
    return n;
}

_ContSrvResult AifMarkerChunk::writeBody() {
    // Two markers are written whatever markerCount says, matching the size that writtenBodySize
    // computes.
    UINT16 const count = 2;
    _ContSrvResult r = owner.writeValues(&count, 2, 1);
    for (Marker const& m : markers) {
        if (r == ContSrvResult_Success) r = owner.writeValues(&m.id, 2, 1);
        if (r == ContSrvResult_Success) r = owner.writeValues(&m.position, 4, 1);
        if (r != ContSrvResult_Success) return r;
        // Zero-filled, so the pad byte after an even-length name is 0. The longest field is 256
        // bytes, and longer names are cut to 255 characters just as nameFieldSize counts them.
        UINT8 field[MaxNameLength + 2] = {};
        UINT32 length = static_cast<UINT32>(m.name.size() < MaxNameLength ? m.name.size() : MaxNameLength);
        field[0] = static_cast<UINT8>(length);
        for (UINT32 i = 0; i < length; ++i) field[1 + i] = static_cast<UINT8>(m.name[i]);
        r = owner.writeValues(field, 1, nameFieldSize(m.name));
    }
    return r;
}

// ---------------------------------------------------------------- file

AifFile::AifFile(char const* path, UINT32 mode, UINT32 jobNumber)
    : RiffWaveFile(path, mode, jobNumber), defaultCommon_(*this), defaultInstrument_(*this) {
    // Called here rather than from the base constructor, because virtual calls reach the overrides
    // of this class only once its own construction has begun. The default chunks already exist by
    // then.
    scan();
}

// Runs while the object is still an AifFile; the chunks refer back to their owner, so they are
// dropped before its parts are destroyed.
AifFile::~AifFile() { removeRegistedChunks(); }

// Returns null for an unknown identifier or a null owner. The size from the file matters only to
// the sound chunk, whose length varies with the image; COMM and INST have fixed bodies, and the
// marker chunk sets its own size after reading.
std::unique_ptr<RiffWaveFile::Chunk> AifFile::createChunk(RiffWaveFile* owner, UINT32 id, UINT32 size) {
    if (!owner) return nullptr;
    switch (id) {
    case AifCommonChunk::ID: return std::make_unique<AifCommonChunk>(*owner);
    case AifSoundChunk::ID: return std::make_unique<AifSoundChunk>(*owner, size);
    case AifInstrumentChunk::ID: return std::make_unique<AifInstrumentChunk>(*owner);
    case AifMarkerChunk::ID: return std::make_unique<AifMarkerChunk>(*owner);
    default: return nullptr;
    }
}

UINT32 AifFile::getHeaderID() const { return chunkIdOf("FORM"); }
UINT32 AifFile::getFileType() const { return chunkIdOf("AIFF"); }
UINT32 AifFile::getDataChunkID() const { return AifSoundChunk::ID; }
UINT32 AifFile::getDataChunkImageHeaderSize() const { return AifSoundChunk::ImageHeaderSize; }
UINT32 AifFile::getEndian() const { return Endian_Big; }

// Takes the sound chunk's offset bytes off the base size, stopping at 0 so the unsigned
// subtraction cannot wrap: 1000 with an offset of 16 gives 984, with an offset of 1000 or more
// gives 0.
UINT32 AifFile::getImageDataSize() const {
    UINT32 size = RiffWaveFile::getImageDataSize();
    auto const* sound = dynamic_cast<AifSoundChunk const*>(getRegistedChunk(AifSoundChunk::ID));
    UINT32 offset = sound ? sound->offset : 0;
    return offset < size ? size - offset : 0;
}

// An index outside 0 to 3, negative ones included, gives ChunkID_End, which lets a caller count up
// until it appears.
UINT32 AifFile::indexToChunkID(SINT32 index) const {
    return index >= 0 && index < 4 ? AifChunkOrder[index] : ChunkID_End;
}

// A null lookup stays null through the dynamic_cast, so an absent chunk yields the default one:
// zero channels, frames and rate.
AifCommonChunk const& AifFile::getCommonChunk() const {
    auto const* chunk = dynamic_cast<AifCommonChunk const*>(getRegistedChunk(AifCommonChunk::ID));
    return chunk ? *chunk : defaultCommon_;
}

AifInstrumentChunk const& AifFile::getInstrumentChunk() const {
    auto const* chunk = dynamic_cast<AifInstrumentChunk const*>(getRegistedChunk(AifInstrumentChunk::ID));
    return chunk ? *chunk : defaultInstrument_;
}

// Unlike the two chunks above there is no default here, so callers must test for null.
AifMarkerChunk const* AifFile::getMarkerChunk() const {
    return dynamic_cast<AifMarkerChunk const*>(getRegistedChunk(AifMarkerChunk::ID));
}

AifCommonChunk& AifFile::getCommonChunk() {
    auto* chunk = dynamic_cast<AifCommonChunk*>(getChunk(AifCommonChunk::ID));
    return chunk ? *chunk : defaultCommon_;
}

// When no chunk is available a setter changes the default object, which the const overload falls
// back to as well.
AifInstrumentChunk& AifFile::getInstrumentChunk() {
    auto* chunk = dynamic_cast<AifInstrumentChunk*>(getChunk(AifInstrumentChunk::ID));
    return chunk ? *chunk : defaultInstrument_;
}

AifMarkerChunk* AifFile::getMarkerChunk() { return dynamic_cast<AifMarkerChunk*>(getChunk(AifMarkerChunk::ID)); }

UINT8 AifFile::getNoteLow() const { return getInstrumentChunk().lowNote; }
UINT8 AifFile::getNoteHigh() const { return getInstrumentChunk().highNote; }
UINT8 AifFile::getVelocityLow() const { return getInstrumentChunk().lowVelocity; }
UINT8 AifFile::getVelocityHigh() const { return getInstrumentChunk().highVelocity; }
UINT8 AifFile::getVolume() const { return volumeFromGain(getInstrumentChunk().gain); }
UINT8 AifFile::getCenterNote() const { return getInstrumentChunk().baseNote; }
UINT8 AifFile::getFineTune() const { return FineTune::fromCent(getInstrumentChunk().detune); }
UINT16 AifFile::getSampleBlockCount() const { return getCommonChunk().channels; }
UINT16 AifFile::getBitsPerSample() const { return getCommonChunk().bitsPerSample; }
UINT32 AifFile::getSampleRate() const { return extendedToRate(getCommonChunk().sampleRate); }
UINT32 AifFile::getSampleLength() const { return getCommonChunk().sampleFrames; }

// Only the sustain loop's mode decides; a mode other than 1 or 2 counts as no loop. setLoopType
// stores the same numbers.
GenericWaveFile::LoopType AifFile::getLoopType() const {
    switch (getInstrumentChunk().sustainPlayMode) {
    case 1: return LoopType_Forward;
    case 2: return LoopType_ForwardBackward;
    default: return LoopType_None;
    }
}

UINT32 AifFile::getLoopStartPoint() const {
    AifMarkerChunk const* mark = getMarkerChunk();
    return mark && mark->markerCount >= 2 ? mark->markers[0].position : 0;
}

// Without two markers the loop end falls back to the sample length and the start to 0, which
// together span the whole sample.
UINT32 AifFile::getLoopEndPoint() const {
    AifMarkerChunk const* mark = getMarkerChunk();
    return mark && mark->markerCount >= 2 ? mark->markers[1].position : getSampleLength();
}

void AifFile::setNoteLow(UINT8 value) { getInstrumentChunk().lowNote = value; }
void AifFile::setNoteHigh(UINT8 value) { getInstrumentChunk().highNote = value; }
void AifFile::setVelocityLow(UINT8 value) { getInstrumentChunk().lowVelocity = value; }
void AifFile::setVelocityHigh(UINT8 value) { getInstrumentChunk().highVelocity = value; }
void AifFile::setVolume(UINT8 value) { getInstrumentChunk().gain = static_cast<SINT16>(gainFromVolume(value)); }
void AifFile::setCenterNote(UINT8 value) { getInstrumentChunk().baseNote = value; }
void AifFile::setFineTune(UINT8 value) { getInstrumentChunk().detune = FineTune::toCent(value); }
void AifFile::setSampleBlockCount(UINT16 value) { getCommonChunk().channels = value; }
void AifFile::setBitsPerSample(UINT16 value) { getCommonChunk().bitsPerSample = value; }
void AifFile::setSampleRate(UINT32 value) { rateToExtended(value, getCommonChunk().sampleRate); }

void AifFile::setLoopType(LoopType value) {
    UINT16 mode;
    switch (value) {
    case LoopType_None: mode = 0; break;
    case LoopType_ForwardBackward: mode = 2; break;
    case LoopType_Forward: mode = 1; break;
    default: mode = 0; break;
    }
    getInstrumentChunk().sustainPlayMode = mode;
}

// Index 0 is the loop start and index 1 the end; without a marker chunk the value is dropped.
void AifFile::setLoopStartPoint(UINT32 value) {
    if (AifMarkerChunk* mark = getMarkerChunk()) mark->markers[0].position = value;
}

void AifFile::setLoopEndPoint(UINT32 value) {
    if (AifMarkerChunk* mark = getMarkerChunk()) mark->markers[1].position = value;
}

void AifFile::setSampleLength(UINT32 frames) {
    // getSampleLength reads this field, and the base receives the same frame count.
    getCommonChunk().sampleFrames = frames;
    RiffWaveFile::setSampleLength(frames);
}

void AifFile::rateToExtended(UINT32 rate, UINT8 (&bytes)[AifCommonChunk::RateSize]) {
    for (UINT8& b : bytes) b = 0;
    // Zero has no highest set bit: top would be -1 and the mantissa shift 64, which is undefined.
    // Ten zero bytes stand for it instead.
    if (rate == 0) return;
    // Normalised: the highest set bit of the rate becomes the mantissa's top bit.
    SINT32 top = 31 - std::countl_zero(rate);
    // For 44100 (0xAC44) top is 15, so the exponent is 16398 (0x400E) and the mantissa is 0xAC44
    // shifted left by 48, giving the bytes 40 0E AC 44 and six zeros.
    UINT32 exponent = static_cast<UINT32>(ExtendedBias + top);
    UINT64 mantissa = UINT64(rate) << (MantissaBits - top);
    bytes[0] = static_cast<UINT8>(exponent >> 8);
    bytes[1] = static_cast<UINT8>(exponent);
    for (int i = 0; i < 8; ++i) bytes[2 + i] = static_cast<UINT8>(mantissa >> (56 - 8 * i));
}

UINT32 AifFile::extendedToRate(UINT8 const (&bytes)[AifCommonChunk::RateSize]) {
    UINT32 signExponent = (UINT32(bytes[0]) << 8) | bytes[1];
    // The top bit is the sign; past this test signExponent holds the exponent alone.
    if (signExponent & 0x8000u) return 0;
    UINT64 mantissa = 0;
    for (int i = 0; i < 8; ++i) mantissa = (mantissa << 8) | bytes[2 + i];
    if (mantissa == 0) return 0;
    // value = mantissa * 2^(exponent - bias - 63), rounded to the nearest whole number
    SINT32 shift = static_cast<SINT32>(signExponent) - ExtendedBias - MantissaBits;
    UINT64 value;
    if (shift >= 0) {
        // The limit is shifted down instead of the mantissa up, so the test itself cannot
        // overflow. A nonzero mantissa shifted by more than 31 never fits 32 bits.
        if (shift > 31 || mantissa > (UINT64(0xFFFFFFFFu) >> shift)) return 0;
        value = mantissa << shift;
    } else {
        SINT32 right = -shift;
        // Beyond 64 the value is below one half and rounds to 0. At exactly 64 the shift would be
        // undefined, so whole is set to 0 and the top mantissa bit alone decides between 0 and 1.
        if (right > 64) return 0;
        UINT64 whole = right == 64 ? 0 : mantissa >> right;
        // Adds the highest bit cut off, so halves round up. 44100 has a right shift of 48 and a 0
        // there; 22254.54 has a shift of 49 and a 1, giving 22255.
        value = whole + ((mantissa >> (right - 1)) & 1u);
    }
    // Catches large exponents as well as a value that rounding has carried up to 2^32.
    return value > 0xFFFFFFFFu ? 0 : static_cast<UINT32>(value);
}

} // namespace ContSrv_tollan
