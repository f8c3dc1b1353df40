// Sample files of the content server: WAV and AIFF import into user waveforms and
// export of one keybank, Standard MIDI Files through the sequencer client, and the
// wave memory of project loads.
#include "contents/files/AiffFile.h"
#include "contents/files/Data.h"
#include "contents/files/WavFile.h"
#include "contents/server/Server.h"
#include "contents/server/ServerProject.h"
#include "contents/server/ServerProjectCodec.h"
#include "contents/server/WaveformFile.h"
#include "services/events/UDebug.h"

#include <algorithm>
#include <vector>

namespace ContSrv_tollan {

using EvtSrv_tollan::MemoryHolder;
using projectcodec::Reader;
using projectcodec::reply;

namespace {

// Saving and loading count their types separately: 7 and 8 stand in both lists and mean an export
// in one and an import in the other. Storage::saveGenericFormat lets 7 to 10 through and
// Storage::loadGenericFormat 7, 8, 12 and 13, so a type added here must be admitted there as well.
enum : UINT32 {
    SaveType_SongToSmf = 7,
    SaveType_PatternToSmf = 8,
    SaveType_Wav = 9,
    SaveType_Aif = 10,
    LoadType_PatternFromSmf = 7,
    LoadType_SongFromSmf = 8,
    LoadType_Wav = 12,
    LoadType_Aif = 13,
};

constexpr UINT8 KeybankFlag_NoExport = 0x01;   // of the keybank exported
constexpr UINT8 KeybankFlag_NoTransfer = 0x02; // of keybank 0: no import, no export
// Bytes moved per pass of copyWaveImage, and the size of its buffer.
constexpr UINT32 CopyBlock = 4096;

// The export and transfer flags live in the first reserved byte of the keybank record.
UINT8 flagsOf(WaveformData::Keybank const& keybank) {
    return keybank.reserved6[0];
}

// The constructor opens the file, so the caller has to ask isOpen() before using it. The pointer
// itself is never null.
std::unique_ptr<GenericWaveFile> makeSampleFile(bool wav, std::string const& path, UINT32 mode, UINT32 jobId) {
    if (wav) return std::make_unique<WavFile>(path.c_str(), mode, jobId);
    return std::make_unique<AifFile>(path.c_str(), mode, jobId);
}

} // namespace

// The three reserved numbers name no single waveform and are refused with path left as it was.
// Otherwise path goes into getFilename already holding the waveform folder.
_ContSrvResult Server::getWaveformFileName(UINT32 waveformNumber, std::string& path) {
    if (waveformNumber == ContentNumber_Void || waveformNumber == ContentNumber_All ||
        waveformNumber == ContentNumber_Unused)
        return ContSrvResult_OutOfRange;
    path = getWorkFolder() + SubdirName_Waveform;
    return getFilename(ContType_Waveform, waveformNumber, path);
}

// Decides whether one keybank may be exported. Keybank 0 is read first because its flag locks the
// whole waveform; only then does the keybank's own flag count. With keybank 3 asked for, a lock on
// keybank 0 answers ProjectResult_WaveformLocked and keybank 3 is not read at all.
_ContSrvResult Server::checkSavaSourceKeybank(UINT32 waveformNumber, UINT32 keybankNumber) {
    std::string path;
    _ContSrvResult r = getWaveformFileName(waveformNumber, path);
    if (r != ContSrvResult_Success) return r;
    WaveformFile file(path.c_str(), OpenMode_Read);
    if (!file.isOpen()) return file.getResult();
    std::unique_ptr<WaveformData> data = file.openWaveformData();
    if (!data) return ContSrvResult_Success;
    WaveformData::Keybank keybank{};
    r = data->getKeybank(keybank, 0);
    if (r == ContSrvResult_Success && (flagsOf(keybank) & KeybankFlag_NoTransfer)) r = ProjectResult_WaveformLocked;
    if (r == ContSrvResult_Success) {
        r = data->getKeybank(keybank, keybankNumber);
        if (r == ContSrvResult_Success && (flagsOf(keybank) & KeybankFlag_NoExport)) r = ProjectResult_KeybankLocked;
    }
    // Once the data is open, each outcome passes through here, so the data is handed back to the
    // file that opened it before that file goes out of scope.
    file.closeData(std::move(data));
    return r;
}

// Decides whether a waveform can take one more sample. Room is tested before the lock, so a full
// waveform answers KeybankOverflow even when it is locked as well.
_ContSrvResult Server::checkLoadDestinationWaveform(UINT32 waveformNumber) {
    std::string path;
    // No waveform there yet: a new one takes the sample.
    if (getWaveformFileName(waveformNumber, path) != ContSrvResult_Success) return ContSrvResult_Success;
    WaveformFile file(path.c_str(), OpenMode_Read);
    if (!file.isOpen()) return file.getResult();
    std::unique_ptr<WaveformData> data = file.openWaveformData();
    if (!data) return ContSrvResult_NotRegistered;
    _ContSrvResult r = ContSrvResult_Success;
    if (data->getFreeKeybankSum() == 0) r = ContSrvResult_KeybankOverflow;
    WaveformData::Keybank keybank{};
    if (r == ContSrvResult_Success) r = data->getKeybank(keybank, 0);
    if (r == ContSrvResult_Success && (flagsOf(keybank) & KeybankFlag_NoTransfer)) r = ProjectResult_WaveformLocked;
    file.closeData(std::move(data));
    return r;
}

// Starts an export and answers two words, the result and a job id, whichever branch ran. For WAV
// and AIFF, success means that the job was handed to the save/load thread, not that the file has
// been written.
void Server::saveGenericFormat(char const* source, MemoryHolder* request, MemoryHolder* replyHolder) {
    UINT32 port = static_cast<UINT32>(getClientPortIndex(source));
    Reader in(request);
    std::string given, path;
    UINT32 saveType = 0, first = 0, second = 0;
    // The fields are read in the order Storage::saveGenericFormat encodes them. The chain stops at
    // the first one missing, and complete then stays false.
    bool complete = in.text(given) && in.word(saveType) && in.word(first) && in.word(second);
    UINT32 jobId = createJobId();
    _ContSrvResult result = ContSrvResult_OutOfRange;
    if (!complete) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::saveGenericFormat:: request cut short.\n");
    } else if (saveType == SaveType_Wav || saveType == SaveType_Aif) {
        result = resolveClientPath(given, path);
        // The locks are checked before the target is opened for writing, so a refused export does
        // not touch a file that is already there.
        if (result == ContSrvResult_Success) result = checkSavaSourceKeybank(first, second);
        if (result == ContSrvResult_Success) {
            // This has to be asked before makeSampleFile, because opening for writing can create
            // the file. The job gets the negated value and so knows whether the target is new.
            bool existed = File::exists(path.c_str());
            auto file = makeSampleFile(saveType == SaveType_Wav, path, OpenMode_Write, jobId);
            result = file->isOpen() ? ContSrvResult_Success : file->getResult();
            // A file that did not open but reports no error must not pass as success, or the
            // client would wait for a job that was never started.
            if (!file->isOpen() && result == ContSrvResult_Success) result = ContSrvResult_BadFile;
            if (result == ContSrvResult_Success) {
                auto job = std::make_unique<SaveWaveParameter>(port, std::move(file), jobId, first, second,
                                                               !existed);
                // The job is registered before the thread is given it, so it is already listed
                // when the thread begins work.
                addRunningJob(jobId);
                wakeupSaveLoadThread(std::move(job));
            }
        }
    } else if (saveType == SaveType_SongToSmf || saveType == SaveType_PatternToSmf) {
        // The sequencer client does this work; the server only resolves the path and forwards the
        // numbers. A song is named by the first number alone and ContentNumber_Void fills the
        // second place, while a pattern sends both.
        result = resolveClientPath(given, path);
        if (result == ContSrvResult_Success)
            result = saveType == SaveType_SongToSmf
                         ? sendEventToMmsClientPort(EvtTyp_SaveSongToSmf, port, jobId, path, first, ContentNumber_Void)
                         : sendEventToMmsClientPort(EvtTyp_SavePatternToSmf, port, jobId, path, first, second);
    } else {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::saveGenericFormat:: not a save type. / [%u]\n", saveType);
    }
    reply(replyHolder, {result, jobId});
}

