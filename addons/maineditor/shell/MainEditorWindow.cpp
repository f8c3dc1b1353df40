/*
 * Builds the main editor window, a fixed-size frame, and keeps its views in step with the editor's
 * memory API. The constructor makes every panel up front without an API; attachMemAPI later hands
 * the API to each one, selects the instrument's part and ties companion signals and parameter
 * notifiers to the window's slots. After that, changes come in through those slots, the note
 * callbacks and a few timers whose ids are told apart in timerEvent. The view state travels to and
 * from the document as one byte record with fixed offsets. A separate scope object holds back MIDI
 * sending during a larger change and can have the edit buffer sent again when it ends.
 */
#include "addons/maineditor/shell/MainEditorWindow.h"

#include "IClientServices.h"
#include "ParameterBaseAddresses.h"
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/shell/MainEditorAddOn.h"
#include "addons/maineditor/shell/ModeSync.h"
#include "addons/maineditor/shell/SharedPageConstants.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "console/EditorMidiMessages.h"
#include "console/TimerThread.h"
#include "console/VornIMemAPI.h"
#include "framework/appserver/ForeignWindowWrapper.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/EditBoxes.h"
#include "framework/utilities/Utilities.h"
#include "widgets/NameEditor.h"
#include "widgets/OnOffButton.h"
#include "widgets/VPopup.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPalette>
#include <QPixmapCache>
#include <QRandomGenerator>
#include <QTimerEvent>
#include <QVariant>

namespace {

// A token for the voice blocks this editor writes; 0 stands for none.
UINT32 mainEditorWindowSourceToken()
{
    // Starting at 0 makes the loop run at least once, and a drawn 0 is thrown away and drawn
    // again.
    UINT32 token = 0;
    while (token == 0)
        token = QRandomGenerator::system()->generate();
    return token;
}

// Block and parameter numbers as the memory API's get and set calls take them.
constexpr short kWindowEditorStateBlock = 216;
constexpr short kWindowOnlineParameter = 3;
constexpr short kWindowSelectPartParameter = 8;
constexpr short kWindowPartSoloBlock = 15;
constexpr short kWindowCurrentSelectPart = 1;
constexpr int kWindowResendBulkType = 12;

// View-state record offsets.
constexpr int kViewEditScreen = 0;
// Numbers are stored four bytes apart. The edit-screen flag uses byte 0 alone, and the three list
// modes sit at 24, 28 and 32, ending where the tree's bytes begin at 36.
constexpr int kViewSelectedTab = 4;
constexpr int kViewPartLevel = 8;
constexpr int kViewAudioInputLevel = 12;
constexpr int kViewCurrentPart = 16;
constexpr int kViewAudioInputPart = 20;
constexpr int kViewListModes = 24;
constexpr int kViewTree = 36;
constexpr int kViewKeyboard = 88;
// The tree owns bytes 36 to 87, so its state must be exactly 52 bytes. If that size changes, the
// build stops here instead of the tree overwriting the keyboard's byte at 88.
static_assert(kViewTree + TreeAndInfo::kViewStateBytes == kViewKeyboard);

// Writes the lowest byte first whatever the machine's own byte order, so a record reads the same
// everywhere. 258 (0x0102) becomes 02 01 00 00. The record must already hold offset + 4 bytes.
void viewStatePut(QByteArray& record, int offset, SINT32 value)
{
    const auto bits = static_cast<UINT32>(value);
    for (int i = 0; i < 4; ++i)
        record[offset + i] = char(UINT8(bits >> (8 * i)));
}

// Reverses viewStatePut. Going through UINT8 keeps a byte above 127 from spreading its sign into
// the higher bits; four FF bytes come back as -1.
SINT32 viewStateGet(const QByteArray& record, int offset)
{
    UINT32 bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= UINT32(UINT8(record[offset + i])) << (8 * i);
    return static_cast<SINT32>(bits);
}

// The key named here has to match the Ctrl+Left shortcut that attachMemAPI ties to editMode;
// change both together.
QString windowEditModeInfoText()
{
    return QStringLiteral("Edit Mode Switch\n  Mix Edit Mode\n  ") + kCommandKeyName + QStringLiteral("+Left");
}

// The entry is an unchecked index into the base address table, so callers must pass one that
// exists. MidiSendSuspender uses 14 and 13.
VornEditorMidi_tollan::Address windowResendAddress(int entry)
{
    const ParameterBaseAddress& base = kParameterBaseAddresses[std::size_t(entry)];
    return VornEditorMidi_tollan::Address(base.high, base.middle, base.low);
}

// The companion's signals the window takes, made at attach and cut at
// destruction.
struct CompanionLink {
    // Both are strings from SIGNAL() and SLOT(), matched by name at run time: a misspelt one still
    // compiles and simply does not connect.
    const char* signal;
    const char* slot;
};
// bulkEnd(bool) is listed twice, for waitBulk() and for refresh(). Both slots drop the signal's
// argument, which Qt allows; waitBulk(bool) is the separate slot that takes one.
const CompanionLink kCompanionLinks[] = {
    {SIGNAL(disableMenuBar()), SLOT(updateMenuEnable())},
    {SIGNAL(enableMenuBar()), SLOT(updateMenuEnable())},
    {SIGNAL(selfCompare(bool)), SLOT(selfCompare(bool))},
    {SIGNAL(selfAudition(bool)), SLOT(selfAudition(bool))},
    {SIGNAL(selfJob(bool)), SLOT(selfJob(bool))},
    {SIGNAL(cancelCompare()), SLOT(cancelCompare())},
    {SIGNAL(cancelLibrary()), SLOT(cancelLibrary())},
    {SIGNAL(voiceChanged(int)), SLOT(abortVoiceCompare())},
    {SIGNAL(bulkEnd(bool)), SLOT(waitBulk())},
    {SIGNAL(waitBulk(bool)), SLOT(waitBulk(bool))},
    {SIGNAL(bulkEnd(bool)), SLOT(refresh())},
    {SIGNAL(showInformation(TMemProxy*)), SLOT(showInfoParam(TMemProxy*))},
    {SIGNAL(hideInformation(TMemProxy*)), SLOT(hideInfo())},
};
// Joined after the undo links at attach, and cut together with the table above in the destructor.
const CompanionLink kCompanionModeLinks[] = {
    {SIGNAL(modeChanging(bool)), SLOT(modeChanging(bool))},
    {SIGNAL(noteAllOff()), SLOT(allNoteOff())},
};

} // namespace

