#pragma once
// Content files. Every file lives in one of two process-wide tables of in-memory
// files keyed by its full path; nothing here touches the file system.
#include "contents/files/ContTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ContSrv_tollan {

class Data;

class File {
public:
    File(char const* path, UINT32 mode, bool create = false);
    virtual ~File();
    File(File const&) = delete;
    File& operator=(File const&) = delete;

    // The tables. setFixedFile keeps the caller's bytes (not copied); they must stay
    // alive for as long as the registration exists.
    static bool setFile(char const* path, UINT8 const* bytes, UINT32 length);
    static bool setFixedFile(char const* path, UINT8 const* bytes, UINT32 length);
    static bool exists(char const* path);
    static UINT32 filesize(char const* path);
    // Where a look-up found a file. A later read of the same path may pass it to skip
    // its own look-up; it is used only while no call has since added, removed or
    // renamed a file (otherwise the path is looked up again).
    struct Found {
        std::vector<UINT8> const* bytes = nullptr; // an ordinary file
        UINT8 const* fixedBytes = nullptr;          // or a fixed one
        UINT32 fixedLength = 0;
        UINT64 generation = 0; // 0: nothing was found
    };
    // Whether the file exists, and its size (0 when not), in one look-up.
    static bool sizeOf(std::string_view path, UINT32& size, Found* found = nullptr);
    // Copies the first n bytes of the file at `path` to place(context, n), in one
    // look-up at most: ContSrvResult_BadFile when there is no such file,
    // ContSrvResult_BadFormat when it is shorter than n; place is called only when the
    // bytes are all there. `found`, if given, is what a look-up of this same path found.
    static _ContSrvResult readFront(std::string_view path, UINT32 n, UINT8* (*place)(void*, UINT32), void* context,
                                    Found const* found = nullptr);
    static bool remove(char const* path); // a trailing "*" removes every path with that prefix
    static bool rename(char const* from, char const* to);
    // Moves the ordinary file `from` onto `to` in one step, replacing what was
    // there; a reader never finds `to` missing. False when `from` is no
    // ordinary file.
    static bool replace(char const* from, char const* to);

    bool open(char const* path, UINT32 mode, bool create);
    UINT32 fread(void* buffer, UINT32 size, UINT32 count);
    template <class T> UINT32 fread(T* words, UINT32 count); // big-endian 32-bit words
    UINT32 fwrite(void const* buffer, UINT32 size, UINT32 count);
    int fseek(SINT64 offset, int origin);
    void setErrorToResult(_ContSrvResult defaultResult);
    void releaseData(std::unique_ptr<Data> data);

    bool isOpen() const { return isOpen_; }
    bool isFixed() const { return isFixed_; }
    bool isCreated() const { return created_; }
    UINT64 ftell() const { return position_; }
    UINT32 getSize() const;
    UINT32 getOpenMode() const { return openMode_; }
    std::string const& getPath() const { return path_; }
    _ContSrvResult getResult() const { return result_; }

protected:
    struct FixedEntry {
        UINT8 const* bytes = nullptr;
        UINT32 length = 0;
    };

    // Copies `n` bytes at the position; false (nothing copied) when they are not all there.
    bool readExactly(UINT8* dst, UINT32 n);
    // Replaces the whole content of an open ordinary file.
    bool replaceContent(UINT8 const* bytes, UINT32 n);

    std::string path_;
    UINT32 openMode_;
    bool isOpen_ = false;
    UINT64 position_ = 0;
    bool isFixed_ = false;
    std::shared_ptr<std::vector<UINT8>> entry_; // kept alive even if the path is removed
    FixedEntry fixed_;
    bool created_ = false;
    _ContSrvResult result_ = ContSrvResult_Success;
};

template <> UINT32 File::fread<UINT32>(UINT32* words, UINT32 count);

class DataFile : public File {
public:
    explicit DataFile(char const* path) : File(path, OpenMode_Write, false) {}
    DataFile(char const* path, UINT32 mode) : File(path, mode, false) {}
    DataFile(char const* path, UINT32 mode, bool create) : File(path, mode, create) {}
    ~DataFile() override;

    // The whole file as a buffer of the file's mode (empty for a write-mode file).
    std::unique_ptr<Data> openData();
    // Writes the buffer back (unless the file is read-only) and destroys it.
    _ContSrvResult closeData(std::unique_ptr<Data> data);
    _ContSrvResult closeDataWithoutSync(std::unique_ptr<Data> data);
};

// A line reader that never opens; it reads no text.
class TextFile : public File {
public:
    TextFile(char const* path, UINT32 mode);
    ~TextFile() override;
    UINT32 fgetc(char* buffer, UINT32 size);
};

} // namespace ContSrv_tollan
