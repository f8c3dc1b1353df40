#pragma once
// The main editor window: a fixed 1014 x 655 frame holding the mode panel, the
// six mixer views, the edit area with the tree and the current page, the
// keyboard panel, the library pop-ups and the overlays. It keeps the memory API
// and the navigation state; every pane reaches both through it.
#include "IGenericEditorPlugin.h"
#include "IMemAPI.h"
#include "addons/maineditor/shell/CompareMarks.h"
#include "widgets/FocusMark.h"
#include "tollan_types.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

class CEditor;
class CMixerOtherEventFilter;
class CSimpleNotifier_tollan;
class CTimerThread_tollan;
class TStopSendScope;
class CVPopup_tollan;
class IClientServices;
class Keyboard;
class LibraryArpeggio;
class LibraryMulti;
class LibraryPhrase;
class LibraryVoice_tollan;
class LibraryWave;
class MixerADvNETL;
class MixerADvNETS;
class MixerPartL;
class MixerPartS;
class MixerViewBase_tollan;
class MixerVoiceL;
class MixerVoiceS;
class ModeSync;
class QAction;
class QLabel;
class QMenu;
class TMemProxy_tollan;
class TreeAndInfo;
class VornIMemAPI_tollan;
class mainEditorAddOn_tollan;

// The spelling of the proxy in the window's slot signatures.
using TMemProxy = TMemProxy_tollan;

class MainEditorIEditorExtensions_tollan : public QFrame, public IEditorExtensions_tollan {
    Q_OBJECT

public:
    static constexpr int kWidth = 1014;
    static constexpr int kHeight = 655;
    static constexpr int kViewStateSize = 92;

    enum Area { LibraryArea = 0, EditArea = 3 };
    Q_ENUM(Area)

    // The name argument is ignored, as the original window did.
    MainEditorIEditorExtensions_tollan(bool locked, mainEditorAddOn_tollan* owner, IClientServices* services,
                                       QWidget* parent, const char* name, Qt::WindowFlags flags);
    ~MainEditorIEditorExtensions_tollan() override;

    HRESULT savePrivateData(QVariant& data) override;
    HRESULT loadPrivateData(const QVariant& data) override;
    HRESULT attachMemAPI(IMemAPI* memory) override;
    HRESULT pageStatus(IGenericEditorPluginInterface** addOn) override;

    virtual IMemAPI* memAPI() const;
    // The host's services of a window made before the add-on had them.
    void setHostServices(IClientServices* services) { m_hostServices = services; }
    IClientServices* hostServices() const { return m_hostServices; }
    bool isLocked() const { return m_locked; }
    bool isInitializing() const { return m_initializing; }

    // Key input of a widget and its descendants inside area (the widget's
    // coordinates) is eaten while blocked; an invalid area means all of it.
    void blockInput(QWidget* widget, bool block, QRect area = QRect());
    static void installEventFilterTree(QWidget* widget, QObject* filter);

    // Nesting repaint suspension: only the outermost resume repaints.
    void suspendUpdates();
    void resumeUpdates();

    // 0 after the last mixing compare toggle, 1 after the last voice compare
    // toggle, 2 before any; page covers take their colour from it.
    int lastCompareKind() const { return m_lastCompareKind; }
    // The frame and marks a compare shows over the window; null before the first.
    NS_MainEditor_tollan::CompareOverlay* compareOverlay() const { return m_compareOverlay.data(); }
    // The frame round the control that has the keyboard focus.
    CFocusMark_tollan* focusMark() const { return m_focusMark.data(); }
    bool mixingCompareOn() const { return m_mixingCompareOn; }
    bool voiceCompareOn() const { return m_voiceCompareOn; }

    // Marks the voice blocks this editor puts on the clipboard, so a drop can
    // tell its own from another editor's: random, non-zero, made once.
    UINT32 voiceClipboardSource() const { return m_voiceClipboardSource; }

    // Fixed information texts of widgets, shown by the information panel.
    void setParamInfoText(TMemProxy_tollan* proxy, const QString& text);
    void removeParamInfoText(TMemProxy_tollan* proxy);

