#pragma once
// Per-type configuration files: a "PChd" header chunk, then one "Entr" chunk per
// content listing its number, favourite flag, name, data file name and related files.
#include "contents/files/File.h"

#include <vector>

namespace ContSrv_tollan {

using ContentInfoList = std::vector<_ContentInfo>;

class Configuration_tollan : public File {
public:
    // With a list the file is not read; otherwise it is read unless open created it.
    Configuration_tollan(char const* path, UINT32 mode, ContentInfoList const* list = nullptr);
    // Takes the list over instead of copying it; the file is not read.
    Configuration_tollan(char const* path, UINT32 mode, ContentInfoList&& list);
    ~Configuration_tollan() override;

    _ContSrvResult getContentInfo(ContentInfoList*& list);
    // Swaps in the given list (the caller receives the previous one), then writes.
    _ContSrvResult setContentInfo(ContentInfoList* list);

    bool readConfigurationFile();
    bool writeConfigurationFile();

    // Writer for a list the caller owns.
    class Temporary : public File {
    public:
        Temporary(char const* path, UINT32 mode) : File(path, mode, false) {}
        ~Temporary() override;
        bool write(ContentInfoList& list);
    };

private:
    ContentInfoList contents_;
};

class ConfigurationEntrySum_tollan : public File {
public:
    // Stores the entry count of the file's header into `count`; leaves it unchanged
    // when the header cannot be read.
    ConfigurationEntrySum_tollan(char const* path, UINT32& count);
    ~ConfigurationEntrySum_tollan() override;
};

// The reader and writer on any open file; false after logging the failure.
bool readConfiguration(File& file, ContentInfoList& list);
bool writeConfiguration(File& file, ContentInfoList const& list);

} // namespace ContSrv_tollan
