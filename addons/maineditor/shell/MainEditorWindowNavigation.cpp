// Navigation between tabs, parts and levels of the main editor window. Every
// selection is mirrored into the editor-state block so the other add-ons and
// the editor core see what the window shows.
#include "IClientServices.h"
#include "IGenericEditorPlugin.h"
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/Editor.h"
#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/tree/LibraryPopups.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/MemProxy.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/memapi/SimpleNotifier.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QLoggingCategory>

#include <memory>

namespace {

// Moves the selection between tabs, levels and parts and keeps the mixers, tree, keyboard and
// menus in step. m_editLevel is the live level: 0 common, 1 part, 2 audio input. m_partLevel and
// m_audioInputLevel remember the last level of each tab, so a tab switch returns there. Select
// methods skip the work when nothing changes, unless forced. Changes from the instrument arrive
// through updateMode(), updateOnline() and updateSelectPart(), while solo, mute and element
// switches are written through the memory API.
Q_LOGGING_CATEGORY(lcNavigation, "tollan.maineditor.navigation")

constexpr short kNavigationSelectTab = 5;
// The two bar fields hold 0 for the common level and 1 for a part; which part it is goes into the
// two fields after them.
constexpr short kNavigationSelectPartBar = 6;
constexpr short kNavigationSelectAudioInputPartBar = 7;
constexpr short kNavigationSelectPart = 8;
constexpr short kNavigationSelectAudioInputPart = 9;

constexpr short kNavigationPartSoloBlock = 15;
constexpr short kNavigationCurrentSelectPart = 1;
constexpr short kNavigationSoloSwitch = 2;
constexpr short kNavigationPartMuteBlock = 16;
constexpr short kNavigationMuteSwitch = 1;
constexpr short kNavigationElementBlockBase = 62; // + element 1..8
constexpr short kNavigationElementAssign = 1;
constexpr short kNavigationEditorStateBlock = 216;
constexpr short kNavigationOnline = 3;
constexpr int kNavigationParts = 16;

// Edit menu positions the mode hides or renames.
constexpr int kNavigationMenuMultiInitialize = 6;
constexpr int kNavigationMenuVoiceInitialize = 7;
constexpr int kNavigationMenuMultiStore = 10;
constexpr int kNavigationMenuMixingCompare = 13;

bool navigationPartInRange(int part) {
    return part >= 0 && part < kNavigationParts;
}

// One undo record of (block, part, parameter, value) entries.
class NavigationUndoRecord {
public:
    // The buffer is held by pointer because push() gives it away while the stream remains a
    // member.
    NavigationUndoRecord() : m_buffer(std::make_unique<QBuffer>()) {
        m_buffer->open(QIODevice::WriteOnly);
        m_stream.setDevice(m_buffer.get());
    }

    // The value must be the one from before the change, so callers read and add it before they
    // write anything.
    void add(short block, short part, short parameter, int value) {
        TParamInfo info;
        info.block = block;
        info.channel = part;
        info.parameter = parameter;
        info.value = value;
        const TParamInfoWriter entry(info, &m_stream);
    }

    // The memory API takes the buffer over.
    void push(VornIMemAPI_tollan* memory) {
        // The stream lets go of the buffer before ownership passes on, so it cannot touch a buffer
        // that is no longer its own. Afterwards m_buffer is null and the record is used up:
        // neither add() nor push() may follow.
        m_stream.setDevice(nullptr);
        m_buffer->close();
        memory->MAPI_pushUndoObject(m_buffer.release());
    }

private:
    std::unique_ptr<QBuffer> m_buffer;
    QDataStream m_stream;
};

} // namespace

// ---- shared steps ------------------------------------------------------------------------

void MainEditorIEditorExtensions_tollan::closeOpenPopup(bool evenWhenKept) {
    // m_keepPopupOnSelect shields the pop-up from ordinary selections, and evenWhenKept overrides
    // it. With no pop-up open the cast below yields null and nothing happens.
    if (!evenWhenKept && m_keepPopupOnSelect) return;
    if (auto* popup = qobject_cast<LibrarySuperClass_tollan*>(m_currentPopup.data())) popup->externalClose();
}

