// Loading contents from project files: the request half decides what to take and
// checks that it fits; the worker half extracts it and tells the clients.
#include "contents/files/Configuration.h"
#include "contents/server/Server.h"
#include "contents/server/ServerConfigurationSupport.h"
#include "contents/server/ServerProject.h"
#include "contents/server/ServerProjectCodec.h"
#include "services/events/Convertor.h"
#include "services/events/EventPortManager.h"
#include "services/events/UDebug.h"

#include <array>
#include <set>

namespace ContSrv_tollan {

using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;
using projectcodec::Reader;
using projectcodec::reply;

namespace {

// Where the job's container came from. load() puts the value into the payload of the system and
// song/pattern events, and the factory value also makes it run initializeVNetDriver() after system
// data is extracted.
constexpr UINT32 LoadSystemType_Factory = 0;
constexpr UINT32 LoadSystemType_Project = 1;
constexpr char FactoryProjectName[] = "Factory.Q0A";

// One accepted load type. voiceKind is cast to _VoiceType to find the block of voice numbers that
// the load replaces. The two flags are copied into the job and steer load().
struct LoadTypeRow {
    UINT32 loadType;
    UINT32 voiceKind;
    bool checkSequencerMemory;
    bool performanceOnly;
};

// The load types a request may name.
constexpr std::array<LoadTypeRow, 14> loadTypes{{
    {1, 0, false, false},
    {3, 0, false, true},
    {4, 1, false, false},
    {5, 0, false, false},
    {6, 0, false, false},
    {7, 3, true, false},
    {8, 2, true, false},
    {9, 0, false, false},
    {10, 0, false, false},
    {11, 1, false, false},
    {14, 0, false, false},
    {15, 4, false, false},
    {16, 2, false, false},
    {17, 3, false, false},
}};

// Returns a pointer into the constant table, so it stays valid for the whole run. Numbers without
// a row, such as 2, 12 or 13, give null, which executeLoadContent() answers with OutOfRange.
LoadTypeRow const* findLoadType(UINT32 loadType) {
    for (auto const& row : loadTypes)
        if (row.loadType == loadType) return &row;
    return nullptr;
}

// The range test works only while the bank constants are contiguous, with BankDrum the lowest and
// Bank1 the highest.
bool isBank(UINT32 number) {
    return number >= ContentNumber_BankDrum && number <= ContentNumber_Bank1;
}

using upkeep::MixingVoiceBit;
using upkeep::SequencerVoiceFirst;
using upkeep::SequencerVoiceLast;
using LockIf = upkeep::ManagerLockGuard;

} // namespace

// ---- requests ------------------------------------------------------------------------

void Server::loadContent(char const* source, MemoryHolder* request, MemoryHolder* replyHolder) {
    UINT32 port = static_cast<UINT32>(getClientPortIndex(source));
    Reader in(request);
    UINT32 projectId = 0, loadType = 0, from = 0, to = 0;
    // Preset to the failure code, so a short request and a project that is not open both answer
    // OutOfRange without setting it again.
    _ContSrvResult result = ContSrvResult_OutOfRange;
    // The words have a fixed order: project, load type, source, destination. Reading stops at the
    // first one that is lacking, and nothing is looked up until all four have arrived.
    if (!in.word(projectId) || !in.word(loadType) || !in.word(from) || !in.word(to)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::loadContent:: request cut short.\n");
    } else {
        auto it = openProjects_.find(projectId);
        if (it == openProjects_.end()) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Server::loadContent:: project not open. / id [%u]\n", projectId);
        } else if (isRunningJob(projectId)) {
            // One job per project at a time: the id is the job's id.
            result = ProjectResult_Busy;
        } else {
            // Whatever destination the client sent, loading everything goes to everything.
            // removeContentByLoad() clears a whole type only when the destination is
            // ContentNumber_All, and entries keep their project numbers in that case.
            if (from == ContentNumber_All) to = ContentNumber_All;
            // The project stays owned by openProjects_ and the job only borrows the pointer. The
            // null owner selects the borrowing constructor.
            result = executeLoadContent(port, it->second.get(), nullptr, projectId, loadType,
                                        LoadSystemType_Project, from, to);
        }
    }
    reply(replyHolder, {result});
}

