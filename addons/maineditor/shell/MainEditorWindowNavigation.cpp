// Navigation between tabs, parts and levels of the main editor window.
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"

namespace {

constexpr short kNavigationSelectTab = 5;
constexpr short kNavigationSelectPartBar = 6;
constexpr short kNavigationSelectAudioInputPartBar = 7;
constexpr short kNavigationSelectPart = 8;
constexpr short kNavigationSelectAudioInputPart = 9;

} // namespace

void MainEditorIEditorExtensions_tollan::refresh()
{
    m_mixerPartS->updateVoiceInfo();
    m_mixerPartL->updateVoiceInfo();
    m_mixerVoiceS->updateVoiceInfo();
    m_mixerVoiceL->updateVoiceInfo();
    m_treeAndInfo->refreshPages();
}

void MainEditorIEditorExtensions_tollan::edit(CEditor*) {}

void MainEditorIEditorExtensions_tollan::selectPartTab(bool force)
{
    if (!force && m_selectedTab == 1)
        return;
    UpdateSuspender suspender(this);
    m_selectedTab = 1;
    applyMixerLayout();
    if (force || m_editLevel != m_partLevel) {
        if (m_partLevel == 0)
            selectMultiCommon(force);
        else if (m_voiceMode)
            selectVoicePart(force);
        else
            selectMultiPart(m_currentPart, force, false);
    }
    writeEditorState(kNavigationSelectTab, 0);
}

void MainEditorIEditorExtensions_tollan::selectADvNETTab(bool force)
{
    if (!force && m_selectedTab == 2)
        return;
    UpdateSuspender suspender(this);
    m_selectedTab = 2;
    applyMixerLayout();
    if (force || m_editLevel != m_audioInputLevel) {
        if (m_audioInputLevel == 0)
            selectMultiCommon(force);
        else
            selectADvNET(m_currentAudioInputPart, force);
    }
    writeEditorState(kNavigationSelectTab, 1);
}

void MainEditorIEditorExtensions_tollan::selectMultiCommon(bool force)
{
    if (force || m_editLevel != 0) {
        m_editLevel = 0;
        if (m_selectedTab == 1) {
            m_partLevel = 0;
            if (m_voiceMode) {
                m_mixerVoiceS->setMultiCommon();
                m_mixerVoiceL->setMultiCommon();
            } else {
                m_mixerPartS->setMultiCommon();
                m_mixerPartL->setMultiCommon();
            }
            writeEditorState(kNavigationSelectPartBar, 0);
        } else {
            m_audioInputLevel = 0;
            m_mixerAudioInS->setMultiCommon();
            m_mixerAudioInL->setMultiCommon();
            writeEditorState(kNavigationSelectAudioInputPartBar, 0);
        }
        m_treeAndInfo->setMultiCommon();
    }
    m_copyContext = 1;
    updateMenuEnable(false);
}

void MainEditorIEditorExtensions_tollan::selectMultiPart(int part, bool force, bool)
{
    if (force || (!m_voiceMode && (m_editLevel != 1 || part != m_currentPart))) {
        m_currentPart = part;
        m_editLevel = 1;
        m_partLevel = 1;
        m_mixerPartS->setPart(part);
        m_mixerPartL->setPart(part);
        m_treeAndInfo->setPart(part);
        m_keyboardPanel->setPart(part);
        if (m_memAPI) {
            for (CSimpleNotifier_tollan* notifier : {m_voiceTypeNotifier, m_bankMsbNotifier, m_bankLsbNotifier})
                if (notifier)
                    m_memAPI->MAPI_assignServerPart(notifier, part);
        }
        writeEditorState(kNavigationSelectPartBar, 1);
        writeEditorState(kNavigationSelectPart, part);
    }
    if (m_memAPI)
        m_memAPI->MAPI_setIndParam(15, 1, 0, m_currentPart, m_memAPI->MAPI_dirtyAllFlags(nullptr),
                                   IMemAPI::EPostAction_Default);
    m_copyContext = 1;
    updateMenuEnable(false);
    updateInfo(true);
}

