// The object's MIDI: the two proxies the shell associates, the one output path
// of everything the editor sends, and the entry of what the proxies receive.
#include "console/VornIMemAPI.h"

#include "console/AsyncManager.h"
#include "console/EditorMidiMessages.h"
#include "console/MidiReceiveThread.h"
#include "console/VornAssistant.h"
#include "console/VornPreferences.h"
#include "console/VornQObject.h"

#include "framework/memapi/ApiMutexScope.h"
#include "host/shell/TMIDIProxyInOut.h"
#include "IPrefsQuery.h"

#include <QVariant>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Preferences: the device number, and the path of system-exclusive output
// (2: the network ports, anything else: the editor port).
constexpr int kMidiPrefDeviceNumber = 0;
constexpr int kMidiPrefSysExPath = 521;
// The instrument answers the compare-audition mode at this address.
constexpr VornEditorMidi_tollan::Address kMidiCompareAudition{0x0A, 0x00, 0x02};
constexpr int kMidiSysExPathNetwork = 2;

// A note-off (8n, or 9n with velocity 0) is never held back: the note would stick.
bool isNoteOff(const unsigned char* bytes, int length) {
    UINT8 const kind = bytes[0] & 0xF0;
    return kind == 0x80 || (kind == 0x90 && length >= 3 && bytes[2] == 0);
}


} // namespace

HRESULT VornIMemAPI_tollan::MAPI_associate(TMIDIProxyInOut* proxy, IPrefsQuery* prefs, int index,
                                           IClientServices* services) {
    ApiMutexScope lock(m_apiMutex.get());
    if (services) m_clientServices = services;
    if (index == 0) {
        m_ioProxy = proxy;
        if (proxy) proxy->setChannelMessagesEnabled(true);
        m_prefs.store(prefs);
    } else if (index == 1) {
        m_editorProxy = proxy;
        if (proxy) proxy->setChannelMessagesEnabled(false);
        m_prefs.store(prefs);
    } else {
        return E_INVALIDARG;
    }
    // The object is whole by now (a port is given only to a finished object):
    // the heart-beat poll may call its functions from its own thread.
    if (proxy || prefs) {
        if (VornQObject_tollan* c = companion()) c->startPoll();
    }
    return S_OK;
}

TMIDIProxyInOut* VornIMemAPI_tollan::MAPI_ioProxy(int index) const {
    if (index == 0) return m_ioProxy;
    if (index == 1) return m_editorProxy;
    return nullptr;
}

int VornIMemAPI_tollan::MAPI_proxiesNeeded() const {
    return kProxiesNeeded;
}

HRESULT VornIMemAPI_tollan::MAPI_writeMIDI(const void* data, int length) const {
    if (!data || length <= 0) return E_FAIL;
    auto const* bytes = static_cast<const unsigned char*>(data);
    // A dropped message is not reported as sent: the caller knows it never left.
    if (isStopSend() && !isNoteOff(bytes, length)) return E_FAIL;
    ApiMutexScope lock(m_apiMutex.get());
    if (bytes[0] == 0xF0) {
        IPrefsQuery* prefs = m_prefs.load();
        if (!prefs) return E_FAIL;
        // System-exclusive messages take the network port when the path says so.
        if (Vorn_Prefs::value(prefs, kMidiPrefSysExPath) == kMidiSysExPathNetwork)
            return m_asyncManager && m_asyncManager->write(bytes, length) ? S_OK : E_FAIL;
        return m_editorProxy && m_editorProxy->write(length, bytes) ? S_OK : E_FAIL;
    }
    return m_ioProxy && m_ioProxy->write(length, bytes) ? S_OK : E_FAIL;
}

HRESULT VornIMemAPI_tollan::MAPI_readMIDIFromPort(int port, const void* data, int length, bool lacksStart,
                                                  bool channelMessage) {
    if (!data || length <= 0) return E_FAIL;
    auto const* bytes = static_cast<const unsigned char*>(data);
    if (channelMessage) {
        // Only the notes of the channel port are shown.
        if (port != 0 || length != 3 || !m_receiveThread) return E_FAIL;
        UINT8 const kind = bytes[0] & 0xF0;
        if (kind != 0x80 && kind != 0x90) return E_FAIL;
        m_receiveThread->pushData(bytes, 3);
        return S_OK;
    }
    if (port != 1 || !m_midiReceive || !m_receiveThread || !m_preReceiveThread) return E_FAIL;
    if (!lacksStart) {
        m_preReceiveThread->pushData(bytes, length);
        m_receiveThread->pushData(bytes, length);
        return S_OK;
    }
    // The transport cut the F0 off: both stages see the whole message.
    std::unique_ptr<unsigned char[]> whole(new (std::nothrow) unsigned char[size_t(length) + 1]);
    if (!whole) return E_FAIL;
    whole[0] = 0xF0;
    std::memcpy(whole.get() + 1, bytes, size_t(length));
    m_preReceiveThread->pushData(whole.get(), length + 1);
    m_receiveThread->pushData(whole.get(), length + 1);
    return S_OK;
}