// Unlike loadContent(), this opens its own container and hands its ownership to the job. The job
// id is made before the request is read, because failure answers carry it too.
void Server::loadFactoryData(char const* source, MemoryHolder* request, MemoryHolder* replyHolder) {
    UINT32 port = static_cast<UINT32>(getClientPortIndex(source));
    UINT32 jobId = createJobId();
    Reader in(request);
    UINT32 loadType = 0;
    _ContSrvResult result = ContSrvResult_OutOfRange;
    if (!in.word(loadType)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::loadFactoryData:: request without a load type.\n");
    } else {
        std::string folder;
        result = getPresetDirectory(folder);
        if (result == ContSrvResult_Success) {
            // Exactly one slash ends up between folder and file: both "/preset" and "/preset/"
            // become "/preset/Factory.Q0A". An empty folder is left alone and gives a bare file
            // name.
            if (!folder.empty() && folder.back() != '/') folder += '/';
            std::string path = folder + FactoryProjectName;
            result = ContSrvResult_BadFile;
            auto container = createProjectFile(path.c_str(), OpenMode_Read, jobId, result);
            if (container) {
                // The raw pointer is taken in a statement of its own. Arguments of one call are
                // evaluated in no fixed order, so container.get() beside std::move(container)
                // could already yield null.
                ProjectFile* borrowed = container.get();
                result = executeLoadContent(port, borrowed, std::move(container), jobId, loadType,
                                            LoadSystemType_Factory, ContentNumber_All, ContentNumber_All);
            } else if (result == ContSrvResult_Success) {
                // With no container there is nothing to load, so a success code here must not
                // reach the client as an accepted job.
                result = ContSrvResult_BadFile;
            }
        }
    }
    // With a reply holder the caller gets the result and the job id at once. Without one only a
    // failure has to be sent, as an ErrorEnd progress message; an accepted job reports through the
    // progress messages of load().
    if (replyHolder) {
        reply(replyHolder, {result, jobId});
    } else if (result != ContSrvResult_Success) {
        sendLoadProgress(port, jobId, ProgressValue_ErrorEnd, result, ContentNumber_All, false);
    }
}

// ---- the request half ------------------------------------------------------------------

