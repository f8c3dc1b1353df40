/*
 * Runs the context menus of the import list and the user bank lists from one shared table. A
 * subclass's popupMenu calls showOn, which pops the menu up with the target widget as receiver of
 * the chosen slot. The subclasses differ in which rows they show or disable, and they tell rows
 * apart by their index in the table.
 */
#include "addons/importstore/ImportStoreEventFilters.h"

#include "EditorSettings.h"
#include "addons/importstore/ImportList.h"
#include "addons/importstore/UserBankList.h"
#include "framework/utilities/Utilities.h"

#include <QSettings>

namespace NS_ImportStoreMenu_tollan {

// The order must match the Row enum, since rows are recognised by index alone. The second string
// is a slot signature as SLOT() builds it, with a leading 1, so renaming a slot such as allOpen()
// means changing it here too. The empty row is kSeparator.
const MenuActionEntry kMenuTable[kRowCount] = {
    {QT_TRANSLATE_NOOP("CEventFilter", "All &Open"), "1allOpen()", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "All C&lose"), "1allClose()", ""},
    {"", "", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "C&ategory"), "1doCategory()", ""},
    {QT_TRANSLATE_NOOP("CEventFilter", "&Bank"), "1doBank()", ""},
};

// The settings are read on each call, so a changed family shows the next time a menu opens.
QString japaneseMenuFontFamily() {
    const QSettings settings(QSettings::UserScope,
                             QString::fromLatin1(NS_EditorSettings_tollan::kSettingsOrganisation),
                             QString::fromLatin1(NS_EditorSettings_tollan::kSettingsApplication));
    return settings.value(QStringLiteral("menuFontJapanese"), QStringLiteral("Noto Sans CJK JP")).toString();
}

} // namespace NS_ImportStoreMenu_tollan

namespace menu = NS_ImportStoreMenu_tollan;

CViewerImportStoreEventFilter::CViewerImportStoreEventFilter(QWidget* target, QObject* parent)
    : CEventFilter(target, parent, menu::kMenuTable, menu::kRowCount) {}

int CViewerImportStoreEventFilter::rowOf(const MenuActionEntry* row) {
    return rowIndex(row, menu::kMenuTable, menu::kRowCount);
}

bool CViewerImportStoreEventFilter::isEntryDisabled(QWidget*, const MenuActionEntry*) {
    return false;
}

// Shows nothing by itself: a subclass gets its menu by overriding this with a call to showOn.
void CViewerImportStoreEventFilter::popupMenu(const QPoint&) {}

bool CViewerImportStoreEventFilter::isEntryVisible(QWidget*, const MenuActionEntry*) {
    return true;
}

void CViewerImportStoreEventFilter::showOn(const QPoint& globalPosition) {
    QWidget* receiver = target();
    QMenu* shown = runPopup(globalPosition, receiver, [this] {
        // The shared look, with the Japanese family taken from the settings.
        if (!NS_Utilities_tollan::isLanguageJp()) return;
        // The callback is not handed the menu, so it is looked up among the target's direct
        // children.
        for (QMenu* open : target()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
            QFont font = open->font();
            // Only the family is replaced; size and weight stay as they were in the copied font.
            font.setFamily(menu::japaneseMenuFontFamily());
            open->setFont(font);
        }
    });
    // runPopup leaves the menu to its caller; deleting null does no harm.
    delete shown;
}

CUserBankEventFilter::CUserBankEventFilter(UserBankList* target, QObject* parent)
    : CViewerImportStoreEventFilter(target, parent) {}

void CUserBankEventFilter::popupMenu(const QPoint& globalPosition) {
    showOn(globalPosition);
}

// Lets through rows 0 and 1 only, which drops the separator and both view rows.
bool CUserBankEventFilter::isEntryVisible(QWidget*, const MenuActionEntry* row) {
    const int index = rowOf(row);
    return index == menu::kAllOpen || index == menu::kAllClose;
}

CImportEventFilter::CImportEventFilter(ImportList* target, QObject* parent)
    : CViewerImportStoreEventFilter(target, parent) {}

bool CImportEventFilter::isEntryDisabled(QWidget* receiver, const MenuActionEntry* row) {
    auto* list = qobject_cast<ImportList*>(receiver);
    if (!list) return false;
    const int index = rowOf(row);
    // The view already shown cannot be chosen again: while view() is kCategoryView, Category is
    // disabled and Bank stays enabled.
    if (index == menu::kCategory) return list->view() == ImportList::kCategoryView;
    if (index == menu::kBank) return list->view() == ImportList::kBankView;
    return false;
}

void CImportEventFilter::popupMenu(const QPoint& globalPosition) {
    showOn(globalPosition);
}