void MainEditorIEditorExtensions_tollan::pointPartNotifiers(int part) {
    if (!m_memAPI) return;
    // updateVoiceType() reads its value from one of these, so every change of part has to aim them
    // again. A notifier that does not exist is skipped.
    for (CSimpleNotifier_tollan* notifier : {m_voiceTypeNotifier, m_bankMsbNotifier, m_bankLsbNotifier})
        if (notifier) m_memAPI->MAPI_assignServerPart(notifier, part);
}

bool MainEditorIEditorExtensions_tollan::otherPageWindowVisible() const {
    QWidget* container = nullptr;
    // No host, a failed call or an empty result counts as no other window, so updateSelectPart()
    // then carries on.
    if (!m_hostServices || m_hostServices->mainWidget(&container) != S_OK || !container) return false;
    // A page window may sit directly in the container or inside a frame of its own.
    auto isOtherPage = [this](QWidget* widget) {
        return widget != this && dynamic_cast<IEditorExtensions_tollan*>(widget) != nullptr;
    };
    for (QObject* child : container->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Leaves out hidden widgets, this window and a frame that contains it. Of the rest, the
        // widget itself and its direct children are examined, nothing deeper.
        if (!widget || !widget->isVisible() || widget == this || widget->isAncestorOf(this)) continue;
        if (isOtherPage(widget)) return true;
        for (QObject* inner : widget->children())
            if (auto* innerWidget = qobject_cast<QWidget*>(inner); innerWidget && isOtherPage(innerWidget))
                return true;
    }
    return false;
}

// ---- slots -------------------------------------------------------------------------------

void MainEditorIEditorExtensions_tollan::refresh() {
    m_mixerPartS->updateVoiceInfo();
    m_mixerPartL->updateVoiceInfo();
    m_mixerVoiceS->updateVoiceInfo();
    m_mixerVoiceL->updateVoiceInfo();
    m_treeAndInfo->refreshPages();
}

void MainEditorIEditorExtensions_tollan::edit(CEditor* page) {
    closeOpenPopup(false);
    QWidget* const current = m_currentPage.data();
    // Asking for the page already shown changes nothing. A null page passes this test, so
    // edit(nullptr) takes the current page away and leaves none.
    if (page == current && page) return;
    if (current) {
        // The info may be showing a control on the outgoing page, or the page itself. It is hidden
        // while that widget still exists, before the page is detached or deleted.
        if (TMemProxy_tollan* proxy = shownInfoProxy()) {
            auto* proxyWidget = dynamic_cast<QWidget*>(proxy);
            if (proxyWidget && (proxyWidget == current || current->isAncestorOf(proxyWidget))) hideInfo();
        }
        current->hide();
        // A page that wants to be kept, or that is no CEditor, is only detached. The edit area
        // then no longer owns it, so its holder has to delete it. Other pages are deleted here.
        auto* editor = qobject_cast<CEditor*>(current);
        if (!editor || editor->keepOnReplace())
            current->setParent(nullptr);
        else
            delete current;
    }
    m_currentPage = page;
    if (!page) return;
    page->setParent(m_editArea);
    page->move(203, 0);
    page->lower();
    // A change of parent hides a widget in Qt, so the visibility is set again; on the mixer screen
    // the page stays hidden.
    page->setVisible(m_editScreen);
    page->setUpdatesEnabled(true);
    page->repaint();
}

