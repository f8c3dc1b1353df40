// Compare, lock, job and bulk wait of the main editor window.
#include "addons/maineditor/shell/MainEditorWindow.h"

#include "IClientServices.h"
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/shell/MainEditorConstants.h"
#include "addons/maineditor/shell/ModeSync.h"
#include "addons/maineditor/shell/SharedPageConstants.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "console/VornIMemAPI.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QLoggingCategory>
#include <QPixmap>

namespace {

// Block 216, parameter 3 is read as the online state: selfAudition compares it with 2, and writes
// 1 to take the editor offline.
constexpr short kCompareEditorStateBlock = 216;
constexpr short kCompareOnlineParameter = 3;
constexpr int kCompareOnline = 2;
constexpr int kCompareTakenOffline = 1;
// Positions of the two compare commands in the host's "&Edit" menu.
constexpr int kCompareMixingMenuPosition = 13;
// Both positions are also keys into the menu table behind hostMenuAction, so they must stay equal
// to the positions listed there for the compare commands. With a different number the lookup
// misses its row and takes whatever stands at that position.
constexpr int kCompareVoiceMenuPosition = 14;

// The host's window container: the parent of every add-on's page window.
QWidget* compareHostContainer(IClientServices* services)
{
    QWidget* container = nullptr;
    // A null result is an ordinary answer for the callers: CompareRepaintHold accepts it, and
    // switchOverlay puts nothing up without a container.
    if (!services || services->mainWidget(&container) != S_OK)
        return nullptr;
    return container;
}

// Holds the container's repaints; a container already held by an outer caller
// stays held, so only the outermost hold repaints.
class CompareRepaintHold {
public:
    // m_held records whether this object itself switched the updates off. An inner hold finds them
    // already off, keeps m_held false, and its destructor leaves them off for the outer one.
    explicit CompareRepaintHold(QWidget* container)
        : m_container(container), m_held(container && container->updatesEnabled())
    {
        if (m_held)
            container->setUpdatesEnabled(false);
    }
    ~CompareRepaintHold()
    {
        if (m_held && m_container)
            m_container->setUpdatesEnabled(true);
    }
    // A copy would switch the repaints on again as soon as the first of the two died, so copying
    // is barred.
    CompareRepaintHold(const CompareRepaintHold&) = delete;
    CompareRepaintHold& operator=(const CompareRepaintHold&) = delete;

private:
    // A guarded pointer, because the container may be destroyed while the hold lives; the
    // destructor then has nothing to restore.
    QPointer<QWidget> m_container;
    bool m_held;
};
} // namespace

// ---- user compares ------------------------------------------------------------------------

bool MainEditorIEditorExtensions_tollan::compareLeftButtonHeld() const
{
    // When m_compareMouseButtons is set, its answer replaces the application's own button state.
    const Qt::MouseButtons held = m_compareMouseButtons ? m_compareMouseButtons() : QGuiApplication::mouseButtons();
    return (held & Qt::LeftButton) != 0;
}

