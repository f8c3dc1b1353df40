// Voice and multi mode, and the program changes: the mode switch keeps the blocks
// of the mode it leaves and brings back those of the mode it enters; voice,
// arpeggio, multi and setup selections go to the instrument when it is online and
// into the model otherwise; and the small mode queries (preferences, menu-bar
// lock, initialise list).
#include "console/VornIMemAPI.h"
#include "console/VornPreferences.h"

#include "console/EditorMidiMessages.h"
#include "console/InterfaceWait.h"
#include "console/VornAssistant.h"
#include "console/VornQObject.h"
#include "framework/memapi/ApiMutexScope.h"
#include "framework/utilities/Utilities.h"
#include "IPrefsQuery.h"

#include <QScopedValueRollback>

#include <optional>
#include <QVariant>

#include <array>
#include <chrono>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

constexpr int kModePartSum = 16;
constexpr int kModeVoice = 0;
constexpr int kModeMulti = 5;
constexpr unsigned int kModeAllDirty = 0xFFFFFFFFu;

// Inside values and leaves the mode change reads and writes (block, parameter).
constexpr short kModeEditorState = 216;
constexpr short kModeEditorMode = 1;
constexpr short kModeEditFlag = 215;
constexpr short kModeEditAll = 1;
constexpr short kModeEditGlobal = 2;
constexpr short kModeEditMulti = 3;
constexpr short kModeEditVoice = 4;
constexpr short kModeMultiPartVoice = 45;
constexpr short kModeBankMsb = 1;
constexpr short kModeBankLsb = 2;
constexpr short kModeProgram = 3;
constexpr short kModeVoiceCommon = 58;
constexpr short kModeVoiceType = 2;
constexpr short kModeMultiPart = 47;
constexpr short kModeOutputSelect = 24;
constexpr short kModeAudioInputPart = 48;
constexpr short kModeAudioInputOutputSelect = 7;

// Preferences.
constexpr int kModePrefDeviceNumber = 0;
constexpr int kModePrefKnobMode = 517;
constexpr int kModePrefSliderMode = 518;
constexpr int kModePrefGuideMode = 520;
constexpr int kModePrefSysExPath = 521;
constexpr int kModePrefStartInMulti = 567;
constexpr int kModeSysExPathNetwork = 2;

// The voice a part gets when its bank select names no bank.
constexpr unsigned kModeDefaultMsb = 63;
constexpr unsigned kModeDefaultLsb = 0;
constexpr unsigned kModeDefaultProgram = 0;

// The arpeggio selections 1 to 5 of a part; their addresses step by two.
constexpr int kModeArpeggioSum = 5;
constexpr UINT8 kModeArpeggioMulti = 0x38;
constexpr UINT8 kModeArpeggioVoiceFirst = 0x45;
constexpr UINT8 kModeArpeggioNormalVoice = 0x40;
constexpr UINT8 kModeArpeggioDrumVoice = 0x46;
constexpr UINT8 kModeArpeggioVoiceMid = 0x30;

constexpr VornEditorMidi_tollan::Address kModeChangeAddress{0x0A, 0x00, 0x01};
constexpr VornEditorMidi_tollan::Address kModeQuickSetupAddress{0x70, 0x02, 0x00};
constexpr VornEditorMidi_tollan::Address kModeAudioSetupAddress{0x70, 0x02, 0x01};
constexpr UINT8 kModeMultiPartVoiceHigh = 0x37;
constexpr UINT8 kModeVoicePartHigh = 0x65;

