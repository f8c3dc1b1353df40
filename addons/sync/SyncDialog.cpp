/*
 * Drives the synchronisation dialog as a state machine: m_state decides in updateGUI which buttons
 * and messages show, and the slots that change the state call updateGUI afterwards. The
 * constructor sets up the fixed widgets, while attached() adds the panel and the links to the
 * memory API, without which startSync returns at once. A start stores the panel's choices in the
 * preferences, copies them into the manager's groups and starts the manager. The manager's signals
 * then move the progress bar until endSync, setError or abortSync ends the run. pageClosing saves
 * the preferences and keeps the companion object that the destructor needs.
 */
#include "addons/sync/SyncDialog.h"

#include "EditorSettings.h"
#include "IMemAPI.h"
#include "IPrefsQuery.h"
#include "addons/sync/SetupUpper.h"
#include "addons/sync/SyncBar.h"
#include "addons/sync/SyncDelays.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "console/VornSyncEntry.h"
#include "framework/utilities/Utilities.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMetaObject>
#include <QSettings>
#include <QTimer>

namespace {

// The editor state's mode: block 216, parameter 1; 0 is the voice mode.
constexpr short kSyncModeBlock = 216;
constexpr short kSyncModeParam = 1;
const QPoint kSyncBarPosition(220, 426);
const QPoint kSyncPanelPosition(225, 81);
// The reason line: between the panel and the progress bar, as wide as the panel.
const QRect kSyncReasonGeometry(225, 392, 564, 24);
// Why Start is missing: below the progress bar, above the buttons; three
// lines for the longest reason.
const QRect kSyncBlockedGeometry(225, 468, 564, 60);

} // namespace

SyncDialog_tollan::SyncDialog_tollan(QWidget* parent) : QFrame(parent) {
    // Closing the dialog destroys it.
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi(this);
    setContextMenuPolicy(Qt::NoContextMenu);
    NS_Utilities_tollan::adjustFont(this);

    QPixmap veil(guiGurad->size());
    // fromRgba keeps the alpha part of the colour value; building a QColor straight from the
    // number would make it opaque.
    veil.fill(QColor::fromRgba(kVeilColour));
    guiGurad->setBackgroundPixmap(veil);

    m_bar = new SyncBar(this, SyncBar::kLookSync);
    m_bar->move(kSyncBarPosition);

    m_reasonLabel = new QLabel(this);
    m_reasonLabel->setObjectName(QStringLiteral("lblOpenReason"));
    m_reasonLabel->setGeometry(kSyncReasonGeometry);
    m_reasonLabel->setAlignment(Qt::AlignCenter);
    // Copied after adjustFont has run, so both message labels start from the adjusted font and
    // differ from it only in pixel size.
    QFont reasonFont = m_reasonLabel->font();
    reasonFont.setPixelSize(13);
    m_reasonLabel->setFont(reasonFont);
    m_reasonLabel->setStyleSheet(QStringLiteral("color: #E8EEF2; background: transparent;"));
    m_reasonLabel->hide();

    m_blockedLabel = new QLabel(this);
    m_blockedLabel->setObjectName(QStringLiteral("lblCannotStart"));
    m_blockedLabel->setGeometry(kSyncBlockedGeometry);
    m_blockedLabel->setAlignment(Qt::AlignCenter);
    m_blockedLabel->setWordWrap(true);
    m_blockedLabel->setFont(reasonFont);
    m_blockedLabel->setStyleSheet(QStringLiteral("color: #FFC870; background: transparent;"));
    m_blockedLabel->hide();
    setWindowTitle(QStringLiteral("Synchronize"));

    connect(btnClose, &QAbstractButton::clicked, this, &QWidget::close);
    connect(btnStart, &QAbstractButton::clicked, this, &SyncDialog_tollan::startSync);
    connect(btnStop, &QAbstractButton::clicked, this, &SyncDialog_tollan::abortSync);
    // Both callbacks take the same route as the buttons and need no state check here: closeEvent
    // refuses to close during a run, and startSync returns while Start is hidden.
    m_keys = new DialogKeys_tollan(this, frameEnter, SyncDelays_tollan::current().glowTickMs, [this] { close(); },
                                   [this] { startSync(); });
}

