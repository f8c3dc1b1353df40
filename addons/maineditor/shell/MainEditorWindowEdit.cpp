// Edit commands and menus of the main editor window: undo and redo with their
// report, copy and paste (a whole part through the clipboard), the commands
// forwarded to other add-ons' host menu items, and the enabling of the host menus.
#include "addons/maineditor/shell/MainEditorWindow.h"

#include "AddOnMenuItem.h"
#include "IClientServices.h"
#include "addons/importstore/ImportStoreAddOn.h"
#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/Editor.h"
#include "addons/maineditor/shell/Keyboard.h"
#include "addons/maineditor/shell/MainEditorConstants.h"
#include "addons/maineditor/shell/PartClipboard.h"
#include "addons/maineditor/shell/SharedPageConstants.h"
#include "addons/maineditor/tree/LibraryPopups.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "addons/sync/SyncInitAddOn.h"
#include "console/VornIMemAPI.h"
#include "widgets/LabelDisplay.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QUuid>
#include <QtDebug>

#include <algorithm>

namespace {

// Parameter 3 of this block counts as online when it reads 2; updateMenuEnable and canGlobalStore
// both test for that value.
constexpr short kEditEditorStateBlock = 216;
constexpr short kEditOnlineParameter = 3;
// A non-zero flag in this block makes a compare available: parameter 1 for the whole mixing, read
// with part 0, and parameter 4 for the voice of a single part.
constexpr short kEditFlagBlock = 215;
constexpr short kEditFlagAll = 1;
constexpr short kEditFlagVoice = 4;
constexpr short kEditMultiPartVoiceBlock = 45;
constexpr short kEditBankSelectMsb = 1;
constexpr short kEditBankSelectLsb = 2;
constexpr short kEditProgramNumber = 3;

// The part's four blocks as the core gives them: 0, or the number (1 to 4) of
// the first block that could not be read.
int editReadPartBlocks(VornIMemAPI_tollan& memory, int part, NS_MainEditor_tollan::PartClipboardBlocks& blocks)
{
    // All four reads run before any result is looked at. The order must match the block order used
    // in pastePartData, where the voice is the last one. If blocks 3 and 4 both fail, the answer
    // is 3.
    const HRESULT results[] = {memory.MAPI_getMultiPartParam(blocks.multiPart, part),
                               memory.MAPI_getArpeggioPartParam(blocks.arpeggioPart, part),
                               memory.MAPI_getArpeggioPartFlag(blocks.arpeggioFlag, part),
                               memory.MAPI_getVoiceParam(blocks.voice, part)};
    for (int i = 0; i < NS_MainEditor_tollan::kPartClipboardBlockCount; ++i)
        if (results[i] != S_OK)
            return i + 1;
    return 0;
}

constexpr int kEditCopyIndicatorMs = 500;
constexpr int kEditUndoReportMs = 3000;
// Counted from the latest request, since updateMenuEnable restarts the timer on each delayed call.
constexpr int kEditMenuDelayMs = 10;

constexpr int kEditCopyIndicatorHeight = 22;
constexpr int kEditCopyIndicatorLeft = 2;
constexpr int kEditCopyIndicatorTop = 96;
constexpr int kEditCopyIndicatorRowStep = 27;

// Positions in the host's menus, counting separators and hidden items.
constexpr int kEditPosUndo = 0;
constexpr int kEditPosRedo = 1;
constexpr int kEditPosCopy = 3;
constexpr int kEditPosPaste = 4;
constexpr int kEditPosMultiInitialize = 6;
constexpr int kEditPosVoiceInitialize = 7;
constexpr int kEditPosGlobalStore = 9;
constexpr int kEditPosMultiStore = 10;
constexpr int kEditPosVoiceStore = 11;
// The compare code passes the same two numbers from its own constants, so a change here has to be
// made there as well.
constexpr int kEditPosMultiCompare = 13;
constexpr int kEditPosVoiceCompare = 14;
constexpr int kEditFilePosHardwareUtility = 8;

// The command each position of the full menus holds: the add-on that made the
// item and its command number, as the shell marks the item. The positions
// count the items of every add-on; one that is not installed shifts the rest,
// so an item not at its place is looked for by that mark, never by its words.
// A menu whose items carry no marks is taken by position.
struct EditMenuItem {
    // The untranslated title; it goes through editMenuTitle before it is compared.
    const char* menu;
    int position;
    Z_GUID addOn;
    // Unique only together with addOn, as each add-on numbers its own commands.
    int command;
};
// This add-on's commands are numbered as MainEditorAddOn.cpp lists them.
constexpr EditMenuItem kEditMenuItems[] = {
    {"&Edit", kEditPosUndo, kMainEditorAddOnClassId, 2},
    {"&Edit", kEditPosRedo, kMainEditorAddOnClassId, 3},
    {"&Edit", kEditPosCopy, kMainEditorAddOnClassId, 4},
    {"&Edit", kEditPosPaste, kMainEditorAddOnClassId, 5},
    {"&Edit", kEditPosMultiInitialize, kSyncInitAddOnClassId, SyncInitAddOn::kInitMixingCommand},
    {"&Edit", kEditPosVoiceInitialize, kSyncInitAddOnClassId, SyncInitAddOn::kInitPartCommand},
    {"&Edit", kEditPosGlobalStore, kImportStoreAddOnClassId, ImportStoreAddOn::kStoreGlobalCommand},
    {"&Edit", kEditPosMultiStore, kImportStoreAddOnClassId, ImportStoreAddOn::kStoreMixingCommand},
    {"&Edit", kEditPosVoiceStore, kImportStoreAddOnClassId, ImportStoreAddOn::kStoreVoiceCommand},
    {"&Edit", kEditPosMultiCompare, kMainEditorAddOnClassId, 6},
    {"&Edit", kEditPosVoiceCompare, kMainEditorAddOnClassId, 7},
    {"&File", kEditFilePosHardwareUtility, kSyncInitAddOnClassId, SyncInitAddOn::kUtilityCommand},
};

// Converts the id to the type stored in the item's property, so the two can be compared directly.
QUuid editAddOnId(const Z_GUID& id)
{
    return QUuid(id.Data1, id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4],
                 id.Data4[5], id.Data4[6], id.Data4[7]);
}

