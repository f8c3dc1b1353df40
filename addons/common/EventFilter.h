#pragma once
// The base of every add-on's context menus: an event filter swallows the right
// click on the widgets it watches and builds a menu from a static action table.
// Each filter class decides which rows show, which are disabled and how its
// menu runs. Header only: each module compiles its own hidden copy.
#include "framework/utilities/MenuStyle.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

// One row of an action table: an empty label is a separator; the slot is in
// Qt's slot notation (leading "1"); the shortcut is key-sequence text.
struct MenuActionEntry {
    const char* label;
    const char* slot;
    const char* shortcut;
};

namespace NS_EventFilter_tollan {

// The shortcut text a menu row shows: the Mac labels the Delete key Backspace.
inline QString shortcutText(const char* shortcut) {
    QString text = QString::fromLatin1(shortcut ? shortcut : "");
    if (text.contains(QLatin1String("Delete"))) {
        text.remove(QStringLiteral("Delete"));
        text += QStringLiteral("Backspace");
    }
    return text;
}

// Connects a chosen row to the receiver's slot; a slot the receiver lacks
// leaves the entry without an effect instead of a connect warning.
inline void connectRow(QAction* action, QObject* receiver, const char* slot) {
    if (!receiver || !slot || slot[0] == '\0') return;
    const QByteArray signature = QMetaObject::normalizedSignature(slot + 1);
    if (receiver->metaObject()->indexOfSlot(signature.constData()) < 0) {
        qDebug() << "context menu: no slot" << signature << "on" << receiver->metaObject()->className();
        return;
    }
    QObject::connect(action, SIGNAL(triggered()), receiver, slot);
}

} // namespace NS_EventFilter_tollan

class CEventFilter : public QObject {
public:
    // Runs a filled menu modally at the global position; tests put one in
    // place that looks at the menu and returns at once.
    using MenuRunner = std::function<void(QMenu* menu, const QPoint& globalPosition)>;

    ~CEventFilter() override {
        // A menu still running must not paint with the style that goes with us.
        if (m_openMenu) {
            m_openMenu->setStyle(nullptr);
            m_openMenu->close();
        }
    }

    // A context-menu event is consumed and, unless a menu of this filter is
    // open, opens one; every other event passes.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isContextMenuEvent(event)) return QObject::eventFilter(watched, event);
        if (!m_busy) popupMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }

    virtual bool isEntryDisabled(QWidget* receiver, const MenuActionEntry* row) = 0;
    virtual void popupMenu(const QPoint& globalPosition) = 0;
    virtual bool isEntryVisible(QWidget* receiver, const MenuActionEntry* row) = 0;

    QWidget* owner() const { return m_owner; }
    bool isBusy() const { return m_busy; }
    QPoint popupPos() const { return m_popupPos; }
    CMenuStyle* menuStyle() const { return m_menuStyle.get(); }
    const QList<const MenuActionEntry*>& entries() const { return m_entries; }

    void setMenuRunner(MenuRunner runner) { m_menuRunner = std::move(runner); }

protected:
    CEventFilter(QWidget* owner, QObject* parent, const MenuActionEntry* table, int count)
        : QObject(parent), m_owner(owner), m_menuStyle(std::make_unique<CMenuStyle>()) {
        m_entries.reserve(count);
        for (int i = 0; i < count; ++i)
            m_entries.append(&table[i]);
    }

    // Steps shared by every popup: nothing while another pop-up widget is
    // active or without an owner; else a menu with the owner as parent, the
    // menu look, beforeFill (may be empty), the rows, the modal run. Returns
    // the menu when it survived the run (the caller deletes it), else null.
    // This filter may be gone on return: callers touch no member after it.
    QMenu* runPopup(const QPoint& globalPosition, QWidget* receiver, const std::function<void()>& beforeFill) {
        if (QApplication::activePopupWidget()) return nullptr;
        if (!m_owner) return nullptr;

        // The menu may go with its owner during the run; this filter too.
        QPointer<QMenu> menu = new QMenu(m_owner);
        QPointer<CEventFilter> self(this);
        m_busy = true;
        m_openMenu = menu;
        NS_Utilities_tollan::applyMenuFont(m_menuStyle.get(), menu);
        m_popupPos = globalPosition;
        if (beforeFill) beforeFill();
        fillMenu(menu, receiver);
        // A copy: the run may delete this filter and with it its runner.
        if (const MenuRunner runner = m_menuRunner)
            runner(menu, globalPosition);
        else
            menu->exec(globalPosition);
        if (self) {
            m_busy = false;
            m_openMenu = nullptr;
        }
        return menu;
    }

    void fillMenu(QMenu* menu, QWidget* receiver) {
        bool pendingSeparator = false;
        bool anyEntry = false;
        for (const MenuActionEntry* row : std::as_const(m_entries)) {
            if (!row->label || row->label[0] == '\0') {
                pendingSeparator = true;
                continue;
            }
            if (!isEntryVisible(receiver, row)) continue;
            QAction* action = menu->addAction(QCoreApplication::translate("CEventFilter", row->label));
            action->setShortcut(QKeySequence(NS_EventFilter_tollan::shortcutText(row->shortcut)));
            NS_EventFilter_tollan::connectRow(action, receiver, row->slot);
            // Separators only between entries: never first, never twice.
            if (pendingSeparator && anyEntry) menu->insertSeparator(action);
            pendingSeparator = false;
            anyEntry = true;
            if (isEntryDisabled(receiver, row)) action->setEnabled(false);
        }
    }

    static bool isContextMenuEvent(const QEvent* event) { return event && event->type() == QEvent::ContextMenu; }

    // The row of the table whose label this is (rows are told apart by their
    // label pointers), -1 for none.
    static int rowIndex(const MenuActionEntry* row, const MenuActionEntry* table, int count) {
        if (!row) return -1;
        for (int i = 0; i < count; ++i)
            if (row->label == table[i].label) return i;
        return -1;
    }

private:
    // All on the user-interface thread.
    QPointer<QWidget> m_owner;
    QList<const MenuActionEntry*> m_entries;
    bool m_busy = false;
    QPoint m_popupPos;
    std::unique_ptr<CMenuStyle> m_menuStyle;
    MenuRunner m_menuRunner;
    QPointer<QMenu> m_openMenu;
};
