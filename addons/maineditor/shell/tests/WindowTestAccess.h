/*
 * Gives tests a way into the main editor window's private members through static functions that
 * take the window as an argument and keep nothing themselves. Where a function returns a non-const
 * reference, the test can read the member and also assign to it; results given by value or const
 * reference are for reading. Such an assignment is a bare store, so the window's own code does not
 * run and screens or menus do not follow by themselves. A few functions call private methods
 * instead, to start one step directly. Some members are reachable under several names, one for
 * each area of tests, so a change made through one name shows through the others.
 */
#pragma once
// Tests reach the window's private state only through this friend.
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/shell/ModeSync.h"
#include "addons/maineditor/tree/LibraryPopups.h"
#include "addons/maineditor/tree/TreeAndInfo.h"

#include <QLabel>
#include <QPointer>

#include <array>

// A forward declaration is enough here, because syncDialogTimer() just passes the pointer on and
// never looks inside the object.
class CTimerThread_tollan;

// Every function is static, so tests call them on the type and need no instance. A renamed member
// of the window has to be renamed here too, while the names tests use can stay as they are.
struct MainEditorWindowTestAccess {
    using Window = MainEditorIEditorExtensions_tollan;

    // Stores the kind directly, so no comparison is started or ended by this call.
    static void setLastCompareKind(Window& window, int kind) { window.m_lastCompareKind = kind; }
    static int updateSuspendDepth(const Window& window) { return window.m_updateSuspendDepth; }

    // The reference is the member itself: editLevel(w) = 2 changes the window at once. It must not
    // be kept beyond the window's lifetime.
    static int& editLevel(Window& w) { return w.m_editLevel; }
    static int& partLevel(Window& w) { return w.m_partLevel; }
    static int& audioInputLevel(Window& w) { return w.m_audioInputLevel; }
    static int& selectedTab(Window& w) { return w.m_selectedTab; }
    static int& currentPart(Window& w) { return w.m_currentPart; }
    static int& currentAudioInputPart(Window& w) { return w.m_currentAudioInputPart; }
    static bool& editScreen(Window& w) { return w.m_editScreen; }
    static bool& voiceMode(Window& w) { return w.m_voiceMode; }
    // value() gives an empty string for a proxy that has no entry and does not insert one. To tell
    // a missing entry from an empty text, look the proxy up in paramInfoTexts().
    static QString paramInfoText(const Window& w, TMemProxy_tollan* proxy) { return w.m_paramInfoTexts.value(proxy); }
    static int& copyContext(Window& w) { return w.m_copyContext; }
    // The whole array of three is handed out, so a test can compare or replace it in one
    // expression; valid indexes are 0 to 2.
    static std::array<SINT32, 3>& savedListMode(Window& w) { return w.m_savedListMode; }
    static bool& instrumentCompareOn(Window& w) { return w.m_instrumentCompareOn; }
    static bool& instrumentAuditionOn(Window& w) { return w.m_instrumentAuditionOn; }
    static bool& lockShown(Window& w) { return w.m_lockShown; }
    static bool& jobShown(Window& w) { return w.m_jobShown; }
    static bool& waitShown(Window& w) { return w.m_waitShown; }
    static bool& libraryShown(Window& w) { return w.m_libraryShown; }
    // A QPointer turns null when its widget is destroyed, so a test can check that a page has gone
    // without touching a dangling pointer.
    static QPointer<QWidget>& currentPage(Window& w) { return w.m_currentPage; }
    static const std::array<int, 16>& partLastChannel(Window& w) { return w.m_partLastChannel; }
    // Valid indexes are 0 to 87. The result is const although the window is not, so tests can
    // check the table but not fill it.
    static const std::array<int, 88>& keyChannel(Window& w) { return w.m_keyChannel; }
    // This is the live table, not a copy. Copy it first if the test needs to compare the texts
    // before and after an action.
    static const QHash<TMemProxy_tollan*, QString>& paramInfoTexts(Window& w) { return w.m_paramInfoTexts; }

    // From here to syncDialogTimer() the pointers are returned by value: a test can work with the
    // object, but cannot make the window point to another one.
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