// Accepts null, which hostMenuAction passes when the menu is shorter than the wanted position.
bool editMenuItemMarked(const QAction* action)
{
    return action && action->property(NS_AddOnMenuItem_tollan::kCommandProperty).isValid();
}

// Both the command number and the add-on's id must match, because two add-ons may use the same
// number.
bool editMenuItemIs(const QAction* action, const EditMenuItem& item)
{
    return editMenuItemMarked(action) &&
           action->property(NS_AddOnMenuItem_tollan::kCommandProperty).toInt() == item.command &&
           action->property(NS_AddOnMenuItem_tollan::kClassIdProperty).toUuid() == editAddOnId(item.addOn);
}

// The shell's own Windows menu: the one that holds Close, item number 82.
constexpr int kEditWindowsCloseItem = 82;

// Recognises the menu by what it contains, so neither its translated title nor its place in the
// bar matters. Items without data give 0 and do not match.
bool editIsWindowsMenu(const QAction* entry)
{
    const QMenu* menu = entry ? entry->menu() : nullptr;
    if (!menu)
        return false;
    const QList<QAction*> items = menu->actions();
    return std::any_of(items.cbegin(), items.cend(),
                       [](const QAction* item) { return item->data().toInt() == kEditWindowsCloseItem; });
}

// Menu titles are the add-on's own texts, translated in its context.
QString editMenuTitle(const char* title)
{
    // hostMenuAction compares titles as translated text, so callers have to translate in this same
    // context or the table row is not found.
    return QCoreApplication::translate("mainEditorAddOn", title);
}

// Goes down through all submenus. It overwrites the state of every item, so settings for single
// items have to come after it.
void editSetMenuTreeEnabled(QMenu* menu, bool enabled)
{
    for (QAction* action : menu->actions()) {
        action->setEnabled(enabled);
        if (QMenu* sub = action->menu())
            editSetMenuTreeEnabled(sub, enabled);
    }
}

// A test of geometry alone; whether the widget is visible is left to the caller.
bool editContains(const QWidget* widget, const QPoint& global)
{
    return widget && widget->rect().contains(widget->mapFromGlobal(global));
}

bool editClipboardHasPart()
{
    // Looks only for the format, which is cheap enough for menu updates. The content is checked
    // when it is pasted.
    const QMimeData* mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return mime && mime->hasFormat(QString::fromLatin1(NS_MainEditor_tollan::kPartClipboardMimeType));
}

} // namespace

// ---- host menus ------------------------------------------------------------------------

QMenu* MainEditorIEditorExtensions_tollan::hostMenu(const QString& title) const
{
    QMenu* menu = nullptr;
    if (!m_hostServices || m_hostServices->menu(title, &menu) != S_OK)
        return nullptr;
    return menu;
}

// Switches a whole menu, its title included. updateMenuEnable uses it as the coarse step and then
// corrects single items.
void MainEditorIEditorExtensions_tollan::setHostMenuEnabled(const QString& title, bool enabled)
{
    QMenu* menu = hostMenu(title);
    if (!menu)
        return;
    // The menu's own title goes with it, as a whole menu is switched.
    menu->menuAction()->setEnabled(enabled);
    editSetMenuTreeEnabled(menu, enabled);
}