// m_companion is filled in pageClosing, so a dialog destroyed without passing through there
// neither starts the timer nor emits syncDialogClosed.
SyncDialog_tollan::~SyncDialog_tollan() {
    // The editor core may open the dialog again a little later; the call goes
    // nowhere if the companion is gone by then.
    if (VornQObject_tollan* companion = m_companion.data()) {
        // The companion is the timer's context because this dialog is being destroyed; a timer
        // bound to the dialog would never fire, and the block set in pageClosing would not be
        // called off from here.
        QTimer::singleShot(SyncDelays_tollan::current().reopenAllowedMs, companion,
                           [companion] { companion->callOffPreventOpenSyncDialog(); });
        // Whoever shows that a synchronisation is under way stops showing it.
        emit companion->syncDialogClosed();
    }
}

// Second half of the set-up, for what needs vornMemAPI(). The order counts: the panel's signals
// are connected before loadPreferences, so changes made while loading reach the dialog, and
// offerOpenedDocument comes after it, because loading sets every control and would undo the
// offered direction.
void SyncDialog_tollan::attached() {
    VornIMemAPI_tollan* memory = vornMemAPI();
    m_manager = memory ? memory->MAPI_getAutoSyncManager() : nullptr;
    m_panel = new SetupUpper(this, memory);
    m_panel->move(kSyncPanelPosition);
    connect(m_panel, &SetupUpper::updatePortEnable, this, &SyncDialog_tollan::updateGUI);
    for (QAbstractButton* group : {static_cast<QAbstractButton*>(m_panel->btnMaster),
                                   static_cast<QAbstractButton*>(m_panel->btnCurrent),
                                   static_cast<QAbstractButton*>(m_panel->btnVoice)})
        connect(group, &QAbstractButton::toggled, this, &SyncDialog_tollan::groupToggled);
    // As a child of the panel the veil uses the panel's coordinates, so the panel's rect() covers
    // it exactly, and raise() puts it above the controls. setParent also hides the widget;
    // updateGUI shows it again during a run.
    guiGurad->setParent(m_panel);
    guiGurad->setGeometry(m_panel->rect());
    guiGurad->raise();
    m_panel->loadPreferences();
    offerOpenedDocument();
    m_panel->show();
    updateGUI();
    m_bar->setPercent(0);
    if (memory) {
        // The leading 2 and 1 are what Qt's SIGNAL and SLOT macros put before a signature. The
        // slots are found by these strings at run time, so renaming one without changing its
        // string still compiles.
        memory->MAPI_signalSlot("2syncDialogStart()", this, "1startSync()", true);
        memory->MAPI_signalSlot("2syncDialogRestart()", this, "1restartSync()", true);
        memory->MAPI_signalSlot("2syncDialogStart()", this, "1showOpenReason()", true);
        memory->MAPI_signalSlot("2syncDialogRestart()", this, "1showOpenReason()", true);
    }
    showOpenReason();
}

// Turns each bare name into a resource path: nbqe_bak_sync becomes :/img/nbqe_bak_sync.png. A name
// added here must therefore come without folder or extension.
QStringList SyncDialog_tollan::pictures() {
    QStringList paths;
    for (const char* name :
         {"nbqe_bak_sync", "nbqe_nsw_close", "nbqe_bak_enter", "nbqe_nsw_set_start", "nbqe_nsw_set_stop",
          "nbqe_bak_set_and_sync", "nbqe_txt_alert_setup", "nbqe_txt_alert_2_setup", "nbqe_nsw_2_l",
          "nbqe_bak_vnetasync", "nbqe_bak_usb", "nbqe_bak_usb_detail", "nbqe_nsw_incdec", "nbqe_pdm_l",
          "nbqe_pdm_arw_up_l", "nbqe_pdm_arw_dow_l", "nbqe_pdm_s", "nbqe_pdm_arw_up_s", "nbqe_pdm_arw_dow_s",
          "nbqe_nsw_set_off_on", "nbqe_nsw_set_toggle", "nbqe_bar_sync_rato", "nbqe_bar_alert_bulk",
          "nbqe_bar_alert_sync", "nbqe_bar_alert_firm", "nbqe_bar_alert_port", "nbqe_bar_alert_incorrect"})
        paths << QStringLiteral(":/img/%1.png").arg(QLatin1String(name));
    return paths;
}