// Toggles the voice compare. While one is running canVoiceCompare answers true, so only a missing
// core or a held left button can refuse the end. The mixing compare is ended first, since the two
// share the snapshot, the marks and the info text.
void MainEditorIEditorExtensions_tollan::doVoiceCompare()
{
    if (m_memAPI && canVoiceCompare() && !compareLeftButtonHeld()) {
        if (m_mixingCompareOn)
            doMultiCompare();
        QWidget* container = compareHostContainer(m_hostServices);
        // Set after the mixing compare was ended, because doMultiCompare writes 0 here.
        m_lastCompareKind = 1;
        // The flag flips before anything is told about it: the views get the new value, and
        // updateMenuEnable reads it through the predicates.
        m_voiceCompareOn = !m_voiceCompareOn;
        // The part is fixed when the compare starts and kept for its end. If part 3 was current at
        // the start and part 5 is now, the core is still told to end the compare of part 3.
        if (m_voiceCompareOn)
            m_voiceComparePart = m_voiceMode ? 0 : m_currentPart;
        {
            // The suspender outlives the repaint hold inside it, so the container repaints once,
            // with every view switched, before the sending is released.
            MidiSendSuspender suspender(this, true);
            {
                CompareRepaintHold hold(container);
                // The audio-input views have no voice to compare.
                m_modeSync->compareMode(m_voiceCompareOn);
                m_mixerPartS->voiceCompareMode(m_voiceCompareOn);
                m_mixerPartL->voiceCompareMode(m_voiceCompareOn);
                m_mixerVoiceS->voiceCompareMode(m_voiceCompareOn);
                m_mixerVoiceL->voiceCompareMode(m_voiceCompareOn);
                m_treeAndInfo->compareMode(m_voiceCompareOn);
                m_keyboardPanel->compareMode(m_voiceCompareOn);
                // The snapshot must be taken before the core switches on the next line;
                // showCompareMarks asks it afterwards what differs. Taken later, it would hold the
                // switched values and find no difference.
                takeCompareSnapshot(m_voiceCompareOn);
                m_memAPI->MAPI_compareVoiceParam(m_voiceComparePart, m_voiceCompareOn);
                showCompareMarks(m_voiceCompareOn, kColorVoiceCompareMark);
                setInfoHideMessage(m_voiceCompareOn ? kVoiceCompareText : QString());
                updateMenuEnable(true);
            }
            setFocus(Qt::OtherFocusReason);
        }
    }
    // Runs for a refused toggle too. Clicking a checkable action flips its check by itself, so the
    // mark has to be set back from the flag.
    setCompareMenuCheck(kCompareVoiceMenuPosition, m_voiceCompareOn);
}

// Toggles the mixing compare in the same order as doVoiceCompare. The calls into each other cannot
// loop: each ends the other compare only while that one is on, and by then its own flag is still
// off.
void MainEditorIEditorExtensions_tollan::doMultiCompare()
{
    if (m_memAPI && canMultiCompare() && !compareLeftButtonHeld()) {
        if (m_voiceCompareOn)
            doVoiceCompare();
        QWidget* container = compareHostContainer(m_hostServices);
        m_lastCompareKind = 0;
        m_mixingCompareOn = !m_mixingCompareOn;
        {
            MidiSendSuspender suspender(this, true);
            {
                CompareRepaintHold hold(container);
                m_modeSync->compareMode(m_mixingCompareOn);
                m_mixerPartS->multiCompareMode(m_mixingCompareOn);
                m_mixerPartL->multiCompareMode(m_mixingCompareOn);
                // The audio-input views take part here, unlike in the voice compare.
                m_mixerAudioInS->multiCompareMode(m_mixingCompareOn);
                m_mixerAudioInL->multiCompareMode(m_mixingCompareOn);
                m_mixerVoiceS->multiCompareMode(m_mixingCompareOn);
                m_mixerVoiceL->multiCompareMode(m_mixingCompareOn);
                m_treeAndInfo->compareMode(m_mixingCompareOn);
                m_keyboardPanel->compareMode(m_mixingCompareOn);
                // As in the voice compare, the snapshot comes before the core's switch and the
                // marks after it.
                takeCompareSnapshot(m_mixingCompareOn);
                m_memAPI->MAPI_compareMultiParam(m_mixingCompareOn);
                showCompareMarks(m_mixingCompareOn, kColorMixingCompareMark);
                setInfoHideMessage(m_mixingCompareOn ? kMixingCompareText : QString());
                updateMenuEnable(true);
            }
            setFocus(Qt::OtherFocusReason);
        }
    }
    setCompareMenuCheck(kCompareMixingMenuPosition, m_mixingCompareOn);
}

// Ends whichever compare is on, through the normal toggle, so the views, the core and the menu
// check all follow. With none running it does nothing.
void MainEditorIEditorExtensions_tollan::cancelCompare()
{
    // Each toggle keeps its own tests: a held button delays the end.
    if (m_mixingCompareOn)
        doMultiCompare();
    if (m_voiceCompareOn)
        doVoiceCompare();
}