// The services may be null: a window prepared ahead gets them later through setHostServices, so
// code that uses them has to test first. The memory API is missing too until attachMemAPI, and the
// children must bear that.
MainEditorIEditorExtensions_tollan::MainEditorIEditorExtensions_tollan(bool locked, mainEditorAddOn_tollan* owner,
                                                                       IClientServices* services, QWidget* parent,
                                                                       const char*, Qt::WindowFlags flags)
    : QFrame(parent, flags), m_hostServices(services), m_addOn(owner), m_locked(locked),
      m_voiceClipboardSource(mainEditorWindowSourceToken())
{
    // Made here but started in the first showEvent that finds a memory API. It is given no parent,
    // so the destructor deletes it by hand.
    m_syncDialogTimer = new CTimerThread_tollan(15000);

    setGeometry(0, 0, kWidth, kHeight);
    setFixedSize(kWidth, kHeight);
    // The limit is counted in kilobytes and holds for the whole application, not just for this
    // window.
    QPixmapCache::setCacheLimit(4368100);
    if (locked)
        setWindowTitle(QStringLiteral("%1 [Locked]").arg(windowTitle()));

    m_modeSync = new ModeSync(this, this);
    m_modeSync->move(0, 3);

    // The S views go with the edit screen and the L views with the full mixer screen. All six
    // share one position, so a switch is a matter of hiding one and showing another. m_mixerPartL
    // alone is left unhidden, which makes it the view seen first.
    m_mixerPartS = new MixerPartS(this, this);
    m_mixerPartS->hide();
    m_mixerPartL = new MixerPartL(this, this);
    m_mixerVoiceS = new MixerVoiceS(this, this);
    m_mixerVoiceS->hide();
    m_mixerVoiceL = new MixerVoiceL(this, this);
    m_mixerVoiceL->hide();
    m_mixerAudioInS = new MixerADvNETS(this, this);
    m_mixerAudioInS->hide();
    m_mixerAudioInL = new MixerADvNETL(this, this);
    m_mixerAudioInL->hide();
    for (QWidget* view : {static_cast<QWidget*>(m_mixerPartS.data()), static_cast<QWidget*>(m_mixerPartL.data()),
                          static_cast<QWidget*>(m_mixerVoiceS.data()), static_cast<QWidget*>(m_mixerVoiceL.data()),
                          static_cast<QWidget*>(m_mixerAudioInS.data()), static_cast<QWidget*>(m_mixerAudioInL.data())})
        view->move(0, 21);
    // Wrapped in lambdas because both methods take an optional bool: connected directly,
    // clicked(bool) would hand its checked state to that argument.
    auto toAudioInputTab = [this] { selectADvNETTab(); };
    auto toPartTab = [this] { selectPartTab(); };
    for (MixerPartBase_tollan* view : {static_cast<MixerPartBase_tollan*>(m_mixerPartS.data()),
                                       static_cast<MixerPartBase_tollan*>(m_mixerPartL.data())}) {
        connect(view->muteAllButton(), &QPushButton::clicked, this, &MainEditorIEditorExtensions_tollan::muteAll);
        connect(view->tabButton(), &QPushButton::clicked, this, toAudioInputTab);
    }
    for (MixerVoiceBase_tollan* view : {static_cast<MixerVoiceBase_tollan*>(m_mixerVoiceS.data()),
                                        static_cast<MixerVoiceBase_tollan*>(m_mixerVoiceL.data())})
        connect(view->tabButton(), &QPushButton::clicked, this, toAudioInputTab);
    for (MixerADvNETBase_tollan* view : {static_cast<MixerADvNETBase_tollan*>(m_mixerAudioInS.data()),
                                         static_cast<MixerADvNETBase_tollan*>(m_mixerAudioInL.data())})
        connect(view->tabButton(), &QPushButton::clicked, this, toPartTab);

    m_editArea = new QFrame(this);
    m_editArea->setGeometry(811, 3, 718, 540);
    QPalette editPalette = m_editArea->palette();
    editPalette.setColor(QPalette::Window, QColor(51, 51, 51));
    m_editArea->setPalette(editPalette);
    // A child widget does not fill itself with its palette's window colour unless asked to;
    // without this the colour set above would not show.
    m_editArea->setAutoFillBackground(true);
    m_treeAndInfo = new TreeAndInfo(m_editArea, this);
    m_treeAndInfo->move(0, 0);
    // The trees' first selection is no choice of the user's: nothing is the
    // copy target yet.
    m_copyContext = 5;

    m_keyboardPanel = new Keyboard(this, this);
    m_keyboardPanel->move(0, 546);

    m_copyIndicator = new QLabel(this);
    m_copyIndicator->hide();

    m_focusMark = new CFocusMark_tollan(this);

    NS_Utilities_tollan::adjustFont(this);

    m_contextMenuFilter = new CMixerOtherEventFilter(this);
    installEventFilter(m_contextMenuFilter);

    // Giving this as the context ends the connection with the window, which matters because the
    // clipboard lives as long as the application. The lambda also leaves updateMenuEnable its
    // default argument.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { updateMenuEnable(); });

    setParamInfoText(m_treeAndInfo->slideScreenButton(), windowEditModeInfoText());

    // 0 is a real MIDI channel, so entries without one start at -1.
    m_partLastChannel.fill(-1);
    m_keyChannel.fill(-1);
}

