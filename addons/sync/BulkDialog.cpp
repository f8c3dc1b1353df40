/*
 * Runs a bulk transfer as a small state machine in m_state; updateControls() turns that state, the
 * on-line value and the two modes into what is shown. attached() has to follow construction, since
 * it fetches the sync manager and the notifiers through the pure virtual vornMemAPI().
 * startTransmit() writes the ticks into the manager's groups, and tryStart() starts the manager or
 * waits on a timer for the transfer flag. The manager's signals come back through setBulkType(),
 * setProgress(), setError() and endSync(). While m_state is kTransferring the page refuses to
 * close, so pageClosing() cancels first.
 */
#include "addons/sync/BulkDialog.h"

#include "IPrefsQuery.h"
#include "addons/sync/SyncBar.h"
#include "addons/sync/SyncDelays.h"
#include "addons/sync/SyncEditorState.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "console/VornUtils.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/Utilities.h"

#include <QCloseEvent>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>

namespace {

const QPoint kBulkBarPosition(220, 366);
// Why Start is missing: below the progress bar, above the buttons.
const QRect kBulkNothingChosenGeometry(225, 405, 564, 40);
// Off line Start is not shown: the line may take its place too (three lines
// for the longest reason).
const QRect kBulkNoMidiSystemGeometry(225, 405, 564, 60);
// The device number's editor preference.
constexpr int kDeviceNumberPref = 0;
// Both the editor's mode and the instrument's mode are compared with these values.
constexpr int kVoiceMode = 0;
constexpr int kMultiMode = 5;

// The current mix or voice can go over only in these two modes; mode 3, for example, gives false.
bool voiceOrMulti(int mode) { return mode == kVoiceMode || mode == kMultiMode; }

} // namespace

BulkDialog::BulkDialog(QWidget* parent) : QFrame(parent) {
    // An accepted close() deletes the page, so nothing may use it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi(this);
    setContextMenuPolicy(Qt::NoContextMenu);
    NS_Utilities_tollan::adjustFont(this);
    lblMessage1->hide();
    lblMessage2->hide();
    m_rightArrows = QPixmap(QStringLiteral(":/img/nbqe_arw_r_set.png"));
    m_leftArrows = QPixmap(QStringLiteral(":/img/nbqe_arw_l_set.png"));

    // fromRgba() keeps the colour's alpha of 128, about half see-through; a QColor built straight
    // from the QRgb would be opaque and hide the page.
    QPixmap veil(guiGurad->size());
    veil.fill(QColor::fromRgba(kVeilColour));
    guiGurad->setBackgroundPixmap(veil);
    // Raised before the bar and the two lines are created: later children stack above earlier
    // ones, so those stay clear of the veil while it covers the controls under it.
    guiGurad->raise();
    m_bar = new SyncBar(this, SyncBar::kLookBulk);
    m_bar->move(kBulkBarPosition);
    m_nothingChosenLabel = new QLabel(this);
    m_nothingChosenLabel->setObjectName(QStringLiteral("lblNothingChosen"));
    m_nothingChosenLabel->setGeometry(kBulkNothingChosenGeometry);
    m_nothingChosenLabel->setAlignment(Qt::AlignCenter);
    m_nothingChosenLabel->setWordWrap(true);
    QFont lineFont = m_nothingChosenLabel->font();
    lineFont.setPixelSize(13);
    m_nothingChosenLabel->setFont(lineFont);
    m_nothingChosenLabel->setStyleSheet(QStringLiteral("color: #FFC870; background: transparent;"));
    m_nothingChosenLabel->setText(Transfer::text(
        {Transfer::Kind::BulkTransfer, Transfer::Outcome::NotStarted, Transfer::Reason::NothingChosen}));
    m_nothingChosenLabel->hide();
    // Off line: the place where Start would be says why no port can be there.
    m_noMidiSystemLabel = new QLabel(this);
    m_noMidiSystemLabel->setObjectName(QStringLiteral("lblNoMidiSystem"));
    m_noMidiSystemLabel->setGeometry(kBulkNoMidiSystemGeometry);
    m_noMidiSystemLabel->setAlignment(Qt::AlignCenter);
    m_noMidiSystemLabel->setWordWrap(true);
    m_noMidiSystemLabel->setFont(lineFont);
    m_noMidiSystemLabel->setStyleSheet(m_nothingChosenLabel->styleSheet());
    m_noMidiSystemLabel->hide();

    connect(btnClose, &QAbstractButton::clicked, this, &QWidget::close);
    connect(btnTransmit, &QAbstractButton::toggled, this, &BulkDialog::setDirection);
    connect(btnStart, &QAbstractButton::clicked, this, &BulkDialog::startTransmit);
    connect(btnStop, &QAbstractButton::clicked, this, &BulkDialog::cancelTransmit);
    connect(btnClear, &QAbstractButton::clicked, this, &BulkDialog::clearClicked);
    connect(btnAll, &QAbstractButton::clicked, this, &BulkDialog::allClicked);
    for (QAbstractButton* check : {static_cast<QAbstractButton*>(btnCurrentMix), static_cast<QAbstractButton*>(btnMaster),
                                   static_cast<QAbstractButton*>(btnDrumUserBank),
                                   static_cast<QAbstractButton*>(btnPresetFavorites)})
        connect(check, &QAbstractButton::toggled, this, &BulkDialog::buttonChanged);
    connect(btnsNormalUserBank, &CPluralButtons_tollan::onOffChanged, this, &BulkDialog::buttonChanged);
    // The second callback calls startTransmit() directly and not through btnStart, so
    // startTransmit() has to check for itself whether Start is on offer.
    new DialogKeys_tollan(this, frameEnter, SyncDelays_tollan::current().glowTickMs, [this] { close(); },
                          [this] { startTransmit(); });
    // Clicked after the connections above, so that a change of the button already reaches
    // setDirection().
    btnTransmit->click();
    // A click on an already checked radio button toggles nothing.
    setDirection(btnTransmit->isChecked());
    // The toggle runs buttonChanged() while the object is still being built. That works because
    // m_online is 0 here and the look at the nothing-chosen line is queued: vornMemAPI() is pure
    // virtual and must not be called before the derived class exists.
    btnCurrentMix->setChecked(true);
}

