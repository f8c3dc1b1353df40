/*
 * Supplies the format-neutral part of a sampled sound: default properties, block-wise streaming of
 * the sample image, and conversions between editor values and file units. A caller sets a byte
 * countdown with initImageReadWrite, then repeats readImage or writeImage. Both compare the
 * countdown with getImageDataSize to spot the first block, where the format's own seek or leading
 * data comes in. Reading and writing share that one countdown, so a new pass in either direction
 * starts with initImageReadWrite again. Byte reversal and the fine tune table keep no state.
 */
#include "contents/files/GenericWaveFile.h"

#include <algorithm>
#include <array>

namespace ContSrv_tollan {

namespace {

// Entry k is the largest whole number not above k * 100 / 63 - 50.
constexpr SINT8 fineTuneEntry(SINT32 k) {
    // Integer division rounds towards zero, so a negative numerator is rounded down by hand: k =
    // 31 gives n = -50 and -((50 + 62) / 63) = -1, where plain division would give 0.
    SINT32 n = 100 * k - 50 * 63;
    return static_cast<SINT8>(n >= 0 ? n / 63 : -((-n + 62) / 63));
}

constexpr std::array<SINT8, FineTune::TableSize> makeFineTuneTable() {
    std::array<SINT8, FineTune::TableSize> table{};
    for (UINT32 k = 0; k < FineTune::TableSize; ++k) table[k] = fineTuneEntry(static_cast<SINT32>(k));
    return table;
}

constexpr auto FineTuneTable = makeFineTuneTable();
static_assert(FineTuneTable.size() == 64);
static_assert(FineTuneTable[0] == -50 && FineTuneTable[31] == -1 && FineTuneTable[32] == 0);
static_assert(FineTuneTable[33] == 2 && FineTuneTable[63] == 50);

// The span 32 to 95 holds 64 values, one for each table entry, so value - 32 is a valid index once
// both ends are checked.
constexpr UINT8 FineTuneLowest = 32;
constexpr UINT8 FineTuneHighest = 95;

} // namespace

// The file is opened with the create flag set, whatever the mode.
GenericWaveFile::GenericWaveFile(char const* path, UINT32 mode, UINT32 jobNumber)
    : DataFile(path, mode, true), jobNumber_(jobNumber) {}

GenericWaveFile::~GenericWaveFile() = default;

// These are the answers for a format that has no such field: full key and velocity range, volume
// 127 (gain 0) and fine tune 64 (0 cents). The setters below drop their value, so a format
// overrides just the properties it can store.
bool GenericWaveFile::isLoadableFormat() const { return true; }
UINT8 GenericWaveFile::getNoteLow() const { return 0; }
UINT8 GenericWaveFile::getNoteHigh() const { return 127; }
UINT8 GenericWaveFile::getVelocityLow() const { return 0; }
UINT8 GenericWaveFile::getVelocityHigh() const { return 127; }
UINT8 GenericWaveFile::getVolume() const { return 127; }
UINT8 GenericWaveFile::getPan() const { return 64; }
UINT8 GenericWaveFile::getCenterNote() const { return 60; }
UINT8 GenericWaveFile::getCoarseTune() const { return 64; }
UINT8 GenericWaveFile::getFineTune() const { return 64; }
UINT16 GenericWaveFile::getSampleBlockCount() const { return 0; }
UINT16 GenericWaveFile::getBitsPerSample() const { return 0; }
UINT32 GenericWaveFile::getSampleRate() const { return 0; }
GenericWaveFile::LoopType GenericWaveFile::getLoopType() const { return LoopType_None; }
UINT32 GenericWaveFile::getLoopStartPoint() const { return 0; }
// Goes through the virtual getSampleLength, so a format that overrides the length alone still gets
// a matching loop end.
UINT32 GenericWaveFile::getLoopEndPoint() const { return getSampleLength(); }
UINT32 GenericWaveFile::getSampleLength() const { return 0; }
void GenericWaveFile::setNoteLow(UINT8) {}
void GenericWaveFile::setNoteHigh(UINT8) {}
void GenericWaveFile::setVelocityLow(UINT8) {}
void GenericWaveFile::setVelocityHigh(UINT8) {}
void GenericWaveFile::setVolume(UINT8) {}
void GenericWaveFile::setPan(UINT8) {}
void GenericWaveFile::setCenterNote(UINT8) {}
void GenericWaveFile::setCoarseTune(UINT8) {}
void GenericWaveFile::setFineTune(UINT8) {}
void GenericWaveFile::setSampleBlockCount(UINT16) {}
void GenericWaveFile::setBitsPerSample(UINT16) {}
void GenericWaveFile::setSampleRate(UINT32) {}
void GenericWaveFile::setLoopType(LoopType) {}
void GenericWaveFile::setLoopStartPoint(UINT32) {}
void GenericWaveFile::setLoopEndPoint(UINT32) {}
void GenericWaveFile::setSampleLength(UINT32) {}
UINT32 GenericWaveFile::getEndian() const { return Endian_Big; }
_ContSrvResult GenericWaveFile::writeDataBeforeImage() { return ContSrvResult_Success; }
_ContSrvResult GenericWaveFile::writeDataAfterImage() { return ContSrvResult_Success; }

void GenericWaveFile::initImageReadWrite() { remainingImageBytes_ = getImageDataSize(); }

// No separate flag is kept. If a block moves nothing, the next call counts as the first again and
// repeats the seek or the leading data; an image of 0 bytes stays "first" throughout.
bool GenericWaveFile::isFirstImage() const { return remainingImageBytes_ == getImageDataSize(); }

// Rounds down: 24 bits give 3 bytes. The default of 0 bits gives 0, which getImageSampleCount must
// test before it divides.
UINT32 GenericWaveFile::getImageOneSampleSize() const { return getBitsPerSample() / 8u; }

UINT32 GenericWaveFile::getImageSampleCount(UINT32 bytes) const {
    UINT32 sampleSize = getImageOneSampleSize();
    // Fewer than 8 bits per sample: no whole sample, so nothing moves.
    return sampleSize ? bytes / sampleSize : 0;
}

_ContSrvResult GenericWaveFile::readImage(void* buffer, UINT32& size) {
    if (isFirstImage()) {
        _ContSrvResult r = seekImageDataTop();
        if (r != ContSrvResult_Success) {
            size = 0;
            return r;
        }
    }
    return readImageData(buffer, size);
}

_ContSrvResult GenericWaveFile::readImageData(void* buffer, UINT32& size) {
    if (remainingImageBytes_ == 0) {
        size = 0;
        return ContSrvResult_Success;
    }
    // The request is cut to what is left and then to whole samples: 5 bytes of 16-bit samples
    // become a count of 2, and size returns 4.
    size = std::min(size, remainingImageBytes_);
    UINT32 sampleSize = getImageOneSampleSize();
    UINT32 count = getImageSampleCount(size);
    if (!isOpen()) {
        result_ = ContSrvResult_BadFile;
        size = 0;
        // A closed file is an error to the caller just when a whole sample would have moved,
        // though result_ records it either way.
        return count ? ContSrvResult_BadFile : ContSrvResult_Success;
    }
    if (count == 0) {
        size = 0;
        return ContSrvResult_Success;
    }
    UINT32 n = fread(buffer, sampleSize, count);
    if (n != count) {
        size = 0;
        return result_;
    }
    size = n * sampleSize;
    // Lowered only after a full block, so a failed read leaves the countdown as it was.
    remainingImageBytes_ -= size;
    return ContSrvResult_Success;
}

_ContSrvResult GenericWaveFile::writeImage(void const* buffer, UINT32& size) {
    if (isFirstImage()) {
        _ContSrvResult r = writeDataBeforeImage();
        if (r != ContSrvResult_Success) {
            size = 0;
            return r;
        }
    }
    _ContSrvResult r = writeImageData(buffer, size);
    if (r != ContSrvResult_Success) return r;
    // The trailing data is written by the block that brings the countdown to 0. Testing size as
    // well keeps later calls, which move nothing, from writing it again.
    if (size > 0 && remainingImageBytes_ == 0) return writeDataAfterImage();
    return ContSrvResult_Success;
}

_ContSrvResult GenericWaveFile::writeImageData(void const* buffer, UINT32& size) {
    if (remainingImageBytes_ == 0) {
        size = 0;
        return ContSrvResult_Success;
    }
    size = std::min(size, remainingImageBytes_);
    UINT32 sampleSize = getImageOneSampleSize();
    UINT32 count = getImageSampleCount(size);
    // A fixed file shows the bytes of whoever registered it, so it is refused here like a closed
    // one.
    if (!isOpen() || isFixed()) {
        result_ = ContSrvResult_BadFile;
        size = 0;
        return count ? ContSrvResult_BadFile : ContSrvResult_Success;
    }
    if (count == 0) {
        size = 0;
        return ContSrvResult_Success;
    }
    if (fwrite(buffer, sampleSize, count) != count) {
        size = 0;
        return result_;
    }
    size = count * sampleSize;
    remainingImageBytes_ -= size;
    return ContSrvResult_Success;
}

UINT8 GenericWaveFile::volumeFromGain(SINT32 gain) {
    // One volume step is 0.75 of gain: -12 gives -16 + 127 = 111. The clamp comes before the cast
    // because a double outside the range of UINT8 must not be converted.
    double v = gain / 0.75 + 127.0;
    if (v < 0.0) return 0;
    if (v > 127.0) return 127;
    return static_cast<UINT8>(v);
}

// The cast drops the fraction towards zero: volume 111 gives -12, but 126 gives -0.75 and so 0,
// the same as 127.
SINT32 GenericWaveFile::gainFromVolume(UINT8 volume) { return static_cast<SINT32>((SINT32(volume) - 127) * 0.75); }

// ---------------------------------------------------------------- Endian

_ContSrvResult Endian::reverse(void* data, UINT32 size, UINT32 count) {
    if (size != 1 && size != 2 && size != 4) return ContSrvResult_OutOfRange;
    // The size is checked first, so a bad size is reported even when data is null; single bytes
    // have nothing to swap.
    if (size == 1 || !data) return ContSrvResult_Success;
    auto* p = static_cast<UINT8*>(data);
    for (UINT32 i = 0; i < count; ++i, p += size) std::reverse(p, p + size);
    return ContSrvResult_Success;
}

// ---------------------------------------------------------------- FineTune

SINT8 FineTune::tableEntry(UINT32 index) { return index < TableSize ? FineTuneTable[index] : 0; }

SINT8 FineTune::toCent(UINT8 value) {
    if (value < FineTuneLowest) return FineTuneTable.front();
    if (value > FineTuneHighest) return FineTuneTable.back();
    return FineTuneTable[value - FineTuneLowest];
}

UINT8 FineTune::fromCent(SINT8 cent) {
    // Needed before the search: below -50 it would stop at the first entry and the result would be
    // 31, outside the range in use.
    if (cent < FineTuneTable.front()) return FineTuneLowest;
    if (cent >= FineTuneTable.back()) return FineTuneHighest;
    // The entries rise strictly, so the one below the first larger entry is the answer.
    auto above = std::upper_bound(FineTuneTable.begin(), FineTuneTable.end(), cent);
    // For cent 1 the first larger entry is 2 at index 33, so the result is 32 + 33 - 1 = 64, the
    // same value as for cent 0.
    return static_cast<UINT8>(FineTuneLowest + (above - FineTuneTable.begin()) - 1);
}

} // namespace ContSrv_tollan