// Ends a voice compare without the tests of doVoiceCompare: a held button does not delay it. It
// also uses no MidiSendSuspender and calls the core's abort instead of its compare switch.
void MainEditorIEditorExtensions_tollan::abortVoiceCompare()
{
    if (!m_memAPI || !m_voiceCompareOn)
        return;
    // Cleared first, because updateMenuEnable below decides from this flag whether undo, store and
    // the bulk menu are available.
    m_voiceCompareOn = false;
    {
        // The voice changed: the kept edit is dropped, nothing is sent again.
        CompareRepaintHold hold(compareHostContainer(m_hostServices));
        m_modeSync->compareMode(false);
        m_mixerPartS->voiceCompareMode(false);
        m_mixerPartL->voiceCompareMode(false);
        m_mixerVoiceS->voiceCompareMode(false);
        m_mixerVoiceL->voiceCompareMode(false);
        m_treeAndInfo->compareMode(false);
        m_keyboardPanel->compareMode(false);
        // Names the part the compare was started for, which need not be the current one any more.
        m_memAPI->MAPI_compareVoiceAbort(m_voiceComparePart);
        showCompareMarks(false, QColor());
        setInfoHideMessage(QString());
        updateMenuEnable(true);
    }
    setFocus(Qt::OtherFocusReason);
    setCompareMenuCheck(kCompareVoiceMenuPosition, false);
}

// Drops the earlier snapshot in either case, so switching off leaves an empty one.
void MainEditorIEditorExtensions_tollan::takeCompareSnapshot(bool on)
{
    m_compareSnapshot.clear();
    if (on && m_memAPI)
        m_compareSnapshot.take(*this, *m_memAPI);
}

// Switching off also empties the snapshot, and the colour is then ignored, which is why
// abortVoiceCompare can pass an invalid one. The overlay is made on first use and kept for later
// compares.
void MainEditorIEditorExtensions_tollan::showCompareMarks(bool on, const QColor& colour)
{
    if (!on) {
        m_compareSnapshot.clear();
        if (m_compareOverlay)
            m_compareOverlay->clearMarks();
        return;
    }
    if (!m_compareOverlay)
        m_compareOverlay = new NS_MainEditor_tollan::CompareOverlay(this);
    // Compares the snapshot with the core's present state, so it gives a useful list only after
    // the core has switched.
    const QList<QWidget*> marked = m_memAPI ? m_compareSnapshot.differing(*this, *m_memAPI) : QList<QWidget*>();
    m_compareOverlay->showMarks(colour, marked);
}

void MainEditorIEditorExtensions_tollan::setCompareMenuCheck(int position, bool on)
{
    QAction* action = hostMenuAction(QCoreApplication::translate("mainEditorAddOn", "&Edit"), position);
    if (!action)
        return;
    // Has to come before setChecked, since a check mark shows only on a checkable action.
    action->setCheckable(true);
    action->setChecked(on);
}

// ---- the instrument's compare and audition -------------------------------------------------

void MainEditorIEditorExtensions_tollan::selfCompare(bool on)
{
    // Compare and audition share one lock overlay, which stays up while either flag is set. With
    // both on, ending the compare calls selfLock(true), which switchOverlay drops as no change;
    // ending the audition then takes the lock down.
    if (m_instrumentCompareOn == on)
        return;
    m_instrumentCompareOn = on;
    selfLock(on || m_instrumentAuditionOn);
}

void MainEditorIEditorExtensions_tollan::selfAudition(bool on)
{
    // In voice mode an audition takes the editor offline instead of locking it;
    // the offline reaction then ends the audition.
    if (m_voiceMode && on && m_memAPI &&
        m_memAPI->MAPI_getIndParam(kCompareEditorStateBlock, kCompareOnlineParameter, 0, false, nullptr) ==
            kCompareOnline) {
        // The audition flag stays as it was and no lock goes up on this path.
        writeEditorState(kCompareOnlineParameter, kCompareTakenOffline);
        return;
    }
    if (m_instrumentAuditionOn == on)
        return;
    m_instrumentAuditionOn = on;
    selfLock(m_instrumentCompareOn || on);
}

// ---- the overlays ----------------------------------------------------------------------------

