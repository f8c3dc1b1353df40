// The mixer and edit screens of the main editor window, the library area on
// the right and the slide between them. The slide's position depends only on
// the time since it started, so a late tick shortens it rather than slowing it.
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/shell/SharedPageConstants.h"
#include "addons/maineditor/tree/LibraryPopups.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "widgets/OnOffButton.h"

#include <QSignalBlocker>

namespace {

// Places the mixer, the edit area and the library pop-up for each combination of two flags: edit
// screen or not, library shown or not. screenSlide() flips one flag at once, notes the mixer view
// that resizes along and the x range, and starts a timer; slideStep() derives x from the elapsed
// time and at the end lets applyMixerLayout() set the resting geometry. screenShift() reaches that
// resting state without animation and stops a running slide first. A nonzero m_slideTimerId means
// a slide is running; a library close requested meanwhile waits in m_pendingPopupClose.
constexpr int kLayoutMixerY = 21;
constexpr int kLayoutMixerHeight = 522;
constexpr int kLayoutSmallWidth = 290;
constexpr int kLayoutLargeWidth = 805;
constexpr int kLayoutLargeBesidePopupWidth = 493;
constexpr int kLayoutEditX = 296;
constexpr int kLayoutEditMixerScreenX = 811;
constexpr int kLayoutPopupX = 499;
constexpr int kLayoutTopY = 3;
// The large mixer keeps its full width until the pop-up's edge passes this.
constexpr int kLayoutFullMixerEdge = 810;
// Space between the mixer's right edge and its neighbour. The fixed positions keep it too: 290 + 6
// = 296, 493 + 6 = 499 and 805 + 6 = 811, so a change to one number needs its partner changed.
constexpr int kLayoutSlideGap = 6;
constexpr int kLayoutPixelsPerMs = 2;
constexpr int kLayoutSlideTickMs = 10;

// screenSlide() asks for this text after flipping m_editScreen, so it describes the screen being
// entered.
QString layoutEditModeInfoText(bool editScreen) {
    return QStringLiteral("Edit Mode Switch\n  ") +
           (editScreen ? QStringLiteral("Part Edit Mode\n  ") : QStringLiteral("Mix Edit Mode\n  ")) +
           kCommandKeyName + (editScreen ? QStringLiteral("+Right") : QStringLiteral("+Left"));
}

void layoutSetButtonChecked(COnOffButton_tollan* button, bool checked) {
    if (!button || button->isChecked() == checked) return;
    // The button's toggled() starts slides; setting it from here must not.
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

} // namespace

void MainEditorIEditorExtensions_tollan::currentMixerPair(MixerViewBase_tollan*& small,
                                                          MixerViewBase_tollan*& large) const {
    // The audio-input tab is tested first, so it gets the same pair in both modes. Callers use the
    // returned views without a null check.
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
}

void MainEditorIEditorExtensions_tollan::applyMixerLayout() {
    MixerViewBase_tollan* small = nullptr;
    MixerViewBase_tollan* large = nullptr;
    currentMixerPair(small, large);
    // Hides the views of the other pairs, so a change of tab or mode leaves none of them visible
    // beside the chosen pair.
    for (MixerViewBase_tollan* view : {static_cast<MixerViewBase_tollan*>(m_mixerPartS.data()),
                                       static_cast<MixerViewBase_tollan*>(m_mixerPartL.data()),
                                       static_cast<MixerViewBase_tollan*>(m_mixerVoiceS.data()),
                                       static_cast<MixerViewBase_tollan*>(m_mixerVoiceL.data()),
                                       static_cast<MixerViewBase_tollan*>(m_mixerAudioInS.data()),
                                       static_cast<MixerViewBase_tollan*>(m_mixerAudioInL.data())})
        if (view && view != small && view != large) view->hide();
    if (m_editScreen) {
        small->stretch(false);
        small->setGeometry(0, kLayoutMixerY, kLayoutSmallWidth, kLayoutMixerHeight);
        small->show();
        large->hide();
    } else {
        large->stretch(!m_libraryShown);
        large->setGeometry(0, kLayoutMixerY,
                           m_libraryShown ? kLayoutLargeBesidePopupWidth : kLayoutLargeWidth,
                           kLayoutMixerHeight);
        large->show();
        small->hide();
        if (m_currentPage) m_currentPage->hide();
    }
    // The edit area is hidden in one of the four combinations, the mixer screen with the library
    // open. The page inside it is stricter: it shows only on the edit screen with the library
    // closed.
    m_editArea->setVisible(m_editScreen || !m_libraryShown);
    if (m_currentPage) m_currentPage->setVisible(m_editScreen && !m_libraryShown);
}

void MainEditorIEditorExtensions_tollan::startSlideClock() {
    // m_slideNow, when set, replaces the built-in clock and counts milliseconds. slideElapsed()
    // tests it again, so it must not be set or removed during a slide.
    if (m_slideNow)
        m_slideStartedAt = m_slideNow();
    else
        m_slideClock.start();
}

qint64 MainEditorIEditorExtensions_tollan::slideElapsed() const {
    return m_slideNow ? m_slideNow() - m_slideStartedAt : m_slideClock.elapsed();
}

// A slide stopped half-way would leave the edit-mode button disabled and a
// pop-up of another area stranded mid-screen: finish what the slide's end does.
void MainEditorIEditorExtensions_tollan::finishStoppedSlide(Area target) {
    if (COnOffButton_tollan* button = m_treeAndInfo->slideScreenButton()) {
        button->setCurrentImage(0);
        button->setEnabled(true);
    }
    // The pop-up needs care here only if the stopped slide was its own and the coming shift is for
    // the edit area; a library shift places or closes it itself. m_libraryShown already holds the
    // stopped slide's goal, which decides between the open position and closing.
    if (m_slideArea != LibraryArea || target == LibraryArea || !m_currentPopup) return;
    if (m_libraryShown) {
        m_currentPopup->move(kLayoutPopupX, m_currentPopup->y());
    } else {
        closeLibraryPopup();
    }
}

void MainEditorIEditorExtensions_tollan::screenShift(bool open,
                                                     MainEditorIEditorExtensions_tollan::Area target) {
    const bool sliding = m_slideTimerId != 0;
    bool closeAfter = false;
    if (sliding) {
        killTimer(m_slideTimerId);
        finishStoppedSlide(target);
        // The queued close is taken over here, because the slideStep() that would have served it
        // no longer comes.
        closeAfter = m_pendingPopupClose;
        m_pendingPopupClose = false;
    }
    if (target == LibraryArea) {
        // The flag flips when a slide starts, so a match does not prove that the widgets have
        // arrived. After a stopped slide the layout is therefore redone even when nothing else
        // changes.
        if (open == m_libraryShown && !sliding) {
            m_slideTimerId = 0;
            return;
        }
        m_libraryShown = open;
        m_slideOpening = open;
        setUpdatesEnabled(false);
        if (open) {
            if (m_currentPage) m_currentPage->hide();
            if (m_currentPopup) {
                m_currentPopup->move(kLayoutPopupX, m_currentPopup->y());
                m_currentPopup->show();
            }
        } else {
            closeLibraryPopup();
            if (m_currentPage) m_currentPage->show();
        }
        m_editArea->move(m_editScreen ? kLayoutEditX : kLayoutEditMixerScreenX, kLayoutTopY);
    } else if (target == EditArea) {
        if ((open == m_editScreen || m_screenChangeBlocked) && !sliding) {
            m_slideTimerId = 0;
            return;
        }
        m_editScreen = open;
        m_slideOpening = open;
        setUpdatesEnabled(false);
        COnOffButton_tollan* button = m_treeAndInfo->slideScreenButton();
        layoutSetButtonChecked(button, m_editScreen);
        if (button) button->setCurrentImage(0);
        m_editArea->move(open ? kLayoutEditX : (m_libraryShown ? kLayoutPopupX : kLayoutEditMixerScreenX),
                         m_editArea->y());
        if (open && m_currentPage) m_currentPage->show();
    } else {
        m_slideTimerId = 0;
        return;
    }
    applyMixerLayout();
    setUpdatesEnabled(true);
    setFocus(Qt::OtherFocusReason);
    // Cleared before the queued close below, since screenSlide() would merely queue that request
    // again while the id is nonzero.
    m_slideTimerId = 0;
    // A library close queued behind the stopped slide still happens.
    if (closeAfter && m_currentPopup && m_libraryShown) screenSlide(false, LibraryArea);
}

void MainEditorIEditorExtensions_tollan::screenSlide(bool open,
                                                     MainEditorIEditorExtensions_tollan::Area target) {
    // One slide runs at a time. A library close is remembered for the end of the slide; other
    // requests are dropped.
    if (m_slideTimerId != 0) {
        if (!open && target == LibraryArea) m_pendingPopupClose = true;
        return;
    }
    MixerViewBase_tollan* small = nullptr;
    MixerViewBase_tollan* large = nullptr;
    currentMixerPair(small, large);
    COnOffButton_tollan* button = m_treeAndInfo->slideScreenButton();

    if (target == LibraryArea) {
        if (open == m_libraryShown) return;
        m_slideArea = target;
        m_libraryShown = open;
        m_slideOpening = open;
        updateMenuEnable(false);
        setUpdatesEnabled(false);
        if (!open && m_currentPage) m_currentPage->show();
        MixerViewBase_tollan* partner = nullptr;
        if (m_editScreen) {
            partner = small;
            partner->stretch(false);
            partner->setGeometry(0, kLayoutMixerY, kLayoutSmallWidth, kLayoutMixerHeight);
        } else {
            partner = large;
            partner->stretch(true);
            // m_libraryShown already holds the goal, so the widths are the reverse of those in
            // applyMixerLayout(): opening starts from 805, closing from 493.
            partner->setGeometry(0, kLayoutMixerY,
                                 m_libraryShown ? kLayoutLargeWidth : kLayoutLargeBesidePopupWidth,
                                 kLayoutMixerHeight);
        }
        m_slidePartner = partner;
        m_editArea->move(m_editScreen ? kLayoutEditX : kLayoutEditMixerScreenX, kLayoutTopY);
        m_slideMinX = kLayoutPopupX;
        m_slideMaxX = width();
        if (m_currentPopup) {
            m_currentPopup->move(m_libraryShown ? width() : kLayoutPopupX, kLayoutTopY);
            m_currentPopup->show();
        }
        setUpdatesEnabled(true);
    } else if (target == EditArea) {
        // The wave and arpeggio pop-ups belong to the edit screen.
        if (m_currentPopup &&
            (m_currentPopup == m_waveLibraryPopup || m_currentPopup == m_arpeggioLibraryPopup)) {
            // The request is refused while such a pop-up is open, so the button is put back to its
            // edit-screen state.
            layoutSetButtonChecked(button, true);
            return;
        }
        if (open == m_editScreen || m_screenChangeBlocked) return;
        m_slideArea = target;
        m_editScreen = open;
        m_slideOpening = open;
        if (button) {
            layoutSetButtonChecked(button, m_editScreen);
            button->setCurrentImage(1);
            // Painted at once, because updates are switched off a few lines further on.
            button->repaint();
            setParamInfoText(button, layoutEditModeInfoText(m_editScreen));
        }
        setUpdatesEnabled(false);
        // Stays disabled until the slide ends or is stopped, since a click in between would toggle
        // the button while its request is dropped.
        if (button) button->setEnabled(false);
        MixerViewBase_tollan* partner = nullptr;
        // The starting width is the edit area's starting x less the gap. With the library open the
        // large mixer serves both ways, from 493 (499 - 6) or from 290 (296 - 6). Otherwise the
        // view of the screen being left is resized, and applyMixerLayout() swaps it at the end.
        if (m_libraryShown) {
            partner = large;
            partner->stretch(false);
            partner->setGeometry(0, kLayoutMixerY,
                                 m_editScreen ? kLayoutLargeBesidePopupWidth : kLayoutSmallWidth,
                                 kLayoutMixerHeight);
            partner->show();
            small->hide();
        } else if (m_editScreen) {
            partner = large;
            partner->stretch(true);
            partner->setGeometry(0, kLayoutMixerY, kLayoutLargeWidth, kLayoutMixerHeight);
        } else {
            partner = small;
            partner->stretch(true);
            partner->setGeometry(0, kLayoutMixerY, kLayoutSmallWidth, kLayoutMixerHeight);
            partner->show();
            large->hide();
        }
        m_slidePartner = partner;
        m_slideMinX = kLayoutEditX;
        m_slideMaxX = m_libraryShown ? kLayoutPopupX : kLayoutEditMixerScreenX;
        setUpdatesEnabled(true);
        if (open && m_currentPage) m_currentPage->show();
    } else {
        return;
    }

    if (target == LibraryArea && !open) setFocus(Qt::OtherFocusReason);
    startSlideClock();
    m_slideTimerId = startTimer(kLayoutSlideTickMs);
}

void MainEditorIEditorExtensions_tollan::slideStep() {
    if (m_slideTimerId == 0) return;
    const qint64 elapsed = slideElapsed();
    // A negative time counts as zero. Opening the edit screen from 811, 100 ms gives 811 - 200 =
    // 611, while 258 ms gives 295, which is held at 296 and ends the slide. The sum stays in 64
    // bits and is narrowed to int only inside the range, so a very late tick cannot overflow.
    const qint64 travelled = qMax<qint64>(0, elapsed) * kLayoutPixelsPerMs;
    int x = 0;
    bool done = false;
    if (m_slideOpening) {
        const qint64 position = qint64(m_slideMaxX) - travelled;
        done = position <= m_slideMinX;
        x = done ? m_slideMinX : int(position);
    } else {
        const qint64 position = qint64(m_slideMinX) + travelled;
        done = position >= m_slideMaxX;
        x = done ? m_slideMaxX : int(position);
    }

    QWidget* moving = nullptr;
    if (m_slideArea == LibraryArea) {
        moving = m_currentPopup;
        // On the mixer screen the large mixer follows the pop-up's edge: x = 700 makes it 694
        // wide. On the edit screen the small mixer keeps its width.
        if (!m_editScreen && m_slidePartner)
            m_slidePartner->setGeometry(0, kLayoutMixerY,
                                        x > kLayoutFullMixerEdge ? kLayoutLargeWidth : x - kLayoutSlideGap,
                                        kLayoutMixerHeight);
    } else {
        moving = m_editArea;
        if (m_slidePartner)
            m_slidePartner->setGeometry(0, kLayoutMixerY, x - kLayoutSlideGap, kLayoutMixerHeight);
    }
    if (moving) moving->move(x, moving->y());
    if (!done) return;

    repaint();
    setUpdatesEnabled(false);
    applyMixerLayout();
    COnOffButton_tollan* button = m_treeAndInfo->slideScreenButton();
    if (m_slideArea == LibraryArea) {
        // A closing pop-up stays current until it has slid out, so libraryRequestAllowed() refuses
        // a new one up to this point.
        if (m_currentPopup && !m_libraryShown) closeLibraryPopup();
    } else if (button) {
        button->setCurrentImage(0);
    }
    if (button) button->setEnabled(true);
    m_editArea->setVisible(m_editScreen || !m_libraryShown);
    if (m_currentPage) m_currentPage->setVisible(m_editScreen && !m_libraryShown);
    setUpdatesEnabled(true);
    if (!(m_slideArea == LibraryArea && m_slideOpening)) setFocus(Qt::OtherFocusReason);
    killTimer(m_slideTimerId);
    // The id must be zero before the queued close starts, or screenSlide() would only queue it
    // once more.
    m_slideTimerId = 0;
    if (m_pendingPopupClose) {
        m_pendingPopupClose = false;
        if (m_currentPopup) screenSlide(false, LibraryArea);
    }
}

void MainEditorIEditorExtensions_tollan::editMode() {
    // An explicit command lifts the block that screenSlide() would otherwise obey. If the edit
    // screen is already shown, the block stays as it is.
    if (m_editScreen) return;
    m_screenChangeBlocked = false;
    screenSlide(true, EditArea);
}

void MainEditorIEditorExtensions_tollan::mixerMode() {
    if (!m_editScreen) return;
    m_screenChangeBlocked = false;
    screenSlide(false, EditArea);
}
