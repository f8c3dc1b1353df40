#pragma once
// Moves the 16-bit sample image of a WAV or AIFF file into the wave memory and back,
// block by block, with a progress event after every block and a cancel check before
// it. The memory holds the samples in a WAV file's byte order, a stereo sound as two
// continuous areas (left, right).
#include "contents/files/ContTypes.h"

namespace ContSrv_tollan {

class Server;
class GenericWaveFile;

class GenericWaveSaveLoader {
public:
    enum ProcessType : UINT32 {
        ProcessType_None = 0,
        ProcessType_Save = 1,
        ProcessType_Load = 2,
    };

    // Block sizes: a mono block, an interleaved stereo block and one channel of it.
    static constexpr UINT32 TemporaryBufferSize = 4096;
    static constexpr UINT32 TemporaryBufferSizeStereo = 2048;
    static constexpr UINT32 TemporaryBufferSizeChannel = 1024;
    // Sample lengths from here on cannot be played.
    static constexpr UINT32 SampleLengthLimit = 0x1000000;

    explicit GenericWaveSaveLoader(Server& server);
    GenericWaveSaveLoader(GenericWaveSaveLoader const&) = delete;
    GenericWaveSaveLoader& operator=(GenericWaveSaveLoader const&) = delete;

    // File image into the memory areas (right only for stereo). 35 for a file that is
    // not 16-bit, 64 for one too long to play, nothing copied then; 1 when complete or
    // cancelled; otherwise the first failing read or write.
    _ContSrvResult load(UINT32 clientPortIndex, GenericWaveFile& file, UINT32 leftArea, UINT32 rightArea,
                        UINT32 progressScale);
    // Memory areas into the file image; results as for load.
    _ContSrvResult save(UINT32 clientPortIndex, UINT32 leftArea, UINT32 rightArea, GenericWaveFile& file,
                        UINT32 progressScale);

    ProcessType getProcess() const { return process_; }
    UINT32 getProgressScale() const { return progressScale_; }

    static _ContSrvResult checkPlayableWaveFile(GenericWaveFile const& file);
    // The progress value for the file's image transferred so far.
    UINT32 getProgressValue(GenericWaveFile const& file) const;

private:
    void setupProgress(ProcessType process, UINT32 scale, GenericWaveFile& file);
    void sendProgress(UINT32 clientPortIndex, GenericWaveFile const& file);
    _ContSrvResult loadMono(UINT32 clientPortIndex, GenericWaveFile& file, UINT32 area);
    _ContSrvResult loadStereo(UINT32 clientPortIndex, GenericWaveFile& file, UINT32 leftArea, UINT32 rightArea);
    _ContSrvResult saveMono(UINT32 clientPortIndex, UINT32 area, GenericWaveFile& file);
    _ContSrvResult saveStereo(UINT32 clientPortIndex, UINT32 leftArea, UINT32 rightArea, GenericWaveFile& file);

    Server& server_;
    ProcessType process_ = ProcessType_None;
    UINT32 progressScale_;
};

} // namespace ContSrv_tollan