// Import counterpart of saveGenericFormat, with one more number in the request. For samples the
// result covers the format checks and the memory reservation made in executeLoadWave; the reading
// itself follows in the job.
void Server::loadGenericFormat(char const* source, MemoryHolder* request, MemoryHolder* replyHolder) {
    UINT32 port = static_cast<UINT32>(getClientPortIndex(source));
    Reader in(request);
    std::string given, path;
    UINT32 loadType = 0, first = 0, second = 0, third = 0;
    bool complete = in.text(given) && in.word(loadType) && in.word(first) && in.word(second) && in.word(third);
    UINT32 jobId = createJobId();
    _ContSrvResult result = ContSrvResult_OutOfRange;
    if (!complete) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::loadGenericFormat:: request cut short.\n");
    } else if (loadType == LoadType_Wav || loadType == LoadType_Aif) {
        result = resolveClientPath(given, path);
        if (result == ContSrvResult_Success) {
            auto file = makeSampleFile(loadType == LoadType_Wav, path, OpenMode_Read, jobId);
            if (!file->isOpen())
                result = file->getResult() == ContSrvResult_Success ? ContSrvResult_BadFile : file->getResult();
            else
                result = executeLoadWave(port, std::move(file), jobId, first, second, third);
        }
    } else if (loadType == LoadType_PatternFromSmf || loadType == LoadType_SongFromSmf) {
        // The third number is read from each request but means nothing to the sequencer imports,
        // so it is not forwarded.
        result = resolveClientPath(given, path);
        if (result == ContSrvResult_Success)
            result = loadType == LoadType_PatternFromSmf
                         ? sendEventToMmsClientPort(EvtTyp_LoadPatternFromSmf, port, jobId, path, first, second)
                         : sendEventToMmsClientPort(EvtTyp_LoadSongFromSmf, port, jobId, path, first,
                                                    ContentNumber_Void);
    } else {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::loadGenericFormat:: not a load type. / [%u]\n", loadType);
    }
    reply(replyHolder, {result, jobId});
}