_ContSrvResult Server::executeLoadContent(UINT32 clientPortIndex, ProjectFile* container,
                                          std::unique_ptr<ProjectFile> owned, UINT32 jobId, UINT32 loadType,
                                          UINT32 loadSystemType, UINT32 source, UINT32 destination) {
    // Builds the job, fills its load map, checks capacity, reserves wave memory, removes what will
    // be replaced and queues the job. Success means only that the job was accepted; the extraction
    // result comes later in the final progress message. An owned container moves into the job and
    // is freed with it on every early return.
    std::unique_ptr<LoadProjectParameter> job =
        owned ? std::make_unique<LoadProjectParameter>(clientPortIndex, std::move(owned), jobId)
              : std::make_unique<LoadProjectParameter>(clientPortIndex, container, jobId);
    job->loadSystemType = loadSystemType;
    if (!job->data) return ContSrvResult_BadFile;
    // The table and the switch below hold the same load types, so an unknown number is refused
    // here, before anything has been mapped.
    LoadTypeRow const* row = findLoadType(loadType);
    if (!row) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::executeLoadContent:: not a load type. / [%u]\n", loadType);
        return ContSrvResult_OutOfRange;
    }
    job->checkSequencerMemory = row->checkSequencerMemory;
    job->performanceOnly = row->performanceOnly;
    bool allWaveforms = false;
    _ContSrvResult r = ContSrvResult_Success;
    UINT32 lo = 0, hi = 0;

    // Maps whole types one after the other and leaves the first failure in r. The local copy is
    // needed because setLoadContentMap() takes its destination by reference and may write to it.
    auto mapAll = [&](std::initializer_list<_ContType> types) {
        for (_ContType type : types) {
            UINT32 all = ContentNumber_All;
            r = setLoadContentMap(*job, type, all, ContentNumber_All);
            if (r != ContSrvResult_Success) return;
        }
    };
    switch (loadType) {
    case 1:
        r = setLoadContentMap(*job, ContType_Multi, destination, source);
        break;
    case 3:
        if (isBank(source)) {
            // Bank to bank: the entries first..last of the project go to the numbers starting at
            // target. Both banks must have the same size, otherwise entries would land outside the
            // destination bank. An empty bank leaves last as Void and is refused, which also keeps
            // size - 1 from wrapping.
            UINT32 size = getUserBankSize(ContType_Performance, source);
            UINT32 first = getUserProgramNumber(ContType_Performance, source, 0);
            UINT32 last = size ? getUserProgramNumber(ContType_Performance, source, size - 1) : ContentNumber_Void;
            UINT32 target = getUserProgramNumber(ContType_Performance, destination, 0);
            if (first == ContentNumber_Void || last == ContentNumber_Void || target == ContentNumber_Void ||
                getUserBankSize(ContType_Performance, destination) != size) {
                UDEBUG_LOCATION();
                UDebug::dumpError("Server::executeLoadContent:: not a pair of performance banks. / [%08x] -> "
                                  "[%08x]\n",
                                  source, destination);
                r = ContSrvResult_OutOfRange;
            } else {
                r = setLoadContentMapMulti(*job, ContType_Performance, target, first, last);
            }
        } else {
            r = setLoadContentMap(*job, ContType_Performance, destination, source);
        }
        break;
    case 4:
        if (isBank(source)) {
            UINT32 dlo = 0, dhi = 0;
            getVoiceContentNumberLimit(VoiceType_Preset, source, lo, hi);
            getVoiceContentNumberLimit(VoiceType_Preset, destination, dlo, dhi);
            // Only the start of the destination block is used; dhi is there because the limit call
            // fills both ends.
            r = setLoadContentMapMulti(*job, ContType_Voice, dlo, lo, hi);
        } else {
            r = setLoadContentMap(*job, ContType_Voice, destination, source);
        }
        break;
    case 5:
        allWaveforms = source == ContentNumber_All;
        r = setLoadContentMap(*job, ContType_Waveform, destination, source);
        // Whatever made the mapping fail, the client sees NoWaveformSlot for this load type.
        if (r != ContSrvResult_Success) r = ProjectResult_NoWaveformSlot;
        break;
    case 6:
        r = setLoadContentMap(*job, ContType_Arpeggio, destination, source);
        break;
    case 7:
    case 17:
        // The voices belonging to the pattern are mapped first, with lo as both base and first
        // source, so they keep their numbers for now. setLoadContentMap() may then replace an
        // Unused destination with a real number, and setVoiceContentNumber() uses that number to
        // move the voices.
        getVoiceContentNumberLimit(VoiceType_Pattern, source, lo, hi);
        r = setLoadContentMapMulti(*job, ContType_Voice, lo, lo, hi);
        if (r == ContSrvResult_Success) r = setLoadContentMap(*job, ContType_Pattern, destination, source);
        break;
    case 8:
    case 16:
        getVoiceContentNumberLimit(VoiceType_Song, source, lo, hi);
        r = setLoadContentMapMulti(*job, ContType_Voice, lo, lo, hi);
        if (r == ContSrvResult_Success) r = setLoadContentMap(*job, ContType_Song, destination, source);
        break;
    case 9:
        allWaveforms = true;
        mapAll({ContType_System, ContType_Multi, ContType_Favorite, ContType_Master, ContType_Performance,
                ContType_Voice, ContType_Waveform, ContType_Arpeggio, ContType_Pattern, ContType_Song});
        break;
    case 10:
        allWaveforms = true;
        mapAll({ContType_Favorite, ContType_Master, ContType_Performance, ContType_Voice, ContType_Waveform,
                ContType_Arpeggio, ContType_Pattern, ContType_Song});
        break;
    case 11:
        r = setLoadContentMap(*job, ContType_Voice, destination, source);
        break;
    case 14: {
        // The slot has to be found here, because setLoadContentMap() refuses an Unused destination
        // for voices with OutOfRange.
        if (destination == ContentNumber_Unused) {
            UINT32 free = ContentNumber_Void;
            if (getUnusedSampleVoiceNumber(free) != ContSrvResult_Success) return ContSrvResult_NoSampleVoice;
            destination = free;
        }
        r = setLoadContentMap(*job, ContType_Voice, destination, source);
        break;
    }
    case 15:
        // All sequencer voices come along with both songs and patterns. The voices keep their
        // numbers, since base and first source are the same.
        getVoiceContentNumberLimit(VoiceType_Sequencer, ContentNumber_All, lo, hi);
        r = setLoadContentMapMulti(*job, ContType_Voice, lo, lo, hi);
        if (r == ContSrvResult_Success) mapAll({ContType_Song, ContType_Pattern});
        break;
    default:
        return ContSrvResult_OutOfRange;
    }
    if (r != ContSrvResult_Success) return r;

    // Capacity is checked before wave memory is reserved and before existing content is removed,
    // so a load that does not fit leaves the current contents as they were.
    r = checkVoiceContentSum(*job, row->voiceKind, destination);
    if (r != ContSrvResult_Success) return r;
    r = setWaveImageId(*job, allWaveforms);
    if (r != ContSrvResult_Success) return r;
    // Once setWaveImageId() has succeeded, a failure in a later step must give the reserved wave
    // memory back, because no worker will get the job to do it.
    auto releaseOnFailure = [&] {
        auto images = job->loadMap.find(ContType_WaveImage);
        if (images != job->loadMap.end()) releaseWaveIds(images->second);
    };
    r = setVoiceContentNumber(*job, row->voiceKind, source, destination);
    // Existing content goes only after all checks and renumbering have succeeded. The voices were
    // already removed at the end of setVoiceContentNumber().
    if (r == ContSrvResult_Success) r = removeContentByLoad(loadType, destination);
    if (r != ContSrvResult_Success) {
        releaseOnFailure();
        return r;
    }
    // The id is registered before the job is handed over. The other way round the worker could be
    // running the job while isRunningJob() still says no, and a second request for the project
    // would get through.
    addRunningJob(jobId);
    wakeupSaveLoadThread(std::move(job));
    return ContSrvResult_Success;
}