// Disabling an item leaves the menu's title as it is, while enabling one also opens the menu. An
// available item can thus make a menu reachable that setHostMenuEnabled has just switched off.
void MainEditorIEditorExtensions_tollan::setHostMenuItemEnabled(const QString& title, int position, bool enabled)
{
    QMenu* menu = hostMenu(title);
    QAction* action = hostMenuAction(title, position);
    if (!menu || !action)
        return;
    action->setEnabled(enabled);
    // An enabled item is no use in a menu that cannot be opened.
    if (enabled)
        menu->menuAction()->setEnabled(true);
}

// Finds the item meant for a position. Without marks in the menu the position decides; with marks,
// the table tells which add-on and command belong there, and the item is looked for at its place
// first, then in the whole menu. Null means no such menu or item.
QAction* MainEditorIEditorExtensions_tollan::hostMenuAction(const QString& title, int position) const
{
    QMenu* menu = hostMenu(title);
    if (!menu)
        return nullptr;
    const QList<QAction*> actions = menu->actions();
    QAction* atPosition = position >= 0 && position < actions.size() ? actions.at(position) : nullptr;
    if (std::none_of(actions.cbegin(), actions.cend(), editMenuItemMarked))
        return atPosition;
    for (const EditMenuItem& item : kEditMenuItems) {
        // Positions repeat between menus, so the title has to match as well.
        if (item.position != position || title != editMenuTitle(item.menu))
            continue;
        if (editMenuItemIs(atPosition, item))
            return atPosition;
        // Example: if two earlier items are missing, the voice compare expected at 14 stands at 12
        // and is found here by its mark.
        for (QAction* action : actions)
            if (editMenuItemIs(action, item))
                return action;
        // Its add-on made no such item.
        return nullptr;
    }
    // The table has no row for this position, so the place alone decides.
    return atPosition;
}

// With now false the update is only scheduled. With now true it runs at once, in three steps: the
// menu bar for the locked state, then whole menus, then single items.
void MainEditorIEditorExtensions_tollan::updateMenuEnable(bool now)
{
    if (!now) {
        // Bursts of flag and parameter changes end in one update.
        if (m_menuTimerId)
            killTimer(m_menuTimerId);
        // Restarting the timer moves the update to 10 ms after the last request of a burst.
        m_menuTimerId = startTimer(kEditMenuDelayMs);
        return;
    }
    // Counts the updates actually run; scheduled requests are not included.
    ++m_menuUpdateCount;

    QMenuBar* menuBar = nullptr;
    QWidget* hostWindow = nullptr;
    // The host's main widget sits inside the main window, so the menu bar is reached through its
    // parent.
    if (m_hostServices && m_hostServices->mainWidget(&hostWindow) == S_OK && hostWindow) {
        if (auto* mainWindow = qobject_cast<QMainWindow*>(hostWindow->parentWidget()))
            menuBar = mainWindow->menuBar();
    }
    // A locked menu bar (a page that blocks the others is open) leaves only the
    // Windows menu, so that a user closes the page with the mouse as with Ctrl+W.
    const bool locked = m_memAPI && m_memAPI->MAPI_isLockMenuBar();
    if (menuBar) {
        // The bar itself stays enabled even when locked, because a disabled bar would take the
        // Windows menu with it.
        menuBar->setEnabled(true);
        for (QAction* entry : menuBar->actions())
            entry->setEnabled(!locked || editIsWindowsMenu(entry));
    }
    // The items keep their last state under the lock, so an update is needed after it ends to
    // bring them up to date.
    if (locked)
        return;

    const bool online =
        m_memAPI && m_memAPI->MAPI_getIndParam(kEditEditorStateBlock, kEditOnlineParameter, 0, false, nullptr) == 2;

    const QString file = editMenuTitle("&File");
    // The whole menu comes first and the single item second: the other way round, the tree switch
    // would overwrite the item's state.
    setHostMenuEnabled(file, !m_libraryShown);
    setHostMenuItemEnabled(file, kEditFilePosHardwareUtility, online);

    const QString edit = editMenuTitle("&Edit");
    // Enables or disables everything in the menu, then the calls below set each known command by
    // its own predicate. With a library open, an item whose predicate is still true, such as copy
    // in the voice library, opens the menu again.
    setHostMenuEnabled(edit, !m_libraryShown);
    enableUndoRedoItems();
    setHostMenuItemEnabled(edit, kEditPosCopy, canCopy());
    setHostMenuItemEnabled(edit, kEditPosPaste, canPaste());
    setHostMenuItemEnabled(edit, kEditPosMultiInitialize, canMultiInitialize());
    setHostMenuItemEnabled(edit, kEditPosVoiceInitialize, canVoiceInitialize());
    setHostMenuItemEnabled(edit, kEditPosGlobalStore, canGlobalStore());
    setHostMenuItemEnabled(edit, kEditPosMultiStore, canMultiStore());
    setHostMenuItemEnabled(edit, kEditPosVoiceStore, canVoiceStore());
    setHostMenuItemEnabled(edit, kEditPosMultiCompare, canMultiCompare());
    setHostMenuItemEnabled(edit, kEditPosVoiceCompare, canVoiceCompare());

    // Bulk commands stay off during either compare as well as under an open library.
    setHostMenuEnabled(editMenuTitle("&Bulk"), !m_libraryShown && !m_mixingCompareOn && !m_voiceCompareOn);
}