// The network output of each part and of the two audio-input parts.
constexpr int kModeNetworkOutputs[kModePartSum] = {0, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int kModeAudioInputSum = 2;
constexpr int kModeNetworkAudioInputOutput = 1;

constexpr int kModeWaitSliceMs = 100;

bool modeValidPart(int part) {
    return part >= 0 && part < kModePartSum;
}

int modeRead(const VornIMemAPI_tollan& object, short block, short parameter, short part) {
    SINT32 result = 0;
    return object.MAPI_getIndParam(block, parameter, part, false, &result);
}

HRESULT modeWrite(VornIMemAPI_tollan& object, short block, short parameter, short part, int value) {
    return object.MAPI_setIndParam(block, parameter, part, value, kModeAllDirty, IMemAPI::EPostAction_Default);
}


// One message on a fresh object: the address, the device number once, the data.
template <class Message>
HRESULT modeSend(const VornIMemAPI_tollan& object, int device, const VornEditorMidi_tollan::Address& address,
                 std::initializer_list<UINT8> data) {
    // Constructed is initialised: a request's initialize would make it a plain change.
    Message message;
    message.setAddress(address);
    message.setDeviceNumber(device);
    for (UINT8 byte : data)
        message.insertData(byte);
    return object.MAPI_writeMIDI(message.message(), message.length());
}

// The wait cursor, the companion's modeChanging, no MIDI output and no model
// updates for the whole switch; everything back on every way out.
class ModeChangeScope {
public:
    explicit ModeChangeScope(VornIMemAPI_tollan& object) : m_object(object) {
        if (VornQObject_tollan* c = m_object.companion()) emit c->modeChanging(true);
        m_stopped.emplace(&m_object, TStopSendScope::Reach::Everywhere);
        m_object.MAPI_setUpdatesEnabled(false);
    }
    ~ModeChangeScope() {
        m_object.MAPI_setUpdatesEnabled(true);
        m_stopped.reset();
        if (VornQObject_tollan* c = m_object.companion()) emit c->modeChanging(false);
    }
    ModeChangeScope(const ModeChangeScope&) = delete;
    ModeChangeScope& operator=(const ModeChangeScope&) = delete;

private:
    // Restored last, after everything else is back.
    NS_Utilities_tollan::TWaitCursor m_cursor;
    VornIMemAPI_tollan& m_object;
    // No MIDI output from any thread while the mode's blocks are exchanged.
    std::optional<TStopSendScope> m_stopped;
};

} // namespace

// ---- the mode switch ---------------------------------------------------------------------------

int VornIMemAPI_tollan::changeMode(int mode) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant) return 0;
    ModeChangeScope scope(*this);
    bool const toVoice = mode == kModeVoice;
    if (m_voiceMode == toVoice) return 1;

    // Keep the mode that is left.
    if (!m_voiceMode) {
        bool kept = SUCCEEDED(MAPI_getMultiParam(m_savedMultiMode.multi)) &&
                    SUCCEEDED(MAPI_getArpeggioParam(m_savedMultiMode.arpeggio));
        for (int p = 0; p < kModePartSum; ++p) {
            kept = SUCCEEDED(MAPI_getVoiceParam(m_savedMultiMode.voices[p], p)) && kept;
            m_savedEditFlags[p] = modeRead(*this, kModeEditFlag, kModeEditVoice, short(p)) != 0;
        }
        m_savedMultiModeValid = kept;
    } else {
        m_savedVoiceModeValid = SUCCEEDED(MAPI_getMultiParam(m_savedVoiceMode.multi)) &&
                                SUCCEEDED(MAPI_getArpeggioParam(m_savedVoiceMode.arpeggio)) &&
                                SUCCEEDED(MAPI_getVoiceParam(m_savedVoiceMode.voices[0], 0));
        m_savedEditFlags[kModePartSum] = modeRead(*this, kModeEditFlag, kModeEditVoice, 0) != 0;
    }
    int const editAll = modeRead(*this, kModeEditFlag, kModeEditAll, 0);
    int const editGlobal = modeRead(*this, kModeEditFlag, kModeEditGlobal, 0);
    int const editMulti = modeRead(*this, kModeEditFlag, kModeEditMulti, 0);

    m_voiceMode = toVoice;
    // Any mode but voice is multi here; the model must take the same one, or it
    // stays in voice mode and multi-part edits never reach the instrument.
    int const result = assistant->setModelMode(toVoice ? kModeVoice : kModeMulti);

    // The kVoice values to restore: the kept ones, or 0 for a freshly initialised mode.
    std::array<bool, kModePartSum> voiceFlags{};
    if (!toVoice) {
        if (m_savedMultiModeValid) {
            m_savedMultiModeValid = false;
            MAPI_setMultiParam(m_savedMultiMode.multi);
            m_savedMultiMode.multi.clear();
            MAPI_setArpeggioParam(m_savedMultiMode.arpeggio);
            m_savedMultiMode.arpeggio.clear();
            for (int p = 0; p < kModePartSum; ++p) {
                MAPI_setVoiceParam(m_savedMultiMode.voices[p], p);
                m_savedMultiMode.voices[p].clear();
                voiceFlags[p] = m_savedEditFlags[p];
                m_savedEditFlags[p] = false;
            }
        } else {
            initializeModeParam();
            MAPI_getMultiParam(m_multiBaseline.multi);
            MAPI_getArpeggioParam(m_multiBaseline.arpeggio);
            for (int p = 0; p < kModePartSum; ++p) {
                MAPI_getVoiceParam(m_multiBaseline.voices[p], p);
                MAPI_initialVoiceParam(p);
            }
        }
    } else {
        if (m_savedVoiceModeValid) {
            m_savedVoiceModeValid = false;
            MAPI_setMultiParam(m_savedVoiceMode.multi);
            m_savedVoiceMode.multi.clear();
            MAPI_setArpeggioParam(m_savedVoiceMode.arpeggio);
            m_savedVoiceMode.arpeggio.clear();
            MAPI_setVoiceParam(m_savedVoiceMode.voices[0], 0);
            m_savedVoiceMode.voices[0].clear();
            voiceFlags[0] = m_savedEditFlags[kModePartSum];
            m_savedEditFlags[kModePartSum] = false;
        } else {
            initializeModeParam();
            MAPI_initialVoiceParam(0);
        }
    }

    // Addresses now reach other leaves: nothing cached may answer for the old mode.
    m_cachedAddress = IMemAPI::TSingleBaseAddress{-1, -1, -1};
    m_cachedLeaf = TMemLeaf{nullptr, 0xFFFFFFFFu};

    // Observers of both sides of every voice-mode pair hear of the switch; effect
    // types among them are initialised again afterwards.
    if (!m_modeTwinPairsCollected) {
        for (auto node = m_leafAddresses.constBegin(); node != m_leafAddresses.constEnd(); ++node)
            for (auto index = node->constBegin(); index != node->constEnd(); ++index) {
                TMemLeaf const multi{node.key(), index.key()};
                TMemLeaf twin;
                if (m_leafMaps.voiceModeTwin(multi, twin)) m_modeTwinPairs.emplace_back(multi, twin);
            }
        m_modeTwinPairsCollected = true;
    }
    std::vector<void*> typeNodes;
    for (auto const& [multi, twin] : m_modeTwinPairs) {
        updateLeaf(multi.node, int(multi.index));
        updateLeaf(twin.node, int(twin.index));
        UINT32 typeIndex = 0;
        if (m_leafMaps.typeLeafIndex(multi.node, typeIndex) && typeIndex == multi.index) {
            typeNodes.push_back(multi.node);
            typeNodes.push_back(twin.node);
        }
    }
    for (void* node : typeNodes)
        initializeLeaves(node);

    checkSelectedBank();

    // The pairs' updates raised edit flags: they are what they were before.
    int const parts = toVoice ? 1 : kModePartSum;
    for (int p = 0; p < parts; ++p)
        modeWrite(*this, kModeEditFlag, kModeEditVoice, short(p), voiceFlags[p] ? 1 : 0);
    modeWrite(*this, kModeEditFlag, kModeEditAll, 0, editAll);
    modeWrite(*this, kModeEditFlag, kModeEditGlobal, 0, editGlobal);
    modeWrite(*this, kModeEditFlag, kModeEditMulti, 0, editMulti);

    MAPI_flushUndoBuffers();
    return result;
}

