#include "console/MidiReceive.h"
#include "console/VornSyncEntry.h"

#include "console/IdentityRequest.h"
#include "console/SyncManager.h"
#include "console/VornAssistant.h"
#include "console/VornBulkError.h"
#include "bulk/CheckSumCalculator.h"
#include "console/VornIMemAPI.h"
#include "console/VornPreferences.h"
#include "console/VornQObject.h"
#include "framework/appserver/MarshallEvent.h"
#include "framework/memapi/MemAPIGuards.h"
#include "framework/utilities/Utilities.h"

#include "IPrefsQuery.h"

#include <QLoggingCategory>
#include <QVariant>

#include <utility>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

// Its debug lines (a message dropped, as a faulty link drops hundreds) are off
// unless asked for: QT_LOGGING_RULES="tollan.console.midireceive.debug=true".
Q_LOGGING_CATEGORY(lcMidiReceive, "tollan.console.midireceive", QtWarningMsg)

namespace {

// A meter reply on its way from a receive thread to the companion's thread, in
// a buffer of its own: the listeners read it while it is emitted there.
class TMeterEvent : public TMarshallEvent_tollan {
public:
    TMeterEvent(VornQObject_tollan* companion, const unsigned char* message, int length)
        : TMarshallEvent_tollan(companion, PlainCallback(nullptr)), m_length(length) {
        std::memcpy(m_bytes.data(), message, std::size_t(std::min(length, int(m_bytes.size()))));
    }
    void process() override {
        QObject* target = nullptr;
        if (!resolveTarget(target)) return;
        if (auto* companion = qobject_cast<VornQObject_tollan*>(target))
            emit companion->meterLevelReceived(m_length, m_bytes.data());
    }

private:
    std::array<unsigned char, CMidiReceive::kMeterBytes> m_bytes{};
    int m_length;
};

using VornEditorMidi_tollan::Address;

// Parameter-change addresses the dispatcher knows.
constexpr Address kMidiReceiveHeartBeatReply{0x70, 0x01, 0x00};
constexpr Address kMidiReceiveHeartBeatPoll{0x70, 0x00, 0x06};
constexpr Address kMidiReceiveModeRequest{0x0A, 0x00, 0x01};
constexpr Address kMidiReceiveModeReport{0x70, 0x06, 0x00};
constexpr Address kMidiReceiveCompare{0x0A, 0x00, 0x02};
constexpr Address kMidiReceiveTempoSource{0x70, 0x07, 0x00};
constexpr Address kMidiReceiveAudioSetup{0x00, 0x00, 0x27};
constexpr Address kMidiReceiveAudioSetupReport{0x70, 0x02, 0x01};
constexpr Address kMidiReceiveQuickSetupReport{0x70, 0x02, 0x00};
constexpr Address kMidiReceiveVoiceChangeReport{0x70, 0x00, 0x00};
constexpr Address kMidiReceiveMultiChanged{0x70, 0x00, 0x03};
constexpr Address kMidiReceiveMultiSelected{0x70, 0x00, 0x04};
constexpr Address kMidiReceiveVoiceSelected{0x70, 0x00, 0x05};
constexpr Address kMidiReceiveVoiceModeVoiceNumber{0x65, 0x00, 0x02};
constexpr UINT8 kMidiReceivePartVoiceNumberHigh = 0x37;
constexpr UINT8 kMidiReceivePartVoiceNumberLow = 0x03;
// While a bulk runs these reach the model even though they are protocol messages.
constexpr Address kMidiReceiveBulkTimeAddresses[] = {
    {0x64, 0x01, 0x00}, {0x64, 0x00, 0x00}, {0x70, 0x03, 0x00}, {0x70, 0x04, 0x00},
    {0x70, 0x05, 0x00}, {0x65, 0x00, 0x00}, {0x65, 0x00, 0x01}, {0x65, 0x00, 0x02}};
static_assert(std::size(kMidiReceiveBulkTimeAddresses) == 8);
// The closing dump that a 0C dump leaves to be delivered.
constexpr Address kMidiReceiveClosingDump{0x11, 0x00, 0x00};
// A voice dump of the part in the low byte: its compare image is taken again.
constexpr Address kMidiReceivePartVoiceDump{0x0F, 0x30, 0x00};
constexpr UINT8 kMidiReceiveDumpHighDeferred = 0x0C;

// Offsets of received messages.
constexpr int kMidiReceiveStatusIndex = 2;
// A parameter change: F0 43 1n 7F 03 aH aM aL v F7; a dump is longer.
constexpr int kMidiReceiveShortestAnswer = 10;
constexpr int kMidiReceiveHighIndex = 5;
constexpr int kMidiReceiveValueIndex = 8;
// What each kind needs: its value; the part, bank and number of a voice-change
// report (bytes 8 to 10, then F7).
constexpr int kMidiReceiveValueLength = kMidiReceiveValueIndex + 1;
constexpr int kMidiReceiveVoiceChangeLength = 12;
constexpr UINT8 kMidiReceiveEditFlagHigh = 0x71;
constexpr UINT8 kMidiReceiveMeterHighs[] = {0x61, 0x62, 0x63};
constexpr UINT8 kMidiReceiveSystemHigh = 0x00;

// MAPI_voiceChange of a received report: the bank-select MSB it always carries.
constexpr unsigned kMidiReceiveReportMsb = 63;

constexpr int kMidiReceiveOffline = 0;
constexpr int kMidiReceiveConnected = 1;
constexpr int kMidiReceiveOnline = 2;
constexpr int kMidiReceiveVoiceMode = 0;
constexpr int kMidiReceiveMultiMode = 5;
constexpr int kMidiReceiveBulkMulti = 0;
constexpr int kMidiReceiveBulkVoice = 4;

constexpr int kMidiReceiveMsPerDay = 24 * 60 * 60 * 1000;


bool midiReceiveIsParameterChange(int length, const unsigned char* message) {
    return VornEditorMidi_tollan::CParameterChange().compareMessageKind(length, message);
}

// F0 7E <device> 06 02 ... F7, the identity reply's whole length.
bool midiReceiveIsIdentityReply(int length, const unsigned char* message) {
    return message && length == CIdentityRequest::kReplyLength && message[0] == 0xF0 &&
           message[CIdentityRequest::kReplyUniversalIndex] == CIdentityRequest::kReplyUniversal &&
           message[3] == 0x06 && message[4] == 0x02 && message[length - 1] == 0xF7;
}

bool midiReceiveIsMeterHigh(UINT8 high) {
    return std::find(std::begin(kMidiReceiveMeterHighs), std::end(kMidiReceiveMeterHighs), high) !=
           std::end(kMidiReceiveMeterHighs);
}

} // namespace