MainEditorIEditorExtensions_tollan::~MainEditorIEditorExtensions_tollan()
{
    if (m_memAPI) {
        // The children die below, some of their proxies with information shown:
        // their last calls must not reach a window half gone.
        for (const CompanionLink& link : kCompanionLinks)
            m_memAPI->MAPI_signalSlot(link.signal, this, link.slot, false);
        for (const CompanionLink& link : kCompanionModeLinks)
            m_memAPI->MAPI_signalSlot(link.signal, this, link.slot, false);
        // The note callbacks receive the window as a bare QObject pointer, and the cast in
        // noteOnCallback cannot tell that an object has been deleted. They must be cleared before
        // the window goes.
        m_memAPI->MAPI_clearNoteOnCallback();
        m_memAPI->MAPI_clearNoteOffCallback();
    }
    // Although it is made with the window as parent, the filter goes first, so that it gets no
    // events from the window while the rest is taken down.
    delete m_contextMenuFilter;
    m_contextMenuFilter = nullptr;
    // The page belongs to its tree; it must outlive the window's children.
    if (m_currentPage)
        m_currentPage->setParent(nullptr);
    // Pages may still clear the panel while the tree goes: it is no more theirs.
    TreeAndInfo* tree = m_treeAndInfo.data();
    // A guarded pointer still reads as set while the tree's own destructor runs, so it is cleared
    // before the delete and the tree is kept in a local.
    m_treeAndInfo.clear();
    delete tree;
    delete m_syncDialogTimer;
    m_syncDialogTimer = nullptr;
}

IMemAPI* MainEditorIEditorExtensions_tollan::memAPI() const
{
    return m_memAPI;
}

// The add-on argument may be null when only the status is wanted. Without an owner the status is
// E_FAIL and the pointer written is null.
HRESULT MainEditorIEditorExtensions_tollan::pageStatus(IGenericEditorPluginInterface** addOn)
{
    if (addOn)
        *addOn = m_addOn;
    return m_addOn ? S_OK : E_FAIL;
}

// Quietly does nothing before a memory API is attached. The state block is not per part, hence the
// fixed part 0.
void MainEditorIEditorExtensions_tollan::writeEditorState(short parameter, int value)
{
    if (m_memAPI)
        m_memAPI->MAPI_setIndParam(kWindowEditorStateBlock, parameter, 0, value, m_memAPI->MAPI_dirtyAllFlags(nullptr),
                                   IMemAPI::EPostAction_Default);
}

// The action must be added to the window as well as parented to it, or its shortcut stays dead.
// Call this once for each key sequence: two enabled actions with the same keys are ambiguous to
// Qt, and neither would be triggered.
void MainEditorIEditorExtensions_tollan::addShortcut(const char* keys,
                                                     void (MainEditorIEditorExtensions_tollan::*slot)())
{
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
    connect(action, &QAction::triggered, this, slot);
    addAction(action);
}

