// What a change of a model leaf does in the editor: the observers of its address
// hear of it (a voice-mode twin under the address pages know), listeners of an
// effect type hear before the type changes, the instrument's voice-change
// handshake, the solo reset, arpeggio types that choose voices, category pairs,
// and the edit flags of block 215.
#include "console/VornIMemAPI.h"

#include "console/VornAssistant.h"
#include "console/VornQObject.h"
#include "framework/memapi/MemProxy.h"
#include "framework/modelservice/ModelServiceAssistant.h"
#include "framework/memapi/ApiMutexScope.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelPart.h"
#include "services/model/ModelWholeStore.h"

#include <QMetaObject>
#include <QScopedValueRollback>

#include <chrono>
#include <mutex>

namespace {

// Blocks and parameters the reactions look at.
constexpr short kLeafSystem = 1;
constexpr short kLeafSystemVoicePart = 4;
constexpr short kLeafChangeExecute = 1;
constexpr short kLeafChangeTrigger = 2;
constexpr short kLeafPartSolo = 15;
constexpr short kLeafSoloSwitch = 2;
constexpr short kLeafPartMute = 16;
constexpr short kLeafMultiPartVoice = 45;
constexpr short kLeafMultiPart = 47;
// Its insertion-effect switch, a part's channel.
constexpr short kLeafInsertionSwitch = 55;
constexpr short kLeafArpTypeToVoiceSwitch = 20;
constexpr short kLeafArpeggioCommon = 51;
constexpr short kLeafArpeggioIndex = 7;
constexpr short kLeafArpeggioPart16 = 54;
constexpr short kLeafArpeggioFlag = 55;
constexpr short kLeafReflect = 1;
constexpr short kLeafVoiceCommon = 58;
constexpr short kLeafVoiceType = 2;
constexpr short kLeafVoiceCommonParam8 = 59;
constexpr short kLeafEditFlag = 215;
constexpr short kLeafEditAll = 1;
constexpr short kLeafEditGlobal = 2;
constexpr short kLeafEditMulti = 3;
constexpr short kLeafEditVoice = 4;
constexpr short kLeafEditorState = 216;
constexpr short kLeafVoiceChange = 15;
constexpr int kLeafPartSum = 16;
// Every dirty flag of a write.
constexpr unsigned int kLeafAllDirty = 0xFFFFFFFFu;

constexpr UINT32 kArpeggioTypeSum = 6633;

bool leafValidPart(int part) {
    return part >= 0 && part < kLeafPartSum;
}

} // namespace

// ---- the arpeggio types' voices --------------------------------------------------------

bool VornIMemAPI_tollan::arpeggioTypeVoice(UINT32 type, TArpeggioTypeVoice& voice) {
    if (type < 1 || type > kArpeggioTypeSum) return false;
    // The instrument's table is data of its arpeggio types, not supplied: the rows
    // here are generated, with the rows that are known pinned.
    if (type <= 6) {
        voice = {63, 0, 2};
        return true;
    }
    if (type >= 6631) {
        voice = {63, 0, 1};
        return true;
    }
    constexpr UINT32 generalFirst = 3387;
    constexpr UINT32 generalSum = 355;
    if (type >= generalFirst && type < generalFirst + generalSum) {
        voice = {0, 0, (type - generalFirst) % 128 + 1};
        return true;
    }
    static constexpr UINT32 presetLsb[9] = {0, 1, 2, 3, 4, 5, 6, 7, 32};
    voice = {63, presetLsb[type % 9], type % 128 + 1};
    return true;
}

// ---- writes the model refuses --------------------------------------------------------------

HRESULT VornIMemAPI_tollan::MAPI_setIndParam(short block, short parameter, short channel, int value,
                                             unsigned int flags, IMemAPI::EPostAction action) {
    HRESULT const result = ModelServiceIMemAPI_tollan::MAPI_setIndParam(block, parameter, channel, value, flags, action);
    // A ninth part switched to its insertion effect stays off in the model, as on
    // the instrument: say why, or the click would seem lost.
    if (block == kLeafMultiPart && parameter == kLeafInsertionSwitch && value != 0 && SUCCEEDED(result) &&
        leafValidPart(channel) && MAPI_getIndParam(block, parameter, channel, false, nullptr) == 0) {
        Transfer::Ending refused{Transfer::Kind::InsertionEffect, Transfer::Outcome::Refused,
                                 Transfer::Reason::InsertionLimit};
        refused.target = QString::number(channel + 1);
        if (VornQObject_tollan* c = companion()) c->emitTransferEnded(refused);
    }
    return result;
}

