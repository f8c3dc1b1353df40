#pragma once
// Single voices taken out of library files: a container of this generation, or
// an image of the earlier generation converted into this instrument's voice
// format. Both are opened for reading over a data holder that stays the
// caller's; neither writes a container nor extracts a model entry.
#include "appservices/reader/NeblaProjectFile.h"
#include "contents/files/ProjectFile.h"

namespace ContSrv_tollan {
class Data;
class NeblaCategoryConversion;
class Server;
} // namespace ContSrv_tollan

class CImportProjectFile : public ContSrv_tollan::ProjectFile {
public:
    // result: the container read's.
    CImportProjectFile(ContSrv_tollan::Data* data, ContSrv_tollan::Server* server,
                       ContSrv_tollan::_ContSrvResult& result);
    ~CImportProjectFile() override;

    ContSrv_tollan::_ContSrvResult writeModelDataChunk(ContSrv_tollan::_ContType type, EntryElement& entry) override;
    ContSrv_tollan::_ContSrvResult extractModelData(ContSrv_tollan::_ContType type, EntryElement& entry) override;

    // Appends the bytes of voice `number` to out. 1 also when the file holds no
    // entry or more than one of that number (nothing is written then); 42 for a
    // file not open for reading or a short read, 44 for a short write, or the
    // container's result for an entry whose data record is bad.
    ContSrv_tollan::_ContSrvResult extractVoiceData(ContSrv_tollan::Data* out, UINT32 number);
};

class CImportNeblaProjectFile : public ContSrv_tollan::NeblaProjectFile {
public:
    // result: the read's. The categories may be null.
    CImportNeblaProjectFile(ContSrv_tollan::Data* data, ContSrv_tollan::Server* server,
                            ContSrv_tollan::_ContSrvResult& result,
                            ContSrv_tollan::NeblaCategoryConversion const* categories = nullptr);
    ~CImportNeblaProjectFile() override;

    ContSrv_tollan::_ContSrvResult writeModelDataChunk(ContSrv_tollan::_ContType type, EntryElement& entry) override;
    ContSrv_tollan::_ContSrvResult extractModelData(ContSrv_tollan::_ContType type, EntryElement& entry) override;

    // Appends voice `number`, converted into this instrument's format, to out.
    // 1 also when the file holds no entry or more than one of that number
    // (nothing written); otherwise the reader's or the conversion's result.
    ContSrv_tollan::_ContSrvResult extractVoiceData(ContSrv_tollan::Data* out, UINT32 number);
};