// Undo and redo are set at once, and the rest follows with the delayed update. Without a core both
// items go off, since their predicates then answer false.
void MainEditorIEditorExtensions_tollan::updateUndoRedoEnable()
{
    // A locked menu bar stays as the full update leaves it.
    if (!m_memAPI || !m_memAPI->MAPI_isLockMenuBar())
        enableUndoRedoItems();
    updateMenuEnable();
}

void MainEditorIEditorExtensions_tollan::enableUndoRedoItems()
{
    const QString edit = editMenuTitle("&Edit");
    setHostMenuItemEnabled(edit, kEditPosUndo, canUndo());
    setHostMenuItemEnabled(edit, kEditPosRedo, canRedo());
}

// ---- predicates ------------------------------------------------------------------------

bool MainEditorIEditorExtensions_tollan::canEditMode() const
{
    return !m_editScreen;
}

bool MainEditorIEditorExtensions_tollan::canMixerMode() const
{
    if (!m_editScreen)
        return false;
    // The popup pointer counts only while a library is shown. The wave and arpeggio libraries
    // block the change to the mixer; other popups do not.
    QWidget* popup = m_libraryShown ? m_currentPopup.data() : nullptr;
    return !popup || (popup != m_waveLibraryPopup.data() && popup != m_arpeggioLibraryPopup.data());
}

bool MainEditorIEditorExtensions_tollan::canUndo() const
{
    // Undo is closed during a compare and under an open library, whatever the core has stored. The
    // core is asked last, after the test for its presence.
    return m_memAPI && !m_libraryShown && !m_mixingCompareOn && !m_voiceCompareOn &&
           m_memAPI->MAPI_canUndoRedo(true) == S_OK;
}

bool MainEditorIEditorExtensions_tollan::canRedo() const
{
    return m_memAPI && !m_libraryShown && !m_mixingCompareOn && !m_voiceCompareOn &&
           m_memAPI->MAPI_canUndoRedo(false) == S_OK;
}

bool MainEditorIEditorExtensions_tollan::canMultiInitialize() const
{
    return !m_libraryShown && !m_voiceMode;
}

bool MainEditorIEditorExtensions_tollan::canVoiceInitialize() const
{
    // A voice can be addressed on tab 1 at part level 1, or on tab 1 in voice mode.
    return !m_libraryShown && m_selectedTab == 1 && (m_partLevel == 1 || m_voiceMode);
}

bool MainEditorIEditorExtensions_tollan::canGlobalStore() const
{
    // Storing needs the online state, and is closed during a compare.
    return !m_libraryShown && !m_mixingCompareOn && !m_voiceCompareOn && m_memAPI &&
           m_memAPI->MAPI_getIndParam(kEditEditorStateBlock, kEditOnlineParameter, 0, false, nullptr) == 2;
}

bool MainEditorIEditorExtensions_tollan::canMultiStore() const
{
    // Has the conditions of the global store, and in addition is closed in voice mode, as is
    // initializing the mixing.
    return canGlobalStore() && !m_voiceMode;
}

bool MainEditorIEditorExtensions_tollan::canVoiceStore() const
{
    return !m_libraryShown && !m_mixingCompareOn && !m_voiceCompareOn && m_selectedTab == 1 &&
           (m_partLevel == 1 || m_voiceMode);
}

bool MainEditorIEditorExtensions_tollan::canMultiCompare() const
{
    // A running compare can always be ended, even if the edit flag has been cleared or a library
    // was opened meanwhile. The conditions below govern only the start.
    if (m_mixingCompareOn)
        return true;
    return m_memAPI && m_memAPI->MAPI_getIndParam(kEditFlagBlock, kEditFlagAll, 0, false, nullptr) != 0 &&
           !m_libraryShown && !m_voiceMode;
}

bool MainEditorIEditorExtensions_tollan::canVoiceCompare() const
{
    if (m_voiceCompareOn)
        return true;
    // Voice mode works on part 0, the same choice doVoiceCompare makes for the part it compares.
    const auto part = static_cast<short>(m_voiceMode ? 0 : m_currentPart);
    return m_memAPI && m_memAPI->MAPI_getIndParam(kEditFlagBlock, kEditFlagVoice, part, false, nullptr) != 0 &&
           !m_libraryShown && m_selectedTab == 1 && (m_partLevel == 1 || m_voiceMode);
}