    // Library pop-ups.
    static QPointer<QWidget>& libraryCurrentPopup(Window& w) { return w.m_currentPopup; }
    // Hands out the pop-up as a plain QWidget, and null once it has been destroyed. The conversion
    // to the base class needs the full pop-up types, which is why LibraryPopups.h is included.
    // editVoiceLibraryPopup() and navVoiceLibraryPopup() give the same member as an assignable
    // QPointer.
    static QWidget* libraryVoicePopup(Window& w) { return w.m_voiceLibraryPopup; }
    static QWidget* libraryArpeggioPopup(Window& w) { return w.m_arpeggioLibraryPopup; }
    static QWidget* libraryWavePopup(Window& w) { return w.m_waveLibraryPopup; }
    static QWidget* libraryPhrasePopup(Window& w) { return w.m_phraseLibraryPopup; }
    static QWidget* libraryMultiPopup(Window& w) { return w.m_multiLibraryPopup; }
    // The filters come back as QObject pointers, which is enough to check for null or compare
    // identity.
    static QObject* libraryVoiceFilter(Window& w) { return w.m_voiceLibraryFilter; }
    static QObject* libraryArpeggioFilter(Window& w) { return w.m_arpeggioLibraryFilter; }
    static QObject* libraryWaveFilter(Window& w) { return w.m_waveLibraryFilter; }
    static QObject* libraryPhraseFilter(Window& w) { return w.m_phraseLibraryFilter; }
    static QObject* libraryMultiFilter(Window& w) { return w.m_multiLibraryFilter; }
    static int& libraryPart(Window& w) { return w.m_libraryPart; }
    // The same flag as navMixingCompareOn(), just as libraryVoiceCompareOn() shares its flag with
    // navVoiceCompareOn().
    static bool& libraryMixingCompareOn(Window& w) { return w.m_mixingCompareOn; }
    static bool& libraryVoiceCompareOn(Window& w) { return w.m_voiceCompareOn; }
    // Assign a callable here to install it. If it captures a test's locals by reference, clear it
    // before those locals go out of scope while the window still lives.
    static std::function<void(QWidget*)>& libraryCreatedHook(Window& w) { return w.m_libraryCreatedHook; }
    static void libraryOpenMarkOff(Window& w) { w.libraryOpenMarkOff(); }
    static void closeLibraryPopup(Window& w) { w.closeLibraryPopup(); }

    // Compare, lock, job and bulk wait.
    static int compareVoicePart(const Window& w) { return w.m_voiceComparePart; }
    // Refers to the live string, so a test that wants the earlier message must copy it before
    // going on.
    static const QString& compareInfoHideMessage(const Window& w) { return w.m_infoHideMessage; }
    static QLabel* compareLockOverlay(const Window& w) { return w.m_lockOverlay; }
    static QLabel* compareJobOverlay(const Window& w) { return w.m_jobOverlay; }
    static QLabel* compareWaitOverlay(const Window& w) { return w.m_waitOverlay; }
    static QWidget* compareLockFocusWidget(const Window& w) { return w.m_lockFocusWidget; }
    // The size is cast to int so that a test can compare it with a plain number without mixing
    // signed and unsigned.
    static int compareLockDisabledCount(const Window& w) { return int(w.m_lockDisabledActions.size()); }
    static int compareJobDisabledCount(const Window& w) { return int(w.m_jobDisabledActions.size()); }
    // Replacing this callable lets a test choose the button state it reports, with no real mouse
    // involved.
    static std::function<Qt::MouseButtons()>& compareMouseButtons(Window& w) { return w.m_compareMouseButtons; }

