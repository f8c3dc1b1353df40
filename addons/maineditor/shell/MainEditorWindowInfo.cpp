// The information panel and the note monitor of the main editor window.
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"
#include "widgets/LabelDisplay.h"

#include <QStringList>

#include <utility>

namespace {

constexpr int kInfoNoteLowest = 21;
constexpr int kInfoNoteHighest = 108;
constexpr int kInfoParts = 16;

constexpr short kInfoMultiPartBlock = 47;
constexpr short kInfoReceiveChannel = 2;
constexpr short kInfoSystemBlock = 1;
constexpr short kInfoBasicReceiveChannel = 5;
constexpr int kInfoEveryChannel = 16;

constexpr short kInfoVoiceCommonBlock = 59;
constexpr int kInfoControllerSets = 6;
constexpr short kInfoControllerSource(int set) {
    return short(33 + 3 * set);
}
constexpr short kInfoControllerDestination(int set) {
    return short(34 + 3 * set);
}

// The knobs and switches a controller set can drive, with the source value
// that names each of them.
struct InfoControllerTarget {
    short block;
    short parameter;
    int source;
};
constexpr InfoControllerTarget kInfoControllerTargets[] = {
    {37, 27, 7}, // assignable knob 1
    {37, 28, 8}, // assignable knob 2
    {14, 1, 10}, // assignable switch 1
    {14, 2, 11}, // assignable switch 2
};

// 0 when the address is no controller-set target.
int infoControllerSourceFor(short block, short parameter) {
    for (const InfoControllerTarget& target : kInfoControllerTargets)
        if (target.block == block && target.parameter == parameter) return target.source;
    return 0;
}

// The panel may be cleared from a notifier's own signal: cut them off from the
// window now and delete them once that signal has returned.
void infoDeleteNotifiers(QList<CSimpleNotifier_tollan*>& notifiers, QObject* window) {
    for (CSimpleNotifier_tollan* notifier : std::as_const(notifiers)) {
        notifier->disconnect(window);
        notifier->deleteLater();
    }
    notifiers.clear();
}

bool infoNoteInRange(int note) {
    return note >= kInfoNoteLowest && note <= kInfoNoteHighest;
}

} // namespace

// ---- information panel -------------------------------------------------------------------

TMemProxy_tollan* MainEditorIEditorExtensions_tollan::shownInfoProxy() const {
    // A proxy that is a Qt object is known gone once its guard clears.
    if (m_infoProxyGuarded && m_infoProxyObject.isNull()) return nullptr;
    return m_infoProxy;
}

void MainEditorIEditorExtensions_tollan::showInfoMessage(QString message) {
    hideInfo();
    m_infoMessage = message;
    updateInfo(false);
}

void MainEditorIEditorExtensions_tollan::showInfoParam(TMemProxy* proxy) {
    hideInfo();
    m_infoProxy = proxy;
    m_infoProxyObject = proxy ? dynamic_cast<QObject*>(proxy) : nullptr;
    m_infoProxyGuarded = !m_infoProxyObject.isNull();
    updateInfo(true);
}

void MainEditorIEditorExtensions_tollan::hideInfo() {
    m_infoMessage.clear();
    infoDeleteNotifiers(m_infoNotifiers, this);
    infoDeleteNotifiers(m_controllerSetNotifiers, this);
    if (m_infoTimerId == 0 && m_treeAndInfo) m_treeAndInfo->info()->setText(m_infoHideMessage);
    m_infoProxy = nullptr;
    m_infoProxyObject = nullptr;
    m_infoProxyGuarded = false;
}