// Collects the entries of one type into the job. For a single source the entry is renumbered to
// destination; for ContentNumber_All the entries keep their project numbers. destination is also
// an output: an Unused value is replaced by the slot found, and the caller's later steps depend on
// it. Companion types are mapped by calling itself again.
_ContSrvResult Server::setLoadContentMap(LoadProjectParameter& job, _ContType type, UINT32& destination,
                                         UINT32 source) {
    ProjectFile::EntryList list;
    _ContSrvResult r = job.data->getEntryList(list, type, source);
    if (r != ContSrvResult_Success) return r;
    if (source != ContentNumber_All) {
        // A single item that the project lacks is an error, while an empty list for
        // ContentNumber_All is accepted and simply adds no step.
        if (list.empty()) return ContSrvResult_OutOfRange;
        if (destination == ContentNumber_Unused) {
            if (!model) return ContSrvResult_NoModel;
            UserContentsTable* table = nullptr;
            switch (type) {
            case ContType_Multi:
            case ContType_Master:
            case ContType_Performance:
            case ContType_Waveform:
            case ContType_Arpeggio:
            case ContType_Pattern:
            case ContType_Song:
                table = model->userTable(type);
                break;
            default:
                return ContSrvResult_OutOfRange;
            }
            UINT32 free = getUnusedContentNumber(*table, type == ContType_Waveform ? 1 : 0);
            // All bits set means that the table has no free number left.
            if (free == 0xFFFFFFFFu) return ProjectResult_NoDestination;
            destination = free;
        }
        list.front().contentNumber = destination;
        // load() sends this number with the final progress message, which is how a client that
        // asked for an Unused slot learns which one was taken.
        job.reportedContentNumber = destination;
    }
    // An empty list loads nothing and does not count as a step.
    if (list.empty())
        job.loadMap.erase(type);
    else
        job.loadMap[type] = list;

    switch (type) {
    case ContType_Voice:
        // A single voice brings the waveforms it names. When all voices are taken this is skipped;
        // load types 9 and 10 map every waveform themselves.
        if (source != ContentNumber_All) return setLoadContentMapRelated(job, list);
        return ContSrvResult_Success;
    case ContType_Waveform:
        // The images go under the same number as the waveform. An Unused destination has been
        // resolved by now, which matters because WaveImage is not among the types that can look
        // for a free slot.
        return setLoadContentMap(job, ContType_WaveImage, destination, source);
    case ContType_Pattern: {
        // Chain and multi data are optional for a pattern, so their results are dropped and a
        // pattern without them still loads. Each call gets a copy, which protects the caller's
        // destination from being changed.
        UINT32 d = destination;
        setLoadContentMap(job, ContType_PatternChain, d, source);
        d = destination;
        setLoadContentMap(job, ContType_PatternMulti, d, source);
        return ContSrvResult_Success;
    }
    case ContType_Song: {
        UINT32 d = destination;
        r = ContSrvResult_Success;
        // The song chain is taken only when all songs are loaded, and its failure counts. A
        // failure of the song multi data is ignored, as for patterns.
        if (source == ContentNumber_All) r = setLoadContentMap(job, ContType_SongChain, d, source);
        d = destination;
        setLoadContentMap(job, ContType_SongMulti, d, source);
        return r;
    }
    default:
        return ContSrvResult_Success;
    }
}

