// A project file of the family's earlier instruments: the input is the whole file.
// It is read (header, chunk directory, entry and data chunks, sample-voice and
// arpeggio records), listed, and every entry of every type is extracted the way a
// load does, with a converter stand-in that reads every byte it is handed.
#include "FuzzServer.h"

#include "appservices/reader/NeblaProjectFile.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"

#include <cstring>
#include <map>

namespace {

using namespace ContSrv_tollan;
using tollan_fuzz::check;

class FamilyServer : public tollan_fuzz::FuzzServer {
public:
    _ContSrvResult convertFromNeblaKV(_ContType, Data& source, Data&) override {
        touched += tollan_fuzz::touch(source.getPointer(), source.getSize());
        return ContSrvResult_Success;
    }
    _ContSrvResult convertFromNeblaJQ(_ContType type, Data& source, Data& destination) override {
        return convertFromNeblaKV(type, source, destination);
    }
};

FamilyServer& server() {
    static FamilyServer s;
    return s;
}

void extractAll(NeblaProjectFile& file) {
    ProjectFile::ChunkMap const map = file.getChunkMap();
    for (auto const& [type, info] : map) {
        (void)info;
        ProjectFile::EntryList all;
        // The family's listing leaves some entries out (empty ones, half types), so
        // only its result is checked.
        check(file.getEntryList(all, type, ContentNumber_All) == ContSrvResult_Success, "listing a read type failed");
        for (auto& entry : all) {
            switch (type) {
            case ContType_Performance: file.extractPerformance(entry); break;
            case ContType_Voice: file.extractVoice(entry, {}); break;
            default: file.extractDataFile(type, entry); break;
            }
        }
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
        NeblaProjectFile file(&data, OpenMode_Read, &server(), 1, result);
        if (result == ContSrvResult_Success) {
            extractAll(file);
        } else {
            check(file.getChunkMap().empty(), "a refused family file kept part of its directory");
        }
    }
    check(data.getSize() == size, "reading the family file changed its size");
    check(size == 0 || std::memcmp(data.getPointer(), bytes, size) == 0, "reading the family file changed its bytes");
    File::remove((std::string(tollan_fuzz::FuzzServer::WorkFolder) + "*").c_str());
    return 0;
}
