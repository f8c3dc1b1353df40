/*
 * Supplies the context menus of the editor window, the library pop-ups and the drum keys. Each
 * filter hands one of three row tables to CEventFilter, and a row is recognised by its position in
 * that table. Some filters first select the clicked item in eventFilter and then pass the event
 * on, so that the menu works on the new selection. The isEntryVisible and isEntryDisabled
 * overrides then decide row by row from the state of the window or pop-up. The popupMenu overrides
 * run the menu and delete it afterwards.
 */
#include "addons/maineditor/shell/EventFilters.h"

#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "addons/maineditor/shell/SharedPageConstants.h"
#include "addons/maineditor/tree/LibraryPopups.h"
#include "framework/utilities/MenuStyle.h"
#include "widgets/RadioButton.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QMenu>
#include <QMetaObject>

namespace {

// Carries the warnings about strips whose number is out of range.
Q_LOGGING_CATEGORY(lcEventFilters, "tollan.maineditor.contextmenu")

} // namespace

namespace NS_ContextMenu_tollan {

// The order must match the kEditor row constants, because rows are compared by index; the empty
// rows count too. The leading 1 in each slot string is the code Qt's SLOT() macro adds.
// QT_TRANSLATE_NOOP only marks the text, so it still has to be translated in the CEventFilter
// context when used. The two voice initialize rows share a slot and a shortcut, and the filters
// that show them leave out the one that does not fit the mode.
const MenuActionEntry kEditorMenuTable[kEditorRowCount] = {
    {QT_TRANSLATE_NOOP("CEventFilter", "&Undo"), "1doUndo()", "Ctrl+Z"},
    {QT_TRANSLATE_NOOP("CEventFilter", "&Redo"), "1doRedo()", "Ctrl+Y"},
    {QT_TRANSLATE_NOOP("CEventFilter", "&Copy"), "1doCopy()", "Ctrl+C"},
    {QT_TRANSLATE_NOOP("CEventFilter", "&Paste"), "1doPaste()", "Ctrl+V"},
    {"", "", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "&Initialize Current Mixing..."), "1doMultiInitialize()",
     "Ctrl+Delete"},
    {QT_TRANSLATE_NOOP("CEventFilter", "I&nitialize Current Part Voice..."), "1doVoiceInitialize()",
     "Delete"},
    {QT_TRANSLATE_NOOP("CEventFilter", "I&nitialize Current Voice..."), "1doVoiceInitialize()", "Delete"},
    {"", "", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "Store Global"), "1doGlobalStore()", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "Store Mixing"), "1doMultiStore()", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "&Store Voice..."), "1doVoiceStore()", ""},
    {"", "", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "&Mixer"), "1mixerMode()", "Ctrl+Right"},
    {QT_TRANSLATE_NOOP("CEventFilter", "&Edit"), "1editMode()", "Ctrl+Left"},
};

// Shared by all library pop-ups, whose filters narrow it down. As in the editor table, a row moved
// here must move in the kLibrary constants too.
const MenuActionEntry kLibraryMenuTable[kLibraryRowCount] = {
    {QT_TRANSLATE_NOOP("CEventFilter", "All &Open"), "1allOpen()", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "All C&lose"), "1allClose()", ""},
    {"", "", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "C&ategory"), "1doCategory()", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "&Bank"), "1doBank()", ""},
    {"", "", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "&Copy"), "1doCopy()", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "&Paste"), "1doPaste()", ""},
    {"", "", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "&Rename"), "1doRename()", ""},
    {"", "", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "Clear All &Favorites"), "1doClearAllFavorites()", ""},
};

const MenuActionEntry kDrumKeyMenuTable[kDrumKeyRowCount] = {
    {QT_TRANSLATE_NOOP("CEventFilter", "Initialize key"), "1doDrumInitializekey()", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "Initialize key(with Wave)"), "1doDrumInitializeKeyWithWav()", ""},
};

// Null is read as an empty string, and text without a match comes back unchanged. The replacement
// name is appended at the end, not put where the match was, so the matched key has to be the last
// part of the shortcut, after the modifiers.
QString shortcutText(const char* shortcut) {
    QString text = QString::fromLatin1(shortcut ? shortcut : "");
    if (text.contains(kDeleteKeyPattern())) {
        text.remove(kDeleteKeyPattern());
        text += kBackspaceKeyName;
    }
    return text;
}

} // namespace NS_ContextMenu_tollan