// Refusals also return S_OK, so the result does not tell whether the window is attached. The same
// API again is ignored, which keeps shortcuts and connections from being made twice. Null, or an
// API of another class, leaves the present one in place.
HRESULT MainEditorIEditorExtensions_tollan::attachMemAPI(IMemAPI* memory)
{
    if (memory == memAPI())
        return S_OK;
    // Only the editor core's memory API carries what the window needs.
    auto* core = dynamic_cast<VornIMemAPI_tollan*>(memory);
    if (!core)
        return S_OK;
    m_memAPI = core;
    m_memAPI->MAPI_lockMenuBarReset();

    // The instrument's selected part is taken before the panels get the API, so m_currentPart is
    // already set when they bind. It is then written to the editor state so that both agree.
    setCurrentPart(m_memAPI->MAPI_getIndParam(kWindowPartSoloBlock, kWindowCurrentSelectPart, 0, false, nullptr));
    writeEditorState(kWindowSelectPartParameter, m_currentPart);

    m_modeSync->setMemAPI(m_memAPI);
    m_mixerPartS->setMemAPI(m_memAPI);
    m_mixerPartL->setMemAPI(m_memAPI);
    m_mixerAudioInS->setMemAPI(m_memAPI);
    m_mixerAudioInL->setMemAPI(m_memAPI);
    m_mixerVoiceS->setMemAPI(m_memAPI);
    m_mixerVoiceL->setMemAPI(m_memAPI);
    m_treeAndInfo->setMemAPI(m_memAPI);
    m_keyboardPanel->setMemAPI(m_memAPI);

    // Cleared once every panel holds the API and before the selections that follow.
    m_initializing = false;
    selectMultiPart(m_currentPart, false, false);
    m_mixerAudioInS->setPart(m_currentAudioInputPart);
    m_mixerAudioInL->setPart(m_currentAudioInputPart);

    using W = MainEditorIEditorExtensions_tollan;
    // On macOS Qt reads Ctrl in a key sequence as the Command key.
    addShortcut("Ctrl+Up", &W::partUp);
    addShortcut("Ctrl+Down", &W::partDown);
    addShortcut("Ctrl+Left", &W::editMode);
    addShortcut("Ctrl+Right", &W::mixerMode);
    addShortcut("Ctrl+1", &W::element1OnOff);
    addShortcut("Ctrl+2", &W::element2OnOff);
    addShortcut("Ctrl+3", &W::element3OnOff);
    addShortcut("Ctrl+4", &W::element4OnOff);
    addShortcut("Ctrl+5", &W::element5OnOff);
    addShortcut("Ctrl+6", &W::element6OnOff);
    addShortcut("Ctrl+7", &W::element7OnOff);
    addShortcut("Ctrl+8", &W::element8OnOff);
    addShortcut("Ctrl+L", &W::voiceLibrary);
    addShortcut("Escape", &W::cancel);

    // Connected only now, so a toggle of the button during the steps above slides nothing.
    connect(m_treeAndInfo->slideScreenButton(), &QAbstractButton::toggled, this, [this](bool on) { screenSlide(on); });

    for (const CompanionLink& link : kCompanionLinks)
        m_memAPI->MAPI_signalSlot(link.signal, this, link.slot, true);
    m_memAPI->MAPI_connectPerformedUndoRedo(this, SLOT(performUndoRedo(bool, QList<IMemAPI::TSingleBaseAddress>)));
    m_memAPI->MAPI_connectUpdateUndoRedoStatus(this, SLOT(updateUndoRedoEnable()));
    for (const CompanionLink& link : kCompanionModeLinks)
        m_memAPI->MAPI_signalSlot(link.signal, this, link.slot, true);

    IMemAPI& api = *m_memAPI;
    // The notifier reports later changes; the direct call after it takes up the mode that holds
    // now.
    m_modeNotifier =
        CSimpleNotifier_tollan::Create(api, this, QStringLiteral("00kEditorState/kMode"), 0, SLOT(updateMode()));
    updateMode();
    CSimpleNotifier_tollan::Create(api, this, QStringLiteral("00kEditFlag/kAll"), 0, SLOT(updateMenuEnable()));
    // The voice edit flag is kept per part, so each of the 16 parts needs its own notifier for the
    // menu to follow an edit in a part that is not the current one.
    for (int part = 0; part < 16; ++part)
        CSimpleNotifier_tollan::Create(api, this, QStringLiteral("FEkEditFlag/kVoice"), part, SLOT(updateMenuEnable()));
    CSimpleNotifier_tollan::Create(api, this, QStringLiteral("00kEditorState/kOnline"), 0, SLOT(updateOnline()));
    CSimpleNotifier_tollan::Create(api, this, QStringLiteral("00kPartSoloParam8/kCurrentSelectPart"), 0,
                                   SLOT(updateSelectPart()));
    // These three are bound to the part that is current now and say nothing of another part's
    // voice, so they have to follow when the part changes. All three lead to the same slot, since
    // a new bank can mean another voice type.
    m_voiceTypeNotifier = CSimpleNotifier_tollan::Create(api, this, QStringLiteral("FEkVoiceCommon/kType"),
                                                         m_currentPart, SLOT(updateVoiceType()));
    m_bankMsbNotifier = CSimpleNotifier_tollan::Create(api, this, QStringLiteral("FEkMultiPartVoice/kBankSelectMsb"),
                                                       m_currentPart, SLOT(updateVoiceType()));
    m_bankLsbNotifier = CSimpleNotifier_tollan::Create(api, this, QStringLiteral("FEkMultiPartVoice/kBankSelectLsb"),
                                                       m_currentPart, SLOT(updateVoiceType()));
    updateVoiceType();

    // Comes last, so that incoming notes meet a window whose panels are all attached.
    attachNoteMonitor();
    return S_OK;
}

