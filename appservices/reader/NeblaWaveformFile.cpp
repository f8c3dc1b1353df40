/*
 * Reads the companion waveform file in two passes. Opening it checks the tag and loads a table
 * with the position and sample count of each waveform. setWaveInfoList then walks one waveform's
 * records and notes the sample sizes in an entry, with void wave ids. extractWaveImage later walks
 * the same records by that entry, sends the samples to the server under the ids it then holds, and
 * gathers the headers in a buffer. The methods share one file position, so each seeks before it
 * reads.
 */
#include "appservices/reader/NeblaWaveformFile.h"

#include "contents/files/Data.h"
#include "contents/server/Server.h"

#include <cstring>

namespace ContSrv_tollan {

NeblaWaveformFile::NeblaWaveformFile(char const* path, UINT32 mode, _ContSrvResult& result) : DataFile(path, mode) {
    if (isCreated()) {
        // Only an existing companion file is read; one made by this opening is not.
        result = ContSrvResult_NoEntry;
        return;
    }
    result = checkNeblaFileHeader();
    if (result == ContSrvResult_Success) result = readQTLBubeWaveformInformation();
}

NeblaWaveformFile::~NeblaWaveformFile() = default;

// Moves relative to the current position. Larger distances are refused, as they can only come from
// a damaged size word.
bool NeblaWaveformFile::skip(UINT64 n) {
    if (n > 0x7FFFFFFFu) {
        result_ = ContSrvResult_BadFormat;
        return false;
    }
    return fseek(static_cast<SINT64>(n), 1) == 0;
}

// Two header bits make a number from 0 to 3: bit 0 of byte 30 counts 2, bit 6 of byte 31 counts 1.
// Bytes 0x00 and 0x40 give kind 1, which extractWaveImage leaves out.
UINT32 NeblaWaveformFile::sampleKind(UINT8 const* header) {
    return 2 * (header[30] & 0x01) + ((header[31] >> 6) & 0x01);
}

_ContSrvResult NeblaWaveformFile::checkNeblaFileHeader() {
    if (fseek(TagOffset, 0) != 0) return result_;
    char tag[4];
    // A short read that left no error in result_ must not be reported as success.
    if (fread(tag, 1, 4) != 4) return result_ == ContSrvResult_Success ? ContSrvResult_ShortRead : result_;
    return std::memcmp(tag, "QTLB", 4) == 0 ? ContSrvResult_Success : ContSrvResult_BadFormat;
}

_ContSrvResult NeblaWaveformFile::readQTLBubeWaveformInformation() {
    waveformInfo_.clear();
    if (fseek(TableOffset, 0) != 0) return result_;
    // A row is an offset, a count and 8 skipped bytes. The list ends at TableEnd in the offset
    // word or after TableMax rows, and a row's place in it is the index setWaveInfoList takes.
    for (UINT32 i = 0; i < TableMax; ++i) {
        _WaveformInfo_t info;
        if (fread<UINT32>(&info.sampleOffset, 1) != 1) return result_;
        if (info.sampleOffset == TableEnd) break;
        if (fread<UINT32>(&info.sampleCount, 1) != 1) return result_;
        if (!skip(8)) return result_;
        waveformInfo_.push_back(info);
    }
    result_ = ContSrvResult_Success;
    return ContSrvResult_Success;
}

_ContSrvResult NeblaWaveformFile::setWaveInfoList(UINT32 index, ProjectFile::EntryElement& entry) {
    if (index >= waveformInfo_.size()) return ContSrvResult_BadFormat;
    _WaveformInfo_t const& info = waveformInfo_[index];
    if (fseek(info.sampleOffset, 0) != 0) return result_;
    entry.dataOffset = info.sampleOffset;
    entry.waveInfos.clear();
    // Every sample record takes at least its 80 header bytes of the file, so a count
    // larger than the file can hold stops at the first failed skip.
    for (UINT32 k = 0; k < info.sampleCount; ++k) {
        UINT32 n = 0;
        if (fread<UINT32>(&n, 1) != 1) return result_;
        // The size word just read belongs to the sample head, hence the minus 4.
        if (!skip(paddedSize(n) + SampleHeadSize - 4 + SampleHeaderSize)) return result_;
        entry.waveInfos.push_back(ProjectFile::_WaveInfo{n, WaveId_Void, WaveAddress_Void});
    }
    // This reaches to the end of the file, not just to the end of this waveform's last sample.
    entry.dataSize = getSize() - entry.dataOffset;
    return ContSrvResult_Success;
}

_ContSrvResult NeblaWaveformFile::extractWaveImage(ProjectFile::EntryElement& entry, Server& server, Data& buffer) {
    if (fseek(entry.dataOffset, 0) != 0) return result_;
    if (entry.waveInfos.size() > 0xFFFFu) return ContSrvResult_BadFormat;
    // The count is of the headers actually written: a kind-1 sample adds none, and the
    // reader of this buffer must never look past the last header.
    UINT32 countAt = buffer.tell();
    UINT16 count = 0;
    if (buffer.write(&count, 1) != 1) return ContSrvResult_WriteRefused;
    std::vector<UINT8> piece(PieceSize);
    for (auto const& wave : entry.waveInfos) {
        UINT32 n = 0;
        if (fread<UINT32>(&n, 1) != 1) return result_;
        // The record must still have the size noted by setWaveInfoList; otherwise entry and file
        // position don't belong together.
        if (n != wave.size) return ContSrvResult_BadFormat;
        if (!skip(SampleHeadSize - 4)) return result_;
        UINT8 header[SampleHeaderSize];
        if (fread(header, 1, SampleHeaderSize) != SampleHeaderSize) return result_;
        if (sampleKind(header) == 1) {
            if (!skip(paddedSize(n))) return result_;
            continue;
        }
        if (buffer.write(header, SampleHeaderSize) != SampleHeaderSize) return ContSrvResult_WriteRefused;
        ++count;
        // Samples go out in pieces, with done as the offset inside the wave. PieceSize must be
        // even, or a byte pair would be split between two pieces; an odd last byte stays
        // unswapped.
        for (UINT32 done = 0; done < n;) {
            UINT32 k = n - done < PieceSize ? n - done : PieceSize;
            if (fread(piece.data(), 1, k) != k) return result_;
            // The file keeps its samples in the other byte order than the wave memory.
            for (UINT32 i = 0; i + 1 < k; i += 2) std::swap(piece[i], piece[i + 1]);
            _ContSrvResult r = server.sendWaveImageToMemory(piece.data(), k, wave.waveId, done);
            if (r != ContSrvResult_Success) return r;
            done += k;
        }
        if (!skip(paddedSize(n) - n)) return result_;
    }
    UINT8* at = buffer.convertToPointer(countAt);
    // Fills in the count reserved at the start, high byte first: 300 is stored as 0x01, 0x2C.
    at[0] = static_cast<UINT8>(count >> 8);
    at[1] = static_cast<UINT8>(count);
    buffer.rewind();
    return ContSrvResult_Success;
}

} // namespace ContSrv_tollan