    // The native window of the host's container, 0 when there is none.
    int hostWindowRef() const;
    // A page's own copyable control was clicked: Copy and Paste act on that page.
    void setPageCopyTarget() { m_copyContext = 3; }
    // An entry being typed inside the widget is abandoned.
    void abortPendingInput(QWidget* widget);
    // Keyboard focus to the checked select button of the visible mixer view.
    void focusSelect();
    bool treePagesEnabled() const { return true; }
    // Raised by a tree around its re-selection after a mode or voice change,
    // so that edit leaves an open library pop-up alone.
    void setTreeReselecting(bool on) { m_keepPopupOnSelect = on; }
    bool treeReselecting() const { return m_keepPopupOnSelect; }
    // What Copy and Paste act on (see areaAt); a tree sets 2 when an entry is chosen.
    void setCopyPasteTarget(int target) { m_copyContext = target; }
    int copyPasteTarget() const { return m_copyContext; }
    bool isVoiceMode() const { return m_voiceMode; }
    bool editorPagesEnabled() const { return true; }

    // Labels "category:type" of every effect type of the popup's effect block.
    static void effectTypeNameList(CVPopup_tollan* popup, IMemAPI* memory, int part);
    void appendDisplayStringIf(QStringList& list, short block, short parameter, short countParameter, int value);

    // Handed to the memory API; called on the thread that receives MIDI.
    static void noteOnCallback(QObject* object, int channel, int note, int velocity);
    static void noteOffCallback(QObject* object, int channel, int note, int velocity);

    // Edit commands: what the host menus and the context menus may offer now.
    bool canEditMode() const;
    bool canMixerMode() const;
    bool canUndo() const;
    bool canRedo() const;
    bool canMultiInitialize() const;
    bool canVoiceInitialize() const;
    bool canGlobalStore() const;
    bool canMultiStore() const;
    bool canVoiceStore() const;
    bool canMultiCompare() const;
    bool canVoiceCompare() const;
    // These four record the copy context they find usable; ask canCopyAt
    // before canPasteAt so paste acts on the area under the pointer.
    bool canCopy();
    bool canPaste();
    bool canCopyAt(const QPoint& globalPosition);
    bool canPasteAt(const QPoint& globalPosition);
    // 0 library pop-up, 1 mixer, 2 tree, 3 page, 4 keyboard panel, 5 elsewhere.
    int areaAt(const QPoint& globalPosition) const;
    // The host's menus by translated title; a missing menu or position is skipped.
    void setHostMenuEnabled(const QString& title, bool enabled);
    void setHostMenuItemEnabled(const QString& title, int position, bool enabled);
    void enableUndoRedoItems();
    QAction* hostMenuAction(const QString& title, int position) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Repainting of the window is off while one lives.
    class UpdateSuspender {
    public:
        explicit UpdateSuspender(MainEditorIEditorExtensions_tollan* window) : m_window(window)
        {
            m_window->suspendUpdates();
        }
        ~UpdateSuspender() { m_window->resumeUpdates(); }
        UpdateSuspender(const UpdateSuspender&) = delete;
        UpdateSuspender& operator=(const UpdateSuspender&) = delete;