CMidiReceive::CMidiReceive(VornIMemAPI_tollan* memApi, VornQObject_tollan* companion)
    : QObject(nullptr), m_memApi(memApi), m_companion(companion) {
    qRegisterMetaType<VornEditorMidi::Address>("VornEditorMidi::Address");
}

CMidiReceive::~CMidiReceive() = default;

// ---- main stage ------------------------------------------------------------------------------

bool CMidiReceive::receiveMessage(int length, const unsigned char* message, bool channelMessage) {
    if (!message || length <= 0) return false;
    if (channelMessage) {
        // Only three-byte notes come here; anything else is nothing to show.
        if (length < 3 || !m_companion) return true;
        int const channel = message[0] & 0x0F;
        switch (message[0] & 0xF0) {
        case 0x80:
            m_companion->emitNoteOff(channel, message[1], message[2]);
            break;
        case 0x90:
            if (message[2] != 0)
                m_companion->emitNoteOn(channel, message[1], message[2]);
            else
                m_companion->emitNoteOff(channel, message[1], 0);
            break;
        default:
            break;
        }
        return true;
    }

    if (m_memApi) {
        if (CIdentityRequest* identity = m_memApi->MAPI_getIdentityRequest())
            if (identity->receiveIdentityReply(length, message)) return true;
    }

    m_dispatchedOffline = false;
    bool const handled = dispatchSystemExclusive(length, message);
    // Whatever became of it, listeners hear of every parameter change (the kind
    // test guarantees its first data byte).
    if (midiReceiveIsParameterChange(length, message)) {
        Address const address = VornEditorMidi_tollan::CParameterChange().getAddress(length, message);
        int const device = message[kMidiReceiveStatusIndex] & 0x0F;
        if (m_keepHeardChanges.load()) {
            {
                // The data run from the value to the end byte.
                std::lock_guard<std::mutex> lock(m_heardMutex);
                m_heardChanges.push_back({address, device,
                                          std::vector<UINT8>(message + kMidiReceiveValueIndex, message + length - 1),
                                          m_dispatchedOffline});
            }
            if (m_companion)
                QMetaObject::invokeMethod(m_companion, "takeStoreAnswers", Qt::QueuedConnection);
        }
        emit parameterChangeReceive(address, message[kMidiReceiveValueIndex], device);
    }
    return handled;
}