void MainEditorIEditorExtensions_tollan::selfLock(bool on)
{
    switchOverlay(OverlayKind::Lock, on);
}

void MainEditorIEditorExtensions_tollan::selfJob(bool on)
{
    switchOverlay(OverlayKind::Job, on);
}

// Besides covering the window, this overlay stops note-on reception and tries for the sync flag.
// sendBulkUnderWait leaves it up after a successful start, so the end of the transfer has to call
// it with false.
void MainEditorIEditorExtensions_tollan::waitBulk(bool on)
{
    switchOverlay(OverlayKind::Wait, on);
}

// Shared by the three overlays. Each has its own state, label, saved focus and list of disabled
// actions, while the event filter and the pages' actions are common to them, hence the handover
// between overlays at the end.
void MainEditorIEditorExtensions_tollan::switchOverlay(OverlayKind kind, bool on)
{
    // References into the members of the chosen overlay, so the code below is written once and
    // still changes the right set. "shown" is the state last asked for, "engaged" tells whether
    // the overlay really went up.
    struct Slot {
        bool& shown;
        bool& engaged;
        QPointer<QLabel>& label;
        QPointer<QWidget>& focus;
        QList<QPointer<QAction>>& actions;
        const char* image;
        QColor colour;
    };
    Slot slot = kind == OverlayKind::Lock
                    ? Slot{m_lockShown, m_lockEngaged, m_lockOverlay, m_lockFocusWidget, m_lockDisabledActions,
                           ":/img/common/nbqe_txt_paralocked.png", kColorLockOverlay}
                : kind == OverlayKind::Job
                    ? Slot{m_jobShown, m_jobEngaged, m_jobOverlay, m_jobFocusWidget, m_jobDisabledActions,
                           ":/img/common/nbqe_txt_job.png", kColorLockOverlay}
                    : Slot{m_waitShown, m_waitEngaged, m_waitOverlay, m_waitFocusWidget, m_waitDisabledActions,
                           ":/img/common/nbqe_txt_please_wait.png", kColorWaitOverlay};
    const bool wait = kind == OverlayKind::Wait;

    // A repeated call with the same state stops here, so an overlay is not engaged twice and its
    // saved focus and action list are not overwritten.
    if (!m_hostServices || slot.shown == on)
        return;
    slot.shown = on;
    QWidget* container = compareHostContainer(m_hostServices);
    // Without a container nothing goes up; the state still follows, so the
    // opposite call later goes through. What went up always comes down.
    if (on ? !container : !slot.engaged)
        return;
    // Set before the check for other overlays below, so one going down no longer counts itself.
    slot.engaged = on;

    {
        CompareRepaintHold hold(container);
        if (on) {
            // Note-on reception stops before anything else and resumes as the last step of coming
            // down.
            if (wait && m_memAPI)
                m_memAPI->MAPI_stopRecieveNoteOn(true);
            abortPendingInput(this);
            // Remembers whether this wait got the flag, so that coming down resets it only if it
            // was taken here.
            if (wait && m_memAPI)
                m_waitTookSyncFlag = m_memAPI->MAPI_trySetSyncReadyFlag();
            // Saved before the label takes the focus, to be given back when the overlay goes down.
            slot.focus = container->focusWidget();
            if (!slot.label)
                slot.label = new QLabel(container);
            slot.label->hide();
            // The label may be left from an earlier use, so its size and its place on top are set
            // anew each time.
            slot.label->setGeometry(container->rect());
            slot.label->raise();
            QPixmap cover(container->size());
            cover.fill(slot.colour);
            const QPixmap image(QString::fromLatin1(slot.image));
            if (!image.isNull()) {
                QPainter painter(&cover);
                // Centres the image: in a container of 1000 by 600 a 200 by 40 image goes to x
                // 400, y 280.
                painter.drawPixmap((cover.width() - image.width()) / 2, (cover.height() - image.height()) / 2, image);
            }
            slot.label->setPixmap(cover);
            slot.label->show();
            if (slot.focus)
                slot.label->setFocus(Qt::OtherFocusReason);
        } else {
            if (wait && m_memAPI) {
                // The received bulk data are processed while the overlay still covers the pages,
                // and before the sync flag and note-on reception are released.
                m_memAPI->MAPI_allReceivedBulkProcess();
                if (m_waitTookSyncFlag) {
                    m_waitTookSyncFlag = false;
                    m_memAPI->MAPI_resetSyncReadyFlag();
                }
            }
            if (slot.label) {
                // The focus goes back only if the label still has it; a focus that has since moved
                // elsewhere is left alone.
                if (slot.focus && slot.focus->isVisible() && slot.label->hasFocus())
                    slot.focus->setFocus(Qt::OtherFocusReason);
                slot.label->hide();
            }
            if (wait && m_memAPI)
                m_memAPI->MAPI_stopRecieveNoteOn(false);
        }
    }
    // Paints at once instead of on the return to the event loop. It must stand after the hold's
    // scope, since a widget whose updates are off ignores repaint().
    if (on && wait && slot.label)
        slot.label->repaint();

    // The three overlays share one filter registration per page and find the
    // actions already off that another disabled: keys and actions come back
    // only with the last overlay that goes down.
    const bool anotherUp = !on && (m_lockEngaged || m_jobEngaged || m_waitEngaged);
    if (container) {
        // Every page window of the host loses its keys and its actions meanwhile.
        for (QObject* child : container->children()) {
            auto* page = qobject_cast<QWidget*>(child);
            if (!page || !dynamic_cast<IEditorExtensions_tollan*>(page))
                continue;
            if (on) {
                page->installEventFilter(this);
                for (QAction* action : page->actions()) {
                    // Only actions that were enabled are recorded, so one that a page had switched
                    // off itself is not switched on at the end.
                    if (action->isEnabled()) {
                        action->setEnabled(false);
                        slot.actions.append(action);
                    }
                }
            } else if (!anotherUp) {
                page->removeEventFilter(this);
            }
        }
    }

    if (on) {
        if (m_memAPI)
            m_memAPI->MAPI_lockMenuBar(true);
        return;
    }
    // Example: the lock disables two actions, then a job overlay finds them off and records none.
    // When the lock goes down first, both move to the job's list, and the end of the job enables
    // them.
    if (anotherUp) {
        // An overlay still up takes over this one's actions and gives them back.
        QList<QPointer<QAction>>& heir = m_lockEngaged  ? m_lockDisabledActions
                                         : m_jobEngaged ? m_jobDisabledActions
                                                        : m_waitDisabledActions;
        heir.append(slot.actions);
    } else {
        // The guarded pointers skip actions that were deleted while the overlay was up.
        for (const QPointer<QAction>& action : slot.actions)
            if (action)
                action->setEnabled(true);
    }
    slot.actions.clear();
    if (m_memAPI)
        m_memAPI->MAPI_lockMenuBar(false);
}