namespace {

namespace eventFilterTables = NS_ContextMenu_tollan;

bool eventFilterIsInitializeVoiceRow(int row) {
    return row == eventFilterTables::kEditorInitializePartVoice ||
           row == eventFilterTables::kEditorInitializeVoice;
}

} // namespace

// ---- Editor table -----------------------------------------------------------------------

CMainEditorEventFilter::CMainEditorEventFilter(QWidget* owner, QObject* parent)
    : CEventFilter(owner, parent, eventFilterTables::kEditorMenuTable, eventFilterTables::kEditorRowCount) {}

// Null for a null receiver and for a widget of any other class, which the callers treat alike.
MainEditorIEditorExtensions_tollan* CMainEditorEventFilter::asWindow(QWidget* receiver) {
    return qobject_cast<MainEditorIEditorExtensions_tollan*>(receiver);
}

MainEditorIEditorExtensions_tollan* CMainEditorEventFilter::window() const {
    return asWindow(owner());
}

int CMainEditorEventFilter::editorRow(const MenuActionEntry* row) {
    return rowIndex(row, eventFilterTables::kEditorMenuTable, eventFilterTables::kEditorRowCount);
}

// Level 1 is the one at which the filters offer the voice rows. Without a window the answer is 3,
// which keeps them hidden.
int CMainEditorEventFilter::editLevel(const MainEditorIEditorExtensions_tollan* window) {
    return window ? window->m_editLevel : 3;
}

bool CMainEditorEventFilter::voiceMode(const MainEditorIEditorExtensions_tollan* window) {
    return window && window->m_voiceMode;
}

// The fallback 0 matches neither tab 1 nor tab 2, the two that the strip filters act on.
int CMainEditorEventFilter::selectedTab(const MainEditorIEditorExtensions_tollan* window) {
    return window ? window->m_selectedTab : 0;
}

void CMainEditorEventFilter::setScreenChangeBlocked(MainEditorIEditorExtensions_tollan* window,
                                                    bool blocked) {
    if (window) window->m_screenChangeBlocked = blocked;
}

// Names the voice initialize row to hide. In voice mode that is the part voice row, leaving
// "Initialize Current Voice..."; otherwise it is the other way round.
int CMainEditorEventFilter::misfitVoiceRow(const MainEditorIEditorExtensions_tollan* window) {
    return voiceMode(window) ? eventFilterTables::kEditorInitializePartVoice
                             : eventFilterTables::kEditorInitializeVoice;
}

void CMainEditorEventFilter::clickRadioButton(QObject* watched) {
    if (auto* button = qobject_cast<CRadioButton_tollan*>(watched)) button->click();
}

// Most rows ask the window about its overall state, but copy and paste depend on what lies under
// the menu position. The two voice initialize rows share one answer. Rows without a case, such as
// the empty ones, count as enabled, and so does every row when the receiver is not an editor
// window.
bool CMainEditorEventFilter::isEntryDisabled(QWidget* receiver, const MenuActionEntry* row) {
    MainEditorIEditorExtensions_tollan* w = asWindow(receiver);
    if (!w) return false;
    switch (editorRow(row)) {
    case eventFilterTables::kEditorMixer:
        return !w->canMixerMode();
    case eventFilterTables::kEditorEdit:
        return !w->canEditMode();
    case eventFilterTables::kEditorUndo:
        return !w->canUndo();
    case eventFilterTables::kEditorRedo:
        return !w->canRedo();
    case eventFilterTables::kEditorCopy:
        return !w->canCopyAt(popupPos());
    case eventFilterTables::kEditorPaste:
        return !w->canPasteAt(popupPos());
    case eventFilterTables::kEditorInitializeMixing:
        return !w->canMultiInitialize();
    case eventFilterTables::kEditorInitializePartVoice:
    case eventFilterTables::kEditorInitializeVoice:
        return !w->canVoiceInitialize();
    case eventFilterTables::kEditorStoreGlobal:
        return !w->canGlobalStore();
    case eventFilterTables::kEditorStoreMixing:
        return !w->canMultiStore();
    case eventFilterTables::kEditorStoreVoice:
        return !w->canVoiceStore();
    default:
        return false;
    }
}

