/*
 * Records labelled time samples in a memory buffer and appends them to a report file, which it can
 * also read back. Environment variables set the sizes and the file. The methods check, start and
 * stop build records, saveMeasureData packs them into the buffer, and dump writes a header
 * followed by the buffer, at the latest on destruction. A null buffer_ turns recording off, while
 * a nonzero capacity_ still makes dump write. loadMeasureData splits a file into such blocks and
 * passes them to processMeasureData.
 */
#include "services/utilsrv/Measure.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/time.h>
#include <sys/times.h>
#include <unistd.h>

namespace UtilSrv_tollan {

namespace {

// Null selects std::realloc. Constant initialisation makes this usable before any constructor
// runs, including that of measureObject.
std::atomic<Measure::Reallocator> currentReallocator{nullptr};

void* reallocate(void* block, std::size_t size) {
    Measure::Reallocator r = currentReallocator.load();
    return r ? r(block, size) : std::realloc(block, size);
}

char const FatalErrorText[] = "fatal error!\n"; // written with its zero byte: 14 bytes
static_assert(sizeof FatalErrorText == 14);

// The read buffer grows by this much at a time: a file of 20000 bytes takes three steps, to 24576.
constexpr std::size_t LoadStep = 8192;

std::string errorText(int error) {
    char text[256];
    // This is the GNU strerror_r, which returns the text's address and may leave the buffer
    // unused; the string copies the text before the buffer goes away.
    return strerror_r(error, text, sizeof text);
}

// Environment sizes are decimal; anything that is not a number in 0..2^32-1 gives 0.
UINT32 environmentSize(char const* text) {
    char* end = nullptr;
    // strtoll reports overflow through errno and does not clear it on success. The 64-bit value
    // lets 4294967296 be recognised as too large and give 0 instead of wrapping.
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    if (end == text || errno != 0 || value < 0 || value > 0xFFFFFFFFLL) return 0;
    return static_cast<UINT32>(value);
}

// A write may take only part of the data, so the loop goes on from the first byte not yet written.
// On false, errno holds the reason, which dump reports.
bool writeAll(int fd, void const* data, std::size_t size) {
    auto const* bytes = static_cast<UINT8 const*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            // A write of nothing sets no errno, and retrying it could loop forever, so it is
            // turned into an error.
            errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

SINT32 microsecondsBetween(Measure::_MeasureInfo const& earlier, Measure::_MeasureInfo const& later) {
    SINT64 seconds = static_cast<SINT64>(later.seconds) - earlier.seconds;
    SINT64 micro = static_cast<SINT64>(later.microseconds) - earlier.microseconds;
    // Borrows one second: from 10 s 900000 to 12 s 100000 the differences are 2 and -800000, which
    // become 1 and 200000, giving 1200000.
    if (micro < 0) {
        micro += 1000000;
        seconds -= 1;
    }
    return static_cast<SINT32>(seconds * 1000000 + micro);
}

void reportFileError(char const* operation, std::string const& path, int error) {
    std::fprintf(stderr, "Measure::~Measure:: can't %s report file. [%s/%s]\n", operation, path.c_str(),
                 errorText(error).c_str());
}

void loadFileError(char const* operation, std::string const& path, int error) {
    std::fprintf(stderr, "Measure::loadMeasureData:: can't %s report file. [%s/%s]\n", operation,
                 path.c_str(), errorText(error).c_str());
}

} // namespace

// The program-wide recorder: it is set up during static initialisation, and its destructor writes
// the report at normal exit.
Measure measureObject;

void Measure::setReallocator(Reallocator reallocator) { currentReallocator = reallocator; }

Measure::Measure() {
    if (char const* size = std::getenv("MEASURE_MEMORY_SIZE")) {
        capacity_ = environmentSize(size);
        char const* expand = std::getenv("MEASURE_MEMORY_EXPAND_SIZE");
        // Defaults to the initial size; an explicit 0 keeps the buffer from ever growing.
        expandSize_ = expand ? environmentSize(expand) : capacity_;
        char const* file = std::getenv("MEASURE_REPORT_FILE");
        reportFile_ = file ? file : DefaultReportFile;
        // If the allocation fails capacity_ stays nonzero, so dump still leaves the fatal error
        // text in the file. The old report goes because dump appends, and a new run would
        // otherwise follow the previous one.
        if (capacity_ != 0) {
            buffer_ = static_cast<UINT8*>(reallocate(nullptr, capacity_));
            if (!buffer_) std::fputs("Measure::Measure:: memory allocate error.\n", stderr);
            // unlink, not remove: a path that names a directory is never taken away.
            if (::unlink(reportFile_.c_str()) == 0) {
                reportFileRemoved_ = true;
            } else if (errno != ENOENT) {
                int error = errno;
                std::fprintf(stderr, "Measure::Measure:: remove \"%s\" error. [%s]\n", reportFile_.c_str(),
                             errorText(error).c_str());
            }
        }
    }
    char const* debug = std::getenv("MEASURE_DEBUG");
    if (debug && std::strcmp(debug, "ON") == 0) {
        debug_ = true;
        std::fputs("Measure class uses ...\n", stdout);
        std::fprintf(stdout, "    memory size [ initial: %u bytes / expand: %u bytes ]\n", capacity_, expandSize_);
        std::fprintf(stdout, "    report file [ %s ]\n", reportFile_.c_str());
    }
}

// Only chooses the file: the argument first, then the environment, then the default. It allocates
// no buffer and leaves an existing report in place, as reading one back requires.
Measure::Measure(char const* reportFile) {
    if (reportFile) {
        reportFile_ = reportFile;
    } else if (char const* file = std::getenv("MEASURE_REPORT_FILE")) {
        reportFile_ = file;
    } else {
        reportFile_ = DefaultReportFile;
    }
}

Measure::~Measure() {
    dump();
    releaseBuffer();
}

void Measure::releaseBuffer() {
    // Blocks from a custom reallocator end here too, so they must be ones that std::free accepts.
    std::free(buffer_);
    buffer_ = nullptr;
}

bool Measure::getTime(_MeasureInfo& info) {
    timeval tv{};
    if (::gettimeofday(&tv, nullptr) != 0) {
        std::fputs("Measure::getTime:: gettimeofday error.\n", stderr);
        return false;
    }
    tms cpu{};
    errno = 0;
    clock_t elapsed = ::times(&cpu);
    // The tick count may itself equal -1, so only a changed errno marks a failure.
    if (elapsed == static_cast<clock_t>(-1) && errno != 0) {
        std::fputs("Measure::getTime:: times error.\n", stderr);
        return false;
    }
    info.seconds = static_cast<SINT32>(tv.tv_sec);
    info.microseconds = static_cast<SINT32>(tv.tv_usec);
    info.elapsedTicks = static_cast<SINT32>(elapsed);
    info.userTicks = static_cast<SINT32>(cpu.tms_utime);
    info.systemTicks = static_cast<SINT32>(cpu.tms_stime);
    return true;
}

// Without debug mode the process id is recorded as 0.
void Measure::check(_InfoType type, char const* label) {
    if (!buffer_) return;
    _MeasureInfo info;
    if (!getTime(info)) return;
    info.type = type;
    info.processId = debug_ ? static_cast<SINT32>(::getpid()) : 0;
    saveMeasureData(label, info);
}

void Measure::start() {
    if (!buffer_) return;
    SINT32 pid = static_cast<SINT32>(::getpid());
    // Nesting is counted per process id, so a forked child begins its own count. In debug mode
    // start, start, stop, stop records Start, NestedStart, NestedStop, Stop; otherwise only the
    // count changes.
    _SchedInfo& sched = nesting_[pid];
    _InfoType type;
    if (sched.count > 0) {
        ++sched.count;
        type = InfoType_NestedStart;
    } else {
        sched.count = 1;
        type = InfoType_Start;
    }
    if (debug_) {
        _MeasureInfo info;
        info.type = type;
        // These records carry the process id in the seconds field, so a reader must look at the
        // type first.
        info.seconds = pid;
        saveMeasureData("", info);
    }
}

void Measure::stop() {
    if (!buffer_) return;
    SINT32 pid = static_cast<SINT32>(::getpid());
    auto found = nesting_.find(pid);
    // Entries stay when their count is back at 0, so this means that the process id has never
    // called start.
    if (found == nesting_.end()) {
        std::fputs("Measure::stop:: can't find SchedInfo.\n", stderr);
        return;
    }
    --found->second.count;
    if (debug_) {
        _MeasureInfo info;
        info.type = found->second.count < 1 ? InfoType_Stop : InfoType_NestedStop;
        info.seconds = pid;
        saveMeasureData("", info);
    }
}

void Measure::saveMeasureData(char const* label, _MeasureInfo& info) {
    if (!buffer_) return;
    if (!label) label = "";
    std::size_t const labelLength = std::strlen(label);
    // A record is the label, its zero byte and the raw info; the sum is 64-bit so that it cannot
    // wrap.
    UINT64 const needed = static_cast<UINT64>(used_) + labelLength + 1 + InfoSize;
    // A record that would fill the buffer exactly also enlarges it. With capacity 1000 and
    // expansion 500, a need of 1000 grows it to 1500, while a need of 1500 is dropped.
    if (needed >= capacity_) {
        UINT64 const enlarged = static_cast<UINT64>(capacity_) + expandSize_;
        // A record that one enlargement cannot hold is dropped; the buffer stays as it was.
        if (needed >= enlarged || enlarged > 0xFFFFFFFFULL) return;
        auto* grown = static_cast<UINT8*>(reallocate(buffer_, static_cast<std::size_t>(enlarged)));
        ++enlargements_;
        if (!grown) {
            std::fputs("Measure::saveMeasureData:: memory reallocate error.\n", stderr);
            // A failed realloc leaves the old block allocated, so it is freed here and the records
            // so far are lost; dump then writes the fatal error text.
            releaseBuffer(); // recording ends
            return;
        }
        buffer_ = grown;
        capacity_ = static_cast<UINT32>(enlarged);
    }
    std::memcpy(buffer_ + used_, label, labelLength + 1);
    // Copied bytewise because the label's length leaves the info at an arbitrary alignment.
    std::memcpy(buffer_ + used_ + labelLength + 1, &info, InfoSize);
    used_ += static_cast<UINT32>(labelLength + 1 + InfoSize);
    ++recordSum_;
}

void Measure::dump() {
    // Tests capacity_ rather than buffer_, so a lost buffer is still reported.
    if (capacity_ == 0) return;
    int fd = ::open(reportFile_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        reportFileError("open", reportFile_, errno);
        return;
    }
    // The header holds the enlargements, the microseconds around a start and stop pair, the
    // microseconds between two bare time readings, the clock ticks per second and the record
    // count. The third value shows how much of the second is the cost of reading the time.
    SINT32 header[5] = {};
    if (buffer_) {
        _MeasureInfo first, second;
        bool timed = getTime(first);
        start();
        stop();
        timed = getTime(second) && timed;
        header[1] = timed ? microsecondsBetween(first, second) : 0;
        timed = getTime(first);
        timed = getTime(second) && timed;
        header[2] = timed ? microsecondsBetween(first, second) : 0;
        header[3] = static_cast<SINT32>(::sysconf(_SC_CLK_TCK));
        // Read after the measuring calls, which record themselves when debug is on.
        header[0] = enlargements_;
        header[4] = static_cast<SINT32>(recordSum_);
    }
    // The measuring calls above may have lost the buffer too.
    bool const written = buffer_ ? writeAll(fd, header, sizeof header) && writeAll(fd, buffer_, used_)
                                 : writeAll(fd, FatalErrorText, sizeof FatalErrorText);
    if (!written) {
        // Saved first, since close may overwrite errno.
        int error = errno;
        ::close(fd); // the descriptor is not left open behind a failed write
        reportFileError("write", reportFile_, error);
        return;
    }
    if (::close(fd) != 0) {
        reportFileError("close", reportFile_, errno);
        return;
    }
    // Reached only after a complete write and close, so a failed dump keeps its records. A later
    // dump appends a new block with just the newer ones.
    used_ = 0;
    recordSum_ = 0;
    if (debug_) std::fputs("Measure class generate a report file.\n", stdout);
}

void Measure::loadMeasureData() {
    int fd = ::open(reportFile_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        loadFileError("open", reportFile_, errno);
        return;
    }
    std::vector<UINT8> data;
    std::size_t size = 0;
    for (;;) {
        if (size == data.size()) {
            try {
                data.resize(data.size() + LoadStep);
            } catch (std::bad_alloc const&) {
                std::fputs("Measure::loadMeasureData:: memory reallocate error.\n", stderr);
                break;
            }
            ++enlargements_;
        }
        ssize_t n = ::read(fd, data.data() + size, data.size() - size);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::fputs("Measure::loadMeasureData:: read error.\n", stderr);
            // Reading ends here, but the data already read is still parsed below.
            break;
        }
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        loadFileError("close", reportFile_, errno);
        return;
    }