Q_LOGGING_CATEGORY(lcBulkWait, "tollan.maineditor.bulkwait")

namespace NS_MainEditor_tollan {

// Puts the wait overlay up and starts a bulk transfer. On true the transfer runs and the overlay
// stays; on false it has been taken down again here. Either pointer may be null: without a window
// there is no overlay, without a core the result is false.
bool sendBulkUnderWait(MainEditorIEditorExtensions_tollan* window, VornIMemAPI_tollan* memory, int bulkType,
                       const char* what)
{
    if (window)
        window->waitBulk(true);
    const bool prepared = memory && memory->MAPI_prepareBulk(Bulk::BulkType(bulkType)) == S_OK;
    // A failed preparation counts as E_FAIL, so it takes the same error path as a failed send.
    const HRESULT sent = prepared ? memory->MAPI_sendNextBulk() : E_FAIL;
    if (sent == S_OK)
        return true;
    // Only a transfer under way ends with a bulk end; any other answer ends
    // the wait here.
    if (sent < 0) {
        qCWarning(lcBulkWait) << what << "could not be sent:"
                              << (prepared ? "the transfer did not start" : "nothing to prepare");
        if (memory)
            memory->MAPI_abortBulk();
    }
    if (window)
        window->waitBulk(false);
    return false;
}

} // namespace NS_MainEditor_tollan