// Checks a sample file, reserves wave memory for it and queues the job. The checks on the file and
// on free memory come before the one that opens the destination waveform, and memory is reserved
// last, so only a failing second reservation has anything to give back.
_ContSrvResult Server::executeLoadWave(UINT32 clientPortIndex, std::unique_ptr<GenericWaveFile> file, UINT32 jobId,
                                       UINT32 waveformNumber, UINT32 first, UINT32 second) {
    if (!file) return ContSrvResult_BadFile;
    // The job owns the file from here on and the reference below points into it. An early return
    // destroys the job and the file with it.
    auto job = std::make_unique<LoadWaveParameter>(clientPortIndex, std::move(file), waveformNumber, first, second);
    GenericWaveFile& wave = *job->data;
    UINT32 channels = wave.getSampleBlockCount();
    if (channels == 0) return ContSrvResult_BadFormat;
    // No wave memory at all gets a different answer from memory that is merely too full, which is
    // tested further down.
    if (getDimmSize() == 0) return ProjectResult_NoWaveMemory;
    if (!wave.isLoadableFormat()) return ContSrvResult_BadFormat;
    UINT32 size = wave.getImageDataSize();
    // A file without sample data, or whose data would not fit in the file, is refused.
    if (size == 0 || size > wave.getSize()) return ContSrvResult_BadFormat;
    // This compares totals only. getWaveId can still answer WaveId_Void, so its result is tested
    // again at each reservation.
    if (size > getUnusedDimmSize()) return ProjectResult_NoWaveMemorySpace;
    _ContSrvResult r = checkLoadDestinationWaveform(waveformNumber);
    if (r != ContSrvResult_Success) return r;
    // Mono takes one block of the full size. Stereo takes two blocks of half the size each: 200000
    // bytes of image data become two reservations of 100000. Any other channel count is refused
    // before memory is taken.
    if (channels == 1) {
        job->firstWaveId = getWaveId(size);
        if (job->firstWaveId == WaveId_Void) return ProjectResult_NoWaveMemorySpace;
    } else if (channels == 2) {
        job->firstWaveId = getWaveId(size / 2);
        if (job->firstWaveId == WaveId_Void) return ProjectResult_NoWaveMemorySpace;
        job->secondWaveId = getWaveId(size / 2);
        if (job->secondWaveId == WaveId_Void) {
            // The first half's memory goes back: the job never runs.
            releaseWaveId(job->firstWaveId);
            job->firstWaveId = WaveId_Void;
            return ProjectResult_NoWaveMemorySpace;
        }
    } else {
        return ContSrvResult_BadFormat;
    }
    // From here the reserved ids travel with the job, and finishLoadWave gives them back if the
    // load fails.
    addRunningJob(jobId);
    wakeupSaveLoadThread(std::move(job));
    return ContSrvResult_Success;
}