int VornIMemAPI_tollan::initializeModeParam() {
    VornAssistant_tollan* assistant = vornAssistant();
    if (!m_voiceMode) {
        if (assistant && !assistant->reflectMulti(0)) return 0;
        IPrefsQuery* prefs = MAPI_prefs();
        if (!prefs) return 0;
        if (Vorn_Prefs::value(prefs, kModePrefSysExPath) == kModeSysExPathNetwork) setOutputSelectVNETAll();
        return 1;
    }
    if (assistant && !assistant->initializeModeParameters()) return 0;
    return MAPI_voiceChange(0, kModeDefaultMsb, kModeDefaultLsb, kModeDefaultProgram, true, false) >= 0 ? 1 : 0;
}

void VornIMemAPI_tollan::clearAllModeParamBuffer() {
    ApiMutexScope lock(m_apiMutex.get());
    m_savedMultiModeValid = false;
    m_savedMultiMode = TVornImages{};
    m_savedVoiceModeValid = false;
    m_savedVoiceMode = TVornImages{};
    m_savedEditFlags.fill(false);
}

void VornIMemAPI_tollan::checkSelectedBank() {
    int const parts = m_voiceMode ? 1 : kModePartSum;
    for (int p = 0; p < parts; ++p) {
        auto const msb = unsigned(modeRead(*this, kModeMultiPartVoice, kModeBankMsb, short(p)));
        auto const lsb = unsigned(modeRead(*this, kModeMultiPartVoice, kModeBankLsb, short(p)));
        unsigned bank = 0;
        if (FAILED(MAPI_getVoiceBankFromMSBLSB(msb, lsb, &bank)))
            MAPI_voiceChange(p, kModeDefaultMsb, kModeDefaultLsb, kModeDefaultProgram, true, false);
    }
}

