// WAV and AIFF sample files as a user's folder brings them. The first input byte
// picks the format (bit 0) and the image block size; the rest is the file, which
// is registered without a copy, so a read past its last byte is a read past the
// input. The file is opened (the chunk scan), every property is asked for, and
// the sample image is streamed out in blocks until it ends.
#include "FuzzSupport.h"

#include "contents/files/AiffFile.h"
#include "contents/files/File.h"
#include "contents/files/WavFile.h"

#include <memory>
#include <vector>

namespace {

using namespace ContSrv_tollan;
using tollan_fuzz::check;

constexpr char InputPath[] = "/fuzz/wave/input";

UINT32 askEverything(GenericWaveFile& f) {
    UINT32 sum = f.isLoadableFormat();
    sum += f.getNoteLow() + f.getNoteHigh() + f.getVelocityLow() + f.getVelocityHigh() + f.getVolume() + f.getPan();
    sum += f.getCenterNote() + f.getCoarseTune() + f.getFineTune() + f.getSampleBlockCount() + f.getBitsPerSample();
    sum += f.getSampleRate() + f.getLoopType() + f.getLoopStartPoint() + f.getLoopEndPoint() + f.getSampleLength();
    sum += f.getImageDataSize() + f.getEndian() + f.getImageOneSampleSize();
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatLogsIntoNothing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* data, size_t size) {
    if (size < 1 || size > 0x00FFFFFF) return 0;
    bool const aiff = data[0] & 1;
    UINT32 const block = 1u + (data[0] >> 1) * 37u; // 1 to 4718 bytes
    UINT32 const fileSize = static_cast<UINT32>(size - 1);
    File::setFixedFile(InputPath, data + 1, fileSize);

    std::unique_ptr<GenericWaveFile> file;
    if (aiff)
        file = std::make_unique<AifFile>(InputPath, OpenMode_Read, 0);
    else
        file = std::make_unique<WavFile>(InputPath, OpenMode_Read, 0);
    volatile UINT32 sink = askEverything(*file);
    (void)sink;

    // The image: every block within its buffer, never more than the file holds,
    // and an end in bounded steps.
    file->initImageReadWrite();
    std::vector<UINT8> buffer(block);
    UINT64 total = 0;
    for (UINT32 steps = 0;; ++steps) {
        check(steps <= fileSize + 2, "the sample image does not end");
        UINT32 moved = block;
        if (file->readImage(buffer.data(), moved) != ContSrvResult_Success || moved == 0) break;
        check(moved <= block, "a block larger than its buffer");
        total += moved;
        check(total <= fileSize, "more image than file");
    }
    file.reset();
    File::remove(InputPath);
    return 0;
}