    // Information panel and note monitor.
    static int& infoTimerId(Window& w) { return w.m_infoTimerId; }
    static TMemProxy_tollan* infoProxy(const Window& w) { return w.m_infoProxy; }
    static int infoNotifierCount(const Window& w) { return int(w.m_infoNotifiers.size()); }
    static int infoControllerSetNotifierCount(const Window& w) { return int(w.m_controllerSetNotifiers.size()); }
    // The note monitor's values are read with load(), each on its own. Two calls in a row may
    // therefore describe different moments if another thread stores in between.
    static bool noteVoiceMode(const Window& w) { return w.m_noteVoiceMode.load(); }
    static int noteCurrentPart(const Window& w) { return w.m_noteCurrentPart.load(); }
    // The index is not checked here. A negative part would become a huge std::size_t, so pass one
    // that exists in the table.
    static int notePartChannel(const Window& w, int part) { return w.m_notePartChannels.channels[std::size_t(part)].load(); }
    static int noteVoiceChannel(const Window& w) { return w.m_noteVoiceChannel.load(); }
    // Takes a note number, not an index: the table starts at note 21, so note 21 reads entry 0 and
    // note 60 reads entry 39. A note below 21 would wrap to a huge index.
    static int noteKeyChannel(const Window& w, int note) { return w.m_noteKeyChannels.channels[std::size_t(note - 21)].load(); }
    // Edit commands and menus.
    static QPointer<LibraryVoice_tollan>& editVoiceLibraryPopup(Window& w) { return w.m_voiceLibraryPopup; }
    static QPointer<LibraryWave>& editWaveLibraryPopup(Window& w) { return w.m_waveLibraryPopup; }
    static int editMenuTimerId(const Window& w) { return w.m_menuTimerId; }
    static int editCopyIndicatorTimerId(const Window& w) { return w.m_copyIndicatorTimerId; }
    static int editMenuUpdateCount(const Window& w) { return w.m_menuUpdateCount; }
    static void editShowCopyIndicator(Window& w, int part) { w.showCopyIndicator(part); }
    // Passes the bytes straight to the private method and returns its answer unchanged, so a test
    // can try data of its own making.
    static bool editPastePartData(Window& w, const QByteArray& data) { return w.pastePartData(data); }
    // Context menus.
    static bool& contextScreenChangeBlocked(Window& w) { return w.m_screenChangeBlocked; }
    // Navigation and selection.
    static bool& navDrumVoice(Window& w) { return w.m_drumVoice; }
    static bool& navMixingCompareOn(Window& w) { return w.m_mixingCompareOn; }
    static bool& navVoiceCompareOn(Window& w) { return w.m_voiceCompareOn; }
    static bool& navKeepPopupOnSelect(Window& w) { return w.m_keepPopupOnSelect; }
    // The same pointer as libraryCurrentPopup(); clearing it through either name clears it for
    // both.
    static QPointer<QWidget>& navCurrentPopup(Window& w) { return w.m_currentPopup; }
    static QPointer<LibraryVoice_tollan>& navVoiceLibraryPopup(Window& w) { return w.m_voiceLibraryPopup; }
    static QPointer<LibraryArpeggio>& navArpeggioLibraryPopup(Window& w) { return w.m_arpeggioLibraryPopup; }
    static QPointer<LibraryWave>& navWaveLibraryPopup(Window& w) { return w.m_waveLibraryPopup; }
    static QPointer<LibraryPhrase>& navPhraseLibraryPopup(Window& w) { return w.m_phraseLibraryPopup; }
    static QPointer<LibraryMulti>& navMultiLibraryPopup(Window& w) { return w.m_multiLibraryPopup; }
    static CSimpleNotifier_tollan* navVoiceTypeNotifier(Window& w) { return w.m_voiceTypeNotifier; }
    static CSimpleNotifier_tollan* navBankMsbNotifier(Window& w) { return w.m_bankMsbNotifier; }
    static CSimpleNotifier_tollan* navBankLsbNotifier(Window& w) { return w.m_bankLsbNotifier; }
    // Screen layout and slide.
    static std::function<qint64()>& layoutSlideNow(Window& w) { return w.m_slideNow; }
    // Runs one step of the slide at once in the caller, without waiting for a timer event.
    static void layoutSlideStep(Window& w) { w.slideStep(); }
    static int layoutSlideTimerId(const Window& w) { return w.m_slideTimerId; }
    static bool layoutPendingPopupClose(const Window& w) { return w.m_pendingPopupClose; }
    // The same flag as contextScreenChangeBlocked(), so a test that sets it should put it back
    // before checking the other area.
    static bool& layoutScreenChangeBlocked(Window& w) { return w.m_screenChangeBlocked; }
    static QWidget* layoutSlidePartner(const Window& w) { return w.m_slidePartner; }
    static int layoutSlideMinX(const Window& w) { return w.m_slideMinX; }
    static int layoutSlideMaxX(const Window& w) { return w.m_slideMaxX; }
    // Sets four members in one call; the rest, such as m_partLevel and m_drumVoice, keep their
    // values. Two ints and then two bools stand side by side, so swapped arguments still compile:
    // (w, 1, 2, true, false) means edit level 1, tab 2, library shown, voice mode off.
    static void setDrumInitializeState(MainEditorIEditorExtensions_tollan& window, int editLevel, int selectedTab,
                                       bool libraryShown, bool voiceMode)
    {
        window.m_editLevel = editLevel;
        window.m_selectedTab = selectedTab;
        window.m_libraryShown = libraryShown;
        window.m_voiceMode = voiceMode;
    }
};