void MainEditorIEditorExtensions_tollan::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    updateMenuEnable(false);
    const bool checks[2] = {m_mixingCompareOn, m_voiceCompareOn};
    for (int i = 0; i < 2; ++i) {
        // The host's menu is found by its translated title, so the text and the translation
        // context must be the ones the add-on uses for its menu paths. Item 13 takes the mixing
        // compare state and item 14 the voice compare state. The action can be missing, and is
        // then passed over.
        if (QAction* action = hostMenuAction(QCoreApplication::translate("mainEditorAddOn", "&Edit"), 13 + i)) {
            action->setCheckable(true);
            action->setChecked(checks[i]);
        }
    }
    if (!m_memAPI)
        return;
    m_memAPI->MAPI_sendCompareAuditionRequest();
    if (QObject* companion = m_memAPI->MAPI_qself()) {
        // Connecting only while the timer thread is not running keeps repeated shows from adding
        // the same connection again. startTimer below is called on every show, and the time-out
        // lifts the block on the synchronisation dialog that hideEvent sets.
        if (!m_syncDialogTimer->isRunning()) {
            connect(m_syncDialogTimer, SIGNAL(timeOut()), companion, SLOT(callOffPreventOpenSyncDialog()));
            m_syncDialogTimer->start();
        }
        m_syncDialogTimer->startTimer();
    }
}

// Ends whatever temporary state is on, so the window does not come back locked or waiting. Each
// state is ended through its own method first, and an overlay that is still there afterwards is
// deleted. deleteLater is used because this runs inside event handling.
void MainEditorIEditorExtensions_tollan::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    cancelCompare();
    if (m_libraryShown)
        screenShift(false, LibraryArea);
    // The flag is cleared before selfLock, which is passed the audition state: the lock stays
    // while the instrument's audition is still on, and selfAudition(false) below then deals with
    // that.
    if (m_instrumentCompareOn) {
        m_instrumentCompareOn = false;
        selfLock(m_instrumentAuditionOn);
    }
    selfAudition(false);
    if (m_lockOverlay)
        m_lockOverlay->deleteLater();
    selfJob(false);
    if (m_jobOverlay)
        m_jobOverlay->deleteLater();
    waitBulk(false);
    if (m_waitOverlay)
        m_waitOverlay->deleteLater();
    if (m_memAPI)
        m_memAPI->MAPI_preventOpenSyncDialog(true);
}

void MainEditorIEditorExtensions_tollan::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    // The timer members hold 0 while idle, so an id of 0 would match any of them. It is sent to
    // the base class before the comparisons.
    if (id == 0) {
        QFrame::timerEvent(event);
    } else if (id == m_slideTimerId) {
        slideStep();
    } else if (id == m_infoTimerId) {
        // The info, copy and menu timers fire once: Qt timers repeat until killed. The member is
        // reset before the work, so that work may start a new timer without its id being lost. The
        // slide timer is left running here.
        killTimer(m_infoTimerId);
        m_infoTimerId = 0;
        updateInfo(false);
    } else if (id == m_copyIndicatorTimerId) {
        killTimer(m_copyIndicatorTimerId);
        m_copyIndicatorTimerId = 0;
        if (m_copyIndicator)
            m_copyIndicator->hide();
        update();
    } else if (id == m_menuTimerId) {
        killTimer(m_menuTimerId);
        m_menuTimerId = 0;
        updateMenuEnable(true);
    } else {
        QFrame::timerEvent(event);
    }
}

bool MainEditorIEditorExtensions_tollan::eventFilter(QObject* watched, QEvent* event)
{
    // Installed by blockInput and the overlays: only key input is eaten.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        return true;
    return QFrame::eventFilter(watched, event);
}

// Installs or removes the window's key filter on a widget and its descendants. An invalid area
// means all of them; otherwise the area is in the widget's own coordinates. Unblock with the same
// area and layout as the block, or some widgets keep the filter.
void MainEditorIEditorExtensions_tollan::blockInput(QWidget* widget, bool block, QRect area)
{
    if (!widget)
        return;
    const bool all = !area.isValid();
    for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        if (!childWidget)
            continue;
        // The area is moved into the child's coordinates before going down. An area at (100, 50)
        // becomes (20, 10) for a child at (80, 40), with its size unchanged. A child that is
        // merely touched is still entered, as some of its own children may lie wholly inside.
        if (all)
            blockInput(childWidget, block, QRect());
        else if (childWidget->geometry().intersects(area))
            blockInput(childWidget, block, area.translated(-childWidget->pos()));
    }
    // The widget's own rectangle in its own coordinates is held against the area.
    if (all || area.contains(widget->rect())) {
        // Qt keeps one entry per filter object, so blocking a widget twice is undone by a single
        // unblock.
        if (block)
            widget->installEventFilter(this);
        else
            widget->removeEventFilter(this);
    }
}

// Covers the widgets that exist at the time of the call; children made later do not get the
// filter.
void MainEditorIEditorExtensions_tollan::installEventFilterTree(QWidget* widget, QObject* filter)
{
    if (!widget)
        return;
    for (QObject* child : widget->children())
        if (auto* childWidget = qobject_cast<QWidget*>(child))
            installEventFilterTree(childWidget, filter);
    widget->installEventFilter(filter);
}