// ---- the per-part voice change ------------------------------------------------------------

bool VornIMemAPI_tollan::isVoiceChangePending(int part) const {
    return leafValidPart(part) && m_voiceChangeWaits[part].load();
}

void VornIMemAPI_tollan::setVoiceChangePending(int part, bool pending) {
    if (!leafValidPart(part)) return;
    {
        std::lock_guard<std::mutex> lock(m_voiceChangeMutex);
        m_voiceChangeWaits[part].store(pending);
    }
    if (!pending) m_voiceChangeDone.notify_all();
}

QTime VornIMemAPI_tollan::voiceChangeTime(int part) const {
    ApiMutexScope lock(m_apiMutex.get());
    return leafValidPart(part) ? m_partClocks[part] : QTime();
}

bool VornIMemAPI_tollan::waitVoiceChange(int part, unsigned long milliseconds) {
    if (!leafValidPart(part)) return false;
    // The mark is read and waited for under the condition's own mutex, which
    // its waker takes to lower it: no wake falls between the two.
    std::unique_lock<std::mutex> lock(m_voiceChangeMutex);
    return m_voiceChangeDone.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                      [&] { return !m_voiceChangeWaits[part].load(); });
}

// ---- registry of the type-change listeners ------------------------------------------------

HRESULT VornIMemAPI_tollan::MAPI_connectBeforeTypeChange(TMemProxy_tollan* proxy, const QObject* receiver,
                                                         const char* slot) {
    if (!m_companion) return E_FAIL;
    ApiMutexScope lock(m_apiMutex.get());
    m_beforeTypeChange[proxy].append(qMakePair(QPointer<const QObject>(receiver), QByteArray(slot ? slot : "")));
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_disconnectBeforeTypeChange(TMemProxy_tollan* proxy) {
    ApiMutexScope lock(m_apiMutex.get());
    return m_beforeTypeChange.remove(proxy) > 0 ? S_OK : E_FAIL;
}

HRESULT VornIMemAPI_tollan::MAPI_changeCorrectType(int part, int element, bool on) {
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant || !leafValidPart(part) || element < 0 || element > 72) return E_FAIL;
    return assistant->changeCorrectType(part, element, on) ? S_OK : E_FAIL;
}

// ---- updateLeaf --------------------------------------------------------------------------------