    private:
        MainEditorIEditorExtensions_tollan* m_window;
    };

public slots:
    // Navigation and selection.
    void refresh();
    void edit(CEditor* page);
    void selectPartTab(bool force = false);
    void selectADvNETTab(bool force = false);
    void selectMultiCommon(bool force = false);
    void selectMultiPart(int part, bool force = false, bool silent = false);
    void selectVoicePart(bool force = false);
    void selectADvNET(int part, bool force = false);
    void selectVoice(int part, int bank, int number);
    void soloChange(int part, bool on);
    void muteAll();
    void updateMode();
    void updateOnline();
    void updateSelectPart(bool checkSubWindow = true);
    void updateVoiceType();
    void modeChanging(bool on);
    void partUp();
    void partDown();
    void element1OnOff();
    void element2OnOff();
    void element3OnOff();
    void element4OnOff();
    void element5OnOff();
    void element6OnOff();
    void element7OnOff();
    void element8OnOff();
    // Screen layout and slide.
    void screenShift(bool open = true, MainEditorIEditorExtensions_tollan::Area target = EditArea);
    void screenSlide(bool open = true, MainEditorIEditorExtensions_tollan::Area target = EditArea);
    void editMode();
    void mixerMode();
    // Library pop-ups.
    void voiceLibrary();
    void arpeggioLibrary(int button);
    void waveLibrary(int element);
    void phraseLibrary();
    void multiLibrary();
    void cancelLibrary();
    // Information panel and note monitor.
    void showInfoMessage(QString message);
    void showInfoParam(TMemProxy* proxy);
    void hideInfo();
    void updateInfo(bool force = false);
    void setInfoHideMessage(QString message);
    void setNoteMonitor(bool on);
    void noteOnReceive(int channel, int note, int velocity);
    void noteOffReceive(int channel, int note, int velocity);
    void allNoteOff();
    // Compare, lock, job and bulk wait.
    void selfCompare(bool on);
    void selfAudition(bool on);
    void selfLock(bool on);
    void selfJob(bool on);
    void cancelCompare();
    void abortVoiceCompare();
    void waitBulk(bool on = false);
    void doMultiCompare();
    void doVoiceCompare();
    // Edit commands and menus.
    void performUndoRedo(bool undo, QList<IMemAPI::TSingleBaseAddress> addresses);
    void updateMenuEnable(bool now = false);
    // Undo and Redo follow their stacks at once: a Ctrl+Z right after an edit
    // must not meet an item the coalesced update has not enabled yet.
    void updateUndoRedoEnable();
    void doUndo();
    void doRedo();
    void doCopy();
    void doPaste();
    void doMultiInitialize();
    void doVoiceInitialize();
    void doGlobalStore();
    void doMultiStore();
    void doVoiceStore();
    void cancel();
    void doDrumInitializekey();
    void doDrumInitializeKeyWithWav();
    bool canDrumInitialize(QPoint position);
    // The keyboard panel may offer drum-key initialise: no library pop-up shown,
    // the part tab selected, and a part edited or voice mode.
    bool drumKeysMayInitialize() const
    {
        return !m_libraryShown && m_selectedTab == 1 && (m_editLevel == 1 || m_voiceMode);
    }

protected:
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend struct MainEditorWindowTestAccess;
    // The context menus read the level, the mode and the tab, and hold off a
    // screen change while a select button's menu is open.
    friend class CMainEditorEventFilter;

    void addShortcut(const char* keys, void (MainEditorIEditorExtensions_tollan::*slot)());
    void applyMixerLayout();
    void toggleElementSwitch(int element);
    void slideStep();
    // Screen layout: the mixer pair of the current tab and mode, the slide's
    // clock, and what a stopped slide leaves to finish.
    void currentMixerPair(MixerViewBase_tollan*& small, MixerViewBase_tollan*& large) const;
    void startSlideClock();
    qint64 slideElapsed() const;
    void finishStoppedSlide(Area target);
    // Navigation: the open pop-up closes (unless the trees keep it), the part
    // notifiers follow a part, and another add-on's page window is in front.
    void closeOpenPopup(bool evenWhenKept);
    void pointPartNotifiers(int part);
    bool otherPageWindowVisible() const;
    void writeEditorState(short parameter, int value);
    // Edit commands: the part clipboard and its indicator.
    void showCopyIndicator(int part);
    bool pastePartData(const QByteArray& data);
    QMenu* hostMenu(const QString& title) const;
    int m_menuUpdateCount = 0; // immediate menu updates run, for the coalescing check

