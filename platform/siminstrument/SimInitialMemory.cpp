/*
 * Builds the simulated instrument's starting memory by requesting the blocks of the library's own
 * address table and keeping the data of the dumps that come back. InitialFolder gives an empty
 * content store a place on disk, InitialSide sets up models, store and request receiver over it,
 * and InitialCapture collects what the library sends. buildInitialMemory stores a few initial
 * voices, lists the blocks, then requests them one at a time, reusing one answer for blocks of the
 * same type where it can. A block that fails adds a line to the image's problems and the loop goes
 * on; only a missing folder ends the build early.
 */
#include "platform/siminstrument/SimInitialMemory.h"

#include "bulk/BulkDumpBridge.h"
#include "bulk/BulkExecuterCreator.h"
#include "bulk/BulkExecuterFile.h"
#include "bulk/BulkExecuterHeader.h"
#include "bulk/BulkReceivers.h"
#include "bulk/BulkTable.h"
#include "contents/server/Server.h"
#include "contents/server/Work.h"
#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "platform/siminstrument/SimFraming.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"
#include "services/statemachine/StateTypes.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>

namespace tollan_sim {

namespace {

using InitialTable = BDA_tollan::BulkTable;

// Has the signature a transport row needs, so that initialManager can name it in its table and
// leave the call to the port manager.
std::unique_ptr<EvtSrv_tollan::PortEntityManager> initialDirect(EvtSrv_tollan::EventPortManager& owner) {
    return std::make_unique<EvtSrv_tollan::DirectPortManager>(&owner);
}

// Only the in-process transport: nothing of this leaves the process.
std::unique_ptr<EvtSrv_tollan::EventPortManager> initialManager() {
    // Static storage keeps the rows alive after this function returns, whatever the manager still
    // reads of them through the options.
    static constexpr EvtSrv_tollan::EventPortManager::TransportRow rows[] = {
        {"EVTSRV_STOP_DIRECT", &initialDirect}};
    EvtSrv_tollan::EventPortManager::Options options;
    options.transports = rows;
    options.transportsCount = 1;
    // A sleep that returns at once, so any wait made through this hook costs no real time.
    options.sleep = [](SINT32) {};
    return std::make_unique<EvtSrv_tollan::EventPortManager>(std::move(options));
}

// Takes the place of a real output: what the library sends to a device ends up in a list that
// InitialSide::answer hands on.
class InitialCapture final : public BDA_tollan::BulkDumpBridge {
public:
    // Copies the bytes, since the pointer belongs to the caller, and appends them. The order of
    // sending is kept, and buildInitialMemory depends on it when it expects the header first and
    // the footer last.
    UINT32 sendBulkMessage(UINT8 const* message, UINT32 length, BDA_tollan::DevicePortNum) override {
        sent.emplace_back(message, message + length);
        return 1;
    }
    // Holds the answer to one request at a time: InitialSide::answer empties it before each
    // request and moves it out afterwards.
    std::vector<Bytes> sent;
};

// A private folder, removed with everything in it.
class InitialFolder {
public:
    // mkdtemp writes the chosen name over the six X in place, which is why the pattern is a
    // writable string. If it fails the path stays empty, and buildInitialMemory takes that as the
    // sign to give up.
    InitialFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tollan-siminstrument-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    // Uses the overload with an error code so that a failed removal does not throw out of a
    // destructor. An empty path means no folder was made, so there is nothing to remove.
    ~InitialFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    // With two owners of one path, the first to be destroyed would delete the folder under the
    // other.
    InitialFolder(const InitialFolder&) = delete;
    InitialFolder& operator=(const InitialFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Two upper-case hex digits a byte, so 0A 00 01 comes out as written here: eight characters and
// the terminator, within the sixteen.
std::string initialAddressText(SimAddress a) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", a.hi, a.mid, a.lo);
    return text;
}

// The block type matters for the file dump holder alone, where the store block gets a kind of its
// own and so is neither shared nor marked writable later. HolderSum is the count that bounds the
// caller's loop, not a holder; it is listed to complete the switch.
SimBlockKind initialHolderKind(InitialTable::HolderId id, UINT32 type) {
    switch (id) {
    case InitialTable::Holder_System:
        return SimBlockKind::System;
    case InitialTable::Holder_NVoice:
        return SimBlockKind::NormalVoice;
    case InitialTable::Holder_DVoice:
        return SimBlockKind::DrumVoice;
    case InitialTable::Holder_Multi:
        return SimBlockKind::Multi;
    case InitialTable::Holder_EditorName:
        return SimBlockKind::EditorName;
    case InitialTable::Holder_FileDump:
        return type == BDA_tollan::BulkExecuterFileDump::BlockTypeStore ? SimBlockKind::Store
                                                                        : SimBlockKind::FileDump;
    case InitialTable::Holder_ScreenCap:
        return SimBlockKind::ScreenCapture;
    case InitialTable::Holder_Favorite:
        return SimBlockKind::Favourite;
    case InitialTable::Holder_Header:
        return SimBlockKind::Header;
    case InitialTable::Holder_Footer:
        return SimBlockKind::Footer;
    case InitialTable::HolderSum:
        break;
    }
    return SimBlockKind::System;
}

// Header types of the table: 1-4 and 10 normal voices, 5-8 drum voices, 9 the
// voice of a multi part, 11 the multi; 4, 8 and 11 the edit buffers.
void initialSequenceOf(UINT32 headerType, SimBlock& block) {
    // A part's voice is requested for each part separately instead of being shared, and its kind
    // is corrected later from the first block of its answer.
    block.partVoice = headerType == 9;
    // Type 8, for example, is an edit buffer and a drum voice; type 9 is no edit buffer and is
    // entered as a normal voice for the time being.
    block.editBuffer = headerType == 4 || headerType == 8 || headerType == 11;
    if (headerType >= 5 && headerType <= 8)
        block.sequenceKind = SimBlockKind::DrumVoice;
    else if (headerType == 11)
        block.sequenceKind = SimBlockKind::Multi;
    else
        block.sequenceKind = SimBlockKind::NormalVoice;
}

// Types not named here stay read-only in the image. The caller asks only for blocks of the
// FileDump kind.
bool initialFileDumpWritable(UINT32 type) {
    using F = BDA_tollan::BulkExecuterFileDump;
    return type == F::BlockTypeVoiceUser || type == F::BlockTypeVoiceBank14 ||
           type == F::BlockTypeVoiceBank15 || type == F::BlockTypeMixingVoice || type == F::BlockTypeMulti ||
           type == F::BlockTypeSystem;
}

// The library's side: models of the editor's size at their initial values,
// device number 0, over an empty content store in a private folder.
class InitialSide {
public:
    // Members are built in the order of their declaration, so manager exists before core and
    // generalState take its pointer, and the bridge and the three tools exist before sendTools
    // takes theirs. The body then goes from the folders to the server, the work, the job tools,
    // the models' values and last the bulk objects, each step using the ones before it.
    explicit InitialSide(const std::filesystem::path& root)
        : manager(initialManager()),
          core(std::make_unique<CMA_tollan::TemporaryCoreModel>(
              manager.get(), CMA_tollan::CoreModelSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 3}, 1})),
          generalState(manager.get(), nullptr, StmcSrv_tollan::StateTyp_GeneralVoice), received(16, 0),
          deviceId(nullptr), sendTools(&cmaBridge, &actionState, &received, &deviceId) {
        const std::string preset = (root / "preset").string();
        const std::string user = (root / "user").string();
        std::error_code ignored;
        // Missing parents are made too, so this call also creates root, which is a folder inside
        // the private one.
        std::filesystem::create_directories(preset + "/contents", ignored);
        for (const char* sub : {"template", "voice", "waveform", "arpeggio", "pattern", "song", "backup"})
            std::filesystem::create_directories(user + "/contents/current/" + sub, ignored);
        server = std::make_unique<ContSrv_tollan::Server>(manager.get(), 128, 2, 4, 1025, 256, 4, 4,
                                                          preset.c_str(), user.c_str(), true);
        work = std::make_unique<ContSrv_tollan::Work>(manager.get(), ContSrv_tollan::cmsName);
        tools = std::make_unique<CMA_tollan::JobTools>(core.get(), &sendTools, &generalState, &actionState,
                                                       &groupId, &received, work.get(), manager.get());
        // The models get their initial values before any request is made, because the dumps are
        // built from what they hold at that moment.
        core->multi()->initialize(false);
        for (UINT32 part = 0; part < 16; ++part)
            core->voice(part)->initialize(CMA_tollan::VoiceParameterModel::VoiceType_Normal);
        core->arpeggio()->initialize(false, false, false);
        core->system()->initialize(false);
        core->additional()->initialize(false);
        // answer sends its request with the plain status byte, which addresses device 0, so the
        // model's device number has to be 0 as well.
        core->system()->system.param8.set(0, CMA_tollan::DeviceIdManagementTool::Index_DeviceNumber, false);
        // The creator gets the address of temporary, not its present null, so a model can be
        // placed there later. The destructor gives back whatever is there.
        creator = std::make_unique<BDA_tollan::BulkExecuterCreator>(manager.get(), &jobs, tools.get(),
                                                                    &temporary, work.get());
        table = std::make_unique<InitialTable>(creator.get(), nullptr, tools.get());
        request =
            std::make_unique<BDA_tollan::BulkRequestReceiver>(table.get(), tools.get(), &capture, work.get());
    }
    // Takes things down in the reverse order of their making, each user before what it points to.
    // The temporary model goes while tools still exists, because tools is what destroys it. The
    // remaining members follow after the body, with manager last.
    ~InitialSide() {
        request.reset();
        table.reset();
        creator.reset();
        tools->destroyTemporaryModel(temporary);
        temporary = nullptr;
        tools.reset();
        work.reset();
        server.reset();
    }
    // Members such as sendTools hold pointers to other members, and a copy would still point into
    // the original.
    InitialSide(const InitialSide&) = delete;
    InitialSide& operator=(const InitialSide&) = delete;

