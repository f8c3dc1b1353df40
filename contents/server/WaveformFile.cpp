/*
 * Reads a whole waveform file into one record: the size is taken, the position goes back to 0, and
 * a short read gives a BadFormat result and null, not a partly filled record.
 */
#include "contents/server/WaveformFile.h"

#include "contents/files/Data.h"

namespace ContSrv_tollan {

WaveformFile::~WaveformFile() = default;

std::unique_ptr<WaveformData> WaveformFile::openWaveformData() {
    if (!isOpen_) {
        result_ = ContSrvResult_BadFile;
        return nullptr;
    }
    if (openMode_ == OpenMode_Write) return std::make_unique<WaveformData>(OpenMode_Write, 0);
    UINT32 size = getSize();
    position_ = 0;
    auto waveform = std::make_unique<WaveformData>(openMode_, size);
    if (!readExactly(waveform->getPointer(), size)) {
        result_ = ContSrvResult_BadFormat;
        return nullptr;
    }
    return waveform;
}

} // namespace ContSrv_tollan