    IClientServices* m_hostServices;
    VornIMemAPI_tollan* m_memAPI = nullptr;
    mainEditorAddOn_tollan* m_addOn;
    bool m_locked;
    bool m_initializing = true;
    int m_editLevel = 3;
    int m_partLevel = 1;
    int m_audioInputLevel = 2;
    int m_selectedTab = 1;
    int m_currentPart = 0;
    int m_currentAudioInputPart = 0;
    QHash<TMemProxy_tollan*, QString> m_paramInfoTexts;
    QString m_infoMessage;
    QList<CSimpleNotifier_tollan*> m_infoNotifiers;
    QList<CSimpleNotifier_tollan*> m_controllerSetNotifiers;
    QString m_infoHideMessage;
    std::array<int, 16> m_partLastChannel{};
    int m_voiceLastChannel = -1;
    std::array<int, 88> m_keyChannel{};
    int m_updateSuspendDepth = 0;
    CSimpleNotifier_tollan* m_modeNotifier = nullptr;
    bool m_voiceMode = false;
    CSimpleNotifier_tollan* m_voiceTypeNotifier = nullptr;
    bool m_drumVoice = false;
    CSimpleNotifier_tollan* m_bankMsbNotifier = nullptr;
    CSimpleNotifier_tollan* m_bankLsbNotifier = nullptr;
    int m_lastCompareKind = 2;
    int m_voiceComparePart = 0;
    bool m_mixingCompareOn = false;
    bool m_voiceCompareOn = false;
    bool m_instrumentCompareOn = false;
    bool m_instrumentAuditionOn = false;
    bool m_lockShown = false;
    bool m_jobShown = false;
    bool m_waitShown = false;
    bool m_slideOpening = false;
    bool m_editScreen = false;
    bool m_libraryShown = false;
    bool m_pendingPopupClose = false;
    int m_libraryPart = 0;
    bool m_screenChangeBlocked = false;
    bool m_keepPopupOnSelect = false;
    int m_slideTimerId = 0;
    QElapsedTimer m_slideClock;
    // Screen slide: when set, the slide reads its milliseconds from here
    // instead of m_slideClock, so a test can step time.
    std::function<qint64()> m_slideNow;
    qint64 m_slideStartedAt = 0;
    int m_slideMinX = 0;
    int m_slideMaxX = 0;
    Area m_slideArea = EditArea;
    int m_infoTimerId = 0;
    int m_copyIndicatorTimerId = 0;
    int m_menuTimerId = 0;
    std::array<SINT32, 3> m_savedListMode{};
    int m_copyContext = 5;
    TMemProxy_tollan* m_infoProxy = nullptr;
    QPointer<ModeSync> m_modeSync;
    QPointer<QWidget> m_slidePartner;
    QPointer<MixerPartS> m_mixerPartS;
    QPointer<MixerPartL> m_mixerPartL;
    QPointer<MixerVoiceS> m_mixerVoiceS;
    QPointer<MixerVoiceL> m_mixerVoiceL;
    QPointer<MixerADvNETS> m_mixerAudioInS;
    QPointer<MixerADvNETL> m_mixerAudioInL;
    QPointer<QFrame> m_editArea;
    QPointer<TreeAndInfo> m_treeAndInfo;
    QPointer<QWidget> m_currentPage; // a CEditor
    QPointer<Keyboard> m_keyboardPanel;
    QPointer<QWidget> m_currentPopup;
    QPointer<LibraryVoice_tollan> m_voiceLibraryPopup;
    QPointer<LibraryArpeggio> m_arpeggioLibraryPopup;
    QPointer<LibraryWave> m_waveLibraryPopup;
    QPointer<LibraryPhrase> m_phraseLibraryPopup;
    QPointer<LibraryMulti> m_multiLibraryPopup;
    QList<QPointer<QAction>> m_lockDisabledActions;
    QList<QPointer<QAction>> m_jobDisabledActions;
    QList<QPointer<QAction>> m_waitDisabledActions;
    QPointer<QLabel> m_copyIndicator;
    QPointer<QLabel> m_lockOverlay;
    QPointer<QLabel> m_jobOverlay;
    QPointer<QLabel> m_waitOverlay;
    QPointer<QWidget> m_lockFocusWidget;
    QPointer<QWidget> m_jobFocusWidget;
    QPointer<QWidget> m_waitFocusWidget;
    CMixerOtherEventFilter* m_contextMenuFilter = nullptr;
    QObject* m_waveLibraryFilter = nullptr;
    QObject* m_arpeggioLibraryFilter = nullptr;
    QObject* m_voiceLibraryFilter = nullptr;
    QObject* m_phraseLibraryFilter = nullptr;
    QObject* m_multiLibraryFilter = nullptr;
    CTimerThread_tollan* m_syncDialogTimer = nullptr;

    // ---- information panel and note monitor ----
    // Channels per slot, -1 for none; shared with the MIDI receive thread.
    template <std::size_t N>
    struct NoteChannelTable {
        NoteChannelTable()
        {
            for (std::atomic<int>& channel : channels)
                channel.store(-1, std::memory_order_relaxed);
        }
        std::array<std::atomic<int>, N> channels;
    };
    // Registers the note-off callback and starts mirroring the mode for the
    // note handlers; called once at attach.
    void attachNoteMonitor();
    // The part the window shows, and its mirror for the note handlers: every
    // change of m_currentPart goes through here.
    void setCurrentPart(int part);
    // The shown proxy, or null when its widget has gone meanwhile.
    TMemProxy_tollan* shownInfoProxy() const;
    QPointer<QObject> m_infoProxyObject;
    bool m_infoProxyGuarded = false;
    const UINT32 m_voiceClipboardSource;
    // What the note handlers read on the MIDI receive thread. The user-interface
    // thread alone writes the core, the mode and the part (m_currentPart's
    // mirror, set with it in setCurrentPart); the channel entries are written
    // by the note handlers.
    std::atomic<VornIMemAPI_tollan*> m_noteMemAPI{nullptr};
    std::atomic<bool> m_noteVoiceMode{false};
    std::atomic<int> m_noteCurrentPart{0};
    std::atomic<int> m_noteVoiceChannel{-1};
    NoteChannelTable<16> m_notePartChannels;
    NoteChannelTable<88> m_noteKeyChannels;