    // An initial voice stored as the first voice of each bank the instrument's
    // user keeps voices in, so that the library dumps them as whole voices.
    bool storeUserVoices(std::string& problem) {
        struct Bank {
            UINT8 index;
            bool normal;
        };
        // The user banks 1 to 3, the drum user bank, the mixing voices.
        static constexpr Bank banks[] = {{8, true}, {9, true}, {10, true}, {14, false}, {15, true}};
        // Each round uses a fresh temporary model and destroys it before looking at the result, so
        // a failed store leaves none behind. The first failure ends the loop and the later banks
        // stay empty.
        for (const Bank& bank : banks) {
            CMA_tollan::TemporaryCoreModel* model = tools->createTemporaryModel();
            tools->initTemporaryVoiceModel(model, 0, bank.normal);
            tools->initTemporaryMultiModel(model);
            tools->initTemporaryArpeggioModel(model, true, 0, true);
            const UINT32 result = tools->storeVoiceFromTemporaryModel(
                model, CMA_tollan::JobTools::getVoiceContentNumber(bank.index, 0), 0);
            tools->destroyTemporaryModel(model);
            if (result != CMA_tollan::JobResult_Done) {
                problem =
                    "voice bank " + std::to_string(bank.index) + " not stored: " + std::to_string(result);
                return false;
            }
        }
        return true;
    }