// Asks the core afresh at each call, unlike m_hardwareMode, which updateState() caches. Without a
// core the answer is 0, the voice mode.
int BulkDialog::editorMode() const {
    VornIMemAPI_tollan* memory = vornMemAPI();
    return memory ? memory->MAPI_getIndParam(NS_SyncEditorState_tollan::kBlock, NS_SyncEditorState_tollan::kEditorMode,
                                             0, false, nullptr)
                  : 0;
}

// Without a core there is no manager and no notifier: the page then counts as off line, and
// startTransmit() stops before a run.
void BulkDialog::attached() {
    VornIMemAPI_tollan* memory = vornMemAPI();
    if (memory) {
        m_manager = memory->MAPI_getDataSyncManager();
        // The 1 before updateState() is the mark Qt's SLOT() macro puts in front of a slot's
        // signature; without it the string would not name a slot.
        m_onlineNotifier = CSimpleNotifier_tollan::Create(*memory, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                                          "1updateState()");
        m_modeNotifier = CSimpleNotifier_tollan::Create(
            *memory, this, QStringLiteral("00kEditorState/kModeOnHardwareSide"), 0, "1updateState()");
    }
    if (m_manager) {
        connect(m_manager, &CSyncManager::syncNext, this, &BulkDialog::setBulkType);
        connect(m_manager, &CSyncManager::syncProgress, this, &BulkDialog::setProgress);
        connect(m_manager, &CSyncManager::syncError, this, &BulkDialog::setError);
        connect(m_manager, &CSyncManager::syncAbort, this, &BulkDialog::endSync);
    }
    // The notifiers report later changes; the values of this moment are read here by hand.
    m_state = kReady;
    updateState();
}

// A direction other than 0 or 1 leaves the radio buttons as they are. The ticks go in through the
// normal setters, so each one that changes also runs buttonChanged().
void BulkDialog::restoreState(const BulkState_tollan& state) {
    if (state.direction == 0)
        btnTransmit->click();
    else if (state.direction == 1)
        btnReceive->click();
    btnCurrentMix->setChecked(state.current);
    btnMaster->setChecked(state.global);
    for (int i = 0; i < 3; ++i) btnsNormalUserBank->setOn(state.userBanks[size_t(i)], i);
    btnDrumUserBank->setChecked(state.drum);
    btnPresetFavorites->setChecked(state.favourites);
}

