#pragma once
// The companion file of a family project: its sample table and the sample records of
// each user waveform. Read only.
#include "contents/files/File.h"
#include "contents/files/ProjectFile.h"

#include <vector>

namespace ContSrv_tollan {

class Data;
class Server;

class NeblaWaveformFile : public DataFile {
public:
    struct _WaveformInfo_t {
        UINT32 sampleOffset = 0; // file position of the waveform's first sample record
        UINT32 sampleCount = 0;
    };

    static constexpr UINT32 TagOffset = 48;
    static constexpr UINT32 TableOffset = 512;
    static constexpr UINT32 TableRecordSize = 16;
    static constexpr UINT32 TableMax = 1024;
    static constexpr UINT32 TableEnd = 0xFFFFFFFFu;
    static constexpr UINT32 SampleHeadSize = 16;   // byte count and 12 bytes not read
    static constexpr UINT32 SampleHeaderSize = 64; // the keybank header handed on
    static constexpr UINT32 PieceSize = 4096;

    NeblaWaveformFile(char const* path, UINT32 mode, _ContSrvResult& result);
    ~NeblaWaveformFile() override;

    _ContSrvResult checkNeblaFileHeader();
    _ContSrvResult readQTLBubeWaveformInformation();
    // Fills a wave image entry from table record `index`: its data offset and size and
    // one wave information record per sample.
    _ContSrvResult setWaveInfoList(UINT32 index, ProjectFile::EntryElement& entry);
    // Writes the waveform's keybank headers into `buffer` (a 16-bit count, then one
    // 64-byte header per sample sent) and sends the samples to the wave memory.
    _ContSrvResult extractWaveImage(ProjectFile::EntryElement& entry, Server& server, Data& buffer);

    std::vector<_WaveformInfo_t> const& getWaveformInfo() const { return waveformInfo_; }

    // 2 x (bit 0 of byte 30) + (bit 6 of byte 31); kind 1 samples are never sent.
    static UINT32 sampleKind(UINT8 const* header);
    // Sample bytes as they take up the file: rounded up to a multiple of 16.
    static UINT64 paddedSize(UINT32 n) { return (UINT64(n) + 15) & ~UINT64(15); }

private:
    bool skip(UINT64 n);

    std::vector<_WaveformInfo_t> waveformInfo_;
};

} // namespace ContSrv_tollan