// ---- wave memory of project loads --------------------------------------------------------

UINT32 Server::getWaveImageSize(ProjectFile::EntryList const& entries) {
    // Each size is rounded up to an even byte count before it is added: 5 counts as 6 and 6 stays
    // 6. The sum runs in 64 bits, so neither the rounding of a size near the 32-bit limit nor a
    // long list can wrap to a small total that would seem to fit.
    UINT64 total = 0;
    for (auto const& entry : entries)
        for (auto const& info : entry.waveInfos)
            total += (static_cast<UINT64>(info.size) + 1) & ~UINT64(1);
    // A sum past 32 bits fits in no wave memory.
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UINT32>(total);
}

// Appends the numbers of empty user waveforms in rising order and does not clear the list first.
// Number 0 is never offered. Without a model nothing is added, which callers see as no free slot.
void Server::getUnusedWaveformList(std::deque<UINT32>& numbers) {
    if (!model) return;
    UINT32 capacity = model->userWaveforms.getElementCount();
    for (UINT32 n = 1; n < capacity; ++n) {
        UINT32 held = ContentNumber_Void;
        model->userWaveforms[n].contentNumber.get(held, false);
        if (held == ContentNumber_Void) numbers.push_back(n);
    }
}

// Entries without an id are skipped and released ones are reset to void, so a partly filled list
// can be passed and a second call releases nothing twice.
void Server::releaseWaveIds(ProjectFile::EntryList& entries) {
    for (auto& entry : entries)
        for (auto& info : entry.waveInfos)
            if (info.waveId != WaveId_Void) {
                releaseWaveId(info.waveId);
                info.waveId = WaveId_Void;
                info.waveAddress = WaveAddress_Void;
            }
}

// Reserves memory for all the images or for none. Ids must be void on entry: a failure halfway
// calls releaseWaveIds on the whole list, including entries the loop has not reached.
_ContSrvResult Server::getWaveIdAddress(ProjectFile::EntryList& entries) {
    for (auto& entry : entries)
        for (auto& info : entry.waveInfos) {
            info.waveId = getWaveId(info.size);
            if (info.waveId == WaveId_Void) {
                releaseWaveIds(entries);
                return ProjectResult_NoWaveMemorySpace;
            }
            info.waveAddress = getWaveAddress(info.waveId);
        }
    return ContSrvResult_Success;
}

