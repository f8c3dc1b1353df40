#include "console/content/EmbeddedContentGenerator.h"

#include "contents/files/Configuration.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/interface/Interface.h"
#include "contents/server/Work.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"
#include "services/model/ModelDefs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Vorn_EmbeddedContentGen {

namespace {

namespace cs = ContSrv_tollan;
using Bytes = std::vector<UINT8>;

// ---- what is shipped --------------------------------------------------------------------------
//
// The product's factory content is not available: everything here is GENERATED.
// Paths, counts and kinds of file are those of the shipped set. Every voice and multi
// is an initialised one; its name is generated, except "Acid Kit" (the first preset
// drum kit) and the file names of the six preset-song voices, which are known. The
// shipped set holds one normal and one drum voice more than the preset banks: here
// they are the initialised voices under their own names, listed in no bank. The
// arpeggio and waveform lists name every preset arpeggio type and wave number with
// generated names and have no data files.

constexpr char FactoryContents[] = "Preset/contents/";
constexpr char UserContents[] = "UserTemplate/contents/current/";

// Voice banks of the factory set (bank select MSB, LSB, program count).
struct FactoryBank {
    UINT8 msb;
    UINT8 lsb;
    UINT32 programs;
    bool drum;
    char const* stem; // generated names: stem + program number
};
constexpr FactoryBank factoryBanks[] = {
    {63, 0, 128, false, "PR1 Voice"}, {63, 1, 128, false, "PR2 Voice"}, {63, 2, 128, false, "PR3 Voice"},
    {63, 3, 128, false, "PR4 Voice"}, {63, 4, 128, false, "PR5 Voice"}, {63, 5, 128, false, "PR6 Voice"},
    {63, 6, 128, false, "PR7 Voice"}, {63, 7, 128, false, "PR8 Voice"}, {0, 0, 128, false, "GM Voice"},
    {127, 0, 1, true, "GM Drum Kit"}, {63, 32, 64, true, "PD Kit"},
};
constexpr char firstPresetDrumName[] = "Acid Kit";

// Voices of the three preset songs, parts 1 and 2 (mixing voices), named by number.
constexpr UINT32 presetSongVoices[] = {0x408080, 0x408081, 0x408180, 0x408181, 0x408280, 0x408281};

// User template banks: three normal banks and the drum bank.
struct UserBank {
    UINT32 first;
    UINT32 count;
    bool drum;
};
constexpr UserBank userBanks[] = {{0x3F0800, 128, false}, {0x3F0900, 128, false}, {0x3F0A00, 128, false},
                                  {0x3F2800, 32, true}};

constexpr UINT32 presetMultiBanks = 3;
constexpr UINT32 presetMultiPrograms = 128;
constexpr UINT32 initialMultiSum = 32;
constexpr UINT32 presetArpeggioSum = 6633; // the arpeggio type range 1 to 6633
constexpr UINT32 presetWaveformLast = 1762; // position 0 holds no wave

std::string formatted(char const* format, UINT32 value) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
    return text;
}

// ---- the model ------------------------------------------------------------------------------

std::unique_ptr<EvtSrv_tollan::PortEntityManager> generatorDirect(EvtSrv_tollan::EventPortManager& owner) {
    return std::make_unique<EvtSrv_tollan::DirectPortManager>(&owner);
}

std::unique_ptr<EvtSrv_tollan::EventPortManager> generatorManager() {
    static constexpr EvtSrv_tollan::EventPortManager::TransportRow directOnly[] = {
        {"EVTSRV_STOP_DIRECT", &generatorDirect}};
    EvtSrv_tollan::EventPortManager::Options options;
    options.hostName = [](std::string& name) {
        name = "generator";
        return true;
    };
    options.sleep = [](SINT32) {};
    options.transports = directOnly;
    options.transportsCount = 1;
    return std::make_unique<EvtSrv_tollan::EventPortManager>(std::move(options));
}

// The editor's dimensions: 16 parts, 2 audio inputs, 2 insertion blocks, voices of
// 73 elements (a drum voice's keys).
constexpr CMA_tollan::CoreModelSpec generatorSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 3}, 1};

template <UINT32 N> void generatorSetName(CMA_tollan::VoiceNameLeaf<N>& leaf, std::string const& text) {
    char image[N] = {};
    std::strncpy(image, text.c_str(), N - 1);
    leaf.setToServer(image, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), false);
}