// Takes the reason as a plain number, as syncDialogReason delivers it. None and numbers outside
// the enumeration give an empty string, which makes updateGUI hide the reason line.
QString SyncDialog_tollan::openReasonText(int reason) {
    using Reason = Vorn_SyncEntry::OpenReason;
    switch (Reason(reason)) {
    case Reason::InstrumentFound:
        return QStringLiteral("The instrument was found");
    case Reason::InstrumentModeChanged:
        return QStringLiteral("The instrument changed its mode");
    case Reason::EditorModeChanged:
        return QStringLiteral("The editor switched the instrument's mode");
    case Reason::NewDocument:
        return QStringLiteral("A new document was opened");
    case Reason::DocumentLoaded:
        return QStringLiteral("A document was loaded");
    case Reason::OnlineChosen:
        return QStringLiteral("Going online was chosen");
    case Reason::None:
        break;
    }
    return {};
}

QString SyncDialog_tollan::documentLoadedText() {
    return openReasonText(int(Vorn_SyncEntry::OpenReason::DocumentLoaded)) +
           QStringLiteral(": CURRENT sends it to the instrument");
}

// Changes something only when a loaded document opened the dialog. It then leaves 0 or 1 in
// m_rememberedCurrentToPC, the direction stored before the offer; applyPanel and showOpenReason
// take a value of 0 or more as the sign that an offer was made.
void SyncDialog_tollan::offerOpenedDocument() {
    VornIMemAPI_tollan* memory = vornMemAPI();
    IPrefsQuery* prefs = memory ? memory->MAPI_prefs() : nullptr;
    if (!prefs || memory->syncDialogReason() != int(Vorn_SyncEntry::OpenReason::DocumentLoaded)) return;
    // What was just opened goes to the instrument unless the user turns it
    // round; a fetch would replace it unseen. Only for this time.
    m_rememberedCurrentToPC = prefs->value(SetupUpper::kPrefCurrentToPC).toInt() != 0 ? 1 : 0;
    // click() works the button as a user would, so handlers tied to clicked run as well;
    // setChecked would skip those.
    m_panel->btnCurrentQE->click();
}

// Example: the stored direction is to the computer, so 1 is remembered, and the offer turns
// CURRENT to the instrument. applyPreferences writes that offered direction, and the lines after
// it put true back. If the user has turned CURRENT to the computer, btnCurrentPC is checked and
// that choice stays. The restoring must follow applyPreferences, which would otherwise overwrite
// it.
bool SyncDialog_tollan::applyPanel() {
    const bool applied = m_panel->applyPreferences();
    // The direction offered for an opened document is not the one remembered.
    VornIMemAPI_tollan* memory = vornMemAPI();
    if (IPrefsQuery* prefs = memory ? memory->MAPI_prefs() : nullptr;
        prefs && m_rememberedCurrentToPC >= 0 && !m_panel->btnCurrentPC->isChecked())
        prefs->setValue(SetupUpper::kPrefCurrentToPC, m_rememberedCurrentToPC != 0);
    return applied;
}

