#pragma once
// The context menus of the import list and the user bank lists: open or close
// all folders and, in the import list, switch between the category and the
// bank view.
#include "addons/common/EventFilter.h"

#include <QPointer>

class ImportList;
class UserBankList;

namespace NS_ImportStoreMenu_tollan {

enum Row : int { kAllOpen, kAllClose, kSeparator, kCategory, kBank, kRowCount };
extern const MenuActionEntry kMenuTable[kRowCount];

// The family of the menu font on a Japanese system: a setting, by default a
// font Debian ships.
QString japaneseMenuFontFamily();

} // namespace NS_ImportStoreMenu_tollan

class CViewerImportStoreEventFilter : public CEventFilter {
public:
    CViewerImportStoreEventFilter(QWidget* target, QObject* parent);

    bool isEntryDisabled(QWidget* receiver, const MenuActionEntry* row) override;
    void popupMenu(const QPoint& globalPosition) override;
    bool isEntryVisible(QWidget* receiver, const MenuActionEntry* row) override;

    QWidget* target() const { return owner(); }

protected:
    static int rowOf(const MenuActionEntry* row);
    // Runs the menu on the target and deletes it afterwards.
    void showOn(const QPoint& globalPosition);
};

class CUserBankEventFilter : public CViewerImportStoreEventFilter {
public:
    CUserBankEventFilter(UserBankList* target, QObject* parent);

    void popupMenu(const QPoint& globalPosition) override;
    bool isEntryVisible(QWidget* receiver, const MenuActionEntry* row) override;
};

class CImportEventFilter : public CViewerImportStoreEventFilter {
public:
    CImportEventFilter(ImportList* target, QObject* parent);

    bool isEntryDisabled(QWidget* receiver, const MenuActionEntry* row) override;
    void popupMenu(const QPoint& globalPosition) override;
};
