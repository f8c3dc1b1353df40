// File dumps as they arrive from outside: a sequence of records, each one received
// file dump (or a request) at one file-dump address, handed to one executer over a
// real content server and work area. A record is
//   kind: bits 0-3 the address kind, bits 4-5 an index, bit 6 a request instead
//   lo:   the low address byte
//   two bytes: the payload length (big-endian), then as many payload bytes as remain
// so that several dumps collect and a store block (kinds 7 and 8) writes them.
//
// Checked: a payload whose length fields do not describe it exactly, or whose
// packed parts cannot unpack, is refused with ERROR_MSG_SIZE and changes nothing
// collected; an accepted one is collected exactly as received; a store block
// leaves nothing collected; every answer to a request is a whole bulk dump message
// of 7-bit bytes whose count matches its length and whose payload describes itself;
// packing any bytes unpacks to them again.
#include "FuzzSupport.h"

#include "bulk/BulkExecuterFile.h"
#include "contents/server/Server.h"
#include "contents/server/Work.h"
#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/jobs/JobTools.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"
#include "services/statemachine/StateTypes.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Every store block ends with a file-system sync, which would make each input wait
// for the disk; the contents live in the in-memory file tables anyway.
extern "C" void sync(void) {}

namespace {

namespace cs = ContSrv_tollan;
using BDA_tollan::Address;
using BDA_tollan::BDAErr;
using BDA_tollan::BDAErrChecker;
using BDA_tollan::BulkBlockType;
using BDA_tollan::BulkExecuterFileDump;
using tollan_fuzz::check;

struct FileDumpFuzzServer : cs::Server {
    FileDumpFuzzServer(EvtSrv_tollan::EventPortManager* manager, std::string const& root)
        : Server(manager, 128, 2, 4, 3, 8, 4, 4, (root + "/preset").c_str(), (root + "/user").c_str(), true) {}
    ~FileDumpFuzzServer() override { stopSaveLoadThread(); }
};

std::unique_ptr<EvtSrv_tollan::PortEntityManager> fileDumpFuzzDirect(EvtSrv_tollan::EventPortManager& owner) {
    return std::make_unique<EvtSrv_tollan::DirectPortManager>(&owner);
}

struct FileDumpFuzzContent {
    FileDumpFuzzContent() {
        static constexpr EvtSrv_tollan::EventPortManager::TransportRow rows[] = {
            {"EVTSRV_STOP_DIRECT", &fileDumpFuzzDirect}};
        EvtSrv_tollan::EventPortManager::Options options;
        options.hostName = [](std::string& name) {
            name = "fuzz";
            return true;
        };
        options.sleep = [](SINT32) {};
        options.transports = rows;
        options.transportsCount = 1;
        manager = std::make_unique<EvtSrv_tollan::EventPortManager>(std::move(options));
        std::string pattern = (std::filesystem::temp_directory_path() / "tollan-fuzz-filedump-XXXXXX").string();
        root = ::mkdtemp(pattern.data()) ? pattern : std::string("/tmp/tollan-fuzz-filedump");
        std::filesystem::create_directories(root + "/preset/contents/voice");
        for (char const* sub : {"template", "voice", "waveform", "arpeggio", "pattern", "song", "backup"})
            std::filesystem::create_directories(root + "/user/contents/current/" + sub);
        server = std::make_unique<FileDumpFuzzServer>(manager.get(), root);
        work = std::make_unique<cs::Work>(manager.get(), cs::cmsName);
        live = std::make_unique<CMA_tollan::TemporaryCoreModel>(manager.get(), fileDumpFuzzSpec);
        live->system()->initialize(false);
        state = std::make_unique<CMA_tollan::GeneralStateManagementTool>(manager.get(), nullptr,
                                                                         StmcSrv_tollan::StateTyp_GeneralVoice);
        tools = std::make_unique<CMA_tollan::JobTools>(live.get(), &send, state.get(), &action, &group, &received,
                                                       work.get(), manager.get());
    }
    ~FileDumpFuzzContent() {
        tools.reset();
        work.reset();
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // The editor's dimensions; only the system model's device number is read.
    static constexpr CMA_tollan::CoreModelSpec fileDumpFuzzSpec{{16, 2, 2}, {16, 2, 8}, {1, 1, 1}, {0, 2, 8, 3}, 1};

    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::string root;
    std::unique_ptr<FileDumpFuzzServer> server;
    std::unique_ptr<cs::Work> work;
    CMA_tollan::ActionStateManagementTool action;
    CMA_tollan::GroupIdManagementTool group;
    CMA_tollan::RecevedMidiCtrlManagementTool received{16, 0};
    CMA_tollan::DeviceIdManagementTool device{nullptr};
    CMA_tollan::SendMessageTools send{nullptr, &action, &received, &device};
    std::unique_ptr<CMA_tollan::TemporaryCoreModel> live;
    std::unique_ptr<CMA_tollan::GeneralStateManagementTool> state;
    std::unique_ptr<CMA_tollan::JobTools> tools;
};

FileDumpFuzzContent& content() {
    static FileDumpFuzzContent c;
    return c;
}

struct FileDumpFuzzKind {
    UINT8 hi, mid;
    UINT32 type;
    UINT8 indexes; // mid runs over the index
};

constexpr FileDumpFuzzKind fileDumpFuzzKinds[] = {
    {0x0C, 0x0A, 27, 3}, // user banks 8 to 10
    {0x0C, 0x10, 32, 4}, // mixing voices of parts 0 to 3 (the index)
    {0x0C, 0x28, 29, 1}, // bank 14
    {0x0C, 0x31, 31, 1}, // bank 15
    {0x0C, 0x50, 33, 1}, // multis
    {0x0C, 0x7F, 34, 1}, // system
    {0x0C, 0x00, 25, 4}, // preset banks, refused
    {0x11, 0x00, 35, 1}, // store
    {0x11, 0x01, 35, 1}, // store, clearing mixing voices
    {0x0C, 0x20, 28, 1}, // bank 13, refused
    {0x0C, 0x09, 26, 1}, // bank 11, refused
    {0x0C, 0x21, 30, 1}, // bank 12, refused
    {0x37, 0x00, 36, 1}, // a block type of another executer
};
constexpr UINT8 fileDumpFuzzKindCount = sizeof fileDumpFuzzKinds / sizeof fileDumpFuzzKinds[0];

// Written from the payload layout: N at 0-1, the name, D at N+2 - N+3, the data,
// nothing more; seven-bit length bytes; no packed part ending in a single byte.
bool fileDumpFuzzWellFormed(UINT8 const* p, UINT32 n) {
    if (n < 4 || ((p[0] | p[1]) & 0x80)) return false;
    UINT32 const name = UINT32(p[0]) * 128 + p[1];
    if (UINT64(name) + 4 > n) return false;
    if ((p[name + 2] | p[name + 3]) & 0x80) return false;
    UINT32 const data = UINT32(p[name + 2]) * 128 + p[name + 3];
    return UINT64(name) + data + 4 == n && name % 8 != 1 && data % 8 != 1;
}

void checkAnswer(std::vector<UINT8> const& m, Address const& address) {
    check(m.size() >= 12, "an answer shorter than a bulk dump message");
    check(m[0] == 0xF0 && m[1] == 0x43 && m[3] == 0x7F && m[4] == 0x03 && m.back() == 0xF7,
          "an answer without its frame");
    UINT32 const count = UINT32(m[5]) * 128 + m[6];
    check(count + 12 == m.size(), "an answer's count differs from its length");
    check(m[7] == address.getHiAddress() && m[8] == address.getMidAddress() && m[9] == address.getLoAddress(),
          "an answer at another address");
    unsigned sum = 0;
    for (std::size_t i = 1; i + 1 < m.size(); ++i) {
        check(m[i] < 0x80, "an answer with a byte that is not seven-bit");
        if (i >= 5) sum += m[i];
    }
    check(sum % 128 == 0, "an answer's checksum is wrong");
    if (address.getHiAddress() == 0x0C)
        check(fileDumpFuzzWellFormed(m.data() + 10, count), "an answer's payload does not describe itself");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatLogsIntoNothing();
    content();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* data, size_t size) {
    if (size > 65536) return 0;
    // Packing any bytes unpacks to them again.
    {
        std::vector<UINT8> const source(data, data + std::min<size_t>(size, 512));
        std::vector<UINT8> packed, back;
        check(BulkExecuterFileDump::encode(source, &packed), "packing failed");
        check(source.empty() || packed.size() == BulkExecuterFileDump::packedSize(UINT32(source.size())),
              "packed to another size");
        check(BulkExecuterFileDump::decode(packed, &back) && back == source, "unpacking does not give the bytes");
    }

    FileDumpFuzzContent& c = content();
    std::vector<CMA_tollan::JobReceiver*> jobs;
    CMA_tollan::TemporaryCoreModel* temporary = nullptr;
    BDA_tollan::CurrentBulkProperty property{0, false};
    BulkExecuterFileDump e(&jobs, c.tools.get(), &temporary, &property, 0, c.work.get());

    size_t at = 0;
    while (at + 4 <= size) {
        UINT8 const k = data[at];
        UINT8 const lo = data[at + 1];
        UINT32 const wanted = UINT32(data[at + 2]) << 8 | data[at + 3];
        at += 4;
        UINT32 const n = static_cast<UINT32>(std::min<size_t>(wanted, size - at));
        std::vector<UINT8> payload(data + at, data + at + n);
        at += n;

        FileDumpFuzzKind const& kind = fileDumpFuzzKinds[(k & 0x0F) % fileDumpFuzzKindCount];
        UINT8 const index = static_cast<UINT8>(((k >> 4) & 0x03) % kind.indexes);
        UINT8 const mid = kind.hi == 0x0C ? static_cast<UINT8>(kind.mid + index) : kind.mid;
        Address const address(kind.hi, mid, kind.hi == 0x0C ? static_cast<UINT8>(lo & 0x7F) : 0);
        e.set(address, static_cast<BulkBlockType>(kind.type), index);

        if (k & 0x40) {
            BDA_tollan::BulkMessages messages{{1, 2, 3}};
            BDAErr const r = e.getBulkDumpMessage(messages);
            check(messages.size() == 1, "a request did not give one message");
            if (BDAErrChecker::isError(r))
                check(messages[0].empty(), "a failed answer left a message");
            else
                checkAnswer(messages[0], address);
            continue;
        }

        std::vector<std::vector<UINT8>> before;
        for (auto const& b : e.buffers()) before.push_back(b->getFileDumpData());
        BDAErr const r = e.setBulkDumpMessage(payload.data(), n);
        if (n > BulkExecuterFileDump::FileDumpSizeMax) {
            check(r == BDAErrChecker::ERROR_ALL, "an over-long dump was not refused");
            check(e.buffers().size() == before.size(), "an over-long dump changed what was collected");
            continue;
        }
        if (kind.hi == 0x11) {
            check((r & BDAErrChecker::SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH) != 0, "a store block not reported");
            check(e.buffers().empty(), "a store block left contents collected");
            continue;
        }
        if (BDAErrChecker::isError(r) && r != BDAErrChecker::ERROR_MSG_SIZE) {
            check(r == BDAErrChecker::ERROR_ALL, "a refusal of unknown kind");
            check(e.buffers().empty(), "a refused address kept contents collected");
            continue;
        }
        bool const wellFormed = fileDumpFuzzWellFormed(payload.data(), n);
        if (!wellFormed) {
            check(r == BDAErrChecker::ERROR_MSG_SIZE, "a malformed payload was not refused");
            check(e.buffers().size() == before.size(), "a malformed payload changed what was collected");
            for (std::size_t i = 0; i < before.size(); ++i)
                check(e.buffers()[i]->getFileDumpData() == before[i], "a malformed payload changed a content");
            continue;
        }
        check(r == BDAErrChecker::SUCCESS_RECEIVED_FILEDUMP, "a well-formed payload was not collected");
        bool found = false;
        for (auto const& b : e.buffers()) found = found || b->getFileDumpData() == payload;
        check(found, "a collected payload differs from what was received");
    }
    return 0;
}