bool VornIMemAPI_tollan::isExecuteVoiceChange(int part) {
    if (part < 0 || part >= int(m_partClocks.size())) return true;
    // The main receive stage asks while the user interface may be setting the mark:
    // read and clear are one step, or a fresh mark would be cleared unseen.
    ApiMutexScope lock(m_apiMutex.get());
    QTime& mark = m_partClocks[size_t(part)];
    if (mark.isNull()) return true;
    int const age = mark.msecsTo(QTime::currentTime());
    // A mark from before midnight reads negative: long past as well.
    bool const stale = age > 5000 || age < 0;
    mark = QTime();
    return stale;
}

void VornIMemAPI_tollan::emitSelfCompare(bool on) {
    if (VornQObject_tollan* c = companion()) emit c->selfCompare(on);
}

void VornIMemAPI_tollan::emitSelfAudition(bool on) {
    if (VornQObject_tollan* c = companion()) emit c->selfAudition(on);
}

void VornIMemAPI_tollan::emitSelfJob(bool on) {
    if (VornQObject_tollan* c = companion()) emit c->selfJob(on);
}

HRESULT VornIMemAPI_tollan::MAPI_cancelCompare() {
    VornQObject_tollan* c = companion();
    if (!c) return E_FAIL;
    emit c->cancelCompare();
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_cancelLibrary() {
    VornQObject_tollan* c = companion();
    if (!c) return E_FAIL;
    emit c->cancelLibrary();
    return S_OK;
}

void VornIMemAPI_tollan::MAPI_setStopSendMidi(bool stop) {
    // Counted: a scope that ends does not let out what another still holds back.
    if (stop) {
        m_stopSendCount.fetch_add(1);
        return;
    }
    int open = m_stopSendCount.load();
    while (open > 0 && !m_stopSendCount.compare_exchange_weak(open, open - 1)) {
    }
}

bool VornIMemAPI_tollan::isStopSend() const {
    if (m_stopSendCount.load() > 0) return true;
    std::lock_guard<std::mutex> lock(m_stoppedThreadsMutex);
    return std::find(m_stoppedThreads.begin(), m_stoppedThreads.end(), std::this_thread::get_id()) !=
           m_stoppedThreads.end();
}

void VornIMemAPI_tollan::stopSendOnThisThread(bool stop) {
    std::lock_guard<std::mutex> lock(m_stoppedThreadsMutex);
    if (stop) {
        m_stoppedThreads.push_back(std::this_thread::get_id());
        return;
    }
    if (auto it = std::find(m_stoppedThreads.begin(), m_stoppedThreads.end(), std::this_thread::get_id());
        it != m_stoppedThreads.end())
        m_stoppedThreads.erase(it);
}

TStopSendScope::TStopSendScope(VornIMemAPI_tollan* object, Reach reach) : m_object(object), m_reach(reach) {
    if (!m_object) return;
    if (m_reach == Reach::Everywhere)
        m_object->MAPI_setStopSendMidi(true);
    else
        m_object->stopSendOnThisThread(true);
}

TStopSendScope::~TStopSendScope() {
    if (!m_object) return;
    if (m_reach == Reach::Everywhere)
        m_object->MAPI_setStopSendMidi(false);
    else
        m_object->stopSendOnThisThread(false);
}

int VornIMemAPI_tollan::MAPI_isEditorPortConnection() {
    IPrefsQuery* prefs = m_prefs.load();
    if (!prefs) return 0;
    if (Vorn_Prefs::value(prefs, kMidiPrefSysExPath) == kMidiSysExPathNetwork)
        return m_asyncManager && m_asyncManager->isPortAssigned() ? 1 : 0;
    if (!m_editorProxy) return 0;
    return !m_editorProxy->currentPort(0).isNull() && !m_editorProxy->currentPort(1).isNull() ? 1 : 0;
}

HRESULT VornIMemAPI_tollan::MAPI_parameterChangeSend(const VornEditorMidi_tollan::Address& address) {
    // Only an instrument in step is asked.
    IPrefsQuery* prefs = m_prefs.load();
    if (!isOnline() || !prefs) return E_FAIL;
    VornEditorMidi_tollan::CParameterRequest request;
    request.initialize();
    request.setDeviceNumber(Vorn_Prefs::value(prefs, kMidiPrefDeviceNumber));
    request.setAddress(address);
    // The model answers the request with the current value, as if the instrument asked.
    VornAssistant_tollan* assistant = vornAssistant();
    return assistant && assistant->receiveSysEx(static_cast<UINT32>(request.length()), request.message()) ? S_OK
                                                                                                           : E_FAIL;
}

HRESULT VornIMemAPI_tollan::MAPI_sendCompareAuditionRequest() {
    IPrefsQuery* prefs = m_prefs.load();
    if (!prefs) return E_FAIL;
    VornEditorMidi_tollan::CParameterRequest request;
    request.initialize();
    request.setDeviceNumber(Vorn_Prefs::value(prefs, kMidiPrefDeviceNumber));
    request.setAddress(kMidiCompareAudition);
    MAPI_writeMIDI(request.message(), request.length());
    return S_OK;
}