template <UINT32 N> std::string generatorName(CMA_tollan::VoiceNameLeaf<N>& leaf) {
    char text[N + 1] = {};
    leaf.getFromServer(text, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), false);
    text[N] = 0;
    return text;
}

UINT8 generatorParam8(CMA_tollan::ModelParams<UINT8>& block, UINT32 index) {
    UINT8 v = 0;
    block.get(v, index, false);
    return v;
}

// Voices and multis as the job tools store them, from a temporary model of the
// editor's dimensions.
class ContentMaker {
public:
    ContentMaker()
        : manager_(generatorManager()), model_(manager_.get(), generatorSpec),
          tools_(&model_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, manager_.get()) {}

    // Initialises the models for voices of a kind: voice, multi and arpeggio as a
    // voice's data holds them. Every voice made until the next call differs from the
    // initialised one by its name only.
    void prepareVoices(bool drum) {
        tools_.initTemporaryVoiceModel(&model_, 0, !drum);
        tools_.initTemporaryMultiModel(&model_);
        tools_.initTemporaryArpeggioModel(&model_, true, 0, !drum);
        initialVoiceName_ = generatorName(model_.voice(0)->common.name);
    }

    // The prepared voice named `name` (empty: its initial name). Without the audition
    // block the data ends as voices written before it existed did. listName is the
    // voice's name in a configuration file (with its categories).
    bool voice(std::string const& name, bool withAudition, Bytes& bytes, std::string& listName,
               std::string& error) {
        CMA_tollan::VoiceParameterModel& voice = *model_.voice(0);
        generatorSetName(voice.common.name, name.empty() ? initialVoiceName_ : name);
        cs::Data data(cs::OpenMode_Write, CMA_tollan::JobTools::CompareBufferSize);
        data.setEndian(CMA_tollan::JobTools::ByteOrderMark);
        if (tools_.serializeVoiceDataFromTemporaryModel(&model_, &data, 0) != CMA_tollan::JobResult_Done) {
            error = "voice \"" + name + "\" not serialised";
            return false;
        }
        bytes.assign(data.getPointer(), data.getPointer() + data.getSize());
        if (!withAudition) {
            // The audition block is the last: its size word and its image.
            UINT32 const audition = 4 + voice.audition.getMemorySize(ModelSrv_tollan::ModelPartIndex_All);
            if (bytes.size() < audition) {
                error = "voice \"" + name + "\" shorter than its audition block";
                return false;
            }
            bytes.resize(bytes.size() - audition);
        }
        listName = generatorName(voice.common.name);
        cs::Work::addCategoryString(listName, generatorParam8(voice.common.param8, 0),
                                    generatorParam8(voice.common.param8, 1), generatorParam8(voice.common.param8, 2),
                                    generatorParam8(voice.common.param8, 3));
        return true;
    }

    // Initialises the multi and the arpeggio as a multi's data holds them.
    void prepareMultis() {
        tools_.initTemporaryMultiModel(&model_);
        tools_.initTemporaryArpeggioModel(&model_);
    }

    // The prepared multi named `name`, with all its parts.
    bool multi(std::string const& name, Bytes& bytes, std::string& error) {
        CMA_tollan::MultiParameterModel& multi = *model_.multi();
        generatorSetName(multi.common.name, name);
        cs::Data data(cs::OpenMode_Write, CMA_tollan::JobTools::CompareBufferSize);
        data.setEndian(CMA_tollan::JobTools::ByteOrderMark);
        if (tools_.serializeMultiDataFromTemporaryModel(&model_, &data, multi.getPartSum()) !=
            CMA_tollan::JobResult_Done) {
            error = "multi \"" + name + "\" not serialised";
            return false;
        }
        bytes.assign(data.getPointer(), data.getPointer() + data.getSize());
        return true;
    }

private:
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager_;
    CMA_tollan::TemporaryCoreModel model_;
    CMA_tollan::JobTools tools_;
    std::string initialVoiceName_;
};

