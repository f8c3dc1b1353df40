// Content sizes on disk and the accounting of sequencer voices.
#include "contents/files/Configuration.h"
#include "contents/interface/Interface.h"
#include "contents/server/Utility.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace ContSrv_tollan {

namespace {

// Sizes are kept in bytes while they are being summed and turned into KiB only when a method
// returns, so a caller must not add a returned value to a byte count. This is also the unit in
// which st_blocks is multiplied out.
constexpr UINT32 oneBlockSize = 512;

// Rounds up, so 1 byte gives 1 KiB and 1025 bytes give 2, while 0 stays 0. The sum is widened to
// 64 bits because adding 1023 near the top of the UINT32 range would wrap.
constexpr UINT32 toKiB(UINT32 bytes) {
    return static_cast<UINT32>((UINT64(bytes) + 1023) / 1024);
}

// Runs when a DirectoryHandle goes out of scope, so early returns and breaks need no explicit
// close. A failed close is swallowed and leaves no stale errno behind.
struct CloseDirectory {
    void operator()(DIR* d) const {
        if (::closedir(d) != 0) errno = 0;
    }
};
using DirectoryHandle = std::unique_ptr<DIR, CloseDirectory>;

// Failure is reported only through an empty handle, since errno is cleared; callers test the
// handle and return 0.
DirectoryHandle openDirectory(std::string const& path) {
    DirectoryHandle d(::opendir(path.c_str()));
    if (!d) errno = 0;
    return d;
}

bool isDotName(char const* name) {
    return !std::strcmp(name, ".") || !std::strcmp(name, "..");
}

// The range is inclusive at both ends. Within it, bit 0x80 separates the two kinds of voice:
// 0x3F8005 counts as a sample voice with index 5, 0x3F8085 as a mixing voice.
constexpr UINT32 SequencerFirst = 0x3F8000;
constexpr UINT32 SequencerLast = 0x3FFFFF;
constexpr UINT32 MixingBit = 0x80;

} // namespace

// ---- sizes -----------------------------------------------------------------------

UINT32 Interface::getAlignmentFileSize(struct stat const& status) const {
    // With sizeByBlocks the result is the space actually allocated, which for a sparse file can be
    // less than its length. Otherwise the length is rounded up to whole blocks: 513 bytes become
    // 1024, and 0 stays 0.
    if (sizeByBlocks) return static_cast<UINT32>(status.st_blocks) * oneBlockSize;
    UINT32 bytes = static_cast<UINT32>(status.st_size);
    return (bytes + oneBlockSize - 1) / oneBlockSize * oneBlockSize;
}

UINT32 Interface::getFileSize(char const* path) {
    struct stat status {};
    if (Utility_tollan::stat(path, &status) != ContSrvResult_Success || !S_ISREG(status.st_mode)) return 0;
    return toKiB(getAlignmentFileSize(status));
}

UINT32 Interface::getContentSize(_ContType type, std::string& path) {
    struct stat status {};
    UINT32 total = 0;
    // Captures path by reference, so each call measures whatever path names at that moment. A file
    // that can't be read adds nothing.
    auto add = [&] {
        if (Utility_tollan::stat(path.c_str(), &status) == ContSrvResult_Success)
            total += getAlignmentFileSize(status);
    };
    add();
    if (type == ContType_Song) {
        if (exchangeExtension(path, DataFileExtension_Song, DataFileExtension_SongMulti) ==
            ContSrvResult_Success)
            add();
    } else if (type == ContType_Pattern) {
        // The exchanges run in sequence: the second looks for the chain extension, which the first
        // is meant to have put in place, so their order matters.
        if (exchangeExtension(path, DataFileExtension_Pattern, DataFileExtension_PatternChain) ==
            ContSrvResult_Success)
            add();
        if (exchangeExtension(path, DataFileExtension_PatternChain, DataFileExtension_PatternMulti) ==
            ContSrvResult_Success)
            add();
    }
    // Rounding once over the total keeps small companions cheap: two 512-byte files give 1 KiB,
    // not 2.
    return toKiB(total);
}