// Maps a range of numbers of one type and moves it to a new base. An empty range is not an error.
// Unlike setLoadContentMap() it leaves reportedContentNumber alone.
_ContSrvResult Server::setLoadContentMapMulti(LoadProjectParameter& job, _ContType type, UINT32 destinationBase,
                                              UINT32 firstSource, UINT32 lastSource) {
    ProjectFile::EntryList list;
    _ContSrvResult r = job.data->getEntryList(list, type, firstSource, lastSource);
    if (r != ContSrvResult_Success) return r;
    // The low seven bits are the place within a bank of 128: entry 0x105 with base 0x200 becomes
    // 0x205. With base and first source equal the numbers must stay untouched, because in a longer
    // range 0x185 from base 0x100 would otherwise fold onto 0x105.
    if (destinationBase != firstSource)
        for (auto& entry : list)
            entry.contentNumber = (entry.contentNumber & 0x7F) + destinationBase;
    if (list.empty())
        job.loadMap.erase(type);
    else
        job.loadMap[type] = list;
    if (type == ContType_Voice) return setLoadContentMapRelated(job, list);
    return ContSrvResult_Success;
}

// Adds the waveforms and wave images that the given voices name, replacing any waveform list
// already in the job. If the project lacks one of them the whole load is refused, since the voice
// would point to nothing.
_ContSrvResult Server::setLoadContentMapRelated(LoadProjectParameter& job, ProjectFile::EntryList const& voices) {
    // Voices may share waveforms; the set makes sure that each number is fetched once.
    std::set<UINT32> numbers;
    for (auto const& voice : voices)
        for (auto const& name : voice.relatedFiles) {
            UINT32 n = job.data->getContentNumber(ContType_Waveform, name.c_str());
            if (n == ContentNumber_Void) {
                UDEBUG_LOCATION();
                UDebug::dumpError("Server::setLoadContentMapRelated:: the project lacks a waveform. / [%s]\n",
                                  name.c_str());
                return ContSrvResult_BadFormat;
            }
            numbers.insert(n);
        }
    if (numbers.empty()) return ContSrvResult_Success;
    ProjectFile::EntryList waveforms, images;
    _ContSrvResult r = job.data->getEntryList(waveforms, ContType_Waveform, numbers);
    if (r != ContSrvResult_Success) return r;
    job.loadMap[ContType_Waveform] = waveforms;
    r = job.data->getEntryList(images, ContType_WaveImage, numbers);
    if (r != ContSrvResult_Success) return r;
    // Waveforms without images stay in the map alone; load() then drops them, as it extracts wave
    // data only when both lists are present.
    if (!images.empty()) job.loadMap[ContType_WaveImage] = images;
    return r;
}

// Adds the incoming sequencer voices to the existing ones that will survive the load and compares
// both sums with their capacities. With 10 incoming voices of one kind, 100 existing and 16 of
// those in the replaced block, the sum is 94. Reaching the capacity exactly is allowed.
_ContSrvResult Server::checkVoiceContentSum(LoadProjectParameter& job, UINT32 voiceKind, UINT32 destination) {
    auto voices = job.loadMap.find(ContType_Voice);
    if (voices == job.loadMap.end()) return ContSrvResult_Success;
    if (!model) return ContSrvResult_NoModel;
    UINT32 mixing = 0, sample = 0;
    for (auto const& entry : voices->second) {
        if (entry.contentNumber < SequencerVoiceFirst || entry.contentNumber > SequencerVoiceLast) continue;
        // The conditional yields the counter itself, so one increment serves both kinds: the
        // mixing bit selects mixing, otherwise sample.
        ++(entry.contentNumber & MixingVoiceBit ? mixing : sample);
    }
    // A load without sequencer voices cannot raise either sum, so existing voices are not counted
    // and the check passes.
    if (mixing + sample > 0) {
        UINT32 lo = 1, hi = 0; // no block: every existing voice counts
        getVoiceContentNumberLimit(static_cast<_VoiceType>(voiceKind), destination, lo, hi);
        for (ModelSrv_tollan::ModelPart* child : model->userVoices.getChildren()) {
            UINT32 n = ContentNumber_Void;
            static_cast<Content*>(child)->contentNumber.get(n, false);
            if (n < SequencerVoiceFirst || n > SequencerVoiceLast) continue;
            // Voices in the destination block are removed by setVoiceContentNumber() before the
            // new ones arrive, so they take up no capacity.
            if (lo <= hi && n >= lo && n <= hi) continue;
            ++(n & MixingVoiceBit ? mixing : sample);
        }
    }
    if (mixing > getMixingVoiceCapacity(ContType_Void)) return ProjectResult_MixingVoiceOverflow;
    if (sample > getSampleVoiceCapacity(ContType_Void)) return ContSrvResult_NoSampleVoice;
    return ContSrvResult_Success;
}