// Answers for the area last chosen in m_copyContext: 0 voice library, 1 a mixer part, 2 the tree
// and info view, 3 the current page. It is not const because an open voice library resets the
// context to 0.
bool MainEditorIEditorExtensions_tollan::canCopy()
{
    if (m_mixingCompareOn || m_voiceCompareOn)
        return false;
    if (m_libraryShown) {
        // Under an open library only the voice library can copy, and the area chosen before is not
        // considered.
        if (!m_voiceLibraryPopup || m_currentPopup.data() != m_voiceLibraryPopup.data())
            return false;
        m_copyContext = 0;
        return m_voiceLibraryPopup->canCopy();
    }
    switch (m_copyContext) {
    case 2:
        return m_treeAndInfo && m_treeAndInfo->canCopyPage();
    case 3: {
        auto* page = qobject_cast<CEditor*>(m_currentPage.data());
        return page && page->canCopy();
    }
    case 1:
        // A whole part can be copied only from the mixing's part level, not in voice mode.
        return !m_voiceMode && m_selectedTab == 1 && m_partLevel == 1;
    default:
        return false;
    }
}

// Mirrors canCopy, but a part needs matching data on the clipboard too, so the answer can change
// without any change in the editor.
bool MainEditorIEditorExtensions_tollan::canPaste()
{
    if (m_mixingCompareOn || m_voiceCompareOn)
        return false;
    if (m_libraryShown && m_voiceLibraryPopup && m_currentPopup.data() == m_voiceLibraryPopup.data()) {
        m_copyContext = 0;
        return m_voiceLibraryPopup->canPaste();
    }
    if (m_libraryShown)
        return false;
    switch (m_copyContext) {
    case 2:
        return m_treeAndInfo && m_treeAndInfo->canPastePage();
    case 3: {
        auto* page = qobject_cast<CEditor*>(m_currentPage.data());
        return page && page->canPaste();
    }
    case 1:
        // The clipboard is asked last, once the view itself allows a paste.
        return !m_voiceMode && m_selectedTab == 1 && m_partLevel == 1 && editClipboardHasPart();
    default:
        return false;
    }
}

// Turns a screen position into an area number, whose values 0 to 3 are those of m_copyContext.
// Areas can overlap, so the order decides: the open library first, then the mixer views, the
// keyboard panel (4), and inside the edit area the tree before the page. Anything else is 5.
int MainEditorIEditorExtensions_tollan::areaAt(const QPoint& globalPosition) const
{
    if (m_libraryShown && editContains(m_currentPopup, globalPosition))
        return 0;
    const QWidget* views[] = {m_mixerPartS, m_mixerPartL, m_mixerVoiceS, m_mixerVoiceL, m_mixerAudioInS,
                              m_mixerAudioInL};
    for (const QWidget* view : views) {
        // The views can share one place on the screen, so a hidden one must not claim the
        // position.
        if (view && view->isVisible() && editContains(view, globalPosition))
            return 1;
    }
    if (editContains(m_keyboardPanel, globalPosition))
        return 4;
    if (!editContains(m_editArea, globalPosition))
        return 5;
    if (editContains(m_treeAndInfo, globalPosition))
        return 2;
    if (editContains(m_currentPage, globalPosition))
        return 3;
    return 5;
}

// Unlike canCopy it decides by position, and it stores the area found in m_copyContext so that a
// following doCopy acts on that area. Areas 4 and 5 are refused and leave the context unchanged.
bool MainEditorIEditorExtensions_tollan::canCopyAt(const QPoint& globalPosition)
{
    if (m_mixingCompareOn || m_voiceCompareOn)
        return false;
    switch (areaAt(globalPosition)) {
    case 1:
        if (m_libraryShown || m_voiceMode || m_selectedTab != 1 || m_partLevel != 1)
            return false;
        m_copyContext = 1;
        return true;
    case 0:
        if (!m_voiceLibraryPopup || m_currentPopup.data() != m_voiceLibraryPopup.data())
            return false;
        m_copyContext = 0;
        return m_voiceLibraryPopup->canCopy();
    case 2:
        if (m_libraryShown || !m_treeAndInfo)
            return false;
        // Set before the view is asked, so the context follows the position even when there is
        // nothing to copy.
        m_copyContext = 2;
        return m_treeAndInfo->canCopyPage();
    case 3: {
        auto* page = qobject_cast<CEditor*>(m_currentPage.data());
        if (m_libraryShown || !page)
            return false;
        m_copyContext = 3;
        return page->canCopy();
    }
    default:
        return false;
    }
}