// Reads the ticks whether or not their buttons are shown, so a choice hidden by a mode mismatch is
// still remembered. A bank without a reported state is saved as off.
BulkState_tollan BulkDialog::saveState() const {
    BulkState_tollan state;
    state.direction = btnTransmit->isChecked() ? 0 : 1;
    state.current = btnCurrentMix->isChecked();
    state.global = btnMaster->isChecked();
    const QList<bool>& banks = btnsNormalUserBank->onOffStates();
    for (int i = 0; i < 3; ++i) state.userBanks[size_t(i)] = i < banks.size() && banks.at(i);
    state.drum = btnDrumUserBank->isChecked();
    state.favourites = btnPresetFavorites->isChecked();
    return state;
}

// The one place that refreshes m_online and m_hardwareMode. A notifier that was not created, or is
// gone, counts as 0, which means off line for the first and voice mode for the second.
void BulkDialog::updateState() {
    m_online = m_onlineNotifier ? m_onlineNotifier->getValue() : 0;
    m_hardwareMode = m_modeNotifier ? m_modeNotifier->getValue() : 0;
    updateControls();
}

// NotChosen leaves the switch for the last return, which also answers for any value not listed.
QString BulkDialog::offlinePicture(Vorn_SyncEntry::EditorPorts ports) {
    switch (ports) {
    case Vorn_SyncEntry::EditorPorts::Connected:
        return QStringLiteral(":/img/nbqe_txt_alert_3_bulk.png");
    case Vorn_SyncEntry::EditorPorts::Missing:
        return QStringLiteral(":/img/nbqe_txt_alert_4_bulk.png");
    case Vorn_SyncEntry::EditorPorts::NotChosen:
        break;
    }
    return QStringLiteral(":/img/nbqe_txt_alert_bulk.png");
}

// Works in two steps: first the message lines and the mode-dependent buttons, then the buttons
// that follow m_state. The order matters, because buttonChanged() in the second step reads which
// buttons the first step hid. Painting is held back until both are done, so no half-way picture
// shows.
void BulkDialog::updateControls() {
    setUpdatesEnabled(false);
    const int mode = editorMode();
    bool systemMissing = false;
    if (m_online != 0) {
        lblMessage1->hide();
        // With editor and instrument in different modes, say 0 and 5, the message comes up and the
        // current mix and global buttons go. The banks and favourites do not depend on the mode
        // and stay available.
        lblMessage2->setVisible(mode != m_hardwareMode);
        btnCurrentMix->setVisible(mode == m_hardwareMode);
        btnMaster->setVisible(mode == m_hardwareMode);
    } else {
        // The line names the state the editor is in, as its own words would.
        VornIMemAPI_tollan* memory = vornMemAPI();
        const Vorn_SyncEntry::EditorPorts ports =
            memory ? memory->editorPorts() : Vorn_SyncEntry::EditorPorts::NotChosen;
        // midiSystemMissing() gets the address of the detail field, so the text built from this
        // ending can carry what it reports.
        Transfer::Ending noSystem{Transfer::Kind::BulkTransfer, Transfer::Outcome::NotStarted,
                                  Transfer::Reason::NoMidiSystem};
        // No port can be there without the system's MIDI: that, not the choice, is why.
        systemMissing = ports != Vorn_SyncEntry::EditorPorts::Connected && memory &&
                        memory->midiSystemMissing(&noSystem.detail);
        if (systemMissing) m_noMidiSystemLabel->setText(Transfer::text(noSystem));
        lblMessage1->setBackgroundPixmap(NS_Utilities_tollan::sharedPicture(offlinePicture(ports)));
        lblMessage1->setVisible(!systemMissing);
        lblMessage2->hide();
        btnCurrentMix->show();
    }
    m_noMidiSystemLabel->setVisible(systemMissing);
    switch (m_state) {
    case kReady:
    case kCancelled:
    case kFailed:
        // Start is not simply shown in the idle states: buttonChanged() decides from the ticks.
        buttonChanged();
        btnStop->hide();
        guiGurad->hide();
        btnClose->show();
        // Only the ready state clears the alert. After a failure it stays on the bar until the
        // next start sets kReady again.
        if (m_state == kReady) clearBarError();
        break;
    case kTransferring:
        btnStart->hide();
        frameEnter->hide();
        m_nothingChosenLabel->hide();
        btnStop->show();
        guiGurad->show();
        btnClose->hide();
        clearBarError();
        break;
    default:
        // In kFinished every button of the run is gone, Close too: the timer set in endSync()
        // closes the page.
        btnStart->hide();
        frameEnter->hide();
        m_nothingChosenLabel->hide();
        btnStop->hide();
        guiGurad->hide();
        btnClose->hide();
        break;
    }
    setUpdatesEnabled(true);
    repaint();
}