    // Library pop-ups. Kinds: 0 voice, 1 arpeggio, 2 wave (also their slots in
    // m_savedListMode), 3 phrase, 4 multi; -1 not a library pop-up.
    bool libraryRequestAllowed(bool partLevelOnly) const;
    int libraryTargetPart() const;
    int libraryKindOf(const QWidget* popup) const;
    void setLibraryOpenMark(int kind, bool on, int element = -1);
    void setUpLibraryPopup(QWidget* popup, int kind);
    void showLibraryFailure();
    void startLibraryPopup(QWidget* popup);
    // Clear the open mark of the current pop-up's kind; close the current
    // pop-up, keeping its list mode (its mark goes with it).
    void libraryOpenMarkOff();
    void closeLibraryPopup();
    // The open voice pop-up was re-targeted to another part in multi mode.
    void moveVoiceLibraryMark(int part);
    // Called after a pop-up is made and set up; tests use it to destroy the pop-up there.
    std::function<void(QWidget*)> m_libraryCreatedHook;

    // Compare, lock, job and bulk wait: the three overlays share one procedure.
    enum class OverlayKind { Lock, Job, Wait };
    void switchOverlay(OverlayKind kind, bool on);
    void setCompareMenuCheck(int position, bool on);
    // Around a compare's swap in the core: the values shown before it, then
    // the marks of those that changed (or none, when the compare ends).
    void takeCompareSnapshot(bool on);
    void showCompareMarks(bool on, const QColor& colour);
    NS_MainEditor_tollan::CompareSnapshot m_compareSnapshot;
    QPointer<NS_MainEditor_tollan::CompareOverlay> m_compareOverlay;
    QPointer<CFocusMark_tollan> m_focusMark;
    // A held left button keeps both compares as they are.
    bool compareLeftButtonHeld() const;
    // An overlay that went up counted a menu-bar lock (and, for the wait, stopped
    // notes), so taking it down balances that even when the container is gone.
    bool m_lockEngaged = false;
    bool m_jobEngaged = false;
    bool m_waitEngaged = false;
    // Only the holder gives the sync-ready flag back.
    bool m_waitTookSyncFlag = false;
    // The mouse buttons held now (empty: the application's); tests set it.
    std::function<Qt::MouseButtons()> m_compareMouseButtons;
};

// Stops MIDI output while parameters are written in bulk; at its end, unless
// cancelled, an online editor re-sends the state as one bulk dump.
class MidiSendSuspender {
public:
    MidiSendSuspender(MainEditorIEditorExtensions_tollan* window, bool showWait);
    ~MidiSendSuspender();
    MidiSendSuspender(const MidiSendSuspender&) = delete;
    MidiSendSuspender& operator=(const MidiSendSuspender&) = delete;

    void cancelResend() { m_resend = false; }

private:
    MainEditorIEditorExtensions_tollan* m_window;
    VornIMemAPI_tollan* m_memAPI;
    bool m_resend = true;
    // Sending stopped everywhere while the parameters are written.
    std::unique_ptr<TStopSendScope> m_stopped;
};

namespace NS_MainEditor_tollan {

// What command 1 makes: a new main window owned by no one, for the shell to show.
MainEditorIEditorExtensions_tollan* createMainEditorWindow(mainEditorAddOn_tollan* owner, IClientServices* services);

// Sends a bulk of the given type (a Bulk::BulkType) under the window's
// please-wait overlay, which the bulk's end (bulkEnd) takes down. A bulk that
// cannot be prepared, fails to start or has ended at once takes the overlay
// down here; a failed one is aborted. false when no bulk is under way. window
// may be null.
bool sendBulkUnderWait(MainEditorIEditorExtensions_tollan* window, VornIMemAPI_tollan* memory, int bulkType,
                       const char* what);

} // namespace NS_MainEditor_tollan
