/*
 * Reads a command's output file line by line and counts the bytes passed, so that a blank line can
 * be told from the end of the file.
 */
#include "appservices/station/ResultTextFile.h"

#include <sys/stat.h>

namespace ContSrv_tollan {

ResultTextFile::ResultTextFile(std::string path) : path_(std::move(path)) {
    // "e": close-on-exec, so a later command does not inherit the descriptor.
    file_.reset(std::fopen(path_.c_str(), "rbe"));
    if (!file_) {
        result_ = ContSrvResult_BadFile;
        return;
    }
    struct stat status {};
    if (::fstat(fileno(file_.get()), &status) == 0 && status.st_size > 0) size_ = static_cast<UINT64>(status.st_size);
}

ResultTextFile::~ResultTextFile() = default;

UINT32 ResultTextFile::fgetc(char* buffer, UINT32 size) {
    if (!file_ || !buffer || size == 0) {
        result_ = ContSrvResult_BadFile;
        return 0;
    }
    UINT32 stored = 0;
    UINT64 moved = 0;
    bool lineEnded = false;
    while (!lineEnded) {
        int c = std::getc(file_.get());
        if (c == EOF) break;
        ++moved;
        lineEnded = c == '\n';
        // Characters that no longer fit are still read and counted, just not stored: with size 4,
        // "abcdef" and its line feed leave "abc" and answer 7.
        if (stored + 1 < size) buffer[stored++] = static_cast<char>(c);
    }
    buffer[stored] = '\0';
    position_ += moved;
    // A read error ends the loop just as the end of the file does; ferror tells the two apart.
    result_ = std::ferror(file_.get()) ? ContSrvResult_IoError : ContSrvResult_Success;
    return moved > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UINT32>(moved);
}

} // namespace ContSrv_tollan