    // The messages answering a request; false when the library reported an error.
    bool answer(SimAddress address, std::vector<Bytes>& messages) {
        capture.sent.clear();
        // The nine bytes of a bulk request for device 0. For address 0A 00 01 they are F0 43 20 7F
        // 03 0A 00 01 F7.
        Bytes request9{kSimSysExStart, kSimMaker,  kSimStatusBulkRequest, kSimModel1, kSimModel2, address.hi,
                       address.mid,    address.lo, kSimSysExEnd};
        const BDA_tollan::BDAErr result =
            request->receiveBulkRequest(request9.data(), static_cast<UINT32>(request9.size()), 0);
        // A moved-from vector is valid but its content is unspecified, hence the clear that
        // follows. After an error the list may hold part of an answer; the caller does not use it
        // then.
        messages = std::move(capture.sent);
        capture.sent.clear();
        return !BDA_tollan::BDAErrChecker::isError(result);
    }

    // The order of these members is part of the design: construction runs down the list and
    // destruction up it. Keep each one below those whose pointers it is given.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<CMA_tollan::TemporaryCoreModel> core;
    CMA_tollan::SendMessageBridge cmaBridge;
    CMA_tollan::ActionStateManagementTool actionState;
    CMA_tollan::GroupIdManagementTool groupId;
    CMA_tollan::GeneralStateManagementTool generalState;
    CMA_tollan::RecevedMidiCtrlManagementTool received;
    CMA_tollan::DeviceIdManagementTool deviceId;
    CMA_tollan::SendMessageTools sendTools;
    std::unique_ptr<ContSrv_tollan::Server> server;
    std::unique_ptr<ContSrv_tollan::Work> work;
    std::unique_ptr<CMA_tollan::JobTools> tools;
    std::vector<CMA_tollan::JobReceiver*> jobs;
    CMA_tollan::TemporaryCoreModel* temporary = nullptr;
    std::unique_ptr<BDA_tollan::BulkExecuterCreator> creator;
    std::unique_ptr<InitialTable> table;
    InitialCapture capture;
    std::unique_ptr<BDA_tollan::BulkRequestReceiver> request;
};

// The library's messages read back with our own framing.
bool initialReadDumps(const std::vector<Bytes>& messages, std::vector<SimDump>& dumps, std::string& problem) {
    // The caller passes the same vector for every request, so the dumps of the last one must go
    // first. Reading stops at the first message that is not a bulk dump, and the caller then
    // records the problem and leaves the dumps alone.
    dumps.clear();
    for (const Bytes& message : messages) {
        SimMessage parsed = simParse(message);
        if (parsed.kind != SimMessageKind::BulkDump) {
            // A refused message brings its reason; for one without a reason the bytes themselves
            // are shown.
            problem = parsed.reason.empty() ? "not a bulk dump: " + simHex(message) : parsed.reason;
            return false;
        }
        dumps.push_back({parsed.address, std::move(parsed.data)});
    }
    return true;
}

} // namespace