void VornIMemAPI_tollan::updateLeaf(void* node, int index) {
    ApiMutexScope lock(m_apiMutex.get());
    TMemLeaf const incoming{node, static_cast<UINT32>(index)};
    // Built apart rather than copied from incoming: the copy would read back as
    // one what was just stored as two halves.
    TMemLeaf pair{node, static_cast<UINT32>(index)};
    bool redirected = false;
    if (m_voiceMode) {
        TMemLeaf twin;
        if (m_leafMaps.multiModeTwin(incoming, twin)) {
            pair = twin;
            redirected = true;
        }
    }
    IMemAPI::TSingleBaseAddress address{};
    if (!findLeafAddressHeld(pair, address)) return;
    short const block = address.block;
    short const n = address.parameter;
    short const p = address.channel;

    // Listeners of an effect type hear before it changes, instead of the observers.
    if (m_typeChangeSignalling && m_leafMaps.isTypeLeaf(pair)) {
        if (QObject* companion = m_companion.data()) {
            QList<QPair<QPointer<const QObject>, QByteArray>> told;
            for (auto it = m_beforeTypeChange.constBegin(); it != m_beforeTypeChange.constEnd(); ++it) {
                TMemProxy_tollan* proxy = it.key();
                if (!proxy || !proxy->connected || proxy->block != block || proxy->channel != p ||
                    proxy->parameter != n)
                    continue;
                told.append(it.value());
            }
            for (auto const& listener : told)
                if (listener.first)
                    QObject::connect(companion, "2beforeTypeChange()", listener.first.data(),
                                     listener.second.constData(), Qt::AutoConnection);
            if (auto* vorn = qobject_cast<VornQObject_tollan*>(companion)) emit vorn->beforeTypeChange();
            for (auto const& listener : told)
                if (listener.first)
                    QObject::disconnect(companion, "2beforeTypeChange()", listener.first.data(),
                                        listener.second.constData());
        }
    } else {
        updateLeafHeld(pair.node, static_cast<int>(pair.index));
        if (redirected && hasLeafAddress(incoming)) updateLeafHeld(incoming.node, static_cast<int>(incoming.index));
    }

    auto read = [this](short b, short param, short part) {
        SINT32 result = 0;
        return MAPI_getIndParam(b, param, part, false, &result);
    };
    auto write = [this](short b, short param, short part, int value) {
        MAPI_setIndParam(b, param, part, value, kLeafAllDirty, IMemAPI::EPostAction_Default);
    };
    auto chooseVoice = [&](int part, UINT32 type) {
        m_partClocks[part] = QTime::currentTime();
        TArpeggioTypeVoice voice{};
        if (!arpeggioTypeVoice(type, voice)) return;
        write(kLeafMultiPartVoice, 1, static_cast<short>(part), static_cast<int>(voice.msb));
        write(kLeafMultiPartVoice, 2, static_cast<short>(part), static_cast<int>(voice.lsb));
        if (VornAssistant_tollan* assistant = vornAssistant())
            if (CMA_tollan::Assistant* cma = assistant->cmaAssistant())
                cma->receiveProgramChange(static_cast<unsigned char>(part),
                                          static_cast<unsigned char>(voice.program - 1), 4);
    };
    // The voices the arpeggio link chooses are the model's own consequence: the
    // instrument follows the type itself. Only this thread's writes are held back.
    // The link is off while its own program changes run: the voice they recall
    // brings its knob values, and a knob on the arpeggio select's control number
    // would select another type, whose voice would be chosen again, without end.
    auto withSendingStopped = [&](auto const& work) {
        TStopSendScope stopped(this, TStopSendScope::Reach::ThisThread);
        QScopedValueRollback<bool> linkOff(m_arpeggioLink, false);
        work();
    };

    if (block == kLeafSystemVoicePart && n == kLeafChangeExecute && leafValidPart(p)) {
        MAPI_initialVoiceParam(p);
        write(kLeafEditFlag, kLeafEditVoice, p, 0);
        write(kLeafEditorState, kLeafVoiceChange, p, 0);
        setVoiceChangePending(p, false);
        if (VornQObject_tollan* c = companion()) emit c->voiceChanged(p);
    } else if (block == kLeafSystemVoicePart && n == kLeafChangeTrigger && leafValidPart(p)) {
        write(kLeafEditorState, kLeafVoiceChange, p, 1);
        setVoiceChangePending(p, true);
    } else if (block == kLeafPartMute && n == 1) {
        if (m_syncReady) write(kLeafPartSolo, kLeafSoloSwitch, 0, 0);
    } else if (block == kLeafArpeggioCommon && n == kLeafArpeggioIndex) {
        if (m_arpeggioLink && read(kLeafArpeggioFlag, kLeafReflect, 0) == 0) {
            int const v = read(kLeafArpeggioCommon, kLeafArpeggioIndex, 0);
            withSendingStopped([&] {
                for (int q = 0; q < kLeafPartSum; ++q) {
                    if (read(kLeafMultiPart, kLeafArpTypeToVoiceSwitch, static_cast<short>(q)) == 0) continue;
                    UINT32 const type = static_cast<UINT32>(
                        read(kLeafArpeggioPart16, static_cast<short>(v + 1), static_cast<short>(q)));
                    chooseVoice(q, type);
                }
            });
        }
    } else if (block == kLeafArpeggioPart16 && leafValidPart(p)) {
        if (m_arpeggioLink && read(kLeafArpeggioFlag, kLeafReflect, 0) == 0 &&
            read(kLeafMultiPart, kLeafArpTypeToVoiceSwitch, p) != 0 &&
            read(kLeafArpeggioCommon, kLeafArpeggioIndex, 0) == n - 1) {
            UINT32 const type = static_cast<UINT32>(read(block, n, p));
            withSendingStopped([&] { chooseVoice(p, type); });
        }
    } else if (block == kLeafVoiceCommon && n == kLeafVoiceType) {
        updateInside(kLeafEditorState, kLeafVoiceChange, p);
    } else if (block == kLeafVoiceCommonParam8 && (n == 1 || n == 3)) {
        TMemLeaf const partner = leafFromAddress(block, static_cast<short>(n + 1), p);
        if (!partner.isNull()) ModelServiceIMemAPI_tollan::updateLeaf(partner.node, static_cast<int>(partner.index));
    }

    // Edit flags.
    VornAssistant_tollan* assistant = vornAssistantLocked();
    if (!assistant) return;
    // A whole document's changes raise the same flags again and again: a raise
    // that found its flag up is skipped until an inside value changes.
    // The memo is read here first, under the lock this scope holds, as the call
    // would: most values find it current and make no call. (A raise that wrote
    // moves the generation on for the next.)
    auto raise = [&](short flag) {
        TInsideMemo& memo = m_editFlagMemos[static_cast<std::size_t>(flag)];
        if (memo.generation != insideGeneration()) setInsideValueRemembered(kLeafEditFlag, flag, 0, 1, memo);
    };
    if (block == kLeafSystem && (n == 1 || n == 7 || (n >= 11 && n <= 23))) {
        raise(kLeafEditAll);
        raise(kLeafEditGlobal);
    } else if (block >= 13 && block <= 210) {
        raise(kLeafEditAll);
        if (block >= 18 && block <= 33) raise(kLeafEditGlobal);
        if (block >= 36 && block <= 56) {
            if (!m_voiceMode)
                raise(kLeafEditMulti);
            else if (redirected && (block == 42 || block == 43 || block == 44 || block == 48 ||
                                    (block == 53 && (n == 2 || n == 3))))
                raise(kLeafEditGlobal);
        }
    }
    // The leaf's part is found at once (its answer is remembered): a look over
    // every part's flag first, to spare the search, cost more than the search.
    auto* const leafBlock = static_cast<ModelSrv_tollan::ModelPart*>(incoming.node);
    std::uint64_t const store = ModelSrv_tollan::WholeImageStore::serialOf(leafBlock);
    int part = store != 0 && store == m_storePartSerial ? m_storePart : assistant->partOfLeaf(leafBlock);
    if (store != 0) {
        m_storePartSerial = store;
        m_storePart = part;
    }
    if (part < 0 && m_voiceMode &&
        ((block >= 38 && block <= 41) || block == 46 || block == 51 || block == 52 ||
         (block == 53 && n != 2 && n != 3) || block == 54 || block == 56))
        part = 0;
    if (leafValidPart(part) && !isVoiceChangePending(part)) {
        TInsideMemo& memo = m_partEditFlagMemos[static_cast<std::size_t>(part)];
        if (memo.generation != insideGeneration())
            setInsideValueRemembered(kLeafEditFlag, kLeafEditVoice, static_cast<short>(part), 1, memo);
    }
}

void VornIMemAPI_tollan::initializeLeaves(void* node) {
    ApiMutexScope lock(m_apiMutex.get());
    UINT32 index = 0;
    if (!m_leafMaps.typeLeafIndex(node, index)) return;
    TMemLeaf const leaf{node, index};
    TMemLeaf twin;
    if (m_voiceMode && m_leafMaps.multiModeTwin(leaf, twin)) {
        ModelServiceIMemAPI_tollan::updateLeaf(twin.node, static_cast<int>(twin.index));
        if (hasLeafAddress(leaf)) ModelServiceIMemAPI_tollan::updateLeaf(node, static_cast<int>(index));
        return;
    }
    ModelServiceIMemAPI_tollan::updateLeaf(node, static_cast<int>(index));
}