HRESULT VornIMemAPI_tollan::MAPI_setModeFromPreferences() {
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs) return E_FAIL;
    int const mode = Vorn_Prefs::value(prefs, kModePrefStartInMulti) != 0 ? kModeMulti : kModeVoice;
    if (modeRead(*this, kModeEditorState, kModeEditorMode, 0) == mode) return S_OK;
    modeWrite(*this, kModeEditorState, kModeEditorMode, 0, mode);
    return changeMode(mode) == 0 ? E_FAIL : S_OK;
}

bool VornIMemAPI_tollan::MAPI_isVoiceMode() const {
    return m_voiceMode;
}

HRESULT VornIMemAPI_tollan::MAPI_sendModeChange() {
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs) return E_FAIL;
    auto const mode = UINT8(modeRead(*this, kModeEditorState, kModeEditorMode, 0) & 0x7F);
    return modeSend<VornEditorMidi_tollan::CParameterChange>(*this, Vorn_Prefs::value(prefs, kModePrefDeviceNumber),
                                                             kModeChangeAddress, {mode});
}

// ---- programs -----------------------------------------------------------------------------------

HRESULT VornIMemAPI_tollan::MAPI_voiceChange(int part, unsigned msb, unsigned lsb, unsigned program, bool wait,
                                             bool force) {
    // The part is an index and an address byte.
    if (!modeValidPart(part)) return E_FAIL;
    short const p = short(part);
    setVoiceChangePending(part, true);
    bool const online = isOnline();
    auto writeModel = [&] {
        modeWrite(*this, kModeMultiPartVoice, kModeBankMsb, p, int(msb));
        modeWrite(*this, kModeMultiPartVoice, kModeBankLsb, p, int(lsb));
        modeWrite(*this, kModeMultiPartVoice, kModeProgram, p, int(program));
    };
    HRESULT result = S_OK;
    // The instrument was asked, with the device number, at these addresses.
    std::optional<int> askedDevice;
    UINT8 const high = m_voiceMode ? kModeVoicePartHigh : kModeMultiPartVoiceHigh;
    UINT8 const first = m_voiceMode ? 0x00 : 0x01;
    if (force || (online && !isStopSend())) {
        IPrefsQuery* prefs = MAPI_prefs();
        if (!prefs) {
            // Nothing was asked of the instrument: no confirmation will come.
            setVoiceChangePending(part, false);
            return E_FAIL;
        }
        int const device = Vorn_Prefs::value(prefs, kModePrefDeviceNumber);
        askedDevice = device;
        unsigned const values[3] = {msb, lsb, program};
        for (int i = 0; i < 3; ++i)
            result = modeSend<VornEditorMidi_tollan::CParameterChangeRequest>(
                *this, device, {high, UINT8(part), UINT8(first + i)}, {UINT8(values[i] & 0x7F)});
        if (force && !online) writeModel();
    } else {
        writeModel();
    }
    if (wait && isVoiceChangePending(part)) {
        // What runs meanwhile and what the caller guards against: InterfaceWait.h.
        TInterfaceWait waiting(this);
        waiting.wakeOn(companion(), &VornQObject_tollan::voiceChanged);
        // The slices (a seam of the tests) reach the wait through the object.
        std::optional<QScopedValueRollback<TInterfaceWait*>> current;
        if (TInterfaceWait::runsEvents()) current.emplace(m_voiceChangeWait, &waiting);
        waiting.until([&] { return !isVoiceChangePending(part); }, [this] { return voiceChangeWaitClock(); },
                      kVoiceChangeWaitMs, kModeWaitSliceMs, [&] { voiceChangeWaitSlice(part); });
        // No confirmation: the part is to show what the instrument holds, not
        // the voice asked for nor an older one, so the instrument is asked.
        if (askedDevice && online && isVoiceChangePending(part)) {
            for (int i = 0; i < 3; ++i) {
                VornEditorMidi_tollan::CParameterRequest request;
                request.setAddress({high, UINT8(part), UINT8(first + i)});
                request.setDeviceNumber(*askedDevice);
                MAPI_writeMIDI(request.message(), request.length());
            }
        }
    }
    return result;
}

qint64 VornIMemAPI_tollan::voiceChangeWaitClock() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void VornIMemAPI_tollan::voiceChangeWaitSlice(int part) {
    // Both wake early when the confirmation comes: on the user-interface thread
    // the wait's event loop runs, user input held back; another thread (the
    // receive side's own voice changes) blocks on the part's mark.
    if (TInterfaceWait::runsEvents() && m_voiceChangeWait)
        m_voiceChangeWait->slice(kModeWaitSliceMs);
    else
        waitVoiceChange(part, kModeWaitSliceMs);
}