void BulkDialog::clearBarError() {
    // Clearing also empties the bar: a refresh during a run must not.
    if (m_bar->error() != Bulk::kErrorNone) m_bar->setError(Bulk::kErrorNone);
}

// Keeps two answers apart: allowed says Start can run, chosen says something is ticked. In
// hardware mode 3 with only the current mix ticked and shown, chosen is true and allowed false:
// Start stays away, yet the page does not claim that nothing is chosen.
void BulkDialog::buttonChanged() {
    bool allowed = false;
    bool chosen = false;
    if (m_online != 0) {
        // isHidden() asks whether the button itself was hidden. isVisible() would also be false
        // while the page is not on screen yet, and the tick would be lost.
        const bool current = btnCurrentMix->isChecked() && !btnCurrentMix->isHidden();
        const bool global = btnMaster->isChecked() && !btnMaster->isHidden();
        if (current) allowed = voiceOrMulti(m_hardwareMode);
        if (global && voiceOrMulti(m_hardwareMode)) allowed = true;
        if (btnDrumUserBank->isChecked() || btnPresetFavorites->isChecked()) allowed = true;
        for (bool on : btnsNormalUserBank->onOffStates()) allowed = allowed || on;
        chosen = allowed || current || global;
    }
    btnStart->setVisible(allowed);
    frameEnter->setVisible(allowed);
    // On line with nothing switched on, the page says so rather than only
    // leaving Start out, and the status bar says the same.
    const bool idle = m_state == kReady || m_state == kCancelled || m_state == kFailed;
    m_nothingChosenLabel->setVisible(m_online != 0 && !chosen && idle);
    // Looked at once the event loop runs on: a line that comes and goes within
    // one turn (the page's controls settling) was never there to read.
    if (m_nothingChosenCheck) return;
    // Several toggles in one turn, as from All or Clear, share one queued look, which sees only
    // the final state.
    m_nothingChosenCheck = true;
    // Passing this as the context drops the queued call if the page is deleted first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_nothingChosenCheck = false;
            const bool shown = !m_nothingChosenLabel->isHidden();
            if (shown && !m_nothingChosenSaid) sayNothingChosen();
            m_nothingChosenSaid = shown;
        },
        Qt::QueuedConnection);
}

// Goes out through the core's QObject. If there is no core, or the object is of another class, the
// cast gives null and nothing is said.
void BulkDialog::sayNothingChosen() {
    if (VornIMemAPI_tollan* memory = vornMemAPI())
        if (auto* companion = qobject_cast<VornQObject_tollan*>(memory->MAPI_qself()))
            companion->emitTransferEnded(
                {Transfer::Kind::BulkTransfer, Transfer::Outcome::NotStarted, Transfer::Reason::NothingChosen});
}

// Each tick that changes already runs buttonChanged(); the last call covers the case where none
// did.
void BulkDialog::setChecks(bool on) {
    btnCurrentMix->setChecked(on);
    btnMaster->setChecked(on);
    btnDrumUserBank->setChecked(on);
    btnPresetFavorites->setChecked(on);
    btnsNormalUserBank->setAllButtonOn(on);
    buttonChanged();
}

void BulkDialog::allClicked() { setChecks(true); }

void BulkDialog::clearClicked() { setChecks(false); }

// Each strip holds two pictures: the chosen direction takes number 1 and the other number 0.
// Transmit gives right 1 and left 0, receive the reverse.
void BulkDialog::setDirection(bool transmit) {
    labelTransmit->setBackgroundPixmap(Vorn_Utils::stripImage(m_rightArrows, transmit ? 1 : 0, 2));
    labelReceive->setBackgroundPixmap(Vorn_Utils::stripImage(m_leftArrows, transmit ? 0 : 1, 2));
    m_bar->setTransmit(transmit);
}

