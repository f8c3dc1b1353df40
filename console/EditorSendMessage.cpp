/*
 * Passes MIDI and editor state between the editor core's classes and the instrument's API object,
 * and filters what the model sends. CBridgeToIMemAPI holds the object, and the two senders each
 * own such a bridge and write through it. Bulk dumps go out whatever the online state, and a
 * failed write is reported as a bulk error. A model message first has to pass isSendingMessages,
 * then its declared length is checked against its holder before the bytes behind its head are
 * written.
 */
#include "console/EditorSendMessage.h"

#include "console/VornBankTypes.h"
#include "console/VornBulkError.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "services/events/MemoryHolder.h"
#include "services/events/UDebug.h"
#include "services/model/ModelWholeStore.h"

#include <cstring>

namespace {

// The head of a model message: u32 length (bytes + 4), u32 kind.
constexpr UINT32 kSendMessageHead = 8;

} // namespace

// The cast gives null for a null pointer or another kind of object. The methods below test for
// that, so such a bridge answers false or 0 and drops what it is given.
CBridgeToIMemAPI::CBridgeToIMemAPI(ModelServiceIMemAPI_tollan* memApi)
    : m_memApi(dynamic_cast<VornIMemAPI_tollan*>(memApi)) {}

CBridgeToIMemAPI::~CBridgeToIMemAPI() = default;

bool CBridgeToIMemAPI::writeMIDI(const UINT8* bytes, int length) const {
    return m_memApi && SUCCEEDED(m_memApi->MAPI_writeMIDI(bytes, length));
}

bool CBridgeToIMemAPI::readMIDIFromPort(int port, const UINT8* bytes, int length, bool lacksStart,
                                        bool channelMessage) const {
    return m_memApi && SUCCEEDED(m_memApi->MAPI_readMIDIFromPort(port, bytes, length, lacksStart, channelMessage));
}

bool CBridgeToIMemAPI::isOnline() const {
    return m_memApi && m_memApi->isOnline();
}

bool CBridgeToIMemAPI::isBulkTransmitting() const {
    return m_memApi && m_memApi->isBulkTransmitting();
}

bool CBridgeToIMemAPI::isVoiceMode() const {
    return m_memApi && m_memApi->MAPI_isVoiceMode();
}

bool CBridgeToIMemAPI::isSavedParam() const {
    return m_memApi && m_memApi->MAPI_isSavedParam();
}

void CBridgeToIMemAPI::emitBulkError(int error) const {
    if (VornQObject_tollan* companion = m_memApi ? m_memApi->companion() : nullptr)
        companion->emitBulkError(static_cast<Bulk::Error>(error));
}

void CBridgeToIMemAPI::emitBulkTypeChange(int type) const {
    if (VornQObject_tollan* companion = m_memApi ? m_memApi->companion() : nullptr)
        companion->emitBulkTypeChange(static_cast<Bulk::BulkType>(type));
}

// Reads the part's two bank select values, parameters 1 and 2 of block 45, has the object turn the
// pair into a bank, and answers that bank's type. A pair that gives no bank ends in 0.
int CBridgeToIMemAPI::getPartVoiceBankType(int part) const {
    if (!m_memApi) return 0;
    SINT32 result = 0;
    unsigned const msb = static_cast<unsigned>(m_memApi->MAPI_getIndParam(45, 1, static_cast<short>(part), false, &result));
    unsigned const lsb = static_cast<unsigned>(m_memApi->MAPI_getIndParam(45, 2, static_cast<short>(part), false, &result));
    unsigned bank = 0;
    if (FAILED(m_memApi->MAPI_getVoiceBankFromMSBLSB(msb, lsb, &bank))) return 0;
    return m_memApi->MAPI_getVoiceBankType(static_cast<VoiceBank::Bank>(bank));
}

void CBridgeToIMemAPI::getFavoriteData(std::vector<UINT8>& bytes) const {
    // Cleared first, so that without an object the caller gets an empty vector and not its old
    // bytes.
    bytes.clear();
    if (m_memApi) m_memApi->getFavoriteData(bytes);
}