_ContSrvResult Server::setVoiceContentNumber(LoadProjectParameter& job, UINT32 voiceKind, UINT32 source,
                                             UINT32 destination) {
    auto voices = job.loadMap.find(ContType_Voice);
    if (voices == job.loadMap.end()) return ContSrvResult_Success;
    // Each song or pattern has a block of 256 voice numbers. Moving from 3 to 5 adds 512; moving
    // from 5 to 3 adds 0xFFFFFE00, which in 32-bit arithmetic subtracts 512.
    if ((voiceKind == VoiceType_Song || voiceKind == VoiceType_Pattern) && destination != source)
        for (auto& entry : voices->second)
            entry.contentNumber += (destination - source) * 256u;
    if (!job.waveformNumberMap.empty()) {
        for (auto& entry : voices->second)
            for (auto& name : entry.relatedFiles) {
                // Waveforms that got another number need their new file name in the voices that
                // use them. The number is looked up under the old name, so this must come before
                // the name is replaced; waveforms missing from the number map keep theirs.
                UINT32 n = job.data->getContentNumber(ContType_Waveform, name.c_str());
                auto moved = job.waveformNumberMap.find(n);
                if (moved == job.waveformNumberMap.end()) continue;
                _ContSrvResult r = createDataFilename(ContType_Waveform, moved->second, name);
                if (r != ContSrvResult_Success) return r;
            }
    }
    // The voices the load replaces go with their data files.
    UINT32 lo = 1, hi = 0;
    // The range starts out empty, with lo above hi, for the case that the kind has no block.
    // Removal comes last, so that a failed renaming leaves the existing voices in place.
    getVoiceContentNumberLimit(static_cast<_VoiceType>(voiceKind), destination, lo, hi);
    return removeVoiceContent(lo, hi, false);
}

// Clears the content that the load is about to replace, by the kind of destination: a bank,
// everything, or a single item. It has to run before the job is queued, or it could delete what
// the worker has just extracted.
_ContSrvResult Server::removeContentByLoad(UINT32 loadType, UINT32 destination) {
    if (!model) return ContSrvResult_NoModel;
    auto removeVoices = [&](_VoiceType kind, UINT32 number) {
        UINT32 lo = 1, hi = 0;
        getVoiceContentNumberLimit(kind, number, lo, hi);
        return removeVoiceContent(lo, hi, false);
    };
    auto removeAll = [&](std::initializer_list<_ContType> types) {
        for (_ContType type : types) {
            _ContSrvResult r = removeContentAll(type, false);
            if (r != ContSrvResult_Success) return r;
        }
        return ContSrvResult_Success;
    };
    if (isBank(destination)) {
        if (loadType == 4) return removeVoices(VoiceType_Preset, destination);
        if (loadType == 3) {
            UINT32 size = getUserBankSize(ContType_Performance, destination);
            // An empty bank would make size - 1 wrap to 0xFFFFFFFF.
            if (size)
                removePerformanceContent(getUserProgramNumber(ContType_Performance, destination, 0),
                                         getUserProgramNumber(ContType_Performance, destination, size - 1));
        }
        return ContSrvResult_Success;
    }
    if (destination == ContentNumber_All) {
        switch (loadType) {
        case 1: return removeAll({ContType_Multi});
        case 3: return removeAll({ContType_Performance});
        case 6: return removeAll({ContType_Arpeggio});
        case 7: return removeAll({ContType_Pattern});
        case 8: return removeAll({ContType_Song});
        case 5: return removeSampleVoiceContent();
        // Type 9 clears what type 10 clears plus the multis, hence the fall through. System and
        // favorite data are mapped by type 9 as well but are not removed here.
        case 9: {
            _ContSrvResult r = removeAll({ContType_Multi});
            if (r != ContSrvResult_Success) return r;
            [[fallthrough]];
        }
        case 10:
            return removeAll({ContType_Master, ContType_Performance, ContType_Voice, ContType_Waveform,
                              ContType_Arpeggio, ContType_Pattern, ContType_Song});
        case 15:
        case 16:
        case 17: return removeAll({ContType_Song, ContType_Pattern});
        default: return ContSrvResult_Success;
        }
    }
    if (loadType == 7 || loadType == 8) {
        bool pattern = loadType == 7;
        // Only the result of removing the pattern or song itself is returned; the result for its
        // voices is not looked at.
        removeVoices(pattern ? VoiceType_Pattern : VoiceType_Song, destination);
        return removeContent(pattern ? ContType_Pattern : ContType_Song, destination);
    }
    return ContSrvResult_Success;
}

