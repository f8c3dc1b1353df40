// The library pop-ups of the main editor window: when they may open, the target
// and opening mark each gets, and what the window keeps between openings.
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/EventFilters.h"
#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/tree/LibraryPopups.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "console/VornIMemAPI.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

// Opens, retargets and closes the five library pop-ups, of which one at a time is current. An
// opening method asks libraryRequestAllowed(), sets the open mark, makes its pop-up if there is
// none, aims it and hands it to startLibraryPopup(), which records it in m_currentPopup and starts
// the slide. closeLibraryPopup() undoes this, saving the list mode and clearing the mark while the
// pop-up is still known. The values 0 to 2 also index m_savedListMode, so those three kinds must
// stay first.
enum LibraryPopupKind {
    kLibraryKindVoice = 0,
    kLibraryKindArpeggio = 1,
    kLibraryKindWave = 2,
    kLibraryKindPhrase = 3,
    kLibraryKindMulti = 4,
};

// Only these three keep a list mode between openings.
constexpr int kLibraryListModeSlots = 3;

// The context-menu filter of a pop-up: a child of the window, serving the pop-up.
QObject* libraryMakeEventFilter(int kind, QWidget* popup, QObject* window)
{
    switch (kind) {
    case kLibraryKindVoice:
        return new CVoiceLibraryEventFilter(popup, window);
    case kLibraryKindArpeggio:
    case kLibraryKindWave:
        return new CWaveARPLibraryEventFilter(popup, window);
    default:
        return new CSimpleLibraryEventFilter(popup, window);
    }
}

} // namespace

bool MainEditorIEditorExtensions_tollan::libraryRequestAllowed(bool partLevelOnly) const
{
    // A pop-up that is still sliding out also blocks the next one, because m_currentPopup is
    // cleared only when it closes. The level test applies to the voice, arpeggio and wave
    // libraries.
    if (m_currentPopup || m_mixingCompareOn || m_voiceCompareOn)
        return false;
    return !partLevelOnly || m_editLevel == 1;
}

int MainEditorIEditorExtensions_tollan::libraryTargetPart() const
{
    // Voice mode works on part 0 and leaves m_currentPart alone, so the multi-mode selection is
    // not lost.
    return m_voiceMode ? 0 : m_currentPart;
}

int MainEditorIEditorExtensions_tollan::libraryKindOf(const QWidget* popup) const
{
    // Tested first, because a pop-up that has not been made yet is null as well: without this, no
    // pop-up at all would pass for the voice library.
    if (!popup)
        return -1;
    if (popup == m_voiceLibraryPopup)
        return kLibraryKindVoice;
    if (popup == m_arpeggioLibraryPopup)
        return kLibraryKindArpeggio;
    if (popup == m_waveLibraryPopup)
        return kLibraryKindWave;
    if (popup == m_phraseLibraryPopup)
        return kLibraryKindPhrase;
    if (popup == m_multiLibraryPopup)
        return kLibraryKindMulti;
    return -1;
}

void MainEditorIEditorExtensions_tollan::setLibraryOpenMark(int kind, bool on, int element)
{
    // The voice mark sits on m_libraryPart, so that field must be set before switching on and
    // unchanged when switching off. The element matters only when the wave mark goes on. A kind of
    // -1 falls to the default and does nothing.
    switch (kind) {
    case kLibraryKindVoice:
        if (on) {
            if (m_voiceMode) {
                m_mixerVoiceS->voiceLibraryOpen(true);
                m_mixerVoiceL->voiceLibraryOpen(true);
            } else {
                m_mixerPartS->voiceLibraryOpen(m_libraryPart, true);
                m_mixerPartL->voiceLibraryOpen(m_libraryPart, true);
            }
        } else {
            // The mode may have changed since the mark was set: clear both kinds.
            m_mixerPartS->voiceLibraryOpen(m_libraryPart, false);
            m_mixerPartL->voiceLibraryOpen(m_libraryPart, false);
            m_mixerVoiceS->voiceLibraryOpen(false);
            m_mixerVoiceL->voiceLibraryOpen(false);
        }
        break;
    case kLibraryKindArpeggio:
        m_treeAndInfo->arpeggioLibraryOpen(on);
        break;
    case kLibraryKindWave:
        m_treeAndInfo->waveLibraryOpen(on, on ? element : -1);
        break;
    case kLibraryKindPhrase:
        m_keyboardPanel->phraseLibraryOpen(on);
        break;
    case kLibraryKindMulti:
        m_mixerPartS->multiLibraryOpen(on);
        m_mixerPartL->multiLibraryOpen(on);
        break;
    default:
        break;
    }
}

