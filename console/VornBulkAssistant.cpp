#include "console/VornBulkAssistant.h"

#include "bulk/BulkDumpAssistant.h"
#include "bulk/JobBulkBDA.h"
#include "console/EditorSendMessage.h"
#include "console/VornIMemAPI.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelDefs.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace {

using VornBulkRecord = CVornBulkAssistant::Record;
using VornBulkAddress = CVornBulkAssistant::Address;

// A run of block addresses: `count` blocks from the first one, the low byte
// counting up (or the mid byte, with midSteps). Type -1 is the kind's own.
struct TVornBulkRun {
    UINT8 high;
    UINT8 mid;
    UINT8 low = 0x00;
    UINT8 count = 1;
    bool midSteps = false;
    SINT8 type = -1;
    // Non-zero: the mid byte used instead when part 1's voice is a drum voice.
    UINT8 drumMid = 0x00;
};

// The runs of each kind, one kind after the other in the order of the types.
// clang-format off
constexpr TVornBulkRun kVornBulkRuns[] = {
    // 0: the multi being edited, the voice of each part, each part's normal voice.
    {.high = 0x0E, .mid = 0x5F},
    {.high = 0x0E, .mid = 0x30, .count = 16},
    {.high = 0x0C, .mid = 0x31, .count = 16},
    // 1: the user quick setups.
    {.high = 0x00, .mid = 0x60, .count = 3, .midSteps = true},
    // 2: master EQ, master effect, the audio-input part.
    {.high = 0x00, .mid = 0x20, .count = 2, .midSteps = true},
    {.high = 0x00, .mid = 0x41},
    // 3: the micro tunings, then their names.
    {.high = 0x00, .mid = 0x30, .count = 8, .midSteps = true},
    {.high = 0x00, .mid = 0x50, .count = 8, .midSteps = true},
    // 4: the voice being edited.
    {.high = 0x0E, .mid = 0x0F, .drumMid = 0x2F},
    // 5 to 7: a user voice bank and its favourites.
    {.high = 0x0C, .mid = 0x0A, .count = 128},
    {.high = 0x71, .mid = 0x0A},
    {.high = 0x0C, .mid = 0x0B, .count = 128},
    {.high = 0x71, .mid = 0x0B},
    {.high = 0x0C, .mid = 0x0C, .count = 128},
    {.high = 0x71, .mid = 0x0C},
    // 8: the user drum bank and its favourites.
    {.high = 0x0C, .mid = 0x28, .count = 32},
    {.high = 0x71, .mid = 0x28},
    // 9: the favourites of the preset banks.
    {.high = 0x71, .mid = 0x00, .count = 8, .midSteps = true},
    {.high = 0x71, .mid = 0x09},
    {.high = 0x71, .mid = 0x21},
    {.high = 0x71, .mid = 0x20},
    // 10: every favourite table, each with its bank's type.
    {.high = 0x71, .mid = 0x00, .count = 8, .midSteps = true, .type = 9},
    {.high = 0x71, .mid = 0x0A, .type = 5},
    {.high = 0x71, .mid = 0x0B, .type = 6},
    {.high = 0x71, .mid = 0x0C, .type = 7},
    {.high = 0x71, .mid = 0x09, .type = 9},
    {.high = 0x71, .mid = 0x21, .type = 9},
    {.high = 0x71, .mid = 0x20, .type = 9},
    {.high = 0x71, .mid = 0x28, .type = 8},
};
// clang-format on

struct TVornBulkKind {
    UINT8 runs;
    bool closing;
};

constexpr TVornBulkKind kVornBulkKinds[] = {
    {3, true}, {1, false}, {2, true}, {2, true}, {1, true}, {2, true},
    {2, true}, {2, true},  {2, true}, {4, true}, {8, false},
};
static_assert(std::size(kVornBulkKinds) == CVornBulkAssistant::kBulkTypeLastPrepared + 1);

constexpr std::size_t vornBulkFirstRun(int type) {
    std::size_t first = 0;
    for (int t = 0; t < type; ++t)
        first += kVornBulkKinds[t].runs;
    return first;
}
static_assert(vornBulkFirstRun(CVornBulkAssistant::kBulkTypeLastPrepared + 1) == std::size(kVornBulkRuns));

