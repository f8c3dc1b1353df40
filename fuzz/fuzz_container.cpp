// The content container as a project file brings it: the input is the whole file.
// It is opened for reading (header, chunk directory, entry chunks, wave image
// sizes), listed, and every entry of every type is extracted the way a load does,
// into data files under the server's work folder.
#include "FuzzServer.h"

#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/files/ProjectFile.h"

#include <cstring>
#include <map>
#include <set>

namespace {

using namespace ContSrv_tollan;
using tollan_fuzz::check;

tollan_fuzz::FuzzServer& server() {
    static tollan_fuzz::FuzzServer s;
    return s;
}

void extractAll(ProjectFile& file) {
    // A copy: extraction fills in file names while the map stays as read.
    ProjectFile::ChunkMap const map = file.getChunkMap();
    std::map<UINT32, UINT32> waveformNumbers;
    ProjectFile::EntryList waveforms, waveImages;
    for (auto const& [type, info] : map) {
        ProjectFile::EntryList all;
        check(file.getEntryList(all, type, ContentNumber_All) == ContSrvResult_Success, "listing a read type failed");
        check(all.size() == info.entries.size(), "listing lost entries");
        if (!all.empty()) {
            ProjectFile::EntryList some;
            file.getEntryList(some, type, all.front().contentNumber);
            file.getEntryList(some, type, 0, all.back().contentNumber);
            file.getEntryList(some, type, std::set<UINT32>{all.front().contentNumber, 7});
            file.getContentNumber(type, all.back().fileName.c_str());
        }
        switch (type) {
        case ContType_Waveform:
            waveforms = all;
            for (auto const& e : all) waveformNumbers[e.contentNumber] = e.contentNumber ^ 1;
            break;
        case ContType_WaveImage: waveImages = all; break;
        case ContType_Voice: break; // after the waveforms, as a load does
        case ContType_Performance: file.loadPerformanceData(all); break;
        default:
            if (isModelDataType(type)) {
                for (auto& e : all) file.extractModelData(type, e);
            } else {
                file.loadContentData(type, all);
            }
            break;
        }
    }
    file.loadWaveData(waveforms, waveImages);
    if (auto it = map.find(ContType_Voice); it != map.end()) {
        ProjectFile::EntryList voices = it->second.entries;
        file.loadVoiceData(voices, waveformNumbers);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatLogsIntoNothing();
    server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* bytes, size_t size) {
    if (size > 0x00FFFFFF) return 0;
    // Exactly the file's bytes: a read past them is a read past the buffer.
    Data data(OpenMode_Read, static_cast<UINT32>(size));
    if (size) std::memcpy(data.getPointer(), bytes, size);
    _ContSrvResult result = 0;
    {
        ProjectFile file(&data, OpenMode_Read, &server(), 1, result);
        if (result == ContSrvResult_Success) {
            extractAll(file);
        } else {
            check(file.getChunkMap().empty(), "a refused container kept part of its directory");
        }
        // A container being read never writes itself.
        check(file.flush() == ContSrvResult_NotAvailable, "a container being read offered to write");
    }
    check(data.getSize() == size, "reading the container changed its size");
    check(size == 0 || std::memcmp(data.getPointer(), bytes, size) == 0, "reading the container changed its bytes");
    File::remove((std::string(tollan_fuzz::FuzzServer::WorkFolder) + "*").c_str());
    return 0;
}