void MainEditorIEditorExtensions_tollan::setUpLibraryPopup(QWidget* popup, int kind)
{
    // Waits just outside the right edge until a slide brings it in.
    popup->move(width(), 3);
    popup->hide();
    // Points at the member that holds this kind's filter, so one piece of code below can replace
    // it. On first use that member is null, and deleting null does nothing.
    QObject** filter = nullptr;
    switch (kind) {
    case kLibraryKindVoice:
        filter = &m_voiceLibraryFilter;
        break;
    case kLibraryKindArpeggio:
        filter = &m_arpeggioLibraryFilter;
        break;
    case kLibraryKindWave:
        filter = &m_waveLibraryFilter;
        break;
    case kLibraryKindPhrase:
        filter = &m_phraseLibraryFilter;
        break;
    default:
        filter = &m_multiLibraryFilter;
        break;
    }
    // A pop-up made again after its predecessor was destroyed gets a fresh filter.
    delete *filter;
    *filter = libraryMakeEventFilter(kind, popup, this);
    popup->installEventFilter(*filter);
    if (m_memAPI)
        if (auto* library = qobject_cast<LibrarySuperClass_tollan*>(popup))
            library->setMemAPI(m_memAPI);
    // The hook runs last and so receives a pop-up that already has its filter and, if there is
    // one, the memory API.
    if (m_libraryCreatedHook)
        m_libraryCreatedHook(popup);
}

void MainEditorIEditorExtensions_tollan::showLibraryFailure()
{
    QWidget* top = window();
    // On the heap: the top-level window may be closed while the box runs and
    // would then delete it as its child.
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Warning, top->windowTitle(),
                        QCoreApplication::translate("mainEditorAddOn",
                                                    "No more editor windows can be opened at this time.\n"
                                                    "Please try closing other windows, and try again."),
                        QMessageBox::Ok, top);
    box->setDefaultButton(QMessageBox::Ok);
    box->exec();
    // If the window has already deleted the box, data() is null and the delete has no effect.
    delete box.data();
}

void MainEditorIEditorExtensions_tollan::startLibraryPopup(QWidget* popup)
{
    popup->raise();
    // Must be set before the slide starts, because screenSlide() places and shows whatever
    // m_currentPopup points to.
    m_currentPopup = popup;
    screenSlide(true, LibraryArea);
}

void MainEditorIEditorExtensions_tollan::libraryOpenMarkOff()
{
    // Works out the kind from m_currentPopup, so it has to run before that pointer is cleared.
    setLibraryOpenMark(libraryKindOf(m_currentPopup), false);
}

void MainEditorIEditorExtensions_tollan::closeLibraryPopup()
{
    QWidget* popup = m_currentPopup;
    if (!popup)
        return;
    const int kind = libraryKindOf(popup);
    // Kinds 3 and 4 have no slot in m_savedListMode. The mode is read before the close, and the
    // opening methods give it to a pop-up that has to be made anew.
    if (kind >= 0 && kind < kLibraryListModeSlots)
        if (auto* program = qobject_cast<LibraryProgram*>(popup)) {
            int mode = 0;
            program->viewMode(mode);
            m_savedListMode[std::size_t(kind)] = mode;
        }
    // The mark shows for as long as its pop-up is open.
    libraryOpenMarkOff();
    // Cleared before close(), so anything that close() sets off finds no current pop-up, and a
    // nested call to this method returns at once.
    m_currentPopup = nullptr;
    popup->close();
}

void MainEditorIEditorExtensions_tollan::moveVoiceLibraryMark(int part)
{
    // Voice mode marks no single part, so there is nothing to move. Otherwise the old part is
    // cleared before m_libraryPart changes: from part 2 to 5, both mixers drop the mark on 2 and
    // then set it on 5.
    if (m_voiceMode || part == m_libraryPart)
        return;
    m_mixerPartS->voiceLibraryOpen(m_libraryPart, false);
    m_mixerPartL->voiceLibraryOpen(m_libraryPart, false);
    m_libraryPart = part;
    m_mixerPartS->voiceLibraryOpen(part, true);
    m_mixerPartL->voiceLibraryOpen(part, true);
}