constexpr int vornBulkRecordCount(int type) {
    int records = kVornBulkKinds[type].closing ? 1 : 0;
    for (std::size_t r = vornBulkFirstRun(type); r < vornBulkFirstRun(type) + kVornBulkKinds[type].runs; ++r)
        records += kVornBulkRuns[r].count;
    return records;
}
static_assert(vornBulkRecordCount(0) == 34);
static_assert(vornBulkRecordCount(1) == 3);
static_assert(vornBulkRecordCount(5) == 130);
static_assert(vornBulkRecordCount(10) == 15);

// A single voice: 0C, the bank's address byte, the voice number.
struct TVornBulkVoiceBank {
    int bank;
    UINT8 mid;
    SINT32 type;
};

constexpr TVornBulkVoiceBank kVornBulkVoiceBanks[] = {
    {8, 0x0A, 5}, {9, 0x0B, 6}, {10, 0x0C, 7}, {14, 0x28, 8}, {15, 0x31, CVornBulkAssistant::kBulkTypeSingleVoice15},
};
constexpr UINT8 kVornBulkVoiceHigh = 0x0C;
// Address bytes are seven bits.
constexpr int kVornBulkVoiceNumberLimit = 0x7F;

// A multi part's voice header is small next to every other block.
constexpr UINT8 kVornBulkLightHigh = 0x0E;
constexpr UINT8 kVornBulkLightMid = 0x30;
constexpr int kVornBulkLightWeight = 1;
constexpr int kVornBulkWeight = 10;

// Below this a bulk type is one the user interface shows.
constexpr int kVornBulkShownTypeLimit = 10;

// The model's group of a received message.
constexpr UINT32 kVornBulkReceiveGroup = 7;
constexpr unsigned char kVornBulkReceiveSpare = 255;

constexpr UINT32 kVornBulkJobEvents[] = {
    CMA_tollan::EvtTyp_ReflectOfVoice, CMA_tollan::EvtTyp_ReflectOfMulti, CMA_tollan::EvtTyp_ReflectOfSystem,
    CMA_tollan::EvtTyp_StoreOfVoice,   CMA_tollan::EvtTyp_StoreOfMix,     CMA_tollan::EvtTyp_StoreOfMixVoice,
};

bool vornBulkIsLight(const VornBulkAddress& address) {
    return address.high == kVornBulkLightHigh && address.mid == kVornBulkLightMid;
}

} // namespace

// The library's bridge, counting the writes that went out and those that
// failed, so that a step knows whether its block went out, and whether the
// library built anything to send at all.
class CVornBulkAssistant::Sender final : public CEditorSendBulk {
public:
    using CEditorSendBulk::CEditorSendBulk;

    UINT32 sendBulkMessage(UINT8 const* message, UINT32 length, BDA_tollan::DevicePortNum port) override {
        UINT32 const sent = CEditorSendBulk::sendBulkMessage(message, length, port);
        if (sent)
            ++m_writes;
        else
            ++m_failures;
        return sent;
    }
    UINT32 failures() const { return m_failures; }
    UINT32 writes() const { return m_writes; }

private:
    UINT32 m_failures = 0;
    UINT32 m_writes = 0;
};

// ---- construction -------------------------------------------------------------------------

CVornBulkAssistant::CVornBulkAssistant(CMA_tollan::Assistant* model, EvtSrv_tollan::EventPortManager* manager,
                                       ModelServiceIMemAPI_tollan* memApi)
    : m_model(model) {
    m_bridge = std::make_unique<CBridgeToIMemAPI>(memApi);
    if (m_model && manager) {
        for (UINT32 event : kVornBulkJobEvents)
            m_model->getJobReceiver(event, m_jobs);
        m_bda = std::make_unique<BDA_tollan::BulkDumpAssistant>(manager, &m_jobs, &m_model->getBulkReceiver(),
                                                                m_model->getJobTools(), m_model->getWork(), false);
        m_sender = std::make_unique<Sender>(m_bda.get(), memApi);
    }
    m_queue.clear();
}

CVornBulkAssistant::~CVornBulkAssistant() {
    m_bridge.reset();
    m_sender.reset();
    if (m_bda && m_model) {
        // The library's jobs go with it: the model keeps no pointer to them.
        std::vector<CMA_tollan::JobReceiver*>& receivers = m_model->getBulkReceiver();
        CMA_tollan::JobReceiver* const own[] = {m_bda->normalVoiceJob(), m_bda->drumVoiceJob(), m_bda->mixJob(),
                                                m_bda->allJob()};
        std::erase_if(receivers, [&own](CMA_tollan::JobReceiver* job) {
            return std::find(std::begin(own), std::end(own), job) != std::end(own);
        });
    }
    m_bda.reset();
    m_queue.clear();
}