void CMidiReceive::keepHeardChanges(bool on) {
    m_keepHeardChanges.store(on);
}

std::vector<CMidiReceive::HeardChange> CMidiReceive::takeHeardChanges() {
    std::lock_guard<std::mutex> lock(m_heardMutex);
    return std::exchange(m_heardChanges, {});
}

bool CMidiReceive::dispatchSystemExclusive(int length, const unsigned char* message) {
    // 1. Another instrument's message.
    if (!isOwnDeviceNumber(length, message)) return true;

    bool const change = midiReceiveIsParameterChange(length, message);
    Address const address =
        change ? VornEditorMidi_tollan::CParameterChange().getAddress(length, message) : Address();
    auto changeTo = [&](const Address& a) { return change && address == a; };

    // 2. Addresses a synchronisation does not want to hear of.
    if (change && isIgnoredAddress(address)) return true;
    // 3, 4.
    if (handleBulkAcknowledge(length, message)) return true;
    if (VornEditorMidi_tollan::isBulkDump(length, message) && handleBulkDump(length, message)) return true;
    // 5.
    if (changeTo(kMidiReceiveModeRequest) || changeTo(kMidiReceiveModeReport)) return handleMode(length, message);

    bool const transmitting = isBulkTransmitting();
    // 6.
    if (transmitting && change &&
        std::find(std::begin(kMidiReceiveBulkTimeAddresses), std::end(kMidiReceiveBulkTimeAddresses), address) !=
            std::end(kMidiReceiveBulkTimeAddresses)) {
        modelReceiveSysEx(length, message);
        return true;
    }
    // 7. The value is byte 8: the kind test has made sure it is there.
    if ((isOnline() || transmitting) && length >= kMidiReceiveValueLength) {
        if (changeTo(kMidiReceiveAudioSetup) || changeTo(kMidiReceiveAudioSetupReport)) {
            writeEditorState(kBlockEditorState, kStateSelectAudioSetup, message[kMidiReceiveValueIndex] + 1);
            return true;
        }
        if (changeTo(kMidiReceiveQuickSetupReport)) {
            writeEditorState(kBlockEditorState, kStateSelectQuickSetup, message[kMidiReceiveValueIndex] + 1);
            return true;
        }
    }
    // 8. System parameters of a running bulk; only byte 5 is looked at.
    if (transmitting && length > kMidiReceiveHighIndex && message[kMidiReceiveHighIndex] == kMidiReceiveSystemHigh) {
        modelReceiveSysEx(length, message);
        return true;
    }
    // 9.
    if (changeTo(kMidiReceiveCompare) && handleCompare(length, message)) return true;
    // 10. Wherever the tempo comes from, online or not.
    if (changeTo(kMidiReceiveTempoSource)) {
        writeEditorState(kBlockEditorState, kStateTempoInternalExternal, message[kMidiReceiveValueIndex]);
        return true;
    }
    // 11. The rest only matters while in step with the instrument.
    if (!isOnline()) {
        m_dispatchedOffline = true;
        return true;
    }
    // 12.
    if (length > kMidiReceiveHighIndex && message[kMidiReceiveHighIndex] == kMidiReceiveEditFlagHigh) {
        if (modelReceiveSysEx(length, message)) {
            writeEditorState(kBlockEditFlag, kEditFlagAll, 1);
            return true;
        }
    }
    // 13.
    if (handleMeter(length, message)) return true;
    // 14 to 16: the instrument's edit buffer changed under the editor.
    if (changeTo(kMidiReceiveMultiSelected)) {
        if (isParameterSendQuiet()) requestEditBufferBulk(kMidiReceiveBulkMulti);
        return true;
    }
    if (changeTo(kMidiReceiveMultiChanged)) {
        requestEditBufferBulk(kMidiReceiveBulkMulti);
        return true;
    }
    if (changeTo(kMidiReceiveVoiceSelected)) {
        if (isParameterSendQuiet()) requestEditBufferBulk(kMidiReceiveBulkVoice);
        return true;
    }
    // 17.
    if (changeTo(kMidiReceiveVoiceChangeReport) && handleVoiceChangeReport(length, message)) return true;
    // 18. A voice number the editor itself just set is the instrument's echo of it.
    bool const partVoiceNumber = change && address.high == kMidiReceivePartVoiceNumberHigh &&
                                 address.low == kMidiReceivePartVoiceNumberLow;
    if (partVoiceNumber || changeTo(kMidiReceiveVoiceModeVoiceNumber)) {
        if (m_memApi && !m_memApi->isExecuteVoiceChange(address.mid)) return true;
    }
    // 19.
    return modelReceiveSysEx(length, message);
}

