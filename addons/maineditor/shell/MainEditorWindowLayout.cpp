// The mixer and edit screens of the main editor window.
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "widgets/OnOffButton.h"

void MainEditorIEditorExtensions_tollan::applyMixerLayout()
{
    MixerViewBase_tollan* small = nullptr;
    MixerViewBase_tollan* large = nullptr;
    if (m_selectedTab == 2) {
        small = m_mixerAudioInS;
        large = m_mixerAudioInL;
    } else if (m_voiceMode) {
        small = m_mixerVoiceS;
        large = m_mixerVoiceL;
    } else {
        small = m_mixerPartS;
        large = m_mixerPartL;
    }
    for (MixerViewBase_tollan* view : {static_cast<MixerViewBase_tollan*>(m_mixerPartS.data()),
                                       static_cast<MixerViewBase_tollan*>(m_mixerPartL.data()),
                                       static_cast<MixerViewBase_tollan*>(m_mixerVoiceS.data()),
                                       static_cast<MixerViewBase_tollan*>(m_mixerVoiceL.data()),
                                       static_cast<MixerViewBase_tollan*>(m_mixerAudioInS.data()),
                                       static_cast<MixerViewBase_tollan*>(m_mixerAudioInL.data())})
        if (view != small && view != large)
            view->hide();
    if (m_editScreen) {
        small->stretch(false);
        small->setGeometry(0, 21, 290, 522);
        small->show();
        large->hide();
    } else {
        large->stretch(!m_libraryShown);
        large->setGeometry(0, 21, m_libraryShown ? 493 : 805, 522);
        large->show();
        small->hide();
        if (m_currentPage)
            m_currentPage->hide();
    }
    m_editArea->setVisible(m_editScreen || !m_libraryShown);
    if (m_currentPage)
        m_currentPage->setVisible(m_editScreen && !m_libraryShown);
}

void MainEditorIEditorExtensions_tollan::screenShift(bool open, MainEditorIEditorExtensions_tollan::Area target)
{
    const bool sliding = m_slideTimerId != 0;
    if (sliding)
        killTimer(m_slideTimerId);
    if (target == LibraryArea) {
        if (open == m_libraryShown && !sliding) {
            m_slideTimerId = 0;
            return;
        }
        m_libraryShown = open;
        m_slideOpening = open;
        setUpdatesEnabled(false);
        m_editArea->move(m_editScreen ? 296 : 811, 3);
    } else if (target == EditArea) {
        if ((open == m_editScreen || m_screenChangeBlocked) && !sliding) {
            m_slideTimerId = 0;
            return;
        }
        m_editScreen = open;
        m_slideOpening = open;
        setUpdatesEnabled(false);
        if (COnOffButton_tollan* button = m_treeAndInfo->slideScreenButton()) {
            if (button->isChecked() != m_editScreen) {
                const QSignalBlocker blocker(button);
                button->setChecked(m_editScreen);
            }
        }
        m_editArea->move(open ? 296 : (m_libraryShown ? 499 : 811), m_editArea->y());
    } else {
        m_slideTimerId = 0;
        return;
    }
    applyMixerLayout();
    setUpdatesEnabled(true);
    setFocus(Qt::OtherFocusReason);
    m_slideTimerId = 0;
}

void MainEditorIEditorExtensions_tollan::screenSlide(bool, MainEditorIEditorExtensions_tollan::Area) {}

void MainEditorIEditorExtensions_tollan::slideStep()
{
    killTimer(m_slideTimerId);
    m_slideTimerId = 0;
}

void MainEditorIEditorExtensions_tollan::editMode()
{
    if (m_editScreen)
        return;
    m_screenChangeBlocked = false;
    screenSlide(true, EditArea);
}

void MainEditorIEditorExtensions_tollan::mixerMode()
{
    if (!m_editScreen)
        return;
    m_screenChangeBlocked = false;
    screenSlide(false, EditArea);
}