// ---- preparing ------------------------------------------------------------------------------

int CVornBulkAssistant::weightOf(const Record& record) {
    return vornBulkIsLight(record.address) ? kVornBulkLightWeight : kVornBulkWeight;
}

int CVornBulkAssistant::editBufferType(int type, bool voiceMode) {
    if (type != kBulkTypeEditBuffer) return type;
    return voiceMode ? kBulkTypeVoiceEditBuffer : kBulkTypeMultiEditBuffer;
}

bool CVornBulkAssistant::isDrumVoice() const {
    CMA_tollan::VoiceParameterModel* voice = m_model ? m_model->coreModel.voice(0) : nullptr;
    UINT8 type = CMA_tollan::VoiceParameterModel::VoiceType_Normal;
    return voice && voice->common.type.get(type, false) == ModelSrv_tollan::ModelResult_Done &&
           type == CMA_tollan::VoiceParameterModel::VoiceType_Drum;
}

void CVornBulkAssistant::appendKind(int type) {
    std::size_t const first = vornBulkFirstRun(type);
    bool const drum = isDrumVoice();
    for (std::size_t r = first; r < first + kVornBulkKinds[type].runs; ++r) {
        TVornBulkRun const& run = kVornBulkRuns[r];
        SINT32 const recordType = run.type < 0 ? type : run.type;
        UINT8 const mid = run.drumMid && drum ? run.drumMid : run.mid;
        for (UINT8 n = 0; n < run.count; ++n) {
            VornBulkAddress const address = run.midSteps
                                                ? VornBulkAddress(run.high, UINT8(mid + n), run.low)
                                                : VornBulkAddress(run.high, mid, UINT8(run.low + n));
            m_queue.emplace_back(address, recordType);
        }
    }
    if (kVornBulkKinds[type].closing) m_queue.push_back(kClosingRecord);
}

void CVornBulkAssistant::recomputeWeight() {
    m_totalWeight = remainingWeight();
}

int CVornBulkAssistant::remainingWeight() const {
    return std::accumulate(m_queue.begin(), m_queue.end(), 0,
                           [](int sum, const Record& record) { return sum + weightOf(record); });
}

int CVornBulkAssistant::prepareBulk(int type) {
    if (type < 0 || type > kBulkTypeLastPrepared) return 0;
    appendKind(type);
    recomputeWeight();
    return 1;
}

int CVornBulkAssistant::prepareVoiceBulk(int bank, int number) {
    auto const found = std::find_if(std::begin(kVornBulkVoiceBanks), std::end(kVornBulkVoiceBanks),
                                     [bank](const TVornBulkVoiceBank& row) { return row.bank == bank; });
    // A number past seven bits would not fit the request's address byte.
    if (found == std::end(kVornBulkVoiceBanks) || number < 0 || number > kVornBulkVoiceNumberLimit) return 0;
    m_queue.emplace_back(VornBulkAddress(kVornBulkVoiceHigh, found->mid, UINT8(number)), found->type);
    // Several voices in a row end with one closing record.
    std::erase_if(m_queue, [](const Record& record) { return record.address == kClosingAddress; });
    m_queue.push_back(kClosingRecord);
    recomputeWeight();
    return 1;
}

// ---- steps ------------------------------------------------------------------------------------

CVornBulkAssistant::Address CVornBulkAssistant::takeNext() {
    Record const record = m_queue.front();
    m_queue.pop_front();
    if (record.bulkType != m_lastBulkType) {
        m_lastBulkType = record.bulkType;
        if (record.bulkType < kVornBulkShownTypeLimit && m_bridge) m_bridge->emitBulkTypeChange(record.bulkType);
    }
    return record.address;
}