bool CMidiReceive::handleBulkAcknowledge(int length, const unsigned char* message) {
    if (!VornEditorMidi_tollan::isBulkAcknowledge(length, message)) return false;
    // Counted under the object's lock, as the pre-stage counts dumps: a step started
    // elsewhere writes its block and then resets the count to its own replies, and an
    // acknowledgement counted in between would be lost and the transfer would stall.
    TMemAPILocker lock(m_memApi);
    // Only a step that sent waits for it; one that asks waits for dumps.
    if (m_expectedKind.load() != int(ReplyKind::Acknowledgements)) {
        qCDebug(lcMidiReceive) << "an acknowledgement no step waits for: not counted";
        return true;
    }
    if (m_receivedReplies.fetch_add(1) + 1 == m_expectedReplies.load() && m_memApi) m_memApi->MAPI_sendNextBulk();
    return true;
}

bool CMidiReceive::handleBulkDump(int length, const unsigned char* message) {
    if (!VornEditorMidi_tollan::isValidCheckSum(length, message)) {
        // The transfer's end says it in the status bar; one line per dump would flood the terminal.
        qCDebug(lcMidiReceive) << "bulk dump of" << length << "bytes with a wrong checksum: dropped";
        if (m_companion) m_companion->emitBulkError(Bulk::kErrorCheckSum);
        return true;
    }
    Address address = VornEditorMidi_tollan::CBulkDump().getAddress(length, message);
    UINT8 const part = address.low;
    address.low = 0;

    bool const updates = m_memApi && m_memApi->MAPI_isUpdatesEnabled();
    if (updates) m_memApi->MAPI_setUpdatesEnabled(false);
    bool const delivered = modelDeliverBulkBlock(length, message);
    if (updates) m_memApi->MAPI_setUpdatesEnabled(true);

    if (delivered && VornEditorMidi_tollan::isBulkDumpHigh71(length, message))
        writeEditorState(kBlockEditFlag, kEditFlagAll, 1);
    if (address == kMidiReceivePartVoiceDump && m_memApi) m_memApi->MAPI_initialVoiceParam(part);
    if (address.high == kMidiReceiveDumpHighDeferred) m_deferredClosing.store(1);
    return delivered;
}