void MainEditorIEditorExtensions_tollan::selectPartTab(bool force) {
    if (!force && m_selectedTab == 1) return;
    UpdateSuspender suspender(this);
    // Must come before applyMixerLayout(), which chooses the mixer pair by this field.
    m_selectedTab = 1;
    applyMixerLayout();
    if (m_voiceMode) {
        if (m_editLevel != 1) {
            m_mixerVoiceS->setMultiCommon();
            m_mixerVoiceL->setMultiCommon();
            m_treeAndInfo->setMultiCommon();
        } else {
            m_mixerVoiceS->setVoicePart();
            m_mixerVoiceL->setVoicePart();
            m_treeAndInfo->setPart(0);
        }
        m_mixerPartS->hide();
        m_mixerPartL->hide();
        m_mixerAudioInS->hide();
        m_mixerAudioInL->hide();
        // The views were first matched to the live level. If this tab was last left on another
        // level, that one is now selected again.
        if (force || m_editLevel != m_partLevel) {
            if (m_partLevel == 0)
                selectMultiCommon(force);
            else if (m_partLevel == 1)
                selectVoicePart(force);
        }
        updateMenuEnable(false);
    } else {
        if (m_editLevel != 1) {
            m_mixerPartS->setMultiCommon();
            m_mixerPartL->setMultiCommon();
            m_treeAndInfo->setMultiCommon();
        } else {
            m_mixerPartS->setPart(m_currentPart);
            m_mixerPartL->setPart(m_currentPart);
            m_treeAndInfo->setPart(m_currentPart);
        }
        m_mixerVoiceS->hide();
        m_mixerVoiceL->hide();
        m_mixerAudioInS->hide();
        m_mixerAudioInL->hide();
        // Coming from the audio-input part, m_editLevel is 2. With m_partLevel 1 and m_currentPart
        // 5, part 5 is selected again even without force, because the level differs.
        if (force || m_editLevel != m_partLevel) {
            if (m_partLevel == 0)
                selectMultiCommon(force);
            else if (m_partLevel == 1)
                selectMultiPart(m_currentPart, force, false);
        }
    }
    // The state block counts tabs from 0 and m_selectedTab from 1, so tab 1 is stored as 0 and tab
    // 2 as 1.
    writeEditorState(kNavigationSelectTab, 0);
}

void MainEditorIEditorExtensions_tollan::selectADvNETTab(bool force) {
    if (!force && m_selectedTab == 2) return;
    UpdateSuspender suspender(this);
    m_selectedTab = 2;
    applyMixerLayout();
    m_mixerPartS->hide();
    m_mixerPartL->hide();
    m_mixerVoiceS->hide();
    m_mixerVoiceL->hide();
    closeOpenPopup(false);
    // The same return to the remembered level as in selectPartTab(), with m_audioInputLevel as the
    // memory of this tab.
    if (force || m_editLevel != m_audioInputLevel) {
        if (m_audioInputLevel == 0)
            selectMultiCommon(force);
        else if (m_audioInputLevel == 2)
            selectADvNET(m_currentAudioInputPart, force);
    }
    if (m_voiceMode) updateMenuEnable(false);
    writeEditorState(kNavigationSelectTab, 1);
}

void MainEditorIEditorExtensions_tollan::selectMultiCommon(bool force) {
    // Selecting the common level again does not rebuild the views, but the copy context and the
    // menus are still brought up to date.
    if (!force && m_editLevel == 0) {
        m_copyContext = 1;
        updateMenuEnable(false);
        return;
    }
    m_editLevel = 0;
    if (m_selectedTab == 1) {
        // Only the memory of the visible tab changes; the other tab keeps the level it was left
        // on.
        m_partLevel = 0;
        if (m_voiceMode) {
            m_mixerVoiceS->setMultiCommon();
            m_mixerVoiceL->setMultiCommon();
        } else {
            m_mixerPartS->setMultiCommon();
            m_mixerPartL->setMultiCommon();
        }
        writeEditorState(kNavigationSelectPartBar, 0);
    } else if (m_selectedTab == 2) {
        m_audioInputLevel = 0;
        m_mixerAudioInS->setMultiCommon();
        m_mixerAudioInL->setMultiCommon();
        writeEditorState(kNavigationSelectAudioInputPartBar, 0);
    }
    m_treeAndInfo->setMultiCommon();
    closeOpenPopup(false);
    m_copyContext = 1;
    updateMenuEnable(false);
}