int CVornBulkAssistant::sendNextBulk() {
    // A block the library builds no dump for (the voice edit buffer while the
    // model is in multi mode) asks nothing of the instrument, and no
    // acknowledgement comes for it: the next block goes in its place.
    bool passed = false;
    for (;;) {
        if (m_queue.empty()) {
            m_lastBulkType = kBulkTypeNone;
            return passed ? kStepNothingLeft : 0;
        }
        m_direction = kDirectionSend;
        Address const address = takeNext();
        if (address == kClosingAddress) return sendClosingDump();
        if (!m_bda || !m_sender) return 0;

        // As if the instrument had asked for the block: the library builds its
        // dump from the model and sends it through the bridge.
        VornEditorMidi_tollan::CBulkDumpRequest request;
        request.setAddress(address);
        request.setDeviceNumber(m_deviceNumber);
        std::array<UINT8, VornEditorMidi_tollan::CBulkDumpRequest::kLength> bytes{};
        std::copy_n(request.message(), bytes.size(), bytes.begin());
        UINT32 const failuresBefore = m_sender->failures();
        UINT32 const writesBefore = m_sender->writes();
        BDA_tollan::BulkMsgType const answer =
            m_bda->receiveBulkDump(bytes.data(), UINT32(bytes.size()), BDA_tollan::DevicePort_Editor);
        // A block that did not leave whole is no block under way.
        if (m_sender->failures() != failuresBefore) return 0;
        if (answer != BDA_tollan::BulkMsgType_BulkRequest) return 0;
        if (m_sender->writes() != writesBefore) return kStepDone;
        passed = true;
    }
}

int CVornBulkAssistant::requestNextBulk() {
    if (m_queue.empty()) {
        m_lastBulkType = kBulkTypeNone;
        return 0;
    }
    m_direction = kDirectionRequest;
    // Each request is answered by one dump that counts (a footer, a single
    // block): the step waits for as many as it wrote, so it ends with its own
    // answers and none is left over for the next one.
    int written = 0;
    for (;;) {
        // A failed write aborts the transfer, which empties the queue.
        if (m_queue.empty()) {
            m_lastBulkType = kBulkTypeNone;
            return 0;
        }
        Address const address = takeNext();
        if (address == kClosingAddress) continue;
        VornEditorMidi_tollan::CBulkDumpRequest request;
        request.setAddress(address);
        request.setDeviceNumber(m_deviceNumber);
        if (!m_sender || !m_sender->send(request.message(), UINT32(request.length()))) return 0;
        ++written;
        // The part voice headers are tiny: a run of them goes together with the
        // record that follows it.
        if (vornBulkIsLight(address)) continue;
        return written;
    }
}

int CVornBulkAssistant::progress() const {
    if (m_totalWeight <= 0) return 0;
    if (m_queue.empty()) return 100;
    int const done = (m_totalWeight - remainingWeight()) * 100 / m_totalWeight;
    return std::clamp(done, 0, 99);
}

void CVornBulkAssistant::abort() {
    m_queue.clear();
    m_totalWeight = 0;
    m_direction = kDirectionRequest;
}

int CVornBulkAssistant::sendClosingDump() {
    if (!m_sender) return 0;
    VornEditorMidi_tollan::CBulkDump closing;
    closing.setAddress(kClosingAddress);
    closing.setDeviceNumber(m_deviceNumber);
    closing.setCheckSum();
    return m_sender->send(closing.message(), UINT32(closing.length())) ? 1 : 0;
}

// ---- received dumps and single parameters -----------------------------------------------------

bool CVornBulkAssistant::deliverBulkBlock(const UINT8* bytes, UINT32 length) {
    if (!m_bda || !bytes || length == 0) return false;
    // The library takes a writable message.
    std::vector<UINT8> message(bytes, bytes + length);
    if (m_bda->checkBulkDumpMessage(message.data(), length) != BDA_tollan::BulkMsgType_BulkDump) return false;
    m_bda->receiveBulkDump(message.data(), length, BDA_tollan::DevicePort_Editor);
    return true;
}

bool CVornBulkAssistant::sendParameter(const Address& address) {
    if (!m_model) return false;
    VornEditorMidi_tollan::CParameterRequest request;
    request.setAddress(address);
    request.setDeviceNumber(m_deviceNumber);
    return m_model->receiveSystemExclusive(UINT32(request.length()), request.message(), kVornBulkReceiveGroup,
                                           kVornBulkReceiveSpare) == 1;
}

int CVornBulkAssistant::requestParameter(const Address& address) {
    if (!m_sender) return 0;
    VornEditorMidi_tollan::CParameterRequest request;
    request.setAddress(address);
    request.setDeviceNumber(m_deviceNumber);
    return m_sender->send(request.message(), UINT32(request.length())) ? 1 : 0;
}
