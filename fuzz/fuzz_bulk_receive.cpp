// Received bulk dumps and bulk requests through the bulk-dump library's receivers:
// the address table with its header, data, footer order, and every executer of a
// data block writing into the models (or reading them for an answer). One side
// (live models of the editor's size, voices of 73 elements, job tools without a
// content server, the creator, table and receivers) is built once and kept from
// input to input; each input starts a fresh sequence.
//
// Input: byte 0 picks the state (bit 0: multi instead of voice), bit 1 makes the
// voice being edited a drum voice, bits 2-3 the bank kind of part 3 (normal,
// drum, mixing, none), bits 4-5 the device number setting (0, 5, 16 all, 17 off).
// Then records, each
//   flags:   bit 0 the payload is the whole message as it stands (its count bytes
//            as they come); bit 1 a request for the address instead of a dump;
//            bit 2 received on port 4 (acknowledged)
//   hi mid lo
//   two bytes: the payload length (big-endian), then as many bytes as remain
// Otherwise the message is framed around the payload: F0 43 00 7F 03, its count,
// the address, the payload, a checksum and F7.
//
// Checked: a message of 11 bytes or less, or whose count is not its length less 12,
// is refused with ERROR_MSG_SIZE and leaves the sequence's header as it was; only
// a dump received on port 4 with a device number is acknowledged, and then with
// F0 43 6n 02 F7; every answer to a request is a whole bulk dump message of 7-bit
// bytes, its count its length less 12, its checksum right.
#include "FuzzServer.h"
#include "FuzzSupport.h"

#include "bulk/BulkDumpBridge.h"
#include "bulk/BulkExecuterCreator.h"
#include "bulk/BulkReceivers.h"
#include "bulk/BulkTable.h"
#include "bulk/CheckSumCalculator.h"
#include "bulk/Utility.h"
#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/statemachine/StateTypes.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace {

using namespace BDA_tollan;
using tollan_fuzz::check;
using Bytes = std::vector<UINT8>;

constexpr UINT8 bulkFuzzSettings[] = {0, 5, 16, 17};
// Bank selects of part 3: a normal, a drum and a mixing voice bank, and no bank.
constexpr UINT8 bulkFuzzBanks[][2] = {{63, 8}, {63, 32}, {63, 60}, {63, 11}};

// Checks every message it is handed as it arrives.
class BulkFuzzBridge final : public BulkDumpBridge {
public:
    UINT32 sendBulkMessage(UINT8 const* message, UINT32 length, DevicePortNum port) override {
        check(message != nullptr, "a message without bytes");
        sent.emplace_back(message, message + length);
        ports.push_back(port);
        return 1;
    }
    std::vector<Bytes> sent;
    std::vector<DevicePortNum> ports;
};

struct BulkFuzzSide {
    BulkFuzzSide()
        : core(server.manager.get(),
               CMA_tollan::CoreModelSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 3}, 1}),
          state(server.manager.get(), nullptr, StmcSrv_tollan::StateTyp_GeneralVoice), received(16, 0),
          device(nullptr), sendTools(&cmaBridge, &action, &received, &device),
          tools(&core, &sendTools, &state, &action, &group, &received, nullptr, server.manager.get()),
          creator(server.manager.get(), &jobs, &tools, &temporary, nullptr), table(&creator, nullptr, &tools),
          dump(&table, &tools, &bridge, nullptr), request(&table, &tools, &bridge, nullptr) {
        core.multi()->initialize(false);
        for (UINT32 p = 0; p < 16; ++p)
            core.voice(p)->initialize(CMA_tollan::VoiceParameterModel::VoiceType_Normal);
        core.arpeggio()->initialize(false, false, false);
        core.system()->initialize(false);
        core.additional()->initialize(false);
    }

    tollan_fuzz::FuzzServerManager server;
    CMA_tollan::TemporaryCoreModel core;
    CMA_tollan::SendMessageBridge cmaBridge;
    CMA_tollan::ActionStateManagementTool action;
    CMA_tollan::GroupIdManagementTool group;
    CMA_tollan::GeneralStateManagementTool state;
    CMA_tollan::RecevedMidiCtrlManagementTool received;
    CMA_tollan::DeviceIdManagementTool device;
    CMA_tollan::SendMessageTools sendTools;
    CMA_tollan::JobTools tools;
    std::vector<CMA_tollan::JobReceiver*> jobs;
    CMA_tollan::TemporaryCoreModel* temporary = nullptr;
    BulkExecuterCreator creator;
    BulkTable table;
    BulkFuzzBridge bridge;
    BulkDumpReceiver dump;
    BulkRequestReceiver request;
};

BulkFuzzSide* side = nullptr;

Bytes bulkFuzzFrame(UINT8 hi, UINT8 mid, UINT8 lo, UINT8 const* payload, UINT32 size) {
    Bytes m = {
        0xF0, 0x43, 0x00, 0x7F, 0x03, static_cast<UINT8>((size >> 7) & 0x7F), static_cast<UINT8>(size & 0x7F),
        hi,   mid,  lo};
    m.insert(m.end(), payload, payload + size);
    UINT8 sum = 0;
    CheckSumCalculator().getBulkSumValue(m.data(), static_cast<UINT32>(m.size()), sum);
    m.push_back(sum);
    m.push_back(0xF7);
    return m;
}

