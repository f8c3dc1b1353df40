#pragma once
// Timing recorder of a process: checkpoints go into a memory buffer and are
// appended to a binary report file when the recorder is dumped (at the latest
// when it is destroyed). Recording is switched on only by MEASURE_MEMORY_SIZE;
// without it the recorder holds no buffer, records nothing and writes no file.
// A second use reads such a report back block by block (loadMeasureData).
//
// Not locked: one thread records at a time.
#include "tollan_types.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace UtilSrv_tollan {

class Measure {
public:
    // Record types; 4 to 7 belong to start and stop, every other value is the caller's.
    using _InfoType = UINT32;
    static constexpr _InfoType InfoType_Start = 4;
    static constexpr _InfoType InfoType_Stop = 5;
    static constexpr _InfoType InfoType_NestedStart = 6;
    static constexpr _InfoType InfoType_NestedStop = 7;

    // One checkpoint, seven 32-bit words in the machine's byte order.
    struct _MeasureInfo {
        _InfoType type = 0;
        SINT32 seconds = 0;
        SINT32 microseconds = 0;
        SINT32 elapsedTicks = 0;
        SINT32 userTicks = 0;
        SINT32 systemTicks = 0;
        SINT32 processId = 0; // 0 unless debug is on
    };

    struct _SchedInfo {
        SINT32 count = 0; // nesting depth of start
    };

    static constexpr UINT32 InfoSize = 28;
    static constexpr UINT32 BlockHeaderSize = 20; // five 32-bit words
    static constexpr char const* DefaultReportFile = "utilmeas.dat";

    // The recorder, configured from the environment.
    Measure();
    // A reader of the given report (null: MEASURE_REPORT_FILE or the default).
    explicit Measure(char const* reportFile);
    virtual ~Measure();

    Measure(Measure const&) = delete;
    Measure& operator=(Measure const&) = delete;

    void check(_InfoType type, char const* label);
    void start();
    void stop();
    bool getTime(_MeasureInfo& info);
    void saveMeasureData(char const* label, _MeasureInfo& info);
    void dump();
    void loadMeasureData();

    // Called once per report block; labels and records correspond by index.
    virtual void processMeasureData(SINT32& enlargements, SINT32& startStopMicroseconds,
                                    SINT32& timeReadingMicroseconds, SINT32& ticksPerSecond,
                                    std::vector<std::string>& labels,
                                    std::vector<_MeasureInfo>& records);

    bool isRemoveReportFile() const { return reportFileRemoved_; }

    bool hasBuffer() const { return buffer_ != nullptr; }
    UINT32 getCapacity() const { return capacity_; }
    UINT32 getExpandSize() const { return expandSize_; }
    UINT32 getUsedSize() const { return used_; }
    UINT32 getRecordSum() const { return recordSum_; }
    SINT32 getEnlargements() const { return enlargements_; }
    bool isDebug() const { return debug_; }
    std::string const& getReportFile() const { return reportFile_; }
    UINT8 const* getBuffer() const { return buffer_; }

    // Test seam for the buffer's allocation (realloc semantics); null restores realloc.
    using Reallocator = void* (*)(void*, std::size_t);
    static void setReallocator(Reallocator reallocator);

private:
    void releaseBuffer();

    UINT8* buffer_ = nullptr;
    UINT32 capacity_ = 0;
    UINT32 expandSize_ = 0;
    UINT32 used_ = 0;
    UINT32 recordSum_ = 0;
    std::string reportFile_;
    std::map<SINT32, _SchedInfo> nesting_;
    SINT32 enlargements_ = 0;
    bool debug_ = false;
    bool reportFileRemoved_ = false;
};

static_assert(sizeof(Measure::_MeasureInfo) == Measure::InfoSize);

// The process's recorder: built when the library is loaded, dumped at exit.
extern Measure measureObject;

} // namespace UtilSrv_tollan
