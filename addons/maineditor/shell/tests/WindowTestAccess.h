#pragma once
// Tests reach the window's private state only through this friend.
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/shell/ModeSync.h"
#include "addons/maineditor/tree/TreeAndInfo.h"

#include <QLabel>
#include <QPointer>

#include <array>

class CTimerThread_tollan;

struct MainEditorWindowTestAccess {
    using Window = MainEditorIEditorExtensions_tollan;

    static void setLastCompareKind(Window& window, int kind) { window.m_lastCompareKind = kind; }
    static int updateSuspendDepth(const Window& window) { return window.m_updateSuspendDepth; }

    static int& editLevel(Window& w) { return w.m_editLevel; }
    static int& partLevel(Window& w) { return w.m_partLevel; }
    static int& audioInputLevel(Window& w) { return w.m_audioInputLevel; }
    static int& selectedTab(Window& w) { return w.m_selectedTab; }
    static int& currentPart(Window& w) { return w.m_currentPart; }
    static int& currentAudioInputPart(Window& w) { return w.m_currentAudioInputPart; }
    static bool& editScreen(Window& w) { return w.m_editScreen; }
    static bool& voiceMode(Window& w) { return w.m_voiceMode; }
    static int& copyContext(Window& w) { return w.m_copyContext; }
    static std::array<SINT32, 3>& savedListMode(Window& w) { return w.m_savedListMode; }
    static bool& instrumentCompareOn(Window& w) { return w.m_instrumentCompareOn; }
    static bool& instrumentAuditionOn(Window& w) { return w.m_instrumentAuditionOn; }
    static bool& lockShown(Window& w) { return w.m_lockShown; }
    static bool& jobShown(Window& w) { return w.m_jobShown; }
    static bool& waitShown(Window& w) { return w.m_waitShown; }
    static bool& libraryShown(Window& w) { return w.m_libraryShown; }
    static QPointer<QWidget>& currentPage(Window& w) { return w.m_currentPage; }
    static const std::array<int, 16>& partLastChannel(Window& w) { return w.m_partLastChannel; }
    static const std::array<int, 88>& keyChannel(Window& w) { return w.m_keyChannel; }
    static const QHash<TMemProxy_tollan*, QString>& paramInfoTexts(Window& w) { return w.m_paramInfoTexts; }

    static ModeSync* modeSync(Window& w) { return w.m_modeSync; }
    static MixerPartS* mixerPartS(Window& w) { return w.m_mixerPartS; }
    static MixerPartL* mixerPartL(Window& w) { return w.m_mixerPartL; }
    static MixerVoiceS* mixerVoiceS(Window& w) { return w.m_mixerVoiceS; }
    static MixerVoiceL* mixerVoiceL(Window& w) { return w.m_mixerVoiceL; }
    static MixerADvNETS* mixerAudioInS(Window& w) { return w.m_mixerAudioInS; }
    static MixerADvNETL* mixerAudioInL(Window& w) { return w.m_mixerAudioInL; }
    static QFrame* editArea(Window& w) { return w.m_editArea; }
    static TreeAndInfo* treeAndInfo(Window& w) { return w.m_treeAndInfo; }
    static Keyboard* keyboardPanel(Window& w) { return w.m_keyboardPanel; }
    static QLabel* copyIndicator(Window& w) { return w.m_copyIndicator; }
    static CMixerOtherEventFilter* contextMenuFilter(Window& w) { return w.m_contextMenuFilter; }
    static CTimerThread_tollan* syncDialogTimer(Window& w) { return w.m_syncDialogTimer; }
};
