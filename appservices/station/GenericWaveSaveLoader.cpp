/*
 * Copies 16-bit sound between a wave file and the server's wave memory, in pieces, for one channel
 * or two. load and save first call setupProgress, which rewinds the transfer state and fixes the
 * direction and scale, and then pick the mono or stereo loop. Each loop checks for cancellation,
 * moves one piece through stack buffers, swaps bytes if the file is not little-endian, and reports
 * progress. A memory offset counts bytes within one channel's area, so in stereo it grows half as
 * fast as the position in the file.
 */
#include "appservices/station/GenericWaveSaveLoader.h"

#include "contents/files/GenericWaveFile.h"
#include "contents/server/Server.h"

#include <algorithm>
#include <array>

namespace ContSrv_tollan {

namespace {

constexpr UINT32 SampleBytes = 2;
constexpr _ContSrvResult Result_TooLong = 64;

bool needsSwap(GenericWaveFile const& file) { return file.getEndian() != GenericWaveFile::Endian_Little; }

// The division rounds down, so an odd last byte is left as it is: 5 bytes are treated as two
// samples.
void swapSamples(UINT8* block, UINT32 bytes) { Endian::reverse(block, SampleBytes, bytes / SampleBytes); }

// Any count other than 2 takes the mono path, where the right area is ignored.
bool isStereo(GenericWaveFile const& file) { return file.getSampleBlockCount() == 2; }

} // namespace

GenericWaveSaveLoader::GenericWaveSaveLoader(Server& server) : server_(server), progressScale_(ProgressValue_End) {}

// The loops work in two-byte samples, hence the demand for 16 bits. A length equal to
// SampleLengthLimit is already too long. load calls this before setupProgress, so a refused file's
// read position is not touched.
_ContSrvResult GenericWaveSaveLoader::checkPlayableWaveFile(GenericWaveFile const& file) {
    if (file.getBitsPerSample() != 16) return ContSrvResult_BadFormat;
    if (file.getSampleLength() >= SampleLengthLimit) return Result_TooLong;
    return ContSrvResult_Success;
}

_ContSrvResult GenericWaveSaveLoader::load(UINT32 clientPortIndex, GenericWaveFile& file, UINT32 leftArea,
                                           UINT32 rightArea, UINT32 progressScale) {
    _ContSrvResult r = checkPlayableWaveFile(file);
    if (r != ContSrvResult_Success) return r;
    setupProgress(ProcessType_Load, progressScale, file);
    return isStereo(file) ? loadStereo(clientPortIndex, file, leftArea, rightArea)
                          : loadMono(clientPortIndex, file, leftArea);
}

_ContSrvResult GenericWaveSaveLoader::save(UINT32 clientPortIndex, UINT32 leftArea, UINT32 rightArea,
                                           GenericWaveFile& file, UINT32 progressScale) {
    setupProgress(ProcessType_Save, progressScale, file);
    return isStereo(file) ? saveStereo(clientPortIndex, leftArea, rightArea, file)
                          : saveMono(clientPortIndex, leftArea, file);
}

// Must run before the first piece is moved, since the loops rely on the file's image position and
// sendProgress reads process_ and progressScale_.
void GenericWaveSaveLoader::setupProgress(ProcessType process, UINT32 scale, GenericWaveFile& file) {
    process_ = process;
    progressScale_ = scale;
    file.initImageReadWrite();
}

_ContSrvResult GenericWaveSaveLoader::loadMono(UINT32 clientPortIndex, GenericWaveFile& file, UINT32 area) {
    std::array<UINT8, TemporaryBufferSize> block;
    UINT64 offset = 0;
    for (;;) {
        // A cancelled job ends as a success, and the pieces already sent stay in the memory.
        if (server_.getCancelFlag(file.getJobNumber())) return ContSrvResult_Success;
        // readImage takes the room in the block through size and returns the number of bytes read,
        // so size must be set again on each pass.
        UINT32 size = TemporaryBufferSize;
        _ContSrvResult r = file.readImage(block.data(), size);
        if (r != ContSrvResult_Success) return r;
        if (size == 0) return ContSrvResult_Success;
        // Keeps a reported count larger than the block from driving the swap and the send past its
        // end.
        size = std::min(size, TemporaryBufferSize);
        if (needsSwap(file)) swapSamples(block.data(), size);
        r = server_.sendWaveImageToMemory(block.data(), size, area, static_cast<UINT32>(offset));
        if (r != ContSrvResult_Success) return r;
        sendProgress(clientPortIndex, file);
        offset += size;
    }
}

_ContSrvResult GenericWaveSaveLoader::loadStereo(UINT32 clientPortIndex, GenericWaveFile& file, UINT32 leftArea,
                                                 UINT32 rightArea) {
    // The split fits only while TemporaryBufferSizeStereo is no more than twice
    // TemporaryBufferSizeChannel. saveStereo needs it to be no less, so the two constants must
    // change together.
    std::array<UINT8, TemporaryBufferSizeStereo> block;
    std::array<UINT8, TemporaryBufferSizeChannel> left, right;
    UINT64 offset = 0;
    for (;;) {
        if (server_.getCancelFlag(file.getJobNumber())) return ContSrvResult_Success;
        UINT32 size = TemporaryBufferSizeStereo;
        _ContSrvResult r = file.readImage(block.data(), size);
        if (r != ContSrvResult_Success) return r;
        if (size == 0) return ContSrvResult_Success;
        size = std::min(size, TemporaryBufferSizeStereo);
        // Whole frames only: a half frame at the end of a damaged image is dropped.
        UINT32 frames = size / (2 * SampleBytes);
        for (UINT32 f = 0; f < frames; ++f) {
            UINT8 const* frame = block.data() + f * 2 * SampleBytes;
            std::copy(frame, frame + SampleBytes, left.data() + f * SampleBytes);
            std::copy(frame + SampleBytes, frame + 2 * SampleBytes, right.data() + f * SampleBytes);
        }
        UINT32 half = frames * SampleBytes;
        if (needsSwap(file)) {
            swapSamples(left.data(), half);
            swapSamples(right.data(), half);
        }
        r = server_.sendWaveImageToMemory(left.data(), half, leftArea, static_cast<UINT32>(offset));
        if (r != ContSrvResult_Success) return r;
        // If this send fails, the left area already holds the matching piece; nothing is rolled
        // back.
        r = server_.sendWaveImageToMemory(right.data(), half, rightArea, static_cast<UINT32>(offset));
        if (r != ContSrvResult_Success) return r;
        sendProgress(clientPortIndex, file);
        offset += half;
    }
}

_ContSrvResult GenericWaveSaveLoader::saveMono(UINT32 clientPortIndex, UINT32 area, GenericWaveFile& file) {
    UINT64 total = file.getImageDataSize();
    // The loop tests for the end only after a piece is written, so an empty image has to leave
    // here.
    if (total == 0) return ContSrvResult_Success;
    std::array<UINT8, TemporaryBufferSize> block;
    UINT64 offset = 0;
    for (;;) {
        if (server_.getCancelFlag(file.getJobNumber())) return ContSrvResult_Success;
        // Never ask the memory for bytes past the end of the sound.
        UINT32 want = static_cast<UINT32>(std::min<UINT64>(TemporaryBufferSize, total - offset));
        _ContSrvResult r = server_.receiveWaveImageFromMemory(block.data(), want, area, static_cast<UINT32>(offset));
        if (r != ContSrvResult_Success) return r;
        if (needsSwap(file)) swapSamples(block.data(), want);
        // writeImage can change size, so it gets a copy. As want is above zero here, a zero
        // afterwards comes from writeImage and ends the save.
        UINT32 size = want;
        r = file.writeImage(block.data(), size);
        if (r != ContSrvResult_Success) return r;
        if (size == 0) return ContSrvResult_Success;
        sendProgress(clientPortIndex, file);
        // The last, shorter piece also advances by a full buffer; that carries offset to total or
        // past it, and the next line returns before total - offset could wrap.
        offset += TemporaryBufferSize;
        if (offset >= total) return ContSrvResult_Success;
    }
}

_ContSrvResult GenericWaveSaveLoader::saveStereo(UINT32 clientPortIndex, UINT32 leftArea, UINT32 rightArea,
                                                 GenericWaveFile& file) {
    // Each channel holds half of the image, in whole samples.
    UINT64 channelTotal = (UINT64(file.getImageDataSize()) / (2 * SampleBytes)) * SampleBytes;
    std::array<UINT8, TemporaryBufferSizeStereo> block;
    std::array<UINT8, TemporaryBufferSizeChannel> left, right;
    UINT64 offset = 0;
    for (;;) {
        if (server_.getCancelFlag(file.getJobNumber())) return ContSrvResult_Success;
        // offset moves in full channel buffers and can pass channelTotal after a short last piece;
        // the unsigned subtraction would then wrap to a huge rest.
        UINT64 rest = channelTotal > offset ? channelTotal - offset : 0;
        UINT32 want = static_cast<UINT32>(std::min<UINT64>(TemporaryBufferSizeChannel, rest));
        if (want == 0) return ContSrvResult_Success; // the image is complete
        _ContSrvResult r = server_.receiveWaveImageFromMemory(left.data(), want, leftArea, static_cast<UINT32>(offset));
        if (r != ContSrvResult_Success) return r;
        r = server_.receiveWaveImageFromMemory(right.data(), want, rightArea, static_cast<UINT32>(offset));
        if (r != ContSrvResult_Success) return r;
        if (needsSwap(file)) {
            swapSamples(left.data(), want);
            swapSamples(right.data(), want);
        }
        UINT32 samples = want / SampleBytes;
        for (UINT32 s = 0; s < samples; ++s) {
            // Left sample s goes to byte 4 * s and the right one to 4 * s + 2. Sample 3 thus fills
            // bytes 12 to 15.
            UINT8* frame = block.data() + s * 2 * SampleBytes;
            std::copy(left.data() + s * SampleBytes, left.data() + (s + 1) * SampleBytes, frame);
            std::copy(right.data() + s * SampleBytes, right.data() + (s + 1) * SampleBytes, frame + SampleBytes);
        }
        UINT32 size = samples * 2 * SampleBytes;
        r = file.writeImage(block.data(), size);
        if (r != ContSrvResult_Success) return r;
        if (size == 0) return ContSrvResult_Success;
        sendProgress(clientPortIndex, file);
        offset += TemporaryBufferSizeChannel;
    }
}

// Scales the share of the image already moved, cutting off the fraction: 250 of 1000 bytes
// remaining at a scale of 50 gives 37. An empty image, or a remainder above the total, counts as
// finished, which avoids a division by zero and an unsigned wrap.
UINT32 GenericWaveSaveLoader::getProgressValue(GenericWaveFile const& file) const {
    UINT32 total = file.getImageDataSize();
    UINT32 remaining = file.getRemainingImageSize();
    if (total == 0 || remaining > total) return progressScale_;
    double value = double(total - remaining) / double(total) * double(progressScale_);
    return static_cast<UINT32>(value);
}

// Called after a piece has gone through, so the result sent is success; a failure reaches the
// caller only as the loop's return value.
void GenericWaveSaveLoader::sendProgress(UINT32 clientPortIndex, GenericWaveFile const& file) {
    UINT32 value = getProgressValue(file);
    if (process_ == ProcessType_Save)
        server_.sendSaveProgress(clientPortIndex, file.getJobNumber(), value, ContSrvResult_Success, true);
    else
        server_.sendLoadProgress(clientPortIndex, file.getJobNumber(), value, ContSrvResult_Success,
                                 ContentNumber_Void, true);
}

} // namespace ContSrv_tollan