void MainEditorIEditorExtensions_tollan::voiceLibrary()
{
    if (!libraryRequestAllowed(true))
        return;
    // Fixed before the mark is set, because setLibraryOpenMark() reads it to find the strip.
    m_libraryPart = libraryTargetPart();
    setLibraryOpenMark(kLibraryKindVoice, true);
    bool created = false;
    if (!m_voiceLibraryPopup) {
        m_voiceLibraryPopup = new LibraryVoice_tollan(this, this);
        setUpLibraryPopup(m_voiceLibraryPopup, kLibraryKindVoice);
        created = true;
    }
    if (!m_voiceLibraryPopup) {
        showLibraryFailure();
        return;
    }
    m_voiceLibraryPopup->setPart(m_libraryPart, false);
    // A reused pop-up is not given the saved mode; only one made in this call is.
    if (created)
        m_voiceLibraryPopup->setViewMode(m_savedListMode[kLibraryKindVoice]);
    startLibraryPopup(m_voiceLibraryPopup);
}

void MainEditorIEditorExtensions_tollan::arpeggioLibrary(int button)
{
    if (!libraryRequestAllowed(true))
        return;
    setLibraryOpenMark(kLibraryKindArpeggio, true);
    bool created = false;
    if (!m_arpeggioLibraryPopup) {
        m_arpeggioLibraryPopup = new LibraryArpeggio(this, this);
        setUpLibraryPopup(m_arpeggioLibraryPopup, kLibraryKindArpeggio);
        created = true;
    }
    if (!m_arpeggioLibraryPopup) {
        showLibraryFailure();
        return;
    }
    // m_libraryPart is left alone here, since it serves the voice mark only; the part goes
    // straight to the pop-up.
    m_arpeggioLibraryPopup->setPartSF(libraryTargetPart(), button);
    if (created)
        m_arpeggioLibraryPopup->setViewMode(m_savedListMode[kLibraryKindArpeggio]);
    startLibraryPopup(m_arpeggioLibraryPopup);
}

void MainEditorIEditorExtensions_tollan::waveLibrary(int element)
{
    if (!libraryRequestAllowed(true))
        return;
    setLibraryOpenMark(kLibraryKindWave, true, element);
    bool created = false;
    if (!m_waveLibraryPopup) {
        m_waveLibraryPopup = new LibraryWave(this, this);
        setUpLibraryPopup(m_waveLibraryPopup, kLibraryKindWave);
        created = true;
    }
    if (!m_waveLibraryPopup) {
        showLibraryFailure();
        return;
    }
    m_waveLibraryPopup->setPartElement(libraryTargetPart(), element);
    if (created)
        m_waveLibraryPopup->setViewMode(m_savedListMode[kLibraryKindWave]);
    startLibraryPopup(m_waveLibraryPopup);
}

void MainEditorIEditorExtensions_tollan::phraseLibrary()
{
    // Allowed at every edit level, unlike the three libraries above, and without a list mode to
    // restore.
    if (!libraryRequestAllowed(false))
        return;
    setLibraryOpenMark(kLibraryKindPhrase, true);
    if (!m_phraseLibraryPopup) {
        m_phraseLibraryPopup = new LibraryPhrase(this, this);
        setUpLibraryPopup(m_phraseLibraryPopup, kLibraryKindPhrase);
    }
    if (!m_phraseLibraryPopup) {
        showLibraryFailure();
        return;
    }
    m_phraseLibraryPopup->setPart(libraryTargetPart());
    startLibraryPopup(m_phraseLibraryPopup);
}

void MainEditorIEditorExtensions_tollan::multiLibrary()
{
    if (!libraryRequestAllowed(false))
        return;
    setLibraryOpenMark(kLibraryKindMulti, true);
    if (!m_multiLibraryPopup) {
        m_multiLibraryPopup = new LibraryMulti(this, this);
        setUpLibraryPopup(m_multiLibraryPopup, kLibraryKindMulti);
    }
    if (!m_multiLibraryPopup) {
        showLibraryFailure();
        return;
    }
    // No part is handed over before the slide, unlike in the other four methods.
    startLibraryPopup(m_multiLibraryPopup);
}

void MainEditorIEditorExtensions_tollan::cancelLibrary()
{
    // The flag is true from the start of an opening slide, so cancelling also stops one half-way.
    // During a closing slide it is already false, and that slide runs to its end.
    if (m_libraryShown)
        screenShift(false, LibraryArea);
}