void MainEditorIEditorExtensions_tollan::updateInfo(bool force) {
    if (m_infoTimerId != 0 || !m_treeAndInfo) return;
    CLabelDisplay_tollan* panel = m_treeAndInfo->info();
    if (!m_infoMessage.isEmpty()) {
        panel->setText(m_infoMessage);
        return;
    }
    TMemProxy_tollan* proxy = shownInfoProxy();
    if (!proxy) {
        // A widget deleted while shown leaves nothing to describe.
        if (m_infoProxy) hideInfo();
        panel->setText(m_infoHideMessage);
        return;
    }
    if (const auto fixed = m_paramInfoTexts.constFind(proxy); fixed != m_paramInfoTexts.constEnd()) {
        // The fixed text stays until the panel is hidden.
        m_infoMessage = *fixed;
        panel->setText(m_infoMessage);
        return;
    }
    const int targetSource = infoControllerSourceFor(proxy->block, proxy->parameter);
    // Notifiers not made yet (a held panel deferred them) are made now too, so
    // the end of a hold shows what is pointed at.
    if ((force || m_infoNotifiers.isEmpty()) && m_memAPI) {
        // Bound first and connected after, so their first values do not call
        // back into a half-made list.
        const QList<IMemAPI::TSingleAddress*> addresses = proxy->getAddressList();
        infoDeleteNotifiers(m_infoNotifiers, this);
        for (const IMemAPI::TSingleAddress* address : addresses)
            m_infoNotifiers.append(
                CSimpleNotifier_tollan::Create(*m_memAPI, this, address, address->channel, nullptr));
        infoDeleteNotifiers(m_controllerSetNotifiers, this);
        if (targetSource != 0) {
            const int part = m_voiceMode ? 0 : m_currentPart;
            for (const char* kind : {"Source", "Destination"})
                for (int set = 1; set <= kInfoControllerSets; ++set)
                    m_controllerSetNotifiers.append(CSimpleNotifier_tollan::Create(
                        *m_memAPI, this,
                        QStringLiteral("FEkVoiceCommonParam8/kControllerSet%1%2")
                            .arg(set)
                            .arg(QLatin1String(kind)),
                        part, nullptr));
        }
        // Every change of a shown address redraws the panel: a name changes
        // its text while the number the notifier compares stays the same.
        for (CSimpleNotifier_tollan* notifier : std::as_const(m_infoNotifiers))
            notifier->setAlwaysUpdate(true);
        for (const QList<CSimpleNotifier_tollan*>* list : {&m_infoNotifiers, &m_controllerSetNotifiers})
            for (CSimpleNotifier_tollan* notifier : *list)
                connect(notifier, &CSimpleNotifier_tollan::valueChanged, this, [this] { updateInfo(); });
    }
    if (m_infoNotifiers.isEmpty() || !m_memAPI) {
        panel->setText(m_infoHideMessage);
        return;
    }

    QString text;
    QString lastPath;
    for (const CSimpleNotifier_tollan* notifier : std::as_const(m_infoNotifiers)) {
        const short block = notifier->block;
        const short part = notifier->channel;
        const short parameter = notifier->parameter;
        QString path;
        m_memAPI->MAPI_getParamPath(block, parameter, part, path);
        if (path != lastPath) {
            if (!path.isEmpty()) text += path + QLatin1Char('\n');
            lastPath = path;
        }
        QString name;
        m_memAPI->MAPI_getParamName(block, parameter, part, name, nullptr);
        if (!name.isEmpty()) text += name + QLatin1Char('\n');
        const int value = m_memAPI->MAPI_getIndParam(block, parameter, part, false, nullptr);
        QString shown;
        m_memAPI->MAPI_getDisplayStringForValue(part, 0, &shown, nullptr, value, 0, block, parameter);
        text += QStringLiteral("  ") + shown + QLatin1Char('\n');
    }
    if (targetSource != 0) {
        QStringList destinations;
        for (int set = 1; set <= kInfoControllerSets; ++set)
            appendDisplayStringIf(destinations, kInfoVoiceCommonBlock, kInfoControllerSource(set),
                                  kInfoControllerDestination(set), targetSource);
        if (!destinations.isEmpty()) {
            text += QStringLiteral("Target");
            // Two destinations share a line.
            for (qsizetype i = 0; i < destinations.size(); ++i) {
                if (i % 2 == 0) text += QLatin1Char('\n');
                text += QStringLiteral("  ") + destinations[i];
            }
            text += QLatin1Char('\n');
        }
    }
    panel->setText(text);
}

void MainEditorIEditorExtensions_tollan::setInfoHideMessage(QString message) {
    m_infoHideMessage = message;
    if (m_treeAndInfo && m_infoTimerId == 0 && m_infoMessage.isEmpty() && m_infoNotifiers.isEmpty())
        m_treeAndInfo->info()->setText(m_infoHideMessage);
}

// ---- note monitor ------------------------------------------------------------------------
// The handlers below run on the thread that receives MIDI. They read only the
// atomics the user-interface thread keeps for them (and parameters, which the
// core reads under its own lock) and call only the lamp and keyboard
// operations made for that thread.

void MainEditorIEditorExtensions_tollan::attachNoteMonitor() {
    IMemAPI& api = *m_memAPI;
    auto* modeMirror =
        CSimpleNotifier_tollan::Create(api, this, QStringLiteral("00kEditorState/kMode"), 0, nullptr);
    connect(modeMirror, &CSimpleNotifier_tollan::valueChanged, this,
            [this](int mode) { m_noteVoiceMode.store(mode == 0); });
    m_noteVoiceMode.store(modeMirror->getValue() == 0);
    m_noteMemAPI.store(m_memAPI);
    m_memAPI->MAPI_setNoteOffCallback(&MainEditorIEditorExtensions_tollan::noteOffCallback, this);
}