bool CMainEditorEventFilter::isEntryVisible(QWidget*, const MenuActionEntry*) {
    return true;
}

void CMainEditorEventFilter::popupMenu(const QPoint& globalPosition) {
    // The window could be destroyed while the menu runs; the QPointer then turns null and the
    // release below does nothing.
    QPointer<MainEditorIEditorExtensions_tollan> w = window();
    QMenu* menu = runPopup(globalPosition, w, {});
    // A select button held the screen change off for its menu; when no menu
    // could open the hold must end all the same.
    setScreenChangeBlocked(w, false);
    delete menu;
}

namespace {

// Rows hidden on pages and tree widgets; copyable widgets keep copy and paste.
bool eventFilterPageRowVisible(int row, int level, int misfit, bool copyPasteVisible) {
    // Decided before the level is looked at, so copy and paste follow the caller's choice at every
    // level.
    if (row == eventFilterTables::kEditorCopy || row == eventFilterTables::kEditorPaste)
        return copyPasteVisible;
    if (row == eventFilterTables::kEditorInitializeMixing) return false;
    // At level 1 in voice mode, misfit is the part voice row: that one is hidden, while the voice
    // initialize and store rows stay. At any other level all three voice rows go.
    if (level == 1) return row != misfit;
    return row != eventFilterTables::kEditorStoreVoice && !eventFilterIsInitializeVoiceRow(row);
}

} // namespace

CEditEventFilter::CEditEventFilter(QWidget* owner, QObject* parent) : CMainEditorEventFilter(owner, parent) {}

bool CEditEventFilter::isEntryVisible(QWidget* receiver, const MenuActionEntry* row) {
    MainEditorIEditorExtensions_tollan* w = asWindow(receiver);
    return w && eventFilterPageRowVisible(editorRow(row), editLevel(w), misfitVoiceRow(w), false);
}

CEditCopyableEventFilter::CEditCopyableEventFilter(QWidget* owner, QObject* parent)
    : CMainEditorEventFilter(owner, parent) {}

bool CEditCopyableEventFilter::eventFilter(QObject* watched, QEvent* event) {
    // The button under the cursor is clicked before the base sees the event, so copy and paste
    // apply to the item the user pointed at. While a menu is busy, the selection is left alone.
    if (isContextMenuEvent(event) && !isBusy() && window()) clickRadioButton(watched);
    return CMainEditorEventFilter::eventFilter(watched, event);
}

bool CEditCopyableEventFilter::isEntryVisible(QWidget* receiver, const MenuActionEntry* row) {
    MainEditorIEditorExtensions_tollan* w = asWindow(receiver);
    return w && eventFilterPageRowVisible(editorRow(row), editLevel(w), misfitVoiceRow(w), true);
}

CMixerOtherEventFilter::CMixerOtherEventFilter(QWidget* owner, QObject* parent)
    : CMainEditorEventFilter(owner, parent) {}

// The edit level plays no part here: copy, paste and the voice rows are hidden at every level, and
// initializing the mixing is hidden in voice mode only.
bool CMixerOtherEventFilter::isEntryVisible(QWidget* receiver, const MenuActionEntry* row) {
    MainEditorIEditorExtensions_tollan* w = asWindow(receiver);
    if (!w) return false;
    const int index = editorRow(row);
    if (index == eventFilterTables::kEditorCopy || index == eventFilterTables::kEditorPaste ||
        index == eventFilterTables::kEditorStoreVoice || eventFilterIsInitializeVoiceRow(index))
        return false;
    return !(index == eventFilterTables::kEditorInitializeMixing && voiceMode(w));
}

CTreeOtherEventFilter::CTreeOtherEventFilter(QWidget* owner, QObject* parent)
    : CMainEditorEventFilter(owner, parent) {}

bool CTreeOtherEventFilter::isEntryVisible(QWidget* receiver, const MenuActionEntry* row) {
    MainEditorIEditorExtensions_tollan* w = asWindow(receiver);
    return w && eventFilterPageRowVisible(editorRow(row), editLevel(w), misfitVoiceRow(w), false);
}

CTreeRadioEventFilter::CTreeRadioEventFilter(QWidget* owner, QObject* parent)
    : CMainEditorEventFilter(owner, parent) {}