bool CMidiReceive::handleMode(int length, const unsigned char* message) {
    if (length < kMidiReceiveValueLength) return true;
    int const value = message[kMidiReceiveValueIndex];
    writeEditorState(kBlockEditorState, kStateModeOnHardwareSide, value);
    bool const transmitting = isBulkTransmitting();
    if (!isOnline() && !transmitting) return true;
    if (value == kMidiReceiveVoiceMode || value == kMidiReceiveMultiMode) {
        // The mode the editor is in (the answer to a request of its own, late
        // after a cancelled synchronisation) changes nothing: still in step.
        bool const changed = !m_memApi || m_memApi->MAPI_getIndParam(kBlockEditorState, kStateMode, 0, false,
                                                                      nullptr) != value;
        writeEditorState(kBlockEditorState, kStateMode, value);
        if (!transmitting && changed) {
            writeEditorState(kBlockEditorState, kStateOnline, kMidiReceiveConnected);
            if (m_memApi && m_memApi->MAPI_prefs())
                m_memApi->openSyncDialogFor(int(Vorn_SyncEntry::OpenReason::InstrumentModeChanged), false);
        }
    } else {
        // A mode the editor does not show (a job or a utility screen).
        writeEditorState(kBlockEditorState, kStateOnline, kMidiReceiveConnected);
        if (m_memApi) m_memApi->MAPI_cancelCompare();
    }
    return true;
}

bool CMidiReceive::handleCompare(int length, const unsigned char* message) {
    if (length < kMidiReceiveValueLength) return true;
    bool const on = message[kMidiReceiveValueIndex] == 1;
    if (on && abortRunningAutoSync()) return true;
    if (!isOnline()) return false;
    if (m_memApi) m_memApi->emitSelfCompare(on);
    return true;
}

bool CMidiReceive::handleMeter(int length, const unsigned char* message) {
    if (length <= kMidiReceiveHighIndex || !midiReceiveIsMeterHigh(message[kMidiReceiveHighIndex]) ||
        (message[kMidiReceiveStatusIndex] & 0xF0) != 0x10)
        return false;
    if (length < kMeterBytes) {
        qCDebug(lcMidiReceive) << "meter message of" << length << "bytes, fewer than" << kMeterBytes << ": dropped";
        return true;
    }
    if (!m_companion) return true;
    // The listeners read the buffer, which holds the first kMeterBytes bytes only.
    int const passed = std::min(length, int(kMeterBytes));
    if (NS_Utilities_tollan::mainThreadRunning()) {
        std::memcpy(m_meterBuffer, message, kMeterBytes);
        emit m_companion->meterLevelReceived(passed, m_meterBuffer);
        return true;
    }
    // From a receive thread the listeners (on the user-interface thread) would
    // read a shared buffer after the next meter reply had overwritten it: each
    // reply travels in a copy of its own and is emitted there.
    TMarshallEvent_tollan::post(std::make_unique<TMeterEvent>(m_companion, message, passed));
    return true;
}

bool CMidiReceive::handleVoiceChangeReport(int length, const unsigned char* message) {
    if (length < kMidiReceiveVoiceChangeLength) {
        qCDebug(lcMidiReceive) << "voice-change report of" << length << "bytes, fewer than"
                               << kMidiReceiveVoiceChangeLength << ": dropped";
        return true;
    }
    if (!modelReceiveSysEx(length, message)) return false;
    if (m_memApi) {
        // The instrument changed the voice itself: nothing of it goes back. Only
        // this thread's echo is held back; the user interface goes on sending.
        TStopSendScope stopped(m_memApi, TStopSendScope::Reach::ThisThread);
        m_memApi->MAPI_voiceChange(message[kMidiReceiveValueIndex], kMidiReceiveReportMsb,
                                   message[kMidiReceiveValueIndex + 1], message[kMidiReceiveValueIndex + 2], true,
                                   false);
    }
    return true;
}

bool CMidiReceive::isParameterSendQuiet() const {
    int const sent = m_parameterSendMs.load();
    // Never finished: long ago.
    if (sent < 0) return true;
    QTime const now = currentTime();
    if (!now.isValid()) return true;
    // Whole seconds of the clock, as QTime::secsTo counts them.
    int const seconds = now.msecsSinceStartOfDay() / 1000 - sent / 1000;
    // A finish before midnight reads negative: long past as well.
    if (seconds < 0) return true;
    return seconds >= kParameterSendQuietSecs;
}