// Recursive sum over a directory tree. Entry names are appended directly to the argument, so it
// must end with a slash; the recursive call adds one itself.
UINT32 Interface::getContentsFileSize(char const* directory) {
    std::string base = directory ? directory : "";
    DirectoryHandle d = openDirectory(base);
    if (!d) return 0;
    struct stat status {};
    if (Utility_tollan::stat(base.c_str(), &status) != ContSrvResult_Success || !S_ISDIR(status.st_mode))
        return 0;
    UINT32 sum = 0;
    while (dirent* entry = ::readdir(d.get())) {
        if (isDotName(entry->d_name)) continue;
        std::string path = base + entry->d_name;
        // An entry that can't be examined ends the scan, and the sum gathered so far is returned.
        if (Utility_tollan::stat(path.c_str(), &status) != ContSrvResult_Success) break;
        // The recursive result is in KiB and already rounded up, so it is scaled back to bytes; a
        // subdirectory holding 512 bytes therefore contributes 1024.
        if (S_ISDIR(status.st_mode))
            sum += getContentsFileSize((path + "/").c_str()) * 1024;
        else if (S_ISREG(status.st_mode))
            sum += getAlignmentFileSize(status);
    }
    errno = 0;
    return toKiB(sum);
}

// Takes the size of a single file as representative: the first entry containing the type's
// extension that can be examined. Unlike getContentsFileSize, a failed stat moves on to the next
// entry.
UINT32 Interface::getFixedDataFileSize(_ContType type, std::string const& directory) {
    DirectoryHandle d = openDirectory(directory + getSubDirectoryName(type));
    if (!d) return 0;
    std::string base = directory + getSubDirectoryName(type);
    char const* extension = getDataFileExtension(type);
    UINT32 size = 0;
    while (dirent* entry = ::readdir(d.get())) {
        if (isDotName(entry->d_name) || !std::strstr(entry->d_name, extension)) continue;
        struct stat status {};
        if (Utility_tollan::stat((base + entry->d_name).c_str(), &status) == ContSrvResult_Success) {
            size = getAlignmentFileSize(status);
            break;
        }
    }
    errno = 0;
    return toKiB(size);
}

// Both parts are rounded to KiB separately before being added. A missing configuration file or
// directory simply counts as 0.
UINT32 Interface::getContentsSize(_ContType type, std::string const& directory) {
    UINT32 config = getFileSize((directory + getConfigurationName(type)).c_str());
    return config + getContentsFileSize((directory + getSubDirectoryName(type)).c_str());
}

// Returns the count left by the reader, with no KiB conversion.
UINT32 Interface::getPresetContentsSize(std::string const& path) {
    UINT32 count = 0;
    ConfigurationEntrySum_tollan reader(path.c_str(), count);
    return count;
}

// ---- voice accounting ---------------------------------------------------------------

_ContSrvResult Interface::countSequencerVoices(UINT32 first, UINT32 last, UINT32 excluded, UINT32& mixing,
                                               UINT32& sample) {
    if (!model) return ContSrvResult_NoModel;
    // Reset only once a model is known to exist; on ContSrvResult_NoModel the caller's values stay
    // untouched.
    mixing = sample = 0;
    for (ModelSrv_tollan::ModelPart* child : model->userVoices.getChildren()) {
        auto* voice = static_cast<Content*>(child);
        UINT32 n = ContentNumber_Void;
        voice->contentNumber.get(n, false);
        if (n < first || n > last || n == excluded) continue;
        if (n & MixingBit)
            ++mixing;
        else
            ++sample;
    }
    return ContSrvResult_Success;
}

// Adds the indices 0 to 127 of the sample voices belonging to one pattern or song. The set is not
// cleared first, so earlier entries remain.
_ContSrvResult Interface::getSampleVoiceContainer(_ContType type, UINT32 number, std::set<UINT32>& used) {
    if (!model) return ContSrvResult_NoModel;
    UINT32 first = 0, last = 0;
    if (type == ContType_Pattern)
        getVoiceContentNumberLimit(VoiceType_Pattern, number, first, last);
    else if (type == ContType_Song)
        getVoiceContentNumberLimit(VoiceType_Song, number, first, last);
    else
        return ContSrvResult_OutOfRange;
    for (ModelSrv_tollan::ModelPart* child : model->userVoices.getChildren()) {
        UINT32 n = ContentNumber_Void;
        static_cast<Content*>(child)->contentNumber.get(n, false);
        if (n >= first && n <= last && !(n & MixingBit)) used.insert(n & 127);
    }
    return ContSrvResult_Success;
}

_ContSrvResult Interface::getSequencerVoiceSum(UINT32& mixing, UINT32& sample, UINT32 excluded) {
    return countSequencerVoices(SequencerFirst, SequencerLast, excluded, mixing, sample);
}