// ---- the worker half ---------------------------------------------------------------------

void Server::load(LoadProjectParameter& job) {
    // Extracts in a fixed order: wave data, voices, performances, then the remaining types in map
    // order. Each stage runs only while there is no failure or cancel, and control still reaches
    // the final progress message, so the client always gets an end.
    ProjectFile* container = job.data;
    if (!container) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::load:: job without a container. / job [%u]\n", job.jobId);
        // The request half reserved wave memory for this job, so it must be returned even when
        // nothing can be extracted.
        for (auto& [type, entries] : job.loadMap)
            if (type == ContType_WaveImage) releaseWaveIds(entries);
        sendLoadProgress(job.clientPortIndex, job.jobId, ProgressValue_ErrorEnd, ContSrvResult_OutOfRange,
                         ContentNumber_Void, true);
        return;
    }
    container->setPerformanceOnly(job.performanceOnly);
    // For a performance-only load the flag starts out false, so if it is true at the end it was
    // raised during extraction. The final result depends on this.
    container->setUserVoiceInPerformance(!job.performanceOnly);
    auto& map = job.loadMap;
    // Progress runs on a scale of 1000. Four entries including waveforms and images give a step of
    // 166 and the values 166, 498, 664 and 830. The added 2 keeps the last value below 1000 and
    // the divisor above zero for an empty map.
    UINT32 const step = 1000 / (static_cast<UINT32>(map.size()) + 2);
    UINT32 progress = step;
    auto send = [&](UINT32 value) {
        sendLoadProgress(job.clientPortIndex, job.jobId, value, ContSrvResult_Success, ContentNumber_Void, true);
    };
    send(progress);
    _ContSrvResult result = ContSrvResult_Success;
    bool sequencerLoaded = false;
    bool cancelled = getCancelFlag(job.jobId);

    auto images = map.find(ContType_WaveImage);
    auto waveforms = map.find(ContType_Waveform);
    if (!cancelled && container) {
        if (images != map.end() && waveforms != map.end()) {
            result = container->loadWaveData(waveforms->second, images->second);
            if (result == ContSrvResult_Success) {
                overwriteConfiguration(ContType_Waveform, true);
                sendPostLoadWaveformEvent();
                cancelled = getCancelFlag(job.jobId);
                // One step was sent at the start and the waveform and image entries count one
                // each, which makes three.
                if (!cancelled) send(progress = 3 * step);
            }
            images->second.clear(); // extracted: its memory belongs to the waveforms now
        }
    }
    // Wave memory reserved for images that were never extracted goes back.
    if (images != map.end()) releaseWaveIds(images->second);
    // Both wave entries leave the map whether or not they were extracted, so the general loop
    // below does not meet them.
    if (images != map.end()) map.erase(images);
    waveforms = map.find(ContType_Waveform);
    if (waveforms != map.end()) map.erase(waveforms);

    // Takes one type out of turn. Voices receive the waveform number map, so references follow
    // waveforms that were moved. The entry is erased even on failure, which keeps the loop from
    // extracting it a second time.
    auto extractFirst = [&](_ContType type) {
        auto it = map.find(type);
        if (it == map.end() || result != ContSrvResult_Success || cancelled || !container) return;
        if (type == ContType_Voice)
            result = container->loadVoiceData(it->second, job.waveformNumberMap);
        else
            result = container->loadPerformanceData(it->second);
        if (result == ContSrvResult_Success) overwriteConfiguration(type, true);
        map.erase(it);
        if (result != ContSrvResult_Success) return;
        cancelled = getCancelFlag(job.jobId);
        if (!cancelled) send(progress += step);
    };
    extractFirst(ContType_Voice);
    extractFirst(ContType_Performance);

    for (auto it = map.begin(); it != map.end() && result == ContSrvResult_Success && !cancelled && container;
         ++it) {
        _ContType type = static_cast<_ContType>(it->first);
        result = container->loadContentData(type, it->second);
        bool check = job.checkSequencerMemory;
        switch (type) {
        case ContType_Multi:
        case ContType_Master:
            if (result == ContSrvResult_Success) overwriteConfiguration(type, true);
            break;
        case ContType_Arpeggio:
            if (result == ContSrvResult_Success) {
                overwriteConfiguration(type, true);
                sendPostLoadEvent(EvtTyp_PostLoadArpeggio, static_cast<UINT32>(getModelClientPort()), nullptr);
            }
            break;
        case ContType_Pattern:
        case ContType_Song:
            if (check && result == ContSrvResult_Success) {
                // The size is checked after extraction, so content that turns out too large is
                // taken out again. The lock covers only the removal and is released before any
                // further message is sent.
                result = checkSequencerMemorySize(type, 0);
                if (result != ContSrvResult_Success) {
                    LockIf lock(getEventPortManager(), true);
                    removeContentByMemoryFull(type, it->second);
                }
            }
            // Set even on failure, because sequencer content may have been written or removed by
            // then and the sequencer client still has to be told after the loop.
            sequencerLoaded = true;
            overwriteConfiguration(type, true);
            break;
        case ContType_PatternChain:
        case ContType_PatternMulti:
        case ContType_SongMulti:
            if (check && result == ContSrvResult_Success) {
                UINT32 added = 0;
                if (type != ContType_PatternChain)
                    added = 0u - getFixedDataFileSize(type, getWorkFolder());
                // If a companion type does not fit, the entries removed are those of the pattern
                // or song it belongs to, matched through the companion's own entry list.
                _ContType owner = type == ContType_SongMulti ? ContType_Song : ContType_Pattern;
                result = checkSequencerMemorySize(owner, added);
                if (result != ContSrvResult_Success) {
                    LockIf lock(getEventPortManager(), true);
                    removeContentByMemoryFull(owner, it->second);
                }
            }
            break;
        case ContType_System:
            if (result == ContSrvResult_Success) {
                if (job.loadSystemType == LoadSystemType_Factory) initializeVNetDriver();
                MemoryHolder payload(8);
                Convertor::encode(payload, job.loadSystemType);
                sendPostLoadEvent(EvtTyp_PostLoadSystem, static_cast<UINT32>(getModelClientPort()), &payload);
            }
            break;
        case ContType_Favorite:
            if (result == ContSrvResult_Success) {
                LockIf lock(getEventPortManager(), true);
                reloadFavoriteFile();
            }
            break;
        case ContType_SongChain:
            if (result == ContSrvResult_Success)
                sendPostLoadEvent(EvtTyp_PostLoadSongChain, static_cast<UINT32>(getSequencerClientPort()),
                                  nullptr);
            break;
        default:
            break;
        }
        if (result != ContSrvResult_Success) break;
        // A cancel is noticed between types, not within one, so what has been extracted up to here
        // stays.
        cancelled = getCancelFlag(job.jobId);
        if (!cancelled) send(progress += step);
    }

    // Flushed before the end message, so a client does not hear of the end while this call is
    // still outstanding.
    flushFileSystem();
    UINT32 endValue;
    if (result == ContSrvResult_Success) {
        endValue = cancelled ? ProgressValue_CancelEnd : ProgressValue_End;
        // The end value is already chosen, so the client gets a normal end, or a cancel, together
        // with this result code as a notice.
        if (container && container->isPerformanceOnly() && container->isUserVoiceInPerformance())
            result = ProjectResult_UserVoiceInPerformance;
    } else {
        // The flag is read again because a cancel may have arrived during the extraction that
        // failed. It then counts as a cancel and the error code is dropped.
        endValue = getCancelFlag(job.jobId) ? ProgressValue_CancelEnd : ProgressValue_ErrorEnd;
        if (endValue == ProgressValue_CancelEnd) result = ContSrvResult_Success;
    }
    if (sequencerLoaded) {
        MemoryHolder payload(8);
        Convertor::encode(payload, job.loadSystemType);
        sendPostLoadEvent(EvtTyp_PostLoadSongPattern, static_cast<UINT32>(getSequencerClientPort()), &payload);
    }
    sendLoadProgress(job.clientPortIndex, job.jobId, endValue, result, job.reportedContentNumber, true);
}

} // namespace ContSrv_tollan
