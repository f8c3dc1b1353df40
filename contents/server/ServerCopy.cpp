// Copy of one content to another number of its type: voices take fresh copies of the
// waveforms they play, songs and patterns take their voices along.
#include "contents/server/Server.h"
#include "contents/server/ServerConfigurationSupport.h"

#include "contents/files/Data.h"
#include "contents/server/Utility.h"
#include "contents/server/WaveformFile.h"
#include "services/events/UDebug.h"

#include <algorithm>
#include <deque>
#include <set>

namespace ContSrv_tollan {

using EvtSrv_tollan::MemoryHolder;
using upkeep::isSampleVoice;
using upkeep::isSequencerVoice;

namespace {

constexpr _ContSrvResult Result_NoWaveMemory = 30;
constexpr _ContSrvResult Result_WaveformCapacity = 32;
constexpr _ContSrvResult Result_MixingVoiceCapacity = 33;
constexpr _ContSrvResult Result_SampleVoiceCapacity = 34;
// Has to stay equal to the number that checkSequencerMemorySize returns for a full memory, because
// copySongPatternContent compares the two.
constexpr _ContSrvResult Result_SequencerMemoryFull = 28;

// Adds up the sizes with each rounded up to an even number: waves of 5 and 8 need 6 + 8 = 14. The
// cast comes before the + 1, so a size of 0xFFFFFFFF becomes 0x100000000 instead of wrapping to 0.
UINT64 waveImageSize(std::vector<ProjectFile::_WaveInfo> const& waves) {
    UINT64 total = 0;
    for (auto const& wave : waves)
        total += (UINT64(wave.size) + 1) & ~UINT64(1);
    return total;
}

// The types accepted here must match the cases in the copyContent request. One added here alone
// would get past the check and be answered with ContSrvResult_OutOfRange without any copying.
bool isCopiedType(UINT32 type) {
    switch (type) {
    case ContType_Multi:
    case ContType_Master:
    case ContType_Performance:
    case ContType_Voice:
    case ContType_Waveform:
    case ContType_Pattern:
    case ContType_Song: return true;
    default: return false;
    }
}

} // namespace

// Checks the request, then picks the copy by what the type brings along: multis, masters and
// performances are a data file and a record, voices may need waveforms, waveforms need wave
// memory, and songs and patterns need their voices too. The result is the whole reply.
void Server::copyContent(char const*, MemoryHolder* request, MemoryHolder* reply) {
    UINT32 type = 0, source = 0, destination = 0;
    upkeep::FieldReader in(request);
    _ContSrvResult r = ContSrvResult_OutOfRange;
    if (!in.word(type) || !in.word(source) || !in.word(destination)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::copyContent:: request cut short.\n");
    } else if (!isCopiedType(type)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::copyContent:: type not copied. / [%u]\n", type);
    } else if (source == destination) {
        // Every copy clears its destination first: onto itself it would destroy the
        // source. A content that is there already stands where it is asked for, so
        // nothing is done; a missing or empty source answers as for any other copy.
        _ContType t = static_cast<_ContType>(type);
        UINT32 id = getContentId(t, source);
        _ContentInfo info;
        r = id == ModelPartId_Void ? ContSrvResult_OutOfRange : getContentInformation(t, id, info, false);
    } else {
        switch (type) {
        case ContType_Multi:
        case ContType_Master:
        case ContType_Performance:
            r = copyContent(static_cast<_ContType>(type), source, destination, false);
            break;
        case ContType_Voice: r = copyVoiceContent(source, destination); break;
        case ContType_Waveform: r = copyWaveformContent(source, destination); break;
        case ContType_Pattern:
            r = copySongPatternContent(ContType_Pattern, VoiceType_Pattern, source, destination);
            break;
        case ContType_Song: r = copySongPatternContent(ContType_Song, VoiceType_Song, source, destination); break;
        default: break;
        }
    }
    upkeep::startReply(reply, r);
}

// Copies the record and the data file under a new number. The source's record and path are settled
// before the destination is cleared, so a missing source costs the destination nothing. The source
// and destination must differ, because the destination is emptied before the file is copied.
_ContSrvResult Server::copyContent(_ContType type, UINT32 source, UINT32 destination, bool moveToUndo) {
    UINT32 id = getContentId(type, source);
    if (id == ModelPartId_Void) return ContSrvResult_OutOfRange;
    _ContentInfo info;
    _ContSrvResult r = getContentInformation(type, id, info, false);
    if (r != ContSrvResult_Success) return r;
    std::string sourcePath;
    r = getDataFilePath(type, info.fileName, sourcePath);
    if (r != ContSrvResult_Success) return r;
    if (moveToUndo) {
        // An empty destination has nothing to move; a content that could not be moved
        // aside must not be overwritten.
        r = moveToUndoDirectory(type, destination);
        if (r != ContSrvResult_Success && r != ContSrvResult_OutOfRange && r != ContSrvResult_UnusedRecord)
            return r;
    } else {
        removeContent(type, destination);
    }
    // The record is reused for the copy, so the name and other fields carry over. The file name is
    // emptied because the copy needs one of its own; addContentInformation fills it in, and the
    // destination path is built from it.
    info.fileName.clear();
    info.contentNumber = destination;
    UINT32 newId = addContentInformation(type, info, r);
    if (newId == ModelPartId_Void) return r;
    std::string destinationPath;
    r = getDataFilePath(type, info.fileName, destinationPath);
    if (r == ContSrvResult_Success) r = Utility_tollan::copy(sourcePath.c_str(), destinationPath.c_str());
    if (r != ContSrvResult_Success) {
        // Without its data file the new record would name a content that isn't there, so it is
        // taken out of the model again.
        Interface::removeContent(type, newId);
        return r;
    }
    // Copies a file that lies beside the data file under the same name with another extension.
    // Both paths are changed in place, and the outcome of this copy does not affect the result of
    // the whole.
    auto companion = [&](char const* oldExtension, char const* newExtension) {
        if (exchangeExtension(sourcePath, oldExtension, newExtension) == ContSrvResult_Success &&
            exchangeExtension(destinationPath, oldExtension, newExtension) == ContSrvResult_Success)
            Utility_tollan::copy(sourcePath.c_str(), destinationPath.c_str());
    };
    if (type == ContType_Song) {
        companion(DataFileExtension_Song, DataFileExtension_SongMulti);
    } else if (type == ContType_Pattern) {
        companion(DataFileExtension_Pattern, DataFileExtension_PatternChain);
        // Starts from the chain extension, not the pattern's, because the call before has left
        // both paths with it. The two calls can't change places.
        companion(DataFileExtension_PatternChain, DataFileExtension_PatternMulti);
    }
    overwriteConfiguration(type, false);
    return ContSrvResult_Success;
}

namespace {

// Copies each waveform into the next free number and records the renumbering.
template <class CopyOne>
_ContSrvResult copyWaveforms(std::vector<_ContentInfo> const& waveforms, std::deque<UINT32> free,
                             std::map<UINT32, UINT32>& map, CopyOne copyOne) {
    // Checked before the first copy, so a shortage of free numbers is reported with nothing
    // copied.
    if (free.size() < waveforms.size()) return Result_WaveformCapacity;
    for (auto const& waveform : waveforms) {
        // With waveforms 3 and 7 and the free numbers 10, 11 and 12 the map becomes 3 to 10 and 7
        // to 11. Voices are later rewritten from this map.
        map[waveform.contentNumber] = free.front();
        _ContSrvResult r = copyOne(waveform.contentNumber, free.front());
        if (r != ContSrvResult_Success) return r;
        free.pop_front();
    }
    return ContSrvResult_Success;
}

} // namespace

// A voice outside the sequencer range is copied with an empty map, so the copy plays the same
// waveforms as the source. A sample voice of a song or pattern gets fresh waveforms, and the map
// tells copyVoiceContentExchangeWaveformNumber which numbers to replace. A mixing voice is checked
// against its capacity and copied with an empty map.
_ContSrvResult Server::copyVoiceContent(UINT32 source, UINT32 destination) {
    std::vector<_ContentInfo> voices, waveforms;
    _ContSrvResult r = selectVoiceWave(voices, waveforms, VoiceType_Preset, source);
    if (r != ContSrvResult_Success) return r;
    // The number must select exactly one voice. None means there is nothing to copy.
    if (voices.size() != 1) return ContSrvResult_OutOfRange;
    std::map<UINT32, UINT32> map;
    if (isSequencerVoice(source)) {
        UINT32 mixing = 0, sample = 0;
        r = Interface::getSequencerVoiceSum(mixing, sample, destination);
        if (r != ContSrvResult_Success) return r;
        if (source & upkeep::MixingVoiceBit) {
            // Equal already refuses, since the copy would add one more: with a capacity of 100, a
            // count of 99 passes and 100 does not. copySongPatternContent compares with > because
            // its sums already include the new voices.
            if (mixing >= getMixingVoiceCapacity(ContType_Void)) return Result_MixingVoiceCapacity;
        } else {
            if (sample >= getSampleVoiceCapacity(ContType_Void)) return Result_SampleVoiceCapacity;
            if (!waveforms.empty()) {
                std::deque<UINT32> free;
                getUnusedWaveformList(free);
                r = copyWaveforms(waveforms, free, map,
                                  [this](UINT32 from, UINT32 to) { return copyWaveformContent(from, to); });
                if (r != ContSrvResult_Success) return r;
            }
        }
    }
    return copyVoiceContentExchangeWaveformNumber(source, destination, map, false);
}

// Copies one voice and points the copy at other waveforms. The reference is kept twice, as file
// names in the record's relatedFiles and as numbers in the voice data, and both are changed here:
// selectVoiceWave finds a voice's waveforms by the file names. An empty map copies the voice with
// its references unchanged.
_ContSrvResult Server::copyVoiceContentExchangeWaveformNumber(UINT32 source, UINT32 destination,
                                                              std::map<UINT32, UINT32> const& waveformNumbers,
                                                              bool moveToUndo) {
    UINT32 id = getContentId(ContType_Voice, source);
    if (id == ModelPartId_Void) return ContSrvResult_OutOfRange;
    _ContentInfo info;
    _ContSrvResult r = getContentInformation(ContType_Voice, id, info, false);
    if (r != ContSrvResult_Success) return r;
    std::string sourcePath;
    r = getDataFilePath(ContType_Voice, info.fileName, sourcePath);
    if (r != ContSrvResult_Success) return r;
    r = moveToUndo ? moveToUndoDirectory(ContType_Voice, destination) : removeContent(ContType_Voice, destination);
    if (r != ContSrvResult_Success && r != ContSrvResult_OutOfRange) return r;

    DataFile sourceFile(sourcePath.c_str(), OpenMode_Read);
    std::unique_ptr<Data> sourceData = sourceFile.openData();
    if (!sourceData) return sourceFile.getResult();

    // A sample voice is a sequencer voice without bit 0x80: 0x3F8005 is one, 0x3F8085 is a mixing
    // voice.
    bool sampleCopy = isSampleVoice(source) && !waveformNumbers.empty();
    bool renumbered = false;
    UINT32 lastWaveform = 0;
    if (!waveformNumbers.empty()) {
        for (std::string& related : info.relatedFiles) {
            UINT32 number = getContentNumberFromFilename(ContType_Waveform, related.c_str());
            auto mapped = waveformNumbers.find(number);
            // A related file whose number is not in the map keeps its name, so the copy goes on
            // sharing that waveform with the source.
            if (mapped == waveformNumbers.end()) continue;
            r = createDataFilename(ContType_Waveform, mapped->second, related);
            if (r != ContSrvResult_Success) return r;
            // When several files are renumbered, the last one in the list gives the sample voice
            // its new name.
            lastWaveform = mapped->second;
            renumbered = true;
        }
    }
    // A sample voice is named after its waveform, so a renumbered one needs a new name. If nothing
    // was renumbered the old name stays, and clearing the flag keeps the name in the voice data
    // unchanged below as well.
    if (sampleCopy && renumbered)
        getSampleVoiceName(info.contentName, lastWaveform);
    else
        sampleCopy = false;

    info.fileName.clear();
    // The renumbered relatedFiles and the new name go into the model with this record, so both
    // have to be settled before it is added.
    info.contentNumber = destination;
    UINT32 newId = addContentInformation(ContType_Voice, info, r);
    if (newId == ModelPartId_Void) {
        sourceFile.closeData(std::move(sourceData));
        return r;
    }
    std::string destinationPath;
    r = getDataFilePath(ContType_Voice, info.fileName, destinationPath);
    if (r != ContSrvResult_Success) {
        Interface::removeContent(ContType_Voice, newId);
        return r;
    }
    DataFile destinationFile(destinationPath.c_str(), OpenMode_Write);
    std::unique_ptr<Data> destinationData = destinationFile.openData();
    if (!destinationData) {
        Interface::removeContent(ContType_Voice, newId);
        return destinationFile.getResult();
    }
    // The source's bytes go over unchanged and the edits below are made in the destination's data,
    // which leaves the source voice as it was.
    destinationData->write(sourceData->getPointer(), sourceData->getSize());
    exchangeWaveformNumber(*destinationData, waveformNumbers);
    if (sampleCopy) {
        // The voice data takes just the part after the last colon of the content name: "A:B" puts
        // "B" into it. A name without a colon leaves the data as copied.
        std::size_t colon = info.contentName.rfind(':');
        if (colon != std::string::npos)
            exchangeVoiceName(*destinationData, info.contentName.c_str() + colon + 1);
    }
    r = destinationFile.closeData(std::move(destinationData));
    overwriteConfiguration(ContType_Voice, false);
    sourceFile.closeData(std::move(sourceData));
    return r;
}

// Copies a waveform together with its wave images. Sizes, wave memory and the source file are
// checked before the destination is removed, so a refusal up to there leaves the destination as it
// was. Then come the new record, a copy of each wave, and the file with its keybanks turned to the
// new waves.
_ContSrvResult Server::copyWaveformContent(UINT32 source, UINT32 destination) {
    UINT32 id = getContentId(ContType_Waveform, source);
    if (id == ModelPartId_Void) return ContSrvResult_OutOfRange;
    std::string fileName;
    _ContSrvResult r = getFilename(ContType_Waveform, id, fileName);
    if (r != ContSrvResult_Success) return r;
    std::string sourcePath;
    r = getDataFilePath(ContType_Waveform, fileName, sourcePath);
    if (r != ContSrvResult_Success) return r;
    // Measuring works on a second string, so sourcePath still names the data file when it is
    // opened below, whatever the call does with its argument.
    std::string measured = sourcePath;
    UINT32 size = getContentSize(ContType_Waveform, measured);
    if (size == 0) return ContSrvResult_UnusedRecord;
    // Added in 64 bits, so that two large sizes can't wrap to a small sum and pass.
    if (UINT64(getContentsSize(ContType_Waveform, getWorkFolder())) + size >
        getContentsCapacity(ContType_Waveform))
        return Result_WaveformCapacity;
    _ContentInfo info;
    r = getContentInformation(ContType_Waveform, id, info, false);
    if (r != ContSrvResult_Success) return r;
    WaveformFile sourceFile(sourcePath.c_str(), OpenMode_Read);
    std::unique_ptr<WaveformData> sourceData = sourceFile.openWaveformData();
    if (!sourceData) return sourceFile.getResult();
    // Hands the source data back to its file on every return from here on. It is declared after
    // both the file and the data and is therefore destroyed before them, while its references are
    // still valid.
    struct CloseSource {
        WaveformFile& file;
        std::unique_ptr<WaveformData>& data;
        ~CloseSource() {
            if (data) file.closeData(std::move(data));
        }
    } closeSource{sourceFile, sourceData};

    std::vector<ProjectFile::_WaveInfo> waves;
    r = getWaveInfoFromKeybank(*sourceData, waves);
    if (r != ContSrvResult_Success) return r;
    if (waveImageSize(waves) > getUnusedDimmSize()) return Result_NoWaveMemory;
    r = removeContent(ContType_Waveform, destination);
    // An unused destination is the normal case for a copy into a free number, so that result
    // counts as success.
    if (r != ContSrvResult_Success && r != ContSrvResult_UnusedRecord) return r;
    info.fileName.clear();
    info.contentNumber = destination;
    UINT32 newId = addContentInformation(ContType_Waveform, info, r);
    if (newId == ModelPartId_Void) return r;

    // Wave memory taken for the copy goes back when the copy does not become a waveform.
    std::vector<UINT32> taken;
    // Undoes what the copy has taken so far: the new waves and the new record. Returns after the
    // record was added and before the file is complete have to go through it, or both would be
    // left behind.
    auto fail = [&](_ContSrvResult result) {
        for (UINT32 wave : taken)
            releaseWaveId(wave);
        Interface::removeContent(ContType_Waveform, newId);
        return result;
    };
    for (auto& wave : waves) {
        UINT32 newWave = WaveId_Void, newAddress = WaveAddress_Void;
        r = copyWaveImage(wave.waveId, wave.size, newWave, newAddress);
        if (r != ContSrvResult_Success) return fail(r);
        // Noted as soon as it is taken, so that a failure at a later wave also gives this one
        // back. WaveId_Void means there is nothing to give back.
        if (newWave != WaveId_Void) taken.push_back(newWave);
        // The entry now describes the copy. setWaveInfoToKeybank writes these ids and addresses
        // into the keybanks, so waves has to keep the order in which getWaveInfoFromKeybank filled
        // it.
        wave.waveId = newWave;
        wave.waveAddress = newAddress;
    }
    std::string destinationPath;
    r = getDataFilePath(ContType_Waveform, info.fileName, destinationPath);
    if (r != ContSrvResult_Success) return fail(r);
    WaveformFile destinationFile(destinationPath.c_str(), OpenMode_Write);
    std::unique_ptr<WaveformData> destinationData = destinationFile.openWaveformData();
    if (!destinationData) return fail(destinationFile.getResult());
    destinationData->rewind();
    destinationData->write(sourceData->getPointer(), sourceData->getSize());
    // Keybanks left pointing at the source's waves would free them with the copy.
    r = setWaveInfoToKeybank(*destinationData, waves);
    if (r != ContSrvResult_Success) {
        // The data goes back to its file and the file is closed before it is removed. It holds the
        // source's bytes with keybanks that were not fully changed, so it must not stay.
        destinationFile.closeData(std::move(destinationData));
        File::remove(destinationPath.c_str());
        return fail(r);
    }
    r = destinationFile.closeData(std::move(destinationData));
    overwriteConfiguration(ContType_Waveform, false);
    return r;
}

// Copies a song or pattern with its block of voices and the waveforms they play. The order is
// checks, waveforms, clearing of the destination's voices, voices, and last the content itself.
// Voices need the map that the waveform copies produce. voiceKind has to be the voice type that
// belongs to type.
_ContSrvResult Server::copySongPatternContent(_ContType type, UINT32 voiceKind, UINT32 source,
                                              UINT32 destination) {
    UINT32 id = getContentId(type, source);
    if (id == ModelPartId_Void) return ContSrvResult_OutOfRange;
    UINT32 destinationFirst = 0, destinationLast = 0, sourceFirst = 0, sourceLast = 0;
    // Numbers whose voice block would leave the sequencer voices copy nothing.
    if (!getContentVoiceRange(type, source, sourceFirst, sourceLast) ||
        !getContentVoiceRange(type, destination, destinationFirst, destinationLast))
        return ContSrvResult_OutOfRange;
    std::string fileName;
    _ContSrvResult r = getFilename(type, id, fileName);
    if (r != ContSrvResult_Success) return r;
    std::string path;
    r = getDataFilePath(type, fileName, path);
    if (r != ContSrvResult_Success) return r;
    UINT32 size = getContentSize(type, path);
    if (size == 0) return ContSrvResult_UnusedRecord;
    if (checkSequencerMemorySize(type, size) == Result_SequencerMemoryFull) return Result_SequencerMemoryFull;
    std::vector<_ContentInfo> voices, waveforms;
    r = selectVoiceWave(voices, waveforms, voiceKind, source);
    if (r != ContSrvResult_Success) return r;
    if (!model) return ContSrvResult_NoModel;

    // Works out how many voices there would be after the copy: those to be copied plus the
    // sequencer voices already there, without those in the destination's block. With 3 sample
    // voices to copy, 12 in the model and 2 of these in the destination block, sample is 3 + 10 =
    // 13.
    if (!voices.empty()) {
        UINT32 mixing = 0, sample = 0;
        for (auto const& voice : voices)
            ++((voice.contentNumber & upkeep::MixingVoiceBit) ? mixing : sample);
        for (ModelSrv_tollan::ModelPart* child : model->userVoices.getChildren()) {
            UINT32 n = ContentNumber_Void;
            static_cast<Content*>(child)->contentNumber.get(n, false);
            // Voices in the destination's block are about to be replaced, so they don't count;
            // voices outside the sequencer range don't use these capacities.
            if (!isSequencerVoice(n) || (n >= destinationFirst && n <= destinationLast)) continue;
            ++((n & upkeep::MixingVoiceBit) ? mixing : sample);
        }
        if (mixing > getMixingVoiceCapacity(ContType_Void)) return Result_MixingVoiceCapacity;
        if (sample > getSampleVoiceCapacity(ContType_Void)) return Result_SampleVoiceCapacity;
    }
    std::map<UINT32, UINT32> map;
    // Waveforms go into free numbers, so they can be copied while the destination still has its
    // voices. A failure here returns before any of those are removed.
    if (!waveforms.empty()) {
        std::deque<UINT32> free;
        getUnusedWaveformList(free);
        r = copyWaveforms(waveforms, free, map,
                          [this](UINT32 from, UINT32 to) { return copyWaveformContent(from, to); });
        if (r != ContSrvResult_Success) return r;
    }
    // The whole block is cleared, not just the numbers about to be written: otherwise old voices
    // would remain at numbers for which the source has none.
    r = removeVoiceContent(destinationFirst, destinationLast, true);
    if (r != ContSrvResult_Success) return r;
    for (auto const& voice : voices) {
        // Keeps the voice's place in its block and moves the block by 256 per content. From song 5
        // to song 2, voice 0x3F8501 becomes 0x3F8201; the difference of minus 3 wraps in UINT32,
        // and the addition wraps it back.
        UINT32 target = voice.contentNumber + (destination - source) * 256;
        r = copyVoiceContentExchangeWaveformNumber(voice.contentNumber, target, map, true);
        if (r != ContSrvResult_Success) return r;
    }
    // Comes last, so the song or pattern is entered and its file copied after its voices are in
    // place.
    return copyContent(type, source, destination, true);
}

// Returns the voices in the number's range and the waveforms they play, both as copies, so the
// trimming here does not change the model. The full lists are fetched first and cut down
// afterwards, because a waveform is found by comparing its file name with the voices'
// relatedFiles.
_ContSrvResult Server::selectVoiceWave(std::vector<_ContentInfo>& voices, std::vector<_ContentInfo>& waveforms,
                                       UINT32 voiceKind, UINT32 number) {
    voices.clear();
    waveforms.clear();
    _ContSrvResult r = getContentInfoList(ContType_Voice, voices);
    if (r != ContSrvResult_Success) return r;
    r = getContentInfoList(ContType_Waveform, waveforms);
    if (r != ContSrvResult_Success) return r;
    UINT32 first = 0, last = 0;
    getVoiceContentNumberLimit(static_cast<_VoiceType>(voiceKind), number, first, last);
    voices.erase(std::remove_if(voices.begin(), voices.end(),
                                [&](_ContentInfo const& v) { return v.contentNumber < first || v.contentNumber > last; }),
                 voices.end());
    // A set, so a waveform played by several voices is noted once, and copyWaveforms makes one
    // copy that they share.
    std::set<UINT32> played;
    for (auto& voice : voices) {
        std::vector<std::string> kept;
        for (auto const& related : voice.relatedFiles) {
            auto match = std::find_if(waveforms.begin(), waveforms.end(),
                                      [&](_ContentInfo const& w) { return w.fileName == related; });
            // A related file that no waveform in the list carries is dropped from the voice's
            // list, since there is nothing to copy for it.
            if (match == waveforms.end()) continue;
            played.insert(match->contentNumber);
            kept.push_back(related);
        }
        voice.relatedFiles = std::move(kept);
    }
    waveforms.erase(std::remove_if(waveforms.begin(), waveforms.end(),
                                   [&](_ContentInfo const& w) { return !played.count(w.contentNumber); }),
                    waveforms.end());
    return ContSrvResult_Success;
}

// Sends an empty event of the same kind back to the port the request came from, and to no other. A
// null source is looked up as an empty name.
void Server::checkCopyVoiceInMultiStore(char const* source, MemoryHolder*, MemoryHolder*) {
    SINT32 index = getClientPortIndex(source ? source : "");
    // An echo for a port that is not a client would go to every client instead.
    if (index == EvtSrv_tollan::EvtPortIndex_Max) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::checkCopyVoiceInMultiStore:: sender is not a client. / [%s]\n",
                          source ? source : "");
        return;
    }
    MemoryHolder empty(4);
    sendEvent(static_cast<UINT32>(index), EvtTyp_CheckCopyVoiceInMultiStore, empty);
}

} // namespace ContSrv_tollan