// An answer the library builds must be a whole, consistent bulk dump message.
void bulkFuzzCheckAnswer(Bytes const& m) {
    check(m.size() >= BulkMsg_Frame, "an answer shorter than a bulk dump");
    check(m.front() == SysEx_Start && m.back() == SysEx_End, "an answer without its frame");
    for (std::size_t i = 1; i + 1 < m.size(); ++i)
        check(m[i] < 0x80, "an answer with a status byte inside");
    check(bulkMessageCount(m.data()) == m.size() - BulkMsg_Frame, "an answer whose count is not its data");
    check(CheckSumCalculator().isCorrectCheckSum(m.data(), static_cast<UINT32>(m.size())),
          "an answer with a wrong checksum");
}

void bulkFuzzCheckAcknowledge(Bytes const& m, UINT8 setting) {
    check(setting != Utility_tollan::DeviceNumber_Off, "acknowledged while the device number is off");
    UINT8 const device = setting < Utility_tollan::DeviceNumber_All ? setting : 0;
    Bytes const expected = {0xF0, 0x43, static_cast<UINT8>(0x60 | device), 0x02, 0xF7};
    check(m == expected, "a wrong acknowledgement");
}

UINT8 bulkFuzzSetting(BulkFuzzSide& s) {
    UINT8 setting = 0;
    s.core.system()->system.param8.get(setting, CMA_tollan::DeviceIdManagementTool::Index_DeviceNumber,
                                       false);
    return setting;
}

void bulkFuzzRecord(BulkFuzzSide& s, UINT8 flags, UINT8 const* address, UINT8 const* payload, UINT32 size) {
    s.bridge.sent.clear();
    s.bridge.ports.clear();
    if (flags & 0x02) {
        Bytes r = {0xF0, 0x43, 0x20, 0x7F, 0x03, address[0], address[1], address[2], 0xF7};
        BDAErr const result = s.request.receiveBulkRequest(r.data(), static_cast<UINT32>(r.size()), 0);
        (void)result;
        for (std::size_t i = 0; i < s.bridge.sent.size(); ++i) {
            check(s.bridge.ports[i] == 0, "an answer on another port");
            bulkFuzzCheckAnswer(s.bridge.sent[i]);
        }
        return;
    }
    Bytes m = (flags & 0x01) ? Bytes(payload, payload + size)
                             : bulkFuzzFrame(address[0], address[1], address[2], payload, size);
    DevicePortNum const port = (flags & 0x04) ? DevicePort_Acknowledge : DevicePort_Editor;
    HeaderAddress const before = s.table.currentHeader();
    bool const malformed = m.size() < BulkMsg_Frame || bulkMessageCount(m.data()) != m.size() - BulkMsg_Frame;
    BDAErr const result = s.dump.receiveBulkDump(m.data(), static_cast<UINT32>(m.size()), port);
    if (malformed) {
        check(result == BDAErrChecker::ERROR_MSG_SIZE, "a malformed dump not refused for its size");
        HeaderAddress const& after = s.table.currentHeader();
        check(after.isSameAddress(before) && after.getBulkBlockType() == before.getBulkBlockType() &&
                  after.getMixPartBankType() == before.getMixPartBankType(),
              "a malformed dump moved the sequence");
    }
    check(s.bridge.sent.size() <= 1, "more than one acknowledgement");
    if (!s.bridge.sent.empty()) {
        check(port == DevicePort_Acknowledge && s.bridge.ports[0] == DevicePort_Acknowledge,
              "acknowledged on another port");
        check(!BDAErrChecker::isError(result), "a refused dump acknowledged");
        // The acknowledgement follows the setting after the block: a system block may carry it.
        bulkFuzzCheckAcknowledge(s.bridge.sent[0], bulkFuzzSetting(s));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatLogsIntoNothing();
    static BulkFuzzSide built;
    side = &built;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    BulkFuzzSide& s = *side;
    UINT8 const setup = data[0];
    s.state.changeState((setup & 0x01) ? StmcSrv_tollan::StateTyp_GeneralMulti
                                       : StmcSrv_tollan::StateTyp_GeneralVoice);
    UINT8 const wanted = (setup & 0x02) ? CMA_tollan::VoiceParameterModel::VoiceType_Drum
                                        : CMA_tollan::VoiceParameterModel::VoiceType_Normal;
    UINT8 type = 0xFF;
    s.core.voice(0)->common.type.get(type, false);
    if (type != wanted) s.core.voice(0)->initialize(wanted);
    UINT8 const* bank = bulkFuzzBanks[(setup >> 2) & 3];
    s.core.multi()->parts[3].voice.set(bank[0], 0, false);
    s.core.multi()->parts[3].voice.set(bank[1], 1, false);
    UINT8 const setting = bulkFuzzSettings[(setup >> 4) & 3];
    s.core.system()->system.param8.set(setting, CMA_tollan::DeviceIdManagementTool::Index_DeviceNumber,
                                       false);
    // A fresh sequence, as the assistant leaves it after an error.
    s.table.initCurrentHeader();
    s.tools.destroyTemporaryModel(s.temporary);
    s.temporary = nullptr;

    UINT32 const n = static_cast<UINT32>(size);
    for (UINT32 at = 1; at + 6 <= n;) {
        UINT8 const flags = data[at];
        UINT8 const* address = data + at + 1;
        UINT32 length = (UINT32(data[at + 4]) << 8) | data[at + 5];
        at += 6;
        if (length > n - at) length = n - at;
        bulkFuzzRecord(s, flags, address, data + at, length);
        // A received system block may have changed the setting.
        if (bulkFuzzSetting(s) != setting)
            s.core.system()->system.param8.set(setting,
                                               CMA_tollan::DeviceIdManagementTool::Index_DeviceNumber, false);
        at += length;
    }
    return 0;
}