void CMidiReceive::completeDeferredBulk() {
    if (m_deferredClosing.load() == 0 || !m_memApi) return;
    IPrefsQuery* prefs = m_memApi->MAPI_prefs();
    if (!prefs) return;
    VornEditorMidi_tollan::CBulkDump closing;
    closing.setAddress(kMidiReceiveClosingDump);
    closing.setDeviceNumber(prefs->value(kPrefDeviceNumber).toInt());
    closing.setCheckSum();
    m_deferredClosing.store(0);
    modelDeliverBulkBlock(closing.length(), closing.message());
}

// ---- pre-stage --------------------------------------------------------------------------------

bool CMidiReceive::preReceiveMessage(int length, const unsigned char* message, bool channelMessage) {
    if (channelMessage) return true;
    if (!isOwnDeviceNumber(length, message)) {
        // This maker's message for another device number: an instrument set to
        // another number answers so, and would else look silent.
        if (message && length >= 4 && message[0] == 0xF0 && message[1] == 0x43 && message[length - 1] == 0xF7 &&
            (message[kMidiReceiveStatusIndex] & 0x0F) != deviceNumber()) {
            m_runOtherDevice.store(message[kMidiReceiveStatusIndex] & 0x0F);
            // The first one since the editor's own: the off-line reason changes.
            if (m_otherDeviceSinceOwn.exchange(message[kMidiReceiveStatusIndex] & 0x0F) < 0 && m_companion)
                m_companion->connectionInputsChanged(false);
        } else if (midiReceiveIsIdentityReply(length, message)) {
            bool const ours = std::memcmp(message + CIdentityRequest::kReplyModelIndex, CIdentityRequest::kReplyModel,
                                          sizeof CIdentityRequest::kReplyModel) == 0;
            m_identitySinceOwn.store(SINT32(message[kMidiReceiveStatusIndex]) | (ours ? kIdentityOurs : 0));
            if (m_companion) m_companion->connectionInputsChanged(false);
        }
        return false;
    }
    m_otherDeviceSinceOwn.store(-1);
    m_identitySinceOwn.store(-1);
    // A parameter change or dump shorter than the shortest whole one lost
    // bytes, and so did a dump shorter than its own byte count says.
    namespace midi = VornEditorMidi_tollan;
    const bool cut = ((message[kMidiReceiveStatusIndex] & 0xE0) == 0 && length < kMidiReceiveShortestAnswer) ||
                     (midi::isBulkDump(length, message) &&
                      UINT32(length) - BDA_tollan::BulkMsg_Frame < BDA_tollan::bulkMessageCount(message));
    if (cut) {
        m_runCutMessages.fetch_add(1);
        m_cutMessagesHeard.fetch_add(1);
    } else
        m_runOwnMessages.fetch_add(1);
    if (m_companion) m_companion->ownAnswerHeard();

    if (midiReceiveIsParameterChange(length, message)) {
        Address const address = VornEditorMidi_tollan::CParameterChange().getAddress(length, message);
        if (address == kMidiReceiveHeartBeatReply || address == kMidiReceiveHeartBeatPoll) {
            handleHeartBeat();
            return true;
        }
    }

    if (midi::isBulkDumpHigh0C(length, message) || midi::isEmptyBulkDumpHigh0F(length, message) ||
        midi::isSystemBulkDump(length, message) || midi::isBulkDumpHigh71(length, message)) {
        TMemAPILocker lock(m_memApi);
        // Only a step that asked waits for it: the late answer of an earlier
        // step never stands for the acknowledgement of a block sent now.
        if (m_expectedKind.load() != int(ReplyKind::Dumps)) return true;
        if (m_receivedReplies.fetch_add(1) + 1 == m_expectedReplies.load())
            return m_memApi && m_memApi->MAPI_requestNextBulk() >= 0;
    }
    return true;
}

