#pragma once
// The content server's waveform data file: its whole content as one waveform record.
#include "contents/files/File.h"

#include <memory>

namespace ContSrv_tollan {

class WaveformData;

class WaveformFile : public DataFile {
public:
    WaveformFile(char const* path, UINT32 mode) : DataFile(path, mode) {}
    ~WaveformFile() override;

    // The file's bytes as a waveform record of the file's size and mode (empty for a
    // write-mode file); null when the file is not open or not all there.
    std::unique_ptr<WaveformData> openWaveformData();
};

} // namespace ContSrv_tollan