void CBridgeToIMemAPI::setFavoriteData(std::vector<UINT8> const& bytes) const {
    if (m_memApi) m_memApi->setFavoriteData(bytes);
}

CEditorSendBulk::CEditorSendBulk(BDA_tollan::BulkDumpAssistant* assistant, ModelServiceIMemAPI_tollan* memApi)
    : BulkDumpBridge(assistant), m_bridge(std::make_unique<CBridgeToIMemAPI>(memApi)) {}

CEditorSendBulk::~CEditorSendBulk() = default;

UINT32 CEditorSendBulk::sendBulkMessage(UINT8 const* message, UINT32 length, BDA_tollan::DevicePortNum) {
    if (m_bridge->writeMIDI(message, static_cast<int>(length))) return 1;
    m_bridge->emitBulkError(kBulkErrorWrite);
    return 0;
}

bool CEditorSendBulk::send(const UINT8* message, UINT32 length) {
    bool const written = m_bridge->writeMIDI(message, static_cast<int>(length));
    // Reporting may lead straight back into send. The flag is then still set, so a second failure
    // only returns false and the reports cannot nest without end.
    if (!written && !m_reporting) {
        m_reporting = true;
        m_bridge->emitBulkError(kBulkErrorWrite);
        m_reporting = false;
    }
    return written;
}

CEditorSendMessage_tollan::CEditorSendMessage_tollan(ModelServiceIMemAPI_tollan* memApi)
    : m_bridge(std::make_unique<CBridgeToIMemAPI>(memApi)) {}

CEditorSendMessage_tollan::~CEditorSendMessage_tollan() = default;

bool CEditorSendMessage_tollan::isSendingMessages() {
    // Asked for every value of a whole image: once a store is enough, as whether the
    // editor is on line or sends a bulk does not change with the values it stores.
    std::uint64_t const store = ModelSrv_tollan::WholeImageStore::innermostSerial();
    if (store != 0) {
        // Serial and answer share one atomic word, so a reader cannot pair one store's serial with
        // another's answer, and relaxed order is enough. Serial 5 while sending is kept as 11: 11
        // >> 1 is 5 and the lowest bit is 1. The initial 0 matches no store, as serial 0 means
        // that none is running.
        std::uint64_t const known = m_sendingInStore.load(std::memory_order_relaxed);
        if (known >> 1 == store) return (known & 1) != 0;
    }
    bool const sending = m_bridge->isOnline() || m_bridge->isBulkTransmitting();
    if (store != 0) m_sendingInStore.store(store << 1 | (sending ? 1 : 0), std::memory_order_relaxed);
    return sending;
}

void CEditorSendMessage_tollan::sendMIDICommonMessage(EvtSrv_tollan::MemoryHolder& message) {
    if (!isSendingMessages()) return;
    message.rewind();
    // Without a full head of 8 bytes there is no length to read, so the message is dropped
    // silently.
    if (message.getRestSize() < kSendMessageHead) return;
    UINT32 const head = message.getCurrentOffset(kSendMessageHead);
    UINT32 declared = 0;
    std::memcpy(&declared, message.convertToPointer(head), sizeof declared);
    // The head counts itself by 4. A message longer than the holder is dropped.
    UINT32 const length = declared >= 4 ? declared - 4 : 0;
    // The bytes behind the head, up to the holder's end. A declared 14 means 10 bytes to send,
    // which needs at least 10 here. A declared value below 4 counts as 0 bytes, so that the
    // subtraction cannot wrap round to a huge length.
    UINT32 const available = message.getSizeIncludeHeader() - (head + kSendMessageHead);
    if (length > available) {
        UDebug::dumpError("CEditorSendMessage_tollan::sendMIDICommonMessage:: a message of %u bytes in a holder "
                          "of %u; not sent.\n",
                          unsigned(length), unsigned(available));
        return;
    }
    m_bridge->writeMIDI(message.convertToPointer(head + kSendMessageHead), static_cast<int>(length));
}
