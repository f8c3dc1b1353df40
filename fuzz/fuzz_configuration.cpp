// Configuration files ("PChd" header, one "Entr" chunk per content) as they come
// from a folder: the input is registered as a factory file without a copy, so a
// read past its last byte is a read past the input. What reads back must write
// back, and the written file must read back to the same list.
#include "FuzzSupport.h"

#include "contents/files/Configuration.h"

#include <string>

namespace {

using namespace ContSrv_tollan;
using tollan_fuzz::check;

constexpr char InputPath[] = "/fuzz/config/input";
constexpr char CopyPath[] = "/fuzz/config/copy";

bool sameList(ContentInfoList const& a, ContentInfoList const& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].contentNumber != b[i].contentNumber || a[i].favoriteFlag != b[i].favoriteFlag ||
            a[i].contentName != b[i].contentName || a[i].fileName != b[i].fileName ||
            a[i].relatedFiles != b[i].relatedFiles)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatLogsIntoNothing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    File::setFixedFile(InputPath, data, static_cast<UINT32>(size));

    UINT32 count = 0xC0FFEEu;
    {
        ConfigurationEntrySum_tollan sum(InputPath, count);
    }

    ContentInfoList list;
    bool const read = [&] {
        File file(InputPath, OpenMode_Read);
        return readConfiguration(file, list);
    }();
    if (!read) {
        check(list.empty(), "a refused configuration left entries behind");
    } else {
        check(list.size() == count, "the entry count differs from the header's");
        // The reader on its own class: the same list.
        Configuration_tollan configuration(InputPath, OpenMode_Read);
        ContentInfoList* held = nullptr;
        configuration.getContentInfo(held);
        check(held && sameList(*held, list), "the configuration class read another list");

        bool voidEntry = false;
        for (auto const& info : list) voidEntry |= info.contentNumber == ContentNumber_Void;
        {
            Configuration_tollan::Temporary copy(CopyPath, OpenMode_Write);
            ContentInfoList toWrite = list;
            check(copy.write(toWrite), "a list that was read could not be written");
        }
        ContentInfoList again;
        File reread(CopyPath, OpenMode_Read);
        check(readConfiguration(reread, again), "a written configuration does not read back");
        if (!voidEntry) check(sameList(list, again), "a configuration changed on its way through write and read");
    }
    File::remove("/fuzz/config/*");
    return 0;
}