// Calls may nest, and only the outermost pair switches painting. Two suspends bring the depth to
// 2; the first resume takes it to 1 and the second to 0, which turns updates on again. Every
// suspend needs its resume, or the window stays unpainted.
void MainEditorIEditorExtensions_tollan::suspendUpdates()
{
    if (m_updateSuspendDepth > 0) {
        ++m_updateSuspendDepth;
        return;
    }
    m_updateSuspendDepth = 1;
    setUpdatesEnabled(false);
}

void MainEditorIEditorExtensions_tollan::resumeUpdates()
{
    if (m_updateSuspendDepth > 1) {
        --m_updateSuspendDepth;
        return;
    }
    m_updateSuspendDepth = 0;
    setUpdatesEnabled(true);
}

// A new text replaces the old one, and is shown at once if the panel is on that proxy. The text is
// stored first so that showInfoParam can find it.
void MainEditorIEditorExtensions_tollan::setParamInfoText(TMemProxy_tollan* proxy, const QString& text)
{
    m_paramInfoTexts.insert(proxy, text);
    if (proxy && proxy == m_infoProxy)
        showInfoParam(proxy);
}

// Texts are keyed by the proxy's address, so a proxy should be taken out before it dies: another
// made at the same address would inherit its text. The panel is hidden while the entry still
// exists.
void MainEditorIEditorExtensions_tollan::removeParamInfoText(TMemProxy_tollan* proxy)
{
    if (!m_paramInfoTexts.contains(proxy))
        return;
    if (proxy == m_infoProxy)
        hideInfo();
    m_paramInfoTexts.remove(proxy);
}

// Returns 0 when there are no services, when the host gives no main widget, or when that widget's
// parent is not a foreign-window wrapper.
int MainEditorIEditorExtensions_tollan::hostWindowRef() const
{
    QWidget* hostWindow = nullptr;
    if (!m_hostServices || m_hostServices->mainWidget(&hostWindow) != S_OK || !hostWindow)
        return 0;
    auto* wrapper = qobject_cast<CForeignWindowWrapper_tollan*>(hostWindow->parentWidget());
    return wrapper ? wrapper->hostWindow() : 0;
}