// Prepares memory and numbers for the waveforms of a project load, in one of two ways: beside the
// present user waveforms, or in place of all of them. A project without wave images needs neither
// and succeeds at once.
_ContSrvResult Server::setWaveImageId(LoadProjectParameter& job, bool allWaveforms) {
    auto images = job.loadMap.find(ContType_WaveImage);
    if (images == job.loadMap.end()) return ContSrvResult_Success;
    ProjectFile::EntryList& imageEntries = images->second;
    UINT32 imageSize = getWaveImageSize(imageEntries);
    // Loading beside the present contents: only free slots and unused memory count, and both are
    // checked before any entry is renumbered.
    if (!allWaveforms) {
        if (imageEntries.empty()) return ContSrvResult_Success;
        std::deque<UINT32> free;
        getUnusedWaveformList(free);
        if (free.size() < imageEntries.size()) return ProjectResult_NoWaveformSlot;
        if (imageSize > getUnusedDimmSize()) return ProjectResult_NoWaveMemorySpace;
        auto waveforms = job.loadMap.find(ContType_Waveform);
        if (waveforms != job.loadMap.end()) {
            for (auto& entry : waveforms->second) {
                if (free.empty()) return ProjectResult_NoWaveformSlot;
                UINT32 number = free.front();
                free.pop_front();
                // Waveforms take the lowest free numbers in turn. If the project holds waveform 5
                // and the first free number is 2, the map gets 5 -> 2 and the entry becomes 2. A
                // number missing from the map was kept.
                if (number != entry.contentNumber) {
                    job.waveformNumberMap[entry.contentNumber] = number;
                    entry.contentNumber = number;
                }
            }
        }
        return getWaveIdAddress(imageEntries);
    }
    // Replacing everything: the limits are the full slot count and the full memory size, since
    // what is in use now is about to be dropped. Without a model the capacity is 0 and any image
    // is refused.
    UINT32 capacity = model ? model->userWaveforms.getElementCount() : 0;
    if (imageEntries.size() > capacity) return ProjectResult_NoWaveformSlot;
    if (imageSize > getDimmSize()) return ProjectResult_NoWaveMemorySpace;
    // Both refusals have to come before this point, because nothing below brings the present
    // waveforms back.
    clearDimm();
    removeContentAll(ContType_Waveform, false);
    return getWaveIdAddress(imageEntries);
}

// Duplicates a wave image block by block into newly reserved memory. Zero bytes succeed without a
// reservation and leave both output values as the caller set them.
_ContSrvResult Server::copyWaveImage(UINT32 sourceWaveId, UINT32 byteCount, UINT32& newWaveId, UINT32& newAddress) {
    if (byteCount == 0) return ContSrvResult_Success;
    newWaveId = getWaveId(byteCount);
    if (newWaveId == WaveId_Void) return ProjectResult_NoWaveMemorySpace;
    newAddress = getWaveAddress(newWaveId);
    std::vector<UINT8> buffer(CopyBlock);
    for (UINT32 offset = 0; offset < byteCount;) {
        // The last block is cut to what remains: 10000 bytes go as 4096, 4096 and 1808.
        UINT32 block = std::min(CopyBlock, byteCount - offset);
        _ContSrvResult r = receiveWaveImageFromMemory(buffer.data(), block, sourceWaveId, offset);
        // The block is written only if it was read, and at the same offset in the copy as in the
        // source.
        if (r == ContSrvResult_Success) r = sendWaveImageToMemory(buffer.data(), block, newWaveId, offset);
        if (r != ContSrvResult_Success) {
            // The copy never became a waveform: its memory goes back.
            releaseWaveId(newWaveId);
            newWaveId = WaveId_Void;
            newAddress = WaveAddress_Void;
            return r;
        }
        offset += block;
    }
    return ContSrvResult_Success;
}

// Closes a sample import for both outcomes. After a success the wave ids stay reserved, since the
// loaded sample uses them.
void Server::finishLoadWave(LoadWaveParameter& job, _ContSrvResult loaded) {
    if (loaded != ContSrvResult_Success) {
        // The sample never reached a keybank: its reserved memory goes back.
        if (job.firstWaveId != WaveId_Void) releaseWaveId(job.firstWaveId);
        if (job.secondWaveId != WaveId_Void) releaseWaveId(job.secondWaveId);
        job.firstWaveId = job.secondWaveId = WaveId_Void;
    }
    // The configuration is written and the event sent after a failed load too, so listeners learn
    // that the job has ended either way.
    overwriteConfiguration(ContType_Waveform, true);
    sendPostLoadWaveformEvent();
}

} // namespace ContSrv_tollan