bool CTreeRadioEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (isContextMenuEvent(event) && !isBusy()) {
        if (MainEditorIEditorExtensions_tollan* w = window()) {
            // Selecting the entry must not slide the screen while the menu is open.
            setScreenChangeBlocked(w, true);
            // Comes after the hold, so that a screen change started by this click already finds it
            // in place. The hold ends in popupMenu.
            clickRadioButton(watched);
        }
    }
    return CMainEditorEventFilter::eventFilter(watched, event);
}

// Copy and paste depend on the level: they are visible at 1 and 3 and hidden at any other, such as
// 2. The voice rows appear at level 1 only, less the misfit one.
bool CTreeRadioEventFilter::isEntryVisible(QWidget* receiver, const MenuActionEntry* row) {
    MainEditorIEditorExtensions_tollan* w = asWindow(receiver);
    if (!w) return false;
    const int index = editorRow(row);
    if (index == eventFilterTables::kEditorInitializeMixing) return false;
    const int level = editLevel(w);
    if (level == 1) return index != misfitVoiceRow(w);
    if (index == eventFilterTables::kEditorStoreVoice || eventFilterIsInitializeVoiceRow(index)) return false;
    if (level == 3) return true;
    return index != eventFilterTables::kEditorCopy && index != eventFilterTables::kEditorPaste;
}

CBarEventFilter::CBarEventFilter(QWidget* owner, QObject* parent) : CMainEditorEventFilter(owner, parent) {}

bool CBarEventFilter::isEntryVisible(QWidget* receiver, const MenuActionEntry* row) {
    MainEditorIEditorExtensions_tollan* w = asWindow(receiver);
    if (!w) return false;
    const int index = editorRow(row);
    // Tested before the level, because the level 1 branch below would otherwise let this row
    // through in voice mode.
    if (index == eventFilterTables::kEditorInitializeMixing && voiceMode(w)) return false;
    if (editLevel(w) == 1) return index != misfitVoiceRow(w);
    return index != eventFilterTables::kEditorCopy && index != eventFilterTables::kEditorPaste &&
           index != eventFilterTables::kEditorStoreVoice && !eventFilterIsInitializeVoiceRow(index);
}

// Climbs from the clicked object through its parents, so a click on a knob or label inside the
// strip counts as a click on the strip, and so does one on the strip itself. With no strip set
// nothing matches and no selection is made.
bool CBarEventFilter::stripHolds(QObject* watched) const {
    if (!m_strip) return false;
    for (QObject* object = watched; object; object = object->parent())
        if (object == m_strip) return true;
    return false;
}

// CMainEditorEventFilter is a virtual base, so the most derived class has to construct it; the
// arguments CBarEventFilter would pass on to it are ignored here.
CPartBarEventFilter::CPartBarEventFilter(QWidget* owner, QObject* parent)
    : CMainEditorEventFilter(owner, parent), CBarEventFilter(owner, parent) {}

bool CPartBarEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (isContextMenuEvent(event) && !isBusy()) {
        // The click may land on a child of the strip, so the search goes up to the nearest small
        // or large part bar and stops there.
        for (QObject* object = watched; object; object = object->parent()) {
            if (!qobject_cast<MixerPartSBar*>(object) && !qobject_cast<MixerPartLBar*>(object)) continue;
            MainEditorIEditorExtensions_tollan* w = window();
            // The cast is sound because the test above let only the two bar classes through, and
            // both share this base.
            const int part = static_cast<MixerPartBarBase_tollan*>(object)->part();
            if (w && selectedTab(w) == 1) {
                // Parts run from 0 to 15. A strip with part 16 or -1 is logged and not selected,
                // yet the event still goes on to the base below.
                if (part >= 0 && part < 16)
                    w->selectMultiPart(part, false, false);
                else
                    qCWarning(lcEventFilters) << "context menu: part strip with part" << part << "ignored";
            }
            break;
        }
    }
    return CBarEventFilter::eventFilter(watched, event);
}

CADvNetBarEventFilter::CADvNetBarEventFilter(QWidget* owner, QObject* parent)
    : CMainEditorEventFilter(owner, parent), CBarEventFilter(owner, parent) {}