void MainEditorIEditorExtensions_tollan::selectVoicePart(bool force)
{
    if (force || (m_voiceMode && m_editLevel != 1)) {
        m_editLevel = 1;
        m_partLevel = 1;
        m_mixerVoiceS->setVoicePart();
        m_mixerVoiceL->setVoicePart();
        m_treeAndInfo->setPart(0);
        writeEditorState(kNavigationSelectPartBar, 1);
    }
    m_copyContext = 1;
    updateMenuEnable(false);
    updateInfo(true);
}

void MainEditorIEditorExtensions_tollan::selectADvNET(int part, bool force)
{
    if (force || m_editLevel != 2 || part != m_currentAudioInputPart) {
        m_currentAudioInputPart = part;
        m_editLevel = 2;
        m_audioInputLevel = 2;
        m_mixerAudioInS->setPart(part);
        m_mixerAudioInL->setPart(part);
        m_treeAndInfo->setADvNET(part + 1);
        writeEditorState(kNavigationSelectAudioInputPartBar, 1);
        writeEditorState(kNavigationSelectAudioInputPart, part);
    }
    m_copyContext = 1;
    updateMenuEnable(false);
    updateInfo(true);
}

void MainEditorIEditorExtensions_tollan::selectVoice(int, int, int) {}

void MainEditorIEditorExtensions_tollan::soloChange(int, bool) {}

void MainEditorIEditorExtensions_tollan::muteAll() {}

void MainEditorIEditorExtensions_tollan::updateMode()
{
    if (!m_modeNotifier)
        return;
    const bool voice = m_modeNotifier->getValue() == 0;
    if (voice == m_voiceMode)
        return;
    UpdateSuspender suspender(this);
    m_voiceMode = voice;
    if (m_selectedTab == 1)
        selectPartTab(true);
    m_mixerAudioInS->voiceMode(voice);
    m_mixerAudioInL->voiceMode(voice);
    m_treeAndInfo->voiceMode(voice);
    m_keyboardPanel->voiceMode(voice);
}

void MainEditorIEditorExtensions_tollan::updateOnline() {}

void MainEditorIEditorExtensions_tollan::updateSelectPart(bool) {}

void MainEditorIEditorExtensions_tollan::updateVoiceType()
{
    if (!m_memAPI || !m_voiceTypeNotifier || !m_bankMsbNotifier || !m_bankLsbNotifier)
        return;
    m_drumVoice = m_voiceTypeNotifier->getValue() != 0;
    updateMenuEnable(false);
}

void MainEditorIEditorExtensions_tollan::modeChanging(bool) {}

void MainEditorIEditorExtensions_tollan::partUp() {}

void MainEditorIEditorExtensions_tollan::partDown() {}

void MainEditorIEditorExtensions_tollan::toggleElementSwitch(int) {}

void MainEditorIEditorExtensions_tollan::element1OnOff()
{
    toggleElementSwitch(1);
}

void MainEditorIEditorExtensions_tollan::element2OnOff()
{
    toggleElementSwitch(2);
}

void MainEditorIEditorExtensions_tollan::element3OnOff()
{
    toggleElementSwitch(3);
}

void MainEditorIEditorExtensions_tollan::element4OnOff()
{
    toggleElementSwitch(4);
}

void MainEditorIEditorExtensions_tollan::element5OnOff()
{
    toggleElementSwitch(5);
}

void MainEditorIEditorExtensions_tollan::element6OnOff()
{
    toggleElementSwitch(6);
}

void MainEditorIEditorExtensions_tollan::element7OnOff()
{
    toggleElementSwitch(7);
}

void MainEditorIEditorExtensions_tollan::element8OnOff()
{
    toggleElementSwitch(8);
}