void CMidiReceive::handleHeartBeat() {
    if (!m_memApi) return;
    CIdentityRequest* identity = m_memApi->MAPI_getIdentityRequest();
    if (!identity) return;
    bool const offline =
        m_memApi->MAPI_getIndParam(kBlockEditorState, kStateOnline, 0, false, nullptr) == kMidiReceiveOffline;
    if (!offline) {
        if (identity->isActiveSensePhase()) identity->restartIdentity();
        return;
    }
    writeEditorState(kBlockEditorState, kStateOnline, kMidiReceiveConnected);
    if (identity->isActiveSensePhase()) {
        identity->restartIdentity();
        return;
    }
    IPrefsQuery* prefs = m_memApi->MAPI_prefs();
    if (!prefs) return;
    // Ask which mode the instrument is in; its answer puts the editor in step.
    VornEditorMidi_tollan::CParameterRequest request;
    request.setAddress(kMidiReceiveModeRequest);
    request.setDeviceNumber(prefs->value(kPrefDeviceNumber).toInt());
    m_memApi->MAPI_writeMIDI(request.message(), request.length());
    m_memApi->openSyncDialogFor(int(Vorn_SyncEntry::OpenReason::InstrumentFound),
                                prefs->value(kPrefAutoSyncOnConnect).toInt() != 0);
}

// ---- bulk requests -------------------------------------------------------------------------------

void CMidiReceive::setExpectedReplyNum(int n, ReplyKind kind) {
    m_expectedKind.store(int(n < 0 ? ReplyKind::None : kind));
    m_expectedReplies.store(n);
    m_receivedReplies.store(0);
}

bool CMidiReceive::requestEditBufferBulk(int bulkType) {
    if (!m_memApi) return false;
    std::atomic<SINT32>& pending = bulkType == kMidiReceiveBulkMulti ? m_pending0 : m_pending4;
    TMemAPILocker lock(m_memApi);
    if (m_bulkWaiting.load() != 0 || !m_memApi->MAPI_trySetSyncReadyFlag()) {
        // Not lost: the end of the running transfer asks for it.
        pending.store(1);
        return true;
    }
    pending.store(0);
    m_bulkWaiting.store(1);
    if (m_companion) {
        emit m_companion->waitBulk(true);
        connect(m_companion, &VornQObject_tollan::bulkEnd, this, &CMidiReceive::bulkEnded,
                Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection));
    }
    m_memApi->MAPI_setUpdatesEnabled(false);
    HRESULT result = m_memApi->MAPI_prepareBulk(Bulk::BulkType(bulkType));
    if (result >= 0) result = m_memApi->MAPI_requestNextBulk();
    if (result >= 0) return true;

    // No bulk end will come for a request that never went out.
    qCWarning(lcMidiReceive) << "edit-buffer request of bulk type" << bulkType << "failed with" << Qt::hex
                             << UINT32(result) << ": the wait is released";
    releaseBulkWait();
    if (m_companion) emit m_companion->waitBulk(false);
    m_memApi->MAPI_resetSyncReadyFlag();
    return false;
}

void CMidiReceive::releaseBulkWait() {
    if (m_bulkWaiting.exchange(0) == 0) return;
    if (m_companion) disconnect(m_companion, &VornQObject_tollan::bulkEnd, this, &CMidiReceive::bulkEnded);
    if (m_memApi) m_memApi->MAPI_setUpdatesEnabled(true);
}

void CMidiReceive::bulkEnded() {
    if (!m_memApi) return;
    TMemAPILocker lock(m_memApi);
    releaseBulkWait();
    m_memApi->MAPI_resetSyncReadyFlag();
    // What was noticed meanwhile, multi before voice.
    if (m_pending0.load() != 0) requestEditBufferBulk(kMidiReceiveBulkMulti);
    if (m_pending4.load() != 0) requestEditBufferBulk(kMidiReceiveBulkVoice);
}

// ---- ignore list and the parameter-send time --------------------------------------------------------