bool CADvNetBarEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (isContextMenuEvent(event) && !isBusy()) {
        for (QObject* object = watched; object; object = object->parent()) {
            if (!qobject_cast<MixerADvNETSBar*>(object) && !qobject_cast<MixerADvNETLBar*>(object)) continue;
            MainEditorIEditorExtensions_tollan* w = window();
            // Strips count from 1 and the window from 0: input 1 gives index 0 and is selected,
            // while input 2 gives index 1 and is only logged, again as 2.
            const int index = static_cast<MixerADvNETBarBase_tollan*>(object)->audioInputNumber() - 1;
            if (w && selectedTab(w) == 2) {
                // There is one audio-input part.
                if (index == 0)
                    w->selectADvNET(index, false);
                else
                    qCWarning(lcEventFilters) << "context menu: audio-input strip" << index + 1 << "ignored";
            }
            break;
        }
    }
    return CBarEventFilter::eventFilter(watched, event);
}

CMultiBarEventFilter::CMultiBarEventFilter(QWidget* owner, QObject* parent)
    : CMainEditorEventFilter(owner, parent), CBarEventFilter(owner, parent) {}

// The strip is known from m_strip here, so there is neither a class test nor a tab test; a click
// outside it changes no selection.
bool CMultiBarEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (isContextMenuEvent(event) && !isBusy() && stripHolds(watched))
        if (MainEditorIEditorExtensions_tollan* w = window()) w->selectMultiCommon(false);
    return CBarEventFilter::eventFilter(watched, event);
}

CVoiceBarEventFilter::CVoiceBarEventFilter(QWidget* owner, QObject* parent)
    : CMainEditorEventFilter(owner, parent), CBarEventFilter(owner, parent) {}

// Works as the multi bar does, but selects the voice part.
bool CVoiceBarEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (isContextMenuEvent(event) && !isBusy() && stripHolds(watched))
        if (MainEditorIEditorExtensions_tollan* w = window()) w->selectVoicePart(false);
    return CBarEventFilter::eventFilter(watched, event);
}

CMixerRadioEventFilter::CMixerRadioEventFilter(QWidget* owner, QObject* parent)
    : CMainEditorEventFilter(owner, parent), CTreeRadioEventFilter(owner, parent),
      CBarEventFilter(owner, parent) {}

// Both parent filters override this, so one has to be chosen. The bar rules apply: the mixing
// initialize row stays visible outside voice mode, where the tree rules would hide it.
bool CMixerRadioEventFilter::isEntryVisible(QWidget* receiver, const MenuActionEntry* row) {
    return CBarEventFilter::isEntryVisible(receiver, row);
}

// ---- Library table ----------------------------------------------------------------------

CLibraryEventFilter::CLibraryEventFilter(QWidget* owner, QObject* parent)
    : CEventFilter(owner, parent, eventFilterTables::kLibraryMenuTable, eventFilterTables::kLibraryRowCount) {
}

int CLibraryEventFilter::libraryRow(const MenuActionEntry* row) {
    return rowIndex(row, eventFilterTables::kLibraryMenuTable, eventFilterTables::kLibraryRowCount);
}

// By default every library row is enabled and visible; the filters below restrict this for their
// own pop-ups.
bool CLibraryEventFilter::isEntryDisabled(QWidget*, const MenuActionEntry*) {
    return false;
}

bool CLibraryEventFilter::isEntryVisible(QWidget*, const MenuActionEntry*) {
    return true;
}

void CLibraryEventFilter::popupMenu(const QPoint& globalPosition) {
    auto* popup = qobject_cast<LibrarySuperClass_tollan*>(owner());
    // The callback holds a QPointer instead of the raw pointer, so it does nothing if the pop-up
    // has gone by the time it is called, or if the owner was of another class.
    QPointer<LibrarySuperClass_tollan> guard(popup);
    QMenu* menu = runPopup(globalPosition, popup, [guard, globalPosition] {
        if (guard) guard->aboutToShowMenu(globalPosition);
    });
    delete menu;
}

