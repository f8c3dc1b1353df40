// Listing a family project's entries and turning single entries into this
// instrument's content data files through the content server's conversion hooks.
#include "appservices/reader/NeblaProjectFile.h"
#include "appservices/reader/NeblaWaveformFile.h"
#include "contents/files/Data.h"
#include "contents/server/Server.h"

namespace ContSrv_tollan {

namespace {

constexpr UINT32 DestinationStart = 996; // grows as the conversion writes

// The family's voice kinds that are listed together with the normal voices.
constexpr _ContType voiceKinds[] = {
    static_cast<_ContType>(ContType_DrumVoice),
    static_cast<_ContType>(ContType_MixingVoice),
    static_cast<_ContType>(ContType_PatternSampleVoice),
    static_cast<_ContType>(ContType_SongSampleVoice),
};

// ContType_Voice itself gives false here, so a caller that treats both alike has to handle it
// separately.
bool isFamilyVoiceKind(_ContType type) {
    for (_ContType kind : voiceKinds)
        if (kind == type) return true;
    return false;
}

// For any type but ContType_Voice the single result of select passes straight through. For
// ContType_Voice select also runs for each kind in voiceKinds, even after a success, so that all
// of them can add to the same list. One success is enough: if the normal voices fail and the drum
// voices succeed, the answer is success. Only when all five fail does the caller get the code of
// the normal voices.
template <class Select> _ContSrvResult selectVoices(_ContType type, Select select) {
    _ContSrvResult first = select(type);
    if (type != ContType_Voice) return first;
    bool any = first == ContSrvResult_Success;
    for (_ContType kind : voiceKinds)
        if (select(kind) == ContSrvResult_Success) any = true;
    return any ? ContSrvResult_Success : first;
}

} // namespace

// ---------------------------------------------------------------- listing

_ContSrvResult NeblaProjectFile::getEntryList(EntryList& list, _ContType type, UINT32 number) {
    // The call names the base class explicitly; an unqualified one would come back to this
    // override and recurse.
    return selectVoices(type, [&](_ContType t) { return ProjectFile::getEntryList(list, t, number); });
}

_ContSrvResult NeblaProjectFile::getEntryList(EntryList& list, _ContType type, UINT32 first, UINT32 last) {
    return selectVoices(type, [&](_ContType t) { return ProjectFile::getEntryList(list, t, first, last); });
}

_ContSrvResult NeblaProjectFile::getEntryList(EntryList& list, _ContType type, std::set<UINT32> const& numbers) {
    return selectVoices(type, [&](_ContType t) { return ProjectFile::getEntryList(list, t, numbers); });
}

// The kinds are tried only when the normal voices don't hold the name, in the order of voiceKinds.
// A name present in several kinds therefore gives the number of the first match, and
// ContentNumber_Void comes back when none has it.
UINT32 NeblaProjectFile::getContentNumber(_ContType type, char const* name) {
    UINT32 number = ProjectFile::getContentNumber(type, name);
    if (type != ContType_Voice || number != ContentNumber_Void) return number;
    for (_ContType kind : voiceKinds) {
        number = ProjectFile::getContentNumber(kind, name);
        if (number != ContentNumber_Void) return number;
    }
    return number;
}

// The kind follows from the content number alone. Bit 0x80 is tested before the two sample voice
// ranges because mixing voices lie inside them: 0x3F8005 is a song sample voice, 0x3F8085 a mixing
// voice, 0x3FC005 a pattern sample voice. Numbers outside the ranges, such as 0x3F2820 just past
// the drum voices, count as normal voices.
_ContType NeblaProjectFile::getVoiceType(UINT32 n) {
    bool songRange = n >= 0x3F8000u && n <= 0x3FBFFFu;
    bool patternRange = n >= 0x3FC000u && n <= 0x3FFFFFu;
    if ((songRange || patternRange) && (n & 0x80)) return static_cast<_ContType>(ContType_MixingVoice);
    if (songRange) return static_cast<_ContType>(ContType_SongSampleVoice);
    if (patternRange) return static_cast<_ContType>(ContType_PatternSampleVoice);
    if (n >= 0x3F2800u && n <= 0x3F281Fu) return static_cast<_ContType>(ContType_DrumVoice);
    return ContType_Voice;
}

_ContSrvResult NeblaProjectFile::saveContentData(_ContType, std::vector<_ContentInfo> const&) {
    return ContSrvResult_WriteRefused;
}

// ---------------------------------------------------------------- source data

std::unique_ptr<Data> NeblaProjectFile::makeSampleVoiceData(EntryElement const& entry) {
    // Builds the source from the entry itself, since no record in the file is read for it: a
    // 16-bit wave number, a 32-bit length and the name with its closing zero. For "Kick" that is 2
    // + 4 + 5 = 11 bytes, with 5 as the stored length.
    auto data = std::make_unique<Data>(OpenMode_Write, 6 + static_cast<UINT32>(entry.contentName.size()) + 1);
    // Only the low 16 bits of the key go into the record.
    UINT16 wave = static_cast<UINT16>(getEntryKey(entry));
    UINT32 length = static_cast<UINT32>(entry.contentName.size()) + 1;
    if (entry.contentName.size() >= 0xFFFFu || data->write(&wave, 1) != 1 || data->write(length) != 1 ||
        data->write(entry.contentName.c_str(), length) != length) {
        result_ = ContSrvResult_WriteRefused;
        return nullptr;
    }
    // The writes left the position at the end; the conversion has to read from the start.
    data->rewind();
    return data;
}

std::unique_ptr<Data> NeblaProjectFile::makeArpeggioData(EntryElement const& entry) {
    if (!data_ || openMode_ == OpenMode_Write) {
        result_ = ContSrvResult_ShortRead;
        return nullptr;
    }
    // For an arpeggio the key is the file position of its address table, not the key of a data
    // record. Content number 3 thus has its five words 60 bytes after that position.
    UINT32 tablePosition = getEntryKey(entry);
    UINT32 addresses[5]; // four tracks, then the header
    if (!seekTo(UINT64(tablePosition) + UINT64(entry.contentNumber) * ArpeggioRecordSize) || !readWords(addresses, 5))
        return nullptr;
    UINT8 header[ArpeggioHeaderSize];
    if (!seekTo(arpeggioFilePosition(tablePosition, addresses[4])) || !readBytes(header, ArpeggioHeaderSize))
        return nullptr;
    UINT32 lengths[4] = {};
    // A track has no stored length; it runs up to the next address that is not zero, with the
    // header's address closing the last track. Tracks at 1000, 0, 1200 and 0 with the header at
    // 1500 give lengths 200, 0, 300 and 0. The subtraction is unsigned, so an address lower than
    // the one before wraps to a huge length, which then has to get past the fitsImage check.
    for (int t = 0; t < 4; ++t) {
        if (addresses[t] == 0) continue;
        for (int next = t + 1; next < 5; ++next)
            if (addresses[next] != 0) {
                lengths[t] = addresses[next] - addresses[t];
                break;
            }
    }
    // Every length comes from the file: each track must lie inside it before it is copied.
    UINT64 total = 4 + ArpeggioHeaderSize;
    // The sum is kept in 64 bits because four 32-bit lengths could overflow a 32-bit total. The
    // lengths 200, 0, 300 and 0 give 57 + 16 + 500 = 573 bytes.
    for (int t = 0; t < 4; ++t) {
        if (lengths[t] && !fitsImage(arpeggioFilePosition(tablePosition, addresses[t]), lengths[t])) {
            result_ = ContSrvResult_ShortRead;
            return nullptr;
        }
        total += 4 + UINT64(lengths[t]);
    }
    // Checked before the cast to 32 bits below, which would otherwise cut the size.
    if (total > 0x7FFFFF00u) {
        result_ = ContSrvResult_ShortRead;
        return nullptr;
    }
    auto data = std::make_unique<Data>(OpenMode_Write, static_cast<UINT32>(total));
    auto failWrite = [&] {
        result_ = ContSrvResult_WriteRefused;
        return nullptr;
    };
    if (data->write(ArpeggioHeaderSize) != 1 || data->write(header, ArpeggioHeaderSize) != ArpeggioHeaderSize)
        return failWrite();
    // An empty track still writes its zero length, so the buffer has four length words whatever
    // the tracks hold.
    for (int t = 0; t < 4; ++t) {
        if (data->write(lengths[t]) != 1) return failWrite();
        if (lengths[t] == 0) continue;
        UINT32 at = arpeggioFilePosition(tablePosition, addresses[t]);
        // This copies straight from the image without a checked read, so it relies on the
        // fitsImage test made above for the same position and length.
        UINT8 const* bytes = data_->getPointer() + at;
        if (data->write(bytes, lengths[t]) != lengths[t]) return failWrite();
    }
    data->rewind();
    return data;
}

std::unique_ptr<Data> NeblaProjectFile::takeEntryData(EntryElement const& entry) {
    if (!data_ || openMode_ == OpenMode_Write) {
        result_ = ContSrvResult_ShortRead;
        return nullptr;
    }
    // makeData checks that all the bytes are there before it allocates.
    return makeData(entry.dataSize, entry.dataOffset, 0);
}

// ---------------------------------------------------------------- extraction

_ContSrvResult NeblaProjectFile::registerAndWrite(_ContType type, EntryElement& entry, UINT8 const* bytes,
                                                  UINT32 size) {
    // This has to come first: the file name used below is read from the entry after the server has
    // filled it in.
    _ContSrvResult r = server_->setEntryInformation(type, entry);
    if (r != ContSrvResult_Success) return r;
    // The name the server gave becomes part of a path: one plain component only.
    if (!isSafeFileName(entry.fileName)) return ContSrvResult_BadFormat;
    return writeDataFile(workDirectory(type) + entry.fileName, bytes, size);
}

_ContSrvResult NeblaProjectFile::extractVoice(EntryElement& entry, std::map<UINT32, UINT32> const& waveformNumberMap) {
    std::unique_ptr<Data> source;
    // The marker is tested before anything else because it is no file position; such an entry must
    // never reach takeEntryData.
    if (entry.dataOffset == DataOffset_SampleVoice)
        source = makeSampleVoiceData(entry);
    else if (entry.dataSize == 0)
        return result_;
    else
        source = takeEntryData(entry);
    if (!source) return result_;
    if (!server_) return ContSrvResult_BadFile;
    Data destination(OpenMode_Write, DestinationStart);
    // The entry arrives here as a voice of whatever kind, so the content number decides which kind
    // the converter is told.
    _ContSrvResult r = server_->convertFromNeblaKV(getVoiceType(entry.contentNumber), *source, destination);
    source.reset();
    // The outcome of the conversion lives on in r; result_ is set back to success even when r
    // holds a failure.
    result_ = ContSrvResult_Success;
    // Waveform numbers are exchanged in the converted data, before its bytes are written out.
    if (r == ContSrvResult_Success) r = server_->exchangeWaveformNumber(destination, waveformNumberMap);
    if (r == ContSrvResult_Success) {
        setSampleVoiceName(entry, destination);
        r = registerAndWrite(ContType_Voice, entry, destination.getPointer(), destination.getSize());
    }
    return r;
}

_ContSrvResult NeblaProjectFile::extractPerformance(EntryElement& entry) {
    std::unique_ptr<Data> source = takeEntryData(entry);
    if (!source) return result_;
    if (!server_) return ContSrvResult_BadFile;
    Data destination(OpenMode_Write, DestinationStart);
    _ContSrvResult r = server_->convertFromNeblaKV(ContType_Performance, *source, destination);
    source.reset();
    result_ = ContSrvResult_Success;
    if (r != ContSrvResult_Success) return r;
    // The flag stays set once a performance uses a user voice, and later performances are then no
    // longer inspected.
    if (!userVoiceInPerformance_) userVoiceInPerformance_ = server_->isUserVoiceInPerformance(destination);
    return registerAndWrite(ContType_Performance, entry, destination.getPointer(), destination.getSize());
}

_ContSrvResult NeblaProjectFile::extractDataFile(_ContType type, EntryElement& entry) {
    std::unique_ptr<Data> source;
    if (entry.dataOffset == DataOffset_Arpeggio)
        source = makeArpeggioData(entry);
    else if (entry.dataSize == 0)
        return ContSrvResult_Success;
    else
        source = takeEntryData(entry);
    if (!source) return result_;
    if (!server_) return ContSrvResult_BadFile;
    Data destination(OpenMode_Write, DestinationStart);
    // The model picks the converter, while the type passed on is still the family's own kind.
    _ContSrvResult r = modelType_ == ModelType_NeblaJq ? server_->convertFromNeblaJQ(type, *source, destination)
                                                       : server_->convertFromNeblaKV(type, *source, destination);
    source.reset();
    result_ = ContSrvResult_Success;
    if (r != ContSrvResult_Success) return r;
    // Drum, mixing and sample voices are all registered and stored as normal voices; only the
    // conversion above needs the finer kind.
    _ContType stored = isFamilyVoiceKind(type) ? ContType_Voice : type;
    return registerAndWrite(stored, entry, destination.getPointer(), destination.getSize());
}

// The two entries play different parts: waveImageEntry supplies the sample records and wave ids,
// waveformEntry receives the name and the written file. Each step needs the output of the one
// before, so the first failure skips the rest. Samples already sent to the server by then are not
// taken back here.
_ContSrvResult NeblaProjectFile::extractWave(EntryElement& waveformEntry, EntryElement& waveImageEntry) {
    if (!waveformFile_ || !server_) return ContSrvResult_BadFile;
    Data buffer(OpenMode_Write, DestinationStart);
    WaveformData waveform;
    _ContSrvResult r = waveformFile_->extractWaveImage(waveImageEntry, *server_, buffer);
    if (r == ContSrvResult_Success) r = server_->convertFromNeblaKVWaveform(buffer, waveform);
    if (r == ContSrvResult_Success) r = server_->setWaveInfoToKeybank(waveform, waveImageEntry.waveInfos);
    if (r == ContSrvResult_Success)
        r = registerAndWrite(ContType_Waveform, waveformEntry, waveform.getPointer(), waveform.getSize());
    return r;
}

} // namespace ContSrv_tollan