void SyncDialog_tollan::showOpenReason() {
    VornIMemAPI_tollan* memory = vornMemAPI();
    const int reason = memory ? memory->syncDialogReason() : 0;
    // The longer sentence about CURRENT appears only if the direction was really offered; without
    // preferences offerOpenedDocument returns early and the plain reason is shown. updateGUI has
    // to follow, since the label's visibility depends on whether its text is empty.
    m_reasonLabel->setText(reason == int(Vorn_SyncEntry::OpenReason::DocumentLoaded) && m_rememberedCurrentToPC >= 0
                               ? documentLoadedText()
                               : openReasonText(reason));
    updateGUI();
}

// A missing MIDI system outranks both port reasons. midiSystemMissing is given the address of
// ending.detail, so the ending must exist before the call.
QString SyncDialog_tollan::cannotStartText(bool portMissing, const VornIMemAPI_tollan* memory) {
    Transfer::Ending ending{Transfer::Kind::Synchronization, Transfer::Outcome::NotStarted,
                            portMissing ? Transfer::Reason::PortMissing : Transfer::Reason::NoPortChosen};
    // No port can be there without the system's MIDI.
    if (memory && memory->midiSystemMissing(&ending.detail)) ending.reason = Transfer::Reason::NoMidiSystem;
    return Transfer::text(ending);
}

bool SyncDialog_tollan::anyGroupChosen() const {
    return m_panel &&
           (m_panel->btnMaster->isChecked() || m_panel->btnCurrent->isChecked() || m_panel->btnVoice->isChecked());
}

// Takes the nothing-chosen message away as soon as one group is switched on. Switching the last
// group off does not bring it back; that is decided at the next startSync.
void SyncDialog_tollan::groupToggled() {
    if (!m_nothingChosen || !anyGroupChosen()) return;
    m_nothingChosen = false;
    updateGUI();
}

// Sets every state-dependent widget afresh, so it can be called at any time and in any order.
// Updates are held off meanwhile and one repaint at the end shows the result, instead of buttons
// changing one by one.
void SyncDialog_tollan::updateGUI() {
    setUpdatesEnabled(false);
    const bool portsReady = m_panel && m_panel->portsEnabled;
    switch (m_state) {
    case kSyncing:
        btnStart->hide();
        frameEnter->hide();
        btnStop->show();
        guiGurad->show();
        btnClose->hide();
        // Removes the alert of an earlier run; SyncBar::setError also puts the percentage back to
        // 0.
        m_bar->setError(Bulk::kErrorNone);
        break;
    // No button is offered here, because endSync has set a timer that closes the dialog.
    case kFinished:
        btnStart->hide();
        frameEnter->hide();
        btnStop->hide();
        guiGurad->hide();
        btnClose->hide();
        break;
    // Ready, aborted and restarting all come here. Start depends on usable ports, and without a
    // panel portsReady is false, so it stays hidden until attached() has run.
    default:
        btnStart->setVisible(portsReady);
        frameEnter->setVisible(portsReady);
        btnStop->hide();
        guiGurad->hide();
        btnClose->show();
        break;
    }
    const bool idle = m_state != kSyncing && m_state != kFinished;
    const bool blocked = !portsReady && idle;
    // Close's caption is in the picture: shown with the button only.
    syncBackground->setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(
        captionPicture(CaptionState::page, btnClose->isHidden() ? CaptionSwitch::noclose : 0u)));
    // Why the dialog came is past once no port is usable: the banner says what to do.
    m_reasonLabel->setVisible(!m_reasonLabel->text().isEmpty() && !blocked);
    // A blocked port comes before the nothing-chosen message, as both share one label. isHidden
    // reads the widget's own flag and so works before the dialog is on screen, when isVisible is
    // false for all its children.
    if (blocked)
        m_blockedLabel->setText(cannotStartText(m_panel && !m_panel->lblMessage1->isHidden(), vornMemAPI()));
    else if (m_nothingChosen && idle)
        m_blockedLabel->setText(Transfer::text(
            {Transfer::Kind::Synchronization, Transfer::Outcome::NotStarted, Transfer::Reason::NothingChosen}));
    m_blockedLabel->setVisible(blocked || (m_nothingChosen && idle));
    setUpdatesEnabled(true);
    // Enabling updates on a parent leaves out a child whose updates were disabled explicitly, so
    // the panel is enabled by its own call.
    if (m_panel) m_panel->setUpdatesEnabled(true);
    repaint();
}