_ContSrvResult Interface::getSequencerVoiceSum(UINT32& mixing, UINT32& sample, _ContType type,
                                               UINT32 number) {
    if (!model) return ContSrvResult_NoModel;
    _VoiceType kind;
    switch (type) {
    case ContType_Void:
        kind = VoiceType_Sequencer;
        break;
    case ContType_Multi:
        kind = VoiceType_Multi;
        break;
    case ContType_Pattern:
        kind = VoiceType_Pattern;
        break;
    case ContType_Song:
        kind = VoiceType_Song;
        break;
    default:
        return ContSrvResult_OutOfRange;
    }
    UINT32 first = 0, last = 0;
    getVoiceContentNumberLimit(kind, number, first, last);
    return countSequencerVoices(first, last, ContentNumber_Void, mixing, sample);
}

// On entry the size of free says how many indices are wanted; on success its elements are
// overwritten with the lowest unused ones. With capacity 16, used {0, 1, 3} and two elements, the
// result is 2 and 4. Nothing is reserved here, and on an error free is left unchanged.
_ContSrvResult Interface::getUnusedSampleVoiceNumber(_ContType type, UINT32 number,
                                                     std::vector<UINT32>& free) {
    UINT32 mixing = 0, sample = 0;
    _ContSrvResult r = getSequencerVoiceSum(mixing, sample, ContentNumber_All);
    if (r != ContSrvResult_Success) return r;
    UINT64 wanted = free.size();
    // The limit across all sequencer voices is checked before that of the single pattern or song,
    // as either can run out first.
    if (getSampleVoiceCapacity(ContType_Void) < wanted + sample) return ContSrvResult_NoSampleVoice;
    std::set<UINT32> used;
    r = getSampleVoiceContainer(type, number, used);
    if (r != ContSrvResult_Success) return r;
    UINT32 capacity = getSampleVoiceCapacity(type);
    // This check guarantees that the loop below fills every element, because at least capacity
    // minus used.size() indices are unused.
    if (capacity < wanted + used.size()) return ContSrvResult_NoSampleVoice;
    std::size_t k = 0;
    for (UINT32 index = 0; index < capacity && k < free.size(); ++index)
        if (!used.count(index)) free[k++] = index;
    return ContSrvResult_Success;
}

// Appends to list without clearing it. Voices outside the sequencer range keep their number; those
// inside are listed only if they fall in one of the two windows, and are then shifted back by that
// window's offset.
void Interface::getVoiceInfoList(ContentVector& voices, std::vector<_ContentInfo>& list) {
    if (!model) return;
    UINT32 sampleFirst = getVoiceContentNumber(0x3F3200), sampleLast = getVoiceContentNumber(0x3F327F);
    UINT32 mixingFirst = getVoiceContentNumber(0x3F3C00), mixingLast = getVoiceContentNumber(0x3F3C0F);
    UINT32 mixingOffset = 0, sampleOffset = 0;
    model->voiceOffset.get(sampleOffset, 1, false);
    model->voiceOffset.get(mixingOffset, 0, false);
    std::vector<UINT32> ids;
    voices.getChildIds(ids);
    for (UINT32 id : ids) {
        Content* voice = voices[id];
        if (!voice) continue;
        _ContentInfo info;
        readContent(*voice, info);
        UINT32 n = info.contentNumber;
        if (n >= SequencerFirst && n <= SequencerLast) {
            // With a sampleOffset of 0x5000, for example, 0x3F8205 would be listed as 0x3F3205.
            if (n >= sampleFirst && n <= sampleLast)
                info.contentNumber = n - sampleOffset;
            else if (n >= mixingFirst && n <= mixingLast)
                info.contentNumber = n - mixingOffset;
            else
                continue;
        }
        list.push_back(std::move(info));
    }
}

void Interface::getSampleVoiceInfoList(ContentVector& voices, std::vector<_ContentInfo>& list) {
    if (!model) return;
    std::vector<UINT32> ids;
    voices.getChildIds(ids);
    for (UINT32 id : ids) {
        Content* voice = voices[id];
        if (!voice) continue;
        UINT32 n = ContentNumber_Void;
        voice->contentNumber.get(n, false);
        // The number is checked before readContent, so mixing voices and voices outside the
        // sequencer range are never read in full. Unlike getVoiceInfoList, no offset is
        // subtracted.
        if (n < SequencerFirst || n > SequencerLast || (n & MixingBit)) continue;
        _ContentInfo info;
        readContent(*voice, info);
        list.push_back(std::move(info));
    }
}

} // namespace ContSrv_tollan