// Drops a half-typed entry without taking it over, but only when the keyboard focus is in the
// given widget or below it; input elsewhere is left alone.
void MainEditorIEditorExtensions_tollan::abortPendingInput(QWidget* widget)
{
    QWidget* focus = QApplication::focusWidget();
    if (!widget || !focus || (focus != widget && !widget->isAncestorOf(focus)))
        return;
    // The typed-number and typed-text entries are objects beside their edit box.
    if (QWidget* holder = focus->parentWidget()) {
        for (QObject* child : holder->children()) {
            if (auto* number = qobject_cast<NS_Utilities_tollan::CNumEdit*>(child))
                number->abortInput();
            else if (auto* text = qobject_cast<NS_Utilities_tollan::CStrEdit*>(child))
                text->abortInput();
        }
    }
    // Aborting an entry can move the focus or remove the edit box, so the pointer read at the top
    // may no longer hold and the focus is asked for again.
    focus = QApplication::focusWidget();
    if (!focus)
        return;
    if (auto* name = qobject_cast<CNameEditor_tollan*>(focus))
        name->forceAbort();
    focus->clearFocus();
    // Clearing alone would leave no widget with the focus, so the parent takes it.
    if (QWidget* parent = focus->parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
}

// Picks the one mixer view that belongs to the present state. Voice mode comes before the tab;
// otherwise tab 1 means the parts and tab 2 the audio inputs. With any other tab nothing gets the
// focus. The casts give both arms of each choice a common type.
void MainEditorIEditorExtensions_tollan::focusSelect()
{
    MixerViewBase_tollan* view = nullptr;
    if (m_voiceMode)
        view = m_editScreen ? static_cast<MixerViewBase_tollan*>(m_mixerVoiceS.data()) : m_mixerVoiceL.data();
    else if (m_selectedTab == 1)
        view = m_editScreen ? static_cast<MixerViewBase_tollan*>(m_mixerPartS.data()) : m_mixerPartL.data();
    else if (m_selectedTab == 2)
        view = m_editScreen ? static_cast<MixerViewBase_tollan*>(m_mixerAudioInS.data()) : m_mixerAudioInL.data();
    if (view)
        view->setFocusSelect();
}

// Fills the popup with one "category:type" label per effect type, from the smallest value to the
// largest. A label's position is therefore the type minus the minimum: with a minimum of 0, type 5
// is the sixth label. The block comes from the popup, with parameter 3 read as the type and 4 as
// the category.
void MainEditorIEditorExtensions_tollan::effectTypeNameList(CVPopup_tollan* popup, IMemAPI* memory, int part)
{
    auto* core = dynamic_cast<VornIMemAPI_tollan*>(memory);
    if (!popup || !core)
        return;
    const short block = popup->block;
    const auto p = static_cast<short>(part);
    const int minimum = core->MAPI_getIndParamMin(block, 3, p, nullptr);
    const int maximum = core->MAPI_getIndParamMax(block, 3, p, nullptr);
    QStringList entries;
    for (int type = minimum; type <= maximum; ++type) {
        const short category = core->MAPI_getCategoryFromType(block, 3, p, static_cast<short>(type));
        QString categoryText;
        QString typeText;
        core->MAPI_getDisplayStringForValue(p, 0, &categoryText, nullptr, category, 0, block, 4);
        core->MAPI_getDisplayStringForValue(p, 0, &typeText, nullptr, type, 0, block, 3);
        // The comparison is with the whole display text, so any other category passes unchanged. A
        // type Foo under Distortion is listed as Dist:Foo.
        if (categoryText == QLatin1String("Trem&Rotary"))
            categoryText = QStringLiteral("T&R");
        else if (categoryText == QLatin1String("Distortion"))
            categoryText = QStringLiteral("Dist");
        else if (categoryText == QLatin1String("Compressor"))
            categoryText = QStringLiteral("Comp");
        entries << categoryText + QLatin1Char(':') + typeText;
    }
    // The popup takes its labels as one string parted by semicolons, so a label must not contain
    // one.
    popup->setLabels(entries.join(QLatin1Char(';')));
}

// Adds the display text of countParameter to the list, but only while parameter has the given
// value and the count is at least 1. Voice mode reads part 0 in place of the current part. A
// failed or empty text adds nothing.
void MainEditorIEditorExtensions_tollan::appendDisplayStringIf(QStringList& list, short block, short parameter,
                                                               short countParameter, int value)
{
    if (!m_memAPI)
        return;
    const auto part = static_cast<short>(m_voiceMode ? 0 : m_currentPart);
    if (m_memAPI->MAPI_getIndParam(block, parameter, part, false, nullptr) != value)
        return;
    const int count = m_memAPI->MAPI_getIndParam(block, countParameter, part, false, nullptr);
    if (count < 1)
        return;
    QString text;
    if (m_memAPI->MAPI_getDisplayStringForValue(part, 0, &text, nullptr, count, 0, block, countParameter) == S_OK &&
        !text.isEmpty())
        list << text;
}

// A plain function without this, so the window comes in as the object. Null or an object of
// another class gives a null cast, and the note is dropped.
void MainEditorIEditorExtensions_tollan::noteOnCallback(QObject* object, int channel, int note, int velocity)
{
    if (auto* window = qobject_cast<MainEditorIEditorExtensions_tollan*>(object))
        window->noteOnReceive(channel, note, velocity);
}

void MainEditorIEditorExtensions_tollan::noteOffCallback(QObject* object, int channel, int note, int velocity)
{
    if (auto* window = qobject_cast<MainEditorIEditorExtensions_tollan*>(object))
        window->noteOffReceive(channel, note, velocity);
}

// ---- view state ------------------------------------------------------------------------

HRESULT MainEditorIEditorExtensions_tollan::savePrivateData(QVariant& data)
{
    // Zero-filled first, because bytes 1 to 3 after the edit-screen flag are not written below.
    QByteArray record(kViewStateSize, '\0');
    record[kViewEditScreen] = char(m_editScreen ? 1 : 0);
    viewStatePut(record, kViewSelectedTab, m_selectedTab);
    viewStatePut(record, kViewPartLevel, m_partLevel);
    viewStatePut(record, kViewAudioInputLevel, m_audioInputLevel);
    viewStatePut(record, kViewCurrentPart, m_currentPart);
    viewStatePut(record, kViewAudioInputPart, m_currentAudioInputPart);
    for (int i = 0; i < 3; ++i)
        viewStatePut(record, kViewListModes + 4 * i, m_savedListMode[std::size_t(i)]);
    m_treeAndInfo->saveViewState(reinterpret_cast<UINT8*>(record.data() + kViewTree));
    bool monitor = false;
    m_keyboardPanel->getMidiMonitorSwitch(monitor);
    record[kViewKeyboard] = char(monitor ? 1 : 0);
    data = QVariant(record);
    return S_OK;
}

// A record of the wrong size changes nothing and still counts as success. The order matters: parts
// and audio inputs come first, then the tab, then the edit screen, because the earlier steps
// switch tabs themselves.
HRESULT MainEditorIEditorExtensions_tollan::loadPrivateData(const QVariant& data)
{
    const QByteArray record = data.toByteArray();
    if (record.size() != kViewStateSize)
        return S_OK;
    // A field out of its range keeps the current value: the record comes from a
    // document, which may be damaged or foreign.
    auto within = [](SINT32 value, SINT32 low, SINT32 high) { return value >= low && value <= high; };
    const SINT32 recordTab = viewStateGet(record, kViewSelectedTab);
    const SINT32 recordPartLevel = viewStateGet(record, kViewPartLevel);
    const SINT32 recordAudioInputLevel = viewStateGet(record, kViewAudioInputLevel);
    const SINT32 recordPart = viewStateGet(record, kViewCurrentPart);
    const SINT32 recordAudioInputPart = viewStateGet(record, kViewAudioInputPart);
    const UINT8 recordEditScreen = UINT8(record[kViewEditScreen]);

    const int partLevel = within(recordPartLevel, 0, 1) ? recordPartLevel : m_partLevel;
    const int part = within(recordPart, 0, 15) ? recordPart : m_currentPart;
    // Skipped when level and part already match, so an unchanged record does not switch the tab.
    if (partLevel != m_partLevel || part != m_currentPart) {
        selectPartTab(false);
        if (partLevel == 0) {
            selectMultiCommon(false);
        } else if (!m_voiceMode) {
            // The part stays the one the instrument reported at attach.
            selectMultiPart(m_currentPart, false, false);
        } else {
            // Of the three branches, this one alone takes over the part number from the record.
            selectVoicePart(false);
            setCurrentPart(part);
        }
    }

    // Levels 0 and 2 are the ones accepted here; a stored 1 keeps the current level. Likewise 0 is
    // the one audio input part accepted, so a stored 5 leaves the current part as it is.
    const int audioInputLevel =
        (recordAudioInputLevel == 0 || recordAudioInputLevel == 2) ? recordAudioInputLevel : m_audioInputLevel;
    const int audioInputPart = recordAudioInputPart == 0 ? recordAudioInputPart : m_currentAudioInputPart;
    if (audioInputLevel != m_audioInputLevel || audioInputPart != m_currentAudioInputPart) {
        selectADvNETTab(false);
        if (audioInputLevel == 0)
            selectMultiCommon(false);
        else
            selectADvNET(audioInputPart, false);
    }

    // Checked after the two blocks above, since either may have moved the window to its own tab.
    // The saved tab has the last word.
    if (within(recordTab, 1, 2) && recordTab != m_selectedTab) {
        if (recordTab == 1)
            selectPartTab(false);
        else
            selectADvNETTab(false);
    }

    // The byte must be 0 or 1. A 2 would turn into true in the cast, so it is refused first.
    if (recordEditScreen <= 1 && bool(recordEditScreen) != m_editScreen)
        screenShift(recordEditScreen != 0, EditArea);

    for (int i = 0; i < 3; ++i) {
        const SINT32 mode = viewStateGet(record, kViewListModes + 4 * i);
        if (within(mode, 0, 2))
            m_savedListMode[std::size_t(i)] = mode;
    }
    m_treeAndInfo->restoreViewState(reinterpret_cast<const UINT8*>(record.constData() + kViewTree));
    m_keyboardPanel->setMidiMonitorSwitch(record[kViewKeyboard] != 0);
    // The selections made while restoring are not the user's, so the copy target goes back to
    // none, as in the constructor.
    m_copyContext = 5;
    return S_OK;
}

// ---- MIDI send suspension ----------------------------------------------------------------

MidiSendSuspender::MidiSendSuspender(MainEditorIEditorExtensions_tollan* window, bool showWait)
    : m_window(window), m_memAPI(window ? dynamic_cast<VornIMemAPI_tollan*>(window->memAPI()) : nullptr)
{
    // The wait is shown before sending stops, and even when there is no memory API. The stop is
    // held by a pointer so that the destructor can end it ahead of its other steps.
    if (showWait && m_window)
        m_window->waitBulk(true);
    if (m_memAPI)
        m_stopped = std::make_unique<TStopSendScope>(m_memAPI, TStopSendScope::Reach::Everywhere);
}

MidiSendSuspender::~MidiSendSuspender()
{
    // Sending has to be possible again before the messages below, or the resend itself would be
    // held back.
    m_stopped.reset();
    // The online parameter reads 2 when the instrument is connected; any other value, or no memory
    // API, counts as off line and rules out the resend.
    const bool online =
        m_memAPI && m_memAPI->MAPI_getIndParam(kWindowEditorStateBlock, kWindowOnlineParameter, 0, false, nullptr) == 2;
    if (m_resend && online) {
        // Raised here too, because the constructor may have been told not to show it. The wait
        // then lasts through the bulk, whose bulkEnd signal is tied to waitBulk().
        if (m_window)
            m_window->waitBulk(true);
        m_memAPI->MAPI_parameterChangeSend(windowResendAddress(14));
        m_memAPI->MAPI_parameterChangeSend(windowResendAddress(13));
        // Any bulk still under way is dropped before the new one is started.
        m_memAPI->MAPI_abortBulk();
        NS_MainEditor_tollan::sendBulkUnderWait(m_window, m_memAPI, kWindowResendBulkType,
                                                "the edit buffer after the change");
    } else if (m_window) {
        // Without a resend no bulk follows to end the wait, so it is ended here.
        m_window->waitBulk(false);
    }
}

namespace NS_MainEditor_tollan {

// The window has no parent, so it belongs to the caller: the add-on keeps one made ahead until
// command 1 hands it out. The services may be null for such a window.
MainEditorIEditorExtensions_tollan* createMainEditorWindow(mainEditorAddOn_tollan* owner, IClientServices* services)
{
    // 0x00100000: the flags the add-on has always passed.
    return new MainEditorIEditorExtensions_tollan(false, owner, services, nullptr, nullptr,
                                                  Qt::WindowFlags(0x00100000));
}

} // namespace NS_MainEditor_tollan