void SyncDialog_tollan::connectManager(bool on) {
    if (!m_manager) return;
    if (on) {
        // Unique: a restart runs through here again while still connected.
        connect(m_manager, &CSyncManager::syncNext, this, &SyncDialog_tollan::setNext, Qt::UniqueConnection);
        connect(m_manager, &CSyncManager::syncProgress, this, &SyncDialog_tollan::setProgress,
                Qt::UniqueConnection);
        connect(m_manager, &CSyncManager::syncError, this, &SyncDialog_tollan::setError, Qt::UniqueConnection);
        connect(m_manager, &CSyncManager::syncAbort, this, &SyncDialog_tollan::endSync, Qt::UniqueConnection);
        return;
    }
    disconnect(m_manager, &CSyncManager::syncNext, this, &SyncDialog_tollan::setNext);
    disconnect(m_manager, &CSyncManager::syncProgress, this, &SyncDialog_tollan::setProgress);
    disconnect(m_manager, &CSyncManager::syncError, this, &SyncDialog_tollan::setError);
    disconnect(m_manager, &CSyncManager::syncAbort, this, &SyncDialog_tollan::endSync);
}

void SyncDialog_tollan::startSync() {
    // The button, the keys, the core's signal and the restart timer all lead here, so the slot
    // checks for itself. A hidden Start also rejects calls in the finished state.
    if (btnStart->isHidden() || !m_panel || !m_panel->portsEnabled || m_state == kSyncing) return;
    m_state = kReady;
    m_nothingChosen = !anyGroupChosen();
    updateGUI();
    // The choices are stored before the nothing-chosen case returns, so they are kept even if no
    // run follows. If the ports are refused, the state stays kReady.
    if (!applyPanel()) return;
    if (m_nothingChosen) {
        // The run would fetch only the instrument's mode and setup and call
        // that done: say what is missing instead.
        if (VornIMemAPI_tollan* memory = vornMemAPI())
            if (auto* companion = qobject_cast<VornQObject_tollan*>(memory->MAPI_qself()))
                companion->emitTransferEnded({Transfer::Kind::Synchronization, Transfer::Outcome::NotStarted,
                                              Transfer::Reason::NothingChosen});
        return;
    }
    // Nothing would run: Start stays offered.
    if (!m_manager) return;
    // Must come before start(), which can report a refusal through syncError while it is still
    // running.
    connectManager(true);
    auto& groups = m_manager->groups;
    // Direction 1 means to the computer and 0 to the instrument. CURRENT switched on and sending
    // to the instrument gives direction 0 and enable 1. All values have to be in place before
    // start().
    groups[CSyncManager::kGroupGlobal].direction.store(m_panel->btnMasterPC->isChecked() ? 1 : 0);
    groups[CSyncManager::kGroupGlobal].enable.store(m_panel->btnMaster->isChecked() ? 1 : 0);
    groups[CSyncManager::kGroupCurrent].direction.store(m_panel->btnCurrentPC->isChecked() ? 1 : 0);
    groups[CSyncManager::kGroupCurrent].enable.store(m_panel->btnCurrent->isChecked() ? 1 : 0);
    groups[CSyncManager::kGroupVoices].direction.store(m_panel->btnVoicePC->isChecked() ? 1 : 0);
    groups[CSyncManager::kGroupVoices].enable.store(m_panel->btnVoice->isChecked() ? 1 : 0);
    m_manager->deviceNumber.store(m_panel->lstDeviceNumber->value());
    // A refusal for a missing port or identity request has already come
    // through setError (state 3).
    if (!m_manager->start()) return;
    // Set only after start() has succeeded; setting it earlier and leaving it would hide the
    // kAborted state that setError sets on a refusal.
    m_state = kSyncing;
    updateGUI();
}