HRESULT VornIMemAPI_tollan::MAPI_arpeggioChange(int part, int sf, unsigned type) {
    // Five selections per part; anything else has no address and no parameter.
    if (!modeValidPart(part) || sf < 0 || sf >= kModeArpeggioSum) return E_FAIL;
    if (!isOnline()) {
        short block = 0;
        short parameter = 0;
        if (FAILED(MAPI_getArpeggioAssignTypeParam(unsigned(sf), &block, &parameter))) return E_FAIL;
        modeWrite(*this, block, parameter, short(part), int(type));
        return S_OK;
    }
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs) return E_FAIL;
    VornEditorMidi_tollan::Address address{kModeArpeggioMulti, UINT8(part), UINT8(kModeArpeggioMulti + 2 * sf)};
    if (m_voiceMode) {
        bool const drum = modeRead(*this, kModeVoiceCommon, kModeVoiceType, 0) != 0;
        address = {drum ? kModeArpeggioDrumVoice : kModeArpeggioNormalVoice, kModeArpeggioVoiceMid,
                   UINT8(kModeArpeggioVoiceFirst + 2 * sf)};
    }
    return modeSend<VornEditorMidi_tollan::CParameterChangeRequest>(
        *this, Vorn_Prefs::value(prefs, kModePrefDeviceNumber), address, {UINT8((type >> 7) & 0x7F), UINT8(type & 0x7F)});
}

HRESULT VornIMemAPI_tollan::MAPI_multiChange(unsigned bank, unsigned number) {
    // Three banks of 128: a number beyond its bank would name another bank's multi.
    if (bank > 2 || number > 127) return E_FAIL;
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant) return E_FAIL;
    return assistant->reflectPresetMulti(UINT16(number + 128 * bank), false) ? S_OK : E_FAIL;
}

HRESULT VornIMemAPI_tollan::MAPI_sendQuickSetup(int number) {
    if (!isOnline()) return 1;
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs || number < 0 || number > 0x7F) return E_FAIL;
    return modeSend<VornEditorMidi_tollan::CParameterChangeRequest>(
        *this, Vorn_Prefs::value(prefs, kModePrefDeviceNumber), kModeQuickSetupAddress, {UINT8(number)});
}

HRESULT VornIMemAPI_tollan::MAPI_sendAudioSetup(int number) {
    if (!isOnline()) return 1;
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs || number < 0 || number > 0x7F) return E_FAIL;
    return modeSend<VornEditorMidi_tollan::CParameterChangeRequest>(
        *this, Vorn_Prefs::value(prefs, kModePrefDeviceNumber), kModeAudioSetupAddress, {UINT8(number)});
}

// ---- network outputs -------------------------------------------------------------------------------

void VornIMemAPI_tollan::setOutputSelectVNET(int index, bool multiPart) {
    if (multiPart) {
        if (!modeValidPart(index)) return;
        modeWrite(*this, kModeMultiPart, kModeOutputSelect, short(index), kModeNetworkOutputs[index]);
        return;
    }
    if (index < 0 || index >= kModeAudioInputSum) return;
    modeWrite(*this, kModeAudioInputPart, kModeAudioInputOutputSelect, short(index), kModeNetworkAudioInputOutput);
}

void VornIMemAPI_tollan::setOutputSelectVNETAll() {
    for (int p = 0; p < kModePartSum; ++p)
        setOutputSelectVNET(p, true);
    for (int a = 0; a < kModeAudioInputSum; ++a)
        setOutputSelectVNET(a, false);
}

// ---- queries --------------------------------------------------------------------------------------

HRESULT VornIMemAPI_tollan::MAPI_getInitializeList(QMap<unsigned, QString>& list) {
    list.clear();
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant) return S_OK;
    QMap<int, QString> names;
    assistant->getInitializeList(names);
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        list.insert(unsigned(it.key()), it.value().trimmed());
    return S_OK;
}

int VornIMemAPI_tollan::MAPI_guideMode() const {
    return Vorn_Prefs::value(MAPI_prefs(), kModePrefGuideMode) != 0 ? 1 : 0;
}

int VornIMemAPI_tollan::MAPI_knobMode() const {
    return Vorn_Prefs::value(MAPI_prefs(), kModePrefKnobMode);
}

int VornIMemAPI_tollan::MAPI_sliderMode() const {
    return Vorn_Prefs::value(MAPI_prefs(), kModePrefSliderMode);
}