// Works in two passes. The first lists every block with its type and kind, the second makes the
// requests. They are separate because a part's voice is classed by looking up a block that may
// stand anywhere in the table.
SimMemoryImage buildInitialMemory() {
    SimMemoryImage image;
    // Declared before side and so destroyed after it: the server and the work are gone when their
    // files are removed.
    InitialFolder folder;
    if (folder.path().empty()) {
        image.problems.push_back("no private folder for the content store");
        return image;
    }
    InitialSide side(folder.path() / "store");
    std::string stored;
    // A voice that could not be stored is noted but does not stop the build.
    if (!side.storeUserVoices(stored)) image.problems.push_back(stored);

    // The table's blocks, with the library's block type of each.
    std::vector<UINT32> types;
    std::map<UINT32, SimBlockKind> kinds;
    for (UINT32 id = 0; id < InitialTable::HolderSum; ++id) {
        const auto holder = static_cast<InitialTable::HolderId>(id);
        for (const BDA_tollan::BulkBlock* each : side.table->holder(holder)) {
            SimBlock block;
            block.address = {each->getHiAddress(), each->getMidAddress(), each->getLoAddress()};
            const UINT32 type = each->getBulkBlockType();
            block.kind = initialHolderKind(holder, type);
            // A footer's type is its header's plus 12, so 23 becomes 11, the multi's edit buffer,
            // and both ends of a sequence get the same marks.
            if (block.kind == SimBlockKind::Header || block.kind == SimBlockKind::Footer)
                initialSequenceOf(block.kind == SimBlockKind::Footer ? type - 12 : type, block);
            block.writable = block.kind == SimBlockKind::FileDump && initialFileDumpWritable(type);
            // image.blocks and types grow together; the second pass uses one index for both.
            image.blocks.push_back(block);
            types.push_back(type);
            // emplace keeps the first kind if an address should come up twice.
            kinds.emplace(block.address.key(), block.kind);
        }
    }

    std::vector<Bytes> messages;
    std::vector<SimDump> dumps;
    std::string problem;
    // Sequences and file dumps of one block type are built once: over the
    // initialised models and the empty store every voice of a bank starts the
    // same. The parts of a multi may differ.
    std::map<UINT32, std::shared_ptr<SimSequence>> templates;
    std::map<UINT32, Bytes> fileTemplates;
    // Records the attempt, not its success. When the first block of a type fails, the others are
    // skipped without a new request or a new problem, and the message speaks for the rest of its
    // kind.
    std::map<UINT32, bool> templateTried;
    for (std::size_t i = 0; i < image.blocks.size(); ++i) {
        const SimBlock& block = image.blocks[i];
        switch (block.kind) {
        case SimBlockKind::NormalVoice:
        case SimBlockKind::DrumVoice:
        case SimBlockKind::Multi:
        case SimBlockKind::Footer:
            continue; // they come with their headers
        default:
            break;
        }
        const bool shared =
            (block.kind == SimBlockKind::Header && !block.partVoice) || block.kind == SimBlockKind::FileDump;
        if (shared && templateTried[types[i]]) {
            if (block.kind == SimBlockKind::FileDump) {
                auto found = fileTemplates.find(types[i]);
                // Each address gets its own copy of the bytes here, while the sequences below
                // share one object by pointer.
                if (found != fileTemplates.end()) image.singles[block.address.key()] = found->second;
            } else {
                auto found = templates.find(types[i]);
                if (found != templates.end()) image.sequences[block.address.key()] = found->second;
            }
            continue;
        }
        if (shared) templateTried[types[i]] = true;
        const std::string where = initialAddressText(block.address);
        // The mixing voices are the multi's: the library answers for them in multi mode.
        const bool mixing =
            block.kind == SimBlockKind::Header && types[i] == BDA_tollan::BulkHeaderType_MultiPartNormal;
        if (mixing) side.generalState.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
        const bool answered = side.answer(block.address, messages);
        // Back to voice mode before the answer is judged, so that a failure cannot leave the next
        // requests in multi mode.
        if (mixing) side.generalState.changeState(StmcSrv_tollan::StateTyp_GeneralVoice);
        if (!answered) {
            image.problems.push_back(where + (shared ? " and the rest of its kind" : "") +
                                     ": the library did not answer");
            continue;
        }
        if (!initialReadDumps(messages, dumps, problem)) {
            image.problems.push_back(where + ": " + problem);
            continue;
        }
        if (block.kind != SimBlockKind::Header) {
            // Anything but a header must be answered by exactly one dump, at the address asked
            // for.
            if (dumps.size() != 1 || dumps[0].address != block.address) {
                image.problems.push_back(where + ": " + std::to_string(dumps.size()) + " dumps");
                continue;
            }
            // The copy for the template has to come first, because the next line moves the data
            // out.
            if (shared) fileTemplates[types[i]] = dumps[0].data;
            image.singles[block.address.key()] = std::move(dumps[0].data);
            continue;
        }
        // The shortest sequence is a header and a footer. The footer repeats the header's mid and
        // lo under hi 0F: a header with mid 25 and lo 00 must end with 0F 25 00.
        if (dumps.size() < 2 || dumps.front().address != block.address ||
            dumps.back().address != SimAddress{0x0F, block.address.mid, block.address.lo}) {
            image.problems.push_back(where + ": not a header, blocks and footer");
            continue;
        }
        auto sequence = std::make_shared<SimSequence>();
        sequence->dataKind = block.sequenceKind;
        // Skips the header and the footer: of five dumps it takes numbers 1 to 3, of two dumps
        // none.
        for (std::size_t d = 1; d + 1 < dumps.size(); ++d) {
            // A part's voice is of the kind its first block is.
            auto kind = kinds.find(dumps[d].address.key());
            if (d == 1 && block.partVoice && kind != kinds.end()) sequence->dataKind = kind->second;
            sequence->blocks[dumps[d].address.key()] = std::move(dumps[d].data);
        }
        // The template takes its share of the pointer before the next line moves it away.
        if (shared) templates[types[i]] = sequence;
        image.sequences[block.address.key()] = std::move(sequence);
    }
    return image;
}

} // namespace tollan_sim