    std::size_t offset = 0;
    auto readWord = [&](SINT32& word) {
        // offset never passes size, so the unsigned subtraction cannot wrap.
        if (size - offset < sizeof word) return false;
        std::memcpy(&word, data.data() + offset, sizeof word);
        offset += sizeof word;
        return true;
    };
    while (offset < size) {
        SINT32 header[5];
        bool ok = true;
        for (SINT32& word : header) ok = ok && readWord(word);
        std::vector<std::string> labels;
        std::vector<_MeasureInfo> records;
        UINT32 const count = static_cast<UINT32>(header[4]);
        // The count comes from the file, but a record takes at least 1 + InfoSize bytes, so a
        // count that is too large ends in a format error at the end of the data.
        for (UINT32 i = 0; ok && i < count; ++i) {
            auto const* begin = data.data() + offset;
            auto const* zero = static_cast<UINT8 const*>(std::memchr(begin, 0, size - offset));
            if (!zero || static_cast<std::size_t>(size - (zero + 1 - data.data())) < InfoSize) {
                ok = false;
                break;
            }
            labels.emplace_back(reinterpret_cast<char const*>(begin), static_cast<std::size_t>(zero - begin));
            offset = static_cast<std::size_t>(zero + 1 - data.data());
            _MeasureInfo info;
            std::memcpy(&info, data.data() + offset, InfoSize);
            offset += InfoSize;
            records.push_back(info);
        }
        if (!ok) {
            std::fputs("Measure::loadMeasureData:: data format error.\n", stderr);
            // A block's length is known only by walking its records, so there is no way to find
            // the next block; earlier blocks have already been passed on.
            return;
        }
        processMeasureData(header[0], header[1], header[2], header[3], labels, records);
    }
}

// Called once per complete block with the first four header words in file order; labels and
// records match by index. This body does nothing with them.
void Measure::processMeasureData(SINT32&, SINT32&, SINT32&, SINT32&, std::vector<std::string>&,
                                 std::vector<_MeasureInfo>&) {}

} // namespace UtilSrv_tollan