namespace {

// The list view of a wave or arpeggio pop-up: 1 category, 2 bank, 0 neither.
int eventFilterWaveArpeggioView(QWidget* receiver) {
    LibraryProgram* program = qobject_cast<LibraryWave*>(receiver);
    if (!program) program = qobject_cast<LibraryArpeggio*>(receiver);
    // Stays 0 when the receiver is neither kind of pop-up, so no view row is greyed out.
    int mode = 0;
    if (program) program->viewMode(mode);
    return mode;
}

} // namespace

CWaveARPLibraryEventFilter::CWaveARPLibraryEventFilter(QWidget* owner, QObject* parent)
    : CLibraryEventFilter(owner, parent) {}

// Greys out the view that is already showing: in view 1 Category is disabled and Bank can be
// chosen, in view 2 the reverse.
bool CWaveARPLibraryEventFilter::isEntryDisabled(QWidget* receiver, const MenuActionEntry* row) {
    const int index = libraryRow(row);
    const int view = eventFilterWaveArpeggioView(receiver);
    return (index == eventFilterTables::kLibraryCategory && view == 1) ||
           (index == eventFilterTables::kLibraryBank && view == 2);
}

// Copy, paste, rename and favorites are hidden, as are the empty rows.
bool CWaveARPLibraryEventFilter::isEntryVisible(QWidget*, const MenuActionEntry* row) {
    const int index = libraryRow(row);
    return index == eventFilterTables::kLibraryAllOpen || index == eventFilterTables::kLibraryAllClose ||
           index == eventFilterTables::kLibraryCategory || index == eventFilterTables::kLibraryBank;
}

CVoiceLibraryEventFilter::CVoiceLibraryEventFilter(QWidget* owner, QObject* parent)
    : CLibraryEventFilter(owner, parent) {}

bool CVoiceLibraryEventFilter::isEntryDisabled(QWidget* receiver, const MenuActionEntry* row) {
    auto* voice = qobject_cast<LibraryVoice_tollan*>(receiver);
    if (!voice) return false;
    // viewMode writes its answer into this variable. A value other than 1 or 2 leaves Category,
    // Bank and Clear All Favorites enabled.
    int view = 0;
    voice->viewMode(view);
    switch (libraryRow(row)) {
    case eventFilterTables::kLibraryCategory:
        return view == 1;
    case eventFilterTables::kLibraryBank:
    case eventFilterTables::kLibraryClearAllFavorites:
        return view == 2;
    case eventFilterTables::kLibraryCopy:
        return !voice->canCopy();
    case eventFilterTables::kLibraryPaste:
        return !voice->canPaste();
    case eventFilterTables::kLibraryRename:
        // Depends on the entry under the menu position, so the same pop-up can allow renaming at
        // one spot and refuse it at another.
        return !voice->isUserEntryAt(popupPos());
    default:
        return false;
    }
}

CSimpleLibraryEventFilter::CSimpleLibraryEventFilter(QWidget* owner, QObject* parent)
    : CLibraryEventFilter(owner, parent) {}

// Leaves just the two rows that open and close the tree.
bool CSimpleLibraryEventFilter::isEntryVisible(QWidget*, const MenuActionEntry* row) {
    const int index = libraryRow(row);
    return index == eventFilterTables::kLibraryAllOpen || index == eventFilterTables::kLibraryAllClose;
}

// ---- Drum keys --------------------------------------------------------------------------

CKeyboardEventFilter::CKeyboardEventFilter(QWidget* owner, QObject* parent)
    : CEventFilter(owner, parent, eventFilterTables::kDrumKeyMenuTable, eventFilterTables::kDrumKeyRowCount) {
}

// Both rows share one answer, taken for the key under the menu position. Unlike the editor
// filters, a receiver that is not an editor window disables the rows.
bool CKeyboardEventFilter::isEntryDisabled(QWidget* receiver, const MenuActionEntry*) {
    auto* w = qobject_cast<MainEditorIEditorExtensions_tollan*>(receiver);
    return !w || !w->canDrumInitialize(popupPos());
}

bool CKeyboardEventFilter::isEntryVisible(QWidget*, const MenuActionEntry*) {
    return true;
}

void CKeyboardEventFilter::popupMenu(const QPoint& globalPosition) {
    // Needs neither a guard nor a callback, since nothing touches the window once the menu is
    // done. Deleting a null result has no effect.
    delete runPopup(globalPosition, qobject_cast<MainEditorIEditorExtensions_tollan*>(owner()), {});
}
