// A family project file with its companion waveform file, as a load finds them side
// by side. The first four input bytes (big-endian) give the project file's length,
// its bytes follow, and the rest is the companion file. The project is read by path
// (which is what opens the companion), listed and extracted the way a load does,
// wave images included; then the companion is read on its own, every record of its
// sample table listed and transferred, whatever the project said of it.
//
// Checked: the keybank headers handed on are exactly the count the buffer starts
// with, one 64-byte header each; sample pieces reach the wave memory in order, none
// empty or larger than a piece; the reader never changes either file.
#include "FuzzServer.h"

#include "appservices/reader/NeblaProjectFile.h"
#include "appservices/reader/NeblaWaveformFile.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ContSrv_tollan;
using tollan_fuzz::check;

constexpr char ProjectPath[] = "/fuzz/family/w.K7";
constexpr char CompanionPath[] = "/fuzz/family/w.K8";

class WaveformServer : public tollan_fuzz::FuzzServer {
public:
    _ContSrvResult convertFromNeblaKV(_ContType, Data& source, Data&) override {
        touched += tollan_fuzz::touch(source.getPointer(), source.getSize());
        return ContSrvResult_Success;
    }
    _ContSrvResult convertFromNeblaJQ(_ContType type, Data& source, Data& destination) override {
        return convertFromNeblaKV(type, source, destination);
    }
    // The buffer of keybank headers: a 16-bit count, then that many 64-byte headers.
    _ContSrvResult convertFromNeblaKVWaveform(Data& source, WaveformData&) override {
        checkHeaders(source);
        return ContSrvResult_Success;
    }
    _ContSrvResult sendWaveImageToMemory(UINT8 const* block, UINT32 length, UINT32 waveId, UINT32 offset) override {
        check(length > 0 && length <= NeblaWaveformFile::PieceSize, "a sample piece is empty or too large");
        if (offset != 0)
            check(waveId == pieceWave && offset == pieceEnd, "a sample piece does not follow the one before");
        pieceWave = waveId;
        pieceEnd = offset + length;
        return FuzzServer::sendWaveImageToMemory(block, length, waveId, offset);
    }

    static void checkHeaders(Data& headers) {
        check(headers.getSize() >= 2, "the keybank headers lack their count");
        UINT8 const* p = headers.getPointer();
        UINT32 const count = (UINT32(p[0]) << 8) | p[1];
        check(headers.getSize() == 2 + count * NeblaWaveformFile::SampleHeaderSize,
              "the keybank header count is not the headers written");
    }

    UINT32 pieceWave = 0;
    UINT32 pieceEnd = 0;
};

WaveformServer& server() {
    static WaveformServer s;
    return s;
}

void extractAll(NeblaProjectFile& file) {
    ProjectFile::ChunkMap const map = file.getChunkMap();
    for (auto const& [type, info] : map) {
        (void)info;
        ProjectFile::EntryList all;
        check(file.getEntryList(all, type, ContentNumber_All) == ContSrvResult_Success, "listing a read type failed");
        for (auto& entry : all) {
            switch (type) {
            case ContType_Performance: file.extractPerformance(entry); break;
            case ContType_Voice: file.extractVoice(entry, {}); break;
            case ContType_Waveform:
            case ContType_WaveImage: break;
            default: file.extractDataFile(type, entry); break;
            }
        }
    }
    // Waveforms and their images, paired as a load pairs them.
    ProjectFile::EntryList waveforms, images;
    file.getEntryList(waveforms, ContType_Waveform, ContentNumber_All);
    file.getEntryList(images, ContType_WaveImage, ContentNumber_All);
    if (file.getWaveformFile() != nullptr) file.loadWaveData(waveforms, images);
}

// The companion alone: every table record listed and transferred.
void readCompanion() {
    _ContSrvResult opened = 0;
    NeblaWaveformFile companion(CompanionPath, OpenMode_Read, opened);
    if (opened != ContSrvResult_Success) return;
    UINT32 const records = static_cast<UINT32>(companion.getWaveformInfo().size());
    check(records <= NeblaWaveformFile::TableMax, "the sample table grew past its limit");
    for (UINT32 i = 0; i <= records; ++i) {
        ProjectFile::EntryElement entry;
        _ContSrvResult r = companion.setWaveInfoList(i, entry);
        if (i == records) {
            check(r != ContSrvResult_Success, "a record past the sample table was listed");
            break;
        }
        if (r != ContSrvResult_Success) continue;
        check(entry.dataOffset <= companion.getSize(), "a listed waveform starts past the file");
        Data headers(OpenMode_Write, 64);
        if (companion.extractWaveImage(entry, server(), headers) == ContSrvResult_Success)
            WaveformServer::checkHeaders(headers);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatLogsIntoNothing();
    server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* bytes, size_t size) {
    if (size < 4 || size > 0x00FFFFFF) return 0;
    UINT32 const declared = (UINT32(bytes[0]) << 24) | (UINT32(bytes[1]) << 16) | (UINT32(bytes[2]) << 8) | bytes[3];
    UINT32 const rest = static_cast<UINT32>(size - 4);
    UINT32 const projectSize = declared < rest ? declared : rest;
    // Exactly each file's bytes, kept by the file tables as they are: a read past
    // either is a read past its buffer.
    std::vector<UINT8> const project(bytes + 4, bytes + 4 + projectSize);
    std::vector<UINT8> const companion(bytes + 4 + projectSize, bytes + size);
    auto const projectCopy = std::make_unique<UINT8[]>(projectSize);
    auto const companionCopy = std::make_unique<UINT8[]>(companion.size());
    if (projectSize) std::memcpy(projectCopy.get(), project.data(), projectSize);
    if (!companion.empty()) std::memcpy(companionCopy.get(), companion.data(), companion.size());
    File::setFixedFile(ProjectPath, projectCopy.get(), projectSize);
    File::setFixedFile(CompanionPath, companionCopy.get(), static_cast<UINT32>(companion.size()));
    {
        _ContSrvResult result = 0;
        NeblaProjectFile file(ProjectPath, OpenMode_Read, &server(), 1, result);
        if (result == ContSrvResult_Success)
            extractAll(file);
        else
            check(file.getChunkMap().empty(), "a refused family file kept part of its directory");
    }
    readCompanion();
    check(File::filesize(ProjectPath) == projectSize && File::filesize(CompanionPath) == companion.size(),
          "reading the family files changed their sizes");
    check((projectSize == 0 || std::memcmp(projectCopy.get(), project.data(), projectSize) == 0) &&
              (companion.empty() || std::memcmp(companionCopy.get(), companion.data(), companion.size()) == 0),
          "reading the family files changed their bytes");
    File::remove(ProjectPath);
    File::remove(CompanionPath);
    File::remove((std::string(tollan_fuzz::FuzzServer::WorkFolder) + "*").c_str());
    return 0;
}
