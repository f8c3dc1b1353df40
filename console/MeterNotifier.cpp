#include "console/MeterNotifier.h"

#include "framework/utilities/Utilities.h"
#include "IMemAPI.h"
#include "IPrefsQuery.h"

#include <QMetaObject>
#include <QMetaType>
#include <QTimer>
#include <QVariant>

namespace {

// The texts under which the companion and the timer are connected.
constexpr const char* kMeterLevelSignal = "2meterLevelReceived(int , BYTE* )";
constexpr const char* kMeterReceiveSlot = "1receiveMIDI(int , BYTE*)";
constexpr const char* kMeterTimeoutSignal = "2timeout()";
constexpr const char* kMeterRequestSlot = "1postMeterRequest()";

constexpr short kMeterEditorStateBlock = 216;
constexpr short kMeterOnlineParameter = 3;
constexpr int kMeterOnlineValue = 2;
constexpr int kMeterPrefDeviceNumber = 0;
constexpr int kMeterPartSum = 16;
constexpr UINT32 kMeterAddressValid = 1u << 24;

UINT32 meterPack(const VornEditorMidi_tollan::Address& address) {
    return kMeterAddressValid | UINT32(address.high) << 16 | UINT32(address.mid) << 8 | address.low;
}

VornEditorMidi_tollan::Address meterUnpack(UINT32 packed) {
    return VornEditorMidi_tollan::Address(UINT8(packed >> 16), UINT8(packed >> 8), UINT8(packed));
}

} // namespace

CMeterNotifier_tollan::CMeterNotifier_tollan(IMemAPI* memApi, QObject* receiver, const QString& namedAddress,
                                             int index, const char* slot)
    : CSimpleNotifier_tollan(receiver), m_memApi(memApi), m_timer(new QTimer(this)) {
    // The meter signal may cross from a receive thread: its pointer argument
    // must be known by its signature name to be queued.
    qRegisterMetaType<BYTE*>("BYTE*");
    if (!m_memApi) return;
    CSimpleNotifier_tollan::Create(*m_memApi, receiver, namedAddress, index, slot, this);
    // Online state 0 is not tied to a part.
    CSimpleNotifier_tollan::Create(*m_memApi, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                   SLOT(updateOnline()));
    if (NS_Utilities_tollan::mainThreadRunning()) {
        QObject::connect(m_timer, kMeterTimeoutSignal, this, kMeterRequestSlot);
        m_memApi->MAPI_signalSlot(kMeterLevelSignal, this, kMeterReceiveSlot, true);
    }
}

CMeterNotifier_tollan::~CMeterNotifier_tollan() {
    stop();
}

bool CMeterNotifier_tollan::instrumentAddress(short block, short part, VornEditorMidi_tollan::Address& address) {
    address = VornEditorMidi_tollan::Address();
    switch (block) {
    case kMasterMeterBlock:
        address = VornEditorMidi_tollan::Address(0x61, 0x00, 0x00);
        return true;
    case kInsertionAMeterBlock:
    case kInsertionBMeterBlock:
        // The part goes out as a data byte: only the instrument's parts.
        if (part < 0 || part >= kMeterPartSum) return false;
        address = VornEditorMidi_tollan::Address(block == kInsertionAMeterBlock ? 0x62 : 0x63, UINT8(part), 0x00);
        return true;
    default:
        return false;
    }
}

bool CMeterNotifier_tollan::meterAddress(VornEditorMidi_tollan::Address& address) const {
    UINT32 const packed = m_address.load();
    address = meterUnpack(packed);
    return (packed & kMeterAddressValid) != 0;
}

void CMeterNotifier_tollan::setMeterAddress(bool valid, const VornEditorMidi_tollan::Address& address) {
    m_address.store(valid ? meterPack(address) : 0);
}

bool CMeterNotifier_tollan::isOnline() const {
    return m_memApi &&
           m_memApi->MAPI_getIndParam(kMeterEditorStateBlock, kMeterOnlineParameter, 0, false, nullptr) ==
               kMeterOnlineValue;
}

void CMeterNotifier_tollan::applyConnection(int channel) {
    TMemProxy_tollan::applyConnection(channel);
    start();
}

void CMeterNotifier_tollan::start() {
    stop();
    VornEditorMidi_tollan::Address address;
    bool const valid = instrumentAddress(block, channel, address);
    // A binding that names no meter also forgets the one before.
    setMeterAddress(valid, address);
    if (!valid) return;
    postMeterRequest();
    if (NS_Utilities_tollan::mainThreadRunning()) {
        m_timer->setSingleShot(false);
        m_timer->start(kMeterRequestIntervalMs);
    }
}

void CMeterNotifier_tollan::stop() {
    if (m_timer->isActive() && NS_Utilities_tollan::mainThreadRunning()) m_timer->stop();
}

void CMeterNotifier_tollan::postMeterRequest() {
    VornEditorMidi_tollan::Address address;
    if (!meterAddress(address) || !isOnline()) return;
    IPrefsQuery* prefs = m_memApi->MAPI_prefs();
    if (!prefs) return;
    VornEditorMidi_tollan::CParameterRequest request;
    request.setDeviceNumber(prefs->value(kMeterPrefDeviceNumber).toInt() & 0x0F);
    request.setAddress(address);
    m_memApi->MAPI_writeMIDI(request.message(), request.length());
}

void CMeterNotifier_tollan::postMeterStopRequest() {}

void CMeterNotifier_tollan::receiveMIDI(int length, BYTE* message) {
    // The level is bytes 8 and 9: a shorter message has none.
    if (!message || length < kMeterReplyMinLength) return;
    VornEditorMidi_tollan::Address address;
    if (!meterAddress(address)) return;
    VornEditorMidi_tollan::CParameterChange change;
    change.setAddress(address);
    if (!change.compareAddress(length, message)) return;
    int const level = message[8] + 256 * message[9];
    if (NS_Utilities_tollan::mainThreadRunning()) {
        setValue(level);
        return;
    }
    // Called straight from a receive thread: the value goes to the page's thread,
    // and is dropped if the notifier is gone by then.
    QMetaObject::invokeMethod(this, [this, level] { setValue(level); }, Qt::QueuedConnection);
}

void CMeterNotifier_tollan::updateOnline() {
    if (!isOnline()) {
        stop();
        setValue(0);
        return;
    }
    // A reload of an online state that is already followed asks nothing again.
    if (!m_timer->isActive()) start();
}
