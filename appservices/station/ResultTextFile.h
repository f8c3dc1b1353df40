#pragma once
// The output file of a station command, read a line at a time. The content files'
// TextFile lives in the in-memory file tables; a command writes a real file, so this
// reader works on the file system.
#include "contents/files/ContTypes.h"

#include <cstdio>
#include <memory>
#include <string>

namespace ContSrv_tollan {

class ResultTextFile {
public:
    // Opens the file for reading; isOpen() tells whether that worked.
    explicit ResultTextFile(std::string path);
    virtual ~ResultTextFile();
    ResultTextFile(ResultTextFile const&) = delete;
    ResultTextFile& operator=(ResultTextFile const&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    std::string const& getPath() const { return path_; }
    // Size when it was opened (the command has ended by then).
    UINT64 getSize() const { return size_; }
    UINT64 ftell() const { return position_; }
    _ContSrvResult getResult() const { return result_; }
    void setResult(_ContSrvResult result) { result_ = result; }

    // The next line with its line end, at most size - 1 characters and a terminating
    // zero. The rest of a longer line is passed over, so a line is never split in
    // two. Answers the bytes the read position moved by (0 at the end; 0 and 61 for
    // a file that is not open or a size of 0).
    UINT32 fgetc(char* buffer, UINT32 size);

private:
    struct Close {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::string path_;
    std::unique_ptr<std::FILE, Close> file_;
    UINT64 size_ = 0;
    UINT64 position_ = 0;
    _ContSrvResult result_ = ContSrvResult_Success;
};

} // namespace ContSrv_tollan