// Sets up a run from the ticks as they stand and hands over to tryStart(). Pressing Start again
// after a failure or a cancel comes through here too.
void BulkDialog::startTransmit() {
    if (btnStart->isHidden()) {
        // Asked for with nothing to transfer: said again, in case the status
        // bar moved on meanwhile.
        if (!m_nothingChosenLabel->isHidden()) sayNothingChosen();
        return;
    }
    VornIMemAPI_tollan* memory = vornMemAPI();
    if (memory) memory->MAPI_flushUndoBuffers();
    // Back to ready first, so that updateControls() clears the alert of an earlier failed run.
    m_state = kReady;
    updateControls();
    // Without a manager nothing would run: the dialog stays ready.
    if (!m_manager) return;
    const int direction = btnTransmit->isChecked() ? 0 : 1;
    const int mode = editorMode();
    // A hidden button keeps its tick, so the mode is checked again here. With the editor in 0 and
    // the instrument in 5, the global and current groups are switched off although ticked, while a
    // ticked bank still goes.
    const bool sameMode = mode == m_hardwareMode;
    auto& groups = m_manager->groups;
    // Called for every group the page offers, on or off, so that no group stays enabled from an
    // earlier run.
    auto set = [&groups, direction](int group, bool on) {
        groups[size_t(group)].direction.store(direction);
        groups[size_t(group)].enable.store(on ? 1 : 0);
    };
    set(CSyncManager::kGroupGlobal, btnMaster->isChecked() && sameMode);
    set(CSyncManager::kGroupCurrent, btnCurrentMix->isChecked() && sameMode && voiceOrMulti(mode));
    // With fewer than three reported states all three bank groups are switched off, since the
    // indices below would run past the list.
    const QList<bool>& banks = btnsNormalUserBank->onOffStates();
    const bool threeBanks = banks.size() > 2;
    set(CSyncManager::kGroupFeature8, threeBanks && banks.at(0));
    set(CSyncManager::kGroupFeature9, threeBanks && banks.at(1));
    set(CSyncManager::kGroupFeature10, threeBanks && banks.at(2));
    set(CSyncManager::kGroupFeature11, btnDrumUserBank->isChecked());
    set(CSyncManager::kGroupFeature12, btnPresetFavorites->isChecked());
    // Device 0 is used when there is no core or no preferences. A stored 20 becomes 15 and a
    // stored -1 becomes 0.
    int device = 0;
    if (IPrefsQuery* prefs = memory ? memory->MAPI_prefs() : nullptr)
        device = prefs->value(kDeviceNumberPref).toInt();
    // A device number outside a MIDI channel's range would not fit the messages.
    m_manager->deviceNumber.store(std::clamp(device, 0, 15));
    // The manager reports its first steps before start returns: the run is
    // under way by then, so its progress reaches the bar.
    m_state = kTransferring;
    tryStart();
}

// Without a core nobody can hold the flag, so tryStart() does not wait for one.
bool BulkDialog::syncFlagHeldElsewhere() const {
    VornIMemAPI_tollan* memory = vornMemAPI();
    return memory && !memory->isSyncReady();
}

// Called by startTransmit() and again by the wait timer. It expects a manager and m_state at
// kTransferring, and ends in one of three ways: the run goes on, the page waits for the flag, or
// it returns to ready.
void BulkDialog::tryStart() {
    // Looked at on both sides of the call: the holder may give it back in between.
    const bool heldBefore = syncFlagHeldElsewhere();
    const bool started = m_manager->start();
    // A slot run from inside start() may already have moved m_state, for instance to kFailed. That
    // slot has refreshed the controls, and its result must not be overwritten with ready.
    if (started || m_state != kTransferring) {
        stopFlagWait();
        if (m_state == kTransferring) updateControls();
        return;
    }
    if ((heldBefore || syncFlagHeldElsewhere()) && m_online != 0) {
        // Another transfer holds the editor core's transfer flag: this run
        // starts when it is given back; Stop gives up waiting.
        if (m_flagWaitTimer == 0) m_flagWaitTimer = startTimer(SyncDelays_tollan::current().flagRetryMs);
        // The state stays kTransferring while waiting, so the page shows Stop, hides Close and
        // refuses to close as in a real run.
        updateControls();
        return;
    }
    // Refused without an error and with nothing to wait for: nothing runs.
    stopFlagWait();
    m_state = kReady;
    updateControls();
}