// A configuration file as the content files write it.
bool configurationBytes(cs::ContentInfoList list, Bytes& bytes, std::string& error) {
    // A virtual file of the content file layer, private to this step.
    static constexpr char path[] = "/tollan-embedded-content-generator/list.cfg";
    cs::File::remove(path);
    bool written = false;
    {
        cs::Configuration_tollan::Temporary file(path, cs::OpenMode_Write);
        written = file.isOpen() && file.write(list);
    }
    if (written) {
        cs::File file(path, cs::OpenMode_Read);
        bytes.resize(file.getSize());
        written = file.isOpen() && file.fread(bytes.data(), 1, static_cast<UINT32>(bytes.size())) == bytes.size();
    }
    cs::File::remove(path);
    if (!written) error = "configuration file not written";
    return written;
}

cs::_ContentInfo listEntry(UINT32 number, std::string name, std::string fileName) {
    cs::_ContentInfo info;
    info.contentNumber = number;
    info.contentName = std::move(name);
    info.fileName = std::move(fileName);
    return info;
}

// ---- the two tables ----------------------------------------------------------------------------

class TableBuilder {
public:
    explicit TableBuilder(std::vector<GeneratedFile>& files) : files_(files) {}
    void add(std::string path, Bytes bytes) { files_.push_back({std::move(path), std::move(bytes)}); }
    bool addList(std::string path, cs::ContentInfoList list, std::string& error) {
        Bytes bytes;
        if (!configurationBytes(std::move(list), bytes, error)) {
            error += " [" + path + "]";
            return false;
        }
        add(std::move(path), std::move(bytes));
        return true;
    }

private:
    std::vector<GeneratedFile>& files_;
};

bool factoryVoices(ContentMaker& maker, TableBuilder& table, std::string& error) {
    std::string const folder = std::string(FactoryContents) + cs::SubdirName_Voice;
    cs::ContentInfoList list;
    Bytes bytes;
    std::string listName;
    for (bool drum : {false, true}) {
        maker.prepareVoices(drum);
        for (FactoryBank const& bank : factoryBanks) {
            if (bank.drum != drum) continue;
            for (UINT32 p = 0; p < bank.programs; ++p) {
                std::string name;
                if (drum && bank.lsb == 32 && p == 0)
                    name = firstPresetDrumName;
                else if (bank.programs == 1)
                    name = bank.stem;
                else
                    name = std::string(bank.stem) + formatted(drum ? " %02u" : " %03u", p + 1);
                if (!maker.voice(name, true, bytes, listName, error)) return false;
                std::string const fileName = name + cs::DataFileExtension_Voice;
                UINT32 const number = (UINT32(bank.msb) << 16) | (UINT32(bank.lsb) << 8) | p;
                list.push_back(listEntry(number, listName, fileName));
                table.add(folder + fileName, bytes);
            }
        }
        // One initialised voice of the kind under its own initial name, in no bank.
        if (!maker.voice("", true, bytes, listName, error)) return false;
        table.add(folder + listName.substr(listName.rfind(':') + 1) + cs::DataFileExtension_Voice, bytes);
        if (drum) continue;
        for (UINT32 number : presetSongVoices) {
            std::string const fileName = formatted("%06X-Voice", number) + cs::DataFileExtension_Voice;
            // Written before voices had an audition block: the readers take it as it is.
            if (!maker.voice(formatted("Song Voice %06X", number), false, bytes, listName, error)) return false;
            list.push_back(listEntry(number, listName, fileName));
            table.add(folder + fileName, bytes);
        }
    }
    // In content-number order: the GM bank, the preset banks, the preset drum kits
    // ("Acid Kit" the first drum voice), the song voices, the GM drum kit.
    std::sort(list.begin(), list.end(),
              [](cs::_ContentInfo const& a, cs::_ContentInfo const& b) { return a.contentNumber < b.contentNumber; });
    return table.addList(std::string(FactoryContents) + cs::ConfigName_Voice, std::move(list), error);
}

bool factoryMultis(ContentMaker& maker, TableBuilder& table, std::string& error) {
    struct MultiSet {
        char const* folder;
        char const* configuration;
        UINT32 count;
    };
    MultiSet const sets[] = {{cs::SubdirName_Multi, cs::ConfigName_Multi, presetMultiBanks * presetMultiPrograms},
                             {cs::SubdirName_InitialMulti, cs::ConfigName_InitialMulti, initialMultiSum}};
    Bytes bytes;
    maker.prepareMultis();
    for (MultiSet const& set : sets) {
        bool const initial = set.count == initialMultiSum;
        cs::ContentInfoList list;
        for (UINT32 n = 0; n < set.count; ++n) {
            std::string const name = initial ? formatted("Init Multi %02u", n + 1)
                                             : formatted("Multi %u", n / presetMultiPrograms + 1) +
                                                   formatted("-%03u", n % presetMultiPrograms + 1);
            if (!maker.multi(name, bytes, error)) return false;
            std::string const fileName = formatted("%03u-Template", n) + cs::DataFileExtension_Multi;
            list.push_back(listEntry(n, name, fileName));
            table.add(std::string(FactoryContents) + set.folder + fileName, bytes);
        }
        if (!table.addList(std::string(FactoryContents) + set.configuration, std::move(list), error)) return false;
    }
    return true;
}