void MainEditorIEditorExtensions_tollan::selectMultiPart(int part, bool force, bool silent) {
    // Strips, drops and trees only know parts 0 to 15.
    if (!navigationPartInRange(part)) {
        qCWarning(lcNavigation) << "part" << part << "is not a part: selection ignored";
        return;
    }
    // Without force, voice mode or an unchanged part at part level skips this block. m_currentPart
    // then keeps its value, and it is that value, not the argument, which is written to the
    // instrument below.
    if (force || (!m_voiceMode && (m_editLevel != 1 || part != m_currentPart))) {
        setCurrentPart(part);
        m_editLevel = 1;
        m_partLevel = 1;
        m_mixerPartS->setPart(part);
        m_mixerPartL->setPart(part);
        m_treeAndInfo->setPart(part);
        m_keyboardPanel->setPart(part);
        // The voice and phrase libraries stay open and follow to the new part.
        // moveVoiceLibraryMark() still finds the old part in m_libraryPart and so can clear its
        // mark. The other three kinds are closed further down, unless they are kept.
        if (m_currentPopup && m_currentPopup == m_voiceLibraryPopup) {
            m_voiceLibraryPopup->setPart(part, silent);
            moveVoiceLibraryMark(part);
        } else if (m_currentPopup && m_currentPopup == m_phraseLibraryPopup)
            m_phraseLibraryPopup->setPart(part);
        pointPartNotifiers(part);
        writeEditorState(kNavigationSelectPartBar, 1);
        writeEditorState(kNavigationSelectPart, part);
        if (m_currentPopup &&
            (m_currentPopup == m_waveLibraryPopup || m_currentPopup == m_arpeggioLibraryPopup ||
             m_currentPopup == m_multiLibraryPopup))
            closeOpenPopup(false);
    }
    // The instrument side follows the editor even when nothing changed here.
    if (m_memAPI)
        m_memAPI->MAPI_setIndParam(kNavigationPartSoloBlock, kNavigationCurrentSelectPart, 0, m_currentPart,
                                   m_memAPI->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
    m_copyContext = 1;
    updateMenuEnable(false);
    updateInfo(true);
}

void MainEditorIEditorExtensions_tollan::selectVoicePart(bool force) {
    if (force || (m_voiceMode && m_editLevel != 1)) {
        m_editLevel = 1;
        m_partLevel = 1;
        m_mixerVoiceS->setVoicePart();
        m_mixerVoiceL->setVoicePart();
        // Voice mode has the single part 0. m_currentPart is not touched, so a return to multi
        // mode finds the earlier selection.
        m_treeAndInfo->setPart(0);
        writeEditorState(kNavigationSelectPartBar, 1);
        if (m_currentPopup &&
            (m_currentPopup == m_waveLibraryPopup || m_currentPopup == m_arpeggioLibraryPopup ||
             m_currentPopup == m_multiLibraryPopup))
            closeOpenPopup(false);
    }
    m_copyContext = 1;
    updateMenuEnable(false);
    updateInfo(true);
}

void MainEditorIEditorExtensions_tollan::selectADvNET(int part, bool force) {
    // Only the first audio-input part has a strip.
    if (part != 0) {
        qCWarning(lcNavigation) << "audio-input part" << part << "does not exist: selection ignored";
        return;
    }
    if (force || m_editLevel != 2 || part != m_currentAudioInputPart) {
        m_currentAudioInputPart = part;
        m_editLevel = 2;
        m_audioInputLevel = 2;
        m_mixerAudioInS->setPart(part);
        m_mixerAudioInL->setPart(part);
        // The tree counts audio-input parts from 1, so part 0 is passed as 1.
        m_treeAndInfo->setADvNET(part + 1);
        writeEditorState(kNavigationSelectAudioInputPartBar, 1);
        writeEditorState(kNavigationSelectAudioInputPart, part);
    }
    m_copyContext = 1;
    updateMenuEnable(false);
    updateInfo(true);
}

void MainEditorIEditorExtensions_tollan::selectVoice(int part, int bank, int number) {
    // The voice is set by way of the voice library, so the call does nothing unless that pop-up is
    // the current one.
    if (!m_voiceLibraryPopup || m_currentPopup != m_voiceLibraryPopup) return;
    if (!navigationPartInRange(part)) {
        qCWarning(lcNavigation) << "voice dropped on part" << part << ": ignored";
        return;
    }
    // Comes before voiceChange(), because a change of part outside voice mode also aims the pop-up
    // at the new part.
    selectMultiPart(part, false, true);
    // The selection may have closed the pop-up meanwhile.
    if (m_voiceLibraryPopup) {
        m_voiceLibraryPopup->voiceChange(bank, number);
        m_voiceLibraryPopup->updateListView();
    }
}

void MainEditorIEditorExtensions_tollan::soloChange(int part, bool on) {
    if (!m_memAPI) return;
    if (!navigationPartInRange(part)) {
        qCWarning(lcNavigation) << "solo of part" << part << ": ignored";
        return;
    }
    // The solo switch exists once, with the soloed part in a field beside it. Both old values go
    // into one record, so an undo has the earlier part as well as the earlier switch.
    NavigationUndoRecord record;
    record.add(kNavigationPartSoloBlock, 0, kNavigationCurrentSelectPart,
               m_memAPI->MAPI_getIndParam(kNavigationPartSoloBlock, kNavigationCurrentSelectPart, 0, false,
                                          nullptr));
    record.add(
        kNavigationPartSoloBlock, 0, kNavigationSoloSwitch,
        m_memAPI->MAPI_getIndParam(kNavigationPartSoloBlock, kNavigationSoloSwitch, 0, false, nullptr));
    record.push(m_memAPI);

    const unsigned int flags = m_memAPI->MAPI_dirtyAllFlags(nullptr);
    // Part and switch belong together, so updates are held back until both are written; in
    // between, the old switch would stand beside the new part.
    m_memAPI->MAPI_setUpdatesEnabled(false);
    m_memAPI->MAPI_setIndParam(kNavigationPartSoloBlock, kNavigationCurrentSelectPart, 0, part, flags,
                               IMemAPI::EPostAction_Default);
    m_memAPI->MAPI_setIndParam(kNavigationPartSoloBlock, kNavigationSoloSwitch, 0, on ? 1 : 0, flags,
                               IMemAPI::EPostAction_Default);
    m_memAPI->MAPI_setUpdatesEnabled(true);
}

void MainEditorIEditorExtensions_tollan::muteAll() {
    if (!m_memAPI) return;
    NavigationUndoRecord record;
    // One muted part is enough to turn the next action into unmuting: with only part 3 muted, all
    // 16 parts are unmuted, and a further call then mutes all 16.
    bool anyMuted = false;
    for (short part = 0; part < kNavigationParts; ++part) {
        const int muted =
            m_memAPI->MAPI_getIndParam(kNavigationPartMuteBlock, kNavigationMuteSwitch, part, false, nullptr);
        record.add(kNavigationPartMuteBlock, part, kNavigationMuteSwitch, muted);
        anyMuted = anyMuted || muted >= 1;
    }
    // The solo switch joins the 16 mute values, which makes 17 entries in one record. It is pushed
    // before the first write, whichever branch follows.
    const int solo =
        m_memAPI->MAPI_getIndParam(kNavigationPartSoloBlock, kNavigationSoloSwitch, 0, false, nullptr);
    record.add(kNavigationPartSoloBlock, 0, kNavigationSoloSwitch, solo);
    record.push(m_memAPI);

    const unsigned int flags = m_memAPI->MAPI_dirtyAllFlags(nullptr);
    // An active solo is dealt with first: it is switched off and the mutes stay as they are. A
    // second call then reaches the mutes.
    if (solo > 0) {
        m_memAPI->MAPI_setIndParam(kNavigationPartSoloBlock, kNavigationSoloSwitch, 0, 0, flags,
                                   IMemAPI::EPostAction_Default);
        return;
    }
    for (short part = 0; part < kNavigationParts; ++part)
        m_memAPI->MAPI_setIndParam(kNavigationPartMuteBlock, kNavigationMuteSwitch, part, anyMuted ? 0 : 1,
                                   flags, IMemAPI::EPostAction_Default);
}

void MainEditorIEditorExtensions_tollan::updateMode() {
    if (!m_modeNotifier) return;
    // Zero means voice mode; any other value counts as multi mode.
    const bool voice = m_modeNotifier->getValue() == 0;
    // A repeated report of the same mode must not go further, since the steps below would close an
    // open library.
    if (voice == m_voiceMode) return;
    UpdateSuspender suspender(this);
    // The receive lamps of the views being entered start dark.
    if (voice) {
        m_mixerVoiceL->noteStatusClear();
        m_mixerVoiceS->noteStatusClear();
    } else {
        for (int part = 0; part < kNavigationParts; ++part) {
            m_mixerPartL->noteStatusClear(part);
            m_mixerPartS->noteStatusClear(part);
        }
    }

    // Set before the calls below, because selectPartTab() and applyMixerLayout() choose their
    // views by it.
    m_voiceMode = voice;
    // Forced, because the tab number has not changed and the call would return at once. The
    // audio-input tab uses the same views in both modes and needs no switch.
    if (m_selectedTab == 1) selectPartTab(true);
    m_mixerAudioInS->voiceMode(voice);
    m_mixerAudioInL->voiceMode(voice);
    m_treeAndInfo->voiceMode(voice);
    m_keyboardPanel->voiceMode(voice);

    // A local value, so that m_currentPart still holds the multi-mode part while voice mode shows
    // part 0.
    const int part = voice ? 0 : m_currentPart;
    if (m_editLevel == 1) {
        if (voice) {
            m_mixerVoiceS->setVoicePart();
            m_mixerVoiceL->setVoicePart();
        } else {
            m_mixerPartS->setPart(part);
            m_mixerPartL->setPart(part);
        }
        m_treeAndInfo->setPart(part);
    }
    m_keyboardPanel->setPart(part);
    pointPartNotifiers(part);
    writeEditorState(kNavigationSelectPart, part);

    // Passing true overrides m_keepPopupOnSelect, so a library kept open across selections does
    // not stay open across a change of mode.
    closeOpenPopup(true);

    const QString editTitle = QCoreApplication::translate("mainEditorAddOn", "&Edit");
    for (int position :
         {kNavigationMenuMultiInitialize, kNavigationMenuMultiStore, kNavigationMenuMixingCompare})
        if (QAction* action = hostMenuAction(editTitle, position)) action->setVisible(!voice);
    // This entry serves both modes, so it is renamed rather than hidden.
    if (QAction* action = hostMenuAction(editTitle, kNavigationMenuVoiceInitialize))
        action->setText(
            voice ? QCoreApplication::translate("CEventFilter", "I&nitialize Current Voice...")
                  : QCoreApplication::translate("CEventFilter", "I&nitialize Current Part Voice..."));

    updateMenuEnable(false);
}

void MainEditorIEditorExtensions_tollan::updateOnline() {
    if (!m_memAPI) return;
    const bool online =
        m_memAPI->MAPI_getIndParam(kNavigationEditorStateBlock, kNavigationOnline, 0, false, nullptr) == 2;
    if (!online) {
        // An instrument that is gone holds no compare and no audition.
        if (m_instrumentCompareOn) {
            m_instrumentCompareOn = false;
            // With the compare over, the audition flag alone decides about the lock.
            selfLock(m_instrumentAuditionOn);
        }
        selfAudition(false);
    }
    // Passing false leaves out the test for another add-on's window, so here the part is read even
    // when one is in front.
    updateSelectPart(false);
    updateMenuEnable(false);
}

void MainEditorIEditorExtensions_tollan::updateSelectPart(bool checkSubWindow) {
    // While a voice compare or a pop-up is open, the window does not follow the instrument's part,
    // so their target stays put.
    if (!m_memAPI || m_voiceCompareOn || m_currentPopup) return;
    // Another add-on's window in front keeps the instrument's part to itself.
    if (checkSubWindow && otherPageWindowVisible()) return;
    const int part =
        m_memAPI->MAPI_getIndParam(kNavigationPartSoloBlock, kNavigationCurrentSelectPart, 0, false, nullptr);
    // A value outside 0 to 15 is dropped and the present selection stays.
    if (!navigationPartInRange(part)) return;
    setCurrentPart(part);
    // In voice mode the views remain on part 0; the part has been passed to setCurrentPart() and
    // nothing more is done with it here.
    if (m_voiceMode) return;
    // The views are set directly rather than through selectMultiPart(), which would switch to part
    // level and write the part back to the instrument. On the other levels, mixer and tree keep
    // what they show, while the keyboard, the notifiers and the state block still follow.
    if (m_editLevel == 1) {
        m_mixerPartS->setPart(part);
        m_mixerPartL->setPart(part);
        m_treeAndInfo->setPart(part);
    }
    m_keyboardPanel->setPart(part);
    pointPartNotifiers(part);
    writeEditorState(kNavigationSelectPart, part);
}

void MainEditorIEditorExtensions_tollan::updateVoiceType() {
    if (!m_memAPI || !m_voiceTypeNotifier || !m_bankMsbNotifier || !m_bankLsbNotifier) return;
    // Any nonzero type counts as a drum voice, for which toggleElementSwitch() refuses to act.
    m_drumVoice = m_voiceTypeNotifier->getValue() != 0;
    updateMenuEnable(false);
}

// A call with true needs a later one with false, or the window stays without updates.
void MainEditorIEditorExtensions_tollan::modeChanging(bool on) {
    // The instrument's mode change repaints once, when it is over.
    if (on)
        suspendUpdates();
    else
        resumeUpdates();
}

void MainEditorIEditorExtensions_tollan::partUp() {
    if (m_voiceCompareOn) return;
    switch (m_editLevel) {
    case 1:
        // The common level lies above part 0 and above the single voice-mode part: from part 3 the
        // step goes to 2, from part 0 to the common level. On the common level itself nothing
        // moves.
        if (m_voiceMode || m_currentPart <= 0)
            selectMultiCommon(false);
        else
            selectMultiPart(m_currentPart - 1, false, false);
        break;
    case 2:
        if (m_currentAudioInputPart > 0)
            selectADvNET(m_currentAudioInputPart - 1, false);
        else
            selectMultiCommon(false);
        break;
    default:
        break;
    }
    focusSelect();
}

void MainEditorIEditorExtensions_tollan::partDown() {
    if (m_voiceCompareOn) return;
    switch (m_editLevel) {
    case 1:
        // Part 15 is the last one and voice mode has no part below its own, so in both cases the
        // selection stays.
        if (!m_voiceMode && m_currentPart < kNavigationParts - 1)
            selectMultiPart(m_currentPart + 1, false, false);
        break;
    case 2:
        // Only one audio-input part exists: there is nothing below it.
        if (m_currentAudioInputPart < 0) selectADvNET(m_currentAudioInputPart + 1, false);
        break;
    case 0:
        // From the common level the tab decides where down leads: to part 0 or the voice part on
        // the first tab, to audio-input part 0 on the second.
        if (m_selectedTab == 1) {
            if (m_voiceMode)
                selectVoicePart(false);
            else
                selectMultiPart(0, false, false);
        } else if (m_selectedTab == 2) {
            selectADvNET(0, false);
        }
        break;
    default:
        break;
    }
    focusSelect();
}

void MainEditorIEditorExtensions_tollan::toggleElementSwitch(int element) {
    // Elements can be switched only at part level, and neither during a compare nor for a drum
    // voice.
    if (!m_memAPI || m_mixingCompareOn || m_voiceCompareOn || m_drumVoice || m_editLevel != 1) return;
    if (element < 1 || element > 8) return;
    // Each element has its own block: element 1 gives 62 + 1 = 63 and element 8 gives 70. The
    // range test above keeps the sum within these eight blocks.
    const auto block = static_cast<short>(kNavigationElementBlockBase + element);
    const auto part = static_cast<short>(m_voiceMode ? 0 : m_currentPart);
    // The new state comes from the stored value, not from a button: 0 becomes 1 and anything else
    // becomes 0.
    const int value = m_memAPI->MAPI_getIndParam(block, kNavigationElementAssign, part, false, nullptr);
    m_memAPI->MAPI_setIndParam(block, kNavigationElementAssign, part, value == 0 ? 1 : 0,
                               m_memAPI->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
}

// The eight slots take no argument, so each one supplies its own element number, counted from 1 as
// toggleElementSwitch() expects.
void MainEditorIEditorExtensions_tollan::element1OnOff() {
    toggleElementSwitch(1);
}

void MainEditorIEditorExtensions_tollan::element2OnOff() {
    toggleElementSwitch(2);
}

void MainEditorIEditorExtensions_tollan::element3OnOff() {
    toggleElementSwitch(3);
}

void MainEditorIEditorExtensions_tollan::element4OnOff() {
    toggleElementSwitch(4);
}

void MainEditorIEditorExtensions_tollan::element5OnOff() {
    toggleElementSwitch(5);
}

void MainEditorIEditorExtensions_tollan::element6OnOff() {
    toggleElementSwitch(6);
}

void MainEditorIEditorExtensions_tollan::element7OnOff() {
    toggleElementSwitch(7);
}

void MainEditorIEditorExtensions_tollan::element8OnOff() {
    toggleElementSwitch(8);
}