// Answers for the area under the position. The conditions per area are those of canCopyAt, with
// the mixer area also needing a part on the clipboard.
bool MainEditorIEditorExtensions_tollan::canPasteAt(const QPoint& globalPosition)
{
    if (m_mixingCompareOn || m_voiceCompareOn)
        return false;
    switch (areaAt(globalPosition)) {
    case 1:
        if (m_libraryShown || m_voiceMode || m_selectedTab != 1 || m_partLevel != 1)
            return false;
        return editClipboardHasPart();
    case 0:
        if (!m_voiceLibraryPopup || m_currentPopup.data() != m_voiceLibraryPopup.data())
            return false;
        return m_voiceLibraryPopup->canPaste();
    case 2:
        if (m_libraryShown || !m_treeAndInfo)
            return false;
        m_copyContext = 2;
        return m_treeAndInfo->canPastePage();
    case 3: {
        auto* page = qobject_cast<CEditor*>(m_currentPage.data());
        if (m_libraryShown || !page)
            return false;
        m_copyContext = 3;
        return page->canPaste();
    }
    default:
        return false;
    }
}

// ---- undo and redo ---------------------------------------------------------------------

void MainEditorIEditorExtensions_tollan::doUndo()
{
    // The predicate also covers a missing core, so the pointer needs no test of its own here.
    if (canUndo())
        m_memAPI->MAPI_performUndoRedo(true);
}

void MainEditorIEditorExtensions_tollan::doRedo()
{
    if (canRedo())
        m_memAPI->MAPI_performUndoRedo(false);
}

// Only reports an undo or redo, as text in the info panel; the change itself is started by doUndo
// and doRedo. For two parameters of one page the text is the heading, the path, then each name
// followed by its indented value.
void MainEditorIEditorExtensions_tollan::performUndoRedo(bool undo, QList<IMemAPI::TSingleBaseAddress> addresses)
{
    if (!m_memAPI)
        return;
    QString text = undo ? QStringLiteral("Undo\n") : QStringLiteral("Redo\n");
    QString previousPath;
    bool first = true;
    for (const IMemAPI::TSingleBaseAddress& address : addresses) {
        const short block = address.block;
        const short part = address.channel;
        const short parameter = address.parameter;
        QString path;
        m_memAPI->MAPI_getParamPath(block, parameter, part, path);
        // A page's path heads its lines once.
        if (first || path != previousPath)
            text += path + QLatin1Char('\n');
        first = false;
        previousPath = path;
        QString name;
        m_memAPI->MAPI_getParamName(block, parameter, part, name, nullptr);
        if (!name.isEmpty())
            text += name + QLatin1Char('\n');
        // The value is read from the core at this moment, so the report shows what the parameter
        // holds now.
        const int value = m_memAPI->MAPI_getIndParam(block, parameter, part, false, nullptr);
        QString display;
        m_memAPI->MAPI_getDisplayStringForValue(part, 0, &display, nullptr, value, 0, block, parameter);
        text += QStringLiteral("  ") + display + QLatin1Char('\n');
    }
    // The report holds the panel until its timer ends; the panel then shows
    // what it would have shown.
    if (m_treeAndInfo && m_treeAndInfo->info())
        m_treeAndInfo->info()->setText(text);
    // Otherwise the timer of an earlier report could end this one before its three seconds are
    // over.
    if (m_infoTimerId)
        killTimer(m_infoTimerId);
    m_infoTimerId = startTimer(kEditUndoReportMs);
}

// ---- copy and paste --------------------------------------------------------------------

void MainEditorIEditorExtensions_tollan::showCopyIndicator(int part)
{
    if (!m_copyIndicator)
        return;
    // The frame's width depends on the screen: edit screen first, then library, then the plain
    // mixer.
    const int width = m_editScreen ? 286 : (m_libraryShown ? 489 : 801);
    QPixmap frame(width, kEditCopyIndicatorHeight);
    frame.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed to the label.
        QPainter painter(&frame);
        painter.setPen(kColorCopyHighlight);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel beyond the given size, hence the minus one: at
        // width 801 the right edge falls on column 800, the last one.
        painter.drawRect(0, 0, width - 1, kEditCopyIndicatorHeight - 1);
    }
    m_copyIndicator->setPixmap(frame);
    // One row per part, counted from 0: part index 3 gives a top of 96 + 27 * 3 = 177.
    m_copyIndicator->setGeometry(kEditCopyIndicatorLeft, kEditCopyIndicatorTop + kEditCopyIndicatorRowStep * part,
                                 width, kEditCopyIndicatorHeight);
    m_copyIndicator->raise();
    m_copyIndicator->show();
}