void MainEditorIEditorExtensions_tollan::setCurrentPart(int part) {
    // The keyboard shows the window's part, which may differ from the part the
    // instrument has selected (while a library pop-up is open or a voice is
    // compared): its notes follow the window's.
    m_currentPart = part;
    m_noteCurrentPart.store(part);
}

void MainEditorIEditorExtensions_tollan::setNoteMonitor(bool on) {
    if (!m_memAPI) return;
    if (on)
        m_memAPI->MAPI_setNoteOnCallback(&MainEditorIEditorExtensions_tollan::noteOnCallback, this);
    else
        m_memAPI->MAPI_clearNoteOnCallback();
}

void MainEditorIEditorExtensions_tollan::noteOnReceive(int channel, int note, int velocity) {
    if (!infoNoteInRange(note)) return;
    if (velocity == 0) {
        noteOffReceive(channel, note, 0);
        return;
    }
    VornIMemAPI_tollan* core = m_noteMemAPI.load();
    if (!core) return;
    std::atomic<int>& keyChannel = m_noteKeyChannels.channels[std::size_t(note - kInfoNoteLowest)];
    if (!m_noteVoiceMode.load()) {
        const int current = m_noteCurrentPart.load();
        for (int part = 0; part < kInfoParts; ++part) {
            if (core->MAPI_getIndParam(kInfoMultiPartBlock, kInfoReceiveChannel, short(part), false,
                                       nullptr) != channel)
                continue;
            if (MixerPartL* large = m_mixerPartL.data()) large->updateNoteOn(part, true);
            if (MixerPartS* small = m_mixerPartS.data()) small->updateNoteOn(part, true);
            m_notePartChannels.channels[std::size_t(part)].store(channel);
            if (part == current) {
                if (Keyboard* keyboard = m_keyboardPanel.data())
                    keyboard->receiveNoteOn(channel, note, velocity);
                keyChannel.store(channel);
            }
        }
        return;
    }
    const int basic = core->MAPI_getIndParam(kInfoSystemBlock, kInfoBasicReceiveChannel, 0, false, nullptr);
    if (basic != channel && basic != kInfoEveryChannel) return;
    if (MixerVoiceL* large = m_mixerVoiceL.data()) large->updateNoteOn(true);
    if (MixerVoiceS* small = m_mixerVoiceS.data()) small->updateNoteOn(true);
    m_noteVoiceChannel.store(channel);
    if (Keyboard* keyboard = m_keyboardPanel.data()) keyboard->receiveNoteOn(channel, note, velocity);
    keyChannel.store(channel);
}

void MainEditorIEditorExtensions_tollan::noteOffReceive(int channel, int note, int velocity) {
    if (!infoNoteInRange(note)) return;
    if (!m_noteVoiceMode.load()) {
        for (int part = 0; part < kInfoParts; ++part) {
            if (m_notePartChannels.channels[std::size_t(part)].load() != channel) continue;
            if (MixerPartL* large = m_mixerPartL.data()) large->updateNoteOn(part, false);
            if (MixerPartS* small = m_mixerPartS.data()) small->updateNoteOn(part, false);
        }
    } else {
        // Receiving on every channel, the lamp's notes may have come on several
        // channels: each of their note-offs counts, not only the last channel's.
        bool counts = m_noteVoiceChannel.load() == channel;
        if (!counts) {
            VornIMemAPI_tollan* core = m_noteMemAPI.load();
            counts = core && core->MAPI_getIndParam(kInfoSystemBlock, kInfoBasicReceiveChannel, 0, false,
                                                    nullptr) == kInfoEveryChannel;
        }
        if (counts) {
            if (MixerVoiceL* large = m_mixerVoiceL.data()) large->updateNoteOn(false);
            if (MixerVoiceS* small = m_mixerVoiceS.data()) small->updateNoteOn(false);
        }
    }
    // The entry keeps its channel.
    if (m_noteKeyChannels.channels[std::size_t(note - kInfoNoteLowest)].load() == channel)
        if (Keyboard* keyboard = m_keyboardPanel.data()) keyboard->receiveNoteOff(channel, note, velocity);
}

void MainEditorIEditorExtensions_tollan::allNoteOff() {
    // Counted lamps are cleared outright: a single count down would leave a lamp
    // lit that held several notes, and their note-offs no longer come. The
    // views of the other mode are cleared too, so no lamp waits there lit.
    for (int part = 0; part < kInfoParts; ++part) {
        if (m_mixerPartL) m_mixerPartL->noteStatusClear(part);
        if (m_mixerPartS) m_mixerPartS->noteStatusClear(part);
    }
    if (m_mixerVoiceL) m_mixerVoiceL->noteStatusClear();
    if (m_mixerVoiceS) m_mixerVoiceS->noteStatusClear();
    if (m_keyboardPanel) m_keyboardPanel->allNoteOff();
}