// Timer id 0 stands for no wait, which is also what waitingForSyncFlag() reads, so the id must be
// reset together with the timer.
void BulkDialog::stopFlagWait() {
    if (m_flagWaitTimer == 0) return;
    killTimer(m_flagWaitTimer);
    m_flagWaitTimer = 0;
}

void BulkDialog::cancelTransmit() {
    // A run still waiting for the flag never started: the manager and the
    // transfer holding the flag are left alone.
    const bool waited = m_flagWaitTimer != 0;
    // waited had to be read before this call, which sets the timer id back to 0.
    stopFlagWait();
    if (m_manager && !waited) {
        // The manager's end says "cancelled".
        m_manager->cancelRemaining();
        m_manager->finishSync(false);
    } else if (waited) {
        if (VornIMemAPI_tollan* memory = vornMemAPI())
            if (auto* companion = qobject_cast<VornQObject_tollan*>(memory->MAPI_qself()))
                companion->emitTransferEnded(Transfer::cancelled(Transfer::Kind::BulkTransfer));
    }
    // Skipped when a slot called during finishSync() has already left kTransferring; the bar then
    // keeps what it showed.
    if (m_state == kTransferring) m_bar->setPercent(0);
    m_state = kCancelled;
    updateControls();
}

// Empty, since a QFrame has no dialog result to give; closing goes through close() and
// closeEvent().
void BulkDialog::reject() {}

QString BulkDialog::targetText(CSyncManager::SyncFeature feature) const {
    return CSyncManager::featureName(feature, editorMode() == 0);
}

// The direction is left unused because setDirection() has already told the bar.
void BulkDialog::setBulkType(CSyncManager::SyncFeature feature, VornEditorMidi::SyncDirection) {
    m_bar->setTarget(targetText(feature));
}

// Progress that arrives after Stop or a failure is dropped, so it cannot refill the bar. So is a
// call from another thread, as Qt widgets may only be touched on their own.
void BulkDialog::setProgress(int percent) {
    if (m_state != kTransferring || QThread::currentThread() != thread()) return;
    m_bar->setPercent(percent);
}

void BulkDialog::setError(Bulk::Error error) {
    // The first failure's alert stays.
    if (error != Bulk::kErrorNone && m_state == kFailed) return;
    // Handed over before the error, so that the bar has the answers by the time the error is set.
    if (m_manager) m_bar->setRunAnswers(m_manager->runAnswers());
    m_bar->setError(error);
    // updateControls() brings Close back for this state, and Start if the ticks allow it, and
    // leaves the alert standing.
    m_state = kFailed;
    updateControls();
}

// Only a run that reached 100 ends here; an end at 60, say, changes nothing, and cancelTransmit()
// or setError() sets the state instead.
void BulkDialog::endSync(int progress) {
    if (progress <= 99) return;
    m_bar->setPercent(progress);
    // Has to be set before the delayed close, which closeEvent() would refuse in kTransferring.
    m_state = kFinished;
    updateControls();
    if (VornIMemAPI_tollan* memory = vornMemAPI()) memory->MAPI_allReceivedBulkProcess();
    // Tied to this page: if it is deleted earlier, the close is never called.
    QTimer::singleShot(SyncDelays_tollan::current().closeAfterRunMs, this, &QWidget::close);
}

// Each tick of the wait timer checks whether waiting still makes sense, then whether the flag is
// free. Other timers go on to QFrame.
void BulkDialog::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_flagWaitTimer && m_flagWaitTimer != 0) {
        if (m_state != kTransferring) {
            stopFlagWait();
        } else if (m_online == 0) {
            // Went off line while waiting: the page's message says why nothing runs.
            stopFlagWait();
            m_state = kReady;
            updateControls();
        } else if (!syncFlagHeldElsewhere()) {
            // Another transfer may take the flag first. If it still holds it after the refused
            // start, tryStart() leaves this timer running for the next try.
            tryStart();
        }
        return;
    }
    QFrame::timerEvent(event);
}

// Also refuses while the run is only waiting for the flag. Otherwise the base class accepts, and
// the page is deleted.
void BulkDialog::closeEvent(QCloseEvent* event) {
    if (m_state == kTransferring) {
        event->ignore();
        return;
    }
    QFrame::closeEvent(event);
}

// cancelTransmit() handles a running and a waiting transfer alike and leaves kCancelled, so a
// close that follows is no longer refused.
void BulkDialog::pageClosing() {
    if (m_state == kTransferring) cancelTransmit();
}