void MainEditorIEditorExtensions_tollan::doCopy()
{
    // This call can also set the context to 0, so it has to run before the context is read below.
    if (!canCopy())
        return;
    if (m_libraryShown) {
        if (m_voiceLibraryPopup && m_currentPopup.data() == m_voiceLibraryPopup.data())
            m_voiceLibraryPopup->doCopy();
        return;
    }
    switch (m_copyContext) {
    case 2:
        m_treeAndInfo->copyPage();
        return;
    case 3:
        if (auto* page = qobject_cast<CEditor*>(m_currentPage.data()))
            page->copy();
        return;
    case 1:
        break;
    default:
        return;
    }
    // The part is used as an index into the core's 16 parts, so a value outside 0 to 15 ends the
    // copy.
    if (!m_memAPI || m_voiceMode || m_selectedTab != 1 || m_partLevel != 1 || m_currentPart < 0 || m_currentPart > 15)
        return;

    NS_MainEditor_tollan::PartClipboardBlocks blocks;
    const int part = m_currentPart;
    // A part missing a block would paste as something else: nothing is copied.
    if (const int failed = editReadPartBlocks(*m_memAPI, part, blocks); failed != 0) {
        // The message counts parts from 1, while the code counts from 0.
        qWarning("main editor: copy of part %d failed: block %d could not be read", part + 1, failed);
        return;
    }
    // Shown only after all blocks were read, so the frame does not appear for a failed copy.
    showCopyIndicator(part);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(NS_MainEditor_tollan::kPartClipboardMimeType),
                  NS_MainEditor_tollan::encodePartClipboard(blocks));
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    // The clipboard now holds a part, which can make paste available.
    updateMenuEnable(false);
    if (m_copyIndicatorTimerId)
        killTimer(m_copyIndicatorTimerId);
    // The old timer is ended first, so a second copy shows its frame for the full half second.
    m_copyIndicatorTimerId = startTimer(kEditCopyIndicatorMs);
}

// Writes a copied part over the current one. All checks come before the first write, so a refusal
// leaves the part unchanged and returns false. The writes follow in a fixed order: multi part,
// voice change, arpeggio, voice flag, voice.
bool MainEditorIEditorExtensions_tollan::pastePartData(const QByteArray& data)
{
    const int part = m_currentPart;
    if (!m_memAPI || part < 0 || part > 15)
        return false;
    NS_MainEditor_tollan::PartClipboardBlocks blocks;
    QString reason;
    if (NS_MainEditor_tollan::decodePartClipboard(data, blocks, &reason) != 0) {
        // Nothing is written from data that do not hold a whole part.
        qWarning("main editor: part paste refused: %s", qPrintable(reason));
        return false;
    }
    // The core takes only blocks of its own sizes: a block it would refuse half
    // way through leaves the part mixed, so every size is checked before anything
    // is written. An empty voice block leaves the voice as it is.
    NS_MainEditor_tollan::PartClipboardBlocks own;
    // Reads the target part only to learn the block sizes the core uses; its content is not
    // needed.
    if (const int failed = editReadPartBlocks(*m_memAPI, part, own); failed != 0) {
        qWarning("main editor: part paste refused: block %d of part %d could not be read", failed, part + 1);
        return false;
    }
    const QByteArray* const pasted[] = {&blocks.multiPart, &blocks.arpeggioPart, &blocks.arpeggioFlag, &blocks.voice};
    const QByteArray* const expected[] = {&own.multiPart, &own.arpeggioPart, &own.arpeggioFlag, &own.voice};
    // The voice is the last block, and the only one that may be empty.
    const int voiceBlock = NS_MainEditor_tollan::kPartClipboardBlockCount - 1;
    for (int i = 0; i < NS_MainEditor_tollan::kPartClipboardBlockCount; ++i) {
        // An empty voice block passes whatever size is expected, while an empty arpeggio block is
        // refused unless the part's own is empty too.
        if (pasted[i]->size() == expected[i]->size() || (i == voiceBlock && pasted[i]->isEmpty()))
            continue;
        qWarning("main editor: part paste refused: block %d holds %lld bytes, the part's has %lld", i + 1,
                 static_cast<long long>(pasted[i]->size()), static_cast<long long>(expected[i]->size()));
        return false;
    }
    showCopyIndicator(part);
    {
        // Lives until the end of this scope, so it spans all writes of the paste.
        MidiSendSuspender suspender(this, false);
        // Has to be first: the voice numbers below are read back from the core and would otherwise
        // still be those of the old part.
        m_memAPI->MAPI_setMultiPartParam(blocks.multiPart, part);
        const auto p = static_cast<short>(part);
        // The instrument selects the voice the pasted multi part names.
        auto voiceField = [&](short parameter) {
            return unsigned(m_memAPI->MAPI_getIndParam(kEditMultiPartVoiceBlock, parameter, p, false, nullptr));
        };
        // Comes before the arpeggio and voice blocks, so that the pasted contents are written last
        // and stand over whatever the voice change brought.
        m_memAPI->MAPI_voiceChange(part, voiceField(kEditBankSelectMsb), voiceField(kEditBankSelectLsb),
                                   voiceField(kEditProgramNumber), true, false);
        m_memAPI->MAPI_setArpeggioPartParam(blocks.arpeggioPart, part);
        m_memAPI->MAPI_setArpeggioPartFlag(blocks.arpeggioFlag, part);
        // Marks the part's voice as edited; canVoiceCompare reads this same flag.
        m_memAPI->MAPI_setIndParam(kEditFlagBlock, kEditFlagVoice, p, 0, m_memAPI->MAPI_dirtyAllFlags(nullptr),
                                   IMemAPI::EPostAction_Default);
        if (blocks.voice.size() > 0)
            m_memAPI->MAPI_setVoiceParam(blocks.voice, part);
        if (m_copyIndicatorTimerId)
            killTimer(m_copyIndicatorTimerId);
        m_copyIndicatorTimerId = startTimer(kEditCopyIndicatorMs);
        m_memAPI->MAPI_initialVoiceParam(part);
        // Follows all the writes above, so the flush covers the whole paste.
        m_memAPI->MAPI_flushUndoBuffers();
        updateMenuEnable(false);
    }
    return true;
}