int CMidiReceive::setIgnoredAddress(const Address& address, bool add) {
    std::lock_guard<std::mutex> lock(m_ignoredMutex);
    if (add) {
        if (!m_ignored.contains(address)) m_ignored.append(address);
        return 0;
    }
    return int(m_ignored.removeAll(address));
}

bool CMidiReceive::isIgnoredAddress(const Address& address) const {
    std::lock_guard<std::mutex> lock(m_ignoredMutex);
    return m_ignored.contains(address);
}

void CMidiReceive::setParameterSendTime(const QTime& time) {
    m_parameterSendMs.store(time.isValid() ? time.msecsSinceStartOfDay() : -1);
}

QTime CMidiReceive::parameterSendTime() const {
    int const ms = m_parameterSendMs.load();
    return ms < 0 ? QTime() : QTime::fromMSecsSinceStartOfDay(ms % kMidiReceiveMsPerDay);
}

CMidiReceive::IdentityHeard CMidiReceive::identitySinceOwn() const {
    SINT32 const heard = m_identitySinceOwn.load();
    if (heard < 0) return {};
    int const device = heard & 0x7F;
    return {true, device <= 0x0F ? device : -1, (heard & kIdentityOurs) != 0};
}

void CMidiReceive::markRun() {
    m_runOwnMessages.store(0);
    m_runCutMessages.store(0);
    m_runOtherDevice.store(-1);
}

Bulk::RunAnswers CMidiReceive::runAnswers() const {
    Bulk::RunAnswers answers;
    answers.own = m_runOwnMessages.load();
    answers.cut = m_runCutMessages.load();
    answers.otherDevice = m_runOtherDevice.load();
    answers.editorDevice = deviceNumber() & 0x0F;
    return answers;
}

// ---- helpers -----------------------------------------------------------------------------------------

bool CMidiReceive::isOwnDeviceNumber(int length, const unsigned char* message) const {
    if (!message || length < 4 || !m_memApi || !m_memApi->MAPI_prefs()) return false;
    return message[0] == 0xF0 && message[1] == 0x43 && message[length - 1] == 0xF7 &&
           (message[kMidiReceiveStatusIndex] & 0x0F) == deviceNumber();
}

int CMidiReceive::deviceNumber() const {
    return Vorn_Prefs::value(m_memApi ? m_memApi->MAPI_prefs() : nullptr, Vorn_Prefs::kDeviceNumber);
}

bool CMidiReceive::isOnline() const {
    return m_memApi &&
           m_memApi->MAPI_getIndParam(kBlockEditorState, kStateOnline, 0, false, nullptr) == kMidiReceiveOnline;
}

bool CMidiReceive::isBulkTransmitting() const {
    return m_companion && m_companion->isBulkTransmitting();
}

void CMidiReceive::writeEditorState(short block, short parameter, int value) {
    if (!m_memApi) return;
    m_memApi->MAPI_setIndParam(block, parameter, 0, value, m_memApi->MAPI_dirtyAllFlags(nullptr),
                               IMemAPI::EPostAction_Default);
}

bool CMidiReceive::modelReceiveSysEx(int length, const unsigned char* message) {
    VornAssistant_tollan* assistant = m_memApi ? m_memApi->MAPI_getVornAssistant() : nullptr;
    return assistant && assistant->receiveSysEx(UINT32(length), message);
}

bool CMidiReceive::modelDeliverBulkBlock(int length, const unsigned char* message) {
    VornAssistant_tollan* assistant = m_memApi ? m_memApi->MAPI_getVornAssistant() : nullptr;
    return assistant && assistant->deliverBulkBlock(message, UINT32(length));
}

bool CMidiReceive::abortRunningAutoSync() {
    CAutoSyncManager* sync = m_memApi ? m_memApi->MAPI_getAutoSyncManager() : nullptr;
    if (!sync || sync->state() != CAutoSyncManager::kStateSyncing) return false;
    // Reaches the manager on its own thread.
    sync->forceError();
    return true;
}

QTime CMidiReceive::currentTime() const {
    return QTime::currentTime();
}