void SyncDialog_tollan::abortSync() {
    if (m_manager) {
        m_manager->cancelRemaining();
        m_manager->finishSync(false);
    }
    if (m_state == kSyncing) m_bar->setPercent(0);
    m_state = kAborted;
    updateGUI();
    connectManager(false);
}

// Leaves the dialog open; closing goes through close() and closeEvent.
void SyncDialog_tollan::reject() {}

void SyncDialog_tollan::setNext(CSyncManager::SyncFeature feature, VornEditorMidi::SyncDirection) {
    VornIMemAPI_tollan* memory = vornMemAPI();
    // Mode 0 gives mix false, so featureName receives true for the voice mode; any other value
    // gives it false. Without a memory API the voice mode is assumed.
    const bool mix = memory && memory->MAPI_getIndParam(kSyncModeBlock, kSyncModeParam, 0, false, nullptr) != 0;
    m_bar->setTarget(CSyncManager::featureName(feature, !mix));
}

void SyncDialog_tollan::setProgress(int percent) {
    // Progress that arrives after an abort or error is dropped, so it cannot move the bar again.
    if (m_state == kSyncing) m_bar->setPercent(percent);
}

void SyncDialog_tollan::setError(Bulk::Error error) {
    // The answers go in first because SyncBar::setError composes the failure text at once from
    // what it holds.
    if (m_manager) m_bar->setRunAnswers(m_manager->runAnswers());
    m_bar->setError(error);
    // The state must leave kSyncing before updateGUI, whose kSyncing branch would clear the alert
    // just shown.
    m_state = kAborted;
    updateGUI();
    connectManager(false);
}

void SyncDialog_tollan::endSync(int progress) {
    // Up to 99 the run is not complete and the dialog stays open; 100 fills the bar and goes on to
    // the closing timer.
    if (progress <= 99) return;
    m_bar->setPercent(progress);
    // A restart is already waiting, so the dialog must not close under it.
    if (m_state == kRestarting) return;
    m_state = kFinished;
    updateGUI();
    QTimer::singleShot(SyncDelays_tollan::current().closeAfterRunMs, this, &QWidget::close);
}

void SyncDialog_tollan::restartSync() {
    // Leaving kSyncing lets startSync pass its own check, and updateGUI shows Start again if the
    // ports are usable, which startSync also requires. The timer lets the current call return
    // before the new run begins.
    m_state = kRestarting;
    updateGUI();
    QTimer::singleShot(SyncDelays_tollan::current().restartMs, this, &SyncDialog_tollan::startSync);
}

void SyncDialog_tollan::closeEvent(QCloseEvent* event) {
    if (m_state == kSyncing) {
        // An ignored close event keeps the window, so WA_DeleteOnClose does not destroy the dialog
        // in the middle of a run.
        event->ignore();
        return;
    }
    QFrame::closeEvent(event);
}

// A run is aborted first, then the panel is applied, then the preferences are saved. This order
// lets the saved settings hold the panel's last choices, even if no run was started, and the
// CURRENT direction that applyPanel restores.
void SyncDialog_tollan::pageClosing() {
    if (m_state == kSyncing) abortSync();
    VornIMemAPI_tollan* memory = vornMemAPI();
    if (!memory) return;
    m_companion = dynamic_cast<VornQObject_tollan*>(memory->MAPI_qself());
    memory->MAPI_preventOpenSyncDialog(true);
    if (m_panel) applyPanel();
    if (IPrefsQuery* prefs = memory->MAPI_prefs()) {
        QSettings settings(QSettings::UserScope, QString::fromLatin1(NS_EditorSettings_tollan::kSettingsOrganisation),
                           QString::fromLatin1(NS_EditorSettings_tollan::kSettingsApplication));
        prefs->saveToSettings(settings);
    }
}