void MainEditorIEditorExtensions_tollan::doPaste()
{
    // As in doCopy, the test may move the context to the voice library before it is read.
    if (!canPaste())
        return;
    if (m_libraryShown && m_voiceLibraryPopup && m_currentPopup.data() == m_voiceLibraryPopup.data()) {
        m_voiceLibraryPopup->doPaste();
        return;
    }
    switch (m_copyContext) {
    case 2:
        m_treeAndInfo->pastePage();
        return;
    case 3:
        if (auto* page = qobject_cast<CEditor*>(m_currentPage.data()))
            page->paste();
        return;
    case 1:
        break;
    default:
        return;
    }
    if (m_libraryShown || m_voiceMode || m_selectedTab != 1 || m_partLevel != 1)
        return;
    // The clipboard is shared with other programs and may have changed since the test, so the
    // format is checked again before the data are read.
    const QMimeData* mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    const QString type = QString::fromLatin1(NS_MainEditor_tollan::kPartClipboardMimeType);
    if (!mime || !mime->hasFormat(type))
        return;
    // A refusal is logged in pastePartData with its reason, so the result is not used here.
    pastePartData(mime->data(type));
}

// ---- commands of other add-ons, the keyboard panel and Escape --------------------------

namespace {

// Runs the item as a click would. Null is accepted, so a command whose add-on made no item does
// nothing.
void editTrigger(QAction* action)
{
    if (action)
        action->activate(QAction::Trigger);
}

} // namespace

// The command belongs to another add-on and is reached through that add-on's menu item. The
// predicate is tested again here because the delayed menu update may not have run yet. The other
// initialize and store commands work the same way.
void MainEditorIEditorExtensions_tollan::doMultiInitialize()
{
    if (canMultiInitialize())
        editTrigger(hostMenuAction(editMenuTitle("&Edit"), kEditPosMultiInitialize));
}

void MainEditorIEditorExtensions_tollan::doVoiceInitialize()
{
    if (canVoiceInitialize())
        editTrigger(hostMenuAction(editMenuTitle("&Edit"), kEditPosVoiceInitialize));
}

void MainEditorIEditorExtensions_tollan::doGlobalStore()
{
    // The item is looked up on each call and not kept, so a menu that has changed since still
    // gives the right action.
    if (canGlobalStore())
        editTrigger(hostMenuAction(editMenuTitle("&Edit"), kEditPosGlobalStore));
}

void MainEditorIEditorExtensions_tollan::doMultiStore()
{
    if (canMultiStore())
        editTrigger(hostMenuAction(editMenuTitle("&Edit"), kEditPosMultiStore));
}

void MainEditorIEditorExtensions_tollan::doVoiceStore()
{
    if (canVoiceStore())
        editTrigger(hostMenuAction(editMenuTitle("&Edit"), kEditPosVoiceStore));
}

// Ends a running compare and then also cancels an open library, both in one call.
void MainEditorIEditorExtensions_tollan::cancel()
{
    cancelCompare();
    if (!m_libraryShown)
        return;
    // The cast gives null for a popup of another class or one already gone, and then nothing is
    // cancelled.
    if (auto* popup = qobject_cast<LibrarySuperClass_tollan*>(m_currentPopup.data()))
        popup->cancel();
}

// Shares its work with doDrumInitializeKeyWithWav; the argument alone tells the panel which of the
// two was asked for.
void MainEditorIEditorExtensions_tollan::doDrumInitializekey()
{
    if (m_keyboardPanel)
        m_keyboardPanel->initializeDrumKey(false);
}

void MainEditorIEditorExtensions_tollan::doDrumInitializeKeyWithWav()
{
    if (m_keyboardPanel)
        m_keyboardPanel->initializeDrumKey(true);
}

// The keyboard panel decides by the position, but it is not asked at all during a compare.
bool MainEditorIEditorExtensions_tollan::canDrumInitialize(QPoint position)
{
    if (m_mixingCompareOn || m_voiceCompareOn)
        return false;
    return m_keyboardPanel && m_keyboardPanel->canDrumInitialize(position);
}