bool factoryLists(TableBuilder& table, std::string& error) {
    cs::ContentInfoList arpeggios;
    for (UINT32 n = 1; n <= presetArpeggioSum; ++n)
        arpeggios.push_back(listEntry(n, formatted("Arpeggio %04u", n), ""));
    cs::ContentInfoList waveforms;
    waveforms.push_back(listEntry(0, "--", ""));
    for (UINT32 n = 1; n <= presetWaveformLast; ++n)
        waveforms.push_back(listEntry(n, formatted("Wave %04u", n), ""));
    return table.addList(std::string(FactoryContents) + cs::ConfigName_Arpeggio, std::move(arpeggios), error) &&
           table.addList(std::string(FactoryContents) + cs::ConfigName_Waveform, std::move(waveforms), error);
}

bool userTemplates(ContentMaker& maker, TableBuilder& table, std::string& error) {
    std::string const folder = std::string(UserContents) + cs::SubdirName_Voice;
    cs::ContentInfoList list;
    Bytes bytes;
    std::string listName;
    // Every template of a kind is the same initialised voice.
    for (bool drum : {false, true}) {
        maker.prepareVoices(drum);
        if (!maker.voice("", true, bytes, listName, error)) return false;
        for (UserBank const& bank : userBanks) {
            if (bank.drum != drum) continue;
            for (UINT32 number = bank.first; number < bank.first + bank.count; ++number) {
                std::string const fileName = formatted("%06X-Voice", number) + cs::DataFileExtension_Voice;
                list.push_back(listEntry(number, listName, fileName));
                table.add(folder + fileName, bytes);
            }
        }
    }
    std::sort(list.begin(), list.end(),
              [](cs::_ContentInfo const& a, cs::_ContentInfo const& b) { return a.contentNumber < b.contentNumber; });
    return table.addList(std::string(UserContents) + cs::ConfigName_Voice, std::move(list), error);
}

bool sortedAndUnique(std::vector<GeneratedFile>& files, std::string& error) {
    std::sort(files.begin(), files.end(), [](GeneratedFile const& a, GeneratedFile const& b) { return a.path < b.path; });
    for (std::size_t i = 1; i < files.size(); ++i) {
        if (files[i].path == files[i - 1].path) {
            error = "two files named [" + files[i].path + "]";
            return false;
        }
    }
    return true;
}

void digestBytes(UINT64& hash, UINT8 const* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001B3ull;
    }
}

} // namespace

bool generateEmbeddedContent(GeneratedContent& content, std::string& error) {
    content = GeneratedContent{};
    ContentMaker maker;
    TableBuilder factory(content.factory);
    TableBuilder user(content.userTemplates);
    if (!factoryVoices(maker, factory, error) || !factoryMultis(maker, factory, error) ||
        !factoryLists(factory, error) || !userTemplates(maker, user, error))
        return false;
    return sortedAndUnique(content.factory, error) && sortedAndUnique(content.userTemplates, error);
}

UINT64 contentDigest(GeneratedContent const& content) {
    UINT64 hash = 0xCBF29CE484222325ull;
    for (auto const* table : {&content.factory, &content.userTemplates}) {
        for (GeneratedFile const& file : *table) {
            digestBytes(hash, reinterpret_cast<UINT8 const*>(file.path.c_str()), file.path.size() + 1);
            UINT8 const size[4] = {UINT8(file.bytes.size() >> 24), UINT8(file.bytes.size() >> 16),
                                   UINT8(file.bytes.size() >> 8), UINT8(file.bytes.size())};
            digestBytes(hash, size, 4);
            digestBytes(hash, file.bytes.data(), file.bytes.size());
        }
    }
    return hash;
}

} // namespace Vorn_EmbeddedContentGen
